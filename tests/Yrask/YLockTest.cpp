/*
 * Exercises the locking and waiting primitives: critical sections, events, semaphores, mutexes and
 * waits on several objects. Ownership belongs to a thread, so the checks that a lock is really
 * held run in short-lived threads that are joined before their result is read. Waits of 0 ms probe
 * a state without blocking, but a successful one can also consume it, so the order of the waits
 * matters. Elapsed time is measured where a call must return at once or must really have waited.
 */
#include "YLock.h"
#include "YThread.h"

#include "YErr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

YLazyCritSect s_moduleLock;   // constant-initialised, like the library's own module locks

}  // namespace

TEST(YCritSect, RecursiveEnterAndTryEnterFromAnotherThread) {
  YCritSect sect;
  sect.Enter();
  sect.Enter();
  // Third level of entry, so three Leave calls are needed before another thread can get in.
  EXPECT_TRUE(sect.TryEnter());

  auto start = Clock::now();
  int other = -1;
  std::thread([&] { other = sect.TryEnter(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_LT(MsSince(start), 500);

  sect.Leave();
  sect.Leave();
  std::thread([&] { other = sect.TryEnter(); }).join();
  EXPECT_EQ(other, 0) << "still entered once";
  sect.Leave();
  std::thread([&] {
    other = sect.TryEnter();
    if (other)
      sect.Leave();
  }).join();
  EXPECT_EQ(other, 1);
}

TEST(YCritSect, ExcludesUnderContention) {
  YCritSect sect;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        sect.Enter();
        // The inner Leave must not let another thread in. Reading and writing counter in separate
        // steps makes a lost update show up as a total below 160000.
        sect.Enter();
        long v = counter;
        counter = v + 1;
        sect.Leave();
        sect.Leave();
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter, 8 * 20000);
}

TEST(YLazyCritSect, CreatedOnceUnderRace) {
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        // The lock is used in no other test here, so its creation falls into this race. Threads
        // holding different locks could lose increments.
        TYLockGuard<YLazyCritSect> guard(s_moduleLock);
        ++counter;
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter, 40000);
}

TEST(YEvent, ResetModes) {
  // An auto-reset event (manual 0) is cleared by the wait that succeeds, so the second wait times
  // out; a manual-reset one stays signalled.
  struct Row {
    int      manual;
    int      initial;
    uint32_t first;
    uint32_t second;   // the wait right after the first one
  } rows[] = {
    {0, 1, YWAIT_OBJECT_0, YWAIT_TIMEOUT},
    {1, 1, YWAIT_OBJECT_0, YWAIT_OBJECT_0},
    {0, 0, YWAIT_TIMEOUT, YWAIT_TIMEOUT},
    {1, 0, YWAIT_TIMEOUT, YWAIT_TIMEOUT},
  };
  for (const Row& row : rows) {
    YEvent event(row.manual, row.initial);
    EXPECT_EQ(event.Wait(0), row.first) << row.manual << row.initial;
    EXPECT_EQ(event.Wait(10), row.second) << row.manual << row.initial;
    event.Set();
    EXPECT_EQ(event.Wait(0), YWAIT_OBJECT_0);
    // Needed for the manual rows; on an auto-reset event the wait above has already cleared the
    // signal.
    event.Reset();
    EXPECT_EQ(event.Wait(0), YWAIT_TIMEOUT);
  }
}

TEST(YEvent, SetWakesAWaiterOnAnotherThread) {
  YEvent event(0, 0);
  // The clock starts before the setter, so a waiter descheduled after the start still measures
  // the whole sleep.
  auto        start = Clock::now();
  std::thread setter([&] {
    usleep(30000);
    event.Set();
  });
  EXPECT_EQ(event.Wait(YWAIT_INFINITE), YWAIT_OBJECT_0);
  EXPECT_GE(MsSince(start), 20);
  setter.join();
}

TEST(YSyncObject, WaitMultipleLimitsAndSkipsNulls) {
  YEvent events[65] = {
#define E YEvent(1, 0)
    E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
    E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
#undef E
  };
  YSyncObject* objects[65];
  YHANDLE      handles[65];
  for (int i = 0; i < 65; ++i) {
    objects[i] = &events[i];
    handles[i] = events[i].Handle();
  }
  events[64].Set();
  auto start = Clock::now();
  // 65 objects are refused at once, although event 64 is signalled; the time check shows that the
  // 5000 ms were not waited out.
  EXPECT_EQ(YSyncObject::WaitMultiple(65, objects, 0, 5000), 0xFFFFFFFFu);
  EXPECT_EQ(YWaitMultipleHandles(65, handles, 0, 5000), 0xFFFFFFFFu);
  EXPECT_LT(MsSince(start), 1000);
  // Starting at objects + 1 puts event 64 at index 63, the last place allowed.
  EXPECT_EQ(YSyncObject::WaitMultiple(64, objects + 1, 0, 0), 63u);

  // Null objects and empty handles are passed over; the index is the caller's.
  YSyncObject empty;
  YSyncObject* mixed[] = {nullptr, &empty, &events[3], nullptr, &events[64]};
  EXPECT_EQ(YSyncObject::WaitMultiple(5, mixed, 0, 0), 4u);
  EXPECT_EQ(YSyncObject::WaitMultiple(5, mixed, 0, 10), 4u);
  events[3].Set();
  // Both events are set now, and the lower index wins.
  EXPECT_EQ(YSyncObject::WaitMultiple(5, mixed, 0, 0), 2u);
  YSyncObject* none[] = {nullptr, &empty};
  EXPECT_EQ(YSyncObject::WaitMultiple(2, none, 0, 0), YWAIT_FAILED);
}

TEST(YSyncObject, WaitAllReturnsOnlyWhenAllAreSignalled) {
  YEvent a(0, 0), b(0, 0);
  YSemaphore s(1, 1);
  YSyncObject* objects[] = {&a, &b, &s};
  a.Set();
  EXPECT_EQ(YSyncObject::WaitMultiple(3, objects, 1, 20), YWAIT_TIMEOUT);
  // Nothing was taken by the failed wait.
  EXPECT_EQ(a.Wait(0), YWAIT_OBJECT_0);
  a.Set();

  auto        start = Clock::now();
  std::thread setter([&] {
    usleep(30000);
    b.Set();
  });
  EXPECT_EQ(YSyncObject::WaitMultiple(3, objects, 1, 5000), YWAIT_OBJECT_0);
  EXPECT_GE(MsSince(start), 20);
  setter.join();
  // All three were taken together.
  EXPECT_EQ(a.Wait(0), YWAIT_TIMEOUT);
  EXPECT_EQ(b.Wait(0), YWAIT_TIMEOUT);
  EXPECT_EQ(s.Wait(0), YWAIT_TIMEOUT);

  YSyncObject* twice[] = {&a, &a};
  a.Set();
  // An object listed twice is refused in a wait for all, even while it is signalled.
  EXPECT_EQ(YSyncObject::WaitMultiple(2, twice, 1, 0), YWAIT_FAILED);
}

TEST(YSyncObject, CopySharesTheObjectAndCloseEmpties) {
  YEvent event(1, 0);
  YSyncObject copy;
  copy.Copy(event);
  event.Set();
  EXPECT_EQ(copy.Wait(0), YWAIT_OBJECT_0);
  event.Close();
  EXPECT_EQ(event.Wait(0), YWAIT_FAILED);
  EXPECT_EQ(copy.Wait(0), YWAIT_OBJECT_0) << "the copy keeps the object alive";
}

TEST(YSemaphore, CountsAndMaximum) {
  YSemaphore sem(1, 2);
  EXPECT_EQ(sem.Wait(0), YWAIT_OBJECT_0);
  EXPECT_EQ(sem.Wait(0), YWAIT_TIMEOUT);
  int32_t previous = -1;
  // The count goes from 0 to the maximum of 2, and previous gets the count before the call. One
  // more post would make 3; it is refused and adds nothing, as the three waits show.
  EXPECT_TRUE(sem.Release(2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(sem.Release(1));
  EXPECT_EQ(YErrGetLastError(), YERR_TOO_MANY_POSTS);
  EXPECT_EQ(sem.Wait(0), YWAIT_OBJECT_0);
  EXPECT_EQ(sem.Wait(0), YWAIT_OBJECT_0);
  EXPECT_EQ(sem.Wait(0), YWAIT_TIMEOUT);

  YSemaphore bad(3, 2);
  EXPECT_EQ(bad.Handle(), nullptr);
}

TEST(YMutex, RecursiveAndOwned) {
  YMutex mutex(1, nullptr);
  // The mutex was created owned, so this wait makes the depth 2: two releases succeed and the
  // third fails.
  EXPECT_EQ(mutex.Wait(0), YWAIT_OBJECT_0);
  uint32_t other = 0;
  int released = 1;
  std::thread([&] {
    other = mutex.Wait(10);
    released = mutex.Release();
  }).join();
  EXPECT_EQ(other, YWAIT_TIMEOUT);
  EXPECT_FALSE(released);
  EXPECT_TRUE(mutex.Release());
  EXPECT_TRUE(mutex.Release());
  EXPECT_FALSE(mutex.Release());
  EXPECT_EQ(YErrGetLastError(), YERR_NOT_OWNER);
  std::thread([&] {
    other = mutex.Wait(0);
    mutex.Release();
  }).join();
  EXPECT_EQ(other, YWAIT_OBJECT_0);
}

TEST(YMutex, NamedMutexIsSharedByName) {
  // The process id keeps test runs at the same time from sharing a mutex.
  std::string name = "Local\\YLockTest." + std::to_string(getpid());
  // The constructor with a name alone opens only an existing mutex.
  YMutex missing(name.c_str());
  EXPECT_EQ(missing.Handle(), nullptr);

  YMutex first(1, name.c_str());
  EXPECT_EQ(YErrGetLastError(), 0u);
  YMutex second(0, name.c_str());
  EXPECT_EQ(YErrGetLastError(), YERR_ALREADY_EXISTS);
  YMutex opened(name.c_str());
  ASSERT_NE(opened.Handle(), nullptr);

  uint32_t other = 0;
  // Another thread has to try, because creating first made this one the owner.
  std::thread([&] { other = opened.Wait(20); }).join();
  EXPECT_EQ(other, YWAIT_TIMEOUT);
  EXPECT_TRUE(first.Release());

  std::thread([&] {
    other = opened.Wait(1000);
    opened.Release();
  }).join();
  EXPECT_EQ(other, YWAIT_OBJECT_0);
  // A named mutex takes part in multiple waits too.
  YEvent never(1, 0);
  YSyncObject* objects[] = {&never, &second};
  // The wait also takes the mutex, which is why Release succeeds afterwards.
  EXPECT_EQ(YSyncObject::WaitMultiple(2, objects, 0, 1000), 1u);
  EXPECT_TRUE(second.Release());

  second.Close();
  opened.Close();
  first.Close();   // the creator removes the name
  YMutex gone(name.c_str());
  EXPECT_EQ(gone.Handle(), nullptr);
}
