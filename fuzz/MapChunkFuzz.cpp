// Chunk records: any bytes are refused with a malformed-map report or give a chunk whose
// geometry, liquids, emitters, layers and textures are taken only from inside the record.
#include "FuzzLibrary.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr uint32_t kArea = 20 * 64 + 30;
void Shutdown() {
  MapChunkShutdown();
  MapMemShutdown();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibraryFatalReturns();
    GxDevTestInstall(new CGxDeviceTest);
    TextureInitialize();
    MapChunkInitialize();
    CWorld::SetSoundEmitterCallbacks([](CMapSoundEmitter*) {}, [](uintptr_t) {});
    atexit(Shutdown);
    return true;
  }();
  (void)s_started;
  if (size >= MAP_CHUNK_MAX_SIZE)
    return 0;
  CWorld::renderFlags = size & 1 ? 0x40 : 0;   // shadows on for odd sizes
  CWorld::alphaLevel  = size & 2 ? 1 : 0;
  CMap::bActive       = true;
  CMapArea* area      = MapMemAllocArea();
  area->index = kArea, area->indexX = kArea % 64, area->indexY = kArea / 64;
  area->chunkX = area->indexX * 16, area->chunkY = area->indexY * 16;
  // Layers refer to four textures (handles the chunk does not own).
  HTEXTURE textures[4] = {};
  area->texIdTable.Set(4, textures);
  area->nTextures     = 4;
  CMap::areaTable[kArea] = area;
  // The record must name the chunk it is read for: take its own column and row when in range.
  uint32_t x = 0, y = 0;
  if (size >= 20) {
    std::memcpy(&x, data + 12, 4);
    std::memcpy(&y, data + 16, 4);
  }
  CMapChunk* chunk = MapMemAllocChunk();
  chunk->SetIndex(area->chunkX, area->chunkY, x % 16, y % 16);
  chunk->bLoaded = 0;
  chunk->Parse(data, (uint32_t)size);
  MapChunkReleaseContents(chunk);
  while (CMapBaseObjLink* link = chunk->lightLinkList.Head())
    MapMemFreeLink(link);
  area->chunkTable[chunk->index] = nullptr;
  MapMemFreeChunk(chunk);
  area->texIdTable.Clear();
  area->nTextures = 0;
  CMap::areaTable[kArea] = nullptr;
  MapMemFreeArea(area);
  CMap::bActive = false;
  return 0;
}
