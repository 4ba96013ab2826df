// ChatChannels: the chat channels the player has joined, their notices (153) and member lists
// (155), and rows 7..24 of the chat script table. Main thread only.
#pragma once

#include "Ui/CGChatFrame.h"

#include <cstdint>

// ---- interface -------------------------------------------------------------------------------
// Rows 7..24 of the chat functions, in order.
extern const CHATSCRIPTROW g_chatChannelFunctions[18];

// The joined channel's number, 0 when not joined.
uint32_t    ChatChannelNumber   (const char* name);
// The name of the channel with that number, null when none.
const char* ChatChannelName     (uint32_t number);
// Frees the member lists and forgets every channel.
void        ChatChannelsShutdown();
