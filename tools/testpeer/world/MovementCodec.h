// The test peer's own movement codec: the unit movement record (68 bytes, and a spline block when
// its flags have 0x4000000), its 48-byte short form, the server's movement messages, and a strict
// checker of the movement messages a client sends.
#pragma once

#include "TestPeer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testpeer {

constexpr uint32_t MOVE_SPLINE_FLAG = 0x4000000;
constexpr uint32_t MOVE_WIRE_MASK   = 0xFAFF0BFF;   // the flags a movement message may carry

struct MoveStatus {
  uint64_t transport   = 0;
  float    local[4]    = {0, 0, 0, 0};   // x, y, z, facing in the transport's frame
  float    pos[3]      = {0, 0, 0};
  float    facing      = 0;
  float    pitch       = 0;
  uint32_t flags       = 0;
  uint32_t fallTime    = 0;
  float    speeds[4]   = {2.5f, 7.0f, 4.7222223f, 3.1415927f};   // walk, run, swim, turn rate
  // spline block
  uint32_t splineFlags = 0;
  float    facingPoint[3] = {0, 0, 0};                            // splineFlags & 0x10000
  uint64_t facingTarget = 0;                                      // splineFlags & 0x20000
  float    facingAngle = 0;                                       // splineFlags & 0x40000
  uint32_t elapsed     = 0;
  uint32_t duration    = 0;
  std::vector<std::array<float, 3>> points;
};

// The whole record; the short form is its first 48 bytes.
Bytes EncodeMoveStatus(const MoveStatus& s);
Bytes EncodeShortStatus(const MoveStatus& s);
// False when the bytes run short; `at` advances past what was read.
bool  DecodeMoveStatus(const Bytes& bytes, size_t* at, MoveStatus* out);
bool  DecodeShortStatus(const Bytes& bytes, size_t* at, MoveStatus* out);

// ---- the server's movement messages (bodies, after the id) -----------------------------------------
// 181 .. 195, 197, 203, 204, 214 .. 216, 231 .. 233: the mover's GUID and the short form.
Bytes MoveMessageBody(uint64_t mover, const MoveStatus& s);
// 206, 208, 210, 213: the same and a speed or turn rate.
Bytes SpeedMessageBody(uint64_t mover, const MoveStatus& s, float value);
// 218: the mover's GUID, the start position, an id word, the kind (1 stop, 2 face the last point,
// 3 a target, 4 an angle), its argument, spline flags, duration and the points (packed offsets
// from the last point without flag 0x200, whole points with it).
struct SplineMove {
  float    start[3] = {0, 0, 0};
  uint32_t id       = 0;
  uint8_t  kind     = 0;
  uint64_t target   = 0;
  float    angle    = 0;
  uint32_t flags    = 0;
  uint32_t duration = 0;
  std::vector<std::array<float, 3>> points;
};
Bytes SplineMessageBody(uint64_t mover, const SplineMove& m);
// 196 and 200 (log toggles) carry nothing.
inline Bytes LogToggleBody() { return {}; }

// ---- the client's messages ----------------------------------------------------------------------
// "" when the body (after the id) is exactly a short form whose flags lie within the wire mask
// and whose floats are all finite; else the reason.
std::string CheckClientMoveMessage(const Bytes& body, MoveStatus* out = nullptr);

}  // namespace testpeer
