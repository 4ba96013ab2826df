// C3Color: a colour of three floats kept in the order blue, green, red, laid out as a C3Vector
// (x blue, y green, z red). Model files and model records keep this order.
#pragma once

#include "Quillan/C3Vector.h"

namespace NQuillan {

class C3Color {
public:
  float b;
  float g;
  float r;

  C3Color() : b(0.0f), g(0.0f), r(0.0f) {}
  // Components in storage order.
  C3Color(float b_, float g_, float r_) : b(b_), g(g_), r(r_) {}
  explicit C3Color(const C3Vector& v) : b(v.x), g(v.y), r(v.z) {}

  C3Vector  AsC3Vector() const                   { return C3Vector(b, g, r); }
  float&       operator[](uint32_t sub)          { YASSERT(sub < 3); return sub == 0 ? b : sub == 1 ? g : r; }
  const float& operator[](uint32_t sub) const    { YASSERT(sub < 3); return sub == 0 ? b : sub == 1 ? g : r; }
  bool      operator==(const C3Color& c) const   { return b == c.b && g == c.g && r == c.r; }
  bool      operator!=(const C3Color& c) const   { return !(*this == c); }
};

static_assert(sizeof(C3Color) == sizeof(C3Vector));

}  // namespace NQuillan
