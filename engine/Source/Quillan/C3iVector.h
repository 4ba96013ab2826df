// C3iVector: an integer triple (units accumulate emissive colours in it).
#pragma once

#include <cstdint>

namespace NQuillan {

class C3iVector {
public:
  int32_t x;
  int32_t y;
  int32_t z;

  C3iVector() : x(0), y(0), z(0) {}
  C3iVector(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}

  // True when every component is at least the other's.
  bool       operator>=(const C3iVector& v) const { return x >= v.x && y >= v.y && z >= v.z; }
  bool       operator==(const C3iVector& v) const { return x == v.x && y == v.y && z == v.z; }
  bool       operator!=(const C3iVector& v) const { return !(*this == v); }
  C3iVector  operator+ (const C3iVector& v) const { return C3iVector(x + v.x, y + v.y, z + v.z); }
  C3iVector  operator- (const C3iVector& v) const { return C3iVector(x - v.x, y - v.y, z - v.z); }
  C3iVector& operator+=(const C3iVector& v)       { x += v.x; y += v.y; z += v.z; return *this; }
  C3iVector& operator-=(const C3iVector& v)       { x -= v.x; y -= v.y; z -= v.z; return *this; }
};

static_assert(sizeof(C3iVector) == 12);

}  // namespace NQuillan
