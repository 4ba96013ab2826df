// The client's error-report services: the text it adds to every error log and the handler that
// starts the external reporter with the log just written.
#include "Client/Client.h"
#include "Client/ClientErrorReport.h"

#include "YErr.h"
#include "YThread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr char s_reporterName[] = "QorErrorAE.exe";

const char* const s_objectLabels[CLIENT_ERROR_OBJECT_SLOTS] = {
  "Local Player",    "Local Target",      "Current Object Track", "Interact Target",
  "Locked Target",   "Last Enemy Target", "Cursor Item",
};

// Null, or the address of s_stateHookStore. ClientErrorLogText loads it once and uses that one
// value for the whole log.
std::atomic<const CLIENTERRORSTATEHOOKS*> s_stateHooks;
CLIENTERRORSTATEHOOKS                     s_stateHookStore;

// Adds at the terminator already in the buffer, so the buffer must hold a string on entry. Text
// that does not fit is cut, and the result stays terminated.
__attribute__((format(printf, 3, 4))) void Append(char* buffer, size_t size, const char* format, ...) {
  size_t used = strnlen(buffer, size);
  // Stops when only the terminator's place is left: 15 characters in 16 bytes give 16 >= 16. A
  // buffer with no terminator gives used == size and stops here too, before size - used could
  // reach 0.
  if (used + 1 >= size)
    return;
  va_list args;
  va_start(args, format);
  vsnprintf(buffer + used, size - used, format, args);
  va_end(args);
}

void AppendObjects(char* buffer, size_t size, const CLIENTERRORSTATEHOOKS* hooks) {
  const char* zone = hooks->localZoneName ? hooks->localZoneName() : nullptr;
  Append(buffer, size, "Local Zone: %s\r\n", zone ? zone : "");
  if (!hooks->findObject)
    return;
  // The slot number also indexes s_objectLabels, so the labels must keep the enum's order.
  for (int slot = 0; slot < CLIENT_ERROR_OBJECT_SLOTS; ++slot) {
    CLIENTERROROBJECT object = {};
    if (!hooks->findObject(static_cast<CLIENTERROROBJECTSLOT>(slot), &object))
      continue;
    Append(buffer, size, "%s: %s, %016llX, (%g,%g,%g)\r\n", s_objectLabels[slot],
           object.name ? object.name : "", static_cast<unsigned long long>(object.guid),
           object.x, object.y, object.z);
  }
}

}  // namespace

void ClientSetErrorStateHooks(const CLIENTERRORSTATEHOOKS* hooks) {
  if (!hooks) {
    s_stateHooks = nullptr;
    return;
  }
  // Cleared before the copy, so a load made while the store is being filled finds no hooks.
  s_stateHooks     = nullptr;
  s_stateHookStore = *hooks;
  s_stateHooks     = &s_stateHookStore;
}

int ClientErrorLogText(char* buffer, size_t size) {
  if (!buffer || !size)
    return 1;
  Append(buffer, size, "QorBuild: %d\r\n", CLIENT_BUILD);
  const CLIENTERRORSTATEHOOKS* hooks = s_stateHooks.load();
  if (hooks && hooks->objectManagerValid && hooks->objectManagerValid())
    AppendObjects(buffer, size, hooks);
  return 1;
}

int ClientErrorReportLauncher(uint32_t, const char*, const char*, int, const char*) {
  char logPath[260];
  char programDir[260];
  char reporter[300];
  if (!YErrGetReportLogPath(logPath, sizeof logPath) || !YErrGetProgramDir(programDir, sizeof programDir))
    return 1;
  int n = snprintf(reporter, sizeof reporter, "%s/%s", programDir, s_reporterName);
  // snprintf returns the length it needed, so this catches a cut path. The longest here is 259 + 1
  // + 14 = 274 characters.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof reporter)
    return 1;
  // An argument vector, never a command line to split: the log path holds blanks.
  char* argv[] = {reporter, logPath, nullptr};
  YThreadLaunchProcessArgs(reporter, argv, nullptr, nullptr);
  return 1;
}
