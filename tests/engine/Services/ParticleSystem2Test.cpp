// Particle emitters: the pool and its stacks, emission (continuous, squirts, owed particles,
// children), the sub-steps, motion, the per-frame calls and the three shapes with their draw
// order.
#include "ParticleTestSupport.h"

#include "../gx/GxTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace particle_test;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CMath;
using NQuillan::CRandom;

namespace {

class ParticleEmitterTest : public ParticleFixture {};

// A plane emitter that emits continuously: head quads, no variation.
CPlaneEmitter2* NewPlane(float rate, float life, float speed = 0.0f) {
  // The caller owns the returned reference. The tests either wrap it in Held or pass it to
  // AddChildEmitter, after which the parent owns it. A rate of 0 gives an emitter that emits
  // nothing, so a test can place its particles by hand.
  CPlaneEmitter2* e = new CPlaneEmitter2;
  e->SetVisible(1);
  e->SetEmissionRate(rate);
  e->SetLifeSpan(life);
  e->SetSpeed(speed);
  e->SetVariation(0.0f);
  return e;
}

// Keeps a fixed pool, so that it can run full.
class CFixedPoolEmitter : public CPlaneEmitter2 {
public:
  // Step reserves the pool through this virtual, so the override replaces the rate times life
  // sizing with a constant. Without it the pool would grow to fit the rate, and the owed particles
  // could not be observed.
  explicit CFixedPoolEmitter(uint32_t size) : m_size(size) {}
  void ReserveParticles() override { SetMaxParticles(m_size); }
  uint32_t m_size;
};

}  // namespace

// ---- pool ------------------------------------------------------------------------------------------
TEST_F(ParticleEmitterTest, PoolFollowsRateTimesLife) {
  // The columns are life first, then rate, the reverse of NewPlane's arguments. Count is the
  // number of usable entries and storage the allocation behind them: 11 entries sit in 16, 23 in
  // 32. Zero, negative and NaN inputs give an empty pool and oversized ones stop at the maximum.
  // They must be caught as floats, since converting a NaN or an out-of-range float to an integer
  // is undefined.
  struct Case {
    float    life, rate;
    uint32_t count, storage;
  } cases[] = {
      {0.0f, 10.0f, 0, 0},        {1.0f, 0.0f, 0, 0},        {1.0f, 10.0f, 11, 16},
      {2.0f, 10.0f, 23, 32},      {-1.0f, 10.0f, 0, 0},      {std::nanf(""), 10.0f, 0, 0},
      {INFINITY, 10.0f, PARTICLE_MAX_POOL, PARTICLE_MAX_POOL}, {1.0e9f, 1.0e9f, PARTICLE_MAX_POOL, PARTICLE_MAX_POOL},
  };
  for (const Case& c : cases) {
    Held<CPlaneEmitter2> e(NewPlane(c.rate, c.life));
    e->ReserveParticles();
    EXPECT_EQ(e->PoolCount(), c.count) << c.life << " x " << c.rate;
    EXPECT_EQ(e->PoolAllocated(), c.storage) << c.life << " x " << c.rate;
    // Holds when each pool index is on exactly one of the two stacks, active or free. Emission and
    // retirement both rely on it: an index on both would be handed out while still in use.
    EXPECT_TRUE(StacksPartitionPool(*e.get()));
  }
}

TEST_F(ParticleEmitterTest, NothingToReserveMeansNothingEmitted) {
  for (float life : {0.0f, 1.0f}) {
    // One factor is zero in each round: life 0 with rate 10, then life 1 with rate 0. The squirt
    // is pending as well, so it too has to cope with a pool of no entries.
    Held<CPlaneEmitter2> e(NewPlane(life ? 0.0f : 10.0f, life));
    e->TriggerSquirt();
    for (int i = 0; i < 10; ++i)
      e->Step(0.1f, 0);
    EXPECT_EQ(e->LiveCount(), 0u);
    EXPECT_EQ(e->PoolCount(), 0u);
  }
}

TEST_F(ParticleEmitterTest, ChildrenPoolsTakeEveryParentParticleInSixtyFourBits) {
  Held<CPlaneEmitter2> parent(NewPlane(10.0f, 1.0f));   // 11 entries
  CPlaneEmitter2* small = NewPlane(10.0f, 1.0f);
  CPlaneEmitter2* huge  = NewPlane(1.0e6f, 1.0e6f);    // 65536 x 11 would wrap 32 bits as 1.15e12 does
  parent->AddChildEmitter(small);
  parent->AddChildEmitter(huge);
  // Reserving the parent sizes the children too. Each child needs its own 11 entries for each of
  // the parent's 11, so the small one gets 11 x 11 = 121, while the huge one is cut to the child
  // limit.
  parent->ReserveParticles();
  EXPECT_EQ(small->PoolCount(), 121u);
  EXPECT_EQ(huge->PoolCount(), PARTICLE_MAX_CHILD_POOL);
}

// Random sequences of steps, squirts, clears and pool changes keep every index on one stack.
TEST_F(ParticleEmitterTest, StacksAlwaysPartitionThePool) {
  // The fixed seed makes a failure repeatable, and the message below names the round and operation
  // to stop at.
  CRandom random(12345);
  for (int round = 0; round < 20; ++round) {
    Held<CPlaneEmitter2> e(NewPlane(5.0f + random.Roll(50), 0.2f + random.Uniform() * 2.0f, 1.0f));
    for (int op = 0; op < 200; ++op) {
      switch (random.Roll(6)) {
        case 0: e->Step(random.Uniform() * 0.1f, 0); break;
        case 1: e->Simulate(random.Uniform() * 0.5f, random.Roll(2)); break;
        case 2: e->TriggerSquirt(); break;
        case 3: e->ClearParticles(); break;
        case 4: e->SetEmissionRate(random.Uniform() * 200.0f); break;
        // The new size may be zero or lie below the live count, so shrinking has to drop live
        // indices as well as free ones.
        case 5: e->SetMaxParticles(random.Roll(300)); break;
      }
      ASSERT_TRUE(StacksPartitionPool(*e.get())) << "round " << round << " op " << op;
    }
  }
}

// ---- emission ---------------------------------------------------------------------------------------
TEST_F(ParticleEmitterTest, ThreePerSecondEmitsEveryThirdOrFourthStep) {
  // A life of 100 s outlasts the 4 s simulated, so nothing retires and the live count equals the
  // number emitted.
  Held<CPlaneEmitter2> e(NewPlane(3.0f, 100.0f));
  uint32_t last = 0, previousStep = 0;
  std::vector<uint32_t> gaps;
  for (uint32_t step = 1; step <= 40; ++step) {
    e->Step(0.1f, 0);
    // Each step adds only 0.3 of a particle, so two at once would mean the fraction was rounded up
    // or counted twice.
    ASSERT_LE(e->LiveCount(), last + 1);
    if (e->LiveCount() > last) {
      gaps.push_back(step - previousStep);
      previousStep = step;
    }
    last = e->LiveCount();
  }
  EXPECT_EQ(gaps.front(), 4u) << "0.3, 0.6, 0.9, 1.2";
  for (uint32_t gap : gaps)
    EXPECT_TRUE(gap == 3 || gap == 4) << gap;
  // 40 steps x 0.3 make 12, but the float sum may end just below a whole number and leave the last
  // particle owed.
  EXPECT_GE(e->LiveCount(), 11u);
  EXPECT_LE(e->LiveCount(), 12u);
}

TEST_F(ParticleEmitterTest, FullPoolKeepsParticlesOwedAndResumes) {
  Held<CFixedPoolEmitter> e(new CFixedPoolEmitter(4));
  e->SetVisible(1);
  e->SetEmissionRate(100.0f);
  e->SetLifeSpan(0.25f);
  e->Step(0.05f, 0);   // 5 owed, 4 free
  EXPECT_EQ(e->LiveCount(), 4u);
  // 100 per second x 0.05 s = 5 owed. Four fill the pool and the fifth stays in the accumulator;
  // two more full steps add 5 each, giving 11.
  EXPECT_FLOAT_EQ(e->m_emissionAccumulator, 1.0f);
  e->Step(0.05f, 0);
  e->Step(0.05f, 0);
  EXPECT_EQ(e->LiveCount(), 4u);
  EXPECT_FLOAT_EQ(e->m_emissionAccumulator, 11.0f) << "everything is owed while the pool is full";
  // The count can be seen below 4 after a step because a step emits before it retires. Entries
  // freed by retirement are therefore refilled in the following step.
  while (e->LiveCount() == 4)
    e->Step(0.05f, 0);   // the first four retire
  float owed = e->m_emissionAccumulator;
  e->Step(0.05f, 0);
  EXPECT_EQ(e->LiveCount(), 4u) << "the owed particles come first";
  // The step adds its usual 5 and pays out 4, one for each free entry. This holds only if all four
  // old particles left together.
  EXPECT_FLOAT_EQ(e->m_emissionAccumulator, owed + 5.0f - 4.0f);
}

TEST_F(ParticleEmitterTest, SquirtEmitsItsBurstAtAgeZero) {
  // A squirt emits one second's worth of the rate, scaled by the density: 20 x 0.5 = 10.
  SetParticleDensity(0.5f);
  Held<CPlaneEmitter2> e(NewPlane(20.0f, 10.0f));
  // Hidden on purpose: the squirt must still come out, while the later steps must add nothing to
  // it.
  e->SetVisible(0);
  e->TriggerSquirt();
  e->Step(0.1f, 0);
  ASSERT_EQ(e->LiveCount(), 10u);
  // Exact equality works here because 0 + 0.1f has no rounding. A random starting age, as
  // continuous emission uses, would fail it.
  for (uint32_t i = 0; i < e->LiveCount(); ++i)
    EXPECT_EQ(e->LiveParticle(i).age, 0.1f) << "emitted at age 0, then stepped once";
  for (int i = 0; i < 10; ++i)
    e->Step(0.1f, 0);
  EXPECT_EQ(e->LiveCount(), 10u) << "an invisible emitter does not emit continuously";
}

TEST_F(ParticleEmitterTest, DensityScalesContinuousEmission) {
  for (float density : {1.0f, 0.5f}) {
    SetParticleDensity(density);
    Held<CPlaneEmitter2> e(NewPlane(10.0f, 100.0f));
    for (int i = 0; i < 10; ++i)
      e->Step(0.1f, 0);
    // One second at 10 per second gives 10 or 5 particles. The tolerance of 1 covers a last
    // particle still held back as a fraction.
    EXPECT_NEAR((double)e->LiveCount(), 10.0 * density, 1.0) << density;
  }
}

TEST_F(ParticleEmitterTest, ChildEmitsOncePerParentParticle) {
  CParticleEmitter2* parent = CEmitterManager::CreatePlaneEmitter();
  CParticleEmitter2* child  = CEmitterManager::CreatePlaneEmitter();
  parent->SetEmissionRate(5.0f);
  parent->SetLifeSpan(100.0f);
  // The parent emits through its squirt alone, 5 particles for a rate of 5, and they outlive the
  // test. The child's count can therefore be predicted exactly.
  parent->SetSpeed(1.0f);
  parent->SetVariation(0.0f);
  child->SetVisible(1);
  child->SetEmissionRate(10.0f);
  child->SetLifeSpan(100.0f);
  parent->AddChildEmitter(child);
  parent->TriggerSquirt();
  C3Vector reference;
  for (uint32_t frame = 1; frame <= 3; ++frame) {
    // The order is that of a frame: the model's update first, then the manager's. The child is
    // registered with the manager too, so the manager has to leave it to its parent. At 10 per
    // second x 0.1 s it emits one particle for each of the 5 parents, giving 5, 10, 15.
    parent->Update(0.1f, C34Matrix(), reference);
    CEmitterManager::Update(0.1f, reference, reference);
    EXPECT_EQ(parent->LiveCount(), 5u);
    EXPECT_EQ(child->LiveCount(), 5 * frame) << "frame " << frame;
  }
  // Stepped by its parent only: the first child particles are at most three steps old, not six.
  float oldest = 0.0f;
  for (uint32_t i = 0; i < child->LiveCount(); ++i)
    oldest = std::max(oldest, child->LiveParticle(i).age);
  // Three steps of 0.1 s plus a starting age of up to one step make 0.4 at most; being stepped
  // twice per frame would exceed it.
  EXPECT_LE(oldest, 0.4f + 1e-5f);
  parent->Release();   // the model's reference; the parent holds the child's
}

// ---- sub-steps -------------------------------------------------------------------------------------
TEST_F(ParticleEmitterTest, SubStepsOfAFrame) {
  // Time is first cut to the life span, then split into 0.1 s steps: 0.35 with life 0.15 becomes
  // one step and 0.05. Exactly 0.1 counts as remainder, not as a whole step. At most 255 whole
  // steps run and the time beyond is dropped, while negative and NaN times give none. A remainder
  // of -1 marks a case where rounding decides it, so only its range is checked.
  struct Case {
    float    dt, life;
    uint32_t whole;
    float    remainder;
  } cases[] = {
      {0.35f, 10.0f, 3, 0.05f},  {0.35f, 0.15f, 1, 0.05f}, {0.35f, 0.05f, 0, 0.05f},
      {0.05f, 10.0f, 0, 0.05f},  {0.1f, 10.0f, 0, 0.1f},   {1000.0f, 1.0e9f, 255, 0.0f},
      {1.0e30f, 10.0f, 100, -1}, {-1.0f, 10.0f, 0, 0.0f},  {std::nanf(""), 10.0f, 0, 0.0f},
      {INFINITY, 10.0f, 100, -1},
  };
  for (const Case& c : cases) {
    // Starts outside each accepted range, so a path that forgets to write the remainder fails.
    float remainder = -2.0f;
    EXPECT_EQ(CParticleEmitter2::SubSteps(c.dt, c.life, &remainder), c.whole) << c.dt << " " << c.life;
    if (c.remainder >= 0.0f)
      EXPECT_NEAR(remainder, c.remainder, 1e-6f) << c.dt << " " << c.life;
    else
      EXPECT_TRUE(remainder >= 0.0f && remainder <= PARTICLE_MAX_STEP) << c.dt;
  }
}

TEST_F(ParticleEmitterTest, DragActsOncePerSubStep) {
  Held<CPlaneEmitter2> e(NewPlane(0.0f, 10.0f));
  e->SetMaxParticles(1);
  e->m_drag = 1.0f;
  AddParticle(e.get(), C3Vector(), C3Vector(1.0f, 0.0f, 0.0f), 0.0f);
  e->Simulate(0.35f, 1);
  // Each sub-step scales the velocity by 1 - drag x dt, so three of 0.1 and one of 0.05 leave
  // about 0.693. A single step of 0.35 would leave 0.65.
  EXPECT_NEAR(e->LiveParticle(0).velocity.x, 0.9f * 0.9f * 0.9f * 0.95f, 1e-5f);
  EXPECT_NEAR(e->LiveParticle(0).age, 0.35f, 1e-5f);
}

// ---- motion ---------------------------------------------------------------------------------------
TEST_F(ParticleEmitterTest, ZeroCrossingKillEndsParticlesMovingAway) {
  struct Case {
    float    speed;
    uint32_t stepsAlive;   // steps of 0.1 s survived
  } cases[] = {{-1.5f, 6}, {1.0f, 0}};
  // Width and length are both 1, so the particle starts exactly 1 from the centre. At -1.5 it
  // moves inward 0.15 per step: after six steps 0.1 is left and the seventh crosses the centre. At
  // +1 it moves away at once and does not survive the first step.
  for (const Case& c : cases) {
    Held<CSphereEmitter2> e(new CSphereEmitter2);
    e->SetWidth(1.0f);
    e->SetLength(1.0f);
    e->SetSpeed(c.speed);
    e->SetVariation(0.0f);
    e->SetLifeSpan(100.0f);
    e->SetEmissionRate(1.0f);
    e->m_flags |= PE2_ZEROXKILL;
    e->TriggerSquirt();
    // A step of no time emits the squirt without moving it, so the count below starts from the
    // sphere's surface.
    e->Step(0.0f, 0);
    ASSERT_EQ(e->LiveCount(), 1u);
    uint32_t steps = 0;
    // One particle adds 1 per step survived. The limit of 50 ends the loop if the kill never
    // happens.
    while (e->LiveCount() && steps < 50) {
      e->Step(0.1f, 1);
      steps += e->LiveCount();
    }
    EXPECT_EQ(steps, c.stepsAlive) << c.speed;
  }
}

TEST_F(ParticleEmitterTest, MotionAppliesWindGravityAndFollow) {
  Held<CPlaneEmitter2> e(NewPlane(0.0f, 10.0f));
  e->SetMaxParticles(2);
  e->m_wind     = C3Vector(1.0f, 0.0f, 0.0f);
  e->m_windTime = 0.15f;
  e->SetGravity(2.0f);
  e->m_flags |= PE2_FOLLOW;
  e->m_followMovement = C3Vector(0.0f, 1.0f, 0.0f);
  // The reference is read after each simulation, so the pool is sized beforehand and must not be
  // reallocated in between.
  CParticle2& fresh = AddParticle(e.get(), C3Vector(), C3Vector(), 0.0f);
  fresh.followSkip  = 1;
  e->Simulate(0.1f, 1);   // wind while younger than 0.15 s; no follow in the first step
  // Wind changes the velocity before the move: 1 x 0.1 = 0.1, then 0.1 x 0.1 = 0.01 of distance.
  // Gravity moves by half g t squared instead, here 0.01 down, and takes g t = 0.2 off the
  // velocity.
  EXPECT_NEAR(fresh.velocity.x, 0.1f, 1e-6f);
  EXPECT_NEAR(fresh.position.x, 0.01f, 1e-6f);
  EXPECT_NEAR(fresh.position.y, 0.0f, 1e-6f);
  EXPECT_NEAR(fresh.position.z, -0.5f * 2.0f * 0.01f, 1e-6f);
  EXPECT_NEAR(fresh.velocity.z, -0.2f, 1e-6f);
  e->Simulate(0.1f, 1);
  EXPECT_NEAR(fresh.position.y, 1.0f, 1e-6f) << "follows from the second step";
  e->Simulate(0.1f, 1);
  // The wind limit is compared with the age after the step is added. 0.1 passes and 0.2 does not,
  // so only the first step pushed and the speed stays at 0.1.
  EXPECT_NEAR(fresh.velocity.x, 0.1f, 1e-6f) << "no wind past 0.15 s";
}

// Emitters without follow movement, zero-crossing kill or children walk their particles in a
// loop of their own; with a follow movement of -0 the general walk must give the same bits.
TEST_F(ParticleEmitterTest, PlainAndGeneralWalksAgree) {
  for (float drag : {0.0f, 0.7f}) {
    Held<CPlaneEmitter2> plain(NewPlane(0.0f, 1.0f)), general(NewPlane(0.0f, 1.0f));
    for (CPlaneEmitter2* e : {plain.get(), general.get()}) {
      e->SetMaxParticles(10);
      e->SetGravity(3.0f);
      e->m_drag     = drag;
      e->m_wind     = C3Vector(1.0f, -2.0f, 0.5f);
      e->m_windTime = 0.3f;
      CParticleKey key;
      key.SetTimeRange(0.0f, 0.4f);
      e->SetKey(0, key);
      // Ages run from 0 to 0.88 and straddle the key's end at 0.4 and the wind limit at 0.3, so
      // both walks meet these branches at different steps. With a life of 1 and 0.4 s simulated,
      // the entries from 0.66 up retire.
      for (uint32_t i = 0; i < 9; ++i)
        AddParticle(e, C3Vector(0.5f * i, -1.0f * i, 2.0f), C3Vector(1.0f, 0.25f * i, -0.5f * i), 0.11f * i);
      AddParticle(e, C3Vector(-0.0f, -0.0f, 2.0f), C3Vector(-0.0f, -0.0f, 0.0f), 0.35f);   // signed zeros
    }
    general->m_flags |= PE2_FOLLOW;
    // Adding -0 leaves every float unchanged, whereas adding +0 would turn a -0 into +0 and break
    // the bitwise comparison.
    general->m_stepMovement = C3Vector(-0.0f, -0.0f, -0.0f);   // moves nothing, signed zeros included
    for (int step = 0; step < 4; ++step) {
      plain->Step(0.1f, 1);
      general->Step(0.1f, 1);
      ASSERT_EQ(plain->LiveCount(), general->LiveCount()) << "step " << step;
      for (uint32_t i = 0; i < plain->LiveCount(); ++i) {
        const CParticle2 &a = plain->LiveParticle(i), &b = general->LiveParticle(i);
        // The stack order must match too, since it decides the order in which particles are
        // reached and which index is reused next.
        EXPECT_EQ(plain->ActiveStack()[i], general->ActiveStack()[i]);
        // Compared as bytes because == treats -0 and +0 as equal and would hide a difference
        // between the walks.
        EXPECT_EQ(0, std::memcmp(&a.position, &b.position, sizeof a.position)) << "step " << step << " entry " << i;
        EXPECT_EQ(0, std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity)) << "step " << step << " entry " << i;
        EXPECT_EQ(a.age, b.age);
        EXPECT_EQ(a.keyIndex, b.keyIndex);
      }
    }
    EXPECT_LT(plain->LiveCount(), 10u) << "some retired on the way";
    EXPECT_TRUE(StacksPartitionPool(*plain.get()));
  }
}

TEST_F(ParticleEmitterTest, InvisibleEmittersKeepAgingAndRetiring) {
  Held<CPlaneEmitter2> e(NewPlane(10.0f, 0.5f, 1.0f));
  for (int i = 0; i < 5; ++i)
    e->Step(0.1f, 0);
  ASSERT_GT(e->LiveCount(), 0u);
  e->SetVisible(0);
  // New indices are pushed last, so the top of the active stack is the youngest particle. It is
  // followed by pool index, because its place on the stack may change when older ones retire.
  uint32_t youngest = e->ActiveStack().Top();
  float    age      = e->Particle(youngest).age;
  C3Vector where    = e->Particle(youngest).position;
  uint32_t live     = e->LiveCount();
  e->Step(0.1f, 0);
  // Not an equality: the oldest particles may reach the end of their life in this very step.
  EXPECT_LE(e->LiveCount(), live) << "nothing new";
  EXPECT_NE(e->Particle(youngest).position, where);
  EXPECT_FLOAT_EQ(e->Particle(youngest).age, age + 0.1f);
  // Six more steps take even the youngest past its life of 0.5 s.
  for (int i = 0; i < 6; ++i)
    e->Step(0.1f, 0);
  EXPECT_EQ(e->LiveCount(), 0u);
}

// ---- the per-frame calls ----------------------------------------------------------------------------
TEST_F(ParticleEmitterTest, ModelUpdateWithoutTimeLeavesTheManagerToMoveWithoutEmitting) {
  CParticleEmitter2* e = CEmitterManager::CreatePlaneEmitter();
  e->SetVisible(1);
  e->SetEmissionRate(50.0f);
  e->SetLifeSpan(10.0f);
  e->SetSpeed(1.0f);
  C3Vector reference;
  e->Update(0.1f, C34Matrix(), reference);
  CEmitterManager::Update(0.1f, reference, reference);
  uint32_t live = e->LiveCount();
  ASSERT_GT(live, 0u);
  // With a life of 10 s nothing retires here, so entry 0 is the same particle before and after.
  C3Vector where = e->LiveParticle(0).position;
  // An update without time only marks the emitter as paused. The manager then finds it not yet
  // simulated and moves its particles without emitting.
  e->Update(0.0f, C34Matrix(), reference);
  EXPECT_TRUE(e->m_flags & PE2_PAUSED);
  CEmitterManager::Update(0.1f, reference, reference);
  EXPECT_EQ(e->LiveCount(), live) << "no emission";
  EXPECT_NE(e->LiveParticle(0).position, where) << "but moved";
  // The manager clears both marks at the end of its pass. A mark left over would carry this
  // frame's state into the next one.
  EXPECT_FALSE(e->m_flags & (PE2_PAUSED | PE2_SIMULATED));
  e->Update(0.1f, C34Matrix(), reference);
  CEmitterManager::Update(0.1f, reference, reference);
  EXPECT_GT(e->LiveCount(), live) << "emits again, and the manager did not simulate it twice";
  e->Release();
}

TEST_F(ParticleEmitterTest, UpdatePlacesTheEmitterAndMeasuresItsVelocity) {
  Held<CPlaneEmitter2> e(NewPlane(100.0f, 10.0f));
  e->m_flags |= PE2_IVELLIN;
  C34Matrix t = Translation34(C3Vector(1.0f, 2.0f, 3.0f));
  t.a0 = 2.0f;   // a scaled x axis: the model scale
  e->Update(0.02f, t, C3Vector(10.0f, 0.0f, 0.0f));
  // The world position is the model's translation plus the reference position: 1 + 10 = 11 in x.
  EXPECT_EQ(e->m_worldTransform.Translation(), C3Vector(11.0f, 2.0f, 3.0f));
  EXPECT_EQ(e->m_referencePosition, C3Vector(10.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(e->m_modelScale, 2.0f);
  // The first 0.02 s is shorter than the 1/30 s measuring interval, so it only accumulates. This
  // call brings the timer to 0.04, which triggers the measurement and resets the timer. The
  // reference stays put, so the movement is the emitter's own.
  e->Update(0.02f, Translation34(C3Vector(2.0f, 2.0f, 3.0f)), C3Vector(10.0f, 0.0f, 0.0f));
  // 0.04 s measured: movement (1, 0, 0) x (1/30) / 0.04.
  EXPECT_NEAR(e->m_emitterVelocity.x, (1.0f / 30.0f) / 0.04f, 1e-4f);
  EXPECT_EQ(e->m_velocityTimer, 0.0f);
}

TEST_F(ParticleEmitterTest, ProjectionRestsParticlesOnTheGround) {
  // The query is static and so shared by all emitters. It gets the bounds of the search, reports a
  // ground height of 5 and returns 1 for a hit.
  CParticleEmitter2::s_groundQuery = [](const C3Vector& lower, const C3Vector& upper, float* height) {
    EXPECT_FLOAT_EQ(upper.z - lower.z, 40.0f);
    *height = 5.0f;
    return 1;
  };
  CParticleEmitter2::s_groundQueryReach = PARTICLE_GROUND_REACH;
  Held<CPlaneEmitter2> e(NewPlane(10.0f, 10.0f));
  e->m_flags |= PE2_PROJECT;
  CParticleKey key;
  key.SetScales(0.5f, 0.5f);
  e->SetKey(0, key);
  e->TriggerSquirt();
  e->Step(0.0f, 0);
  ASSERT_GT(e->LiveCount(), 0u);
  // The particle rests on the ground rather than sinking in to its centre: height 5 plus its scale
  // of 0.5.
  EXPECT_FLOAT_EQ(e->LiveParticle(0).position.z, 5.5f);
}

TEST_F(ParticleEmitterTest, LifeSpansTheKeysCannotTakeLeaveThemAlone) {
  Held<CPlaneEmitter2> e(NewPlane(10.0f, 2.0f));
  float start, end;
  e->GetKey(0).GetTimes(&start, &end);
  // Setting the life span also stretches the key to it. A span of 0 cannot serve as a key's time
  // range, so below the life becomes 0 while the key keeps its end at 2.
  EXPECT_EQ(end, 2.0f);
  e->SetLifeSpan(0.0f);   // a record's or a track's 0: no emission, no report
  EXPECT_EQ(e->GetLifeSpan(), 0.0f);
  e->GetKey(0).GetTimes(&start, &end);
  EXPECT_EQ(end, 2.0f);
  e->Step(0.1f, 0);
  EXPECT_EQ(e->LiveCount(), 0u);
}

TEST_F(ParticleEmitterTest, CloneCopiesParametersAndItsOwnChildren) {
  CParticleEmitter2* source = CEmitterManager::CreateSphereEmitter();
  CParticleEmitter2* child  = CEmitterManager::CreatePlaneEmitter();
  source->AddChildEmitter(child);
  source->SetWidth(1.0f);
  source->SetLength(3.0f);
  source->SetEmissionRate(7.0f);
  source->SetTexDimensions(2, 4);
  // One flag describes the emitter and one the current frame. Only the first may be copied, since
  // a copied PE2_SIMULATED would make the clone look already stepped.
  source->m_flags |= PE2_SIMULATED | PE2_FOLLOW;
  CParticleEmitter2* copy = CEmitterManager::CloneEmitter(source, 0);
  // One reference belongs to the manager and one to the caller, hence the Release below.
  EXPECT_EQ(copy->RefCount(), 2);
  EXPECT_EQ(copy->m_emitterType, PARTICLE_EMITTER_SPHERE);
  EXPECT_EQ(static_cast<CSphereEmitter2*>(copy)->GetMaxRadius(), 3.0f);
  EXPECT_EQ(copy->GetEmissionRate(), 7.0f);
  EXPECT_EQ(copy->m_columnShift, 2u);
  EXPECT_TRUE(copy->m_flags & PE2_FOLLOW);
  EXPECT_FALSE(copy->m_flags & PE2_SIMULATED);
  ASSERT_NE(copy->GetChild(0), nullptr);
  EXPECT_NE(copy->GetChild(0), child);
  // Source, child, clone and the clone's own child. Sharing the child would give 3.
  EXPECT_EQ(CEmitterManager::Current()->m_live.Count(), 4u);
  copy->Release();
  source->Release();
}

TEST_F(ParticleEmitterTest, CloneWithParticlesCopiesTheStacks) {
  Held<CPlaneEmitter2> source(NewPlane(10.0f, 10.0f, 1.0f));
  for (int i = 0; i < 5; ++i)
    source->Step(0.1f, 0);
  CParticleEmitter2* copy = CEmitterManager::CloneEmitter(source.get(), 1);
  ASSERT_EQ(copy->LiveCount(), source->LiveCount());
  // Compared in stack order, so the clone must keep the order of the active particles and not just
  // their number.
  for (uint32_t i = 0; i < copy->LiveCount(); ++i)
    EXPECT_EQ(copy->LiveParticle(i).position, source->LiveParticle(i).position);
  EXPECT_TRUE(StacksPartitionPool(*copy));
  copy->Release();
}

TEST_F(ParticleEmitterTest, ParameterSetters) {
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  EXPECT_EQ(e->m_flags, PE2_EMITTING | PE2_HEAD);
  EXPECT_EQ(e->m_renderFlags, 7u);
  e->SetEmissionRate(-3.0f);
  EXPECT_EQ(e->GetEmissionRate(), 0.0f);
  // NaN needs its own case, since every ordered comparison with it is false and a plain test for
  // less than zero lets it through.
  e->SetEmissionRate(std::nanf(""));
  EXPECT_EQ(e->GetEmissionRate(), 0.0f);
  // Head and tail together are two quads: 2 x 4 vertices and 2 x 6 indices.
  e->SetParticleType(1, 1, 2.0f, 1);
  EXPECT_EQ(e->m_verticesPerParticle, 8u);
  EXPECT_EQ(e->m_indicesPerParticle, 12u);
  EXPECT_TRUE(e->m_flags & PE2_TAILGROWS);
  // The shift is the power of two of the column count, 8 = 1 << 3, and the scales are the size of
  // one cell, 1/8 across and 1/2 down.
  e->SetTexDimensions(2, 8);
  EXPECT_EQ(e->m_columnShift, 3u);
  EXPECT_FLOAT_EQ(e->m_columnScale, 0.125f);
  EXPECT_FLOAT_EQ(e->m_rowScale, 0.5f);
  // The follow line runs through two points: (1 - 0) / (2 - 0) = 0.5. In the next call both points
  // have x = 1, where the division would be by zero, so slope and offset become 0.
  e->SetLinearParams(0.0f, 0.0f, 2.0f, 1.0f);
  EXPECT_FLOAT_EQ(e->m_followSlope, 0.5f);
  e->SetLinearParams(1.0f, 3.0f, 1.0f, 4.0f);
  EXPECT_EQ(e->m_followSlope, 0.0f);
  EXPECT_EQ(e->m_followOffset, 0.0f);
  e->SetUnshaded(1);
  e->SetUnfogged(1);
  EXPECT_EQ(e->m_renderFlags, PARTICLE_RENDER_DEPTHWRITE);
  e->SetEmitting(0);
  EXPECT_FALSE(e->IsEmitting());
}

TEST_F(ParticleEmitterTest, ChecksReportTheirTexts) {
  // Lets failed checks be recorded and return instead of ending the process, so that one test can
  // provoke several in turn.
  AssertionsReturn assertions;
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  e->SetModel(NewTestModel());
  HMODEL second = NewTestModel();
  e->SetModel(second);
  // The emitter keeps its first model and refuses the second, so that handle is still the caller's
  // to close. The same holds for the fifth child, which is released below because only four fit.
  HandleClose(second);
  CPlaneEmitter2* children[5];
  for (CPlaneEmitter2*& c : children) {
    c = new CPlaneEmitter2;
    e->AddChildEmitter(c);
  }
  children[4]->Release();
  e->m_flags |= PE2_PROJECT;
  e->SetEmissionRate(1.0f);
  e->SetLifeSpan(1.0f);
  e->TriggerSquirt();
  // Projection with no ground query installed is reported while the particle is placed. The squirt
  // has one particle, so the text appears once.
  e->Step(0.0f, 0);
  CParticleIndexStack empty;
  // A default stack has no storage: it is empty for Pop and already full for Push.
  empty.Pop();
  empty.Push(1);
  EXPECT_EQ(assertions.Texts(), (std::vector<std::string>{"!m_model", "i != MAX_CHILD_EMITTERS", "CB",
                                                          "m_stackPointer != 0", "m_stackPointer < m_stack.Count()"}));
}

TEST(ParticleEmitterDeathTest, TextureGridMustBePowersOfTwo) {
  struct Case {
    // A count of 0 passes the power-of-two test, because 0 & (0 - 1) is 0, so it needs a check of
    // its own. Otherwise 3 & 2 = 2 and 6 & 5 = 4 give the count away.
    uint32_t    rows, columns;
    const char* text;
  } cases[] = {{3, 4, "(rows & (rows - 1)) == 0"}, {4, 6, "(columns & (columns - 1)) == 0"}, {0, 4, "rows && columns"}};
  for (const Case& c : cases)
    EXPECT_DEATH(CPlaneEmitter2().SetTexDimensions(c.rows, c.columns), Literally(c.text)) << c.text;
}

// ---- shapes ------------------------------------------------------------------------------------------
namespace {

// Emits exactly count particles, as a squirt equals the rate at full density. The step takes no
// time, so positions and velocities come back as they were drawn, in active-stack order. The
// transform is written straight to the emitter, without an Update. The particles are copies and
// outlive changes to the pool.
template <class Shape>
std::vector<CParticle2> Emit(Shape* e, uint32_t count, const C34Matrix& transform = C34Matrix()) {
  e->SetEmissionRate((float)count);
  e->SetLifeSpan(100.0f);
  e->m_worldTransform = transform;
  e->TriggerSquirt();
  e->Step(0.0f, 0);
  std::vector<CParticle2> out;
  for (uint32_t i = 0; i < e->LiveCount(); ++i)
    out.push_back(e->LiveParticle(i));
  return out;
}

}  // namespace

TEST_F(ParticleEmitterTest, PlaneWithoutLatitudeFliesStraightUpFromItsRectangle) {
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  e->SetWidth(2.0f);
  e->SetLength(4.0f);
  e->SetSpeed(1.0f);
  e->SetVariation(0.0f);
  float maxX = 0, maxY = 0;
  for (const CParticle2& p : Emit(e.get(), 500)) {
    // Width spans x and length spans y, both centred: 2 gives -1 to 1 and 4 gives -2 to 2.
    ASSERT_LE(std::fabs(p.position.x), 1.0f);
    ASSERT_LE(std::fabs(p.position.y), 2.0f);
    ASSERT_EQ(p.position.z, 0.0f);
    ASSERT_EQ(p.velocity, C3Vector(0.0f, 0.0f, 1.0f));
    maxX = std::max(maxX, std::fabs(p.position.x));
    maxY = std::max(maxY, std::fabs(p.position.y));
  }
  // Shows that the rectangle is filled to its edges; particles all born at the centre would pass
  // the bounds above.
  EXPECT_GT(maxX, 0.9f);
  EXPECT_GT(maxY, 1.8f);
}

TEST_F(ParticleEmitterTest, PlaneAtRightLatitudeAndFullLongitudeFillsTheUpperHalfSpace) {
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  e->SetLatitude(CMath::s_halfPi);
  e->SetLongitude(CMath::s_pi);
  e->SetSpeed(1.0f);
  e->SetVariation(0.0f);
  int octants[8] = {};
  for (const CParticle2& p : Emit(e.get(), 2000)) {
    ASSERT_GE(p.velocity.z, -1e-6f);
    ASSERT_NEAR(p.velocity.SquaredMag(), 1.0f, 1e-4f);
    // Bit 0 is the sign of x and bit 1 that of y, so only entries 0 to 3 are used. An even spread
    // puts about 500 of the 2000 in each.
    ++octants[(p.velocity.x > 0) | (p.velocity.y > 0) << 1];
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_GT(octants[i], 200) << "quadrant " << i;
}

TEST_F(ParticleEmitterTest, SphereRadiiHoldInEitherSetterOrder) {
  // Width is the inner radius and length the outer. The range of 3 - 1 = 2 depends on both, so
  // whichever setter runs last has to recompute it.
  for (bool minimumFirst : {true, false}) {
    Held<CSphereEmitter2> e(new CSphereEmitter2);
    if (minimumFirst) {
      e->SetWidth(1.0f);
      e->SetLength(3.0f);
    } else {
      e->SetLength(3.0f);
      e->SetWidth(1.0f);
    }
    EXPECT_EQ(e->m_radiusRange, 2.0f);
    e->SetLatitude(CMath::s_pi);
    e->SetLongitude(CMath::s_pi);
    // Each starts at the opposite limit, so only actual particles can bring them near 1 and 3.
    float low = 3, high = 1;
    for (const CParticle2& p : Emit(e.get(), 500)) {
      float r = std::sqrt(p.position.SquaredMag());
      ASSERT_GE(r, 1.0f - 1e-5f);
      ASSERT_LE(r, 3.0f + 1e-5f);
      low = std::min(low, r), high = std::max(high, r);
    }
    EXPECT_LT(low, 1.2f);
    EXPECT_GT(high, 2.8f);
  }
}

TEST_F(ParticleEmitterTest, SphereDirections) {
  // By default particles fly away from the centre, and PE2_ZVELONLY sends them straight up. A z
  // source overrides both: they fly away from that point on the z axis. With the radius fixed at 2
  // no particle sits on the centre or the source, so the divisions are by non-zero lengths.
  struct Case {
    uint32_t flags;
    float    zSource;
    std::function<C3Vector(const CParticle2&)> expected;   // unit direction
  } cases[] = {
      {0, 0.0f, [](const CParticle2& p) { return p.position * (1.0f / std::sqrt(p.position.SquaredMag())); }},
      {PE2_ZVELONLY, 0.0f, [](const CParticle2&) { return C3Vector(0.0f, 0.0f, 1.0f); }},
      {PE2_ZVELONLY, 0.5f,
       [](const CParticle2& p) {
         C3Vector d = p.position - C3Vector(0.0f, 0.0f, 0.5f);
         return d * (1.0f / std::sqrt(d.SquaredMag()));
       }},
      // A z source of 0.0005 counts as none.
      {0, 0.0005f, [](const CParticle2& p) { return p.position * (1.0f / std::sqrt(p.position.SquaredMag())); }},
  };
  for (const Case& c : cases) {
    Held<CSphereEmitter2> e(new CSphereEmitter2);
    e->SetWidth(2.0f);
    e->SetLength(2.0f);
    e->SetLatitude(1.0f);
    e->SetLongitude(3.0f);
    e->SetSpeed(2.0f);
    e->SetVariation(0.0f);
    e->SetZSource(c.zSource);
    e->m_flags |= c.flags;
    for (const CParticle2& p : Emit(e.get(), 50)) {
      C3Vector want = c.expected(p) * 2.0f;
      ASSERT_NEAR(p.velocity.x, want.x, 1e-4f) << c.flags << " " << c.zSource;
      ASSERT_NEAR(p.velocity.y, want.y, 1e-4f);
      ASSERT_NEAR(p.velocity.z, want.z, 1e-4f);
    }
  }
}

TEST_F(ParticleEmitterTest, PlaneDrawsInTheDocumentedOrder) {
  Held<CPlaneEmitter2> e(new CPlaneEmitter2);
  e->SetWidth(2.0f);
  e->SetLength(4.0f);
  e->SetLatitude(0.5f);
  e->SetLongitude(1.0f);
  e->SetSpeed(3.0f);
  e->SetVariation(0.2f);
  e->SetMaxParticles(1);
  e->SeedRandom(99);
  // A twin of the emitter's generator. Replaying the draws in the same order reproduces the
  // particle, so an added, dropped or swapped draw in InitParticle shows up here.
  CRandom r(99);
  e->InitParticle(AddParticle(e.get(), C3Vector(), C3Vector(), 0.0f), 0.5f, C34Matrix());
  const CParticle2& p = e->LiveParticle(0);
  // The order is age, y before x, speed, latitude, longitude. The age is a random part of the 0.5
  // s passed in, and the position is not advanced by it.
  float age = r.Uniform() * 0.5f;
  float y   = 4.0f * r.Signed() * 0.5f;
  float x   = 2.0f * r.Signed() * 0.5f;
  float v   = 3.0f * (1.0f + 0.2f * r.Signed());
  float a   = r.Signed() * 0.5f, b = r.Signed() * 1.0f;
  EXPECT_FLOAT_EQ(p.age, age);
  EXPECT_FLOAT_EQ(p.position.x, x);
  EXPECT_FLOAT_EQ(p.position.y, y);
  EXPECT_FLOAT_EQ(p.velocity.x, v * std::sin(a) * std::cos(b));
  EXPECT_FLOAT_EQ(p.velocity.z, v * std::cos(a));
}

TEST_F(ParticleEmitterTest, SameSeedSameParticles) {
  std::vector<CParticle2> runs[2];
  for (auto& run : runs) {
    Held<CSphereEmitter2> e(new CSphereEmitter2);
    e->SetLength(2.0f);
    e->SetLatitude(1.0f);
    e->SetSpeed(1.0f);
    e->SeedRandom(4242);
    run = Emit(e.get(), 20);
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i) {
    // Exact comparison is intended: equal seeds must give equal bits, not merely similar
    // particles.
    EXPECT_EQ(runs[0][i].position, runs[1][i].position);
    EXPECT_EQ(runs[0][i].velocity, runs[1][i].velocity);
  }
}

TEST_F(ParticleEmitterTest, SplineEndParameterPlacesTheNextParticleAndSetsTheRate) {
  Held<CSplineEmitter2> e(new CSplineEmitter2);
  const C3Vector points[4] = {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(2, 0, 0), C3Vector(3, 0, 0)};
  e->SetSplinePoints(points, 4);
  e->SetEmissionRate(10.0f);
  e->SetLength(0.2f);
  // Length is the end parameter and scales the rate that was set: 10 x 0.2 = 2, then 10 x 0.5 = 5.
  // The second result starts again from 10, not from the scaled 2.
  EXPECT_FLOAT_EQ(e->GetEmissionRate(), 2.0f);
  e->SetLength(0.5f);
  EXPECT_FLOAT_EQ(e->GetEmissionRate(), 5.0f);
  // The addend is below half a float step at 0.5, so the sum is 0.5f again.
  e->SetLength(0.5f + 1e-8f);   // no change: no restart either
  e->SetSpeed(1.0f);
  e->SetVariation(0.0f);
  e->SetLifeSpan(100.0f);
  e->TriggerSquirt();
  e->Step(0.0f, 0);
  ASSERT_EQ(e->LiveCount(), 5u);
  // The first popped entry is the pool's last one: the first particle emitted.
  std::vector<float> xs;
  for (uint32_t i = 0; i < e->LiveCount(); ++i) {
    const CParticle2& p = e->LiveParticle(i);
    EXPECT_EQ(p.velocity, C3Vector(0.0f, 0.0f, 1.0f)) << "spread 0 flies along +z";
    xs.push_back(p.position.x);
  }
  // The points lie evenly along x from 0 to 3, so parameter 0.5 is x = 1.5. The later particles
  // fall anywhere between the start and that end.
  EXPECT_NEAR(xs[0], 1.5f, 1e-3f) << "exactly at the end parameter";
  for (size_t i = 1; i < xs.size(); ++i) {
    EXPECT_GE(xs[i], -1e-4f);
    EXPECT_LE(xs[i], 1.5f + 1e-4f);
  }
}

TEST_F(ParticleEmitterTest, SplineSpreadTurnsAboutTheTangentAndOffsets) {
  Held<CSplineEmitter2> e(new CSplineEmitter2);
  const C3Vector points[4] = {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(2, 0, 0), C3Vector(3, 0, 0)};
  e->SetSplinePoints(points, 4);
  e->SetLength(1.0f);
  // For a spline the latitude turns the direction about the curve's tangent, and the longitude is
  // the greatest offset from the curve. Hence the bound of 2 squared = 4 below.
  e->SetLatitude(CMath::s_halfPi);
  e->SetLongitude(2.0f);
  e->SetSpeed(1.0f);
  e->SetVariation(0.0f);
  for (const CParticle2& p : Emit(e.get(), 100)) {
    ASSERT_NEAR(p.velocity.x, 0.0f, 1e-5f) << "turned about the x tangent";
    ASSERT_NEAR(p.velocity.SquaredMag(), 1.0f, 1e-4f);
    ASSERT_GE(p.velocity.z, -1e-5f);
    C3Vector off(0.0f, p.position.y, p.position.z);
    ASSERT_LE(off.SquaredMag(), 4.0f + 1e-4f);
  }
}

TEST_F(ParticleEmitterTest, ModelSpaceKeepsLocalCoordinates) {
  for (bool modelSpace : {false, true}) {
    Held<CPlaneEmitter2> e(new CPlaneEmitter2);
    e->SetWidth(2.0f);
    e->SetLength(2.0f);
    e->SetSpeed(1.0f);
    e->SetVariation(0.0f);
    if (modelSpace)
      e->m_flags |= PE2_MODELSPACE;
    C34Matrix t;
    t.Rotation(CMath::s_halfPi, C3Vector(1.0f, 0.0f, 0.0f), true);   // +z turns to -y
    t.d0 = 10.0f;
    for (const CParticle2& p : Emit(e.get(), 20, t)) {
      // In model space the transform is not applied at emission, so x stays around 0 and up stays
      // +z. Otherwise both the shift of 10 and the turn are built into the particle. The turn is
      // about x, so the x bound holds either way.
      float offset = modelSpace ? 0.0f : 10.0f;
      ASSERT_LE(std::fabs(p.position.x - offset), 1.0f + 1e-5f);
      C3Vector up = modelSpace ? C3Vector(0.0f, 0.0f, 1.0f) : C3Vector(0.0f, -1.0f, 0.0f);
      ASSERT_NEAR(p.velocity.y, up.y, 1e-5f);
      ASSERT_NEAR(p.velocity.z, up.z, 1e-5f);
    }
  }
}
