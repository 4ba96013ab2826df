// The volumes one part of a mover's shape sweeps through, the sweep that finds the nearest facet
// inside one, and the classification of what was hit.
#include "Object/Collide/CollideInt.h"

using namespace collide;

namespace {

// A plane through the edge a-b parallel to u, facing away from the inside point.
C4Plane EdgePlane(const C3Vector& a, const C3Vector& b, const C3Vector& inside, const C3Vector& u,
                  const C3Vector& fallbackNormal) {
  // This normal is perpendicular to the edge and to u, so the plane contains both. An edge
  // parallel to u, or a zero u, gives no normal, and the face's own normal takes the place of u.
  C3Vector n = C3Vector::Cross(b - a, u);
  if (n.SquaredMag() < kE20 * kE20)
    n = C3Vector::Cross(b - a, fallbackNormal);
  n.Normalize();
  C4Plane p = PlaneThrough(n, a);
  // The clipper keeps the negative side, so the inside point must have a negative distance.
  if (p.Distance(inside) > 0.0f)
    p = C4Plane(-n, -p.d);
  return p;
}

// Side planes of a convex face swept along u.
void SidePlanes(const C3Vector* face, uint32_t count, const C3Vector& u, const C3Vector& faceNormal, C4Plane* out) {
  // The mean of the corners lies inside a convex face, which lets EdgePlane orient each plane
  // whatever the winding. Corners must come in order around the face, since each neighbouring pair
  // is taken as an edge.
  C3Vector centre(0.0f);
  for (uint32_t i = 0; i < count; ++i)
    centre += face[i];
  centre *= 1.0f / (float)count;
  for (uint32_t i = 0; i < count; ++i)
    out[i] = EdgePlane(face[i], face[(i + 1) % count], centre, u, faceNormal);
}

// The least signed distance of the polygon to the plane, negative when it reaches behind it;
// kFarAway for an empty polygon.
float ValueOver(const C4Plane& plane, const CollidePolygon& poly) {
  float least = kFarAway;
  for (uint32_t i = 0; i < poly.numVerts; ++i)
    least = std::fmin(least, plane.Distance(poly.verts[i]));
  return least;
}

// g and gt tell whether the facet touches the first and second X plane, i and j the same for Y. a
// and b are its least distances to the first plane of each pair.
struct Touch {
  bool g, gt, i, j;
  float a, b;
};

// Clips copies of the facet by each pair and tests the other pair's planes.
Touch TouchTests(const CollidePolygon& base, const C4Plane xPair[2], const C4Plane yPair[2]) {
  // X planes are tested on the piece between the Y planes and the reverse, so contact beyond the
  // ends of a side does not count. A piece clipped away touches nothing and gets kFarAway as its
  // value.
  Touch          t{};
  CollidePolygon byY = base;
  CollideClipPolygon(yPair[0], &byY);
  if (byY.numVerts)
    CollideClipPolygon(yPair[1], &byY);
  CollidePolygon byX = base;
  CollideClipPolygon(xPair[0], &byX);
  if (byX.numVerts)
    CollideClipPolygon(xPair[1], &byX);
  t.g  = CollidePolygonTouchesPlane(xPair[0], byY);
  t.gt = CollidePolygonTouchesPlane(xPair[1], byY);
  t.i  = CollidePolygonTouchesPlane(yPair[0], byX);
  t.j  = CollidePolygonTouchesPlane(yPair[1], byX);
  t.a  = ValueOver(xPair[0], byY);
  t.b  = ValueOver(yPair[0], byX);
  return t;
}

}  // namespace

// Fills six planes: the back, the front and four sides swept along the displacement. The measure
// plane lies on the face itself, so a point 0.5 ahead of the face has distance -0.5.
void CMovement::BuildFaceVolume(const C3Vector& displacement, float lowerBound, int kind, C4Plane* planes,
                                C4Plane* measure) const {
  const C3Vector& p = m_position;
  float           r = m_collisionHalfWidth, h = m_collisionHeight;
  C3Vector        u = NormalizedOr(displacement, kE22);
  C3Vector        face[4], n;
  float           ahead;
  if (kind == COLLIDE_FACE_TOP) {
    n     = C3Vector(0.0f, 0.0f, 1.0f);
    ahead = std::fmax(std::fabs(displacement.z), kSlab);
    float z = p.z + h;
    face[0] = C3Vector(p.x - r, p.y - r, z), face[1] = C3Vector(p.x + r, p.y - r, z);
    face[2] = C3Vector(p.x + r, p.y + r, z), face[3] = C3Vector(p.x - r, p.y + r, z);
  } else {
    // A zero displacement on this axis picks the positive side.
    int   axis = kind == COLLIDE_FACE_X ? 0 : 1, other = 1 - axis;
    float sign = displacement[axis] >= 0.0f ? 1.0f : -1.0f;
    n         = C3Vector(0.0f);
    n[axis]   = sign;
    // The volume reaches at least kSlab ahead, so a tiny or zero motion still has a volume to clip
    // against.
    ahead     = std::fmax(std::fabs(displacement[axis]), kSlab);
    float at  = p[axis] + sign * r;
    float z0 = p.z + lowerBound, z1 = p.z + h;
    // The corners run around the face, two at z0 and then two at z1, as SidePlanes needs.
    for (int i = 0; i < 4; ++i) {
      face[i][axis]  = at;
      face[i][other] = p[other] + ((i == 1 || i == 2) ? r : -r);
      face[i].z      = (i < 2) ? z0 : z1;
    }
  }
  C3Vector onFace = face[0];
  // The volume starts kSlab behind the face, so a surface the mover has already sunk into slightly
  // is still found.
  planes[0]       = PlaneThrough(-n, onFace - n * kSlab);
  planes[1]       = PlaneThrough(n, onFace + n * ahead);
  SidePlanes(face, 4, u, n, planes + 2);
  *measure = PlaneThrough(-n, onFace);
}

// Sweeps one slanted side of the pyramid whose tip is at the mover's position. Fills five planes,
// and returns false with nothing written when the direction has no part along this axis or z.
bool CMovement::BuildPyramidVolume(const C3Vector& direction, float distance, int kind, C4Plane* planes,
                                   C4Plane* measure) const {
  int axis = kind == COLLIDE_FACE_X ? 0 : 1, other = 1 - axis;
  if (std::fabs(direction[axis]) < kE22 && std::fabs(direction.z) < kE22)
    return false;
  const C3Vector& p = m_position;
  // The side rises 1.849399 for each unit outward, so a half width of 0.5 puts its upper edge 0.92
  // above the tip. kPyrNx and kPyrNz form the unit normal of that slope.
  float           r = m_collisionHalfWidth, top = r * kPyramidSlope;
  float           sign = direction[axis] >= 0.0f ? 1.0f : -1.0f;
  C3Vector        n(0.0f);
  n[axis] = sign * kPyrNx;
  n.z     = -kPyrNz;
  C3Vector tri[3];
  tri[0] = p;
  for (int i = 1; i < 3; ++i) {
    tri[i][axis]  = p[axis] + sign * r;
    tri[i][other] = p[other] + (i == 1 ? -r : r);
    tri[i].z      = p.z + top;
  }
  float sweep = std::fmax(distance, kSlab);
  planes[0]   = PlaneThrough(-n, p);
  planes[1]   = PlaneThrough(n, p + direction * sweep);
  // The box's bottom edge first: a wedge's depth is measured from it alone (see CollideWedgeDepth).
  C3Vector ordered[3] = {tri[1], tri[2], tri[0]};
  SidePlanes(ordered, 3, direction, n, planes + 2);
  *measure = planes[0];
  return true;
}

// Fills five planes for one quarter under a falling mover: the pyramid side lowered by distance, a
// lid at step height, the outer side and two diagonals. Here planes[0] is the far end of the
// sweep, not the near one.
void CMovement::BuildFallVolume(float distance, int kind, C4Plane* planes, C4Plane* measure) const {
  const C3Vector& p = m_position;
  float           r = m_collisionHalfWidth;
  // Relies on both X quarters coming before COLLIDE_QUARTER_NEG_Y in the enumeration.
  int             axis = kind < COLLIDE_QUARTER_NEG_Y ? 0 : 1, other = 1 - axis;
  float           sign = (kind == COLLIDE_QUARTER_NEG_X || kind == COLLIDE_QUARTER_NEG_Y) ? -1.0f : 1.0f;
  C3Vector        n(0.0f);
  n[axis] = sign * kPyrNx;
  n.z     = -kPyrNz;
  planes[0] = PlaneThrough(n, C3Vector(p.x, p.y, p.z - distance));
  planes[1] = C4Plane(C3Vector(0.0f, 0.0f, 1.0f), -(p.z + m_stepHeight));
  C3Vector side(0.0f);
  side[axis] = sign;
  C3Vector sidePoint = p;
  sidePoint[axis] += sign * r;
  planes[2] = PlaneThrough(side, sidePoint);
  // The quarter lies between the diagonals: sign * (q[axis] - p[axis]) >= |q[other] - p[other]|.
  for (int k = 0; k < 2; ++k) {
    C3Vector d(0.0f);
    d[axis]  = -sign;
    d[other] = k ? 1.0f : -1.0f;
    // Unit length keeps plane distances true, so the clipper's kSkin means the same on the
    // diagonals as elsewhere.
    d *= 1.0f / std::sqrt(2.0f);
    planes[3 + k] = PlaneThrough(d, p);
  }
  *measure = PlaneThrough(-n, p);
}

// Places the shape where it stands after moving t along u and finds which sides the facet touches.
// Returns false, leaving hit alone, when the facet misses the height band of a box or step. New
// bits are added to hit->flags, so the caller clears them for a fresh hit.
bool CMovement::ClassifyHit(uint32_t hitType, const C3Vector& u, float t, const CFacet& facet, hitInfo* hit) const {
  MOVER_ASSERT(this, hitType < NUM_HITTYPES);
  C3Vector       c = m_position + u * t;
  float          r = m_collisionHalfWidth, h = m_collisionHeight;
  float          sx = u.x >= 0.0f ? 1.0f : -1.0f, sy = u.y >= 0.0f ? 1.0f : -1.0f;
  CollidePolygon poly;
  poly.SetTriangle(facet);
  C4Plane xPair[2], yPair[2];
  uint8_t flags = 0;
  if (hitType != HITTYPE_PYRAMID) {
    // The upright sides begin above the pyramid for a box hit and at step height for the other
    // non-pyramid types.
    float b = hitType == HITTYPE_BOX ? r * kPyramidSlope : m_stepHeight;
    CollideClipPolygon(C4Plane(C3Vector(0.0f, 0.0f, -1.0f), c.z + b), &poly);
    if (poly.numVerts)
      CollideClipPolygon(C4Plane(C3Vector(0.0f, 0.0f, 1.0f), -(c.z + h)), &poly);
    if (!poly.numVerts)
      return false;
    // Index 0 is the side facing the motion, index 1 the trailing one. Side 1 is thus the leading
    // X side, side 2 the leading Y side, and the shared corner lies between them.
    xPair[0] = C4Plane(C3Vector(sx, 0.0f, 0.0f), -sx * c.x - r);
    xPair[1] = C4Plane(C3Vector(-sx, 0.0f, 0.0f), sx * c.x - r);
    yPair[0] = C4Plane(C3Vector(0.0f, sy, 0.0f), -sy * c.y - r);
    yPair[1] = C4Plane(C3Vector(0.0f, -sy, 0.0f), sy * c.y - r);
    // When no side is touched, the leading side with the smaller distance is taken. A tie,
    // including two empty pieces at kFarAway, sets both side bits.
    Touch k = TouchTests(poly, xPair, yPair);
    if (k.g && k.i)
      flags = HIT_SHARED_CORNER;
    else if (k.g && k.j)
      flags = HIT_CORNER_1;
    else if (k.gt && k.i)
      flags = HIT_CORNER_2;
    else if (k.g)
      flags = HIT_SIDE_1;
    else if (k.i)
      flags = HIT_SIDE_2;
    else if (std::fabs(k.a - k.b) <= kE20)
      flags = HIT_SIDE_1 | HIT_SIDE_2;
    else
      flags = k.a < k.b ? HIT_SIDE_1 : HIT_SIDE_2;
  } else {
    CollideClipPolygon(C4Plane(C3Vector(0.0f, 0.0f, -1.0f), c.z), &poly);
    if (poly.numVerts)
      CollideClipPolygon(C4Plane(C3Vector(0.0f, 0.0f, 1.0f), -(c.z + r * kPyramidSlope)), &poly);
    // Unlike a box, a pyramid hit outside the height band still counts, as a hit on the pyramid as
    // a whole.
    if (!poly.numVerts) {
      flags = HIT_PYRAMID;
    } else {
      xPair[0] = PlaneThrough(C3Vector(sx * kPyrNx, 0.0f, -kPyrNz), c);
      xPair[1] = PlaneThrough(C3Vector(-sx * kPyrNx, 0.0f, -kPyrNz), c);
      yPair[0] = PlaneThrough(C3Vector(0.0f, sy * kPyrNx, -kPyrNz), c);
      yPair[1] = PlaneThrough(C3Vector(0.0f, -sy * kPyrNx, -kPyrNz), c);
      Touch k = TouchTests(poly, xPair, yPair);
      // Touching all four slanted sides happens around the tip, where no single side can be
      // blamed.
      if (k.g && k.i)
        flags = (k.gt && k.j) ? HIT_PYRAMID : HIT_SHARED_CORNER;
      else if (k.g && k.j)
        flags = HIT_CORNER_1;
      else if (k.g)
        flags = HIT_SIDE_1;
      else if (k.gt && k.i)
        flags = HIT_CORNER_2;
      else if (k.i)
        flags = HIT_SIDE_2;
      else
        flags = HIT_PYRAMID;
    }
  }
  hit->flags |= flags;
  MOVER_ASSERT_TEXT(this, hit->flags != 0, "hitInfo->flags != 0");
  return true;
}

// Lowers *distance to the nearest facet in the volume and describes that facet in hit. *distance
// must come in as the longest travel allowed, and since it only accepts closer obstacles, several
// volumes can be swept in turn with the same variable. A null hit asks for the distance alone.
void CMovement::SweepVolume(const C3Vector& u, const C4Plane* planes, uint32_t count, const C4Plane& measure,
                            uint32_t hitType, float* distance, hitInfo* hit, uint32_t depthPlanes) const {
  float cosTheta = C3Vector::Dot(measure.normal, u);
  // A measuring plane that does not advance along u measures nothing.
  if (std::fabs(cosTheta) < kE22)
    return;
  uint32_t       n = CollideFacetCount();
  CollidePolygon poly;
  for (uint32_t f = 0; f < n; ++f) {
    const CFacet& facet = CollideFacet(f);
    float         facing = C3Vector::Dot(facet.plane.normal, u);
    if (facing > -kE20)   // faces away, or the motion runs along its plane
      continue;
    bool grazing = facing > -kSin1;   // within 1 degree of parallel
    poly.SetTriangle(facet);
    float depth;
    // Facets that merely brush the volume's sides are skipped, but a grazing one goes on to its
    // own test below.
    if (!CollideClipPolygonByPlanes(planes, count, &poly, &depth, depthPlanes) || (!grazing && depth < kMinDepth))
      continue;
    float    t = kFarAway;
    C3Vector closest(0.0f);
    for (uint32_t i = 0; i < poly.numVerts; ++i) {
      // Dividing by the cosine turns distance from the plane into travel along u: 0.5 ahead of the
      // face with u at 60 degrees to it is -0.5 / -0.5 = 1.
      float d = measure.Distance(poly.verts[i]) / cosTheta;
      if (d < t)
        t = d, closest = poly.verts[i];
    }
    // A grazed facet is let go while the motion passes its plane by no more than the skin, so that
    // rounding does not stop a walk along a wall. Neither the angle nor the depth in the volume
    // (which grows only as fast as the motion closes in) may let it go: the mover would drift into
    // the wall slice by slice, past the volume's back slab, and then walk through it.
    if (grazing && (double)(*distance - t) * -facing <= kSkin)
      continue;
    uint64_t owner = CollideFacetOwner(f);
    // Comes before the nearer-than test, because a facet up to kSkin farther than the current hit
    // still belongs to it.
    if (hit && hit->flags && std::fabs(t - *distance) <= kSkin) {
      if (owner)
        hit->owner = owner;
      MovementFallLogPrintf("0x%016" PRIX64 ": Hit another obstacle at (%g,%g)\n", m_guid, closest.x, closest.y);
      float dx = closest.x - hit->hitPoint.x, dy = closest.y - hit->hitPoint.y;
      float sq = dx * dx + dy * dy;
      // Within 1/144 horizontally both facets meet at one point, so they are merged as an edge.
      // The normal opposing the motion more becomes the main one, the other goes to secondNormal.
      if (sq < kMergeSq) {
        float old = C3Vector::Dot(hit->normal, u);
        if (std::fabs(facing - old) >= kE20)
          hit->flags |= HIT_MULTIPLE;
        if (facing < old) {
          hit->secondNormal = hit->normal;
          hit->normal       = facet.plane.normal;
          MovementFallLogPrintf("0x%016" PRIX64 ": Obstacle replaces previous edge\n", m_guid);
        } else {
          hit->secondNormal = facet.plane.normal;
        }
      } else {
        MovementFallLogPrintf("0x%016" PRIX64 ": Obstacle is multi-hit, sq dist(%g)\n", m_guid, sq);
        MovementFallLogPrintf("0x%016" PRIX64 ": closest(%g,%g) hitInfo->hitPoint(%g,%g)\n", m_guid, closest.x,
                              closest.y, hit->hitPoint.x, hit->hitPoint.y);
        // A separate contact at the same distance only adds its flags; the first hit keeps its
        // normal and point.
        if (ClassifyHit(hitType, u, t, facet, hit))
          *distance = t;
      }
      continue;
    }
    if (t >= *distance)
      continue;
    if (!hit) {
      *distance = t;
      continue;
    }
    // ClassifyHit adds bits, so the old hit's flags are cleared first, and put back if the facet
    // turns out not to count.
    uint8_t saved = hit->flags;
    hit->flags    = 0;
    if (!ClassifyHit(hitType, u, t, facet, hit)) {
      hit->flags = saved;
      continue;
    }
    MovementFallLogPrintf("0x%016" PRIX64 ": Hit new obstacle at (%g,%g)\n", m_guid, closest.x, closest.y);
    hit->normal   = facet.plane.normal;
    hit->owner    = owner;
    hit->hitPoint = closest;
    *distance     = t;
  }
}

// Sweeps the box's column upward and returns the free rise above the head, at most rise. With the
// head at 2, a ceiling at 2.3 and rise 0.5, the result is 0.3.
float CMovement::CeilingDistance(float rise) const {
  const C3Vector& p = m_position;
  float           r = m_collisionHalfWidth, h = m_collisionHeight;
  C3Vector        up(0.0f, 0.0f, 1.0f);
  C4Plane         planes[6];
  planes[0] = C4Plane(C3Vector(0.0f, 0.0f, -1.0f), p.z + m_stepHeight);
  planes[1] = C4Plane(up, -(p.z + h + rise));
  planes[2] = C4Plane(C3Vector(1.0f, 0.0f, 0.0f), -(p.x + r));
  planes[3] = C4Plane(C3Vector(-1.0f, 0.0f, 0.0f), p.x - r);
  planes[4] = C4Plane(C3Vector(0.0f, 1.0f, 0.0f), -(p.y + r));
  planes[5] = C4Plane(C3Vector(0.0f, -1.0f, 0.0f), p.y - r);
  C4Plane measure(C3Vector(0.0f, 0.0f, -1.0f), p.z + h);
  float   d = rise;
  SweepVolume(up, planes, 6, measure, HITTYPE_STEP, &d, nullptr);
  // The column starts at step height, so a ceiling can lie below the top of the head and give a
  // negative distance.
  return std::fmax(d, 0.0f);
}

// Needs headroom for the rise and a free horizontal way to q for the part of the box above step
// height. Lower obstacles are ignored, since they are what is being stepped over.
bool CMovement::CanStepUp(const C3Vector& q) const {
  float rise = q.z - m_position.z;
  if (rise > 0.0f && CeilingDistance(rise) < rise - kE20)
    return false;
  C3Vector d = Horizontal(q - m_position);
  float    length = d.Mag();
  if (length < kE22)
    return true;
  C3Vector u = d * (1.0f / length);
  // Both faces share this value, and it drops below length only when something blocks the way. For
  // a motion along one axis the other face does not advance, and SweepVolume returns at once.
  float    nearest = length;
  C4Plane  planes[6], measure;
  for (int kind = COLLIDE_FACE_X; kind <= COLLIDE_FACE_Y; ++kind) {
    BuildFaceVolume(d, m_stepHeight, kind, planes, &measure);
    SweepVolume(u, planes, 6, measure, HITTYPE_STEP, &nearest, nullptr);
  }
  return nearest >= length;
}
