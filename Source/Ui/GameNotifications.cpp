// The game's notices that have no window of their own: requests from other players, the party's
// members, unit names, portraits and follow, combat results on units, items received, the zone
// texts. Each turns into script events, a chat line or a call into the party module.
#include "Ui/CGGameUI.h"
#include "Ui/CGPortraitButton.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTooltip.h"
#include "Ui/GameUIHooks.h"
#include "Ui/WorldFrameHooks.h"
#include "Ui/PartyFrame.h"
#include "YStr.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// These numbers go unchanged to the script engine, so they have to agree with the event table it
// uses and can't be renumbered here alone.
enum : uint32_t {
  EVENT_UNIT_COMBAT          = 178,
  EVENT_UNIT_SPELLMISS       = 179,
  EVENT_UNIT_NAME_UPDATE     = 180,
  EVENT_ZONE_CHANGED         = 196,
  EVENT_MINIMAP_ZONE_CHANGED = 197,
  EVENT_ITEM_PUSH            = 249,
  EVENT_RESURRECT_REQUEST    = 261,
  EVENT_PARTY_INVITE_REQUEST = 262,
  EVENT_PARTY_INVITE_CANCEL  = 263,
  EVENT_GUILD_INVITE_REQUEST = 264,
  EVENT_AUTOFOLLOW_BEGIN     = 350,
  EVENT_AUTOFOLLOW_END       = 351,
};

constexpr uint32_t CHAT_MSG_LOOT       = 24;
constexpr uint32_t LOOT_LINE_CHARS     = 260;   // 259 characters and the terminator
constexpr uint32_t ICON_PATH_CHARS     = 260;
constexpr uint32_t TRACK_FOLLOW        = 2;
constexpr uint32_t HIT_CRITICAL        = 0x08;
constexpr uint32_t HIT_ABSORB          = 0x10000;
// The SPELLLOG bits and the HIT bits are separate sets: a critical is 0x40 here and 0x08 there.
// OnSpellDamageLog translates between them before it calls OnUnitWound.
constexpr uint32_t SPELLLOG_HEAL       = 0x02;
constexpr uint32_t SPELLLOG_CRITICAL   = 0x40;
constexpr uint32_t SPELLLOG_PERIODIC   = 0x100;
constexpr uint32_t SPELLLOG_NO_VICTIM  = 0x200;
constexpr uint32_t QUALITY_COLOURED    = 3;
constexpr uint32_t TYPEMASK_ITEM       = 0x02;
constexpr uint32_t TYPEMASK_UNIT       = 0x08;
constexpr uint32_t MSG_LOOT_RELEASE    = 338;

// Indexed by victim state, and the string itself is what scripts receive, so the order must not
// change. State 2 gives DODGE; the last valid state is 8, DEFLECT.
const char* const s_combatNames[] = {"MISS", "WOUND", "DODGE", "PARRY", "INTERRUPT",
                                     "BLOCK", "EVADE", "IMMUNE", "DEFLECT"};
// Indexed by miss reason, with an order of its own: 3 is IMMUNE here but PARRY in the table above.
const char* const s_missNames[]   = {"NONE", "PHYSICAL", "RESIST", "IMMUNE", "EVADED",
                                     "DODGED", "PARRIED", "BLOCKED", "TEMPIMMUNE", "DEFLECTED"};
constexpr uint32_t COMBAT_NAMES = sizeof s_combatNames / sizeof s_combatNames[0];
constexpr uint32_t MISS_NAMES   = sizeof s_missNames / sizeof s_missNames[0];

// ---- zone texts ----------------------------------------------------------------------------------
struct ZONETEXTS {
  // The three texts are owned strdup copies, released with free. Null stands for no text, which
  // the getters turn into "".
  char*    zone    = nullptr;
  char*    subzone = nullptr;
  char*    minimap = nullptr;
  uint32_t areaId  = 0;
};
ZONETEXTS s_zone;

// True when the stored text changed.
bool SetOneText(char** stored, const char* text) {
  // Null and empty both mean "clear". Clearing what is already empty is no change, so it raises no
  // event in the callers.
  if (!text || !*text) {
    if (!*stored || !**stored)
      return false;
    free(*stored);
    *stored = nullptr;
    return true;
  }
  // An equal text returns before the free below, so handing back the pointer from a getter does
  // not free the string that is about to be copied.
  if (*stored && !YStrCmpI(*stored, text, YSTR_NOBOUND))
    return false;
  free(*stored);
  *stored = strdup(text);
  return true;
}

// ---- item pushes waiting for their record -------------------------------------------------------
struct ITEMPUSH {
  uint32_t bag;
  uint32_t itemId;
  uint64_t receiver;
  uint32_t pushed;
  uint32_t show;
};
// Heap copies whose item record has been requested but not yet answered. OnItemRecord deletes a
// push when the answer comes; ForgetPendingItemPushes deletes those still left.
std::vector<ITEMPUSH*> s_pendingPushes;

const GAMEUIHOOKS& H() { return GameUIHooks(); }

// Events reach the scripts only while they hold the event table.
template <typename... A>
void Raise(uint32_t event, const char* format, A... args) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, format, args...);
}
void Raise(uint32_t event) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEvent(event);
}

// Never null: a zero GUID, an object that can't be found and an object that is not a unit all give
// "", so the result can go straight into a "%s".
const char* NameOf(uint64_t guid) {
  CGObject_C* object = guid ? H().ObjectPtr(guid) : nullptr;
  if (!object || !(H().ObjectTypeMask(object) & TYPEMASK_UNIT))
    return "";
  const char* name = H().ObjectName(object);
  return name ? name : "";
}

// The event once per unit token of the GUID, the token first, then the given arguments.
template <typename... A>
void SignalUnitCombat(uint64_t guid, uint32_t event, const char* format, A... args) {
  if (!CGScriptEvents::IsActive())
    return;
  const char* found[GAMEUI_MAX_UNIT_TOKENS];
  uint32_t    count = CGScriptEvents::GetUnitTokens(guid, found);
  // The tokens are copied before the first event goes out, so the later events do not depend on
  // the found pointers after script handlers have run.
  char        tokens[GAMEUI_MAX_UNIT_TOKENS][GAMEUI_UNIT_TOKEN_CHARS];
  for (uint32_t i = 0; i < count; ++i)
    YStrCopy(tokens[i], found[i], GAMEUI_UNIT_TOKEN_CHARS);
  for (uint32_t i = 0; i < count; ++i)
    FrameScript_SignalEventArgs(event, format, tokens[i], args...);
}

const char* FlagText(uint32_t flags) {
  // Absorb is tested first and wins when both bits are set: 0x10008 gives "ABSORB".
  if (flags & HIT_ABSORB)
    return "ABSORB";
  return flags & HIT_CRITICAL ? "CRITICAL" : "";
}

bool PeriodicShown() {
  CVar* var = CVarLookup("CombatLogPeriodicSpells");
  // A variable that does not exist counts as off, so periodic damage and healing are then left
  // out.
  return var && var->m_intValue != 0;
}

// The colour prefix of an item quality; qualities below 3 are shown without one.
const char* QualityPrefix(uint32_t quality) {
  if (quality < QUALITY_COLOURED || !H().ItemQualityColorCode)
    return "";
  const char* code = H().ItemQualityColorCode(quality);
  return code ? code : "";
}

void ShowItemPush(const ITEMPUSH& push, const ItemStats_C* record) {
  const char* prefix = QualityPrefix((uint32_t)record->m_quality);
  // The "|r" ends the colour that the prefix opened, so it is added only when there is a prefix.
  const char* suffix = *prefix ? "|r" : "";
  const char* name   = record->GetName() ? record->GetName() : "";
  char        line[LOOT_LINE_CHARS];
  const char* format = nullptr;
  bool        ok     = false;
  // The player's own items raise the push event even when show is 0; show decides only about the
  // chat line. For others there is no event, just a line.
  if (push.receiver == H().ActivePlayer()) {
    const char* dir = ClientDBGetStringLookup(3);
    dir             = dir ? dir : "";
    char icon[ICON_PATH_CHARS];
    YStrPrintf(icon, sizeof icon, "%s%s%s", dir, *dir ? "\\" : "", H().ItemInventoryIcon((uint32_t)record->m_displayId));
    // Bag 255 is reported to scripts as 0 and the rest move up by one: bag 0 becomes 1 and bag 4
    // becomes 5.
    Raise(EVENT_ITEM_PUSH, "%d%s", push.bag == 255 ? 0 : (int)push.bag + 1, icon);
    if (!push.show)
      return;
    format = FrameScript_GetText(push.pushed ? "LOOT_ITEM_PUSHED_SELF" : "LOOT_ITEM_SELF", -1, 0);
    ok     = YStrPrintfChecked(line, sizeof line, format ? format : "", "sdss", prefix, (int)push.itemId, name, suffix);
  } else {
    // Another receiver gets a line only for an item that was not pushed, with show set, and while
    // the receiver's object can be found.
    if (push.pushed || !push.show || !H().ObjectPtr(push.receiver))
      return;
    format = FrameScript_GetText("LOOT_ITEM", -1, 0);
    ok     = YStrPrintfChecked(line, sizeof line, format ? format : "", "ssdss", NameOf(push.receiver), prefix,
                               (int)push.itemId, name, suffix);
  }
  // This only warns; the line is added to the chat either way.
  if (!ok)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Loot line shown as written: its text does not take the item");
  CGChatFrame::AddChatMessage(line, CHAT_MSG_LOOT, nullptr, 0, nullptr, nullptr, nullptr);
}

// The cache's answer to OnItemPushResult, with the pending push as param. It takes the push off
// the list, shows it if a record was found, and frees it in both cases.
void OnItemRecord(uint32_t key, const uint64_t*, void* param, bool found) {
  ITEMPUSH* push = static_cast<ITEMPUSH*>(param);
  for (auto it = s_pendingPushes.begin(); it != s_pendingPushes.end(); ++it)
    if (*it == push) {
      s_pendingPushes.erase(it);
      // The erase invalidates the iterator, so the loop must stop here.
      break;
    }
  const ItemStats_C* record = found ? g_itemStatsCache.GetRecord((int32_t)key, nullptr, nullptr, nullptr) : nullptr;
  if (record)
    ShowItemPush(*push, record);
  delete push;
}

}  // namespace

namespace CGGameUI {

// ---- requests --------------------------------------------------------------------------------------
void OnResurrectRequest(const char* name) {
  GameUITapCall("CGGameUI::OnResurrectRequest(\"%s\")", name ? name : "");
  Raise(EVENT_RESURRECT_REQUEST, "%s", name ? name : "");
}
void OnPartyInviteRequest(const char* inviter) {
  GameUITapCall("CGGameUI::OnPartyInviteRequest(\"%s\")", inviter ? inviter : "(null)");
  Raise(EVENT_PARTY_INVITE_REQUEST, "%s", inviter ? inviter : "");
}
void OnPartyInviteCancel() {
  GameUITapCall("CGGameUI::OnPartyInviteCancel");
  Raise(EVENT_PARTY_INVITE_CANCEL);
}
void OnGuildInviteRequest(const char* inviter, const char* guild) {
  GameUITapCall("CGGameUI::OnGuildInviteRequest(\"%s\", \"%s\")", inviter ? inviter : "(null)", guild ? guild : "(null)");
  Raise(EVENT_GUILD_INVITE_REQUEST, "%s%s", inviter ? inviter : "", guild ? guild : "");
}

// ---- party -----------------------------------------------------------------------------------------
// The module adds the member with its online state (CGPartyFrame::AddMember); this keeps the
// member's unit events alive while it is in view.
void AddPartyMember(int32_t slot, uint64_t guid) {
  GameUITapCall("CGGameUI::AddPartyMember(%d, 0x%016" PRIX64 ")", slot, guid);
  (void)slot;
  // Nothing is watched for a zero GUID or a unit that can't be found at this moment.
  if (CGObject_C* unit = guid ? H().ObjectPtr(guid) : nullptr)
    H().UnitAddEventWatch(unit);
}
void ClearParty() {
  GameUITapCall("CGGameUI::ClearParty");
  // The event watches are released before the party module is cleared, because the members' GUIDs
  // are read from its slots.
  for (int32_t slot = 0; slot < (int32_t)PARTY_MEMBER_SLOTS; ++slot) {
    uint64_t guid = CGPartyFrame::GetMemberGUID(slot);
    if (CGObject_C* unit = guid ? H().ObjectPtr(guid) : nullptr)
      H().UnitReleaseEventWatch(unit);
  }
  CGPartyFrame::ClearParty();
}
void SetPartyLeader(uint64_t guid) {
  GameUITapCall("CGGameUI::SetPartyLeader(0x%016" PRIX64 ")", guid);
  CGPartyFrame::SetLeader(guid);
}
void SetLootMethod(uint32_t method, uint64_t lootMaster) {
  GameUITapCall("CGGameUI::SetLootMethod(%u, 0x%016" PRIX64 ")", method, lootMaster);
  CGPartyFrame::SetLootMethod(method, lootMaster);
}
uint64_t GetPartyMemberGUID(int32_t slot) { return CGPartyFrame::GetMemberGUID(slot); }

// ---- units -------------------------------------------------------------------------------------------
void UpdateUnitName(uint64_t guid) {
  GameUITapCall("CGGameUI::UpdateUnitName(0x%016" PRIX64 ")", guid);
  if (TooltipHooks().RefreshUnit)   // installed with the tooltip's module
    TooltipHooks().RefreshUnit(guid);
  if (CGObject_C* unit = guid ? H().ObjectPtr(guid) : nullptr)
    H().UnitRefreshName(unit);
  // Signalled last, after the tooltip and the unit have been refreshed, and also when the unit's
  // object can't be found.
  CGScriptEvents::SignalUnitEvent(guid, EVENT_UNIT_NAME_UPDATE);
}

// The portraits' dirty list (CGPortraitButton's) takes each unit once.
void MarkPortraitDirty(uint64_t guid) {
  GameUITapCall("CGGameUI::MarkPortraitDirty(0x%016" PRIX64 ")", guid);
  CGPortraitButton::QueueDirty(guid);
}

// A non-zero newGUID means following begins; zero means it ended, and the name then comes from
// previousGUID. The result is 1 for the follow type and 0 for types left alone.
int OnAutoFollow(uint32_t type, uint64_t newGUID, uint64_t previousGUID) {
  GameUITapCall("CGGameUI::OnAutoFollow(%u, 0x%016" PRIX64 ", 0x%016" PRIX64 ")", type, newGUID, previousGUID);
  if (type != TRACK_FOLLOW)
    return 0;
  const char* name = NameOf(newGUID ? newGUID : previousGUID);
  Raise(newGUID ? EVENT_AUTOFOLLOW_BEGIN : EVENT_AUTOFOLLOW_END, "%s", name);
  return 1;
}

// ---- combat ------------------------------------------------------------------------------------------
void OnUnitCombat(uint64_t victim, uint32_t victimState, uint32_t hitFlags, uint32_t damage, uint32_t school) {
  GameUITapCall("CGGameUI::OnUnitCombat(0x%016" PRIX64 ", %u, 0x%X, %u)", victim, victimState, hitFlags, damage);
  // The state comes from the caller and indexes s_combatNames, so 9 and above must be stopped
  // here.
  if (victimState >= COMBAT_NAMES) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Combat result on a unit dropped: victim state %u has no name",
                     victimState);
    return;
  }
  SignalUnitCombat(victim, EVENT_UNIT_COMBAT, "%s%s%s%d%d", s_combatNames[victimState], FlagText(hitFlags), (int)damage,
                   (int)school);
}

void OnUnitWound(uint64_t victim, uint32_t amount, uint32_t school, uint32_t flags) {
  GameUITapCall("CGGameUI::OnUnitWound(0x%016" PRIX64 ", %u, %u, 0x%X)", victim, amount, school, flags);
  SignalUnitCombat(victim, EVENT_UNIT_COMBAT, "%s%s%s%d%d", "WOUND", FlagText(flags), (int)amount, (int)school);
}

void OnSpellDamageLog(uint64_t victim, uint32_t amount, uint32_t school, uint32_t flags, uint32_t absorbed) {
  GameUITapCall("CGGameUI::OnSpellDamageLog(0x%016" PRIX64 ", %u, %u, 0x%X)", victim, amount, school, flags);
  if (flags & SPELLLOG_NO_VICTIM)
    return;
  if ((flags & SPELLLOG_PERIODIC) && !PeriodicShown())
    return;
  uint64_t    active = H().ActivePlayer();
  CGObject_C* player = active ? H().ObjectPtr(active) : nullptr;
  uint64_t    pet    = 0;
  // A charmed unit takes precedence over a summoned one as the pet.
  if (player)
    pet = H().UnitCharm(player) ? H().UnitCharm(player) : H().UnitSummon(player);
  // Only the active player and that pet are reported. The test of pet keeps a zero victim from
  // matching a missing pet.
  if (!active || (victim != active && (!pet || victim != pet)))
    return;
  if (flags & SPELLLOG_HEAL) {
    SignalUnitCombat(victim, EVENT_UNIT_COMBAT, "%s%s%s%d", "HEAL", "", (int)amount);
    return;
  }
  // Checked after the heal branch, so a heal is shown whatever its school.
  if (school == 0xFFFFFFFFu)
    return;
  // With amount 50 and absorbed 50 the result is ABSORB, even for a critical. With absorbed 20 a
  // critical stays CRITICAL, and a plain hit carries no flag.
  uint32_t woundFlags = absorbed == amount ? HIT_ABSORB : (flags & SPELLLOG_CRITICAL ? HIT_CRITICAL : 0);
  OnUnitWound(victim, amount, school, woundFlags);
}

// Unlike OnSpellDamageLog, this does not filter by victim; it reports a wound with no flag and
// school 0.
void OnDamageLog(uint64_t victim, uint32_t amount) {
  GameUITapCall("CGGameUI::OnDamageLog(0x%016" PRIX64 ", %u)", victim, amount);
  SignalUnitCombat(victim, EVENT_UNIT_COMBAT, "%s%s%s%d%d", "WOUND", "", (int)amount, 0);
}

void OnHeal(uint64_t victim, uint32_t amount) {
  GameUITapCall("CGGameUI::OnHeal(0x%016" PRIX64 ", %u)", victim, amount);
  SignalUnitCombat(victim, EVENT_UNIT_COMBAT, "%s%s%s%d", "HEAL", "", (int)amount);
}

void OnSpellMiss(uint64_t victim, uint32_t reason) {
  GameUITapCall("CGGameUI::OnSpellMiss(0x%016" PRIX64 ", %u)", victim, reason);
  if (reason >= MISS_NAMES) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Spell miss on a unit dropped: reason %u has no name", reason);
    return;
  }
  SignalUnitCombat(victim, EVENT_UNIT_SPELLMISS, "%s%s", s_missNames[reason]);
}

// ---- items -------------------------------------------------------------------------------------------
void OnItemPushResult(uint32_t bag, uint32_t itemId, uint64_t receiver, uint32_t pushed, uint32_t show) {
  GameUITapCall("CGGameUI::OnItemPushResult(%u, %u, 0x%016" PRIX64 ", %u, %u)", bag, itemId, receiver, pushed, show);
  if (!itemId)
    return;   // no entry to look up
  ITEMPUSH push = {bag, itemId, receiver, pushed, show};
  if (const ItemStats_C* record = g_itemStatsCache.GetRecord((int32_t)itemId, nullptr, nullptr, nullptr)) {
    ShowItemPush(push, record);
    return;
  }
  ITEMPUSH* pending = new ITEMPUSH(push);
  // The push must be on the list before the request: a callback that runs at once could not remove
  // it otherwise, and the list would later hold a freed pointer.
  s_pendingPushes.push_back(pending);
  // The record may be answered at once (a cached miss): the callback then frees the push.
  g_itemStatsCache.GetRecord((int32_t)itemId, nullptr, OnItemRecord, pending);
}

// Pushes still waiting for their record are dropped with their cache callbacks.
void ForgetPendingItemPushes() {
  // The swap empties the shared list first, so the loop walks a local vector that OnItemRecord
  // does not touch.
  std::vector<ITEMPUSH*> pending;
  pending.swap(s_pendingPushes);
  for (ITEMPUSH* push : pending) {
    // Cancelled before the delete, since the cache was given this pointer as the callback's param.
    g_itemStatsCache.CancelCallback((int32_t)push->itemId, OnItemRecord, push);
    delete push;
  }
}

// ---- loot --------------------------------------------------------------------------------------------
void BeginLoot(uint64_t guid, uint32_t money, uint32_t lootType) {
  GameUITapCall("CGGameUI::BeginLoot(0x%016" PRIX64 ", %u, %u)", guid, money, lootType);
  CGObject_C* object = guid ? H().ObjectPtr(guid) : nullptr;
  // Only a unit becomes the target; loot from other objects opens without changing it.
  if (object && (H().ObjectTypeMask(object) & TYPEMASK_UNIT))
    Target(guid);
  CGLootFrame::Open(guid, money, lootType);
}

void ClearLootSlot(uint32_t slot) { CGLootFrame::ClearSlot(slot); }

// Clearing a looted target closes the loot again: the inner call finds the loot being closed.
void CloseLoot(int sendRelease, int leaveItemLoot) {
  static bool s_closing;
  if (s_closing)
    return;
  GameUITapCall("CGGameUI::CloseLoot(%d, %d)", sendRelease, leaveItemLoot);
  H().PlayerEndLoot(0);
  uint64_t looted = GetLootGUID();
  if (!looted)
    return;
  CGObject_C* object = H().ObjectPtr(looted);
  // This return comes before s_closing is set; leaving with the flag set would block later calls.
  if (leaveItemLoot && object && (H().ObjectTypeMask(object) & TYPEMASK_ITEM))
    return;
  s_closing = true;
  if (sendRelease) {
    CDataStore msg;
    // The message is its number followed by the looted GUID, and it is finalized before it is
    // sent.
    msg.Put(MSG_LOOT_RELEASE).Put(looted);
    msg.Finalize();
    H().Send(&msg);
    H().PlayerEndLoot(1);
  }
  CGLootFrame::Close();
  // Uses the GUID read before the frame was closed, and runs while s_closing is still set so that
  // the nested call returns at once.
  ClearTarget(true, looted);
  s_closing = false;
}

// ---- zone texts --------------------------------------------------------------------------------------
void SetZoneText(uint32_t zoneId, const char* zoneText, const char* subzoneText) {
  GameUITapCall("CGGameUI::SetZoneText(%u, \"%s\", \"%s\")", zoneId, zoneText ? zoneText : "(null)", subzoneText ? subzoneText : "(null)");
  uint32_t previous = s_zone.areaId;
  s_zone.areaId     = zoneId;
  // An area of 0 means no zone was set yet, so the world map is moved only on the first call, or
  // the first after FreeZoneTexts. The new areaId is already stored by then.
  if (!previous)
    WorldFrameHooks().WorldMapSetToCurrentZone();
  bool changed = SetOneText(&s_zone.zone, zoneText);
  // SetOneText stands on the left of the || so that it runs even when the zone text has changed;
  // the other way round, the subzone would keep its old text. One event covers both changes.
  changed      = SetOneText(&s_zone.subzone, subzoneText) || changed;
  if (changed)
    Raise(EVENT_ZONE_CHANGED);
}

void SetMinimapZoneText(const char* text) {
  GameUITapCall("CGGameUI::SetMinimapZoneText(\"%s\")", text ? text : "(null)");
  if (SetOneText(&s_zone.minimap, text))
    Raise(EVENT_MINIMAP_ZONE_CHANGED);
}

const char* GetZoneText() { return s_zone.zone ? s_zone.zone : ""; }
const char* GetSubZoneText() { return s_zone.subzone ? s_zone.subzone : ""; }
const char* GetMinimapZoneText() { return s_zone.minimap ? s_zone.minimap : ""; }
uint32_t    GetAreaId() { return s_zone.areaId; }

void FreeZoneTexts() {
  free(s_zone.zone);
  free(s_zone.subzone);
  free(s_zone.minimap);
  // Resetting the struct clears the freed pointers, so a second call frees only nulls, and sets
  // areaId back to 0.
  s_zone = ZONETEXTS();
}

}  // namespace CGGameUI
