// Walking: the facets under the path reduced to an ordered list of walkable surfaces, walked
// surface by surface within the step height, each piece of motion tested against obstacles.
#include "Object/Collide/CollideInt.h"

#include <cstring>

using namespace collide;

namespace {

// InsertInOrder refuses a new entry once the count reaches 9999, so the list stays below this
// number.
constexpr uint32_t kMaxSurfaces = 10000;
constexpr uint32_t kColorWalkable = 0xFF00FF00u, kColorSteep = 0xFFFFFF00u, kColorObstacle = 0xFFFF0000u;

// One list shared by the walks of all movers. BuildWalkableSurfaces empties and refills it, so its
// contents and pointers into it hold for a single WalkStep.
TYGrowableArray<CWalkableSurface>* s_surfaces = nullptr;

TYGrowableArray<CWalkableSurface>& Surfaces() {
  if (!s_surfaces)
    s_surfaces = new TYGrowableArray<CWalkableSurface>();
  return *s_surfaces;
}

// Solves the plane equation for z, so the caller must keep normal.z away from zero. With normal
// (0, 0, 1) and d = -5 the height is 5 at any x and y.
float HeightOn(const C4Plane& plane, float x, float y) {
  return -(plane.normal.x * x + plane.normal.y * y + plane.d) / plane.normal.z;
}

const C4Plane& PlaneOf(const CWalkableSurface& s) { return CollideFacet(s.facet).plane; }

// Where the segment a-b crosses the vertical path plane, within the segment.
bool PathCrossing(const C4Plane& path, const C3Vector& a, const C3Vector& b, C3Vector* out) {
  C3Vector e = b - a;
  float    da = path.Distance(a), db = path.Distance(b), denom = da - db;
  // An edge of no length, or one running parallel to the path plane, has no single crossing point,
  // and the division below would blow up.
  if (e.Mag() < kE20 || std::fabs(denom) < kE20)
    return false;
  // The signed distances give the fraction along the edge. With da = 2 and db = -1, denom is 3 and
  // the crossing lies two thirds of the way from a to b.
  float t = da / denom;
  // The small tolerance lets an edge that just touches the plane with an endpoint count as
  // crossing it, despite rounding.
  if (t < -kE20 || t > 1.0f + kE20)
    return false;
  *out = a + e * t;
  return true;
}

// a before b in walking order.
bool Before(const CWalkableSurface& a, const CWalkableSurface& b) {
  // Distance along the path decides first; starts closer together than kSkin count as equal and
  // fall through to the height tests.
  if (std::fabs(a.nearDist - b.nearDist) >= kSkin)
    return a.nearDist < b.nearDist;
  // Of two surfaces starting at the same distance, the higher one comes first, so the walk meets
  // the upper one before what lies under it.
  if (std::fabs(a.fpoc.z - b.fpoc.z) >= 0.001f)
    return a.fpoc.z > b.fpoc.z;
  // With equal starts and different ends, the two are compared at the end of the shorter one,
  // where both still exist; the surface that is higher there goes first.
  if (std::fabs(a.farDist - b.farDist) >= kSkin) {
    if (a.farDist < b.farDist)
      return !(HeightOn(PlaneOf(b), a.lpoc.x, a.lpoc.y) > a.lpoc.z);
    return HeightOn(PlaneOf(a), b.lpoc.x, b.lpoc.y) >= b.lpoc.z;
  }
  // Equal surfaces compare as true in both directions, which is why this is no strict order and
  // why a new surface lands in front of an equal one.
  return a.lpoc.z >= b.lpoc.z;
}

// Inserts before the first surface, from the given position on, that it does not follow. The
// order is not a strict weak order, so no sort algorithm is given it.
bool InsertInOrder(const CWalkableSurface& s, uint32_t from) {
  auto&    list = Surfaces();
  uint32_t n = list.Count();
  // A full list is reported as false and left unchanged. BuildWalkableSurfaces stops on that,
  // while SplitWalkableSurfaces checks for room beforehand.
  if (n >= kMaxSurfaces - 1)
    return false;
  // Entries before the given position stay where they are. The splitting loop relies on this by
  // passing i + 1, so the surface at i keeps its index.
  uint32_t at = from;
  while (at < n && !Before(s, list[at]))
    ++at;
  list.SetCount(n + 1);
  // The pointer is fetched after SetCount because growing may move the storage. For the same
  // reason s must not refer to an entry of the list; the callers pass local copies.
  CWalkableSurface* data = list.Data();
  // The two ranges overlap, so memmove is needed. When the surface goes at the end, n - at is zero
  // and nothing is moved.
  std::memmove(data + at + 1, data + at, (n - at) * sizeof(CWalkableSurface));
  data[at] = s;
  return true;
}

}  // namespace

namespace collide {
// Called from CollideRelease. Clearing the pointer makes a second call harmless and lets
// Surfaces() create a new list later.
void ReleaseSurfaces() {
  delete s_surfaces;
  s_surfaces = nullptr;
}
}  // namespace collide

// Cuts each upward facet with the vertical plane through the path and stores the cut as a range of
// distances from start, with the points at both ends. For the distances to be in world units, u
// must be horizontal and of unit length.
void CMovement::BuildWalkableSurfaces(const C4Plane& path, const C3Vector& start, const C3Vector& u) {
  auto& list = Surfaces();
  list.SetCount(0);
  uint32_t n = CollideFacetCount();
  // Room for one surface per facet is reserved up front; the splitting that follows may still make
  // the list longer.
  if (list.Allocated() < n)
    list.Reserve(n, 1);
  C4Plane behind = PlaneThrough(C3Vector(-u.x, -u.y, 0.0f), start);   // keeps distances of -1/720 on
  C4Plane along  = PlaneThrough(C3Vector(u.x, u.y, 0.0f), start);
  CollidePolygon poly;
  for (uint32_t f = 0; f < n; ++f) {
    const CFacet& facet = CollideFacet(f);
    // Vertical and downward facets cannot be stood on, and HeightOn divides by normal.z, so they
    // must be gone before the heights are taken.
    if (facet.plane.normal.z < kE20)
      continue;
    // The clip works in place, so the polygon is loaded afresh for every facet. What lies behind
    // the start is cut off before the path crossings are measured.
    poly.SetTriangle(facet);
    CollideClipPolygon(behind, &poly);
    MOVER_ASSERT_TEXT(this, poly.numVerts == 0 || poly.numVerts > 2, "numClippedVerts == 0 || numClippedVerts > 2");
    CWalkableSurface s;
    // The range starts inverted, so the first crossing found sets both the near and the far end.
    s.nearDist = kFarAway, s.farDist = -kFarAway;
    bool any = false;
    for (uint32_t i = 0; i < poly.numVerts; ++i) {
      C3Vector c;
      if (!PathCrossing(path, poly.verts[i], poly.verts[(i + 1) % poly.numVerts], &c))
        continue;
      // The height is taken from the facet plane rather than from the interpolated edge, so that
      // both end points agree with the later plane tests.
      c.z     = HeightOn(facet.plane, c.x, c.y);
      float d = along.Distance(c);
      if (d < s.nearDist)
        s.nearDist = d, s.fpoc = c;
      if (d > s.farDist)
        s.farDist = d, s.lpoc = c;
      any = true;
    }
    // Dropped here are facets the path misses, those it touches in just one point, and those
    // ending at or behind the start. A range from 0 to 2 stays, a range from 1 to 1 does not.
    if (!any || s.farDist - s.nearDist < kE20 || s.farDist < kE20)
      continue;
    // Measured on the unclipped triangle, so it can lie behind the start and above both fpoc and
    // lpoc. CheckSurface compares it with the step height before letting a steep facet be stepped
    // over.
    s.highestElevation = -kFarAway;
    for (int i = 0; i < 3; ++i) {
      C3Vector c;
      if (PathCrossing(path, facet.vertex[i], facet.vertex[(i + 1) % 3], &c))
        s.highestElevation = std::fmax(s.highestElevation, c.z);
    }
    s.facet = f;
    // A full list ends the build, and the facets after this one take no part in the walk.
    if (!InsertInOrder(s, 0))
      break;
  }
}

// Cuts surfaces that overlap along the path, so that a lower one hidden under an upper one becomes
// a piece of its own where it comes into the open. It needs the order made by
// BuildWalkableSurfaces, and along must be measured from the same start as the stored distances.
void CMovement::SplitWalkableSurfaces(const C4Plane& along) {
  auto& list = Surfaces();
  for (uint32_t i = 0; i < list.Count(); ++i) {
    for (uint32_t j = i + 1; j < list.Count(); ++j) {
      // Copies are taken because the entries are shortened below and the inserts can move the
      // storage. New pieces go in after i, so later rounds of both loops meet them too.
      CWalkableSurface s = list[i], t = list[j];
      // The list is ordered by near distance, so once t starts at the end of s the search for
      // overlaps with s is over.
      if (s.farDist - kSkin < t.nearDist)
        break;
      const C4Plane& sp = PlaneOf(s);
      const C4Plane& tp = PlaneOf(t);
      bool     tLonger = t.farDist >= s.farDist + kSkin;
      // The point of t directly above or below the end of s. It serves as the end of the shared
      // stretch when t runs on past s.
      C3Vector under(s.lpoc.x, s.lpoc.y, HeightOn(tp, s.lpoc.x, s.lpoc.y));
      // Heights of t over the plane of s at the start of t and at the end of the shared stretch;
      // their signs tell whether t stays above, stays below or passes through.
      float    e = sp.Distance(t.fpoc), g = sp.Distance(tLonger ? under : t.lpoc);
      // t is above s at one end at least and not below it at the other, so the pair stays uncut.
      bool     rises = (e >= kSkin || g >= kSkin) && e > -kSkin && g > -kSkin;
      bool     crosses = (e >= kSkin && g <= -kSkin) || (g >= kSkin && e <= -kSkin);
      if (rises)
        continue;
      // One pair adds at most two pieces, so room for both is checked before either entry is
      // shortened. The surfaces cut so far remain usable.
      if (list.Count() + 2 >= kMaxSurfaces) {
        MovementFallLogPrintf("0x%016" PRIX64 ": too many walkable surfaces, not splitting further\n", m_guid);
        return;
      }
      if (crosses && std::fabs(t.farDist - s.farDist) >= kSkin) {
        float e0 = sp.Distance(t.fpoc), e1 = sp.Distance(t.lpoc);
        if (std::fabs(e0 - e1) < kE20)
          continue;
        // The fraction along t at which it passes through the plane of s. With e0 = 2 and e1 = -2
        // it is 0.5, the middle of t.
        float lambda = e0 / (e0 - e1);
        if (lambda < -kE20 || lambda > 1.0f + kE20)
          continue;
        C3Vector         x = t.fpoc + (t.lpoc - t.fpoc) * lambda;
        float            dx = along.Distance(x);
        // Both surfaces are cut at the same point x: the entries in the list keep the part before
        // it, and the two copies become the parts after it.
        CWalkableSurface tRest = t, sRest = s;
        tRest.nearDist = sRest.nearDist = dx;
        tRest.fpoc = sRest.fpoc = x;
        // The shortening has to come before the inserts, since inserting from i + 1 on can shift
        // the entry at j.
        list[i].farDist = list[j].farDist = dx;
        list[i].lpoc = list[j].lpoc = x;
        InsertInOrder(tRest, i + 1);
        InsertInOrder(sRest, i + 1);
        continue;
      }
      // t lies under s or level with it and runs on past its end, so t is cut there. With s from 0
      // to 2 and t from 1 to 5, t becomes 1 to 2 and a new surface covers 2 to 5. After s is
      // walked, the first piece counts as passed and the second is next.
      if (!crosses && tLonger) {
        CWalkableSurface rest = t;
        rest.nearDist = s.farDist;
        rest.fpoc     = under;
        list[j].farDist = s.farDist;
        list[j].lpoc    = under;
        InsertInOrder(rest, i + 1);
      }
    }
  }
}

// Returns the entry at index if it can be reached from the given state, or null if the caller
// should go on to the next. Position and distanceMoved may be assumed ones, as FindNextWalkable
// passes the end of a surface not yet walked. The result points into the list and is good until
// the list changes.
const CWalkableSurface* CMovement::NextWalkableSurface(const C3Vector& position, uint32_t index, uint32_t now,
                                                       float distanceMoved, float secondsPerUnit,
                                                       const C4Plane& head) {
  const CWalkableSurface& s = Surfaces()[index];
  const C4Plane&          plane = PlaneOf(s);
  // Rounding can leave a unit normal slightly outside -1 to 1, for which acos would return NaN.
  float                   nz = std::fmax(-1.0f, std::fmin(1.0f, plane.normal.z));
  MovementFallLogPrintf("0x%016" PRIX64 ": facet close(%g) far(%g) FPOC(%g,%g,%g) LPOC(%g,%g,%g) incline(%g degrees)\n",
                        m_guid, s.nearDist, s.farDist, s.fpoc.x, s.fpoc.y, s.fpoc.z, s.lpoc.x, s.lpoc.y, s.lpoc.z,
                        std::acos(nz) * kDeg);
  MovementFallLogPrintf("0x%016" PRIX64 ": plane eq(%g, %g, %g, %g)\n", m_guid, plane.normal.x, plane.normal.y,
                        plane.normal.z, plane.d);
  if (plane.normal.z <= 0.0f) {
    MovementFallLogPrintf("0x%016" PRIX64 ": facet faces downward (z: %g), skipping\n", m_guid, plane.normal.z);
    return nullptr;
  }
  // This test has to come before IsFaceBelow, which asserts that the surface ends beyond the
  // distance moved.
  if (s.farDist < distanceMoved + kSkin) {
    MovementFallLogPrintf("0x%016" PRIX64 ": facet already passed\n", m_guid);
    return nullptr;
  }
  if (IsFaceBelow(position, now, s, distanceMoved, secondsPerUnit)) {
    MovementFallLogPrintf("0x%016" PRIX64 ": facet too low\n", m_guid);
    return nullptr;
  }
  // The head plane faces down from the top of the mover, so small or negative distances mean above
  // the head. One end under it is enough to keep the surface.
  float a = head.Distance(s.fpoc), b = head.Distance(s.lpoc);
  if (a < kSkin && b < kSkin) {
    MovementFallLogPrintf("0x%016" PRIX64 ": facet too high, start(%g) end(%g)\n", m_guid, a, b);
    return nullptr;
  }
  return &s;
}

// Tells whether the surface lies too low to be walked onto from here. The steepest allowed descent
// is tried first, and after that the height a fall would have reached at the near end.
bool CMovement::IsFaceBelow(const C3Vector& position, uint32_t now, const CWalkableSurface& s, float distanceMoved,
                            float secondsPerUnit) {
  MOVER_ASSERT_TEXT(this, distanceMoved < s.farDist, "distanceMoved < surface->farDist");
  // The lowest height that a descent at slope kTan50 reaches by the far end. From z = 10 with 2
  // units to go, it is 10 - 2 * kTan50.
  float minElevation = position.z - (s.farDist - distanceMoved) * kTan50;
  MovementFallLogPrintf("0x%016" PRIX64 ": Checking if face is below: LPOC(%g), minElevation(%g), unit(%g)\n", m_guid,
                        s.lpoc.z, minElevation, position.z);
  if (minElevation - kSkin <= s.lpoc.z)
    return false;
  // A mover still rising when it gets to the far end will not come down onto a surface this low.
  if (IsRising(now + RoundMs((s.farDist - distanceMoved) * secondsPerUnit * 1000.0)))
    return true;
  float height = position.z;
  // If the near end is still ahead, the mover drops on the way there. With 2 units to go at 0.1
  // seconds per unit, that is 200 ms of falling, plus the time already fallen. A near end already
  // reached is compared with the present height.
  if (s.nearDist - distanceMoved > kE20) {
    int64_t timeToFall = RoundMs((s.nearDist - distanceMoved) * secondsPerUnit * 1000.0);
    if (IsFalling())
      timeToFall += (int32_t)(now - m_fallStartTime);
    MOVER_ASSERT(this, timeToFall >= 0);
    height = position.z - FallDistance((uint32_t)timeToFall);
    MovementFallLogPrintf("0x%016" PRIX64 ": Checking if face is below: FPOC(%g), minElevation(%g), unit(%g)\n", m_guid,
                          s.fpoc.z, height, position.z);
  }
  return height - kSkin > s.fpoc.z;
}

bool CMovement::FindNextWalkable(const CWalkableSurface& from, uint32_t now, float distanceMoved,
                                 float secondsPerUnit) {
  MovementFallLogPrintf("0x%016" PRIX64 ": ------>Checking next walkable surface\n", m_guid);
  (void)distanceMoved;
  C3Vector position = from.lpoc;
  C4Plane  head     = PlaneThrough(-PlaneOf(from).normal, from.lpoc + C3Vector(0.0f, 0.0f, m_collisionHeight));
  float    moved    = from.farDist;
  bool     found = false, done = false;
  auto&    list = Surfaces();
  for (uint32_t i = 0; i < list.Count() && !done; ++i) {
    if (list[i].farDist < moved + kSkin)
      continue;
    const CWalkableSurface* c = NextWalkableSurface(position, i, now, moved, secondsPerUnit, head);
    if (!c)
      continue;
    // The step is measured from where the mover really stands, not from the assumed position, so a
    // row of steep facets cannot add up to more than one step height.
    float step = c->fpoc.z - m_position.z;
    float nz   = PlaneOf(*c).normal.z;
    MovementFallLogPrintf("0x%016" PRIX64 ": Next surface: step hgt(%g), incline(%g degrees)", m_guid, step,
                          std::acos(std::fmax(-1.0f, std::fmin(1.0f, nz))) * kDeg);
    // The first surface reached that is too high ends the search as a failure, even if a walkable
    // one follows it.
    if (step > m_stepHeight) {
      MovementFallLogPrintf(" -- surface was too high\n");
      done = true;
    } else if (nz > kCos50) {
      MovementFallLogPrintf(" -- surface is walkable\n");
      found = done = true;
    } else {
      MovementFallLogPrintf("\n");
      // Another steep facet within the step height: the assumed position goes on to its far end,
      // and the head plane is tilted to match it before the search continues.
      position = c->lpoc;
      moved    = c->farDist;
      head     = PlaneThrough(-PlaneOf(*c).normal, c->lpoc + C3Vector(0.0f, 0.0f, m_collisionHeight));
    }
  }
  if (!done)
    MovementFallLogPrintf("0x%016" PRIX64 ": Ran out of facets, failing\n", m_guid);
  MovementFallLogPrintf("0x%016" PRIX64 ": ------>Done checking next walkable surface\n", m_guid);
  return found;
}

// Decides whether the next surface lets the mover on. An obstacle is reported by shortening
// allowed and setting hit->flags, which WalkStep tests; otherwise both are left as the caller set
// them.
void CMovement::CheckSurface(const CWalkableSurface& s, uint32_t now, float* allowed, float distanceMoved,
                             float secondsPerUnit, hitInfo* hit) {
  float           z = m_position.z, rise = s.fpoc.z - z;
  const C4Plane&  plane = PlaneOf(s);
  CollideDebugData* debug = DebugFor(m_guid);
  // The mover may go as far as the near end. A surface that starts behind it would give a negative
  // distance, so that becomes zero.
  auto obstruct = [&]() {
    *allowed      = std::fmax(s.nearDist - distanceMoved, 0.0f);
    hit->hitPoint = s.fpoc;
    hit->normal   = plane.normal;
    hit->flags    = HIT_SHARED_CORNER;
    DebugAddSurface(debug, s.fpoc, s.lpoc, kColorObstacle);
  };
  if (rise > m_stepHeight) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Facet too high (facet: %g, unit: %g, step hgt: %g), obstructing\n", m_guid,
                          s.fpoc.z, z, m_stepHeight);
    obstruct();
    return;
  }
  // Rises up to kSkin count as level ground and skip the check for room to step up.
  if (rise > kSkin && !CanStepUp(s.fpoc)) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Step up blocked (facet: %g, unit: %g, step hgt: %g), obstructing\n",
                          m_guid, s.fpoc.z, z, m_stepHeight);
    *allowed      = s.nearDist - distanceMoved;
    hit->hitPoint = s.fpoc;
    hit->normal   = plane.normal;
    hit->flags    = HIT_SHARED_CORNER;
    DebugAddSurface(debug, s.fpoc, s.lpoc, kColorObstacle);
    return;
  }
  if (plane.normal.z > kCos50) {
    DebugAddSurface(debug, s.fpoc, s.lpoc, kColorWalkable);
    return;
  }
  double slope = std::acos(std::fmax(-1.0f, std::fmin(1.0f, plane.normal.z))) * kDeg;
  // A steep facet leading down does not block. The pending flag is set instead of starting the
  // fall here, because WalkStep asserts on return that the mover is not falling.
  if (s.lpoc.z < s.fpoc.z - kSkin) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Facet too steep (%g degree slope), but moving down-hill\n", m_guid, slope);
    m_moveFlags |= MOVEFLAG_PENDING_FALL;
    DebugAddSurface(debug, s.fpoc, s.lpoc, kColorSteep);
    return;
  }
  // A steep facet can be crossed if its highest point on the path is within one step and something
  // walkable follows. The height is compared first, which spares the search through the list.
  if (s.highestElevation - z <= m_stepHeight && FindNextWalkable(s, now, distanceMoved, secondsPerUnit)) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Facet too steep (%g degree slope), but low enough to step over\n", m_guid,
                          slope);
    DebugAddSurface(debug, s.fpoc, s.lpoc, kColorSteep);
    return;
  }
  MovementFallLogPrintf("0x%016" PRIX64 ": Facet too steep (%g degree slope), highest elev (%g), unit Z(%g) obstructing\n",
                        m_guid, slope, s.highestElevation, z);
  obstruct();
}

float CMovement::ComputeFallPlatform(const C3Vector& position, uint32_t now, uint32_t elapsedMs, const C3Vector& target,
                                     float distance, const C3Vector& pathNormal, C4Plane* out) {
  // Without distance or time there is no direction to build a plane from, so the platform is level
  // at the mover's feet.
  if (distance < kSkin || !elapsedMs) {
    *out = C4Plane(C3Vector(0.0f, 0.0f, 1.0f), -position.z);
    MovementLogPrintfBoth("0x%016" PRIX64 ": unit position(%g,%g,%g), flat platform\n", m_guid, position.x, position.y,
                          position.z);
    return 0.0f;
  }
  // The platform is the plane through the mover's position and the point it would fall to over
  // this move. It stands in for the ground until WalkStep has moved onto a surface.
  float    fall = FallDelta(now, elapsedMs * 0.001f);
  C3Vector hitPoint(target.x, target.y, target.z - fall);
  C3Vector fallVector = NormalizedOr(hitPoint - position);
  // The normal is square to both the path normal and the fall line. Moving along x by 3 while
  // falling 4 gives a fall line of (0.6, 0, -0.8) and a normal of (0.8, 0, 0.6).
  C3Vector n = NormalizedOr(C3Vector::Cross(pathNormal, fallVector));
  if (n.z < 0.0f)
    n = -n;
  *out = PlaneThrough(n, position);
  MovementLogPrintfBoth("0x%016" PRIX64 ": moveNormal(%g,%g,%g) fallVector(%g,%g,%g) hitPoint(%g,%g,%g)\n", m_guid,
                        pathNormal.x, pathNormal.y, pathNormal.z, fallVector.x, fallVector.y, fallVector.z, hitPoint.x,
                        hitPoint.y, hitPoint.z);
  MovementFallLogPrintf("0x%016" PRIX64 ": unit position(%g,%g,%g), platform (%g,%g,%g,%g) (%g deg slope), fall (%g)\n",
                        m_guid, position.x, position.y, position.z, n.x, n.y, n.z, out->d,
                        std::acos(std::fmin(1.0f, n.z)) * kDeg, fall);
  return fall;
}

// Sweeps the leading faces of the mover's box along m. The result is the horizontal distance to
// the nearest obstacle, or kFarAway if none is within reach; if it is shorter than length, the
// mover is also redirected along what it hit.
float CMovement::WalkObstacleDistance(uint32_t now, const C3Vector& m, float length, const C3Vector& requested,
                                      const C4Plane& facetPlane) {
  C3Vector u = NormalizedOr(m);
  float    ax = std::fabs(m.x), ay = std::fabs(m.y), az = std::fabs(m.z);
  bool     flat = az < kE20, oneAxis = ax < kE20 || ay < kE20;
  int      sideKind = ax < kE20 ? COLLIDE_FACE_Y : COLLIDE_FACE_X;
  hitInfo  hits[3];
  float    reach = m.Mag();   // a sweep looks no farther than the move
  // A face that is not swept keeps the full reach and so cannot become the nearest.
  float    d[3] = {reach, reach, reach};
  bool     swept[3] = {false, false, false};
  C4Plane  planes[6], measure;
  auto sweep = [&](int kind, const char* name) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Checking %s side:\n", m_guid, name);
    BuildFaceVolume(m, m_stepHeight, kind, planes, &measure);
    SweepVolume(u, planes, 6, measure, HITTYPE_STEP, &d[kind], &hits[kind]);
    swept[kind] = true;
  };
  if (oneAxis) {
    sweep(sideKind, "XY");
    // The top face can run into something only while the move goes up.
    if (!flat && m.z > 0.0f)
      sweep(COLLIDE_FACE_TOP, "Z");
  } else {
    sweep(COLLIDE_FACE_X, "X");
    sweep(COLLIDE_FACE_Y, "Y");
    if (!flat && m.z > 0.0f)
      sweep(COLLIDE_FACE_TOP, "Z");
  }
  float nearest = std::fmin(d[0], std::fmin(d[1], d[2]));
  // Hits farther than the nearest by kSkin or more lose their flags, so obstacles the mover has
  // not reached do not bend its direction.
  for (int k = 0; k < 3; ++k)
    if (d[k] - nearest >= kSkin)
      hits[k].flags = 0;
  if (nearest >= reach)
    return kFarAway;
  // A facet behind a face's measuring plane, swept almost sideways, measures far behind the
  // mover: never a reason to move back.
  float horizontal = std::fmax(nearest, 0.0f) * std::sqrt(u.x * u.x + u.y * u.y);
  // The sweep measures along the slope, while length is horizontal. With a horizontal part of 0.8,
  // a hit 5 away is 4 away on the ground. If that covers the move, no redirection takes place.
  if (horizontal >= length)
    return horizontal;
  CollideDebugData* debug = DebugFor(m_guid);
  for (const hitInfo& h : hits)
    if (h.flags)
      DebugAddLine(debug, h.hitPoint, h.hitPoint + h.normal);
  C3Vector p = facetPlane.normal;
  if (oneAxis) {
    // The top face wins only when strictly nearer than the side; on a tie the side decides the
    // direction.
    const hitInfo& h = (swept[COLLIDE_FACE_TOP] && d[COLLIDE_FACE_TOP] < d[sideKind]) ? hits[COLLIDE_FACE_TOP]
                                                                                       : hits[sideKind];
    RedirectFromHit(now, requested, p, h);
  } else if (swept[COLLIDE_FACE_TOP] && !hits[0].flags && !hits[1].flags && hits[2].flags) {
    hitInfo none;
    if (ax >= ay)
      RedirectFromBoxHits(now, requested, p, hits[0].flags ? hits[0] : none, hits[2]);
    else
      RedirectFromBoxHits(now, requested, p, hits[1].flags ? hits[1] : none, hits[2]);
  } else {
    // Both sides are passed on; one that was not among the nearest has no flags left. A top hit at
    // the same distance is not used here.
    RedirectFromBoxHits(now, requested, p, hits[0], hits[1]);
  }
  return horizontal;
}

float CMovement::MoveOnSurface(uint32_t now, const C3Vector& m, float amount, const C3Vector& u,
                               const C3Vector& requested, const C4Plane& facetPlane) {
  if (m.Mag() < kE22) {
    MovementFallLogPrintf("0x%016" PRIX64 ": insignificant distance to move (%g), not moving\n", m_guid, m.Mag());
    return 0.0f;
  }
  float    o = WalkObstacleDistance(now, m, amount, requested, facetPlane);
  C3Vector from = m_position;
  // Nothing is in the way within this piece, so the whole move is made, including its height
  // change.
  if (o >= amount) {
    m_position += m;
    MovementFallLogPrintf("0x%016" PRIX64 ": No obstacles hit, moving (%g,%g,%g) from (%g,%g,%g) to (%g,%g,%g)\n",
                          m_guid, m.x, m.y, m.z, from.x, from.y, from.z, m_position.x, m_position.y, m_position.z);
    MovementFallLogPrintf("0x%016" PRIX64 ": Nearest obstacle (%g) away, wanted to move (%g)\n", m_guid, o, amount);
    return amount;
  }
  // The shortened move is rebuilt from the horizontal direction, and its height is read from the
  // facet at the new point. A facet too upright for that division keeps the old height.
  C3Vector to(from.x + u.x * o, from.y + u.y * o, 0.0f);
  to.z = facetPlane.normal.z > kE20 ? HeightOn(facetPlane, to.x, to.y) : from.z;
  // Limits the descent to slope kTan50 plus kSkin, so a stop on a steep facet cannot pull the
  // mover down abruptly.
  to.z = std::fmax(to.z, from.z - (o * kTan50 + kSkin));
  C3Vector move = to - from;
  MovementFallLogPrintf("0x%016" PRIX64 ": Obstacle hit (%g) away, from (%g,%g,%g) moving (%g,%g,%g) to (%g,%g,%g)\n",
                        m_guid, o, from.x, from.y, from.z, move.x, move.y, move.z, to.x, to.y, to.z);
  m_position = to;
  // A slide direction of unit length means there is a way along the obstacle. With none, or once
  // the mover is no longer moving, the walk ends in a halt.
  if (std::fabs(m_slideDirection.SquaredMag() - 1.0f) < kE20 && IsMovingOrStrafing() && !IsHalted()) {
    m_moveFlags |= MOVEFLAG_REDIRECTED;
    MovementFallLogPrintf("0x%016" PRIX64 ": redirecting from (%g,%g,%g)\n", m_guid, to.x, to.y, to.z);
  } else {
    Halt(now);
  }
  return o;
}

// Moves the mover up to D along u and returns the milliseconds used, at most e. It may return
// early with time left over after a redirection, a halt or the start of a fall; MoveRequest then
// decides what to do with the rest.
uint32_t CMovement::WalkStep(uint32_t now, uint32_t e, float D, const C3Vector& u, const C3Vector& requested) {
  MOVER_ASSERT(this, !IsFalling());
  MOVER_ASSERT(this, !IsSliding());
  MOVER_ASSERT(this, !IsSwimming());
  MOVER_ASSERT(this, !IsHalted());
  MOVER_ASSERT(this, IsMovingOrStrafing());
  // No distance to cover uses up the whole time, and the division by D below is avoided.
  if (std::fabs(D) < kE20)
    return e;
  // Seconds per unit of distance, used to turn distance back into time. With 500 ms for 5 units it
  // is 0.1.
  float k = e * 0.001f / D;
  MovementFallLogPrintf("0x%016" PRIX64 ": *** Requesting new move vector(%g,%g), current time (0x%08X), elapsed (%u), distance (%g)\n",
                        m_guid, u.x, u.y, now, e, D);
  C3Vector start = m_position;
  C3Vector pathNormal(u.y, -u.x, 0.0f);
  C4Plane  path  = PlaneThrough(pathNormal, start);
  C4Plane  along = PlaneThrough(C3Vector(u.x, u.y, 0.0f), start);
  // The surfaces must be built before they are split, and both must finish before the loop, which
  // holds positions in the list.
  BuildWalkableSurfaces(path, start, u);
  SplitWalkableSurfaces(along);
  C4Plane platform;
  ComputeFallPlatform(start, now, e, C3Vector(start.x + u.x * D, start.y + u.y * D, start.z), D, pathNormal, &platform);
  C4Plane head = PlaneThrough(-platform.normal, m_position + C3Vector(0.0f, 0.0f, m_collisionHeight));
  float    distanceMoved = 0.0f, travelled = 0.0f, remaining = D;
  uint32_t used = 0;
  auto&    list = Surfaces();
  for (uint32_t i = 0; i < list.Count(); ++i) {
    if ((int64_t)e - used <= 0)
      return std::min(used, e);
    const CWalkableSurface* s = NextWalkableSurface(m_position, i, now, distanceMoved, k, head);
    if (!s)
      continue;
    CWalkableSurface surface = *s;   // the list does not change while walking; a copy reads plainly
    // A gap to the next surface of at least half the mover's width leaves it without support, so
    // it begins to fall at the time used so far.
    if (surface.nearDist - distanceMoved >= m_collisionHalfWidth) {
      BeginFalling(now + used);
      return std::min(used, e);
    }
    float   allowed = remaining;
    hitInfo hit;
    CheckSurface(surface, now, &allowed, distanceMoved, k, &hit);
    MOVER_ASSERT(this, !IsFalling());
    const C4Plane& facetPlane = PlaneOf(surface);
    // A changed transport or an executed pending move ends the step before this piece is walked,
    // since the path and surfaces were worked out for the state before it.
    if (SetTransportChecked(CollideFacetOwner(surface.facet)) || ExecutePendingMoves(now + used))
      return std::min(used, e);
    float    amount, height;
    C3Vector at;
    // The obstacle stands at the near end of this surface, so the mover does not get onto it. The
    // height comes from the platform it is leaving instead.
    if (std::fabs(surface.nearDist - distanceMoved - allowed) < kSkin && hit.flags) {
      amount = allowed;
      at     = m_position + C3Vector(u.x, u.y, 0.0f) * amount;
      height = platform.normal.z > kE20 ? HeightOn(platform, at.x, at.y) : m_position.z;
      MovementFallLogPrintf("0x%016" PRIX64 ": Completing move at start of facet, attempting to move (%g,%g,%g)\n",
                            m_guid, u.x * amount, u.y * amount, height - m_position.z);
    } else if (surface.farDist - distanceMoved <= allowed) {
      // The surface ends within the allowed distance: go to its end and let the loop find what
      // follows.
      amount = surface.farDist - distanceMoved;
      height = surface.lpoc.z;
      MovementFallLogPrintf("0x%016" PRIX64 ": moving to end of facet, attempting to move (%g,%g,%g)\n", m_guid,
                            u.x * amount, u.y * amount, height - m_position.z);
    } else {
      amount = allowed;
      at     = m_position + C3Vector(u.x, u.y, 0.0f) * amount;
      height = HeightOn(facetPlane, at.x, at.y);
      MovementFallLogPrintf("0x%016" PRIX64 ": Completing move on facet, attempting to move (%g,%g,%g)\n", m_guid,
                            u.x * amount, u.y * amount, height - m_position.z);
    }
    height = std::fmax(height, m_position.z - (std::fabs(amount) * kTan50 + kSkin));
    C3Vector move(u.x * amount, u.y * amount, height - m_position.z);
    bool     wasRedirected = (m_moveFlags & MOVEFLAG_REDIRECTED) != 0;
    float    moved = MoveOnSurface(now, move, amount, u, requested, facetPlane);
    // The signed sum keeps the place along the path, the absolute one the distance paid for in
    // time. At 0.1 seconds per unit, 2 units travelled use 200 ms.
    distanceMoved += moved;
    travelled += std::fabs(moved);
    remaining -= std::fabs(amount);
    // A surface that blocked the way redirects the mover, unless it was already redirected before
    // this piece or has stopped.
    if (!wasRedirected && IsMovingOrStrafing() && !IsHalted() && hit.flags)
      RedirectFromHit(now, requested, platform.normal, hit);
    used = RoundMs(travelled * k * 1000.0);
    // A new redirection, a move cut short, a finished distance or a halt ends the step here.
    // Otherwise the walk goes on to the next surface.
    if ((!wasRedirected && (m_moveFlags & MOVEFLAG_REDIRECTED)) || std::fabs(moved - amount) >= kE20 ||
        remaining < kE20 || IsHalted())
      return std::min(used, e);
    // The surface just walked becomes the ground for the next piece, and the head plane is rebuilt
    // from it at the new position.
    platform = facetPlane;
    MovementFallLogPrintf("0x%016" PRIX64 ": setting platform (%g,%g,%g,%g) (%g deg slope)\n", m_guid,
                          platform.normal.x, platform.normal.y, platform.normal.z, platform.d,
                          std::acos(std::fmin(1.0f, platform.normal.z)) * kDeg);
    head = PlaneThrough(-platform.normal, m_position + C3Vector(0.0f, 0.0f, m_collisionHeight));
  }
  // The surfaces ran out with distance or time left, so there is no ground ahead and the mover
  // falls.
  if (remaining > kE20 || used != e) {
    MovementFallLogPrintf("0x%016" PRIX64 ": no more facets, falling\n", m_guid);
    BeginFalling(now + used);
  }
  return std::min(used, e);
}
