// CParticleEmitter2: life, parameters, the pool and the simulation.
#include "Services/ParticleSystem2.h"

#include "Base/Activity.h"
#include "Services/GfxSingletonManager.h"
#include "YRand.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

#include <emmintrin.h>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;
using NQuillan::CMath;

// Must be set before an emitter with PE2_PROJECT emits; ProjectToGround reports an assertion while
// it is null.
PARTICLEGROUNDQUERY CParticleEmitter2::s_groundQuery      = nullptr;
float               CParticleEmitter2::s_groundQueryReach = 0.0f;

namespace {

// Update compares the accumulated time with this, so at higher frame rates several frames pass
// between two samples.
constexpr float    kVelocityInterval = 0.033333335f;   // 1/30 s between emitter velocity samples
// Below this turning speed MoveModelParticle leaves the orientation alone, which also keeps it
// from dividing by a speed of 0.
constexpr float    kMinTumble        = 0.0001f;
// A copy must not inherit the mark of having been stepped this frame, or UpdateFromManager would
// skip its first simulation.
constexpr uint32_t kCopiedFlagsMask  = ~PE2_SIMULATED;

// (rand() << 16) | (rand() & 0xFFFF) of the runtime's 15-bit generator.
uint32_t NewSeed() {
  // The first draw gets its own statement because the order of two calls within one expression is
  // not fixed.
  uint32_t high = (uint32_t)YRand();
  return high << 16 | ((uint32_t)YRand() & 0xFFFF);
}

uint32_t NextPowerOfTwo(uint32_t n) {
  uint32_t p = 1;
  while (p < n)
    p <<= 1;
  return p;
}

float Clamp01(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }   // NaN gives 0

// A count of particles owed, for at most `limit` free entries.
uint32_t OwedCount(float owed, uint32_t limit) {
  // Written as a negation so that NaN, like a negative debt, gives 0.
  if (!(owed >= 1.0f))
    return 0;
  // The limit is compared before the conversion, so a huge debt cannot overflow it. A debt of 3.7
  // gives 3 with ten entries free and 2 with two.
  return owed >= (float)limit ? limit : (uint32_t)owed;
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------
CParticleEmitter2::CParticleEmitter2() : m_random(NewSeed()) {
  m_particleKeys.SetCount(2);
}

// The copy draws a new seed, so it does not repeat the source's random sequence. Settings are
// copied, handles duplicated and children cloned; live particles follow only if copyParticles is
// set.
CParticleEmitter2::CParticleEmitter2(const CParticleEmitter2& s, int copyParticles) : m_random(NewSeed()) {
  m_particleKeys.SetCount(2);
  m_columnShift         = s.m_columnShift;
  m_columnScale         = s.m_columnScale;
  m_rowScale            = s.m_rowScale;
  m_priorityPlane       = s.m_priorityPlane;
  m_emitterType         = s.m_emitterType;
  // Has to be in place before the pool is sized below, because it decides which of the two pools
  // SetMaxParticles and PoolCount work on.
  m_modelParticles      = s.m_modelParticles;
  m_verticesPerParticle = s.m_verticesPerParticle;
  m_indicesPerParticle  = s.m_indicesPerParticle;
  m_emissionRate        = s.m_emissionRate;
  m_lifeSpan            = s.m_lifeSpan;
  m_tailLength          = s.m_tailLength;
  m_particleKeys[0]     = s.m_particleKeys[0];
  m_particleKeys[1]     = s.m_particleKeys[1];
  m_speed               = s.m_speed;
  m_gravity             = s.m_gravity;
  m_variation           = s.m_variation;
  m_zSource             = s.m_zSource;
  m_spin                = s.m_spin;
  m_blendMode           = s.m_blendMode;
  m_renderFlags         = s.m_renderFlags;
  m_rows                = s.m_rows;
  m_columns             = s.m_columns;
  m_replaceableId       = s.m_replaceableId;
  m_twinkleRate         = s.m_twinkleRate;
  m_twinkleOnOff        = s.m_twinkleOnOff;
  m_twinkleScaleMin     = s.m_twinkleScaleMin;
  m_twinkleScaleMax     = s.m_twinkleScaleMax;
  m_twinkleScaleRange   = s.m_twinkleScaleRange;
  m_ivelScale           = s.m_ivelScale;
  m_tumbleMinX = s.m_tumbleMinX, m_tumbleRangeX = s.m_tumbleRangeX;
  m_tumbleMinY = s.m_tumbleMinY, m_tumbleRangeY = s.m_tumbleRangeY;
  m_tumbleMinZ = s.m_tumbleMinZ, m_tumbleRangeZ = s.m_tumbleRangeZ;
  m_drag                = s.m_drag;
  m_wind                = s.m_wind;
  m_windTime            = s.m_windTime;
  m_velocityTimer       = s.m_velocityTimer;
  m_followOffset        = s.m_followOffset;
  m_followSlope         = s.m_followSlope;
  m_flags               = s.m_flags & kCopiedFlagsMask;
  // The copy holds its own references, since each emitter's destructor closes the handles it has.
  m_texture             = s.m_texture ? static_cast<HTEXTURE>(HandleDuplicate(s.m_texture)) : nullptr;
  m_model               = s.m_model ? HandleDuplicate(s.m_model) : nullptr;
  // Children are cloned, not shared, because each parent detaches its own on destruction. Empty
  // slots stay empty, so slot numbers match the source.
  for (uint32_t i = 0; i < MAX_CHILD_EMITTERS; ++i)
    m_children[i] = s.m_children[i] ? CEmitterManager::CloneEmitter(s.m_children[i], 0) : nullptr;
  if (!copyParticles || (!s.m_activeStack.Count() && !s.m_freeStack.Count()))
    return;
  ReserveParticles();
  // The source may have grown under an earlier, higher rate. Its indices are reused here, so this
  // pool must be at least as large.
  SetMaxParticles(s.PoolCount());
  // Growing the pool pushed its indices onto the free stack. Both stacks are emptied and rebuilt
  // from the source, or an index could be live and free at once.
  m_activeStack.m_stackPointer = 0;
  m_freeStack.m_stackPointer   = 0;
  for (uint32_t i = 0; i < s.m_freeStack.Count(); ++i)
    m_freeStack.Push(s.m_freeStack[i]);
  // If the rate rose since the source last grew, this pool can be larger: with 23 entries there
  // and 34 here, 23 to 33 are added as free.
  for (uint32_t i = s.PoolCount(); i < PoolCount(); ++i)   // entries the source does not have
    m_freeStack.Push(i);
  for (uint32_t i = 0; i < s.m_activeStack.Count(); ++i) {
    uint32_t index = s.m_activeStack[i];
    m_activeStack.Push(index);
    if (m_modelParticles)
      m_modelParticlePool[index] = s.m_modelParticlePool[index];
    else
      m_particles[index] = s.m_particles[index];
  }
}

// The children finish their particles in the manager's detached list.
CParticleEmitter2::~CParticleEmitter2() {
  if (m_texture)
    HandleClose(m_texture);
  if (m_model)
    HandleClose(m_model);
  for (CParticleEmitter2*& child : m_children) {
    if (!child)
      continue;
    CParticleEmitter2* c = child;
    child = nullptr;
    // Cleared before the hand-over, because UpdateFromManager does not simulate an emitter that
    // still carries this flag.
    c->m_flags &= ~PE2_CHILD;
    CEmitterManager::DetachEmitter(c);
  }
}

CParticleEmitter2* CParticleEmitter2::Retain() {
  ++m_refCount;
  return this;
}

void CParticleEmitter2::Release() {
  if (--m_refCount == 0)
    delete this;
}

// ---- parameters ------------------------------------------------------------------------------
void CParticleEmitter2::SetVisible(uint32_t value)  { m_flags = (m_flags & ~PE2_VISIBLE) | (value & 1); }
// Only the lowest bit of the value counts, so 1 turns emission on but 2 turns it off.
void CParticleEmitter2::SetEmitting(uint32_t value) { m_flags = (m_flags & ~PE2_EMITTING) | (value & 1) << 1; }

// The comparison fails for NaN too, so the stored rate is never negative or NaN.
void CParticleEmitter2::SetEmissionRate(float rate) { m_emissionRate = rate > 0.0f ? rate : 0.0f; }

// The keys take a life span only where their segment stays valid: a record's life of 0 (or one
// too short for a segment) stops emission instead of ending the program in the keys' checks.
void CParticleEmitter2::SetLifeSpan(float value) {
  // A NaN life would make every age test in WalkPool false, and particles would never retire.
  m_lifeSpan = std::isnan(value) ? 0.0f : value;
  for (uint32_t i = 0; i < 2; ++i)
    if (m_particleKeys[i].AcceptsLifeSpan(m_lifeSpan))
      m_particleKeys[i].SetLifeSpan(m_lifeSpan);
}

void CParticleEmitter2::SetZSource(float value) { m_zSource = std::fabs(value) < 0.001f ? 0.0f : value; }

void CParticleEmitter2::SetTexDimensions(uint32_t rows, uint32_t columns) {
  YPARAMCHECK((rows & (rows - 1)) == 0, "(rows & (rows - 1)) == 0");
  YPARAMCHECK((columns & (columns - 1)) == 0, "(columns & (columns - 1)) == 0");
  // Zero passes both power-of-two tests above, as 0 & (0 - 1) is 0, so it needs a check of its
  // own.
  YPARAMCHECK(rows && columns, "rows && columns");
  m_rows        = rows;
  m_columns     = columns;
  m_columnShift = 0;
  // Finds the base-two logarithm: 8 columns give a shift of 3 and a column scale of 0.125.
  while ((1u << m_columnShift) < columns)
    ++m_columnShift;
  m_columnScale = 1.0f / (float)columns;
  m_rowScale    = 1.0f / (float)rows;
}

void CParticleEmitter2::SetParticleType(uint32_t head, uint32_t tail, float tailLength, uint32_t tailGrows) {
  m_flags = (m_flags & ~(PE2_HEAD | PE2_TAIL | PE2_TAILGROWS)) | (head & 1) << 2 | (tail & 1) << 3 |
            (tailGrows & 1) << 16;
  m_tailLength          = tailLength;
  // Head and tail are one quad each: both together give 8 vertices and 12 indices, neither gives 0
  // of each.
  uint32_t quads        = (head & 1) + (tail & 1);
  m_verticesPerParticle = 4 * quads;
  m_indicesPerParticle  = 6 * quads;
}

void CParticleEmitter2::GetParticleType(uint32_t* head, uint32_t* tail, float* tailLength) const {
  *head       = (m_flags >> 2) & 1;
  *tail       = (m_flags >> 3) & 1;
  *tailLength = m_tailLength;
}

// The key brings its own life span and segment times. SetLifeSpan reaches only the keys held when
// it is called, so a key set later needs its times to be right already. The index must be 0 or 1.
void CParticleEmitter2::SetKey(uint32_t index, const CParticleKey& key) { m_particleKeys[index] = key; }
const CParticleKey& CParticleEmitter2::GetKey(uint32_t index) const      { return m_particleKeys[index]; }

void CParticleEmitter2::SetMaterial(const CParticleMaterial& material, HTEXTURE texture) {
  // SetTexture duplicates the handle, so the caller still owns the one it passed.
  SetTexture(texture);
  m_blendMode   = material.blendMode;
  m_renderFlags = material.renderFlags;
}

// The new reference is taken first: the same texture passed again survives.
void CParticleEmitter2::SetTexture(HTEXTURE texture) {
  HTEXTURE old = m_texture;
  m_texture    = texture ? static_cast<HTEXTURE>(HandleDuplicate(texture)) : nullptr;
  if (old)
    HandleClose(old);
}

// The sense is inverted: unshaded clears the lighting bit. SetMaterial overwrites all the render
// flags, so this and SetUnfogged have to come after it.
void CParticleEmitter2::SetUnshaded(uint32_t value) {
  m_renderFlags = value ? m_renderFlags & ~PARTICLE_RENDER_LIGHTING : m_renderFlags | PARTICLE_RENDER_LIGHTING;
}

void CParticleEmitter2::SetUnfogged(uint32_t value) {
  m_renderFlags = value ? m_renderFlags & ~PARTICLE_RENDER_FOG : m_renderFlags | PARTICLE_RENDER_FOG;
}

void CParticleEmitter2::SetSorted(uint32_t value) { m_flags = (m_flags & ~PE2_SORTED) | (value & 1) << 4; }

// Takes over the caller's handle without duplicating it; the destructor closes it. A model already
// set is not replaced: the call reports an assertion, and the new handle remains the caller's.
void CParticleEmitter2::SetModel(HMODEL model) {
  if (m_model) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "!m_model", 0, 1);
    return;
  }
  m_model          = model;
  // Switches to the other pool, while both stacks stay the same. Set it before the pool first
  // grows: PoolCount would otherwise start from 0 again, and indices already on the stacks would
  // be pushed a second time.
  m_modelParticles = 1;
}

void CParticleEmitter2::SetLinearParams(float x0, float y0, float x1, float y1) {
  // Two speeds this close give no usable slope; slope and offset of 0 make the follow share 0.
  if (std::fabs(x1 - x0) < CMath::s_epsilon) {
    m_followSlope  = 0.0f;
    m_followOffset = 0.0f;
    return;
  }
  // The line maps emitter speed to the share of movement its particles follow. Points (2, 0) and
  // (10, 1) give slope 0.125 and offset -0.25, so speed 6 gives 0.5.
  m_followSlope  = (y1 - y0) / (x1 - x0);
  m_followOffset = y0 - x0 * m_followSlope;
}

// Puts the child, which must not be null, in the first empty slot and adds no reference: the
// caller's passes to this emitter, whose destructor detaches the child. If the slots are full, the
// child stays with the caller.
void CParticleEmitter2::AddChildEmitter(CParticleEmitter2* child) {
  uint32_t i = 0;
  while (i < MAX_CHILD_EMITTERS && m_children[i])
    ++i;
  if (i == MAX_CHILD_EMITTERS) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "i != MAX_CHILD_EMITTERS", 0, 1);
    return;
  }
  m_children[i] = child;
  child->m_flags |= PE2_CHILD;
}

CParticleEmitter2* CParticleEmitter2::GetChild(uint32_t slot) const {
  if (slot >= MAX_CHILD_EMITTERS) {
    YREPORTINDEX("CParticleEmitter2*", slot, MAX_CHILD_EMITTERS);
    return nullptr;
  }
  return m_children[slot];
}

// Returns the live entries to the free stack and keeps the pool's size. The children's particles
// are left alone.
void CParticleEmitter2::ClearParticles() {
  while (m_activeStack.Count()) {
    uint32_t index = m_activeStack[0];
    DestroyParticle(Particle(index));
    m_freeStack.Push(index);
    m_activeStack.RemoveAt(0);
  }
}

// ---- pool --------------------------------------------------------------------------------------
uint32_t CParticleEmitter2::PoolSize(float lifeSpan, float emissionRate) {
  // The factor leaves 15 percent of headroom, and the result is cut to a whole number: life 2 at
  // rate 15 gives 34.5, so 34 entries.
  double n = (double)lifeSpan * (double)emissionRate * 1.15;
  // Catches NaN as well as zero and negative products, none of which may reach the conversion
  // below.
  if (!(n > 0.0))
    return 0;
  return n >= (double)PARTICLE_MAX_POOL ? PARTICLE_MAX_POOL : (uint32_t)n;
}

uint32_t CParticleEmitter2::PoolCount() const {
  return m_modelParticles ? m_modelParticlePool.Count() : m_particles.Count();
}

uint32_t CParticleEmitter2::PoolAllocated() const {
  return m_modelParticles ? m_modelParticlePool.Allocated() : m_particles.Allocated();
}

CParticle2& CParticleEmitter2::Particle(uint32_t index) {
  if (m_modelParticles)
    return m_modelParticlePool[index];
  return m_particles[index];
}

// The children's pools hold what every parent particle may feed them, in 64 bits.
void CParticleEmitter2::ReserveParticles() {
  uint32_t n = PoolSize(m_lifeSpan, m_emissionRate);
  SetMaxParticles(n);
  for (CParticleEmitter2* child : m_children) {
    if (!child)
      continue;
    // A child that would need 34 entries alone needs 34 * 34 = 1156 under a parent of 34, before
    // the cap.
    uint64_t m = (uint64_t)PoolSize(child->m_lifeSpan, child->m_emissionRate) * n;
    child->SetMaxParticles(m > PARTICLE_MAX_CHILD_POOL ? PARTICLE_MAX_CHILD_POOL : (uint32_t)m);
  }
}

// The pool only grows, so indices already on the stacks stay valid when rate or life span falls.
void CParticleEmitter2::SetMaxParticles(uint32_t count) {
  uint32_t old = PoolCount();
  if (old >= count)
    return;
  // Rounding the storage up to a power of two spares most small growths a reallocation: 34 entries
  // reserve 64, and growing to 40 then fits.
  uint32_t storage = NextPowerOfTwo(count);
  if (PoolAllocated() < storage) {
    if (m_modelParticles)
      m_modelParticlePool.Reserve(storage - old, 0);
    else
      m_particles.Reserve(storage - old, 0);
    // Each stack gets room for the whole pool, because the entries may all be live or all be free.
    m_activeStack.m_stack.Reserve(storage - m_activeStack.m_stack.Count(), 0);
    m_freeStack.m_stack.Reserve(storage - m_freeStack.m_stack.Count(), 0);
  }
  if (m_modelParticles)
    m_modelParticlePool.SetCount(count);
  else
    m_particles.SetCount(count);
  m_activeStack.m_stack.SetCount(count);
  m_freeStack.m_stack.SetCount(count);
  // Only the added indices are pushed; the older ones are already on one stack or the other.
  for (uint32_t i = old; i < count; ++i)
    m_freeStack.Push(i);
}

// ---- frame ---------------------------------------------------------------------------------------
void CParticleEmitter2::SetTransform(const C34Matrix& transform, const C3Vector& reference) {
  m_referencePosition = reference;
  m_worldTransform    = transform;
  m_worldTransform.d0 += reference.x;
  m_worldTransform.d1 += reference.y;
  m_worldTransform.d2 += reference.z;
  // The length of the first row stands for the scale of the whole matrix, which holds when the
  // scale is uniform.
  m_modelScale = C3Vector(transform.a0, transform.a1, transform.a2).Mag();
}

void CParticleEmitter2::Update(float dt, const C34Matrix& transform, const C3Vector& reference) {
  // Must come before SetTransform overwrites the translation; movement and extruded emission both
  // start from this position.
  m_prevPosition = m_worldTransform.Translation();
  SetTransform(transform, reference);
  for (CParticleEmitter2* child : m_children)
    if (child)
      child->SetTransform(transform, reference);
  // A step of almost no time is not simulated, and the division by dt below is never reached. The
  // flag makes UpdateFromManager run this frame's simulation without emission.
  if (std::fabs(dt) < CMath::s_epsilon) {
    m_flags |= PE2_PAUSED;
    return;
  }
  ActivityPush(ACTIVITY_PARTICLES);
  C3Vector movement = m_worldTransform.Translation() - m_prevPosition;
  if (m_flags & PE2_FOLLOW) {
    // The speed in units per second goes through the line from SetLinearParams. A share of 0
    // leaves particles behind, and 1 carries them along fully.
    float f          = Clamp01(movement.Mag() / dt * m_followSlope + m_followOffset);
    m_followMovement = movement * f;
  }
  if (m_flags & PE2_IVELLIN) {
    m_velocityTimer += dt;
    if (m_velocityTimer > kVelocityInterval) {
      // Without live particles the sample is zero, so movement made while the emitter was empty is
      // not handed to new ones.
      m_emitterVelocity = LiveCount() ? movement * (m_ivelScale * (1.0f / 30.0f) / m_velocityTimer) : C3Vector();
      m_velocityTimer   = 0.0f;
    }
  }
  Simulate(dt, 0);
  // Tells UpdateFromManager that this frame has been simulated, so the particles are not stepped
  // twice.
  m_flags |= PE2_SIMULATED;
  ActivityPop(ACTIVITY_PARTICLES);
}

// A child is stepped by its parent; the manager simulates it only once it has none.
void CParticleEmitter2::UpdateFromManager(float dt, const C3Vector& reference, int detached) {
  ActivityPush(ACTIVITY_PARTICLES);
  m_referencePosition = reference;
  for (CParticleEmitter2* child : m_children)
    if (child)
      child->m_referencePosition = reference;
  // An emitter that Update has already stepped is passed over. One that was not updated is stepped
  // here, without emission if it was paused or is detached.
  if (!(m_flags & (PE2_SIMULATED | PE2_CHILD)))
    Simulate(dt, (m_flags & PE2_PAUSED) ? 1 : detached);
  // Both flags last one frame, so Update has to run before this method within a frame.
  m_flags &= ~(PE2_SIMULATED | PE2_PAUSED);
  ActivityPop(ACTIVITY_PARTICLES);
}

// The count is taken in floating point first, so no frame time overflows a conversion.
uint32_t CParticleEmitter2::SubSteps(float dt, float lifeSpan, float* remainder) {
  // NaN lands here too and leaves a remainder of 0. A step within the limit is returned whole as
  // the remainder.
  if (!(dt > PARTICLE_MAX_STEP)) {
    *remainder = dt > 0.0f ? dt : 0.0f;
    return 0;
  }
  const double step  = 0.1;   // as the C constant: life 10 gives 100 steps, not 99
  double whole     = std::floor((double)dt / step);
  // Steps beyond one life span add nothing, as particles alive at the start have expired by then.
  // A dt of 0.35 with life 0.25 gives whole 3 but lifeSteps 2, so two full steps and a remainder
  // of 0.05.
  double lifeSteps = lifeSpan > 0.0f ? std::floor((double)lifeSpan / step) : 0.0;
  double rest      = (double)dt - step * whole;
  *remainder       = (float)(rest > 0.0 ? (rest < step ? rest : step) : 0.0);
  double n         = whole < lifeSteps ? whole : lifeSteps;
  return n < (double)PARTICLE_MAX_STEPS ? (uint32_t)n : PARTICLE_MAX_STEPS;
}

void CParticleEmitter2::Simulate(float dt, int noEmit) {
  float    remainder;
  uint32_t n = SubSteps(dt, m_lifeSpan, &remainder);
  if (!(dt > PARTICLE_MAX_STEP)) {
    m_stepMovement = m_followMovement;
    Step(remainder, noEmit);
    return;
  }
  // The frame's follow movement is shared evenly by the n full steps and the remainder step, so
  // together they add up to it.
  m_stepMovement = m_followMovement / (float)(n + 1);
  for (uint32_t i = 0; i < n; ++i)
    Step(PARTICLE_MAX_STEP, noEmit);
  Step(remainder, noEmit);
}

void CParticleEmitter2::Step(float dt, int noEmit) {
  // The pool grows only when something may be emitted, and before Emit, which is limited to the
  // free entries.
  if ((m_flags & (PE2_VISIBLE | PE2_EMITTING)) == (PE2_VISIBLE | PE2_EMITTING) || (m_flags & PE2_SQUIRT))
    ReserveParticles();
  if (!noEmit)
    Emit(dt, m_worldTransform);
  // WalkPool reads key 0 without a bounds check, so no walk starts unless both keys are there.
  if (m_particleKeys.Count() != 2)
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_particleKeys.Count() == 2", 0, 1);
  else if (m_modelParticles)
    WalkPool(m_modelParticlePool, dt);
  else
    WalkPool(m_particles, dt);
  // Children step after the walk, so particles just fed to them move in the same step. They are
  // told not to emit, because FeedChildren has already done it for each parent particle.
  for (CParticleEmitter2* child : m_children)
    if (child)
      child->Step(dt, 1);
}

// Ages, moves and retires every live particle; a retirement moves the top entry into the
// walk's position, which is then looked at again. Retiring and feeding children touch neither
// this pool's storage nor the active stack's. Billboards without follow movement, zero-crossing
// kill or children take a walk of their own.
template <class P>
void CParticleEmitter2::WalkPool(TYGrowableArray<P>& pool, float dt) {
  const CMotion   m         = MotionOf(dt);
  const float     key0End   = m_particleKeys.Data()[0].SegmentEnd();
  const float     lifeSpan  = m_lifeSpan;
  const bool      feeds     = HasChildren();
  P*              particles = pool.Data();
  const uint32_t* active    = m_activeStack.m_stack.Data();
  // Model particles always take the general walk, as they have to tumble as well.
  if constexpr (std::is_same_v<P, CParticle2>) {
    if (!feeds && !m.follow && !m.zeroXKill) {
      if (m.hasDrag)
        WalkPlain<true>(particles, m, lifeSpan, key0End);
      else
        WalkPlain<false>(particles, m, lifeSpan, key0End);
      return;
    }
  }
  for (uint32_t i = 0; i < m_activeStack.Count();) {
    P& p = particles[active[i]];
    p.age += dt;
    // Age is tested before moving, so a particle that expires in this step is neither moved nor
    // allowed to feed children.
    if (p.age >= lifeSpan) {
      Retire(i);
      continue;
    }
    // A particle exactly at the end of key 0 still uses key 0.
    p.keyIndex           = p.age > key0End ? 1 : 0;
    // Kept from before the move: a child that extrudes spreads its particles from here to the new
    // position.
    C3Vector oldPosition = p.position;
    bool alive;
    if constexpr (std::is_same_v<P, CParticle2_Model>)
      alive = MoveModelParticle(p, m);
    else
      alive = MoveParticle(p, m);
    if (!alive) {
      Retire(i);
      continue;
    }
    if (feeds)
      FeedChildren(p, oldPosition, dt);
    ++i;
  }
}

bool CParticleEmitter2::HasChildren() const {
  for (CParticleEmitter2* child : m_children)
    if (child)
      return true;
  return false;
}

// The entry at stackEntry is replaced by another, so a walk calling this must look at the same
// place again.
void CParticleEmitter2::Retire(uint32_t stackEntry) {
  uint32_t index = m_activeStack[stackEntry];
  DestroyParticle(Particle(index));
  m_freeStack.Push(index);
  m_activeStack.RemoveAt(stackEntry);
}

// Each child emits from the particle as if this emitter stood there.
void CParticleEmitter2::FeedChildren(const CParticle2& p, const C3Vector& oldPosition, float dt) {
  // Only the translation is lent to the particle, so the children keep this emitter's rotation and
  // scale. It is restored after each child.
  for (CParticleEmitter2* child : m_children) {
    if (!child)
      continue;
    C3Vector saved = m_worldTransform.Translation();
    m_worldTransform.d0 = p.position.x, m_worldTransform.d1 = p.position.y, m_worldTransform.d2 = p.position.z;
    if (child->m_flags & PE2_IVELLIN)
      child->m_emitterVelocity = p.velocity;
    if (child->m_flags & PE2_EXTRUDE)
      child->m_prevPosition = oldPosition;
    // Each live parent particle adds to the same accumulator of the child: ten parents over a
    // child of rate 5 give 50 particles a second.
    child->Emit(dt, m_worldTransform);
    m_worldTransform.d0 = saved.x, m_worldTransform.d1 = saved.y, m_worldTransform.d2 = saved.z;
  }
}

// ---- emission ----------------------------------------------------------------------------------
void CParticleEmitter2::Emit(float dt, const C34Matrix& transform) {
  float     density = GetParticleDensity();
  // A copy, because extrusion moves it for each particle, while the caller's matrix may be the
  // emitter's own world transform.
  C34Matrix m       = transform;
  // A squirt is a single burst in which the rate is a count, not a count per second: density 0.5
  // and rate 25 give 12. It needs neither visibility nor emission, and what does not fit the pool
  // is dropped.
  if (m_flags & PE2_SQUIRT) {
    uint32_t n = OwedCount(density * m_emissionRate, m_freeStack.Count());
    for (uint32_t i = 0; i < n; ++i)
      EmitOne(0.0f, m);
    m_flags &= ~PE2_SQUIRT;
  }
  if ((m_flags & (PE2_VISIBLE | PE2_EMITTING)) != (PE2_VISIBLE | PE2_EMITTING))
    return;
  m_emissionAccumulator += density * m_emissionRate * dt;
  if (std::isnan(m_emissionAccumulator))
    m_emissionAccumulator = 0.0f;
  else if (m_emissionAccumulator > (float)PARTICLE_MAX_POOL)
    m_emissionAccumulator = (float)PARTICLE_MAX_POOL;   // more than a pool can ever take
  uint32_t n = OwedCount(m_emissionAccumulator, m_freeStack.Count());
  if (m_flags & PE2_EXTRUDE) {
    C3Vector start = m_prevPosition;
    // Worked out before the loop, which overwrites the translation of m.
    C3Vector path  = m.Translation() - start;
    for (uint32_t i = 0; i < n; ++i) {
      C3Vector at = start + path * ParticleUnitRandom(m_random);
      m.d0 = at.x, m.d1 = at.y, m.d2 = at.z;
      EmitOne(dt, m);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i)
      EmitOne(dt, m);
  }
  // The fraction, and whatever found no free entry, stays owed for the next step.
  m_emissionAccumulator -= (float)n;
}

bool CParticleEmitter2::EmitOne(float dt, const C34Matrix& transform) {
  if (!m_freeStack.Count())
    return false;
  uint32_t index = m_freeStack.Pop();
  m_activeStack.Push(index);
  if (m_modelParticles) {
    CParticle2_Model& p = m_modelParticlePool[index];
    // A new particle starts at the emitter's current place, so MoveParticle has to leave out its
    // first follow movement.
    p.followSkip |= 1;
    InitModelParticle(p, dt, transform);
  } else {
    CParticle2& p = m_particles[index];
    p.followSkip |= 1;
    InitParticle(p, dt, transform);
  }
  return true;
}

// With speed 10 and variation 0.2, a draw of -0.5 gives 10 * 0.9 = 9.
float CParticleEmitter2::RandomSpeed() { return m_speed * (1.0f + m_variation * ParticleSignedRandom(m_random)); }

void CParticleEmitter2::InitParticle(CParticle2& p, float dt, const C34Matrix& transform) {
  // Key index and age are set before placement, because ProjectToGround evaluates the key with
  // them.
  p.keyIndex = 0;
  // Random ages spread births over the step instead of releasing them in clumps; a squirt passes
  // dt 0, so its particles start at age 0.
  p.age      = ParticleUnitRandom(m_random) * dt;
  if (m_flags & PE2_MODELSPACE) {
    p.position = C3Vector();
  } else {
    p.position = transform.Translation();
    if (m_flags & PE2_PROJECT)
      ProjectToGround(p);
  }
  float speed = RandomSpeed();
  p.velocity  = m_random.UnitSphere() * speed + m_emitterVelocity;
}

void CParticleEmitter2::InitModelParticle(CParticle2_Model& p, float dt, const C34Matrix& transform) {
  InitParticle(p, dt, transform);
  p.orientation = C4Quaternion();
  // A minimum of 1, a range of 2 and a draw of 0.5 give 2. The draws run z, y, x; another order
  // would change the result for a given seed.
  p.tumble.z    = m_tumbleMinZ + ParticleUnitRandom(m_random) * m_tumbleRangeZ;
  p.tumble.y    = m_tumbleMinY + ParticleUnitRandom(m_random) * m_tumbleRangeY;
  p.tumble.x    = m_tumbleMinX + ParticleUnitRandom(m_random) * m_tumbleRangeX;
  // Tumblers may turn either way about each axis: an even draw flips the sign. Others make no
  // further draws.
  if (!(m_flags & PE2_TUMBLER))
    return;
  if (!(m_random.Next() & 1))
    p.tumble.z = -p.tumble.z;
  if (!(m_random.Next() & 1))
    p.tumble.y = -p.tumble.y;
  if (!(m_random.Next() & 1))
    p.tumble.x = -p.tumble.x;
}

// Called for a particle before its index goes back to the free stack.
void CParticleEmitter2::DestroyParticle(CParticle2&) {}

void CParticleEmitter2::FinishPlacement(CParticle2& p, const C34Matrix& transform) {
  if (!(m_flags & PE2_MODELSPACE)) {
    // Velocity takes the rotation and scale but not the translation, since it is a direction.
    p.velocity = C3Vector(p.velocity.x * transform.a0 + p.velocity.y * transform.b0 + p.velocity.z * transform.c0,
                          p.velocity.x * transform.a1 + p.velocity.y * transform.b1 + p.velocity.z * transform.c1,
                          p.velocity.x * transform.a2 + p.velocity.y * transform.b2 + p.velocity.z * transform.c2);
    p.position = p.position * transform;
    // The ground query works on world coordinates, so it has to follow the transform.
    if (m_flags & PE2_PROJECT)
      ProjectToGround(p);
  }
  if (m_flags & PE2_IVELLIN) {
    float k = 1.0f + m_variation * ParticleSignedRandom(m_random);
    p.velocity += m_emitterVelocity * k;
  }
}

void CParticleEmitter2::ProjectToGround(CParticle2& p) {
  if (!s_groundQuery) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "CB", 0, 1);
    return;
  }
  C3Vector lower(p.position.x, p.position.y, p.position.z - s_groundQueryReach);
  C3Vector upper(p.position.x, p.position.y, p.position.z + s_groundQueryReach);
  float    height;
  // Where the query finds no ground, the particle keeps its height.
  if (!s_groundQuery(lower, upper, &height))
    return;
  uint32_t color, head, tail;
  float    scale;
  m_particleKeys[p.keyIndex & 1].Evaluate(p.age, &color, &head, &tail, &scale);
  // Raised by its own scale so that it does not sink in: ground at 3 and scale 0.5 give 3.5.
  p.position.z = height + scale;
}

// ---- motion --------------------------------------------------------------------------------------
CParticleEmitter2::CMotion CParticleEmitter2::MotionOf(float dt) const {
  CMotion m;
  float   k      = dt * m_drag;
  m.dt           = dt;
  m.windTime     = m_windTime;
  m.drop         = 0.5f * m_gravity * dt * dt;
  m.fall         = m_gravity * dt;
  // Capped at 1 so that drag can stop a particle but not reverse it: drag 20 over 0.1 s would give
  // 2.
  m.dragK        = k < 1.0f ? k : 1.0f;
  m.windStep     = m_wind * dt;
  m.stepMovement = m_stepMovement;
  m.follow       = (m_flags & PE2_FOLLOW) != 0;
  m.hasDrag      = m_drag != 0.0f;
  m.zeroXKill    = (m_flags & PE2_ZEROXKILL) != 0;
  return m;
}

inline bool CParticleEmitter2::MoveParticle(CParticle2& p, const CMotion& m) {
  // Wind acts only while the particle is younger than the wind time, and its push already counts
  // in this step's position.
  if (p.age < m.windTime)
    p.velocity += m.windStep;
  if (m.follow) {
    if (p.followSkip & 1)
      p.followSkip &= ~1;
    else
      p.position += m.stepMovement;
  }
  // Keeps the velocity from before gravity and drag, which the position and the zero-crossing test
  // both use.
  C3Vector v = p.velocity;
  p.position.x += v.x * m.dt;
  p.position.y += v.y * m.dt;
  // With v.z 5, gravity 10 and dt 0.1, z gains 0.5 - 0.05 = 0.45 and the velocity falls to 4.
  p.position.z += v.z * m.dt - m.drop;
  p.velocity.z -= m.fall;
  if (m.hasDrag)
    p.velocity -= p.velocity * m.dragK;
  // A positive dot product means the particle is moving away from the origin of its coordinates,
  // so it has reached or passed its nearest point and is retired.
  if (m.zeroXKill)
    return !(C3Vector::Dot(v * m.dt, p.position) > 0.0f);
  return true;
}

// The walk of billboards without follow movement, zero-crossing kill or children. A particle's
// velocity and age, and its position with the word after it, are each one vector of four lanes;
// every lane takes the single-precision operation MoveParticle gives its component, or one that
// leaves it as it is (adding -0 or subtracting +0). Only x, y and z of the position are stored
// back, so the flags beside it keep their bits.
static_assert(offsetof(CParticle2, position) == 0 && offsetof(CParticle2, velocity) == 16 &&
              offsetof(CParticle2, age) == 28 && sizeof(CParticle2) == 32);

// Drag is a template parameter so that the test is settled once, not for every particle. The order
// of steps must stay that of MoveParticle, or the two walks would give different results.
template <bool kDrag>
void CParticleEmitter2::WalkPlain(CParticle2* particles, const CMotion& m, float lifeSpan, float key0End) {
  const uint32_t* active   = m_activeStack.m_stack.Data();
  const float     windTime = m.windTime;
  const __m128    aging    = _mm_setr_ps(-0.0f, -0.0f, -0.0f, m.dt);
  const __m128    wind     = _mm_setr_ps(m.windStep.x, m.windStep.y, m.windStep.z, -0.0f);
  const __m128    dt       = _mm_set1_ps(m.dt);
  const __m128    drop     = _mm_setr_ps(0.0f, 0.0f, m.drop, 0.0f);
  const __m128    fall     = _mm_setr_ps(0.0f, 0.0f, m.fall, 0.0f);
  const __m128    drag     = _mm_setr_ps(m.dragK, m.dragK, m.dragK, 0.0f);
  for (uint32_t i = 0; i < m_activeStack.Count();) {
    CParticle2& p   = particles[active[i]];
    float*      at  = reinterpret_cast<float*>(&p);
    __m128      v   = _mm_add_ps(_mm_loadu_ps(at + 4), aging);
    // The shuffle copies the fourth lane, the age, into the lowest one, where it can be read as a
    // float.
    float       age = _mm_cvtss_f32(_mm_shuffle_ps(v, v, 0xFF));
    if (age >= lifeSpan) {
      // The age otherwise reaches the particle with the vector store below, which this path does
      // not get to.
      p.age = age;
      Retire(i);
      continue;
    }
    if (age < windTime)
      v = _mm_add_ps(v, wind);
    // Uses the velocity after wind but before gravity. The fourth lane is meaningless here and is
    // not stored.
    __m128 position = _mm_add_ps(_mm_loadu_ps(at), _mm_sub_ps(_mm_mul_ps(v, dt), drop));
    _mm_storeu_si64(at, _mm_castps_si128(position));
    _mm_store_ss(at + 2, _mm_movehl_ps(position, position));
    v = _mm_sub_ps(v, fall);
    if constexpr (kDrag)
      v = _mm_sub_ps(v, _mm_mul_ps(v, drag));   // the age lane loses age * 0
    // Writes the new age along with the velocity.
    _mm_storeu_ps(at + 4, v);
    p.keyIndex = age > key0End ? 1 : 0;
    ++i;
  }
}

bool CParticleEmitter2::MoveModelParticle(CParticle2_Model& p, const CMotion& m) {
  float w = std::sqrt(p.tumble.SquaredMag());
  if (w > kMinTumble) {
    // A quaternion takes half the angle. A tumble of (0, 0, 2) over 0.5 s turns by 1 radian, so a
    // is 0.5 and r is about (0.878, 0, 0, 0.479).
    float        a = w * m.dt * 0.5f;
    // Dividing by w here makes the tumble vector a unit axis in the products below.
    float        s = std::sin(a) / w;
    C4Quaternion r(std::cos(a), p.tumble.x * s, p.tumble.y * s, p.tumble.z * s);
    p.orientation = C4Quaternion::Multiply(p.orientation, r);
  }
  return MoveParticle(p, m);
}
