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

// Inline: the culling and query walks call it for every box they pass.
inline bool CAaBox::IntersectSegment(const C3Vector& start, const C3Vector& end) const {
  constexpr float tolerance = 0.00001f;
  const float     p[3] = {start.x, start.y, start.z}, q[3] = {end.x, end.y, end.z};
  const float     lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
  float           d[3], t[3];
  bool            inside = true;
  for (uint32_t i = 0; i < 3; ++i) {
    d[i] = q[i] - p[i];
    t[i] = -1.0f;
    if (p[i] < lo[i]) {
      if (q[i] < lo[i])
        return false;
      inside = false;
      if (d[i] != 0.0f)
        t[i] = (lo[i] - p[i]) / d[i];
    } else if (p[i] > hi[i]) {
      if (q[i] > hi[i])
        return false;
      inside = false;
      if (d[i] != 0.0f)
        t[i] = (hi[i] - p[i]) / d[i];
    }
  }
  if (inside)
    return true;
  uint32_t w = t[1] > t[0] ? 1 : 0;
  if (t[2] > t[w])
    w = 2;
  if (t[w] < 0.0f)
    return false;
  for (uint32_t i = 0; i < 3; ++i) {
    float c = p[i] + t[w] * d[i];
    if (i != w && (c < lo[i] - tolerance || c > hi[i] + tolerance))
      return false;
  }
  return true;
}

}  // namespace NQuillan
