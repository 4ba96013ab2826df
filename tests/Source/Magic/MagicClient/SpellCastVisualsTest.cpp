// The phases of a cast against real units: what the precast, the go and the missed go hand to the
// caster and its targets.
#include "SpellCastFixture.h"
#include "Magic/MagicClient/MagicClientInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Object/ObjectClient/UnitEffects.h"

namespace {
using namespace spellcast;
using NQuillan::C3Vector;
constexpr int32_t RANGED   = 300;   // attribute 0x2: its precast always shows
constexpr int32_t INSTANT  = 301;   // no cast time, no 0x2
constexpr int32_t NOVISUAL = 302;
constexpr int32_t MISSILE  = 303;   // speed 20, a visual with a missile
constexpr int32_t BARE     = 304;   // speed 20, a visual without a missile
constexpr int32_t SWING    = 305;   // on next swing, no missile
constexpr int32_t PRECAST  = 31;
constexpr int32_t CASTKIT  = 32;
constexpr int32_t IMPACT   = 33;
constexpr int32_t SHAKES   = 5;
constexpr int32_t AREA     = 55;

class SpellCastVisualsTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    Spells({{RANGED, [](DbcRow& r) { r.Int("Attributes", 0x2).Int("SpellVisualID", 1); }},
            {INSTANT, [](DbcRow& r) { r.Int("SpellVisualID", 1); }},
            {NOVISUAL, {}},
            {MISSILE, [](DbcRow& r) { r.Float("Speed", 20.0f).Int("SpellVisualID", 1); }},
            {BARE, [](DbcRow& r) { r.Float("Speed", 20.0f).Int("SpellVisualID", 2); }},
            {SWING, [](DbcRow& r) { r.Int("Attributes", 0x400).Int("SpellVisualID", 2); }}});
    DbcWriter visuals = Writer("SpellVisual.dbc");
    visuals.AddRow().Int("ID", 1).Int("Kit", 0, PRECAST).Int("Kit", 1, CASTKIT).Int("Kit", 2, IMPACT)
        .Int("Column6", 1).Int("MissileModel", AREA);
    visuals.AddRow().Int("ID", 2).Int("Kit", 1, CASTKIT).Int("Kit", 2, IMPACT).Int("MissileModel", AREA);
    PutTable("SpellVisual.dbc", &g_spellVisualDB, visuals);
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    kits.AddRow().Int("ID", PRECAST).Int("AnimID", -1).Int("Column18", SHAKES);
    kits.AddRow().Int("ID", CASTKIT).Int("AnimID", -1);
    kits.AddRow().Int("ID", IMPACT).Int("AnimID", -1);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    foe   = Unit(UNIT_A, FACTION_HOSTILE, 100, C3Vector(5, 0, 0));
    other = Unit(UNIT_B, FACTION_HOSTILE, 100, C3Vector(0, 5, 0));
    ASSERT_TRUE(foe && other);
    s_journal.clear();
  }
  CGUnit_C* foe   = nullptr;
  CGUnit_C* other = nullptr;
};

TEST_F(SpellCastVisualsTest, PrecastShowsItsKitOnlyWhenShownAndStopsAfterTheLookupsWithTheSkipFlag) {
  struct ROW {
    const char* name;
    int32_t     spell;
    uint32_t    skip;
    size_t      kits, shakes, logged;
    bool        casting;
  } rows[] = {
      {"ranged: kit, shakes and timer", RANGED, 0, 1, 1, 1, true},
      {"instant without 0x2: shakes and timer, no kit", INSTANT, 0, 0, 1, 1, true},
      {"skip flag: nothing after the lookups", RANGED, 1, 0, 0, 1, false},
      {"no visual: only the log line", NOVISUAL, 0, 0, 0, 1, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    s_journal.clear();
    SpellVisualsPlayPrecast(row.spell, nullptr, foe, 1000, 1000, row.skip);
    EXPECT_EQ(JournalCount("SpellVisualsPlayKit(31,"), row.kits);
    EXPECT_EQ(JournalCount("SpellVisualsPlayCameraShakes(5)"), row.shakes);
    EXPECT_EQ(JournalCount("CombatLogSpellCastStart"), row.logged);
    EXPECT_EQ(foe->IsCasting() != 0, row.casting);
    SpellVisualsStopPrecast(row.spell, foe, 2, 0);
    EXPECT_FALSE(foe->IsCasting());
  }
}

TEST_F(SpellCastVisualsTest, AStopInterruptedByCombatWaitsForTheUnitToLetItGo) {
  SpellVisualsPlayPrecast(RANGED, nullptr, foe, 1000, 1000, 0);
  SpellVisualsStopPrecast(RANGED, foe, 2, 18);
  EXPECT_TRUE(foe->IsCasting());
  foe->DeferPrecastStop(0);
  EXPECT_FALSE(foe->IsCasting());
}

TEST_F(SpellCastVisualsTest, GoFlagsDecideCastKitAreaAndWhenMissilesLeave) {
  CSpellCastTargets targets;
  targets.m_targetFlags    = TARGET_FLAG_UNIT | TARGET_FLAG_DEST_LOCATION;
  targets.m_unitTargetGUID = UNIT_A;
  const uint64_t hits[]    = {UNIT_A, UNIT_B};

  // A caster in its cast state holds the launches until the release moment.
  player->m_torsoState = ANIM_STATE_SPELLCAST;
  SpellVisualsPlayGo(MISSILE, &targets, player, hits, 2, 0, 0, 0);
  EXPECT_EQ(player->PendingLaunchCount(), 2u) << "one per target, held";
  EXPECT_EQ(JournalCount("SpellVisualsPlayEffectAt(55, 2)"), 1u);
  EXPECT_EQ(JournalCount("SpellVisualsRunKitProcedure(32, 303, 2, 0)"), 1u);

  s_journal.clear();
  SpellVisualsPlayGo(MISSILE, &targets, player, hits, 2, 0, 0, 0x1);
  EXPECT_EQ(JournalCount("SpellVisualsPlayEffectAt"), 0u);
  EXPECT_EQ(JournalCount("SpellVisualsRunKitProcedure"), 0u);
  EXPECT_EQ(player->PendingLaunchCount(), 0u) << "flag 0x1: they leave at once";

  s_journal.clear();
  SpellVisualsPlayGo(MISSILE, &targets, player, hits, 2, 0, 0, 0x8);
  EXPECT_EQ(JournalCount("SpellVisualsPlayEffectAt"), 0u) << "flag 0x8: no area effect";
  EXPECT_EQ(JournalCount("SpellVisualsRunKitProcedure(32, 303, 2, 0)"), 1u);

  player->LaunchPendingMissiles(nullptr);
  SpellVisualsPlayGo(BARE, &targets, player, hits, 2, 0, 0, 0);
  EXPECT_EQ(player->PendingLaunchCount(), 0u) << "no missile in the visual and no launch value";
  SpellVisualsPlayGo(BARE, &targets, player, hits, 2, 1234, 0, 0);
  EXPECT_EQ(player->PendingLaunchCount(), 2u) << "the launch value's item flies";
  player->m_torsoState = ANIM_STATE_NONE;
}

TEST_F(SpellCastVisualsTest, MissedTargetsShowFeedbackOnlyForTheActivePlayersCast) {
  CSpellCastTargets targets;
  targets.m_targetFlags     = TARGET_FLAG_UNIT;
  const uint64_t misses[]   = {UNIT_A, 0xF130000300009999ull};
  const uint8_t  reasons[]  = {2, 3};
  SpellVisualsPlayGoMissed(INSTANT, &targets, foe, misses, reasons, 2, 0, 0, 0);
  EXPECT_EQ(JournalCount("CombatLogSpellMiss"), 0u) << "another caster's misses";
  SpellVisualsPlayGoMissed(INSTANT, &targets, player, misses, reasons, 2, 0, 0, 0);
  EXPECT_EQ(JournalCount("CombatLogSpellMiss(2, 301)"), 1u) << "the unknown target is skipped";
  EXPECT_EQ(JournalCount("SpellVisualsRunKitProcedure(32, 301, 2, 1)"), 2u) << "with the reasons";
  s_journal.clear();
  SpellVisualsPlayGoMissed(SWING, &targets, player, misses, reasons, 2, 0, 0, 0);
  EXPECT_EQ(JournalCount("CombatLogSpellMiss"), 0u);
  EXPECT_EQ(JournalCount("CGPlayer_C::AddDeferredSpellMiss(2, 305)"), 1u) << "on-next-swing waits for the swing";
}
}  // namespace
