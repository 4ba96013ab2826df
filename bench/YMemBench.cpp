// Allocator speed against glibc: small block pairs from one call site, and the global new and
// delete of 32-byte objects.
#include "YMem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Sizes 16..256 in a fixed order, so both sides see the same sequence.
constexpr size_t kSizes[16] = {16, 48, 128, 32, 256, 64, 200, 24, 96, 160, 40, 224, 80, 112, 176, 240};

void SmallPairs(benchmark::State& state, bool fill) {
  // The first argument holds the new bits and the second the mask of bits to change. The flag is
  // set before the loop, so setting it is not timed.
  YMemSetDebugFlags(fill ? YMEM_DEBUG_FILL : 0, YMEM_DEBUG_FILL);
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index over the 16 sizes: the 17th pass takes kSizes[0], 16 bytes, again.
    // File and line stay constant so that the blocks share one call site.
    void* p = YMemAlloc(kSizes[i++ & 15], "YMemBench.cpp", 1, 0);
    benchmark::DoNotOptimize(p);
    YMemFree(p, "YMemBench.cpp", 2, 0);
  }
  // Leaves filling on whichever way this run had it.
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
}

void MallocPairs(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    void* p = malloc(kSizes[i++ & 15]);
    benchmark::DoNotOptimize(p);
    free(p);
  }
}

void Ours_SmallPair(benchmark::State& state)     { SmallPairs(state, false); }
void Base_SmallPair(benchmark::State& state)     { MallocPairs(state); }
void Ours_SmallPairFill(benchmark::State& state) { SmallPairs(state, true); }
// malloc does not fill, so this ratio includes the price of the fill itself.
void Base_SmallPairFill(benchmark::State& state) { MallocPairs(state); }

struct Object32 {
  char bytes[32];
};

void Ours_NewDelete32(benchmark::State& state) {
  // Only thread 0 changes the flag. The library holds the threads at a barrier on entering and
  // leaving the timed loop, so no thread iterates before the change or after the restore.
  if (state.thread_index() == 0)
    YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    Object32* o = new Object32;
    benchmark::DoNotOptimize(o);
    delete o;
  }
  if (state.thread_index() == 0)
    YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
}

void Base_NewDelete32(benchmark::State& state) {
  for (auto _ : state) {
    void* o = malloc(sizeof(Object32));
    benchmark::DoNotOptimize(o);
    free(o);
  }
}

}  // namespace

BENCHMARK(Ours_SmallPair);
BENCHMARK(Base_SmallPair);
BENCHMARK(Ours_SmallPairFill);
BENCHMARK(Base_SmallPairFill);
BENCHMARK(Ours_NewDelete32)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(Base_NewDelete32)->Threads(1)->Threads(4)->UseRealTime();
