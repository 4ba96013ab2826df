// Exception filter (crashes in child processes), thread logs and the freeze watchdog.
#include "YErr.h"

#include "TestSupport.h"
#include "tools/minidump-reader/QorMiniDump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tail match also tells log kinds apart: ".txt" finds logs of any kind, " Crash.txt" only
// crash logs. With the error_code, a missing directory gives an empty list instead of an
// exception.
std::vector<std::string> FilesEndingWith(const std::string& dir, const std::string& tail) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      out.push_back(entry.path().string());
  }
  return out;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Runs the crash helper and returns its wait status. The sanitizer's own fault handlers would
// take the signals first, so the child runs without them.
int RunCrashChild(const char* scenario, const std::string& dir) {
  setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0", 1);
  std::string program = TestHelperPath("crashchild");
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(scenario),
                  const_cast<char*>(dir.c_str()), nullptr};
  pid_t pid = 0;
  // On a failed spawn, -1 reads with glibc's macros as neither exited nor signalled, so both
  // callers' assertions on the status fail.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// ---- exception filter ------------------------------------------------------------------------------
struct CrashRow {
  const char* scenario;
  uint32_t    code;
  const char* name;
  // Signal number expected in the dump header; the child itself exits normally, so the wait status
  // does not show it.
  int         signal;
  const char* memoryText;   // the access violation's text, or null
};

// The first two rows fault on address 0x10, which the text must name next to the kind of access;
// the thread row checks the kind alone. Stack overflow shares SIGSEGV with the access violations,
// so only the code and name tell them apart.
const CrashRow s_crashRows[] = {
  {"read", 0xC0000005, "ACCESS_VIOLATION", SIGSEGV,
   "referenced memory at \"0x0000000000000010\".\r\nThe memory could not be \"read\"."},
  {"write", 0xC0000005, "ACCESS_VIOLATION", SIGSEGV,
   "referenced memory at \"0x0000000000000010\".\r\nThe memory could not be \"written\"."},
  {"intdiv", 0xC0000094, "INT_DIVIDE_BY_ZERO", SIGFPE, nullptr},
  {"overflow", 0xC00000FD, "STACK_OVERFLOW", SIGSEGV, nullptr},
  {"thread", 0xC0000005, "ACCESS_VIOLATION", SIGSEGV, "The memory could not be \"read\"."},
};

TEST(YErrFilter, CrashWritesOneCrashLog) {
  for (const CrashRow& row : s_crashRows) {
    SCOPED_TRACE(row.scenario);
    TempDir dir;
    int status = RunCrashChild(row.scenario, dir.Path());
    // The report's headless dialog terminates with the report's exit code.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string errors = dir.File("Errors");
    std::vector<std::string> logs = FilesEndingWith(errors, ".txt");
    // One .txt in all and one ending in Crash.txt: together they rule out a second log of another
    // kind.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(FilesEndingWith(errors, " Crash.txt").size(), 1u);
    std::string log = ReadFile(logs[0]);
    char name[64];
    snprintf(name, sizeof name, "Exception:\t0x%08X (%s) at 0033:", row.code, row.name);
    EXPECT_NE(log.find(name), std::string::npos) << log.substr(0, 1500);
    EXPECT_EQ(log.rfind(std::string(78, '=') + "\r\ncrash child\r\n", 0), 0u);
    if (row.memoryText) {
      EXPECT_NE(log.find(row.memoryText), std::string::npos) << log.substr(0, 1500);
    }
    EXPECT_NE(log.find("    x86-64 Registers"), std::string::npos);
    EXPECT_NE(log.find("Code: 16 bytes starting at (RIP = "), std::string::npos);
    EXPECT_NE(log.find("    Stack Trace (Manual)"), std::string::npos);
    EXPECT_NE(log.find("    Stack Trace (Using DBGHELP.DLL)"), std::string::npos);
    EXPECT_NE(log.find("    Loaded Modules"), std::string::npos);

    std::vector<std::string> dumps = FilesEndingWith(errors, ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    std::string bytes = ReadFile(dumps[0]);
    QorMiniDump dump;
    std::string error;
    ASSERT_TRUE(QorReadMiniDump(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &dump, &error))
        << error;
    EXPECT_EQ(dump.header.code, row.code);
    EXPECT_EQ(dump.header.signal, static_cast<uint32_t>(row.signal));
    // The fault address in the dump is that of the faulting instruction, equal to RIP, and not the
    // memory address that the access violation text names.
    EXPECT_EQ(dump.header.faultAddress, dump.registers.rip);
    EXPECT_EQ(dump.texts[0], "crash child");
    // The same RIP must stand in the log, which ties log and dump to one crash.
    char rip[32];
    snprintf(rip, sizeof rip, "RIP=%016llX", static_cast<unsigned long long>(dump.registers.rip));
    EXPECT_NE(log.find(rip), std::string::npos);
  }
}

// A crash while a report is already open writes no second log and is left to the default action of
// the signal, so the process dies by SIGSEGV instead of exiting with code 1. The one log is that
// of the open report, of kind Error.
TEST(YErrFilter, CrashInsideAnOpenReportFallsThrough) {
  TempDir dir;
  int status = RunCrashChild("dialog", dir.Path());
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  std::string errors = dir.File("Errors");
  EXPECT_EQ(FilesEndingWith(errors, ".txt").size(), 1u);
  EXPECT_EQ(FilesEndingWith(errors, " Error.txt").size(), 1u);
  EXPECT_TRUE(FilesEndingWith(errors, " Crash.txt").empty());
}

// ---- thread logs and the watchdog ---------------------------------------------------------------------
std::atomic<int> g_logs;
// Called for the extra text of a log, so it serves as a counter of logs written; it leaves the
// buffer alone. The counter is atomic because the watchdog writes logs from a thread other than
// the test's.
int CountLog(char*, size_t) {
  ++g_logs;
  return 1;
}

// Runs the watchdog with 20 ms ticks and puts its logs in a directory of the test. The hooks are
// process-wide, hence the reset after each test.
class YErrWatch : public testing::Test {
protected:
  static constexpr int TICK_MS = 20;
  void SetUp() override {
    g_logs = 0;
    YErrSetProgramDirOverride(m_dir.Path().c_str());
    YErrSetLogTextCallback(CountLog);
    YErrSetFreezeWatchdogTick(TICK_MS);
  }
  // The watchdog stops first, so that it cannot log through a callback or into a directory that is
  // being reset.
  void TearDown() override {
    YErrStopFreezeWatchdog();
    YErrSetHotKeyHook(nullptr);
    YErrSetFreezeWatchdogTick(0);
    YErrSetLogTextCallback(nullptr);
    YErrSetProgramDirOverride(nullptr);
  }
  static void Ticks(int n) { std::this_thread::sleep_for(std::chrono::milliseconds(TICK_MS * n)); }
  // Polls for at most 200 ticks, 4 seconds at 20 ms, and returns early once n logs are there; a
  // false result means the limit ran out.
  static bool WaitForLogs(int n) {
    for (int i = 0; i < 200 && g_logs.load() < n; ++i)
      Ticks(1);
    return g_logs.load() >= n;
  }
  // Gives an empty string unless exactly one log of the kind exists, so finding a text in the
  // result also proves that there was one file.
  std::string LogOfKind(const char* kind) {
    std::vector<std::string> logs = FilesEndingWith(m_dir.File("Errors"), std::string(" ") + kind + ".txt");
    return logs.size() == 1 ? ReadFile(logs[0]) : "";
  }
  TempDir m_dir;
};

TEST_F(YErrWatch, StalledHeartbeatLogsOncePerFreeze) {
  YErrStartFreezeWatchdog(1, 0);
  ASSERT_TRUE(WaitForLogs(1));
  Ticks(10);
  EXPECT_EQ(g_logs.load(), 1);   // still frozen: no second log
  std::string log = LogOfKind("Freeze");
  EXPECT_NE(log.find("Freeze Log: The game was frozen for at least 1 seconds"), std::string::npos);
  EXPECT_NE(log.find("Logging 1 threads"), std::string::npos);   // this thread, stopped by the watchdog
  YErrHeartbeat();
  EXPECT_TRUE(WaitForLogs(2));   // moved, then stalled again
  Ticks(10);
  EXPECT_EQ(g_logs.load(), 2);
}

TEST_F(YErrWatch, BeatingLoopAndPausedWatchdogLogNothing) {
  YErrStartFreezeWatchdog(2, 0);
  for (int i = 0; i < 40; ++i) {
    YErrHeartbeat();
    std::this_thread::sleep_for(std::chrono::milliseconds(TICK_MS / 4));
  }
  EXPECT_EQ(g_logs.load(), 0);
  YErrPauseFreezeWatchdog();
  Ticks(15);
  EXPECT_EQ(g_logs.load(), 0);
  YErrStopFreezeWatchdog();
  YErrResumeFreezeWatchdog();
}

std::atomic<int> g_hookCalls;
int HotKeyHeldOnce() {
  int call = ++g_hookCalls;
  return call >= 3 && call <= 6;   // held for four looks, then released
}

TEST_F(YErrWatch, ZeroSecondsWatchesTheHotKeyOnly) {
  g_hookCalls = 0;
  YErrSetHotKeyHook(HotKeyHeldOnce);
  YErrStartFreezeWatchdog(0, 1);
  // Waiting for 12 looks goes past the release at the seventh, so the one log shows that a key
  // held over four looks is logged once.
  for (int i = 0; i < 200 && g_hookCalls.load() < 12; ++i)
    Ticks(1);
  EXPECT_GE(g_hookCalls.load(), 12);
  EXPECT_EQ(g_logs.load(), 1);
  EXPECT_NE(LogOfKind("Log").find("User initiated log -- The user held down Ctrl-Alt-Shift-PageDown"),
            std::string::npos);
  EXPECT_EQ(LogOfKind("Freeze"), "");
}

TEST_F(YErrWatch, StopThenStartAgain) {
  YErrStartFreezeWatchdog(1, 0);
  YErrStopFreezeWatchdog();
  YErrStopFreezeWatchdog();   // not running: nothing to do
  // Clears a log that the first run might have written before it was stopped.
  g_logs = 0;
  YErrStartFreezeWatchdog(1, 0);
  EXPECT_TRUE(WaitForLogs(1));
  YErrStartFreezeWatchdog(0, 0);   // both 0 stop it
  // Taken after the stopping call has returned, so a log counted later means that a watchdog is
  // still running.
  int logs = g_logs.load();
  Ticks(10);
  EXPECT_EQ(g_logs.load(), logs);
}

// Three workers and this thread make the 4 of the log. No ASSERT stands between starting and
// joining the workers, since returning with joinable threads would end the process through
// std::terminate.
TEST_F(YErrWatch, ThreadLogListsEveryRegisteredThreadAndTheyRunOn) {
  constexpr int WORKERS = 3;
  std::atomic<bool>     stop{false};
  std::atomic<uint64_t> counters[WORKERS] = {};
  std::atomic<uint32_t> ids[WORKERS] = {};
  std::vector<std::thread> workers;
  for (int i = 0; i < WORKERS; ++i)
    workers.emplace_back([&, i] {
      ids[i] = static_cast<uint32_t>(gettid());
      YErrRegisterThread(static_cast<uintptr_t>(pthread_self()), ids[i]);
      while (!stop.load()) {
        ++counters[i];
        if (counters[i] % 1024 == 0)
          usleep(100);   // also sleeps, so the stop signal interrupts system calls
      }
      YErrUnregisterThread(static_cast<uintptr_t>(pthread_self()), ids[i]);
    });
  // A nonzero counter implies that the worker has registered, because it counts only after that;
  // the dump therefore sees all three.
  for (int i = 0; i < WORKERS; ++i)
    while (!counters[i].load())
      std::this_thread::yield();

  YErrDumpThreads("Dump on request", "Log");
  uint64_t after[WORKERS];
  for (int i = 0; i < WORKERS; ++i)
    after[i] = counters[i].load();
  // Within these 100 ms each counter must pass the value it had after the dump, which shows that
  // the thread was let go again.
  Ticks(5);
  for (int i = 0; i < WORKERS; ++i)
    EXPECT_GT(counters[i].load(), after[i]) << "thread " << i << " runs on";
  stop = true;
  for (std::thread& t : workers)
    t.join();

  std::string log = LogOfKind("Log");
  EXPECT_NE(log.find("\r\nDump on request\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\nLogging 4 threads\r\n"), std::string::npos) << log.substr(0, 2000);
  char line[128];
  snprintf(line, sizeof line, "Logging thread 1 of 4 (the current thread), thread id = 0x%08X, thread handle = 0x",
           static_cast<unsigned>(gettid()));
  EXPECT_NE(log.find(line), std::string::npos);
  for (int i = 0; i < WORKERS; ++i) {
    snprintf(line, sizeof line, " of 4, thread id = 0x%08X, thread handle = 0x", static_cast<unsigned>(ids[i]));
    EXPECT_NE(log.find(line), std::string::npos) << i;
  }
  EXPECT_EQ(Occurrences(log, "    x86-64 Registers"), 3u);   // the stopped threads' contexts
  EXPECT_EQ(Occurrences(log, "    Stack Trace (Manual)"), 4u);
  EXPECT_EQ(Occurrences(log, "    Stack Trace (Using DBGHELP.DLL)"), 4u);
  EXPECT_EQ(g_logs.load(), 1);
}

}  // namespace
