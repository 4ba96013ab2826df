// The skill-line ability table over a small data set: three races (race 2 without its row) and
// three classes, the pairs CharBaseInfo names, and ability rows that test every filter rule.
#include "SpellTestTables.h"

#include "Magic/MagicClient/SpellTable.h"
#include "Services/SysMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Has static storage, so the captureless callback set in SetUp can append to it. It outlives a
// single test and must be cleared for each one.
std::vector<std::string> s_warnings;

// A mask of 0 admits everyone; otherwise race or class n is tested by bit n - 1, so 0x4 stands for
// 3. A nonzero invert field turns the mask into a list of those kept out.
struct ABILITY {
  int32_t id, line, spell, raceMask, classMask, invertRace, invertClass;
};

// Table order matters: later rows for one spell win, the first row answers the skill-line scan.
const ABILITY s_abilities[] = {
    {1, 10, 100, 0, 0, 0, 0},            // every pair
    {2, 99, 101, 0, 0, 0, 0},            // its skill line has no row
    {3, 11, 102, 0, 0, 0, 0},            // line 11 admits race 3 only
    {4, 12, 103, 0, 0, 0, 0},            // line 12: inverted class mask 0
    {5, 13, 104, 0, 0, 0, 0},            // line 13: inverted race mask of all ones
    {6, 10, 105, 0, 0x2, 0, 1},          // inverted bit 1: every class but 2
    {7, 10, 100, 0x1, 0, 0, 0},          // race 1 only: the later row for race 1
    {8, 10, 106, 0x4, 0, 1, 0},          // inverted bit 2: every race but 3
    {9, 10, 100, 0, 0x4, 0, 0},          // class 3 only: no pair has it
    {10, 10, 5000, 0, 0, 0, 0},          // a spell above the largest
    {11, 10, -1, 0, 0, 0, 0},            // a negative spell
};

class SpellTableTest : public testing::Test {
protected:
  // Loads the source tables but leaves SpellTableInitialize to each test, so a test can also look
  // at the state before the ability table is built.
  void SetUp() override {
    SysMessageInitialize();
    SysMessageSetCallback([](const char* text, int32_t) { s_warnings.push_back(text); });
    // Cleared before the tables load, so a message raised from here on counts towards the two
    // warnings the lookup test expects.
    s_warnings.clear();
    m_tables.Put(g_chrRacesDB, "ChrRaces.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1);
      w.AddRow().Int("ID", 3);
    });
    m_tables.Put(g_chrClassesDB, "ChrClasses.dbc", [](DbcWriter& w) {
      for (int id : {1, 2, 3})
        w.AddRow().Int("ID", id);
    });
    m_tables.Put(g_charBaseInfoDB, "CharBaseInfo.dbc", [](DbcWriter& w) {
      // (1, 1) and (3, 2) are playable; race 2 has no row; class 9 lies past the class table.
      for (auto [race, cls] : {std::pair{1, 1}, {3, 2}, {2, 1}, {1, 9}})
        w.AddRow().Byte("RaceID", 0, (uint8_t)race).Byte("ClassID", 0, (uint8_t)cls);
    });
    m_tables.Put(g_skillLineDB, "SkillLine.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 10);
      w.AddRow().Int("ID", 11).Int("RaceMask", 0x4);
      w.AddRow().Int("ID", 12).Int("ExcludeClass", 1);
      w.AddRow().Int("ID", 13).Int("RaceMask", -1).Int("ExcludeRace", 1);
    });
    m_tables.Put(g_skillLineAbilityDB, "SkillLineAbility.dbc", [](DbcWriter& w) {
      for (const ABILITY& a : s_abilities)
        w.AddRow().Int("ID", a.id).Int("SkillLine", a.line).Int("Spell", a.spell).Int("RaceMask", a.raceMask)
            .Int("ClassMask", a.classMask).Int("ExcludeRace", a.invertRace).Int("ExcludeClass", a.invertClass);
    });
    // The largest id is 200, which puts 201 and 5000 out of bounds, while 200 itself is valid but
    // has no ability row.
    m_tables.Put(g_spellDB, "Spell.dbc", [](DbcWriter& w) {
      for (int id : {100, 101, 102, 103, 104, 105, 106, 200})
        w.AddRow().Int("ID", id);
    });
  }
  // The fixture's m_tables is destroyed only after this body, so the ability table is shut down
  // while the rows it was built from are still loaded.
  void TearDown() override {
    SpellTableShutdown();
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
  }
  // Returns 0 for "no ability", which is unambiguous because no row in s_abilities has id 0.
  static int32_t Found(uint32_t race, uint32_t cls, int32_t spell) {
    const SkillLineAbilityRec* rec = SpellTableFindAbility(race, cls, spell);
    return rec ? rec->m_ID : 0;
  }

  SpellTestTables m_tables;
};

}  // namespace

TEST_F(SpellTableTest, LooksUpTheAbilityOfEachPair) {
  SpellTableInitialize();
  struct Case {
    uint32_t    race, cls;
    int32_t     spell, ability;
    const char* why;
  };
  // Spell 100 shows the override: rows 1, 7 and 9 name it. For pair (1, 1) rows 1 and 7 pass and 7
  // is later; for (3, 2) row 7 wants race 1 and row 9 wants class 3, so row 1 stays.
  const Case cases[] = {
      {1, 1, 100, 7, "the last passing row wins"},
      {3, 2, 100, 1, "the later row does not pass for race 3"},
      {2, 1, 100, 0, "a race without its row is left out"},
      {1, 2, 100, 0, "a pair no CharBaseInfo row names is empty"},
      {1, 1, 101, 0, "an ability whose skill line is missing"},
      {3, 2, 102, 3, "the skill line's own mask admits race 3"},
      {1, 1, 102, 0, "and no other race"},
      {1, 1, 103, 4, "an inverted mask of 0 admits everything"},
      {3, 2, 104, 5, "an inverted mask of all ones admits everything"},
      {1, 1, 105, 6, "inverted bit (n - 1) leaves class 1 in"},
      {3, 2, 105, 0, "and class 2 out"},
      {1, 1, 106, 8, "inverted race bit 2 leaves race 1 in"},
      {3, 2, 106, 0, "and race 3 out"},
      {1, 1, 200, 0, "a spell no ability names"},
      {1, 1, 201, 0, "a spell id above the largest"},
      {1, 1, 5000, 0, "an ability's spell above the largest was never entered"},
      {1, 1, -1, 0, "a negative spell id"},
      {99, 1, 100, 0, "a race past the table"},
      {1, 99, 100, 0, "a class past the table"},
      {1, 9, 100, 0, "a class past the class table is never built"},
      {0, 0, 100, 0, "the pair 0, 0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Found(c.race, c.cls, c.spell), c.ability) << c.race << "/" << c.cls << " spell " << c.spell << ": " << c.why;
  EXPECT_EQ(s_warnings.size(), 2u) << "one warning for the class past the table, one for the spells outside it";
}

TEST_F(SpellTableTest, TheSkillLineScanAnswersTheFirstRowInTableOrder) {
  EXPECT_EQ(SpellTableFindSkillLineAbility(10, 100), nullptr) << "no table yet";
  SpellTableInitialize();
  struct Case {
    int32_t line, spell, ability;
  };
  const Case cases[] = {{10, 100, 1}, {11, 102, 3}, {99, 101, 2}, {10, 101, 0}, {11, 100, 0}};
  for (const Case& c : cases) {
    const SkillLineAbilityRec* rec = SpellTableFindSkillLineAbility(c.line, c.spell);
    EXPECT_EQ(rec ? rec->m_ID : 0, c.ability) << "line " << c.line << " spell " << c.spell;
  }
  SpellTableShutdown();
  EXPECT_EQ(SpellTableFindSkillLineAbility(10, 100), nullptr) << "none after shutdown";
  EXPECT_EQ(Found(1, 1, 100), 0);
  SpellTableShutdown();   // a second shutdown does nothing
  // The database tables stayed loaded through both shutdowns, so building again needs nothing but
  // this call.
  SpellTableInitialize();
  EXPECT_EQ(Found(1, 1, 100), 7) << "the next world entry builds it again";
}

TEST(SpellTableFilter, MasksInversionsAndTheBitOfRaceOrClassZero) {
  struct Case {
    uint32_t race, cls, raceMask, classMask;
    int32_t  invertRace, invertClass;
    bool     allowed;
  };
  // The bit number wraps at 32: race 0 uses bit 31 (0x80000000), and race 33 uses bit 0, the same
  // as race 1.
  const Case cases[] = {
      {1, 1, 0, 0, 0, 0, true},           {2, 1, 0x1, 0, 0, 0, false},
      {2, 1, 0x2, 0, 0, 0, true},         {1, 3, 0, 0x4, 0, 0, true},
      {1, 2, 0, 0x4, 0, 0, false},        {2, 1, 0x2, 0, 1, 0, false},
      {1, 1, 0xFFFFFFFF, 0, 1, 0, true},  {1, 1, 0, 0, 0, 1, true},
      {0, 1, 0x80000000, 0, 0, 0, true},  {0, 1, 0x1, 0, 0, 0, false},
      {33, 1, 0x1, 0, 0, 0, true},        {1, 0, 0, 0x80000000, 0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpellTableRaceClassAllowed(c.race, c.cls, c.raceMask, c.classMask, c.invertRace, c.invertClass),
              c.allowed)
        << c.race << "/" << c.cls << " masks " << std::hex << c.raceMask << " " << c.classMask;
}
