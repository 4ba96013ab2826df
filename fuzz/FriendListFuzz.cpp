// The friend, ignore and who messages with a body from the input. The first byte picks the
// message id, the second whether the known names are cached at once and whether the queries are
// answered after the message; the rest is the body.
// Nothing a peer sends may crash the client, read past the message or leave a list longer than
// it holds.
#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "FrameScript/FrameScript.h"
#include "FuzzInterface.h"
#include "FuzzNames.h"
#include "Net/NetClient/QDataStore.h"
#include "QorServices/ClientServices.h"
#include "QorServices/FriendList.h"
#include "DB/DBClient/DBCaches.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint32_t s_ids[] = {SMSG_WHO, SMSG_WHOIS, SMSG_RWHOIS, SMSG_FRIEND_LIST, SMSG_FRIEND_STATUS, SMSG_IGNORE_LIST};

void Start() {
  FuzzStartLibrary();
  QDataStoreInitPools();
  ConsoleCommandInitialize();
  FrameScript_Initialize();
  FuzzSetScriptEvents();   // the list updates raise their events
  FrameScript_SetGlobalString("WHO_LIST_FORMAT", "%s %d %s %s %s");
  FrameScript_SetGlobalString("WHO_NUM_RESULTS", "%d");
  ClientServices::SetCurrentConnection(new ClientConnection);
  FuzzNamesStart();
  FriendList::Initialize();
  atexit([] {
    FriendList::Destroy();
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
  if (!(data[1] & 1))   // the known names are here at once
    FuzzNamesAnswerKnown("Name");
  std::vector<uint8_t> message(4 + size - 2);
  memcpy(message.data(), &id, 4);
  memcpy(message.data() + 4, data + 2, size - 2);
  CDataStore msg;
  msg.SetBorrowed(message.data(), (uint32_t)message.size());
  uint32_t skip = 0;
  msg.Get(skip);
  FriendList::HandleMessage(nullptr, id, 0, &msg);
  if (data[1] & 2)
    FuzzNamesAnswerAsked("Name");
  const FriendList* list = FriendList::Get();
  if (FriendList::NumWhoResults() > WHO_MAX_RESULTS || list->NumFriends() > FRIENDLIST_MAX_FRIENDS ||
      list->NumIgnores() > FRIENDLIST_MAX_IGNORES || list->PendingFriends() < 0 || list->PendingIgnores() < 0)
    abort();
  return 0;
}
