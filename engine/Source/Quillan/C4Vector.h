// C4Vector: a homogeneous point for the matrix products.
#pragma once

#include "Quillan/C3Vector.h"

namespace NQuillan {

// The operators and Dot treat w like the other three components, so sums, scales and comparisons
// carry it along; nothing here normalises by w.
class C4Vector {
public:
  float x;
  float y;
  float z;
  float w;

  // Leaves w at 0, so a value meant as a point needs its w set to 1 afterwards.
  C4Vector() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  C4Vector(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  C4Vector(const C3Vector& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
  C3Vector  XYZ() const                         { return C3Vector(x, y, z); }
  static float Dot(const C4Vector& a, const C4Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  C4Vector  operator+ (const C4Vector& v) const { return C4Vector(x + v.x, y + v.y, z + v.z, w + v.w); }
  C4Vector  operator- (const C4Vector& v) const { return C4Vector(x - v.x, y - v.y, z - v.z, w - v.w); }
  C4Vector  operator* (float f) const           { return C4Vector(x * f, y * f, z * f, w * f); }
  C4Vector& operator+=(const C4Vector& v)       { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
  C4Vector& operator-=(const C4Vector& v)       { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
  C4Vector& operator*=(float f)                 { x *= f; y *= f; z *= f; w *= f; return *this; }
  // Exact comparison with no tolerance; a NaN component makes a vector unequal even to itself.
  bool      operator==(const C4Vector& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool      operator!=(const C4Vector& v) const { return !(*this == v); }
};

static_assert(sizeof(C4Vector) == 16);

}  // namespace NQuillan
