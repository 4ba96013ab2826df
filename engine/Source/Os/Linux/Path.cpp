// Program-form path operations, the program's locations and the module table.
#include "Os/Path.h"

#include "YErr.h"
#include "YStr.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace {

// ---- constants -------------------------------------------------------------------------------
const char  s_pathInvalid[] = "*/:<>|&+^?\"";
// The path set plus the backslash, which separates parts in a path but cannot be in a name.
const char  s_nameInvalid[] = "*/:<>|&+^?\"\\";
const char* s_reservedNames[] = {
  "nul", "con", "prn", "aux",
  "com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9",
  "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9",
};
const char  s_fontDirectory[] = "/usr/share/fonts/";
// Longest base name that OsIsValidFileName still compares with the reserved ones.
constexpr size_t s_maxNameChars = 259;

// A null moduleHandle marks a free slot; moduleId means nothing then.
struct MODULESLOT {
  uint32_t    moduleId;
  const void* moduleHandle;
};

MODULESLOT s_modules[OS_MAX_MODULES];
char       s_commandLine[32768];
int        s_commandLineRead;

// ---- helpers ---------------------------------------------------------------------------------
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Index of the last separator in path[0, length), or -1.
intptr_t LastSeparator(const char* path, size_t length) {
  // i stays one above the index, so the unsigned counter can end at 0.
  for (size_t i = length; i > 0; --i)
    if (IsSeparator(path[i - 1]))
      return (intptr_t)(i - 1);
  return -1;
}

// Length that OsPathStripFileName leaves.
size_t StrippedLength(const char* path, size_t length) {
  // "C:\dir\file" is cut to "C:\dir\", and "C:\file" to "C:\". Without a separator all of it
  // stays. In "\\server\share" the last separator lies inside the root, so the root length wins.
  intptr_t sep = LastSeparator(path, length);
  if (sep < 0)
    return length;
  size_t root = OsPathGetRootLength(path);
  return (size_t)sep < root ? root : (size_t)sep + 1;
}

int CopyBounded(char* buffer, size_t size, const char* text, size_t length) {
  // The terminator needs a place too, so a text of exactly size characters fails; the buffer is
  // then left untouched.
  if (length >= size)
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  memcpy(buffer, text, length);
  buffer[length] = 0;
  return 1;
}

bool HasAnyOf(const char* text, const char* set) {
  for (; *text; ++text)
    if (strchr(set, *text))
      return true;
  return false;
}

// The command line as the Windows runtime would show it: arguments joined by spaces, each with
// white space or nothing in it quoted.
void ReadCommandLine() {
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return;
  char    raw[sizeof(s_commandLine)];
  ssize_t got = read(fd, raw, sizeof(raw) - 1);
  close(fd);
  if (got <= 0)
    return;
  // Ends the last argument even if the read was cut short, so strlen below stays inside raw.
  raw[got] = 0;
  size_t out = 0;
  for (const char* arg = raw; arg < raw + got; arg += strlen(arg) + 1) {
    bool quote = !*arg || strpbrk(arg, " \t");
    // For "a b" as a later argument this is 3 + 2 quotes + 1 space = 6.
    size_t need = strlen(arg) + (quote ? 2 : 0) + (out ? 1 : 0);
    // An argument goes in whole or not at all, and room for the final terminator is kept.
    if (out + need >= sizeof(s_commandLine))
      break;
    if (out)
      s_commandLine[out++] = ' ';
    if (quote)
      s_commandLine[out++] = '"';
    memcpy(s_commandLine + out, arg, strlen(arg));
    out += strlen(arg);
    if (quote)
      s_commandLine[out++] = '"';
  }
  s_commandLine[out] = 0;
}

}  // namespace

// ---- pure path operations --------------------------------------------------------------------

uint32_t OsPathGetRootLength(const char* path) {
  // "/usr" gives 1, "C:\x" 3, "C:x" 2 and "\\server\share\f" 15. A single leading backslash is no
  // root and gives 0.
  YPARAMCHECK(path, "path");
  if (path[0] == '/')
    return 1;
  size_t length = strlen(path);
  if (length < 2)
    return 0;
  if (path[1] == ':')
    return IsSeparator(path[2]) ? 3 : 2;
  if (path[0] != '\\' || path[1] != '\\')
    return 0;
  // \\server\share\ : up to and including the separator after the share name.
  const char* p = path + 2;
  for (int component = 0; component < 2; ++component) {
    while (*p && !IsSeparator(*p))
      ++p;
    // A share path that ends early, such as "\\server", is root as a whole.
    if (!*p)
      return (uint32_t)length;
    ++p;
  }
  return (uint32_t)(p - path);
}

// A path such as "\dir" counts as relative, as its root length is 0.
int OsPathIsRelative(const char* path) { return OsPathGetRootLength(path) == 0; }

void OsPathStripFileName(char* path) {
  YPARAMCHECK(path, "path");
  path[StrippedLength(path, strlen(path))] = 0;
}

// Works in place: "C:\a\b\" loses its last separator and is then cut to "C:\a\". A bare root stays
// as it is.
void OsPathGetParent(char* path) {
  YPARAMCHECK(path, "path");
  size_t length = strlen(path);
  if (length <= OsPathGetRootLength(path))
    return;
  // The path is longer than its root here, so this separator cannot be the root's own.
  if (IsSeparator(path[length - 1]))
    path[--length] = 0;
  OsPathStripFileName(path);
}

int OsPathGetFileName(const char* path, char* buffer, size_t size) {
  YASSERT(path && buffer && size);
  if (!path || !buffer || !size)
    return 0;
  size_t   length = strlen(path);
  intptr_t sep    = LastSeparator(path, length);
  // Without a separator sep is -1 and the whole path is copied; a path ending in one gives an
  // empty name.
  YStrCopy(buffer, path + sep + 1, size);
  return 1;
}

// Gives the name of the innermost directory, not its path: "C:\a\b\file" is stripped to "C:\a\b\",
// loses the last separator and yields "b".
int OsPathGetDirectoryName(const char* string, char* buffer, size_t size) {
  YASSERT(string && buffer && size);
  if (!string || !buffer || !size)
    return 0;
  size_t end = StrippedLength(string, strlen(string));
  if (end && IsSeparator(string[end - 1]))
    --end;
  intptr_t sep   = LastSeparator(string, end);
  size_t   start = (size_t)(sep + 1);
  // Emptied first, so a name that does not fit leaves an empty string.
  buffer[0] = 0;
  return CopyBounded(buffer, size, string + start, end - start);
}

int OsPathHasInvalidChars(const char* path) {
  // The set contains the colon, so a path with a drive letter is reported as well.
  YPARAMCHECK(path, "path");
  return HasAnyOf(path, s_pathInvalid);
}

int OsNameHasInvalidChars(const char* name) {
  YPARAMCHECK(name, "name");
  return HasAnyOf(name, s_nameInvalid);
}

int OsIsValidFileName(const char* name) {
  if (OsNameHasInvalidChars(name))
    return 0;
  // The last extension does not count: "CON.txt" has the base "CON" and is refused, whatever the
  // case, while "com10" matches no reserved name of its length.
  const char* dot  = strrchr(name, '.');
  size_t      base = dot ? (size_t)(dot - name) : strlen(name);
  if (base > s_maxNameChars)
    return 1;   // longer than every reserved name
  for (const char* reserved : s_reservedNames)
    if (strlen(reserved) == base && !strncasecmp(name, reserved, base))
      return 0;
  return 1;
}

// ---- the program's locations -----------------------------------------------------------------

const char* OsGetCommandLine() {
  // Only the first call reads; if that read fails, the text stays empty and is not tried again.
  if (!__atomic_exchange_n(&s_commandLineRead, 1, __ATOMIC_ACQ_REL))
    ReadCommandLine();
  return s_commandLine;
}

int OsGetExecutablePath(char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  if (!size)
    return 0;
  buffer[0] = 0;
  char    path[4096];
  ssize_t got = readlink("/proc/self/exe", path, sizeof(path));
  // readlink adds no terminator and cuts silently, so a completely filled buffer is treated as a
  // failure.
  if (got <= 0 || (size_t)got >= sizeof(path))
    return YErrSetLastError(YErrFromErrno(errno));
  return CopyBounded(buffer, size, path, (size_t)got);
}

int OsGetModulePath(char* buffer, size_t size) { return OsGetExecutablePath(buffer, size); }

// The result keeps its last separator: "/opt/app/bin" gives "/opt/app/".
int OsGetExecutableDirectory(char* buffer, size_t size) {
  if (!OsGetExecutablePath(buffer, size))
    return 0;
  OsPathStripFileName(buffer);
  return 1;
}

int OsGetWindowsFontDirectory(char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  size_t charsCopied = YStrCopy(buffer, s_fontDirectory, size);
  YASSERT(charsCopied);
  // Succeeds only if the whole directory name was copied; the size of the array includes the
  // terminator, hence the - 1.
  return charsCopied == sizeof(s_fontDirectory) - 1;
}

int OsGetFontPath(const char* fontName, char* buffer, size_t size) {
  YPARAMCHECK(fontName, "fontName");
  YPARAMCHECK(buffer, "buffer");
  // Builds a relative path under "Fonts", independent of the directory that
  // OsGetWindowsFontDirectory returns.
  return (int)YStrPrintf(buffer, size, "%s\\%s", "Fonts", fontName);
}

// ---- module table ----------------------------------------------------------------------------

int OsAddModule(uint32_t moduleId, const void* moduleHandle) {
  YPARAMCHECK(moduleId, "moduleId");
  YPARAMCHECK(moduleHandle, "moduleHandle");
  MODULESLOT* target = nullptr;
  // The scan goes on past the first free slot, because the same id may sit further on; it is then
  // replaced there instead of being entered twice.
  for (MODULESLOT& slot : s_modules) {
    if (slot.moduleHandle && slot.moduleId == moduleId) {
      target = &slot;
      break;
    }
    if (!slot.moduleHandle && !target)
      target = &slot;
  }
  // The table is full and the id is not in it.
  if (!target)
    return 0;
  target->moduleId     = moduleId;
  target->moduleHandle = moduleHandle;
  return 1;
}

// Returns the index of the slot it cleared, or OS_MAX_MODULES when the id is not listed.
uint32_t OsRemoveModule(uint32_t moduleId) {
  for (uint32_t i = 0; i < OS_MAX_MODULES; ++i) {
    if (!s_modules[i].moduleHandle || s_modules[i].moduleId != moduleId)
      continue;
    s_modules[i] = MODULESLOT{};
    return i;
  }
  return OS_MAX_MODULES;
}

// An unknown id returns 0 with an empty buffer. A handle that resolves to no absolute file name is
// answered with the executable's path.
int OsGetModulePathById(uint32_t moduleId, char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  if (size)
    buffer[0] = 0;
  for (const MODULESLOT& slot : s_modules) {
    if (!slot.moduleHandle || slot.moduleId != moduleId)
      continue;
    Dl_info info;
    // The main program's own name comes back as given at start-up; ask the system instead.
    if (!dladdr(slot.moduleHandle, &info) || !info.dli_fname || info.dli_fname[0] != '/')
      return OsGetExecutablePath(buffer, size);
    return CopyBounded(buffer, size, info.dli_fname, strlen(info.dli_fname));
  }
  return 0;
}
