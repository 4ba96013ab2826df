// The flight master's map over a real active player: the node slots of an opened map, its
// open/close rules and events, the script functions with their errors, and the flight request.
#include "tests/Source/Object/PlayerFixture.h"

#include "FrameScript/FrameScript.h"
#include "Game/GameClient/TaxiMap.h"
#include "Services/Texture.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGTaxiMapFrame.h"
#include "Ui/GameUIHooks.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace unittest;

namespace {

constexpr uint64_t MASTER_A = 0xF130000500000001ull;
constexpr uint64_t MASTER_B = 0xF130000500000002ull;
constexpr uint32_t MSG_ACTIVATE_TAXI = 415;
// The square shown: y 0..1000, x 0..1000 (minimum y, minimum x, maximum y, maximum x).
constexpr float    AREA[4] = {0.0f, 0.0f, 1000.0f, 1000.0f};

// Kept outside the fixture, because the tap set in SetUp() is a lambda without captures and cannot
// reach a member.
std::vector<std::string> s_calls;

// The device is created before the textures, and the script system before the functions registered
// in it; TearDown() takes them away in the opposite direction. The hooks are global, so the
// earlier Send hook is kept in m_send and put back afterwards.
class TaxiMapFrameTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    m_previous = GxDevTestInstall(&m_device);
    m_device.DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    TextureInitialize();
    FrameScript_Initialize();
    CGTaxiMapFrame::RegisterScriptFunctions();
    CGTaxiMapFrame::Initialize();
    TAXIMAPFRAMEHOOKS taxi{};
    taxi.TexCoords = TaxiMapGetTexCoords;
    taxi.NodeType  = TaxiMapGetNodeType;
    taxi.HasPath   = TaxiMapHasPath;
    taxi.PathCost  = TaxiMapGetPathCost;
    CGTaxiMapFrame::SetHooks(&taxi);
    GameUISetCallTap([](const char* call) { s_calls.push_back(call); });
    s_calls.clear();
    m_send            = GameUIHooks().Send;
    GAMEUIHOOKS hooks = {};
    hooks.Send        = RecordSentMessage;
    GameUISetHooks(&hooks);
    // 3 and 7 on map 0 inside the square, 5 on map 1, 9 outside, 8 inside but unknown.
    DbcWriter nodes = Writer("TaxiNodes.dbc");
    auto node = [&](int32_t id, int32_t map, float x, float y, const char* name) {
      nodes.AddRow().Int("ID", id).Int("MapID", map).Float("X", x).Float("Y", y).String("Name", 0, name);
    };
    // Seven is written before Three, so the slot order Three, Seven in the tests cannot come from
    // the row order.
    node(7, 0, 250.0f, 100.0f, "Seven");
    node(3, 0, 500.0f, 750.0f, "Three");
    node(5, 1, 500.0f, 500.0f, "Five");
    node(9, 0, 1500.0f, 500.0f, "Nine");
    node(8, 0, 600.0f, 600.0f, "Eight");
    node(40, 0, 10.0f, 10.0f, "Forty");
    PutTable("TaxiNodes.dbc", &g_taxiNodesDB, nodes);
    DbcWriter paths = Writer("TaxiPath.dbc");
    // The one path runs from 3 to 7. Node 8 has none, which the flight test uses for its error.
    paths.AddRow().Int("ID", 1).Int("StartNode", 3).Int("EndNode", 7).Int("Price", 120);
    PutTable("TaxiPath.dbc", &g_taxiPathDB, paths);
    TaxiMapInitialize();
  }
  void TearDown() override {
    // Closing comes first, while the call tap and the script system it may signal through are
    // still there.
    CGTaxiMapFrame::Close();
    GameUISetCallTap(nullptr);
    GAMEUIHOOKS hooks = {};
    hooks.Send        = m_send;
    GameUISetHooks(&hooks);
    FrameScript_Destroy();
    CGTaxiMapFrame::SetHooks(nullptr);
    TaxiMapShutdown();
    TextureShutdown();
    m_device.DeviceDestroy();
    GxDevTestInstall(m_previous);
    PlayerTest::TearDown();
  }

  void (*m_send)(CDataStore*) = nullptr;
  CGxDeviceTest m_device;
  CGxDevice*    m_previous = nullptr;

  // Node ids start at 1 and node 1 is bit 0, so Bit(7) is 1 << 6, or 64. Ids 1 to 64 fit; 0 or 65
  // would shift by 64 or more, which is undefined.
  static constexpr uint64_t Bit(uint32_t node) { return 1ull << (node - 1); }
  // A node may come from either mask: 3 is in the first and 7 in the second, and both get slots.
  static void OpenA(uint32_t start = 3) { CGTaxiMapFrame::Open(MASTER_A, start, Bit(3), Bit(7) | Bit(5) | Bit(9), AREA); }

  // Runs the expression as a chunk and joins its results with commas, so a call that returns
  // nothing gives an empty text and one that returns nil gives "nil". An error gives "error: " and
  // the message, with the position cut off up to and including the five characters "]:1: ".
  static std::string Eval(const std::string& expression) {
    lua_State*  L     = FrameScript_GetContext();
    int         top   = lua_gettop(L);
    std::string chunk = "return " + expression;
    if (luaL_loadstring(L, chunk.c_str()) || lua_pcall(L, 0, LUA_MULTRET, 0)) {
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_settop(L, top);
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
        // Six digits hide the rounding of float arithmetic, so 1 - 0.1 reads as 0.9.
        snprintf(text, sizeof text, "%.6g", lua_tonumber(L, i));
        out += text;
      } else
        out += lua_tostring(L, i);
    }
    lua_settop(L, top);
    return out;
  }
  static size_t Calls(const std::string& call) { return (size_t)std::count(s_calls.begin(), s_calls.end(), call); }
  static size_t Opened() { return Calls("CGScriptEvents::SignalEvent(283)"); }
  static size_t Closed() { return Calls("CGScriptEvents::SignalEvent(284)"); }
  static size_t Sent(uint32_t id) {
    return (size_t)std::count_if(s_sentMessages.begin(), s_sentMessages.end(), [id](const SENTMSG& m) { return m.id == id; });
  }
};

TEST_F(TaxiMapFrameTest, KnownNodesOfTheStartMapInsideTheSquareGetSlotsInIdOrder) {
  OpenA();
  EXPECT_EQ(Opened(), 1u);
  EXPECT_EQ(CGTaxiMapFrame::GetFlightMaster(), MASTER_A);
  EXPECT_EQ(Eval("NumTaxiNodes()"), "2");
  EXPECT_EQ(Eval("TaxiNodeName(1)") + " " + Eval("TaxiNodeName(2)"), "Three Seven");
  // Both values are shares of the 1000-unit square. The first runs against y and the second along
  // x: node 3 at x 500, y 750 gives 1 - 0.75 = 0.25 and 0.5, and node 7 at x 250, y 100 gives 0.9
  // and 0.25.
  EXPECT_EQ(Eval("TaxiNodePosition(1)"), "0.25,0.5");
  EXPECT_EQ(Eval("TaxiNodePosition(2)"), "0.9,0.25");
  EXPECT_EQ(Eval("TaxiNodeCost(2)") + " " + Eval("TaxiNodeCost(1)"), "120 0");
  EXPECT_EQ(Eval("TaxiGetTexCoords()"), "0,0,1,1") << "no picture was loaded";
  EXPECT_EQ(Eval("TaxiNodeGetType(1)"), "NONE");

  // A missing or non-number argument gives the usage text, and a number outside slots 1 and 2
  // gives the slot error.
  struct Case {
    const char* call;
    const char* error;
  } errors[] = {
      {"TaxiNodeName(3)", "Invalid taxi node slot"},
      {"TaxiNodePosition(0)", "Invalid taxi node slot"},
      {"TaxiNodeCost(-1)", "Invalid taxi node slot"},
      {"TaxiNodeGetType(3)", "Invalid taxi node slot"},
      {"TaxiNodeName()", "Usage: TaxiNodeName(slot)"},
      {"TaxiNodePosition('a')", "Usage: TaxiNodeTaxiNodeLocation(slot)"},
      {"TaxiNodeCost()", "Usage: TaxiNodeCost(slot)"},
      {"TaxiNodeGetType()", "Usage: TaxiNodeGetType(slot)"},
      {"TakeTaxiNode()", "Usage: TakeTaxiNode(slot)"},
      {"SetTaxiMap(nil)", "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"},
  };
  for (const Case& c : errors)
    EXPECT_EQ(Eval(c.call), std::string("error: ") + c.error) << c.call;
}

TEST_F(TaxiMapFrameTest, OpeningFollowsTheFlightMasterAndTheStartNode) {
  OpenA();
  OpenA();
  EXPECT_EQ(Opened(), 1u) << "the same master and node change nothing";
  EXPECT_EQ(Closed(), 0u);

  OpenA(7);   // the same master at another node rebuilds the slots
  EXPECT_EQ(Opened(), 2u);
  EXPECT_EQ(Closed(), 0u);
  EXPECT_EQ(CGTaxiMapFrame::GetStartNode(), 7u);

  CGTaxiMapFrame::Open(MASTER_B, 3, Bit(3), 0, AREA);
  EXPECT_EQ(Closed(), 1u) << "another master closes the open map first";
  EXPECT_EQ(Opened(), 3u);
  EXPECT_EQ(Eval("NumTaxiNodes()"), "1");

  CGTaxiMapFrame::Open(0, 3, Bit(3), 0, AREA);   // from a node list without a master
  EXPECT_EQ(CGTaxiMapFrame::GetFlightMaster(), MASTER_B);

  // This still closes the map that was open, but no new one opens: the count of open events stays
  // at 3.
  CGTaxiMapFrame::Open(MASTER_A, 99, Bit(3), 0, AREA);   // a start node without a row
  EXPECT_EQ(CGTaxiMapFrame::GetFlightMaster(), 0u);
  EXPECT_EQ(Eval("NumTaxiNodes()"), "0");
  EXPECT_EQ(Opened(), 3u);

  // The x side runs from 0 to 0. The map itself still opens, without nodes, since closing it for
  // MASTER_A succeeds below.
  const float flat[4] = {0.0f, 0.0f, 1000.0f, 0.0f};
  CGTaxiMapFrame::Open(MASTER_A, 3, Bit(3) | Bit(40), 0, flat);
  EXPECT_EQ(Eval("NumTaxiNodes()"), "0") << "a square without a side holds no node";

  s_calls.clear();
  EXPECT_EQ(CGTaxiMapFrame::CloseInteraction(MASTER_B), 0);
  EXPECT_EQ(CGTaxiMapFrame::CloseInteraction(MASTER_A), 1);
  EXPECT_EQ(Closed(), 1u);
  EXPECT_EQ(Eval("CloseTaxiMap()"), "");
  EXPECT_EQ(Closed(), 1u) << "closing a closed map signals nothing";
}

TEST_F(TaxiMapFrameTest, TakingANodeChecksTheMountThePathAndTheStartNode) {
  OpenA();
  EXPECT_EQ(Eval("TakeTaxiNode(2)"), "") << "no active player";
  EXPECT_EQ(Sent(MSG_ACTIVATE_TAXI), 0u);
  ASSERT_NE(Active(), nullptr);
  // The close is needed: opening again with the same master and start node would change nothing,
  // and the new masks would be ignored.
  CGTaxiMapFrame::Close();
  CGTaxiMapFrame::Open(MASTER_A, 3, Bit(3) | Bit(8), Bit(7), AREA);
  ASSERT_EQ(Eval("NumTaxiNodes()"), "3");   // 3, 7, 8
  s_calls.clear();
  // Slot 1 is the start node, slot 3 is node 8 without a path, and slot 4 does not exist. The
  // returned texts are dropped, since the checks count sent messages and shown errors.
  Eval("TakeTaxiNode(1)");
  Eval("TakeTaxiNode(3)");
  Eval("TakeTaxiNode(4)");
  EXPECT_EQ(Sent(MSG_ACTIVATE_TAXI), 0u);
  EXPECT_EQ(Calls("CGGameUI::DisplayError(ERR_TAXISAMENODE)"), 1u) << "the start node";
  EXPECT_EQ(Calls("CGGameUI::DisplayError(ERR_TAXINOSUCHPATH)"), 1u) << "no path to 8";

  Eval("TakeTaxiNode(2)");
  ASSERT_EQ(Sent(MSG_ACTIVATE_TAXI), 1u);
  const SENTMSG& m = s_sentMessages.back();
  ASSERT_EQ(m.body.size(), 16u);
  uint64_t master;
  uint32_t from, to;
  memcpy(&master, &m.body[0], 8);
  memcpy(&from, &m.body[8], 4);
  memcpy(&to, &m.body[12], 4);
  EXPECT_EQ(master, MASTER_A);
  EXPECT_EQ(from, 3u);
  EXPECT_EQ(to, 7u);

  Set(PLAYER, {{UNIT_FIELD_FLAGS, 0x2000}});
  Eval("TakeTaxiNode(2)");
  EXPECT_EQ(Calls("CGGameUI::DisplayError(ERR_TAXIPLAYERALREADYMOUNTED)"), 1u);
  // Sent() counts from the beginning of the log, so a total still at 1 means that the mounted
  // player sent nothing new.
  EXPECT_EQ(Sent(MSG_ACTIVATE_TAXI), 1u);
}

}  // namespace
