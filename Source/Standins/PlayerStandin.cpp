// Owner: Source/Object/ObjectClient/CGPlayer_C.cpp
// The player half of the units: construction, the active player and the game master's watch.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "Standins/PlayerStandinControl.h"
#include "Standins/Standins.h"

#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"

#include <cinttypes>
#include <cstdio>

namespace {
// Builds the player on top of the unit and holds the few global answers around it: the real active
// player, visibility and the game master's watch. Construction sets the player's field pointers
// after the unit's, and PostInit passes on to the unit. A watch request, by name or by GUID, is
// stored and marked pending for others to read through the PlayerGMWatch getters. The remaining
// functions mostly record their calls.
uint64_t s_realActivePlayer;
}

CGPlayer_C::CGPlayer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGUnit_C(fieldBlock, time, create), m_plyr(nullptr) {
  // Needed here because the unit's constructor cannot reach this class's override while the player
  // part does not exist yet. Until this line m_plyr is null.
  CGPlayer_C::SetFieldPointers(fieldBlock);
  StandinsRecord("CGPlayer_C::CGPlayer_C(0x%016" PRIX64 ")", GetGUID());
}

CGPlayer_C::~CGPlayer_C() { StandinsRecord("CGPlayer_C::~CGPlayer_C(0x%016" PRIX64 ")", GetGUID()); }

void CGPlayer_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGUnit_C::SetFieldPointers(fieldBlock);
  // 736 is a byte offset, hence the cast to uint8_t: it equals 184 fields of four bytes. The
  // PLAYER_FIELD offsets below are added to the uint32_t pointer and so count whole fields.
  m_plyr = reinterpret_cast<CGPlayerData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 736);
  m_bag.Init(fieldBlock + PLAYER_FIELD_NUM_INV_SLOTS, fieldBlock + PLAYER_FIELD_INV_SLOT_1, GetGUID(), 1,
             PLAYER_INVENTORY_SLOTS);
}

void CGPlayer_C::PostInit(const CClientObjCreate& create) {
  StandinsRecord("CGPlayer_C::PostInit(0x%016" PRIX64 ")", GetGUID());
  CGUnit_C::PostInit(create);
}

void CGPlayer_C::OnActivePlayerCreated(uint64_t guid) {
  StandinsRecord("CGPlayer_C::OnActivePlayerCreated(0x%016" PRIX64 ")", guid);
  // The new player becomes the active mover only in mode 0; in other modes the mover is left as it
  // was.
  if (ClntObjMgrGetMode() == 0)
    CGUnit_C::SetActiveMover(guid);
  SysMessagePrintf(SYSMSG_INFO, SYSMSG_OBJECTS, "Local player guid (0x%016" PRIX64 ")\n", guid);
}

void CGPlayer_C::SetRealActivePlayer(uint64_t guid) {
  StandinsRecord("CGPlayer_C::SetRealActivePlayer(0x%016" PRIX64 ")", guid);
  s_realActivePlayer = guid;
}

uint64_t CGPlayer_C::GetRealActivePlayer() { return s_realActivePlayer; }

int32_t CGPlayer_C::GetLootAnimState() {
  StandinsRecord("CGPlayer_C::GetLootAnimState(0x%016" PRIX64 ")", GetGUID());
  return 0;
}

int CGPlayer_C::IsInCombatMode() {
  StandinsRecord("CGPlayer_C::IsInCombatMode(0x%016" PRIX64 ")", GetGUID());
  return 0;
}

uint32_t CGPlayer_C::GetMapID() {
  StandinsRecord("CGPlayer_C::GetMapID");
  return ClntObjMgrGetMapID();
}

namespace {
int s_playerVisible = 1;
}  // namespace

void Player_C_Initialize()      { StandinsRecord("Player_C_Initialize"); }
void Player_C_EnterWorld()      { StandinsRecord("Player_C_EnterWorld"); }
void Player_C_LeaveWorld()      { StandinsRecord("Player_C_LeaveWorld"); }
void Player_C_Shutdown()        { StandinsRecord("Player_C_Shutdown"); }
void Player_C_Idle(const EvtIdleData*) {}
void Player_C_OnFocusChanged(uint32_t active) { StandinsRecord("Player_C_OnFocusChanged(%u)", active); }
// Visible at the start, so the first call returns 0 and the second 1.
int  Player_C_ToggleVisible()   { return s_playerVisible = !s_playerVisible; }
void PlayerGM_C_Idle(const EvtIdleData*) {}
namespace {
uint64_t s_watchGUID;
char     s_watchName[64];
}  // namespace
int g_playerStandinWatchPending;
void PlayerGMWatchByName(const char* name) {
  StandinsRecord("PlayerGMWatchByName(\"%s\")", name);
  // The name is copied, so the caller's string may go away afterwards; names longer than 63
  // characters are cut.
  snprintf(s_watchName, sizeof s_watchName, "%s", name ? name : "");
  // Drops the GUID of an earlier request, so a pending watch with GUID 0 is one made by name.
  s_watchGUID                 = 0;
  g_playerStandinWatchPending = 1;
}
void PlayerGMWatchByGUID(uint64_t guid) {
  StandinsRecord("PlayerGMWatchByGUID(0x%016" PRIX64 ")", guid);
  // The name of an earlier request stays in s_watchName, so readers should look at the GUID first.
  s_watchGUID                 = guid;
  g_playerStandinWatchPending = 1;
}
int         PlayerGMWatchIsPending() { return g_playerStandinWatchPending; }
uint64_t    PlayerGMWatchGetGUID()   { return s_watchGUID; }
const char* PlayerGMWatchGetName()   { return s_watchName; }
// Leaves the pending flag, GUID and name as the last request set them.
void PlayerGMWatchStop()        { StandinsRecord("PlayerGMWatchStop"); }
