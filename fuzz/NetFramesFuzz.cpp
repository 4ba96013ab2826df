// The frame reader and the message store from a byte source. The first input byte picks the
// write sizes; the rest is the stream a peer would send. The connection reads it through a socket
// pair, cutting it into frames; each frame is rebuilt in a QDataStore piece by piece and read
// back, and must match what the stream held.
#include "Base/CDataStore.h"
#include "FuzzLibrary.h"
#include "Net/NetClient/QDataStore.h"
#include "Net/NetClient/QorConnection.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class CheckingResponse : public QorConnectionResponse {
public:
  void OnMessage(QorConnection*, uint32_t, CDataStore* msg) override {
    const void* data;
    uint32_t    size;
    msg->GetBufferParams(&data, &size, nullptr);
    QDataStore copy;
    const uint8_t* bytes = (const uint8_t*)data;
    for (uint32_t at = 0; at < size;) {
      uint32_t piece = 1 + (at * 7 + size) % 97;
      if (piece > size - at)
        piece = size - at;
      copy.PutData(bytes + at, piece);
      at += piece;
    }
    copy.Finalize();
    void* back = nullptr;
    copy.GetDataInSitu(back, size);
    if (size && (!back || memcmp(back, data, size) != 0))
      abort();
    uint32_t id = 0;
    msg->Get(id);   // a short message leaves the store in its error state
    ++messages;
  }
  void OnConnect(QorConnection*, QorConnection*, uint32_t, const NETADDR*) override {}
  void OnConnectFailed(QorConnection*, uint32_t, const NETADDR*) override {}
  void OnDisconnect(QorConnection*, uint32_t, const NETADDR*) override { ++closes; }

  uint32_t messages = 0;
  uint32_t closes   = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (FuzzStartLibrary(), QDataStoreInitPools(), true);
  (void)started;
  if (size < 1)
    return 0;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
    return 0;
  CheckingResponse response;
  QorConnection*   conn  = new QorConnection(pair[0], nullptr, &response);
  uint32_t         chunk = 1 + data[0] % 64;
  for (size_t at = 1; at < size;) {
    size_t  n = size - at < chunk ? size - at : chunk;
    ssize_t w = write(pair[1], data + at, n);
    if (w <= 0)
      break;
    at += (size_t)w;
    conn->ServiceRead();
  }
  close(pair[1]);
  conn->ServiceRead();   // the end of the stream closes the connection
  if (response.closes != 1)
    abort();
  conn->SetResponse(nullptr);
  conn->Release();
  return 0;
}
