// FacetWorld: collision facets built in code (floors, boxes as walls, posts and steps, ceilings,
// ramps, facets owned by a GUID), handed to the movers through the collision's facet source.
#pragma once

#include "Object/Collide/Collide.h"

#include <vector>

class FacetWorld {
public:
  struct Entry {
    NQuillan::CFacet facet;
    uint64_t         owner;
  };

  FacetWorld();
  ~FacetWorld();

  void Clear() { m_entries.clear(); }
  // a, b, c counter-clockwise seen from the side the normal faces.
  void Triangle(const NQuillan::C3Vector& a, const NQuillan::C3Vector& b, const NQuillan::C3Vector& c, uint64_t owner = 0);
  void Quad(const NQuillan::C3Vector& a, const NQuillan::C3Vector& b, const NQuillan::C3Vector& c,
            const NQuillan::C3Vector& d, uint64_t owner = 0);
  // Upward: x0..x1, y0..y1 at z, split into cells of the given size.
  void Floor(float x0, float y0, float x1, float y1, float z, float cell = 4.0f, uint64_t owner = 0);
  // Downward facing.
  void Ceiling(float x0, float y0, float x1, float y1, float z);
  // Six outward faces.
  void Box(const NQuillan::C3Vector& min, const NQuillan::C3Vector& max, uint64_t owner = 0);
  // A ramp over x0..x1 (rising along +x by the angle from z0), y0..y1; the top continues flat to x2.
  void Ramp(float x0, float x1, float y0, float y1, float z0, float degrees, float x2);

  const std::vector<Entry>& Entries() const { return m_entries; }

private:
  static void Source(const NQuillan::CAaBox& box, CWorldFacetList* facets, uint32_t flags);
  std::vector<Entry>            m_entries;
};
