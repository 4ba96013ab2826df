// World queries on the grid: the squares a segment walks, in order and complete, across flushes
// of the full list and up to the map's edge, and the point-in-triangle test's projections.
#include "WorldClient/MapQuery.h"

#include "Common/MapDefs.h"
#include "MapFileFixture.h"
#include "Model/Model.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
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
    ASSERT_NO_FATAL_FAILURE(LoadSampleMap());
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

// The ground triangles binned by their boxes into square cells, so that the brute-force checks
// below look only at the triangles a point or a segment can meet (the checks themselves stay the
// plain per-triangle tests; under the sanitizers a scan of every triangle per query took minutes).
class TriGrid {
public:
  explicit TriGrid(const std::vector<MapQuerySampleTest::Tri>& tris) : m_tris(tris), m_stamp(tris.size(), 0) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const auto& t : tris) {
      Box b = BoxOf(t);
      m_boxes.push_back(b);
      lo[0] = std::min(lo[0], b.lo[0]), lo[1] = std::min(lo[1], b.lo[1]);
      hi[0] = std::max(hi[0], b.hi[0]), hi[1] = std::max(hi[1], b.hi[1]);
    }
    m_origin[0] = lo[0], m_origin[1] = lo[1];
    m_cols = std::max(1, static_cast<int>((hi[0] - lo[0]) / kCell) + 1);
    m_rows = std::max(1, static_cast<int>((hi[1] - lo[1]) / kCell) + 1);
    m_cells.resize(static_cast<size_t>(m_cols) * m_rows);
    for (uint32_t i = 0; i < m_boxes.size(); ++i)
      for (int r = Row(m_boxes[i].lo[1]); r <= Row(m_boxes[i].hi[1]); ++r)
        for (int c = Column(m_boxes[i].lo[0]); c <= Column(m_boxes[i].hi[0]); ++c)
          m_cells[static_cast<size_t>(r) * m_cols + c].push_back(i);
  }
  // The triangles whose cell holds the point, in the order of the whole list.
  const std::vector<uint32_t>& At(float x, float y) const {
    static const std::vector<uint32_t> none;
    int c = static_cast<int>(std::floor((x - m_origin[0]) / kCell)), r = static_cast<int>(std::floor((y - m_origin[1]) / kCell));
    return c < 0 || r < 0 || c >= m_cols || r >= m_rows ? none : m_cells[static_cast<size_t>(r) * m_cols + c];
  }
  // Calls f once for every triangle whose box meets a cell the ground projection of p0-p1 crosses.
  template <class F> void OnSegment(const C3Vector& p0, const C3Vector& p1, F f) {
    ++m_pass;
    int c0 = Column(std::min(p0.x, p1.x)), c1 = Column(std::max(p0.x, p1.x));
    int r0 = Row(std::min(p0.y, p1.y)), r1 = Row(std::max(p0.y, p1.y));
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        if (!Crosses(p0, p1, c, r))
          continue;
        for (uint32_t i : m_cells[static_cast<size_t>(r) * m_cols + c])
          if (m_stamp[i] != m_pass)
            m_stamp[i] = m_pass, f(m_tris[i]);
      }
  }

private:
  static constexpr float kCell = 16.0f, kSlack = 0.01f;
  struct Box {
    float lo[2], hi[2];
  };
  static Box BoxOf(const MapQuerySampleTest::Tri& t) {
    return {{std::min({t.a.x, t.b.x, t.c.x}) - kSlack, std::min({t.a.y, t.b.y, t.c.y}) - kSlack},
            {std::max({t.a.x, t.b.x, t.c.x}) + kSlack, std::max({t.a.y, t.b.y, t.c.y}) + kSlack}};
  }
  int Column(float x) const { return std::clamp(static_cast<int>(std::floor((x - m_origin[0]) / kCell)), 0, m_cols - 1); }
  int Row(float y) const { return std::clamp(static_cast<int>(std::floor((y - m_origin[1]) / kCell)), 0, m_rows - 1); }
  // Whether the segment's ground projection meets cell (c, r), widened by the slack (a slab test).
  bool Crosses(const C3Vector& p0, const C3Vector& p1, int c, int r) const {
    float lo[2] = {m_origin[0] + c * kCell - kSlack, m_origin[1] + r * kCell - kSlack};
    float hi[2] = {lo[0] + kCell + 2 * kSlack, lo[1] + kCell + 2 * kSlack};
    float a[2] = {p0.x, p0.y}, d[2] = {p1.x - p0.x, p1.y - p0.y}, t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 2; ++k) {
      if (d[k] == 0.0f) {
        if (a[k] < lo[k] || a[k] > hi[k])
          return false;
        continue;
      }
      float u = (lo[k] - a[k]) / d[k], v = (hi[k] - a[k]) / d[k];
      t0 = std::max(t0, std::min(u, v)), t1 = std::min(t1, std::max(u, v));
    }
    return t0 <= t1;
  }

  const std::vector<MapQuerySampleTest::Tri>& m_tris;
  std::vector<Box>                          m_boxes;
  std::vector<std::vector<uint32_t>>        m_cells;
  std::vector<uint32_t>                     m_stamp;
  uint32_t                                  m_pass = 0;
  float                                     m_origin[2];
  int                                       m_cols = 1, m_rows = 1;
};

// Brute force: whether the ground projection of the triangle holds the point, and its height there.
bool HeightOverTri(const MapQuerySampleTest::Tri& t, float x, float y, float* z) {
  auto cross = [](const C3Vector& a, const C3Vector& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
  };
  float d0 = cross(t.a, t.b, x, y), d1 = cross(t.b, t.c, x, y), d2 = cross(t.c, t.a, x, y);
  bool  inside = (d0 >= -1e-4f && d1 >= -1e-4f && d2 >= -1e-4f) || (d0 <= 1e-4f && d1 <= 1e-4f && d2 <= 1e-4f);
  if (!inside)
    return false;
  C3Vector n = C3Vector::Cross(t.b - t.a, t.c - t.a);
  *z         = t.a.z - (n.x * (x - t.a.x) + n.y * (y - t.a.y)) / n.z;
  return true;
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
  TriGrid                               grid(tris);
  std::mt19937                          rng(55);
  std::uniform_real_distribution<float> pos(-500.0f, 500.0f), unit(0.0f, 1.0f);
  for (int i = 0; i < 300; ++i) {
    float x = pos(rng), y = pos(rng), z;
    bool  over = false;
    for (uint32_t k : grid.At(x, y))
      if ((over = HeightOverTri(tris[k], x, y, &z)))
        break;
    if (!over)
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
    grid.OnSegment(p0, p1, [&](const Tri& t) {
      C3Vector n  = C3Vector::Cross(t.b - t.a, t.c - t.a);
      float    d0 = C3Vector::Dot(n, p0 - t.a), d1 = C3Vector::Dot(n, p1 - t.a);
      if ((d0 > 0) == (d1 > 0) || d0 == d1)
        return;
      float    f = d0 / (d0 - d1);
      C3Vector p = p0 + (p1 - p0) * f;
      float    z;
      if (f < best && HeightOverTri(t, p.x, p.y, &z))
        best = f;
    });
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

TEST_F(MapQuerySampleTest, LiquidCurrentsByVolume) {
  CMapChunk* lake = Chunk((int32_t)MapChunkIndex(MapCoord(266.0f)), (int32_t)MapChunkIndex(MapCoord(-266.0f)));
  ASSERT_TRUE(lake && lake->liquids[0]);
  CChunkLiquid* water = lake->liquids[0];
  const C3Vector at(266.0f, -266.0f, 0.0f), away(266.0f, -266.0f, -50.0f);
  auto volume = [](const C3Vector& centre, float radius, const C3Vector& dir, float speed) {
    SChunkLiquidFlow f{};
    float v[8] = {centre.x, centre.y, centre.z, radius, dir.x, dir.y, dir.z, speed};
    std::copy(v, v + 8, f.values);
    return f;
  };
  const SChunkLiquidFlow east = volume(at, 5.0f, C3Vector(1, 0, 0), 2.0f);
  const SChunkLiquidFlow north = volume(at + C3Vector(0, 3, 0), 5.0f, C3Vector(0, 1, 0), 4.0f);
  const SChunkLiquidFlow far   = volume(away, 5.0f, C3Vector(0, 0, 1), 8.0f);
  const float            d     = std::sqrt(0.5f);
  struct Row {
    const char*      name;
    uint32_t         n;
    SChunkLiquidFlow a, b;
    C3Vector         flow;
  } rows[] = {
      {"no volume", 0, east, north, C3Vector(0, 0, 0)},
      {"one, inside", 1, east, far, C3Vector(2, 0, 0)},
      {"one, outside", 1, far, east, C3Vector(0, 0, 0)},
      {"two, inside the first", 2, east, far, C3Vector(2, 0, 0)},
      {"two, inside the second", 2, far, north, C3Vector(0, 4, 0)},
      {"two, inside both", 2, east, north, C3Vector(d * 3.0f, d * 3.0f, 0)},
      {"two, inside neither", 2, far, far, C3Vector(0, 0, 0)},
  };
  uint32_t saved = water->nFlows;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    water->nFlows   = r.n;
    water->flows[0] = r.a;
    water->flows[1] = r.b;
    uint32_t family = 9, bit7 = 9;
    float    level  = 0.0f;
    C3Vector flow(9, 9, 9);
    ASSERT_TRUE(CMap::QueryLiquid(at, &family, &level, &flow, &bit7));
    EXPECT_EQ(family, 0u);
    EXPECT_NEAR(level, 2.0f, 1e-4f);
    EXPECT_NEAR(flow.x, r.flow.x, 1e-5f);
    EXPECT_NEAR(flow.y, r.flow.y, 1e-5f);
    EXPECT_NEAR(flow.z, r.flow.z, 1e-5f);
  }
  water->nFlows = saved;
}

// The building of the sample stands on flat ground at z = 5 with its floor on the ground; in its
// own space the room spans x and y -10 .. 10, z 0 .. 8, over an outer floor 20 wide at z = -0.5.
TEST_F(MapQuerySampleTest, IntersectFacetAnswersTheNearerOfBuildingAndGround) {
  CMapObjDef* house = MapMapObjDefList().Head();
  ASSERT_NE(house, nullptr);
  ASSERT_TRUE(house->mapObj);
  const C3Vector origin(house->mat.d0, house->mat.d1, house->mat.d2);
  CWorld::Prepare(origin + C3Vector(0, 0, 20), origin);
  AsyncFileReadWaitAll();
  CWorld::Prepare(origin + C3Vector(0, 0, 20), origin);
  ASSERT_TRUE(house->mapObj->IsLoaded());
  ASSERT_NEAR(CMap::GetHeight(origin.x + 15.0f, origin.y), origin.z, 1e-3f);
  struct Row {
    const char* name;
    C3Vector    from, to;      // in the building's space
    float       fraction;
    C3Vector    normal;        // up to its sign
  } rows[] = {
      // Through the right wall at a third, then down to the room's floor.
      {"the wall first", C3Vector(15, 0, 6), C3Vector(0, 0, -2), 1.0f / 3.0f, C3Vector(1, 0, 0)},
      // Down to the ground outside at 0.4, then to the outer floor under it at 0.6.
      {"the ground first", C3Vector(30, 0, 1), C3Vector(10, 0, -1.5f), 0.4f, C3Vector(0, 0, 1)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    C3Vector segment[2] = {origin + r.from, origin + r.to};
    float    dist       = 1.0f;
    C4Plane  plane;
    ASSERT_TRUE(CMap::IntersectFacet(segment, &dist, &plane, 0x101));
    EXPECT_NEAR(dist, r.fraction, 1e-3f);
    EXPECT_NEAR(std::fabs(C3Vector::Dot(plane.normal, r.normal)), 1.0f, 1e-3f);
    C3Vector hit = segment[0] + (segment[1] - segment[0]) * dist;
    EXPECT_NEAR(C3Vector::Dot(plane.normal, hit) + plane.d, 0.0f, 1e-2f);
  }
  // The world's ground-material probe reaches the same building through the map-object test.
  float    dist   = 1.0f;
  SMOPoly* poly   = nullptr;
  CMapObj* mapObj = nullptr;
  EXPECT_TRUE(MapIntersectMapObjs(origin + C3Vector(3, 2, 1), origin + C3Vector(3, 2, -1), 0, 8, &dist, &poly, &mapObj));
  EXPECT_EQ(mapObj, house->mapObj);
  EXPECT_NE(poly, nullptr);
  EXPECT_NEAR(dist, 0.5f, 1e-4f);
}

// Facets and batches of a box: every triangle with a vertex inside is given, and none whose three
// vertices lie beyond one of its faces; batches hold the same triangles as facets.
TEST_F(MapQuerySampleTest, BoxQueriesGiveTheTrianglesTheBoxMeets) {
  std::mt19937                          rng(123);
  std::uniform_real_distribution<float> pos(-480.0f, 480.0f), size(0.5f, 40.0f);
  std::vector<Tri>                      tris = Triangles();
  for (int i = 0; i < 40; ++i) {
    C3Vector lo(pos(rng), pos(rng), 0.0f);
    lo.z      = CMap::GetHeight(lo.x, lo.y) - size(rng) * 0.5f;
    CAaBox box(lo, lo + C3Vector(size(rng), size(rng), size(rng)));
    auto   in = [&](const C3Vector& v) {
      return v.x >= box.min.x && v.x <= box.max.x && v.y >= box.min.y && v.y <= box.max.y && v.z >= box.min.z &&
             v.z <= box.max.z;
    };
    const float e = 0.02f;
    auto beyond = [&](const Tri& t) {
      auto all = [&](auto f) { return f(t.a) && f(t.b) && f(t.c); };
      return all([&](const C3Vector& v) { return v.x < box.min.x - e; }) ||
             all([&](const C3Vector& v) { return v.y < box.min.y - e; }) ||
             all([&](const C3Vector& v) { return v.z < box.min.z - e; }) ||
             all([&](const C3Vector& v) { return v.x > box.max.x + e; }) ||
             all([&](const C3Vector& v) { return v.y > box.max.y + e; }) ||
             all([&](const C3Vector& v) { return v.z > box.max.z + e; });
    };
    auto key = [](const C3Vector& a, const C3Vector& b, const C3Vector& c) {
      auto q = [](float f) { return (long)std::lround(f * 64.0f); };
      return std::vector<long>{q(a.x + b.x + c.x), q(a.y + b.y + c.y), q(a.z + b.z + c.z)};
    };
    CWorldFacetList facets;
    CMap::GetFacets(box, &facets, 0x100);
    std::set<std::vector<long>> fromFacets, fromBatches;
    for (uint32_t f = 0; f < facets.facets.Count(); ++f) {
      const NQuillan::CFacet& fc = facets.facets[f];
      ASSERT_FALSE(beyond({fc.vertex[0], fc.vertex[1], fc.vertex[2]}));
      fromFacets.insert(key(fc.vertex[0], fc.vertex[1], fc.vertex[2]));
    }
    for (const Tri& t : tris)
      if (in(t.a) || in(t.b) || in(t.c)) {
        EXPECT_TRUE(fromFacets.count(key(t.a, t.b, t.c))) << "box " << i;
      }
    CWorld::ClearBatches();
    EXPECT_EQ(CMap::CollectBatches(box, 0x100), !fromFacets.empty());
    for (uint32_t b = 0; b < CWorld::GetBatchCount(); ++b) {
      const CWorldBatch& batch = CWorld::GetBatch(b);
      ASSERT_EQ(batch.nVertexIndices, 3u * batch.nTris);
      const CMapChunk* chunk = static_cast<const CMapChunk*>(batch.placement);
      EXPECT_EQ(C3Vector(batch.matrix->d0, batch.matrix->d1, batch.matrix->d2), chunk->origin);
      for (uint32_t t = 0; t < batch.nTris; ++t) {
        const uint16_t* v = batch.vertexIndices + 3 * t;
        EXPECT_TRUE(v[0] >= batch.minVertex && v[2] <= batch.maxVertex);
        fromBatches.insert(key(batch.vertices[v[0]] + chunk->origin, batch.vertices[v[1]] + chunk->origin,
                               batch.vertices[v[2]] + chunk->origin));
      }
    }
    EXPECT_EQ(fromBatches, fromFacets) << "box " << i;
  }
  // Boxes and frusta past the maximum-x edge answer without touching memory off the map.
  CWorld::ClearBatches();
  EXPECT_FALSE(CMap::CollectBatches(CAaBox(C3Vector(MAP_CENTER + 1, 0, 0), C3Vector(MAP_CENTER + 9, 9, 9)), 0x100));
  CWFrustum        frustum;
  C3Vector         corners[8];
  const float      quad[4][2] = {{-10, -60}, {-10, 60}, {10, 60}, {10, -60}};
  for (uint32_t c = 0; c < 8; ++c)
    corners[c] = C3Vector(c < 4 ? -MAP_CENTER - 50 : MAP_CENTER + 50, quad[c % 4][0], quad[c % 4][1]);
  frustum.FromCorners(corners);
  CWorldFacetList facets;
  EXPECT_TRUE(CMap::GetFacetsInFrustum(frustum, &facets, 0x100));
  EXPECT_EQ(facets.tags.Count(), facets.facets.Count());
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

class MapQueryMapTest : public MapFileTest {};

// A generated flat map with one placeholder doodad on the corner that four chunks share.
TEST_F(MapQueryMapTest, ADoodadOnFourChunksAddsItsFacetsOncePerQuery) {
  const float kChunk = 33.333332f;
  MapGenTable t;
  MapGenArea& a = t.areas[31 * 64 + 31];
  for (uint32_t r = 0; r < 16; ++r)
    for (uint32_t c = 0; c < 16; ++c)
      a.chunks[r * 16 + c] = MapGenFlatChunk(r, c, 2.0f);
  t.doodadNames = {"World\\Doodads\\Crate.mdx"};
  const float cx = MAP_CENTER - 504 * kChunk, cy = MAP_CENTER - 504 * kChunk;   // rows and columns 503 | 504
  a.doodads.push_back(MapGenDoodadAt(0, 1, cx, cy, 2.0f));
  for (uint32_t chunk : {7u * 16 + 7, 7u * 16 + 8, 8u * 16 + 7, 8u * 16 + 8})
    a.chunks[chunk].doodadRefs.push_back(0);
  Write("World\\Maps\\M\\M.qdt", MapGenWriteTable(t).bytes);
  ModelInitialize();
  CWorld::SetFarClip(30.0f);
  CWorld::LoadMap("M", C3Vector(cx, cy, 10.0f));
  CMapDoodadDef* crate = MapDoodadDefList().Head();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->refCount, 4);
  ASSERT_NE(crate->model, nullptr);
  const CAaBox box(C3Vector(cx - 2, cy - 2, 1.0f), C3Vector(cx + 2, cy + 2, 4.0f));
  TYGrowableArray<NQuillan::CFacet> own;
  ModelCollide(crate->model, NQuillan::C34Matrix(crate->mat.a0, crate->mat.a1, crate->mat.a2, crate->mat.b0,
                                                 crate->mat.b1, crate->mat.b2, crate->mat.c0, crate->mat.c1,
                                                 crate->mat.c2, crate->mat.d0, crate->mat.d1, crate->mat.d2),
               1.0f, box, &own);
  ASSERT_GT(own.Count(), 0u);
  CWorldFacetList ground, all;
  ASSERT_TRUE(CMap::GetFacets(box, &ground, 0x100));
  for (int query = 0; query < 2; ++query) {
    ASSERT_TRUE(CMap::GetFacets(box, &all, 0x101));
    EXPECT_EQ(all.facets.Count(), ground.facets.Count() + own.Count()) << "query " << query;
    EXPECT_EQ(all.tags.Count(), all.facets.Count());
  }
  // A hidden doodad still collides; a box beside it gets the ground alone.
  crate->flags |= CMapBaseObj::Flag_Hidden;
  ASSERT_TRUE(CMap::GetFacets(box, &all, 0x101));
  EXPECT_EQ(all.facets.Count(), ground.facets.Count() + own.Count());
  crate->flags &= (uint16_t)~CMapBaseObj::Flag_Hidden;
  const CAaBox beside(box.min + C3Vector(8, 0, 0), box.max + C3Vector(8, 0, 0));
  ASSERT_TRUE(CMap::GetFacets(beside, &ground, 0x100));
  ASSERT_TRUE(CMap::GetFacets(beside, &all, 0x101));
  EXPECT_EQ(all.facets.Count(), ground.facets.Count());
  MapUnload();
  ModelDestroy();
}

}  // namespace
