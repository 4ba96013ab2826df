/*
 * Runs threads through small entry functions whose exit codes, flags and probes show what the
 * thread did, and compares that with the table of live threads. A test that looks for a running
 * thread's entry keeps the thread blocked on an event or suspended, since the entry goes when the
 * thread ends. Waits on handles have a time limit, so a thread that hangs shows up as a failed
 * expectation. Handles are either attached to an object that waits on them or kept raw in a vector
 * and closed by hand. The process launch tests get their news through a callback and an event.
 */
#include "YThread.h"

#include "YErr.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Keeps its thread alive, and so in the table, until the event is set. The event belongs to the
// test and has to outlive the thread.
uint32_t WaitOnEvent(void* param) {
  static_cast<YEvent*>(param)->Wait(YWAIT_INFINITE);
  return 7;
}

// The flag shows that the thread ran, and the 3 is told apart from a default exit code of 0.
uint32_t SetFlag(void* param) {
  static_cast<std::atomic<int>*>(param)->store(1);
  return 3;
}

// A fatal report returns when a debugger is "present" and the dialog answers "break".
class FatalReportsReturn {
public:
  FatalReportsReturn() {
    YErrSetNoLogs(1);
    YErrSetDebuggerProbe([] { return 1; });
    YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_YES; });
  }
  // Sets nullptr and 0 instead of earlier values, so an object nested inside another would end the
  // outer one's effect too.
  ~FatalReportsReturn() {
    YErrSetDialogHook(nullptr);
    YErrSetDebuggerProbe(nullptr);
    YErrSetNoLogs(0);
  }
};

// Overwrites info at each index, so after false it holds nothing about the wanted thread; use it
// only after true.
bool FindEntry(uint32_t threadId, YTHREADINFO* info) {
  for (uint32_t i = 0; YThreadTableEntry(i, info); ++i)
    if (info->threadId == threadId)
      return true;
  return false;
}

}  // namespace

TEST(YThread, TableStartsWithMainAndDropsEndedThreads) {
  YTHREADINFO info;
  ASSERT_TRUE(YThreadTableEntry(0, &info));
  EXPECT_STREQ(info.name, "main");
  EXPECT_EQ(info.handle, nullptr);

  // Compared with the count after the thread's end, so the test doesn't depend on how many threads
  // were there before.
  uint32_t count = YThreadTableCount();
  std::atomic<int> flag{0};
  uint32_t id = 0;
  YHANDLE thread = YThreadCreateSimple(SetFlag, &flag, &id, "a name longer than fifteen");
  ASSERT_NE(thread, nullptr);
  YSyncObject object;
  object.Attach(thread);
  // The exit code and the table are read right after this wait without a retry, so the entry must
  // already be gone when the handle is signalled.
  EXPECT_EQ(object.Wait(5000), YWAIT_OBJECT_0);
  EXPECT_EQ(flag.load(), 1);
  uint32_t code = 0;
  EXPECT_TRUE(YThreadGetExitCode(thread, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(YThreadTableCount(), count);
  EXPECT_FALSE(FindEntry(id, &info));
}

TEST(YThread, NamesAreCutToFifteenCharacters) {
  YEvent release(1, 0);
  uint32_t id = 0;
  YSyncObject thread;
  // The name has 26 characters; the first 15 end with the "t" of "than".
  thread.Attach(YThreadCreate(0, WaitOnEvent, &release, 0, &id, "a name longer than fifteen"));
  YTHREADINFO info;
  ASSERT_TRUE(FindEntry(id, &info));
  EXPECT_STREQ(info.name, "a name longer t");
  EXPECT_EQ(info.handle, thread.Handle());
  release.Set();
  EXPECT_EQ(thread.Wait(5000), YWAIT_OBJECT_0);
}

TEST(YThread, SuspendedStartRunsOnlyWhenResumed) {
  std::atomic<int> flag{0};
  uint32_t id = 0;
  YSyncObject thread;
  thread.Attach(YThreadCreate(64 * 1024, SetFlag, &flag, YTHREAD_CREATE_SUSPENDED, &id, "sleeper"));
  ASSERT_NE(thread.Handle(), nullptr);
  EXPECT_NE(id, 0u);
  YTHREADINFO info;
  // The entry exists before the thread has run any of its own code, and the id is already filled
  // in.
  ASSERT_TRUE(FindEntry(id, &info));
  EXPECT_EQ(info.suspended, 1u);
  // The 50 ms give a thread that started by mistake time to set the flag before it is checked.
  EXPECT_EQ(thread.Wait(50), YWAIT_TIMEOUT);
  EXPECT_EQ(flag.load(), 0);

  EXPECT_TRUE(YThreadResume(thread.Handle()));
  // A second resume fails whether the thread is still running or has already ended, because it is
  // no longer suspended.
  EXPECT_FALSE(YThreadResume(thread.Handle()));
  EXPECT_EQ(thread.Wait(5000), YWAIT_OBJECT_0);
  EXPECT_EQ(flag.load(), 1);
}

// The thread library refuses a stack smaller than the process's static TLS, which varies with
// what is loaded: a small stack asked for still starts the thread.
TEST(YThread, ASmallStackAskedForStillStartsTheThread) {
  for (size_t size : {size_t(1), size_t(16 * 1024), size_t(64 * 1024)}) {
    std::atomic<int> flag{0};
    YSyncObject thread;
    thread.Attach(YThreadCreate(size, SetFlag, &flag, 0, nullptr, "small"));
    ASSERT_NE(thread.Handle(), nullptr) << size;
    EXPECT_EQ(thread.Wait(5000), YWAIT_OBJECT_0) << size;
    EXPECT_EQ(flag.load(), 1) << size;
  }
}

TEST(YThread, FullTableAssertsAndRecoversWhenAThreadEnds) {
  // Lets the assertion raised by the extra thread return, so the test can go on with the checks
  // after it.
  FatalReportsReturn returning;
  ReportCapture capture(1);
  // The first argument 1 keeps an event set after Set, so one call on releaseAll lets go of every
  // thread waiting on it.
  YEvent releaseAll(1, 0), releaseOne(1, 0);
  std::vector<YHANDLE> threads;
  uint32_t count = YThreadTableCount();
  ASSERT_LT(count, YTHREAD_MAXTHREADS);
  // Must stay the first element: threads[0] is waited on alone further down.
  threads.push_back(YThreadCreateSimple(WaitOnEvent, &releaseOne, nullptr, "one"));
  // Fills the table exactly; the last free entry is taken without a report, because the count was
  // still below the limit.
  while (YThreadTableCount() < YTHREAD_MAXTHREADS)
    threads.push_back(YThreadCreateSimple(WaitOnEvent, &releaseAll, nullptr, "filler"));
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 0u);

  uint32_t id = 0;
  // Now the count equals the limit, so the asserted condition is false. Creation still succeeds,
  // but the id can't be found and the count stays put.
  YHANDLE extra = YThreadCreateSimple(WaitOnEvent, &releaseAll, &id, "extra");
  ASSERT_NE(extra, nullptr) << "the thread still runs, it is only not entered";
  threads.push_back(extra);
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "s_numthreads < s_maxthreads");
  YTHREADINFO info;
  EXPECT_FALSE(FindEntry(id, &info));
  EXPECT_EQ(YThreadTableCount(), YTHREAD_MAXTHREADS);

  // Ending one thread frees one entry. The next creation takes it, which is why the assertion
  // count stays at 1.
  releaseOne.Set();
  EXPECT_EQ(YWaitMultipleHandles(1, &threads[0], 0, 5000), YWAIT_OBJECT_0);
  threads.push_back(YThreadCreateSimple(WaitOnEvent, &releaseAll, &id, "again"));
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 1u);
  EXPECT_TRUE(FindEntry(id, &info));

  releaseAll.Set();
  // One call takes at most YWAIT_MAXOBJECTS handles, so the vector is waited on in slices and the
  // last slice has what is left. All must have ended before the final count is compared.
  for (size_t first = 0; first < threads.size(); first += YWAIT_MAXOBJECTS) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(YWAIT_MAXOBJECTS, threads.size() - first));
    EXPECT_EQ(YWaitMultipleHandles(n, &threads[first], 1, 10000), YWAIT_OBJECT_0);
  }
  for (YHANDLE thread : threads)
    YHandleClose(thread);
  EXPECT_EQ(YThreadTableCount(), count);
}

TEST(YThread, ThreadClassStartsAWaitableThread) {
  std::atomic<int> flag{0};
  YThread thread;
  ASSERT_TRUE(YThread::Create(SetFlag, &flag, &thread, "PerfLog"));
  EXPECT_EQ(thread.Wait(5000), YWAIT_OBJECT_0);
  EXPECT_EQ(flag.load(), 1);
}

TEST(YThread, PrioritiesAreKeptPerThread) {
  // bad starts at 1 so that the 0 expected later can only come from the refused call.
  int before = 0, after = 0, bad = 1, main = YThreadGetPriority();
  // A std::thread, not made by YThreadCreate, still starts at normal priority, and its changes
  // leave the calling thread's value alone.
  std::thread([&] {
    before = YThreadGetPriority();
    EXPECT_TRUE(YThreadSetPriority(YTHREAD_PRIORITY_HIGHEST));   // kept even without the privilege
    EXPECT_TRUE(YThreadSetPriority(YTHREAD_PRIORITY_LOWEST));
    after = YThreadGetPriority();
    bad = YThreadSetPriority(7);
  }).join();
  EXPECT_EQ(before, YTHREAD_PRIORITY_NORMAL);
  EXPECT_EQ(after, YTHREAD_PRIORITY_LOWEST);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(YThreadGetPriority(), main);
}

TEST(YThreadLaunchProcess, ExitCallbackRunsOnceAfterTheEnd) {
  // Static so that the callback can use it without a capture, which a lambda needs to convert to a
  // plain function pointer.
  static std::atomic<int> s_calls;
  static YEvent s_done(1, 0);
  s_calls = 0;
  ASSERT_TRUE(YThreadLaunchProcess("/bin/true", "true", [](void* value) {
    EXPECT_EQ(value, &s_calls);
    ++s_calls;
    s_done.Set();
  }, &s_calls));
  EXPECT_EQ(s_done.Wait(10000), YWAIT_OBJECT_0);
  // The event only proves a first call; this pause leaves room for a wrong second one to be
  // counted.
  usleep(50000);
  EXPECT_EQ(s_calls.load(), 1);

  // A program that can't be started is reported by the launch call itself, with the reason in the
  // last error.
  EXPECT_FALSE(YThreadLaunchProcess("/nonexistent/program", "program", nullptr, nullptr));
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  EXPECT_FALSE(YThreadLaunchProcess(nullptr, nullptr, nullptr, nullptr));
}

TEST(YThreadLaunchProcess, CommandLineIsSplitLikeTheWindowsRuntime) {
  TempDir dir;
  std::string helper = TestHelperPath("argdump");
  // In the third row, backslashes before an ordinary character stay as they are, while before a
  // quote each pair gives one backslash and an odd one makes the quote literal: "x\\" becomes x\.
  // In the fourth, a doubled quote inside quotes gives one quote, and quotes may open in the
  // middle of a word.
  struct Row {
    const char*              args;
    std::vector<std::string> expected;
  } rows[] = {
    {"plain words", {"plain", "words"}},
    {"\"with space\"  \t tab", {"with space", "tab"}},
    {"a\\\\b \\\"q\\\" \"x\\\\\"", {"a\\\\b", "\"q\"", "x\\"}},
    {"\"in \"\"quotes\"\"\" half\"way there\"", {"in \"quotes\"", "halfway there"}},
    {"\xc3\xa9t\xc3\xa9 \"\"", {"\xc3\xa9t\xc3\xa9", ""}},
  };
  for (const Row& row : rows) {
    // Made with 0 as first argument, unlike the events above: a successful wait resets it, so the
    // next row waits for its own process.
    static YEvent s_done(0, 0);
    std::string out = dir.File("args.txt");
    // The first word is the program name and the second the output path, which goes in unquoted
    // and so must hold no blanks.
    std::string line = "argdump " + out + " " + row.args;
    ASSERT_TRUE(YThreadLaunchProcess(helper.c_str(), line.c_str(), [](void*) { s_done.Set(); }, nullptr));
    ASSERT_EQ(s_done.Wait(10000), YWAIT_OBJECT_0);
    std::ifstream in(out);
    std::vector<std::string> got;
    // One argument per line, so an empty argument comes back as an empty line and is kept.
    for (std::string arg; std::getline(in, arg);)
      got.push_back(arg);
    EXPECT_EQ(got, row.expected) << row.args;
    // Each row uses the same file name; removing it keeps a row from reading the previous row's
    // output.
    unlink(out.c_str());
  }
}

namespace {

// The two counters are shared by a whole round, while seen belongs to one thread.
struct SignalStackProbe {
  std::atomic<int>* arrived;
  std::atomic<int>* release;
  stack_t           seen;
};

// Records the thread's alternate signal stack, then stays until released, so the threads of a
// round all hold theirs at once.
uint32_t ProbeSignalStack(void* param) {
  SignalStackProbe* probe = static_cast<SignalStackProbe*>(param);
  // A null first argument only queries. It comes before the arrival count, so an arrived thread
  // has its record filled.
  sigaltstack(nullptr, &probe->seen);
  probe->arrived->fetch_add(1);
  while (!probe->release->load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

}  // namespace

// Ended threads' signal stacks are handed to later threads: every live thread has one, and no two
// live threads share one, in the first round and in rounds that take the stacks of ended threads.
TEST(YThread, LiveThreadsHoldSignalStacksOfTheirOwn) {
  // One thread, then more than have ended, then as many, then fewer, so stacks are both newly made
  // and taken over.
  for (int threads : {1, 9, 9, 3}) {
    std::atomic<int>              arrived{0}, release{0};
    // Sized once and never grown, since the running threads hold pointers to its elements.
    std::vector<SignalStackProbe> probes(threads, SignalStackProbe{&arrived, &release, {}});
    std::vector<YHANDLE>          handles;
    for (SignalStackProbe& probe : probes) {
      uint32_t id;
      YHANDLE  handle = YThreadCreate(0, ProbeSignalStack, &probe, 0, &id, nullptr);
      ASSERT_NE(handle, nullptr);
      handles.push_back(handle);
    }
    // Releasing before all have arrived would let an early thread end and pass its stack on, and
    // equal addresses would then prove nothing.
    while (arrived.load() < threads)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    release.store(1);
    for (YHANDLE handle : handles) {
      EXPECT_EQ(YWaitMultipleHandles(1, &handle, 0, 5000), YWAIT_OBJECT_0);
      YHandleClose(handle);
    }
    for (int i = 0; i < threads; ++i) {
      EXPECT_NE(probes[i].seen.ss_sp, nullptr) << threads;
      EXPECT_FALSE(probes[i].seen.ss_flags & SS_DISABLE) << threads;
      EXPECT_GE(probes[i].seen.ss_size, (size_t)MINSIGSTKSZ) << threads;
      // Compares each pair once, 36 pairs for nine threads.
      for (int j = 0; j < i; ++j)
        EXPECT_NE(probes[i].seen.ss_sp, probes[j].seen.ss_sp) << threads << " threads, " << i << " and " << j;
    }
  }
}
