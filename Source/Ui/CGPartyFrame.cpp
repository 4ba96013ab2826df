/*
 * Keeps the party roster in one static block and tells the scripts and the unit names when it
 * changes. Members sit in fixed slots that may have gaps; the leader is stored both as a GUID and
 * as a slot index, and the two can arrive in either order. Changes to the roster are written
 * before the event is signalled, so script handlers that read back see the new state. Slots count
 * from 0 here and from 1 in event arguments.
 */
#include "Ui/PartyFrame.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"

#include <cinttypes>

namespace {

// ---- constants ------------------------------------------------------------------------------------------
enum : uint32_t {
  EVENT_PARTY_MEMBERS_CHANGED     = 209,
  EVENT_PARTY_LEADER_CHANGED      = 210,
  EVENT_PARTY_MEMBER_ENABLE       = 211,
  EVENT_PARTY_MEMBER_DISABLE      = 212,
  EVENT_PARTY_LOOT_METHOD_CHANGED = 213,
  EVENT_UPDATE_LFG                = 372,
};
enum : uint32_t {
  // SetLootMethod adds the method to this number, so the messages for the methods must stay
  // consecutive: method 1 shows 210.
  ERR_SET_LOOT_FREEFORALL = 209,
  ERR_NEW_LOOT_MASTER_S   = 212,
};

// ---- state ----------------------------------------------------------------------------------------------
struct PARTYSTATE {
  // Zero marks a free slot. Removal leaves a gap and does not shift the others, so a member keeps
  // its slot while it stays in the party.
  uint64_t          members[PARTY_MEMBER_SLOTS];
  CGPartyMemberInfo info[PARTY_MEMBER_SLOTS];
  uint64_t          leader;
  // Slot of the leader, or -1 while the leader holds none; 0 would be a real slot.
  int32_t           leaderIndex;
  uint32_t          lootMethod;
  uint64_t          lootMaster;
  uint32_t          lookingForGroup;
};
PARTYSTATE      s_party = {{}, {}, 0, -1, PARTYLOOT_FREEFORALL, 0, 0};
PARTYFRAMEHOOKS s_hooks = {};

int32_t SlotOf(uint64_t guid) {
  // Free slots hold 0, so searching for 0 would find one and pass it off as a member.
  if (!guid)
    return -1;
  for (uint32_t i = 0; i < PARTY_MEMBER_SLOTS; ++i)
    if (s_party.members[i] == guid)
      return (int32_t)i;
  return -1;
}

void RefreshName(uint64_t guid) {
  if (s_hooks.RefreshName && GameUIHooks().ObjectPtr(guid))
    s_hooks.RefreshName(guid);
}

void SendLookingForGroup(uint32_t value) {
  CDataStore msg;
  msg.Put(PARTY_MSG_SET_LOOKING_FOR_GROUP).Put(value);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

}  // namespace

// ---- the object mirror's call ---------------------------------------------------------------------------
void PartyFrameOnActivePlayerChanged(uint64_t guid) {
  // The active player does not count as a member of its own party, so a slot holding its GUID is
  // freed. The leader's GUID stays, and only its slot index is dropped.
  int32_t slot = SlotOf(guid);
  if (slot < 0)
    return;
  s_party.members[slot] = 0;
  s_party.info[slot]    = CGPartyMemberInfo();
  if (s_party.leaderIndex == slot)
    s_party.leaderIndex = -1;
  CGScriptEvents::SignalEvent(EVENT_PARTY_MEMBERS_CHANGED);
  RefreshName(guid);
}

namespace CGPartyFrame {

// The table is copied, so the caller's need not outlive the call; null empties it, and name
// refreshes then do nothing.
void SetHooks(const PARTYFRAMEHOOKS* hooks) { s_hooks = hooks ? *hooks : PARTYFRAMEHOOKS{}; }

void Initialize() {
  s_party = PARTYSTATE{{}, {}, 0, -1, PARTYLOOT_FREEFORALL, 0, 0};
}

void Shutdown() {}

void OnEnterWorld() {
  CDataStore msg;
  msg.Put(PARTY_MSG_LOOKING_FOR_GROUP);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

void OnLeaveWorld() {}

int OnLookingForGroupMessage(CDataStore* msg) {
  uint32_t value = 0;
  msg->Get(value);
  // Checked after the read, because that is when a short message shows. The rest is skipped and
  // neither the stored value nor the scripts are touched.
  if (!msg->IsValid()) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_GENERAL, "Looking-for-group message %u refused: short",
                     PARTY_MSG_LOOKING_FOR_GROUP);
    msg->Seek(msg->Size());
    return 0;
  }
  SetLookingForGroup(value);
  CGScriptEvents::SignalEvent(EVENT_UPDATE_LFG);
  return 1;
}

bool IsPlayerOrPartyMember(uint64_t guid) {
  // The leading test keeps 0 from matching when there is no active player.
  return guid && (guid == GameUIHooks().ActivePlayer() || SlotOf(guid) >= 0);
}

CGPartyMemberInfo* GetPartyMemberInfo(uint64_t guid) {
  int32_t slot = SlotOf(guid);
  // Points into the slot array, so after a removal the same address may describe the next member
  // placed there.
  return slot < 0 ? nullptr : &s_party.info[slot];
}

uint64_t GetMemberGUID(int32_t slot) {
  return slot >= 0 && slot < (int32_t)PARTY_MEMBER_SLOTS ? s_party.members[slot] : 0;
}

uint32_t GetNumPartyMembers() {
  uint32_t count = 0;
  // Counts filled slots, not the highest one: with slots 0 and 2 taken the result is 2, so a loop
  // over slots must not stop at this count.
  for (uint64_t guid : s_party.members)
    count += guid != 0;
  return count;
}

uint64_t GetLeader()          { return s_party.leader; }
int32_t  GetLeaderIndex()     { return s_party.leaderIndex; }
uint32_t GetLootMethod()      { return s_party.lootMethod; }
uint64_t GetLootMaster()      { return s_party.lootMaster; }
uint32_t GetLookingForGroup() { return s_party.lookingForGroup; }

void SetLeader(uint64_t guid) {
  if (guid == s_party.leader)
    return;
  s_party.leader      = guid;
  // Gives -1 when the leader has no slot yet; AddMember fills the index in once that GUID gets
  // one.
  s_party.leaderIndex = SlotOf(guid);
  CGScriptEvents::SignalEvent(EVENT_PARTY_LEADER_CHANGED);
}

void AddMember(uint64_t guid, uint32_t online) {
  if (!guid)
    return;
  int32_t slot = -1;
  for (uint32_t i = 0; i < PARTY_MEMBER_SLOTS && slot < 0; ++i)
    if (!s_party.members[i])
      slot = (int32_t)i;
  // A full party drops the newcomer without an event.
  if (slot < 0)
    return;
  s_party.members[slot]     = guid;
  s_party.info[slot]        = CGPartyMemberInfo();
  s_party.info[slot].online = online;
  if (guid == s_party.leader)
    s_party.leaderIndex = slot;
  CGScriptEvents::SignalEvent(EVENT_PARTY_MEMBERS_CHANGED);
  RefreshName(guid);
}

void RemoveMember(uint64_t guid) {
  if (!guid)
    return;
  for (uint32_t i = 0; i < PARTY_MEMBER_SLOTS; ++i) {
    // The search goes on after a match, so a GUID held in two slots leaves both, with one event
    // for each.
    if (s_party.members[i] != guid)
      continue;
    s_party.members[i] = 0;
    if (s_party.leaderIndex == (int32_t)i)
      s_party.leaderIndex = -1;
    CGScriptEvents::SignalEvent(EVENT_PARTY_MEMBERS_CHANGED);
    RefreshName(guid);
  }
}

void ClearParty() {
  // The GUIDs are saved because the refresh below needs them after the slots have been zeroed.
  uint64_t members[PARTY_MEMBER_SLOTS];
  for (uint32_t i = 0; i < PARTY_MEMBER_SLOTS; ++i) {
    members[i]         = s_party.members[i];
    s_party.members[i] = 0;
  }
  // The names are drawn again once the slots are empty, so they lose the party colour.
  for (uint64_t guid : members)
    if (guid)
      RefreshName(guid);
  s_party.leader      = 0;
  s_party.leaderIndex = -1;
  CGScriptEvents::SignalEvent(EVENT_PARTY_MEMBERS_CHANGED);
}

void SetMemberEnabled(uint64_t guid, int enabled) {
  int32_t slot = SlotOf(guid);
  if (slot < 0)
    return;
  // A member out of view has no object to watch, but the scripts still get the event, with slot 0
  // reported as 1.
  if (CGObject_C* unit = GameUIHooks().ObjectPtr(guid)) {
    if (enabled)
      GameUIHooks().UnitAddEventWatch(unit);
    else
      GameUIHooks().UnitReleaseEventWatch(unit);
  }
  uint32_t event = enabled ? EVENT_PARTY_MEMBER_ENABLE : EVENT_PARTY_MEMBER_DISABLE;
  GameUITapCall("CGScriptEvents::SignalEvent(%u, %d)", event, slot + 1);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, "%d", slot + 1);
}

void SetLootMethod(uint32_t method, uint64_t master) {
  // Compared before the new values are stored, since the messages report a change. The upper bound
  // keeps an unknown method from picking an unrelated message.
  if (method != s_party.lootMethod && method <= PARTYLOOT_MASTER)
    CGGameUI::DisplayError(ERR_SET_LOOT_FREEFORALL + method);
  if (master != s_party.lootMaster && master && method == PARTYLOOT_MASTER)
    if (const NameCache* name = g_nameCache.GetRecord(master, nullptr, nullptr, nullptr))
      CGGameUI::DisplayError(ERR_NEW_LOOT_MASTER_S, name->m_name);
  s_party.lootMethod = method;
  s_party.lootMaster = master;
  CGScriptEvents::SignalEvent(EVENT_PARTY_LOOT_METHOD_CHANGED);
}

void SetLookingForGroup(uint32_t value) {
  // An unchanged value is not sent again.
  if (value == s_party.lookingForGroup)
    return;
  SendLookingForGroup(value);
  s_party.lookingForGroup = value;
}

}  // namespace CGPartyFrame

// ---- the interface root's forms -------------------------------------------------------------------------
int CGGameUI::IsPlayerOrPartyMember(uint64_t guid) { return CGPartyFrame::IsPlayerOrPartyMember(guid); }
// The two arguments change places on the way through.
void CGGameUI::SetPartyMemberEnabled(int enabled, uint64_t guid) { CGPartyFrame::SetMemberEnabled(guid, enabled); }
