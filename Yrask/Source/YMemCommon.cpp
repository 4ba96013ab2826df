// Allocator parts common to the region allocator and the malloc build: start, switches, error
// reports and the pointer range check.
#include "YMemInt.h"

#include "YErr.h"
#include "YLog.h"
#include "YReg.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace YMemInt {

// Switches start on, so a call racing the first start sees the started state.
constinit std::atomic<int> s_started;
constinit std::atomic<int> s_debugMemory{1};
constinit std::atomic<int> s_report{1};
constinit std::atomic<int> s_protect;
constinit std::atomic<int> s_fill{1};
constinit std::atomic<int> s_shuffle;
constinit std::atomic<int> s_debugErrorOutput;
// The starting value agrees with the switch defaults above: guard and fill on, protect off.
// MODE_STARTED is missing until the first publish after s_started is set.
constinit std::atomic<uint32_t> s_mode{MODE_GUARD | MODE_FILL};

namespace {

// Serialises the writers of the switches, so that s_mode always matches the last writer.
constinit std::atomic<int> s_switchLock;

// Not recursive: a thread that takes it twice spins forever, so code already holding it must call
// PublishModeLocked and not PublishMode.
class SwitchGuard {
public:
                    SwitchGuard()  { while (s_switchLock.exchange(1, std::memory_order_acquire)) sched_yield(); }
                    ~SwitchGuard() { s_switchLock.store(0, std::memory_order_release); }
                    SwitchGuard(const SwitchGuard&) = delete;
  SwitchGuard&      operator=(const SwitchGuard&) = delete;
};

// Called with the switch lock held; keeps the bits that are not switches.
void PublishModeLocked() {
  uint32_t bits = (s_debugMemory.load(std::memory_order_relaxed) ? MODE_GUARD : 0) |
                  (s_protect.load(std::memory_order_relaxed) ? MODE_PROTECT : 0) |
                  (s_fill.load(std::memory_order_relaxed) ? MODE_FILL : 0) |
                  (s_started.load(std::memory_order_relaxed) ? MODE_STARTED : 0);
  uint32_t old  = s_mode.load(std::memory_order_relaxed);
  // MODE_CACHEOFF and MODE_NOBLOCKS are carried over from the current word, and a failed exchange
  // reloads old, so a change to them made meanwhile is not lost. With protect just switched on,
  // GUARD|FILL|CACHEOFF becomes GUARD|PROTECT|FILL|CACHEOFF.
  while (!s_mode.compare_exchange_weak(old, (old & (MODE_CACHEOFF | MODE_NOBLOCKS)) | bits, std::memory_order_relaxed))
    ;
}

constinit std::atomic<int> s_outOfMemory;

constexpr const char* INTERNAL_KEY = "Internal";

// If the load fails, the switch keeps its present value; any nonzero value counts as on.
void LoadSwitch(const char* name, std::atomic<int>& sw) {
  uint32_t value = 0;
  if (YRegLoadValue(INTERNAL_KEY, name, 0, &value))
    sw.store(value != 0, std::memory_order_relaxed);
}

void SaveSwitch(const char* name, const std::atomic<int>& sw) {
  YRegSaveValue(INTERNAL_KEY, name, 0, sw.load(std::memory_order_relaxed) ? 1 : 0);
}

}  // namespace

void PublishMode() {
  SwitchGuard guard;
  PublishModeLocked();
}

void LazyStart() {
  YLogInitialize();
  YMemInitialize();
}

// The last error is set even when reports are switched off. Without a file, the entry name takes
// the file's place in the report.
void ReportMemError(uint32_t code, const char* entry, const char* file, int line) {
  YErrSetLastError(code);
  if (!s_report.load(std::memory_order_relaxed))
    return;
  if (file)
    YErrReportError(code, file, line, entry, 1, 1);
  else
    YErrReportError(code, entry, YERR_KIND_FUNCTION, nullptr, 1, 1);
}

// Reports regardless of s_report and does not return. _exit skips atexit handlers and static
// destructors, which might allocate again.
void FatalOutOfMemory(const char* entry, const char* name, int line) {
  YMemSetOutOfMemory();
  YErrSetLastError(YMEM_ERR_NOMEMORY);
  if (name && *name)
    YErrReportError(YMEM_ERR_NOMEMORY, name, line, entry, 0, 1);
  else
    YErrReportError(YMEM_ERR_NOMEMORY, entry, YERR_KIND_FUNCTION, nullptr, 0, 1);
  _exit(1);
}

void ReportLeak(const char* name, int line) {
  char text[400];
  // A long name is cut to fit the buffer, so reporting a leak needs no allocation for the text
  // here.
  snprintf(text, sizeof text, "Yrask Error : memory never released -- %s, %i\n", name, line);
  if (s_debugErrorOutput.load(std::memory_order_relaxed))
    DebugOut(text);
  else
    YErrReportError(YMEM_ERR_LEAK, name, line, text, 1, 1);
}

void DebugOut(const char* text) { YDebugOutput(text); }

}  // namespace YMemInt

using namespace YMemInt;

void YMemInitialize() {
  // Set before any registry call, so a nested or concurrent call returns at once and works with
  // the switch values as they stand.
  if (s_started.exchange(1))
    return;
  s_debugMemory = 1;
  LoadSwitch("Debug Memory", s_debugMemory);
  LoadSwitch("Protect Memory", s_protect);
  LoadSwitch("Realloc Shuffle", s_shuffle);
  LoadSwitch("Debug Error Output", s_debugErrorOutput);
  SaveSwitch("Debug Memory", s_debugMemory);
  SaveSwitch("Protect Memory", s_protect);
  {
    // One hold of the lock covers the stores and the publish. This first publish also carries
    // MODE_STARTED and the loaded protect switch.
    SwitchGuard guard;
    s_debugMemory = 1;
    s_fill        = 1;
    s_report      = 1;
    PublishModeLocked();
  }
  uint32_t debugErrorOutput = s_debugErrorOutput || YErrGetDebugErrorOutput();
  YRegSaveValue(INTERNAL_KEY, "Debug Error Output", 0, debugErrorOutput);
}

void YMemSetDebugFlags(uint32_t value, uint32_t mask) {
  // Must come before the guard: YMemInitialize takes the same lock, and a later start would
  // overwrite the flags set here.
  EnsureStarted();
  SwitchGuard guard;
  // Only switches named in mask change. With mask FILL|PROTECT and value FILL, fill goes on,
  // protect goes off, and the other two stay.
  if (mask & YMEM_DEBUG_MEMORY)  s_debugMemory = (value & YMEM_DEBUG_MEMORY) != 0;
  if (mask & YMEM_DEBUG_REPORT)  s_report      = (value & YMEM_DEBUG_REPORT) != 0;
  if (mask & YMEM_DEBUG_PROTECT) s_protect     = (value & YMEM_DEBUG_PROTECT) != 0;
  if (mask & YMEM_DEBUG_FILL)    s_fill        = (value & YMEM_DEBUG_FILL) != 0;
  PublishModeLocked();
}

// No publish is needed, as s_mode has no bit for this switch.
void YMemSetDebugErrorOutput(int on) { s_debugErrorOutput = on != 0; }
int  YMemGetDebugErrorOutput()       { return s_debugErrorOutput; }
int  YMemIsOutOfMemory()             { return s_outOfMemory; }
void YMemSetOutOfMemory()            { s_outOfMemory = 1; }

// ---- pointer range check --------------------------------------------------------------------

namespace {

// Parses "start-end perms ..." of one /proc/self/maps line.
bool ParseMapLine(const char* line, uintptr_t* start, uintptr_t* end, bool* readable, bool* writable) {
  char* rest = nullptr;
  unsigned long long s = strtoull(line, &rest, 16);
  if (!rest || *rest != '-')
    return false;
  unsigned long long e = strtoull(rest + 1, &rest, 16);
  // Tested left to right, so a short line is never read past its terminator. The outputs are
  // written only on success.
  if (!rest || rest[0] != ' ' || !rest[1] || !rest[2])
    return false;
  *start    = (uintptr_t)s;
  *end      = (uintptr_t)e;
  *readable = rest[1] == 'r';
  *writable = rest[2] == 'w';
  return true;
}

// Walks the mappings in address order and tells whether [lo, hi) is covered by contiguous
// mappings with the wanted access. Uses no heap memory.
bool RangeAccessible(uintptr_t lo, uintptr_t hi, bool write) {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char      buf[4096];
  char      line[512];
  // Kept across reads, so a line split between two buffers is joined before it is parsed.
  size_t    used = 0;
  uintptr_t need = lo;
  bool      ok   = false;
  bool      done = false;
  ssize_t   n;
  while (!done && (n = read(fd, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n && !done; ++i) {
      if (buf[i] != '\n') {
        // Overlong lines lose only their tail; the addresses and permissions stand at the front.
        if (used < sizeof line - 1)
          line[used++] = buf[i];
        continue;
      }
      line[used] = 0;
      used       = 0;
      uintptr_t s, e;
      bool      r, w;
      if (!ParseMapLine(line, &s, &e, &r, &w) || e <= need)
        continue;
      // Mappings come in ascending order, so a gap before need cannot be filled by a later line,
      // and the search ends as a failure.
      if (s > need || !(write ? w : r)) {
        done = true;
        break;
      }
      // Everything from lo up to need is now covered. For [0x1800, 0x3800) over mappings 1000-3000
      // and 3000-4000, need goes to 0x3000, then to 0x4000, which reaches hi.
      need = e;
      if (need >= hi) {
        ok   = true;
        done = true;
      }
    }
  }
  close(fd);
  return ok;
}

}  // namespace

// The answer holds only for the moment of the check, since another thread may change the mappings
// afterwards.
int YMemIsValidPointer(const void* ptr, size_t bytes, int write) {
  if (!ptr)
    return 0;
  uintptr_t lo = (uintptr_t)ptr;
  // An empty range at a non-null address is valid without a look at the mappings.
  if (bytes == 0)
    return 1;
  // Keeps lo + bytes from wrapping: at 15 below UINTPTR_MAX, 15 bytes pass and 16 are refused.
  if (bytes > UINTPTR_MAX - lo)
    return 0;
  return RangeAccessible(lo, lo + bytes, write != 0);
}
