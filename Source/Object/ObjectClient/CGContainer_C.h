// CGContainer_C: a bag item (type 2). Its bag view searches its own slots; coming back into
// range it brings the items in its slots back with it.
#pragma once

#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGItem_C.h"

struct CGContainerData {
  uint32_t          words[CGContainerData_Fields];
};
static_assert(sizeof(CGContainerData) == CGContainerData_Fields * 4);

class CGContainer_C : public CGItem_C {
public:
                        CGContainer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGContainer_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create) { CGItem_C::PostInit(create); }

  void                  Disable(int shutdown) override;
  void                  Reenable() override;
  CGBag*                GetBag() override;

  CGContainerData*      m_cont;
  CGBag                 m_bag;
};
