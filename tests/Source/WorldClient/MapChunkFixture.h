// The chunk tests' surroundings: the map file fixture with the reader's reads held back or cut
// short, areas made resident at once, chunks loaded and freed as streaming would.
#pragma once

#include "MapFileFixture.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapTexture.h"

#include <atomic>
#include <chrono>
#include <thread>

// The reader's reads of the map table, optionally held back or cut short.
inline std::atomic<bool>     s_hold;
inline std::atomic<uint32_t> s_cutTo;   // 0: whole reads

namespace chunk_test {

inline uint32_t HookSeek(FILE2REC* file, int32_t distance, int32_t* high, uint32_t method) {
  return YFileSetFilePointer(file, distance, high, method);
}
inline int HookRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead, FILEOVERLAPPED* overlapped) {
  while (s_hold)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  uint32_t cut = file == MapTestTableFile() ? (uint32_t)s_cutTo : 0;
  return YFileReadFile(file, buffer, cut && cut < count ? cut : count, bytesRead, overlapped);
}
inline const ASYNCFILEREADPROCS kHook = {HookSeek, HookRead};

inline constexpr uint32_t kArea = 20 * 64 + 30;   // row 20, column 30

}  // namespace chunk_test

using chunk_test::kArea;

class MapChunkFileTest : public MapFileTest {
protected:
  void SetUp() override {
    MapFileTest::SetUp();
    s_hold = false, s_cutTo = 0;
    AsyncFileReadSetFileProcs(&chunk_test::kHook);
    WriteTexture("Tileset\\A.pxp");
    CWorld::alphaLevel  = 1;
    CWorld::shadowLevel = 1;
  }
  void TearDown() override {
    s_hold = false;
    AsyncFileReadWaitAll();
    FreeAll();
    MapChunkSetSoundEmitterHandlers(nullptr, nullptr);
    AsyncFileReadSetFileProcs(nullptr);
    MapFileTest::TearDown();
  }

  // What the streaming purge does, for the records the tests made.
  void FreeChunk(CMapChunk* chunk) {
    MapChunkReleaseContents(chunk);
    for (CMapChildLinkList* list : {&chunk->doodadDefLinkList, &chunk->mapObjDefLinkList, &chunk->lightLinkList})
      while (CMapBaseObjLink* link = list->Head())
        MapMemFreeLink(link);
    if (CMapArea* area = MapChunkArea(chunk))
      if (area->chunkTable[chunk->index] == chunk)
        area->chunkTable[chunk->index] = nullptr;
    MapUnlinkFromParents(chunk);
    MapMemFreeChunk(chunk);
  }
  void FreeAll() {
    for (CMapChunk* c : m_chunks)
      FreeChunk(c);
    m_chunks.clear();
    while (CMapDoodadDef* d = MapDoodadDefList().Head())
      MapMemFreeDoodadDef(d);
    for (CMapArea* a : m_areas) {
      a->Purge();
      CMap::areaTable[a->index] = nullptr;
      MapMemFreeArea(a);
    }
    m_areas.clear();
  }
  // Opens the table and makes the listed areas resident at once.
  void OpenAreas(const MapGenFile& file, std::initializer_list<uint32_t> areas) {
    OpenAreas(file, std::vector<uint32_t>(areas));
  }
  void OpenAreas(const MapGenFile& file, const std::vector<uint32_t>& areas) {
    FreeAll();
    ASSERT_TRUE(OpenTable(file));
    m_file = file;
    int sync = g_mapLoadSynchronous;
    g_mapLoadSynchronous = 1;
    for (uint32_t index : areas) {
      CMapArea* a = MapMemAllocArea();
      a->index = index, a->indexY = index / 64, a->indexX = index % 64;
      a->chunkX = a->indexX * 16, a->chunkY = a->indexY * 16;
      m_areas.push_back(a);
      a->Load(&CMap::areaInfo[index]);
      ASSERT_EQ(CMap::areaTable[index], a);
    }
    g_mapLoadSynchronous = sync;
  }
  CMapChunk* NewChunk(uint32_t areaIndex, uint32_t row, uint32_t column) {
    CMapArea*  area  = CMap::areaTable[areaIndex];
    CMapChunk* chunk = MapMemAllocChunk();
    chunk->SetIndex(area->chunkX, area->chunkY, column, row);
    MapLinkChild(chunk, area, &area->chunkLinkList);
    m_chunks.push_back(chunk);
    return chunk;
  }
  // Loads a chunk of a resident area at once.
  CMapChunk* LoadNow(uint32_t areaIndex, uint32_t row, uint32_t column) {
    CMapChunk* chunk = NewChunk(areaIndex, row, column);
    g_mapLoadSynchronous = 1;
    chunk->Load(&CMap::areaTable[areaIndex]->chunkInfo[row * 16 + column]);
    g_mapLoadSynchronous = 0;
    return chunk;
  }
  // The bytes of one chunk record of the last table.
  MapGenBytes Record(uint32_t areaIndex, uint32_t c) const {
    std::string name = "area." + std::to_string(areaIndex) + ".chunk." + std::to_string(c);
    return MapGenBytes(m_file.bytes.begin() + m_file.at.at(name), m_file.bytes.begin() + m_file.at.at(name + ".end"));
  }

  std::vector<CMapChunk*> m_chunks;
  std::vector<CMapArea*>  m_areas;
  MapGenFile              m_file;
};

// One area of one chunk, with a texture, a tree placement (unique id 7) and the two name blocks.
inline MapGenTable OneArea(const MapGenChunk& chunk, uint32_t c) {
  MapGenTable t;
  t.doodadNames = {"World\\Tree.mdl"};
  t.mapObjNames = {"World\\House.qmo"};
  MapGenArea& a = t.areas[kArea];
  a.textures    = {"Tileset\\A.pxp"};
  a.doodads.push_back(MapGenDoodadAt(0, 7, 6500.0f, 300.0f, 5.0f));
  a.chunks[c] = chunk;
  return t;
}
