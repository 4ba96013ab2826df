// Platform services the window layer needs, until the platform-services module is in the tree.
#include "Os/Linux/OsSdlInt.h"

#include <ctime>
#include <sched.h>

uint32_t OsGetTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint32_t)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

void OsSleep(uint32_t milliseconds) {
  if (!milliseconds) {
    sched_yield();
    return;
  }
  timespec ts = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

int      OsGetSleepWhenInactive() { return 1; }
uint32_t OsGetInactiveSleepMs()   { return 0; }
