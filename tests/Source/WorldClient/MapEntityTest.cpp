// Map entities: placement in the one-room building, the light fade, the group's fog at the entity
// and the map-object accessors.
#include "MapFileFixture.h"
#include "MapObjFixture.h"

#include "WorldClient/DayNight.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapPrepare.h"

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// Holds at most one placed building at a time, plus the entities a test makes. The fixture owns
// them all, so a test that calls Place or Entity frees nothing itself.
class MapEntityTest : public MapObjTest {
protected:
  void TearDown() override {
    // The placement points at the map object that Load returned, so it goes before the base class
    // tears down.
    Unplace();
    MapObjTest::TearDown();
  }

  // Also called between table cases. It leaves every member empty, so the second call from
  // TearDown finds nothing to free.
  void Unplace() {
    for (CMapEntity* e : m_entities) {
      // A placed entity sits in its group's link list, so its links are cut before its memory
      // goes, and entities go before the groups.
      MapUnlinkFromParents(e);
      MapMemFreeEntity(e);
    }
    // Null when a test makes entities without a building.
    if (m_def) {
      MapMapObjDefList().Unlink(m_def);
      for (CMapObjDefGroup* g : m_groups) {
        MapUnlinkFromParents(g);
        MapMemFreeMapObjDefGroup(g);
      }
      MapMemFreeMapObjDef(m_def);
    }
    m_def = nullptr;
    m_groups.clear();
    m_entities.clear();
  }

  // The building placed at `offset` with instances of both groups, in the map's placement list.
  CMapObjDef* Place(const QmoFile& file, const C3Vector& offset = C3Vector(0, 0, 0)) {
    // A failed load gives null here, which the tests catch with ASSERT_NE before they use
    // m_groups.
    CMapObj* m = Load(QmoWrite(file).bytes);
    if (!m)
      return nullptr;
    m_def         = MapMemAllocMapObjDef();
    m_def->mapObj = m;
    m_def->mat    = C44Matrix();
    // The placement only moves the building, so negating the offset is enough for the inverse.
    // With offset (100, 0, 0) the world point (100, 0, 1) becomes (0, 0, 1) in the building.
    m_def->mat.d0 = offset.x, m_def->mat.d1 = offset.y, m_def->mat.d2 = offset.z;
    m_def->invMat = C44Matrix();
    m_def->invMat.d0 = -offset.x, m_def->invMat.d1 = -offset.y, m_def->invMat.d2 = -offset.z;
    m_def->bbox = NQuillan::CAaBox(C3Vector(-20, -20, -1) + offset, C3Vector(20, 20, 8) + offset);
    // Group 0 is the slab and group 1 the room above it. They are pushed in index order, so
    // m_groups[1] is always the room of the current building.
    for (uint32_t g = 0; g < 2; ++g) {
      CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
      group->groupIndex      = g;
      group->bbox            = m->GetGroupBounds(g);
      // Group bounds come in the building's own space. Adding the offset to both corners is right
      // only while the placement has no rotation.
      group->bbox.min += offset;
      group->bbox.max += offset;
      MapLinkChild(group, m_def, &m_def->groupLinkList);
      m_groups.push_back(group);
    }
    MapMapObjDefList().Link(m_def);
    return m_def;
  }

  // The entity starts without links; a test calls Place or Update, or fills in the fields by hand.
  CMapEntity* Entity(const C3Vector& position) {
    CMapEntity* e = MapMemAllocEntity();
    e->position   = position;
    m_entities.push_back(e);
    return e;
  }

  CMapObjDef*                   m_def = nullptr;
  std::vector<CMapObjDefGroup*> m_groups;
  std::vector<CMapEntity*>      m_entities;
};

}  // namespace

TEST_F(MapEntityTest, PlacedOnTheRoomFloorItIsInsideAndLitByTheGroup) {
  ASSERT_NE(Place(QmoBuilding(), C3Vector(100, 0, 0)), nullptr);
  CMapEntity* e = Entity(C3Vector(100, 0, 1));
  e->Place();
  ASSERT_NE(e->parentLinkList.Head(), nullptr);
  EXPECT_EQ(e->parentLinkList.Head()->parent, m_groups[1]);   // the floor, not the slab below it
  // A link is seen from both ends: the entity's list names the parent, the group's list names the
  // owner.
  EXPECT_EQ(m_groups[1]->entityLinkList.Head()->owner, e);
  EXPECT_TRUE(e->entityFlags & CMapEntity::Flag_InMapObj);
  EXPECT_TRUE(e->flags & CMapEntity::Flag_LitByGroup);
  EXPECT_FALSE(e->flags & CMapEntity::Flag_LitOutdoors);
  EXPECT_TRUE(e->flags & CMapBaseObj::Flag_LightsDirty);
  EXPECT_FLOAT_EQ(e->fadeTarget, 1.0f);
  // The red lightmap: diffuse raised to a channel of 168 at least, ambient at most 96.
  EXPECT_GE(std::max({e->diffuseColor.r, e->diffuseColor.g, e->diffuseColor.b}), 168);
  // The ambient is checked in targetColor because lightColor only moves toward it, in Update.
  EXPECT_LE(std::max({e->targetColor[0], e->targetColor[1], e->targetColor[2]}), 96);
  const char* file = nullptr;
  EXPECT_TRUE(e->GetMapObjFileName(&file));

  // Placed again off the building: no links, nothing inside, no liquid.
  e->position = C3Vector(-5000, 0, 1);
  // Nothing is unlinked by hand first, so Place itself has to drop the link to the room.
  e->Place();
  EXPECT_EQ(e->parentLinkList.Head(), nullptr);
  EXPECT_EQ(m_groups[1]->entityLinkList.Head(), nullptr);
  EXPECT_FALSE(e->entityFlags & (CMapEntity::Flag_InMapObj | CMapEntity::Flag_LiquidValid));
  EXPECT_FALSE(e->GetMapObjFileName(&file));
}

TEST_F(MapEntityTest, GroupFlagsDecideInsideAndLighting) {
  struct Case {
    const char* name;
    uint32_t    extraFlags;
    bool        inside, litByGroup;
  } cases[] = {
      {"room", 0, true, true},
      {"lit from outside", SMOGROUP_EXTLIT, true, false},
      {"exterior", SMOGROUP_EXTERIOR, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QmoFile f = QmoBuilding();
    // The flag is set before the building is written, so it reaches the group through the file and
    // the loader.
    f.groups[1].flags |= c.extraFlags;
    ASSERT_NE(Place(f), nullptr);
    CMapEntity* e = Entity(C3Vector(0, 0, 1));
    e->Place();
    ASSERT_NE(e->parentLinkList.Head(), nullptr);
    // An exterior group is still the parent; only the inside and lighting bits differ.
    EXPECT_EQ(e->parentLinkList.Head()->parent, m_groups[1]);
    EXPECT_EQ((e->entityFlags & CMapEntity::Flag_InMapObj) != 0, c.inside);
    EXPECT_EQ((e->flags & CMapEntity::Flag_LitByGroup) != 0, c.litByGroup);
    // Exactly one of the two lighting bits is set in each case.
    EXPECT_EQ((e->flags & CMapEntity::Flag_LitOutdoors) != 0, !c.litByGroup);
    // Without this, m_groups[1] would still be the first case's room, since Place appends to the
    // list.
    Unplace();
  }
}

TEST_F(MapEntityTest, DoodadsLinkToTheGroupsDoodadList) {
  ASSERT_NE(Place(QmoBuilding()), nullptr);
  CMapDoodadDef* d = MapMemAllocDoodadDef();
  d->position      = C3Vector(0, 0, 1);
  // LinkBelow chooses the list by the kind of object, so the doodad must not turn up among the
  // group's entities.
  CMapEntity::LinkBelow(d);
  ASSERT_NE(m_groups[1]->doodadDefLinkList.Head(), nullptr);
  EXPECT_EQ(m_groups[1]->doodadDefLinkList.Head()->owner, d);
  EXPECT_EQ(m_groups[1]->entityLinkList.Head(), nullptr);
  EXPECT_TRUE(d->flags & CMapDoodadDef::Flag_LitByGroup);
  // The doodad is not in m_entities, so it is unlinked and freed here, before TearDown frees the
  // group it hangs on.
  MapUnlinkFromParents(d);
  MapMemFreeDoodadDef(d);
}

TEST_F(MapEntityTest, LiquidStatusFromTheRoomsLiquidInWorldSpace) {
  ASSERT_NE(Place(QmoBuilding(), C3Vector(0, 0, 10)), nullptr);
  // Tile 0 of the room's liquid (x 0.83 .. 5, y -5 .. -0.83), surface near 1 in the map object.
  CMapEntity* e = Entity(C3Vector(4.5f, -4.5f, 10.5f));
  e->Place();
  ASSERT_TRUE(e->entityFlags & CMapEntity::Flag_InMapObj);
  EXPECT_TRUE(e->entityFlags & CMapEntity::Flag_LiquidValid);
  // The level is reported in world space: about 1 in the building plus the offset of 10.
  EXPECT_NEAR(e->liquidLevel, 11.0f, 0.5f);
  // Where the room has no liquid tile the status is cleared.
  e->position = C3Vector(-5, 5, 10.5f);
  e->Place();
  EXPECT_TRUE(e->entityFlags & CMapEntity::Flag_InMapObj);
  EXPECT_FALSE(e->entityFlags & CMapEntity::Flag_LiquidValid);
}

TEST_F(MapEntityTest, UpdateFadesColourAndFactorTowardTheTargets) {
  CMapEntity* e = Entity(C3Vector(1e7f, 1e7f, 1e7f));
  struct Case {
    float   dt;
    uint8_t from, to, expect;
  } cases[] = {
      {0.0001f, 10, 20, 11},    // dt * 510 < 1 still moves by 1
      {0.1f, 10, 200, 61},      // 51 a frame
      {0.1f, 200, 180, 180},    // stops at the target
      {0.1f, 100, 10, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    CWorld::frameSeconds = c.dt;
    for (int i = 0; i < 3; ++i)
      e->lightColor[i] = c.from, e->targetColor[i] = c.to;
    e->fade       = 1.0f;
    e->fadeTarget = 0.5f;
    e->Update();
    EXPECT_EQ(e->lightColor[0], c.expect);
    EXPECT_EQ(e->lightColor[2], c.expect);
    // The factor falls by 3.3333333 a second: 0.1 s takes it from 1 to about 0.667, and the floor
    // of 0.5 would need 0.15 s.
    EXPECT_FLOAT_EQ(e->fade, std::max(0.5f, 1.0f - 3.3333333f * c.dt));
  }
  // Settled outdoors: both colours become the day's entity colour.
  DayNightGetInfo()->entityColor = CImVector(0xFF405060u);
  // Settled means that lightColor equals targetColor.
  for (int i = 0; i < 3; ++i)
    e->lightColor[i] = e->targetColor[i] = 7;
  e->Update();
  // The frame time is still 0.1 s, so a fade step would reach only 7 + 51 = 58. Getting 0x40,
  // which is 64, shows the colour is set at once.
  EXPECT_EQ(e->lightColor[0], 0x40);
  EXPECT_EQ(e->lightColor[2], 0x60);
  // Settled inside a map object the colours stay.
  e->entityFlags = CMapEntity::Flag_InMapObj;
  for (int i = 0; i < 3; ++i)
    e->lightColor[i] = e->targetColor[i] = 7;
  e->Update();
  EXPECT_EQ(e->lightColor[0], 7);
}

TEST_F(MapEntityTest, UnplacedEntityUpdatedEveryFrameStaysUnlinked) {
  CMapEntity* e = Entity(C3Vector(1e7f, 1e7f, 1e7f));
  CWorld::frameSeconds = 0.016f;
  for (int frame = 0; frame < 5; ++frame)
    e->Update();
  EXPECT_EQ(e->parentLinkList.Head(), nullptr);
  EXPECT_FALSE(e->entityFlags & (CMapEntity::Flag_InShadow | CMapEntity::Flag_LiquidValid));
  EXPECT_FLOAT_EQ(e->fadeTarget, 1.0f);
}

TEST_F(MapEntityTest, GroupFogAtTheEntity) {
  // Fog 1 of the building: centre (0, 0, 4), start radius 5, end radius 20, ends 100 and 30.
  struct Case {
    const char* name;
    uint32_t    fogCount;
    uint32_t    fogFlags;
    C3Vector    at;
    bool        answer;
    float       end0, end1, strength;
  } cases[] = {
      {"one fog", 1, 0, C3Vector(0, 0, 4), false, 0, 0, 0},
      {"inside the start radius", 2, 0, C3Vector(0, 0, 6), true, 100, 30, 1},
      {"half way to the end", 2, 0, C3Vector(12.5f, 0, 4), true, 50, 15, 1},
      {"beyond the end", 2, 0, C3Vector(0, 0, 30), true, 0, 0, 1},
      {"separate fog sets the strength only", 2, 1, C3Vector(12.5f, 0, 4), true, 0, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QmoFile f = QmoBuilding();
    f.fogs.resize(c.fogCount);
    // With a single fog left, the group's index must point at fog 0, as fog 1 is gone.
    if (c.fogCount < 2)
      f.groups[1].fogs[0] = 0;
    else
      f.fogs[1].flags = c.fogFlags;
    ASSERT_NE(Place(f), nullptr);
    CMapEntity* e     = Entity(c.at);
    // Set by hand instead of through Place, so the fog can be asked for at points well above the
    // building, such as z 30.
    e->entityFlags    = CMapEntity::Flag_InMapObj;
    e->mapObjDef      = m_def;
    e->mapObjDefGroup = m_groups[1];
    // Half way is distance 12.5: (20 - 12.5) / (20 - 5) = 0.5, so the ends become 50 and 15. The
    // separate fog leaves these zeroed ends alone and returns 0.5 as strength.
    SMOFogSetting fogs[2] = {};
    float         strength = -1.0f;
    EXPECT_EQ(e->QueryMapObjFog(fogs, &strength), c.answer);
    if (c.answer) {
      EXPECT_FLOAT_EQ(fogs[0].end, c.end0);
      EXPECT_FLOAT_EQ(fogs[1].end, c.end1);
      EXPECT_FLOAT_EQ(strength, c.strength);
    }
    Unplace();
  }
}

TEST_F(MapEntityTest, TransformsAreCopiedExactly) {
  ASSERT_NE(Place(QmoBuilding(), C3Vector(100, 200, 3)), nullptr);
  // The two matrices are deliberately not inverses of each other, so computing one from the other
  // would fail. The loop relies on sixteen floats lying in a row from a0.
  for (int i = 0; i < 16; ++i) {
    (&m_def->mat.a0)[i]    = 1.0f + (float)i * 0.5f;
    (&m_def->invMat.a0)[i] = -2.0f - (float)i * 0.25f;
  }
  CMapEntity* e     = Entity(C3Vector(0, 0, 0));
  e->entityFlags    = CMapEntity::Flag_InMapObj;
  e->mapObjDef      = m_def;
  e->mapObjDefGroup = m_groups[1];
  C44Matrix placement, inverse;
  EXPECT_TRUE(CWorld::GetEntityMapObjTransforms(e, &placement, &inverse));
  EXPECT_EQ(memcmp(&placement, &m_def->mat, sizeof(C44Matrix)), 0);
  EXPECT_EQ(memcmp(&inverse, &m_def->invMat, sizeof(C44Matrix)), 0);
  // The placement pointer may be null when only the inverse is wanted.
  EXPECT_TRUE(CWorld::GetEntityMapObjTransforms(e, nullptr, &inverse));
}

// ---- on the sample terrain ---------------------------------------------------------------------
namespace {

class MapEntityTerrainTest : public MapFileTest {
protected:
  void SetUp() override {
    MapFileTest::SetUp();
    // An ASSERT inside LoadSampleMap only returns from that function; the wrapper makes its
    // failure end SetUp too.
    ASSERT_NO_FATAL_FAILURE(LoadSampleMap());
  }
  void TearDown() override {
    for (CMapEntity* e : m_entities) {
      MapUnlinkFromParents(e);
      MapMemFreeEntity(e);
    }
    // The entities are unlinked from the chunks before the unload, and the unload comes before the
    // base TearDown, which clears bActive.
    if (CMap::bActive)
      MapUnload();
    MapFileTest::TearDown();
  }
  CMapEntity* Entity(const C3Vector& position) {
    CMapEntity* e = MapMemAllocEntity();
    e->position   = position;
    m_entities.push_back(e);
    return e;
  }
  std::vector<CMapEntity*> m_entities;
};

}  // namespace

TEST_F(MapEntityTerrainTest, OnTheGroundItLinksToTheChunkAndTakesItsShadow) {
  ASSERT_TRUE(CMap::bActive);
  float       ground = CMap::GetHeight(10.0f, 10.0f);
  CMapEntity* e      = Entity(C3Vector(10.0f, 10.0f, ground + 1.0f));
  e->Place();
  CMapChunk* chunk = CMap::ChunkAt(10.0f, 10.0f);
  ASSERT_NE(chunk, nullptr);
  ASSERT_NE(e->parentLinkList.Head(), nullptr);
  EXPECT_EQ(e->parentLinkList.Head()->parent, chunk);
  EXPECT_TRUE(e->flags & CMapEntity::Flag_LitOutdoors);
  EXPECT_FALSE(e->entityFlags & CMapEntity::Flag_InMapObj);
  // The expected shadow comes from the map's own query, so the check holds whether or not the
  // sample is shaded here.
  bool shaded = CMap::IsInShadow(e->position);
  EXPECT_EQ((e->entityFlags & CMapEntity::Flag_InShadow) != 0, shaded);
  EXPECT_FLOAT_EQ(e->fadeTarget, shaded ? 0.5f : 1.0f);
  // In the chunk's shadow everywhere: target 0.5 and the shadow bit.
  for (uint32_t& row : chunk->shadowBits)
    row = 0xFFFFFFFFu;
  e->Place();
  EXPECT_TRUE(e->entityFlags & CMapEntity::Flag_InShadow);
  EXPECT_FLOAT_EQ(e->fadeTarget, 0.5f);
  // More than 1760 below the start there is nothing to stand on.
  e->position.z = ground + 2000.0f;
  e->Place();
  // The link to the chunk from the earlier Place is gone as well.
  EXPECT_EQ(e->parentLinkList.Head(), nullptr);
}
