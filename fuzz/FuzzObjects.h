// Start-up and per-input cycle of the targets that feed the object manager: each input runs on a
// fresh manager bound to one initialised, unconnected net client.
#pragma once

#include "FuzzModels.h"

#include "Net/NetClient/NetClient.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Services/SysMessage.h"
#include "WorldClient/MapMem.h"

#include <cstdlib>

// The library, an empty data folder (objects look up their model files, and an empty tree keeps
// the loose-file table small), the device their models load textures on, the system messages
// (silent), the object heaps and the manager's shared state. Returns the net client; it and the
// world's pooled entity records live until the process ends.
inline NetClient* FuzzStartObjects() {
  FuzzStartLibrary();
  FuzzDataDir();
  FuzzStartModels();
  atexit([] {
    YFileRescanBaseDir();
    MapMemShutdown();
  });
  ClientObjectsStartShared();
  NetClient* net = new NetClient;
  net->Initialize();
  return net;
}

// One input's object manager: created, current and bound to the net client while the scope
// lasts; at its end it is shut down and destroyed, and the models and textures its objects made
// go with it.
class FuzzObjMgrScope {
public:
  explicit FuzzObjMgrScope(NetClient* net) : m_mgr(ClientObjectsBind(net)) {}
  ~FuzzObjMgrScope() {
    ClntObjMgrShutdown();
    ClntObjMgrDestroy(m_mgr);
    FuzzFreeModels();
  }
  FuzzObjMgrScope(const FuzzObjMgrScope&)            = delete;
  FuzzObjMgrScope& operator=(const FuzzObjMgrScope&) = delete;

private:
  ClntObjMgr* m_mgr;
};
