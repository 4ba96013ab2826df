// ObjMgrServices: the client services as the object classes reach them. The client services sit
// above the object manager (they make its connection current and read the active player), so they
// install these calls when they start (ClientServices::Initialize) and remove them when they stop.
// Until then a message is not sent and a handler is neither set nor cleared, as without a current
// connection. Main thread only, like the callers.
#pragma once

#include "Net/NetClient/NetClient.h"

#include <cstdint>

class CDataStore;

// ---- hooks -----------------------------------------------------------------------------------
// The members are ClientServices::Send, ::SetMessageHandler and ::ClearMessageHandler.
struct OBJMGRSERVICES {
  void (*Send)               (CDataStore* msg);
  void (*SetMessageHandler)  (uint32_t msgId, MESSAGE_HANDLER handler, void* param);
  void (*ClearMessageHandler)(uint32_t msgId);
};

// ---- interface -------------------------------------------------------------------------------
// Null removes the calls; the table must outlive its use.
void                         ClntObjMgrSetServices(const OBJMGRSERVICES* services);

// Written by ClntObjMgrSetServices alone, never null; read inline.
extern const OBJMGRSERVICES* g_objMgrServices;

// The installed calls, or calls that do nothing.
inline const OBJMGRSERVICES& ClntObjMgrServices() { return *g_objMgrServices; }
