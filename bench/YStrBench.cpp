// String length, copy and formatting against the C library on the same inputs.
#include "YStr.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 512 texts of 8 to 200 bytes at every alignment, packed into one pool.
struct TextSet {
  // texts holds pointers into pool, so pool must not grow or move once the first text is in it.
  std::vector<char>        pool;
  std::vector<const char*> texts;

  TextSet() {
    std::mt19937                       rng(1234);
    std::uniform_int_distribution<int> length(8, 200), letter('a', 'z'), gap(0, 15);
    // Sized for the worst case: a gap of 15, 200 letters and the terminator take 216 bytes, below
    // the 220 allowed for each text.
    pool.resize(512 * 220);
    size_t at = 0;
    for (int i = 0; i < 512; ++i) {
      // The random gap of 0 to 15 bytes moves the start of each text to a new alignment.
      at += size_t(gap(rng));
      int len = length(rng);
      texts.push_back(&pool[at]);
      for (int k = 0; k < len; ++k)
        pool[at++] = char(letter(rng));
      pool[at++] = 0;
    }
  }
};

// The set is built on the first call. Callers fetch it before their loop, so building it is not
// timed, and both sides of a comparison read the same bytes.
const TextSet& Texts() {
  static TextSet s_texts;
  return s_texts;
}

void Ours_Len(benchmark::State& state) {
  const auto& texts = Texts().texts;
  for (auto _ : state) {
    size_t sum = 0;
    for (const char* t : texts)
      sum += YStrLen(t);
    // Using the sum keeps the compiler from dropping the length calls.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

void Base_Len(benchmark::State& state) {
  const auto& texts = Texts().texts;
  for (auto _ : state) {
    size_t sum = 0;
    for (const char* t : texts)
      sum += strlen(t);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

void Ours_Copy(benchmark::State& state) {
  const auto& texts = Texts().texts;
  char        dest[256];
  for (auto _ : state) {
    for (const char* t : texts) {
      // The longest text needs 201 bytes with its terminator, so nothing is cut off in the
      // 256-byte buffer and both sides copy the same amount.
      YStrCopy(dest, t, sizeof dest);
      benchmark::DoNotOptimize(dest);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

void Base_Copy(benchmark::State& state) {
  const auto& texts = Texts().texts;
  char        dest[256];
  for (auto _ : state) {
    for (const char* t : texts) {
      // The baseline passes over each text twice, once to measure and once to copy. It has no
      // bound of its own and relies on the length limit in TextSet.
      size_t len = strlen(t);
      memcpy(dest, t, len + 1);
      benchmark::DoNotOptimize(dest);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

// Kept out of line so that the baseline also pays for a real variadic call and the compiler cannot
// specialize it for the constant format.
__attribute__((noinline)) int BasePrintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = vsnprintf(buffer, size, format, args);
  va_end(args);
  return written;
}

constexpr const char* PRINTF_FORMAT = "Item %s: %d of %u (%.2f%%) at %08x";

void Ours_Printf(benchmark::State& state) {
  // Selects the plain formatter explicitly, so the result does not depend on which benchmark ran
  // before.
  YStrSetPositionalPrintf(0);
  char buffer[128];
  int  i = 0;
  for (auto _ : state) {
    ++i;
    benchmark::DoNotOptimize(YStrPrintf(buffer, sizeof buffer, PRINTF_FORMAT, "Sword", i, 500u, i * 0.01, i));
  }
}

void Base_Printf(benchmark::State& state) {
  char buffer[128];
  int  i = 0;
  for (auto _ : state) {
    ++i;
    benchmark::DoNotOptimize(BasePrintf(buffer, sizeof buffer, PRINTF_FORMAT, "Sword", i, 500u, i * 0.01, i));
  }
}

// The positional formatter against the C library's own numbered arguments.
constexpr const char* NUMBERED_FORMAT = "%2$s: %1$d of %3$u (%4$.2f%%)";

void Ours_PrintfNumbered(benchmark::State& state) {
  YStrSetPositionalPrintf(1);
  char buffer[128];
  int  i = 0;
  for (auto _ : state) {
    ++i;
    // Arguments are passed in the order of their numbers, not of their appearance. With i = 3 the
    // text is "Sword: 3 of 500 (0.03%)".
    benchmark::DoNotOptimize(YStrPrintf(buffer, sizeof buffer, NUMBERED_FORMAT, i, "Sword", 500u, i * 0.01));
  }
  // The mode outlives this function, so it is switched back for later callers.
  YStrSetPositionalPrintf(0);
}

void Base_PrintfNumbered(benchmark::State& state) {
  char buffer[128];
  int  i = 0;
  for (auto _ : state) {
    ++i;
    benchmark::DoNotOptimize(BasePrintf(buffer, sizeof buffer, NUMBERED_FORMAT, i, "Sword", 500u, i * 0.01));
  }
}

}  // namespace

BENCHMARK(Ours_Len);
BENCHMARK(Base_Len);
BENCHMARK(Ours_Copy);
BENCHMARK(Base_Copy);
BENCHMARK(Ours_Printf);
BENCHMARK(Base_Printf);
BENCHMARK(Ours_PrintfNumbered);
BENCHMARK(Base_PrintfNumbered);
