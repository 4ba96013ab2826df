// CAaBox: the axis-aligned box min <= p <= max.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CDynTable.h"


namespace NQuillan {

class C44Matrix;

class CAaBox {
public:
  C3Vector min;
  C3Vector max;

  CAaBox() : min(0.0f), max(0.0f) {}
  explicit CAaBox(float v) : min(v), max(v) {}
  CAaBox(const C3Vector& min_, const C3Vector& max_) : min(min_), max(max_) {}
  // Smallest box of the points; no points give the all-zero box.
  CAaBox(const C3Vector* vectors, uint32_t count);
  // Smallest box of the vectors the indices select; no indices give the all-zero box.
  CAaBox(const CDynTable<uint32_t>& index, const CDynTable<C3Vector>& vects);

  // Whether the segment start..end crosses the box (slab test; a segment parallel to a slab
  // must lie within it, and both ends count within 0.00001 of the box).
  bool IntersectSegment(const C3Vector& start, const C3Vector& end) const;

  // The smallest box of the eight corners taken through the matrix (row vectors: p * m).
  CAaBox TransformedBy(const C44Matrix& m) const;

  bool operator==(const CAaBox& b) const { return min == b.min && max == b.max; }
  bool operator!=(const CAaBox& b) const { return !(*this == b); }
};

static_assert(sizeof(CAaBox) == 24);

// box.TransformedBy(m) into out.
void TransformAaBox(const CAaBox& box, const C44Matrix& m, CAaBox* out);

}  // namespace NQuillan
