// C3Vector: a 3-D point or direction, the library's workhorse.
#pragma once

#include "Quillan/CMath.h"

#include <cstdint>

namespace NQuillan {

// Supplies an inline value type of three floats: arithmetic operators return new vectors, compound
// forms change the object in place, and static helpers combine two vectors. Mag takes the root of
// SquaredMag, and Normalize scales by the reciprocal of that same root. MajorAxis forwards to
// LargestMagnitudeIndex, whose result of 0, 1 or 2 matches the axis enumerators and the subscript
// operator. Objects share no state.
enum C3AXIS { C3AXIS_X = 0, C3AXIS_Y = 1, C3AXIS_Z = 2 };

class C3Vector {
public:
  enum { eComponents = 3 };

  float x;
  float y;
  float z;

  C3Vector() : x(0.0f), y(0.0f), z(0.0f) {}
  C3Vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  explicit C3Vector(float v) : x(v), y(v), z(v) {}

  // ---- components --------------------------------------------------------------------------------
  float&       operator[](uint32_t sub);
  const float& operator[](uint32_t sub) const;

  // ---- arithmetic --------------------------------------------------------------------------------
  C3Vector  operator+ (const C3Vector& v) const { return C3Vector(x + v.x, y + v.y, z + v.z); }
  C3Vector  operator- (const C3Vector& v) const { return C3Vector(x - v.x, y - v.y, z - v.z); }
  C3Vector  operator- () const                  { return C3Vector(-x, -y, -z); }
  C3Vector  operator* (float f) const           { return C3Vector(x * f, y * f, z * f); }
  // One reciprocal and three multiplies stand in for three divisions, so a result can differ from
  // x / f in the last bit. A zero f gives infinities, or NaN where the component is zero too.
  C3Vector  operator/ (float f) const           { float r = 1.0f / f; return C3Vector(x * r, y * r, z * r); }
  C3Vector& operator+=(const C3Vector& v)       { x += v.x; y += v.y; z += v.z; return *this; }
  C3Vector& operator-=(const C3Vector& v)       { x -= v.x; y -= v.y; z -= v.z; return *this; }
  C3Vector& operator*=(float f)                 { x *= f; y *= f; z *= f; return *this; }
  C3Vector& operator/=(float f)                 { float r = 1.0f / f; x *= r; y *= r; z *= r; return *this; }
  // Exact comparison without a tolerance: -0 equals 0, and a vector holding a NaN is unequal even
  // to itself.
  bool      operator==(const C3Vector& v) const { return x == v.x && y == v.y && z == v.z; }
  bool      operator!=(const C3Vector& v) const { return !(*this == v); }

  // ---- geometry ----------------------------------------------------------------------------------
  static float    Dot  (const C3Vector& a, const C3Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static C3Vector Cross(const C3Vector& a, const C3Vector& b);
  static C3Vector Min  (const C3Vector& a, const C3Vector& b);
  static C3Vector Max  (const C3Vector& a, const C3Vector& b);
  float     SquaredMag() const { return x * x + y * y + z * z; }
  float     Mag       () const { return CMath::sqrt(SquaredMag()); }
  // Zero vector: 1/sqrt(0) makes the components non-finite; callers test the length first.
  void      Normalize ();
  // Component-wise maximum assignment.
  void      GrowToContain(const C3Vector& v);
  uint32_t  LargestMagnitudeIndex () const;
  // The dominant axis: index of the largest absolute component, ties to the later axis.
  uint32_t  MajorAxis             () const { return LargestMagnitudeIndex(); }
  uint32_t  SmallestMagnitudeIndex() const;
};

inline C3Vector operator*(float f, const C3Vector& v) { return v * f; }

// Holds only for three packed floats; a virtual method or a fourth member would break it.
static_assert(sizeof(C3Vector) == 12);

// ---- inline definitions ------------------------------------------------------------------------
// An index past z reports and then reads z, never outside the vector.
inline float& C3Vector::operator[](uint32_t sub) {
  YASSERT(sub < eComponents);
  return sub == 0 ? x : sub == 1 ? y : z;
}

inline const float& C3Vector::operator[](uint32_t sub) const {
  YASSERT(sub < eComponents);
  return sub == 0 ? x : sub == 1 ? y : z;
}

inline C3Vector C3Vector::Cross(const C3Vector& a, const C3Vector& b) {
  // Right-handed order: X cross Y gives Z, and swapping the arguments flips the sign.
  return C3Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline C3Vector C3Vector::Min(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

inline C3Vector C3Vector::Max(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

inline void C3Vector::Normalize() {
  // The factor is fixed before a component changes; (3, 4, 0) gives 1/5 and ends as (0.6, 0.8, 0).
  float f = 1.0f / CMath::sqrt(SquaredMag());
  x *= f;
  y *= f;
  z *= f;
}

inline void C3Vector::GrowToContain(const C3Vector& v) {
  // Components only rise: (1, 5, 2) grown by (3, 4, 2) becomes (3, 5, 2). Starting from the
  // default zero vector, negative inputs leave no trace.
  if (v.x > x) x = v.x;
  if (v.y > y) y = v.y;
  if (v.z > z) z = v.z;
}

inline uint32_t C3Vector::LargestMagnitudeIndex() const {
  // Signs are dropped first, so (2, -5, 3) compares 2, 5 and 3 and yields 1.
  float a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
  if (a > b)
    return a > c ? 0 : 2;
  return b > c ? 1 : 2;
}

inline uint32_t C3Vector::SmallestMagnitudeIndex() const {
  float a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
  // Ties go to z over x and to y over x or z, so three equal magnitudes yield 1.
  if (a < b)
    return a < c ? 0 : 2;
  return c < b ? 2 : 1;
}

}  // namespace NQuillan
