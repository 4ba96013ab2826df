// The trade-skill window inside the shipped interface: a four-recipe list in three sub-class
// groups read through the script functions, the slot and sub-class filters, collapsing, opening
// and closing by the spell, item records that arrive late, and the order of a large list with
// missing records.
#include "Source/Ui/support/RecipeListWorld.h"

#include <random>

using namespace recipe_test;

namespace {

constexpr uint32_t LINE = 164;
constexpr int32_t  RING = 101, SHIRT = 102, STONE = 103, ODD = 104;
constexpr int32_t  RING_ITEM = 1001, SHIRT_ITEM = 1002, STONE_ITEM = 1003, ODD_ITEM = 1004;
constexpr int32_t  ORE = 2001, BOLT = 2002, HAMMER = 3001;

// SetUp leaves the item records out, so a test decides whether they arrive before or after Open.
// Spells, skill rank, ability rows and ore are in place when it returns.
class TradeSkillTest : public RecipeListWorld {
protected:
  void SetUp() override {
    RecipeListWorld::SetUp();
    // A recipe's item, reagents and tools come from its Spell row. The ring takes 5 ore, and the
    // 12 held below give 12 / 5 = 2 rings, the count in its list row.
    Spells({{RING, [](DbcRow& r) {
               r.String("Name", 0, "Copper Ring").Int("EffectItemType", 0, RING_ITEM).Int("Reagent", 0, ORE)
                   .Int("ReagentCount", 0, 5).Int("RequiresSpellFocus", 3).Int("Totem", 0, HAMMER);
             }},
            {SHIRT, [](DbcRow& r) {
               // The second reagent sits in slot 3, leaving slots 1 and 2 empty. The script still
               // numbers it 2, so empty slots are skipped. No bolt is held, so the shirt's count
               // is 0 in spite of the ore.
               r.String("Name", 0, "Linen Shirt").Int("EffectItemType", 0, SHIRT_ITEM).Int("Reagent", 0, ORE)
                   .Int("ReagentCount", 0, 5).Int("Reagent", 3, BOLT).Int("ReagentCount", 3, 1);
             }},
            {STONE, [](DbcRow& r) { r.String("Name", 0, "Sharpening Stone").Int("EffectItemType", 0, STONE_ITEM); }},
            {ODD, [](DbcRow& r) { r.String("Name", 0, "Odd Thing").Int("EffectItemType", 0, ODD_ITEM); }}});
    s_list.skills[LINE]      = 100;
    s_list.tradeSkills[LINE] = {RING, SHIRT, STONE, ODD};
    // The mid value is halfway between 85 and 110, cut to 97. Rank 100 lies between that and 110,
    // which is easy; the later test at rank 120 is past 110 and gets trivial.
    Ability(RING, LINE, 110, 0);     // low 85, mid 97: easy at 100
    // The rank equals the upper value here, which already counts as trivial. STONE gets no ability
    // row at all and is still expected as optimal.
    Ability(SHIRT, LINE, 100, 90);   // trivial at 100
    Ability(ODD, LINE, 200, 150);    // optimal
    s_player.items[ORE]  = FakeItem{ORE, 12, 0, 0, ""};
    Enter();
  }

  // The first two numbers are class and sub-class, which form the groups; inventory type and level
  // follow. ORE gets no record, so its reagent line has counts but a nil name and icon.
  void CacheItems() {
    Cache(RING_ITEM, Item("Copper Ring", 4, 0, 11, 10, 7));
    Cache(SHIRT_ITEM, Item("Linen Shirt", 4, 1, 4, 8));
    Cache(STONE_ITEM, Item("Sharpening Stone", 0, 0, 0, 5));
    // Type 40 lies past the slot table, so this item falls under Created Items as type 0 does. Its
    // level of 20 puts it above the stone's 5, since both are optimal and the higher level comes
    // first.
    Cache(ODD_ITEM, Item("Odd Thing", 0, 0, 40, 20));
    Cache(BOLT, Item("Bolt", 7, 0, 0));
    Cache(HAMMER, Item("Hammer", 7, 0, 0));
  }

  std::string Rows() {
    std::string out;
    uint32_t    n = CGTradeSkillFrame::GetNumVisible();
    for (uint32_t i = 1; i <= n; ++i)
      out += Run("GetTradeSkillInfo(" + std::to_string(i) + ")") + ";";
    return out;
  }
};

// Cloth Armor is class 4, sub-class 1, and Miscellaneous is 4, 0, so headers within a class don't
// follow the sub-class number. Rows 1, 4 and 6 are headers, and the tests below rely on these
// positions.
const char* const FULL_LIST = "Consumable,header,0,1;Odd Thing,optimal,0,nil;Sharpening Stone,optimal,0,nil;"
                              "Cloth Armor,header,0,1;Linen Shirt,trivial,0,nil;"
                              "Miscellaneous,header,0,1;Copper Ring,easy,2,nil;";

TEST_F(TradeSkillTest, TheListGroupsRatesAndCountsTheRecipes) {
  CacheItems();
  CGTradeSkillFrame::Open(LINE);
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_UPDATE();TRADE_SKILL_SHOW();");
  EXPECT_EQ(Run("TradeSkillFrame:IsVisible()"), "1") << "the shipped window shows itself";
  EXPECT_EQ(Run("GetNumTradeSkills()"), "7");
  EXPECT_EQ(Rows(), FULL_LIST);
  // Positions 0 and 8 give blanks, not errors. The slot list starts with Shirt although the recipe
  // list starts with the ring and the first recipe row is a created item, so slot indices follow
  // neither order. The ring's Anvil stems from its spell focus, the Hammer from its totem item.
  const std::pair<const char*, const char*> calls[] = {
      {"GetTradeSkillLine()", "Blacksmithing"},
      {"GetTradeSkillInfo(8)", "nil,nil,0,nil"},
      {"GetTradeSkillInfo(0)", "nil,nil,0,nil"},
      {"GetTradeSkillInfo()", "error: Usage: GetTradeSkillInfo(index)"},
      {"GetTradeSkillSubClasses()", "Consumable,Cloth Armor,Miscellaneous"},
      {"GetTradeSkillInvSlots()", "Shirt,Finger,Created Items"},
      {"GetTradeSkillIcon(7)", "Interface\\Icons\\INV_Ring"},
      {"GetTradeSkillIcon(1)", "nil"},
      {"GetTradeSkillItemLink(7)", "|Hitem:1001|h[Copper Ring]|h"},
      {"GetTradeSkillNumReagents(5)", "2"},
      {"GetTradeSkillReagentInfo(5, 1)", "nil,nil,5,12"},
      {"GetTradeSkillReagentInfo(5, 2)", "Bolt,Interface\\Icons\\,1,0"},
      {"GetTradeSkillReagentInfo(5, 3)", "nil,nil,nil,nil"},
      {"GetTradeSkillReagentInfo(5)", "error: Usage: GetTradeSkillReagentInfo(index, reagentIndex)"},
      {"GetTradeSkillTools(7)", "Anvil,Hammer"},
      {"GetTradeSkillTools(3)", ""},
      {"GetTradeSkillSelectionIndex()", "0"},
  };
  for (const auto& [call, result] : calls)
    EXPECT_EQ(Run(call), result) << call;

  EXPECT_EQ(Run("SelectTradeSkill(7)"), "");
  EXPECT_EQ(Run("GetTradeSkillSelectionIndex()"), "7");
  EXPECT_EQ(Run("SelectTradeSkill(6)"), "") << "a header row selects nothing";
  EXPECT_EQ(Run("GetTradeSkillSelectionIndex()"), "0");
  EXPECT_EQ(Run("DoTradeSkill(7)"), "");
  EXPECT_EQ(Run("DoTradeSkill(6)"), "");
  EXPECT_EQ(Calls(), "cast 101;");
}

TEST_F(TradeSkillTest, SlotAndSubClassFiltersHideRowsAndEmptiedGroups) {
  CacheItems();
  CGTradeSkillFrame::Open(LINE);
  Events();
  // The second slot seen is the finger: the other groups lose every recipe and their headers.
  EXPECT_EQ(Run("SetTradeSkillInvSlotFilter(2, 1, 1)"), "");
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_UPDATE();");
  EXPECT_EQ(Rows(), "Miscellaneous,header,0,1;Copper Ring,easy,2,nil;");
  // Slots number 1 to 3 here, so 4 is out of range, while 0 asks about all slots and is nil as
  // long as one is off. Slot 1 can't go without the on/off argument, but selector 0 can, as the
  // call after this table shows.
  const std::pair<const char*, const char*> slots[] = {
      {"GetTradeSkillInvSlotFilter(2)", "1"},
      {"GetTradeSkillInvSlotFilter(1)", "nil"},
      {"GetTradeSkillInvSlotFilter(0)", "nil"},
      {"GetTradeSkillInvSlotFilter(4)", "error: Bad inv type in GetTradeSkillInvSlotFilter"},
      {"SetTradeSkillInvSlotFilter(4, 1)", "error: Bad inv slot in SetTradeSkillInvSlotFilter"},
      {"SetTradeSkillInvSlotFilter(1)", "error: Missing on//off parameter in SetTradeSkillInvSlotFilter"},
      {"SetTradeSkillInvSlotFilter({})", "error: Usage: SetTradeSkillInvSlotFilter(index [, on\\off, exclusive])"},
  };
  for (const auto& [call, result] : slots)
    EXPECT_EQ(Run(call), result) << call;
  EXPECT_EQ(Run("SetTradeSkillInvSlotFilter('0')"), "") << "a string selector; 0 is every slot";
  EXPECT_EQ(Run("GetTradeSkillInvSlotFilter(0)"), "1");
  EXPECT_EQ(Rows(), FULL_LIST);

  // Lua treats 0 as true, so hiding the group shows that the argument is read as a number. Without
  // the exclusive argument the other groups keep their state.
  EXPECT_EQ(Run("SetTradeSkillSubClassFilter(1, 0)"), "");
  EXPECT_EQ(Rows(), "Cloth Armor,header,0,1;Linen Shirt,trivial,0,nil;Miscellaneous,header,0,1;Copper Ring,easy,2,nil;");
  const std::pair<const char*, const char*> subClasses[] = {
      {"GetTradeSkillSubClassFilter(1)", "nil"},
      {"GetTradeSkillSubClassFilter(2)", "1"},
      {"GetTradeSkillSubClassFilter(0)", "nil"},
      {"GetTradeSkillSubClassFilter(4)", "error: Bad sub class in GetTradeSkillSubClassFilter"},
      {"SetTradeSkillSubClassFilter(4, 1)", "error: Bad sub class in SetTradeSkillSubClassFilter"},
      {"SetTradeSkillSubClassFilter(2)", "error: Missing on//off parameter in SetTradeSkillSubClassFilter"},
      {"SetTradeSkillSubClassFilter()", "error: Usage: SetTradeSkillSubClassFilter(index [, on\\off, exclusive])"},
  };
  for (const auto& [call, result] : subClasses)
    EXPECT_EQ(Run(call), result) << call;
  // Sub-class 3 is still Miscellaneous though Consumable is hidden: filter indices count all
  // groups of the list, not the visible headers.
  EXPECT_EQ(Run("SetTradeSkillSubClassFilter(3, 1, 1)"), "");
  EXPECT_EQ(Rows(), "Miscellaneous,header,0,1;Copper Ring,easy,2,nil;");
  EXPECT_EQ(Run("SetTradeSkillSubClassFilter(0)"), "");
  EXPECT_EQ(Rows(), FULL_LIST);
}

TEST_F(TradeSkillTest, CollapsingTakesHeaderRowsAndZeroMeansAll) {
  CacheItems();
  CGTradeSkillFrame::Open(LINE);
  // Unlike the filters, this takes a visible row number. A collapsed header stays in the list with
  // a nil flag, where a filtered group loses its header too.
  EXPECT_EQ(Run("CollapseTradeSkillSubClass(1)"), "");
  EXPECT_EQ(Rows(), "Consumable,header,0,nil;Cloth Armor,header,0,1;Linen Shirt,trivial,0,nil;"
                    "Miscellaneous,header,0,1;Copper Ring,easy,2,nil;");
  const std::pair<const char*, const char*> errors[] = {
      {"CollapseTradeSkillSubClass(3)", "error: Bad sub class in CollapseTradeSkillSubClass"},
      {"ExpandTradeSkillSubClass(3)", "error: Bad skill line in ExpandTradeSkillSubClass"},
      {"ExpandTradeSkillSubClass(99)", "error: Bad skill line in ExpandTradeSkillSubClass"},
      {"CollapseTradeSkillSubClass()", "error: Usage: CollapseTradeSkillSubClass(index)"},
  };
  for (const auto& [call, result] : errors)
    EXPECT_EQ(Run(call), result) << call;
  EXPECT_EQ(Run("CollapseTradeSkillSubClass(0)"), "");
  EXPECT_EQ(Rows(), "Consumable,header,0,nil;Cloth Armor,header,0,nil;Miscellaneous,header,0,nil;");
  EXPECT_EQ(Run("ExpandTradeSkillSubClass(2)"), "");
  EXPECT_EQ(Run("GetNumTradeSkills()"), "4");
  EXPECT_EQ(Run("ExpandTradeSkillSubClass(0)"), "");
  EXPECT_EQ(Rows(), FULL_LIST);
}

TEST_F(TradeSkillTest, TheSameSkillLineClosesAndAnUnknownOneDoesNotOpen) {
  CacheItems();
  CGTradeSkillFrame::Open(999);
  EXPECT_EQ(CGTradeSkillFrame::GetOpenSkillLine(), 0);
  EXPECT_EQ(Run("GetTradeSkillLine()"), "UNKNOWN");
  CGTradeSkillFrame::Open(LINE);
  Events();
  CGTradeSkillFrame::Open(LINE);
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_CLOSE();");
  EXPECT_EQ(CGTradeSkillFrame::GetOpenSkillLine(), 0);
  EXPECT_EQ(Run("TradeSkillFrame:IsVisible()"), "nil");
  // A skill change rebuilds the open list only.
  CGTradeSkillFrame::UpdateTradeSkillList();
  EXPECT_EQ(GameEvents(), "");
  CGTradeSkillFrame::Open(LINE);
  Events();
  s_list.skills[LINE] = 120;
  CGTradeSkillFrame::UpdateTradeSkillList();
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_UPDATE();");
  EXPECT_EQ(Run("GetTradeSkillInfo(7)"), "Copper Ring,trivial,2,nil");
  // With its recipe list gone the line stays open but empty. The rebuild raises no update: the
  // events read at the end hold the close alone.
  s_list.tradeSkills.erase(LINE);
  CGTradeSkillFrame::UpdateTradeSkillList();
  EXPECT_EQ(Run("GetNumTradeSkills()"), "0") << "no list, no rows of the list before";
  EXPECT_EQ(Run("CloseTradeSkill()"), "");
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_CLOSE();");
}

TEST_F(TradeSkillTest, LateItemRecordsCompleteTheListWithOneUpdate) {
  cachetest::Items().Hold(true);
  CacheItems();
  CGTradeSkillFrame::Open(LINE);
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_SHOW();") << "shown, but no update while records are awaited";
  // One request for each created item. The bolt and the hammer are held back too but aren't
  // awaited, so a missing reagent or tool record doesn't delay the list.
  EXPECT_EQ(CGTradeSkillFrame::GetPendingItems(), 4u);
  EXPECT_EQ(Run("GetNumTradeSkills()"), "0");
  cachetest::Items().Deliver();
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_UPDATE();");
  EXPECT_EQ(CGTradeSkillFrame::GetPendingItems(), 0u);
  EXPECT_EQ(Rows(), FULL_LIST);

  // Reopened while records are awaited, the earlier requests are withdrawn: one update.
  cachetest::Items().Reset();
  cachetest::Items().Hold(true);
  CacheItems();
  // The first half left the line open, so without this Close the next Open would shut it.
  CGTradeSkillFrame::Close();
  CGTradeSkillFrame::Open(LINE);
  CGTradeSkillFrame::Close();
  CGTradeSkillFrame::Open(LINE);
  Events();
  cachetest::Items().Deliver();
  EXPECT_EQ(GameEvents(), "TRADE_SKILL_UPDATE();");
  EXPECT_EQ(CGTradeSkillFrame::GetNumVisible(), 7u);
}

// What the tooltip's SetTradeSkillItem shows of a listed row; its argument errors.
TEST_F(TradeSkillTest, TheTooltipGetsARecipesItemOrReagent) {
  CacheItems();
  CGTradeSkillFrame::Open(LINE);
  // Positions count from 0 here, so 6 is the script's row 7. Reagent 0 means the created item and
  // 1 or 2 a reagent. A reagent past the last gives item 0 but still names the spell.
  const struct {
    int32_t position, reagent, item, spell;
  } rows[] = {
      {6, 0, RING_ITEM, RING}, {4, 2, BOLT, SHIRT}, {4, 1, ORE, SHIRT}, {4, 3, 0, SHIRT},
      {5, 0, 0, 0},   // a header row
      {7, 0, 0, 0}, {-1, 0, 0, 0},
  };
  for (const auto& r : rows) {
    int32_t spell = -1;
    EXPECT_EQ(CGTradeSkillFrame::GetRecipeItem(r.position, r.reagent, &spell), r.item) << r.position << "/" << r.reagent;
    EXPECT_EQ(spell, r.spell) << r.position;
  }
  EXPECT_EQ(Run("GameTooltip:SetTradeSkillItem()"),
            "error: Invalid trade skill item in SetTradeSkillItem(index [,reagent])");
  EXPECT_EQ(Run("GameTooltip:SetTradeSkillItem(7, 'x')"),
            "error: Invalid trade skill item in SetTradeSkillItem(index [,reagent])");
}

// Slots of created items: the overrides, the non-equipment bit and types past the table.
TEST(TradeSkillSlots, InventoryTypesGiveTheirSlotBits) {
  // Type 1 gives bit 0 and type 11 bit 10, one less than the type. Types 12, 17, 18 and 20 break
  // that pattern: 12 gives bit 12 and 20 gives bit 4. The second line of rows all ends at bit 23.
  const std::pair<int32_t, uint32_t> rows[] = {
      {1, 0x1}, {11, 0x400}, {12, 0x1000}, {18, 0x80000}, {17, 0x8000}, {20, 0x10},
      {0, 0x800000}, {24, 0x800000}, {27, 0x800000}, {40, 0x800000}, {-1, 0x800000},
  };
  for (const auto& [type, mask] : rows)
    EXPECT_EQ(TradeSkillInvSlotMask(type), mask) << type;
}

// 500 recipes over 12 groups, one in five without a Spell record, sort into their groups with
// the recorded rows in difficulty, level and name order and the unrecorded ones after them.
TEST_F(TradeSkillTest, ALargeListWithMissingRecordsSortsIntoGroupOrder) {
  std::mt19937 random(7);
  std::vector<SPELLROW> spells;
  std::vector<uint32_t> list;
  for (int32_t i = 0; i < 500; ++i) {
    int32_t spell = 5000 + i, item = 9000 + i;
    list.push_back((uint32_t)spell);
    Cache(item, Item("x", (int32_t)(random() % 3), (int32_t)(random() % 4), (int32_t)(random() % 30),
                     (int32_t)(random() % 60)));
    if (random() % 5 == 0) {
      Ability(spell, LINE, 0, 0);
      continue;   // no record
    }
    std::string name = "Recipe " + std::to_string(random() % 50);
    // The lambda runs after the loop, when this pass's variables are gone, so it captures them by
    // value.
    spells.push_back({spell, [item, name](DbcRow& r) { r.String("Name", 0, name.c_str()).Int("EffectItemType", 0, item); }});
    Ability(spell, LINE, (int32_t)(random() % 200), (int32_t)(random() % 150));
  }
  Spells(spells);
  s_list.tradeSkills[LINE] = list;
  CGTradeSkillFrame::Open(LINE);
  ASSERT_EQ(CGTradeSkillFrame::GetNumVisible(), 500u + CGTradeSkillFrame::GetNumSubClasses());
  EXPECT_EQ(CGTradeSkillFrame::GetRow(0)->spellId, -1);
  uint32_t headers = 0;
  for (uint32_t i = 0; i + 1 < CGTradeSkillFrame::GetNumVisible(); ++i) {
    const TradeSkillInfo* a = CGTradeSkillFrame::GetRow(i);
    const TradeSkillInfo* b = CGTradeSkillFrame::GetRow(i + 1);
    headers += a->spellId == -1;
    // Before a header just the classes are compared, as the groups of one class don't run by
    // sub-class number.
    if (b->spellId == -1) {
      EXPECT_LE(a->itemClass, b->itemClass) << i;
      continue;
    }
    // A header row carries its group's class and sub-class, so this holds for the first recipe
    // under it too.
    ASSERT_EQ(a->itemClass == b->itemClass && a->itemSubClass == b->itemSubClass, true) << "a group at " << i;
    const SpellRec* sa = a->spellId > 0 ? g_spellDB.GetRecord(a->spellId) : nullptr;
    const SpellRec* sb = g_spellDB.GetRecord(b->spellId);
    // Nothing is compared right after a header or when the lower row has no record. What remains
    // is a recorded lower row, so the upper one must have a record as well.
    if (a->spellId == -1 || !sb)
      continue;
    ASSERT_NE(sa, nullptr) << "an unrecorded row before a recorded one at " << i;
    bool ordered = a->difficulty < b->difficulty ||
                   (a->difficulty == b->difficulty &&
                    (a->itemLevel > b->itemLevel ||
                     (a->itemLevel == b->itemLevel && YStrCmpI(sa->m_Name.Get(), sb->m_Name.Get(), YSTR_NOBOUND) <= 0)));
    EXPECT_TRUE(ordered) << i;
  }
  // The loop counts headers among the upper rows of each pair and never sees the last row as one,
  // so this also needs the list to end with a recipe.
  EXPECT_EQ(headers, CGTradeSkillFrame::GetNumSubClasses());
}

}  // namespace
