/*
 * Passes each console line to an optional tap and, when the tee is on, to stderr. The tee's state
 * is read from the environment once and cached, unless ConsoleOutputSetTee has set it before.
 */
#include "Console/ConsoleOutput.h"

#include "YLock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// -1 until the environment was read.
std::atomic<int> s_tee{-1};
YCritSect        s_tapLock;
CONSOLEOUTPUTTAP s_tap;
void*            s_tapParam;

int TeeOn() {
  int tee = s_tee.load(std::memory_order_relaxed);
  if (tee >= 0)
    return tee;
  const char* value = getenv("QOR_CONSOLE_TEE");
  tee = value && *value && strcmp(value, "0") ? 1 : 0;
  s_tee.store(tee, std::memory_order_relaxed);
  return tee;
}

}  // namespace

void ConsoleOutputSetTap(CONSOLEOUTPUTTAP tap, void* param) {
  s_tapLock.Enter();
  s_tap      = tap;
  s_tapParam = param;
  s_tapLock.Leave();
}

void ConsoleOutputSetTee(int on) {
  s_tee.store(on ? 1 : 0, std::memory_order_relaxed);
}

int ConsoleOutputGetTee() { return TeeOn(); }

void ConsoleOutputSink(const char* text, uint32_t colorClass) {
  if (!text)
    return;
  // Held during the call, so ConsoleOutputSetTap waits for a running tap, and its old param can be
  // freed once it returns.
  s_tapLock.Enter();
  if (s_tap)
    s_tap(text, colorClass, s_tapParam);
  s_tapLock.Leave();
  if (!TeeOn())
    return;
  // One write per line, so that lines of several threads do not interleave.
  size_t length = strlen(text);
  bool   hasEnd = length && text[length - 1] == '\n';
  fprintf(stderr, hasEnd ? "%s" : "%s\n", text);
}
