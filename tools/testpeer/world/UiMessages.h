// The bodies of the interface's chat messages as the server writes them: channel notices (153)
// and channel member lists (155). Each function gives the body without the message id.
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

}  // namespace ui
}  // namespace testpeer
