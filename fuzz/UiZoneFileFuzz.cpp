// World map zone files: any bytes as a continent's zone file either leave the continent out (not
// exactly 128 x 128 cells) or become its grid, and every point of its map, the edges and beyond
// included, looks up a cell inside that grid.
#include "FuzzLibrary.h"

#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Ui/CGWorldMap.h"
#include "YFile2.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void WriteTable(const char* file, const DbcWriter& writer) {
  std::vector<uint8_t> bytes = writer.Build();
  std::string          path  = std::string(FuzzDataDir()) + "/DBFilesClient/" + file;
  FILE*                out   = fopen(path.c_str(), "wb");
  if (!out)
    abort();
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
}

// One continent over the whole grid with two zones, one of them a degenerate row.
bool Tables() {
  std::filesystem::create_directories(std::string(FuzzDataDir()) + "/DBFilesClient");
  std::filesystem::create_directories(std::string(FuzzDataDir()) + "/Interface/WorldMap");
  DbcWriter areas(*DbcFindLayout("WorldMapArea.dbc"));
  areas.AddRow().Int("ID", 1).Int("MapID", 0).Int("AreaID", 0).Int("Bounds", 0, 0).Int("Bounds", 1, 63)
      .Int("Bounds", 2, 0).Int("Bounds", 3, 63).String("AreaName", "Fuzz");
  areas.AddRow().Int("ID", 2).Int("MapID", 0).Int("AreaID", 12).Int("Bounds", 0, 10).Int("Bounds", 1, 20)
      .Int("Bounds", 2, 10).Int("Bounds", 3, 20).String("AreaName", "Zone");
  areas.AddRow().Int("ID", 3).Int("MapID", 0).Int("AreaID", 13).Int("Bounds", 0, 30).Int("Bounds", 1, 29)
      .Int("Bounds", 2, 5).Int("Bounds", 3, 5).String("AreaName", "Flat");
  WriteTable("WorldMapArea.dbc", areas);
  DbcWriter zones(*DbcFindLayout("AreaTable.dbc"));
  zones.AddRow().Int("ID", 12).Int("AreaNumber", 0x10000).Int("ContinentID", 0);
  zones.AddRow().Int("ID", 13).Int("AreaNumber", 0x20000).Int("ContinentID", 0);
  WriteTable("AreaTable.dbc", zones);
  YFileRescanBaseDir();
  g_worldMapAreaDB.Load();
  g_areaTableDB.Load();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_ready = (FuzzStartLibrary(), Tables());
  (void)s_ready;
  if (size > 2 * WORLDMAP_FILE_BYTES)
    return 0;
  if (!FuzzWriteInput("Interface/WorldMap/Fuzz.zmp", data, size))
    return 0;
  FuzzInputFiles files;
  CGWorldMap::Initialize();
  if (CGWorldMap::GetNumContinents() > 1 || (size != WORLDMAP_FILE_BYTES && CGWorldMap::GetNumContinents()))
    abort();
  if (CGWorldMap::GetNumContinents()) {
    CGWorldMap::SetMapZoom(0, -1);
    const float points[] = {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f};
    for (float x : points)
      for (float y : points) {
        uint32_t zone = CGWorldMap::GetZoneAtPoint(x, y);
        if (zone == 1 || zone == 2 || zone == 3 || zone == 0)
          continue;
        // A cell without a key keeps its low bits, which is any value below 0x10000.
        if (zone >= 0x10000)
          abort();
      }
    CGWorldMap::ProcessMapClick(0.5f, 0.5f);
    CGWorldMap::SetMapZoom(0, 1);
    float mx, my;
    CGWorldMap::WorldToMap(0.0f, 0.0f, 0, &mx, &my);
  }
  CGWorldMap::Shutdown();
  return 0;
}
