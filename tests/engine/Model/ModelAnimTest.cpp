/*
 * Checks the model layer's animation calls: starting sequences, setting times and speeds, passing
 * both on to attached models, building placement transforms and refreshing a shown bounds box.
 * CAnimated supplies an animation with known sequences, which is then handed to a model made
 * without loading a file. Calls made on a model that is still loading are queued and replayed, so
 * the fixture initializes the animation module before each test and frees the queue's pool
 * afterwards.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "engine/Anim/AnimModelSupport.h"
#include "Services/Texture.h"
#include "gx/Test/CGxDeviceTest.h"

#include "YErr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

namespace {

// An animation index in the model calls is a position in this table, not a sequence number: 0 is
// Walk and 1 is Run, which has two sequences.
const char* const s_names[] = {"Walk", "Run"};

// Sequences Walk, Run and its variation "Run 2"; two bones and `slots` attachment objects.
struct CAnimated {
  explicit CAnimated(uint32_t slots = 0) {
    // The pairs are start and end times, so the sequences last 1000, 400 and 100.
    anim = std::make_unique<AnimModel>(std::vector<std::pair<uint32_t, uint32_t>>{{0, 1000}, {2000, 2400}, {3000, 3100}},
                                       std::vector<uint32_t>{0, 0, slots, 2});
    for (uint32_t i = 0; i < slots; ++i)
      anim->Add(AnimDataNewModelObj(anim->shared), ANIM_NONE, 0, C3Vector(), "")->geosetAnimId = ANIM_NO_GEOSETANIM;
    anim->Bone();
    anim->Bone(slots);
    snprintf(anim->shared->seq[0].name, 80, "Walk");
    snprintf(anim->shared->seq[1].name, 80, "Run");
    snprintf(anim->shared->seq[2].name, 80, "Run 2");
    anim->Finish(false);
    AnimSetSequenceNames(anim->unique, s_names, 2);
    unique      = anim->unique;
    // Clearing the helper's pointer keeps it from freeing the object a second time. The copy in
    // `unique` stays usable for checks for as long as the model lives.
    anim->unique = nullptr;   // the model owns it
  }
  std::unique_ptr<AnimModel> anim;
  HANIM                      unique;
};

struct ModelAnim : ::testing::Test {
  void SetUp() override { ModelAnimInitialize(); }
  void TearDown() override { ModelFreeModPool(); }
};

// Sequence times are kept on the common time line, so the start is taken off: 2250 in Run, which
// starts at 2000, gives 250.
int32_t TimeOf(HANIM a, uint32_t seq) { return (int32_t)(a->seqState[seq].time - a->shared->seq[seq].start); }

}  // namespace

TEST_F(ModelAnim, CallsWhileLoadingReplayInOrderWithTheirArguments) {
  CAnimated a;
  HMODEL    model = PendingModelCreate("Anim.mdx");
  // These calls return 1 although nothing can be played yet, because they are queued. The
  // arguments differ from call to call so that a mix-up in the replay would show.
  EXPECT_EQ(ModelSetAnimation(model, 0, ANIM_START_ALL), 1);
  // Bone 1, animation 1 (Run), variation 1, which is the third sequence.
  EXPECT_EQ(ModelSetBoneAnimationVariation(model, 1, 1, 1, 0), 1);
  EXPECT_EQ(ModelSetAnimationTime(model, 250, 0), 1);
  ModelSetSpeed(model, 2.0f, 0);
  EXPECT_EQ(ModelGetSpeed(model), 1.0f) << "nothing answers before the load";

  // The load is finished by hand. Data and state must be in place before the replay, because the
  // queued calls need a loaded model with an animation to act on.
  CModel* m  = ModelObject(model);
  auto*   d  = new CModelComplex;
  d->m_anim  = static_cast<HANIM>(HandleCreate(a.unique));
  m->m_data  = d;
  m->m_state = CMODEL_LOADED;
  ModelReplayMods(model);

  EXPECT_EQ(a.unique->currentSeq, 0) << "the main track plays Walk";
  EXPECT_EQ(a.unique->boneStatus[1].seq, 2) << "the bone plays the variation Run 2";
  EXPECT_EQ(TimeOf(a.unique, 0), 250);
  EXPECT_EQ(ModelGetSpeed(model), 2.0f);
  HandleClose(model);
}

TEST_F(ModelAnim, WithoutAnimationStartersFailAndQueriesAnswerDefaults) {
  // The parent has a slot but no animation, while its child does have one. This separates the
  // calls that stop at the parent from those that still reach the child.
  HMODEL model = AnimatedModelCreate(nullptr, true, 1);
  CAnimated child;
  HMODEL weapon = AnimatedModelCreate(child.unique, false);
  LinkChild(model, 0, weapon);
  // The child plays Walk from time 0, so a time passed on by mistake would show as 300.
  AnimSetSequence(child.unique, 0, ANIM_START_ALL);

  struct { const char* name; int (*call)(HMODEL); } starters[] = {
      {"SetAnimation", [](HMODEL m) { return ModelSetAnimation(m, 0, 0); }},
      {"SetRandomAnimation", [](HMODEL m) { return ModelSetRandomAnimation(m, 0, 0); }},
      {"SetAnimationVariation", [](HMODEL m) { return ModelSetAnimationVariation(m, 1, 1, 0); }},
      {"SetBoneAnimation", [](HMODEL m) { return ModelSetBoneAnimation(m, 0, 1, 0); }},
      {"SetBoneAnimationVariation", [](HMODEL m) { return ModelSetBoneAnimationVariation(m, 1, 1, 1, 0); }},
      {"CopyBoneAnimation", [](HMODEL m) { return ModelCopyBoneAnimation(m, 1, 0, 0); }},
  };
  for (const auto& s : starters) {
    // The last error is cleared before each call, so the 3 must come from that call and not from
    // the one before.
    YErrSetLastError(0);
    EXPECT_EQ(s.call(model), 0) << s.name;
    EXPECT_EQ(YErrGetLastError(), 3u) << s.name;
  }
  // The time is not passed on; the speed is.
  EXPECT_EQ(ModelSetAnimationTime(model, 300, 1), 0);
  EXPECT_EQ(TimeOf(child.unique, 0), 0);
  ModelSetSpeed(model, 3.0f, 1);
  EXPECT_EQ(ModelGetSpeed(weapon), 3.0f);

  // The outputs start with values other than the defaults, so the zeros below show that a failing
  // query still writes them.
  uint32_t duration = 7;
  float    speed    = 7.0f;
  char     name[8]  = "x";
  EXPECT_EQ(ModelGetAnimationDuration(model, 0, &duration), 0);
  EXPECT_EQ(ModelGetAnimationMoveSpeed(model, 0, &speed), 0);
  EXPECT_EQ(ModelGetAnimationName(model, 0, name, sizeof name), 0);
  EXPECT_EQ(duration, 0u);
  EXPECT_EQ(speed, 0.0f);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(ModelGetNumAnimations(model), 0u);
  EXPECT_EQ(ModelGetSpeed(model), 1.0f);
  EXPECT_EQ(ModelGetBoneSpeed(model, 0), 1.0f);
  EXPECT_EQ(ModelGetAnimationProgress(model), 0.0f);
  // A null output or a buffer of length 0 is a fatal error, unlike a missing animation, which
  // merely returns 0.
  EXPECT_DEATH(ModelGetAnimationDuration(model, 0, nullptr), "duration");
  EXPECT_DEATH(ModelGetAnimationName(model, 0, name, 0), "buffLength");
  HandleClose(weapon);
  HandleClose(model);
}

TEST_F(ModelAnim, RecursiveTimesReachTheAttachedModels) {
  CAnimated parent(1), child;
  HMODEL    model  = AnimatedModelCreate(parent.unique, true, 1);
  HMODEL    weapon = AnimatedModelCreate(child.unique, false);
  LinkChild(model, 0, weapon);
  // Parent and child both play Walk, so the same offset from the start is valid for both.
  ASSERT_EQ(ModelSetAnimation(model, 0, ANIM_START_ALL), 1);
  ASSERT_EQ(ModelSetAnimation(weapon, 0, ANIM_START_ALL), 1);
  EXPECT_EQ(ModelSetAnimationTime(model, 400, 1), 1);
  EXPECT_EQ(TimeOf(child.unique, 0), 400);
  EXPECT_EQ(ModelSetBoneAnimationTime(model, 0, 600, 1), 1);
  EXPECT_EQ(TimeOf(child.unique, 0), 600) << "the child's bone index 0";
  uint32_t duration = 0;
  EXPECT_EQ(ModelGetAnimationDuration(model, 1, &duration), 1);
  // Run goes from 2000 to 2400.
  EXPECT_EQ(duration, 400u);
  EXPECT_EQ(ModelHasAnimation(model, 1), 1);
  // Run and "Run 2" count as variations of the one named animation.
  EXPECT_EQ(ModelGetNumAnimationVariations(model, 1), 2u);
  HandleClose(weapon);
  HandleClose(model);
}

TEST_F(ModelAnim, ASlotsVisibilityIsAskedOncePerFrame) {
  CAnimated parent(1), child;
  HMODEL    model  = AnimatedModelCreate(parent.unique, true, 1);
  HMODEL    weapon = AnimatedModelCreate(child.unique, false);
  LinkChild(model, 0, weapon);
  ModelSetSpeed(model, 2.0f, 1);
  EXPECT_EQ(ModelGetSpeed(weapon), 2.0f);
  // The first recursive call has worked out the slot's visibility and stored it: 3 for visible
  // here, 1 for hidden further down. A stored 0 means it has not been asked yet.
  EXPECT_EQ(ComplexOf(model)->m_attachStatus[0], 3);
  // The slot is made invisible after its status was stored, so the next call still reaches the
  // weapon.
  parent.unique->modelStatus[0].visibility = 0.0f;
  ModelSetBoneSpeed(model, 0, 1.5f, 1);
  EXPECT_EQ(ModelGetBoneSpeed(weapon, 0), 1.5f) << "still visible this frame";
  ComplexOf(model)->m_attachStatus[0] = 0;   // the next frame
  // The earlier speed is kept for comparison. With the status cleared, the next call asks again,
  // finds the slot hidden and leaves the weapon alone.
  float before = ModelGetSpeed(weapon);
  ModelSetSpeed(model, 4.0f, 1);
  EXPECT_EQ(ModelGetSpeed(weapon), before);
  EXPECT_EQ(ComplexOf(model)->m_attachStatus[0], 1);
  HandleClose(weapon);
  HandleClose(model);
}

TEST_F(ModelAnim, BuildTransformByOrientationMode) {
  HMODEL   model  = AnimatedModelCreate(nullptr, false);
  C3Vector normal = C3Vector(0.0f, 0.6f, 0.8f);
  C3Vector at(1.0f, 2.0f, 3.0f);
  C34Matrix m;
  ModelObject(model)->m_shared->m_orientation = 0;
  ASSERT_EQ(ModelBuildTransform(model, at, normal, 0.0f, 2.0f, &m), 1);
  // Mode 0 ignores the normal: the rows stay upright, scaled by 2, and the last row is the
  // position.
  EXPECT_TRUE(Near(m, C34Matrix(2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3)));
  ModelObject(model)->m_shared->m_orientation = 2;
  // At angle 0 the facing f is (1, 0, 0), so normal x f = (0, 0.8, -0.6), already of unit length.
  // Row a is (0, 1, 0) x normal = (0.8, 0, 0) and is not normalized, which is why the expected
  // matrix starts with 0.8.
  ModelBuildTransform(model, at, normal, 0.0f, 1.0f, &m);
  // c = normal, b = normalize(normal x f), a = b0 x normal with b0 = (0, 1, 0).
  EXPECT_TRUE(Near(m, C34Matrix(0.8f, 0, 0, 0, 0.8f, -0.6f, 0, 0.6f, 0.8f, 1, 2, 3))) << m.a0 << " " << m.b1;
  // A normal along the facing keeps the upright rows instead of a zero row.
  ModelBuildTransform(model, at, C3Vector(1, 0, 0), 0.0f, 1.0f, &m);
  EXPECT_TRUE(Near(m, C34Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3)));

  // Half way between modes 0 and 2 on the tilted normal: rows are not unit length.
  ModelObject(model)->m_shared->m_orientation = 0;
  ASSERT_EQ(ModelBuildTransformBlended(model, at, normal, 0.0f, 1.0f, 2, 0.5f, &m), 1);
  // Averaging row b of both modes, (0, 1, 0) and (0, 0.8, -0.6), gives (0, 0.9, -0.3) with a
  // length of about 0.95. A blend that normalized its rows would fail the check below.
  float b = std::sqrt(m.b0 * m.b0 + m.b1 * m.b1 + m.b2 * m.b2);
  EXPECT_LT(b, 0.99f);
  EXPECT_TRUE(Near(C3Vector(m.d0, m.d1, m.d2), at));
  C34Matrix own;
  // A weight of 0 must give exactly the model's own mode.
  ModelBuildTransformBlended(model, at, normal, 0.0f, 1.0f, 2, 0.0f, &m);
  ModelBuildTransform(model, at, normal, 0.0f, 1.0f, &own);
  EXPECT_TRUE(Near(m, own));
  HandleClose(model);

  // The orientation is not known until the model has loaded, so the call fails instead of assuming
  // a mode.
  HMODEL pending = PendingModelCreate("P.mdx");
  EXPECT_EQ(ModelBuildTransform(pending, at, normal, 0.0f, 1.0f, &m), 0);
  HandleClose(pending);
}

TEST_F(ModelAnim, ASequenceChangeRebuildsTheShownBoundsBox) {
  // Showing the box builds a model of its own, for which a device is put in place first.
  CGxDeviceTest device;
  CGxDevice*    previous = GxDevTestInstall(&device);
  device.DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  CAnimated a;
  HMODEL    model = AnimatedModelCreate(a.unique, true);
  CModelData* data = static_cast<CModelData*>(ModelObject(model)->m_data);
  ModelSetAnimation(model, 0, 0);
  EXPECT_EQ(data->m_boundsModel, nullptr) << "nothing shown, nothing built";
  ModelShowBoundingBox(model);
  ASSERT_NE(data->m_boundsModel, nullptr);
  // Without this second handle the old box could be freed and the new one placed at the same
  // address, and the comparison below would fail although the box had been rebuilt.
  HMODEL before = static_cast<HMODEL>(HandleDuplicate(data->m_boundsModel));   // keeps its address taken
  EXPECT_EQ(ModelSetAnimation(model, 1, 0), 1);
  ASSERT_NE(data->m_boundsModel, nullptr);
  EXPECT_NE(data->m_boundsModel, before) << "rebuilt for the new sequence";
  EXPECT_FALSE(data->m_flags & MODEL_FLAG_SPHERE) << "still a box";
  HandleClose(before);
  ModelHideBoundingSphere(model);
  HandleClose(model);
  TextureFlushAll();
  // The device is a local object, so the previous one has to be back in place before this function
  // returns.
  device.DeviceDestroy();
  GxDevTestInstall(previous);
}
