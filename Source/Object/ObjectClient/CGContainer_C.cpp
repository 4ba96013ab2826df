/*
 * Gives a container item a bag view over the slot count and slot GUIDs in its own field block,
 * rebuilt whenever the field pointers are set.
 */
#include "Object/ObjectClient/CGContainer_C.h"

#include "ObjectMgrClient/ObjMgrClient.h"

CGContainer_C::CGContainer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGItem_C(fieldBlock, time, create), m_cont(nullptr) {
  CGContainer_C::SetFieldPointers(fieldBlock);
}

CGContainer_C::~CGContainer_C() = default;

void CGContainer_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGItem_C::SetFieldPointers(fieldBlock);
  m_cont = reinterpret_cast<CGContainerData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 144);
  m_bag.Init(fieldBlock + CONTAINER_FIELD_NUM_SLOTS, fieldBlock + CONTAINER_FIELD_SLOT_1, GetGUID(), 0,
             CONTAINER_SLOTS);
}

void CGContainer_C::Disable(int shutdown) { CGItem_C::Disable(shutdown); }

// The count is clamped to CONTAINER_SLOTS, so a larger count word cannot lead past the block;
// empty slots hold GUID 0.
void CGContainer_C::Reenable() {
  CGItem_C::Reenable();
  uint32_t count = m_bag.SlotCount();
  for (uint32_t i = 0; i < count; ++i)
    if (uint64_t guid = m_bag.SlotGUID(i))
      ClntObjMgrReactivate(guid);
}

CGBag* CGContainer_C::GetBag() { return &m_bag; }
