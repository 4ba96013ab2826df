#include "Object/ObjectClient/CGBag.h"

#include "Object/ObjectClient/CGItem_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"
#include "YErr.h"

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


// The object of a slot: the manager's table read in place while lookups are allowed, which is
// every bag walk but a faulty one; the checked lookup reports the rest.
CGObject_C* ObjectOf(const ClntObjMgr* mgr, uint64_t guid) {
  if (!mgr || !mgr->m_lookupsAllowed)
    return ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  C_OBJECTHASH* entry = mgr->m_active.Lookup(guid);
  return entry ? entry->m_object : nullptr;
}

// The search of one bag: accept(item) ends it with that item. Nested bags are searched from
// depth 0 only.
template <class ACCEPT>
CGItem_C* Walk(const CGBag& bag, const ACCEPT& accept, uint64_t* bagGUID, uint32_t* slot, uint32_t rangeFlags,
               uint32_t depth) {
  uint32_t ranges = rangeFlags;
  if (bag.m_inventory && !(ranges & (BAG_RANGE_EQUIPMENT | BAG_RANGE_BAGS | BAG_RANGE_PACK)))
    ranges |= BAG_RANGE_EQUIPMENT | BAG_RANGE_BAGS | BAG_RANGE_PACK;
  bool     nested = !(rangeFlags & BAG_SKIP_NESTED) && depth < BAG_MAX_DEPTH;
  uint64_t taken  = bag.m_inventory ? RangeSlots(ranges) : ~0ull;
  uint32_t count  = bag.SlotCount();
  const ClntObjMgr* mgr = ClntObjMgrGetCurrent();
  for (uint32_t i = 0; i < count; ++i) {
    if (i < 64 ? !(taken >> i & 1) : bag.m_inventory)
      continue;
    uint64_t guid = (uint64_t)bag.m_slots[i * 2 + 1] << 32 | bag.m_slots[i * 2];
    if (!guid)
      continue;
    CGObject_C* object = ObjectOf(mgr, guid);
    if (!object || object->IsDisabled() || !object->IsA(TYPE_ITEM))
      continue;
    CGItem_C* item = static_cast<CGItem_C*>(object);
    if (accept(item)) {
      *bagGUID = bag.m_owner;
      *slot    = i;
      return item;
    }
    // Only containers have bags of their own.
    if (!nested || !item->IsA(TYPE_CONTAINER))
      continue;
    if (CGBag* inner = item->GetBag())
      if (CGItem_C* hit = Walk(*inner, accept, bagGUID, slot, rangeFlags, depth + 1))
        return hit;
  }
  return nullptr;
}

}  // namespace

void CGBag::Init(const uint32_t* slotCount, const uint32_t* slots, uint64_t owner, uint32_t inventory,
                 uint32_t maxSlots) {
  m_slotCount = slotCount;
  m_slots     = slots;
  m_owner     = owner;
  m_inventory = inventory;
  m_maxSlots  = maxSlots;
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
  if (!func) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("%s", "func");
  }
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

uint32_t CGBag::CountItems(int32_t entry, uint32_t rangeFlags) {
  uint32_t total = 0;
  uint64_t bag   = 0;
  uint32_t slot  = 0;
  Walk(*this, [entry, &total](CGItem_C* item) {
    const uint32_t* fields = item->m_data;
    if (entry == -1 || fields[OBJECT_FIELD_ENTRY] == (uint32_t)entry)
      total += fields[ITEM_FIELD_STACK_COUNT];
    return false;
  }, &bag, &slot, rangeFlags, 0);
  return total;
}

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
