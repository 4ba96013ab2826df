// Movement: the units' movers. A mover keeps an anchor (position, facing and pitch at its last
// change of motion) and a move start time, and every position is plotted afresh from them. The
// local player's input becomes timed events executed between steps; remote movers take the
// server's records and commands. Stepping runs on the main thread in the idle event. The movers
// reach the transports, the object manager and the owning units through SMovementHooks.
#pragma once

#include "Object/Movement/MovementStatus.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Spline.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"

#include "stpl.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class  CMovement;
struct CMovementGlobals;
struct CWalkableSurface;
struct hitInfo;
namespace NQuillan {
class C4Plane;
class CFacet;
}

// ---- move flags ----------------------------------------------------------------------------------
constexpr uint32_t MOVEFLAG_FORWARD              = 0x1;
// Reverses the motion, not the facing. PlotMove lets it win if the forward bit is set as well.
constexpr uint32_t MOVEFLAG_BACKWARD             = 0x2;
constexpr uint32_t MOVEFLAG_STRAFE_LEFT          = 0x4;
// PlotMove tests the left bit alone, so a strafe without that bit goes right.
constexpr uint32_t MOVEFLAG_STRAFE_RIGHT         = 0x8;
constexpr uint32_t MOVEFLAG_TURN_LEFT            = 0x10;
// While either turn bit is set, PlotMove recomputes the facing from the anchor at each plot.
constexpr uint32_t MOVEFLAG_TURN_RIGHT           = 0x20;
constexpr uint32_t MOVEFLAG_PITCH_UP             = 0x40;
// A pitch bit alone changes the pitch in place; with forward or backward it also bends the path.
constexpr uint32_t MOVEFLAG_PITCH_DOWN           = 0x80;
constexpr uint32_t MOVEFLAG_WALK_MODE            = 0x100;
constexpr uint32_t MOVEFLAG_TIME_VALID           = 0x200;
constexpr uint32_t MOVEFLAG_IMMOBILIZED          = 0x400;
constexpr uint32_t MOVEFLAG_LEVITATE             = 0x800;
// Cleared by Land, and by ExecutePendingMoves when no moving or strafing bit is left.
constexpr uint32_t MOVEFLAG_REDIRECTED           = 0x1000;
constexpr uint32_t MOVEFLAG_ROOTED               = 0x2000;
// Set by StartFall and cleared by Land. It gives meaning to the fall start time and elevation.
constexpr uint32_t MOVEFLAG_FALLING              = 0x4000;
// Set once per fall by CheckFallenFar. NotifyMoveChanges tells the owner of a fall when this bit
// appears, not when the fall begins, so short drops pass unreported there.
constexpr uint32_t MOVEFLAG_FALLING_FAR          = 0x8000;
// The pending bits hold moves put off during a fall. ExecutePendingMoves applies them and clears
// them all together.
constexpr uint32_t MOVEFLAG_PENDING_STOP         = 0x10000;
constexpr uint32_t MOVEFLAG_PENDING_STRAFE_STOP  = 0x20000;
// Applied last among the pending moves, so the mover takes its new motion into the fall.
constexpr uint32_t MOVEFLAG_PENDING_FALL         = 0x40000;
// Wins over the backward bit if both are pending.
constexpr uint32_t MOVEFLAG_PENDING_FORWARD      = 0x80000;
constexpr uint32_t MOVEFLAG_PENDING_BACKWARD     = 0x100000;
// Wins over the right bit if both are pending.
constexpr uint32_t MOVEFLAG_PENDING_STRAFE_LEFT  = 0x200000;
constexpr uint32_t MOVEFLAG_PENDING_STRAFE_RIGHT = 0x400000;
constexpr uint32_t MOVEFLAG_MOVED                = 0x800000;
constexpr uint32_t MOVEFLAG_SLIDING              = 0x1000000;
// The queued pitch inputs assert this bit, and NotifyMoveChanges sends a message when the local
// mover loses it.
constexpr uint32_t MOVEFLAG_SWIMMING             = 0x2000000;
// MOVEFLAG_SPLINE (0x4000000) is in MovementStatus.h.
constexpr uint32_t MOVEFLAG_SPEED_DIRTY          = 0x8000000;
// NotifyMoveChanges reports it when it first appears, unless the translation changed in the same
// move.
constexpr uint32_t MOVEFLAG_HALTED               = 0x10000000;
constexpr uint32_t MOVEFLAG_FALL_MOTION          = 0x20000000;

// Groups.
constexpr uint32_t MOVEFLAG_MASK_TRANSLATE = 0xF;      // moving or strafing
// Forward and backward, 0x1 | 0x2. A change within this group comes first in GetMoveOpcode.
constexpr uint32_t MOVEFLAG_MASK_MOVING    = 0x3;
constexpr uint32_t MOVEFLAG_MASK_STRAFING  = 0xC;
constexpr uint32_t MOVEFLAG_MASK_TURNING   = 0x30;
constexpr uint32_t MOVEFLAG_MASK_PITCHING  = 0xC0;
// Translating, turning and pitching together: 0xF | 0x30 | 0xC0.
constexpr uint32_t MOVEFLAG_MASK_MOTION    = 0xFF;
// 0x4000 | 0xF. ExecutePendingMoves compares these bits before and after to tell its caller what
// changed.
constexpr uint32_t MOVEFLAG_MASK_TRANSFALL = 0x400F;   // translating or falling
// 0x4000 | 0xFF. MovementExecuteLocalEvents returns 1 while the local mover has one of these.
constexpr uint32_t MOVEFLAG_MASK_STEPPED   = 0x40FF;   // motion or falling: the mover is stepped
// The bits a movement message carries.
constexpr uint32_t MOVEFLAG_MASK_WIRE      = 0xFAFF0BFF;

// ---- spline flags --------------------------------------------------------------------------------
constexpr uint32_t MOVESPLINE_END_REACHED = 0x1;
constexpr uint32_t MOVESPLINE_BLOCKED     = 0x2;
// Set once the final facing is applied. From then on IsSpline is false, although the block and
// MOVEFLAG_SPLINE remain until FreeSpline.
constexpr uint32_t MOVESPLINE_ENDED       = 0x4;
// Chooses run or walk mode when the path starts.
constexpr uint32_t MOVESPLINE_RUN         = 0x100;
// The mover faces along the curve's tangent and banks. Without this bit it faces along the chord
// of its present segment.
constexpr uint32_t MOVESPLINE_FLYING      = 0x200;
// While set, plotting returns a zero displacement and leaves the facing, direction and end flag
// untouched.
constexpr uint32_t MOVESPLINE_FROZEN      = 0x80000000;

// ---- events and message ids ----------------------------------------------------------------------
constexpr uint32_t NUM_PMOVE_EVTS         = 20;
constexpr uint32_t MSG_MOVE_START_FORWARD = 181;   // 181 .. 195 follow the event types 0 .. 19
// Also what GetMoveOpcode returns when none of its tests match.
constexpr uint32_t MSG_MOVE_STOP          = 183;
// Event type 7, at 180 plus the type. Types 0 to 5 use 181 plus the type instead.
constexpr uint32_t MSG_MOVE_JUMP          = 187;
// The swim, facing and pitch ids lie outside the run that follows the event types, so
// ExecuteLocalEvent names them outright.
constexpr uint32_t MSG_MOVE_START_SWIM    = 203;
constexpr uint32_t MSG_MOVE_STOP_SWIM     = 204;
constexpr uint32_t MSG_MOVE_SET_FACING    = 215;
constexpr uint32_t MSG_MOVE_SET_PITCH     = 216;
constexpr uint32_t MSG_MOVE_HEARTBEAT     = 233;

// ---- physics and limits --------------------------------------------------------------------------
constexpr float    MOVEMENT_GRAVITY       = 19.291105f;
// Under the gravity above, a rise at this speed lasts about 0.41 s and reaches about 1.64. In
// m_verticalSpeed upwards is negative.
constexpr float    MOVEMENT_JUMP_SPEED    = 7.9555473f;
constexpr float    MOVEMENT_WORLD_EDGE    = 17066.666f;
constexpr float    MOVEMENT_DEATH_Z       = -333.33334f;
// Spline points lie in the world; far beyond it a path's lengths would overflow.
constexpr float    MOVEMENT_MAX_COORD     = 1048576.0f;
constexpr uint32_t MOVEMENT_SLICE_MS      = 1000;
// 64 shifted by 20 bits is 67108864 bytes.
constexpr uint32_t MOVEMENT_LOG_LIMIT     = 64u << 20;   // default size cap of each log

// ---- hooks ---------------------------------------------------------------------------------------
// What the movers ask of the layers above them. Null entries do nothing and answer 0; the
// movement globals' pair defaults to a pointer of the module's own.
struct SMovementHooks {
  // transports
  bool              (*transportIsTransport)  (uint64_t guid);
  void              (*transportListUpdate)   (uint32_t now, float elapsed);
  void              (*transportAddPassenger) (CMovement* mover, uint64_t guid);
  void              (*transportGetMatrix)    (NQuillan::C34Matrix* out, uint64_t guid);
  // In radians. QueueSetWorldFacing subtracts it from a world facing; with a null entry the world
  // facing is queued unchanged.
  float             (*transportGetFacing)    (uint64_t guid);
  bool              (*transportContainsPoint)(const NQuillan::C3Vector& point, uint64_t guid);
  // object manager and client
  CMovementGlobals* (*getGlobals)            ();
  void              (*setGlobals)            (CMovementGlobals* globals);
  void              (*setCameraTransport)    (uint64_t transportGUID);
  void              (*refreshPlayerLifeState)(uint64_t guid);
  void              (*consoleWrite)          (const char* text);
  // the owning unit (each given the owner GUID)
  void              (*onMoverEvent)          (uint32_t opcode, uint64_t guid);
  // Called for a queued fall start at once, and for other falls when they become far. The owner
  // may therefore hear twice of one fall.
  void              (*onMoverFallStart)      (uint32_t time, uint64_t guid);
  // Called when the halted bit appears during a checked move that left the translation unchanged.
  void              (*onMoverHalted)         (uint64_t guid);
  // Called at each checked move in which the translation simply goes on, so it repeats.
  void              (*onMoverMoving)         (uint64_t guid);
  // Called when the falling bit was set before the move and is clear after it.
  void              (*onMoverLanded)         (uint32_t time, uint64_t guid);
  void              (*onMoverUpdate)         (uint32_t time, uint64_t guid);
  // Called at the end of StartSpline, when the path, mode and motion are in place. A refused path
  // does not reach it.
  void              (*onMoverSplineStarted)  (uint64_t guid);
  // Carries the local mover's messages: those of the executed input events, and the swim stop a
  // step brings about.
  void              (*sendActiveMoverMessage)(uint32_t msgId, uint64_t guid);
  // False means the position is unknown. A spline's final facing then falls back to the facing
  // point, if one is set.
  bool              (*getPositionOf)         (uint64_t guid, NQuillan::C3Vector* out);
};

// Null restores the defaults. The table is copied.
void                   MovementSetHooks      (const SMovementHooks* hooks);
const SMovementHooks&  MovementHooks         ();

// The move request of a step that collides (CMovement::MoveRequest), which the collision module
// above installs (CollideInstallHooks). Until then such a step moves nothing and answers 0.
typedef int (*MOVEREQUESTPROC)(CMovement* mover, uint32_t now, uint32_t elapsedMs, const NQuillan::C3Vector& requested);
void                   MovementSetMoveRequest(MOVEREQUESTPROC proc);   // null removes it

// ---- the spline block ----------------------------------------------------------------------------
struct CMoveSpline {
  // Holds the path's options beside its progress bits. StartSpline overwrites the whole word.
  uint32_t                     flags       = 0;
  // In world coordinates, since the final facing is measured from the mover's world position. Read
  // when MOVESPLINE_FACINGPOINT is set and neither an angle nor a found target comes first.
  NQuillan::C3Vector           facingPoint = NQuillan::C3Vector(0.0f);
  // Read when MOVESPLINE_FACINGTARGET is set and no angle is.
  uint64_t                     facingTarget = 0;
  // Takes precedence over the target and the point when its flag is set.
  float                        facingAngle = 0.0f;
  // On the same clock as the time given to PlotSplineMove. It may lie ahead, in which case the
  // mover waits at the path's start.
  uint32_t                     startTick   = 0;
  // In milliseconds. StartSpline refuses zero, and plotting tests for it before dividing.
  uint32_t                     duration    = 0;
  NQuillan::C3SplineCatmullRom path = NQuillan::C3SplineCatmullRom(1);   // m_smooth: the curve (always on)
};

// ---- local input events --------------------------------------------------------------------------
struct CPlayerMoveEvent {
  // The link is part of the event, so queueing allocates nothing more, and an event must be
  // unlinked before its memory is freed.
  TYLink<CPlayerMoveEvent> link;
  // The movement time in milliseconds at which the event is due. The queue is ordered by it with
  // signed differences.
  uint32_t                 time;
  // 0 to 19, below NUM_PMOVE_EVTS. The Queue methods of CMovement give the meanings and
  // ExecuteLocalEvent switches on them.
  uint32_t                 type;
  // The object heap's handle for this very event, kept because freeing takes the handle and not
  // the pointer.
  uint32_t                 handle;
  // The facing for type 16 and the pitch for type 17; the other Queue methods pass 0.
  float                    argument;
};

// ---- the mover -----------------------------------------------------------------------------------
// A trial move's saved state.
struct CMovementState {
  NQuillan::C3Vector position;
  float              facing, pitch;
  // Saved with the rest because trial motion can set or clear bits such as falling or redirected.
  uint32_t           moveFlags;
  NQuillan::C3Vector anchorPosition;
  float              anchorFacing, anchorPitch;
  // Belongs with the anchor values: a plot is the anchor plus the motion since this time, so
  // restoring one without the other would shift the mover.
  uint32_t           moveStartTime;
  NQuillan::C3Vector direction;
  // Derived from the anchor angles and saved beside them, so that they still match after a
  // restore.
  float              cosAnchorFacing, sinAnchorFacing, cosAnchorPitch, sinAnchorPitch;
  NQuillan::C3Vector slideDirection;
  // This, the elevation and the vertical speed together define the fall curve, so they must be
  // restored as a set.
  uint32_t           fallStartTime;
  float              fallStartElevation;
  float              verticalSpeed;
};

// One unit's mover. The flags say which motions are active, the anchor and start time say where
// and when they began, and the plotting methods turn both into a displacement. Commands change the
// flags; falls and splines bring their own start data. A mover gets its motion from queued local
// input or from a spline, and starting either one ends the other.
class CMovement {
public:
                        CMovement(const NQuillan::C3Vector& position = NQuillan::C3Vector(0.0f), float facing = 0.0f,
                                  uint64_t ownerGUID = 0);
                        ~CMovement();
                        // Not copyable: the object sits in lists through its own links and owns
                        // its spline block.
                        CMovement(const CMovement&) = delete;
  CMovement&            operator=(const CMovement&) = delete;

  // ---- state (MoverState.cpp) --------------------------------------------------------------------
  bool                  IsMoving() const      { return m_moveFlags & MOVEFLAG_MASK_MOVING; }
  bool                  IsStrafing() const    { return m_moveFlags & MOVEFLAG_MASK_STRAFING; }
  bool                  IsTurning() const     { return m_moveFlags & MOVEFLAG_MASK_TURNING; }
  bool                  IsPitching() const    { return m_moveFlags & MOVEFLAG_MASK_PITCHING; }
  bool                  IsFalling() const     { return m_moveFlags & MOVEFLAG_FALLING; }
  bool                  IsSwimming() const    { return m_moveFlags & MOVEFLAG_SWIMMING; }
  bool                  IsSliding() const     { return m_moveFlags & MOVEFLAG_SLIDING; }
  bool                  IsHalted() const      { return m_moveFlags & MOVEFLAG_HALTED; }
  bool                  IsMovingOrStrafing() const { return m_moveFlags & MOVEFLAG_MASK_TRANSLATE; }
  // Tests the flag, which stays set after the path has ended until FreeSpline clears it. Use
  // IsSpline to ask whether a path is still being followed.
  bool                  IsSplineMover() const { return m_moveFlags & MOVEFLAG_SPLINE; }
  // Needs the block and an unfinished path. The setters for the final facing rely on it to ignore
  // late data.
  bool                  IsSpline() const      { return m_spline && !(m_spline->flags & MOVESPLINE_ENDED); }
  bool                  IsFlyingSpline() const { return IsSpline() && (m_spline->flags & MOVESPLINE_FLYING); }
  void                  UpdateAnchors(uint32_t time);
  // Must follow a change of the flags it depends on: Land calls it after clearing the redirected,
  // falling and sliding bits.
  void                  UpdateDirection();
  int                   SetRunSpeed(float speed);
  int                   SetWalkSpeed(float speed);
  int                   SetSwimSpeed(float speed);
  int                   SetTurnRate(float rate);
  float                 GetCurrentSpeed();
  void                  UpdateCurrentSpeed();
  // In radians per second and signed: TurnFor adds it to the anchor facing. MoveArcTurn divides by
  // it, so it has to be nonzero while a turn bit is set.
  float                 GetCurrentTurnRate() const;
  // In radians per second and signed, positive upwards. The pitch arcs divide by it, so it has to
  // be nonzero while a pitch bit is set.
  float                 GetCurrentPitchRate() const;
  uint32_t              GetFallTime() const;
  int                   SetCollisionBox(const NQuillan::CAaBox& box, float scale);
  void                  SaveState(CMovementState* state) const;
  void                  RestoreState(const CMovementState& state);
  // The world position is what a spline's final facing and its bank are measured from.
  void                  LocalToWorld(NQuillan::C3Vector* out) const;
  void                  LocalToWorld(NQuillan::C3Vector* out, const NQuillan::C3Vector& position) const;
  float                 LocalToWorldFacing(float facing) const;
  float                 LocalToWorldFacing() const { return LocalToWorldFacing(m_facing); }
  int                   SetTransport(uint64_t guid);
  // CheckTransport passes 0 here to take the mover off its transport when a fall starts.
  int                   SetTransportChecked(uint64_t guid);
  uint64_t              OwnerGUID() const { return m_guid; }
  // Reports a failed check with the mover's GUID, world position and facing.
  void                  AssertFailed(const char* expression, const char* file, int line) const;

  // ---- the record (MoverStatus.cpp) --------------------------------------------------------------
  void                  Initialize(const CMovementStatus& status, int local);
  void                  UpdateFromStatus(uint32_t time, const CMovementStatus& status);
  void                  ApplyStatus(uint32_t time, const CMovementStatus& status);
  void                  UpdateFromStatusLocal(uint32_t time, const CMovementStatus& status);
  void                  ApplyTransport(const CMovementStatus& status);
  void                  LogReceivedStatus(const CMovementStatus& status) const;
  // The short form of a movement message from this mover.
  void                  FillShortStatus(CMovementStatus* out) const;

  // ---- local events (MoveEvents.cpp) -------------------------------------------------------------
  void                  QueueLocalEvent(uint32_t time, uint32_t type, float argument);
  // The numbers in these methods are the case labels of ExecuteLocalEvent, and most message ids
  // are computed from them. Renumbering one means changing both places.
  void                  QueueMoveStart(uint32_t time, int forward)  { QueueLocalEvent(time, forward ? 0 : 1, 0.0f); }
  void                  QueueMoveStop(uint32_t time)                { QueueLocalEvent(time, 2, 0.0f); }
  void                  QueueStrafeStart(uint32_t time, int left)   { QueueLocalEvent(time, left ? 3 : 4, 0.0f); }
  void                  QueueStrafeStop(uint32_t time)              { QueueLocalEvent(time, 5, 0.0f); }
  // Type 6 produces no message to send, just the owner's fall hook.
  void                  QueueFallStart(uint32_t time)               { QueueLocalEvent(time, 6, 0.0f); }
  // Whether the jump happens is decided when the event runs: a mover falling at that moment
  // ignores it and no message goes out.
  void                  QueueJump(uint32_t time)                    { QueueLocalEvent(time, 7, 0.0f); }
  void                  QueueTurnStart(uint32_t time, int left)     { QueueLocalEvent(time, left ? 8 : 9, 0.0f); }
  void                  QueueTurnStop(uint32_t time)                { QueueLocalEvent(time, 10, 0.0f); }
  void                  QueuePitchStart(uint32_t time, int up);
  void                  QueuePitchStop(uint32_t time);
  void                  QueueSetRunMode(uint32_t time, int run)     { QueueLocalEvent(time, run ? 14 : 15, 0.0f); }
  // Takes the facing as SetFacing will receive it. For a world facing on a transport use
  // QueueSetWorldFacing, which converts it first.
  void                  QueueSetFacing(uint32_t time, float facing) { QueueLocalEvent(time, 16, facing); }
  void                  QueueSetWorldFacing(uint32_t time, float worldFacing);
  // In radians. Unlike the pitch start and stop, this does not assert that the mover swims.
  void                  QueueSetPitch(uint32_t time, float pitch)   { QueueLocalEvent(time, 17, pitch); }
  void                  QueueSwimStart(uint32_t time)               { QueueLocalEvent(time, 18, 0.0f); }
  void                  QueueSwimStop(uint32_t time)                { QueueLocalEvent(time, 19, 0.0f); }
  // Drops the queued input and gives up the role of local mover; for other movers it does nothing.
  void                  ClearLocalEvents();
  // oldFlags are the flags before the change and m_moveFlags those after it, so call it once the
  // new flags are in place. A nonzero jumpExcluded keeps an ongoing jump from being reported
  // again.
  uint32_t              GetMoveOpcode(uint32_t oldFlags, int jumpExcluded) const;

  // ---- stepping (MovementStep.cpp) ---------------------------------------------------------------
  void                  AddToMoverList();
  // Must accept a mover that is already off the list: QueueLocalEvent calls it directly after
  // FreeSpline has done so.
  void                  RemoveFromMoverList();
  void                  UpdateMoverList();
  // NotifyMoveChanges asks this before it sends a swim stop, so that other movers send none.
  bool                  IsLocalMover() const;
  void                  Step(uint32_t start, uint32_t fallTime, uint32_t moveTime, uint32_t elapsed);
  void                  MoveWithoutCollision(uint32_t time, const NQuillan::C3Vector& displacement);
  void                  AfterMoveRequest(uint32_t endTime, int result, uint32_t oldFlags);
  int                   CheckMove(const NQuillan::C3Vector& displacement, uint32_t moveTime);
  // Collision's entry (Source/Object/Collide, as is the rest of the collision section below);
  // a step reaches it through MovementSetMoveRequest.
  int                   MoveRequest(uint32_t now, uint32_t elapsedMs, const NQuillan::C3Vector& requested);

  // ---- commands (MoveCommands.cpp) ---------------------------------------------------------------
  int                   MoveStart(uint32_t time, int forward);
  // As with the other int commands, a nonzero result makes ExecuteLocalEvent send the matching
  // message, and zero keeps it quiet.
  int                   StrafeStart(uint32_t time, int left);
  int                   MoveStop(uint32_t time);
  // Gives no result. NotifyMoveChanges uses it to stop a mover at its path's end, before the final
  // facing is set.
  void                  MoveStopNow(uint32_t time);
  int                   StrafeStop(uint32_t time);
  void                  StrafeStopNow(uint32_t time);
  // Gives no result, so the turn's message goes out each time the event runs.
  void                  TurnStart(uint32_t time, int left);
  void                  TurnStop(uint32_t time);
  void                  PitchStart(uint32_t time, int up);
  void                  PitchStop(uint32_t time);
  void                  SetRunMode(uint32_t time, int run);
  int                   Jump(uint32_t time);
  int                   JumpIfNotFalling(uint32_t time);
  void                  SetFacing(uint32_t time, float facing);
  void                  SetPitch(uint32_t time, float pitch);
  void                  SwimStart(uint32_t time);
  void                  SwimStop(uint32_t time);
  void                  Teleport(uint32_t time, const NQuillan::C3Vector& position, float facing);
  void                  Halt(uint32_t time);
  void                  SettleOnGround(uint32_t time);
  // The form the queued swim events run; the message is sent after it returns.
  void                  SwimStartLocal(uint32_t time);
  void                  SwimStopLocal(uint32_t time);
  void                  TeleportLocal(const NQuillan::C3Vector& position, float facing);
  void                  ApplyLevitate();
  void                  SetLevitate(int clear);
  void                  ToggleLevitateLocal();
  // Remote entry points: the current movement time unless given.
  int                   OnMoveStart(int forward);
  int                   OnStrafeStart(int left);
  int                   OnJump();
  void                  OnStartFall(uint32_t time);
  int                   OnMoveStop();
  int                   OnStrafeStop();
  void                  OnTurnStart(int left);
  void                  OnTurnStop();
  void                  OnPitchStart(int up);
  void                  OnPitchStop();
  void                  OnSwimStart();
  void                  OnSwimStop();
  // StartSpline calls this with the path's run option before it starts the motion.
  void                  OnSetRunMode(int run);
  void                  OnSetFacing(float worldFacing);
  void                  OnSetPitch(float pitch);
  void                  OnTeleport(const NQuillan::C3Vector& position, float facing);

  // ---- splines (MoveSpline.cpp) ------------------------------------------------------------------
  void                  AllocSpline();
  // Called for each queued input, so it has to work on a mover without a block too. It takes the
  // mover off the mover list in either case.
  void                  FreeSpline();
  int                   StartSpline(uint32_t startTick, const NQuillan::C3Vector* points, uint32_t count,
                                    uint32_t duration, uint32_t splineFlags);
  void                  SetSplineFacingPoint(const NQuillan::C3Vector& point);
  void                  SetSplineFacingTarget(uint64_t guid);
  void                  SetSplineFacingAngle(float angle);
  int                   PlotSplineMove(uint32_t time, NQuillan::C3Vector* displacement);

  // ---- plotting (MovePlot.cpp) -------------------------------------------------------------------
  int                   PlotMove(uint32_t timeMs, NQuillan::C3Vector* displacement);
  // Needs a turn bit set, which it asserts; t is in seconds since the anchor, as for all the
  // plotting helpers.
  void                  TurnFor(double t);
  void                  PitchFor(double t);
  // Scales the direction by speed and time, so the direction should have unit length.
  void                  MoveStraight(const NQuillan::C3Vector& direction, double t, NQuillan::C3Vector* out);
  // ux and uy are the horizontal unit heading at the anchor. The pitch is applied inside, so it
  // must not be in them already.
  void                  MoveArcTurn(double ux, double uy, double t, NQuillan::C3Vector* out);
  void                  MoveArcPitch(double ux, double uy, double t, NQuillan::C3Vector* out);
  void                  MoveArcTurnPitch(double ux, double uy, double t, NQuillan::C3Vector* out);

  // ---- falling (MoveFall.cpp) --------------------------------------------------------------------
  static void           SetTerminalVelocity(float metresPerSecond);
  static float          GetTerminalVelocity();
  double                FallCurve(double seconds) const;   // d(t)
  // timeMs counts from the fall's start, whereas FallDelta takes a clock time and the length of
  // the step ahead.
  float                 FallDistance(uint32_t timeMs) const;
  float                 FallStartElevation(uint32_t timeMs) const;
  // Positive is down. Outside a fall, or at its very first moment, the curve starts at the present
  // height.
  float                 FallDelta(uint32_t now, float seconds) const;
  // 1 while a jump still goes up. now must be on the same clock as m_fallStartTime.
  int                   IsRising(uint32_t now) const;
  void                  StartFall(uint32_t now);
  void                  Land();
  void                  HitCeiling(uint32_t now);
  void                  CheckFallenFar(uint32_t now);
  // May be called at each step of a fall: it starts the fall once and then just checks whether it
  // has become far.
  void                  BeginFalling(uint32_t now);
  // 0 when the mover is on no transport, else the result of leaving it.
  int                   CheckTransport();
  // Meant for after the fall has ended, since the starts it makes are those the fall held back. A
  // nonzero result means the translate or fall bits changed.
  int                   ExecutePendingMoves(uint32_t now);
  // previousFlags must be read before the move, because every report comes from comparing them
  // with the present flags.
  void                  NotifyMoveChanges(uint32_t now, int forceCheck, uint32_t previousFlags, int noJump);

  // ---- collision (Source/Object/Collide) --------------------------------------------------------
  void                  GatherFacets(float distance, uint32_t timeMs, const NQuillan::C3Vector& direction);
  void                  UpdateGroundNormal();
  uint32_t              StepSlice(uint32_t now, uint32_t R, float D, const NQuillan::C3Vector& u,
                                  const NQuillan::C3Vector& requested, uint32_t fallTime);
  // volumes and hits
  void                  BuildFaceVolume(const NQuillan::C3Vector& displacement, float lowerBound, int kind,
                                        NQuillan::C4Plane* planes, NQuillan::C4Plane* measure) const;
  bool                  BuildPyramidVolume(const NQuillan::C3Vector& direction, float distance, int kind,
                                           NQuillan::C4Plane* planes, NQuillan::C4Plane* measure) const;
  void                  BuildFallVolume(float distance, int kind, NQuillan::C4Plane* planes, NQuillan::C4Plane* measure) const;
  // distance: in, how far the motion reaches (it also bounds how far a grazed facet may be passed);
  // out, the nearest hit.
  void                  SweepVolume(const NQuillan::C3Vector& u, const NQuillan::C4Plane* planes, uint32_t count,
                                    const NQuillan::C4Plane& measure, uint32_t hitType, float* distance, hitInfo* hit,
                                    uint32_t depthPlanes = ~0u) const;
  bool                  ClassifyHit(uint32_t hitType, const NQuillan::C3Vector& u, float t, const NQuillan::CFacet& facet,
                                    hitInfo* hit) const;
  float                 CeilingDistance(float rise) const;
  bool                  CanStepUp(const NQuillan::C3Vector& point) const;
  void                  SweepFaceAndWedge(int kind, const NQuillan::C3Vector& u, float length, hitInfo* hit, float* d,
                                          const char* faceName, const char* wedgeName);
  // redirection
  void                  RedirectFromHits(const NQuillan::C3Vector& wanted, const hitInfo& x, const hitInfo& y,
                                         const hitInfo& top);
  void                  RedirectFromHits(const NQuillan::C3Vector& wanted, const hitInfo& x, const hitInfo& y);
  void                  SetRedirectDirection(uint32_t now, const NQuillan::C3Vector& wanted, const NQuillan::C3Vector& t);
  void                  RedirectAlongObstacle(uint32_t now, const NQuillan::C3Vector& wanted,
                                              const NQuillan::C3Vector& platform, const NQuillan::C3Vector& obstacle);
  void                  RedirectFromHit(uint32_t now, const NQuillan::C3Vector& wanted, const NQuillan::C3Vector& platform,
                                        const hitInfo& hit);
  void                  RedirectFromBoxHits(uint32_t now, const NQuillan::C3Vector& wanted,
                                            const NQuillan::C3Vector& platform, const hitInfo& x, const hitInfo& y);
  // walking
  uint32_t              WalkStep(uint32_t now, uint32_t elapsedMs, float distance, const NQuillan::C3Vector& u,
                                 const NQuillan::C3Vector& requested);
  void                  BuildWalkableSurfaces(const NQuillan::C4Plane& path, const NQuillan::C3Vector& start,
                                              const NQuillan::C3Vector& u);
  void                  SplitWalkableSurfaces(const NQuillan::C4Plane& along);
  const CWalkableSurface* NextWalkableSurface(const NQuillan::C3Vector& position, uint32_t index, uint32_t now,
                                              float distanceMoved, float secondsPerUnit, const NQuillan::C4Plane& head);
  bool                  IsFaceBelow(const NQuillan::C3Vector& position, uint32_t now, const CWalkableSurface& s,
                                    float distanceMoved, float secondsPerUnit);
  void                  CheckSurface(const CWalkableSurface& s, uint32_t now, float* allowed, float distanceMoved,
                                     float secondsPerUnit, hitInfo* hit);
  bool                  FindNextWalkable(const CWalkableSurface& s, uint32_t now, float distanceMoved, float secondsPerUnit);
  float                 ComputeFallPlatform(const NQuillan::C3Vector& position, uint32_t now, uint32_t elapsedMs,
                                            const NQuillan::C3Vector& target, float distance,
                                            const NQuillan::C3Vector& pathNormal, NQuillan::C4Plane* out);
  float                 MoveOnSurface(uint32_t now, const NQuillan::C3Vector& move, float amount, const NQuillan::C3Vector& u,
                                      const NQuillan::C3Vector& requested, const NQuillan::C4Plane& facetPlane);
  float                 WalkObstacleDistance(uint32_t now, const NQuillan::C3Vector& move, float length,
                                             const NQuillan::C3Vector& requested, const NQuillan::C4Plane& facetPlane);
  // falls, slides, swims
  uint32_t              FallStep(uint32_t fallTime, uint32_t elapsedMs);
  float                 CheckFallSides(float distance, uint64_t* owner);
  uint32_t              SlideStep(uint32_t fallTime, uint32_t elapsedMs);
  float                 CheckSlide(const NQuillan::C3Vector& u, float distance, hitInfo* hit);
  uint32_t              SwimStep(uint32_t now, uint32_t elapsedMs, const NQuillan::C3Vector& move,
                                 const NQuillan::C3Vector& requested);
  float                 SwimToLevel(const NQuillan::C3Vector& u, const NQuillan::C3Vector& requested, float distance);
  float                 CheckSwimUp(const NQuillan::C3Vector& u, const NQuillan::C3Vector& requested, float distance);
  float                 CheckSwimDown(const NQuillan::C3Vector& u, const NQuillan::C3Vector& requested, float distance);
  uint32_t              ProjectileFallStep(uint32_t now, uint32_t elapsedMs, const NQuillan::C3Vector& move,
                                           const NQuillan::C3Vector& requested);
  float                 CheckProjectileRise(const NQuillan::C3Vector& u, float distance, uint64_t* owner);
  float                 CheckProjectileFall(uint32_t now, const NQuillan::C3Vector& u, float distance,
                                            const NQuillan::C3Vector& requested, uint64_t* owner);

  // ---- fields ------------------------------------------------------------------------------------
  TYLink<CMovement>     m_moverLink;
  // Being linked here is what CheckTransport takes as being aboard; m_transportGUID must then be
  // nonzero.
  TYLink<CMovement>     m_transportLink;      // in its transport's passenger list
  // FallDelta and FallDistance measure from this height, so it must be up to date when they are
  // called.
  NQuillan::C3Vector    m_position;
  // In radians. TurnFor and PlotSplineMove write it within 0 to 2pi, and both do so while
  // plotting.
  float                 m_facing;
  // In radians, held by PitchFor between straight down and straight up.
  float                 m_pitch;
  // On flying paths PlotSplineMove writes the banked up vector here.
  NQuillan::C3Vector    m_groundNormal;
  uint64_t              m_guid;               // of the owning unit
  // Zero when on no transport. While it is set, queued world facings are made relative to the
  // transport.
  uint64_t              m_transportGUID;
  // The MOVEFLAG bits. Most code changes single bits and leaves the others, so write whole values
  // with care.
  uint32_t              m_moveFlags;
  // Plotted displacements, spline ones included, are relative to this point.
  NQuillan::C3Vector    m_anchorPosition;
  // The facing that m_moveStartTime belongs to. m_facing moves on during a turn while this stays.
  float                 m_anchorFacing;
  // The pitch at the move start; the pitch arcs begin from it.
  float                 m_anchorPitch;
  // The moment the anchor was taken. PlotMove expects the milliseconds since then, not since the
  // last step.
  uint32_t              m_moveStartTime;
  // The forward direction, pitch included. PlotMove reverses it for backward motion and turns it
  // sideways for strafing; a spline overwrites it with its own forward vector.
  NQuillan::C3Vector    m_direction;
  // Must match m_anchorFacing, or arcs would leave in a direction other than the facing.
  float                 m_cosAnchorFacing, m_sinAnchorFacing;
  // Must match m_anchorPitch. The arcs use these to tilt their flat shape.
  float                 m_cosAnchorPitch, m_sinAnchorPitch;
  // The anchor facing (its bits) the last sine and cosine were computed for.
  uint32_t              m_trigFacingBits = 0;
  // The starting values fit the zero bits above: the cosine and sine of facing 0 are 1 and 0.
  float                 m_trigCos = 1.0f, m_trigSin = 0.0f;
  NQuillan::C3Vector    m_slideDirection;
  NQuillan::C3Vector    m_lastSentSlideDirection;
  // On the movement clock. HitCeiling moves it forward, which restarts the curve.
  uint32_t              m_fallStartTime;
  // The height the curve is subtracted from. Change it together with the start time.
  float                 m_fallStartElevation;
  // MOVEFLAG_SPEED_DIRTY is set by Land, so code should go through GetCurrentSpeed instead of
  // reading this directly.
  float                 m_currentSpeed;
  float                 m_walkSpeed;
  float                 m_runSpeed;
  float                 m_swimSpeed;
  float                 m_turnRate;
  float                 m_collisionHalfWidth;
  float                 m_collisionHeight;
  float                 m_stepHeight;
  // The speed at the fall's start, positive downwards, and not the present one: it stays constant
  // through the fall while FallCurve adds gravity. Zero means a fall from rest, which
  // CheckFallenFar and IsRising treat separately.
  float                 m_verticalSpeed;
  // Owned: AllocSpline creates it and FreeSpline destroys it. It outlives the path's end, so a
  // non-null pointer does not mean a path is running.
  CMoveSpline*          m_spline;
  float                 m_swimLevel;

private:
  int                   SetSpeed(float* field, float value, const char* what, bool dirty);
  void                  ExecuteLocalEvent(const CPlayerMoveEvent& event);
  // The queue's loop lives outside the class but has to run the private ExecuteLocalEvent.
  friend int            MovementExecuteLocalEvents(uint32_t time);
};

// ---- the movement globals ------------------------------------------------------------------------
typedef TYList<CMovement, &CMovement::m_moverLink>              CMoverList;
// Sorted by due time. QueueLocalEvent keeps the order and MovementExecuteLocalEvents depends on
// it.
typedef TYList<CPlayerMoveEvent, &CPlayerMoveEvent::link>       CMoveEventList;

struct CMovementGlobals {
  char                  m_logName[260];
  FILE*                 m_moveLog;
  FILE*                 m_fallLog;
  uint64_t              m_moveLogBytes;
  uint64_t              m_fallLogBytes;
  CMoverList            m_movers;
  int32_t               m_moverCount;
  // The mover the queued events belong to, or null. ClearLocalEvents resets it together with the
  // queue, so that one mover's input cannot run on another.
  CMovement*            m_localMover;
  // Emptied from the head as events fall due. Its entries are blocks of the local move heap.
  CMoveEventList        m_events;
  uint32_t              m_currentTime;   // the movement clock, ms
};

// ---- life, stepping and logs (MovementStep.cpp) --------------------------------------------------
void                  MovementInitialize        (const char* logName, int createHeap);
void                  MovementDestroy           ();
CMovementGlobals*     MovementGlobals           ();     // through the hooks; null outside the world
uint32_t              MovementCurrentTime       ();     // the globals' clock, else the tick count
// The idle handler: always 1.
int                   MovementIdle              (const void* data, void* param);
void                  MovementUpdateMovers      (uint32_t now, uint32_t last);
void                  MovementUpdateLocalMover  (uint32_t now, uint32_t last);
bool                  MovementHasMovers         ();
// 1 while events remain or the local mover still moves (MoveEvents.cpp).
int                   MovementExecuteLocalEvents(uint32_t time);

// The logs' prints: each line is flushed; a closed log does nothing. Both writes the fall log
// first. The forms below are macros so that with both logs closed (the rule) a print costs one
// test and evaluates none of its arguments.
void                  MovementLogWrite          (const char* format, ...) __attribute__((format(printf, 1, 2)));
void                  MovementFallLogWrite      (const char* format, ...) __attribute__((format(printf, 1, 2)));
void                  MovementBothLogsWrite     (const char* format, ...) __attribute__((format(printf, 1, 2)));
extern int            g_movementOpenLogs;       // how many of the two logs are open
#define MovementLogPrintf(...)     (g_movementOpenLogs ? MovementLogWrite(__VA_ARGS__) : (void)0)
// The test passes when either log is open, so the arguments are also evaluated when just the
// movement log is.
#define MovementFallLogPrintf(...) (g_movementOpenLogs ? MovementFallLogWrite(__VA_ARGS__) : (void)0)
#define MovementLogPrintfBoth(...) (g_movementOpenLogs ? MovementBothLogsWrite(__VA_ARGS__) : (void)0)
// 1 when the log is open afterwards.
int                   MovementToggleLog         ();
int                   MovementToggleFallLog     ();
void                  MovementLogCloseAll       ();
// The fall log's name for a movement log name.
void                  MovementFallLogName       (const char* logName, char* out, size_t size);
// Size cap of each log in bytes (MOVEMENT_LOG_LIMIT by default).
void                  MovementSetLogLimit       (uint64_t bytes);

// Terminal velocity for the console command, in metres per second.
inline void           MovementSetTerminalVelocity(float limit) { CMovement::SetTerminalVelocity(limit); }
// Converts back from the stored value, so it can differ slightly from what was set.
inline float          MovementGetTerminalVelocity()            { return CMovement::GetTerminalVelocity(); }

// ---- geometry ------------------------------------------------------------------------------------
// The facing from one point to another in the x-y plane, in -pi .. pi.
float                 MovementGetFacing         (const NQuillan::C3Vector& from, const NQuillan::C3Vector& to);
// Reduces an angle into [0, 2pi) by one correction either way.
float                 MovementWrapFacing        (float facing);

// ---- the collision debug data of one unit (Source/Object/Collide/CollideDebugData.cpp) ----------
// What the movement code collects of its collision tests for one unit: the surfaces (positions
// with a colour each), the facets touched (positions with normals) and the normals or paths
// (line segments), each as indexed arrays.
struct CollideDebugData {
  std::vector<NQuillan::C3Vector>  surfacePositions;
  // Runs parallel to surfacePositions: one colour for each position, so both must grow together.
  std::vector<NQuillan::CImVector> surfaceColors;
  // Sixteen-bit indices reach positions 0 to 65535; more positions than that cannot be addressed.
  std::vector<uint16_t>            surfaceIndices;
  std::vector<NQuillan::C3Vector>  facetPositions;
  // Runs parallel to facetPositions, sharing facetIndices.
  std::vector<NQuillan::C3Vector>  facetNormals;
  std::vector<uint16_t>            facetIndices;
  std::vector<NQuillan::C3Vector>  linePositions;
  // Two indices make one segment.
  std::vector<uint16_t>            lineIndices;
};

CollideDebugData* MovementGetCollideDebugData();
void              MovementResetCollideDebugData();
// The unit whose collision tests are collected; 0 for none.
void              MovementSetCollideDebugUnit(uint64_t guid);
uint64_t          MovementGetCollideDebugUnit();
