// The player's server messages: spells and action buttons, item clocks, area triggers, rolls and
// the other small notices of the player's own state.
#include "Object/ObjectClient/Player_CInt.h"

#include "Base/CDataStore.h"
#include "Services/SysMessage.h"

int PlayerRefuseMessage(uint32_t msgId, CDataStore* msg, const char* reason) {
  SysMessagePrintf(SYSMSG_ERROR, PLAYER_WARNING_CATEGORY, "PLAYERMSGERROR|%u|%s", msgId, reason);
  msg->Seek(msg->Size());
  return 0;
}

namespace {

constexpr PLAYERHANDLER s_rows[] = {
  {0, nullptr},
};

}  // namespace

PLAYERHANDLERS PlayerMessageHandlers() { return {s_rows, 0}; }
