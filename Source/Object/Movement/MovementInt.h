// MovementInt: what the movement module's files share: tolerances, the log line prefix and the
// mover's assertion.
#pragma once

#include "Object/Movement/Movement.h"

#include <cinttypes>

namespace movement {

constexpr float  kEpsilon22 = 1.0f / 4194304.0f;   // 2^-22
constexpr float  kEpsilon20 = 1.0f / 1048576.0f;   // 2^-20
constexpr double kPi        = 3.14159265358979323846;
constexpr double kTwoPi     = 2.0 * kPi;
constexpr double kHalfPi    = kPi / 2.0;
constexpr double kDegrees   = 57.29578;

inline const SMovementHooks& Hooks() { return MovementHooks(); }

}  // namespace movement

// The mover's checks report the expression with its GUID, position and facing; fatal.
#define MOVER_ASSERT(mover, expr) \
  ((expr) ? (void)0 : (mover)->AssertFailed(#expr, __FILE__, __LINE__))
#define MOVER_ASSERT_TEXT(mover, expr, text) \
  ((expr) ? (void)0 : (mover)->AssertFailed((text), __FILE__, __LINE__))

namespace movement {
// The event heap "CPlayerMoveEvent"; 0xFFFFFFFF until the first MovementInitialize that makes it.
extern uint32_t s_localMoveHeap;
// Releases every queued local event.
void            ReleaseLocalEvents(CMovementGlobals* g);
}  // namespace movement
