// Interned strings against std::unordered_set<std::string>: 100k names interned, then 1M
// lookups of names already present.
#include "Base/RCString.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Both benchmarks fill an empty holder with every name and then look names up by the same index
// sequence, with filling, lookups and teardown all inside the timed loop. Both start from C
// strings, so the baseline also pays for building a std::string on each insert and find. Summing
// the addresses found keeps the lookups from being optimised away.
constexpr uint32_t kNames   = 100000;
constexpr uint32_t kLookups = 1000000;

// Frame-like names of 12 to 30 characters.
const std::vector<std::string>& Names() {
  static std::vector<std::string> s_names = [] {
    std::vector<std::string> names;
    names.reserve(kNames);
    char text[64];
    for (uint32_t i = 0; i < kNames; ++i) {
      // The product wraps at 32 bits before the remainder, which scatters the middle number: i = 1
      // gives PartyFrame74675Button1. The trailing i makes each name unique.
      snprintf(text, sizeof(text), "%sFrame%uButton%u", (i & 1) ? "Party" : "Character", i * 2654435761u % 99991, i);
      names.push_back(text);
    }
    return names;
  }();
  return s_names;
}

uint32_t LookupIndex(uint32_t i) {
  // The ull suffix keeps the product in 64 bits. As 40503 shares no factor with 100000, any 100000
  // consecutive values of i visit each name once, starting 17, 40520, 81023; a full run looks each
  // name up ten times.
  return (uint32_t)((i * 40503ull + 17) % kNames);
}

void Ours_InternAndLookup(benchmark::State& state) {
  const std::vector<std::string>& names = Names();
  for (auto _ : state) {
    // Holds every string through the lookups, so each probe copies a name that is still in use.
    std::vector<RCString> held(kNames);
    for (uint32_t i = 0; i < kNames; ++i)
      held[i].Copy(names[i].c_str());
    RCString probe;
    uintptr_t sum = 0;
    for (uint32_t i = 0; i < kLookups; ++i) {
      probe.Copy(names[LookupIndex(i)].c_str());
      sum += (uintptr_t)probe.GetRep();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void Base_InternAndLookup(benchmark::State& state) {
  const std::vector<std::string>& names = Names();
  for (auto _ : state) {
    std::unordered_set<std::string> held;
    for (uint32_t i = 0; i < kNames; ++i)
      held.insert(names[i].c_str());
    uintptr_t sum = 0;
    for (uint32_t i = 0; i < kLookups; ++i) {
      // Every index is below kNames and all names were inserted, so find never returns end() and
      // the dereference below is valid.
      auto it = held.find(names[LookupIndex(i)].c_str());
      sum += (uintptr_t)&*it;
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(Ours_InternAndLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_InternAndLookup)->Unit(benchmark::kMillisecond);
