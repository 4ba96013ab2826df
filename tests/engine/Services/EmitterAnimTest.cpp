// The model seams: the animation's track rules for particle emitters (visibility, squirts, the
// quarter turn), ribbons built from records that the ribbon could not take, and animated
// ribbon values refused or held in range.
#include "Services/EmitterAnim.h"

#include "ParticleTestSupport.h"

#include <cmath>
#include <functional>

using namespace particle_test;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CMath;

namespace {

// Status messages pile up in m_status over a test's calls, so Warnings gives the total since the
// last Clear. TearDown empties the list before the base fixture takes its own parts down.
class EmitterAnimTest : public ParticleFixture {
protected:
  void TearDown() override {
    m_status.Clear();
    ParticleFixture::TearDown();
  }
  // Walks the status list from Head with Next and counts the entries of severity 1. The comparison
  // yields a bool that adds 0 or 1, so an empty list gives 0.
  size_t Warnings() const {
    size_t n = 0;
    for (const STATUSENTRY* e = m_status.Head(); e; e = m_status.Next(e))
      n += e->severity == 1;
    return n;
  }
  CStatus m_status;
};

// Builds one frame's track record: present is the mask of tracks the record carries, and set fills
// in values. The two are independent. A value without its bit must be ignored, which the
// visibility cases rely on.
CParticleEmitterTracks Tracks(uint32_t present, std::function<void(CParticleEmitterTracks&)> set = nullptr) {
  CParticleEmitterTracks t;
  t.present = present;
  if (set)
    set(t);
  return t;
}

}  // namespace

// ---- particle emitters -------------------------------------------------------------------------
TEST_F(EmitterAnimTest, VisibilityFollowsTheTrackUnlessTheRecordSquirts) {
  // The first row carries a visibility of 0 without its bit, so the emitter still shows. In the
  // last two rows squirt is 1 and the emitter is hidden, even where the track itself says 1.
  struct Case {
    uint32_t present;
    float    value;
    int      squirt;
    int      visible;
  } cases[] = {{0, 0.0f, 0, 1},     {PARTICLE_TRACK_KVIS, 1.0f, 0, 1}, {PARTICLE_TRACK_KVIS, 0.0f, 0, 0},
               {0, 0.0f, 1, 0},     {PARTICLE_TRACK_KVIS, 1.0f, 1, 0}};
  for (const Case& c : cases) {
    // A new emitter for each case, so that the visibility set by one row can't carry over into the
    // next.
    Held<CPlaneEmitter2> e(new CPlaneEmitter2);
    AnimUpdateParticleEmitter(e.get(), Tracks(c.present, [&](CParticleEmitterTracks& t) { t.visibility = c.value; }),
                              c.squirt, 0.1f, C34Matrix(), C3Vector());
    EXPECT_EQ(e->IsVisible(), c.visible) << c.present << " " << c.value << " " << c.squirt;
  }
}

TEST_F(EmitterAnimTest, TracksReachTheirSetters) {
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  // 0x7FF sets the low eleven bits, one for each of the eleven values filled in here. The values
  // all differ, so a track wired to the wrong setter fails its check below.
  CParticleEmitterTracks t = Tracks(0x7FF, [](CParticleEmitterTracks& t) {
    t.visibility = 1, t.variation = 0.5f, t.speed = 2, t.emissionRate = 3, t.gravity = 4, t.latitude = 5;
    t.longitude = 6, t.length = 7, t.width = 8, t.zSource = 9, t.lifeSpan = 10;
  });
  AnimUpdateParticleEmitter(e.get(), t, 0, 0.0f, C34Matrix(), C3Vector());
  EXPECT_EQ(e->GetVariation(), 0.5f);
  EXPECT_EQ(e->GetSpeed(), 2.0f);
  EXPECT_EQ(e->GetEmissionRate(), 3.0f);
  EXPECT_EQ(e->GetGravity(), 4.0f);
  EXPECT_EQ(e->GetLatitude(), 5.0f);
  EXPECT_EQ(e->GetLongitude(), 6.0f);
  EXPECT_EQ(e->GetLength(), 7.0f);
  EXPECT_EQ(e->GetWidth(), 8.0f);
  EXPECT_EQ(e->m_zSource, 9.0f);
  EXPECT_EQ(e->GetLifeSpan(), 10.0f);
  // Tracks the record lacks leave their values.
  AnimUpdateParticleEmitter(e.get(), Tracks(PARTICLE_TRACK_KP2S, [](CParticleEmitterTracks& t) { t.speed = 11; }), 0,
                            0.0f, C34Matrix(), C3Vector());
  EXPECT_EQ(e->GetSpeed(), 11.0f);
  // The second record holds a gravity of its own, but without the bit. The 4 from the first update
  // must survive.
  EXPECT_EQ(e->GetGravity(), 4.0f);
}

TEST_F(EmitterAnimTest, ASquirtRecordBurstsWhenItsRateRisesFromZero) {
  // With half density a burst at rate 20 gives 20 * 0.5 = 10 particles, the count expected below.
  SetParticleDensity(0.5f);
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  // The nine updates of this test add up to 0.9 seconds, so no particle dies of age and LiveCount
  // changes by bursts alone.
  e->SetLifeSpan(10.0f);
  auto rate = [](float r) { return Tracks(PARTICLE_TRACK_KP2E, [r](CParticleEmitterTracks& t) { t.emissionRate = r; }); };
  // A frame at rate 0 comes first, so that the 20 in the next frame is a rise from zero.
  AnimUpdateParticleEmitter(e.get(), rate(0.0f), 1, 0.1f, C34Matrix(), C3Vector());
  EXPECT_EQ(e->LiveCount(), 0u);
  AnimUpdateParticleEmitter(e.get(), rate(20.0f), 1, 0.1f, C34Matrix(), C3Vector());
  ASSERT_EQ(e->LiveCount(), 10u);
  // An age of 0.1 means the particles were born at 0 and then aged by the same update that emitted
  // them.
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(e->LiveParticle(i).age, 0.1f) << "emitted at age 0";
  // The rate stays at 20 for another half second. Emission by rate would add particles in that
  // time, and a burst tied to the value instead of its rise would add 10 a frame.
  for (int frame = 0; frame < 5; ++frame)
    AnimUpdateParticleEmitter(e.get(), rate(20.0f), 1, 0.1f, C34Matrix(), C3Vector());
  EXPECT_EQ(e->LiveCount(), 10u) << "no second burst and no continuous emission";
  // Falling back to 0 arms the burst again. The earlier 10 are still alive, so the next rise
  // brings the count to 20.
  AnimUpdateParticleEmitter(e.get(), rate(0.0f), 1, 0.1f, C34Matrix(), C3Vector());
  AnimUpdateParticleEmitter(e.get(), rate(20.0f), 1, 0.1f, C34Matrix(), C3Vector());
  EXPECT_EQ(e->LiveCount(), 20u) << "the next rise bursts again";
}

TEST_F(EmitterAnimTest, TheEmitterFrameIsTheNodeTurnedAQuarterAboutZ) {
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  C34Matrix node;
  // The node sits at x = 4 and the reference at (1, 2, 3), which gives (5, 2, 3) below. A turn
  // applied after the node's move would carry the 4 over to y, so the turn has to act in the
  // node's own frame.
  node.d0 = 4.0f;
  ModelUpdateParticleEmitter(e.get(), 0.1f, node, C3Vector(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(e->IsVisible()) << "a model without animation shows its emitters";
  EXPECT_TRUE(e->IsEmitting());
  const C34Matrix& w = e->m_worldTransform;
  EXPECT_NEAR(w.a0, 0.0f, 1e-6f);
  EXPECT_NEAR(w.a1, 1.0f, 1e-6f) << "x turns to y";
  EXPECT_NEAR(w.b0, -1.0f, 1e-6f) << "y turns to -x";
  EXPECT_EQ(w.Translation(), C3Vector(5.0f, 2.0f, 3.0f)) << "the node's place plus the reference";
}

// ---- ribbons -------------------------------------------------------------------------------------
TEST_F(EmitterAnimTest, RibbonRecordsTheRibbonCannotTakeAreRefused) {
  // Each row after the first spoils one field of a record that is otherwise good, so the reason in
  // the warning can be tied to that field. NaN compares false with any number, so a plain "rate <
  // 1" test would let it through. Two rows by two columns give slots 0 to 3, which makes 4 the
  // first slot outside.
  struct Case {
    const char*                                name;
    std::function<void(CRibbonEmitterRecord&)> change;
    const char*                                reason;   // null: made
  } cases[] = {
      {"valid", [](CRibbonEmitterRecord&) {}, nullptr},
      {"rate below 1", [](CRibbonEmitterRecord& r) { r.edgesPerSec = 0.5f; }, "an edge rate below 1"},
      {"no life", [](CRibbonEmitterRecord& r) { r.lifeSpan = 0.0f; }, "no life span"},
      {"NaN rate", [](CRibbonEmitterRecord& r) { r.edgesPerSec = std::nanf(""); }, "an edge rate below 1"},
      {"negative height", [](CRibbonEmitterRecord& r) { r.below = -1.0f; }, "a negative height"},
      {"no cells", [](CRibbonEmitterRecord& r) { r.cols = 0; }, "no texture cells"},
      {"slot outside", [](CRibbonEmitterRecord& r) { r.texSlot = 4; }, "a texture slot outside its cells"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, since the count of one warning below must not include those of
    // earlier rows.
    m_status.Clear();
    CRibbonEmitterRecord record;
    record.edgesPerSec = 10.0f, record.lifeSpan = 1.0f, record.color = 0xFF00FF00;
    record.above = 1.0f, record.below = 2.0f, record.texSlot = 3, record.rows = 2, record.cols = 2;
    record.gravity = 0.5f;
    c.change(record);
    TYGrowableArray<HTEXTURE>   textures;
    TYGrowableArray<CRibbonMat> materials;
    TYGrowableArray<int32_t>    replaces;
    CRibbonEmitter* r = RibbonEmitterCreate(record, textures, materials, replaces, &m_status);
    if (!c.reason) {
      ASSERT_NE(r, nullptr);
      EXPECT_TRUE(r->IsInitialized());
      EXPECT_FALSE(r->IsVisible());
      // Creation leaves two references. The Release below gives back the one that belongs to the
      // caller.
      EXPECT_EQ(r->RefCount(), 2);
      EXPECT_EQ(r->m_above, 1.0f);
      EXPECT_EQ(r->m_below, 2.0f);
      EXPECT_EQ(r->GetTexSlot(), 3u);
      EXPECT_EQ(r->m_gravity, 0.5f);
      EXPECT_EQ(Warnings(), 0u);
      r->Release();
      continue;
    }
    EXPECT_EQ(r, nullptr) << c.name;
    // This is an ASSERT because the next line reads the text of the first entry, which needs the
    // list not to be empty.
    ASSERT_EQ(Warnings(), 1u) << c.name;
    EXPECT_NE(std::string(m_status.Head()->text).find(c.reason), std::string::npos) << m_status.Head()->text;
  }
}

TEST_F(EmitterAnimTest, AnimatedRibbonValuesOutsideTheirRangeAreRefusedOnce) {
  CRibbonEmitterRecord record;
  record.edgesPerSec = 10.0f, record.lifeSpan = 1.0f, record.color = 0xFFFFFFFF, record.rows = 2, record.cols = 2;
  TYGrowableArray<HTEXTURE>   textures;
  TYGrowableArray<CRibbonMat> materials;
  TYGrowableArray<int32_t>    replaces;
  Held<CRibbonEmitter> r(RibbonEmitterCreate(record, textures, materials, replaces, &m_status));
  CRibbonEmitterTracks t;
  // KVIS is left out on purpose, so the ribbon has to be shown without a visibility track.
  t.present  = RIBBON_TRACK_KRHA | RIBBON_TRACK_KRHB | RIBBON_TRACK_KRTX | RIBBON_TRACK_KRCO | RIBBON_TRACK_KRAL;
  t.above    = -3.0f;
  t.below    = 4.0f;
  t.texSlot  = 9;
  t.color[0] = 1.5f, t.color[1] = -0.5f, t.color[2] = 0.5f;
  t.alpha    = -1.0f;
  for (int frame = 0; frame < 10; ++frame) {
    C44Matrix node;
    // The node moves one unit along x each frame, so the ribbon is sampled at a new place every
    // time.
    node.d0 = (float)frame;
    AnimUpdateRibbonEmitter(r.get(), t, 0.1f, node, C3Vector(), &m_status);
  }
  EXPECT_EQ(r->m_above, 0.0f) << "the record's height stays";
  EXPECT_EQ(r->m_below, 4.0f);
  EXPECT_EQ(r->GetTexSlot(), 0u);
  // Read as alpha, red, green, blue: -1 is held to 00, 1.5 to FF, -0.5 to 00, and 0.5 * 255 =
  // 127.5 rounds to 128, which is 80 in hex.
  EXPECT_EQ(r->GetColor(), 0x00FF0080u) << "colours held to 0 .. 1";
  // The bad height and slot come in on all ten frames, so a warning per frame would give twenty.
  // Colours and alpha are clamped without a warning.
  EXPECT_EQ(Warnings(), 2u) << "a height and a slot, each once";
  EXPECT_TRUE(r->IsVisible()) << "a record without KVIS is shown";
  // Ten frames of 0.1 seconds at 10 edges a second lay down about ten edges within the life span
  // of 1 second, so the bound leaves some slack.
  EXPECT_GT(r->LiveEdgeCount(), 5u) << "sampled and updated every frame";
  // Replaces the whole mask, so the bad height, slot and colours still in t no longer count.
  t.present    = RIBBON_TRACK_KVIS;
  t.visibility = 0.0f;
  AnimUpdateRibbonEmitter(r.get(), t, 0.1f, C44Matrix(), C3Vector(), &m_status);
  EXPECT_FALSE(r->IsVisible());
}
