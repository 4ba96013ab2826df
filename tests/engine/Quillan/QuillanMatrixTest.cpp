#include "Quillan/C22Matrix.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Quaternion.h"

#include <gtest/gtest.h>

#include <random>

using namespace NQuillan;

static_assert(sizeof(C34Matrix) == 48 && sizeof(C44Matrix) == 64);

namespace {

constexpr float kHalfPi = 1.5707964f;

void ExpectNear(const C3Vector& a, const C3Vector& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

template <class M>
void ExpectNearMatrix(const M& a, const M& b, float tol) {
  float x[sizeof(M) / 4], y[sizeof(M) / 4];
  std::memcpy(x, &a, sizeof a);
  std::memcpy(y, &b, sizeof b);
  for (size_t i = 0; i < sizeof(M) / 4; ++i)
    ASSERT_NEAR(x[i], y[i], tol) << "element " << i;
}

class RandomMatrices {
public:
  float     Angle()  { return std::uniform_real_distribution<float>(-3.0f, 3.0f)(m_rng); }
  float     Value()  { return std::uniform_real_distribution<float>(-10.0f, 10.0f)(m_rng); }
  float     Scale()  { return std::uniform_real_distribution<float>(0.2f, 5.0f)(m_rng); }
  C3Vector  Vector() { return C3Vector(Value(), Value(), Value()); }
  C3Vector  Axis()   {
    C3Vector v = Vector();
    v.Normalize();
    return v;
  }
  C34Matrix Rigid() {
    C34Matrix m;
    m.Rotation(Angle(), Axis(), true);
    m.Rotate(Angle(), Axis(), true);
    C3Vector d = Vector();
    m.d0 = d.x, m.d1 = d.y, m.d2 = d.z;
    return m;
  }
  C4Quaternion UnitQuaternion() {
    return C4Quaternion::FromAxisAngle(Angle(), Axis());
  }

private:
  std::mt19937 m_rng{12345};
};

}  // namespace

TEST(QuillanMatrix, IdentityByDefault) {
  C44Matrix m;
  EXPECT_EQ(m, C44Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  EXPECT_EQ(C34Matrix(), C34Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
  EXPECT_EQ(C33Matrix(), C33Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1));
  EXPECT_EQ(C22Matrix(), C22Matrix(1, 0, 0, 1));
}

TEST(QuillanMatrix, ElementArithmetic) {
  C34Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  C34Matrix b = a * 2.0f;
  EXPECT_EQ(b, C34Matrix(2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24));
  EXPECT_EQ(b - a, a);
  EXPECT_EQ(2.0f * a, b);
  EXPECT_EQ(b / 2.0f, a);
  EXPECT_EQ(a + 1.0f, C34Matrix(2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13));
  EXPECT_EQ(1.0f + a, a + 1.0f);
  EXPECT_EQ((a + 1.0f) - 1.0f, a);
  C34Matrix c = a;
  c += a;
  EXPECT_EQ(c, b);
  c -= a;
  EXPECT_EQ(c, a);
  c *= 2.0f;
  c /= 2.0f;
  EXPECT_EQ(c, a);
  EXPECT_NE(a, b);

  C44Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(m + m, m * 2.0f);
  EXPECT_EQ(m * C44Matrix(), m);
  EXPECT_EQ(C44Matrix() * m, m);
  EXPECT_EQ(m.Transpose().Transpose(), m);
  EXPECT_EQ(m.Transpose().a1, 5.0f);
}

TEST(QuillanMatrix, ProductAppliesTheLeftFirst) {
  C34Matrix move;
  move.d0 = 5;   // translate x by 5
  C34Matrix turn;
  turn.Rotation(kHalfPi, C3Vector(0, 0, 1), true);
  // move then turn: (1,0,0) -> (6,0,0) -> (0,6,0)
  ExpectNear(C3Vector(1, 0, 0) * (move * turn), C3Vector(0, 6, 0));
  ExpectNear(C3Vector(1, 0, 0) * (turn * move), C3Vector(5, 1, 0));
  // The 3x4 product equals the 4x4 product of the two 4x4 forms.
  RandomMatrices r;
  C34Matrix p = r.Rigid(), q = r.Rigid();
  C3Vector  v = r.Vector();
  ExpectNear(v * (p * q), (v * p) * q, 1e-4f);
}

TEST(QuillanMatrix, PointTransforms) {
  C34Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(C3Vector(1, 1, 1) * m, C3Vector(22, 26, 30));
  C3Vector v(1, 1, 1);
  C3Vector copy = (v *= m);
  EXPECT_EQ(v, C3Vector(22, 26, 30));
  EXPECT_EQ(copy, v);
  EXPECT_EQ(C4Vector(1, 1, 1, 2) * m, C4Vector(32, 37, 42, 2));
  EXPECT_EQ(m * C4Vector(1, 0, 0, 3), C4Vector(1, 4, 7, 13));

  // w is taken as 1 and never divided: d3 = 2 is ignored.
  C44Matrix h;
  h.d3 = 2.0f;
  EXPECT_EQ(C3Vector(1, 2, 3) * h, C3Vector(1, 2, 3));
  C44Matrix n(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(n * C3Vector(1, 0, 0), C3Vector(5, 13, 21));
  EXPECT_EQ(C4Vector(0, 0, 0, 1) * n, C4Vector(13, 14, 15, 16));
  EXPECT_EQ(n * C4Vector(0, 0, 0, 1), C4Vector(4, 8, 12, 16));
  C33Matrix t(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(t * C3Vector(1, 0, 0), C3Vector(1, 4, 7));
  EXPECT_EQ(C3Vector(1, 0, 0) * t, C3Vector(1, 2, 3));
}

TEST(QuillanMatrix, RotationAboutZ) {
  C34Matrix m;
  m.Rotation(kHalfPi, C3Vector(0, 0, 1), true);
  ExpectNear(C3Vector(1, 0, 0) * m, C3Vector(0, 1, 0), 1e-6f);
  C44Matrix h;
  h.Rotation(kHalfPi, C3Vector(0, 0, 2), false);
  ExpectNear(C3Vector(1, 0, 0) * h, C3Vector(0, 1, 0), 1e-6f);
  EXPECT_EQ(h.d3, 1.0f);
  EXPECT_EQ(h.a3, 0.0f);
  C33Matrix z;
  z.RotationZ(kHalfPi);
  ExpectNear(C3Vector(1, 0, 0) * z, C3Vector(0, 1, 0), 1e-6f);
  C22Matrix r;
  r.Rotation(kHalfPi);
  C2Vector p = C2Vector(1, 0) * r;
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
  // About x: y goes to z (right hand).
  m.Rotation(kHalfPi, C3Vector(1, 0, 0), true);
  ExpectNear(C3Vector(0, 1, 0) * m, C3Vector(0, 0, 1), 1e-6f);
}

TEST(QuillanMatrixDeathTest, NonUnitAxisWithUnitFlag) {
  C34Matrix m;
  EXPECT_DEATH(m.Rotation(1.0f, C3Vector(0, 0, 2), true), "CMath::fequal_\\(axis_.Mag\\(\\), 1.0f\\)");
}

TEST(QuillanMatrix, TranslateIsLocal) {
  C34Matrix m;
  m.Rotation(kHalfPi, C3Vector(0, 0, 1), true);
  m.Translate(C3Vector(1, 0, 0));
  ExpectNear(m.Translation(), C3Vector(0, 1, 0), 1e-6f);
  C44Matrix h;
  h.Rotation(kHalfPi, C3Vector(0, 0, 1), true);
  h.Translate(C3Vector(1, 0, 0));
  EXPECT_NEAR(h.d1, 1.0f, 1e-6f);
  EXPECT_EQ(h.d3, 1.0f);
}

TEST(QuillanMatrix, ScaleAndRotateCompose) {
  C34Matrix m;
  m.Scale(C3Vector(2, 3, 4));
  EXPECT_EQ(C3Vector(1, 1, 1) * m, C3Vector(2, 3, 4));
  m.Scale(0.5f);
  EXPECT_EQ(C3Vector(1, 1, 1) * m, C3Vector(1, 1.5f, 2));
  // Rotate applies the rotation first, in local space.
  C34Matrix s;
  s.Scale(C3Vector(2, 1, 1));
  s.Rotate(kHalfPi, C3Vector(0, 0, 1), true);
  ExpectNear(C3Vector(1, 0, 0) * s, C3Vector(0, 1, 0), 1e-6f);
  ExpectNear(C3Vector(0, 1, 0) * s, C3Vector(-2, 0, 0), 1e-6f);

  C33Matrix t;
  t.Scale(2, 3, 4);
  EXPECT_EQ(C3Vector(1, 1, 1) * t, C3Vector(2, 3, 4));
  t = C33Matrix();
  t.Scale2D(2, 3);
  t.Translate2D(C2Vector(1, 1));
  EXPECT_EQ(t.c0, 2.0f);
  EXPECT_EQ(t.c1, 3.0f);
  t.RotateZ(kHalfPi);
  EXPECT_NEAR(t.a0, 0.0f, 1e-6f);
  EXPECT_NEAR(t.a1, 3.0f, 1e-6f);
}

TEST(QuillanMatrix, QuaternionRotationMatchesSandwich) {
  RandomMatrices r;
  for (int i = 0; i < 50; ++i) {
    C4Quaternion q = r.UnitQuaternion();
    C3Vector     v = r.Vector();
    C4Quaternion p(0.0f, v.x, v.y, v.z);
    C4Quaternion s = q * p * q.Inverse();
    C34Matrix    m;
    m.Rotation(q);
    ExpectNear(v * m, C3Vector(s.x, s.y, s.z), 1e-4f);
    // Axis-angle and quaternion builders agree.
    float    angle;
    C3Vector axis;
    q.ToAxisAngle(angle, axis);
    C34Matrix n;
    n.Rotation(angle, axis, false);
    ExpectNearMatrix(m, n, 1e-5f);
  }
  C44Matrix h;
  h.Rotate(C4Quaternion::FromAxisAngle(kHalfPi, C3Vector(0, 0, 1)));
  ExpectNear(C3Vector(1, 0, 0) * h, C3Vector(0, 1, 0), 1e-6f);
}

TEST(QuillanMatrix, AffineInverseRigidAndScaled) {
  RandomMatrices r;
  for (int i = 0; i < 50; ++i) {
    C34Matrix m = r.Rigid();
    ExpectNearMatrix(m * m.AffineInverse(), C34Matrix(), 1e-4f);

    float     s  = r.Scale();
    C34Matrix ms = m;
    ms.Scale(s);
    ExpectNearMatrix(ms * ms.AffineInverse(s), C34Matrix(), 1e-4f);

    C3Vector  sv(r.Scale(), r.Scale(), r.Scale());
    C34Matrix mv = m;
    mv.Scale(sv);
    ExpectNearMatrix(mv * mv.AffineInverse(sv), C34Matrix(), 1e-4f);
    ExpectNearMatrix(mv.AffineInverse(sv) * mv, C34Matrix(), 1e-4f);

    C44Matrix h(mv.a0, mv.a1, mv.a2, 0, mv.b0, mv.b1, mv.b2, 0, mv.c0, mv.c1, mv.c2, 0, mv.d0, mv.d1, mv.d2, 1);
    ExpectNearMatrix(h * h.AffineInverse(sv), C44Matrix(), 1e-4f);
    C33Matrix l = mv.Linear();
    ExpectNearMatrix(l * l.AffineInverse(sv), C33Matrix(), 1e-4f);
  }
}

TEST(QuillanMatrix, AffineInverseRigidThreshold) {
  C34Matrix m;
  m.Scale(1.0000005f);
  // Within 2^-20 of 1: the plain transpose.
  EXPECT_EQ(m.AffineInverse(1.0000005f).a0, m.a0);
  // Beyond: divided by s^2.
  C34Matrix n;
  n.Scale(1.000002f);
  EXPECT_EQ(n.AffineInverse(1.000002f).a0, n.a0 * (1.0f / (1.000002f * 1.000002f)));
  EXPECT_NE(n.AffineInverse(1.000002f).a0, n.a0);
  C33Matrix t(2, 0, 0, 0, 2, 0, 0, 0, 2);
  EXPECT_EQ(t.AffineInverse(2.0f).a0, 0.5f);
  C44Matrix h;
  h.Scale(1.0000005f);
  EXPECT_EQ(h.AffineInverse(1.0000005f).a0, h.a0);
}

TEST(QuillanMatrix, DeterminantsAndInverses) {
  C33Matrix t(2, 0, 1, 1, 3, 2, 1, 1, 1);
  EXPECT_FLOAT_EQ(t.Determinant(), 2 * (3 - 2) - 0 + 1 * (1 - 3));
  EXPECT_EQ(t.Adjoint(), t.Cofactors().Transpose());
  C33Matrix s(2, 1, 0, 1, 3, 0, 0, 0, 1);
  ExpectNearMatrix(s * s.Inverse(s.Determinant()), C33Matrix(), 1e-6f);

  RandomMatrices r;
  for (int i = 0; i < 50; ++i) {
    C44Matrix m(r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), r.Value(),
                r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), r.Value(), r.Value());
    float det = m.Determinant();
    if (std::fabs(det) < 1.0f)
      continue;
    ExpectNearMatrix(m.Inverse(det) * m, C44Matrix(), 1e-3f);
  }
  // Cofactor expansion along row a equals the product of the diagonal for a triangular matrix.
  C44Matrix u(2, 1, 1, 1, 0, 3, 1, 1, 0, 0, 4, 1, 0, 0, 0, 5);
  EXPECT_FLOAT_EQ(u.Determinant(), 120.0f);
  EXPECT_EQ(u.Adjoint(), u.Cofactors().Transpose());
}

TEST(QuillanMatrix, SmallUniformScaleStillInverts) {
  // det = 0.005^4 is far below 2^-22, yet the matrix is perfectly conditioned.
  C44Matrix m;
  m = m * 0.005f;
  m.d3 = 0.005f;
  C44Matrix inv = m.Inverse(m.Determinant());
  EXPECT_NEAR(inv.a0, 200.0f, 1e-2f);
  C33Matrix t(0.001f, 0, 0, 0, 0.001f, 0, 0, 0, 0.001f);
  EXPECT_NEAR(t.Inverse(t.Determinant()).b1, 1000.0f, 1e-1f);
}

TEST(QuillanMatrixDeathTest, SingularInverseReports) {
  C44Matrix m(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_DEATH(m.Inverse(m.Determinant()), "CMath::fequal_\\(det, 0.0f\\) == false");
  C33Matrix z(0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_DEATH(z.Inverse(0.0f), "CMath::fequal_\\(det, 0.0f\\) == false");
}

TEST(QuillanMatrix, EulerRoundTrips) {
  using Builder = C33Matrix (*)(float, float, float);
  using Splitter = bool (C33Matrix::*)(float&, float&, float&) const;
  struct { const char* name; Builder build; Splitter split; } orders[] = {
      {"XYZ", &C33Matrix::FromEulerXYZ, &C33Matrix::ToEulerXYZ},
      {"XZY", &C33Matrix::FromEulerXZY, &C33Matrix::ToEulerXZY},
      {"YXZ", &C33Matrix::FromEulerYXZ, &C33Matrix::ToEulerYXZ},
      {"YZX", &C33Matrix::FromEulerYZX, &C33Matrix::ToEulerYZX},
      {"ZXY", &C33Matrix::FromEulerZXY, &C33Matrix::ToEulerZXY},
      {"ZYX", &C33Matrix::FromEulerAngles, &C33Matrix::ToEulerZYX}};
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> angle(-1.5f, 1.5f);
  for (const auto& o : orders) {
    for (int i = 0; i < 200; ++i) {
      float a = angle(rng), b = angle(rng), c = angle(rng), p, q, s;
      C33Matrix m = o.build(a, b, c);
      ASSERT_TRUE((m.*o.split)(p, q, s)) << o.name;
      ASSERT_NEAR(p, a, 2e-4f) << o.name;
      ASSERT_NEAR(q, b, 2e-4f) << o.name;
      ASSERT_NEAR(s, c, 2e-4f) << o.name;
    }
    // Gimbal lock: false, third angle 0, and the recovered angles rebuild the same matrix.
    for (float middle : {kHalfPi, -kHalfPi}) {
      float p, q, s;
      C33Matrix m = o.build(0.3f, middle, 0.0f);
      EXPECT_FALSE((m.*o.split)(p, q, s)) << o.name;
      EXPECT_EQ(q, middle) << o.name;
      EXPECT_EQ(s, 0.0f) << o.name;
      ExpectNearMatrix(o.build(p, q, s), m, 1e-5f);
    }
  }
  float p, q, s;
  EXPECT_TRUE(C33Matrix::FromEulerXYZ(0.1f, 0.2f, 0.3f).ToEulerXYZ(p, q, s));
  EXPECT_NEAR(p, 0.1f, 1e-6f);
  EXPECT_NEAR(q, 0.2f, 1e-6f);
  EXPECT_NEAR(s, 0.3f, 1e-6f);
}

TEST(QuillanMatrix, EulerOrderTurnsTheLastAngleFirst) {
  // Z Y X with only x and z set: a row vector turns about x first, then about z.
  C33Matrix m = C33Matrix::FromEulerAngles(kHalfPi, 0.0f, kHalfPi);
  ExpectNear(C3Vector(0, 1, 0) * m, C3Vector(0, 0, 1), 1e-6f);   // x turn: y -> z; z turn keeps z
  ExpectNear(C3Vector(0, 0, 1) * m, C3Vector(1, 0, 0), 1e-6f);   // x turn: z -> -y; z turn: -y -> x
}
