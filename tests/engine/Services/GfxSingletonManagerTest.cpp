// The emitter and ribbon managers: references, detached emitters that run out and leave, the
// scene hook, children handed over when their parent goes, destruction with models still
// holding emitters, the twinkle table, the density and the world frame's calls.
#include "ParticleTestSupport.h"

#include "../gx/GxTestSupport.h"

#include <cmath>
#include <functional>

using namespace particle_test;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CRect;

namespace {

class ManagerTest : public ParticleFixture {
protected:
  // The base fixture is set up first, then the recorder that takes the place of the model calls,
  // so the scene and draw calls of each test can be counted.
  void SetUp() override {
    ParticleFixture::SetUp();
    ModelRecorder::Install();
  }
  // A manager's emitter with a model (so that its end shows in CTestModel::s_alive).
  CParticleEmitter2* NewEmitter(float rate, float life) {
    CParticleEmitter2* e = CEmitterManager::CreatePlaneEmitter();
    // The new handle isn't closed here: the emitter takes it over, and the model goes away with
    // the emitter. The old emitter's SetModel differs, and its test closes its own handle.
    e->SetModel(NewTestModel());
    e->SetVisible(1);
    e->SetEmissionRate(rate);
    e->SetLifeSpan(life);
    e->SetSpeed(1.0f);
    return e;
  }
  // Plays one world frame in its order: the model's animation updates its emitter first, then the
  // manager makes its pass. With null no emitter is animated, so what still moves is moved by the
  // manager.
  void Frame(CParticleEmitter2* animated, float dt) {
    if (animated)
      animated->Update(dt, C34Matrix(), m_camera);
    CEmitterManager::Update(dt, m_camera, m_camera + C3Vector(0.0f, 1.0f, 0.0f));
  }
  C3Vector m_camera = C3Vector(1.0f, 2.0f, 3.0f);
  ParticleDeviceScope m_device;   // the scene's callback draws
};

}  // namespace

TEST_F(ManagerTest, DensityIsClampedToZeroToOne) {
  struct Case {
    // NaN has to end up as 0. It fails every ordered comparison, so a clamp that just tests "below
    // 0" and "above 1" would store it unchanged.
    float set, stored;
  } cases[] = {{0.5f, 0.5f}, {1.7f, 1.0f}, {-1.0f, 0.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.0f}};
  for (const Case& c : cases) {
    SetParticleDensity(c.set);
    EXPECT_EQ(GetParticleDensity(), c.stored) << c.set;
  }
}

TEST_F(ManagerTest, CreatedEmittersHaveTwoReferences) {
  CParticleEmitter2* shapes[3] = {CEmitterManager::CreatePlaneEmitter(), CEmitterManager::CreateSphereEmitter(),
                                  CEmitterManager::CreateSplineEmitter()};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(shapes[i]->RefCount(), 2);
    // The types run from 1 in the order of the array: plane 1, sphere 2, spline 3.
    EXPECT_EQ(shapes[i]->m_emitterType, i + 1);
  }
  EXPECT_EQ(CEmitterManager::Current()->m_live.Count(), 3u);
  for (CParticleEmitter2* e : shapes)
    e->Release();
}

TEST_F(ManagerTest, DetachedEmitterRunsOutInTheSceneAndLeaves) {
  // s_alive is a static count, so the end of the emitter's model is measured against its value at
  // the start instead of 0.
  int before = CTestModel::s_alive;
  CParticleEmitter2* e = NewEmitter(20.0f, 0.5f);
  for (int i = 0; i < 5; ++i)
    Frame(e, 0.1f);
  uint32_t live = e->LiveCount();
  ASSERT_GT(live, 3u);
  // Detaching gives up the caller's reference, so the count falls from 2 to 1 and the test must
  // not call Release. From here on e is valid just as long as the manager keeps it in m_detached.
  CEmitterManager::DetachEmitter(e);
  EXPECT_EQ(e->RefCount(), 1);
  EXPECT_EQ(CEmitterManager::Current()->m_live.Count(), 0u);
  ASSERT_EQ(CEmitterManager::Current()->m_detached.Count(), 1u);
  C3Vector where = e->Particle(e->ActiveStack().Top()).position;
  // The slot index is kept because the next update may change the active stack. Reading the same
  // slot again then shows whether that particle moved.
  uint32_t youngest = e->ActiveStack().Top();
  Frame(nullptr, 0.1f);
  EXPECT_LE(e->LiveCount(), live) << "no new particles";
  EXPECT_NE(e->Particle(youngest).position, where) << "the old ones keep moving";
  CEmitterManager::RenderDetached();
  std::vector<ModelCall> queued = ModelRecorder::Calls("ModelSceneAddObject");
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].arg, e);
  EXPECT_EQ(queued[0].model, nullptr);
  EXPECT_EQ(queued[0].position, e->m_worldTransform.Translation());
  // The recorder kept the draw callback that was queued with the emitter. Calling it by hand plays
  // the part of the scene, and one ModelDraw per live particle must follow.
  ModelRecorder::s_lastDraw(queued[0].arg, nullptr);
  EXPECT_EQ(ModelRecorder::Count("ModelDraw"), e->LiveCount()) << "drawn when the scene calls back";
  int frames = 0;
  // The list is checked before e is touched, since the update that empties it also destroys the
  // emitter. For the same reason hadParticles is read before Frame. An emitter that stayed on for
  // a frame with no particles would enter the loop again and fail the ASSERT. With a life span of
  // 0.5 it should be gone well inside 20 frames, and the limit keeps a failure from hanging.
  while (CEmitterManager::Current()->m_detached.Count() && frames < 20) {
    bool hadParticles = e->LiveCount() > 0;
    Frame(nullptr, 0.1f);
    ++frames;
    ASSERT_TRUE(hadParticles) << "left in the update in which the last particle died";
  }
  EXPECT_EQ(CTestModel::s_alive, before) << "released and destroyed";
}

TEST_F(ManagerTest, ChildrenOfADestroyedParentRunOutDetached) {
  // The parent's particles live 0.3 seconds and the child's 2, so the parent runs out while the
  // child still has particles to hand over.
  CParticleEmitter2* parent = NewEmitter(20.0f, 0.3f);
  CParticleEmitter2* child  = CEmitterManager::CreatePlaneEmitter();
  child->SetVisible(1);
  child->SetEmissionRate(10.0f);
  child->SetLifeSpan(2.0f);
  // The test's reference to the child goes to the parent here. The test never releases it, and the
  // count is down to 1 once the parent has gone.
  parent->AddChildEmitter(child);
  for (int i = 0; i < 3; ++i)
    Frame(parent, 0.1f);
  ASSERT_GT(child->LiveCount(), 0u);
  CEmitterManager::DetachEmitter(parent);
  CEmitterManager* m = CEmitterManager::Current();
  // The parent may already be destroyed when the loop tests it, so its pointer is compared but not
  // followed. Count comes first because slot 0 exists just while the list has an entry.
  for (int i = 0; i < 30 && m->m_detached.Count() && m->m_detached[0] == parent; ++i)
    Frame(nullptr, 0.1f);
  ASSERT_EQ(m->m_detached.Count(), 1u);
  EXPECT_EQ(m->m_detached[0], child);
  EXPECT_EQ(m->m_live.Count(), 0u);
  EXPECT_FALSE(child->m_flags & PE2_CHILD) << "the manager simulates it now";
  EXPECT_EQ(child->RefCount(), 1);
  uint32_t live = child->LiveCount();
  Frame(nullptr, 0.1f);
  EXPECT_LE(child->LiveCount(), live);
  // The child's last particles need up to 2 seconds, or 20 frames, so 30 leave room.
  for (int i = 0; i < 30 && m->m_detached.Count(); ++i)
    Frame(nullptr, 0.1f);
  EXPECT_EQ(m->m_detached.Count(), 0u);
}

TEST_F(ManagerTest, DestroyDropsOnlyTheManagersReferences) {
  CParticleEmitter2* a = NewEmitter(1.0f, 1.0f);
  CParticleEmitter2* b = CEmitterManager::CloneEmitter(a, 0);
  CParticleEmitter* old = CEmitterManager::CreateOldEmitter();
  CRibbonEmitter*   ribbon = CRibbonManager::CreateEmitter();
  EXPECT_EQ(b->RefCount(), 2);
  // The four objects have two references each, and destroying the managers takes one. The pointers
  // stay good after that, and the releases at the end drop the last reference.
  CEmitterManager::Destroy();
  CRibbonManager::Destroy();
  EXPECT_EQ(CEmitterManager::Current(), nullptr);
  EXPECT_EQ(CRibbonManager::Current(), nullptr);
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(b->RefCount(), 1);
  EXPECT_EQ(old->RefCount(), 1);
  EXPECT_EQ(ribbon->RefCount(), 1);
  a->Release(), b->Release(), old->Release(), ribbon->Release();
}

TEST_F(ManagerTest, OldEmittersLeaveTheirDetachedListWhenEmpty) {
  CParticleEmitter* e     = CEmitterManager::CreateOldEmitter();
  HMODEL            model = NewTestModel();
  e->SetModel(model);
  // The old emitter holds its own reference to the model, so the test closes its handle at once.
  HandleClose(model);
  e->SetEmissionRate(20.0f);
  e->SetLifeSpan(0.3f);
  for (int i = 0; i < 3; ++i)
    Frame(nullptr, 0.1f);
  ASSERT_GT(e->LiveCount(), 0u);
  CEmitterManager::DetachOldEmitter(e);
  // The emitter may still be used after the detach, because the manager's reference keeps it
  // alive. With emission off, the remaining particles die within their 0.3 seconds and the list
  // empties.
  e->SetEmitting(0);
  CEmitterManager* m = CEmitterManager::Current();
  ASSERT_EQ(m->m_detachedOld.Count(), 1u);
  for (int i = 0; i < 10 && m->m_detachedOld.Count(); ++i)
    Frame(nullptr, 0.1f);
  EXPECT_EQ(m->m_detachedOld.Count(), 0u);
  EXPECT_EQ(m->m_liveOld.Count(), 0u);
}

TEST_F(ManagerTest, TwinkleTableComesFromTheRuntimeSeed) {
  std::vector<float> tables[3];
  const uint32_t seeds[3] = {7, 7, 8};
  for (int i = 0; i < 3; ++i) {
    // The table is filled when the manager is created, so the old manager must go and the seed
    // must be set before Get builds the next one. Any other order would leave the table of an
    // earlier seed.
    CEmitterManager::Destroy();
    YSRand(seeds[i]);
    CEmitterManager::Get();
    // Copied out, because the next manager fills the table anew.
    tables[i].assign(ParticleTwinkleTable(), ParticleTwinkleTable() + PARTICLE_TWINKLE_ENTRIES);
  }
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_NE(tables[0], tables[2]);
  for (float v : tables[0]) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
}

TEST_F(ManagerTest, DetachedRibbonAgesOutAndLeaves) {
  CRibbonEmitter* r = CRibbonManager::CreateEmitter();
  EXPECT_EQ(r->RefCount(), 2);
  TYGrowableArray<HTEXTURE>   textures;
  TYGrowableArray<CRibbonMat> materials;
  TYGrowableArray<int32_t>    replaces;
  r->Initialize(10.0f, 0.5f, 0xFFFFFFFF, textures, materials, replaces, CRect(0, 0, 1, 1), 1, 1);
  // The copy stays live throughout, which shows that detaching r takes just r out of the live
  // list.
  CRibbonEmitter* copy = CRibbonManager::CloneEmitter(r);
  EXPECT_EQ(copy->RefCount(), 2);
  // Five frames of 0.1 seconds at 10 edges a second fill the life span of 0.5 with about five
  // edges.
  for (int k = 0; k < 5; ++k) {
    C44Matrix at;
    at.d0 = (float)k;
    r->SetTransform(at, C3Vector());
    r->Update(0.1f, 0);
    CRibbonManager::Update(0.1f, m_camera, m_camera);
  }
  uint32_t edges = r->LiveEdgeCount();
  ASSERT_GT(edges, 2u);
  CRibbonManager::DetachEmitter(r);
  CRibbonManager* m = CRibbonManager::Current();
  ASSERT_EQ(m->m_detached.Count(), 1u);
  CRibbonManager::RenderDetached();
  ASSERT_EQ(ModelRecorder::Count("ModelSceneAddObject"), 1u);
  EXPECT_EQ(ModelRecorder::Calls("ModelSceneAddObject")[0].arg, r);
  CRibbonManager::Update(0.1f, m_camera, m_camera);
  EXPECT_LE(r->LiveEdgeCount(), edges) << "no new edges";
  // With sampling ended, the edges outlive the detach by at most 0.5 seconds, about five updates,
  // so ten are enough.
  for (int i = 0; i < 10 && m->m_detached.Count(); ++i)
    CRibbonManager::Update(0.1f, m_camera, m_camera);
  EXPECT_EQ(m->m_detached.Count(), 0u);
  EXPECT_EQ(m->m_live.Count(), 1u) << "the copy";
  copy->Release();
}

TEST_F(ManagerTest, WorldFrameCallsReachOnlyManagersThatExist) {
  // Both calls come before any manager exists. They must do nothing, and above all must not create
  // one, as the null checks below show.
  EmitterManagersUpdate(0.1f, m_camera, m_camera);
  EmitterManagersRenderDetached();
  EXPECT_EQ(CEmitterManager::Current(), nullptr);
  EXPECT_EQ(CRibbonManager::Current(), nullptr);
  CParticleEmitter2* e = NewEmitter(20.0f, 1.0f);
  EmitterManagersUpdate(0.1f, m_camera, m_camera);
  // One frame of 0.1 seconds at rate 20 is worth two particles.
  EXPECT_GT(e->LiveCount(), 0u) << "not animated this frame: the manager's pass emits";
  EXPECT_EQ(e->m_referencePosition, m_camera);
  e->Release();
}

TEST(ManagerDeathTest, NullEmittersAreParameterErrors) {
  const std::function<void()> calls[] = {
      [] { CEmitterManager::DetachEmitter(nullptr); },
      [] { CEmitterManager::CloneEmitter(nullptr, 0); },
      [] { CEmitterManager::DetachOldEmitter(nullptr); },
      [] { CRibbonManager::CloneEmitter(nullptr); },
      [] { CRibbonManager::DetachEmitter(nullptr); },
  };
  // EXPECT_DEATH runs each call in a child process, so the loop goes on after a failed assertion.
  for (const auto& call : calls)
    EXPECT_DEATH(call(), Literally("emitter != 0"));
}
