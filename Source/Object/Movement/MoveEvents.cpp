// The local player's timed input events, their execution and the messages they send.
#include "Object/Movement/MovementInt.h"

#include "ObjectAlloc/ObjectAlloc.h"

using namespace movement;

namespace movement {
// All bits set marks that no event heap exists yet; QueueLocalEvent asserts against this value
// before it allocates.
uint32_t s_localMoveHeap = 0xFFFFFFFF;

// Takes events from the head until the queue is empty. Each is unlinked before it is freed,
// because its link lies inside the block.
void ReleaseLocalEvents(CMovementGlobals* g) {
  while (CPlayerMoveEvent* e = g->m_events.Head()) {
    g->m_events.Unlink(e);
    ObjectAllocFree(e->handle);
  }
}
}  // namespace movement

namespace {

// A null hook drops the message. ExecuteLocalEvent calls this after the command, so the receiver
// finds the mover's new state.
void Send(uint32_t msgId, uint64_t guid) {
  if (Hooks().sendActiveMoverMessage)
    Hooks().sendActiveMoverMessage(msgId, guid);
}

}  // namespace

// Inserts the event in time order and makes this mover the local one. If there are no globals or
// the allocation fails, the input is dropped, though any spline has already ended.
void CMovement::QueueLocalEvent(uint32_t time, uint32_t type, float argument) {
  MOVER_ASSERT_TEXT(this, type < NUM_PMOVE_EVTS, "uint(eventType) < NUM_PMOVE_EVTS");
  FreeSpline();
  MOVER_ASSERT_TEXT(this, s_localMoveHeap != 0xFFFFFFFF, "s_localMoveHeap != 0xffffffff");
  CMovementGlobals* g = MovementGlobals();
  uint32_t handle = 0;
  if (!g || !ObjectAllocNew(s_localMoveHeap, &handle))
    return;
  CPlayerMoveEvent* e = new (ObjectAllocPtr(handle)) CPlayerMoveEvent{};
  e->time     = time;
  e->type     = type;
  e->handle   = handle;
  e->argument = argument;
  CPlayerMoveEvent* later = g->m_events.Head();
  // The signed difference survives clock wrap: 5 - 0xFFFFFFF0 is 21, so time 5 sorts after
  // 0xFFFFFFF0. Events with equal times keep their arrival order.
  while (later && (int32_t)(time - later->time) >= 0)
    later = g->m_events.Next(later);
  g->m_events.Link(e, STPL_LINK_BEFORE, later);
  RemoveFromMoverList();
  g->m_localMover = this;
}

void CMovement::QueuePitchStart(uint32_t time, int up) {
  MOVER_ASSERT(this, IsSwimming());
  QueueLocalEvent(time, up ? 11 : 12, 0.0f);
}

void CMovement::QueuePitchStop(uint32_t time) {
  MOVER_ASSERT(this, IsSwimming());
  QueueLocalEvent(time, 13, 0.0f);
}

void CMovement::QueueSetWorldFacing(uint32_t time, float worldFacing) {
  float facing = worldFacing;
  // The transport's facing is taken when the input is queued. World 1.0 on a transport at 1.5
  // gives -0.5, wrapped to about 5.78.
  if (m_transportGUID && Hooks().transportGetFacing)
    facing = MovementWrapFacing(worldFacing - Hooks().transportGetFacing(m_transportGUID));
  QueueLocalEvent(time, 16, facing);
}

void CMovement::ClearLocalEvents() {
  CMovementGlobals* g = MovementGlobals();
  // AllocSpline calls this for whichever mover gets a path, so a mover other than the local one
  // must leave the queue alone.
  if (!g || g->m_localMover != this)
    return;
  g->m_localMover = nullptr;
  ReleaseLocalEvents(g);
}

// Commands that return a result send their message when it is nonzero; turns, pitches, modes and
// facings send regardless.
void CMovement::ExecuteLocalEvent(const CPlayerMoveEvent& e) {
  uint32_t t = e.time;
  switch (e.type) {
    case 0: case 1:   if (MoveStart(t, e.type == 0)) Send(181 + e.type, m_guid); break;
    case 2:           if (MoveStop(t)) Send(183, m_guid); break;
    case 3: case 4:   if (StrafeStart(t, e.type == 3)) Send(181 + e.type, m_guid); break;
    case 5:           if (StrafeStop(t)) Send(186, m_guid); break;
    case 6:
      // A fall start has no message of its own; the owner hears of it through the hook.
      StartFall(t);
      if (Hooks().onMoverFallStart)
        Hooks().onMoverFallStart(t, m_guid);
      break;
    case 7:           if (JumpIfNotFalling(t)) Send(187, m_guid); break;
    // Type 6 sends nothing, so from here the id is 180 plus the type: 8 gives 188, whereas strafe
    // type 3 gave 181 + 3 = 184.
    case 8: case 9:   TurnStart(t, e.type == 8), Send(180 + e.type, m_guid); break;
    case 10:          TurnStop(t), Send(190, m_guid); break;
    case 11: case 12: PitchStart(t, e.type == 11), Send(180 + e.type, m_guid); break;
    case 13:          PitchStop(t), Send(193, m_guid); break;
    case 14: case 15: SetRunMode(t, e.type == 14), Send(180 + e.type, m_guid); break;
    case 16:          SetFacing(t, e.argument), Send(MSG_MOVE_SET_FACING, m_guid); break;
    case 17:          SetPitch(t, e.argument), Send(MSG_MOVE_SET_PITCH, m_guid); break;
    case 18:          SwimStartLocal(t), Send(MSG_MOVE_START_SWIM, m_guid); break;
    case 19:          SwimStopLocal(t), Send(MSG_MOVE_STOP_SWIM, m_guid); break;
    default:          break;
  }
}

int MovementExecuteLocalEvents(uint32_t time) {
  CMovementGlobals* g     = MovementGlobals();
  CMovement*        mover = g ? g->m_localMover : nullptr;
  if (!mover)
    return 0;
  while (CPlayerMoveEvent* e = g->m_events.Head()) {
    // The queue is sorted, so the first event still ahead ends the loop. An event due exactly now
    // runs.
    if ((int32_t)(time - e->time) < 0)
      break;
    g->m_events.Unlink(e);
    // The copy lets the block go before the command runs, as commands and hooks may change the
    // queue.
    CPlayerMoveEvent event = *e;
    ObjectAllocFree(e->handle);
    mover->ExecuteLocalEvent(event);
  }
  return !g->m_events.IsEmpty() || (mover->m_moveFlags & MOVEFLAG_MASK_STEPPED);
}

// Reports one change by priority: moving, strafing, jump, swimming. Flags going from 0 to 0x5 give
// 181, and the strafe goes unreported.
uint32_t CMovement::GetMoveOpcode(uint32_t oldFlags, int jumpExcluded) const {
  uint32_t changed = oldFlags ^ m_moveFlags;
  if (changed & MOVEFLAG_MASK_MOVING)
    return (m_moveFlags & MOVEFLAG_FORWARD) ? 181 : (m_moveFlags & MOVEFLAG_BACKWARD) ? 182 : 183;
  if (changed & MOVEFLAG_MASK_STRAFING)
    return (m_moveFlags & MOVEFLAG_STRAFE_LEFT) ? 184 : (m_moveFlags & MOVEFLAG_STRAFE_RIGHT) ? 185 : 186;
  if (m_verticalSpeed != 0.0f && !jumpExcluded)
    return MSG_MOVE_JUMP;
  if (changed & MOVEFLAG_SWIMMING)
    return IsSwimming() ? MSG_MOVE_START_SWIM : MSG_MOVE_STOP_SWIM;
  return MSG_MOVE_STOP;
}
