// Owner: Source/Console
#include "Standins/ConsoleStandin.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Passes console text to one output tap and runs typed lines through a table of 64 commands. An
// entry with a null name is free. The table keeps the caller's name pointer, so that string must
// outlive the registration.
struct Command {
  const char*        name;
  COMMANDHANDLERPROC handler;
};

// Guards the tap and its parameter as a pair; the command table is used without it.
std::mutex       s_lock;
CONSOLEOUTPUTTAP s_tap;
void*            s_tapParam;
Command          s_commands[64];

}  // namespace

int ConsoleWrite(const char* text, uint32_t colorClass) {
  if (!text || !*text)
    return 0;
  // The lock is held while the tap runs, so a tap must not call ConsoleWrite or
  // ConsoleOutputSetTap: the mutex is not recursive.
  std::lock_guard<std::mutex> guard(s_lock);
  if (s_tap)
    s_tap(text, colorClass, s_tapParam);
  return 1;
}

void ConsolePrintf(const char* format, uint32_t colorClass, ...) {
  char    text[CONSOLE_PRINTF_CHARS];
  va_list args;
  va_start(args, colorClass);
  // Longer text is cut to 1023 characters plus the terminator.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ConsoleWrite(text, colorClass);
}

void ConsoleOutputSetTap(CONSOLEOUTPUTTAP tap, void* param) {
  std::lock_guard<std::mutex> guard(s_lock);
  s_tap      = tap;
  s_tapParam = param;
}

int ConsoleCommandRegister(const char* command, COMMANDHANDLERPROC handler, uint32_t, const char*) {
  // Looks through the whole table before taking a slot, since unregistering leaves holes ahead of
  // later entries. Returns 0 for a duplicate name in any letter case, or for a full table.
  for (Command& c : s_commands)
    if (c.name && !strcasecmp(c.name, command))
      return 0;
  for (Command& c : s_commands)
    if (!c.name) {
      c = {command, handler};
      return 1;
    }
  return 0;
}

void ConsoleCommandUnregister(const char* command) {
  for (Command& c : s_commands)
    if (c.name && !strcasecmp(c.name, command))
      c = {};
}

void ConsoleCommandExecute(const char* commandLine, int) {
  // Zeroed so that a blank line leaves an empty word. "zoom  3" gives the word "zoom" and the
  // arguments "3".
  char word[32] = {};
  sscanf(commandLine, "%31s", word);
  const char* args = commandLine + strlen(word);
  while (*args == ' ')
    ++args;
  for (Command& c : s_commands)
    if (c.name && !strcasecmp(c.name, word)) {
      c.handler(word, args);
      return;
    }
}
