// The glue manager: not built yet. The declarations are the owner's; GlueMgrStandin.cpp records each call.
#pragma once

#include <cstdint>

class NetClient;

namespace CGlueMgr {
void Initialize();
void Destroy();
void InitEventNames();
void SetScreen(const char* screen);
int  HandleDisconnect(NetClient* connection);
}  // namespace CGlueMgr
