// Particle drawing through the recording device: the one buffer draw per emitter and its limit,
// quads (corners, spin, XY quads, tails), texture cells, colours, far-to-near sorting, twinkle,
// children, textures that are not ready, the fill protocol, and model particles.
#include "ParticleTestSupport.h"

#include "../gx/GxTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace particle_test;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CMath;

namespace {

// Shared ground for the drawing tests: an emitter is filled by hand, rendered, and the recorded
// buffer draws are inspected. The device scope is a member, so it is in place before SetUp and
// lasts until after TearDown.
class ParticleRenderTest : public ParticleFixture {
protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    CEmitterManager::Get();   // the twinkle table
    m_texture = TextureCreateSolid(CImVector(0xFFFFFFFF), nullptr);
  }
  // The texture goes before the base class tears down what SetUp built first, the reverse of the
  // order of creation.
  void TearDown() override {
    HandleClose(m_texture);
    ParticleFixture::TearDown();
  }

  // Head quads (and tails), a ready texture, room for `pool` particles placed by hand.
  CPlaneEmitter2* Billboards(uint32_t pool, uint32_t head = 1, uint32_t tail = 0) {
    // Returns a plain pointer, so the caller has to wrap it in Held or hand it to a parent
    // emitter. The life span of 100 s keeps particles of the usual age 0.5 at the very start of
    // their key.
    CPlaneEmitter2* e = new CPlaneEmitter2;
    e->SetMaterial(CParticleMaterial{GxBlend_Add, 7}, m_texture);
    e->SetParticleType(head, tail, 1.0f, 0);
    e->SetLifeSpan(100.0f);
    e->SetMaxParticles(pool);
    return e;
  }

  // The list grows with each buffer draw, so tests that render several times clear it first.
  // References and pointers into it do not survive that clear.
  std::vector<CParticleTestDevice::BufDraw>& Draws() { return m_device->m_bufDraws; }

  ParticleDeviceScope m_device;
  HTEXTURE            m_texture = nullptr;
};

// Numbers the corners as the quads do: 0 is (-1, 1), 1 is (-1, -1), 2 is (1, 1) and 3 is (1, -1).
// Bit 1 picks the side in x and bit 0 the side in y.
C3Vector Corner(uint32_t i) { return C3Vector(i < 2 ? -1.0f : 1.0f, (i & 1) ? -1.0f : 1.0f, 0.0f); }

void ExpectNear(const C3Vector& got, const C3Vector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST_F(ParticleRenderTest, OneDrawPerEmitterUpToItsLimit) {
  // The limit counts quads, not particles: 4096 of them per draw. With head and tail each particle
  // takes two, so 3000 live particles are cut to 2048.
  struct Case {
    uint32_t head, tail, live, drawn;
  } cases[] = {{1, 0, 5000, 4096}, {1, 1, 3000, 2048}, {1, 0, 10, 10}, {0, 1, 7, 7}};
  for (const Case& c : cases) {
    Draws().clear();
    Held<CPlaneEmitter2> e(Billboards(c.live, c.head, c.tail));
    for (uint32_t i = 0; i < c.live; ++i)
      AddParticle(e.get(), C3Vector((float)i, 0.0f, 10.0f), C3Vector(1.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_EQ(e->Render(), 1);
    ASSERT_EQ(Draws().size(), 1u) << c.live;
    uint32_t quads = c.head + c.tail;
    const CParticleTestDevice::BufDraw& d = Draws()[0];
    EXPECT_EQ(d.vertices.size(), c.drawn * 4 * quads);
    EXPECT_EQ(d.batch.m_primType, (uint32_t)GxPrim_Triangles);
    EXPECT_EQ(d.batch.m_count, c.drawn * 6 * quads);
    EXPECT_EQ(d.batch.m_start, 0u);
    EXPECT_EQ(d.batch.m_minIndex, 0xFFFFFFFFu);
    // Each quad is two triangles sharing the edge between corners 1 and 2, and the next quad
    // repeats the pattern with 4 added.
    const uint16_t first[12] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (uint32_t i = 0; i < 6 * quads; ++i)
      EXPECT_EQ(d.indices[i], first[i]);
    // The last quad starts 4 before the vertex count and its sixth index is its corner 1, hence
    // minus 3. Ten quads have 40 vertices and end on index 37.
    EXPECT_EQ(d.indices[d.batch.m_count - 1], (uint16_t)(4 * quads * c.drawn - 3));
    EXPECT_EQ(d.texture, (void*)TextureGetGxTex(m_texture, 0, nullptr));
  }
}

TEST_F(ParticleRenderTest, MaterialStatesAndTheViewMatrix) {
  Held<CPlaneEmitter2> e(Billboards(1));
  e->SetUnfogged(1);
  AddParticle(e.get(), C3Vector(), C3Vector(), 0.5f);
  C44Matrix view;
  // Moves the world 5 units along z in view space. The particle sits at the origin, so its
  // vertices must carry z = 5 themselves, while the device's view matrix has to be the same after
  // the call as before it.
  view.d2 = 5.0f;
  GxXformSetView(view);
  e->Render();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].blend, (int32_t)GxBlend_Add);
  EXPECT_EQ(Draws()[0].states[0], 1) << "lighting";
  EXPECT_EQ(Draws()[0].states[1], 0) << "fog";
  EXPECT_EQ(Draws()[0].states[3], 1) << "depth write";
  EXPECT_EQ(Draws()[0].states[4], 0) << "culling";
  C44Matrix after;
  GxXformView(after);
  EXPECT_EQ(after, view) << "the view comes back";
  ExpectNear(Draws()[0].vertices[0].p, C3Vector(-1.0f, 1.0f, 5.0f), "built in view space");
}

// The spin cases follow corner 0, which starts at (-1, 1): a positive quarter turn takes it to
// (-1, -1), and the opposite turn of the odd slot takes it to (1, 1). The distance between
// neighbouring corners stays 2 unless the key scales it.
TEST_F(ParticleRenderTest, QuadCorners) {
  struct Case {
    const char*                          name;
    std::function<void(CPlaneEmitter2*)> setUp;
    float                                age;
    uint32_t                             slotParity;   // 1: the particle sits in an odd pool slot
    C3Vector                             corners[4];   // offsets from the centre (0, 0, 10)
  } cases[] = {
      {"camera-facing", [](CPlaneEmitter2*) {}, 1.0f, 0, {Corner(0), Corner(1), Corner(2), Corner(3)}},
      {"spin a quarter turn", [](CPlaneEmitter2* e) { e->m_spin = CMath::s_halfPi; }, 1.0f, 0,
       {C3Vector(-1, -1, 0), C3Vector(1, -1, 0), C3Vector(-1, 1, 0), C3Vector(1, 1, 0)}},
      {"random spin sign, odd slot", [](CPlaneEmitter2* e) { e->m_spin = CMath::s_halfPi; e->m_flags |= PE2_TUMBLER; },
       1.0f, 1, {C3Vector(1, 1, 0), C3Vector(-1, 1, 0), C3Vector(1, -1, 0), C3Vector(-1, -1, 0)}},
      {"key scale 2", [](CPlaneEmitter2* e) { CParticleKey k; k.SetScales(2, 2); e->SetKey(0, k); }, 1.0f, 0,
       {Corner(0) * 2, Corner(1) * 2, Corner(2) * 2, Corner(3) * 2}},
      {"XY quads in the emitter's xz plane",
       [](CPlaneEmitter2* e) {
         e->m_flags |= PE2_XYQUADS;
         // The quarter turn about x carries y onto z, so corner 0, (-1, 1, 0), becomes (-1, 0, 1).
         e->m_worldTransform.Rotation(CMath::s_halfPi, C3Vector(1, 0, 0), true);
       },
       1.0f, 0, {C3Vector(-1, 0, 1), C3Vector(-1, 0, -1), C3Vector(1, 0, 1), C3Vector(1, 0, -1)}},
  };
  for (const Case& c : cases) {
    Draws().clear();
    // Two slots are the least that lets a case choose between an even and an odd one. Slot 1 would
    // be handed out first.
    Held<CPlaneEmitter2> e(Billboards(2));
    c.setUp(e.get());
    if (!c.slotParity)
      e->m_freeStack.Pop();   // slot 1 goes, slot 0 takes the particle
    AddParticle(e.get(), C3Vector(0.0f, 0.0f, 10.0f), C3Vector(), c.age);
    e->Render();
    ASSERT_EQ(Draws().size(), 1u) << c.name;
    for (uint32_t i = 0; i < 4; ++i)
      ExpectNear(Draws()[0].vertices[i].p - C3Vector(0.0f, 0.0f, 10.0f), c.corners[i], c.name);
    // The normal stays the same in each case, also for the XY quads, whose plane is turned away
    // from the camera.
    EXPECT_EQ(Draws()[0].vertices[0].n, C3Vector(0.0f, 0.0f, 1.0f)) << c.name;
  }
}

TEST_F(ParticleRenderTest, TailsStretchBackAlongTheVelocity) {
  struct Case {
    const char* name;
    uint32_t    grows;
    C3Vector    velocity;
    C3Vector    tail;   // end minus start of the quad (vertex 2 minus vertex 0); zero: a square
  } cases[] = {
      {"full length", 0, C3Vector(1, 0, 0), C3Vector(-1, 0, 0)},
      {"grows: age 0.2 of length 1", 1, C3Vector(1, 0, 0), C3Vector(-0.2f, 0, 0)},
      {"towards the camera: a square", 0, C3Vector(0, 0, -1), C3Vector()},
  };
  // Corners 0 and 1 lie at the particle and 2 and 3 at the far end of the tail, so both long edges
  // must equal the expected vector. It points against the velocity: moving along +x gives a tail
  // along -x.
  for (const Case& c : cases) {
    Draws().clear();
    Held<CPlaneEmitter2> e(Billboards(1, 0, 1));
    // Repeats the type set by Billboards in order to pass the grows flag. With it, a particle of
    // age 0.2 and speed 1 has a tail of 0.2 instead of the full length 1.
    e->SetParticleType(0, 1, 1.0f, c.grows);
    AddParticle(e.get(), C3Vector(0.0f, 0.0f, 10.0f), c.velocity, 0.2f);
    e->Render();
    ASSERT_EQ(Draws().size(), 1u) << c.name;
    const CGxVertexPNCT* v = Draws()[0].vertices.data();
    // A velocity straight along the view axis has no direction on screen to stretch along, so the
    // quad falls back to the plain corners.
    if (c.tail == C3Vector()) {
      for (uint32_t i = 0; i < 4; ++i)
        ExpectNear(v[i].p - C3Vector(0.0f, 0.0f, 10.0f), Corner(i), c.name);
      continue;
    }
    ExpectNear(v[2].p - v[0].p, c.tail, c.name);
    ExpectNear(v[3].p - v[1].p, c.tail, c.name);
    EXPECT_NEAR(std::sqrt((v[0].p - v[1].p).SquaredMag()), 2.0f, 1e-4f) << c.name << ": width 2 x size";
    EXPECT_EQ(v[0].tc.x, 0.0f) << "u runs from the particle";
    EXPECT_EQ(v[2].tc.x, 1.0f) << "to the end of the tail";
  }
}

TEST_F(ParticleRenderTest, CellFiveOfAFourByTwoTexture) {
  Held<CPlaneEmitter2> e(Billboards(1));
  // Rows come first, then columns. Cell 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so u runs from
  // 0.25 to 0.5 and v from 0.5 to 1. Vertices 0 and 3 are opposite corners and cover both ranges.
  e->SetTexDimensions(2, 4);
  CParticleKey key;
  key.SetCellRange(5, 5);
  e->SetKey(0, key);
  AddParticle(e.get(), C3Vector(), C3Vector(), 0.5f);
  e->Render();
  ASSERT_EQ(Draws().size(), 1u);
  const CGxVertexPNCT* v = Draws()[0].vertices.data();
  EXPECT_FLOAT_EQ(v[0].tc.x, 0.25f);
  EXPECT_FLOAT_EQ(v[0].tc.y, 0.5f);
  EXPECT_FLOAT_EQ(v[3].tc.x, 0.5f);
  EXPECT_FLOAT_EQ(v[3].tc.y, 1.0f);
}

TEST_F(ParticleRenderTest, RedAndBlueTradePlacesForTheOpenGlByteOrder) {
  for (uint32_t rgba : {0u, 1u}) {
    Draws().clear();
    // The capabilities are copied, changed in one field and set again, so the rest of the device
    // setup stays as it was.
    CGxCaps caps = GxCaps();
    caps.m_colorRgba = rgba;
    m_device->SetCaps(caps);
    Held<CPlaneEmitter2> e(Billboards(1));
    CParticleKey key;
    // Both ends of the key have the same colour, so the age of the particle has no influence on
    // the expected bytes.
    key.SetColors(0xFFFF0000, 0xFFFF0000);
    e->SetKey(0, key);
    AddParticle(e.get(), C3Vector(), C3Vector(), 0.5f);
    e->Render();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertices[0].c.Packed(), rgba ? 0xFF0000FFu : 0xFFFF0000u);
  }
}

// Unsorted plain quads take a loop of their own; drawing the same particles sorted (far to near
// matches their order here) goes through the general one, and every vertex byte must agree.
TEST_F(ParticleRenderTest, PlainQuadsMatchTheGeneralPathByteForByte) {
  struct Case {
    const char*                          name;
    std::function<void(CPlaneEmitter2*)> setUp;
  } cases[] = {
      {"white", [](CPlaneEmitter2*) {}},
      {"fading colour, growing, cells of a 4 x 2 texture",
       [](CPlaneEmitter2* e) {
         e->SetTexDimensions(2, 4);
         CParticleKey key;
         key.SetColors(0xFF204080, 0x10C0A060);
         key.SetScales(0.5f, 3.0f);
         key.SetCellRange(1, 6);
         e->SetKey(0, key);
       }},
      {"inherited model scale", [](CPlaneEmitter2* e) { e->m_flags |= PE2_INHERITSCALE, e->m_modelScale = 2.5f; }},
  };
  // Both byte orders are run because the colour conversion takes part in the comparison of the two
  // loops.
  for (uint32_t rgba : {0u, 1u})
    for (const Case& c : cases) {
      CGxCaps caps = GxCaps();
      caps.m_colorRgba = rgba;
      m_device->SetCaps(caps);
      // Indexed by the sorted flag: 0 holds the plain loop's vertices, 1 the general one's. They
      // are copied out because the next pass clears the draws.
      std::vector<CGxVertexPNCT> drawn[2];
      for (uint32_t sorted : {0u, 1u}) {
        Draws().clear();
        Held<CPlaneEmitter2> e(Billboards(3));
        c.setUp(e.get());
        e->SetSorted(sorted);
        // The depths 9, 8 and 7 already run far to near, so sorting keeps the order and the
        // buffers can be compared directly. The ages 20, 50 and 80 of a 100 s life give each
        // particle its own colour, scale and cell where the key varies them.
        for (uint32_t i = 0; i < 3; ++i)
          AddParticle(e.get(), C3Vector(0.5f * (float)i, -1.0f, 9.0f - (float)i), C3Vector(), 20.0f + 30.0f * (float)i);
        e->Render();
        ASSERT_EQ(Draws().size(), 1u) << c.name;
        drawn[sorted] = Draws()[0].vertices;
      }
      // The sizes must hold before the comparison below, which reads twelve vertices from both
      // buffers whatever they contain.
      ASSERT_EQ(drawn[0].size(), 12u) << c.name;
      ASSERT_EQ(drawn[1].size(), 12u) << c.name;
      // Comparing bytes is stricter than comparing floats: it also tells 0 from -0, so both loops
      // have to do their arithmetic alike.
      EXPECT_EQ(std::memcmp(drawn[0].data(), drawn[1].data(), 12 * sizeof(CGxVertexPNCT)), 0)
          << c.name << " rgba " << rgba;
      // Agreement alone would not notice both loops writing the same wrong normal, so one vertex
      // of the second quad is checked against its value.
      EXPECT_EQ(drawn[0][5].n, C3Vector(0.0f, 0.0f, 1.0f)) << c.name;
    }
}

TEST_F(ParticleRenderTest, SortedEmittersDrawFarToNearAndLeaveNothingQueued) {
  Held<CPlaneEmitter2> e(Billboards(6));
  e->SetSorted(1);
  for (float z : {3.0f, 1.0f, 5.0f, 2.0f, 6.0f, 4.0f})
    AddParticle(e.get(), C3Vector(0.0f, 0.0f, z), C3Vector(), 0.5f);
  e->Render();
  ASSERT_EQ(Draws().size(), 1u);
  // Each quad has four vertices, so 4 * n is corner 0 of the nth quad drawn. The depths were added
  // out of order and must come back as 6, 5, 4, 3, 2, 1.
  for (uint32_t n = 0; n < 6; ++n)
    EXPECT_FLOAT_EQ(Draws()[0].vertices[4 * n].p.z, 6.0f - (float)n);

  // More than fit: the nearest ones are left out, and none of them stays for the next emitter.
  Draws().clear();
  Held<CPlaneEmitter2> many(Billboards(5000));
  many->SetSorted(1);
  // The depths are 0 to 4999. Drawing 4096 from the far end stops at 4999 - 4095 = 904, which
  // leaves 904 particles undrawn.
  for (uint32_t i = 0; i < 5000; ++i)
    AddParticle(many.get(), C3Vector(0.0f, 0.0f, (float)i), C3Vector(), 0.5f);
  many->Render();
  Held<CPlaneEmitter2> few(Billboards(3));
  few->SetSorted(1);
  // The depths are below those of the particles left out before, so any left in the queue would be
  // drawn ahead of these three and also raise the index count.
  for (float z : {-1.0f, -3.0f, -2.0f})
    AddParticle(few.get(), C3Vector(0.0f, 0.0f, z), C3Vector(), 0.5f);
  few->Render();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].batch.m_count, 4096u * 6);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[0].p.z, 4999.0f);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[4 * 4095].p.z, 904.0f);
  ASSERT_EQ(Draws()[1].batch.m_count, 3u * 6);
  EXPECT_FLOAT_EQ(Draws()[1].vertices[0].p.z, -1.0f);
  EXPECT_FLOAT_EQ(Draws()[1].vertices[4].p.z, -2.0f);
  EXPECT_FLOAT_EQ(Draws()[1].vertices[8].p.z, -3.0f);
}

TEST_F(ParticleRenderTest, TwinkleHidesAboutHalfAndHoldsForATenthOfASecond) {
  const uint32_t count = 2000;
  Held<CPlaneEmitter2> e(Billboards(count));
  e->m_twinkleOnOff = 0.5f;
  // The x position serves as the particle's number, which lets the test recognise the ones drawn
  // even when hidden ones leave no gap in the buffer.
  for (uint32_t i = 0; i < count; ++i)
    AddParticle(e.get(), C3Vector((float)i, 0.0f, 10.0f), C3Vector(), 0.0f);
  // Sets the age of the whole pool, renders once and returns the numbers of the particles drawn.
  // The emitter stays the same between calls, so differences between the sets come from the age.
  auto shown = [&](float age) {
    for (uint32_t i = 0; i < count; ++i)
      e->LiveParticle(i).age = age;
    Draws().clear();
    e->Render();
    std::set<int> drawn;
    // Six indices per quad and four vertices per quad turn the index count into the vertex count,
    // and the step of 4 visits corner 0 of each quad.
    for (size_t v = 0; v < Draws()[0].batch.m_count / 6 * 4; v += 4)
      drawn.insert((int)std::lround(Draws()[0].vertices[v].p.x + 1.0f));
    // Corner 0 lies 1 to the left of the centre, so adding 1 gives the number back: particle 12
    // has its corner at x = 11.
    return drawn;
  };
  std::set<int> early = shown(0.01f);
  // With half the particles expected, the bounds of 700 and 1300 out of 2000 leave wide room for
  // an uneven table.
  EXPECT_GT(early.size(), count * 35 / 100);
  EXPECT_LT(early.size(), count * 65 / 100);
  EXPECT_EQ(shown(0.09f), early) << "the same state within 0.1 s";
  EXPECT_NE(shown(0.11f), early) << "a new state after it";
  std::set<int> old = shown(31.0f);   // past 25.6 s the index still stays in the table
  EXPECT_GT(old.size(), count * 35 / 100);
  EXPECT_LT(old.size(), count * 65 / 100);
}

TEST_F(ParticleRenderTest, TwinkleScaleVariesTheSize) {
  Held<CPlaneEmitter2> e(Billboards(200));
  e->m_twinkleScaleMin   = 1.0f;
  e->m_twinkleScaleMax   = 3.0f;
  // The range is stored beside the limits and has to equal max - min, here 3 - 1 = 2, because the
  // test writes the fields directly.
  e->m_twinkleScaleRange = 2.0f;
  for (uint32_t i = 0; i < 200; ++i)
    AddParticle(e.get(), C3Vector(), C3Vector(), 0.0f);
  e->Render();
  // Both start outside the allowed sizes, on the wrong side, so the first particle replaces them.
  float low = 10, high = 0;
  for (uint32_t n = 0; n < 200; ++n) {
    // The particles sit at the origin with a base size of 1, so the x of corner 2 is the twinkle
    // scale itself.
    float half = Draws()[0].vertices[4 * n + 2].p.x;
    low = std::min(low, half), high = std::max(high, half);
  }
  EXPECT_GE(low, 1.0f);
  EXPECT_LE(high, 3.0f);
  // Staying within 1 to 3 would also hold for a constant size. These two bounds require the 200
  // particles to spread over nearly the whole range.
  EXPECT_LT(low, 1.3f);
  EXPECT_GT(high, 2.7f);
}

TEST_F(ParticleRenderTest, ChildrenDrawAfterAParentWithParticlesOnly) {
  Held<CPlaneEmitter2> parent(Billboards(1));
  CPlaneEmitter2* child = Billboards(1);
  // The child is handed over as a plain pointer and the test does not release it. It remains
  // usable below for adding a particle.
  parent->AddChildEmitter(child);
  AddParticle(child, C3Vector(0.0f, 0.0f, 7.0f), C3Vector(), 0.5f);
  // A return of 0 goes with an emitter that has no live particles. The child has one, but the
  // parent's empty pool ends the call before the child's turn.
  EXPECT_EQ(parent->Render(), 0);
  EXPECT_TRUE(Draws().empty()) << "no parent particle: the child is not drawn either";
  AddParticle(parent.get(), C3Vector(0.0f, 0.0f, 3.0f), C3Vector(), 0.5f);
  EXPECT_EQ(parent->Render(), 1);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[0].p.z, 3.0f);
  EXPECT_FLOAT_EQ(Draws()[1].vertices[0].p.z, 7.0f) << "the child after its parent";
}

TEST_F(ParticleRenderTest, NothingDrawnWithoutATextureQuadsOrParticles) {
  // The cases capture this handle by reference, so it must stay open until the loop is done and is
  // closed after it.
  HTEXTURE imageOnly = TextureAllocImage(GxTex_Argb8888, 8, 8);   // no device texture
  struct Case {
    const char*                          name;
    std::function<void(CPlaneEmitter2*)> setUp;
  } cases[] = {
      {"texture not ready", [&](CPlaneEmitter2* e) { e->SetTexture(imageOnly); }},
      {"no texture", [](CPlaneEmitter2* e) { e->SetTexture(nullptr); }},
      {"neither head nor tail", [](CPlaneEmitter2* e) { e->SetParticleType(0, 0, 1.0f, 0); }},
  };
  for (const Case& c : cases) {
    Held<CPlaneEmitter2> e(Billboards(1));
    c.setUp(e.get());
    AddParticle(e.get(), C3Vector(), C3Vector(), 0.5f);
    // The result is still 1, since the emitter has a live particle. It does not tell whether a
    // draw took place, which is why the draws are checked separately.
    EXPECT_EQ(e->Render(), 1) << c.name;
    EXPECT_TRUE(Draws().empty()) << c.name;
    EXPECT_EQ(GxRsStackOffset(), 0u) << c.name << ": the states are popped";
  }
  HandleClose(imageOnly);
}

TEST_F(ParticleRenderTest, FillSuppliesScratchMemoryWhenTheDeviceHasNone) {
  // Makes the device ask for the data instead of offering memory to write into, for vertices and
  // indices alike. The recorded contents must come out as in the usual case.
  m_device->m_vertexAction = GxBufAction_Supply;
  m_device->m_indexAction  = GxBufAction_Supply;
  Held<CPlaneEmitter2> e(Billboards(2));
  AddParticle(e.get(), C3Vector(0.0f, 0.0f, 4.0f), C3Vector(), 0.5f);
  AddParticle(e.get(), C3Vector(0.0f, 0.0f, 8.0f), C3Vector(), 0.5f);
  e->Render();
  ASSERT_EQ(Draws().size(), 1u);
  const CParticleTestDevice::BufDraw& d = Draws()[0];
  // The offsets fit a vertex of a 12-byte position, a 12-byte normal and a 4-byte colour followed
  // by the texture coordinates.
  EXPECT_EQ(d.supplyOffsets[0], 24u);
  EXPECT_EQ(d.supplyOffsets[1], 28u);
  EXPECT_EQ(d.supplyOffsets[2], 12u);
  EXPECT_FLOAT_EQ(d.vertices[4].p.z, 8.0f);
  // The last index of the second quad is its corner 1: the quad starts at vertex 4, so 4 + 1 = 5.
  EXPECT_EQ(d.indices[11], 5u);
}

TEST_F(ParticleRenderTest, AnUnknownFillRequestIsAnAssertion) {
  // Has to exist before Render, so that the two assertions are collected and the call returns. One
  // comes from the vertex request and one from the index request, each with the text "0".
  AssertionsReturn assertions;
  m_device->m_vertexAction = 7;
  m_device->m_indexAction  = 9;
  Held<CPlaneEmitter2> e(Billboards(1));
  AddParticle(e.get(), C3Vector(), C3Vector(), 0.5f);
  e->Render();
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(ParticleRenderTest, ModelParticlesArePlacedColouredAndDrawnFarToNear) {
  ModelRecorder::Install();
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  HMODEL model = NewTestModel();
  e->SetModel(model);
  e->SetLifeSpan(100.0f);
  e->SetMaxParticles(3);
  CParticleKey key;
  // The colour and the scale are the same at both ends of the key, so the expected values do not
  // depend on the age.
  key.SetColors(0x80102030, 0x80102030);
  key.SetScales(2.0f, 2.0f);
  e->SetKey(0, key);
  e->SetSorted(1);
  // World positions are given to the model relative to this point: the particles are at x = 0, so
  // their transforms carry 0 - 1 = -1.
  e->m_referencePosition = C3Vector(1.0f, 0.0f, 0.0f);
  // The particles are added out of order, and sorting must place the model at 9, 5 and 2. One
  // model is reused for all three, moved and drawn again each time.
  for (float z : {2.0f, 9.0f, 5.0f})
    AddParticle(e.get(), C3Vector(0.0f, 0.0f, z), C3Vector(), 0.5f);
  EXPECT_EQ(e->Render(), 1);
  std::vector<ModelCall> placed = ModelRecorder::Calls("ModelSetWorldTransform");
  ASSERT_EQ(placed.size(), 3u);
  const float order[3] = {9.0f, 5.0f, 2.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(placed[i].model, model);
    EXPECT_FLOAT_EQ(placed[i].world.d2, order[i]);
    EXPECT_FLOAT_EQ(placed[i].world.d0, -1.0f) << "relative to the reference position";
    EXPECT_FLOAT_EQ(placed[i].world.a0, 2.0f) << "scaled by the key";
  }
  EXPECT_EQ(ModelRecorder::Count("ModelDraw"), 3u);
  // The packed colour 0x80102030 is split between two calls: the low 24 bits go out as the colour
  // and the top byte, 0x80, as the alpha.
  EXPECT_EQ(ModelRecorder::Calls("ModelSetColor")[0].value, 0x102030u);
  EXPECT_EQ(ModelRecorder::Calls("ModelSetAlpha")[0].value, 0x80u);
  EXPECT_TRUE(Draws().empty()) << "no billboards";
}

TEST_F(ParticleRenderTest, ModelParticlesOfModelSpaceTakeTheEmitterTransform) {
  ModelRecorder::Install();
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  e->SetModel(NewTestModel());
  e->SetLifeSpan(100.0f);
  e->SetMaxParticles(1);
  // With this flag the particle's position is local to the emitter. The point (1, 0, 0) goes
  // through the emitter's translation of (0, 10, 0) and ends at (1, 10, 0).
  e->m_flags |= PE2_MODELSPACE;
  e->m_worldTransform = Translation34(C3Vector(0.0f, 10.0f, 0.0f));
  AddParticle(e.get(), C3Vector(1.0f, 0.0f, 0.0f), C3Vector(), 0.5f);
  e->Render();
  std::vector<ModelCall> placed = ModelRecorder::Calls("ModelSetWorldTransform");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].world.Translation(), C3Vector(1.0f, 10.0f, 0.0f));
}
