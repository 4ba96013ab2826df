// Area records: any bytes are refused with a malformed-map report or give a chunk table,
// textures and placements taken only from inside the record.
#include "FuzzLibrary.h"
#include "FuzzMaps.h"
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

// The first call sets up the device and textures once; each input then gets its own area, which
// parses a copy of the bytes, has its results read back, and is purged and freed whether or not
// the parse succeeded.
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
  // The input is const and the texture blanking needs writable bytes.
  std::vector<uint8_t> record(data, data + size);
  FuzzBlankAreaTextures(record.data(), record.size());
  CMap::bActive   = true;
  CMapArea* area  = MapMemAllocArea();
  area->index     = 100;
  if (area->Parse(record.data(), (uint32_t)record.size())) {
    // Summing reads each parsed entry, so one lying outside its storage can show up under a memory
    // checker.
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
  // Slot 100 matches the index set above; emptying it before the free leaves no dangling pointer
  // there.
  CMap::areaTable[100] = nullptr;
  MapMemFreeArea(area);
  CMap::bActive = false;
  return 0;
}
