// What the collision of one watched unit collected during its last request: the facets gathered,
// the walkable surfaces along its path and the normals it hit.
#include "Object/Collide/CollideInt.h"

using namespace collide;

namespace {

// Stores debug geometry as three vertex and index sets, for facets, lines and surfaces. Collision
// code fetches the store with DebugFor, which gives null for a unit not being watched, and passes
// the result to the DebugAdd functions, which ignore null, so callers need no test of their own.
// Geometry piles up until MovementResetCollideDebugData empties the sets. The vertex limit holds
// for each set and keeps its indices within 16 bits.
constexpr uint32_t kMaxVertices = 16384;
CollideDebugData   s_data;
uint64_t           s_unit = 0;

bool Room(const std::vector<C3Vector>& positions, uint32_t more) { return positions.size() + more <= kMaxVertices; }

}  // namespace

CollideDebugData* MovementGetCollideDebugData() { return &s_data; }

void MovementResetCollideDebugData() {
  s_data.surfacePositions.clear();
  s_data.surfaceColors.clear();
  s_data.surfaceIndices.clear();
  s_data.facetPositions.clear();
  s_data.facetNormals.clear();
  s_data.facetIndices.clear();
  s_data.linePositions.clear();
  s_data.lineIndices.clear();
}

void MovementSetCollideDebugUnit(uint64_t guid) {
  // Changing the unit also drops the geometry of the previous one, so the two never mix.
  s_unit = guid;
  MovementResetCollideDebugData();
}

uint64_t MovementGetCollideDebugUnit() { return s_unit; }

namespace collide {

// A unit of 0 means that nothing is watched, so guid 0 never matches.
CollideDebugData* DebugFor(uint64_t guid) { return s_unit && guid == s_unit ? &s_data : nullptr; }

void DebugAddFacets(CollideDebugData* data) {
  if (!data)
    return;
  for (uint32_t f = 0; f < CollideFacetCount(); ++f) {
    // Only whole triangles go in: the last one that fits is number 5461, which brings the set to
    // 16383 vertices.
    if (!Room(data->facetPositions, 3))
      return;
    const CFacet& facet = CollideFacet(f);
    for (const C3Vector& v : facet.vertex) {
      data->facetIndices.push_back((uint16_t)data->facetPositions.size());
      data->facetPositions.push_back(v);
      data->facetNormals.push_back(facet.plane.normal);
    }
  }
}

void DebugAddLine(CollideDebugData* data, const C3Vector& from, const C3Vector& to) {
  if (!data || !Room(data->linePositions, 2))
    return;
  data->lineIndices.push_back((uint16_t)data->linePositions.size());
  data->linePositions.push_back(from);
  data->lineIndices.push_back((uint16_t)data->linePositions.size());
  data->linePositions.push_back(to);
}

void DebugAddSurface(CollideDebugData* data, const C3Vector& a, const C3Vector& b, uint32_t color) {
  if (!data || !Room(data->surfacePositions, 2))
    return;
  for (const C3Vector& v : {a, b}) {
    data->surfaceIndices.push_back((uint16_t)data->surfacePositions.size());
    data->surfacePositions.push_back(v);
    data->surfaceColors.push_back(NQuillan::CImVector(color));
  }
}

}  // namespace collide
