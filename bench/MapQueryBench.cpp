// World queries on the loaded sample map: the height at random points against a bilinear lookup
// in a plain grid of the same heights, and segment and box queries against brute force over
// every triangle of the chunks their boxes cover.
#include "BenchMap.h"
#include "BenchTemp.h"
#include "Common/MapDefs.h"
#include "MapGen.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapQuery.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CAaBox;

namespace {

// Row and column 496. With 32 chunks per side the sample covers 496 to 527, which is two areas of
// 16 chunks each way.
constexpr int32_t kFirst = 31 * 16;   // the sample's first global chunk row and column
constexpr int32_t kCount = 32;        // chunks per side
constexpr float   kChunk = 33.333332f;
// An eighth of a chunk side.
constexpr float   kSquare = 4.1666665f;

struct Sample {
  CGxTestDeviceScope  device;
  std::string         dir = BenchTempDir("mapquery");
  std::vector<float>  grid;           // outer heights, (kCount * 8 + 1)^2, row-major from the map corner
  std::vector<C3Vector> points;
  std::vector<std::pair<C3Vector, C3Vector>> segments;
  std::vector<CAaBox> boxes;

  Sample() {
    device->m_caps.m_maxTextureSize = 256;
    YDebugSetOutputHook([](const char*) {});   // the load's line per chunk
    BenchMapOpenSample(dir);
    CWorld::SetFarClip(1000.0f);
    CWorld::LoadMap("Testmap", C3Vector(0.0f, 0.0f, 10.0f));
    // 32 chunks of 8 squares make 256 squares per side, and their corners need one more: 257
    // heights per row.
    uint32_t n = kCount * 8 + 1;
    grid.resize(n * n);
    for (uint32_t r = 0; r < n; ++r)
      for (uint32_t c = 0; c < n; ++c)
        grid[r * n + c] = CMap::GetHeight(X(r), Y(c));
    std::mt19937                          rng(7);
    std::uniform_real_distribution<float> pos(-520.0f, 520.0f), dir01(-1.0f, 1.0f);
    for (int i = 0; i < 1000000; ++i)
      points.push_back(C3Vector(pos(rng), pos(rng), 0.0f));
    for (int i = 0; i < 100000; ++i) {
      // Starts lie within 468 of the centre (520 * 0.9), so a 50-unit segment stays within 518,
      // inside the range of the random points. The fixed -0.6 keeps d from being zero, so the
      // division below is defined.
      C3Vector a(pos(rng) * 0.9f, pos(rng) * 0.9f, 40.0f), d(dir01(rng), dir01(rng), -0.6f);
      d *= 50.0f / d.Mag();
      segments.push_back({a, a + d});
      C3Vector c(pos(rng), pos(rng), CMap::GetHeight(a.x, a.y));
      boxes.push_back(CAaBox(c - C3Vector(1.0f, 1.0f, 1.5f), c + C3Vector(1.0f, 1.0f, 1.5f)));
    }
  }
  // World x falls as the row rises, so row 0 has the largest x. Y does the same with columns.
  static float X(uint32_t row) { return MAP_CENTER - (float)kFirst * kChunk - (float)row * kSquare; }
  static float Y(uint32_t col) { return MAP_CENTER - (float)kFirst * kChunk - (float)col * kSquare; }

  float Bilinear(float x, float y) const {
    uint32_t n  = kCount * 8 + 1;
    // Distance from the first corner, in squares. A point 10 units below X(0) gives fr = 2.4, so r
    // = 2 and wr = 0.4.
    float    fr = (X(0) - x) / kSquare, fc = (Y(0) - y) / kSquare;
    uint32_t r = (uint32_t)fr, c = (uint32_t)fc;
    // The blend reads row r + 1 and column c + 1, so the last usable cell is 255. From 256 on the
    // result is 0.
    if (r >= n - 1 || c >= n - 1)
      return 0.0f;
    float wr = fr - (float)r, wc = fc - (float)c;
    // g[0] and g[1] are neighbours along the row; g[n] and g[n + 1] are the same columns one row
    // on.
    const float* g = &grid[r * n + c];
    return (g[0] * (1 - wc) + g[1] * wc) * (1 - wr) + (g[n] * (1 - wc) + g[n + 1] * wc) * wr;
  }
};

Sample& S() {
  static Sample s_sample;
  return s_sample;
}

// Every triangle of the chunks under a world box, in world space.
struct Tri {
  C3Vector a, b, c;
};
// Refills out from scratch. The vector keeps its capacity, so callers that pass the same one again
// avoid most allocations.
void ChunkTriangles(const CAaBox& box, std::vector<Tri>* out) {
  out->clear();
  // The box maximum gives the first index and the minimum the last, because chunk indices rise as
  // world coordinates fall.
  int32_t r0 = MapChunkIndex(MapCoord(box.max.x)), r1 = MapChunkIndex(MapCoord(box.min.x));
  int32_t c0 = MapChunkIndex(MapCoord(box.max.y)), c1 = MapChunkIndex(MapCoord(box.min.y));
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) {
      // The high bits pick the area and the low four bits the chunk in it. Row and column 497 give
      // area 31 * 64 + 31 and chunk 1 * 16 + 1. An absent area or chunk adds no triangles.
      CMapArea* area = CMap::areaTable[(r >> 4) * 64 + (c >> 4)];
      CMapChunk* ch  = area ? area->chunkTable[(r & 15) * 16 + (c & 15)] : nullptr;
      if (!ch)
        continue;
      for (uint32_t s = 0; s < 64; ++s) {
        // Rows of squares start 17 vertices apart. Square 10 is row 1, column 2, so its corner is
        // vertex 19, and the index triples below are offsets from it.
        uint32_t c00 = (s / 8) * 17 + s % 8;
        for (const auto& t : s_vertexIndex)
          out->push_back({ch->vertices[c00 + t[0]] + ch->origin, ch->vertices[c00 + t[1]] + ch->origin,
                          ch->vertices[c00 + t[2]] + ch->origin});
      }
    }
}

// Works for end points in either order, which matters because the random segments run in all
// horizontal directions.
CAaBox BoxOf(const C3Vector& a, const C3Vector& b) {
  return CAaBox(C3Vector(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
                C3Vector(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)));
}

void Ours_GetHeight1M(benchmark::State& state) {
  Sample& s = S();
  // One iteration covers the whole million points, so the reported time is for the batch, not for
  // one lookup.
  for (auto _ : state)
    for (const C3Vector& p : s.points)
      benchmark::DoNotOptimize(CMap::GetHeight(p.x, p.y));
}
void Base_GetHeight1M(benchmark::State& state) {
  Sample& s = S();
  for (auto _ : state)
    for (const C3Vector& p : s.points)
      benchmark::DoNotOptimize(s.Bilinear(p.x, p.y));
}

void Ours_Intersect100k(benchmark::State& state) {
  Sample& s = S();
  for (auto _ : state)
    for (const auto& [a, b] : s.segments) {
      // Reset for each segment, since the query gets its address.
      float    dist = 1.0f;
      C3Vector hit;
      benchmark::DoNotOptimize(CMap::Intersect(a, b, &hit, &dist, 0x100));
    }
}
void Base_Intersect100k(benchmark::State& state) {
  Sample&          s = S();
  std::vector<Tri> tris;
  for (auto _ : state)
    for (const auto& [a, b] : s.segments) {
      ChunkTriangles(BoxOf(a, b), &tris);
      float best = 1.0f;
      for (const Tri& t : tris) {
        // The normal is not normalised: its length cancels in the ratio that gives f.
        C3Vector n  = C3Vector::Cross(t.b - t.a, t.c - t.a);
        float    d0 = C3Vector::Dot(n, a - t.a), d1 = C3Vector::Dot(n, b - t.a);
        // Both ends on one side of the plane cannot cross it. Whatever passes has different d0 and
        // d1, so the division below never has a zero divisor.
        if ((d0 > 0) == (d1 > 0) || d0 == d1)
          continue;
        // Fraction of the way from a to b: d0 = 3 and d1 = -1 give 0.75.
        float f = d0 / (d0 - d1);
        // The cheap comparison comes first, so the triangle test is run only for a crossing nearer
        // than the best so far.
        if (f < best && MapPointInTriangle(a + (b - a) * f, t.a, t.b, t.c, NQuillan::C4Plane(n, 0.0f)))
          best = f;
      }
      benchmark::DoNotOptimize(best);
    }
}

void Ours_GetFacets100k(benchmark::State& state) {
  Sample&         s = S();
  CWorldFacetList facets;
  for (auto _ : state)
    for (const CAaBox& box : s.boxes)
      benchmark::DoNotOptimize(CMap::GetFacets(box, &facets, 0x100));
}
void Base_GetFacets100k(benchmark::State& state) {
  Sample&          s = S();
  std::vector<Tri> tris;
  std::vector<Tri> out;
  for (auto _ : state)
    for (const CAaBox& box : s.boxes) {
      ChunkTriangles(box, &tris);
      out.clear();
      for (const Tri& t : tris) {
        C3Vector lo(std::fmin(std::fmin(t.a.x, t.b.x), t.c.x), std::fmin(std::fmin(t.a.y, t.b.y), t.c.y),
                    std::fmin(std::fmin(t.a.z, t.b.z), t.c.z));
        C3Vector hi(std::fmax(std::fmax(t.a.x, t.b.x), t.c.x), std::fmax(std::fmax(t.a.y, t.b.y), t.c.y),
                    std::fmax(std::fmax(t.a.z, t.b.z), t.c.z));
        // Compares bounds only, with touching counted as overlap. A slanted triangle that misses
        // the box is still kept if its bounds reach it.
        if (lo.x <= box.max.x && hi.x >= box.min.x && lo.y <= box.max.y && hi.y >= box.min.y && lo.z <= box.max.z &&
            hi.z >= box.min.z)
          out.push_back(t);
      }
      benchmark::DoNotOptimize(out.size());
    }
}

BENCHMARK(Ours_GetHeight1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_GetHeight1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Intersect100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_Intersect100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_GetFacets100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_GetFacets100k)->Unit(benchmark::kMillisecond);

}  // namespace
