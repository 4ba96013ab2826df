/*
 * Tracks one duel at a time and links server messages, Lua scripts and the duel spell. Incoming
 * messages enter through OnDuelMessage, which picks a handler by id; the handlers update s_duel
 * and report through script events, error texts or a chat line. In the other direction, script
 * functions cast the duel spell at a unit or answer a request with the stored GUID. A request sets
 * s_duel; completion, an ignored requester, Initialize and Shutdown clear it.
 */
#include "Ui/CGDuelInfo.h"

#include "Base/CDataStore.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Magic/MagicClient/Spell_C.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "QorServices/ClientServices.h"
#include "QorServices/FriendList.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/GameUIHooks.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

namespace {

constexpr uint32_t EVENT_DUEL_REQUESTED   = 363;
constexpr uint32_t EVENT_DUEL_OUTOFBOUNDS = 364;
constexpr uint32_t EVENT_DUEL_INBOUNDS    = 365;
constexpr uint32_t EVENT_DUEL_FINISHED    = 366;
constexpr uint32_t ERR_DUEL_REQUESTED     = 281;
constexpr uint32_t ERR_DUEL_CANCELLED     = 282;
constexpr uint32_t CHAT_TYPE_SYSTEM       = 9;
constexpr uint32_t DUEL_NAME_CHARS        = 48;
constexpr uint32_t DUEL_LINE_CHARS        = 1024;

// Zero means no duel is pending, and OnDuelComplete relies on that.
uint64_t s_duel;

// The body carries whatever s_duel holds at this moment, so a caller must send before clearing it.
void SendDuel(uint32_t msgId) {
  CDataStore msg;
  msg.Put(msgId).Put(s_duel);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// Takes eight bytes only if that many remain past the read position. With 16 bytes and the
// position at 8 the read succeeds; with 15 it fails and value is left as it was.
bool Read(CDataStore* msg, uint64_t* value) {
  if (msg->Size() < msg->Tell() + 8)
    return false;
  msg->Get(*value);
  return true;
}

int OnDuelRequested(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t duel = 0, requester = 0;
  if (!Read(msg, &duel) || !Read(msg, &requester))
    return 1;
  // Stored only once both GUIDs were read, so a truncated message leaves the earlier duel in
  // place.
  s_duel = duel;
  // The player's own request is accepted at once and raises no script event.
  if (requester == GameUIHooks().ActivePlayer()) {
    CGGameUI::DisplayError(ERR_DUEL_REQUESTED);
    SendDuel(CMSG_DUEL_ACCEPTED);
    return 1;
  }
  // The refusal needs the GUID, so it goes out before the reset. With s_duel at zero, a later
  // completion message for this duel passes silently.
  if (FriendList::IsIgnored(requester)) {
    SendDuel(CMSG_DUEL_CANCELLED);
    s_duel = 0;
    return 1;
  }
  // The event needs the requester's object for its name. Without one no event is raised, but
  // s_duel stays set and can still be answered.
  if (CGObject_C* object = GameUIHooks().ObjectPtr(requester)) {
    const char* name = GameUIHooks().ObjectName(object);
    if (CGScriptEvents::IsActive())
      FrameScript_SignalEventArgs(EVENT_DUEL_REQUESTED, "%s", name ? name : "");
  }
  return 1;
}

int OnOutOfBounds(void*, uint32_t, uint32_t, CDataStore*) {
  CGScriptEvents::SignalEvent(EVENT_DUEL_OUTOFBOUNDS);
  return 1;
}

int OnInBounds(void*, uint32_t, uint32_t, CDataStore*) {
  CGScriptEvents::SignalEvent(EVENT_DUEL_INBOUNDS);
  return 1;
}

int OnDuelComplete(void*, uint32_t, uint32_t, CDataStore* msg) {
  if (!s_duel || msg->Size() < msg->Tell() + 1)
    return 1;
  uint8_t completed = 0;
  msg->Get(completed);
  // A zero byte means the duel was called off. The finished event follows in both cases.
  if (!completed)
    CGGameUI::DisplayError(ERR_DUEL_CANCELLED);
  s_duel = 0;
  CGScriptEvents::SignalEvent(EVENT_DUEL_FINISHED);
  return 1;
}

int OnDuelWinner(void*, uint32_t, uint32_t, CDataStore* msg) {
  if (msg->Size() < msg->Tell() + 1)
    return 1;
  uint8_t kind = 0;
  char    first[DUEL_NAME_CHARS], second[DUEL_NAME_CHARS];
  msg->Get(kind);
  msg->GetString(first, DUEL_NAME_CHARS);
  msg->GetString(second, DUEL_NAME_CHARS);
  // Checked after all three reads, so a message that ran short prints nothing.
  if (!msg->IsValid())
    return 1;
  const char* format = FrameScript_GetText(kind ? "DUEL_WINNER_RETREAT" : "DUEL_WINNER_KNOCKOUT", -1, 0);
  char        line[DUEL_LINE_CHARS];
  // "ss" names the two string arguments the localized format may use; a format that fails the
  // check drops the line.
  if (!format || !YStrPrintfChecked(line, sizeof line, format, "ss", first, second))
    return 1;
  CGChatFrame::AddChatMessage(line, CHAT_TYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  return 1;
}

void CastDuelSpell() { Spell_C_CastSpell(CGSpellBookFrame::GetDuelSpell(), nullptr); }

// A zero GUID or an object that can't be found selects no target.
void TargetDuel(uint64_t guid) {
  if (CGObject_C* object = guid ? GameUIHooks().ObjectPtr(guid) : nullptr)
    Spell_C_TargetObject(object);
}

int Script_StartDuel(lua_State* L) {
  // The spell is cast first because TargetDuel supplies the target to a spell already being cast.
  // The name is optional; without it only the cast happens.
  CastDuelSpell();
  if (lua_isstring(L, 1))
    TargetDuel(GameUIFindUnitByName(lua_tostring(L, 1), TYPEMASK_UNIT));
  return 0;
}

int Script_StartDuelUnit(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: StartDuelUnit(\"unit\")");
  uint64_t guid = CGScriptEvents::GetUnitGUID(lua_tostring(L, 1));
  CastDuelSpell();
  TargetDuel(guid);
  return 0;
}

int Script_AcceptDuel(lua_State*) {
  SendDuel(CMSG_DUEL_ACCEPTED);
  return 0;
}

int Script_CancelDuel(lua_State*) {
  SendDuel(CMSG_DUEL_CANCELLED);
  return 0;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};
const SCRIPTFUNCTION s_functions[] = {
    {"StartDuel", Script_StartDuel},
    {"StartDuelUnit", Script_StartDuelUnit},
    {"AcceptDuel", Script_AcceptDuel},
    {"CancelDuel", Script_CancelDuel},
};

}  // namespace

void CGDuelInfo::Initialize() {
  s_duel = 0;
  // Relies on the duel message ids being consecutive. An id in the range without a case in
  // OnDuelMessage would return 0.
  for (uint32_t id = SMSG_DUEL_REQUESTED; id <= SMSG_DUEL_WINNER; ++id)
    ClientServices::SetMessageHandler(id, OnDuelMessage, nullptr);
}

void CGDuelInfo::Shutdown() {
  for (uint32_t id = SMSG_DUEL_REQUESTED; id <= SMSG_DUEL_WINNER; ++id)
    ClientServices::ClearMessageHandler(id);
  s_duel = 0;
}

int CGDuelInfo::OnDuelMessage(void* param, uint32_t msgId, uint32_t time, CDataStore* msg) {
  switch (msgId) {
  case SMSG_DUEL_REQUESTED:   return OnDuelRequested(param, msgId, time, msg);
  case SMSG_DUEL_OUTOFBOUNDS: return OnOutOfBounds(param, msgId, time, msg);
  case SMSG_DUEL_INBOUNDS:    return OnInBounds(param, msgId, time, msg);
  case SMSG_DUEL_COMPLETE:    return OnDuelComplete(param, msgId, time, msg);
  case SMSG_DUEL_WINNER:      return OnDuelWinner(param, msgId, time, msg);
  default:                    return 0;
  }
}

void CGDuelInfo::RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void CGDuelInfo::UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_UnregisterFunction(f.name);
}

uint64_t CGDuelInfo::GetDuelGUID() { return s_duel; }
