// The glue manager: not built yet. The declarations are the owner's; GlueMgrStandin.cpp records each call.
#pragma once

#include <cstdint>

class NetClient;

namespace CGlueMgr {
void Initialize();
void Destroy();
void InitEventNames();
void SetScreen(const char* screen);
// Builds the glue interface again (after the world).
void Resume();
// The glue operation state (0-7); 7: back from the world with a message.
void SetStatus(uint32_t state);
int  HandleDisconnect(NetClient* connection);
// The server's place of the account in the login queue.
void UpdateQueuePosition(int32_t position);
// Forgets the login-queue samples and estimate (the client services connect afresh).
void ClearQueueEstimate();
}  // namespace CGlueMgr
