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
  out.Str(channel).U8(flags).U32(count < 0 ? (uint32_t)members.size() : (uint32_t)count);
  for (const ChannelMember& m : members)
    out.U64(m.guid).U8(m.flags);
  return out.Get();
}

Bytes ChatLine(uint8_t type, uint32_t language, uint64_t sender, const std::string& text, uint8_t tag,
               const std::string& channel) {
  Writer out;
  out.U8(type).U32(language);
  if (type == CHAT_CHANNEL)
    out.Str(channel);
  return out.U64(sender).Str(text).U8(tag).Get();
}

Bytes MonsterChatLine(uint8_t type, uint32_t language, const std::string& monster, uint64_t listener,
                      const std::string& text) {
  return Writer().U8(type).U32(language).Str(monster).U64(listener).Str(text).U8(0).Get();
}

Bytes TextEmote(uint64_t sender, uint32_t emote, const std::string& target) {
  return Writer().U64(sender).U32(emote).Str(target).Get();
}

bool ReadChatSent(const Bytes& body, ChatSent* out) {
  Reader in(body);
  out->type     = in.U32();
  out->language = in.U32();
  if (out->type == CHAT_WHISPER || out->type == CHAT_CHANNEL)
    out->target = in.Str(256);
  out->text = in.Str(256);
  return in.Ok() && in.AtEnd();
}

}  // namespace ui
}  // namespace testpeer
