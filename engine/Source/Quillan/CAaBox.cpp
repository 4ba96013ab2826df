// Axis-aligned boxes.
#include "Quillan/CAaBox.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"

#include <cmath>
#include <utility>

namespace NQuillan {

CAaBox::CAaBox(const C3Vector* vectors, uint32_t count) : min(0.0f), max(0.0f) {
  YASSERT(vectors != 0);
  if (vectors == nullptr || count == 0)
    return;
  // Starting from the first vector keeps the origin out of the box: the single point (5, 5, 5)
  // gives a box of no extent there, not one from 0 to 5.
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
  // An index outside vects reads as a zero vector from the table's spare, so the box then also
  // takes in the origin.
  min = max = vects[index[0]];
  for (uint32_t i = 1; i < count; ++i) {
    const C3Vector& v = vects[index[i]];
    min               = C3Vector::Min(min, v);
    max.GrowToContain(v);
  }
}

CAaBox CAaBox::RotatedBy(const C33Matrix& m) const {
  // TransformAaBox adds to what the box already holds; the zero corners of a default box make the
  // result purely linear.
  CAaBox out;
  TransformAaBox(C3Vector(m.a0, m.a1, m.a2), C3Vector(m.b0, m.b1, m.b2), C3Vector(m.c0, m.c1, m.c2), *this, &out);
  return out;
}

CAaBox CAaBox::TransformedBy(const C34Matrix& m) const {
  // Both corners start at the translation row, and the linear part is then added on top.
  CAaBox out(C3Vector(m.d0, m.d1, m.d2), C3Vector(m.d0, m.d1, m.d2));
  TransformAaBox(C3Vector(m.a0, m.a1, m.a2), C3Vector(m.b0, m.b1, m.b2), C3Vector(m.c0, m.c1, m.c2), *this, &out);
  return out;
}

CAaBox CAaBox::TransformedBy(const C44Matrix& m) const {
  CAaBox out(C3Vector(m.d0, m.d1, m.d2), C3Vector(m.d0, m.d1, m.d2));
  TransformAaBox(C3Vector(m.a0, m.a1, m.a2), C3Vector(m.b0, m.b1, m.b2), C3Vector(m.c0, m.c1, m.c2), *this, &out);
  return out;
}

void TransformAaBox(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2, const CAaBox& box,
                    CAaBox* result) {
  const float m[3][3] = {{row0.x, row0.y, row0.z}, {row1.x, row1.y, row1.z}, {row2.x, row2.y, row2.z}};
  const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
  float       rlo[3] = {result->min.x, result->min.y, result->min.z};
  float       rhi[3] = {result->max.x, result->max.y, result->max.z};
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 3; ++j) {
      // Row j is the image of source axis j, so m[j][i] is what that axis adds to result axis i.
      float a = lo[j] * m[j][i], b = hi[j] * m[j][i];
      // A negative entry swaps the ends: x from 1 to 2 under the entry -1 gives a = -1 and b = -2,
      // so -2 goes to the minimum and -1 to the maximum.
      rlo[i] += a < b ? a : b;
      rhi[i] += a < b ? b : a;
    }
  result->min = C3Vector(rlo[0], rlo[1], rlo[2]);
  result->max = C3Vector(rhi[0], rhi[1], rhi[2]);
}

}  // namespace NQuillan
