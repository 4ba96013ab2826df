// Map-object visibility and drawing on the one-room building: portal traversal through the
// visible-group callback, and the render paths, batch marks, liquid and debug views through a
// device that journals every draw.
#include "MapObjFixture.h"

#include "WorldClient/MapWater.h"

#include "Gxu/Gxu.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/WorldScene.h"

#include <cmath>
#include <utility>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

struct Draw {
  uint32_t              prim = 0, count = 0, start = 0;
  bool                  buffer = false;
  std::vector<uint16_t> indices;
  bool                  normal = false, color = false, tex0 = false, tex1 = false;
  const CImVector*      colors = nullptr;
  const C2Vector*       texCoords = nullptr;
  void*                 stage0 = nullptr;
  void*                 stage1 = nullptr;
  int32_t               lighting = -1, fog = -1, culling = -1, blend = -1;
  CImVector             diffuse;
  float                 fov = 0.0f;   // of the scene's current frustum: which pass drew it
  C44Matrix             tex0Xform;
};

class DrawDevice : public WorldTestDevice {
public:
  std::vector<Draw> draws;
  Draw              streams;

  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const C2Vector* tex0, uint32_t tex0Stride,
                                    const C2Vector* tex1, uint32_t tex1Stride) override {
    streams        = Draw{};
    streams.normal = normal;
    streams.color  = color;
    streams.tex0   = tex0;
    streams.tex1   = tex1;
    streams.colors = color;
    streams.texCoords = tex0;
    WorldTestDevice::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride,
                                                  bone, boneStride, tex0, tex0Stride, tex1, tex1Stride);
  }
  void PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) override {
    Draw d    = streams;
    d.prim    = primType;
    d.count   = count;
    d.indices.assign(indices, indices + count);
    Record(d);
    WorldTestDevice::PrimLockIndexPtr(primType, count, indices);
  }
  void BufRender(const CGxBatch* batches, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) {
      Draw d;
      d.buffer = true;
      d.prim   = batches[i].m_primType;
      d.count  = batches[i].m_count;
      d.start  = batches[i].m_start;
      Record(d);
    }
    WorldTestDevice::BufRender(batches, count);
  }

private:
  void Record(Draw& d) {
    GxRsGet(GxRs_Texture0, &d.stage0);
    GxRsGet(GxRs_Texture1, &d.stage1);
    GxRsGet(GxRs_Lighting, &d.lighting);
    GxRsGet(GxRs_Fog, &d.fog);
    GxRsGet(GxRs_Culling, &d.culling);
    GxRsGet(GxRs_BlendingMode, &d.blend);
    GxRsGet(GxRs_MatDiffuse, &d.diffuse);
    GxXformGet(GxXform_Tex0, d.tex0Xform);
    d.fov = WorldSceneGetFrustum()->fov;
    draws.push_back(d);
  }
};

struct Visit {
  uint32_t group, liquidFlag;
  bool operator==(const Visit& o) const { return group == o.group && liquidFlag == o.liquidFlag; }
};
std::vector<Visit> s_visits;
std::vector<std::vector<C3Vector>> s_visitCorners;   // the current frustum's at each visit
void OnVisit(uint32_t group, CMapObjDef*, uint32_t liquidFlag) {
  s_visits.push_back({group, liquidFlag});
  const CWFrustum* f = WorldSceneGetFrustum();
  s_visitCorners.emplace_back(f->corners, f->corners + 8);
}

std::vector<uint32_t> Groups() {
  std::vector<uint32_t> out;
  for (const Visit& v : s_visits)
    out.push_back(v.group);
  return out;
}

C44Matrix Translation(const C3Vector& v) {
  C44Matrix m;
  m.d0 = v.x;
  m.d1 = v.y;
  m.d2 = v.z;
  return m;
}

}  // namespace

class MapObjRenderTest : public MapObjTest {
protected:
  void SetUp() override {
    MapObjTest::SetUp();
    m_previous = GxDevTestInstall(m_draw);
    m_draw->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    GxXformPush(GxXform_World);
    CMapObj::ResetStatics();
    WorldSceneInitialize();
    s_visits.clear();
    s_visitCorners.clear();
    CMapObj::SetVisibleGroupCallback(OnVisit);
    CWorld::nearClip = 0.2f;
    m_def = MapMemAllocMapObjDef();
  }
  void TearDown() override {
    MapMemFreeMapObjDef(m_def);
    g_worldScene.camMapObj = nullptr;
    MapObjTest::TearDown();
    GxXformPop(GxXform_World);
    m_draw->DeviceDestroy();
    GxDevTestInstall(m_previous);
    delete m_draw;
  }

  // The camera, the scene's base frustum and the device's matrices, as the scene sets them for
  // the placement (identity: map-object space is world space).
  void Camera(const C3Vector& eye, const C3Vector& target, float fov = 1.0f) {
    C44Matrix view, projection;
    C3Vector  origin(0.0f), dir = target - eye, up(0.0f, 0.0f, 1.0f);
    GxuXformCreateLookAt(&origin, &dir, &up, &view);
    GxuXformCreateProjection(&projection, fov, 1.0f, 0.1f, 500.0f);
    GxXformSetView(view);
    GxXformSetProjection(projection);
    WorldScenePrepare(eye, target);
    CWFrustum base;
    base.FromCorners(g_worldScene.corners);
    base.fov = fov;
    WorldSceneSetFrustum(base);
    GxXformSet(GxXform_World, Translation(-eye));
    g_worldScene.mapObjCamera = eye;
  }

  void Outside(CMapObj* m, const float rect[4] = nullptr) {
    static const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m->FindVisibleGroupsOutside(m_def, m_def->mat, rect ? rect : whole);
  }

  // The building with a second door beside the first, both between the outside and the room.
  static QmoFile TwoDoors() {
    QmoFile f = QmoBuilding();
    f.portalVerts.insert(f.portalVerts.end(), {{4, -10, 0}, {7, -10, 0}, {7, -10, 4}, {4, -10, 4}});
    f.portals.push_back(SMOPortal{4, 4, C3Vector(0, 1, 0), 10.0f});
    f.portalRefs = {SMOPortalRef{0, 1, -1, 0}, SMOPortalRef{1, 1, -1, 0}, SMOPortalRef{0, 0, 1, 0},
                    SMOPortalRef{1, 0, 1, 0}};
    f.groups[0].portalStart = 0;
    f.groups[0].portalCount = 2;
    f.groups[1].portalStart = 2;
    f.groups[1].portalCount = 2;
    return f;
  }

  std::vector<Draw>& Draws() { return m_draw->draws; }

  DrawDevice* m_draw = new DrawDevice;
  CGxDevice*  m_previous = nullptr;
  CMapObjDef* m_def      = nullptr;
};

// ---- visibility ------------------------------------------------------------------------------------
TEST_F(MapObjRenderTest, FromOutsideTheDoorLeadsIntoTheRoomUnlessTheDepthIsZero) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  Camera(C3Vector(0, -30, 2), C3Vector(0, 0, 2));
  Outside(m);
  // The room holds the liquid, first found at depth 1: its parity is 1, so its flag is set.
  EXPECT_EQ(s_visits, (std::vector<Visit>{{0, 1}, {1, 1}}));
  const SPortalExt* ext = MapObjPortalExt(0);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->flags, 0);
  EXPECT_LT(ext->rect[1], 0.0f);   // the door straddles the screen's centre
  EXPECT_GT(ext->rect[3], 0.0f);

  MapObjSetRenderDepth(false);
  EXPECT_EQ(MapObjRenderDepth(), 0u);
  s_visits.clear();
  Outside(m);
  EXPECT_EQ(Groups(), (std::vector<uint32_t>{0}));
  MapObjSetRenderDepth(true);
  EXPECT_EQ(MapObjRenderDepth(), 10u);
}

TEST_F(MapObjRenderTest, TheSideTestRejectsADoorSeenFromTheWrongSide) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  // Behind the room, looking through its back toward the door: the outside's reference faces away.
  Camera(C3Vector(0, 30, 2), C3Vector(0, -30, 2));
  Outside(m);
  EXPECT_EQ(Groups(), (std::vector<uint32_t>{0}));
  // From inside, the room's reference faces the camera only while the camera is in the room.
  s_visits.clear();
  Camera(C3Vector(0, -20, 2), C3Vector(0, 0, 2));
  TYGrowableArray<uint32_t> in;
  *in.New() = 1;
  m->FindVisibleGroupsInside(m_def, in);
  EXPECT_EQ(Groups(), (std::vector<uint32_t>{1}));
}

TEST_F(MapObjRenderTest, ADoorAcrossTheNearPlaneCoversTheScreenAndSkipsTheSideTest) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  // Just inside the doorway, looking out: the side test alone would stop the walk from outside.
  Camera(C3Vector(0, -9.95f, 2), C3Vector(0, -30, 2));
  Outside(m);
  EXPECT_EQ(Groups(), (std::vector<uint32_t>{0, 1}));
  const SPortalExt* ext = MapObjPortalExt(0);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->flags, SPORTALEXT_NEAR);
  EXPECT_EQ(std::vector<float>(ext->rect, ext->rect + 4), (std::vector<float>{-1, -1, 1, 1}));
}

TEST_F(MapObjRenderTest, AnIntersectionThinnerThanAThousandthStops) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  Camera(C3Vector(0, -30, 2), C3Vector(0, 0, 2));
  Outside(m);
  float doorRight = MapObjPortalExt(0)->rect[3];   // device coordinates
  struct Row {
    float width;
    bool  reaches;
  } rows[] = {{0.0009f, false}, {0.0011f, true}, {0.2f, true}};
  for (const Row& row : rows) {
    // A view whose left edge lies row.width (device units) inside the door's right edge.
    float left    = (doorRight - row.width + 1.0f) * 0.5f;
    float view[4] = {0.0f, left, 1.0f, 1.0f};
    s_visits.clear();
    Outside(m, view);
    EXPECT_EQ(Groups().size(), row.reaches ? 2u : 1u) << row.width;
  }
}

TEST_F(MapObjRenderTest, AnExteriorViewIsRecordedOncePerPortalAndFrame) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  Camera(C3Vector(0, 0, 2), C3Vector(0, -30, 2));
  TYGrowableArray<uint32_t> in;
  *in.New() = 1;
  *in.New() = 1;   // two walks reach the door
  m->FindVisibleGroupsInside(m_def, in);
  const float (*views)[4] = nullptr;
  ASSERT_EQ(CMapObj::GetExteriorViews(&views), 1u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_GE(views[0][i], 0.0f);
    EXPECT_LE(views[0][i], 1.0f);
  }
  EXPECT_LT(views[0][1], 0.5f);
  EXPECT_GT(views[0][3], 0.5f);
  // Each walk: the room, then the outside through the door; then the outside from its view,
  // whose reference back into the room faces away from the camera.
  EXPECT_EQ(Groups(), (std::vector<uint32_t>{1, 0, 1, 0, 0}));
  // The next frame records the door's view afresh, once.
  m->FindVisibleGroupsInside(m_def, in);
  EXPECT_EQ(CMapObj::GetExteriorViews(&views), 1u);
}

TEST_F(MapObjRenderTest, AGroupThroughTwoDoorsIsReportedTwiceAndEachBatchDrawnOnce) {
  CMapObj* m = Load(QmoWrite(TwoDoors()).bytes);
  ASSERT_NE(m, nullptr);
  Camera(C3Vector(2, -30, 2), C3Vector(2, 0, 2));
  Outside(m);
  EXPECT_EQ(Groups(), (std::vector<uint32_t>{0, 1, 1}));

  // Two frustums for the room: the first (fov 1) looks away, the second (fov 2) at it.
  CWorld::renderFlags = WRF_MAPOBJS | WRF_MAPOBJTEXTURES | WRF_MAPOBJLIGHTING;
  MapObjSelectRenderPaths();
  CWFrustum* away = WorldSceneAllocFrustum();
  CWFrustum* at   = WorldSceneAllocFrustum();
  Camera(C3Vector(0, -30, 2), C3Vector(0, -60, 2), 1.0f);
  *away = *WorldSceneGetFrustum();
  Camera(C3Vector(0, -30, 2), C3Vector(0, 0, 2), 2.0f);
  *at = *WorldSceneGetFrustum();
  for (int frame = 0; frame < 2; ++frame) {
    CWFrustumList list;
    list.Link(away);
    list.Link(at);
    Draws().clear();
    m->RenderGroup(1, 1, m_def->invMat, list);
    // Both of the room's batches and its liquid, once each, in the second frustum; again in the
    // next frame.
    ASSERT_EQ(Draws().size(), 3u) << frame;
    for (const Draw& d : Draws())
      EXPECT_EQ(d.fov, 2.0f);
    // Both in one frustum that shows them: drawn once, in the first.
    Draws().clear();
    CWFrustumList same;
    same.Link(at);
    CWFrustum* again = WorldSceneAllocFrustum();
    *again = *at;
    again->fov = 3.0f;
    same.Link(again);
    m->RenderGroup(1, 1, m_def->invMat, same);
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0].fov, 2.0f);
    EXPECT_EQ(Draws()[1].fov, 2.0f);
    same.UnlinkAll();
    WorldSceneReleaseFrustum(again);
    list.UnlinkAll();
  }
  WorldSceneReleaseFrustum(away);
  WorldSceneReleaseFrustum(at);
}

TEST_F(MapObjRenderTest, ADeeperGroupIsSeenThroughTheWholeViewCutToItsRectangle) {
  // A closet behind the room, through a small opening off to the right of the back wall.
  QmoFile f = QmoBuilding();
  f.portalVerts.insert(f.portalVerts.end(), {{3, 10, 1}, {5, 10, 1}, {5, 10, 3}, {3, 10, 3}});
  f.portals.push_back(SMOPortal{4, 4, C3Vector(0, 1, 0), -10.0f});
  f.portalRefs = {SMOPortalRef{0, 1, -1, 0}, SMOPortalRef{0, 0, 1, 0}, SMOPortalRef{1, 2, -1, 0},
                  SMOPortalRef{1, 1, 1, 0}};
  QmoGroup closet;
  closet.name = "Closet";
  closet.AddTriangle({2, 10, 0}, {6, 10, 0}, {6, 14, 4});
  closet.AddBatchOverAll(0);
  closet.FitBox();
  closet.portalStart = 3;
  closet.portalCount = 1;
  f.groups[1].portalCount = 2;
  f.groups.push_back(closet);
  CMapObj* m = Load(QmoWrite(f).bytes);
  ASSERT_NE(m, nullptr);
  Camera(C3Vector(0, -30, 2), C3Vector(0, 0, 2));
  Outside(m);
  ASSERT_EQ(Groups(), (std::vector<uint32_t>{0, 1, 2}));
  // The closet's frustum: the whole view cut to the door's rectangle within the opening's.
  const float* a = MapObjPortalExt(0)->rect;
  const float* b = MapObjPortalExt(1)->rect;
  WorldSceneRect cut = {(std::fmax(a[0], b[0]) + 1) * 0.5f, (std::fmax(a[1], b[1]) + 1) * 0.5f,
                        (std::fmin(a[2], b[2]) + 1) * 0.5f, (std::fmin(a[3], b[3]) + 1) * 0.5f};
  EXPECT_GT(cut.maxX - cut.minX, 0.01f);
  WorldScenePushFrustum();
  WorldSceneNarrowCorners(g_worldScene.corners, cut);
  const CWFrustum* expected = WorldSceneGetFrustum();
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(s_visitCorners[2][i].x, expected->corners[i].x, 1e-3f) << i;
    EXPECT_NEAR(s_visitCorners[2][i].z, expected->corners[i].z, 1e-3f) << i;
  }
  WorldScenePopFrustum();
}

// ---- render paths --------------------------------------------------------------------------------------
TEST_F(MapObjRenderTest, TheRenderFlagsChooseEachKindOfGroupsPath) {
  QmoFile f = QmoBuilding();
  f.materials[0].flags = 0x04 | 0x02;   // the floor two-sided and unfogged
  CMapObj* m = Load(QmoWrite(f).bytes);
  ASSERT_NE(m, nullptr);
  // The walls' material gets a texture that clamps both ways.
  m->materialList[1].flags |= 0x40 | 0x80;
  m->materialList[1].tex1Slot = m->AddTexture(TextureCreateSolid(CImVector(0xFF808080u), nullptr));
  CMapObjGroup* room = m->GetGroup(1, 0);
  Camera(C3Vector(0, -30, 4), C3Vector(0, 0, 4));
  CWFrustum* frustum = WorldSceneAllocFrustum();
  *frustum = *WorldSceneGetFrustum();
  const uint32_t T = WRF_MAPOBJTEXTURES, L = WRF_MAPOBJLIGHTING, V = WRF_MAPOBJVERTEXLIGHT;
  struct Row {
    uint32_t         flags;
    MapObjRenderPath exterior, room;
    uint32_t         roomDraws;   // its two batches and its liquid
    bool             normal, color, tex0, tex1;   // of the room's first draw
    int32_t          lighting;
  } rows[] = {
      {T | L, MapObjPath_LitBuffers, MapObjPath_LightmapLit, 3, false, false, true, true, 0},
      {T | L | V, MapObjPath_LitBuffers, MapObjPath_VertexColorLit, 3, false, true, true, false, 0},
      {T, MapObjPath_LitBuffers, MapObjPath_TexturedUnlit, 3, false, true, true, false, 0},
      {L, MapObjPath_Untextured, MapObjPath_LightmapOnly, 3, false, true, true, false, 0},   // tex0: MOLV
      {0, MapObjPath_Untextured, MapObjPath_Untextured, 3, false, true, false, false, -1},
      {T | L | WRF_MAPOBJBSP, MapObjPath_Bsp, MapObjPath_Bsp, 0, true, false, false, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    CWorld::renderFlags = WRF_MAPOBJS | row.flags;
    MapObjSelectRenderPaths();
    EXPECT_EQ(MapObjGetRenderPath(true), row.exterior);
    EXPECT_EQ(MapObjGetRenderPath(false), row.room);
    CWFrustumList list;
    list.Link(frustum);
    Draws().clear();
    m->RenderGroup(1, 1, m_def->invMat, list);
    list.UnlinkAll();
    if (row.room == MapObjPath_Bsp) {
      // The BSP view draws its triangle kinds, none of which the building's faces carry: only
      // the room's liquid is drawn.
      EXPECT_EQ(Draws().size(), 1u);
      continue;
    }
    ASSERT_EQ(Draws().size(), row.roomDraws);
    const Draw& d = Draws()[0];
    EXPECT_EQ(d.normal, row.normal);
    EXPECT_EQ(d.color, row.color);
    EXPECT_EQ(d.tex0, row.tex0);
    EXPECT_EQ(d.tex1, row.tex1);
    if (row.lighting >= 0) {
      EXPECT_EQ(d.lighting, row.lighting);
    }
    if (row.room == MapObjPath_LightmapLit) {
      // Stage 1 holds the batch's MOBA lightmap; the floor's material states.
      EXPECT_EQ(d.stage1, TextureGetGxTex(room->GetLightmap(0), 0, nullptr));
      EXPECT_NE(d.stage1, nullptr);
      EXPECT_EQ(d.culling, 0);
      EXPECT_EQ(d.fog, 0);
      EXPECT_EQ(Draws()[1].culling, 1);
      EXPECT_EQ(Draws()[1].fog, 1);
      ASSERT_NE(Draws()[1].stage0, nullptr);
      CGxTexFlags flags;
      GxTexGetFlags(static_cast<CGxTex*>(Draws()[1].stage0), &flags);
      EXPECT_EQ(flags.m_wrapU, 0u);
      EXPECT_EQ(flags.m_wrapV, 0u);
    }
    if (row.room == MapObjPath_Untextured) {
      EXPECT_EQ(d.diffuse.Packed(), 0x80A020A0u);
    }
    if (row.room == MapObjPath_LightmapOnly) {
      EXPECT_EQ(d.stage0, TextureGetGxTex(room->GetLightmap(0), 0, nullptr));
    }
    // The outside draws from its buffer as triangle lists, starting at the MOIN value.
    list.Link(frustum);
    Draws().clear();
    m->RenderGroup(0, 0, m_def->invMat, list);
    list.UnlinkAll();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].buffer, row.exterior == MapObjPath_LitBuffers);
    EXPECT_EQ(Draws()[0].count, 6u);
  }
  // The BSP view of faces that carry its kinds: green, blue, then red blended.
  SMOPoly* polys = room->polyList;
  polys[0].flags = 0x20;
  polys[1].flags = 0x04;
  polys[2].flags = 0x08;
  CWFrustumList list;
  list.Link(frustum);
  Draws().clear();
  m->RenderGroup(1, 1, m_def->invMat, list);
  list.UnlinkAll();
  ASSERT_EQ(Draws().size(), 4u);   // and the liquid
  EXPECT_EQ(Draws()[0].diffuse.Packed(), 0xFF00FF00u);
  EXPECT_EQ(Draws()[1].diffuse.Packed(), 0xFF8080FFu);
  EXPECT_EQ(Draws()[2].diffuse.Packed(), 0x80FF0000u);
  EXPECT_EQ(Draws()[2].blend, (int32_t)GxBlend_Alpha);
  EXPECT_TRUE(Draws()[0].normal);
  WorldSceneReleaseFrustum(frustum);
}

// ---- liquid -------------------------------------------------------------------------------------------
TEST_F(MapObjRenderTest, LiquidStripsChainTheRunsOfEveryRow) {
  CMapObjGroup g;
  // 3 x 3 vertices, 2 x 2 tiles; tile (0, 1) is a hole and (1, 0) is drawn only with the flag.
  const uint8_t tiles[4] = {0x00, 0x0F, 0x80, 0x00};
  g.liquidTileList = tiles;
  g.liquidTiles[0] = g.liquidTiles[1] = 2;
  g.liquidVerts[0] = g.liquidVerts[1] = 3;
  TYGrowableArray<uint16_t> strip;
  struct Row {
    uint32_t              flag;
    std::vector<uint16_t> indices;
  } rows[] = {
      {1, {0, 0, 3, 1, 4, 4, 3, 3, 6, 4, 7, 5, 8, 8}},
      {0, {0, 0, 3, 1, 4, 4, 4, 4, 7, 5, 8, 8}},
  };
  for (const Row& row : rows) {
    MapObjBuildLiquidStrip(&g, row.flag, strip);
    EXPECT_EQ(std::vector<uint16_t>(strip.Data(), strip.Data() + strip.Count()), row.indices) << row.flag;
  }
  EXPECT_EQ(MapObjLiquidType(&g), 0u);
  g.liquidTileList = nullptr;
}

TEST_F(MapObjRenderTest, LiquidOfTheFirstRowDecidesAndMagmaScrolls) {
  QmoFile f = QmoBuilding();
  struct Row {
    std::vector<uint8_t> tiles;
    bool                 draws;
    bool                 scrolls;
  } rows[] = {
      {{0x0F, 0x0F, 0x00, 0x00}, false, false},   // the first row has none: nothing, one warning
      {{0x06, 0x06, 0x06, 0x06}, true, true},     // slime: white, scrolling
      {{0x00, 0x00, 0x00, 0x00}, true, false},
      {{0x01, 0x01, 0x01, 0x01}, false, false},   // ocean draws nothing here
  };
  CWorld::worldTime   = 23.5f;
  CWorld::renderFlags = WRF_MAPOBJS | WRF_MAPOBJBSP;   // the room itself draws nothing
  MapObjSelectRenderPaths();
  Camera(C3Vector(0, -30, 4), C3Vector(0, 0, 4));
  CWFrustum* frustum = WorldSceneAllocFrustum();
  *frustum = *WorldSceneGetFrustum();
  int rowIndex = 0;
  s_messages.clear();
  for (const Row& row : rows) {
    f.groups[1].liquid.tileBytes = row.tiles;
    std::string name = "World\\L" + std::to_string(rowIndex++) + ".qmo";
    Put(name, QmoWrite(f).bytes);
    CMapObj* m = MapMemAllocMapObj();
    m_loaded.push_back(m);
    ASSERT_TRUE(m->Read(name.c_str()));
    CWFrustumList list;
    list.Link(frustum);
    Draws().clear();
    m->RenderGroup(1, 1, m_def->invMat, list);
    m->RenderGroup(1, 1, m_def->invMat, list);
    Draws().resize(Draws().size() / 2);
    list.UnlinkAll();
    ASSERT_EQ(Draws().size(), row.draws ? 1u : 0u) << rowIndex;
    if (!row.draws)
      continue;
    const Draw& d = Draws()[0];
    EXPECT_EQ(d.prim, (uint32_t)GxPrim_TriangleStrip);
    // The terrain's current frame of the type (its files are missing here: a stand-in colour).
    HTEXTURE frame = MapWaterGetLiquidTexture(row.tiles[0] & 0x0F);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(d.stage0, TextureGetGxTex(frame, 0, nullptr));
    EXPECT_EQ(d.culling, 0);
    if (row.scrolls) {
      EXPECT_NEAR(d.tex0Xform.d1, 0.35f, 1e-5f);   // (23.5 mod 10) x 0.1
      EXPECT_EQ(d.colors[0].Packed(), 0xFFFFFFFFu);
    } else {
      EXPECT_EQ(d.tex0Xform.d1, 0.0f);
      EXPECT_EQ(d.texCoords[4].x, 1.0f);   // water: (column, row)
      EXPECT_EQ(d.texCoords[4].y, 1.0f);
    }
  }
  // The type-less liquid warned once, and only once however often it is drawn.
  EXPECT_EQ(std::count_if(s_messages.begin(), s_messages.end(),
                          [](const std::string& s) { return s.find("liquid != LIQUID_NONE") != std::string::npos; }),
            1);
  WorldSceneReleaseFrustum(frustum);
}

// ---- debug views -------------------------------------------------------------------------------------------
TEST_F(MapObjRenderTest, NormalsAndPortalDisplay) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  Camera(C3Vector(0, -30, 4), C3Vector(0, 0, 4));
  CWFrustum* frustum = WorldSceneAllocFrustum();
  *frustum = *WorldSceneGetFrustum();
  CWorld::renderFlags = WRF_MAPOBJS | WRF_MAPOBJBSP | WRF_MAPOBJNORMALS | WRF_PORTALDISPLAY;
  MapObjSelectRenderPaths();
  CWFrustumList list;
  list.Link(frustum);
  Draws().clear();
  m->RenderGroup(0, 0, m_def->invMat, list);
  list.UnlinkAll();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].prim, (uint32_t)GxPrim_Lines);
  EXPECT_EQ(Draws()[0].count, 12u);   // six vertices, two ends each
  // The door fans around its last vertex: (0, 1, 3), (1, 2, 3).
  EXPECT_EQ(Draws()[1].indices, (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
  EXPECT_EQ(Draws()[1].colors[0].Packed(), 0x60FF00FFu);
  EXPECT_EQ(Draws()[1].blend, (int32_t)GxBlend_Alpha);
  WorldSceneReleaseFrustum(frustum);
}
