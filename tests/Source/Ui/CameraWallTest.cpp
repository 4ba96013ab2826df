// The game camera against the walls of the sample map's building: the distance is pulled in
// to the wall, less the camera's gap, and "cameraClip 0" lets it pass.
#include "Source/WorldClient/MapFileFixture.h"

#include "Console/ConsoleCommand.h"
#include "Services/AsyncFileRead.h"
#include "Source/WorldFrameScope.h"
#include "Ui/CGCamera.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"

#include <gtest/gtest.h>

using NQuillan::C3Vector;

namespace {

class CameraWallTest : public MapFileTest {
protected:
  void SetUp() override {
    MapFileTest::SetUp();
    ConsoleCommandInitialize();
    ASSERT_NO_FATAL_FAILURE(LoadSampleMap());
    m_house = MapMapObjDefList().Head();
    ASSERT_NE(m_house, nullptr);
    m_origin = C3Vector(m_house->mat.d0, m_house->mat.d1, m_house->mat.d2);
    CWorld::Prepare(m_origin + C3Vector(0, 0, 20), m_origin);
    AsyncFileReadWaitAll();
    CWorld::Prepare(m_origin + C3Vector(0, 0, 20), m_origin);
    ASSERT_TRUE(m_house->mapObj && m_house->mapObj->IsLoaded());
    m_world = std::make_unique<WorldFrameScope>(true);
  }
  void TearDown() override {
    m_world.reset();
    CGCamera::s_cameraClip = 1;
    ConsoleCommandDestroy();
    if (CMap::bActive)
      MapUnload();
    MapFileTest::TearDown();
  }
  CMapObjDef*                      m_house = nullptr;
  C3Vector                         m_origin;
  std::unique_ptr<WorldFrameScope> m_world;
};

// The room spans x and y -10 .. 10, z 0 .. 8 in the building's space: an eye at x 5 looking
// along -x has the wall 5 behind it.
TEST_F(CameraWallTest, AWallPullsTheCameraInAndCameraClipZeroPassesIt) {
  CGCamera* camera = m_world->Camera();
  camera->SetOrientation(3.1415927f, 0.0f, 0.0f);
  camera->m_distance = camera->m_zoom.goal = 10.0f;
  C3Vector eye = m_origin + C3Vector(5.0f, 0.0f, 4.0f);
  float    d   = camera->ClipDistance(eye);
  EXPECT_LT(d, 5.0f) << "inside the wall";
  EXPECT_GT(d, 5.0f - 2 * CAMERA_WALL_GAP - camera->m_nearClip) << "not far in front of it";
  camera->m_distance = camera->m_zoom.goal = 3.0f;
  EXPECT_FLOAT_EQ(camera->ClipDistance(eye), 3.0f) << "nothing between";
  ConsoleCommandExecute("cameraClip 0", 0);
  camera->m_distance = camera->m_zoom.goal = 10.0f;
  EXPECT_FLOAT_EQ(camera->ClipDistance(eye), 10.0f);
}

}  // namespace

namespace {

// The slice from the camera's near plane to the eye meets a wall that the line itself misses.
TEST_F(CameraWallTest, TheViewVolumeMeetsAWallBesideTheLine) {
  CGCamera* camera = m_world->Camera();
  camera->SetOrientation(3.1415927f, 0.0f, 0.0f);
  C3Vector centre = m_origin + C3Vector(0.0f, 0.0f, 4.0f);
  EXPECT_FLOAT_EQ(camera->ClipToViewVolume(3.0f, centre), 3.0f) << "the middle of the room";
  C3Vector beside = m_origin + C3Vector(0.0f, 9.95f, 4.0f);   // 0.05 from the wall at y = 10
  float    d      = camera->ClipToViewVolume(3.0f, beside);
  EXPECT_LT(d, 3.0f);
  EXPECT_GE(d, camera->m_nearClip);
  EXPECT_FLOAT_EQ(camera->ClipToViewVolume(camera->m_nearClip, beside), camera->m_nearClip)
      << "no depth left: unchanged";
}

}  // namespace
