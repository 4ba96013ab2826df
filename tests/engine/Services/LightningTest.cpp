// Lightning: segment counts, point generation and drift, scrolling, id reuse, the ribbon and the
// states it is drawn with (recorded by a test device at each draw), the draw callback and the
// guards on bolt ids.
#include "Services/Lightning.h"

#include "Services/Texture.h"
#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// Records what each draw sees: the vertices handed over and the state at the draw.
class CLightningDevice : public CGxDeviceTest {
public:
  // The state is copied at the draw because the renderer puts it back afterwards. A test that read
  // the device after Render would see the restored values.
  struct Draw {
    std::vector<C3Vector> vertices;
    std::vector<C2Vector> texCoords;
    std::vector<uint16_t> indices;
    uint32_t              primType;
    C44Matrix             tex0, world, view;
    int32_t               culling, depthWrite, fog, blend, texTransform;
    CImVector             diffuse, emissive;
    void*                 texture;
    uint32_t              vertexShader;
  };

  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const C2Vector* tex0, uint32_t tex0Stride,
                                    const C2Vector* tex1, uint32_t tex1Stride) override {
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
    // Handing over vertices starts a new record, so it has to come before the indices and the
    // draw. The arrays are copied, since the pointers belong to the caller.
    m_pending          = Draw();
    m_pending.vertices = std::vector<C3Vector>(pos, pos + count);
    m_pending.texCoords = std::vector<C2Vector>(tex0, tex0 + count);
    // A stride of 0 makes one normal serve all the vertices, and no colour array is passed because
    // the bolt's colour comes from the material.
    EXPECT_EQ(*normal, C3Vector(0, 0, 1));
    EXPECT_EQ(normalStride, 0u);
    EXPECT_EQ(color, nullptr);
  }
  void PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) override {
    CGxDeviceTest::PrimLockIndexPtr(primType, count, indices);
    m_pending.primType = primType;
    m_pending.indices  = std::vector<uint16_t>(indices, indices + count);
  }
  void PrimDrawElements() override {
    CGxDeviceTest::PrimDrawElements();
    // d refers to m_pending, so the push_back at the end stores a copy that holds the vertices and
    // indices gathered by the two calls before it.
    Draw& d = m_pending;
    d.tex0  = m_xforms[GxXform_Tex0].TopConst();
    d.world = m_xforms[GxXform_World].TopConst();
    d.view  = m_xforms[GxXform_View].TopConst();
    RsGet(GxRs_Culling, d.culling);
    RsGet(GxRs_DepthWrite, d.depthWrite);
    RsGet(GxRs_Fog, d.fog);
    RsGet(GxRs_BlendingMode, d.blend);
    RsGet(GxRs_TexTransform0, d.texTransform);
    RsGet(GxRs_MatDiffuse, d.diffuse);
    RsGet(GxRs_MatEmissive, d.emissive);
    RsGet(GxRs_Texture0, d.texture);
    d.vertexShader = m_vertexShader;
    m_draws.push_back(d);
  }

  std::vector<Draw> m_draws;

private:
  Draw m_pending;
};

class LightningTest : public testing::Test {
protected:
  void SetUp() override { CLightningManager::SeedRandom(0); }
  // The manager is deleted before the members go, so the test device still stands while it is torn
  // down. A test that deletes the manager itself must set the pointer to null.
  void TearDown() override { delete m_manager; }

  // Adds a plain bolt with width argument 1, value 0, no texture and no callback. With the default
  // period of 0 and jitter of 0 it neither scrolls nor strays from its line.
  uint32_t Add(C3Vector start, C3Vector end, float segment, float jitter = 0.0f, float period = 0.0f) {
    return m_manager->AddBolt(start, end, segment, 1.0f, CImVector(0x80112233u), jitter, period, 0.0f, nullptr,
                              nullptr, 0);
  }
  // Returns a copy, so a test can compare the points with those after a later Update.
  std::vector<C3Vector> Points(uint32_t id) {
    const CLightning* bolt = m_manager->Bolt(id);
    return std::vector<C3Vector>(bolt->m_points.Data(), bolt->m_points.Data() + bolt->m_points.Count());
  }

  CLightningManager*                   m_manager = new CLightningManager;
  TGxTestDeviceScope<CLightningDevice> m_device;
};

void ExpectNear(const C3Vector& a, const C3Vector& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

TEST(LightningPoints, SegmentCountFollowsLengthOverSegmentPlusTwo) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  // The count of segments is the whole part of length / segment, plus 2, and there is one point
  // more than that. A length of 10 over 4 gives 2 + 2 = 4 segments and 5 points, and 3.9 over 4
  // gives 0 + 2 = 2 and 3 points. A segment of 0, below 0 or NaN, or a NaN length, falls back to 2
  // segments. The quotient of about 1e9 is cut to LIGHTNING_MAX_SEGMENTS.
  const struct {
    C3Vector end;
    float    segment;
    uint32_t points;
  } cases[] = {
      {C3Vector(10, 0, 0), 4.0f, 5},   {C3Vector(0, 8, 0), 4.0f, 5},    {C3Vector(0, 0, 0), 4.0f, 3},
      {C3Vector(0, 0, 3.9f), 4.0f, 3}, {C3Vector(10, 0, 0), 0.0f, 3},   {C3Vector(10, 0, 0), -1.0f, 3},
      {C3Vector(10, 0, 0), NaN, 3},    {C3Vector(1e6f, 0, 0), 1e-3f, LIGHTNING_MAX_SEGMENTS + 1},
      {C3Vector(NaN, 0, 0), 4.0f, 3},
  };
  for (const auto& c : cases) {
    TYGrowableArray<C3Vector> points;
    uint32_t segments = LightningGeneratePoints(points, C3Vector(0, 0, 0), c.end, c.segment, 0.5f);
    EXPECT_EQ(points.Count(), c.points) << c.end.x << " " << c.segment;
    EXPECT_EQ(segments + 1, points.Count());
  }
  // Coincident ends: the amplitude is 0, so the middle point is the start.
  TYGrowableArray<C3Vector> points;
  LightningGeneratePoints(points, C3Vector(1, 2, 3), C3Vector(1, 2, 3), 4.0f, 0.5f);
  EXPECT_EQ(points[1], C3Vector(1, 2, 3));
}

TEST(LightningPoints, InteriorPointsStayWithinTheAmplitudeOfTheLine) {
  TYGrowableArray<C3Vector> points;
  C3Vector start(0, 0, 0), end(20, 0, 0);
  LightningGeneratePoints(points, start, end, 5.0f, 0.1f);   // 6 segments, amplitude 2
  ASSERT_EQ(points.Count(), 7u);
  EXPECT_EQ(points[0], start);
  EXPECT_EQ(points[6], end);
  for (uint32_t i = 1; i < 6; ++i) {
    // Without jitter, point i would lie at i sixths of the line. What remains is the random
    // offset, and it must be nonzero on each axis, so points also shift along the line and not
    // just sideways.
    C3Vector off = points[i] - C3Vector(20.0f * i / 6, 0, 0);
    for (float o : {off.x, off.y, off.z}) {
      EXPECT_LE(std::fabs(o), 2.0f + 1e-4f) << i;
      EXPECT_NE(o, 0.0f) << i;   // a draw is never 0
    }
  }
}

TEST_F(LightningTest, UpdatesDriftAQuarterTowardAFreshShape) {
  uint32_t id = Add(C3Vector(0, 0, 0), C3Vector(10, 0, 0), 2.5f, 0.2f);
  // Seeded after AddBolt and right before Update, so that the draws repeated below start from the
  // same place in the sequence.
  CLightningManager::SeedRandom(7);
  m_manager->Update(0.1f);
  // The same draws again: the generated shape, then the fresh one it drifts toward.
  CLightningManager::SeedRandom(7);
  TYGrowableArray<C3Vector> shape, fresh;
  // The order of these two calls matters, because both draw from one random sequence: the first
  // gives the bolt's shape, the second the target. Swapped, the weights of 0.75 and 0.25 would go
  // to the wrong points.
  LightningGeneratePoints(shape, C3Vector(0, 0, 0), C3Vector(10, 0, 0), 2.5f, 0.2f);
  LightningGeneratePoints(fresh, C3Vector(0, 0, 0), C3Vector(10, 0, 0), 2.5f, 0.2f);
  std::vector<C3Vector> points = Points(id);
  ASSERT_EQ(points.size(), 7u);
  EXPECT_EQ(points.front(), C3Vector(0, 0, 0));
  EXPECT_EQ(points.back(), C3Vector(10, 0, 0));
  // The ends are left out, as they stay fixed. The comparison is exact because the same draws and
  // the same arithmetic must give the same floats.
  for (uint32_t i = 1; i + 1 < points.size(); ++i)
    EXPECT_EQ(points[i], shape[i] * 0.75f + fresh[i] * 0.25f) << i;
}

TEST_F(LightningTest, WithoutJitterPointsStayOnTheLine) {
  uint32_t id = Add(C3Vector(1, 1, 1), C3Vector(1, 1, 13), 4.0f);   // 5 segments
  for (int step = 0; step < 5; ++step) {
    m_manager->Update(0.1f);
    std::vector<C3Vector> points = Points(id);
    ASSERT_EQ(points.size(), 6u);
    // The 12 units are cut into 5 equal parts, so z goes 1, 3.4, 5.8 and so on up to 13. Repeated
    // updates must not move the points.
    for (uint32_t i = 0; i < points.size(); ++i)
      ExpectNear(points[i], C3Vector(1, 1, 1 + 12.0f * i / 5), "step " + std::to_string(step));
  }
}

TEST_F(LightningTest, TextureScrollsByElapsedTimeOverThePeriod) {
  Add(C3Vector(0, 0, 0), C3Vector(10, 0, 0), 4.0f, 0.0f, 2.0f);
  std::vector<float> offsets;
  for (int i = 0; i < 5; ++i) {
    // Each step moves the texture by 0.5 / 2 = a quarter. After four steps the offset reaches a
    // whole turn and wraps to 0, and the fifth starts again at -0.25. The quarters are exact in
    // binary, so the floats can be compared for equality.
    m_manager->Update(0.5f);
    m_manager->Render(C3Vector(0, 0, 0));
    offsets.push_back(m_device->m_draws.back().tex0.d0);
  }
  EXPECT_EQ(offsets, (std::vector<float>{-0.25f, -0.5f, -0.75f, 0.0f, -0.25f}));
}

TEST_F(LightningTest, FreedIdsAreReusedLastFirstWithTheirObjects) {
  for (int i = 0; i < 6; ++i)
    Add(C3Vector(0, 0, 0), C3Vector(10, 0, 0), 4.0f);
  // The update gives the six bolts their points. Without it Render would have nothing to draw, and
  // the count of 4 below would prove nothing about the freed slots.
  m_manager->Update(0.1f);
  const CLightning* bolt3 = m_manager->Bolt(3);
  m_manager->FreeBolt(3);
  m_manager->FreeBolt(5);
  // A freed slot is skipped by updates and draws.
  m_manager->Render(C3Vector(0, 0, 0));
  EXPECT_EQ(m_device->m_draws.size(), 4u);
  // Ids are taken back like a stack: 3 was freed before 5, so 5 comes out first and then 3. Once
  // both are in use, the next bolt gets the new slot 6.
  EXPECT_EQ(Add(C3Vector(0, 0, 0), C3Vector(1, 0, 0), 4.0f), 5u);
  EXPECT_EQ(Add(C3Vector(0, 0, 0), C3Vector(1, 0, 0), 4.0f), 3u);
  EXPECT_EQ(m_manager->Bolt(3), bolt3);
  // The new line has length 1 and would give 0 + 2 = 2 segments and 3 points. The 5 are still
  // those of the old line of length 10.
  EXPECT_EQ(m_manager->Bolt(3)->m_points.Count(), 5u);   // kept until the next update
  EXPECT_EQ(Add(C3Vector(0, 0, 0), C3Vector(1, 0, 0), 4.0f), 6u);
  EXPECT_EQ(m_manager->SlotCount(), 7u);
}

TEST_F(LightningTest, RibbonTapersAtBothEndsAndIsDrawnAsAnAdditiveStrip) {
  // The width argument of 0.5 is the distance from the middle line to each edge, as the vertices
  // below show, so the full ribbon is 1 wide.
  uint32_t id = m_manager->AddBolt(C3Vector(10, 0, 0), C3Vector(20, 0, 0), 5.0f, 0.5f, CImVector(0x80112233u), 0.0f,
                                   0.0f, 4.5f, nullptr, nullptr, 0);
  EXPECT_EQ(m_manager->GetBoltValue(id), 4.5f);
  // Nothing to draw before the first update.
  m_manager->Render(C3Vector(0, 0, 0));
  EXPECT_TRUE(m_device->m_draws.empty());
  m_manager->Update(0.1f);
  int32_t cullingBefore;
  // Culling is read before Render so that the value put back can be compared. It has to differ
  // from the 0 used in the draw, or the check of the restored state would prove nothing.
  GxRsGet(GxRs_Culling, &cullingBefore);
  C44Matrix view;
  // A view other than identity shows that the points are moved into view space before they are
  // handed over: the bolt's start at x = 10, seen from a camera at x = 5, arrives as (5, 0, 100).
  view.Translate(C3Vector(0, 0, 100));
  GxXformSetView(view);
  m_manager->Render(C3Vector(5, 0, 0));   // view space: p - camera + (0, 0, 100)
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  const CLightningDevice::Draw& d = m_device->m_draws[0];
  // 4 segments, 5 points at x = 5, 7.5, .. 15; interior pairs half a width either side.
  const C3Vector expected[10] = {{5, 0, 100},      {5, 0, 100},      {7.5f, 0.5f, 100}, {7.5f, -0.5f, 100},
                                 {10, 0.5f, 100},  {10, -0.5f, 100}, {12.5f, 0.5f, 100}, {12.5f, -0.5f, 100},
                                 {15, 0, 100},     {15, 0, 100}};
  ASSERT_EQ(d.vertices.size(), 10u);
  for (int i = 0; i < 10; ++i)
    ExpectNear(d.vertices[i], expected[i], "vertex " + std::to_string(i));
  // u runs along the bolt in steps of 1 / 4, one for each segment. At the two ends the pair of
  // vertices meets in one point, so both take v = 0.5, and between them v goes from 0 to 1 across
  // the ribbon.
  const C2Vector tex[10] = {{0, 0.5f}, {0, 0.5f}, {0.25f, 0}, {0.25f, 1}, {0.5f, 0}, {0.5f, 1}, {0.75f, 0}, {0.75f, 1},
                            {1, 0.5f}, {1, 0.5f}};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(d.texCoords[i], tex[i]) << i;
  EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(d.primType, (uint32_t)GxPrim_TriangleStrip);
  // The vertices are already in view space, so view and world must both be identity at the draw.
  // Otherwise they would be transformed twice.
  EXPECT_EQ(d.view, C44Matrix());
  EXPECT_EQ(d.world, C44Matrix());
  // The bolt's colour is split: its alpha of 80 goes into a black diffuse, and the full colour
  // goes into the emissive, so the red, green and blue come from the emissive alone.
  EXPECT_EQ(d.diffuse.Packed(), 0x80000000u);
  EXPECT_EQ(d.emissive.Packed(), 0x80112233u);
  EXPECT_EQ(d.culling, 0);
  EXPECT_EQ(d.depthWrite, 0);
  EXPECT_EQ(d.fog, 0);
  EXPECT_EQ(d.blend, (int32_t)GxBlend_Add);
  EXPECT_EQ(d.texTransform, (int32_t)GxTS_Transform);
  EXPECT_EQ(d.texture, nullptr);
  EXPECT_EQ(d.vertexShader, 0u);
  // Everything is put back afterwards.
  C44Matrix after;
  GxXformView(after);
  EXPECT_EQ(after, view);
  int32_t culling;
  GxRsGet(GxRs_Culling, &culling);
  EXPECT_EQ(culling, cullingBefore);
  EXPECT_NE(cullingBefore, 0);
  // Level 0 shows that what was pushed on the world and texture stacks has been popped.
  EXPECT_EQ(m_device->m_xforms[GxXform_World].m_level, 0u);
  EXPECT_EQ(m_device->m_xforms[GxXform_Tex0].m_level, 0u);
}

TEST_F(LightningTest, SegmentPointingAtTheViewerHasNoWidth) {
  // The bolt lies on the line of sight, so there is no sideways direction for the ribbon to widen
  // in. That case must give a width of zero. A NaN from scaling a vector without length would fail
  // the comparisons below as well.
  Add(C3Vector(0, 0, 10), C3Vector(0, 0, 30), 10.0f);
  m_manager->Update(0.1f);
  m_manager->Render(C3Vector(0, 0, 0));
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  for (const C3Vector& v : m_device->m_draws[0].vertices) {
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
  }
}

namespace {

struct Moved {
  uintptr_t data;
  uint32_t  id;
};
// The callback is a plain function with no object behind it, so its calls are logged in a static
// list. The test clears the list before use.
std::vector<Moved> s_moves;

// Logs the call and writes new ends through the pointers. The points being drawn stay as they are,
// and the next Update builds the bolt along the new line.
void MoveEnd(uintptr_t data, uint32_t id, C3Vector* start, C3Vector* end) {
  s_moves.push_back({data, id});
  *start = C3Vector(0, 0, 0);
  *end   = C3Vector(0, 100, 0);
}

}  // namespace

TEST_F(LightningTest, DrawCallbackMovesTheEndsForTheNextUpdate) {
  s_moves.clear();
  // This bolt takes id 0, so the one under test has id 1 and a callback handed a zero id would be
  // noticed. It has no callback itself, so a single entry in s_moves is right.
  Add(C3Vector(0, 0, 0), C3Vector(1, 0, 0), 4.0f);
  uint32_t id = Add(C3Vector(0, 0, 0), C3Vector(10, 0, 0), 4.0f);
  m_manager->SetBoltCallback(id, MoveEnd, 77);
  m_manager->Update(0.1f);
  m_manager->Render(C3Vector(0, 0, 0));
  ASSERT_EQ(s_moves.size(), 1u);
  EXPECT_EQ(s_moves[0].data, 77u);
  EXPECT_EQ(s_moves[0].id, id);
  EXPECT_EQ(Points(id).size(), 5u);                          // drawn with the current points
  ExpectNear(m_device->m_draws[0].vertices.back(), C3Vector(10, 0, 0), "drawn end");
  m_manager->Update(0.1f);
  EXPECT_EQ(Points(id).size(), 28u);                         // 100 / 4 + 2 segments
  EXPECT_EQ(Points(id).back(), C3Vector(0, 100, 0));
  // SetBoltPoints moves one end and keeps the other.
  C3Vector start(5, 5, 5);
  // No Render comes between this call and the Update, or MoveEnd would set the start back to the
  // origin.
  m_manager->SetBoltPoints(id, &start, nullptr);
  m_manager->Update(0.1f);
  EXPECT_EQ(Points(id).front(), start);
  EXPECT_EQ(Points(id).back(), C3Vector(0, 100, 0));
  m_manager->SetBoltColor(id, CImVector(0xFF00FF00u));
  CImVector color;
  m_manager->GetBoltColor(id, &color);
  EXPECT_EQ(color.Packed(), 0xFF00FF00u);
}

TEST_F(LightningTest, BoltsHoldOneReferenceToTheirTexture) {
  // Textures are needed before the first one is created. At the end the manager is deleted before
  // TextureShutdown, so no bolt outlives the texture code.
  TextureInitialize();
  HTEXTURE texture = TextureCreateSolid(CImVector(0xFF808080u), nullptr);
  // The checks below count from this value, so they don't depend on how many references a new
  // texture starts with.
  int32_t  before  = texture->m_refcount;
  uint32_t id = m_manager->AddBolt(C3Vector(0, 0, 0), C3Vector(10, 0, 0), 4.0f, 1.0f, CImVector(0xFFFFFFFFu), 0.0f,
                                   0.0f, 0.0f, texture, nullptr, 0);
  EXPECT_EQ(texture->m_refcount, before + 1);
  m_manager->Update(0.1f);
  m_manager->Render(C3Vector(0, 0, 0));
  EXPECT_EQ(m_device->m_draws.back().texture, TextureGetGxTex(texture, 0, nullptr));
  m_manager->FreeBolt(id);
  EXPECT_EQ(texture->m_refcount, before + 1);   // kept with the free slot
  // The freed slot is used again, as the equal id shows, and setting its texture to null drops the
  // reference that the slot had kept.
  EXPECT_EQ(m_manager->AddBolt(C3Vector(0, 0, 0), C3Vector(10, 0, 0), 4.0f, 1.0f, CImVector(0u), 0.0f, 0.0f, 0.0f,
                               nullptr, nullptr, 0),
            id);
  EXPECT_EQ(texture->m_refcount, before);
  HandleClose(texture);
  delete m_manager;
  // TearDown deletes m_manager again, which does nothing on null.
  m_manager = nullptr;
  TextureShutdown();
}

TEST(LightningDeathTest, BadIdsFailTheirAssertions) {
  // In this style each death test runs the test program afresh for its child process instead of
  // going on in a plain fork, which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char*                               text;
    std::function<void(CLightningManager&)>   call;
  };
  // The manager holds the one bolt with id 0. Freeing it first keeps the id within the array, so
  // the check of the unused mark is the one that fails. Id 1 is the first past the end. FreeBolt
  // and SetBoltCallback test BADBOLT and the range in one assertion and SetBoltColor in two, so
  // the expected texts differ.
  const Case cases[] = {
      {"0 == (NOTUSEDFLAG & (ulong)mLiveBolts[boltId])",
       [](CLightningManager& m) { m.FreeBolt(0); m.GetBoltValue(0); }},
      {"0 == (NOTUSEDFLAG & (ulong)mLiveBolts[boltId])",
       [](CLightningManager& m) { m.FreeBolt(0); m.SetBoltColor(0, CImVector()); }},
      {"BADBOLT != boltId && boltId < mLiveBolts.Count()", [](CLightningManager& m) { m.FreeBolt(BADBOLT); }},
      {"BADBOLT != boltId && boltId < mLiveBolts.Count()",
       [](CLightningManager& m) { m.SetBoltCallback(1, nullptr, 0); }},
      {"BADBOLT != boltId", [](CLightningManager& m) { m.SetBoltColor(BADBOLT, CImVector()); }},
      {"boltId < mLiveBolts.Count()", [](CLightningManager& m) { m.SetBoltColor(1, CImVector()); }},
      {"src || dst", [](CLightningManager& m) { m.SetBoltPoints(0, nullptr, nullptr); }},
  };
  // The manager is made inside the statement, so it lives in the child process and each case
  // starts with a new one.
  for (const Case& c : cases)
    EXPECT_DEATH(
        {
          CLightningManager manager;
          manager.AddBolt(C3Vector(0, 0, 0), C3Vector(1, 0, 0), 1.0f, 1.0f, CImVector(), 0.0f, 0.0f, 0.0f, nullptr,
                          nullptr, 0);
          c.call(manager);
        },
        Literally(c.text))
        << c.text;
}
