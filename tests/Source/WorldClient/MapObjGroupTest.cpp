// Map-object group queries on the one-room building: segments, boxes, frustums, the batches
// they append, lightmap colour, liquids and fog blending.
#include "MapObjFixture.h"

#include "WorldClient/Map.h"
#include "gx/CGxBuf.h"

#include <cfloat>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

class MapObjGroupTest : public MapObjTest {
protected:
  void SetUp() override {
    MapObjTest::SetUp();
    m_image = QmoWrite(QmoBuilding());
    m_obj   = Load(m_image.bytes);
    ASSERT_NE(m_obj, nullptr);
    m_room = m_obj->GetGroup(1, 0);
    ASSERT_NE(m_room, nullptr);
    m_def = MapMemAllocMapObjDef();
    m_def->mapObj = m_obj;
    CWorld::ClearBatches();
  }
  void TearDown() override {
    MapMemFreeMapObjDef(m_def);
    MapObjTest::TearDown();
  }
  // The MOPY bytes as the file has them.
  void ExpectPolysUntouched() {
    const uint8_t* file = m_image.bytes.data() + m_image.Data("g1.MOPY");
    EXPECT_EQ(memcmp(m_room->polyList, file, m_room->polyCount * 4), 0);
  }

  QmoImage      m_image;
  CMapObj*      m_obj  = nullptr;
  CMapObjGroup* m_room = nullptr;
  CMapObjDef*   m_def  = nullptr;
};

}  // namespace

TEST_F(MapObjGroupTest, SegmentsHitTheNearestTriangleOnce) {
  // tri: the quad (triangles tri, tri + 1) that must be hit.
  struct Row { C3Vector p, q; float limit; bool hit; float fraction; uint16_t tri; } rows[] = {
      {{3, 2, 4}, {3, 2, -4}, 1.0f, true, 0.5f, 0},      // down onto the floor
      {{0, 2, 4}, {0, 2, -4}, 1.0f, true, 0.5f, 0},      // in the split plane: both leaves hold the floor
      {{3, 2, 4}, {3, 2, -4}, 0.4f, false, 0.4f, 0},     // the hit lies past the caller's limit
      {{-5, 0, 4}, {-15, 0, 4}, 1.0f, true, 0.5f, 2},    // the left wall
      {{0, 0, 6}, {0, -20, 6}, 1.0f, true, 0.5f, 12},    // in the split plane, onto the wall above the door
      {{3, 2, 4}, {3, 2, 4}, 1.0f, false, 1.0f, 0},      // no length: nothing
  };
  for (const Row& r : rows) {
    CWorld::ClearBatches();
    float dist = r.limit;
    EXPECT_EQ(m_room->QuerySegment(m_def, r.p, r.q, &dist, 0), r.hit) << r.p.x;
    EXPECT_FLOAT_EQ(dist, r.fraction) << r.p.x;
    ExpectPolysUntouched();
    if (!r.hit)
      continue;
    ASSERT_EQ(CWorld::GetBatchCount(), 1u);
    const CWorldBatch& b = CWorld::GetBatch(0);
    ASSERT_EQ(b.nTris, 1u);
    uint16_t t = b.triIndices[0];
    EXPECT_TRUE(t == r.tri || t == r.tri + 1) << t;
    EXPECT_EQ(b.vertexIndices[0], 3 * t);
    EXPECT_EQ(b.vertexIndices[2], 3 * t + 2);
    EXPECT_EQ(b.minVertex, 3 * t);
    EXPECT_EQ(b.maxVertex, 3 * t + 2);
    EXPECT_EQ(b.matrix, &m_def->mat);
    EXPECT_EQ(b.placement, m_def);
  }
  // Skipped kinds: flag 0x04 triangles are passed over on request (query flag 0x10).
  m_room->polyList[0].flags = m_room->polyList[1].flags = SMOPOLY_SKIP04;
  float dist = 1.0f;
  CWorld::ClearBatches();
  EXPECT_FALSE(m_obj->QuerySegment(m_def, C3Vector(3, 2, 4), C3Vector(3, 2, -4), &dist, MAPOBJ_QUERY_SKIP04));
  EXPECT_TRUE(m_obj->QuerySegment(m_def, C3Vector(3, 2, 4), C3Vector(3, 2, -4), &dist, 0));
  m_room->polyList[0].flags = m_room->polyList[1].flags = 0;
}

TEST_F(MapObjGroupTest, BoxAndFrustumReturnTheFloor) {
  // A thin box on the floor at x 1..3: both floor triangles, nothing else; the box touches the split.
  EXPECT_TRUE(m_room->QueryBox(m_def, CAaBox(C3Vector(0, -1, -0.1f), C3Vector(3, 1, 0.1f)), 0));
  ExpectPolysUntouched();
  ASSERT_EQ(CWorld::GetBatchCount(), 1u);
  const CWorldBatch& b = CWorld::GetBatch(0);
  ASSERT_EQ(b.nTris, 2u);
  EXPECT_EQ(b.nVertexIndices, 6u);
  EXPECT_EQ(b.minVertex, 0u);
  EXPECT_EQ(b.maxVertex, 5u);
  EXPECT_EQ(MapObjGetQueryStats().testedFaces, 14u);   // both leaves, each triangle once
  CWorld::ClearBatches();
  EXPECT_TRUE(m_room->QueryBox(m_def, CAaBox(C3Vector(1, -1, -0.1f), C3Vector(3, 1, 0.1f)), 0));
  EXPECT_EQ(MapObjGetQueryStats().testedFaces, 10u);   // the positive leaf only
  EXPECT_EQ(CWorld::GetBatch(0).nTris, 2u);
  // Map-object level: through the MOGI boxes; the slab of group 0 has no tree.
  CWorld::ClearBatches();
  EXPECT_EQ(m_obj->QueryBox(m_def, CAaBox(C3Vector(-30, -30, -1), C3Vector(30, 30, 0.1f)), 0), 1u);
  EXPECT_EQ(CWorld::GetBatchCount(), 1u);

  // A frustum looking straight down at the floor from above the roof.
  CWFrustum f(C3Vector(2, 2, 7.5f), C3Vector(2, 2, 0), C3Vector(0, 1, 0), 20.0f, 1.0f, 0.1f, 8.0f);
  CWorld::ClearBatches();
  EXPECT_TRUE(m_room->QueryFrustum(m_def, f, 0));
  ExpectPolysUntouched();
  ASSERT_EQ(CWorld::GetBatchCount(), 1u);
  EXPECT_EQ(CWorld::GetBatch(0).nTris, 2u);
}

TEST_F(MapObjGroupTest, ShowQueryDrawsTestedAndHitTriangles) {
  CWorld::renderFlags = 0x200000;
  CMap::DebugClear();
  float dist = 1.0f;
  EXPECT_TRUE(m_room->QuerySegment(m_def, C3Vector(3, 2, 4), C3Vector(3, 2, -4), &dist, 0));
  uint32_t n = CMap::DebugVertexCount();
  ASSERT_EQ(n, 3 * (MapObjGetQueryStats().testedFaces + 1));
  EXPECT_EQ(CMap::DebugVertices()[0].c.Packed(), 0x7FFF0000u);
  EXPECT_EQ(CMap::DebugVertices()[n - 1].c.Packed(), 0x7F00FF00u);
  CMap::DebugClear();
}

TEST_F(MapObjGroupTest, LightmapColour) {
  CImVector c;
  // The fixture's lightmap is one red block: 0xF800 expands to 248.
  ASSERT_TRUE(m_room->GetLightmapColor(C3Vector(3, -2, 0), 0, &c));
  EXPECT_EQ(c.r, 248);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(c.a, 255);
  // Triangle 0 is (-10,-10), (10,-10), (10,10): its edge b1 + b2 = 1 is the diagonal x = y.
  EXPECT_TRUE(m_room->GetLightmapColor(C3Vector(4, 4, 0), 0, &c));
  EXPECT_FALSE(m_room->GetLightmapColor(C3Vector(4, 4.001f, 0), 0, &c));
  EXPECT_FALSE(m_room->GetLightmapColor(C3Vector(4, 4, 0), 20, &c));
  // A coordinate outside 0..1 is held at the lightmap's edge.
  for (uint32_t v = 0; v < 3; ++v)
    const_cast<NQuillan::C2Vector*>(m_room->lightmapVertexList)[v] = NQuillan::C2Vector(1.5f, -0.5f);
  EXPECT_TRUE(m_room->GetLightmapColor(C3Vector(3, -2, 0), 0, &c));
  EXPECT_EQ(c.r, 248);
  // Through a segment: the room is lightmapped, the exterior slab is skipped.
  float dist = 0;
  EXPECT_TRUE(m_obj->GetSegmentLightmapColor(C3Vector(3, 2, 4), C3Vector(3, 2, -4), &c, &dist));
  EXPECT_FLOAT_EQ(dist, 0.5f);
  EXPECT_EQ(c.r, 248);
  EXPECT_FALSE(m_obj->GetGroup(0, 0)->GetSegmentLightmapColor(C3Vector(3, 2, 4), C3Vector(3, 2, -4), &c));
}

TEST_F(MapObjGroupTest, LiquidLevels) {
  // Tiles from the corner (5, -5): rows toward -x, columns toward +y, 4.1666665 apart.
  struct Row { C3Vector p; bool hit; uint32_t type; float level; } rows[] = {
      {{4, -4, 0}, true, 0, 1.0576f},           // tile 0, water: 1 + 0.24 x 0.24 toward the middle
      {{5 - 4.1666665f, -5 + 4.1666665f, 0}, true, 0, 2.0f},   // at the middle vertex
      {{4, -4, 1.5f}, false, 0, 0},             // above the surface
      {{4, 0, 0}, false, 0, 0},                 // tile 1: none
      {{0, 0, 0}, false, 0, 0},                 // tile 3: type 1 never reports
      {{10, 0, 0}, false, 0, 0},                // outside the grid
  };
  for (const Row& r : rows) {
    uint32_t type = 99;
    float    level = 0;
    C3Vector n(1, 1, 1);
    EXPECT_EQ(m_room->GetLiquidLevel(r.p, &type, &level, &n), r.hit) << r.p.x << "," << r.p.y << "," << r.p.z;
    if (r.hit) {
      EXPECT_EQ(type, r.type);
      EXPECT_NEAR(level, r.level, 1e-4);
      EXPECT_EQ(n, C3Vector());
    }
  }
  uint32_t flag = 7;
  EXPECT_TRUE(m_room->GetLiquidTileFlag(C3Vector(4, -4, 0), &flag));
  EXPECT_EQ(flag, 1u);
  EXPECT_TRUE(m_room->GetLiquidTileFlag(C3Vector(4, 0, 0), &flag));
  EXPECT_EQ(flag, 0u);
  flag = 7;
  EXPECT_TRUE(m_room->GetLiquidTileFlag(C3Vector(40, 0, 0), &flag));
  EXPECT_EQ(flag, 7u);   // outside the grid: unchanged
  // A whole-group type answers the largest float; a point on the group's box face is outside.
  m_room->liquidType = 4;
  uint32_t type;
  float    level;
  C3Vector n;
  EXPECT_TRUE(m_obj->GetLiquidLevel(0, C3Vector(1, 1, 1), &type, &level, &n));
  EXPECT_EQ(type, 4u);
  EXPECT_EQ(level, FLT_MAX);
  EXPECT_FALSE(m_obj->GetLiquidLevel(0, C3Vector(10, 1, 1), &type, &level, &n));
  EXPECT_FALSE(m_obj->GetLiquidLevel(SMOGROUP_LIQUID, C3Vector(1, 1, 1), &type, &level, &n));
}

TEST(SMOFog, BlendSettings) {
  struct Row { float t; uint8_t r; float end; } rows[] = {{0.0f, 0x20, 100.0f}, {128.0f / 255.0f, 0x50, 150.196f},
                                                         {1.0f, 0x80, 200.0f}};
  for (const Row& row : rows) {
    SMOFogSetting own[2] = {{100.0f, 0.25f, 0x11204060}, {30.0f, 0.1f, 0x11000000}};
    SMOFogSetting other[2] = {{200.0f, 0.5f, 0xFF806040}, {30.0f, 0.1f, 0xFF000000}};
    SMOFog::BlendSettings(own, other, row.t);
    CImVector c(own[0].color);
    EXPECT_EQ(c.r, row.r) << row.t;
    EXPECT_EQ(c.a, 0x11) << row.t;   // alpha stays
    EXPECT_NEAR(own[0].end, row.end, 0.01f) << row.t;
  }
}
