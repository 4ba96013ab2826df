// The trade, zone-map and NPC-check messages with a body from the input. The first byte picks
// the message; the rest is the body. Nothing a peer sends may crash the client, read past the
// message or leave a trade side of another size.
#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "FrameScript/FrameScript.h"
#include "FuzzInterface.h"
#include "FuzzLibrary.h"
#include "Game/GameClient/Trade.h"
#include "Game/GameClient/ZoneDebug.h"
#include "Net/NetClient/QDataStore.h"
#include "QorServices/ClientServices.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Start() {
  FuzzStartLibrary();
  QDataStoreInitPools();
  ConsoleCommandInitialize();
  FrameScript_Initialize();
  FrameScript_SetGlobalString("TRADE_INITIATED", "%s");
  FrameScript_SetGlobalString("ERR_IGNORING_YOU_S", "%s %d");
  ClientServices::SetCurrentConnection(new ClientConnection);
  Trade_C_Initialize();
  ZoneDebugInitialize();
  atexit([] {
    Trade_C_Shutdown();
    ZoneDebugShutdown();
    FuzzScriptTeardown();
  });
}

typedef int (*HANDLER)(void*, uint32_t, uint32_t, CDataStore*);
const HANDLER s_handlers[] = {TradeHandleStatus, TradeHandleExtended, ZoneDebugHandleMessage, NpcHandleMessage};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1)
    return 0;
  HANDLER              handler = s_handlers[data[0] % (sizeof s_handlers / sizeof s_handlers[0])];
  std::vector<uint8_t> body(data + 1, data + size);
  CDataStore           msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  handler(nullptr, 0, 0, &msg);
  for (uint32_t side = 0; side < TRADE_SIDES; ++side)
    if (!TradeGetSlot(side, NUM_TRADE_SLOTS - 1) || TradeGetSlot(side, NUM_TRADE_SLOTS))
      abort();
  return 0;
}
