// The liquid sound query: the nearest-point rule, the terrain's chunks around the point (also
// across an area border), and the map object's groups through at most two portal steps.
#include "MapObjFixture.h"

#include "Common/MapDefs.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapArea.h"
#include "WorldClient/MapLiquidSounds.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

struct Answers {
  uint32_t present[9];
  float    offsets[27];
  float    distances[9];
  Answers() {
    std::fill(present, present + 9, 0u);
    std::fill(offsets, offsets + 27, 0.0f);
    std::fill(distances, distances + 9, FLT_MAX);
  }
  LiquidSoundResult At(const C3Vector& query) { return {present, offsets, distances, query, C44Matrix()}; }
  std::vector<uint32_t> Present() const { return std::vector<uint32_t>(present, present + 9); }
  C3Vector Offset(uint32_t type) const { return C3Vector(offsets[type * 3], offsets[type * 3 + 1], offsets[type * 3 + 2]); }
};

// Areas and chunks placed by hand in the terrain's table; liquid slot 0 of each chunk.
class Terrain {
public:
  ~Terrain() {
    for (auto& c : m_chunks)
      c->liquids[0] = nullptr;
    for (auto& a : m_areas)
      CMap::areaTable[a->index] = nullptr;
  }
  // Global chunk (row, column) with one tile of the type; loaded unless told otherwise.
  CChunkLiquid* AddChunk(int32_t row, int32_t column, uint32_t tileRow, uint32_t tileColumn, uint8_t type,
                         bool loaded = true) {
    CMapArea* area = Area(row / 16, column / 16);
    auto      chunk = std::make_unique<CMapChunk>();
    auto      liquid = std::make_unique<CChunkLiquid>();
    std::fill(std::begin(liquid->tiles), std::end(liquid->tiles), (uint8_t)15);
    liquid->tiles[tileRow * 8 + tileColumn] = type;
    liquid->chunk     = chunk.get();
    chunk->origin     = C3Vector(MAP_CENTER - (float)row * MAP_CHUNK_SIZE, MAP_CENTER - (float)column * MAP_CHUNK_SIZE, 10.0f);
    chunk->bLoaded    = loaded;
    chunk->liquids[0] = liquid.get();
    area->chunkTable[(row % 16) * 16 + column % 16] = chunk.get();
    m_chunks.push_back(std::move(chunk));
    m_liquids.push_back(std::move(liquid));
    return m_liquids.back().get();
  }

private:
  CMapArea* Area(int32_t row, int32_t column) {
    uint32_t index = (uint32_t)(row * 64 + column);
    if (!CMap::areaTable[index]) {
      auto area    = std::make_unique<CMapArea>();
      area->index  = index;
      area->indexX = (uint32_t)column;
      area->indexY = (uint32_t)row;
      CMap::areaTable[index] = area.get();
      m_areas.push_back(std::move(area));
    }
    return CMap::areaTable[index];
  }
  std::vector<std::unique_ptr<CMapArea>>     m_areas;
  std::vector<std::unique_ptr<CMapChunk>>    m_chunks;
  std::vector<std::unique_ptr<CChunkLiquid>> m_liquids;
};

class MapLiquidSoundsTest : public MapObjTest {};

}  // namespace

TEST(LiquidSoundResultTest, APointReplacesTheStoredOneOnlyWhenStrictlyNearer) {
  Answers a;
  LiquidSoundResult r = a.At(C3Vector(0, 0, 0));
  r.Offer(3, C3Vector(3, 4, 0));
  r.Offer(3, C3Vector(0, 5, 0));    // as near: kept out
  r.Offer(3, C3Vector(0, 0, 6));    // farther
  r.Offer(9, C3Vector(1, 0, 0));    // past the table: ignored
  r.Offer(15, C3Vector(1, 0, 0));
  EXPECT_EQ(a.Present(), (std::vector<uint32_t>{0, 0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(a.distances[3], 25.0f);
  EXPECT_EQ(a.Offset(3), C3Vector(3, 4, 0));
  r.Offer(3, C3Vector(0, 0, -4.9f));
  EXPECT_EQ(a.Offset(3), C3Vector(0, 0, -4.9f));
  // Inside a placement the offset turns with it into world space.
  r.toWorld = C44Matrix(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 60, 0, 1);   // 90 degrees about z
  r.Offer(2, C3Vector(2, 0, 0));
  EXPECT_NEAR(a.Offset(2).x, 0.0f, 1e-6f);
  EXPECT_NEAR(a.Offset(2).y, 2.0f, 1e-6f);
}

TEST(MapQueryLiquidSoundsTest, ChunksAroundThePointAreHeardAcrossTheAreaBorder) {
  Terrain t;
  // The point lies in the last chunk of area (32, 32), 3.3 units from area (33, 32).
  const C3Vector p(MAP_CENTER - 527.9f * MAP_CHUNK_SIZE, MAP_CENTER - 527.5f * MAP_CHUNK_SIZE, 12.0f);
  CChunkLiquid* own = t.AddChunk(527, 527, 2, 3, 8);   // its own chunk
  own->tiles[1] = 12;                                  // a type past the table: ignored
  t.AddChunk(526, 527, 0, 0, 6, false);                // not loaded
  t.AddChunk(528, 527, 0, 0, 2);            // the neighbour area's first chunk row
  t.AddChunk(543, 527, 0, 0, 3);            // the neighbour area's far side
  t.AddChunk(527, 520, 0, 0, 4);            // seven chunks along: beyond ceil(9 * 0.24)
  Answers a;
  MapQueryLiquidSounds(p, a.present, 9.0f, a.offsets, a.distances);
  EXPECT_EQ(a.Present(), (std::vector<uint32_t>{0, 0, 1, 0, 0, 0, 0, 0, 1}));
  // From the chunk corner's height, at the tile's first vertex.
  C3Vector corner(MAP_CENTER - 527 * MAP_CHUNK_SIZE - 2 * MAP_SQUARE_SIZE,
                  MAP_CENTER - 527 * MAP_CHUNK_SIZE - 3 * MAP_SQUARE_SIZE, 10.0f);
  EXPECT_NEAR(a.Offset(8).x, corner.x - p.x, 1e-3f);
  EXPECT_NEAR(a.Offset(8).y, corner.y - p.y, 1e-3f);
  EXPECT_FLOAT_EQ(a.Offset(8).z, -2.0f);
}

TEST(MapQueryLiquidSoundsTest, AnOffMapPointHearsNothing) {
  Terrain t;
  t.AddChunk(0, 0, 0, 0, 0);
  for (C3Vector p : {C3Vector(1e7f, 1e7f, 0), C3Vector(MAP_CENTER + 1, 0, 0), C3Vector(0, -MAP_CENTER - 1, 0)}) {
    Answers a;
    MapQueryLiquidSounds(p, a.present, 9.0f, a.offsets, a.distances);
    EXPECT_EQ(std::count(a.present, a.present + 9, 0u), 9) << p.x;
  }
}

// Four rooms in a row joined by portals, each with its own liquid; the third is an exterior group.
TEST_F(MapLiquidSoundsTest, TheBuildingIsHeardThroughAtMostTwoPortalSteps) {
  QmoFile        f    = QmoBuilding();
  const QmoGroup room = f.groups[1];
  const uint8_t  tiles[4][4] = {
      {0x00, 0x09, 0x0E, 0x0F},   // water; 9 and 14 count as none
      {0x0F, 0x07, 0x0F, 0x0F},   // slime in the second column (+y)
      {0x05, 0x0F, 0x0F, 0x0F},   // ocean family: heard at height 0, with a warning
      {0x06, 0x0F, 0x0F, 0x0F},   // magma, three steps from the first room
  };
  f.groups.clear();
  f.portalRefs.clear();
  for (uint16_t g = 0; g < 4; ++g) {
    QmoGroup r = room;
    r.liquid.tileBytes.assign(tiles[g], tiles[g] + 4);
    r.flags |= g == 2 ? SMOGROUP_EXTERIOR : 0u;
    r.portalStart = (uint16_t)f.portalRefs.size();
    if (g > 0)
      f.portalRefs.push_back(SMOPortalRef{0, (uint16_t)(g - 1), -1, 0});
    if (g < 3)
      f.portalRefs.push_back(SMOPortalRef{0, (uint16_t)(g + 1), 1, 0});
    r.portalCount = (uint16_t)(f.portalRefs.size() - r.portalStart);
    f.groups.push_back(r);
  }
  CMapObj* m = Load(QmoWrite(f).bytes);
  ASSERT_NE(m, nullptr);
  struct Row {
    uint32_t              start;
    std::vector<uint32_t> present;
    uint32_t              minDepth;
  } rows[] = {
      {0, {1, 0, 0, 0, 0, 1, 0, 1, 0}, 2},
      {3, {0, 0, 0, 0, 0, 1, 1, 1, 0}, 1},
  };
  for (const Row& row : rows) {
    Answers           a;
    LiquidSoundResult r        = a.At(C3Vector(0, 0, 4));
    uint32_t          minDepth = 9999;
    m->QueryLiquidSounds(row.start, row.start, 0, &minDepth, r);
    EXPECT_EQ(a.Present(), row.present) << row.start;
    EXPECT_EQ(minDepth, row.minDepth) << row.start;
    // The tile's first vertex as the grid lies: rows towards -x, columns towards +y.
    EXPECT_NEAR(a.Offset(7).x, 5.0f, 1e-5f);
    EXPECT_NEAR(a.Offset(7).y, -5.0f + MAP_SQUARE_SIZE, 1e-5f);
    EXPECT_NEAR(a.Offset(7).z, -3.0f, 1e-5f);
    EXPECT_NEAR(a.Offset(5).z, -4.0f, 1e-5f);
  }
  EXPECT_EQ(std::count_if(s_messages.begin(), s_messages.end(),
                          [](const std::string& s) { return s.find("CMapObjGroup::QueryLiquidSounds()") != std::string::npos; }),
            1);
  // A point outside the group's box hears nothing.
  Answers           a;
  LiquidSoundResult r        = a.At(C3Vector(0, 0, 9));
  uint32_t          minDepth = 9999;
  m->QueryLiquidSounds(0, 0, 0, &minDepth, r);
  EXPECT_EQ(std::count(a.present, a.present + 9, 0u), 9);
  EXPECT_EQ(minDepth, 9999u);
}
