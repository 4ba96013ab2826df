// Terrain chunks: reading and parsing all 1024 chunk records of the sample map at once (grid,
// planes, liquids, alpha and shadow texels uploaded on the test device), against YFileReadFile
// reading the same records into the same buffer.
#include "BenchTemp.h"
#include "MapGen.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapArea.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A single static Sample, built by whichever benchmark runs first, writes the sample map to a
// temporary directory, opens its table and loads four areas, leaving 1024 chunk objects that know
// their grid position but hold no parsed data. Both benchmarks walk the chunkInfo entries of those
// areas and read through the one open CMap::qdtFile. The chunk objects are reused in every round,
// so the parsing loop has to empty them again before the next one.
const char* const kTable    = "World\\Maps\\Testmap\\Testmap.qdt";
// An index is row * 64 + column: 31 * 64 + 31 = 2015 splits back into indexX 2015 % 64 = 31 and
// indexY 2015 / 64 = 31.
const uint32_t    kAreas[4] = {31 * 64 + 31, 31 * 64 + 32, 32 * 64 + 31, 32 * 64 + 32};

struct Sample {
  CGxTestDeviceScope device;
  std::string        dir = BenchTempDir("mapchunk");
  CMapArea*          areas[4] = {};
  CMapChunk*         chunks[4 * 256] = {};

  Sample() {
    MapGenWriteSample(dir, nullptr);
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    YDebugSetOutputHook([](const char*) {});   // one line per chunk read at once
    SysMessageInitialize();
    AsyncFileReadInitialize();
    TextureInitialize();
    CMap::Initialize();
    CWorld::renderFlags = 0x40;   // shadows
    CWorld::alphaLevel  = 1;
    CWorld::shadowLevel = 1;
    YFileOpenFile(kTable, &CMap::qdtFile);
    CMap::bActive        = true;
    // Set around the area loads because both benchmarks use chunkInfo as soon as the constructor
    // is done.
    g_mapLoadSynchronous = 1;
    MapReadTable(CMap::qdtFile);
    for (uint32_t i = 0; i < 4; ++i) {
      areas[i] = MapMemAllocArea();
      areas[i]->index = kAreas[i], areas[i]->indexX = kAreas[i] % 64, areas[i]->indexY = kAreas[i] / 64;
      areas[i]->chunkX = areas[i]->indexX * 16, areas[i]->chunkY = areas[i]->indexY * 16;
      areas[i]->Load(&CMap::areaInfo[kAreas[i]]);
      for (uint32_t c = 0; c < 256; ++c) {
        CMapChunk* chunk = chunks[i * 256 + c] = MapMemAllocChunk();
        // Chunks run row by row, 16 to a row: c = 37 is column 5 of row 2.
        chunk->SetIndex(areas[i]->chunkX, areas[i]->chunkY, c % 16, c / 16);
      }
    }
    g_mapLoadSynchronous = 0;
  }
};

Sample& S() {
  static Sample s_sample;
  return s_sample;
}

void Ours_ParseSampleChunks(benchmark::State& state) {
  Sample& s = S();
  g_mapLoadSynchronous = 1;
  for (auto _ : state) {
    for (uint32_t i = 0; i < 4; ++i)
      for (uint32_t c = 0; c < 256; ++c)
        s.chunks[i * 256 + c]->Load(&s.areas[i]->chunkInfo[c]);
    benchmark::DoNotOptimize(s.chunks[0]->planes);
    // What the purge gives back, so that every round parses afresh.
    for (uint32_t i = 0; i < 4; ++i)
      for (uint32_t c = 0; c < 256; ++c) {
        CMapChunk* chunk = s.chunks[i * 256 + c];
        // The release below is inside the timed loop, so a round's time covers parsing and giving
        // back.
        MapChunkReleaseContents(chunk);
        for (CMapChildLinkList* list : {&chunk->doodadDefLinkList, &chunk->mapObjDefLinkList, &chunk->lightLinkList})
          while (CMapBaseObjLink* link = list->Head())
            MapMemFreeLink(link);
        // The area's entry goes too, so the next round does not start with a chunk that has been
        // emptied.
        s.areas[i]->chunkTable[c] = nullptr;
      }
  }
  g_mapLoadSynchronous = 0;
}
BENCHMARK(Ours_ParseSampleChunks)->Unit(benchmark::kMillisecond);

void Base_ParseSampleChunks(benchmark::State& state) {
  Sample&              s = S();
  // Each record is read to the start of this buffer, so it has to hold the largest one.
  std::vector<uint8_t> buffer(MAP_CHUNK_MAX_SIZE);
  for (auto _ : state) {
    uint32_t got = 0;
    for (uint32_t i = 0; i < 4; ++i)
      for (const SMChunkInfo& info : s.areas[i]->chunkInfo) {
        // Seeking from the beginning of the file makes each read independent of where the previous
        // user left the shared handle.
        YFileSetFilePointer(CMap::qdtFile, (int32_t)info.offset, nullptr, YFILE_BEGIN);
        YFileReadFile(CMap::qdtFile, buffer.data(), info.size, &got, nullptr);
      }
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(Base_ParseSampleChunks)->Unit(benchmark::kMillisecond);

}  // namespace
