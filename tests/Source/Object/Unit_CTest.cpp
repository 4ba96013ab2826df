// The unit class: life cycle through update messages, the cast and ranged-stand timers on the
// test clock, and the queries other features ask of a unit.
#include "UnitFixture.h"

#include "Object/CreatureStats.h"
#include "Object/ObjectClient/UnitInt.h"

#include <cstring>

using namespace unittest;

namespace {

class Unit_CTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    DbcWriter spells = Writer("Spell.dbc");
    spells.AddRow().Int("ID", 10).Int("SpellVisualID", 1).Int("CastingTimeIndex", 1);
    spells.AddRow().Int("ID", 11).Int("CastingTimeIndex", 2).Int("Column21", 4);
    spells.AddRow().Int("ID", 12).Int("Attributes", 0x2).Int("CastingTimeIndex", 1);
    spells.AddRow().Int("ID", 13).Int("CastingTimeIndex", 3);
    spells.AddRow().Int("ID", 14).Int("CastingTimeIndex", 4);
    spells.AddRow().Int("ID", 15).Int("CastingTimeIndex", 99);
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter visuals = Writer("SpellVisual.dbc");
    visuals.AddRow().Int("ID", 1).Int("Kit", 1, 1);
    PutTable("SpellVisual.dbc", &g_spellVisualDB, visuals);
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    kits.AddRow().Int("ID", 1).Int("AnimID", ANIM_SPELLCAST);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    DbcWriter times = Writer("SpellCastTimes.dbc");
    times.AddRow().Int("ID", 1).Int("Base", 1500).Int("Minimum", 1000);
    times.AddRow().Int("ID", 2).Int("Base", 100).Int("PerLevel", 100).Int("Minimum", 0);
    times.AddRow().Int("ID", 3).Int("Base", 2000000000).Int("PerLevel", 2000000000);
    times.AddRow().Int("ID", 4).Int("Base", -500).Int("Minimum", -10);
    PutTable("SpellCastTimes.dbc", &g_spellCastTimesDB, times);
  }
  size_t Journal(const std::string& prefix) { return JournalCount(prefix); }
};

TEST_F(Unit_CTest, AUnitCreatedWithoutHealthIsDeadFromTheStartAndShowsTheEndOfDeath) {
  uint32_t  now  = OsGetAsyncTimeMs();
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {}, 0);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->m_animFlags & UNITANIM_DEAD);
  EXPECT_EQ(unit->m_deadTick, now);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_DEAD);
  EXPECT_EQ(unit->m_baseAnim, (uint32_t)ANIM_DEATH);
  EXPECT_TRUE(unit->m_displayFlags & UNITDISP_INITIALISED);
  CGUnit_C* alive = CreateUnit(UNIT_B, 1);
  EXPECT_FALSE(alive->m_animFlags & UNITANIM_DEAD);
  EXPECT_EQ(alive->GetCurrentBaseAnimState(), ANIM_STATE_IDLE);
}

TEST_F(Unit_CTest, BleedingNeedsLowHealthAMaximumAndABloodRecord) {
  struct {
    uint32_t display, health, maximum;
    bool     bleeds;
  } const rows[] = {
    {10, 19, 100, true},   // below a fifth, with blood
    {10, 20, 100, false},  // a fifth exactly
    {10, 30, 100, false},
    {1, 19, 100, false},   // the blood-level row names no blood record
    {10, 19, 0, false},    // no maximum: never wounded
  };
  uint64_t guid = UNIT_A;
  for (const auto& r : rows) {
    CGUnit_C* unit = CreateUnit(guid, r.display, {{UNIT_FIELD_MAXHEALTH, r.maximum}}, r.health);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ((unit->m_displayFlags & UNITDISP_BLEEDING) != 0, r.bleeds)
        << r.display << " " << r.health << "/" << r.maximum;
    ++guid;
  }
}

TEST_F(Unit_CTest, ACreatureRecordThatIsLateOrNeverComesLeavesTheUnitDrawnAndAnimated) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->m_creatureStats, nullptr);
  ASSERT_NE(unit->m_model, nullptr);
  Load(unit);
  unit->m_movement.m_moveFlags    = MOVEFLAG_FORWARD;
  unit->m_movement.m_currentSpeed = 7.0f;
  unit->PlayBaseAnim(0);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_RUN);
  EXPECT_EQ(unit->CanInteract(), 1);

  CreatureStats_C stats;
  stats.m_flags = CREATURE_FLAG_NO_CURSOR;
  g_creatureCache.StoreRecord(stats, 500);
  EXPECT_NE(unit->m_creatureStats, nullptr) << "the answer reaches the unit";
  EXPECT_EQ(unit->CanInteract(), 0);

  // The answer for a unit destroyed meanwhile finds nobody.
  g_creatureCache.Clear();
  CreateUnit(UNIT_B, 1);
  Destroy(UNIT_B);
  g_creatureCache.StoreRecord(stats, 500);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_B), nullptr);
}

TEST_F(Unit_CTest, FiveHundredLivesReturnEveryPooledRecord) {
  for (int i = 0; i < 500; ++i) {
    CGUnit_C* unit = CreateUnit(UNIT_A, 1);
    ASSERT_NE(unit, nullptr);
    if (i == 0)
      EXPECT_GT(CGUnit_C::PoolBlocksUsed(), 0u) << "the model's finish callbacks hold records";
    unit->QueueAnim(ANIMQUEUE_SITDOWN);
    Destroy(UNIT_A);
  }
  EXPECT_EQ(CGUnit_C::PoolBlocksUsed(), 0u);
  EXPECT_EQ(ObjectAllocUsedCount(ClntObjMgrHeapId(ID_UNIT)), 0u);
}

TEST_F(Unit_CTest, FieldBoundsResistancesAndTheFieldCopy) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {{UNIT_FIELD_RESISTANCES + 5, (uint32_t)-7}});
  int32_t   v = 0, clamped = 0, pos = 0, neg = 0;
  EXPECT_EQ(unit->GetResistance(5, &v, &clamped, &pos, &neg), 1);
  EXPECT_EQ(v, -7);
  EXPECT_EQ(clamped, 0);
  {
  ReportCapture reports;
  EXPECT_EQ(unit->GetResistance(6, &v, &clamped, &pos, &neg), 0);
  EXPECT_EQ(reports.Reports().size(), 1u);
  }

  uint8_t source[713];
  memset(source, 0xAB, sizeof source);
  EXPECT_EQ(unit->CopyUnitFields(source, 712), 1);
  EXPECT_EQ(unit->UnitWord(177), 0xABABABABu);
  {
    ReportCapture fatal(1);   // the assertion returns, as without a debugger
    YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_NONE; });
    EXPECT_EQ(unit->CopyUnitFields(source, 713), 0);
    EXPECT_EQ(fatal.Reports().size(), 1u);
    YErrSetDialogHook(nullptr);
  }

  struct { uint32_t type; int32_t base; } const bases[] = {
    {ID_OBJECT, 0}, {ID_ITEM, 24}, {ID_UNIT, 24}, {ID_CONTAINER, 144}, {ID_PLAYER, -1}};
  for (const auto& b : bases)
    EXPECT_EQ(CGUnit_C::GetFieldBase(b.type), b.base) << b.type;
}

TEST_F(Unit_CTest, RelationsPreferCharmerAndCharmOverSummons) {
  struct {
    uint32_t charm, summon, charmedBy, summonedBy;
    uint64_t asked;
    int      relation;
  } const rows[] = {
    {0, 0, 0x21, 0x22, 0x21, 4}, {0, 0, 0, 0x22, 0x22, 4}, {0, 0, 0x21, 0x22, 0x22, 3},
    {0x31, 0x32, 0, 0, 0x31, 1}, {0, 0x32, 0, 0, 0x32, 1}, {0x31, 0x32, 0, 0, 0x32, 3},
    {0, 0, 0, 0, UNIT_A, 0},     {0, 0, 0, 0, 0, 3},       {0, 0, 0, 0, 0x99, 3},
  };
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  for (const auto& r : rows) {
    unit->m_unit->words[UF_CHARM]      = r.charm;
    unit->m_unit->words[UF_SUMMON]     = r.summon;
    unit->m_unit->words[UF_CHARMEDBY]  = r.charmedBy;
    unit->m_unit->words[UF_SUMMONEDBY] = r.summonedBy;
    EXPECT_EQ(unit->GetRelation(r.asked), r.relation) << std::hex << r.asked;
  }
}

TEST_F(Unit_CTest, CastTimesComeFromTheRecordInSixtyFourBits) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {{UNIT_FIELD_LEVEL, 10}, {UNIT_MOD_CAST_SPEED, 10}});
  struct { int32_t spell; int32_t ms; } const rows[] = {
    {10, 1650},        // 1500 grown by 10 %
    {11, 550},         // 100 + 100 x min(level 10, max level 4) = 500, + 10 %
    {12, 0x7FFFFFFF},  // attribute 0x2
    {13, 0x7FFFFFFE},  // past 32 bits: clamped
    {14, 0},           // below 1
    {15, 0},           // no cast-time record
  };
  for (const auto& r : rows)
    EXPECT_EQ(unit->GetSpellCastTime(g_spellDB.GetRecord(r.spell)), r.ms) << r.spell;
  EXPECT_EQ(unit->GetSpellCastTime(nullptr), 0);
  EXPECT_EQ(unit->GetSpellLevelValue(g_spellDB.GetRecord(11)), 20);
  EXPECT_EQ(unit->GetSpellLevelValue(g_spellDB.GetRecord(10)), 50);
}

TEST_F(Unit_CTest, TheCastTimerEndsTheCastWhenItRunsOut) {
  WriteEffects();
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  Load(unit);
  UnitEffectAttach(g_spellVisualEffectNameDB.GetRecord(3), unit, 0, 10, 0, 0);   // lasts as long as the cast
  ASSERT_EQ(UnitEffectNodeCount(UNIT_A), 1u);
  EXPECT_EQ(unit->StartCastTimer(10, 1000, 1), 0);
  EXPECT_EQ(unit->m_castingSpell, 10u);
  EXPECT_NE(unit->m_spellFizzleTimer, 0u);
  EXPECT_TRUE(unit->m_sheatheReasons & (1u << 7)) << "the cast sheathes";
  AdvanceTimers(999);
  EXPECT_EQ(unit->m_castingSpell, 10u);
  AdvanceTimers(1);
  EXPECT_EQ(unit->m_castingSpell, 0u) << "the expiry ran OnCastEnded(2)";
  EXPECT_EQ(unit->m_spellFizzleTimer, 0u);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 0u) << "the cast's effects went";
}

TEST_F(Unit_CTest, ASecondCastIsRefusedUnlessForced) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  EXPECT_EQ(unit->SetCastingSpell(10, 0, 0), 0);
  EXPECT_EQ(unit->SetCastingSpell(11, 0, 0), 1);
  EXPECT_EQ(unit->m_castingSpell, 10u);
  EXPECT_EQ(unit->SetCastingSpell(11, 1, 0), 0);
  EXPECT_EQ(unit->m_castingSpell, 11u);
}

TEST_F(Unit_CTest, ADelayRearmsTheTimerForWhatRemainsPlusTheDelay) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->StartCastTimer(10, 1000, 0);
  unit->DelayCastTimer(500);
  AdvanceTimers(1499);
  EXPECT_EQ(unit->m_castingSpell, 10u);
  AdvanceTimers(1);
  EXPECT_EQ(unit->m_castingSpell, 0u);
  unit->DelayCastTimer(500);   // no timer: nothing to delay
  EXPECT_EQ(unit->m_spellFizzleTimer, 0u);
}

TEST_F(Unit_CTest, TheCastSheatheEndsASecondLaterWhenTheCastKitAnimates) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->SetCastingSpell(10, 0, 1);
  s_journal.clear();
  unit->SetCastingSpell(0, 1, 0);
  EXPECT_TRUE(unit->m_sheatheReasons & (1u << 7)) << "spell 10's cast kit animates";
  AdvanceMs(999);
  unit->Animate(0, 0);
  EXPECT_TRUE(unit->m_sheatheReasons & (1u << 7));
  AdvanceMs(1);
  unit->Animate(0, 0);
  EXPECT_FALSE(unit->m_sheatheReasons & (1u << 7));
  unit->SetCastingSpell(11, 0, 1);
  s_journal.clear();
  unit->SetCastingSpell(0, 1, 0);
  EXPECT_FALSE(unit->m_sheatheReasons & (1u << 7)) << "no cast kit: at once";
}

TEST_F(Unit_CTest, AUnitDestroyedWithBothTimersArmedHearsNothingMore) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {{UNIT_FIELD_BYTES_1, 2u << 24}});
  unit->StartCastTimer(10, 1000, 0);
  unit->StartRangedStandTimer();
  EXPECT_EQ(unit->ChooseBaseAnimState(), ANIM_STATE_ATTACK_READY) << "a drawn ranged weapon waits";
  Destroy(UNIT_A);
  CGUnit_C* other = CreateUnit(UNIT_B, 1);
  other->StartRangedStandTimer();
  other->StartRangedStandTimer();   // a re-arm cancels the first
  AdvanceTimers(5000);
  EXPECT_EQ(other->m_rangedStandTimer, 0u);
  EXPECT_EQ(other->ChooseBaseAnimState(), ANIM_STATE_IDLE);
}

// The running client installs its timer service; the units arm and kill their timers only there.
TEST_F(Unit_CTest, TheUnitTimersRunOnTheClientTimerService) {
  static std::vector<std::string> calls;
  calls.clear();
  UNITHOOKS hooks = {};
  hooks.SetGuidTimer = [](uint32_t ms, EvtGuidTimerFunc handler, uint64_t guid, void* param) {
    calls.push_back("set " + std::to_string(ms) + (guid == UNIT_A ? " A" : " ?"));
    return ClientSetGuidTimer(ms, handler, guid, param);
  };
  hooks.KillTimer = [](uint32_t id, const void* handler, const char* name) {
    calls.push_back(std::string("kill ") + name);
    ClientKillTimer(id, handler, name);
  };
  UnitSetHooks(&hooks);
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->StartCastTimer(10, 1000, 0);
  unit->StartRangedStandTimer();
  Destroy(UNIT_A);
  EXPECT_EQ(calls, (std::vector<std::string>{"set 1000 A", "set 3000 A", "kill RangedStandTimerHandler",
                                             "kill SpellFizzleTimer"}));
  UnitSetHooks(nullptr);
  CGUnit_C* other = CreateUnit(UNIT_B, 1);
  other->StartCastTimer(10, 1000, 0);
  EXPECT_EQ(other->m_spellFizzleTimer, 0u) << "no timer service, no timer";
}

TEST_F(Unit_CTest, ALootableCorpseAcrossTheTickWrap) {
  s_clockNs = (uint64_t)0xFFFFFF00u * 1000000ull;
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {{UNIT_DYNAMIC_FLAGS, 1}}, 0);
  uint32_t  dead = unit->m_deadTick;
  EXPECT_EQ(dead, 0xFFFFFF00u);
  EXPECT_TRUE(unit->IsLootableCorpse(dead));
  EXPECT_TRUE(unit->IsLootableCorpse(dead + 0x200)) << "after the wrap";
  EXPECT_FALSE(unit->IsLootableCorpse(dead - 1));
  unit->m_unit->words[UF_DYNAMIC_FLAGS] = 0;
  EXPECT_FALSE(unit->IsLootableCorpse(dead + 0x200));
  s_clockNs = 1000000000ull;
}

TEST_F(Unit_CTest, PendingExperienceWaitsForDeath) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->AddPendingExperience(40);
  EXPECT_EQ(unit->m_pendingExperience, 40u);
  EXPECT_TRUE(unit->m_displayFlags & UNITDISP_PENDING_XP);
  unit->m_animFlags |= UNITANIM_DEAD;
  unit->AddPendingExperience(2);
  EXPECT_EQ(unit->m_pendingExperience, 0u) << "shown at once";
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_PENDING_XP);
}

TEST_F(Unit_CTest, TheActiveMoverStopsWhenAnotherTakesOver) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  CGUnit_C::SetActiveMover(UNIT_A);
  unit->m_movement.m_moveFlags = MOVEFLAG_FORWARD;   // on the ground
  CGUnit_C::SetActiveMover(UNIT_B);
  EXPECT_FALSE(unit->m_movement.m_moveFlags & MOVEFLAG_FORWARD);
  EXPECT_EQ(CGUnit_C::GetActiveMover(), UNIT_B);
  CGUnit_C::SetActiveMover(0);
}

// Virtual operations keep the table's slot numbers (Itanium: the slot is (pointer - 1) / 8, the
// destructor pair before slot 0).
template <class F>
size_t Slot(F f) {
  uintptr_t bits[2];
  memcpy(bits, &f, sizeof bits);
  return (bits[0] - 1) / sizeof(void*) - 2;
}

TEST_F(Unit_CTest, TheUnitsSlotsKeepTheirNumbers) {
  EXPECT_EQ(Slot(&CGUnit_C::Disable), 0u);
  EXPECT_EQ(Slot(&CGUnit_C::GetPageTextId), 37u);
  EXPECT_EQ(Slot(&CGUnit_C::GetAFKText), 38u);
  EXPECT_EQ(Slot(&CGUnit_C::StartCastTimer), 69u);
  EXPECT_EQ(Slot(&CGUnit_C::SetTorsoAnimState), 70u);
  EXPECT_EQ(Slot(&CGUnit_C::GetSpellLevelValue), 90u);
  EXPECT_EQ(Slot(&CGUnit_C::UpdateEnchantVisual), 98u);
  EXPECT_EQ(Slot(&CGUnit_C::OnWeaponModeRequested), 101u);
}

}  // namespace
