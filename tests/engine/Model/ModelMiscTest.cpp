/*
 * Checks model callbacks, default light selection, cameras and the plain getters on models built
 * in memory. The fixture registers the attach and misc operations first, because a call on a model
 * that is still loading is queued and replayed later by kind. Its teardown puts back the shared
 * state the tests touch: the light callbacks, the scene position and the item pool. Light
 * selection is observed through a recorder that writes to one static record, which a test clears
 * before the call it measures.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "engine/Anim/AnimModelSupport.h"

#include <gtest/gtest.h>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

namespace {

// The arguments are those of the latest call only, while calls adds up, so one call can be told
// from several.
struct CLightCall {
  C3Vector origin;
  uint32_t count = 0;
  C3Vector at;
  int      calls = 0;
} s_light;

void RecordLights(const C3Vector* origin, uint32_t count, C3Vector at) {
  s_light.origin = *origin, s_light.count = count, s_light.at = at;
  ++s_light.calls;
}

// Never needs to do anything: the tests only compare its address with the stored m_callback.
void Lighting(void*, const C3Vector&, float, float, float, uint32_t) {}

struct ModelMisc : ::testing::Test {
  void SetUp() override { ModelAttachRegisterMods(); ModelMiscRegisterMods(); }
  void TearDown() override {
    GxuLightRestoreDefaults();
    s_scenePosition = C3Vector(0.0f);
    ModelFreeModPool();
  }
};

}  // namespace

TEST_F(ModelMisc, CallbacksReachAttachedModelsAndLaterAttachments) {
  HMODEL model = AnimatedModelCreate(nullptr, true, 2);
  HMODEL first = AnimatedModelCreate(nullptr, false), second = AnimatedModelCreate(nullptr, false);
  ASSERT_EQ(ModelAttach(model, 0, first, 1.0f), 1);
  int arg = 0;
  ModelSetCallback(model, Lighting, &arg, 1);
  EXPECT_EQ(DataOf(first)->m_callback, Lighting);
  EXPECT_EQ(DataOf(first)->m_callbackArg, &arg);
  // second arrives after the callback was set, so the attach itself has to hand it on.
  ASSERT_EQ(ModelAttach(model, 1, second, 1.0f), 1);
  EXPECT_EQ(DataOf(second)->m_callback, Lighting);
  ModelSetCallback(model, nullptr, nullptr, 0);
  EXPECT_EQ(DataOf(second)->m_callback, Lighting) << "without recurse only the model";

  HMODEL pending = PendingModelCreate("P.mdx");
  // Set while the model still loads and read after the finish, so the callback has to survive the
  // wait.
  ModelSetCallback(pending, Lighting, &arg, 0);
  PendingModelFinish(pending);
  EXPECT_EQ(DataOf(pending)->m_callback, Lighting);
  for (HMODEL m : {pending, second, first, model})
    HandleClose(m);
}

TEST_F(ModelMisc, DefaultLightingSelectsAroundTheModel) {
  GxuLightSetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, RecordLights, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
  HMODEL model = AnimatedModelCreate(nullptr, false);
  EXPECT_EQ(DataOf(model)->m_callback, ModelDefaultLightingCallback) << "a new model's callback";
  // Lights are selected around the scene position plus the model's translation: (100, 200, 0) +
  // (1, 2, 3) = (101, 202, 3). The origin handed over is the scene position alone.
  s_scenePosition = C3Vector(100.0f, 200.0f, 0.0f);
  DataOf(model)->m_world.d0 = 1.0f, DataOf(model)->m_world.d1 = 2.0f, DataOf(model)->m_world.d2 = 3.0f;
  s_light = {};
  ModelDefaultLightsCallback(model, nullptr);
  ASSERT_EQ(s_light.calls, 1);
  EXPECT_EQ(s_light.count, 8u);
  EXPECT_TRUE(Near(s_light.at, C3Vector(101.0f, 202.0f, 3.0f)));
  EXPECT_TRUE(Near(s_light.origin, s_scenePosition));
  HandleClose(model);
}

TEST_F(ModelMisc, CamerasThroughTheCameraMap) {
  HMODEL model = AnimatedModelCreate(nullptr, true);
  CModelComplex* c = ComplexOf(model);
  c->m_cameras.SetCount(2);
  c->m_cameras[0] = CameraCreate();
  c->m_cameras[1] = CameraCreate();
  EXPECT_EQ(ModelGetNumCameras(model), 2u);
  HCAMERA direct = ModelGetCamera(model, 1);
  EXPECT_EQ(direct, c->m_cameras[1]) << "without a map the index is used as it is";
  // The returned handle has its own reference, which the caller closes; the model's slot keeps the
  // camera for the mapped lookup below.
  HandleClose(direct);
  c->m_cameraMap.SetCount(2);
  // Index 0 now leads to camera 1 and index 1 to no camera. Index 2 lies past the two-entry map
  // and also gives null.
  c->m_cameraMap[0] = 1, c->m_cameraMap[1] = -1;
  HCAMERA mapped = ModelGetCamera(model, 0);
  EXPECT_EQ(mapped, c->m_cameras[1]);
  HandleClose(mapped);
  EXPECT_EQ(ModelGetCamera(model, 1), nullptr) << "a name the model lacks";
  EXPECT_EQ(ModelGetCamera(model, 2), nullptr);
  EXPECT_EQ(ModelIsCameraActive(model, 0), 0) << "no animation";
  HMODEL simple = AnimatedModelCreate(nullptr, false);
  EXPECT_EQ(ModelGetCamera(simple, 0), nullptr);
  EXPECT_EQ(ModelGetNumCameras(simple), 0u);
  EXPECT_EQ(ModelGetCurrentSequence(simple), 0u);
  EXPECT_EQ(ModelGetAnimationTime(simple, 0), 0);
  EXPECT_EQ(ModelGetNumLights(simple), 0u);
  EXPECT_EQ(ModelIsBoundingBoxShown(simple), 0);
  DataOf(simple)->m_flags |= MODEL_FLAG_HITTESTS;
  EXPECT_EQ(ModelAreHitTestShapesShown(simple), 1);
  // The death test runs its statement in a child process, so simple is still alive here and must
  // be closed.
  EXPECT_DEATH(ModelSetRibbonsVisible(simple, 1), "m_flags & 0x00000020");
  HandleClose(simple);
  HandleClose(model);
}
