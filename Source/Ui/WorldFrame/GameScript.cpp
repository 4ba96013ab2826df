// The game interface's general script functions. Each reads its arguments and raises its usage
// text before anything with a destructor exists (FrameScript_Error does not return); the work
// that builds a message or a text runs in a helper after that.
#include "Ui/GameScript.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "Frame/CSimpleTop.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/FrameXML_Util.h"
#include "Game/GameClient/GameTime_C.h"
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/Trade.h"
#include "Game/GameTime.h"
#include "Game/Loot.h"
#include "Magic/MagicClient/Spell_C.h"
#include "Model/Model.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "QorServices/ClientServices.h"
#include "Scrn/Scrn.h"
#include "Scrn/ScrnPerf.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGCursor.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "WorldClient/World.h"
#include "YStr.h"
#include "gx/GxApi.h"
#include "Os/Time.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using NQuillan::C3Vector;

namespace {

// ---- constants ---------------------------------------------------------------------------------------
constexpr uint32_t MSG_PVP_PORT            = 50;
constexpr uint32_t MSG_GROUP_INVITE        = 110;
constexpr uint32_t MSG_GROUP_UNINVITE      = 117;
constexpr uint32_t MSG_GROUP_SET_LEADER    = 120;
constexpr uint32_t MSG_GUILD_INVITE        = 130;
constexpr uint32_t MSG_GUILD_INFO          = 135;
constexpr uint32_t MSG_GUILD_ROSTER        = 137;
constexpr uint32_t MSG_GUILD_PROMOTE       = 139;
constexpr uint32_t MSG_GUILD_DEMOTE        = 140;
constexpr uint32_t MSG_GUILD_LEAVE         = 141;
constexpr uint32_t MSG_GUILD_REMOVE        = 142;
constexpr uint32_t MSG_GUILD_DISBAND       = 143;
constexpr uint32_t MSG_GUILD_LEADER        = 144;
constexpr uint32_t MSG_GUILD_MOTD          = 145;
constexpr uint32_t MSG_JOIN_CHANNEL        = 151;
constexpr uint32_t MSG_LEAVE_CHANNEL       = 152;
constexpr uint32_t MSG_OPENING_CINEMATIC   = 236;
constexpr uint32_t MSG_DESTROY_ITEM        = 260;
constexpr uint32_t MSG_BINDER_ZONE         = 329;
constexpr uint32_t MSG_PLAYED_TIME         = 445;
constexpr uint32_t MSG_SPLIT_MONEY         = 450;
constexpr uint32_t MSG_RANDOM_ROLL         = 492;

constexpr uint32_t EVENT_SCREENSHOT_SUCCEEDED = 199;
constexpr uint32_t EVENT_SCREENSHOT_FAILED    = 200;
constexpr uint32_t EVENT_CVAR_UPDATE          = 289;

constexpr uint32_t ERR_GENERIC_NO_TARGET     = 168;
constexpr uint32_t ERR_UNIT_NOT_FOUND        = 268;
constexpr uint32_t ERR_INVALID_FOLLOW_TARGET = 269;
constexpr uint32_t ERR_COMMAND_NEEDS_TARGET  = 278;

constexpr uint32_t CHAT_TYPE_SYSTEM       = 9;
constexpr uint32_t SPELL_EFFECT_STUCK     = 84;
constexpr uint32_t TYPEMASK_UNIT          = 0x08;
constexpr uint32_t TYPEMASK_PLAYER        = 0x10;
constexpr uint32_t PF_SELECTION           = 138;   // the player's own target (GUID, two words)
constexpr uint32_t UF_COINAGE             = 49;
constexpr uint32_t REACTION_FRIENDLY      = 3;     // reactions above this are friendly
constexpr uint32_t SCRIPT_TEXT_CHARS      = 1024;
constexpr uint32_t MONEY_DIGITS_MAX       = 10;

// Indexed by the world detail level, 0 to 2. The distances must rise, because
// Script_GetWorldDetail takes the first one that is not below the current setting.
const float    s_detailDistance[] = {350.0f, 550.0f, 750.0f};
const char*    s_detailSmallCull[] = {"0.070000", "0.040000", "0.010000"};
// Indexed by distIndex - 1 and compared with a squared distance, so the limits are about 5.56,
// 11.11 and 10 units. They are not in rising order.
const float    s_interactLimit[] = {30.8642f, 123.4568f, 100.0f};   // squared
// Scripts number these from 1. The resolution functions below use a literal count of 4, which must
// change with the table.
const char*    s_resolutions[] = {"800x600", "1024x768", "1280x1024", "1600x1200"};
// Clockwise from north in steps of 45 degrees, the order CompassPoint counts in.
const char*    s_compass[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

// A cursor name as scripts write it and the number CGCursor takes for it. Each error form is its
// plain form plus 9.
struct CURSORNAME {
  const char* name;
  int32_t     type;
};
const CURSORNAME s_cursorNames[] = {
    {"POINT_CURSOR", 0},       {"CAST_CURSOR", 1},       {"BUY_CURSOR", 2},       {"ATTACK_CURSOR", 3},
    {"POINT_ERROR_CURSOR", 9}, {"CAST_ERROR_CURSOR", 10}, {"BUY_ERROR_CURSOR", 11}, {"ATTACK_ERROR_CURSOR", 12},
};

// The debug statistics' labels, one line per pair of the world's render counts.
const char* s_statLabels[] = {"A: ", "DD:", "C: ", "L: ", "T: ", "MD:", "MG:", "E: ", "L: ", "BL:", "CL:"};
static_assert(sizeof s_statLabels / sizeof s_statLabels[0] * 2 <= WORLD_DEBUG_STATS, "two counts per label");

// Flipped by Script_TogglePlayerBounds, and only while the player has a model.
bool s_playerBoundsShown;

// ---- helpers ---------------------------------------------------------------------------------------
CGPlayer_C* Player() { return CGPlayer_C::GetActivePtr(); }

// The checked cast used throughout: null stays null, and an object that is not a unit becomes
// null, so callers need a single test.
CGUnit_C* AsUnit(CGObject_C* object) {
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}
CGUnit_C* UnitByGUID(uint64_t guid) { return guid ? AsUnit(ClntObjMgrGetObjectPtr(guid)) : nullptr; }

// Finalizes the message itself, so callers only put the id and the fields, in the order they are
// to be read.
void Send(CDataStore* msg) {
  msg->Finalize();
  GameUIHooks().Send(msg);
}

void SendId(uint32_t id) {
  CDataStore msg;
  msg.Put(id);
  Send(&msg);
}

// The text is left out when it is null.
void SendText(uint32_t id, const char* text) {
  CDataStore msg;
  msg.Put(id);
  if (text)
    msg.Put(text);
  Send(&msg);
}

void SendTwoInts(uint32_t id, int32_t a, int32_t b) {
  CDataStore msg;
  msg.Put(id).Put(a).Put(b);
  Send(&msg);
}

// The argument as a text, null when it is neither a text nor a number.
const char* TextArg(lua_State* L, int index) { return lua_isstring(L, index) ? lua_tostring(L, index) : nullptr; }

// Never returns null, since FrameScript_Error does not come back. A number passes as well, because
// lua_isstring accepts it and lua_tostring turns it into text.
const char* RequireText(lua_State* L, int index, const char* usage) {
  const char* text = TextArg(L, index);
  if (!text)
    FrameScript_Error("%s", usage);
  return text;
}

// A text that reads as a number passes too. Infinities and NaN come back as 0, so callers can
// compare and convert the result without testing for them.
double RequireNumber(lua_State* L, int index, const char* usage) {
  if (!lua_isnumber(L, index))
    FrameScript_Error("%s", usage);
  double value = lua_tonumber(L, index);
  return std::isfinite(value) ? value : 0.0;
}

// For names that come from a script, where an unknown name is the script's error. Names fixed in
// this code go through SetCVarText and CVarFloat, which put up with a missing variable.
CVar* RequireCVar(const char* name) {
  CVar* var = CVarLookup(name);
  if (!var)
    FrameScript_Error("Couldn't find CVar named '%s'", name);
  return var;
}

// Does nothing when the variable does not exist.
void SetCVarText(const char* name, const char* value) {
  if (CVar* var = CVarLookup(name))
    var->Set(value, true, false, false);
}

// Writes six decimals, so 350 is stored as "350.000000". A text that would be longer than the
// buffer is cut to 63 characters.
void SetCVarFloat(const char* name, double value) {
  char text[64];
  snprintf(text, sizeof text, "%f", value);
  SetCVarText(name, text);
}

// A missing variable reads as 0, which the callers cannot tell from a stored 0.
float CVarFloat(const char* name) {
  CVar* var = CVarLookup(name);
  return var ? var->m_floatValue : 0.0f;
}

int ReturnNumber(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}

int ReturnBool(lua_State* L, bool value) {
  ScriptPushBool(L, value);
  return 1;
}

// Compared with squared limits, which saves the root. The differences are taken in double and
// narrowed only at the end.
float SquaredDistance(CGObject_C* a, CGObject_C* b) {
  C3Vector pa, pb;
  a->GetPosition(&pa);
  b->GetPosition(&pb);
  double dx = (double)pa.x - pb.x, dy = (double)pa.y - pb.y, dz = (double)pa.z - pb.z;
  return (float)(dx * dx + dy * dy + dz * dz);
}

// A whole number: a script number truncated, a text as the runtime reads it (white space, a sign,
// digits up to the first other character); false for another kind and past the 32-bit range.
bool ReadInt32(lua_State* L, int index, int32_t* out) {
  // lua_type rather than lua_isnumber, so that a text holding digits takes the path below.
  if (lua_type(L, index) == LUA_TNUMBER) {
    double value = lua_tonumber(L, index);
    // The bounds are one wider than the type because the cast truncates: 2147483647.9 passes and
    // becomes 2147483647, while 2147483648 fails. Written as a negated test so that NaN, for which
    // every comparison is false, fails as well.
    if (!(value > (double)INT32_MIN - 1.0 && value < (double)INT32_MAX + 1.0))
      return false;
    *out = (int32_t)value;
    return true;
  }
  if (lua_type(L, index) != LUA_TSTRING)
    return false;
  // strtoll sets errno on overflow but never clears it, so an older error would be taken for this
  // one. A text with no digits at all gives 0 and counts as read; "12abc" gives 12.
  errno           = 0;
  long long value = strtoll(lua_tostring(L, index), nullptr, 10);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
    return false;
  *out = (int32_t)value;
  return true;
}

// ---- interface, debugging and performance ------------------------------------------------------------
int Script_FrameXML_Debug(lua_State* L) {
  if (lua_isnumber(L, 1))
    FrameXML_SetDebugLevel(ScriptArgInt(L, 1));
  lua_pushvalue(L, 1);
  return 1;
}

int Script_ReloadUI(lua_State*) {
  CGGameUI::RequestReload();
  return 0;
}

// Without a number the mode becomes 1. Without a root frame the call has no effect.
int Script_SetLayoutMode(lua_State* L) {
  int32_t mode = lua_isnumber(L, 1) ? ScriptArgInt(L, 1) : 1;
  if (CSimpleTop* root = CGGameUI::GetRoot())
    root->m_layoutMode = mode;
  return 0;
}

int Script_IsShiftKeyDown(lua_State* L)   { return ReturnBool(L, EventIsKeyDown(0)); }
int Script_IsControlKeyDown(lua_State* L) { return ReturnBool(L, EventIsKeyDown(1)); }
int Script_IsAltKeyDown(lua_State* L)     { return ReturnBool(L, EventIsKeyDown(2)); }

// The notice goes out before the capture and whatever its outcome; the event then tells the
// scripts whether the picture was written.
int Script_Screenshot(lua_State*) {
  ClientServices::SendScreenshotNotice();
  FrameScript_SignalEvent(ScrnScreenshot() ? EVENT_SCREENSHOT_SUCCEEDED : EVENT_SCREENSHOT_FAILED);
  return 0;
}

int Script_GetFramerate(lua_State* L) { return ReturnNumber(L, CWorld::GetFramerate()); }

int Script_TogglePerformanceDisplay(lua_State*) {
  ScrnPerfSetDisplay(!ScrnPerfGetDisplay());
  return 0;
}
int Script_TogglePerformanceValues(lua_State*) {
  ScrnPerfCycleValues();
  return 0;
}
int Script_ResetPerformanceValues(lua_State*) {
  ScrnPerfResetValues();
  return 0;
}

// Appends formatted pieces to a fixed buffer and drops what does not fit. The buffer starts
// uninitialised, so the user writes the first terminator, as PushDebugStats does. The used count
// never passes the last byte, which stays free for the terminator.
struct TEXTBUILDER {
  char   text[SCRIPT_TEXT_CHARS];
  size_t used = 0;
  void   Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (used + 1 >= sizeof text)
      return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text + used, sizeof text - used, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not the length it wrote, so the count is clamped.
    // With 1000 characters used and 50 more wanted, used becomes 1023 and each later Add returns
    // at once. An error leaves it unchanged.
    if (n > 0)
      used = std::min(used + (size_t)n, sizeof text - 1);
  }
};

// Turns a facing in radians into an index of s_compass. Facing grows counterclockwise and the
// compass runs clockwise, hence 360 minus the angle; the added 22.5 centres each 45 degree sector
// on its point. Facing 0 gives 22.5 and index 0, N; a facing of 90 degrees gives 292.5, then 6.5,
// so index 6, W.
uint32_t CompassPoint(float facing) {
  double degrees = facing * 57.29578;
  double turned  = fmod(360.0 - degrees + 22.5, 360.0);
  // fmod keeps the sign of its first operand, so a facing of more than a full turn can come out
  // negative.
  if (turned < 0.0)
    turned += 360.0;
  double index = floor(turned / 45.0);
  // Also true for NaN, which would otherwise reach the conversion to an integer.
  if (!(index >= 0.0))
    return 0;
  return index > 7.0 ? 7 : (uint32_t)index;
}

// Builds the text in one buffer and pushes it as one string. Without a clock the time and the day
// fraction show as zeros; without a player the position and facing lines are left out.
void PushDebugStats(lua_State* L) {
  TEXTBUILDER b;
  b.text[0]        = 0;
  CGameTime* clock = GameTime_C_GetClock();
  b.Add("%02d:%02d", clock ? clock->GetTime().hour : 0, clock ? clock->GetTime().minute : 0);
  if (CGPlayer_C* player = Player()) {
    C3Vector p;
    player->GetPosition(&p);
    b.Add("\nPlayer position: %d, %d, %d\n", (int)p.x, (int)p.y, (int)p.z);
    b.Add("Player facing: %-2s\n", s_compass[CompassPoint(player->GetFacing())]);
  }
  const char* group = CWorld::GetCameraGroupName();
  b.Add("Chunk %s\n", group && *group ? group : "none");
  uint32_t stats[WORLD_DEBUG_STATS] = {};
  CWorld::GetDebugStats(stats);
  // Label i goes with counts 2i and 2i + 1, so "DD:" at index 1 shows counts 2 and 3. The eleven
  // labels use 22 counts, which the static assertion checks against the array.
  for (uint32_t i = 0; i < sizeof s_statLabels / sizeof s_statLabels[0]; ++i)
    b.Add("%s%04d %04d\n", s_statLabels[i], (int)stats[2 * i], (int)stats[2 * i + 1]);
  b.Add("Day Progression: %0.06f\n", clock ? (double)clock->GetDayFraction() : 0.0);
  lua_pushstring(L, b.text);
}

int Script_GetDebugStats(lua_State* L) {
  PushDebugStats(L);
  return 1;
}

int Script_DoNothing(lua_State*) { return 0; }

// Without a model the flag is not flipped, so a call made too early does not put it out of step
// with what is drawn.
int Script_TogglePlayerBounds(lua_State*) {
  CGPlayer_C* player = Player();
  if (!player || !player->m_model)
    return 0;
  s_playerBoundsShown = !s_playerBoundsShown;
  if (s_playerBoundsShown)
    ModelShowBoundingSphere(player->m_model);
  else
    ModelHideBoundingSphere(player->m_model);
  return 0;
}

// Unlike most functions here, a missing or empty text is ignored instead of raising an error.
int Script_RunScript(lua_State* L) {
  const char* text = TextArg(L, 1);
  if (text && *text)
    FrameScript_ExecuteString(text, text);
  return 0;
}

// When the text is not found, the result is just " 5.3", with its leading space.
void PushBuildVersion(lua_State* L) {
  char        text[256];
  const char* build = FrameScript_GetText("ALPHA_BUILD", -1, 0);
  snprintf(text, sizeof text, "%s 5.3", build ? build : "");
  lua_pushstring(L, text);
}

int Script_GetBuildVersion(lua_State* L) {
  PushBuildVersion(L);
  return 1;
}

int Script_GetDate(lua_State* L) {
  lua_pushstring(L, "Dec 11 2003");
  return 1;
}

// ---- settings ----------------------------------------------------------------------------------------
int Script_GetCVar(lua_State* L) {
  // Unlike the fixed settings below, an unknown name is an error here.
  const char* name = RequireText(L, 1, "Usage: GetCVar(\"cvar\")");
  lua_pushstring(L, RequireCVar(name)->m_stringValue);
  return 1;
}

// The name is looked up before anything changes, so an unknown one raises the error with no
// effect. A missing value counts as "0". The update event comes after the change, so a handler
// that reads the variable sees the new value; it is raised only when the third argument names the
// setting.
int Script_SetCVar(lua_State* L) {
  const char* name   = RequireText(L, 1, "Usage: SetCVar(\"cvar\", value [, \"scriptCvar\")");
  const char* value  = TextArg(L, 2);
  const char* script = TextArg(L, 3);
  CVar*       var    = RequireCVar(name);
  if (!value)
    value = "0";
  var->Set(value, true, false, false);
  if (script)
    FrameScript_SignalEventArgs(EVENT_CVAR_UPDATE, "%s%s", script, value);
  return 0;
}

int Script_GetWorldDetail(lua_State* L) {
  // Takes the first level whose distance is not below the setting, so values between two levels
  // count as the higher. 500 is above 350 but not above 550 and gives 1; anything above 750 gives
  // 2.
  float distance = CVarFloat("distCull");
  for (uint32_t i = 0; i < 3; ++i)
    if (!(s_detailDistance[i] < distance))
      return ReturnNumber(L, i);
  return ReturnNumber(L, 2);
}

int Script_SetWorldDetail(lua_State* L) {
  double value = RequireNumber(L, 1, "Usage: SetWorldDetail(value)");
  // The fraction is cut before the range test, so 2.9 is level 2 and -0.5 is level 0.
  int    index = (int)value;
  if (index < 0 || index > 2)
    FrameScript_Error("value must be in the range 0, 2");
  // Distance and small-object culling change together; Script_GetWorldDetail recovers the level
  // from the distance alone.
  SetCVarFloat("DistCull", s_detailDistance[index]);
  SetCVarText("smallCull", s_detailSmallCull[index]);
  return 0;
}

// The level is fixed at 0. The setter checks its argument and stores nothing.
int Script_GetWaterDetail(lua_State* L) { return ReturnNumber(L, 0); }
int Script_SetWaterDetail(lua_State* L) {
  RequireNumber(L, 1, "Usage: SetWaterDetail(value)");
  return 0;
}

int Script_GetFarclip(lua_State* L) { return ReturnNumber(L, CVarFloat("farclip")); }
int Script_SetFarclip(lua_State* L) {
  SetCVarFloat("farclip", RequireNumber(L, 1, "Usage: SetFarclip(value)"));
  return 0;
}

// The script's scale runs opposite to the variable's: alphaLevel 0 reads as 1, and alphaLevel 1 as
// 0. A missing variable counts as 0 and reads as 1.
int Script_GetTerrainMip(lua_State* L) {
  CVar* var = CVarLookup("alphaLevel");
  return ReturnNumber(L, 1 - (var ? var->m_intValue : 0));
}
// Applies the same inversion, so that the getter returns what was set: 1 stores "0". RequireNumber
// only checks the argument here, and ScriptArgInt supplies the whole number. The shadow level
// follows the alpha level, but only the latter is read back.
int Script_SetTerrainMip(lua_State* L) {
  RequireNumber(L, 1, "Usage: SetTerrainMip(value)");
  int32_t level = 1 - ScriptArgInt(L, 1);
  char    text[16];
  snprintf(text, sizeof text, "%d", level);
  SetCVarText("alphaLevel", text);
  SetCVarText("shadowLevel", text);
  return 0;
}

int Script_GetDoodadAnim(lua_State* L) { return ReturnNumber(L, CVarFloat("doodadAnim")); }
int Script_SetDoodadAnim(lua_State* L) {
  SetCVarFloat("doodadAnim", RequireNumber(L, 1, "Usage: SetDoodadAnim(value)"));
  return 0;
}

int Script_GetTexLodBias(lua_State* L) { return ReturnNumber(L, CVarFloat("texLodBias")); }
int Script_SetTexLodBias(lua_State* L) {
  SetCVarFloat("texLodBias", RequireNumber(L, 1, "Usage: SetTexLodBias(value)"));
  return 0;
}

// The script sees 1 minus the stored value, and the setter reverses it: setting 0.2 stores 0.8,
// which reads back as 0.2.
int Script_GetGamma(lua_State* L) { return ReturnNumber(L, 1.0f - CVarFloat("gamma")); }
int Script_SetGamma(lua_State* L) {
  SetCVarFloat("gamma", 1.0 - RequireNumber(L, 1, "Usage: SetGamma(value)"));
  return 0;
}

// Nameplates and player names exclude each other: showing one turns the other off, and
// Script_HideNameplates does the reverse.
int Script_ShowNameplates(lua_State*) {
  CGUnit_C::EnableNameplates(1);
  PlayerNameSetEnabled(0);
  return 0;
}
int Script_HideNameplates(lua_State*) {
  CGUnit_C::EnableNameplates(0);
  PlayerNameSetEnabled(1);
  return 0;
}

// The rectangle starts zeroed. The width is right minus left and the height is top minus bottom,
// as top is the larger edge here.
NQuillan::CRect ScreenRect() {
  NQuillan::CRect rect{};
  GxDevWindowScreenRect(&rect);
  return rect;
}
int Script_GetScreenWidth(lua_State* L) {
  NQuillan::CRect r = ScreenRect();
  // Scripts never see less than 1024 by 768: a window 800 wide reports 1024.
  return ReturnNumber(L, std::max(r.r - r.l, 1024.0f));
}
int Script_GetScreenHeight(lua_State* L) {
  NQuillan::CRect r = ScreenRect();
  return ReturnNumber(L, std::max(r.t - r.b, 768.0f));
}

// Returns the names as separate results, not as a table. The returned count must equal the number
// pushed.
int Script_GetScreenResolutions(lua_State* L) {
  for (const char* r : s_resolutions)
    lua_pushstring(L, r);
  return 4;
}

// The answer counts from 1, so "1280x1024" gives 3. A missing variable or a size not in the list
// gives 1, the same as the first entry.
int Script_GetCurrentResolution(lua_State* L) {
  CVar* var = CVarLookup("gxResolution");
  for (uint32_t i = 0; var && i < 4; ++i)
    if (!YStrCmpI(var->m_stringValue, s_resolutions[i], SIZE_MAX))
      return ReturnNumber(L, i + 1);
  return ReturnNumber(L, 1);
}

// Without a number the first resolution is taken; a number outside 1 to 4, such as 0 or 9, selects
// the last. Choosing the size already in use returns early and so avoids a restart of the
// graphics.
int Script_SetScreenResolution(lua_State* L) {
  uint32_t index = 0;
  if (lua_isnumber(L, 1)) {
    int32_t n = ScriptArgInt(L, 1);
    index     = n >= 1 && n <= 4 ? (uint32_t)n - 1 : 3;
  }
  CVar* var = CVarLookup("gxResolution");
  if (!var || !YStrCmpI(var->m_stringValue, s_resolutions[index], SIZE_MAX))
    return 0;
  var->Set(s_resolutions[index], true, false, false);
  // The restart must follow the change of the variable, so that it finds the new size.
  ConsoleCommandExecute("gxRestart", 0);
  return 0;
}

// Both axes are scaled by 1280, so a stored x of 0.5 is returned as 640. Without a root frame both
// results are 0.
int Script_GetCursorPosition(lua_State* L) {
  CSimpleTop* root = CGGameUI::GetRoot();
  lua_pushnumber(L, root ? root->m_lastMouseMove.x * 1280.0 : 0.0);
  lua_pushnumber(L, root ? root->m_lastMouseMove.y * 1280.0 : 0.0);
  return 2;
}

// ---- logout and quit ----------------------------------------------------------------------------------
int Script_Logout(lua_State*) {
  // Logout is asked for only while the player exists and can be controlled; Script_ForceLogout
  // makes no such test.
  if (CGPlayer_C* player = Player(); player && CGInputControl::IsControllable(player, true))
    ClientServices::Logout(0);
  return 0;
}
int Script_Quit(lua_State*) {
  ClientServices::Quit();
  return 0;
}
int Script_CancelLogout(lua_State*) {
  ClientServices::CancelLogout();
  return 0;
}
int Script_ForceLogout(lua_State*) {
  ClientServices::ForceLogout();
  return 0;
}
int Script_ForceQuit(lua_State*) {
  EventCloseCurrentContext();
  return 0;
}

// One instance per message id, for script functions whose whole work is a message without fields.
// The table at the end gives each instance its script name.
template <uint32_t ID>
int Script_SendId(lua_State*) {
  SendId(ID);
  return 0;
}

// EnumKnownSpells works as a cursor: 0 asks for the first known spell, a spell for the one after
// it, and 0 comes back at the end. The first spell with the effect in any of its three slots wins;
// spells without a record are skipped.
int32_t FindStuckSpell(const CGPlayer_C* player) {
  for (int32_t spell = player->EnumKnownSpells(0); spell; spell = player->EnumKnownSpells(spell)) {
    const SpellRec* row = g_spellDB.GetRecord(spell);
    for (uint32_t e = 0; row && e < 3; ++e)
      if ((uint32_t)row->m_Effect[e] == SPELL_EFFECT_STUCK)
        return spell;
  }
  return 0;
}

// A player who knows no such spell gets no cast and no message.
int Script_Stuck(lua_State*) {
  CGPlayer_C* player = Player();
  if (int32_t spell = player ? FindStuckSpell(player) : 0)
    Spell_C_CastSpell(spell, nullptr);
  return 0;
}

int Script_StopCinematic(lua_State*) {
  CGGameUI::RequestStopCinematic();
  return 0;
}

// ---- cursor, items and money -------------------------------------------------------------------------
int Script_SetCursor(lua_State* L) {
  const char* name = RequireText(L, 1, "Usage: SetCursor(\"cursor\")");
  // The comparison ignores case. A name that is not in the table falls through to the usage error.
  for (const CURSORNAME& c : s_cursorNames)
    if (!YStrCmpI(name, c.name, SIZE_MAX)) {
      CGCursor::SetCursorType(c.type);
      return 0;
    }
  FrameScript_Error("Usage: SetCursor(\"cursor\")");
}

int Script_CursorHasItem(lua_State* L)  { return ReturnBool(L, CGGameUI::GetCursorState() == CURSOR_ITEM); }
int Script_CursorHasSpell(lua_State* L) { return ReturnBool(L, CGGameUI::GetCursorState() == CURSOR_SPELL); }
int Script_CursorHasMoney(lua_State* L) { return ReturnBool(L, CGGameUI::GetCursorState() == CURSOR_MONEY); }

// Slots 255 and -1 leave the choice of slot to AutoEquipItem. Any other number swaps the cursor's
// item into that slot, with the player's own GUID standing as the target container.
int Script_EquipCursorItem(lua_State* L) {
  RequireNumber(L, 1, "Usage: EquipCursorItem(slot)");
  int32_t     slot   = ScriptArgInt(L, 1);
  CGPlayer_C* player = Player();
  if (!player || CGGameUI::GetCursorState() != CURSOR_ITEM)
    return 0;
  if (slot == 255 || slot == -1) {
    player->AutoEquipItem(1);
    return 0;
  }
  uint64_t item, container;
  uint32_t cursorSlot;
  CGGameUI::GetCursorItemInfo(&item, &container, &cursorSlot);
  player->SwapItem(item, container, cursorSlot, player->GetGUID(), (uint32_t)slot, 1);
  return 0;
}

int Script_AutoEquipCursorItem(lua_State*) {
  if (CGPlayer_C* player = Player())
    player->AutoEquipItem(0);
  return 0;
}

// Asks the server to destroy what the cursor holds. The cursor's item, container, slot and count
// are read before ClearCursor, which comes only after the message is sent. The container goes out
// as the inventory slot it occupies, in one byte, followed by the slot inside it. The item is then
// locked. The caller must have checked that the cursor holds an item.
void DeleteCursorItem(CGPlayer_C* player) {
  uint64_t item, container;
  uint32_t slot;
  CGGameUI::GetCursorItemInfo(&item, &container, &slot);
  CDataStore msg;
  msg.Put(MSG_DESTROY_ITEM)
      .Put((uint8_t)player->FindInventorySlot(container))
      .Put((uint8_t)slot)
      .Put(CGGameUI::GetCursorItemCount());
  Send(&msg);
  CGGameUI::ClearCursor(true);
  CGGameUI::LockItem(item);
}

int Script_DeleteCursorItem(lua_State*) {
  CGPlayer_C* player = Player();
  if (player && CGGameUI::GetCursorState() == CURSOR_ITEM)
    DeleteCursorItem(player);
  return 0;
}

// Confirming and cancelling share one call, told apart by the last argument: 1 here, 0 in
// Script_CancelPendingEquip.
int Script_EquipPendingItem(lua_State* L) {
  RequireNumber(L, 1, "Usage: EquipPendingItem(index)");
  int32_t index = ScriptArgInt(L, 1);
  CGPlayer_C::ConfirmPendingEquip((uint32_t)index, 1);
  return 0;
}
int Script_CancelPendingEquip(lua_State* L) {
  RequireNumber(L, 1, "Usage: CancelPendingEquip(index)");
  int32_t index = ScriptArgInt(L, 1);
  CGPlayer_C::ConfirmPendingEquip((uint32_t)index, 0);
  return 0;
}

int Script_GetCursorMoney(lua_State* L) { return ReturnNumber(L, CGGameUI::GetCursorMoney()); }

// Picking up an amount of 0 puts the money down. The state test keeps the call from touching a
// cursor that holds something else.
int Script_DropCursorMoney(lua_State*) {
  if (CGGameUI::GetCursorState() == CURSOR_MONEY)
    CGGameUI::PickupMoney(0);
  return 0;
}

int Script_PickupPlayerMoney(lua_State* L) {
  double      amount = RequireNumber(L, 1, "Usage: PickupPlayerMoney(amount)");
  CGPlayer_C* player = Player();
  // The amount must lie between 1 and the player's coinage, tested in double before the
  // conversion. 2.7 picks up 2; 0.5 and amounts above the purse do nothing.
  if (!player || !(amount >= 1.0) || amount > (double)player->UnitWord(UF_COINAGE))
    return 0;
  CGGameUI::PickupMoney((uint32_t)amount);
  return 0;
}

// 2 and 11 are the buy cursor and its error form in s_cursorNames. Any other cursor is left as it
// is.
int Script_HideSellCursor(lua_State*) {
  int32_t type = CGCursor::GetCursorType();
  if (type == 2 || type == 11)
    CGCursor::Reset(false);
  return 0;
}

int Script_SplitMoney(lua_State* L) {
  const char* text   = RequireText(L, 1, "Usage: SplitMoney(\"gold silver copper\")");
  uint32_t    copper = 0;
  // A text that does not parse and a total of 0 both raise the usage error, before the message
  // object exists.
  if (!GameScriptParseMoney(text, &copper) || !copper)
    FrameScript_Error("Usage: SplitMoney(\"gold silver copper\")");
  CDataStore msg;
  msg.Put(MSG_SPLIT_MONEY).Put(copper);
  Send(&msg);
  return 0;
}

// ---- targeting, movement and actions ------------------------------------------------------------------
int Script_TargetUnit(lua_State* L) {
  uint64_t guid = CGScriptEvents::GetUnitGUID(RequireText(L, 1, "Usage: TargetUnit(\"unit\")"));
  // A GUID without an object here is still accepted for the player or a party member, so that one
  // who is not among the known objects can be targeted.
  if (guid && (ClntObjMgrGetObjectPtr(guid) || CGGameUI::IsPlayerOrPartyMember(guid)))
    CGGameUI::Target(guid);
  return 0;
}

// A charmed unit comes before a summoned one when the unit has both. With neither, the current
// target stays.
int Script_TargetUnitsPet(lua_State* L) {
  CGUnit_C* unit = AsUnit(CGScriptEvents::GetUnitObject(RequireText(L, 1, "Usage: TargetUnitsPet(\"unit\")")));
  if (!unit)
    return 0;
  uint64_t pet = unit->UnitGUID(UF_CHARM);
  if (!pet)
    pet = unit->UnitGUID(UF_SUMMON);
  if (pet)
    CGGameUI::Target(pet);
  return 0;
}

// The kinds are told apart with lua_type because lua_isnumber would also accept a text such as
// "1", which is meant for StringToBOOL. Any other kind, or no argument, searches forward.
int Script_TargetNearestEnemy(lua_State* L) {
  bool reverse = false;
  if (lua_type(L, 1) == LUA_TNUMBER)
    reverse = lua_tonumber(L, 1) != 0.0;
  else if (lua_type(L, 1) == LUA_TSTRING)
    reverse = StringToBOOL(lua_tostring(L, 1));
  CGGameUI::TargetNearestEnemy(reverse);
  return 0;
}

int Script_TargetLastEnemy(lua_State*) {
  if (uint64_t enemy = CGGameUI::GetLastEnemy())
    CGGameUI::Target(enemy);
  return 0;
}

// The old target is noted before it is cleared, so the result tells whether there was one.
int Script_ClearTarget(lua_State* L) {
  bool had = CGGameUI::GetTargetGUID() != 0;
  CGGameUI::Target(0);
  return ReturnBool(L, had);
}

int Script_AttackTarget(lua_State*) {
  if (CGPlayer_C* player = Player())
    player->AttackTarget();
  return 0;
}

// Takes over the target of another unit. byName only picks the error shown when there is no unit:
// not found for a name that was given, no target otherwise. A unit without a target changes
// nothing.
void Assist(CGUnit_C* source, bool byName) {
  if (!source) {
    CGGameUI::DisplayError(byName ? ERR_UNIT_NOT_FOUND : ERR_GENERIC_NO_TARGET);
    return;
  }
  // A player's selection lies in two 32-bit words, low word first. The high word is widened before
  // the shift, which would otherwise be done in 32 bits; words 0x2 and 0x5 give
  // 0x0000000200000005. Other units keep their target in a unit field.
  uint64_t target = source->IsA(TYPE_PLAYER)
                        ? (uint64_t)static_cast<CGPlayer_C*>(source)->PlayerWord(PF_SELECTION + 1) << 32 |
                              static_cast<CGPlayer_C*>(source)->PlayerWord(PF_SELECTION)
                        : source->UnitGUID(UF_TARGET);
  if (!target)
    return;
  // The target is set before combat starts, so the attack is on the assisted unit's target.
  CGGameUI::Target(target);
  CVar* attack = CVarLookup("assistAttack");
  if (attack && attack->m_intValue)
    CGPlayer_C::SetCombatMode(1);
}

// The named unit, or the target for an empty name.
CGUnit_C* UnitByName(const char* name, uint32_t typeMask) {
  // Callers pass a name that is not null. The type mask limits only the search by name, not the
  // current target.
  if (!*name)
    return UnitByGUID(CGGameUI::GetTargetGUID());
  return UnitByGUID(CGGameUI::FindObjectByName(name, typeMask));
}

int Script_AssistUnit(lua_State* L) {
  Assist(AsUnit(CGScriptEvents::GetUnitObject(RequireText(L, 1, "Usage: AssistUnit(\"unit\")"))), false);
  return 0;
}

int Script_AssistByName(lua_State* L) {
  const char* name = RequireText(L, 1, "Usage: AssistByName(\"name\")");
  // An empty name means the current target, so the flag is false for it and a failure reads as no
  // target.
  Assist(UnitByName(name, TYPEMASK_UNIT), *name != 0);
  return 0;
}

// Only players whose reaction to the active player is above 3 can be followed. Without an active
// player the no-target error is shown even for a name, and the reaction is not asked for until
// both units are known.
void Follow(CGUnit_C* unit, bool byName) {
  CGPlayer_C* player = Player();
  if (!player || !unit) {
    CGGameUI::DisplayError(byName && player ? ERR_UNIT_NOT_FOUND : ERR_GENERIC_NO_TARGET);
    return;
  }
  if (!unit->IsA(TYPE_PLAYER) || CGUnit_C::GetReaction(unit, player) <= (int)REACTION_FRIENDLY) {
    CGGameUI::DisplayError(ERR_INVALID_FOLLOW_TARGET);
    return;
  }
  CGUnit_C::TrackTarget(unit->GetGUID(), 2, 0);
}

int Script_FollowUnit(lua_State* L) {
  Follow(AsUnit(CGScriptEvents::GetUnitObject(RequireText(L, 1, "Usage: FollowUnit(\"unit\")"))), false);
  return 0;
}

int Script_FollowByName(lua_State* L) {
  const char* name = RequireText(L, 1, "Usage: FollowByName(\"name\")");
  Follow(UnitByName(name, TYPEMASK_PLAYER), *name != 0);
  return 0;
}

int Script_ToggleSheath(lua_State*) {
  if (CGPlayer_C* player = Player())
    player->ToggleSheath(0);
  return 0;
}

// The unit the player's input moves, when it may act now; the time moved past its last movement.
CGUnit_C* ReadyMover(lua_State* L, uint32_t* time) {
  // Null when there is no mover or it may not act. The time may have been written even then, so
  // callers use it only together with a mover.
  CGUnit_C* mover = UnitByGUID(CGUnit_C::GetActiveMover());
  if (!mover)
    return nullptr;
  *time = lua_isnumber(L, 1) ? (uint32_t)ScriptArgInt(L, 1) : OsGetAsyncTimeMs();
  CMovement* movement = mover->GetMovement();
  // The signed difference keeps the order right when the millisecond clock wraps. With a time of
  // 100 and a last start at 150 the difference is -50, so 150 is used and the movement does not
  // run backwards.
  if ((movement->m_moveFlags & MOVEFLAG_TIME_VALID) && (int32_t)(*time - movement->m_moveStartTime) < 0)
    *time = movement->m_moveStartTime;
  if (!CGInputControl::IsControllable(mover, false) || mover->IsImmobileAnimState() ||
      (movement->m_moveFlags & (MOVEFLAG_ROOTED | MOVEFLAG_IMMOBILIZED)))
    return nullptr;
  return mover;
}

int Script_ToggleRun(lua_State* L) {
  uint32_t time = 0;
  if (CGUnit_C* mover = ReadyMover(L, &time))
    mover->ToggleRun(time);
  return 0;
}

// The stand state is the low byte of the field. In state 1 and in states 3 to 6 the key makes the
// unit stand up instead of jumping; in the others, 0 and 2 among them, it jumps.
int Script_Jump(lua_State* L) {
  uint32_t  time  = 0;
  CGUnit_C* mover = ReadyMover(L, &time);
  if (!mover)
    return 0;
  uint32_t stand = mover->UnitWord(UF_BYTES_1) & 0xFF;
  if (stand == 1 || (stand >= 3 && stand <= 6))
    mover->SetStandState(0);
  else
    mover->Jump(time);
  return 0;
}

// Only state 0 leads to 1; every other state goes back to 0.
int Script_SitOrStand(lua_State*) {
  CGPlayer_C* player = Player();
  if (player)
    player->SetStandState((player->UnitWord(UF_BYTES_1) & 0xFF) == 0 ? 1 : 0);
  return 0;
}

// Both arguments are checked before the unit is looked up. A missing unit or player, or an index
// outside 1 to 3, answers false instead of raising an error.
int Script_CheckInteractDistance(lua_State* L) {
  const char* token = RequireText(L, 1, "Usage: CheckInteractDistance(\"unit\", distIndex)");
  RequireNumber(L, 2, "Usage: CheckInteractDistance(\"unit\", distIndex)");
  int32_t     index = ScriptArgInt(L, 2);
  CGObject_C* unit  = CGScriptEvents::GetUnitObject(token);
  CGPlayer_C* player = Player();
  if (!unit || !player || index < 1 || index > 3)
    return ReturnBool(L, false);
  // The limit itself is outside: with index 3, a squared distance of exactly 100 answers false.
  return ReturnBool(L, SquaredDistance(unit, player) < s_interactLimit[index - 1]);
}

// ---- zone, position and character ---------------------------------------------------------------------
int Script_GetZoneText(lua_State* L) {
  lua_pushstring(L, CGGameUI::GetZoneText());
  return 1;
}
int Script_GetSubZoneText(lua_State* L) {
  lua_pushstring(L, CGGameUI::GetSubZoneText());
  return 1;
}
int Script_GetMinimapZoneText(lua_State* L) {
  lua_pushstring(L, CGGameUI::GetMinimapZoneText());
  return 1;
}

// Without a player an empty string is pushed, so the caller can count on one result.
void PushPosition(lua_State* L, CGPlayer_C* player) {
  char text[128] = "";
  if (player) {
    C3Vector p;
    player->GetPosition(&p);
    snprintf(text, sizeof text, "%.2f, %.2f, %.2f", p.x, p.y, p.z);
  }
  lua_pushstring(L, text);
}

int Script_GetCurrentPosition(lua_State* L) {
  PushPosition(L, Player());
  return 1;
}

int Script_GetDamageBonusStat(lua_State* L) {
  CGPlayer_C*          player = Player();
  // The class id is the second byte of the field: 0x00010203 gives class 2. The shift binds
  // tighter than the mask.
  const ChrClassesRec* row    = player ? g_chrClassesDB.GetRecord((int32_t)(player->UnitWord(UF_BYTES_0) >> 8 & 0xFF)) : nullptr;
  // The stored stat is moved up by one, which leaves 0 free to mean that there is no player or no
  // class record.
  return ReturnNumber(L, row ? 1 + row->m_DamageBonusStat : 0);
}

int Script_GetReleaseTimeRemaining(lua_State* L) { return ReturnNumber(L, 296); }

// The order of the results, received, sent, latency, is what scripts rely on.
int Script_GetNetStats(lua_State* L) {
  float   received = 0.0f, sent = 0.0f;
  int32_t latency  = 0;
  ClientServices::GetNetStats(&received, &sent, &latency);
  lua_pushnumber(L, received);
  lua_pushnumber(L, sent);
  lua_pushnumber(L, latency);
  return 3;
}

// ---- social ----------------------------------------------------------------------------------------------
int Script_InitiateTrade(lua_State* L) {
  // A unit that resolves to no GUID starts no trade and raises no error.
  if (uint64_t guid = CGScriptEvents::GetUnitGUID(RequireText(L, 1, "Usage: InitiateTrade(\"unit\")")))
    TradeInitiate(0, guid);
  return 0;
}

int Script_BeginTrade(lua_State*) {
  TradeSendBegin();
  return 0;
}
int Script_CancelTrade(lua_State*) {
  TradeSendCancel();
  return 0;
}

int Script_NotifyInspect(lua_State* L) {
  uint64_t guid = CGScriptEvents::GetUnitGUID(RequireText(L, 1, "Usage: NotifyInspect(unit)"));
  if (CGPlayer_C* player = Player(); player && guid)
    player->NotifyInspect(guid);
  return 0;
}

// A name message: 110, 117, 120, 139, 140, 142, 151 and 152 carry the name as it is given.
template <uint32_t ID>
int SendNameArg(lua_State* L, const char* usage) {
  SendText(ID, RequireText(L, 1, usage));
  return 0;
}

int Script_InviteByName(lua_State* L)    { return SendNameArg<MSG_GROUP_INVITE>(L, "Usage: InviteByName(\"name\")"); }
int Script_UninviteByName(lua_State* L)  { return SendNameArg<MSG_GROUP_UNINVITE>(L, "Usage: UninviteByName(\"name\")"); }
int Script_PromoteByName(lua_State* L)   { return SendNameArg<MSG_GROUP_SET_LEADER>(L, "Usage: PromoteByName(\"name\")"); }
int Script_GuildUninviteByName(lua_State* L) {
  return SendNameArg<MSG_GUILD_REMOVE>(L, "Usage: GuildUninviteByName(\"name\")");
}
int Script_GuildPromoteByName(lua_State* L) {
  return SendNameArg<MSG_GUILD_PROMOTE>(L, "Usage: GuildPromoteByName(\"name\")");
}
int Script_GuildDemoteByName(lua_State* L) {
  return SendNameArg<MSG_GUILD_DEMOTE>(L, "Usage: GuildDemoteByName(\"name\")");
}
int Script_JoinChannelByName(lua_State* L) {
  return SendNameArg<MSG_JOIN_CHANNEL>(L, "Usage: JoinChannelByName(\"name\")");
}
int Script_LeaveChannelByName(lua_State* L) {
  return SendNameArg<MSG_LEAVE_CHANNEL>(L, "Usage: LeaveChannelByName(\"name\")");
}

// The party requests on a unit, with a player and a non-zero GUID.
uint64_t PartyUnitArg(lua_State* L, const char* usage) {
  // The argument is read first, so a wrong call raises its usage error even when there is no
  // player. The callers treat 0 as nothing to do.
  uint64_t guid = CGScriptEvents::GetUnitGUID(RequireText(L, 1, usage));
  return Player() ? guid : 0;
}

int Script_InviteToParty(lua_State* L) {
  if (uint64_t guid = PartyUnitArg(L, "Usage: InviteToParty(\"unit\")"))
    CGPlayer_C::InviteToParty(guid);
  return 0;
}
int Script_UninviteFromParty(lua_State* L) {
  if (uint64_t guid = PartyUnitArg(L, "Usage: UninviteFromParty(\"unit\")"))
    CGPlayer_C::UninviteFromParty(guid);
  return 0;
}
int Script_PromoteToPartyLeader(lua_State* L) {
  if (uint64_t guid = PartyUnitArg(L, "Usage: PromoteToPartyLeader(\"unit\")"))
    CGPlayer_C::PromoteToPartyLeader(guid);
  return 0;
}
int Script_AcceptGroup(lua_State*) {
  CGPlayer_C::AcceptGroup();
  return 0;
}
int Script_DeclineGroup(lua_State*) {
  CGPlayer_C::DeclineGroup();
  return 0;
}
int Script_AcceptGuild(lua_State*) {
  CGPlayer_C::AcceptGuild();
  return 0;
}
int Script_DeclineGuild(lua_State*) {
  CGPlayer_C::DeclineGuild();
  return 0;
}

// A missing or empty name shows the player an error on screen instead of raising a script error,
// unlike the other guild functions by name.
int Script_GuildInviteByName(lua_State* L) {
  const char* name = TextArg(L, 1);
  if (name && *name)
    SendText(MSG_GUILD_INVITE, name);
  else
    CGGameUI::DisplayError(ERR_COMMAND_NEEDS_TARGET);
  return 0;
}

int Script_GuildSetLeaderByName(lua_State* L) {
  const char* name = RequireText(L, 1, "Usage: GuildSetLeaderByName(\"name\")");
  // An empty name, or "target" in any case, sends the message without a name. YStrCmpI gives 0 for
  // equal texts, so the name is kept only when it differs.
  SendText(MSG_GUILD_LEADER, *name && YStrCmpI(name, "target", SIZE_MAX) ? name : nullptr);
  return 0;
}

int Script_GuildSetMOTD(lua_State* L) {
  const char* text = RequireText(L, 1, "Usage: GuildSetMOTD(\"message\")");
  // An empty text sends the id alone, with no string field at all.
  SendText(MSG_GUILD_MOTD, *text ? text : nullptr);
  return 0;
}

// One argument is the upper bound with a lower bound of 1, so RandomRoll(100) asks for 1 to 100.
// Two arguments are the lower and the upper bound.
int Script_RandomRoll(lua_State* L) {
  static const char usage[] = "Usage: RandomRoll(\"max\") or RandomRoll(\"min\", \"max\")";
  bool              single  = lua_isnoneornil(L, 2);
  int32_t           min = 1, max = 0;
  // The conditional binds more loosely than the ||, so with two arguments a failure of either one
  // raises the usage text.
  if (single ? !ReadInt32(L, 1, &max) : !ReadInt32(L, 1, &min) || !ReadInt32(L, 2, &max))
    FrameScript_Error("%s", usage);
  // Ranges that make no sense are dropped without a message: 0 to 0, a negative lower bound, or an
  // upper below the lower. RandomRoll(0) becomes 1 to 0 and ends here.
  if ((min == 0 && max == 0) || min < 0 || max < min)
    return 0;
  SendTwoInts(MSG_RANDOM_ROLL, min, max);
  return 0;
}

// ---- death ------------------------------------------------------------------------------------------------
int Script_RepopMe(lua_State*) {
  if (CGPlayer_C* player = Player())
    player->RepopMe();
  return 0;
}
// Accepting and declining differ only in the answer passed, 1 or 0.
int Script_AcceptResurrect(lua_State*) {
  CGPlayer_C::ResurrectResponse(1);
  return 0;
}
int Script_DeclineResurrect(lua_State*) {
  CGPlayer_C::ResurrectResponse(0);
  return 0;
}
int Script_HasSoulstone(lua_State* L) {
  CGPlayer_C* player = Player();
  return ReturnBool(L, player && player->FindSoulstone());
}
int Script_UseSoulstone(lua_State*) {
  if (CGPlayer_C* player = Player())
    player->UseSoulstone();
  return 0;
}

// ---- reports ----------------------------------------------------------------------------------------------
struct REPORTKIND {
  const char* submitted;
  const char* failed;
};
// The row number is the report kind passed to SendSystemReport and the KIND of Script_Report, so
// the order of the rows matters.
const REPORTKIND s_reports[] = {{"Bug submitted", "Bug submission failed"},
                                {"Suggestion submitted", "Suggestion submission failed"},
                                {"Note submitted", "Note submission failed"}};

// Without a text nothing is sent and the failure line is shown. The second text is optional and is
// sent as an empty string when missing. The outcome appears as a system line in the chat.
template <uint32_t KIND>
int Script_Report(lua_State* L) {
  const char* text  = TextArg(L, 1);
  const char* extra = TextArg(L, 2);
  bool        sent  = text && ClientServices::SendSystemReport(KIND, text, extra ? extra : "");
  CGChatFrame::AddChatMessage(sent ? s_reports[KIND].submitted : s_reports[KIND].failed, CHAT_TYPE_SYSTEM, nullptr,
                              0, nullptr, nullptr, nullptr);
  return 0;
}

// ---- the table --------------------------------------------------------------------------------------------
struct FUNCTIONROW {
  const char*   name;
  lua_CFunction function;
};

// Makes the script name and the handler's name from one word, so the two cannot drift apart. Rows
// with a shared or template handler are written out in full.
#define ROW(name) {#name, Script_##name}
// Registration, removal and GameScriptFunctionName all walk this table. A row's position is the
// index seen by callers of GameScriptFunctionName, so inserting or moving a row shifts those
// indices. The assertion below ties the number of rows to GAMESCRIPT_FUNCTIONS, and both must
// change together.
const FUNCTIONROW s_functions[] = {
    ROW(FrameXML_Debug),
    ROW(ReloadUI),
    ROW(SetLayoutMode),
    ROW(IsShiftKeyDown),
    ROW(IsControlKeyDown),
    ROW(IsAltKeyDown),
    ROW(Screenshot),
    ROW(GetFramerate),
    ROW(TogglePerformanceDisplay),
    ROW(TogglePerformanceValues),
    ROW(ResetPerformanceValues),
    ROW(GetDebugStats),
    ROW(GetCVar),
    ROW(SetCVar),
    ROW(GetWorldDetail),
    ROW(SetWorldDetail),
    ROW(GetWaterDetail),
    ROW(SetWaterDetail),
    ROW(GetFarclip),
    ROW(SetFarclip),
    ROW(GetTerrainMip),
    ROW(SetTerrainMip),
    ROW(GetDoodadAnim),
    ROW(SetDoodadAnim),
    ROW(GetTexLodBias),
    ROW(SetTexLodBias),
    ROW(GetGamma),
    ROW(SetGamma),
    {"ToggleTris", Script_DoNothing},
    {"TogglePortals", Script_DoNothing},
    {"ToggleCollision", Script_DoNothing},
    {"ToggleCollisionDisplay", Script_DoNothing},
    ROW(TogglePlayerBounds),
    ROW(Logout),
    ROW(Quit),
    ROW(ShowNameplates),
    ROW(HideNameplates),
    ROW(SetCursor),
    ROW(CursorHasItem),
    ROW(CursorHasSpell),
    ROW(CursorHasMoney),
    ROW(EquipCursorItem),
    ROW(DeleteCursorItem),
    ROW(EquipPendingItem),
    ROW(CancelPendingEquip),
    ROW(TargetUnit),
    ROW(TargetUnitsPet),
    ROW(TargetNearestEnemy),
    ROW(TargetLastEnemy),
    ROW(AttackTarget),
    ROW(AssistUnit),
    ROW(AssistByName),
    ROW(FollowUnit),
    ROW(FollowByName),
    ROW(ClearTarget),
    ROW(AutoEquipCursorItem),
    ROW(ToggleSheath),
    ROW(ToggleRun),
    ROW(Jump),
    ROW(GetZoneText),
    ROW(GetSubZoneText),
    ROW(GetMinimapZoneText),
    ROW(InitiateTrade),
    ROW(NotifyInspect),
    ROW(InviteToParty),
    ROW(InviteByName),
    ROW(UninviteFromParty),
    ROW(UninviteByName),
    ROW(PromoteToPartyLeader),
    ROW(PromoteByName),
    {"RequestTimePlayed", Script_SendId<MSG_PLAYED_TIME>},
    ROW(RepopMe),
    ROW(AcceptResurrect),
    ROW(DeclineResurrect),
    ROW(BeginTrade),
    ROW(CancelTrade),
    ROW(AcceptGroup),
    ROW(DeclineGroup),
    ROW(AcceptGuild),
    ROW(DeclineGuild),
    ROW(CancelLogout),
    ROW(ForceLogout),
    ROW(ForceQuit),
    {"ReportBug", Script_Report<0>},
    {"ReportSuggestion", Script_Report<1>},
    {"ReportNote", Script_Report<2>},
    ROW(GetCursorMoney),
    ROW(DropCursorMoney),
    ROW(PickupPlayerMoney),
    ROW(HideSellCursor),
    ROW(HasSoulstone),
    ROW(UseSoulstone),
    ROW(JoinChannelByName),
    ROW(LeaveChannelByName),
    ROW(GuildInviteByName),
    ROW(GuildUninviteByName),
    ROW(GuildPromoteByName),
    ROW(GuildDemoteByName),
    ROW(GuildSetLeaderByName),
    ROW(GuildSetMOTD),
    {"GuildLeave", Script_SendId<MSG_GUILD_LEAVE>},
    {"GuildDisband", Script_SendId<MSG_GUILD_DISBAND>},
    {"GuildInfo", Script_SendId<MSG_GUILD_INFO>},
    {"GuildRoster", Script_SendId<MSG_GUILD_ROSTER>},
    ROW(GetScreenWidth),
    ROW(GetScreenHeight),
    {"PVPPort", Script_SendId<MSG_PVP_PORT>},
    ROW(GetDamageBonusStat),
    ROW(GetReleaseTimeRemaining),
    {"GetBindZone", Script_SendId<MSG_BINDER_ZONE>},
    ROW(SplitMoney),
    ROW(GetDate),
    ROW(GetBuildVersion),
    ROW(GetCurrentPosition),
    ROW(GetCursorPosition),
    ROW(GetNetStats),
    ROW(SitOrStand),
    ROW(StopCinematic),
    ROW(RunScript),
    ROW(CheckInteractDistance),
    ROW(GetScreenResolutions),
    ROW(GetCurrentResolution),
    ROW(SetScreenResolution),
    ROW(Stuck),
    ROW(RandomRoll),
    {"OpeningCinematic", Script_SendId<MSG_OPENING_CINEMATIC>},
};
#undef ROW
static_assert(sizeof s_functions / sizeof s_functions[0] == GAMESCRIPT_FUNCTIONS, "one row per game function");

}  // namespace

void GameScriptRegisterFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_RegisterFunction(row.name, row.function);
}

// Removes a name only while it still refers to the function registered here, so a script that has
// put its own function under that name keeps it. Without a script context nothing is done.
void GameScriptUnregisterFunctions() {
  lua_State* L = FrameScript_GetContext();
  for (const FUNCTIONROW& row : s_functions) {
    if (!L)
      break;
    lua_getglobal(L, row.name);
    bool ours = lua_tocfunction(L, -1) == row.function;
    // Popped before the removal and on both paths, so each row leaves the stack as it found it.
    lua_pop(L, 1);
    if (ours)
      FrameScript_UnregisterFunction(row.name);
  }
}

// Null past the end, so a caller can count up until it gets null.
const char* GameScriptFunctionName(uint32_t index) {
  return index < GAMESCRIPT_FUNCTIONS ? s_functions[index].name : nullptr;
}

// Reads one to three numbers separated by white space and adds them up in copper. Reading stops at
// the first character that fits neither, and the rest is ignored: "5x" is 5 copper. Leading white
// space or an empty text fails, since no number is found. On failure the output is left untouched.
bool GameScriptParseMoney(const char* text, uint32_t* copper) {
  uint64_t counts[3];
  uint32_t read = 0;
  const char* p = text;
  while (read < 3 && isdigit((unsigned char)*p)) {
    uint64_t value  = 0;
    uint32_t digits = 0;
    for (; isdigit((unsigned char)*p); ++p) {
      // The limit on digits keeps a number far below the 64-bit range. Leading zeros count as
      // digits.
      if (++digits > MONEY_DIGITS_MAX)
        return false;
      value = value * 10 + (uint64_t)(*p - '0');
    }
    counts[read++] = value;
    while (isspace((unsigned char)*p))
      ++p;
  }
  if (!read)
    return false;
  // The last number read is copper, the one before silver, the first of three gold.
  static const int32_t s_coin[3] = {2, 1, 0};
  uint64_t total = 0;
  // The numbers are aligned to the end of the coin table. With two, "2 3", the indices into s_coin
  // are 1 and 2, so 2 is silver and 3 is copper; a single number uses only index 2.
  for (uint32_t i = 0; i < read; ++i)
    total += counts[i] * LootGetDenominationValue(s_coin[3 - read + i]);
  // The sum is kept in 64 bits so that a total past the 32-bit result is refused instead of
  // wrapping to a small amount.
  if (total > UINT32_MAX)
    return false;
  *copper = (uint32_t)total;
  return true;
}
