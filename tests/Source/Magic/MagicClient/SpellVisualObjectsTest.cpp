// Spell visual objects on the test clock: chain lightning (bolts, their timing, damage-display holds
// by role, held chains and their end, bolt-set counts from game data), the world glow's amount over
// time, the fishing line's draw on a recording device, and the falling shards' pools and limits.
#include "../../Object/UnitFixture.h"
#include "../../WorldFrameScope.h"

#include "Magic/MagicClient/SpellVisualObjects.h"
#include "Services/Lightning.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/World.h"
#include "YMem.h"
#include "engine/gx/GxTestSupport.h"

#include <cmath>
#include <limits>

using namespace unittest;
using NQuillan::C3Vector;

namespace {

constexpr uint64_t UNIT_C = 0xF130000300000003ull;
constexpr uint64_t UNIT_D = 0xF130000300000004ull;
// No unit is created under this guid, so a lookup finds nothing, as for a target that has left.
constexpr uint64_t GONE   = 0xF1300003000000FFull;

// Chains: 1 lasts 300 ms per bolt, 100 ms apart; 2 lasts 100 ms, 500 ms apart.
enum : int32_t { FAST = 1, SLOW = 2 };
// Kit ids. The names tell what is special in the parameters that SetUp gives each one; NO_ROW is a
// real kit whose chain row 77 does not exist.
enum : int32_t {
  CHAIN = 10, CHAIN_SLOW, HELD, SETS_HALF, SETS_NAN, SETS_FIVE, TWO_SETS, NO_ROW,
  GLOW_HALF, GLOW_FULL, GLOW_NAN, SHARDS, SHARDS_INF, SHARDS_BAD,
};
constexpr int32_t SPELL_LONG = 40;   // 1000 ms cast
constexpr int32_t SPELL_NOW  = 41;   // instant

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Fixture with four units, of which only UNIT_A has its model loaded, and kits for the chain, glow
// and shard procedures. Time moves only when a test moves it, so the bolt and glow times can be
// checked to the millisecond.
class SpellVisualObjectsTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    DbcWriter auras = Writer("SpellAuraNames.dbc");
    for (int32_t t = 0; t < (int32_t)SPELL_NUM_AURA_TYPES; ++t)
      auras.AddRow().Int("EnumID", t).String("EnumName", "AURA").String("Name", 0, "Aura");
    PutTable("SpellAuraNames.dbc", &g_spellAuraNamesDB, auras);

    DbcWriter chains = Writer("SpellChainEffects.dbc");
    auto chain = [&](int32_t id, int32_t duration, int32_t delay) {
      DbcRow& row = chains.AddRow().Int("ID", id).Int("Duration", duration).Int("LinkDelay", delay);
      const float shape[4] = {2.0f, 0.5f, 0.1f, 0.0f};
      // The column is written as an integer, so the float's bit pattern is stored, not its rounded
      // value.
      for (uint32_t i = 0; i < 4; ++i)
        row.Int("Param", i, Bits(shape[i]));
    };
    chain(FAST, 300, 100);
    chain(SLOW, 100, 500);
    PutTable("SpellChainEffects.dbc", &g_spellChainEffectsDB, chains);

    DbcWriter kits = Writer("SpellVisualKit.dbc");
    // The three parameters depend on the procedure. For 0 they are chain row, number of bolt sets
    // and hold flag; for 6 the colour and the share of the cast spent ramping up; for 9 the model
    // and the shards per second.
    auto kit = [&](int32_t id, int32_t procedure, float p0, float p1, float p2) {
      kits.AddRow().Int("ID", id).Int("AnimID", -1).Int("Column12", procedure).Float("characterParam", 0, p0)
          .Float("characterParam", 1, p1).Float("characterParam", 2, p2);
    };
    kit(CHAIN, 0, FAST, 1, 0);
    kit(CHAIN_SLOW, 0, SLOW, 1, 0);
    kit(HELD, 0, FAST, 1, 1);
    kit(SETS_HALF, 0, FAST, 0.5f, 0);
    kit(SETS_NAN, 0, FAST, kNaN, 0);
    kit(SETS_FIVE, 0, FAST, 5, 0);
    kit(TWO_SETS, 0, FAST, 2, 0);
    kit(NO_ROW, 0, 77, 1, 0);
    // The colour travels as a float. 0x336699 is 3368601, below 2^24, so it is held exactly and
    // comes back unchanged.
    kit(GLOW_HALF, 6, (float)0x336699, 0.5f, 0);
    kit(GLOW_FULL, 6, (float)0x336699, 0.0f, 0);
    kit(GLOW_NAN, 6, (float)0x336699, kNaN, 0);
    kit(SHARDS, 9, 0, 10, 0);
    kit(SHARDS_INF, 9, 0, kInf, 0);
    kit(SHARDS_BAD, 9, 7, 10, 0);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);

    DbcWriter times = Writer("SpellCastTimes.dbc");
    // The spells refer to these rows by index: row 1 gives a cast of 1000 ms, row 2 an instant
    // one.
    times.AddRow().Int("ID", 1).Int("Base", 1000);
    times.AddRow().Int("ID", 2).Int("Base", 0);
    PutTable("SpellCastTimes.dbc", &g_spellCastTimesDB, times);
    DbcWriter spells = Writer("Spell.dbc");
    spells.AddRow().Int("ID", SPELL_LONG).Int("CastingTimeIndex", 1);
    spells.AddRow().Int("ID", SPELL_NOW).Int("CastingTimeIndex", 2);
    PutTable("Spell.dbc", &g_spellDB, spells);

    SpellVisualsKitTableReloaded();
    SpellVisualsInitAnimNames();
    for (uint64_t guid : {UNIT_A, UNIT_B, UNIT_C, UNIT_D})
      ASSERT_NE(CreateUnit(guid, 1), nullptr);
    Load(Unit(UNIT_A));
    s_messages.clear();
  }
  // The visuals are shut down before the base class, while the units whose damage display a chain
  // may hold are still there.
  void TearDown() override {
    SpellVisualsShutdown();
    UnitTest::TearDown();
  }

  static CGUnit_C* Unit(uint64_t guid) { return static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(guid)); }
  // A destroyed unit counts as 0 holds, so a test can ask about a guid after its unit has gone.
  static uint32_t  Holds(uint64_t guid) { return Unit(guid) ? Unit(guid)->m_deathHoldCount : 0; }
  static const SpellVisualKitRec* Kit(int32_t id) { return g_spellVisualKitDB.GetRecord(id); }
  static uint32_t  Objects() {
    uint32_t n = 0;
    for (LightningObject* o = SpellVisualsFirstLightning(); o; o = o->next)
      ++n;
    return n;
  }
  // A bolt has a valid id only while it is drawn. Those that wait for their start or have ended
  // stay in the array with BADBOLT.
  static uint32_t LiveBolts() {
    uint32_t n = 0;
    for (LightningObject* o = SpellVisualsFirstLightning(); o; o = o->next)
      for (uint32_t i = 0; i < o->bolts.Count(); ++i)
        n += o->bolts[i].id != BADBOLT;
    return n;
  }
  // The chain starts at UNIT_A. Without a holder array the caller gets no reference, and even a
  // HELD kit then runs by its time.
  static void Chain(int32_t kit, std::initializer_list<uint64_t> targets, LightningObject** holder = nullptr,
                    uint32_t holderSize = 0) {
    std::vector<uint64_t> list(targets);
    CreateLightningObj(Unit(UNIT_A), list.data(), (uint32_t)list.size(), SPELL_LONG, Kit(kit), holder, holderSize);
  }
  // The clock moves first, then the visuals see it. Frame(0) is useful too: it draws the bolts
  // that are due now without letting time pass.
  static void Frame(uint32_t ms) {
    AdvanceMs(ms);
    SpellVisualsUpdate(ms * 0.001f);
  }
};

// Slot 0 is the caster and target i sits in slot i + 1, so the missing second target is slot 2.
// Bolt i starts i x 100 ms after the cast, and the gap left by bolt 1 doesn't move bolt 2 forward.
TEST_F(SpellVisualObjectsTest, AChainSkipsAVanishedTargetAndRunsOnFromTheLastOneFound) {
  Chain(CHAIN, {UNIT_B, GONE, UNIT_C});
  LightningObject* object = SpellVisualsFirstLightning();
  ASSERT_NE(object, nullptr);
  const uint32_t now = OsGetTickCount();
  EXPECT_EQ(object->endTime, now + 900) << "three bolts of 300 ms";
  ASSERT_EQ(object->bolts.Count(), 3u);
  EXPECT_EQ(object->targets[2], 0u) << "the missing target's slot";
  EXPECT_EQ(object->bolts[1].dst, LIGHTNING_NO_SLOT) << "no bolt toward it";
  // A start equal to the object's end time means the bolt never gets its turn.
  EXPECT_EQ(object->bolts[1].start, object->endTime);
  EXPECT_EQ(object->bolts[2].src, 1u) << "from the first target";
  EXPECT_EQ(object->bolts[2].dst, 3u);
  EXPECT_EQ(object->bolts[2].start, now + 200) << "at its own place in the chain";
  EXPECT_EQ(Holds(UNIT_B), 2u) << "the destination of bolt 0 and the source of bolt 2";
  EXPECT_EQ(Holds(UNIT_C), 1u);

  // The steps add up: the rows are checked at 0, 200, 300 and 500 ms. UNIT_B goes from two holds
  // to one when bolt 0 ends, and to none with bolt 2.
  struct {
    uint32_t step;
    uint32_t bolts;
    uint32_t holdsB, holdsC;
  } const timeline[] = {
      {0, 1, 2, 1},     // bolt 0 is drawn at once
      {200, 2, 2, 1},   // bolt 2 starts
      {100, 1, 1, 1},   // bolt 0 ends at 300 and lets go of its target
      {200, 0, 0, 0},   // bolt 2 ends at 500
  };
  for (const auto& t : timeline) {
    SCOPED_TRACE(t.step);
    Frame(t.step);
    EXPECT_EQ(LiveBolts(), t.bolts);
    EXPECT_EQ(Holds(UNIT_B), t.holdsB);
    EXPECT_EQ(Holds(UNIT_C), t.holdsC);
  }
  EXPECT_EQ(Objects(), 1u) << "lives until its end time";
  // This brings the clock to 900 ms, the end time of the object.
  Frame(400);
  EXPECT_EQ(Objects(), 0u);
}

// A unit can be held as a destination and again as the source of the next bolt. Each hold must be
// released exactly once, also when a missing target at the start, middle or end breaks that
// pairing.
TEST_F(SpellVisualObjectsTest, HoldsAreReleasedOncePerRoleWhateverTargetIsMissing) {
  const std::initializer_list<uint64_t> chains[] = {
      {UNIT_B, UNIT_C, UNIT_D}, {UNIT_B, GONE, UNIT_D}, {UNIT_B, UNIT_C, GONE}, {GONE, UNIT_B}};
  for (const auto& targets : chains) {
    Chain(CHAIN, targets);
    // 1200 ms in all, past the longest chain here, which ends at 3 x 300 ms.
    for (int i = 0; i < 12; ++i)
      Frame(100);
    EXPECT_EQ(Objects(), 0u);
    for (uint64_t guid : {UNIT_A, UNIT_B, UNIT_C, UNIT_D})
      EXPECT_EQ(Holds(guid), 0u) << std::hex << guid << " after a chain of " << targets.size();
  }
}

// With 100 ms per bolt and 500 ms between them, two bolts give an end time of 200 ms, before the
// second could start. The object must still release the holds of that second bolt.
TEST_F(SpellVisualObjectsTest, BoltsLaterThanTheObjectsEndAreCutOffAndFreedIdsAreReused) {
  Chain(CHAIN_SLOW, {UNIT_B, UNIT_C});
  Frame(0);
  EXPECT_EQ(LiveBolts(), 1u);
  CLightningManager* manager = SpellVisualsLightningManager();
  // Remembered so that the later chain can be shown to take freed slots instead of adding new
  // ones.
  const uint32_t     slots   = manager->SlotCount();
  // At 150 ms bolt 0 is over, but the object lives on until 200 ms; the next frame, at 250,
  // removes it.
  Frame(150);
  EXPECT_EQ(LiveBolts(), 0u);
  Frame(100);
  EXPECT_EQ(Objects(), 0u) << "ended at 2 x 100 ms, before bolt 1's start at 500";
  EXPECT_EQ(Holds(UNIT_B), 0u);
  EXPECT_EQ(Holds(UNIT_C), 0u) << "a bolt that never started lets go too";

  Chain(TWO_SETS, {UNIT_B});
  Frame(0);
  EXPECT_EQ(Objects(), 2u) << "two parallel chains";
  EXPECT_EQ(LiveBolts(), 2u);
  EXPECT_EQ(manager->SlotCount(), std::max(slots, 2u)) << "the freed id is taken again";
}

// A held chain has two references, and only one is the holder's. So the object can leave the list
// when its target goes, while the holder's pointer stays valid until it calls End.
TEST_F(SpellVisualObjectsTest, AHeldChainStaysUntilItsHolderEndsItOrItsTargetGoes) {
  // The value 1 stands for leftover contents and must never be followed. It shows that creation
  // writes every slot, the unused ones included.
  LightningObject* holder[3] = {reinterpret_cast<LightningObject*>(1), nullptr, reinterpret_cast<LightningObject*>(1)};
  Chain(HELD, {UNIT_B}, holder, 3);
  ASSERT_NE(holder[0], nullptr);
  EXPECT_EQ(holder[1], nullptr);
  EXPECT_EQ(holder[2], nullptr) << "unused slots are cleared";
  EXPECT_EQ(holder[0]->refCount, 2u);
  EXPECT_EQ(Holds(UNIT_B), 0u) << "a held chain holds no damage display";
  // Far beyond the 300 ms that one bolt of this chain row would last.
  Frame(5000);
  EXPECT_EQ(LiveBolts(), 1u) << "held past its end time";
  holder[0]->End();
  Frame(0);
  EXPECT_EQ(Objects(), 0u) << "ended by its holder";

  Chain(HELD, {UNIT_B}, holder, 3);
  Frame(0);
  Destroy(UNIT_B);
  // The list drops its object in this frame, but holder[0] still keeps it alive, so the End call
  // below has something to act on.
  Frame(1000);
  EXPECT_EQ(LiveBolts(), 0u) << "the target went: the bolt ended";
  EXPECT_EQ(Objects(), 0u) << "and the object no longer holds";
  holder[0]->End();   // the holder's reference is the last

  // The same kit without a holder: it takes a damage-display hold like an ordinary chain and ends
  // at 300 ms.
  Chain(HELD, {UNIT_C});
  EXPECT_EQ(Holds(UNIT_C), 1u) << "without a holder to end it the chain runs by its time";
  Frame(400);
  EXPECT_EQ(Objects(), 0u);
  EXPECT_EQ(Holds(UNIT_C), 0u);
}

// The number of sets is game data, so it can be a fraction, not a number or too large. Each set
// makes one object: 0.5 gives none, 5 is cut to 3.
TEST_F(SpellVisualObjectsTest, BoltSetsComeFromTheKitClampedAndChecked) {
  struct {
    int32_t     kit;
    uint32_t    objects;
    size_t      warnings;
    const char* what;
  } const rows[] = {
      {CHAIN, 1, 0, "one set"},
      {SETS_HALF, 0, 0, "below 1 makes nothing"},
      {SETS_NAN, 0, 1, "not a number: a warning, nothing"},
      {SETS_FIVE, 3, 1, "more than 3: a warning, 3"},
      {NO_ROW, 0, 0, "no chain row"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    s_messages.clear();
    Chain(r.kit, {UNIT_B});
    EXPECT_EQ(Objects(), r.objects);
    EXPECT_EQ(Messages("SPELLKITPARAMOUTOFRANGE"), r.warnings);
    // Nothing ticks in this loop, so the chains must be cleared by hand before the next row counts
    // its own.
    SpellVisualObjectsShutdown();
  }
  EXPECT_EQ(Holds(UNIT_B), 0u) << "the shutdown lets go of what the chains held";
  // A missing target list (even with a count of 1), a missing caster and spell 0 each make
  // nothing.
  CreateLightningObj(Unit(UNIT_A), nullptr, 1, SPELL_LONG, Kit(CHAIN), nullptr, 0);
  CreateLightningObj(nullptr, &UNIT_B, 1, SPELL_LONG, Kit(CHAIN), nullptr, 0);
  CreateLightningObj(Unit(UNIT_A), &UNIT_B, 1, 0, Kit(CHAIN), nullptr, 0);
  EXPECT_EQ(Objects(), 0u);
}

// For GLOW_HALF the ramp takes 0.5 x 1000 = 500 ms, so at 250 ms the amount is 127.5, cut to 127.
// It stays at 255 until the cast ends at 1000 and is gone 100 ms later.
TEST_F(SpellVisualObjectsTest, TheGlowRampsHoldsAndFadesOverTheCast) {
  struct {
    int32_t     kit;
    int32_t     spell;
    uint32_t    at;   // ms after the start
    uint8_t     amount;
    bool        active;
  } const rows[] = {
      {GLOW_HALF, SPELL_LONG, 0, 0, true},     {GLOW_HALF, SPELL_LONG, 250, 127, true},
      {GLOW_HALF, SPELL_LONG, 500, 255, true}, {GLOW_HALF, SPELL_LONG, 1000, 255, true},
      {GLOW_HALF, SPELL_LONG, 1050, 127, true}, {GLOW_HALF, SPELL_LONG, 1100, 0, false},
      {GLOW_FULL, SPELL_LONG, 0, 255, true},    // no ramp: full at once
      {GLOW_FULL, SPELL_NOW, 0, 255, true},     {GLOW_FULL, SPELL_NOW, 50, 127, true},
      {GLOW_FULL, SPELL_NOW, 100, 0, false},    // an instant cast fades over 100 ms
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kit << " at " << r.at);
    // Starting a glow replaces the one before, so the rows need no reset in between.
    SpellVisualsStartWorldGlow(Kit(r.kit), (uint32_t)r.spell);
    const uint32_t start = SpellVisualsWorldGlow().start;
    // The time is passed in, so the test clock can stand still.
    SpellVisualsUpdateWorldGlow(start + r.at);
    EXPECT_EQ(DayNightGetInfo()->overlayAmount, r.amount);
    // The colour is set even when the amount is 0; only the amount fades.
    EXPECT_EQ(DayNightGetInfo()->overlayColor.Packed(), 0xFF336699u);
    EXPECT_EQ(SpellVisualsWorldGlow().start != SpellVisualsWorldGlow().fadeEnd, r.active);
  }
}

TEST_F(SpellVisualObjectsTest, ANewGlowReplacesTheOldAndTimesWrap) {
  // Puts the millisecond count 300 short of its 32-bit wrap. A 1000 ms cast started here ends at
  // 700 on the other side, so comparing times with a plain less-than would go wrong.
  s_clockNs = (uint64_t)(0xFFFFFFFFull - 299) * 1000000ull;
  SpellVisualsStartWorldGlow(Kit(GLOW_HALF), SPELL_LONG);
  // A copy, since the glows started further down overwrite the state and the expectations still
  // need the old start.
  const SPELLGLOW glow = SpellVisualsWorldGlow();
  EXPECT_LT(glow.end, glow.start) << "the cast ends after the tick count wraps";
  // 750 ms lies between the peak at 500 and the end at 1000, so the amount is full although the
  // count has wrapped.
  SpellVisualsUpdateWorldGlow(glow.start + 750);
  EXPECT_EQ(DayNightGetInfo()->overlayAmount, 255);
  SpellVisualsUpdateWorldGlow(glow.end + 50);
  EXPECT_EQ(DayNightGetInfo()->overlayAmount, 127);

  AdvanceMs(20);
  SpellVisualsStartWorldGlow(Kit(GLOW_FULL), SPELL_NOW);
  // The new glow starts 20 ms later. An instant cast adds only the 100 ms fade, which gives start
  // + 120.
  EXPECT_EQ(SpellVisualsWorldGlow().start, glow.start + 20);
  EXPECT_EQ(SpellVisualsWorldGlow().fadeEnd, glow.start + 120);
  s_messages.clear();
  SpellVisualsStartWorldGlow(Kit(GLOW_NAN), SPELL_LONG);
  EXPECT_EQ(Messages("SPELLKITPARAMOUTOFRANGE"), 1u);
  EXPECT_EQ(SpellVisualsWorldGlow().peak, SpellVisualsWorldGlow().start) << "clamped to 0";
}

// Compares the allocation count before and after five frames. Whatever is made once, such as the
// bolt and its points, has to exist before the first count is taken.
TEST_F(SpellVisualObjectsTest, AFrameOfLiveBoltsAndAGlowAllocatesNothing) {
  WorldFrameScope world;
  Chain(CHAIN, {UNIT_B, UNIT_C});
  SpellVisualsStartWorldGlow(Kit(GLOW_HALF), SPELL_LONG);
  Frame(0);
  Frame(10);   // the bolt and its points exist from here on
  // The test model has no chest event: each frame warns of it, and the recorder would allocate.
  SysMessageSetCallback(nullptr);
  uint64_t allocs = 0, frees = 0, after = 0;
  YMemGetCallCounts(&allocs, &frees);
  // These frames run from 10 to 60 ms, before bolt 1 starts at 100 and before bolt 0 ends at 300,
  // so no bolt is created or freed while counting.
  for (int i = 0; i < 5; ++i)
    Frame(10);
  YMemGetCallCounts(&after, &frees);
  EXPECT_EQ(LiveBolts(), 1u);
  EXPECT_EQ(after, allocs) << "ticking, moving and updating bolts and the glow";
}

// ---- the fishing line ----------------------------------------------------------------------------
// Records each line draw: its vertices, indices and the states at the draw.
class CLineDevice : public CGxDeviceTest {
public:
  // The stride of the colour starts at 1, so the 0 that the test expects can only come from the
  // draw call itself.
  struct Draw {
    std::vector<C3Vector> vertices;
    std::vector<uint16_t> indices;
    uint32_t              primType = 0, posStride = 0, colorStride = 1;
    NQuillan::CImVector   color;
    int32_t               depthTest = 0, depthWrite = 0;
    uint32_t              vertexShader = 0;
  };
  // Begins a new record and copies the vertices, so that the test can read them after the caller's
  // arrays have gone. The copy takes the positions as tightly packed, which is why the test also
  // checks for a stride of 12.
  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const NQuillan::CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const NQuillan::C2Vector* tex0,
                                    uint32_t tex0Stride, const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override {
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
    m_pending             = Draw();
    m_pending.vertices    = std::vector<C3Vector>(pos, pos + count);
    m_pending.posStride   = posStride;
    m_pending.colorStride = colorStride;
    m_pending.color       = color ? *color : NQuillan::CImVector(0u);
  }
  void PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) override {
    CGxDeviceTest::PrimLockIndexPtr(primType, count, indices);
    m_pending.primType = primType;
    m_pending.indices  = std::vector<uint16_t>(indices, indices + count);
  }
  // The states are read at the moment of the draw, because the caller restores them afterwards.
  // Only here is the pending record complete and added to the list.
  void PrimDrawElements() override {
    CGxDeviceTest::PrimDrawElements();
    RsGet(GxRs_DepthTest, m_pending.depthTest);
    RsGet(GxRs_DepthWrite, m_pending.depthWrite);
    m_pending.vertexShader = m_vertexShader;
    m_draws.push_back(m_pending);
  }
  std::vector<Draw> m_draws;

private:
  // Filled over three calls, in this order: vertices, indices, draw.
  Draw m_pending;
};

using LineDeviceScope = TGxTestDeviceScope<CLineDevice>;

// The line has 201 points, so 200 segments, and point 100 is the exact middle.
TEST_F(SpellVisualObjectsTest, TheLineDroopsBetweenItsEndsAsOneStripInsideItsOwnStates) {
  LineDeviceScope scope;
  CLineDevice&    device = *scope;
  int32_t         depthBefore;
  device.RsGet(GxRs_DepthWrite, depthBefore);
  const C3Vector tip(0.0f, 0.0f, 10.0f), bobber(20.0f, 0.0f, 0.0f);
  FishingLineDraw(tip, bobber, NQuillan::CImVector(0xFF112233u));
  ASSERT_EQ(device.m_draws.size(), 1u);
  const CLineDevice::Draw& d = device.m_draws[0];
  EXPECT_EQ(d.primType, (uint32_t)GxPrim_LineStrip);
  ASSERT_EQ(d.vertices.size(), 201u);
  ASSERT_EQ(d.indices.size(), 201u);
  EXPECT_EQ(d.indices[200], 200u);
  EXPECT_EQ(d.posStride, 12u);
  EXPECT_EQ(d.colorStride, 0u) << "one colour for the line";
  EXPECT_EQ(d.color.Packed(), 0xFF112233u);
  EXPECT_EQ(d.depthTest, 1);
  EXPECT_EQ(d.depthWrite, 1);
  EXPECT_EQ(d.vertexShader, 0u);
  // About 22.36, so the middle hangs 1.118 below the straight line's height of 5, at 3.882.
  const float length = std::sqrt(20.0f * 20.0f + 10.0f * 10.0f);
  EXPECT_NEAR(d.vertices[0].z, 10.0f, 1e-4f) << "the ends do not droop";
  EXPECT_NEAR(d.vertices[200].x, 20.0f, 1e-3f);
  EXPECT_NEAR(d.vertices[200].z, 0.0f, 1e-3f);
  EXPECT_NEAR(d.vertices[100].z, 5.0f - 0.05f * length, 1e-3f) << "the middle hangs by 0.05 of the length";
  int32_t depthAfter;
  device.RsGet(GxRs_DepthWrite, depthAfter);
  EXPECT_EQ(depthAfter, depthBefore) << "the states are popped";
}

// The recorded draws add up over both renders, so one check at the end covers the hidden line and
// the shown one.
TEST_F(SpellVisualObjectsTest, ALineDrawsOnlyWhenShownAndItsCasterHoldsARod) {
  LineDeviceScope scope;
  WorldFrameScope world;
  FishingLineObject* line = FishingLineObjectCreate(Kit(GLOW_HALF), UNIT_B, UNIT_A);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(FishingLineCount(), 1u);
  SpellVisualsRender();
  FishingLineObjectShow(line);
  Load(Unit(UNIT_B));
  SpellVisualsRender();
  EXPECT_TRUE(scope->m_draws.empty()) << "hidden, then a caster with nothing at link point 1";
  FishingLineObjectDestroy(line);
  EXPECT_EQ(FishingLineCount(), 0u);
  EXPECT_EQ(FishingLineObjectCreate(nullptr, UNIT_B, UNIT_A), nullptr);
}

// ---- falling shards --------------------------------------------------------------------------------
TEST_F(SpellVisualObjectsTest, ShardsFallAtTheCentreOnAMissAndAreNotMadeUpAfterLoading) {
  // The device must exist before the models do their first frame, and it is also what the loop
  // below uses to move the animation on.
  LineDeviceScope device;   // the models animate by the device's frame time
  MDLGENDESC      once;
  // A shard leaves when its animation has played. With a looping Stand that would never come, and
  // the area could not return to the pool.
  once.nonLooping = {"Stand"};
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Orrindel_Impact_Base.mdx", once));
  YFileRescanBaseDir();
  const C3Vector  centre(100.0f, 200.0f, 30.0f);
  // The pool may already hold objects from another test, so the counts below are relative to this
  // one.
  const uint32_t  pooled = OrrindelObjectPooledCount();
  OrrindelObject* area   = OrrindelObjectCreate(centre, 8.0f, Kit(SHARDS));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(OrrindelObjectLiveCount(), 1u);
  CWorld::SetTime(1000, 1.0f);
  SpellVisualsUpdate(1.0f);
  // One second at 10 a second makes ten due. They must not be saved up, or all would fall at once
  // when the model arrives.
  EXPECT_EQ(OrrindelObjectShardCount(area), 0u) << "ten shards due while the template loads are dropped";
  ModelFilesLoadAll();
  CWorld::SetTime(1500, 0.5f);
  SpellVisualsUpdate(0.5f);
  ASSERT_EQ(OrrindelObjectShardCount(area), 5u) << "0.5 s at 10 a second";
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(OrrindelObjectShardPosition(area, i), centre) << "no ground under them";

  // Stopping ends the supply of new shards, but those already falling play to their end before the
  // area is pooled.
  OrrindelObjectStop(area);
  // The limit of 20000 ms makes the test fail instead of hanging when a shard never ends.
  for (uint32_t t = 2000; OrrindelObjectLiveCount() && t < 20000; t += 500) {
    ++device->m_perfCounters[GxPerf_Frame];   // a new frame: the animation clock moves on
    AdvanceMs(500);
    CWorld::SetTime(t, 0.5f);
    SpellVisualsUpdate(0.5f);
  }
  EXPECT_EQ(OrrindelObjectLiveCount(), 0u) << "pooled once its shards have played";
  EXPECT_EQ(OrrindelObjectPooledCount(), pooled + 1);
  ASSERT_NE(OrrindelObjectCreate(centre, 8.0f, Kit(SHARDS)), nullptr);
  EXPECT_EQ(OrrindelObjectPooledCount(), pooled) << "taken from the pool";
}

// Both parameters come from game data: an unknown model makes no area and one warning, while an
// infinite rate still makes one, with its shards limited per update and in total.
TEST_F(SpellVisualObjectsTest, ShardRatesAndModelsFromGameDataAreBounded) {
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Orrindel_Impact_Base.mdx", MDLGENDESC()));
  YFileRescanBaseDir();
  s_messages.clear();
  EXPECT_EQ(OrrindelObjectCreate(C3Vector(0.0f), 5.0f, Kit(SHARDS_BAD)), nullptr) << "model 7 names none";
  EXPECT_EQ(Messages("SPELLKITPARAMOUTOFRANGE"), 1u);
  EXPECT_EQ(OrrindelObjectCreate(C3Vector(0.0f), 5.0f, nullptr), nullptr);

  OrrindelObject* area = OrrindelObjectCreate(C3Vector(0.0f), 5.0f, Kit(SHARDS_INF));
  ASSERT_NE(area, nullptr);
  ModelFilesLoadAll();
  // A short step, so that it is the rate and not the elapsed time that asks for too many shards.
  CWorld::SetTime(1000, 0.02f);
  SpellVisualsUpdate(0.02f);
  EXPECT_EQ(OrrindelObjectShardCount(area), SHARDS_PER_UPDATE) << "an infinite rate spawns a bounded number";
  // Further updates at the same rate, to press against the limit on shards alive at once.
  for (int i = 0; i < 20; ++i)
    SpellVisualsUpdate(0.02f);
  EXPECT_LE(OrrindelObjectShardCount(area), SHARDS_LIVE);
  OrrindelObjectStop(area);
}

}  // namespace
