// The move request: slice by slice, one motion step tested against the facets gathered around
// the slice's motion, with redirection along obstacles and the count of zero-time steps.
#include "Object/Collide/CollideInt.h"

#include "WorldClient/World.h"

#include <cstdlib>
#include <thread>

using namespace collide;
using NQuillan::CAaBox;

namespace {

CWorldFacetList*           s_world = nullptr;     // the facets as gathered
TYGrowableArray<CFacet>*   s_facets = nullptr;    // the usable facets of the slice
TYGrowableArray<uint64_t>* s_owners = nullptr;    // index for index, each facet's owner
CollideFacetSource         s_source = nullptr;
// Box and flags of the latest gathering, kept for CollideLastGatherBox and CollideLastGatherFlags.
CAaBox                     s_lastBox;
uint32_t                   s_lastFlags = 0;
// The thread that first calls Make. Debug builds assert that MoveRequest runs on it, as the lists
// here are shared without a lock.
std::thread::id            s_mainThread;

void Source(const CAaBox& box, CWorldFacetList* facets, uint32_t flags) {
  if (s_source)
    s_source(box, facets, flags);
  else
    CWorld::GetFacets(box, facets, flags);
}

// Creates the lists on first use and again after a release. That registers CollideRelease once
// more at exit, which does no harm because it clears its pointers.
void Make() {
  if (s_facets)
    return;
  s_world  = new CWorldFacetList();
  s_facets = new TYGrowableArray<CFacet>();
  s_owners = new TYGrowableArray<uint64_t>();
  s_mainThread = std::this_thread::get_id();
  std::atexit(CollideRelease);
}

bool Usable(const CFacet& f) {
  const C3Vector& n = f.plane.normal;
  // Comparisons with NaN are false, so a NaN normal would pass the length test below if it were
  // not caught here.
  if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || !std::isfinite(f.plane.d))
    return false;
  for (const C3Vector& v : f.vertex)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return false;
  if (n.Mag() < 1e-6f)
    return false;
  // The cross product is twice the triangle's area. Legs of 1e-7 at a right angle give 1e-14, too
  // thin to be used.
  return C3Vector::Cross(f.vertex[1] - f.vertex[0], f.vertex[2] - f.vertex[0]).Mag() >= 1e-12f;
}

}  // namespace

// Zero before the lists exist, so loops over the count are fine then. The two accessors below do
// not check and need an index under this count.
uint32_t      CollideFacetCount() { return s_facets ? s_facets->Count() : 0; }
const CFacet& CollideFacet(uint32_t index) { return (*s_facets)[index]; }
uint64_t      CollideFacetOwner(uint32_t index) { return (*s_owners)[index]; }
void          CollideSetFacetSourceForTests(CollideFacetSource source) { s_source = source; }
const CAaBox& CollideLastGatherBox() { return s_lastBox; }
uint32_t      CollideLastGatherFlags() { return s_lastFlags; }

// Replaces the facets directly, without a gathering. If owners is null, every facet gets owner 0.
void CollideSetFacets(const CFacet* facets, const uint64_t* owners, uint32_t count) {
  Make();
  s_facets->SetCount(count);
  s_owners->SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    (*s_facets)[i] = facets[i];
    (*s_owners)[i] = owners ? owners[i] : 0;
  }
}

void CollideRelease() {
  delete s_world, delete s_facets, delete s_owners;
  s_world = nullptr, s_facets = nullptr, s_owners = nullptr;
  ReleaseSurfaces();
}

// Collects the facets around the coming motion into s_facets, in the mover's own space. The
// earlier facets are dropped, so indices and references to them end here.
void CMovement::GatherFacets(float distance, uint32_t timeMs, const C3Vector& direction) {
  Make();
  C3Vector d;
  if (IsSwimming()) {
    d = direction * distance;
  } else {
    C3Vector h = Horizontal(direction);
    if (std::fabs(h.x) >= kE22 && std::fabs(h.y) >= kE22)
      h = NormalizedOr(h);
    d = h * distance;
  }
  C3Vector start;
  LocalToWorld(&start);
  float    r = m_collisionHalfWidth;
  C3Vector lo(start.x - r, start.y - r, start.z), hi(start.x + r, start.y + r, start.z + m_collisionHeight);
  // The box covers the mover at both ends of the motion. With a half width of 0.5 and a move of 3
  // along x from 0, it spans -0.5 to 3.5.
  CAaBox   box(C3Vector::Min(lo, lo + d), C3Vector::Max(hi, hi + d));
  if (!IsSwimming()) {
    // Room for a step up above and for the fall below. The fall is held at zero or more, so a
    // rising mover does not lift the bottom of the box off its feet.
    box.max.z += m_stepHeight;
    box.min.z -= std::fmax(FallDistance(timeMs), 0.0f);
  }
  uint32_t flags = (m_guid >> 60) ? 0x2111u : 0x111u;
  s_lastBox = box, s_lastFlags = flags;
  Source(box, s_world, flags);
  NQuillan::C34Matrix toLocal;
  bool onTransport = m_transportGUID && Hooks().transportGetMatrix;
  if (onTransport) {
    NQuillan::C34Matrix m;
    Hooks().transportGetMatrix(&m, m_transportGUID);
    toLocal = m.AffineInverse();
  }
  s_facets->SetCount(0);
  s_owners->SetCount(0);
  uint32_t dropped = 0;
  for (uint32_t i = 0; i < s_world->facets.Count(); ++i) {
    CFacet f = s_world->facets[i];
    // The facets arrive in world space, while a mover on a transport keeps its position relative
    // to it, so they are brought over with the inverse matrix.
    if (onTransport) {
      for (C3Vector& v : f.vertex)
        v = v * toLocal;
      // Multiplying by the matrix also adds its translation, which a direction must not have, so
      // it is taken off again. The plane distance is then recomputed from a moved vertex.
      f.plane.normal = f.plane.normal * toLocal - toLocal.Translation();
      f.plane.d      = -C3Vector::Dot(f.plane.normal, f.vertex[0]);
    }
    // Tested after the change of space, so that values spoiled by the matrix are caught as well.
    if (!Usable(f)) {
      ++dropped;
      continue;
    }
    *s_facets->New() = f;
    // The owner is appended with its facet so that the indices match. A facet without a tag gets
    // owner 0; otherwise tag1 is the low half and tag2 the high half.
    const CWorldFacetTag tag = i < s_world->tags.Count() ? s_world->tags[i] : CWorldFacetTag{0, 0};
    *s_owners->New() = (uint64_t)tag.tag1 | ((uint64_t)tag.tag2 << 32);
  }
  if (dropped)
    MovementFallLogPrintf("0x%016" PRIX64 ": dropped %u unusable facets\n", m_guid, dropped);
  DebugAddFacets(DebugFor(m_guid));
}

void CMovement::UpdateGroundNormal() {
  const C3Vector& p = m_position;
  float           r = m_collisionHalfWidth, h = m_collisionHeight;
  // The six sides of the mover's box, facing outward, in the same space as the facets.
  C4Plane         planes[6] = {
      C4Plane(C3Vector(1.0f, 0.0f, 0.0f), -(p.x + r)),  C4Plane(C3Vector(-1.0f, 0.0f, 0.0f), p.x - r),
      C4Plane(C3Vector(0.0f, 1.0f, 0.0f), -(p.y + r)),  C4Plane(C3Vector(0.0f, -1.0f, 0.0f), p.y - r),
      C4Plane(C3Vector(0.0f, 0.0f, 1.0f), -(p.z + h)),  C4Plane(C3Vector(0.0f, 0.0f, -1.0f), p.z),
  };
  C3Vector       sum(0.0f);
  CollidePolygon poly;
  for (uint32_t f = 0; f < CollideFacetCount(); ++f) {
    const CFacet& facet = CollideFacet(f);
    if (facet.plane.normal.z <= kSin1)
      continue;
    poly.SetTriangle(facet);
    float depth;
    // A facet counts as ground if it reaches at least kMinDepth into the box. The normals are
    // summed, so standing across two slopes gives a direction between them.
    if (CollideClipPolygonByPlanes(planes, 6, &poly, &depth) && depth >= kMinDepth)
      sum += facet.plane.normal;
  }
  // Without contact the normal points straight up, which also covers a mover in the air.
  m_groundNormal = sum.SquaredMag() > 0.0f ? NormalizedOr(sum, 0.0f) : C3Vector(0.0f, 0.0f, 1.0f);
}

// Swimming is tested first and so wins over the other states. Of the rest, whoever is not falling
// walks; a falling mover slides, flies on along its course or drops, in that order.
uint32_t CMovement::StepSlice(uint32_t now, uint32_t R, float D, const C3Vector& u, const C3Vector& requestedU,
                              uint32_t fallTime) {
  C3Vector hu = NormalizedOr(Horizontal(u)), hr = NormalizedOr(Horizontal(requestedU));
  if (IsSwimming())
    return SwimStep(now, R, u * D, requestedU);
  if (!IsFalling())
    return WalkStep(now, R, D, hu, hr);
  if (IsSliding())
    return SlideStep(fallTime, R);
  if (IsMovingOrStrafing())
    return ProjectileFallStep(now, R, u * D, hr);
  return FallStep(fallTime, R);
}

void CollideInstallHooks() {
  MovementSetMoveRequest([](CMovement* mover, uint32_t now, uint32_t elapsedMs, const C3Vector& requested) {
    return mover->MoveRequest(now, elapsedMs, requested);
  });
}

// Spends the elapsed time in slices, each with fresh facets, until it is used up or the mover is
// blocked. The result is 1 if the motion differed from the request or a redirection ended, and 0
// if it went as asked.
int CMovement::MoveRequest(uint32_t now, uint32_t e, const C3Vector& v) {
  Make();
#ifndef NDEBUG
  MOVER_ASSERT_TEXT(this, std::this_thread::get_id() == s_mainThread, "main thread");
#endif
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Starting new move: elapsed (%u), requested vector (%g,%g)\n", m_guid, e,
                        v.x, v.y);
  float L = v.Mag();
  // Must come before the speed is worked out below, which divides by the elapsed time.
  if (!e)
    return 0;
  CollideDebugData* debug = DebugFor(m_guid);
  if (debug)
    MovementResetCollideDebugData();
  float T = e * 0.001f, S = L / T;
  if (!IsTurning())
    MovementFallLogPrintf("0x%016" PRIX64 ": requested move (%g), should be (%g) for (%u ms)\n", m_guid, L,
                          GetCurrentSpeed() * T, e);
  // Without a requested distance the direction is straight down, which avoids dividing by zero.
  C3Vector u = L < kE20 ? C3Vector(0.0f, 0.0f, -1.0f) : v * (1.0f / L);
  uint32_t used = 0, zeroMoves = 0;
  CMovementState saved;
  int      changed = 0;
  // Guards against a loop that uses no time. Zero-time steps are counted over the whole request,
  // and the fifth one lands the mover, runs its pending moves and halts it.
  auto     zeroMove = [&](uint32_t j, bool log) {
    if (j)
      return;
    if (++zeroMoves > 4) {
      if (log)
        MovementFallLogPrintf("0x%016" PRIX64 ": unit executed five zero-time moves\n", m_guid);
      Land();
      ExecutePendingMoves(now + used);
      Halt(now + used);
    }
  };
  while (used < e) {
    uint32_t R = e - used;
    float    D = R * 0.001f * S;
    uint32_t fallTime = IsFalling() ? (now + used) - m_fallStartTime : 0;
    GatherFacets(D, e + fallTime, IsSliding() ? m_slideDirection : u);
    // Taken before the slice so that the attempt in the requested direction can be undone if the
    // mover turns out to be still redirected.
    SaveState(&saved);
    bool wasRedirected = (m_moveFlags & MOVEFLAG_REDIRECTED) != 0;
    MovementFallLogPrintf("0x%016" PRIX64 ": lastUpdateTime (0x%08X), timeUsed (%d)\n", m_guid, now, used);
    uint32_t J = StepSlice(now + used, R, D, u, u, fallTime);
    MovementFallLogPrintf("0x%016" PRIX64 ": move consumed (%d) ms\n", m_guid, J);
    // One millisecond short counts as complete, since the steps round their times. If a redirected
    // mover gets this far in the requested direction, the obstacle is gone and the flag is
    // cleared.
    if (J + 1 >= R) {
      if (wasRedirected) {
        m_moveFlags &= ~MOVEFLAG_REDIRECTED;
        changed = 1;
        UpdateAnchors(now + used);
      }
      MovementFallLogPrintf("0x%016" PRIX64 ": unit moved full distance: wanted (%g) moved (%g)\n", m_guid, D,
                            S * (used + J) * 0.001f);
      break;
    }
    if (wasRedirected) {
      // The direct way is still blocked, so the attempt is taken back. The time used stays the
      // same, and the slice is spent along the slide direction below.
      RestoreState(saved);
      MovementFallLogPrintf("0x%016" PRIX64 ": unit was and still is redirected\n", m_guid);
    } else {
      changed = 1;
      zeroMove(J, true);
      if (!(m_moveFlags & MOVEFLAG_MASK_TRANSFALL) || IsHalted()) {
        MovementFallLogPrintf("0x%016" PRIX64 ": unit blocked, moved (%g) instead of (%g)\n", m_guid,
                              S * (used + J) * 0.001f, D);
        break;
      }
      used = std::min(used + J, e);
      MovementFallLogPrintf("0x%016" PRIX64 ": unit redirected, moved (%g) instead of (%g)\n", m_guid,
                            S * used * 0.001f, D);
    }
    // Cut short without a redirection, as at the start of a fall: the next round uses the
    // remaining time in the new state.
    if (!(m_moveFlags & MOVEFLAG_REDIRECTED))
      continue;
    MovementFallLogPrintf("0x%016" PRIX64 ": attempting to redirect\n", m_guid);
    R = e - used;
    C3Vector rd = m_slideDirection;
    // Only the part of the request that points along the obstacle counts. At 60 degrees c is 0.5,
    // so half the distance is covered in the same time; a slide direction pointing backward gives
    // zero.
    float    c  = std::fmax(0.0f, std::fmin(1.0f, C3Vector::Dot(u, rd)));
    float    D2 = R * 0.001f * c * S;
    // The motion now goes another way, so the facets of the first attempt do not cover it.
    GatherFacets(D2, e + fallTime, rd);
    MovementFallLogPrintf("0x%016" PRIX64 ": (redir) lastUpdateTime (0x%08X), timeUsed (%d)\n", m_guid, now, used);
    uint32_t J2 = J;
    if (IsSwimming()) {
      J2 = SwimStep(now + used, R, rd * D2, u);
    } else if (!IsFalling()) {
      if (IsHalted() || !IsMovingOrStrafing())
        break;
      J2 = WalkStep(now + used, R, D2, NormalizedOr(Horizontal(rd)), NormalizedOr(Horizontal(u)));
    } else if (IsMovingOrStrafing()) {
      J2 = ProjectileFallStep(now + used, R, rd * D2, NormalizedOr(Horizontal(u)));
      // A redirected fall that gets nowhere is halted, and the next round then starts from the
      // halted state.
      if (IsFalling() && !J2) {
        Halt(now + used);
        continue;
      }
    }
    MovementFallLogPrintf("0x%016" PRIX64 ": redir move consumed (%d) ms\n", m_guid, J2);
    if (J2 < R)
      changed = 1;
    zeroMove(J2, false);
    if (!(m_moveFlags & MOVEFLAG_MASK_TRANSFALL) || IsHalted()) {
      MovementFallLogPrintf("0x%016" PRIX64 ": unit blocked on redirect, moved (%g) instead of (%g)\n", m_guid,
                            (used + J2) * 0.001f * c * S, D2);
      break;
    }
    used += J2;
    if (used > e)
      break;
  }
  // Works on the facets of the last gathering, so it has to follow the final change of position.
  UpdateGroundNormal();
  MovementFallLogPrintf("0x%016" PRIX64 ": ====| Completed move request\n", m_guid);
  return changed;
}
