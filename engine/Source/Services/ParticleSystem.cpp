/*
 * Runs model particles out of a pool whose entries sit, by index, on either an active or a free
 * stack. Update grows the pool, turns rate and time into owed particles, pops free entries for
 * them, then ages and moves the active ones; AddToScene and Draw walk the active stack afterwards.
 * KillAll zeroes the time left, and the next Update puts those entries back on the free stack.
 * Emitters are reference counted and take their random draws from one shared generator.
 */
#include "Services/ParticleSystem.h"

#include "Base/Activity.h"
#include "Quillan/CRandom.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem2.h"

#include <cmath>

using NQuillan::C3Vector;
using NQuillan::CRandom;

namespace {

CRandom s_random(0);   // shared by every older emitter

HMODEL CopyOf(HMODEL model) { return model ? EmitterModelCopy(model) : nullptr; }

}  // namespace

void CParticleEmitter::SeedRandom(uint32_t seed) { s_random.Seed(seed); }

// ---- life ------------------------------------------------------------------------------------
CParticleEmitter::CParticleEmitter(const CParticleEmitter& source) { CopyValues(source); }

CParticleEmitter& CParticleEmitter::operator=(const CParticleEmitter& source) {
  // Without this test, self-assignment would close the very model CopyValues is about to copy.
  if (this != &source) {
    if (m_hmodel)
      HandleClose(m_hmodel);
    CopyValues(source);
  }
  return *this;
}

// The reference count, the pool and both stacks stay out of the copy: a constructed copy starts
// without particles, and an assigned emitter keeps its own.
void CParticleEmitter::CopyValues(const CParticleEmitter& s) {
  m_emissionAccumulator = s.m_emissionAccumulator;
  m_visible             = s.m_visible;
  m_emitting            = s.m_emitting;
  m_emissionRate        = s.m_emissionRate;
  m_lifeSpan            = s.m_lifeSpan;
  m_speed               = s.m_speed;
  m_gravity             = s.m_gravity;
  m_scale               = s.m_scale;
  m_latitude            = s.m_latitude;
  m_longitude           = s.m_longitude;
  m_hmodel              = CopyOf(s.m_hmodel);
}

CParticleEmitter::~CParticleEmitter() {
  if (m_hmodel)
    HandleClose(m_hmodel);
  // The walk covers the whole pool, not just the active stack, because free entries still hold a
  // model.
  for (uint32_t i = 0; i < m_particles.Count(); ++i)
    if (m_particles[i].m_model)
      HandleClose(m_particles[i].m_model);
}

CParticleEmitter* CParticleEmitter::Retain() {
  ++m_refCount;
  return this;
}

void CParticleEmitter::Release() {
  if (--m_refCount == 0)
    delete this;
}

void CParticleEmitter::SetModel(HMODEL model) {
  if (m_hmodel)
    HandleClose(m_hmodel);
  m_hmodel = CopyOf(model);
}

// ---- frame -------------------------------------------------------------------------------------
void CParticleEmitter::GrowPool() {
  uint32_t n   = CParticleEmitter2::PoolSize(m_lifeSpan, m_emissionRate);
  uint32_t old = m_particles.Count();
  if (old >= n)
    return;
  m_particles.SetCount(n);
  m_activeStack.m_stack.SetCount(n);
  m_freeStack.m_stack.SetCount(n);
  // Only the new indices are pushed: growing from 10 to 14 adds 10, 11, 12 and 13.
  for (uint32_t i = old; i < n; ++i)
    m_freeStack.Push(i);
}

// Gravity enters the position before the velocity changes: with v.z 10, gravity 10 and t 0.5, z
// gains 5 - 1.25 = 3.75 and v.z becomes 5.
void CParticleEmitter::Move(CParticle& p, float t) const {
  p.m_position += p.m_velocity * t;
  p.m_position.z -= 0.5f * m_gravity * t * t;
  p.m_velocity.z -= m_gravity * t;
}

void CParticleEmitter::EmitParticle(float dt, const C3Vector& reference) {
  CParticle& p  = m_particles[m_freeStack.Pop()];
  m_activeStack.Push((uint32_t)(&p - m_particles.Data()));
  float offset  = s_random.Uniform() * dt;
  // An offset as long as the life would leave no time to live, so such a particle starts at 0.
  p.m_startOffset = offset < m_lifeSpan ? offset : 0.0f;
  p.m_timeToLive  = m_lifeSpan - p.m_startOffset;
  C3Vector origin = EmitterTransformPoint(C3Vector());
  p.m_position    = origin;
  float a = (2.0f * s_random.Uniform() - 1.0f) * m_latitude;
  float b = (2.0f * s_random.Uniform() - 1.0f) * m_longitude;
  C3Vector v(m_speed * std::sin(a) * std::cos(b), m_speed * std::sin(a) * std::sin(b), m_speed * std::cos(a));
  // Subtracting the transformed origin removes the translation, leaving the velocity turned as the
  // emitter is.
  p.m_velocity = EmitterTransformPoint(v) - origin;
  Move(p, p.m_startOffset);
  p.m_scale = m_scale;
  if (!m_hmodel) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_hmodel", 0, 1);
  } else if (!p.m_model) {
    p.m_model = EmitterModelCopy(m_hmodel);
    if (p.m_model)
      EmitterModelRandomAnimation(p.m_model, 0);
  }
  p.m_position += reference;
}

void CParticleEmitter::Update(float dt, const C3Vector& reference, const C3Vector& cameraPoint) {
  ActivityPush(ACTIVITY_PARTICLES);
  // The negated comparison turns NaN as well as negative times into 0.
  if (!(dt > 0.0f))
    dt = 0.0f;
  GrowPool();
  if (m_visible && m_emitting) {
    m_emissionAccumulator += GetParticleDensity() * m_emissionRate * dt;
    if (std::isnan(m_emissionAccumulator))
      m_emissionAccumulator = 0.0f;
    else if (m_emissionAccumulator > (float)PARTICLE_MAX_POOL)
      m_emissionAccumulator = (float)PARTICLE_MAX_POOL;
    uint32_t emitted = 0;
    // Density 1, rate 30 and dt 0.05 owe 1.5: one particle is emitted and 0.5 carries over. With
    // no free entry, the debt waits for a later frame.
    while (m_emissionAccumulator - (float)emitted >= 1.0f && m_freeStack.Count()) {
      EmitParticle(dt, reference);
      ++emitted;
    }
    m_emissionAccumulator -= (float)emitted;
  }
  for (uint32_t i = 0; i < m_activeStack.Count();) {
    uint32_t   index = m_activeStack[i];
    CParticle& p     = m_particles[index];
    p.m_timeToLive -= dt;
    if (p.m_timeToLive > 0.0f) {
      Move(p, dt);
      if (p.m_model && EmitterModelAnimate(p.m_model))
        EmitterModelSetPosition(p.m_model, p.m_position, p.m_scale, reference, cameraPoint);
      ++i;
      continue;
    }
    // Exactly 0, because KillAll asserts a time of at least 0 for free entries too.
    p.m_timeToLive = 0.0f;
    m_freeStack.Push(index);
    // Another entry takes place i, so i does not advance.
    m_activeStack.RemoveAt(i);
  }
  ActivityPop(ACTIVITY_PARTICLES);
}

// Particles killed this frame have no time left and are not drawn.
void CParticleEmitter::AddToScene() {
  for (uint32_t i = 0; i < m_activeStack.Count(); ++i) {
    const CParticle& p = m_particles[m_activeStack[i]];
    YASSERT(p.m_timeToLive >= 0);
    if (p.m_timeToLive > 0.0f && p.m_model)
      EmitterModelAddToScene(p.m_model);
  }
}

void CParticleEmitter::Draw() {
  for (uint32_t i = 0; i < m_activeStack.Count(); ++i) {
    const CParticle& p = m_particles[m_activeStack[i]];
    YASSERT(p.m_timeToLive >= 0);
    if (p.m_timeToLive > 0.0f && p.m_model)
      EmitterModelDraw(p.m_model);
  }
}

void CParticleEmitter::KillAll() {
  for (uint32_t i = 0; i < m_particles.Count(); ++i) {
    CParticle& p = m_particles[i];
    YASSERT(p.m_timeToLive >= 0);
    if (p.m_timeToLive > 0.0f)
      p.m_timeToLive = 0.0f;
  }
}
