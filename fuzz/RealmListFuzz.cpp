// The realm-list reply from the input, as the fetch hands it to the main thread. The first byte
// picks the operation (the list alone, or connecting through it); the rest is the reply. A reply
// is taken only when read exactly to its end, and a rejected one leaves no realms.
#include "Base/CDataStore.h"
#include "FuzzLibrary.h"
#include "QorServices/ClientServices.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ClientConnection* connection = [] {
    FuzzStartLibrary();
    ClientConnection* c = new ClientConnection;
    ClientServices::SetCurrentConnection(c);
    return c;
  }();
  if (size < 1)
    return 0;
  connection->StartOperation(data[0] & 1 ? COP_CONNECT : COP_GET_REALMS, REALM_LIST_IN_PROGRESS);
  CDataStore reply;
  reply.SetBorrowed(data + 1, (uint32_t)(size - 1));
  connection->HandleRealmList(&reply);
  if (!connection->m_finished)
    abort();
  if (connection->m_status == REALM_LIST_SUCCESS && !reply.IsRead())
    abort();
  if (connection->m_status == REALM_LIST_INVALID && connection->m_realms.Count())
    abort();
  for (uint32_t i = 0; i < connection->m_realms.Count(); ++i)
    if (!memchr(connection->m_realms[i].name, 0, REALM_NAME_CHARS) ||
        !memchr(connection->m_realms[i].address, 0, REALM_ADDRESS_CHARS))
      abort();
  return 0;
}
