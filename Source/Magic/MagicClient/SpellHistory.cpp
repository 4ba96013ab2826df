/*
 * Keeps cooldowns as timed entries, one list per owner, and answers for a spell or an item which
 * of the cooldowns that apply to it ends last. Add puts an entry both in the linked list and in
 * m_order, the array GetCooldown reads, so code that calls Free must rebuild that array before the
 * next query. Item queries go through the item's first on-use spell and may have to wait for the
 * item cache, whose callback then signals the cooldown events. A held entry does not run down
 * until ReleaseHold gives it a start time.
 */
#include "Magic/MagicClient/SpellHistory.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript_Object.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YMem.h"

#include <new>

SpellHistoryList  s_spellHistory[SPELLHISTORY_LISTS];
ITEMCOOLDOWNTABLE s_pendingItemCooldowns;
uint32_t          s_nextHistoryPurge = 0;

namespace {

// Ticks wrap: a time is before another when their difference is negative as a signed value.
bool Before(uint32_t a, uint32_t b) { return (int32_t)(a - b) < 0; }

// now - duration + remaining, in wrapping 32-bit arithmetic.
uint32_t StartedAgo(uint32_t now, int32_t duration, int32_t remaining) {
  // With now 100000, duration 10000 and remaining 4000 the start is 94000, so the cooldown ends at
  // 104000, 4000 ms ahead. The casts to unsigned let a start before tick 0 wrap round instead of
  // overflowing a signed value.
  return now - (uint32_t)duration + (uint32_t)remaining;
}

// The item's record when it is cached; nothing is asked.
const ItemStats_C* CachedItem(int32_t item) {
  // Item 0 means a plain cast and gives null without a lookup.
  return item ? g_itemStatsCache.GetRecord(item, nullptr, nullptr, nullptr) : nullptr;
}

// The cooldown category the spell shares: the row's, or the item's for that spell when above 0.
int32_t CooldownCategory(const SpellRec* spell, int32_t item) {
  // GetCooldown and IsHeld both take the category from here, because an item's cast is stored
  // under the item's category, which may differ from the row's. The loop does not stop at a match:
  // if the item carries the spell twice with categories above 0, the later slot wins.
  int32_t category = spell->m_Column2;
  if (const ItemStats_C* stats = CachedItem(item))
    for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i)
      if (stats->m_spellId[i] == spell->m_ID && stats->m_spellCategory[i] > 0)
        category = stats->m_spellCategory[i];
  return category;
}

// The item's first on-use spell, 0 without one.
int32_t ItemUseSpell(const ItemStats_C* stats) {
  // Slots are tried in order, and a trigger value of 0 marks an on-use spell.
  for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i)
    if (stats->m_spellId[i] > 0 && stats->m_spellTrigger[i] == 0)
      return stats->m_spellId[i];
  return 0;
}

// The item's record: with `ask`, a missing one is asked for, and the callback follows.
const ItemStats_C* ItemRecord(int32_t item, bool ask) {
  if (!ask)
    return CachedItem(item);
  // When the record is missing this returns null now, and the caller has to answer without it.
  uint64_t guid = ClntObjMgrGetActivePlayer();
  return g_itemStatsCache.GetRecord(item, &guid, Spell_C_ItemCooldownCallback, nullptr);
}

// Serves both the query and the cache callback. The callback passes ask as false, so the answer to
// one request does not start another.
bool ItemCooldown(int32_t item, bool ask, int32_t* duration, uint32_t* start, int32_t* enable) {
  const ItemStats_C* stats = ItemRecord(item, ask);
  int32_t            spell = stats ? ItemUseSpell(stats) : 0;
  // An unknown record and an item without an on-use spell both end here, with the outputs still
  // unwritten.
  if (!spell)
    return false;
  return s_spellHistory[SPELLHISTORY_PLAYER].GetCooldown(spell, item, duration, start, enable);
}

}  // namespace

// ---- SpellHistoryList --------------------------------------------------------------------------
SPELLHISTORY* SpellHistoryList::NewEntry() {
  // A reused entry still holds the values of its last use, so Add has to write every data field.
  // The entry comes back unlinked and uncounted; the caller does both.
  SPELLHISTORY* entry = m_free.Head();
  if (entry) {
    m_free.Unlink(entry);
    return entry;
  }
  // Kept for reuse until the process ends; the lists unlink them at exit.
  void* mem = YMemAlloc(sizeof(SPELLHISTORY), "SPELLHISTORY", YERR_KIND_TYPE, YMEM_ZEROFILL | YMEM_KEEPATEXIT);
  return new (mem) SPELLHISTORY();
}

// Both lists share m_link, so the entry must leave one before it joins the other. Afterwards Next
// follows the free list, and m_order still points at the entry until RebuildOrder.
void SpellHistoryList::Free(SPELLHISTORY* entry) {
  m_active.Unlink(entry);
  m_free.Link(entry);
  --m_activeCount;
}

void SpellHistoryList::RebuildOrder() {
  // m_activeCount must equal the length of m_active: the loop below writes one slot per linked
  // entry and checks no bound.
  m_order.SetCount(m_activeCount);
  SPELLHISTORY** order = m_order.Data();
  uint32_t       i     = 0;
  for (SPELLHISTORY* e = m_active.Head(); e; e = m_active.Next(e))
    order[i++] = e;
}

void SpellHistoryList::Add(int32_t spell, int32_t item, uint32_t start, int32_t duration, int32_t category,
                           uint32_t categoryStart, int32_t categoryDuration, int32_t held,
                           int32_t startRecoveryCategory, int32_t startRecoveryTime) {
  if (!duration && !categoryDuration && !held && !startRecoveryTime)
    return;
  // Only ended entries leave, so a flood of cooldown messages stays bounded and no answer changes.
  if (m_activeCount >= SPELLHISTORY_SWEEP_COUNT)
    Expire(OsGetAsyncTimeMs());
  // The sweep runs before the new entry exists. If nothing had ended, the entry is added all the
  // same and the list grows past the sweep count.
  SPELLHISTORY* entry = NewEntry();
  m_active.Link(entry);
  ++m_activeCount;
  *m_order.New() = entry;
  entry->m_spellID               = spell;
  entry->m_itemID                = item;
  entry->m_startTime             = start;
  entry->m_duration              = duration;
  entry->m_category              = category;
  entry->m_categoryStartTime     = categoryStart;
  entry->m_categoryDuration      = categoryDuration;
  entry->m_onHold                = held ? 1 : 0;
  entry->m_startRecoveryCategory = startRecoveryCategory;
  entry->m_startRecoveryTime     = startRecoveryTime;
}

bool SpellHistoryList::GetCooldown(int32_t spell, int32_t item, int32_t* duration, uint32_t* start,
                                   int32_t* enable) const {
  *enable = 1;
  // Without entries nothing runs: the row, the item's category and the clock are not needed.
  const uint32_t  count = m_order.Count();
  const SpellRec* row   = count ? g_spellDB.GetRecord(spell) : nullptr;
  if (!row)
    return false;
  int32_t  category   = CooldownCategory(row, item);
  // Start recovery is matched by this field alone, so an entry made by one spell also applies to
  // other spells with the same value.
  int32_t  srCategory = row->m_Column133;
  uint32_t now        = OsGetAsyncTimeMs();
  // Starting from now keeps ended cooldowns from winning. One that ends exactly now fills the
  // outputs but leaves latest equal to now, so the answer is still false.
  uint32_t latest     = now;
  // A test wins when it ends no earlier than the latest so far: later entries win ties.
  auto test = [&](int32_t length, uint32_t from, bool held) {
    // A held cooldown is measured as if it began now, so its whole length is left. At now 10000, a
    // cooldown of 5000 started at 8000 ends at 13000 and beats a start recovery of 1500 started at
    // 9500, which ends at 11000; the outputs are 5000 and 8000.
    uint32_t end = (uint32_t)length + (held ? now : from);
    if ((int32_t)(end - latest) < 0)
      return;
    *duration = length;
    *start    = held ? now : from;
    *enable   = held ? 0 : 1;
    latest    = end;
  };
  SPELLHISTORY* const* order = m_order.Data();
  for (uint32_t i = 0; i < count; ++i) {
    const SPELLHISTORY* e    = order[i];
    bool                held = e->m_onHold != 0;
    // The own cooldown belongs to the pair of spell and item. The same spell cast from another
    // item is met only by the category and start-recovery tests below.
    if (e->m_duration && e->m_spellID == spell && e->m_itemID == item)
      test(e->m_duration, e->m_startTime, held);
    if (e->m_categoryDuration && e->m_category == category)
      test(e->m_categoryDuration, e->m_categoryStartTime, held);
    if (e->m_startRecoveryTime && e->m_startRecoveryCategory == srCategory)
      test(e->m_startRecoveryTime, e->m_startTime, held);
  }
  return latest != now;
}

// Uses the same spell, item and category matches as GetCooldown, but looks at held entries alone
// and leaves start recovery out.
bool SpellHistoryList::IsHeld(int32_t spell, int32_t item) const {
  const SpellRec* row = g_spellDB.GetRecord(spell);
  if (!row)
    return false;
  int32_t category = CooldownCategory(row, item);
  for (const SPELLHISTORY* e = m_active.Head(); e; e = m_active.Next(e)) {
    if (!e->m_onHold)
      continue;
    if (e->m_duration && e->m_spellID == spell && e->m_itemID == item)
      return true;
    if (e->m_categoryDuration && e->m_category == category)
      return true;
  }
  return false;
}

// Matches by spell only, so held entries of the same spell from different items are released
// together.
void SpellHistoryList::ReleaseHold(int32_t spell, uint32_t time, int32_t drop) {
  uint32_t count = m_activeCount;
  for (SPELLHISTORY* e = m_active.Head(); e;) {
    // Free relinks the entry into the free list, so its successor must be read first.
    SPELLHISTORY* next = m_active.Next(e);
    if (e->m_onHold && e->m_spellID == spell) {
      if (drop) {
        Free(e);
      } else {
        // The lengths stay as stored: 8000 ms held and released at tick 50000 ends at 58000.
        e->m_startTime         = time;
        e->m_categoryStartTime = time;
        e->m_onHold            = 0;
      }
    }
    e = next;
  }
  // Entries that merely start keep their place; only dropped ones leave m_order out of date.
  if (m_activeCount != count)
    RebuildOrder();
}

void SpellHistoryList::Clear() {
  while (SPELLHISTORY* e = m_active.Head())
    Free(e);
  RebuildOrder();
}

void SpellHistoryList::Expire(uint32_t now) {
  uint32_t count = m_activeCount;
  // A cooldown that ends exactly at now counts as ended: start 1000, length 500 and now 1500 gives
  // false. GetCooldown draws the line at the same tick, so freeing such an entry changes no
  // answer.
  auto running = [now](int32_t length, uint32_t from) {
    return length && Before(now, from + (uint32_t)length);
  };
  for (SPELLHISTORY* e = m_active.Head(); e;) {
    SPELLHISTORY* next = m_active.Next(e);
    // A running start-recovery time keeps its entry too: a sweep never shortens a global cooldown.
    bool keep = e->m_onHold || running(e->m_duration, e->m_startTime) ||
                running(e->m_categoryDuration, e->m_categoryStartTime) ||
                running(e->m_startRecoveryTime, e->m_startTime);
    if (!keep)
      Free(e);
    e = next;
  }
  if (m_activeCount != count)
    RebuildOrder();
}

// ---- queries -----------------------------------------------------------------------------------
bool Spell_C_GetSpellCooldown(int32_t spell, uint32_t list, int32_t* duration, uint32_t* start, int32_t* enable) {
  if (list >= SPELLHISTORY_LISTS)
    return false;
  return s_spellHistory[list].GetCooldown(spell, 0, duration, start, enable);
}

bool Spell_C_GetItemCooldown(int32_t item, int32_t* duration, uint32_t* start, int32_t* enable) {
  return ItemCooldown(item, true, duration, start, enable);
}

bool Spell_C_IsSpellCooldownHeld(const SpellRec* spell, uint32_t list) {
  if (!spell || list >= SPELLHISTORY_LISTS)
    return false;
  return s_spellHistory[list].IsHeld(spell->m_ID, 0);
}

bool Spell_C_IsItemCooldownHeld(int32_t item) {
  const ItemStats_C* stats = ItemRecord(item, true);
  int32_t            spell = stats ? ItemUseSpell(stats) : 0;
  return spell && s_spellHistory[SPELLHISTORY_PLAYER].IsHeld(spell, item);
}

void Spell_C_ItemCooldownCallback(uint32_t item, const uint64_t*, void*, bool found) {
  int32_t  duration = 0, enable = 0;
  uint32_t start    = 0;
  // The values read here only decide whether to signal; the events carry none of them.
  if (!found || !ItemCooldown((int32_t)item, false, &duration, &start, &enable))
    return;
  FrameScript_SignalEvent(EVENT_ACTIONBAR_UPDATE_COOLDOWN);
  FrameScript_SignalEvent(EVENT_SPELL_UPDATE_COOLDOWN);
  FrameScript_SignalEvent(EVENT_BAG_UPDATE_COOLDOWN);
}

// ---- entries -----------------------------------------------------------------------------------
void Spell_C_RestoreCooldown(int32_t spell, int32_t item, int32_t category, int32_t remaining,
                             int32_t remainingCategory, int32_t held, uint32_t list) {
  uint32_t        now = OsGetAsyncTimeMs();
  const SpellRec* row = g_spellDB.GetRecord(spell);
  if (!row || list >= SPELLHISTORY_LISTS)
    return;
  // The item's own times for the spell when its record carries it; else the spell's.
  int32_t itemCooldown = -1, itemCategoryCooldown = -1;
  if (const ItemStats_C* stats = CachedItem(item)) {
    for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i) {
      if (stats->m_spellId[i] == spell) {
        itemCooldown         = stats->m_spellCooldown[i];
        itemCategoryCooldown = stats->m_spellCategoryCooldown[i];
        break;
      }
    }
  }
  int32_t  duration = 0, categoryDuration = 0;
  uint32_t start = 0, categoryStart = 0;
  if (remaining > 0) {
    // An item time of 0 counts as the item's own and wins over the row; a negative one falls back
    // to the row. If more is left than the full time, the remainder becomes the duration: 8000
    // with 9000 left is stored as 9000 starting now, not as a start in the future.
    duration = itemCooldown >= 0 ? itemCooldown : row->m_RecoveryTime;
    if (duration < remaining)
      duration = remaining;
    start = StartedAgo(now, duration, remaining);
  }
  if (remainingCategory > 0) {
    // Worked out apart from the own cooldown, so one entry can carry two different start times.
    categoryDuration = itemCategoryCooldown >= 0 ? itemCategoryCooldown : row->m_CategoryRecoveryTime;
    if (categoryDuration < remainingCategory)
      categoryDuration = remainingCategory;
    categoryStart = StartedAgo(now, categoryDuration, remainingCategory);
  }
  s_spellHistory[list].Add(spell, item, start, duration, category, categoryStart, categoryDuration, held, 0, 0);
}

void Spell_C_AddStartRecovery(const SpellRec* spell, uint32_t now) {
  if (!spell || (!spell->m_Column133 && !spell->m_Column134))
    return;
  // The start-recovery time is the only length passed, so with m_Column134 at 0 Add stores
  // nothing, even when m_Column133 is set.
  s_spellHistory[SPELLHISTORY_PLAYER].Add(spell->m_ID, 0, now, 0, 0, now, 0, 0, spell->m_Column133,
                                          spell->m_Column134);
}

void Spell_C_ClearHistory() {
  for (SpellHistoryList& list : s_spellHistory)
    list.Clear();
  s_pendingItemCooldowns.Clear();
  s_pendingItemCooldowns.Destroy();
  // While the tick is below 2^31, a value of 0 makes the sweep due the next time OnSpellGo reaches
  // its check.
  s_nextHistoryPurge = 0;
}
