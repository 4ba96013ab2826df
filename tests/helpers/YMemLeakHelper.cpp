// Child program for the leak-report test: leaks blocks of several kinds, runs the library's
// exit and prints every leak report it saw as "leak <name> <line>" (a leaked handle as
// "handle <name>"), then "done".
#include "YErr.h"
#include "YLib.h"
#include "YMem.h"

#include <cstdio>
#include <cstring>

namespace {

struct Seen {
  char name[128];
  int  line;
};

Seen s_seen[64];
int  s_count;
int  s_other;

int CountReports(uint32_t code, const char*, const char* name, int line, const char*) {
  if (code == YERR_HANDLELEAK) {
    printf("handle %s\n", name);
    return 0;
  }
  if (code != YMEM_ERR_LEAK) {
    ++s_other;
    return 0;
  }
  if (s_count < 64) {
    snprintf(s_seen[s_count].name, sizeof s_seen[s_count].name, "%s", name);
    s_seen[s_count].line = line;
  }
  ++s_count;
  return 0;
}

// The runtime's own allocation, made before the library is initialised.
int* s_early = new int[4];

}  // namespace

int main() {
  YLibInitialize();
  YErrRegisterHandler(CountReports);
  YMemAlloc(24, "LeakSite.cpp", 42, 0);
  YMemAlloc(24, "LeakSite.cpp", 43, YMEM_NOTLEAK);
  YMemAlloc(24, "LeakSite.cpp", 44, YMEM_KEEPATEXIT);
  YMemAlloc(70000, "LeakLarge.cpp", 7, 0);
  void* freed = YMemAlloc(24, "LeakSite.cpp", 45, 0);
  YMemFree(freed, "LeakSite.cpp", 46, 0);
  uint32_t heap = YMemHeapCreate(0, 0, 0, "LeakHeap", 9);
  YMemHeapAlloc(heap, 0, 100);
  char* late = new char[10];
  late[0]    = s_early[0] = 0;
  YLibExit();
  for (int i = 0; i < s_count && i < 64; ++i)
    printf("leak %s %d\n", s_seen[i].name, s_seen[i].line);
  printf("other %d\n", s_other);
  printf("done\n");
  return 0;
}
