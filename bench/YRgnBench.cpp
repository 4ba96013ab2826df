// Regions: rebuilding the rectangle list of a region made of 50 combined rectangles, as the screen
// layers may do every frame. The baseline is the budget of 0.1 ms, spent spinning: a ratio above 1
// means the rebuild fits the budget that many times.
#include "YRgn.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

constexpr int    RECTS  = 50;
constexpr double BUDGET = 100e-6;   // seconds

RECTF RandomRect(std::mt19937& rng) {
  std::uniform_real_distribution<float> pos(0, 1), size(0.02f, 0.3f);
  float x = pos(rng), y = pos(rng);
  return {x, y, x + size(rng), y + size(rng)};
}

// Layers: the whole screen, then 49 opaque layers taken away. Adds: 50 overlapping rectangles.
uint32_t BuildRegion(int layers) {
  std::mt19937 rng(7);
  uint32_t     handle;
  YRgnCreate(&handle, 0);
  const RECTF screen = {0, 0, 1, 1};
  if (layers)
    YRgnCombineRect(handle, &screen, 0, YRGN_OR);
  for (int i = layers ? 1 : 0; i < RECTS; ++i) {
    RECTF r = RandomRect(rng);
    YRgnCombineRect(handle, &r, (uint32_t)i, layers ? YRGN_DIFF : YRGN_OR);
  }
  return handle;
}

void Rebuild(benchmark::State& state, int layers) {
  uint32_t handle = BuildRegion(layers);
  uint32_t count  = 0;
  for (auto _ : state) {
    YRgnOffset(handle, 0, 0);   // marks the list for a rebuild
    YRgnGetRects(handle, &count, nullptr);
    benchmark::DoNotOptimize(count);
  }
  state.counters["rects"] = count;
  YRgnDelete(handle);
}

void Budget(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < BUDGET) {
    }
  }
}

void Ours_Rebuild50Layers(benchmark::State& state) { Rebuild(state, 1); }
void Base_Rebuild50Layers(benchmark::State& state) { Budget(state); }
void Ours_Rebuild50Adds(benchmark::State& state) { Rebuild(state, 0); }
void Base_Rebuild50Adds(benchmark::State& state) { Budget(state); }

}  // namespace

BENCHMARK(Ours_Rebuild50Layers);
BENCHMARK(Base_Rebuild50Layers);
BENCHMARK(Ours_Rebuild50Adds);
BENCHMARK(Base_Rebuild50Adds);
