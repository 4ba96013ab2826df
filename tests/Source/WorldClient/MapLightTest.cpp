// Point lights: the light service's table, loose and placed lights, model and chunk light
// set-up, links to chunks up to the map's edge, and what a destroyed light marks.
#include "WorldClient/MapLight.h"

#include "Gxu/GxuLight.h"
#include "MapChunkFixture.h"
#include "gx/GxApi.h"

using NQuillan::C3Vector;

namespace {

using MapLightTest = MapChunkFileTest;

CMapLight* NewLight(bool point, bool enabled, C3Vector position = C3Vector()) {
  CMapLight* light = MapLightCreate();
  light->light.m_flags    = point ? CGxLight::F_Positional : 0;
  light->light.m_position = position;
  MapLightEnable(light, enabled);
  return light;
}

bool DeviceLightOn(uint32_t i) {
  CGxLight l;
  GxLightGet(i, &l);
  return l.IsEnabled();
}

}  // namespace

TEST_F(MapLightTest, TheServiceTableIsTheTerrains) {
  EXPECT_FLOAT_EQ(GxuLightGetBucketSize(), 33.33f);
  HGXULIGHT handle = GxuLightCreate();
  CMapLight* light = reinterpret_cast<CMapLight*>(handle);
  ASSERT_EQ(MapMemLightList().Head(), light);
  EXPECT_EQ(light->createFlag, 1);
  EXPECT_EQ(GxuLightIsEnabled(handle), 0);
  GxuLightEnable(handle, 1);
  EXPECT_NE(GxuLightIsEnabled(handle), 0);
  EXPECT_TRUE(GxuLightLock(handle)->IsEnabled());
  GxuLightDestroy(handle);
  EXPECT_EQ(MapMemLightList().Head(), nullptr);
}

TEST_F(MapLightTest, LooseAndPlacedLightsWithoutAMap) {
  CMap::bActive   = false;
  CMapLight* point = NewLight(true, true, C3Vector(10, 10, 10));
  CMapLight::Update(point);
  EXPECT_EQ(point->parentLinkList.Head(), nullptr);
  EXPECT_EQ(MapLooseLightList().Head(), nullptr);
  CMapLight* sun = NewLight(false, true);
  CMapLight::Update(sun);
  CMapLight::Update(sun);
  EXPECT_EQ(sun->refCount, 1u);
  ASSERT_NE(MapLooseLightList().Head(), nullptr);
  EXPECT_EQ(MapLooseLightList().Head()->owner, sun);
  EXPECT_EQ(MapLooseLightList().Next(MapLooseLightList().Head()), nullptr);
  CMapLight::Destroy(point);
  CMapLight::Destroy(sun);
  EXPECT_EQ(MapLooseLightList().Head(), nullptr);
}

TEST_F(MapLightTest, ModelsGetTheGlobalLightOrTheLooseLights) {
  CMap::bActive = false;
  std::vector<CMapLight*> lights;
  for (uint32_t i = 0; i < 9; ++i) {
    lights.push_back(NewLight(false, i != 1));   // the second is off
    lights.back()->light.m_dirIntensity = (float)i;
    CMapLight::Update(lights.back());
  }
  struct Row {
    uint32_t count, on;   // device lights switched on
  } rows[] = {{1, 1}, {3, 3}, {12, 8}};
  for (const Row& row : rows) {
    CMap::SetupModelLights(C3Vector(1, 2, 3), row.count);
    for (uint32_t d = 0; d < Gx_MaxLights; ++d)
      EXPECT_EQ(DeviceLightOn(d), d < row.on) << row.count << " " << d;
    CGxLight l;
    GxLightGet(1, &l);
    if (row.on > 1) {
      EXPECT_FLOAT_EQ(l.m_dirIntensity, 2.0f);   // the disabled one is skipped
    }
  }
  CMap::bActive = true;
  MapCreateGlobalLight()->light.m_dirIntensity = 0.25f;
  CMap::SetupModelLights(C3Vector(1, 2, 3), 8);
  CGxLight l;
  GxLightGet(0, &l);
  EXPECT_FLOAT_EQ(l.m_dirIntensity, 0.25f);
  for (uint32_t d = 1; d < Gx_MaxLights; ++d)
    EXPECT_FALSE(DeviceLightOn(d)) << d;
  // The unload keeps the global light's record for the next load.
  MapFreeGlobalLight();
  EXPECT_FLOAT_EQ(MapGlobalLight()->light.m_dirIntensity, 0.25f);
  EXPECT_FLOAT_EQ(MapCreateGlobalLight()->light.m_dirIntensity, 0.25f);
  MapFreeGlobalLight();
  for (CMapLight* light : lights)
    CMapLight::Destroy(light);
}

TEST_F(MapLightTest, PointLightsLinkToChunksUpToTheMapEdgeAndMarkThemWhenDestroyed) {
  MapGenTable t;
  t.doodadNames = {"World\\Tree.mdl"};
  t.mapObjNames = {"World\\House.qmo"};
  t.areas[0].textures = {"Tileset\\A.pxp"};
  for (uint32_t c : {0u, 1u, 16u, 17u})
    t.areas[0].chunks[c] = MapGenFlatChunk(c / 16, c % 16, 0.0f);
  OpenAreas(MapGenWriteTable(t), {0});
  std::vector<CMapChunk*> chunks;
  for (uint32_t c : {0u, 1u, 16u, 17u})
    chunks.push_back(LoadNow(0, c / 16, c % 16));
  // Beyond the map's corner (x and y past 17066.666): clamped onto chunk (0, 0).
  CMapLight* edge = NewLight(true, true, C3Vector(17068.0f, 17068.0f, 0.0f));
  CMapLight::Update(edge);
  EXPECT_FLOAT_EQ(edge->sphereRadius, 5.0f);
  EXPECT_EQ(chunks[0]->lightLinkList.Head() ? chunks[0]->lightLinkList.Head()->owner : nullptr, edge);
  EXPECT_EQ(chunks[1]->lightLinkList.Head(), nullptr);
  // One in the middle of the four reaches all of them.
  CMapLight* middle = NewLight(true, true, C3Vector(17066.666f - 33.333332f, 17066.666f - 33.333332f, 0.0f));
  CMapLight::Update(middle);
  CMapLight::Update(middle);   // relinked, not linked twice
  EXPECT_EQ(middle->refCount, 4u);
  // A chunk sets the global light, then its lights in link order; the rest are off.
  chunks[0]->SetupLights();
  EXPECT_TRUE(DeviceLightOn(1));
  EXPECT_TRUE(DeviceLightOn(2));
  EXPECT_FALSE(DeviceLightOn(3));
  EXPECT_EQ(chunks[0]->flags & CMapBaseObj::Flag_LightsDirty, 0);
  // A group it was linked to is marked too.
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  MapLinkChild(middle, group, &group->lightLinkList);
  group->flags = 0;
  for (CMapChunk* c : chunks)
    c->flags = 0;
  CMapLight::Destroy(middle);
  for (CMapChunk* c : chunks)
    EXPECT_EQ(c->flags & CMapBaseObj::Flag_LightsDirty, CMapBaseObj::Flag_LightsDirty);
  EXPECT_EQ(group->flags & CMapObjDefGroup::Flag_Relight, CMapObjDefGroup::Flag_Relight);
  EXPECT_EQ(chunks[1]->lightLinkList.Head(), nullptr);
  MapMemFreeMapObjDefGroup(group);
  CMapLight::Destroy(edge);
}

TEST_F(MapLightTest, ObjectsNearerThanTheFogEndSetTheirLightsUp) {
  CWorld::fogEnd = 100.0f;
  CMapChunk* chunk = MapMemAllocChunk();
  m_chunks.push_back(chunk);
  chunk->flags    = CMapBaseObj::Flag_LightsDirty;
  chunk->distance = 150.0f;
  MapSetupObjectLights(chunk);
  EXPECT_EQ(chunk->flags, CMapBaseObj::Flag_LightsDirty);
  chunk->distance = 50.0f;
  MapModelLightCallback(chunk, C3Vector(), 0, 0, 0, 8);
  EXPECT_EQ(chunk->flags, 0);
  EXPECT_EQ(CWorld::litObject, chunk);
  CWorld::litObject = nullptr;
}
