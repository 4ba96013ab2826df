// The player's field watchers: the per-player set every seen player has (worn slots, guild, duel
// side, the game-master label, the guild record's time stamp) and the active-player set that only
// one player holds at a time (bank, quests, money, control, pets, form, far sight, skills).
// Each entry's handler is registered with the entry's index as its parameter, so that no handler
// works the entry out of the offset it is called with. Every handler looks the player up again and
// does nothing when it is gone.
#include "Object/ObjectClient/Player_CInt.h"

#include "Console/ConsoleClient.h"
#include "DB/DBClient/DBCaches.h"
#include "Object/GuildStats.h"
#include "Object/QuestCache.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/WorldFrameHooks.h"
#include "YErr.h"

#include <cinttypes>
#include <cstring>

namespace {

// Ties changes in the player's fields to what must follow them: interface refreshes, script
// events, sounds, cache requests and messages. Two tables of rows, built on first use, give the
// offset, size, handler and index of each watched field, and adding and removing walk the same
// rows so that both name the same registrations. When a handler runs, the field already holds the
// new value and the old bytes come as an argument, so handlers that care about the difference
// compare the two. PlayerState().activeWatchers stores the GUID that holds the active set, and it
// decides whether an add or a remove of that set does anything.
constexpr uint32_t PLAYER_BASE = 736;
constexpr uint32_t UNIT_BASE   = 24;

constexpr uint32_t OFF_GUILDID        = PLAYER_BASE + PF_GUILDID * 4;          // 580
constexpr uint32_t OFF_DUEL_TEAM      = PLAYER_BASE + PF_DUEL_TEAM * 4;        // 1776
constexpr uint32_t OFF_PLAYER_FLAGS   = PLAYER_BASE + PF_BYTES_2 * 4;          // 1368
constexpr uint32_t OFF_GUILD_STAMP    = PLAYER_BASE + PF_GUILD_TIMESTAMP * 4;  // 1796
constexpr uint32_t OFF_BANK           = PLAYER_BASE + PF_BANK_SLOT_1 * 4;      // 312
constexpr uint32_t OFF_BANKBAG        = PLAYER_BASE + PF_BANKBAG_SLOT_1 * 4;   // 504
constexpr uint32_t OFF_QUEST          = PLAYER_BASE + PF_QUEST_LOG_1_1 * 4;    // 1372
constexpr uint32_t OFF_FARSIGHT       = PLAYER_BASE + PF_FARSIGHT * 4;         // 560
// The added 2 steps over the skill line id at the start of the entry; the maximum and the bonus
// follow at 2 and 4 bytes further.
constexpr uint32_t OFF_SKILL          = PLAYER_BASE + PF_SKILL_INFO_1_1 * 4 + 2;  // 602: the rank
constexpr uint32_t OFF_COINAGE        = UNIT_BASE + 196;
constexpr uint32_t OFF_CHARMEDBY      = UNIT_BASE + UF_CHARMEDBY * 4;          // 16
constexpr uint32_t OFF_CHARM          = UNIT_BASE + UF_CHARM * 4;              // 0
// The added 2 picks the third byte of the word, so changes to its other three bytes are not
// watched by this row.
constexpr uint32_t OFF_SHAPESHIFT     = UNIT_BASE + UF_BYTES_1 * 4 + 2;        // 666
constexpr uint32_t BANK_SLOTS         = 24;
constexpr uint32_t BANKBAG_SLOTS      = 6;
constexpr uint32_t QUEST_ENTRIES      = 16;
// Six words an entry, the same stride OnQuestEntry uses when it reads the quest id.
constexpr uint32_t QUEST_BYTES        = 24;
constexpr uint32_t SKILL_ENTRIES      = 64;
constexpr uint32_t SKILL_BYTES        = 12;
constexpr int32_t  SKILL_CATEGORY_HIDDEN = 4;

// Copied byte by byte because the old value handed to a handler need not be aligned for a 64-bit
// read.
uint64_t GUIDOf(const void* bytes) {
  uint64_t guid;
  memcpy(&guid, bytes, sizeof guid);
  return guid;
}

uint16_t U16Of(const void* bytes) {
  uint16_t value;
  memcpy(&value, bytes, sizeof value);
  return value;
}

// ---- the per-player set ---------------------------------------------------------------------------------
int OnInventorySlot(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t slot) {
  // The old GUID is passed along because the slot field already holds the new one.
  if (CGPlayer_C* player = PlayerByGUID(guid))
    player->OnEquipmentSlotChanged((uint32_t)slot, GUIDOf(old));
  return 1;
}

int OnGuildId(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGPlayer_C* player = PlayerByGUID(guid))
    player->RefreshGuildTabard();
  return 1;
}

int OnDuelTeam(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGPlayer_C* player = PlayerByGUID(guid)) {
    player->OnSelectionChanged();   // the name is placed again, its colour follows the side
    CGScriptEvents::SignalUnitEvent(guid, UNITEVENT_FACTION);
  }
  return 1;
}

int OnPlayerFlags(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGPlayer_C* player = PlayerByGUID(guid);
  // The exclusive-or leaves the bits that changed, so a change to another flag in the same byte
  // does not touch the label.
  if (!player || !((*static_cast<const uint8_t*>(old) ^ player->PlayerFlags()) & PLAYER_FLAG_GM))
    return 1;
  player->UpdateNameText();
  if (player->IsActive())
    ConsoleWrite(player->PlayerFlags() & PLAYER_FLAG_GM ? "Showing GM label to users" : "Not showing GM label to users",
                 0);
  return 1;
}

void GuildRecordArrived(uint32_t, const uint64_t* guid, void*, bool) {
  // The player is looked up from the GUID again, as it may be gone by the time the record arrives.
  if (CGPlayer_C* player = guid ? PlayerByGUID(*guid) : nullptr)
    player->RefreshGuildTabard();
}

int OnGuildStamp(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGPlayer_C* player = PlayerByGUID(guid);
  if (!player)
    return 1;
  int32_t guild = (int32_t)player->PlayerWord(PF_GUILDID);
  // Dropped before it is requested; otherwise the request could be met by the record that the new
  // stamp has made stale.
  g_guildInfoCache.Invalidate(guild);
  g_guildInfoCache.GetRecord(guild, &guid, GuildRecordArrived, nullptr);
  return 1;
}

// ---- the active-player set ----------------------------------------------------------------------------------
int OnBankSlot(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t slot) {
  CGPlayer_C* player = PlayerByGUID(guid);
  if (!player)
    return 1;
  // The slot counts GUIDs of two words each from PF_INV_SLOT_1, so slot 40 is read 80 words in.
  uint64_t now = PlayerGUIDAt(&player->m_plyr->words[PF_INV_SLOT_1 + 2 * slot]);   // not limited by the count
  if (now != GUIDOf(old))
    CGGameUI::UnlockItem(now);
  CGScriptEvents::SignalEvent(EVENT_PLAYERBANKSLOTS_CHANGED);
  return 1;
}

// Finishes the message OnQuestEntry could not show because the quest's record was not at hand. A
// failed request or an empty title shows nothing.
void QuestArrived(uint32_t key, const uint64_t*, void*, bool found) {
  const QuestCache* quest = found ? g_questCache.GetRecord((int32_t)key, nullptr, nullptr, nullptr) : nullptr;
  if (quest && quest->m_title[0])
    CGGameUI::DisplayError(GERR_QUEST_ACCEPTED_S, quest->m_title);
}

int OnQuestEntry(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t entry) {
  CGPlayer_C* player = PlayerByGUID(guid);
  // The index is checked before it is used to form a word offset, so an entry past the log reads
  // nothing.
  if (!player || entry >= QUEST_ENTRIES)
    return 1;
  if (player->IsActive())
    player->QueryAllQuestGiverStatus();
  uint32_t quest    = player->PlayerWord(PF_QUEST_LOG_1_1 + entry * 6);
  uint32_t oldQuest;
  memcpy(&oldQuest, old, sizeof oldQuest);   // the old bytes need not be aligned
  // Only an empty entry that gets a quest counts as accepted. The row covers the whole entry, so
  // progress on the same quest also lands here, with equal ids, and must not announce it again.
  if (quest && !oldQuest) {
    const QuestCache* record = g_questCache.GetRecord((int32_t)quest, &guid, QuestArrived, nullptr);
    if (record && record->m_title[0])
      CGGameUI::DisplayError(GERR_QUEST_ACCEPTED_S, record->m_title);
  }
  // Covers both an emptied entry and one taken over by another quest; with equal ids nothing is
  // forgotten.
  if (oldQuest && oldQuest != quest)
    CGGameUI::ForgetQuest(oldQuest);
  return 1;
}

int OnCoinage(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGPlayer_C* player = PlayerByGUID(guid);
  if (!player)
    return 1;
  SoundInterfacePlayUISound("LOOTWINDOWCOINSOUND");
  CGGameUI::UpdateTrainerServices();
  uint32_t money   = player->UnitWord((OFF_COINAGE - UNIT_BASE) / 4);
  uint32_t offered = PlayerTradeGetMoney();
  // Keeps the trade offer within the money left: with 500 offered and 300 owned, 200 is taken off.
  // The comparison also keeps the unsigned subtraction from wrapping.
  if (offered && offered > money)
    PlayerTradeRemoveMoney(offered - money);
  return 1;
}

int OnCharmedBy(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGPlayer_C* player = PlayerByGUID(guid)) {
    // Control is set first, so that the movement update after it runs with the new state.
    CGGameUI::SetPlayerControl(PlayerMovesItself(player));
    WorldFrameHooks().InputUpdateMovement();
  }
  return 1;
}

int OnPets(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGPlayer_C* player = PlayerByGUID(guid);
  if (!player)
    return 1;
  const uint8_t* bytes = static_cast<const uint8_t*>(old);
  // One 16-byte row covers two neighbouring GUIDs, so each is compared by itself and the watch
  // moves only for the one that changed.
  for (uint32_t i = 0; i < 2; ++i) {
    uint64_t before = GUIDOf(bytes + 8 * i), now = player->UnitGUID(UF_CHARM + 2 * i);
    if (before != now)
      PlayerMovePetWatch(PlayerUnitByGUID(before), PlayerUnitByGUID(now));
  }
  CGScriptEvents::SignalEvent(EVENT_PLAYER_PET_CHANGED);
  return 1;
}

int OnShapeshift(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGPlayer_C* player = PlayerByGUID(guid);
  if (!player)
    return 1;
  CGSpellBookFrame::UpdateCurrentSpell();
  CGScriptEvents::SignalEvent(EVENT_ACTIONBAR_UPDATE_STATE);
  CGActionBarFrame::UpdateBonusBar();
  return 1;
}

int OnFarsight(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGPlayer_C* player = PlayerByGUID(guid);
  // Far sight belongs to the active player's view, so a call for another GUID is reported and
  // dropped.
  if (!player || !YASSERTTEXT(guid == CGPlayer_C::GetActive(), "unit == CGPlayer_C::GetActive()"))
    return 1;
  // Far sight starts only when its object is present on the client; a cleared GUID or an object
  // not there goes to UpdateFarsight.
  if (ClntObjMgrGetObjectPtr(PlayerGUIDAt(&player->m_plyr->words[PF_FARSIGHT])))
    player->StartFarsight();
  else
    player->UpdateFarsight();
  return 1;
}

void SignalAttackAndDefense() { CGPlayer_C::SignalUnitDefense(); }

int OnSkillRank(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t entry) {
  CGPlayer_C* player = PlayerByGUID(guid);
  if (!player)
    return 1;
  if (!YASSERTTEXT(entry < SKILL_ENTRIES, "offset < MAX_UNIT_SKILL_LINES"))
    return 1;
  const uint8_t* fields = reinterpret_cast<const uint8_t*>(&player->m_plyr->words[PF_SKILL_INFO_1_1 + entry * 3]);
  // The row watches just the two rank bytes, so old points at the former rank, while the line id
  // comes from the entry as it is now.
  uint16_t       line = U16Of(fields), rank = U16Of(fields + 2), before = U16Of(old);
  if (before != rank) {
    SignalAttackAndDefense();
    ConsolePrintf("Skill %d increased from %d to %d", 0, (int)line, (int)before, (int)rank);
    CGPaperDollInfoFrame::UpdateSkills();
    const SkillLineRec* skill = g_skillLineDB.GetRecord(line);
    // A hidden skill loses only the on-screen message; the console line and the skill pane update
    // have already happened.
    if (skill && skill->m_Column5 != SKILL_CATEGORY_HIDDEN) {
      const char* name = skill->m_Name.Get();
      // A former rank of 0 means the skill is new: 0 to 1 shows it as gained, 74 to 75 shows the
      // skill-up text with 75.
      if (before)
        CGGameUI::DisplayError(GERR_SKILL_UP_SI, name, (int)rank);
      else
        CGGameUI::DisplayError(GERR_SKILL_GAINED_S, name);
    }
  }
  // Outside the comparison, so trainer services and the trade-skill list are refreshed even when
  // the rank reads the same.
  CGGameUI::UpdateTrainerServices();
  CGTradeSkillFrame::UpdateTradeSkillList();
  return 1;
}

// A new maximum changes neither attack nor defense signals here; only the trainer and trade-skill
// lists are brought up to date.
int OnSkillMax(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (PlayerByGUID(guid)) {
    CGGameUI::UpdateTrainerServices();
    CGTradeSkillFrame::UpdateTradeSkillList();
  }
  return 1;
}

// The reverse of the maximum: a bonus updates the combat signals and the skill pane but leaves
// trainer and trade-skill lists alone.
int OnSkillBonus(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (PlayerByGUID(guid)) {
    SignalAttackAndDefense();
    CGPaperDollInfoFrame::UpdateSkills();
  }
  return 1;
}

// One registration. The index comes back to the handler as its last argument and is also passed on
// removal, which tells apart rows that share a handler.
struct WATCHER {
  uint32_t      offset;
  uint32_t      bytes;
  MIRRORHANDLER handler;
  uintptr_t     index;   // the slot or entry
};

// The two sets as (offset, bytes, handler) rows, built once.
const std::vector<WATCHER>& PlayerSet() {
  // A function-local static is filled on the first call and never changed afterwards, so a removal
  // always sees the rows that were added.
  static const std::vector<WATCHER> s_rows = [] {
    std::vector<WATCHER> rows;
    // Slots outside the mask get no row, though the others keep their own number: slot 3 is
    // watched 24 bytes past PLAYER_BASE with index 3.
    for (uint32_t slot = 0; slot < NUM_EQUIP_SLOTS; ++slot)
      if (PLAYER_VISIBLE_SLOTS & (1u << slot))
        rows.push_back({PLAYER_BASE + 8 * slot, 8, OnInventorySlot, slot});
    rows.push_back({OFF_GUILDID, 4, OnGuildId, 0});
    rows.push_back({OFF_DUEL_TEAM, 4, OnDuelTeam, 0});
    // One byte wide, matching OnPlayerFlags, which reads a single old byte.
    rows.push_back({OFF_PLAYER_FLAGS, 1, OnPlayerFlags, 0});
    rows.push_back({OFF_GUILD_STAMP, 4, OnGuildStamp, 0});
    return rows;
  }();
  return s_rows;
}

const std::vector<WATCHER>& ActiveSet() {
  static const std::vector<WATCHER> s_rows = [] {
    std::vector<WATCHER> rows;
    // Halving turns a word index into a GUID index, which OnBankSlot doubles again. Bags use the
    // same handler and differ only in where their indexes start.
    for (uint32_t i = 0; i < BANK_SLOTS; ++i)
      rows.push_back({OFF_BANK + 8 * i, 8, OnBankSlot, PF_BANK_SLOT_1 / 2 + i});
    for (uint32_t i = 0; i < BANKBAG_SLOTS; ++i)
      rows.push_back({OFF_BANKBAG + 8 * i, 8, OnBankSlot, PF_BANKBAG_SLOT_1 / 2 + i});
    for (uint32_t e = 0; e < QUEST_ENTRIES; ++e)
      rows.push_back({OFF_QUEST + QUEST_BYTES * e, QUEST_BYTES, OnQuestEntry, e});
    rows.push_back({OFF_COINAGE, 4, OnCoinage, 0});
    rows.push_back({OFF_CHARMEDBY, 8, OnCharmedBy, 0});
    rows.push_back({OFF_CHARM, 16, OnPets, 0});
    rows.push_back({OFF_SHAPESHIFT, 1, OnShapeshift, 0});
    rows.push_back({OFF_FARSIGHT, 8, OnFarsight, 0});
    // Three rows a skill, 192 in all, so that a change to rank, maximum or bonus reaches only the
    // handler with the matching refreshes.
    for (uint32_t k = 0; k < SKILL_ENTRIES; ++k) {
      rows.push_back({OFF_SKILL + SKILL_BYTES * k, 2, OnSkillRank, k});
      rows.push_back({OFF_SKILL + 2 + SKILL_BYTES * k, 2, OnSkillMax, k});
      rows.push_back({OFF_SKILL + 4 + SKILL_BYTES * k, 2, OnSkillBonus, k});
    }
    return rows;
  }();
  return s_rows;
}

void Add(const std::vector<WATCHER>& rows, uint64_t guid) {
  for (const WATCHER& w : rows)
    ClntObjMgrAddMirrorHandler(w.offset, w.bytes, guid, w.handler, w.index, 0);
}

void Remove(const std::vector<WATCHER>& rows, uint64_t guid) {
  for (const WATCHER& w : rows)
    ClntObjMgrRemoveMirrorHandler(w.offset, w.handler, guid, w.index);
}

}  // namespace

// Nothing records whether this set is already on, unlike the active set, so the caller has to pair
// adding with removing.
void CGPlayer_C::AddPlayerWatchers()    { Add(PlayerSet(), GetGUID()); }
void CGPlayer_C::RemovePlayerWatchers() { Remove(PlayerSet(), GetGUID()); }

// One player holds the active set at a time: it moves off the previous holder first.
void CGPlayer_C::AddActivePlayerWatchers() {
  PLAYERSTATE& state = PlayerState();
  // Adding again for the present holder stops here, which keeps its handlers from being registered
  // twice.
  if (state.activeWatchers == GetGUID())
    return;
  // The stored GUID is enough to take the rows off; the previous player's object is not needed and
  // may be gone.
  if (state.activeWatchers)
    Remove(ActiveSet(), state.activeWatchers);
  Add(ActiveSet(), GetGUID());
  state.activeWatchers = GetGUID();
}

void CGPlayer_C::RemoveActivePlayerWatchers() {
  PLAYERSTATE& state = PlayerState();
  // A player that has already lost the set to another does nothing here, so a late removal cannot
  // strip the new holder.
  if (state.activeWatchers != GetGUID())
    return;
  Remove(ActiveSet(), GetGUID());
  state.activeWatchers = 0;
}

// Gives 0 while no player holds the active set.
uint64_t CGPlayer_C::ActiveWatchersOwner() { return PlayerState().activeWatchers; }
