// The chat lines (150) and text emotes (248) with a body from the input. The first byte picks the
// message, the second whether the known names are cached at once, whether the queries are
// answered after the message and whether chat is held (the loading screen) until it is done.
// Nothing a peer sends may crash the client, read past the message, or let the waiting lines
// grow past their limit.
#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FuzzInterface.h"
#include "FuzzNames.h"
#include "Net/NetClient/QDataStore.h"
#include "Ui/CGChatFrame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint32_t s_ids[] = {CHAT_LINE_MESSAGE_ID, CHAT_EMOTE_MESSAGE_ID};

void Start() {
  FuzzStartLibrary();
  QDataStoreInitPools();
  ConsoleCommandInitialize();
  FrameScript_Initialize();
  FuzzSetScriptEvents();   // lines raise their CHAT_MSG_ events
  FrameScript_SetGlobalString("LAUGH_WORD1", "lol");
  FuzzNamesStart();
  CGChatFrame::Initialize();
  CGChatFrame::OnEnterWorld();
  atexit([] {
    CGChatFrame::Shutdown();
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
  uint32_t id = s_ids[data[0] % (sizeof s_ids / sizeof s_ids[0])];
  if (!(data[1] & 1))
    FuzzNamesAnswerKnown("Name$N");
  if (data[1] & 4)
    CGChatFrame::OnLeaveWorld();
  CDataStore msg;
  msg.SetBorrowed(data + 2, (uint32_t)(size - 2));
  CGChatFrame::OnChatMessage(id, &msg);
  if (data[1] & 2)
    FuzzNamesAnswerAsked("Name$N");
  if (data[1] & 4)
    CGChatFrame::OnEnterWorld();
  if (CGChatFrame::PendingLineCount() > CHAT_PENDING_LIMIT || CGChatFrame::PendingEmoteCount() > CHAT_PENDING_LIMIT)
    abort();
  return 0;
}
