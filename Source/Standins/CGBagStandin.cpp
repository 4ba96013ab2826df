// Owner: Source/Object/ObjectClient/CGBag.cpp
#include "Standins/CGBagStandin.h"

#include "Object/ObjectClient/CGItem_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"

#include <vector>

namespace {
// Keeps a plain list of GUIDs, filled and emptied by the calls below, and searches it in the order
// of adding.
std::vector<uint64_t>& Items() {
  static std::vector<uint64_t> s_items;
  return s_items;
}
}  // namespace

CGItem_C* CGBag::FindItemByEntry(uint32_t entryId, uint64_t* bagGUID, uint32_t* slot, uint32_t) {
  if (bagGUID)
    *bagGUID = 0;
  if (slot)
    *slot = 0;
  // The slot is the position in this list. A GUID without an object is passed over but still takes
  // up its number.
  for (size_t i = 0; i < Items().size(); ++i) {
    CGObject_C* object = ClntObjMgrGetObjectPtr(Items()[i]);
    if (!object || !object->IsA(TYPE_ITEM) || object->m_obj->entry != entryId)
      continue;
    if (slot)
      *slot = (uint32_t)i;
    return static_cast<CGItem_C*>(object);
  }
  return nullptr;
}

void CGBagStandinAddItem(uint64_t itemGUID) { Items().push_back(itemGUID); }
void CGBagStandinReset() { Items().clear(); }
