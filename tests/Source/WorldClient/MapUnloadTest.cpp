// Map load, preload and unload on generated maps: the map-wide map object, a far preload, a map
// without a low-detail file, and a second map after the unload.
#include "WorldClient/MapLoad.h"

#include "Common/MapDefs.h"
#include "MapFileFixture.h"
#include "tools/qmo-writer/QmoWrite.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapPurge.h"

namespace {

NQuillan::C3Vector AtChunk(int32_t row, int32_t column) {
  return NQuillan::C3Vector(MAP_CENTER - ((float)row + 0.5f) * MAP_CHUNK_SIZE,
                            MAP_CENTER - ((float)column + 0.5f) * MAP_CHUNK_SIZE, 10.0f);
}

MapGenTable Flat(uint32_t areaRow, uint32_t areaColumn) {
  MapGenTable t;
  for (uint32_t c = 0; c < 256; ++c)
    t.areas[areaRow * 64 + areaColumn].chunks[c] = MapGenFlatChunk(c / 16, c % 16, 1.0f);
  return t;
}

class MapUnloadTest : public MapFileTest {
protected:
  void TearDown() override {
    if (CMap::bActive)
      MapUnload();
    MapFileTest::TearDown();
  }
  void WriteMap(const char* name, const MapGenTable& t) {
    Write(std::string("World\\Maps\\") + name + "\\" + name + ".qdt", MapGenWriteTable(t).bytes);
  }
  static bool Resident(const CWorldChunkRect& r) {
    for (int32_t row = r.miny; row <= r.maxy; ++row)
      for (int32_t column = r.minx; column <= r.maxx; ++column) {
        CMapArea* a = CMap::areaTable[(row / 16) * 64 + column / 16];
        if (!a || !a->chunkTable[(row % 16) * 16 + column % 16])
          return false;
      }
    return true;
  }
};

TEST_F(MapUnloadTest, TheMapWideMapObjectTakesTheNextNegativeId) {
  MapGenTable t = Flat(31, 31);
  t.mapObjNames = {"World\\House.qmo"};
  t.hasMapObj   = true;
  Write("World\\House.qmo", QmoWrite(QmoBuilding()).bytes);
  WriteMap("M", t);
  CWorld::SetFarClip(30.0f);
  CWorld::LoadMap("M", AtChunk(500, 500));
  EXPECT_TRUE(CMap::hasGlobalMapObj);
  CMapObjDef* def = MapMapObjDefList().Head();
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(MapMapObjDefList().Next(def), nullptr);
  EXPECT_EQ((int32_t)def->uniqueId, -2);
  ASSERT_NE(MapGlobalMapObjDefLinks().Head(), nullptr);
  EXPECT_EQ(MapGlobalMapObjDefLinks().Head()->owner, def);
  EXPECT_EQ(CMap::nextUniqueId, -3);
  MapUnload();
  EXPECT_EQ(MapMapObjDefList().Head(), nullptr);
  EXPECT_EQ(MapGlobalMapObjDefLinks().Head(), nullptr);
  EXPECT_FALSE(CMap::hasGlobalMapObj);
}

// Placements and their group instances come from pools: one made again for the next map does not
// keep the area names its record cached for the last building.
TEST_F(MapUnloadTest, APlacementMadeAgainForgetsTheLastBuildingsNames) {
  MapGenTable t = Flat(31, 31);
  t.mapObjNames = {"World\\House.qmo"};
  t.hasMapObj   = true;
  for (uint32_t i = 0; i < 3; ++i) {
    t.mapObj.lo[i] = -1e5f;   // around every camera: the frame prepares it
    t.mapObj.hi[i] = 1e5f;
  }
  Write("World\\House.qmo", QmoWrite(QmoBuilding()).bytes);
  WriteMap("M", t);
  CWorld::SetFarClip(30.0f);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    CWorld::LoadMap("M", AtChunk(500, 500));
    CWorld::Prepare(AtChunk(500, 500), AtChunk(500, 501));
    CMapObjDef* def = MapMapObjDefList().Head();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->cachedName, nullptr);
    def->cachedName = "Last building";
    ASSERT_NE(def->groupLinkList.Head(), nullptr);
    for (CMapBaseObjLink* l = def->groupLinkList.Head(); l; l = def->groupLinkList.Next(l)) {
      CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(l->owner);
      EXPECT_EQ(group->cachedName, nullptr);
      group->cachedName = "Last room";
    }
    MapUnload();
  }
}

TEST_F(MapUnloadTest, AFarPreloadReplacesEveryArea) {
  MapGenTable t = Flat(31, 31);
  for (uint32_t c = 0; c < 256; ++c)
    t.areas[40 * 64 + 40].chunks[c] = MapGenFlatChunk(c / 16, c % 16, 2.0f);
  WriteMap("M", t);
  CWorld::SetFarClip(30.0f);
  CWorld::LoadMap("M", AtChunk(500, 500));
  ASSERT_NE(CMap::areaTable[31 * 64 + 31], nullptr);
  CWorld::PreloadAt(AtChunk(40 * 16 + 8, 40 * 16 + 8));
  EXPECT_EQ(CMap::areaTable[31 * 64 + 31], nullptr);
  EXPECT_TRUE(Resident(CWorld::chunkRectOuter));
  for (CMapBaseObjLink* l = MapAreaLinkList().Head(); l; l = MapAreaLinkList().Next(l))
    EXPECT_EQ(static_cast<CMapArea*>(l->owner)->index, 40u * 64 + 40);
}

TEST_F(MapUnloadTest, WithoutALowDetailFileAndThenASecondMap) {
  WriteMap("M", Flat(31, 31));
  WriteMap("N", Flat(31, 31));
  CWorld::SetFarClip(30.0f);
  CWorld::LoadMap("M", AtChunk(500, 500));
  for (uint32_t i = 0; i < 64 * 64; ++i)
    ASSERT_EQ(MapLowDetailTable()[i], nullptr) << i;
  EXPECT_STREQ(MapGetDirectory(), "World\\Maps\\M");
  MapUnload();
  EXPECT_EQ(CMap::qdtFile, nullptr);
  EXPECT_EQ(MapAreaLinkList().Head(), nullptr);
  CWorld::LoadMap("N", AtChunk(500, 500));
  EXPECT_NE(CMap::qdtFile, nullptr);
  EXPECT_STREQ(MapGetName(), "N");
  EXPECT_TRUE(Resident(CWorld::chunkRectHi));
}

}  // namespace
