/*
 * Measures exclusive time per activity: a push or pop reads the tick source and charges the ticks
 * since the last stamp to whichever activity was running, so nested work does not count towards
 * the outer one. Pops must name activities in the reverse order of the pushes. Counts build up
 * until ActivityReset, and the getters convert them to percent, calls and milliseconds. The state
 * is static and has no lock.
 */
#include "Base/Activity.h"

#include "YErr.h"
#include "stpl.h"

#include <ctime>

namespace {

struct ACTIVITYCOUNT {
  uint64_t ticks;
  uint32_t calls;
};

// Processor ticks default to CLOCK_MONOTONIC nanoseconds: steady across cores and frequency
// changes, one tick per nanosecond.
uint64_t DefaultTicks() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

double DefaultSecondsPerTick() {
  return 1e-9;
}

TYGrowableArray<uint32_t> s_activityStack;
ACTIVITYCOUNT             s_counts[ACTIVITIES];
uint64_t                  s_lastStamp;
uint64_t                  s_windowStart;
uint64_t                  s_windowLength;
float                     s_msPerTick;       // 0 until first measured
ACTIVITYTICKPROC          s_ticks = DefaultTicks;
ACTIVITYRATEPROC          s_rate  = DefaultSecondsPerTick;

uint32_t Running() {
  uint32_t count = s_activityStack.Count();
  return count ? s_activityStack[count - 1] : ACTIVITY_OTHER;
}

// Charges the time since the last stamp to the activity; returns now.
uint64_t Charge(uint32_t activity) {
  uint64_t now = s_ticks();
  s_counts[activity].ticks += now - s_lastStamp;
  s_lastStamp = now;
  return now;
}

}  // namespace

void ActivityPush(uint32_t activity) {
  YASSERT(activity < ACTIVITIES);
  YASSERT(activity != ACTIVITY_OTHER);
  if (activity >= ACTIVITIES || activity == ACTIVITY_OTHER)
    return;
  // Charged before the new entry goes on, so the time up to now falls to the outer activity.
  Charge(Running());
  *s_activityStack.New() = activity;
  YASSERT(s_activityStack.Count() <= MAX_STACK_DEPTH);
}

void ActivityPop(uint32_t activity) {
  uint32_t count = s_activityStack.Count();
  YPARAMCHECK(count && activity == s_activityStack[count - 1], "activity == *s_activityStack.Top()");
  Charge(activity);
  // Calls are counted at the pop, so an activity still open is not yet included.
  ++s_counts[activity].calls;
  s_activityStack.SetCount(count - 1);
}

float ActivityGetPercentCpu(uint32_t activity) {
  if (activity >= ACTIVITIES)
    return 0.0f;
  // The window is closed by the first read after a reset, so later reads divide by the same
  // length. A start of 0 means no window is open.
  if (s_windowStart && !s_windowLength)
    s_windowLength = s_ticks() - s_windowStart;
  if (!s_windowLength)
    return 0.0f;
  return (float)((double)s_counts[activity].ticks * 100.0 / (double)s_windowLength);
}

float ActivityGetCallsPerFrame(uint32_t activity) {
  return activity < ACTIVITIES ? (float)s_counts[activity].calls : 0.0f;
}

float ActivityGetMsPerFrame(uint32_t activity) {
  if (activity >= ACTIVITIES)
    return 0.0f;
  // The rate is measured once, on first use. At one nanosecond per tick, 2000000 ticks read as 2
  // ms.
  if (s_msPerTick == 0.0f) {
    Charge(Running());
    s_msPerTick = (float)(1000.0 * s_rate());
    s_lastStamp = s_ticks();   // the measurement is charged to nobody
  }
  return (float)((double)s_counts[activity].ticks * s_msPerTick);
}

void ActivityReset() {
  for (ACTIVITYCOUNT& c : s_counts)
    c = {0, 0};
  // Zero makes the next percentage read measure the window again.
  s_windowLength = 0;
  s_windowStart  = s_ticks();
}

void ActivitySetTickSource(ACTIVITYTICKPROC ticks, ACTIVITYRATEPROC secondsPerTick) {
  s_ticks = ticks ? ticks : DefaultTicks;
  s_rate  = secondsPerTick ? secondsPerTick : DefaultSecondsPerTick;
  s_activityStack.SetCount(0);
  for (ACTIVITYCOUNT& c : s_counts)
    c = {0, 0};
  s_msPerTick    = 0.0f;
  s_windowStart  = 0;
  s_windowLength = 0;
  // Taken last, from the new source, since stamps of two sources cannot be subtracted.
  s_lastStamp    = s_ticks();
}

uint32_t ActivityGetDepth() {
  return s_activityStack.Count();
}
