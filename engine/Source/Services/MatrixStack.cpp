/*
 * Keeps one stack of matrices for the whole process and applies each operation to its top level
 * through a cached pointer. The free functions reach that level through Top(), which creates the
 * identity level on the first call. Push copies the top into a new level, later operations change
 * only that copy, and pop uncovers the level below unchanged. Growth may move the storage, so
 * whatever changes the level count must also set m_top again.
 */
#include "Services/MatrixStack.h"

#include "YErr.h"
#include "stpl.h"

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

// The identity level is made on first use: the allocator is not up while statics are built.
// m_top follows every push and pop, so the operations reach the top without a lookup.
class CMatrixStack {
public:
  // More than one level at exit means a push without its pop; a stack that was never used has none
  // and passes.
  ~CMatrixStack() {
    if (m_stack.Count() > 1)
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_stack.Count() == 1", 0, 1);
  }
  uint32_t   Count() {
    if (!m_top)
      Resize(1);
    return m_stack.Count();
  }
  // count must be at least 1, or count - 1 wraps around. The pointer is taken after SetCount,
  // which may move the levels.
  void       Resize(uint32_t count) {
    m_stack.SetCount(count);
    m_top = &m_stack[count - 1];
  }
  // The comma operator calls Count() only for its effect of setting m_top, which is then read.
  C34Matrix& Top() { return m_top ? *m_top : (Count(), *m_top); }

  TYGrowableArray<C34Matrix> m_stack;
  C34Matrix*                 m_top = nullptr;
};

CMatrixStack s_matrixStack;

C34Matrix& Top() { return s_matrixStack.Top(); }

float RowLength(float x, float y, float z) {
  float sq = x * x + y * y + z * z;
  // A sum of squares is not negative, so this fails only for NaN.
  YASSERT(sq >= .0f);
  return std::sqrt(sq);
}

// The row divided by its length; a zero-length (or NaN) row becomes zero.
void NormalizeRow(float& x, float& y, float& z) {
  // The row (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
  float len = RowLength(x, y, z);
  if (!(len > 0.0f)) {
    x = y = z = 0.0f;
    return;
  }
  x /= len;
  y /= len;
  z /= len;
}

}  // namespace

// The new level is written whole by the copy of the one below, so it is not built first.
void MatrixStackPush() {
  // Count() comes first because it guarantees a level to copy from.
  uint32_t count = s_matrixStack.Count();
  s_matrixStack.m_stack.GrowUninitialized(count + 1);
  C34Matrix* levels = s_matrixStack.m_stack.Data();
  levels[count]       = levels[count - 1];
  s_matrixStack.m_top = &levels[count];
}

void MatrixStackPop() {
  uint32_t stackCount = s_matrixStack.Count();
  // The bottom level is never removed; the attempt is reported and the stack stays as it was.
  if (!(stackCount > 1)) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "stackCount > 1", 0, 1);
    return;
  }
  s_matrixStack.m_stack.SetCount(stackCount - 1);
  // From 3 levels 2 remain, and the top is index 1.
  s_matrixStack.m_top = &s_matrixStack.m_stack.Data()[stackCount - 2];
}

uint32_t MatrixStackCount() { return s_matrixStack.Count(); }

void MatrixStackLoad(const C34Matrix& m)     { Top() = m; }
void MatrixStackMultiply(const C34Matrix& m) { Top() = m * Top(); }
void MatrixStackIdentity()                   { Top() = C34Matrix(); }
void MatrixStackTranslate(const C3Vector& v) { Top().Translate(v); }
void MatrixStackRotateQuat(const C4Quaternion& q) { Top().Rotate(q); }
void MatrixStackRotate(float angle, const C3Vector& axis) { Top().Rotate(angle, axis, true); }
void MatrixStackScale(const C3Vector& s)     { Top().Scale(s); }
void MatrixStackScaleUniform(float s)        { Top().Scale(s); }

void MatrixStackRotateAxes(const C3Vector& a, const C3Vector& b, const C3Vector& c) {
  // The zero last row leaves the translation of the top untouched.
  C34Matrix basis(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, 0.0f, 0.0f, 0.0f);
  Top() = basis * Top();
}

void MatrixStackStrip(uint32_t flags) {
  C34Matrix& m = Top();
  // Translation is masked out here and handled after the switch, so it combines with each case.
  switch (flags & (MATRIXSTACK_STRIP_SCALE | MATRIXSTACK_STRIP_ROTATION)) {
    case MATRIXSTACK_STRIP_SCALE:
      NormalizeRow(m.a0, m.a1, m.a2);
      NormalizeRow(m.b0, m.b1, m.b2);
      NormalizeRow(m.c0, m.c1, m.c2);
      break;
    case MATRIXSTACK_STRIP_ROTATION: {
      // Only the lengths survive, on the diagonal: row a = (0, 3, 4) becomes (5, 0, 0). Signs are
      // lost, so (-2, 0, 0) becomes (2, 0, 0).
      float la = RowLength(m.a0, m.a1, m.a2), lb = RowLength(m.b0, m.b1, m.b2), lc = RowLength(m.c0, m.c1, m.c2);
      m.a0 = la; m.a1 = 0.0f; m.a2 = 0.0f;
      m.b0 = 0.0f; m.b1 = lb; m.b2 = 0.0f;
      m.c0 = 0.0f; m.c1 = 0.0f; m.c2 = lc;
      break;
    }
    case MATRIXSTACK_STRIP_SCALE | MATRIXSTACK_STRIP_ROTATION:
      m.a0 = 1.0f; m.a1 = 0.0f; m.a2 = 0.0f;
      m.b0 = 0.0f; m.b1 = 1.0f; m.b2 = 0.0f;
      m.c0 = 0.0f; m.c1 = 0.0f; m.c2 = 1.0f;
      break;
    default:
      break;
  }
  if (flags & MATRIXSTACK_STRIP_TRANSLATION)
    m.d0 = m.d1 = m.d2 = 0.0f;
}

void MatrixStackGetTop(C34Matrix* m) { *m = Top(); }
// The reference follows the top level only until the next push or pop.
const C34Matrix& MatrixStackTop()   { return Top(); }

void MatrixStackTransformPoint(C3Vector& p) { p = p * Top(); }

void MatrixStackGetRow(uint32_t row, C3Vector* v) {
  const C34Matrix& m = Top();
  switch (row) {
    case 0: *v = C3Vector(m.a0, m.a1, m.a2); break;
    case 1: *v = C3Vector(m.b0, m.b1, m.b2); break;
    case 2: *v = C3Vector(m.c0, m.c1, m.c2); break;
    case 3: *v = C3Vector(m.d0, m.d1, m.d2); break;
    default: break;
  }
}

void MatrixStackSetRow(uint32_t row, const C3Vector& v) {
  C34Matrix& m = Top();
  switch (row) {
    case 0: m.a0 = v.x; m.a1 = v.y; m.a2 = v.z; break;
    case 1: m.b0 = v.x; m.b1 = v.y; m.b2 = v.z; break;
    case 2: m.c0 = v.x; m.c1 = v.y; m.c2 = v.z; break;
    case 3: m.d0 = v.x; m.d1 = v.y; m.d2 = v.z; break;
    default: break;
  }
}
