// Placing a frame's floating texts clear of one another: 100 text-sized rectangles spread over the
// screen (some overlapping where they were asked for) placed one after another in the texts'
// grid, against a plain pairwise overlap pass over the same 100 placed rectangles. The crowded
// case asks for all 100 at one point; its counters are the most nodes one search took and the
// pairs still overlapping.
#include "Ui/SmartScreenRects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using NQuillan::CRect;

namespace {

constexpr int   COUNT  = 100;
constexpr float WIDTH  = 0.05f;
constexpr float HEIGHT = 0.012f;

std::vector<CRect> Spread() {
  std::vector<CRect> rects;
  uint32_t           x = 12345;
  auto next = [&x] {
    x = x * 214013u + 2531011u;
    return (float)((x >> 16) & 0x7FFF) / 32767.0f;
  };
  for (int i = 0; i < COUNT; ++i) {
    float cx = 0.05f + 0.7f * next(), cy = 0.05f + 0.5f * next();
    rects.emplace_back(cy + HEIGHT * 0.5f, cx - WIDTH * 0.5f, cy - HEIGHT * 0.5f, cx + WIDTH * 0.5f);
  }
  return rects;
}

std::vector<CRect> CrowdedRects() {
  return std::vector<CRect>(COUNT, CRect(0.3f + HEIGHT * 0.5f, 0.4f - WIDTH * 0.5f, 0.3f - HEIGHT * 0.5f,
                                         0.4f + WIDTH * 0.5f));
}

// One frame: the grid emptied, every rectangle placed; the most nodes a search took.
uint32_t PlaceAll(const std::vector<CRect>& asked, std::vector<CRect>* placed) {
  SmartScreenRectsReset();
  uint32_t most = 0;
  for (size_t i = 0; i < asked.size(); ++i) {
    (*placed)[i] = asked[i];
    SmartScreenRectsPlaceRect(SRECTGRID_TEXTS, &(*placed)[i]);
    most = std::max(most, SmartScreenRectsLastNodes());
  }
  return most;
}

uint32_t Overlaps(const std::vector<CRect>& rects) {
  uint32_t n = 0;
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const CRect &r = rects[i], &s = rects[j];
      n += r.r > s.l && r.l < s.r && r.t > s.b && r.b < s.t;
    }
  return n;
}

void Ours(benchmark::State& state, const std::vector<CRect>& asked) {
  SmartScreenRectsInitialize();
  std::vector<CRect> placed(asked.size());
  uint32_t           most = 0;
  for (auto _ : state) {
    most = PlaceAll(asked, &placed);
    benchmark::DoNotOptimize(placed.data());
  }
  state.counters["nodes"]    = most;
  state.counters["overlaps"] = Overlaps(placed);
}

void Base(benchmark::State& state, const std::vector<CRect>& asked) {
  SmartScreenRectsInitialize();
  std::vector<CRect> placed(asked.size());
  PlaceAll(asked, &placed);
  for (auto _ : state)
    benchmark::DoNotOptimize(Overlaps(placed));
}

void Ours_Spread(benchmark::State& state) { Ours(state, Spread()); }
void Base_Spread(benchmark::State& state) { Base(state, Spread()); }
// No baseline: the search runs to its node limit for most of them, and the figure is the
// nodes one search reached.
void Crowded(benchmark::State& state) { Ours(state, CrowdedRects()); }

}  // namespace

BENCHMARK(Ours_Spread);
BENCHMARK(Base_Spread);
BENCHMARK(Crowded);
