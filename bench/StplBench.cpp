// Container templates against the standard library: an int-keyed hash table filled and then
// searched, and appending 4-byte elements to a growable array.
#include "stpl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Compares the library's hash table and growable array with their standard counterparts on
// identical input. The hash cases insert a shuffled run of distinct integers and then find each
// one again, while the array cases append one element at a time from empty, so the cost of growing
// is included. Containers are built anew in each iteration, and the key list is prepared outside
// the timed loop.
struct IntObj : TYHashObject<IntObj, HASHKEY_INT> {
  int payload;
};

// Returns 0 to n - 1 in an order that depends only on n, because the list is refilled in sequence
// before each seeded shuffle. Both hash cases therefore see the same order for a given size. The
// reference is to one shared vector, which a call with another size overwrites.
const std::vector<int>& Keys(size_t n) {
  static std::vector<int> keys;
  if (keys.size() != n) {
    keys.resize(n);
    for (size_t i = 0; i < n; ++i)
      keys[i] = (int)i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
  }
  return keys;
}

void Ours_HashIntInsertFind(benchmark::State& state) {
  const std::vector<int>& keys = Keys((size_t)state.range(0));
  for (auto _ : state) {
    TYHashTable<IntObj, HASHKEY_INT> table;
    for (int k : keys)
      table.New((uint32_t)k, k)->payload = k;
    // For 100,000 keys the sum is 4,999,950,000, too large for 32 bits.
    int64_t sum = 0;
    for (int k : keys)
      sum += table.Find((uint32_t)k, k)->payload;
    benchmark::DoNotOptimize(sum);
    table.Clear();
  }
}

void Base_HashIntInsertFind(benchmark::State& state) {
  const std::vector<int>& keys = Keys((size_t)state.range(0));
  for (auto _ : state) {
    std::unordered_map<int, int> table;
    for (int k : keys)
      table[k] = k;
    int64_t sum = 0;
    // The result is used without a test for end, since each key was inserted just above.
    for (int k : keys)
      sum += table.find(k)->second;
    benchmark::DoNotOptimize(sum);
  }
}

void Ours_GrowableNew(benchmark::State& state) {
  for (auto _ : state) {
    TYGrowableArray<uint32_t> array;
    for (int64_t i = 0; i < state.range(0); ++i)
      *array.New() = (uint32_t)i;
    benchmark::DoNotOptimize(array.Data());
  }
}

void Base_GrowableNew(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint32_t> array;
    for (int64_t i = 0; i < state.range(0); ++i)
      array.push_back((uint32_t)i);
    benchmark::DoNotOptimize(array.data());
  }
}

}  // namespace

BENCHMARK(Ours_HashIntInsertFind)->Arg(10000)->Arg(100000);
BENCHMARK(Base_HashIntInsertFind)->Arg(10000)->Arg(100000);
BENCHMARK(Ours_GrowableNew)->Arg(1000)->Arg(100000);
BENCHMARK(Base_GrowableNew)->Arg(1000)->Arg(100000);
