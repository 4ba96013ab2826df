// The grid parts of the world queries: the segment's square walk and the triangle test.
#include "WorldClient/MapQuery.h"

#include "Common/MapDefs.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Plane;
using NQuillan::CAaBox;
using NQuillan::CFacet;

namespace {

int32_t s_pairs[MAP_SQUARE_LIST_INTS];

// The list being filled, with its flush; the walk stops once a square off the map is listed.
struct Walk {
  MAPSQUAREFLUSH flush;
  void*          context;
  uint32_t       count   = 0;
  bool           stopped = false;   // flush said no, or the map's edge was passed
  int32_t        lastColumn = INT32_MIN, lastRow = INT32_MIN;

  void Add(int32_t column, int32_t row) {
    if (stopped || (column == lastColumn && row == lastRow))
      return;
    lastColumn = column, lastRow = row;
    s_pairs[count++] = column;
    s_pairs[count++] = row;
    bool offMap = column < 0 || row < 0 || column >= (int32_t)MAP_SQUARES || row >= (int32_t)MAP_SQUARES;
    if (count == MAP_SQUARE_LIST_INTS || offMap)
      Flush();
    if (offMap)
      stopped = true;
  }
  void Flush() {
    if (count && !flush(s_pairs, count / 2, context))
      stopped = true;
    count = 0;
  }
};

// Squares of one line of squares from index a0 to a1 at the other index o.
void AddLine(Walk& w, bool alongRows, int32_t a0, int32_t a1, int32_t o) {
  int32_t step = a1 >= a0 ? 1 : -1;
  for (int32_t a = a0;; a += step) {
    alongRows ? w.Add(o, a) : w.Add(a, o);
    if (a == a1 || w.stopped)
      return;
  }
}

// The line through both ends along its major axis: each square boundary crossed, the square
// entered, and the square beside it when the crossing changed the minor index.
void AddDiagonal(Walk& w, double r0, double c0, double r1, double c1) {
  bool    rowMajor = std::fabs(r1 - r0) >= std::fabs(c1 - c0);
  double  a0 = rowMajor ? r0 : c0, a1 = rowMajor ? r1 : c1;
  double  o0 = rowMajor ? c0 : r0, o1 = rowMajor ? c1 : r1;
  int32_t ai = MapFloor((float)a0), aEnd = MapFloor((float)a1);
  int32_t oi = MapFloor((float)o0), oEnd = MapFloor((float)o1);
  int32_t step  = aEnd >= ai ? 1 : -1;
  double  slope = (o1 - o0) / (a1 - a0);
  auto    add   = [&](int32_t a, int32_t o) { rowMajor ? w.Add(o, a) : w.Add(a, o); };
  add(ai, oi);
  while (ai != aEnd && !w.stopped) {
    double  boundary = step > 0 ? ai + 1 : ai;
    int32_t newOi    = MapFloor((float)(o0 + (boundary - a0) * slope));
    // Rounding at a grid corner can move the column by two between rows: list each one between.
    while (newOi != oi && !w.stopped) {
      oi += newOi > oi ? 1 : -1;
      add(ai, oi);
    }
    ai += step;
    add(ai, oi);
  }
  if (!w.stopped && oi != oEnd)
    add(aEnd, oEnd);
}

}  // namespace

bool MapWalkSquares(const C3Vector& p0, const C3Vector& p1, MAPSQUAREFLUSH flush, void* context) {
  Walk   w{flush, context};
  float  mr0 = MapCoord(p0.x), mc0 = MapCoord(p0.y), mr1 = MapCoord(p1.x), mc1 = MapCoord(p1.y);
  double r0 = (double)mr0 * MAP_TO_SQUARE, c0 = (double)mc0 * MAP_TO_SQUARE;
  double r1 = (double)mr1 * MAP_TO_SQUARE, c1 = (double)mc1 * MAP_TO_SQUARE;
  // Far outside the map the grid indices no longer fit: the first square is off the map.
  if (!std::isfinite(r0) || !std::isfinite(c0) || std::fabs(r0) > 1e8 || std::fabs(c0) > 1e8) {
    w.Add(-1, -1);
    return !w.stopped;
  }
  if (!std::isfinite(r1) || !std::isfinite(c1) || std::fabs(r1) > 1e8 || std::fabs(c1) > 1e8) {
    // Clip the far end to a point still off the map on the same line.
    double scale = 1e8 / std::fmax(std::fabs(r1 - r0), std::fabs(c1 - c0));
    r1 = r0 + (r1 - r0) * scale, c1 = c0 + (c1 - c0) * scale;
  }
  int32_t sr0 = MapFloor((float)r0), sc0 = MapFloor((float)c0);
  int32_t sr1 = MapFloor((float)r1), sc1 = MapFloor((float)c1);
  if (std::fabs(mc1 - mc0) < MAP_WALK_EPSILON || sc0 == sc1)
    AddLine(w, true, sr0, sr1, sc0);
  else if (std::fabs(mr1 - mr0) < MAP_WALK_EPSILON || sr0 == sr1)
    AddLine(w, false, sc0, sc1, sr0);
  else
    AddDiagonal(w, r0, c0, r1, c1);
  if (!w.stopped)
    w.Flush();
  return !w.stopped;
}

bool MapPointInTriangle(const C3Vector& p, const C3Vector& a, const C3Vector& b, const C3Vector& c,
                        const C4Plane& plane) {
  float na = plane.normal.x, nb = plane.normal.y, nc = plane.normal.z;
  // Axis pair (first, second) and the sign that keeps the edge test's orientation.
  int   i1 = 0, i2 = 2;
  float factor = -nb;
  if (std::fabs(na) > std::fabs(nb))
    i1 = 2, i2 = 1, factor = -na;
  if (std::fabs(nc) > std::fmax(std::fabs(na), std::fabs(nb)))
    i1 = 0, i2 = 1, factor = nc;
  const C3Vector* v[3] = {&a, &b, &c};
  auto            at   = [](const C3Vector& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : q.z; };
  // The terrain's planes face up over counter-clockwise triangles, which puts their inside on the
  // positive side of every edge; a triangle of the other winding has it on the negative side.
  // Either way the point is inside when no edge has it beyond the tolerance on the outer side.
  float lo = 0.0f, hi = 0.0f;
  for (int e = 0; e < 3; ++e) {
    const C3Vector& t = *v[e];
    const C3Vector& n = *v[(e + 1) % 3];
    float value = factor * ((at(n, i1) - at(t, i1)) * (at(p, i2) - at(n, i2)) -
                            (at(n, i2) - at(t, i2)) * (at(p, i1) - at(n, i1)));
    lo = e ? std::fmin(lo, value) : value;
    hi = e ? std::fmax(hi, value) : value;
  }
  return hi <= MAP_TRIANGLE_EPSILON || lo >= -MAP_TRIANGLE_EPSILON;
}


namespace {

uint32_t s_warnedFrame = 0xFFFFFFFFu;

// For each row of squares, its chunk's origin x and the x of the square's first, centre and last
// vertex rows relative to it; for each column of squares the y of its vertex columns likewise. The
// height query reads one 16-byte line per axis.
struct SquareLine {
  float origin;
  float coord[3];
};
SquareLine s_squareRows[MAP_SQUARES], s_squareColumns[MAP_SQUARES];

// A query position off the map answers as over an unloaded chunk, with one warning a frame.
void WarnOffMap(float x, float y) {
  if (s_warnedFrame == CWorld::frameCounter)
    return;
  s_warnedFrame = CWorld::frameCounter;
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "Terrain query off the map: (%g, %g)", x, y);
}

// The chunk holding global square (row, column); null when not resident.
CMapChunk* ChunkAtSquare(int32_t row, int32_t column) {
  if (row < 0 || column < 0 || row >= (int32_t)MAP_SQUARES || column >= (int32_t)MAP_SQUARES)
    return nullptr;
  CMapArea* area = CMap::areaTable[(row >> 7) * 64 + (column >> 7)];
  return area ? area->chunkTable[((row >> 3) & 15) * 16 + ((column >> 3) & 15)] : nullptr;
}

CMapChunk* ChunkAtChunk(int32_t row, int32_t column) {
  if (row < 0 || column < 0 || row >= (int32_t)MAP_CHUNKS || column >= (int32_t)MAP_CHUNKS)
    return nullptr;
  CMapArea* area = CMap::areaTable[(row >> 4) * 64 + (column >> 4)];
  return area ? area->chunkTable[(row & 15) * 16 + (column & 15)] : nullptr;
}

bool IsHole(const CMapChunk* chunk, uint32_t sr, uint32_t sc) {
  return (chunk->holeMask >> ((sr >> 1) * 4 + (sc >> 1))) & 1;
}

// The square under a world point: chunk, square row and column; false off the map or unloaded.
struct SquareAt {
  CMapChunk* chunk;
  uint32_t   sr, sc;
};
bool LocateSquare(float x, float y, SquareAt* out) {
  float mx = MapCoord(x), my = MapCoord(y);
  if (!MapCoordOnMap(mx) || !MapCoordOnMap(my)) {
    WarnOffMap(x, y);
    return false;
  }
  int32_t row = MapSquareIndex(mx), column = MapSquareIndex(my);
  out->chunk = ChunkAtSquare(row, column);
  out->sr    = (uint32_t)row & 7;
  out->sc    = (uint32_t)column & 7;
  return out->chunk != nullptr;
}

float Cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Triangle 0 .. 3 of the square with corners C00, C01, C10 and C11 under the chunk-relative
// point (px, py); a point on a diagonal goes to the higher index.
uint32_t TriangleOf(const C3Vector& C00, const C3Vector& C01, const C3Vector& C10, const C3Vector& C11, float px,
                    float py) {
  bool far  = Cross2(C10.x - C01.x, C10.y - C01.y, C10.x - px, C10.y - py) <= 0.0f;   // past the anti-diagonal
  bool side = Cross2(C11.x - C00.x, C11.y - C00.y, C11.x - px, C11.y - py) <= 0.0f;   // on the column side
  return 2 * far + side;
}

uint32_t TriangleOf(const CMapChunk* chunk, uint32_t sr, uint32_t sc, float px, float py) {
  const C3Vector* v   = chunk->vertices;
  uint32_t        c00 = sr * 17 + sc;
  return TriangleOf(v[c00], v[c00 + 1], v[c00 + 17], v[c00 + 18], px, py);
}

const C4Plane& PlaneOf(const CMapChunk* chunk, uint32_t sr, uint32_t sc, uint32_t tri) {
  return chunk->planes[(sr * 8 + sc) * 4 + tri];
}

// Triangle k of the square at vertex c00, in world space, on the terrain's debug lines.
void DebugTriangle(const CMapChunk* chunk, uint32_t c00, const uint32_t* t, uint32_t color) {
  NQuillan::CFacet facet;
  for (uint32_t i = 0; i < 3; ++i)
    facet.vertex[i] = chunk->vertices[c00 + t[i]] + chunk->origin;
  CMap::DebugAddTriangle(facet, nullptr, NQuillan::CImVector(color));
}

C4Plane WorldPlane(const CMapChunk* chunk, const C4Plane& p) {
  const C3Vector& o = chunk->origin;
  return C4Plane(p.normal, p.d - (o.z * p.normal.z + o.y * p.normal.y + o.x * p.normal.x));
}

C34Matrix To34(const C44Matrix& m) {
  return C34Matrix(m.a0, m.a1, m.a2, m.b0, m.b1, m.b2, m.c0, m.c1, m.c2, m.d0, m.d1, m.d2);
}

// The box of a box's eight corners under a matrix.
CAaBox TransformAaBox(const CAaBox& box, const C44Matrix& m) {
  C3Vector p[8];
  for (uint32_t i = 0; i < 8; ++i)
    p[i] = C3Vector(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z) * m;
  return CAaBox(p, 8);
}

bool Overlaps(const CAaBox& a, const CAaBox& b) {
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
         a.max.z >= b.min.z;
}

// ---- the segment walk's state ------------------------------------------------------------------
struct TerrainWalk {
  C3Vector   p0, p1;
  uint32_t   flags;
  float      best;            // fraction of the nearest hit so far
  bool       terrainBest;     // the best is a terrain triangle
  C4Plane    plane;           // its plane, chunk-relative
  CMapChunk* hitChunk;
  CMapChunk* chunk;           // of the previous pair
  int32_t    chunkKey[2];     // its square indices with the low three bits cleared
  bool       first;
};

bool SegmentHitsModel(HMODEL model, const C44Matrix& mat, const C3Vector& p0, const C3Vector& p1, uint32_t flags,
                      float* fraction) {
  if (flags & 1) {
    float f = 0.0f;
    if (!ModelCollideSegment(model, To34(mat), p0, p1, &f))
      return false;
    *fraction = f;
    return f <= 1.0f;
  }
  float length = (p1 - p0).Mag();
  if (length < 1e-6f)
    return false;   // no direction to hit along
  const C3Vector& cam = CWorld::GetCameraPosition();
  float           distance = 0.0f;
  if (!ModelHitTestGeometry(model, p0 - cam, 1.0f, p1 - cam, 1, &distance))
    return false;
  *fraction = distance / length;
  return *fraction <= 1.0f;
}

void TestDoodadLinks(CMapChildLinkList& links, TerrainWalk& w) {
  for (CMapBaseObjLink* link = links.Head(); link; link = links.Next(link)) {
    CMapDoodadDef* d = static_cast<CMapDoodadDef*>(link->owner);
    YASSERTTEXT(d, "doodadDef");
    if (!d || (d->flags & CMapBaseObj::Flag_Hidden) || d->queryStamp == CMap::queryStamp || !d->model)
      continue;
    d->queryStamp = CMap::queryStamp;
    if (!d->bbox.IntersectSegment(w.p0, w.p1))
      continue;
    float f;
    if (SegmentHitsModel(d->model, d->mat, w.p0, w.p1, w.flags, &f) && f < w.best) {
      w.best        = f;
      w.terrainBest = false;
    }
  }
}

void TestEntityLinks(CMapChildLinkList& links, TerrainWalk& w) {
  if (!CWorld::entityHitTestCallback)
    return;
  for (CMapBaseObjLink* link = links.Head(); link; link = links.Next(link)) {
    CMapEntity* e = static_cast<CMapEntity*>(link->owner);
    if (!e || !(e->entityFlags & CMapEntity::Flag_Creation0) || !e->model)
      continue;
    if (!CWorld::entityHitTestCallback(e, e->owner1, e->owner2) || !e->bbox.IntersectSegment(w.p0, w.p1))
      continue;
    C44Matrix mat = C44Matrix::Identity();
    mat.d0 = e->position.x, mat.d1 = e->position.y, mat.d2 = e->position.z;
    float f;
    if (SegmentHitsModel(e->model, mat, w.p0, w.p1, w.flags, &f) && f < w.best) {
      w.best        = f;
      w.terrainBest = false;
    }
  }
}

void TestSquare(TerrainWalk& w, CMapChunk* chunk, uint32_t sr, uint32_t sc) {
  if (IsHole(chunk, sr, sc))
    return;
  C3Vector a = w.p0 - chunk->origin, b = w.p1 - chunk->origin;
  uint32_t c00 = sr * 17 + sc;
  for (uint32_t k = 0; k < 4; ++k) {
    const C4Plane& pl = PlaneOf(chunk, sr, sc, k);
    float d0 = C3Vector::Dot(pl.normal, a) + pl.d, d1 = C3Vector::Dot(pl.normal, b) + pl.d;
    if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f) || d0 == d1)
      continue;
    float t = d0 / (d0 - d1);
    if (t < 0.0f || t > 1.0f || t >= w.best)
      continue;
    C3Vector p = a + (b - a) * t;
    const C3Vector* v = chunk->vertices;
    if (!MapPointInTriangle(p, v[c00 + s_vertexIndex[k][0]], v[c00 + s_vertexIndex[k][1]], v[c00 + s_vertexIndex[k][2]], pl))
      continue;
    w.best        = t;
    w.terrainBest = true;
    w.plane       = pl;
    w.hitChunk    = chunk;
  }
}

bool WalkPairs(const int32_t* pairs, uint32_t count, void* context) {
  TerrainWalk& w = *static_cast<TerrainWalk*>(context);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t column = pairs[2 * i], row = pairs[2 * i + 1];
    if (column < 0 || row < 0 || column >= (int32_t)MAP_SQUARES || row >= (int32_t)MAP_SQUARES)
      return false;   // past the map's edge: nothing further can be hit
    if (w.first || (column & ~7) != w.chunkKey[0] || (row & ~7) != w.chunkKey[1]) {
      w.first       = false;
      w.chunkKey[0] = column & ~7, w.chunkKey[1] = row & ~7;
      w.chunk       = ChunkAtSquare(row, column);
      // Squares come in order along the segment, so a hit found before stays the nearest.
      if (!w.chunk)
        return false;
      if (w.flags & 0x0F) {
        TestDoodadLinks(w.chunk->doodadDefLinkList, w);
        TestEntityLinks(w.chunk->entityLinkList, w);
      }
    }
    TestSquare(w, w.chunk, (uint32_t)row & 7, (uint32_t)column & 7);
  }
  return true;
}

// The terrain part of the segment tests: the nearest hit below *dist.
bool WalkTerrain(const C3Vector& p0, const C3Vector& p1, uint32_t flags, float* dist, TerrainWalk* out) {
  TerrainWalk& w = *out;
  w = TerrainWalk{p0, p1, flags, *dist, false, C4Plane(), nullptr, nullptr, {0, 0}, true};
  MapWalkSquares(p0, p1, WalkPairs, &w);
  if (w.best >= *dist)
    return false;
  *dist = w.best;
  return true;
}

template <typename Fn>
void ForEachShownMapObjDef(Fn&& fn) {
  MapForEachMapObjDef([&](CMapObjDef* def) {
    if (!(def->flags & CMapBaseObj::Flag_Hidden) && def->mapObj)
      fn(def);
  });
}

}  // namespace

// ---- map objects' calls ----------------------------------------------------------------------------------
namespace {

// The flags of the map-object segment query in progress, for the tests of its group links.
uint32_t s_linkQueryFlags = 0x1;

// A segment walk state for one link list: only the best fraction and the flags are used.
TerrainWalk LinkWalk(const C3Vector& start, const C3Vector& end, float dist) {
  return TerrainWalk{start, end, s_linkQueryFlags, dist, false, C4Plane(), nullptr, nullptr, {0, 0}, true};
}

}  // namespace

bool MapIntersectDoodadLinks(CMapObjDefGroup* group, const C3Vector& start, const C3Vector& end, float* dist) {
  YASSERTTEXT(group && dist, "group");
  if (!group || !dist)
    return false;
  TerrainWalk w = LinkWalk(start, end, *dist);
  TestDoodadLinks(group->doodadDefLinkList, w);
  if (w.best >= *dist)
    return false;
  *dist = w.best;
  return true;
}

bool MapIntersectEntityLinks(CMapObjDefGroup* group, const C3Vector& start, const C3Vector& end, float* dist) {
  YASSERTTEXT(group && dist, "group");
  if (!group || !dist)
    return false;
  TerrainWalk w = LinkWalk(start, end, *dist);
  TestEntityLinks(group->entityLinkList, w);
  if (w.best >= *dist)
    return false;
  *dist = w.best;
  return true;
}

bool MapIntersectMapObjs(const C3Vector& start, const C3Vector& end, uint32_t flags, uint32_t subFlags, float* dist,
                         SMOPoly** poly, CMapObj** mapObj) {
  YASSERTTEXT(dist, "dist");
  YASSERTTEXT(*dist >= 0.0f && *dist <= 1.0f, "*dist >= 0.0f && *dist <= 1.0f");
  ++CMap::queryStamp;
  uint32_t saved   = s_linkQueryFlags;
  s_linkQueryFlags = flags;
  bool hit         = false;
  ForEachShownMapObjDef([&](CMapObjDef* def) {
    if (!def->mapObj->IsLoaded())
      return;
    C3Vector a = start * def->invMat, b = end * def->invMat;
    SMOPoly* p = nullptr;
    if (!def->mapObj->IntersectPlacement(def, &a, &b, flags, MAP_MAPOBJ_SEGMENT_GROUP_MASK, subFlags, dist, &p))
      return;
    hit = true;
    if (poly)
      *poly = p;
    if (mapObj)
      *mapObj = def->mapObj;
  });
  s_linkQueryFlags = saved;
  return hit;
}

// ---- point queries ---------------------------------------------------------------------------------------
CMapChunk* CMap::ChunkAt(float x, float y) {
  float mx = MapCoord(x), my = MapCoord(y);
  if (!MapCoordOnMap(mx) || !MapCoordOnMap(my))
    return nullptr;
  return ChunkAtSquare(MapSquareIndex(mx), MapSquareIndex(my));
}

float CMap::GetHeight(float x, float y) {
  float mx = MapCoord(x), my = MapCoord(y);
  if (!MapCoordOnMap(mx) || !MapCoordOnMap(my)) {
    WarnOffMap(x, y);
    return 0.0f;
  }
  // The area's packed copy of the chunk, which spares a visit to the chunk's own record.
  int32_t   row = MapSquareIndex(mx), column = MapSquareIndex(my);
  CMapArea* area = CMap::areaTable[(row >> 7) * 64 + (column >> 7)];
  uint32_t  index = ((row >> 3) & 15) * 16 + ((column >> 3) & 15);
  if (!area || !area->chunkTable[index])
    return 0.0f;
  const CMapChunkHeights& h  = area->chunkHeights[index];
  uint32_t                sr = (uint32_t)row & 7, sc = (uint32_t)column & 7;
  if ((h.holeMask >> ((sr >> 1) * 4 + (sc >> 1))) & 1)
    return 0.0f;
  const SquareLine& rows    = s_squareRows[row];
  const SquareLine& columns = s_squareColumns[column];
  float             px = x - rows.origin, py = y - columns.origin;
  const float*      rx = rows.coord;
  const float*      cy = columns.coord;
  const float*      z  = &h.heights[sr * 17 + sc];
  // Each triangle's two corners besides the centre, in the order of s_vertexIndex: T0 C10 C00,
  // T1 C01 C00, T2 C10 C11, T3 C11 C01. A corner is chosen by its row bit (C1x) and column bit
  // (Cx1), and the corner heights are read before the triangle is known, so their loads overlap
  // the side tests instead of waiting for them.
  const float    zq[2][2] = {{z[0], z[1]}, {z[17], z[18]}};
  C3Vector       c(rx[1], cy[1], z[9]);
  bool           far  = Cross2(rx[2] - rx[0], cy[0] - cy[2], rx[2] - px, cy[0] - py) <= 0.0f;   // past the anti-diagonal
  bool           side = Cross2(rx[2] - rx[0], cy[2] - cy[0], rx[2] - px, cy[2] - py) <= 0.0f;   // on the column side
  uint32_t       ar = far | !side, ac = side, br = far & !side, bc = far;
  C3Vector       a(rx[2 * ar], cy[2 * ac], zq[ar][ac]);
  C3Vector       b(rx[2 * br], cy[2 * bc], zq[br][bc]);
  C3Vector       n = C3Vector::Cross(a - c, b - c);
  if (n.z == 0.0f)
    return h.originZ + c.z;
  return h.originZ + c.z - (n.x * (px - c.x) + n.y * (py - c.y)) / n.z;
}

// A vertex's x depends on its row only and its y on its column only, and a chunk's origin x on its
// row of chunks only and its y on its column: those the query keeps once per row and column.
void CMapChunkHeights::Pack(const CMapChunk* chunk) {
  const C3Vector* v = chunk->vertices;
  holeMask = chunk->holeMask;
  originZ  = chunk->origin.z;
  for (uint32_t k = 0; k < 145; ++k)
    heights[k] = v[k].z;
  if (chunk->chunkX >= MAP_CHUNKS || chunk->chunkY >= MAP_CHUNKS)
    return;
  for (uint32_t s = 0; s < 8; ++s) {
    SquareLine& rows    = s_squareRows[chunk->chunkY * 8 + s];
    SquareLine& columns = s_squareColumns[chunk->chunkX * 8 + s];
    rows.origin         = chunk->origin.x;
    columns.origin      = chunk->origin.y;
    for (uint32_t i = 0; i < 3; ++i) {
      rows.coord[i]    = v[(s + i / 2) * 17 + (i & 1) * 9].x;   // the first vertex of half-row 2s + i
      columns.coord[i] = v[s + i / 2 + (i & 1) * 9].y;          // the first of half-column 2s + i
    }
  }
}

bool CMap::GetFacetPlane(float x, float y, C4Plane* plane) {
  SquareAt s;
  if (!LocateSquare(x, y, &s) || IsHole(s.chunk, s.sr, s.sc))
    return false;
  uint32_t tri = TriangleOf(s.chunk, s.sr, s.sc, x - s.chunk->origin.x, y - s.chunk->origin.y);
  *plane       = WorldPlane(s.chunk, PlaneOf(s.chunk, s.sr, s.sc, tri));
  return true;
}

uint32_t CMap::GetAreaId(float x, float y) {
  float mx = MapCoord(x), my = MapCoord(y);
  if (!MapCoordOnMap(mx) || !MapCoordOnMap(my)) {
    WarnOffMap(x, y);
    return 0;
  }
  CMapChunk* chunk = ChunkAtChunk(MapChunkIndex(mx), MapChunkIndex(my));
  return chunk ? chunk->areaId : 0;
}

bool CMap::GetTerrainType(const C3Vector& position, uint32_t* type) {
  SquareAt s;
  if (!LocateSquare(position.x, position.y, &s) || IsHole(s.chunk, s.sr, s.sc) || s.chunk->nLayers == 0)
    return false;
  uint32_t word  = s.chunk->dominantLayers[2 * s.sr] | (uint32_t)s.chunk->dominantLayers[2 * s.sr + 1] << 8;
  uint32_t layer = (word >> (2 * s.sc)) & 3;
  // A dominant layer the chunk does not have selects none.
  if (layer >= s.chunk->nLayers || !s.chunk->layers[layer])
    return false;
  uint32_t effect = s.chunk->layers[layer]->effectId;
  if (effect == 0xFFFF || (int32_t)effect >= g_groundEffectTextureDB.GetNumRecords())
    return false;
  const GroundEffectTextureRec* rec = g_groundEffectTextureDB.GetRecord((int32_t)effect);
  if (!rec)
    return false;
  *type = (uint32_t)rec->m_TerrainType;
  return true;
}

bool CMap::IsInShadow(const C3Vector& position) {
  float mx = MapCoord(position.x), my = MapCoord(position.y);
  if (!MapCoordOnMap(mx) || !MapCoordOnMap(my))
    return false;
  CMapChunk* chunk = ChunkAtChunk(MapChunkIndex(mx), MapChunkIndex(my));
  if (!chunk)
    return false;
  uint32_t rowCell = (uint32_t)MapFloor(mx * MAP_TO_SHADOW) & 31, colCell = (uint32_t)MapFloor(my * MAP_TO_SHADOW) & 31;
  return (chunk->shadowBits[rowCell] >> colCell) & 1;
}

// ---- segment queries -------------------------------------------------------------------------------------
bool CMap::Intersect(const C3Vector& p0, const C3Vector& p1, C3Vector* hit, float* dist, uint32_t flags) {
  YASSERTTEXT(dist && hit, "dist");
  YASSERTTEXT(*dist >= 0.0f && *dist <= 1.0f, "*dist >= 0.0f && *dist <= 1.0f");
  ++queryStamp;
  float start = *dist;
  if (flags & 0xF0) {
    uint32_t mode = (flags & 0x10 ? 0 : 8) | (flags & 0x40 ? 2 : 0);
    ForEachShownMapObjDef([&](CMapObjDef* def) {
      def->mapObj->QuerySegment(def, p0 * def->invMat, p1 * def->invMat, dist, mode);
    });
  }
  if (flags & 0xF00) {
    TerrainWalk w;
    WalkTerrain(p0, p1, flags, dist, &w);
  }
  if (*dist >= start)
    return false;
  *hit = p0 + (p1 - p0) * *dist;
  return true;
}

bool CMap::IntersectTerrain(const C3Vector& p0, const C3Vector& p1, float* dist, uint32_t flags, C4Plane* plane) {
  ++queryStamp;
  TerrainWalk w;
  if (!WalkTerrain(p0, p1, flags & 0xF00, dist, &w) || !w.terrainBest)
    return false;
  if (plane)
    *plane = WorldPlane(w.hitChunk, w.plane);
  return true;
}

bool CMap::IntersectFacet(const C3Vector segment[2], float* dist, C4Plane* plane, uint32_t flags) {
  ++queryStamp;
  bool hit = false;
  if (flags & 0xFF) {
    uint32_t mode = flags & 0x10 ? 8 : (flags & 0x20);
    ForEachShownMapObjDef([&](CMapObjDef* def) {
      if (!def->mapObj->IsLoaded())
        return;
      CWorld::ClearBatches();
      if (!def->mapObj->QuerySegment(def, segment[0] * def->invMat, segment[1] * def->invMat, dist, mode) ||
          !CWorld::GetBatchCount())
        return;
      const CWorldBatch& b = CWorld::GetBatch(0);
      if (!b.vertices || !b.vertexIndices)
        return;
      C44Matrix m = b.matrix ? *b.matrix : def->mat;
      C3Vector  v0 = b.vertices[b.vertexIndices[0]] * m, v1 = b.vertices[b.vertexIndices[1]] * m,
               v2 = b.vertices[b.vertexIndices[2]] * m;
      C3Vector n  = C3Vector::Cross(v1 - v0, v2 - v0);
      float    mag = n.Mag();
      if (mag > 0.0f)
        n *= 1.0f / mag;
      *plane = C4Plane(n, -C3Vector::Dot(n, v0));
      hit    = true;
    });
  }
  if (flags & 0xF0F) {
    // The terrain on the segment shortened to the current fraction.
    C3Vector end = segment[0] + (segment[1] - segment[0]) * *dist;
    float    f   = 1.0f;
    TerrainWalk w;
    if (*dist > 0.0f && WalkTerrain(segment[0], end, 0, &f, &w) && w.terrainBest) {
      *dist  = f * *dist;
      *plane = WorldPlane(w.hitChunk, w.plane);
      hit    = true;
    }
  }
  return hit;
}

bool CMap::IntersectMapObjGroups(const C3Vector& p0, const C3Vector& p1, float* dist, CMapObjDef** answer,
                                 uint16_t groups[2]) {
  *answer   = nullptr;
  groups[0] = groups[1] = 0xFFFF;
  ForEachShownMapObjDef([&](CMapObjDef* def) {
    CMapObj* mapObj = def->mapObj;
    if (!mapObj->IsLoaded() || !def->IntersectSegment(p0, p1))
      return;
    C3Vector a = p0 * def->invMat, b = p1 * def->invMat;
    for (uint32_t g = 0; g < mapObj->GetGroupCount(); ++g) {
      if (!mapObj->IsGroupLoaded(g) || !mapObj->TestGroupSegment(g, a, b))
        continue;
      CMapObjGroup* group = mapObj->GetGroup(g, 0);
      CWorld::ClearBatches();
      if (group && group->QuerySegment(def, a, b, dist, 8)) {
        *answer   = def;
        groups[0] = (uint16_t)g;
        groups[1] = 0xFFFF;
      }
    }
    float    portal = 1.0f;
    uint16_t pair[2];
    if (mapObj->IntersectPortals(a, b, &portal, pair) && portal < *dist + 0.0001f) {
      *dist = portal;
      if (!(mapObj->GetGroupFlags(pair[0]) & 0x08)) {
        *answer   = def;
        groups[0] = pair[0];
        groups[1] = (pair[1] != 0xFFFF && (mapObj->GetGroupFlags(pair[1]) & 0x08)) ? 0xFFFF : pair[1];
      }
    }
    if (*answer == def && groups[0] != 0xFFFF && (mapObj->GetGroupFlags(groups[0]) & 0x08)) {
      *answer   = nullptr;
      groups[0] = groups[1] = 0xFFFF;
    }
  });
  return *answer != nullptr;
}

// ---- volume queries --------------------------------------------------------------------------------------
namespace {

// Outside code of a point against a box grown by the tolerance: bits 0 .. 2 below, 3 .. 5 above.
uint32_t BoxCode(const C3Vector& p, const CAaBox& box) {
  const float e = MAP_TRIANGLE_EPSILON;
  return (p.x < box.min.x - e ? 1u : 0u) | (p.y < box.min.y - e ? 2u : 0u) | (p.z < box.min.z - e ? 4u : 0u) |
         (p.x > box.max.x + e ? 8u : 0u) | (p.y > box.max.y + e ? 16u : 0u) | (p.z > box.max.z + e ? 32u : 0u);
}

struct SquareRect {
  int32_t row0, row1, col0, col1;   // global square indices, inclusive
};

// The squares under a world box, clamped to the map; false when none lies on it.
bool SquaresOf(const CAaBox& box, SquareRect* r) {
  float rowLo = MapCoord(box.max.x), rowHi = MapCoord(box.min.x), colLo = MapCoord(box.max.y), colHi = MapCoord(box.min.y);
  if (rowHi < 0.0f || colHi < 0.0f || rowLo >= MAP_SIZE || colLo >= MAP_SIZE)
    return false;
  auto idx = [](float c) {
    int32_t i = MapSquareIndex(std::fmax(0.0f, std::fmin(c, MAP_SIZE - 0.01f)));
    return i < 0 ? 0 : i > (int32_t)MAP_SQUARES - 1 ? (int32_t)MAP_SQUARES - 1 : i;
  };
  *r = {idx(rowLo), idx(rowHi), idx(colLo), idx(colHi)};
  return true;
}

bool OnMap(const CAaBox& box) {
  return MapCoordOnMap(MapCoord(box.max.x)) && MapCoordOnMap(MapCoord(box.min.x)) && MapCoordOnMap(MapCoord(box.max.y)) &&
         MapCoordOnMap(MapCoord(box.min.y));
}

// Calls fn(chunk, sr0, sr1, sc0, sc1) for every resident chunk under the rectangle, with the
// rectangle clipped to the chunk.
template <typename Fn>
void ForEachChunk(const SquareRect& r, Fn&& fn) {
  for (int32_t cr = r.row0 >> 3; cr <= r.row1 >> 3; ++cr)
    for (int32_t cc = r.col0 >> 3; cc <= r.col1 >> 3; ++cc) {
      CMapChunk* chunk = ChunkAtChunk(cr, cc);
      if (!chunk)
        continue;
      int32_t sr0 = std::max(r.row0 - cr * 8, 0), sr1 = std::min(r.row1 - cr * 8, 7);
      int32_t sc0 = std::max(r.col0 - cc * 8, 0), sc1 = std::min(r.col1 - cc * 8, 7);
      fn(chunk, sr0, sr1, sc0, sc1);
    }
}

// Calls fn(sr, sc, c00, k, outside) for each triangle k of every square of the chunk's rectangle
// that is not a hole, with outside true when the codes of its three vertices share a bit; code
// gives a chunk-relative vertex's outside code, computed once for each of the square's five.
template <typename Code, typename Fn>
void ForEachSquareTriangle(const CMapChunk* chunk, int32_t sr0, int32_t sr1, int32_t sc0, int32_t sc1, Code&& code,
                           Fn&& fn) {
  for (int32_t sr = sr0; sr <= sr1; ++sr)
    for (int32_t sc = sc0; sc <= sc1; ++sc) {
      if (IsHole(chunk, (uint32_t)sr, (uint32_t)sc))
        continue;
      uint32_t c00 = (uint32_t)(sr * 17 + sc);
      uint32_t codes[19];
      for (uint32_t o : {0u, 1u, 9u, 17u, 18u})
        codes[o] = code(chunk->vertices[c00 + o]);
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t* t = s_vertexIndex[k];
        fn((uint32_t)sr, (uint32_t)sc, c00, k, (codes[t[0]] & codes[t[1]] & codes[t[2]]) != 0);
      }
    }
}

void AddFacet(CWorldFacetList* facets, CMapChunk* chunk, uint32_t c00, uint32_t k, const C4Plane& plane) {
  CFacet* f = facets->facets.New();
  YASSERTTEXT(f, "facet");
  f->plane = WorldPlane(chunk, plane);
  for (uint32_t i = 0; i < 3; ++i)
    f->vertex[i] = chunk->vertices[c00 + s_vertexIndex[k][i]] + chunk->origin;
}

void GrowTags(CWorldFacetList* facets, uint32_t tag1, uint32_t tag2) {
  while (facets->tags.Count() < facets->facets.Count()) {
    CWorldFacetTag* t = facets->tags.New();
    t->tag1 = tag1, t->tag2 = tag2;
  }
}

void AddDoodadFacets(CMapChildLinkList& links, const CAaBox& box, CWorldFacetList* facets) {
  for (CMapBaseObjLink* link = links.Head(); link; link = links.Next(link)) {
    CMapDoodadDef* d = static_cast<CMapDoodadDef*>(link->owner);
    YASSERTTEXT(d, "doodadDef");
    if (!d || d->queryStamp == CMap::queryStamp || !d->model || !Overlaps(d->bbox, box))
      continue;
    ModelCollide(d->model, To34(d->mat), 1.0f, box, &facets->facets);
    d->queryStamp = CMap::queryStamp;
    GrowTags(facets, 0, 0);
  }
}

void AddEntityFacets(CMapChildLinkList& links, const CAaBox& box, CWorldFacetList* facets) {
  if (!CWorld::entityHitTestCallback)
    return;
  for (CMapBaseObjLink* link = links.Head(); link; link = links.Next(link)) {
    CMapEntity* e = static_cast<CMapEntity*>(link->owner);
    if (!e || !(e->entityFlags & CMapEntity::Flag_Creation0) || !e->model || !Overlaps(e->bbox, box) ||
        !CWorld::entityHitTestCallback(e, e->owner1, e->owner2))
      continue;
    C44Matrix mat = C44Matrix::Identity();
    mat.d0 = e->position.x, mat.d1 = e->position.y, mat.d2 = e->position.z;
    ModelCollide(e->model, To34(mat), 1.0f, box, &facets->facets);
    GrowTags(facets, e->owner1, e->owner2);
  }
}

void AddChunkFacets(CMapChunk* chunk, int32_t sr0, int32_t sr1, int32_t sc0, int32_t sc1, const CAaBox& box,
                    CWorldFacetList* facets, uint32_t flags) {
  CAaBox rel(box.min - chunk->origin, box.max - chunk->origin);
  bool   debug = (CWorld::renderFlags & 0x200000) != 0;
  ForEachSquareTriangle(
      chunk, sr0, sr1, sc0, sc1, [&](const C3Vector& v) { return BoxCode(v, rel); },
      [&](uint32_t sr, uint32_t sc, uint32_t c00, uint32_t k, bool outside) {
        if (debug)
          DebugTriangle(chunk, c00, s_vertexIndex[k], outside ? 0x80FF0000u : 0x8000FF00u);
        if (!outside)
          AddFacet(facets, chunk, c00, k, PlaneOf(chunk, sr, sc, k));
      });
  GrowTags(facets, 0, 0);
  if (flags & 1) {
    AddDoodadFacets(chunk->doodadDefLinkList, box, facets);
    AddEntityFacets(chunk->entityLinkList, box, facets);
  }
}

void AddMapObjFacets(const CAaBox& box, CWorldFacetList* facets, uint32_t flags) {
  ForEachShownMapObjDef([&](CMapObjDef* def) {
    if (!def->mapObj->IsLoaded() || !Overlaps(def->bbox, box))
      return;
    CAaBox local = TransformAaBox(box, def->invMat);
    if (!def->mapObj->TestBox(local))
      return;
    CWorld::ClearBatches();
    def->mapObj->QueryBox(def, local, flags);
    CWorld::AddBatchFacets(facets, def->owner1, def->owner2);
    for (CMapBaseObjLink* link = def->groupLinkList.Head(); link; link = def->groupLinkList.Next(link)) {
      CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(link->owner);
      if (!group || !def->mapObj->TestGroupBox(group->groupIndex, local))
        continue;
      if (!(flags & 0x2000) && (flags & 1))
        AddDoodadFacets(group->doodadDefLinkList, box, facets);
      AddEntityFacets(group->entityLinkList, box, facets);
    }
  });
}

}  // namespace

bool CMap::GetFacets(const CAaBox& box, CWorldFacetList* facets, uint32_t flags) {
  YASSERTTEXT(facets, "facetData");
  if (!facets)
    return false;
  ++facetQueries;
  ++queryStamp;
  // Emptied, not freed: collision gathers into the same list every slice.
  facets->facets.SetCount(0);
  facets->tags.SetCount(0);
  if (flags & 0xF0)
    AddMapObjFacets(box, facets, flags);
  if (!OnMap(box))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "Request for facets off edge of map: (%g,%g,%g,%g)", box.min.x, box.min.y, box.max.x, box.max.y);
  SquareRect r;
  if (SquaresOf(box, &r))
    ForEachChunk(r, [&](CMapChunk* c, int32_t a, int32_t b, int32_t d, int32_t e) {
      AddChunkFacets(c, a, b, d, e, box, facets, flags);
    });
  return facets->facets.Count() != 0;
}

bool CMap::GetFacetsInFrustum(const CWFrustum& frustum, CWorldFacetList* facets, uint32_t flags) {
  YASSERTTEXT(facets, "facetData");
  if (!facets)
    return false;
  ++queryStamp;
  facets->facets.Clear();
  facets->tags.Clear();
  CAaBox box(frustum.corners[0], frustum.corners[0]);
  for (const C3Vector& c : frustum.corners)
    box = CAaBox(C3Vector(std::fmin(box.min.x, c.x), std::fmin(box.min.y, c.y), std::fmin(box.min.z, c.z)),
                 C3Vector(std::fmax(box.max.x, c.x), std::fmax(box.max.y, c.y), std::fmax(box.max.z, c.z)));
  SquareRect r;
  if (SquaresOf(box, &r))
    ForEachChunk(r, [&](CMapChunk* chunk, int32_t sr0, int32_t sr1, int32_t sc0, int32_t sc1) {
      CWFrustum rel = frustum;
      rel.Translate(C3Vector(0.0f) - chunk->origin);
      ForEachSquareTriangle(
          chunk, sr0, sr1, sc0, sc1, [&](const C3Vector& v) { return rel.Outcode(v); },
          [&](uint32_t sr, uint32_t sc, uint32_t c00, uint32_t k, bool outside) {
            if (!outside)
              AddFacet(facets, chunk, c00, k, PlaneOf(chunk, sr, sc, k));
          });
      GrowTags(facets, 0, 0);
      for (CMapBaseObjLink* link = chunk->doodadDefLinkList.Head(); link; link = chunk->doodadDefLinkList.Next(link)) {
        CMapDoodadDef* d = static_cast<CMapDoodadDef*>(link->owner);
        if (!d || (d->flags & CMapBaseObj::Flag_Hidden) || d->queryStamp == queryStamp || !d->model ||
            !Overlaps(d->bbox, box))
          continue;
        ModelCollide(d->model, To34(d->mat), 1.0f, box, &facets->facets);
        d->queryStamp = queryStamp;
        GrowTags(facets, 0, 0);
      }
    });
  if (flags & 0xF0)
    ForEachShownMapObjDef([&](CMapObjDef* def) {
      if (!def->mapObj->IsLoaded() || !frustum.TestBox(def->bbox))
        return;
      C3Vector corners[8];
      for (uint32_t i = 0; i < 8; ++i)
        corners[i] = frustum.corners[i] * def->invMat;
      CWFrustum local;
      local.FromCorners(corners);
      CWorld::ClearBatches();
      def->mapObj->QueryFrustum(def, local, flags);
      CWorld::AddBatchFacets(facets, def->owner1, def->owner2);
    });
  return facets->facets.Count() != 0;
}

bool CMap::CollectBatches(const CAaBox& box, uint32_t flags) {
  bool any = false;
  if (flags & 0xF0)
    ForEachShownMapObjDef([&](CMapObjDef* def) {
      if (!def->mapObj->IsLoaded())
        return;
      CAaBox local = TransformAaBox(box, def->invMat);
      if (def->mapObj->TestBox(local) && def->mapObj->QueryBox(def, local, flags))
        any = true;
    });
  if (!(flags & 0xF00))
    return any;
  SquareRect r;
  if (!SquaresOf(box, &r))
    return any;
  ForEachChunk(r, [&](CMapChunk* chunk, int32_t sr0, int32_t sr1, int32_t sc0, int32_t sc1) {
    CAaBox       rel(box.min - chunk->origin, box.max - chunk->origin);
    CWorldBatch* batch = nullptr;
    uint16_t*    idx   = nullptr;
    ForEachSquareTriangle(
        chunk, sr0, sr1, sc0, sc1, [&](const C3Vector& v) { return BoxCode(v, rel); },
        [&](uint32_t, uint32_t, uint32_t c00, uint32_t k, bool outside) {
          if (outside)
            return;
          if (!batch) {
            batch = CWorld::AddBatch();
            C44Matrix* m = CWorld::AddBatchMatrix();
            m->d0 = chunk->origin.x, m->d1 = chunk->origin.y, m->d2 = chunk->origin.z;
            batch->matrix    = m;
            batch->vertices  = chunk->vertices;
            batch->normals   = chunk->normals;
            batch->minVertex = 0xFFFF;
            batch->placement = chunk;
            idx = CWorld::AllocVertexIndices((uint32_t)((sr1 - sr0 + 1) * (sc1 - sc0 + 1) * 12));
            batch->vertexIndices = idx;
          }
          for (uint32_t i = 0; i < 3; ++i) {
            uint16_t v = (uint16_t)(c00 + s_vertexIndex[k][i]);
            idx[batch->nVertexIndices++] = v;
            batch->minVertex = std::min(batch->minVertex, v);
            batch->maxVertex = std::max(batch->maxVertex, v);
          }
          ++batch->nTris;
          any = true;
        });
  });
  return any;
}

// ---- liquids ---------------------------------------------------------------------------------------------
namespace {

C3Vector FlowOf(const CChunkLiquid* liquid, const C3Vector& p) {
  auto inside = [&](const SChunkLiquidFlow& f) {
    C3Vector c(f.values[0], f.values[1], f.values[2]);
    return (p - c).SquaredMag() <= f.values[3] * f.values[3];
  };
  auto dir   = [](const SChunkLiquidFlow& f) { return C3Vector(f.values[4], f.values[5], f.values[6]); };
  uint32_t n = liquid->nFlows > 2 ? 2 : liquid->nFlows;
  if (n == 0)
    return C3Vector(0.0f);
  const SChunkLiquidFlow &a = liquid->flows[0], &b = liquid->flows[1];
  bool inA = inside(a), inB = n == 2 && inside(b);
  if (inA && !inB)
    return dir(a) * a.values[7];
  if (inB && !inA)
    return dir(b) * b.values[7];
  if (!inA)
    return C3Vector(0.0f);
  C3Vector sum = dir(a) + dir(b);
  float    mag = sum.Mag();
  if (mag > 0.0f)
    sum *= 1.0f / mag;
  return sum * ((a.values[7] + b.values[7]) * 0.5f);
}

}  // namespace

bool CMap::QueryLiquid(const C3Vector& position, uint32_t* family, float* level, C3Vector* flow, uint32_t* bit7) {
  bool found = false;
  ForEachShownMapObjDef([&](CMapObjDef* def) {
    if (found || !def->mapObj->IsLoaded())
      return;
    uint32_t type = 15;
    float    l    = 0.0f;
    C3Vector n;
    if (!def->mapObj->GetLiquidLevel(0x2000, position * def->invMat, &type, &l, &n))
      return;
    *family = type & 3;
    *level  = (C3Vector(0.0f, 0.0f, l) * def->mat).z;
    *flow   = C3Vector(0.0f);
    *bit7   = 0;
    found   = true;
  });
  if (found)
    return true;
  SquareAt s;
  if (!LocateSquare(position.x, position.y, &s))
    return false;
  float fr = MapCoord(position.x) * MAP_TO_SQUARE, fc = MapCoord(position.y) * MAP_TO_SQUARE;
  float wr = fr - std::floor(fr), wc = fc - std::floor(fc);
  for (CChunkLiquid* liquid : s.chunk->liquids) {
    if (!liquid)
      continue;
    uint8_t f = liquid->tiles[s.sr * 8 + s.sc];
    YASSERTTEXT(s.sr < 8 && s.sc < 8,
                "pos.x >= 0 && pos.x < MD_LIQUID_NPOLY && pos.y >= 0 && pos.y < MD_LIQUID_NPOLY");
    *bit7 = (f >> 7) & 1;
    uint32_t fam = f & 3;
    if ((f & 0x0F) == 15 || fam == 3)
      continue;   // none, or slime
    if (fam == 1) {
      if (position.z >= 0.0f)
        continue;
      *family = 1, *level = 0.0f, *flow = C3Vector(0.0f);
      return true;
    }
    uint32_t v   = s.sr * 9 + s.sc;
    float    h00 = liquid->verts[v].height, h01 = liquid->verts[v + 1].height;
    float    h10 = liquid->verts[v + 9].height, h11 = liquid->verts[v + 10].height;
    float    top = h00 + (h01 - h00) * wc, bottom = h10 + (h11 - h10) * wc;
    float    l   = top + (bottom - top) * wr;
    if (position.z >= l)
      continue;
    *family = fam, *level = l, *flow = FlowOf(liquid, position);
    return true;
  }
  return false;
}
