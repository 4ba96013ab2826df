// The game tooltip's spell and buff texts over the shipped interface, written tables and generated
// global strings: cast and recast times at their limits, ranges, costs, reagents with counts and
// reagents that must be asked for first (the tooltip stays empty until the last reply), action
// buttons, required equipment, the cooldown line, buff colours and unknown spells.
#include "Source/Ui/support/GameUiWorld.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/SimpleFrameRegistry.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Source/DB/DBTestFiles.h"
#include "Ui/CGTooltip.h"

#include <string>

using namespace gameui_test;

namespace {

constexpr uint64_t PLAYER = 0x42;
// SetUp caches Dust and Gem, while Ore and Rod stay uncached until a test stores them as a reply.
constexpr int32_t  DUST = 800, GEM = 801, ORE = 802, ROD = 803;

enum : int32_t {
  FIREBALL = 100,   // cast 60000, recast 4001, range 0-30, mana 20, two reagents
  FROSTBOLT,        // recast 4000, range 8-30
  RITUAL,           // two reagents that are not cached
  CLEAVE,           // rage 150, needs a sword; recast 120000
  SHIELD,           // three effects for the buff text
  OTHER,            // one more reagent that is not cached
};

// SPELL_RANGE takes a string, not a number, because a range can read "30" or "8-30". The time
// formats with %d show whole units, those with %.1f show tenths.
const std::pair<const char*, const char*> s_strings[] = {
    {"SPELL_CAST_TIME_MIN", "%.1f min cast"},
    {"SPELL_CAST_TIME_SEC", "%.1f sec cast"},
    {"SPELL_CAST_TIME_INSTANT", "Instant"},
    {"SPELL_RECAST_TIME_SEC", "%d sec cooldown"},
    {"SPELL_RECAST_TIME_MIN", "%d min cooldown"},
    {"SPELL_RANGE", "%s yd range"},
    {"MANA_COST", "%d Mana"},
    {"RAGE_COST", "%d Rage"},
    {"SPELL_REAGENTS", "Reagents: %s"},
    {"SPELL_EQUIPPED_ITEM", "Requires %s"},
    {"SPELL_EQUIPPED_ITEM_NOSPACE", "Requires:%s"},
    {"ITEM_COOLDOWN_TIME", "Cooldown remaining: %d min"},
    {"ITEM_COOLDOWN_TIME_SEC", "Cooldown remaining: %d sec"},
    {"SPELL_AURA_22_GEN", "Resisting %s"},
    {"SPELL_SCHOOL2_NAME", "Fire"},
};

// Runs the tooltip inside the whole game interface, with one player who wears nothing. Tables and
// cached items are in place before the interface starts, and the texts are replaced after it.
class TooltipSpellTest : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    // An ofstream does not create missing directories, so without this the tables would not be
    // written.
    std::filesystem::create_directories(m_dir.File("DBFilesClient"));
    DbcWriter spells = TableWriter("Spell.dbc");
    // The indexes point into the tables below: cast time 1 is 60000 ms and range 2 is 30 yards.
    // The recast is one millisecond over the 4000 that is still hidden.
    spells.AddRow().Int("ID", FIREBALL).String("Name", 0, "Fireball").String("NameSubtext", 0, "Rank 2")
        .Int("CastingTimeIndex", 1).Int("RecoveryTime", 4001).Int("RangeIndex", 2).Int("ManaCost", 20)
        .Int("Reagent", 0, DUST).Int("ReagentCount", 0, 1).Int("Reagent", 1, GEM).Int("ReagentCount", 1, 2)
        .Int("EquippedItemClass", -1).Int("Effect", 0, 2);
    spells.AddRow().Int("ID", FROSTBOLT).String("Name", 0, "Frostbolt").Int("CategoryRecoveryTime", 4000)
        .Int("RangeIndex", 3).Int("EquippedItemClass", -1).Int("Effect", 0, 2);
    // Reagent slot 1 stays empty between slots 0 and 2, so the list has to step over a gap instead
    // of stopping at it.
    spells.AddRow().Int("ID", RITUAL).String("Name", 0, "Ritual").Int("Reagent", 0, ORE).Int("Reagent", 2, ROD)
        .Int("EquippedItemClass", -1).Int("Effect", 0, 3);
    // Power type 1 is rage, stored in tenths: 150 is shown as 15. Mask 0x80 is bit 7, so Swords
    // alone will do.
    spells.AddRow().Int("ID", CLEAVE).String("Name", 0, "Cleave").Int("PowerType", 1).Int("ManaCost", 150)
        .Int("RecoveryTime", 120000).Int("EquippedItemClass", 2).Int("EquippedItemSubClassMask", 0x80)
        .Int("Effect", 0, 2);
    // Both effects have the same aura and value, so their buff lines have the same text and differ
    // in colour alone.
    spells.AddRow().Int("ID", SHIELD).String("Name", 0, "Shield").Int("School", 2).Int("Effect", 0, 6)
        .Int("EffectAura", 0, 22).Int("EffectMiscValue", 0, 2).Int("Effect", 1, 6).Int("EffectAura", 1, 22)
        .Int("EffectMiscValue", 1, 2).Int("EquippedItemClass", -1);
    spells.AddRow().Int("ID", OTHER).String("Name", 0, "Other").Int("Reagent", 0, 900).Int("EquippedItemClass", -1)
        .Int("Effect", 0, 3);
    Put("Spell.dbc", spells.Build());
    DbcWriter times = TableWriter("SpellCastTimes.dbc");
    times.AddRow().Int("ID", 1).Int("Base", 60000).Int("Minimum", 0);
    Put("SpellCastTimes.dbc", times.Build());
    DbcWriter ranges = TableWriter("SpellRange.dbc");
    ranges.AddRow().Int("ID", 1).Float("RangeMax", 0.0f);
    ranges.AddRow().Int("ID", 2).Float("RangeMax", 30.0f);
    ranges.AddRow().Int("ID", 3).Float("RangeMin", 8.0f).Float("RangeMax", 30.0f);
    Put("SpellRange.dbc", ranges.Build());
    DbcWriter subclasses = TableWriter("ItemSubClass.dbc");
    subclasses.AddRow().Int("classID", 2).Int("subClassID", 7).String("displayName", 0, "Swords");
    subclasses.AddRow().Int("classID", 2).Int("subClassID", 8).String("displayName", 0, "Maces");
    Put("ItemSubClass.dbc", subclasses.Build());
    DbcWriter auras = TableWriter("SpellAuraNames.dbc");
    // Row 22 gets the name SPELL_AURA_22, which with _GEN added is the key of the "Resisting %s"
    // text above.
    for (int32_t t = 0; t < (int32_t)SPELL_NUM_AURA_TYPES; ++t)
      auras.AddRow().Int("EnumID", t).String("EnumName", "SPELL_AURA_" + std::to_string(t));
    Put("SpellAuraNames.dbc", auras.Build());
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one to be deduced.
    for (auto load : {+[] { g_spellDB.Load(); }, +[] { g_spellCastTimesDB.Load(); }, +[] { g_spellRangeDB.Load(); },
                      +[] { g_itemSubClassDB.Load(); }, +[] { g_spellAuraNamesDB.Load(); }})
      load();
    SpellVisualsInitAnimNames();
    Item(DUST, "Dust");
    Item(GEM, "Gem");
    AddPlayer(PLAYER);
    CGGameUI::Initialize();
    ASSERT_TRUE(CGGameUI::IsLoaded());
    // Set after Initialize, so that these are the last texts stored under their names before a
    // test reads them.
    for (const auto& [key, text] : s_strings)
      FrameScript_SetGlobalString(key, text);
    m_tooltip = CGTooltip::GetTooltip();
    ASSERT_NE(m_tooltip, nullptr);
    m_tooltip->SetOwner(SimpleFrameRegistry_GetFrame("UIParent", 0), TOOLTIP_ANCHOR_LEFT, 0.0f);
  }
  void TearDown() override {
    SpellVisualsShutdown();
    // The cache is global. Left filled, it would hold Ore and Rod for a later test that counts on
    // them being uncached.
    g_itemStatsCache.Clear();
    for (auto unload : {+[] { g_spellDB.Unload(); }, +[] { g_spellCastTimesDB.Unload(); },
                        +[] { g_spellRangeDB.Unload(); }, +[] { g_itemSubClassDB.Unload(); },
                        +[] { g_spellAuraNamesDB.Unload(); }})
      unload();
    GameUiWorld::TearDown();
  }

  void Put(const std::string& file, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // rescan finds it.
    std::ofstream(m_dir.File("DBFilesClient/" + file), std::ios::binary)
        .write((const char*)bytes.data(), (std::streamsize)bytes.size());
    YFileRescanBaseDir();
  }
  // Storing a record doubles as the server's reply: a tooltip waiting for this id is told at once.
  static void Item(int32_t id, const char* name) {
    ItemStats_C record;
    record.m_names.Set(0, name);
    g_itemStatsCache.StoreRecord(record, id);
  }
  // A null or hidden string, or one without text, reads as empty, so old text in a hidden right
  // column adds no "|".
  static std::string Text(CSimpleFontString* s) {
    return s && s->IsShown() && s->GetText() ? s->GetText() : "";
  }
  // The lines as "left|right" joined by "; ".
  std::string Lines() const {
    std::string out;
    for (uint32_t i = 0; i < m_tooltip->NumLines(); ++i) {
      out += i ? "; " : "";
      out += Text(m_tooltip->GetLeftString(i));
      const std::string right = Text(m_tooltip->GetRightString(i));
      if (!right.empty())
        out += "|" + right;
    }
    return out;
  }
  // The row must exist, as its string is not checked for null. Rows count from 0, the spell's name
  // first.
  uint32_t LeftColor(uint32_t line) const {
    NQuillan::CImVector c;
    m_tooltip->GetLeftString(line)->GetVertexColor(&c);
    return c.Packed();
  }

  // Not owned. The test that shuts the interface down does not use it afterwards but asks
  // GetTooltip again.
  CGTooltip* m_tooltip = nullptr;
};

}  // namespace

TEST_F(TooltipSpellTest, CastRecastRangeCostAndReagents) {
  EXPECT_EQ(m_tooltip->SetSpell(FIREBALL, 0, 0, 0), 0);
  // 60000 ms is 1.0 min and 4001 ms is cut to 4 sec. A count of 1 is left out, so Dust stands
  // alone while Gem gets "(2)".
  EXPECT_EQ(Lines(), "Fireball; 20 Mana; 1.0 min cast|4 sec cooldown; 30 yd range; Reagents: Dust, Gem (2)");
  EXPECT_EQ(LeftColor(0), 0xFFFFD200u) << "the name in the default colour";
  EXPECT_EQ(LeftColor(1), 0xFFFFFFFFu);
  m_tooltip->SetSpell(FROSTBOLT, 0, 0, 0);
  EXPECT_EQ(Lines(), "Frostbolt; Instant; 8-30 yd range") << "a recast of 4000 ms is not shown";
}

TEST_F(TooltipSpellTest, ActionButtonsShowTheRankAndTheEquipmentTheyLack) {
  m_tooltip->SetSpell(FIREBALL, 1, 0, 0);
  EXPECT_EQ(Lines(), "Fireball|Rank 2");
  EXPECT_EQ(LeftColor(0), 0xFFFFFFFFu) << "white on an action button";
  // The fixture's player wears no sword, so the button names the equipment, in the form without a
  // space.
  m_tooltip->SetSpell(CLEAVE, 1, 0, 0);
  EXPECT_EQ(Lines(), "Cleave; Requires:Swords");
  EXPECT_EQ(LeftColor(1), 0xFFFF2020u) << "not worn: red";
  m_tooltip->SetSpell(CLEAVE, 0, 0, 0);
  EXPECT_EQ(Lines(), "Cleave; 15 Rage; Instant|2 min cooldown; Requires Swords") << "rage shown in tenths";
}

TEST_F(TooltipSpellTest, ACooldownLeftIsALineThatChangesWithTime) {
  // 90000 ms is 1.5 minutes and 1500 ms is 1.5 seconds; both are shown as 2, so the fraction is
  // not cut off. The result 1 says that the text changes with time.
  EXPECT_EQ(m_tooltip->SetSpell(CLEAVE, 1, 90000, 0), 1);
  EXPECT_EQ(Lines(), "Cleave; Requires:Swords; Cooldown remaining: 2 min");
  EXPECT_EQ(m_tooltip->SetSpell(CLEAVE, 1, 1500, 0), 1);
  EXPECT_EQ(Lines(), "Cleave; Requires:Swords; Cooldown remaining: 2 sec");
  // What counts is the spell's full recast, not the time left: Fireball's 4001 ms is under a
  // minute, while Cleave's 120000 ms gave a line even with 1500 ms to go.
  EXPECT_EQ(m_tooltip->SetSpell(FIREBALL, 1, 3000, 0), 0) << "a cooldown under a minute has no line";
}

TEST_F(TooltipSpellTest, UncachedReagentsKeepTheTooltipEmptyUntilTheLastReply) {
  m_tooltip->SetSpell(RITUAL, 0, 0, 0);
  EXPECT_EQ(m_tooltip->NumLines(), 0u);
  // One request for each reagent that is not cached. The count drops with the replies, and the one
  // that brings it to 0 fills the tooltip without another SetSpell call.
  EXPECT_EQ(CGTooltip::s_spellPending, 2);
  Item(ORE, "Ore");
  EXPECT_EQ(m_tooltip->NumLines(), 0u) << "one reply of two";
  Item(ROD, "Rod");
  EXPECT_EQ(Lines(), "Ritual; Instant; Reagents: Ore, Rod");
  EXPECT_EQ(CGTooltip::s_spellPending, 0);

  // A reply for a spell the tooltip no longer shows changes nothing.
  m_tooltip->SetSpell(OTHER, 0, 0, 0);
  EXPECT_EQ(m_tooltip->NumLines(), 0u);
  // Frostbolt has no reagents and shows at once, while the request for item 900 made for the spell
  // before it is still unanswered.
  m_tooltip->SetSpell(FROSTBOLT, 0, 0, 0);
  const std::string shown = Lines();
  Item(900, "Late");
  EXPECT_EQ(Lines(), shown);
  EXPECT_EQ(CGTooltip::s_spellPending, 0) << "never below 0";
}

TEST_F(TooltipSpellTest, BuffsAndUnknownSpells) {
  // 0x8 is bit 3 alone, so effect 0 is white and effect 1, whose bit is clear, is grey.
  m_tooltip->SetBuff(SHIELD, 0x8);
  EXPECT_EQ(Lines(), "Shield; Resisting Fire; Resisting Fire");
  EXPECT_EQ(LeftColor(1), 0xFFFFFFFFu) << "bit 3 lights effect 0";
  EXPECT_EQ(LeftColor(2), 0xFF808080u);
  const std::string shown = Lines();
  // Neither 12345 nor 0 has a row in the spell table. Both calls return 0 before touching the
  // lines, so the buff stays on show.
  EXPECT_EQ(m_tooltip->SetSpell(12345, 0, 0, 0), 0);
  EXPECT_EQ(m_tooltip->SetSpell(0, 0, 0, 0), 0);
  EXPECT_EQ(m_tooltip->SetBuff(12345, 0), 0);
  EXPECT_EQ(Lines(), shown) << "an unknown spell changes nothing";
}

TEST_F(TooltipSpellTest, RepliesAfterTheInterfaceUnloadsDoNothing) {
  m_tooltip->SetSpell(RITUAL, 0, 0, 0);
  ASSERT_EQ(CGTooltip::s_spellPending, 2);
  // The item cache outlives the interface, so a request still registered there would call back
  // into a tooltip that is gone.
  CGGameUI::Shutdown();
  EXPECT_EQ(CGTooltip::s_spellPending, 0) << "the awaited replies are withdrawn";
  Item(ORE, "Ore");
  Item(ROD, "Rod");
  EXPECT_EQ(CGTooltip::GetTooltip(), nullptr);
}
