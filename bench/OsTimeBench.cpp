// The millisecond clock against a direct CLOCK_MONOTONIC read, and the cached seconds clock
// against time().
#include "Os/Time.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void Ours_AsyncTimeMs(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(OsGetAsyncTimeMs());
}

void Base_AsyncTimeMs(benchmark::State& state) {
  for (auto _ : state) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The sum is formed in 64 bits and only the result is cut to 32: 5 s and 250,000,000 ns give
    // 5250 ms. The 32-bit value wraps after about 49.7 days.
    benchmark::DoNotOptimize((uint32_t)(((uint64_t)ts.tv_sec * 1000000000 + (uint64_t)ts.tv_nsec) / 1000000));
  }
}

// Both seconds clocks are read once per pass, with no setup outside the loop.
void Ours_UnixTime(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(OsGetUnixTime());
}

void Base_UnixTime(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(time(nullptr));
}

}  // namespace

BENCHMARK(Ours_AsyncTimeMs);
BENCHMARK(Base_AsyncTimeMs);
BENCHMARK(Ours_UnixTime);
BENCHMARK(Base_UnixTime);
