// The minimap's texture index, its picture names and its zoom levels.
#include "Game/GameClient/Minimap.h"

#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "Source/Console/ConsoleFixture.h"
#include "Source/DB/DBTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_messages;

class MinimapTest : public ConsoleTest {
protected:
  void SetUp() override {
    // The game's event table, as far as the minimap fires into it.
    static std::vector<const char*> s_events(EVENT_MINIMAP_UPDATE_ZOOM + 1, "EVENT");
    s_events[EVENT_MINIMAP_UPDATE_ZOOM] = "MINIMAP_UPDATE_ZOOM";
    FrameScript_SetScriptEvents(s_events.data(), (uint32_t)s_events.size());
    SysMessageInitialize();
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
    DbcWriter w = TableWriter("Map.dbc");
    w.AddRow().Int("ID", 0).String("Directory", "Azeroth");
    w.AddRow().Int("ID", 1).String("Directory", "");
    std::vector<uint8_t> bytes = w.Build();
    base.Write("DBFilesClient/Map.dbc", std::string(bytes.begin(), bytes.end()));
    g_mapDB.Load();
  }
  void TearDown() override {
    MinimapShutdown();
    g_mapDB.Unload();
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
    FrameScript_ClearScriptEvents();
  }
  void WriteIndex(const std::string& text) { base.Write("Textures/Minimap/md5translate.txt", text); }
  static std::string Translate(const char* name) {
    char buffer[260] = "garbage";
    MinimapTranslateTextureName(name, buffer, sizeof buffer);
    return buffer;
  }
  static std::string Area(int32_t mapId, int32_t x, int32_t y) {
    MinimapSetMapId(mapId);
    char buffer[260] = "garbage";
    MinimapGetAreaTextureName({x, y}, buffer, sizeof buffer);
    return buffer;
  }
};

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
    MinimapShutdown();
  }
  EXPECT_TRUE(s_messages.empty());
}

TEST_F(MinimapTest, IndexLineRules) {
  const std::string value45(45, 'v');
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
  EXPECT_EQ(Translate("long.pxp"), "Textures\\Minimap\\" + value45.substr(0, 39));
  s_messages.clear();
  EXPECT_EQ(Translate("fwd\\slash.pxp"), "") << "a '/' in the file is not found through '\\'";
  EXPECT_EQ(Translate("up.pxp"), "") << "a value leaving the folder";
  EXPECT_EQ(s_messages, (std::vector<std::string>{"No minimap texture: \"fwd\\slash.pxp\"",
                                                  "No minimap texture: \"up.pxp\""}));
  // A second load without a shutdown keeps the entries and replaces values.
  WriteIndex("same\\name.pxp\tthird.blp\n");
  MinimapLoadTextureIndex();
  EXPECT_EQ(MinimapTextureIndexCount(), 5u);
  EXPECT_EQ(Translate("Same\\Name.pxp"), "Textures\\Minimap\\third.blp");
}

TEST_F(MinimapTest, AMissingIndexLoadsNothingAndEveryLookupReports) {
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
  EXPECT_EQ(Area(0, 42, 31), "");
  EXPECT_EQ(Area(-1, 31, 42), "");
  EXPECT_EQ(Area(2, 31, 42), "") << "one past the table";
  EXPECT_EQ(Area(1, 31, 42), "") << "an empty directory name";
  EXPECT_EQ(s_messages, (std::vector<std::string>{"No minimap texture: \"Azeroth\\map42_31.pxp\"",
                                                  "NOCONTINENTNAME|-1", "NOCONTINENTNAME|2", "NOCONTINENTNAME|1"}));
  char buffer[64];
  MinimapIndoorTextureName("N", 3, 1, 2, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "N_003_01_02.pxp");
  EXPECT_DEATH(MinimapGetAreaTextureName({0, 0}, nullptr, 10), "buffer");
  EXPECT_DEATH(MinimapGetAreaTextureName({0, 0}, buffer, 0), "size");
}

TEST_F(MinimapTest, ShutdownKeepsTheBuckets) {
  WriteIndex("a.pxp\tA.blp\n");
  MinimapLoadTextureIndex();
  MinimapShutdown();
  EXPECT_EQ(MinimapTextureIndexCount(), 0u);
  MinimapLoadTextureIndex();
  EXPECT_EQ(Translate("a.pxp"), "Textures\\Minimap\\A.blp");
}

// ---- zoom ------------------------------------------------------------------------------------------
TEST_F(MinimapTest, ZoomIsBoundedAndWrittenOnAChange) {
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
  const ROW rows[] = {{0, 0, 233.33333f}, {7, 5, 66.666664f}, {(uint32_t)-1, 5, 66.666664f}, {3, 3, 133.33333f}};
  for (const ROW& r : rows) {
    MinimapSetZoom(r.set);
    EXPECT_EQ(MinimapGetZoom(), r.zoom) << r.set;
    EXPECT_EQ(outdoor->m_intValue, (int32_t)r.zoom) << r.set;
    EXPECT_FLOAT_EQ(MinimapGetViewRadius(), r.radius) << r.set;
  }
  int32_t count = outdoor->m_modificationCount;
  MinimapSetZoom(3);
  EXPECT_EQ(outdoor->m_modificationCount, count) << "the current value writes no variable";
  CVarDestroy();
}

}  // namespace
