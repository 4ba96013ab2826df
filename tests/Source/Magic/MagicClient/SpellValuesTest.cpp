// Spell values for the active player and its pet over written tables, and the map from the
// records' field numbers to their members.
#include "../../Object/UnitFixture.h"
#include "SpellTestTables.h"

#include "Base/CDataStore.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitSpellHooks.h"

#include <climits>
#include <cmath>
#include <functional>

using namespace unittest;

namespace {

// Field positions are counted in 32-bit words from the start of the object, so the player's own
// offset comes after the object and unit blocks.
constexpr uint32_t PLAYER_BASE_MANA_WORD = CGObjectData_Fields + CGUnitData_Fields + 448;
constexpr uint32_t UNIT_COMBATREACH_WORD = 6 + 143;
constexpr uint32_t UNIT_WEAPONREACH_WORD = 6 + 144;
constexpr uint64_t PET_SUMMON = UNIT_A;
constexpr uint64_t PET_CHARM  = UNIT_B;

struct POINTS {
  int32_t min, max;
};

// Starts both outputs at -7, so a call that leaves one unwritten shows up instead of passing for
// 0. Level 0 means the caster's own level, and pet 0 means the player.
POINTS Points(int32_t spell, uint32_t effect, uint32_t level, int32_t pet = 0) {
  POINTS p{-7, -7};
  Spell_C_GetEffectPoints(g_spellDB.GetRecord(spell), effect, &p.min, &p.max, level, pet);
  return p;
}

std::pair<float, float> Range(int32_t spell) {
  std::pair<float, float> r{-7.0f, -7.0f};
  Spell_C_GetSpellRange(spell, &r.first, &r.second);
  return r;
}

// Keeps the low 32 bits and reads them as signed, as the expected value of sums that overflow. For
// 0x7FFFFFFF x 5 the low bits are 0x7FFFFFFB, or 2147483643.
int32_t Wrap(uint64_t v) { return (int32_t)(uint32_t)v; }

// Every spell of these tests is on the player's skill line 1 (the player's level value is its skill).
constexpr uint32_t SKILL_LINE = 1;
// Stands in for the ability lookup and gives one answer for every race, class and spell, so these
// tests need no ability table. The record is static because the caller receives a pointer to it.
const SkillLineAbilityRec* AnyAbility(uint32_t, uint32_t, int32_t) {
  static SkillLineAbilityRec s_ability = [] {
    SkillLineAbilityRec a = {};
    a.m_SkillLine         = (int32_t)SKILL_LINE;
    return a;
  }();
  return &s_ability;
}

class SpellValuesTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    UNITSPELLHOOKS hooks = {};
    hooks.FindAbility    = AnyAbility;
    UnitSetSpellHooks(&hooks);
    DbcWriter spells = Writer("Spell.dbc");
    // Each row returned here is completed within its own statement, before the next AddRow.
    auto spell = [&](int32_t id) -> DbcRow& { return spells.AddRow().Int("ID", id); };
    // Fills effect slot 0 only, in the order die sides, base dice, dice per level, real points per
    // level, base points.
    auto effect = [](DbcRow& row, int32_t s, int32_t n, int32_t p, float r, int32_t b) {
      row.Int("EffectDieSides", 0, s).Int("EffectBaseDice", 0, n).Int("EffectDicePerLevel", 0, p)
          .Float("EffectRealPointsPerLevel", 0, r).Int("EffectBasePoints", 0, b);
    };
    spell(100).Int("ManaCostPercentage", 10);
    spell(101).Int("ManaCost", 20).Int("ManaCostPerLevel", 3).Int("ManaPerSecond", 5).Int("ManaPerSecondPerLevel", 2);
    spell(102).Int("CastingTimeIndex", 1);
    spell(103).Int("CastingTimeIndex", 2);
    spell(104).Int("CastingTimeIndex", 3);
    // Column21 caps the level that is counted: at caster level 4 the cost is 1 x 2, not 1 x 4.
    spell(105).Int("Column21", 2).Int("ManaCostPerLevel", 1);
    // The minimum adds one per die and the truncated real part, the maximum the full dice and the
    // rounded part. At level 3 the real part is 1.5, giving 10 + 1 + 1 = 12 and 10 + 4 + 2 = 16.
    effect(spell(106), 4, 1, 0, 0.5f, 10);
    // At caster level 15 the five levels missing to 20 count as 0, not as -5. The dice stay at 2,
    // giving 1 + 2 = 3 and 1 + 2 x 6 = 13.
    effect(spell(107).Int("SpellLevel", 20), 6, 2, 3, 1.5f, 1);
    effect(spell(108), 1, 0, 0, 0.8333333f, 0);   // 3 x R is just below 2.5, and 2.5 as a float
    // At level 3 the dice count wraps to 2147483645, which is the whole expected minimum: the real
    // part, far beyond an int, adds nothing. Multiplied by INT_MAX sides it wraps again, to 3.
    effect(spell(109).Int("ManaCost", INT_MAX).Int("ManaCostPerLevel", INT_MAX), INT_MAX, 0, INT_MAX, 3e38f, 0);
    spell(110).Int("ManaCostPercentage", INT_MAX);
    spell(111).Int("RangeIndex", 1);
    // Uses the same range row as 111, so the attribute 0x4 alone accounts for the different range
    // the test expects.
    spell(112).Int("RangeIndex", 1).Int("Attributes", 0x4);
    spell(113).Int("RangeIndex", 2);
    // Index 9 has no row in SpellRange.dbc, just as the next spell's casting time index has none
    // in SpellCastTimes.dbc.
    spell(114).Int("RangeIndex", 9);
    spell(115).Int("CastingTimeIndex", 9);
    spell(116).Int("Effect", 0, 2).Int("Effect", 2, 35);
    spell(117).Int("Effect", 1, 6);
    spell(118).Int("Effect", 0, 2).Int("Effect", 1, 3).Int("Effect", 2, 4);
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter times = Writer("SpellCastTimes.dbc");
    times.AddRow().Int("ID", 1).Int("Base", 2000).Int("PerLevel", 0).Int("Minimum", 1500);
    times.AddRow().Int("ID", 2).Int("Base", 1000).Int("PerLevel", 0).Int("Minimum", 1500);
    // At caster level 4 this comes to 5000 - 4 x 2000 = -3000, so the minimum of 1500 must hold
    // even against a negative time.
    times.AddRow().Int("ID", 3).Int("Base", 5000).Int("PerLevel", -2000).Int("Minimum", 1500);
    PutTable("SpellCastTimes.dbc", &g_spellCastTimesDB, times);
    DbcWriter ranges = Writer("SpellRange.dbc");
    ranges.AddRow().Int("ID", 1).Float("RangeMin", 5.0f).Float("RangeMax", 30.0f);
    // The flag 1 marks the melee row, whose maximum of 5 serves only while the player has no
    // attack target.
    ranges.AddRow().Int("ID", 2).Float("RangeMax", 5.0f).Int("Flags", 1);
    PutTable("SpellRange.dbc", &g_spellRangeDB, ranges);
  }
  // Removes the lookup before the base class takes the objects down, so it does not leak into
  // other tests.
  void TearDown() override {
    UnitSetSpellHooks(nullptr);
    UnitTest::TearDown();
  }
  CGUnit_C* Player(uint32_t baseMana = 100) {
    // Skill 20 on the spells' line: level value 20, caster level 4.
    constexpr uint32_t SKILL_WORD = CGObjectData_Fields + CGUnitData_Fields + PF_SKILL_INFO_1_1;
    // The skill word packs the line into the low 16 bits and the value into the high 16, here
    // 0x00140001. The caster level is the value divided by 5. The two reaches sum to the 2.5 used
    // in the melee range.
    CGUnit_C* player = CreatePlayer(PLAYER, {{UNIT_FIELD_LEVEL, 4}, {SKILL_WORD, SKILL_LINE | 20u << 16},
                                             {PLAYER_BASE_MANA_WORD, baseMana},
                                             {UNIT_WEAPONREACH_WORD, Bits(1.5f)}, {UNIT_COMBATREACH_WORD, Bits(1.0f)}});
    // An EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one; callers check the pointer themselves.
    EXPECT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
    return player;
  }
};

}  // namespace

TEST_F(SpellValuesTest, WithoutARowOrAPlayer) {
  // A missing row costs -1, which keeps it apart from a spell that is free at 0; for the cast time
  // and the range it is 0.
  EXPECT_EQ(Spell_C_GetPowerCost(999, 0), -1);
  EXPECT_EQ(Spell_C_GetPowerCostPerSecond(999, 0), -1);
  EXPECT_EQ(Spell_C_GetCastTime(999, 0), 0);
  EXPECT_EQ(Range(999), std::make_pair(0.0f, 0.0f));
  POINTS p = Points(999, 0, 3);
  EXPECT_EQ(p.min, 0);
  EXPECT_EQ(p.max, 0);
  EXPECT_EQ(Spell_C_GetCasterLevel(101, 0), 0u) << "no player";
  EXPECT_EQ(Spell_C_GetPowerCost(100, 0), 0) << "no player: base and per-level cost";
  EXPECT_EQ(Range(113), std::make_pair(0.0f, 0.0f)) << "melee range needs the player";
  // Level 3 is passed explicitly, so the result needs no player and equals the 12 expected with
  // one.
  int32_t min = -7;
  Spell_C_GetEffectPoints(g_spellDB.GetRecord(106), 0, &min, nullptr, 3, 0);
  EXPECT_EQ(min, 12) << "one output may be left out";
}

TEST_F(SpellValuesTest, ThePlayersAndThePetsNumbers) {
  CGUnit_C* player = Player();
  ASSERT_NE(player, nullptr);
  CreateUnit(PET_SUMMON, 1, {{UNIT_FIELD_LEVEL, 7}});
  CreateUnit(PET_CHARM, 1, {{UNIT_FIELD_LEVEL, 9}, {UNIT_WEAPONREACH_WORD, Bits(2.0f)},
                            {UNIT_COMBATREACH_WORD, Bits(1.0f)}});
  struct Case {
    const char*              name;
    // Holds the call back until the loop runs, by which time the pets are linked to the player.
    // The 64-bit result takes signed and unsigned returns alike.
    std::function<int64_t()> got;
    int64_t                  expected;
  };
  // At level 4 the costs are 20 + 3 x 4 = 32 and 5 + 2 x 4 = 13 per second. The percentage case
  // expects 9, not 10, so exact integer arithmetic in its place would fail here.
  const Case cases[] = {
      {"caster level: skill / 5", [] { return Spell_C_GetCasterLevel(101, 0); }, 4},
      {"10 % of 100 base mana", [] { return Spell_C_GetPowerCost(100, 0); }, 9},
      {"base + per level x level", [] { return Spell_C_GetPowerCost(101, 0); }, 32},
      {"per second", [] { return Spell_C_GetPowerCostPerSecond(101, 0); }, 13},
      {"the maximum level caps the level", [] { return Spell_C_GetPowerCost(105, 0); }, 2},
      {"cast time above the minimum", [] { return Spell_C_GetCastTime(102, 0); }, 2000},
      {"cast time below the minimum", [] { return Spell_C_GetCastTime(103, 0); }, 1500},
      {"a falling cast time stops at the minimum", [] { return Spell_C_GetCastTime(104, 0); }, 1500},
      {"no cast-time row", [] { return Spell_C_GetCastTime(115, 0); }, 0},
      {"points at level 3: minimum", [] { return Points(106, 0, 3).min; }, 12},
      {"points at level 3: maximum", [] { return Points(106, 0, 3).max; }, 16},
      {"points at the caster level", [] { return Points(106, 0, 0).min; }, 13},
      {"base level 20, caster 15: minimum", [] { return Points(107, 0, 15).min; }, 3},
      {"base level 20, caster 15: maximum", [] { return Points(107, 0, 15).max; }, 13},
      {"the real part truncated", [] { return Points(108, 0, 3).min; }, 2},
      {"the real part rounded as a float, half up", [] { return Points(108, 0, 3).max; }, 3},
      {"an effect index past the three", [] { return Points(106, 3, 3).max; }, 0},
      {"huge costs wrap", [] { return Spell_C_GetPowerCost(109, 0); }, Wrap(0x7FFFFFFFull + 0x7FFFFFFFull * 4)},
      {"huge points wrap", [] { return Points(109, 0, 3).min; }, Wrap(0x7FFFFFFFull * 3)},
      {"huge dice wrap", [] { return Points(109, 0, 3).max; }, Wrap((uint64_t)(uint32_t)Wrap(0x7FFFFFFFull * 3) * 0x7FFFFFFFull)},
      {"the pet: the charmed unit first", [] { return Spell_C_GetCasterLevel(101, 1); }, 9},
      {"the pet pays no percentage", [] { return Spell_C_GetPowerCost(100, 1); }, 0},
      {"the pet's per-level cost", [] { return Spell_C_GetPowerCost(101, 1); }, 20 + 3 * 9},
  };
  // A guid fills two fields, low word first. Both pets are set together, so the pet cases show
  // which one is preferred.
  SetFields(PLAYER, {{UNIT_FIELD_SUMMON, (uint32_t)PET_SUMMON}, {UNIT_FIELD_SUMMON + 1, (uint32_t)(PET_SUMMON >> 32)},
                     {UNIT_FIELD_CHARM, (uint32_t)PET_CHARM}, {UNIT_FIELD_CHARM + 1, (uint32_t)(PET_CHARM >> 32)}});
  for (const Case& c : cases)
    EXPECT_EQ(c.got(), c.expected) << c.name;

  // Both halves must be zeroed; one left over would still form a nonzero guid. The summon was
  // linked all along and now takes over.
  SetFields(PLAYER, {{UNIT_FIELD_CHARM, 0}, {UNIT_FIELD_CHARM + 1, 0}});
  EXPECT_EQ(Spell_C_GetCasterLevel(101, 1), 7u) << "without a charm, the summon";
  SetFields(PLAYER, {{UNIT_FIELD_SUMMON, 0}, {UNIT_FIELD_SUMMON + 1, 0}});
  EXPECT_EQ(Spell_C_GetCasterLevel(101, 1), 0u) << "without a pet";
  Spell_C_GetPowerCost(110, 0);   // a huge percentage: no overflow report
}

TEST_F(SpellValuesTest, RangesOfRowsOnNextSwingAndMelee) {
  CGUnit_C* player = Player();
  ASSERT_NE(player, nullptr);
  CreateUnit(UNIT_A, 1, {{UNIT_WEAPONREACH_WORD, Bits(2.0f)}, {UNIT_COMBATREACH_WORD, Bits(1.0f)}});
  EXPECT_EQ(Range(111), std::make_pair(5.0f, 30.0f));
  // The row itself says 5 to 30; for this kind of spell it is replaced as a whole, minimum
  // included.
  EXPECT_EQ(Range(112), std::make_pair(0.0f, 100.0f)) << "on-next-swing";
  EXPECT_EQ(Range(114), std::make_pair(0.0f, 0.0f)) << "no range row";
  // Melee: both reaches + the victim's (or the row's maximum without one) + 4/3.
  EXPECT_EQ(Range(113), std::make_pair(0.0f, (float)(2.5 + 5.0 + (double)1.3333334f)));
  player->m_attackTarget = UNIT_A;
  // The victim's 2.0 + 1.0 replaces the row's 5.0, so the range drops from about 8.83 to about
  // 6.83. The pair is compared exactly, so the sum is formed in double and narrowed to float once,
  // at the end.
  EXPECT_EQ(Range(113), std::make_pair(0.0f, (float)(2.5 + 3.0 + (double)1.3333334f)));
  player->m_attackTarget = 0;
}

TEST(SpellValues, PowerDisplayScaleAndAuraEffects) {
  // Only type 1 is scaled; negative types and the unknown 7 must fall back to 1, never to 0.
  const std::pair<int32_t, uint32_t> scales[] = {{0, 1}, {1, 10}, {2, 1}, {3, 1}, {-2, 1}, {-1, 1}, {7, 1}};
  for (auto [type, scale] : scales)
    EXPECT_EQ(Spell_C_GetPowerDisplayScale(type), scale) << type;
  SpellRec rec{};
  EXPECT_FALSE(SpellHasAuraEffect(nullptr));
  EXPECT_FALSE(SpellHasAuraEffect(&rec));
  for (int32_t type : {6, 35}) {
    // Uses the last of the three slots, so a scan that stops early would miss it.
    rec.m_Effect[2] = type;
    EXPECT_TRUE(SpellHasAuraEffect(&rec)) << type;
  }
  rec.m_Effect[2] = 27;
  EXPECT_FALSE(SpellHasAuraEffect(&rec));
}

// "Field N" of the records these functions read, against the writer's column N: every column of
// a row gets its own value, and each member must read the value of its field number.
TEST(SpellRecordFields, FieldNumbersReadTheirMembers) {
  SpellTestTables tables;
  // Gives every column a different number, so a member that reads its neighbour's column fails.
  // The values are small enough to be exact as floats.
  auto value = [](uint32_t column) { return 1000 + (int32_t)column; };
  auto fill  = [&](DbcWriter& w) {
    DbcRow& row = w.AddRow();
    const DbcLayout& layout = w.Layout();
    for (uint32_t c = 0; c < layout.columns; ++c) {
      // The writer needs the column's own kind, and string columns are left out. A string member
      // therefore cannot be checked by this scheme.
      if (layout.columnKinds[c] == DBCK_FLOAT)
        row.Float(c, (float)value(c));
      else if (layout.columnKinds[c] != DBCK_STRING)
        row.Int(c, value(c));
    }
  };
  tables.Put(g_spellDB, "Spell.dbc", fill);
  tables.Put(g_spellCastTimesDB, "SpellCastTimes.dbc", fill);
  tables.Put(g_spellRangeDB, "SpellRange.dbc", fill);
  tables.Put(g_skillLineAbilityDB, "SkillLineAbility.dbc", fill);
  tables.Put(g_skillLineDB, "SkillLine.dbc", fill);
  // Fetched by index because the ID column is filled like the others and holds 1000.
  const SpellRec*            s  = g_spellDB.GetRecordByIndex(0);
  const SpellCastTimesRec*   t  = g_spellCastTimesDB.GetRecordByIndex(0);
  const SpellRangeRec*       r  = g_spellRangeDB.GetRecordByIndex(0);
  const SkillLineAbilityRec* a  = g_skillLineAbilityDB.GetRecordByIndex(0);
  const SkillLineRec*        l  = g_skillLineDB.GetRecordByIndex(0);
  // Must stop the test here, since the list below reads through all five pointers.
  ASSERT_TRUE(s && t && r && a && l);
  struct Field {
    const char* table;
    uint32_t    number;
    // A double holds each 32-bit integer and each float exactly, so one list can compare both
    // kinds without rounding.
    double      read;
  };
  std::vector<Field> fields = {
      {"Spell", 2, (double)s->m_Column2},          {"Spell", 4, (double)s->m_Attributes},
      {"Spell", 5, (double)s->m_AttributesEx},     {"Spell", 8, (double)s->m_TargetCreatureType},
      {"Spell", 12, (double)s->m_CastingTimeIndex}, {"Spell", 13, (double)s->m_RecoveryTime},
      {"Spell", 14, (double)s->m_CategoryRecoveryTime}, {"Spell", 21, (double)s->m_Column21},
      {"Spell", 22, (double)s->m_SpellLevel},      {"Spell", 25, (double)s->m_PowerType},
      {"Spell", 26, (double)s->m_ManaCost},        {"Spell", 27, (double)s->m_ManaCostPerLevel},
      {"Spell", 28, (double)s->m_ManaPerSecond},   {"Spell", 29, (double)s->m_ManaPerSecondPerLevel},
      {"Spell", 30, (double)s->m_RangeIndex},      {"Spell", 32, (double)s->m_Column32},
      {"Spell", 51, (double)s->m_EquippedItemClass}, {"Spell", 52, (double)s->m_EquippedItemSubClassMask},
      {"Spell", 101, (double)s->m_SpellVisualID},  {"Spell", 132, (double)s->m_ManaCostPercentage},
      {"Spell", 133, (double)s->m_Column133},      {"Spell", 134, (double)s->m_Column134},
      {"SpellCastTimes", 1, (double)t->m_Base},    {"SpellCastTimes", 2, (double)t->m_PerLevel},
      {"SpellCastTimes", 3, (double)t->m_Minimum}, {"SpellRange", 1, (double)r->m_RangeMin},
      {"SpellRange", 2, (double)r->m_RangeMax},    {"SpellRange", 3, (double)r->m_Flags},
      {"SkillLineAbility", 1, (double)a->m_SkillLine}, {"SkillLineAbility", 2, (double)a->m_Spell},
      {"SkillLineAbility", 3, (double)a->m_RaceMask}, {"SkillLineAbility", 4, (double)a->m_ClassMask},
      {"SkillLineAbility", 5, (double)a->m_ExcludeRace}, {"SkillLineAbility", 6, (double)a->m_ExcludeClass},
      {"SkillLine", 1, (double)l->m_RaceMask},     {"SkillLine", 2, (double)l->m_ClassMask},
      {"SkillLine", 3, (double)l->m_ExcludeRace},  {"SkillLine", 4, (double)l->m_ExcludeClass},
  };
  // The arrays: totems 33-34, reagents 35-42 and their counts 43-50, the effects' 18 arrays of
  // three from 53 on.
  auto array = [&](uint32_t first, const auto& member) {
    // The member arrives by reference and keeps its array type, so std::size gives its real length
    // and each element is matched with the next column.
    for (uint32_t i = 0; i < std::size(member); ++i)
      fields.push_back({"Spell", first + i, (double)member[i]});
  };
  array(33, s->m_Totem);
  array(35, s->m_Reagent);
  array(43, s->m_ReagentCount);
  array(53, s->m_Effect);
  array(56, s->m_EffectDieSides);
  array(59, s->m_EffectBaseDice);
  array(62, s->m_EffectDicePerLevel);
  array(65, s->m_EffectRealPointsPerLevel);
  array(68, s->m_EffectBasePoints);
  array(71, s->m_ImplicitTargetA);
  array(74, s->m_ImplicitTargetB);
  array(77, s->m_EffectRadiusIndex);
  array(80, s->m_EffectAura);
  array(98, s->m_EffectTriggerSpell);
  for (const Field& f : fields)
    EXPECT_EQ(f.read, (double)value(f.number)) << f.table << " field " << f.number;
}

// ItemStats_C: fields 65-94 are five spell ids, then their triggers, charges, cooldowns,
// categories and category cooldowns; the wire interleaves them spell by spell. Each value on the
// wire carries its field number.
TEST(SpellRecordFields, ItemSlotsReadTheirMembers) {
  CDataStore wire;
  for (uint32_t slot = 0; slot < 104; ++slot) {
    uint32_t field = slot;
    // Turns the wire position into the field number: the remainder by 6 picks the array, the
    // quotient the spell. Slot 66 gives 65 + 1 x 5 + 0 = 70, the first trigger; slot 71 gives 65 +
    // 0 + 1 = 66, the second spell id.
    if (slot >= 65 && slot < 95)
      field = 65 + (slot - 65) % 6 * 5 + (slot - 65) / 6;
    // These slots are strings on the wire. An integer in their place would shift everything read
    // after it.
    if ((slot >= 2 && slot <= 5) || slot == 96)
      wire.Put("");
    else
      wire.Put((int32_t)(1000 + field));
  }
  wire.Finalize();
  ItemStats_C rec;
  ASSERT_TRUE(rec.Read(&wire));
  // Must stay in field order, because the loop derives the expected field from the position as 65
  // + a x 5 + i. The first cooldown, at a = 3, is field 80.
  const int32_t* arrays[] = {rec.m_spellId,       rec.m_spellTrigger,  rec.m_spellCharges,
                             rec.m_spellCooldown, rec.m_spellCategory, rec.m_spellCategoryCooldown};
  for (uint32_t a = 0; a < 6; ++a)
    for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i)
      EXPECT_EQ(arrays[a][i], (int32_t)(1000 + 65 + a * 5 + i)) << "field " << 65 + a * 5 + i;
}
