// The terrain module's state, start-up and shut-down, shaders and texture loader.
#include "WorldClient/Map.h"

#include "Base/Status.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/MapRender.h"
#include "WorldClient/DetailDoodad.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "gx/CGxShader.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <cstring>

// Owns the terrain module's static state and brings it up and down as one unit. Initialize sets up
// the pools and helper modules, clears the state and then loads the pixel shaders; Shutdown
// unloads an active map, checks that the object lists are empty and only then frees the pools
// behind them. ChooseTerrainShaders turns render flags into drawing switches, but only for shaders
// that did load, so it depends on Initialize having run. The remaining functions load world
// textures and add up pool and texture figures by walking the area table.
int g_mapLoadSynchronous;

bool                 CMap::bActive;
FILE2REC*            CMap::qdtFile;
// CMapArea::Parse fills an entry as its last step, so an area whose read is still pending is null
// here and is found through areaInfo's asyncObject instead.
CMapArea*            CMap::areaTable[64 * 64];
SMAreaInfo           CMap::areaInfo[64 * 64];
TYFixedArray<int32_t> CMap::squareList;
uint32_t             CMap::squareCount;
uint32_t             CMap::queryStamp;
uint32_t             CMap::facetQueries;
int32_t              CMap::nextUniqueId = -2;
bool                 CMap::hasGlobalMapObj;
CMapObj*             CMap::litObject;
CGxPixelShader*      CMap::shaders[CMap::Shaders];
CGxShaderParam*      CMap::layerMask[CMap::Shaders];
CGxBuf*              CMap::gxBufDynLowDetail;
bool                 CMap::s_enableTerrainShader;
bool                 CMap::s_enableSpecularTerrain;
bool                 CMap::s_enableOceanShader;

namespace {

constexpr uint32_t kSquareListLength = 2048;
constexpr uint32_t kLowDetailVertices = 545;
constexpr uint32_t kLowDetailIndices  = 3072;
constexpr uint32_t kLayerHasAlpha     = 0x100;
constexpr int32_t  kStatusError       = 3;

// Indexed by EShader: the order must match SpecTerrain, Terrain, SpecUTerrain, UTerrain, or the
// switches would test the wrong shader.
const char* const kShaderFiles[CMap::Shaders] = {
    "Shaders\\Pixel\\SpecTerrain.pxs", "Shaders\\Pixel\\Terrain.pxs", "Shaders\\Pixel\\SpecUTerrain.pxs",
    "Shaders\\Pixel\\UTerrain.pxs"};

// A shader file without code for the device counts as not loaded.
bool ShaderLoaded(const CGxPixelShader* shader) { return shader && shader->m_code.Count() != 0; }
bool ShaderLoaded(CMap::EShader which) { return ShaderLoaded(CMap::shaders[which]); }

void LoadShaders() {
  for (uint32_t i = 0; i < CMap::Shaders; ++i) {
    // Cleared first so that a create that stores nothing leaves null, which ShaderLoaded and the
    // parameter lookup below both test for.
    CMap::shaders[i] = nullptr;
    GxPixelShaderCreate(&CMap::shaders[i], kShaderFiles[i]);
    CMap::layerMask[i] = CMap::shaders[i] ? GxShaderFindParam(CMap::shaders[i], "layerMask") : nullptr;
  }
}

void ReleaseShaders() {
  for (uint32_t i = 0; i < CMap::Shaders; ++i) {
    if (CMap::shaders[i])
      GxPixelShaderRelease(&CMap::shaders[i]);
    CMap::shaders[i]   = nullptr;
    CMap::layerMask[i] = nullptr;
  }
}

// Meaningful only between the unload and MapMemShutdown. The light list is not covered, because
// Shutdown tests it after MapLightShutdown.
void CheckListsEmpty() {
  YASSERTTEXT(MapMemAreaList().Head() == nullptr, "areaList.Head() == 0");
  YASSERTTEXT(MapMemChunkList().Head() == nullptr, "chunkList.Head() == 0");
  YASSERTTEXT(MapMemEntityList().Head() == nullptr, "entityList.Head() == 0");
  YASSERTTEXT(MapMemMapObjDefGroupList().Head() == nullptr, "mapObjDefGroupList.Head() == 0");
  YASSERTTEXT(MapMemChunkLiquidList().Head() == nullptr, "chunkLiquidList.Head() == 0");
  YASSERTTEXT(MapGlobalDoodadDefLinks().Head() == nullptr, "doodadDefLinkList.Head() == 0");
  YASSERTTEXT(MapGlobalMapObjDefLinks().Head() == nullptr, "mapObjDefLinkList.Head() == 0");
}

// Level 0 counts four times as much as any other level. A chunk with a shadow at level 0 and two
// alpha layers at level 1 adds 8192 + 2 * 2048 = 12288.
uint32_t TextureBytes(uint32_t level) { return level ? 2048 : 8192; }

}  // namespace

// ---- life ----------------------------------------------------------------------------------------------
void CMap::Initialize() {
  CMapArea::Initialize();
  CMapObj::ResetStatics();
  MapMemInitialize();
  MapChunkInitialize();
  MapLightInitialize();
  std::memset(areaTable, 0, sizeof(areaTable));
  // Only the flags and the pending read are reset; an entry's offset and size are left as they
  // were.
  for (SMAreaInfo& info : areaInfo) {
    info.flags       = 0;
    info.asyncObject = nullptr;
  }
  // Counted in single integers: 2048 entries hold 1024 (column, row) pairs.
  squareList.SetCount(kSquareListLength);
  squareCount     = 0;
  queryStamp      = 0;
  facetQueries    = 0;
  nextUniqueId    = -2;
  bActive         = false;
  hasGlobalMapObj = false;
  qdtFile         = nullptr;
  litObject       = nullptr;
  // All three switches stay off until ChooseTerrainShaders runs.
  s_enableTerrainShader = s_enableSpecularTerrain = s_enableOceanShader = false;
  LoadShaders();
  DetailDoodadInitialize();
  MapWaterInitialize();
  gxBufDynLowDetail = GxBufCreate(3, 7, kLowDetailVertices, kLowDetailIndices, MapLowDetailFill, nullptr);
  YASSERTTEXT(gxBufDynLowDetail, "gxBufDynLowDetail");
}

void CMap::Shutdown() {
  if (bActive)
    MapUnload();
  CheckListsEmpty();
  // What the unload leaves of the map's files.
  MapFreeLowDetail();
  MapFreeTable();
  CMapObj::Purge();
  CMapArea::Shutdown();
  MapChunkShutdown();
  MapFreeGlobalLight();
  MapLightShutdown();
  YASSERTTEXT(MapMemLightList().Head() == nullptr, "lightList.Head() == 0");
  MapMemShutdown();
  // CMapArea::Purge hands each chunk's clutter instance to DetailDoodadFreeInst, so this module
  // must outlive the areas.
  DetailDoodadDestroy();
  MapWaterDestroy();
  ReleaseShaders();
  CMap::DebugClear();
  if (gxBufDynLowDetail)
    GxBufDestroy(&gxBufDynLowDetail);
  gxBufDynLowDetail = nullptr;
  squareList.Clear();
}

// ---- drawing switches ------------------------------------------------------------------------------------
void CMap::ChooseTerrainShaders(uint32_t renderFlags) {
  bool shaderFlag   = (renderFlags & 0x10000000) != 0;
  // The specular bit counts only together with the shader bit: 0x08000000 alone turns everything
  // off, while 0x18000000 allows all three switches.
  bool specularFlag = shaderFlag && (renderFlags & 0x08000000) != 0;
  s_enableTerrainShader   = shaderFlag && ShaderLoaded(Shader_Terrain) && ShaderLoaded(Shader_UTerrain);
  // Both variants must be loaded. The result also decides whether CMapArea::Parse opens "_s"
  // texture names, so it has to be settled before areas are read.
  s_enableSpecularTerrain = specularFlag && ShaderLoaded(Shader_SpecTerrain) && ShaderLoaded(Shader_SpecUTerrain);
  s_enableOceanShader     = specularFlag && ShaderLoaded(MapWaterOceanShader());
}

// ---- textures and figures -----------------------------------------------------------------------------------
CGxTexFlags MapWorldTextureFlags() {
  uint32_t     flags  = CWorld::renderFlags;
  // The highest bit wins: with both 0x80000000 and 0x800000 set the filter is 4, with the lower
  // bit alone 3, with neither 2.
  EGxTexFilter filter = (flags & 0x80000000u) ? (EGxTexFilter)4 : (flags & 0x800000u) ? (EGxTexFilter)3 : (EGxTexFilter)2;
  return CGxTexFlags(filter, 1, 1, 0, 0, 0, CWorld::anisotropy);
}

HTEXTURE CMap::LoadTexture(const char* fileName) {
  CStatus      status;
  HTEXTURE     texture = TextureCreate(fileName, &status, MapWorldTextureFlags(), 0);
  // Passed on before the severity test, since YErrFatal below ends the program and the details
  // would be lost.
  SysMessageAddStatus(&status, SYSMSG_GENERAL);
  // The manager stands a solid texture in for a file it cannot read and reports an error.
  if (!texture || status.GetMaxSeverity() >= kStatusError)
    YErrFatal("Failed to load texture: %s\n", fileName);
  return texture;
}

void CMap::GetPoolStats(MapMemCounts* out) { *out = MapMemGetCounts(); }

void MapGetDebugStats(uint32_t stats[2 * MapMem_Counters]) {
  MapMemCounts counts;
  CMap::GetPoolStats(&counts);
  for (uint32_t i = 0; i < MapMem_Counters; ++i) {
    stats[i]                   = (uint32_t)counts.inUse[i];
    stats[MapMem_Counters + i] = (uint32_t)counts.free[i];
  }
}

uint32_t CMap::ComputeTextureMemory() {
  uint32_t bytes = 0;
  for (CMapArea* area : areaTable) {
    if (!area)
      continue;
    for (CMapChunk* chunk : area->chunkTable) {
      if (!chunk)
        continue;
      if (chunk->shadowGxTexture)
        bytes += TextureBytes(CWorld::shadowLevel);
      // Stops at four layers even if nLayers is larger.
      for (uint32_t i = 0; i < chunk->nLayers && i < 4; ++i) {
        CChunkLayer* layer = chunk->layers[i];
        YASSERTTEXT(layer, "layer");
        if (layer && (layer->flags & kLayerHasAlpha))
          bytes += TextureBytes(CWorld::alphaLevel);
      }
    }
  }
  return bytes;
}
