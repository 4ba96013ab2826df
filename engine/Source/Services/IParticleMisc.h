// IParticleMisc: what the particle emitters share: the index stack their pools are addressed
// through, the profiling activity of particle and ribbon work, and the unit and signed random
// values drawn from an emitter's generator.
#pragma once

#include "Quillan/CRandom.h"
#include "YErr.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t ACTIVITY_PARTICLES = 14;   // particle and ribbon updates and drawing

// ---- CParticleIndexStack -----------------------------------------------------------------------
// A stack of pool indices. m_stack is the storage: entries below m_stackPointer are on the stack,
// the others are room. Push needs room; pop and top need an entry.
class CParticleIndexStack {
public:
  void              Push       (uint32_t index);
  uint32_t          Pop        ();
  uint32_t          Top        () const;
  uint32_t          Count      () const                  { return m_stackPointer; }
  uint32_t          Room       () const                  { return m_stack.Count(); }
  // Entry i of the stack (0 the bottom); i below Count().
  uint32_t&         operator[] (uint32_t i)              { return m_stack.Data()[i]; }
  uint32_t          operator[] (uint32_t i) const        { return m_stack.Data()[i]; }
  // Replaces entry i with the top entry and pops the top: the swap-remove of a retirement.
  void              RemoveAt   (uint32_t i);
  void              Clear      ()                        { m_stack.Clear(); m_stackPointer = 0; }

  TYGrowableArray<uint32_t> m_stack;
  uint32_t          m_stackPointer = 0;
};

// ---- random values of the emitters --------------------------------------------------------------
// u in [0, 1) and s in [-1, 1], one draw each.
inline float ParticleUnitRandom  (NQuillan::CRandom& random) { return NQuillan::CRandom::UniformFromBits(random.Next()); }
inline float ParticleSignedRandom(NQuillan::CRandom& random) { return NQuillan::CRandom::SignedFromBits(random.Next()); }

// ---- inline definitions ------------------------------------------------------------------------
inline void CParticleIndexStack::Push(uint32_t index) {
  if (m_stackPointer >= m_stack.Count()) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_stackPointer < m_stack.Count()", 0, 1);
    return;
  }
  m_stack.Data()[m_stackPointer++] = index;
}

inline uint32_t CParticleIndexStack::Pop() {
  if (m_stackPointer == 0) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_stackPointer != 0", 0, 1);
    return 0;
  }
  return m_stack.Data()[--m_stackPointer];
}

inline uint32_t CParticleIndexStack::Top() const {
  if (m_stackPointer == 0) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_stackPointer != 0", 0, 1);
    return 0;
  }
  return m_stack.Data()[m_stackPointer - 1];
}

inline void CParticleIndexStack::RemoveAt(uint32_t i) {
  uint32_t top = Pop();
  if (i < m_stackPointer)
    m_stack.Data()[i] = top;
}
