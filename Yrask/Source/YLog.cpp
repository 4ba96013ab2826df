// Log files: one mapped record per log (fields and a 64 KB buffer), kept in four buckets by
// handle & 3. A bucket's lock is held for every use of its logs, file writes included, so
// lines from several threads stay whole. The locks are plain mutexes, statically initialised
// so that logging works before library start-up and after YLogDestroy.
#include "YLog.h"

#include "YErr.h"
#include "YStr.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int    kBuckets    = 4;
constexpr size_t kMaxPath    = 4096;
constexpr size_t kStampChars = 32;

struct LOGREC {
  HYLOG    handle;
  LOGREC*  next;
  char     name[YLOG_MAX_NAME];   // empty: no file
  int      fd;                    // -1 while not open
  uint32_t flags;
  size_t   length;                // buffered bytes
  size_t   committed;             // end of the last complete line
  int      indent;
  int      timeStamps;
  char     buffer[YLOG_BUFFER_BYTES];
};

struct BUCKET {
  pthread_mutex_t lock;
  LOGREC*         head;
};

BUCKET           s_buckets[kBuckets] = {{PTHREAD_MUTEX_INITIALIZER, nullptr},
                                        {PTHREAD_MUTEX_INITIALIZER, nullptr},
                                        {PTHREAD_MUTEX_INITIALIZER, nullptr},
                                        {PTHREAD_MUTEX_INITIALIZER, nullptr}};
pthread_mutex_t  s_dirLock = PTHREAD_MUTEX_INITIALIZER;
char             s_directory[YLOG_MAX_NAME];   // ends in "/" when set
std::atomic<int> s_initialized;
std::atomic<int> s_echo;
std::atomic<uint32_t> s_nextHandle{1};

// The local time is formatted at most once per millisecond tick and thread.
struct STAMPCACHE {
  uint64_t tick;
  size_t   length;
  char     text[kStampChars];
};
thread_local STAMPCACHE t_stamp;

// ---- records ---------------------------------------------------------------------------------

// The log's record with its bucket locked, or null (nothing locked) for an unknown handle.
class CLogRef {
public:
  explicit CLogRef(HYLOG handle) : m_bucket(&s_buckets[handle & (kBuckets - 1)]) {
    if (!handle)
      return;
    pthread_mutex_lock(&m_bucket->lock);
    for (m_rec = m_bucket->head; m_rec && m_rec->handle != handle; m_rec = m_rec->next) {
    }
    if (!m_rec)
      pthread_mutex_unlock(&m_bucket->lock);
  }
  ~CLogRef() {
    if (m_rec)
      pthread_mutex_unlock(&m_bucket->lock);
  }
  LOGREC* operator->() const { return m_rec; }
  LOGREC* Get() const        { return m_rec; }
  explicit operator bool() const { return m_rec != nullptr; }
  CLogRef(const CLogRef&) = delete;
  CLogRef& operator=(const CLogRef&) = delete;

private:
  BUCKET* m_bucket;
  LOGREC* m_rec = nullptr;
};

void EnsureInitialized() {
  if (!s_initialized.load(std::memory_order_acquire))
    YLogInitialize();
}

void CopyName(char* dest, const char* source, size_t size) {
  YStrCopy(dest, source, size);
  for (char* p = dest; *p; ++p)
    if (*p == '\\')
      *p = '/';
}

int ProgramDirectory(char* buffer, size_t size) {
  ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
  if (n <= 0)
    return 0;
  buffer[n] = 0;
  char* slash = strrchr(buffer, '/');
  if (!slash)
    return 0;
  slash[1] = 0;
  return 1;
}

int OpenFile(const char* name, uint32_t flags) {
  char path[kMaxPath];
  path[0] = 0;
  if (name[0] != '/') {
    pthread_mutex_lock(&s_dirLock);
    YStrCopy(path, s_directory, sizeof path);
    pthread_mutex_unlock(&s_dirLock);
    if (!path[0] && !ProgramDirectory(path, sizeof path))
      path[0] = 0;
  }
  if (strlen(path) + strlen(name) >= sizeof path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  YStrAppend(path, name, sizeof path);
  YLogCreatePath(path);
  int mode = O_WRONLY | O_CREAT | O_CLOEXEC | ((flags & YLOG_APPEND) ? O_APPEND : O_TRUNC);
  return open(path, mode, 0644);
}

// Opens the file of a lazily opened log; a log whose file cannot be opened loses its name and
// keeps buffering without a file.
int EnsureOpen(LOGREC* rec) {
  if (rec->fd >= 0 || !rec->name[0])
    return 1;
  rec->fd = OpenFile(rec->name, rec->flags);
  if (rec->fd >= 0)
    return 1;
  rec->name[0] = 0;
  return 0;
}

void WriteOut(LOGREC* rec) {
  const char* p = rec->buffer;
  size_t      left = rec->length;
  while (rec->fd >= 0 && left) {
    ssize_t n = write(rec->fd, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;   // a full disk loses the buffer rather than stopping the caller
    p += n;
    left -= size_t(n);
  }
  rec->length = 0;
  rec->committed = 0;
}

void FreeRecord(LOGREC* rec) {
  WriteOut(rec);
  if (rec->fd >= 0)
    close(rec->fd);
  munmap(rec, sizeof(LOGREC));
}

// ---- line parts ------------------------------------------------------------------------------

size_t TimeStamp(char* out) {
  timespec mono;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &mono);
  uint64_t tick = uint64_t(mono.tv_sec) * 1000 + uint64_t(mono.tv_nsec) / 1000000 + 1;
  if (t_stamp.tick != tick) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    int n = snprintf(t_stamp.text, sizeof t_stamp.text, "%u/%u %02u:%02u:%02u.%03u  ",
                     unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour),
                     unsigned(local.tm_min), unsigned(local.tm_sec), unsigned(now.tv_nsec / 1000000));
    t_stamp.length = n > 0 ? size_t(n) : 0;
    t_stamp.tick = tick;
  }
  memcpy(out, t_stamp.text, t_stamp.length);
  return t_stamp.length;
}

size_t IndentOf(const LOGREC* rec) {
  int indent = rec->indent;
  return size_t(indent < 0 ? 0 : indent > YLOG_MAX_INDENT ? YLOG_MAX_INDENT : indent);
}

// Stamp and indent at p; their width.
size_t LinePrefix(const LOGREC* rec, char* p) {
  size_t n = rec->timeStamps ? TimeStamp(p) : 0;
  size_t indent = IndentOf(rec);
  memset(p + n, ' ', indent);
  return n + indent;
}

// The text from `from` to the buffered end goes to the debugger output. The buffer always has
// a byte to spare behind a line or dump (at most 0xBFFF + 16 KB bytes are buffered).
void Echo(LOGREC* rec, size_t from) {
  if (!s_echo.load(std::memory_order_relaxed))
    return;
  rec->buffer[rec->length] = 0;
  YDebugOutput(rec->buffer + from);
}

void Commit(LOGREC* rec, size_t from) {
  Echo(rec, from);
  rec->committed = rec->length;
  if (rec->length > YLOG_WRITE_MARK)
    WriteOut(rec);
}

// Most log formats hold only %s, %d, %u, %x, %c and %% without flags, width or length. Those
// are formatted here, with the results printf would give; every other format goes to
// YStrVPrintf. Formatting through vsnprintf costs more than the rest of a line.
int IsPlainFormat(const char* format) {
  for (const char* p = format; *p; ++p) {
    if (*p != '%')
      continue;
    char c = *++p;
    if (c != 's' && c != 'd' && c != 'u' && c != 'c' && c != 'x' && c != '%')
      return 0;
  }
  return 1;
}

// Appends at most room - 1 characters and a terminator; the characters appended.
class CPlainOut {
public:
  CPlainOut(char* out, size_t room) : m_out(out), m_left(room - 1) {}
  void Put(const char* text, size_t n) {
    if (n > m_left)
      n = m_left;
    memcpy(m_out + m_used, text, n);
    m_used += n;
    m_left -= n;
  }
  size_t Finish() {
    m_out[m_used] = 0;
    return m_used;
  }

private:
  char*  m_out;
  size_t m_left;
  size_t m_used = 0;
};

size_t PlainPrintf(char* out, size_t room, const char* format, va_list args) {
  CPlainOut o(out, room);
  const char* p = format;
  for (;;) {
    const char* pct = p;
    while (*pct && *pct != '%')
      ++pct;
    o.Put(p, size_t(pct - p));
    if (!*pct)
      break;
    p = pct + 2;
    char     digits[16];
    char*    end = digits + sizeof digits;
    char*    d = end;
    unsigned u;
    switch (pct[1]) {
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s)
          s = "(null)";
        o.Put(s, strlen(s));
        continue;
      }
      case 'c': {
        char c = char(va_arg(args, int));
        o.Put(&c, 1);
        continue;
      }
      case '%':
        o.Put("%", 1);
        continue;
      case 'd': {
        int v = va_arg(args, int);
        u = v < 0 ? 0u - unsigned(v) : unsigned(v);
        do
          *--d = char('0' + u % 10);
        while (u /= 10);
        if (v < 0)
          *--d = '-';
        break;
      }
      case 'u':
        u = va_arg(args, unsigned);
        do
          *--d = char('0' + u % 10);
        while (u /= 10);
        break;
      default:   // 'x'
        u = va_arg(args, unsigned);
        do
          *--d = "0123456789abcdef"[u & 15];
        while (u >>= 4);
        break;
    }
    o.Put(d, size_t(end - d));
  }
  return o.Finish();
}

void WriteLine(LOGREC* rec, int provisional, const char* format, va_list args) {
  if (provisional)
    rec->length = rec->committed;
  if (!EnsureOpen(rec))
    return;
  if (rec->length > YLOG_WRITE_MARK)
    WriteOut(rec);   // what an earlier provisional line left may not leave room for a line
  size_t start = rec->length;
  char*  p = rec->buffer + start;
  size_t prefix = LinePrefix(rec, p);
  p += prefix;
  // Room for the text and its terminator, leaving CR LF within the line limit.
  size_t room = YLOG_MAX_LINE - 2 - prefix + 1;
  size_t text = IsPlainFormat(format) ? PlainPrintf(p, room, format, args)
                                      : YStrVPrintf(p, room, format, args);
  p += text < room ? text : room - 1;
  *p++ = '\r';
  *p++ = '\n';
  rec->length = size_t(p - rec->buffer);
  if (!provisional)
    Commit(rec, start);
}

char* PutHex(char* p, uint32_t value, int minDigits) {
  static const char kHex[] = "0123456789abcdef";
  int digits = minDigits;
  while (digits < 8 && (value >> (4 * digits)))
    ++digits;
  for (int i = digits - 1; i >= 0; --i)
    *p++ = kHex[(value >> (4 * i)) & 15];
  return p;
}

// One dump line of up to 8 bytes; its width.
size_t DumpLine(char* out, size_t prefix, size_t offset, const uint8_t* data, size_t count) {
  char* p = out;
  memset(p, ' ', prefix);
  p += prefix;
  p = PutHex(p, uint32_t(offset), 4);
  *p++ = ':';
  *p++ = ' ';
  for (size_t i = 0; i < 8; ++i) {
    if (i < count) {
      p = PutHex(p, data[i], 2);
      *p++ = ' ';
    } else {
      memcpy(p, "   ", 3);
      p += 3;
    }
    if (i % 4 == 3) {
      *p++ = ' ';
      *p++ = ' ';
    }
  }
  for (size_t i = 0; i < count; ++i) {
    uint8_t c = data[i];
    *p++ = (c >= 32 && c <= 126) ? char(c) : c == 0 ? ' ' : '.';
    if (i == 3)
      *p++ = ' ';
  }
  *p++ = '\r';
  *p++ = '\n';
  return size_t(p - out);
}

void WriteDump(LOGREC* rec, const uint8_t* data, size_t length) {
  if (!EnsureOpen(rec))
    return;
  if (rec->length > YLOG_WRITE_MARK)
    WriteOut(rec);
  size_t start = rec->length;
  char   stamp[kStampChars];
  size_t prefix = (rec->timeStamps ? TimeStamp(stamp) : 0) + IndentOf(rec);
  // Widest line: prefix, 8 hex digits of offset, ": ", 8 * 3 + 4 hex column, 9 characters, CR LF.
  size_t widest = prefix + 8 + 2 + 28 + 9 + 2;
  for (size_t offset = 0; offset < length; offset += 8) {
    if (rec->length - start + widest > YLOG_MAX_LINE)
      break;   // the rest of an oversized dump is cut
    size_t count = length - offset < 8 ? length - offset : 8;
    rec->length += DumpLine(rec->buffer + rec->length, prefix, offset, data + offset, count);
  }
  Commit(rec, start);
}

}  // namespace

// ---- module life -----------------------------------------------------------------------------

void YLogInitialize() { s_initialized.store(1, std::memory_order_release); }

int YLogIsInitialized() { return s_initialized.load(std::memory_order_acquire); }

void YLogDestroy() {
  YLogFlushAll();
  for (BUCKET& bucket : s_buckets) {
    for (;;) {
      pthread_mutex_lock(&bucket.lock);
      LOGREC* rec = bucket.head;
      if (rec)
        bucket.head = rec->next;
      pthread_mutex_unlock(&bucket.lock);
      if (!rec)
        break;
      char name[YLOG_MAX_NAME];
      YStrCopy(name, rec->name, sizeof name);
      FreeRecord(rec);
      YErrReportLeakedHandle("HYLOG", name[0] ? name : nullptr);
    }
  }
  s_initialized.store(0, std::memory_order_release);
}

// ---- logs ------------------------------------------------------------------------------------

int YLogCreate(const char* filename, uint32_t flags, HYLOG* log) {
  YPARAMCHECK(filename, "filename");
  YPARAMCHECK((flags & YLOG_NOFILE) || *filename, "*filename");
  YPARAMCHECK(log, "log");
  *log = 0;
  EnsureInitialized();
  if (flags & YLOG_NOFILE) {
    filename = "";
    flags &= ~YLOG_OPENNOW;
  }
  if (strlen(filename) >= YLOG_MAX_NAME)
    return YErrSetLastError(206);   // name too long
  char name[YLOG_MAX_NAME];
  CopyName(name, filename, sizeof name);

  int fd = -1;
  if (flags & YLOG_OPENNOW) {
    fd = OpenFile(name, flags);
    if (fd < 0)
      return YErrSetLastError(YErrFromErrno(errno));
  }
  void* mem = mmap(nullptr, sizeof(LOGREC), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    if (fd >= 0)
      close(fd);
    return YErrSetLastError(YERR_NOT_ENOUGH_MEMORY);
  }
  LOGREC* rec = static_cast<LOGREC*>(mem);   // mapped pages are zero
  HYLOG handle;
  do
    handle = s_nextHandle.fetch_add(1);
  while (!handle);
  rec->handle = handle;
  YStrCopy(rec->name, name, sizeof rec->name);
  rec->fd = fd;
  rec->flags = flags;
  rec->timeStamps = 1;

  BUCKET& bucket = s_buckets[handle & (kBuckets - 1)];
  pthread_mutex_lock(&bucket.lock);
  rec->next = bucket.head;
  bucket.head = rec;
  pthread_mutex_unlock(&bucket.lock);
  *log = handle;
  return 1;
}

void YLogClose(HYLOG log) {
  if (!YLogIsInitialized() || !log)
    return;
  BUCKET& bucket = s_buckets[log & (kBuckets - 1)];
  pthread_mutex_lock(&bucket.lock);
  LOGREC** link = &bucket.head;
  while (*link && (*link)->handle != log)
    link = &(*link)->next;
  LOGREC* rec = *link;
  if (rec)
    *link = rec->next;
  pthread_mutex_unlock(&bucket.lock);
  if (rec)
    FreeRecord(rec);
}

void YLogVWrite(HYLOG log, const char* format, va_list args) {
  CLogRef rec(log);
  if (rec && format)
    WriteLine(rec.Get(), 0, format, args);
}

void YLogWrite(HYLOG log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  YLogVWrite(log, format, args);
  va_end(args);
}

void YLogWriteProvisional(HYLOG log, const char* format, ...) {
  CLogRef rec(log);
  if (!rec || !format)
    return;
  va_list args;
  va_start(args, format);
  WriteLine(rec.Get(), 1, format, args);
  va_end(args);
}

void YLogDump(HYLOG log, const void* data, size_t length) {
  CLogRef rec(log);
  if (rec && (data || !length))
    WriteDump(rec.Get(), static_cast<const uint8_t*>(data), length);
}

int YLogSetIndent(HYLOG log, int indent) {
  CLogRef rec(log);
  if (!rec)
    return 0;
  int previous = rec->indent;
  rec->indent = indent;
  return previous;
}

int YLogAddIndent(HYLOG log, int change) {
  CLogRef rec(log);
  if (!rec)
    return 0;
  int previous = rec->indent;
  rec->indent = previous + change;
  return previous;
}

void YLogSetTimeStamps(HYLOG log, int on) {
  CLogRef rec(log);
  if (rec)
    rec->timeStamps = on != 0;
}

void YLogFlush(HYLOG log) {
  CLogRef rec(log);
  if (rec)
    WriteOut(rec.Get());
}

void YLogFlushAll() {
  for (BUCKET& bucket : s_buckets) {
    pthread_mutex_lock(&bucket.lock);
    for (LOGREC* rec = bucket.head; rec; rec = rec->next)
      WriteOut(rec);
    pthread_mutex_unlock(&bucket.lock);
  }
}

// ---- folders ---------------------------------------------------------------------------------

void YLogSetDirectory(const char* directory) {
  if (!directory)
    directory = "";
  size_t n = strlen(directory);
  if (n + 2 > YLOG_MAX_NAME)
    return;   // too long to be kept whole
  pthread_mutex_lock(&s_dirLock);
  CopyName(s_directory, directory, sizeof s_directory);
  if (n && s_directory[n - 1] != '/')
    YStrAppend(s_directory, "/", sizeof s_directory);
  pthread_mutex_unlock(&s_dirLock);
}

void YLogGetDirectory(char* buffer, size_t size) {
  if (!buffer || !size)
    return;
  pthread_mutex_lock(&s_dirLock);
  YStrCopy(buffer, s_directory, size);
  pthread_mutex_unlock(&s_dirLock);
}

int YLogCreatePath(const char* path) {
  YPARAMCHECK(path, "path");
  char dir[kMaxPath];
  if (strlen(path) >= sizeof dir)
    return YErrSetLastError(206);
  CopyName(dir, path, sizeof dir);
  char* last = strrchr(dir, '/');
  if (!last)
    return 1;   // no directory part
  last[1] = 0;
  for (char* p = dir + 1; *p; ++p) {   // the root "/" exists
    if (*p != '/')
      continue;
    *p = 0;
    int ok = mkdir(dir, 0755) == 0 || errno == EEXIST;
    *p = '/';
    if (!ok)
      return YErrSetLastError(YErrFromErrno(errno));
  }
  struct stat st;
  if (stat(dir, &st) != 0)
    return YErrSetLastError(YErrFromErrno(errno));
  if (!S_ISDIR(st.st_mode))
    return YErrSetLastError(YErrFromErrno(ENOTDIR));
  return 1;
}

// ---- library option 5 ------------------------------------------------------------------------

void YLogSetDebugOutput(int on) { s_echo.store(on != 0); }

int YLogGetDebugOutput() { return s_echo.load(); }
