// Owner: Source/Ui/ChatChannels.cpp
#include "Ui/ChatChannels.h"
#include "Standins/Standins.h"

#include "Base/CDataStore.h"

namespace {
// The channel functions are not built: each says so and does nothing.
int NotBuilt(lua_State*) {
  StandinsRecord("ChatChannels: channel function");
  return 0;
}
}  // namespace

const CHATSCRIPTROW g_chatChannelFunctions[18] = {
    {"JoinChannelByName", NotBuilt},   {"LeaveChannelByName", NotBuilt},  {"ListChannelByName", NotBuilt},
    {"ListChannels", NotBuilt},        {"SetChannelPassword", NotBuilt},  {"SetChannelOwner", NotBuilt},
    {"DisplayChannelOwner", NotBuilt}, {"GetChannelName", NotBuilt},      {"ChannelModerator", NotBuilt},
    {"ChannelUnmoderator", NotBuilt},  {"ChannelMute", NotBuilt},         {"ChannelUnmute", NotBuilt},
    {"ChannelInvite", NotBuilt},       {"ChannelKick", NotBuilt},         {"ChannelBan", NotBuilt},
    {"ChannelUnban", NotBuilt},        {"ChannelToggleAnnouncements", NotBuilt}, {"ChannelModerate", NotBuilt},
};

// No channel is joined before the channels are built.
uint32_t ChatChannelNumber(const char*) { return 0; }
const char* ChatChannelName(uint32_t number) {
  StandinsRecord("ChatChannelName(%u)", number);
  return nullptr;
}
void ChatChannelsShutdown() {}

// The notice and the member list are taken and not shown.
int CGChatFrame::OnChannelNotice(CDataStore*) {
  StandinsRecord("CGChatFrame::OnChannelNotice");
  return 1;
}
int CGChatFrame::OnChannelList(CDataStore*) {
  StandinsRecord("CGChatFrame::OnChannelList");
  return 1;
}
