// Parsing a generated 1 MB profile (sections of 50 keys, each with a list of three values, one
// of them quoted) from memory into a new profile, against splitting the same bytes into lines
// with memchr. The allocator's debug fill of new blocks is off while ours runs, as in the other
// loading benchmarks: it would write every new block once more before the parser does. Each
// profile is destroyed after the next one has loaded, as in a program that holds other data, so
// that the allocator's regions stay committed; Cold destroys each before the next and so also
// pays for the fresh pages of every load.
#include "Services/Profile.h"
#include "YMem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const std::string& Text() {
  static const std::string s_text = [] {
    std::string text;
    char        line[128];
    for (uint32_t section = 0; text.size() < (1u << 20); ++section) {
      snprintf(line, sizeof line, "[Section %u]\r\n", section);
      text += line;
      for (uint32_t key = 0; key < 50; ++key) {
        snprintf(line, sizeof line, "key%u=value%u,%u,\"quoted, text\"\r\n", key, section * 50 + key, key * 7);
        text += line;
      }
      text += "\r\n";
    }
    return text;
  }();
  return s_text;
}

void Load(benchmark::State& state, bool keepPrevious) {
  const std::string& text     = Text();
  HPROFILE           previous = nullptr;
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    state.PauseTiming();
    HPROFILE profile = ProfileCreate();
    if (!keepPrevious)
      ProfileDestroy(previous), previous = nullptr;
    state.ResumeTiming();
    ProfileLoadFromMemory(profile, text.data(), text.size());
    state.PauseTiming();
    ProfileDestroy(previous);
    previous = profile;
    state.ResumeTiming();
  }
  ProfileDestroy(previous);
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void Ours_LoadFromMemory1MB(benchmark::State& state)     { Load(state, true); }
void Ours_LoadFromMemory1MBCold(benchmark::State& state) { Load(state, false); }

void Base_LoadFromMemory1MB(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    const char* p     = text.data();
    const char* end   = p + text.size();
    size_t      lines = 0, bytes = 0;
    while (p < end) {
      const char* eol = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
      if (!eol)
        eol = end;
      ++lines;
      bytes += (size_t)(eol - p);
      p = eol + 1;
    }
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void Base_LoadFromMemory1MBCold(benchmark::State& state) { Base_LoadFromMemory1MB(state); }

BENCHMARK(Ours_LoadFromMemory1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_LoadFromMemory1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_LoadFromMemory1MBCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_LoadFromMemory1MBCold)->Unit(benchmark::kMicrosecond);

}  // namespace
