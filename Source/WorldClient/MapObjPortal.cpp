// Portal queries of a loaded map object, in map-object space: where a segment passes from one
// group into another, and the indoor minimap tiles of the groups that portals connect within a box.
#include "WorldClient/MapObjInt.h"

#include "Quillan/QuillanIntersect.h"
#include "Services/SysMessage.h"
#include "WorldClient/World.h"

#include <cmath>

using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CAaBox;
using NQuillan::CRay;

namespace {

// Stamp of the current walk. CollectMinimapQuads raises it and Walk writes it into the groups it
// enters, so a group holding the same value has been visited, and no marks need clearing between
// calls.
uint32_t s_minimapWalk;
bool     s_tileCapWarned;

// The axis a portal polygon is tested without: its normal's largest component.
uint32_t DominantAxis(const C3Vector& n) {
  // Ties go to x before y, so (1, 1, 0) gives 0.
  float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
  return x >= y && x >= z ? 0 : y >= z ? 1 : 2;
}

// Null when the portal or its vertex run lies outside the loaded arrays; both callers skip such a
// reference.
const SMOPortal* PortalOf(const CMapObj* m, const SMOPortalRef& ref) {
  if (ref.portalIndex >= m->portalCount)
    return nullptr;
  const SMOPortal* p = &m->portalList[ref.portalIndex];
  return (uint32_t)p->base + p->count <= m->portalVertexCount ? p : nullptr;
}

// Tiles along one extent: ceil(e / 128) of 2^ceil(log2(e x 2)) texels (32 .. 256), each half as
// many units. A zero extent has none; more than 255 are capped.
void Tiles(float extent, uint32_t* count, float* size) {
  *count = 0;
  *size  = 0.0f;
  // The negated test also catches a NaN extent, which returns with the zero outputs.
  if (!(extent > 0.0f))
    return;
  double n = std::ceil((double)extent / 128.0);
  if (n > 255.0) {
    if (!s_tileCapWarned)
      SysMessagePrintf(2, 0x2, "minimap group extent %g: tiles capped at 255", (double)extent);
    s_tileCapWarned = true;
    n = 255.0;
  }
  // An extent of 50 gives log2(100) rounded up to 7, so 128 texels and one tile of 64 units. An
  // extent of 300 gives 1024, lowered to 256, so three tiles of 128 units, which cover 384.
  double texels = std::exp2(std::ceil(std::log2((double)extent / 128.0 * 256.0)));
  texels = texels < 32.0 ? 32.0 : texels > 256.0 ? 256.0 : texels;
  *count = (uint32_t)n;
  *size  = (float)(texels * 0.5);
}

// False only when the list is full, which stops Walk at this group. A group passed over for its
// flags returns true, so the walk still goes on through its portals.
bool AppendQuads(const CMapObjGroup* h, const CAaBox& b, CWorldMinimapQuadList* list) {
  if (h->flags & (SMOGROUP_EXTERIOR | SMOGROUP_NOMINIMAP))
    return true;
  uint32_t cols, rows;
  float    width, height;
  Tiles(h->bbox.max.x - h->bbox.min.x, &cols, &width);
  Tiles(h->bbox.max.y - h->bbox.min.y, &rows, &height);
  float cz = (h->bbox.min.z + h->bbox.max.z) * 0.5f;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < cols; ++c) {
      float x0 = h->bbox.min.x + (float)c * width, x1 = x0 + width;
      float y0 = h->bbox.min.y + (float)r * height, y1 = y0 + height;
      // Overlap counts in x and y only, and a shared edge is enough; height plays no part in
      // choosing tiles.
      if (!(b.min.x <= x1 && b.min.y <= y1 && x0 <= b.max.x && y0 <= b.max.y))
        continue;
      YASSERTTEXT(list->count < list->capacity, "quads.Count() < quads.Size()");
      if (list->count >= list->capacity)
        return false;
      CWorldMinimapQuad& q = list->quads[list->count++];
      q.groupIndex = (int32_t)h->index;
      q.cellX      = (int32_t)c;
      q.cellY      = (int32_t)r;
      q.box        = CAaBox(C3Vector(x0, y0, cz), C3Vector(x1, y1, cz));
    }
  return true;
}

uint32_t Outcode(const C3Vector& v, const CAaBox& b) {
  return (v.x < b.min.x ? 0x01u : 0u) | (v.y < b.min.y ? 0x02u : 0u) | (v.z < b.min.z ? 0x04u : 0u) |
         (v.x > b.max.x ? 0x08u : 0u) | (v.y > b.max.y ? 0x10u : 0u) | (v.z > b.max.z ? 0x20u : 0u);
}

void Walk(CMapObj* m, uint32_t hIndex, uint32_t prev, const CAaBox& b, CWorldMinimapQuadList* list) {
  CMapObjGroup* h = hIndex < m->groupCount ? m->GetGroup(hIndex, 0) : nullptr;
  if (!h || h->minimapFrame == s_minimapWalk)
    return;
  // Stamped before the box test, so a group that misses the box is not tested again through
  // another portal, and a ring of groups ends.
  h->minimapFrame = s_minimapWalk;
  if (!(b.min.x <= h->bbox.max.x && b.min.y <= h->bbox.max.y && b.max.x >= h->bbox.min.x && b.max.y >= h->bbox.min.y))
    return;
  if (!AppendQuads(h, b, list))
    return;
  for (uint32_t i = 0; i < h->portalCount; ++i) {
    uint32_t at = h->portalStart + i;
    if (at >= m->portalRefCount)
      break;
    const SMOPortalRef& ref = m->portalRefList[at];
    const SMOPortal*    p   = PortalOf(m, ref);
    if (ref.groupIndex == 0xFFFF || ref.groupIndex == prev || !p || !p->count)
      continue;
    // Only bits set for every vertex survive. Codes 0x01 and 0x03 leave 0x01: the whole polygon
    // lies below min.x and the portal is refused. Codes 0x01 and 0x02 leave 0, so the portal is
    // passed even if its polygon misses the box near a corner.
    uint32_t all = 0x3F;
    for (uint32_t k = 0; k < p->count; ++k)
      all &= Outcode(m->portalVertexList[p->base + k], b);
    if (all == 0)
      Walk(m, ref.groupIndex, hIndex, b, list);
  }
}

}  // namespace

// The caller must set *dist: it is the fraction of the segment beyond which hits are ignored, and
// it becomes the fraction of the nearest hit. With 20 units and *dist 1, a hit at 5 units leaves
// 0.25. On false, *dist and groups are unchanged.
bool CMapObj::IntersectPortals(const C3Vector& start, const C3Vector& end, float* dist, uint16_t groups[2]) {
  if (!IsLoaded() || !dist)
    return false;
  C3Vector d   = end - start;
  float    len = d.Mag();
  if (!(len > 0.0f))
    return false;
  CRay  ray  = {start, d * (1.0f / len)};
  float best = len * *dist;
  bool  found = false;
  for (uint32_t g = 0; g < groupCount; ++g) {
    const SMOGroupInfo& gi = groupInfoList[g];
    if (!CAaBox(gi.bboxMin, gi.bboxMax).IntersectSegment(start, end) || !IsGroupLoaded(g))
      continue;
    CMapObjGroup* group = GetGroup(g, 0);
    for (uint32_t i = 0; i < group->portalCount; ++i) {
      uint32_t at = group->portalStart + i;
      if (at >= portalRefCount)
        break;
      const SMOPortalRef& ref = portalRefList[at];
      const SMOPortal*    p   = PortalOf(this, ref);
      float               t;
      C3Vector            hit;
      if (!p || !IntersectRayPlane(ray, C4Plane(p->normal, p->d), &t, &hit) || t < 0.0f || t > best)
        continue;
      if (!NQuillan::PointInPolygon(hit, portalVertexList + p->base, p->count, DominantAxis(p->normal)))
        continue;
      best     = t;
      found    = true;
      // The sign of s gives the side of the plane that start is on, and ref.side the side of group
      // g. When they agree the segment leaves g for ref.groupIndex, otherwise it enters g.
      float s  = C3Vector::Dot(p->normal, start) + p->d;
      bool  gSide = (s >= 0.0f && ref.side >= 1) || (s < 0.0f && ref.side < 1);
      groups[0] = gSide ? (uint16_t)g : ref.groupIndex;
      groups[1] = gSide ? ref.groupIndex : (uint16_t)g;
    }
  }
  if (found)
    *dist = best / len;
  return found;
}

bool CMapObj::CollectMinimapQuads(uint32_t groupIndex, const CAaBox& box, CWorldMinimapQuadList* quads) {
  ++s_minimapWalk;
  if (!IsLoaded() || !quads || groupIndex >= groupCount || !IsGroupLoaded(groupIndex))
    return false;
  CAaBox b = box;
  // Walk uses the box's z only against portal vertices, so this sets how high a portal may lie:
  // one wholly above the start group's top is not passed.
  b.max.z  = GetGroup(groupIndex, 0)->bbox.max.z;
  Walk(this, groupIndex, 0xFFFFFFFFu, b, quads);
  return true;
}
