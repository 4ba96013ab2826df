// ChatChannels: the chat module's joined channels. Each joined channel holds a slot; its number is
// the slot index + 1, freed slots are reused lowest first, so a channel keeps its number while
// joined. The script functions ask the server to join, leave, list or moderate a channel; the
// server's notices (153) and member lists (155) come back as chat lines of types 9 and 14..18.
// A notice or list that names a player the name cache does not hold yet waits for the name.
// Main thread only.
#pragma once

#include "Ui/CGChatFrame.h"

#include <cstdint>

class CDataStore;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t CHATCHANNEL_NAME_BYTES    = 128;   // a channel's name and its NUL
constexpr uint32_t CHATCHANNEL_MAX_SLOTS     = 255;
constexpr uint32_t CHATCHANNEL_MAX_PENDING   = 256;   // notices waiting for names
constexpr uint32_t CHATCHANNEL_FUNCTION_COUNT = 18;

// Channel messages sent
constexpr uint32_t CMSG_JOIN_CHANNEL              = 151;
constexpr uint32_t CMSG_LEAVE_CHANNEL             = 152;
constexpr uint32_t SMSG_CHANNEL_NOTIFY            = 153;
constexpr uint32_t CMSG_CHANNEL_LIST              = 154;
constexpr uint32_t SMSG_CHANNEL_LIST              = 155;
constexpr uint32_t CMSG_CHANNEL_PASSWORD          = 156;
constexpr uint32_t CMSG_CHANNEL_SET_OWNER         = 157;
constexpr uint32_t CMSG_CHANNEL_OWNER             = 158;
constexpr uint32_t CMSG_CHANNEL_MODERATOR         = 159;
constexpr uint32_t CMSG_CHANNEL_UNMODERATOR       = 160;
constexpr uint32_t CMSG_CHANNEL_MUTE              = 161;
constexpr uint32_t CMSG_CHANNEL_UNMUTE            = 162;
constexpr uint32_t CMSG_CHANNEL_INVITE            = 163;
constexpr uint32_t CMSG_CHANNEL_KICK              = 164;
constexpr uint32_t CMSG_CHANNEL_BAN               = 165;
constexpr uint32_t CMSG_CHANNEL_UNBAN             = 166;
constexpr uint32_t CMSG_CHANNEL_ANNOUNCEMENTS     = 167;
constexpr uint32_t CMSG_CHANNEL_MODERATE          = 168;

// Member flags of a member list and of a mode change
constexpr uint8_t  CHANNELMEMBER_OWNER     = 0x01;
constexpr uint8_t  CHANNELMEMBER_MODERATOR = 0x02;
constexpr uint8_t  CHANNELMEMBER_VOICED    = 0x04;
// Channel flags of a member list
constexpr uint8_t  CHANNEL_MODERATED       = 0x02;

// ---- interface -------------------------------------------------------------------------------
// Rows 7..24 of the chat module's script table, in registration order.
extern const CHATSCRIPTROW g_chatChannelFunctions[CHATCHANNEL_FUNCTION_COUNT];

// ---- look-ups (names compare without regard to case) -----------------------------------------
// The number of the joined channel called name, 0 when none.
uint32_t    ChatChannelNumber(const char* name);
// The name of joined channel number, null when none.
const char* ChatChannelName  (uint32_t number);
// How many slots the list holds, free ones included.
uint32_t    ChatChannelSlotCount();

// ---- life ------------------------------------------------------------------------------------
// Forgets every channel, its member list and every notice waiting for a name.
void        ChatChannelsShutdown();
