// The error module's system layer on Linux: the tracer check, the headless dialog, the program's
// path, thread ids, the breakpoint and the process end.
#include "../YErrInt.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* ButtonsName(YERRBUTTONS buttons) {
  switch (buttons) {
    case YERR_BUTTONS_OK:          return "OK";
    case YERR_BUTTONS_OKCANCEL:    return "OK, Cancel";
    case YERR_BUTTONS_YESNO:       return "Yes, No";
    case YERR_BUTTONS_YESNOCANCEL: return "Yes, No, Cancel";
  }
  return "";
}

// Without anyone to ask: keep running when that is offered, otherwise terminate.
YERRANSWER HeadlessAnswer(const YERRDIALOG* dialog) {
  switch (dialog->buttons) {
    case YERR_BUTTONS_OK:          return YERR_ANSWER_OK;
    case YERR_BUTTONS_OKCANCEL:    return dialog->recoverable ? YERR_ANSWER_OK : YERR_ANSWER_CANCEL;
    case YERR_BUTTONS_YESNO:       return YERR_ANSWER_NO;
    case YERR_BUTTONS_YESNOCANCEL: return dialog->recoverable ? YERR_ANSWER_CANCEL : YERR_ANSWER_NO;
  }
  return YERR_ANSWER_NO;
}

}  // namespace

int YErrSysTracerPresent() {
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  char    status[4096];
  ssize_t n;
  do
    n = read(fd, status, sizeof status - 1);
  while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0)
    return 0;
  status[n] = 0;
  const char* field = strstr(status, "TracerPid:");
  return field && strtol(field + strlen("TracerPid:"), nullptr, 10) != 0;
}

YERRANSWER YErrSysDefaultDialog(const YERRDIALOG* dialog) {
  fprintf(stderr, "%s\n%s\n[%s] -> default answer\n", dialog->caption ? dialog->caption : "",
          dialog->text ? dialog->text : "", ButtonsName(dialog->buttons));
  return HeadlessAnswer(dialog);
}

size_t YErrSysProgramPath(char* buffer, size_t size) {
  if (!size)
    return 0;
  ssize_t n = readlink("/proc/self/exe", buffer, size);
  if (n <= 0 || static_cast<size_t>(n) >= size) {   // unknown, or too long for the buffer
    buffer[0] = 0;
    return 0;
  }
  buffer[n] = 0;
  return static_cast<size_t>(n);
}

uint32_t YErrSysThreadId() { return static_cast<uint32_t>(gettid()); }

void YErrSysBreak() {
  // Without a tracer SIGTRAP would end the process, which a breakpoint never does.
  if (YErrSysTracerPresent())
    raise(SIGTRAP);
}

// Under the fuzzer a fatal report is a crash it must keep the input of: abort raises the signal
// libFuzzer catches, where _exit would end the run as if the input had been fine.
void YErrSysTerminate(int exitCode) {
#ifdef YRASK_FATAL_ABORTS
  (void)exitCode;
  abort();
#else
  _exit(exitCode);
#endif
}
