// The area list over a small AreaTable.dbc: the index with its first-record rule and inherited
// values, names, the flag test, and the outdoor updates with their interface texts, sounds and
// the zone message the test peer receives; indoors, the groups of the one-room building through
// the map-object area table.
#include "WorldClient/AreaList.h"

#include "../QorServices/ServicesFixture.h"
#include "DB/DBClient/ClientDB.h"
#include "Source/DB/DBTestFiles.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "Common/MapDefs.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "WorldFixture.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "YFile2.h"
#include "tools/qmo-writer/QmoWrite.h"

#include <algorithm>
#include <filesystem>

using NQuillan::C3Vector;

namespace {
constexpr uint32_t ZONE = 1, SUB = 2, LONE = 5;
uint32_t Area(uint32_t zone, uint32_t sub) { return zone << 16 | sub; }
}  // namespace

// One resident chunk under every point of the tests, whose area id a test sets.
class GroundUnderTheOrigin {
public:
  GroundUnderTheOrigin() {
    int32_t row = MapChunkIndex(MapCoord(0.0f)), column = MapChunkIndex(MapCoord(0.0f));
    m_areaIndex = (uint32_t)(row / 16) * 64 + (uint32_t)(column / 16);
    m_chunkIndex = (uint32_t)(row % 16) * 16 + (uint32_t)(column % 16);
    m_area  = MapMemAllocArea();
    m_chunk = MapMemAllocChunk();
    m_area->chunkTable[m_chunkIndex] = m_chunk;
    CMap::areaTable[m_areaIndex]     = m_area;
    CMap::bActive                    = true;
  }
  ~GroundUnderTheOrigin() {
    CMap::bActive                    = false;
    CMap::areaTable[m_areaIndex]     = nullptr;
    m_area->chunkTable[m_chunkIndex] = nullptr;
    MapMemFreeChunk(m_chunk);
    MapMemFreeArea(m_area);
  }
  void SetAreaId(uint32_t id) { m_chunk->areaId = id; }

private:
  uint32_t   m_areaIndex, m_chunkIndex;
  CMapArea*  m_area;
  CMapChunk* m_chunk;
};

class AreaListTest : public ServicesTest {
protected:
  AreaListTest() {
    // A zone, its subzone without music of its own, a second record of the subzone's key, and a
    // zone with no parent and no values.
    DbcWriter areas = TableWriter("AreaTable.dbc");
    areas.AddRow().Int("ID", 10).Int("AreaNumber", Area(ZONE, 0)).Int("ZoneMusic", 7).Int("AmbienceID", 0, 3)
        .Int("SoundProviderPref", 0, 4).String("AreaName", "Zone");
    areas.AddRow().Int("ID", 11).Int("AreaNumber", Area(ZONE, SUB)).Int("Flags", 1).Int("IntroSound", 9)
        .Int("IntroPriority", 2).String("AreaName", "Sub");
    areas.AddRow().Int("ID", 12).Int("AreaNumber", Area(ZONE, SUB)).Int("ZoneMusic", 99).String("AreaName", "Dup");
    areas.AddRow().Int("ID", 13).Int("AreaNumber", Area(LONE, 0)).String("AreaName", "Lone");
    m_tables.Put("AreaTable.dbc", areas.Build());
    g_areaTableDB.Load();
    MapMemInitialize();
    m_ground     = new GroundUnderTheOrigin;
    AreaListInitialize();
  }
  ~AreaListTest() override {
    AreaListShutdown();
    delete m_ground;
    g_areaTableDB.Unload();
  }

  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : StandinCalls())
      if (c.compare(0, prefix.size(), prefix) == 0)
        out.push_back(c);
    return out;
  }

  DBFilesDir            m_tables;
  GroundUnderTheOrigin* m_ground = nullptr;
};

TEST_F(AreaListTest, TheFirstRecordOfAKeyWinsAndSubzonesInheritTheirZonesValues) {
  EXPECT_EQ(AreaListSlotCount(), 4u);
  const AREAHASHOBJECT* sub = AreaListFind(0, ZONE, SUB);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->rec->m_ID, 11);
  EXPECT_EQ(sub->values[AREAV_ZONEMUSIC], 7);
  EXPECT_EQ(sub->values[AREAV_AMBIENCE1], 3);
  EXPECT_EQ(sub->values[AREAV_PREF1], 4);
  EXPECT_EQ(sub->values[AREAV_INTROSOUND], 9);   // not inherited, its own
  const AREAHASHOBJECT* lone = AreaListFind(0, LONE, 0);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->parent, nullptr);
  EXPECT_EQ(lone->values[AREAV_ZONEMUSIC], 0);
  EXPECT_EQ(AreaListFind(0, 3, 0), nullptr);
  EXPECT_EQ(AreaListFind(1, ZONE, 0), nullptr);   // another map
}

TEST_F(AreaListTest, NamesJoinTheSubzoneAndItsZone) {
  char buffer[64];
  struct Row {
    uint32_t    zone, sub;
    bool        withZone;
    size_t      size;
    bool        found;
    const char* name;
  } rows[] = {
      {ZONE, SUB, true, sizeof buffer, true, "Sub, Zone"},
      {ZONE, SUB, false, sizeof buffer, true, "Sub"},
      {ZONE, 0, true, sizeof buffer, true, "Zone"},
      {ZONE, SUB, true, 6, true, "Sub, "},   // cut to the buffer, terminated
      {3, 0, true, sizeof buffer, false, ""},
  };
  for (const Row& row : rows) {
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(AreaListGetAreaName(0, (int32_t)row.zone, (int32_t)row.sub, buffer, row.size, row.withZone), row.found);
    EXPECT_STREQ(buffer, row.name);
  }
  EXPECT_FALSE(AreaListGetAreaName(0, ZONE, 0, nullptr, 8, true));
  EXPECT_FALSE(AreaListGetAreaName(0, ZONE, 0, buffer, 0, true));
}

TEST_F(AreaListTest, OutdoorUpdatesTellTheServerOncePerArea) {
  ConnectAndLogin();
  CMapEntity* player = MapMemAllocEntity();
  const C3Vector here(1, 2, 3);
  m_ground->SetAreaId(Area(ZONE, SUB));
  m_peer.ClearLog();
  AreaListUpdate(here, 0, player);
  AreaListUpdate(here, 0, player);   // standing still
  ASSERT_TRUE(m_peer.WaitForCount(MSG_ZONEUPDATE, 1, 2000));
  EXPECT_EQ(Calls("CGGameUI::SetZoneText"), (std::vector<std::string>{"CGGameUI::SetZoneText(10, \"Zone\", \"Sub\")"}));
  EXPECT_EQ(Calls("CGGameUI::SetMinimapZoneText"), (std::vector<std::string>{"CGGameUI::SetMinimapZoneText(\"Sub\")"}));
  EXPECT_EQ(Calls("SoundInterfaceSetZoneMusic"), (std::vector<std::string>{"SoundInterfaceSetZoneMusic(7)"}));
  EXPECT_EQ(Calls("SoundInterfaceSetReverbPresets"),
            (std::vector<std::string>{"SoundInterfaceSetReverbPresets(4, 0, 2000)"}));
  EXPECT_EQ(Calls("SoundInterfacePlayZoneIntro"), (std::vector<std::string>{"SoundInterfacePlayZoneIntro(9, 2)"}));
  EXPECT_EQ(Calls("SoundDebugRegisterChunkCommands"),
            (std::vector<std::string>{"SoundDebugRegisterChunkCommands(0, 0)"}));
  // Into the zone itself: a second message, the zone's text alone.
  StandinCalls().clear();
  m_ground->SetAreaId(Area(ZONE, 0));
  AreaListUpdate(here, 0, player);
  ASSERT_TRUE(m_peer.WaitForCount(MSG_ZONEUPDATE, 2, 2000));
  EXPECT_EQ(Calls("CGGameUI::SetZoneText"), (std::vector<std::string>{"CGGameUI::SetZoneText(10, \"Zone\", \"(null)\")"}));
  EXPECT_EQ(Calls("CGGameUI::SetMinimapZoneText"), (std::vector<std::string>{"CGGameUI::SetMinimapZoneText(\"Zone\")"}));
  // An unknown area: no message, no texts, the default outdoor sounds.
  StandinCalls().clear();
  m_ground->SetAreaId(Area(3, 0));
  AreaListUpdate(here, 0, player);
  EXPECT_EQ(Calls("SoundInterfaceSetZoneMusic"), (std::vector<std::string>{"SoundInterfaceSetZoneMusic(0)"}));
  EXPECT_EQ(Calls("SoundInterfaceSetDefaultReverb"),
            (std::vector<std::string>{"SoundInterfaceSetDefaultReverb(0)"}));
  EXPECT_EQ(Calls("CGGameUI::SetZoneText"), (std::vector<std::string>{"CGGameUI::SetZoneText(0, \"(null)\", \"(null)\")"}));
  // Indoors nothing goes to the server.
  player->entityFlags |= CMapEntity::Flag_InMapObj;
  AreaListUpdate(here, 0, player);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(m_peer.Count(MSG_ZONEUPDATE), 2u);
  EXPECT_EQ(Calls("SoundDebugRegisterChunkCommands").back(), "SoundDebugRegisterChunkCommands(1, 0)");
  player->entityFlags &= ~CMapEntity::Flag_InMapObj;
  MapMemFreeEntity(player);
}

TEST_F(AreaListTest, TheAreaFlagComesFromTheAreaOrItsZone) {
  CMapEntity* player = MapMemAllocEntity();
  player->entityFlags &= ~CMapEntity::Flag_InMapObj;
  struct Row {
    uint32_t area;
    bool     flag;
  } rows[] = {{Area(ZONE, SUB), true}, {Area(ZONE, 0), false}, {Area(3, 0), false}};
  for (const Row& row : rows) {
    m_ground->SetAreaId(row.area);
    EXPECT_EQ(AreaListTestAreaFlag(player, 0, C3Vector(0, 0, 0)), row.flag) << row.area;
  }
  EXPECT_DEATH(AreaListUpdate(C3Vector(0, 0, 0), 0, nullptr), "worldObject");
  MapMemFreeEntity(player);
}

// The one-room building placed at the origin, its outside made a second interior group (the
// yard), with area records for the whole building and both groups.
class AreaListIndoorTest : public AreaListTest {
protected:
  static constexpr float kRaised = 10.0f;
  AreaListIndoorTest() {
    DbcWriter records = TableWriter("QMOAreaTable.dbc");
    // Rows in key order: the whole building (group -1), the yard (100), the room (101).
    records.AddRow().Int("ID", 1).Int("MapObjectID", 77).Int("GroupID", -1).Int("SoundProviderPref", 0, 23)
        .Int("SoundProviderPref", 1, 24).Int("AmbienceID", 0, 21).Int("AmbienceID", 1, 22).Int("ZoneMusic", 20)
        .Int("IntroSound", 25).Int("IntroPriority", 3).String("AreaName", "Tower");
    records.AddRow().Int("ID", 2).Int("MapObjectID", 77).Int("GroupID", 100).Int("AmbienceID", 1, 40)
        .String("AreaName", "Yard");
    records.AddRow().Int("ID", 3).Int("MapObjectID", 77).Int("GroupID", 101).Int("ZoneMusic", 30)
        .Int("IntroSound", 31).Int("IntroPriority", 1).String("AreaName", "Cellar");
    m_tables.Put("QMOAreaTable.dbc", records.Build());
    g_qmoAreaTableDB.Load();
    MapObjAreaTableReset();
    AsyncFileReadInitialize();
    TextureInitialize();
    CMapObj::ResetStatics();
    g_mapLoadSynchronous = 1;

    QmoFile file = QmoBuilding();
    file.groups[0].flags &= ~(uint32_t)SMOGROUP_EXTERIOR;
    file.groups[0].BuildBsp();   // so that what stands on it finds it
    // The tables' folder, which the facade answers in its own form.
    char base[512];
    YFileGetBasePath(base, sizeof base);
    std::string folder = base;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::filesystem::create_directories(folder + "/World");
    EXPECT_TRUE(QmoWriteFile(folder + "/World/B.qmo", QmoWrite(file).bytes));
    YFileRescanBaseDir();
    m_mapObj = MapMemAllocMapObj();
    EXPECT_TRUE(m_mapObj->Read("World\\B.qmo"));
    m_def         = MapMemAllocMapObjDef();
    m_def->mapObj     = m_mapObj;
    m_def->cachedName = nullptr;
    // Raised above the ground of the fixture, which lies at 0.
    m_def->mat = m_def->invMat = NQuillan::C44Matrix();
    m_def->mat.d2    = kRaised;
    m_def->invMat.d2 = -kRaised;
    m_def->bbox      = NQuillan::CAaBox(C3Vector(-20, -20, kRaised - 1), C3Vector(20, 20, kRaised + 8));
    for (uint32_t g = 0; g < 2; ++g) {
      CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
      group->groupIndex      = g;
      group->cachedName      = nullptr;
      group->bbox            = m_mapObj->GetGroupBounds(g);
      group->bbox.min.z += kRaised;
      group->bbox.max.z += kRaised;
      MapLinkChild(group, m_def, &m_def->groupLinkList);
      m_groups.push_back(group);
    }
    MapMapObjDefList().Link(m_def);
    m_player = MapMemAllocEntity();
    m_ground->SetAreaId(Area(ZONE, SUB));
  }
  ~AreaListIndoorTest() override {
    MapUnlinkFromParents(m_player);
    MapMemFreeEntity(m_player);
    MapMapObjDefList().Unlink(m_def);
    for (CMapObjDefGroup* g : m_groups) {
      MapUnlinkFromParents(g);
      MapMemFreeMapObjDefGroup(g);
    }
    MapMemFreeMapObjDef(m_def);
    MapMemFreeMapObj(m_mapObj);
    CMapObj::Purge();
    AsyncFileReadWaitAll();
    AsyncFileReadPoll(nullptr, nullptr);
    g_mapLoadSynchronous = 0;
    TextureShutdown();
    AsyncFileReadDestroy();
    MapMemShutdownMapObjs();
    g_qmoAreaTableDB.Unload();
    MapObjAreaTableReset();
  }
  // The player placed at p in the building (linked to the group below it), then one update there.
  void StandAt(const C3Vector& local) {
    C3Vector p(local.x, local.y, local.z + kRaised);
    m_player->position = p;
    m_player->Place();
    StandinCalls().clear();
    AreaListUpdate(p, 0, m_player);
  }

  WorldDeviceScope              m_device;
  CMapObj*                      m_mapObj = nullptr;
  CMapObjDef*                   m_def    = nullptr;
  std::vector<CMapObjDefGroup*> m_groups;
  CMapEntity*                   m_player = nullptr;
};

TEST_F(AreaListIndoorTest, EachGroupGivesItsOwnAreaAndStayingInOneChangesNothing) {
  struct Row {
    const char*              what;
    C3Vector                 at;
    uint32_t                 group;
    std::vector<std::string> calls;   // in the order made; none when nothing changed
  } rows[] = {
      {"into the room", C3Vector(0, 0, 1), 1,
       {"SoundDebugRegisterChunkCommands(1, 0)", "SoundInterfaceSetZoneMusic(30)",
        "SoundInterfaceSetZoneAmbience(21, 22)", "SoundInterfaceSetReverbPresets(23, 24, 2000)",
        "SoundInterfacePlayZoneIntro(31, 1)", "CGGameUI::SetMinimapZoneText(\"Cellar\")",
        "CGGameUI::SetZoneText(10, \"Tower\", \"Cellar\")"}},
      {"still in the room", C3Vector(1, 1, 1), 1, {}},
      // The yard's own ambience 2; the rest, and the intro with its priority, from the building.
      {"out to the yard", C3Vector(15, 0, 0), 0,
       {"SoundInterfaceSetZoneMusic(20)", "SoundInterfaceSetZoneAmbience(21, 40)",
        "SoundInterfaceSetReverbPresets(23, 24, 2000)", "SoundInterfacePlayZoneIntro(25, 3)",
        "CGGameUI::SetMinimapZoneText(\"Yard\")", "CGGameUI::SetZoneText(10, \"Tower\", \"Yard\")"}},
      {"along the yard", C3Vector(-15, 5, 0), 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StandAt(row.at);
    ASSERT_TRUE(CWorld::IsEntityInMapObj(m_player));
    EXPECT_EQ(m_player->mapObjDefGroup, m_groups[row.group]);
    std::vector<std::string> made;
    for (const std::string& c : StandinCalls())
      if (c.compare(0, 14, "SoundInterface") == 0 || c.compare(0, 10, "SoundDebug") == 0 ||
          c.compare(0, 10, "CGGameUI::") == 0)
        made.push_back(c);
    EXPECT_EQ(made, row.calls);
  }
  // The flag word of the room's record decides nothing, so the building's (0) answers.
  EXPECT_FALSE(AreaListTestAreaFlag(m_player, 0, m_player->position));
}

TEST_F(AreaListIndoorTest, WithoutTheBuildingsRecordTheSoundsFallBackToTheIndoorDefaults) {
  // Only the room's record: the pair is incomplete, so the update has no sound data.
  DbcWriter records = TableWriter("QMOAreaTable.dbc");
  records.AddRow().Int("ID", 3).Int("MapObjectID", 77).Int("GroupID", 101).Int("ZoneMusic", 30)
      .String("AreaName", "Cellar");
  m_tables.Put("QMOAreaTable.dbc", records.Build());
  g_qmoAreaTableDB.Unload();
  g_qmoAreaTableDB.Load();
  MapObjAreaTableReset();
  StandAt(C3Vector(0, 0, 1));
  EXPECT_EQ(Calls("SoundInterfaceSetZoneMusic"), (std::vector<std::string>{"SoundInterfaceSetZoneMusic(0)"}));
  EXPECT_EQ(Calls("SoundInterfaceSetDefaultReverb"),
            (std::vector<std::string>{"SoundInterfaceSetDefaultReverb(1)"}));
  // The building has no name of its own: the zone text is none, the room keeps its name.
  EXPECT_EQ(Calls("CGGameUI::SetZoneText"),
            (std::vector<std::string>{"CGGameUI::SetZoneText(10, \"(null)\", \"Cellar\")"}));
}
