/*
 * Keeps named console variables in a hash registry and carries them from one run to the next in a
 * script of SET lines. New text reaches CVar::Set, which asks the owner's callback and then either
 * latches it for Update or hands it to InternalSet, where string and numbers are stored.
 * CVarInitialize runs the saved script, so variables may exist before the code that owns them
 * calls CVarRegister, which then adopts them. CVarDestroy saves the file before it frees the
 * records.
 */
#include "Console/ConsoleVar.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Os/OsFile.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"

#include <cstdio>
#include <cstring>
#include <string>

// A new variable under its name's hash; the name is not registered yet.
CVar* CreateVariable(uint32_t hash, const char* name, const char* help, uint32_t flags, const char* value,
                     CVARHANDLERPROC callback, uint32_t category, bool setCommand, void* arg);

namespace {

// The registry; its list of all variables keeps the registration order. Records come from
// chunks and never move (each variable's command is registered under the record's name).
TYHashObjectChunk<CVar, HASHKEY_STRI> s_cvars;
// Empty before CVarInitialize and after CVarDestroy; CVarDestroy saves only while it is set.
char                            s_fileName[CONSOLE_MAXPATH];

constexpr size_t SET_VALUE_CHARS = CONSOLE_SCRIPTLINE_CHARS + 1;   // a value as long as a script line

constexpr char s_tag[] = "CVar";

char* Copy(const char* value) {
  size_t bytes = strlen(value) + 1;
  char*  copy  = static_cast<char*>(YMemAlloc(bytes, s_tag, YERR_KIND_TYPE, 0));
  memcpy(copy, value, bytes);
  return copy;
}

// The inline buffer is part of the record and must not go to YMemFree; only blocks made by Copy
// do.
void Release(char* text, const char* inlineBuffer) {
  if (text && text != inlineBuffer)
    YMemFree(text, s_tag, YERR_KIND_TYPE, 0);
}

// A string field with its inline buffer (null: always a block). The value may be the field's
// own string or another field's.
void Store(char** field, char* inlineBuffer, const char* value) {
  if (value && value == *field)
    return;
  // The old string is released only after the new one is stored, because value may point into it.
  char* old = *field;
  if (!value) {
    *field = nullptr;
  } else if (inlineBuffer && strlen(value) < CVAR_INLINE_CHARS) {
    // memmove, since value may lie inside this same buffer. The length test above leaves room for
    // the terminator.
    memmove(inlineBuffer, value, strlen(value) + 1);
    *field = inlineBuffer;
  } else {
    *field = Copy(value);
  }
  if (old != *field)
    Release(old, inlineBuffer);
}

void Replace(char** field, const char* value) { Store(field, nullptr, value); }

void Free(char** field) { Replace(field, nullptr); }

char* SkipBlanks(char* p) {
  while (*p == ' ' || *p == '\t')
    ++p;
  return p;
}

// ---- the variable command, registered under each variable's name ------------------------------------
int CVarCommand(const char* command, const char* arguments) {
  CVar* cvar = CVarLookup(command);
  if (!YASSERTTEXT(cvar, "cvar"))
    return 0;
  char value[SET_VALUE_CHARS];
  YStrCopy(value, arguments ? arguments : "", sizeof(value));
  char*  start  = SkipBlanks(value);
  size_t length = strlen(start);
  while (length && (start[length - 1] == ' ' || start[length - 1] == '\t' || start[length - 1] == '\r' ||
                    start[length - 1] == '\n'))
    start[--length] = 0;
  if (*start)
    cvar->Set(start, true, true, false);
  else
    ConsolePrintf("CVar \"%s\" is \"%s\"", CONSOLE_COLOR_DEFAULT, cvar->m_name, cvar->m_stringValue);
  return 1;
}

// ---- the four variable commands --------------------------------------------------------------------
// A name token: false (with a message) when it is longer than a variable name can be.
bool TakeName(const char** cursor, char* name) {
  // Larger than a name can be, so that a name that is too long is reported instead of cut. An
  // empty token still returns true, and the callers decide what a missing name means.
  char token[SET_VALUE_CHARS];
  YStrTokenize(cursor, token, sizeof(token), CONSOLE_SEPARATORS, nullptr);
  if (strlen(token) > CVAR_MAXNAME) {
    ConsolePrintf("CVar name too long (at most %u characters): %s", CONSOLE_COLOR_ERROR, (unsigned)CVAR_MAXNAME,
                  token);
    return false;
  }
  YStrCopy(name, token, CVAR_NAMEBYTES);
  return true;
}

int UsageError(const char* command) {
  ConsoleWrite("Invalid number of parameters", CONSOLE_COLOR_ERROR);
  ConsoleCommandHelp(command);
  return 0;
}

// An existing variable goes through Set, with its callback and latch. An unknown name makes a
// variable with no callback whose value is also its reset value; its default stays null until
// CVarRegister supplies one.
int CmdSet(const char* command, const char* arguments) {
  const char* cursor = arguments ? arguments : "";
  char        name[CVAR_NAMEBYTES];
  if (!TakeName(&cursor, name))
    return 0;
  if (!*name)
    return UsageError(command);
  char value[SET_VALUE_CHARS];
  YStrTokenize(&cursor, value, sizeof(value), CONSOLE_SEPARATORS, nullptr);
  uint32_t hash = YStrHashI(name);
  if (CVar* cvar = s_cvars.Find(hash, name)) {
    cvar->Set(value, true, false, false);
    return 1;
  }
  CreateVariable(hash, name, "", 0, value, nullptr, CATEGORY_DEFAULT, true, nullptr);
  return 1;
}

// "cvar_reset" and "cvar_default": one variable by name, or every variable.
int ResetOrDefault(const char* arguments, bool reset) {
  const char* cursor = arguments ? arguments : "";
  char        name[CVAR_NAMEBYTES];
  if (!TakeName(&cursor, name))
    return 0;
  if (*name) {
    CVar* cvar = CVarLookup(name);
    if (!cvar) {
      ConsolePrintf("No such cvar \"%s\"\n", CONSOLE_COLOR_ERROR, name);
      return 0;
    }
    reset ? cvar->Reset() : cvar->Default();
    return 1;
  }
  ConsoleWrite(reset ? "Resetting all cvars\n" : "Restoring all cvars\n", CONSOLE_COLOR_DEFAULT);
  for (CVar* cvar = s_cvars.Head(); cvar; cvar = s_cvars.Next(cvar))
    reset ? cvar->Reset() : cvar->Default();
  return 1;
}

int CmdReset(const char*, const char* arguments)   { return ResetOrDefault(arguments, true); }
int CmdDefault(const char*, const char* arguments) { return ResetOrDefault(arguments, false); }

int CmdList(const char*, const char*) {
  for (CVar* cvar = s_cvars.Head(); cvar; cvar = s_cvars.Next(cvar)) {
    char line[CVAR_LISTLINE_CHARS];
    YStrPrintf(line, sizeof(line), "  \"%s\" is \"%s\"", cvar->m_name, cvar->m_stringValue);
    char part[CVAR_LISTLINE_CHARS];
    if (cvar->m_defaultValue && strcmp(cvar->m_defaultValue, cvar->m_stringValue)) {
      YStrPrintf(part, sizeof(part), " (default \"%s\")", cvar->m_defaultValue);
      YStrAppend(line, part, sizeof(line));
    }
    if (cvar->m_resetValue && strcmp(cvar->m_resetValue, cvar->m_stringValue)) {
      YStrPrintf(part, sizeof(part), " (reset \"%s\")", cvar->m_resetValue);
      YStrAppend(line, part, sizeof(line));
    }
    ConsoleWrite(line, CONSOLE_COLOR_DEFAULT);
  }
  return 1;
}

struct VARCOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
  const char*        help;
};

// CVarInitialize registers this table and CVarDestroy unregisters it, so a new command needs only
// an entry here.
const VARCOMMAND s_commands[] = {
  {"set",          CmdSet,     "Set the value of a CVar"},
  {"cvar_reset",   CmdReset,   "Set the value of a CVar to it's startup value"},
  {"cvar_default", CmdDefault, "Set the value of a CVar to it's coded default value"},
  {"cvarlist",     CmdList,    "List cvars"},
};

// ---- saving -----------------------------------------------------------------------------------------
// A value as a line can hold it: CR, LF and double quotes become blanks.
bool AppendLine(std::string& out, const CVar* cvar) {
  const char* value = cvar->SavedValue();
  bool        clean = true;
  out += "SET ";
  out += cvar->m_name;
  out += " \"";
  for (const char* p = value; *p; ++p) {
    bool bad = *p == '\r' || *p == '\n' || *p == '"';
    clean &= !bad;
    out += bad ? ' ' : *p;
  }
  out += "\"\n";
  return clean;
}

// A short write counts as failure, and a file that was not written completely is deleted.
bool WriteWhole(const char* path, const std::string& bytes) {
  OSHANDLE file = OsCreateFile(path, OS_GENERIC_WRITE, 0, OS_CREATE_ALWAYS, OS_FILE_ATTRIBUTE_NORMAL);
  if (file == OS_INVALID_HANDLE)
    return false;
  uint32_t written = 0;
  bool     ok = bytes.empty() || (OsWriteFile(file, bytes.data(), (uint32_t)bytes.size(), &written) &&
                                  written == bytes.size());
  // "&=" does not short-circuit, so the file is closed even after a failed write, and a failed
  // close counts as well.
  ok &= OsCloseFile(file) != 0;
  if (!ok)
    OsDeleteFile(path);
  return ok;
}

// Whether the file at path holds exactly these bytes: such a file is kept rather than replaced,
// since replacing a file makes the file system write it out at once.
bool HoldsBytes(const char* path, const std::string& bytes) {
  OSHANDLE file = OsCreateFile(path, OS_GENERIC_READ, OS_FILE_SHARE_READ, OS_OPEN_EXISTING, OS_FILE_ATTRIBUTE_NORMAL);
  if (file == OS_INVALID_HANDLE)
    return false;
  // Comparing sizes first spares reading a file that cannot match.
  bool same = OsGetFileSize(file) == (int64_t)bytes.size();
  if (same && !bytes.empty()) {
    std::string held(bytes.size(), '\0');
    uint32_t    have = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the buffer is full; an
    // error or zero bytes ends it and the size test below fails.
    while (have < held.size()) {
      uint32_t got = 0;
      if (!OsReadFile(file, held.data() + have, (uint32_t)held.size() - have, &got) || !got)
        break;
      have += got;
    }
    same = have == held.size() && held == bytes;
  }
  OsCloseFile(file);
  return same;
}

bool ReplaceFile(const char* from, const char* to) {
  char nativeFrom[OS_MAX_PATH];
  char nativeTo[OS_MAX_PATH];
  if (!OsPathToNative(from, nativeFrom, sizeof(nativeFrom)) || !OsPathToNative(to, nativeTo, sizeof(nativeTo)))
    return false;
  // On POSIX systems rename replaces an existing target in one step, so a reader finds either the
  // old file or the new one. It takes native paths, hence the conversion.
  return rename(nativeFrom, nativeTo) == 0;
}

}  // namespace

// ---- CVar -----------------------------------------------------------------------------------------------
bool CVar::Set(const char* value, bool setValue, bool setReset, bool setDefault) {
  if (!YASSERTTEXT(value, "value"))
    return true;
  if (setValue) {
    if (m_callback && !m_callback(this, m_stringValue, value, m_arg))
      return true;
    ++m_modificationCount;
    if (m_flags & CVAR_LATCHED) {
      Replace(&m_latchedValue, value);
      return true;
    }
  }
  InternalSet(value, setValue, setReset, setDefault);
  return true;
}

// The reset and default values are written once: a later call finds them non-null and leaves them.
// The numbers are parsed from the stored string, so all three value fields agree.
void CVar::InternalSet(const char* value, bool setValue, bool setReset, bool setDefault) {
  if (setValue) {
    Store(&m_stringValue, m_valueInline, value);
    m_intValue   = YStrToInt(m_stringValue);
    m_floatValue = YStrToFloat(m_stringValue);
  }
  if (setReset && !m_resetValue)
    Store(&m_resetValue, m_resetInline, value);
  if (setDefault && !m_defaultValue)
    Store(&m_defaultValue, m_defaultInline, value);
}

// Leaves all four strings null; inline buffers are simply dropped.
void CVar::FreeStrings() {
  Store(&m_stringValue, m_valueInline, nullptr);
  Store(&m_resetValue, m_resetInline, nullptr);
  Store(&m_defaultValue, m_defaultInline, nullptr);
  Free(&m_latchedValue);
}

// Falls back to the default because a variable created by code has no reset value at first. With
// neither, nothing changes.
void CVar::Reset() {
  const char* value = m_resetValue ? m_resetValue : m_defaultValue;
  if (value)
    InternalSet(value, true, false, false);
}

void CVar::Default() {
  const char* value = m_defaultValue ? m_defaultValue : m_resetValue;
  if (value)
    InternalSet(value, true, false, false);
}

// Commits what Set put aside, without the callback, which already agreed in Set. The latched block
// is freed after InternalSet because it is the source of the copy. Returns false if nothing was
// pending.
bool CVar::Update() {
  if (!(m_flags & CVAR_LATCHED) || !m_latchedValue)
    return false;
  InternalSet(m_latchedValue, true, false, false);
  Free(&m_latchedValue);
  return true;
}

// A pending value is preferred, so a change that waits for gxRestart or the next start still
// reaches the file.
const char* CVar::SavedValue() const {
  if ((m_flags & CVAR_LATCHED) && m_latchedValue)
    return m_latchedValue;
  return m_stringValue ? m_stringValue : "";
}

// ---- registry -------------------------------------------------------------------------------------------
void CVarInitialize(const char* filename) {
  if (!YASSERTTEXT(filename, "filename"))
    return;
  YStrCopy(s_fileName, filename, sizeof(s_fileName));
  char base[CONSOLE_MAXPATH];
  char folder[CONSOLE_MAXPATH];
  YFileGetBasePath(base, sizeof(base));
  YStrPrintf(folder, sizeof(folder), "%s%s\\", base, "QTF");
  OsCreateDirectory(folder, 1);
  // The commands must be registered before the script runs, since its lines are SET commands.
  for (const VARCOMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, CATEGORY_DEFAULT, c.help);
  char line[CONSOLE_MAXPATH + 8];
  YStrPrintf(line, sizeof(line), "run %s", s_fileName);
  ConsoleCommandExecute(line, 1);
}

// A variable the script made first keeps its value and gains flags, callback and missing defaults.
// If the script set gxRefresh to "85" and the code registers "75", value and reset are "85" and
// the default is "75"; without the script, value and default are "75" and reset stays null.
CVar* CVarRegister(const char* name, const char* help, uint32_t flags, const char* value, CVARHANDLERPROC callback,
                   uint32_t category, bool setCommand, void* arg) {
  YPARAMCHECK(name, "name");
  YPARAMCHECK(value, "value");
  if (!YASSERTTEXT(strlen(name) <= CVAR_MAXNAME, "strlen(name) <= CVAR_MAXNAME"))
    return nullptr;
  if (CVar* cvar = CVarLookup(name)) {
    YASSERTTEXT(!setCommand, "!setCommand");
    cvar->m_flags   |= flags;
    cvar->m_callback = callback;
    cvar->m_arg      = arg;
    // The owner's callback sees the saved value. One it refuses gives way to the coded default:
    // readers read the raw fields, so a refused value must not stay.
    if (callback && !callback(cvar, cvar->m_stringValue, cvar->m_stringValue, arg)) {
      // Run again with the coded default so that the owner's own state follows the value stored
      // next; its result is not used.
      callback(cvar, cvar->m_stringValue, value, arg);
      cvar->InternalSet(value, true, false, false);
    }
    cvar->InternalSet(value, false, !cvar->m_resetValue, !cvar->m_defaultValue);
    return cvar;
  }
  return CreateVariable(YStrHashI(name), name, help, flags, value, callback, category, setCommand, arg);
}

CVar* CreateVariable(uint32_t hash, const char* name, const char* help, uint32_t flags, const char* value,
                     CVARHANDLERPROC callback, uint32_t category, bool setCommand, void* arg) {
  // A record may be one a destroyed variable left: every field is set here.
  CVar* cvar = s_cvars.New(hash, name);
  YStrCopy(cvar->m_name, name, sizeof(cvar->m_name));
  cvar->m_category          = category;
  // Flags stay 0 until the first value is stored. With CVAR_LATCHED already set, Set would only
  // latch the value and skip the reset and default fields.
  cvar->m_flags             = 0;
  cvar->m_stringValue       = nullptr;
  cvar->m_floatValue        = 0.0f;
  cvar->m_intValue          = 0;
  cvar->m_modificationCount = 0;
  cvar->m_defaultValue      = nullptr;
  cvar->m_resetValue        = nullptr;
  cvar->m_latchedValue      = nullptr;
  cvar->m_callback          = callback;
  cvar->m_arg               = arg;
  if (setCommand)
    cvar->Set(value, true, true, false);
  else
    cvar->Set(value, true, false, true);
  // A default its own callback refuses is stored anyway, so the value is never null.
  if (!cvar->m_stringValue)
    cvar->InternalSet(value, true, false, false);
  // CVAR_SAVED is added whatever the caller passed, so variables made by "set" are written to the
  // file too.
  cvar->m_flags = flags | CVAR_SAVED;
  ConsoleCommandRegister(cvar->m_name, CVarCommand, category, help);
  return cvar;
}

CVar* CVarLookup(const char* name) {
  if (!name)
    return nullptr;
  return s_cvars.Find(YStrHashI(name), name);
}

CVar* CVarFirst()                  { return s_cvars.Head(); }
CVar* CVarNext(const CVar* cvar)   { return s_cvars.Next(cvar); }

// Builds the whole text in memory, then writes a temporary file and renames it over the old one,
// so a failed write leaves the previous settings in place.
bool CVarSaveFile() {
  char path[CONSOLE_MAXPATH];
  // Four characters more than path, for ".tmp".
  char temporary[CONSOLE_MAXPATH + 4];
  YStrPrintf(path, sizeof(path), "QTF\\%s", s_fileName);
  YStrPrintf(temporary, sizeof(temporary), "%s.tmp", path);
  std::string bytes;
  bytes.reserve(4096);
  for (CVar* cvar = s_cvars.Head(); cvar; cvar = s_cvars.Next(cvar)) {
    if (!(cvar->m_flags & CVAR_SAVED))
      continue;
    if (!AppendLine(bytes, cvar))
      ConsolePrintf("CVar \"%s\": line breaks and double quotes are saved as blanks", CONSOLE_COLOR_WARNING,
                    cvar->m_name);
  }
  if (HoldsBytes(path, bytes))
    return true;
  if (!WriteWhole(temporary, bytes))
    return false;
  if (!ReplaceFile(temporary, path)) {
    OsDeleteFile(temporary);
    return false;
  }
  return true;
}

// Saving comes first, while the registry is still full. Each command is unregistered before its
// record goes, because it was registered under the name stored in that record.
void CVarDestroy() {
  if (s_fileName[0])
    CVarSaveFile();
  for (const VARCOMMAND& c : s_commands)
    ConsoleCommandUnregister(c.name);
  // Delete takes the record off the list, so the head is read afresh each time.
  while (CVar* cvar = s_cvars.Head()) {
    // A variable named after an existing command ("set run 1") has no command of its own:
    // that command stays.
    CONSOLECOMMAND* command = ConsoleCommandFind(cvar->m_name);
    if (command && command->m_handler == CVarCommand)
      ConsoleCommandUnregister(cvar->m_name);
    cvar->FreeStrings();
    s_cvars.Delete(cvar);
  }
  s_cvars.Destroy();
  // Keeps a second call from saving the now empty registry over the settings just written.
  s_fileName[0] = 0;
}
