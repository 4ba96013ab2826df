// The client's object manager in the benchmark and fuzz programs, which run without the client
// around it: its shared state, and a manager bound to a net client that never connects. The
// client never includes this.
#pragma once

#include "Net/NetClient/NetClient.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"

// The system messages (silent), the object heaps and the manager's shared state.
inline void ClientObjectsStartShared() {
  SysMessageInitialize();
  SysMessageSetEnabled(0);
  ObjectAllocInitialize();
  ClntObjMgrInitializeShared();
}

// A new manager, made current and bound to net both ways, then initialised.
inline ClntObjMgr* ClientObjectsBind(NetClient* net) {
  ClntObjMgr* mgr = ClntObjMgrCreate(0, 0);
  ClntObjMgrSetCurrent(mgr);
  net->SetObjMgr(mgr);
  ClntObjMgrSetConnection(net);
  ClntObjMgrInitialize();
  return mgr;
}
