// The bodies of the interface's chat messages as the server writes them: channel notices (153)
// and channel member lists (155), chat lines (150) and text emotes (248). Each function gives the
// body without the message id.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testpeer {
namespace ui {

constexpr uint32_t CHANNEL_NOTIFY = 153;
constexpr uint32_t CHANNEL_LIST   = 155;

// Channel notice numbers
constexpr uint8_t NOTICE_JOINED = 0, NOTICE_LEFT = 1, NOTICE_YOU_JOINED = 2, NOTICE_YOU_LEFT = 3,
                  NOTICE_PLAYER_NOT_FOUND = 9, NOTICE_MODE_CHANGE = 12, NOTICE_PLAYER_KICKED = 18;

// 153: the notice and the channel, then `fields` as they stand (the notice's GUIDs, names and
// flags, written by the caller with Writer so that a test can cut them short).
Bytes ChannelNotice(uint8_t notice, const std::string& channel, const Bytes& fields = {});
Bytes ChannelNoticeGUID(uint8_t notice, const std::string& channel, uint64_t guid);
Bytes ChannelModeChange(const std::string& channel, uint64_t guid, uint8_t oldFlags, uint8_t newFlags);

struct ChannelMember {
  uint64_t guid  = 0;
  uint8_t  flags = 0;   // 1 owner, 2 moderator, 4 voiced
};
// 155: the channel, its flags (2 moderated) and the members; the count from `count` when it is
// set (to write a count that disagrees with the members).
Bytes ChannelList(const std::string& channel, uint8_t flags, const std::vector<ChannelMember>& members,
                  int64_t count = -1);

// ---- chat lines (150) and text emotes (248) ------------------------------------------------------
constexpr uint32_t CHAT_SEND  = 149;   // the client's
constexpr uint32_t CHAT_LINE  = 150;
constexpr uint32_t TEXT_EMOTE = 248;

constexpr uint8_t CHAT_SAY = 0, CHAT_PARTY = 1, CHAT_YELL = 4, CHAT_WHISPER = 5, CHAT_SYSTEM = 9,
                  CHAT_MONSTER_SAY = 10, CHAT_CHANNEL = 13;

// 150 from a player (every type but 10..12; the channel name is written for type 13 only).
Bytes ChatLine(uint8_t type, uint32_t language, uint64_t sender, const std::string& text, uint8_t tag = 0,
               const std::string& channel = "");
// 150 from a creature (types 10..12): its name and the one spoken to.
Bytes MonsterChatLine(uint8_t type, uint32_t language, const std::string& monster, uint64_t listener,
                      const std::string& text);
// 248: the sender, the EmotesText row and the target's name.
Bytes TextEmote(uint64_t sender, uint32_t emote, const std::string& target);

// 149 as the client wrote it: type, language, the target (types 5 and 13) and the text.
struct ChatSent {
  uint32_t    type = 0, language = 0;
  std::string target, text;
};
bool ReadChatSent(const Bytes& body, ChatSent* out);

}  // namespace ui
}  // namespace testpeer
