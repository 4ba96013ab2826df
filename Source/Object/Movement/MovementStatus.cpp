#include "Object/Movement/MovementStatus.h"
#include "Object/Movement/Movement.h"

#include "Base/CDataStore.h"
#include "Os/Time.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <limits>
#include <emmintrin.h>
#include <xmmintrin.h>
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

[[gnu::noinline]] float WrapFacing(float f) {
  double r = std::fmod((double)f, kTwoPi);
  if (r < 0.0)
    r += kTwoPi;
  float out = (float)r;
  return out >= (float)kTwoPi ? 0.0f : out;
}

// No float of the fixed part (the 9 from offset 8, and with the whole record the 4 from offset
// 52) is an infinity or not a number: its exponent bits are not all set.
[[gnu::always_inline]] inline bool FixedFinite(const uint8_t* p, bool whole) {
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  auto allSet = [&](uint32_t at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return _mm_cmpeq_epi32(_mm_and_si128(v, exponent), exponent);
  };
  uint32_t last;
  memcpy(&last, p + 40, 4);
  __m128i bad = _mm_or_si128(allSet(8), allSet(24));
  if (whole)
    bad = _mm_or_si128(bad, allSet(52));
  return !_mm_movemask_epi8(bad) && (~last & 0x7F800000u) != 0;
}

// Inlined: a facing already in [0, 2pi) is the common case.
[[gnu::always_inline]] inline float ReduceFacing(float f) { return f >= 0.0f && f < (float)kTwoPi ? f : WrapFacing(f); }

[[gnu::always_inline]] inline void ReduceAngles(CMovementStatus* s) {
  s->localFacing = ReduceFacing(s->localFacing);
  s->facing      = ReduceFacing(s->facing);
  s->pitch       = s->pitch > kHalfPi ? kHalfPi : s->pitch < -kHalfPi ? -kHalfPi : s->pitch;
}

// The reason a finite record's fixed part is refused; null when it is sound.
const char* FixedReason(const CMovementStatus* s, bool whole) {
  if (!Finite(s->localPosition) || !Finite(s->position))
    return "position not finite";
  if (!std::isfinite(s->localFacing) || !std::isfinite(s->facing) || !std::isfinite(s->pitch))
    return "facing or pitch not finite";
  if (whole && (!std::isfinite(s->walkSpeed) || !std::isfinite(s->runSpeed) || !std::isfinite(s->swimSpeed)))
    return "speed zero or not finite";
  if (whole && !std::isfinite(s->turnRate))
    return "turn rate zero or not finite";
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

// The fixed part in wire order: transport GUID, local x y z facing, x y z facing pitch, move flags,
// then (the whole record) fall time and the four speeds, which the short form leaves 0. Only the
// members' bytes are written, never the base's tail padding, which the spline part may use.
inline void TakeFixed(const uint8_t* p, CMovementStatus* s, bool whole) {
  CMovementStatusFixed* fixed = s;
  if (!whole)
    fixed->fallTime = 0, fixed->walkSpeed = fixed->runSpeed = fixed->swimSpeed = fixed->turnRate = 0.0f;
  memcpy(fixed, p, whole ? MOVESTATUS_WIRE_BYTES : MOVESTATUS_SHORT_BYTES);
}

// True when the fixed part of a whole record passes every check as it stands: all floats
// finite, facings in [0, 2pi), the pitch within a quarter turn, speeds and turn rate not within
// 2^-22 of 0, the fall time below 2^31, and no spline block follows. Otherwise the full checks
// give the reason or make the change. A comparison with not-a-number is false; a facing of -0.0
// passes, as ReduceAngles keeps it too.
inline bool FixedSound(const uint8_t* p) {
  constexpr float    kInf        = std::numeric_limits<float>::infinity();
  constexpr float    kBelowZero  = -std::numeric_limits<float>::denorm_min();
  constexpr uint32_t kHalfPiBits = std::bit_cast<uint32_t>(kHalfPi);
  auto word = [p](uint32_t at) {
    uint32_t u;
    memcpy(&u, p + at, 4);
    return u;
  };
  auto floats = [p](uint32_t at) { return _mm_loadu_ps(reinterpret_cast<const float*>(p + at)); };
  // x y z facing, in the transport's frame (from 8) and in the world (from 24).
  const __m128 low   = _mm_setr_ps(-kInf, -kInf, -kInf, kBelowZero);
  const __m128 high  = _mm_setr_ps(kInf, kInf, kInf, (float)kTwoPi);
  const __m128 local = floats(8), world = floats(24);
  __m128 ok = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(local, low), _mm_cmplt_ps(local, high)),
                         _mm_and_ps(_mm_cmpgt_ps(world, low), _mm_cmplt_ps(world, high)));
  // walk, run, swim speed and turn rate (from 52), as magnitudes.
  const __m128 speeds = _mm_andnot_ps(_mm_set1_ps(-0.0f), floats(52));
  ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmpge_ps(speeds, _mm_set1_ps(kMinSpeed)), _mm_cmplt_ps(speeds, _mm_set1_ps(kInf))));
  return (_mm_movemask_ps(ok) == 0xF) & ((word(40) & 0x7FFFFFFFu) <= kHalfPiBits) & (word(48) < 0x80000000u) &
         !(word(44) & MOVEFLAG_SPLINE);
}

inline void ClearSplineFields(CMovementStatus* s) {
  s->splineFlags = 0, s->facingPoint = C3Vector(0.0f), s->facingTarget = 0, s->facingAngle = 0.0f;
  s->startTick = s->duration = s->pointCount = s->timeStamp = 0;
}

// The spline part of a fresh record (the fixed part is read over), without building a new
// spline path unless the old one holds points.
[[gnu::always_inline]] inline void ClearSpline(CMovementStatus* s) {
  if (s->path.PointCount())
    s->path = NQuillan::C3SplineCatmullRom();
  ClearSplineFields(s);
}

// The common record: its 68 bytes at `in` (null when they are not in the store's window) pass
// as they stand, and the status holds no spline path. False leaves the record to ReadRest.
[[gnu::always_inline]] inline bool TakeSound(const void* in, CMovementStatus* s) {
  const uint8_t* p = static_cast<const uint8_t*>(in);
  if (!p || s->path.PointCount() || !FixedSound(p))
    return false;
  ClearSplineFields(s);
  TakeFixed(p, s, true);
  return true;
}

// -1 when the store is short (then in its error state); else 1, or 0 with the reason of a float
// that is not finite.
int ReadFixed(CDataStore* msg, CMovementStatus* s, bool whole, const char** reason) {
  void* in = nullptr;
  msg->GetDataInSitu(in, whole ? MOVESTATUS_WIRE_BYTES : MOVESTATUS_SHORT_BYTES);
  if (!in)
    return -1;
  const uint8_t* p = static_cast<const uint8_t*>(in);
  TakeFixed(p, s, whole);
  if (!FixedFinite(p, whole)) {
    *reason = FixedReason(s, whole);
    return 0;
  }
  ReduceAngles(s);
  return 1;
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
  for (const C3Vector& p : points) {
    if (!Finite(p))
      return "spline point not finite";
    if (std::fabs(p.x) > MOVEMENT_MAX_COORD || std::fabs(p.y) > MOVEMENT_MAX_COORD || std::fabs(p.z) > MOVEMENT_MAX_COORD)
      return "spline point out of range";
  }
  s->path.SetPoints(points.data(), s->pointCount);
  return nullptr;
}

// Every other record from its 68 bytes at `in` (null when they are not yet taken): a spline
// block follows, a value is refused or changed, or the store is paged or short (-1). 1
// accepted; 0 refused with the reason.
[[gnu::noinline]] int ReadRest(CDataStore* msg, const void* in, CMovementStatus* s, const char** reason) {
  ClearSpline(s);
  *reason = nullptr;
  if (!in) {
    void* fetched;
    msg->GetDataInSitu(fetched, MOVESTATUS_WIRE_BYTES);
    if (!(in = fetched))
      return -1;
  }
  const uint8_t* p = static_cast<const uint8_t*>(in);
  TakeFixed(p, s, true);
  const char* refused = FixedFinite(p, true) ? (ReduceAngles(s), nullptr) : FixedReason(s, true);
  if (s->moveFlags & MOVEFLAG_SPLINE) {
    const char* spline = ReadSpline(msg, s);
    refused            = refused ? refused : spline;
  }
  if (!msg->IsValid())
    return -1;
  if (!refused)
    refused = CheckSpeeds(s);
  *reason = refused;
  return refused ? 0 : 1;
}

[[gnu::noinline]] CDataStore* ReadRestLogged(CDataStore* msg, const void* in, CMovementStatus* s, uint64_t guid) {
  const char* reason = nullptr;
  if (ReadRest(msg, in, s, &reason) != 0)
    return msg;
  MovementLogPrintf("0x%016" PRIX64 ": refused movement record (%s)\n", guid, reason);
  msg->Seek(msg->Size() + 1);
  return msg;
}

}  // namespace

int MovementReadStatusChecked(CDataStore* msg, CMovementStatus* s, const char** reason) {
  const void* in = msg->GetDataInWindow(MOVESTATUS_WIRE_BYTES);
  if (!TakeSound(in, s))
    return ReadRest(msg, in, s, reason);
  *reason = nullptr;
  return 1;
}

CDataStore* MovementReadStatus(CDataStore* msg, CMovementStatus* s, uint64_t guid) {
  const void* in = msg->GetDataInWindow(MOVESTATUS_WIRE_BYTES);
  if (!TakeSound(in, s))
    return ReadRestLogged(msg, in, s, guid);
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
  ClearSpline(s);
  const char* reason = nullptr;
  if (ReadFixed(msg, s, false, &reason) == 0) {
    MovementLogPrintf("0x%016" PRIX64 ": refused movement record (%s)\n", (uint64_t)0, reason);
    msg->Seek(msg->Size() + 1);
  }
  return msg;
}
