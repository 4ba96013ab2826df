// MapTexture: the device textures and buffers of terrain chunks. Alpha maps (4 bits per texel)
// and the shadow map (1 bit) of a chunk record become GxTex_Argb4444 textures (from Argb8888
// texels), one per blended layer and one shadow texture, or, with the terrain shader or
// specular terrain, one shader texture that carries the alphas of layers 1 .. 3 and the shadow.
// Texels live from the build to the device's release; a later lock re-reads the chunk's record.
// Device textures and chunk buffers are recycled through pools (last in, first out) and never
// destroyed while the game runs. Also the fixed texture-coordinate, level-of-detail and batch
// tables of the chunk grid. Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "WorldClient/MapBaseObj.h"
#include "gx/CGxBuf.h"
#include "gx/CGxTex.h"

#include <cstdint>

class CGxBuf;

// ---- fixed tables --------------------------------------------------------------------------------
constexpr uint32_t MAP_LOD_LEVELS  = 4;
constexpr uint32_t MAP_GRID_VERTS  = 145;
constexpr uint32_t MAP_DYN_INDICES = 768;

// A vertex of a level of detail: its grid vertex and its slot in the level's buffer.
struct SMapLodVertex {
  uint16_t                gridVertex;
  uint16_t                slot;
};

struct MapChunkTables {
  NQuillan::C2Vector      detailTexCoords[MAP_GRID_VERTS];   // one unit per cell
  NQuillan::C2Vector      alphaTexCoords[MAP_GRID_VERTS];    // 125/1024 per cell
  uint32_t                lodVertexCount[MAP_LOD_LEVELS];    // 5, 13, 41, 145
  SMapLodVertex           lodVertices[MAP_LOD_LEVELS][MAP_GRID_VERTS];   // by slot
  NQuillan::C2Vector      lodDetailTexCoords[MAP_LOD_LEVELS][MAP_GRID_VERTS];
  NQuillan::C2Vector      lodAlphaTexCoords[MAP_LOD_LEVELS][MAP_GRID_VERTS];
  CGxBatch                batches[MAP_LOD_LEVELS * 2];        // per level: the strip, then the list
};
const MapChunkTables& MapChunkGetTables();

// ---- buffers -------------------------------------------------------------------------------------
extern uint32_t   g_gxBufCreateCount;
extern uint32_t   g_gxBufDestroyCount;
extern CGxBuf*    gxBufDyn;   // 145 vertices, 768 indices, shared by generated meshes

// Takes the last pooled buffer (145 vertices, numIndices, both parts dirty) or creates one.
CGxBuf*           MapChunkGetBuffer       (uint32_t numIndices);
void              MapChunkReleaseBuffer   (CGxBuf* gxBuf);
uint32_t          MapChunkPooledBuffers   ();

// ---- textures ------------------------------------------------------------------------------------
// The sides of the three kinds: alpha by the world's alpha level, shadow and shader by shadowLevel.
uint32_t          MapAlphaTextureSize     ();
uint32_t          MapShadowTextureSize    ();
CGxTex*           MapGetAlphaTexture      (void* owner, GXTEXCALLBACK callback);
CGxTex*           MapGetShadowTexture     (void* owner, GXTEXCALLBACK callback);
// Parks the texture with a callback that must never run.
void              MapReleaseAlphaTexture  (CGxTex* gxTex);
void              MapReleaseShadowTexture (CGxTex* gxTex);
uint32_t          MapPooledAlphaTextures  ();
uint32_t          MapPooledShadowTextures ();

// Called by the chunk parse with the record in the read buffer.
void              MapBuildLayerTexture    (CChunkLayer* layer);
void              MapBuildShadowTexture   (CMapChunk* chunk);
void              MapBuildShaderTexture   (CMapChunk* chunk);
// Returns the chunk's layers, their textures and texel buffers and its shadow and shader
// textures and texel buffers to their pools; nLayers becomes 0.
void              MapChunkReleaseTextures (CMapChunk* chunk);

// ---- texels --------------------------------------------------------------------------------------
// side 64 or 32 (every second texel of every second row).
void              MapBuildAlphaTexels     (uint32_t* pixels, const uint8_t* alphaPixels, uint32_t side);
void              MapBuildShadowTexels    (uint32_t* pixels, uint32_t shadowBits[32], const uint8_t* shadow,
                                           uint32_t side);
// alphaMaps[i]: layer i + 1's alpha map, null where absent; shadow null: none.
void              MapBuildShaderTexels    (uint32_t* pixels, uint32_t shadowBits[32], const uint8_t* const alphaMaps[3],
                                           const uint8_t* shadow, uint32_t side);

// ---- module --------------------------------------------------------------------------------------
void              MapTextureInitialize    ();
void              MapTextureShutdown      ();
