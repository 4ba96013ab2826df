// CGDynamicObject_C: the layout and field pointers of its class; its behaviour is built with its own feature.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"

struct CGDynamicObjectData {
  uint32_t          words[10];
};
static_assert(sizeof(CGDynamicObjectData) == 10 * 4);

class CGDynamicObject_C : public CGObject_C {
public:
                        CGDynamicObject_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
                            : CGObject_C(fieldBlock, time, create) { SetFieldPointers(fieldBlock); }
  void                  SetFieldPointers(uint32_t* fieldBlock) {
    CGObject_C::SetFieldPointers(fieldBlock);
    m_dynamicObj = reinterpret_cast<CGDynamicObjectData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
  }
  void                  PostInit(const CClientObjCreate& create) { CGObject_C::PostInit(create); }

  CGDynamicObjectData* m_dynamicObj;
};
