// CGUnit_C: movement sync and input. The server's movement messages drive the movers of other
// units; the active mover announces what its input executed, a direction change, a halt and a
// heartbeat every 500 ms while it moves. The input operations queue events on the mover; the
// tracking state keeps the active player facing (or following) a unit. Main thread only.
#include "Object/ObjectClient/UnitInt.h"

#include "Base/CDataStore.h"
#include "Net/NetClient/QDataStore.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGInputControl.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/World.h"

#include <cinttypes>
#include <cmath>

using NQuillan::C3Vector;

namespace {

// Bounds x and y only; z has to be finite but has no limit.
constexpr float    kWorldBound        = 17066.67f + 1.0f;   // |x|, |y| a peer may send
constexpr float    kMaxSpeed          = 1000.0f;
constexpr float    kFacingSendDelta   = 0.1f;
constexpr float    kDirectionSameDot  = 0.9998477f;         // cos 1 degree
constexpr uint32_t kHeartbeatMs       = 500;
constexpr uint32_t kImmobilized       = MOVEFLAG_IMMOBILIZED | MOVEFLAG_ROOTED;   // 0x2400
// Bits 19 to 22, cleared when a unit is rooted. HandleUnitMovement writes the complement of the
// same mask as 0xFF87FFFF.
constexpr uint32_t kRootClears        = 0x780000;
constexpr uint32_t kControlFlags      = 0xC00004;           // UNIT_FIELD_FLAGS: another rules the unit
constexpr uint32_t kUnitFlagNoInput   = 0x1;
constexpr uint32_t kUnitFlagNoTrack   = 0x100000;
constexpr uint32_t SOUNDTYPE_LANDING  = 15;
constexpr uint32_t ERR_AUTOFOLLOW_TOO_FAR = 267;
constexpr uint32_t ERR_TOOBUSYTOFOLLOW    = 280;
constexpr double   kTwoPi             = 6.283185307179586;
constexpr double   kPi                = 3.141592653589793;
// A squared distance, so 16 means 4 units; the height limit below it is a plain difference.
constexpr float    kSplineSyncXY2     = 16.0f;
constexpr float    kSplineSyncZ       = 4.0f;
// One thirty-sixth, the square of a sixth of a unit: a spline whose end is nearer than that is not
// started.
constexpr float    kSplineStillD2     = 0.027777778f;
constexpr float    kSplineMinSpeed    = 9.536743e-7f;
constexpr float    kRippleParams[5]   = {0.73333335f, 1.0f, 0.16666667f, 6.6666665f, 0.055555556f};

// Track types: whether they move the player and how far the target may be.
struct TRACKTYPEROW {
  bool  moves;
  float maxDistance;
};
// Indexed by track type. Only the third row walks the player after the target, and its reach of 30
// units is checked both when the track starts and at each step.
constexpr TRACKTYPEROW s_trackTypes[TRACKTYPE_NUMTRACKTYPES] = {{false, 100000.0f}, {false, 100000.0f}, {true, 30.0f}};

constexpr uint32_t TRACK_TURNING   = 0x1;
constexpr uint32_t TRACK_MOVING    = 0x2;   // a tracking call is moving the player
// Holds the run mode from before the first track, so that Stop can put it back.
constexpr uint32_t TRACK_WAS_RUN   = 0x4;

// There is one track for the whole client, that of the active player. A guid of 0 means no track,
// while the type keeps its last value.
struct TRACKING {
  uint64_t guid;
  uint32_t type;
  uint32_t flags;
  uint32_t lastStep;
  uint64_t savedGUID;   // the track a face request replaced
  uint32_t savedType;
};
TRACKING s_track;
// The id of the single heartbeat timer, 0 when none is running.
uint32_t s_heartbeatTimer;

uint32_t Now() { return OsGetAsyncTimeMs(); }

// Gives null for guid 0, for an object that is not found and for one that is not a unit, so
// callers need only the one test.
CGUnit_C* UnitByGUID(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

CGUnit_C* ActiveMover() { return UnitByGUID(CGUnit_C::GetActiveMover()); }
CGUnit_C* ActivePlayer() { return UnitByGUID(ClntObjMgrGetActivePlayer()); }

bool Finite(const C3Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool InWorld(const C3Vector& v) {
  return Finite(v) && std::fabs(v.x) <= kWorldBound && std::fabs(v.y) <= kWorldBound;
}
// Accepts speeds above 0 up to and including 1000; NaN and infinity are refused.
bool SpeedOk(float v) { return std::isfinite(v) && v > 0.0f && v <= kMaxSpeed; }

// [0, 2pi), by fmod; the argument is finite.
float WrapFacing(double f) {
  // fmod keeps the sign of its argument, so -1.0 stays -1.0 and becomes about 5.283 after the
  // addition.
  double r = std::fmod(f, kTwoPi);
  if (r < 0.0)
    r += kTwoPi;
  float out = (float)r;
  // Narrowing to float can round up to the full circle: -1e-9 plus 2pi becomes the float 2pi,
  // which has to turn into 0 to stay inside the half-open range.
  return out >= (float)kTwoPi ? 0.0f : out;
}

// A refused body: one movement log line and one error message, the store read to its end.
int Refuse(uint64_t guid, uint32_t time, const char* reason, CDataStore* msg) {
  MovementLogPrintf("0x%016" PRIX64 ": Bad movement (0x%X) %s\n", guid, time, reason);
  SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "MOVEMENT|Bad movement from the server: %s", reason);
  msg->Seek(msg->Size());
  // The message handlers return 0 for a refused body and 1 otherwise, so they can return this call
  // directly.
  return 0;
}

// The short form, its floats finite and its position inside the world.
const char* ReadBody(CDataStore* msg, CMovementStatus* s) {
  MovementReadShortStatus(msg, s);
  if (!msg->IsValid())
    return "record cut short or not finite";
  // The reader refuses every float that is not finite: only the bounds are left.
  if (!(std::fabs(s->position.x) <= kWorldBound && std::fabs(s->position.y) <= kWorldBound))
    return "position outside the world";
  return nullptr;
}

// These four messages carry one more float after the movement record.
bool IsSpeedMessage(uint32_t id) { return id == 206 || id == 208 || id == 210 || id == 213; }

void MoveHeartBeatHandler(const EvtIdleData*, void*, uint64_t) {
  // The timer that just fired is forgotten first, so a StopHeartbeat reached from the code below
  // does not try to kill it.
  s_heartbeatTimer = 0;
  CGUnit_C* mover = ActiveMover();
  if (mover && !mover->m_movement.IsHalted()) {
    mover->SendMovementMessage(MSG_MOVE_HEARTBEAT);
    SysMessageAdd("MOVEMENT|Movement heartbeat", SYSMSG_INFO, SYSMSG_OBJECTS);
  }
  // The timer is armed again even when the mover is halted or gone; such a beat sends nothing, and
  // only StopHeartbeat ends the chain.
  s_heartbeatTimer = UnitHooks().SetGuidTimer(kHeartbeatMs, MoveHeartBeatHandler, 0, nullptr);
}

int RefreshVisible(void*, uint64_t guid) {
  if (CGObject_C* object = ClntObjMgrGetObjectPtr(guid))
    object->UpdateWorldTransform();
  return 1;
}

double DistanceSquared(const C3Vector& a, const C3Vector& b) {
  // The subtraction is done in double to keep small offsets exact at large world coordinates.
  // Callers compare the result with a squared limit, such as 900 for 30 units.
  double dx = (double)a.x - b.x, dy = (double)a.y - b.y, dz = (double)a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The base animation again, at the speed the mover's flags now move at.
void Replay(CGUnit_C* unit) {
  unit->m_movement.GetCurrentSpeed();
  unit->PlayBaseAnim(0);
}

// A mover flag word of the heartbeat's: no motion and not falling.
bool Still(const CGUnit_C* unit) { return !(unit->m_movement.m_moveFlags & MOVEFLAG_MASK_STEPPED); }

}  // namespace

// ---- outgoing ---------------------------------------------------------------------------------------
void CGUnit_C::WriteMovementMessage(uint32_t msgId, CDataStore* msg) {
  CMovementStatus s;
  m_movement.FillShortStatus(&s);
  // Bits outside the wire mask stay on this client; they are removed from the copy in the record,
  // not from the mover.
  s.moveFlags &= MOVEFLAG_MASK_WIRE;
  msg->Put(msgId);
  MovementWriteShortStatus(msg, s);
}

void CGUnit_C::SendMovementMessage(uint32_t msgId, const float* extra, uint32_t extraCount) {
  // Every send moves the baseline that SendActiveMoverMessage measures facing and pitch changes
  // from, whatever the message is.
  m_lastSentFacing = m_movement.LocalToWorldFacing();
  m_lastSentPitch  = m_movement.m_pitch;
  QDataStore msg;
  WriteMovementMessage(msgId, &msg);
  for (uint32_t i = 0; i < extraCount; ++i)
    msg.Put(extra[i]);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

void CGUnit_C::StartHeartbeat() {
  // The running timer is killed first, so there is never a second one, and a restart puts the next
  // beat a full 500 ms away.
  StopHeartbeat();
  s_heartbeatTimer = UnitHooks().SetGuidTimer(kHeartbeatMs, MoveHeartBeatHandler, 0, nullptr);
}

void CGUnit_C::StopHeartbeat() {
  if (s_heartbeatTimer)
    UnitHooks().KillTimer(s_heartbeatTimer, reinterpret_cast<const void*>(MoveHeartBeatHandler),
                          "MoveHeartBeatHandler");
  s_heartbeatTimer = 0;
}

bool CGUnit_C::IsHeartbeatRunning() { return s_heartbeatTimer != 0; }

bool CGUnit_C::IsMovedByThisClient() {
  if (GetGUID() != GetActiveMover() || (GetUnitFlags() & kUnitFlagNoInput))
    return false;
  // An active mover that is not the player itself needs no further test. For the player, a charmer
  // rules it out, and so do the control flags unless the player is moving backward.
  bool possessed = GetGUID() != ClntObjMgrGetActivePlayer();
  if (possessed)
    return true;
  bool backward = m_movement.m_moveFlags & MOVEFLAG_BACKWARD;
  return IsA(TYPE_PLAYER) && !UnitGUID(UF_CHARMEDBY) && (backward || !(GetUnitFlags() & kControlFlags));
}

void CGUnit_C::SendActiveMoverMessage(uint32_t msgId, uint64_t) {
  CGUnit_C* unit = ActiveMover();
  if (!YASSERTTEXT(unit, "unit"))
    return;
  // The flags tell whether a stop really ended the motion. If a strafe is still held when the
  // forward key is released, the base animation is replayed for what remains and no stop is shown.
  uint32_t flags = unit->m_movement.m_moveFlags;
  if ((msgId == MSG_MOVE_STOP || msgId == 186) && !(flags & MOVEFLAG_MASK_TRANSLATE))
    unit->SetBaseAnim(ANIM_STATE_STOP, 0);
  else if (msgId != MSG_MOVE_SET_FACING && msgId != MSG_MOVE_SET_PITCH)
    Replay(unit);
  bool send = true;
  // The change is measured from the last facing sent: after sending 1.00, a facing of 1.05 is held
  // back and 1.12 goes out. Small turns therefore add up until they are worth a message.
  if (msgId == MSG_MOVE_SET_FACING)
    send = std::fabs(unit->m_movement.LocalToWorldFacing() - unit->m_lastSentFacing) >= kFacingSendDelta;
  else if (msgId == MSG_MOVE_SET_PITCH)
    send = std::fabs(unit->m_movement.m_pitch - unit->m_lastSentPitch) >= kFacingSendDelta;
  if (send)
    unit->SendMovementMessage(msgId);
  switch (msgId) {
    // The beat starts only after the message above has gone out, so the server hears of the start
    // first.
    case 181: case 182: case 184: case 185: case 187:
      StartHeartbeat();
      break;
    // Ending one motion stops the beat only if no other motion or fall is left.
    case 183: case 186:
      if (Still(unit))
        StopHeartbeat();
      break;
    case MSG_MOVE_START_SWIM:
      // A player that swims off stands up first.
      if (unit->IsA(TYPE_PLAYER) && unit->GetStandState() != 0)
        unit->SetStandState(0);
      break;
    default:
      break;
  }
}

// ---- the mover's news -----------------------------------------------------------------------------------
void CGUnit_C::OnMoverEvent(uint32_t opcode, uint64_t guid) {
  CGUnit_C* unit = UnitByGUID(guid);
  if (!unit)
    return;
  if ((opcode == MSG_MOVE_STOP || opcode == 186) && !(unit->m_movement.m_moveFlags & MOVEFLAG_MASK_TRANSLATE))
    unit->SetBaseAnim(ANIM_STATE_STOP, 0);
  else
    Replay(unit);
  // The animation above is played for every unit, but the server hears only of a unit that this
  // client moves.
  if (unit->IsMovedByThisClient())
    unit->SendMovementMessage(opcode);
}

void CGUnit_C::OnMoverHalted(uint64_t guid) {
  CGUnit_C* unit = UnitByGUID(guid);
  if (unit && guid == GetActiveMover())
    unit->SendMovementMessage(MSG_MOVE_HALTED);
}

void CGUnit_C::OnMoverMoving(uint64_t guid) {
  CGUnit_C* unit = UnitByGUID(guid);
  if (!unit || guid != GetActiveMover())
    return;
  const C3Vector& d    = unit->m_movement.m_direction;
  const C3Vector& last = unit->m_lastSentDirection;
  // A zero vector means that no direction has been announced yet, so the first one is sent
  // whatever the dot product says.
  bool lastZero = last.x == 0.0f && last.y == 0.0f && last.z == 0.0f;
  double dot    = (double)d.x * last.x + (double)d.y * last.y + (double)d.z * last.z;
  // With unit vectors the dot product is the cosine of the angle between them: a change of half a
  // degree gives 0.99996 and is skipped, one of 2 degrees gives 0.99939 and is sent.
  if (!lastZero && dot > kDirectionSameDot)
    return;
  float extra[3] = {d.x, d.y, d.z};
  unit->SendMovementMessage(MSG_MOVE_SET_DIRECTION, extra, 3);
  // Stored only after a send, so a slow curve is measured from the last announced direction and is
  // reported once it adds up to a degree.
  unit->m_lastSentDirection = d;
}

void CGUnit_C::OnMoverFallStart(uint32_t, uint64_t guid) {
  CGUnit_C* unit = UnitByGUID(guid);
  if (!unit)
    return;
  Replay(unit);
  // A fall without a jump: the mover never announced it, so the heartbeat carries it.
  if (guid == GetActiveMover() && unit->m_movement.m_verticalSpeed == 0.0f)
    StartHeartbeat();
}

void CGUnit_C::OnMoverLanded(uint32_t, uint64_t guid) {
  CGUnit_C* unit = UnitByGUID(guid);
  if (!unit)
    return;
  // A unit that lands while moving goes straight on with its base animation; the landing animation
  // is for one that comes down without moving.
  if (unit->m_movement.m_moveFlags & MOVEFLAG_MASK_TRANSLATE)
    Replay(unit);
  else if (!unit->IsImmobileAnimState())
    unit->SetBaseAnim(ANIM_STATE_JUMP_LANDING, 0);
  unit->PlaySoundType(SOUNDTYPE_LANDING);
  // With no motion left the timer ends, and one last heartbeat reports the place of landing. A
  // unit that is still moving keeps its timer and needs no extra message.
  if (guid == GetActiveMover() && Still(unit)) {
    StopHeartbeat();
    unit->SendMovementMessage(MSG_MOVE_HEARTBEAT);
  }
  if (guid == ClntObjMgrGetActivePlayer() && unit->IsDead())
    CGGameUI::UpdatePlayerDeathState();
}

void CGUnit_C::OnMoverUpdate(uint32_t time, uint64_t guid) {
  CGUnit_C* unit = UnitByGUID(guid);
  if (!unit || !unit->m_entity)
    return;
  float    level = 0.0f;
  C3Vector flow(0.0f);
  // 15 is the value this method takes as no liquid, so it is also the starting value for when the
  // query fills in nothing.
  uint32_t kind      = 15;
  bool     submerged = false;
  bool     liquid    = CWorld::GetEntityLiquidStatus(unit->m_entity, &level, &flow, &kind, &submerged) && kind != 15;
  CMovement& m      = unit->m_movement;
  C3Vector   at;
  unit->GetPosition(&at);
  float depth = liquid ? level - at.z : 0.0f;
  // Three quarters of the body are under water at this height: with the surface at 10 and a height
  // of 2, the swim level is 8.5.
  if (liquid)
    m.m_swimLevel = level - 0.75f * m.m_collisionHeight;
  // Other units are left alone here, since their swimming starts and stops with messages 203 and
  // 204.
  if (unit->IsMovedByThisClient() && !(m.m_moveFlags & MOVEFLAG_LEVITATE)) {
    bool swimming = m.IsSwimming();
    // A unit 2 units high begins to swim when the water is deeper than 1.5. This method stops the
    // swimming only when there is no liquid at all, so small changes of depth near the limit do
    // not switch it on and off.
    if (liquid && !swimming && depth > 0.0f && depth > 0.75f * m.m_collisionHeight) {
      unit->SwimStart(time);
      if (m.m_moveFlags & MOVEFLAG_FALLING)
        unit->PlaySplashSound();
    } else if (!liquid && swimming) {
      unit->SwimStop(time);
    }
  }
  // No ripple is made once the water covers the whole unit: with a height of 2, a depth of 1.2
  // makes one and a depth of 2.5 does not.
  if (liquid && !(kind & 3) && m.m_collisionHeight > depth)
    CWorld::AddWaterRipple(C3Vector(at.x, at.y, level), kRippleParams);
}

void CGUnit_C::OnMoverSplineStarted(uint64_t guid) {
  if (CGUnit_C* unit = UnitByGUID(guid))
    Replay(unit);
}

// ---- incoming ---------------------------------------------------------------------------------------------
int CGUnit_C::HandleUnitMovement(uint32_t msgId, uint32_t time, CDataStore* msg) {
  // One record for every message (main thread, never re-entered): its spline part is not made
  // and freed again for each.
  static CMovementStatus s_status;
  CMovementStatus&       s = s_status;
  if (const char* reason = ReadBody(msg, &s))
    return Refuse(GetGUID(), time, reason, msg);
  float value = 0.0f;
  if (IsSpeedMessage(msgId)) {
    msg->Get(value);
    if (!msg->IsValid())
      return Refuse(GetGUID(), time, "value cut short", msg);
    // A turn rate only has to be finite and positive; the other three values are speeds and also
    // have the upper limit.
    if (msgId == 213 ? !(std::isfinite(value) && value > 0.0f) : !SpeedOk(value))
      return Refuse(GetGUID(), time, "speed out of range", msg);
  }
  // The whole body is checked before anything is applied, so a refused message leaves the unit as
  // it was.
  if (!msg->IsRead())
    return Refuse(GetGUID(), time, "bytes after the record", msg);
  // The worldport case applies the record in its own way below, and 231 and 232 change nothing but
  // flags.
  if (msgId != MSG_MOVE_WORLDPORT_ACK && msgId != 231 && msgId != 232)
    m_movement.ApplyStatus(time, s);
  CMovement& m          = m_movement;
  // Read after ApplyStatus, so the tests below see the flags as that call left them.
  bool       immobile   = m.m_moveFlags & kImmobilized;
  bool       stunned    = GetUnitFlags() & UNIT_FLAG_STUNNED;
  switch (msgId) {
    case 181: case 182: case 184: case 185: case 187:
      // Only the start of the motion is dropped. The record has been applied by now and the
      // message was well formed, so the result is still 1.
      if (immobile) {
        MovementLogPrintf("0x%016" PRIX64 ": Immobilized\n", GetGUID());
        return 1;
      }
      if (msgId <= 182)
        m.OnMoveStart(msgId == 181);
      else if (msgId <= 185)
        m.OnStrafeStart(msgId == 184);
      else
        m.OnJump();
      Replay(this);
      break;
    case 183: m.OnMoveStop(); SetBaseAnim(ANIM_STATE_STOP, 0); break;
    case 186: m.OnStrafeStop(); SetBaseAnim(ANIM_STATE_STOP, 0); break;
    case 188: case 189: case 191: case 192:
      // Turning and pitching are stopped by a stun, not by a root: a rooted unit can still turn on
      // the spot.
      if (stunned) {
        MovementLogPrintf("0x%016" PRIX64 ": Stunned\n", GetGUID());
        return 1;
      }
      if (msgId <= 189)
        m.OnTurnStart(msgId == 188);
      else
        m.OnPitchStart(msgId == 191);
      Replay(this);
      break;
    case 190: m.OnTurnStop(); Replay(this); break;
    case 193: m.OnPitchStop(); Replay(this); break;
    case 194: case 195: m.OnSetRunMode(msgId == 194); Replay(this); break;
    case 197: {
      C3Vector world;
      // The target is the place the mover holds after ApplyStatus, read back in world coordinates.
      m.LocalToWorld(&world);
      m.OnTeleport(world, m.LocalToWorldFacing());
      Replay(this);
      break;
    }
    case MSG_MOVE_WORLDPORT_ACK: {
      if (!YASSERTTEXT(GetGUID() == GetActiveMover(), "GetGUID() == CGUnit_C::GetActiveMover()"))
        return 1;
      // The old position has to be taken before the teleport, as it decides below whether the
      // surroundings are loaded now.
      C3Vector before;
      GetPosition(&before);
      m.UpdateFromStatusLocal(time, s);
      m.TeleportLocal(s.position, s.facing);
      Replay(this);
      if (CGGameUI::GetCurrentObjectTrack() == GetGUID())
        CGGameUI::SetCameraTargetToPlayer();
      // Far from where it was: the world around the new place is loaded now (with a map only).
      if (DistanceSquared(before, s.position) > 900.0 && CWorld::IsMapLoaded()) {
        CWorld::PreloadAt(s.position);
        // The visible objects update their transforms only after the new area has been loaded.
        ClntObjMgrEnumVisibleObjects(RefreshVisible, nullptr);
      }
      QDataStore reply;
      reply.Put(MSG_MOVE_WORLDPORT_ACK).Finalize();
      ClntObjMgrServices().Send(&reply);
      break;
    }
    case 203:
      m.OnSwimStart();
      Replay(this);
      // A swimming player puts its weapons away.
      if (IsA(TYPEMASK_PLAYER) && GetGUID() == CGPlayer_C::GetActive())
        static_cast<CGPlayer_C*>(this)->SheatheOnMove();
      break;
    case 204: m.OnSwimStop(); Replay(this); break;
    case 206: case 208: {
      // Up to twice the walk speed counts as walking. With a walk speed of 2.5 the limit is 5, so
      // a run speed falling from 7 to 4.5 crosses it and the animation is chosen again. A new walk
      // speed moves the limit itself, so the test is made again after either change.
      bool walking = m.GetCurrentSpeed() <= 2.0f * m.m_walkSpeed;
      if (msgId == 206)
        m.SetRunSpeed(value);
      else
        m.SetWalkSpeed(value);
      if ((m.GetCurrentSpeed() <= 2.0f * m.m_walkSpeed) != walking)
        Replay(this);
      RefreshPlaybackSpeed();
      break;
    }
    case 210: m.SetSwimSpeed(value); break;
    case 213: m.SetTurnRate(value); RefreshPlaybackSpeed(); break;
    case 214:
      if (!YASSERTTEXT(GetGUID() != GetActiveMover(), "GetGUID() != CGUnit_C::GetActiveMover()"))
        return 1;
      // Only the levitate bit is taken from the record; the other flags stay as the mover has
      // them.
      m.m_moveFlags = (s.moveFlags & MOVEFLAG_LEVITATE) ? m.m_moveFlags | MOVEFLAG_LEVITATE
                                                        : m.m_moveFlags & ~MOVEFLAG_LEVITATE;
      break;
    case 215: m.OnSetFacing(m.LocalToWorldFacing()); break;
    case 216: m.OnSetPitch(m.m_pitch); break;
    case 231: m.m_moveFlags = (m.m_moveFlags & 0xFF87FFFFu) | MOVEFLAG_ROOTED; break;
    case 232: m.m_moveFlags &= ~MOVEFLAG_ROOTED; break;
    default:  break;   // 233: the record alone
  }
  return 1;
}

int CGUnit_C::HandleForcedMove(uint32_t msgId, uint32_t time, CDataStore* msg) {
  // The order is for the active mover, which need not be the unit this method was called on.
  CGUnit_C* unit = ActiveMover();
  if (!unit) {
    // The float of a speed change is still the message's.
    if (msgId == 223 || msgId == 225)
      msg->Seek(msg->Size());
    return 1;
  }
  switch (msgId) {
    case 223:
    case 225: {
      float speed = 0.0f;
      msg->Get(speed);
      if (!msg->IsValid() || !msg->IsRead())
        return Refuse(unit->GetGUID(), time, "speed cut short", msg);
      if (!SpeedOk(speed))
        return Refuse(unit->GetGUID(), time, "speed out of range", msg);
      // These methods apply the speed and answer with 224 or 226, sending the value back after the
      // movement record.
      if (msgId == 223)
        unit->SetRunSpeed(time, 224, speed);
      else
        unit->SetSwimSpeed(time, 226, speed);
      return 1;
    }
    case 227:
      // The flags change before the answer is built, so its record is filled from the rooted
      // state.
      unit->m_movement.m_moveFlags = (unit->m_movement.m_moveFlags & ~kRootClears) | MOVEFLAG_ROOTED;
      unit->SendMovementMessage(228);
      break;
    case 229:
      unit->m_movement.m_moveFlags &= ~MOVEFLAG_ROOTED;
      unit->SendMovementMessage(230);
      break;
    default:
      return 1;
  }
  msg->Seek(msg->Size());
  // Reached only after a root or its removal; speed changes and unknown messages have returned
  // above.
  WorldFrameHooks().InputUpdateMovement();
  return 1;
}

// ---- splines ------------------------------------------------------------------------------------------------
namespace {

// The points of a spline body after its count: N - 1 packed offsets from the last point, which
// comes first, or N whole points. Written to out[0 .. N - 1] in path order.
bool ReadSplinePoints(CDataStore* msg, uint32_t count, bool whole, C3Vector* out) {
  // Whole points may hold any float, which is why the InWorld check below runs for both forms.
  if (whole) {
    for (uint32_t i = 0; i < count; ++i)
      msg->Get(out[i].x).Get(out[i].y).Get(out[i].z);
  } else {
    C3Vector last;
    msg->Get(last.x).Get(last.y).Get(last.z);
    // Written as i + 1 < count so that a count of 0 cannot wrap. The store to out[count - 1] still
    // needs at least one point, which the caller has ensured.
    for (uint32_t i = 0; i + 1 < count; ++i) {
      uint32_t packed = 0;
      msg->Get(packed);
      // The left shift brings the field's top bit to bit 31 and the signed right shift spreads it:
      // 0xFFF becomes -1, and as offsets are subtracted, x ends 0.125 above the last point. Twelve
      // bits reach from -256 to 255.875 units, the eight bits of z from -16 to 15.875.
      int32_t x = (int32_t)(packed << 20) >> 20;   // bits 0..11
      int32_t y = (int32_t)(packed << 8) >> 20;    // bits 12..23
      int32_t z = (int32_t)packed >> 24;           // bits 24..31
      out[i] = C3Vector(last.x - x * 0.125f, last.y - y * 0.125f, last.z - z * 0.125f);
    }
    out[count - 1] = last;
  }
  if (!msg->IsValid())
    return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!InWorld(out[i]))
      return false;
  return true;
}

}  // namespace

int CGUnit_C::HandleSplineMove(uint32_t time, CDataStore* msg) {
  const uint64_t guid = GetGUID();
  C3Vector start;
  uint32_t id = 0, flags = 0, duration = 0, count = 0;
  uint8_t  kind = 0;
  uint64_t target = 0;
  float    angle = 0.0f;
  msg->Get(start.x).Get(start.y).Get(start.z).Get(id).Get(kind);
  if (!msg->IsValid())
    return Refuse(guid, time, "spline cut short", msg);
  if (!InWorld(start))
    return Refuse(guid, time, "spline start outside the world", msg);
  // Kind 1 is a stop and has none of the fields that follow. Kinds 3 and 4 put their guid or angle
  // before the flags, so the order of these reads matters.
  if (kind != 1) {
    if (kind == 3)
      msg->Get(target);
    if (kind == 4)
      msg->Get(angle);
    msg->Get(flags).Get(duration).Get(count);
    if (!msg->IsValid())
      return Refuse(guid, time, "spline cut short", msg);
    if (kind == 4 && !std::isfinite(angle))
      return Refuse(guid, time, "spline facing not finite", msg);
    if (!count)
      return Refuse(guid, time, "spline without points", msg);
    bool     whole = flags & MOVESPLINE_FLYING;
    // Computed in 64 bits so that a huge count cannot wrap: 5 points need 60 bytes whole or 28
    // packed. As the result must match the bytes left, the count is bounded before the array is
    // sized from it.
    uint64_t need  = whole ? 12ull * count : 12ull + 4ull * (count - 1);
    if (need != (uint64_t)msg->Size() - msg->Tell())
      return Refuse(guid, time, "spline point count does not match its bytes", msg);
  }

  // The position is the server's now: a unit far from it jumps there first.
  C3Vector at;
  GetPosition(&at);
  float dx = start.x - at.x, dy = start.y - at.y, dz = start.z - at.z;
  // Offsets of 3 and 3 give 18 and cause a jump, 3 and 2 give 13 and do not. Smaller gaps are left
  // for the spline to close from where the unit stands.
  if (dx * dx + dy * dy > kSplineSyncXY2 || std::fabs(dz) > kSplineSyncZ) {
    MovementLogPrintf("0x%016" PRIX64 ": sync teleport from (%f,%f,%f) to (%f,%f,%f) - move flags: 0x%X", guid,
                      at.x, at.y, at.z, start.x, start.y, start.z, m_movement.m_moveFlags);
    m_movement.OnTeleport(start, m_movement.LocalToWorldFacing());
    // The path below is built from this position, so it has to follow the teleport.
    at = start;
  }
  // The old path is cleared before the stop is handled, so a stopped unit keeps no points of it.
  m_pathPoints.SetCount(0);
  m_pathSplinePoints = 0;
  m_lastSyncPosition = start;
  if (kind == 1) {
    msg->Seek(msg->Size());
    m_movement.OnMoveStop();
    SetBaseAnim(ANIM_STATE_STOP, 0);
    return 1;
  }

  // Entry 0 a step behind the unit, entry 1 the unit, the N points, the last point again.
  const uint32_t total = count + 3;
  TYGrowableArray<C3Vector> points;
  points.SetCount(total);
  float facing = GetFacing();
  // One unit against the facing: a unit facing 0 at x = 5 gets x = 4 here.
  points[0] = C3Vector(at.x - std::cos(facing), at.y - std::sin(facing), at.z);
  points[1] = at;
  if (!ReadSplinePoints(msg, count, flags & MOVESPLINE_FLYING, &points[2])) {
    msg->Seek(msg->Size());
    return Refuse(guid, time, "spline point outside the world", msg);
  }
  points[total - 1] = points[total - 2];
  const C3Vector last = points[total - 2];

  // Points the unit has already passed are dropped (entries 0 and 1 stay).
  uint32_t n = total;
  // With four entries there is just one path point, the destination, and nothing can be dropped.
  if (n >= 5) {
    uint32_t closest = 2;
    double   best    = DistanceSquared(at, points[2]);
    // The search ends before the repeated last point, and a tie keeps the earlier point.
    for (uint32_t i = 3; i <= n - 2; ++i) {
      double d = DistanceSquared(at, points[i]);
      if (d < best)
        best = d, closest = i;
    }
    if (closest != n - 2) {
      const C3Vector& p = points[closest];
      const C3Vector& q = points[closest + 1];
      // A positive product means that the unit is already past the closest point on the way to the
      // next. On a path with x at 0, 10 and 20 and the unit at 11, the closest is 10 and the
      // product is 10, so the path goes on from 20.
      double along = ((double)q.x - p.x) * ((double)at.x - p.x) + ((double)q.y - p.y) * ((double)at.y - p.y) +
                     ((double)q.z - p.z) * ((double)at.z - p.z);
      if (along > 0.0)
        ++closest;
    }
    // The remaining points and the repeated one move down to entry 2. Copying upward from the
    // front is right here because each target lies at or before its source.
    for (uint32_t i = closest; i < n; ++i)
      points[2 + i - closest] = points[i];
    // In the example above 6 entries become 4. It cannot go lower, as the last point and its
    // repeat are always kept.
    n -= closest - 2;
  }

  double hx = (double)at.x - last.x, hy = (double)at.y - last.y, hz = (double)at.z - last.z;
  // Only a drop of at least one unit counts as height: an end 3 units below adds 3, one 3 units
  // above adds nothing.
  if (hz < 1.0)
    hz = 0.0;
  double d2 = hx * hx + hy * hy + hz * hz;
  // The highest speed shown, twice the run speed on the ground and ten times in the air.
  double speed = (flags & MOVESPLINE_FLYING ? 10.0 : 2.0) * m_movement.m_runSpeed;
  double d     = std::sqrt(d2);
  // The speed needed to arrive in the given time, held to the limit. For 21 units in 1000 ms at a
  // run speed of 7 the limit is 14, so the duration becomes 1500 ms. A duration of 0 simply uses
  // the limit.
  if (duration)
    speed = std::min(speed, d / (duration * 0.001));
  // A speed near zero would make the division explode, so the duration then stays as it was
  // received; otherwise it is held between 1 and 0x7FFFFFFF ms.
  if (speed > kSplineMinSpeed)
    duration = (uint32_t)std::min(std::max(std::llround(d / speed * 1000.0), 1ll), 0x7FFFFFFFll);
  if (n > 3 && d2 > kSplineStillD2 && duration) {
    // The repeated last point is left out of the shown path.
    for (uint32_t i = 2; i + 1 < n; ++i)
      *m_pathPoints.New() = points[i];
    // Taken before KeepSampledCurve appends its samples, so it marks where the path's own points
    // end.
    m_pathSplinePoints = m_pathPoints.Count();
    if (m_movement.StartSpline(time, points.Data(), n, duration, flags)) {
      if (flags & MOVESPLINE_FLYING)
        KeepSampledCurve();
      // The final facing is given only once StartSpline has succeeded; the same three kinds are
      // handled below when there is no travel.
      if (kind == 2)
        m_movement.SetSplineFacingPoint(last);
      else if (kind == 3)
        m_movement.SetSplineFacingTarget(target);
      else if (kind == 4)
        m_movement.SetSplineFacingAngle(WrapFacing(angle));
      return 1;
    }
  }

  // Nothing left to travel: stop here and face at once.
  m_movement.OnMoveStop();
  // Here the facing is set at once. Kind 3 needs the target's position, and if that is not known
  // the unit keeps the facing it has.
  SetBaseAnim(ANIM_STATE_STOP, 0);
  C3Vector toward;
  if (kind == 2)
    m_movement.OnSetFacing(MovementGetFacing(at, last));
  else if (kind == 3 && GetPositionOf(target, &toward))
    m_movement.OnSetFacing(MovementGetFacing(at, toward));
  else if (kind == 4)
    m_movement.OnSetFacing(WrapFacing(angle));
  return 1;
}

// A flying path is shown as its curve: three samples a segment behind the spline's own points.
void CGUnit_C::KeepSampledCurve() {
  CMoveSpline* spline = m_movement.m_spline;
  if (!spline)
    return;
  const uint32_t segments = spline->path.SegmentCount();
  if (!segments)
    return;
  // The loop includes both ends, so 4 segments give 13 points at 0, 1/12 and so on up to 1. A path
  // without segments has returned above, which keeps the division valid.
  const uint32_t samples = 3 * segments;
  for (uint32_t i = 0; i <= samples; ++i) {
    C3Vector at;
    spline->path.Position((float)((double)i / samples), at, NQuillan::SPLINE_UNIFORM);
    *m_pathPoints.New() = at;
  }
}

// ---- input ----------------------------------------------------------------------------------------------------
void CGUnit_C::MoveStart(uint32_t time, int forward) {
  // The track ends before the root is tested, so even a key press that cannot move the unit stops
  // a follow.
  StopTrackingOnInput(0);
  if (m_movement.m_moveFlags & kImmobilized) {
    MovementLogPrintf("0x%016" PRIX64 ": Immobilized\n", GetGUID());
    return;
  }
  m_movement.QueueMoveStart(time, forward);
}

void CGUnit_C::MoveStop(uint32_t time) { m_movement.QueueMoveStop(time); }

void CGUnit_C::StrafeStart(uint32_t time, int left) {
  // A mounted unit ignores the key altogether: this return comes first, so neither the track nor
  // the loot window is touched.
  if (GetUnitFlags() & UNIT_FLAG_MOUNTED)
    return;
  StopTrackingOnInput(0);
  if (m_movement.m_moveFlags & kImmobilized) {
    MovementLogPrintf("0x%016" PRIX64 ": Immobilized\n", GetGUID());
    return;
  }
  m_movement.QueueStrafeStart(time, left);
}

void CGUnit_C::StrafeStop(uint32_t time) {
  if (!(GetUnitFlags() & UNIT_FLAG_MOUNTED))
    m_movement.QueueStrafeStop(time);
}

void CGUnit_C::TurnStart(uint32_t time, int left) {
  StopTrackingOnInput(0);
  if (GetUnitFlags() & UNIT_FLAG_STUNNED) {
    MovementLogPrintf("0x%016" PRIX64 ": Stunned\n", GetGUID());
    return;
  }
  m_movement.QueueTurnStart(time, left);
}

void CGUnit_C::TurnStop(uint32_t time) { m_movement.QueueTurnStop(time); }
// Unlike turning, pitching neither ends a track nor closes the loot window.
void CGUnit_C::PitchStart(uint32_t time, int up) { m_movement.QueuePitchStart(time, up); }
void CGUnit_C::PitchStop(uint32_t time) { m_movement.QueuePitchStop(time); }

namespace {
// A facing request ends a track but keeps the loot window; a seated or sleeping unit stands.
void BeforeFacing(CGUnit_C* unit) {
  CGUnit_C::StopTrackingOnInput(1);
  uint32_t stand = unit->GetStandState();
  if (stand == 2 || stand == 3)
    unit->SetStandState(0);
}
}  // namespace

void CGUnit_C::SetWorldFacing(uint32_t time, float facing) {
  // WrapFacing needs a finite argument, so the value is dropped before it changes the track or the
  // stand state.
  if (!std::isfinite(facing))
    return;
  BeforeFacing(this);
  m_movement.QueueSetWorldFacing(time, WrapFacing(facing));
}

void CGUnit_C::SetFacing(uint32_t time, float facing) {
  if (!std::isfinite(facing))
    return;
  BeforeFacing(this);
  m_movement.QueueSetFacing(time, WrapFacing(facing));
}

void CGUnit_C::SetPitch(uint32_t time, float pitch) {
  if (std::isfinite(pitch))
    m_movement.QueueSetPitch(time, pitch);
}

void CGUnit_C::Jump(uint32_t time) {
  StopTrackingOnInput(0);
  if (m_movement.m_moveFlags & kImmobilized) {
    MovementLogPrintf("0x%016" PRIX64 ": Immobilized\n", GetGUID());
    return;
  }
  // A mounted unit that stands still does not leave the ground by its mover: the server is told
  // instead. Once it moves, it jumps like any other.
  if ((GetUnitFlags() & UNIT_FLAG_MOUNTED) && Still(this)) {
    QDataStore msg;
    msg.Put(MSG_MOUNTED_JUMP).Put(GetGUID()).Finalize();
    ClntObjMgrServices().Send(&msg);
    return;
  }
  m_movement.QueueJump(time);
}

void CGUnit_C::SwimStart(uint32_t time) { m_movement.QueueSwimStart(time); }
void CGUnit_C::SwimStop(uint32_t time) { m_movement.QueueSwimStop(time); }
void CGUnit_C::SetRunMode(uint32_t time, int run) { m_movement.QueueSetRunMode(time, run); }
// The walk bit is passed as the wanted run mode, so a walking unit starts to run and a running one
// gets 0.
void CGUnit_C::ToggleRun(uint32_t time) { SetRunMode(time, (m_movement.m_moveFlags & MOVEFLAG_WALK_MODE) != 0); }

void CGUnit_C::SetFacingLocal(float facing) {
  // This goes to the mover directly and not through its input queue, so the track, the loot window
  // and the stand state stay as they are.
  if (std::isfinite(facing))
    m_movement.SetFacing(MovementCurrentTime(), WrapFacing(facing));
}

// ---- speeds -------------------------------------------------------------------------------------------------
void CGUnit_C::RefreshPlaybackSpeed() {
  // With all three conditions met, the mount's model and animation are paired; otherwise the
  // character's own are. A model must not be given the other one's animation speed.
  bool   mounted = (GetUnitFlags() & UNIT_FLAG_MOUNTED) && (m_displayFlags & UNITDISP_MOUNTED) && m_mountState;
  HMODEL model   = mounted ? m_model : CharModel();
  if (model)
    ApplySpeed(model, m_baseState, mounted ? m_mountAnim : m_baseAnim, NUM_OBJECTBONES);
}

void CGUnit_C::SetRunSpeed(uint32_t, uint32_t msgId, float speed) {
  // A value out of range is ignored without an answer to the server.
  if (!SpeedOk(speed))
    return;
  m_movement.SetRunSpeed(speed);
  Replay(this);
  RefreshPlaybackSpeed();
  // Sent after the change, so the record is filled from the state with the new speed, and the
  // value itself follows it.
  SendMovementMessage(msgId, &speed, 1);
}

void CGUnit_C::SetWalkSpeed(uint32_t, float speed) {
  if (!SpeedOk(speed))
    return;
  m_movement.SetWalkSpeed(speed);
  RefreshPlaybackSpeed();
  SendMovementMessage(207, &speed, 1);
}

void CGUnit_C::SetSwimSpeed(uint32_t, uint32_t msgId, float speed) {
  if (!SpeedOk(speed))
    return;
  m_movement.SetSwimSpeed(speed);
  RefreshPlaybackSpeed();
  SendMovementMessage(msgId, &speed, 1);
}

void CGUnit_C::SetAllSpeeds(uint32_t, float speed) {
  if (!SpeedOk(speed))
    return;
  m_movement.SetRunSpeed(speed);
  m_movement.SetWalkSpeed(speed);
  m_movement.SetSwimSpeed(speed);
  Replay(this);
  RefreshPlaybackSpeed();
  // One message covers the three speeds, so they are set on the mover directly and not through the
  // methods above, which would each send their own.
  SendMovementMessage(211, &speed, 1);
}

void CGUnit_C::SetTurnRate(uint32_t, float rate) {
  // The same rule as for message 213: finite and positive, with no upper limit.
  if (!std::isfinite(rate) || !(rate > 0.0f))
    return;
  m_movement.SetTurnRate(rate);
  SendMovementMessage(212, &rate, 1);
}

// ---- tracking ---------------------------------------------------------------------------------------------------
namespace {

// Runs a tracking step's own call on the mover, which StopTrackingOnInput lets pass.
template <class F>
void Moving(F call) {
  // The earlier state of the bit is kept and put back, so a nested call does not end the outer
  // one's protection. Other flags that the call changes are preserved.
  uint32_t held = s_track.flags & TRACK_MOVING;
  s_track.flags |= TRACK_MOVING;
  call();
  s_track.flags = (s_track.flags & ~TRACK_MOVING) | held;
}

float FacingTo(CGUnit_C* from, const C3Vector& to) {
  C3Vector at;
  from->GetPosition(&at);
  return MovementGetFacing(at, to);
}

void SetTrack(uint64_t guid, uint32_t type) {
  // The interface is told of both the new and the old target, so this has to come before the
  // fields are overwritten.
  if (guid != s_track.guid || type != s_track.type)
    CGGameUI::OnAutoFollow(type, guid, s_track.guid);
  s_track.guid = guid;
  s_track.type = type;
}

void Stop(CGUnit_C* player, uint32_t newType, int keepFacing) {
  // An unknown type falls back to row 0, which does not move the player, so the table is never
  // read past its end.
  const uint32_t type  = s_track.type < TRACKTYPE_NUMTRACKTYPES ? s_track.type : 0;
  const bool     moves = s_trackTypes[type].moves;
  const uint32_t now   = Now();
  bool walking = player->m_movement.m_moveFlags & MOVEFLAG_WALK_MODE;
  bool wasRun  = s_track.flags & TRACK_WAS_RUN;
  // Equality here means that the mode has changed: walking now but running before, or the reverse.
  // In both cases the mode from before the track is asked for.
  if (walking == wasRun)
    Moving([&] { player->SetRunMode(now, wasRun); });
  C3Vector to;
  // A follow always ends facing its target, other tracks only if asked to. If the target's
  // position is no longer known, the facing stays.
  if ((keepFacing || moves) && CGUnit_C::GetPositionOf(s_track.guid, &to))
    Moving([&] { player->SetFacing(now, FacingTo(player, to)); });
  // The motion is ended only if the track was moving the player; a track that merely turns leaves
  // the player's own steps alone.
  if (moves && (player->m_movement.m_moveFlags & MOVEFLAG_MASK_MOTION))
    Moving([&] {
      player->MoveStop(now);
      player->TurnStop(now);
      player->StrafeStop(now);
    });
  s_track.flags &= ~TRACK_TURNING;
  SetTrack(0, newType);
}

}  // namespace

void CGUnit_C::TrackTarget(uint64_t guid, uint32_t type, int keepFacing) {
  CGUnit_C* player = ActivePlayer();
  // The type matters only when a target is given; for a stop it is brought into range further
  // down.
  if (!player || (guid && type >= TRACKTYPE_NUMTRACKTYPES))
    return;
  if ((!guid && !s_track.guid) || guid == player->GetGUID())
    return;
  if (guid && type == TRACKTYPE_FOLLOW && player->m_unit->words[UF_CHANNEL_SPELL]) {
    CGGameUI::DisplayError(ERR_TOOBUSYTOFOLLOW);
    // From here on a cleared guid turns the request into a stop, so a refused follow also ends a
    // track that was running. A missing target and one out of reach go the same way.
    guid = 0;
  }
  CGUnit_C* target = UnitByGUID(guid);
  if (guid && !target)
    guid = 0;
  if (target) {
    C3Vector a, b;
    player->GetPosition(&a);
    target->GetPosition(&b);
    float reach = s_trackTypes[type].maxDistance;
    if (DistanceSquared(a, b) > (double)reach * reach) {
      CGGameUI::DisplayError(ERR_AUTOFOLLOW_TOO_FAR);
      guid = 0;
    }
  }
  if (!guid) {
    if (s_track.guid)
      Stop(player, type < TRACKTYPE_NUMTRACKTYPES ? type : 0, keepFacing);
    return;
  }
  // A face request that replaces a follow remembers it, so it can be taken up again.
  if (s_track.guid && s_track.guid != guid && !s_trackTypes[type].moves)
    s_track.savedGUID = s_track.guid, s_track.savedType = s_track.type;
  // Recorded only when no track is running. If one track replaces another, the player may already
  // be walking because of the first, and that must not be taken for the player's own mode.
  if (!s_track.guid)
    s_track.flags = (player->m_movement.m_moveFlags & MOVEFLAG_WALK_MODE) ? 0 : TRACK_WAS_RUN;
  // The first step may turn only by the time passed since this moment.
  s_track.lastStep = Now();
  SetTrack(guid, type);
}

void CGUnit_C::StopTracking(int keepFacing) {
  if (s_track.guid)
    TrackTarget(0, s_track.type, keepFacing);
}

uint64_t CGUnit_C::GetTrackedGUID(const CGUnit_C* unit) {
  return unit && unit->GetGUID() == ClntObjMgrGetActivePlayer() ? s_track.guid : 0;
}

uint32_t CGUnit_C::GetTrackingType() { return s_track.type; }
int      CGUnit_C::IsTrackingTurning() { return (s_track.flags & TRACK_TURNING) != 0; }

void CGUnit_C::StopTrackingOnInput(int keepLootWindow) {
  // Steps of the track itself run inside Moving and pass here; any other input ends the track.
  if (s_track.guid && !(s_track.flags & TRACK_MOVING))
    StopTracking(0);
  CGUnit_C* player = ActivePlayer();
  if (!keepLootWindow && player && (player->GetUnitFlags() & UNIT_FLAG_LOOTING))
    CGGameUI::CloseLoot(1, 0);
}

void CGUnit_C::RestorePlayerTracking(int) {
  uint64_t guid = s_track.savedGUID;
  uint32_t type = s_track.savedType;
  // Cleared before the call so that a remembered track is taken up once, and because TrackTarget
  // may store a new one.
  s_track.savedGUID = 0;
  if (guid)
    TrackTarget(guid, type, 0);
}

void CGUnit_C::UpdateTracking() {
  if (!s_track.guid || GetGUID() != ClntObjMgrGetActivePlayer())
    return;
  if (!YASSERTTEXT(s_track.type < TRACKTYPE_NUMTRACKTYPES, "s_trackingType < TRACKTYPE_NUMTRACKTYPES"))
    return;
  const TRACKTYPEROW& row    = s_trackTypes[s_track.type];
  CGUnit_C*           target = UnitByGUID(s_track.guid);
  C3Vector            at, to;
  GetPosition(&at);
  if (target)
    target->GetPosition(&to);
  // Without a target the distance is not computed, and the missing target alone ends the track
  // below.
  double d2 = target ? DistanceSquared(at, to) : 0.0;
  if (!target || target->IsDead() || (target->GetUnitFlags() & kUnitFlagNoTrack) ||
      d2 > (double)row.maxDistance * row.maxDistance) {
    StopTracking(0);
    return;
  }
  const uint32_t now    = Now();
  const float    wanted = MovementGetFacing(at, to);
  const float    facing = GetFacing();
  if (std::fabs(wanted - facing) < 0.001f) {
    s_track.flags &= ~TRACK_TURNING;
  } else {
    // The difference is brought into one turn, from 0 up to 2pi, so that the comparison with pi
    // below picks the shorter way round.
    double diff    = WrapFacing((double)wanted - facing);
    // The player turns at pi per second, so 100 ms allow 0.314. The unsigned subtraction stays
    // right when the millisecond clock wraps.
    double allowed = std::fmod((double)(uint32_t)(now - s_track.lastStep) * 0.001 * kPi, kTwoPi);
    // Facing 0.2 and wanting 6.0 gives a difference of 5.8, more than pi, so the turn goes back by
    // the smaller of 0.314 and 0.483 and ends at about 6.169. The minimum keeps the turn from
    // passing the target.
    double turn    = diff <= kPi ? std::min(allowed, diff) : -std::min(allowed, kTwoPi - diff);
    s_track.flags |= TRACK_TURNING;
    Moving([&] { SetFacing(now, WrapFacing(facing + turn)); });
  }
  s_track.lastStep = now;
  if (!row.moves)
    return;
  bool walking = m_movement.m_moveFlags & MOVEFLAG_WALK_MODE;
  Moving([&] {
    // Squared limits again: a moving player stops within 2 units, walks up to 4 and runs beyond
    // that. A player at rest sets off beyond 2, and the choice between walking and running follows
    // at a later step, once the mover has its motion flag.
    if (m_movement.m_moveFlags & MOVEFLAG_MASK_MOVING) {
      if (d2 <= 4.0)
        MoveStop(now);
      else if (d2 > 16.0 && walking)
        SetRunMode(now, 1);
      else if (d2 <= 16.0 && !walking)
        SetRunMode(now, 0);
    } else if (d2 > 4.0) {
      MoveStart(now, 1);
    }
  });
}
