// The minimap frame over the object manager: the blip rule, the projection, the script methods and
// the pings.
#include "../Object/PlayerFixture.h"

#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Frame/CSimpleTop.h"
#include "Game/GameClient/Minimap.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGMinimapFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "tests/Source/Ui/PartyTestSlots.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace unittest;

namespace {

// Borrows the plain frame's script class, which is enough for an object that only has to receive
// events.
class Watcher : public FrameScript_Object {
public:
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
};

// Runs the call as a Lua expression and joins its results with commas, so no result gives "" and a
// nil gives "nil". Other values go through lua_tonumber, so a boolean or a non-numeric string
// prints as 0. The stack is put back to its old top on both paths.
std::string Eval(const std::string& call) {
  lua_State*        L    = FrameScript_GetContext();
  int               top  = lua_gettop(L);
  const std::string code = "return " + call;
  if (luaL_loadbuffer(L, code.data(), code.size(), "row") || lua_pcall(L, 0, LUA_MULTRET, 0)) {
    std::string       message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    // Lua puts the chunk name "row" and the line in front of an error's message; cutting that off
    // lets tests compare the bare text.
    const std::string where   = "[string \"row\"]:1: ";
    if (!message.compare(0, where.size(), where))
      message.erase(0, where.size());
    lua_settop(L, top);
    return "error: " + message;
  }
  std::string out;
  for (int i = top + 1; i <= lua_gettop(L); ++i) {
    if (i > top + 1)
      out += ',';
    char number[32];
    snprintf(number, sizeof number, "%.6g", lua_tonumber(L, i));
    out += lua_isnil(L, i) ? "nil" : number;
  }
  lua_settop(L, top);
  return out;
}

class MinimapFrameTest : public PlayerTest {
protected:
  // The script context has to exist before the watcher, the global table and the methods are set
  // up, and the event names have to be in place before the watcher registers for one by name.
  void SetUp() override {
    PlayerTest::SetUp();
    GAMEUIHOOKS hooks = {};
    hooks.Send        = RecordSentMessage;
    GameUISetHooks(&hooks);
    CVarRegister("minimapZoom", nullptr, 0, "0", nullptr, 0, false, nullptr);
    CVarRegister("minimapInsideZoom", nullptr, 0, "0", nullptr, 0, false, nullptr);
    PartyTestClear();
    ASSERT_EQ(FrameScript_Initialize(), 1);
    // The table is a member so that the array handed over lives until TearDown clears the events.
    // Only the ping has a name; the other entries stay null.
    m_names.assign(NUM_GAME_SCRIPT_EVENTS, nullptr);
    m_names[EVENT_MINIMAP_PING] = "MINIMAP_PING";
    FrameScript_SetScriptEvents(m_names.data(), NUM_GAME_SCRIPT_EVENTS);
    m_watcher = new Watcher;
    // Each ping is appended to the Lua global "seen" as "event:token,x,y "; the "or ''" covers the
    // first one, when the global does not exist yet.
    m_watcher->SetOnEventHandler("seen = (seen or '') .. event .. ':' .. arg1 .. ',' .. arg2 .. ',' .. arg3 .. ' '");
    m_watcher->RegisterScriptEvent("MINIMAP_PING");
    // The methods on a plain table: these calls do not need the frame behind "self".
    lua_State* L = FrameScript_GetContext();
    uint32_t   count = 0;
    const FrameScript_Method* methods = CGMinimapFrame::GetScriptMethods(&count);
    lua_newtable(L);
    for (uint32_t i = 0; i < count; ++i) {
      lua_pushcfunction(L, methods[i].method);
      lua_setfield(L, -2, methods[i].name);
    }
    lua_setglobal(L, "Minimap");
    // The table above serves calls that need no frame; this registration is for real frame objects
    // such as TestMinimap.
    CGMinimapFrame::RegisterScriptMethods();
    player = Active();
    // Off the origin and with unequal coordinates, so swapped axes or a forgotten subtraction show
    // up. Heard() repeats the 30 and 40 as constants and must change with them.
    player->m_movement.m_position = NQuillan::C3Vector(30.0f, 40.0f, 0.0f);
  }
  // The watcher and the methods go while the script context still exists. The send hook is
  // replaced by one that does nothing, so later messages no longer reach this test's recorder.
  void TearDown() override {
    delete m_watcher;
    CGMinimapFrame::UnregisterScriptMethods();
    FrameScript_ClearScriptEvents();
    FrameScript_Destroy();
    PartyTestClear();
    GAMEUIHOOKS hooks = {};
    hooks.Send        = [](CDataStore*) {};
    GameUISetHooks(&hooks);
    PlayerTest::TearDown();
  }
  // Reading also empties the global, so each check sees just the pings since the previous call.
  static std::string Seen() {
    const char* text = nullptr;
    std::string seen = FrameScript_GetGlobalString("seen", &text) ? std::string(text) : std::string();
    FrameScript_SetGlobalString("seen", "");
    return seen;
  }
  // "MINIMAP_PING:token,x,y " as the scripts hear it, for a ping at world (wx, wy).
  static std::string Heard(const char* token, double wx, double wy) {
    const double d = 2.0 * MinimapGetViewRadius();
    lua_State*   L = FrameScript_GetContext();
    // Right on the map is world -y and up is world +x, both as fractions of the view's diameter. A
    // ping at (50, 10) gives -(10 - 40) / d = 30 / d and (50 - 30) / d = 20 / d.
    lua_pushnumber(L, -(wy - 40.0) / d);
    lua_pushnumber(L, (wx - 30.0) / d);
    // Lua itself turns the numbers into text, so the digits match what the handler's ".."
    // produces. The strings belong to the stack and are copied before the pop.
    std::string out = std::string("MINIMAP_PING:") + token + "," + lua_tostring(L, -2) + "," + lua_tostring(L, -1) + " ";
    lua_pop(L, 2);
    return out;
  }
  static std::vector<uint64_t> List(const std::vector<OBJINFO>& list) {
    std::vector<uint64_t> guids;
    for (const OBJINFO& o : list)
      guids.push_back(o.guid);
    return guids;
  }

  CGPlayer_C*              player = nullptr;
  Watcher*                 m_watcher = nullptr;
  std::vector<const char*> m_names;
};

TEST_F(MinimapFrameTest, ZoomMethods) {
  EXPECT_EQ(Eval("Minimap:GetZoomLevels()"), "6");
  EXPECT_EQ(Eval("Minimap:SetZoom('x')"), "error: Usage: SetZoom(level)");
  // The six levels are 0 to 5: 9 is clamped to 5, and 2.7 below loses its fraction and becomes 2.
  Eval("Minimap:SetZoom(9)");
  EXPECT_EQ(Eval("Minimap:GetZoom()"), "5");
  Eval("Minimap:SetZoom(2.7)");
  EXPECT_EQ(Eval("Minimap:GetZoom()"), "2");
}

TEST_F(MinimapFrameTest, PingsOutsideAPartyShowAtOnceInsideOneGoToTheServer) {
  const double d = 2.0 * MinimapGetViewRadius();
  char         expected[64];
  // World (0, 0) seen from (30, 40) is -(0 - 40) / d = 40 / d to the right and (0 - 30) / d = -30
  // / d upwards.
  snprintf(expected, sizeof expected, "%.6g,%.6g", 40.0 / d, -30.0 / d);
  EXPECT_EQ(Eval("Minimap:GetPingPosition()"), expected) << "before any ping: world (0, 0)";

  EXPECT_EQ(Eval("Minimap:PingLocation()"), "");
  EXPECT_EQ(Seen(), Heard("player", 30.0, 40.0));
  EXPECT_TRUE(s_sentMessages.empty());
  // The ping lies on the player; the first value is a negated zero, which prints as "-0".
  EXPECT_EQ(Eval("Minimap:GetPingPosition()"), "-0,0");

  PartyTestPlace(0, OTHER);
  EXPECT_EQ(Eval("Minimap:PingLocation()"), "");
  EXPECT_EQ(Seen(), "") << "the server echoes it";
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_EQ(s_sentMessages[0].id, MSG_MINIMAP_PING);
  // The message body is just the world x and y as two floats, 8 bytes, and not the map fractions
  // the scripts see.
  float xy[2] = {30.0f, 40.0f};
  EXPECT_EQ(s_sentMessages[0].body, std::vector<uint8_t>((uint8_t*)xy, (uint8_t*)xy + 8));
}

TEST_F(MinimapFrameTest, PingOffsetsScaleByTheFrameAndTheViewRadius) {
  CSimpleTop*     top   = new CSimpleTop;
  CGMinimapFrame* frame = static_cast<CGMinimapFrame*>(CGMinimapFrame::Create(nullptr));
  frame->RegisterScriptObject("TestMinimap");
  frame->SetWidth(0.108f);
  frame->SetHeight(0.054f);
  // 128 interface units right and 64 down: a third of the width and half the height, as a
  // fraction of the diameter 2R; world +x is up on the map, +y left.
  const double R  = MinimapGetViewRadius();
  // Across, 128 * 0.8 / 1024 = 0.1, and 0.1 / 0.108 = 0.9259 of the diameter; down, 0.05 / 0.054
  // gives the same fraction with a minus sign.
  const double ox = 128.0 * 0.8 / 1024.0 / 0.108 * 2.0 * R, oy = -64.0 * 0.8 / 1024.0 / 0.054 * 2.0 * R;
  EXPECT_EQ(Eval("TestMinimap:PingLocation(128, -64)"), "");
  // The literals go through Eval too, so both sides are rounded to the same six digits.
  EXPECT_EQ(Eval("Minimap:GetPingPosition()"), Eval("0.92592592, -0.92592592"));
  // The vertical offset moves world x and the horizontal one world y, the latter with its sign
  // turned because +y is left.
  EXPECT_NEAR(CGMinimapFrame::GetPingPosition().x, 30.0 + oy, 1e-3);
  EXPECT_NEAR(CGMinimapFrame::GetPingPosition().y, 40.0 - ox, 1e-3);
  // Only the start of the text is compared, as the last digits depend on float rounding.
  EXPECT_EQ(Seen().rfind("MINIMAP_PING:player,0.9259", 0), 0u);
  EXPECT_EQ(Eval("TestMinimap.PingLocation(1, 128, -64)"),
            "error: Attempt to find 'this' in non-table object (used '.' instead of ':' ?)");

  // With no width there is nothing to divide by. The vertical offset is dropped as well, although
  // the height is still valid, and the ping falls on the player.
  frame->SetWidth(0.0f);
  EXPECT_EQ(Eval("TestMinimap:PingLocation(128, -64)"), "");
  EXPECT_EQ(Seen(), Heard("player", 30.0, 40.0)) << "a frame without extent gives no offset";
  frame->UnregisterScriptObject("TestMinimap");
  delete frame;
  delete top;
}

TEST_F(MinimapFrameTest, HoverTakesPointsOfInterestBeforeBlipsAndPassesOverNamelessBlips) {
  CSimpleTop*     top   = new CSimpleTop;
  CGMinimapFrame* frame = static_cast<CGMinimapFrame*>(CGMinimapFrame::Create(nullptr));
  frame->SetWidth(0.108f);
  frame->SetHeight(0.108f);
  frame->SetPoint(FRAMEPOINT_BOTTOMLEFT, top, FRAMEPOINT_BOTTOMLEFT, 0.1f, 0.2f, true);
  CLayoutFrame::ResizePendingAll();
  NQuillan::CRect rect;
  ASSERT_TRUE(frame->GetRect(&rect));
  ASSERT_FLOAT_EQ(rect.l, 0.1f);
  // The rectangle's t is the lower edge here: 0.2, where the frame is anchored, and not 0.2 +
  // 0.108.
  ASSERT_FLOAT_EQ(rect.t, 0.2f);
  // Only OTHER gets a name in the cache; UNIT_B stays nameless for the third row.
  CacheName(OTHER, "Bob");
  CGMinimapFrame::GetPOIs()  = {POIINFO{3, {}, NQuillan::C2Vector(0.05f, 0.05f), "Inn"}};
  // List positions count from the frame's lower left corner, so 0.05 lies at 0.15 across and 0.25
  // up on the screen. OTHER sits exactly under the inn, which is how the first two rows prove the
  // order.
  CGMinimapFrame::GetBlips(MINIMAPBLIP_UNITS) = {OBJINFO{UNIT_B, 0.03f, 0.03f}, OBJINFO{OTHER, 0.05f, 0.05f}};
  CGMinimapFrame::GetBlips(MINIMAPBLIP_PETS)  = {OBJINFO{OTHER, 0.08f, 0.02f}};
  CGMinimapFrame::GetBlips(MINIMAPBLIP_PARTY) = {OBJINFO{OTHER, 0.02f, 0.08f}};
  // The mouse is in screen coordinates. The pet's centre is at 0.18, so 0.183 is inside the
  // half-size 0.003125 and 0.1835 is outside. The party blip's centre is at 0.12 and its half-size
  // 0.003125 * 1.3 = 0.0040625, so 0.124 hits where a normal blip would miss.
  struct Row {
    float       mx, my;
    const char* text;   // null: nothing hovered
  } rows[] = {
      {0.15625f, 0.25f, "Inn"},           // the icon's edge, over a blip too
      {0.15f, 0.25f, "Inn"},
      {0.13f, 0.23f, nullptr},           // a blip whose unit has no name
      {0.183f, 0.22f, "Bob"},            // a pet's blip, half-size 0.003125
      {0.1835f, 0.22f, nullptr},
      {0.124f, 0.28f, "Bob"},            // a party blip is 1.3 times as large
  };
  for (const Row& r : rows) {
    const char* text = nullptr;
    const bool  hit  = frame->HoverText(r.mx, r.my, &text);
    EXPECT_EQ(hit, r.text != nullptr) << r.mx << "," << r.my;
    if (hit && r.text)
      EXPECT_STREQ(text, r.text) << r.mx << "," << r.my;
  }
  // The lists are reached through static accessors and outlive the frame, so they are emptied for
  // the tests that follow.
  CGMinimapFrame::GetPOIs().clear();
  for (uint32_t l = 0; l < MINIMAP_BLIP_LISTS; ++l)
    CGMinimapFrame::GetBlips(l).clear();
  delete frame;
  delete top;
}

TEST_F(MinimapFrameTest, IncomingPingsOfTheParty) {
  // Slots count from 0 and tokens from 1, so slot 1 is heard as "party2".
  PartyTestPlace(1, OTHER);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CGMinimapFrame::OnMinimapPing(OTHER, 50.0f, 10.0f);
  EXPECT_EQ(Seen(), Heard("party2", 50.0, 10.0));
  EXPECT_EQ(CGMinimapFrame::GetPingPosition().x, 50.0f);
  CGMinimapFrame::OnMinimapPing(UNIT_A, 1.0f, 1.0f);   // no member
  CGMinimapFrame::OnMinimapPing(OTHER, nan, 1.0f);
  CGMinimapFrame::OnMinimapPing(0, 1.0f, 1.0f);
  EXPECT_EQ(Seen(), "");
  EXPECT_EQ(CGMinimapFrame::GetPingPosition().x, 50.0f) << "an ignored ping leaves the last one";
  // The player is in no party slot, yet his own ping is accepted and heard as "player"; this is
  // the echo that PingLocation waits for inside a party.
  CGMinimapFrame::OnMinimapPing(PLAYER, 30.0f, 40.0f);
  EXPECT_EQ(Seen(), Heard("player", 30.0, 40.0));
}

TEST_F(MinimapFrameTest, BlipRuleSortsVisibleObjectsIntoTheirLists) {
  const float R = 100.0f;
  auto at = [](float x, float y) {
    testpeer::MoveRecord move;
    move.pos[0] = x, move.pos[1] = y;
    return move;
  };
  constexpr uint64_t TRACKED = UNIT_A, BEYOND = UNIT_B, HOSTILE = 0xF130000300000003ull, PET = 0xF130000300000004ull,
                     DEADPET = 0xF130000300000005ull, DEAD = 0xF130000300000006ull;
  // A dynamic flag of 2 marks a unit as tracked. This one is at x = 130, exactly 100 from the
  // player, and the limit is inclusive; the next is 0.01 further out.
  CreateUnit(TRACKED, 1, {{UNIT_DYNAMIC_FLAGS, 2}}, 100, at(30.0f + R, 40.0f));        // exactly at R
  CreateUnit(BEYOND, 1, {{UNIT_DYNAMIC_FLAGS, 2}}, 100, at(30.0f, 40.0f + R + 0.01f));
  CreateUnit(HOSTILE, 1, {}, 100, at(35.0f, 40.0f));                                    // not tracked
  // A pet is known by the player's guid in its summoned-by or charmed-by field, stored as two
  // 32-bit halves with the low one first. The two pets cover one field each.
  CreateUnit(PET, 1, {{UNIT_FIELD_SUMMONEDBY, Lo(PLAYER)}, {UNIT_FIELD_SUMMONEDBY + 1, Hi(PLAYER)}}, 100, at(30.0f, 50.0f));
  CreateUnit(DEADPET, 1, {{UNIT_FIELD_CHARMEDBY, Lo(PLAYER)}, {UNIT_FIELD_CHARMEDBY + 1, Hi(PLAYER)}}, 0, at(30.0f, 45.0f));
  CreateUnit(DEAD, 1, {{UNIT_DYNAMIC_FLAGS, 2}}, 0, at(31.0f, 40.0f));
  CreatePlayer(OTHER, {}, 0);
  Player(OTHER)->m_movement.m_position = NQuillan::C3Vector(32.0f, 40.0f, 0.0f);
  // OTHER is visible, in range and in the party, so an empty party list below shows that the
  // enumeration leaves members out.
  PartyTestPlace(0, OTHER);

  std::vector<OBJINFO> lists[MINIMAP_BLIP_LISTS];
  MINIMAPBLIPCONTEXT context = {PLAYER, player, NQuillan::C3Vector(30.0f, 40.0f, 0.0f), R, 1.0f, lists};
  ClntObjMgrEnumVisibleObjects(CGMinimapFrame::AddBlip, &context);
  EXPECT_EQ(List(lists[MINIMAPBLIP_GAMEOBJECTS]), std::vector<uint64_t>{});
  EXPECT_EQ(List(lists[MINIMAPBLIP_UNITS]), std::vector<uint64_t>{TRACKED}) << "at R yes, beyond, dead or untracked no";
  std::vector<uint64_t> pets = List(lists[MINIMAPBLIP_PETS]);
  // Sorted because the order of the enumeration is not part of the rule.
  std::sort(pets.begin(), pets.end());
  EXPECT_EQ(pets, (std::vector<uint64_t>{PET, DEADPET})) << "the own pets always, alive or not";
  EXPECT_TRUE(lists[MINIMAPBLIP_PARTY].empty()) << "members come from their records, not the enumeration";

  // World +x is up on the map, +y to the left; g = 0.054 at scale 1.
  ASSERT_EQ(lists[MINIMAPBLIP_UNITS].size(), 1u);
  // The unit is a full radius up, so y = 0.054 + 0.054 * 1 = 0.108, the upper edge, while x stays
  // at the centre.
  EXPECT_FLOAT_EQ(lists[MINIMAPBLIP_UNITS][0].x, 0.054f);
  EXPECT_FLOAT_EQ(lists[MINIMAPBLIP_UNITS][0].y, 0.108f);
  // Scale 2 doubles g to 0.108. World y 90 is 50 to the left, half the radius, so x = 0.108 - 0.5
  // * 0.108 = 0.054 and y stays at the centre, 0.108.
  const NQuillan::C2Vector left = CGMinimapFrame::Project(30.0f, 90.0f, context.position, R, 2.0f);
  EXPECT_FLOAT_EQ(left.x, 0.054f);
  EXPECT_FLOAT_EQ(left.y, 0.108f);
}

}  // namespace
