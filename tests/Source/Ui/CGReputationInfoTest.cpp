// The reputation window inside the shipped interface: base values from the Faction records for
// the player's race and class, the met list by name, levels and fractions at their bounds, the
// at-war mark, and hostile faction messages refused with the state kept.
#include "Source/Ui/support/SpellButtonWorld.h"

#include "Ui/CGReputationInfo.h"

using namespace spellbutton_test;

namespace {

// Masks in the Faction records have one bit per id, starting at id 1: race 1 is mask 1 and class 2
// is mask 2.
constexpr uint32_t RACE = 1, CLASS = 2;

using Bytes = std::vector<uint8_t>;

// Low byte first, as the messages carry integers: 64 becomes 64, 0, 0, 0.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back((uint8_t)(v >> (8 * i)));
}
Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes b;
  for (uint32_t w : words)
    Put32(b, w);
  return b;
}
// The initial list: count, then entries of flags and value (flags 1 for the first `visible`).
Bytes Initial(uint32_t count, uint32_t entries, uint32_t visible = 3, int32_t value = 0) {
  // The count is written apart from the entries really added, so a test can make the two disagree.
  // A proper list is 4 + 64 * 5 = 324 bytes.
  Bytes b = Words({count});
  for (uint32_t i = 0; i < entries; ++i) {
    b.push_back(i < visible ? FACTION_FLAG_VISIBLE : 0);
    Put32(b, (uint32_t)value);
  }
  return b;
}

// The message only refers to the body's bytes, which must last until the handler returns. An empty
// vector may have a null data pointer, so one static byte takes its place. The body starts
// directly after where a message id would be.
bool Deliver(bool (*handler)(CDataStore*), const Bytes& body) {
  CDataStore msg;
  static const uint8_t s_none = 0;
  msg.SetBorrowed(body.empty() ? &s_none : body.data(), (uint32_t)body.size());
  return handler(&msg);
}

// Collects what the reputation hook reports, at file scope because the hook is a lambda without
// captures.
struct LOGGED {
  std::vector<std::pair<int32_t, int32_t>> lines;   // faction, change
};
inline LOGGED s_log;

// Each test starts with 64 slots of which 0, 1 and 2 are met, all at server value 0, so the
// standings equal the base values from the records below.
class ReputationTest : public SpellButtonWorld {
protected:
  void SetUp() override {
    SpellButtonWorld::SetUp();
    CGReputationInfo::Reset();
    s_log = LOGGED{};
    REPUTATIONHOOKS hooks = {[](int32_t faction, int32_t change) { s_log.lines.push_back({faction, change}); }};
    CGReputationInfo::SetHooks(&hooks);
    // Race in the low byte, class in the next: 1 | 512 = 513. It must be set before the initial
    // list is delivered, since it chooses the base values.
    s_player.words[28] = RACE | CLASS << 8;
    Table(g_factionDB, "Faction.dbc", [](DbcWriter& w) {
      // race 1 and class 2 both match: the last triple wins
      w.AddRow().Int("ID", 10).Int("reputationIndex", 0).String("Name", 0, "Stormwind")
          .Int("ReputationRaceMask", 0, 1).Int("ReputationBase", 0, 100)
          .Int("ReputationClassMask", 1, 2).Int("ReputationBase", 1, 200)
          .Int("ReputationRaceMask", 2, 2).Int("ReputationBase", 2, 900);   // another race
      // two records for index 1: the first one's identifier and base stay
      w.AddRow().Int("ID", 11).Int("reputationIndex", 1).String("Name", 0, "aldor")
          .Int("ReputationRaceMask", 0, 1).Int("ReputationClassMask", 0, 2).Int("ReputationBase", 0, 50);
      w.AddRow().Int("ID", 12).Int("reputationIndex", 1).String("Name", 0, "Zandalar")
          .Int("ReputationRaceMask", 0, 1).Int("ReputationBase", 0, 999);
      // The race fits but class mask 4 lacks the bit of class 2. Both masks of a triple have to
      // agree, so the base stays 0.
      w.AddRow().Int("ID", 13).Int("reputationIndex", 2).String("Name", 0, "Booty Bay")
          .Int("ReputationRaceMask", 0, 1).Int("ReputationClassMask", 0, 4).Int("ReputationBase", 0, 777);
      // Slots run from 0 to 63, so this record belongs to none of them and must not show up
      // anywhere.
      w.AddRow().Int("ID", 14).Int("reputationIndex", 64).String("Name", 0, "Outside");
    });
    Enter();
    ASSERT_TRUE(Deliver(CGReputationInfo::OnInitialFactions, Initial(64, 64)));
    // Empties the event record, leaving each test with only the events it causes.
    Events();
  }
  void TearDown() override {
    CGReputationInfo::SetHooks(nullptr);
    CGReputationInfo::Reset();
    SpellButtonWorld::TearDown();
  }
  // The standing of slot 3 (no record, base 0) as the server changes it.
  void Standing(int32_t value) {
    // Slots past the first three start unmet. A changed standing makes this one visible too, which
    // is how it enters the list.
    ASSERT_TRUE(Deliver(CGReputationInfo::OnStandingChanged, Words({3, (uint32_t)value})));
  }
};

TEST_F(ReputationTest, BaseValuesComeFromTheRecordsAndTheListIsSortedByName) {
  EXPECT_EQ(Run("GetNumFactions()"), "3");
  // Level is given plus one, so 4 is level 3, which spans 0 to 300: 50 / 300 is 0.1667, and
  // Stormwind's 200 / 300 is 0.6667. Names sort without regard to case, or "aldor" would come
  // last.
  EXPECT_EQ(Run("GetFactionInfo(1)"), "aldor,4,0.16666666666667,nil");
  EXPECT_EQ(Run("GetFactionInfo(2)"), "Booty Bay,4,0,nil") << "class 4 is not the player's";
  EXPECT_EQ(Run("GetFactionInfo(3)"), "Stormwind,4,0.66666666666667,nil");
  EXPECT_EQ(CGReputationInfo::GetStanding(1), 50) << "the first record of index 1";
  EXPECT_EQ(Run("GetFactionInfo(4)"), "nil,1,0,nil");
  EXPECT_EQ(Run("GetFactionInfo(0)"), "nil,1,0,nil");
  EXPECT_EQ(Run("GetFactionInfo()"), "error: Usage: GetFactionInfo(index)");
  EXPECT_EQ(Run("FactionToggleAtWar('x')"), "error: Usage: FactionToggleAtWar(index)");
  Run("ToggleReputationFrame()");
  EXPECT_EQ(Run("ReputationBar1FactionName:GetText()"), "aldor") << "the shipped window lists it";
  EXPECT_EQ(Run("ReputationBar3FactionStanding:GetText()"), "Neutral");
  EXPECT_EQ(Run("ReputationBar4:IsShown() and 1 or 0"), "0");
  // Empties the list without waiting for a new message from the server.
  CGReputationInfo::Shutdown();
  EXPECT_EQ(CGReputationInfo::GetNumVisible(), 0u);
}

TEST_F(ReputationTest, LevelsAndFractionsAtTheirBounds) {
  // Level 0 spans -4200 to -600, so -601 gives 3599 / 3600 = 0.9997. Levels 1 to 3 are 300 wide
  // each: -301 gives 299 / 300. The top level starts at 2100 and is full at 3300. Values beyond
  // either end are held at fraction 0 or 1.
  struct ROW {
    int32_t     value;
    const char* info;   // level + 1 and fraction
  } const rows[] = {
      {0, "4,0"},         {299, "4,0.99666666666667"}, {300, "5,0"},  {-1, "3,0.99666666666667"},
      {-300, "3,0"},      {-301, "2,0.99666666666667"}, {-600, "2,0"}, {-601, "1,0.99972222222222"},
      {2100, "7,0"},      {3300, "7,1"},               {5000, "7,1"}, {-4200, "1,0"},
      {-5000, "1,0"},     {INT32_MAX, "7,1"},          {INT32_MIN, "1,0"},
  };
  for (const ROW& r : rows) {
    Standing(r.value);
    std::string info = Run("GetFactionInfo(1)");   // the unnamed slot sorts first
    // The at-war field is cut off, because all rows change the same slot and earlier drops may
    // have left the mark set.
    EXPECT_EQ(info.substr(0, info.rfind(',')), std::string(",") + r.info) << r.value;
  }
}

TEST_F(ReputationTest, ADropFromLevelTwoMarksTheFactionAtWarAndTheWindowTogglesIt) {
  // A targeted unit is needed for the reaction event, which names the unit it refreshes.
  Add(TARGET);
  CGGameUI::Target(TARGET);
  Standing(-100);   // level 3 to 2
  EXPECT_EQ(CGReputationInfo::GetFlags(3), FACTION_FLAG_VISIBLE);
  std::string events = Events();
  EXPECT_NE(events.find("UPDATE_FACTION()"), std::string::npos);
  EXPECT_NE(events.find("UNIT_FACTION(target)"), std::string::npos) << "a level change shows the reactions again";
  Standing(-200);
  EXPECT_EQ(Events().find("UNIT_FACTION"), std::string::npos) << "the same level";
  // Unlike the drop from level 3 to 2 above, leaving level 2 downwards sets the at-war mark.
  Standing(-400);   // level 2 to 1
  EXPECT_EQ(CGReputationInfo::GetFlags(3), FACTION_FLAG_VISIBLE | FACTION_FLAG_AT_WAR);
  // The hook gets the difference from the previous standing, not the new value, so 0, -100, -200,
  // -400 report -100, -100 and -200. The faction is 0 because slot 3 has no record.
  EXPECT_EQ(s_log.lines, (std::vector<std::pair<int32_t, int32_t>>{{0, -100}, {0, -100}, {0, -200}}));
  EXPECT_EQ(Run("GetFactionInfo(1)"), ",2,0.66666666666667,1");
  s_world.sent.clear();

  // Returns the new state: row 1 was at war and becomes peaceful, while Stormwind goes the other
  // way. Row 5 is past the end of the list and sends nothing.
  EXPECT_EQ(Run("FactionToggleAtWar(1)"), "nil");
  EXPECT_EQ(Run("FactionToggleAtWar(4)"), "1");   // Stormwind, slot 0
  EXPECT_EQ(Run("FactionToggleAtWar(5)"), "nil");
  ASSERT_EQ(s_world.sent.size(), 2u);
  // Four bytes of message number, four of the faction's slot and one for the new state. The slot
  // is sent, not the row: row 4 goes out as slot 0.
  EXPECT_EQ(s_world.sent[0], (Bytes{24, 1, 0, 0, 3, 0, 0, 0, 0}));
  EXPECT_EQ(s_world.sent[1], (Bytes{24, 1, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Run("GetFactionInfo(4)"), "Stormwind,4,0.66666666666667,1");

  // A faction met for the first time joins the list in name order, once.
  EXPECT_TRUE(Deliver(CGReputationInfo::OnInitialFactions, Initial(64, 64, 0)));
  EXPECT_EQ(Run("GetNumFactions()"), "0");
  // Booty Bay is met before aldor, so the name order checked below cannot come from the order of
  // arrival.
  EXPECT_TRUE(Deliver(CGReputationInfo::OnFactionVisible, Words({2})));
  EXPECT_TRUE(Deliver(CGReputationInfo::OnFactionVisible, Words({1})));
  EXPECT_NE(Events().find("UPDATE_FACTION()"), std::string::npos);
  EXPECT_TRUE(Deliver(CGReputationInfo::OnFactionVisible, Words({1})));
  EXPECT_EQ(Events(), "") << "already met";
  EXPECT_EQ(Run("GetNumFactions()"), "2");
  EXPECT_EQ(Run("GetFactionInfo(1)"), "aldor,4,0.16666666666667,nil");
}

TEST_F(ReputationTest, HostileMessagesAreRefusedWithTheStateKept) {
  // A value of 250 sets the state apart from the refused lists, which carry 0. If one were taken
  // even in part, the snapshot would show it.
  ASSERT_TRUE(Deliver(CGReputationInfo::OnInitialFactions, Initial(64, 64, 3, 250)));
  Bytes shortList = Initial(64, 64);
  shortList.pop_back();
  Bytes trailing = Initial(64, 64);
  trailing.push_back(0);
  // The lists with 63 and 65 entries agree with their own counts, so only the fixed number of 64
  // can refuse them. The others have a count without its data, a wrong length, or a slot outside 0
  // to 63.
  struct ROW {
    const char* name;
    bool        (*handler)(CDataStore*);
    Bytes       body;
  } const rows[] = {
      {"count 63", CGReputationInfo::OnInitialFactions, Initial(63, 63)},
      {"count 65", CGReputationInfo::OnInitialFactions, Initial(65, 65)},
      {"count 2^32 - 1", CGReputationInfo::OnInitialFactions, Initial(0xFFFFFFFF, 2)},
      {"one byte short", CGReputationInfo::OnInitialFactions, shortList},
      {"trailing bytes", CGReputationInfo::OnInitialFactions, trailing},
      {"no count", CGReputationInfo::OnInitialFactions, Bytes{1, 2}},
      {"visible 64", CGReputationInfo::OnFactionVisible, Words({64})},
      {"visible 2^32 - 1", CGReputationInfo::OnFactionVisible, Words({0xFFFFFFFF})},
      {"visible short", CGReputationInfo::OnFactionVisible, Bytes{5, 0}},
      {"standing 64", CGReputationInfo::OnStandingChanged, Words({64, 5})},
      {"standing 2^32 - 1", CGReputationInfo::OnStandingChanged, Words({0xFFFFFFFF, 5})},
      {"standing short", CGReputationInfo::OnStandingChanged, Words({5})},
  };
  auto snapshot = [] {
    std::vector<int64_t> s;
    // Packs standing and flags into one number. As flags stay below 256, two different pairs
    // cannot give the same value.
    for (uint32_t i = 0; i < MAX_REPUTATION_FACTIONS; ++i)
      s.push_back(CGReputationInfo::GetStanding(i) * 256 + CGReputationInfo::GetFlags(i));
    s.push_back(CGReputationInfo::GetNumVisible());
    return s;
  };
  const std::vector<int64_t> before = snapshot();
  Events();
  // All rows compare with the one snapshot taken before the loop, so a trace left by one message
  // would also fail the rows after it.
  for (const ROW& r : rows) {
    EXPECT_FALSE(Deliver(r.handler, r.body)) << r.name;
    EXPECT_EQ(snapshot(), before) << r.name;
    EXPECT_EQ(GameEvents(), "") << r.name;
  }
  EXPECT_EQ(s_log.lines.size(), 0u);
  // The extreme standings are taken and summed without overflow.
  EXPECT_TRUE(Deliver(CGReputationInfo::OnStandingChanged, Words({0, 0x7FFFFFFF})));
  // Base 200 plus the largest 32-bit value is 2147483847, which needs the 64-bit sum.
  EXPECT_EQ(CGReputationInfo::GetStanding(0), 200 + (int64_t)INT32_MAX);
  EXPECT_TRUE(Deliver(CGReputationInfo::OnStandingChanged, Words({0, 0x80000000})));
  EXPECT_EQ(CGReputationInfo::GetStanding(0), 200 + (int64_t)INT32_MIN);
  // The change is -2147483648 - 2147483647 = -4294967295, too low for the hook's 32-bit argument,
  // so it arrives as INT32_MIN. Faction 10 is the record's ID, not the slot.
  EXPECT_EQ(s_log.lines.back(), std::make_pair(10, INT32_MIN)) << "the change is clamped to the line's range";
}

}  // namespace
