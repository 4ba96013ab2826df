// The guild registrar's and the tabard creation window's script functions: they act through the
// active player.
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGTabardFrame.h"

#include "DB/QorClientDB.h"
#include "FrameScript/FrameScript.h"
#include "Game/ValidateName.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/Petition.h"
#include "Ui/CGGameUI.h"
#include "Ui/GameUIHooks.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

namespace {

// These ids go to CGGameUI::DisplayError. None of them is 0, which NameError keeps for results
// that have no message.
constexpr uint32_t GERR_NOT_ENOUGH_MONEY           = 32;
constexpr uint32_t GERR_ALREADY_IN_GUILD           = 75;
constexpr uint32_t GERR_GUILD_NAME_INVALID         = 104;
constexpr uint32_t GERR_GUILD_ENTER_NAME           = 106;
constexpr uint32_t GERR_GUILD_NAME_TOO_SHORT       = 107;
constexpr uint32_t GERR_GUILD_NAME_MIXED_LANGUAGES = 108;
constexpr uint32_t GERR_GUILD_NAME_PROFANE         = 109;
constexpr uint32_t GERR_GUILD_NAME_RESERVED        = 110;
// An index for UnitWord, not an error id like the constants above it; Buy compares the word there
// with the charter's cost.
constexpr uint32_t UF_COINAGE                      = 49;

// Null when no player is active, when the GUID finds no object, or when the object is not a
// player. The type test is what makes the downcast valid, and callers must test the result.
CGPlayer_C* ActivePlayer() {
  uint64_t    guid   = GameUIHooks().ActivePlayer();
  CGObject_C* object = guid ? GameUIHooks().ObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

// The game error of a name check's result; 0 for none.
uint32_t NameError(int result) {
  switch (result) {
  case VALIDATENAME_NO_NAME:           return GERR_GUILD_ENTER_NAME;
  case VALIDATENAME_TOO_SHORT:         return GERR_GUILD_NAME_TOO_SHORT;
  // Four different results share one general message.
  case VALIDATENAME_STARTS_WITH_GRAVE:
  case VALIDATENAME_TWO_GRAVES:
  case VALIDATENAME_INVALID_CHARACTER:
  case VALIDATENAME_FAILURE:           return GERR_GUILD_NAME_INVALID;
  case VALIDATENAME_MIXED_LANGUAGES:   return GERR_GUILD_NAME_MIXED_LANGUAGES;
  case VALIDATENAME_PROFANE:           return GERR_GUILD_NAME_PROFANE;
  case VALIDATENAME_RESERVED:          return GERR_GUILD_NAME_RESERVED;
  // Success ends here too, as does a result without a case of its own.
  default:                             return 0;
  }
}

// Expects a name that has already passed ValidateGuildName. It returns nothing, so a refusal shows
// only as a displayed error.
void Buy(const char* name) {
  uint64_t    registrar = CGGuildRegistrarFrame::GetRegistrarGUID();
  CGPlayer_C* player    = ActivePlayer();
  // The first character is read at once, so name must not be null. An empty name, a zero registrar
  // GUID or a missing player ends the purchase without a message.
  if (!*name || !registrar || !player)
    return;
  const uint32_t* entry = CGGuildRegistrarFrame::GetCharterEntry();
  // Membership is tested before money, so a guild member who is also short of money sees only the
  // guild error.
  if (player->PlayerWord(PF_GUILDID)) {
    CGGameUI::DisplayError(GERR_ALREADY_IN_GUILD);
    return;
  }
  // Having exactly the cost is enough: with a cost of 1000, 1000 passes and 999 is refused.
  if (player->UnitWord(UF_COINAGE) < entry[GUILD_CHARTER_COST]) {
    CGGameUI::DisplayError(GERR_NOT_ENOUGH_MONEY);
    return;
  }
  CGPetition request;
  YStrCopy(request.m_title, name, sizeof request.m_title);
  // The request names the same charter record whose cost was just checked.
  request.m_value18 = entry[GUILD_CHARTER_ENTRY];
  player->BuyGuildCharter(registrar, request);
}

// ---- registrar -------------------------------------------------------------------------------
int Script_CloseGuildRegistrar(lua_State*) {
  CGGuildRegistrarFrame::Close();
  return 0;
}

int Script_GetGuildCharterCost(lua_State* L) {
  lua_pushnumber(L, CGGuildRegistrarFrame::GetCharterEntry()[GUILD_CHARTER_COST]);
  return 1;
}

int Script_BuyGuildCharter(lua_State* L) {
  // lua_isstring also accepts numbers, so BuyGuildCharter(123) goes on to be checked as the name
  // "123".
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: BuyGuildCharter(guildName)");
  const char* name   = lua_tostring(L, 1);
  int         result = ValidateGuildName(g_localeIndex, name);
  if (result != VALIDATENAME_SUCCESS) {
    // A result that maps to 0 shows no message, but the script still gets nil.
    if (uint32_t error = NameError(result))
      CGGameUI::DisplayError(error);
    lua_pushnil(L);
    return 1;
  }
  Buy(name);
  // 1 tells the script that the name was accepted; it does not report whether Buy went on to send
  // the request.
  lua_pushnumber(L, 1);
  return 1;
}

int Script_TurnInGuildCharter(lua_State*) {
  if (CGPlayer_C* player = ActivePlayer())
    player->TurnInGuildCharter();
  return 0;
}

int Script_GetTabardInfo(lua_State*) {
  // The registrar's GUID is read before Close, while the window still stands. Close runs even when
  // there is no active player.
  if (CGPlayer_C* player = ActivePlayer())
    player->RequestTabardDesigner(CGGuildRegistrarFrame::GetRegistrarGUID());
  CGGuildRegistrarFrame::Close();
  return 0;
}

// ---- tabard creation -------------------------------------------------------------------------
int Script_CloseTabardCreation(lua_State*) {
  CGTabardFrame::Close();
  return 0;
}

int Script_GetTabardCreationCost(lua_State* L) {
  lua_pushnumber(L, TABARD_CREATION_COST);
  return 1;
}

int Script_TabardFrameClosed(lua_State*) {
  CGTabardFrame::Forget();
  return 0;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};
// Registration and removal both walk this table, so a new row is enough to add a script function
// to both.
const SCRIPTFUNCTION s_functions[] = {
    {"CloseGuildRegistrar", Script_CloseGuildRegistrar},
    {"GetGuildCharterCost", Script_GetGuildCharterCost},
    {"BuyGuildCharter", Script_BuyGuildCharter},
    {"TurnInGuildCharter", Script_TurnInGuildCharter},
    {"GetTabardInfo", Script_GetTabardInfo},
    {"CloseTabardCreation", Script_CloseTabardCreation},
    {"GetTabardCreationCost", Script_GetTabardCreationCost},
    {"TabardFrameClosed", Script_TabardFrameClosed},
};

}  // namespace

// Registers the tabard functions as well, since they share the table.
void CGGuildRegistrarFrame::RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void CGGuildRegistrarFrame::UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_UnregisterFunction(f.name);
}
