// Map-object groups' life and resources: parsing's last steps, the vertex-lit buffer pool, the
// lightmap textures, material textures, and the per-frame update with its 30-second timers.
#include "WorldClient/MapObjInt.h"

#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/World.h"
#include "gx/CGxBuf.h"
#include "gx/CGxDevice.h"
#include "gx/GxApi.h"

#include <cstring>
#include <initializer_list>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// The batch range whose buffer the device has locked for drawing.
const SMOBatchRange* s_lockedBatchRange;
CMapObjGroup*        s_lockedGroup;

// Used as a stack: bufs[0] to bufs[count - 1] are free buffers, and entries from count on are
// stale and must not be read.
struct BufferPool {
  CGxBuf*  bufs[MAPOBJ_MAX_POOLED_BUFS];
  uint32_t count = 0;
};
BufferPool s_bufPool;

// Mode 1: 32-byte {position, normal, uv} records and the range's indices; mode 2: pointers.
void FillBuffer(CGxBufLockRecord* lock, CGxBuf* buf) {
  CMapObjGroup*        g     = static_cast<CMapObjGroup*>(buf->m_fillArg);
  const SMOBatchRange* range = s_lockedBatchRange;
  // A pooled buffer has a null m_fillArg, and no range is set outside a lock. In both cases the
  // lock record is left untouched.
  if (!g || !range || !g->vertexList)
    return;
  // The same first and n serve the index copy below, so indexList must run parallel to the vertex
  // arrays, with one index per vertex.
  uint32_t first = range->firstVertex, n = range->vertexCount;
  if (lock->m_vertexAction == 1 && lock->m_vertexPtrs[0]) {
    uint8_t* out = static_cast<uint8_t*>(lock->m_vertexPtrs[0]);
    for (uint32_t i = 0; i < n; ++i, out += 32) {
      // Offsets 0, 12 and 24 fill the 32-byte record. For i = 2 the position lands at byte 64, the
      // normal at 76 and the uv at 88.
      memcpy(out, &g->vertexList[first + i], 12);
      memcpy(out + 12, &g->normalList[first + i], 12);
      memcpy(out + 24, &g->texCoordList[first + i], 8);
    }
  } else if (lock->m_vertexAction == 2) {
    // Nothing is copied here, so each stream keeps its own element size as stride, and the group's
    // arrays must stay in place while the device reads them.
    lock->m_vertexPtrs[0]    = const_cast<C3Vector*>(g->vertexList + first);
    lock->m_vertexStrides[0] = 12;
    lock->m_vertexPtrs[1]    = const_cast<C3Vector*>(g->normalList + first);
    lock->m_vertexStrides[1] = 12;
    lock->m_vertexPtrs[2]    = const_cast<C2Vector*>(g->texCoordList + first);
    lock->m_vertexStrides[2] = 8;
  }
  // The index action is tested apart from the vertex action, so one lock may copy vertices and
  // still point at the group's indices.
  if (lock->m_indexAction == 1 && lock->m_indexPtr)
    memcpy(lock->m_indexPtr, g->indexList + first, sizeof(uint16_t) * n);
  else if (lock->m_indexAction == 2)
    lock->m_indexPtr = const_cast<uint16_t*>(g->indexList + first);
}

// The lightmap's texels: the record's 32768 bytes, 256 texels a DXT1 row.
void LightmapTexels(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t, void* arg, uint32_t* stride,
                    const void** texels) {
  if (command != GxTex_Latch)
    return;
  *stride = 512;   // a row of 64 blocks
  *texels = static_cast<SMOLightmap*>(arg)->texels;
}

}  // namespace

// ---- buffers ---------------------------------------------------------------------------------
void MapObjSetLockedBatchRange(CMapObjGroup* group, const SMOBatchRange* range) {
  // Ranges do not nest: pass a null range to clear the current one before setting the next.
  YASSERTTEXT(!range || !s_lockedBatchRange, "s_lockedBatchRange == 0");
  s_lockedGroup      = group;
  s_lockedBatchRange = range;
}

// Reuses the pooled buffer given back last and creates one only when the pool is empty. May return
// null if creation fails, so a group's vlBufs entry can stay null.
CGxBuf* MapObjTakeBuffer(CMapObjGroup* group, const SMOBatchRange& range) {
  CGxBuf* buf;
  if (s_bufPool.count) {
    buf = s_bufPool.bufs[--s_bufPool.count];
    buf->SetSize(range.vertexCount, range.vertexCount);
    // A reused buffer still holds another group's vertices and indices. Marking both parts dirty
    // has them filled again through FillBuffer.
    buf->SetDirty(1, 1);
  } else {
    buf = GxBufCreate(1, 2, range.vertexCount, range.vertexCount, FillBuffer, group);
  }
  // Needed for reused buffers, whose argument MapObjGiveBuffer cleared.
  if (buf)
    buf->m_fillArg = group;
  return buf;
}

// Takes the buffer over from the slot and nulls the slot first, so a second call on the same slot
// does nothing.
void MapObjGiveBuffer(CGxBuf** slot) {
  CGxBuf* buf = *slot;
  *slot       = nullptr;
  if (!buf)
    return;
  if (s_bufPool.count >= MAPOBJ_MAX_POOLED_BUFS) {
    YREPORTINDEX("CGxBuf*", s_bufPool.count, MAPOBJ_MAX_POOLED_BUFS);
    GxBufDestroy(&buf);
    return;
  }
  // The group's memory may be freed while the buffer waits in the pool, so the pointer to it must
  // not stay behind.
  buf->m_fillArg                  = nullptr;
  s_bufPool.bufs[s_bufPool.count++] = buf;
}

// Reaches pooled buffers only; those still held in a group's vlBufs are untouched.
void MapObjDestroyBuffers() {
  while (s_bufPool.count)
    GxBufDestroy(&s_bufPool.bufs[--s_bufPool.count]);
}

uint32_t MapObjPooledBufferCount() { return s_bufPool.count; }

// ---- textures --------------------------------------------------------------------------------
void MapObjLoadMaterial(CMapObj* m, uint32_t materialId) {
  YASSERTTEXT(materialId < m->materialCount, "materialId < materialCount");
  if (materialId >= m->materialCount)
    return;
  SMOMaterial& mt = m->materialList[materialId];
  // A nonzero tex1Slot marks the material as done, so batches sharing a material load it once.
  // texture1 and texture2 are offsets into one block of names, and an empty first name skips the
  // second as well.
  if (mt.tex1Slot || !m->textureNameList[mt.texture1])
    return;
  mt.tex1Slot = m->AddTexture(CMap::LoadTexture(m->textureNameList + mt.texture1));
  if (m->textureNameList[mt.texture2])
    mt.tex2Slot = m->AddTexture(CMap::LoadTexture(m->textureNameList + mt.texture2));
}

// Renews the lightmap timer on each call, even when every texture is already there, and creates
// only the missing ones.
void CMapObjGroup::LoadLightmaps() {
  lightmapTimer = MAPOBJ_KEEPALIVE;
  if (!parent)
    return;
  const CGxCaps& caps = GxCaps();
  for (uint32_t i = 0; i < lightmapCount; ++i) {
    SMOLightmap& lm = lightmapList[i];
    if (parent->GetTexture(lm.texSlot))
      continue;
    CGxTexFlags flags(GxTex_Linear, 0, 0, 0, 0, 0, 0);
    // Without DXT support the texture is kept as RGB565, while LightmapTexels supplies DXT1 blocks
    // in either case.
    HTEXTURE    tex = TextureCreateNamedEx("Lightmap", MAPOBJ_LIGHTMAP_SIZE, MAPOBJ_LIGHTMAP_SIZE,
                                           caps.m_texFmtDxt ? GxTex_Dxt1 : GxTex_Rgb565, GxTex_Dxt1, flags);
    YASSERTTEXT(tex, "texture->gxTex");
    if (!tex)
      continue;
    lm.texSlot = parent->AddTexture(tex);
    // The texture keeps the address of lm, so lightmapList must stay in place until FreeLightmaps
    // detaches the callback.
    if (CGxTex* gx = TextureGetGxTex(tex, 0, nullptr))
      GxTexSetUserFunc(gx, LightmapTexels, &lm);
  }
}

void CMapObjGroup::FreeLightmaps() {
  if (!parent)
    return;
  // UpdateAll calls this every frame once the timer has run out. The count stays 0 when no slot is
  // held, which keeps the message from repeating.
  uint32_t released = 0;
  for (uint32_t i = 0; i < lightmapCount; ++i)
    if (lightmapList[i].texSlot) {
      if (HTEXTURE tex = parent->GetTexture(lightmapList[i].texSlot))
        if (CGxTex* gx = TextureGetGxTex(tex, 0, nullptr))
          GxTexSetUserFunc(gx, nullptr, nullptr);   // the record goes with the group's data
      parent->ReleaseTexture(&lightmapList[i].texSlot);
      ++released;
    }
  if (released)
    SysMessagePrintf(0, 0x2, "FREELIGHTMAPS|%d", (int)lightmapCount);
}

// Neither loads a texture nor renews the timer. Returns null without a parent or for an index out
// of range.
HTEXTURE CMapObjGroup::GetLightmap(uint32_t index) const {
  return parent && index < lightmapCount ? parent->GetTexture(lightmapList[index].texSlot) : nullptr;
}

// ---- groups ----------------------------------------------------------------------------------
CMapObjGroup::CMapObjGroup() { Reset(); }

CMapObjGroup::~CMapObjGroup() { Unload(); }

// Overwrites fields without freeing anything, so whatever the group owns must be released first,
// as Unload does. It leaves bsp and lameAssLink alone; Unload handles them itself.
void CMapObjGroup::Reset() {
  flags = 0;
  bbox = NQuillan::CAaBox();
  portalStart = portalCount = 0;
  memset(fogs, 0, sizeof fogs);
  liquidType = SMOLIQUID_NONE;
  memset(lmRanges, 0, sizeof lmRanges);
  memset(vlRanges, 0, sizeof vlRanges);
  for (CGxBuf*& b : vlBufs)
    b = nullptr;
  minimapFrame = 0;
  lightmapTimer = 0.0f;
  name = nullptr;
  polyList = nullptr;
  vertexList = normalList = nullptr;
  texCoordList = lightmapVertexList = nullptr;
  indexList = lightRefList = doodadRefList = nullptr;
  batchList = nullptr;
  colorVertexList = nullptr;
  lightmapTexList = nullptr;
  lightmapList = nullptr;
  liquidVerts[0] = liquidVerts[1] = liquidTiles[0] = liquidTiles[1] = 0;
  liquidCorner = C3Vector();
  liquidMaterialId = 0;
  liquidVertexList = liquidTileList = nullptr;
  polyCount = vertexCount = normalCount = texCoordCount = indexCount = batchCount = 0;
  lightRefCount = doodadRefCount = colorVertexCount = lightmapVertexCount = lightmapTexCount = lightmapCount = 0;
  bspNodeCount = bspFaceCount = 0;
  groupId = 0;
  data = nullptr;
  parent = nullptr;
  dataTimer = 0.0f;
  asyncObject = nullptr;
  loaded = failed = 0;
  index = 0;
}

void CMapObjGroup::Unload() {
  // Must come first: it needs parent and the records of lightmapList, which are gone after the
  // steps below.
  FreeLightmaps();
  if (asyncObject)
    AsyncFileReadDestroyObject(asyncObject);
  asyncObject = nullptr;
  bsp.Reset();
  for (CGxBuf*& b : vlBufs)
    MapObjGiveBuffer(&b);
  if (data)
    MapObjFreeBlock(data);
  data = nullptr;
  lameAssLink.Unlink();
  // These three outlast the reset, so the group can be read again into the same place and a failed
  // read stays known.
  CMapObj*  keepParent = parent;
  uint32_t  keepIndex  = index;
  uint8_t   keepFailed = failed;
  Reset();
  parent = keepParent;
  index  = keepIndex;
  failed = keepFailed;
}

void MapObjFinishGroup(CMapObjGroup* g) {
  YASSERTTEXT(!g->lameAssLink.IsLinked(), "lameAssLink.IsLinked() == 0");
  YASSERTTEXT(g->parent, "parent");
  CMapObj* m = g->parent;
  // From here on UpdateAll finds the group and counts its timers down.
  m->groupList.Link(g);
  for (uint32_t i = 0; i < 4; ++i)
    if (g->vlRanges[i].batchCount)
      g->vlBufs[i] = MapObjTakeBuffer(g, g->vlRanges[i]);
  // Walks both sets of four ranges. A range with firstBatch 3 and batchCount 2 loads the materials
  // of batches 3 and 4.
  for (const SMOBatchRange* ranges : {g->lmRanges, g->vlRanges})
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t b = 0; b < ranges[r].batchCount; ++b)
        MapObjLoadMaterial(m, g->batchList[ranges[r].firstBatch + b].material);
  // A group just read lives 30 s unless the terrain renews it.
  g->dataTimer = MAPOBJ_KEEPALIVE;
  g->loaded    = 1;
}

// ---- per frame -------------------------------------------------------------------------------
namespace {
void AnimateMaterials(CMapObj* m, uint32_t g) {
  for (uint32_t i = 0; i < m->materialCount; ++i) {
    SMOMaterial& mt = m->materialList[i];
    if (!(mt.flags & 0x10))
      continue;
    // Starts from emissiveColor each frame, not from the last result, so the scaling does not
    // build up.
    CImVector e(mt.emissiveColor);
    // With e.r = 200 and g = 128 the result is 25600 >> 8 = 100. A g of at most 255 keeps each
    // product within a byte.
    CImVector out((uint8_t)0, (uint8_t)((e.r * g) >> 8), (uint8_t)((e.g * g) >> 8), (uint8_t)((e.b * g) >> 8));
    memcpy(&mt.frameEmissive, &out, 4);
  }
}

void FreeMapObj(CMapObj* m) {
  // Leaves the cache before its memory goes, so no later walk of the cache meets a freed object.
  MapObjCacheRemove(m);
  MapMemFreeMapObj(m);
}
}  // namespace

void CMapObj::UpdateAll() {
  float    dt   = CWorld::frameSeconds;
  float    glow = DayNightGetInfo()->light.Float(DNW_GLOW);
  // Truncates: a glow of 0.5 gives 127.
  uint32_t g    = (uint32_t)(glow * 255.0f);
  MapObjSelectRenderPaths();
  for (CMapObj* m = MapObjCacheFirst(); m;) {
    // Fetched before the work because FreeMapObj may remove m from the cache.
    CMapObj* next = MapObjCacheNext(m);
    AnimateMaterials(m, g);
    for (CMapObjGroup* group = m->groupList.Head(); group;) {
      // Unload unlinks the group, so its successor is taken first.
      CMapObjGroup* after = m->groupList.Next(group);
      group->lightmapTimer -= dt;
      group->dataTimer -= dt;
      if (group->lightmapTimer <= 0.0f)
        group->FreeLightmaps();
      // PrepareMapObjDef sets dataTimer back to 30 s later in the same MapPrepare, so a group
      // within farBox loses one frame's time at most before renewal.
      if (group->dataTimer <= 0.0f && group->data)
        group->Unload();
      group = after;
    }
    // The object's own timer runs only while nothing refers to it.
    if (m->refCount <= 0) {
      m->timer -= dt;
      if (m->timer <= 0.0f)
        FreeMapObj(m);
    }
    m = next;
  }
}

// Frees unreferenced objects at once, whatever time their timers have left.
void CMapObj::PurgeUnreferenced() {
  for (CMapObj* m = MapObjCacheFirst(); m;) {
    CMapObj* next = MapObjCacheNext(m);
    if (m->refCount <= 0)
      FreeMapObj(m);
    m = next;
  }
}

void CMapObj::Purge() {
  PurgeUnreferenced();
  // Comes second so that buffers returned to the pool while objects were freed are destroyed too.
  MapObjDestroyBuffers();
}

void CMapObj::ResetStatics() {
  s_lockedBatchRange = nullptr;
  s_lockedGroup      = nullptr;
  MapObjDestroyBuffers();
  MapObjRenderResetStatics();
}
