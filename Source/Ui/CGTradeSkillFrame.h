// CGTradeSkillFrame: the trade-skill window's state. The recipes of one trade skill line the
// player knows, one header per item sub-class of the created item, filtered by sub-class and by
// equipment slot, rated against the player's skill, sorted with the visible rows first and read
// by the interface scripts (21 functions). Created items come from the item query cache; the
// player's lists and skills through RECIPELISTHOOKS and LISTWINDOWHOOKS. Main thread only.
#pragma once

#include <lua5.1/lua.hpp>

#include <cstdint>

struct SkillLineAbilityRec;
struct SpellRec;

// What the trade-skill and craft windows ask of the player beyond LISTWINDOWHOOKS; the client
// installs them with those (ClientInstallListWindowHooks). An uninstalled hook answers "none".
struct RECIPELISTHOOKS {
  // the player's known spells of a trade skill line (CGPlayer_C::GetTradeSkillLine) and of a craft
  // type 1..3 (CGPlayer_C::GetCraftList), in the player's order; null without a player or a list
  const uint32_t* (*TradeSkillSpells)(uint32_t skillLine, uint32_t* count);
  const uint32_t* (*CraftSpells)     (uint32_t craftType, uint32_t* count);
  uint32_t        (*CraftSpell)      (uint32_t craftType);   // the spell that opens the type, 0 without one
  // CGUnit_C::FindSkillLineAbility of the player for the spell; null without one
  const SkillLineAbilityRec* (*PlayerAbility)(int32_t spell);
};

// The non-null members replace the installed ones; null restores every default.
void                   RecipeListSetHooks(const RECIPELISTHOOKS* hooks);
const RECIPELISTHOOKS& RecipeListHooks();

struct TradeSkillInfo {
  int32_t  spellId;        // -1: a header row
  uint32_t difficulty;     // 0 optimal, 1 medium, 2 easy, 3 trivial
  int32_t  itemClass;
  int32_t  itemSubClass;
  uint32_t invSlotMask;
  int32_t  itemLevel;
  int32_t  numAvailable;
  uint32_t visible;
  // for the list's own bookkeeping
  int32_t  itemId;         // the created item (0: none)
  uint32_t order;          // position before the sort (last tie-break)
  uint32_t sortVisible;
  uint32_t headerPosition;
};

struct TradeSkillSubClassInfo {
  int32_t  itemClass;
  int32_t  itemSubClass;
  uint32_t count;
  uint32_t shown;
  uint32_t collapsed;
  // for the list's own bookkeeping
  const char* sortName;    // the sub-class name the header sort compares, null without a record
};

// Equipment-slot bits of the filter: 0..22 the slots, 23 the non-equipment bit.
constexpr uint32_t TRADESKILL_INVSLOT_BITS   = 24;
constexpr uint32_t TRADESKILL_NONEQUIP_SLOT  = 0x800000;
// The slot bits of a created item of this inventory type (the overrides applied; 0 becomes the
// non-equipment bit).
uint32_t TradeSkillInvSlotMask(int32_t inventoryType);

// The requester key of a recipe's item records: the spell id below 0xB0000000.
inline uint64_t TradeSkillRequesterKey(int32_t spell) { return 0xB000000000000000ull | (uint32_t)spell; }

// An ability's skill thresholds: high the first, low the second or high - 25 without one.
void TradeSkillThresholds(const SkillLineAbilityRec* ability, int32_t* low, int32_t* high);

// What the trade-skill and craft windows share for a recipe's reagents and tools; a missing item
// record is asked for with callback (the window's rebuild when it arrives).
typedef void (*TRADESKILLRECORDPROC)(uint32_t key, const uint64_t* guid, void* param, bool found);
int  TradeSkillNumReagents  (const SpellRec* spell);
// The reagentIndex-th (1 = first) non-empty reagent of the spell, 0 without one.
int32_t TradeSkillReagent   (const SpellRec* spell, int32_t reagentIndex);
// name, icon path, required count, count in the bags; four nils without that reagent.
int  TradeSkillPushReagent  (lua_State* L, const SpellRec* spell, int32_t reagentIndex, TRADESKILLRECORDPROC callback);
// the focus object's name, then the cached tool items' names; returns their number.
int  TradeSkillPushTools    (lua_State* L, const SpellRec* spell, TRADESKILLRECORDPROC callback);
// The icon path of an item display id (the string lookup's prefix, then the inventory icon).
void TradeSkillItemIconPath (int32_t displayId, char* buffer, size_t size);

namespace CGTradeSkillFrame {
// The window of a skill line (TRADE_SKILL_SHOW); the open one's id again closes it.
void     Open(int32_t skillLine);
void     Close();
// Rebuilds the list; full also resets the filters, expansion and the header set.
void     UpdateTradeSkillList(int32_t full = 0);
void     ApplyFilters();
void     SelectRecipe(int32_t position);
int32_t  GetSelectionIndex();
// The skill line of the open window, 0 when it is closed.
int32_t  GetOpenSkillLine();

void     EnterWorld();
void     LeaveWorld();
void     Shutdown();
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();

// The item a listed recipe row (0-based) shows: reagent 0 the created item, n the recipe's n-th
// non-empty reagent; 0 without one. spell gets the row's spell.
int32_t  GetRecipeItem(int32_t position, int32_t reagent, int32_t* spell);

// Read-outs for the tests and the other windows.
uint32_t GetNumRows();
uint32_t GetNumVisible();
uint32_t GetNumSubClasses();
uint32_t GetPendingItems();
uint32_t GetInvSlotsSeen();
const TradeSkillInfo* GetRow(uint32_t position);
}  // namespace CGTradeSkillFrame
