// Activity: a stack of named activities whose processor time is charged from the processor's
// tick counter, read once per frame by the performance display. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t ACTIVITIES       = 24;
constexpr uint32_t ACTIVITY_OTHER   = 23;   // charged while the stack is empty; never pushed
constexpr uint32_t MAX_STACK_DEPTH  = 100;

// Activities the event dispatcher charges.
constexpr uint32_t ACTIVITY_EVENT    = 3;   // events without an activity of their own
constexpr uint32_t ACTIVITY_IDLE     = 4;
constexpr uint32_t ACTIVITY_KEYBOARD = 5;   // keys, characters, input method
constexpr uint32_t ACTIVITY_MOUSE    = 6;
constexpr uint32_t ACTIVITY_NETWORK  = 7;
constexpr uint32_t ACTIVITY_PAINT    = 8;
constexpr uint32_t ACTIVITY_POLL     = 9;

// ---- types -----------------------------------------------------------------------------------
typedef uint64_t (*ACTIVITYTICKPROC)();     // processor ticks now
typedef double   (*ACTIVITYRATEPROC)();     // seconds per processor tick

// ---- interface -------------------------------------------------------------------------------
void     ActivityPush           (uint32_t activity);
void     ActivityPop            (uint32_t activity);
float    ActivityGetPercentCpu  (uint32_t activity);
float    ActivityGetCallsPerFrame(uint32_t activity);
float    ActivityGetMsPerFrame  (uint32_t activity);
void     ActivityReset          ();

// Replaces the tick counter (tests run on a fake one); null restores the system's. Also forgets
// the measured tick rate and clears the stack and every count.
void     ActivitySetTickSource  (ACTIVITYTICKPROC ticks, ACTIVITYRATEPROC secondsPerTick);
uint32_t ActivityGetDepth       ();
