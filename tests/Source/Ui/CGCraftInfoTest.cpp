// The craft window inside the shipped interface: a pet-training list over three skill lines read
// through the script functions, a list of one skill line without headers, collapsing, the
// descriptions, opening and closing, and the order of a large list with missing records.
#include "Source/Ui/support/RecipeListWorld.h"

#include <random>

using namespace recipe_test;

namespace {

// Craft types: each one is passed to CGCraftInfo::Open and is also the key of its spell list in
// s_list.crafts.
constexpr uint32_t TRAIN = 1, DISGUISE = 2;
// Bite's ranks have their ids the wrong way round, 201 for Rank 2 and 202 for Rank 1, so a list
// sorted by id would differ from the expected one.
constexpr int32_t  BITE2 = 201, BITE1 = 202, GROWL = 203, CLAW = 204, TAUNT = 205, TRAINING = 210, MASK = 220,
                   VEIL = 221;
constexpr int32_t  ORE = 2001;

// Each test starts from the same two craft lists; a test that needs another list replaces
// s_list.crafts before it calls Open.
class CraftTest : public RecipeListWorld {
protected:
  void SetUp() override {
    RecipeListWorld::SetUp();
    // Growl has no description of its own. Its second effect triggers Taunt, whose text
    // GetCraftDescription(7) is expected to return.
    Spells({{BITE2, [](DbcRow& r) { r.String("Name", 0, "Bite").String("NameSubtext", 0, "Rank 2").String("Description", 0, "Bites hard."); }},
            {BITE1, [](DbcRow& r) { r.String("Name", 0, "Bite").String("NameSubtext", 0, "Rank 1"); }},
            {GROWL, [](DbcRow& r) { r.String("Name", 0, "Growl").Int("Effect", 1, 57).Int("EffectTriggerSpell", 1, TAUNT); }},
            {CLAW, [](DbcRow& r) {
               // The reagent sits in column 2 with columns 0 and 1 empty, yet scripts must see it
               // as reagent 1 of 1: empty columns are skipped, not counted.
               r.String("Name", 0, "Claw").Int("Reagent", 2, ORE).Int("ReagentCount", 2, 2).Int("RequiresSpellFocus", 3);
             }},
            {TAUNT, [](DbcRow& r) { r.String("Name", 0, "Taunt").String("Description", 0, "Taunts."); }},
            {TRAINING, [](DbcRow& r) { r.String("Name", 0, "Beast Training"); }},
            {MASK, [](DbcRow& r) { r.String("Name", 0, "Mask"); }},
            {VEIL, [](DbcRow& r) { r.String("Name", 0, "Veil"); }}});
    // Listed out of display order on purpose. Growl gets no Ability below, so it belongs to no
    // skill line and ends up under the nameless header.
    s_list.crafts[TRAIN]       = {BITE2, GROWL, CLAW, BITE1};
    s_list.crafts[DISGUISE]    = {VEIL, MASK};
    s_list.craftSpells[TRAIN]  = TRAINING;
    s_list.skills[165]         = 45;
    Ability(BITE2, 270);
    Ability(BITE1, 270);
    Ability(CLAW, 165, 50, 40);   // mid 45: easy at 45
    Ability(MASK, 270);
    Ability(VEIL, 270);
    s_player.items[ORE] = FakeItem{ORE, 12, 0, 0, ""};
    Enter();
  }

  // Reads the list as a script would: positions run from 1 up to and including GetNumVisible, and
  // headers take a position too. Rows of a collapsed group are not visible and drop out of the
  // string.
  std::string Rows() {
    std::string out;
    for (uint32_t i = 1; i <= CGCraftInfo::GetNumVisible(); ++i)
      out += Run("GetCraftInfo(" + std::to_string(i) + ")") + ";";
    return out;
  }
};

// Positions used below: 1 header, 2 and 3 Bite, 4 header, 5 Claw, 6 nameless header, 7 Growl. The
// lower-case "beast training" comes before "Leatherworking", which a byte-wise comparison would
// reverse.
const char* const TRAIN_LIST = "beast training,header,1;Bite,Rank 1,none,nil;Bite,Rank 2,none,nil;"
                               "Leatherworking,header,1;Claw,,easy,nil;nil,header,1;Growl,,none,nil;";

TEST_F(CraftTest, ThreeSkillLinesGiveThreeHeadersAndTheScriptsReadTheRows) {
  EXPECT_EQ(Run("GetCraftButtonToken()"), "USE") << "closed";
  CGCraftInfo::Open(TRAIN);
  EXPECT_EQ(GameEvents(), "CRAFT_UPDATE();CRAFT_SHOW();");
  EXPECT_EQ(Run("CraftFrame:IsVisible()"), "1");
  EXPECT_EQ(Run("GetNumCrafts()"), "7");
  EXPECT_EQ(Rows(), TRAIN_LIST) << "a skill line without a record sorts last, its spells under a header";
  // Row 8 is one past the end and gives nils, while a missing argument is an error. For Claw,
  // "2,12" means two ore needed and twelve held.
  const std::pair<const char*, const char*> calls[] = {
      {"GetCraftButtonToken()", "TRAIN"},
      {"GetCraftName()", "Beast Training"},
      {"GetCraftInfo(8)", "nil,nil,nil,nil"},
      {"GetCraftInfo()", "error: Usage: GetCraftInfo(index)"},
      {"GetCraftIcon(2)", "Interface\\Icons\\Spell_Fire"},
      {"GetCraftIcon(1)", "nil"},
      {"GetCraftIcon()", "error: Usage: GetTradeSkillIcon(index)"},
      {"GetCraftSkillLine(2)", "beast training"},
      {"GetCraftSkillLine(7)", "nil"},
      {"GetCraftNumReagents(5)", "1"},
      {"GetCraftReagentInfo(5, 1)", "nil,nil,2,12"},
      {"GetCraftReagentInfo(5, 2)", "nil,nil,nil,nil"},
      {"GetCraftReagentInfo(5)", "error: Usage: GetCraftReagentInfo(index, reagentIndex)"},
      {"GetCraftSpellFocus(5)", "Anvil"},
      {"GetCraftSpellFocus(1)", ""},
      {"GetCraftSpellFocus()", "error: Usage: GetTradeSkillSpellFocus(index)"},
      {"GetCraftDescription(3)", "Bites hard."},
      {"GetCraftDescription(7)", "Taunts."},
      {"GetCraftDescription(2)", "nil"},
  };
  for (const auto& [call, result] : calls)
    EXPECT_EQ(Run(call), result) << call;

  // Row 5 is Claw and row 4 a header. DoCraft accepts both without an error, but the journal must
  // hold the single cast of 204.
  EXPECT_EQ(Run("SelectCraft(5)"), "");
  EXPECT_EQ(Run("GetCraftSelectionIndex()"), "5");
  EXPECT_EQ(Run("DoCraft(5)"), "");
  EXPECT_EQ(Run("DoCraft(4)"), "");
  EXPECT_EQ(Calls(), "cast 204;");
}

// What the tooltip's SetCraftSpell and SetCraftItem show of a row; their argument errors.
TEST_F(CraftTest, TheTooltipGetsACraftsSpellOrReagent) {
  CGCraftInfo::Open(TRAIN);
  // Positions here count from 0, so 4 is the row that scripts call 5. Position 3 is a header, 7 is
  // past the end and -1 before the start; all three must give 0 rather than read outside the list.
  const struct {
    int32_t position, spell, reagent1;
  } rows[] = {{4, CLAW, ORE}, {1, BITE1, 0}, {3, 0, 0}, {7, 0, 0}, {-1, 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(CGCraftInfo::GetRowSpell(r.position), r.spell) << r.position;
    EXPECT_EQ(CGCraftInfo::GetReagentItem(r.position, 1), r.reagent1) << r.position;
  }
  EXPECT_EQ(CGCraftInfo::GetReagentItem(4, 2), 0);
  EXPECT_EQ(Run("GameTooltip:SetCraftItem(5)"), "error: Invalid craft item in SetCraftItem(index, reagent)");
  EXPECT_EQ(Run("GameTooltip:SetCraftSpell()"), "error: Invalid craft in SetCraftSpell(index)");
}

TEST_F(CraftTest, OneSkillLineHasNoHeadersAndTheOpenTypeCloses) {
  CGCraftInfo::Open(DISGUISE);
  EXPECT_EQ(Run("GetNumCrafts()"), "2");
  EXPECT_EQ(Rows(), "Mask,,none,nil;Veil,,none,nil;");
  EXPECT_EQ(Run("GetCraftButtonToken()"), "DISGUISE");
  EXPECT_EQ(Run("CollapseCraftSkillLine(1)"), "error: Bad skill line in CollapseCraftSkillLine");
  // Drops the events of the first Open, so that the next check sees only what the second one
  // raises.
  Events();
  // Opening the type that is already open acts as a toggle: it closes the window and does not
  // rebuild the list.
  CGCraftInfo::Open(DISGUISE);
  EXPECT_EQ(GameEvents(), "CRAFT_CLOSE();");
  EXPECT_EQ(CGCraftInfo::GetOpenCraft(), 0);
  EXPECT_EQ(Run("CraftFrame:IsVisible()"), "nil");
  CGCraftInfo::Open(7);
  EXPECT_EQ(Run("GetCraftButtonToken()"), "USE") << "a type past the tokens";
  EXPECT_EQ(Run("GetNumCrafts()"), "0");
  EXPECT_EQ(Run("CloseCraft()"), "");
  EXPECT_EQ(CGCraftInfo::GetOpenCraft(), 0);
}

TEST_F(CraftTest, CollapsingHidesAGroupAndOpeningExpandsAgain) {
  CGCraftInfo::Open(TRAIN);
  // Row 2 is a spell and 9 lies past the seven rows; both are bad skill lines, unlike a missing
  // index, which is a usage error.
  const std::pair<const char*, const char*> errors[] = {
      {"CollapseCraftSkillLine(2)", "error: Bad skill line in CollapseCraftSkillLine"},
      {"ExpandCraftSkillLine(2)", "error: Bad skill line in ExpandCraftSkillLine"},
      {"ExpandCraftSkillLine(9)", "error: Bad skill line in ExpandCraftSkillLine"},
      {"ExpandCraftSkillLine()", "error: Usage: ExpandCraftSkillLine(index)"},
  };
  for (const auto& [call, result] : errors)
    EXPECT_EQ(Run(call), result) << call;
  Events();
  EXPECT_EQ(Run("CollapseCraftSkillLine(1)"), "");
  EXPECT_EQ(GameEvents(), "CRAFT_UPDATE();");
  // Collapsing hides the two Bite rows, 7 - 2 = 5, and moves the later rows up: Leatherworking is
  // now row 2.
  EXPECT_EQ(Rows(), "beast training,header,nil;Leatherworking,header,1;Claw,,easy,nil;nil,header,1;Growl,,none,nil;");
  CGCraftInfo::UpdateCraftList();
  EXPECT_EQ(Run("GetNumCrafts()"), "5") << "a rebuild keeps the expansion";
  // Index 0 addresses every header at once. Expanding row 2 afterwards brings back Claw alone, so
  // 3 + 1 = 4 rows.
  EXPECT_EQ(Run("CollapseCraftSkillLine(0)"), "");
  EXPECT_EQ(Rows(), "beast training,header,nil;Leatherworking,header,nil;nil,header,nil;");
  EXPECT_EQ(Run("ExpandCraftSkillLine(2)"), "");
  EXPECT_EQ(Run("GetNumCrafts()"), "4");
  // Unlike a rebuild, closing and opening again forgets the collapsed groups.
  CGCraftInfo::Close();
  CGCraftInfo::Open(TRAIN);
  EXPECT_EQ(Rows(), TRAIN_LIST);
}

// 500 spells over four skill lines (one without a record) and no ability, one in five without a
// Spell record, sort into their groups with the recorded rows in difficulty, rank and name order.
TEST_F(CraftTest, ALargeListWithMissingRecordsSortsIntoGroupOrder) {
  // A fixed seed, so a failure at some row comes back on the next run.
  std::mt19937          random(11);
  std::vector<SPELLROW> spells;
  std::vector<uint32_t> list;
  const int32_t         lines[] = {164, 165, 270, 300, 0};
  s_list.skills[164]            = 80;
  s_list.skills[270]            = 30;
  for (int32_t i = 0; i < 500; ++i) {
    int32_t spell = 6000 + i, line = lines[random() % 5];
    list.push_back((uint32_t)spell);
    if (line)
      Ability(spell, line, (int32_t)(random() % 120), (int32_t)(random() % 100));
    // The spell stays in the list, and keeps any ability it was given, but has no name or rank to
    // sort by.
    if (random() % 5 == 0)
      continue;
    std::string name = "Craft " + std::to_string(random() % 40), rank = "Rank " + std::to_string(random() % 9);
    // Captures name and rank by value, because the function runs in Spells() after both locals are
    // gone.
    spells.push_back({spell, [name, rank](DbcRow& r) { r.String("Name", 0, name.c_str()).String("NameSubtext", 0, rank.c_str()); }});
  }
  Spells(spells);
  s_list.crafts[TRAIN] = list;
  CGCraftInfo::Open(TRAIN);
  // Four skill lines plus the group without an ability make five headers; 500 spells + 5 = 505
  // rows.
  ASSERT_EQ(CGCraftInfo::GetNumSkillLines(), 5u);
  ASSERT_EQ(CGCraftInfo::GetNumVisible(), 505u);
  const std::pair<uint32_t, int32_t> heads[] = {{0, 270}, {0, 164}, {0, 165}};
  uint32_t                           seen    = 0;
  for (uint32_t i = 0; i < 505 && seen < 3; ++i)
    if (CGCraftInfo::GetRow(i)->spellId == -1)
      EXPECT_EQ(CGCraftInfo::GetRow(i)->skillLine, heads[seen++].second) << "named lines first, by name";
  EXPECT_EQ(CGCraftInfo::GetRow(0)->spellId, -1);
  for (uint32_t i = 0; i + 1 < 505; ++i) {
    const CraftInfo* a = CGCraftInfo::GetRow(i);
    const CraftInfo* b = CGCraftInfo::GetRow(i + 1);
    // A header starts a new group, so it has no order relative to the row before it.
    if (b->spellId == -1)
      continue;
    ASSERT_EQ(a->skillLine, b->skillLine) << "a group at " << i;
    const SpellRec* sb = g_spellDB.GetRecord(b->spellId);
    if (a->spellId == -1 || !sb)
      continue;
    const SpellRec* sa = g_spellDB.GetRecord(a->spellId);
    // Since b has a record, a must have one too: rows without a record sink to the end of their
    // group.
    ASSERT_NE(sa, nullptr) << "an unrecorded row before a recorded one at " << i;
    int rank = YStrCmpI(sa->m_NameSubtext.Get(), sb->m_NameSubtext.Get(), YSTR_NOBOUND);
    // Difficulty decides first, then rank, then name, all ranks and names compared as text: "Rank
    // 1" with "Craft 9" precedes "Rank 2" with "Craft 0", and "Craft 10" precedes "Craft 2". Full
    // ties may stand either way.
    bool ordered = a->difficulty < b->difficulty ||
                   (a->difficulty == b->difficulty &&
                    (rank < 0 || (rank == 0 && YStrCmpI(sa->m_Name.Get(), sb->m_Name.Get(), YSTR_NOBOUND) <= 0)));
    EXPECT_TRUE(ordered) << i;
  }
}

}  // namespace
