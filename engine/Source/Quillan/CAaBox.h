// CAaBox: the axis-aligned box min <= p <= max.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CDynTable.h"


namespace NQuillan {

class C33Matrix;
class C34Matrix;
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

  // Whether the segment start..end touches the box. Both ends beyond one face reject at once;
  // a start inside accepts. Otherwise the latest face crossing is found and its point must lie
  // within 0.00001 of the box on the other two axes.
  bool   IntersectSegment(const C3Vector& start, const C3Vector& end) const;
  bool   IntersectSegment(const C3Vector segment[2]) const { return IntersectSegment(segment[0], segment[1]); }

  // The box around this box under the linear part only (row vectors: p * m).
  CAaBox RotatedBy       (const C33Matrix& m) const;
  // The box around this box placed by the matrix: the translation (row d), then the linear part.
  CAaBox TransformedBy   (const C34Matrix& m) const;
  CAaBox TransformedBy   (const C44Matrix& m) const;

  bool operator==(const CAaBox& b) const { return min == b.min && max == b.max; }
  bool operator!=(const CAaBox& b) const { return !(*this == b); }
};

static_assert(sizeof(CAaBox) == 24);

// Adds to result (whose corners the caller prepares) the extent of box under the 3 x 3 matrix
// with the rows row0..row2: for each result axis i and source axis j, the smaller and the larger
// of box.min[j] * row_j[i] and box.max[j] * row_j[i] go to result.min[i] and result.max[i].
void TransformAaBox(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2, const CAaBox& box,
                    CAaBox* result);

// Inline: the culling and query walks call it for every box they pass. The tests combine with
// bitwise operators: a random segment makes every branch unpredictable.
inline bool CAaBox::IntersectSegment(const C3Vector& start, const C3Vector& end) const {
  constexpr float tolerance = 0.00001f;
  const float     p[3] = {start.x, start.y, start.z}, q[3] = {end.x, end.y, end.z};
  const float     lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
  // Both ends beyond one face: rejected before any division.
  bool beyond = false;
  for (uint32_t i = 0; i < 3; ++i)
    beyond |= ((p[i] < lo[i]) & (q[i] < lo[i])) | ((p[i] > hi[i]) & (q[i] > hi[i]));
  if (beyond)
    return false;
  // A start beyond a face now has its end on the other side (q - p is not 0); t is the crossing
  // of that face, at least 0. Within the slab there is no crossing: -1.
  float t[3];
  for (uint32_t i = 0; i < 3; ++i) {
    bool  below = p[i] < lo[i], cross = below | (p[i] > hi[i]);
    float d     = cross ? q[i] - p[i] : 1.0f;
    t[i]        = cross ? ((below ? lo[i] : hi[i]) - p[i]) / d : -1.0f;
  }
  uint32_t w = t[1] > t[0] ? 1 : 0;
  if (t[2] > t[w])
    w = 2;
  if (t[w] < 0.0f)
    return true;   // no crossing on any axis: the start lies in the box
  bool miss = false;
  for (uint32_t i = 0; i < 3; ++i) {
    float c = p[i] + t[w] * (q[i] - p[i]);
    miss |= (i != w) & ((c < lo[i] - tolerance) | (c > hi[i] + tolerance));
  }
  return !miss;
}

}  // namespace NQuillan
