// ServiceList: what the trainer, trade-skill and craft windows share. Each keeps a flat list of
// row records and one of header records, reused by every rebuild (ServiceListPool); header
// filters and expansion are 32-bit masks over bit (position mod 32); script positions are
// 1-based; filters follow one on/exclusive rule. The local player's 64 skill entries and the item
// stat lines of a created item are read here too. What the windows ask of the player, its pet and
// the spell code above the interface comes through LISTWINDOWHOOKS, installed by the client at
// start-up (ClientInstallListWindowHooks); an uninstalled hook answers "none". Main thread only.
#pragma once

#include "stpl.h"

#include <lua5.1/lua.hpp>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct ItemStats_C;
struct SkillLineAbilityRec;
struct SpellItemEnchantmentRec;
struct SpellRec;

// ---- hooks -----------------------------------------------------------------------------------
struct LISTWINDOWHOOKS {
  // the active player's GUID, 0 without one
  uint64_t    (*Player)             ();
  // UNIT_FIELD_LEVEL of a unit in view, 0 when it is none
  uint32_t    (*UnitLevel)          (uint64_t guid);
  // the first two bytes of the player's UNIT_FIELD_BYTES_0
  void        (*PlayerRaceClass)    (uint32_t* race, uint32_t* classId);
  // the player's UNIT_FIELD_CHARM (when charmFirst and non-zero) or UNIT_FIELD_SUMMON
  uint64_t    (*PlayerPet)          (int charmFirst);
  // PLAYER_SKILL_INFO_1_1: 64 entries of six 16-bit values; null without a player
  const uint16_t* (*PlayerSkillInfo)();
  uint32_t    (*ItemProficiency)    (uint32_t itemClass);   // CGPlayer_C::GetItemProficiency
  int32_t     (*SkillValue)         (uint32_t skillLine);   // CGPlayer_C::GetSkillValue
  // a unit's spell knowledge; false when the GUID names no unit in view
  bool        (*UnitHasSpell)       (uint64_t unit, int32_t spell);
  bool        (*UnitKnowsHigherRank)(uint64_t unit, int32_t spell);
  // the skill line of CGUnit_C::FindSkillLineAbility for the spell; 0 without one
  int32_t     (*UnitAbilitySkillLine)(uint64_t unit, int32_t spell);
  const SkillLineAbilityRec* (*FindAbility)(uint32_t race, uint32_t classId, int32_t spell);
  // the spell values of the caster (Spell_C_*)
  void        (*EffectPoints)       (const SpellRec* spell, uint32_t effect, int32_t* minPoints, int32_t* maxPoints,
                                     uint32_t level, int32_t pet);
  uint32_t    (*CasterLevel)        (int32_t spell, int32_t pet);
  int32_t     (*PowerCost)          (int32_t spell, int32_t pet);
  int32_t     (*PowerCostPerSecond) (int32_t spell, int32_t pet);
  // the player's trainer messages (418, 420)
  void        (*RequestTrainerList) (uint64_t trainer);
  void        (*BuyTrainerService)  (uint64_t trainer, int32_t spell);
  const char* (*ItemInventoryIcon)  (uint32_t displayId);   // "" without one
  // the spell text builders of the tooltip (out terminated, "" for no text)
  int         (*DescribeEffect)     (char* out, size_t size, const SpellRec* spell, uint32_t effect, uint32_t level,
                                     int32_t pet, int verbosity);
  int         (*DescribeAura)       (char* out, size_t size, const SpellRec* spell, uint32_t effect, uint32_t level,
                                     int32_t pet, int verbosity);
  int         (*DescribeEnchantment)(char* out, size_t size, const SpellItemEnchantmentRec* enchantment, uint32_t slot,
                                     int verbosity);
  int         (*DescribeTargets)    (char* out, size_t size, const SpellRec* spell, uint32_t effect);
};

// The non-null members replace the installed ones; null restores every default.
void                   ListWindowSetHooks(const LISTWINDOWHOOKS* hooks);
const LISTWINDOWHOOKS& ListWindowHooks();

// ---- record storage --------------------------------------------------------------------------
// Pointers to records of T, allocated one at a time when a rebuild needs more than the array holds
// and reused by every later rebuild; the window's own counters say how many are in use.
template <class T>
class ServiceListPool {
public:
  // At least count records exist.
  void     Reserve(uint32_t count) {
    while (m_records.Count() < count)
      *m_records.New() = new T();
  }
  T*       operator[](uint32_t index) const { return m_records.Data()[index]; }
  T**      Data() const                     { return m_records.Data(); }
  uint32_t Allocated() const                { return (uint32_t)m_records.Count(); }
  // Frees every record (the window's shut-down).
  void     Release() {
    for (uint32_t i = 0; i < m_records.Count(); ++i)
      delete m_records[i];
    m_records.SetCount(0);
  }

private:
  TYGrowableArray<T*> m_records;
};

// ---- masks and positions ---------------------------------------------------------------------
constexpr uint32_t SERVICELIST_ALL = 0xFFFFFFFFu;

inline uint32_t ServiceListBit(uint32_t position) { return 1u << (position % 32); }
inline bool     ServiceListMaskHas(uint32_t mask, uint32_t position) { return (mask & ServiceListBit(position)) != 0; }
// The filter rule: on = 0 clears the bit; on with a non-zero exclusive leaves the bit alone;
// otherwise the bit is set.
uint32_t ServiceListFilter(uint32_t mask, uint32_t bit, int32_t on, int32_t exclusive);

// Whether the script argument is a number (a numeric string counts, as in the script library).
inline bool ServiceListHasNumber(lua_State* L, int index) { return lua_isnumber(L, index) != 0; }
// The script's 1-based position at index as a 0-based one (truncated, then minus 1); -1 and below
// name no row.
int32_t ServiceListPosition(lua_State* L, int index);
// Whether a 0-based position lies below the bound.
inline bool ServiceListInRange(int32_t position, uint32_t bound) {
  return position >= 0 && (uint32_t)position < bound;
}

// The expansion mask after the script collapses (expand false) or expands the header at a 0-based
// position: every header for a position below 0; otherwise header is the position of the header
// that row names, and one below 0 raises bad (the row is no header).
uint32_t ServiceListExpansion(uint32_t mask, int32_t position, int32_t header, bool expand, const char* bad);

// The selected spell's 0-based position among the first count rows; -1 for no selection or none.
template <class ROW>
int32_t ServiceListFindSpell(const ServiceListPool<ROW>& rows, uint32_t count, int32_t spell) {
  if (!spell)
    return -1;
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i]->spellId == spell)
      return (int32_t)i;
  return -1;
}

// ---- sorting ---------------------------------------------------------------------------------
// Two names that may be missing: by YStrCmpI when both are there, a present one before a missing
// one; 0 when that does not decide.
int ServiceListCompareNames(const char* a, const char* b);

// The first keys of the recipe windows' rows (sortVisible, order, headerPosition, spellId): shown
// rows first and hidden ones in their old order, then, when the list has headers, by header, a
// header row (spellId headerRow) before the rows under it. Below or above 0 when these decide.
template <class ROW>
int ServiceListGroupOrder(const ROW* a, const ROW* b, bool grouped, int32_t headerRow) {
  auto order = [](uint32_t x, uint32_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (grouped) {
    if (a->sortVisible != b->sortVisible)
      return a->sortVisible > b->sortVisible ? -1 : 1;
    if (!a->sortVisible)
      return order(a->order, b->order);
    if (a->headerPosition != b->headerPosition)
      return order(a->headerPosition, b->headerPosition);
  }
  bool ha = a->spellId == headerRow, hb = b->spellId == headerRow;
  return ha == hb ? 0 : ha ? -1 : 1;
}

// The last keys of those rows: the spell id, then the position before the sort.
template <class ROW>
bool ServiceListLastBefore(const ROW* a, const ROW* b) {
  if (a->spellId != b->spellId)
    return a->spellId < b->spellId;
  return a->order < b->order;
}

// ---- the player's skill entries --------------------------------------------------------------
constexpr uint32_t SERVICELIST_SKILL_ENTRIES = 64;

struct PLAYERSKILLENTRY {
  uint16_t skillLine;   // 0: free
  uint16_t value;
  uint16_t maximum;
  uint16_t unused3;
  uint16_t step;
  uint16_t unused5;
};

// The first of the player's entries with that skill line; false when none matches or there is
// no player (entry zeroed).
bool ServiceListFindSkill(int32_t skillLine, PLAYERSKILLENTRY* entry);

// ---- item stat lines -------------------------------------------------------------------------
// Pushes the stat lines of the record for the local player, one string per line, and returns
// their number; 0 for no record.
int ServiceListPushItemStats(lua_State* L, const ItemStats_C* item);

// ---- texts -----------------------------------------------------------------------------------
// The interface's text of a key; "" when unknown.
const char* ServiceListText(const char* key);
// printf of a data-supplied format with the argument kinds of the call (YStrPrintfChecked); a
// format that does not take them is shown as it stands, with one warning per format.
void        ServiceListFormat(char* buffer, size_t size, const char* format, const char* kinds, ...);
// The same for any window; the warning names the owner ("Tooltip"), once per owner and format.
void        ServiceListFormatV(const char* owner, char* buffer, size_t size, const char* format, const char* kinds,
                               va_list args);
