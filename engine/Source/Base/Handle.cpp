/*
 * Keeps the count behind each handle: creating and duplicating add a reference, closing removes
 * one and deletes the object at zero.
 */
#include "Base/Handle.h"

#include "YErr.h"

#include <functional>

HOBJECT HandleCreate(CHandleObject* object) {
  YPARAMCHECK(object, "ptr");
  ++object->m_refcount;
  return object;
}

HOBJECT HandleDuplicate(HOBJECT handle) {
  if (handle)
    ++handle->m_refcount;
  return handle;
}

void HandleClose(HOBJECT handle) {
  if (!handle || handle->m_refcount <= 0) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_refcount > 0", 0, 1);
    return;
  }
  if (--handle->m_refcount == 0)
    delete handle;
}

CHandleObject* HandleToPointer(HOBJECT handle) {
  return handle;
}

int HandleCompare(HOBJECT a, HOBJECT b) {
  // std::less guarantees a total order even for pointers to unrelated objects, which the built-in
  // comparison does not.
  std::less<const CHandleObject*> less;
  if (less(a, b))
    return -1;
  return less(b, a) ? 1 : 0;
}
