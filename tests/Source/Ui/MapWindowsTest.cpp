// The world map and taxi windows inside the shipped interface: they load with it, the taxi window
// opens on TAXIMAP_OPENED with a button per node slot and closes on TAXIMAP_CLOSED, and the world
// map shows and updates without a script error.
#include "Source/Ui/support/GameUiWorld.h"

#include "DbcWrite.h"
#include "Game/GameClient/TaxiMap.h"
#include "Ui/CGTaxiMapFrame.h"
#include "Ui/CGWorldMap.h"
#include "tools/texwrite/TexWrite.h"

#include <filesystem>

using namespace gameui_test;

namespace {

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t MASTER = 0xF130000100000020ull;

class MapWindowsTest : public GameUiWorld {
protected:
  // The table and the texture must be on disk before the rescan and TaxiMapInitialize, and both
  // units in the object manager before the interface loads. Draining Events() afterwards also
  // keeps load events out of the tests' own checks.
  void SetUp() override {
    GameUiWorld::SetUp();
    Table(g_taxiNodesDB, "TaxiNodes.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 2).Int("MapID", 0).Float("X", 100.0f).Float("Y", 100.0f).String("Name", 0, "Two");
      // The IDs 2 and 4 leave gaps on purpose, so a node's button number cannot be mistaken for
      // its ID.
      w.AddRow().Int("ID", 4).Int("MapID", 0).Float("X", 300.0f).Float("Y", 200.0f).String("Name", 0, "Four");
    });
    std::filesystem::create_directories(m_dir.File("Textures/TaxiMaps"));
    ASSERT_TRUE(tex_test::WriteFile(m_dir.File("Textures/TaxiMaps/TaxiMap00.tga"),
                                    tex_test::Tga(tex_test::TgaTrueColor(512, 512, 32, [](uint32_t) { return 0xFF336699u; }))));
    YFileRescanBaseDir();
    TaxiMapInitialize();
    AddPlayer(PLAYER);
    Add(MASTER);
    CGGameUI::Initialize();
    ASSERT_TRUE(CGGameUI::IsLoaded());
    std::string loading = Events();
    EXPECT_EQ(loading.find("WorldMap"), std::string::npos) << loading;
    EXPECT_EQ(loading.find("Taxi"), std::string::npos) << loading;
    // From here on a script error fails the running test, so even an Eval whose result is dropped
    // still checks something.
    FrameScript_RegisterFunction("_ERRORMESSAGE", [](lua_State* L) {
      ADD_FAILURE() << "script error: " << (lua_tostring(L, 1) ? lua_tostring(L, 1) : "?");
      return 0;
    });
  }
  // Closing first covers a test that stopped at a failed assertion with the window still open.
  void TearDown() override {
    CGTaxiMapFrame::Close();
    TaxiMapShutdown();
    GameUiWorld::TearDown();
  }
};

TEST_F(MapWindowsTest, TheTaxiWindowShowsASlotButtonPerNodeAndHidesOnClose) {
  EXPECT_EQ(Eval("TaxiRouteMap ~= nil and TaxiButton64 ~= nil"), "true");
  float area[4];
  // Node n is bit n - 1 of the masks, so 0x2 | 0x8 stands for nodes 2 and 4. The load fills area,
  // which Open then takes.
  ASSERT_EQ(TaxiMapLoad(2, area, 0x2 | 0x8, 0x2 | 0x8), 1);   // as the node list does
  CGTaxiMapFrame::Open(MASTER, 2, 0x2 | 0x8, 0x2 | 0x8, area);
  EXPECT_NE(Events().find("TAXIMAP_OPENED"), std::string::npos);
  EXPECT_EQ(Eval("TaxiFrame:IsVisible()"), "1");
  // Two nodes fill slots 1 and 2 in order; the third button stays hidden, which IsShown reports as
  // nil.
  EXPECT_EQ(Eval("TaxiButton1:IsShown()") + "," + Eval("TaxiButton2:IsShown()") + "," + Eval("TaxiButton3:IsShown()"),
            "1,1,nil");
  Eval("TaxiFrame:Hide()");   // the window's close asks the map to close
  EXPECT_EQ(CGTaxiMapFrame::GetFlightMaster(), 0u);
  EXPECT_NE(Events().find("TAXIMAP_CLOSED"), std::string::npos);
}

TEST_F(MapWindowsTest, TheWorldMapShowsAndUpdatesOnTheWorldView) {
  EXPECT_EQ(Eval("WorldMapFramePOI32 ~= nil and WorldMapDetailTile12 ~= nil"), "true");
  Eval("ToggleWorldMap()");
  EXPECT_EQ(Eval("WorldMapFrame:IsVisible()"), "1");
  EXPECT_NE(Events().find("WORLD_MAP_UPDATE"), std::string::npos);
  EXPECT_EQ(Eval("WorldMapFramePOI1:IsShown()"), "nil");
  CGWorldMap::SetMapZoom(-1, -1);
  // The update handler is called by hand after the zoom change; the _ERRORMESSAGE hook from SetUp
  // is what judges it.
  Eval("WorldMapButton_OnUpdate()");
  Eval("ToggleWorldMap()");
  EXPECT_EQ(Eval("WorldMapFrame:IsVisible()"), "nil");
}

}  // namespace
