// Terrain files: reading the sample map's table, its low-detail file and its four area records
// through the readers, against YFileReadFile reading the same byte ranges into one buffer.
#include "BenchMap.h"
#include "BenchTemp.h"
#include "MapGen.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapArea.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Each timed round of the reader benchmark opens the table file, reads the table, the low-detail
// file and four areas, then tears all of it down so that the next round starts from nothing. The
// baseline replays the same byte ranges, which Sample works out once by generating the table again
// in memory. Both share that static Sample, whose constructor also puts the map files in place.
const char* const kTable = "World\\Maps\\Testmap\\Testmap.qdt";
const char* const kLow   = "World\\Maps\\Testmap\\Testmap.qdl";
const uint32_t    kAreas[4] = {31 * 64 + 31, 31 * 64 + 32, 32 * 64 + 31, 32 * 64 + 32};

struct Sample {
  CGxTestDeviceScope device;
  std::string        dir = BenchTempDir("mapload");
  // The first range is everything ahead of the first area record; one range for each of the four
  // areas follows.
  std::vector<std::pair<uint32_t, uint32_t>> tableRanges;   // offset, size
  uint32_t           lowSize = 0;
  HTEXTURE           keep[2] = {};                          // the layer textures stay cached

  Sample() {
    BenchMapOpenSample(dir);
    keep[0] = CMap::LoadTexture("Tileset\\Testmap\\Grass.pxp");
    keep[1] = CMap::LoadTexture("Tileset\\Testmap\\Dirt.pxp");
    // The generator returns named offsets with its bytes, so the ranges are known without parsing
    // the file.
    MapGenFile table = MapGenWriteTable(MapGenSampleTable());
    // This relies on the record of kAreas[0] being the first one in the file.
    uint32_t   headerEnd = table.at["area." + std::to_string(kAreas[0])];
    tableRanges.push_back({0, headerEnd});
    for (uint32_t index : kAreas) {
      std::string a = "area." + std::to_string(index);
      tableRanges.push_back({table.at[a], table.at[a + ".end"] - table.at[a]});
    }
    lowSize = (uint32_t)MapGenWriteLowDetail(MapGenSampleLowDetail()).bytes.size();
  }
};

Sample& S() {
  static Sample s_sample;
  return s_sample;
}

void Ours_ReadSampleMap(benchmark::State& state) {
  // Called for its effect: the files have to exist before the first open.
  Sample& s = S();
  CMapArea* areas[4];
  // The area objects are allocated once and loaded again every round, which keeps their allocation
  // out of the time.
  for (CMapArea*& a : areas)
    a = MapMemAllocArea();
  for (auto _ : state) {
    YFileOpenFile(kTable, &CMap::qdtFile);
    CMap::bActive        = true;
    g_mapLoadSynchronous = 1;
    bool ok              = MapReadTable(CMap::qdtFile) && MapReadLowDetail("World\\Maps\\Testmap", "Testmap");
    for (uint32_t i = 0; i < 4; ++i) {
      areas[i]->index = kAreas[i];
      areas[i]->Load(&CMap::areaInfo[kAreas[i]]);
    }
    benchmark::DoNotOptimize(ok);
    // Teardown runs backwards: the areas were loaded from areaInfo entries, so they are purged
    // before the table is freed, and the file is closed last.
    for (uint32_t i = 0; i < 4; ++i) {
      areas[i]->Purge();
      CMap::areaTable[kAreas[i]] = nullptr;
    }
    MapFreeLowDetail();
    MapFreeTable();
    YFileCloseFile(CMap::qdtFile);
    CMap::qdtFile = nullptr;
  }
  for (CMapArea* a : areas)
    MapMemFreeArea(a);
  g_mapLoadSynchronous = 0;
  CMap::bActive        = false;
  (void)s;
}
BENCHMARK(Ours_ReadSampleMap);

void Base_ReadSampleMap(benchmark::State& state) {
  Sample&              s = S();
  // Every range lands at the start of this 4 MiB buffer, so no single range may be larger.
  std::vector<uint8_t> buffer(0x400000);
  for (auto _ : state) {
    FILE2REC* file = nullptr;
    uint32_t  got  = 0;
    YFileOpenFile(kTable, &file);
    for (const auto& [offset, size] : s.tableRanges) {
      YFileSetFilePointer(file, (int32_t)offset, nullptr, YFILE_BEGIN);
      YFileReadFile(file, buffer.data(), size, &got, nullptr);
    }
    YFileCloseFile(file);
    // This file is read whole from its start, so it needs no seek.
    YFileOpenFile(kLow, &file);
    YFileReadFile(file, buffer.data(), s.lowSize, &got, nullptr);
    YFileCloseFile(file);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(Base_ReadSampleMap);

}  // namespace
