/*
 * Collects triangles in memory and answers the collision code's facet queries from them. The shape
 * builders all reduce to Triangle, which appends to the entry list; constructing an object
 * registers the static Source callback, which reads that list through a file-level pointer. Keep
 * one instance alive at a time, because a newer one takes over the pointer and any destructor
 * clears it.
 */
#include "FacetWorld.h"

#include "WorldClient/World.h"

#include <algorithm>
#include <cmath>

using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CFacet;

namespace {
FacetWorld* s_installed = nullptr;
}

FacetWorld::FacetWorld() {
  s_installed = this;
  CollideSetFacetSourceForTests(&FacetWorld::Source);
}

FacetWorld::~FacetWorld() {
  CollideSetFacetSourceForTests(nullptr);
  s_installed = nullptr;
}

void FacetWorld::Triangle(const C3Vector& a, const C3Vector& b, const C3Vector& c, uint64_t owner) {
  Entry e;
  e.facet.Set(a, b, c);
  e.owner = owner;
  m_entries.push_back(e);
}

// Splits along the a-c diagonal, so corners must run in order around a convex outline for both
// halves to face the same way.
void FacetWorld::Quad(const C3Vector& a, const C3Vector& b, const C3Vector& c, const C3Vector& d, uint64_t owner) {
  Triangle(a, b, c, owner);
  Triangle(a, c, d, owner);
}

void FacetWorld::Floor(float x0, float y0, float x1, float y1, float z, float cell, uint64_t owner) {
  // The tolerance stops accumulated float rounding from adding a sliver cell at the far edge. With
  // 0..10 and cell 4 the strips are 0-4, 4-8 and 8-10. The cell size must be positive or the loop
  // never advances.
  for (float x = x0; x < x1 - 1e-4f; x += cell)
    for (float y = y0; y < y1 - 1e-4f; y += cell) {
      float xe = std::min(x + cell, x1), ye = std::min(y + cell, y1);
      Quad(C3Vector(x, y, z), C3Vector(xe, y, z), C3Vector(xe, ye, z), C3Vector(x, ye, z), owner);
    }
}

void FacetWorld::Ceiling(float x0, float y0, float x1, float y1, float z) {
  Quad(C3Vector(x0, y0, z), C3Vector(x0, y1, z), C3Vector(x1, y1, z), C3Vector(x1, y0, z));
}

void FacetWorld::Box(const C3Vector& lo, const C3Vector& hi, uint64_t owner) {
  C3Vector p[8];
  // Index bits pick the corner: 1 for x, 2 for y, 4 for z, so p[5] is (hi.x, lo.y, hi.z).
  for (int i = 0; i < 8; ++i)
    p[i] = C3Vector(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  Quad(p[0], p[4], p[6], p[2], owner);   // -x
  Quad(p[1], p[3], p[7], p[5], owner);   // +x
  Quad(p[0], p[1], p[5], p[4], owner);   // -y
  Quad(p[2], p[6], p[7], p[3], owner);   // +y
  Quad(p[0], p[2], p[3], p[1], owner);   // -z
  Quad(p[4], p[5], p[7], p[6], owner);   // +z
}

void FacetWorld::Ramp(float x0, float x1, float y0, float y1, float z0, float degrees, float x2) {
  float z1 = z0 + (x1 - x0) * std::tan(degrees * 3.14159265f / 180.0f);
  Quad(C3Vector(x0, y0, z0), C3Vector(x1, y0, z1), C3Vector(x1, y1, z1), C3Vector(x0, y1, z0));
  if (x2 > x1)
    Quad(C3Vector(x1, y0, z1), C3Vector(x2, y0, z1), C3Vector(x2, y1, z1), C3Vector(x1, y1, z1));
}

void FacetWorld::Source(const CAaBox& box, CWorldFacetList* out, uint32_t) {
  out->facets.SetCount(0);
  out->tags.SetCount(0);
  if (!s_installed)
    return;
  for (const Entry& e : s_installed->m_entries) {
    C3Vector lo = e.facet.vertex[0], hi = e.facet.vertex[0];
    for (const C3Vector& v : e.facet.vertex)
      lo = C3Vector::Min(lo, v), hi = C3Vector::Max(hi, v);
    // Bounds that merely touch the box still count as overlapping.
    if (lo.x > box.max.x || hi.x < box.min.x || lo.y > box.max.y || hi.y < box.min.y || lo.z > box.max.z ||
        hi.z < box.min.z)
      continue;
    *out->facets.New() = e.facet;
    *out->tags.New()   = CWorldFacetTag{(uint32_t)e.owner, (uint32_t)(e.owner >> 32)};
  }
}
