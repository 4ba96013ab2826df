#include "WorldClient/MapMem.h"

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
  EXPECT_EQ(MapMemAllocEntity(), e);
  EXPECT_EQ(c.inUse[MapMem_Entities], 1);
  MapMemFreeEntity(e);
  MapMemShutdown();
}

TEST(MapMem, TypeWordsAreMasks) {
  MapMemInitialize();
  CMapChunk*     chunk  = MapMemAllocChunk();
  CMapDoodadDef* doodad = MapMemAllocDoodadDef();
  EXPECT_TRUE(chunk->GetType() & CMapBaseObj::Type_Chunk);
  EXPECT_FALSE(chunk->GetType() & CMapBaseObj::Type_DoodadDef);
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
