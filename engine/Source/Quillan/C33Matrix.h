// C33Matrix: 3x3 matrix for rotations, 2-D affine transforms of (x, y, 1) and Euler angles.
// Row vectors: p' = p * M; A * B applies A first.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Quaternion.h"

namespace NQuillan {

class C33Matrix {
public:
  float a0, a1, a2;
  float b0, b1, b2;
  float c0, c1, c2;

  C33Matrix();
  C33Matrix(float a0_, float a1_, float a2_, float b0_, float b1_, float b2_, float c0_, float c1_, float c2_);
  static C33Matrix Identity() { return C33Matrix(); }

  // ---- arithmetic --------------------------------------------------------------------------------
  C33Matrix  operator* (const C33Matrix& m) const;
  C33Matrix& operator*=(const C33Matrix& m)       { return *this = *this * m; }
  C33Matrix  operator* (float s) const;
  C33Matrix  operator+ (const C33Matrix& m) const;
  C33Matrix  operator- (const C33Matrix& m) const;
  bool       operator==(const C33Matrix& m) const;
  bool       operator!=(const C33Matrix& m) const { return !(*this == m); }

  // ---- builders and modifiers --------------------------------------------------------------------
  void Rotation (float angle, const C3Vector& axis, bool axisIsUnit);
  void Rotation (const C4Quaternion& q);
  void Rotate   (float angle, const C3Vector& axis, bool axisIsUnit);   // M = Rotation * M
  void Rotate   (const C4Quaternion& q);                                 // M = R(q) * M
  void RotationZ(float angle);
  void RotateZ  (float angle);
  void Scale    (const C3Vector& s);                                     // rows a, b, c times s.x, s.y, s.z
  void Scale    (float f);
  void Scale    (float sa, float sb, float sc);
  void Translate2D(const C2Vector& v);
  void Scale2D  (float sx, float sy);
  void Scale2D  (const C2Vector& s)               { Scale2D(s.x, s.y); }

  // ---- inverses ----------------------------------------------------------------------------------
  float     Determinant  () const;
  C33Matrix Cofactors    () const;                 // signed cofactors, not transposed
  C33Matrix Adjoint      () const;                 // transposed cofactors
  C33Matrix Inverse      (float det) const;        // det computed by the caller
  C33Matrix Transpose    () const;
  C33Matrix AffineInverse() const                  { return Transpose(); }
  C33Matrix AffineInverse(float s) const;          // of s times a rotation
  C33Matrix AffineInverse(const C3Vector& s) const; // of diag(s) times a rotation

  // ---- Euler angles: order P Q S turns a row vector by S first, then Q, then P ----------------
  // The decompositions return false at gimbal lock (middle angle +-pi/2, third angle 0).
  static C33Matrix FromEulerXYZ   (float p, float q, float s);
  static C33Matrix FromEulerXZY   (float p, float q, float s);
  static C33Matrix FromEulerYXZ   (float p, float q, float s);
  static C33Matrix FromEulerYZX   (float p, float q, float s);
  static C33Matrix FromEulerZXY   (float p, float q, float s);
  static C33Matrix FromEulerAngles(float p, float q, float s);   // order Z Y X
  bool ToEulerXYZ(float& p, float& q, float& s) const;
  bool ToEulerXZY(float& p, float& q, float& s) const;
  bool ToEulerYXZ(float& p, float& q, float& s) const;
  bool ToEulerYZX(float& p, float& q, float& s) const;
  bool ToEulerZXY(float& p, float& q, float& s) const;
  bool ToEulerZYX(float& p, float& q, float& s) const;
};

// Row-vector transform and the column form (a . v, b . v, c . v).
C3Vector operator*(const C3Vector& v, const C33Matrix& m);
C3Vector operator*(const C33Matrix& m, const C3Vector& v);

static_assert(sizeof(C33Matrix) == 36);

}  // namespace NQuillan
