// Files over POSIX descriptors. Program-form names are mapped by OsPathToNative at every system
// call; a name that does not fit is refused, never cut.
#include "Os/OsFile.h"

#include "Os/Path.h"

#include "YErr.h"
#include "YMem.h"
#include "YReg.h"
#include "YStr.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr uint64_t s_unitsPerSecond      = 10000000;
// Moves the Unix epoch onto the 1601 one: Unix second 0 becomes the file time 116444736000000000
// in 100 ns units.
constexpr int64_t  s_secondsFrom1601     = 11644473600ll;
constexpr size_t   s_copyBufferBytes     = 65536;
// Size of the settings key buffers, terminator included; AssociationKey refuses longer keys.
constexpr size_t   s_keyChars            = 520;
const char         s_classesKey[]        = "Software\\Classes\\";
// The settings store has no unnamed value: a key's default value is kept under this name.
const char         s_defaultValue[]      = "(default)";
const char         s_openCommandSuffix[] = "\\shell\\open\\command";

// ---- errors ----------------------------------------------------------------------------------
int FailErrno(int err) { return YErrSetLastError(YErrFromErrno(err)); }
// Reads errno at the call, so it must come before any cleanup that could change errno.
int FailErrno()        { return FailErrno(errno); }

// A handle is the descriptor number itself. Values outside the range of a non-negative int become
// -1, which callers test before any system call.
inline int Fd(OSHANDLE handle) { return handle >= 0 && handle <= 0x7FFFFFFF ? (int)handle : -1; }

// ---- names -----------------------------------------------------------------------------------
inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Only ENOENT counts as absent. Other errors, such as a refused search permission, count as
// present, so ResolveCase does not go looking for a substitute. With lstat, a link whose target is
// gone is present as well.
bool Exists(const char* native) {
  struct stat st;
  return lstat(native, &st) == 0 || errno != ENOENT;
}

// Finds the entry of directory `dir` whose name equals name[0, length) without case and writes
// its name over it (same length: only ASCII letters fold).
bool MatchComponent(const char* dir, char* name, size_t length) {
  DIR* d = opendir(dir);
  if (!d)
    return false;
  bool found = false;
  // The first entry that matches wins, so when two names differ only in case the order of readdir
  // decides.
  while (dirent* entry = readdir(d)) {
    // The lengths must be equal for the memcpy below to replace the component in place without
    // moving the rest of the path.
    if (strlen(entry->d_name) != length || strncasecmp(entry->d_name, name, length))
      continue;
    memcpy(name, entry->d_name, length);
    found = true;
    break;
  }
  closedir(d);
  return found;
}

// Walks the components of an absent native name, replacing each missing one by an existing
// entry that differs only in case; stops at the first component that has none.
void ResolveCase(char* path) {
  // Works from left to right, because a later component can be looked up only under a corrected
  // parent. For "/data/MAPS/A.txt" on a disk with "/data/maps/a.txt": "/data" is present, "MAPS"
  // is found in "/data" as "maps", then "A.txt" is found in "/data/maps" as "a.txt".
  size_t length = strlen(path);
  size_t start  = 0;
  while (start < length) {
    // Steps over the root slash and over repeated slashes, so that no empty component is looked
    // up.
    if (path[start] == '/') {
      ++start;
      continue;
    }
    size_t end = start;
    while (end < length && path[end] != '/')
      ++end;
    char saved = path[end];
    // Ends the string after this component, so Exists tests just the path up to here.
    path[end] = 0;
    bool present = Exists(path);
    if (!present && start == 0) {
      // The first component of a relative name has no parent in the string; the current directory
      // is searched.
      present = MatchComponent(".", path, end);
    } else if (!present) {
      // Cutting at the slash before the component turns path into the parent directory, while path
      // + start still holds the component. When start is 1 the cut leaves an empty string, so "/"
      // is passed instead.
      path[start - 1] = 0;
      present = MatchComponent(start == 1 ? "/" : path, path + start, end - start);
      path[start - 1] = '/';
    }
    path[end] = saved;
    // Components corrected so far stay corrected. A new file "Maps/New.txt" thus lands in an
    // existing "maps", and its own name keeps the caller's case.
    if (!present)
      return;
    start = end + 1;
  }
}

// ---- times -----------------------------------------------------------------------------------
void TimespecToFileTime(int64_t seconds, int64_t nanoseconds, OsFileTime* ft) {
  // Times before 1601 cannot be expressed in the unsigned value and become 0.
  int64_t since1601 = seconds + s_secondsFrom1601;
  uint64_t value = since1601 < 0 ? 0 : (uint64_t)since1601 * s_unitsPerSecond + (uint64_t)nanoseconds / 100;
  ft->dwLowDateTime  = (uint32_t)value;
  ft->dwHighDateTime = (uint32_t)(value >> 32);
}

// The inverse of TimespecToFileTime, exact to its 100 ns step.
timespec FileTimeToTimespec(const OsFileTime* ft) {
  uint64_t value = ((uint64_t)ft->dwHighDateTime << 32) | ft->dwLowDateTime;
  timespec ts;
  // The division is done unsigned and the subtraction signed, so a time before 1970 gives negative
  // seconds; a value of 0 gives -11644473600.
  ts.tv_sec  = (time_t)((int64_t)(value / s_unitsPerSecond) - s_secondsFrom1601);
  // The remainder is below 10000000, so the nanoseconds stay below one second as timespec
  // requires.
  ts.tv_nsec = (long)(value % s_unitsPerSecond) * 100;
  return ts;
}

// Null outputs are skipped. AT_EMPTY_PATH makes statx report on the descriptor itself.
int ReadTimes(int fd, OsFileTime* creation, OsFileTime* lastAccess, OsFileTime* lastWrite) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_ATIME | STATX_MTIME, &sx) != 0)
    return FailErrno();
  if (creation) {
    // Not every file system records a birth time. When the returned mask lacks it, the
    // modification time stands in as the creation time.
    const statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    TimespecToFileTime(born.tv_sec, born.tv_nsec, creation);
  }
  if (lastAccess)
    TimespecToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec, lastAccess);
  if (lastWrite)
    TimespecToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec, lastWrite);
  return 1;
}

// ---- open flags ------------------------------------------------------------------------------
int AccessFlags(uint32_t access) {
  bool read  = access & (OS_GENERIC_READ | OS_FILE_READ_DATA);
  bool write = access & (OS_GENERIC_WRITE | OS_FILE_WRITE_DATA | OS_FILE_APPEND_DATA);
  // A request with neither read nor write bits opens for reading.
  int  flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  // Append access without a general write right sends each write to the end of the file. Together
  // with such a right, writes go to the file position instead.
  if ((access & OS_FILE_APPEND_DATA) && !(access & (OS_GENERIC_WRITE | OS_FILE_WRITE_DATA)))
    flags |= O_APPEND;
  return flags;
}

// The default branch adds no flags: the file must exist, and its contents are kept.
int DispositionFlags(uint32_t disposition) {
  switch (disposition) {
    case OS_CREATE_NEW:        return O_CREAT | O_EXCL;
    case OS_CREATE_ALWAYS:     return O_CREAT | O_TRUNC;
    case OS_OPEN_ALWAYS:       return O_CREAT;
    case OS_TRUNCATE_EXISTING: return O_TRUNC;
    default:                   return 0;
  }
}

// ---- enumeration -----------------------------------------------------------------------------
inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }

// "*" any run, "?" one character, without case.
bool MatchPattern(const char* name, const char* pattern) {
  // Remembers just the latest star and the name position it was tried from. On a mismatch that
  // star takes one more character and matching resumes behind it. With "abcb" and "*b", the first
  // "b" matches but "c" follows, so the star grows on to cover "abc" and the last "b" ends the
  // match.
  const char* starPattern = nullptr;
  const char* starName    = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName    = name;
    } else if (*pattern == '?' || (*pattern && Fold(*pattern) == Fold(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      pattern = starPattern;
      name    = ++starName;
    } else {
      return false;
    }
  }
  // The name is used up; remaining stars match the empty run, while other leftover pattern
  // characters mean no match.
  while (*pattern == '*')
    ++pattern;
  return !*pattern;
}

// Adds a separator when a non-empty directory lacks one. An empty name therefore yields the
// directory with a trailing separator, which OsRemoveDirectoryTree relies on.
int JoinPath(char* buffer, size_t size, const char* directory, const char* name) {
  size_t dirLength = strlen(directory), nameLength = strlen(name);
  bool   needSep   = dirLength && !IsSeparator(directory[dirLength - 1]);
  // The comparison with >= keeps one byte for the terminator, which the second memcpy brings along
  // with the name.
  if (dirLength + needSep + nameLength >= size)
    return FailErrno(ENAMETOOLONG);
  memcpy(buffer, directory, dirLength);
  if (needSep)
    buffer[dirLength++] = '\\';
  memcpy(buffer + dirLength, name, nameLength + 1);
  return 1;
}

// Carried through the userData of OsFindFiles to RemoveTreeEntry. The directory string is borrowed
// from the caller's buffer, which outlives the enumeration.
struct TREEREMOVAL {
  const char* directory;
  uint32_t    flags;
};

// Callback of OsFindFiles; a non-zero return stops the enumeration. A file that cannot be deleted
// does not stop it: the directory then stays non-empty, and the final OsRemoveDirectory reports
// the failure.
int RemoveTreeEntry(const OsFindData* data, void* userData) {
  const TREEREMOVAL* removal = static_cast<const TREEREMOVAL*>(userData);
  char full[OS_MAX_PATH], native[OS_MAX_PATH];
  if (!JoinPath(full, sizeof(full), removal->directory, data->name) ||
      !OsPathToNative(full, native, sizeof(native)))
    return 1;
  // The type is read again with lstat because the flags in data come from stat, which follows
  // links and would show a link to a directory as a directory.
  struct stat st;
  if (lstat(native, &st) != 0)
    return 0;
  // A link is removed as a link: nothing behind it is entered or changed.
  if (S_ISDIR(st.st_mode))
    return OsRemoveDirectoryTree(full, removal->flags) ? 0 : 1;
  // OsDeleteFile refuses read-only regular files, so the write bit has to come back first. Without
  // the flag such files stay and the removal of their directory fails.
  if ((removal->flags & OS_REMOVETREE_CLEARREADONLY) && S_ISREG(st.st_mode))
    OsSetFileAttributes(full, OS_FILE_ATTRIBUTE_NORMAL);
  OsDeleteFile(full);
  return 0;
}

// ---- associations ----------------------------------------------------------------------------
int AssociationKey(const char* typeKey, uint32_t kind, char* key, size_t size) {
  // Resolves in two steps: the type's key names a program type, and the result is the key of that
  // program type. If ".abc" holds "Prog.File", the open command key is
  // "Software\Classes\Prog.File\shell\open\command".
  char keyName[s_keyChars], programType[s_keyChars];
  // A length that reaches the last usable position is taken as possibly cut and refused, so that a
  // shortened key cannot address a different entry.
  if (YStrPrintf(keyName, sizeof(keyName), "%s%s", s_classesKey, typeKey) >= sizeof(keyName) - 1)
    return 0;
  if (!YRegLoadString(keyName, s_defaultValue, YREG_FULLPATH, programType, sizeof(programType)) || !programType[0])
    return 0;
  size_t written = YStrPrintf(key, size, "%s%s%s", s_classesKey, programType,
                              kind == OS_FILEASSOC_OPENCOMMAND ? s_openCommandSuffix : "");
  return written < size - 1;
}

}  // namespace

// ---- names -----------------------------------------------------------------------------------

int OsPathToNative(const char* name, char* buffer, size_t size) {
  if (!name || !buffer || !size)
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  // The result has the length of the input, since neither the slash conversion nor ResolveCase
  // changes it; this one check covers both.
  size_t length = strlen(name);
  if (length >= size) {
    buffer[0] = 0;
    return FailErrno(ENAMETOOLONG);
  }
  for (size_t i = 0; i <= length; ++i)
    buffer[i] = name[i] == '\\' ? '/' : name[i];
  // The case search runs only when the exact name is absent, so an exact match wins over one that
  // differs in case. A name that resolves to nothing still returns 1, which callers need in order
  // to create new files.
  if (length && !Exists(buffer))
    ResolveCase(buffer);
  return 1;
}

// ---- handles ---------------------------------------------------------------------------------

OSHANDLE OsCreateFile(const char* fileName, uint32_t desiredAccess, uint32_t shareMode,
                      uint32_t createDisposition, uint32_t flagsAndAttributes) {
  (void)shareMode;
  YASSERT(fileName);
  YASSERT(desiredAccess);
  YASSERT(createDisposition >= OS_CREATE_NEW);
  YASSERT(createDisposition <= OS_TRUNCATE_EXISTING);
  if (!fileName || !desiredAccess || createDisposition < OS_CREATE_NEW ||
      createDisposition > OS_TRUNCATE_EXISTING)
    return OS_INVALID_HANDLE;
  char native[OS_MAX_PATH];
  if (!OsPathToNative(fileName, native, sizeof(native)))
    return OS_INVALID_HANDLE;
  // O_CLOEXEC keeps the descriptor from being inherited by programs started with exec.
  int flags = AccessFlags(desiredAccess) | DispositionFlags(createDisposition) | O_CLOEXEC;
  if (flagsAndAttributes & OS_FILE_FLAG_WRITE_THROUGH)
    flags |= O_DSYNC;
  // The mode matters only if open creates the file, and the process umask reduces it further. A
  // read-only mode does not restrict the descriptor being opened here.
  mode_t mode = (flagsAndAttributes & OS_FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = open(native, flags, mode);
  if (fd < 0) {
    FailErrno();
    return OS_INVALID_HANDLE;
  }
  struct stat st;
  // Linux lets a directory be opened for reading, so it is recognised after the open and refused.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    YErrSetLastError(YERR_ACCESS_DENIED);
    return OS_INVALID_HANDLE;
  }
  // The name disappears at once, not at the close. The data remains reachable through this
  // descriptor until it is closed.
  if (flagsAndAttributes & OS_FILE_FLAG_DELETE_ON_CLOSE)
    unlink(native);
  return fd;
}

int OsCloseFile(OSHANDLE handle) {
  int fd = Fd(handle);
  if (fd < 0)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  return close(fd) == 0 ? 1 : FailErrno();
}

// Repeats short reads until the request is filled or the file ends. Reaching the end is a success
// with a smaller *bytesRead, possibly 0; after an error, *bytesRead still counts what arrived
// before it.
int OsReadFile(OSHANDLE handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(bytesRead, "bytesRead");
  *bytesRead = 0;
  int fd = Fd(handle);
  if (fd < 0)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  while (*bytesRead < bytesToRead) {
    ssize_t got = read(fd, (char*)buffer + *bytesRead, bytesToRead - *bytesRead);
    // A signal interrupted the call before data was transferred; the same range is asked for
    // again.
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return FailErrno();
    if (got == 0)
      break;
    *bytesRead += (uint32_t)got;
  }
  return 1;
}

// Returns 1 only after the whole request is written. On failure *bytesWritten tells how much was
// written before it.
int OsWriteFile(OSHANDLE handle, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(bytesWritten, "bytesWritten");
  *bytesWritten = 0;
  int fd = Fd(handle);
  if (fd < 0)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  while (*bytesWritten < bytesToWrite) {
    ssize_t put = write(fd, (const char*)buffer + *bytesWritten, bytesToWrite - *bytesWritten);
    if (put < 0 && errno == EINTR)
      continue;
    // A write that makes no progress is reported as a full disk; repeating it could loop forever.
    if (put <= 0)
      return FailErrno(put < 0 ? errno : ENOSPC);
    *bytesWritten += (uint32_t)put;
  }
  return 1;
}

int OsFlushFile(OSHANDLE handle) {
  int fd = Fd(handle);
  if (fd < 0)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  return fsync(fd) == 0 ? 1 : FailErrno();
}

int64_t OsSetFilePointer(OSHANDLE handle, uint32_t moveMethod, int32_t distanceLow, int32_t distanceHigh) {
  int fd = Fd(handle);
  if (fd < 0 || moveMethod > OS_FILE_END) {
    YErrSetLastError(fd < 0 ? YERR_INVALID_HANDLE : YERR_INVALID_PARAMETER);
    return -1;
  }
  // Indexed by moveMethod, so the order here must follow the values of the OS_FILE_ methods; the
  // check above keeps the index in range.
  static const int s_whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // Both halves pass through uint32_t so that a negative low half does not spread its sign into
  // the high one. Low -1 with high -1 is a move of -1, while low -1 with high 0 is 4294967295
  // forward.
  int64_t distance = (int64_t)(((uint64_t)(uint32_t)distanceHigh << 32) | (uint32_t)distanceLow);
  off_t   position = lseek(fd, (off_t)distance, s_whence[moveMethod]);
  if (position < 0) {
    FailErrno();
    return -1;
  }
  return position;
}

int64_t OsGetFileSize(OSHANDLE handle) {
  struct stat st;
  int fd = Fd(handle);
  if (fd < 0 || fstat(fd, &st) != 0) {
    // For a bad handle no system call ran, so errno would be stale; EBADF is given instead.
    FailErrno(fd < 0 ? EBADF : errno);
    return -1;
  }
  return st.st_size;
}

// The file position becomes the new size. A position beyond the old end extends the file, and the
// added range reads as zeros.
int OsSetEndOfFile(OSHANDLE handle) {
  int   fd = Fd(handle);
  off_t position = fd < 0 ? -1 : lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(fd, position) != 0)
    return FailErrno(fd < 0 ? EBADF : errno);
  return 1;
}

int OsGetFileTimes(OSHANDLE handle, OsFileTime* creation, OsFileTime* lastAccess, OsFileTime* lastWrite) {
  int fd = Fd(handle);
  if (fd < 0)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  return ReadTimes(fd, creation, lastAccess, lastWrite);
}

// The creation time is accepted and ignored. A null access or write time becomes UTIME_OMIT, which
// leaves the stored one as it is.
int OsSetFileTimes(OSHANDLE handle, const OsFileTime* creation, const OsFileTime* lastAccess,
                   const OsFileTime* lastWrite) {
  (void)creation;
  int fd = Fd(handle);
  if (fd < 0)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  timespec times[2];
  times[0] = lastAccess ? FileTimeToTimespec(lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? FileTimeToTimespec(lastWrite) : timespec{0, UTIME_OMIT};
  return futimens(fd, times) == 0 ? 1 : FailErrno();
}

int OsGetFileTimesByName(const char* fileName, OsFileTime* creation, OsFileTime* lastAccess,
                         OsFileTime* lastWrite) {
  YPARAMCHECK(fileName, "fileName");
  // Clears the outputs before the first step that can fail on the name, so a caller that ignores
  // the result reads zeros rather than old values.
  for (OsFileTime* ft : {creation, lastAccess, lastWrite})
    if (ft)
      *ft = OsFileTime{0, 0};
  char native[OS_MAX_PATH];
  if (!OsPathToNative(fileName, native, sizeof(native)))
    return 0;
  int fd = open(native, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return FailErrno();
  int result = ReadTimes(fd, creation, lastAccess, lastWrite);
  close(fd);
  return result;
}

// ---- names and attributes --------------------------------------------------------------------

uint32_t OsGetFileAttributes(const char* fileName) {
  YPARAMCHECK(fileName, "fileName");
  char native[OS_MAX_PATH];
  struct stat st;
  if (!OsPathToNative(fileName, native, sizeof(native)))
    return OS_INVALID_FILE_ATTRIBUTES;
  // stat describes the target of a link. If the target is missing, lstat describes the link
  // itself, so the name still counts as existing.
  if (stat(native, &st) != 0 && lstat(native, &st) != 0) {
    FailErrno();
    return OS_INVALID_FILE_ATTRIBUTES;
  }
  uint32_t attributes = 0;
  // The owner's write bit alone decides read-only, whoever runs the process, and directories are
  // not marked read-only.
  if (S_ISDIR(st.st_mode))
    attributes |= OS_FILE_ATTRIBUTE_DIRECTORY;
  else if (!(st.st_mode & S_IWUSR))
    attributes |= OS_FILE_ATTRIBUTE_READONLY;
  // Hidden means that the last component starts with a dot, apart from "." and ".." themselves.
  const char* base = strrchr(native, '/');
  base = base ? base + 1 : native;
  if (base[0] == '.' && strcmp(base, ".") && strcmp(base, ".."))
    attributes |= OS_FILE_ATTRIBUTE_HIDDEN;
  // NORMAL is returned only when no other attribute applies, so the result for an existing file is
  // not confused with an empty set.
  return attributes ? attributes : OS_FILE_ATTRIBUTE_NORMAL;
}

int OsSetFileAttributes(const char* fileName, uint32_t attributes) {
  YPARAMCHECK(fileName, "fileName");
  char native[OS_MAX_PATH];
  struct stat st;
  if (!OsPathToNative(fileName, native, sizeof(native)))
    return 0;
  if (stat(native, &st) != 0)
    return FailErrno();
  mode_t mode = st.st_mode & 07777;
  // Read-only removes the write bits of owner, group and others; clearing it gives back only the
  // owner's. Mode 0664 becomes 0444 and then 0644. The other attributes have no effect here.
  mode = (attributes & OS_FILE_ATTRIBUTE_READONLY) ? mode & ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH)
                                                   : mode | S_IWUSR;
  return chmod(native, mode) == 0 ? 1 : FailErrno();
}

// A null or empty name is simply no file and sets no error, unlike the parameter check in
// OsGetFileAttributes.
int OsCheckFile(const char* fileName) {
  if (!fileName || !*fileName)
    return 0;
  uint32_t attributes = OsGetFileAttributes(fileName);
  return attributes != OS_INVALID_FILE_ATTRIBUTES && !(attributes & OS_FILE_ATTRIBUTE_DIRECTORY);
}

int OsCheckDirectory(const char* fileName) {
  if (!fileName || !*fileName)
    return 0;
  uint32_t attributes = OsGetFileAttributes(fileName);
  return attributes != OS_INVALID_FILE_ATTRIBUTES && (attributes & OS_FILE_ATTRIBUTE_DIRECTORY);
}

int OsMoveFile(const char* existingFileName, const char* newFileName) {
  YPARAMCHECK(existingFileName, "existingFileName");
  YPARAMCHECK(newFileName, "newFileName");
  char from[OS_MAX_PATH], to[OS_MAX_PATH];
  if (!OsPathToNative(existingFileName, from, sizeof(from)) || !OsPathToNative(newFileName, to, sizeof(to)))
    return 0;
  // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step as the rename,
  // leaving no gap between a check and the move.
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
    return 1;
  // EXDEV alone leads to the copy. OsCopyFile refuses directories, so a directory moves only
  // within its file system.
  if (errno != EXDEV)
    return FailErrno();
  // Another file system: copy, then remove the original.
  if (!OsCopyFile(existingFileName, newFileName, 1))
    return 0;
  // The original goes only after a successful copy. Calling unlink directly also removes a
  // read-only original, which OsDeleteFile would refuse.
  return unlink(from) == 0 ? 1 : FailErrno();
}

int OsMoveFileEx(const char* existingFileName, const char* newFileName, uint32_t flags) {
  YPARAMCHECK(existingFileName, "existingFileName");
  YPARAMCHECK(newFileName, "newFileName");
  if (!(flags & OS_MOVEFILE_REPLACE_EXISTING))
    return OsMoveFile(existingFileName, newFileName);
  char from[OS_MAX_PATH], to[OS_MAX_PATH];
  if (!OsPathToNative(existingFileName, from, sizeof(from)) || !OsPathToNative(newFileName, to, sizeof(to)))
    return 0;
  // lstat looks at the name itself, so a link to a directory can still be moved as a link.
  struct stat st;
  if (lstat(from, &st) != 0)
    return FailErrno();
  // A directory is not a file to move over another name.
  if (S_ISDIR(st.st_mode))
    return YErrSetLastError(YERR_ACCESS_DENIED);
  // rename replaces the target in one step. There is no copy fallback here: a target on another
  // file system fails with its error.
  return rename(from, to) == 0 ? 1 : FailErrno();
}

int OsCopyFile(const char* existingFileName, const char* newFileName, int failIfExists) {
  char from[OS_MAX_PATH], to[OS_MAX_PATH];
  if (!existingFileName || !newFileName)
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  if (!OsPathToNative(existingFileName, from, sizeof(from)) || !OsPathToNative(newFileName, to, sizeof(to)))
    return 0;
  int source = open(from, O_RDONLY | O_CLOEXEC);
  if (source < 0)
    return FailErrno();
  struct stat st, existing;
  // st supplies the identity check, the target's permission bits and the times set after the copy.
  if (fstat(source, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(source);
    return YErrSetLastError(YERR_ACCESS_DENIED);
  }
  // Copying a file onto itself would truncate it before reading it.
  if (stat(to, &existing) == 0 && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
    close(source);
    return YErrSetLastError(YERR_ACCESS_DENIED);
  }
  // With O_EXCL the test for an existing target and its creation are one step, so failIfExists
  // holds even if another process creates the name meanwhile.
  int target = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), st.st_mode & 0777);
  if (target < 0) {
    // close may overwrite errno, so the error of open is saved first.
    int err = errno;
    close(source);
    return FailErrno(err);
  }
  char*   buffer = (char*)YMEMALLOC(s_copyBufferBytes);
  int     result = 1;
  ssize_t got;
  while ((got = read(source, buffer, s_copyBufferBytes)) != 0) {
    if (got < 0 && errno == EINTR)
      continue;
    uint32_t written = 0;
    if (got < 0 || !OsWriteFile(target, buffer, (uint32_t)got, &written)) {
      // OsWriteFile has already recorded its own error; only a failed read still needs recording.
      result = got < 0 ? FailErrno() : 0;
      break;
    }
  }
  YMEMFREE(buffer);
  // Set after the last write, because writing would move the modification time again.
  timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(target, times);
  close(source);
  close(target);
  return result;
}

int OsDeleteFile(const char* fileName) {
  YPARAMCHECK(fileName, "fileName");
  char native[OS_MAX_PATH];
  struct stat st;
  if (!OsPathToNative(fileName, native, sizeof(native)))
    return 0;
  // With lstat the link is judged instead of its target, so a link to a directory or to a missing
  // file can be deleted.
  if (lstat(native, &st) != 0)
    return FailErrno();
  // Read-only files and directories are refused as the system of the program's origin does.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)))
    return YErrSetLastError(YERR_ACCESS_DENIED);
  return unlink(native) == 0 ? 1 : FailErrno();
}

// ---- directories -----------------------------------------------------------------------------

int OsCreateDirectory(const char* pathName, int createParents) {
  YPARAMCHECK(pathName, "pathName");
  char native[OS_MAX_PATH];
  if (!createParents)
    return OsPathToNative(pathName, native, sizeof(native)) && (mkdir(native, 0777) == 0 || FailErrno());
  char   path[OS_MAX_PATH];
  size_t length = strlen(pathName);
  if (length >= sizeof(path))
    return FailErrno(ENAMETOOLONG);
  memcpy(path, pathName, length + 1);
  // Cuts the path at each separator behind the root and creates the part before it: "a\b\c" makes
  // "a", then "a\b", and the final call makes "a\b\c".
  for (size_t i = OsPathGetRootLength(path); i < length; ++i) {
    if (!IsSeparator(path[i]) || i == 0)
      continue;
    char saved = path[i];
    path[i] = 0;
    // Failures are ignored here because a parent usually exists already; a real problem shows up
    // in the last mkdir. Mapping the name anew at each step lets an existing parent with different
    // case be reused.
    if (OsPathToNative(path, native, sizeof(native)))
      mkdir(native, 0777);
    path[i] = saved;
  }
  // This result alone is returned, so a final directory that already exists is a failure.
  return OsPathToNative(path, native, sizeof(native)) && (mkdir(native, 0777) == 0 || FailErrno());
}

int OsRemoveDirectory(const char* pathName) {
  YPARAMCHECK(pathName, "pathName");
  char native[OS_MAX_PATH];
  if (!OsPathToNative(pathName, native, sizeof(native)))
    return 0;
  return rmdir(native) == 0 ? 1 : FailErrno();
}

int OsRemoveDirectoryTree(const char* pathName, uint32_t flags) {
  YPARAMCHECK(pathName, "pathName");
  char directory[OS_MAX_PATH];
  // OsFindFiles takes the directory as everything up to the last separator. Without a trailing
  // one, "maps\old" would enumerate, and so delete, the contents of "maps".
  if (!JoinPath(directory, sizeof(directory), pathName, ""))
    return 0;
  size_t length = strlen(directory);
  if (length && !IsSeparator(directory[length - 1])) {
    if (length + 1 >= sizeof(directory))
      return FailErrno(ENAMETOOLONG);
    directory[length++] = '\\';
    directory[length]   = 0;
  }
  TREEREMOVAL removal = {directory, flags};
  // Hidden entries are included, since a remaining dot file would keep the directory from being
  // removed. The return value is not needed: OsRemoveDirectory succeeds only if the directory has
  // become empty.
  OsFindFiles(directory, "*", RemoveTreeEntry, &removal, 1);
  return OsRemoveDirectory(pathName);
}

int OsSetCurrentDirectory(const char* pathName) {
  YPARAMCHECK(pathName, "pathName");
  char native[OS_MAX_PATH];
  if (!OsPathToNative(pathName, native, sizeof(native)))
    return 0;
  return chdir(native) == 0 ? 1 : FailErrno();
}

int OsGetCurrentDirectory(size_t size, char* buffer) {
  YPARAMCHECK(buffer, "buffer");
  if (!size)
    return FailErrno(ERANGE);
  buffer[0] = 0;
  // The path comes back with forward slashes, and getcwd fails if it does not fit with its
  // terminator.
  return getcwd(buffer, size) ? 1 : FailErrno();
}

// Returns 1 only if the callback stopped the enumeration. A complete run returns 0, as a failure
// to open the directory does.
int OsFindFiles(const char* directory, const char* pattern, OSFINDFILESCALLBACK callback,
                void* userData, int includeHidden) {
  YPARAMCHECK(directory, "directory");
  YPARAMCHECK(pattern, "pattern");
  YPARAMCHECK(callback, "callback");
  char   prefix[OS_MAX_PATH], native[OS_MAX_PATH];
  size_t prefixLength = strlen(directory);
  // Keeps the part up to and including the last separator: "maps\old" enumerates "maps\", and
  // "maps" alone enumerates the current directory.
  while (prefixLength && !IsSeparator(directory[prefixLength - 1]))
    --prefixLength;
  if (prefixLength >= sizeof(prefix))
    return FailErrno(ENAMETOOLONG);
  memcpy(prefix, directory, prefixLength);
  prefix[prefixLength] = 0;
  if (!OsPathToNative(prefixLength ? prefix : ".", native, sizeof(native)))
    return 0;
  // MatchPattern wants a literal dot, so "*.*" would miss names without one; it is widened to mean
  // every name.
  if (!strcmp(pattern, "*.*"))
    pattern = "*";
  DIR* d = opendir(native);
  if (!d)
    return FailErrno();
  size_t nativeLength = strlen(native);
  int    stopped      = 0;
  while (dirent* entry = readdir(d)) {
    const char* name = entry->d_name;
    if (!strcmp(name, ".") || !strcmp(name, "..") || !MatchPattern(name, pattern))
      continue;
    bool hidden = name[0] == '.';
    if (hidden && !includeHidden)
      continue;
    char full[OS_MAX_PATH];
    struct stat st;
    if (nativeLength + 1 + strlen(name) >= sizeof(full))
      continue;
    // Indexing nativeLength - 1 is valid because an empty prefix was replaced by "." above, so
    // native has at least one character.
    YStrPrintf(full, sizeof(full), "%s%s%s", native, native[nativeLength - 1] == '/' ? "" : "/", name);
    // An entry may vanish between readdir and stat; it is passed over. The lstat fallback keeps
    // links whose target is missing.
    if (stat(full, &st) != 0 && lstat(full, &st) != 0)
      continue;
    OsFindData data = {};
    data.size  = (uint32_t)st.st_size;
    data.flags = (S_ISDIR(st.st_mode) ? OS_FILE_ATTRIBUTE_DIRECTORY : 0) |
                 (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR) ? OS_FILE_ATTRIBUTE_READONLY : 0) |
                 (hidden ? OS_FILE_ATTRIBUTE_HIDDEN : 0);
    YStrCopy(data.name, name, sizeof(data.name));
    if (callback(&data, userData)) {
      stopped = 1;
      break;
    }
  }
  closedir(d);
  return stopped;
}

// ---- associations, disk space, error texts ---------------------------------------------------

int OsGetFileAssociation(const char* typeKey, uint32_t kind, char* buffer, size_t size) {
  YPARAMCHECK(typeKey, "typeKey");
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(kind <= OS_FILEASSOC_OPENCOMMAND, "kind");
  if (size)
    buffer[0] = 0;
  char key[s_keyChars];
  // AssociationKey must find a program type under typeKey first; if it does not, the buffer stays
  // empty.
  if (!size || !AssociationKey(typeKey, kind, key, sizeof(key)))
    return 0;
  return YRegLoadString(key, s_defaultValue, YREG_FULLPATH, buffer, size);
}

int OsSetFileAssociation(const char* typeKey, uint32_t kind, const char* text) {
  YPARAMCHECK(typeKey, "typeKey");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(kind <= OS_FILEASSOC_OPENCOMMAND, "kind");
  char key[s_keyChars];
  // Fails unless typeKey already names a program type; this call does not create that link.
  if (!AssociationKey(typeKey, kind, key, sizeof(key)))
    return 0;
  return YRegSaveString(key, s_defaultValue, YREG_FULLPATH, text);
}

uint64_t OsGetDiskFreeSpace(const char* pathName) {
  if (!pathName)
    return 0;
  char   prefix[OS_MAX_PATH], native[OS_MAX_PATH];
  size_t length = strlen(pathName);
  // Uses the directory part of the name, so the file itself need not exist; a name without a
  // separator asks about the current directory.
  while (length && !IsSeparator(pathName[length - 1]))
    --length;
  if (length >= sizeof(prefix))
    return 0;
  memcpy(prefix, pathName, length);
  prefix[length] = 0;
  struct statvfs vfs;
  if (!OsPathToNative(length ? prefix : ".", native, sizeof(native)) || statvfs(native, &vfs) != 0)
    return 0;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Widening before the
  // product keeps it in 64 bits: 1000000 blocks of 4096 bytes give 4096000000.
  return (uint64_t)vfs.f_bavail * vfs.f_frsize;
}

// Returns null when there is no error or no text for it. Otherwise the caller owns the copy and
// gives it back to OsFreeLastErrorText.
char* OsGetLastErrorText() {
  uint32_t code = YErrGetLastError();
  char     text[512];
  if (!code || !YErrGetErrorText(code, text, sizeof(text)) || !text[0])
    return nullptr;
  return YStrDup(text, __FILE__, __LINE__);
}

void OsFreeLastErrorText(char* text) {
  if (text)
    YMEMFREE(text);
}
