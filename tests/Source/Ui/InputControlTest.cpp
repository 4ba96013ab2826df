// Input control and the game camera over the object manager: the mover's starts and stops are
// read from the local movement events it queued, in order.
#include "../Object/GameObjectFixture.h"
#include "../Object/QueuedMoveEvents.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Source/ConsoleCapture.h"
#include "Source/WorldFrameScope.h"
#include "Ui/CGCamera.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGWorldFrame.h"
#include "Model/Model.h"
#include "ModelFiles.h"
#include "Os/Time.h"
#include "gx/Test/CGxDeviceTest.h"

#include <iterator>
#include <string>
#include <vector>

using namespace objtest;
using namespace gotest;
using NQuillan::C3Vector;

namespace {

// Gives the tests an input control whose active mover is a freshly created player. A test flips
// control bits with Set and reads the resulting events with Moves, which also empties the queue.
class InputControlTest : public GameObjectTest {
protected:
  void SetUp() override {
    GameObjectTest::SetUp();
    MovementInitialize("", 1);
    CGInputControl::Create();
    m_player = CreatePlayer(C3Vector(0.0f));
    ASSERT_TRUE(m_player);
    CGUnit_C::SetActiveMover(PLAYER);
    m_control = CGInputControl::GetActive();
    // Drops what the setup itself journaled, so a test that counts journal entries sees its own
    // calls alone.
    s_journal.clear();
  }
  void TearDown() override {
    CGInputControl::Destroy();
    MovementDestroy();
    GameObjectTest::TearDown();
  }
  // The mover's starts and stops since the last look, named as the unit's input calls, which
  // queue them.
  std::vector<std::string> Moves() {
    static const char* const s_names[] = {
        "CGUnit_C::MoveStart(1)",   "CGUnit_C::MoveStart(0)",   "CGUnit_C::MoveStop",
        "CGUnit_C::StrafeStart(1)", "CGUnit_C::StrafeStart(0)", "CGUnit_C::StrafeStop",
        nullptr,                    nullptr,                    "CGUnit_C::TurnStart(1)",
        "CGUnit_C::TurnStart(0)",   "CGUnit_C::TurnStop",       "CGUnit_C::PitchStart(1)",
        "CGUnit_C::PitchStart(0)",  "CGUnit_C::PitchStop"};
    std::vector<std::string> out;
    // The event type is the index into the names: type 5 gives "CGUnit_C::StrafeStop". Types 6 and
    // 7 have a null name and are skipped, as are types past the end of the table, so other queued
    // events do not upset the comparisons.
    for (uint32_t type : QueuedMoveEvents())
      if (type < std::size(s_names) && s_names[type])
        out.push_back(s_names[type]);
    // Without this the next look would report the same events again. The journal is emptied too,
    // so a test that counts journal entries must not call Moves first.
    if (m_player)
      m_player->m_movement.ClearLocalEvents();
    s_journal.clear();
    return out;
  }
  void Set(uint32_t bit, bool on) { m_control->SetControl(bit, on, 1000, false); }

  CGUnit_C*       m_player  = nullptr;
  CGInputControl* m_control = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(InputControlTest, KeysStartAndStopTheMover) {
  Set(CONTROL_FORWARD, true);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::MoveStart(1)"});
  Set(CONTROL_FORWARD, true);
  EXPECT_EQ(Moves(), Calls{}) << "a bit already held changes nothing";
  Set(CONTROL_FORWARD, false);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::MoveStop"});
  // Both changes come before a single look, so this also checks that the stop is queued after its
  // start.
  Set(CONTROL_TURNLEFT, true);
  Set(CONTROL_TURNLEFT, false);
  EXPECT_EQ(Moves(), (Calls{"CGUnit_C::TurnStart(1)", "CGUnit_C::TurnStop"}));
}

TEST_F(InputControlTest, BothButtonsRunAndCancelAutoRun) {
  Set(CONTROL_AUTORUN, true);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::MoveStart(1)"});
  // The second button clears the auto-run bit, but the two buttons together hold the run
  // themselves. That is why no stop is queued here, and why letting go of one button is enough to
  // end the run below.
  Set(CONTROL_TURNORACTION, true);
  Set(CONTROL_CAMERAORSELECT, true);
  EXPECT_FALSE(m_control->GetFlags() & CONTROL_AUTORUN);
  EXPECT_EQ(Moves(), Calls{}) << "the run goes on: both buttons hold it";
  Set(CONTROL_CAMERAORSELECT, false);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::MoveStop"});
  Set(CONTROL_TURNORACTION, false);
}

TEST_F(InputControlTest, AutoRunThenBackwardKeepsTheMoveUntilReleased) {
  Set(CONTROL_AUTORUN, true);
  // Backward clears the auto-run bit but queues nothing, so the one list checked below covers both
  // calls. The stop comes when backward is released.
  Set(CONTROL_BACKWARD, true);
  EXPECT_FALSE(m_control->GetFlags() & CONTROL_AUTORUN);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::MoveStart(1)"}) << "the started move is not restarted backwards";
  Set(CONTROL_BACKWARD, false);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::MoveStop"});
}

TEST_F(InputControlTest, ToggleAutoRunTwiceStops) {
  m_control->SetControl(CONTROL_AUTORUN, !(m_control->GetFlags() & CONTROL_AUTORUN), 1000, false);
  // The flags must be read again here: the first call set the bit, so its inverse is now false and
  // this call turns auto-run off.
  m_control->SetControl(CONTROL_AUTORUN, !(m_control->GetFlags() & CONTROL_AUTORUN), 1000, false);
  EXPECT_EQ(Moves(), (Calls{"CGUnit_C::MoveStart(1)", "CGUnit_C::MoveStop"}));
  EXPECT_FALSE(m_control->GetFlags() & CONTROL_AUTORUN);
}

TEST_F(InputControlTest, TurnKeysStrafeWithTheRightButton) {
  // With this button held the turn key starts a strafe. The key is released while the button is
  // still down, so the stop queued is the strafe's and matches its start.
  Set(CONTROL_TURNORACTION, true);
  Set(CONTROL_TURNLEFT, true);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::StrafeStart(1)"});
  Set(CONTROL_TURNLEFT, false);
  EXPECT_EQ(Moves(), Calls{"CGUnit_C::StrafeStop"});
  Set(CONTROL_TURNORACTION, false);
}

TEST_F(InputControlTest, ADeadOrMissingMoverGetsNothing) {
  SetFields(PLAYER, {{UNIT_FIELD_HEALTH, 0}});
  Set(CONTROL_FORWARD, true);
  EXPECT_EQ(Moves(), Calls{});
  CGUnit_C::SetActiveMover(0);
  // The bit is still held from the press above, and pressing a held bit changes nothing. Releasing
  // it first makes the next press a real change, tried without a mover.
  Set(CONTROL_FORWARD, false);
  Set(CONTROL_FORWARD, true);
  EXPECT_EQ(Moves(), Calls{});
}

TEST_F(InputControlTest, ClickOrDrag) {
  struct ROW {
    uint32_t held;
    float    moved;
    bool     drag;
  } rows[] = {{150, 20.0f, false}, {250, 20.0f, true}, {900, 0.0f, true}, {799, 7.9f, false}, {800, 0.0f, true}};
  for (const ROW& r : rows) {
    m_control->m_pressTick = 5000;
    m_control->m_dragX     = r.moved;
    // With the other axis at zero the total movement is just the row's value.
    m_control->m_dragY     = 0.0f;
    EXPECT_EQ(m_control->IsDrag(5000 + r.held), r.drag) << r.held << " ms, " << r.moved;
  }
}

TEST_F(InputControlTest, ASecondButtonCancelsTheClick) {
  m_control->SetClickAction(1);
  Set(CONTROL_CAMERAORSELECT, true);
  EXPECT_EQ(m_control->m_clickAction, 1);
  m_control->SetClickAction(2);
  EXPECT_EQ(m_control->m_clickAction, 1) << "taken only while no button is held";
  // The action chosen before the first press survived that press. A second button resets it to 0,
  // so the two releases that follow have no click left to carry out.
  Set(CONTROL_TURNORACTION, true);
  EXPECT_EQ(m_control->m_clickAction, 0);
  Set(CONTROL_TURNORACTION, false);
  Set(CONTROL_CAMERAORSELECT, false);
  EXPECT_EQ(JournalCount("CGGameUI::OnEmptyClick"), 0u) << "releasing both selects nothing";
}

// ---- the camera ---------------------------------------------------------------------------------------
class GameCameraTest : public GameObjectTest {
protected:
  void SetUp() override {
    GameObjectTest::SetUp();
    ConsoleCommandInitialize();
    CVarInitialize("Config.qtf");
    // The camera's variables can be registered once the console commands and variables are up.
    // TearDown takes these down in the reverse order, with the world frame going first.
    CGCamera::RegisterCVars();
    CGInputControl::Create();
  }
  void TearDown() override {
    m_world.reset();
    CGInputControl::Destroy();
    CVarDestroy();
    ConsoleCommandDestroy();
    GameObjectTest::TearDown();
  }
  // The world frame is built on the first call and kept until TearDown, so tests of console
  // variables alone run without one. The camera's script functions are registered at the same
  // time, which is why some tests call this for its effect before they use scripts or
  // CGWorldFrame.
  CGCamera* Camera() {
    if (!m_world) {
      m_world = std::make_unique<WorldFrameScope>(true);
      CGCamera::RegisterScriptFunctions();
    }
    return m_world->Camera();
  }
  static void Script(const char* source) { FrameScript_ExecuteString(source, "CameraTest"); }

  std::unique_ptr<WorldFrameScope> m_world;
  ConsoleCapture                   m_out;
};

TEST_F(GameCameraTest, OutOfRangeValuesKeepTheirValue) {
  struct ROW {
    const char* line;
    const char* name;
    // The rows build on one another, as nothing is reset between them. The distance stays at 5.55
    // through 30 and 0.5, which are refused, then takes 20. The angle stays at 20 when 91 is
    // refused, then takes -45.
    const char* value;
  } rows[] = {
      {"cameraDistanceA 30", "cameraDistanceA", "5.55"}, {"cameraDistanceA 0.5", "cameraDistanceA", "5.55"},
      {"cameraDistanceA 20", "cameraDistanceA", "20"},   {"cameraAngleB 91", "cameraAngleB", "20"},
      {"cameraAngleB -45", "cameraAngleB", "-45"},
  };
  for (const ROW& r : rows) {
    ConsoleCommandExecute(r.line, 0);
    EXPECT_STREQ(CVarLookup(r.name)->m_stringValue, r.value) << r.line;
  }
  EXPECT_TRUE(m_out.Contains("Value out of range ("));
}

TEST_F(GameCameraTest, ScriptViewsOutsideTheirRangesChangeNothing) {
  CGCamera* camera = Camera();
  // This is a copy, so it keeps the old distance whatever the script does to the view.
  CGCamera::VIEW before = camera->GetViewData(1);
  Script("SaveView(1) SetView(6) SetView(0) ResetView(9)");
  EXPECT_EQ(camera->GetView(), 1u);
  EXPECT_EQ(camera->GetViewData(1).distance, before.distance);
  // Scripts count views from one and GetView counts from zero, so SetView(3) gives 2. Three steps
  // forward from there would reach 5, but the last view is 4. Going back stops at 0 in the same
  // way.
  Script("SetView(3)");
  EXPECT_EQ(camera->GetView(), 2u);
  Script("NextView() NextView() NextView()");
  EXPECT_EQ(camera->GetView(), 4u) << "no view after the last";
  Script("SetView(1) PrevView() PrevView()");
  EXPECT_EQ(camera->GetView(), 0u);
}

TEST_F(GameCameraTest, CameraClipCommandSetsAndToggles) {
  Camera();
  // Setting a known value first makes the toggle below independent of the default. With an
  // argument the command sets the switch, without one it flips it.
  ConsoleCommandExecute("cameraClip 0", 0);
  EXPECT_EQ(CGCamera::s_cameraClip, 0);
  ConsoleCommandExecute("cameraClip", 0);
  EXPECT_EQ(CGCamera::s_cameraClip, 1);
}

TEST_F(GameCameraTest, ATransportThatIsNoTransportLeavesTheCamera) {
  CGCamera* camera = Camera();
  // A yaw other than zero would give away a refused transport that still turned the camera.
  camera->SetOrientation(1.0f, 0.0f, 0.0f);
  camera->SetTransport(PLAYER);          // a player, not a game object
  camera->SetTransport(0xF1100001000000AAull);   // nothing at all
  EXPECT_EQ(camera->GetTransport(), 0u);
  EXPECT_FLOAT_EQ(camera->m_yaw, 1.0f);
}

TEST_F(GameCameraTest, ShakesAreDroppedWithTheTarget) {
  CGCamera* camera = Camera();
  camera->AddShake(1, 0, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0);
  camera->AddShake(1, 2, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(camera->ShakeCount(), 2u);
  // Clearing the target empties the list, although this test has set no target of its own.
  camera->SetTarget(nullptr);
  EXPECT_EQ(camera->ShakeCount(), 0u);
}

}  // namespace

namespace {

// ---- fades -----------------------------------------------------------------------------------------------
TEST_F(GameCameraTest, AFadeOutRecordHasHalfAlphaAtOneSecondAndGoesAfterTwo) {
  CGxTestDeviceScope device;
  CGUnit_C* player = CreatePlayer(C3Vector(1.0f, 2.0f, 3.0f));
  ASSERT_TRUE(player);
  NQuillan::CAaBox box(C3Vector(-1.0f), C3Vector(1.0f));
  player->m_model = ModelCreateBoxModel(box, nullptr, 0);
  ASSERT_TRUE(player->m_model);
  Camera();
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  CGWorldFrame::AddFadeOutObject(player, nullptr, 200);
  // The second call neither adds a record nor replaces the first alpha. The table below shows it:
  // after one second the alpha is 100, half of 200, where a start of 50 would have given 25.
  CGWorldFrame::AddFadeOutObject(player, nullptr, 50);
  EXPECT_EQ(CGWorldFrame::FadeOutCount(), 1u) << "one record per object";
  struct ROW {
    uint32_t advance;
    uint32_t count;
    int      alpha;   // -1: not looked at
  } rows[] = {{1000, 1, 100}, {1000, 1, 0}, {1, 0, -1}};
  for (const ROW& r : rows) {
    AdvanceMs(r.advance);
    ModelSceneBegin(C3Vector(0.0f), C3Vector(1.0f, 0.0f, 0.0f));
    frame->RenderFadeOutObjects(C3Vector(0.0f), C3Vector(1.0f, 0.0f, 0.0f));
    ModelSceneRender(nullptr);
    EXPECT_EQ(CGWorldFrame::FadeOutCount(), r.count) << r.advance;
    if (r.alpha >= 0)
      EXPECT_NEAR(ModelGetAlpha(player->m_model), r.alpha, 1) << r.advance;
  }
  HandleClose(player->m_model);
  // The test made this model and closes it, so the pointer is cleared to keep the player from
  // holding a closed handle into the teardown.
  player->m_model = nullptr;
}

TEST_F(GameCameraTest, PlayerFadeFollowsTheSwitch) {
  Camera();
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  frame->m_playerFadeAlpha = 100;
  frame->SetPlayerMouseover(PLAYER);
  frame->UpdatePlayerFade(1.0f);
  EXPECT_EQ(frame->m_playerFadeAlpha, 100) << "PlayerFadeMouseOver 0 never moves the alpha";
  ConsoleCommandExecute("PlayerFadeMouseOver 1", 0);
  // The player is already the mouse-over from the first part. Clearing it makes the next call a
  // change, and it is the change that resets the alpha from 100 to 255.
  frame->SetPlayerMouseover(0);
  frame->SetPlayerMouseover(PLAYER);
  EXPECT_EQ(frame->m_playerFadeAlpha, 255) << "a new mouse-over player resets the fade";
  EXPECT_EQ(frame->m_playerFadeMode, 2);
}

}  // namespace

namespace {

// ---- the camera following its target ----------------------------------------------------------------------
class FollowTest : public GameCameraTest {
protected:
  void SetUp() override {
    GameCameraTest::SetUp();
    m_target = CreatePlayer(C3Vector(10.0f, 20.0f, 0.0f));
    ASSERT_TRUE(m_target);
    NQuillan::CAaBox box(C3Vector(-0.5f), C3Vector(0.5f, 0.5f, 2.0f));
    m_target->m_model       = ModelCreateBoxModel(box, nullptr, 0);
    m_target->m_modelHeight = 2.0f;
    // The model is put on by hand, so its height and the ready flag are too. This comes before
    // SetTarget, which works out the eye height from them at once.
    m_target->m_flags |= OBJECT_MODELREADY;
    Camera()->SetTarget(m_target);
  }
  void TearDown() override {
    // The camera lets go of the target before its model is closed and before the base class takes
    // the world down.
    Camera()->SetTarget(nullptr);
    HandleClose(m_target->m_model);
    m_target->m_model = nullptr;
    GameCameraTest::TearDown();
  }
  // Moves the clock and then updates the camera, once per frame. Motion that depends on time
  // therefore gets exact steps, whatever the speed of the machine.
  void Frames(uint32_t count, uint32_t ms = 16) {
    for (uint32_t i = 0; i < count; ++i) {
      AdvanceMs(ms);
      Camera()->Update();
    }
  }
  CGUnit_C* m_target = nullptr;
};

TEST_F(FollowTest, ZoomStopsAtTheNearClipAndAtFifteen) {
  Script("CameraZoomOut(nil, 100)");   // the first argument is the event time
  // A zoom by 100 asks for more than the limit, and 200 frames of 100 ms give the camera 20
  // seconds to get there. What is measured is thus the stop itself, not a point on the way.
  Frames(200, 100);
  EXPECT_FLOAT_EQ(Camera()->m_distance, CAMERA_MAX_ZOOM);
  Script("CameraZoomIn(nil, 100)");
  Frames(200, 100);
  EXPECT_FLOAT_EQ(Camera()->m_distance, Camera()->m_nearClip);
}

TEST_F(FollowTest, TheCameraStandsBehindTheTargetAtItsEyeHeight) {
  Frames(2);
  CGCamera* camera = Camera();
  // The eye is 0.99 of the model height above the target's position: 1.98 for a height of 2. The
  // camera belongs at its distance behind that point, against its own forward direction.
  C3Vector  eye(10.0f, 20.0f, 0.99f * 2.0f);
  C3Vector  back = eye - camera->GetForward() * camera->m_distance;
  EXPECT_NEAR(camera->m_position.x, back.x, 1e-3f);
  EXPECT_NEAR(camera->m_position.y, back.y, 1e-3f);
  EXPECT_NEAR(camera->m_position.z, back.z, 1e-3f);
}

TEST_F(FollowTest, FirstPersonHidesThePlayer) {
  // Without smoothing two frames are enough to arrive, so the distances can be compared exactly.
  // Script view 1 has distance 0, which hides the player. Script view 2 is index 1 of the view
  // data and shows the player again.
  ConsoleCommandExecute("cameraSmoothingRate 0", 0);
  Script("SetView(1)");
  Frames(2);
  EXPECT_EQ(Camera()->m_distance, 0.0f) << "a zero smoothing rate jumps to the goal";
  EXPECT_EQ(CGWorldFrame::GetWorldFrame()->m_playerCameraAlpha, 0);
  Script("SetView(2)");
  Frames(2);
  EXPECT_EQ(Camera()->m_distance, Camera()->GetViewData(1).distance);
  EXPECT_EQ(CGWorldFrame::GetWorldFrame()->m_playerCameraAlpha, 255);
}

TEST_F(FollowTest, SmoothingLagsAtMostFifteenDegreesAndCatchesUp) {
  struct ROW {
    const char* smooth;
    float       lag;   // after the first frame of a turn by 1 rad
  } rows[] = {{"camerasmooth 0", 0.0f}, {"camerasmooth 1", 0.2617994f}};
  for (const ROW& r : rows) {
    ConsoleCommandExecute(r.smooth, 0);
    m_target->GetMovement()->m_facing = 0.0f;
    Frames(2);
    m_target->GetMovement()->m_facing   = 1.0f;
    m_target->GetMovement()->m_position.x += 1.0f;   // the target moves this frame
    Frames(1);
    EXPECT_NEAR(1.0f - Camera()->m_yaw, r.lag, 1e-4f) << r.smooth;
    m_target->GetMovement()->m_position.x += 1.0f;
    Frames(1);
    EXPECT_NEAR(1.0f - Camera()->m_yaw, r.lag ? r.lag - 0.09f : 0.0f, 1e-4f) << r.smooth << ": 0.09 a frame";
  }
}

TEST_F(FollowTest, ShakesFadeWithDistance) {
  DbcWriter shakes = TableWriter("CameraShakes.dbc");
  shakes.AddRow().Int("ID", 3).Int("ShakeType", 1).Int("Direction", 2).Float("Amplitude", 36.0f).Float("Frequency", 1.0f)
      .Float("Duration", 1.0f).Float("Phase", 0.0f).Float("Coefficient", 0.0f);
  PutTable("CameraShakes.dbc", &g_cameraShakesDB, shakes);
  CGCamera* camera = Camera();
  camera->m_position = C3Vector(0.0f);
  struct ROW {
    float distance, amplitude;
  } rows[] = {{9.0f, 1.0f}, {18.0f, 0.7f}, {80.1f, 0.0f}};
  for (const ROW& r : rows) {
    // Clearing the target drops the shake of the row before, so index 0 below belongs to this row.
    camera->SetTarget(nullptr);
    camera->AddCameraShakeAt(3, C3Vector(r.distance, 0.0f, 0.0f));
    EXPECT_NEAR(camera->ShakeAmplitude(0), r.amplitude, 1e-5f) << r.distance;
  }
  // The list was not cleared after the last distance, so a count of zero also shows that the shake
  // at 80.1 was not kept.
  camera->AddCameraShakeAt(4, C3Vector(0.0f));
  EXPECT_EQ(camera->ShakeCount(), 0u) << "no such row";
}

}  // namespace

namespace {

// ---- the idle player -------------------------------------------------------------------------------------
TEST_F(GameCameraTest, AnInputStampedZeroIsNoHalfHourOfIdleness) {
  Camera();
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  uint32_t      now   = OsGetAsyncTimeMs();
  frame->m_top->m_lastInputTime = 0;   // a record without a time
  EXPECT_LE(frame->UpdateIdle(now + 1000), 1000);
  // The exact result shows where the count began: at now + 1000, the time given to the first call.
  // A zero stamp is thus replaced by the time of the update that meets it, and not taken as an
  // input at time zero.
  EXPECT_EQ(frame->UpdateIdle(now + 1000 + WORLDFRAME_IDLE_SIT_MS), (int32_t)WORLDFRAME_IDLE_SIT_MS)
      << "counted from that input";
  frame->m_top->m_lastInputTime = now + 2000;
  EXPECT_EQ(frame->UpdateIdle(now + 3000), 1000) << "a later input counts from its stamp";
}

}  // namespace

namespace {

// ---- picking ---------------------------------------------------------------------------------------------
constexpr uint64_t UNIT_1 = 0xF130000100000101ull, UNIT_2 = 0xF130000100000102ull;

class PickTest : public GameCameraTest {
protected:
  void SetUp() override {
    GameCameraTest::SetUp();
    m_player = CreatePlayer(C3Vector(0.0f));
    ASSERT_TRUE(m_player);
    Camera()->m_position = C3Vector(0.0f, 0.0f, 0.0f);
  }
  void TearDown() override {
    // The records refer to the models, so they are released before the models are closed.
    CGWorldFrame::GetWorldFrame()->ReleaseRecords();
    for (CGObject_C* o : m_dressed) {
      HandleClose(o->m_model);
      o->m_model = nullptr;
    }
    GameCameraTest::TearDown();
  }
  // A unit (or the player) with a unit box model at x along the ray, drawn this frame.
  CGObject_C* Place(uint64_t guid, float x, int32_t health = 100, float y = 0.0f) {
    CGObject_C* o = guid == PLAYER ? m_player
                                   : Create(guid, ID_UNIT, {{UNIT_FIELD_HEALTH, (uint32_t)health}, {UNIT_FIELD_FACTIONTEMPLATE, 1}});
    EXPECT_TRUE(o);
    // The box reaches 0.5 around its position, so at z -0.5 it spans -1 to 0. A ray along the x
    // axis then runs along its top face, 0.5 above the centre.
    static_cast<CGUnit_C*>(o)->GetMovement()->m_position = C3Vector(x, y, -0.5f);
    // An object that already has a model keeps it and is not listed again, so teardown closes a
    // model once.
    if (!o->m_model) {
      o->m_model = ModelCreateBoxModel(NQuillan::CAaBox(C3Vector(-0.5f), C3Vector(0.5f)), nullptr, 0);
      m_dressed.push_back(o);
    }
    // As the paint places it: camera-relative (the camera stands at the origin).
    NQuillan::C34Matrix world;
    o->GetWorldMatrix(&world);
    ModelSetWorldTransform(o->m_model, world, 1.0f, C3Vector(0.0f), C3Vector(0.0f));
    // The order of these records is the order of drawing, which settles a tie in distance.
    CGWorldFrame::GetWorldFrame()->AddModelRecord(o, o->m_model);
    return o;
  }
  // Resets the pick to no object at infinite distance, then casts a ray 100 long from the origin
  // along x. The tests expect 2 when an object is picked and 0 when none is.
  uint32_t Pick(uint32_t filter, CGWorldFramePick* pick) {
    *pick = CGWorldFramePick{0, C3Vector(0.0f), INFINITY};
    return CGWorldFrame::GetWorldFrame()->HitTestSegment(C3Vector(0.0f), C3Vector(100.0f, 0.0f, 0.0f), filter, pick);
  }

  CGUnit_C*                m_player = nullptr;
  std::vector<CGObject_C*> m_dressed;
};

TEST_F(PickTest, TheNearerThenTheFirstDrawn) {
  struct ROW {
    const char* what;
    float       x1, x2;
    uint64_t    picked;
  } rows[] = {{"nearer second", 20.0f, 10.0f, UNIT_2}, {"nearer first", 10.0f, 20.0f, UNIT_1},
              {"equal: the first drawn", 10.0f, 10.0f, UNIT_1}};
  for (const ROW& r : rows) {
    CGWorldFrame::GetWorldFrame()->ReleaseRecords();
    Place(UNIT_1, r.x1);
    Place(UNIT_2, r.x2);
    CGWorldFramePick pick;
    EXPECT_EQ(Pick(HIT_TEST_UNITS | HIT_TEST_PLAYERS, &pick), 2u) << r.what;
    EXPECT_EQ(pick.guid, r.picked) << r.what;
    // The ray passes 0.5 from the centre of the box's sphere (radius sqrt 0.75): it enters 0.7071 early.
    EXPECT_NEAR(pick.distance, std::fmin(r.x1, r.x2) - 0.7071f, 1e-3f) << r.what << ": at the bounding sphere";
  }
}

// A box 0.6 beside the ray: its sphere is crossed, the box is not. Alone it is the pick (the
// geometry is asked only when more than one passed the cheaper tests); beside another the geometry
// drops it.
TEST_F(PickTest, TheGeometryDecidesOnlyBetweenSeveral) {
  // The centre is 0.6 to the side and 0.5 below the ray, about 0.781 away, which is inside the
  // sphere's radius of about 0.866. The box spans 0.1 to 1.1 sideways, so the ray passes beside
  // it.
  Place(UNIT_1, 10.0f, 100, 0.6f);
  CGWorldFramePick pick;
  EXPECT_EQ(Pick(HIT_TEST_UNITS, &pick), 2u);
  EXPECT_EQ(pick.guid, UNIT_1);
  // The records of the first pick are released, or the unit would be in the list twice.
  CGWorldFrame::GetWorldFrame()->ReleaseRecords();
  Place(UNIT_1, 10.0f, 100, 0.6f);
  Place(UNIT_2, 20.0f);
  EXPECT_EQ(Pick(HIT_TEST_UNITS, &pick), 2u);
  EXPECT_EQ(pick.guid, UNIT_2) << "the nearer one's box is missed";
  CGWorldFrame::GetWorldFrame()->ReleaseRecords();
  Place(UNIT_1, 10.0f, 100, 0.6f);
  Place(UNIT_2, 20.0f, 100, 0.6f);
  EXPECT_EQ(Pick(HIT_TEST_UNITS, &pick), 0u) << "both boxes missed: the last one left is not taken unasked";
}

TEST_F(PickTest, ALivingUnitBeatsANearerCorpseOfNoLoot) {
  Place(UNIT_1, 10.0f, 0);   // dead, nothing to loot: priority 0
  Place(UNIT_2, 30.0f);
  CGWorldFramePick pick;
  // Priority is compared before distance: the living unit at 30 is taken over the corpse at 10.
  EXPECT_EQ(Pick(HIT_TEST_UNITS, &pick), 2u);
  EXPECT_EQ(pick.guid, UNIT_2);
}

TEST_F(PickTest, TheActivePlayerOnlyWithItsBitElseTheMouseover) {
  Place(PLAYER, 10.0f);
  Place(UNIT_1, 30.0f);
  CGWorldFramePick pick;
  // HIT_TEST_PLAYERS alone does not let the active player be picked, so the unit at 30 is taken
  // although the player stands at 10. The player still heads the hit list, as the checks below
  // show.
  EXPECT_EQ(Pick(HIT_TEST_UNITS | HIT_TEST_PLAYERS, &pick), 2u);
  EXPECT_EQ(pick.guid, UNIT_1) << "the player is hit but filtered";
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  ASSERT_TRUE(frame->m_hitList);
  EXPECT_EQ(frame->m_hitList->guid, PLAYER);
  frame->ReleaseRecords();
  Place(PLAYER, 10.0f);
  EXPECT_EQ(Pick(HIT_TEST_UNITS | HIT_TEST_PLAYERS | HIT_TEST_ACTIVEPLAYER, &pick), 2u);
  EXPECT_EQ(pick.guid, PLAYER);
}

TEST_F(PickTest, ANaNPositionIsNeverACandidate) {
  // Comparisons with NaN are false, so a test that rejects what is too far away would let such a
  // unit through. It must be turned away explicitly or by tests that accept.
  Place(UNIT_1, NAN);
  CGWorldFramePick pick;
  EXPECT_EQ(Pick(HIT_TEST_UNITS, &pick), 0u);
  EXPECT_EQ(pick.guid, 0u);
}

}  // namespace

namespace {

// A unit's eye sits at 0.99 of its model's height, or just above its head link point when that
// is lower; models are read from files in a data tree of the test's own.
class EyeHeightTest : public GameCameraTest {
protected:
  void SetUp() override {
    GameCameraTest::SetUp();
    MDLFileInitialize();
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    ModelInitialize();
  }
  void TearDown() override {
    // Files still being read are finished first. The base class then takes down the world and its
    // objects while the model library is still up, and the reader goes last because the models
    // load through it.
    ModelFilesLoadAll();
    GameCameraTest::TearDown();
    ModelDestroy();
    AsyncFileReadDestroy();
  }
  TempDir m_dir;
};

TEST_F(EyeHeightTest, AUnitLooksFromItsHeadPointWhenThatIsLower) {
  MDLGENDESC head;
  head.attachments = {{3, ""}, {21, ""}};
  MDLGENDESC other;
  // This file differs from the other in having no attachment 21, the one that gives the head
  // point.
  other.attachments = {{3, ""}};
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Head.mdx", head));
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "NoHead.mdx", other));
  MDLDATA written;
  // Builds the same description in memory to learn where the file puts its head point. Index 1 is
  // attachment 21, and its object id selects the pivot.
  MDLGenDescribed(head, &written);
  float headZ = written.pivots[written.attachments[1].objectId].z;
  // Guards the second row: the head point plus its offset must lie below 0.99 of the height 10,
  // which is 9.9, or that row would measure the model's height instead.
  ASSERT_LT(headZ + 0.1388889f, 0.99f * 10.0f);
  struct ROW {
    const char* file;
    float       modelHeight;
    float       eye;
  } rows[] = {
      {"NoHead.mdx", 10.0f, 9.9f},                   // no head point: the model's height
      {"Head.mdx", 10.0f, headZ + 0.1388889f},       // the head point is lower
      {"Head.mdx", 0.1f, 0.099f},                    // the model is lower than its head point
  };
  CGUnit_C*         unit = CreatePlayer(C3Vector(10.0f, 20.0f, 0.0f));
  MODELCREATEPARAMS sync;
  sync.flags = 0x8000;
  ASSERT_TRUE(unit);
  for (const ROW& r : rows) {
    SCOPED_TRACE(testing::Message() << r.file << " " << r.modelHeight);
    unit->m_model = ModelCreate(r.file, &sync, nullptr);
    // The model has to be loaded as soon as it is created, since the eye height is read in this
    // same pass with nothing run in between to finish a load.
    ASSERT_TRUE(unit->m_model && ModelIsLoaded(unit->m_model, 0));
    unit->m_modelHeight = r.modelHeight;
    unit->m_flags |= OBJECT_MODELREADY;
    Camera()->SetTarget(unit);
    // SetTarget alone sets the eye height, so no camera update is needed. In the last row 0.99 of
    // 0.1 gives 0.099, below the head point.
    EXPECT_NEAR(Camera()->m_eyeHeight, r.eye, 1e-5f);
    // The same unit is used for the next row, so the camera lets go of it here and works out the
    // eye height afresh when it is set again.
    Camera()->SetTarget(nullptr);
    HandleClose(unit->m_model);
    unit->m_model = nullptr;
  }
}

}  // namespace
