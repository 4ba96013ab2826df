/*
 * Checks the system layer against the running Linux machine: machine facts, debug output, shared
 * memory, named events, opening of web addresses, floating-point control and thread priority.
 * Where an effect would leave the process, a test installs a hook that records the call in one of
 * the globals below and removes it at the end. Hooks, floating-point registers and kernel names
 * outlive a test, so each test restores or closes what it changed.
 */
#include "Os/OSSystem.h"

#include "TestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string              g_debugText;
std::vector<std::string> g_spawned;
// Answer of the ActiveWindow hook; the URL test sets it to 0 to play an application without an
// active window, then back to 1.
int                      g_active = 1;

void CaptureDebug(const char* text) { g_debugText = text; }
// Returns 1 for a successful launch but starts nothing, so no browser opens during the test.
int  RecordSpawn(const char* url)   { g_spawned.push_back(url); return 1; }
int  ActiveWindow()                 { return g_active; }

// Names of shared memory and events are visible to other processes; the process id keeps two runs
// at the same time apart.
std::string UniqueName(const char* tag) { return std::string("QorTest_") + tag + "_" + std::to_string(getpid()); }

}  // namespace

TEST(OSSystem, MachineFacts) {
  EXPECT_GE(OsGetProcessorCount(), 1u);
  EXPECT_EQ(OsGetOsType(), 11);
  char name[16];
  OsGetOsTypeName(name, sizeof(name));
  EXPECT_STREQ(name, "Linux");
  // The size includes the terminator: 3 leaves room for two letters, so "Linux" is cut to "Li".
  OsGetOsTypeName(name, 3);
  EXPECT_STREQ(name, "Li");
  uint64_t real = (uint64_t)sysconf(_SC_PHYS_PAGES) * (uint64_t)sysconf(_SC_PAGESIZE);
  uint32_t memory = OsGetTotalPhysicalMemory();
  EXPECT_NE(memory, 0u);
  if (real > 0xFFFFFFFFull) {
    EXPECT_EQ(memory, 0xFFFFFFFFu);   // saturates, never wraps to a small figure
  } else {
    EXPECT_EQ(memory, real);
  }
  char host[256];
  // The size goes in as capacity and comes back as length without the terminator. When the buffer
  // is too small it becomes the capacity needed: a host named "box" gives 3 on success and 4 on
  // failure.
  uint32_t size = sizeof(host);
  ASSERT_TRUE(OsGetComputerName(host, &size));
  EXPECT_EQ(size, strlen(host));
  EXPECT_GT(size, 0u);
  uint32_t tiny = 1;
  EXPECT_FALSE(OsGetComputerName(host, &tiny));
  EXPECT_EQ(tiny, size + 1);
  char user[256];
  size = sizeof(user);
  EXPECT_TRUE(OsGetUserName(user, &size));
  // Unlike the computer name, the user name's size counts the terminator.
  EXPECT_EQ(size, strlen(user) + 1);
  EXPECT_TRUE(OsGetSleepWhenInactive());
  EXPECT_EQ(OsGetInactiveSleepMs(), 0u);
  OsSleep(0);
  OsSleep(1);
  OsBeep(440, 10);
}

TEST(OSSystem, DebugOutputIsCutTo255) {
  YDebugSetOutputHook(CaptureDebug);
  // 45 characters over the limit; the short text that follows shows that nothing of the long one
  // remains.
  std::string longText(300, 'x');
  OsOutputDebugString("%s", longText.c_str());
  EXPECT_EQ(g_debugText, std::string(255, 'x'));
  OsOutputDebugString("value %d", 42);
  EXPECT_EQ(g_debugText, "value 42");
  YDebugSetOutputHook(nullptr);
}

// Open and Protect answer 0 for success and 1 for failure. The objects share one name and build on
// each other's state, so the order of the steps matters.
TEST(OSSystem, SharedMemoryModes) {
  std::string name = UniqueName("shm");
  OsSharedMemory created, second, opened, reader, missing;
  ASSERT_EQ(created.Open(name.c_str(), 200, OS_SHMEM_CREATE), 0);
  EXPECT_EQ(created.m_size, 200u);
  struct stat st;
  ASSERT_EQ(fstat(created.m_handle, &st), 0);
  // Only the owner may read or write the block.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(second.Open(name.c_str(), 200, OS_SHMEM_CREATE), 1);   // the name exists
  EXPECT_EQ(second.m_view, nullptr);
  ASSERT_EQ(opened.Open(name.c_str(), 0, OS_SHMEM_OPEN_ALWAYS), 0);
  EXPECT_EQ(opened.m_size, 200u);                                  // the real size, not 0
  // Eight bytes are the seven letters and the terminator; reading them through the other objects
  // proves that the views share memory.
  memcpy(created.m_view, "session", 8);
  EXPECT_STREQ((const char*)opened.m_view, "session");
  ASSERT_EQ(reader.Open(name.c_str(), 0, OS_SHMEM_OPEN_READ), 0);
  EXPECT_STREQ((const char*)reader.m_view, "session");
  EXPECT_EQ(reader.Protect(1), 1);   // opened for reading only
  EXPECT_EQ(reader.Protect(0), 0);
  EXPECT_EQ(reader.Protect(2), 1);
  EXPECT_EQ(missing.Open((name + "x").c_str(), 0, OS_SHMEM_OPEN_WRITE), 1);
  EXPECT_EQ(missing.Open(name.c_str(), 0, 4), 1);
  EXPECT_EQ(missing.Protect(0), 1);  // not open
  EXPECT_EQ(missing.Open((name + "z").c_str(), 0, OS_SHMEM_CREATE), 1);   // nothing to map
  // The failed create above must not leave an empty block under this name.
  EXPECT_EQ(missing.Open((name + "z").c_str(), 0, OS_SHMEM_OPEN_WRITE), 1);
  opened.Close();
  // A second Close on the same object must do nothing.
  opened.Close();
  created.Close();   // the creator removes the name
  EXPECT_EQ(second.Open(name.c_str(), 0, OS_SHMEM_OPEN_WRITE), 1);
  // With the name gone, the same mode that attached to the existing block above now creates one,
  // and so needs a real size.
  EXPECT_EQ(second.Open(name.c_str(), 64, OS_SHMEM_OPEN_ALWAYS), 0);
  EXPECT_EQ(second.m_size, 64u);
}

TEST(OSSystem, NamedEventsAreSeenByName) {
  std::string name = UniqueName("evt");
  EXPECT_FALSE(OsNamedEventExists(name.c_str()));
  EXPECT_FALSE(OsNamedEventExists(name.c_str()));   // the probe leaves nothing behind
  OsNamedEvent* event = OsCreateNamedEvent(name.c_str());
  ASSERT_NE(event, nullptr);
  EXPECT_NE(OsNamedEventHandle(event), nullptr);
  EXPECT_TRUE(OsNamedEventExists(name.c_str()));
  OsNamedEvent* again = OsCreateNamedEvent(name.c_str());
  ASSERT_NE(again, nullptr);
  // Creating an existing event still returns a usable handle; only the last error tells that it
  // was there before. The name lasts until both handles are closed.
  EXPECT_EQ(YErrGetLastError(), YERR_ALREADY_EXISTS);
  OsCloseNamedEvent(again);
  EXPECT_TRUE(OsNamedEventExists(name.c_str()));
  OsCloseNamedEvent(event);
  EXPECT_FALSE(OsNamedEventExists(name.c_str()));
  EXPECT_EQ(OsCreateNamedEvent(""), nullptr);
}

TEST(OSSystem, OpenUrlDecodesAndAcceptsOnlyWebAddresses) {
  OsSetUrlSpawnProc(RecordSpawn);
  OsSetActiveWindowProc(ActiveWindow);
  struct { std::string address; int result; const char* spawned; } rows[] = {
    {"http://example.com/%41", 1, "http://example.com/A"},
    {"http://example.com/a%4", 1, "http://example.com/a"},
    {"http://example.com/b%", 1, "http://example.com/b"},
    {"https://example.com/%7e%7E", 1, "https://example.com/~~"},
    {"HTTP://example.com/", 1, "HTTP://example.com/"},
    {"http%3a//example.com/", 1, "http://example.com/"},
    {"http://example.com/%zz", 1, nullptr},             // non-digits count 0: a NUL byte
    {"http://example.com/%00evil", 0, nullptr},
    {"file:///etc/passwd", 0, nullptr},
    {"javascript:alert(1)", 0, nullptr},
    {"xdg-open", 0, nullptr},
    {"", 0, nullptr},
    {"http://x/" + std::string(1024 - 9, 'a'), 0, nullptr},
    {"http://x/" + std::string(1023 - 9, 'a'), 1, nullptr},
  };
  rows[6].result = 0;   // "%zz" decodes to byte 0
  for (const auto& row : rows) {
    g_spawned.clear();
    EXPECT_EQ(OsOpenUrl(row.address.c_str()), row.result) << row.address;
    // The result doubles as the expected number of launches: a refused address must never reach
    // the hook.
    EXPECT_EQ(g_spawned.size(), (size_t)row.result) << row.address;
    if (row.spawned && !g_spawned.empty()) {
      EXPECT_EQ(g_spawned[0], row.spawned);
    }
  }
  EXPECT_EQ(OsOpenUrl(nullptr), 0);
  g_active = 0;
  EXPECT_EQ(OsOpenUrl("http://example.com/"), 0);
  g_active = 1;
  // With no hook to ask, the window counts as inactive and the address is refused.
  OsSetActiveWindowProc(nullptr);
  EXPECT_EQ(OsOpenUrl("http://example.com/"), 0);
  OsSetUrlSpawnProc(nullptr);
}

TEST(OSSystem, FpuControlMasksEverythingAndRoundsToNearest) {
  uint32_t savedCsr = _mm_getcsr();
  uint16_t savedCw;
  __asm__ __volatile__("fnstcw %0" : "=m"(savedCw));
  // Starts from the opposite of the wanted state, so that a call that did nothing would be
  // noticed.
  _mm_setcsr(0x6000);   // unmasked, round toward zero
  OsSetFpuControl();
  // Leaves out the six sticky status flags. 0x1F80 is all six exceptions masked, rounding to
  // nearest, and denormals not flushed to zero.
  EXPECT_EQ(_mm_getcsr() & 0xFFC0, 0x1F80u);
  uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  // Compares the x87 rounding bits and the six exception masks; the precision bits are not
  // checked.
  EXPECT_EQ(cw & 0x0C3F, 0x003F);
  // Volatile keeps the compiler from folding the division, so it really runs under the new
  // settings.
  volatile float zero = 0.0f;
  volatile float inf = 1.0f / zero;   // masked: no trap
  EXPECT_TRUE(__builtin_isinf(inf));
  _mm_setcsr(savedCsr);
  __asm__ __volatile__("fldcw %0" : : "m"(savedCw));
}

TEST(OSSystem, ThreadPriorityMapsToNiceValues) {
  // The priorities are nice values from 0; a run started under `nice` has no such thread.
  if (getpriority(PRIO_PROCESS, 0) != 0)
    GTEST_SKIP() << "the test runs at a nice value other than 0";
  // On Linux the nice value belongs to the thread, and raising a lowered priority may be refused,
  // so a thread that ends with the test takes the change.
  std::thread worker([] {
    EXPECT_EQ(OsGetThreadPriority(), 0);
    EXPECT_TRUE(OsSetThreadPriority(-1));
    EXPECT_EQ(OsGetThreadPriority(), -1);
    EXPECT_TRUE(OsSetThreadPriority(-15));
    EXPECT_EQ(OsGetThreadPriority(), -15);
    // A value outside the accepted set is refused with an error, not clamped to the nearest one.
    EXPECT_FALSE(OsSetThreadPriority(7));
    EXPECT_EQ(YErrGetLastError(), YERR_INVALID_PARAMETER);
    // Raising needs a privilege: either it works or the failure is reported.
    int raised = OsSetThreadPriority(2);
    if (raised) {
      EXPECT_EQ(OsGetThreadPriority(), 2);
    } else {
      EXPECT_NE(YErrGetLastError(), 0u);
    }
  });
  worker.join();
}
