// The channel notice (153) and member list (155) with a body from the input. The first byte picks
// the message, the second whether the known names are cached at once and whether the queries are
// answered after the message; the rest is the body. Two channels are joined before the first
// input. Nothing a peer sends may crash the client, read past the message or grow the channel
// list past its slots.
#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FuzzInterface.h"
#include "FuzzNames.h"
#include "Ui/CGChatFrame.h"
#include "Ui/ChatChannels.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Deliver(int (*handler)(CDataStore*), const uint8_t* data, size_t size) {
  CDataStore msg;
  static const uint8_t s_none = 0;
  msg.SetBorrowed(size ? data : &s_none, (uint32_t)size);
  handler(&msg);
}

void Start() {
  FuzzStartLibrary();
  FrameScript_Initialize();
  FuzzNamesStart();
  for (const char* channel : {"General", "Trade"}) {
    std::vector<uint8_t> joined = {2};
    joined.insert(joined.end(), channel, channel + strlen(channel) + 1);
    Deliver(CGChatFrame::OnChannelNotice, joined.data(), joined.size());
  }
  atexit([] {
    ChatChannelsShutdown();
    g_nameCache.Clear();
    FuzzScriptTeardown();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 2)
    return 0;
  if (!(data[1] & 1))
    FuzzNamesAnswerKnown("Name");
  // A copy of exactly the body: a read past it is the address sanitizer's to see.
  std::vector<uint8_t> body(data + 2, data + size);
  Deliver(data[0] & 1 ? CGChatFrame::OnChannelList : CGChatFrame::OnChannelNotice, body.data(), body.size());
  if (data[1] & 2)
    FuzzNamesAnswerAsked("Name");
  if (ChatChannelSlotCount() > CHATCHANNEL_MAX_SLOTS)
    abort();
  return 0;
}
