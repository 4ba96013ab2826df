// Slide directions down steep slopes and the redirection of a blocked mover along an obstacle.
#include "Object/Collide/CollideInt.h"

using namespace collide;

namespace {

// The one-normal rule: down the slope of n (already unit length).
C3Vector DownSlope(const C3Vector& n) {
  // The horizontal contour line of the slope; crossed with n it points downhill. n = (0.6,0,0.8)
  // gives s = (0,1,0) and the result (0.8,0,-0.6). A level plane has no contour and yields zero.
  C3Vector s = NormalizedOr(C3Vector(-n.y, n.x, 0.0f));
  return C3Vector::Cross(s, n);
}

// The direction of the line where two planes meet. Nearly parallel normals leave a vector close to
// zero, not a unit one.
C3Vector UnitCross(const C3Vector& a, const C3Vector& b) { return NormalizedOr(C3Vector::Cross(a, b)); }

}  // namespace

// Normals within one degree of a stored one count as already present and return true, so false
// means only that the set is full. The dot product is a cosine only for unit normals.
bool CollideAddSlideNormal(const C3Vector& normal, uint32_t capacity, C3Vector* set, uint32_t* count) {
  for (uint32_t i = 0; i < *count; ++i)
    if (C3Vector::Dot(set[i], normal) > kCos1)
      return true;
  if (*count >= capacity)
    return false;
  set[(*count)++] = normal;
  return true;
}

// Two normals slide along the crease between their planes, one slides down its slope. A count
// outside 1 to 4 keeps the incoming direction as the candidate, which still goes through the
// steepness test below.
bool CollideComputeSlideDirection(const C3Vector* m, uint32_t count, uint64_t guid, C3Vector* direction) {
  MovementFallLogPrintf("0x%016" PRIX64 ": Getting slide direction from %u normals\n", guid, count);
  C3Vector t = *direction;
  switch (count) {
    case 1:
      MovementFallLogPrintf("0x%016" PRIX64 ": Normal: (%g,%g,%g)\n", guid, m[0].x, m[0].y, m[0].z);
      t = DownSlope(m[0]);
      break;
    case 2:
      MovementFallLogPrintf("0x%016" PRIX64 ": Normals: (%g,%g,%g), (%g,%g,%g)\n", guid, m[0].x, m[0].y, m[0].z,
                            m[1].x, m[1].y, m[1].z);
      t = UnitCross(m[0], m[1]);
      break;
    case 3:
      MovementFallLogPrintf("0x%016" PRIX64 ": Normals: (%g,%g,%g), (%g,%g,%g), (%g,%g,%g)\n", guid, m[0].x, m[0].y,
                            m[0].z, m[1].x, m[1].y, m[1].z, m[2].x, m[2].y, m[2].z);
      t = UnitCross(UnitCross(m[0], m[1]), UnitCross(m[0], m[2]));
      break;
    case 4:
      MovementFallLogPrintf("0x%016" PRIX64 ": Normals: (%g,%g,%g), (%g,%g,%g), (%g,%g,%g), (%g,%g,%g)\n", guid,
                            m[0].x, m[0].y, m[0].z, m[1].x, m[1].y, m[1].z, m[2].x, m[2].y, m[2].z, m[3].x, m[3].y,
                            m[3].z);
      t = UnitCross(UnitCross(m[0], m[1]), UnitCross(m[2], m[3]));
      break;
    default:
      MovementFallLogPrintf("0x%016" PRIX64 ": TOO MANY NORMALS, failed to get slide direction!!!\n", guid);
      break;
  }
  // A z of 0.766 is a descent of 50 degrees. Anything flatter is replaced by the downhill
  // direction of the gentlest plane, the one with the largest normal z.
  if (std::fabs(t.z) <= kCos40) {
    // This seed is a vertical wall, whose downhill direction is (0,0,-1), so with no upward normal
    // the mover slides straight down.
    C3Vector best(0.0f, 1.0f, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
      if (m[i].z > best.z)
        best = m[i];
    t = DownSlope(best);
    MovementFallLogPrintf("0x%016" PRIX64 ": Slope too flat, readjusting slide dir\n", guid);
  }
  // The sign of a cross product depends on the order of the normals, so the result is turned to
  // point down.
  if (t.z > 0.0f)
    t = -t;
  MovementFallLogPrintf("0x%016" PRIX64 ": New slide dir (%g,%g,%g)\n", guid, t.x, t.y, t.z);
  *direction = t;
  // The replacement can be too flat as well: normal (0.6,0,0.8) descends with z = -0.6, and the
  // caller gets false.
  return std::fabs(t.z) > kCos40;
}

// Projects w onto each plane and keeps the projection that turns furthest from w, so the sharpest
// obstacle decides. Returns zero when there is no normal or each is parallel to w.
C3Vector CollideBestProjectedDirection(const C3Vector* normals, uint32_t count, const C3Vector& w) {
  C3Vector best(0.0f);
  float    bestDot = kFarAway;
  for (uint32_t i = 0; i < count; ++i) {
    C3Vector c = C3Vector::Cross(w, normals[i]);
    // w runs straight into this plane, so it has no part along it to follow.
    if (std::fabs(c.x) < kE20 && std::fabs(c.y) < kE20 && std::fabs(c.z) < kE20)
      continue;
    c.Normalize();
    // Crossing twice gives the projection of w up to its sign. For w = (1,0,0) and normal
    // (-0.6,0.8,0) it is (-0.8,-0.6,0), and the flip below makes it (0.8,0.6,0).
    C3Vector p = C3Vector::Cross(c, normals[i]);
    if (C3Vector::Dot(p, w) < 0.0f)
      p = -p;
    float d = C3Vector::Dot(p, w);
    if (d < bestDot)
      bestDot = d, best = p;
  }
  return best;
}

namespace {

// The normals a hit info gives the redirect set; false when the set is full.
bool AddHitNormals(const hitInfo& hit, int axis, const C3Vector& w, uint32_t capacity, C3Vector* set,
                   uint32_t* count) {
  if (!hit.flags)
    return true;
  // A flat side of the box was hit, so the box's own axis blocks the way: the normal is that axis,
  // pointing against the motion, and the facet's slant is ignored.
  if (axis < 2 && (hit.flags & (HIT_SIDE_1 | HIT_SIDE_2))) {
    C3Vector n(0.0f);
    n[axis] = w[axis] < 0.0f ? 1.0f : -1.0f;
    return CollideAddSlideNormal(n, capacity, set, count);
  }
  if (axis == 2 && (hit.flags & (HIT_SIDE_1 | HIT_SIDE_2)))
    return CollideAddSlideNormal(C3Vector(0.0f, 0.0f, -1.0f), capacity, set, count);
  bool ok = CollideAddSlideNormal(hit.normal, capacity, set, count);
  // The second normal is added even when the first found no room, and either failure makes the
  // result false.
  if (hit.flags & HIT_MULTIPLE)
    ok = CollideAddSlideNormal(hit.secondNormal, capacity, set, count) && ok;
  return ok;
}

}  // namespace

// Overwrites m_slideDirection without comparing it with an earlier redirect, unlike
// SetRedirectDirection. A zero result does not set the redirect flag.
void CMovement::RedirectFromHits(const C3Vector& w, const hitInfo& x, const hitInfo& y, const hitInfo& top) {
  if (!x.flags && !y.flags && !top.flags)
    return;
  // Each hit gives at most two normals, so three hits fit into six entries and the set cannot fill
  // up.
  C3Vector set[6];
  uint32_t count = 0;
  AddHitNormals(x, 0, w, 6, set, &count);
  AddHitNormals(y, 1, w, 6, set, &count);
  AddHitNormals(top, 2, w, 6, set, &count);
  MOVER_ASSERT_TEXT(this, count > 0, "numNormals > 0");
  m_slideDirection = CollideBestProjectedDirection(set, count, w);
  if (m_slideDirection.SquaredMag() >= kE20)
    m_moveFlags |= MOVEFLAG_REDIRECTED;
}

void CMovement::RedirectFromHits(const C3Vector& w, const hitInfo& x, const hitInfo& y) {
  if (!x.flags && !y.flags)
    return;
  C3Vector set[4];
  uint32_t count = 0;
  AddHitNormals(x, 0, w, 4, set, &count);
  AddHitNormals(y, 1, w, 4, set, &count);
  MOVER_ASSERT_TEXT(this, count > 0, "numNormals > 0");
  m_slideDirection = CollideBestProjectedDirection(set, count, w);
  if (m_slideDirection.SquaredMag() >= kE20)
    m_moveFlags |= MOVEFLAG_REDIRECTED;
}

// The first redirect is taken as it is. A later one must turn to the same side of w and at least
// as far; otherwise two obstacles would send the mover back and forth, so it halts.
void CMovement::SetRedirectDirection(uint32_t now, const C3Vector& w, const C3Vector& t) {
  C3Vector h = NormalizedOr(Horizontal(t));
  if (!(m_moveFlags & MOVEFLAG_REDIRECTED)) {
    m_slideDirection = h;
    m_moveFlags |= MOVEFLAG_REDIRECTED;
    MovementFallLogPrintf("0x%016" PRIX64 ": wanted (%g,%g,%g), setting redirection (%g,%g) (%g deg off)\n", m_guid,
                          w.x, w.y, w.z, h.x, h.y, AngleDegrees(w, h));
    return;
  }
  C3Vector r = m_slideDirection;
  if (std::fabs(h.x - r.x) < kE20 && std::fabs(h.y - r.y) < kE20) {
    MovementFallLogPrintf("0x%016" PRIX64 ": redirected direction unchanged\n", m_guid);
    return;
  }
  // For w = (1,0,0) and r = (0.8,0.6,0), h = (0.6,0.8,0) is on the same side and sharper, so it is
  // accepted; h = (0.8,-0.6,0) is on the other side and halts.
  bool hSide = C3Vector::Cross(h, w).z >= 0.0f, rSide = C3Vector::Cross(r, w).z >= 0.0f;
  if (hSide == rSide && C3Vector::Dot(h, w) - C3Vector::Dot(r, w) < kE20) {
    MovementFallLogPrintf("0x%016" PRIX64
                          ": Already redirected (%g,%g) (%g deg off), new direction (%g,%g) (%g deg off) is sharper\n",
                          m_guid, r.x, r.y, AngleDegrees(w, r), h.x, h.y, AngleDegrees(w, h));
    m_slideDirection = h;
    return;
  }
  MovementFallLogPrintf("0x%016" PRIX64
                        ": Already redirected (%g,%g) (%g deg off), new direction (%g,%g) (%g deg off) turns back "
                        "into first obstacle, stopping\n",
                        m_guid, r.x, r.y, AngleDegrees(w, r), h.x, h.y, AngleDegrees(w, h));
  Halt(now);
}

// Slides along the direction perpendicular to both p and n, turned to agree with w. Halts when n
// is zero, when n does not oppose w, or when no usable direction remains.
void CMovement::RedirectAlongObstacle(uint32_t now, const C3Vector& w, const C3Vector& p, const C3Vector& n) {
  if (n.Mag() < kE20) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Obstacle hit is horizontal, can't redirect, stopping\n", m_guid);
    Halt(now);
    return;
  }
  if (C3Vector::Dot(n, w) > -kSkin) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Obstacle hit faces away from movement vector, stopping\n", m_guid);
    Halt(now);
    return;
  }
  MOVER_ASSERT(this, IsMovingOrStrafing());
  C3Vector t = NormalizedOr(C3Vector::Cross(p, n));
  if (C3Vector::Dot(t, w) < 0.0f)
    t = -t;
  // Parallel p and n leave no direction. While falling, a direction almost at right angles to w is
  // refused too, as it would carry none of the motion on.
  if (t.SquaredMag() < kE20 || (IsFalling() && std::fabs(C3Vector::Dot(t, w)) < kSin1)) {
    MovementFallLogPrintf("0x%016" PRIX64 ": new redirected direction is horizontal, stopping\n", m_guid);
    Halt(now);
    return;
  }
  SetRedirectDirection(now, w, t);
  // SetRedirectDirection may have halted the mover, hence the second check.
  if (IsMovingOrStrafing())
    MovementFallLogPrintf("0x%016" PRIX64 ": redirecting from (%g,%g,%g)\n", m_guid, m_position.x, m_position.y,
                          m_position.z);
}

void CMovement::RedirectFromHit(uint32_t now, const C3Vector& w, const C3Vector& p, const hitInfo& hit) {
  if (!hit.flags)
    return;
  // All the words together take 141 characters, so 200 bytes hold any combination.
  char words[200];
  LogHitInfoFlags(hit.flags, words, sizeof words);
  MovementFallLogPrintf("0x%016" PRIX64 ": Hit info flags: %s\n", m_guid, words);
  // The comparison is for equality, so a corner bit combined with another of the low five bits is
  // not a plain corner and halts the mover.
  uint8_t c = hit.flags & 0x1F;
  if (c == HIT_SHARED_CORNER || c == HIT_CORNER_1 || c == HIT_CORNER_2) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Box corner hit obstacle, redirecting along obstacle\n", m_guid);
    RedirectAlongObstacle(now, w, p, hit.normal);
    return;
  }
  MovementFallLogPrintf("0x%016" PRIX64 ": Hit box face head-on, or hit obstacle corner, so stuck\n", m_guid);
  Halt(now);
}

void CMovement::RedirectFromBoxHits(uint32_t now, const C3Vector& w, const C3Vector& p, const hitInfo& x,
                                    const hitInfo& y) {
  if (!x.flags && !y.flags)
    return;
  char wx[200], wy[200];
  LogHitInfoFlags(x.flags, wx, sizeof wx);
  LogHitInfoFlags(y.flags, wy, sizeof wy);
  MovementFallLogPrintf("0x%016" PRIX64 ": Hit info flags X:%s Y:%s\n", m_guid, wx, wy);
  uint8_t cx = x.flags & 0x1F, cy = y.flags & 0x1F;
  auto    corner = [](uint8_t c) { return c == HIT_CORNER_1 || c == HIT_CORNER_2 || c == HIT_SHARED_CORNER; };
  // A single corner with nothing on the other axis, or both axes meeting the shared corner. Tested
  // first, so two shared-corner hits slide and never reach the stuck test below.
  bool    lone = (corner(cx) && !cy) || (corner(cy) && !cx) || (cx == HIT_SHARED_CORNER && cy == HIT_SHARED_CORNER);
  if (lone) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Corner of box hit obstacle, redirecting along obstacle\n", m_guid);
    const hitInfo* use = cx ? &x : &y;
    // Of two corner hits the one whose normal opposes w more strongly is followed.
    if (cx && cy)
      use = C3Vector::Dot(x.normal, w) < C3Vector::Dot(y.normal, w) ? &x : &y;
    RedirectAlongObstacle(now, w, p, use->normal);
    return;
  }
  if ((cx & 0x1B) && (cy & 0x1B)) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Both box sides hit obstacles, so stuck\n", m_guid);
    Halt(now);
    return;
  }
  MovementFallLogPrintf("0x%016" PRIX64
                        ": Hit obstacle corner, or multiple per box side, redirecting along box side\n",
                        m_guid);
  // A block on X leaves only travel along Y, and the reverse. With w = (0.6,-0.8,0) and X blocked,
  // the side is flipped to (0,-1,0).
  C3Vector side = (cx & 0x1B) ? C3Vector(0.0f, 1.0f, 0.0f) : C3Vector(1.0f, 0.0f, 0.0f);
  if (C3Vector::Dot(side, w) < 0.0f)
    side = -side;
  SetRedirectDirection(now, w, side);
}
