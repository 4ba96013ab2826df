// Map-object files: any bytes are refused with a message or set up a map object whose queries
// stay inside what the file holds; the same reader and checks as a loaded file.
#include "FuzzLibrary.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/CWFrustum.h"
#include "WorldClient/MapLiquidSounds.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObjFile.h"
#include "WorldClient/MapObjInt.h"
#include "WorldClient/World.h"
#include "gx/Test/CGxDeviceTest.h"
#include "YFile2.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A texture that cannot be loaded ends the program, and a finished group loads its materials'
// textures: the target empties the names of 'MOTX', the root's second chunk after 'MOHD', so
// every other byte reaches the parse as it came.
void BlankTextureNames(uint8_t* bytes, size_t size) {
  size_t at = sizeof(SMOFileHeader);
  for (int chunk = 0; chunk < 2; ++chunk) {
    if (at > size || size - at < 8)
      return;
    uint32_t tag, bytesInChunk;
    memcpy(&tag, bytes + at, 4);
    memcpy(&bytesInChunk, bytes + at + 4, 4);
    at += 8;
    size_t held = bytesInChunk < size - at ? bytesInChunk : size - at;
    if (chunk == 1 && tag == QMO_MOTX)
      memset(bytes + at, 0, held);
    at += held;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibrary();
    GxDevTestInstall(new CGxDeviceTest);
    TextureInitialize();
    atexit(MapMemShutdown);   // the pools' free records go before the leak check
    return true;
  }();
  (void)s_started;
  if (size > 0x400000)
    return 0;
  CMapObj* m = MapMemAllocMapObj();
  strcpy(m->fileName, "Fuzz.qmo");
  m->data     = MapObjAllocBlock(size);
  m->dataSize = (uint32_t)size;
  memcpy(m->data, data, size);
  BlankTextureNames(static_cast<uint8_t*>(m->data), size);
  if (MapObjParseWholeFile(m)) {
    m->loaded = 1;
    using NQuillan::C3Vector;
    CMapObjDef def;
    def.mapObj = m;
    for (uint32_t g = 0; g < m->GetGroupCount(); ++g) {
      CMapObjGroup* group = m->GetGroup(g, 0);
      if (!group)
        continue;
      C3Vector lo = group->bbox.min, hi = group->bbox.max, mid = (lo + hi) * 0.5f;
      CWorld::ClearBatches();
      float dist = 1.0f;
      group->QuerySegment(&def, lo, hi, &dist, 0);
      group->QueryBox(&def, group->bbox, 0);
      NQuillan::CImVector color;
      for (uint32_t t = 0; t < group->polyCount && t < 64; ++t)
        group->GetLightmapColor(group->vertexList[3 * t], t, &color);
      uint32_t type, flag;
      float    level;
      C3Vector normal;
      group->GetLiquidLevel(mid, &type, &level, &normal);
      group->GetLiquidTileFlag(mid, &flag);
      uint32_t present[9] = {};
      float    offsets[27] = {}, distances[9];
      for (float& d : distances)
        d = 3.4e38f;
      LiquidSoundResult heard{present, offsets, distances, mid, NQuillan::C44Matrix()};
      uint32_t          minDepth = 9999;
      m->QueryLiquidSounds(g, g, 0, &minDepth, heard);   // the group's tiles and its portals' groups
      group->LoadLightmaps();
    }
    for (uint32_t i = 0; i < m->doodadDefCount; ++i)
      m->GetDoodadSet(i);
    m->IsInsideConvexVolume(C3Vector());
  }
  MapObjFreeContents(m);   // groups, textures and the file's bytes
  TextureShutdown();       // the placeholders and idle device textures the input made
  TextureInitialize();
  YFileRescanBaseDir();    // no loose-file table outlives the input
  MapMemFreeMapObj(m);
  return 0;
}
