// Stack capture and address descriptions for other modules, the debug requests, and the error
// log's crash writer (the hooks YErrLog calls).
#include "YCrash.h"

#include "YCrashInt.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

std::atomic<int> s_references;

// Returns a pointer into path, not a copy. "/usr/lib/libm.so" gives "libm.so", a path without
// separators comes back whole, and one that ends in a separator gives an empty string.
const char* FileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':')
      name = p + 1;
  return name;
}

// The text buffer must hold YCRASH_DESCRIBE_CHARS; longer descriptions are cut. Results are kept
// under a key made from the address, so a repeated address skips dladdr.
void Describe(uintptr_t address, char* text) {
  char key[32];
  // Sixteen hex digits make 22 characters in all, which fits the key: 0x401000 becomes
  // "<sym-0000000000401000>".
  snprintf(key, sizeof key, "<sym-%016llX>", static_cast<unsigned long long>(address));
  YStrTableScope cached(key);
  if (cached.Value()) {
    snprintf(text, YCRASH_DESCRIBE_CHARS, "%s", cached.Value());
    return;
  }
  Dl_info     info;
  const char* module = "<unknown module>";
  const char* symbol = "<unknown symbol>";
  int         displacement = 0;
  // Module and symbol are filled in separately, since dladdr can know the module but no symbol for
  // the address. Each keeps its "unknown" text otherwise.
  if (dladdr(reinterpret_cast<void*>(address), &info)) {
    if (info.dli_fname && info.dli_fname[0])
      module = FileNameOf(info.dli_fname);
    if (info.dli_sname && info.dli_saddr) {
      symbol       = info.dli_sname;
      // Distance from the symbol's start: an address 0x12 bytes into Run in libfoo.so ends up as
      // "libfoo.so Run+18 (0)".
      displacement = static_cast<int>(address - reinterpret_cast<uintptr_t>(info.dli_saddr));
    }
  }
  // No line numbers without debug information: an empty file and line 0.
  snprintf(text, YCRASH_DESCRIBE_CHARS, "%s %s+%d %s(%d)", module, symbol, displacement, "", 0);
  cached.Add(key, text);
}

}  // namespace

// ---- stacks and symbols ------------------------------------------------------------------------
__attribute__((noinline)) void YCrashCaptureStack(uintptr_t* addresses, int* count, int skipFrames) {
  // count is the room on entry and the number of frames stored on return, so it is set to 0 when
  // nothing can be stored.
  if (!addresses || !count || *count <= 0) {
    if (count)
      *count = 0;
    return;
  }
  void* frames[YCRASH_CAPTURE_FRAMES + 8];
  int   found = YCrashUnwind(frames, YCRASH_CAPTURE_FRAMES + 8);
  // Start past our own frame: at our return address into the caller.
  uintptr_t caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  // Stays 0 when the caller's address is not among the frames; the stack then starts at the
  // innermost one found.
  int start = 0;
  for (int i = 0; i < found; ++i)
    if (reinterpret_cast<uintptr_t>(frames[i]) == caller) {
      start = i;
      break;
    }
  // With the caller at frames[2] and skipFrames 1, copying starts at frames[3]. A skip past the
  // last frame stores nothing and sets the count to 0.
  start += skipFrames > 0 ? skipFrames : 0;
  int room = *count < YCRASH_CAPTURE_FRAMES ? *count : YCRASH_CAPTURE_FRAMES;
  int n = 0;
  for (int i = start; i < found && n < room; ++i)
    addresses[n++] = reinterpret_cast<uintptr_t>(frames[i]);
  *count = n;
  asm volatile("" ::: "memory");
}

// The early return comes before the watchdog is paused, so each pause here has its resume.
void YCrashDescribeAddresses(const uintptr_t* addresses, int count, char (*texts)[YCRASH_DESCRIBE_CHARS]) {
  if (!addresses || !texts || count <= 0)
    return;
  YErrPauseFreezeWatchdog();   // symbol look-ups can take long enough to look like a freeze
  for (int i = 0; i < count; ++i)
    Describe(addresses[i], texts[i]);
  YErrResumeFreezeWatchdog();
}

// The arguments depend on the request, and the compiler does not check them: their types must
// match the va_arg reads exactly, so a plain int will not do for the uint64_t of request 3.
// Unknown requests read nothing and return 0.
intptr_t YDebugRequest(uint32_t request, ...) {
  va_list args;
  va_start(args, request);
  intptr_t result = 0;
  switch (request) {
    case 1: {
      uintptr_t* word = va_arg(args, uintptr_t*);
      if (word)
        *word = 0;
      result = 1;
      break;
    }
    case 2:
      result = YMemDumpStateEx(va_arg(args, const YMEMDUMPREQUEST*));
      break;
    case 3: {
      // Read into locals first, because va_arg calls placed directly in the argument list would
      // run in no fixed order.
      uint64_t value  = va_arg(args, uint64_t);
      char*    buffer = va_arg(args, char*);
      size_t   size   = va_arg(args, size_t);
      result = static_cast<intptr_t>(YStrPrintThousands(buffer, size, value));
      break;
    }
    case 4:
      YMemMarkAllHeapsEx(va_arg(args, uintptr_t));
      result = 1;
      break;
    default:
      break;
  }
  va_end(args);
  return result;
}

// ---- the error log's crash writer ----------------------------------------------------------------
int YCrashLogAcquire() {
  // The warm-up runs when the count leaves 0, and so again after every reference has been
  // released.
  if (s_references.fetch_add(1) == 0)
    YCrashWarmUp();
  return 1;
}

void YCrashLogRelease() { s_references.fetch_sub(1); }

void YCrashLogHeader(int fd, const char* title, const void*) {
  YCrashWriteHeader(0, YCrashWriteLineFd, &fd, title, nullptr);
}

// Without an exception the context passed on is null, which is the calling-thread case of the
// writeDump hook.
void YCrashLogDump(int fd, const void* exception) {
  const YCRASHEXCEPTION* e = static_cast<const YCRASHEXCEPTION*>(exception);
  YCrashWriteDump(0, YCrashWriteLineFd, &fd, 0, e ? e->context : nullptr);
}

// The title becomes text stream 0. A null title is skipped, which leaves a dump of two streams.
int YCrashLogMinidump(const char* path, const char* title, const void* exception) {
  const char* texts[1] = {title};
  return YCrashWriteMiniDump(path, static_cast<const YCRASHEXCEPTION*>(exception), 1, texts);
}
