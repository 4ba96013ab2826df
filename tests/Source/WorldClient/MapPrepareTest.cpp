// Streaming around the camera on generated maps, through the world's rectangles: what is resident
// and requested for a far clip, the map's edge, a ring chunk waited for, placements shared by two
// chunks, doodad models a few a frame, buffers given back out of view, neighbours after purges,
// every pool empty after the unload, and memory flat over laps of whole world frames.
#include "WorldClient/MapPrepare.h"

#include "Common/MapDefs.h"
#include "MapFileFixture.h"
#include "Model/Model.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapPurge.h"
#include "WorldClient/MapTexture.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/WorldScene.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "YMem.h"
#include "tools/mdlgen/MDLGen.h"
#include "tools/qmo-writer/QmoWrite.h"

#include <filesystem>
#include <set>

namespace {

constexpr float kChunk = 33.333332f;

// The world position at the middle of global chunk (row, column).
NQuillan::C3Vector AtChunk(int32_t row, int32_t column, float z = 10.0f) {
  return NQuillan::C3Vector(MAP_CENTER - ((float)row + 0.5f) * kChunk, MAP_CENTER - ((float)column + 0.5f) * kChunk, z);
}

// A flat map over the areas [a0, a1] x [a0, a1].
MapGenTable FlatTable(uint32_t a0, uint32_t a1) {
  MapGenTable t;
  for (uint32_t ar = a0; ar <= a1; ++ar)
    for (uint32_t ac = a0; ac <= a1; ++ac) {
      MapGenArea& a = t.areas[ar * 64 + ac];
      for (uint32_t r = 0; r < 16; ++r)
        for (uint32_t c = 0; c < 16; ++c)
          a.chunks[r * 16 + c] = MapGenFlatChunk(r, c, 1.0f);
    }
  return t;
}

class MapPrepareTest : public MapFileTest {
protected:
  void TearDown() override {
    if (CMap::bActive)
      MapUnload();
    MapFileTest::TearDown();
  }
  void WriteMap(const MapGenTable& table) {
    Write("World\\Maps\\M\\M.qdt", MapGenWriteTable(table).bytes);
  }
  void Load(float farClip, const NQuillan::C3Vector& at) {
    CWorld::SetFarClip(farClip);
    CWorld::LoadMap("M", at);
  }
  static CMapChunk* Chunk(int32_t row, int32_t column) {
    CMapArea* area = CMap::areaTable[(row / 16) * 64 + column / 16];
    return area ? area->chunkTable[(row % 16) * 16 + column % 16] : nullptr;
  }
  static uint32_t Resident() {
    uint32_t n = 0;
    for (CMapBaseObjLink* a = MapAreaLinkList().Head(); a; a = MapAreaLinkList().Next(a))
      for (CMapChunk* c : static_cast<CMapArea*>(a->owner)->chunkTable)
        n += c != nullptr;
    return n;
  }
  static bool AllResident(const CWorldChunkRect& r) {
    for (int32_t row = r.miny; row <= r.maxy; ++row)
      for (int32_t column = r.minx; column <= r.maxx; ++column)
        if (!Chunk(row, column))
          return false;
    return true;
  }
  static uint32_t Width(const CWorldChunkRect& r) { return (uint32_t)(r.maxx - r.minx + 1); }
  static uint32_t Height(const CWorldChunkRect& r) { return (uint32_t)(r.maxy - r.miny + 1); }
};

TEST_F(MapPrepareTest, FarClipSetsTheResidentAndRequestedRectangles) {
  WriteMap(FlatTable(30, 33));
  struct Row {
    float    farClip;
    uint32_t inner, outer;
  } rows[] = {{30.0f, 3, 5}, {500.0f, 33, 35}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.farClip);
    Load(r.farClip, AtChunk(512, 512));
    EXPECT_EQ(Width(CWorld::chunkRectHi), r.inner);
    EXPECT_EQ(Height(CWorld::chunkRectHi), r.inner);
    EXPECT_EQ(Width(CWorld::chunkRectOuter), r.outer);
    EXPECT_TRUE(AllResident(CWorld::chunkRectOuter));   // the load reads the ring too
    EXPECT_EQ(Resident(), r.outer * r.outer);
    // One chunk on, without the load flag: the new inner column is waited for, the new ring
    // column is requested, and what left the outer rectangle is gone.
    CWorld::Prepare(AtChunk(512, 513), AtChunk(512, 520));
    EXPECT_TRUE(AllResident(CWorld::chunkRectHi));
    CMapArea* area = CMap::areaTable[32 * 64 + (CWorld::chunkRectOuter.maxx / 16)];
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->chunkInfo[(512 % 16) * 16 + CWorld::chunkRectOuter.maxx % 16].flags & 1);
    EXPECT_EQ(Chunk(512, CWorld::chunkRectOuter.minx - 1), nullptr);
    AsyncFileReadWaitAll();
    MapUnload();
  }
}

TEST_F(MapPrepareTest, TheMapsEdgeClampsAndAbsentAreasAreSkipped) {
  MapGenTable t;
  for (uint32_t c = 0; c < 16; ++c)
    for (uint32_t r = 0; r < 16; ++r)
      t.areas[0 * 64 + 0].chunks[r * 16 + c] = MapGenFlatChunk(r, c, 2.0f);
  WriteMap(t);
  ReportCapture reports(1);
  Load(100.0f, AtChunk(0, 0));
  EXPECT_EQ(CWorld::chunkRectHi.minx, 0);
  EXPECT_EQ(CWorld::chunkRectHi.miny, 0);
  EXPECT_EQ(CWorld::chunkRectOuter.minx, 0);
  EXPECT_TRUE(AllResident(CWorld::chunkRectOuter));
  EXPECT_EQ(MapAreaLinkList().Head() ? MapAreaLinkList().Next(MapAreaLinkList().Head()) : nullptr, nullptr)
      << "only the area the map has";
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MapPrepareTest, ChunksWithoutRecordsAreSkippedEverywhere) {
  MapGenTable t = FlatTable(31, 31);
  t.areas[31 * 64 + 31].chunks.erase(5 * 16 + 5);   // 'MCIN' offset 0
  WriteMap(t);
  ReportCapture reports(1);
  Load(30.0f, AtChunk(31 * 16 + 5, 31 * 16 + 5));
  EXPECT_EQ(Chunk(31 * 16 + 5, 31 * 16 + 5), nullptr);
  EXPECT_NE(Chunk(31 * 16 + 5, 31 * 16 + 6), nullptr);
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(MapPrepareTest, OutOfViewChunksGiveTheirBufferBackAfterFiveSeconds) {
  WriteMap(FlatTable(31, 32));
  Load(30.0f, AtChunk(512, 512));
  CMapChunk* chunk = Chunk(512, 512);
  ASSERT_NE(chunk, nullptr);
  chunk->gxBuf = MapChunkGetBuffer(768);
  ASSERT_NE(chunk->gxBuf, nullptr);
  g_worldScene.cornerBox = NQuillan::CAaBox(NQuillan::C3Vector(1e6f), NQuillan::C3Vector(1e6f + 1));   // sees nothing
  CWorld::frameSeconds = 2.0f;
  MapUpdate();
  MapUpdate();
  EXPECT_NE(chunk->gxBuf, nullptr);
  MapUpdate();
  EXPECT_EQ(chunk->gxBuf, nullptr);
}

TEST_F(MapPrepareTest, TheFrameUpdateAgesTheRipplesAndFreesThemPastTheirLifetime) {
  WriteMap(FlatTable(31, 32));
  Load(30.0f, AtChunk(512, 512));
  CWorld::waterRipples = 1;
  MapWaterAddRipple(AtChunk(512, 512), 0.73333335f, 3.0f, 0.16666667f, 6.6666665f, 0.055555556f);
  CWorld::frameSeconds = 2.0f;
  MapUpdate();
  EXPECT_EQ(MapWaterUpdateRipples(0.0f), 1u);
  MapUpdate();
  EXPECT_EQ(MapWaterUpdateRipples(0.0f), 0u);
}

TEST_F(MapPrepareTest, PurgedChunksLeaveNoNeighbourSlotBehind) {
  WriteMap(FlatTable(31, 32));
  Load(30.0f, AtChunk(512, 512));
  CMapChunk* freed = Chunk(512, 514);   // on the outer ring's edge
  ASSERT_NE(freed, nullptr);
  CWorld::Prepare(AtChunk(512, 508), AtChunk(512, 500));   // moves it out of the rectangles
  AsyncFileReadWaitAll();
  for (CMapBaseObj* o = MapMemChunkList().Head(); o; o = MapMemChunkList().Next(o))
    for (CMapChunk* n : static_cast<CMapChunk*>(o)->neighbours)
      EXPECT_TRUE(n == nullptr || n->bLoaded) << "a neighbour slot points at a freed record";
  // The record is reused elsewhere; nobody near the old place sees it as a neighbour.
  CWorld::Prepare(AtChunk(500, 508), AtChunk(500, 500));
  AsyncFileReadWaitAll();
  for (CMapBaseObj* o = MapMemChunkList().Head(); o; o = MapMemChunkList().Next(o)) {
    CMapChunk* c = static_cast<CMapChunk*>(o);
    for (uint32_t d = 0; d < 4; ++d) {
      CMapChunk* n = c->neighbours[d];
      if (n) {
        EXPECT_EQ(std::abs((int32_t)n->chunkX - (int32_t)c->chunkX) + std::abs((int32_t)n->chunkY - (int32_t)c->chunkY), 1);
      }
    }
  }
}

TEST_F(MapPrepareTest, EveryPoolIsEmptyAfterTheUnload) {
  ASSERT_NO_FATAL_FAILURE(LoadSampleMap(100.0f, AtChunk(505, 505)));
  EXPECT_GT(Resident(), 0u);
  MapUnload();
  const MapMemCounts& counts = MapMemGetCounts();
  for (uint32_t i = 0; i < MapMem_Counters; ++i)
    EXPECT_EQ(counts.inUse[i], 0) << "counter " << i;
  EXPECT_EQ(CMap::qdtFile, nullptr);
}

TEST_F(MapPrepareTest, ADoodadOnTwoChunksSurvivesThePurgeOfOne) {
  ASSERT_NO_FATAL_FAILURE(LoadSampleMap(30.0f, AtChunk(31 * 16 + 8, 31 * 16 + 8)));
  CMapArea*  area = CMap::areaTable[31 * 64 + 31];
  ASSERT_NE(area, nullptr);
  CMapChunk* west = area->chunkTable[8 * 16 + 7];
  CMapChunk* east = area->chunkTable[8 * 16 + 8];
  ASSERT_TRUE(west && east);
  CMapDoodadDef* tree = MapDoodadDefList().Head();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->refCount, 2);
  MapFreeChunk(area, west);
  ASSERT_EQ(MapDoodadDefList().Head(), tree);
  EXPECT_EQ(tree->refCount, 1);
  MapFreeChunk(area, east);
  EXPECT_EQ(MapDoodadDefList().Head(), nullptr);
}

TEST_F(MapPrepareTest, NewDoodadsGetTheirModelsAFewAFrame) {
  MapGenTable t = FlatTable(31, 32);
  t.doodadNames = {"World\\Doodads\\Stone.mdx"};
  MapGenArea& area = t.areas[32 * 64 + 32];
  NQuillan::C3Vector at = AtChunk(512, 516);
  for (uint32_t i = 0; i < 40; ++i) {
    area.doodads.push_back(MapGenDoodadAt(0, 100 + i, at.x + (float)(i % 8) - 4.0f, at.y + (float)(i / 8) - 2.0f, 1.0f));
    area.chunks[0 * 16 + 4].doodadRefs.push_back(i);
  }
  WriteMap(t);
  ModelInitialize();
  Load(30.0f, AtChunk(512, 512));
  EXPECT_EQ(MapDoodadDefList().Head(), nullptr) << "the doodads' chunk lies outside the rectangles";
  auto withModels = [] {
    uint32_t n = 0, all = 0;
    for (CMapDoodadDef* d = MapDoodadDefList().Head(); d; d = MapDoodadDefList().Next(d))
      ++all, n += d->model != nullptr;
    EXPECT_EQ(all, 40u);
    return n;
  };
  // The chunk comes into the inner rectangle: read at once, its doodads' models over three frames.
  for (uint32_t expected : {17u, 34u, 40u, 40u}) {
    CWorld::Prepare(AtChunk(512, 515), AtChunk(512, 520));
    EXPECT_EQ(withModels(), expected);
  }
  AsyncFileReadWaitAll();
  MapUnload();
  ModelDestroy();
}

TEST_F(MapPrepareTest, ABuildingThatFailsToLoadIsLeftOutAndStreamingGoesOn) {
  MapGenTable t = FlatTable(31, 32);
  t.mapObjNames = {"World\\MapObjects\\Broken.qmo"};
  NQuillan::C3Vector at = AtChunk(512, 512);
  MapGenMapObj       house;
  house.uniqueId = 7;
  house.pos[0] = MAP_CENTER - at.y, house.pos[1] = 1.0f, house.pos[2] = MAP_CENTER - at.x;
  house.lo[0] = house.pos[0] - 10, house.hi[0] = house.pos[0] + 10;
  house.lo[1] = 0.0f, house.hi[1] = 9.0f;
  house.lo[2] = house.pos[2] - 10, house.hi[2] = house.pos[2] + 10;
  t.areas[32 * 64 + 32].mapObjs.push_back(house);
  t.areas[32 * 64 + 32].chunks[0].mapObjRefs.push_back(0);
  WriteMap(t);
  MapGenBytes broken = QmoWrite(QmoBuilding()).bytes;
  broken.resize(40);   // the header and nothing after it
  Write("World\\MapObjects\\Broken.qmo", broken);
  // Read during the load it fails at once and the placement has no map object; read in a frame
  // its read fails later and the map object stays unloaded. Either way each frame passes it by.
  for (int32_t start : {512, 506}) {
    SCOPED_TRACE(start == 512 ? "read during the load" : "read in a frame");
    ContinuingReports reports;
    Load(30.0f, AtChunk(512, start));
    for (int32_t column = start; column <= 513; ++column) {
      CWorld::Prepare(AtChunk(512, column), AtChunk(512, column + 5));
      EXPECT_TRUE(AllResident(CWorld::chunkRectHi));
    }
    CMapObjDef* def = MapMapObjDefList().Head();
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(!def->mapObj || !def->mapObj->IsLoaded());
    size_t seen = reports.Reports().size();
    for (int frame = 0; frame < 3; ++frame)
      CWorld::Prepare(AtChunk(512, 513), AtChunk(512, 518));
    EXPECT_EQ(reports.Reports().size(), seen) << "no report a frame";
    EXPECT_FLOAT_EQ(CMap::GetHeight(at.x, at.y), 1.0f);
    AsyncFileReadWaitAll();
    MapUnload();
  }
}

// Laps across the sample map through whole world frames, past the tree on the hill whose doodad
// streams in and out twice a lap: with its model file missing (a placeholder stands in) and with
// a model there, the allocator holds the same bytes after every lap once the pools have grown.
TEST_F(MapPrepareTest, LapsAcrossTheSampleMapKeepMemoryFlat) {
  for (bool withModel : {false, true}) {
    SCOPED_TRACE(withModel ? "the tree's model present" : "the tree's model missing");
    std::string error;
    ASSERT_TRUE(MapGenWriteSample(m_dir.Path(), &error)) << error;
    std::filesystem::path tree = m_dir.File("World/Doodads/Testmap");
    std::filesystem::remove_all(tree);
    if (withModel) {
      MDLDATA cube;
      CStatus status;
      ASSERT_TRUE(MDLGenBuild("cube", &cube));
      std::filesystem::create_directories(tree);
      ASSERT_TRUE(MDLFileWrite((tree / "Tree.mdx").string().c_str(), &cube, &status));
    }
    YFileRescanBaseDir();
    ModelInitialize();
    CWorld::renderFlags = WRF_CHUNKS | WRF_DOODADS | WRF_WATER | WRF_MAPOBJS | WRF_SHADOWS;
    CWorld::SetFarClip(100.0f);
    CWorld::LoadMap("Testmap", AtChunk(504, 496));
    size_t   reference = 0;
    uint32_t tick      = 0;
    for (uint32_t lap = 0; lap < 25; ++lap) {
      for (int32_t step = 0; step < 64; ++step) {   // along the hill's row of chunks and back
        int32_t            column = step < 32 ? 496 + step : 559 - step;
        NQuillan::C3Vector eye = AtChunk(504, column, 40.0f), target = AtChunk(504, column + 3, 0.0f);
        CWorld::SetTime(tick += 50, 0.05f);
        CWorld::Prepare(eye, target);
        CWorld::Update();
        ModelSceneBegin(eye, target - eye);
        CWorld::Render();
        ModelSceneRender(nullptr);
        // The recording device keeps every upload with its texels and every draw: not ours.
        m_device->m_texelUploads.clear();
        m_device->m_texelUploads.shrink_to_fit();
        m_device->drawn.clear();
        m_device->drawn.shrink_to_fit();
        m_device->viewports.clear();
        m_device->viewports.shrink_to_fit();
        // Ring chunks arrive when the reader is done with them; waiting each frame keeps the
        // number resident at once, and so the pools' peaks, the same from lap to lap.
        AsyncFileReadWaitAll();
      }
      size_t bytes = YMemGetBytesInUse(nullptr, nullptr, nullptr);
      if (lap == 1) {
        reference = bytes;
      } else if (lap > 1) {
        EXPECT_EQ(bytes, reference) << "after lap " << lap;
      }
    }
    MapUnload();
    ModelCacheClear();
    ModelDestroy();
  }
}

}  // namespace
