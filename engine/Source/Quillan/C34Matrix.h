// C34Matrix: placement of models, attachments and cameras. Rows a, b, c are the linear part R,
// row d the translation; it acts as the 4x4 matrix with fourth column (0, 0, 0, 1).
#pragma once

#include "Quillan/C33Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Quaternion.h"
#include "Quillan/C4Vector.h"

namespace NQuillan {

class C34Matrix {
public:
  float a0, a1, a2;
  float b0, b1, b2;
  float c0, c1, c2;
  float d0, d1, d2;

  C34Matrix();
  C34Matrix(float a0_, float a1_, float a2_, float b0_, float b1_, float b2_, float c0_, float c1_, float c2_,
            float d0_, float d1_, float d2_);
  C34Matrix(const C33Matrix& r, const C3Vector& d);
  static C34Matrix Identity() { return C34Matrix(); }

  C33Matrix  Linear     () const { return C33Matrix(a0, a1, a2, b0, b1, b2, c0, c1, c2); }
  C3Vector   Translation() const { return C3Vector(d0, d1, d2); }

  // ---- element arithmetic; * is the 4x4 product: R = R_M R_N, d = d_M R_N + d_N ---------------
  bool       operator==(const C34Matrix& m) const;
  bool       operator!=(const C34Matrix& m) const { return !(*this == m); }
  C34Matrix  operator+ (const C34Matrix& m) const;
  C34Matrix  operator- (const C34Matrix& m) const;
  C34Matrix& operator+=(const C34Matrix& m)       { return *this = *this + m; }
  C34Matrix& operator-=(const C34Matrix& m)       { return *this = *this - m; }
  C34Matrix  operator+ (float s) const;
  C34Matrix  operator- (float s) const;
  C34Matrix  operator* (float s) const;
  C34Matrix& operator*=(float s)                  { return *this = *this * s; }
  C34Matrix  operator/ (float s) const            { return *this * (1.0f / s); }
  C34Matrix& operator/=(float s)                  { return *this = *this * (1.0f / s); }
  C34Matrix  operator* (const C34Matrix& m) const;
  C34Matrix& operator*=(const C34Matrix& m)       { return *this = *this * m; }

  // ---- builders and modifiers --------------------------------------------------------------------
  void Rotation (float angle, const C3Vector& axis, bool axisIsUnit);   // translation zero
  void Rotation (const C4Quaternion& q);
  void Rotate   (float angle, const C3Vector& axis, bool axisIsUnit);   // M = Rotation * M
  void Rotate   (const C4Quaternion& q);                                 // M = R(q) * M
  void Translate(const C3Vector& v);                                     // d += v * R (local space)
  void Scale    (const C3Vector& s);                                     // rows a, b, c times s
  void Scale    (float f);                                               // R times f

  // ---- inverses of placements --------------------------------------------------------------------
  C34Matrix AffineInverse() const;                    // R a rotation
  C34Matrix AffineInverse(float s) const;             // R = s * rotation
  C34Matrix AffineInverse(const C3Vector& s) const;   // R = diag(s) * rotation (row lengths s)

private:
  void      SetLinear(const C33Matrix& r);
  C34Matrix WithInverseLinear(const C33Matrix& inverse) const;
};

inline C34Matrix operator+(float s, const C34Matrix& m) { return m + s; }
inline C34Matrix operator*(float s, const C34Matrix& m) { return m * s; }

// Point transform (translation included) and in-place form.
inline C3Vector operator*(const C3Vector& v, const C34Matrix& m) {
  return C3Vector(v.x * m.a0 + v.y * m.b0 + v.z * m.c0 + m.d0, v.x * m.a1 + v.y * m.b1 + v.z * m.c1 + m.d1,
                  v.x * m.a2 + v.y * m.b2 + v.z * m.c2 + m.d2);
}
inline C3Vector operator*=(C3Vector& v, const C34Matrix& m) { return v = v * m; }
// Homogeneous point: d scaled by w, w copied.
C4Vector operator*(const C4Vector& v, const C34Matrix& m);
// Column form: (a . v3, b . v3, c . v3, d . v3 + w).
C4Vector operator*(const C34Matrix& m, const C4Vector& v);

static_assert(sizeof(C34Matrix) == 48);

}  // namespace NQuillan
