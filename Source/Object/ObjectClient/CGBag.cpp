#include "Object/ObjectClient/CGBag.h"

#include "Object/ObjectClient/CGItem_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"
#include "YErr.h"

#include <bit>
#include <cstring>

namespace {

// Bags inside the searched bag are searched, bags inside those are not: a container lies in the
// inventory, never deeper, and a server that nests two bags in each other cannot make it loop.
constexpr uint32_t BAG_MAX_DEPTH = 1;

// The inventory slots the range flags select, one bit per slot 0-62.
uint64_t RangeSlots(uint32_t flags) {
  uint64_t slots = 0;
  if (flags & BAG_RANGE_EQUIPMENT) slots |= (1ull << 19) - 1;                 // 0-18
  if (flags & BAG_RANGE_BAGS)      slots |= ((1ull << 4) - 1) << 19;          // 19-22
  if (flags & BAG_RANGE_PACK)      slots |= ((1ull << 16) - 1) << 23;         // 23-38
  if (flags & BAG_RANGE_BANK)      slots |= ((1ull << 24) - 1) << 39;         // 39-62
  return slots;
}

struct ClassMatch {
  uint32_t itemClass;
  uint32_t subClassMask;
};

int MatchEntry(CGItem_C* item, uintptr_t entry) { return item->m_obj->entry == (uint32_t)entry; }

int MatchClass(CGItem_C* item, uintptr_t arg) {
  const ClassMatch* m = reinterpret_cast<const ClassMatch*>(arg);
  if (item->GetClassID() != m->itemClass)
    return 0;
  uint32_t sub = item->GetSubClassID();
  return !m->subClassMask || (sub < 32 && (m->subClassMask & (1u << sub)));
}


// The item of a slot with its field block.
struct SlotItem {
  CGItem_C*       item;
  const uint32_t* fields;
  uint32_t        typeMask;   // of the kind it was created as
};

// The item of a slot. While lookups are allowed (every bag walk but a faulty one) the manager's
// table is read in place: the entry's kind is the one the object was created as (its type field
// is the wire's), its field block is the object's, and the object's flags are read only while an
// object is being disabled or re-enabled, the one time an active entry can hold a disabled one.
// The checked lookup reports the rest.
inline bool ItemOf(const ClntObjMgr* mgr, uint64_t guid, SlotItem* out) {
  const C_OBJECTHASH* entry;
  if (mgr && mgr->m_lookupsAllowed) {
    entry = mgr->m_active.Lookup(guid);
    if (!entry || !(entry->m_typeMask & TYPE_ITEM) || !entry->m_object ||
        (mgr->m_enableChanges && entry->m_object->IsDisabled()))
      return false;
  } else {
    CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
    entry              = object ? ClntObjMgrFindHashEntry(guid) : nullptr;
    if (!entry || entry->m_object != object || !(entry->m_typeMask & TYPE_ITEM) || object->IsDisabled())
      return false;
  }
  out->item     = static_cast<CGItem_C*>(entry->m_object);
  out->fields   = entry->m_fields;
  out->typeMask = entry->m_typeMask;
  return true;
}

// The bag's slot records for this walk, reset when the object table changed since they were
// filled; null when the walk looks each slot up (a faulty walk, no manager, or an object being
// disabled or re-enabled, whose flags change within one generation).
CGBag::SlotRecord* SlotRecords(const CGBag& bag, const ClntObjMgr* mgr) {
  if (!mgr || !mgr->m_lookupsAllowed || mgr->m_enableChanges || !bag.m_maxSlots)
    return nullptr;
  if (!bag.m_cache) {
    bag.m_cache.reset(new CGBag::SlotRecord[bag.m_maxSlots]());
    bag.m_cacheMgr = nullptr;
  }
  if (bag.m_cacheMgr != mgr || bag.m_cacheGeneration != s_objTableGeneration) {
    for (uint32_t i = 0; i < bag.m_maxSlots; ++i)
      bag.m_cache[i].guid = 0;
    bag.m_cacheMgr        = mgr;
    bag.m_cacheGeneration = s_objTableGeneration;
  }
  return bag.m_cache.get();
}

// The item of slot i: its record while the records are current, else looked up, and kept when
// they are. A walk that runs predicates checks at each slot that the table is still the one the
// records were filled from (a predicate may change it, or disable an object); a count runs none.
template <bool PREDICATES>
inline bool SlotItemOf(const CGBag& bag, const ClntObjMgr* mgr, CGBag::SlotRecord* records, uint32_t i,
                       uint64_t guid, SlotItem* out) {
  bool current = records && (!PREDICATES || bag.m_cacheGeneration == s_objTableGeneration);
  if (current && records[i].guid == guid) {
    const CGBag::SlotRecord& r = records[i];
    *out = {r.item, r.fields, r.typeMask};
    return r.item != nullptr;
  }
  bool found = ItemOf(mgr, guid, out);
  if (current)
    records[i] = found ? CGBag::SlotRecord{guid, out->item, out->fields, out->typeMask}
                       : CGBag::SlotRecord{guid, nullptr, nullptr, 0};
  return found;
}

// One bag's walk: the slots it takes and its records.
struct BagScan {
  BagScan(const CGBag& bag, uint32_t rangeFlags, uint32_t depth) {
    uint32_t ranges = rangeFlags;
    if (bag.m_inventory && !(ranges & (BAG_RANGE_EQUIPMENT | BAG_RANGE_BAGS | BAG_RANGE_PACK)))
      ranges |= BAG_RANGE_EQUIPMENT | BAG_RANGE_BAGS | BAG_RANGE_PACK;
    nested    = !(rangeFlags & BAG_SKIP_NESTED) && depth < BAG_MAX_DEPTH;
    inventory = bag.m_inventory != 0;
    uint64_t taken = inventory ? RangeSlots(ranges) : ~0ull;
    count     = bag.SlotCount();
    mgr       = ClntObjMgrGetCurrent();
    records   = SlotRecords(bag, mgr);
    pending   = taken & (count >= 64 ? ~0ull : (1ull << count) - 1);
  }
  // The next slot taken, in slot order: the first 64 by the bits of those taken, the rest (a
  // bag's, never the inventory's) each.
  bool Next(uint32_t* i) {
    if (pending) {
      *i = (uint32_t)__builtin_ctzll(pending);
      pending &= pending - 1;
      return true;
    }
    if (inventory || rest >= count)
      return false;
    *i = rest++;
    return true;
  }

  const ClntObjMgr*  mgr;
  CGBag::SlotRecord* records;
  uint64_t           pending;      // of the first 64 slots, those Next has still to give
  uint32_t           rest = 64;    // the next slot past them
  uint32_t           count;
  bool               nested;
  bool               inventory;
};

// The low word first: on this little-endian target one 64-bit load.
static_assert(std::endian::native == std::endian::little);
uint64_t GUIDAt(const uint32_t* slots, uint32_t i) {
  uint64_t guid;
  std::memcpy(&guid, slots + i * 2, sizeof guid);
  return guid;
}

// The search of one bag: accept(item) ends it with that item. Nested bags are searched from
// depth 0 only.
template <class ACCEPT>
CGItem_C* Walk(const CGBag& bag, const ACCEPT& accept, uint64_t* bagGUID, uint32_t* slot, uint32_t rangeFlags,
               uint32_t depth) {
  BagScan scan(bag, rangeFlags, depth);
  for (uint32_t i; scan.Next(&i);) {
    uint64_t guid = GUIDAt(bag.m_slots, i);
    SlotItem found;
    if (!guid || !SlotItemOf<true>(bag, scan.mgr, scan.records, i, guid, &found))
      continue;
    if (accept(found.item)) {
      *bagGUID = bag.m_owner;
      *slot    = i;
      return found.item;
    }
    // Only containers have bags of their own.
    if (!scan.nested || !(found.typeMask & TYPE_CONTAINER))
      continue;
    if (CGBag* inner = found.item->GetBag())
      if (CGItem_C* hit = Walk(*inner, accept, bagGUID, slot, rangeFlags, depth + 1))
        return hit;
  }
  return nullptr;
}

// The stack counts of one bag's items of the entry (-1: every item), with those of its bags from
// depth 0: the same slots as the walk.
uint32_t Count(const CGBag& bag, int32_t entry, uint32_t rangeFlags, uint32_t depth) {
  BagScan  scan(bag, rangeFlags, depth);
  uint32_t total = 0;
  for (uint32_t i; scan.Next(&i);) {
    uint64_t guid = GUIDAt(bag.m_slots, i);
    SlotItem found;
    if (!guid || !SlotItemOf<false>(bag, scan.mgr, scan.records, i, guid, &found))
      continue;
    if (entry == -1 || found.fields[OBJECT_FIELD_ENTRY] == (uint32_t)entry)
      total += found.fields[ITEM_FIELD_STACK_COUNT];
    if (scan.nested && (found.typeMask & TYPE_CONTAINER))
      if (CGBag* inner = found.item->GetBag())
        total += Count(*inner, entry, rangeFlags, depth + 1);
  }
  return total;
}

}  // namespace

void CGBag::Init(const uint32_t* slotCount, const uint32_t* slots, uint64_t owner, uint32_t inventory,
                 uint32_t maxSlots) {
  m_slotCount = slotCount;
  m_slots     = slots;
  m_owner     = owner;
  m_inventory = inventory;
  m_maxSlots  = maxSlots;
  m_cache.reset();
  m_cacheMgr  = nullptr;
}

uint32_t CGBag::SlotCount() const {
  if (!m_slotCount)
    return 0;
  return *m_slotCount < m_maxSlots ? *m_slotCount : m_maxSlots;
}

uint64_t CGBag::SlotGUID(uint32_t slot) const {
  if (slot >= SlotCount())
    return 0;
  return (uint64_t)m_slots[slot * 2 + 1] << 32 | m_slots[slot * 2];
}

CGItem_C* CGBag::FindItem(BAGITEMPROC func, uintptr_t arg, uint64_t* bagGUID, uint32_t* slot, uint32_t rangeFlags) {
  YPARAMCHECK(func, "func");
  uint64_t bag = 0;
  uint32_t at  = 0;
  CGItem_C* found = Search(func, arg, &bag, &at, rangeFlags, 0);
  if (bagGUID) *bagGUID = found ? bag : 0;
  if (slot)    *slot    = found ? at : 0;
  return found;
}

CGItem_C* CGBag::Search(BAGITEMPROC func, uintptr_t arg, uint64_t* bagGUID, uint32_t* slot, uint32_t rangeFlags,
                        uint32_t depth) {
  return Walk(*this, [func, arg](CGItem_C* item) { return func(item, arg) != 0; }, bagGUID, slot, rangeFlags, depth);
}

CGItem_C* CGBag::FindItemIf(BAGITEMPROC func, uintptr_t arg, uint32_t rangeFlags) {
  return FindItem(func, arg, nullptr, nullptr, rangeFlags);
}

CGItem_C* CGBag::FindItemByEntry(uint32_t entry, uint64_t* bagGUID, uint32_t* slot, uint32_t rangeFlags) {
  return FindItem(MatchEntry, entry, bagGUID, slot, rangeFlags);
}

CGItem_C* CGBag::FindItemByClass(uint32_t itemClass, uint32_t subClassMask, uint64_t* bagGUID, uint32_t* slot,
                                 uint32_t rangeFlags) {
  ClassMatch match = {itemClass, subClassMask};
  return FindItem(MatchClass, reinterpret_cast<uintptr_t>(&match), bagGUID, slot, rangeFlags);
}

uint32_t CGBag::CountItems(int32_t entry, uint32_t rangeFlags) { return Count(*this, entry, rangeFlags, 0); }

// ---- inventory results -----------------------------------------------------------------------------
uint32_t InventoryResultToGameError(uint32_t result) {
  static const uint16_t s_errors[] = {
    GERR_NUM_TYPES, 1, 2, 5, 6, 8, 9, 4, 10, 3,     // 0-9 (4 has no error of its own)
    3, 10, 10, 140, 11, 11, 12, 10, 14, 13,         // 10-19
    15, 16, 17, 34, 112, 18, 19, 6, 20, 21,         // 20-29
    7, 22, 23, 24, 25, 26, 113, 114, 6, 250,        // 30-39
    251, 254, 255, 256, 257, 258, 259, 265, 0, 30,  // 40-49
    6, 17, 14, 6, 30,                               // 50-54
  };
  return result < sizeof s_errors / sizeof s_errors[0] ? s_errors[result] : 6;
}
