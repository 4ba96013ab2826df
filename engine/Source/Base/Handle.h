// Handle: the reference-counted base of every engine object handed out as an opaque handle.
// A handle's value is the object's address; counts change without atomics (main thread only).
#pragma once

#include <cstdint>

// ---- CHandleObject ---------------------------------------------------------------------------
class CHandleObject {
public:
                        CHandleObject() = default;
                        CHandleObject(const CHandleObject&) = delete;
  CHandleObject&        operator=(const CHandleObject&) = delete;
  virtual               ~CHandleObject() = default;
  // A descriptive text (a texture's file name) or null.
  virtual const char*   GetName() const  { return nullptr; }

  int32_t               m_refcount = 0;
};

// ---- types -----------------------------------------------------------------------------------
typedef CHandleObject* HOBJECT;

// ---- interface -------------------------------------------------------------------------------
HOBJECT        HandleCreate    (CHandleObject* object);   // null is fatal ("ptr")
HOBJECT        HandleDuplicate (HOBJECT handle);          // null gives null
void           HandleClose     (HOBJECT handle);          // the last reference deletes the object
CHandleObject* HandleToPointer (HOBJECT handle);
// -1, 0 or 1 by address: a total order for sorting handles.
int            HandleCompare   (HOBJECT a, HOBJECT b);
