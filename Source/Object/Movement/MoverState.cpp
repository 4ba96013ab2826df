// The mover's fields, speeds, collision box, saved state and transport frame.
#include "Object/Movement/MovementInt.h"

#include "Quillan/C44Matrix.h"
#include "YErr.h"
#include "YMem.h"

#include <cmath>
#include <cstring>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using namespace movement;

namespace {

// Gives the raw bit pattern of a float, which the assertion report prints beside the rounded %g
// text so that two nearly equal values can be told apart.
uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

// Without the hook the result is a default-constructed matrix.
C34Matrix TransportMatrix(uint64_t guid) {
  C34Matrix m;
  if (Hooks().transportGetMatrix)
    Hooks().transportGetMatrix(&m, guid);
  return m;
}

float TransportFacing(uint64_t guid) { return Hooks().transportGetFacing ? Hooks().transportGetFacing(guid) : 0.0f; }

}  // namespace

// ---- geometry ------------------------------------------------------------------------------------
float MovementWrapFacing(float facing) {
  // At most one turn is taken off or added, so the input must lie within one turn of the range:
  // 7.0 becomes about 0.717 and -1.0 about 5.283, but 14.0 would still be above a full turn. A
  // facing of exactly one turn is kept.
  if (facing > (float)kTwoPi)
    return (float)((double)facing - kTwoPi);
  if (facing < 0.0f)
    return (float)((double)facing + kTwoPi);
  return facing;
}

float MovementGetFacing(const C3Vector& from, const C3Vector& to) {
  float dx = to.x - from.x, dy = to.y - from.y;
  // With almost no x difference the answer depends on the sign of dy alone: from (0,0) to (0,-5)
  // gives about 4.712, and two equal points give a quarter turn.
  if (std::fabs(dx) < kEpsilon22) {
    uint32_t threeHalves = 0x4096CBE4;
    float    f;
    memcpy(&f, &threeHalves, 4);
    return dy < 0.0f ? f : (float)kHalfPi;
  }
  if (std::fabs(dy) < kEpsilon22)
    return to.x < from.x ? (float)kPi : 0.0f;
  // This keeps the range of atan2, so a target with a smaller y gives a negative angle: from (0,0)
  // to (1,-1) is about -0.785, not 5.498.
  return (float)std::atan2((double)dy, (double)dx);
}

// ---- life ----------------------------------------------------------------------------------------
CMovement::CMovement(const C3Vector& position, float facing, uint64_t ownerGUID)
    : m_position(position), m_facing(facing), m_pitch(0.0f), m_groundNormal(0.0f, 0.0f, 1.0f), m_guid(ownerGUID),
      m_transportGUID(0), m_moveFlags(MOVEFLAG_SPEED_DIRTY), m_anchorPosition(position), m_anchorFacing(facing),
      m_anchorPitch(0.0f), m_moveStartTime(0), m_direction(0.0f), m_cosAnchorFacing(1.0f), m_sinAnchorFacing(0.0f),
      m_cosAnchorPitch(1.0f), m_sinAnchorPitch(0.0f), m_slideDirection(0.0f), m_lastSentSlideDirection(0.0f),
      m_fallStartTime(0), m_fallStartElevation(0.0f), m_currentSpeed(0.0f), m_walkSpeed(0.0f), m_runSpeed(0.0f),
      m_swimSpeed(0.0f), m_turnRate(0.0f), m_collisionHalfWidth(1.0f / 3.0f), m_collisionHeight(2.0277777f),
      m_stepHeight(1.0f), m_verticalSpeed(0.0f), m_spline(nullptr), m_swimLevel(0.0f) {
  // Replaces the placeholder sines and cosines of the initializer list with those of the starting
  // facing and fills m_direction.
  UpdateDirection();
}

// A local mover that follows a spline (from the active player's record) is freed like any other.
CMovement::~CMovement() {
  // The globals hold a plain pointer to the local mover, so it has to be cleared here or it would
  // outlive the object.
  if (CMovementGlobals* g = MovementGlobals(); g && g->m_localMover == this) {
    ClearLocalEvents();
    g->m_localMover = nullptr;
  }
  FreeSpline();
  m_transportLink.Unlink();
  RemoveFromMoverList();
  m_moverLink.Unlink();
}

// Reports the mover in world coordinates, so a rider's place does not depend on where its
// transport happens to be.
void CMovement::AssertFailed(const char* expression, const char* file, int line) const {
  C3Vector world;
  LocalToWorld(&world);
  float facing = LocalToWorldFacing();
  YErrReportErrorFmt(YERR_ASSERTION, file, line, 0, 1,
                     "\"%s\", guid (0x%016" PRIX64 ") loc (%g, %g, %g) facing (%g degrees)\n(0x%08X, 0x%08X, 0x%08X) (0x%08X)",
                     expression, m_guid, world.x, world.y, world.z, facing * kDegrees, FloatBits(world.x),
                     FloatBits(world.y), FloatBits(world.z), FloatBits(facing));
}

// ---- anchors -------------------------------------------------------------------------------------
void CMovement::UpdateAnchors(uint32_t time) {
  // The anchors record where the present stretch of motion began, and the start time belongs to
  // them: the four values are replaced together so that no elapsed time is measured against an
  // older place.
  m_anchorPosition = m_position;
  m_anchorFacing   = m_facing;
  m_anchorPitch    = m_pitch;
  m_moveStartTime  = time;
  m_moveFlags |= MOVEFLAG_TIME_VALID;
  // Must follow the anchor assignments, because the direction is worked out from the anchor facing
  // and pitch and not from the current ones.
  UpdateDirection();
  MovementFallLogPrintf("0x%016" PRIX64 ": setting move start time (0x%08X)\n", m_guid, time);
  MovementLogPrintf("0x%016" PRIX64 ": Updating Anchors (0x%X): position(%g,%g) facing(%g degrees) direction(%g,%g,%g)\n",
                    m_guid, time, m_anchorPosition.x, m_anchorPosition.y, m_anchorFacing * kDegrees, m_direction.x,
                    m_direction.y, m_direction.z);
}

void CMovement::UpdateDirection() {
  // Most updates keep the facing (a heartbeat, a stop): its sine and cosine are kept with it.
  uint32_t bits;
  // Bits are compared instead of floats, so an unchanged NaN also counts as the same facing and is
  // not worked out again.
  memcpy(&bits, &m_anchorFacing, sizeof(bits));
  if (bits != m_trigFacingBits) {
    m_trigFacingBits = bits;
    m_trigCos        = (float)std::cos((double)m_anchorFacing);
    m_trigSin        = (float)std::sin((double)m_anchorFacing);
  }
  // Copied even when the facing is unchanged: RestoreState writes these two members directly and
  // leaves the kept pair alone, so they may differ from it.
  m_cosAnchorFacing = m_trigCos;
  m_sinAnchorFacing = m_trigSin;
  // A pitch near zero counts as level, which gives an exact z of 0 and skips two trigonometric
  // calls.
  if (std::fabs(m_anchorPitch) < kEpsilon20) {
    m_cosAnchorPitch = 1.0f;
    m_sinAnchorPitch = 0.0f;
    m_direction      = C3Vector(m_cosAnchorFacing, m_sinAnchorFacing, 0.0f);
    return;
  }
  m_cosAnchorPitch = (float)std::cos((double)m_anchorPitch);
  m_sinAnchorPitch = (float)std::sin((double)m_anchorPitch);
  // Unit vector from the two angles: facing 0 with a pitch of 30 degrees gives about (0.866, 0,
  // 0.5).
  m_direction      = C3Vector(m_cosAnchorPitch * m_cosAnchorFacing, m_cosAnchorPitch * m_sinAnchorFacing, m_sinAnchorPitch);
}

// ---- speeds --------------------------------------------------------------------------------------
int CMovement::SetSpeed(float* field, float value, const char* what, bool dirty) {
  // Zero, infinite and NaN values are refused and the old speed stays. The result is 1 only when
  // the field has changed.
  if (!std::isfinite(value) || std::fabs(value) < kEpsilon22) {
    MovementLogPrintf("0x%016" PRIX64 ": Refused %s (%g)\n", m_guid, what, value);
    return 0;
  }
  // A repeat of the held value ends here, before the anchors and the start time are touched.
  if (std::fabs(value - *field) < kEpsilon22)
    return 0;
  MovementLogPrintf("0x%016" PRIX64 ": Changing %s from (%g) to (%g) (0x%X)\n", m_guid, what, *field, value,
                    m_moveStartTime);
  *field = value;
  // The turn rate passes false, since m_currentSpeed is never worked out from it.
  if (dirty)
    m_moveFlags |= MOVEFLAG_SPEED_DIRTY;
  // Begins a new stretch of motion at the present position and time, so that the new speed is not
  // applied to time already spent at the old one.
  UpdateAnchors(MovementCurrentTime());
  return 1;
}

int CMovement::SetRunSpeed(float speed) { return SetSpeed(&m_runSpeed, speed, "run speed", true); }
int CMovement::SetWalkSpeed(float speed) { return SetSpeed(&m_walkSpeed, speed, "walk speed", true); }
int CMovement::SetSwimSpeed(float speed) { return SetSpeed(&m_swimSpeed, speed, "swim speed", true); }
int CMovement::SetTurnRate(float rate) { return SetSpeed(&m_turnRate, rate, "turn rate", false); }

// The speed is worked out on demand: setters and status changes only set the dirty flag. It is
// cleared even when UpdateCurrentSpeed leaves the value alone in a fall, so that value then holds
// until the flag is set again.
float CMovement::GetCurrentSpeed() {
  if (m_moveFlags & MOVEFLAG_SPEED_DIRTY) {
    UpdateCurrentSpeed();
    m_moveFlags &= ~MOVEFLAG_SPEED_DIRTY;
  }
  return m_currentSpeed;
}

void CMovement::UpdateCurrentSpeed() {
  // A falling mover keeps the speed it had. MOVEFLAG_FALL_MOTION lifts this for one calculation,
  // as the ordinary path below clears it again.
  if ((m_moveFlags & MOVEFLAG_FALLING) && !(m_moveFlags & MOVEFLAG_FALL_MOTION))
    return;
  if (!(m_moveFlags & MOVEFLAG_MASK_TRANSLATE)) {
    m_currentSpeed = 0.0f;
    MovementLogPrintf("0x%016" PRIX64 ": Updating current speed to zero\n", m_guid);
    return;
  }
  if (IsSplineMover() && IsSpline()) {
    // Length over duration times 1000 gives units per second for a duration in milliseconds: a
    // path of 35 over 5000 is a speed of 7. A duration of 0 gives 0 instead of a division by zero.
    m_currentSpeed = m_spline->duration
                         ? (float)((double)m_spline->path.Length() / (double)m_spline->duration * 1000.0)
                         : 0.0f;
    MovementLogPrintf("0x%016" PRIX64 ": Updating spline mover's current speed to (%g)\n", m_guid, m_currentSpeed);
    return;
  }
  float speed = IsSwimming() ? m_swimSpeed : m_runSpeed;
  uint32_t slower = IsSwimming() ? 0x2000010Eu : 0x20000102u;
  // The slower flags limit the speed to the walk speed but never raise it: a run speed of 7 with a
  // walk speed of 2.5 gives 2.5, while a run speed of 2 stays 2.
  if ((m_moveFlags & slower) && !(speed < m_walkSpeed))
    speed = m_walkSpeed;
  m_currentSpeed = speed;
  m_moveFlags &= ~MOVEFLAG_FALL_MOTION;
  MovementLogPrintf("0x%016" PRIX64 ": Updating current speed to (%g)\n", m_guid, m_currentSpeed);
}

float CMovement::GetCurrentTurnRate() const {
  // Left is positive, matching a facing that grows counterclockwise, and it wins when both bits
  // are set. A rate of 3.0 turns at 2.25 while a MOVEFLAG_MASK_TRANSFALL bit is set.
  float rate = (m_moveFlags & MOVEFLAG_TURN_LEFT) ? m_turnRate : (m_moveFlags & MOVEFLAG_TURN_RIGHT) ? -m_turnRate : 0.0f;
  return (m_moveFlags & MOVEFLAG_MASK_TRANSFALL) ? rate * 0.75f : rate;
}

float CMovement::GetCurrentPitchRate() const {
  // Pitching has no rate of its own: it shares the turn rate and its three-quarter factor, with up
  // taking precedence over down.
  float rate = (m_moveFlags & MOVEFLAG_PITCH_UP) ? m_turnRate : (m_moveFlags & MOVEFLAG_PITCH_DOWN) ? -m_turnRate : 0.0f;
  return (m_moveFlags & MOVEFLAG_MASK_TRANSFALL) ? rate * 0.75f : rate;
}

// The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
// present time of 0x10 give 32.
uint32_t CMovement::GetFallTime() const { return IsFalling() ? MovementCurrentTime() - m_fallStartTime : 0; }

int CMovement::SetCollisionBox(const NQuillan::CAaBox& box, float scale) {
  // Only the x and z extents count; the depth along y is ignored. A scale or extent near zero is
  // refused with 0 and leaves the three stored sizes unchanged.
  float dx = box.max.x - box.min.x, dz = box.max.z - box.min.z;
  if (std::fabs(scale) < kEpsilon20 || std::fabs(dx) < kEpsilon20 || std::fabs(dz) < kEpsilon20)
    return 0;
  m_stepHeight         = scale;
  m_collisionHalfWidth = dx * scale * 0.5f;
  m_collisionHeight    = dz * scale;
  // Keeps the half width at or below about 0.54 of the step height, 0.5407162 being the inverse of
  // 1.849399. With a scale of 1, a box 2 wide is cut from 1.0 to 0.5407, and one 1 wide keeps its
  // 0.5.
  if (1.849399 * m_collisionHalfWidth > scale)
    m_collisionHalfWidth = scale * 0.5407162f;
  return 1;
}

// ---- saved state ---------------------------------------------------------------------------------
void CMovement::SaveState(CMovementState* s) const {
  *s = CMovementState{m_position,       m_facing,          m_pitch,           m_moveFlags,       m_anchorPosition,
                      m_anchorFacing,   m_anchorPitch,     m_moveStartTime,   m_direction,       m_cosAnchorFacing,
                      m_sinAnchorFacing, m_cosAnchorPitch, m_sinAnchorPitch,  m_slideDirection,  m_fallStartTime,
                      m_fallStartElevation, m_verticalSpeed};
}

// The saved state has no transport GUID, so it must be restored in the transport frame it was
// saved in; otherwise its positions and facings would be read in the wrong frame.
void CMovement::RestoreState(const CMovementState& s) {
  m_position           = s.position;
  m_facing             = s.facing;
  m_pitch              = s.pitch;
  // The current speed is not part of the saved state, so it is marked for a new calculation from
  // the restored flags.
  m_moveFlags          = s.moveFlags | MOVEFLAG_SPEED_DIRTY;
  m_anchorPosition     = s.anchorPosition;
  m_anchorFacing       = s.anchorFacing;
  m_anchorPitch        = s.anchorPitch;
  m_moveStartTime      = s.moveStartTime;
  m_direction          = s.direction;
  m_cosAnchorFacing    = s.cosAnchorFacing;
  m_sinAnchorFacing    = s.sinAnchorFacing;
  m_cosAnchorPitch     = s.cosAnchorPitch;
  m_sinAnchorPitch     = s.sinAnchorPitch;
  m_slideDirection     = s.slideDirection;
  m_fallStartTime      = s.fallStartTime;
  m_fallStartElevation = s.fallStartElevation;
  m_verticalSpeed      = s.verticalSpeed;
  MovementFallLogPrintf("0x%016" PRIX64 ": restoring move state (0x%08X)\n", m_guid, m_moveStartTime);
}

// ---- the transport frame -------------------------------------------------------------------------
void CMovement::LocalToWorld(C3Vector* out) const { LocalToWorld(out, m_position); }

// Positions are relative to the transport while a transport GUID is set and are world positions
// otherwise.
void CMovement::LocalToWorld(C3Vector* out, const C3Vector& position) const {
  *out = m_transportGUID ? position * TransportMatrix(m_transportGUID) : position;
}

float CMovement::LocalToWorldFacing(float facing) const {
  if (!m_transportGUID)
    return facing;
  // The sum of two facings within one turn is below two turns, which a single wrap can bring back.
  return MovementWrapFacing(facing + TransportFacing(m_transportGUID));
}

// Changes the frame of the stored coordinates while the mover stays where it is in the world.
// Returns 1 only when the transport has changed.
int CMovement::SetTransport(uint64_t guid) {
  if (guid == m_transportGUID)
    return 0;
  // Checked before anything is altered, so a refused GUID leaves the mover on its current
  // transport. Without the hook every boarding is refused.
  if (guid && !(Hooks().transportIsTransport && Hooks().transportIsTransport(guid)))
    return 0;
  // World coordinates are the common ground between two transports. With unturned ones at
  // (100,50,0) and (90,50,0), a local (3,0,0) becomes (103,50,0) here and (13,0,0) on the second.
  if (m_transportGUID) {   // leave the current one first, also when hopping to another
    C34Matrix m        = TransportMatrix(m_transportGUID);
    float     f        = TransportFacing(m_transportGUID);
    m_position         = m_position * m;
    m_anchorPosition   = m_anchorPosition * m;
    m_facing           = MovementWrapFacing(m_facing + f);
    m_anchorFacing     = MovementWrapFacing(m_anchorFacing + f);
    // An elevation has no x and y to go with it, so it takes one factor and one offset of the
    // matrix instead of the full product. It must change frame too, or it could not be compared
    // with the converted z.
    m_fallStartElevation = m.c2 * m_fallStartElevation + m.d2;
    m_transportLink.Unlink();
    m_transportGUID = 0;
  }
  if (guid) {
    C34Matrix inv      = TransportMatrix(guid).AffineInverse();
    float     f        = TransportFacing(guid);
    m_position         = m_position * inv;
    m_anchorPosition   = m_anchorPosition * inv;
    m_facing           = MovementWrapFacing(m_facing - f);
    m_anchorFacing     = MovementWrapFacing(m_anchorFacing - f);
    m_fallStartElevation = inv.c2 * m_fallStartElevation + inv.d2;
    // The hook runs with the position already local but with m_transportGUID still 0; the GUID is
    // set only after it returns.
    if (Hooks().transportAddPassenger)
      Hooks().transportAddPassenger(this, guid);
  }
  m_transportGUID = guid;
  // The anchor facing may have turned with the frame, so the direction has to be worked out again.
  UpdateDirection();
  // The camera and the heartbeat come last, when position, facing and GUID agree on the new frame.
  // On leaving, the camera is given GUID 0.
  if (IsLocalMover()) {
    if (Hooks().setCameraTransport)
      Hooks().setCameraTransport(guid);
    if (Hooks().sendActiveMoverMessage)
      Hooks().sendActiveMoverMessage(MSG_MOVE_HEARTBEAT, m_guid);
  }
  return 1;
}

int CMovement::SetTransportChecked(uint64_t guid) {
  // Holds back only a plain departure, while the transport still contains the mover's local
  // position. Boarding and changing transports go straight to SetTransport.
  if (!guid && m_transportGUID && Hooks().transportContainsPoint &&
      Hooks().transportContainsPoint(m_position, m_transportGUID))
    return 0;
  return SetTransport(guid);
}
