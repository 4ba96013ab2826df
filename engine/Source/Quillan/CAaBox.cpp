// Axis-aligned boxes.
#include "Quillan/CAaBox.h"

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

}  // namespace NQuillan
