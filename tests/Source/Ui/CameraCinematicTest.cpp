// The game camera driven by camera 0 of an animated model: the eye and the look direction follow
// the model camera's tracks under the model's placement; a model without camera 0, a missing
// file or a failed read leave the camera following its target.
#include "../Object/GameObjectFixture.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Model/Model.h"
#include "ModelFiles.h"
#include "Source/WorldFrameScope.h"
#include "Ui/CGCamera.h"
#include "Ui/CGInputControl.h"

#include <cmath>

using namespace objtest;
using namespace gotest;
using NQuillan::C3Vector;

namespace {

class CameraCinematicTest : public GameObjectTest {
protected:
  void SetUp() override {
    GameObjectTest::SetUp();
    ConsoleCommandInitialize();
    CVarInitialize("Config.qtf");
    CGCamera::RegisterCVars();
    CGInputControl::Create();
    MDLFileInitialize();
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    ModelInitialize();
    m_world = std::make_unique<WorldFrameScope>(true);
    // Eye from (0,0,0) to (10,0,0) over the first second, looking at a target that rises from
    // (0,10,0) to (0,10,10); a quarter turn of roll.
    MDLGENDESC desc;
    MDLGENCAMERA camera;
    camera.target[1]    = 10.0f;
    camera.positionKeys = {{0, {0, 0, 0}}, {1000, {10, 0, 0}}};
    camera.targetKeys   = {{0, {0, 0, 0}}, {1000, {0, 0, 10}}};
    camera.roll         = 1.5707964f;
    desc.cameras        = {camera};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Cinematic.mdx", desc));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "NoCamera.mdx", MDLGENDESC()));
  }
  void TearDown() override {
    m_world.reset();
    ModelFilesLoadAll();
    CGInputControl::Destroy();
    CVarDestroy();
    ConsoleCommandDestroy();
    GameObjectTest::TearDown();
    ModelDestroy();
    AsyncFileReadDestroy();
  }
  CGCamera* Camera() { return m_world->Camera(); }

  TempDir                          m_dir;
  std::unique_ptr<WorldFrameScope> m_world;
};

void ExpectNear(const C3Vector& a, const C3Vector& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Placed at (100, 200, 5) turned a quarter about z: model x runs along world y, model y along -x.
TEST_F(CameraCinematicTest, TheViewFollowsCameraZeroOfThePlacedModel) {
  CGCamera* camera = Camera();
  ASSERT_TRUE(camera->SetCinematicModel("Cinematic.mdx", C3Vector(100, 200, 5), 1.5707964f, nullptr, nullptr));
  ASSERT_TRUE(camera->HasCinematicModel());
  auto world = [](float x, float y, float z) { return C3Vector(100.0f - y, 200.0f + x, 5.0f + z); };
  struct ROW {
    int32_t ms;
    float   eyeX;     // model space: the eye moves along x
    float   targetZ;  // the target rises
  } rows[] = {{0, 0.0f, 0.0f}, {250, 2.5f, 2.5f}, {500, 5.0f, 5.0f}, {900, 9.0f, 9.0f}};
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.ms);
    ModelSetAnimationTime(camera->m_cinematicModel, r.ms, 0);
    camera->Update();
    C3Vector eye = world(r.eyeX, 0.0f, 0.0f), target = world(0.0f, 10.0f, r.targetZ);
    ExpectNear(camera->m_position, eye, 0.05f);
    C3Vector forward = target - eye;
    forward.Normalize();
    ExpectNear(camera->GetForward(), forward, 0.01f);
    // Up is (0, sin roll, cos roll) made square to forward: a quarter roll puts it along world y.
    EXPECT_GT(camera->GetUp().y, 0.5f);
  }
  camera->ClearCinematicModel();
  EXPECT_FALSE(camera->HasCinematicModel());
}

// The caller learns of the animation's end through its callback.
TEST_F(CameraCinematicTest, TheCallbackRunsWhenTheAnimationEnds) {
  static int s_ends;
  s_ends = 0;
  auto done = [](void* arg) {
    ++*static_cast<int*>(arg);
    return 1;
  };
  ASSERT_TRUE(Camera()->SetCinematicModel("Cinematic.mdx", C3Vector(0.0f), 0.0f, done, &s_ends));
  Camera()->Update();
  EXPECT_EQ(s_ends, 0);
  ModelAdvanceAnimation(Camera()->m_cinematicModel, 1200);
  Camera()->Update();
  EXPECT_GE(s_ends, 1);
}

// A file another model still loads, and one queued behind it: the camera waits for its own.
TEST_F(CameraCinematicTest, AModelStillLoadingIsWaitedFor) {
  HMODEL loading = ModelCreate("Cinematic.mdx", nullptr, nullptr);
  ASSERT_TRUE(loading);
  ASSERT_FALSE(ModelIsLoaded(loading, 0)) << "the read is not polled yet";
  EXPECT_TRUE(Camera()->SetCinematicModel("Cinematic.mdx", C3Vector(0.0f), 0.0f, nullptr, nullptr));
  EXPECT_TRUE(Camera()->m_cinematicCamera);
  Camera()->Update();
  ExpectNear(Camera()->m_position, C3Vector(0.0f), 0.05f);
  HandleClose(loading);
}

// Each refusal keeps nothing, and the camera goes on following its target.
TEST_F(CameraCinematicTest, NoModelOrNoCameraZeroIsRefused) {
  CGCamera* camera = Camera();
  ASSERT_TRUE(camera->SetCinematicModel("Cinematic.mdx", C3Vector(0.0f), 0.0f, nullptr, nullptr));
  for (const char* file : {"NoCamera.mdx", "Missing.mdx", ""}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(camera->SetCinematicModel(file, C3Vector(0.0f), 0.0f, nullptr, nullptr));
    EXPECT_FALSE(camera->HasCinematicModel()) << "the old model is released too";
  }
  EXPECT_FALSE(camera->SetCinematicModel(nullptr, C3Vector(0.0f), 0.0f, nullptr, nullptr));
  CGUnit_C* player = CreatePlayer(C3Vector(10.0f, 20.0f, 0.0f));
  ASSERT_TRUE(player);
  player->m_model = ModelCreateBoxModel(NQuillan::CAaBox(C3Vector(-0.5f), C3Vector(0.5f, 0.5f, 2.0f)), nullptr, 0);
  player->m_flags |= OBJECT_MODELREADY;
  camera->SetTarget(player);
  camera->Update();
  C3Vector toPlayer = C3Vector(10.0f, 20.0f, 0.0f) - camera->m_position;
  EXPECT_LT(toPlayer.x * toPlayer.x + toPlayer.y * toPlayer.y, 30.0f * 30.0f) << "behind the player, not a model's view";
  camera->SetTarget(nullptr);
}

// A read that fails leaves the model unloaded: the wait ends, and no half-loaded model is kept.
TEST_F(CameraCinematicTest, AModelThatNeverLoadsIsRefused) {
  static const ASYNCFILEREADPROCS s_failing = {
      nullptr, [](FILE2REC*, void*, uint32_t, uint32_t* read, FILEOVERLAPPED*) {
        *read = 0;
        return 0;
      }};
  ASYNCFILEREADPROCS procs = s_failing;
  procs.setFilePointer     = [](FILE2REC*, int32_t distance, int32_t*, uint32_t) { return (uint32_t)distance; };
  AsyncFileReadSetFileProcs(&procs);
  EXPECT_FALSE(Camera()->SetCinematicModel("Cinematic.mdx", C3Vector(0.0f), 0.0f, nullptr, nullptr));
  AsyncFileReadSetFileProcs(nullptr);
  EXPECT_FALSE(Camera()->HasCinematicModel());
}

}  // namespace
