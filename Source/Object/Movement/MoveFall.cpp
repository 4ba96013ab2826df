// The fall curve (gravity and terminal velocity), the fall's state changes, the moves deferred
// during a fall, and what a move tells the owning unit.
#include "Object/Movement/MovementInt.h"

#include <cmath>

using NQuillan::C3Vector;
using namespace movement;

namespace {

// One value for all movers. FallCurve reads it at each call, so a change also affects falls in
// progress.
float s_terminalVelocity = 60.148003f;   // 55 m/s in yards
// The seven MOVEFLAG_PENDING bits together, 0x10000 through 0x400000.
constexpr uint32_t kPendingAll = 0x7F0000;

}  // namespace

void  CMovement::SetTerminalVelocity(float metresPerSecond) { s_terminalVelocity = (float)(metresPerSecond * 1.0936); }
// The two factors are not exact inverses: 55 is stored as 60.148 and read back as about 54.9993.
float CMovement::GetTerminalVelocity() { return (float)(s_terminalVelocity * 0.9144); }

// Distance fallen after t seconds, positive downwards, so a negative m_verticalSpeed rises first.
// From rest, one second gives 19.29 / 2, about 9.65; at -8, half a second gives about -1.59, a
// rise.
double CMovement::FallCurve(double t) const {
  double vs = m_verticalSpeed, g = MOVEMENT_GRAVITY, vt = s_terminalVelocity;
  if (vs + g * t <= vt)
    return t * (vs + g * t / 2.0);
  double tc = (vt - vs) / g;
  return vt * (t - tc / 2.0);
}

float CMovement::FallDistance(uint32_t timeMs) const {
  double d = FallCurve(timeMs * 0.001);
  // In a fall this is what remains from the present height to the curve's height at timeMs.
  // Started at 100, now at 95, with 9.65 on the curve: 95 - 90.35 = 4.65.
  return IsFalling() ? (float)(m_position.z - (m_fallStartElevation - d)) : (float)d;
}

// Works backwards: the height a fall must have started from to be at the present height after
// timeMs.
float CMovement::FallStartElevation(uint32_t timeMs) const { return (float)(m_position.z + FallCurve(timeMs * 0.001)); }

// The descent due over the next seconds. It is measured from the fall's start rather than the last
// step, so rounding does not build up from step to step.
float CMovement::FallDelta(uint32_t now, float seconds) const {
  double elapsed = 0.0, base = m_position.z;
  if (IsFalling() && now != m_fallStartTime) {
    elapsed = (int32_t)(now - m_fallStartTime) * 0.001;
    MOVER_ASSERT_TEXT(this, elapsed >= 0.0, "lastFallTime >= 0.0f");
    base = m_fallStartElevation;
  }
  return (float)(m_position.z - (base - FallCurve(elapsed + seconds)));
}

int CMovement::IsRising(uint32_t now) const {
  // A fall without an initial speed starts from rest and so cannot rise.
  if (m_verticalSpeed == 0.0f)
    return 0;
  // Negative is upwards. From -8 the sign turns after 8 / 19.29 s, so 414 ms still rises and 415
  // ms does not.
  double v = m_verticalSpeed + (int32_t)(now - m_fallStartTime) * 0.001 * MOVEMENT_GRAVITY;
  if (v > s_terminalVelocity)
    v = s_terminalVelocity;
  MovementFallLogPrintf("0x%016" PRIX64 ": Fall velocity at (0x%08X) is (%g)\n", m_guid, now, v);
  return v < 0.0;
}

void CMovement::StartFall(uint32_t now) {
  // Leaving the transport comes first, so that the start elevation is read from the position as it
  // stands afterwards. m_verticalSpeed is left alone, which keeps a jump's speed.
  CheckTransport();
  m_fallStartElevation = m_position.z;
  m_moveFlags |= MOVEFLAG_FALLING;
  m_fallStartTime = now;
  MovementFallLogPrintf("0x%016" PRIX64 ": Started to fall at (0x%08X) from (%g elevation)\n", m_guid, now,
                        m_position.z);
}

// Ends the fall but leaves the pending bits for ExecutePendingMoves. The direction is updated
// last, from the cleared flags.
void CMovement::Land() {
  MovementLogPrintfBoth("0x%016" PRIX64 ": Landed (%g)\n", m_guid, m_position.z);
  m_moveFlags = (m_moveFlags & ~(MOVEFLAG_REDIRECTED | MOVEFLAG_FALLING | MOVEFLAG_FALLING_FAR | MOVEFLAG_SLIDING)) |
                MOVEFLAG_SPEED_DIRTY;
  m_verticalSpeed = 0.0f;
  UpdateDirection();
}

// Restarts the curve from rest at this height and time; the mover stays in its fall.
void CMovement::HitCeiling(uint32_t now) {
  MovementLogPrintfBoth("0x%016" PRIX64 ": Hit ceiling (%g)\n", m_guid, m_position.z);
  m_verticalSpeed      = 0.0f;
  m_fallStartTime      = now;
  m_fallStartElevation = m_position.z;
}

void CMovement::CheckFallenFar(uint32_t now) {
  if (m_moveFlags & MOVEFLAG_FALLING_FAR)
    return;
  // A fall from rest counts as far after 500 ms, about 2.4 units down. One with an initial speed
  // counts once it is 1/9 below its start, so the arc above the start does not count.
  bool far = m_verticalSpeed == 0.0f ? (int32_t)(now - m_fallStartTime) >= 500
                                     : m_position.z <= m_fallStartElevation - 1.0 / 9.0;
  if (!far)
    return;
  m_moveFlags |= MOVEFLAG_FALLING_FAR;
  MovementFallLogPrintf("0x%016" PRIX64 ": Fallen far\n", m_guid);
}

void CMovement::BeginFalling(uint32_t now) {
  // A second StartFall would reset the start time and height and with them the curve.
  if (!IsFalling())
    StartFall(now);
  CheckFallenFar(now);
}

int CMovement::CheckTransport() {
  if (!m_transportLink.IsLinked())
    return 0;
  MOVER_ASSERT(this, m_transportGUID);
  return SetTransportChecked(0);
}

// Applies stops, then starts, then the fall, from a snapshot of the pending bits. Returns the
// translate and fall bits that differ from entry: 0x1 with a pending stop gives 0x1.
int CMovement::ExecutePendingMoves(uint32_t now) {
  uint32_t entry   = m_moveFlags & MOVEFLAG_MASK_TRANSFALL;
  uint32_t pending = m_moveFlags & kPendingAll;
  const C3Vector& p = m_position;
  if (pending & MOVEFLAG_PENDING_STOP) {
    m_moveFlags &= ~MOVEFLAG_MASK_MOVING;
    MovementLogPrintfBoth("0x%016" PRIX64 ": Executing pending stop at (%g,%g,%g)\n", m_guid, p.x, p.y, p.z);
  }
  if (pending & MOVEFLAG_PENDING_STRAFE_STOP) {
    m_moveFlags &= ~MOVEFLAG_MASK_STRAFING;
    MovementLogPrintfBoth("0x%016" PRIX64 ": Executing pending unstrafe at (%g,%g,%g)\n", m_guid, p.x, p.y, p.z);
  }
  if (!(m_moveFlags & MOVEFLAG_MASK_TRANSLATE))
    m_moveFlags &= ~MOVEFLAG_REDIRECTED;
  if (pending & (MOVEFLAG_PENDING_FORWARD | MOVEFLAG_PENDING_BACKWARD)) {
    MovementLogPrintfBoth("0x%016" PRIX64 ": Executing pending move start at (%g,%g,%g)\n", m_guid, p.x, p.y, p.z);
    MoveStart(now, (pending & MOVEFLAG_PENDING_FORWARD) ? 1 : 0);
  }
  if (pending & (MOVEFLAG_PENDING_STRAFE_LEFT | MOVEFLAG_PENDING_STRAFE_RIGHT)) {
    MovementLogPrintfBoth("0x%016" PRIX64 ": Executing pending strafe start at (%g,%g,%g)\n", m_guid, p.x, p.y, p.z);
    StrafeStart(now, (pending & MOVEFLAG_PENDING_STRAFE_LEFT) ? 1 : 0);
  }
  if (pending & MOVEFLAG_PENDING_FALL)
    StartFall(now);
  // Cleared last, so pending bits set by the calls above go too.
  m_moveFlags &= ~kPendingAll;
  return (int)(entry ^ (m_moveFlags & MOVEFLAG_MASK_TRANSFALL));
}

// Finishes a spline that reached its end, then compares the flags with previousFlags and tells the
// owner what changed.
void CMovement::NotifyMoveChanges(uint32_t now, int forceCheck, uint32_t previousFlags, int noJump) {
  const SMovementHooks& h = Hooks();
  // PlotSplineMove sets END_REACHED; ENDED, set below, keeps this block from running twice for one
  // path.
  if (m_spline && !(m_spline->flags & MOVESPLINE_ENDED) && (m_spline->flags & MOVESPLINE_END_REACHED) && IsMoving()) {
    MoveStopNow(now);
    C3Vector world, target;
    LocalToWorld(&world);
    if (m_spline->flags & MOVESPLINE_FACINGANGLE)
      SetFacing(now, m_spline->facingAngle);
    else if ((m_spline->flags & MOVESPLINE_FACINGTARGET) && h.getPositionOf &&
             h.getPositionOf(m_spline->facingTarget, &target))
      SetFacing(now, MovementWrapFacing(MovementGetFacing(world, target)));
    else if (m_spline->flags & MOVESPLINE_FACINGPOINT)
      SetFacing(now, MovementWrapFacing(MovementGetFacing(world, m_spline->facingPoint)));
    m_spline->flags |= MOVESPLINE_ENDED;
    // The stop just made has to be reported even if the caller asked for no check.
    forceCheck = 1;
  }
  if (forceCheck) {
    // At most one of the three is reported: a changed translation before a new halt, and a halt
    // before continued motion.
    if ((m_moveFlags ^ previousFlags) & MOVEFLAG_MASK_TRANSLATE) {
      if (h.onMoverEvent)
        h.onMoverEvent(GetMoveOpcode(previousFlags, noJump), m_guid);
    } else if ((m_moveFlags & MOVEFLAG_HALTED) && !(previousFlags & MOVEFLAG_HALTED)) {
      if (h.onMoverHalted)
        h.onMoverHalted(m_guid);
    } else if ((m_moveFlags & MOVEFLAG_MASK_TRANSLATE) && h.onMoverMoving) {
      h.onMoverMoving(m_guid);
    }
  }
  // These edge tests do not depend on forceCheck; each compares old and new flags, so a transition
  // is told once.
  if ((m_moveFlags & MOVEFLAG_FALLING_FAR) && !(previousFlags & MOVEFLAG_FALLING_FAR) && h.onMoverFallStart)
    h.onMoverFallStart(now, m_guid);
  if (!IsFalling() && (previousFlags & MOVEFLAG_FALLING) && h.onMoverLanded)
    h.onMoverLanded(now, m_guid);
  if ((previousFlags & MOVEFLAG_SWIMMING) && !IsSwimming() && IsLocalMover() && h.sendActiveMoverMessage)
    h.sendActiveMoverMessage(MSG_MOVE_STOP_SWIM, m_guid);
}
