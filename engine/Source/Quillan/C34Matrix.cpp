// 3x4 placement matrices.
#include "Quillan/C34Matrix.h"

#include "Quillan/QuillanInt.h"

namespace NQuillan {

namespace {
constexpr float s_rigidTolerance = 1.0f / 1048576.0f;   // 2^-20
}

C34Matrix::C34Matrix() : a0(1), a1(0), a2(0), b0(0), b1(1), b2(0), c0(0), c1(0), c2(1), d0(0), d1(0), d2(0) {}

C34Matrix::C34Matrix(float a0_, float a1_, float a2_, float b0_, float b1_, float b2_, float c0_, float c1_,
                     float c2_, float d0_, float d1_, float d2_)
    : a0(a0_), a1(a1_), a2(a2_), b0(b0_), b1(b1_), b2(b2_), c0(c0_), c1(c1_), c2(c2_), d0(d0_), d1(d1_), d2(d2_) {}

C34Matrix::C34Matrix(const C33Matrix& r, const C3Vector& d) : d0(d.x), d1(d.y), d2(d.z) { SetLinear(r); }

void C34Matrix::SetLinear(const C33Matrix& r) {
  a0 = r.a0, a1 = r.a1, a2 = r.a2;
  b0 = r.b0, b1 = r.b1, b2 = r.b2;
  c0 = r.c0, c1 = r.c1, c2 = r.c2;
}

// ---- arithmetic ----------------------------------------------------------------------------------
bool      C34Matrix::operator==(const C34Matrix& m) const { return ElementsEqual(*this, m); }
C34Matrix C34Matrix::operator+(const C34Matrix& m) const { return ElementWise(*this, m, [](float a, float b) { return a + b; }); }
C34Matrix C34Matrix::operator-(const C34Matrix& m) const { return ElementWise(*this, m, [](float a, float b) { return a - b; }); }
C34Matrix C34Matrix::operator+(float s) const { return ElementMap(*this, [s](float e) { return e + s; }); }
C34Matrix C34Matrix::operator-(float s) const { return ElementMap(*this, [s](float e) { return e - s; }); }
C34Matrix C34Matrix::operator*(float s) const { return ElementMap(*this, [s](float e) { return e * s; }); }

C34Matrix C34Matrix::operator*(const C34Matrix& m) const {
  return C34Matrix(a0 * m.a0 + a1 * m.b0 + a2 * m.c0, a0 * m.a1 + a1 * m.b1 + a2 * m.c1,
                   a0 * m.a2 + a1 * m.b2 + a2 * m.c2,
                   b0 * m.a0 + b1 * m.b0 + b2 * m.c0, b0 * m.a1 + b1 * m.b1 + b2 * m.c1,
                   b0 * m.a2 + b1 * m.b2 + b2 * m.c2,
                   c0 * m.a0 + c1 * m.b0 + c2 * m.c0, c0 * m.a1 + c1 * m.b1 + c2 * m.c1,
                   c0 * m.a2 + c1 * m.b2 + c2 * m.c2,
                   d0 * m.a0 + d1 * m.b0 + d2 * m.c0 + m.d0, d0 * m.a1 + d1 * m.b1 + d2 * m.c1 + m.d1,
                   d0 * m.a2 + d1 * m.b2 + d2 * m.c2 + m.d2);
}

C4Vector operator*(const C4Vector& v, const C34Matrix& m) {
  return C4Vector(v.x * m.a0 + v.y * m.b0 + v.z * m.c0 + v.w * m.d0,
                  v.x * m.a1 + v.y * m.b1 + v.z * m.c1 + v.w * m.d1,
                  v.x * m.a2 + v.y * m.b2 + v.z * m.c2 + v.w * m.d2, v.w);
}

C4Vector operator*(const C34Matrix& m, const C4Vector& v) {
  return C4Vector(m.a0 * v.x + m.a1 * v.y + m.a2 * v.z, m.b0 * v.x + m.b1 * v.y + m.b2 * v.z,
                  m.c0 * v.x + m.c1 * v.y + m.c2 * v.z, m.d0 * v.x + m.d1 * v.y + m.d2 * v.z + v.w);
}

// ---- builders ----------------------------------------------------------------------------------
void C34Matrix::Rotation(float angle, const C3Vector& axis, bool axisIsUnit) {
  C33Matrix r;
  r.Rotation(angle, axis, axisIsUnit);
  *this = C34Matrix(r, C3Vector(0.0f));
}

void C34Matrix::Rotation(const C4Quaternion& q) {
  C33Matrix r;
  r.Rotation(q);
  *this = C34Matrix(r, C3Vector(0.0f));
}

// Rotation * M keeps d: the rotation has no translation.
void C34Matrix::Rotate(float angle, const C3Vector& axis, bool axisIsUnit) {
  C33Matrix r;
  r.Rotation(angle, axis, axisIsUnit);
  SetLinear(r * Linear());
}

void C34Matrix::Rotate(const C4Quaternion& q) {
  C33Matrix r;
  r.Rotation(q);
  SetLinear(r * Linear());
}

void C34Matrix::Translate(const C3Vector& v) {
  d0 += v.x * a0 + v.y * b0 + v.z * c0;
  d1 += v.x * a1 + v.y * b1 + v.z * c1;
  d2 += v.x * a2 + v.y * b2 + v.z * c2;
}

void C34Matrix::Scale(const C3Vector& s) {
  a0 *= s.x, a1 *= s.x, a2 *= s.x;
  b0 *= s.y, b1 *= s.y, b2 *= s.y;
  c0 *= s.z, c1 *= s.z, c2 *= s.z;
}

void C34Matrix::Scale(float f) { Scale(C3Vector(f)); }

// ---- inverses ----------------------------------------------------------------------------------
// d' = -d * R'.
C34Matrix C34Matrix::WithInverseLinear(const C33Matrix& inverse) const {
  C3Vector d = -Translation() * inverse;
  return C34Matrix(inverse, d);
}

C34Matrix C34Matrix::AffineInverse() const { return WithInverseLinear(Linear().Transpose()); }

C34Matrix C34Matrix::AffineInverse(float s) const {
  if (std::fabs(s - 1.0f) < s_rigidTolerance)
    return AffineInverse();
  return WithInverseLinear(Linear().Transpose() * (1.0f / (s * s)));
}

C34Matrix C34Matrix::AffineInverse(const C3Vector& s) const { return WithInverseLinear(Linear().AffineInverse(s)); }

}  // namespace NQuillan
