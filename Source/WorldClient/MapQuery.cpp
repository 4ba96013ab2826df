// The grid parts of the world queries: the segment's square walk and the triangle test.
#include "WorldClient/MapQuery.h"

#include "Common/MapDefs.h"

#include <cmath>
#include <cstdlib>

using NQuillan::C3Vector;
using NQuillan::C4Plane;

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
    if (newOi != oi) {
      add(ai, newOi);
      oi = newOi;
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
