// Owner: Source/ObjectMgrClient
#include "Standins/ObjectMgrClientStandin.h"

namespace {
ClntObjMgr* s_curMgr;
}

ClntObjMgr* ClntObjMgrGetCurrent() { return s_curMgr; }

NetClient* ClntObjMgrSetCurrent(ClntObjMgr* mgr) {
  s_curMgr = mgr;
  return nullptr;
}
