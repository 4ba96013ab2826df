// Chunk textures and buffers: the texel builders, the texel callbacks with the re-read of a
// chunk's record, the pools of device textures and chunk buffers, and the fixed tables.
#include "WorldClient/MapTexture.h"

#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "YLock.h"
#include "gx/GxApi.h"
#include "stpl.h"
#include "YErr.h"

#include <algorithm>
#include <cstring>

using namespace NQuillan;

// Count the chunk buffers made by MapChunkGetBuffer and those destroyed at shutdown, where the two
// must agree. The shared gxBufDyn is in neither.
uint32_t g_gxBufCreateCount;
uint32_t g_gxBufDestroyCount;
CGxBuf*  gxBufDyn;

namespace {

constexpr uint32_t kLayerHasAlpha = 0x100;
constexpr uint32_t kPoolStep      = 256;
constexpr float    kTexStep       = 0.1220703125f;   // 125/1024 per cell

MapChunkTables          s_tables;
TYGrowableArray<CGxTex*> s_alphaPool;
// The shadow pool serves the shader textures too, as both come from MapGetShadowTexture and have
// the same side.
TYGrowableArray<CGxTex*> s_shadowPool;
TYGrowableArray<CGxBuf*> s_bufPool;

// ---- pools ------------------------------------------------------------------------------------------
template <class T>
void Push(TYGrowableArray<T*>& pool, T* item) {
  // Room is added 256 entries at a time, so parking many items during an unload does not
  // reallocate for each one.
  uint32_t n = pool.Count();
  if (n == pool.Allocated())
    pool.Reserve(n + kPoolStep, 0);
  pool.SetCount(n + 1);
  pool[n] = item;
}

template <class T>
T* Pop(TYGrowableArray<T*>& pool) {
  // The item parked last comes out first. Null on an empty pool is what ends the loops that drain
  // the pools, so null must never be pushed.
  uint32_t n = pool.Count();
  if (!n)
    return nullptr;
  T* item = pool[n - 1];
  pool.SetCount(n - 1);
  return item;
}

// A parked texture's texels are never asked for.
void NeverCalled(EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {
  YASSERTTEXT(false, "1");
}

CGxTex* GetTexture(TYGrowableArray<CGxTex*>& pool, uint32_t side, void* owner, GXTEXCALLBACK callback) {
  // A parked texture only needs its callback and owner replaced. Its texels are still those of the
  // former owner until the caller uploads new ones.
  if (pool.Count()) {
    CGxTex* tex = Pop(pool);
    YASSERTTEXT(tex, "gxTex");
    if (tex)
      GxTexSetUserFunc(tex, callback, owner);
    return tex;
  }
  CGxTex*     tex = nullptr;
  // The texel callbacks deliver 32-bit Argb8888 values while the device keeps 4 bits per channel,
  // so just the upper four bits of each channel matter.
  CGxTexFlags flags(GxTex_Linear, 0, 0, 0, 0, 0, 1);
  int ok = GxTexCreateEx(GxTex_2d, side, side, 0, GxTex_Argb4444, GxTex_Argb8888, flags, owner, callback, &tex);
  YASSERTTEXT(ok && tex, "gxTex");
  return ok ? tex : nullptr;
}

void ReleaseTexture(TYGrowableArray<CGxTex*>& pool, CGxTex* tex) {
  YASSERTTEXT(tex, "gxTex");
  if (!tex)
    return;
  // The callback is replaced before parking, so the device can no longer reach the former owner,
  // which may be freed right after.
  GxTexSetUserFunc(tex, NeverCalled, nullptr);
  Push(pool, tex);
}

void DestroyTextures(TYGrowableArray<CGxTex*>& pool) {
  while (CGxTex* tex = Pop(pool))
    GxTexDestroy(tex);
  pool.Clear();
}

void Upload(CGxTex* tex) {
  GxTexUpdate(tex, 0, 0, (int32_t)tex->m_width, (int32_t)tex->m_height, 1);
}

// ---- texels of a layer, a shadow and a shader ----------------------------------------------------
void LayerTexels(CChunkLayer* layer) {
  // Texel memory is taken from the pool when there is none and is given back by the unlock
  // callback. It therefore exists only around an upload.
  if (!layer->tex)
    layer->tex = MapMemAllocChunkTex();
  YASSERTTEXT(layer->tex, "alphaTexture");
  if (layer->tex && layer->alphaMap)
    MapBuildAlphaTexels(layer->tex->texels, layer->alphaMap, MapAlphaTextureSize());
}

void ShadowTexels(CMapChunk* chunk) {
  if (!chunk->shadowTexture)
    chunk->shadowTexture = MapMemAllocChunkTex();
  YASSERTTEXT(chunk->shadowTexture, "shadowTexture");
  if (chunk->shadowTexture && chunk->shadowMap)
    MapBuildShadowTexels(chunk->shadowTexture->texels, chunk->shadowBits, chunk->shadowMap, MapShadowTextureSize());
}

void ShaderTexels(CMapChunk* chunk) {
  if (!chunk->shaderTexture)
    chunk->shaderTexture = MapMemAllocChunkTex();
  YASSERTTEXT(chunk->shaderTexture, "shaderTexture");
  if (!chunk->shaderTexture)
    return;
  // Layer 0 is the base and has no alpha, so layers 1 .. 3 land in entries 0 .. 2. An entry left
  // null is built as full alpha, 255.
  const uint8_t* alphaMaps[3] = {};
  for (uint32_t i = 1; i < chunk->nLayers && i < 4; ++i)
    if (chunk->layers[i] && (chunk->layers[i]->flags & kLayerHasAlpha))
      alphaMaps[i - 1] = chunk->layers[i]->alphaMap;
  MapBuildShaderTexels(chunk->shaderTexture->texels, chunk->shadowBits, alphaMaps, chunk->shadowMap,
                       MapShadowTextureSize());
}

// The chunk's record read once more, then the pointers into the buffer dropped.
void Reread(CMapChunk* chunk, void (*build)(CMapChunk*, void*), void* arg) {
  // The lock is held through the re-read, the build and the clearing, because the alpha and shadow
  // maps point into the shared read buffer. After the guard ends those pointers must no longer be
  // used, which is why they are nulled.
  TYLockGuard<YCritSect> guard(MapFileLock());
  // When the re-read fails nothing is built, and a following latch reports null texels.
  if (!MapChunkReread(chunk))
    return;
  build(chunk, arg);
  for (CChunkLayer* layer : chunk->layers)
    if (layer)
      layer->alphaMap = nullptr;
  chunk->shadowMap = nullptr;
}

// The callbacks: 0 lock (texels, or a re-read when they were released), 1 latch (row size and
// first texel), 2 unlock (the texels go back to their pool).
void Describe(CChunkTex* tex, uint32_t width, uint32_t* stride, const void** texels) {
  // Four bytes per 32-bit texel: a width of 64 gives a row of 256 bytes. Either output may be null
  // when the device does not ask for it.
  if (stride)
    *stride = 4 * width;
  if (texels)
    *texels = tex ? tex->texels : nullptr;
}

// Clears the owner's pointer as well, since a null pointer is how the lock callback knows the
// texels must be made again.
void Release(CChunkTex** tex) {
  if (*tex)
    MapMemFreeChunkTex(*tex);
  *tex = nullptr;
}

void LayerCallback(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void* userArg,
                   uint32_t* stride, const void** texels) {
  CChunkLayer* layer = static_cast<CChunkLayer*>(userArg);
  YASSERTTEXT(layer, "layer");
  if (!layer)
    return;
  switch (command) {
  case GxTex_Lock:
    // On the first upload the texels were built just before, so no file read happens. Later
    // requests come after an unlock released them and go through Reread.
    if (!layer->tex)
      Reread(layer->chunk, [](CMapChunk* chunk, void* arg) {
        CChunkLayer* l = static_cast<CChunkLayer*>(arg);
        uint32_t     i = 0;
        // Looks the layer up among the chunk's current ones and builds nothing when it is not
        // found, so texels are made only for a layer the chunk still holds.
        while (i < chunk->nLayers && chunk->layers[i] != l)
          ++i;
        YASSERTTEXT(i < chunk->nLayers, "i < nLayers");
        if (i < chunk->nLayers)
          LayerTexels(l);
      }, layer);
    break;
  case GxTex_Latch: Describe(layer->tex, width, stride, texels); break;
  case GxTex_Unlock: Release(&layer->tex); break;
  }
}

// The callback of a chunk's own texture (shadow or shader): its texels are made again from the
// record when the device asks for them.
template <CChunkTex* CMapChunk::*Texture, void (*Texels)(CMapChunk*)>
void ChunkTextureCallback(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void* userArg,
                          uint32_t* stride, const void** texels) {
  CMapChunk* chunk = static_cast<CMapChunk*>(userArg);
  YASSERTTEXT(chunk, "chunk");
  if (!chunk)
    return;
  switch (command) {
  case GxTex_Lock:
    // As with the layers, texels that are still present are used as they are. The template
    // arguments choose which member is tested and which builder refills it.
    if (!(chunk->*Texture))
      Reread(chunk, [](CMapChunk* c, void*) { Texels(c); }, nullptr);
    break;
  case GxTex_Latch: Describe(chunk->*Texture, width, stride, texels); break;
  case GxTex_Unlock: Release(&(chunk->*Texture)); break;
  }
}

constexpr GXTEXCALLBACK ShadowCallback = ChunkTextureCallback<&CMapChunk::shadowTexture, ShadowTexels>;
constexpr GXTEXCALLBACK ShaderCallback = ChunkTextureCallback<&CMapChunk::shaderTexture, ShaderTexels>;

// ---- fixed tables ------------------------------------------------------------------------------------
// Grid vertex of outer (i, j) and inner (i, j).
uint16_t Outer(uint32_t i, uint32_t j) { return (uint16_t)(i * 17 + j); }

void BuildLodVertices() {
  // Pairs of grid vertex and slot: the four corners and the centre. With 17 vertices to a grid
  // row, 144 = 8 * 17 + 8 is the corner of row 8, column 8, and 72 = 4 * 17 + 4 the centre.
  static const SMapLodVertex kLevel0[5] = {{144, 0}, {8, 1}, {72, 2}, {0, 3}, {136, 4}};
  std::memcpy(s_tables.lodVertices[0], kLevel0, sizeof(kLevel0));
  s_tables.lodVertexCount[0] = 5;
  // Levels 1 .. 3 take their vertices in grid order.
  uint32_t n1 = 0, n2 = 0;
  for (uint16_t v = 0; v < MAP_GRID_VERTS; ++v) {
    // Each grid row holds 9 outer vertices (k = 0 .. 8) and then the inner ones. Levels 1 and 2
    // use outer vertices alone: over rows 0 .. 8, level 1 takes 9 + 4 = 13 and level 2 takes 25 +
    // 16 = 41.
    uint32_t i = v / 17, k = v % 17;
    bool     outer = k < 9;
    bool     l1 = outer && ((i % 4 == 0 && k % 4 == 0) || (i % 4 == 2 && k % 4 == 2));
    bool     l2 = outer && ((i % 2 == 0 && k % 2 == 0) || (i % 2 == 1 && k % 2 == 1));
    if (l1)
      s_tables.lodVertices[1][n1] = {v, (uint16_t)n1}, ++n1;
    if (l2)
      s_tables.lodVertices[2][n2] = {v, (uint16_t)n2}, ++n2;
    // The finest level uses the whole grid, so slot and grid vertex are the same number.
    s_tables.lodVertices[3][v] = {v, v};
  }
  s_tables.lodVertexCount[1] = n1;
  s_tables.lodVertexCount[2] = n2;
  s_tables.lodVertexCount[3] = MAP_GRID_VERTS;
  (void)Outer;
}

void BuildTables() {
  for (uint32_t v = 0; v < MAP_GRID_VERTS; ++v) {
    // Detail coordinates advance by one per cell, so that texture repeats in each cell, while the
    // alpha coordinates cross the chunk once: 8 steps reach 0.9765625. Example: v = 20 is outer
    // row 1, column 3, with detail (3, 1); v = 26 is the first inner vertex of row 1, with detail
    // (0.5, 1.5).
    uint32_t i = v / 17, k = v % 17;
    if (k < 9) {
      s_tables.detailTexCoords[v] = C2Vector((float)k, (float)i);
      s_tables.alphaTexCoords[v]  = C2Vector((float)k * kTexStep, (float)i * kTexStep);
    } else {
      uint32_t j = k - 9;
      s_tables.detailTexCoords[v] = C2Vector((float)j + 0.5f, (float)i + 0.5f);
      s_tables.alphaTexCoords[v]  = C2Vector(0.0625f + (float)j * kTexStep, 0.0625f + (float)i * kTexStep);
    }
  }
  // Must follow the loop above and precede the one below, which copies full-grid coordinates
  // through the vertex lists.
  BuildLodVertices();
  for (uint32_t l = 0; l < MAP_LOD_LEVELS; ++l) {
    SMapLodVertex* list = s_tables.lodVertices[l];
    uint32_t       n    = s_tables.lodVertexCount[l];
    // Level 0 is written in no grid order. Slots run from 0 without gaps, so after sorting entry k
    // is slot k, and the coordinates copied below line up with the level's vertices.
    std::sort(list, list + n, [](const SMapLodVertex& a, const SMapLodVertex& b) { return a.slot < b.slot; });
    for (uint32_t k = 0; k < n; ++k) {
      s_tables.lodDetailTexCoords[l][k] = s_tables.detailTexCoords[list[k].gridVertex];
      s_tables.lodAlphaTexCoords[l][k]  = s_tables.alphaTexCoords[list[k].gridVertex];
    }
  }
  // Index counts of a level's two batches, the second starting where the first ends. Level 2 draws
  // 69 indices from 0 and then 48 from 69, so a level's indices have to be written in this order
  // and in these numbers.
  static const uint32_t kCounts[MAP_LOD_LEVELS][2] = {{5, 3}, {25, 6}, {69, 48}, {392, 90}};
  for (uint32_t l = 0; l < MAP_LOD_LEVELS; ++l) {
    s_tables.batches[2 * l]     = CGxBatch{4, kCounts[l][0], 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    s_tables.batches[2 * l + 1] = CGxBatch{3, kCounts[l][1], kCounts[l][0], 0xFFFFFFFFu, 0xFFFFFFFFu};
  }
}

}  // namespace

const MapChunkTables& MapChunkGetTables() { return s_tables; }

// ---- buffers -------------------------------------------------------------------------------------------
CGxBuf* MapChunkGetBuffer(uint32_t numIndices) {
  if (s_bufPool.Count()) {
    CGxBuf* buf = Pop(s_bufPool);
    YASSERTTEXT(buf, "gxBuf");
    if (!buf)
      return nullptr;
    // A pooled buffer still has the size and contents of its last chunk, so it is resized and
    // marked for refilling before it goes out.
    buf->SetSize(MAP_GRID_VERTS, numIndices);
    buf->SetDirty(GxBufStatus_Refill, GxBufStatus_Refill);
    return buf;
  }
  CGxBuf* buf = GxBufCreate(GxBWF_Dynamic1, 0, MAP_GRID_VERTS, numIndices, nullptr, nullptr);
  YASSERTTEXT(buf, "gxBuf");
  if (buf)
    ++g_gxBufCreateCount;
  return buf;
}

void MapChunkReleaseBuffer(CGxBuf* gxBuf) {
  YASSERTTEXT(gxBuf, "gxBuf");
  if (gxBuf)
    Push(s_bufPool, gxBuf);
}

uint32_t MapChunkPooledBuffers() { return s_bufPool.Count(); }

// ---- textures ------------------------------------------------------------------------------------------
uint32_t MapAlphaTextureSize() { return CWorld::alphaLevel == 1 ? 32 : 64; }
uint32_t MapShadowTextureSize() { return CWorld::shadowLevel == 1 ? 32 : 64; }

CGxTex* MapGetAlphaTexture(void* owner, GXTEXCALLBACK callback) {
  return GetTexture(s_alphaPool, MapAlphaTextureSize(), owner, callback);
}
CGxTex* MapGetShadowTexture(void* owner, GXTEXCALLBACK callback) {
  return GetTexture(s_shadowPool, MapShadowTextureSize(), owner, callback);
}
void     MapReleaseAlphaTexture(CGxTex* gxTex) { ReleaseTexture(s_alphaPool, gxTex); }
void     MapReleaseShadowTexture(CGxTex* gxTex) { ReleaseTexture(s_shadowPool, gxTex); }
uint32_t MapPooledAlphaTextures() { return s_alphaPool.Count(); }
uint32_t MapPooledShadowTextures() { return s_shadowPool.Count(); }

void MapBuildLayerTexture(CChunkLayer* layer) {
  layer->gxTexture = MapGetAlphaTexture(layer, LayerCallback);
  YASSERTTEXT(layer->gxTexture, "chunkLayer->gxTexture");
  if (!layer->gxTexture)
    return;
  // The texels must exist before the upload: the lock callback then finds them and does not read
  // the record from the file again.
  LayerTexels(layer);
  Upload(layer->gxTexture);
}

void MapBuildShadowTexture(CMapChunk* chunk) {
  // With either shader option on, the shadow travels in the alpha channel of the shader texture
  // instead, so a chunk gets one kind of texture or the other.
  if (CMap::EnableTerrainShader() || CMap::EnableSpecularTerrain())
    return;
  chunk->shadowGxTexture = MapGetShadowTexture(chunk, ShadowCallback);
  YASSERTTEXT(chunk->shadowGxTexture, "shadowGxTexture");
  if (!chunk->shadowGxTexture)
    return;
  ShadowTexels(chunk);
  Upload(chunk->shadowGxTexture);
}

void MapBuildShaderTexture(CMapChunk* chunk) {
  bool on = CMap::EnableTerrainShader() || CMap::EnableSpecularTerrain();
  YASSERTTEXT(on, "CMap::EnableTerrainShader() || CMap::EnableSpecularTerrain()");
  if (!on)
    return;
  // Taken from the shadow pool; MapChunkReleaseTextures gives it back there.
  chunk->shaderGxTexture = MapGetShadowTexture(chunk, ShaderCallback);
  if (!chunk->shaderGxTexture)
    return;
  ShaderTexels(chunk);
  Upload(chunk->shaderGxTexture);
}

void MapChunkReleaseTextures(CMapChunk* chunk) {
  for (uint32_t i = 0; i < 4; ++i) {
    CChunkLayer* layer = chunk->layers[i];
    // The chunk lets go of the layer first, and the layer is freed last, when its texture, texels
    // and pointers are gone. Parking the device texture swaps its callback, so nothing can call
    // back with a freed layer.
    chunk->layers[i]   = nullptr;
    if (!layer)
      continue;
    if (layer->gxTexture)
      MapReleaseAlphaTexture(layer->gxTexture);
    layer->gxTexture = nullptr;
    Release(&layer->tex);
    layer->texture  = nullptr;
    layer->flags    = 0;
    layer->alphaMap = nullptr;
    MapMemFreeChunkLayer(layer);
  }
  chunk->nLayers = 0;
  if (chunk->shadowGxTexture)
    MapReleaseShadowTexture(chunk->shadowGxTexture);
  if (chunk->shaderGxTexture)
    MapReleaseShadowTexture(chunk->shaderGxTexture);
  // Clearing these makes a second call harmless: with no layers and no textures left it finds
  // nothing to give back.
  chunk->shadowGxTexture = chunk->shaderGxTexture = nullptr;
  Release(&chunk->shadowTexture);
  Release(&chunk->shaderTexture);
}

// ---- texels ----------------------------------------------------------------------------------------------
void MapBuildAlphaTexels(uint32_t* pixels, const uint8_t* alphaPixels, uint32_t side) {
  YASSERTTEXT(pixels, "pixels");
  YASSERTTEXT(alphaPixels, "alphaPixels");
  if (!pixels || !alphaPixels)
    return;
  // Two 4-bit alphas share a byte, low half first, and are scaled by 16, so the range is 0 .. 240.
  // Example: the byte 0xA3 gives 0x30FFFFFF for the even texel and 0xA0FFFFFF for the odd one.
  if (side == 64) {
    for (uint32_t k = 0; k < 64 * 64; ++k) {
      uint32_t v = (k & 1) ? alphaPixels[k / 2] >> 4 : alphaPixels[k / 2] & 0x0F;
      pixels[k]  = (16 * v) << 24 | 0x00FFFFFFu;
    }
    return;
  }
  // Half size keeps every second texel of every second row. Byte 64 * r + c holds source texels
  // (2r, 2c) and (2r, 2c + 1), and the low half is the first. Example: r = 1, c = 2 reads byte 66,
  // source row 2, column 4.
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t c = 0; c < 32; ++c)
      pixels[r * 32 + c] = (16u * (alphaPixels[64 * r + c] & 0x0F)) << 24 | 0x00FFFFFFu;
}

namespace {
bool ShadowBit(const uint8_t* shadow, uint32_t r, uint32_t c) {
  // One bit per texel, 64 to a row, lowest bit first. Example: row 1, column 3 is bit 67, which is
  // bit 3 of byte 8.
  uint32_t bit = 64 * r + c;
  return (shadow[bit / 8] >> (bit % 8)) & 1;
}
uint32_t AlphaOf(const uint8_t* alpha, uint32_t r, uint32_t c) {
  // A layer without a map counts as fully opaque with 255, a value the 4-bit maps cannot reach, as
  // theirs end at 240.
  if (!alpha)
    return 255;
  uint32_t k = 64 * r + c;
  return 16u * ((k & 1) ? alpha[k / 2] >> 4 : alpha[k / 2] & 0x0F);
}
void BuildShadowBits(uint32_t shadowBits[32], const uint8_t* shadow) {
  // Packs a 32 x 32 sample of the 64 x 64 map, one word per row: bit c of word r is the source
  // texel (2r, 2c). Without a map the words are zero, meaning no shadow.
  for (uint32_t r = 0; r < 32; ++r) {
    uint32_t word = 0;
    for (uint32_t c = 0; c < 32 && shadow; ++c)
      word |= (uint32_t)ShadowBit(shadow, 2 * r, 2 * c) << c;
    shadowBits[r] = word;
  }
}
}  // namespace

void MapBuildShadowTexels(uint32_t* pixels, uint32_t shadowBits[32], const uint8_t* shadow, uint32_t side) {
  YASSERTTEXT(pixels, "pixels");
  YASSERTTEXT(shadowBits, "shadowBits");
  YASSERTTEXT(shadow, "shadow");
  if (!pixels || !shadowBits || !shadow)
    return;
  // Row and column are always given to ShadowBit in the map's 64 x 64 grid, so a 32-texel side
  // steps by 2. Here a shadowed texel is opaque white and a lit one is fully clear.
  uint32_t step = side == 64 ? 1 : 2;
  for (uint32_t r = 0; r < side; ++r)
    for (uint32_t c = 0; c < side; ++c)
      pixels[r * side + c] = ShadowBit(shadow, r * step, c * step) ? 0xFFFFFFFFu : 0u;
  // The packed bits are sampled from the full map and so come out the same for either texture
  // side.
  BuildShadowBits(shadowBits, shadow);
}

void MapBuildShaderTexels(uint32_t* pixels, uint32_t shadowBits[32], const uint8_t* const alphaMaps[3],
                          const uint8_t* shadow, uint32_t side) {
  YASSERTTEXT(pixels, "pixels");
  if (!pixels)
    return;
  uint32_t step = side == 64 ? 1 : 2;
  for (uint32_t r = 0; r < side; ++r)
    for (uint32_t c = 0; c < side; ++c) {
      uint32_t sr = r * step, sc = c * step;
      // The alpha sense is the reverse of the plain shadow texture: 0 in shadow, 255 when lit or
      // when there is no map. Red, green and blue carry layers 1, 2 and 3. Example: a lit texel
      // with a 4-bit alpha of 8 in layer 1 and no maps for the others gives 0xFF80FFFF.
      uint32_t a  = shadow && ShadowBit(shadow, sr, sc) ? 0 : 255;
      pixels[r * side + c] = a << 24 | AlphaOf(alphaMaps[0], sr, sc) << 16 | AlphaOf(alphaMaps[1], sr, sc) << 8 |
                             AlphaOf(alphaMaps[2], sr, sc);
    }
  if (shadowBits)
    BuildShadowBits(shadowBits, shadow);
}

// ---- module ----------------------------------------------------------------------------------------------
void MapTextureInitialize() {
  // The tables are zero until this runs, so it has to come before the first use of
  // MapChunkGetTables.
  BuildTables();
  gxBufDyn = GxBufCreate(GxBWF_PerLock, 0, MAP_GRID_VERTS, MAP_DYN_INDICES, nullptr, nullptr);
  YASSERTTEXT(gxBufDyn, "gxBufDyn");
}

void MapTextureShutdown() {
  // Only parked buffers are destroyed here, so chunks must release theirs first. The count check
  // fails if one is still out.
  while (CGxBuf* buf = Pop(s_bufPool)) {
    GxBufDestroy(&buf);
    ++g_gxBufDestroyCount;
  }
  s_bufPool.Clear();
  YASSERTTEXT(g_gxBufCreateCount == g_gxBufDestroyCount, "g_gxBufCreateCount==g_gxBufDestroyCount");
  DestroyTextures(s_alphaPool);
  DestroyTextures(s_shadowPool);
  if (gxBufDyn)
    GxBufDestroy(&gxBufDyn);
  gxBufDyn = nullptr;
}
