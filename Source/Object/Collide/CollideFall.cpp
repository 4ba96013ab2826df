// Falls, slides, swims and projectile falls: the motion steps of a mover off the ground.
#include "Object/Collide/CollideInt.h"

using namespace collide;

namespace {

// Moves a mover that is off the ground through one slice of time. Each step works out the motion
// it wants, sweeps parts of the mover's shape through the gathered facets, moves m_position by the
// distance found free and returns the milliseconds used, which are fewer than offered when
// something blocks the way early. The steps share state through m_moveFlags and m_slideDirection:
// a straight fall stopped by steep ground sets MOVEFLAG_SLIDING and the direction that the slide
// then follows. A step returns 0 without moving when it gets no time or CheckTransport returns
// true.
void LogFlags(uint64_t guid, const char* what, uint8_t flags) {
  if (!g_movementOpenLogs)
    return;
  char words[200];
  LogHitInfoFlags(flags, words, sizeof words);
  MovementFallLogWrite("0x%016" PRIX64 ": Hit info flags %s: %s\n", guid, what, words);
}

// The nearest of several sweeps wins; hits farther than it by the skin or more lose their flags.
float KeepNearest(float* d, hitInfo** hits, uint32_t n) {
  float best = kFarAway;
  for (uint32_t i = 0; i < n; ++i)
    best = std::fmin(best, d[i]);
  // Hits closer together than the skin count as simultaneous and all keep their flags, so a corner
  // touched by two parts still reports both.
  for (uint32_t i = 0; i < n; ++i)
    if (d[i] - best >= kSkin)
      hits[i]->flags = 0;
  return best;
}

}  // namespace

// One face and its wedge into a shared hit info and distance.
void CMovement::SweepFaceAndWedge(int kind, const C3Vector& u, float length, hitInfo* hit, float* d,
                                  const char* faceName, const char* wedgeName) {
  C4Plane planes[6], measure;
  MovementFallLogPrintf("0x%016" PRIX64 ": Checking %s side:\n", m_guid, faceName);
  BuildFaceVolume(u * length, m_collisionHalfWidth * kPyramidSlope, kind, planes, &measure);
  SweepVolume(u, planes, 6, measure, HITTYPE_BOX, d, hit);
  LogFlags(m_guid, faceName, hit->flags);
  // The wedge sweep continues with the distance and hit info left by the face sweep. Callers that
  // want the face alone pass a null wedgeName.
  if (!wedgeName || !BuildPyramidVolume(u, length, kind, planes, &measure))
    return;
  MovementFallLogPrintf("0x%016" PRIX64 ": Checking %s side:\n", m_guid, wedgeName);
  SweepVolume(u, planes, 5, measure, HITTYPE_PYRAMID, d, hit, CollideWedgeDepth);
  LogFlags(m_guid, wedgeName, hit->flags);
}

// ---- the straight fall --------------------------------------------------------------------------
uint32_t CMovement::FallStep(uint32_t a, uint32_t b) {
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Starting new fall: fallenSoFar (%u) increment (%u)\n", m_guid, a, b);
  if (!b || CheckTransport())
    return 0;
  float    wanted = FallDistance(a + b);
  float    startZ = m_position.z, fell = wanted;
  uint32_t consumed = b;
  // With no facets gathered nothing can block the fall, so the whole distance is taken.
  if (!CollideFacetCount()) {
    m_position.z -= wanted;
    CheckFallenFar(m_fallStartTime + a + b);
  } else if (wanted < 0.0f) {
    // A negative distance means that the mover is still rising, so the space above it is checked
    // instead of the ground.
    float rise = CeilingDistance(-wanted);
    m_position.z += rise;
    fell = -rise;
    if (std::fabs(rise + wanted) <= kE20) {
      CheckFallenFar(m_fallStartTime + a + b);
    } else {
      // Only the part of the slice before the impact is used: a rise of 1 out of a wanted 4 in 100
      // ms consumes 25 ms, and the ceiling is hit at that moment.
      consumed = RoundMs(rise / -wanted * b);
      HitCeiling(m_fallStartTime + a + consumed);
    }
  } else {
    uint64_t owner = 0;
    // This call may set or clear MOVEFLAG_SLIDING, so the flag must be read after it. While it is
    // set, the mover neither lands nor has its fall checked for length here.
    float    free = CheckFallSides(wanted, &owner);
    m_position.z -= free;
    fell = free;
    if (std::fabs(free - wanted) <= kE20) {
      if (!(m_moveFlags & MOVEFLAG_SLIDING))
        CheckFallenFar(m_fallStartTime + a + b);
    } else {
      // The wanted distance can be 0 in this branch, hence the test before dividing.
      consumed = wanted > 0.0f ? RoundMs(free / wanted * b) : 0;
      if (!(m_moveFlags & MOVEFLAG_SLIDING)) {
        // Landing comes before the pending moves, which run with the time of the impact and not
        // the end of the slice.
        Land();
        ExecutePendingMoves(m_fallStartTime + a + consumed);
        if (owner)
          SetTransportChecked(owner);
      }
    }
  }
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Wanted to fall (%g), fell (%g) to Z(%g)\n", m_guid, wanted, fell,
                        m_position.z);
  (void)startZ;
  m_groundNormal = C3Vector(0.0f, 0.0f, 1.0f);
  return consumed;
}

// Sweeps the four quarters of the shape straight down and returns the free distance. Normals of
// quarters that touch at nearly the same depth are collected together, because the slide direction
// must suit all of them. One walkable normal among them is enough to prevent a new slide.
float CMovement::CheckFallSides(float d, uint64_t* owner) {
  static const char* kNames[4] = {"neg X", "pos X", "neg Y", "pos Y"};
  C3Vector           down(0.0f, 0.0f, -1.0f);
  C3Vector           set[4];
  uint32_t           count = 0;
  bool               walkable = false, any = false;
  float              nearest = d;
  CollideDebugData*  debug = DebugFor(m_guid);
  for (int q = 0; q < 4; ++q) {
    C4Plane planes[5], measure;
    hitInfo hit;
    // Each quarter starts from the full distance, so its result can be compared with the others.
    float   dist = d;
    MovementFallLogPrintf("0x%016" PRIX64 ": Checking %s side:\n", m_guid, kNames[q]);
    BuildFallVolume(d, q, planes, &measure);
    SweepVolume(down, planes, 5, measure, HITTYPE_PYRAMID, &dist, &hit, CollideWedgeDepth);
    LogFlags(m_guid, kNames[q], hit.flags);
    if (!hit.flags)
      continue;
    DebugAddLine(debug, hit.hitPoint, hit.hitPoint + hit.normal);
    *owner = hit.owner;
    bool second = (hit.flags & HIT_MULTIPLE) != 0;
    // A hit nearer by at least kMinDepth makes the earlier ones irrelevant, so the set and the
    // walkable state start again from it. Hits farther by that much are skipped below, and those
    // in between join the set.
    if (!any || dist <= nearest - kMinDepth) {
      count = 0;
      set[count++] = hit.normal;
      // The second normal is kept only if it differs enough from the first, so the set does not
      // begin with two near copies.
      if (second && C3Vector::Dot(hit.secondNormal, hit.normal) <= kCos1)
        set[count++] = hit.secondNormal;
      walkable = hit.normal.z > kCos50;
      nearest  = dist;
      any      = true;
      continue;
    }
    if (dist >= nearest + kMinDepth)
      continue;
    if (!CollideAddSlideNormal(hit.normal, 4, set, &count))
      MovementFallLogPrintf("0x%016" PRIX64 ": failed to add normal to slide set, too many normals\n", m_guid);
    if (second && !CollideAddSlideNormal(hit.secondNormal, 4, set, &count))
      MovementFallLogPrintf("0x%016" PRIX64 ": failed to add normal to slide set, too many normals\n", m_guid);
    nearest = std::fmin(nearest, dist);
    if (hit.normal.z > kCos50)
      walkable = true;
  }
  // A slide needs a hit, no walkable normal and a fall shortened by at least the skin. If no slide
  // direction can be computed, the flag is cleared and FallStep lands the mover.
  if (any && !walkable && d - nearest >= kSkin) {
    MOVER_ASSERT_TEXT(this, count > 0, "numHits > 0");
    if (CollideComputeSlideDirection(set, count, m_guid, &m_slideDirection))
      m_moveFlags |= MOVEFLAG_SLIDING;
    else
      m_moveFlags &= ~MOVEFLAG_SLIDING;
  }
  // A sweep may leave a negative distance, which would make FallStep lift the mover, so 0 is the
  // least returned.
  return std::fmax(nearest, 0.0f);
}

// ---- the slide ----------------------------------------------------------------------------------
uint32_t CMovement::SlideStep(uint32_t a, uint32_t b) {
  float c = FallDistance(a + b);
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Starting new slide: fallenSoFar (%u) increment (%u) distance to fall (%g)\n",
                        m_guid, a, b, c);
  if (!b || CheckTransport() || std::fabs(c) < kE22)
    return 0;
  C3Vector dir = m_slideDirection;
  // This test also protects the division by dir.z below.
  if (std::fabs(dir.z) < kE22) {
    // Not a downward direction: nothing to slide along.
    m_moveFlags &= ~MOVEFLAG_SLIDING;
    return 0;
  }
  // Stretches the direction until its drop equals the fall distance: for direction (0.6, 0, -0.8)
  // and a fall of 2 the factor is 2.5, the motion (1.5, 0, -2) and its length 2.5.
  C3Vector s = dir * (c / -dir.z);
  float    L = s.Mag();
  MOVER_ASSERT_TEXT(this, L != 0.0f, "CMath::fnotequal_(distance,0.0f)");
  C3Vector from = m_position;
  uint32_t consumed = b;
  float    slid = L;
  // Without facets there is no surface left to slide on, so the slide ends after this motion.
  if (!CollideFacetCount()) {
    m_position += s;
    m_moveFlags &= ~MOVEFLAG_SLIDING;
  } else {
    hitInfo hit;
    float   free = CheckSlide(s * (1.0f / L), L, &hit);
    if (free >= L) {
      m_position += s;
    } else {
      // Any obstacle ends the slide, but only a walkable one lands the mover. With a length of
      // 2.5, 1 free and 50 ms offered, 20 ms are used.
      m_moveFlags &= ~MOVEFLAG_SLIDING;
      m_position += s * (free / L);
      slid     = free;
      consumed = RoundMs(free / L * b);
      if (hit.normal.z > kCos50) {
        Land();
        ExecutePendingMoves(m_fallStartTime + a + consumed);
      }
    }
  }
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Wanted to slide (%g) (%g,%g,%g), slid (%g) to (%g,%g,%g)\n", m_guid, L,
                        from.x, from.y, from.z, slid, m_position.x, m_position.y, m_position.z);
  UpdateGroundNormal();
  return consumed;
}

// All four sweeps share one distance and one hit info. The faces go first and without their
// wedges, which follow in the loop.
float CMovement::CheckSlide(const C3Vector& u, float L, hitInfo* hit) {
  float d = L;
  SweepFaceAndWedge(COLLIDE_FACE_X, u, L, hit, &d, "X", nullptr);
  SweepFaceAndWedge(COLLIDE_FACE_Y, u, L, hit, &d, "Y", nullptr);
  C4Plane planes[5], measure;
  static const char* kWedges[2] = {"Pyramid X", "Pyramid Y"};
  for (int kind = COLLIDE_FACE_X; kind <= COLLIDE_FACE_Y; ++kind) {
    if (!BuildPyramidVolume(u, L, kind, planes, &measure))
      continue;
    MovementFallLogPrintf("0x%016" PRIX64 ": Checking %s side:\n", m_guid, kWedges[kind]);
    SweepVolume(u, planes, 5, measure, HITTYPE_PYRAMID, &d, hit, CollideWedgeDepth);
    LogFlags(m_guid, kWedges[kind], hit->flags);
  }
  return std::fmax(d, 0.0f);
}

// ---- the swim -----------------------------------------------------------------------------------
uint32_t CMovement::SwimStep(uint32_t now, uint32_t b, const C3Vector& m, const C3Vector& requested) {
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Starting new swim: time to move (%u)\n", m_guid, b);
  if (!b || CheckTransport())
    return 0;
  float L = m.Mag();
  if (L < kE22)
    return 0;
  C3Vector u = m * (1.0f / L);
  float    free;
  // With no facets only the water level limits the motion. Otherwise the vertical direction picks
  // the check, and level motion counts as upward.
  if (!CollideFacetCount())
    free = SwimToLevel(u, requested, L);
  else if (m.z < 0.0f)
    free = CheckSwimDown(u, requested, L);
  else
    free = CheckSwimUp(u, requested, L);
  C3Vector from = m_position;
  // A free path adds the motion itself, which avoids the rounding of scaling the unit vector.
  m_position += free >= L ? m : u * free;
  // The skin leaves a margin, so a mover stopped right at the level keeps swimming. The stop is
  // timed within the slice: from 1000, with 1 of 4 free in 100 ms, it falls at 1025.
  if (IsLocalMover() && m_position.z - kSkin > m_swimLevel) {
    SwimStopLocal(now + (uint32_t)(std::fmin(std::fmax(free, 0.0f), L) / L * b));
    if (Hooks().sendActiveMoverMessage)
      Hooks().sendActiveMoverMessage(MSG_MOVE_STOP_SWIM, m_guid);
  }
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Swam (%g) (%g,%g,%g) to (%g,%g,%g)\n", m_guid, free, from.x, from.y,
                        from.z, m_position.x, m_position.y, m_position.z);
  m_groundNormal = C3Vector(0.0f, 0.0f, 1.0f);
  // SwimToLevel gives a negative distance when a rising mover is already above the level, so the
  // time is taken from the absolute value.
  return free == L ? b : RoundMs(std::fabs(free) / L * b);
}

float CMovement::SwimToLevel(const C3Vector& u, const C3Vector& requested, float L) {
  float rise = L * u.z;
  // Nearly level motion is left out, as it would divide by almost 0. Otherwise the path is cut
  // where it meets the level: from height 9 with level 10, a length of 4 that rises 2 gives 4 * 1
  // / 2 = 2.
  if (std::fabs(rise) >= kE20 && m_position.z + rise >= m_swimLevel) {
    m_slideDirection = NormalizedOr(Horizontal(requested));
    m_moveFlags |= MOVEFLAG_REDIRECTED;
    return L * (m_swimLevel - m_position.z) / rise;
  }
  m_moveFlags &= ~MOVEFLAG_REDIRECTED;
  return L;
}

float CMovement::CheckSwimUp(const C3Vector& u, const C3Vector& requested, float L) {
  hitInfo  hx, hy, ht;
  // One distance for each part, in the same order as the hits below, lets KeepNearest drop the
  // flags of parts that touch later.
  float    d[3] = {L, L, L};
  SweepFaceAndWedge(COLLIDE_FACE_X, u, L, &hx, &d[0], "X", "Pyramid X");
  SweepFaceAndWedge(COLLIDE_FACE_Y, u, L, &hy, &d[1], "Y", "Pyramid Y");
  C4Plane planes[6], measure;
  MovementFallLogPrintf("0x%016" PRIX64 ": Checking Z side:\n", m_guid);
  BuildFaceVolume(u * L, 0.0f, COLLIDE_FACE_TOP, planes, &measure);
  SweepVolume(u, planes, 6, measure, HITTYPE_BOX, &d[2], &ht);
  hitInfo* hits[3] = {&hx, &hy, &ht};
  float    best = KeepNearest(d, hits, 3);
  bool     redirected = (m_moveFlags & MOVEFLAG_REDIRECTED) && std::fabs(m_slideDirection.z) >= kE22;
  // A hit, or an earlier redirect with a vertical part, takes precedence over the water level.
  // SwimToLevel is then not consulted, and the test in SwimStep catches a mover that comes out
  // above the level.
  if (hx.flags || hy.flags || ht.flags || redirected) {
    RedirectFromHits(requested, hx, hy, ht);
    return std::fmax(best, 0.0f);
  }
  return std::fmax(SwimToLevel(u, requested, L), 0.0f);
}

float CMovement::CheckSwimDown(const C3Vector& u, const C3Vector& requested, float L) {
  hitInfo hx, hy;
  float   d[2] = {L, L};
  SweepFaceAndWedge(COLLIDE_FACE_X, u, L, &hx, &d[0], "X", "Pyramid X");
  SweepFaceAndWedge(COLLIDE_FACE_Y, u, L, &hy, &d[1], "Y", "Pyramid Y");
  hitInfo* hits[2] = {&hx, &hy};
  float    best = KeepNearest(d, hits, 2);
  // Called even when no hit has flags, unlike in CheckSwimUp. Neither the top face nor the water
  // level is checked on the way down.
  RedirectFromHits(requested, hx, hy);
  return std::fmax(best, 0.0f);
}

// ---- the projectile fall ------------------------------------------------------------------------
uint32_t CMovement::ProjectileFallStep(uint32_t now, uint32_t b, const C3Vector& m, const C3Vector& requested) {
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Starting new projectile fall: time to move (%u), time fallen so far (%d)\n",
                        m_guid, b, (int)(now - m_fallStartTime));
  if (!b || CheckTransport())
    return 0;
  // The drop is positive downward and its time is in seconds, so 50 ms become 0.05. Joining it
  // with the horizontal motion gives one straight path to sweep.
  float    f = FallDelta(now, b * 0.001f);
  C3Vector v(m.x, m.y, -f);
  float    L = v.Mag();
  if (L < kE22)
    return 0;
  C3Vector u = v * (1.0f / L);
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Wanted to projectile fall (%g) (%g,%g,%g)\n", m_guid, L, v.x, v.y, v.z);
  uint64_t owner = 0;
  // Left as it is when there are no facets, this value makes the path count as free.
  float    free = kFarAway;
  if (CollideFacetCount())
    free = f < 0.0f ? CheckProjectileRise(u, L, &owner) : CheckProjectileFall(now, u, L, requested, &owner);
  C3Vector from = m_position;
  uint32_t consumed = b;
  if (free >= L) {
    m_position += v;
    if (IsFalling())
      CheckFallenFar(now + b);
  } else {
    m_position += u * free;
    consumed = RoundMs(std::fabs(free) / L * b);
    // The checks above may have landed the mover, so IsFalling is asked again. Only a mover still
    // in the air and moving up has hit a ceiling.
    if (IsFalling() && f < 0.0f)
      HitCeiling(now + consumed);
  }
  // After a landing the owner of the facet hit, if there is one, becomes the transport before the
  // pending moves run.
  if (!IsFalling()) {
    if (owner)
      SetTransportChecked(owner);
    ExecutePendingMoves(now + consumed);
  }
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Projectile fell (%g) (%g,%g,%g) to (%g,%g,%g)\n", m_guid,
                        std::fmin(free, L), from.x, from.y, from.z, m_position.x, m_position.y, m_position.z);
  m_groundNormal = C3Vector(0.0f, 0.0f, 1.0f);
  return consumed;
}

// Three faces and two wedges narrow one shared distance and hit info. Only a hit flagged as a
// pyramid hit names an owner.
float CMovement::CheckProjectileRise(const C3Vector& u, float L, uint64_t* owner) {
  hitInfo hit;
  float   d = L;
  C4Plane planes[6], measure;
  static const char* kFaces[3] = {"X", "Y", "Z"};
  for (int kind = COLLIDE_FACE_X; kind <= COLLIDE_FACE_TOP; ++kind) {
    MovementFallLogPrintf("0x%016" PRIX64 ": Checking %s side:\n", m_guid, kFaces[kind]);
    BuildFaceVolume(u * L, m_collisionHalfWidth * kPyramidSlope, kind, planes, &measure);
    SweepVolume(u, planes, 6, measure, HITTYPE_BOX, &d, &hit);
  }
  static const char* kWedges[2] = {"Pyramid X", "Pyramid Y"};
  for (int kind = COLLIDE_FACE_X; kind <= COLLIDE_FACE_Y; ++kind) {
    if (!BuildPyramidVolume(u, L, kind, planes, &measure))
      continue;
    MovementFallLogPrintf("0x%016" PRIX64 ": Checking %s side:\n", m_guid, kWedges[kind]);
    SweepVolume(u, planes, 5, measure, HITTYPE_PYRAMID, &d, &hit, CollideWedgeDepth);
    if (hit.flags & HIT_PYRAMID)
      *owner = hit.owner;
  }
  // Even a rising mover can land, if its path is cut short by a walkable surface.
  if (d < L && hit.flags && hit.normal.z > kCos50)
    Land();
  return std::fmax(d, 0.0f);
}

float CMovement::CheckProjectileFall(uint32_t now, const C3Vector& u, float L, const C3Vector& requested,
                                     uint64_t* owner) {
  hitInfo hx, hy;
  float   dx = L, dy = L;
  SweepFaceAndWedge(COLLIDE_FACE_X, u, L, &hx, &dx, "X", "Pyramid X");
  SweepFaceAndWedge(COLLIDE_FACE_Y, u, L, &hy, &dy, "Y", "Pyramid Y");
  if (hx.owner)
    *owner = hx.owner;
  if (hy.owner)
    *owner = hy.owner;
  // The same rule as in KeepNearest: with dx 1 and dy 1.5 only the X hit keeps its flags, while a
  // difference below the skin keeps both.
  float best = dy <= dx ? dy : dx;
  if (dx - best >= kSkin)
    hx.flags = 0;
  if (dy - best >= kSkin)
    hy.flags = 0;
  if (best >= L)
    return best;
  CollideDebugData* debug = DebugFor(m_guid);
  for (const hitInfo* h : {&hx, &hy}) {
    if (!h->flags)
      continue;
    DebugAddLine(debug, h->hitPoint, h->hitPoint + h->normal);
    // A pyramid hit lands the mover whatever its slope. A box hit needs a walkable normal, and the
    // second normal counts if there were several.
    if ((h->flags & HIT_PYRAMID) || h->normal.z > kCos50 || ((h->flags & HIT_MULTIPLE) && h->secondNormal.z > kCos50)) {
      Land();
      return std::fmax(best, 0.0f);
    }
  }
  // Only steep box hits get here, so the mover stays in the air and is redirected.
  if (hx.flags || hy.flags) {
    C3Vector w = NormalizedOr(Horizontal(requested));
    // This vector is perpendicular to the path and points upward: for u (0.6, 0, -0.8) it is
    // (0.48, 0, 0.36). Its length is that of the horizontal part of u, here 0.6, so it is not a
    // unit vector.
    C3Vector p(-u.x * u.z, -u.y * u.z, u.x * u.x + u.y * u.y);
    if (p.z < 0.0f)
      p = -p;
    RedirectFromBoxHits(now, w, p, hx, hy);
  }
  return std::fmax(best, 0.0f);
}
