// The quest log over a real active player: rows built from its quest-log fields and the quest
// cache, their order and collapse, objectives, rewards, timers on a test clock, the server clock
// message and the messages the script functions send, called from Lua as the interface calls them.
#include "tests/Source/Object/PlayerFixture.h"
#include "Source/Ui/support/RecordedSends.h"
#include "Source/Ui/support/ScriptEval.h"

#include "FrameScript/FrameScript.h"
#include "Object/CreatureStats.h"
#include "Object/GameObjectStats.h"
#include "Object/QuestCache.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGQuestLog.h"
#include "Ui/GameUIHooks.h"
#include "Ui/WorldFrameHooks.h"

#include <functional>
#include <set>
#include <strings.h>
#include <string>

using namespace unittest;

namespace {

constexpr uint32_t AREA_ELWYNN   = 12;
constexpr uint32_t AREA_WESTFALL = 40;
// Sort ids share one signed field: positive values are looked up in AreaTable, negative ones in
// QuestSort under the negated id, so -5 finds the record SetUp stores with ID 5.
constexpr int32_t  SORT_COOKING  = -5;
constexpr uint32_t INFO_ELITE    = 1;

// Kept at file scope because the clock is installed as a lambda without captures. SetUp puts it
// back to 1000000, since the timer tests move it forward.
uint32_t                 s_now = 1000000;
std::vector<std::string> s_calls;
std::vector<uint32_t>    s_queried;   // the keys the caches asked the server for

// Stands in for the server connection of the caches. Queries are noted and go unanswered, so a
// record missing at lookup stays awaited until a test stores it or reports it as not found.
const DBCACHESERVICES s_cacheServices = {
    [](CDataStore* msg) {
      const void* data;
      uint32_t    size, alloc;
      msg->GetBufferParams(&data, &size, &alloc);
      uint32_t key = 0;
      // The key follows the four bytes of the message id. A shorter message is still noted, with
      // key 0, so no query goes uncounted.
      if (size >= 8)
        memcpy(&key, (const uint8_t*)data + 4, 4);
      s_queried.push_back(key);
    },
    [](uint32_t, DBCACHEMSGHANDLER, void*) {},
    [](uint32_t) {},
};

// Maps a log slot and a word within it to the player's update field. The tests use word 0 for the
// quest id, word 3 for the state bits and word 4 for the timer's end.
uint32_t QuestField(uint32_t slot, uint32_t word) { return PW + PF_QUEST_LOG_1_1 + slot * QUESTLOG_SLOT_WORDS + word; }

// Runs the log against a real active player. Tests store records with Quest, describe the log's
// fields with Slots, and call Enter to create the player and bring the log into the world. After
// that, Set on the player's fields imitates a server update.
class QuestLogTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    FrameScript_Initialize();
    CGQuestLog::RegisterScriptFunctions();
    static const std::pair<const char*, const char*> strings[] = {
        {"QUEST_MONSTERS_KILLED", "%s slain: %d/%d"}, {"QUEST_OBJECTS_FOUND", "%s: %d/%d"},
        {"QUEST_ITEMS_NEEDED", "%s: %d/%d"}};
    // English plurals: the second form for any count but one.
    lua_pushcfunction(FrameScript_GetContext(), [](lua_State* L) {
      // The result counts from one while m_names counts from zero, so 2 picks the name stored at
      // index 1. A count of zero takes the plural as well.
      lua_pushnumber(L, lua_tonumber(L, 1) == 1 ? 1 : 2);
      return 1;
    });
    lua_setglobal(FrameScript_GetContext(), "GetPluralIndex");
    for (const auto& [key, text] : strings) {
      lua_pushstring(FrameScript_GetContext(), text);
      lua_setglobal(FrameScript_GetContext(), key);
    }
    // Clock, send recording, cache services and call tap must all be in place before Enter,
    // because entering the world already sends the time query and asks for records that are not
    // cached.
    CGQuestLog::InstallHooks();
    CGQuestLog::Initialize();
    s_now = 1000000;
    CGQuestLog::SetClock([] { return s_now; });
    m_sends.Start();
    s_calls.clear();
    s_queried.clear();
    DBCacheSetServices(&s_cacheServices);
    GameUISetCallTap([](const char* call) { s_calls.push_back(call); });
    // The caches are global and outlive a test. A record left from an earlier test would hide the
    // query that the tests for missing records rely on.
    g_questCache.Clear();
    g_creatureCache.Clear();
    g_gameObjectCache.Clear();
    DbcWriter areas = Writer("AreaTable.dbc");
    areas.AddRow().Int("ID", AREA_ELWYNN).String("AreaName", 0, "Elwynn");
    areas.AddRow().Int("ID", AREA_WESTFALL).String("AreaName", 0, "westfall");
    PutTable("AreaTable.dbc", &g_areaTableDB, areas);
    DbcWriter sorts = Writer("QuestSort.dbc");
    sorts.AddRow().Int("ID", -SORT_COOKING).String("Name", 0, "Cooking");
    PutTable("QuestSort.dbc", &g_questSortDB, sorts);
    DbcWriter infos = Writer("QuestInfo.dbc");
    infos.AddRow().Int("ID", INFO_ELITE).String("Name", 0, "Elite");
    PutTable("QuestInfo.dbc", &g_questInfoDB, infos);
  }
  // The log leaves the world first, while the player, the script context and the recorders it may
  // reach still exist. The global hooks and pointers are then reset so that nothing of this
  // fixture carries over into the next test.
  void TearDown() override {
    CGQuestLog::LeaveWorld();
    CGQuestLog::SetClock(nullptr);
    GameUISetCallTap(nullptr);
    DBCacheSetServices(nullptr);
    m_sends.Stop();
    GameUISetModuleHooks(GAMEUIMODULE_QUESTLOG, nullptr);
    WorldFrameSetHooks(nullptr);
    g_questCache.Clear();
    g_creatureCache.Clear();
    g_gameObjectCache.Clear();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }

  RecordedSends m_sends;

  // Builds the smallest record the log can list: id in head word 0, level in word 2, sort id in
  // word 3, and the title, cut to its buffer. The callback runs last, so it can add to or override
  // these. Storing an id again replaces its record, and storing an awaited id also wakes the log.
  static void Quest(uint32_t id, const char* title, int32_t level, int32_t sortId,
                    const std::function<void(QuestCache&)>& more = nullptr) {
    QuestCache q;
    q.m_head[0] = (int32_t)id;
    q.m_head[2] = level;
    q.m_head[3] = sortId;
    snprintf(q.m_title, sizeof q.m_title, "%s", title);
    if (more)
      more(q);
    g_questCache.StoreRecord(q, (int32_t)id);
  }
  // Quest ids by slot, with optional state words and timer ends.
  static Fields Slots(const std::map<uint32_t, uint32_t>& ids, const std::map<uint32_t, uint32_t>& states = {},
                      const std::map<uint32_t, uint32_t>& timers = {}) {
    Fields f;
    // Only the given words enter the map. Passed to Set, it therefore changes just those fields,
    // and slots filled earlier keep their quests.
    for (const auto& [slot, id] : ids)
      f[QuestField(slot, 0)] = id;
    for (const auto& [slot, state] : states)
      f[QuestField(slot, 3)] = state;
    for (const auto& [slot, end] : timers)
      f[QuestField(slot, 4)] = end;
    return f;
  }
  // The active player with those slots, in the world.
  void Enter(Fields slots) {
    slots[UNIT_FIELD_BYTES_0] = 1u | 1u << 8;   // race 1, class 1
    // Level 10 matters to the reward test, where an item requiring level 60 has to come out as
    // unusable.
    slots[UNIT_FIELD_LEVEL]   = 10;
    ASSERT_NE(Active(slots), nullptr);
    CGQuestLog::EnterWorld();
  }

  static std::string Eval(const std::string& expression) { return ScriptEval(expression, true); }
  // Reads the rows back through Lua, as the interface does, with one-based indices. The count
  // covers visible rows only, so quests under a collapsed header are missing from the result.
  static std::string Titles() {
    std::string out;
    int         rows = atoi(Eval("GetNumQuestLogEntries()").c_str());
    for (int i = 1; i <= rows; ++i)
      out += (i > 1 ? " | " : "") + Eval("GetQuestLogTitle(" + std::to_string(i) + ")");
    return out;
  }
  static size_t Sent(uint32_t id) {
    size_t n = 0;
    for (const SENTMSG& m : s_sentMessages)
      n += m.id == id;
    return n;
  }
  static size_t Calls(const std::string& call) { return (size_t)std::count(s_calls.begin(), s_calls.end(), call); }
  // The id is written and then read again so that the handler starts at the body, where the
  // server's time is. Returns the handler's result: 1 when the reply was taken, 0 when refused.
  static int TimeReply(uint32_t server) {
    CDataStore msg;
    msg.Put(MSG_QUERY_TIME_REPLY).Put(server);
    msg.Finalize();
    uint32_t id;
    msg.Get(id);
    return CGQuestLog::OnQueryTimeReply(&msg);
  }
};

// ---- rows, order and collapse ------------------------------------------------------------------
TEST_F(QuestLogTest, ThreeQuestsInTwoZonesGiveFiveRowsAndCollapseHidesAHeadersQuests) {
  // The slots used below have gaps and do not follow the listed order, so the expected rows can
  // only come from sorting.
  Quest(101, "Zeta", 8, AREA_WESTFALL);
  Quest(102, "alpha", 9, AREA_ELWYNN, [](QuestCache& q) { q.m_head[4] = INFO_ELITE; });
  Quest(103, "Zulu", 7, AREA_ELWYNN);
  Quest(104, "Beta", 9, AREA_ELWYNN);
  Enter(Slots({{0, 101}, {3, 102}, {5, 103}, {9, 104}}));
  EXPECT_EQ(Sent(MSG_QUERY_TIME), 1u) << "asked at world entry";
  // Four quests under two headers make six rows. Level decides first, putting Zulu (7) before the
  // two quests of level 9. Those compare by title without regard to case: by byte value "Beta"
  // would precede "alpha". The fields are title, level, tag, header mark and collapsed mark.
  EXPECT_EQ(Titles(), "Elwynn,0,nil,1,nil | Zulu,7,nil,nil,nil | alpha,9,Elite,nil,nil | Beta,9,nil,nil,nil"
                      " | westfall,0,nil,1,nil | Zeta,8,nil,nil,nil");
  EXPECT_EQ(Eval("GetQuestLogTitle(7)"), "nil,0,nil,nil,nil");
  EXPECT_EQ(Eval("GetQuestLogTitle(0)"), "nil,0,nil,nil,nil");

  // Hides the three Elwynn quests, leaving 6 - 3 = 3 rows. The index counts visible rows, so
  // westfall moves up from row 5 to row 2.
  Eval("CollapseQuestHeader(1)");
  EXPECT_EQ(Eval("GetNumQuestLogEntries()"), "3");
  EXPECT_EQ(Titles(), "Elwynn,0,nil,1,1 | westfall,0,nil,1,nil | Zeta,8,nil,nil,nil");
  Eval("CollapseQuestHeader(1)");   // again: stays collapsed
  EXPECT_EQ(Eval("GetNumQuestLogEntries()"), "3");

  Set(PLAYER, {{QuestField(3, 3), 1}});   // a field change rebuilds and expands everything
  EXPECT_EQ(Eval("GetNumQuestLogEntries()"), "6");

  Eval("CollapseQuestHeader(2)");   // a quest row: every header
  EXPECT_EQ(Titles(), "Elwynn,0,nil,1,1 | westfall,0,nil,1,1");
  // With everything collapsed, row 2 is now the westfall header and no longer a quest, so only
  // that header opens.
  Eval("ExpandQuestHeader(2)");
  EXPECT_EQ(Titles(), "Elwynn,0,nil,1,1 | westfall,0,nil,1,nil | Zeta,8,nil,nil,nil");
  // Index 0 names no row and therefore acts on every header, as a quest row does.
  Eval("ExpandQuestHeader(0)");
  EXPECT_EQ(Eval("GetNumQuestLogEntries()"), "6");
}

// A sort id of 0 gets a fixed text, -5 takes its name from QuestSort, and 9999 has no area record,
// which leaves the title nil while the header and its quest stay listed. The expected order
// follows neither the titles nor the slots: Cooking, from slot 0, comes last.
TEST_F(QuestLogTest, HeaderTitlesForNoSortIdAQuestSortAndAMissingRecord) {
  Quest(201, "Nowhere", 1, 0);
  Quest(202, "Stew", 1, SORT_COOKING);
  Quest(203, "Lost", 1, 9999);
  Enter(Slots({{0, 202}, {1, 203}, {2, 201}}));
  EXPECT_EQ(Titles(), "Missing header! (quest designers),0,nil,1,nil | Nowhere,1,nil,nil,nil"
                      " | nil,0,nil,1,nil | Lost,1,nil,nil,nil | Cooking,0,nil,1,nil | Stew,1,nil,nil,nil");
}

// Entering the world asks for 302 and lists what is known. Until the answer comes, field changes
// do not rebuild the rows, which the unchanged count shows.
TEST_F(QuestLogTest, AQuestNotCachedHoldsTheRebuildUntilItArrives) {
  Quest(301, "Known", 3, AREA_ELWYNN);
  Enter(Slots({{0, 301}, {1, 302}}));
  EXPECT_EQ(Eval("GetNumQuestLogEntries()"), "2") << "the known quest is listed meanwhile";
  Set(PLAYER, {{QuestField(0, 3), 1}});
  EXPECT_EQ(Eval("GetNumQuestLogEntries()"), "2") << "no rebuild while a record is awaited";
  // Storing the record completes the pending query, and that alone starts the rebuild, with no
  // further field change. Level 2 sorts ahead of level 3.
  Quest(302, "Late", 2, AREA_ELWYNN);
  EXPECT_EQ(Titles(), "Elwynn,0,nil,1,nil | Late,2,nil,nil,nil | Known,3,nil,nil,nil");
}

// An unknown quest releases the rebuild it held and is not asked for again by later ones.
TEST_F(QuestLogTest, AQuestTheServerDoesNotKnowNeitherHoldsNorRepeats) {
  Quest(311, "Known", 3, AREA_ELWYNN);
  Enter(Slots({{0, 311}, {1, 312}}));
  ASSERT_EQ(std::count(s_queried.begin(), s_queried.end(), 312u), 1);
  // This record is cached from the start, so its absence from the list below can only be due to
  // the wait for 312.
  Quest(313, "Arrived", 4, AREA_ELWYNN);
  Set(PLAYER, Slots({{2, 313}}));   // held: 312 is awaited
  EXPECT_EQ(Eval("GetNumQuestLogEntries()"), "2");
  // A negative answer ends the wait just as a record would. The held rebuild runs and brings in
  // 313, while 312 gets no row.
  g_questCache.RecordNotFound(312);
  EXPECT_EQ(Titles(), "Elwynn,0,nil,1,nil | Known,3,nil,nil,nil | Arrived,4,nil,nil,nil");
  // Another change makes the log go through slot 1 again. Header and two quests give 3 rows, and
  // the number of queries for 312 has to stay at one.
  Set(PLAYER, {{QuestField(0, 3), 1}});
  EXPECT_EQ(CGQuestLog::GetNumEntries(), 3u) << "later changes rebuild";
  EXPECT_EQ(std::count(s_queried.begin(), s_queried.end(), 312u), 1) << "the unknown quest is not asked for again";
}

// Random logs whose records then go missing: every row stays, once, and the rows with records keep
// their order (visible first, header position, the header, level, title), missing ones after them.
TEST_F(QuestLogTest, SortingWithMissingRecordsKeepsEveryRowAndTheOrderOfTheRest) {
  // Covers the kinds of header: no sort id, two areas, a QuestSort entry, and 777, which has no
  // area record.
  static const int32_t sorts[] = {0, (int32_t)AREA_ELWYNN, (int32_t)AREA_WESTFALL, SORT_COOKING, 777};
  Enter({});
  // A fixed seed repeats the same draws on each run, so a failing round can be reproduced.
  uint32_t seed = 12345;
  // A linear congruential generator that uses the upper bits, whose periods are longer than those
  // of the low ones. From seed 12345 the first draw is 21468, so next(5) would return 3.
  auto     next = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16 & 0x7FFF) % bound;
  };
  size_t missingRows = 0;
  for (int round = 0; round < 30; ++round) {
    g_questCache.Clear();
    Fields slots;
    for (uint32_t slot = 0; slot < QUESTLOG_SLOTS; ++slot) {
      // Ids start anew each round in steps of 20: round 2, slot 3 is 1000 + 40 + 3 = 1043. The
      // step has to be at least QUESTLOG_SLOTS, or rounds would share ids.
      uint32_t id = 1000 + round * 20 + slot;
      char     title[16];
      // Fifteen possible titles and four levels make ties likely, so both the title comparison and
      // fully equal quests occur.
      snprintf(title, sizeof title, "%c%u", 'a' + (int)next(5), next(3));
      Quest(id, title, (int32_t)next(4), sorts[next(5)]);
      slots[QuestField(slot, 0)] = id;
    }
    Set(PLAYER, slots);
    uint32_t rows = CGQuestLog::GetNumEntries();
    // Each slot holds a cached quest, and quests need at least one header above them.
    ASSERT_GE(rows, QUESTLOG_SLOTS + 1);
    // Odd rounds collapse before sorting, so that the sort also has hidden rows to place after the
    // visible ones.
    if (round % 2)
      CGQuestLog::SetHeaderExpanded(0, false);
    // Drops about a third of the records after the rows were built. The sort then meets rows whose
    // level and title it can no longer look up, and still needs a consistent order for them.
    for (uint32_t slot = 0; slot < QUESTLOG_SLOTS; ++slot)
      if (next(3) == 0)
        g_questCache.Invalidate((int32_t)(1000 + round * 20 + slot));
    CGQuestLog::SortQuestLog();
    ASSERT_EQ(CGQuestLog::GetNumEntries(), rows);
    std::set<uint32_t> slotsSeen;
    uint32_t           headers = 0, visible = CGQuestLog::GetNumVisible();
    bool               missingSeen = false;
    const QuestCache*  previous    = nullptr;   // the last quest of the current header
    int32_t            header      = 0;
    for (uint32_t i = 0; i < rows; ++i) {
      const QuestLogEntry* e = CGQuestLog::GetEntry(i);
      if (e->isHeader) {
        ++headers;
      } else {
        EXPECT_TRUE(slotsSeen.insert(e->slot).second) << "slot " << e->slot << " listed twice";
      }
      // Hidden rows count towards the headers and the slots seen, but their order is not checked.
      if (i >= visible)
        continue;
      const QuestCache* q = e->isHeader ? nullptr : g_questCache.GetRecord((int32_t)e->id, nullptr, nullptr, nullptr);
      // Rows without a record must form the tail of the visible part. Once one is seen, any later
      // visible header or quest with a record fails the check below.
      if (!e->isHeader && !q) {
        missingSeen = true;
        ++missingRows;
        continue;
      }
      EXPECT_FALSE(missingSeen) << "round " << round << ": a row with a record after a missing one";
      if (e->isHeader) {
        // A header's entry id is its sort id stored unsigned. The cast restores negative ones such
        // as -5 for the comparison with the quest's own field.
        header   = (int32_t)e->id;
        previous = nullptr;
        continue;
      }
      EXPECT_EQ(q->m_head[3], header) << "round " << round << ": quest " << e->id << " under another header";
      if (previous) {
        // Lower level first, then title without regard to case. Equal titles pass, because nothing
        // fixes the order of two quests that tie on both.
        bool ordered = previous->m_head[2] < q->m_head[2] ||
                       (previous->m_head[2] == q->m_head[2] && strcasecmp(previous->m_title, q->m_title) <= 0);
        EXPECT_TRUE(ordered) << "round " << round << ": " << previous->m_title << " before " << q->m_title;
      }
      previous = q;
    }
    EXPECT_EQ(slotsSeen.size(), QUESTLOG_SLOTS);
    // Rows that are not quests must be headers, so together with the slot check this shows that no
    // row was lost or doubled.
    EXPECT_EQ(headers, rows - QUESTLOG_SLOTS);
  }
  // Guards the test itself: without a missing row in view, the checks above would have shown
  // nothing about them.
  EXPECT_GT(missingRows, 0u) << "records went missing";
}

// ---- selection, messages and usage -------------------------------------------------------------
TEST_F(QuestLogTest, SelectionSwapAndAbandonSendTheSlots) {
  Quest(5, "Five", 1, AREA_ELWYNN);
  // A row search by id alone would stop at the header, row 1, instead of this quest in row 3. The
  // selection and abandon checks below depend on telling the two apart.
  Quest(AREA_ELWYNN, "Twelve", 2, AREA_ELWYNN);   // a quest id equal to its header's sort id
  Enter(Slots({{4, 5}, {7, AREA_ELWYNN}}));
  EXPECT_EQ(Eval("GetQuestLogSelection()"), "0");
  Eval("SelectQuestLogEntry(1)");   // a header leaves the selection
  EXPECT_EQ(Eval("GetQuestLogSelection()"), "0");
  Eval("SelectQuestLogEntry(3)");
  EXPECT_EQ(Eval("GetQuestLogSelection()"), "3");
  EXPECT_EQ(CGQuestLog::GetSelectedQuest(), AREA_ELWYNN);

  Eval("SwapQuestLogEntries(1, 2)");   // a header: nothing
  Eval("SwapQuestLogEntries(2, 2)");   // one slot: nothing
  EXPECT_EQ(Sent(399), 0u);
  Eval("SwapQuestLogEntries(2, 3)");
  ASSERT_EQ(Sent(399), 1u);
  // The body holds log slots, not rows or quest ids: row 2 is Five in slot 4, row 3 is Twelve in
  // slot 7.
  EXPECT_EQ(s_sentMessages.back().body, (std::vector<uint8_t>{4, 7}));

  // Abandoning takes two steps. This one remembers the selected quest, which the name function
  // then reports, and AbandonQuest sends its slot and forgets it.
  Eval("SetAbandonQuest()");
  EXPECT_EQ(Eval("GetAbandonQuestName()"), "Twelve");
  Eval("AbandonQuest()");
  ASSERT_EQ(Sent(400), 1u);
  EXPECT_EQ(s_sentMessages.back().body, (std::vector<uint8_t>{7})) << "the quest's slot, not its header's";
  Eval("AbandonQuest()");
  EXPECT_EQ(Sent(400), 1u) << "the abandon quest was cleared";
}

TEST_F(QuestLogTest, UsageTexts) {
  Enter({});
  static const std::pair<const char*, const char*> rows[] = {
      {"GetQuestLogTitle()", "Usage: GetQuestLogTitle(index)"},
      {"SelectQuestLogEntry('x')", "Usage: SelectQuestLogEntry(index)"},
      {"SwapQuestLogEntries(1)", "Usage: SwapQuestLogEntries(index1, index2)"},
      {"GetQuestLogLeaderBoard()", "Usage: GetQuestLogLeaderBoard(index)"},
      {"GetQuestLogRewardInfo()", "Usage: GetQuestLogRewardInfo(index)"},
      {"GetQuestLogChoiceInfo()", "Usage: GetQuestLogRewardInfo(index)"},
      {"GetQuestIndexForTimer()", "Usage: GetQuestIndexForTimer(index)"},
      {"CollapseQuestHeader()", "Usage: CollapseQuestHeader(index)"},
      {"ExpandQuestHeader()", "Usage: ExpandQuestHeader(index)"},
  };
  // A missing argument and one that is not a number both end in the usage text, which Eval returns
  // behind "error: ".
  for (const auto& [call, usage] : rows)
    EXPECT_EQ(Eval(call), std::string("error: ") + usage) << call;
  lua_State* L = FrameScript_GetContext();
  // Goes through the module's own table of names, so a function added there is covered without
  // changing the test.
  for (uint32_t i = 0; i < QUESTLOG_FUNCTIONS; ++i) {
    lua_getglobal(L, CGQuestLog::FunctionName(i));
    EXPECT_TRUE(lua_iscfunction(L, -1)) << CGQuestLog::FunctionName(i);
    lua_pop(L, 1);
  }
}

// ---- objectives --------------------------------------------------------------------------------
TEST_F(QuestLogTest, LeaderBoardsCountTheStateBitsOfEachObjective) {
  CreatureStats_C wolf;
  wolf.m_names.Set(0, "Wolf");
  // The plural is what the wolf row should show, as neither 2 killed nor 3 wanted is one.
  wolf.m_names.Set(1, "Wolves");
  g_creatureCache.StoreRecord(wolf, 500);
  Quest(401, "Hunt", 5, AREA_ELWYNN, [](QuestCache& q) {
    snprintf(q.m_eventText, sizeof q.m_eventText, "Light the fire");
    q.m_objectives[0].m_target = 500, q.m_objectives[0].m_targetCount = 3;
    // The flag in the target marks game object 77 instead of a creature. No such object is cached,
    // and the row takes its name from the objective's own text.
    q.m_objectives[1].m_target = (int32_t)(QUEST_TARGET_GAMEOBJECT | 77), q.m_objectives[1].m_targetCount = 2;
    snprintf(q.m_objectives[1].m_text, sizeof q.m_objectives[1].m_text, "Crate");
    q.m_objectives[2].m_target = 501, q.m_objectives[2].m_targetCount = 1;   // not cached
    q.m_objectives[0].m_itemId = 900, q.m_objectives[0].m_itemCount = 2;
    q.m_objectives[1].m_itemId = 901, q.m_objectives[1].m_itemCount = 5;     // the source item: skipped
    // An item the quest itself hands out is not something to collect, so item 901 gets no row. One
    // event, three targets and one item leave 5 rows.
    q.m_head[7] = 901;
  });
  // Wolves: bits 0..2 (two set); crate: bits 3..4 (both); the creature: bit 5 (clear); event done.
  Enter(Slots({{2, 401}}, {{2, 0x40000000u | 0x3u | 0x18u}}));
  EXPECT_EQ(Eval("GetNumQuestLeaderBoards()"), "0") << "nothing selected";
  Eval("SelectQuestLogEntry(2)");
  EXPECT_EQ(Eval("GetNumQuestLeaderBoards()"), "5");
  // The event comes first, then targets, then items. A creature or item whose record is missing
  // shows a blank name but keeps its row and counts, and indices outside 1 to 5 give nil.
  static const std::pair<const char*, const char*> rows[] = {
      {"GetQuestLogLeaderBoard(1)", "Light the fire,event,1"},
      {"GetQuestLogLeaderBoard(2)", "Wolves slain: 2/3,monster,nil"},
      {"GetQuestLogLeaderBoard(3)", "Crate: 2/2,object,1"},
      {"GetQuestLogLeaderBoard(4)", "  slain: 0/1,monster,nil"},
      {"GetQuestLogLeaderBoard(5)", " : 0/2,item,nil"},
      {"GetQuestLogLeaderBoard(6)", "nil,nil,nil"},
      {"GetQuestLogLeaderBoard(0)", "nil,nil,nil"},
  };
  for (const auto& [call, result] : rows)
    EXPECT_EQ(Eval(call), result) << call;
}

// Four objectives of ten would take bits 0-9, 10-19, 20-29 and 30-39, but progress ends at bit 29.
TEST_F(QuestLogTest, ObjectiveRangesPastThirtyBitsAreClamped) {
  Quest(402, "Many", 5, AREA_ELWYNN, [](QuestCache& q) {
    for (uint32_t i = 0; i < QUEST_OBJECTIVES; ++i)
      q.m_objectives[i].m_target = (int32_t)(QUEST_TARGET_GAMEOBJECT | (10 + i)), q.m_objectives[i].m_targetCount = 10;
    for (uint32_t i = 0; i < QUEST_OBJECTIVES; ++i)
      snprintf(q.m_objectives[i].m_text, sizeof q.m_objectives[i].m_text, "O%u", i);
  });
  // Sets every bit but 31, the mark of a failed quest. The fourth objective would count bit 30 if
  // its range were not cut off.
  Enter(Slots({{0, 402}}, {{0, 0xFFFFFFFFu & 0x7FFFFFFFu}}));
  Eval("SelectQuestLogEntry(2)");
  EXPECT_EQ(Eval("GetQuestLogLeaderBoard(1)"), "O0: 10/10,object,1");
  EXPECT_EQ(Eval("GetQuestLogLeaderBoard(3)"), "O2: 10/10,object,1");
  EXPECT_EQ(Eval("GetQuestLogLeaderBoard(4)"), "O3: 0/10,object,nil") << "bits 30 and up are not progress";

  // A format from the data that does not take the call's arguments is shown as it stands.
  lua_pushstring(FrameScript_GetContext(), "%s%s%s%n");
  lua_setglobal(FrameScript_GetContext(), "QUEST_OBJECTS_FOUND");
  EXPECT_EQ(Eval("GetQuestLogLeaderBoard(1)"), "%s%s%s%n,object,1");
}

// ---- rewards -----------------------------------------------------------------------------------
TEST_F(QuestLogTest, RewardsChoicesAndMoneyOfTheSelectedQuest) {
  ItemStats_C sword;
  sword.m_names.Set(0, "Sword");
  sword.m_quality        = 3;
  sword.m_inventoryType  = 13;
  sword.m_requiredLevel  = 60;
  // All class and race bits are set, so the required level alone decides whether the sword is
  // usable.
  sword.m_allowedClasses = ~0u;
  sword.m_allowedRaces   = ~0u;
  cachetest::Items().Set(700, sword);
  ItemStats_C bread;
  bread.m_names.Set(0, "Bread");
  bread.m_quality        = 1;
  bread.m_allowedClasses = ~0u;
  bread.m_allowedRaces   = ~0u;
  cachetest::Items().Set(701, bread);
  Quest(501, "Paid", 5, AREA_ELWYNN, [](QuestCache& q) {
    // The items alternate 700, 701, 700, 701 with counts 1 to 4, so both the item and the count
    // tell which reward was read.
    for (uint32_t i = 0; i < QUEST_REWARDS; ++i)
      q.m_rewards[i] = {700 + (int32_t)(i % 2), (int32_t)i + 1};
    q.m_choices[0] = {701, 4};
    q.m_head[6]    = 1234;
  });
  Enter(Slots({{0, 501}}));
  static const std::pair<const char*, const char*> none[] = {
      {"GetNumQuestLogRewards()", "0"}, {"GetQuestLogRewardMoney()", "0"},
      {"GetQuestLogTimeLeft()", "nil"}, {"IsCurrentQuestFailed()", "nil"},
      {"GetQuestLogQuestText()", "nil,nil"}, {"GetQuestLogRewardInfo(1)", "nil,nil,nil,nil,nil"},
  };
  for (const auto& [call, result] : none)
    EXPECT_EQ(Eval(call), result) << call << " without a selection";
  // Item 0 stands for no item, here because nothing is selected.
  EXPECT_EQ(CGQuestLog::GetRewardItem("reward", 0), 0u);

  Eval("SelectQuestLogEntry(2)");
  EXPECT_EQ(Eval("GetNumQuestLogRewards()"), "4");
  EXPECT_EQ(Eval("GetNumQuestLogChoices()"), "1");
  EXPECT_EQ(Eval("GetQuestLogRewardMoney()"), "1234");
  EXPECT_EQ(Eval("GetQuestLogRewardInfo(2)").substr(0, 6), "Bread,");
  std::string sword1 = Eval("GetQuestLogRewardInfo(1)");
  EXPECT_EQ(sword1.substr(0, 6), "Sword,");
  // Count, quality and usable close the result. Only its two ends are compared.
  EXPECT_EQ(sword1.substr(sword1.size() - 8), ",1,3,nil") << "level 60 is above the player's; " << sword1;
  std::string bread1 = Eval("GetQuestLogChoiceInfo(1)");
  EXPECT_EQ(bread1.substr(bread1.size() - 7), ",4,-1,1") << "no inventory type: quality -1; " << bread1;
  EXPECT_EQ(Eval("GetQuestLogRewardInfo(5)"), "nil,nil,nil,nil,nil");
  EXPECT_EQ(Eval("GetQuestLogChoiceInfo(2)"), "nil,nil,nil,nil,nil");

  // This lookup counts from zero, unlike the Lua calls: index 1 is the second reward, item 701.
  // The kind matches in either case, and an unknown kind or an index out of range gives item 0.
  static const struct {
    const char* kind;
    int32_t     index;
    uint32_t    item;
  } items[] = {{"reward", 1, 701}, {"REWARD", 3, 701}, {"reward", 4, 0}, {"choice", 0, 701},
               {"choice", 6, 0},  {"reward", -1, 0},  {"", 0, 0},        {"other", 0, 0}};
  for (const auto& r : items)
    EXPECT_EQ(CGQuestLog::GetRewardItem(r.kind, r.index), r.item) << r.kind << " " << r.index;
}

// ---- timers and the server clock ---------------------------------------------------------------
TEST_F(QuestLogTest, ATimerThatRunsOutFailsTheQuestOnce) {
  Quest(601, "Hurry", 5, AREA_ELWYNN);
  Quest(602, "Slow", 6, AREA_ELWYNN);
  // The server's clock runs 100 s behind the local one.
  Enter(Slots({{0, 601}, {1, 602}}, {}, {{0, s_now - 100 + 30}, {1, s_now - 100 + 500}}));
  Eval("SelectQuestLogEntry(2)");
  EXPECT_EQ(Eval("GetQuestLogTimeLeft()"), "nil") << "the server clock is not known yet";
  EXPECT_EQ(TimeReply(s_now - 100), 1);
  // The offset is local minus server time, 1000000 - 999900 = 100. Until it is known, no time left
  // can be given.
  EXPECT_EQ(CGQuestLog::GetTimeOffset(), 100);
  // One less than the plain difference of 30, and likewise 499 for the slower quest.
  EXPECT_EQ(Eval("GetQuestLogTimeLeft()"), "29");
  EXPECT_EQ(Eval("GetQuestTimers()"), "29,499");
  EXPECT_EQ(Eval("GetQuestIndexForTimer(2)"), "3");
  EXPECT_EQ(Eval("GetQuestIndexForTimer(3)"), "nil");

  // Passes the first end by a second. Its timer leaves the list, so timer 1 now means Slow in row
  // 3, with 500 - 31 - 1 = 468 seconds left.
  s_now += 31;
  EXPECT_EQ(Eval("GetQuestLogTimeLeft()"), "0");
  EXPECT_EQ(Eval("GetQuestIndexForTimer(1)"), "3");
  EXPECT_EQ(Eval("GetQuestTimers()"), "468");
  EXPECT_EQ(Eval("GetQuestTimers()"), "468");
  // Several calls have looked at the timers since the end passed, yet the error appears once.
  EXPECT_EQ(Calls("CGGameUI::DisplayError(ERR_QUEST_FAILED_S, \"Hurry\")"), 1u);
  // The log marks this failure by itself: the state word of slot 0 was never set.
  EXPECT_EQ(Eval("IsCurrentQuestFailed()"), "1");
  Eval("SelectQuestLogEntry(3)");
  EXPECT_EQ(Eval("IsCurrentQuestFailed()"), "nil");
  Set(PLAYER, {{QuestField(1, 3), 0x80000000u}});   // the server marks the second failed
  EXPECT_EQ(Eval("IsCurrentQuestFailed()"), "1");
  // A quest the server marks as failed has no time left at all, where one that ran out locally
  // reported 0. The rebuild does not bring the first timer back either.
  EXPECT_EQ(Eval("GetQuestLogTimeLeft()"), "nil");
  EXPECT_EQ(Eval("GetQuestTimers()"), "");
}

TEST_F(QuestLogTest, ServerClockReplyIsCheckedAndAskedForAgainAfterAnHour) {
  Quest(701, "One", 5, AREA_ELWYNN);
  Enter(Slots({{0, 701}}));
  ASSERT_EQ(Sent(MSG_QUERY_TIME), 1u);
  CDataStore shortBody;
  shortBody.Put((uint16_t)7);
  shortBody.Finalize();
  // Two bytes cannot hold the four of the server's time. The offset stays 0, which means not
  // known.
  EXPECT_EQ(CGQuestLog::OnQueryTimeReply(&shortBody), 0);
  EXPECT_EQ(CGQuestLog::GetTimeOffset(), 0);

  EXPECT_EQ(TimeReply(s_now + 50), 1);   // ahead of the local clock: a negative offset, no wrap
  EXPECT_EQ(CGQuestLog::GetTimeOffset(), -50);
  EXPECT_EQ(TimeReply(s_now), 1);        // equal clocks still mark the offset known
  // The true difference is 0, but 0 is kept for an unknown offset, so 1 is stored at the cost of
  // one second.
  EXPECT_EQ(CGQuestLog::GetTimeOffset(), 1);

  // One second short of the limit, a rebuild sends nothing. The next second reaches it exactly and
  // the query goes out. Each Set writes a new state value so that there is a change to rebuild
  // for.
  s_now += QUESTLOG_TIME_REASK - 1;
  Set(PLAYER, {{QuestField(0, 3), 1}});
  EXPECT_EQ(Sent(MSG_QUERY_TIME), 1u);
  s_now += 1;
  Set(PLAYER, {{QuestField(0, 3), 2}});
  EXPECT_EQ(Sent(MSG_QUERY_TIME), 2u) << "a rebuild past the hour asks again";
  // The second query is still unanswered here, so it is the asking that starts the interval again,
  // not the reply.
  Set(PLAYER, {{QuestField(0, 3), 3}});
  EXPECT_EQ(Sent(MSG_QUERY_TIME), 2u) << "once";
}

// ---- the calls of the modules below ------------------------------------------------------------
TEST_F(QuestLogTest, TheObjectsReachTheLogThroughTheWorldFrameHooks) {
  Quest(801, "Hook", 5, AREA_ELWYNN);
  Enter({});
  EXPECT_EQ(CGQuestLog::GetNumEntries(), 0u);
  Set(PLAYER, Slots({{0, 801}}));
  EXPECT_EQ(CGQuestLog::GetNumEntries(), 2u);
  Quest(801, "Renamed", 5, AREA_ELWYNN);
  // Nothing was waiting for quest 801, so replacing its record starts no rebuild, and the log has
  // to be told to read it again.
  CGQuestLog::UpdateQuestLog();
  EXPECT_EQ(Eval("GetQuestLogTitle(2)"), "Renamed,5,nil,nil,nil");
  Eval("SelectQuestLogEntry(2)");
  CGGameUI::ForgetQuest(802);   // not the selection: the minimap point stays
  CGGameUI::ForgetQuest(801);
  EXPECT_EQ(CGQuestLog::GetSelectedQuest(), 801u) << "the selection survives";
}

}  // namespace
