// MatrixStack: the process-wide stack of C34Matrix on which models are evaluated as hierarchies.
// It always holds at least one level (identity at start). Every transforming operation
// pre-multiplies the top (top = T * top), so it acts in the innermost space, before everything
// already on the stack. Main thread only.
#pragma once

#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Quaternion.h"

#include <cstdint>

// ---- MatrixStackStrip flags (an animation object's don't-inherit bits) ------------------------
constexpr uint32_t MATRIXSTACK_STRIP_TRANSLATION = 0x1;   // row d zero
constexpr uint32_t MATRIXSTACK_STRIP_SCALE       = 0x2;   // rows normalised
constexpr uint32_t MATRIXSTACK_STRIP_ROTATION    = 0x4;   // rows (|a|,0,0), (0,|b|,0), (0,0,|c|)

// ---- levels ----------------------------------------------------------------------------------
void     MatrixStackPush          ();
void     MatrixStackPop           ();   // asserts "stackCount > 1"
uint32_t MatrixStackCount         ();

// ---- the top ---------------------------------------------------------------------------------
void     MatrixStackLoad          (const NQuillan::C34Matrix& m);
void     MatrixStackMultiply      (const NQuillan::C34Matrix& m);         // top = m * top
void     MatrixStackIdentity      ();
void     MatrixStackTranslate     (const NQuillan::C3Vector& v);
void     MatrixStackRotateQuat    (const NQuillan::C4Quaternion& q);      // q unit
void     MatrixStackRotate        (float angle, const NQuillan::C3Vector& axis);   // axis unit
void     MatrixStackScale         (const NQuillan::C3Vector& s);
void     MatrixStackScaleUniform  (float s);
// top = B * top, B with rows a, b, c and no translation.
void     MatrixStackRotateAxes    (const NQuillan::C3Vector& a, const NQuillan::C3Vector& b,
                                   const NQuillan::C3Vector& c);
// A zero-length row stays zero where the flags normalise it.
void     MatrixStackStrip         (uint32_t flags);
void     MatrixStackGetTop        (NQuillan::C34Matrix* m);
const NQuillan::C34Matrix& MatrixStackTop();
void     MatrixStackTransformPoint(NQuillan::C3Vector& p);                 // p = p * top
// Rows 0..3 are a, b, c, d; any other row number copies or changes nothing.
void     MatrixStackGetRow        (uint32_t row, NQuillan::C3Vector* v);
void     MatrixStackSetRow        (uint32_t row, const NQuillan::C3Vector& v);
