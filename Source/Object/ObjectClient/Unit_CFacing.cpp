// CGUnit_C: facing, turning and look-at. Each unit keeps a smoothed target facing, a displayed
// facing that lags it while the spine and head twist toward it, the strafe twist, and a head
// that follows the unit's target within 40 degrees. Main thread only.
#include "Object/ObjectClient/UnitInt.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"

#include <cmath>

using NQuillan::C3Vector;

namespace {

constexpr double   kPi           = 3.141592653589793;
constexpr double   kTwoPi        = 6.283185307179586;
// In radians, about 0.57 degrees: a remaining gap this small ends the smoothing in
// UpdateTargetFacing.
constexpr float    kSnap         = 0.01f;
constexpr float    kZero         = 2.3841858e-7f;
constexpr float    kTwistLimit   = 0.6981317f;
constexpr float    kSpineShare   = 0.25f;
// The cosine of 40 degrees, so LookAt can compare a dot product without working out the angle.
constexpr float    kLookCos      = 0.76604f;
constexpr uint32_t BONE_SPINEHIGH = 5;
constexpr uint32_t BONE_HEAD     = 6;
constexpr uint32_t UNITDISP_HELD_FACING = 0x1;
constexpr uint32_t UNITANIM_TURN_MOUSE  = 0x8;
constexpr uint32_t UNITANIM_TURN_KEYS   = 0x10;
constexpr uint32_t UNITANIM_LOOKING     = 0x1000;

uint32_t Now() { return OsGetAsyncTimeMs(); }

// Brings an angle into [0, 2pi) as a float; a value that isn't finite becomes 0. The range is
// tested again after narrowing because a double just under 2pi can round up to (float)kTwoPi,
// which has to come out as 0.
float Wrap(double f) {
  if (!std::isfinite(f))
    return 0.0f;
  // Facings already in one turn are the common case: no division for them.
  if (f >= 0.0 && f < kTwoPi && (float)f < (float)kTwoPi)
    return (float)f;
  double r = std::fmod(f, kTwoPi);
  if (r < 0.0)
    r += kTwoPi;
  float out = (float)r;
  return out >= (float)kTwoPi ? 0.0f : out;
}

// Into [-pi, pi].
double WrapSigned(double d) {
  // Within one full turn a single correction is enough, so fmod is kept for larger values. A
  // difference of 0.1 - 6.2 = -6.1 becomes about 0.18, the short way round.
  double r = d >= -kTwoPi && d <= kTwoPi ? d : std::fmod(d, kTwoPi);
  if (r > kPi)
    r -= kTwoPi;
  else if (r < -kPi)
    r += kTwoPi;
  return r;
}

bool IsStrafeState(int32_t state) { return state >= ANIM_STATE_STRAFE_WALK_LEFT && state <= ANIM_STATE_DIAG_BACKWARDS_RIGHT; }
bool IsTurnState(int32_t state) { return state == ANIM_STATE_TURNING_LEFT || state == ANIM_STATE_TURNING_RIGHT; }

void Twist(HMODEL model, uint32_t bone, float angle) {
  ModelSetBoneLookAtDirection(model, bone, C3Vector(std::cos(angle), std::sin(angle), 0.0f));
}

}  // namespace

// Zeroing the history makes the next smoothed step start a new average. m_displayedFacing is left
// alone, so UpdateTurn still has to bring the body round.
void CGUnit_C::ResetFacing(float facing) {
  m_targetFacing = Wrap(facing);
  for (float& h : m_facingHistory)
    h = 0.0f;
}

float CGUnit_C::GetRenderFacing() {
  return Wrap((double)m_movement.LocalToWorldFacing(m_displayedFacing));
}

// ---- the target facing ---------------------------------------------------------------------------------
float CGUnit_C::WantedFacing() {
  const uint32_t motion = m_movement.m_moveFlags;
  // The order of these tests is the priority. A unit that is moving, seated or in an emote state
  // keeps its movement facing, whatever it has as a target.
  if ((motion & MOVEFLAG_MASK_TRANSLATE) || IsSeatedAnimState() || m_unit->words[UF_EMOTE_STATE])
    return m_movement.m_facing;
  if (m_displayFlags & UNITDISP_HELD_FACING)
    return m_storedFacing;
  if (IsA(TYPE_PLAYER) && (GetUnitFlags() & UNIT_FLAG_PVP))
    return m_movement.m_facing;
  // The attack target comes before the facing target. With neither, a unit that the local player
  // has targeted turns to the active player. No target, itself as target, or a target without a
  // position falls back to the movement facing.
  uint64_t target = 0;
  if (m_attackTarget && !(GetUnitFlags() & UNIT_FLAG_KEEPS_TARGET_OUT))
    target = m_attackTarget;
  else if (uint64_t facing = GetFacingTargetGUID())
    target = facing;
  else if (CGGameUI::GetTargetGUID() == GetGUID())
    target = ClntObjMgrGetActivePlayer();
  C3Vector at, to;
  if (!target || target == GetGUID() || !GetPositionOf(target, &to))
    return m_movement.m_facing;
  GetPosition(&at);
  return MovementGetFacing(at, to);
}

void CGUnit_C::UpdateTargetFacing() { UpdateTargetFacing(IsMovedByThisClient()); }

void CGUnit_C::UpdateTargetFacing(bool movedHere) {
  // A unit moved by this client takes its facing unsmoothed, so input shows without lag. Both turn
  // flags follow the movement flags here; UpdateTurn reads them to choose between twisting and
  // turning.
  if (movedHere) {
    m_targetFacing = m_movement.m_facing;
    bool turning   = m_movement.m_moveFlags & MOVEFLAG_MASK_TURNING;
    m_animFlags    = turning ? m_animFlags | UNITANIM_TURN_MOUSE | UNITANIM_TURN_KEYS
                             : m_animFlags & ~(UNITANIM_TURN_MOUSE | UNITANIM_TURN_KEYS);
    return;
  }
  const float wanted = WantedFacing();
  double      g      = WrapSigned((double)wanted - m_targetFacing);
  // The smoothing halves the gap and would never quite arrive, so the last bit is snapped. Zero in
  // the first history slot means that no average is running.
  if (std::fabs(g) <= kSnap) {
    m_targetFacing     = Wrap(wanted);
    m_facingHistory[0] = 0.0f;
    return;
  }
  // When the gap changes sign the unit must turn the other way; the old gaps would only pull
  // against that, so the average starts again.
  if (m_facingHistory[0] != 0.0f && (m_facingHistory[0] < 0.0f) != (g < 0.0))
    m_facingHistory[0] = 0.0f;
  // The first gap fills all four slots, so the mean equals it and the first step is half the gap:
  // 1.0 gives a step of 0.5.
  if (m_facingHistory[0] == 0.0f) {
    for (float& h : m_facingHistory)
      h = (float)g;
  } else {
    for (uint32_t i = 3; i > 0; --i)
      m_facingHistory[i] = m_facingHistory[i - 1];
    m_facingHistory[0] = (float)g;
    // The mean is used when it has the gap's sign and is smaller, which softens a sudden jump.
    // With earlier gaps of 0.2 and a new one of 1.0 the mean is 0.4, and the step is 0.2 instead
    // of 0.5.
    double mean = ((double)m_facingHistory[0] + m_facingHistory[1] + m_facingHistory[2] + m_facingHistory[3]) / 4.0;
    if ((mean < 0.0) == (g < 0.0) && std::fabs(mean) < std::fabs(g))
      g = mean;
  }
  m_targetFacing = Wrap((double)m_targetFacing + g / 2.0);
}

// ---- turning -------------------------------------------------------------------------------------------
int CGUnit_C::CanTurnInPlace() {
  if (m_movement.IsSwimming())
    return 0;
  if (m_attackTarget && !(GetUnitFlags() & UNIT_FLAG_KEEPS_TARGET_OUT))
    return 0;
  if (GetFacingTargetGUID() || GetStandState() != 0)
    return 0;
  return !(State(m_torsoState).flags & ASF_ENDS_TORSO);
}

void CGUnit_C::EndTurnState() {
  // Both the unit flag and the display flag must say mounted before the mount's state is the one
  // tested. Other states are left running.
  bool mounted = (GetUnitFlags() & UNIT_FLAG_MOUNTED) && (m_displayFlags & UNITDISP_MOUNTED);
  if (IsTurnState(mounted ? m_mountState : m_baseState))
    PlayBaseAnim(0);
}

// Most units stand still most frames: their bones are cleared once, not every frame.
void CGUnit_C::ClearTurnTwist(HMODEL model) {
  // m_turnTwisted is also set by ApplyStrafeTwist, so the low spine and head are cleared here
  // after a strafe too.
  if (!model || !m_turnTwisted)
    return;
  ModelClearBoneLookAtDirection(model, BONE_SPINELOW);
  ModelClearBoneLookAtDirection(model, BONE_HEAD);
  m_turnTwisted = false;
}

void CGUnit_C::UpdateTurn() {
  HMODEL model = CharModel();
  // While strafing the bones belong to ApplyStrafeTwist; the body goes straight to the target
  // facing.
  if (IsStrafeState(m_baseState)) {
    m_displayedFacing = m_targetFacing;
    return;
  }
  double d = (double)m_targetFacing - m_displayedFacing;
  if ((m_movement.m_moveFlags & MOVEFLAG_MASK_TRANSFALL) || std::fabs(d) < kZero) {
    ClearTurnTwist(model);
    EndTurnState();
    m_displayedFacing = m_targetFacing;
    return;
  }
  d        = WrapSigned(d);
  double a = std::fabs(d);
  double t = 0.0;
  if (!(m_animFlags & UNITANIM_TURN_MOUSE)) {
    // Without the mouse flag, the time since the movement began covers part of the gap. It is
    // capped at the whole gap, and a start time still ahead counts as 0.
    int32_t since = TickDiff(Now(), m_movement.m_moveStartTime);
    t             = std::min((since > 0 ? since : 0) * 0.001 * m_movement.m_turnRate * 2.0, a);
  }
  double r    = a - t;
  double w    = 0.0;
  double sign = d < 0.0 ? -1.0 : 1.0;
  if (std::fabs(r) < kZero) {
    ClearTurnTwist(model);
  } else {
    r -= t;
    bool   tracking  = GetGUID() == ClntObjMgrGetActivePlayer() && GetTrackedGUID(this);
    // The low spine normally takes a quarter and the head the rest, up to 40 degrees each. When
    // the active player has a tracked object the spine takes it all and the head stays straight.
    double share     = tracking ? 1.0 : kSpineShare;
    double headLimit = tracking ? 0.0 : kTwistLimit;
    double s         = std::min(share * std::max(r, 0.0), (double)kTwistLimit);
    if (model) {
      m_turnTwisted = true;
      Twist(model, BONE_SPINELOW, (float)(sign * s));
      // Only a bone the model has counts as covering part of the gap; without a low spine the head
      // is offered that share as well.
      if (ModelHasBone(model, BONE_SPINELOW))
        w = s;
    }
    double h = std::max(std::min(r - w, headLimit), 0.0);
    if (model) {
      Twist(model, BONE_HEAD, (float)(sign * h));
      if (ModelHasBone(model, BONE_HEAD))
        w += h;
    }
    // What the bones can't cover stays in r. With 0.4 to share, spine 0.1 and head 0.3 leave
    // nothing; with 2.0, spine 0.5 and head 0.698 leave about 0.8.
    r -= w;
  }
  bool turning = false;
  if (CanTurnInPlace())
    turning = ((m_animFlags & UNITANIM_TURN_KEYS) && r > 0.0) ||
              (!(m_animFlags & (UNITANIM_TURN_MOUSE | UNITANIM_TURN_KEYS)) && t != 0.0);
  if (turning) {
    int32_t state = d >= 0.0 ? ANIM_STATE_TURNING_LEFT : ANIM_STATE_TURNING_RIGHT;
    // The turn animation is started on a change of state, not restarted on each update.
    if (m_baseState != state)
      SetBaseAnim(state, 0);
  } else {
    EndTurnState();
  }
  // The body trails the target by exactly the angle the bones show, so body plus twist points at
  // the target facing.
  m_displayedFacing = Wrap((double)m_targetFacing - sign * w);
}

void CGUnit_C::UpdateFacing() {
  // The target facing must be set before UpdateTurn reads it. For a unit moved here that the
  // camera follows, it is copied without touching the turn flags, which UpdateTargetFacing would
  // overwrite.
  const bool movedHere = IsMovedByThisClient();
  if (!movedHere || CGGameUI::GetCurrentObjectTrack() != GetGUID())
    UpdateTargetFacing(movedHere);
  else
    m_targetFacing = m_movement.m_facing;
  UpdateTurn();
}

// ---- strafing ------------------------------------------------------------------------------------------
void CGUnit_C::ApplyStrafeTwist() {
  HMODEL model = CharModel();
  if (!model)
    return;
  m_turnTwisted = true;
  const uint32_t f   = m_movement.m_moveFlags;
  const bool     fwd = f & MOVEFLAG_MASK_MOVING;
  // Directions as unit vectors: 22.5 degrees for the high spine and 11.25 for the low one when a
  // MASK_MOVING bit is set, otherwise 45 and 22.5.
  C3Vector       upper = fwd ? C3Vector(0.9238795f, 0.38268343f, 0.0f) : C3Vector(0.70710677f, 0.70710677f, 0.0f);
  C3Vector       lower = fwd ? C3Vector(0.98078525f, 0.19509032f, 0.0f) : C3Vector(0.92387956f, 0.38268343f, 0.0f);
  bool           left = f & MOVEFLAG_STRAFE_LEFT, back = f & MOVEFLAG_BACKWARD;
  // Mirrors the twist to the other side. Strafing left twists left, but left with backward twists
  // right; for a right strafe it is the reverse.
  if (left == back)
    upper.y = -upper.y, lower.y = -lower.y;
  bool torsoWhole = m_torsoState && (State(m_torsoState).flags & ASF_TORSO_WHOLE);
  if (torsoWhole)
    ModelClearBoneLookAtDirection(model, BONE_SPINEHIGH);
  else
    ModelSetBoneLookAtDirection(model, BONE_SPINEHIGH, upper);
  ModelSetBoneLookAtDirection(model, BONE_SPINELOW, lower);
  // The head gets the low spine's angle with the opposite sign, to counter the twist beneath it.
  ModelSetBoneLookAtDirection(model, BONE_HEAD, C3Vector(lower.x, -lower.y, 0.0f));
}

void CGUnit_C::ClearStrafeTwist(int32_t previous, int32_t next) {
  HMODEL model = CharModel();
  // Going from one strafe state to another keeps the twist; it is removed on leaving strafing
  // altogether.
  if (!model || !IsStrafeState(previous) || IsStrafeState(next))
    return;
  ModelClearBoneLookAtDirection(model, BONE_SPINEHIGH);
  ModelClearBoneLookAtDirection(model, BONE_SPINELOW);
  ModelClearBoneLookAtDirection(model, BONE_HEAD);
}

// ---- look-at -------------------------------------------------------------------------------------------
void CGUnit_C::OnTargetChanged() { UpdateLookAt(); }

void CGUnit_C::StopLooking() {
  HMODEL model = CharModel();
  if ((m_animFlags & UNITANIM_LOOKING) && model)
    ModelClearBoneLookAtPoint(model, BONE_HEAD);
  m_animFlags &= ~UNITANIM_LOOKING;
  // The look may have taken over the head bone, so the strafe pose is set again.
  if (IsStrafeState(m_baseState))
    ApplyStrafeTwist();
}

void CGUnit_C::UpdateLookAt() {
  uint64_t target = GetGUID() == ClntObjMgrGetActivePlayer() ? GetLocalTargetGUID() : UnitGUID(UF_TARGET);
  // The row count is checked before the animation table is indexed; an animation beyond it places
  // no ban on looking.
  if (!target || target == GetGUID() || (State(m_baseState).flags & ASF_NO_LOOKAT) ||
      (m_baseAnim < NUM_ANIMATIONROWS && (UnitAnimRows()[m_baseAnim].flags & ANF_NO_LOOKAT)) ||
      (m_torsoState && (State(m_torsoState).flags & ASF_NO_LOOKAT))) {
    // Not looking and not strafing: there is nothing to stop.
    if ((m_animFlags & UNITANIM_LOOKING) || IsStrafeState(m_baseState))
      StopLooking();
    return;
  }
  if (!m_attackTarget && ClntObjMgrGetObjectPtr(target))
    LookAt(target);
}

// The head's point of a unit: its head bone in the world, else a unit above its feet.
bool CGUnit_C::HeadPoint(C3Vector* out) {
  HMODEL model = CharModel();
  if (model && ModelGetBonePivotWorld(model, BONE_HEAD, out))
    return true;
  // The point is filled in on this path too, which lets LookAt ignore the result.
  GetPosition(out);
  out->z += 1.0f;
  return false;
}

void CGUnit_C::LookAt(uint64_t guid) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  if (!object || !object->IsA(TYPE_UNIT))
    return;
  C3Vector own, other;
  HeadPoint(&own);
  static_cast<CGUnit_C*>(object)->HeadPoint(&other);
  C3Vector d(other.x - own.x, other.y - own.y, other.z - own.z);
  double   len = std::sqrt((double)d.x * d.x + (double)d.y * d.y + (double)d.z * d.z);
  // Two points that nearly coincide give no direction, and the division below needs a length.
  if (len < kZero)
    return;
  float  facing = GetRenderFacing();
  // The facing vector is flat, so height adds to the length alone. A point 3 ahead and 4 up gives
  // 3 / 5 = 0.6 and is refused; 3 ahead and 2 up gives about 0.83 and is accepted.
  double dot    = (d.x * std::cos(facing) + d.y * std::sin(facing)) / len;
  HMODEL model  = CharModel();
  if (dot > kLookCos && model) {
    if (!ModelHasBone(model, BONE_HEAD)) {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "UNITMISSINGBONE|%s|%d", GetName() ? GetName() : "", (int)BONE_HEAD);
      return;
    }
    ModelSetBoneLookAtPoint(model, BONE_HEAD, other);
    m_animFlags |= UNITANIM_LOOKING;
  } else if (m_animFlags & UNITANIM_LOOKING) {
    StopLooking();
  }
}
