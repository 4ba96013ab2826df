// System services over POSIX: shared objects under /dev/shm for named events and shared memory,
// posix_spawnp for the browser, nice values for thread priorities.
#include "Os/OSSystem.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <strings.h>

// Gives the engine machine queries, sleeping, named events, shared memory, browser launch and
// thread settings through POSIX calls. Named events and shared memory turn the caller's name into
// a shared-object path, can try an exclusive create first, and leave the unlink to the side that
// created the object. OsOpenUrl decodes and filters an address, then hands it to an installed
// spawn callback or to SpawnBrowser. The callbacks and inactive-sleep settings are atomics, so
// threads can set and read them without a lock. OsSharedMemory reports success as 0, while the
// free functions that report success use 1.
extern char** environ;

// The created flag marks the side that owns the shared name, and only that side unlinks it on
// close. The name is kept in its converted form, leading slash included, ready for shm_unlink.
struct OsNamedEvent {
  YEvent    event{1, 0};
  int       created;
  char      name[256];
};

namespace {

// ---- constants -------------------------------------------------------------------------------
const char* s_osTypeNames[] = {
  "Unknown", "Win95", "Win95OSR2", "Win98", "Win98SE", "WinME", "WinNT4", "Win2000", "WinXP",
  "MacOS9", "MacOSX", "Linux",
};

// Nice values run opposite to priorities: 15 maps to -20, the most favoured, and -15 maps to 19.
struct PRIORITYNICE {
  int       priority;
  int       nice;
};
// OsSetThreadPriority accepts only the priorities listed here. Row order matters to
// OsGetThreadPriority, where the earlier row wins a tie.
const PRIORITYNICE s_priorities[] = {
  {-15, 19}, {-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}, {15, -20},
};

constexpr uint32_t s_mxcsrMaskAll  = 0x1F80;   // every exception masked, round to nearest
constexpr uint16_t s_x87MaskAll    = 0x037F;   // every exception masked, round to nearest, 64-bit

// ---- state -----------------------------------------------------------------------------------
std::atomic<int>                s_sleepWhenInactive{1};
std::atomic<uint32_t>           s_inactiveSleepMs{0};
// Null selects SpawnBrowser.
std::atomic<OSURLSPAWNPROC>     s_urlSpawn{nullptr};
// While this is null, OsOpenUrl refuses every address.
std::atomic<OSACTIVEWINDOWPROC> s_activeWindow{nullptr};

// ---- helpers ---------------------------------------------------------------------------------
int FailErrno(int err) { return YErrSetLastError(YErrFromErrno(err)); }

// "/" and the name, whose own slashes the system does not allow.
bool SharedName(const char* name, char* buffer, size_t size) {
  size_t length = name ? strlen(name) : 0;
  // The 2 covers the leading slash and the terminator. Null and empty names both arrive here with
  // length 0 and are refused.
  if (!length || length + 2 > size || length > 250)
    return false;
  buffer[0] = '/';
  // The loop runs up to and including length so that the terminator is copied too; "a/b" becomes
  // "/a_b".
  for (size_t i = 0; i <= length; ++i)
    buffer[i + 1] = name[i] == '/' ? '_' : name[i];
  return true;
}

// A character that is not a hex digit counts as 0 rather than as an error.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Decodes %xx escapes into url; a "%" with fewer than two characters after it ends the copy.
size_t DecodeUrl(const char* address, char* url) {
  // The caller's url buffer needs strlen(address) + 1 bytes at most, because an escape shrinks
  // three characters to one and nothing grows.
  size_t out = 0;
  for (const char* p = address; *p;) {
    if (*p != '%') {
      url[out++] = *p++;
      continue;
    }
    // Testing p[1] first keeps p[2] from being read beyond the terminator.
    if (!p[1] || !p[2])
      break;
    // "%2F" gives 2 * 16 + 15 = 47, a slash. "%00" writes a zero byte in mid-string, so the
    // returned length can be larger than strlen(url); OsOpenUrl relies on that difference.
    url[out++] = (char)(HexValue(p[1]) * 16 + HexValue(p[2]));
    p += 3;
  }
  url[out] = 0;
  return out;
}

// Thread body that waits for one child, so that a finished browser launcher does not stay behind
// as a zombie. The pid travels inside the pointer argument, so there is nothing to free.
void* ReapChild(void* param) {
  pid_t pid = (pid_t)(intptr_t)param;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
  return nullptr;
}

int SpawnBrowser(const char* url) {
  char  program[] = "xdg-open";
  char* argv[]    = {program, const_cast<char*>(url), nullptr};
  pid_t pid;
  // posix_spawnp searches PATH and returns an error number instead of setting errno. The url is
  // passed as one argument with no shell in between, so its characters are not expanded.
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
    return 0;
  pthread_t      reaper;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins the reaper, so it starts detached and its resources are released when it ends.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (pthread_create(&reaper, &attr, ReapChild, (void*)(intptr_t)pid) != 0)
    waitpid(pid, nullptr, WNOHANG);
  pthread_attr_destroy(&attr);
  return 1;
}

}  // namespace

// ---- machine ---------------------------------------------------------------------------------

uint32_t OsGetProcessorCount() {
  // sysconf gives -1 when it cannot tell; callers still get at least 1.
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? (uint32_t)count : 1;
}

void OsSleep(uint32_t milliseconds) {
  // Zero gives up the rest of the time slice instead of sleeping.
  if (!milliseconds) {
    sched_yield();
    return;
  }
  // 1500 ms becomes 1 s and 500000000 ns; the nanosecond part has to stay below one second.
  timespec wait = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000};
  // On a signal nanosleep writes the time left back into wait, so the retry sleeps only the
  // remainder.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

int OsGetOsType() { return OsType_Linux; }

void OsGetOsTypeName(char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  int type = OsGetOsType();
  // A type outside the table falls back to entry 0, "Unknown".
  bool named = type >= 0 && (size_t)type < sizeof(s_osTypeNames) / sizeof(s_osTypeNames[0]);
  YStrCopy(buffer, s_osTypeNames[named ? type : 0], size);
}

int OsGetComputerName(char* buffer, uint32_t* size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  char name[256];
  if (gethostname(name, sizeof(name)) != 0)
    return FailErrno(errno);
  // A name cut short by gethostname may lack its terminator, and strlen below needs one.
  name[sizeof(name) - 1] = 0;
  uint32_t length = (uint32_t)strlen(name);
  // On entry *size is the buffer's capacity. If it is too small, *size receives the bytes needed,
  // terminator included, and the buffer is left untouched.
  if (length + 1 > *size) {
    *size = length + 1;
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  }
  // On success *size excludes the terminator, unlike in OsGetUserName: "host" reports 4 here.
  memcpy(buffer, name, length + 1);
  *size = length;
  return 1;
}

int OsGetUserName(char* buffer, uint32_t* size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  // The name returned by getpwuid_r points into this storage, so it must stay in scope until the
  // copy at the end.
  char    storage[1024];
  passwd  entry, *found = nullptr;
  const char* name = nullptr;
  // A missing entry is not an error to getpwuid_r: it returns 0 and leaves found null, hence both
  // tests. The lookup uses the effective user, and USER is only the fallback.
  if (getpwuid_r(geteuid(), &entry, storage, sizeof(storage), &found) == 0 && found)
    name = found->pw_name;
  if (!name)
    name = getenv("USER");
  if (!name)
    return YErrSetLastError(YERR_FILE_NOT_FOUND);
  uint32_t length = (uint32_t)strlen(name);
  if (length + 1 > *size) {
    *size = length + 1;
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  }
  // Here *size counts the terminator, so "anna" reports 5.
  memcpy(buffer, name, length + 1);
  *size = length + 1;
  return 1;
}

uint32_t OsGetTotalPhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  uint64_t bytes = (uint64_t)pages * (uint64_t)pageSize;
  // The total saturates at 32 bits: a machine with 8 GiB reports 0xFFFFFFFF instead of wrapping to
  // 0.
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)bytes;
}

// ---- inactive sleep --------------------------------------------------------------------------

int      OsGetSleepWhenInactive()                { return s_sleepWhenInactive.load(); }
void     OsSetSleepWhenInactive(int sleep)       { s_sleepWhenInactive.store(sleep); }
uint32_t OsGetInactiveSleepMs()                  { return s_inactiveSleepMs.load(); }
void     OsSetInactiveSleepMs(uint32_t ms)       { s_inactiveSleepMs.store(ms); }

// ---- named events ----------------------------------------------------------------------------
// The name lives as a shared object for as long as the event that created it; the event itself
// serves this process.

OsNamedEvent* OsCreateNamedEvent(const char* name) {
  char shared[256];
  if (!SharedName(name, shared, sizeof(shared))) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return nullptr;
  }
  int created = 1;
  // O_EXCL makes creation and the existence test one atomic step, so only one process can become
  // the creator. Mode 0600 limits the object to the same user.
  int fd = shm_open(shared, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    created = 0;
    fd = shm_open(shared, O_RDONLY | O_CLOEXEC, 0);
  }
  if (fd < 0) {
    FailErrno(errno);
    return nullptr;
  }
  // The descriptor has done its work; the name persists until it is unlinked.
  close(fd);
  void* memory = YMemAlloc(sizeof(OsNamedEvent), __FILE__, __LINE__, YMEM_ZEROFILL);
  OsNamedEvent* event = new (memory) OsNamedEvent();
  event->created = created;
  YStrCopy(event->name, shared, sizeof(event->name));
  // An existing name still yields a valid event, so callers tell the two cases apart by the last
  // error, not by the pointer.
  YErrSetLastError(created ? 0 : YERR_ALREADY_EXISTS);
  return event;
}

void OsCloseNamedEvent(OsNamedEvent* event) {
  if (!event)
    return;
  if (event->created)
    shm_unlink(event->name);
  // The event was built by placement new in YMemAlloc memory, so the destructor is called by hand
  // before the block is released.
  event->~OsNamedEvent();
  YMEMFREE(event);
}

YHANDLE OsNamedEventHandle(OsNamedEvent* event) { return event ? event->event.Handle() : nullptr; }

int OsNamedEventExists(const char* name) {
  char shared[256];
  if (!SharedName(name, shared, sizeof(shared)))
    return 0;
  // Probes by trying to create the name. Success means it was free, and the probe's own object is
  // removed at once; only EEXIST counts as existing, so other failures report 0.
  int fd = shm_open(shared, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    shm_unlink(shared);
    return 0;
  }
  return errno == EEXIST;
}

// ---- shared memory ---------------------------------------------------------------------------

OsSharedMemory::OsSharedMemory() : m_view(nullptr), m_size(0), m_handle(-1), m_created(0), m_name{} {}

OsSharedMemory::~OsSharedMemory() { Close(); }

int OsSharedMemory::Open(const char* name, uint32_t size, uint32_t mode) {
  // Reopening drops the previous mapping first, even if the new open then fails.
  Close();
  char shared[256];
  if (mode > OS_SHMEM_OPEN_READ || !SharedName(name, shared, sizeof(shared)))
    return 1;
  int fd = -1, created = 0;
  // OS_SHMEM_CREATE stops if the name is taken, OS_SHMEM_OPEN_ALWAYS falls through to a plain
  // open, and the remaining modes go straight to that open.
  if (mode == OS_SHMEM_CREATE || mode == OS_SHMEM_OPEN_ALWAYS) {
    fd = shm_open(shared, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    created = fd >= 0;
  }
  if (fd < 0 && mode != OS_SHMEM_CREATE)
    fd = shm_open(shared, (mode == OS_SHMEM_OPEN_READ ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
  if (fd < 0)
    return FailErrno(errno), 1;
  struct stat st;
  // A new object starts at zero bytes and must be sized before mapping. For an existing one the
  // size argument is ignored and its own length is mapped.
  bool sized = !created || (size && ftruncate(fd, size) == 0);
  if (!sized || fstat(fd, &st) != 0 || st.st_size <= 0) {
    // A failed open removes the name only if this call made it, so another owner's object stays in
    // place.
    if (created)
      shm_unlink(shared);
    close(fd);
    return 1;
  }
  int   protection = mode == OS_SHMEM_OPEN_READ ? PROT_READ : PROT_READ | PROT_WRITE;
  void* view = mmap(nullptr, (size_t)st.st_size, protection, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    if (created)
      shm_unlink(shared);
    close(fd);
    return 1;
  }
  m_view    = view;
  m_size    = (size_t)st.st_size;
  m_handle  = fd;
  m_created = created;
  YStrCopy(m_name, shared, sizeof(m_name));
  return 0;
}

int OsSharedMemory::Protect(uint32_t mode) {
  if (!m_view || !m_size || mode > 1)
    return 1;
  // Write access cannot be added to a view opened with OS_SHMEM_OPEN_READ: its descriptor is
  // read-only, so mprotect fails and this returns 1.
  return mprotect(m_view, m_size, mode ? PROT_READ | PROT_WRITE : PROT_READ) == 0 ? 0 : 1;
}

void OsSharedMemory::Close() {
  if (m_view)
    munmap(m_view, m_size);
  if (m_handle >= 0)
    close(m_handle);
  // Unlinking removes just the name; processes that already mapped the object keep their views.
  if (m_created)
    shm_unlink(m_name);
  // Back to the constructed state, so a second Close, or the destructor after Close, does nothing.
  m_view    = nullptr;
  m_size    = 0;
  m_handle  = -1;
  m_created = 0;
  m_name[0] = 0;
}

// ---- browser ---------------------------------------------------------------------------------

int OsOpenUrl(const char* address) {
  // The length limit also guarantees that the decoded text fits url.
  if (!address || !*address || strlen(address) >= OS_URL_MAXCHARS)
    return 0;
  OSACTIVEWINDOWPROC active = s_activeWindow.load();
  if (!active || !active())
    return 0;
  char   url[OS_URL_MAXCHARS];
  size_t length = DecodeUrl(address, url);
  // Only web addresses go to the browser: other schemes can start programs.
  if (strlen(url) != length)
    return 0;
  // The test runs on the decoded text, the same string the browser receives, and ignores case.
  if (strncasecmp(url, "http://", 7) && strncasecmp(url, "https://", 8))
    return 0;
  OSURLSPAWNPROC spawn = s_urlSpawn.load();
  return (spawn ? spawn : SpawnBrowser)(url) ? 1 : 0;
}

void OsSetUrlSpawnProc(OSURLSPAWNPROC proc)         { s_urlSpawn.store(proc); }
void OsSetActiveWindowProc(OSACTIVEWINDOWPROC proc) { s_activeWindow.store(proc); }
OSACTIVEWINDOWPROC OsGetActiveWindowProc()          { return s_activeWindow.load(); }

// ---- processor and thread settings -----------------------------------------------------------

void OsSetFpuControl() {
  feclearexcept(FE_ALL_EXCEPT);
  // Replaces the whole SSE control register of the calling thread; the x87 unit has its own
  // control word, loaded separately below.
  _mm_setcsr(s_mxcsrMaskAll);
  uint16_t control = s_x87MaskAll;
  __asm__ __volatile__("fldcw %0" : : "m"(control));
}

int OsGetThreadPriority() {
  // -1 is also a legal nice value, so errno has to be cleared first to tell it from a failure.
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, (id_t)gettid());
  if (nice == -1 && errno) {
    FailErrno(errno);
    return OS_PRIORITY_ERROR;
  }
  const PRIORITYNICE* best = &s_priorities[0];
  // Picks the nearest nice value: 7 is 2 away from 5 and 3 away from 10, so it reads as -1. At -15
  // the rows for -10 and -20 tie, and the earlier one gives 2.
  for (const PRIORITYNICE& map : s_priorities)
    if (abs(map.nice - nice) < abs(best->nice - nice))
      best = &map;
  return best->priority;
}

int OsSetThreadPriority(int priority) {
  for (const PRIORITYNICE& map : s_priorities) {
    if (map.priority != priority)
      continue;
    // On Linux nice values belong to single threads, so the thread id limits the change to the
    // caller. Negative values usually need extra privilege.
    if (setpriority(PRIO_PROCESS, (id_t)gettid(), map.nice) != 0)
      return FailErrno(errno);
    return 1;
  }
  return YErrSetLastError(YERR_INVALID_PARAMETER);
}

void OsSetThreadName(const char* name) {
  // Linux accepts at most 16 bytes for a thread name, terminator included, and rejects longer
  // ones.
  char shown[16];
  YStrCopy(shown, name ? name : "", sizeof shown);
  pthread_setname_np(pthread_self(), shown);
}

// ---- debugger output and beep ----------------------------------------------------------------

void OsOutputDebugString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  OsOutputDebugStringV(format, args);
  va_end(args);
}

void OsOutputDebugStringV(const char* format, va_list args) {
  YPARAMCHECK(format, "format");
  char text[OS_DEBUGSTRING_BYTES];
  YStrVPrintf(text, sizeof(text), format, args);
  text[sizeof(text) - 1] = 0;
  YDebugOutput(text);
}

void OsBeep(uint32_t frequency, uint32_t duration) {
  (void)frequency;
  (void)duration;
  // The bell goes out only to a terminal, which keeps the control character out of redirected
  // logs.
  if (isatty(STDERR_FILENO))
    (void)!write(STDERR_FILENO, "\a", 1);
}
