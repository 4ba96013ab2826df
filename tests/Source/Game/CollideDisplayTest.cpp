/*
 * Checks the switch of the collision display and its drawing on a test device. Turning it on hands
 * the active mover's id to the movement debug data and empties the collected arrays; drawing then
 * reads those arrays and needs a camera. The switch, the debug data and the camera pointer are
 * global, so the fixture resets them after each test.
 */
#include "../ObjectMgrClient/ObjMgrFixture.h"

#include "Game/GameClient/CollideDisplay.h"
#include "Object/Movement/Movement.h"
#include "Ui/CGWorldFrame.h"
#include "Standins/WorldFrameStandinControl.h"
#include "gx/CGxMatrixStack.h"
#include "gx/Test/CGxDeviceTest.h"

using namespace objtest;

namespace {

class CollideDisplayTest : public ObjMgrTest {
protected:
  void TearDown() override {
    // Toggling while it is off would turn it on, so the state is asked first.
    if (CollideDisplayIsOn())
      CollideDisplayToggle();
    // The camera is a local of the test body and is gone by now, so the pointer must not outlive
    // it.
    g_worldFrameStandinCamera = nullptr;
    *MovementGetCollideDebugData() = CollideDebugData{};
    ObjMgrTest::TearDown();
  }
};

TEST_F(CollideDisplayTest, TurnsOnOnlyWithAUnitToCollectFor) {
  EXPECT_FALSE(CollideDisplayToggle()) << "no active mover";
  EXPECT_EQ(MovementGetCollideDebugUnit(), 0u);
  CGUnit_C::SetActiveMover(0x42);
  MovementGetCollideDebugData()->linePositions = {NQuillan::C3Vector(0.0f), NQuillan::C3Vector(1.0f)};
  EXPECT_TRUE(CollideDisplayToggle());
  EXPECT_TRUE(MovementGetCollideDebugData()->linePositions.empty()) << "reset when turned on";
  EXPECT_EQ(MovementGetCollideDebugUnit(), 0x42u);
  EXPECT_FALSE(CollideDisplayToggle());
  EXPECT_EQ(MovementGetCollideDebugUnit(), 0u);
}

TEST_F(CollideDisplayTest, DrawsTheCollectedArraysAndRestoresTheDevice) {
  CGxTestDeviceScope device;
  CollideDisplayRender();   // off: nothing, and no camera needed
  CGUnit_C::SetActiveMover(0x42);
  ASSERT_TRUE(CollideDisplayToggle());
  CGWorldCamera camera{};
  camera.position           = NQuillan::C3Vector(100.0f, 200.0f, 30.0f);
  g_worldFrameStandinCamera = &camera;
  // The arrays are filled after the toggle, because turning on empties them.
  CollideDebugData& d = *MovementGetCollideDebugData();
  d.surfacePositions = {NQuillan::C3Vector(0.0f), NQuillan::C3Vector(1.0f, 0.0f, 0.0f), NQuillan::C3Vector(0.0f, 1.0f, 0.0f)};
  d.surfaceColors    = {NQuillan::CImVector(0xFFFFFFFFu), NQuillan::CImVector(0xFF00FF00u), NQuillan::CImVector(0xFF0000FFu)};
  d.surfaceIndices   = {0, 1, 2};
  d.linePositions    = {NQuillan::C3Vector(0.0f), NQuillan::C3Vector(0.0f, 0.0f, 1.0f)};
  d.lineIndices      = {0, 1};   // the facets stay empty and are skipped
  // Taken before drawing, so a render state or world matrix that is pushed and not popped shows up
  // as a difference.
  uint32_t depth = device->RsStackOffset();
  uint32_t level = device->m_xforms[GxXform_World].m_level;
  CollideDisplayRender();
  EXPECT_EQ(device->RsStackOffset(), depth);
  EXPECT_EQ(device->m_xforms[GxXform_World].m_level, level);
}

}  // namespace
