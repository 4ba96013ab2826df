// Placed map objects: group instance lights, relighting marks, area names, and the world's
// ground-material query inside a building.
#include "MapObjFixture.h"

#include "Model/Model.h"
#include "Model/ModelSections.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapDoodadDef.h"
#include "gx/GxApi.h"

using NQuillan::C3Vector;

namespace {

class MapObjDefTest : public MapObjTest {};

CMapLight* LinkLight(CMapObjDefGroup* group, uint32_t i) {
  CMapLight* light = MapMemAllocLight();
  light->light.m_dirColor = NQuillan::CImVector(0xFF000000u | i);
  MapLinkChild(light, group, &group->lightLinkList);
  return light;
}

}  // namespace

TEST_F(MapObjDefTest, SetupLightsTakesAtMostSevenLinkedLights) {
  for (uint32_t count : {9u, 0u}) {
    CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
    std::vector<CMapLight*> lights;
    for (uint32_t i = 0; i < count; ++i)
      lights.push_back(LinkLight(group, i + 1));
    for (uint32_t i = 0; i < Gx_MaxLights; ++i)
      GxLightEnable(i, 1);
    group->flags |= CMapObjDefGroup::Flag_Relight;
    group->SetupLights();
    EXPECT_FALSE(group->flags & CMapObjDefGroup::Flag_Relight);
    for (uint32_t i = 1; i < Gx_MaxLights; ++i) {
      CGxLight l;
      GxLightGet(i, &l);
      EXPECT_EQ(l.IsEnabled(), count > 0) << count << " lights, device light " << i;
      if (count) {
        EXPECT_EQ(l.m_dirColor.b, i) << i;   // the first seven in list order
      }
    }
    MapUnlinkFromParents(group);
    for (CMapLight* l : lights) {
      MapUnlinkFromParents(l);
      MapMemFreeLight(l);
    }
    MapMemFreeMapObjDefGroup(group);
  }
}

// A placement lights what is drawn for it from the lights its groups brought in, skipping the
// slots of lights no group has needed yet.
TEST_F(MapObjDefTest, APlacementSetsUpTheLightsItsGroupsBroughtIn) {
  struct Case { uint32_t slots; uint32_t filledEvery; uint32_t expectOn; };
  const Case cases[] = {{0, 1, 0}, {3, 1, 3}, {12, 1, 7}, {6, 2, 3}};
  for (const Case& c : cases) {
    CMapObjDef* placement = MapMemAllocMapObjDef();
    placement->lights.SetCount(c.slots);
    std::vector<CMapLight*> made;
    for (uint32_t i = 0; i < c.slots; ++i) {
      placement->lights[i] = nullptr;
      if (i % c.filledEvery)
        continue;
      CMapLight* light = MapMemAllocLight();
      light->light.m_dirColor = NQuillan::CImVector(0xFF000000u | (i + 1));
      placement->lights[i] = light;
      made.push_back(light);
    }
    for (uint32_t i = 0; i < Gx_MaxLights; ++i)
      GxLightEnable(i, 1);
    placement->flags |= CMapObjDef::Flag_Relight;
    placement->SetupLights();
    EXPECT_FALSE(placement->flags & CMapObjDef::Flag_Relight);
    for (uint32_t i = 1; i < Gx_MaxLights; ++i) {
      CGxLight l;
      GxLightGet(i, &l);
      EXPECT_EQ(l.IsEnabled(), i <= c.expectOn) << c.slots << " slots, device light " << i;
      if (i <= c.expectOn) {
        EXPECT_EQ(l.m_dirColor.b, (i - 1) * c.filledEvery + 1) << i;   // the filled slots in order
      }
    }
    placement->lights.Clear();
    for (CMapLight* l : made)
      MapMemFreeLight(l);
    MapMemFreeMapObjDef(placement);
  }
}

TEST_F(MapObjDefTest, RelightMarks) {
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  CMapEntity*      e     = MapMemAllocEntity();
  CMapDoodadDef*   d     = MapMemAllocDoodadDef();
  MapLinkChild(e, group, &group->entityLinkList);
  MapLinkChild(d, group, &group->doodadDefLinkList);
  group->MarkRelight();
  EXPECT_TRUE(group->flags & CMapObjDefGroup::Flag_Relight);
  EXPECT_TRUE(e->flags & CMapBaseObj::Flag_LightsDirty);
  EXPECT_TRUE(d->flags & CMapBaseObj::Flag_LightsDirty);
  d->flags = e->flags = 0;
  StandinJournal journal;
  group->Relight(NQuillan::C44Matrix());
  EXPECT_TRUE(e->flags & CMapBaseObj::Flag_LightsDirty);
  EXPECT_FALSE(d->flags & CMapBaseObj::Flag_LightsDirty);
  MapUnlinkFromParents(e);
  MapUnlinkFromParents(d);
  MapMemFreeEntity(e);
  MapMemFreeDoodadDef(d);
  MapMemFreeMapObjDefGroup(group);
}

TEST_F(MapObjDefTest, AbsentAreaKeyGivesAnEmptyName) {
  MapObjAreaTableReset();
  const char* name = MapObjGetAreaName(77, 0, 101);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "");
  const QMOAreaTableRec* rec = reinterpret_cast<const QMOAreaTableRec*>(1);
  EXPECT_FALSE(MapObjGetAreaRecord(77, 0, -1, &rec));
  EXPECT_EQ(rec, nullptr);
}

TEST_F(MapObjDefTest, GroundMaterialInsideTheBuilding) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  CMapObjDef*      def   = MapMemAllocMapObjDef();
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  def->mapObj       = m;
  group->groupIndex = 1;
  MapLinkChild(group, def, &def->groupLinkList);
  CMapEntity* e     = MapMemAllocEntity();
  e->position       = C3Vector(3, 2, 0.1f);
  e->entityFlags    = CMapEntity::Flag_InMapObj;
  e->mapObjDef      = def;
  e->mapObjDefGroup = group;
  uint32_t material = 0;
  EXPECT_TRUE(CWorld::QueryEntityMaterial(e, &material));
  EXPECT_EQ(material, 10u);   // the floor's material 0
  // The placement's segment test hits the same floor triangle.
  float    dist = 1.0f;
  SMOPoly* poly = nullptr;
  C3Vector a(3, 2, 4), b(3, 2, -4);
  EXPECT_TRUE(m->IntersectPlacement(def, &a, &b, 0, 0, 0, &dist, &poly));
  EXPECT_EQ(poly, &m->GetGroup(1, 0)->polyList[0]);
  EXPECT_FLOAT_EQ(dist, 0.5f);
  // Doodads and entities are asked when the query flags name them; such a hit has no polygon.
  // A unit cube standing on z = 1 under the segment: its top is a quarter of the way down.
  ModelInitialize();
  CStatus        status;
  CMapDoodadDef* lamp = MapMemAllocDoodadDef();
  lamp->model         = ModelCreatePlaceholder("Lamp", 0, &status);
  lamp->mat           = NQuillan::C44Matrix();
  lamp->mat.d0 = 3.0f, lamp->mat.d1 = 2.0f, lamp->mat.d2 = 1.0f;
  lamp->bbox          = NQuillan::CAaBox(C3Vector(2.5f, 1.5f, 1.0f), C3Vector(3.5f, 2.5f, 2.0f));
  MapLinkChild(lamp, group, &group->doodadDefLinkList);
  ++CMap::queryStamp;
  dist = 1.0f;
  EXPECT_TRUE(m->IntersectPlacement(def, &a, &b, 0x1, 0, 0, &dist, &poly));
  EXPECT_EQ(poly, nullptr);
  EXPECT_NEAR(dist, 0.25f, 1e-5f);
  // Within one query the doodad is tested once; without the flags it is not asked at all.
  dist = 1.0f;
  EXPECT_TRUE(m->IntersectPlacement(def, &a, &b, 0x1, 0, 0, &dist, &poly));
  EXPECT_FLOAT_EQ(dist, 0.5f);
  ++CMap::queryStamp;
  dist = 1.0f;
  EXPECT_TRUE(m->IntersectPlacement(def, &a, &b, 0, 0, 0, &dist, &poly));
  EXPECT_FLOAT_EQ(dist, 0.5f);
  MapUnlinkFromParents(lamp);
  HandleClose(lamp->model);
  lamp->model = nullptr;
  MapMemFreeDoodadDef(lamp);
  ModelDestroy();
  // Outdoors the terrain answers: over no loaded ground it has no material.
  e->entityFlags = 0;
  EXPECT_FALSE(CWorld::QueryEntityMaterial(e, &material));
  MapUnlinkFromParents(e);
  MapMemFreeEntity(e);
  MapUnlinkFromParents(group);
  MapMemFreeMapObjDefGroup(group);
  MapMemFreeMapObjDef(def);
}

TEST_F(MapObjDefTest, WorldAnswersWhatTheEntityIsInside) {
  CMapObj* m = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(m, nullptr);
  CMapObjDef*      def   = MapMemAllocMapObjDef();
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  def->mapObj       = m;
  def->uniqueId     = 42;
  def->mat          = NQuillan::C44Matrix();
  def->mat.d0       = 100.0f;
  group->groupIndex = 1;
  MapLinkChild(group, def, &def->groupLinkList);
  CMapEntity* e     = MapMemAllocEntity();
  e->mapObjDef      = def;
  e->mapObjDefGroup = group;
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside" : "outdoors");
    e->entityFlags = inside ? (uint32_t)CMapEntity::Flag_InMapObj : 0u;
    const char* file = nullptr;
    uint32_t    id = 0, defId = 0, groupIndex = 0;
    NQuillan::C44Matrix placement, inverse;
    bool        flag = true;
    EXPECT_EQ(CWorld::GetEntityMapObjFileName(e, &file), inside);
    EXPECT_EQ(CWorld::GetEntityMapObjIds(e, &id, &defId, &groupIndex), inside);
    EXPECT_EQ(CWorld::GetEntityMapObjTransforms(e, &placement, nullptr), inside);
    EXPECT_EQ(CWorld::QueryEntityGroupFlag(e, &flag), inside);
    if (!inside)
      continue;
    EXPECT_STREQ(file, m->fileName);
    EXPECT_EQ(id, m->mapObjId);
    EXPECT_EQ(defId, 42u);
    EXPECT_EQ(groupIndex, 1u);
    EXPECT_FLOAT_EQ(placement.d0, 100.0f);
    EXPECT_FALSE(flag);
    m->GetGroup(1, 0)->flags |= 0x8000;
    EXPECT_TRUE(CWorld::QueryEntityGroupFlag(e, &flag));
    EXPECT_TRUE(flag);
    // Without area rows both records are missing.
    const QMOAreaTableRec *g = nullptr, *w = nullptr;
    EXPECT_FALSE(CWorld::GetEntityMapObjAreaRecords(e, &g, &w));
  }
  // Inside, the room's liquids are heard from the entity's place in it: water at the tile corner
  // nearest (the grid runs towards -x by rows), the ocean tile at height 0. The outside group's
  // box is flat, so no exterior group is within reach and the terrain is not asked.
  def->invMat    = NQuillan::C44Matrix();
  def->invMat.d0 = -100.0f;
  e->position    = C3Vector(100, 0, 4);
  e->entityFlags = CMapEntity::Flag_InMapObj;
  MapLinkChild(e, group, &group->entityLinkList);
  uint32_t slots[9];
  float    delta[27] = {};
  std::fill(slots, slots + 9, 7u);
  EXPECT_TRUE(CWorld::QueryLiquidSounds(e, slots, 9.0f, delta));
  EXPECT_EQ(std::vector<uint32_t>(slots, slots + 9), (std::vector<uint32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_NEAR(delta[0], 5.0f - 4.1666665f, 1e-5f);
  EXPECT_NEAR(delta[1], -5.0f, 1e-5f);
  EXPECT_NEAR(delta[2], -3.0f, 1e-5f);
  EXPECT_NEAR(delta[5], -4.0f, 1e-5f);
  // Outdoors the terrain alone answers: nothing is loaded, so nothing is heard.
  MapUnlinkFromParents(e);
  e->entityFlags = 0;
  EXPECT_TRUE(CWorld::QueryLiquidSounds(e, slots, 9.0f, delta));
  EXPECT_EQ(std::count(slots, slots + 9, 0u), 9);
  def->invMat = NQuillan::C44Matrix();
  // Fog: an entity asks its group (nothing outdoors); at the room's fog centre it takes the fog's
  // values; without a camera group the camera has none.
  SMOFogSetting fogs[2] = {};
  float         strength = 0.0f;
  EXPECT_FALSE(CWorld::QueryFog(e, e->position, fogs, &strength));
  e->entityFlags = CMapEntity::Flag_InMapObj;
  e->position    = C3Vector(0, 0, 4);
  EXPECT_TRUE(CWorld::QueryFog(e, e->position, fogs, &strength));
  EXPECT_FLOAT_EQ(strength, 1.0f);
  EXPECT_FLOAT_EQ(fogs[1].end, 30.0f);
  EXPECT_FALSE(CWorld::QueryFog(nullptr, C3Vector(1, 2, 3), fogs, &strength));
  // The entity's group cells, never beyond the list's capacity.
  CWorldMinimapQuad     cells[2];
  CWorldMinimapQuadList list = {2, 0, cells};
  EXPECT_TRUE(CWorld::GetEntityMapObjGroupInfo(e, NQuillan::CAaBox(C3Vector(-50, -50, -50), C3Vector(50, 50, 50)), &list));
  EXPECT_LE(list.count, 2u);
  MapUnlinkFromParents(e);
  MapMemFreeEntity(e);
  MapUnlinkFromParents(group);
  MapMemFreeMapObjDefGroup(group);
  MapMemFreeMapObjDef(def);
}
