/*
 * Checks quaternion algebra, conversions and interpolation against hand-computed values. The
 * helpers compare in two ways: component by component, where the sign matters, or as rotations,
 * where q and -q count as equal. The constructor takes w first while Set takes it last, so a row
 * of four numbers reads differently in each. Most interpolation cases turn about z alone, so the
 * expected result is simply another angle.
 */
#include "Quillan/C33Matrix.h"
#include "Quillan/C4Quaternion.h"

#include <gtest/gtest.h>

#include <random>

using namespace NQuillan;

namespace {

constexpr float kHalfPi = 1.5707964f;

// Sign-sensitive: a result that comes back as -q fails here though it rotates identically. Use
// SameRotation where either sign is acceptable.
void ExpectNearQ(const C4Quaternion& a, const C4Quaternion& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

// Equal as rotations: q or -q.
bool SameRotation(const C4Quaternion& a, const C4Quaternion& b, float tol) {
  // Both inputs must be unit length, or the dot product says nothing about the angle. It is the
  // cosine of half the angle between the rotations, so a tolerance of 1e-5 admits about 0.009
  // radians.
  return std::fabs(std::fabs(C4Quaternion::Dot(a, b)) - 1.0f) < tol;
}

C4Quaternion AboutZ(float angle) { return C4Quaternion::FromAxisAngle(angle, C3Vector(0, 0, 1)); }

}  // namespace

TEST(QuillanQuaternion, ConstructorOrderAndSet) {
  C4Quaternion q(1, 0, 0, 0);
  EXPECT_EQ(q, C4Quaternion());
  EXPECT_EQ(q.w, 1.0f);
  C4Quaternion r(4, 1, 2, 3);
  EXPECT_EQ(r.x, 1.0f);
  EXPECT_EQ(r.w, 4.0f);
  C4Quaternion s;
  s.Set(1, 2, 3, 4);
  EXPECT_EQ(s, r);
}

TEST(QuillanQuaternion, Algebra) {
  C4Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
  EXPECT_EQ(C4Quaternion::Multiply(i, j), k);
  // The product does not commute: swapping i and j flips the sign of k.
  EXPECT_EQ(j * i, -k);
  EXPECT_EQ(i * i, C4Quaternion(-1, 0, 0, 0));
  C4Quaternion q(4, 1, 2, 3);
  EXPECT_EQ(q.Conjugate(), C4Quaternion(4, -1, -2, -3));
  // 16 + 1 + 4 + 9 = 30, so the inverse below must also divide the conjugate by 30, not just
  // negate x, y and z.
  EXPECT_EQ(q.SquaredNorm(), 30.0f);
  ExpectNearQ(q * q.Inverse(), C4Quaternion());
  EXPECT_TRUE(AboutZ(1.0f).IsUnit());
  EXPECT_FALSE(C4Quaternion(1.001f, 0, 0, 0).IsUnit());
  // The squared norm is compared: 1 + 2^-23 in the norm is 1 + 2^-22 squared.
  EXPECT_TRUE(C4Quaternion(1.0f + std::ldexp(1.0f, -24), 0, 0, 0).IsUnit());
}

TEST(QuillanQuaternionDeathTest, ZeroNormInverse) {
  // The pattern is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(C4Quaternion(0, 0, 0, 0).Inverse(), "cannot invert an invalid \\(zero-norm\\) quaternion");
  EXPECT_DEATH(C4Quaternion::FromAxisAngle(1.0f, C3Vector(0, 0, 2)), "CMath::fequal_\\(mag, 1.0f\\)");
  // Only q0 has a norm other than 1, so the message must name q0.
  C4Quaternion bad(2, 0, 0, 0);
  C4Quaternion a, b;
  EXPECT_DEATH(C4Quaternion::SquadControl(bad, C4Quaternion(), C4Quaternion(), a, b), "q0.IsUnit\\(\\)");
}

TEST(QuillanQuaternion, AxisAngle) {
  float    angle;
  C3Vector axis;
  // A zero rotation has no axis of its own; (1, 0, 0) is the agreed answer.
  C4Quaternion().ToAxisAngle(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, C3Vector(1, 0, 0));
  C4Quaternion q = C4Quaternion::FromAxisAngle(1.25f, C3Vector(0, 0.6f, 0.8f));
  q.ToAxisAngle(angle, axis);
  EXPECT_NEAR(angle, 1.25f, 1e-6f);
  EXPECT_NEAR(axis.y, 0.6f, 1e-6f);
  EXPECT_NEAR(axis.z, 0.8f, 1e-6f);
}

TEST(QuillanQuaternion, ExpAndLog) {
  // Exp reads only the vector part: w = 7 is ignored, and a zero vector part gives the identity.
  EXPECT_EQ(C4Quaternion(7, 0, 0, 0).Exp(), C4Quaternion());
  EXPECT_EQ(C4Quaternion().Log(), C4Quaternion(0, 0, 0, 0));
  C4Quaternion q = C4Quaternion::FromAxisAngle(1.2f, C3Vector(0.6f, 0, 0.8f));
  C4Quaternion l = q.Log();
  EXPECT_EQ(l.w, 0.0f);
  EXPECT_NEAR(l.x, 0.6f * 0.6f, 1e-6f);   // half angle times the axis
  ExpectNearQ(l.Exp(), q);
}

TEST(QuillanQuaternion, SlerpCases) {
  C4Quaternion a = C4Quaternion::FromAxisAngle(0.7f, C3Vector(0, 1, 0));
  // Both ends are the same rotation, so the angle between them is zero and the usual division by
  // its sine would be 0 / 0.
  for (float t : {0.0f, 0.3f, 1.0f}) {
    EXPECT_EQ(C4Quaternion::Slerp(a, t, a), a);
    EXPECT_EQ(C4Quaternion::Slerp(a, t, -a), a);
  }
  ExpectNearQ(C4Quaternion::Slerp(C4Quaternion(), 0.5f, AboutZ(kHalfPi)), AboutZ(kHalfPi / 2));
  // a . b < 0: the shorter arc ends at -b.
  C4Quaternion b = -AboutZ(0.5f);
  // The dot product is -cos(0.25), about -0.97, so the end is negated first and t = 1 yields -b
  // instead of b.
  ExpectNearQ(C4Quaternion::Slerp(C4Quaternion(), 1.0f, b), -b);
  ExpectNearQ(C4Quaternion::Slerp(C4Quaternion(), 0.0f, b), C4Quaternion());
}

TEST(QuillanQuaternion, SquadAndControls) {
  C4Quaternion q0 = AboutZ(0.0f), q1 = AboutZ(0.4f), q2 = AboutZ(0.8f);
  C4Quaternion sIn, sOut;
  C4Quaternion::SquadControl(q0, q1, q2, sIn, sOut);
  EXPECT_EQ(sIn, sOut);
  // Evenly spaced keys about one axis: the tangent is zero, the control is the key.
  ExpectNearQ(sIn, q1);
  C4Quaternion::SquadControlPair(q0, q1, q2, sIn, sOut);
  ExpectNearQ(sIn, q1);
  ExpectNearQ(sOut, q1);
  // With the controls equal to the keys, the midpoint is (0.4 + 0.8) / 2 = 0.6.
  ExpectNearQ(C4Quaternion::Squad(q1, 0.5f, q1, q2, q2), AboutZ(0.6f), 1e-4f);

  // Uneven keys: the pair is q1 e^T and q1 e^-T.
  C4Quaternion u2 = C4Quaternion::FromAxisAngle(1.0f, C3Vector(0, 1, 0));
  C4Quaternion::SquadControlPair(q0, q1, u2, sIn, sOut);
  // Removing q1 leaves e^T and e^-T, whose product is the identity whatever T is.
  ExpectNearQ((q1.Conjugate() * sIn) * (q1.Conjugate() * sOut), C4Quaternion(), 1e-5f);

  // TCB with zero tension, continuity and bias at even times is the Catmull-Rom tangent.
  C4Quaternion first, second;
  C4Quaternion::TcbControl(q0, q1, q2, 0, 1, 2, 0, 0, 0, first, second);
  ExpectNearQ(first, q1, 1e-5f);
  ExpectNearQ(second, q1, 1e-5f);
  C4Quaternion::TcbControl(q0, q1, q2, 0, 1, 2, 1, 0, 0, first, second);
  EXPECT_TRUE(first.IsUnit());
  EXPECT_TRUE(second.IsUnit());
}

TEST(QuillanQuaternion, FromC33MatrixEveryBranch) {
  // The trace is 1 + 2 cos(angle): about 2.76 at 0.5 but -0.98 at 3.0, where the largest diagonal
  // element decides. Each axis has unit length, as FromAxisAngle demands.
  struct { const char* branch; float angle; C3Vector axis; } rows[] = {
      {"trace > 0", 0.5f, C3Vector(0.6f, 0, 0.8f)},
      {"x largest", 3.0f, C3Vector(1, 0, 0)},
      {"y largest", 3.0f, C3Vector(0, 1, 0)},
      {"z largest", 3.0f, C3Vector(0, 0, 1)},
      {"half turn mixed", 3.14159f, C3Vector(0.48f, 0.6f, 0.64f)}};
  for (const auto& r : rows) {
    C4Quaternion q = C4Quaternion::FromAxisAngle(r.angle, r.axis);
    C33Matrix    m;
    m.Rotation(q);
    C4Quaternion back = C4Quaternion::FromC33Matrix(m);
    EXPECT_TRUE(SameRotation(back, q, 1e-5f)) << r.branch;
    C33Matrix again;
    again.Rotation(back);
    // One vector goes through both matrices, which tests the rotation itself and is blind to the
    // quaternion's sign.
    C3Vector v(0.3f, -1.2f, 2.0f), a = v * m, b = v * again;
    EXPECT_NEAR(a.x, b.x, 1e-5f) << r.branch;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << r.branch;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << r.branch;
  }
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < 200; ++i) {
    C3Vector axis(u(rng), u(rng), u(rng));
    axis.Normalize();
    // Angles run over nearly a half turn in both directions, so positive and negative traces both
    // occur.
    C4Quaternion q = C4Quaternion::FromAxisAngle(3.14f * u(rng), axis);
    C33Matrix    m;
    m.Rotation(q);
    ASSERT_TRUE(SameRotation(C4Quaternion::FromC33Matrix(m), q, 1e-5f));
  }
}
