// Placed map objects: group instance lights, relighting marks, area names, and the world's
// ground-material query inside a building.
#include "MapObjFixture.h"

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
  EXPECT_EQ(journal.Count("CMapDoodadDef::RelightFromMapObj"), 1u);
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
  g_mapStandin.doodadLinkHit      = true;
  g_mapStandin.doodadLinkFraction = 0.25f;
  dist = 1.0f;
  EXPECT_TRUE(m->IntersectPlacement(def, &a, &b, 0x1, 0, 0, &dist, &poly));
  EXPECT_EQ(poly, nullptr);
  EXPECT_FLOAT_EQ(dist, 0.25f);
  // Outdoors the terrain answers.
  e->entityFlags               = 0;
  g_mapStandin.groundMaterial  = 3;
  EXPECT_TRUE(CWorld::QueryEntityMaterial(e, &material));
  EXPECT_EQ(material, 3u);
  MapUnlinkFromParents(e);
  MapMemFreeEntity(e);
  MapUnlinkFromParents(group);
  MapMemFreeMapObjDefGroup(group);
  MapMemFreeMapObjDef(def);
}
