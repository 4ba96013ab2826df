// AnimInt: internals shared by the files of the animation module: the failure record of a build
// and little-endian field readers over a bounded input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- the failure of the build in progress ----------------------------------------------------
// Malformed content fails the creation call instead of ending the program. The first failed
// check is kept (main thread only) and reported by the creation call.
void        AnimLoadReset();
// Records the check's text (the first one wins) and returns false for the caller to pass on.
bool        AnimLoadFail(const char* check);
bool        AnimLoadFailf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool        AnimLoadFailed();
const char* AnimLoadError();      // "" while nothing failed

// ---- the clock -------------------------------------------------------------------------------
// The process-wide animation clock (main thread only); AnimGetTime and AnimGetFrameTime read it.
struct CAnimClock {
  int32_t               lastFrameId = -1;
  uint32_t              now         = 0;      // ms
  int32_t               frameTime   = 0;      // ms since the reading before
};
extern CAnimClock g_animClock;

void        AnimClockInitialize();
// A new frame id reads the millisecond clock once; the same id changes nothing.
void        AnimClockRead(int32_t frameId);
inline void AnimClockTick(int32_t frameId) {
  if (frameId != g_animClock.lastFrameId)
    AnimClockRead(frameId);
}
void        AnimClockSet(uint32_t clock, int32_t frameTime);

// ---- clock steps -----------------------------------------------------------------------------
// v rounded half away from zero and saturated to int32; NaN gives 0. The plain form rounds
// through floor; the inline one truncates |v| + 0.5 (the same double the plain form floors)
// while that is below 2^31, where truncation and floor agree, and hands the rest to it.
int32_t     AnimRoundSaturatedPlain(double v);
inline int32_t AnimRoundSaturated(double v) {
  double x = (v < 0.0 ? -v : v) + 0.5;
  if (x < 2147483648.0) {
    int32_t r = (int32_t)x;
    return v < 0.0 ? -r : r;
  }
  return AnimRoundSaturatedPlain(v);
}

// A global sequence's time g advanced by e ms and wrapped into [0, duration); 0 without a
// duration. The inline form wraps a step of less than one duration without a division.
uint32_t    AnimGlobalStepPlain(uint32_t g, int32_t e, uint32_t duration);
inline uint32_t AnimGlobalStep(uint32_t g, int32_t e, uint32_t duration) {
  int64_t v = (int64_t)g + e;
  int64_t d = duration;
  if (v >= 0 && v < d)
    return (uint32_t)v;
  if (v >= d && v - d < d)
    return (uint32_t)(v - d);
  return AnimGlobalStepPlain(g, e, duration);
}

// ---- the active sequence ordering -------------------------------------------------------------
// The assertion of an ordering index past the shared data's orderings (out of line: the start
// and query paths inline their check).
[[gnu::cold]] void AnimReportOrderingIndex(uint32_t index, uint32_t count, const char* file, int line);

// ---- field readers -------------------------------------------------------------------------
inline uint32_t AnimGetU32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline int32_t AnimGetI32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline float AnimGetF32(const uint8_t* p) {
  float v;
  memcpy(&v, p, 4);
  return v;
}
inline size_t AnimBytesLeft(const uint8_t* p, const uint8_t* end) { return p < end ? (size_t)(end - p) : 0; }

// ---- evaluation ------------------------------------------------------------------------------
#include "Anim/AnimData.h"
#include "Anim/AnimEval.h"
#include "YErr.h"

// What one AnimCalcMatrices call works with.
struct CAnimEvalInfo {
  CAnimInfo             track;                // for the key searches
  HANIM                 unique;
  HANIMDATA             shared;
  NQuillan::C3Vector    baseAxes[3];          // rows a, b, c of the top at the start, normalised
  NQuillan::C3Vector    baseScale;            // their lengths
  NQuillan::C3Vector    baseTranslation;
  const TYFixedArray<NQuillan::C3Vector>* positions;
  CAnimRenderData*      data;
  NQuillan::C3Vector    cameraVector;
  NQuillan::C3Vector    worldOffset;
};

// Says once per instance that the render data has no room for some output.
void AnimReportOverflow(HANIM unique, const char* what, uint32_t index, uint32_t count);

// The pivot of an object id; zero (and one message) when the pivot list does not reach it.
[[gnu::cold]] NQuillan::C3Vector AnimPivotMissing(const CAnimEvalInfo& ai, uint32_t objectId);
inline NQuillan::C3Vector AnimPivot(const CAnimEvalInfo& ai, uint32_t objectId) {
  if (ai.positions && objectId < ai.positions->Count())
    return ai.positions->Data()[objectId];
  return AnimPivotMissing(ai, objectId);
}

// Always rule: true with the constant (one key) or the interpolated value (more keys).
template <class T, class Out>
[[gnu::always_inline]] inline bool AnimReadAlways(const CKeyFrameTrack<T>& track, uint8_t seq, uint8_t flags, CKeyStat* keyStat,
                    const CAnimInfo& info, Out* out) {
  if (!track.TotalKeys())
    return false;
  uint32_t n = track.UpdateKeyStat(seq, flags, keyStat, info);
  if (!n)
    return false;
  if (n == 1)
    track.GetConstValue(*keyStat, out);
  else
    track.GetValueAt(*keyStat, info, seq, out);
  return true;
}

// Restart rule: interpolated values always; a constant or the default only after a restart.
// False when the output keeps its last value.
template <class T, class Out>
bool AnimReadRestart(const CKeyFrameTrack<T>& track, uint8_t seq, uint8_t flags, CKeyStat* keyStat,
                     const CAnimInfo& info, const Out& byDefault, Out* out) {
  if (!track.TotalKeys())
    return false;
  uint32_t n = track.UpdateKeyStat(seq, flags, keyStat, info);
  if (n > 1) {
    track.GetValueAt(*keyStat, info, seq, out);
    return true;
  }
  if (!(flags & ANIM_STATUS_RESTART))
    return false;
  if (n == 1)
    track.GetConstValue(*keyStat, out);
  else
    *out = byDefault;
  return true;
}

// Output steps of the object kinds other than helpers and bones, with the object's
// pivot-relative frame on the stack.
void AnimOutputLight     (CAnimEvalInfo& ai, CAnimLight* light, CAnimLightStatus* status);
void AnimOutputAttachment(CAnimEvalInfo& ai, CAnimModelObj* attachment, CAnimModelStatus* status);
void AnimOutputEmitter   (CAnimEvalInfo& ai, CAnimEmitter2* emitter, CAnimEmitterStatus* status);
void AnimOutputRibbon    (CAnimEvalInfo& ai, CAnimRibbon* ribbon, CAnimRibbonStatus* status);
void AnimOutputEvent     (CAnimEvalInfo& ai, CAnimEvent* event, CAnimEventStatus* status);

// The value clamped to 0..1; NaN gives 0.
inline float AnimClamp01(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }
// CMath::FloatToByte of f * 255 with f clamped first.
uint8_t AnimUnitToByte(float f);

// Holds a reference on an instance across its callbacks. Alive() is false once the callbacks
// left the guard the only holder; the guard's release then destroys the instance. Instances
// that were never handed out (no references) are not guarded. A deferred guard takes its
// reference at Hold(), which its user calls before the first callback: until a callback runs
// nothing changes the count, so holding from there is holding from the start.
class CAnimGuard {
public:
  enum EDeferred { DEFERRED };
  explicit CAnimGuard(HANIM unique) : m_unique(unique) { Hold(); }
  CAnimGuard(HANIM unique, EDeferred) : m_unique(unique) {}
  ~CAnimGuard() {
    if (m_held)
      HandleClose(m_unique);
  }
  CAnimGuard(const CAnimGuard&) = delete;
  CAnimGuard& operator=(const CAnimGuard&) = delete;
  void        Hold() {
    if (m_taken)
      return;
    m_taken = true;
    m_held  = m_unique->m_refcount > 0;
    if (m_held)
      HandleDuplicate(m_unique);
  }
  bool        Alive() const { return !m_held || m_unique->m_refcount > 1; }

private:
  HANIM       m_unique;
  bool        m_taken = false;
  bool        m_held  = false;
};
