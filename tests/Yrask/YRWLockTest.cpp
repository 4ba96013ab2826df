#include "YRWLock.h"

#include "YErr.h"
#include "Yrask/Source/Linux/YEventRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Collects the debugger output while it lives.
class DebugCapture {
public:
  DebugCapture() {
    Lines().clear();
    YDebugSetOutputHook([](const char* text) {
      std::lock_guard<std::mutex> guard(Lock());
      Lines().push_back(text);
    });
  }
  ~DebugCapture() { YDebugSetOutputHook(nullptr); }

  std::string All() const {
    std::lock_guard<std::mutex> guard(Lock());
    std::string all;
    for (const std::string& line : Lines())
      all += line;
    return all;
  }
  bool Has(const std::string& text) const { return All().find(text) != std::string::npos; }
  void Clear() {
    std::lock_guard<std::mutex> guard(Lock());
    Lines().clear();
  }

private:
  static std::mutex& Lock() {
    static std::mutex s_lock;
    return s_lock;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> s_lines;
    return s_lines;
  }
};

std::string Id(const void* lock) {
  char text[16];
  snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lock)));
  return text;
}

bool WaitFor(const std::atomic<int>& flag, int value, int ms = 5000) {
  auto start = Clock::now();
  while (flag.load() != value && MsSince(start) < ms)
    usleep(1000);
  return flag.load() == value;
}

}  // namespace

TEST(YRWLock, ReaderWaitsForWriterAndWriterForLastReader) {
  YRWLock lock;
  std::atomic<int> in{0};

  lock.Enter(1);
  std::thread reader([&] {
    lock.Enter(0);
    in = 1;
    lock.Leave(0);
  });
  usleep(50000);
  EXPECT_EQ(in.load(), 0);
  lock.Leave(1);
  reader.join();
  EXPECT_EQ(in.load(), 1);

  in = 0;
  lock.Enter(0);
  lock.Enter(0);   // a second reader of the group
  std::thread writer([&] {
    lock.Enter(1);
    in = 1;
    lock.Leave(1);
  });
  usleep(30000);
  lock.Leave(0);
  usleep(30000);
  EXPECT_EQ(in.load(), 0) << "one reader is still in";
  lock.Leave(0);
  writer.join();
  EXPECT_EQ(in.load(), 1);
}

// A lone reader takes and gives back the token and its group in one step; a writer that came
// meanwhile is woken by that leave, and a lone reader after a joined group still excludes writers.
TEST(YRWLock, LoneReaderHoldsOffWritersAndWakesThemOnLeave) {
  YRWLock lock;
  std::atomic<int> in{0};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    lock.Enter(0);
    EXPECT_FALSE(lock.TryEnter(1));
    std::thread writer([&] {
      lock.Enter(1);
      in = 1;
      lock.Leave(1);
    });
    usleep(30000);
    EXPECT_EQ(in.load(), 0) << "the reader is still in";
    lock.Leave(0);
    writer.join();
    EXPECT_EQ(in.exchange(0), 1);
    // A group of two, joined and ended, before the next round's lone reader.
    lock.Enter(0);
    EXPECT_TRUE(lock.TryEnter(0));
    lock.Leave(0);
    lock.Leave(0);
  }
  EXPECT_TRUE(lock.TryEnter(1)) << "everything was given back";
  lock.Leave(1);
}

TEST(YRWLock, SecondReaderWaitsWhileTheFirstIsAcquiring) {
  YRWLock lock;
  std::atomic<int> first{0}, second{0};
  lock.Enter(1);
  std::thread r1([&] {
    lock.Enter(0);
    first = 1;
    WaitFor(second, 1);
    lock.Leave(0);
  });
  usleep(30000);   // r1 now forms the group and waits for the exclusive side
  std::thread r2([&] {
    lock.Enter(0);
    second = 1;
    WaitFor(first, 1);
    lock.Leave(0);
  });
  usleep(50000);
  EXPECT_EQ(first.load() + second.load(), 0);
  lock.Leave(1);
  EXPECT_TRUE(WaitFor(first, 1));
  EXPECT_TRUE(WaitFor(second, 1));
  r1.join();
  r2.join();
  EXPECT_TRUE(lock.TryEnter(1)) << "the group gave the lock back";
  lock.Leave(1);
}

TEST(YRWLock, StrayLeavesChangeNothing) {
  YRWLock lock;
  lock.Leave(0);
  lock.Leave(1);
  lock.Enter(0);
  lock.Leave(1);   // the readers hold the token, no writer does
  int result = -1;
  std::thread([&] { result = lock.TryEnter(1); }).join();
  EXPECT_EQ(result, 0);
  lock.Leave(0);
  lock.Leave(0);
  EXPECT_TRUE(lock.TryEnter(0));
  lock.Leave(0);
  EXPECT_TRUE(lock.TryEnter(1));
  lock.Leave(1);
}

TEST(YRWLock, TryEnter) {
  YRWLock lock;
  int result = -1;
  lock.Enter(1);
  auto start = Clock::now();
  std::thread([&] { result = lock.TryEnter(0); }).join();
  EXPECT_EQ(result, 0);
  std::thread([&] { result = lock.TryEnter(1); }).join();
  EXPECT_EQ(result, 0);
  EXPECT_LT(MsSince(start), 500);
  lock.Leave(1);

  ASSERT_TRUE(lock.TryEnter(0));
  std::thread([&] {
    result = lock.TryEnter(0);
    if (result)
      lock.Leave(0);
  }).join();
  EXPECT_EQ(result, 1) << "joins the admitted group";
  std::thread([&] { result = lock.TryEnter(1); }).join();
  EXPECT_EQ(result, 0);
  lock.Leave(0);
  EXPECT_TRUE(lock.TryEnter(1));
  lock.Leave(1);
}

TEST(YRWLock, StressNoWriterOverlapsAnyone) {
  YRWLock lock;
  std::atomic<int> readers{0}, writers{0}, faults{0};
  std::atomic<long> writes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      uint32_t x = 12345u + t;
      for (int i = 0; i < 20000; ++i) {
        x = x * 214013 + 2531011;
        uint32_t pick = (x >> 16) & 15;
        int write = pick < 3;
        if (pick == 15) {
          if (!lock.TryEnter(write = (x >> 8) & 1))
            continue;
        } else {
          lock.Enter(write);
        }
        if (write) {
          if (writers.fetch_add(1) != 0 || readers.load() != 0)
            ++faults;
          ++writes;
          writers.fetch_sub(1);
        } else {
          readers.fetch_add(1);
          if (writers.load() != 0)
            ++faults;
          readers.fetch_sub(1);
        }
        lock.Leave(write);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_GT(writes.load(), 0);
  EXPECT_TRUE(lock.TryEnter(1));
  lock.Leave(1);
}

// Plain data guarded by the lock: writers change both fields, readers of lone and joined
// groups (some of them taken by TryEnter) check them, so a missing order between a writer's leave and a later group's readers
// (or between a group's last leave and the next writer) is a race under the thread sanitizer.
TEST(YRWLock, ReadersAndWritersSeeEachOthersData) {
  YRWLock lock;
  uint64_t first = 0, second = 0;   // equal outside a writer
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      uint32_t x = 777u + t;
      for (int i = 0; i < 20000; ++i) {
        x = x * 214013 + 2531011;
        int write = ((x >> 16) & 7) == 0;
        if (((x >> 20) & 15) == 0) {
          if (!lock.TryEnter(write))
            continue;
        } else {
          lock.Enter(write);
        }
        if (write) {
          second = ++first;
        } else if (first != second) {
          ++faults;
        }
        lock.Leave(write);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_GT(first, 0u);
}

TEST(CDebugYRWLock, LongWaitPrintsTheRecordsAndGoesOn) {
  DebugCapture capture;
  YRWLockSetWaitTimeout(50);
  CDebugYRWLock lock;
  std::atomic<int> entered{0};
  lock.Enter(1, "holder.cpp", 10);
  uint32_t before = YRWLockGetTimeoutCount();
  std::thread waiter([&] {
    lock.Enter(1, "waiter.cpp", 20);
    entered = 1;
    lock.Leave(1, "waiter.cpp", 22);
  });
  auto start = Clock::now();
  while (YRWLockGetTimeoutCount() < before + 2 && MsSince(start) < 5000)
    usleep(5000);
  EXPECT_GE(YRWLockGetTimeoutCount(), before + 2) << "it keeps waiting and prints again";
  EXPECT_EQ(entered.load(), 0);
  lock.Leave(1, "holder.cpp", 11);
  waiter.join();
  YRWLockSetWaitTimeout(0);
  EXPECT_EQ(entered.load(), 1);

  std::string id = Id(&lock);
  EXPECT_TRUE(capture.Has(") : CDebugYRWLock:DumpAllEntries\n")) << capture.All();
  EXPECT_TRUE(capture.Has(") : CDebugYCritSect:DumpAllEntries\n"));
  EXPECT_TRUE(capture.Has("holder.cpp(10) : CDebugLock:" + id + ": tid:")) << capture.All();
  EXPECT_TRUE(capture.Has(" W T t:"));
  EXPECT_TRUE(capture.Has("waiter.cpp(20) : CDebugLock:" + id + ": tid:"));
  EXPECT_TRUE(capture.Has(" W F t:"));
}

TEST(CDebugLock, MisuseLines) {
  DebugCapture capture;
  CDebugYCritSect sect;
  CDebugYRWLock lock;
  std::string cs = Id(&sect), rw = Id(&lock);

  sect.Leave("file.cpp", 42);
  EXPECT_TRUE(capture.Has("file.cpp(42) : CDebugYCritSect:" + cs + ":Leave without Enter\n")) << capture.All();
  lock.Leave(0, "other.cpp", 7);
  EXPECT_TRUE(capture.Has("other.cpp(7) : CDebugYRWLock:" + rw + ":Leave(R) without Enter\n"));
  EXPECT_TRUE(lock.TryEnter(1, "a.cpp", 1)) << "the stray leave changed nothing";

  capture.Clear();
  EXPECT_FALSE(lock.TryEnter(1, "b.cpp", 2));
  EXPECT_TRUE(capture.Has("b.cpp(2) : CDebugYRWLock:" + rw + ":TryEnter(W) already owned\n")) << capture.All();
  EXPECT_TRUE(capture.Has("a.cpp(1) : CDebugLock:" + rw + ": tid:"));
  EXPECT_FALSE(lock.TryEnter(0, "c.cpp", 3));
  EXPECT_TRUE(capture.Has("c.cpp(3) : CDebugYRWLock:" + rw + ":TryEnter(R) already owned\n"));
  lock.Leave(1, "a.cpp", 4);

  // A section another thread holds is not released by a stray leave.
  std::atomic<int> result{-1};
  sect.Enter("s.cpp", 5);
  std::thread([&] { sect.Leave("t.cpp", 6); }).join();
  std::thread([&] { result = sect.TryEnter("t.cpp", 7); }).join();
  EXPECT_EQ(result.load(), 0);
  sect.Leave("s.cpp", 8);

  capture.Clear();
  CDebugYCritSect::DumpAllEntries("dump.cpp", 9);
  EXPECT_EQ(capture.All(), "dump.cpp(9) : CDebugYCritSect:DumpAllEntries\n");
}

TEST(CDebugLock, FullRecordPoolGoesOnWithoutARecord) {
  DebugCapture capture;
  CDebugYRWLock lock;
  for (int i = 0; i < 255; ++i)
    lock.Enter(0, "reader.cpp", 100);
  EXPECT_FALSE(capture.Has("no free entries"));
  lock.Enter(0, "extra.cpp", 200);
  EXPECT_TRUE(capture.Has("extra.cpp(200) : CDebugLock:" + Id(&lock) + " no free entries\n"));
  for (int i = 0; i < 256; ++i)
    lock.Leave(0, "reader.cpp", 101);
  EXPECT_TRUE(lock.TryEnter(1, "w.cpp", 1));
  lock.Leave(1, "w.cpp", 2);
}

// ---- the ring of free event numbers -----------------------------------------------------------

namespace {

// A lost number leaves an allocation waiting for good: the watchdog ends the program with a
// message instead of letting the test hang.
class Watchdog {
public:
  Watchdog(const char* what, int seconds)
      : m_thread([this, what, seconds] {
          std::unique_lock<std::mutex> guard(m_lock);
          if (!m_wake.wait_for(guard, std::chrono::seconds(seconds), [this] { return m_finished; })) {
            fprintf(stderr, "%s: still waiting after %d s\n", what, seconds);
            fflush(stderr);
            _exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_finished = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }

private:
  std::mutex              m_lock;
  std::condition_variable m_wake;
  bool                    m_finished = false;
  std::thread             m_thread;
};

// With nothing out, the ring hands out every number once and then none, and takes them all
// back and no more.
void ExpectAllNumbersOnce(YEventRing& ring) {
  ASSERT_EQ(ring.FreeCount(), static_cast<int32_t>(YEventRing::NUMBERS));
  std::vector<uint32_t> numbers;
  std::vector<int> seen(YEventRing::NUMBERS + 1);
  for (uint32_t i = 0; i < YEventRing::NUMBERS; ++i) {
    uint32_t number = ring.Alloc();
    uint32_t index = number >> YRWLOCK_EVENTSHIFT;
    ASSERT_TRUE(index >= 1 && index <= YEventRing::NUMBERS && number == index << YRWLOCK_EVENTSHIFT) << number;
    ASSERT_EQ(seen[index]++, 0) << "number " << index << " handed out twice";
    numbers.push_back(number);
  }
  EXPECT_EQ(ring.Claim(), YEventRing::NONE);
  EXPECT_EQ(ring.FreeCount(), 0);
  for (uint32_t number : numbers)
    EXPECT_TRUE(ring.Free(number));
  EXPECT_FALSE(ring.Free(numbers[0]));
  EXPECT_EQ(ring.FreeCount(), static_cast<int32_t>(YEventRing::NUMBERS));
}

}  // namespace

// An allocation held between its claim and its take while other threads allocate and free for
// laps of the ring: a free that comes round to the held slot must not move the number waiting
// there on to the next slot, or the slots lose step and a later allocation waits for good.
TEST(YEventRing, AllocationHeldOverLapsLosesNoNumber) {
  constexpr uint32_t SLOTS = YEventRing::SLOTS;
  for (uint32_t before : {0u, 1u, YEventRing::NUMBERS - 1, SLOTS - 1, SLOTS + 5}) {
    SCOPED_TRACE(before);
    Watchdog watchdog("held allocation", 20);
    auto ring = std::make_unique<YEventRing>();
    ring->Reset(64);
    for (uint32_t i = 0; i < before; ++i)
      ASSERT_TRUE(ring->Free(ring->Alloc()));
    uint32_t held = ring->Claim();
    ASSERT_EQ(held, before % SLOTS);
    // The free that claims the held slot again.
    uint32_t reach = ring->FreeClaims() + ((held - YEventRing::NUMBERS - ring->FreeClaims()) & (SLOTS - 1)) + 1;

    std::atomic<uint32_t> pairs{0};
    std::thread others([&] {
      for (uint32_t i = 0; i < 4 * SLOTS; ++i) {
        uint32_t number = ring->Alloc();
        ring->Free(number);
        pairs.store(i + 1);
      }
    });
    // Until the frees have come round to the held slot and either gone on or wait there.
    while (ring->FreeClaims() < reach)
      sched_yield();
    for (uint32_t last = ~0u; pairs.load() != last && pairs.load() < 4 * SLOTS;) {
      last = pairs.load();
      usleep(20000);
    }
    uint32_t number = ring->Take(held);
    others.join();
    EXPECT_NE(number, 0u);
    ASSERT_TRUE(ring->Free(number));
    ExpectAllNumbersOnce(*ring);
  }
}

// Threads allocate and free bursts of numbers, some of them held between claim and take for a
// while; no number is ever out twice, and all come back.
TEST(YEventRing, StressNoNumberOutTwice) {
  Watchdog watchdog("ring stress", 60);
  auto ring = std::make_unique<YEventRing>();
  ring->Reset(16);
  std::vector<std::atomic<int>> out(YEventRing::NUMBERS + 1);
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      uint32_t x = 777u + t;
      uint32_t mine[16];
      for (int round = 0; round < 4000; ++round) {
        x = x * 214013 + 2531011;
        uint32_t count = 1 + ((x >> 16) & 15);
        for (uint32_t i = 0; i < count; ++i) {
          uint32_t slot = ring->Claim();
          if ((x >> 8 & 31) == i)
            for (int y = 0; y < 20; ++y)
              sched_yield();
          mine[i] = ring->Take(slot);
          if (out[mine[i] >> YRWLOCK_EVENTSHIFT].exchange(1) != 0)
            ++faults;
        }
        for (uint32_t i = 0; i < count; ++i) {
          out[mine[i] >> YRWLOCK_EVENTSHIFT].store(0);
          if (!ring->Free(mine[i]))
            ++faults;
        }
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_GT(ring->AllocClaims(), 2 * YEventRing::SLOTS);
  ExpectAllNumbersOnce(*ring);
}
