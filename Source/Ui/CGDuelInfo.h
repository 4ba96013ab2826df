// CGDuelInfo: the pending or running duel (the GUID of the server's duel object), the duel
// messages turned into script events, game errors and chat lines, and the duel script functions.
#pragma once

#include <cstdint>

class CDataStore;

constexpr uint32_t SMSG_DUEL_REQUESTED   = 346;
constexpr uint32_t SMSG_DUEL_OUTOFBOUNDS = 347;
constexpr uint32_t SMSG_DUEL_INBOUNDS    = 348;
constexpr uint32_t SMSG_DUEL_COMPLETE    = 349;
constexpr uint32_t SMSG_DUEL_WINNER      = 350;
constexpr uint32_t CMSG_DUEL_ACCEPTED    = 351;
constexpr uint32_t CMSG_DUEL_CANCELLED   = 352;

namespace CGDuelInfo {
void        Initialize               ();
void        Shutdown                 ();
void        RegisterScriptFunctions  ();
void        UnregisterScriptFunctions();
// The handler of messages 346..350; 1.
int         OnDuelMessage            (void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
// 0 without a duel.
uint64_t    GetDuelGUID              ();
}  // namespace CGDuelInfo
