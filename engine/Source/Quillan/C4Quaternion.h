// C4Quaternion: rotations as unit quaternions (x, y, z vector part, w scalar part), with the
// spherical interpolations of the animation system.
#pragma once

#include "Quillan/C3Vector.h"

namespace NQuillan {

class C33Matrix;

class C4Quaternion {
public:
  float x;
  float y;
  float z;
  float w;

  // ---- construction: note the scalar part comes first here and last in Set --------------------
  C4Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  C4Quaternion(float w_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(w_) {}
  void Set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }

  // ---- algebra -----------------------------------------------------------------------------------
  static C4Quaternion Multiply(const C4Quaternion& p, const C4Quaternion& q);
  static float        Dot     (const C4Quaternion& p, const C4Quaternion& q);
  C4Quaternion operator* (const C4Quaternion& q) const { return Multiply(*this, q); }
  C4Quaternion operator+ (const C4Quaternion& q) const { return C4Quaternion(w + q.w, x + q.x, y + q.y, z + q.z); }
  C4Quaternion operator- (const C4Quaternion& q) const { return C4Quaternion(w - q.w, x - q.x, y - q.y, z - q.z); }
  C4Quaternion operator- () const                      { return C4Quaternion(-w, -x, -y, -z); }
  C4Quaternion operator* (float f) const               { return C4Quaternion(w * f, x * f, y * f, z * f); }
  bool         operator==(const C4Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool         operator!=(const C4Quaternion& q) const { return !(*this == q); }
  C4Quaternion Conjugate  () const                     { return C4Quaternion(w, -x, -y, -z); }
  // Conjugate of a quaternion asserted unit: its inverse.
  C4Quaternion UnitInverse() const;
  float        SquaredNorm() const                     { return x * x + y * y + z * z + w * w; }
  // The squared norm is compared with 1, not the norm.
  bool         IsUnit     () const                     { return CMath::fequal_(SquaredNorm(), 1.0f); }
  // Zero norm reports and gives the identity.
  C4Quaternion Inverse    () const;

  // ---- conversions -------------------------------------------------------------------------------
  // The axis must be unit length.
  static C4Quaternion FromAxisAngle(float angle, const C3Vector& axis);
  void                ToAxisAngle  (float& angle, C3Vector& axis) const;
  // The rotation that the matrix applies to row vectors.
  static C4Quaternion FromC33Matrix(const C33Matrix& r);
  // FromC33Matrix of the matrix with rows a, b, c.
  static C4Quaternion FromMatrixRows(const C3Vector& a, const C3Vector& b, const C3Vector& c);
  C4Quaternion        Exp          () const;   // of the pure part; w is ignored
  C4Quaternion        Log          () const;   // of a unit quaternion: a pure quaternion

  // ---- interpolation -----------------------------------------------------------------------------
  // Shorter arc; the result is not renormalised.
  static C4Quaternion Slerp           (const C4Quaternion& a, float t, const C4Quaternion& b);
  static C4Quaternion Squad           (const C4Quaternion& q1, float t, const C4Quaternion& s1,
                                       const C4Quaternion& s2, const C4Quaternion& q2);
  static void         SquadControl    (const C4Quaternion& q0, const C4Quaternion& q1,
                                       const C4Quaternion& q2, C4Quaternion& sIn, C4Quaternion& sOut);
  static void         SquadControlPair(const C4Quaternion& q0, const C4Quaternion& q1,
                                       const C4Quaternion& q2, C4Quaternion& sIn, C4Quaternion& sOut);
  static void         TcbControl      (const C4Quaternion& q0, const C4Quaternion& q1,
                                       const C4Quaternion& q2, float t0, float t1, float t2,
                                       float tension, float continuity, float bias,
                                       C4Quaternion& first, C4Quaternion& second);

private:
  static void         SquadTangent    (const C4Quaternion& q0, const C4Quaternion& q1,
                                       const C4Quaternion& q2, C4Quaternion& t);
};

static_assert(sizeof(C4Quaternion) == 16);

}  // namespace NQuillan
