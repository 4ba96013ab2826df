// The game-time messages as the server writes and reads them: 66 (packed time, float speed),
// 67, 69 and 73 (packed time), 71 (float speed) to the client; 49 (minutes), 68 (packed time),
// 70 (float speed) and 72 (nothing) from it. The packed time is built here from its fields.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <cstring>

namespace testpeer {
namespace gametime {

constexpr uint32_t SPAWNTIME = 49, SET_AND_SPEED = 66, SET_SMOOTH = 67, CLIENT_SET = 68, SET = 69, CLIENT_SPEED = 70,
                   SPEED = 71, QUERY = 72, SERVER_TIME = 73;

// Bits 0-5 minute, 6-10 hour, 11-13 weekday, 14-19 day of the month - 1, 20-23 month - 1,
// 24-28 year - 2000, 29-30 flags; -1 is all ones.
inline uint32_t Pack(int minute, int hour, int weekday = -1, int monthday = -1, int month = -1, int year = -1,
                     int flags = 0) {
  const int      v[7]     = {minute, hour, weekday, monthday, month, year, flags};
  const uint32_t shift[7] = {0, 6, 11, 14, 20, 24, 29}, bits[7] = {6, 5, 3, 6, 4, 5, 2};
  uint32_t       out      = 0;
  for (int i = 0; i < 7; ++i) {
    uint32_t mask = (1u << bits[i]) - 1;
    out |= (v[i] < 0 ? mask : (uint32_t)v[i] & mask) << shift[i];
  }
  return out;
}

inline Bytes TimeAndSpeed(uint32_t packed, float speed) { return Writer().U32(packed).U32(FloatBits(speed)).Get(); }
inline Bytes Time(uint32_t packed) { return Writer().U32(packed).Get(); }
inline Bytes Speed(float speed) { return Writer().U32(FloatBits(speed)).Get(); }

// The one 32-bit field of 49, 68 or 70; false unless the body is exactly that.
inline bool ReadU32(const Bytes& body, uint32_t* value) {
  Reader r(body);
  *value = r.U32();
  return r.Ok() && r.AtEnd();
}
inline bool ReadFloat(const Bytes& body, float* value) {
  uint32_t u;
  if (!ReadU32(body, &u))
    return false;
  std::memcpy(value, &u, 4);
  return true;
}

}  // namespace gametime
}  // namespace testpeer
