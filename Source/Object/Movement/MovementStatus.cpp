#include "Object/Movement/MovementStatus.h"
#include "Object/Movement/Movement.h"

#include "Base/CDataStore.h"
#include "Os/Time.h"

#include <cinttypes>
#include <cmath>
#include <vector>

using NQuillan::C3Vector;

namespace {

constexpr uint32_t kPointBytes  = 12;
constexpr uint32_t kMinPoints   = 4;
constexpr float    kMinSpeed    = 1.0f / 4194304.0f;   // 2^-22
constexpr double   kTwoPi       = 6.283185307179586;
constexpr float    kHalfPi      = 1.5707964f;

// Passes over `bytes`; more than the store holds puts it into its error state.
void Skip(CDataStore* msg, uint64_t bytes) {
  if (!msg->IsValid())
    return;
  uint64_t end = (uint64_t)msg->Tell() + bytes;
  msg->Seek(end > msg->Size() ? msg->Size() + 1 : (uint32_t)end);
}

uint64_t BytesLeft(const CDataStore* msg) { return msg->IsValid() ? msg->Size() - msg->Tell() : 0; }

void ReadVector(CDataStore* msg, C3Vector* v) { msg->Get(v->x).Get(v->y).Get(v->z); }
void PutVector(CDataStore* msg, const C3Vector& v) { msg->Put(v.x).Put(v.y).Put(v.z); }

bool Finite(const C3Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float ReduceFacing(float f) {
  double r = std::fmod((double)f, kTwoPi);
  if (r < 0.0)
    r += kTwoPi;
  float out = (float)r;
  return out >= (float)kTwoPi ? 0.0f : out;
}

// The short form's fields; null when they are sound.
const char* CheckShort(CMovementStatus* s) {
  if (!Finite(s->localPosition) || !Finite(s->position))
    return "position not finite";
  if (!std::isfinite(s->localFacing) || !std::isfinite(s->facing) || !std::isfinite(s->pitch))
    return "facing or pitch not finite";
  s->localFacing = ReduceFacing(s->localFacing);
  s->facing      = ReduceFacing(s->facing);
  s->pitch       = s->pitch > kHalfPi ? kHalfPi : s->pitch < -kHalfPi ? -kHalfPi : s->pitch;
  return nullptr;
}

bool SpeedOk(float v) { return std::isfinite(v) && std::fabs(v) >= kMinSpeed; }

const char* CheckSpeeds(const CMovementStatus* s) {
  if (!SpeedOk(s->walkSpeed) || !SpeedOk(s->runSpeed) || !SpeedOk(s->swimSpeed))
    return "speed zero or not finite";
  if (!SpeedOk(s->turnRate))
    return "turn rate zero or not finite";
  if (s->fallTime >= 0x80000000u)
    return "fall time out of range";
  return nullptr;
}

void ReadShortFields(CDataStore* msg, CMovementStatus* s) {
  msg->Get(s->transportGUID);
  ReadVector(msg, &s->localPosition);
  msg->Get(s->localFacing);
  ReadVector(msg, &s->position);
  msg->Get(s->facing).Get(s->pitch).Get(s->moveFlags);
}

// The spline block; the point count is checked against the bytes left before anything is taken.
const char* ReadSpline(CDataStore* msg, CMovementStatus* s) {
  msg->Get(s->splineFlags);
  if (s->splineFlags & MOVESPLINE_FACINGPOINT)
    ReadVector(msg, &s->facingPoint);
  if (s->splineFlags & MOVESPLINE_FACINGTARGET)
    msg->Get(s->facingTarget);
  if (s->splineFlags & MOVESPLINE_FACINGANGLE)
    msg->Get(s->facingAngle);
  uint32_t elapsed = 0;
  msg->Get(elapsed).Get(s->duration).Get(s->pointCount);
  if (!msg->IsValid())
    return nullptr;
  s->startTick   = OsGetTickCount() - elapsed;
  uint64_t bytes = (uint64_t)s->pointCount * kPointBytes;
  if (bytes > BytesLeft(msg)) {
    Skip(msg, bytes);
    return nullptr;
  }
  void* in = nullptr;
  if (bytes)
    msg->GetDataInSitu(in, (uint32_t)bytes);
  if (!std::isfinite(s->facingAngle) || !Finite(s->facingPoint))
    return "spline facing not finite";
  if (s->pointCount < kMinPoints)
    return "spline with fewer than 4 points";
  if (!s->duration)
    return "spline duration 0";
  std::vector<C3Vector> points(s->pointCount);
  memcpy(points.data(), in, bytes);
  for (const C3Vector& p : points)
    if (!Finite(p))
      return "spline point not finite";
  s->path.SetPoints(points.data(), s->pointCount);
  return nullptr;
}

}  // namespace

int MovementReadStatusChecked(CDataStore* msg, CMovementStatus* s, const char** reason) {
  *s      = CMovementStatus{};
  *reason = nullptr;
  ReadShortFields(msg, s);
  msg->Get(s->fallTime);
  msg->Get(s->walkSpeed).Get(s->runSpeed).Get(s->swimSpeed).Get(s->turnRate);
  const char* refused = nullptr;
  if (msg->IsValid() && (s->moveFlags & MOVEFLAG_SPLINE))
    refused = ReadSpline(msg, s);
  if (!msg->IsValid())
    return -1;
  if (!refused)
    refused = CheckShort(s);
  if (!refused)
    refused = CheckSpeeds(s);
  *reason = refused;
  return refused ? 0 : 1;
}

CDataStore* MovementReadStatus(CDataStore* msg, CMovementStatus* s, uint64_t guid) {
  const char* reason = nullptr;
  if (MovementReadStatusChecked(msg, s, &reason) != 0)
    return msg;
  MovementLogPrintf("0x%016" PRIX64 ": refused movement record (%s)\n", guid, reason);
  msg->Seek(msg->Size() + 1);
  return msg;
}

CDataStore* MovementSkipStatus(CDataStore* msg) {
  uint32_t moveFlags = 0;
  Skip(msg, 44);
  msg->Get(moveFlags);
  Skip(msg, 20);
  if (!(moveFlags & MOVEFLAG_SPLINE) || !msg->IsValid())
    return msg;
  uint32_t splineFlags = 0, count = 0;
  msg->Get(splineFlags);
  Skip(msg, (splineFlags & MOVESPLINE_FACINGPOINT ? 12 : 0) + (splineFlags & MOVESPLINE_FACINGTARGET ? 8 : 0) +
                (splineFlags & MOVESPLINE_FACINGANGLE ? 4 : 0) + 8);
  msg->Get(count);
  Skip(msg, (uint64_t)count * kPointBytes);
  return msg;
}

void MovementWriteShortStatus(CDataStore* msg, const CMovementStatus& s) {
  msg->Put(s.transportGUID);
  PutVector(msg, s.localPosition);
  msg->Put(s.localFacing);
  PutVector(msg, s.position);
  msg->Put(s.facing).Put(s.pitch).Put(s.moveFlags);
}

void MovementWriteStatus(CDataStore* msg, const CMovementStatus& s) {
  MovementWriteShortStatus(msg, s);
  msg->Put(s.fallTime).Put(s.walkSpeed).Put(s.runSpeed).Put(s.swimSpeed).Put(s.turnRate);
  if (!(s.moveFlags & MOVEFLAG_SPLINE))
    return;
  msg->Put(s.splineFlags);
  if (s.splineFlags & MOVESPLINE_FACINGPOINT)
    PutVector(msg, s.facingPoint);
  if (s.splineFlags & MOVESPLINE_FACINGTARGET)
    msg->Put(s.facingTarget);
  if (s.splineFlags & MOVESPLINE_FACINGANGLE)
    msg->Put(s.facingAngle);
  uint32_t count = s.path.PointCount();
  msg->Put((uint32_t)(OsGetTickCount() - s.startTick)).Put(s.duration).Put(count);
  for (uint32_t i = 0; i < count; ++i)
    PutVector(msg, s.path.Point(i));
}

CDataStore* MovementReadShortStatus(CDataStore* msg, CMovementStatus* s) {
  *s = CMovementStatus{};
  ReadShortFields(msg, s);
  if (!msg->IsValid())
    return msg;
  if (const char* reason = CheckShort(s)) {
    MovementLogPrintf("0x%016" PRIX64 ": refused movement record (%s)\n", (uint64_t)0, reason);
    msg->Seek(msg->Size() + 1);
  }
  return msg;
}
