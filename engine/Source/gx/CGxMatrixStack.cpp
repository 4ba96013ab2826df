// CGxMatrixStack: push, pop and the writable top.
#include "gx/CGxMatrixStack.h"

#include "YErr.h"

using NQuillan::C44Matrix;

CGxMatrixStack::CGxMatrixStack() : m_level(0), m_dirty(0), m_flags{F_Identity, 0, 0, 0} {}

void CGxMatrixStack::Push() {
  if (m_level < Gx_MaxMatrixStackDepth - 1)
    ++m_level;
  else
    // A fourth push overwrites level 3 with a copy of level 2.
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_level < Gx_MaxMatrixStackDepth", 0, 1);
  // The new level starts as a copy, known-identity flag included, so the top matrix keeps its
  // value.
  m_mtx[m_level]   = m_mtx[m_level - 1];
  m_flags[m_level] = m_flags[m_level - 1];
  m_dirty          = 1;
}

void CGxMatrixStack::Pop() {
  if (m_level > 0)
    --m_level;
  else
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_level > 0", 0, 1);
  m_dirty = 1;
}

// Writes through the reference are not tracked. Fetch it again for each change, or a mark cleared
// in between stays clear.
C44Matrix& CGxMatrixStack::Top() {
  m_dirty = 1;
  m_flags[m_level] &= ~(uint32_t)F_Identity;
  return m_mtx[m_level];
}

void CGxMatrixStack::SetIdentity() {
  // A top known to be the identity is not marked changed, which spares a reload.
  if (m_flags[m_level] & F_Identity)
    return;
  m_mtx[m_level]    = C44Matrix();
  m_flags[m_level] |= F_Identity;
  m_dirty           = 1;
}
