// Motion commands: each change of motion re-anchors the mover at its time. A falling mover keeps
// its horizontal motion: starts and stops during a fall wait in pending bits for the landing.
#include "Object/Movement/MovementInt.h"

#include <cmath>

using NQuillan::C3Vector;
using namespace movement;

namespace {

// Both directions are grouped so that a new command can drop whichever start is waiting.
constexpr uint32_t kPendingStarts = MOVEFLAG_PENDING_FORWARD | MOVEFLAG_PENDING_BACKWARD;
constexpr uint32_t kPendingStrafes = MOVEFLAG_PENDING_STRAFE_LEFT | MOVEFLAG_PENDING_STRAFE_RIGHT;

}  // namespace

// ---- translation ---------------------------------------------------------------------------------
int CMovement::MoveStart(uint32_t time, int forward) {
  const char* dir = forward ? "forward" : "backward";
  uint32_t    bit = forward ? MOVEFLAG_FORWARD : MOVEFLAG_BACKWARD;
  // The latest command replaces what was waiting. If a forward mover in a fall gets a stop and
  // then a forward start, the pending stop goes and it simply flies on.
  m_moveFlags &= ~(MOVEFLAG_PENDING_STOP | kPendingStarts);
  // Returns 0 when the start is deferred or already in effect, and 1 when the motion has changed
  // now.
  if (IsFalling() && (m_moveFlags & MOVEFLAG_MASK_TRANSLATE)) {
    // A mover already going this way needs no pending bit; dropping the pending stop was enough.
    if (!(m_moveFlags & bit))
      m_moveFlags |= forward ? MOVEFLAG_PENDING_FORWARD : MOVEFLAG_PENDING_BACKWARD;
    MovementLogPrintf("0x%016" PRIX64 ": Move start %s is pending\n", m_guid, dir);
    return 0;
  }
  // A fall without translation has no horizontal motion to keep, so the start takes effect in
  // mid-air and the fall is marked as having motion.
  if (IsFalling())
    m_moveFlags |= MOVEFLAG_FALL_MOTION;
  UpdateAnchors(time);
  // The whole moving mask goes before the new bit is set, so forward and backward replace each
  // other.
  m_moveFlags = (m_moveFlags & ~MOVEFLAG_MASK_MOVING) | bit | MOVEFLAG_SPEED_DIRTY;
  MovementLogPrintfBoth("0x%016" PRIX64 ": Move start %s (0x%X) from (%g,%g,%g), (%g)\n", m_guid, dir, time,
                        m_position.x, m_position.y, m_position.z, m_facing);
  return 1;
}

int CMovement::StrafeStart(uint32_t time, int left) {
  const char* dir = left ? "left" : "right";
  uint32_t    bit = left ? MOVEFLAG_STRAFE_LEFT : MOVEFLAG_STRAFE_RIGHT;
  // Only the strafe side of the pending bits is touched; a waiting forward or backward start
  // stays.
  m_moveFlags &= ~(MOVEFLAG_PENDING_STRAFE_STOP | kPendingStrafes);
  // This tests the translate mask and not the strafe mask, so a mover falling forward also has its
  // strafe deferred.
  if (IsFalling() && (m_moveFlags & MOVEFLAG_MASK_TRANSLATE)) {
    if (!(m_moveFlags & bit))
      m_moveFlags |= left ? MOVEFLAG_PENDING_STRAFE_LEFT : MOVEFLAG_PENDING_STRAFE_RIGHT;
    MovementLogPrintf("0x%016" PRIX64 ": Strafe start %s is pending\n", m_guid, dir);
    return 0;
  }
  if (IsFalling())
    m_moveFlags |= MOVEFLAG_FALL_MOTION;
  UpdateAnchors(time);
  m_moveFlags = (m_moveFlags & ~MOVEFLAG_MASK_STRAFING) | bit | MOVEFLAG_SPEED_DIRTY;
  MovementLogPrintfBoth("0x%016" PRIX64 ": Strafe start %s (0x%X) from (%g,%g,%g), (%g)\n", m_guid, dir, time,
                        m_position.x, m_position.y, m_position.z, m_facing);
  return 1;
}

// Returns 1 when motion was stopped or a waiting start was cancelled, and 0 when the stop is
// deferred or there was nothing to stop.
int CMovement::MoveStop(uint32_t time) {
  if (IsMoving() && IsFalling()) {
    // A pending stop and a pending start exclude each other. Falling forward with a backward start
    // waiting, a stop leaves just the pending stop.
    m_moveFlags = (m_moveFlags & ~kPendingStarts) | MOVEFLAG_PENDING_STOP;
    MovementLogPrintfBoth("0x%016" PRIX64 ": Move stop is pending\n", m_guid);
    return 0;
  }
  if (IsMoving()) {
    MoveStopNow(time);
    return 1;
  }
  // Reached by a mover that isn't moving, such as one that falls while strafing and has a forward
  // start waiting. Cancelling that start is the whole stop.
  if (m_moveFlags & kPendingStarts) {
    m_moveFlags &= ~kPendingStarts;
    return 1;
  }
  return 0;
}

// Does the stop without looking at the fall state; MoveStop defers the falling case before it gets
// here.
void CMovement::MoveStopNow(uint32_t time) {
  // The mask clears bits 0x11003 and leaves the rest, so strafing, turning and the fall state
  // carry on.
  m_moveFlags = (m_moveFlags & 0xFFFEEFFCu) | MOVEFLAG_SPEED_DIRTY;
  UpdateAnchors(time);
  MovementLogPrintfBoth("0x%016" PRIX64 ": Move stop (0x%X) at (%g,%g,%g), (%g degrees)\n", m_guid, time, m_position.x,
                        m_position.y, m_position.z, m_facing * kDegrees);
}

// Mirrors MoveStop for the strafe axis, with the same meaning of the result, so each axis can be
// stopped alone.
int CMovement::StrafeStop(uint32_t time) {
  if (IsStrafing() && IsFalling()) {
    m_moveFlags = (m_moveFlags & ~kPendingStrafes) | MOVEFLAG_PENDING_STRAFE_STOP;
    MovementLogPrintfBoth("0x%016" PRIX64 ": Strafe stop is pending\n", m_guid);
    return 0;
  }
  if (IsStrafing()) {
    StrafeStopNow(time);
    return 1;
  }
  // A strafe start that was waiting for the landing is withdrawn, with no motion to re-anchor.
  if (m_moveFlags & kPendingStrafes) {
    m_moveFlags &= ~kPendingStrafes;
    return 1;
  }
  return 0;
}

void CMovement::StrafeStopNow(uint32_t time) {
  // Clears bits 0x2100C; bit 0x1000 is shared with the mask in MoveStopNow, the others belong to
  // this axis.
  m_moveFlags = (m_moveFlags & 0xFFFDEFF3u) | MOVEFLAG_SPEED_DIRTY;
  UpdateAnchors(time);
  MovementLogPrintfBoth("0x%016" PRIX64 ": Strafe stop (0x%X) at (%g,%g,%g), (%g degrees)\n", m_guid, time,
                        m_position.x, m_position.y, m_position.z, m_facing * kDegrees);
}

// ---- turning and pitching ------------------------------------------------------------------------
void CMovement::TurnStart(uint32_t time, int left) {
  // Turning isn't deferred in a fall, unlike translation. The anchors are brought up to this time
  // before the turn bits change.
  UpdateAnchors(time);
  m_moveFlags = (m_moveFlags & ~MOVEFLAG_MASK_TURNING) | (left ? MOVEFLAG_TURN_LEFT : MOVEFLAG_TURN_RIGHT);
  MovementLogPrintf("0x%016" PRIX64 ": Turn start %s (0x%X) from (%g,%g,%g), (%g)\n", m_guid, left ? "left" : "right",
                    time, m_position.x, m_position.y, m_position.z, m_facing);
}

void CMovement::TurnStop(uint32_t time) {
  // Leaving early keeps a repeated stop from re-anchoring the mover or logging.
  if (!IsTurning())
    return;
  UpdateAnchors(time);
  m_moveFlags &= ~MOVEFLAG_MASK_TURNING;
  MovementLogPrintf("0x%016" PRIX64 ": Turn stop (0x%X) at (%g,%g,%g), (%g)\n", m_guid, time, m_position.x,
                    m_position.y, m_position.z, m_facing);
}

void CMovement::PitchStart(uint32_t time, int up) {
  // Pitch belongs to swimming: out of water the command is dropped, not kept for later.
  if (!IsSwimming())
    return;
  UpdateAnchors(time);
  m_moveFlags = (m_moveFlags & ~MOVEFLAG_MASK_PITCHING) | (up ? MOVEFLAG_PITCH_UP : MOVEFLAG_PITCH_DOWN);
  MovementLogPrintf("0x%016" PRIX64 ": Pitch start %s (0x%X) from (%g,%g,%g), (%g)\n", m_guid, up ? "up" : "down",
                    time, m_position.x, m_position.y, m_position.z, m_pitch);
}

void CMovement::PitchStop(uint32_t time) {
  if (!IsSwimming() || !IsPitching())
    return;
  UpdateAnchors(time);
  m_moveFlags &= ~MOVEFLAG_MASK_PITCHING;
  MovementLogPrintf("0x%016" PRIX64 ": Pitch stop (0x%X) at (%g,%g,%g), (%g)\n", m_guid, time, m_position.x,
                    m_position.y, m_position.z, m_pitch);
}

void CMovement::SetRunMode(uint32_t time, int run) {
  UpdateAnchors(time);
  // The speed depends on the mode, so it is marked dirty along with the switch.
  m_moveFlags = (run ? m_moveFlags & ~MOVEFLAG_WALK_MODE : m_moveFlags | MOVEFLAG_WALK_MODE) | MOVEFLAG_SPEED_DIRTY;
  MovementLogPrintf("0x%016" PRIX64 ": Switching to %s mode (0x%08X)\n", m_guid,
                    (m_moveFlags & MOVEFLAG_WALK_MODE) ? "walk" : "run", m_moveStartTime);
}

// Returns 0 for a swimmer and 1 once the jump has begun. It doesn't test for a fall itself;
// JumpIfNotFalling does that.
int CMovement::Jump(uint32_t time) {
  if (IsSwimming())
    return 0;
  UpdateAnchors(time);
  CheckTransport();
  // Subtracted from the present vertical speed and not assigned, so a second call in mid-air would
  // build on the first.
  m_verticalSpeed -= MOVEMENT_JUMP_SPEED;
  // Height and time of the fall's start are recorded together, as Teleport does for its fall.
  m_fallStartElevation = m_position.z;
  m_moveFlags          = (m_moveFlags & ~MOVEFLAG_REDIRECTED) | MOVEFLAG_FALLING;
  m_fallStartTime      = time;
  MovementLogPrintfBoth("0x%016" PRIX64 ": Executed jump at (0x%08X) from Z(%g)\n", m_guid, time, m_position.z);
  return 1;
}

int CMovement::JumpIfNotFalling(uint32_t time) { return IsFalling() ? 0 : Jump(time); }

void CMovement::SetFacing(uint32_t time, float facing) {
  float old = m_facing;
  // Differences below kEpsilon20 count as no change, so repeated commands with the same facing
  // don't re-anchor.
  if (std::fabs(facing - m_facing) >= kEpsilon20) {
    m_facing = facing;
    // In a fall the new facing is stored without new anchors, in keeping with the rule that a fall
    // keeps its horizontal motion.
    if (!IsFalling())
      UpdateAnchors(time);
  }
  // An explicit facing ends a turn in progress, even when the angle was too close to change
  // anything.
  m_moveFlags &= ~MOVEFLAG_MASK_TURNING;
  MovementLogPrintfBoth("0x%016" PRIX64 ": Set Facing (0x%X) at (%g,%g,%g), (%g degrees), changed facing to (%g "
                        "degrees)\n",
                        m_guid, time, m_position.x, m_position.y, m_position.z, old * kDegrees, m_facing * kDegrees);
}

void CMovement::SetPitch(uint32_t time, float pitch) {
  float old = m_pitch;
  // Out of water the given pitch is ignored, yet the pitching bits below are still cleared.
  if (IsSwimming() && std::fabs(pitch - m_pitch) >= kEpsilon20) {
    m_pitch = pitch;
    UpdateAnchors(time);
  }
  m_moveFlags &= ~MOVEFLAG_MASK_PITCHING;
  MovementLogPrintfBoth("0x%016" PRIX64 ": Set Pitch (0x%X) at (%g,%g,%g), (%g degrees), changed facing to (%g "
                        "degrees)\n",
                        m_guid, time, m_position.x, m_position.y, m_position.z, old * kDegrees, m_pitch * kDegrees);
}

// ---- water, teleports and halts ------------------------------------------------------------------
void CMovement::SwimStart(uint32_t time) {
  UpdateAnchors(time);
  m_moveFlags |= MOVEFLAG_SWIMMING | MOVEFLAG_SPEED_DIRTY;
  MovementLogPrintfBoth("0x%016" PRIX64 ": Swim start (0x%X) from (%g,%g,%g), (%g)\n", m_guid, time, m_position.x,
                        m_position.y, m_position.z, m_facing);
  // Entering water ends a fall: the mover lands and the starts and stops that waited for the
  // landing are carried out.
  SettleOnGround(time);
}

void CMovement::SwimStop(uint32_t time) {
  UpdateAnchors(time);
  // Clears bits 0x20000C0 and keeps the translation bits, so a mover that swam forward leaves the
  // water still going forward.
  m_moveFlags   = (m_moveFlags & 0xFDFFFF3Fu) | MOVEFLAG_SPEED_DIRTY;
  // Pitch has no use out of water. Both the anchor's and the current value are zeroed before
  // UpdateDirection, so that no old tilt is left in the direction.
  m_anchorPitch = 0.0f;
  m_pitch       = 0.0f;
  UpdateDirection();
  MovementLogPrintfBoth("0x%016" PRIX64 ": Swim stop (0x%X) from (%g,%g,%g), (%g)\n", m_guid, time, m_position.x,
                        m_position.y, m_position.z, m_facing);
  // Comes last, so the fall starts from the flags and direction of a mover that has left the
  // water.
  StartFall(time);
}

void CMovement::Teleport(uint32_t time, const C3Vector& position, float facing) {
  // Logged first because the next lines overwrite the old position and facing that it prints.
  MovementLogPrintf("0x%016" PRIX64 ": Teleporting (0x%X) from (%g,%g,%g) (%g) to (%g,%g,%g)\n", m_guid, time,
                    m_position.x, m_position.y, m_position.z, m_facing, position.x, position.y, position.z);
  m_position = position;
  m_facing   = facing;
  m_pitch    = 0.0f;
  SetTransport(0);   // the stored position is taken as the transport's and carried out of it
  UpdateAnchors(time);
  // Clears bits 0x20310FF, among them the whole low byte, so motion from before the teleport
  // doesn't go on at the new place.
  m_moveFlags = (m_moveFlags & 0xFDFCEF00u) | MOVEFLAG_SPEED_DIRTY;
  // The spline is only marked as ended here, not freed; TeleportLocal frees it beforehand.
  if (m_spline && !(m_spline->flags & MOVESPLINE_ENDED))
    m_spline->flags |= MOVESPLINE_ENDED;
  // A levitating mover stays at the given height: no fall is started, and the hook below isn't
  // called.
  if (m_moveFlags & MOVEFLAG_LEVITATE)
    return;
  m_moveFlags |= MOVEFLAG_FALLING;
  // The fall is measured from the destination, not from where the mover was.
  m_fallStartTime      = time;
  m_fallStartElevation = position.z;
  MovementFallLogPrintf("0x%016" PRIX64 ": Started to fall from teleport at (0x%08X) from (%g elevation)\n", m_guid,
                        time, position.z);
  if (Hooks().onMoverUpdate)
    Hooks().onMoverUpdate(time, m_guid);
}

void CMovement::Halt(uint32_t time) {
  // On the ground the motion bits stay as they are and one flag marks the halt; the rest of the
  // method is for a falling mover.
  if (!IsFalling()) {
    m_moveFlags |= MOVEFLAG_HALTED;
    return;
  }
  // Horizontal motion stops at once, but its directions are saved as pending starts for the
  // landing. This must precede the clearing below, which would lose them. A stop already pending
  // means the motion isn't to resume: falling forward and strafing left with a move stop waiting,
  // only the left strafe is saved.
  if (!(m_moveFlags & MOVEFLAG_PENDING_STOP)) {
    if (m_moveFlags & MOVEFLAG_FORWARD)
      m_moveFlags |= MOVEFLAG_PENDING_FORWARD;
    if (m_moveFlags & MOVEFLAG_BACKWARD)
      m_moveFlags |= MOVEFLAG_PENDING_BACKWARD;
  }
  if (!(m_moveFlags & MOVEFLAG_PENDING_STRAFE_STOP)) {
    if (m_moveFlags & MOVEFLAG_STRAFE_LEFT)
      m_moveFlags |= MOVEFLAG_PENDING_STRAFE_LEFT;
    if (m_moveFlags & MOVEFLAG_STRAFE_RIGHT)
      m_moveFlags |= MOVEFLAG_PENDING_STRAFE_RIGHT;
  }
  // The mask combines those of MoveStopNow and StrafeStopNow: 0xFFFEEFFC & 0xFFFDEFF3 is
  // 0xFFFCEFF0.
  m_moveFlags = (m_moveFlags & 0xFFFCEFF0u) | MOVEFLAG_SPEED_DIRTY;
  UpdateAnchors(time);
  MovementLogPrintfBoth("0x%016" PRIX64 ": Unit halted (0x%X) at (%g,%g,%g), (%g degrees)\n", m_guid, time,
                        m_position.x, m_position.y, m_position.z, m_facing * kDegrees);
}

void CMovement::SettleOnGround(uint32_t time) {
  // Taken before Land and the pending moves alter the flags, so that NotifyMoveChanges is given
  // the state before the landing.
  uint32_t before = m_moveFlags;
  Land();
  ExecutePendingMoves(time);
  NotifyMoveChanges(time, 0, before, 0);
}

// ---- the local mover's forms ---------------------------------------------------------------------
void CMovement::SwimStartLocal(uint32_t time) {
  SwimStart(time);
  CMovementGlobals* g = MovementGlobals();
  // The local mover is released only if it is this one, has no translation left and no events are
  // queued; otherwise it is still needed.
  if (g && !(m_moveFlags & MOVEFLAG_MASK_TRANSLATE) && g->m_localMover == this && g->m_events.IsEmpty())
    g->m_localMover = nullptr;
}

void CMovement::SwimStopLocal(uint32_t time) {
  // Taken off the mover list before it becomes the local mover below; ToggleLevitateLocal uses the
  // same order.
  RemoveFromMoverList();
  SwimStop(time);
  if (CMovementGlobals* g = MovementGlobals())
    g->m_localMover = this;
}

void CMovement::TeleportLocal(const C3Vector& position, float facing) {
  FreeSpline();
  Teleport(MovementCurrentTime(), position, facing);
  // The teleport may have started a fall, which has to be advanced by the local mover's updates.
  if (CMovementGlobals* g = MovementGlobals())
    g->m_localMover = this;
}

// ---- levitation ----------------------------------------------------------------------------------
void CMovement::ApplyLevitate() {
  uint32_t now = MovementCurrentTime();
  // A flying spline holds the mover up just as levitation does, so a fall starts only when neither
  // applies.
  if (!(m_moveFlags & MOVEFLAG_LEVITATE) && !IsFlyingSpline()) {
    StartFall(now);
    AddToMoverList();
    return;
  }
  SettleOnGround(now);
  UpdateMoverList();
}

void CMovement::SetLevitate(int clear) {
  UpdateAnchors(MovementCurrentTime());
  // The argument is inverted: nonzero takes levitation away, 0 grants it.
  m_moveFlags = clear ? m_moveFlags & ~MOVEFLAG_LEVITATE : m_moveFlags | MOVEFLAG_LEVITATE;
  ApplyLevitate();
}

void CMovement::ToggleLevitateLocal() {
  RemoveFromMoverList();
  uint32_t now = MovementCurrentTime();
  UpdateAnchors(now);
  // Flipped before the test below, which therefore sees the new state.
  m_moveFlags ^= MOVEFLAG_LEVITATE;
  CMovementGlobals* g = MovementGlobals();
  if ((m_moveFlags & MOVEFLAG_LEVITATE) || IsFlyingSpline()) {
    SettleOnGround(now);
    // Same condition as in SwimStartLocal: a mover now held up and idle gives up the local slot.
    if (g && !(m_moveFlags & MOVEFLAG_MASK_TRANSLATE) && g->m_localMover == this && g->m_events.IsEmpty())
      g->m_localMover = nullptr;
    return;
  }
  StartFall(now);
  if (g)
    g->m_localMover = this;
}

// ---- remote entry points -------------------------------------------------------------------------
namespace {
// Keeps a mover listed while any stepped bit remains, so ending one kind of motion doesn't cut off
// another.
void LeaveWhenIdle(CMovement* m) {
  if (!(m->m_moveFlags & MOVEFLAG_MASK_STEPPED))
    m->RemoveFromMoverList();
}
}  // namespace

int CMovement::OnMoveStart(int forward) {
  int r = MoveStart(MovementCurrentTime(), forward);
  // A start that is pending returns 0 and leaves the list alone.
  if (r)
    AddToMoverList();
  return r;
}

int CMovement::OnStrafeStart(int left) {
  int r = StrafeStart(MovementCurrentTime(), left);
  if (r)
    AddToMoverList();
  return r;
}

int CMovement::OnJump() {
  // A jump in mid-air is refused here, so falling movers get 0.
  int r = JumpIfNotFalling(MovementCurrentTime());
  if (r)
    AddToMoverList();
  return r;
}

// Takes the caller's time, where the other entry points here read the current time or call one
// that does.
void CMovement::OnStartFall(uint32_t time) {
  StartFall(time);
  AddToMoverList();
}

int CMovement::OnMoveStop() {
  if (!MoveStop(MovementCurrentTime()))
    return 0;
  // Returns 0 although the stop took effect, because the mover still strafes. A result of 1 thus
  // means that neither axis is in motion.
  if (IsStrafing())
    return 0;
  LeaveWhenIdle(this);
  return 1;
}

int CMovement::OnStrafeStop() {
  if (!StrafeStop(MovementCurrentTime()))
    return 0;
  // The counterpart of the check in OnMoveStop: whichever axis stops last answers 1.
  if (IsMoving())
    return 0;
  LeaveWhenIdle(this);
  return 1;
}

void CMovement::OnTurnStart(int left) {
  TurnStart(MovementCurrentTime(), left);
  AddToMoverList();
}

void CMovement::OnTurnStop() {
  TurnStop(MovementCurrentTime());
  LeaveWhenIdle(this);
}

void CMovement::OnPitchStart(int up) {
  PitchStart(MovementCurrentTime(), up);
  // PitchStart may have done nothing and gives no result, so the mover isn't added outright as in
  // OnTurnStart.
  UpdateMoverList();
}

void CMovement::OnPitchStop() {
  PitchStop(MovementCurrentTime());
  LeaveWhenIdle(this);
}

void CMovement::OnSwimStart() {
  SwimStart(MovementCurrentTime());
  UpdateMoverList();
}

void CMovement::OnSwimStop() {
  SwimStop(MovementCurrentTime());
  UpdateMoverList();
}

void CMovement::OnSetRunMode(int run) { SetRunMode(MovementCurrentTime(), run); }

void CMovement::OnSetFacing(float worldFacing) {
  float facing = worldFacing;
  // On a transport the stored facing is relative to it: world 3.0 on a transport facing 1.0 is
  // stored as 2.0. The wrap handles differences that leave the range.
  if (m_transportGUID && Hooks().transportGetFacing)
    facing = MovementWrapFacing(worldFacing - Hooks().transportGetFacing(m_transportGUID));
  SetFacing(MovementCurrentTime(), facing);
  // SetFacing has ended any turn, which may have been the last reason to stay listed.
  LeaveWhenIdle(this);
}

void CMovement::OnSetPitch(float pitch) {
  SetPitch(MovementCurrentTime(), pitch);
  LeaveWhenIdle(this);
}

void CMovement::OnTeleport(const C3Vector& position, float facing) {
  // Events queued before the teleport are dropped first, so they aren't applied at the new
  // position.
  ClearLocalEvents();
  Teleport(MovementCurrentTime(), position, facing);
  UpdateMoverList();
}
