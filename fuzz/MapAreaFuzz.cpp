// Area records: any bytes are refused with a malformed-map report or give a chunk table,
// textures and placements taken only from inside the record.
#include "FuzzLibrary.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapArea.h"
#include "WorldClient/MapMem.h"
#include "gx/Test/CGxDeviceTest.h"
#include "YFile2.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibraryFatalReturns();
    GxDevTestInstall(new CGxDeviceTest);
    TextureInitialize();
    atexit(MapMemShutdown);
    return true;
  }();
  (void)s_started;
  if (size > 0x28000)
    return 0;
  // A texture that cannot be loaded ends the program: the target empties the 'MTEX' block that
  // the header locates, so every other byte reaches the parse as it came.
  std::vector<uint8_t> record(data, data + size);
  if (size >= 16) {
    uint32_t mtex;
    std::memcpy(&mtex, &record[12], 4);
    if ((uint64_t)mtex + 16 <= size)
      std::memset(&record[8 + mtex + 4], 0, 4);
  }
  CMap::bActive   = true;
  CMapArea* area  = MapMemAllocArea();
  area->index     = 100;
  if (area->Parse(record.data(), (uint32_t)record.size())) {
    uint32_t sum = 0;
    for (const SMChunkInfo& info : area->chunkInfo)
      sum += info.offset + info.size;
    for (uint32_t i = 0; i < area->doodadDefs.Count(); ++i)
      sum += area->doodadDefs[i].uniqueId;
    for (uint32_t i = 0; i < area->mapObjDefs.Count(); ++i)
      sum += area->mapObjDefs[i].uniqueId;
    (void)sum;
  }
  area->Purge();
  CMap::areaTable[100] = nullptr;
  MapMemFreeArea(area);
  CMap::bActive = false;
  return 0;
}
