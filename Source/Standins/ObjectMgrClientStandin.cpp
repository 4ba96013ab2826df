// Owner: Source/ObjectMgrClient
#include "Standins/ObjectMgrClientStandin.h"

namespace {
// Holds the current manager and a single object that doubles as the active player. Neither is
// owned here, so whoever sets the object must clear it before deleting it.
ClntObjMgr* s_curMgr;
CGObject_C* s_active;
}

ClntObjMgr* ClntObjMgrGetCurrent() { return s_curMgr; }

NetClient* ClntObjMgrSetCurrent(ClntObjMgr* mgr) {
  s_curMgr = mgr;
  return nullptr;
}

uint64_t ClntObjMgrGetActivePlayer() { return s_active ? s_active->m_guid : 0; }

CGObject_C* ClntObjMgrObjectPtr(uint64_t guid, uint32_t, const char*, int) {
  // GUID 0 finds nothing, even when the active object's own GUID is still 0. The type mask is not
  // checked.
  return s_active && guid && s_active->m_guid == guid ? s_active : nullptr;
}

void StandinsSetActiveObject(CGObject_C* object) { s_active = object; }
