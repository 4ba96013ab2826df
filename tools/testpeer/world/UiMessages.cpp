/*
 * Builds the channel chat bodies; the two specialised notices pack their own fields and pass them
 * to ChannelNotice, which puts the notice number and channel name in front.
 */
#include "world/UiMessages.h"

namespace testpeer {
namespace ui {

Bytes ChannelNotice(uint8_t notice, const std::string& channel, const Bytes& fields) {
  return Writer().U8(notice).Str(channel).Raw(fields).Get();
}

Bytes ChannelNoticeGUID(uint8_t notice, const std::string& channel, uint64_t guid) {
  return ChannelNotice(notice, channel, Writer().U64(guid).Get());
}

Bytes ChannelModeChange(const std::string& channel, uint64_t guid, uint8_t oldFlags, uint8_t newFlags) {
  return ChannelNotice(NOTICE_MODE_CHANGE, channel, Writer().U64(guid).U8(oldFlags).U8(newFlags).Get());
}

Bytes ChannelList(const std::string& channel, uint8_t flags, const std::vector<ChannelMember>& members, int64_t count) {
  Writer out;
  // The loop below ignores `count`: 5 with two members announces five and writes two.
  out.Str(channel).U8(flags).U32(count < 0 ? (uint32_t)members.size() : (uint32_t)count);
  for (const ChannelMember& m : members)
    out.U64(m.guid).U8(m.flags);
  return out.Get();
}

}  // namespace ui
}  // namespace testpeer
