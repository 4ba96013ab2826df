// CGGameObject_C: the layout and field pointers of its class; its behaviour is built with its own feature.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"

struct CGGameObjectData {
  uint32_t          words[14];
};
static_assert(sizeof(CGGameObjectData) == 14 * 4);

class CGGameObject_C : public CGObject_C {
public:
                        CGGameObject_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
                            : CGObject_C(fieldBlock, time, create) { SetFieldPointers(fieldBlock); }
  void                  SetFieldPointers(uint32_t* fieldBlock) {
    CGObject_C::SetFieldPointers(fieldBlock);
    m_gameObj = reinterpret_cast<CGGameObjectData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
  }
  void                  PostInit(const CClientObjCreate& create) { CGObject_C::PostInit(create); }

  CGGameObjectData*   m_gameObj;
};
