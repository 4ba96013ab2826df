// Map-object group queries: box, frustum and segment queries through the group's BSP, lightmap
// colour under a point, liquid levels, and the map-object level forms over every group.
#include "WorldClient/MapObjInt.h"

#include "Images/blit/Blit.h"
#include "Quillan/CFacet.h"
#include "Quillan/QuillanIntersect.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/MapQuery.h"
#include "WorldClient/CWFrustum.h"
#include "WorldClient/Map.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

constexpr uint32_t SHOWQUERY_FLAG     = 0x200000;   // world render flag "query display"
constexpr uint32_t SHOWQUERY_TESTED   = 0x7FFF0000;
constexpr uint32_t SHOWQUERY_HIT      = 0x7F00FF00;
// Shorter segments are turned away before the division that makes dir, so 1 / length stays finite.
constexpr float    MIN_SEGMENT_LENGTH = 1e-6f;

inline float  Comp(const C3Vector& v, uint32_t a) { return (&v.x)[a]; }
inline float& Comp(C3Vector& v, uint32_t a) { return (&v.x)[a]; }

// The query state every group query shares. The two lists start at 4096 entries and grow.
struct QueryState {
  // Each triangle marked by the running query, once. Finish walks this list to clear the marks, so
  // a triangle marked without being listed would be skipped by later queries.
  TYGrowableArray<uint16_t> tested;
  TYGrowableArray<uint16_t> hits;
  CMapObjGroup*             group;
  // A face with any of these flags is skipped. Begin adds SMOPOLY_MARK to the caller's bits, which
  // is what keeps a triangle from being tested twice.
  uint32_t                  mask;
  CAaBox                    box;
  const CWFrustum*          frustum;
  C3Vector                  start;      // segment queries
  C3Vector                  dir;        // unit
  // Starts at length times the caller's fraction and shrinks with each accepted hit, so later
  // triangles must be at least as near.
  float                     best;       // distance along dir
  float                     length;
  float                     limit;      // the caller's fraction
  // The caller's variable. It is written only when a triangle is accepted, so a miss leaves the
  // caller's value as it was.
  float*                    dist;
  MapObjQueryStats          stats;
};
// One state serves every group query, so a query must run from Begin to Finish before another
// starts. A nested one would overwrite the group and empty the lists whose marks still need
// clearing.
QueryState& Q() {
  static QueryState s_state;
  return s_state;
}

void Push(TYGrowableArray<uint16_t>& list, uint16_t t) {
  // A full list asks for the largest face count in one step instead of growing push by push. Once
  // it has that room, this branch is no longer taken.
  if (list.Count() == list.Allocated() && list.Allocated() < MAPOBJ_MAX_FACES)
    list.Reserve(MAPOBJ_MAX_FACES, 0);
  *list.New() = t;
}

// Marks the triangle tested; false when it is skipped by the mask (the mark included).
bool Test(uint16_t t) {
  QueryState& q = Q();
  SMOPoly&    p = q.group->polyList[t];
  // q.mask holds the mark bit, so a triangle listed in several leaves is tested in the first one
  // reached and refused in the others.
  if (p.flags & q.mask)
    return false;
  p.flags |= SMOPOLY_MARK;
  Push(q.tested, t);
  return true;
}

// Compares on the three box axes only, so it can accept a triangle that passes close by a corner.
// With a box from 0 to 1, the triangle (3,0,0), (0,3,0), (3,3,0) is accepted, although it stays
// beyond the edge at x = y = 1. Touching a face counts as inside.
bool TriangleInBox(const C3Vector* v, const CAaBox& box) {
  for (uint32_t a = 0; a < 3; ++a) {
    float hi = Comp(box.max, a), lo = Comp(box.min, a);
    if (Comp(v[0], a) > hi && Comp(v[1], a) > hi && Comp(v[2], a) > hi)
      return false;
    if (Comp(v[0], a) < lo && Comp(v[1], a) < lo && Comp(v[2], a) < lo)
      return false;
  }
  return true;
}

void LeafBox(const CAaBspNode& leaf) {
  QueryState&     q     = Q();
  const uint16_t* faces = q.group->bsp.FaceIndices() + leaf.faceStart;
  for (uint32_t i = 0; i < leaf.nFaces; ++i) {
    uint16_t t = faces[i];
    if (!Test(t))
      continue;
    // Vertices are not shared between triangles: triangle t owns entries 3t to 3t + 2, so triangle
    // 7 uses 21, 22 and 23.
    const C3Vector* v = q.group->vertexList + 3 * (uint32_t)t;
    // With a frustum, a triangle is dropped only when its three outcodes have a bit in common. The
    // box then only steers the tree walk and does not test the triangle itself.
    bool hit = q.frustum ? !(q.frustum->Outcode(v[0]) & q.frustum->Outcode(v[1]) & q.frustum->Outcode(v[2]))
                         : TriangleInBox(v, q.box);
    if (hit)
      Push(q.hits, t);
  }
}

void LeafSegment(const CAaBspNode& leaf) {
  QueryState&     q     = Q();
  const uint16_t* faces = q.group->bsp.FaceIndices() + leaf.faceStart;
  NQuillan::CRay  ray{q.start, q.dir};
  for (uint32_t i = 0; i < leaf.nFaces; ++i) {
    uint16_t t = faces[i];
    if (!Test(t))
      continue;
    float d;
    // The ray is the whole segment, not the piece clipped to this leaf, so d is comparable between
    // leaves. A triangle at exactly the best distance is accepted and replaces the earlier one.
    if (!NQuillan::IntersectRayTriangle(ray, q.group->vertexList + 3 * (uint32_t)t, &d) || d < 0.0f || d > q.best)
      continue;
    q.best = d;
    // Only the nearest triangle is kept, so a segment query ends with one hit at most. Callers
    // rely on this when they read triIndices[0].
    q.hits.SetCount(0);
    Push(q.hits, t);
    // Turns the distance back into a fraction of the segment. Rounding could lift it just over the
    // caller's limit, so it is held there, which keeps *dist within 0 to 1 for the next group.
    float fraction = d / q.length;
    *q.dist        = fraction < q.limit ? fraction : q.limit;
  }
}

// The file tree's rule: node bounds narrow toward each child; a child 0xFFFF is skipped.
void VisitBox(uint32_t index, CAaBox bounds, CAaBox box) {
  const CMapObjGroup* g = Q().group;
  // Recursion takes one child and the loop goes on with the other. A missing child, 0xFFFF,
  // reached through the loop fails this test and ends the walk.
  while (index < g->bspNodeCount) {
    const CAaBspNode& n = g->bsp.Nodes()[index];
    if (n.flags & AABSP_LEAF) {
      // The narrowed box only chooses which nodes to visit. LeafBox tests against the full box in
      // Q(), so a triangle that crosses a splitting plane is not lost.
      LeafBox(n);
      return;
    }
    uint32_t a = n.flags & AABSP_AXIS_MASK;
    float    s = n.planeDist;
    if (!(Comp(bounds.min, a) <= Comp(box.max, a) && Comp(box.min, a) <= Comp(bounds.max, a)))
      return;
    // The plane cuts the box, so both sides are visited, each with its own half. For a box from 2
    // to 6 and a plane at 5, the positive child gets 5 to 6 and the negative child 2 to 5.
    if (Comp(box.min, a) <= s && s <= Comp(box.max, a)) {
      CAaBox pb = bounds, pbox = box;
      Comp(pb.min, a)   = s;
      Comp(pbox.min, a) = s;
      if (n.posChild != AABSP_NOCHILD)
        VisitBox(n.posChild, pb, pbox);
      Comp(bounds.max, a) = s;
      Comp(box.max, a)    = s;
      index               = n.negChild;
    } else if (s > Comp(box.max, a)) {
      Comp(bounds.max, a) = s;
      index               = n.negChild;
    } else {
      Comp(bounds.min, a) = s;
      index               = n.posChild;
    }
  }
}

void VisitSegment(uint32_t index, CAaBox bounds, C3Vector p, C3Vector e) {
  const CMapObjGroup* g = Q().group;
  while (index < g->bspNodeCount) {
    const CAaBspNode& n = g->bsp.Nodes()[index];
    if (n.flags & AABSP_LEAF) {
      LeafSegment(n);
      return;
    }
    uint32_t a  = n.flags & AABSP_AXIS_MASK;
    float    s  = n.planeDist;
    float    pa = Comp(p, a), ea = Comp(e, a);
    // Both ends lie beyond the same side of the node's bounds on this axis, so nothing below the
    // node can be crossed.
    if ((pa < Comp(bounds.min, a) && ea < Comp(bounds.min, a)) || (pa > Comp(bounds.max, a) && ea > Comp(bounds.max, a)))
      return;
    CAaBox pb = bounds, nb = bounds;
    Comp(pb.min, a) = s;
    Comp(nb.max, a) = s;
    float dP = pa - s, dQ = ea - s;
    // An end lying exactly on the plane could touch triangles on either side, so both children get
    // the uncut segment.
    if (dP == 0.0f || dQ == 0.0f) {
      if (n.posChild != AABSP_NOCHILD)
        VisitSegment(n.posChild, pb, p, e);
      bounds = nb;
      index  = n.negChild;
    } else if (dP > 0.0f && dQ > 0.0f) {
      bounds = pb;
      index  = n.posChild;
    } else if (dP < 0.0f && dQ < 0.0f) {
      bounds = nb;
      index  = n.negChild;
    } else {
      // The ends are on opposite sides, so dP - dQ cannot be zero. With dP = 3 and dQ = -1 the cut
      // is 3 / 4 of the way from p to e.
      C3Vector cut = p + (e - p) * (dP / (dP - dQ));
      bool     startPos = dP > 0.0f;
      // The side holding p goes first, so q.best has often shrunk before the far side is tested.
      // The far side is still walked, because its triangles may lie nearer than a hit found so
      // far.
      uint16_t first = startPos ? n.posChild : n.negChild, second = startPos ? n.negChild : n.posChild;
      if (first != AABSP_NOCHILD)
        VisitSegment(first, startPos ? pb : nb, p, cut);
      bounds = startPos ? nb : pb;
      p      = cut;
      index  = second;
    }
  }
}

void DrawTriangle(const CMapObjGroup* g, const CMapObjDef* placement, uint16_t t, uint32_t color) {
  const C3Vector* v = g->vertexList + 3 * (uint32_t)t;
  NQuillan::CFacet facet;
  facet.vertex[0] = v[0], facet.vertex[1] = v[1], facet.vertex[2] = v[2];
  CMap::DebugAddTriangle(facet, placement ? &placement->mat : nullptr, CImVector(color));
}

// Appends the hits as one batch of the world's result, draws "show query", clears the marks.
void Finish(CMapObjDef* placement) {
  // Every successful Begin must be matched by this call, and callers must read the hit count first
  // because both lists are emptied here. The debug drawing reads the same lists, so it comes
  // before the clearing.
  QueryState&   q = Q();
  CMapObjGroup* g = q.group;
  if (CWorld::renderFlags & SHOWQUERY_FLAG) {
    for (uint32_t i = 0; i < q.tested.Count(); ++i)
      DrawTriangle(g, placement, q.tested[i], SHOWQUERY_TESTED);
    for (uint32_t i = 0; i < q.hits.Count(); ++i)
      DrawTriangle(g, placement, q.hits[i], SHOWQUERY_HIT);
  }
  uint32_t n = q.hits.Count();
  // No hits means no batch, so callers can use CWorld::GetBatchCount after clearing the batches to
  // see whether a query added one.
  if (n) {
    CWorldBatch* b    = CWorld::AddBatch();
    uint16_t*    vi   = CWorld::AllocVertexIndices(3 * n);
    uint16_t*    ti   = CWorld::AllocTriIndices(n);
    b->matrix         = placement ? &placement->mat : nullptr;
    b->vertices       = g->vertexList;
    b->normals        = g->normalList;
    b->vertexIndices  = vi;
    b->triIndices     = ti;
    // The index count fits 16 bits only up to 21845 hits, since 3 * 21845 = 65535.
    b->nVertexIndices = (uint16_t)(3 * n);
    b->nTris          = (uint16_t)n;
    // The range starts inverted so that the first vertex sets both ends.
    b->minVertex      = 0xFFFF;
    b->maxVertex      = 0;
    b->placement      = placement;
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t t = q.hits[i];
      ti[i]      = t;
      for (uint32_t k = 0; k < 3; ++k) {
        uint16_t v    = (uint16_t)(3 * t + k);
        vi[3 * i + k] = v;
        b->minVertex  = v < b->minVertex ? v : b->minVertex;
        b->maxVertex  = v > b->maxVertex ? v : b->maxVertex;
      }
    }
  }
  // The mark lives in the group's own face flags and outlasts the query, so it is removed from
  // every tested face, hit or not.
  for (uint32_t i = 0; i < q.tested.Count(); ++i)
    g->polyList[q.tested[i]].flags &= (uint8_t)~SMOPOLY_MARK;
  q.stats.testedFaces = q.tested.Count();
  q.stats.hitFaces    = n;
  q.tested.SetCount(0);
  q.hits.SetCount(0);
  q.group   = nullptr;
  q.frustum = nullptr;
}

// On false the shared state is untouched and Finish must not be called. The frustum is reset here,
// so QueryFrustum has to set its own afterwards.
bool Begin(CMapObjGroup* g, uint32_t mask) {
  if (!g->loaded || !g->polyList)
    return false;
  QueryState& q = Q();
  q.group       = g;
  q.mask        = mask | SMOPOLY_MARK;
  q.frustum     = nullptr;
  q.tested.SetCount(0);
  q.hits.SetCount(0);
  return true;
}

bool BoxesOverlap(const CAaBox& a, const CAaBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool BoxHoldsStrictly(const C3Vector& mn, const C3Vector& mx, const C3Vector& p) {
  return p.x > mn.x && p.x < mx.x && p.y > mn.y && p.y < mx.y && p.z > mn.z && p.z < mx.z;
}

// Translates the map-object query bits into face flags. The group queries and IntersectPlacement
// take face flags directly and do not pass through here.
uint32_t SkipMask(uint32_t queryFlags) {
  return (queryFlags & MAPOBJ_QUERY_SKIP04 ? SMOPOLY_SKIP04 : 0u) | (queryFlags & MAPOBJ_QUERY_SKIP08 ? SMOPOLY_SKIP08 : 0u);
}

// 5-6-5 to 8 bits a channel.
CImVector Expand565(uint32_t c) {
  // The low bits are left at zero rather than filled, so full white 0xFFFF becomes 248, 252, 248
  // with alpha 255.
  return CImVector(255, (uint8_t)(((c >> 11) & 31) << 3), (uint8_t)(((c >> 5) & 63) << 2), (uint8_t)((c & 31) << 3));
}

// The 5-6-5 texel of a DXT1 lightmap through the image converter.
uint16_t Texel565(const SMOLightmap& lm, uint32_t x, uint32_t y) {
  // A DXT1 block covers 4 by 4 texels in 8 bytes, and 512 bytes make a row of 64 blocks, or 256
  // texels. Texel (10, 6) is in the block at 512 + 16 = 528, at entry 2 * 4 + 2 = 10 of the
  // decoded block.
  const uint8_t* block = lm.texels + (y / 4) * 512 + (x / 4) * 8;
  uint16_t       out[16];
  Blit(BlitSize{4, 4}, BlitAlpha_Opaque, block, 8, GxTexFormatToBlitFormat(GxTex_Dxt1), out, 8,
       GxTexFormatToBlitFormat(GxTex_Rgb565));
  return out[(y & 3) * 4 + (x & 3)];
}

}  // namespace

const MapObjQueryStats& MapObjGetQueryStats() { return Q().stats; }

// ---- group queries ---------------------------------------------------------------------------
bool CMapObjGroup::QueryBox(CMapObjDef* placement, const CAaBox& box, uint32_t skipMask) {
  if (!Begin(this, skipMask))
    return false;
  Q().box = box;
  // A group without nodes tests nothing, but still goes through Finish and returns false.
  if (bspNodeCount)
    VisitBox(0, bsp.Box(), box);
  bool any = Q().hits.Count() != 0;
  Finish(placement);
  return any;
}

bool CMapObjGroup::QueryFrustum(CMapObjDef* placement, const CWFrustum& frustum, uint32_t skipMask) {
  if (!Begin(this, skipMask))
    return false;
  // The box around the eight corners picks the tree nodes, and the outcodes then decide for each
  // triangle. The frustum is held by pointer only until Finish.
  CAaBox box(frustum.corners, 8);
  Q().box     = box;
  Q().frustum = &frustum;
  if (bspNodeCount)
    VisitBox(0, bsp.Box(), box);
  bool any = Q().hits.Count() != 0;
  Finish(placement);
  return any;
}

bool CMapObjGroup::QuerySegment(CMapObjDef* placement, const C3Vector& start, const C3Vector& end, float* dist,
                                uint32_t skipMask) {
  // *dist is both limit and result. With a segment of length 20 and *dist 0.5, triangles up to
  // distance 10 count, and a hit at 4 sets *dist to 0.2. Passing the result on to another group
  // leaves only hits as near or nearer.
  YASSERTTEXT(*dist >= 0.0f && *dist <= 1.0f, "maxT >= 0.0f && maxT <= 1.0f");
  float length = (end - start).Mag();
  if (length < MIN_SEGMENT_LENGTH || !Begin(this, skipMask))
    return false;   // a point crosses nothing
  QueryState& q = Q();
  q.start       = start;
  q.dir         = (end - start) * (1.0f / length);
  q.length      = length;
  q.limit       = *dist;
  q.best        = length * *dist;
  q.dist        = dist;
  if (bspNodeCount)
    VisitSegment(0, bsp.Box(), start, end);
  bool any = q.hits.Count() != 0;
  Finish(placement);
  return any;
}

// ---- colour ----------------------------------------------------------------------------------
bool CMapObjGroup::GetLightmapColor(const C3Vector& p, uint32_t t, CImVector* color) {
  if (!lightmapList || !lightmapVertexList || !lightmapTexList || t >= polyCount)
    return false;
  YASSERTTEXT(t < 21845, "vertIdx < 65535");
  const C3Vector* v = vertexList + 3 * t;
  C3Vector        n = C3Vector::Cross(v[1] - v[0], v[2] - v[0]);
  uint32_t        axis = n.MajorAxis();
  // Drops the normal's major axis and works in the other two: axis 0 keeps y and z, axis 1 keeps x
  // and z, axis 2 keeps x and y.
  uint32_t        u = axis == 0 ? 1 : 0, w = axis == 2 ? 1 : 2;
  // Barycentric weights in the plane of the two other axes.
  double e1u = Comp(v[1], u) - Comp(v[0], u), e1w = Comp(v[1], w) - Comp(v[0], w);
  double e2u = Comp(v[2], u) - Comp(v[0], u), e2w = Comp(v[2], w) - Comp(v[0], w);
  double pu = Comp(p, u) - Comp(v[0], u), pw = Comp(p, w) - Comp(v[0], w);
  double det = e1u * e2w - e2u * e1w;
  // A zero determinant means the projected triangle has no area and the weights would divide by
  // zero.
  if (det == 0.0)
    return false;
  double b1 = (pu * e2w - e2u * pw) / det;
  double b2 = (e1u * pw - pu * e1w) / det;
  // Written as a negated test so that weights that are not numbers are refused along with points
  // outside the triangle.
  if (!(b1 >= 0.0 && b2 >= 0.0 && b1 + b2 <= 1.0))
    return false;

  const C2Vector* uv = lightmapVertexList + 3 * t;
  double          b0 = 1.0 - b1 - b2;
  double          lu = (b0 * uv[0].x + b1 * uv[1].x + b2 * uv[2].x) * 256.0;
  double          lv = (b0 * uv[0].y + b1 * uv[1].y + b2 * uv[2].y) * 256.0;
  // Coordinates outside the lightmap are held at its edge; one that is not a number (file data)
  // counts as 0.
  lu = lu > 0.0 ? (lu > 255.996 ? 255.996 : lu) : 0.0;
  lv = lv > 0.0 ? (lv > 255.996 ? 255.996 : lv) : 0.0;
  // Splits each coordinate into a texel and a blend weight in 256ths: 10.5 gives texel 10 and
  // weight 128.
  uint32_t tx = (uint32_t)lu, ty = (uint32_t)lv;
  uint32_t fx = (uint32_t)((lu - tx) * 256.0), fy = (uint32_t)((lv - ty) * 256.0);
  // The neighbour texel stays inside the triangle's rectangle and the lightmap.
  const SMOLightmapRect& r = lightmapTexList[t];
  // The rectangle's width and height can be negative, so their size is used. With x = 16 and width
  // 8 the last column is 16 + 8 - 1 = 23.
  uint32_t maxX = r.x + (uint32_t)std::abs((int)r.width), maxY = r.y + (uint32_t)std::abs((int)r.height);
  maxX = maxX ? maxX - 1 : 0;
  maxY = maxY ? maxY - 1 : 0;
  maxX = maxX > 255 ? 255 : maxX;
  maxY = maxY > 255 ? 255 : maxY;
  uint32_t nx = tx + 1 > maxX ? maxX : tx + 1;
  uint32_t ny = ty + 1 > maxY ? maxY : ty + 1;
  // If the texel itself already lies past the rectangle's edge, the clamp above would step
  // backwards, so the neighbour falls back to the texel itself.
  nx = nx < tx ? tx : nx;
  ny = ny < ty ? ty : ny;

  const SMOLightmap& lm = lightmapList[polyList[t].lightmapIndex];
  CImVector c00 = Expand565(Texel565(lm, tx, ty)), c10 = Expand565(Texel565(lm, nx, ty));
  CImVector c01 = Expand565(Texel565(lm, tx, ny)), c11 = Expand565(Texel565(lm, nx, ny));
  // Integer blend with weights out of 256: 100 and 200 at weight 128 give (12800 + 25600) >> 8 =
  // 150.
  auto lerp = [](uint32_t a, uint32_t b, uint32_t f) { return (a * (256 - f) + b * f) >> 8; };
  auto mix  = [&](uint8_t CImVector::*ch) {
    return (uint8_t)lerp(lerp(c00.*ch, c10.*ch, fx), lerp(c01.*ch, c11.*ch, fx), fy);
  };
  *color = CImVector(255, mix(&CImVector::r), mix(&CImVector::g), mix(&CImVector::b));
  return true;
}

bool CMapObjGroup::GetSegmentLightmapColor(const C3Vector& start, const C3Vector& end, CImVector* color) {
  if (flags & (SMOGROUP_EXTERIOR | SMOGROUP_EXTLIT))
    return false;
  float dist = 1.0f;
  // Batches left by earlier queries must go first, because the triangle is read from batch 0
  // below. This also discards whatever results the caller had there.
  CWorld::ClearBatches();
  if (!QuerySegment(nullptr, start, end, &dist, SMOPOLY_SKIP08) || !CWorld::GetBatchCount())
    return false;
  uint32_t t = CWorld::GetBatch(0).triIndices[0];
  return GetLightmapColor(start + (end - start) * dist, t, color);
}

// ---- liquid ----------------------------------------------------------------------------------
namespace {
float LiquidHeight(const CMapObjGroup* g, uint32_t row, uint32_t col) {
  // The height is a float 4 bytes into each vertex record. It is copied out bytewise, so the
  // record needs no particular alignment.
  float h;
  memcpy(&h, g->liquidVertexList + (row * g->liquidVerts[0] + col) * SMOLIQUID_VERTEX + 4, sizeof h);
  return h;
}

// The tile under the point: false outside the grid. Its fractions go to fx, fy.
bool LiquidTile(const CMapObjGroup* g, const C3Vector& p, uint32_t* col, uint32_t* row, float* fx, float* fy) {
  if (!g->liquidTileList)
    return false;
  // A tile is 1 / 0.24, about 4.17 units, wide. Columns run along +y and rows along -x from the
  // corner. With the corner at (100, 50), the point (95, 60) gives c = 2.4 and r = 1.2: column 2,
  // row 1, fractions 0.4 and 0.2.
  float c = 0.24f * (p.y - g->liquidCorner.y);
  float r = 0.24f * (g->liquidCorner.x - p.x);
  // Floor keeps a point just before the corner at -1 and so outside; a plain cast would round -0.3
  // to tile 0.
  float fc = std::floor(c), fr = std::floor(r);
  // Written so that a corner that is not a number (file data) is outside too.
  if (!(fc >= 0.0f && fr >= 0.0f && fc < (float)g->liquidTiles[0] && fr < (float)g->liquidTiles[1]))
    return false;
  *col = (uint32_t)fc;
  *row = (uint32_t)fr;
  *fx  = c - fc;
  *fy  = r - fr;
  return true;
}
}  // namespace

bool CMapObjGroup::GetLiquidLevel(const C3Vector& p, uint32_t* type, float* level, C3Vector* normal) {
  // A type set for the whole group overrides the tile grid, and the point counts as submerged at
  // any height.
  if (liquidType != SMOLIQUID_NONE) {
    *type   = liquidType;
    *level  = FLT_MAX;
    *normal = C3Vector();
    return true;
  }
  uint32_t col, row;
  float    fx, fy;
  if (!(flags & SMOGROUP_LIQUID) || !LiquidTile(this, p, &col, &row, &fx, &fy))
    return false;
  uint8_t tile = liquidTileList[row * liquidTiles[0] + col];
  if ((tile & 0x0F) == SMOLIQUID_NONE)
    return false;
  // Blends the tile's four corner heights, first along the columns, then between the rows. Corners
  // 10 and 12 at fx 0.5 give 11; with 13 and 13 in the next row, fy 0.25 gives 11.5.
  float h0     = LiquidHeight(this, row, col) + (LiquidHeight(this, row, col + 1) - LiquidHeight(this, row, col)) * fx;
  float h1     = LiquidHeight(this, row + 1, col) +
             (LiquidHeight(this, row + 1, col + 1) - LiquidHeight(this, row + 1, col)) * fx;
  float height = h0 + (h1 - h0) * fy;
  uint32_t kind = tile & 3;
  // Only a point strictly below the surface is in the liquid. The outputs are written only after
  // this test, so a false result leaves them alone.
  if (kind == 1 || !(p.z < height))
    return false;
  *type   = kind;
  *level  = height;
  *normal = C3Vector();
  return true;
}

bool CMapObjGroup::GetLiquidTileFlag(const C3Vector& p, uint32_t* flag) {
  // A group without liquid answers with flag 0. For a point off the grid, *flag keeps the caller's
  // value, and the result is true in that case too.
  if (!(flags & SMOGROUP_LIQUID) || !liquidTileList) {
    *flag = 0;
    return true;
  }
  uint32_t col, row;
  float    fx, fy;
  if (LiquidTile(this, p, &col, &row, &fx, &fy))
    *flag = (liquidTileList[row * liquidTiles[0] + col] & 0x40) ? 1 : 0;
  return true;
}

// ---- fog -------------------------------------------------------------------------------------
void SMOFog::BlendSettings(SMOFogSetting own[2], const SMOFogSetting other[2], float t) {
  float k = t * 255.0f;
  YASSERTTEXT(k >= 0.0f && k <= 255.9999f, "k >= 0.0f && k <= 255.9999f");
  // The colour weight is a whole number from 0 to 255, while the distances above use t itself. At
  // weight 0 the colour stays but end and startScalar still move.
  uint32_t ik = k < 0.0f ? 0u : k > 255.0f ? 255u : (uint32_t)k;
  for (int i = 0; i < 2; ++i) {
    own[i].end += (other[i].end - own[i].end) * t;
    own[i].startScalar += (other[i].startScalar - own[i].startScalar) * t;
    if (ik == 0)
      continue;
    CImVector a(own[i].color), b(other[i].color);
    // Weight 255 copies the colour, because the shift below would fall short: from 0 to 200, 200 *
    // 255 >> 8 is 199.
    if (ik == 255) {
      a.r = b.r;
      a.g = b.g;
      a.b = b.b;
    } else {
      // The difference is taken as a signed int so that a channel can fall: from 100 to 50 at
      // weight 128 it adds -25, giving 75. Alpha is not blended.
      a.r = (uint8_t)(a.r + (((int)b.r - (int)a.r) * (int)ik >> 8));
      a.g = (uint8_t)(a.g + (((int)b.g - (int)a.g) * (int)ik >> 8));
      a.b = (uint8_t)(a.b + (((int)b.b - (int)a.b) * (int)ik >> 8));
    }
    memcpy(&own[i].color, &a, 4);
  }
}

// ---- map-object level queries --------------------------------------------------------------------
uint32_t CMapObj::QueryBox(CMapObjDef* placement, const CAaBox& box, uint32_t queryFlags) {
  if (!IsLoaded())
    return 0;
  uint32_t found = 0, mask = SkipMask(queryFlags);
  for (uint32_t i = 0; i < groupCount; ++i) {
    CMapObjGroup* g = groupPtrList[i];
    // Each group with hits appends its own batch, and earlier batches are not cleared here. The
    // result is 1 for any hit, not a count.
    if (g->loaded && BoxesOverlap(GetGroupBounds(i), box) && g->QueryBox(placement, box, mask))
      found = 1;
  }
  return found;
}

bool CMapObj::QueryFrustum(CMapObjDef* placement, const CWFrustum& frustum, uint32_t queryFlags) {
  if (!IsLoaded())
    return false;
  CAaBox box(frustum.corners, 8);
  bool   found = false;
  uint32_t mask = SkipMask(queryFlags);
  for (uint32_t i = 0; i < groupCount; ++i) {
    CMapObjGroup* g = groupPtrList[i];
    if (g->loaded && BoxesOverlap(GetGroupBounds(i), box) && g->QueryFrustum(placement, frustum, mask))
      found = true;
  }
  return found;
}

bool CMapObj::QuerySegment(CMapObjDef* placement, const C3Vector& start, const C3Vector& end, float* dist,
                           uint32_t queryFlags) {
  if (!IsLoaded())
    return false;
  bool     hit  = false;
  uint32_t mask = SkipMask(queryFlags);
  for (uint32_t i = 0; i < groupCount; ++i) {
    CMapObjGroup* g = groupPtrList[i];
    // The same dist goes through every group, so a later group adds a batch only for a hit as near
    // or nearer. After several hits, the last batch added holds the nearest one.
    if (g->loaded && GetGroupBounds(i).IntersectSegment(start, end) && g->QuerySegment(placement, start, end, dist, mask))
      hit = true;
  }
  return hit;
}

bool CMapObj::IntersectPlacement(CMapObjDef* placement, const C3Vector* v0, const C3Vector* v1, uint32_t queryFlags,
                                 uint32_t groupFlagMask, uint32_t faceSkipMask, float* dist, SMOPoly** poly) {
  YASSERTTEXT(v0, "v0");
  YASSERTTEXT(v1, "v1");
  YASSERTTEXT(*dist >= 0.0f && *dist <= 1.0f, "*dist >= 0.0f && *dist <= 1.0f");
  if (!IsLoaded() || !placement || !bbox.IntersectSegment(*v0, *v1))
    return false;
  // The segment arrives in the map object's own space, which the group queries use. The doodad and
  // entity tests get it transformed by the placement's matrix.
  C3Vector w0 = *v0 * placement->mat, w1 = *v1 * placement->mat;
  bool     hit = false;
  SMOPoly* out = nullptr;
  for (CMapBaseObjLink* link = placement->groupLinkList.Head(); link; link = placement->groupLinkList.Next(link)) {
    CMapObjDefGroup* inst = static_cast<CMapObjDefGroup*>(link->owner);
    if (!inst || inst->groupIndex >= groupCount)
      continue;
    CMapObjGroup* g = groupPtrList[inst->groupIndex];
    if (!g->loaded || (g->flags & groupFlagMask) || !GetGroupBounds(inst->groupIndex).IntersectSegment(*v0, *v1))
      continue;
    // Cleared for each group so that batch 0 can only come from this group's query.
    CWorld::ClearBatches();
    if (g->QuerySegment(placement, *v0, *v1, dist, faceSkipMask) && CWorld::GetBatchCount()) {
      uint32_t t = CWorld::GetBatch(0).triIndices[0];
      YASSERTTEXT(t < g->polyCount, "poly < polyCount");
      YASSERTTEXT(g->polyList, "polyList");
      out = &g->polyList[t];
      hit = true;
    }
    if (queryFlags & 0x0F) {
      float fraction = *dist;
      // Entities are tested only when no doodad was hit. Either kind of hit clears out, so a true
      // result with a null *poly means that something other than a map-object face was struck.
      if (MapIntersectDoodadLinks(inst, w0, w1, &fraction) || MapIntersectEntityLinks(inst, w0, w1, &fraction)) {
        *dist = fraction;
        out   = nullptr;
        hit   = true;
      }
    }
  }
  // Without a hit, *poly is not written. With one, it points into the group's own face list and is
  // valid only as long as that list.
  if (hit && poly)
    *poly = out;
  return hit;
}

bool CMapObj::GetSegmentLightmapColor(const C3Vector& start, const C3Vector& end, CImVector* color, float* distOut) {
  if (!IsLoaded())
    return false;
  float         dist = 1.0f;
  CMapObjGroup* best = nullptr;
  uint32_t      tri  = 0;
  for (uint32_t i = 0; i < groupCount; ++i) {
    CMapObjGroup* g = groupPtrList[i];
    if (!g->loaded || (g->flags & (SMOGROUP_EXTERIOR | SMOGROUP_EXTLIT)) || !GetGroupBounds(i).IntersectSegment(start, end))
      continue;
    CWorld::ClearBatches();
    if (g->QuerySegment(nullptr, start, end, &dist, SMOPOLY_SKIP08) && CWorld::GetBatchCount()) {
      // dist only shrinks from group to group, so the last group to report a hit holds the nearest
      // triangle, and the colour is looked up once, after the loop.
      best = g;
      tri  = CWorld::GetBatch(0).triIndices[0];
    }
  }
  if (!best || !best->GetLightmapColor(start + (end - start) * dist, tri, color))
    return false;
  if (distOut)
    *distOut = dist;
  return true;
}

bool CMapObj::GetLiquidLevel(uint32_t groupFlagMask, const C3Vector& p, uint32_t* type, float* level, C3Vector* normal) {
  if (!IsLoaded())
    return false;
  for (uint32_t i = 0; i < groupCount; ++i) {
    const SMOGroupInfo& gi = groupInfoList[i];
    CMapObjGroup*       g  = groupPtrList[i];
    // The bounds test is strict, so a point exactly on a group's box face does not match that
    // group. The flags come from the root's group table, not from the group itself.
    if ((gi.flags & groupFlagMask) || !BoxHoldsStrictly(gi.bboxMin, gi.bboxMax, p) || !g->loaded)
      continue;
    if (g->GetLiquidLevel(p, type, level, normal))
      return true;
  }
  return false;
}

bool CMapObj::GetLiquidTileFlag(uint32_t groupFlagMask, const C3Vector& p, uint32_t* flag) {
  if (!IsLoaded())
    return false;
  for (uint32_t i = 0; i < groupCount; ++i) {
    const SMOGroupInfo& gi = groupInfoList[i];
    CMapObjGroup*       g  = groupPtrList[i];
    if ((gi.flags & groupFlagMask) || !BoxHoldsStrictly(gi.bboxMin, gi.bboxMax, p) || !g->loaded)
      continue;
    // The group form returns true on each of its paths, so the first loaded group that passes the
    // tests above decides the flag.
    if (g->GetLiquidTileFlag(p, flag))
      return true;
  }
  return false;
}
