// W held, as the program gets it: key records from the input source the event loop reads (the
// layer the window system's queue feeds), through the interface's root and the world frame to the
// binding, input control and the mover; the world frame's paints draw the walking character.
#include "Source/WorldFixture.h"

#include "Frame/CSimpleTop.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Os/Time.h"
#include "Services/AsyncFileRead.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGWorldFrame.h"
#include "WorldClient/MapBaseObj.h"

#include <unistd.h>

using NQuillan::C3Vector;

namespace {

class WorldFrameWalkTest : public WorldTest {
protected:
  void SetUp() override {
    AsyncFileReadInitialize();   // the walk streams chunks in, as the program's reader does
    WorldTest::SetUp();
    EvtSetInputSource(&evttest::s_fakeInput);
    CGInputControl::Create();
  }
  void TearDown() override {
    CGInputControl::Destroy();
    EvtSetInputSource(nullptr);
    WorldTest::TearDown();
    AsyncFileReadDestroy();
  }
  // One record of the window system's key queue, handed to the event loop's input step.
  void Key(uint32_t kind, uint32_t key) {
    evttest::g_fake.records.push_back({kind, key, 1, 0, OsGetAsyncTimeMs()});
    int quit = 0;
    EvtProcessInput(m_events.Get(), &quit);
  }
  // A frame of the running client: the movers step, then the world frame paints.
  void Frame() {
    usleep(30000);
    MovementIdle(nullptr, nullptr);
    CGWorldFrame::RenderWorldCallback(CGWorldFrame::GetWorldFrame());
  }
  static bool Drawn(uint64_t guid) {
    for (CModelRecord* r = CGWorldFrame::GetWorldFrame()->m_pickList; r; r = r->next)
      if (r->guid == guid)
        return true;
    return false;
  }
};

TEST_F(WorldFrameWalkTest, WKeyRecordsWalkTheCharacterAndItStaysDrawn) {
  Enter(0);
  CreatePlayer(0.0f, 0.0f, 0.0f, 0.0f);
  CGUnit_C* player = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(PLAYER));
  ASSERT_TRUE(player);
  testpeer::ObjUpdateBuilder alive;
  alive.Values(PLAYER, {{UNIT_FIELD_HEALTH, 100}, {UNIT_FIELD_MAXHEALTH, 100}});
  m_peer.Send(testpeer::UPDATE_OBJECT, alive.Body());
  ASSERT_TRUE(Pump([&] { return player->GetHealth() == 100; }));
  ASSERT_TRUE(CGWorldFrame::GetWorldFrame());
  for (int i = 0; i < 3; ++i)
    Frame();
  ASSERT_TRUE(player->m_entity) << "the character has its place in the world";
  EXPECT_TRUE(Drawn(PLAYER));

  Key(EVT_INPUT_KEYDOWN, 'W');
  EXPECT_TRUE(CGInputControl::GetActive()->GetFlags() & CONTROL_FORWARD) << "the binding ran";
  // Past the spot the camera stood on: a character culled where it entered would be gone.
  for (int i = 0; i < 100 && player->m_movement.m_position.x < 8.0f; ++i)
    Frame();
  EXPECT_TRUE(player->m_movement.m_moveFlags & MOVEFLAG_FORWARD);
  const C3Vector& at = player->m_movement.m_position;
  EXPECT_GT(at.x, 8.0f) << "walked along its facing";
  // The world culls and lights the character where its entity stands.
  const C3Vector& placed = reinterpret_cast<CMapBaseObj*>(player->m_entity)->position;
  EXPECT_NEAR(placed.x, at.x, 1e-3f);
  EXPECT_NEAR(placed.y, at.y, 1e-3f);
  EXPECT_TRUE(Drawn(PLAYER)) << "the camera that follows it still sees it";

  Key(EVT_INPUT_KEYUP, 'W');
  EXPECT_FALSE(CGInputControl::GetActive()->GetFlags() & CONTROL_FORWARD);
  Frame();
  EXPECT_FALSE(player->m_movement.m_moveFlags & MOVEFLAG_FORWARD) << "released, it stops";
}

}  // namespace
