// The world's message handlers with a body from the input: the first byte picks the message; the
// rest is the body. Nothing a peer sends may crash
// the client or read past the message.
#include "Base/CDataStore.h"
#include "Client/ClientWorld.h"
#include "Console/ConsoleCommand.h"
#include "FrameScript/FrameScript.h"
#include "FuzzInterface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint32_t s_ids[] = {SMSG_DEBUG_POSITION, SMSG_DEBUG_FACING, SMSG_DB_QUERY_RESULTS,
                          SMSG_MOVE_LOG_TOGGLE, SMSG_FALL_LOG_TOGGLE, SMSG_NEW_WORLD, SMSG_NOTIFICATION,
                          SMSG_PLAYED_TIME, 150, 248, 153, 155, SMSG_TRANSFER_PENDING, SMSG_TRANSFER_ABORTED};

void Start() {
  FuzzStartLibrary();
  ConsoleCommandInitialize();
  // The game interface's event table, so that the played time can raise its event.
  FrameScript_Initialize();
  FuzzSetScriptEvents();
  atexit(FuzzScriptTeardown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1)
    return 0;
  uint32_t id = s_ids[data[0] % (sizeof s_ids / sizeof s_ids[0])];
  std::vector<uint8_t> message(4 + size - 1);
  memcpy(message.data(), &id, 4);
  memcpy(message.data() + 4, data + 1, size - 1);
  CDataStore msg;
  msg.SetBorrowed(message.data(), (uint32_t)message.size());
  uint32_t skip = 0;
  msg.Get(skip);
  ClientWorldHandleMessage(nullptr, id, 0, &msg);
  return 0;
}
