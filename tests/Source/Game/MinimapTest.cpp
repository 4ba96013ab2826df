// The minimap's texture index, its picture names and its zoom levels.
#include "Game/GameClient/Minimap.h"

#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "Source/Console/ConsoleFixture.h"
#include "Source/DB/DBTestFiles.h"
#include "WorldClient/World.h"
#include "Base/Handle.h"
#include "gx/Test/CGxDeviceTest.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Runs the minimap from its texture index file up to its icons and arrows, with small data files
// written by the tests. Three fixtures build on one another: the first supplies the map table and
// captures system messages in this vector, the second adds a test graphics device and scripted
// world answers, and the third adds a table of points of interest. Names can be translated once
// the index is loaded, and icons and arrows are read after an update has placed the view. Much of
// the state is global, so set-up and tear-down reset it around a test.
std::vector<std::string> s_messages;

class MinimapTest : public ConsoleTest {
protected:
  void SetUp() override {
    // The game's event table, as far as the minimap fires into it.
    static std::vector<const char*> s_events(EVENT_MINIMAP_UPDATE_ZOOM + 1, "EVENT");
    s_events[EVENT_MINIMAP_UPDATE_ZOOM] = "MINIMAP_UPDATE_ZOOM";
    // The table is passed as a pointer and a count. Being static, it stays valid until TearDown
    // clears the events.
    FrameScript_SetScriptEvents(s_events.data(), (uint32_t)s_events.size());
    SysMessageInitialize();
    // A lambda that captures nothing converts to a plain function pointer, which is why the
    // messages collect in a vector at namespace scope.
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
    DbcWriter w = TableWriter("Map.dbc");
    w.AddRow().Int("ID", 0).String("Directory", "Azeroth");
    w.AddRow().Int("ID", 1).String("Directory", "");
    std::vector<uint8_t> bytes = w.Build();
    // The table must be on disk before Load reads it. It has IDs 0 and 1, so 2 is the first ID
    // past its end.
    base.Write("DBFilesClient/Map.dbc", std::string(bytes.begin(), bytes.end()));
    g_mapDB.Load();
  }
  void TearDown() override {
    // Shutdown empties the texture index, so entries of one test cannot answer lookups in the
    // next.
    MinimapShutdown();
    g_mapDB.Unload();
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
    FrameScript_ClearScriptEvents();
  }
  void WriteIndex(const std::string& text) { base.Write("Textures/Minimap/md5translate.txt", text); }
  static std::string Translate(const char* name) {
    // The buffer starts with text in it, so an empty result proves that a failed lookup wrote an
    // empty string.
    char buffer[260] = "garbage";
    MinimapTranslateTextureName(name, buffer, sizeof buffer);
    return buffer;
  }
  static std::string Area(int32_t mapId, int32_t x, int32_t y) {
    // The map comes first because the area name is built from that map's directory.
    MinimapSetMapId(mapId);
    char buffer[260] = "garbage";
    MinimapGetAreaTextureName({x, y}, buffer, sizeof buffer);
    return buffer;
  }
};

// The same two entries come in three line layouts, and the count of 2 shows that blank lines and a
// missing final break add or lose nothing.
TEST_F(MinimapTest, IndexLinesInEveryLayout) {
  struct ROW {
    const char* what;
    std::string text;
  };
  const ROW rows[] = {
      {"LF", "a\\one.pxp\tA.blp\nb\\two.pxp\tB.blp\n"},
      {"CR LF and blank lines", "a\\one.pxp\tA.blp\r\n\r\n\r\nb\\two.pxp\tB.blp\r\n"},
      {"no final break", "a\\one.pxp\tA.blp\nb\\two.pxp\tB.blp"},
  };
  for (const ROW& r : rows) {
    WriteIndex(r.text);
    MinimapLoadTextureIndex();
    EXPECT_EQ(MinimapTextureIndexCount(), 2u) << r.what;
    EXPECT_EQ(Translate("A\\ONE.PXP"), "Textures\\Minimap\\A.blp") << r.what;
    EXPECT_EQ(Translate("b\\two.pxp"), "Textures\\Minimap\\B.blp") << r.what;
    // Without this the next row would find the entries of the row before, and a layout that failed
    // to parse would go unnoticed.
    MinimapShutdown();
  }
  EXPECT_TRUE(s_messages.empty());
}

TEST_F(MinimapTest, IndexLineRules) {
  const std::string value45(45, 'v');
  // Eight lines give five entries: the "dir:" line and the line without a tab add none, and the
  // two spellings of Same\Name share one.
  WriteIndex("dir: x\\d.pxp\tD.blp\n"
             "DIR: x\\d.pxp\tE.blp\n"
             "no tab at all\n"
             "Same\\Name.pxp\tfirst.blp\n"
             "SAME\\NAME.PXP\tsecond.blp\n"
             "fwd/slash.pxp\tF.blp\n"
             "long.pxp\t" + value45 + "\n"
             "up.pxp\t..\\..\\etc\\passwd\n");
  MinimapLoadTextureIndex();
  EXPECT_EQ(MinimapTextureIndexCount(), 5u) << "DIR:, Same, fwd, long, up";
  EXPECT_EQ(Translate("DIR: x\\d.pxp"), "Textures\\Minimap\\E.blp") << "only \"dir:\" marks a directory";
  EXPECT_EQ(Translate("dir: x\\d.pxp"), "Textures\\Minimap\\E.blp") << "names match without case";
  EXPECT_EQ(Translate("same\\name.pxp"), "Textures\\Minimap\\second.blp") << "the later line wins";
  // The value of 45 characters comes back cut to its first 39, behind the folder prefix.
  EXPECT_EQ(Translate("long.pxp"), "Textures\\Minimap\\" + value45.substr(0, 39));
  s_messages.clear();
  EXPECT_EQ(Translate("fwd\\slash.pxp"), "") << "a '/' in the file is not found through '\\'";
  // This entry was loaded and is among the five counted, so the refusal happens at the lookup and
  // is reported like a missing name.
  EXPECT_EQ(Translate("up.pxp"), "") << "a value leaving the folder";
  EXPECT_EQ(s_messages, (std::vector<std::string>{"No minimap texture: \"fwd\\slash.pxp\"",
                                                  "No minimap texture: \"up.pxp\""}));
  // A second load without a shutdown keeps the entries and replaces values.
  WriteIndex("same\\name.pxp\tthird.blp\n");
  // The file now holds a single line, yet the count stays 5: loading merges into the index and
  // does not clear it first.
  MinimapLoadTextureIndex();
  EXPECT_EQ(MinimapTextureIndexCount(), 5u);
  EXPECT_EQ(Translate("Same\\Name.pxp"), "Textures\\Minimap\\third.blp");
}

TEST_F(MinimapTest, AMissingIndexLoadsNothingAndEveryLookupReports) {
  // No index was written for this test, so the load finds no file.
  MinimapLoadTextureIndex();
  EXPECT_TRUE(s_messages.empty()) << "silent at load";
  EXPECT_EQ(MinimapTextureIndexCount(), 0u);
  EXPECT_EQ(Translate("a\\b.pxp"), "");
  EXPECT_EQ(s_messages, (std::vector<std::string>{"No minimap texture: \"a\\b.pxp\""}));
}

TEST_F(MinimapTest, AreaNames) {
  WriteIndex("Azeroth\\map31_42.pxp\tfeed.blp\n");
  MinimapLoadTextureIndex();
  EXPECT_EQ(Area(0, 31, 42), "Textures\\Minimap\\feed.blp");
  s_messages.clear();
  // With the two numbers swapped the name becomes map42_31, which the index lacks. This pins the
  // order in the name as x, then y.
  EXPECT_EQ(Area(0, 42, 31), "");
  EXPECT_EQ(Area(-1, 31, 42), "");
  EXPECT_EQ(Area(2, 31, 42), "") << "one past the table";
  EXPECT_EQ(Area(1, 31, 42), "") << "an empty directory name";
  // Two kinds of failure are told apart here: a map with a directory but no picture reports the
  // full picture name, while a map without a usable directory reports its ID.
  EXPECT_EQ(s_messages, (std::vector<std::string>{"No minimap texture: \"Azeroth\\map42_31.pxp\"",
                                                  "NOCONTINENTNAME|-1", "NOCONTINENTNAME|2", "NOCONTINENTNAME|1"}));
  char buffer[64];
  // The group is padded to three digits and the two cell numbers to two: 3, 1, 2 become 003_01_02.
  MinimapIndoorTextureName("N", 3, 1, 2, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "N_003_01_02.pxp");
  // A death test runs its statement in a child process and matches the text against what that
  // process prints, so the checks for a null buffer and a zero size must name the argument at
  // fault.
  EXPECT_DEATH(MinimapGetAreaTextureName({0, 0}, nullptr, 10), "buffer");
  EXPECT_DEATH(MinimapGetAreaTextureName({0, 0}, buffer, 0), "size");
}

TEST_F(MinimapTest, ShutdownKeepsTheBuckets) {
  WriteIndex("a.pxp\tA.blp\n");
  MinimapLoadTextureIndex();
  MinimapShutdown();
  EXPECT_EQ(MinimapTextureIndexCount(), 0u);
  // Loading straight after a shutdown must work with no other set-up in between.
  MinimapLoadTextureIndex();
  EXPECT_EQ(Translate("a.pxp"), "Textures\\Minimap\\A.blp");
}

// ---- zoom ------------------------------------------------------------------------------------------
TEST_F(MinimapTest, ZoomIsBoundedAndWrittenOnAChange) {
  // The file has to exist before CVarInitialize reads it, and the variables are registered before
  // MinimapInitialize takes its zoom from them. The stored 9 replaces the registered default of 3.
  base.Write("QTF/Config.qtf", "SET minimapZoom \"9\"\nSET minimapInsideZoom \"-3\"\n");
  CVarInitialize("Config.qtf");
  CVar* outdoor = CVarRegister("minimapZoom", nullptr, 0, "3", nullptr, 5, false, nullptr);
  CVarRegister("minimapInsideZoom", nullptr, 0, "3", nullptr, 5, false, nullptr);
  MinimapInitialize(0);
  EXPECT_EQ(MinimapGetZoom(), 5u) << "Config.qtf's 9 clamps";
  EXPECT_FLOAT_EQ(MinimapGetViewRadiusChecked(), 66.666664f);
  EXPECT_EQ(MinimapGetZoomLevels(), 6u);
  struct ROW {
    uint32_t set, zoom;
    float    radius;
  };
  // Levels run from 0, the widest view, to 5, the closest. The argument is unsigned, so -1 arrives
  // as 4294967295 and clamps to 5, not to 0.
  const ROW rows[] = {{0, 0, 233.33333f}, {7, 5, 66.666664f}, {(uint32_t)-1, 5, 66.666664f}, {3, 3, 133.33333f}};
  for (const ROW& r : rows) {
    MinimapSetZoom(r.set);
    EXPECT_EQ(MinimapGetZoom(), r.zoom) << r.set;
    EXPECT_EQ(outdoor->m_intValue, (int32_t)r.zoom) << r.set;
    EXPECT_FLOAT_EQ(MinimapGetViewRadius(), r.radius) << r.set;
  }
  // The last row left the zoom at 3, so setting 3 again is no change and the modification count
  // must stand still.
  int32_t count = outdoor->m_modificationCount;
  MinimapSetZoom(3);
  EXPECT_EQ(outdoor->m_modificationCount, count) << "the current value writes no variable";
  CVarDestroy();
}

// ---- the view -------------------------------------------------------------------------------------------
// The world's answers about the player's entity, from the test.
struct WORLDFIXTURE {
  bool                           inside = false;
  uint32_t                       mapObj = 7, def = 8, group = 3;
  // The picture key is made from this path by dropping the leading "World\" and the extension,
  // then adding the numbers: group 3 and cell (1, 2) give wmo\N_003_01_02.pxp.
  const char*                    file   = "World\\wmo\\N.qmo";
  std::vector<CWorldMinimapQuad> cells;
};
// The queries are plain function pointers and can carry no data, so the tests pass their answers
// through this global. SetUp resets it.
WORLDFIXTURE s_world;

const MINIMAPWORLDQUERIES kFixtureQueries = {
    [](CMapEntity*, uint32_t* mapObj, uint32_t* def, uint32_t* group) {
      *mapObj = s_world.mapObj, *def = s_world.def, *group = s_world.group;
      return s_world.inside;
    },
    [](CMapEntity*, NQuillan::C44Matrix* placement, NQuillan::C44Matrix* inverse) {
      *placement = NQuillan::C44Matrix();
      *inverse   = NQuillan::C44Matrix();
      return true;
    },
    [](CMapEntity*, const char** name) {
      *name = s_world.file;
      return true;
    },
    [](CMapEntity*, const NQuillan::CAaBox&, CWorldMinimapQuadList* list) {
      // Cells beyond the list's capacity are dropped, so a test may supply more than fit.
      for (const CWorldMinimapQuad& c : s_world.cells)
        if (list->count < list->capacity)
          list->quads[list->count++] = c;
      return true;
    },
};

class MinimapViewTest : public MinimapTest {
protected:
  void SetUp() override {
    MinimapTest::SetUp();
    // The device that was installed before is kept, and TearDown puts it back.
    m_previous = GxDevTestInstall(&m_device);
    m_device.DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    TextureInitialize();
    s_world = WORLDFIXTURE();
    MinimapSetWorldQueries(&kFixtureQueries);
    std::string index;
    // Areas 28 to 36 on both axes surround the world origin, which lies where areas 31 and 32
    // meet, so the short moves in these tests stay on indexed pictures.
    for (int32_t x = 28; x <= 36; ++x)
      for (int32_t y = 28; y <= 36; ++y)
        index += "Azeroth\\map" + std::to_string(x) + "_" + std::to_string(y) + ".pxp\tm.blp\n";
    index += "Second\\map32_31.pxp\tm.blp\nSecond\\map31_31.pxp\tm.blp\nSecond\\map31_32.pxp\tm.blp\n"
             "Second\\map32_32.pxp\tm.blp\n";
    index += "wmo\\N_003_01_02.pxp\tn.blp\n";
    WriteIndex(index);
    // This replaces the table of the base fixture and adds map 2, a second continent with pictures
    // of its own.
    DbcWriter w = TableWriter("Map.dbc");
    w.AddRow().Int("ID", 0).String("Directory", "Azeroth");
    w.AddRow().Int("ID", 1).String("Directory", "");
    w.AddRow().Int("ID", 2).String("Directory", "Second");
    std::vector<uint8_t> bytes = w.Build();
    base.Write("DBFilesClient/Map.dbc", std::string(bytes.begin(), bytes.end()));
    g_mapDB.Load();
    MinimapInitialize(0);
    MinimapShutdown();   // the frame's state after a shutdown: no last position
    // The index is loaded after the shutdown, which would have emptied it again.
    MinimapLoadTextureIndex();
    m_quads.assign(MAX_QUADDATA, MinimapQuadData());
    // A grid position of -1 matches no area, so no quad seems to hold a picture before the first
    // update.
    for (MinimapQuadData& q : m_quads)
      q.gridX = q.gridY = -1;
    m_state = MinimapIndoorState();
  }
  void TearDown() override {
    MinimapSetWorldQueries(nullptr);
    // The textures are closed while the texture system and the device still run. Both are shut
    // down next, in that order.
    for (MinimapQuadData& q : m_quads)
      if (q.texture)
        HandleClose(q.texture);
    TextureShutdown();
    m_device.DeviceDestroy();
    GxDevTestInstall(m_previous);
    MinimapTest::TearDown();
  }
  // Returns true when the view changed, and false when the player stood still or is off the grid.
  // The quads and the indoor state persist between calls, as they would in a frame.
  bool Update(float x, float y, int32_t map = 0) {
    return MinimapUpdate(nullptr, map, NQuillan::C3Vector(x, y, 0.0f), &m_center, &m_radius, m_quads.data(),
                         &m_state);
  }
  std::vector<std::pair<int32_t, int32_t>> Areas() const {
    std::vector<std::pair<int32_t, int32_t>> areas;
    // The first four quads are the outdoor block. An unloaded one reports -9 as its x, so a
    // leftover grid position cannot pass for a shown picture.
    for (uint32_t k = 0; k < 4; ++k)
      areas.emplace_back(m_quads[k].flags & MINIMAPQUAD_LOADED ? m_quads[k].gridX : -9, m_quads[k].gridY);
    return areas;
  }
  CGxDeviceTest                m_device;
  CGxDevice*                   m_previous = nullptr;
  std::vector<MinimapQuadData> m_quads;
  MinimapIndoorState           m_state;
  NQuillan::C2Vector           m_center;
  float                        m_radius = 0.0f;
};

TEST_F(MinimapViewTest, OutdoorBlockAroundThePlayer) {
  // The area index follows the other world axis and grows as the coordinate falls.
  MinimapArea a = MinimapWorldToArea(-1.0, 600.0);
  EXPECT_EQ(a.x, 30);
  EXPECT_EQ(a.y, 32);
  // 32 - 17100 / 533.33 is about -0.06. Rounding down gives -1, where a plain cast to an integer
  // would give 0 and show a wrong area.
  EXPECT_EQ(MinimapWorldToArea(17100.0, 0.0).y, -1) << "beyond the corner: below 0, not 0";
  uint32_t loads = MinimapTextureLoadCount();
  ASSERT_TRUE(Update(0.0f, 0.0f));
  using AREAS = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(Areas(), (AREAS{{31, 31}, {32, 31}, {32, 32}, {31, 32}}));
  EXPECT_FLOAT_EQ(m_center.x, 0.5f);
  EXPECT_FLOAT_EQ(m_center.y, 0.5f);
  // The centre and radius are fractions of the block, which is two areas or 1066.67 units wide:
  // 133.33 / 1066.67 = 0.125.
  EXPECT_FLOAT_EQ(m_radius, 0.125f);
  // The load counter is not reset between tests, so only differences from the starting value mean
  // anything.
  EXPECT_EQ(MinimapTextureLoadCount() - loads, 4u);

  // Standing still: nothing but the dirty field.
  m_state.force = 1;
  // The return value stays false, but force is still passed on to dirty.
  EXPECT_FALSE(Update(0.0f, 0.0f));
  EXPECT_EQ(m_state.dirty, 1);
  m_state.force = 0;
  EXPECT_EQ(MinimapTextureLoadCount() - loads, 4u);

  // One area toward lower world y: area x grows, two pictures move, two are loaded.
  HTEXTURE kept = m_quads[1].texture;
  ASSERT_TRUE(Update(0.0f, -533.3333f));
  EXPECT_EQ(Areas(), (AREAS{{32, 31}, {33, 31}, {33, 32}, {32, 32}}));
  // Area (32, 31) was in slot 1 and is now in slot 0. Its texture handle moves with it, so just
  // the two areas with x = 33 are loaded.
  EXPECT_EQ(m_quads[0].texture, kept) << "moved, not reloaded";
  EXPECT_EQ(MinimapTextureLoadCount() - loads, 6u);

  // Another continent: all four afresh.
  ASSERT_TRUE(Update(0.0f, 0.0f, 2));
  EXPECT_EQ(Areas(), (AREAS{{31, 31}, {32, 31}, {32, 32}, {31, 32}}));
  // The area numbers match the first block, but the pictures belong to another map, so none is
  // reused: 6 + 4 = 10.
  EXPECT_EQ(MinimapTextureLoadCount() - loads, 10u);
  EXPECT_TRUE(s_messages.empty());
}

TEST_F(MinimapViewTest, PositionsOffTheGridShowNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The last two rows lie on the grid themselves, at indices 0.125 and 63.69. The block of two by
  // two areas around them would need index -1 or 64, so nothing is shown.
  const float rows[][2] = {{nan, 0.0f}, {0.0f, nan}, {1e30f, 0.0f}, {-1e30f, 0.0f}, {0.0f, 1e30f}, {17000.0f, 0.0f},
                           {0.0f, -16900.0f}};
  for (const auto& r : rows) {
    // Starting from a loaded block makes the bad position clear something. It also shows that the
    // view recovers after the row before.
    ASSERT_TRUE(Update(0.0f, 0.0f));
    EXPECT_FALSE(Update(r[0], r[1])) << r[0] << ", " << r[1];
    for (uint32_t k = 0; k < 4; ++k) {
      EXPECT_FALSE(m_quads[k].flags & MINIMAPQUAD_LOADED) << r[0] << ", " << r[1];
      EXPECT_EQ(m_quads[k].texture, nullptr);
    }
  }
}

TEST_F(MinimapViewTest, IndoorCells) {
  s_world.inside = true;
  CWorldMinimapQuad cell = {3, 1, 2, NQuillan::CAaBox(NQuillan::C3Vector(0, 0, 5), NQuillan::C3Vector(10, 10, 5))};
  for (int i = 0; i < 3; ++i)
    s_world.cells.push_back(cell);
  // With the quads all marked as loaded, the update has to clear those past the third cell itself.
  for (MinimapQuadData& q : m_quads)
    q.flags = MINIMAPQUAD_LOADED;
  ASSERT_TRUE(Update(10.0f, 10.0f));
  EXPECT_EQ(m_state.inside, 1);
  EXPECT_EQ(m_state.dirty, 1);
  EXPECT_FLOAT_EQ(m_state.cellSize, 60.0f);
  for (uint32_t k = 0; k < MAX_QUADDATA; ++k)
    EXPECT_EQ((m_quads[k].flags & MINIMAPQUAD_LOADED) != 0, k < 3) << k;
  EXPECT_EQ(m_quads[0].gridX, 1);
  EXPECT_EQ(m_quads[0].gridY, 2);
  EXPECT_EQ(m_quads[1].group, 3);
  EXPECT_NE(m_quads[2].texture, nullptr) << "N_003_01_02.pxp is in the index";
  // A full list fills every quad.
  s_world.cells.assign(MAX_QUADDATA + 5, cell);
  // The player moves one unit because an update from an unchanged position may return early and
  // keep the old cells.
  ASSERT_TRUE(Update(11.0f, 10.0f));
  for (uint32_t k = 0; k < MAX_QUADDATA; ++k)
    ASSERT_TRUE(m_quads[k].flags & MINIMAPQUAD_LOADED) << k;
  EXPECT_TRUE(MinimapIsIndoors());
  EXPECT_FLOAT_EQ(MinimapGetViewRadius(), 60.0f);
}

TEST_F(MinimapViewTest, AMapObjectNameWithoutWorldWarnsAndWorks) {
  s_world.inside = true;
  s_world.file   = "wmo\\N.qmo";
  s_world.cells.push_back({3, 1, 2, NQuillan::CAaBox()});
  s_messages.clear();
  ASSERT_TRUE(Update(10.0f, 10.0f));
  // Exactly one message: the warning about the path. A failed picture lookup would have added a
  // second.
  ASSERT_EQ(s_messages.size(), 1u);
  EXPECT_NE(s_messages[0].find("wmo\\N.qmo"), std::string::npos);
  EXPECT_TRUE(m_quads[0].flags & MINIMAPQUAD_LOADED) << "wmo\\N_003_01_02.pxp found";
}

// ---- points of interest -------------------------------------------------------------------------------
class MinimapPOITest : public MinimapViewTest {
protected:
  struct POI {
    const char* name;
    int32_t     priority;
    float       x, y;
    int32_t     continent;
    int32_t     flags;
  };
  // Table order; the point list holds them in reverse.
  void Points(const std::vector<POI>& points) {
    DbcWriter w  = TableWriter("AreaPOI.dbc");
    int32_t   id = 1;
    for (const POI& p : points)
      w.AddRow().Int("ID", id++).Int("Column1", p.priority).Int("Icon", 2).Float("Pos", 0, p.x).Float("Pos", 1, p.y)
          .Int("ContinentID", p.continent).Int("Flags", p.flags).String("Name", 0, p.name);
    std::vector<uint8_t> bytes = w.Build();
    base.Write("DBFilesClient/AreaPOI.dbc", std::string(bytes.begin(), bytes.end()));
    g_areaPOIDB.Load();
    // SetUp initialized the minimap before this table existed, so it is initialized again for the
    // new points to be seen.
    MinimapInitialize(0);
  }
  void TearDown() override {
    g_areaPOIDB.Unload();
    MinimapViewTest::TearDown();
  }
  // Call this after an Update. The names are read from the records of the loaded table, and
  // changed tells whether the set of icons differs from that of the last call.
  static std::vector<std::string> Icons(bool* changed) {
    std::vector<std::string> names;
    for (const AreaPOIRec* p : MinimapGetPOIs(changed))
      names.push_back(p->m_Name.Get());
    return names;
  }
  std::vector<std::string> Arrows(int* rebuilt) {
    *rebuilt = MinimapBuildDistantPOIs(&m_arrows);
    // The same vector goes into successive calls, so an unchanged selection keeps its entries and
    // has just its angles refreshed.
    std::vector<std::string> names;
    for (const POIDIRECTIONDATA& a : m_arrows)
      names.push_back(a.name);
    return names;
  }
  std::vector<POIDIRECTIONDATA> m_arrows;
};

// A smaller priority number wins, and a shorter distance settles a tie. Far has the best number,
// 0, but at 700 units it is too distant for an arrow. G is on another continent, and H, with flags
// 2, gets neither icon nor arrow.
TEST_F(MinimapPOITest, IconsNearAndArrowsByPriorityThenDistance) {
  // Radius 133.33 at zoom 3: near within 106.67.
  Points({{"H", 1, 10, 0, 0, 2},         {"G", 1, 10, 0, 1, 3},      {"F", 9, 106.66666f, 0, 0, 3},
          {"E", 9, 0, 50, 0, 1},          {"D", 1, 500, 0, 0, 1},      {"C", 2, 0, 350, 0, 1},
          {"B", 1, -600, 0, 0, 1},        {"A", 2, 0, -400, 0, 1},     {"Far", 0, 700, 0, 0, 1}});
  ASSERT_TRUE(Update(0.0f, 0.0f));
  bool changed = false;
  // F lies at 106.66666, the limit of 0.8 x 133.33. E is nearer, but its flags of 1 lack the bit
  // of value 2 that F has.
  EXPECT_EQ(Icons(&changed), (std::vector<std::string>{"F"})) << "exactly 0.8 of the radius is inside; E has no icon";
  EXPECT_TRUE(changed);
  int rebuilt = 0;
  // A (2, 400), B (1, 600), C (2, 350) fill the slots; D (1, 500) replaces the worst, A.
  EXPECT_EQ(Arrows(&rebuilt), (std::vector<std::string>{"D", "B", "C"}));
  EXPECT_EQ(rebuilt, 1);
  // Each arrow faces its point from the player: east 0, west pi, north pi / 2.
  ASSERT_EQ(m_arrows.size(), 3u);
  // The angles come from the offsets: D (500, 0) gives 0, B (-600, 0) gives pi and C (0, 350)
  // gives pi / 2.
  EXPECT_FLOAT_EQ(m_arrows[0].angle, 0.0f);
  EXPECT_FLOAT_EQ(m_arrows[1].angle, (float)M_PI);
  EXPECT_FLOAT_EQ(m_arrows[2].angle, (float)M_PI_2);
  EXPECT_EQ(Arrows(&rebuilt).size(), 3u);
  EXPECT_EQ(rebuilt, 0) << "the same selection only refreshes the angles";
  Icons(&changed);
  EXPECT_FALSE(changed);

  // The quest point beats them all but shows only with a position.
  MinimapSetQuestPoint(0, "Quest", 0.0f, 300.0f);
  // The quest point takes the place of C, the worst of the three with priority 2, and the other
  // arrows keep their slots.
  EXPECT_EQ(Arrows(&rebuilt), (std::vector<std::string>{"D", "B", "Quest"}));
  // A position of (0, 0) counts as none, so C returns.
  MinimapSetQuestPoint(0, "Quest", 0.0f, 0.0f);
  EXPECT_EQ(Arrows(&rebuilt), (std::vector<std::string>{"D", "B", "C"}));

}

// The limits are 106.67 at zoom 3 and 186.67 at zoom 0, so the point at 150 appears once the wider
// zoom takes effect. The player does not move, which leaves the zoom as the sole cause.
TEST_F(MinimapPOITest, AZoomChangeActsAtTheNextUpdate) {
  Points({{"Z", 9, 150, 0, 0, 3}});   // outside 0.8 x 133.33, inside 0.8 x 233.33
  ASSERT_TRUE(Update(0.0f, 0.0f));
  bool changed = false;
  EXPECT_TRUE(Icons(&changed).empty());
  MinimapSetZoom(0);
  EXPECT_TRUE(Icons(&changed).empty());
  EXPECT_FALSE(changed);
  ASSERT_TRUE(Update(0.0f, 0.0f)) << "the zoom change makes the view dirty";
  EXPECT_EQ(Icons(&changed), (std::vector<std::string>{"Z"}));
  EXPECT_TRUE(changed);
}

TEST_F(MinimapPOITest, EqualCandidatesLeaveTheFirstInItsSlot) {
  // Read in reverse, One, Two and Early fill the three slots. Late then ties with Early at
  // priority 3 and distance 450, and a tie does not replace.
  Points({{"Late", 3, 0, 450, 0, 1}, {"Early", 3, 0, -450, 0, 1}, {"Two", 1, 0, 300, 0, 1}, {"One", 1, 0, 200, 0, 1}});
  ASSERT_TRUE(Update(0.0f, 0.0f));
  int rebuilt = 0;
  EXPECT_EQ(Arrows(&rebuilt), (std::vector<std::string>{"One", "Two", "Early"}));
}

}  // namespace
