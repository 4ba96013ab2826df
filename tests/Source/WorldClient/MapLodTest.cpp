// Level-of-detail meshes: triangle counts of the generator, the cached strips and lists against
// the generator, and a sweep over edge words and hole masks for bounds and cracks.
#include "WorldClient/MapLod.h"

#include "gx/CGxBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace {

typedef std::array<uint16_t, 3> Tri;

// A triangle with its smallest vertex first, winding kept.
Tri Canonical(Tri t) {
  while (t[0] != std::min({t[0], t[1], t[2]}))
    t = {t[1], t[2], t[0]};
  return t;
}

std::multiset<Tri> GeneratedTriangles() {
  std::multiset<Tri> out;
  const uint16_t*    idx = MapLodIndices();
  for (uint32_t i = 0; i + 2 < MapLodIndexCount(); i += 3)
    out.insert(Canonical({idx[i], idx[i + 1], idx[i + 2]}));
  return out;
}

// The cached mesh's triangles as grid vertices, degenerate ones dropped.
std::multiset<Tri> CachedTriangles(uint32_t lod) {
  const MapLodMesh&  mesh = MapLodCachedMesh(lod);
  auto               src  = [&](uint16_t slot) { return mesh.source[slot]; };
  std::multiset<Tri> out;
  for (uint32_t k = 0; k + 2 < mesh.nStrip; ++k) {
    const uint16_t* s = mesh.indices + k;
    Tri t = (k & 1) ? Tri{src(s[1]), src(s[0]), src(s[2])} : Tri{src(s[0]), src(s[1]), src(s[2])};
    if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
      out.insert(Canonical(t));
  }
  for (uint32_t i = 0; i + 2 < mesh.nList; i += 3) {
    const uint16_t* s = mesh.indices + mesh.nStrip + i;
    out.insert(Canonical({src(s[0]), src(s[1]), src(s[2])}));
  }
  return out;
}

uint32_t Edge(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) { return b0 | b1 << 8 | b2 << 16 | b3 << 24; }

TEST(MapLodTest, TriangleCounts) {
  struct Row {
    uint32_t lod, edge;
    uint16_t holes;
    uint32_t triangles;
  };
  const Row rows[] = {
      {0, 0, 0, 4},       {1, 0, 0, 16},       {2, 0, 0, 64}, {3, 0, 0, 256},
      {1, Edge(0, 2, 0, 0), 0, 18},              // the two cells along side 1 gain one each
      {2, 0, 0x0001, 60},                       // squares (0 .. 1, 0 .. 1) cut out
      {0, 0, 0xFFFF, 4},                        // one cell: holes are not cut
      {3, 0, 0xFFFF, 0},  {1, Edge(2, 2, 2, 2), 0, 24},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "lod " << r.lod << " edge " << std::hex << r.edge << " holes " << r.holes);
    EXPECT_EQ(MapLodGenerateChunk(r.lod, r.edge, r.holes), 3 * r.triangles);
  }
}

TEST(MapLodTest, CachedMeshesCoverTheGeneratedTriangles) {
  for (uint32_t lod = 0; lod < MAP_LOD_LEVELS; ++lod) {
    SCOPED_TRACE(lod);
    const MapLodMesh& mesh = MapLodCachedMesh(lod);
    EXPECT_EQ(mesh.nVertices, s_lodVertexCount[lod]);
    EXPECT_LE(mesh.nStrip, s_lodStripCount[lod]);
    EXPECT_LE(mesh.nList, s_lodListCount[lod]);
    for (uint32_t i = 0; i < mesh.nStrip + mesh.nList; ++i)
      ASSERT_LT(mesh.indices[i], mesh.nVertices);
    MapLodGenerateChunk(lod, 0, 0);
    EXPECT_EQ(CachedTriangles(lod), GeneratedTriangles());
    const CGxBatch* b = MapLodBatches(lod);
    EXPECT_EQ(b[0].m_primType, (uint32_t)GxPrim_TriangleStrip);
    EXPECT_EQ(b[0].m_count, mesh.nStrip);
    EXPECT_EQ(b[1].m_primType, (uint32_t)GxPrim_Triangles);
    EXPECT_EQ(b[1].m_start, mesh.nStrip);
    EXPECT_EQ(b[1].m_count, mesh.nList);
  }
  const MapLodMesh& zero = MapLodCachedMesh(0);
  EXPECT_EQ(std::vector<uint16_t>(zero.source, zero.source + 5), (std::vector<uint16_t>{144, 8, 72, 0, 136}));
  EXPECT_EQ(std::vector<uint16_t>(zero.indices, zero.indices + 8), (std::vector<uint16_t>{0, 1, 2, 3, 4, 2, 4, 0}));
}

// The border vertex pairs of the emitted triangles on one side, as positions along it.
std::vector<std::pair<int, int>> SideEdges(uint32_t side) {
  auto onSide = [&](uint16_t v, int* pos) {
    int r = v / 17, c = v % 17;
    if (c > 8)
      return false;   // inner vertices lie on no side
    switch (side) {
      case 0: *pos = c; return r == 0;
      case 1: *pos = r; return c == 8;
      case 2: *pos = c; return r == 8;
      default: *pos = r; return c == 0;
    }
  };
  std::vector<std::pair<int, int>> edges;
  const uint16_t*                  idx = MapLodIndices();
  for (uint32_t i = 0; i + 2 < MapLodIndexCount(); i += 3)
    for (int e = 0; e < 3; ++e) {
      int a, b;
      if (onSide(idx[i + e], &a) && onSide(idx[i + (e + 1) % 3], &b))
        edges.push_back({std::min(a, b), std::max(a, b)});
    }
  return edges;
}

// Every edge word whose bytes are 0 or a finer level, over a spread of hole masks: indices stay on
// the grid, the array holds the result, and a side toward a neighbour one level finer has no
// border edge longer than that neighbour's spacing.
TEST(MapLodTest, EdgeWordsAndHolesStayInBoundsWithoutCracks) {
  std::vector<uint16_t> holes = {0, 0xFFFF, 0x8421, 0x0FF0};
  for (int bit = 0; bit < 16; ++bit)
    holes.push_back((uint16_t)(1u << bit));
  std::mt19937 rng(55);
  for (int i = 0; i < 40; ++i)
    holes.push_back((uint16_t)rng());
  for (uint32_t lod = 0; lod < MAP_LOD_LEVELS; ++lod) {
    std::vector<uint32_t> bytes = {0};
    for (uint32_t b = lod + 1; b < MAP_LOD_LEVELS; ++b)
      bytes.push_back(b);
    for (uint32_t e = 0; e < bytes.size() * bytes.size() * bytes.size() * bytes.size(); ++e) {
      uint32_t sideByte[4], n = e;
      for (uint32_t& s : sideByte) {
        s = bytes[n % bytes.size()];
        n /= bytes.size();
      }
      uint32_t edge = Edge(sideByte[0], sideByte[1], sideByte[2], sideByte[3]);
      for (uint16_t h : holes) {
        SCOPED_TRACE(testing::Message() << "lod " << lod << " edge " << std::hex << edge << " holes " << h);
        uint32_t count = MapLodGenerateChunk(lod, edge, h);
        ASSERT_LE(count, MAP_LOD_MAX_INDICES);
        ASSERT_EQ(count % 3, 0u);
        for (uint32_t i = 0; i < count; ++i)
          ASSERT_LT(MapLodIndices()[i], MAP_CHUNK_VERTICES);
        for (uint32_t side = 0; side < 4; ++side) {
          if (sideByte[side] != lod + 1)
            continue;
          int spacing = 8 >> sideByte[side];
          for (auto [a, b] : SideEdges(side))
            ASSERT_LE(b - a, spacing) << "side " << side;
        }
      }
    }
  }
}

TEST(MapLodTest, OccluderEdgesTakeTheFarSides) {
  uint16_t row[9], column[9];
  ASSERT_EQ(MapLodOccluderEdges(0, false, false, row, column), 2u);
  EXPECT_EQ(row[1], 8);
  EXPECT_EQ(column[1], 136);
  ASSERT_EQ(MapLodOccluderEdges(2, true, true, row, column), 5u);
  EXPECT_EQ(row[0], 136);
  EXPECT_EQ(row[4], 144);
  EXPECT_EQ(column[0], 8);
  EXPECT_EQ(column[2], 4 * 17 + 8);
  ASSERT_EQ(MapLodOccluderEdges(3, false, true, row, column), 9u);
  EXPECT_EQ(row[8], 8);
  EXPECT_EQ(column[8], 144);
}

}  // namespace
