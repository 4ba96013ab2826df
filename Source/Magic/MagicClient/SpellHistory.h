// Cooldowns and spell history: the client's own record of the cooldowns of the player's and the
// pet's spells and of the player's items. An entry holds a spell's own cooldown, its category
// cooldown and its start-recovery time; a held entry has not started yet and starts when the
// server says so. Times are millisecond ticks (OsGetAsyncTimeMs) compared by signed 32-bit
// difference, so the clock may wrap. Main thread only.
#pragma once

#include "stpl.h"

#include <cstdint>

struct SpellRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SPELLHISTORY_PLAYER         = 0;
constexpr uint32_t SPELLHISTORY_PET            = 1;
constexpr uint32_t SPELLHISTORY_LISTS          = 2;
constexpr uint32_t SPELLHISTORY_PURGE_INTERVAL = 120000;   // ms between sweeps of ended entries
// Past this many active entries Add first sweeps the ended ones, so a flood stays bounded.
constexpr uint32_t SPELLHISTORY_SWEEP_COUNT    = 256;

// Script events of the cooldown displays.
constexpr uint32_t EVENT_ACTIONBAR_UPDATE_COOLDOWN = 207;
constexpr uint32_t EVENT_SPELL_UPDATE_COOLDOWN     = 246;
constexpr uint32_t EVENT_BAG_UPDATE_COOLDOWN       = 307;
constexpr uint32_t EVENT_PET_BAR_UPDATE_COOLDOWN   = 334;

// ---- SPELLHISTORY: one cooldown entry ----------------------------------------------------------
struct SPELLHISTORY {
  TYLink<SPELLHISTORY>  m_link;
  int32_t               m_spellID;
  int32_t               m_itemID;                  // the item's entry id, 0 for a plain cast
  uint32_t              m_startTime;               // own cooldown and start-recovery start
  int32_t               m_duration;                // ms, 0: none
  int32_t               m_category;
  uint32_t              m_categoryStartTime;
  int32_t               m_categoryDuration;        // ms, 0: none
  uint8_t               m_onHold;                  // the cooldowns have not started
  int32_t               m_startRecoveryCategory;   // SpellRec field 133
  int32_t               m_startRecoveryTime;       // SpellRec field 134, ms, 0: none
};

// ---- SpellHistoryList --------------------------------------------------------------------------
// The active entries oldest first, and a free list they return to for reuse: steady casting
// allocates nothing. Entries live until the process ends.
class SpellHistoryList {
public:
  // Nothing when duration, category duration, held and start-recovery time are all 0.
  void                  Add        (int32_t spell, int32_t item, uint32_t start, int32_t duration, int32_t category,
                                    uint32_t categoryStart, int32_t categoryDuration, int32_t held,
                                    int32_t startRecoveryCategory, int32_t startRecoveryTime);
  // True when a cooldown that applies to the spell (with the item: its category there) ends
  // after now; the latest end gives duration, start and enable (0 while held, start = now).
  // Without a spell row false, the outputs untouched.
  bool                  GetCooldown(int32_t spell, int32_t item, int32_t* duration, uint32_t* start,
                                    int32_t* enable) const;
  bool                  IsHeld     (int32_t spell, int32_t item) const;
  // Every held entry of the spell starts at `time`, or with drop goes to the free list.
  void                  ReleaseHold(int32_t spell, uint32_t time, int32_t drop);
  // Every active entry to the free list.
  void                  Clear      ();
  // Entries neither held nor with a running cooldown or start-recovery time go to the free list.
  void                  Expire     (uint32_t now);

  uint32_t              ActiveCount() const        { return m_activeCount; }
  const SPELLHISTORY*   Head       () const        { return m_active.Head(); }
  const SPELLHISTORY*   Next       (const SPELLHISTORY* entry) const { return m_active.Next(entry); }

private:
  SPELLHISTORY*         NewEntry   ();
  void                  Free       (SPELLHISTORY* entry);   // the caller then calls RebuildOrder
  void                  RebuildOrder();

  TYList<SPELLHISTORY, &SPELLHISTORY::m_link> m_active;
  TYList<SPELLHISTORY, &SPELLHISTORY::m_link> m_free;
  uint32_t              m_activeCount = 0;
  // The active entries in list order: a query reads them without following the links one by one.
  TYGrowableArray<SPELLHISTORY*> m_order;
};

// ---- item spells that went off before the item's record was known ---------------------------------
struct ITEMCOOLDOWNHASHNODE : TYHashObject<ITEMCOOLDOWNHASHNODE, HASHKEY_INT> {
  int32_t               m_spellID;
  uint32_t              m_startTime;
  uint8_t               m_onHold;
};
typedef TYHashTable<ITEMCOOLDOWNHASHNODE, HASHKEY_INT> ITEMCOOLDOWNTABLE;

// Index SPELLHISTORY_PLAYER the player's, SPELLHISTORY_PET the pet's.
extern SpellHistoryList   s_spellHistory[SPELLHISTORY_LISTS];
extern ITEMCOOLDOWNTABLE  s_pendingItemCooldowns;
extern uint32_t           s_nextHistoryPurge;   // tick of the next sweep of ended entries

// ---- cooldown queries ----------------------------------------------------------------------------
// GetCooldown (spell, 0) on list 0 (player) or 1 (pet); another list index answers false.
bool Spell_C_GetSpellCooldown   (int32_t spell, uint32_t list, int32_t* duration, uint32_t* start, int32_t* enable);
// The item's first on-use spell decides, on the player's list. Without the item's record the
// record is asked for and the answer is false; Spell_C_ItemCooldownCallback follows.
bool Spell_C_GetItemCooldown    (int32_t item, int32_t* duration, uint32_t* start, int32_t* enable);
bool Spell_C_IsSpellCooldownHeld(const SpellRec* spell, uint32_t list);
bool Spell_C_IsItemCooldownHeld (int32_t item);
// The item record's answer: the three cooldown events when a cooldown now applies.
void Spell_C_ItemCooldownCallback(uint32_t item, const uint64_t* guid, void* param, bool found);

// ---- entries from the server and the casts sent ------------------------------------------------------
// One cooldown of a spell-list message: `remaining` and `remainingCategory` ms are left of the
// full cooldowns (the row's, or the item's), which started that long before now.
void Spell_C_RestoreCooldown    (int32_t spell, int32_t item, int32_t category, int32_t remaining,
                                 int32_t remainingCategory, int32_t held, uint32_t list);
// The start-recovery entry of a cast just sent (fields 133 and 134), on the player's list.
void Spell_C_AddStartRecovery   (const SpellRec* spell, uint32_t now);
// Both lists to their free lists, the pending item cooldowns freed, the sweep time reset
// (leaving the world).
void Spell_C_ClearHistory       ();
