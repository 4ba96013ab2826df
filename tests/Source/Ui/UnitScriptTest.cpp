// The unit and party script functions over real units: the active player, a creature target and
// party members in and out of view, called from Lua as the interface calls them.
#include "tests/Source/Object/PlayerFixture.h"
#include "Source/Ui/support/RecordedSends.h"
#include "Source/Ui/support/ScriptEval.h"

#include "FrameScript/FrameScript.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/PartyFrame.h"
#include "Ui/UnitScript.h"

#include <string>

using namespace unittest;

namespace {

constexpr uint64_t MEMBER_A = 0x0000000100000011ull;   // out of view
constexpr uint64_t MEMBER_B = 0x0000000100000012ull;   // out of view, not cached
// Indices into an object's field block, where a unit's own fields follow the 6 common to all
// objects. Adding 1 reaches the next of a series: the second power type, the off-hand speed, the
// second stat. The combo target is a guid and fills two fields, low half first.
constexpr uint32_t UNIT_FIELD_POWER1       = 6 + 17;
constexpr uint32_t UNIT_FIELD_COMBO_TARGET = 6 + 12;
constexpr uint32_t UNIT_FIELD_BYTES_2      = 6 + 176;
constexpr uint32_t UNIT_FIELD_BASEATTACKTIME = 6 + 134;
constexpr uint32_t UNIT_FIELD_STAT0        = 6 + 29;
constexpr uint32_t UNIT_FIELD_BASESTAT0    = 6 + 34;

class UnitScriptTest : public PlayerTest {
protected:
  // The script engine must exist before functions can be registered in it. The party and the name
  // cache are global, so both are emptied here and again in TearDown.
  void SetUp() override {
    PlayerTest::SetUp();
    FrameScript_Initialize();
    UnitScriptRegisterFunctions();
    PartyScriptRegisterFunctions();
    m_sends.Start();
    g_nameCache.Clear();
    PartyTestClear();
  }
  void TearDown() override {
    PartyTestClear();
    g_nameCache.Clear();
    m_sends.Stop();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }

  RecordedSends m_sends;

  // The results of the Lua expression joined by ",", or "error: <text>".
  static std::string Eval(const std::string& expression) { return ScriptEval(expression); }
  // Leaves a result that is no error untouched. Otherwise it cuts everything through "]:1: ", or
  // just the leading "error: " when no position is given, so both forms compare equal.
  static std::string ErrorText(const std::string& got) {
    if (got.rfind("error: ", 0) != 0)
      return got;
    size_t where = got.find("]:1: ");   // the chunk's position
    return where == std::string::npos ? got.substr(7) : got.substr(where + 5);
  }
  static size_t SentCount(uint32_t id) {
    size_t n = 0;
    // The comparison counts as 1 or 0, so the sum is the number of messages with this id.
    for (const SENTMSG& m : s_sentMessages)
      n += m.id == id;
    return n;
  }
  // The player (a warrior with 500 rage in tenths), a creature target shown dead by its flags, an
  // out-of-view member with its reported state and a member in view.
  void World() {
    // The first field packs one value per byte: race 1, class 1 and, in the top byte, power type
    // 1. The low byte of UNIT_FIELD_BYTES_2 holds the 3 that GetComboPoints() answers.
    Active({{UNIT_FIELD_BYTES_0, 1u | 1u << 8 | 1u << 24}, {UNIT_FIELD_POWER1 + 1, 500}, {UNIT_FIELD_LEVEL, 12},
            {UNIT_FIELD_COMBO_TARGET, Lo(UNIT_A)}, {UNIT_FIELD_COMBO_TARGET + 1, Hi(UNIT_A)},
            {UNIT_FIELD_BYTES_2, 3}, {UNIT_FIELD_BASEATTACKTIME, 2000}, {UNIT_FIELD_BASEATTACKTIME + 1, 1500},
            {UNIT_FIELD_STAT0 + 1, 25}, {UNIT_FIELD_BASESTAT0 + 1, 20}});
    CreateUnit(UNIT_A, 1, {{UNIT_FIELD_FLAGS, 0x4000}}, 80);
    CreatePlayer(OTHER, {}, 0);
    CacheName(MEMBER_A, "Anna");
    // The order decides the Lua names: MEMBER_A becomes party1 and OTHER party2, leaving party3
    // and party4 empty.
    CGPartyFrame::AddMember(MEMBER_A, 1);
    CGPartyFrame::AddMember(OTHER, 1);
    CGPartyMemberInfo* a = CGPartyFrame::GetPartyMemberInfo(MEMBER_A);
    // Edits the party's own record through its pointer. Power type 1 is kept in tenths here too,
    // so 300 of 1000 reads as 30 of 100.
    a->health = 42, a->maxHealth = 60, a->powerType = 1, a->power = 300, a->maxPower = 1000, a->level = 9;
  }
};

struct Row {
  const char* call;
  const char* result;
};

// Takes the evaluator as a parameter because Eval is a protected member of the fixture, which only
// the tests themselves can reach.
void Check(const Row* rows, size_t count, std::string (*eval)(const std::string&)) {
  for (size_t i = 0; i < count; ++i)
    EXPECT_EQ(eval(rows[i].call), rows[i].result) << rows[i].call;
}

// ---- the unit functions ---------------------------------------------------------------------------------
TEST_F(UnitScriptTest, UnitsInViewOutOfViewAndMissing) {
  World();
  // Has to come before a target is set, while both tokens still name nothing.
  EXPECT_EQ(Eval("UnitIsUnit('target', 'mouseover')"), "1") << "two tokens that name nothing are equal";
  CGGameUI::Target(UNIT_A);
  // The derived values come from World(): stat 2 is 25 with a base of 20, hence "20,5", and an
  // attack time of 2000 milliseconds reads as 2 seconds. A member out of view has no fields to
  // read, so stats and damage are zeros.
  const Row rows[] = {
      {"UnitHealth('target')", "0"},                    // flag 0x4000: shown dead whatever the field says
      {"UnitIsDead('target')", "1"},
      {"UnitHealth('player')", "100"},
      {"UnitHealth('party1')", "42"},                   // out of view: the party's record
      {"UnitHealthMax('party1')", "60"},
      {"UnitMana('player')", "50"},                     // rage in tenths
      {"UnitMana('party1')", "30"},
      {"UnitManaMax('party1')", "100"},
      {"UnitPowerType('player')", "1"},
      {"UnitLevel('party1')", "9"},
      {"UnitSex('party1')", "nil"},
      {"UnitIsConnected('party1')", "1"},
      {"UnitIsDead('party1')", "nil"},
      {"UnitExists('party1')", "1"},
      {"UnitExists('party3')", "nil"},
      {"UnitInParty('party2')", "1"},
      {"UnitIsPlayer('party1')", "1"},
      {"UnitIsFriend('player', 'party1')", "1"},        // a member out of view is a friend
      {"UnitIsFriend('party1', 'player')", "1"},
      {"UnitIsEnemy('player', 'party1')", "nil"},
      {"UnitReaction('player', 'party1')", "nil"},      // needs both in view
      {"UnitName('party1')", "Anna"},
      {"UnitName('party3')", ""},
      {"UnitXP('target')", "0"},
      {"UnitStat('player', 2)", "20,5"},
      {"UnitStat('party1', 2)", "0,0"},
      {"UnitDamage('party1')", "0,0,0,0,0,0,0,0"},
      {"UnitAttackSpeed('player')", "2,nil"},           // no off-hand weapon
      {"UnitAttackSpeed('target')", "0,nil"},
      {"UnitResistance('party1', 0)", "0,0,0,0"},
      {"GetComboPoints()", "3"},
      {"IsInGuild()", "nil"},
      {"UnitMoney('party1')", "0"},
  };
  Check(rows, sizeof rows / sizeof rows[0], Eval);
  // The combo target field still names UNIT_A, so the 3 points no longer count once someone else
  // is targeted.
  CGGameUI::Target(OTHER);
  EXPECT_EQ(Eval("GetComboPoints()"), "0") << "the combo target is no longer the target";
}

TEST_F(UnitScriptTest, UsageAndIndexErrors) {
  World();
  // Stats count from 1 and resistances from 0, so 0 is refused only by UnitStat. A missing
  // argument gives the usage text, and a number outside the range gives the index error.
  const Row rows[] = {
      {"UnitStat('player', 6)", "Invalid stat index in UnitStat"},
      {"UnitStat('player', 0)", "Invalid stat index in UnitStat"},
      {"UnitResistance('player', 6)", "Invalid resistance index in UnitResistance"},
      {"UnitResistance('player', -1)", "Invalid resistance index in UnitResistance"},
      {"UnitResistance('player')", "Usage: UnitResistance(\"unit\", resistance)"},
      {"UnitStat()", "Usage: UnitStat(\"unit\", resistance)"},
      {"UnitIsUnit('player')", "Usage: UnitIsUnit(\"unit\", \"otherUnit\")"},
      {"UnitIsFriend(nil, 'player')", "Usage: UnitIsFriend(\"unit\", \"otherUnit\")"},
      {"UnitHealth()", "Usage: UnitHealth(\"unit\")"},
      {"UnitIsConnected()", "Usage: UnitIsConnected(\"unit\")"},
      {"UnitName(5)", "Usage: UnitName(\"unit\")"},
      {"UnitHealth('foo')", "Unknown unit name: foo"},
      {"SetPortraitTexture(5, 'player')", "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ErrorText(Eval(r.call)), r.result) << r.call;
}

TEST_F(UnitScriptTest, RaceAndClassFromTheTablesAndThePartyRecord) {
  DbcWriter races = Writer("ChrRaces.dbc");
  races.AddRow().Int("ID", 1).String("Name", "Human");
  PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
  DbcWriter classes = Writer("ChrClasses.dbc");
  classes.AddRow().Int("ID", 1).String("Name", "Warrior");
  classes.AddRow().Int("ID", 4).String("Name", "Rogue");
  PutTable("ChrClasses.dbc", &g_chrClassesDB, classes);
  World();
  // Set after World(), which is what puts the member into the party. The record gives a class but
  // the race stays nil, as no unit is in view to read it from.
  CGPartyFrame::GetPartyMemberInfo(MEMBER_A)->classId = 4;
  const Row rows[] = {
      {"UnitRace('player')", "Human"},  {"UnitClass('player')", "Warrior"},
      {"UnitRace('party1')", "nil"},    {"UnitClass('party1')", "Rogue"},   // out of view: the record's class
      {"UnitClass('party4')", "nil"},
  };
  Check(rows, sizeof rows / sizeof rows[0], Eval);
}

TEST_F(UnitScriptTest, TheOffHandSpeedNeedsAWeaponInTheOffHand) {
  const struct {
    uint32_t    inventoryType;   // 13 a one-handed weapon (class 2), 14 a shield (class 4)
    const char* speeds;
  } cases[] = {{13, "2,1.5"}, {14, "2,nil"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inventoryType);
    SetRecords({{16, Record(c.inventoryType, 5)}});
    // Both cases carry the same off-hand time of 1500, so the difference in the answer comes from
    // the item in slot 16 alone.
    Fields speeds = {{UNIT_FIELD_BASEATTACKTIME, 2000}, {UNIT_FIELD_BASEATTACKTIME + 1, 1500}};
    ASSERT_EQ(Update(Dressed(PLAYER, {{16, ITEM_BASE + 16}}, 39, 1, speeds)), 1) << ClntObjMgrLastUpdateError();
    EXPECT_EQ(Eval("UnitAttackSpeed('player')"), c.speeds);
    // Player and item are removed so that the next case can create the same guids afresh with a
    // different record.
    Destroy(PLAYER);
    Destroy(ITEM_BASE + 16);
  }
}

TEST_F(UnitScriptTest, APartyRecordsPowerTypePastTheTableUsesDivisorOne) {
  World();
  CGPartyMemberInfo* a = CGPartyFrame::GetPartyMemberInfo(MEMBER_A);
  // A power type of 200 has no entry in the divisor table. Dividing by 1 gives back the full 77,
  // where rage would have given 7.7.
  a->powerType = 200, a->power = 77;
  EXPECT_EQ(Eval("UnitMana('party1')"), "77");
  a->maxHealth = 60, a->health = 0;
  EXPECT_EQ(Eval("UnitIsDead('party1')"), "1");
  a->online = 0;
  EXPECT_EQ(Eval("UnitIsConnected('party1')"), "nil");
}

TEST_F(UnitScriptTest, AnUncachedNameIsAskedForAndItsArrivalUpdatesTheUnit) {
  World();
  // World() has already filled two slots, so this member is party3. Its name is not cached, which
  // the first UnitName() needs in order to ask for it.
  CGPartyFrame::AddMember(MEMBER_B, 1);
  s_journal.clear();
  EXPECT_EQ(Eval("UnitName('party3')"), "");
  EXPECT_EQ(Eval("UnitName('party3')"), "");
  // The name's arrival is what raises the update. Two questions were asked, yet the journal must
  // show one update for this guid.
  CacheName(MEMBER_B, "Bert");
  EXPECT_EQ(JournalCount("CGGameUI::UpdateUnitName(0x0000000100000012)"), 1u) << "once, however often it was asked";
  EXPECT_EQ(Eval("UnitName('party3')"), "Bert");
}

// ---- the party ------------------------------------------------------------------------------------------
TEST_F(UnitScriptTest, PartyMembersLeaderAndLootMethod) {
  Active();
  EXPECT_EQ(Eval("GetLootMethod()"), "freeforall,nil") << "no party";
  EXPECT_EQ(Eval("GetNumPartyMembers()"), "0");
  CGPartyFrame::AddMember(MEMBER_A, 1);
  CGPartyFrame::AddMember(MEMBER_B, 1);
  // An empty slot within 1 to 4 answers nil, whereas 5 or a word is a usage error. The leader
  // index is 0 while nobody leads.
  const Row rows[] = {
      {"GetNumPartyMembers()", "2"},
      {"GetPartyMember(2)", "1"},
      {"GetPartyMember(3)", "nil"},
      {"GetPartyMember(5)", "error: Usage: GetPartyMember(1-4)"},
      {"GetPartyMember('x')", "error: Usage: GetPartyMember(1-4)"},
      {"GetPartyLeaderIndex()", "0"},
  };
  // Both sides go through ErrorText() because the expected texts carry the "error: " prefix as
  // well.
  for (const Row& r : rows)
    EXPECT_EQ(ErrorText(Eval(r.call)), ErrorText(r.result)) << r.call;

  s_journal.clear();
  CGPartyFrame::SetLeader(MEMBER_B);
  CGPartyFrame::SetLeader(MEMBER_B);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(210)"), 1u) << "the same leader again raises nothing";
  EXPECT_EQ(Eval("GetPartyLeaderIndex()"), "2");
  EXPECT_EQ(Eval("IsPartyLeader()"), "nil");
  // With the player leading, the index is 0, the same as with no leader at all. Only
  // IsPartyLeader() tells the two apart.
  CGPartyFrame::SetLeader(PLAYER);
  EXPECT_EQ(Eval("GetPartyLeaderIndex()"), "0");
  EXPECT_EQ(Eval("IsPartyLeader()"), "1");

  CGPartyFrame::SetLootMethod(PARTYLOOT_MASTER, PLAYER);
  EXPECT_EQ(Eval("GetLootMethod()"), "master,0") << "the player as loot master";
  CGPartyFrame::SetLootMethod(PARTYLOOT_ROUNDROBIN, MEMBER_B);
  EXPECT_EQ(Eval("GetLootMethod()"), "roundrobin,2");
  // An unknown method and a guid that is nobody in the party: the method reads "ERROR!" and the
  // master nil.
  CGPartyFrame::SetLootMethod(7, 0x999);
  EXPECT_EQ(Eval("GetLootMethod()"), "ERROR!,nil");
}

TEST_F(UnitScriptTest, SetLootMethodChecksAndSends) {
  Active();
  s_journal.clear();
  // The checks are met one after another: being in a group, leading it, a known method, and for
  // master loot the name of a member. Each step below removes one obstacle to reach the next.
  Eval("SetLootMethod('master', 'Anna')");
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NOT_IN_GROUP"), 1u);
  CGPartyFrame::AddMember(MEMBER_A, 1);
  // The master is found by comparing names in the cache, so without this entry the later call
  // could not match Anna.
  CacheName(MEMBER_A, "Anna");
  CGPartyFrame::SetLeader(MEMBER_A);
  Eval("SetLootMethod('master', 'Anna')");
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NOT_LEADER"), 1u);
  CGPartyFrame::SetLeader(PLAYER);
  EXPECT_EQ(ErrorText(Eval("SetLootMethod('bogus')")), "Invalid loot method");
  EXPECT_EQ(ErrorText(Eval("SetLootMethod(5)")), "Usage: SetLootMethod(\"method\" [,master])");
  Eval("SetLootMethod('master', '')");
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPECIFY_MASTER_LOOTER"), 1u);
  Eval("SetLootMethod('master', 'Nobody')");
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_TARGET_NOT_IN_GROUP_S, \"Nobody\")"), 1u);
  s_sentMessages.clear();
  Eval("SetLootMethod('MASTER', 'anna')");
  ASSERT_EQ(SentCount(122), 1u) << "a member's cached name, case ignored";
  // The body is the method's number followed by the master's guid, low half first.
  EXPECT_EQ(s_sentMessages.back().body, Bytes<uint32_t>({2, Lo(MEMBER_A), Hi(MEMBER_A)}));
  Eval("SetLootMethod('roundrobin', 'Anna')");
  EXPECT_EQ(s_sentMessages.back().body, Bytes<uint32_t>({1, 0, 0})) << "no master for the other methods";
}

TEST_F(UnitScriptTest, LootMethodChangesShowTheirErrors) {
  CacheName(MEMBER_A, "Anna");
  s_journal.clear();
  CGPartyFrame::SetLootMethod(PARTYLOOT_MASTER, MEMBER_A);
  // Repeats the same setting on purpose: the messages must not appear again, while the event is
  // raised both times.
  CGPartyFrame::SetLootMethod(PARTYLOOT_MASTER, MEMBER_A);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SET_LOOT_MASTER"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NEW_LOOT_MASTER_S, \"Anna\")"), 1u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(213)"), 2u) << "raised in any case";
  CGPartyFrame::SetLootMethod(9, 0);
  // The text is the beginning of ERR_SET_LOOT_MASTER too, so the single hit is the message from
  // the first change and method 9 has added none.
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SET_LOOT"), 1u) << "an unknown method shows nothing";
}

TEST_F(UnitScriptTest, LookingForGroupIsSentOncePerChangeAndTheServersValueEchoed) {
  Active();
  s_sentMessages.clear();
  Eval("SetLookingForGroup(1)");
  Eval("SetLookingForGroup(1)");
  EXPECT_EQ(SentCount(497), 1u);
  EXPECT_EQ(Eval("GetLookingForGroup()"), "1");
  // The text 'false' and a missing argument both mean off, so only the first of these two calls
  // changes anything and the total rises from 1 to 2.
  Eval("SetLookingForGroup('false')");
  Eval("SetLookingForGroup()");
  EXPECT_EQ(SentCount(497), 2u);
  EXPECT_EQ(s_sentMessages.back().body, Bytes<uint32_t>({0}));

  // The cases build on one another and on the value 0 left above: 1 differs and is echoed, then 1
  // again matches and sends nothing. Their order must be kept.
  struct Case {
    const char*          what;
    std::vector<uint8_t> body;
    int                  result;
    size_t               sent;
  } const cases[] = {
      {"the server's differing value is echoed", Bytes<uint32_t>({1}), 1, 1},
      {"the same value sends nothing", Bytes<uint32_t>({1}), 1, 0},
      {"a short body is refused", {1, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s_sentMessages.clear();
    s_journal.clear();
    CDataStore msg;
    // The message reads straight from the case's bytes, which outlive it because the table lasts
    // for the whole test.
    msg.SetBorrowed(c.body.data(), (uint32_t)c.body.size());
    EXPECT_EQ(CGPartyFrame::OnLookingForGroupMessage(&msg), c.result);
    EXPECT_EQ(SentCount(497), c.sent);
    // A handled message returns 1 and raises the event once even if the value is unchanged, and a
    // refused one returns 0 and raises none, so the result doubles as the expected count.
    EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(372)"), (size_t)c.result);
  }
  s_sentMessages.clear();
  CGPartyFrame::OnEnterWorld();
  ASSERT_EQ(SentCount(496), 1u);
  EXPECT_TRUE(s_sentMessages.back().body.empty());
}

TEST_F(UnitScriptTest, MembersComeAndGoWithTheirEvents) {
  Active();
  s_journal.clear();
  // Five members are offered for four slots. The last is dropped without an event, so 209 is
  // counted four times.
  for (uint64_t g : {MEMBER_A, MEMBER_B, OTHER, (uint64_t)0x21, (uint64_t)0x22})
    CGPartyFrame::AddMember(g, 1);
  EXPECT_EQ(CGPartyFrame::GetNumPartyMembers(), 4u) << "a fifth member has no slot";
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(209)"), 4u);
  CGPartyFrame::SetLeader(OTHER);
  // This index counts from 0 and gives -1 for no leader, unlike the Lua function, which counts
  // from 1 and gives 0.
  EXPECT_EQ(CGPartyFrame::GetLeaderIndex(), 2);
  // Removing a member leaves a gap and does not move the others up, so OTHER keeps its slot and
  // the next member added fills index 1.
  CGPartyFrame::RemoveMember(MEMBER_B);
  EXPECT_EQ(CGPartyFrame::GetMemberGUID(1), 0u);
  CGPartyFrame::AddMember(0x22, 0);
  EXPECT_EQ(CGPartyFrame::GetMemberGUID(1), 0x22u) << "the first empty slot";
  s_journal.clear();
  CGPartyFrame::SetMemberEnabled(OTHER, 0);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(212, 3)"), 1u);
  // A member who becomes the active player can no longer be in their own party list. OTHER leaves
  // its slot, and the leader it was no longer has an index there.
  PartyFrameOnActivePlayerChanged(OTHER);
  EXPECT_FALSE(CGPartyFrame::IsPlayerOrPartyMember(OTHER));
  EXPECT_EQ(CGPartyFrame::GetLeaderIndex(), -1);
  EXPECT_TRUE(CGPartyFrame::IsPlayerOrPartyMember(PLAYER));
  // Clears the leader along with the slots, so no guid remains from the old party.
  CGPartyFrame::ClearParty();
  EXPECT_EQ(CGPartyFrame::GetNumPartyMembers(), 0u);
  EXPECT_EQ(CGPartyFrame::GetLeader(), 0u);
}

}  // namespace
