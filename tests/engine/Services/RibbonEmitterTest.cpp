// Ribbons: the ring's size, edges laid at the rate and on the curve, ageing with gravity and
// texture coordinates, segments broken by hiding, the one-strip draw of a wrapped ring per
// material layer, colours, layers and textures, and the checks.
#include "ParticleTestSupport.h"

#include "../gx/GxTestSupport.h"

#include <cmath>
#include <functional>

using namespace particle_test;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

// The three arrays run in parallel: entry i of each describes layer i, so they must have equal
// lengths. They hold bare texture handles and take no reference.
struct Layers {
  TYGrowableArray<HTEXTURE>   textures;
  TYGrowableArray<CRibbonMat> materials;
  TYGrowableArray<int32_t>    replaces;
  void Add(HTEXTURE texture, uint32_t flags, int32_t blend, int32_t replace) {
    *textures.New()  = texture;
    *materials.New() = CRibbonMat{flags, blend};
    *replaces.New()  = replace;
  }
};

CRibbonEmitter* NewRibbon(float eps, float life, const Layers& layers = Layers(), uint32_t rows = 1, uint32_t cols = 1) {
  // The emitter starts with one reference, which the caller owns; the tests pass it to a Held. The
  // grid of rows and columns divides the unit rectangle.
  CRibbonEmitter* r = new CRibbonEmitter;
  r->Initialize(eps, life, 0xFF808080, layers.textures, layers.materials, layers.replaces, CRect(0, 0, 1, 1), rows, cols);
  return r;
}

C44Matrix At(float x, float y = 0.0f, float z = 0.0f) {
  C44Matrix m;
  m.d0 = x, m.d1 = y, m.d2 = z;
  return m;
}

// A frame of the model animation: sample, then update.
void Frame(CRibbonEmitter* r, float x, float dt) {
  // The sample must come first: Update lays its edges on the way from the previous sample to this
  // one.
  r->SetTransform(At(x), C3Vector());
  r->Update(dt, 0);
}

class RibbonTest : public ParticleFixture {};

}  // namespace

TEST_F(RibbonTest, RingHoldsEveryEdgeOfALifeSpan) {
  // The ring has rate times life, rounded up, plus two entries: 10 * 1 + 2 = 12. A rate of 2.5
  // becomes 3, giving 5, and a life of 0.1 is raised to 0.25, where 2.5 rounds up to 3 and again
  // gives 5. At the maximum size the life is shortened, and once that reaches 0.25 the rate is
  // lowered.
  struct Case {
    float    eps, life;
    uint32_t edges;
    float    rate, lifeSpan;
  } cases[] = {
      {10.0f, 1.0f, 12, 10.0f, 1.0f},
      {2.5f, 1.0f, 5, 3.0f, 1.0f},
      {10.0f, 0.1f, 5, 10.0f, 0.25f},
      {20000.0f, 1.0f, RIBBON_MAX_EDGES, 20000.0f, (RIBBON_MAX_EDGES - 2) / 20000.0f},
      {1.0e9f, 1.0f, RIBBON_MAX_EDGES, 32760.0f, 0.25f},
  };
  for (const Case& c : cases) {
    Held<CRibbonEmitter> r(NewRibbon(c.eps, c.life));
    EXPECT_EQ(r->EdgeCount(), c.edges) << c.eps << " " << c.life;
    // An edge has two vertices, and the index list names every vertex twice, so a strip can run
    // past the end of the ring without a break. Twelve edges give 24 vertices and 48 indices.
    EXPECT_EQ(r->m_vertices.Count(), 2 * c.edges);
    ASSERT_EQ(r->m_indices.Count(), 4 * c.edges);
    EXPECT_FLOAT_EQ(r->m_edgesPerSec, c.rate);
    EXPECT_FLOAT_EQ(r->m_edgeLifeSpan, c.lifeSpan);
    // For 12 edges this is index 27, the fourth entry of the second round, and so vertex 3.
    EXPECT_EQ(r->m_indices[2 * c.edges + 3], 3u) << "the vertex numbers twice";
    EXPECT_EQ(r->m_indices[4 * c.edges - 1], (uint16_t)(2 * c.edges - 1));
    EXPECT_TRUE(r->IsEmpty());
    EXPECT_TRUE(r->IsVisible());
  }
}

TEST_F(RibbonTest, AtSixtyUpdatesPerSecondTenEdgesComeEverySixthUpdate) {
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f));
  std::vector<uint32_t> laid;
  C3Vector head;
  // Ten edges a second at sixty updates make one edge per six updates. The exact list shows that
  // adding up sixtieths does not push an edge into the seventh update. Thirty updates last half a
  // second, so no edge expires and the count grows only when one is laid.
  for (uint32_t k = 1; k <= 30; ++k) {
    uint32_t before = r->LiveEdgeCount();
    Frame(r.get(), 0.1f * (float)k, 1.0f / 60.0f);
    if (r->LiveEdgeCount() > before) {
      laid.push_back(k);
    } else if (k > 6) {
      // The sample moves by 0.1 in every update, yet the head must stay still until the next edge
      // is due.
      EXPECT_EQ(r->m_vertices[2 * r->m_writePos].position, head) << "between edges only the ages change, update " << k;
    }
    head = r->m_vertices[2 * r->m_writePos].position;
  }
  EXPECT_EQ(laid, (std::vector<uint32_t>{6, 12, 18, 24, 30}));
}

TEST_F(RibbonTest, EdgesLieOnThePathBetweenTheSamples) {
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f));
  r->SetAbove(2.0f);
  r->SetBelow(1.0f);
  // No time passes here; the frame only gives the path its starting point.
  Frame(r.get(), 0.0f, 0.0f);
  Frame(r.get(), 1.0f, 0.45f);   // 4 edges between x = 0 and x = 1, and the head at 1
  ASSERT_EQ(r->LiveEdgeCount(), 4u);
  // Live edges run from m_readPos up to, but not including, m_writePos, which is the head, and the
  // position wraps at the ring's size.
  for (uint32_t pos = r->m_readPos, k = 1; pos != r->m_writePos; pos = (pos + 1) % r->EdgeCount(), ++k) {
    const CRibbonVertex* edge = &r->m_vertices[2 * pos];
    EXPECT_NEAR(edge[0].position.x, (float)k / 4.5f, 1e-5f);
    EXPECT_FLOAT_EQ(edge[0].position.y, -1.0f) << "below along the up axis";
    EXPECT_FLOAT_EQ(edge[1].position.y, 2.0f) << "above";
    // For the first edge this is (1 - 1 / 4.5) * 0.45 = 0.35 seconds.
    EXPECT_NEAR(r->m_edges[pos], (1.0f - (float)k / 4.5f) * 0.45f, 1e-5f) << "the time since the emitter passed";
  }
  EXPECT_FLOAT_EQ(r->m_vertices[2 * r->m_writePos].position.x, 1.0f);
}

TEST_F(RibbonTest, GravityLiftsOrSinksTheEdges) {
  for (float gravity : {1.0f, -1.0f}) {
    // The eleven frames last 1.1 seconds at most, within the life of 2, so the oldest edge is
    // still there to be measured.
    Held<CRibbonEmitter> r(NewRibbon(10.0f, 2.0f));
    r->SetGravity(gravity);
    for (uint32_t k = 0; k <= 10; ++k)
      Frame(r.get(), (float)k, 0.1f);
    uint32_t oldest = r->m_readPos;
    float    age    = r->m_edges[oldest];
    float    z      = r->m_vertices[2 * oldest].position.z;
    EXPECT_GT(age, 0.8f);
    // The expected height is gravity times the square of the age; the margin of 15 percent allows
    // for the age growing in steps of 0.1.
    EXPECT_NEAR(z, gravity * age * age, 0.15f * age * age) << gravity;
  }
}

TEST_F(RibbonTest, ALongUpdateDropsEveryOlderEdge) {
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f));
  for (uint32_t k = 0; k <= 8; ++k)
    Frame(r.get(), (float)k, 0.1f);
  ASSERT_GT(r->LiveEdgeCount(), 5u);
  r->Update(5.0f, 1);
  // Only the edge laid at the head's place in the last frame (age 0) outlives a whole life.
  EXPECT_EQ(r->LiveEdgeCount(), 1u);
  // The 5 seconds count as no more than one life: an age of 0 becomes exactly 1, which still
  // passes as alive.
  EXPECT_EQ(r->m_edges[r->m_readPos], 1.0f);
  Frame(r.get(), 10.0f, 1.0f);
  Frame(r.get(), 20.0f, 5.0f);
  for (uint32_t pos = r->m_readPos; pos != r->m_writePos; pos = (pos + 1) % r->EdgeCount())
    EXPECT_LE(r->m_edges[pos], 1.0f) << "no edge older than its life";
  // One entry of the ring belongs to the head, so the live edges can never fill it.
  EXPECT_LE(r->LiveEdgeCount(), r->EdgeCount() - 1);
}

TEST_F(RibbonTest, HidingStartsANewSegment) {
  // With a life of 5 seconds nothing expires during the test, so the edges laid after the gap
  // start exactly `before` entries past m_readPos.
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 5.0f));
  for (uint32_t k = 0; k <= 5; ++k)
    Frame(r.get(), (float)k * 0.1f, 0.1f);
  r->SetVisible(0);
  Frame(r.get(), 50.0f, 0.1f);   // not sampled while hidden
  uint32_t before = r->LiveEdgeCount();
  r->SetVisible(1);
  Frame(r.get(), 100.0f, 0.1f);
  Frame(r.get(), 100.0f, 0.1f);
  ASSERT_GT(r->LiveEdgeCount(), before);
  for (uint32_t i = 0, pos = (r->m_readPos + before) % r->EdgeCount(); i < r->LiveEdgeCount() - before; ++i) {
    EXPECT_NEAR(r->m_vertices[2 * pos].position.x, 100.0f, 1e-3f) << "no bridge from the old position";
    pos = (pos + 1) % r->EdgeCount();
  }
}

TEST_F(RibbonTest, CellsAndTextureCoordinates) {
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f, Layers(), 2, 4));
  // In 2 rows of 4 columns, slot 5 is row 5 / 4 = 1 and column 5 % 4 = 1. The left side is 1 *
  // 0.25, the top 1 * 0.5 and the bottom 1.
  r->SetTexSlot(5);
  EXPECT_FLOAT_EQ(r->m_cellLeft, 0.25f);
  EXPECT_FLOAT_EQ(r->m_cellTop, 0.5f);
  EXPECT_FLOAT_EQ(r->m_cellBottom, 1.0f);
  for (uint32_t k = 0; k <= 3; ++k)
    Frame(r.get(), (float)k, 0.1f);
  const CRibbonVertex* head = &r->m_vertices[2 * r->m_writePos];
  // The head has age 0, so its u is the cell's left side. The lower vertex takes the cell's top
  // and the upper one its bottom.
  EXPECT_FLOAT_EQ(head[0].u, 0.25f);
  EXPECT_FLOAT_EQ(head[0].v, 0.5f);
  EXPECT_FLOAT_EQ(head[1].v, 1.0f);
  uint32_t             oldest = r->m_readPos;
  const CRibbonVertex* edge   = &r->m_vertices[2 * oldest];
  // With a life of 1 and a cell 0.25 wide, an age of 0.3 gives 0.3 * 0.25 + 0.25 = 0.325.
  EXPECT_NEAR(edge[0].u, r->m_edges[oldest] * 0.25f + 0.25f, 1e-6f) << "u from the age";
}

TEST_F(RibbonTest, ColourAndAlpha) {
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f));
  r->SetColor(1.0f, 0.5f, 0.0f);
  // Half of 255 is 127.5, which rounds to 0x80. The alpha byte still has the 0xFF given by
  // NewRibbon, as SetColor leaves it alone.
  EXPECT_EQ(r->GetColor(), 0xFFFF8000u);
  r->SetAlpha(0.5f);
  EXPECT_EQ(r->GetColor(), 0x80FF8000u);
  r->SetColor(1.2f, 0.0f, 0.0f);
  EXPECT_EQ(r->GetColor(), 0x80FF0000u) << "above 1 holds at 255";
}

TEST_F(RibbonTest, LayersTexturesAndCopies) {
  ParticleDeviceScope device;
  HTEXTURE a = TextureCreateSolid(CImVector(0xFF000001), nullptr);
  HTEXTURE b = TextureCreateSolid(CImVector(0xFF000002), nullptr);
  HTEXTURE c = TextureCreateSolid(CImVector(0xFF000003), nullptr);
  // Counts are compared with this start value, taken before any ribbon holds the texture.
  int32_t  base = a->m_refcount;
  Layers   layers;
  layers.Add(a, 0x1F, 2, 3);
  layers.Add(b, 0x1F, 2, 4);
  {
    Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f, layers));
    EXPECT_EQ(a->m_refcount, base + 1);
    // Only the first layer has the replace number 3, so one layer changes; its old texture is
    // released and the new one gains a reference.
    EXPECT_EQ(r->ReplaceTexture(3, c), 1u);
    EXPECT_EQ(a->m_refcount, base);
    EXPECT_EQ(r->m_textures[0], c);
    {
      CRibbonEmitter copy(*r.get());
      // A copy starts with its own count of 1 and takes its own reference on each texture, which
      // its destructor gives back.
      EXPECT_EQ(copy.RefCount(), 1);
      EXPECT_EQ(c->m_refcount, base + 2);
      EXPECT_EQ(copy.EdgeCount(), r->EdgeCount());
    }
    EXPECT_EQ(c->m_refcount, base + 1);
    r->SetLayerLighting(1);
    r->SetLayerFog(0);
    // Lighting was already on and turning fog off clears one bit, so 0x1F becomes 0x1E and the
    // other flags stay.
    EXPECT_EQ(r->m_materials[0].m_renderFlags, 0x1Eu);
    r->SetLayers(layers.materials, layers.textures, layers.replaces);
    EXPECT_EQ(c->m_refcount, base);
    EXPECT_EQ(a->m_refcount, base + 1);
  }
  EXPECT_EQ(a->m_refcount, base);
  EXPECT_EQ(b->m_refcount, base);
  HandleClose(a), HandleClose(b), HandleClose(c);
}

TEST_F(RibbonTest, AWrappedRingDrawsAsOneStripPerLayer) {
  ParticleDeviceScope device;
  HTEXTURE a = TextureCreateSolid(CImVector(0xFF000001), nullptr);
  HTEXTURE b = TextureCreateSolid(CImVector(0xFF000002), nullptr);
  Layers   layers;
  // The two layers have opposite flags, so each of the five states is seen both on and off.
  layers.Add(a, RIBBON_RENDER_LIGHTING | RIBBON_RENDER_DEPTHTEST | RIBBON_RENDER_CULLING, GxBlend_Add, 0);
  layers.Add(b, RIBBON_RENDER_FOG | RIBBON_RENDER_DEPTHWRITE, GxBlend_Alpha, 0);
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f, layers));
  EXPECT_EQ(r->Render(), 0) << "empty";
  // Seventeen frames at about one edge each are more than the 12 entries of the ring, so the write
  // position has to pass its end.
  for (uint32_t k = 0; k < 17; ++k)
    Frame(r.get(), (float)k, 0.1f);
  ASSERT_LT(r->m_writePos, r->m_readPos) << "wrapped";
  uint32_t first, count;
  r->StripRange(&first, &count);
  EXPECT_EQ(first, 2 * r->m_readPos);
  // Two indices for each live edge and two for the head. With the write position at 4 and the read
  // position at 7 in a ring of 12, that is 2 * 9 + 2 = 20.
  EXPECT_EQ(count, 2 * (r->m_writePos + r->EdgeCount() - r->m_readPos) + 2);
  r->m_referencePosition = C3Vector(5.0f, 0.0f, 0.0f);
  EXPECT_EQ(r->Render(), 1);
  ASSERT_EQ(device->m_primDraws.size(), 2u);
  for (const CParticleTestDevice::PrimDraw& d : device->m_primDraws) {
    EXPECT_EQ(d.primType, (uint32_t)GxPrim_TriangleStrip);
    EXPECT_EQ(d.indexCount, count);
    // The draw points straight into the emitter's index list, whose second round of vertex numbers
    // carries it over the wrap.
    EXPECT_EQ(d.indices, r->m_indices.Data() + first);
    EXPECT_EQ(d.vertexCount, 2 * r->EdgeCount());
    for (uint32_t i = 1; i < count; ++i)
      ASSERT_EQ(d.indices[i], (d.indices[i - 1] + 1) % (2 * r->EdgeCount())) << "one run across the wrap";
  }
  // The order is that of RecordStates; a flag that is set shows as -1 and a missing one as 0.
  const int32_t first_states[5] = {-1, 0, -1, 0, -1}, second_states[5] = {0, -1, 0, -1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(device->m_primDraws[0].states[i], first_states[i]) << i;
    EXPECT_EQ(device->m_primDraws[1].states[i], second_states[i]) << i;
  }
  EXPECT_EQ(device->m_primDraws[0].blend, (int32_t)GxBlend_Add);
  EXPECT_EQ(device->m_primDraws[1].texture, (void*)TextureGetGxTex(b, 0, nullptr));
  C44Matrix world;
  GxXformGet(GxXform_World, world);
  EXPECT_EQ(world, C44Matrix()) << "the world transform comes back";
  HandleClose(a), HandleClose(b);
}

TEST_F(RibbonTest, ChecksReportTheirTexts) {
  // While this object lives, a failed check is recorded and the call returns, so a single test can
  // go through all of them. The texts are compared in order, so the calls below must keep theirs.
  AssertionsReturn assertions;
  Layers one;
  one.Add(nullptr, 0, 0, 0);
  Layers mismatched = one;
  *mismatched.replaces.New() = 1;
  CRibbonEmitter unset;
  // Update comes before any Initialize here, which is the first expected text.
  unset.Update(0.1f, 0);
  Held<CRibbonEmitter> r(NewRibbon(10.0f, 1.0f, Layers(), 2, 2));
  r->Initialize(10.0f, 1.0f, 0, one.textures, one.materials, one.replaces, CRect(), 1, 1);
  CRibbonEmitter().Initialize(0.5f, 1.0f, 0, one.textures, one.materials, one.replaces, CRect(), 1, 1);
  CRibbonEmitter().Initialize(1.0f, 0.0f, 0, one.textures, one.materials, one.replaces, CRect(), 1, 1);
  CRibbonEmitter().Initialize(1.0f, 1.0f, 0, Layers().textures, one.materials, one.replaces, CRect(), 1, 1);
  r->SetLayers(mismatched.materials, mismatched.textures, mismatched.replaces);
  // A grid of 2 by 2 has the slots 0 to 3, so 4 is the first one refused.
  r->SetTexSlot(4);
  r->SetAbove(-1.0f);
  r->SetBelow(-1.0f);
  EXPECT_EQ(assertions.Texts(),
            (std::vector<std::string>{"m_initialized", "m_initialized == 0", "edgesPerSec >= 1", "edgeLifeSpanInSec > 0",
                                      "materials.Count() == textures.Count()", "textures.Count() == replaces.Count()",
                                      "slot < m_rows * m_cols", "above >= 0.0f", "below >= 0.0f"}));
  // A refused call changes nothing: the slot is still 0 and the height above is still 10.
  EXPECT_EQ(r->GetTexSlot(), 0u);
  EXPECT_EQ(r->m_above, 10.0f);
}

TEST(RibbonDeathTest, NegativeColourIsReportedByTheRounding) {
  // The emitter is created inside the braces, so it lives only in the child process. The negative
  // red value must end that process, with the check's quoted text in its output.
  EXPECT_DEATH(
      {
        CRibbonEmitter r;
        r.SetColor(-0.1f, 0.0f, 0.0f);
      },
      Literally("\"r >= .0f\""));
}
