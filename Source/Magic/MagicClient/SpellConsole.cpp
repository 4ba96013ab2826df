// The spell console commands and the targeting script functions.
#include "Magic/MagicClient/SpellConsole.h"

#include "Magic/MagicClient/Spell_C.h"
#include "Magic/MagicClient/SpellCastInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellFailure.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGScriptEvents.h"
#include "YStr.h"

#include <cstring>

namespace {

// Characters without the terminator; the buffer in Spell_C_ConsoleUseSkill is one larger.
constexpr size_t USESKILL_NAME_CHARS = 1022;

// Plain comparisons accept a negative char, which the standard isdigit does not, and do not depend
// on the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Steps over one leading number and the blanks behind it: "300 Swords" gives "Swords". It cannot
// pass the end of the text, because neither test accepts the terminator.
const char* SkipDigitsAndSpace(const char* p) {
  while (IsDigit(*p))
    ++p;
  while (IsSpace(*p))
    ++p;
  return p;
}

void Send(CDataStore& msg) {
  // The store has to be finalised after the last Put and before it is sent, so callers add nothing
  // more.
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

void SendPair(uint32_t msgId, int32_t a, int32_t b) {
  CDataStore msg;
  msg.Put(msgId).Put(a).Put(b);
  Send(msg);
}

void SendGuid(uint32_t msgId, uint64_t guid) {
  CDataStore msg;
  msg.Put(msgId).Put(guid);
  Send(msg);
}

// Replaces a null argument, so that the commands can read the first character without a test.
const char* Text(const char* arguments) { return arguments ? arguments : ""; }

struct SPELLCOMMAND {
  const char*        name;
  uint32_t           category;
  const char*        help;
  COMMANDHANDLERPROC handler;
};
// Registration and unregistration both walk this table, so a command added as a row is covered by
// the two of them.
const SPELLCOMMAND s_commands[] = {
    {"cast", CATEGORY_GAME, "Cast spell <spellname", Spell_C_ConsoleCast},
    {"learn", CATEGORY_DEBUG, "Learn a spell (or -1 for all spells)", Spell_C_ConsoleLearn},
    {"cooldown", CATEGORY_DEBUG, "Toggle cooldowns", Spell_C_ConsoleCooldown},
    {"cooldownPet", CATEGORY_DEBUG, "Toggle cooldowns for your pet", Spell_C_ConsoleCooldownPet},
    {"useskill", CATEGORY_DEBUG, "Simulate usage of a spell without actually casting, to test skill rank-ups",
     Spell_C_ConsoleUseSkill},
    {"setskill", CATEGORY_DEBUG, "Set skill to a specific level", Spell_C_ConsoleSetSkill},
    {"cancelaura", CATEGORY_GAME, "Cancel an aura given the aura's index (not spell ID)", Spell_C_ConsoleCancelAura},
    {"spellstring", CATEGORY_GAME, "specify a spell string. Eventually there will be an editbox.",
     Spell_C_ConsoleSpellString},
};

// ---- script functions --------------------------------------------------------------------------
void PushFlag(lua_State* L, bool on) {
  // Scripts get 1 or nil, which Lua tests as true and false.
  if (on)
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
}

int Script_SpellIsTargeting(lua_State* L) {
  PushFlag(L, Spell_C_IsTargeting() != 0);
  return 1;
}

int Script_SpellCanTargetUnit(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING)
    FrameScript_Error("Usage: SpellCanTargetUnit(\"unit\")");
  uint64_t guid = CGScriptEvents::GetUnitGUID(lua_tostring(L, 1));
  // A GUID of 0 answers nil without asking Spell_C_CanTargetObject.
  PushFlag(L, guid && Spell_C_CanTargetObject(guid, 1));
  return 1;
}

int Script_SpellTargetUnit(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING)
    FrameScript_Error("Usage: SpellTargetUnit(\"unit\")");
  // A unit name that gives no GUID is passed over without an error, and the script gets no return
  // value either way.
  if (uint64_t guid = CGScriptEvents::GetUnitGUID(lua_tostring(L, 1)))
    Spell_C_TargetObject(SpellObject(guid));
  return 0;
}

int Script_SpellStopTargeting(lua_State* L) {
  // Has to be read before the cancel, or the script would be told the state after it.
  bool wasTargeting = Spell_C_IsTargeting() != 0;
  Spell_C_CancelTargeting();
  PushFlag(L, wasTargeting);
  return 1;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};
const SCRIPTFUNCTION s_scriptFunctions[] = {
    {"SpellIsTargeting", Script_SpellIsTargeting},
    {"SpellCanTargetUnit", Script_SpellCanTargetUnit},
    {"SpellTargetUnit", Script_SpellTargetUnit},
    {"SpellStopTargeting", Script_SpellStopTargeting},
};

}  // namespace

// ---- registration ------------------------------------------------------------------------------
void Spell_C_RegisterConsoleCommands() {
  for (const SPELLCOMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, c.category, c.help);
}

void Spell_C_UnregisterConsoleCommands() {
  for (const SPELLCOMMAND& c : s_commands)
    ConsoleCommandUnregister(c.name);
}

void Spell_C_RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void Spell_C_UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_UnregisterFunction(f.name);
}

// ---- lookups -----------------------------------------------------------------------------------
int32_t Spell_C_FindSpellByName(const char* name) {
  name = Text(name);
  if (*name) {
    // Walks the table in index order and takes the first match, so of several rows that share a
    // name only the lowest index can be reached this way. A null or empty name skips the walk and
    // ends in the message and -1.
    for (int32_t i = 0, n = g_spellDB.GetNumRecords(); i < n; ++i) {
      const SpellRec* row  = g_spellDB.GetRecordByIndex(i);
      const char*     text = row->m_Name.Get();
      if (text && !YStrCmpI(text, name, YSTR_NOBOUND))
        return row->m_ID;
    }
  }
  ConsolePrintf("Unknown Spell '%s'", CONSOLE_COLOR_DEFAULT, name);
  return -1;
}

// ---- commands ----------------------------------------------------------------------------------
int Spell_C_ConsoleCast(const char*, const char* arguments) {
  const char* text = Text(arguments);
  // The word none cancels the current spell and is never looked up as a name.
  if (!YStrCmpI(text, "none", YSTR_NOBOUND))
    Spell_C_CancelSpell(1, 1, SPELL_FAILED_ERROR);
  else
    Spell_C_CastSpell(Spell_C_FindSpellByName(text), nullptr);
  return 1;
}

int Spell_C_ConsoleLearn(const char*, const char* arguments) {
  const char* text = Text(arguments);
  int32_t     spell;
  // A leading digit makes the text an ID, so a spell whose name starts with a digit has to be
  // given by its ID.
  if (IsDigit(*text)) {
    spell = YStrToInt(text);
  } else if (!YStrCmpI(text, "all", YSTR_NOBOUND)) {
    ConsolePrintf("meh.", CONSOLE_COLOR_DEFAULT);
    return 1;
  } else {
    spell = Spell_C_FindSpellByName(text);
  }
  // Holds back both the -1 of a failed lookup, which has already printed its message, and an ID of
  // 0.
  if (spell > 0)
    SpellSendId(CMSG_LEARN_SPELL, spell);
  return 1;
}

int Spell_C_ConsoleCooldown(const char*, const char*) {
  SendGuid(CMSG_COOLDOWN_CHEAT, ClntObjMgrGetActivePlayer());
  return 1;
}

int Spell_C_ConsoleCooldownPet(const char*, const char*) {
  // The same message as for the player; only the GUID tells whose cooldowns are meant.
  SendGuid(CMSG_COOLDOWN_CHEAT, CGPetInfo::GetPetGUID());
  return 1;
}

int Spell_C_ConsoleUseSkill(const char*, const char* arguments) {
  const char* text = Text(arguments);
  int32_t     spell;
  const char* count;
  // "133 5" gives spell 133 and leaves `count` at "5".
  if (IsDigit(*text)) {
    spell = YStrToInt(text);
    count = SkipDigitsAndSpace(text);
  } else {
    // The name runs to the first digit, less the blank before the count.
    count = text;
    while (*count && !IsDigit(*count))
      ++count;
    // In "Fireball 5" the digit is at index 9, so 9 - 1 = 8 characters are copied, which is
    // "Fireball".
    size_t length = (size_t)(count - text);
    // The test keeps the unsigned length from wrapping round when the text is empty or null.
    length        = length ? length - 1 : 0;
    if (length > USESKILL_NAME_CHARS)
      length = USESKILL_NAME_CHARS;
    char name[USESKILL_NAME_CHARS + 1];
    std::memcpy(name, text, length);
    name[length] = 0;
    spell        = length ? Spell_C_FindSpellByName(name) : -1;
  }
  if (spell < 0) {
    ConsolePrintf("Unknown spell %s", CONSOLE_COLOR_DEFAULT, text);
    return 1;
  }
  SendPair(CMSG_USE_SKILL_CHEAT, spell, YStrToInt(count));
  return 1;
}

int Spell_C_ConsoleSetSkill(const char*, const char* arguments) {
  const char* text = Text(arguments);
  if (IsDigit(*text)) {
    // The level comes first and the skill name after it: "300 Sw" asks for level 300 in the first
    // skill line whose name starts with "Sw".
    int32_t     level  = YStrToInt(text);
    const char* prefix = SkipDigitsAndSpace(text);
    size_t      length = std::strlen(prefix);
    // An empty prefix would match any name, so the row count is then taken as 0 and the usage text
    // is printed.
    for (int32_t i = 0, n = length ? g_skillLineDB.GetNumRecords() : 0; i < n; ++i) {
      const SkillLineRec* row  = g_skillLineDB.GetRecordByIndex(i);
      const char*         name = row->m_Name[0];
      if (!name || YStrCmpI(name, prefix, length))
        continue;
      // The first match decides: if its ID is 0 the search ends as well, and the usage text
      // follows.
      if (row->m_ID) {
        SendPair(CMSG_SET_SKILL_CHEAT, row->m_ID, level);
        return 1;
      }
      break;
    }
  }
  ConsolePrintf("%s", CONSOLE_COLOR_DEFAULT, SPELL_SETSKILL_USAGE);
  return 1;
}

int Spell_C_ConsoleCancelAura(const char*, const char* arguments) {
  SpellSendId(CMSG_CANCEL_AURA, YStrToInt(Text(arguments)));
  return 1;
}

int Spell_C_ConsoleSpellString(const char*, const char* arguments) {
  const char* text = Text(arguments);
  if (!*text)
    return 1;
  // Stored before the targeting test, so a text can also be given while no spell is waiting for
  // one.
  Spell_C_SetSpellString(text);
  if (!Spell_C_IsTargeting() || !(s_targetingFlags & TARGET_FLAG_STRING))
    return 1;
  s_pendingCast.SetTargetString(Spell_C_GetSpellString());
  // The string flag moves from the wanted targets to the filled ones. Wanted flags of 0x2002
  // become 0x0002 and the cast goes on waiting for its unit; 0x2000 becomes 0 and the cast is sent
  // below.
  s_targetingFlags &= (uint16_t)~TARGET_FLAG_STRING;
  s_pendingCast.m_targetFlags |= TARGET_FLAG_STRING;
  // The stored text is replaced only after SetTargetString has copied it into the pending cast.
  Spell_C_SetSpellString("");
  SpellRefreshButtons();
  if (!s_targetingFlags)
    Spell_C_SendCast(&s_pendingCast);
  return 1;
}
