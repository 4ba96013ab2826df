// The movement globals, the idle step over the transports, the remote movers and the local
// mover, one mover's step, and the two text logs.
#include "Object/Movement/MovementInt.h"

#include "ObjectAlloc/ObjectAlloc.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>

using NQuillan::C3Vector;
using namespace movement;

// ---- hooks ---------------------------------------------------------------------------------------
namespace {

// The storage behind the default hook pair. It starts null, so with the default hooks
// MovementGlobals() returns null until MovementInitialize has run, and the functions below test
// for that.
CMovementGlobals* s_ownGlobals;
CMovementGlobals* OwnGetGlobals() { return s_ownGlobals; }
void              OwnSetGlobals(CMovementGlobals* g) { s_ownGlobals = g; }

// The braces zero every other hook, which is why callers test each optional hook before calling
// it. Only getGlobals and setGlobals are called untested.
SMovementHooks DefaultHooks() {
  SMovementHooks h{};
  h.getGlobals = OwnGetGlobals;
  h.setGlobals = OwnSetGlobals;
  return h;
}

// Stands in while no procedure is set, so Step can call s_moveRequest without a null test. It
// moves nothing, and its 0 reads as an unhindered move in AfterMoveRequest.
int NoMoveRequest(CMovement*, uint32_t, uint32_t, const C3Vector&) { return 0; }

SMovementHooks  s_hooks = DefaultHooks();
MOVEREQUESTPROC s_moveRequest = NoMoveRequest;
uint64_t        s_logLimit = MOVEMENT_LOG_LIMIT;
}  // namespace

int g_movementOpenLogs;

// The hooks are copied, so the caller's struct need not outlive the call. If either globals hook
// is missing, both are replaced: a host setter paired with the default getter would store the
// block where nothing reads it.
void MovementSetHooks(const SMovementHooks* hooks) {
  s_hooks = hooks ? *hooks : DefaultHooks();
  if (!s_hooks.getGlobals || !s_hooks.setGlobals) {
    s_hooks.getGlobals = OwnGetGlobals;
    s_hooks.setGlobals = OwnSetGlobals;
  }
}

const SMovementHooks& MovementHooks() { return s_hooks; }

void MovementSetMoveRequest(MOVEREQUESTPROC proc) { s_moveRequest = proc ? proc : NoMoveRequest; }

CMovementGlobals* MovementGlobals() { return s_hooks.getGlobals(); }

// During MovementIdle this is the end of the slice being stepped, not the system clock. The tick
// count serves only while there are no globals.
uint32_t MovementCurrentTime() {
  CMovementGlobals* g = MovementGlobals();
  return g ? g->m_currentTime : OsGetTickCount();
}

// ---- logs ----------------------------------------------------------------------------------------
namespace {

// Closing at the limit nulls *file, so later calls return at the first test until ToggleLog opens
// the file again and zeroes the count.
void WriteLog(FILE** file, uint64_t* bytes, const char* format, va_list args) {
  if (!*file)
    return;
  int n = vfprintf(*file, format, args);
  *bytes += n > 0 ? (uint64_t)n : 0;
  // Tested after the write, so the last line goes out whole and may pass the limit: with a limit
  // of 1000 and 990 bytes written, a 30 byte line brings the count to 1020, then the closing
  // notice follows.
  if (*bytes >= s_logLimit) {
    fputs("log size limit reached\n", *file);
    fclose(*file);
    *file = nullptr;
    --g_movementOpenLogs;
    return;
  }
  // Flushed at each write, so the lines before a fatal assertion are already out of the stdio
  // buffer.
  fflush(*file);
}

// Returns the new state: 1 open, 0 closed or not openable. Mode "w" empties an existing file.
// g_movementOpenLogs must change with each open and close, as the write functions return early
// when it is 0.
int ToggleLog(FILE** file, uint64_t* bytes, const char* name) {
  if (*file) {
    fclose(*file);
    *file = nullptr;
    --g_movementOpenLogs;
    return 0;
  }
  *file  = fopen(name, "w");
  *bytes = 0;
  g_movementOpenLogs += *file ? 1 : 0;
  return *file ? 1 : 0;
}

}  // namespace

void MovementSetLogLimit(uint64_t bytes) { s_logLimit = bytes ? bytes : MOVEMENT_LOG_LIMIT; }

// Puts "__fall" before the extension: "Logs/move.txt" gives "Logs/move__fall.txt". The dot is
// sought only after the last separator, so "a.b/move" gives "a.b/move__fall".
void MovementFallLogName(const char* logName, char* out, size_t size) {
  const char* base = logName;
  for (const char* p = logName; *p; ++p)
    if (*p == '/' || *p == '\\')
      base = p + 1;
  const char* dot = strrchr(base, '.');
  if (!dot) {
    snprintf(out, size, "%s__fall", logName);
    return;
  }
  // The first precision copies the name up to the dot; "%.4s" keeps the dot and at most three
  // characters, so ".html" becomes ".htm".
  snprintf(out, size, "%.*s__fall%.4s", (int)(dot - logName), logName, dot);
}

void MovementLogWrite(const char* format, ...) {
  // Spares the globals hook call and the formatting when no log is open, the usual case in a step.
  if (!g_movementOpenLogs)
    return;
  CMovementGlobals* g = MovementGlobals();
  if (!g || !g->m_moveLog)
    return;
  va_list args;
  va_start(args, format);
  WriteLog(&g->m_moveLog, &g->m_moveLogBytes, format, args);
  va_end(args);
}

void MovementFallLogWrite(const char* format, ...) {
  if (!g_movementOpenLogs)
    return;
  CMovementGlobals* g = MovementGlobals();
  if (!g || !g->m_fallLog)
    return;
  va_list args;
  va_start(args, format);
  WriteLog(&g->m_fallLog, &g->m_fallLogBytes, format, args);
  va_end(args);
}

void MovementBothLogsWrite(const char* format, ...) {
  if (!g_movementOpenLogs)
    return;
  CMovementGlobals* g = MovementGlobals();
  if (!g || (!g->m_moveLog && !g->m_fallLog))
    return;
  va_list args;
  va_start(args, format);
  // vfprintf uses up its va_list, so the second log needs a copy taken before the first write.
  va_list copy;
  va_copy(copy, args);
  WriteLog(&g->m_fallLog, &g->m_fallLogBytes, format, args);
  WriteLog(&g->m_moveLog, &g->m_moveLogBytes, format, copy);
  va_end(copy);
  va_end(args);
}

int MovementToggleLog() {
  CMovementGlobals* g = MovementGlobals();
  return g ? ToggleLog(&g->m_moveLog, &g->m_moveLogBytes, g->m_logName) : 0;
}

int MovementToggleFallLog() {
  CMovementGlobals* g = MovementGlobals();
  if (!g)
    return 0;
  char name[300];
  MovementFallLogName(g->m_logName, name, sizeof name);
  return ToggleLog(&g->m_fallLog, &g->m_fallLogBytes, name);
}

void MovementLogCloseAll() {
  CMovementGlobals* g = MovementGlobals();
  if (!g)
    return;
  for (FILE** f : {&g->m_moveLog, &g->m_fallLog})
    if (*f)
      fclose(*f), *f = nullptr, --g_movementOpenLogs;
}

// ---- life ----------------------------------------------------------------------------------------
void MovementInitialize(const char* logName, int createHeap) {
  void* block = YMemAlloc(sizeof(CMovementGlobals), "Source\\Object\\Movement", __LINE__, 0);
  CMovementGlobals* g = new (block) CMovementGlobals{};
  s_hooks.setGlobals(g);
  // Reads the pointer back through the getter: a host whose two hooks don't share storage is
  // caught here rather than at a later null or stale block.
  if (MovementGlobals() != g)
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "globals", 0, 1);
  YStrCopy(g->m_logName, logName ? logName : "", sizeof g->m_logName);
  // The heap handle outlives MovementDestroy, so a second initialization reuses the heap.
  if (createHeap && s_localMoveHeap == 0xFFFFFFFF) {
    s_localMoveHeap = ObjectAllocCreateHeap(sizeof(CPlayerMoveEvent), 1024, "CPlayerMoveEvent");
    ObjectAllocMarkPool(s_localMoveHeap);   // lives until the process ends
  }
  // Starts the clock at the present, so the first MovementIdle steps only the time since
  // initialization.
  g->m_currentTime = OsGetTickCount();
}

// Logs, events and list links are released while the block still exists; the getter gives null
// only after the last line.
void MovementDestroy() {
  CMovementGlobals* g = MovementGlobals();
  if (!g)
    return;
  MovementLogCloseAll();
  ReleaseLocalEvents(g);
  g->m_localMover = nullptr;
  // The links sit in the movers, which are not freed here. Each must be unlinked before the list
  // head goes, or it would point into freed memory.
  while (CMovement* m = g->m_movers.Head())
    g->m_movers.Unlink(m);
  g->m_moverCount = 0;
  // The block came from YMemAlloc with placement new, so the destructor is called by hand before
  // YMemFree.
  g->~CMovementGlobals();
  YMemFree(g, "Source\\Object\\Movement", __LINE__, 0);
  s_hooks.setGlobals(nullptr);
}

// ---- the mover list ------------------------------------------------------------------------------
bool CMovement::IsLocalMover() const {
  CMovementGlobals* g = MovementGlobals();
  return g && g->m_localMover == this;
}

// The local mover is stepped on its own: it is never listed.
void CMovement::AddToMoverList() {
  if (m_moverLink.IsLinked())
    return;
  CMovementGlobals* g = MovementGlobals();
  if (!g)
    return;
  // A listed local mover would be stepped by both update functions and would fail the assertion in
  // MovementUpdateMovers.
  if (g->m_localMover == this) {
    MovementLogPrintf("0x%016" PRIX64 ": local mover not listed\n", m_guid);
    return;
  }
  g->m_movers.Link(this);
  ++g->m_moverCount;
}

// Calling this on an unlisted mover does nothing, so m_moverCount drops once per link. The
// unlinking itself needs no globals.
void CMovement::RemoveFromMoverList() {
  if (!m_moverLink.IsLinked())
    return;
  m_moverLink.Unlink();
  if (CMovementGlobals* g = MovementGlobals())
    --g->m_moverCount;
}

// Keeps list membership in line with the flags. Both calls tolerate repetition, so it may run
// after any flag change.
void CMovement::UpdateMoverList() {
  if (m_moveFlags & MOVEFLAG_MASK_STEPPED)
    AddToMoverList();
  else
    RemoveFromMoverList();
}

bool MovementHasMovers() {
  CMovementGlobals* g = MovementGlobals();
  return g && !g->m_movers.IsEmpty();
}

// ---- the idle step -------------------------------------------------------------------------------
int MovementIdle(const void*, void*) {
  CMovementGlobals* g = MovementGlobals();
  if (!g)
    return 1;
  uint32_t now  = OsGetTickCount();
  // The signed difference survives the tick count wrapping: from 0xFFFFFFF0 to 0x10 is 32 ms.
  int32_t  diff = (int32_t)(now - g->m_currentTime);
  if (s_hooks.transportListUpdate)
    s_hooks.transportListUpdate(now, (float)(diff * 0.001));
  // With no one to step, the clock still advances; otherwise the next mover would be stepped
  // through all the idle time.
  if (!g->m_localMover && g->m_movers.IsEmpty()) {
    g->m_currentTime = now;
    return 1;
  }
  if (diff < 0)
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "timeDiff >= 0", 0, 1);
  // Were the slice 100 ms, a diff of 250 would update the local mover over 100, 100 and 50 ms, and
  // the listed movers once, in the last slice. A diff of 0 steps nothing.
  while (diff > 0) {
    uint32_t last = g->m_currentTime;
    if (diff > (int32_t)MOVEMENT_SLICE_MS) {
      // Set before the updates, so MovementCurrentTime() already gives the slice's end to whatever
      // they call.
      g->m_currentTime = last + MOVEMENT_SLICE_MS;
      diff -= MOVEMENT_SLICE_MS;
    } else {
      g->m_currentTime = now;
      diff             = 0;
      MovementUpdateMovers(now, last);
    }
    // Tested in each slice, since MovementUpdateLocalMover can clear the local mover partway.
    if (g->m_localMover)
      MovementUpdateLocalMover(g->m_currentTime, last);
  }
  return 1;
}

void MovementUpdateMovers(uint32_t now, uint32_t last) {
  CMovementGlobals* g = MovementGlobals();
  if (!g || g->m_movers.IsEmpty())
    return;
  MovementFallLogPrintf("___IDLE EVENT: timeNow(0x%X)\n", now);
  for (CMovement* m = g->m_movers.Head(); m;) {
    // Fetched before the step, because m may be unlinked below and its link would then lead
    // nowhere.
    CMovement* next = g->m_movers.Next(m);
    MOVER_ASSERT_TEXT(m, m != g->m_localMover, "mover != ((CMovementGlobals *)MovementGetGlobals())->m_localMover");
    m->m_moveFlags &= ~MOVEFLAG_MOVED;
    // A move that starts after now is taken at its own start: start 1005 and now 1000 give current
    // 1005 and a move time of 0, where the plain unsigned difference would wrap to a huge value.
    uint32_t current = (int32_t)(now - m->m_moveStartTime) < 0 ? m->m_moveStartTime : now;
    MovementFallLogPrintf("0x%016" PRIX64 ": last update(0x%08X) fall start time(0x%08X) current time(0x%08X) "
                          "elapsed time(%u ms)\n",
                          m->m_guid, last, m->m_fallStartTime, current, current - last);
    if (m->m_moveFlags & MOVEFLAG_MASK_STEPPED) {
      m->Step(last + 1, m->GetFallTime(), current - m->m_moveStartTime, current - last);
      m->m_moveFlags |= MOVEFLAG_MOVED;
      if (s_hooks.onMoverUpdate)
        s_hooks.onMoverUpdate(current, m->m_guid);
      // The step itself can end the motion, so the flags are read again.
      if (!(m->m_moveFlags & MOVEFLAG_MASK_STEPPED)) {
        m->RemoveFromMoverList();
      } else if (std::isnan(m->m_position.x) || std::isnan(m->m_position.y) || std::isnan(m->m_position.z)) {
        if (s_hooks.consoleWrite)
          s_hooks.consoleWrite("Mover at invalid position");
        if (s_hooks.refreshPlayerLifeState)
          s_hooks.refreshPlayerLifeState(m->m_guid);
      }
    } else {
      MovementLogPrintf("(%" PRIX64 ") (%u) ERROR!!! Somehow we are in the mover list with a speed and turn rate "
                        "both of zero\n",
                        m->m_guid, current);
      m->RemoveFromMoverList();
    }
    m = next;
  }
  MovementFallLogPrintf("___END IDLE EVENT\n");
}

void MovementUpdateLocalMover(uint32_t now, uint32_t last) {
  CMovementGlobals* g = MovementGlobals();
  CMovement*        m = g ? g->m_localMover : nullptr;
  if (!m)
    return;
  uint32_t elapsed = now - last;
  MOVER_ASSERT_TEXT(m, (int32_t)elapsed > 0, "elapsedMS > 0");
  MovementLogPrintf("0x%016" PRIX64 ": current time(0x%08X) last update(0x%08X) time elapsed(%u)\n", m->m_guid, now,
                    last, elapsed);
  m->m_moveFlags &= ~MOVEFLAG_MOVED;
  // Kept for the log lines and the closing hook, which still reports this mover after it has lost
  // the local role.
  uint64_t guid = m->m_guid;
  for (uint32_t used = 0; used < elapsed;) {
    uint32_t sliceStart = last + used;
    uint32_t d          = elapsed - used;
    if (CPlayerMoveEvent* first = g->m_events.Head()) {
      // Cuts the step at the next event: from 1000 to 1050 with an event at 1020, the first pass
      // takes 20 ms. The next has d 0, so it skips Step and only runs events; used stays put, so
      // the loop relies on that call consuming the event. An event earlier than sliceStart wraps
      // to a large value and leaves d whole.
      uint32_t untilEvent = first->time - sliceStart;
      d                   = untilEvent < d ? untilEvent : d;
      MovementLogPrintf("0x%016" PRIX64 ": first event time(0x%08X), time to consume(%u)\n", guid, first->time, d);
    } else {
      MovementLogPrintf("0x%016" PRIX64 ": no events, consuming(%u)\n", guid, d);
    }
    MovementLogPrintf("0x%016" PRIX64 ": update time(0x%08X) last update(0x%08X) move start(0x%08X) fall start "
                      "(0x%08X) time used(%u)\n",
                      guid, sliceStart, last, m->m_moveStartTime, m->m_fallStartTime, used);
    if ((m->m_moveFlags & MOVEFLAG_MASK_STEPPED) && d) {
      // The fall time is taken at the slice's start, the move time at its end: sliceStart 1020, d
      // 30 and a move start of 900 give a move time of 150.
      m->Step(sliceStart + 1, m->IsFalling() ? sliceStart - m->m_fallStartTime : 0, d + sliceStart - m->m_moveStartTime,
              d);
      m->m_moveFlags |= MOVEFLAG_MOVED;
    }
    if (!MovementExecuteLocalEvents(sliceStart + 1)) {
      MovementLogPrintf("0x%016" PRIX64 ": No more movement and player not in motion\n", guid);
      g->m_localMover = nullptr;
      break;
    }
    // An event may have handed the local role to no one (a swim start in place).
    if (g->m_localMover != m)
      break;
    used += d;
  }
  if (s_hooks.onMoverUpdate)
    s_hooks.onMoverUpdate(now, guid);
}

// ---- one step ------------------------------------------------------------------------------------
void CMovement::Step(uint32_t start, uint32_t fallTime, uint32_t moveTime, uint32_t elapsed) {
  C3Vector displacement(0.0f);
  // A blocked or ended spline falls back to the plain plot. Either way the displacement counts
  // from m_anchorPosition, not from the current position.
  if (m_spline && !(m_spline->flags & (MOVESPLINE_BLOCKED | MOVESPLINE_ENDED)))
    PlotSplineMove(start + elapsed, &displacement);
  else
    PlotMove(moveTime, &displacement);
  if (!(m_moveFlags & MOVEFLAG_MASK_TRANSFALL))
    return;
  if (!CheckMove(displacement, moveTime))
    return;
  // Saved before HALTED is cleared and the request runs, so the two calls that take oldFlags can
  // tell what this step changed.
  uint32_t oldFlags     = m_moveFlags;
  int      hadVertical  = m_verticalSpeed != 0.0f;
  int      result       = 0;
  bool     flying       = IsFlyingSpline();
  if ((m_moveFlags & MOVEFLAG_LEVITATE) || flying) {
    MoveWithoutCollision(fallTime + elapsed, displacement);
  } else {
    m_moveFlags &= ~MOVEFLAG_HALTED;
    // What is left to travel from where the mover stands: anchor 10, displacement 5 and position
    // 14 leave 1. Unless swimming, the vertical part is dropped from the request.
    C3Vector wanted = m_anchorPosition + displacement - m_position;
    if (!IsSwimming())
      wanted.z = 0.0f;
    result = s_moveRequest(this, start, elapsed, wanted);
    AfterMoveRequest(start + elapsed, result, oldFlags);
  }
  NotifyMoveChanges(start, result, oldFlags, hadVertical);
  MovementLogPrintf("0x%016" PRIX64 ": Moving for %u ms, (%g,%g) from (%g,%g) to (%g,%g), falling %u ms, %g from %g "
                    "to %g\n",
                    m_guid, moveTime, m_position.x - m_anchorPosition.x, m_position.y - m_anchorPosition.y,
                    m_anchorPosition.x, m_anchorPosition.y, m_position.x, m_position.y, fallTime,
                    m_fallStartElevation - m_position.z, m_fallStartElevation, m_position.z);
  if (IsFlyingSpline())
    UpdateAnchors(start + elapsed);
  if (m_position.z < MOVEMENT_DEATH_Z && s_hooks.refreshPlayerLifeState)
    s_hooks.refreshPlayerLifeState(m_guid);
}

void CMovement::MoveWithoutCollision(uint32_t time, const C3Vector& displacement) {
  m_position = m_anchorPosition + displacement;
  if (m_verticalSpeed == 0.0f)
    return;
  // Time is in milliseconds and a negative vertical speed rises: -4 after 250 ms gives 0.5. Past
  // 1.0 the mover lands and the height is held 1 above m_fallStartElevation, which is read after
  // Land().
  double rise = -0.5 * m_verticalSpeed * time * 0.001;
  if (rise > 1.0) {
    Land();
    rise = 1.0;
  }
  m_position.z = (float)(m_fallStartElevation + rise);
}

void CMovement::AfterMoveRequest(uint32_t endTime, int result, uint32_t oldFlags) {
  bool active = m_spline && !(m_spline->flags & MOVESPLINE_ENDED);
  // An unhindered move keeps its anchors, so later plots run on from the same start, and a blocked
  // spline is followed again from the next step.
  if (!result && !(m_moveFlags & MOVEFLAG_REDIRECTED)) {
    if (active)
      m_spline->flags &= ~MOVESPLINE_BLOCKED;
    return;
  }
  // BLOCKED sends the next Step to PlotMove. It is not set when the mover was already redirected
  // before this request.
  if (active && !(oldFlags & MOVEFLAG_REDIRECTED))
    m_spline->flags |= MOVESPLINE_BLOCKED;
  // The position has left the plotted line, so later displacements must count from here and from
  // endTime.
  UpdateAnchors(endTime);
}

int CMovement::CheckMove(const C3Vector& displacement, uint32_t moveTime) {
  const double edge = MOVEMENT_WORLD_EDGE;
  const C3Vector& p = m_position;
  // The explicit tests are needed because comparisons with not-a-number are false and would let it
  // through. The mover must also stay 2 units inside the edge.
  if (std::isnan(p.x) || std::isnan(p.y) || p.x - 2.0 < -edge || p.x + 2.0 > edge || p.y - 2.0 < -edge ||
      p.y + 2.0 > edge) {
    MovementLogPrintfBoth("0x%016" PRIX64 ": Bogus position (%g,%g,%g), teleporting\n", m_guid, p.x, p.y, p.z);
    if (s_hooks.refreshPlayerLifeState)
      s_hooks.refreshPlayerLifeState(m_guid);
    return 0;
  }
  C3Vector d = m_anchorPosition + displacement - m_position;
  // A squared distance; height counts only when swimming, matching the vertical part Step drops,
  // so a long fall is not taken for excess speed.
  double   s = (double)d.x * d.x + (double)d.y * d.y + (IsSwimming() ? (double)d.z * d.z : 0.0);
  if (moveTime) {
    double t = moveTime * 0.001;
    // Both sides are squared: 500 ms allows 3600 * 0.25 = 900, a distance of 30.
    if (s > 3600.0 * (t * t)) {   // faster than 60 per second, without a division
      MovementLogPrintfBoth("0x%016" PRIX64 ": Tried moving bogus speed (%g), from (%g,%g,%g), teleporting\n", m_guid,
                            std::sqrt(s) / t, p.x, p.y, p.z);
      if (s_hooks.refreshPlayerLifeState)
        s_hooks.refreshPlayerLifeState(m_guid);
      return 0;
    }
    return 1;
  }
  // No speed can be formed in zero time, so only rounding noise passes: a squared distance under
  // 2^-20 is a distance under 2^-10, about 0.001.
  if (s >= kEpsilon20) {
    MovementLogPrintfBoth("0x%016" PRIX64 ": Tried moving bogus distance (%g) in zero time, from (%g,%g,%g), "
                          "teleporting\n",
                          m_guid, std::sqrt(s), p.x, p.y, p.z);
    if (s_hooks.refreshPlayerLifeState)
      s_hooks.refreshPlayerLifeState(m_guid);
    return 0;
  }
  return 1;
}
