// The client object manager: not built yet. The declarations are the owner's;
// ObjectMgrClientStandin.cpp keeps the current manager only.
#pragma once

class NetClient;
struct ClntObjMgr;

ClntObjMgr* ClntObjMgrGetCurrent();
// The previous current connection.
NetClient*  ClntObjMgrSetCurrent(ClntObjMgr* mgr);
