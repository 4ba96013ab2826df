// 4x4 matrices.
#include "Quillan/C44Matrix.h"

#include "Quillan/QuillanInt.h"

namespace NQuillan {

namespace {

// Implements 4x4 matrix algebra in which points are mainly row vectors and row d carries the
// translation. Rotations are built as a 3x3 matrix and copied into the upper-left block, while
// Translate and Scale edit the rows directly. The general inverse goes from cofactors to adjoint
// to a division by a determinant the caller supplies. The affine inverses take a cheaper path:
// each inverts the 3x3 block by its own rule and lets WithInverseLinear derive the matching
// translation.
constexpr float s_rigidTolerance = 1.0f / 1048576.0f;   // 2^-20

float Det3(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1, float c2) {
  // Rule of Sarrus: three products along the falling diagonals minus three along the rising ones.
  return a0 * b1 * c2 + a1 * b2 * c0 + a2 * b0 * c1 - a2 * b1 * c0 - a1 * b0 * c2 - a0 * b2 * c1;
}

float RowLength(float x, float y, float z, float w) { return std::sqrt(x * x + y * y + z * z + w * w); }

}  // namespace

C44Matrix::C44Matrix()
    : a0(1), a1(0), a2(0), a3(0), b0(0), b1(1), b2(0), b3(0), c0(0), c1(0), c2(1), c3(0), d0(0), d1(0), d2(0), d3(1) {}

C44Matrix::C44Matrix(float a0_, float a1_, float a2_, float a3_, float b0_, float b1_, float b2_, float b3_,
                     float c0_, float c1_, float c2_, float c3_, float d0_, float d1_, float d2_, float d3_)
    : a0(a0_), a1(a1_), a2(a2_), a3(a3_), b0(b0_), b1(b1_), b2(b2_), b3(b3_),
      c0(c0_), c1(c1_), c2(c2_), c3(c3_), d0(d0_), d1(d1_), d2(d2_), d3(d3_) {}

void C44Matrix::SetLinear(const C33Matrix& r) {
  // Writes nine elements only; column 3 and row d keep what they held, so callers start from an
  // identity matrix.
  a0 = r.a0, a1 = r.a1, a2 = r.a2;
  b0 = r.b0, b1 = r.b1, b2 = r.b2;
  c0 = r.c0, c1 = r.c1, c2 = r.c2;
}

// ---- arithmetic ----------------------------------------------------------------------------------
bool      C44Matrix::operator==(const C44Matrix& m) const { return ElementsEqual(*this, m); }
C44Matrix C44Matrix::operator+(const C44Matrix& m) const { return ElementWise(*this, m, [](float a, float b) { return a + b; }); }
C44Matrix C44Matrix::operator-(const C44Matrix& m) const { return ElementWise(*this, m, [](float a, float b) { return a - b; }); }
C44Matrix C44Matrix::operator+(float s) const { return ElementMap(*this, [s](float e) { return e + s; }); }
C44Matrix C44Matrix::operator-(float s) const { return ElementMap(*this, [s](float e) { return e - s; }); }
// Scales all sixteen elements, d3 included, as Inverse needs; Scale is the one that resizes a
// transform.
C44Matrix C44Matrix::operator*(float s) const { return ElementMap(*this, [s](float e) { return e * s; }); }

C44Matrix C44Matrix::operator*(const C44Matrix& m) const {
  // Each element is a row of this matrix times a column of m. For row vectors v * (A * B) equals
  // (v * A) * B, so the left factor acts first.
  return C44Matrix(
      a0 * m.a0 + a1 * m.b0 + a2 * m.c0 + a3 * m.d0, a0 * m.a1 + a1 * m.b1 + a2 * m.c1 + a3 * m.d1,
      a0 * m.a2 + a1 * m.b2 + a2 * m.c2 + a3 * m.d2, a0 * m.a3 + a1 * m.b3 + a2 * m.c3 + a3 * m.d3,
      b0 * m.a0 + b1 * m.b0 + b2 * m.c0 + b3 * m.d0, b0 * m.a1 + b1 * m.b1 + b2 * m.c1 + b3 * m.d1,
      b0 * m.a2 + b1 * m.b2 + b2 * m.c2 + b3 * m.d2, b0 * m.a3 + b1 * m.b3 + b2 * m.c3 + b3 * m.d3,
      c0 * m.a0 + c1 * m.b0 + c2 * m.c0 + c3 * m.d0, c0 * m.a1 + c1 * m.b1 + c2 * m.c1 + c3 * m.d1,
      c0 * m.a2 + c1 * m.b2 + c2 * m.c2 + c3 * m.d2, c0 * m.a3 + c1 * m.b3 + c2 * m.c3 + c3 * m.d3,
      d0 * m.a0 + d1 * m.b0 + d2 * m.c0 + d3 * m.d0, d0 * m.a1 + d1 * m.b1 + d2 * m.c1 + d3 * m.d1,
      d0 * m.a2 + d1 * m.b2 + d2 * m.c2 + d3 * m.d2, d0 * m.a3 + d1 * m.b3 + d2 * m.c3 + d3 * m.d3);
}

C3Vector operator*(const C44Matrix& m, const C3Vector& v) {
  // Row d plays no part here: the offset comes from a3, b3 and c3, so a translation stored in row
  // d has no effect.
  return C3Vector(m.a0 * v.x + m.a1 * v.y + m.a2 * v.z + m.a3, m.b0 * v.x + m.b1 * v.y + m.b2 * v.z + m.b3,
                  m.c0 * v.x + m.c1 * v.y + m.c2 * v.z + m.c3);
}

C4Vector operator*(const C4Vector& v, const C44Matrix& m) {
  // Row d is weighted by w, so w = 0 transforms a direction without translation and w = 1 a point.
  return C4Vector(v.x * m.a0 + v.y * m.b0 + v.z * m.c0 + v.w * m.d0, v.x * m.a1 + v.y * m.b1 + v.z * m.c1 + v.w * m.d1,
                  v.x * m.a2 + v.y * m.b2 + v.z * m.c2 + v.w * m.d2, v.x * m.a3 + v.y * m.b3 + v.z * m.c3 + v.w * m.d3);
}

C4Vector operator*(const C44Matrix& m, const C4Vector& v) {
  return C4Vector(m.a0 * v.x + m.a1 * v.y + m.a2 * v.z + m.a3 * v.w, m.b0 * v.x + m.b1 * v.y + m.b2 * v.z + m.b3 * v.w,
                  m.c0 * v.x + m.c1 * v.y + m.c2 * v.z + m.c3 * v.w, m.d0 * v.x + m.d1 * v.y + m.d2 * v.z + m.d3 * v.w);
}

// ---- builders ----------------------------------------------------------------------------------
void C44Matrix::Rotation(float angle, const C3Vector& axis, bool axisIsUnit) {
  C33Matrix r;
  r.Rotation(angle, axis, axisIsUnit);
  *this = C44Matrix();
  // The reset to identity just before this clears any earlier translation and column 3, which
  // SetLinear would leave in place.
  SetLinear(r);
}

void C44Matrix::Rotation(const C4Quaternion& q) {
  C33Matrix r;
  r.Rotation(q);
  *this = C44Matrix();
  SetLinear(r);
}

// The rotation's fourth row is (0, 0, 0, 1): row d is kept, rows a, b, c turn.
void C44Matrix::Rotate(float angle, const C3Vector& axis, bool axisIsUnit) {
  C44Matrix r;
  r.Rotation(angle, axis, axisIsUnit);
  *this = r * *this;
}

void C44Matrix::Rotate(const C4Quaternion& q) {
  C44Matrix r;
  r.Rotation(q);
  *this = r * *this;
}

void C44Matrix::Translate(const C3Vector& v) {
  // The offset is given in the matrix's local axes and passes through the linear part first: on an
  // identity scaled by 2, translating by (1, 0, 0) adds 2 to d0.
  d0 += v.x * a0 + v.y * b0 + v.z * c0;
  d1 += v.x * a1 + v.y * b1 + v.z * c1;
  d2 += v.x * a2 + v.y * b2 + v.z * c2;
}

void C44Matrix::Scale(const C3Vector& s) {
  // Scales whole rows, so the scale acts before the existing transform and the translation in row
  // d stays as it is.
  a0 *= s.x, a1 *= s.x, a2 *= s.x;
  b0 *= s.y, b1 *= s.y, b2 *= s.y;
  c0 *= s.z, c1 *= s.z, c2 *= s.z;
}

void C44Matrix::Scale(float f) { Scale(C3Vector(f)); }

// ---- determinants and inverses -----------------------------------------------------------------
float C44Matrix::Determinant() const {
  // Expansion along row a: m0 to m3 are the minors left after removing row a and one column,
  // combined below with alternating signs.
  float m0 = Det3(b1, b2, b3, c1, c2, c3, d1, d2, d3);
  float m1 = Det3(b0, b2, b3, c0, c2, c3, d0, d2, d3);
  float m2 = Det3(b0, b1, b3, c0, c1, c3, d0, d1, d3);
  float m3 = Det3(b0, b1, b2, c0, c1, c2, d0, d1, d2);
  return a0 * m0 - a1 * m1 + a2 * m2 - a3 * m3;
}

C44Matrix C44Matrix::Cofactors() const {
  const float m[4][4] = {{a0, a1, a2, a3}, {b0, b1, b2, b3}, {c0, c1, c2, c3}, {d0, d1, d2, d3}};
  float       r[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float minor[9];
      // k packs the nine elements outside row i and column j in row order, which is the argument
      // order of Det3.
      int   k = 0;
      for (int ii = 0; ii < 4; ++ii)
        for (int jj = 0; jj < 4; ++jj)
          if (ii != i && jj != j)
            minor[k++] = m[ii][jj];
      float det = Det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
      // The checkerboard sign: element (1, 2) has the odd sum 3 and is negated, (1, 1) is not.
      r[i][j]   = ((i + j) & 1) ? -det : det;
    }
  }
  return C44Matrix(r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3],
                   r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1], r[3][2], r[3][3]);
}

// Transposed cofactors: the matrix times its adjoint is the determinant times identity, which
// Inverse relies on.
C44Matrix C44Matrix::Adjoint() const { return Cofactors().Transpose(); }

// Singular when |det| is small against the product of the row lengths (Hadamard's bound), so a
// uniformly scaled matrix still inverts.
C44Matrix C44Matrix::Inverse(float det) const {
  // For a uniform scale of 0.01, det and the product of row lengths are both 1e-8, the same ratio
  // as for identity. The strict test below also rejects a zero or NaN det.
  float bound = CMath::s_epsilon * RowLength(a0, a1, a2, a3) * RowLength(b0, b1, b2, b3) *
                RowLength(c0, c1, c2, c3) * RowLength(d0, d1, d2, d3);
  YASSERTTEXT(std::fabs(det) > bound, "CMath::fequal_(det, 0.0f) == false");
  // det must belong to this very matrix; any other value scales the whole result wrongly.
  return Adjoint() * (1.0f / det);
}

C44Matrix C44Matrix::Transpose() const {
  return C44Matrix(a0, b0, c0, d0, a1, b1, c1, d1, a2, b2, c2, d2, a3, b3, c3, d3);
}

C44Matrix C44Matrix::WithInverseLinear(const C33Matrix& inverse) const {
  // From p = q * L + d follows q = p * inverse - d * inverse, so the new translation is the
  // negated old one taken through the inverse. Column 3 of the source is ignored and comes out as
  // (0, 0, 0, 1).
  C3Vector  d = -C3Vector(d0, d1, d2) * inverse;
  C44Matrix r;
  r.SetLinear(inverse);
  r.d0 = d.x, r.d1 = d.y, r.d2 = d.z;
  return r;
}

// The transpose equals the inverse only for a pure rotation; a matrix with scale needs one of the
// overloads taking s.
C44Matrix C44Matrix::AffineInverse() const { return WithInverseLinear(Linear().Transpose()); }

C44Matrix C44Matrix::AffineInverse(float s) const {
  // Within about one millionth of 1 the scale counts as none, which skips the division.
  if (std::fabs(s - 1.0f) < s_rigidTolerance)
    return AffineInverse();
  // With L = s * R the transpose is s * R^T while the inverse is R^T / s, hence the division by s
  // squared. For s = 2, 2 * R^T times 1/4 gives R^T / 2. s must not be zero.
  return WithInverseLinear(Linear().Transpose() * (1.0f / (s * s)));
}

C44Matrix C44Matrix::AffineInverse(const C3Vector& s) const { return WithInverseLinear(Linear().AffineInverse(s)); }

}  // namespace NQuillan
