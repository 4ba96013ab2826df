// The older emitter: its pool, model instances kept per entry and reused, the cone, motion
// without emission, and killing every particle at once.
#include "ParticleTestSupport.h"

#include <cmath>

using namespace particle_test;
using NQuillan::C3Vector;

namespace {

// Records model calls by name, so the tests can count copies, draws and moves without a real
// renderer.
class OldEmitterTest : public ParticleFixture {
protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    ModelRecorder::Install();
  }
  // A manager's emitter (the test holds the second reference) with a model of its own.
  CParticleEmitter* NewEmitter(float rate, float life, float speed) {
    // SetModel takes a copy of its own, so the local handle is closed at once. The caller must
    // Release the emitter; the manager keeps its own reference.
    CParticleEmitter* e = CEmitterManager::CreateOldEmitter();
    HMODEL model = NewTestModel();
    e->SetModel(model);
    HandleClose(model);
    e->SetEmissionRate(rate);
    e->SetLifeSpan(life);
    e->SetSpeed(speed);
    return e;
  }
  C3Vector m_reference = C3Vector(0.0f, 0.0f, 100.0f);
  C3Vector m_point     = C3Vector(0.0f, 1.0f, 100.0f);
};

}  // namespace

TEST_F(OldEmitterTest, PoolOfElevenReusesItsModelInstances) {
  // Counted before the first model exists, so the check at the end covers the emitter's copy as
  // well as the instances.
  int alive = CTestModel::s_alive;
  CParticleEmitter* e = NewEmitter(10.0f, 1.0f, 1.0f);
  EXPECT_EQ(ModelRecorder::Count("ModelCopy"), 1u) << "the emitter's own copy";
  for (int frame = 0; frame < 50; ++frame)
    e->Update(0.1f, m_reference, m_point);
  EXPECT_EQ(e->PoolCount(), 11u);
  // Five seconds at 10 per second emit about 50 particles, yet there are at most 11 copies besides
  // the emitter's own. An entry keeps its instance when its particle retires, and the random
  // animation is set once per instance.
  size_t copies = ModelRecorder::Count("ModelCopy") - 1;
  EXPECT_GE(copies, 9u);
  EXPECT_LE(copies, 11u) << "one instance per pool entry, however many particles";
  EXPECT_EQ(ModelRecorder::Count("ModelSetRandomAnimation"), copies);
  EXPECT_EQ(ModelRecorder::Calls("ModelSetRandomAnimation")[0].value, 0u);
  EXPECT_GE(ModelRecorder::Count("ModelSetWorldPosition"), 40u * 9);
  e->Release();
  // Release drops only the test's reference. The manager's goes here, and the instances with it.
  CEmitterManager::Destroy();
  EXPECT_EQ(CTestModel::s_alive, alive) << "every instance released with the emitter";
}

TEST_F(OldEmitterTest, ParticlesLeaveInAConeAroundTheStackZAxis) {
  ModelRecorder::s_stackOffset = C3Vector(5.0f, 0.0f, 0.0f);
  CParticleEmitter* e = NewEmitter(1000.0f, 10.0f, 2.0f);
  e->Update(0.01f, m_reference, m_point);
  ASSERT_EQ(e->LiveCount(), 10u);
  for (uint32_t i = 0; i < e->LiveCount(); ++i) {
    const CParticle& p = e->LiveParticle(i);
    // The cosine of the angle to +z; 0.7853982 is 45 degrees. At speed 2 a particle covers at most
    // about 0.02 in this step, which the 0.05 tolerances below allow for.
    float cosine = p.m_velocity.z / std::sqrt(p.m_velocity.SquaredMag());
    EXPECT_GE(cosine, std::cos(0.7853982f) - 1e-5f);
    EXPECT_NEAR(p.m_position.x, 5.0f, 0.05f) << "from the animation's matrix stack";
    EXPECT_NEAR(p.m_position.z, 100.0f, 0.05f) << "plus the reference position";
    // A life of 10 less the 0.01 step and a starting age of up to 0.01 leaves 9.98, with a little
    // room for rounding.
    EXPECT_GE(p.m_timeToLive, 9.979f);
  }
  e->Release();
}

TEST_F(OldEmitterTest, HiddenOrStoppedEmittersStillMoveAndRetire) {
  CParticleEmitter* e = NewEmitter(10.0f, 0.5f, 1.0f);
  e->SetGravity(9.8f);
  for (int frame = 0; frame < 3; ++frame)
    e->Update(0.1f, m_reference, m_point);
  uint32_t live = e->LiveCount();
  ASSERT_GT(live, 0u);
  // Hiding and stopping are separate switches, tried one after the other; either one alone must
  // end emission while motion and retirement go on.
  e->SetVisible(0);
  uint32_t youngest = e->m_activeStack.Top();
  C3Vector where    = e->m_particles[youngest].m_position;
  e->Update(0.1f, m_reference, m_point);
  EXPECT_LE(e->LiveCount(), live) << "nothing new";
  EXPECT_NE(e->m_particles[youngest].m_position, where) << "but still moving";
  e->SetVisible(1);
  e->SetEmitting(0);
  for (int frame = 0; frame < 6; ++frame)
    e->Update(0.1f, m_reference, m_point);
  EXPECT_EQ(e->LiveCount(), 0u);
  e->Release();
}

TEST_F(OldEmitterTest, KillAllHidesEveryParticleAtOnce) {
  CParticleEmitter* e = NewEmitter(10.0f, 1.0f, 1.0f);
  for (int frame = 0; frame < 5; ++frame)
    e->Update(0.1f, m_reference, m_point);
  ASSERT_GT(e->LiveCount(), 0u);
  e->Draw();
  e->AddToScene();
  EXPECT_EQ(ModelRecorder::Count("ModelDraw"), e->LiveCount());
  EXPECT_EQ(ModelRecorder::Count("ModelAddToScene"), e->LiveCount());
  e->KillAll();
  // Clears the calls recorded so far, so that the zeros below count only what follows KillAll.
  ModelRecorder::s_calls.clear();
  e->Draw();
  e->AddToScene();
  EXPECT_EQ(ModelRecorder::Count("ModelDraw"), 0u);
  EXPECT_EQ(ModelRecorder::Count("ModelAddToScene"), 0u);
  // Emission is stopped first, or the update that returns the killed entries to the free stack
  // could fill some again.
  e->SetEmitting(0);
  e->Update(0.1f, m_reference, m_point);
  EXPECT_EQ(e->LiveCount(), 0u);
  EXPECT_EQ(e->m_freeStack.Count(), e->PoolCount()) << "the entries are free again";
  e->Release();
}

TEST_F(OldEmitterTest, CopiesTakeTheirOwnModel) {
  CParticleEmitter* e = NewEmitter(3.0f, 2.0f, 4.0f);
  e->SetLatitude(0.25f);
  CParticleEmitter* copy = CEmitterManager::CreateOldEmitter();
  *copy = *e;
  EXPECT_EQ(copy->GetEmissionRate(), 3.0f);
  EXPECT_EQ(copy->GetLatitude(), 0.25f);
  EXPECT_NE(copy->m_hmodel, e->m_hmodel);
  // One copy comes from SetModel and one from the assignment, so each emitter can release its
  // model independently.
  EXPECT_EQ(ModelRecorder::Count("ModelCopy"), 2u);
  copy->Release();
  e->Release();
}
