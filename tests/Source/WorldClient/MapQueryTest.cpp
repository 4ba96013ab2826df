// World queries on the grid: the squares a segment walks, in order and complete, across flushes
// of the full list and up to the map's edge, and the point-in-triangle test's projections.
#include "WorldClient/MapQuery.h"

#include "Common/MapDefs.h"
#include "MapFileFixture.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapPrepare.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CAaBox;

namespace {

struct Listed {
  std::vector<std::pair<int32_t, int32_t>> squares;   // (column, row)
  std::vector<uint32_t>                    flushes;
};

bool Collect(const int32_t* pairs, uint32_t count, void* context) {
  Listed* l = static_cast<Listed*>(context);
  l->flushes.push_back(count);
  for (uint32_t i = 0; i < count; ++i)
    l->squares.push_back({pairs[2 * i], pairs[2 * i + 1]});
  return true;
}

Listed Walk(const C3Vector& a, const C3Vector& b) {
  Listed l;
  MapWalkSquares(a, b, Collect, &l);
  return l;
}

// A world position at map coordinates (row, column) in square units.
C3Vector AtSquare(double row, double column, float z = 0.0f) {
  return C3Vector((float)(MAP_CENTER - row / MAP_TO_SQUARE), (float)(MAP_CENTER - column / MAP_TO_SQUARE), z);
}

std::pair<int32_t, int32_t> SquareOf(const C3Vector& p) {
  return {MapSquareIndex(MapCoord(p.y)), MapSquareIndex(MapCoord(p.x))};
}

TEST(MapQueryTest, AxisSegmentsListTheirLineOfSquares) {
  Listed one = Walk(AtSquare(100.3, 200.4, 5), AtSquare(100.6, 200.7, -5));
  ASSERT_EQ(one.squares.size(), 1u);
  EXPECT_EQ(one.squares[0], SquareOf(AtSquare(100.3, 200.4)));

  Listed rows = Walk(AtSquare(100.5, 200.5), AtSquare(96.5, 200.5));
  ASSERT_EQ(rows.squares.size(), 5u);
  for (size_t i = 0; i < rows.squares.size(); ++i)
    EXPECT_EQ(rows.squares[i].second, rows.squares[0].second - (int32_t)i);

  Listed columns = Walk(AtSquare(100.5, 200.5), AtSquare(100.5, 203.5));
  ASSERT_EQ(columns.squares.size(), 4u);
  EXPECT_EQ(columns.squares.back().first, columns.squares.front().first + 3);
}

// Seeded segments of every direction: each square a point of the segment lies in is listed, and
// consecutive squares are neighbours, so the list runs in order along the segment.
TEST(MapQueryTest, DiagonalWalksCoverEverySquareInOrder) {
  std::mt19937                           rng(1055);
  std::uniform_real_distribution<double> pos(1000.0, 7000.0), delta(-40.0, 40.0);
  for (int n = 0; n < 300; ++n) {
    double   r = pos(rng), c = pos(rng), dr = delta(rng), dc = delta(rng);
    C3Vector a = AtSquare(r, c), b = AtSquare(r + dr, c + dc);
    Listed   l = Walk(a, b);
    std::set<std::pair<int32_t, int32_t>> listed(l.squares.begin(), l.squares.end());
    for (int s = 0; s <= 2000; ++s) {
      double   t = s / 2000.0;
      C3Vector p(a.x + (float)((b.x - a.x) * t), a.y + (float)((b.y - a.y) * t), 0.0f);
      double   pr = MapCoord(p.x) * (double)MAP_TO_SQUARE, pc = MapCoord(p.y) * (double)MAP_TO_SQUARE;
      if (std::fabs(pr - std::round(pr)) < 1e-3 || std::fabs(pc - std::round(pc)) < 1e-3)
        continue;   // on a boundary either square will do
      ASSERT_TRUE(listed.count(SquareOf(p))) << "segment " << n << " at " << t;
    }
    for (size_t i = 1; i < l.squares.size(); ++i) {
      int32_t dcol = std::abs(l.squares[i].first - l.squares[i - 1].first);
      int32_t drow = std::abs(l.squares[i].second - l.squares[i - 1].second);
      ASSERT_EQ(dcol + drow, 1) << "segment " << n << " step " << i;
    }
  }
}

// A 45-degree segment from a grid corner crosses every row exactly at a corner, where rounding
// pulls the column either way: the walk still lists neighbours only and the square it passes.
TEST(MapQueryTest, DiagonalWalksFromAGridCornerSkipNoSquare) {
  C3Vector a(100, 200, 30), b(140, 240, -10);
  Listed   l = Walk(a, b);
  for (size_t i = 1; i < l.squares.size(); ++i) {
    int32_t dcol = std::abs(l.squares[i].first - l.squares[i - 1].first);
    int32_t drow = std::abs(l.squares[i].second - l.squares[i - 1].second);
    ASSERT_EQ(dcol + drow, 1) << "step " << i;
  }
  std::set<std::pair<int32_t, int32_t>> listed(l.squares.begin(), l.squares.end());
  for (float t = 0.01f; t < 1.0f; t += 0.0173f) {
    C3Vector p = a + (b - a) * t;
    EXPECT_TRUE(listed.count(SquareOf(p))) << t;
  }
}

TEST(MapQueryTest, LongWalksFlushTheFullListAndGoOn) {
  Listed l = Walk(AtSquare(10.5, 10.5), AtSquare(3000.5, 1500.5));
  ASSERT_GT(l.flushes.size(), 2u);
  for (uint32_t f : l.flushes)
    EXPECT_LE(f, MAP_SQUARE_LIST_SQUARES);
  EXPECT_EQ(l.squares.back(), SquareOf(AtSquare(3000.5, 1500.5)));
  EXPECT_EQ(l.squares.size(), 2990u + 1490u + 1u);   // one index changes per step
}

TEST(MapQueryTest, WalksStopAtTheFirstSquareOffTheMap) {
  struct Row {
    C3Vector a, b;
  } rows[] = {
      {AtSquare(5.5, 5.5), AtSquare(-20.5, 5.5)},          // past row 0
      {AtSquare(8190.5, 100.5), AtSquare(8300.5, 120.5)},  // past the last row
      {AtSquare(100.5, 3.5), AtSquare(140.5, -60.5)},      // past column 0, diagonal
      {C3Vector(1e7f, 1e7f, 0), AtSquare(100.5, 100.5)},   // the unplaced position
      {AtSquare(100.5, 100.5), C3Vector(-1e30f, 1e30f, 0)},
  };
  for (const Row& r : rows) {
    Listed l = Walk(r.a, r.b);
    ASSERT_FALSE(l.squares.empty());
    auto [column, row] = l.squares.back();
    EXPECT_TRUE(column < 0 || row < 0 || column >= 8192 || row >= 8192);
    for (size_t i = 0; i + 1 < l.squares.size(); ++i) {
      EXPECT_GE(l.squares[i].first, 0);
      EXPECT_GE(l.squares[i].second, 0);
      EXPECT_LT(l.squares[i].first, 8192);
      EXPECT_LT(l.squares[i].second, 8192);
    }
  }
}

TEST(MapQueryTest, PointInTriangleProjectsOnTheLargestNormalComponent) {
  // Both windings of each triangle: the inside is the inside whichever way its edges run.
  struct Row {
    C3Vector a, b, c;
    C4Plane  plane;
    C3Vector p;
    bool     inside;
  } rows[] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, C4Plane({0, 0, 1}, 0), {0.2f, 0.2f, 0}, true},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, C4Plane({0, 0, 1}, 0), {0.8f, 0.8f, 0}, false},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, C4Plane({0, 0, 1}, 0), {0.5f, 0.51f, 0}, true},   // within the tolerance
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, C4Plane({0, 0, 1}, 0), {-0.1f, 0.5f, 0}, false},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, C4Plane({1, 0, 0}, 0), {0, 0.2f, 0.2f}, true},    // x-facing: (z, y)
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, C4Plane({1, 0, 0}, 0), {0, 0.9f, 0.9f}, false},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, C4Plane({0, 1, 0}, 0), {0.2f, 0, 0.2f}, true},    // y-facing: (x, z)
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, C4Plane({0, 1, 0}, 0), {0.2f, 0, -0.3f}, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(MapPointInTriangle(r.p, r.a, r.b, r.c, r.plane), r.inside) << "row " << i;
    EXPECT_EQ(MapPointInTriangle(r.p, r.c, r.b, r.a, r.plane), r.inside) << "row " << i << " reversed";
  }
}


class MapQuerySampleTest : public MapFileTest {
public:
  struct Tri {
    C3Vector a, b, c;
  };

protected:
  void SetUp() override {
    MapFileTest::SetUp();
    std::string error;
    ASSERT_TRUE(MapGenWriteSample(m_dir.Path(), &error)) << error;
    YFileRescanBaseDir();
    CWorld::SetFarClip(1000.0f);
    CWorld::LoadMap("Testmap", C3Vector(0.0f, 0.0f, 10.0f));
  }
  void TearDown() override {
    if (CMap::bActive)
      MapUnload();
    MapFileTest::TearDown();
  }
  static CMapChunk* Chunk(int32_t row, int32_t column) {
    CMapArea* area = CMap::areaTable[(row / 16) * 64 + column / 16];
    return area ? area->chunkTable[(row % 16) * 16 + column % 16] : nullptr;
  }
  // Every resident chunk's triangles in world space.
  static std::vector<Tri> Triangles() {
    std::vector<Tri> out;
    for (CMapBaseObj* o = MapMemChunkList().Head(); o; o = MapMemChunkList().Next(o)) {
      CMapChunk* ch = static_cast<CMapChunk*>(o);
      if (!ch->bLoaded)
        continue;
      for (uint32_t sr = 0; sr < 8; ++sr)
        for (uint32_t sc = 0; sc < 8; ++sc) {
          if ((ch->holeMask >> ((sr / 2) * 4 + sc / 2)) & 1)
            continue;
          uint32_t c00 = sr * 17 + sc;
          for (const auto& t : s_vertexIndex)
            out.push_back({ch->vertices[c00 + t[0]] + ch->origin, ch->vertices[c00 + t[1]] + ch->origin,
                           ch->vertices[c00 + t[2]] + ch->origin});
        }
    }
    return out;
  }
};

// Brute force: the height of the triangle whose ground projection holds the point.
bool HeightOver(const std::vector<MapQuerySampleTest::Tri>& tris, float x, float y, float* z) {
  for (const auto& t : tris) {
    auto cross = [](const C3Vector& a, const C3Vector& b, float px, float py) {
      return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    };
    float d0 = cross(t.a, t.b, x, y), d1 = cross(t.b, t.c, x, y), d2 = cross(t.c, t.a, x, y);
    bool  inside = (d0 >= -1e-4f && d1 >= -1e-4f && d2 >= -1e-4f) || (d0 <= 1e-4f && d1 <= 1e-4f && d2 <= 1e-4f);
    if (!inside)
      continue;
    C3Vector n = C3Vector::Cross(t.b - t.a, t.c - t.a);
    *z         = t.a.z - (n.x * (x - t.a.x) + n.y * (y - t.a.y)) / n.z;
    return true;
  }
  return false;
}

TEST_F(MapQuerySampleTest, HeightsAtVerticesSharedCornersAndHoles) {
  CMapChunk* a = Chunk(500, 500);
  CMapChunk* b = Chunk(500, 501);
  ASSERT_TRUE(a && b);
  C3Vector centre = a->vertices[3 * 17 + 9 + 3] + a->origin;
  EXPECT_NEAR(CMap::GetHeight(centre.x, centre.y), centre.z, 1e-3f);
  C3Vector corner = a->vertices[4 * 17 + 8] + a->origin;   // on the border with b
  float    ha = CMap::GetHeight(corner.x, corner.y);
  EXPECT_NEAR(ha, (b->vertices[4 * 17] + b->origin).z, 1e-3f);
  // The sample's hole: the first 2 x 2 squares of chunk (4, 12) of area (31, 31).
  CMapChunk* holed = Chunk(31 * 16 + 4, 31 * 16 + 12);
  ASSERT_TRUE(holed);
  C3Vector in = holed->vertices[9] + holed->origin;
  EXPECT_EQ(CMap::GetHeight(in.x, in.y), 0.0f);
  C4Plane plane;
  EXPECT_FALSE(CMap::GetFacetPlane(in.x, in.y, &plane));
  EXPECT_TRUE(CMap::GetFacetPlane(centre.x, centre.y, &plane));
  EXPECT_NEAR(plane.normal.x * centre.x + plane.normal.y * centre.y + plane.normal.z * centre.z + plane.d, 0.0f, 1e-2f);
}

// The height comes from a packed copy of each chunk's grid: it must give exactly what the
// chunk's own vertices give, through the plane of the triangle the point is over.
TEST_F(MapQuerySampleTest, HeightMatchesTheChunkVerticesExactly) {
  std::mt19937                          rng(56);
  std::uniform_real_distribution<float> pos(-540.0f, 540.0f);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    float x = pos(rng), y = pos(rng);
    int32_t    row = MapSquareIndex(MapCoord(x)), column = MapSquareIndex(MapCoord(y));
    CMapChunk* ch  = Chunk(row >> 3, column >> 3);
    uint32_t   sr = (uint32_t)row & 7, sc = (uint32_t)column & 7;
    if (!ch || ((ch->holeMask >> ((sr / 2) * 4 + sc / 2)) & 1)) {
      EXPECT_EQ(CMap::GetHeight(x, y), 0.0f);
      continue;
    }
    const C3Vector* v = ch->vertices + sr * 17 + sc;
    float           px = x - ch->origin.x, py = y - ch->origin.y;
    auto cross = [](float ax, float ay, float bx, float by) { return ax * by - ay * bx; };
    bool far  = cross(v[17].x - v[1].x, v[17].y - v[1].y, v[17].x - px, v[17].y - py) <= 0.0f;
    bool side = cross(v[18].x - v[0].x, v[18].y - v[0].y, v[18].x - px, v[18].y - py) <= 0.0f;
    const uint32_t* t = s_vertexIndex[2 * far + side];
    const C3Vector &c = v[9], &a = v[t[0] == 9 ? t[1] : t[0]], &b = v[t[2]];
    C3Vector n = C3Vector::Cross(a - c, b - c);
    float    want = n.z == 0.0f ? ch->origin.z + c.z : ch->origin.z + c.z - (n.x * (px - c.x) + n.y * (py - c.y)) / n.z;
    ASSERT_EQ(CMap::GetHeight(x, y), want) << x << ", " << y;
    ++checked;
  }
  EXPECT_GT(checked, 10000);
}

TEST_F(MapQuerySampleTest, HeightsAndSegmentsAgreeWithBruteForce) {
  std::vector<Tri>                      tris = Triangles();
  std::mt19937                          rng(55);
  std::uniform_real_distribution<float> pos(-500.0f, 500.0f), unit(0.0f, 1.0f);
  for (int i = 0; i < 300; ++i) {
    float x = pos(rng), y = pos(rng), z;
    if (!HeightOver(tris, x, y, &z))
      continue;
    ASSERT_NEAR(CMap::GetHeight(x, y), z, 2e-2f) << x << ", " << y;
  }
  // Segments: vertical, along an axis, diagonal, and longer than the loaded ground.
  for (int i = 0; i < 1000; ++i) {
    C3Vector p0(pos(rng), pos(rng), 60.0f + 30.0f * unit(rng)), p1;
    switch (i % 4) {
      case 0: p1 = C3Vector(p0.x, p0.y, -20.0f); break;
      case 1: p1 = C3Vector(p0.x + 80.0f, p0.y, -20.0f); break;
      case 2: p1 = C3Vector(pos(rng), pos(rng), -20.0f); break;
      default: p1 = C3Vector(p0.x - 5000.0f, p0.y + 3000.0f, -20.0f); break;
    }
    float best = 1.0f;
    float lo[2] = {std::min(p0.x, p1.x), std::min(p0.y, p1.y)};
    float hi[2] = {std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    for (const Tri& t : tris) {
      // Only triangles whose ground box meets the segment's can be crossed by it.
      if (std::max({t.a.x, t.b.x, t.c.x}) < lo[0] || std::min({t.a.x, t.b.x, t.c.x}) > hi[0] ||
          std::max({t.a.y, t.b.y, t.c.y}) < lo[1] || std::min({t.a.y, t.b.y, t.c.y}) > hi[1])
        continue;
      C3Vector n  = C3Vector::Cross(t.b - t.a, t.c - t.a);
      float    d0 = C3Vector::Dot(n, p0 - t.a), d1 = C3Vector::Dot(n, p1 - t.a);
      if ((d0 > 0) == (d1 > 0) || d0 == d1)
        continue;
      float    f = d0 / (d0 - d1);
      C3Vector p = p0 + (p1 - p0) * f;
      float    z;
      if (f < best && HeightOver({t}, p.x, p.y, &z))
        best = f;
    }
    float    dist = 1.0f;
    C3Vector hit;
    bool     got  = CMap::Intersect(p0, p1, &hit, &dist, 0x100);
    if (i % 4 == 3) {
      // Past the loaded ground the walk ends; a hit before that is kept.
      if (got) {
        EXPECT_NEAR(dist, best, 1e-3f);
      }
      continue;
    }
    ASSERT_EQ(got, best < 1.0f) << "segment " << i;
    if (got) {
      EXPECT_NEAR(dist, best, 2e-3f) << "segment " << i;
    }
  }
}

TEST_F(MapQuerySampleTest, LiquidsByFamily) {
  uint32_t family = 0, bit7 = 0;
  float    level  = 1.0f;
  C3Vector flow;
  // The ocean south of the shore: nothing above 0, level 0 below.
  EXPECT_FALSE(CMap::QueryLiquid(C3Vector(-450.0f, 0.0f, 1.0f), &family, &level, &flow, &bit7));
  ASSERT_TRUE(CMap::QueryLiquid(C3Vector(-450.0f, 0.0f, -1.0f), &family, &level, &flow, &bit7));
  EXPECT_EQ(family, 1u);
  EXPECT_EQ(level, 0.0f);
  // The lake: its level under its surface.
  ASSERT_TRUE(CMap::QueryLiquid(C3Vector(266.0f, -266.0f, 0.0f), &family, &level, &flow, &bit7));
  EXPECT_EQ(family, 0u);
  EXPECT_NEAR(level, 2.0f, 1e-4f);
  EXPECT_FALSE(CMap::QueryLiquid(C3Vector(266.0f, -266.0f, 3.0f), &family, &level, &flow, &bit7));
}

TEST_F(MapQuerySampleTest, OffTheMapAnswersAsUnloaded) {
  const float far = 1e7f;
  EXPECT_EQ(CMap::GetHeight(far, far), 0.0f);
  EXPECT_EQ(CMap::GetAreaId(far, 0.0f), 0u);
  EXPECT_FALSE(CMap::IsInShadow(C3Vector(0.0f, -far, 0.0f)));
  EXPECT_EQ(CMap::GetHeight(MAP_CENTER + 1.0f, 0.0f), 0.0f);
  EXPECT_EQ(CMap::GetHeight(0.0f, -MAP_CENTER - 1.0f), 0.0f);
  CWorldFacetList facets;
  EXPECT_FALSE(CMap::GetFacets(CAaBox(C3Vector(far, far, 0), C3Vector(far + 1, far + 1, 1)), &facets, 0x100));
  // A box straddling the maximum-x edge answers for the part on the map.
  float edge = MAP_CENTER;
  EXPECT_FALSE(CMap::GetFacets(CAaBox(C3Vector(edge - 2, 0, 0), C3Vector(edge + 2, 2, 3)), &facets, 0x100));
  EXPECT_TRUE(CMap::GetFacets(CAaBox(C3Vector(-2, -2, -10), C3Vector(2, 2, 60)), &facets, 0x100));
  EXPECT_EQ(facets.tags.Count(), facets.facets.Count());
}

}  // namespace
