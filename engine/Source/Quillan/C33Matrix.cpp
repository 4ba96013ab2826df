// 3x3 matrices: rotations, inverses, 2-D helpers and Euler angles.
#include "Quillan/C33Matrix.h"

#include "Quillan/QuillanInt.h"

namespace NQuillan {

namespace {

constexpr float s_rigidTolerance = 1.0f / 1048576.0f;   // 2^-20

float CosOf(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }
float SinOf(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }

// Column-convention rotations about the three axes.
C33Matrix ColumnRx(float t) {
  float c = CosOf(t), s = SinOf(t);
  return C33Matrix(1, 0, 0, 0, c, -s, 0, s, c);
}

C33Matrix ColumnRy(float t) {
  float c = CosOf(t), s = SinOf(t);
  return C33Matrix(c, 0, s, 0, 1, 0, -s, 0, c);
}

C33Matrix ColumnRz(float t) {
  float c = CosOf(t), s = SinOf(t);
  return C33Matrix(c, -s, 0, s, c, 0, 0, 0, 1);
}

// The column matrix P * Q * S stored transposed for row vectors.
C33Matrix EulerOf(const C33Matrix& p, const C33Matrix& q, const C33Matrix& s) {
  return (p * q * s).Transpose();
}

// asin of the element that carries +-sin q; false at gimbal lock, where q is +-pi/2.
bool MiddleAngle(float sinq, float& q) {
  if (sinq >= 1.0f) {
    q = CMath::s_halfPi;
    return false;
  }
  if (sinq <= -1.0f) {
    q = -CMath::s_halfPi;
    return false;
  }
  q = std::asin(sinq);
  return true;
}

float Det3(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1, float c2) {
  return a0 * b1 * c2 + a1 * b2 * c0 + a2 * b0 * c1 - a2 * b1 * c0 - a1 * b0 * c2 - a0 * b2 * c1;
}

float RowLength(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

// ---- construction and arithmetic -------------------------------------------------------------------
C33Matrix::C33Matrix() : a0(1), a1(0), a2(0), b0(0), b1(1), b2(0), c0(0), c1(0), c2(1) {}

C33Matrix::C33Matrix(float a0_, float a1_, float a2_, float b0_, float b1_, float b2_, float c0_, float c1_,
                     float c2_)
    : a0(a0_), a1(a1_), a2(a2_), b0(b0_), b1(b1_), b2(b2_), c0(c0_), c1(c1_), c2(c2_) {}

C33Matrix C33Matrix::operator*(const C33Matrix& m) const {
  return C33Matrix(a0 * m.a0 + a1 * m.b0 + a2 * m.c0, a0 * m.a1 + a1 * m.b1 + a2 * m.c1,
                   a0 * m.a2 + a1 * m.b2 + a2 * m.c2, b0 * m.a0 + b1 * m.b0 + b2 * m.c0,
                   b0 * m.a1 + b1 * m.b1 + b2 * m.c1, b0 * m.a2 + b1 * m.b2 + b2 * m.c2,
                   c0 * m.a0 + c1 * m.b0 + c2 * m.c0, c0 * m.a1 + c1 * m.b1 + c2 * m.c1,
                   c0 * m.a2 + c1 * m.b2 + c2 * m.c2);
}

C33Matrix C33Matrix::operator*(float s) const { return ElementMap(*this, [s](float e) { return e * s; }); }
C33Matrix C33Matrix::operator+(const C33Matrix& m) const { return ElementWise(*this, m, [](float a, float b) { return a + b; }); }
C33Matrix C33Matrix::operator-(const C33Matrix& m) const { return ElementWise(*this, m, [](float a, float b) { return a - b; }); }
bool      C33Matrix::operator==(const C33Matrix& m) const { return ElementsEqual(*this, m); }

C3Vector operator*(const C3Vector& v, const C33Matrix& m) {
  return C3Vector(v.x * m.a0 + v.y * m.b0 + v.z * m.c0, v.x * m.a1 + v.y * m.b1 + v.z * m.c1,
                  v.x * m.a2 + v.y * m.b2 + v.z * m.c2);
}

C3Vector operator*(const C33Matrix& m, const C3Vector& v) {
  return C3Vector(m.a0 * v.x + m.a1 * v.y + m.a2 * v.z, m.b0 * v.x + m.b1 * v.y + m.b2 * v.z,
                  m.c0 * v.x + m.c1 * v.y + m.c2 * v.z);
}

// ---- builders ----------------------------------------------------------------------------------
void C33Matrix::Rotation(float angle, const C3Vector& axis, bool axisIsUnit) {
  C3Vector axis_ = axis;
  if (!axisIsUnit)
    axis_ *= 1.0f / CMath::sqrt(axis_.SquaredMag());
  YASSERT(CMath::fequal_(axis_.Mag(), 1.0f));
  float x = axis_.x, y = axis_.y, z = axis_.z;
  float c = CosOf(angle), s = SinOf(angle), t = 1.0f - c;
  *this = C33Matrix(c + x * x * t, x * y * t + z * s, x * z * t - y * s,
                    x * y * t - z * s, c + y * y * t, y * z * t + x * s,
                    x * z * t + y * s, y * z * t - x * s, c + z * z * t);
}

void C33Matrix::Rotation(const C4Quaternion& q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  *this = C33Matrix(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
                    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y));
}

void C33Matrix::Rotate(float angle, const C3Vector& axis, bool axisIsUnit) {
  C33Matrix r;
  r.Rotation(angle, axis, axisIsUnit);
  *this = r * *this;
}

void C33Matrix::Rotate(const C4Quaternion& q) {
  C33Matrix r;
  r.Rotation(q);
  *this = r * *this;
}

void C33Matrix::RotationZ(float angle) {
  float c = CosOf(angle), s = SinOf(angle);
  *this = C33Matrix(c, s, 0, -s, c, 0, 0, 0, 1);
}

void C33Matrix::RotateZ(float angle) {
  C33Matrix r;
  r.RotationZ(angle);
  *this = r * *this;
}

void C33Matrix::Scale(const C3Vector& s) { Scale(s.x, s.y, s.z); }
void C33Matrix::Scale(float f) { Scale(f, f, f); }

void C33Matrix::Scale(float sa, float sb, float sc) {
  a0 *= sa, a1 *= sa, a2 *= sa;
  b0 *= sb, b1 *= sb, b2 *= sb;
  c0 *= sc, c1 *= sc, c2 *= sc;
}

void C33Matrix::Translate2D(const C2Vector& v) {
  c0 += v.x * a0 + v.y * b0;
  c1 += v.x * a1 + v.y * b1;
}

void C33Matrix::Scale2D(float sx, float sy) {
  a0 *= sx, a1 *= sx;
  b0 *= sy, b1 *= sy;
}

// ---- inverses ----------------------------------------------------------------------------------
float C33Matrix::Determinant() const { return Det3(a0, a1, a2, b0, b1, b2, c0, c1, c2); }

C33Matrix C33Matrix::Cofactors() const {
  return C33Matrix(b1 * c2 - b2 * c1, -(b0 * c2 - b2 * c0), b0 * c1 - b1 * c0,
                   -(a1 * c2 - a2 * c1), a0 * c2 - a2 * c0, -(a0 * c1 - a1 * c0),
                   a1 * b2 - a2 * b1, -(a0 * b2 - a2 * b0), a0 * b1 - a1 * b0);
}

C33Matrix C33Matrix::Adjoint() const { return Cofactors().Transpose(); }

// Singular when |det| is small against the product of the row lengths (Hadamard's bound), so a
// uniformly scaled matrix still inverts.
C33Matrix C33Matrix::Inverse(float det) const {
  float bound = CMath::s_epsilon * RowLength(a0, a1, a2) * RowLength(b0, b1, b2) * RowLength(c0, c1, c2);
  YASSERTTEXT(std::fabs(det) > bound, "CMath::fequal_(det, 0.0f) == false");
  return Adjoint() * (1.0f / det);
}

C33Matrix C33Matrix::Transpose() const { return C33Matrix(a0, b0, c0, a1, b1, c1, a2, b2, c2); }

C33Matrix C33Matrix::AffineInverse(float s) const {
  if (std::fabs(s - 1.0f) < s_rigidTolerance)
    return Transpose();
  return Transpose() * (1.0f / (s * s));
}

// M = diag(s) * Q: the inverse is Q^T * diag(1/s), element (i, j) = M(j, i) / s_j^2.
C33Matrix C33Matrix::AffineInverse(const C3Vector& s) const {
  C33Matrix r = Transpose();
  float     u0 = 1.0f / (s.x * s.x), u1 = 1.0f / (s.y * s.y), u2 = 1.0f / (s.z * s.z);
  r.a0 *= u0, r.a1 *= u1, r.a2 *= u2;
  r.b0 *= u0, r.b1 *= u1, r.b2 *= u2;
  r.c0 *= u0, r.c1 *= u1, r.c2 *= u2;
  return r;
}

// ---- Euler angles ------------------------------------------------------------------------------
C33Matrix C33Matrix::FromEulerXYZ(float p, float q, float s) { return EulerOf(ColumnRx(p), ColumnRy(q), ColumnRz(s)); }
C33Matrix C33Matrix::FromEulerXZY(float p, float q, float s) { return EulerOf(ColumnRx(p), ColumnRz(q), ColumnRy(s)); }
C33Matrix C33Matrix::FromEulerYXZ(float p, float q, float s) { return EulerOf(ColumnRy(p), ColumnRx(q), ColumnRz(s)); }
C33Matrix C33Matrix::FromEulerYZX(float p, float q, float s) { return EulerOf(ColumnRy(p), ColumnRz(q), ColumnRx(s)); }
C33Matrix C33Matrix::FromEulerZXY(float p, float q, float s) { return EulerOf(ColumnRz(p), ColumnRx(q), ColumnRy(s)); }
C33Matrix C33Matrix::FromEulerAngles(float p, float q, float s) { return EulerOf(ColumnRz(p), ColumnRy(q), ColumnRx(s)); }

bool C33Matrix::ToEulerXYZ(float& p, float& q, float& s) const {
  if (!MiddleAngle(c0, q)) {
    p = std::atan2(a1, b1) * (c0 < 0.0f ? -1.0f : 1.0f);
    s = 0.0f;
    return false;
  }
  p = std::atan2(-c1, c2);
  s = std::atan2(-b0, a0);
  return true;
}

bool C33Matrix::ToEulerXZY(float& p, float& q, float& s) const {
  if (!MiddleAngle(-b0, q)) {
    p = std::atan2(-c1, c2);
    s = 0.0f;
    return false;
  }
  p = std::atan2(b2, b1);
  s = std::atan2(c0, a0);
  return true;
}

bool C33Matrix::ToEulerYXZ(float& p, float& q, float& s) const {
  if (!MiddleAngle(-c1, q)) {
    p = std::atan2(-a2, a0);
    s = 0.0f;
    return false;
  }
  p = std::atan2(c0, c2);
  s = std::atan2(a1, b1);
  return true;
}

bool C33Matrix::ToEulerYZX(float& p, float& q, float& s) const {
  if (!MiddleAngle(a1, q)) {
    p = std::atan2(c0, c2);
    s = 0.0f;
    return false;
  }
  p = std::atan2(-a2, a0);
  s = std::atan2(-c1, b1);
  return true;
}

bool C33Matrix::ToEulerZXY(float& p, float& q, float& s) const {
  if (!MiddleAngle(b2, q)) {
    p = std::atan2(a1, a0);
    s = 0.0f;
    return false;
  }
  p = std::atan2(-b0, b1);
  s = std::atan2(-a2, c2);
  return true;
}

bool C33Matrix::ToEulerZYX(float& p, float& q, float& s) const {
  if (!MiddleAngle(-a2, q)) {
    p = std::atan2(-b0, b1);
    s = 0.0f;
    return false;
  }
  p = std::atan2(a1, a0);
  s = std::atan2(b2, c2);
  return true;
}

}  // namespace NQuillan
