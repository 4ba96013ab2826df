// Doodad definitions and map-object placements: the colour split, the model flags, the light
// cache and the device lights it gives, group lighting without hits, and the doodads and lights
// of a placed building's groups.
#include "WorldClient/MapDoodadDef.h"

#include "MapFileFixture.h"
#include "MapObjFixture.h"
#include "Model/Model.h"
#include "engine/MDLFile/MDLTestSupport.h"
#include "tools/mdlgen/MDLGen.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPurge.h"
#include "Base/Handle.h"
#include "gx/GxApi.h"

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

bool DeviceLightOn(uint32_t i) {
  CGxLight l;
  GxLightGet(i, &l);
  return l.IsEnabled();
}

// attenRecip holds the division once, so the fade at distance d is (end - d) * attenRecip. With 2
// and 6 it is 0.25, which gives 0.5 at distance 4. end must differ from start. The caller gives
// the light back with CMapLight::Destroy.
CMapLight* PointLight(C3Vector at, float start, float end) {
  CMapLight* light        = MapLightCreate();
  light->light.m_flags    = CGxLight::F_Enabled | CGxLight::F_Positional;
  light->light.m_position = at;
  light->attenStart       = start;
  light->attenEnd         = end;
  light->attenRecip       = 1.0f / (end - start);
  return light;
}

// The record goes last, because the two steps before it still work on the doodad's links and on
// its light list.
void FreeDoodad(CMapDoodadDef* def) {
  MapUnlinkFromParents(def);
  MapFreeLightCache(&def->cacheLights);
  MapMemFreeDoodadDef(def);
}

}  // namespace

TEST(MapDoodadDef, ColourSplit) {
  struct Row {
    // Colours are packed with alpha in the top byte, then red, green and blue. In the first row
    // the ambient works out as 96, 48 and 24: the factor 122 brings the largest channel, 200, down
    // to the ceiling of 96 and scales the others alike.
    uint32_t colour, diffuse, ambient;
  } rows[] = {
      // Largest channel 200: diffuse kept, ambient (122 * c + 255) / 256 with alpha kept.
      {0x80C86432, 0x80C86432, 0x80000000u | ((122 * 200 + 255) / 256) << 16 | ((122 * 100 + 255) / 256) << 8 |
                                   ((122 * 50 + 255) / 256)},
      // Largest 56, under the floor of 112: the value doubles; below the ceiling: ambient kept.
      {0x00381C00, 0xFF703800, 0x00381C00},
      {0x00000000, 0xFF000000, 0x00000000},
  };
  for (const Row& row : rows) {
    CImVector diffuse(0u), ambient(0u);
    // 112 is the floor for the diffuse colour's largest channel and 96 the ceiling for the ambient
    // one's. Black has no channel to scale up, so it stays black, and its diffuse alpha still
    // becomes 0xFF.
    MapSplitLightColour(CImVector(row.colour), &diffuse, 112, &ambient, 96);
    EXPECT_EQ(diffuse.Packed(), row.diffuse) << std::hex << row.colour;
    EXPECT_EQ(ambient.Packed(), row.ambient) << std::hex << row.colour;
  }
}

TEST(MapDoodadDef, ModelFlagsFollowTheWorldAndTheLoadFlag) {
  struct Row {
    // Each row changes one thing against the base value 0x2802. World bit 0x4000 adds 0x80, 0x8000
    // adds 0x100, and either the load switch or the wait argument adds 0x8000. In the last row
    // anisotropic filtering replaces the 0x1000 of world bit 0x800000 with 0x10000 and the level 4
    // shifted up by 17.
    uint32_t world, anisotropy;
    int      load, wait;
    uint32_t flags;
  } rows[] = {
      {0, 0, 0, 0, 0x2802},
      {0x4000, 0, 0, 0, 0x2882},
      {0x8000, 0, 0, 0, 0x2902},
      {0, 0, 1, 0, 0xA802},
      {0, 0, 0, 1, 0xA802},
      {0x800000, 0, 0, 0, 0x3802},
      {0x80800000u, 4, 0, 0, 0x2802 | 0x10000 | 4 << 17},
  };
  for (const Row& row : rows) {
    CWorld::renderFlags  = row.world;
    CWorld::anisotropy   = row.anisotropy;
    g_mapLoadSynchronous = row.load;
    EXPECT_EQ(MapDoodadModelFlags(row.wait), row.flags) << std::hex << row.world;
  }
  // These are globals shared with the other tests, so they go back to zero.
  CWorld::renderFlags  = 0;
  CWorld::anisotropy   = 0;
  g_mapLoadSynchronous = 0;
}

class MapDoodadDefLightTest : public MapObjTest {};

TEST_F(MapDoodadDefLightTest, TheCacheTakesLightsWithinTheirEndRadius) {
  CMapCacheLightList cache;
  const C3Vector     at(0, 0, 0);   // lights are measured from 1.1666666 above it
  const C3Vector     eye(0, 0, 1.1666666f);
  // The three distances are 6, 2 and 4 against a fade from 2 to 6, which covers both limits and
  // the middle. The end radius itself is outside: a light there would add nothing and is not
  // cached.
  CMapLight*         atEnd   = PointLight(eye + C3Vector(6, 0, 0), 2, 6);
  CMapLight*         atStart = PointLight(eye + C3Vector(0, 2, 0), 2, 6);
  CMapLight*         between = PointLight(eye + C3Vector(0, 0, -4), 2, 6);
  MapCacheLight(&cache, atEnd, at);
  EXPECT_EQ(cache.Head(), nullptr);
  MapCacheLight(&cache, atStart, at);
  MapCacheLight(&cache, between, at);
  ASSERT_NE(cache.Head(), nullptr);
  const CGxLight& first  = cache.Head()->light;   // the last offered stands in front
  const CGxLight& second = cache.Next(cache.Head())->light;
  // At distance 4 the intensity is (6 - 4) / (6 - 2) = 0.5. At the start radius it is still the
  // full 1.
  EXPECT_NEAR(first.m_dirIntensity, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(second.m_dirIntensity, 1.0f);
  // The cached copy is a directional light with the fade already worked into its intensity.
  // Constant attenuation 1 and linear 0 keep the device from fading it a second time.
  EXPECT_FALSE(second.IsPositional());
  EXPECT_TRUE(second.IsEnabled());
  EXPECT_NEAR(second.m_position.y, -1.0f, 1e-5f);   // from the light towards the object
  EXPECT_FLOAT_EQ(second.m_constantAttenuation, 1.0f);
  EXPECT_FLOAT_EQ(second.m_linearAttenuation, 0.0f);
  // The cache holds its own copies, so it is freed on its own and the source lights are still
  // there to destroy.
  MapFreeLightCache(&cache);
  for (CMapLight* l : {atEnd, atStart, between})
    CMapLight::Destroy(l);
}

TEST_F(MapDoodadDefLightTest, SevenCachedLightsReachTheDeviceAtMost) {
  // Nine comes before three on purpose: the first pass fills the device's slots, so the second
  // also shows that slots 4 and up are switched off again.
  for (uint32_t n : {9u, 3u}) {
    SCOPED_TRACE(n);
    CMapChunk* chunk = MapMemAllocChunk();
    std::vector<CMapLight*> lights;
    for (uint32_t i = 0; i < n; ++i) {
      lights.push_back(PointLight(C3Vector((float)i, 0, 1), 1, 50));
      // Lights and doodad hang on the same chunk, and it is through this common parent that the
      // doodad finds its lights.
      MapLinkChild(lights.back(), chunk, &chunk->lightLinkList);
    }
    CMapDoodadDef* doodad = MapMemAllocDoodadDef();
    MapLinkChild(doodad, chunk, &chunk->doodadDefLinkList);
    doodad->flags       = CMapBaseObj::Flag_LightsDirty;
    doodad->lightFactor = 0.5f;
    MapGlobalLight()->light.m_dirIntensity = 0.8f;
    doodad->SetupLights();
    // Slot 0 belongs to the global light, so cached lights start at 1. With nine lights all the
    // remaining slots are on, and with three just slots 1 to 3.
    for (uint32_t d = 1; d < Gx_MaxLights; ++d)
      EXPECT_EQ(DeviceLightOn(d), d <= n) << d;
    CGxLight zero;
    GxLightGet(0, &zero);
    // The global light's 0.8 times the doodad's factor 0.5.
    EXPECT_FLOAT_EQ(zero.m_dirIntensity, 0.4f);
    EXPECT_EQ(doodad->flags & CMapBaseObj::Flag_LightsDirty, 0);
    FreeDoodad(doodad);
    for (CMapLight* l : lights)
      CMapLight::Destroy(l);
    MapMemFreeChunk(chunk);
  }
  // The global light is shared by the whole program, so its changed intensity must not reach the
  // next test.
  MapGlobalLight()->light = CGxLight();
}

TEST_F(MapDoodadDefLightTest, GroupLightingWithoutHitsGivesTheFullAmbient) {
  CMapObj*       mapObj = MapMemAllocMapObj();   // not loaded: every probe misses
  // Handing the map object to the fixture's list leaves its release to the fixture, which is why
  // the definition lets go of it at the end.
  m_loaded.push_back(mapObj);
  CMapObjDef*    def    = MapMemAllocMapObjDef();
  def->mapObj           = mapObj;
  CMapDoodadDef* doodad = MapMemAllocDoodadDef();
  for (float scale : {1.0f, 0.0f}) {   // a placement row shorter than 1e-6 casts nothing
    doodad->placementMat = NQuillan::C44Matrix();
    doodad->placementMat.Scale(scale);
    // Both colours are set anew in each pass, so the second cannot succeed on what the first left.
    // The odd directional value would show any write to it, since without a hit it has to stay as
    // it was.
    doodad->ambColor = CImVector(0u);
    doodad->dirColor = CImVector(0x11223344u);
    doodad->LightFromGroup(def, nullptr);
    EXPECT_EQ(doodad->ambColor.Packed(), 0xFFFFFF00u) << scale;
    EXPECT_EQ(doodad->dirColor.Packed(), 0x11223344u) << scale;
  }
  def->mapObj = nullptr;
  MapMemFreeDoodadDef(doodad);
  MapMemFreeMapObjDef(def);
}

TEST_F(MapDoodadDefLightTest, AGroupPlacesTheDoodadsOfItsSetsAndTheLightsOfTypeZero) {
  QmoFile file = QmoBuilding();
  file.lights[3].type = 1;
  CMapObj* mapObj = Load(QmoWrite(file).bytes);
  ASSERT_NE(mapObj, nullptr);
  ASSERT_TRUE(mapObj->IsLoaded());
  // Doodads and lights are made from the contents of the groups, so every group has to be in
  // before the placements are built.
  for (uint32_t i = 0; i < mapObj->GetGroupCount(); ++i)
    mapObj->WaitLoadGroup(i);
  std::vector<CMapObjDef*> defs;
  // Set 1 goes first, so defs[0] is placement 41 with doodad set 1 and defs[1] is placement 40
  // with set 0. The checks on defs[0] below depend on this order.
  for (uint32_t set : {1u, 0u}) {
    CMapObjDef* def = MapMemAllocMapObjDef();
    def->uniqueId   = 40 + set;
    def->doodadSet  = set;
    def->mapObj     = mapObj;
    def->mat        = NQuillan::C44Matrix();
    def->mat.Translate(C3Vector(100, 200, 0));
    // The inverse is not derived on its own here; whoever sets mat by hand has to set invMat with
    // it.
    def->invMat = def->mat.AffineInverse();
    defs.push_back(def);
    MapCreateMapObjDefGroups(mapObj, def);
    EXPECT_EQ(def->flags & CMapObjDef::Flag_Prepared, CMapObjDef::Flag_Prepared);
    // There is one slot for each light record of the building, including the one that makes no
    // light, so a slot's index stays the record's index.
    ASSERT_EQ(def->lights.Count(), 9u);
    for (CMapBaseObjLink* link = def->groupLinkList.Head(); link; link = def->groupLinkList.Next(link)) {
      CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(link->owner);
      CMapObjGroup*    g     = mapObj->GetGroup(group->groupIndex, 0);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(group->flags, group->groupIndex == 0 ? CMapObjDefGroup::Flag_Outdoor : CMapObjDefGroup::Flag_Indoor);
      EXPECT_NEAR(group->bbox.min.x, mapObj->GetGroupBounds(group->groupIndex).min.x + 100.0f, 1e-3f);
      // The group flags were compared exactly a few lines up, before these two calls. Afterwards
      // both bits of 0x60 must be set, the mark that the group's doodads and lights have been
      // made.
      MapCreateGroupDoodads(mapObj, g, def, group);
      MapCreateGroupLights(mapObj, g, def, group);
      EXPECT_EQ(group->flags & 0x60, 0x60);
    }
  }
  // Placement 41 (set 1, owner id 42): doodads 0 (set 0) and 1 (set 1), not 2 (in no set);
  // placement 40 (set 0, owner id 41): doodad 0 only.
  EXPECT_NE(MapFindDoodadDef(0, 42), nullptr);
  // The owner id is the placement's id plus one. That keeps it apart from owner 0, under which
  // doodads placed without a building are found.
  EXPECT_NE(MapFindDoodadDef(1, 42), nullptr);
  EXPECT_EQ(MapFindDoodadDef(2, 42), nullptr);
  EXPECT_NE(MapFindDoodadDef(0, 41), nullptr);
  EXPECT_EQ(MapFindDoodadDef(1, 41), nullptr);
  // Both placements show doodad 0 of the same building, yet each needs its own definition because
  // each stands somewhere else.
  EXPECT_NE(MapFindDoodadDef(0, 41), MapFindDoodadDef(0, 42));
  CMapDoodadDef* chair = MapFindDoodadDef(0, 42);
  EXPECT_STREQ(chair->modelName, "Props\\Chair.mdx");
  // The chair stands at (-2, 2) in the building, moved by the placement's (100, 200).
  EXPECT_NEAR(chair->position.x, 98.0f, 1e-4f);
  EXPECT_NEAR(chair->position.y, 202.0f, 1e-4f);
  EXPECT_EQ(chair->flags & CMapDoodadDef::Flag_LitByGroup, CMapDoodadDef::Flag_LitByGroup);   // the room
  // The type 1 record makes no light; the others are placed, bounded by their end radius.
  EXPECT_EQ(defs[0]->lights[3], nullptr);
  ASSERT_NE(defs[0]->lights[2], nullptr);
  EXPECT_FLOAT_EQ(defs[0]->lights[2]->sphereRadius, 7.0f);
  EXPECT_NEAR(defs[0]->lights[2]->light.m_position.x, 98.0f, 1e-4f);
  EXPECT_EQ(defs[0]->lights[2]->light.m_flags & 3u, 3u);
  // Moved at run time: the map object's box, its groups' boxes and their lights follow.
  MapPlaceMapObjDef(defs[0], C3Vector(300, 0, 0), 0.0f);
  // The light sits at x = -2 in the building, so moving the placement from 100 to 300 takes it
  // from 98 to 298.
  EXPECT_NEAR(defs[0]->lights[2]->light.m_position.x, 298.0f, 1e-3f);
  EXPECT_NEAR(defs[0]->bbox.min.x, mapObj->GetBounds().min.x + 300.0f, 1e-3f);
  CMapObjDefGroup* moved = static_cast<CMapObjDefGroup*>(defs[0]->groupLinkList.Head()->owner);
  EXPECT_NEAR(moved->bbox.max.x, mapObj->GetGroupBounds(moved->groupIndex).max.x + 300.0f, 1e-3f);
  // Everything back to the pools.
  for (CMapObjDef* def : defs) {
    // Freeing a link takes it off its list, so each loop reads the head again instead of stepping
    // from a link that is gone. The group pointer is fetched before its link is freed.
    while (CMapBaseObjLink* link = def->groupLinkList.Head()) {
      CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(link->owner);
      MapMemFreeLink(link);
      while (CMapBaseObjLink* l = group->doodadDefLinkList.Head())
        MapMemFreeLink(l);
      while (CMapBaseObjLink* l = group->lightLinkList.Head())
        MapMemFreeLink(l);
      MapMemFreeMapObjDefGroup(group);
    }
    for (uint32_t i = 0; i < def->lights.Count(); ++i)
      if (def->lights[i])
        CMapLight::Destroy(def->lights[i]);
    def->lights.Clear();
    // The building is still owned by the fixture, and both placements shared it, so the definition
    // drops its pointer before it returns to the pool.
    def->mapObj = nullptr;
    MapMemFreeMapObjDef(def);
  }
  // The doodads are freed last, after the links that tied them to their groups.
  while (CMapDoodadDef* d = MapDoodadDefList().Head())
    FreeDoodad(d);
}

TEST_F(MapDoodadDefLightTest, SnappingMovesTheBoxCornerOntoTheGrid) {
  CMapObj* mapObj = Load(QmoWrite(QmoBuilding()).bytes);
  ASSERT_NE(mapObj, nullptr);
  CMapObjDef* def = MapMemAllocMapObjDef();
  def->mapObj     = mapObj;
  // The building's box starts at (-20, -20): placed at x 30 its corner stands at 10.0.
  ASSERT_FLOAT_EQ(mapObj->GetBounds().min.x, -20.0f);
  C3Vector position(30.0f, 20.0f + 4.1666665f * 3, 7.0f);
  MapSnapObjectDef(def, &position, 0.0f);
  // The corner at 10.0 is 2.4 cells along. It goes on to the third grid line and not back to the
  // nearer second one at 8.33, so the position moves by 2.5, from 30 to 32.5.
  EXPECT_NEAR(position.x, 32.5f, 1e-4f);                  // onto 12.5 = 3 x 4.1666665
  EXPECT_NEAR(position.y, 20.0f + 4.1666665f * 3, 1e-3f);   // already on the grid
  // Snapping works on x and y; the height the caller gave is kept.
  EXPECT_FLOAT_EQ(position.z, 7.0f);
  def->mapObj = nullptr;
  MapMemFreeMapObjDef(def);
}

TEST_F(MapDoodadDefLightTest, RecreatingRemakesOnlyTheModelsThePlacementsMade) {
  MDLDATA cube;
  ASSERT_TRUE(MDLGenBuild("cube", &cube));
  std::vector<uint8_t> bytes = MDLTestBinary(cube);
  ASSERT_FALSE(bytes.empty());
  Put("World\\Tree.mdx", bytes);
  ModelInitialize();
  CMapDoodadDef* made = MapMemAllocDoodadDef();
  made->modelName     = "World\\Tree.mdx";
  made->hashListLink.Unlink();
  MapDoodadDefList().Link(made);
  // The last argument asks to wait for the model, so it can be checked on the next line.
  MapCreateDoodadModel(made, 1);
  ASSERT_NE(made->model, nullptr);
  // The world's doodad: its model is the world's, its first word may be an owner.
  MDLDATA other;
  ASSERT_TRUE(MDLGenBuild("cube", &other));
  CStatus status;
  MODELCREATEPARAMS params;
  params.flags            = 0x8000;
  HMODEL         worlds   = ModelCreate("World\\Tree.mdx", &params, &status);
  CMapDoodadDef* handed   = MapMemAllocDoodadDef();
  handed->model           = worlds;
  // This pointer stands for an owner and is no string. Recreation must tell the two kinds of
  // doodad apart before it uses the word as a file name.
  handed->nameOrOwner     = &status;
  MapDoodadDefList().Link(handed);
  HMODEL before = HandleDuplicate(made->model);   // kept alive: the new model is another object
  MapRecreateDoodadModels();
  ASSERT_NE(made->model, nullptr);
  EXPECT_NE(made->model, before);
  HandleClose(before);
  EXPECT_EQ(handed->model, worlds);
  EXPECT_EQ(g_mapLoadSynchronous, 1);   // the fixture's, restored
  // The two handles still held are closed and cleared here, before the records return to the pool
  // and before the model system is shut down.
  for (CMapDoodadDef* d : {made, handed}) {
    HandleClose(d->model);
    d->model = nullptr;
    MapMemFreeDoodadDef(d);
  }
  ModelDestroy();
}

TEST_F(MapDoodadDefLightTest, RunTimePlacementsTakeTheNextIdsAndKeepTheirModelName) {
  Put("World\\B.qmo", QmoWrite(QmoBuilding()).bytes);
  MDLDATA cube;
  ASSERT_TRUE(MDLGenBuild("cube", &cube));
  Put("World\\Tree.mdx", MDLTestBinary(cube));
  ModelInitialize();
  const float quarter = 1.5707964f;
  // Run-time ids count down from here, and buildings and doodads draw on the same counter: -2 for
  // the building, -3 and -4 for the doodads, which leaves -5 as the next.
  CMap::nextUniqueId  = -2;
  CMapObjDef* building = MapCreateMapObjDef("World\\B.qmo", C3Vector(100, 200, 5), quarter, 1);
  // The name lives in a string of the test's own so that its characters can be overwritten later.
  std::string name     = "World\\Tree.mdx";
  CMapDoodadDef* tree  = MapCreateDoodadDef(name.c_str(), C3Vector(10, 20, 30), quarter, 1);
  CMapDoodadDef* bush  = MapCreateDoodadDef(name.c_str(), C3Vector(), 0.0f, 1);
  ASSERT_TRUE(building && tree && bush);
  EXPECT_EQ((int32_t)building->uniqueId, -2);
  EXPECT_EQ(tree->uniqueId, -3);
  EXPECT_EQ(bush->uniqueId, -4);
  EXPECT_EQ(CMap::nextUniqueId, -5);
  EXPECT_EQ(MapFindMapObjDef(-2), building);
  EXPECT_EQ(MapFindDoodadDef(-3, 0), tree);

  // A quarter turn about z and no more (x goes to y), scale 1, lights to choose.
  C3Vector x = C3Vector(1, 0, 0) * tree->mat;
  // (1, 0, 0) turns to (0, 1, 0) and is moved by (10, 20, 30), giving (10, 21, 30). Placements
  // read from a map file get a further 180 degrees, which must not be added here.
  EXPECT_NEAR(x.x, 10.0f, 1e-5f);
  EXPECT_NEAR(x.y, 21.0f, 1e-5f);
  EXPECT_NEAR(x.z, 30.0f, 1e-5f);
  EXPECT_EQ(tree->flags & CMapBaseObj::Flag_LightsDirty, CMapBaseObj::Flag_LightsDirty);
  EXPECT_FLOAT_EQ(tree->scale, 1.0f);
  EXPECT_NE(tree->model, nullptr);
  EXPECT_EQ(tree->flags & CMapDoodadDef::Flag_ModelBounds, CMapDoodadDef::Flag_ModelBounds);

  // The loaded building's box under its matrix, which the inverse undoes.
  ASSERT_NE(building->mapObj, nullptr);
  ASSERT_TRUE(building->mapObj->IsLoaded());
  NQuillan::CAaBox box = building->mapObj->GetBounds().TransformedBy(building->mat);
  // The boxes are compared exactly because both sides are the same transform of the same bounds.
  EXPECT_EQ(building->bbox.min, box.min);
  EXPECT_EQ(building->bbox.max, box.max);
  C3Vector back = (C3Vector(1, 2, 3) * building->mat) * building->invMat;
  EXPECT_NEAR(back.x, 1.0f, 1e-3f);
  EXPECT_NEAR(back.y, 2.0f, 1e-3f);

  // The caller's name may go: recreating the models finds the file by the doodad's own copy.
  name.assign(name.size(), 'x');
  EXPECT_STREQ(tree->modelName, "World\\Tree.mdx");
  HMODEL before = HandleDuplicate(tree->model);
  MapRecreateDoodadModels();
  ASSERT_NE(tree->model, nullptr);
  EXPECT_NE(tree->model, before);
  HandleClose(before);

  for (CMapDoodadDef* d : {tree, bush})
    MapPurgeDoodadDef(d);
  // The pooled record comes back for the next building without the name the last one had.
  building->cachedName = "Old Hall";
  MapPurgeMapObjDef(building);
  std::vector<CMapObjDef*> made;
  // The order in which the pool hands out records is not assumed. Buildings are made until the
  // purged record turns up again, for at most 256 tries.
  for (int i = 0; i < 256 && (made.empty() || made.back() != building); ++i) {
    made.push_back(MapCreateMapObjDef("World\\B.qmo", C3Vector(), 0.0f, 1));
    ASSERT_NE(made.back(), nullptr);
    EXPECT_EQ(made.back()->cachedName, nullptr);
  }
  // Without this the null names above would prove little, since the record that once held a name
  // might not have come back at all.
  EXPECT_EQ(made.back(), building);
  for (CMapObjDef* d : made)
    MapPurgeMapObjDef(d);
  EXPECT_EQ(MapDoodadDefList().Head(), nullptr);
  EXPECT_EQ(MapMapObjDefList().Head(), nullptr);
  ModelDestroy();
}

TEST_F(MapDoodadDefLightTest, RunTimePlacementsRefuseATakenIdAndANullName) {
  Put("World\\B.qmo", QmoWrite(QmoBuilding()).bytes);
  MDLDATA cube;
  ASSERT_TRUE(MDLGenBuild("cube", &cube));
  Put("World\\Tree.mdx", MDLTestBinary(cube));
  ModelInitialize();
  CMap::nextUniqueId    = -2;
  CMapObjDef*    building = MapCreateMapObjDef("World\\B.qmo", C3Vector(), 0.0f, 1);
  CMapDoodadDef* tree     = MapCreateDoodadDef("World\\Tree.mdx", C3Vector(), 0.0f, 1);
  ASSERT_TRUE(building && tree);
  struct Row {
    // The first two rows set the counter back to an id that is in use, -2 for the building and -3
    // for the tree. The other two use the free id -9, so the missing name is the one thing left to
    // refuse.
    int32_t     next;
    bool        mapObj;
    const char* name;
    const char* report;
  } rows[] = {
      {-2, true, "World\\B.qmo", "mapObjDef == 0"},
      {-3, false, "World\\Tree.mdx", "doodadDef == 0"},
      {-9, true, nullptr, "fileName"},
      {-9, false, nullptr, "fileName"},
  };
  for (const Row& r : rows) {
    ContinuingReports reports;
    CMap::nextUniqueId = r.next;
    // Both creators return types derived from CMapBaseObj. The casts give the two branches one
    // common type, as the conditional operator needs.
    CMapBaseObj* made  = r.mapObj ? (CMapBaseObj*)MapCreateMapObjDef(r.name, C3Vector(), 0.0f, 1)
                                  : (CMapBaseObj*)MapCreateDoodadDef(r.name, C3Vector(), 0.0f, 1);
    EXPECT_EQ(made, nullptr) << r.report;
    ASSERT_EQ(reports.Reports().size(), 1u) << r.report;
    EXPECT_EQ(reports.Reports()[0].text, r.report);
  }
  {
    // A building whose file does not read is a definition without its building, and no report.
    ContinuingReports reports;
    CMap::nextUniqueId    = -20;
    CMapObjDef* missing   = MapCreateMapObjDef("World\\Missing.qmo", C3Vector(1, 2, 3), 0.0f, 1);
    ASSERT_NE(missing, nullptr);
    // Callers therefore have to check mapObj as well as the returned definition. Purging has to
    // cope with such a definition too.
    EXPECT_EQ(missing->mapObj, nullptr);
    EXPECT_TRUE(reports.Reports().empty());
    MapPurgeMapObjDef(missing);
  }
  // The first two stay the only definitions of their ids.
  EXPECT_EQ(MapFindMapObjDef(-2), building);
  EXPECT_EQ(MapFindDoodadDef(-3, 0), tree);
  // The tree is the sole doodad in the list, so the refused calls left no half-made definition
  // behind.
  EXPECT_EQ(MapDoodadDefList().Next(MapDoodadDefList().Head()), nullptr);
  MapPurgeDoodadDef(tree);
  MapPurgeMapObjDef(building);
  ModelDestroy();
}
