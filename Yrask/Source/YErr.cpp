// Placeholder reporter; replaced by the full module.
#include "YErr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
YERRHANDLER    s_handlers[16];
int            s_count;
thread_local uint32_t s_last;
}

int YErrReportError(uint32_t code, const char* name, int line, const char* text, int recoverable, int exitCode) {
  for (int i = s_count - 1; i >= 0; --i)
    if (!s_handlers[i](code, "", name ? name : "", line, text ? text : "")) {
      if (recoverable) return 1;
      _exit(exitCode);
    }
  fprintf(stderr, "error 0x%08x %s(%d): %s\n", code, name ? name : "", line, text ? text : "");
  if (!recoverable) _exit(exitCode);
  return 1;
}
int YErrReportErrorFmt(uint32_t code, const char* name, int line, int recoverable, int exitCode, const char* f, ...) {
  char buf[2048];
  va_list a;
  va_start(a, f);
  vsnprintf(buf, sizeof buf, f, a);
  va_end(a);
  return YErrReportError(code, name, line, buf, recoverable, exitCode);
}
void YErrSetFatalLocation(const char*, int) {}
void YErrFatal(const char* f, ...) {
  char buf[2048];
  va_list a;
  va_start(a, f);
  vsnprintf(buf, sizeof buf, f, a);
  va_end(a);
  YErrReportError(YERR_FATAL, "", 0, buf, 0, 1);
  _exit(1);
}
int      YErrSetLastError(uint32_t c) { s_last = c; return 0; }
uint32_t YErrGetLastError() { return s_last; }
void YErrRegisterHandler(YERRHANDLER h) { if (s_count < 16) s_handlers[s_count++] = h; }
void YErrRemoveHandler(YERRHANDLER h) {
  for (int i = 0; i < s_count; ++i) if (s_handlers[i] == h) { s_handlers[i] = s_handlers[--s_count]; --i; }
}
void YErrReportLeakedHandle(const char*, const char*) {}
void YErrInitialize() {}
void YErrDestroy() {}
void YErrSetLogTextCallback(YERRLOGTEXTCALLBACK) {}
