// Every message handler of the game connection with a body from the input. The first byte picks
// the message id, the second the connection's state (an operation running, a character in the
// world, a logout pending); the rest is the body. Nothing a peer sends may crash the client or
// leave a list that its count does not describe.
#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "FrameScript/FrameScript.h"
#include "FuzzInterface.h"
#include "Net/NetClient/QDataStore.h"
#include "QorServices/ClientServices.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint32_t s_ids[] = {SMSG_AUTH_CHALLENGE, SMSG_AUTH_RESPONSE, SMSG_CHAR_ENUM, SMSG_CHAR_CREATE,
                          SMSG_CHARACTER_LOGIN_FAILED, SMSG_LOGOUT_COMPLETE, SMSG_LOGOUT_CANCEL_ACK,
                          SMSG_LOGOUT_RESPONSE, SMSG_CHAR_DELETE};
const int32_t  s_operations[] = {COP_AUTHENTICATE, COP_GET_CHARACTERS, COP_CREATE_CHARACTER, COP_DELETE_CHARACTER,
                                 COP_LOGIN_CHARACTER, COP_WAIT_QUEUE};

ClientConnection* Start() {
  FuzzStartLibrary();
  QDataStoreInitPools();
  ConsoleCommandInitialize();
  FrameScript_Initialize();
  FuzzSetScriptEvents(333);   // the logout answers raise their events
  ClientConnection* connection = new ClientConnection;
  ClientServices::SetCurrentConnection(connection);
  atexit(FuzzScriptTeardown);   // the event table and the script state go before the leak check
  return connection;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ClientConnection* connection = Start();
  if (size < 2)
    return 0;
  uint32_t id    = s_ids[data[0] % (sizeof s_ids / sizeof s_ids[0])];
  uint8_t  state = data[1];
  connection->StartOperation(s_operations[state % (sizeof s_operations / sizeof s_operations[0])], 0);
  connection->m_inWorld       = (state >> 3) & 1;
  connection->m_logoutPending = (state >> 4) & 1;
  connection->m_charLoginSent = (state >> 5) & 1;
  std::vector<uint8_t> message(4 + size - 2);
  memcpy(message.data(), &id, 4);
  memcpy(message.data() + 4, data + 2, size - 2);
  CDataStore msg;
  msg.SetBorrowed(message.data(), (uint32_t)message.size());
  uint32_t skip = 0;
  msg.Get(skip);
  ClientConnection::HandleMessage(connection, id, 0, &msg);
  if (connection->m_characters.Count() > 255 || connection->m_realms.Count() > 255)
    abort();
  if (id == SMSG_CHAR_ENUM && connection->m_status == CHAR_LIST_RETRIEVED && !msg.IsRead())
    abort();
  return 0;
}
