// The client object manager: not built yet. The declarations are the owner's;
// ObjectMgrClientStandin.cpp keeps the current manager and the active player a test sets.
#pragma once

#include <cstdint>

class NetClient;
struct ClntObjMgr;

// The base of every mirrored object.
class CGObject_C {
public:
  virtual               ~CGObject_C() = default;
  uint64_t              m_guid = 0;
};

ClntObjMgr* ClntObjMgrGetCurrent();
// The previous current connection.
NetClient*  ClntObjMgrSetCurrent(ClntObjMgr* mgr);
// The GUID of the active player, 0 when there is none.
uint64_t    ClntObjMgrGetActivePlayer();
// The object of guid when its type is in typeMask, else null.
CGObject_C* ClntObjMgrObjectPtr(uint64_t guid, uint32_t typeMask, const char* file, int line);
// The stand-in's one object: the active player (null: none).
void        StandinsSetActiveObject(CGObject_C* object);
