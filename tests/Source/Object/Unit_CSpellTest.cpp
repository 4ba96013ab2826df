// A unit's own checks of a cast (one row per spell, the first failing check reported) and its
// spell knowledge: known spells, abilities through race/class or the creature family, rank chains.
#include "UnitFixture.h"

#include "Object/CreatureStats.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitSpellHooks.h"
#include "SoundInterface/SoundHooks.h"

#include <map>
#include <set>

namespace unittest {
namespace {

struct SpellDouble {
  std::vector<std::pair<int32_t, uint32_t>> failures;
  std::set<int32_t>                         cooling;
  std::map<int32_t, int32_t>                cost;
  std::map<int32_t, SkillLineAbilityRec>    abilities;   // by spell
  int32_t                                   minute = -1;
};
SpellDouble& D() {
  static SpellDouble s_double;
  return s_double;
}

const SkillLineAbilityRec* Ability(int32_t spell) {
  auto it = D().abilities.find(spell);
  return it == D().abilities.end() ? nullptr : &it->second;
}

constexpr uint32_t NO_FAILURE = ~0u;

class Unit_CSpellTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    D() = SpellDouble();
    UNITSPELLHOOKS hooks          = {};
    hooks.IsSpellCoolingDown      = [](int32_t spell, uint32_t) { return D().cooling.count(spell) != 0; };
    hooks.GetPowerCost            = [](int32_t spell, int32_t) { return D().cost[spell]; };
    hooks.ReportFailure           = [](int32_t spell, uint32_t reason) { D().failures.push_back({spell, reason}); };
    hooks.FindAbility             = [](uint32_t, uint32_t, int32_t spell) { return Ability(spell); };
    hooks.FindAbilityInSkillLine  = [](int32_t line, int32_t spell) {
      const SkillLineAbilityRec* a = Ability(spell);
      return a && a->m_SkillLine == line ? a : nullptr;
    };
    UnitSetSpellHooks(&hooks);
    SOUNDHOOKS sound      = {};
    sound.GameMinuteOfDay = [] { return D().minute; };
    SoundSetHooks(&sound);
  }
  void TearDown() override {
    UnitSetSpellHooks(nullptr);
    SoundSetHooks(nullptr);
    UnitTest::TearDown();
  }
  void Spells(const std::function<void(DbcWriter&)>& fill) {
    DbcWriter spells = Writer("Spell.dbc");
    fill(spells);
    PutTable("Spell.dbc", &g_spellDB, spells);
  }
};

// Each row: a spell, the state of the caster, and the failure the check reports (or none).
TEST_F(Unit_CSpellTest, TheFirstFailingCheckIsReportedOnce) {
  Spells([](DbcWriter& w) {
    w.AddRow().Int("ID", 1);                                              // nothing asked
    w.AddRow().Int("ID", 2).Int("PowerType", -1);                          // costs health
    w.AddRow().Int("ID", 3).Int("Attributes", 0x1000000);                 // castable mounted
    w.AddRow().Int("ID", 4);                                              // not castable mounted
    w.AddRow().Int("ID", 5).Int("Attributes", 0x1000);                    // daytime only
    w.AddRow().Int("ID", 6).Int("Attributes", 0x2000);                    // night only
    w.AddRow().Int("ID", 7).Int("ImplicitTargetB", 1, 5);                 // the pet
    w.AddRow().Int("ID", 8).Int("ShapeshiftMask", 0x80000000u);           // no form allowed by bit 31
    w.AddRow().Int("ID", 9).Int("ShapeshiftMask", 0x1);                   // form 1 only
    w.AddRow().Int("ID", 10).Int("Column16", 0x40);                       // mounted only
    w.AddRow().Int("ID", 11).Int("AttributesEx", 0x4).Int("Column17", 0x100);  // under water, by field 17
    w.AddRow().Int("ID", 12).Int("Column15", 0x1);                        // not while moving
    w.AddRow().Int("ID", 13).Int("CasterAuraState", 3);
    w.AddRow().Int("ID", 14).Int("Effect", 0, 28);                        // a summon
    w.AddRow().Int("ID", 15).Int("Attributes", 0x10000000);               // not in combat
    w.AddRow().Int("ID", 16).Int("Attributes", 0x20000);                  // stealth only
  });
  struct ROW {
    int32_t  spell;
    uint32_t flags, standState, form, summon, auraState, moveFlags;
    int32_t  minute, health;
    bool     cooling;
    uint32_t failure;
  } const rows[] = {
    {1, 0, 0, 0, 0, 0, 0, -1, 100, false, NO_FAILURE},
    {1, 0, 0, 0, 0, 0, 0, -1, 100, true, 37},              // NOT_READY
    {2, 0, 0, 0, 0, 0, 0, -1, 30, false, 44},              // 30 health, the cost is 40: NO_POWER
    {3, 0x2000, 0, 0, 0, 0, 0, -1, 100, false, NO_FAILURE},
    {4, 0x1000, 0, 0, 0, 0, 0, -1, 100, false, 36},        // the mount shown is enough: NOT_MOUNTED
    {1, 0, 1, 0, 0, 0, 0, -1, 100, false, 31},             // sitting: NOTSTANDING
    {5, 0, 0, 0, 0, 0, 0, 1200, 100, false, NO_FAILURE},   // 20:00 is still day
    {6, 0, 0, 0, 0, 0, 0, 1200, 100, false, 49},
    {5, 0, 0, 0, 0, 0, 0, 329, 100, false, 46},            // 05:29 is night
    {6, 0, 0, 0, 0, 0, 0, 329, 100, false, NO_FAILURE},
    {5, 0, 0, 0, 0, 0, 0, 330, 100, false, NO_FAILURE},
    {7, 0, 0, 0, 0, 0, 0, -1, 100, false, 43},             // NO_PET, though nothing cools down
    {7, 0, 0, 0, 1, 0, 0, -1, 100, false, NO_FAILURE},
    {8, 0, 0, 0, 0, 0, 0, -1, 100, false, NO_FAILURE},     // form 0 is bit 31
    {9, 0, 0, 0, 0, 0, 0, -1, 100, false, 51},             // ONLY_SHAPESHIFT
    {9, 0, 0, 1, 0, 0, 0, -1, 100, false, NO_FAILURE},
    {9, 0, 0, 2, 0, 0, 0, -1, 100, false, NO_FAILURE},     // form 2 allows casting: anything goes
    {10, 0, 0, 0, 0, 0, 0, -1, 100, false, 48},
    {11, 0, 0, 0, 0, 0, 0, -1, 100, false, 53},
    {11, 0, 0, 0, 0, 0, 0x2000000, -1, 100, false, NO_FAILURE},
    {12, 0, 0, 0, 0, 0, 0x1, -1, 100, false, 26},
    {12, 0, 0, 0, 0, 0, 0x4000, -1, 100, false, 26},       // falling moves too
    {13, 0, 0, 0, 0, 0x3, 0, -1, 100, false, 9},           // state 3 is bit 2
    {13, 0, 0, 0, 0, 0x4, 0, -1, 100, false, NO_FAILURE},
    {14, 0, 0, 0, 1, 0, 0, -1, 100, false, 2},             // ALREADY_HAVE_SUMMON
    {15, 0x80000, 0, 0, 0, 0, 0, -1, 100, false, 0},       // AFFECTING_COMBAT
    {16, 0, 0, 0, 0, 0, 0, -1, 100, false, 52},
    {16, 0x8000, 0, 0, 0, 0, 0, -1, 100, false, NO_FAILURE},
  };
  DbcWriter forms = Writer("SpellShapeshiftForm.dbc");
  forms.AddRow().Int("ID", 1).Int("Flags", 0x1);
  forms.AddRow().Int("ID", 2);
  PutTable("SpellShapeshiftForm.dbc", &g_spellShapeshiftFormDB, forms);
  D().cost[2] = 40;
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  for (const ROW& r : rows) {
    D().failures.clear();
    D().cooling.clear();
    if (r.cooling)
      D().cooling.insert(r.spell);
    D().minute                              = r.minute;
    unit->m_unit->words[UF_FLAGS]           = r.flags;
    unit->m_unit->words[UF_BYTES_1]         = r.standState | r.form << 16;
    unit->m_unit->words[UF_SUMMON]          = r.summon;
    unit->m_unit->words[113]                = r.auraState;
    unit->m_unit->words[UF_HEALTH]          = (uint32_t)r.health;
    unit->m_movement.m_moveFlags            = r.moveFlags;
    bool ok = unit->CanCastSpell(g_spellDB.GetRecord(r.spell), nullptr);
    EXPECT_EQ(ok, r.failure == NO_FAILURE) << "spell " << r.spell << " minute " << r.minute;
    if (r.failure == NO_FAILURE) {
      EXPECT_TRUE(D().failures.empty()) << r.spell;
      continue;
    }
    ASSERT_EQ(D().failures.size(), 1u) << r.spell;
    EXPECT_EQ(D().failures[0].first, r.spell);
    EXPECT_EQ(D().failures[0].second, r.failure) << "spell " << r.spell;
  }
}

TEST_F(Unit_CSpellTest, ALearnedSpellAlreadyKnownShowsItsNameOrUnknown) {
  Spells([](DbcWriter& w) {
    w.AddRow().Int("ID", 30).Int("Effect", 1, 36).Int("EffectTriggerSpell", 1, 31);
    w.AddRow().Int("ID", 31).String("Name", "Fireball");
    w.AddRow().Int("ID", 32).Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, 99);
    w.AddRow().Int("ID", 99);
  });
  CGUnit_C* player = CreatePlayer(PLAYER);
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(CGPlayer_C::GetActive(), PLAYER);
  EXPECT_TRUE(player->CanCastSpell(g_spellDB.GetRecord(30), nullptr)) << "31 is not known yet";
  static_cast<CGPlayer_C*>(player)->OnSpellLearned(31, 0, 0, 0);
  static_cast<CGPlayer_C*>(player)->OnSpellLearned(99, 0, 0, 0);
  // 99 stays known after the table lost its row.
  Spells([](DbcWriter& w) {
    w.AddRow().Int("ID", 30).Int("Effect", 1, 36).Int("EffectTriggerSpell", 1, 31);
    w.AddRow().Int("ID", 31).String("Name", "Fireball");
    w.AddRow().Int("ID", 32).Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, 99);
  });
  s_journal.clear();
  EXPECT_FALSE(player->CanCastSpell(g_spellDB.GetRecord(30), nullptr));
  EXPECT_FALSE(player->CanCastSpell(g_spellDB.GetRecord(32), nullptr));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_ALREADY_KNOWN_S, \"Fireball\")"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_ALREADY_KNOWN_S, \"UNKNOWN\")"), 1u);
  EXPECT_TRUE(D().failures.empty());
  // A creature knows nothing, so it never meets the learned-spell check.
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  EXPECT_FALSE(unit->IsSpellKnown(31));
  EXPECT_TRUE(unit->CanCastSpell(g_spellDB.GetRecord(30), nullptr));
}

TEST_F(Unit_CSpellTest, RankChainsEndAtTheFirstKnownSpellAndNeverLoop) {
  auto ability = [](int32_t spell, int32_t skillLine, int32_t next) {
    SkillLineAbilityRec a = {};
    a.m_Spell             = spell;
    a.m_SkillLine         = skillLine;
    a.m_Column8           = next;
    D().abilities[spell]  = a;
  };
  ability(40, 6, 41);
  ability(41, 6, 42);
  ability(42, 6, 0);
  ability(50, 7, 51);   // 50 and 51 name each other
  ability(51, 7, 50);
  CGUnit_C* player = CreatePlayer(PLAYER);
  ASSERT_NE(player, nullptr);
  Spells([](DbcWriter& w) {
    for (int32_t id : {40, 41, 42, 50, 51})
      w.AddRow().Int("ID", id);
  });
  EXPECT_FALSE(player->KnowsHigherRank(40));
  static_cast<CGPlayer_C*>(player)->OnSpellLearned(42, 0, 0, 0);
  EXPECT_TRUE(player->KnowsHigherRank(40));
  EXPECT_TRUE(player->KnowsHigherRank(41));
  EXPECT_FALSE(player->KnowsHigherRank(42));
  EXPECT_FALSE(player->KnowsHigherRank(50));
  EXPECT_FALSE(player->KnowsHigherRank(77)) << "no ability";
  EXPECT_EQ(player->GetSpellSkillLine(41), 6);
  EXPECT_EQ(player->GetSpellSkillLine(77), 0);
}

TEST_F(Unit_CSpellTest, CreaturesFindAbilitiesThroughTheirFamilyAndTakeTheirType) {
  DbcWriter families = Writer("CreatureFamily.dbc");
  families.AddRow().Int("ID", 3).Int("SkillLine", 0, 200).Int("SkillLine", 1, 201);
  PutTable("CreatureFamily.dbc", &g_creatureFamilyDB, families);
  DbcWriter races = Writer("ChrRaces.dbc");
  races.AddRow().Int("ID", 1).Int("CreatureType", 7);
  races.AddRow().Int("ID", 2).Int("CreatureType", 0);
  PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
  SkillLineAbilityRec second = {};
  second.m_Spell             = 60;
  second.m_SkillLine         = 201;
  D().abilities[60]          = second;

  CGUnit_C*       unit = CreateUnit(UNIT_A, 1);
  CreatureStats_C stats;
  stats.m_creatureFamily = 3;
  stats.m_creatureType   = 4;
  unit->m_creatureStats  = &stats;
  EXPECT_EQ(unit->FindSkillLineAbility(60), &D().abilities[60]) << "the second skill line";
  EXPECT_EQ(unit->GetCreatureType(), 4);
  stats.m_creatureFamily = 9;
  EXPECT_EQ(unit->FindSkillLineAbility(60), nullptr) << "no family record";
  unit->m_creatureStats = nullptr;

  CGUnit_C* player = CreatePlayer(PLAYER, {{UNIT_FIELD_BYTES_0, 1}});
  EXPECT_EQ(player->GetCreatureType(), 7);
  EXPECT_EQ(player->FindSkillLineAbility(60), &D().abilities[60]) << "by race and class";
  player->m_unit->words[UF_BYTES_0] = 2;
  EXPECT_EQ(player->GetCreatureType(), 0);
  player->m_unit->words[UF_BYTES_0] = 5;
  EXPECT_EQ(player->GetCreatureType(), 0) << "an unknown race";
}

}  // namespace
}  // namespace unittest
