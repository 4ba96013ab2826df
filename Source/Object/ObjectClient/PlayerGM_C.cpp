// The game master's watch of another player: the requests (message 470 by name or GUID), the
// server's answer that hands the view and the active player to the watched player and back, the
// hidden real player carried along each frame, and the replies to the bind and summon commands.
#include "Object/ObjectClient/PlayerGM_C.h"
#include "Object/ObjectClient/Player_CInt.h"

#include "Console/ConsoleClient.h"
#include "Net/NetClient/QDataStore.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/World.h"

#include <cstdio>

namespace {

constexpr uint32_t MSG_GM_WATCH        = 470;
constexpr uint32_t MSG_GM_SUMMON_REPLY = 474;
constexpr uint32_t MSG_GM_BIND_REPLY   = 473;
constexpr uint32_t MSG_HEARTBEAT       = 233;
constexpr uint32_t HEARTBEAT_MS        = 500;
constexpr uint32_t REPEAT_MS           = 500;
constexpr size_t   WATCH_NAME_CHARS    = 256;

struct GMSTATE {
  uint64_t watched = 0;
  uint64_t lastGUID = 0;
  char     lastName[WATCH_NAME_CHARS] = {};
  bool     pending = false;
  uint32_t lastHeartbeat = 0;
  uint32_t lastRepeat = 0;
  bool     repeated = false;
};
GMSTATE s_gm;

void SendWatch(uint8_t byName, uint64_t guid, const char* name) {
  QDataStore msg;
  msg.Put(MSG_GM_WATCH).Put(byName);
  if (byName)
    msg.Put(name);
  else
    msg.Put(guid);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

// The view and the active player move to the target; the active-player watchers go with them.
void MakeActive(CGPlayer_C* target, CGPlayer_C* real) {
  CGPlayer_C* previous = CGPlayer_C::GetActivePtr();
  if (previous && previous != target)
    previous->RemoveActivePlayerWatchers();
  CGGameUI::LeaveWorld();
  if (target == real && real->m_entity)
    CWorld::SetEntityFlag(real->m_entity, 0);
  ClntObjMgrSetActivePlayer(target->GetGUID());
  CGPlayer_C::SetLocalPlayer(target);
  target->AddActivePlayerWatchers();
  CGGameUI::EnterWorld();
}

int HandleWatch(void*, uint32_t, uint32_t, CDataStore* msg) {
  s_gm.pending = false;
  s_gm.watched = 0;
  if (msg->Size() - msg->Tell() >= 8)
    msg->Get(s_gm.watched);
  while (msg->Tell() < msg->Size()) {   // the handler takes the whole body
    uint8_t skip;
    msg->Get(skip);
  }
  uint64_t    real   = CGPlayer_C::GetRealActivePlayer();
  CGObject_C* target = ClntObjMgrGetObjectPtr(s_gm.watched ? s_gm.watched : real);
  if (!target)
    return 1;
  WorldFrameHooks().SetCameraTarget(target);
  CGPlayer_C* realPlayer = PlayerByGUID(real);
  if (!realPlayer)
    return 1;
  if (target == realPlayer) {
    MakeActive(realPlayer, realPlayer);
    return 1;
  }
  if (realPlayer->m_entity)
    CWorld::SetEntityFlag(realPlayer->m_entity, 1);
  if (target->IsA(TYPE_PLAYER))
    MakeActive(static_cast<CGPlayer_C*>(target), realPlayer);
  return 1;
}

int HandleBindReply(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint8_t result = 0;
  msg->Get(result);
  ConsoleWrite(result ? "Player bound to current location" : "bindplayer failed", 0);
  return 1;
}

int HandleSummonReply(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint8_t result = 0;
  msg->Get(result);
  ConsoleWrite(result ? "Server is summoning now" : "Summon failed", 0);
  return 1;
}

}  // namespace

void PlayerGMInitialize() {
  s_gm = GMSTATE();
  ClntObjMgrServices().SetMessageHandler(MSG_GM_WATCH, HandleWatch, nullptr);
  ClntObjMgrServices().SetMessageHandler(MSG_GM_SUMMON_REPLY, HandleSummonReply, nullptr);
  ClntObjMgrServices().SetMessageHandler(MSG_GM_BIND_REPLY, HandleBindReply, nullptr);
}

void PlayerGMShutdown() {
  ClntObjMgrServices().ClearMessageHandler(MSG_GM_WATCH);
  ClntObjMgrServices().ClearMessageHandler(MSG_GM_SUMMON_REPLY);
  ClntObjMgrServices().ClearMessageHandler(MSG_GM_BIND_REPLY);
  s_gm = GMSTATE();
}

void PlayerGMWatchByName(const char* name) {
  SendWatch(1, 0, name ? name : "");
  s_gm.watched  = 0;
  s_gm.lastGUID = 0;
  snprintf(s_gm.lastName, sizeof s_gm.lastName, "%s", name ? name : "");
  s_gm.pending = true;
}

void PlayerGMWatchByGUID(uint64_t guid) {
  SendWatch(0, guid, nullptr);
  s_gm.watched     = 0;
  s_gm.lastGUID    = guid;
  s_gm.lastName[0] = '\0';
  s_gm.pending     = true;
}

void PlayerGMWatchStop() {
  SendWatch(0, 0, nullptr);
  s_gm.watched     = 0;
  s_gm.lastGUID    = 0;
  s_gm.lastName[0] = '\0';
}

// At most one repeat per 500 ms: an answer that names a player this client does not know would
// otherwise send one request per answer, for as long as the server keeps answering.
void PlayerGMRepeatWatch() {
  uint32_t now = OsGetAsyncTimeMs();
  if (s_gm.pending || (s_gm.repeated && now - s_gm.lastRepeat < REPEAT_MS))
    return;
  s_gm.repeated   = true;
  s_gm.lastRepeat = now;
  if (s_gm.lastGUID) {
    PlayerGMWatchByGUID(s_gm.lastGUID);
  } else {
    char name[WATCH_NAME_CHARS];
    snprintf(name, sizeof name, "%s", s_gm.lastName);
    PlayerGMWatchByName(name);
  }
}

void PlayerGMUpdate(const EvtIdleData*) {
  if (!s_gm.watched)
    return;
  CGPlayer_C* watched = PlayerByGUID(s_gm.watched);
  if (!watched) {
    PlayerGMRepeatWatch();
    return;
  }
  CGPlayer_C* real = PlayerByGUID(CGPlayer_C::GetRealActivePlayer());
  if (!real)
    return;
  NQuillan::C3Vector position;
  watched->GetPosition(&position);
  real->m_movement.TeleportLocal(position, watched->GetFacing());
  real->PlayBaseAnim(0);
  uint32_t now = OsGetAsyncTimeMs();
  if (now - s_gm.lastHeartbeat > HEARTBEAT_MS) {
    CGUnit_C::SendActiveMoverMessage(MSG_HEARTBEAT, real->GetGUID());
    s_gm.lastHeartbeat = now;
  }
}

int         PlayerGMWatchIsPending() { return s_gm.pending; }
uint64_t    PlayerGMWatchGetGUID()   { return s_gm.lastGUID; }
const char* PlayerGMWatchGetName()   { return s_gm.lastName; }
uint64_t    PlayerGMWatchedGUID()    { return s_gm.watched; }
