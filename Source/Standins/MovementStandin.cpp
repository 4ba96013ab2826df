// Owner: Source/Object/Movement/Movement.cpp
#include "Object/Movement/Movement.h"

#include "Object/ObjectClient/MovementHooks.h"
#include "Object/ObjectClient/TransportList.h"

#include "Base/CDataStore.h"
#include "Os/Time.h"

// ---- the movement system's life and logs ---------------------------------------------------------
#include "Standins/Standins.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {
// Stands in for the movement system by recording most calls through StandinsRecord while keeping a
// little real state: the terminal velocity, two log switches, the collision debug data and each
// mover's transport. MovementIdle drives the transports from the tick count. SetTransport ties a
// mover to a transport, and LocalToWorld later uses that tie to turn the mover's position into a
// world position.
float s_terminalVelocity = 60.0f;
int   s_moveLog, s_fallLog;

// Takes a started va_list so that both variadic log functions can share it; the caller keeps the
// va_start and va_end pair. Text beyond 511 characters is cut, and vsnprintf still terminates it.
void RecordLog(const char* name, const char* format, va_list args) {
  char text[512];
  vsnprintf(text, sizeof(text), format, args);
  StandinsRecord("%s(\"%s\")", name, text);
}
}  // namespace

// Not built: every direction reads as facing along +x.
float MovementGetFacing(const NQuillan::C3Vector&, const NQuillan::C3Vector&) {
  StandinsRecord("MovementGetFacing");
  return 0.0f;
}

void MovementInitialize(const char* logName, int flag) { StandinsRecord("MovementInitialize(\"%s\", %d)", logName, flag); }
void MovementDestroy() { StandinsRecord("MovementDestroy"); }
// Steps the transports once per idle call by the time since the last one.
int MovementIdle(const void*, void*) {
  static uint32_t s_lastTick;
  uint32_t        now = OsGetTickCount();
  // A last tick of 0 means no earlier call, so the first step is 0 seconds instead of the whole
  // time since the clock began. After that, ticks 1000 and 1250 give 0.25. The subtraction is
  // unsigned, so it stays right when the counter wraps.
  float elapsed = s_lastTick ? (float)(now - s_lastTick) * 0.001f : 0.0f;
  s_lastTick    = now;
  TransportListUpdate(now, elapsed);
  return 1;
}
void MovementSetTerminalVelocity(float limit) {
  StandinsRecord("MovementSetTerminalVelocity(%g)", limit);
  s_terminalVelocity = limit;
}
float MovementGetTerminalVelocity() { return s_terminalVelocity; }
// Returns the new state: 1 on the first call, 0 on the second.
int   MovementToggleLog() { return s_moveLog = !s_moveLog; }
int   MovementToggleFallLog() { return s_fallLog = !s_fallLog; }
void  MovementLogPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  RecordLog("MovementLogPrintf", format, args);
  va_end(args);
}
void  MovementFallLogPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  RecordLog("MovementFallLogPrintf", format, args);
  va_end(args);
}

// ---- the collision debug data ---------------------------------------------------------------------
namespace {
CollideDebugData s_collideDebug;
}  // namespace

CollideDebugData* MovementGetCollideDebugData() { return &s_collideDebug; }
void MovementResetCollideDebugData() {
  StandinsRecord("MovementResetCollideDebugData");
  // Overwrites the one static object in place, so pointers handed out earlier by the getter stay
  // valid and see the cleared values.
  s_collideDebug = CollideDebugData{};
}
void MovementSetCollideDebugUnit(uint64_t guid) {
  StandinsRecord("MovementSetCollideDebugUnit(0x%016" PRIX64 ")", guid);
}

// ---- movers -------------------------------------------------------------------------------------
#include "Quillan/C44Matrix.h"
#include "Object/ObjectClient/CGUnit_C.h"

#include <cinttypes>

void CMovement::LocalToWorld(NQuillan::C3Vector* out) const {
  // Without a known transport m_position is already in world space; otherwise it is relative to
  // the transport and needs its matrix.
  if (!m_transportGUID || !TransportIsTransport(m_transportGUID)) {
    *out = m_position;
    return;
  }
  NQuillan::C44Matrix m;
  TransportGetMatrix(&m, m_transportGUID);
  *out = m_position * m;
}

void CMovement::QueueFallStart(uint32_t) { StandinsRecord("CMovement::QueueFallStart(0x%016" PRIX64 ")", m_guid); }
void CMovement::OnStartFall(uint32_t) { StandinsRecord("CMovement::OnStartFall(0x%016" PRIX64 ")", m_guid); }

void CMovement::SetTransport(uint64_t transportGUID) {
  StandinsRecord("CMovement::SetTransport(0x%016" PRIX64 ", 0x%016" PRIX64 ")", m_guid, transportGUID);
  // The old tie is dropped before the new GUID is checked, so 0 or an unknown transport leaves the
  // mover on none.
  m_transportLink.Unlink();
  m_transportGUID = 0;
  if (!transportGUID || !TransportIsTransport(transportGUID))
    return;
  m_transportGUID = transportGUID;
  TransportAddPassenger(this, transportGUID);
  // Only the mover the player controls takes the camera along.
  if (m_guid == CGUnit_C::GetActiveMover())
    MovementSetCameraTransport(transportGUID);
}
