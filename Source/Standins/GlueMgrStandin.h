// The glue manager: not built yet. The declarations are the owner's; GlueMgrStandin.cpp counts
// each call.
#pragma once

#include <cstdint>

class NetClient;

namespace CGlueMgr {
int  HandleDisconnect(NetClient* connection);
}  // namespace CGlueMgr

// Calls of CGlueMgr::HandleDisconnect so far.
uint32_t GlueMgrStandinDisconnects();
