// A trivial program linked with the client's libraries: starts and stops the utility library.
// With QOR_CLIENT_TIMES set it writes the CLOCK_MONOTONIC nanoseconds of its first statement.
#include "YLib.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

int main() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t times[2];
  times[0] = times[1] = (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
  YLibInitialize();
  if (const char* fd = getenv("QOR_CLIENT_TIMES"))
    write(atoi(fd), times, sizeof times);
  YLibDestroy();
  return 0;
}
