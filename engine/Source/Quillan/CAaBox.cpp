// Axis-aligned boxes.
#include "Quillan/CAaBox.h"
#include "Quillan/C44Matrix.h"

#include <cmath>
#include <utility>

namespace NQuillan {

CAaBox::CAaBox(const C3Vector* vectors, uint32_t count) : min(0.0f), max(0.0f) {
  YASSERT(vectors != 0);
  if (vectors == nullptr || count == 0)
    return;
  min = max = vectors[0];
  for (uint32_t i = 1; i < count; ++i) {
    min = C3Vector::Min(min, vectors[i]);
    max.GrowToContain(vectors[i]);
  }
}

CAaBox::CAaBox(const CDynTable<uint32_t>& index, const CDynTable<C3Vector>& vects) : min(0.0f), max(0.0f) {
  YASSERT(index.IsValid() && vects.IsValid());
  if (!index.IsValid() || !vects.IsValid())
    return;
  uint32_t count = index.Count();
  if (count == 0)
    return;
  min = max = vects[index[0]];
  for (uint32_t i = 1; i < count; ++i) {
    const C3Vector& v = vects[index[i]];
    min               = C3Vector::Min(min, v);
    max.GrowToContain(v);
  }
}

bool CAaBox::IntersectSegment(const C3Vector& start, const C3Vector& end) const {
  constexpr float tolerance = 0.00001f;
  float tEnter = 0.0f, tLeave = 1.0f;
  for (uint32_t axis = 0; axis < 3; ++axis) {
    float s = start[axis], d = end[axis] - s;
    float lo = min[axis] - tolerance, hi = max[axis] + tolerance;
    if (std::fabs(d) < tolerance) {
      if (s < lo || s > hi)
        return false;
      continue;
    }
    float t0 = (lo - s) / d, t1 = (hi - s) / d;
    if (t0 > t1)
      std::swap(t0, t1);
    if (t0 > tEnter)
      tEnter = t0;
    if (t1 < tLeave)
      tLeave = t1;
    if (tEnter > tLeave)
      return false;
  }
  return true;
}

CAaBox CAaBox::TransformedBy(const C44Matrix& m) const {
  C3Vector corners[8];
  for (uint32_t i = 0; i < 8; ++i)
    corners[i] = C3Vector(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z) * m;
  return CAaBox(corners, 8);
}

void TransformAaBox(const CAaBox& box, const C44Matrix& m, CAaBox* out) { *out = box.TransformedBy(m); }

}  // namespace NQuillan
