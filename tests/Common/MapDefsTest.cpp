#include "Common/MapDefs.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(MapDefs, GridConstants) {
  EXPECT_EQ(MAP_SIZE, 34133.332f);
  EXPECT_STREQ(MAP_SIZE_TEXT, "((64*16)*((150.0f/36.0f)*8))");
  EXPECT_EQ(MAP_CENTER * 2.0f, MAP_SIZE);
  EXPECT_EQ(s_vertexIndex[2][2], 18u);
}

TEST(MapDefs, MapEdges) {
  float row = MapCoord(17066.666f);
  EXPECT_EQ(row, 0.0f);
  EXPECT_TRUE(MapCoordOnMap(row));
  EXPECT_EQ(MapSquareIndex(row), 0);
  EXPECT_EQ(MapChunkIndex(row), 0);
  EXPECT_FALSE(MapCoordOnMap(MapCoord(17066.666f - 34133.332f)));
  EXPECT_FALSE(MapCoordOnMap(MapCoord(17066.67f)));
  // The last square, chunk and area of the map.
  float last = std::nextafter(MAP_SIZE, 0.0f);
  EXPECT_EQ(MapSquareIndex(last), 8191);
  EXPECT_EQ(MapChunkIndex(last), 1023);
  EXPECT_EQ(MapAreaIndex(last), 63);
}

// A coordinate whose product with 0.24f is exactly an integer rounds to even: an odd n gives n - 1.
TEST(MapDefs, ExactProductsRoundToEven) {
  int found[2] = {0, 0};
  for (int n = 1; n < 8192 && (found[0] < 3 || found[1] < 3); ++n) {
    float c = (float)n / MAP_TO_SQUARE;
    for (int step = 0; step < 4; ++step, c = std::nextafter(c, 0.0f)) {
      if (c * MAP_TO_SQUARE != (float)n)
        continue;
      bool odd = n & 1;
      EXPECT_EQ(MapSquareIndex(c), odd ? n - 1 : n) << c;
      ++found[odd];
    }
  }
  EXPECT_GE(found[0], 1);
  EXPECT_GE(found[1], 1);
  // Off the exact product the floor is the ordinary one.
  EXPECT_EQ(MapSquareIndex(4.2f), 1);
  EXPECT_EQ(MapAreaIndex(533.34f), 1);
}
