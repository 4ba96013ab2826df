// Drawing a terrain chunk: the mesh of its level of detail, its texture layers with their fade
// and animation, the three shading paths and the shadow pass; its occluder edges; and the fill
// callbacks of the chunk buffers.
#include "WorldClient/MapBaseObj.h"

#include "Common/MapDefs.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapLod.h"
#include "WorldClient/MapTexture.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldHooks.h"
#include "WorldClient/WorldScene.h"
#include "gx/CGxBuf.h"
#include "gx/CGxMatrixStack.h"
#include "gx/CGxShader.h"
#include "gx/GxApi.h"
#include "gx/GxRenderState.h"
#include "YErr.h"

#include <cmath>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Vector;
using NQuillan::CImVector;

namespace {

// Draws a chunk and supplies the vertices and indices for it. ChooseMesh picks a buffer: the
// chunk's own, kept between draws, when it has neither holes nor a finer neighbour, or else the
// shared dynamic one, regenerated for each draw. The fill callbacks write the data from the chunk
// stored in m_fillArg, so its level must not change between choosing the mesh and filling it.
// Render then draws the same mesh once per layer, with texture coordinates generated from
// positions by two pushed matrices, and undoes those matrices and texture states at the end.
constexpr float    kSquare          = 4.1666665f;
// Slightly less than 1/8 per square: over the chunk's eight squares it reaches 0.9765625, which is
// 62.5 of the 64 texels.
constexpr float    kAlphaScale      = 0.1220703125f;   // 125/1024: the 64-texel maps over the chunk
constexpr uint32_t kLayerAnimated   = 0x40;
constexpr uint32_t kLayerUnlit      = 0x80;
// Picked by bits 3 to 5 of the layer flags; a smaller divisor means a larger shift, so index 7
// moves 64 times as far as index 0.
constexpr float    kSpeedDivisor[8] = {64, 48, 32, 16, 8, 4, 2, 1};
// Layer 0 selects no channel; layers 1 to 3 select x, y and z.
const C4Vector     kLayerMask[4]    = {C4Vector(0, 0, 0, 0), C4Vector(1, 0, 0, 0), C4Vector(0, 1, 0, 0),
                                       C4Vector(0, 0, 1, 0)};

// A destination for a fill callback's part: the back end's memory, or a block of ours.
void* VertexTarget(CGxBufLockRecord* lock, uint32_t bytes) {
  // Under Supply the callback provides the memory and must describe it: position and normal
  // interleaved, 12 bytes each, stride 24. The other pointers are nulled so that no stale stream
  // is used. Otherwise the pointer already in the lock is returned.
  if (lock->m_vertexAction == GxBufAction_Supply) {
    void* memory = GxScratchVertexBuffer(bytes);
    for (void*& p : lock->m_vertexPtrs)
      p = nullptr;
    lock->m_vertexPtrs[GxVM_Position] = memory;
    lock->m_vertexPtrs[GxVM_Normal]   = static_cast<uint8_t*>(memory) + 12;
    lock->m_vertexStrides[GxVM_Position] = lock->m_vertexStrides[GxVM_Normal] = 24;
  }
  return lock->m_vertexPtrs[GxVM_Position];
}

uint16_t* IndexTarget(CGxBufLockRecord* lock, uint32_t count) {
  if (lock->m_indexAction == GxBufAction_Supply)
    lock->m_indexPtr = GxScratchIndexBuffer(count * 2);
  return lock->m_indexPtr;
}

void WriteVertex(uint8_t* out, const CMapChunk* chunk, uint32_t source) {
  std::memcpy(out, &chunk->vertices[source], 12);
  std::memcpy(out + 12, &chunk->normals[source], 12);
}

// Byte i: the level of the neighbour across side i when it is finer.
uint32_t EdgeWord(const CMapChunk* chunk) {
  if (!(CWorld::renderFlags & 0x4))
    return 0;
  // A chunk at level 1 whose neighbour 2 is at level 3 gives 0x30000. For a chunk at level 0 or
  // above a finer level is at least 1, so a zero word means that no side needs matching.
  uint32_t edge = 0;
  for (uint32_t i = 0; i < 4; ++i)
    if (const CMapChunk* n = chunk->neighbours[i])
      if (n->lod > chunk->lod)
        edge |= ((uint32_t)n->lod & 0xFF) << (8 * i);
  return edge;
}

// The mesh chosen for this draw.
struct Mesh {
  CGxBuf*  buf;
  CGxBatch batches[2];
  uint32_t count;
};

Mesh ChooseMesh(CMapChunk* chunk) {
  Mesh     mesh{};
  // The mask keeps the table index within 0 to 3 even for the unset level: -1 becomes 3.
  uint32_t lod  = (uint32_t)chunk->lod & 3;
  uint32_t edge = EdgeWord(chunk);
  if (edge == 0 && chunk->holeMask == 0) {
    const MapLodMesh& m = MapLodCachedMesh(lod);
    // A buffer from the pool may hold another chunk's data, so cachedLod is reset to force a fill
    // below.
    if (!chunk->gxBuf) {
      chunk->gxBuf     = MapChunkGetBuffer(m.nStrip + m.nList);
      chunk->cachedLod = -1;
      if (chunk->gxBuf) {
        chunk->gxBuf->m_fillCallback = MapLodFillCached;
        chunk->gxBuf->m_fillArg      = chunk;
      }
    }
    // Refills only when the level differs from the one in the buffer; otherwise the earlier
    // contents are drawn again.
    if (chunk->gxBuf && chunk->cachedLod != (int32_t)lod) {
      chunk->gxBuf->SetSize(m.nVertices, m.nStrip + m.nList);
      chunk->gxBuf->SetDirty(GxBufStatus_Refill, GxBufStatus_Refill);
      chunk->cachedLod = (int32_t)lod;
    }
    mesh.buf        = chunk->gxBuf;
    mesh.batches[0] = MapLodBatches(lod)[0];
    mesh.batches[1] = MapLodBatches(lod)[1];
    mesh.count      = 2;
    return mesh;
  }
  // The generated mesh goes through the shared buffer, so the chunk's own goes back to the pool.
  // It is fetched and filled anew once the chunk is whole and has no finer neighbour.
  if (chunk->gxBuf)
    MapChunkReleaseBuffer(chunk->gxBuf);
  chunk->gxBuf    = nullptr;
  uint32_t count  = MapLodGenerateChunk(lod, edge, chunk->holeMask);
  CGxBuf*  dyn    = gxBufDyn;
  // Leaves mesh.buf null, which makes Render return without drawing.
  if (!dyn)
    return mesh;
  dyn->m_fillCallback = MapLodFillShared;
  dyn->m_fillArg      = chunk;
  dyn->SetSize(MAP_CHUNK_VERTICES, count);
  // Marked for refill on each draw, since the buffer may have last held a different chunk or a
  // different set of holes and edges.
  dyn->SetDirty(GxBufStatus_Refill, GxBufStatus_Refill);
  chunk->cachedLod = (int32_t)MAP_LOD_GENERATED;
  mesh.buf         = dyn;
  mesh.batches[0]  = {GxPrim_Triangles, count, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // Holes can remove every triangle; with no batches, Draw then does nothing.
  mesh.count       = count ? 1 : 0;
  return mesh;
}

void Draw(const Mesh& mesh) {
  if (mesh.count)
    GxBufRenderBatches(mesh.batches, mesh.count);
}

// True for a chunk without layers, one at or past the fog's end, or, with the zone debug flag on,
// one for which the same-zone test fails.
bool Untextured(const CMapChunk* chunk) {
  if (chunk->nLayers == 0 || chunk->distance >= CWorld::fogEnd)
    return true;
  return (CWorld::renderFlags & 0x40000) &&
         !WorldHooks().ZoneDebugSameZone(chunk->sphereCenter.x, chunk->sphereCenter.y);
}

// Scale by k with the first two rows exchanged (x feeds v, y feeds u), after the translation by
// (camera - origin) that turns camera-relative positions into chunk-relative ones.
C44Matrix TextureMatrix(float k, const C3Vector& offset) {
  C44Matrix m;
  m.a0 = 0.0f, m.a1 = k, m.b0 = k, m.b1 = 0.0f, m.c2 = 1.0f;
  C44Matrix t = C44Matrix::Identity();
  t.d0 = offset.x, t.d1 = offset.y, t.d2 = offset.z;
  return t * m;
}

enum Path { Path_Fixed, Path_Shader, Path_Specular };

}  // namespace

// ---- fill callbacks --------------------------------------------------------------------------------------
void MapLodFillCached(CGxBufLockRecord* lock, CGxBuf* buf) {
  const CMapChunk* chunk = static_cast<const CMapChunk*>(buf->m_fillArg);
  YASSERTTEXT(chunk, "mapChunk");
  if (!chunk)
    return;
  // Looks the mesh up again from the current level, which has to be the one ChooseMesh sized the
  // buffer for. The limits in the loop and the copy keep the writes within the buffer's size.
  const MapLodMesh& m = MapLodCachedMesh((uint32_t)chunk->lod & 3);
  if (lock->m_vertexAction != GxBufAction_None) {
    uint8_t* vtx = static_cast<uint8_t*>(VertexTarget(lock, m.nVertices * 24));
    YASSERTTEXT(vtx, "vtx");
    for (uint32_t i = 0; vtx && i < m.nVertices && i < buf->m_numVertices; ++i)
      WriteVertex(vtx + 24 * i, chunk, m.source[i]);
  }
  if (lock->m_indexAction != GxBufAction_None) {
    uint16_t* idx = IndexTarget(lock, m.nStrip + m.nList);
    YASSERTTEXT(idx, "idx");
    if (idx)
      std::memcpy(idx, m.indices, 2 * std::min(m.nStrip + m.nList, buf->m_numIndices));
  }
}

void MapLodFillShared(CGxBufLockRecord* lock, CGxBuf* buf) {
  const CMapChunk* chunk = static_cast<const CMapChunk*>(buf->m_fillArg);
  YASSERTTEXT(chunk, "mapChunk");
  if (!chunk)
    return;
  if (lock->m_vertexAction != GxBufAction_None) {
    uint8_t* vtx = static_cast<uint8_t*>(VertexTarget(lock, MAP_CHUNK_VERTICES * 24));
    YASSERTTEXT(vtx, "vtx");
    // Copies the vertices in chunk order, with no source table as in the cached fill, because the
    // generated indices address the chunk's own 145.
    for (uint32_t i = 0; vtx && i < MAP_CHUNK_VERTICES; ++i)
      WriteVertex(vtx + 24 * i, chunk, i);
  }
  if (lock->m_indexAction != GxBufAction_None) {
    // These indices belong to the last generated mesh, not to a chunk, so the fill has to happen
    // before another chunk calls MapLodGenerateChunk.
    uint32_t  count = std::min(MapLodIndexCount(), buf->m_numIndices);
    uint16_t* idx   = IndexTarget(lock, count);
    YASSERTTEXT(idx, "idx");
    if (idx)
      std::memcpy(idx, MapLodIndices(), 2 * count);
  }
}

// ---- CMapChunk --------------------------------------------------------------------------------------------
void CMapChunk::AddOccluderEdges() {
  uint16_t        row[9], column[9];
  const C3Vector& eye = g_worldScene.cameraPos;
  const C3Vector& tgt = g_worldScene.cameraTarget;
  // The view direction along x and y decides which edges are chosen. Both arrays get n entries, at
  // most nine, that index the origin-relative vertices, which is why origin is passed along.
  uint32_t        n   = MapLodOccluderEdges((uint32_t)lod & 3, eye.x > tgt.x, eye.y > tgt.y, row, column);
  WorldSceneAddOccluder(vertices, row, n, origin);
  WorldSceneAddOccluder(vertices, column, n, origin);
}

void CMapChunk::Render() {
  Mesh mesh = ChooseMesh(this);
  if (!mesh.buf)
    return;
  // Drawn in plain white without textures. This path returns before the matrices are pushed, so it
  // has nothing to pop.
  if (Untextured(this)) {
    GxVertexShaderSelect(0);
    GxRsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
    GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
    GxRsSet(GxRs_Texture0, (void*)nullptr);
    GxRsSet(GxRs_Texture1, (void*)nullptr);
    GxBufLock(mesh.buf);
    Draw(mesh);
    GxBufUnlock();
    return;
  }
  GxVertexShaderSelect(0);
  GxBufLock(mesh.buf);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
  // One layer repeat per square: -0.24 from vertex 1, one square along -y. Chunk-relative
  // positions are negative, so the negative scale gives coordinates from 0 at the corner; the
  // alpha and shadow maps, which do not wrap, need that sign.
  double   k0     = 1.0 / (double)vertices[1].y;
  float    k1     = (float)(k0 * kAlphaScale);
  // Positions reach the texture stage relative to the camera; this offset turns them back into
  // chunk-relative ones, so textures stay fixed to the ground as the camera moves.
  C3Vector offset = CWorld::GetCameraPosition() - origin;
  GxXformPush(GxXform_Tex0, TextureMatrix((float)k0, offset));
  GxXformPush(GxXform_Tex1, TextureMatrix(k1, offset));
  GxRsSet(GxRs_TexGen0, (int32_t)2);
  GxRsSet(GxRs_TexGen1, (int32_t)2);
  GxRsSet(GxRs_TexTransform0, (int32_t)1);
  GxRsSet(GxRs_TexTransform1, (int32_t)1);
  // Specular wins when both options are on. If the chosen shader is null, the layers below take
  // the fixed branch whatever the path says.
  Path            path   = CMap::EnableSpecularTerrain() ? Path_Specular : CMap::EnableTerrainShader() ? Path_Shader : Path_Fixed;
  CMap::EShader   which  = path == Path_Specular ? CMap::Shader_SpecTerrain : CMap::Shader_Terrain;
  CGxPixelShader* shader = path == Path_Fixed ? nullptr : CMap::shaders[which];
  if (shader) {
    GxRsSet(GxRs_Texture1, (void*)shaderGxTexture);
    GxRsSet(GxRs_PixelShader, (void*)shader);
    if (path == Path_Specular) {
      GxRsSet(GxRs_MatSpecular, CImVector(0xFFFFFFFFu));
      GxRsSet(GxRs_MatSpecularExp, 20.0f);
    }
  }
  uint32_t layersToDraw = nLayers > 4 ? 4 : nLayers;
  GxRsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
  float excess = distance - CWorld::textureLodDistance;
  // From 64 units past the texture distance only the first layer is drawn, which saves the blended
  // passes.
  if (excess >= 64.0f) {
    layersToDraw = layersToDraw ? 1 : 0;
  } else if (excess > 0.0f) {
    // Falls from 255 to 0 over those 64 units: an excess of 16 gives 48 / 64 * 255 = 191.25, so
    // 191. It works through the diffuse alpha, so it thins the blended layers and leaves opaque
    // ones solid.
    int32_t alpha = MapFloor((64.0f - excess) / 64.0f * 255.0f);
    GxRsSet(GxRs_MatDiffuse, CImVector(((uint32_t)alpha << 24) | 0x00FFFFFFu));
  }
  for (uint32_t i = 0; i < layersToDraw; ++i) {
    CChunkLayer* layer = layers[i];
    if (!layer)
      continue;
    CGxTex* tex = TextureGetGxTex(layer->texture, 0, nullptr);
    if (!tex)
      continue;   // still loading: drawn once it is there
    bool unlit    = (layer->flags & kLayerUnlit) != 0;
    bool animated = (layer->flags & kLayerAnimated) != 0;
    if (unlit)
      GxRsSet(GxRs_Lighting, (int32_t)0);
    if (animated) {
      GxXformPush(GxXform_Tex0);
      // Flags 0x4A mean animated, offset 2 from the low three bits and divisor 48 from the next
      // three, so the offset is scaled by about 0.087. Multiplying by the square size makes a full
      // unit at divisor 1 exactly one texture repeat.
      const C4Vector& a = CWorld::waterOffsets[layer->flags & 7];
      float           s = kSquare / kSpeedDivisor[(layer->flags >> 3) & 7];
      GxXformTranslate(GxXform_Tex0, C3Vector(a.x * s, a.y * s, 0.0f));
    }
    GxRsSet(GxRs_Texture0, (void*)tex);
    if (shader) {
      if (CMap::layerMask[which])
        GxShaderSetVector4(shader, CMap::layerMask[which], kLayerMask[i]);
      GxRsSet(GxRs_BlendingMode, (int32_t)(i == 0 ? GxBlend_Opaque : GxBlend_Alpha));
    } else if (layer->gxTexture) {
      GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
      GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Modulate);
      GxRsSet(GxRs_Texture1, (void*)layer->gxTexture);
    } else {
      GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
      GxRsSet(GxRs_Texture1, (void*)nullptr);
    }
    Draw(mesh);
    // Lighting and the extra matrix are undone within the pass, so the next layer starts lit and
    // unshifted.
    if (unlit)
      GxRsSet(GxRs_Lighting, (int32_t)1);
    if (animated)
      GxXformPop(GxXform_Tex0);
  }
  if (shader) {
    GxRsSet(GxRs_PixelShader, (void*)nullptr);
    if (path == Path_Specular) {
      GxRsSet(GxRs_MatSpecular, CImVector(0u));
      GxRsSet(GxRs_MatSpecularExp, 0.0f);
    }
  } else if (shadowGxTexture && (CWorld::renderFlags & 0x40)) {
    GxRsSet(GxRs_MatDiffuse, CImVector(CWorld::shadowColor));
    GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
    GxRsSet(GxRs_Texture0, (void*)CWorld::whiteTexture);
    GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Modulate);
    GxRsSet(GxRs_Texture1, (void*)shadowGxTexture);
    Draw(mesh);
    GxRsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
  }
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  GxBufUnlock();
  // Balances the two pushes made before the layers; the animated layers have already popped
  // theirs.
  GxXformPop(GxXform_Tex0);
  GxXformPop(GxXform_Tex1);
  GxRsSet(GxRs_TexTransform0, (int32_t)0);
  GxRsSet(GxRs_TexTransform1, (int32_t)0);
  GxRsSet(GxRs_TexGen0, (int32_t)0);
  GxRsSet(GxRs_TexGen1, (int32_t)0);
}
