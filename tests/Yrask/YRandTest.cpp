/*
 * Compares YRand with a separate computation of the same recurrence, then checks that the state
 * belongs to the calling thread and that a hook can replace the seed given to YSRand.
 */
#include "YRand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The runtime's recurrence, computed here on its own.
std::vector<int> Expected(uint32_t seed, int count) {
  std::vector<int> out;
  uint64_t x = seed;
  for (int i = 0; i < count; ++i) {
    // The 64-bit product cannot overflow, as x stays below 2^32 before each step. Seed 1 gives
    // 2745024, and 2745024 / 65536 is 41, the first number expected below.
    x = (x * 214013 + 2531011) % 4294967296ull;
    out.push_back((int)(x / 65536 % 32768));
  }
  return out;
}

std::vector<int> Draw(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i)
    out.push_back(YRand());
  return out;
}

TEST(YRand, FollowsTheRuntimeRecurrence) {
  YSRand(1);
  std::vector<int> got = Draw(1000);
  EXPECT_EQ(got, Expected(1, 1000));
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  YSRand(0xFFFFFFFFu);   // the state is 32 bits: the step wraps
  EXPECT_EQ(Draw(200), Expected(0xFFFFFFFFu, 200));
  int low = YRAND_MAX, high = 0;
  for (int v : Draw(100000)) {
    low  = v < low ? v : low;
    high = v > high ? v : high;
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, YRAND_MAX);
}

TEST(YRand, EachThreadHasItsOwnStateStartingAtOne) {
  YSRand(1234);
  std::vector<int> fresh, seeded;
  std::thread a([&] { fresh = Draw(50); });   // never seeded: state 1
  std::thread b([&] {
    YSRand(77);
    for (int i = 0; i < 1000; ++i)
      YRand();
  });
  // Both threads finish before this one draws, so shared state would show up in the last check.
  a.join();
  b.join();
  EXPECT_EQ(fresh, Expected(1, 50));
  EXPECT_EQ(Draw(50), Expected(1234, 50));   // untouched by the other threads
}

TEST(YRand, SeedHookChoosesTheSeed) {
  // Only 999 is changed, to 5; seed 6 shows that the hook's other results pass through as they
  // are.
  YRandSetSeedHook([](uint32_t seed) { return seed == 999 ? 5u : seed; });
  YSRand(999);
  EXPECT_EQ(Draw(20), Expected(5, 20));
  YSRand(6);
  EXPECT_EQ(Draw(20), Expected(6, 20));
  YRandSetSeedHook(nullptr);
  YSRand(999);
  EXPECT_EQ(Draw(20), Expected(999, 20));
}

}  // namespace
