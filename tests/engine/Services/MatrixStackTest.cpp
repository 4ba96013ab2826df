/*
 * Checks the matrix stack through its free functions, which work on one shared stack, so a test
 * has to pop what it pushed or the next one starts at the wrong depth. The table test runs short
 * sequences of calls on a fresh identity level and compares the resulting top with an expected
 * matrix. The second test follows points, rows and forty nested levels through pushes and pops.
 * The death test covers popping the last level, which must end in an assertion.
 */
#include "Services/MatrixStack.h"

#include "Quillan/CMath.h"

#include <gtest/gtest.h>

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;
using NQuillan::CMath;

namespace {

C34Matrix Top() {
  C34Matrix m;
  MatrixStackGetTop(&m);
  return m;
}

// Reads both matrices as twelve floats in a row, so a0 must come first and the other elements must
// follow without gaps. The tolerance is absolute, enough to absorb the rounding of sines and
// cosines.
bool Near(const C34Matrix& a, const C34Matrix& b) {
  const float* x = &a.a0;
  const float* y = &b.a0;
  for (int i = 0; i < 12; ++i)
    if (std::fabs(x[i] - y[i]) > 1e-5f)
      return false;
  return true;
}

// Each case runs on a pushed identity level and checks the top it leaves.
struct Case {
  const char* name;
  void (*run)();
  C34Matrix expect;
};

}  // namespace

TEST(MatrixStackTest, Operations) {
  const Case cases[] = {
      {"translate", [] { MatrixStackTranslate(C3Vector(1, 2, 3)); }, C34Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3)},
      // Pre-multiplication: the translation goes through the rotation already on the top.
      {"rotate then translate",
       [] {
         // The quarter turn makes row a (0, 1, 0), so the later step of (1, 0, 0) lands in row d
         // as (0, 1, 0).
         MatrixStackRotate(CMath::s_halfPi, C3Vector(0, 0, 1));
         MatrixStackTranslate(C3Vector(1, 0, 0));
       },
       C34Matrix(0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 1, 0)},
      {"strip 1 zeroes row d only",
       [] {
         MatrixStackScaleUniform(3);
         MatrixStackSetRow(3, C3Vector(5, 0, 0));
         MatrixStackStrip(1);
       },
       C34Matrix(3, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0)},
      {"strip 4 keeps the row lengths",
       [] {
         MatrixStackRotate(0.7f, C3Vector(0, 0, 1));
         MatrixStackScaleUniform(2);
         MatrixStackStrip(4);
       },
       C34Matrix(2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0)},
      {"strip 2 normalises",
       [] {
         MatrixStackScale(C3Vector(2, 3, 4));
         MatrixStackSetRow(3, C3Vector(7, 8, 9));
         MatrixStackStrip(2);
       },
       C34Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9)},
      {"strip 6 gives the unit axes",
       [] {
         MatrixStackRotate(0.3f, C3Vector(1, 0, 0));
         MatrixStackScaleUniform(5);
         MatrixStackStrip(6);
       },
       C34Matrix()},
      {"a zero-length row stays zero",
       [] {
         MatrixStackSetRow(1, C3Vector(0, 0, 0));
         MatrixStackStrip(2);
       },
       C34Matrix(1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0)},
      {"rotate axes pre-multiplies",
       [] {
         MatrixStackTranslate(C3Vector(0, 0, 1));
         MatrixStackRotateAxes(C3Vector(0, 1, 0), C3Vector(-1, 0, 0), C3Vector(0, 0, 1));
       },
       C34Matrix(0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1)},
      {"quaternion rotation",
       [] { MatrixStackRotateQuat(C4Quaternion::FromAxisAngle(CMath::s_halfPi, C3Vector(0, 0, 1))); },
       C34Matrix(0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    // The depth is taken before the push, so the check after the pop also catches a case that
    // leaves an extra level behind.
    uint32_t levels = MatrixStackCount();
    MatrixStackPush();
    MatrixStackIdentity();
    c.run();
    EXPECT_TRUE(Near(Top(), c.expect)) << c.name;
    MatrixStackPop();
    EXPECT_EQ(MatrixStackCount(), levels) << c.name;
  }
}

TEST(MatrixStackTest, PushTransformPopAndRows) {
  ASSERT_EQ(MatrixStackCount(), 1u);
  C34Matrix before = Top();
  MatrixStackPush();
  MatrixStackTranslate(C3Vector(1, 2, 3));
  C3Vector p(0, 0, 0);
  MatrixStackTransformPoint(p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.z, 3.0f);
  // The nines are markers: row 4 lies past the last row, 3, so the read must leave them untouched.
  // The write to row 4 must not reach row 3 either, which still reads 1.
  C3Vector row(9, 9, 9);
  MatrixStackGetRow(4, &row);
  EXPECT_EQ(row.x, 9.0f);
  MatrixStackSetRow(4, C3Vector(5, 5, 5));
  MatrixStackGetRow(3, &row);
  EXPECT_EQ(row.x, 1.0f);
  // Deep stacks grow and keep their levels: each new level starts as a copy of the one below
  // (across the storage growing), and each pop uncovers the level below unchanged.
  for (int i = 0; i < 40; ++i) {
    MatrixStackPush();
    EXPECT_EQ(Top().d0, 1.0f + (float)i) << "level " << i;
    EXPECT_EQ(Top().d2, 3.0f) << "level " << i;
    MatrixStackTranslate(C3Vector(1, 0, 0));
  }
  // Counts i from 39 down to 0. The top starts at d0 = 41, and the pop at i = 39 uncovers 40,
  // which is 1 + i.
  for (int i = 40; i-- > 0;) {
    MatrixStackPop();
    EXPECT_EQ(Top().d0, 1.0f + (float)i) << "level " << i;
  }
  MatrixStackGetRow(3, &row);
  EXPECT_EQ(row.z, 3.0f);
  MatrixStackPop();
  EXPECT_TRUE(Top() == before);
  EXPECT_EQ(MatrixStackCount(), 1u);
}

TEST(MatrixStackDeathTest, PopOfTheLastLevel) {
  EXPECT_DEATH(MatrixStackPop(), "stackCount > 1");
}
