// The quest log: rows built from the local player's quest-log slots, their sort, collapse and the
// 22 script functions. Script functions read their arguments and raise their usage text before
// anything with a destructor exists (FrameScript_Error does not return).
#include "Ui/CGQuestLog.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Game/GameClient/Minimap.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/QuestCache.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "QorServices/ClientServices.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/QuestTextParser.h"
#include "Ui/ScriptArgs.h"
#include "Ui/ServiceList.h"
#include "Ui/WorldFrameHooks.h"
#include "YErr.h"
#include "YStr.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- constants ---------------------------------------------------------------------------------
constexpr uint32_t EVENT_QUEST_LOG_UPDATE = 285;
constexpr uint32_t GERR_QUEST_FAILED_S    = 125;
// PLAYER_FIELDS_BASE is in bytes while the PF_ indices are in 32-bit words, hence the factor 4 in
// QUESTLOG_OFFSET. The mirror handler needs this byte range, and PlayerWord takes the word index.
constexpr uint32_t PLAYER_FIELDS_BASE     = 736;   // byte offset of the player's own fields
constexpr uint32_t QUESTLOG_OFFSET        = PLAYER_FIELDS_BASE + PF_QUEST_LOG_1_1 * 4;
constexpr uint32_t QUESTLOG_BYTES         = QUESTLOG_SLOTS * QUESTLOG_SLOT_WORDS * 4;   // 384
// Word indices inside one quest-log slot. Word 0 holds the quest id, and an id of 0 or less is
// read as an empty slot.
constexpr uint32_t SLOT_STATE             = 3;
constexpr uint32_t SLOT_TIMER             = 4;
constexpr uint32_t STATE_EVENT_DONE       = 0x40000000;
constexpr uint32_t STATE_PROGRESS_BITS    = 30;    // bits 30 and 31 are the event and failed bits
constexpr uint32_t HEADER_ALL             = 0xFFFFFFFFu;
// One past the last valid index, so a test for position < QUESTLOG_MAX_SORTTYPES is the same as
// asking whether SortPosition found the key.
constexpr uint32_t NO_POSITION            = QUESTLOG_MAX_SORTTYPES;
constexpr uint32_t SORTNAME_CHARS         = 256;
constexpr uint32_t ICON_PATH_CHARS        = 260;
constexpr uint32_t LEADERBOARD_CHARS      = 512;

// ---- module state ------------------------------------------------------------------------------
QuestLogEntry s_entries[QUESTLOG_MAX_ENTRIES];
// Rows in use, headers and quests together. Rebuild zeroes the whole array first, so the rows past
// this count have id 0.
uint32_t      s_numEntries;
// The distinct sort ids of the current rows, one per header. The index of an id here is also its
// bit number in s_expanded, so the order must not change while a header is collapsed.
int32_t       m_sortTypes[QUESTLOG_MAX_SORTTYPES];
uint32_t      s_numSortTypes;
// Length of the leading part of s_entries that is not hidden. Rows from here up to s_numEntries
// belong to collapsed headers and can still be read by index.
uint32_t      s_numVisible;
// One bit per index in m_sortTypes, set while that header is open. Each full rebuild sets all bits
// again, because the indices may then mean other headers.
uint32_t      s_expanded = HEADER_ALL;
uint32_t      s_selectedQuest;
// The quest fixed by SetAbandonQuest. It is kept apart from the selection, so selecting another
// row before AbandonQuest does not change which quest is dropped.
uint32_t      s_abandonQuest;
uint32_t      s_failedMask;        // one bit per quest-log slot
int64_t       s_timeOffset;        // local minus server clock; 0 = not received yet
// Local time from which a rebuild may ask for the server clock again; 0 while no repeat is
// scheduled.
uint32_t      s_nextTimeRequest;
// Records that the last rebuild asked for and that have not been answered. While it is above 0,
// Rebuild returns at once.
uint32_t      s_pendingQuests;
// GUID under which the mirror handler was added. It is kept because removal needs the same GUID,
// even if the active player has changed since.
uint64_t      s_watchedPlayer;
bool          s_entered;   // between EnterWorld and LeaveWorld
uint32_t      s_unknownQuests[QUESTLOG_SLOTS];
uint32_t      s_numUnknownQuests;
uint32_t      (*s_clock)() = OsGetUnixTime;

uint32_t Now() { return s_clock(); }

void SignalUpdate() { CGScriptEvents::SignalEvent(EVENT_QUEST_LOG_UPDATE); }

CGPlayer_C* Player() { return CGPlayer_C::GetActivePtr(); }

// The player must not be null. A slot outside the log reads as 0, which callers take as an empty
// slot, no timer or no state bits.
uint32_t SlotWord(const CGPlayer_C* player, uint32_t slot, uint32_t word) {
  return slot < QUESTLOG_SLOTS ? player->PlayerWord(PF_QUEST_LOG_1_1 + slot * QUESTLOG_SLOT_WORDS + word) : 0;
}

// The range test comes first because a shift by 32 or more on a 32-bit mask is undefined.
bool IsFailed(uint32_t slot) { return slot < QUESTLOG_SLOTS && (s_failedMask >> slot) & 1; }

// Looks a record up without a callback: a miss gives null and nothing here is told when the record
// arrives. Code that must react to the arrival calls GetRecord with one of the callbacks below.
const QuestCache* CachedQuest(uint32_t id) { return g_questCache.GetRecord((int32_t)id, nullptr, nullptr, nullptr); }

// ---- cache callbacks ---------------------------------------------------------------------------
void OnQuestForTitle(uint32_t, const uint64_t*, void*, bool found) {
  // The title function has already returned nil for this row. The update event makes the interface
  // read the row again, now that the record is in the cache.
  if (found)
    SignalUpdate();
  else
    ConsoleWrite("Invalid quest log entry", 0);
}

void OnCreatureArrived(uint32_t, const uint64_t*, void*, bool found) {
  if (found)
    SignalUpdate();
  else
    ConsoleWrite("Invalid creature in quest", 0);
}

void OnGameObjectArrived(uint32_t, const uint64_t*, void*, bool found) {
  if (found)
    SignalUpdate();
  else
    ConsoleWrite("Invalid object in quest", 0);
}

// Unlike its siblings it ignores the found flag, so an unknown item also causes an update, and
// nothing is written to the console.
void OnItemArrived(uint32_t, const uint64_t*, void*, bool) { SignalUpdate(); }

// Runs when the record of a newly selected quest arrives late, and finishes what
// SelectQuestLogEntry could not do at once.
void OnQuestForPoint(uint32_t key, const uint64_t*, void*, bool found) {
  const QuestCache* quest = found ? CachedQuest(key) : nullptr;
  if (!quest) {
    ConsoleWrite("Invalid quest log entry", 0);
    return;
  }
  // The selection may have moved on between the request and the answer. Without this test an old
  // answer would put the wrong quest's point on the minimap.
  if (key == s_selectedQuest)
    MinimapSetQuestPoint(quest->m_pointPriority, quest->m_title, quest->m_pointX, quest->m_pointY);
}

// Shows the failure text that GetQuestTimers could not show because the title was not cached. The
// failed bit is already set by then, so only the message is left to do.
void OnQuestForFailure(uint32_t key, const uint64_t*, void*, bool found) {
  const QuestCache* quest = found ? CachedQuest(key) : nullptr;
  if (quest)
    CGGameUI::DisplayError(GERR_QUEST_FAILED_S, quest->m_title);
}

void Rebuild();

// A quest the server does not know is left out of later rebuilds (until the next world entry), so
// that it neither holds the log back nor is asked for again by every rebuild.
bool IsUnknownQuest(uint32_t id) {
  return std::find(s_unknownQuests, s_unknownQuests + s_numUnknownQuests, id) != s_unknownQuests + s_numUnknownQuests;
}

void OnQuestForRebuild(uint32_t key, const uint64_t*, void*, bool found) {
  if (!found) {
    ConsoleWrite("Invalid quest log entry", 0);
    // Each id is stored once, and the list stops growing at QUESTLOG_SLOTS entries, the size of
    // its array.
    if (!IsUnknownQuest(key) && s_numUnknownQuests < QUESTLOG_SLOTS)
      s_unknownQuests[s_numUnknownQuests++] = key;
  }
  // Answers for unknown quests count down as well, or one bad id would block the log. With three
  // records outstanding, the first two answers return here and the third starts the rebuild. A
  // count that is already 0 goes straight to the rebuild.
  if (s_pendingQuests > 0 && --s_pendingQuests > 0)
    return;
  Rebuild();
}

// ---- sorting -----------------------------------------------------------------------------------
void SortName(int32_t sortId, char* buffer, size_t size) {
  // A negative sort id names a quest sort record under its positive value, so -22 reads record 22.
  // Other ids are area ids. A missing record gives an empty name.
  const char* name = nullptr;
  if (sortId < 0) {
    // Negating INT32_MIN would overflow, so the value is widened for the test and that one id
    // looks up record 0 instead.
    if (const QuestSortRec* rec = g_questSortDB.GetRecord(-(int64_t)sortId > INT32_MAX ? 0 : -sortId))
      name = rec->m_Name.Get();
  } else if (const AreaTableRec* rec = g_areaTableDB.GetRecord(sortId)) {
    name = rec->m_AreaName.Get();
  }
  YStrCopy(buffer, name ? name : "", size);
}

// A linear search that serves both as the lookup of a header's bit number and as the duplicate
// test while Rebuild collects sort ids.
uint32_t SortPosition(int32_t key) {
  for (uint32_t i = 0; i < s_numSortTypes; ++i)
    if (m_sortTypes[i] == key)
      return i;
  return NO_POSITION;
}

// One row with all its sort inputs looked up beforehand, so that RowBefore does no cache or table
// lookups and sees the same values throughout one sort.
struct SORTROW {
  QuestLogEntry     entry;
  uint32_t          index;      // position before the sort, the last tie-break
  const QuestCache* record;     // quest rows; null when not cached
  uint32_t          position;   // the key's index in the sort ids; NO_POSITION when absent
  bool              hidden;
};

// Visible rows first; then the header position, the header itself, the quest level and title. A
// quest whose record is missing sorts after those with records; the quest id and the position
// before the sort break the last ties, so the order is total.
bool RowBefore(const SORTROW& a, const SORTROW& b) {
  // Putting hidden rows last is what lets s_numVisible describe the visible rows as a simple
  // prefix of s_entries.
  if (a.hidden != b.hidden)
    return !a.hidden;
  if (!a.hidden) {
    // A header needs no record, so it counts as known. The title and level comparisons below read
    // the record and are reached only when both rows have passed this test.
    bool aKnown = a.entry.isHeader || a.record, bKnown = b.entry.isHeader || b.record;
    if (aKnown != bKnown)
      return aKnown;
    if (aKnown) {
      if (a.position != b.position)
        return a.position < b.position;
      // A header shares its position with its own quests, so this step is what places it directly
      // above them.
      if (a.entry.isHeader != b.entry.isHeader)
        return a.entry.isHeader;
      if (!a.entry.isHeader) {
        if (a.record->m_head[2] != b.record->m_head[2])
          return a.record->m_head[2] < b.record->m_head[2];
        if (int c = YStrCmpI(a.record->m_title, b.record->m_title, QUEST_TITLE_CHARS))
          return c < 0;
      }
    }
  }
  // Reached by hidden rows, by rows without a record and by full ties. The order inside the hidden
  // part does not show, but std::sort still needs a consistent one.
  if (a.entry.id != b.entry.id)
    return a.entry.id < b.entry.id;
  return a.index < b.index;
}

}  // namespace

// ---- sort, collapse and rebuild -------------------------------------------------------------------
void CGQuestLog::SortQuestLog() {
  // Works in two stages: first the sort ids are ordered by name, then the rows by the resulting
  // positions. The second stage depends on the first, since SortPosition searches the reordered
  // m_sortTypes.
  struct SORTKEY {
    int32_t id;
    char    name[SORTNAME_CHARS];
  };
  // Static storage shared by all calls and refilled by each one, so this method must not be
  // entered again while it runs.
  static SORTKEY keys[QUESTLOG_MAX_SORTTYPES];
  for (uint32_t i = 0; i < s_numSortTypes; ++i) {
    keys[i].id = m_sortTypes[i];
    SortName(m_sortTypes[i], keys[i].name, sizeof keys[i].name);
  }
  std::sort(keys, keys + s_numSortTypes, [](const SORTKEY& a, const SORTKEY& b) {
    if (a.id == b.id)
      return false;
    // The sort id 0, which has no header name, goes before every named one. The rest follow by
    // name without regard to case, and equal names fall back to the id so that repeated sorts give
    // the same order.
    if (!a.id || !b.id)
      return !a.id;
    if (int c = YStrCmpI(a.name, b.name, SORTNAME_CHARS))
      return c < 0;
    return a.id < b.id;
  });
  // With unchanged ids this writes back the same order as last time, which keeps the bits in
  // s_expanded attached to their headers when a header is merely collapsed or opened.
  for (uint32_t i = 0; i < s_numSortTypes; ++i)
    m_sortTypes[i] = keys[i].id;

  SORTROW  rows[QUESTLOG_MAX_ENTRIES];
  uint32_t hidden = 0;
  for (uint32_t i = 0; i < s_numEntries; ++i) {
    SORTROW& r = rows[i];
    r.entry    = s_entries[i];
    r.index    = i;
    r.record   = r.entry.isHeader ? nullptr : CachedQuest(r.entry.id);
    // Header rows keep their sort id in the id field, and quests take theirs from the record. The
    // 0 for a missing record is only a filler, as the next line gives such a row NO_POSITION.
    int32_t key = r.entry.isHeader ? (int32_t)r.entry.id : r.record ? r.record->m_head[3] : 0;
    r.position  = (r.entry.isHeader || r.record) ? SortPosition(key) : NO_POSITION;
    // Headers are never hidden, nor are quests without a known header. For example, with
    // s_expanded at 0xFFFFFFFB bit 2 is clear, so the quests at position 2 are hidden and their
    // header stays.
    r.hidden    = !r.entry.isHeader && r.position < QUESTLOG_MAX_SORTTYPES && !((s_expanded >> r.position) & 1);
    hidden += r.hidden;
  }
  std::sort(rows, rows + s_numEntries, RowBefore);
  for (uint32_t i = 0; i < s_numEntries; ++i)
    s_entries[i] = rows[i].entry;
  s_numVisible = s_numEntries - hidden;
}

// Takes a zero-based row. A header row changes that header alone; a quest row or a position past
// the rows changes every header.
void CGQuestLog::SetHeaderExpanded(uint32_t position, bool expand) {
  if (position < s_numEntries && s_entries[position].isHeader) {
    // The bit belongs to the header's index in m_sortTypes, not to its row. A header in row 5 may
    // well be the second sort id and so use bit 1.
    uint32_t at = SortPosition((int32_t)s_entries[position].id);
    if (at >= QUESTLOG_MAX_SORTTYPES)
      return;
    if (expand)
      s_expanded |= 1u << at;
    else
      s_expanded &= ~(1u << at);
  } else {
    s_expanded = expand ? HEADER_ALL : 0;
  }
  // The bit alone changes nothing on screen. The sort moves the quests into or out of the hidden
  // tail and recounts s_numVisible, and must be done before the interface is told to read.
  SortQuestLog();
  SignalUpdate();
}

namespace {

void SendQueryTime() {
  CDataStore msg;
  msg.Put(MSG_QUERY_TIME);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// Builds the log anew from the player's slots. Quests whose records are missing are left out and
// requested; the known ones are shown at once, and the last answer runs the rebuild again.
void Rebuild() {
  CGPlayer_C* player = Player();
  // Changes that arrive while records are outstanding are not lost: the rebuild after the last
  // answer reads the slots as they are then.
  if (s_pendingQuests || !player)
    return;
  memset(s_entries, 0, sizeof s_entries);
  memset(m_sortTypes, 0, sizeof m_sortTypes);
  s_numEntries = s_numSortTypes = s_failedMask = s_pendingQuests = 0;
  s_expanded = HEADER_ALL;
  uint32_t now = Now();
  for (uint32_t slot = 0; slot < QUESTLOG_SLOTS; ++slot) {
    int32_t id = (int32_t)SlotWord(player, slot, 0);
    // Skips empty slots, and ids already reported as unknown, which would otherwise be requested
    // again and keep the pending count from settling.
    if (id <= 0 || IsUnknownQuest((uint32_t)id))
      continue;
    const QuestCache* quest = g_questCache.GetRecord(id, nullptr, OnQuestForRebuild, nullptr);
    if (!quest) {
      ++s_pendingQuests;
      continue;
    }
    // The quest is added before its header, and a header only with the first quest of its sort id.
    // The order here does not matter because SortQuestLog arranges the rows afterwards.
    s_entries[s_numEntries++] = {(uint32_t)id, slot, 0};
    // A timer fails when its end, moved to the local clock, has been reached. With end 1000 and
    // offset 5 it fails from local time 1005 on. A negative state already carries the failed bit
    // 31 and needs no mark here.
    uint32_t end   = SlotWord(player, slot, SLOT_TIMER);
    int32_t  state = (int32_t)SlotWord(player, slot, SLOT_STATE);
    // Until the server clock is known, a timer in its time cannot be compared with ours.
    if (end && state >= 0 && s_timeOffset && (int64_t)end + s_timeOffset <= (int64_t)now)
      s_failedMask |= 1u << slot;
    int32_t sortId = quest->m_head[3];
    if (SortPosition(sortId) == NO_POSITION) {
      YASSERTTEXT(s_numSortTypes < QUESTLOG_MAX_SORTTYPES, "j < (sizeof(m_sortTypes) / sizeof(m_sortTypes[0]))");
      // With the sort table full the quest stays in the log without a header. Its position is then
      // NO_POSITION, so it sorts after the other known quests and cannot be collapsed.
      if (s_numSortTypes >= QUESTLOG_MAX_SORTTYPES)
        continue;
      m_sortTypes[s_numSortTypes++] = sortId;
      // A header row stores the signed sort id in the unsigned id field and has slot 0. That slot
      // means nothing, so code that goes from a row to a slot has to test isHeader first.
      s_entries[s_numEntries++]     = {(uint32_t)sortId, 0, 1};
    }
  }
  CGQuestLog::SortQuestLog();
  SignalUpdate();
  // The clock is asked for again only from here, so the repeat waits for the first rebuild after
  // the due time. Clearing the time allows one request until the reply sets a new one.
  if (s_nextTimeRequest && s_nextTimeRequest <= now) {
    SendQueryTime();
    s_nextTimeRequest = 0;
  }
}

void Update(int rebuild) {
  if (rebuild)
    Rebuild();
  else
    SignalUpdate();
}

void ClearPoint(uint32_t questId) {
  // Only the selected quest can own the minimap point, so clearing for another quest leaves the
  // point in place.
  if (questId && questId == s_selectedQuest)
    MinimapSetQuestPoint(0, "", 0.0f, 0.0f);
}

int OnQuestLogFields(uint32_t, uint32_t, uint64_t, const void*, uintptr_t) {
  // Any change inside the watched slots rebuilds the whole log; no attempt is made to find the
  // changed slot.
  Rebuild();
  return 1;
}

int OnQueryTimeMessage(void*, uint32_t, uint32_t, CDataStore* msg) { return CGQuestLog::OnQueryTimeReply(msg); }

}  // namespace

int CGQuestLog::OnQueryTimeReply(CDataStore* msg) {
  uint32_t server = 0;
  msg->Get(server);
  // Tested before any state is written, so a message that is too short leaves the old offset and
  // schedule in force.
  if (!msg->IsValid())
    return 0;
  uint32_t now = Now();
  // Adding the offset turns a server time into a local one. With local 1000 and server 940 the
  // offset is 60, and a timer ending at server time 950 ends at local 1010.
  s_timeOffset = (int64_t)now - (int64_t)server;
  // 0 is reserved for a clock not yet received. Equal clocks are stored as 1, at the cost of one
  // second, or the timers would stay disabled.
  if (!s_timeOffset)
    s_timeOffset = 1;
  s_nextTimeRequest = now + QUESTLOG_TIME_REASK;
  SignalUpdate();
  return 1;
}

namespace {

// ---- the selected quest ------------------------------------------------------------------------
// The row of the selected quest; its slot in *slot.
bool SelectedSlot(uint32_t* slot) {
  // An empty selection is refused first, because 0 is a possible row id: the header for sort id 0
  // has it.
  if (!s_selectedQuest)
    return false;
  for (uint32_t i = 0; i < s_numEntries; ++i)
    if (!s_entries[i].isHeader && s_entries[i].id == s_selectedQuest) {
      *slot = s_entries[i].slot;
      return true;
    }
  return false;
}

const QuestCache* SelectedQuest() { return s_selectedQuest ? CachedQuest(s_selectedQuest) : nullptr; }

// A quest row's running timer: seconds left (end + offset - now - 1) while now < end + offset.
bool TimerOf(const CGPlayer_C* player, uint32_t slot, int64_t* left) {
  // False means that there is no timer or that the state has the failed bit. An expired timer
  // still returns true with a negative value, so callers must test the sign. With end 1000 and
  // offset 5, local time 1000 gives 4, 1004 gives 0 and 1005 gives -1.
  uint32_t end   = SlotWord(player, slot, SLOT_TIMER);
  int32_t  state = (int32_t)SlotWord(player, slot, SLOT_STATE);
  if (!end || state < 0)
    return false;
  *left = (int64_t)end + s_timeOffset - (int64_t)Now() - 1;
  return true;
}

// ---- leader boards -----------------------------------------------------------------------------
enum LEADERKIND { LEADER_EVENT, LEADER_TARGET, LEADER_ITEM };
struct LEADERBOARD {
  LEADERKIND kind;
  uint32_t   objective;
};

// Fills out in the order event, targets, items, and this order defines the index scripts pass to
// GetQuestLogLeaderBoard. The array needs room for one event and two boards per objective.
uint32_t LeaderBoards(const QuestCache* quest, LEADERBOARD* out) {
  uint32_t count = 0;
  if (quest->m_eventText[0])
    out[count++] = {LEADER_EVENT, 0};
  for (uint32_t i = 0; i < QUEST_OBJECTIVES; ++i)
    if (quest->m_objectives[i].m_target)
      out[count++] = {LEADER_TARGET, i};
  // An item whose id equals m_head[7] gets no board, even if it stands among the objectives.
  for (uint32_t i = 0; i < QUEST_OBJECTIVES; ++i)
    if (quest->m_objectives[i].m_itemId > 0 && quest->m_objectives[i].m_itemId != quest->m_head[7])
      out[count++] = {LEADER_ITEM, i};
  return count;
}

// The set bits of state in objective's range: each objective takes as many bits as its count,
// objective 0 from bit 0; bits past the progress bits count nothing.
uint32_t ObjectiveProgress(const QuestCache* quest, uint32_t objective, uint32_t state) {
  // Counts are summed in 64 bits, and negative ones count as 0, so odd record data can neither
  // overflow the sum nor move the range backwards.
  int64_t start = 0;
  for (uint32_t i = 0; i < objective; ++i)
    if (quest->m_objectives[i].m_target)
      start += std::max<int64_t>(quest->m_objectives[i].m_targetCount, 0);
  int64_t end = start + std::max<int64_t>(quest->m_objectives[objective].m_targetCount, 0);
  start       = std::min<int64_t>(start, STATE_PROGRESS_BITS);
  end         = std::min<int64_t>(end, STATE_PROGRESS_BITS);
  // With counts 3 and 5, objective 1 covers bits 3 to 7 and the mask is 0xFF & ~0x07 = 0xF8. A
  // state of 0x1F then has bits 3 and 4 in range, giving 2.
  uint64_t mask = ((1ull << end) - 1) & ~((1ull << start) - 1);
  return (uint32_t)__builtin_popcountll(state & mask);
}

// ---- script functions --------------------------------------------------------------------------
int PushNils(lua_State* L, int count) {
  // Gives back the count so that a script function can return it directly as its number of
  // results.
  for (int i = 0; i < count; ++i)
    lua_pushnil(L);
  return count;
}

int Script_GetNumQuestLogEntries(lua_State* L) {
  // Leaves out the quests under collapsed headers, whereas the functions that take an index accept
  // every row up to s_numEntries.
  lua_pushnumber(L, s_numVisible);
  return 1;
}

int Script_GetQuestLogTitle(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetQuestLogTitle(index)");
  uint32_t at;
  // Every path returns five values: title, level, tag, header flag and collapsed flag. A bad index
  // and an uncached quest both give nil, 0 and three nils.
  if (!ScriptArgIndex(L, 1, s_numEntries, &at)) {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    return 2 + PushNils(L, 3);
  }
  const QuestLogEntry& e = s_entries[at];
  if (e.isHeader) {
    int32_t id = (int32_t)e.id;
    if (!id) {
      lua_pushstring(L, "Missing header! (quest designers)");
    } else {
      const char* name = nullptr;
      if (id > 0) {
        if (const AreaTableRec* rec = g_areaTableDB.GetRecord(id))
          name = rec->m_AreaName.Get();
      } else if (id != INT32_MIN) {
        // Negating the id is defined here only because INT32_MIN was excluded just above.
        if (const QuestSortRec* rec = g_questSortDB.GetRecord(-id))
          name = rec->m_Name.Get();
      }
      if (name)
        lua_pushstring(L, name);
      else
        lua_pushnil(L);
    }
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    lua_pushnumber(L, 1);
    uint32_t pos = SortPosition(id);
    ScriptPushBool(L, pos < QUESTLOG_MAX_SORTTYPES && !((s_expanded >> pos) & 1));
    return 5;
  }
  // A miss returns the empty result now, and the callback signals an update once the title can be
  // read.
  const QuestCache* quest = g_questCache.GetRecord((int32_t)e.id, nullptr, OnQuestForTitle, nullptr);
  if (!quest) {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    return 2 + PushNils(L, 3);
  }
  lua_pushstring(L, quest->m_title);
  lua_pushnumber(L, quest->m_head[2]);
  const QuestInfoRec* info = g_questInfoDB.GetRecord(quest->m_head[4]);
  const char*         tag  = info ? info->m_Name.Get() : nullptr;
  if (tag)
    lua_pushstring(L, tag);
  else
    lua_pushnil(L);
  return 3 + PushNils(L, 2);
}

int Script_SelectQuestLogEntry(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SelectQuestLogEntry(index)");
  // Must come before the new id is stored, because ClearPoint acts only on the quest that is still
  // selected.
  ClearPoint(s_selectedQuest);
  uint32_t at;
  if (!ScriptArgIndex(L, 1, s_numEntries, &at) || s_entries[at].isHeader)
    return 0;
  s_selectedQuest = s_entries[at].id;
  // If the record is cached the point is set at once; otherwise OnQuestForPoint sets it, provided
  // the quest is still selected by then.
  if (const QuestCache* quest = g_questCache.GetRecord((int32_t)s_selectedQuest, nullptr, OnQuestForPoint, nullptr))
    MinimapSetQuestPoint(quest->m_pointPriority, quest->m_title, quest->m_pointX, quest->m_pointY);
  return 0;
}

int Script_GetQuestLogSelection(lua_State* L) {
  uint32_t result = 0;
  // Script rows count from 1, which leaves 0 free to mean that nothing is selected or that the
  // selected quest has no row.
  for (uint32_t i = 0; s_selectedQuest && i < s_numEntries && !result; ++i)
    if (!s_entries[i].isHeader && s_entries[i].id == s_selectedQuest)
      result = i + 1;
  lua_pushnumber(L, result);
  return 1;
}

int Script_SwapQuestLogEntries(lua_State* L) {
  if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
    FrameScript_Error("Usage: SwapQuestLogEntries(index1, index2)");
  uint32_t a, b;
  CGPlayer_C* player = Player();
  if (!player || !ScriptArgIndex(L, 1, s_numEntries, &a) || !ScriptArgIndex(L, 2, s_numEntries, &b))
    return 0;
  // Headers have no slot of their own, and swapping a slot with itself would do nothing. The rows
  // are not touched here; they follow when a field change triggers a rebuild.
  if (!s_entries[a].isHeader && !s_entries[b].isHeader && s_entries[a].slot != s_entries[b].slot)
    player->SwapQuestLogEntries(s_entries[a].slot, s_entries[b].slot);
  return 0;
}

int Script_SetAbandonQuest(lua_State*) {
  // First of two steps: AbandonQuest acts on this stored id, not on the selection at that time.
  s_abandonQuest = s_selectedQuest;
  return 0;
}

int Script_GetAbandonQuestName(lua_State* L) {
  const QuestCache* quest = s_abandonQuest ? CachedQuest(s_abandonQuest) : nullptr;
  if (quest)
    lua_pushstring(L, quest->m_title);
  else
    lua_pushnil(L);
  return 1;
}

// Only a quest row gives the slot: a header whose sort id equals the quest id must not.
int Script_AbandonQuest(lua_State*) {
  CGPlayer_C* player = Player();
  if (!s_abandonQuest || !player)
    return 0;
  // Running over the whole array is harmless, since unused rows have id 0 and s_abandonQuest is
  // not 0 here.
  for (uint32_t i = 0; i < QUESTLOG_MAX_ENTRIES; ++i)
    if (!s_entries[i].isHeader && s_entries[i].id == s_abandonQuest) {
      player->RemoveQuestLogEntry(s_entries[i].slot);
      s_abandonQuest = 0;
      break;
    }
  return 0;
}

int Script_GetQuestLogQuestText(lua_State* L) {
  const QuestCache* quest  = SelectedQuest();
  CGPlayer_C*       player = Player();
  if (!quest)
    return PushNils(L, 2);
  // One buffer serves both texts. That works because lua_pushstring copies the string, so each
  // text must be pushed before the next one is expanded.
  static char text[QUEST_TEXT_CHARS];
  uint64_t guid = player ? player->GetGUID() : 0;
  QuestTextParserExpand(quest->m_textB, text, sizeof text, guid, 0);
  lua_pushstring(L, text);
  QuestTextParserExpand(quest->m_textA, text, sizeof text, guid, 0);
  lua_pushstring(L, text);
  return 2;
}

int Script_GetNumQuestLeaderBoards(lua_State* L) {
  const QuestCache* quest = SelectedQuest();
  LEADERBOARD       boards[1 + 2 * QUEST_OBJECTIVES];
  lua_pushnumber(L, quest && Player() ? LeaderBoards(quest, boards) : 0);
  return 1;
}

int Script_GetQuestLogLeaderBoard(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetQuestLogLeaderBoard(index)");
  const QuestCache* quest  = SelectedQuest();
  CGPlayer_C*       player = Player();
  uint32_t          slot, at;
  LEADERBOARD       boards[1 + 2 * QUEST_OBJECTIVES];
  // The tests run from left to right, and the last two fill slot and at. Both are therefore set
  // only when the whole condition is false, and must not be read before this return.
  if (!quest || !player || !SelectedSlot(&slot) || !ScriptArgIndex(L, 1, LeaderBoards(quest, boards), &at))
    return PushNils(L, 3);
  const LEADERBOARD& board = boards[at];
  uint32_t           state = SlotWord(player, slot, SLOT_STATE);
  static char        text[LEADERBOARD_CHARS];
  if (board.kind == LEADER_EVENT) {
    lua_pushstring(L, quest->m_eventText);
    lua_pushstring(L, "event");
    ScriptPushBool(L, state & STATE_EVENT_DONE);
    return 3;
  }
  const QuestCache::OBJECTIVE& o = quest->m_objectives[board.objective];
  if (board.kind == LEADER_TARGET) {
    bool     isObject = false;
    int32_t  entry    = QuestCache::ObjectiveEntry(o.m_target, &isObject);
    uint32_t done     = ObjectiveProgress(quest, board.objective, state);
    // The blank stands in while the name record is on its way; its callback signals an update so
    // that the line is read again.
    const char* name  = " ";
    if (isObject && o.m_text[0]) {
      name = o.m_text;
    } else if (isObject) {
      if (const GameObjectStats_C* rec = g_gameObjectCache.GetRecord(entry, nullptr, OnGameObjectArrived, nullptr))
        name = rec->m_names.GetForCount(o.m_targetCount);
    } else if (const CreatureStats_C* rec = g_creatureCache.GetRecord(entry, nullptr, OnCreatureArrived, nullptr)) {
      name = rec->m_names.GetForCount(o.m_targetCount);
    }
    ServiceListFormat(text, sizeof text, ServiceListText(isObject ? "QUEST_OBJECTS_FOUND" : "QUEST_MONSTERS_KILLED"),
                      "sdd", name, (int)done, (int)o.m_targetCount);
    lua_pushstring(L, text);
    lua_pushstring(L, isObject ? "object" : "monster");
    ScriptPushBool(L, (int64_t)done >= (int64_t)o.m_targetCount);
    return 3;
  }
  int64_t     have = player->m_bag.CountItems(o.m_itemId, 8);
  // Surplus items are cut to the number needed, so 12 carried of 10 shows as 10 of 10. The inner
  // max keeps a negative requirement from producing a negative count.
  have             = std::min<int64_t>(have, std::max<int32_t>(o.m_itemCount, 0));
  const char* name = " ";
  if (const ItemStats_C* rec = g_itemStatsCache.GetRecord(o.m_itemId, nullptr, OnItemArrived, nullptr))
    name = rec->m_names.GetForCount(o.m_itemCount);
  ServiceListFormat(text, sizeof text, ServiceListText("QUEST_ITEMS_NEEDED"), "sdd", name, (int)have, (int)o.m_itemCount);
  lua_pushstring(L, text);
  lua_pushstring(L, "item");
  ScriptPushBool(L, have >= (int64_t)o.m_itemCount);
  return 3;
}

int Script_GetQuestLogTimeLeft(lua_State* L) {
  CGPlayer_C* player = Player();
  uint32_t    slot;
  int64_t     left;
  // Without a server clock the remaining time would be meaningless, so the result is nil, the same
  // as for a quest with no timer.
  if (!player || !s_timeOffset || !SelectedSlot(&slot) || !TimerOf(player, slot, &left)) {
    lua_pushnil(L);
    return 1;
  }
  // An expired timer reports 0 rather than a negative number of seconds.
  lua_pushnumber(L, left >= 0 ? (double)left : 0.0);
  return 1;
}

int Script_IsCurrentQuestFailed(lua_State* L) {
  CGPlayer_C* player = Player();
  uint32_t    slot;
  // A quest counts as failed when the state has bit 31, seen here as a negative value, or when
  // this module has watched its timer run out.
  bool        failed = player && SelectedSlot(&slot) && ((int32_t)SlotWord(player, slot, SLOT_STATE) < 0 || IsFailed(slot));
  ScriptPushBool(L, failed);
  return 1;
}

int Script_GetNumQuestLogRewards(lua_State* L) {
  const QuestCache* quest = SelectedQuest();
  lua_pushnumber(L, quest ? quest->GetNumRewards() : 0);
  return 1;
}

int Script_GetNumQuestLogChoices(lua_State* L) {
  const QuestCache* quest = SelectedQuest();
  lua_pushnumber(L, quest ? quest->GetNumChoices() : 0);
  return 1;
}

int PushItemInfo(lua_State* L, bool choice) {
  const QuestCache* quest = SelectedQuest();
  uint32_t          limit = choice ? QUEST_CHOICES : QUEST_REWARDS;
  uint32_t          at;
  if (!quest || !ScriptArgIndex(L, 1, limit, &at))
    return PushNils(L, 5);
  const QuestCache::ITEMPAIR& pair = choice ? quest->m_choices[at] : quest->m_rewards[at];
  // An empty reward place has item id 0 and gives five nils without a request. An uncached item
  // gives the same result, but its arrival signals an update.
  const ItemStats_C* item = pair.m_itemId ? g_itemStatsCache.GetRecord(pair.m_itemId, nullptr, OnItemArrived, nullptr)
                                          : nullptr;
  if (!item)
    return PushNils(L, 5);
  static char icon[ICON_PATH_CHARS];
  const char* base = ClientDBGetStringLookup(3);
  const char* file = ItemGetInventoryIcon((uint32_t)item->m_displayId);
  YStrPrintf(icon, sizeof icon, "%s%s%s", base ? base : "", base && *base ? "\\" : "", file ? file : "");
  lua_pushstring(L, item->GetName());
  lua_pushstring(L, icon);
  lua_pushnumber(L, pair.m_count);
  // Items with inventory type 0 report quality -1 instead of their own.
  lua_pushnumber(L, item->m_inventoryType ? item->m_quality : -1);
  CGPlayer_C* player = Player();
  uint32_t    error  = 0;
  // With no player to test against, the item is reported as usable.
  ScriptPushBool(L, !player || player->CanUseItem(item, &error));
  return 5;
}

int Script_GetQuestLogRewardInfo(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetQuestLogRewardInfo(index)");
  return PushItemInfo(L, false);
}

int Script_GetQuestLogChoiceInfo(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetQuestLogRewardInfo(index)");
  return PushItemInfo(L, true);
}

int Script_GetQuestLogRewardMoney(lua_State* L) {
  const QuestCache* quest = SelectedQuest();
  lua_pushnumber(L, quest ? quest->m_head[6] : 0);
  return 1;
}

// Returns one number per running timer, in row order. It is also where an expiry gets noticed
// between rebuilds, so calling it can mark quests as failed and raise messages.
int Script_GetQuestTimers(lua_State* L) {
  CGPlayer_C* player = Player();
  int         pushed = 0;
  for (uint32_t i = 0; player && i < s_numEntries; ++i) {
    const QuestLogEntry& e = s_entries[i];
    int64_t              left;
    if (e.isHeader || IsFailed(e.slot) || !TimerOf(player, e.slot, &left))
      continue;
    if (left >= 0) {
      lua_pushnumber(L, (double)left);
      ++pushed;
      continue;
    }
    // Set before anything is announced. Later calls skip this slot through IsFailed, so the error
    // is not repeated on each poll.
    s_failedMask |= 1u << e.slot;
    player->QueryAllQuestGiverStatus();
    if (const QuestCache* quest = g_questCache.GetRecord((int32_t)e.id, nullptr, OnQuestForFailure, nullptr))
      CGGameUI::DisplayError(GERR_QUEST_FAILED_S, quest->m_title);
    SignalUpdate();
  }
  return pushed;
}

int Script_GetQuestIndexForTimer(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetQuestIndexForTimer(index)");
  // The position counts running timers only, matching the list from GetQuestTimers. If rows 2 and
  // 5 have running timers, 2 as the argument gives 5.
  int32_t     wanted = ScriptArgInt(L, 1);
  CGPlayer_C* player = Player();
  int32_t     seen   = 0;
  for (uint32_t i = 0; player && wanted > 0 && i < s_numEntries; ++i) {
    // left + 1 <= 0 is the same test as left < 0, so a timer in its last second, with left at 0,
    // is still counted.
    int64_t left;
    if (s_entries[i].isHeader || !TimerOf(player, s_entries[i].slot, &left) || left + 1 <= 0)
      continue;
    if (++seen == wanted) {
      lua_pushnumber(L, i + 1);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

// A position of 0 or past the rows is no row: every header changes.
uint32_t HeaderArg(lua_State* L) {
  int32_t index = ScriptArgInt(L, 1);
  // A script row of 1 becomes position 0. For smaller values QUESTLOG_MAX_ENTRIES is used, which
  // can never be below s_numEntries and so reaches the branch for all headers.
  return index >= 1 ? (uint32_t)index - 1 : QUESTLOG_MAX_ENTRIES;
}

int Script_CollapseQuestHeader(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: CollapseQuestHeader(index)");
  CGQuestLog::SetHeaderExpanded(HeaderArg(L), false);
  return 0;
}

int Script_ExpandQuestHeader(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: ExpandQuestHeader(index)");
  CGQuestLog::SetHeaderExpanded(HeaderArg(L), true);
  return 0;
}

#define ROW(name) {#name, Script_##name}
const SCRIPTFUNCTIONROW s_functions[] = {
    ROW(GetNumQuestLogEntries), ROW(GetQuestLogTitle),        ROW(SelectQuestLogEntry),  ROW(GetQuestLogSelection),
    ROW(SwapQuestLogEntries),   ROW(SetAbandonQuest),         ROW(GetAbandonQuestName),  ROW(AbandonQuest),
    ROW(GetQuestLogQuestText),  ROW(GetNumQuestLeaderBoards), ROW(GetQuestLogLeaderBoard), ROW(GetQuestLogTimeLeft),
    ROW(IsCurrentQuestFailed),  ROW(GetNumQuestLogRewards),   ROW(GetNumQuestLogChoices), ROW(GetQuestLogRewardInfo),
    ROW(GetQuestLogChoiceInfo), ROW(GetQuestLogRewardMoney),  ROW(GetQuestTimers),       ROW(GetQuestIndexForTimer),
    ROW(CollapseQuestHeader),   ROW(ExpandQuestHeader),
};
#undef ROW
// FunctionName checks its index against QUESTLOG_FUNCTIONS, so a table of another length would be
// read past its end or have names that cannot be reached.
static_assert(sizeof s_functions / sizeof s_functions[0] == QUESTLOG_FUNCTIONS, "one row per quest-log function");

}  // namespace

// ---- module steps ------------------------------------------------------------------------------
void CGQuestLog::Initialize() {
  s_selectedQuest = s_abandonQuest = s_failedMask = s_nextTimeRequest = 0;
  s_timeOffset    = 0;
}

void CGQuestLog::Shutdown() {}

void CGQuestLog::EnterWorld() {
  // Entering again without leaving (an interface reload in the world) replaces the watch and
  // the handler instead of adding a second of each.
  if (s_entered)
    LeaveWorld();
  // Comes after LeaveWorld, which clears the flag and needs the old s_watchedPlayer to remove the
  // old handler.
  s_entered       = true;
  s_watchedPlayer = ClntObjMgrGetActivePlayer();   // the handler may come before the object
  if (s_watchedPlayer)
    ClntObjMgrAddMirrorHandler(QUESTLOG_OFFSET, QUESTLOG_BYTES, s_watchedPlayer, OnQuestLogFields, 0, 0);
  if (ClientServices::GetCurrentConnection())
    ClientServices::SetMessageHandler(MSG_QUERY_TIME_REPLY, OnQueryTimeMessage, nullptr);
  // Sent after the reply handler is in place, so that the answer finds it.
  SendQueryTime();
  // A count left over from the last world would make the Rebuild below return at once. Clearing
  // the unknown list gives those quests another request.
  s_pendingQuests    = 0;
  s_numUnknownQuests = 0;
  Rebuild();
}

void CGQuestLog::LeaveWorld() {
  // The rows and the selection are kept; only the watch and the message handler end here.
  s_entered = false;
  if (s_watchedPlayer)
    ClntObjMgrRemoveMirrorHandler(QUESTLOG_OFFSET, OnQuestLogFields, s_watchedPlayer, 0);
  s_watchedPlayer = 0;
  if (ClientServices::GetCurrentConnection())
    ClientServices::ClearMessageHandler(MSG_QUERY_TIME_REPLY);
}

void CGQuestLog::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGQuestLog::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

void CGQuestLog::InstallHooks() {
  // Value-initialised, so the hooks not set here stay zero.
  WORLDFRAMEHOOKS h{};
  h.QuestLogUpdate          = Update;
  h.QuestLogClearQuestPoint = ClearPoint;
  WorldFrameSetHooks(&h);
  GAMEUIMODULEHOOKS row         = {};
  row.Initialize                = Initialize;
  row.EnterWorld                = EnterWorld;
  row.LeaveWorld                = LeaveWorld;
  row.Shutdown                  = Shutdown;
  row.RegisterScriptFunctions   = RegisterScriptFunctions;
  row.UnregisterScriptFunctions = UnregisterScriptFunctions;
  GameUISetModuleHooks(GAMEUIMODULE_QUESTLOG, &row);
}

uint32_t CGQuestLog::GetRewardItem(const char* kind, int32_t index) {
  const QuestCache* quest = SelectedQuest();
  // The index counts from 0, unlike the script functions, and 0 is returned for an unknown kind or
  // an index out of range.
  if (!quest || !kind || !*kind || index < 0)
    return 0;
  // Seven characters cover the six letters and the terminator, so "reward" matches in any case but
  // "rewards" does not.
  if (!YStrCmpI(kind, "reward", 7) && index < (int32_t)QUEST_REWARDS)
    return (uint32_t)quest->m_rewards[index].m_itemId;
  if (!YStrCmpI(kind, "choice", 7) && index < (int32_t)QUEST_CHOICES)
    return (uint32_t)quest->m_choices[index].m_itemId;
  return 0;
}

// Replaces the time source behind every timer comparison; null restores the system clock. An
// offset already received is not recalculated.
void CGQuestLog::SetClock(uint32_t (*clock)()) { s_clock = clock ? clock : OsGetUnixTime; }

uint32_t             CGQuestLog::GetNumEntries()    { return s_numEntries; }
uint32_t             CGQuestLog::GetNumVisible()    { return s_numVisible; }
// Points into the live array, so the row behind the pointer can change with the next sort or
// rebuild and should not be kept.
const QuestLogEntry* CGQuestLog::GetEntry(uint32_t p) { return p < s_numEntries ? &s_entries[p] : nullptr; }
uint32_t             CGQuestLog::GetSelectedQuest() { return s_selectedQuest; }
int64_t              CGQuestLog::GetTimeOffset()    { return s_timeOffset; }
const char*          CGQuestLog::FunctionName(uint32_t i) { return i < QUESTLOG_FUNCTIONS ? s_functions[i].name : nullptr; }
