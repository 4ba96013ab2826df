// Spline movers: the server's path, followed in its time, facing along the curve; flying paths
// bank in their turns and ignore collision.
#include "Object/Movement/MovementInt.h"

#include "Quillan/C33Matrix.h"
#include "YMem.h"

#include <algorithm>
#include <cmath>
#include <new>

using NQuillan::C33Matrix;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using namespace movement;

namespace {

// Row a is the forward vector and row c is up; row d, the position, starts at zero until the path
// fills it.
C34Matrix StartFrame(const C3Vector& forward) {
  return C34Matrix(forward.x, forward.y, forward.z, 0, 1, 0, 0, 0, 1, 0, 0, 0);
}

void Normalize2(double& x, double& y) {
  double len = std::sqrt(x * x + y * y);
  // A shorter vector is left as it is, which avoids dividing by zero.
  if (len >= kEpsilon22)
    x /= len, y /= len;
}

bool Usable(const C3Vector& v) {
  return std::fabs(v.x) <= MOVEMENT_MAX_COORD && std::fabs(v.y) <= MOVEMENT_MAX_COORD &&
         std::fabs(v.z) <= MOVEMENT_MAX_COORD;   // false for NaN too
}

// The path is always the smooth curve; a walking path faces along the chord of the segment that
// holds the arc-length parameter t rather than along the curve's tangent.
bool SegmentChord(const NQuillan::C3Spline& path, double t, C3Vector* out) {
  uint32_t segments = path.SegmentCount();
  // Segment n runs from point n + 1 to n + 2, with one extra control point at each end of the
  // path, hence the three.
  if (!segments || path.PointCount() < segments + 3)
    return false;
  double want = t * path.Length(), run = 0.0;
  uint32_t seg = 0;
  // Never passes the last segment, so rounding at t = 1 cannot overrun. Lengths 10 and 30 at t 0.5
  // want 20, which lies in segment 1.
  while (seg + 1 < segments && run + path.SegmentLength(seg) < want)
    run += path.SegmentLength(seg++);
  C3Vector chord = path.Point(seg + 2) - path.Point(seg + 1);
  double   len   = std::sqrt((double)chord.x * chord.x + (double)chord.y * chord.y + (double)chord.z * chord.z);
  // Coincident points have no chord; the caller then keeps the curve's tangent.
  if (len < kEpsilon22)
    return false;
  *out = chord * (float)(1.0 / len);
  return true;
}

}  // namespace

// An existing block is reused. Input still queued for this mover is discarded, since the path now
// decides its motion.
void CMovement::AllocSpline() {
  m_moveFlags |= MOVEFLAG_SPLINE;
  if (!m_spline) {
    void* block = YMemAlloc(sizeof(CMoveSpline), "Source\\Object\\Movement", __LINE__, 0);
    m_spline    = new (block) CMoveSpline();
  }
  ClearLocalEvents();
}

void CMovement::FreeSpline() {
  m_moveFlags &= ~MOVEFLAG_SPLINE;
  if (m_spline) {
    // The block came from YMemAlloc with placement new, so it is destroyed by hand before its
    // memory goes back.
    m_spline->~CMoveSpline();
    YMemFree(m_spline, "Source\\Object\\Movement", __LINE__, 0);
    m_spline = nullptr;
  }
  RemoveFromMoverList();
}

// A path the mover could not follow (from the server's message) starts nothing: 0.
int CMovement::StartSpline(uint32_t startTick, const C3Vector* points, uint32_t count, uint32_t duration,
                           uint32_t splineFlags) {
  // Four points make one segment. Refusals come before AllocSpline, so a bad path leaves the
  // present motion as it was.
  if (!points || count < 4 || !duration) {
    MovementLogPrintf("0x%016" PRIX64 ": refused spline (%u points, %u ms)\n", m_guid, count, duration);
    return 0;
  }
  for (uint32_t i = 0; i < count; ++i)
    if (!Usable(points[i])) {
      MovementLogPrintf("0x%016" PRIX64 ": refused spline (point %u out of range)\n", m_guid, i);
      return 0;
    }
  AllocSpline();
  // Replaces all flags, dropping the previous path's ENDED and facing bits; a final facing must
  // therefore be set after this call.
  m_spline->flags     = splineFlags;
  m_spline->startTick = startTick;
  m_spline->duration  = duration;
  m_spline->path.SetPoints(points, count);
  // A fall ends before the path begins. OnMoveStart then sets the mover going, without which
  // PlotSplineMove plots nothing.
  Land();
  OnSetRunMode((splineFlags & MOVESPLINE_RUN) ? 1 : 0);
  OnMoveStart(1);
  if (Hooks().onMoverSplineStarted)
    Hooks().onMoverSplineStarted(m_guid);
  return 1;
}

// The final facing is peer data: without an active spline it is ignored.
void CMovement::SetSplineFacingPoint(const C3Vector& point) {
  if (!IsSpline())
    return;
  m_spline->flags |= MOVESPLINE_FACINGPOINT;
  m_spline->facingPoint = point;
}

void CMovement::SetSplineFacingTarget(uint64_t guid) {
  if (!IsSpline())
    return;
  // The GUID is kept, not a position: the target is looked up when the path ends.
  m_spline->flags |= MOVESPLINE_FACINGTARGET;
  m_spline->facingTarget = guid;
}

void CMovement::SetSplineFacingAngle(float angle) {
  if (!IsSpline())
    return;
  m_spline->flags |= MOVESPLINE_FACINGANGLE;
  m_spline->facingAngle = angle;
}

// Gives the path's position at time as a displacement from the anchor. It also sets the facing and
// direction and, on flying paths, tilts the ground normal. Returns 0 when the mover is not moving.
int CMovement::PlotSplineMove(uint32_t time, C3Vector* displacement) {
  MOVER_ASSERT(this, displacement);
  MOVER_ASSERT(this, IsSplineMover() && m_spline);
  *displacement = C3Vector(0.0f);
  if (!IsMoving())
    return 0;
  if (m_spline->flags & MOVESPLINE_FROZEN)
    return 1;
  // Signed, so a time before the start holds the mover at t = 0. 250 ms into 1000 gives 0.25.
  int32_t  a = (int32_t)(time - m_spline->startTick);
  uint32_t duration = m_spline->duration;
  double   t;
  if (!duration)
    t = 1.0;
  else if (a < 0)
    t = 0.0;
  else if ((uint32_t)a < duration)
    t = (double)a / duration;
  else
    t = 1.0, m_spline->flags |= MOVESPLINE_END_REACHED;
  C34Matrix frame = StartFrame(m_direction);
  // Arc-length evaluation makes equal times cover equal distances, whatever the spacing of the
  // points.
  m_spline->path.Frame((float)t, frame, NQuillan::SPLINE_ARCLENGTH);
  C3Vector forward(frame.a0, frame.a1, frame.a2);
  if (!(m_spline->flags & MOVESPLINE_FLYING))
    SegmentChord(m_spline->path, t, &forward);
  double   facing = std::atan2((double)forward.y, (double)forward.x);
  m_facing        = (float)(facing < 0.0 ? facing + kTwoPi : facing);
  m_direction     = forward;
  if ((m_spline->flags & MOVESPLINE_FLYING) && duration) {
    // Looks one second ahead on the path, stopping at its end, to see how sharply the course
    // bends.
    double    t2     = std::clamp(((double)a + 1000.0) / duration, 0.0, 1.0);
    C34Matrix ahead  = StartFrame(m_direction);
    m_spline->path.Frame((float)t2, ahead, NQuillan::SPLINE_ARCLENGTH);
    C3Vector world;
    LocalToWorld(&world);
    double wx = forward.x, wy = forward.y, px = ahead.d0 - world.x, py = ahead.d1 - world.y;
    Normalize2(wx, wy);
    Normalize2(px, py);
    // Rounding could take the dot product of two unit vectors just past 1, where acos gives NaN.
    double c    = std::clamp(wx * px + wy * py, -1.0, 1.0);
    double bank = std::acos(c);
    // A non-negative cross product means the path bends left, which banks negatively. A bend of
    // 0.2 to the left gives -0.2, doubled to -0.4 below.
    if (wx * py - px * wy >= 0.0)
      bank = -bank;
    bank = std::clamp(2.0 * bank, -kHalfPi, kHalfPi);
    C33Matrix r;
    r.Rotation((float)bank, m_direction, false);
    m_groundNormal = C3Vector(frame.c0, frame.c1, frame.c2) * r;
  }
  *displacement = C3Vector(frame.d0, frame.d1, frame.d2) - m_anchorPosition;
  return 1;
}
