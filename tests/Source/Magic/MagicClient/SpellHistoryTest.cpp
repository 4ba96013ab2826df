// Cooldown lists on the test clock: which entry answers, held entries, start-recovery times,
// restored cooldowns, the sweep, the tick's wrap, and item cooldowns through the item cache.
#include "SpellTestTables.h"
#include "Source/DB/CacheAnswers.h"

#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Os/Time.h"
#include "YMem.h"
#include "Ui/CGScriptEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the cooldown queries against a clock that moves when a case moves it. The fixture
// installs the clock, a small spell table and an empty item cache, then a case puts entries into
// the global s_spellHistory lists directly or through the Spell_C calls. Spell() and Item() read
// the answer back as one COOLDOWN for comparison. The lists, the clock and the cache are shared by
// the whole program, so SetUp and TearDown both clear them. The last case replaces fixed
// expectations with a plain walk over the list and compares the two after random operations.
uint64_t s_clockNs;
uint64_t TestClock() { return s_clockNs; }
// Takes milliseconds but stores nanoseconds in 64 bits, so the clock itself keeps counting past
// the point where the 32-bit tick returned by Now() wraps to 0.
void     SetNow(uint32_t ms) { s_clockNs = (uint64_t)ms * 1000000ull; }
void     Advance(uint32_t ms) { s_clockNs += (uint64_t)ms * 1000000ull; }
uint32_t Now() { return OsGetAsyncTimeMs(); }

// Large enough that starts set before it, such as BASE - 8000, stay above 0 and don't wrap by
// accident.
constexpr uint32_t BASE = 5000000;   // the tick the cases start at

// Spells: 1 a 10 s recovery, 2 and 3 share category 5 (3 s), 4 sends a 1.5 s start-recovery
// time in category 0, 5 has start-recovery category 0, 6 category 7, 8 an item's spell (2 s).
constexpr int32_t ITEM = 500;

// The first four bytes of each message sent, as decimal text. That is the message id, so the item
// request shows up as "86".
std::vector<std::string> s_sent;
void RecordSend(CDataStore* msg) {
  const void* data;
  uint32_t    size, alloc;
  msg->GetBufferParams(&data, &size, &alloc);
  uint32_t id = 0;
  // A message shorter than an id is recorded as "0" instead of being read past its end. The memcpy
  // avoids assuming that the buffer is aligned for a uint32_t.
  if (size >= 4)
    std::memcpy(&id, data, 4);
  s_sent.push_back(std::to_string(id));
}
// Reply handlers aren't kept, because the cases hand records over through cachetest::Items() and
// not through a message.
void NoHandler(uint32_t, DBCACHEMSGHANDLER, void*) {}
void NoClear(uint32_t) {}
const DBCACHESERVICES s_cacheServices = {RecordSend, NoHandler, NoClear};

// Listens for the three cooldown events and keeps their names in order.
class EventWatcher : public FrameScript_Object {
public:
  // Borrows the class of a plain frame, so the watcher can take an event handler without a frame
  // being built.
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
};

// One answer of a cooldown query: active is the call's return value, the rest are its outputs. In
// a true answer, enable is 0 for a held cooldown and 1 for a running one.
struct COOLDOWN {
  bool     active;
  int32_t  duration;
  uint32_t start;
  int32_t  enable;
};

COOLDOWN Spell(int32_t spell, uint32_t list = SPELLHISTORY_PLAYER) {
  // The outputs start with values that a real cooldown in these cases doesn't have, so a field the
  // query left alone can be told from one it wrote.
  COOLDOWN c{false, -1, 0xFFFFFFFF, -1};
  c.active = Spell_C_GetSpellCooldown(spell, list, &c.duration, &c.start, &c.enable);
  return c;
}

COOLDOWN Item(int32_t item) {
  COOLDOWN c{false, -1, 0xFFFFFFFF, -1};
  c.active = Spell_C_GetItemCooldown(item, &c.duration, &c.start, &c.enable);
  return c;
}

// A cooldown of `duration` that started `ago` ms before now, not held.
void Started(int32_t spell, uint32_t ago, int32_t duration) {
  // The arguments of Add are spell, item, start, length, category, category start, category
  // length, held, start-recovery category and start-recovery time. A part whose length is 0
  // doesn't take part in a query.
  s_spellHistory[0].Add(spell, 0, Now() - ago, duration, 0, 0, 0, 0, 0, 0);
}

// Fills slot 1 and leaves slot 0 at its default, so code that looks at the first slot alone
// doesn't find the spell. In these cases trigger 0 marks a use spell and trigger 1 an equip spell.
ItemStats_C ItemWithSpell(int32_t spell, int32_t trigger, int32_t cooldown, int32_t category) {
  ItemStats_C rec;
  rec.m_spellId[1]       = spell;
  rec.m_spellTrigger[1]  = trigger;
  rec.m_spellCooldown[1] = cooldown;
  rec.m_spellCategory[1] = category;
  rec.m_spellCategoryCooldown[1] = -1;
  return rec;
}

class SpellHistoryTest : public testing::Test {
protected:
  void SetUp() override {
    // The clock goes in before anything reads the time, so the ticks stored in the lists come from
    // it.
    OsTimeSetMonotonicSource(TestClock);
    SetNow(BASE);
    // Column2 is the spell's category, Column133 its start-recovery category and Column134 its
    // start-recovery time. Rows without Column133 fall into start-recovery category 0, so the time
    // sent by spell 4 reaches all rows here but 6.
    m_tables.Put(g_spellDB, "Spell.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).Int("RecoveryTime", 10000);
      w.AddRow().Int("ID", 2).Int("Column2", 5).Int("CategoryRecoveryTime", 3000);
      w.AddRow().Int("ID", 3).Int("Column2", 5);
      w.AddRow().Int("ID", 4).Int("Column134", 1500);
      w.AddRow().Int("ID", 5);
      w.AddRow().Int("ID", 6).Int("Column133", 7);
      w.AddRow().Int("ID", 7);
      w.AddRow().Int("ID", 8).Int("RecoveryTime", 2000);
    });
    Spell_C_ClearHistory();
    cachetest::Items().Reset();
    s_sent.clear();
  }
  // The lists, the item cache, the services and the clock source outlive the fixture. Left in
  // place, they would carry one case's entries and time into the next test.
  void TearDown() override {
    Spell_C_ClearHistory();
    cachetest::Items().Reset();
    DBCacheSetServices(nullptr);
    OsTimeSetMonotonicSource(nullptr);
  }

  SpellTestTables m_tables;
};

}  // namespace

TEST_F(SpellHistoryTest, WhichEntryAnswers) {
  struct Case {
    const char*           name;
    // Runs after the lists are cleared and the clock is back at BASE, so Now() inside it is BASE,
    // whatever the time was when the table was built.
    std::function<void()> setup;
    int32_t               spell;
    COOLDOWN              expected;   // start relative to BASE + the case's advance
    // Milliseconds the clock moves between the setup and the query.
    uint32_t              advance;
  };
  // The entry with the latest end answers. In the second row, 20000 ms begun 5000 ago ends at BASE
  // + 15000 and beats 10000 ms begun 1000 ago, which ends at BASE + 9000. In the fourth, both end
  // at BASE + 10000 and the one added later answers. The start-recovery rows mark the border: 1499
  // ms into 1500 is still active, 1500 is not.
  const Case cases[] = {
      {"nothing to add when every value is 0",
       [] { s_spellHistory[0].Add(7, 0, Now(), 0, 0, Now(), 0, 0, 0, 0); }, 7, {false, -1, 0xFFFFFFFF, 1}, 0},
      {"the later end wins though older",
       [] { Started(1, 5000, 20000), Started(1, 1000, 10000); }, 1, {true, 20000, BASE - 5000, 1}, 0},
      {"the later end wins when newer",
       [] { Started(1, 1000, 10000), Started(1, 5000, 20000); }, 1, {true, 20000, BASE - 5000, 1}, 0},
      {"equal ends: the newer entry",
       [] { Started(1, 2000, 12000), Started(1, 0, 10000); }, 1, {true, 10000, BASE, 1}, 0},
      {"the category cooldown covers the category's other spells",
       [] { s_spellHistory[0].Add(2, 0, Now(), 0, 5, Now() - 1000, 3000, 0, 0, 0); }, 3,
       {true, 3000, BASE - 1000, 1}, 0},
      {"an item's own cooldown is not the spell's",
       [] { s_spellHistory[0].Add(8, ITEM, Now(), 2000, 0, 0, 0, 0, 0, 0); }, 8, {false, -1, 0xFFFFFFFF, 1}, 0},
      {"a held entry: start is now, enable 0",
       [] { s_spellHistory[0].Add(1, 0, 0, 10000, 0, 0, 0, 1, 0, 0); }, 1, {true, 10000, BASE + 3000, 0}, 3000},
      {"a start-recovery time covers every spell of its category",
       [] { Spell_C_AddStartRecovery(g_spellDB.GetRecord(4), Now()); }, 5, {true, 1500, BASE, 1}, 1499},
      {"and ends after its time",
       [] { Spell_C_AddStartRecovery(g_spellDB.GetRecord(4), Now()); }, 5, {false, -1, 0xFFFFFFFF, 1}, 1500},
      {"but not a spell of another start-recovery category",
       [] { Spell_C_AddStartRecovery(g_spellDB.GetRecord(4), Now()); }, 6, {false, -1, 0xFFFFFFFF, 1}, 0},
      {"an ended cooldown answers false", [] { Started(1, 0, 10000); }, 1, {false, -1, 0xFFFFFFFF, 1}, 10000},
      {"a spell without a row", [] { Started(1, 0, 10000); }, 999, {false, -1, 0xFFFFFFFF, 1}, 0},
      {"the pet's list is its own",
       [] { s_spellHistory[SPELLHISTORY_PET].Add(1, 0, Now(), 10000, 0, 0, 0, 0, 0, 0); }, 1,
       {false, -1, 0xFFFFFFFF, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spell_C_ClearHistory();
    // Takes back the advance of the case before, as the expected starts are counted from BASE.
    SetNow(BASE);
    c.setup();
    Advance(c.advance);
    COOLDOWN got = Spell(c.spell);
    EXPECT_EQ(got.active, c.expected.active);
    if (!c.expected.active)
      continue;   // what a false answer leaves in the outputs is no answer
    EXPECT_EQ(got.duration, c.expected.duration);
    EXPECT_EQ(got.start, c.expected.start);
    EXPECT_EQ(got.enable, c.expected.enable);
  }
  EXPECT_FALSE(Spell(1, 2).active) << "a third list index is refused";
  // The helper seeds enable with -1, so the 1 checked below shows that the query writes enable
  // even when it finds no row, while the duration stays as seeded.
  COOLDOWN untouched = Spell(999);
  EXPECT_EQ(untouched.duration, -1) << "without a row the outputs stay as they were";
  EXPECT_EQ(untouched.enable, 1);
  Spell_C_ClearHistory();
  // Spell 1 has a row and 999 has none; with nothing in the lists both must give the same outputs.
  for (int32_t spell : {1, 999}) {
    COOLDOWN none = Spell(spell);
    EXPECT_FALSE(none.active) << spell;
    EXPECT_EQ(none.duration, -1) << "an empty history leaves the outputs as they were";
    EXPECT_EQ(none.start, 0xFFFFFFFFu) << spell;
    EXPECT_EQ(none.enable, 1) << spell;
  }
}

TEST_F(SpellHistoryTest, AHeldCooldownStartsWhenReleasedAndGoesWhenDropped) {
  // Both start times are 0 because a held entry doesn't use them: a query counts it from the
  // current tick.
  s_spellHistory[0].Add(1, 0, 0, 10000, 5, 0, 3000, 1, 0, 0);
  EXPECT_TRUE(Spell_C_IsSpellCooldownHeld(g_spellDB.GetRecord(1), 0));
  EXPECT_TRUE(s_spellHistory[0].IsHeld(3, 0)) << "its category holds spell 3 as well";
  // Far past both the 10000 ms and the 3000 ms, so an entry counted from a fixed start would have
  // ended.
  Advance(60000);
  COOLDOWN held = Spell(1);
  EXPECT_TRUE(held.active);
  EXPECT_EQ(held.start, Now()) << "a held cooldown never runs down";
  s_spellHistory[0].Expire(Now());
  EXPECT_EQ(s_spellHistory[0].ActiveCount(), 1u) << "the sweep keeps held entries";

  uint32_t released = Now();
  // The last argument picks what happens to the held entry: 0 starts it at the given tick, 1 drops
  // it.
  s_spellHistory[0].ReleaseHold(1, released, 0);
  EXPECT_FALSE(Spell_C_IsSpellCooldownHeld(g_spellDB.GetRecord(1), 0));
  // Shorter than the category's 3000 ms, so spell 3 still has 1000 ms left and can report its
  // start below.
  Advance(2000);
  COOLDOWN running = Spell(1);
  EXPECT_EQ(running.start, released);
  EXPECT_EQ(running.enable, 1);
  EXPECT_EQ(Spell(3).start, released) << "the category's start moved too";

  // The list now has a started and a held entry of the same spell. The drop must pick by the held
  // flag and not by the spell alone, or the started one would go too.
  s_spellHistory[0].Add(1, 0, 0, 10000, 0, 0, 0, 1, 0, 0);
  s_spellHistory[0].ReleaseHold(1, Now(), 1);
  EXPECT_EQ(s_spellHistory[0].ActiveCount(), 1u) << "the dropped entry left, the started one stayed";
}

// The server sends the time left, and the query must report a full length and a start. The start
// is set back by the part already used: 10000 - 2000 puts it 8000 ms before now, and for the
// category 3000 - 1000 puts it 2000 ms back. With 15000 left of 10000 the length grows to 15000
// and the start is now. A held cooldown keeps its full 10000.
TEST_F(SpellHistoryTest, RestoredCooldownsKeepWhatTheServerSaidWasLeft) {
  struct Case {
    const char* name;
    int32_t     spell, category, c, k, held;
    int32_t     query;
    COOLDOWN    expected;
  };
  const Case cases[] = {
      {"2000 ms left of a 10000 ms recovery", 1, 0, 2000, 0, 0, 1, {true, 10000, BASE - 8000, 1}},
      {"more left than the recovery", 1, 0, 15000, 0, 0, 1, {true, 15000, BASE, 1}},
      {"a category cooldown", 2, 5, 0, 1000, 0, 3, {true, 3000, BASE - 2000, 1}},
      {"held", 1, 0, 2000, 0, 1, 1, {true, 10000, BASE, 0}},
      {"nothing left", 1, 0, 0, 0, 0, 1, {false, -1, 0xFFFFFFFF, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spell_C_ClearHistory();
    Spell_C_RestoreCooldown(c.spell, 0, c.category, c.c, c.k, c.held, 0);
    COOLDOWN got = Spell(c.query);
    EXPECT_EQ(got.active, c.expected.active);
    EXPECT_EQ(got.duration, c.expected.duration);
    EXPECT_EQ(got.start, c.expected.start);
    EXPECT_EQ(got.enable, c.expected.enable);
  }
  Spell_C_ClearHistory();
  Spell_C_RestoreCooldown(1, 0, 0, 2000, 0, 0, 2);
  Spell_C_RestoreCooldown(999, 0, 0, 2000, 0, 0, 0);
  // Both lists are summed, so an entry that landed in the wrong one would show as well.
  EXPECT_EQ(s_spellHistory[0].ActiveCount() + s_spellHistory[1].ActiveCount(), 0u)
      << "a list index past the two lists, and a spell without a row, add nothing";
}

TEST_F(SpellHistoryTest, TheSweepLeavesHeldAndRunningEntriesAndAFloodStaysBounded) {
  Started(1, 0, 1000);                                      // ends first
  s_spellHistory[0].Add(2, 0, Now(), 0, 5, Now(), 5000, 0, 0, 0);   // category still running
  Spell_C_AddStartRecovery(g_spellDB.GetRecord(4), Now());  // start-recovery still running
  // At 1200 the 1000 ms cooldown has ended, the start-recovery time has 300 ms left and the
  // category 3800 ms, so two entries remain.
  Advance(1200);
  s_spellHistory[0].Expire(Now());
  EXPECT_EQ(s_spellHistory[0].ActiveCount(), 2u);
  EXPECT_TRUE(Spell(5).active) << "a sweep never shortens a running start-recovery time";

  // Ten thousand cooldowns of 10 ms, one every 20 ms: only ended ones leave, so the list stays short.
  Spell_C_ClearHistory();
  // With 10 ms left of 10000, each entry starts 9990 ms back and has ended 10 ms before the next
  // is added. The loop never calls Expire, so the bound holds only if adding sweeps by itself.
  for (int i = 0; i < 10000; ++i) {
    Spell_C_RestoreCooldown(1, 0, 0, 10, 0, 0, 0);
    Advance(20);
  }
  EXPECT_LE(s_spellHistory[0].ActiveCount(), SPELLHISTORY_SWEEP_COUNT + 1);
  // The loop's last advance ended all of its entries, so a true answer can come from this one
  // alone.
  Spell_C_RestoreCooldown(1, 0, 0, 10, 0, 0, 0);
  EXPECT_TRUE(Spell(1).active) << "the newest entry is still there";

  // Once the free list holds entries, casting on allocates nothing.
  uint64_t allocs, frees, allocsAfter, freesAfter;
  YMemGetCallCounts(&allocs, &frees);
  // Each 1500 ms time has ended 500 ms before the next is added, so entries can be reused. The
  // allocation count is the one compared.
  for (int i = 0; i < 1000; ++i) {
    Spell_C_AddStartRecovery(g_spellDB.GetRecord(4), Now());
    Advance(2000);
  }
  YMemGetCallCounts(&allocsAfter, &freesAfter);
  EXPECT_EQ(allocsAfter, allocs);
}

TEST_F(SpellHistoryTest, ACooldownRunsAcrossTheTickWrap) {
  // The start is 2^32 - 1000. After 3000 ms the tick reads 2000, yet the unsigned difference to
  // the start is still 3000, so 7000 ms remain. The end wraps to tick 9000, which the second
  // advance reaches exactly.
  SetNow(0xFFFFFFFFu - 999);   // 1000 ms before the wrap
  Started(1, 0, 10000);
  uint32_t start = Now();
  Advance(3000);
  ASSERT_LT(Now(), start) << "the tick wrapped";
  COOLDOWN c = Spell(1);
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.start, start);
  s_spellHistory[0].Expire(Now());
  EXPECT_EQ(s_spellHistory[0].ActiveCount(), 1u);
  Advance(7000);
  EXPECT_FALSE(Spell(1).active);
  s_spellHistory[0].Expire(Now());
  EXPECT_EQ(s_spellHistory[0].ActiveCount(), 0u);
}

TEST_F(SpellHistoryTest, ItemCooldownsUseTheItemsRecord) {
  cachetest::Items().Set(ITEM, ItemWithSpell(8, 0, 6000, 9));
  cachetest::Items().Set(ITEM + 1, ItemWithSpell(8, 1, 6000, 0));   // on equip: no use spell
  cachetest::Items().Set(ITEM + 2, ItemWithSpell(5, 0, -1, 0));     // carries another spell

  // 1000 ms left of the item's 6000 puts the start 5000 ms back.
  Spell_C_RestoreCooldown(8, ITEM, 9, 1000, 0, 0, 0);
  COOLDOWN c = Item(ITEM);
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.duration, 6000) << "the item's cooldown, not the spell's 2000";
  EXPECT_EQ(c.start, BASE - 5000);
  EXPECT_FALSE(Item(ITEM + 1).active);
  EXPECT_FALSE(Spell(8).active) << "the item's entry is not the plain spell's";

  Spell_C_ClearHistory();
  // The record of this item names spell 5, so its times don't apply to spell 8 and the length
  // comes from the spell's row. After the clear this is the list's one entry, hence Head().
  Spell_C_RestoreCooldown(8, ITEM + 2, 0, 1000, 0, 0, 0);
  EXPECT_EQ(s_spellHistory[0].Head()->m_duration, 2000) << "a spell the record does not carry uses its own time";

  // The item's category replaces the spell's: a cooldown in category 9 covers the item.
  Spell_C_ClearHistory();
  // The entry belongs to spell 3 and names no item, so the shared category 9 is all that ties it
  // to the item.
  s_spellHistory[0].Add(3, 0, Now(), 0, 9, Now(), 4000, 1, 0, 0);
  EXPECT_TRUE(Spell_C_IsItemCooldownHeld(ITEM));
  c = Item(ITEM);
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.duration, 4000);
  EXPECT_EQ(c.enable, 0);
}

TEST_F(SpellHistoryTest, AnUncachedItemAsksAndSignalsWhenItsCooldownApplies) {
  ASSERT_EQ(FrameScript_Initialize(), 1);
  // Outlives the inner block and is let go after FrameScript_ClearScriptEvents, so the names stay
  // valid while the events are registered.
  std::vector<const char*> names(NUM_GAME_SCRIPT_EVENTS, nullptr);
  names[EVENT_ACTIONBAR_UPDATE_COOLDOWN] = "ACTIONBAR_UPDATE_COOLDOWN";
  names[EVENT_SPELL_UPDATE_COOLDOWN]     = "SPELL_UPDATE_COOLDOWN";
  names[EVENT_BAG_UPDATE_COOLDOWN]       = "BAG_UPDATE_COOLDOWN";
  FrameScript_SetScriptEvents(names.data(), NUM_GAME_SCRIPT_EVENTS);
  // Reads the text that the watcher's handler has gathered; an unset global gives an empty string.
  auto seen = [] {
    const char* text = nullptr;
    return FrameScript_GetGlobalString("seen", &text) ? std::string(text) : std::string();
  };
  {
    // Lives in an inner block so that it is destroyed before FrameScript_Destroy takes down the
    // script state its handler belongs to.
    EventWatcher watcher;
    watcher.SetOnEventHandler("seen = (seen or '') .. event .. ' '");
    for (uint32_t e : {EVENT_ACTIONBAR_UPDATE_COOLDOWN, EVENT_SPELL_UPDATE_COOLDOWN, EVENT_BAG_UPDATE_COOLDOWN})
      watcher.RegisterScriptEvent(names[e]);
    DBCacheSetServices(&s_cacheServices);
    // Keeps records back until Deliver(), which separates the query that asks from the arrival of
    // the answer.
    cachetest::Items().Hold(true);

    // No cooldown when the record comes: nothing is signalled.
    EXPECT_FALSE(Item(ITEM).active);
    EXPECT_EQ(s_sent, std::vector<std::string>{"86"}) << "the record is asked for";
    cachetest::Items().Set(ITEM, ItemWithSpell(8, 0, -1, 0));
    cachetest::Items().Deliver();
    EXPECT_EQ(seen(), "");

    // A cooldown that applies when the record comes: the three events.
    s_spellHistory[0].Add(8, ITEM + 1, Now(), 2000, 0, 0, 0, 0, 0, 0);
    // The cooldown is already running, but without the record the item's use spell isn't known, so
    // the answer is false until delivery.
    EXPECT_FALSE(Item(ITEM + 1).active);
    cachetest::Items().Set(ITEM + 1, ItemWithSpell(8, 0, -1, 0));
    cachetest::Items().Deliver();
    // Nothing was gathered before, so this text shows one signal of each event and their order.
    EXPECT_EQ(seen(), "ACTIONBAR_UPDATE_COOLDOWN SPELL_UPDATE_COOLDOWN BAG_UPDATE_COOLDOWN ");
    EXPECT_TRUE(Item(ITEM + 1).active);
  }
  FrameScript_ClearScriptEvents();
  FrameScript_Destroy();
}

// The query against a walk of the list itself (oldest first, later entries winning ties), after
// a random run of adds, sweeps, releases, drops and clears, so the entries it reads stay those of
// the list and in its order.
TEST_F(SpellHistoryTest, QueriesFollowTheListThroughAddsSweepsAndDrops) {
  // A plain model of the query that reads the list on every call. It looks rows up without a null
  // check, so it may be called only for spells 1 to 8, which all have one.
  auto walk = [](int32_t spell) {
    COOLDOWN c{false, -1, 0xFFFFFFFF, 1};
    const SpellRec* row = g_spellDB.GetRecord(spell);
    // Starting at now makes entries that ended earlier lose to "no cooldown" without a separate
    // test.
    uint32_t now = Now(), latest = now;
    auto test = [&](int32_t length, uint32_t from, bool held) {
      uint32_t end = (uint32_t)length + (held ? now : from);
      // The signed difference orders ticks correctly across a wrap. Equal ends pass, so a later
      // entry overwrites an earlier one. An end equal to now passes too: 700 ms begun 700 ago
      // fills the outputs while active stays false, and the query is held to the same values.
      if ((int32_t)(end - latest) < 0)
        return;
      c.duration = length, c.start = held ? now : from, c.enable = held ? 0 : 1, latest = end;
    };
    const SpellHistoryList& list = s_spellHistory[0];
    for (const SPELLHISTORY* e = list.Head(); e; e = list.Next(e)) {
      bool held = e->m_onHold != 0;
      // An item's entry is left out here but still counts through its category and start-recovery
      // time below.
      if (e->m_duration && e->m_spellID == spell && e->m_itemID == 0)
        test(e->m_duration, e->m_startTime, held);
      if (e->m_categoryDuration && e->m_category == row->m_Column2)
        test(e->m_categoryDuration, e->m_categoryStartTime, held);
      // The start-recovery time has no start of its own and runs from the entry's start.
      if (e->m_startRecoveryTime && e->m_startRecoveryCategory == row->m_Column133)
        test(e->m_startRecoveryTime, e->m_startTime, held);
    }
    c.active = latest != now;
    return c;
  };
  // A fixed seed gives the same run again in the same build, so a failing step can be reached by
  // rerunning.
  uint32_t x = 2024;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    // Drops the low bits, which repeat after short periods in a generator of this kind.
    return (x >> 12) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    // Out of 100 steps about 60 add, 15 sweep, 13 release or drop, 2 clear and 10 move the clock.
    // Clears are rare so that the list can grow long enough for order to matter.
    uint32_t op = next(100);
    int32_t  spell = 1 + (int32_t)next(8);
    if (op < 60) {
      // Lengths and starts on a 700 ms grid: many entries end together, so their order shows.
      int32_t duration = next(3) ? (int32_t)next(4) * 700 : 0;
      // A length of 1400 begun 700 ago ends together with 700 begun now, which is the tie the grid
      // produces. If all three lengths come out 0, there is nothing to add.
      s_spellHistory[0].Add(spell, next(5) ? 0 : ITEM, Now() - next(2) * 700, duration, (int32_t)next(4),
                            Now() - next(2) * 700, next(2) ? (int32_t)next(4) * 700 : 0, next(6) == 0,
                            (int32_t)next(4), next(4) ? 0 : 1400);
    } else if (op < 75) {
      s_spellHistory[0].Expire(Now());
    } else if (op < 88) {
      s_spellHistory[0].ReleaseHold(spell, Now(), (int32_t)next(2));
    } else if (op < 90) {
      s_spellHistory[0].Clear();
    } else {
      Advance(next(3) * 700);
    }
    // Asks for all eight spells after each step, so one operation that leaves the query out of
    // step with the list fails at that step. All four outputs are compared, even for inactive
    // answers.
    for (int32_t s = 1; s <= 8; ++s) {
      COOLDOWN got = Spell(s), want = walk(s);
      ASSERT_EQ(got.active, want.active) << "step " << step << " spell " << s;
      ASSERT_EQ(got.duration, want.duration) << "step " << step << " spell " << s;
      ASSERT_EQ(got.start, want.start) << "step " << step << " spell " << s;
      ASSERT_EQ(got.enable, want.enable) << "step " << step << " spell " << s;
    }
  }
}
