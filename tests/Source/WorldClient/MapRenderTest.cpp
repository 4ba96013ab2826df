// Drawing beyond the chunks: the low-detail areas and their buffer fill, the collision debug
// geometry, and the sky routines with the glare and sprite visibility tests, on the test device.
#include "MapFileFixture.h"
#include "WorldFixture.h"

#include "Quillan/CFacet.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapRender.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "gx/CGxBuf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CFacet;
using NQuillan::CImVector;

class MapRenderTest : public testing::Test {
protected:
  void SetUp() override {
    device->m_runFills = true;
    CMap::gxBufDynLowDetail = GxBufCreate(GxBWF_PerLock, GxVBF_PC, MAP_LOWDETAIL_VERTICES, MAP_LOWDETAIL_INDICES,
                                          MapLowDetailFill, nullptr);
    g_worldScene.cameraPos    = C3Vector(100, 200, 30);
    DayNightInfo* info        = DayNightGetInfo();
    *info                     = DayNightInfo{};
    info->farClip             = 400.0f;
    info->fog.color           = CImVector(0xFF, 10, 20, 30);
    SkyGet()->show            = 1;
    CMap::DebugClear();
  }
  void TearDown() override {
    GxBufDestroy(&CMap::gxBufDynLowDetail);
    CMap::DebugClear();
  }
  static std::unique_ptr<CMapAreaLow> Area(float x, float y) {
    auto a    = std::make_unique<CMapAreaLow>();
    a->origin = C3Vector(x, y, 0);
    for (uint32_t i = 0; i < MAP_LOWDETAIL_HEIGHTS; ++i)
      a->heights[i] = (float)i;
    return a;
  }
  static SkySprite Sprite(const C3Vector& at) {
    SkySprite s{};
    s.position   = at;
    s.color      = CImVector(0xFF, 1, 2, 3);
    s.size       = 2.0f;
    s.visible[0] = s.visible[1] = 1;
    return s;
  }
  WorldDeviceScope device;
};

TEST_F(MapRenderTest, LowDetailAreaIs1024TrianglesInTheFogColour) {
  auto a = Area(1600, 800);
  auto b = Area(1000, 0);
  CMap::RenderLowDetailArea(a.get());
  CMap::RenderLowDetailArea(b.get());
  ASSERT_EQ(device->drawn.size(), 2u);
  const DrawRecord& d = device->drawn[0];
  EXPECT_TRUE(d.buffer);
  EXPECT_EQ(d.prim, (uint32_t)GxPrim_Triangles);
  EXPECT_EQ(GxPrimCount(d.prim, d.count), 1024u);
  ASSERT_EQ(d.positions.size(), 545u);
  for (const CImVector& c : d.colors)
    ASSERT_EQ(c, DayNightGetInfo()->fog.color);
  struct Row {
    uint32_t index;
    C3Vector at;
  } rows[] = {
    {0, {1600, 800, 0}},
    {16, {1600, 800 - 16 * 33.333332f, 16}},
    {17, {1600 - 33.333332f, 800, 17}},
    {289, {1600 - 16.666666f, 800 - 16.666666f, 289}},
    {544, {1600 - 16.666666f - 15 * 33.333332f, 800 - 16.666666f - 15 * 33.333332f, 544}},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(d.positions[r.index].x, r.at.x, 1e-3f) << r.index;
    EXPECT_NEAR(d.positions[r.index].y, r.at.y, 1e-3f) << r.index;
    EXPECT_EQ(d.positions[r.index].z, r.at.z) << r.index;
  }
  const uint16_t firstCell[12] = {289, 1, 0, 289, 18, 1, 289, 17, 18, 289, 0, 17};
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(d.indices[i], firstCell[i]);
  EXPECT_EQ(d.indices[3069], 544);   // the last cell: (b, d, d + 17) with d = 15 * 17 + 15
  EXPECT_EQ(d.indices[3071], 287);
  // The second area refilled the shared buffer.
  EXPECT_EQ(device->drawn[1].positions[0].x, 1000.0f);
  EXPECT_EQ(device->drawn[1].culling, 0);
}

TEST_F(MapRenderTest, DebugTrianglesDrawOnceCollectedAndNothingWhenEmpty) {
  uint32_t sent = device->m_sent.Count();
  CMap::DebugDraw();
  EXPECT_TRUE(device->drawn.empty());
  EXPECT_EQ(device->m_sent.Count(), sent);

  CFacet facet;
  facet.vertex[0] = C3Vector(1, 0, 0);
  facet.vertex[1] = C3Vector(0, 1, 0);
  facet.vertex[2] = C3Vector(0, 0, 1);
  C44Matrix move;
  move.d0 = 10.0f;
  CMap::DebugAddTriangle(facet, nullptr, CImVector(0x80FF0000u));
  CMap::DebugAddTriangle(facet, &move, CImVector(0x8000FF00u));
  CMap::DebugDraw();
  ASSERT_EQ(device->drawn.size(), 1u);
  const DrawRecord& d = device->drawn[0];
  EXPECT_EQ(d.prim, (uint32_t)GxPrim_Triangles);
  EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(d.positions[3].x, 11.0f);
  EXPECT_EQ(d.colors[5].Packed(), 0x8000FF00u);
  EXPECT_EQ(d.depthTest, 0);
  EXPECT_EQ(d.world.d0, -100.0f);   // camera-relative

  // 16-bit indices: the geometry stops short of 65535 vertices until it is emptied.
  CMap::DebugClear();
  for (uint32_t i = 0; i < 22000; ++i)
    CMap::DebugAddTriangle(facet, nullptr, CImVector(0xFFFFFFFFu));
  EXPECT_EQ(CMap::DebugVertexCount(), 65535u - 65535u % 3);
  CMap::DebugClear();
  EXPECT_EQ(CMap::DebugVertexCount(), 0u);
}

TEST_F(MapRenderTest, SpriteFacesTheCameraAndNeedsBothFlags) {
  SkySprite s = Sprite(C3Vector(112, 200, 30));
  CMap::RenderSkySprite(&s);
  ASSERT_EQ(device->drawn.size(), 1u);
  const DrawRecord& d = device->drawn[0];
  EXPECT_EQ(d.prim, (uint32_t)GxPrim_TriangleStrip);
  EXPECT_EQ(d.blend, (int32_t)GxBlend_Add);
  EXPECT_EQ(d.lighting, 0);
  EXPECT_EQ(d.depthWrite, 0);
  C3Vector centre(0.0f);
  for (const C3Vector& p : d.positions) {
    EXPECT_NEAR(p.x, 112.0f, 1e-4f);   // in the plane facing the camera
    centre += p * 0.25f;
  }
  EXPECT_NEAR((d.positions[0] - d.positions[3]).Mag(), 2.0f * std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(centre.y, 200.0f, 1e-4f);
  EXPECT_EQ(d.colors[2], s.color);

  device->drawn.clear();
  for (uint32_t flag = 0; flag < 2; ++flag) {
    SkySprite hidden = s;
    hidden.visible[flag] = 0;
    CMap::RenderSkySprite(&hidden);
    EXPECT_FALSE(CMap::SkySpriteIsVisible(&hidden));
  }
  SkyGet()->show = 0;
  CMap::RenderSkySprite(&s);
  EXPECT_FALSE(CMap::SkySpriteIsVisible(&s));
  EXPECT_TRUE(device->drawn.empty());
}

// Nothing of the world on the segment (no map loaded): sprites and glares are visible, a point at
// the camera without a test, and the test draws nothing.
TEST_F(MapRenderTest, VisibleWhenNothingOfTheWorldIsOnTheSegment) {
  SkySprite s = Sprite(C3Vector(100, 212, 30));
  EXPECT_TRUE(CMap::SkySpriteIsVisible(&s));
  EXPECT_TRUE(MapGlareIsVisible(s.position));
  EXPECT_TRUE(MapGlareIsVisible(g_worldScene.cameraPos));
  uint32_t sent = device->m_sent.Count();
  CMap::SkySpriteIsVisible(&s);
  EXPECT_EQ(device->m_sent.Count(), sent);
}

TEST_F(MapRenderTest, DomeDrawsAtTheFarPlaneAndRestoresTheView) {
  SkyDome dome{};
  dome.vertexCount = 3;
  dome.indexCount  = 3;
  dome.positions[1] = C3Vector(1, 0, 0);
  dome.colors[1]    = CImVector(0xFF, 9, 9, 9);
  dome.indices[1]   = 1;
  dome.indices[2]   = 2;
  C44Matrix view;
  view.d0 = 5.0f;
  view.c2 = 0.0f;
  GxXformSetView(view);
  CMap::RenderSkyDome(&dome);
  ASSERT_EQ(device->drawn.size(), 1u);
  const DrawRecord& d = device->drawn[0];
  EXPECT_EQ(d.minZ, 1.0f);
  EXPECT_EQ(d.maxZ, 1.0f);
  EXPECT_EQ(d.world.a0, 200.0f);   // half the far clip
  EXPECT_EQ(d.view.d0, 0.0f);      // a look-at from the origin
  EXPECT_EQ(d.colors[1], dome.colors[1]);
  C44Matrix after;
  GxXformView(after);
  EXPECT_EQ(after.d0, 5.0f);
  float x0, x1, y0, y1, z0, z1;
  GxXformViewport(&x0, &x1, &y0, &y1, &z0, &z1);
  EXPECT_EQ(z0, 0.0f);
}

TEST_F(MapRenderTest, CloudMeshSetsItsFogAndEmptyRecordsDrawNothing) {
  SkyCloudMesh mesh{};
  CMap::RenderCloudMesh(&mesh);
  SkyGlare glare{};
  glare.enabled = 1;
  glare.size    = 3.0f;
  CMap::RenderSkyPolygon(&glare);   // no alpha
  SkyStars stars{};
  CMap::RenderSkyModel(&stars);
  EXPECT_TRUE(device->drawn.empty());

  mesh.vertexCount = 3;
  mesh.indexCount  = 3;
  mesh.fogStart    = 5.0f;
  mesh.fogEnd      = 25.0f;
  CMap::RenderCloudMesh(&mesh);
  glare.alpha = 128;
  glare.color = CImVector(0xFF, 50, 60, 70);
  glare.position = C3Vector(100, 220, 30);
  CMap::RenderSkyPolygon(&glare);
  ASSERT_EQ(device->drawn.size(), 2u);
  EXPECT_EQ(device->drawn[0].fog, 1);
  EXPECT_EQ(device->drawn[0].fogStart, 5.0f);
  EXPECT_EQ(device->drawn[0].fogEnd, 25.0f);
  EXPECT_EQ(device->drawn[0].blend, (int32_t)GxBlend_Alpha);
  EXPECT_EQ(device->drawn[1].colors[0], CImVector(128, 50, 60, 70));
  EXPECT_EQ(device->drawn[1].fog, 0);
}

// The sky's visibility segment over loaded terrain: flat ground at one height under the camera.
class MapRenderTerrainTest : public MapFileTest {
protected:
  void TearDown() override {
    if (CMap::bActive)
      MapUnload();
    MapFileTest::TearDown();
  }
  // Loads area (31, 31) flat at the height, the camera at (100, 200, 30) inside it, far clip 400.
  void LoadFlat(float height) {
    if (CMap::bActive)
      MapUnload();
    MapGenTable t;
    for (uint32_t c = 0; c < 256; ++c)
      t.areas[31 * 64 + 31].chunks[c] = MapGenFlatChunk(c / 16, c % 16, height);
    Write("World\\Maps\\M\\M.qdt", MapGenWriteTable(t).bytes);
    CWorld::SetFarClip(30.0f);
    CWorld::LoadMap("M", kCamera);
    AsyncFileReadWaitAll();
    g_worldScene.cameraPos     = kCamera;
    DayNightGetInfo()->farClip = 400.0f;
    SkyGet()->show             = 1;
  }
  static SkySprite Sprite(const C3Vector& at) {
    SkySprite s{};
    s.position   = at;
    s.size       = 2.0f;
    s.visible[0] = s.visible[1] = 1;
    return s;
  }
  inline static const C3Vector kCamera{100, 200, 30};
};

// The segment runs from half a unit out to the far clip whatever the point's distance; ground on
// it hides both the sprite and the glare, and a point at the camera needs no test.
TEST_F(MapRenderTerrainTest, GroundOnTheSegmentHidesSpritesAndGlares) {
  struct Row {
    float    ground;
    C3Vector point;
    bool     visible;
  } rows[] = {
      {29.6f, {100, 200, 20}, true},     // between the camera and the segment's start
      {29.4f, {100, 200, 20}, false},    // just past the start
      {-300.0f, {100, 200, 20}, false},  // beyond the point itself, still before the far clip
      {-369.0f, {100, 200, 20}, false},
      {-371.0f, {100, 200, 20}, true},   // past the far clip
      {1.0f, {100, 200, 60}, true},      // looking away from the ground
      {1.0f, {140, 235, -10}, false},    // slanting down into it
      {1.0f, {140, 240, -10}, false},    // along the squares' diagonals from a grid corner
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ground);
    LoadFlat(r.ground);
    ASSERT_NEAR(CWorld::GetHeight(kCamera.x, kCamera.y), r.ground, 1e-3f);
    SkySprite s = Sprite(r.point);
    EXPECT_EQ(CMap::SkySpriteIsVisible(&s), r.visible);
    EXPECT_EQ(MapGlareIsVisible(r.point), r.visible);
    EXPECT_TRUE(MapGlareIsVisible(kCamera));
  }
}
