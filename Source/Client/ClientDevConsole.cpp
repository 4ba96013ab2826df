// A development aid: console commands typed on stdin, read without blocking in the main
// context's idle event, so that a run without a console window can still be driven and quit.
#include "Client/ClientContext.h"

#include "Console/ConsoleCommand.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr size_t LINE_CHARS = 1024;

bool   s_running;
char   s_line[LINE_CHARS];
size_t s_used;
bool   s_overlong;   // the line being read is too long and is dropped at its end

bool Wanted() {
  const char* value = getenv("QOR_CONSOLE_STDIN");
  return value && *value && strcmp(value, "0");
}

void TakeByte(char c) {
  if (c != '\n' && c != '\r') {
    if (s_used + 1 < LINE_CHARS)
      s_line[s_used++] = c;
    else
      s_overlong = true;
    return;
  }
  s_line[s_used] = 0;
  bool run   = s_used && !s_overlong;
  s_used     = 0;
  s_overlong = false;
  if (run)
    ConsoleCommandExecute(s_line, 1);
}

int StdinIdle(const void*, void*) {
  for (int i = 0; s_running && i < 16; ++i) {
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0 || !(in.revents & (POLLIN | POLLHUP)))
      break;
    char    bytes[256];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) {
      ClientDevConsoleStop();   // end of input: the program goes on without it
      break;
    }
    for (ssize_t k = 0; k < n && s_running; ++k)
      TakeByte(bytes[k]);
  }
  return 1;
}

}  // namespace

void ClientDevConsoleStart() {
  if (s_running || !Wanted())
    return;
  s_running = true;
  s_used    = 0;
  EventRegister(EVENT_ID_IDLE, StdinIdle);
}

void ClientDevConsoleStop() {
  if (!s_running)
    return;
  s_running = false;
  EventUnregister(EVENT_ID_IDLE, StdinIdle);
}
