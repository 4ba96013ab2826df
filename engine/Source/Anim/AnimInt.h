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
void        AnimClockInitialize();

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
