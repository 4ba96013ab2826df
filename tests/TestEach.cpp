// Every case of a test program in a process of its own, forked from the program before any case
// ran: the isolation of one process per case without paying the program's start (loading,
// relocating and the sanitizers' set-up of a large shared library) once per case.
#include "TestEach.h"

#include "YLib.h"
#include "YReg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kShownLogBytes = 64 << 10;   // of a failed case's output, its end

// Monotonic, so setting the system's clock can neither expire a case early nor prolong it.
double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// GoogleTest's filter: positive patterns, then after '-' negative ones, each list split by ':'.
bool MatchesList(const std::string& name, const std::string& list) {
  size_t start = 0;
  // With "A.*:B.*" the pieces start at 0 and 4, then start becomes 8, past the size of 7, and the
  // loop ends. An empty list gives one empty pattern, which is skipped, so it matches nothing.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos)
      end = list.size();
    std::string pattern = list.substr(start, end - start);
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

bool MatchesFilter(const std::string& name, const std::string& filter) {
  // The first dash splits the filter: "A.*-A.Slow" runs A.* without A.Slow. "-A.Slow" has an empty
  // positive part, which becomes "*".
  size_t dash = filter.find('-');
  std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
  std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
  if (positive.empty())
    positive = "*";
  return MatchesList(name, positive) && !MatchesList(name, negative);
}

bool IsDisabled(const std::string& name) {
  // The first test finds a disabled suite, the second a disabled case after the dot.
  return name.rfind("DISABLED_", 0) == 0 || name.find(".DISABLED_") != std::string::npos;
}

std::vector<std::string> SelectedCases() {
  std::string filter = GTEST_FLAG_GET(filter);
  bool disabled = GTEST_FLAG_GET(also_run_disabled_tests);
  std::vector<std::string> names;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
      if ((disabled || !IsDisabled(name)) && MatchesFilter(name, filter))
        names.push_back(name);
    }
  }
  return names;
}

// One slot of the parallel runs. A pid of 0 marks it free, and index points into the list of
// selected names. killed means the time ran out and SIGKILL was sent, but the child may still have
// to be reaped.
struct Running {
  pid_t       pid = 0;
  size_t      index = 0;
  double      started = 0;
  bool        killed = false;
  std::string log;
};

// Parameterized names contain slashes, which would read as directories: "I/S.C/0" becomes
// "I_S.C_0.log".
std::string LogPath(const std::string& dir, const std::string& name) {
  std::string file = name;
  for (char& c : file)
    if (c == '/')
      c = '_';
  return dir + "/" + file + ".log";
}

// The child: a fresh process as far as the cases can tell, running one of them.
[[noreturn]] void RunChild(const std::string& name, const std::string& log, const sigset_t& mask) {
  // The parent blocks SIGCHLD and a fork inherits that, so the case gets back the mask from
  // before.
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  // A process group of its own lets the parent kill whatever the case started along with it.
  setpgid(0, 0);
  // Test programs started by the case must not split into processes again.
  unsetenv("QOR_TEST_EACH");
  // Close-on-exec applies to this descriptor alone. The copies made by dup2 stay open in programs
  // the case runs, so their output lands in the log too.
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
    _exit(120);
  close(fd);
  // Comes after the redirection, so the message below shows up in the failed case's log.
  if (!YRegRenewPrivateStore()) {
    fprintf(stderr, "test-each: the case's own settings store could not be made: %s\n", strerror(errno));
    _exit(121);
  }
  GTEST_FLAG_SET(filter, name);
  YLibInitialize();
  // exit, unlike _exit, flushes stdio into the log and runs the static destructors.
  exit(RUN_ALL_TESTS());
}

std::string Tail(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f)
    return "(no output)\n";
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  // A log of 100000 bytes is read from 34464 on, and the leading "..." marks the cut.
  long from = size > long(kShownLogBytes) ? size - long(kShownLogBytes) : 0;
  fseek(f, from, SEEK_SET);
  std::string text(size_t(size - from), '\0');
  text.resize(fread(text.data(), 1, text.size(), f));
  fclose(f);
  return (from ? "...\n" : "") + text;
}

// A skipped case exits with 0 like a passed one, so only GoogleTest's closing summary tells them
// apart.
bool LogSaysSkipped(const std::string& path) { return Tail(path).find("[  SKIPPED ] 1 test") != std::string::npos; }

struct Totals {
  size_t passed = 0, skipped = 0;
  std::vector<std::string> failed;
};

void Report(const Running& run, int status, const std::string& name, Totals& totals, bool keepLogs) {
  double seconds = Now() - run.started;
  char why[64] = "";
  // Must be tested first: a case killed for its time also ended by a signal and would be reported
  // as "signal 9".
  if (run.killed)
    snprintf(why, sizeof why, "timed out");
  else if (WIFSIGNALED(status))
    snprintf(why, sizeof why, "signal %d", WTERMSIG(status));
  else if (WEXITSTATUS(status) != 0)
    snprintf(why, sizeof why, "status %d", WEXITSTATUS(status));
  if (why[0]) {
    printf("FAILED  %s (%s, %.2f s)\n--- output of %s\n%s--- end of %s\n", name.c_str(), why, seconds,
           name.c_str(), Tail(run.log).c_str(), name.c_str());
    totals.failed.push_back(name);
  } else if (LogSaysSkipped(run.log)) {
    printf("skipped %s (%.2f s)\n", name.c_str(), seconds);
    ++totals.skipped;
  } else {
    printf("passed  %s (%.2f s)\n", name.c_str(), seconds);
    ++totals.passed;
  }
  fflush(stdout);
  // Tail has read the log by now. Removing it lets the directory be removed at the end.
  if (!keepLogs)
    unlink(run.log.c_str());
}

// Waits for a child to end or for the nearest deadline, whichever comes first.
void WaitAWhile(const std::vector<Running>& running, double timeout, const sigset_t& chld) {
  // Sleeps one second at most. With a timeout of 2, a case started 1.7 s ago shortens that to 0.3
  // s. Killed cases are left out, as their past deadlines would hold the wait at its minimum.
  double wait = 1.0;
  for (const Running& run : running)
    if (run.pid && !run.killed)
      wait = std::min(wait, run.started + timeout - Now());
  wait = std::max(wait, 0.001);
  timespec ts{time_t(wait), long((wait - double(time_t(wait))) * 1e9)};
  // Works because SIGCHLD is blocked: a child that ended since the last sweep left the signal
  // pending, and the call returns at once.
  sigtimedwait(&chld, nullptr, &ts);
}

std::string LogDir(bool& keep) {
  const char* dir = getenv("QOR_TEST_EACH_LOGS");
  keep = dir && dir[0];
  if (keep) {
    mkdir(dir, 0755);
    return dir;
  }
  char temp[] = "/tmp/qortest-each.XXXXXX";
  return mkdtemp(temp) ? temp : "/tmp";
}

}  // namespace

int RunEachCase(int parallel, double timeout) {
  std::vector<std::string> names = SelectedCases();
  bool keepLogs = false;
  std::string dir = LogDir(keepLogs);
  sigset_t chld, old;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  // Blocked before the first fork, so no child's end goes unnoticed. The old mask is handed to the
  // children.
  sigprocmask(SIG_BLOCK, &chld, &old);
  // Text still buffered here would be copied by fork and written again by each child.
  fflush(nullptr);

  std::vector<Running> running(size_t(std::max(parallel, 1)));
  Totals totals;
  size_t next = 0, active = 0;
  while (next < names.size() || active) {
    for (Running& run : running) {
      if (run.pid || next >= names.size())
        continue;
      run = Running{0, next, Now(), false, LogPath(dir, names[next])};
      pid_t pid = fork();
      if (pid == 0)
        RunChild(names[next], run.log, old);
      // The case counts as failed and the slot stays free. The loop goes on with the next name.
      if (pid < 0) {
        printf("FAILED  %s (cannot start: %s)\n", names[next].c_str(), strerror(errno));
        totals.failed.push_back(names[next++]);
        continue;
      }
      run.pid = pid;
      ++next, ++active;
    }
    WaitAWhile(running, timeout, chld);
    // Several ends may merge into one pending SIGCHLD, so every busy slot is polled, without
    // blocking.
    for (Running& run : running) {
      if (!run.pid)
        continue;
      int status = 0;
      pid_t done = waitpid(run.pid, &status, WNOHANG);
      if (done == run.pid) {
        kill(-run.pid, SIGKILL);   // what the case left running
        Report(run, status, names[run.index], totals, keepLogs);
        run.pid = 0, --active;
      } else if (!run.killed && Now() - run.started > timeout) {
        kill(-run.pid, SIGKILL);
        // Reaches a child that has not yet called setpgid, when no group has its number. The slot
        // is freed only once a later waitpid reaps it.
        kill(run.pid, SIGKILL);
        run.killed = true;
      }
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (!keepLogs)
    rmdir(dir.c_str());

  printf("%zu cases: %zu passed, %zu skipped, %zu failed\n", names.size(), totals.passed, totals.skipped,
         totals.failed.size());
  for (const std::string& name : totals.failed)
    printf("  failed: %s\n", name.c_str());
  return totals.failed.empty() ? 0 : 1;
}
