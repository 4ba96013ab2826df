// CGContainer_C: the layout and field pointers of its class; its behaviour is built with its own feature.
#pragma once

#include "Object/ObjectClient/CGItem_C.h"

struct CGContainerData {
  uint32_t          words[CGContainerData_Fields];
};
static_assert(sizeof(CGContainerData) == CGContainerData_Fields * 4);

class CGContainer_C : public CGItem_C {
public:
                        CGContainer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
                            : CGItem_C(fieldBlock, time, create) { SetFieldPointers(fieldBlock); }
  void                  SetFieldPointers(uint32_t* fieldBlock) {
    CGItem_C::SetFieldPointers(fieldBlock);
    m_cont = reinterpret_cast<CGContainerData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 144);
  }
  void                  PostInit(const CClientObjCreate& create) { CGItem_C::PostInit(create); }

  CGContainerData*      m_cont;
};
