/*
 * Breaks script errors and load messages into single lines and sends each one to the console, the
 * open log or both. ScriptErrorsScriptReport takes a message from the Lua stack, has Where look
 * for the script line behind it, and then either restores a shortened chunk name or puts a
 * position in front. All output ends in WriteLines and WriteLine, which share s_log; while that is
 * 0 the log part is skipped.
 */
#include "Console/ScriptErrors.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleOutput.h"

#include "Base/Status.h"
#include "FrameScript/FrameScript.h"
#include "YLog.h"
#include "YStr.h"

#include <cctype>
#include <cstring>

namespace {

HYLOG s_log;

void WriteLine(const char* line, uint32_t color, bool console) {
  if (console)
    ConsoleWrite(line, color);
  if (s_log) {
    // Passed through "%s" because an error text may hold percent signs, which would otherwise be
    // read as format specifiers.
    YLogWrite(s_log, "%s", line);
    YLogFlush(s_log);
  }
}

// Each line of text on its own; empty lines are left out.
void WriteLines(const char* text, uint32_t color, bool console) {
  char line[SCRIPTERRORS_TEXT_CHARS];
  for (const char* p = text; *p;) {
    size_t length = strcspn(p, "\r\n");
    if (length) {
      // The size includes the terminator: a run of 5 characters gives 6, so the copy stops before
      // the line break. A run of 2048 or more is cut to the buffer and its rest dropped, since p
      // moves on by the full length.
      YStrCopy(line, p, length + 1 < sizeof line ? length + 1 : sizeof line);
      WriteLine(line, color, console);
    }
    p += length;
    while (*p == '\r' || *p == '\n')
      ++p;
  }
}

// "[string ...]:12:" as Lua writes chunk names, or "name:12:" for named chunks.
bool HasPosition(const char* message) {
  if (!strncmp(message, "[string \"", 9) || !strncmp(message, "[C]", 3))
    return true;
  const char* colon = strchr(message, ':');
  // A space before the first colon means plain text: "Cannot open: x" has no position, while
  // "Foo.lua:12: x" goes on to the digit test.
  if (!colon || colon == message || memchr(message, ' ', (size_t)(colon - message)))
    return false;
  const char* digit = colon + 1;
  if (!isdigit((unsigned char)*digit))
    return false;
  while (isdigit((unsigned char)*digit))
    ++digit;
  return *digit == ':';
}

// The innermost script line below the error handler (compat.lua's own lines are the handler's):
// its chunk name, whole, and its line.
bool Where(lua_State* L, char* name, size_t size, int* line) {
  lua_Debug ar;
  // Level 0 is the running function, the native reporter itself, so the walk starts at its caller.
  // lua_getstack returns 0 past the outermost level, which ends it.
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    // Native functions have a currentline of -1 and are passed over.
    if (!lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0 || !ar.source)
      continue;
    const char* source = ar.source;
    // Lua's mark for a file name ('@') or a literal name ('=') is not part of the name.
    if (*source == '@' || *source == '=')
      ++source;
    if (!strcmp(source, FRAMESCRIPT_COMPAT_CHUNK))
      continue;
    // The source of a chunk loaded from a string can be its whole text; only the first line serves
    // as name.
    size_t length = strcspn(source, "\r\n");
    YStrCopy(name, source, length + 1 < size ? length + 1 : size);
    *line = ar.currentline;
    return true;
  }
  return false;
}

// Lua shortens long chunk names ("[string \"Interface\\GlueXML\\CharacterCr...\"]:3:"); where
// the chunk that failed is on the stack its whole name is put back.
void Lengthen(const char* message, const char* name, char* text, size_t size) {
  YStrCopy(text, message, size);
  const char* end = strstr(message, "...\"]:");
  if (strncmp(message, "[string \"", 9) || !end)
    return;
  // The 9 skips [string ", so kept counts the characters Lua left before the dots. The stack's
  // name must begin with them and be longer; otherwise the message belongs to another chunk and
  // stays as it is.
  size_t kept = (size_t)(end - (message + 9));
  if (strncmp(message + 9, name, kept) || strlen(name) <= kept)
    return;
  // end + 6 is just past ..."]: and so begins with the line number: [string "Ab..."]:3: x with the
  // name Abcd becomes [string "Abcd"]:3: x.
  YStrPrintf(text, size, "[string \"%s\"]:%s", name, end + 6);
}

}  // namespace

// ---- the interface's log ---------------------------------------------------------------------
int ScriptErrorsOpenLog(const char* name) {
  // Closing comes before the checks, so after a null name or a failed create no log is open at
  // all.
  ScriptErrorsCloseLog();
  HYLOG log = 0;
  if (!name || !YLogCreate(name, 0, &log))
    return 0;
  s_log = log;
  return 1;
}

void ScriptErrorsCloseLog() {
  if (s_log)
    YLogClose(s_log);
  s_log = 0;
}

int ScriptErrorsLogIsOpen() { return s_log != 0; }

void ScriptErrorsWriteStatus(const CStatus* status) {
  if (!status)
    return;
  for (const STATUSENTRY* e = status->Head(); e; e = status->Next(e))
    WriteLines(e->text, CONSOLE_COLOR_ERROR, e->severity >= 2);
}

// ---- errors ----------------------------------------------------------------------------------
void ScriptErrorsReport(const char* text) { WriteLines(text && *text ? text : "(script error)", CONSOLE_COLOR_ERROR, true); }

int ScriptErrorsScriptReport(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (!message || !*message)
    message = "(script error without a message)";
  // Half the text buffer: a name of at most 1023 characters leaves room for the line number and
  // the message.
  char name[SCRIPTERRORS_TEXT_CHARS / 2];
  int  line = 0;
  char text[SCRIPTERRORS_TEXT_CHARS];
  if (!Where(L, name, sizeof name, &line)) {
    ScriptErrorsReport(message);
    return 0;
  }
  if (HasPosition(message))
    Lengthen(message, name, text, sizeof text);
  else
    YStrPrintf(text, sizeof text, "%s:%d: %s", name, line, message);
  ScriptErrorsReport(text);
  return 0;
}

void ScriptErrorsRegisterFunction()   { FrameScript_RegisterFunction(SCRIPTERRORS_FUNCTION, ScriptErrorsScriptReport); }
void ScriptErrorsUnregisterFunction() { FrameScript_UnregisterFunction(SCRIPTERRORS_FUNCTION); }
