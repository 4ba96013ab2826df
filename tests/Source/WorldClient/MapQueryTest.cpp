// World queries on the grid: the squares a segment walks, in order and complete, across flushes
// of the full list and up to the map's edge, and the point-in-triangle test's projections.
#include "WorldClient/MapQuery.h"

#include "Common/MapDefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C4Plane;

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

}  // namespace
