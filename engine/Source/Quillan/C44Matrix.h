// C44Matrix: projection and view matrices and the graphics device's transform stacks. Row d
// holds the translation (d0, d1, d2). Identity by default.
#pragma once

#include "Quillan/C33Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Quaternion.h"
#include "Quillan/C4Vector.h"

namespace NQuillan {

class C44Matrix {
public:
  float a0, a1, a2, a3;
  float b0, b1, b2, b3;
  float c0, c1, c2, c3;
  float d0, d1, d2, d3;

  C44Matrix();
  C44Matrix(float a0_, float a1_, float a2_, float a3_, float b0_, float b1_, float b2_, float b3_,
            float c0_, float c1_, float c2_, float c3_, float d0_, float d1_, float d2_, float d3_);
  static C44Matrix Identity() { return C44Matrix(); }

  C33Matrix  Linear() const { return C33Matrix(a0, a1, a2, b0, b1, b2, c0, c1, c2); }

  // ---- element arithmetic and the product ------------------------------------------------------
  bool       operator==(const C44Matrix& m) const;
  bool       operator!=(const C44Matrix& m) const { return !(*this == m); }
  C44Matrix  operator+ (const C44Matrix& m) const;
  C44Matrix  operator- (const C44Matrix& m) const;
  C44Matrix& operator+=(const C44Matrix& m)       { return *this = *this + m; }
  C44Matrix& operator-=(const C44Matrix& m)       { return *this = *this - m; }
  C44Matrix  operator+ (float s) const;
  C44Matrix  operator- (float s) const;
  C44Matrix  operator* (float s) const;
  C44Matrix& operator*=(float s)                  { return *this = *this * s; }
  C44Matrix  operator/ (float s) const            { return *this * (1.0f / s); }
  C44Matrix& operator/=(float s)                  { return *this = *this * (1.0f / s); }
  C44Matrix  operator* (const C44Matrix& m) const;
  C44Matrix& operator*=(const C44Matrix& m)       { return *this = *this * m; }

  // ---- builders and modifiers (on the upper 3x3 and row d) -------------------------------------
  void Rotation (float angle, const C3Vector& axis, bool axisIsUnit);
  void Rotation (const C4Quaternion& q);
  void Rotate   (float angle, const C3Vector& axis, bool axisIsUnit);   // M = Rotation * M
  void Rotate   (const C4Quaternion& q);                                 // M = R(q) * M
  void Translate(const C3Vector& v);                                     // d0..d2 += v * R
  void Scale    (const C3Vector& s);
  void Scale    (float f);

  // ---- inverses ----------------------------------------------------------------------------------
  float     Determinant  () const;
  C44Matrix Cofactors    () const;
  C44Matrix Adjoint      () const;
  C44Matrix Inverse      (float det) const;       // det computed by the caller
  C44Matrix Transpose    () const;
  C44Matrix AffineInverse() const;
  C44Matrix AffineInverse(float s) const;
  C44Matrix AffineInverse(const C3Vector& s) const;

private:
  void      SetLinear(const C33Matrix& r);
  C44Matrix WithInverseLinear(const C33Matrix& inverse) const;
};

inline C44Matrix operator+(float s, const C44Matrix& m) { return m + s; }
inline C44Matrix operator*(float s, const C44Matrix& m) { return m * s; }

// Point with w = 1; the result is not divided by a w.
inline C3Vector operator*(const C3Vector& v, const C44Matrix& m) {
  return C3Vector(v.x * m.a0 + v.y * m.b0 + v.z * m.c0 + m.d0, v.x * m.a1 + v.y * m.b1 + v.z * m.c1 + m.d1,
                  v.x * m.a2 + v.y * m.b2 + v.z * m.c2 + m.d2);
}
inline C3Vector operator*=(C3Vector& v, const C44Matrix& m) { return v = v * m; }
// Column form: (a0 x + a1 y + a2 z + a3, ...).
C3Vector operator*(const C44Matrix& m, const C3Vector& v);
C4Vector operator*(const C4Vector& v, const C44Matrix& m);
C4Vector operator*(const C44Matrix& m, const C4Vector& v);

static_assert(sizeof(C44Matrix) == 64);

}  // namespace NQuillan
