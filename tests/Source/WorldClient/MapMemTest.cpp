/*
 * Tests the pools of map records through their allocate and free calls: a freed record is handed
 * out again, and the in-use and free counters follow each step. Every test brings the pools up,
 * returns what it took and shuts them down. Links tie a child record to a parent and count on the
 * child, so they are removed before the records go back. Misuse runs inside EXPECT_DEATH, where a
 * child process dies and the parent's records stay usable for the rest of the test.
 */
#include "WorldClient/MapMem.h"

#include "WorldClient/World.h"

#include "YMem.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(MapMem, ReleasedRecordsAreReusedAndCounted) {
  MapMemInitialize();
  CMapEntity* e = MapMemAllocEntity();
  ASSERT_NE(e, nullptr);
  const MapMemCounts& c = MapMemGetCounts();
  EXPECT_EQ(c.inUse[MapMem_Entities], 1);
  EXPECT_EQ(c.free[MapMem_Entities], 0);
  EXPECT_EQ(MapMemEntityList().Head(), e);
  MapMemFreeEntity(e);
  EXPECT_EQ(c.inUse[MapMem_Entities], 0);
  EXPECT_EQ(c.free[MapMem_Entities], 1);
  EXPECT_EQ(MapMemEntityList().Head(), nullptr);
  // The entity pool has one free record, so this allocation must return the same address.
  EXPECT_EQ(MapMemAllocEntity(), e);
  EXPECT_EQ(c.inUse[MapMem_Entities], 1);
  MapMemFreeEntity(e);
  MapMemShutdown();
}

// The world's debug statistics are the pools' counters: eleven in use, then eleven free.
TEST(MapMem, TheWorldsDebugStatisticsAreThePoolCounters) {
  MapMemInitialize();
  CMapEntity* kept  = MapMemAllocEntity();
  MapMemFreeEntity(MapMemAllocEntity());
  CMapLight*  light = MapMemAllocLight();
  uint32_t stats[WORLD_DEBUG_STATS];
  // Every word starts as 0xFFFFFFFF, so one that GetDebugStats leaves unwritten can't pass for a
  // zero count.
  std::memset(stats, 0xFF, sizeof stats);
  CWorld::GetDebugStats(stats);
  const MapMemCounts& c = MapMemGetCounts();
  for (uint32_t i = 0; i < MapMem_Counters; ++i) {
    EXPECT_EQ(stats[i], (uint32_t)c.inUse[i]) << i;
    EXPECT_EQ(stats[MapMem_Counters + i], (uint32_t)c.free[i]) << i;
  }
  EXPECT_EQ(stats[MapMem_Entities], 1u);
  EXPECT_EQ(stats[MapMem_Counters + MapMem_Entities], 1u);
  EXPECT_EQ(stats[MapMem_Lights], 1u);
  MapMemFreeLight(light);
  MapMemFreeEntity(kept);
  MapMemShutdown();
}

TEST(MapMem, TypeWordsAreMasks) {
  MapMemInitialize();
  CMapChunk*     chunk  = MapMemAllocChunk();
  CMapDoodadDef* doodad = MapMemAllocDoodadDef();
  EXPECT_TRUE(chunk->GetType() & CMapBaseObj::Type_Chunk);
  EXPECT_FALSE(chunk->GetType() & CMapBaseObj::Type_DoodadDef);
  // A type word carries bit 0x01 from the base object plus the record's own bit: 0x05 is 0x01 |
  // 0x04 and 0x41 is 0x01 | 0x40. Kinds must therefore be tested with &, not ==.
  EXPECT_EQ(chunk->GetType(), 0x05u);
  EXPECT_EQ(doodad->GetType(), 0x41u);
  EXPECT_EQ(CMapBaseObj().GetType(), 1u);
  MapMemFreeDoodadDef(doodad);
  MapMemFreeChunk(chunk);
  MapMemShutdown();
}

TEST(MapMem, LinksCountOnTheirOwner) {
  MapMemInitialize();
  CMapDoodadDef* doodad = MapMemAllocDoodadDef();
  CMapChunk*     chunks[3];
  for (CMapChunk*& c : chunks) {
    c = MapMemAllocChunk();
    // The new link stands in two lists at once, the doodad's parentLinkList and this chunk's
    // doodadDefLinkList, and raises the doodad's refCount.
    MapLinkChild(doodad, c, &c->doodadDefLinkList);
  }
  EXPECT_EQ(doodad->refCount, 3);
  EXPECT_EQ(MapMemGetCounts().inUse[MapMem_Links], 3);
  CMapBaseObjLink* last = doodad->parentLinkList.Tail();
  EXPECT_EQ(last->parent, chunks[2]);
  // Freeing one chunk's link leaves two.
  MapMemFreeLink(chunks[0]->doodadDefLinkList.Head());
  EXPECT_EQ(doodad->refCount, 2);
  EXPECT_EQ(chunks[0]->doodadDefLinkList.Head(), nullptr);
  // This releases the two links still left, taking refCount from 2 to 0 and emptying the other
  // chunks' lists, so the chunks can be freed.
  MapUnlinkFromParents(doodad);
  EXPECT_EQ(doodad->refCount, 0);
  for (CMapChunk* c : chunks) {
    EXPECT_EQ(c->doodadDefLinkList.Head(), nullptr);
    MapMemFreeChunk(c);
  }
  MapMemFreeDoodadDef(doodad);
  EXPECT_EQ(MapMemGetCounts().inUse[MapMem_Links], 0);
  MapMemShutdown();
}

TEST(MapMem, ReleaseChecksAreFatal) {
  MapMemInitialize();
  CMapChunk* chunk = MapMemAllocChunk();
  chunk->nLayers   = 1;
  EXPECT_DEATH(MapMemFreeChunk(chunk), "chunk->nLayers == 0");
  // The death happened in a child process, so the chunk is still allocated here and needs its true
  // layer count back before the real release.
  chunk->nLayers = 0;
  CMapEntity* entity = MapMemAllocEntity();
  MapLinkChild(entity, chunk, &chunk->entityLinkList);
  EXPECT_DEATH(MapMemFreeEntity(entity), "entity->parentLinkList.Head\\(\\) == 0");
  EXPECT_DEATH(entity->Destroy(), "parentLinkList.Head\\(\\) == 0");
  EXPECT_DEATH(MapMemAllocLink(nullptr), "owner");
  MapUnlinkFromParents(entity);
  MapMemFreeEntity(entity);
  MapMemFreeChunk(chunk);
  MapMemShutdown();
}

namespace {

// Blocks left in the heaps tagged with a pooled record type.
uint32_t PooledBlocks() {
  static const char* const kTypes[] = {"CMapArea",     "CMapChunk",   "CChunkLayer", "CChunkTex",
                                       "CChunkLiquid", "CMapSoundEmitter", "CMapBaseObjLink", "CMapEntity"};
  uint32_t                 blocks = 0;
  // The lambda captures nothing and reaches the running total through the request's user pointer,
  // &blocks.
  YMEMDUMPREQUEST          request{0,
                          [](void* user, const YMEMDUMPHEAP* heap) {
                            for (const char* type : kTypes)
                              if (std::strcmp(heap->name, type) == 0)
                                *static_cast<uint32_t*>(user) += heap->blocks;
                          },
                          &blocks};
  YMemDumpStateEx(&request);
  return blocks;
}

struct PoolCase {
  const char*    name;
  int            counter;   // -1: uncounted
  void*        (*alloc)();
  void         (*release)(void*);
};

// The lambdas wrap the typed pool calls in one untyped shape, so a single loop can run the same
// steps on each pool. Each cast must name the pool's own record type, as nothing checks a void
// pointer.
const PoolCase kPools[] = {
    {"area", MapMem_Areas, [] { return (void*)MapMemAllocArea(); },
     [](void* p) { MapMemFreeArea((CMapArea*)p); }},
    {"chunk", MapMem_Chunks, [] { return (void*)MapMemAllocChunk(); },
     [](void* p) { MapMemFreeChunk((CMapChunk*)p); }},
    {"layer", MapMem_Layers, [] { return (void*)MapMemAllocChunkLayer(); },
     [](void* p) { MapMemFreeChunkLayer((CChunkLayer*)p); }},
    {"tex", MapMem_TexelBuffers, [] { return (void*)MapMemAllocChunkTex(); },
     [](void* p) { MapMemFreeChunkTex((CChunkTex*)p); }},
    {"liquid", -1, [] { return (void*)MapMemAllocChunkLiquid(); },
     [](void* p) {
       // The liquid release takes the address of a slot and sets that slot to null, so a local
       // variable serves as the slot.
       CChunkLiquid* slot = (CChunkLiquid*)p;
       MapMemFreeChunkLiquid(&slot);
     }},
    {"soundEmitter", -1, [] { return (void*)MapMemAllocSoundEmitter(); },
     [](void* p) { MapMemFreeSoundEmitter((CMapSoundEmitter*)p); }},
};

}  // namespace

TEST(MapMem, TerrainPoolsReuseRecordsAndCount) {
  MapMemInitialize();
  const MapMemCounts& c = MapMemGetCounts();
  for (const PoolCase& pool : kPools) {
    SCOPED_TRACE(pool.name);
    void* first  = pool.alloc();
    void* second = pool.alloc();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    if (pool.counter >= 0) {
      EXPECT_EQ(c.inUse[pool.counter], 2);
      EXPECT_EQ(c.free[pool.counter], 0);
    }
    pool.release(first);
    if (pool.counter >= 0) {
      EXPECT_EQ(c.inUse[pool.counter], 1);
      EXPECT_EQ(c.free[pool.counter], 1);
    }
    // The pool's one free record is first, so it must come back. Releasing both then leaves 0 in
    // use and 2 free.
    EXPECT_EQ(pool.alloc(), first);
    pool.release(first);
    pool.release(second);
    if (pool.counter >= 0) {
      EXPECT_EQ(c.inUse[pool.counter], 0);
      EXPECT_EQ(c.free[pool.counter], 2);
    }
  }
  EXPECT_EQ(MapMemAreaList().Head(), nullptr);
#if !YRASK_MEM_SYSTEM
  // Six pools took two records each, 12 blocks. Released records still count, because their memory
  // stays with the pool until shutdown.
  EXPECT_GE(PooledBlocks(), 12u);
#endif
  MapMemShutdown();
  // The counters are still read after the shutdown, through the reference taken before it, and
  // must have gone back to zero.
  for (uint32_t i = 0; i < MapMem_Counters; ++i)
    EXPECT_EQ(c.inUse[i] + c.free[i], 0) << i;
#if !YRASK_MEM_SYSTEM
  EXPECT_EQ(PooledBlocks(), 0u);
#endif
}

TEST(MapMem, TerrainRecordsStartEmpty) {
  MapMemInitialize();
  CMapArea* area = MapMemAllocArea();
  EXPECT_EQ(area->GetType(), 1u);
  EXPECT_EQ(MapMemAreaList().Head(), area);
  EXPECT_EQ(area->texIdTable.Count(), 0u);
  EXPECT_EQ(area->chunkInfo[255].offset, 0u);
  EXPECT_EQ(area->chunkTable[255], nullptr);
  CMapChunk* chunk = MapMemAllocChunk();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(chunk->layers[i], nullptr);
    EXPECT_EQ(chunk->liquids[i], nullptr);
  }
  // A liquid's release empties the chunk's slot.
  chunk->liquids[2] = MapMemAllocChunkLiquid();
  MapMemFreeChunkLiquid(&chunk->liquids[2]);
  EXPECT_EQ(chunk->liquids[2], nullptr);
  EXPECT_EQ(MapMemChunkLiquidList().Head(), nullptr);
  // An emitter allocated again leaves the chunk list it stood in.
  CMapSoundEmitter* emitter = MapMemAllocSoundEmitter();
  chunk->soundEmitterList.Link(emitter);
  // The release itself must unlink the emitter, or the chunk's list would lead to a record back in
  // the pool.
  MapMemFreeSoundEmitter(emitter);
  EXPECT_EQ(chunk->soundEmitterList.Head(), nullptr);
  MapMemFreeChunk(chunk);
  MapMemFreeArea(area);
  MapMemShutdown();
}

TEST(MapMem, TerrainReleaseChecksAreFatal) {
  MapMemInitialize();
  CMapArea*  area  = MapMemAllocArea();
  CMapChunk* chunk = MapMemAllocChunk();
  HTEXTURE   none  = nullptr;
  // One null handle is enough: the check looks at the table's count, not at what the entries hold.
  area->texIdTable.Set(1, &none);
  EXPECT_DEATH(MapMemFreeArea(area), "area->texIdTable.Count\\(\\) == 0");
  area->texIdTable.Clear();
  MapLinkChild(chunk, area, &area->chunkLinkList);
  EXPECT_DEATH(MapMemFreeArea(area), "area->chunkLinkList.Head\\(\\) == 0");
  EXPECT_DEATH(MapMemFreeChunk(chunk), "chunk->parentLinkList.Head\\(\\) == 0");
  MapUnlinkFromParents(chunk);
  chunk->layers[0] = MapMemAllocChunkLayer();
  chunk->nLayers   = 1;
  EXPECT_DEATH(MapMemFreeChunk(chunk), "chunk->nLayers == 0");
  // Unlike the liquid release, this call gets only the record, so the slot and nLayers are reset
  // by hand.
  MapMemFreeChunkLayer(chunk->layers[0]);
  chunk->layers[0] = nullptr;
  chunk->nLayers   = 0;
  CChunkLiquid* empty = nullptr;
  EXPECT_DEATH(MapMemFreeChunkLiquid(&empty), "cl");
  EXPECT_DEATH(MapMemFreeChunkLayer(nullptr), "layer");
  EXPECT_DEATH(MapMemFreeChunkTex(nullptr), "tex");
  EXPECT_DEATH(MapMemFreeSoundEmitter(nullptr), "soundEmitter");
  MapMemFreeChunk(chunk);
  MapMemFreeArea(area);
  MapMemShutdown();
}

TEST(MapMem, DestroyingAttachedRecordsIsFatal) {
  MapMemInitialize();
  CChunkLayer* layer = MapMemAllocChunkLayer();
  layer->tex         = MapMemAllocChunkTex();
  // Calling the destructor directly reaches its own check without the pool. It runs only in the
  // child process, so the layer here is not destroyed and can be freed normally below.
  EXPECT_DEATH(layer->~CChunkLayer(), "tex == 0");
  MapMemFreeChunkTex(layer->tex);
  layer->tex = nullptr;
  MapMemFreeChunkLayer(layer);
  CMapChunk* chunk  = MapMemAllocChunk();
  // Slots 0 to 2 are empty, so the destructor's loop has to get as far as slot 3 to fail.
  chunk->liquids[3] = MapMemAllocChunkLiquid();
  EXPECT_DEATH(chunk->~CMapChunk(), "liquids\\[i\\]==0");
  MapMemFreeChunkLiquid(&chunk->liquids[3]);
  MapMemFreeChunk(chunk);
  MapMemShutdown();
}
