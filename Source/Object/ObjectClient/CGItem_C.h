// CGItem_C: the layout and field pointers of its class; its behaviour is built with its own feature.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"

struct CGItemData {
  uint32_t          words[30];
};
static_assert(sizeof(CGItemData) == 30 * 4);

class CGItem_C : public CGObject_C {
public:
                        CGItem_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
                            : CGObject_C(fieldBlock, time, create) { SetFieldPointers(fieldBlock); }
  void                  SetFieldPointers(uint32_t* fieldBlock) {
    CGObject_C::SetFieldPointers(fieldBlock);
    m_item = reinterpret_cast<CGItemData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
  }
  void                  PostInit(const CClientObjCreate& create) { CGObject_C::PostInit(create); }

  CGItemData*         m_item;
};
