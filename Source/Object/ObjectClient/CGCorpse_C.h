// CGCorpse_C: the layout and field pointers of its class; its behaviour is built with its own feature.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"

struct CGCorpseData {
  uint32_t          words[30];
};
static_assert(sizeof(CGCorpseData) == 30 * 4);

class CGCorpse_C : public CGObject_C {
public:
                        CGCorpse_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
                            : CGObject_C(fieldBlock, time, create) { SetFieldPointers(fieldBlock); }
  void                  SetFieldPointers(uint32_t* fieldBlock) {
    CGObject_C::SetFieldPointers(fieldBlock);
    m_corpse = reinterpret_cast<CGCorpseData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
  }
  void                  PostInit(const CClientObjCreate& create) { CGObject_C::PostInit(create); }

  CGCorpseData*       m_corpse;
};
