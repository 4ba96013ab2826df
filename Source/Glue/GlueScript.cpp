// The glue script functions of the login and realm screens and the status dialog. Script errors
// leave through a long jump: nothing with a destructor lives across FrameScript_Error.
#include "Glue/CGlueMgr.h"
#include "Glue/GlueScriptInt.h"

#include "FrameScript/FrameScript.h"
#include "Os/OSSystem.h"
#include "QorServices/ClientServices.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "YReg.h"
#include "YStr.h"

#include <climits>
#include <cmath>
#include <cstdio>

// ---- helpers shared by the glue's script functions -------------------------------------------------
int32_t GlueScriptNumber(lua_State* L, int arg) {
  double n = lua_tonumber(L, arg);
  // This test has to come first: NaN fails both comparisons below and would reach the cast, which
  // is undefined for it. Infinities also end here as 0 instead of being clamped.
  if (!std::isfinite(n))
    return 0;
  if (n >= (double)INT32_MAX)
    return INT32_MAX;
  if (n <= (double)INT32_MIN)
    return INT32_MIN;
  return (int32_t)n;   // truncated toward zero
}

int32_t GlueScriptIndex(lua_State* L, int arg) {
  int32_t n = GlueScriptNumber(L, arg);
  // Subtracting 1 from INT32_MIN would overflow, so it is passed through. Script index 3 gives 2,
  // while 0 or NaN gives -1, which callers treat as out of range.
  return n == INT32_MIN ? INT32_MIN : n - 1;
}

// Lua counts the number 0 as true, so false has to be pushed as nil for a plain script condition
// to work.
void GlueScriptPushFlag(lua_State* L, bool flag) {
  if (flag)
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
}

namespace {

// Turns a missing text into an empty string, so callers can pass the result on without a null
// test.
const char* Text(const char* token) {
  const char* text = FrameScript_GetText(token, -1, 0);
  return text ? text : "";
}

// Browsers are started only for web addresses; the platform refuses the rest and says why.
void OpenUrl(const char* url) {
  if (!OsOpenUrl(url))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "URL refused: %.200s", url);
}

int GetBuildInfo(lua_State* L) {
  lua_pushstring(L, Text("ALPHA_BUILD"));
  lua_pushstring(L, Text("ASSERTIONS_ENABLED_BUILD"));
  lua_pushstring(L, "5.3");
  lua_pushstring(L, "3368");
  lua_pushstring(L, "Dec 11 2003");
  return 5;
}

int SetCurrentScreen(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetCurrentScreen(\"screen\")");
  CGlueMgr::SetCurrentScreen(lua_tostring(L, 1));
  // The script call returns only after the pending file reads have finished, including those the
  // screen change started.
  AsyncFileReadWaitAll();
  return 0;
}

int QuitGame(lua_State*) {
  CGlueMgr::QuitGame();
  return 0;
}

int PlayGlueMusic(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: PlayGlueMusic(\"filename\")");
  SoundInterfacePlayGlueMusic(lua_tostring(L, 1));
  return 0;
}

int LaunchURL(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: LaunchURL(\"URL\")");
  OpenUrl(lua_tostring(L, 1));
  return 0;
}

int LaunchAccountCreate(lua_State*) {
  OpenUrl(Text("ACCOUNT_CREATE_URL"));
  return 0;
}

int GetLastAccountName(lua_State* L) {
  char name[GLUE_NAME_CHARS] = "";
  // The buffer is emptied again on failure, so the script gets an empty string whatever the read
  // left there. This is the AccountName value, separate from the LastAccount value that character
  // selection compares.
  if (!YRegLoadString(GLUE_REG_KEY, "AccountName", 0, name, sizeof name))
    name[0] = 0;
  lua_pushstring(L, name);
  return 1;
}

// The two arguments are only checked: the account is the launcher's, and no password goes on.
int DefaultServerLogin(lua_State* L) {
  if (!lua_isstring(L, 1) || !lua_isstring(L, 2))
    FrameScript_Error("Usage: DefaultServerLogin(\"accountName\", \"password\")");
  CGlueMgr::DefaultServerLogin();
  return 0;
}

int StatusDialogClick(lua_State*) {
  CGlueMgr::StatusDialogClick();
  return 0;
}

int GetServerName(lua_State* L) {
  const char* name = ClientServices::GetRealmName();
  lua_pushstring(L, name ? name : "");
  return 1;
}

int DisconnectFromServer(lua_State*) {
  // Does nothing without a connection. Otherwise the manager is told of the request before the
  // service drops the connection, and that order should be kept.
  if (!CGlueMgr::Services().IsConnected())
    return 0;
  CGlueMgr::RequestDisconnect();
  CGlueMgr::Services().DisconnectFromServer();
  return 0;
}

int IsConnectedToServer(lua_State* L) {
  GlueScriptPushFlag(L, CGlueMgr::Services().IsConnected());
  return 1;
}

int GetRealmList(lua_State*) {
  CGlueMgr::GetRealmList();
  return 0;
}

int GetNumRealms(lua_State* L) {
  lua_pushnumber(L, CGlueMgr::Services().GetNumRealms());
  return 1;
}

// The sign is tested before the cast, since -1 as unsigned would be a huge index. Null means there
// is no such realm: GetRealmInfo answers that with nil, 0, nil, while ChangeRealm raises a script
// error.
const REALM_INFO* Realm(int32_t index) {
  if (index < 0 || (uint32_t)index >= CGlueMgr::Services().GetNumRealms())
    return nullptr;
  return CGlueMgr::Services().GetRealmInfo((uint32_t)index);
}

int GetRealmInfo(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetRealmInfo(index)");
  const REALM_INFO* realm = Realm(GlueScriptIndex(L, 1));
  if (!realm) {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    return 3;
  }
  const char* current = ClientServices::GetRealmName();
  lua_pushstring(L, realm->name);
  lua_pushnumber(L, realm->value);
  // The comparison returns 0 for equal names, hence the negation. The current realm gets 1; the
  // others get nil, as does every realm when no current name is known.
  GlueScriptPushFlag(L, current && !YStrCmpI(realm->name, current, REALM_NAME_CHARS));
  return 3;
}

int ChangeRealm(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: ChangeRealm(index)");
  const REALM_INFO* realm = Realm(GlueScriptIndex(L, 1));
  if (!realm)
    FrameScript_Error("Bad realm index in ChangeRealm");
  const char* address = CGlueMgr::Services().GetRealmAddress();
  // Choosing the realm already in use changes nothing. Addresses are compared here, not names, and
  // with no current address the change goes ahead.
  if (address && !YStrCmpI(realm->address, address, REALM_ADDRESS_CHARS))
    return 0;
  CGlueMgr::ChangeRealm(realm);
  return 0;
}

int EnterWorld(lua_State*) {
  CGlueMgr::EnterWorld();
  return 0;
}

const GLUESCRIPTFUNCTION s_functions[] = {
  {"GetBuildInfo", GetBuildInfo},
  {"SetCurrentScreen", SetCurrentScreen},
  {"QuitGame", QuitGame},
  {"PlayGlueMusic", PlayGlueMusic},
  {"LaunchURL", LaunchURL},
  {"LaunchAccountCreate", LaunchAccountCreate},
  {"GetLastAccountName", GetLastAccountName},
  {"DefaultServerLogin", DefaultServerLogin},
  {"StatusDialogClick", StatusDialogClick},
  {"GetServerName", GetServerName},
  {"DisconnectFromServer", DisconnectFromServer},
  {"IsConnectedToServer", IsConnectedToServer},
  {"GetRealmList", GetRealmList},
  {"GetNumRealms", GetNumRealms},
  {"GetRealmInfo", GetRealmInfo},
  {"ChangeRealm", ChangeRealm},
  {"EnterWorld", EnterWorld},
};
// Fails the build if the table changes without this count.
static_assert(sizeof s_functions / sizeof s_functions[0] == 17);

}  // namespace

void GlueScriptRegisterTable(const GLUESCRIPTFUNCTION* functions, size_t count) {
  for (size_t i = 0; i < count; ++i)
    FrameScript_RegisterFunction(functions[i].name, functions[i].function);
}

// Only the names are used, so the same table must be passed as at registration or some globals
// would stay set.
void GlueScriptUnregisterTable(const GLUESCRIPTFUNCTION* functions, size_t count) {
  for (size_t i = 0; i < count; ++i)
    FrameScript_UnregisterFunction(functions[i].name);
}

// Both calls take the count from the table itself, so a new entry is registered and removed
// without further changes here.
void GlueScriptRegister()   { GlueScriptRegisterTable(s_functions, sizeof s_functions / sizeof s_functions[0]); }
void GlueScriptUnregister() { GlueScriptUnregisterTable(s_functions, sizeof s_functions / sizeof s_functions[0]); }
