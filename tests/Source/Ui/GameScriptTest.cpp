// The game script functions over the object manager's players: one Lua table of calls with the
// results or the exact error text they give and the messages they send, then the name lookups,
// the money text and the registration that leaves a name another table took over.
#include "../Object/PlayerFixture.h"
#include "../Object/QueuedMoveEvents.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Game/Loot.h"
#include "Object/Movement/Movement.h"
#include "Ui/CGGameUI.h"
#include "Ui/GameScript.h"
#include "Ui/GameUIHooks.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <string>

using namespace unittest;

namespace {

// Runs the game's script functions through a real Lua state and compares their results, error
// texts and sent messages as plain strings. Eval compiles a call and turns what it returns into
// text; the send hook records outgoing messages, which TakeSent prints and clears. Players and
// units come from the object manager fixture, with names and positions set directly. SetUp
// registers the settings, loot and script engine before the functions, and TearDown removes the
// functions while the Lua state still exists.
constexpr uint64_t ANNA = 0x0000000100000011ull;
constexpr uint64_t ANNE = 0x0000000100000012ull;
constexpr uint64_t ABE  = 0x0000000100000013ull;
// The first of two consecutive 32-bit fields that together hold the selected guid, low half first.
constexpr uint32_t PLAYER_FIELD_SELECTION = PW + 138;

// Counts runs of the gxRestart command. The surface table reads it through the Lua function
// Restarts to tell whether a resolution change asked for a restart.
int         s_restarts;
std::string s_calls;   // the interface's tapped calls, DisplayError among them

// The sent messages as "id" or "id:hex" joined by ' ', then cleared.
std::string TakeSent() {
  // Bodies are printed byte by byte in the order sent, so a 32-bit 12 appears as 0c000000.
  // Clearing at the end keeps one row's messages out of the next.
  std::string out;
  for (const SENTMSG& m : s_sentMessages) {
    if (!out.empty())
      out += ' ';
    out += std::to_string(m.id);
    if (!m.body.empty())
      out += ':';
    for (uint8_t b : m.body) {
      char hex[3];
      snprintf(hex, sizeof hex, "%02x", b);
      out += hex;
    }
  }
  s_sentMessages.clear();
  return out;
}

// Every result of "return <call>" joined by ',' (nil as "nil"), or "error: " and the message
// without the row's position.
std::string Eval(const std::string& call) {
  lua_State* L   = FrameScript_GetContext();
  // Results are counted from here and the stack is cut back to here on both ways out, so callers
  // may keep their own values on it, as the surface test does with its table.
  int        top = lua_gettop(L);
  std::string code = "return " + call;
  // A compile error and a runtime error both leave their message on top of the stack, so one
  // branch handles both. LUA_MULTRET keeps every result the call gives.
  if (luaL_loadbuffer(L, code.data(), code.size(), "row") || lua_pcall(L, 0, LUA_MULTRET, 0)) {
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    const std::string where = "[string \"row\"]:1: ";
    if (!message.compare(0, where.size(), where))
      message.erase(0, where.size());
    std::string error = "error: " + message;
    lua_settop(L, top);
    return error;
  }
  std::string out;
  // Lua keeps one value of every call in a list except the last, which gives all it has. Four
  // functions that return nothing therefore read "nil,nil,nil", and a single one reads "".
  for (int i = top + 1; i <= lua_gettop(L); ++i) {
    if (i > top + 1)
      out += ',';
    if (lua_isnil(L, i)) {
      out += "nil";
    } else if (lua_type(L, i) == LUA_TNUMBER) {
      char number[32];
      // Only true numbers are reformatted. Settings come back as strings and keep their form,
      // which is why rows expect 550.000000 from GetCVar but 1.5 from GetTexLodBias.
      snprintf(number, sizeof number, "%.6g", lua_tonumber(L, i));
      out += number;
    } else {
      // lua_tostring gives null for booleans and tables, and those show as "?".
      out += lua_tostring(L, i) ? lua_tostring(L, i) : "?";
    }
  }
  lua_settop(L, top);
  return out;
}

class GameScriptTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    GAMEUIHOOKS hooks = {};
    hooks.Send        = RecordSentMessage;
    GameUISetHooks(&hooks);
    // The functions under test look these settings up by name, and a name that is not registered
    // gives the "Couldn't find CVar" error. The values are the starting point for the first rows
    // of the surface table.
    for (auto [name, value] : {std::pair{"distCull", "500"}, {"smallCull", "0.04"}, {"farclip", "777"},
                               {"alphaLevel", "1"}, {"shadowLevel", "1"}, {"gamma", "0.2"},
                               {"gxResolution", "1024x768"}, {"doodadAnim", "1"}, {"texLodBias", "0"}})
      CVarRegister(name, nullptr, 0, value, nullptr, 0, false, nullptr);
    LootInitialize();
    s_restarts = 0;
    // The comma expression counts the call and then returns 1 as the command's result.
    ConsoleCommandRegister("gxRestart", [](const char*, const char*) { return ++s_restarts, 1; }, 0, nullptr);
    ASSERT_EQ(FrameScript_Initialize(), 1);
    FrameScript_SetGlobalString("ALPHA_BUILD", "Alpha");
    GameScriptRegisterFunctions();
    CGGameUI::SetPlayerControl(1);
  }
  void TearDown() override {
    CGGameUI::SetPlayerControl(0);
    CGGameUI::ClearTarget(false);
    GameScriptUnregisterFunctions();
    FrameScript_Destroy();
    ConsoleCommandUnregister("gxRestart");
    LootShutdown();
    // The recording hook is replaced by one that does nothing, so messages sent while the base
    // fixture is torn down go nowhere.
    GAMEUIHOOKS hooks = {};
    hooks.Send        = [](CDataStore*) {};
    GameUISetHooks(&hooks);
    PlayerTest::TearDown();
  }

  // A visible player with the name, at x on the line through the active player.
  void Named(uint64_t guid, const char* name, float x) {
    // The name is cached before the object is created. The position lies on the x axis, so with
    // the active player at the origin x is also the distance.
    CacheName(guid, name);
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_EQ(Update(Dressed(guid, {}, 0, 0)), 1) << ClntObjMgrLastUpdateError();
    Player(guid)->m_movement.m_position = NQuillan::C3Vector(x, 0.0f, 0.0f);
  }
};

// The rows: the call, what it returns (or its error), the messages it sent; "before" runs first.
const char s_surface[] = R"lua(
rows = {
  { "GetCVar()", 'error: Usage: GetCVar("cvar")' },
  { "GetCVar('nosuch')", "error: Couldn't find CVar named 'nosuch'" },
  { "GetCVar('farclip')", "777" },
  { "SetCVar()", 'error: Usage: SetCVar("cvar", value [, "scriptCvar")' },
  { "SetCVar('nosuch', 1)", "error: Couldn't find CVar named 'nosuch'" },
  { "GetCVar('farclip')", "0", before = "SetCVar('farclip')" },
  { "GetGamma()", "0.5", before = "SetCVar('gamma', 0.5)" },
  { "GetWorldDetail()", "2", before = "SetCVar('distCull', '600')" },
  { "GetWorldDetail()", "0", before = "SetCVar('distCull', '350')" },
  { "GetWorldDetail()", "1", before = "SetCVar('distCull', '351')" },
  { "GetWorldDetail()", "2", before = "SetCVar('distCull', '900')" },
  { "SetWorldDetail()", "error: Usage: SetWorldDetail(value)" },
  { "SetWorldDetail(3)", "error: value must be in the range 0, 2" },
  { "SetWorldDetail(-1)", "error: value must be in the range 0, 2" },
  { "GetCVar('distCull'), GetCVar('smallCull')", "550.000000,0.040000", before = "SetWorldDetail(1)" },
  { "SetWaterDetail('x')", "error: Usage: SetWaterDetail(value)" },
  { "GetWaterDetail()", "0" },
  { "GetFarclip()", "350", before = "SetFarclip(350)" },
  { "SetFarclip()", "error: Usage: SetFarclip(value)" },
  { "GetCVar('alphaLevel'), GetCVar('shadowLevel'), GetTerrainMip()", "1,1,0", before = "SetTerrainMip(0.7)" },
  { "GetTerrainMip()", "1", before = "SetTerrainMip(1)" },
  { "SetTerrainMip()", "error: Usage: SetTerrainMip(value)" },
  { "SetDoodadAnim()", "error: Usage: SetDoodadAnim(value)" },
  { "SetTexLodBias()", "error: Usage: SetTexLodBias(value)" },
  { "GetTexLodBias()", "1.5", before = "SetTexLodBias(1.5)" },
  { "SetGamma()", "error: Usage: SetGamma(value)" },
  { "GetCVar('gamma')", "0.750000", before = "SetGamma(0.25)" },
  { "GetScreenResolutions()", "800x600,1024x768,1280x1024,1600x1200" },
  { "GetCurrentResolution()", "2" },
  { "GetCurrentResolution()", "3", before = "SetCVar('gxResolution', '1280X1024')" },
  { "GetCurrentResolution()", "1", before = "SetCVar('gxResolution', '640x480')" },
  { "GetCVar('gxResolution'), Restarts()", "1600x1200,1", before = "SetScreenResolution(7)" },
  { "GetCVar('gxResolution'), Restarts()", "800x600,2", before = "SetScreenResolution()" },
  { "GetCVar('gxResolution'), Restarts()", "800x600,2", before = "SetScreenResolution(1)" },
  { "GetCVar('gxResolution'), Restarts()", "1280x1024,3", before = "SetScreenResolution(3)" },
  { "SetCursor()", 'error: Usage: SetCursor("cursor")' },
  { "SetCursor('NO_CURSOR')", 'error: Usage: SetCursor("cursor")' },
  { "CursorHasItem(), CursorHasMoney(), CursorHasSpell(), GetCursorMoney()", "nil,nil,nil,0" },
  { "EquipCursorItem()", "error: Usage: EquipCursorItem(slot)" },
  { "EquipPendingItem()", "error: Usage: EquipPendingItem(index)" },
  { "CancelPendingEquip()", "error: Usage: CancelPendingEquip(index)" },
  { "PickupPlayerMoney()", "error: Usage: PickupPlayerMoney(amount)" },
  { "PickupPlayerMoney(0/0), CursorHasMoney()", "nil,nil" },
  { "PickupPlayerMoney(1/0), CursorHasMoney()", "nil,nil" },
  { "PickupPlayerMoney(101), CursorHasMoney()", "nil,nil" },
  { "CursorHasMoney(), GetCursorMoney()", "1,40", before = "PickupPlayerMoney(40)" },
  { "GetCursorMoney()", "0", before = "DropCursorMoney()" },
  { "SplitMoney('12')", "", sent = "450:0c000000" },
  { "SplitMoney(12)", "", sent = "450:0c000000" },
  { "SplitMoney('1 2 3')", "", sent = "450:db270000" },
  { "SplitMoney('2  50x')", "", sent = "450:fa000000" },
  { "SplitMoney('1 2 3 4')", "", sent = "450:db270000" },
  { "SplitMoney('0')", 'error: Usage: SplitMoney("gold silver copper")' },
  { "SplitMoney('')", 'error: Usage: SplitMoney("gold silver copper")' },
  { "SplitMoney(' 5')", 'error: Usage: SplitMoney("gold silver copper")' },
  { "SplitMoney('99999999 0 0')", 'error: Usage: SplitMoney("gold silver copper")' },
  { "SplitMoney('12345678901')", 'error: Usage: SplitMoney("gold silver copper")' },
  { "SplitMoney('429496 72 96')", 'error: Usage: SplitMoney("gold silver copper")' },
  { "SplitMoney('429496 72 95')", "", sent = "450:ffffffff" },
  { "SplitMoney()", 'error: Usage: SplitMoney("gold silver copper")' },
  { "RandomRoll(0, 0)", "" },
  { "RandomRoll(5, 2)", "" },
  { "RandomRoll(-1, 5)", "" },
  { "RandomRoll(0, 6)", "", sent = "492:0000000006000000" },
  { "RandomRoll('3', '9')", "", sent = "492:0300000009000000" },
  { "RandomRoll('6')", "", sent = "492:0100000006000000" },
  { "RandomRoll('1', '99999999999')", 'error: Usage: RandomRoll("max") or RandomRoll("min", "max")' },
  { "RandomRoll(1, 1e20)", 'error: Usage: RandomRoll("max") or RandomRoll("min", "max")' },
  { "RandomRoll(-2147483648, 1)", "" },
  { "RandomRoll(0, 2147483647.5)", "", sent = "492:00000000ffffff7f" },
  { "RandomRoll(1, {})", 'error: Usage: RandomRoll("max") or RandomRoll("min", "max")' },
  { "RandomRoll()", 'error: Usage: RandomRoll("max") or RandomRoll("min", "max")' },
  { "GuildSetLeaderByName('TARGET')", "", sent = "144" },
  { "GuildSetLeaderByName('')", "", sent = "144" },
  { "GuildSetLeaderByName('Bo')", "", sent = "144:426f00" },
  { "GuildSetLeaderByName()", 'error: Usage: GuildSetLeaderByName("name")' },
  { "GuildSetMOTD('')", "", sent = "145" },
  { "GuildSetMOTD('Hi')", "", sent = "145:486900" },
  { "GuildSetMOTD()", 'error: Usage: GuildSetMOTD("message")' },
  { "GuildInviteByName('')", "" },
  { "GuildInviteByName('Bo')", "", sent = "130:426f00" },
  { "GuildUninviteByName()", 'error: Usage: GuildUninviteByName("name")' },
  { "GuildPromoteByName('Bo'), GuildDemoteByName('Bo'), GuildUninviteByName('Bo')", "nil,nil",
    sent = "139:426f00 140:426f00 142:426f00" },
  { "GuildLeave(), GuildDisband(), GuildInfo(), GuildRoster()", "nil,nil,nil", sent = "141 143 135 137" },
  { "InviteByName('Bo'), UninviteByName('Bo'), PromoteByName('Bo')", "nil,nil", sent = "110:426f00 117:426f00 120:426f00" },
  { "InviteByName()", 'error: Usage: InviteByName("name")' },
  { "UninviteByName()", 'error: Usage: UninviteByName("name")' },
  { "PromoteByName()", 'error: Usage: PromoteByName("name")' },
  { "JoinChannelByName('Trade'), LeaveChannelByName(7)", "nil", sent = "151:547261646500 152:3700" },
  { "JoinChannelByName()", 'error: Usage: JoinChannelByName("name")' },
  { "LeaveChannelByName()", 'error: Usage: LeaveChannelByName("name")' },
  { "PVPPort(), GetBindZone(), RequestTimePlayed(), OpeningCinematic()", "nil,nil,nil", sent = "50 329 445 236" },
  { "AcceptGroup(), DeclineGroup(), AcceptGuild(), DeclineGuild()", "nil,nil,nil", sent = "114 115 132 133" },
  { "InviteToParty()", 'error: Usage: InviteToParty("unit")' },
  { "UninviteFromParty()", 'error: Usage: UninviteFromParty("unit")' },
  { "PromoteToPartyLeader()", 'error: Usage: PromoteToPartyLeader("unit")' },
  { "InviteToParty('bogus')", "error: Unknown unit name: bogus" },
  { "InitiateTrade()", 'error: Usage: InitiateTrade("unit")' },
  { "NotifyInspect()", "error: Usage: NotifyInspect(unit)" },
  { "TargetUnit()", 'error: Usage: TargetUnit("unit")' },
  { "TargetUnitsPet()", 'error: Usage: TargetUnitsPet("unit")' },
  { "AssistUnit()", 'error: Usage: AssistUnit("unit")' },
  { "AssistByName()", 'error: Usage: AssistByName("name")' },
  { "FollowUnit()", 'error: Usage: FollowUnit("unit")' },
  { "FollowByName()", 'error: Usage: FollowByName("name")' },
  { "CheckInteractDistance('target')", 'error: Usage: CheckInteractDistance("unit", distIndex)' },
  { "CheckInteractDistance()", 'error: Usage: CheckInteractDistance("unit", distIndex)' },
  { "CheckInteractDistance('target', 1)", "nil" },
  { "ClearTarget()", "nil" },
  { "GetReleaseTimeRemaining(), GetDate(), GetBuildVersion()", "296,Dec 11 2003,Alpha 5.3" },
  { "FrameXML_Debug(0), FrameXML_Debug()", "0,nil" },
  { "GetZoneText(), GetSubZoneText(), GetMinimapZoneText()", ",," },
  { "GetCurrentPosition()", "1.50, -2.25, 0.00" },
  { "GetScreenWidth() >= 1024 and 1, GetScreenHeight() >= 768 and 1", "1,1" },
  { "HasSoulstone()", "nil" },
  { "ToggleTris(), TogglePortals(), ToggleCollision(), ToggleCollisionDisplay()", "nil,nil,nil" },
  { "GetCVar('farclip')", "12", before = "RunScript('SetCVar(\"farclip\", 12)')" },
}
)lua";

TEST_F(GameScriptTest, TheSurfaceTableGivesEachResultErrorAndMessage) {
  // The 100 coins are the limit for the money rows: picking up 101 is refused and 40 is accepted.
  Active({{UNIT_FIELD_COINAGE, 100}});
  Player(PLAYER)->m_movement.m_position = NQuillan::C3Vector(1.5f, -2.25f, 0.0f);
  // Restarts show when a resolution is applied: index 7 is past the list and takes the last entry,
  // no argument takes the first, and choosing the current one again leaves the count at 2.
  FrameScript_RegisterFunction("Restarts", [](lua_State* L) { return lua_pushnumber(L, s_restarts), 1; });
  // The rows share one state and run in order, so moving one can break later ones. GetCursorMoney
  // gives 0, for example, only because DropCursorMoney follows the row that picked up 40.
  ASSERT_EQ(FrameScript_ExecuteString(s_surface, "surface"), 1);
  lua_State* L = FrameScript_GetContext();
  lua_getglobal(L, "rows");
  ASSERT_TRUE(lua_istable(L, -1));
  int count = (int)lua_objlen(L, -1);
  // Guards against a table that is cut short, which would otherwise pass with most rows never run.
  EXPECT_GT(count, 100);
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, -1, i);
    // Reads one field of the row on top of the stack and leaves the stack as it was. A missing
    // "before" or "sent" gives an empty string, which means nothing to run or nothing sent.
    auto field = [&](const char* key, int index) {
      if (key)
        lua_getfield(L, -1, key);
      else
        lua_rawgeti(L, -1, index);
      // Copied into a string before the pop, because Lua owns the text and may free it once it is
      // off the stack.
      std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
      return text;
    };
    std::string call = field(nullptr, 1), expected = field(nullptr, 2);
    std::string before = field("before", 0), sent = field("sent", 0);
    lua_pop(L, 1);
    s_sentMessages.clear();
    if (!before.empty()) {
      // Wrapped in a function without a return, so success is exactly "" and an error in the
      // preparation stops the test under its own text.
      ASSERT_EQ(Eval("(function() " + before + " end)()"), "") << before;
    }
    // Messages sent by the preparation do not belong to the row and are dropped before the call.
    s_sentMessages.clear();
    // SplitMoney reads the last number as copper: '1 2 3' is 10000 + 200 + 3 = 10203, or 0x27db,
    // sent as db270000. '429496 72 95' is exactly 2^32 - 1 and is sent as ffffffff, while one
    // copper more does not fit in 32 bits and gives the usage error.
    EXPECT_EQ(Eval(call), expected) << "row " << i << ": " << call;
    EXPECT_EQ(TakeSent(), sent) << "row " << i << ": " << call;
  }
  lua_pop(L, 1);
}

TEST_F(GameScriptTest, DeleteCursorItemSendsTheSlotAndCountAndKeepsTheItemLocked) {
  Active();
  // Slot 23 and count 5 come back in the message as the bytes 17 and 05, after the bag byte ff.
  CGGameUI::PickupItem(23, false, ITEM_BASE, PLAYER, 5);
  s_sentMessages.clear();
  EXPECT_EQ(Eval("DeleteCursorItem(), CursorHasItem()"), "nil,nil");
  // The player's own container is not among its inventory slots: bag index 255.
  EXPECT_EQ(TakeSent(), "260:ff1705000000");
}

TEST_F(GameScriptTest, InteractDistanceComparesSquaredLimits) {
  Active();
  CreateUnit(UNIT_A, 1);
  CGGameUI::Target(UNIT_A);
  struct ROW {
    float       x;
    const char* results;   // indexes 1, 2, 3, 4
  };
  // The limits do not rise with the index. Index 1 ends between 5 and 6, index 3 between 6 and
  // 10.5 and index 2 between 10.5 and 12, while 4 gives nil throughout.
  const ROW rows[] = {{5.0f, "1,1,1,nil"}, {6.0f, "nil,1,1,nil"}, {10.5f, "nil,1,nil,nil"}, {12.0f, "nil,nil,nil,nil"}};
  for (const ROW& r : rows) {
    static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(UNIT_A))->m_movement.m_position = NQuillan::C3Vector(r.x, 0.0f, 0.0f);
    EXPECT_EQ(Eval("CheckInteractDistance('target', 1), CheckInteractDistance('target', 2), "
                   "CheckInteractDistance('target', 3), CheckInteractDistance('target', 4)"),
              r.results)
        << r.x;
  }
  // The first call had a target to clear and returns 1; the second finds none and returns nil.
  EXPECT_EQ(Eval("ClearTarget(), ClearTarget()"), "1,nil");
}

TEST_F(GameScriptTest, NameLookupsPreferTheLongestPrefixThenTheNearest) {
  Active();
  Named(ANNA, "Anna", 10.0f);
  Named(ANNE, "Anne", 5.0f);
  Named(ABE, "Abe", 1.0f);
  struct ROW {
    const char* name;
    uint64_t    prefix;   // FindObjectByName
    uint64_t    exact;    // GameUIFindUnitByName
  };
  // The number of matching leading letters decides first, then distance. "An" fits Anna and Anne
  // equally, so Anne at 5 beats Anna at 10. "Ax" shares just the "A" with all three, so Abe at 1
  // wins. "Annabel" matches four letters of Anna but three of Anne. The exact lookup needs the
  // whole name, in either case.
  const ROW rows[] = {
      {"An", ANNE, 0},   {"anna", ANNA, ANNA}, {"ANNE", ANNE, ANNE}, {"Ab", ABE, 0},
      {"Ax", ABE, 0},    {"Zed", 0, 0},        {"", 0, 0},           {"Annabel", ANNA, 0},
  };
  for (const ROW& r : rows) {
    // The two lookups take different type values for the same players, 0x08 here and 0x10 in the
    // exact one.
    EXPECT_EQ(CGGameUI::FindObjectByName(r.name, 0x08), r.prefix) << r.name;
    EXPECT_EQ(GameUIFindUnitByName(r.name, 0x10), r.exact) << r.name;
  }
  EXPECT_EQ(CGGameUI::FindObjectByName("An", 0x80), 0u) << "no object of the type";
  // Two equally near names keep the earlier of the walk.
  Player(ANNA)->m_movement.m_position = NQuillan::C3Vector(5.0f, 0.0f, 0.0f);
  // Which of the two the walk meets first is not fixed by this test, so it only requires one of
  // them, and the same one when asked again.
  uint64_t first = CGGameUI::FindObjectByName("An", 0x08);
  EXPECT_TRUE(first == ANNA || first == ANNE);
  EXPECT_EQ(CGGameUI::FindObjectByName("An", 0x08), first);

  // AssistByName takes the found player's own target.
  Set(ANNE, {{PLAYER_FIELD_SELECTION, Lo(ABE)}, {PLAYER_FIELD_SELECTION + 1, Hi(ABE)}});
  // Moves Anna back to 10 so that 'An' means Anne again, whose selection was just set to Abe.
  // Ending on ABE shows that the found player's target is taken and not the player found.
  Player(ANNA)->m_movement.m_position = NQuillan::C3Vector(10.0f, 0.0f, 0.0f);
  EXPECT_EQ(Eval("AssistByName('An')"), "");
  EXPECT_EQ(CGGameUI::GetTargetGUID(), ABE);
}

TEST_F(GameScriptTest, UnregisteringLeavesANameAnotherTableTookOver) {
  lua_State* L = FrameScript_GetContext();
  // Walks the table by index to show that each name is bound to a C function; one index past the
  // end must give null.
  for (uint32_t i = 0; i < GAMESCRIPT_FUNCTIONS; ++i) {
    lua_getglobal(L, GameScriptFunctionName(i));
    EXPECT_TRUE(lua_iscfunction(L, -1)) << GameScriptFunctionName(i);
    lua_pop(L, 1);
  }
  EXPECT_EQ(GameScriptFunctionName(GAMESCRIPT_FUNCTIONS), nullptr);
  // Stands in for a second function table that claims the same name. Unregistering has to compare
  // the function and not just the name, or this one would vanish as well.
  FrameScript_RegisterFunction("JoinChannelByName", [](lua_State* L) { return lua_pushstring(L, "chat"), 1; });
  GameScriptUnregisterFunctions();
  EXPECT_EQ(Eval("JoinChannelByName('x')"), "chat");
  // Reads the global without calling it, so a removed function shows as nil and not as an error.
  EXPECT_EQ(Eval("GetDate"), "nil");
  GameScriptRegisterFunctions();
  EXPECT_EQ(Eval("JoinChannelByName('x')"), "") << "registering again takes the name back";
}

TEST_F(GameScriptTest, DebugStatsNameTheCompassPoint) {
  CGPlayer_C* player = Active();
  std::string stats  = Eval("GetDebugStats()");
  // The facing is padded to two characters, so north is "N " with a space before the line break.
  EXPECT_NE(stats.find("\nPlayer position: 0, 0, 0\nPlayer facing: N \nChunk none\nA: 0000 0000\nDD:0000 0000\n"),
            std::string::npos)
      << stats;
  EXPECT_NE(stats.find("CL:0000 0000\nDay Progression: "), std::string::npos) << stats;
  // Facing turns the other way round the compass; the points sit 22.5 degrees either side.
  struct ROW {
    double      degrees;
    const char* point;
  };
  // Facing grows from north towards west, so 90 degrees is W and 270 is E. 22 is just short of the
  // 22.5 boundary and stays N, 23 is past it and gives NW, and 337 is just below 337.5 and gives
  // NE.
  const ROW rows[] = {{90.0, "W "}, {180.0, "S "}, {270.0, "E "}, {22.0, "N "}, {23.0, "NW"}, {337.0, "NE"}};
  for (const ROW& r : rows) {
    player->m_movement.m_facing = (float)(r.degrees * 3.14159265358979 / 180.0);
    stats                       = Eval("GetDebugStats()");
    EXPECT_NE(stats.find(std::string("Player facing: ") + r.point + "\n"), std::string::npos) << r.degrees << stats;
  }
}

// The queued events' times of the active mover, then cleared.
std::vector<uint32_t> TakeMoveTimes(CGUnit_C* mover) {
  std::vector<uint32_t> times;
  CMovementGlobals*     g = MovementGlobals();
  // Without movement globals the loop does not run and the result is empty. The times are copied
  // out before the events are cleared.
  for (CPlayerMoveEvent* e = g ? g->m_events.Head() : nullptr; e; e = g->m_events.Next(e))
    times.push_back(e->time);
  mover->m_movement.ClearLocalEvents();
  return times;
}

TEST_F(GameScriptTest, ToggleRunAndJumpActOnAReadyMoverAtNoEarlierThanItsLastMove) {
  MovementInitialize("", 1);
  CGPlayer_C* player = Active();
  CGUnit_C::SetActiveMover(PLAYER);
  // Drops events queued while the player was created and made the active mover, so the first row
  // starts from an empty queue.
  TakeMoveTimes(player);
  CMovement& movement = player->m_movement;
  struct ROW {
    const char* what;
    uint32_t    moveFlags;
    uint32_t    lastMove;
    int32_t     health;
    uint32_t    unitFlags;
    const char* call;
    std::vector<uint32_t> times;
  };
  // The expected time is the later of the call's time and the last move, but only with
  // MOVEFLAG_TIME_VALID: 2000 against 5000 gives 5000 with the flag and 2000 without it. An empty
  // list means that the mover was not ready and no event was queued.
  const ROW rows[] = {
      {"ready", 0, 0, 100, 0, "ToggleRun(2000)", {2000}},
      {"an earlier time with a valid clock", MOVEFLAG_TIME_VALID, 5000, 100, 0, "ToggleRun(2000)", {5000}},
      {"a later time with a valid clock", MOVEFLAG_TIME_VALID, 5000, 100, 0, "ToggleRun(6000)", {6000}},
      {"an earlier time without one", 0, 5000, 100, 0, "ToggleRun(2000)", {2000}},
      {"rooted", MOVEFLAG_ROOTED, 0, 100, 0, "ToggleRun(2000)", {}},
      {"immobilised", MOVEFLAG_IMMOBILIZED, 0, 100, 0, "Jump(2000)", {}},
      {"dead", 0, 0, 0, 0, "ToggleRun(2000)", {}},
      {"without control", 0, 0, 100, 0x1, "Jump(2000)", {}},
  };
  for (const ROW& r : rows) {
    // Health and flags go through an object update, while the movement values are written straight
    // into the player. Each row sets all four, so nothing carries over from the row before.
    Set(PLAYER, {{UNIT_FIELD_HEALTH, (uint32_t)r.health}, {UNIT_FIELD_FLAGS, r.unitFlags}});
    movement.m_moveFlags     = r.moveFlags;
    movement.m_moveStartTime = r.lastMove;
    EXPECT_EQ(Eval(r.call), "") << r.what;
    EXPECT_EQ(TakeMoveTimes(player), r.times) << r.what;
  }
  movement.m_moveFlags = 0;
  MovementDestroy();
}

TEST_F(GameScriptTest, FollowAndAssistNameWhatWentWrong) {
  Active();
  Named(ANNE, "Anne", 5.0f);
  CreateUnit(UNIT_A, 1);
  struct ROW {
    const char* call;
    const char* error;   // the game message shown, "" for none
  };
  const ROW rows[] = {
      {"FollowByName('Zed')", "ERR_UNIT_NOT_FOUND"},
      {"FollowUnit('target')", "ERR_GENERIC_NO_TARGET"},
      {"AssistByName('Zed')", "ERR_UNIT_NOT_FOUND"},
      {"AssistUnit('target')", "ERR_GENERIC_NO_TARGET"},
      {"AssistByName('')", "ERR_GENERIC_NO_TARGET"},
      {"GuildInviteByName('')", "ERR_COMMAND_NEEDS_TARGET"},
  };
  // Installed after the players are created, so calls tapped during their creation do not mix with
  // the rows.
  GameUISetCallTap([](const char* call) { s_calls += call; });
  for (const ROW& r : rows) {
    s_calls.clear();
    // These failures are shown to the player and not raised in Lua, so the script result stays
    // empty.
    EXPECT_EQ(Eval(r.call), "") << r.call;
    // Comparing the whole string also proves that exactly one tapped call was made.
    EXPECT_EQ(s_calls, std::string("CGGameUI::DisplayError(") + r.error + ")") << r.call;
  }
  CGGameUI::Target(UNIT_A);
  // Targeting may itself reach the tap, so the record is emptied before the call under test.
  s_calls.clear();
  EXPECT_EQ(Eval("FollowUnit('target')"), "");
  EXPECT_EQ(s_calls, "CGGameUI::DisplayError(ERR_INVALID_FOLLOW_TARGET)") << "a creature is no follow target";
  // This fixture's TearDown does not remove the tap, so the test does it itself.
  GameUISetCallTap(nullptr);
}

}  // namespace
