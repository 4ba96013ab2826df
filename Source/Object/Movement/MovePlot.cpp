// Plotting: the displacement from the anchor after a time since the move start, exact for the
// motion the flags describe (lines, turn arcs, pitch arcs), in double precision.
#include "Object/Movement/MovementInt.h"

#include <algorithm>
#include <cmath>

using NQuillan::C3Vector;
using namespace movement;

namespace {

// One over the square root of two: it keeps the sum of two perpendicular unit vectors at unit
// length, so diagonal motion is no faster.
constexpr double kDiagonal = 0.70710677f;

// A horizontal unit heading in double precision, for the arcs.
struct Flat {
  double x, y;
};

}  // namespace

// Computes the facing from the anchor, not from the last facing, so t is the whole time since the
// move start and repeated calls do not add up.
void CMovement::TurnFor(double t) {
  MOVER_ASSERT(this, IsTurning());
  double facing = std::fmod(GetCurrentTurnRate() * t + m_anchorFacing, kTwoPi);
  // fmod keeps the sign of its dividend, so one addition suffices: anchor 0.5 turning at -1 for
  // one second gives -0.5, then about 5.78.
  if (facing < 0.0)
    facing += kTwoPi;
  float from = m_facing;
  m_facing   = (float)facing;
  MovementLogPrintf("0x%016" PRIX64 ": Turning for %g secs, from (%g) to (%g)\n", m_guid, t, from, m_facing);
}

void CMovement::PitchFor(double t) {
  MOVER_ASSERT(this, IsPitching());
  // The pitch stops at straight up or down instead of wrapping as the facing does.
  double pitch = std::clamp(GetCurrentPitchRate() * t + m_anchorPitch, -kHalfPi, kHalfPi);
  float  from  = m_pitch;
  m_pitch      = (float)pitch;
  MovementLogPrintf("0x%016" PRIX64 ": Pitching for %g secs, from (%g) to (%g)\n", m_guid, t, from, m_pitch);
}

void CMovement::MoveStraight(const C3Vector& direction, double t, C3Vector* out) {
  double v = GetCurrentSpeed();
  *out     = C3Vector((float)(v * (t * direction.x)), (float)(v * (t * direction.y)), (float)(v * (t * direction.z)));
  MovementLogPrintf("0x%016" PRIX64 ": Want to move (%g,%g,%g) straight for %g secs\n", m_guid, out->x, out->y, out->z,
                    t);
}

// The radius is speed over turn rate, so the rate must not be zero. s is the way along the heading
// and c the way to its left: v 2, w 1 and a quarter turn give 2 and 2. A negative rate makes c
// negative, to the right.
void CMovement::MoveArcTurn(double ux, double uy, double t, C3Vector* out) {
  double v = GetCurrentSpeed(), w = GetCurrentTurnRate();
  double r = v / w, s = r * std::sin(w * t), c = r - r * std::cos(w * t);
  *out = C3Vector((float)((s * ux - c * uy) * m_cosAnchorPitch), (float)((c * ux + s * uy) * m_cosAnchorPitch),
                  (float)(t * (v * m_sinAnchorPitch)));
  MovementLogPrintf("0x%016" PRIX64 ": Want to move (%g,%g,%g) arcing for %g secs\n", m_guid, out->x, out->y, out->z,
                    t);
}

namespace {

// The pitch arc's angle A and the time R spent at the limit.
void PitchLimit(double p, double p0, double t, double* a, double* r) {
  // Splits t at the vertical: rate 1 from pitch 1.0 for one second would reach 2.0, so the arc is
  // about 0.571 and about 0.429 s remain.
  double h = p * t + p0;
  if (h > kHalfPi)
    *a = kHalfPi - p0, *r = (h - kHalfPi) / p;
  else if (h < -kHalfPi)
    *a = -kHalfPi - p0, *r = (h + kHalfPi) / p;
  else
    *a = p * t, *r = 0.0;
}

double AtLimit(double v, double a, double r, double p0) {
  if (std::fabs(r) < kEpsilon20)
    return 0.0;
  // At the limit the motion is purely vertical. The arc's end angle tells which limit was met, and
  // so the sign.
  return std::fabs(a + p0 - kHalfPi) < kEpsilon20 ? v * r : -v * r;
}

}  // namespace

// m runs along the anchor's pitch and d perpendicular to it; rotating both by that pitch gives the
// horizontal and vertical parts. Time at the limit adds height alone.
void CMovement::MoveArcPitch(double ux, double uy, double t, C3Vector* out) {
  double v = GetCurrentSpeed(), p = GetCurrentPitchRate(), p0 = m_anchorPitch, a, r;
  PitchLimit(p, p0, t, &a, &r);
  double radius = v / p, m = radius * std::sin(a), d = radius - radius * std::cos(a);
  double horizontal = m * m_cosAnchorPitch - d * m_sinAnchorPitch;
  double z          = d * m_cosAnchorPitch + m * m_sinAnchorPitch + AtLimit(v, a, r, p0);
  *out = C3Vector((float)(horizontal * ux), (float)(horizontal * uy), (float)z);
  MovementLogPrintf("0x%016" PRIX64 ": Want to move (%g,%g,%g) arcing for %g secs\n", m_guid, out->x, out->y, out->z,
                    t);
}

void CMovement::MoveArcTurnPitch(double ux, double uy, double t, C3Vector* out) {
  double v = GetCurrentSpeed(), p = GetCurrentPitchRate(), w = GetCurrentTurnRate(), p0 = m_anchorPitch, a, r;
  PitchLimit(p, p0, t, &a, &r);
  double b  = (t - r) * w;
  double u  = 0.5 * ((v / p) * std::sin(a) + (v / w) * std::sin(b));
  double tt = (v / w) * std::cos(b) - v / w;
  double f  = v / p - (v / p) * std::cos(a);
  double x0 = u * ux - tt * uy, y0 = tt * ux + u * uy;
  *out = C3Vector((float)(x0 * m_cosAnchorPitch - f * m_sinAnchorPitch), (float)y0,
                  (float)(f * m_cosAnchorPitch + x0 * m_sinAnchorPitch + AtLimit(v, a, r, p0)));
}

// Collects the motion in kind (1 moving, 2 turning, 4 strafing, 8 pitching) and picks the matching
// curve. It also writes m_facing and m_pitch. Returns 1 when a displacement was plotted, else 0
// with a zero vector.
int CMovement::PlotMove(uint32_t timeMs, C3Vector* out) {
  *out = C3Vector(0.0f);
  if (!timeMs)
    return 0;
  double   t    = timeMs * 0.001;
  uint32_t kind = 0;
  if (IsTurning()) {
    TurnFor(t);
    // A falling mover can turn to face elsewhere, but its path stays straight.
    if (!IsFalling())
      kind |= 2;
  }
  if (IsPitching()) {
    PitchFor(t);
    kind |= 8;
  }
  if (IsMoving())
    kind |= 1;
  if (IsStrafing())
    kind |= 4;
  MovementLogPrintf("0x%016" PRIX64 ": Plotting move for %u ms\n", m_guid, timeMs);
  bool     back = m_moveFlags & MOVEFLAG_BACKWARD, left = m_moveFlags & MOVEFLAG_STRAFE_LEFT;
  C3Vector d    = m_direction;
  C3Vector move = back ? d * -1.0f : d;
  // The direction turned a quarter left or right in the plane: (1, 0) becomes (0, 1) for left.
  // Height is dropped, so strafing stays level.
  C3Vector strafe = left ? C3Vector(-d.y, d.x, 0.0f) : C3Vector(d.y, -d.x, 0.0f);
  C3Vector diag((float)((move.x + strafe.x) * kDiagonal), (float)((move.y + strafe.y) * kDiagonal), move.z + strafe.z);
  // The arcs need the heading at the anchor, without pitch, since they apply the pitch themselves.
  double   cf = m_cosAnchorFacing, sf = m_sinAnchorFacing;
  Flat     flatMove   = back ? Flat{-cf, -sf} : Flat{cf, sf};
  Flat     flatStrafe = left ? Flat{-sf, cf} : Flat{sf, -cf};
  Flat     flatDiag{(flatMove.x + flatStrafe.x) * kDiagonal, (flatMove.y + flatStrafe.y) * kDiagonal};
  switch (kind) {
    case 1:           MoveStraight(move, t, out); return 1;
    // Strafing is level, so pitching does not bend it: 12 plots like 4, and 14 below like 6.
    case 4: case 12:  MoveStraight(strafe, t, out); return 1;
    case 5:           MoveStraight(diag, t, out); return 1;
    case 3:           MoveArcTurn(flatMove.x, flatMove.y, t, out); return 1;
    case 6: case 14:  MoveArcTurn(flatStrafe.x, flatStrafe.y, t, out); return 1;
    case 7:           MoveArcTurn(flatDiag.x, flatDiag.y, t, out); return 1;
    case 9:           MoveArcPitch(flatMove.x, flatMove.y, t, out); return 1;
    case 13:          MoveArcPitch(flatDiag.x, flatDiag.y, t, out); return 1;
    case 11:          MoveArcTurnPitch(flatMove.x, flatMove.y, t, out); return 1;
    case 15:          MoveArcTurnPitch(flatDiag.x, flatDiag.y, t, out); return 1;
    // The facing and pitch were still updated above.
    default:          return 0;   // 0, 2, 8, 10: in place
  }
}
