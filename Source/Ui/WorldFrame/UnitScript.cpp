/*
 * Gives the interface's Lua scripts their clock, unit, player and party functions, and connects
 * the party frame to the world's messages. A unit function usually turns its token into a UNITARG:
 * the unit object when it is in view, otherwise the party's record of it, otherwise just a GUID;
 * the answer is then read from the best source present, with zero, nil or false as fallback. Names
 * that are not cached are asked for, and the reply refreshes the unit's name or portrait. The
 * script functions return the number of values they pushed. The tables near the end bind the Lua
 * names, and the same tables serve registering and unregistering.
 */
#include "Ui/UnitScript.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Frame/CSimpleTexture.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML_Util.h"
#include "Game/GameClient/GameTime_C.h"
#include "Game/GameTime.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Os/Time.h"
#include "QorServices/ClientServices.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPortraitButton.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/PartyFrame.h"
#include "Ui/ScriptArgs.h"
#include "YStr.h"

namespace {

// ---- constants ------------------------------------------------------------------------------------------
constexpr uint32_t TYPEMASK_ITEM       = 0x02;
constexpr uint32_t TYPEMASK_UNIT       = 0x08;
constexpr uint32_t TYPEMASK_PLAYER     = 0x10;
constexpr uint32_t TYPEMASK_GAMEOBJECT = 0x20;

// Unit section words.
constexpr uint32_t UFW_COMBO_TARGET    = 12;
constexpr uint32_t UFW_POWER1          = 17;
constexpr uint32_t UFW_MAXPOWER1       = 22;
constexpr uint32_t UFW_STAT0           = 29;
constexpr uint32_t UFW_BASESTAT0       = 34;
constexpr uint32_t UFW_COINAGE         = 49;
constexpr uint32_t UFW_MOD_DAMAGE_DONE = 114;
constexpr uint32_t UFW_DAMAGE          = 147;
constexpr uint32_t UFW_BYTES_2         = 176;
// Player section words.
constexpr uint32_t PFW_XP              = 148;
constexpr uint32_t PFW_NEXT_LEVEL_XP   = 149;
constexpr uint32_t PFW_CHARACTER_POINTS1 = 439;
constexpr uint32_t PFW_CHARACTER_POINTS2 = 440;

constexpr uint32_t UNIT_FLAG_PLUSMOB   = 0x40;
constexpr uint32_t UNIT_FLAG_DEAD_LOOK = 0x4000;   // shown dead: no health
constexpr uint32_t UNIT_FLAG_NO_CONTROL = 0x100000;
constexpr uint32_t NUM_POWER_TYPES     = 4;
constexpr uint32_t INVSLOT_OFFHAND     = 16;
constexpr int32_t  ITEMCLASS_WEAPON    = 2;
constexpr uint32_t NUM_RESISTANCES     = 6;
constexpr uint32_t NUM_STATS           = 5;

// ---- tokens and units -----------------------------------------------------------------------------------
// The token at index; a non-text raises usage, or gives "" when usage is null.
const char* Token(lua_State* L, int index, const char* usage) {
  // The type is tested strictly, so a number is refused although Lua could convert it to text.
  // Code after a raised error counts on control not coming back; the empty string is for callers
  // that pass no usage.
  if (lua_type(L, index) != LUA_TSTRING) {
    if (usage)
      FrameScript_Error("%s", usage);
    return "";
  }
  return lua_tostring(L, index);
}

CGUnit_C* AsUnit(CGObject_C* object) {
  // The type mask justifies the static_cast: it is a set of bits, and an object without the unit
  // bit, like a null one, gives null. AsPlayer works the same way with its own bit.
  return object && (object->GetTypeMask() & TYPEMASK_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}
CGPlayer_C* AsPlayer(CGObject_C* object) {
  return object && (object->GetTypeMask() & TYPEMASK_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

// The parts of a resolved token. At most one of unit and record is set, and both are null for a
// GUID that is neither in view nor in the party's records, so readers test unit, then record, then
// fall back.
struct UNITARG {
  uint64_t                 guid;
  CGUnit_C*                unit;     // in view
  const CGPartyMemberInfo* record;   // out of view: the party's record
};

UNITARG Unit(lua_State* L, int index, const char* usage) {
  const char* token = Token(L, index, usage);
  UNITARG     u     = {};
  // A unit in view names its own GUID; only a token without one is resolved again.
  u.unit = AsUnit(CGScriptEvents::GetUnitObject(token));
  if (u.unit) {
    u.guid = u.unit->GetGUID();
    return u;
  }
  u.guid   = CGScriptEvents::GetUnitGUID(token);
  u.record = CGPartyFrame::GetPartyMemberInfo(u.guid);
  return u;
}

// Byte k of a packed unit or player word, counted from the low end: byte 1 of 0x00030801 is 8.
uint32_t Byte(uint32_t word, uint32_t k) { return word >> (8 * k) & 0xFF; }

// Raw power divided by this is what scripts see. It is never 0: an unknown type or a scale of 0
// gives 1, so Power can divide without a test.
uint32_t PowerDivisor(uint32_t powerType) {
  if (powerType >= NUM_POWER_TYPES)
    return 1;
  uint32_t scale = Spell_C_GetPowerDisplayScale((int32_t)powerType);
  return scale ? scale : 1;
}

const char* RaceName(uint32_t id) {
  const ChrRacesRec* r = g_chrRacesDB.GetRecord((int32_t)id);
  return r ? r->m_Name.Get() : nullptr;
}
const char* ClassName(uint32_t id) {
  const ChrClassesRec* r = g_chrClassesDB.GetRecord((int32_t)id);
  return r ? r->m_Name.Get() : nullptr;
}

void PushText(lua_State* L, const char* text) {
  if (text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
}

// Keeps the number of results fixed when there is no unit to read, so scripts that unpack several
// values get zeros rather than nil.
void PushZeros(lua_State* L, int count) {
  for (int i = 0; i < count; ++i)
    lua_pushnumber(L, 0);
}

// The reply to the request Script_UnitName makes for a name that was not cached. A failed reply is
// dropped, leaving the name empty until a script asks again.
void OnNameArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  if (found && guid)
    CGGameUI::UpdateUnitName(*guid);
}
// The portrait's counterpart, asked for by Script_SetPortraitTexture. It is a separate function so
// that withdrawing one kind of request leaves the other waiting.
void OnPortraitNameArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  if (found && guid)
    CGGameUI::MarkPortraitDirty(*guid);
}

// ---- the clock ------------------------------------------------------------------------------------------
int Script_GetTime(lua_State* L) {
  lua_pushnumber(L, OsGetAsyncTimeMs() * 0.001);
  return 1;
}

int Script_GetGameTime(lua_State* L) {
  // Without a clock both results are 0. Otherwise the minutes of the day are split: 1050 gives 17
  // and 30.
  CGameTime* clock   = GameTime_C_GetClock();
  int32_t    minutes = clock ? clock->GetTime().GetMinutesOfDay() : 0;
  lua_pushnumber(L, minutes / 60);
  lua_pushnumber(L, minutes % 60);
  return 2;
}

// ---- identity and relations -----------------------------------------------------------------------------
int Script_UnitExists(lua_State* L) {
  UNITARG u = Unit(L, 1, nullptr);
  // A party member out of view still exists for the scripts, so the party is asked when no unit
  // object is found.
  ScriptPushBool(L, u.unit || CGPartyFrame::IsPlayerOrPartyMember(u.guid));
  return 1;
}

int Script_UnitIsUnit(lua_State* L) {
  static const char usage[] = "Usage: UnitIsUnit(\"unit\", \"otherUnit\")";
  const char* a = Token(L, 1, usage);
  const char* b = Token(L, 2, usage);
  // Comparing GUIDs instead of objects lets two tokens match even when the unit is out of view.
  ScriptPushBool(L, CGScriptEvents::GetUnitGUID(a) == CGScriptEvents::GetUnitGUID(b));
  return 1;
}

int Script_UnitIsPlayer(lua_State* L) {
  UNITARG u = Unit(L, 1, nullptr);
  ScriptPushBool(L, AsPlayer(u.unit) || CGPartyFrame::IsPlayerOrPartyMember(u.guid));
  return 1;
}

int Script_UnitIsPartyLeader(lua_State* L) {
  UNITARG     u      = Unit(L, 1, nullptr);
  CGPlayer_C* player = AsPlayer(u.unit);
  // A player in view carries the leader mark in its own data, bit 1 of the lowest byte. The
  // party's leader covers a leader out of view, and the GUID test keeps 0 from matching a party
  // without one.
  bool        leader = player && (Byte(player->PlayerWord(PF_BYTES_2), 0) & 0x02);
  ScriptPushBool(L, leader || (u.guid && u.guid == CGPartyFrame::GetLeader()));
  return 1;
}

int Script_UnitInParty(lua_State* L) {
  UNITARG u = Unit(L, 1, nullptr);
  ScriptPushBool(L, CGPartyFrame::IsPlayerOrPartyMember(u.guid));
  return 1;
}

// Both units of a two-unit function, usage raised for a missing token.
bool TwoUnits(lua_State* L, const char* usage, CGUnit_C** a, CGUnit_C** b) {
  const char* first  = Token(L, 1, usage);
  const char* second = Token(L, 2, usage);
  *a = AsUnit(CGScriptEvents::GetUnitObject(first));
  *b = AsUnit(CGScriptEvents::GetUnitObject(second));
  // Both outputs are written before this point, but either may be null; callers must use them only
  // when the result is true.
  return *a && *b;
}

int Script_UnitReaction(lua_State* L) {
  CGUnit_C *a, *b;
  if (!TwoUnits(L, "Usage: UnitReaction(\"unit\", \"otherUnit\")", &a, &b)) {
    lua_pushnil(L);
    return 1;
  }
  // GetReaction counts from 0 and the scripts from 1, so an internal 3 is returned as 4. Nil means
  // that one of the units is not in view.
  lua_pushnumber(L, CGUnit_C::GetReaction(a, b) + 1);
  return 1;
}

int Script_UnitIsEnemy(lua_State* L) {
  CGUnit_C *a, *b;
  bool      both = TwoUnits(L, "Usage: UnitIsEnemy(\"unit\", \"otherUnit\")", &a, &b);
  // An internal reaction of 0 or 1, which UnitReaction reports as 1 or 2, makes an enemy.
  // UnitIsFriend starts above 3, so 2 and 3 are not hostile here and not friendly by reaction
  // there.
  ScriptPushBool(L, both && CGUnit_C::GetReaction(a, b) <= 1);
  return 1;
}

int Script_UnitIsFriend(lua_State* L) {
  CGUnit_C *a, *b;
  bool      both = TwoUnits(L, "Usage: UnitIsFriend(\"unit\", \"otherUnit\")", &a, &b);
  if (both && CGUnit_C::GetReaction(a, b) > 3) {
    ScriptPushBool(L, true);
    return 1;
  }
  // Reached when a unit is out of view or the reaction is not friendly enough. The player and a
  // party member still count as friends, in either order, but one token must be the literal
  // "player" in any letter case.
  const char* first  = lua_tostring(L, 1);
  const char* second = lua_tostring(L, 2);
  bool        friendOf =
      (!YStrCmpI(first, "player", YSTR_NOBOUND) && CGPartyFrame::IsPlayerOrPartyMember(CGScriptEvents::GetUnitGUID(second))) ||
      (!YStrCmpI(second, "player", YSTR_NOBOUND) && CGPartyFrame::IsPlayerOrPartyMember(CGScriptEvents::GetUnitGUID(first)));
  ScriptPushBool(L, friendOf);
  return 1;
}

int Script_UnitCanCooperate(lua_State* L) {
  CGUnit_C *a, *b;
  bool      both = TwoUnits(L, "Usage: UnitCanCooperate(\"unit\", \"otherUnit\")", &a, &b);
  ScriptPushBool(L, both && CGUnit_C::CanAssist(a, b));
  return 1;
}

int Script_UnitIsCharmed(lua_State* L) {
  UNITARG u = Unit(L, 1, nullptr);
  ScriptPushBool(L, u.unit && u.unit->UnitGUID(UF_CHARMEDBY) != 0);
  return 1;
}

int Script_UnitIsPlusMob(lua_State* L) {
  UNITARG u = Unit(L, 1, nullptr);
  ScriptPushBool(L, u.unit && (u.unit->GetUnitFlags() & UNIT_FLAG_PLUSMOB));
  return 1;
}

int Script_UnitName(lua_State* L) {
  const char* token  = Token(L, 1, "Usage: UnitName(\"unit\")");
  uint64_t    guid   = CGScriptEvents::GetUnitGUID(token);
  // The object is looked up by GUID instead of through Unit, because the token may lead to an item
  // or a game object, which Unit would drop. The type bits below decide which class the pointer is
  // cast to.
  CGObject_C* object = guid ? GameUIHooks().ObjectPtr(guid) : nullptr;
  uint32_t    mask   = object ? object->GetTypeMask() : 0;
  const char* name   = nullptr;
  if (mask & TYPEMASK_UNIT) {
    name = static_cast<CGUnit_C*>(object)->GetName();
  } else if (mask & TYPEMASK_GAMEOBJECT) {
    name = static_cast<CGGameObject_C*>(object)->GetName();
  } else if (mask & TYPEMASK_ITEM) {
    const ItemStats_C* stats = static_cast<CGItem_C*>(object)->GetItemStats();
    name = stats ? stats->GetName() : nullptr;
  } else if (guid) {
    // One waiting callback per GUID, however often the scripts ask before the answer comes.
    g_nameCache.CancelCallback(guid, OnNameArrived, nullptr);
    const NameCache* record = g_nameCache.GetRecord(guid, &guid, OnNameArrived, nullptr);
    name = record ? record->m_name : nullptr;
  }
  // An unknown name gives an empty string, never nil, so scripts can join it to other text. That
  // is also the answer while a name request is under way.
  lua_pushstring(L, name ? name : "");
  return 1;
}

// ---- experience, health and power -----------------------------------------------------------------------
int PlayerWordOrZero(lua_State* L, const char* usage, uint32_t word) {
  UNITARG     u      = Unit(L, 1, usage);
  CGPlayer_C* player = AsPlayer(u.unit);
  lua_pushnumber(L, player ? player->PlayerWord(word) : 0);
  return 1;
}
int Script_UnitXP(lua_State* L)    { return PlayerWordOrZero(L, "Usage: UnitXP(\"unit\")", PFW_XP); }
int Script_UnitXPMax(lua_State* L) { return PlayerWordOrZero(L, "Usage: UnitXPMax(\"unit\")", PFW_NEXT_LEVEL_XP); }

int Script_UnitHealth(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitHealth(\"unit\")");
  double  health = 0;
  // A unit flagged as looking dead reports no health whatever its stored value. Out of view the
  // party's record supplies the number, and with neither source it stays 0.
  if (u.unit)
    health = (u.unit->GetUnitFlags() & UNIT_FLAG_DEAD_LOOK) ? 0 : u.unit->m_lastHealth;
  else if (u.record)
    health = u.record->health;
  lua_pushnumber(L, health);
  return 1;
}

int Script_UnitHealthMax(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitHealthMax(\"unit\")");
  lua_pushnumber(L, u.unit ? u.unit->UnitWord(UF_MAXHEALTH) : u.record ? u.record->maxHealth : 0);
  return 1;
}

// The unit's own power (or its maximum), in display units.
int Power(lua_State* L, const char* usage, uint32_t firstWord, bool maximum) {
  UNITARG  u     = Unit(L, 1, usage);
  uint32_t value = 0;
  if (u.unit) {
    // The power type is the top byte of BYTES_0 and picks the word to read: type 1 reads word 18
    // for the current value and 23 for the maximum. Types from 4 on give 0 instead of reading a
    // word outside the known ones.
    uint32_t type = Byte(u.unit->UnitWord(UF_BYTES_0), 3);
    value         = type < NUM_POWER_TYPES ? u.unit->UnitWord(firstWord + type) / PowerDivisor(type) : 0;
  } else if (u.record) {
    // The maximum flag matters here alone, because a unit in view is told apart by firstWord.
    // Either way the division is whole: a raw 255 with a scale of 10 gives 25.
    value = (maximum ? u.record->maxPower : u.record->power) / PowerDivisor(u.record->powerType);
  }
  lua_pushnumber(L, value);
  return 1;
}
int Script_UnitMana(lua_State* L)    { return Power(L, "Usage: UnitMana(\"unit\")", UFW_POWER1, false); }
int Script_UnitManaMax(lua_State* L) { return Power(L, "Usage: UnitManaMax(\"unit\")", UFW_MAXPOWER1, true); }

int Script_UnitPowerType(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitPowerType(\"unit\")");
  lua_pushnumber(L, u.unit ? Byte(u.unit->UnitWord(UF_BYTES_0), 3) : u.record ? u.record->powerType : 0);
  return 1;
}

int Script_UnitIsDead(lua_State* L) {
  UNITARG u    = Unit(L, 1, "Usage: UnitIsDead(\"unit\")");
  bool    dead = false;
  // The dead look counts as dead even with health left. A party record must have a maximum above
  // 0, so that one holding 0 of 0 is not taken for a dead member.
  if (u.unit)
    dead = u.unit->GetHealth() <= 0 || (u.unit->GetUnitFlags() & UNIT_FLAG_DEAD_LOOK);
  else if (u.record)
    dead = u.record->maxHealth > 0 && u.record->health == 0;
  ScriptPushBool(L, dead);
  return 1;
}

int Script_UnitIsConnected(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitIsConnected(\"unit\")");
  // A unit in view counts as connected without further checks; the online mark is read just for a
  // member known from the party's record.
  ScriptPushBool(L, u.unit || (u.record && u.record->online));
  return 1;
}

int Script_UnitSex(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitSex(\"unit\")");
  // The party's record is not consulted here, so a member out of view gives nil, as it does in
  // UnitRace.
  if (!u.unit) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushnumber(L, Byte(u.unit->UnitWord(UF_BYTES_0), 2));
  return 1;
}

int Script_UnitLevel(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitLevel(\"unit\")");
  lua_pushnumber(L, u.unit ? u.unit->UnitWord(UF_LEVEL) : u.record ? u.record->level : 0);
  return 1;
}

int Script_UnitMoney(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitMoney(\"unit\")");
  lua_pushnumber(L, u.unit ? u.unit->UnitWord(UFW_COINAGE) : 0);
  return 1;
}

int Script_UnitRace(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitRace(\"unit\")");
  PushText(L, u.unit ? RaceName(Byte(u.unit->UnitWord(UF_BYTES_0), 0)) : nullptr);
  return 1;
}

int Script_UnitClass(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitClass(\"unit\")");
  const char* name = nullptr;
  if (u.unit)
    name = ClassName(Byte(u.unit->UnitWord(UF_BYTES_0), 1));
  else if (u.record)
    name = ClassName(u.record->classId);
  PushText(L, name);
  return 1;
}

// ---- combat numbers -------------------------------------------------------------------------------------
int PushResistance(lua_State* L, CGUnit_C* unit, uint32_t school) {
  // The values start at 0 so that a missing unit still yields four results. The clamped figure is
  // pushed first, ahead of the raw one, so the order differs from that of GetResistance's
  // parameters.
  int32_t value = 0, clamped = 0, positive = 0, negative = 0;
  if (unit)
    unit->GetResistance(school, &value, &clamped, &positive, &negative);
  lua_pushnumber(L, clamped);
  lua_pushnumber(L, value);
  lua_pushnumber(L, positive);
  lua_pushnumber(L, negative);
  return 4;
}

int Script_UnitResistance(lua_State* L) {
  static const char usage[] = "Usage: UnitResistance(\"unit\", resistance)";
  if (!lua_isnumber(L, 2))
    FrameScript_Error("%s", usage);
  UNITARG u     = Unit(L, 1, usage);
  int32_t index = ScriptArgInt(L, 2);
  // Resistances are numbered from 0 to 5, unlike the stats in UnitStat, which run from 1 to 5. The
  // check has to come before the cast to unsigned.
  if (index < 0 || index >= (int32_t)NUM_RESISTANCES)
    FrameScript_Error("Invalid resistance index in UnitResistance");
  return PushResistance(L, u.unit, (uint32_t)index);
}

int Script_UnitStat(lua_State* L) {
  static const char usage[] = "Usage: UnitStat(\"unit\", resistance)";
  if (!lua_isnumber(L, 2))
    FrameScript_Error("%s", usage);
  UNITARG u     = Unit(L, 1, usage);
  int32_t index = ScriptArgInt(L, 2);
  if (index < 1 || index > (int32_t)NUM_STATS)
    FrameScript_Error("Invalid stat index in UnitStat");
  if (!u.unit) {
    PushZeros(L, 2);
    return 2;
  }
  // Stat 1 is the first word of each block, hence the - 1: index 3 reads words 36 and 31. The
  // second result is the difference from the base, so a base of 50 and a current value of 62 give
  // 50 and 12.
  int32_t base = (int32_t)u.unit->UnitWord(UFW_BASESTAT0 + index - 1);
  int32_t stat = (int32_t)u.unit->UnitWord(UFW_STAT0 + index - 1);
  lua_pushnumber(L, base);
  // Subtracting in double keeps the difference exact even where it would not fit in 32 bits.
  lua_pushnumber(L, (double)stat - base);
  return 2;
}

int Script_UnitAttackBothHands(lua_State* L) {
  UNITARG     u      = Unit(L, 1, nullptr);
  CGPlayer_C* player = AsPlayer(u.unit);
  // Hand 0 is pushed first, then hand 1, as a value and bonus pair. A unit that is not a player in
  // view gives four zeros.
  for (uint32_t hand = 0; hand < 2; ++hand) {
    uint32_t value = 0;
    int32_t  bonus = 0;
    if (player)
      player->GetWeaponSkill(hand, &value, &bonus);
    lua_pushnumber(L, value);
    lua_pushnumber(L, bonus);
  }
  return 4;
}

int Script_UnitDamage(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitDamage(\"unit\")");
  if (!u.unit) {
    PushZeros(L, 8);
    return 8;
  }
  uint32_t damage = u.unit->UnitWord(UFW_DAMAGE);
  // One word packs two 16-bit numbers, the low half being pushed first: 0x0014000A gives 10 and
  // 20.
  lua_pushnumber(L, damage & 0xFFFF);
  lua_pushnumber(L, damage >> 16);
  lua_pushnumber(L, (int32_t)u.unit->UnitWord(UFW_MOD_DAMAGE_DONE));
  PushZeros(L, 5);
  return 8;
}

int Script_UnitAttackSpeed(lua_State* L) {
  UNITARG     u      = Unit(L, 1, "Usage: UnitAttackSpeed(\"unit\")");
  CGPlayer_C* player = AsPlayer(u.unit);
  // Speeds are read from players alone, so a creature in view gives 0 and nil just like a missing
  // unit.
  if (!player) {
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    return 2;
  }
  lua_pushnumber(L, player->UnitWord(UF_BASEATTACKTIME) * 0.001);
  CGItem_C*          offHand = player->SlotItem(INVSLOT_OFFHAND);
  const ItemStats_C* stats   = offHand ? offHand->GetItemStats() : nullptr;
  // The off-hand speed is reported just for a weapon. An empty slot, an item without its stats at
  // hand or an item of another class gives nil, which lets scripts tell no second weapon from a
  // speed of 0. Times are stored in milliseconds: 2600 gives 2.6.
  if (stats && stats->m_class == ITEMCLASS_WEAPON)
    lua_pushnumber(L, player->UnitWord(UF_BASEATTACKTIME + 1) * 0.001);
  else
    lua_pushnil(L);
  return 2;
}

int Script_UnitDefense(lua_State* L) {
  UNITARG     u      = Unit(L, 1, "Usage: UnitDefense(\"unit\")");
  CGPlayer_C* player = AsPlayer(u.unit);
  uint32_t    value  = 0;
  int32_t     bonus  = 0;
  if (player)
    player->GetDefenseSkill(&value, &bonus);
  lua_pushnumber(L, value);
  lua_pushnumber(L, bonus);
  return 2;
}

int Script_UnitArmor(lua_State* L) {
  UNITARG u = Unit(L, 1, "Usage: UnitArmor(\"unit\")");
  // Armor is school 0 of the resistances, so the four results have the same order as in
  // UnitResistance.
  return PushResistance(L, u.unit, 0);
}

int Script_UnitCharacterPoints(lua_State* L) {
  UNITARG     u      = Unit(L, 1, "Usage: UnitCharacterPoints(\"unit\")");
  CGPlayer_C* player = AsPlayer(u.unit);
  lua_pushnumber(L, player ? player->PlayerWord(PFW_CHARACTER_POINTS1) : 0);
  lua_pushnumber(L, player ? player->PlayerWord(PFW_CHARACTER_POINTS2) : 0);
  return 2;
}

int Script_SetPortraitTexture(lua_State* L) {
  FrameScript_Object* object  = FrameScript_GetObjectThis(L, nullptr);
  // The dynamic_cast gives null both for a missing object and for one of another kind, and the
  // usage error below answers both.
  CSimpleTexture*     texture = dynamic_cast<CSimpleTexture*>(object);
  const char*         token   = Token(L, 2, "Usage: SetPortraitTexture(texture, \"unit\")");
  if (!texture)
    FrameScript_Error("Usage: SetPortraitTexture(texture, \"unit\")");
  uint64_t guid = CGScriptEvents::GetUnitGUID(token);
  // Clearing comes first so that no earlier unit's picture stays when none of the steps below has
  // anything to draw.
  texture->SetTexture((HTEXTURE) nullptr);
  if (CGUnit_C* unit = AsUnit(CGScriptEvents::GetUnitObject(token))) {
    CGPortraitButton::RenderUnitPortrait(texture, unit);
    return 0;
  }
  if (!guid)
    return 0;
  // Withdrawing the earlier request first keeps one callback waiting per GUID. If the name record
  // is cached its race and gender choose the picture; otherwise the texture stays cleared and the
  // reply marks the portrait dirty.
  g_nameCache.CancelCallback(guid, OnPortraitNameArrived, nullptr);
  if (const NameCache* name = g_nameCache.GetRecord(guid, &guid, OnPortraitNameArrived, nullptr))
    CGPortraitButton::SetPortraitTexture(texture, name->m_race, name->m_gender, guid);
  return 0;
}

// ---- the player -----------------------------------------------------------------------------------------
CGPlayer_C* ActivePlayer() { return AsPlayer(GameUIHooks().ObjectPtr(GameUIHooks().ActivePlayer())); }

int Script_HasFullControl(lua_State* L) {
  CGPlayer_C* player = ActivePlayer();
  // Four conditions must hold together: a player object, no loss-of-control flag, health above 0,
  // and the interface's own control state.
  ScriptPushBool(L, player && !(player->GetUnitFlags() & UNIT_FLAG_NO_CONTROL) && player->GetHealth() > 0 &&
                        CGGameUI::GetPlayerControl());
  return 1;
}

int Script_GetComboPoints(lua_State* L) {
  CGPlayer_C* player = ActivePlayer();
  uint32_t    points = 0;
  // The points belong to one target, so they are reported while that unit is the current target
  // and read as 0 after switching to another.
  if (player && player->UnitGUID(UFW_COMBO_TARGET) == CGGameUI::GetTargetGUID())
    points = Byte(player->UnitWord(UFW_BYTES_2), 0);
  lua_pushnumber(L, points);
  return 1;
}

int Script_IsInGuild(lua_State* L) {
  CGPlayer_C* player = ActivePlayer();
  ScriptPushBool(L, player && player->PlayerWord(PF_GUILDID) != 0);
  return 1;
}

// ---- the party ------------------------------------------------------------------------------------------
enum : uint32_t {
  ERR_NOT_IN_GROUP           = 64,
  ERR_TARGET_NOT_IN_GROUP_S  = 65,
  ERR_NOT_LEADER             = 67,
  ERR_SPECIFY_MASTER_LOOTER  = 213,
};

int Script_GetNumPartyMembers(lua_State* L) {
  lua_pushnumber(L, CGPartyFrame::GetNumPartyMembers());
  return 1;
}

int Script_GetPartyMember(lua_State* L) {
  uint32_t slot = 0;
  if (!lua_isnumber(L, 1) || !ScriptArgIndex(L, 1, PARTY_MEMBER_SLOTS, &slot))
    FrameScript_Error("Usage: GetPartyMember(1-4)");
  // Scripts number the members from 1 to 4 while GetMemberGUID counts from 0. A GUID of 0 marks an
  // empty slot.
  ScriptPushBool(L, CGPartyFrame::GetMemberGUID((int32_t)slot) != 0);
  return 1;
}

int Script_GetPartyLeaderIndex(lua_State* L) {
  lua_pushnumber(L, CGPartyFrame::GetLeaderIndex() + 1);
  return 1;
}

int Script_IsPartyLeader(lua_State* L) {
  uint64_t leader = CGPartyFrame::GetLeader();
  // The test for 0 keeps a party without a leader from matching when there is no active player
  // either.
  ScriptPushBool(L, leader && leader == GameUIHooks().ActivePlayer());
  return 1;
}

int Script_LeaveParty(lua_State*) {
  if (ActivePlayer())
    CGPlayer_C::LeaveParty();
  return 0;
}

const char* LootMethodName(uint32_t method) {
  switch (method) {
  case PARTYLOOT_FREEFORALL: return "freeforall";
  case PARTYLOOT_ROUNDROBIN: return "roundrobin";
  case PARTYLOOT_MASTER:     return "master";
  default:                   return "ERROR!";
  }
}

int Script_GetLootMethod(lua_State* L) {
  // Without party members the stored method is not consulted: the answer is free for all and no
  // loot master.
  if (!CGPartyFrame::GetNumPartyMembers()) {
    lua_pushstring(L, "freeforall");
    lua_pushnil(L);
    return 2;
  }
  lua_pushstring(L, LootMethodName(CGPartyFrame::GetLootMethod()));
  uint64_t master = CGPartyFrame::GetLootMaster();
  // The slot is -2 while no master is found, -1 for the player and 0 upwards for the members.
  // Adding 1 at the end gives scripts 0 for the player and 1 to 4 for members, and -2 becomes nil.
  int32_t  slot   = -2;
  if (master && master == GameUIHooks().ActivePlayer())
    slot = -1;
  for (int32_t i = 0; master && slot == -2 && i < (int32_t)PARTY_MEMBER_SLOTS; ++i)
    if (CGPartyFrame::GetMemberGUID(i) == master)
      slot = i;
  if (slot == -2)
    lua_pushnil(L);
  else
    lua_pushnumber(L, slot + 1);
  return 2;
}

// The loot master named: the player, a member whose name is cached, or the nearest unit in view
// with that name that is the player or a member; 0 for none.
uint64_t FindLootMaster(const char* name) {
  CGPlayer_C* player = ActivePlayer();
  if (player && player->GetName() && !YStrCmpI(player->GetName(), name, YSTR_NOBOUND))
    return player->GetGUID();
  for (int32_t i = 0; i < (int32_t)PARTY_MEMBER_SLOTS; ++i) {
    uint64_t         member = CGPartyFrame::GetMemberGUID(i);
    // This lookup passes no callback, so there is no reply to wait for or withdraw; a member whose
    // name is not cached is passed over and may still be found in view below.
    const NameCache* record = member ? g_nameCache.GetRecord(member, nullptr, nullptr, nullptr) : nullptr;
    if (record && !YStrCmpI(record->m_name, name, YSTR_NOBOUND))
      return member;
  }
  uint64_t near = GameUIFindUnitByName(name, TYPEMASK_UNIT);
  // The unit found by name may be a creature or a stranger with the same name, so the party test
  // decides whether it counts.
  return CGPartyFrame::IsPlayerOrPartyMember(near) ? near : 0;
}

int Script_SetLootMethod(lua_State* L) {
  // The refusals run in order: no group, not the leader, then bad arguments. The first two show
  // the player a message and return, so they come before any script error about the arguments.
  if (!CGPartyFrame::GetMemberGUID(0)) {
    CGGameUI::DisplayError(ERR_NOT_IN_GROUP);
    return 0;
  }
  uint64_t self = GameUIHooks().ActivePlayer();
  if (!self || CGPartyFrame::GetLeader() != self) {
    CGGameUI::DisplayError(ERR_NOT_LEADER);
    return 0;
  }
  if (lua_type(L, 1) != LUA_TSTRING)
    FrameScript_Error("Usage: SetLootMethod(\"method\" [,master])");
  const char* text = lua_tostring(L, 1);
  uint32_t    method;
  if (!YStrCmpI(text, "freeforall", YSTR_NOBOUND))
    method = PARTYLOOT_FREEFORALL;
  else if (!YStrCmpI(text, "roundrobin", YSTR_NOBOUND))
    method = PARTYLOOT_ROUNDROBIN;
  else if (!YStrCmpI(text, "master", YSTR_NOBOUND))
    method = PARTYLOOT_MASTER;
  else
    FrameScript_Error("Invalid loot method");
  // The master stays 0 for the other methods. Master loot needs a name that FindLootMaster can
  // resolve; an absent, empty or unknown one shows a message and sends nothing.
  uint64_t master = 0;
  if (method == PARTYLOOT_MASTER) {
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (!name || !*name) {
      CGGameUI::DisplayError(ERR_SPECIFY_MASTER_LOOTER);
      return 0;
    }
    master = FindLootMaster(name);
    if (!master) {
      CGGameUI::DisplayError(ERR_TARGET_NOT_IN_GROUP_S, name);
      return 0;
    }
  }
  if (ActivePlayer())
    CGPlayer_C::SetLootMethod(method, master);
  return 0;
}

int Script_GetLookingForGroup(lua_State* L) {
  ScriptPushBool(L, CGPartyFrame::GetLookingForGroup() != 0);
  return 1;
}

int Script_SetLookingForGroup(lua_State* L) {
  uint32_t value = 0;
  // The type test is strict, so the text "1" goes through StringToBOOL and not through the number
  // branch. Any other type, nil included, leaves 0 and switches the setting off.
  if (lua_type(L, 1) == LUA_TNUMBER)
    value = (uint32_t)ScriptArgInt(L, 1);
  else if (lua_type(L, 1) == LUA_TSTRING)
    value = StringToBOOL(lua_tostring(L, 1)) ? 1 : 0;
  CGPartyFrame::SetLookingForGroup(value);
  return 0;
}

// Adapts the message handler's signature to the party frame, which needs nothing but the message
// itself.
int OnLookingForGroup(void*, uint32_t, uint32_t, CDataStore* msg) { return CGPartyFrame::OnLookingForGroupMessage(msg); }

// ---- the tables -----------------------------------------------------------------------------------------

const SCRIPTFUNCTIONROW s_clockFunctions[] = {
    {"GetTime", Script_GetTime},
    {"GetGameTime", Script_GetGameTime},
};

const SCRIPTFUNCTIONROW s_unitFunctions[] = {
    {"UnitExists", Script_UnitExists},
    {"UnitIsUnit", Script_UnitIsUnit},
    {"UnitIsPlayer", Script_UnitIsPlayer},
    {"UnitIsPartyLeader", Script_UnitIsPartyLeader},
    {"UnitInParty", Script_UnitInParty},
    {"UnitReaction", Script_UnitReaction},
    {"UnitIsEnemy", Script_UnitIsEnemy},
    {"UnitIsFriend", Script_UnitIsFriend},
    {"UnitCanCooperate", Script_UnitCanCooperate},
    {"UnitIsCharmed", Script_UnitIsCharmed},
    {"UnitIsPlusMob", Script_UnitIsPlusMob},
    {"UnitName", Script_UnitName},
    {"UnitXP", Script_UnitXP},
    {"UnitXPMax", Script_UnitXPMax},
    {"UnitHealth", Script_UnitHealth},
    {"UnitHealthMax", Script_UnitHealthMax},
    {"UnitMana", Script_UnitMana},
    {"UnitManaMax", Script_UnitManaMax},
    {"UnitPowerType", Script_UnitPowerType},
    {"UnitIsDead", Script_UnitIsDead},
    {"UnitIsConnected", Script_UnitIsConnected},
    {"UnitSex", Script_UnitSex},
    {"UnitLevel", Script_UnitLevel},
    {"UnitMoney", Script_UnitMoney},
    {"UnitRace", Script_UnitRace},
    {"UnitClass", Script_UnitClass},
    {"UnitResistance", Script_UnitResistance},
    {"UnitStat", Script_UnitStat},
    {"UnitAttackBothHands", Script_UnitAttackBothHands},
    {"UnitDamage", Script_UnitDamage},
    {"UnitAttackSpeed", Script_UnitAttackSpeed},
    {"UnitDefense", Script_UnitDefense},
    {"UnitArmor", Script_UnitArmor},
    {"UnitCharacterPoints", Script_UnitCharacterPoints},
    {"SetPortraitTexture", Script_SetPortraitTexture},
    {"HasFullControl", Script_HasFullControl},
    {"GetComboPoints", Script_GetComboPoints},
    {"IsInGuild", Script_IsInGuild},
};
// Fails the build when a row is added or lost without changing this number, so a new unit function
// needs both edits.
static_assert(sizeof s_unitFunctions / sizeof s_unitFunctions[0] == 38);

const SCRIPTFUNCTIONROW s_partyFunctions[] = {
    {"GetNumPartyMembers", Script_GetNumPartyMembers},
    {"GetPartyMember", Script_GetPartyMember},
    {"GetPartyLeaderIndex", Script_GetPartyLeaderIndex},
    {"IsPartyLeader", Script_IsPartyLeader},
    {"LeaveParty", Script_LeaveParty},
    {"GetLootMethod", Script_GetLootMethod},
    {"SetLootMethod", Script_SetLootMethod},
    {"GetLookingForGroup", Script_GetLookingForGroup},
    {"SetLookingForGroup", Script_SetLookingForGroup},
};

// Installed as the party frame's RefreshName hook by UnitScriptInstallHooks. A GUID whose unit is
// not in view is ignored.
void RefreshUnitName(uint64_t guid) {
  if (CGUnit_C* unit = AsUnit(GameUIHooks().ObjectPtr(guid)))
    unit->RefreshName();
}

}  // namespace

void UnitScriptRegisterFunctions() {
  ScriptRegisterFunctions(s_clockFunctions);
  ScriptRegisterFunctions(s_unitFunctions);
}
// Must name the same tables as the registration above, or a function would stay bound in Lua after
// the unregistering.
void UnitScriptUnregisterFunctions() {
  ScriptUnregisterFunctions(s_clockFunctions);
  ScriptUnregisterFunctions(s_unitFunctions);
}

void PartyScriptRegisterFunctions()   { ScriptRegisterFunctions(s_partyFunctions); }
void PartyScriptUnregisterFunctions() { ScriptUnregisterFunctions(s_partyFunctions); }
void PartyScriptInitialize()          { CGPartyFrame::Initialize(); }
void PartyScriptShutdown()            { CGPartyFrame::Shutdown(); }

// Pairs with PartyScriptLeaveWorld, which clears the handler set here and then tells the party
// frame that the world is gone.
void PartyScriptEnterWorld() {
  ClientServices::SetMessageHandler(PARTY_MSG_LOOKING_FOR_GROUP, OnLookingForGroup, nullptr);
  CGPartyFrame::OnEnterWorld();
}

void PartyScriptLeaveWorld() {
  ClientServices::ClearMessageHandler(PARTY_MSG_LOOKING_FOR_GROUP);
  CGPartyFrame::OnLeaveWorld();
}

void UnitScriptInstallHooks() {
  // Zeroed first, so any hook not set below is null.
  PARTYFRAMEHOOKS hooks = {};
  hooks.RefreshName     = RefreshUnitName;
  CGPartyFrame::SetHooks(&hooks);
}
