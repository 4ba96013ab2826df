// Facets.
#include "Quillan/CFacet.h"

namespace NQuillan {

void CFacet::Init(float v) {
  vertex[0] = vertex[1] = vertex[2] = C3Vector(v);
  plane                             = C4Plane(C3Vector(0.0f, 0.0f, 1.0f), -v);
}

void CFacet::Set(const C3Vector& a, const C3Vector& b, const C3Vector& c) {
  vertex[0]  = a;
  vertex[1]  = b;
  vertex[2]  = c;
  C3Vector n = C3Vector::Cross(b - a, c - a);
  // Before this step the length of n is twice the triangle's area.
  n *= 1.0f / CMath::sqrt(n.SquaredMag());
  // The last plane term makes n.p plus it zero at a: a facet at z = 3 facing up gets -3.
  plane = C4Plane(n, -C3Vector::Dot(n, a));
}

}  // namespace NQuillan
