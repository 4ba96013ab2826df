// C4Plane: the points p with normal . p + d = 0.
#pragma once

#include "Quillan/C3Vector.h"

namespace NQuillan {

class C4Plane {
public:
  C3Vector normal;
  float    d;

  C4Plane() : normal(0.0f, 0.0f, 1.0f), d(0.0f) {}
  C4Plane(const C3Vector& normal_, float d_) : normal(normal_), d(d_) {}

  // Signed distance for a unit normal.
  float Distance(const C3Vector& p) const { return C3Vector::Dot(normal, p) + d; }
};

static_assert(sizeof(C4Plane) == 16);

}  // namespace NQuillan
