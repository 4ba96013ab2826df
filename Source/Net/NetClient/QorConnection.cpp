/*
 * Sends and receives framed or raw messages over one non-blocking socket and tells a response
 * object about connects, data and closes. A send goes straight to the socket while the queue is
 * empty; what does not fit becomes nodes that FlushSendQueue writes later in order. The read side
 * collects bytes in one buffer and hands over whole frames. The main lock guards socket, queue and
 * state changes, but QorCallResponse leaves it around each report, so code after a report must
 * look at state and generation again. Service operations take a reference before the lock and drop
 * it after unlocking.
 */
#include "Net/NetClient/QorConnection.h"

#include "Base/CDataStore.h"
#include "Net/NetClient/QDataStore.h"
#include "Net/NetClient/QorConnectionNet.h"
#include "Os/OSSystem.h"
#include "Os/OsSocket.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"
#include "YThread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by all connections and counted in nodes, not bytes; QueueNode reads it at each append, so
// a new limit also applies to queues that already exist.
std::atomic<uint32_t> s_sendDepthLimit{QORC_SEND_DEPTH_LIMIT};

constexpr uint32_t NODE_HEADER = (uint32_t)sizeof(QorConnection::SendNode);
// With 8-byte pointers the fields take 28 bytes and are padded to 32, so m_data starts on a
// 16-byte boundary of the pooled block.
static_assert(sizeof(QorConnection::SendNode) % 16 == 0, "message bytes stay 16-aligned");

// Three prefix bytes are reserved even for raw or short messages, so the size follows from the
// message length alone and FreeNode can compute it again. With a 32-byte header, 733 message bytes
// give 32 + 3 + 733 = 768, the last size that fits a small block.
inline uint32_t NodeBytes(uint32_t length) { return NODE_HEADER + QORC_HEADER_MAX + length; }

}  // namespace

// ---- framing -------------------------------------------------------------------------------------
uint32_t QorFrameWriteHeader(uint8_t* out, uint32_t length) {
  // A length of 300 is 0x012C and is written as 01 2C. Bit 7 of the first byte stays clear up to
  // 0x7FFF, which is how the parser tells the two forms apart.
  if (length <= QORC_SHORT_FRAME) {
    out[0] = (uint8_t)(length >> 8);
    out[1] = (uint8_t)length;
    return 2;
  }
  // A length of 40000 is 0x9C40 and is written as 80 9C 40. The mask drops bits above 0x7FFFFF, so
  // callers must check the limit first, as Send does.
  out[0] = (uint8_t)(0x80 | ((length >> 16) & 0x7F));
  out[1] = (uint8_t)(length >> 8);
  out[2] = (uint8_t)length;
  return 3;
}

int QorFrameParseHeader(const uint8_t* in, uint32_t have, uint32_t* headerBytes, uint32_t* length) {
  // With no byte at hand the prefix size is unknown and the smaller one is given. *length is left
  // unwritten whenever 0 is returned.
  if (have < 1) {
    *headerBytes = 2;
    return 0;
  }
  *headerBytes = (in[0] & 0x80) ? 3 : 2;
  if (have < *headerBytes)
    return 0;
  // The flag bit is masked out of the length: 81 00 05 is a 3-byte prefix with length 0x10005, or
  // 65541.
  if (*headerBytes == 2)
    *length = (uint32_t)(in[0] & 0x7F) << 8 | in[1];
  else
    *length = (uint32_t)(in[0] & 0x7F) << 16 | (uint32_t)in[1] << 8 | in[2];
  return 1;
}

// ---- response defaults -----------------------------------------------------------------------------
void QorConnectionResponse::OnRawData(QorConnection*, uint32_t, const uint8_t*, uint32_t) {}
void QorConnectionResponse::OnQueueDrained(QorConnection*) {}
void QorConnectionResponse::OnMessagesEnd(QorConnection*) {}
bool QorConnectionResponse::WantsFrames() const { return false; }
// Taking all bytes means that a response which asks for frames without overriding this drops them
// and leaves none behind in the read buffer.
uint32_t QorConnectionResponse::OnFrames(QorConnection*, uint32_t, const uint8_t*, uint32_t bytes) { return bytes; }

// ---- callback discipline ---------------------------------------------------------------------------
// Called with the main lock held once; the lock is left around the call, and a reference and the
// callback mark keep the connection and its bookkeeping alive meanwhile.
template <class F> void QorCallResponse(QorConnection* conn, F&& call) {
  conn->AddRef();
  // The mark is set before the pointer is read. SetResponse therefore either changes the pointer
  // before this call reads it or waits until the call is over.
  conn->AcquireResponseRef();
  QorConnectionResponse* response;
  {
    TYLockGuard<YCritSect> guard(conn->m_responseLock);
    response = conn->m_response;
  }
  conn->m_lock.Leave();
  if (response)
    call(response);
  // Other threads may have closed, reconnected or sent meanwhile, so nothing the caller read
  // before the call can be relied on now.
  conn->m_lock.Enter();
  conn->ReleaseResponseRef();
  // This cannot be the last reference, since the service operations and Close hold their own;
  // deleting here would destroy m_lock while it is held.
  conn->Release();
}

void QorConnection::AcquireResponseRef() {
  TYLockGuard<YCritSect> guard(m_responseLock);
  // Only a listener may have several reports running at once; for other states a second mark means
  // that two threads are servicing the same connection.
  YASSERT(m_responseRef == 0 || GetState() == QORC_LISTENING);
  ++m_responseRef;
  m_responseThread = YThreadGetCurrentId();
}

void QorConnection::ReleaseResponseRef() {
  TYLockGuard<YCritSect> guard(m_responseLock);
  YASSERT(m_responseRef > 0);
  // The thread id is cleared with the last mark, so that SetResponse does not take a later call on
  // this thread for one made inside a callback.
  if (--m_responseRef == 0)
    m_responseThread = 0;
}

// ---- life ------------------------------------------------------------------------------------------
QorConnection::QorConnection(QorConnectionResponse* response, int32_t userValue) {
  Init(response, userValue);
  m_state.store(QORC_INITIALIZED);
}

QorConnection::QorConnection(OSSOCKET sock, const NETADDR* peer, QorConnectionResponse* response) {
  Init(response, 0);
  m_sock = sock;
  if (peer)
    m_peerAddress = *peer;
  RecordAddresses();
  m_state.store(QORC_CONNECTED);
}

void QorConnection::Init(QorConnectionResponse* response, int32_t userValue) {
  // The first reference belongs to whoever constructed the connection and is given up with
  // Release.
  m_refCount.store(1);
  m_state.store(QORC_UNINITIALIZED);
  m_sock           = OSSOCKET_NONE;
  m_response       = response;
  m_readBuffer     = nullptr;
  m_readBytes      = 0;
  m_readBufferSize = 0;
  m_creationTime   = OsGetUnixTime();
  m_lastTime       = m_creationTime;
  m_listenPort     = 0;
  m_userValue      = userValue;
  m_remoteAddress  = 0;
  m_remotePort     = 0;
  std::memset(&m_peerAddress, 0, sizeof m_peerAddress);
  std::memset(&m_localAddress, 0, sizeof m_localAddress);
  m_responseRef    = 0;
  m_responseThread = 0;
  m_sendHead       = nullptr;
  m_sendTail       = nullptr;
  m_sendDepth.store(0);
  m_sendDepthBytes.store(0);
  m_serviceFlags   = 0;
  m_serviceCount.store(0);
  m_rawMode        = 0;
  m_generation     = 0;
  m_drainRequest.store(false);
  m_readPaused.store(false);
  m_readPending.store(false);
  m_connectFailedPending.store(false);
}

QorConnection::~QorConnection() {
  YASSERT(m_refCount.load() == 0);
  // Leaves the network's list before socket, buffer and queue go. No lock is taken and no
  // disconnect is reported, since nobody holds a reference any more.
  if (QorConnectionNet* net = QorConnectionNet::Get())
    net->RemoveConnection(this);
  OsSocketClose(m_sock);
  m_sock = OSSOCKET_NONE;
  if (m_readBuffer)
    YMemFree(m_readBuffer, __FILE__, __LINE__, 0);
  FreeQueue();
}

void QorConnection::AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }

bool QorConnection::TryAddRef() {
  int32_t n = m_refCount.load(std::memory_order_relaxed);
  // A failed exchange reloads n, so the loop tries again with the current count and ends with
  // false once that count is 0.
  while (n > 0)
    if (m_refCount.compare_exchange_weak(n, n + 1, std::memory_order_relaxed))
      return true;
  return false;
}

void QorConnection::Release() {
  // fetch_sub returns the count before the decrement, so an old value of 1 is the last reference.
  // The acquire-release order lets the deleting thread see what other holders wrote before they
  // let go.
  if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 1)
    return;
  if (QorConnectionNet* net = QorConnectionNet::Get())
    net->DeleteConnection(this);
  else
    delete this;
}

void QorConnection::Wake() {
  if (QorConnectionNet* net = QorConnectionNet::Get())
    net->Wake();
}

bool QorParsePort(const char* digits, uint16_t* port) {
  if (!digits || !*digits)
    return false;
  uint32_t value = 0;
  for (const char* p = digits; *p; ++p) {
    // The sixth character is refused before it is added, so value stays at 99999 or less and
    // cannot overflow. "00080" gives 80, "000080" fails on length, and "65536" passes the loop but
    // fails the range check.
    if (*p < '0' || *p > '9' || p - digits >= 5)
      return false;
    value = value * 10 + (uint32_t)(*p - '0');
  }
  if (value < 1 || value > 65535)
    return false;
  *port = (uint16_t)value;
  return true;
}

// ---- connecting and listening ------------------------------------------------------------------------
bool QorConnection::ConnectText(const char* text) {
  char host[256];
  // The first colon splits the text: "host:8080" copies 4 bytes and parses "8080". Null text
  // becomes an empty host, and a name longer than 255 bytes is cut.
  const char* colon = text ? strchr(text, ':') : nullptr;
  size_t      len   = colon ? (size_t)(colon - text) : (text ? strlen(text) : 0);
  if (len > sizeof host - 1)
    len = sizeof host - 1;
  std::memcpy(host, text ? text : "", len);
  host[len]     = 0;
  uint16_t port = 0;
  // A colon with nothing behind it also lands here, because an empty digit string is refused.
  if (colon && !QorParsePort(colon + 1, &port))
    return ConnectAddress(0, 0);   // fails as an unknown host does
  return ConnectHost(host, port);
}

bool QorConnection::ConnectHost(const char* name, uint16_t port) {
  // A name that does not resolve gives 0, which StartConnect refuses.
  uint32_t address = (name && *name) ? OsNetHostAddress(name) : 0;
  return ConnectAddress(address, port);
}

bool QorConnection::ConnectAddress(uint32_t address, uint16_t port) {
  {
    TYLockGuard<YCritSect> guard(m_lock);
    m_remoteAddress = address;
    m_remotePort    = port;
  }
  // StartConnect takes the main lock itself. The address stays stored, which is what lets
  // Reconnect repeat the connect without arguments.
  StartConnect();
  return true;
}

bool QorConnection::Reconnect() {
  StartConnect();
  return true;
}

void QorConnection::StartConnect() {
  QorConnectionNet* net = QorConnectionNet::Get();
  m_lock.Enter();
  // An earlier stream ends here without OnDisconnect. Its queue is dropped and the generation
  // moves on, so a read loop waiting in a callback notices the change.
  CloseSocket();
  // Address 0 is this host on Linux: a name that did not resolve must not connect there.
  if (!m_remoteAddress || !net) {
    FailConnect();
    m_lock.Leave();
    // A failed connection must be linked too, since the failure is reported from a service
    // operation and not from this call.
    if (net && !net->IsLinked(this))
      net->AddConnection(this);
    Wake();
    return;
  }
  // A connect that completes at once still goes through the connect check.
  OSSOCKET sock;
  if (OsSocketConnect(m_remoteAddress, m_remotePort, &sock)) {
    m_sock = sock;
    OsNetMakeAddress(&m_peerAddress, m_remoteAddress, m_remotePort);
    // Stored after the socket, so a thread that sees the connecting state also finds the socket it
    // belongs to.
    m_state.store(QORC_CONNECTING, std::memory_order_release);
  } else {
    FailConnect();
  }
  m_lock.Leave();
  if (net && !net->IsLinked(this))
    net->AddConnection(this);
  Wake();
}

// Main lock held. The worker reports it (ServiceConnectFailed), as for an asynchronous failure.
void QorConnection::FailConnect() {
  OsNetMakeAddress(&m_peerAddress, m_remoteAddress, m_remotePort);
  // Set before the state, so a thread that reads state 8 also sees that a report is still due.
  m_connectFailedPending.store(true, std::memory_order_release);
  m_state.store(QORC_CONNECT_FAILED, std::memory_order_release);
}

bool QorConnection::Listen(uint16_t port) {
  QorConnectionNet* net = QorConnectionNet::Get();
  {
    TYLockGuard<YCritSect> guard(m_lock);
    // A connection that already has a socket is refused unchanged. Failures here only return
    // false; they set no state and cause no report.
    if (m_sock >= 0 || !net)
      return false;
    uint32_t address;
    OsSocketListenAddress(&address, nullptr, 0);
    OSSOCKET sock = OsSocketListen(address, port, QORC_LISTEN_BACKLOG);
    if (sock == OSSOCKET_NONE)
      return false;
    m_sock       = sock;
    m_listenPort = port;
    m_state.store(QORC_LISTENING, std::memory_order_release);
  }
  if (!net->IsLinked(this))
    net->AddConnection(this);
  Wake();
  return true;
}

uint16_t QorConnection::GetListenPort() {
  TYLockGuard<YCritSect> guard(m_lock);
  NETADDR  at;
  uint16_t port;
  // The socket is asked first because the bound port can differ from the requested one; the stored
  // port serves when there is no answer.
  if (!OsSocketGetLocal(m_sock, &at))
    return m_listenPort;
  OsNetGetAddress(&at, &port);
  return port;
}

// ---- sending -----------------------------------------------------------------------------------------
QorConnection::SendNode* QorConnection::AllocSendNode(const void* bytes, uint32_t length, bool raw) {
  SendNode* node = (SendNode*)QDataStoreAllocBuffer(NodeBytes(length));
  node->m_next   = nullptr;
  node->m_data   = (uint8_t*)node + NODE_HEADER;
  node->m_length = length;
  node->m_sent   = 0;
  // The prefix is written straight before the message: 100 framed bytes give m_total 102, the same
  // bytes sent raw give 100. An empty framed message still has its 2 prefix bytes, an empty raw
  // one has m_total 0.
  uint32_t head  = raw ? 0 : QorFrameWriteHeader(node->m_data, length);
  if (length)
    std::memcpy(node->m_data + head, bytes, length);
  node->m_total = head + length;
  return node;
}

// Uses m_length rather than m_total, because the size must equal the one AllocSendNode asked for
// or the block goes back to the wrong place.
void QorConnection::FreeNode(SendNode* node) { QDataStoreFreeBuffer(node, NodeBytes(node->m_length)); }

void QorConnection::FreeQueue() {
  while (SendNode* node = m_sendHead) {
    m_sendHead = node->m_next;
    FreeNode(node);
  }
  m_sendTail = nullptr;
  m_sendDepth.store(0);
  m_sendDepthBytes.store(0);
}

// Main lock held.
void QorConnection::AppendNode(SendNode* node) {
  node->m_next = nullptr;
  if (m_sendTail)
    m_sendTail->m_next = node;
  else
    m_sendHead = node;
  m_sendTail = node;
  m_sendDepth.fetch_add(1, std::memory_order_relaxed);
  // Counts only what is still unsent, since Send can queue a node whose first part has already
  // left.
  m_sendDepthBytes.fetch_add(node->m_total - node->m_sent, std::memory_order_relaxed);
}

// Main lock held: appends, wakes the network thread and applies the queue limit.
int QorConnection::QueueNode(SendNode* node, int result) {
  AppendNode(node);
  // The node over the limit stays in the queue and is freed with it. With a limit of 2, the third
  // waiting node makes the depth 3, marks the connection for closing and returns failed.
  if (m_sendDepth.load(std::memory_order_relaxed) > s_sendDepthLimit.load(std::memory_order_relaxed)) {
    m_state.store(QORC_DISCONNECTING, std::memory_order_release);
    result = QORC_SEND_FAILED;
  }
  // After the state: a pass that starts from this wake sees the close request.
  Wake();
  return result;
}

int QorConnection::Send(CDataStore* message) {
  void*    bytes  = nullptr;
  // Only the part from the read position to the end is sent, so a store that was partly read sends
  // its remainder.
  uint32_t length = message->Size() - message->Tell();
  message->GetDataInSitu(bytes, length);
  if (length && !bytes)
    return QORC_SEND_FAILED;
  if (length > QORC_MAX_FRAME) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "length <= QORC_MAX_FRAME", 1, 0);
    return QORC_SEND_FAILED;
  }
  // Allocation and copy happen before the lock is taken, so a large message does not hold up other
  // threads; the price is freeing the node if the state check fails.
  SendNode* node = AllocSendNode(bytes, length, false);
  TYLockGuard<YCritSect> guard(m_lock);
  if (GetState() != QORC_CONNECTED) {
    FreeNode(node);
    return QORC_SEND_FAILED;
  }
  YASSERT(m_sock >= 0);
  // Bytes may go directly to the socket only when nothing is waiting, otherwise they would
  // overtake queued frames and break the framing.
  if (m_sendHead)
    return QueueNode(node, QORC_SEND_QUEUED);
  int32_t n = OsSocketSend(m_sock, node->m_data, node->m_total);
  if (n == (int32_t)node->m_total) {
    FreeNode(node);
    return QORC_SEND_SENT;
  }
  if (n > 0) {
    // The flush continues from here: if 600 of 1002 bytes went out, the node is queued with 402
    // left.
    node->m_sent = (uint32_t)n;
    return QueueNode(node, QORC_SEND_QUEUED);
  }
  if (n == 0 || n == OSSOCKET_WOULDBLOCK)
    return QueueNode(node, QORC_SEND_QUEUED);
  // After a hard error the node is still queued, which hands its memory to the queue until the
  // close frees it; QueueNode also does the wake.
  m_state.store(QORC_DISCONNECTING, std::memory_order_release);
  QueueNode(node, QORC_SEND_FAILED);
  return QORC_SEND_FAILED;
}

int QorConnection::SendRaw(const void* bytes, uint32_t count) {
  TYLockGuard<YCritSect> guard(m_lock);
  if (GetState() != QORC_CONNECTED)
    return QORC_SEND_FAILED;
  YASSERT(m_sock >= 0);
  if (m_sendHead)
    return QueueNode(AllocSendNode(bytes, count, true), QORC_SEND_QUEUED);
  // Zero bytes on an empty queue count as sent without touching the socket.
  int32_t n = count ? OsSocketSend(m_sock, bytes, count) : 0;
  if (n == (int32_t)count)
    return QORC_SEND_SENT;
  if (n == OSSOCKET_FAILED) {
    m_state.store(QORC_DISCONNECTING, std::memory_order_release);
    Wake();
    return QORC_SEND_FAILED;
  }
  // A node is made only for the remainder: of 5000 bytes with 2000 accepted, 3000 are copied. A
  // would-block result counts as nothing sent.
  uint32_t done = n > 0 ? (uint32_t)n : 0;
  return QueueNode(AllocSendNode((const uint8_t*)bytes + done, count - done, true), QORC_SEND_QUEUED);
}

void QorConnection::Disconnect() {
  {
    TYLockGuard<YCritSect> guard(m_lock);
    if (m_sock < 0 || GetState() != QORC_CONNECTED)
      return;
    // Only the state changes here and the socket stays open, so OnDisconnect does not run inside
    // the caller. A connect in progress is not affected; AbortConnect ends that.
    m_state.store(QORC_DISCONNECTING, std::memory_order_release);
  }
  Wake();
}

bool QorConnection::AbortConnect() {
  {
    TYLockGuard<YCritSect> guard(m_lock);
    if (GetState() != QORC_CONNECTING)
      return false;
    CloseSocket();
    FailConnect();
  }
  Wake();
  return true;
}

void QorConnection::RequestDrainNotify() {
  // The request stays set until FlushSendQueue finds the queue empty and clears it, so several
  // requests before that point give one OnQueueDrained.
  m_drainRequest.store(true, std::memory_order_release);
  Wake();
}

// ---- settings and queries ------------------------------------------------------------------------------
void QorConnection::SetResponse(QorConnectionResponse* response) {
  uint32_t self = YThreadGetCurrentId();
  for (;;) {
    {
      TYLockGuard<YCritSect> guard(m_responseLock);
      // Once this returns, the old response is no longer being called, unless the caller is itself
      // inside that callback. A caller on another thread must not hold a lock the running callback
      // needs, or both wait forever.
      if (m_responseRef == 0 || m_responseThread == self) {
        m_response = response;
        return;
      }
    }
    OsSleep(QORC_RESPONSE_WAIT_MS);
  }
}

void QorConnection::SetRawMode(int32_t mode) {
  TYLockGuard<YCritSect> guard(m_lock);
  m_rawMode = mode;
}

void QorConnection::SetState(int32_t state) {
  m_state.store(state, std::memory_order_release);
  Wake();
}

void QorConnection::SetReadPaused(bool paused) {
  // Only a change from paused to unpaused wakes the network; repeated calls with the same value do
  // nothing more.
  if (m_readPaused.exchange(paused, std::memory_order_acq_rel) != paused && !paused)
    Wake();
}

void QorConnection::SetSendDepthLimit(uint32_t nodes) {
  s_sendDepthLimit.store(nodes ? nodes : QORC_SEND_DEPTH_LIMIT);
}

void QorConnection::GetPeerAddressText(char* buffer, size_t size) {
  NETADDR peer;
  {
    TYLockGuard<YCritSect> guard(m_lock);
    peer = m_peerAddress;
  }
  uint16_t       port;
  uint32_t       addr = OsNetGetAddress(&peer, &port);
  // The address bytes are printed in memory order, which for a network-order address is the usual
  // dotted order on any machine.
  const uint8_t* a    = (const uint8_t*)&addr;
  YStrPrintf(buffer, size, "%d.%d.%d.%d:%u", a[0], a[1], a[2], a[3], (unsigned)port);
}

bool QorConnection::GetLocalAddress(NETADDR* out) {
  TYLockGuard<YCritSect> guard(m_lock);
  return OsSocketGetLocal(m_sock, out) != 0;
}

uint32_t QorConnection::SendDepth()      { return m_sendDepth.load(std::memory_order_relaxed); }
uint32_t QorConnection::SendDepthBytes() { return m_sendDepthBytes.load(std::memory_order_relaxed); }

void QorConnection::RecordAddresses() {
  OsSocketGetPeer(m_sock, &m_peerAddress);
  OsSocketGetLocal(m_sock, &m_localAddress);
}

// ---- closing --------------------------------------------------------------------------------------------
// Main lock held. What was queued or half read belongs to the stream that ends here: a new
// connection starts with an empty queue and read buffer.
void QorConnection::CloseSocket() {
  OsSocketClose(m_sock);
  m_sock      = OSSOCKET_NONE;
  m_readBytes = 0;
  // ReadMessages and ReadRaw compare this number after each report to learn whether their stream
  // ended while the lock was left. The read buffer's memory is kept for the next stream.
  ++m_generation;
  m_readPending.store(false, std::memory_order_relaxed);
  FreeQueue();
}

// Main lock held: closes, state 6 and the disconnected report.
void QorConnection::CloseAndReport() {
  // Must be read before CloseSocket clears it. A second close finds no socket and returns without
  // a report, so OnDisconnect comes once per socket.
  bool hadSocket = m_sock >= 0;
  CloseSocket();
  m_state.store(QORC_CLOSED, std::memory_order_release);
  if (!hadSocket)
    return;
  // Copied because a reconnect from inside the callback may overwrite the member while the
  // response still uses the address.
  NETADDR peer = m_peerAddress;
  uint32_t now = OsGetTickCount();
  QorCallResponse(this, [&](QorConnectionResponse* r) { r->OnDisconnect(this, now, &peer); });
}

void QorConnection::Close() {
  AddRef();
  m_lock.Enter();
  CloseAndReport();
  m_lock.Leave();
  // Comes after the unlock, since it may drop the last reference and delete the object together
  // with its lock.
  Release();
}

// ---- service operations -----------------------------------------------------------------------------------
void QorConnection::ServiceRead() {
  AddRef();
  m_lock.Enter();
  // Read again under the lock, since the state may have changed between the socket event and this
  // call; in other states nothing is read.
  int32_t state = GetState();
  if (state == QORC_LISTENING)
    AcceptConnections();
  else if (state == QORC_CONNECTED)
    m_rawMode ? ReadRaw() : ReadMessages();
  m_lock.Leave();
  Release();
}

void QorConnection::ServiceConnect() {
  AddRef();
  m_lock.Enter();
  if (GetState() == QORC_CONNECTING)
    CheckConnect();
  m_lock.Leave();
  Release();
}

void QorConnection::ServiceConnectFailed() {
  AddRef();
  m_lock.Enter();
  // Clearing and testing in one step makes the report happen once, even if two threads arrive here
  // for the same failure.
  if (m_connectFailedPending.exchange(false, std::memory_order_acq_rel)) {
    NETADDR peer = m_peerAddress;
    uint32_t now = OsGetTickCount();
    QorCallResponse(this, [&](QorConnectionResponse* r) { r->OnConnectFailed(this, now, &peer); });
  }
  m_lock.Leave();
  Release();
}

void QorConnection::FlushSendQueue() {
  AddRef();
  m_lock.Enter();
  // Writability is also how a pending connect shows that it is finished, so the result is checked
  // here before anything is sent.
  if (GetState() == QORC_CONNECTING) {
    CheckConnect();
  } else if (m_sock >= 0) {
    bool failed = false;
    while (SendNode* node = m_sendHead) {
      // Long nodes go out in pieces: 3000 bytes take calls of 1024, 1024 and 952, and the node is
      // freed after the last one.
      uint32_t writeLen = node->m_total - node->m_sent;
      if (writeLen > QORC_WRITE_CHUNK)
        writeLen = QORC_WRITE_CHUNK;
      YASSERT(writeLen > 0 || node->m_total == 0);
      // An empty raw node has nothing to write; 0 equals writeLen, so it is unlinked below like a
      // finished one.
      int32_t w = writeLen ? OsSocketSend(m_sock, node->m_data + node->m_sent, writeLen) : 0;
      if (w == (int32_t)writeLen) {
        node->m_sent += writeLen;
        m_sendDepthBytes.fetch_sub(writeLen, std::memory_order_relaxed);
        if (node->m_sent == node->m_total) {
          m_sendHead = node->m_next;
          if (!m_sendHead)
            m_sendTail = nullptr;
          m_sendDepth.fetch_sub(1, std::memory_order_relaxed);
          FreeNode(node);
        }
        continue;
      }
      if (w > 0) {
        // A short write means the socket takes no more for now; the rest waits for the next flush.
        node->m_sent += (uint32_t)w;
        m_sendDepthBytes.fetch_sub((uint32_t)w, std::memory_order_relaxed);
        break;
      }
      if (w == 0 || w == OSSOCKET_WOULDBLOCK)
        break;
      failed = true;
      break;
    }
    // The close frees the whole queue, so it waits until the loop has stopped using its node. The
    // drain request is tested only when the queue is empty, so an unfinished queue leaves it set.
    if (failed) {
      CloseAndReport();
    } else if (!m_sendHead && m_drainRequest.exchange(false, std::memory_order_acq_rel)) {
      QorCallResponse(this, [&](QorConnectionResponse* r) { r->OnQueueDrained(this); });
    }
  }
  m_lock.Leave();
  Release();
}

// Main lock held.
void QorConnection::CheckConnect() {
  // Below 0 the connect is still in progress, 0 is failure and above 0 success.
  int result = OsSocketConnectResult(m_sock);
  if (result < 0)
    return;
  uint32_t now = OsGetTickCount();
  if (!result) {
    NETADDR peer = m_peerAddress;
    // The failure is reported right here, so the state becomes closed and the pending flag that
    // FailConnect uses stays untouched.
    CloseSocket();
    m_state.store(QORC_CLOSED, std::memory_order_release);
    QorCallResponse(this, [&](QorConnectionResponse* r) { r->OnConnectFailed(this, now, &peer); });
    return;
  }
  m_state.store(QORC_CONNECTED, std::memory_order_release);
  RecordAddresses();
  NETADDR peer = m_peerAddress;
  QorCallResponse(this, [&](QorConnectionResponse* r) { r->OnConnect(this, nullptr, now, &peer); });
}

// Main lock held.
void QorConnection::AcceptConnections() {
  QorConnectionNet* net = QorConnectionNet::Get();
  // The batch bound keeps a flood of connects from occupying the worker, and the socket is tested
  // each round because the response may close the listener during OnConnect.
  for (uint32_t i = 0; i < QORC_ACCEPT_BATCH && m_sock >= 0; ++i) {
    OSSOCKET sock;
    NETADDR  peer;
    int      got = OsSocketAccept(m_sock, &sock, &peer);
    if (got < 0)
      continue;
    if (!got)
      break;
    QorConnectionResponse* response;
    {
      TYLockGuard<YCritSect> guard(m_responseLock);
      response = m_response;
    }
    QorConnection* accepted = new QorConnection(sock, &peer, response);
    // Registered before the report, so that the response may release it at once.
    if (net && !net->IsLinked(accepted))
      net->AddConnection(accepted);
    uint32_t now = OsGetTickCount();
    QorCallResponse(this, [&](QorConnectionResponse* r) { r->OnConnect(this, accepted, now, &peer); });
    // Normally the response takes over the constructor's reference. Without one nobody would
    // release it, so the new connection is dropped here.
    if (!response)
      accepted->Release();
  }
}

// Main lock held: grows the read buffer to hold at least `need` bytes, in whole steps, at
// least doubling so that a large frame arriving slowly costs few copies.
bool QorConnection::GrowReadBuffer(uint32_t need) {
  if (need <= m_readBufferSize)
    return true;
  uint64_t size = (uint64_t)m_readBufferSize * 2;
  if (size < need)
    size = need;
  // Growing from 65536 for a need of 70003 gives 131072. The cap is 8388610 bytes, which rounds up
  // to 8389632, so the largest frame fits with its prefix.
  uint64_t cap = QORC_MAX_FRAME + QORC_HEADER_MAX;
  if (size > cap)
    size = cap;
  size = (size + QORC_READ_STEP - 1) / QORC_READ_STEP * QORC_READ_STEP;
  m_readBuffer     = (uint8_t*)YMemReAlloc(m_readBuffer, (size_t)size, __FILE__, __LINE__, 0);
  m_readBufferSize = (uint32_t)size;
  return true;
}

// Main lock held. Every complete frame in the buffer is delivered before the next recv, so a
// frame of length 0 needs no read of its own; the buffer only grows past QORC_READ_CHUNK for a
// frame that needs it. The frames of one read go to the response under one callback mark: the
// buffer is touched by service operations only, so it needs no lock meanwhile.
void QorConnection::ReadMessages() {
  if (!m_readBuffer)
    GrowReadBuffer(QORC_READ_CHUNK);
  uint32_t generation = m_generation;
  for (;;) {
    uint32_t off = 0, headerBytes = 2, length = 0;
    bool     stopped = false;
    // The subtraction cannot wrap, because a parsed prefix means that at least headerBytes bytes
    // are present.
    if (QorFrameParseHeader(m_readBuffer, m_readBytes, &headerBytes, &length) &&
        m_readBytes - headerBytes >= length) {
      uint8_t* buffer = m_readBuffer;
      uint32_t held   = m_readBytes;
      uint32_t now    = OsGetTickCount();   // one read, one time
      QorCallResponse(this, [&](QorConnectionResponse* r) {
        if (r->WantsFrames()) {
          uint32_t end = 0;
          // Adds up whole frames only: with 20 bytes held, frames of 2 + 6 and 2 + 4 give end 14,
          // and the 6 bytes of an unfinished frame stay.
          while (QorFrameParseHeader(buffer + end, held - end, &headerBytes, &length) &&
                 held - end - headerBytes >= length)
            end += headerBytes + length;
          // The returned count must end on a frame boundary, since the next prefix is parsed from
          // there.
          off     = r->OnFrames(this, now, buffer, end);
          stopped = off < end || GetState() != QORC_CONNECTED || m_readPaused.load(std::memory_order_acquire);
        } else {
          CDataStore message;   // one store, pointed at each frame in turn
          do {
            message.SetBorrowed(buffer + off + headerBytes, length);
            off += headerBytes + length;
            r->OnMessage(this, now, &message);
            // Checked after each message, so a response that disconnects or pauses gets no further
            // message from this read.
            if (GetState() != QORC_CONNECTED || m_readPaused.load(std::memory_order_acquire)) {
              stopped = true;
              break;
            }
          } while (QorFrameParseHeader(buffer + off, held - off, &headerBytes, &length) &&
                   held - off - headerBytes >= length);
        }
        r->OnMessagesEnd(this);
      });
      if (generation != m_generation)
        return;   // closed or reconnected meanwhile: the buffer belongs to the new stream
      if (!stopped) {
        // Without a response nothing was delivered: the frames are dropped as delivered.
        while (QorFrameParseHeader(m_readBuffer + off, m_readBytes - off, &headerBytes, &length) &&
               m_readBytes - off - headerBytes >= length)
          off += headerBytes + length;
      }
      // The unread rest moves to the front, so parsing starts at offset 0 again; the ranges may
      // overlap, which rules out memcpy.
      std::memmove(m_readBuffer, m_readBuffer + off, m_readBytes - off);
      m_readBytes -= off;
    }
    if (stopped) {
      // Frames left in the buffer are delivered once reading resumes.
      uint32_t h, l;
      // These bytes have already left the socket, which may not become readable again for them;
      // the flag is the only sign that work is waiting.
      m_readPending.store(QorFrameParseHeader(m_readBuffer, m_readBytes, &h, &l) && m_readBytes - h >= l,
                          std::memory_order_release);
      return;
    }
    m_readPending.store(false, std::memory_order_relaxed);
    if (!QorFrameParseHeader(m_readBuffer, m_readBytes, &headerBytes, &length))
      length = 0;
    // Stays 0 until the prefix is complete. A message of 80000 bytes gives 80003, more than the
    // first 65536, so the buffer grows before the next recv.
    uint32_t frameEnd = m_readBytes >= headerBytes ? headerBytes + length : 0;
    if (frameEnd > m_readBufferSize)
      GrowReadBuffer(frameEnd);
    uint32_t room = m_readBufferSize - m_readBytes;
    // Whole frames were removed above and the buffer can hold the unfinished one entirely, so
    // there is space left; recv with no room would return 0 and look like a close by the peer.
    YASSERT(room > 0);
    int32_t n = OsSocketRecv(m_sock, m_readBuffer + m_readBytes, room);
    if (n > 0) {
      m_readBytes += (uint32_t)n;
      continue;
    }
    if (n == OSSOCKET_WOULDBLOCK)
      return;
    // Reached when the peer closed or the read failed; an unfinished frame in the buffer is
    // dropped with the stream.
    CloseAndReport();
    return;
  }
}

// Main lock held.
void QorConnection::ReadRaw() {
  uint8_t  buffer[QORC_RAW_CHUNK];
  uint32_t generation = m_generation;
  for (;;) {
    int32_t n = OsSocketRecv(m_sock, buffer, sizeof buffer);
    if (n > 0) {
      uint32_t now = OsGetTickCount();
      QorCallResponse(this, [&](QorConnectionResponse* r) { r->OnRawData(this, now, buffer, (uint32_t)n); });
      // The callback may have closed, reconnected or switched to framed reading, and another recv
      // would then take bytes meant for a different reader.
      if (generation != m_generation || GetState() != QORC_CONNECTED || !m_rawMode)
        return;
      continue;
    }
    if (n == OSSOCKET_WOULDBLOCK)
      return;
    CloseAndReport();
    return;
  }
}
