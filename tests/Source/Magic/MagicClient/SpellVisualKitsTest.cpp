// Spell visual kits on a unit: the nine effects and the impact form, the camera shakes on the active
// camera, the spell side of the kit procedures, the aura test, and the fatal parameter checks.
#include "../../Object/UnitFixture.h"
#include "../../WorldFrameScope.h"

#include "Magic/MagicClient/SpellVisualObjects.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Ui/WorldFrameHooks.h"

using namespace unittest;

namespace {

// Kits: 1 all nine fields, 2 only the hands (and shakes 5, animation, sound), 3 nothing but
// procedure 6, 4 procedure 0, 5 nine effects of which head, chest and base have no row.
enum : int32_t { ALL = 1, HANDS = 2, GLOW = 3, CHAIN = 4, MISSING = 5 };
// SetUp writes this as the only row of SpellVisualEffectName.dbc, so an effect that shows in these
// tests shows Spells\Kit.mdx.
constexpr int32_t FX      = 21;   // an effect row
constexpr int32_t NO_ROW  = 99;   // an effect id without a row
constexpr int32_t ANIM    = 60;
// First of nine kits, 100 to 108, each with a single effect field filled, so that a wrong attach
// point can be traced to its field.
constexpr int32_t ONE     = 100;

// The camera hook is a lambda without captures, so it writes the shake ids here. The list outlives
// a test, so clear it before counting.
std::vector<uint32_t> s_shakes;

// Fixture with one loaded biped and small hand-written tables. The expected counts in the tests
// follow from the link points and kit rows set up here, so a change to either means going through
// the numbers again.
class SpellVisualKitsTest : public UnitTest {
protected:
  // Models and tables come first, then the unit that uses them. The journal is cleared last so
  // that a test doesn't see entries from the setup.
  void SetUp() override {
    UnitTest::SetUp();
    // In this style the death test's child process runs the test again from the start, so this
    // whole SetUp also runs in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A biped with the link points of the head, left hand, chest and attach point 8 only.
    MDLGENDESC biped;
    // The default sequences are dropped so that the model has just the animations listed by
    // BipedAnims.
    biped.sequences.clear();
    for (uint32_t a : BipedAnims())
      biped.sequences.push_back(g_objectAnimNames[a]);
    biped.replaceables = {11, 12, 13};
    // These four points decide which effects can show: a kit field whose point is not listed
    // leaves no node on the unit.
    for (uint32_t link : {20u, 21u, 34u, 24u})
      biped.attachments.push_back({link, ""});
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Kit.mdx", MDLGENDESC()));
    YFileRescanBaseDir();
    DbcWriter names = Writer("SpellVisualEffectName.dbc");
    names.AddRow().Int("ID", FX).String("FileName", "Spells\\Kit.mdx");
    PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, names);

    DbcWriter kits = Writer("SpellVisualKit.dbc");
    DbcRow&   all  = kits.AddRow().Int("ID", ALL);
    for (int i = 0; i < 6; ++i)
      all.Int("Effect", i, FX);
    for (int i = 0; i < 3; ++i)
      all.Int("SpecialEffect", i, FX);
    // Procedure 3 is neither chain lightning (0) nor the glow (6), so a kit with it makes no
    // object that Chains() or Glowing() would see.
    all.Int("Column12", 3);
    // Effects 3 and 4 are the two hands. The glow procedure is set as well, so that the impact
    // form can be shown to leave both hands and procedure out.
    kits.AddRow().Int("ID", HANDS).Int("AnimID", ANIM).Int("Effect", 3, FX).Int("Effect", 4, FX).Int("SoundID", 7)
        .Int("Column18", 5).Int("Column12", 6);
    kits.AddRow().Int("ID", GLOW).Int("Column12", 6);
    // The first parameter is the SpellChainEffects row, the second the number of bolt sets: row 1,
    // one set.
    kits.AddRow().Int("ID", CHAIN).Int("Column12", 0).Float("characterParam", 0, 1).Float("characterParam", 1, 1);
    kits.AddRow().Int("ID", MISSING).Int("Effect", 0, NO_ROW).Int("Effect", 1, NO_ROW).Int("Effect", 2, NO_ROW)
        .Int("Effect", 3, FX).Int("Column12", 3);
    // Kits ONE + i: the single effect field i (m_Effect 0-5, then m_SpecialEffect 0-2).
    for (int i = 0; i < 9; ++i) {
      // Fields 0 to 5 go to Effect and 6 to 8 to SpecialEffect 0 to 2, so kit 107 has only
      // SpecialEffect 1, which is attach point 8.
      DbcRow& one = kits.AddRow().Int("ID", ONE + i).Int("Column12", 3);
      if (i < 6)
        one.Int("Effect", i, FX);
      else
        one.Int("SpecialEffect", i - 6, FX);
    }
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    DbcWriter chains = Writer("SpellChainEffects.dbc");
    chains.AddRow().Int("ID", 1).Int("Duration", 100).Int("LinkDelay", 10);
    PutTable("SpellChainEffects.dbc", &g_spellChainEffectsDB, chains);

    DbcWriter shakes = Writer("SpellEffectCameraShakes.dbc");
    // The one real shake sits between two zeros, so code that stopped at the first zero would
    // start none.
    shakes.AddRow().Int("ID", 5).Int("CameraShake", 0, 0).Int("CameraShake", 1, 55).Int("CameraShake", 2, 0);
    shakes.AddRow().Int("ID", 6).Int("CameraShake", 0, 61).Int("CameraShake", 1, 62).Int("CameraShake", 2, 63);
    PutTable("SpellEffectCameraShakes.dbc", &g_spellEffectCameraShakesDB, shakes);

    m_unit = CreateUnit(UNIT_A, 1);
    ASSERT_NE(m_unit, nullptr);
    Load(m_unit);
    s_journal.clear();
  }
  // Chains and the glow are dropped while the fixture's unit still exists; the base class takes
  // the rest down afterwards.
  void TearDown() override {
    SpellVisualObjectsShutdown();
    UnitTest::TearDown();
  }
  const SpellVisualKitRec* Kit(int32_t id) { return g_spellVisualKitDB.GetRecord(id); }
  // What the procedures made: chain lightning objects, and whether a world glow runs.
  static uint32_t Chains() {
    uint32_t n = 0;
    for (LightningObject* o = SpellVisualsFirstLightning(); o; o = o->next)
      ++n;
    return n;
  }
  // A glow with equal start and fade end is one that isn't running; there is no separate flag.
  static bool Glowing() { return SpellVisualsWorldGlow().start != SpellVisualsWorldGlow().fadeEnd; }
  uint32_t Nodes() const { return UnitEffectNodeCount(UNIT_A); }

  CGUnit_C* m_unit = nullptr;
};

// Plays each field alone, then all at once, and checks both where an effect lands and which owner
// id removes it.
TEST_F(SpellVisualKitsTest, AKitAttachesItsNineEffectsOwnedByTheSpell) {
  // Field by field: head, chest, base, left hand, right hand, breath, attach points 7, 8, 9.
  const uint32_t onModel[9] = {1, 1, 0, 1, 0, 0, 0, 1, 0};
  // The left hand (3) and point 8 (7) exist on the model but are 0 here, because the impact form
  // doesn't play them. The base (2) is 0 because the model has no point for it.
  const uint32_t inImpact[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    SpellVisualsPlayKit(m_unit, Kit(ONE + i), 300, 0);
    EXPECT_EQ(Nodes(), onModel[i]) << "the field's attach point";
    // Both removals are needed for an even start: the impact effects played next are counted from
    // zero, whatever the owned removal left.
    UnitEffectRemoveOwned(m_unit, 300);
    UnitEffectRemoveAll(UNIT_A);
    SpellVisualsPlayImpactKit(m_unit, Kit(ONE + i));
    EXPECT_EQ(Nodes(), inImpact[i]) << "the impact form";
    UnitEffectRemoveAll(UNIT_A);
  }
  // Four is the sum of the onModel column: head, chest, left hand and point 8.
  SpellVisualsPlayKit(m_unit, Kit(ALL), 300, 0);
  EXPECT_EQ(Nodes(), 4u) << "every point the model has";
  UnitEffectRemoveOwned(m_unit, 301);
  EXPECT_EQ(Nodes(), 4u) << "another spell's end leaves them";
  UnitEffectRemoveOwned(m_unit, 300);
  EXPECT_EQ(Nodes(), 0u) << "the end of the cast takes them";

  SpellVisualsPlayKit(m_unit, Kit(MISSING), 300, 0);
  EXPECT_EQ(Nodes(), 1u) << "ids without a row show nothing; the left hand plays";
  SpellVisualsPlayKit(m_unit, nullptr, 300, 0);
  EXPECT_EQ(Nodes(), 1u);
}

// Covers the kit without an owning spell: fewer effects and no procedure, but shakes and animation
// as usual.
TEST_F(SpellVisualKitsTest, TheImpactFormShowsHeadChestAndBaseAndStillShakesPlaysAndAnimates) {
  WorldFrameScope scope;
  WORLDFRAMEHOOKS record = {};
  record.CameraAddCameraShakeAt = [](CGCamera*, uint32_t shake, const NQuillan::C3Vector&) { s_shakes.push_back(shake); };
  // The record is a local, so the hooks are reset at the end of the test, before it goes out of
  // scope.
  WorldFrameSetHooks(&record);
  s_shakes.clear();

  SpellVisualsPlayImpactKit(m_unit, Kit(ALL));
  EXPECT_EQ(Nodes(), 2u) << "only head and chest (the model has no base)";
  UnitEffectRemoveOwned(m_unit, 0);
  EXPECT_EQ(Nodes(), 2u) << "one-shots that go by themselves";
  EXPECT_FALSE(Glowing()) << "no procedure";

  const uint32_t before = Nodes();
  // Playing by id takes the impact form too, which is why the count stays at the two nodes from
  // before.
  SpellVisualsPlayKitById(m_unit, HANDS);
  EXPECT_EQ(Nodes(), before) << "hands are not played";
  EXPECT_EQ(s_shakes, std::vector<uint32_t>{55}) << "shake ids 0, 55, 0 start one shake";
  EXPECT_EQ(m_unit->m_impactAnim, ANIM);
  EXPECT_FALSE(Glowing());

  s_shakes.clear();
  SpellVisualsPlayKitById(m_unit, 5555);
  SpellVisualsPlayKitById(m_unit, 0);
  SpellVisualsPlayCameraShakes(99, NQuillan::C3Vector(0.0f));
  EXPECT_TRUE(s_shakes.empty()) << "no kit or shakes row: nothing";
  SpellVisualsPlayCameraShakes(6, NQuillan::C3Vector(0.0f));
  EXPECT_EQ(s_shakes, (std::vector<uint32_t>{61, 62, 63}));
  WorldFrameSetHooks(nullptr);
}

// There is no WorldFrameScope here. The animation must still be set, so a missing frame may skip
// the shake but not the rest of the kit.
TEST_F(SpellVisualKitsTest, ShakesWithoutAWorldFrameDoNothing) {
  SpellVisualsPlayCameraShakes(6, NQuillan::C3Vector(0.0f));
  SpellVisualsPlayKitById(m_unit, HANDS);
  EXPECT_EQ(m_unit->m_impactAnim, ANIM);
}

// Each row gives the procedure a kit, a target list and miss reasons, and expects a chain, a glow
// or neither.
TEST_F(SpellVisualKitsTest, TheSpellSideRunsOnlyChainLightningWithTargetsAndTheGlowWithoutMisses) {
  const uint64_t targets[] = {UNIT_B, UNIT_A};
  const uint8_t  reasons[] = {1, 2};
  struct {
    const char*     name;
    int32_t         kit;
    const uint64_t* targets;
    const uint8_t*  reasons;
    uint32_t        chains;
    bool            glow;
  } const rows[] = {
      {"chain with targets", CHAIN, targets, nullptr, 1, false},
      {"chain without a target list", CHAIN, nullptr, nullptr, 0, false},
      {"glow", GLOW, nullptr, nullptr, 0, true},
      {"glow with miss reasons", GLOW, targets, reasons, 0, false},
      {"other procedures are the unit's", ALL, targets, nullptr, 0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Clears the chain and the glow of the row before, which would otherwise be counted again.
    SpellVisualObjectsShutdown();
    // Two targets still give one object in the first row: objects are counted per bolt set, not
    // per target.
    SpellVisualsRunKitProcedure(m_unit, Kit(r.kit), 40, r.targets, r.targets ? 2 : 0, r.reasons);
    EXPECT_EQ(Chains(), r.chains);
    EXPECT_EQ(Glowing(), r.glow);
  }
  SpellVisualObjectsShutdown();
  SpellVisualsRunKitProcedure(nullptr, Kit(GLOW), 40, nullptr, 0, nullptr);
  SpellVisualsRunKitProcedure(m_unit, nullptr, 40, nullptr, 0, nullptr);
  EXPECT_FALSE(Glowing());

  SpellVisualsPlayKit(m_unit, Kit(GLOW), 41, 1);
  EXPECT_TRUE(Glowing()) << "a kit without effects still runs its procedure";
  SpellVisualsPlayKit(m_unit, Kit(CHAIN), 41, 1);
  EXPECT_EQ(Chains(), 0u) << "the kit plays its procedure without targets";
}

// Effect 6 applies an aura and the aura type must stand at the same index. Rows with 35 and 57
// check both neighbours of the accepted types.
TEST_F(SpellVisualKitsTest, AnAura36Or56AppliedByAnyEffect) {
  struct {
    int32_t effect[3];
    int32_t aura[3];
    bool    expect;
  } const rows[] = {
      {{6, 0, 0}, {36, 0, 0}, true},   {{0, 0, 6}, {0, 0, 56}, true}, {{6, 6, 6}, {35, 57, 0}, false},
      {{2, 0, 0}, {36, 0, 0}, false},  // not an aura effect
      {{6, 2, 0}, {3, 56, 0}, false},  // aura type of another effect
  };
  DbcWriter spells = Writer("Spell.dbc");
  int32_t   id     = 1;
  for (const auto& r : rows) {
    DbcRow& row = spells.AddRow().Int("ID", id++);
    for (int i = 0; i < 3; ++i)
      row.Int("Effect", i, r.effect[i]).Int("EffectAura", i, r.aura[i]);
  }
  PutTable("Spell.dbc", &g_spellDB, spells);
  // Spell ids start at 1 and rows at 0, hence i + 1.
  for (int32_t i = 0; i < (int32_t)std::size(rows); ++i)
    EXPECT_EQ(SpellAppliesAura36Or56(g_spellDB.GetRecord(i + 1)), rows[i].expect) << "row " << i;
  EXPECT_FALSE(SpellAppliesAura36Or56(nullptr));
}

// Checks the order of the tests inside the call: effect 0 returns before the null unit and the
// point 40 are looked at, while a real effect reaches both checks.
TEST_F(SpellVisualKitsTest, ANullUnitOrAnAttachPointOutOfRangeIsFatal) {
  SpellVisualsAttachEffect(nullptr, 0, 40, 0, 1);   // effect 0: nothing is checked
  // The highest valid point passes; one more is fatal below.
  SpellVisualsAttachEffect(m_unit, FX, NUM_UNITEFFECTATTACHPOINTS - 1, 0, 1);
  EXPECT_DEATH(SpellVisualsAttachEffect(nullptr, FX, 1, 0, 1), "object");
  EXPECT_DEATH(SpellVisualsAttachEffect(m_unit, FX, NUM_UNITEFFECTATTACHPOINTS, 0, 1),
               "attach < NUM_UNITEFFECTATTACHPOINTS");
}

}  // namespace
