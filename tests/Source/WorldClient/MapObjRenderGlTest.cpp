// Test needs a display
// The one-room building drawn by the world on the OpenGL device under a private X server
// (tools/with-display), read back from the frame: the room seen through its door, culled when
// only its open back faces the camera, and around a camera standing in it. The groups carry one
// solid vertex colour each, the vertex-colour path draws them unlit and unfogged, and the hidden
// sky clears the background to black.
#include "WorldGlFixture.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Gxu/Gxu.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Source/Console/ConsoleFixture.h"
#include "TestSupport.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "WorldClient/WorldVideo.h"
#include "YFile2.h"
#include "gx/GxApi.h"
#include "tools/lit-writer/LitWrite.h"
#include "tools/qmo-writer/QmoWrite.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 640, H = 480;
constexpr uint32_t kRoomColor    = 0xFF30B050u;
constexpr uint32_t kOutsideColor = 0xFFC04020u;

// The building without its liquid, every material two-sided and unfogged, each group one colour.
QmoFile SolidBuilding() {
  QmoFile f = QmoBuilding();
  for (SMOMaterial& m : f.materials)
    m.flags |= 0x02 | 0x04;
  f.groups[1].flags &= ~(uint32_t)SMOGROUP_LIQUID;
  f.groups[0].flags |= SMOGROUP_VERTCOLOR;
  for (uint32_t& c : f.groups[0].colors)
    c = kOutsideColor;
  for (uint32_t& c : f.groups[1].colors)
    c = kRoomColor;
  // Each batch boxed by its group, so that the frustum test of a batch sees its faces.
  for (QmoGroup& g : f.groups)
    for (SMOBatch& b : g.batches)
      for (int i = 0; i < 3; ++i) {
        b.bboxMin[i] = (int16_t)std::floor(g.bboxMin[i]);
        b.bboxMax[i] = (int16_t)std::ceil(g.bboxMax[i]);
      }
  return f;
}

class MapObjRenderGlTest : public WorldGlTest {
protected:
  void SetUp() override {
    std::filesystem::create_directories(base.Path("World"));
    ASSERT_TRUE(QmoWriteFile(base.Path("World/B.qmo"), QmoWrite(SolidBuilding()).bytes));
    ASSERT_NO_FATAL_FAILURE(StartWorld(W, H));
    if (!m_device)
      return;
    g_mapLoadSynchronous = 1;
    DayNightInitialize("World\\lights.lit");
    ConsoleCommandExecute("SkyShow 0", 1);
    CWorld::renderFlags = WRF_MAPOBJS | WRF_MAPOBJTEXTURES | WRF_MAPOBJLIGHTING | WRF_MAPOBJVERTEXLIGHT;
    MapObjSelectRenderPaths();
    Place();
  }
  void TearDown() override {
    if (!m_device)
      return;
    Unplace();
    DayNightShutdown();
    g_mapLoadSynchronous = 0;
    StopWorld();
  }

  // The building at the world origin, unturned, with an instance of each group, in the map's
  // placement list as the terrain leaves a prepared placement.
  void Place() {
    m_mapObj = MapMemAllocMapObj();
    ASSERT_TRUE(m_mapObj->Read("World\\B.qmo"));
    ASSERT_TRUE(m_mapObj->IsLoaded());
    m_def               = MapMemAllocMapObjDef();
    m_def->mapObj       = m_mapObj;
    m_def->mat          = C44Matrix();
    m_def->invMat       = C44Matrix();
    m_def->bbox         = CAaBox(C3Vector(-20, -20, -1), C3Vector(20, 20, 8));
    m_def->sphereCenter = C3Vector(0, 0, 4);
    m_def->sphereRadius = 29.0f;
    m_def->flags |= CMapObjDef::Flag_Prepared;
    for (uint32_t g = 0; g < 2; ++g) {
      ASSERT_NE(m_mapObj->GetGroup(g, 1), nullptr);
      if (!m_mapObj->IsGroupLoaded(g))
        m_mapObj->LoadGroup(g);
      m_mapObj->WaitLoadGroup(g);
      ASSERT_TRUE(m_mapObj->IsGroupLoaded(g));
      CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
      group->groupIndex      = g;
      group->bbox            = m_mapObj->GetGroupBounds(g);
      MapLinkChild(group, m_def, &m_def->groupLinkList);
      m_groups.push_back(group);
    }
    MapMapObjDefList().Link(m_def);
  }
  void Unplace() {
    g_worldScene.camMapObjDef   = nullptr;
    g_worldScene.camMapObj      = nullptr;
    g_worldScene.camMapObjGroup = nullptr;
    if (m_def) {
      m_def->sceneLink.Unlink();
      MapMapObjDefList().Unlink(m_def);
      for (CMapObjDefGroup* g : m_groups) {
        g->sceneLink.Unlink();
        MapUnlinkFromParents(g);
        MapMemFreeMapObjDefGroup(g);
      }
      MapMemFreeMapObjDef(m_def);
    }
    m_groups.clear();
    m_def = nullptr;
    if (m_mapObj)
      MapMemFreeMapObj(m_mapObj);
    m_mapObj = nullptr;
    CMapObj::Purge();
    AsyncFileReadWaitAll();
    AsyncFileReadPoll(nullptr, nullptr);
  }

  // One world frame from eye toward target, over a screen first cleared to a colour no shot
  // expects; the pixels of the frame (row 0 at the top).
  std::vector<CImVector> Shoot(const C3Vector& eye, const C3Vector& target) {
    C44Matrix view, projection;
    C3Vector  origin(0.0f), dir = target - eye, up(0.0f, 0.0f, 1.0f);
    GxuXformCreateLookAt(&origin, &dir, &up, &view);
    GxuXformCreateProjection(&projection, 1.0f, (float)W / (float)H, CWorld::nearClip, 500.0f);
    GxXformSetView(view);
    GxXformSetProjection(projection);
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    CWorld::Prepare(eye, target);
    CWorld::Update();
    GxSceneSetClearColor(CImVector(0xFF, 200, 10, 250));
    GxSceneClear(3);
    CWorld::Render();
    return ReadFrame();
  }
  static CImVector At(const std::vector<CImVector>& shot, uint32_t x, uint32_t y) {
    return shot.size() == W * H ? shot[y * W + x] : CImVector(0u);
  }
  // Geometry within 2 of the colour in each channel.
  static void ExpectNear(CImVector got, CImVector want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 2) << what;
    EXPECT_NEAR(got.g, want.g, 2) << what;
    EXPECT_NEAR(got.b, want.b, 2) << what;
  }
  static void ExpectExact(CImVector got, CImVector want, const char* what) {
    EXPECT_EQ(got.r, want.r) << what;
    EXPECT_EQ(got.g, want.g) << what;
    EXPECT_EQ(got.b, want.b) << what;
  }

  CMapObj*                      m_mapObj = nullptr;
  CMapObjDef*                   m_def    = nullptr;
  std::vector<CMapObjDefGroup*> m_groups;
};

}  // namespace

TEST_F(MapObjRenderGlTest, TheRoomThroughItsDoorAndNotThroughItsOpenBack) {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(renderer, nullptr);
  EXPECT_NE(strstr(renderer, "llvmpipe"), nullptr) << renderer;
  const CImVector room(kRoomColor), black(0xFF000000u);

  // Outside, looking through the door's centre down onto the room's floor.
  std::vector<CImVector> door = Shoot(C3Vector(0, -20, 3.5f), C3Vector(0, -10, 2));
  ASSERT_EQ(door.size(), (size_t)W * H);
  EXPECT_EQ(g_worldScene.viewerMapObjDef, nullptr);
  ExpectNear(At(door, W / 2, H / 2), room, "the door's centre");

  // Behind the room, at the inside of its front wall above the door: the back has no wall and no
  // portal, so the room is culled and the background shows where its wall would be.
  std::vector<CImVector> back = Shoot(C3Vector(0, 30, 4), C3Vector(0, -10, 6));
  ASSERT_EQ(back.size(), (size_t)W * H);
  ExpectExact(At(back, W / 2, H / 2), black, "where the room would be");
  ExpectExact(At(back, 4, 4), black, "the sky's clear");

  // Standing in the room: the camera's group is the room, and its wall fills the centre.
  std::vector<CImVector> inside = Shoot(C3Vector(0, 0, 4), C3Vector(10, 0, 4));
  ASSERT_EQ(inside.size(), (size_t)W * H);
  EXPECT_EQ(g_worldScene.viewerMapObjDef, m_def);
  EXPECT_STREQ(CWorld::GetCameraGroupName(), "Room");
  for (uint32_t y : {H / 2 - 20, H / 2, H / 2 + 20})
    for (uint32_t x : {W / 2 - 20, W / 2, W / 2 + 20})
      ExpectNear(At(inside, x, y), room, "the room's wall");
}
