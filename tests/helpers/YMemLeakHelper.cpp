// Child program for the leak-report test: leaks blocks of several kinds, runs the library's
// exit and prints every leak report it saw as "leak <name> <line>" (a leaked handle as
// "handle <name>"), then "done". With the argument "threads", eight threads allocate and free
// across each other and stop with their caches full, two blocks each left allocated.
#include "YCrash.h"
#include "YErr.h"
#include "YLib.h"
#include "YMem.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <unistd.h>
#include <sched.h>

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

constexpr int kThreads = 8;
std::atomic<void*> s_boxes[32];
std::atomic<int>   s_parked;

// Frees half its blocks itself and hands the other half to whichever thread takes them from a
// mailbox; keeps two blocks of its own line.
void* Worker(void* arg) {
  int      id   = (int)(intptr_t)arg;
  uint32_t seed = 12345u + (uint32_t)id;
  for (int step = 0; step < 5000; ++step) {
    seed     = seed * 1103515245u + 12345u;
    void* p  = YMemAlloc(16 + (seed >> 16) % 500, "ThreadWork.cpp", 1, 0);
    if (step & 1) {
      YMemFree(p, "ThreadWork.cpp", 2, 0);
    } else if (void* old = s_boxes[(seed >> 8) % 32].exchange(p)) {
      YMemFree(old, "ThreadWork.cpp", 3, 0);
    }
  }
  YMemAlloc(40, "ThreadLeak.cpp", 100 + id, 0);
  YMemAlloc(400, "ThreadLeak.cpp", 100 + id, 0);
  ++s_parked;
  for (;;)
    sched_yield();
}

void RunThreads() {
  for (int i = 0; i < kThreads; ++i) {
    pthread_t thread;
    pthread_create(&thread, nullptr, Worker, (void*)(intptr_t)i);
  }
  while (s_parked.load() < kThreads)
    sched_yield();
  for (std::atomic<void*>& box : s_boxes)
    if (void* p = box.exchange(nullptr))
      YMemFree(p, "ThreadWork.cpp", 4, 0);
}

}  // namespace

int main(int argc, char** argv) {
  YLibInitialize();
  YErrRegisterHandler(CountReports);
  if (argc > 1 && !strcmp(argv[1], "threads")) {
    RunThreads();
    YLibExit();
    for (int i = 0; i < s_count && i < 64; ++i)
      printf("leak %s %d\n", s_seen[i].name, s_seen[i].line);
    printf("other %d\n", s_other);
    printf("done\n");
    fflush(stdout);
    _exit(0);     // the threads never end
  }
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
  // A symbol lookup fills the crash writer's string table, which the exit clears unreported.
  uintptr_t address = (uintptr_t)&main;
  char      text[YCRASH_DESCRIBE_CHARS];
  YCrashDescribeAddresses(&address, 1, &text);
  YLibExit();
  for (int i = 0; i < s_count && i < 64; ++i)
    printf("leak %s %d\n", s_seen[i].name, s_seen[i].line);
  printf("other %d\n", s_other);
  printf("done\n");
  return 0;
}
