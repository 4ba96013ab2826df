// The phases of a cast against real units: what the precast, its stop, the go and the missed go
// leave on the caster, its targets and the world (effect nodes, torso states, pending kits,
// impacts and launches, the area effect, the camera shakes).
#include "SpellCastFixture.h"
#include "../../WorldFrameScope.h"
#include "Magic/MagicClient/MagicClientInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellVisualObjects.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Ui/WorldFrameHooks.h"

#include <memory>
#include <string>
#include <vector>

namespace {
using namespace spellcast;
using NQuillan::C3Vector;
constexpr int32_t RANGED   = 300;   // attribute 0x2: its precast always shows
constexpr int32_t INSTANT  = 301;   // no cast time, no 0x2
constexpr int32_t NOVISUAL = 302;
constexpr int32_t MISSILE  = 303;   // speed 20, a visual with a missile
constexpr int32_t BARE     = 304;   // speed 20, a visual without a missile
constexpr int32_t SWING    = 305;   // on next swing, no missile
constexpr int32_t AURA     = 306;   // applies an aura, no missile
constexpr int32_t ANIMATED = 307;   // a cast kit with a cast animation
constexpr int32_t GLOWING  = 308;   // a cast kit with the world glow
constexpr int32_t TRACKING = 309;   // attributes 0x2 and 0x400000: faces its unit target
constexpr int32_t UNSHOWN  = 310;   // 0x400000 without 0x2 or a cast time
constexpr int32_t PRECAST  = 31;    // head effect, shakes 5
constexpr int32_t CASTKIT  = 32;    // no animation, chain lightning (one bolt set of CHAIN)
constexpr int32_t IMPACT   = 33;    // head effect, animation IMPACT_ANIM
constexpr int32_t ANIMKIT  = 34;    // the cast animation
constexpr int32_t GLOWKIT  = 35;
constexpr int32_t SHAKES   = 5;
constexpr int32_t FX       = 21;    // an effect model
constexpr int32_t AREA     = 55;    // the area effect model
constexpr int32_t IMPACT_ANIM = 40;
constexpr int32_t CHAIN    = 1;     // the chain lightning row
const std::string FoeName  = "Unknown Being";   // the units' creature records are not cached

std::vector<uint32_t> s_shakes;

class SpellCastVisualsTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    // The units' model (display 9, not yet loaded by the player): every animation and the head
    // (20), base (19) and chest fallback (15) link points; and two effect models.
    MDLGENDESC model;
    model.sequences.clear();
    for (uint32_t a = 0; a < NUM_OBJECTANIMATIONS; ++a)
      model.sequences.push_back(g_objectAnimNames[a]);
    model.attachments = {{15, ""}, {19, ""}, {20, ""}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Pony\\Pony.mdx", model));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Effect.mdx", MDLGENDESC()));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Area.mdx", MDLGENDESC()));
    YFileRescanBaseDir();
    DbcWriter names = Writer("SpellVisualEffectName.dbc");
    names.AddRow().Int("ID", FX).String("FileName", "Spells\\Effect.mdx").Int("Column2", -1);
    names.AddRow().Int("ID", AREA).String("FileName", "Spells\\Area.mdx").Int("Column2", -1);
    PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, names);

    Spells({{RANGED, [](DbcRow& r) { r.Int("Attributes", 0x2).Int("SpellVisualID", 1); }},
            {INSTANT, [](DbcRow& r) { r.Int("SpellVisualID", 1).String("Name", 0, "Bolt"); }},
            {NOVISUAL, {}},
            {MISSILE, [](DbcRow& r) { r.Float("Speed", 20.0f).Int("SpellVisualID", 1); }},
            {BARE, [](DbcRow& r) { r.Float("Speed", 20.0f).Int("SpellVisualID", 2); }},
            {SWING, [](DbcRow& r) { r.Int("Attributes", 0x400).Int("SpellVisualID", 2); }},
            {AURA, [](DbcRow& r) { r.Int("Effect", 0, 6).Int("SpellVisualID", 2); }},
            {ANIMATED, [](DbcRow& r) { r.Int("SpellVisualID", 3); }},
            {GLOWING, [](DbcRow& r) { r.Int("SpellVisualID", 4); }},
            {TRACKING, [](DbcRow& r) { r.Int("Attributes", 0x400002).Int("SpellVisualID", 1); }},
            {UNSHOWN, [](DbcRow& r) { r.Int("Attributes", 0x400000).Int("SpellVisualID", 1); }}});
    DbcWriter visuals = Writer("SpellVisual.dbc");
    visuals.AddRow().Int("ID", 1).Int("Kit", 0, PRECAST).Int("Kit", 1, CASTKIT).Int("Kit", 2, IMPACT)
        .Int("Column6", 1).Int("MissileModel", AREA);
    visuals.AddRow().Int("ID", 2).Int("Kit", 1, CASTKIT).Int("Kit", 2, IMPACT).Int("MissileModel", AREA);
    visuals.AddRow().Int("ID", 3).Int("Kit", 1, ANIMKIT).Int("Kit", 2, IMPACT);
    visuals.AddRow().Int("ID", 4).Int("Kit", 1, GLOWKIT);
    PutTable("SpellVisual.dbc", &g_spellVisualDB, visuals);
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    kits.AddRow().Int("ID", PRECAST).Int("AnimID", -1).Int("Effect", 0, FX).Int("Column18", SHAKES);
    kits.AddRow().Int("ID", CASTKIT).Int("AnimID", -1).Int("Column12", 0).Float("characterParam", 0, CHAIN)
        .Float("characterParam", 1, 1);
    kits.AddRow().Int("ID", IMPACT).Int("AnimID", IMPACT_ANIM).Int("Effect", 0, FX);
    kits.AddRow().Int("ID", ANIMKIT).Int("AnimID", ANIM_SPELLCAST).Int("Column12", 3);
    kits.AddRow().Int("ID", GLOWKIT).Int("AnimID", -1).Int("Column12", 6).Float("characterParam", 0, (float)0x336699)
        .Float("characterParam", 1, 0.5f);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    SpellVisualsKitTableReloaded();
    DbcWriter chains = Writer("SpellChainEffects.dbc");
    chains.AddRow().Int("ID", CHAIN).Int("Duration", 300).Int("LinkDelay", 100);
    PutTable("SpellChainEffects.dbc", &g_spellChainEffectsDB, chains);
    DbcWriter shakes = Writer("SpellEffectCameraShakes.dbc");
    shakes.AddRow().Int("ID", SHAKES).Int("CameraShake", 0, 0).Int("CameraShake", 1, 71).Int("CameraShake", 2, 0);
    PutTable("SpellEffectCameraShakes.dbc", &g_spellEffectCameraShakesDB, shakes);

    foe   = Creature(UNIT_A, C3Vector(5, 0, 0));
    other = Creature(UNIT_B, C3Vector(0, 5, 0));
    ASSERT_TRUE(foe && other);
    Load(foe);
    Load(other);
    // The area model is cached, as the precache of the spell leaves it.
    m_area = UnitEffectCreateModel("Spells\\Area.mdx", nullptr, nullptr);
    ASSERT_TRUE(ModelFilesLoadAll());

    m_frame.reset(new WorldFrameScope);
    WORLDFRAMEHOOKS record        = {};
    record.CameraAddCameraShakeAt = [](CGCamera*, uint32_t shake, const C3Vector&) { s_shakes.push_back(shake); };
    WorldFrameSetHooks(&record);
    s_shakes.clear();
    s_journal.clear();
  }
  void TearDown() override {
    SpellVisualObjectsShutdown();
    WorldFrameSetHooks(nullptr);
    m_frame.reset();
    if (CGPlayer_C* active = CGPlayer_C::GetActivePtr())
      active->FlushDeferredCombat();
    UnitEffectRemoveAll(UNIT_A);
    UnitEffectRemoveAll(UNIT_B);
    UnitEffectsFreeNodePools();
    HandleClose(m_area);
    SpellCastTest::TearDown();
  }
  static uint32_t Nodes(uint64_t guid) { return UnitEffectNodeCount(guid); }
  // The live chain lightning objects as "<spell>:<targets>", the caster not counted; taken off.
  static std::vector<std::string> TakeChains() {
    std::vector<std::string> out;
    for (LightningObject* o = SpellVisualsFirstLightning(); o; o = o->next)
      out.push_back(std::to_string(o->spellId) + ":" + std::to_string(o->targets.Count() - 1));
    SpellVisualObjectsShutdown();
    return out;
  }
  static bool Glowing() { return SpellVisualsWorldGlow().start != SpellVisualsWorldGlow().fadeEnd; }
  // The combat log's spell-miss lines in chat since the journal was cleared (their texts begin
  // with "MISS[").
  static size_t MissLines() {
    size_t n = 0;
    for (const std::string& call : s_journal)
      n += call.rfind("CGChatFrame::AddChatMessage(", 0) == 0 && call.find("\"MISS[") != std::string::npos;
    return n;
  }
  CGUnit_C* Creature(uint64_t guid, C3Vector at) {
    testpeer::MoveRecord move;
    move.local[0] = move.pos[0] = at.x;
    move.local[1] = move.pos[1] = at.y;
    move.local[2] = move.pos[2] = at.z;
    return CreateUnit(guid, 9, {{UNIT_FIELD_FACTIONTEMPLATE, FACTION_HOSTILE}}, 100, move);
  }

  CGUnit_C*                        foe   = nullptr;
  CGUnit_C*                        other = nullptr;
  HMODEL                           m_area = nullptr;
  std::unique_ptr<WorldFrameScope> m_frame;
};

TEST_F(SpellCastVisualsTest, PrecastShowsItsKitAndPoseOnlyWhenShownAndTheStopTakesThemOff) {
  struct ROW {
    const char* name;
    int32_t     spell;
    uint32_t    skip;
    uint32_t    nodes;
    size_t      shakes, logged;
    int32_t     torso;
    bool        casting;
    bool        sheathed;   // the cast timer got animation-started as its sheathe flag
  } rows[] = {
      {"ranged: kit, pose, shakes and timer", RANGED, 0, 1, 1, 1, ANIM_STATE_SPELLPRECAST, true, true},
      {"instant without 0x2: shakes and timer, no kit or pose", INSTANT, 0, 0, 1, 1, ANIM_STATE_NONE, true, false},
      {"skip flag: nothing after the lookups", RANGED, 1, 0, 0, 1, ANIM_STATE_NONE, false, false},
      {"no visual: only the log line", NOVISUAL, 0, 0, 0, 1, ANIM_STATE_NONE, false, false},
  };
  CombatLogDebug log(m_dir.Path());
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    s_journal.clear();
    s_shakes.clear();
    log.Clear();
    SpellVisualsPlayPrecast(row.spell, nullptr, foe, 1000, 1000, row.skip);
    EXPECT_EQ(Nodes(UNIT_A), row.nodes) << "the precast kit's head effect";
    EXPECT_EQ(s_shakes, std::vector<uint32_t>(row.shakes, 71));
    EXPECT_EQ(log.Starts(), row.logged) << "the combat log's cast start";
    EXPECT_EQ(foe->GetCurrentTorsoAnimState(), row.torso);
    EXPECT_EQ(foe->IsCasting() != 0, row.casting);
    EXPECT_EQ((foe->m_sheatheReasons & (1u << 7)) != 0, row.sheathed);
    foe->SetSheatheReason(7, 0, 0);
    SpellVisualsStopPrecast(row.spell, foe, 2, 0);
    EXPECT_FALSE(foe->IsCasting());
    EXPECT_EQ(Nodes(UNIT_A), 0u) << "the stop takes the spell's effects off";
    EXPECT_EQ(foe->GetCurrentTorsoAnimState(), ANIM_STATE_NONE);
  }
}

TEST_F(SpellCastVisualsTest, AStopInterruptedByCombatWaitsForTheUnitToLetItGo) {
  SpellVisualsPlayPrecast(RANGED, nullptr, foe, 1000, 1000, 0);
  SpellVisualsStopPrecast(RANGED, foe, 2, 18);
  EXPECT_TRUE(foe->IsCasting());
  EXPECT_EQ(foe->GetDeferredPrecastStop(), (uint32_t)RANGED);
  EXPECT_EQ(Nodes(UNIT_A), 1u) << "the kit stays on";
  foe->DeferPrecastStop(0);
  EXPECT_FALSE(foe->IsCasting());
  EXPECT_EQ(Nodes(UNIT_A), 0u);
}

TEST_F(SpellCastVisualsTest, AShownPrecastOfATrackingSpellFacesItsUnitTarget) {
  CSpellCastTargets targets;
  targets.m_unitTargetGUID = UNIT_A;
  struct ROW {
    const char* name;
    int32_t     spell;
    uint32_t    flags;
    uint64_t    tracked;
  } const rows[] = {
      {"shown, toward a unit", TRACKING, TARGET_FLAG_UNIT, UNIT_A},
      {"not shown", UNSHOWN, TARGET_FLAG_UNIT, 0},
      {"no unit target", TRACKING, TARGET_FLAG_DEST_LOCATION, 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    targets.m_targetFlags = row.flags;
    SpellVisualsPlayPrecast(row.spell, &targets, player, 1000, 1000, 0);
    EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), row.tracked);
    SpellVisualsStopPrecast(row.spell, player, 2, 0);
    CGUnit_C::StopTracking(0);
  }
}

// The cast kit with and without a cast animation, and the impacts it decides: held until the
// animation's impact moment, at once without one, none for a spell that applies an aura.
TEST_F(SpellCastVisualsTest, TheCastKitDecidesWhenImpactsPlay) {
  CSpellCastTargets targets;
  targets.m_targetFlags    = TARGET_FLAG_UNIT;
  targets.m_unitTargetGUID = UNIT_A;
  const uint64_t hits[]    = {UNIT_A, 0xF130000300009999ull};
  struct ROW {
    const char* name;
    int32_t     spell;
    int32_t     torso;         // the caster's torso after the go
    int32_t     kitAnim;       // the cast animation the kit set
    uint32_t    queued;        // impacts held on the caster
    int32_t     impactAnim;    // the target's impact animation right after the go
    uint32_t    targetNodes;
    bool        sheathed;      // the cast animation's sheathe reason (the spell lacks 0x40000)
  } const rows[] = {
      {"no cast animation: the impact plays at once", INSTANT, ANIM_STATE_NONE, -1, 0, IMPACT_ANIM, 1, false},
      {"a cast animation: the impact waits for it", ANIMATED, ANIM_STATE_SPELLCAST, ANIM_SPELLCAST, 1, -1, 0, true},
      {"an aura spell: the cast kit but no impact", AURA, ANIM_STATE_NONE, -1, 0, -1, 0, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    foe->m_impactAnim = -1;
    SpellVisualsPlayGo(row.spell, &targets, other, hits, 2, 0, 0, 0);
    EXPECT_EQ(other->GetCurrentTorsoAnimState(), row.torso);
    EXPECT_EQ(other->m_kitAnim, row.kitAnim);
    EXPECT_EQ(other->QueuedImpactCount(), row.queued) << "the unknown target gets none";
    EXPECT_EQ(foe->m_impactAnim, row.impactAnim);
    EXPECT_EQ(Nodes(UNIT_A), row.targetNodes);
    EXPECT_EQ((other->m_sheatheReasons & (1u << 1)) != 0, row.sheathed);
    other->SetSheatheReason(1, 0, 0);
    EXPECT_FALSE(other->IsCasting()) << "the cast is shown only while the kit is set";
    uint64_t channel[2] = {};
    EXPECT_EQ(other->GetCastTargets(channel, 2, 1), 2u) << "the hit list becomes the channel's targets";
    other->DestroyImpactEffects();
    other->m_kitAnim = -1;
    other->RequestTorsoState(ANIM_STATE_NONE, 0, 0);
    UnitEffectRemoveAll(UNIT_A);
  }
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
  EXPECT_EQ(UnitEffectStandaloneCount(), 1u) << "the area effect at the destination";
  EXPECT_EQ(TakeChains(), std::vector<std::string>{"303:2"}) << "the cast kit's procedure toward the hits";

  SpellVisualsPlayGo(MISSILE, &targets, player, hits, 2, 0, 0, 0x1);
  EXPECT_EQ(UnitEffectStandaloneCount(), 1u) << "flag 0x1: no area effect";
  EXPECT_EQ(TakeChains(), std::vector<std::string>{}) << "flag 0x1: no cast kit";
  EXPECT_EQ(player->PendingLaunchCount(), 0u) << "flag 0x1: they leave at once";

  SpellVisualsPlayGo(MISSILE, &targets, player, hits, 2, 0, 0, 0x8);
  EXPECT_EQ(UnitEffectStandaloneCount(), 1u) << "flag 0x8: no area effect";
  EXPECT_EQ(TakeChains(), std::vector<std::string>{"303:2"});

  player->LaunchPendingMissiles(nullptr);
  SpellVisualsPlayGo(BARE, &targets, player, hits, 2, 0, 0, 0);
  EXPECT_EQ(player->PendingLaunchCount(), 0u) << "no missile in the visual and no launch value";
  SpellVisualsPlayGo(BARE, &targets, player, hits, 2, 1234, 0, 0);
  EXPECT_EQ(player->PendingLaunchCount(), 2u) << "the launch value's item flies";
  player->LaunchPendingMissiles(nullptr);
  player->m_torsoState = ANIM_STATE_NONE;
}

TEST_F(SpellCastVisualsTest, MissedTargetsShowFeedbackOnlyForTheActivePlayersCast) {
  // The combat log's miss lines of every cell these casts reach (deflected: reason 9).
  Text("SPELLDEFLECTEDSELFOTHER", "MISS[%s|%s]");
  Text("SPELLDEFLECTEDOTHEROTHER", "MISS[%s|%s|%s]");
  Text("SPELLIMMUNESELFOTHER", "MISS[%s|%s]");
  Text("SPELLIMMUNEOTHEROTHER", "MISS[%s|%s|%s]");
  CSpellCastTargets targets;
  targets.m_targetFlags   = TARGET_FLAG_UNIT;
  const uint64_t misses[] = {UNIT_A, 0xF130000300009999ull};
  const uint8_t  reasons[] = {6, 3};   // a parry by a target without a weapon shows as a miss (9)
  foe->SetCastAnimation(ANIM_SPELLPRECAST);
  ASSERT_TRUE(foe->RequestTorsoState(ANIM_STATE_SPELLPRECAST, 0, 0));
  ASSERT_EQ(foe->GetCurrentTorsoAnimState(), ANIM_STATE_SPELLPRECAST);
  SpellVisualsPlayGoMissed(INSTANT, &targets, foe, misses, reasons, 2, 0, 0, 0x1);
  EXPECT_EQ(foe->GetCurrentTorsoAnimState(), ANIM_STATE_NONE) << "the precast pose ends, also without a cast kit";
  EXPECT_EQ(TakeChains(), std::vector<std::string>{}) << "flag 0x1";
  s_journal.clear();
  SpellVisualsPlayGoMissed(INSTANT, &targets, foe, misses, reasons, 2, 0, 0, 0);
  EXPECT_EQ(MissLines(), 0u) << "another caster's misses";
  EXPECT_EQ(TakeChains(), std::vector<std::string>{"301:2"}) << "the cast kit's procedure toward the misses";
  s_journal.clear();
  SpellVisualsPlayGoMissed(INSTANT, &targets, player, misses, reasons, 2, 0, 0, 0);
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(26, \"MISS[Bolt|" + FoeName + "]"), 1u)
      << "deflected: adjusted by the target; the unknown one skipped";
  EXPECT_EQ(MissLines(), 1u);
  EXPECT_EQ(reasons[0], 6) << "the caller's reasons are not written";

  s_journal.clear();
  SpellVisualsPlayGoMissed(SWING, &targets, player, misses, reasons, 2, 0, 0, 0);
  EXPECT_EQ(MissLines(), 0u);
  EXPECT_EQ(CGPlayer_C::GetActivePtr()->DeferredCombatCount(), 1u) << "on-next-swing waits for the swing";

  // The glow of a cast kit runs for the hits only: the misses hand their reasons on.
  const uint64_t hits[] = {UNIT_A};
  SpellVisualObjectsShutdown();
  SpellVisualsPlayGoMissed(GLOWING, &targets, foe, misses, reasons, 2, 0, 0, 0);
  EXPECT_FALSE(Glowing());
  SpellVisualsPlayGo(GLOWING, &targets, foe, hits, 1, 0, 0, 0);
  EXPECT_TRUE(Glowing());
  const NQuillan::CImVector color = SpellVisualsWorldGlow().color;
  EXPECT_EQ((uint32_t)color.r << 16 | (uint32_t)color.g << 8 | color.b, 0x336699u) << "the glow kit's colour";
}
}  // namespace
