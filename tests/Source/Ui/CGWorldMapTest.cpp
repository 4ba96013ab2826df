// The world map over generated tables and zone files: the continents and their grids, the three
// views with their landmarks, the conversions, the highlight and the clicks, called from Lua as
// the interface calls them.
#include "tests/Source/Object/PlayerFixture.h"

#include "FrameScript/FrameScript.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGWorldMap.h"
#include "Ui/GameUIHooks.h"
#include "Ui/PartyFrame.h"
#include "Ui/WorldFrameHooks.h"

#include <chrono>
#include <cstring>
#include <string>

using namespace unittest;

namespace {

constexpr uint32_t MAP_EAST  = 0;
constexpr uint32_t MAP_WEST  = 1;
constexpr uint32_t MAP_SHORT = 2;
constexpr uint32_t MSG_WORLD_TELEPORT = 8;
// A zone's key sits in the upper 16 bits of a grid cell; the lower bits aren't part of it.
constexpr uint32_t KEY_ELWYNN   = 0x10000;
constexpr uint32_t KEY_WESTFALL = 0x20000;

std::vector<std::string> s_calls;

// SetUp builds the tables but writes no zone files and doesn't initialize the map. A test adds its
// files first and then calls Initialize, which reads them.
class WorldMapTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    FrameScript_Initialize();
    CGWorldMap::RegisterScriptFunctions();
    m_send            = GameUIHooks().Send;
    GAMEUIHOOKS hooks = {};
    hooks.Send        = RecordSentMessage;
    GameUISetHooks(&hooks);
    GameUISetCallTap([](const char* call) { s_calls.push_back(call); });
    s_calls.clear();
    mkdir(m_dir.File("Interface").c_str(), 0755);
    mkdir(m_dir.File("Interface/WorldMap").c_str(), 0755);

    DbcWriter maps = Writer("Map.dbc");
    maps.AddRow().Int("ID", MAP_EAST).String("Directory", "East").String("MapName", 0, "Eastern Lands");
    maps.AddRow().Int("ID", MAP_WEST).String("Directory", "West").String("MapName", 0, "Western Lands");
    PutTable("Map.dbc", &g_mapDB, maps);
    // East: tiles 28..35 each way; Elwynn 30..31 x 32..33; Westfall 28..29 x 32..35; a broken
    // zone whose right edge lies left of its left one.
    DbcWriter areas = Writer("WorldMapArea.dbc");
    // Bounds are whole tiles with both ends included, so 28 to 35 is 8 tiles. Area 0 marks the row
    // of a whole map, any other number a zone of it.
    auto area = [&](int32_t id, uint32_t map, int32_t areaId, int32_t l, int32_t r, int32_t t, int32_t b, const char* name) {
      areas.AddRow().Int("ID", id).Int("MapID", (int32_t)map).Int("AreaID", areaId).Int("Bounds", 0, l)
          .Int("Bounds", 1, r).Int("Bounds", 2, t).Int("Bounds", 3, b).String("AreaName", name);
    };
    area(1, MAP_EAST, 0, 28, 35, 28, 35, "East");
    area(2, MAP_EAST, 12, 30, 31, 32, 33, "Elwynn");
    area(3, MAP_EAST, 40, 28, 29, 32, 35, "Westfall");
    area(4, MAP_WEST, 0, 20, 27, 30, 37, "West");
    area(5, MAP_SHORT, 0, 0, 63, 0, 63, "Short");
    // The zone still gets its place in the zone list, as number 3, but has no usable size, so the
    // map gives zeros for it.
    area(6, MAP_EAST, 50, 33, 31, 28, 29, "Broken");
    PutTable("WorldMapArea.dbc", &g_worldMapAreaDB, areas);
    DbcWriter continents = Writer("WorldMapContinent.dbc");
    continents.AddRow().Int("ID", 1).Int("MapID", MAP_EAST).Int("BoundsX", 0, 28).Int("BoundsX", 1, 35)
        .Int("BoundsY", 0, 28).Int("BoundsY", 1, 35).Float("Offset", 0, 30.0f).Float("Offset", 1, 0.0f);
    continents.AddRow().Int("ID", 2).Int("MapID", MAP_WEST).Int("BoundsX", 0, 20).Int("BoundsX", 1, 27)
        .Int("BoundsY", 0, 30).Int("BoundsY", 1, 37).Float("Offset", 0, 2.0f).Float("Offset", 1, 0.0f);
    PutTable("WorldMapContinent.dbc", &g_worldMapContinentDB, continents);
    // AreaNumber is what ties a grid cell to a zone: key 0x10000 leads to area 12 here, and area
    // 12 to row 2 of WorldMapArea, the value the grid then holds.
    DbcWriter zones = Writer("AreaTable.dbc");
    zones.AddRow().Int("ID", 12).Int("AreaNumber", (int32_t)KEY_ELWYNN).Int("ContinentID", MAP_EAST).String("AreaName", 0, "Elwynn Forest");
    zones.AddRow().Int("ID", 40).Int("AreaNumber", (int32_t)KEY_WESTFALL).Int("ContinentID", MAP_EAST).String("AreaName", 0, "Westfall");
    zones.AddRow().Int("ID", 50).Int("AreaNumber", 0x50000).Int("ContinentID", MAP_EAST).String("AreaName", 0, "Broken");
    PutTable("AreaTable.dbc", &g_areaTableDB, zones);
  }
  void TearDown() override {
    CGWorldMap::Shutdown();
    GameUISetCallTap(nullptr);
    GAMEUIHOOKS hooks = {};
    hooks.Send        = m_send;
    GameUISetHooks(&hooks);
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }

  void (*m_send)(CDataStore*) = nullptr;

  // A world position in the middle of tile (column, row) of a map.
  static float WorldX(float row) { return (32.0f - row) * 533.3333f; }
  // World x comes from the row and y from the column, both falling as tile numbers grow. Tile 32
  // starts at 0. A whole number is the edge of a tile and .5 its middle: column 30.5 gives (32 -
  // 30.5) * 533.3333 = 800.
  static float WorldY(float column) { return (32.0f - column) * 533.3333f; }

  // Icon and name derive from the id, so poi1 has icon 11 and a result shows which row it came
  // from.
  void Pois(const std::vector<std::tuple<int32_t, uint32_t, uint32_t, float, float>>& rows) {
    DbcWriter pois = Writer("AreaPOI.dbc");
    for (const auto& [id, map, flags, column, row] : rows)
      pois.AddRow().Int("ID", id).Int("Icon", id + 10).Float("Pos", 0, WorldX(row)).Float("Pos", 1, WorldY(column))
          .Int("ContinentID", (int32_t)map).Int("Flags", (int32_t)flags).String("Name", 0, ("poi" + std::to_string(id)).c_str());
    PutTable("AreaPOI.dbc", &g_areaPOIDB, pois);
  }
  void SafeLocs(const std::vector<std::tuple<int32_t, uint32_t, float, float, float>>& rows) {
    DbcWriter locs = Writer("WorldSafeLocs.dbc");
    for (const auto& [id, map, column, row, z] : rows) {
      // The height goes into a column written as an integer, so its bits are copied unchanged; the
      // teleport test reads the same float back.
      uint32_t zBits;
      memcpy(&zBits, &z, 4);
      locs.AddRow().Int("ID", id).Int("MapID", (int32_t)map).Float("X", WorldX(row)).Float("Y", WorldY(column))
          .Int("Column4", (int32_t)zBits).String("AreaName", 0, ("loc" + std::to_string(id)).c_str());
    }
    PutTable("WorldSafeLocs.dbc", &g_worldSafeLocsDB, locs);
  }

  // A zone file of cells; `fill` gives each cell's value from its row and column.
  void ZoneFile(const char* name, size_t bytes, uint32_t (*fill)(uint32_t row, uint32_t column)) {
    std::vector<uint8_t> data(bytes);
    // Cells are stored row by row, 4 bytes each. With a size that is no multiple of 4 the last
    // bytes stay 0, which lets the short file be one byte under full size.
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      uint32_t cell = fill((uint32_t)(i / 4 / WORLDMAP_GRID), (uint32_t)(i / 4 % WORLDMAP_GRID));
      memcpy(&data[i], &cell, 4);
    }
    FILE* out = fopen(m_dir.File(std::string("Interface/WorldMap/") + name + ".zmp").c_str(), "wb");
    // In a helper this assert leaves the helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_NE(out, nullptr);
    fwrite(data.data(), 1, data.size(), out);
    fclose(out);
    YFileRescanBaseDir();
  }
  // East's cells: Elwynn (with noise in the low bits), Westfall, an unknown key, and low bits alone.
  static uint32_t EastCell(uint32_t row, uint32_t column) {
    // Each tile is 2 cells wide and high, so Elwynn's columns 30..31 become cells 60..63 and its
    // rows 32..33 cells 64..67.
    if (row >= 64 && row < 68 && column >= 60 && column < 64)
      return KEY_ELWYNN | 0x1234;
    if (row >= 64 && row < 72 && column >= 56 && column < 60)
      return KEY_WESTFALL;
    if (row == 0 && column == 0)
      return 0x70000;
    if (row == 0 && column == 1)
      return 7;
    return 0;
  }
  void StandardFiles() {
    ZoneFile("East", WORLDMAP_FILE_BYTES, EastCell);
    ZoneFile("West", WORLDMAP_FILE_BYTES, [](uint32_t, uint32_t) { return 0u; });
    ZoneFile("Short", WORLDMAP_FILE_BYTES - 1, [](uint32_t, uint32_t) { return KEY_ELWYNN; });
    CGWorldMap::Initialize();
  }

  // Runs the expression in Lua and joins its results with commas; a call without results gives an
  // empty string. A compile error and a run-time error both come back as text with an error
  // prefix, and the stack is returned to its old height.
  static std::string Eval(const std::string& expression) {
    lua_State*  L     = FrameScript_GetContext();
    int         top   = lua_gettop(L);
    std::string chunk = "return " + expression;
    if (luaL_loadstring(L, chunk.c_str()) || lua_pcall(L, 0, LUA_MULTRET, 0)) {
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_settop(L, top);
      // Lua puts the chunk's name and line before the message. The marker is 5 characters long, so
      // the text after it starts at where + 5.
      size_t where = error.find("]:1: ");
      return "error: " + (where == std::string::npos ? error : error.substr(where + 5));
    }
    std::string out;
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      if (!out.empty())
        out += ",";
      if (lua_isnil(L, i))
        out += "nil";
      else if (lua_type(L, i) == LUA_TNUMBER) {
        char text[32];
        snprintf(text, sizeof text, "%.6g", lua_tonumber(L, i));
        out += text;
      } else
        out += lua_tostring(L, i);
    }
    lua_settop(L, top);
    return out;
  }
  static size_t Events(uint32_t event) {
    return (size_t)std::count(s_calls.begin(), s_calls.end(), "CGScriptEvents::SignalEvent(" + std::to_string(event) + ")");
  }
  static std::string Landmarks() {
    std::string out;
    int         n = atoi(Eval("GetNumMapLandmarks()").c_str());
    for (int i = 1; i <= n; ++i)
      out += (i > 1 ? " | " : "") + Eval("GetMapLandmarkInfo(" + std::to_string(i) + ")");
    return out;
  }
};

// ---- continents and zone files ---------------------------------------------------------------------
TEST_F(WorldMapTest, ContinentsComeFromAreaRowsAndTheirZoneFilesBecomeGridsOfAreaRows) {
  StandardFiles();
  ASSERT_EQ(CGWorldMap::GetNumContinents(), 2u) << "the short zone file leaves its continent out";
  EXPECT_EQ(Eval("GetMapContinents()"), "Eastern Lands,Western Lands");
  EXPECT_EQ(Eval("GetMapZones(1)"), "Elwynn Forest,Westfall,Broken");
  // A continent without zones and an index past the last give the same empty result.
  EXPECT_EQ(Eval("GetMapZones(2)"), "");
  EXPECT_EQ(Eval("GetMapZones(3)"), "");
  EXPECT_EQ(Eval("GetMapZones('x')"), "error: Usage: GetMapZones(continentIndex)");
  EXPECT_EQ(CGWorldMap::GetGridCell(0, 64, 60), 2u) << "the low bits are ignored";
  EXPECT_EQ(CGWorldMap::GetGridCell(0, 71, 56), 3u);
  EXPECT_EQ(CGWorldMap::GetGridCell(0, 0, 0), 0u) << "an unknown key is no zone";
  EXPECT_EQ(CGWorldMap::GetGridCell(0, 0, 1), 7u) << "a cell without a key stays as read";
  WorldMapZoneFile file;
  std::vector<uint8_t> bytes(WORLDMAP_FILE_BYTES + 1);
  // The size must match exactly: one byte too many is refused here, one too few left Short out
  // above.
  EXPECT_FALSE(CGWorldMap::ReadZoneFile(bytes.data(), WORLDMAP_FILE_BYTES + 1, &file));
  EXPECT_FALSE(CGWorldMap::ReadZoneFile(nullptr, WORLDMAP_FILE_BYTES, &file));
}

TEST_F(WorldMapTest, AMissingZoneFileLeavesItsContinentOut) {
  ZoneFile("West", WORLDMAP_FILE_BYTES, [](uint32_t, uint32_t) { return 0u; });
  CGWorldMap::Initialize();
  ASSERT_EQ(CGWorldMap::GetNumContinents(), 1u);
  // Continents are numbered by those that loaded, so West moves to index 0 when East has no file.
  EXPECT_EQ(CGWorldMap::GetContinentMapId(0), MAP_WEST);
}

// ---- views ---------------------------------------------------------------------------------------
TEST_F(WorldMapTest, ZoomSelectsTheViewAndSignalsTheUpdate) {
  StandardFiles();
  EXPECT_EQ(Eval("GetCurrentMapContinent()"), "0");
  EXPECT_EQ(Eval("GetMapInfo()"), "nil,0,0");
  struct Case {
    const char* call;
    const char* continent;
    const char* zone;
    const char* info;
  } cases[] = {
      {"SetMapZoom(1)", "1", "0", "East,1002,1024"},
      {"SetMapZoom(1, 2)", "1", "2", "Westfall,2004,2048"},
      {"SetMapZoom(1, 99)", "1", "0", "East,1002,1024"},
      {"SetMapZoom(1, 3)", "1", "3", "Broken,0,0"},
      {"SetMapZoom(9, 1)", "0", "0", "nil,0,0"},
      {"SetMapZoom(2, 1)", "2", "0", "West,1002,1024"},
      {"SetMapZoom(0)", "0", "0", "nil,0,0"},
  };
  // Script indices start at 1, and 0 means none. An unknown zone, such as 99 or zone 1 of West,
  // falls back to the continent, and an unknown continent to the world view. Each call signals
  // once even then.
  for (const Case& c : cases) {
    s_calls.clear();
    Eval(c.call);
    EXPECT_EQ(Eval("GetCurrentMapContinent()"), c.continent) << c.call;
    EXPECT_EQ(Eval("GetCurrentMapZone()"), c.zone) << c.call;
    EXPECT_EQ(Eval("GetMapInfo()"), c.info) << c.call;
    EXPECT_EQ(Events(349), 1u) << c.call;
  }
  EXPECT_EQ(Eval("SetMapZoom('a')"), "error: Usage: SetMapZoom(continentIndex [,zoneIndex])");
}

TEST_F(WorldMapTest, LandmarksFollowTheView) {
  // 1 shown everywhere, 2 without 0x10 (continent only), 3 without 8 (never), 4 on the west.
  Pois({{1, MAP_EAST, 0x1C, 31, 31}, {2, MAP_EAST, 0x0C, 30.5f, 32.5f}, {3, MAP_EAST, 0x14, 31, 31},
        {4, MAP_WEST, 0x1C, 24, 34}});
  // Location 8 at tile 34, 34 is on East but outside Elwynn, and 9 is on the other map, so just 7
  // can show in the zone.
  SafeLocs({{7, MAP_EAST, 30.5f, 32.5f, 5.0f}, {8, MAP_EAST, 34, 34, 0}, {9, MAP_WEST, 24, 34, 0}});
  StandardFiles();
  Eval("SetMapZoom(0)");
  EXPECT_EQ(Eval("GetNumMapLandmarks()"), "2") << Landmarks();
  EXPECT_EQ(Landmarks().substr(0, 7), "poi1,11");
  EXPECT_NE(Landmarks().find("poi4,14"), std::string::npos);
  Eval("SetMapZoom(1)");
  // East starts at tile 28 and is 8 wide, so poi1 lands at (31 - 28) / 8 = 0.375 and poi2 at 2.5 /
  // 8 = 0.3125 and 4.5 / 8 = 0.5625.
  EXPECT_EQ(Landmarks(), "poi1,11,0.375,0.375 | poi2,12,0.3125,0.5625");
  Eval("SetMapZoom(1, 1)");
  EXPECT_EQ(Landmarks(), "loc7,6,0.25,0.25") << "safe locations only, and only those on the zone";
  EXPECT_EQ(Eval("GetMapLandmarkInfo(2)"), "nil,0,0,0");
  EXPECT_EQ(Eval("GetMapLandmarkInfo(0)"), "nil,0,0,0");
  EXPECT_EQ(Eval("GetMapLandmarkInfo()"), "error: Usage: GetMapLandmarkInfo(index)");
}

// ---- conversions --------------------------------------------------------------------------------
TEST_F(WorldMapTest, WorldPositionsMapOntoTheShownAreaOnly) {
  StandardFiles();
  float x, y;
  // The C++ calls count continents and zones from 0, with -1 for none, so this is the script's
  // SetMapZoom(1, 1).
  CGWorldMap::SetMapZoom(0, 0);   // Elwynn: tiles 30..31 x 32..33
  CGWorldMap::WorldToMap(WorldX(32.5f), WorldY(30.5f), MAP_EAST, &x, &y);
  EXPECT_NEAR(x, 0.25f, 1e-4);
  EXPECT_NEAR(y, 0.25f, 1e-4);
  // Column 35 is beyond Elwynn's right edge. Both coordinates go to 0, though the row alone would
  // fit.
  CGWorldMap::WorldToMap(WorldX(32.5f), WorldY(35.0f), MAP_EAST, &x, &y);
  EXPECT_EQ(x, 0.0f) << "outside the zone";
  EXPECT_EQ(y, 0.0f);
  CGWorldMap::WorldToMap(WorldX(32.5f), WorldY(30.5f), MAP_WEST, &x, &y);
  EXPECT_EQ(x, 0.0f) << "another map";
  CGWorldMap::WorldToMap(0, 0, 77, &x, &y);
  EXPECT_EQ(x, 0.0f) << "a map without a continent row";
  CGWorldMap::SetMapZoom(0, 2);   // the broken row
  // Row 28.5 lies within the broken zone; the inverted width, 31 - 33 + 1 = -1, is what must not
  // be used to scale the point.
  CGWorldMap::WorldToMap(WorldX(28.5f), WorldY(32.0f), MAP_EAST, &x, &y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);

  // Map to world and back on a zone and on the world view.
  CGWorldMap::SetMapZoom(0, 1);
  float    wx, wy;
  uint32_t map;
  ASSERT_TRUE(CGWorldMap::MapToWorld(0.25f, 0.75f, &wx, &wy, &map));
  EXPECT_EQ(map, MAP_EAST);
  CGWorldMap::WorldToMap(wx, wy, map, &x, &y);
  EXPECT_NEAR(x, 0.25f, 1e-4);
  EXPECT_NEAR(y, 0.75f, 1e-4);
  CGWorldMap::SetMapZoom(-1, -1);
  CGWorldMap::WorldToMap(WorldX(31), WorldY(31), MAP_EAST, &x, &y);
  ASSERT_TRUE(CGWorldMap::MapToWorld(x, y, &wx, &wy, &map));
  EXPECT_EQ(map, MAP_EAST);
  EXPECT_NEAR(wx, WorldX(31), 1.0f);
  EXPECT_NEAR(wy, WorldY(31), 1.0f);
  EXPECT_FALSE(CGWorldMap::MapToWorld(0.999f, 0.001f, &wx, &wy, &map)) << "on no continent";
}

TEST_F(WorldMapTest, TheZoneUnderAPointStaysInsideTheGrid) {
  StandardFiles();
  EXPECT_EQ(CGWorldMap::GetZoneAtPoint(0.3f, 0.6f), 0u) << "world view";
  CGWorldMap::SetMapZoom(0, -1);
  // East spans tiles 28..35: x 0.3125..0.5 is Elwynn's column, y 0.5..0.625 its rows.
  EXPECT_EQ(CGWorldMap::GetZoneAtPoint(0.32f, 0.51f), 2u);
  EXPECT_EQ(CGWorldMap::GetZoneAtPoint(0.01f, 0.7f), 3u);
  // NaN is neither below 0 nor above 1, so a check that just rejects those values would let it
  // through to the grid index.
  for (float edge : {1.0f, 5.0f, -3.0f, NAN})
    EXPECT_EQ(CGWorldMap::GetZoneAtPoint(edge, edge), 0u) << edge;
  CGWorldMap::SetMapZoom(0, 0);
  EXPECT_EQ(CGWorldMap::GetZoneAtPoint(0.32f, 0.51f), 0u) << "zone view";
  // A continent reaching the grid's far corner: the right and bottom edges stay in the grid.
  ZoneFile("Short", WORLDMAP_FILE_BYTES, [](uint32_t row, uint32_t column) {
    // Short spans tiles 0 to 63, so 1.0 scales to cell 128, one past the last. The key sits in the
    // last cell, 127, where an index held to the grid ends up.
    return row == 127 && column == 127 ? KEY_ELWYNN : 0u;
  });
  CGWorldMap::Initialize();
  CGWorldMap::SetMapZoom(2, -1);
  EXPECT_EQ(CGWorldMap::GetZoneAtPoint(1.0f, 1.0f), 0u) << "Elwynn's key lies on another map";
}

// ---- highlight and clicks --------------------------------------------------------------------------
TEST_F(WorldMapTest, TheHighlightNamesTheAreaUnderThePoint) {
  StandardFiles();
  Eval("SetMapZoom(0)");
  float x, y;
  CGWorldMap::WorldToMap(WorldX(31), WorldY(31), MAP_EAST, &x, &y);
  EXPECT_EQ(Eval("UpdateMapHighlight(" + std::to_string(x) + ", " + std::to_string(y) + ")"),
            "Eastern Lands,East,1,1,0.127745,0.191617,0.91517,0.404192");
  EXPECT_EQ(Eval("UpdateMapHighlight(0.999, 0.001)"), "nil,nil,0,0,0,0,0");
  Eval("SetMapZoom(1)");
  // The last four numbers are width, height, left and top as parts of the shown map. Westfall is 2
  // by 4 tiles of 8, so 0.25 and 0.5, and starts at column 28, row 32, so 0 and 4 / 8 = 0.5.
  EXPECT_EQ(Eval("UpdateMapHighlight(0.01, 0.7)"), "Westfall,Westfall,1,1,0.25,0.5,0,0.5");
  EXPECT_EQ(Eval("UpdateMapHighlight(0.32, 0.51)"), "Elwynn Forest,Elwynn,1,1,0.25,0.25,0.25,0.5");
  EXPECT_EQ(Eval("UpdateMapHighlight(1, 1)"), "nil,nil,0,0,0,0,0");
  Eval("SetMapZoom(1, 1)");
  EXPECT_EQ(Eval("UpdateMapHighlight(0.5, 0.5)"), "nil,nil,0,0,0,0,0");
  EXPECT_EQ(Eval("UpdateMapHighlight('a', 1)"), "error: Usage: UpdateMapHighlight(x, y)");
}

TEST_F(WorldMapTest, ClicksZoomInAndOnAZoneAskForTheNearestSafeLocation) {
  // In Elwynn, locations 7 and 8 lie at 0.1, 0.1 and 0.9, 0.9. Location 9 is in the same tiles but
  // on West, so it must not be chosen.
  SafeLocs({{7, MAP_EAST, 30.2f, 32.2f, 5.0f}, {8, MAP_EAST, 31.8f, 33.8f, 6.0f}, {9, MAP_WEST, 30.9f, 32.9f, 0}});
  StandardFiles();
  float x, y;
  CGWorldMap::WorldToMap(WorldX(31), WorldY(31), MAP_EAST, &x, &y);
  Eval("ProcessMapClick(" + std::to_string(x) + ", " + std::to_string(y) + ")");
  EXPECT_EQ(Eval("GetCurrentMapContinent()"), "1");
  Eval("ProcessMapClick(1, 1)");   // on the edge: no zone, nothing changes
  EXPECT_EQ(Eval("GetCurrentMapContinent()") + "/" + Eval("GetCurrentMapZone()"), "1/0");
  Eval("ProcessMapClick(0.32, 0.51)");
  EXPECT_EQ(Eval("GetCurrentMapZone()"), "1");
  ASSERT_TRUE(s_sentMessages.empty());

  s_calls.clear();
  Eval("ProcessMapClick(0.9, 0.9)");   // nearer location 8
  ASSERT_EQ(s_sentMessages.size(), 1u);
  const SENTMSG& m = s_sentMessages[0];
  EXPECT_EQ(m.id, MSG_WORLD_TELEPORT);
  // The map number is a single byte at 4, so the three floats start at 5. That is off their
  // alignment, which is why they are copied out with memcpy.
  ASSERT_EQ(m.body.size(), 4u + 1 + 12 + 4);
  EXPECT_EQ(m.body[4], MAP_EAST);
  float fx, fy, fz;
  memcpy(&fx, &m.body[5], 4);
  memcpy(&fy, &m.body[9], 4);
  memcpy(&fz, &m.body[13], 4);
  EXPECT_FLOAT_EQ(fx, WorldX(33.8f));
  EXPECT_FLOAT_EQ(fy, WorldY(31.8f));
  EXPECT_FLOAT_EQ(fz, 6.0f);
  EXPECT_EQ(Events(356), 1u) << "CLOSE_WORLD_MAP";
  EXPECT_EQ(Eval("ProcessMapClick(1)"), "error: Usage: ProcessMapClick(x, y)");
}

TEST_F(WorldMapTest, TheCurrentZoneFollowsThePlayersMapAndZoneText) {
  StandardFiles();
  Eval("SetMapZoom(2)");
  Eval("SetMapToCurrentZone()");
  EXPECT_EQ(Eval("GetCurrentMapContinent()"), "0") << "no active player";
  ASSERT_NE(Active(), nullptr);
  ClntObjMgrSetMapID(MAP_EAST);
  WORLDFRAMEHOOKS h{};
  h.WorldMapSetToCurrentZone = CGWorldMap::SetMapToCurrentZone;
  WorldFrameSetHooks(&h);
  // With the old texts freed the next SetZoneText counts as the first, and the hook moves the map
  // without a script call.
  CGGameUI::FreeZoneTexts();
  CGGameUI::SetZoneText(40, "Westfall", "");   // the first zone text of the world tells the map
  WorldFrameSetHooks(nullptr);
  EXPECT_EQ(Eval("GetCurrentMapContinent()") + "/" + Eval("GetCurrentMapZone()"), "1/2");
  // Area 99 has no map row, so just the continent is chosen; map 77 below has no continent and
  // leads to the world view.
  CGGameUI::SetZoneText(99, "Elsewhere", "");
  Eval("SetMapToCurrentZone()");
  EXPECT_EQ(Eval("GetCurrentMapContinent()") + "/" + Eval("GetCurrentMapZone()"), "1/0");
  ClntObjMgrSetMapID(77);
  Eval("SetMapToCurrentZone()");
  EXPECT_EQ(Eval("GetCurrentMapContinent()"), "0");
  EXPECT_EQ(Eval("GetPlayerMapPosition()"), "error: Usage: GetPlayerMapPosition(\"player\")");

  // A party member out of view is placed from its member record.
  CGWorldMap::SetMapZoom(0, 0);
  CGPartyMemberInfo* member = PartyTestPlace(0, OTHER);
  member->mapId             = MAP_EAST;
  member->x                 = WorldX(32.5f);
  member->y                 = WorldY(31.5f);
  // Column 31.5 gives 1.5 / 2 = 0.75 and row 32.5 gives 0.5 / 2 = 0.25. On another map the member
  // gets 0, 0.
  EXPECT_EQ(Eval("GetPlayerMapPosition('party1')"), "0.75,0.25");
  member->mapId = MAP_WEST;
  EXPECT_EQ(Eval("GetPlayerMapPosition('party1')"), "0,0");
  CGGameUI::FreeZoneTexts();
}

// Two continents with full zone files, as at every world entry.
TEST_F(WorldMapTest, InitializeTimeForTwoContinents) {
  StandardFiles();
  auto start = std::chrono::steady_clock::now();
  constexpr int RUNS = 20;
  for (int i = 0; i < RUNS; ++i)
    CGWorldMap::Initialize();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / RUNS;
  // The time is recorded and printed but has no limit. What is checked is that the repeated runs
  // still leave 2 continents, not a growing list.
  RecordProperty("InitializeMs", std::to_string(ms));
  printf("CGWorldMap::Initialize, two continents: %.3f ms\n", ms);
  EXPECT_EQ(CGWorldMap::GetNumContinents(), 2u);
}

}  // namespace
