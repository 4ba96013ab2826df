// The spell text builders over written tables and generated global strings: the aura texts by
// type (points turned round, negative texts, schoolless texts, the developer texts), the effect
// texts (school damage variants, summons by count, records still being asked for), the target
// descriptions by target kind and flag, the enchantment texts, and texts that do not take their
// arguments.
#include "../Object/UnitFixture.h"
#include "Source/ConsoleCapture.h"

#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Ui/CGTooltip.h"
#include "Ui/SpellTooltipText.h"

#include <string>

using namespace unittest;

namespace {

// SetUp gives Spell.dbc this one row, so the other spell ids used below (77, 999, 12345) find no
// record and take the "Invalid ..." messages.
constexpr int32_t TRIGGER   = 500;   // "Zap"
constexpr int32_t WOLF      = 600;   // a creature record the cache holds
// It stays out of the creature cache for the whole run. A summon of it therefore has an empty name
// and reports itself incomplete.
constexpr int32_t BEAR      = 601;   // one it does not
// The summons test stores this record halfway through, so the same spell is described once before
// the item is known and once after.
constexpr int32_t GEM       = 700;   // an item record the cache does not hold at first

// The texts differ from each other so that an expected result shows which key was chosen: the
// plain one, or its _NEG, _GEN, _VERBOSE or _NOSCHOOL form. Keys left out count as well. Aura 33
// has no _NOSCHOOL text and falls back to its plain one, and PROC_EVENT8_DESC and target
// descriptions 5 and 11 are absent for the error rows. Adding one of these changes the results.
const std::pair<const char*, const char*> s_strings[] = {
    {"SPELL_SCHOOL2_NAME", "Fire"},
    {"SPELL_SCHOOL3_NAME", "Nature"},
    {"SPELL_SCHOOLMAGICAL", "Magical"},
    {"SPELL_STATALL", "all stats"},
    {"SPELL_STAT1_NAME", "Agility"},
    // auras: the enumeration names of the aura table are SPELL_AURA_<type>
    {"SPELL_AURA_3_GEN", "%s damage every %.1f sec"},
    {"SPELL_AURA_3_VERBOSE", "%s %s damage every %.1f sec"},
    {"SPELL_AURA_3_NOSCHOOL_GEN", "damage every %.1f sec"},
    {"SPELL_AURA_9", "feared"},
    {"SPELL_AURA_9_NEG", "no longer feared"},
    {"SPELL_AURA_29", "%s %s"},
    {"SPELL_AURA_29_NEG", "less %s %s"},
    {"SPELL_AURA_33", "speed %s"},
    {"SPELL_AURA_MOD_SLEEP", "asleep"},
    {"SPELL_AURA_12", "stunned"},
    {"SPELL_AURA_22", "%s %s resistance"},
    {"SPELL_AURA_MOD_ARMOR", "%s armor"},
    {"SPELL_AURA_MOD_ARMOR_NEG", "%s less armor"},
    {"SPELL_AURA_24_GEN", "mana every %.0f sec"},
    {"SPELL_AURA_PERIODIC_RAGE_GEN", "rage every %.0f sec"},
    {"SPELL_AURA_85_RAGE", "rage regeneration"},
    {"SPELL_AURA_42", "%s on %s"},
    {"PROC_EVENT4_DESC", "when hit"},
    {"SPELL_AURA_50", "%s %s extra"},   // takes one more text than it is given
    // effects
    {"SPELL_EFFECT_SCHOOL_DAMAGE", "%s %s damage"},
    {"SPELL_EFFECT_SCHOOL_DAMAGE_GEN", "%s damage"},
    {"SPELL_EFFECT_SCHOOL_DAMAGE_NOSCHOOL", "%s physical damage"},
    {"SPELL_EFFECT_SCHOOL_DAMAGE_ADD", "+%s %s damage"},
    {"SPELL_EFFECT_ADD_EXTRA_ATTACKS", "%s attacks"},
    {"SPELL_EFFECT_WEAPON_PERCENT_DAMAGE", "%s%% weapon damage"},
    {"SPELL_EFFECT_WEAPON_DAMAGE", "weapon damage +%s"},
    {"SPELL_EFFECT_SUMMON_WILD", "summons %s %s"},
    {"SPELL_EFFECT_SUMMON_WILD_SINGLE", "summons a %s"},
    {"SPELL_EFFECT_CREATE_ITEM", "creates %s"},
    {"SPELL_EFFECT_TRIGGER_MISSILE", "fires %s"},
    {"SPELL_EFFECT_HEAL", "heals %d"},   // a number where the text is given
    // targets
    {"SPELL_TARGET_TYPE0_DESC", "you"},
    {"SPELL_TARGET_TYPE1_DESC", "a friend"},
    {"SPELL_TARGET_TYPE4_DESC", "an enemy"},
    {"SPELL_TARGET_TYPE_DEAD4_DESC", "a dead enemy"},
    {"SPELL_TARGET_TYPE12_DESC", "your party"},
    {"SPELL_TARGET_TYPE13_DESC", "enemies"},
    {"SPELL_TARGET_TYPE14_DESC", "everyone around"},
    {"SPELL_TARGET_CREATURE_TYPE4_DESC", "a %s"},
    {"SPELL_TARGET_TEMPLATE", "[%s]"},
    {"SPELL_TARGET_CHAIN_TEMPLATE", "[%s x%d]"},
    {"SPELL_TARGET_MULTIPLE_TEMPLATE", "[%s in %.0f around %s]"},
    {"SPELL_TARGET_CONE_TEMPLATE", "[%s in a %.0f cone from %s]"},
    {"SPELL_TARGET_CENTER_CASTER", "you"},
    {"SPELL_TARGET_CENTER_LOC", "a point"},
    // enchantments
    {"ITEM_ENCHANTMENT_DAMAGE", "+%s %s damage"},
    {"ITEM_ENCHANTMENT_DAMAGE_NOSCHOOL", "+%s damage"},
    {"ITEM_ENCHANTMENT_ADD_RESISTANCE", "+%2$s %1$s"},   // the arguments by position
    {"ITEM_ENCHANTMENT_ADD_ARMOR", "+%s armor"},
    {"ITEM_ENCHANTMENT_PROC", "chance to %s"},
};

// Loads small tables and strings into the globals that the text builders read, then undoes it. The
// tests fill a SpellRec by hand and compare the whole text, so a change to a row or string here
// can alter expectations in several tests.
class SpellTooltipTextTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The script engine has to exist before the global strings can be set in it. TearDown destroys
    // it again, so a test may overwrite a string without affecting the next one.
    FrameScript_Initialize();
    for (const auto& [key, text] : s_strings)
      FrameScript_SetGlobalString(key, text);
    DbcWriter auras = Writer("SpellAuraNames.dbc");
    // There is one row for each aura type, and its enumeration name is the stem of the text keys:
    // type 29 gives SPELL_AURA_29, and a negative amount then looks for SPELL_AURA_29_NEG. The
    // display name "Aura 29" appears in no expected text, which shows that the enumeration name is
    // the one used.
    for (int32_t t = 0; t < (int32_t)SPELL_NUM_AURA_TYPES; ++t)
      auras.AddRow().Int("EnumID", t).String("EnumName", "SPELL_AURA_" + std::to_string(t))
          .String("Name", 0, "Aura " + std::to_string(t));
    PutTable("SpellAuraNames.dbc", &g_spellAuraNamesDB, auras);
    // Paired with SpellVisualsShutdown in TearDown; keep the two together.
    SpellVisualsInitAnimNames();
    DbcWriter spells = Writer("Spell.dbc");
    spells.AddRow().Int("ID", TRIGGER).String("Name", 0, "Zap");
    PutTable("Spell.dbc", &g_spellDB, spells);
    // A spell's creature mask has bit ID - 1 for each type, so these rows answer to 0x1, 0x4 and
    // 0x10. ID 2 has no row, and ID 5 has a row with an empty name. Those are two different
    // failures in the target texts.
    DbcWriter types = Writer("CreatureType.dbc");
    types.AddRow().Int("ID", 1).String("Name", 0, "Beast");
    types.AddRow().Int("ID", 3).String("Name", 0, "Demon");
    types.AddRow().Int("ID", 5).String("Name", 0, "");
    PutTable("CreatureType.dbc", &g_creatureTypeDB, types);
    // Row 2 exists but has a radius of zero, which is a different case from radius index 0, where
    // the spell names no record.
    DbcWriter radii = Writer("SpellRadius.dbc");
    radii.AddRow().Int("ID", 1).Float("Radius", 8.0f);
    radii.AddRow().Int("ID", 2).Float("Radius", 0.0f);
    PutTable("SpellRadius.dbc", &g_spellRadiusDB, radii);
    // Row 1 has no reach, and a spell on the caster then gets no target text. Row 2 is the
    // ordinary case for the target rows.
    DbcWriter ranges = Writer("SpellRange.dbc");
    ranges.AddRow().Int("ID", 1).Float("RangeMax", 0.0f);
    ranges.AddRow().Int("ID", 2).Float("RangeMax", 30.0f);
    PutTable("SpellRange.dbc", &g_spellRangeDB, ranges);
    // Stored straight into the cache, so a summon of it finds the name at once and has nothing to
    // wait for.
    CreatureStats_C wolf;
    wolf.m_names.Set(0, "Wolf");
    g_creatureCache.StoreRecord(wolf, WOLF);
  }
  // The caches are globals and would carry the wolf and the gem into later tests, where a record
  // that should still be asked for would already be known. The base fixture goes last, mirroring
  // SetUp.
  void TearDown() override {
    SpellVisualsShutdown();
    g_itemStatsCache.Clear();
    g_creatureCache.Clear();
    FrameScript_Destroy();
    UnitTest::TearDown();
  }
};

// One effect's spell: effect 0 of `type` with fixed points (no dice), and whatever `more` sets.
SpellRec Spell(int32_t type, int32_t aura, int32_t points) {
  // Zeroing the record matters: fields a test does not set must read as no school, no misc value,
  // no flags and no radius, and effects 1 and 2 must stay empty.
  SpellRec s                = {};
  s.m_ID                    = 42;
  s.m_Name.m_text[0]        = "Fireball";
  s.m_Effect[0]             = type;
  s.m_EffectAura[0]         = aura;
  s.m_EffectBasePoints[0]   = points;
  return s;
}

// Describes the aura of effect 0. The 256 bytes are well beyond the longest expected text, so a
// mismatch here is not caused by cutting; that has its own test.
std::string Aura(const SpellRec& s, int verbosity) {
  char out[256];
  SpellTooltipDescribeAura(out, sizeof out, &s, 0, 1, 0, verbosity);
  return out;
}

// Returns the text and, where `complete` is given, the builder's result: 1 when the text is final,
// 0 while a record it names is still being asked for.
std::string Effect(const SpellRec& s, int verbosity, int* complete = nullptr) {
  char out[256];
  int  done = SpellTooltipDescribeEffect(out, sizeof out, &s, 0, 1, 0, verbosity);
  if (complete)
    *complete = done;
  return out;
}

// Describes the targets of effect 0 alone, so the rows below fill index 0 of the per-effect
// arrays.
std::string Targets(const SpellRec& s) {
  char out[256];
  SpellTooltipDescribeTargets(out, sizeof out, &s, 0);
  return out;
}

}  // namespace

TEST_F(SpellTooltipTextTest, AuraTextsByType) {
  // Points are changed before a text is picked. Aura 33 shows 100 - 30 = 70, and with INT32_MIN
  // the sum 2147483748 does not fit in 32 bits, so it stops at 2147483647. Aura 9 turns 15 into
  // -15 and takes the _NEG text, while -15 becomes 15 and takes the plain one. Aura 29 at -5 takes
  // the _NEG text and prints 5, since the wording already carries the sign.
  struct Row {
    const char* what;
    int32_t     aura, misc, school, points;
    int         verbosity;
    const char* expected;
  } const rows[] = {
      {"aura 33 shows 100 minus the points", 33, 0, 2, 30, SPELLTEXT_PLAIN, "speed 70"},
      {"100 minus points at the 32-bit limit stays in range", 33, 0, 2, INT32_MIN, SPELLTEXT_PLAIN, "speed 2147483647"},
      {"aura 9 negates the points: 15 takes the negative text", 9, 0, 2, 15, SPELLTEXT_PLAIN, "no longer feared"},
      {"aura 9 negates the points: -15 the plain one", 9, 0, 2, -15, SPELLTEXT_PLAIN, "feared"},
      {"schoolless without a _NOSCHOOL text: the plain one", 33, 0, 0, 30, SPELLTEXT_PLAIN, "speed 70"},
      {"a negative amount takes the negative text, positive", 29, 1, 2, -5, SPELLTEXT_PLAIN, "less 5 Agility"},
      {"a negative stat misc value is every stat", 29, -1, 2, 5, SPELLTEXT_PLAIN, "5 all stats"},
      {"periodic damage, verbose", 3, 0, 2, 10, SPELLTEXT_VERBOSE, "10 Fire damage every 3.0 sec"},
      {"periodic damage, generic: no amount", 3, 0, 2, 10, SPELLTEXT_GENERIC, "Fire damage every 3.0 sec"},
      {"schoolless: the _NOSCHOOL text without the school", 3, 0, 0, 10, SPELLTEXT_GENERIC, "damage every 3.0 sec"},
      {"resistance: the misc value is the school", 22, 3, 2, 5, SPELLTEXT_PLAIN, "5 Nature resistance"},
      {"resistance 0 is armour", 22, 0, 2, 20, SPELLTEXT_PLAIN, "20 armor"},
      {"negative armour", 22, 0, 2, -20, SPELLTEXT_PLAIN, "20 less armor"},
      {"power regeneration as rage", 24, 0, 2, 5, SPELLTEXT_GENERIC, "rage every 3 sec"},
      {"power by the spell's power type", 85, 0, 2, 5, SPELLTEXT_PLAIN, "rage regeneration"},
      {"aura 12 of a sleep spell", 12, 0, 2, 0, SPELLTEXT_PLAIN, "asleep"},
      {"aura 20", 20, 0, 2, 0, SPELLTEXT_PLAIN, "ERROR: Bad spell effect!  Tell Dask"},
      {"aura 21", 21, 0, 2, 0, SPELLTEXT_PLAIN, "ERROR: Bad spell effect!  Tell Dask"},
      {"aura 4 has no text", 4, 0, 2, 0, SPELLTEXT_PLAIN, ""},
      {"aura 1", 1, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"aura 88", 88, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"aura 70", 70, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"aura -3", -3, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"an unknown effect name", 37, 99, 2, 0, SPELLTEXT_PLAIN, "Invalid spell effect (99)!  Tell Dask"},
      {"an unknown dispel type", 41, 7, 2, 0, SPELLTEXT_PLAIN, "Invalid dispel type (7)!  Tell Dask"},
      {"a text that wants more than it is given stays as it is", 50, 0, 2, 1, SPELLTEXT_PLAIN, "%s %s extra"},
  };
  for (const Row& r : rows) {
    // Effect type 6 carries the aura in these rows. The values set below are the same for each row
    // except where the row itself varies them.
    SpellRec s               = Spell(6, r.aura, r.points);
    s.m_EffectMiscValue[0]   = r.misc;
    s.m_School               = r.school;
    // Milliseconds: 3000 prints as "3.0" through %.1f and as "3" through %.0f.
    s.m_EffectAuraPeriod[0]  = 3000;
    // Power type 1 leads auras 24 and 85 to their rage texts. Their misc value is 0 in both rows,
    // so it is not what picks rage, and the plain aura 24 string speaks of mana.
    s.m_PowerType            = 1;
    // Set for aura 12 alone, where it turns the text to SPELL_AURA_MOD_SLEEP.
    s.m_Column16             = r.aura == 12 ? 0x2 : 0;
    EXPECT_EQ(Aura(s, r.verbosity), r.expected) << r.what;
  }
  // The same aura with m_Column16 left at 0. Together with the "asleep" row it shows that the
  // bits, and not the aura type, make the choice.
  SpellRec stun = Spell(6, 12, 0);
  stun.m_School = 2;
  EXPECT_EQ(Aura(stun, SPELLTEXT_PLAIN), "stunned") << "aura 12 without the sleep bits";
}

TEST_F(SpellTooltipTextTest, ProcTextsAndTriggeredSpells) {
  SpellRec s                 = Spell(6, 42, 0);
  s.m_School                 = 2;
  // The name of this spell fills the first %s of "%s on %s"; the description of the proc flags
  // fills the second.
  s.m_EffectTriggerSpell[0]  = TRIGGER;
  // The flag value becomes part of the key: 4 looks up PROC_EVENT4_DESC, which is "when hit".
  s.m_ProcFlags              = 4;
  EXPECT_EQ(Aura(s, SPELLTEXT_PLAIN), "Zap on when hit");
  // PROC_EVENT8_DESC is not set, so the message takes the place of the second argument and the
  // spell name in front of it survives.
  s.m_ProcFlags = 8;
  EXPECT_EQ(Aura(s, SPELLTEXT_PLAIN), "Zap on Proc flag not found in global strings. Tell Pellam.");
  // Flag 8 still has no text here, yet the result is the trigger message alone: an unknown spell
  // replaces the whole text, where an unknown flag replaces only its part.
  s.m_EffectTriggerSpell[0] = 999;
  EXPECT_EQ(Aura(s, SPELLTEXT_PLAIN), "Invalid trigger spell (999)!  Tell Dask");
}

TEST_F(SpellTooltipTextTest, EffectTexts) {
  // Type 19 shows 1 + 1 = 2 attacks, and type 31 shows 20 + 100 = 120 percent. Attribute 0x400
  // selects the _ADD text unless 0x4 is set too, as in 0x404. Types -1 and 200 must get the
  // placeholder and not index the effect table, while type 7 is a valid index whose entry is empty
  // and gives an empty text.
  struct Row {
    const char* what;
    int32_t     type, points, school;
    uint32_t    attributes;
    int         verbosity;
    const char* expected;
  } const rows[] = {
      {"school damage", 2, 10, 2, 0, SPELLTEXT_PLAIN, "10 Fire damage"},
      {"school damage, generic: the school alone", 2, 10, 2, 0, SPELLTEXT_GENERIC, "Fire damage"},
      {"physical school damage", 2, 10, 0, 0, SPELLTEXT_PLAIN, "10 physical damage"},
      {"added to the weapon", 2, 10, 2, 0x400, SPELLTEXT_PLAIN, "+10 Fire damage"},
      {"0x4 keeps the plain text", 2, 10, 2, 0x404, SPELLTEXT_PLAIN, "10 Fire damage"},
      {"extra attacks count one more", 19, 1, 2, 0, SPELLTEXT_PLAIN, "2 attacks"},
      {"weapon percentage adds 100", 31, 20, 2, 0, SPELLTEXT_PLAIN, "120% weapon damage"},
      {"plain weapon damage has an empty amount", 58, 0, 2, 0, SPELLTEXT_PLAIN, "weapon damage +"},
      {"weapon damage with an amount", 58, 7, 2, 0, SPELLTEXT_PLAIN, "weapon damage +7"},
      {"a key without its arguments", 63, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"type 64", 64, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"type 200", 200, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"type -1", -1, 0, 2, 0, SPELLTEXT_PLAIN, SPELLTEXT_MISSING_INFO},
      {"an empty table entry", 7, 0, 2, 0, SPELLTEXT_PLAIN, ""},
      {"a number where a text goes", 10, 5, 2, 0, SPELLTEXT_PLAIN, "heals %d"},
  };
  for (const Row& r : rows) {
    SpellRec s     = Spell(r.type, 0, r.points);
    // School 0 has to reach the builder as it is: it selects the _NOSCHOOL text, which takes the
    // amount alone, so "10 physical damage" has no school name in it.
    s.m_School     = r.school;
    s.m_Attributes = r.attributes;
    EXPECT_EQ(Effect(s, r.verbosity), r.expected) << r.what;
  }
  // Type 32 takes its text from the spell it triggers and not from points, so the known and the
  // unknown spell are tried on the same record.
  SpellRec missile              = Spell(32, 0, 0);
  missile.m_EffectTriggerSpell[0] = TRIGGER;
  EXPECT_EQ(Effect(missile, SPELLTEXT_PLAIN), "fires Zap");
  missile.m_EffectTriggerSpell[0] = 77;
  EXPECT_EQ(Effect(missile, SPELLTEXT_PLAIN), "Invalid trigger spell (77)!  Tell Dask");
  // Goes through the effect builder with the values of the first aura row, so both entry points
  // must give the same text.
  SpellRec aura = Spell(6, 33, 30);
  aura.m_School = 2;
  EXPECT_EQ(Effect(aura, SPELLTEXT_PLAIN), "speed 70") << "an effect with an aura is the aura's text";
}

TEST_F(SpellTooltipTextTest, SummonsAndCreatedItemsWaitForTheirRecords) {
  // The points are the number of creatures. One creature takes the _SINGLE text, whose one
  // argument is the name.
  SpellRec one               = Spell(41, 0, 1);
  one.m_EffectMiscValue[0]   = WOLF;
  // Neither possible result, so the check below also shows that a value was written.
  int complete               = -1;
  EXPECT_EQ(Effect(one, SPELLTEXT_PLAIN, &complete), "summons a Wolf");
  EXPECT_EQ(complete, 1);
  // Two creatures take the plain text with count and name. The name is used as the record has it,
  // with no plural made.
  SpellRec two               = Spell(41, 0, 2);
  two.m_EffectMiscValue[0]   = WOLF;
  EXPECT_EQ(Effect(two, SPELLTEXT_PLAIN), "summons 2 Wolf");
  // The text is still built around the empty name, which leaves the trailing space. The result 0
  // is what tells a caller that this text will change.
  two.m_EffectMiscValue[0]   = BEAR;
  EXPECT_EQ(Effect(two, SPELLTEXT_PLAIN, &complete), "summons 2 ");
  EXPECT_EQ(complete, 0) << "the creature is being asked for";

  // Type 24 names its product in the item type field, where the summons above use the misc value.
  SpellRec create            = Spell(24, 0, 0);
  create.m_EffectItemType[0] = GEM;
  EXPECT_EQ(Effect(create, SPELLTEXT_PLAIN, &complete), "creates ");
  EXPECT_EQ(complete, 0);
  // The description itself must have made this entry: nothing else in the test has touched the
  // gem, and no record has been stored for it yet.
  const ITEMCACHE::ENTRY* pending = g_itemStatsCache.Entry(GEM);
  ASSERT_NE(pending, nullptr) << "the item was asked for";
  ItemStats_C gem;
  gem.m_names.Set(0, "Gem");
  // Stands for the reply. The next description of the unchanged spell finds the name and reports
  // 1.
  g_itemStatsCache.StoreRecord(gem, GEM);
  EXPECT_EQ(Effect(create, SPELLTEXT_PLAIN, &complete), "creates Gem");
  EXPECT_EQ(complete, 1);
}

TEST_F(SpellTooltipTextTest, TargetsByKindAndFlag) {
  // Kind, radius, range, chain and flags meet in one bracketed text. Kind 7 with radius record 1
  // gives "your party", 8 and the caster as centre: "[your party in 8 around you]". Kind 16 alone
  // centres on a point, but as kind B behind 22 it centres on the caster. A chain count of 3 uses
  // the chain template even though a radius is set.
  struct Row {
    const char* what;
    int32_t     kindA, kindB, radius, range, chain, effect;
    uint32_t    flags, creatureMask;
    const char* expected;
  } const rows[] = {
      {"the caster, with a range", 1, 0, 0, 2, 0, 2, 0, 0, "[you]"},
      {"the caster without a range: nothing", 1, 0, 0, 1, 0, 2, 0, 0, ""},
      {"the caster's party around it", 7, 0, 1, 2, 0, 2, 0, 0, "[your party in 8 around you]"},
      {"enemies around the caster", 15, 0, 1, 2, 0, 2, 0, 0, "[enemies in 8 around you]"},
      {"kind 20 with a radius", 20, 0, 1, 2, 0, 2, 0, 0, "[everyone around in 8 around you]"},
      {"kind 22 only centres, kind B picks", 22, 16, 1, 2, 0, 2, 0, 0, "[enemies in 8 around you]"},
      {"kind 16 alone centres on the point", 16, 0, 1, 2, 0, 2, 0, 0, "[enemies in 8 around a point]"},
      {"a cone", 24, 0, 1, 2, 0, 2, 0, 0, "[enemies in a 8 cone from you]"},
      {"a chain wins over the radius", 25, 0, 1, 2, 3, 2, 0, 0, "[a friend x3]"},
      {"no kind: the target flags", 0, 0, 0, 2, 0, 2, 0x8, 0, "[an enemy]"},
      {"dead targets", 0, 0, 0, 2, 0, 2, 0x8 | 0x400, 0, "[a dead enemy]"},
      {"neither kind nor flag: nothing", 0, 0, 0, 2, 0, 2, 0x4, 0, ""},
      {"a missing description", 5, 0, 0, 2, 0, 2, 0, 0, "[ERROR]"},
      {"creature types in the mask", 4, 0, 0, 2, 0, 2, 0, 0x1 | 0x4 | 0x80000000u, "[a Beast, Demon]"},
      {"no known creature type", 4, 0, 0, 2, 0, 2, 0, 0x2, "[a <invalid creature type>]"},
      {"a creature type without a name", 4, 0, 0, 2, 0, 2, 0, 0x10, "[ERROR]"},
  };
  for (const Row& r : rows) {
    SpellRec s                 = Spell(r.effect, 0, 0);
    s.m_ImplicitTargetA[0]     = r.kindA;
    s.m_ImplicitTargetB[0]     = r.kindB;
    // A record ID and not a distance: 1 leads to the row holding 8, and 0 names no row.
    s.m_EffectRadiusIndex[0]   = r.radius;
    // Also a record ID. With kind 1 the row of zero range empties the text, while row 2 gives
    // "[you]".
    s.m_RangeIndex             = r.range;
    s.m_EffectChainTargets[0]  = r.chain;
    // These rows set flags where both kinds are 0, so the flags have to supply the description:
    // 0x8 gives "an enemy", and 0x400 beside it moves to the _DEAD text.
    s.m_AttributesExB          = r.flags;
    // Bit n stands for type n + 1, so 0x1 | 0x4 lists Beast and Demon. Bit 31 would be type 32,
    // which has no row and is passed over. With 0x2 alone nothing is left to list, and the
    // placeholder is shown.
    s.m_TargetCreatureType     = r.creatureMask;
    EXPECT_EQ(Targets(s), r.expected) << r.what;
  }
  // No kind and no flag is set here, which gave an empty text in the rows above; effect type 35
  // supplies the description and the centre by itself.
  SpellRec area            = Spell(35, 0, 0);
  area.m_EffectRadiusIndex[0] = 1;
  EXPECT_EQ(Targets(area), "[everyone around in 8 around a point]") << "an area aura effect";
  // This radius record is found but holds 0, so the choice falls to description 11. That key has
  // no string, hence the error text.
  area.m_EffectRadiusIndex[0] = 2;
  EXPECT_EQ(Targets(area), "[ERROR]") << "a radius record of 0 is description 11";
}

TEST_F(SpellTooltipTextTest, EnchantmentTexts) {
  // Equal limits print one number (4 and 4 give "+4"), different ones a range (3 and 5 give
  // "+3-5"). The resistance text receives the school first and the amount second; its string swaps
  // them, so school 3 and 10 become "+10 Nature". School 0 under type 4 is armour.
  struct Row {
    const char* what;
    int32_t     type, min, max, arg;
    const char* expected;
  } const rows[] = {
      {"damage of a school", 2, 3, 5, 2, "+3-5 Fire damage"},
      {"damage without a school", 2, 4, 4, 0, "+4 damage"},
      {"armour", 4, 30, 30, 0, "+30 armor"},
      {"a resistance text takes its arguments by position", 4, 10, 10, 3, "+10 Nature"},
      {"a proc spell", 1, 0, 0, TRIGGER, "chance to Zap"},
      {"an unknown proc spell", 1, 0, 0, 12345, "Invalid enchantment spell (12345)!  Tell Dask"},
      {"an unknown type", 9, 0, 0, 0, SPELLTEXT_MISSING_INFO},
      {"no effect", 0, 0, 0, 0, ""},
  };
  for (const Row& r : rows) {
    SpellItemEnchantmentRec e = {};
    // Slot 1 is filled and slot 0 left empty, so a builder that ignored the slot argument would
    // return an empty text and fail.
    e.m_Effect[1]             = r.type;
    e.m_EffectAmountMin[1]    = r.min;
    e.m_EffectAmountMax[1]    = r.max;
    e.m_EffectArg[1]          = r.arg;
    char out[256];
    SpellTooltipDescribeEnchantment(out, sizeof out, &e, 1, SPELLTEXT_PLAIN);
    EXPECT_EQ(std::string(out), r.expected) << r.what;
  }
  SpellItemEnchantmentRec e = {};
  // Starts with a character in it, so the empty result proves that the builder wrote the
  // terminator for a slot it rejects.
  char                    out[8] = "x";
  SpellTooltipDescribeEnchantment(out, sizeof out, &e, 3, SPELLTEXT_PLAIN);
  EXPECT_STREQ(out, "") << "slot 3 is past the record";
}

TEST_F(SpellTooltipTextTest, TextsAreCutAtTheBuffer) {
  SpellRec s = Spell(2, 0, 10);
  s.m_School = 2;
  // Room for five characters and the terminator: "10 Fire damage" becomes "10 Fi".
  char out[6];
  SpellTooltipDescribeEffect(out, sizeof out, &s, 0, 1, 0, SPELLTEXT_PLAIN);
  EXPECT_STREQ(out, "10 Fi");
  // The result is 1 because nothing is being waited for, and the buffer must lose the text of the
  // call before.
  EXPECT_EQ(SpellTooltipDescribeEffect(out, sizeof out, &s, 3, 1, 0, SPELLTEXT_PLAIN), 1);
  EXPECT_STREQ(out, "") << "effect 3 is past the record";
}

TEST_F(SpellTooltipTextTest, ATextThatDoesNotTakeItsArgumentsWarnsOnce) {
  // A wording no other test uses. The effect rows already draw on the plain "heals %d", and a
  // warning given for that one must not be mistaken for this one or stand in for it.
  FrameScript_SetGlobalString("SPELL_EFFECT_HEAL", "heals %d, once");
  SpellRec heal = Spell(10, 0, 5);
  ConsoleCapture console;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Effect(heal, SPELLTEXT_PLAIN), "heals %d, once");
  // Counts just the lines holding this wording, so unrelated console output cannot disturb the
  // result.
  size_t warnings = 0;
  for (const ConsoleCapture::Line& line : console.Lines())
    warnings += line.text.find("heals %d, once") != std::string::npos;
  EXPECT_EQ(warnings, 1u) << "a tooltip rebuilt every second warns once";
}
