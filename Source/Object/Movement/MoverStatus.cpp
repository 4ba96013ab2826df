// The mover's operations that take a movement record.
#include "Object/Movement/MovementInt.h"

#include <cmath>

using NQuillan::C3Vector;
using namespace movement;

namespace {

// UpdateFromStatus merges these bits from the mover's own flags, so a record cannot clear them by
// leaving them out.
constexpr uint32_t kRecordKeeps = 0x0500E400;   // own immobilized, rooted, falling, far, sliding, spline

// The same test SetSpeed makes, here for values that are stored without going through it.
bool SpeedUsable(float v) { return std::isfinite(v) && std::fabs(v) >= kEpsilon22; }

}  // namespace

void CMovement::Initialize(const CMovementStatus& s, int local) {
  uint32_t now = MovementCurrentTime();
  // The four speeds are taken together or not at all: one unusable value keeps all the old ones,
  // which are zero on a newly built mover.
  if (SpeedUsable(s.runSpeed) && SpeedUsable(s.walkSpeed) && SpeedUsable(s.swimSpeed) && SpeedUsable(s.turnRate)) {
    m_walkSpeed = s.walkSpeed;
    m_runSpeed  = s.runSpeed;
    m_swimSpeed = s.swimSpeed;
    m_turnRate  = s.turnRate;
  } else {
    MovementLogPrintf("0x%016" PRIX64 ": Refused speeds (%g,%g,%g,%g)\n", m_guid, s.walkSpeed, s.runSpeed,
                      s.swimSpeed, s.turnRate);
  }
  m_moveStartTime = now;
  MovementLogPrintf("0x%016" PRIX64 ": setting move start time (0x%08X)\n", m_guid, now);
  // The record carries the time already fallen, so the start is dated back: at tick 10000 with 400
  // fallen it is 9600.
  m_fallStartTime = now - s.fallTime;
  // A spline is taken only with at least four points and a duration other than zero, which
  // UpdateCurrentSpeed divides by.
  if ((s.moveFlags & MOVEFLAG_SPLINE) && s.path.PointCount() >= 4 && s.duration) {
    AllocSpline();
    m_spline->flags        = s.splineFlags;
    m_spline->facingPoint  = s.facingPoint;
    m_spline->facingTarget = s.facingTarget;
    m_spline->facingAngle  = s.facingAngle;
    m_spline->startTick    = s.startTick;
    m_spline->duration     = s.duration;
    m_spline->path         = s.path;
  } else {
    // Has to happen before the status is applied: UpdateFromStatus drops the spline bit when it
    // finds no spline object.
    FreeSpline();
  }
  // The falling bit set here is among the mover's own bits that kRecordKeeps carries through the
  // status update below.
  m_moveFlags |= MOVEFLAG_FALLING | MOVEFLAG_SPEED_DIRTY;
  if (local)
    UpdateFromStatusLocal(now, s);
  else
    ApplyStatus(now, s);
  // UpdateFromStatus sets this bit only for a mover in motion; a standing one also has a valid
  // start time here, set above.
  m_moveFlags |= MOVEFLAG_TIME_VALID;
  // Follows the status update so that the record's position and flags are already in place.
  m_fallStartElevation = FallStartElevation(s.fallTime);
  if ((m_moveFlags & MOVEFLAG_FALLING_FAR) && Hooks().onMoverFallStart)
    Hooks().onMoverFallStart(now, m_guid);
  LogReceivedStatus(s);
}

// Overwrites the placement and the flags a record may decide. The time argument only reaches the
// log; the motion itself is started at the local clock.
void CMovement::UpdateFromStatus(uint32_t time, const CMovementStatus& s) {
  MovementFallLogPrintf("0x%016" PRIX64 ": time (0x%08X) updating from (%g,%g,%g) to (%g,%g,%g)\n", m_guid, time,
                        m_position.x, m_position.y, m_position.z, s.localPosition.x, s.localPosition.y,
                        s.localPosition.z);
  // Wire bits come from the record and kept bits from the mover; any other bit is dropped. The
  // speed is marked dirty because the flags choose between running, swimming and walking.
  m_moveFlags     = (s.moveFlags & MOVEFLAG_MASK_WIRE) | (m_moveFlags & kRecordKeeps) | MOVEFLAG_SPEED_DIRTY;
  // A spline block that was refused or freed leaves no spline bit behind.
  if (!m_spline)
    m_moveFlags &= ~MOVEFLAG_SPLINE;
  // Current and anchor values are set alike, so the motion begins exactly at the record's
  // position.
  m_position      = m_anchorPosition = s.position;
  m_facing        = m_anchorFacing = s.facing;
  m_pitch         = m_anchorPitch = s.pitch;
  UpdateDirection();
  // A mover at rest needs no start time and keeps the old one.
  if (!(m_moveFlags & MOVEFLAG_MASK_MOTION))
    return;
  if (!(s.moveFlags & MOVEFLAG_TIME_VALID))
    MovementLogPrintf("0x%016" PRIX64 ": motion (0x%X) without a valid time, started at receipt\n", m_guid,
                      s.moveFlags);
  m_moveFlags |= MOVEFLAG_TIME_VALID;
  // The moment of receipt is the start, whether or not the record claimed a valid time.
  m_moveStartTime = MovementCurrentTime();
  MovementLogPrintf("0x%016" PRIX64 ": setting move start time (0x%08X)\n", m_guid, m_moveStartTime);
}

void CMovement::ApplyStatus(uint32_t time, const CMovementStatus& s) {
  UpdateFromStatus(time, s);
  // Comes after the update so that the list sees the new flags.
  UpdateMoverList();
  if (m_position.z < MOVEMENT_DEATH_Z && Hooks().refreshPlayerLifeState)
    Hooks().refreshPlayerLifeState(m_guid);
}

void CMovement::UpdateFromStatusLocal(uint32_t time, const CMovementStatus& s) {
  // The local mover is reached through m_localMover and not through the mover list, so it leaves
  // the list before it is updated.
  RemoveFromMoverList();
  UpdateFromStatus(time, s);
  // A status without any stepped flag empties the slot, whichever mover held it before.
  if (CMovementGlobals* g = MovementGlobals())
    g->m_localMover = (m_moveFlags & MOVEFLAG_MASK_STEPPED) ? this : nullptr;
}

// Unlike SetTransport, this converts no coordinates and sends no heartbeat: the record already
// brings the position and facing relative to its transport.
void CMovement::ApplyTransport(const CMovementStatus& s) {
  if (s.transportGUID == m_transportGUID)
    return;
  if (m_transportGUID) {
    m_transportLink.Unlink();
    m_transportGUID = 0;
  }
  // With no usable new transport the mover ends up on none, the old link having been cut above.
  if (!s.transportGUID || !(Hooks().transportIsTransport && Hooks().transportIsTransport(s.transportGUID)))
    return;
  if (Hooks().transportAddPassenger)
    Hooks().transportAddPassenger(this, s.transportGUID);
  // UpdateFromStatus writes the record's world position into these same fields, so whichever of
  // the two runs last decides their frame.
  m_position      = m_anchorPosition = s.localPosition;
  m_facing        = m_anchorFacing = s.localFacing;
  m_transportGUID = s.transportGUID;
  UpdateDirection();
}

void CMovement::LogReceivedStatus(const CMovementStatus& s) const {
  MovementFallLogPrintf("0x%016" PRIX64 ": ___INIT EVENT: time(0x%X) timeFallen(%u) pos(%g,%g,%g)\n", m_guid,
                        MovementCurrentTime(), s.fallTime, s.position.x, s.position.y, s.position.z);
  uint32_t    moving = m_moveFlags & MOVEFLAG_MASK_MOVING, turning = m_moveFlags & MOVEFLAG_MASK_TURNING;
  // Both texts stay empty for combined bits, such as forward and backward together.
  const char* how    = moving == 0 ? "standing at " : moving == MOVEFLAG_FORWARD ? "moving forward from "
                       : moving == MOVEFLAG_BACKWARD                          ? "moving backward from "
                                                                              : "";
  const char* turn   = turning == 0 ? "facing " : turning == MOVEFLAG_TURN_LEFT ? "turning left from "
                       : turning == MOVEFLAG_TURN_RIGHT                        ? "turning right from "
                                                                               : "";
  MovementLogPrintf("0x%016" PRIX64 ": Receive move (0x%X) %s(%g,%g), %s(%g)\n", m_guid, m_moveStartTime, how,
                    m_anchorPosition.x, m_anchorPosition.y, turn, m_anchorFacing);
}

// Fills only placement, transport and flags; the other fields of the record keep what the caller
// put there. Off a transport the local and world values are the same.
void CMovement::FillShortStatus(CMovementStatus* out) const {
  out->transportGUID = m_transportGUID;
  out->localPosition = m_position;
  out->localFacing   = m_facing;
  LocalToWorld(&out->position);
  out->facing    = LocalToWorldFacing();
  out->pitch     = m_pitch;
  // The same mask UpdateFromStatus puts on incoming flags, so the mover's internal bits stay out
  // of the record.
  out->moveFlags = m_moveFlags & MOVEFLAG_MASK_WIRE;
}
