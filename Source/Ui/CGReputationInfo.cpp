/*
 * Keeps the player's standing with each faction and answers scripts and other client code from one
 * shared state, s_rep. Server messages fill a slot's value and flags, OnEnterWorld adds the base
 * that the Faction records give for the player's race and class, and the sum of value and base
 * selects a level from 0 to 6. Scripts address factions by their position in a name-sorted list of
 * visible slots, which is rebuilt from the flags. Names are reached through the record ids that
 * OnEnterWorld assigns, so it sorts a list filled earlier once more.
 */
#include "Ui/CGReputationInfo.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "Services/SysMessage.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "Ui/SpellButtonHooks.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <vector>

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t EVENT_UNIT_FACTION    = 27;
constexpr uint32_t EVENT_UPDATE_FACTION  = 355;
constexpr uint32_t UW_BYTES_0            = 28;   // race, class, gender, power type
constexpr int      LEVEL_AT_WAR_FROM     = 2;    // a drop from this level below it marks the faction at war
constexpr int      LEVEL_NEUTRAL         = 3;

// The lowest standing of levels 1 to 6; anything below -600 is level 0.
const int32_t s_levelFloors[6]  = {-600, -300, 0, 300, 900, 2100};
// Level n spans s_levelBounds[n] to s_levelBounds[n + 1], so the seven levels need eight entries.
// The inner six must stay equal to s_levelFloors, or the fraction shown to scripts no longer fits
// the level.
const int32_t s_levelBounds[8]  = {-4200, -600, -300, 0, 300, 900, 2100, 3300};

// ---- state -----------------------------------------------------------------------------------
struct FACTIONSLOT {
  int32_t value;      // the server's
  int32_t base;       // from the Faction records for the player's race and class
  // Stays 0 until OnEnterWorld finds a record for this slot.
  int32_t recordId;
  uint8_t flags;
};

struct REPUTATIONSTATE {
  FACTIONSLOT           slots[MAX_REPUTATION_FACTIONS];
  std::vector<uint32_t> visible;   // slot indices, by name
  REPUTATIONHOOKS       hooks;
};
REPUTATIONSTATE s_rep;

// Widened before adding, since the sum of two 32-bit values can overflow 32 bits.
int64_t Standing(uint32_t index) { return (int64_t)s_rep.slots[index].base + s_rep.slots[index].value; }
int     Level(uint32_t index) { return CGReputationInfo::GetStandingRank(Standing(index)); }

// Gives an empty string when the record or its name is absent, so the sort and the scripts never
// receive null.
const char* FactionName(uint32_t index) {
  const FactionRec* rec = g_factionDB.GetRecord(s_rep.slots[index].recordId);
  return rec && rec->m_Name.Get() ? rec->m_Name.Get() : "";
}

// The stable sort keeps equal names in their previous order, which after RebuildVisible is slot
// order.
void SortVisible() {
  std::stable_sort(s_rep.visible.begin(), s_rep.visible.end(),
                   [](uint32_t a, uint32_t b) { return YStrCmpI(FactionName(a), FactionName(b), (size_t)-1) < 0; });
}

void RebuildVisible() {
  s_rep.visible.clear();
  for (uint32_t i = 0; i < MAX_REPUTATION_FACTIONS; ++i)
    if (s_rep.slots[i].flags & FACTION_FLAG_VISIBLE)
      s_rep.visible.push_back(i);
  SortVisible();
}

bool Refuse(const char* message, const char* reason) {
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Reputation message %s refused: %s", message, reason);
  return false;
}

// Every visible unit shows its reaction again.
int RefreshUnit(void*, uint64_t guid) {
  CGScriptEvents::SignalUnitEvent(guid, EVENT_UNIT_FACTION);
  return 1;
}
void RefreshReactions() {
  if (CGScriptEvents::IsActive())
    GameUIHooks().EnumVisibleObjects(RefreshUnit, nullptr);
}

// The player's race and class (1-based), 0 without a player.
void RaceAndClass(uint32_t* race, uint32_t* cls) {
  const SPELLBUTTONHOOKS& h      = SpellButtonHooks();
  CGObject_C*             player = h.Player();
  // Race is the lowest byte and class the next: 0x0104 gives race 4 and class 1.
  uint32_t                bytes  = player ? h.PlayerUnitFields(player)[UW_BYTES_0] : 0;
  *race                          = bytes & 0xFF;
  *cls                           = (bytes >> 8) & 0xFF;
}

// Bit 0 stands for value 1, so race 3 is tested against mask 4. The range test makes 0 (no player)
// match nothing and keeps the shift below 32.
bool MaskHolds(int32_t mask, uint32_t value) { return value >= 1 && value <= 32 && ((uint32_t)mask >> (value - 1) & 1); }

// ---- script functions ------------------------------------------------------------------------
// A listed position as a slot index; usage raised without a number, false outside the list.
bool ListArg(lua_State* L, const char* usage, uint32_t* slot) {
  if (lua_type(L, 1) != LUA_TNUMBER)
    FrameScript_Error("%s", usage);
  uint32_t position;
  if (!ScriptArgIndex(L, 1, (uint32_t)s_rep.visible.size(), &position))
    return false;
  *slot = s_rep.visible[position];
  return true;
}

int Script_GetNumFactions(lua_State* L) {
  lua_pushnumber(L, (double)s_rep.visible.size());
  return 1;
}

// Standings outside the bounds table give a fraction clamped to 0..1.
int Script_GetFactionInfo(lua_State* L) {
  uint32_t slot;
  // A position outside the list still yields four results, so callers can unpack them the same
  // way.
  if (!ListArg(L, "Usage: GetFactionInfo(index)", &slot)) {
    lua_pushnil(L);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    return 4;
  }
  int    level    = Level(slot);
  double low      = s_levelBounds[level], high = s_levelBounds[level + 1];
  // A standing of 450 is level 4, between 300 and 900, so the fraction is 0.25 and the script sees
  // level 5, counted from 1.
  double fraction = ((double)Standing(slot) - low) / (high - low);
  lua_pushstring(L, FactionName(slot));
  lua_pushnumber(L, level + 1);
  lua_pushnumber(L, std::clamp(fraction, 0.0, 1.0));
  ScriptPushBool(L, s_rep.slots[slot].flags & FACTION_FLAG_AT_WAR);
  return 4;
}

int Script_FactionToggleAtWar(lua_State* L) {
  uint32_t slot;
  if (!ListArg(L, "Usage: FactionToggleAtWar(index)", &slot)) {
    lua_pushnil(L);
    return 1;
  }
  // The flag flips locally at once, without waiting for an answer. The list needs no rebuild,
  // because this flag does not decide which rows are shown.
  s_rep.slots[slot].flags ^= FACTION_FLAG_AT_WAR;
  bool atWar = s_rep.slots[slot].flags & FACTION_FLAG_AT_WAR;
  CDataStore msg;
  // The message carries the slot index, not the row, because rows shift as factions appear and are
  // sorted by name.
  msg.Put(CMSG_SET_FACTION_ATWAR).Put(slot).Put((uint8_t)(atWar ? 1 : 0));
  msg.Finalize();
  GameUIHooks().Send(&msg);
  ScriptPushBool(L, atWar);
  return 1;
}

const SCRIPTFUNCTIONROW s_functions[] = {
    {"GetNumFactions", Script_GetNumFactions},
    {"GetFactionInfo", Script_GetFactionInfo},
    {"FactionToggleAtWar", Script_FactionToggleAtWar},
};
static_assert(sizeof s_functions / sizeof s_functions[0] == REPUTATION_FUNCTIONS, "one row per function");

}  // namespace

// ---- life ------------------------------------------------------------------------------------
void CGReputationInfo::SetHooks(const REPUTATIONHOOKS* hooks) { s_rep.hooks = hooks ? *hooks : REPUTATIONHOOKS{}; }

void CGReputationInfo::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGReputationInfo::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

// Records are walked from the last to the first, so that the first record of an index is the
// one that stays.
void CGReputationInfo::OnEnterWorld() {
  // Only the record data is reset; value and flags come from the server and must survive.
  for (FACTIONSLOT& slot : s_rep.slots)
    slot.base = slot.recordId = 0;
  uint32_t race, cls;
  RaceAndClass(&race, &cls);
  for (int32_t i = g_factionDB.GetNumRecords() - 1; i >= 0; --i) {
    const FactionRec* rec = g_factionDB.GetRecordByIndex(i);
    if (!rec || rec->m_reputationIndex < 0 || rec->m_reputationIndex >= (int32_t)MAX_REPUTATION_FACTIONS)
      continue;
    FACTIONSLOT& slot = s_rep.slots[rec->m_reputationIndex];
    slot.recordId     = rec->m_ID;
    for (uint32_t t = 0; t < 4; ++t) {
      int32_t raceMask = rec->m_ReputationRaceMask[t], classMask = rec->m_ReputationClassMask[t];
      // A row applies if the race matches and the class mask is empty or matches, or if the race
      // mask is empty and the class matches. Two empty masks never apply. The loop does not stop
      // at a match, so the highest matching t sets the base.
      if ((MaskHolds(raceMask, race) && (!classMask || MaskHolds(classMask, cls))) ||
          (!raceMask && MaskHolds(classMask, cls)))
        slot.base = rec->m_ReputationBase[t];
    }
  }
  SortVisible();
}

// Only the rows go; the slots and hooks stay, and the next full faction list refills the rows.
void CGReputationInfo::Shutdown() { s_rep.visible.clear(); }

void CGReputationInfo::Reset() {
  for (FACTIONSLOT& slot : s_rep.slots)
    slot = FACTIONSLOT{};
  s_rep.visible.clear();
}

// ---- standings -------------------------------------------------------------------------------
int CGReputationInfo::GetStandingRank(int64_t standing) {
  // Counts the floors reached: 0 passes -600, -300 and 0 and gives 3, while -1 gives 2.
  int rank = 0;
  while (rank < 6 && standing >= s_levelFloors[rank])
    ++rank;
  return rank;
}

int CGReputationInfo::GetStandingLevel(const FactionRec* faction) {
  // A negative reputation index becomes a huge unsigned number, so the one range test below also
  // covers factions without a slot; they count as neutral.
  uint32_t index = faction ? (uint32_t)faction->m_reputationIndex : MAX_REPUTATION_FACTIONS;
  return index < MAX_REPUTATION_FACTIONS ? Level(index) : LEVEL_NEUTRAL;
}

int CGReputationInfo::IsAtWar(const FactionRec* faction) {
  uint32_t index = faction ? (uint32_t)faction->m_reputationIndex : MAX_REPUTATION_FACTIONS;
  return index < MAX_REPUTATION_FACTIONS && (s_rep.slots[index].flags & FACTION_FLAG_AT_WAR) ? 1 : 0;
}

int64_t CGReputationInfo::GetStanding(uint32_t index) { return index < MAX_REPUTATION_FACTIONS ? Standing(index) : 0; }
uint8_t CGReputationInfo::GetFlags(uint32_t index) { return index < MAX_REPUTATION_FACTIONS ? s_rep.slots[index].flags : 0; }
uint32_t CGReputationInfo::GetNumVisible() { return (uint32_t)s_rep.visible.size(); }

// ---- messages --------------------------------------------------------------------------------
bool CGReputationInfo::OnInitialFactions(CDataStore* msg) {
  uint32_t count = 0;
  msg->Get(count);
  if (!msg->IsValid())
    return Refuse("277", "short");
  if (count != MAX_REPUTATION_FACTIONS)
    return Refuse("277", "faction count");
  // Everything is read into local arrays first, so a refused message leaves the slots untouched.
  uint8_t flags[MAX_REPUTATION_FACTIONS];
  int32_t values[MAX_REPUTATION_FACTIONS];
  for (uint32_t i = 0; i < MAX_REPUTATION_FACTIONS; ++i)
    msg->Get(flags[i]).Get(values[i]);
  if (!msg->IsValid())
    return Refuse("277", "short");
  if (msg->Tell() != msg->Size())
    return Refuse("277", "bytes after the list");
  for (uint32_t i = 0; i < MAX_REPUTATION_FACTIONS; ++i) {
    s_rep.slots[i].flags = flags[i];
    s_rep.slots[i].value = values[i];
  }
  RebuildVisible();
  return true;
}

bool CGReputationInfo::OnFactionVisible(CDataStore* msg) {
  uint32_t index = 0;
  msg->Get(index);
  if (!msg->IsValid())
    return Refuse("278", "short");
  if (index >= MAX_REPUTATION_FACTIONS)
    return Refuse("278", "reputation index");
  FACTIONSLOT& slot = s_rep.slots[index];
  // A repeated message must not add a second row for the same slot.
  if (slot.flags & FACTION_FLAG_VISIBLE)
    return true;
  slot.flags |= FACTION_FLAG_VISIBLE;
  s_rep.visible.push_back(index);
  SortVisible();
  CGScriptEvents::SignalEvent(EVENT_UPDATE_FACTION);
  return true;
}

bool CGReputationInfo::OnStandingChanged(CDataStore* msg) {
  uint32_t index = 0;
  int32_t  value = 0;
  msg->Get(index).Get(value);
  if (!msg->IsValid())
    return Refuse("279", "short");
  if (index >= MAX_REPUTATION_FACTIONS)
    return Refuse("279", "reputation index");
  FACTIONSLOT& slot     = s_rep.slots[index];
  // Taken before the value is overwritten, since Level reads the slot.
  int          oldLevel = Level(index);
  uint8_t      oldFlags = slot.flags;
  // The difference of two 32-bit values may need 33 bits, so it is computed in 64 and clamped for
  // the hook.
  int64_t      change   = (int64_t)value - slot.value;
  slot.value            = value;
  // The hook runs with the new value already stored, but before the visible and at-war flags are
  // updated.
  if (s_rep.hooks.StandingChanged)
    s_rep.hooks.StandingChanged(slot.recordId, (int32_t)std::clamp<int64_t>(change, INT32_MIN, INT32_MAX));
  slot.flags |= FACTION_FLAG_VISIBLE;
  int newLevel = Level(index);
  // Going from -250 to -310 drops level 2 to 1 and sets the flag. A fall from level 3 straight to
  // 1 does not, and rising again never clears it here.
  if (oldLevel == LEVEL_AT_WAR_FROM && newLevel < LEVEL_AT_WAR_FROM)
    slot.flags |= FACTION_FLAG_AT_WAR;
  if (slot.flags != oldFlags)
    RebuildVisible();
  // Reactions are refreshed only when the level changes, not on each gain within one.
  if (newLevel != oldLevel)
    RefreshReactions();
  CGScriptEvents::SignalEvent(EVENT_UPDATE_FACTION);
  return true;
}
