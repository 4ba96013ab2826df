// The chat frame: not built yet. The declarations are the owner's; Standins/GameUIStandin.cpp
// records each call.
#pragma once

#include <lua5.1/lua.hpp>

#include <cstdint>

class CDataStore;

// One row of the chat module's script table.
struct CHATSCRIPTROW {
  const char*   name;
  lua_CFunction function;
};

namespace CGChatFrame {
// The chat messages of the world (150, 248, 153, 155), positioned after the id.
int OnChatMessage(uint32_t msgId, CDataStore* msg);
// Recorded as "CGChatFrame::AddChatMessage(type, \"text\")".
void AddChatMessage(const char* text, uint32_t chatType, const char* senderName, uint32_t languageId,
                    const char* channelName, const char* secondName, const char* tag);
// The spell that teaches a language (the spell book's language list), 0 when none.
int32_t GetLanguageSpell(uint32_t language);
// The channel notice (153) and member list (155), positioned after the id (ChatChannels.cpp).
int OnChannelNotice(CDataStore* msg);
int OnChannelList(CDataStore* msg);
}  // namespace CGChatFrame
