// CFacet: a triangle with its plane (collision facets of models, terrain and map objects).
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C4Plane.h"

namespace NQuillan {

class CFacet {
public:
  C4Plane  plane;
  C3Vector vertex[3];

  CFacet() : CFacet(0.0f) {}
  explicit CFacet(float v) { Init(v); }

  // Three vertices (v, v, v) and the horizontal plane z = v.
  void Init(float v);
  // Normal (B - A) x (C - A), unit: A, B, C run counter-clockwise seen from the normal's side.
  // A degenerate triangle gives a non-finite normal.
  void Set (const C3Vector& a, const C3Vector& b, const C3Vector& c);
};

static_assert(sizeof(CFacet) == 52);

}  // namespace NQuillan
