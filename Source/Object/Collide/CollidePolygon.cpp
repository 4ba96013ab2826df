// The collision polygon and its clipper.
#include "Object/Collide/CollideInt.h"

#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "YErr.h"

using namespace collide;

// The expression is passed through "%s" so that a percent sign inside it is not read as a format.
#define POLY_ASSERT(expr) ((expr) ? (void)0 : (void)YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 0, 1, "%s", #expr))

void CollidePolygon::SetTriangle(const CFacet& facet) {
  verts[0] = facet.vertex[0];
  verts[1] = facet.vertex[1];
  verts[2] = facet.vertex[2];
  numVerts = 3;
  overflowed = false;
}

// A vertex past the limit is dropped and only the flag records it, so callers test overflowed and
// not the count.
void CollidePolygon::Add(const C3Vector& v) {
  if (numVerts >= COLLIDE_POLY_MAX) {
    overflowed = true;
    return;
  }
  verts[numVerts++] = v;
}

const C3Vector& CollidePolygon::Last() const {
  POLY_ASSERT(numVerts > 0);
  return verts[numVerts ? numVerts - 1 : 0];
}

// The normal follows the winding: (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Points on one line give
// a zero cross product and so no plane.
C4Plane CollidePlaneFromPoints(const C3Vector& p0, const C3Vector& p1, const C3Vector& p2) {
  C3Vector n = C3Vector::Cross(p1 - p0, p2 - p0);
  n.Normalize();
  return PlaneThrough(n, p0);
}

namespace {

// The input of the clip in progress; the output is built into the polygon itself.
C3Vector s_scratch[COLLIDE_POLY_MAX];
// Signed distance of each s_scratch vertex to the clip plane. Both arrays are shared by every
// clip, so two clips must not run at once.
float    s_values[COLLIDE_POLY_MAX];

// A clip past the polygon's room drops the facet. The same facet set is clipped again every
// slice, so the drops are counted and reported at most once a second.
constexpr uint32_t kOverflowReportMs = 1000;
uint32_t           s_overflows = 0;
uint32_t           s_overflowReported = 0;
bool               s_overflowEverReported = false;

void ReportOverflow() {
  ++s_overflows;
  uint32_t now = OsGetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: 5 - 0xFFFFFFF0 is 21 ms. The
  // separate flag lets the first drop through whatever the tick count is.
  if (s_overflowEverReported && now - s_overflowReported < kOverflowReportMs)
    return;
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "Collision: %u facets dropped, clipped past %u vertices",
                   s_overflows, COLLIDE_POLY_MAX);
  s_overflows            = 0;
  s_overflowReported     = now;
  s_overflowEverReported = true;
}

bool Crossing(const C3Vector& a, const C3Vector& b, float da, float db, C3Vector* out) {
  C3Vector e = b - a;
  float    denom = da - db;
  // Too short an edge or too small a change in distance would make the division below meaningless.
  if (e.SquaredMag() < kE20 * kE20 || std::fabs(denom) < kE20)
    return false;
  float t = da / denom;
  if (t < -kE20 || t > 1.0f + kE20)
    return false;
  *out = a + e * t;
  return true;
}

}  // namespace

// Keeps the part on the plane's negative side, with kSkin of tolerance, and returns how far the
// deepest input vertex lies behind the plane. An emptied polygon returns 0, so callers must look
// at numVerts to tell a miss from a shallow hit.
float CollideClipPolygon(const C4Plane& plane, CollidePolygon* poly) {
  POLY_ASSERT(poly);
  uint32_t n = poly->numVerts;
  POLY_ASSERT(n < COLLIDE_POLY_MAX + 1);
  bool wasOverflowed = poly->overflowed;
  float depth = -kFarAway;
  for (uint32_t i = 0; i < n; ++i) {
    s_scratch[i] = poly->verts[i];
    s_values[i]  = plane.Distance(s_scratch[i]);
    depth        = std::fmax(depth, -s_values[i]);
  }
  poly->numVerts = 0;
  for (uint32_t i = 0; i < n && !poly->overflowed; ++i) {
    uint32_t        j = i + 1 < n ? i + 1 : 0;
    const C3Vector& vi = s_scratch[i];
    const C3Vector& vj = s_scratch[j];
    float           di = s_values[i], dj = s_values[j];
    // The closing edge ends at the first input vertex; if the output already starts with it,
    // adding it again would duplicate it.
    bool firstAgain = j == 0 && poly->numVerts && poly->verts[0] == vj;
    if ((di >= 0.0f && dj > kSkin) || (di > kSkin && dj >= 0.0f))
      continue;
    if (di <= kSkin && dj <= kSkin) {
      if (!poly->numVerts || poly->Last() != vi)
        poly->Add(vi);
      if (!firstAgain && poly->Last() != vj)
        poly->Add(vj);
      continue;
    }
    C3Vector cross;
    if (!Crossing(vi, vj, di, dj, &cross))
      continue;
    // One end is now beyond the skin and the other is behind the plane. With distances 3 and -1
    // the crossing lies at t = 3/4.
    if (di > 0.0f) {   // entering
      poly->Add(cross);
      if (!firstAgain)
        poly->Add(vj);
    } else {
      if (!poly->numVerts || poly->Last() != vi)
        poly->Add(vi);
      poly->Add(cross);
    }
  }
  if (poly->overflowed && !wasOverflowed)
    ReportOverflow();
  if (poly->overflowed || poly->numVerts < 3) {
    poly->numVerts = 0;
    return 0.0f;
  }
  return depth;
}

bool CollideClipPolygonByPlanes(const C4Plane* planes, uint32_t count, CollidePolygon* poly, float* depth,
                                uint32_t depthPlanes) {
  float least = kFarAway;
  for (uint32_t i = 0; i < count; ++i) {
    float d = CollideClipPolygon(planes[i], poly);
    if (!poly->numVerts)
      return false;
    // The first two planes bound the sweep's length and say nothing about overlap, so depth counts
    // from planes[2] on. With depthPlanes 1 only planes[2] counts; with 0 the depth stays
    // kFarAway.
    if (i >= 2 && i - 2 < depthPlanes)
      least = std::fmin(least, d);
  }
  if (depth)
    *depth = least;
  return true;
}

// True when a vertex lies within the skin of the plane or the vertices lie on both sides of it; an
// empty polygon touches nothing.
bool CollidePolygonTouchesPlane(const C4Plane& plane, const CollidePolygon& poly) {
  bool above = true, below = true;
  for (uint32_t i = 0; i < poly.numVerts; ++i) {
    float d = plane.Distance(poly.verts[i]);
    if (std::fabs(d) <= kSkin)
      return true;
    above = above && d > kSkin;
    below = below && d < -kSkin;
  }
  return poly.numVerts && !above && !below;
}

void LogHitInfoFlags(uint8_t flags, char* out, size_t size) {
  static const struct { uint8_t bit; const char* word; } kWords[] = {
      {HIT_SIDE_1, " (hit box side 1)"},          {HIT_SIDE_2, " (hit box side 2)"},
      {HIT_CORNER_1, " (hit box corner 1)"},      {HIT_CORNER_2, " (hit box corner 2)"},
      {HIT_SHARED_CORNER, " (hit box shared corner)"}, {HIT_PYRAMID, " (hit pyramid bottom)"},
      {HIT_MULTIPLE, " (hit multiple surfaces)"},
  };
  if (!size)
    return;
  out[0] = 0;
  // snprintf returns the full length even when it truncates, so used can pass size; the size
  // handed on is then 0 and nothing more is written.
  size_t used = 0;
  for (const auto& w : kWords)
    if (flags & w.bit)
      used += snprintf(out + used, used < size ? size - used : 0, "%s", w.word);
  if (!flags)
    snprintf(out, size, " (no hits)");
}
