// CGBankFrame: the bank window, static state only: the banker (0 while closed), the watch of the
// purchased bank bag slots, and the ten bank script functions. The bank's 24 slots are inventory
// slots 39..62 and its bag slots 63..68. Open is called by the player object and reaches the module
// (Source/Ui/WorldFrame) through the world frame's hooks. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t BANK_MSG_BUY_BANK_SLOT = 427;
constexpr uint32_t BANK_MAX_BAG_SLOTS     = 6;

// ---- interface -------------------------------------------------------------------------------
namespace CGBankFrame {
// Opens the bank on the banker (BANKFRAME_OPENED), closing an open one.
void     Open(uint64_t bankerGUID);
// Clears the interaction NPC and the banker.
void     Close();
// BANKFRAME_CLOSED (the interaction ended).
void     SignalClosed();
uint64_t GetBankerGUID();
// The purchased bank bag slots, 0..6.
uint32_t GetPurchasedSlots();

// Module rows: world entry watches the purchased-slot byte (PLAYERBANKBAGSLOTS_CHANGED).
void     OnEnterWorld();
void     OnLeaveWorld();
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();
// The interaction with npc ended: closes the bank when it is the banker; 1 when it was.
int      CloseInteraction(uint64_t npc);
}  // namespace CGBankFrame
