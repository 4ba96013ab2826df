// OsTcpListen: listening ports and their accept slots, outgoing connects, and in-process pairs.
#include "Os/Linux/OsTcpInt.h"
#include "Os/OsSocket.h"

#include "YErr.h"
#include "YInterlocked.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Opens listening ports, takes their connections, runs outgoing connects and links two callbacks
// inside one process. An incoming connection arrives either as a completion on an armed accept
// slot or as a read event on the listening socket; both paths read the callback under m_listenLock
// and end in NetTcpCreate. Outgoing requests are queued on the manager, so their result reaches
// the caller through its callback. In-process ends use no socket: Send appends to the partner's
// input list under the manager's m_lock and wakes the base, and NetLoopDeliverPending calls the
// callback without that lock.
std::atomic<uint32_t> s_listenAddress{0x0100007Fu};   // network order; 127.0.0.1 until the base starts

// Copies the leading bytes of the sockaddr_in, so NETADDR must begin with the same layout and be
// no larger. Port and address stay in network order.
void FillAddress(NETADDR* out, const sockaddr_in& in) { memcpy(out, &in, sizeof *out); }

// Returns a bound, listening, non-blocking socket owned by the caller, or -1. Each failure path
// calls NetSocketError first, because the log call and close may change errno.
int OpenListenSocket(uint16_t port) {
  int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock < 0) {
    NetSocketError();
    OsNetLog("%s 2", "Socket failed");
    return -1;
  }
  int one = 1;
  NetSetNonBlocking(sock);
  // Lets the port be bound again while old connections from it are still in TIME_WAIT; without it
  // a quick restart would fail in bind.
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family      = AF_INET;
  addr.sin_port        = htons(port);
  addr.sin_addr.s_addr = NetListenAddress();
  if (bind(sock, (sockaddr*)&addr, sizeof addr) != 0) {
    NetSocketError();
    OsNetLog("%s 1", "Bind failed");
    close(sock);
    return -1;
  }
  if (listen(sock, TCP_LISTEN_BACKLOG) != 0) {
    NetSocketError();
    OsNetLog("%s 2", "Listen failed");
    close(sock);
    return -1;
  }
  return sock;
}

}  // namespace

uint32_t NetListenAddress() { return s_listenAddress.load(); }

// The setting is a dotted address: "0.0.0.0" opens listeners and UDP sockets on every interface.
// Without it, or when it does not parse (logged), they stay on the loopback address.
void NetLoadListenAddress() {
  uint32_t addr;
  char     text[64];
  if (!OsSocketListenAddress(&addr, text, sizeof text))
    OsNetLog("Bad address %.63s", text);
  s_listenAddress.store(addr);
}

// ---- TCPACCEPT -------------------------------------------------------------------------------
// Slot lock held. A cancelled accept keeps the slot busy until its completion has been taken,
// so the record is never posted twice.
void TCPACCEPT::Arm() {
  // Neither branch runs while the wanted and the posted state agree. If accepting is switched back
  // on before a cancelled accept has completed, nothing is posted here; OnComplete clears m_posted
  // and calls Arm again. Once CloseSocket has cleared m_pfd, this does nothing at all.
  OSPORTFD* pfd = m_listen->m_pfd.load();
  if (m_listen->m_accepting && !m_posted && pfd) {
    memset(&m_ov.op, 0, sizeof m_ov.op);
    m_ov.kind = NETOV_ACCEPT;
    if (OsPortAccept(pfd, m_listen->m_pfdGeneration, &m_ov.op, m_buffer))
      m_posted = 1;
    else
      OsNetLog("AcceptEx failed");
  } else if (!m_listen->m_accepting && m_posted && pfd) {
    OsPortCancelOp(pfd, &m_ov.op);
  }
}

// Takes the finished accept, posts the slot again and only then builds the connection, so the slot
// is not idle while the user's callback runs. A failed accept on a listener that still accepts
// just re-arms.
void TCPACCEPT::OnComplete(int ok) {
  m_lock.Enter();
  m_posted      = 0;
  // The descriptor must be read before Arm, which clears the whole operation record.
  int        fd = ok ? m_ov.op.acceptFd : -1;
  TCPLISTEN* l  = m_listen;
  // Accepting was switched off while this accept was in flight. A connection that still got
  // through is closed, and the slot stays unposted.
  if (!l->m_accepting) {
    NetCloseSocket(fd);
    m_lock.Leave();
    return;
  }
  NETADDRBLOCK addrs{};
  if (fd >= 0) {
    // The buffer holds the local address at offset 0 and the peer at offset 32. Both are copied
    // out before Arm, since the next accept is given the same buffer.
    FillAddress(&addrs.local, *(const sockaddr_in*)m_buffer);
    FillAddress(&addrs.peer, *(const sockaddr_in*)(m_buffer + 32));
  }
  Arm();
  m_lock.Leave();
  if (fd < 0)
    return;
  OsNetCallback callback;
  uintptr_t     param;
  // The slot lock has been left by now. SetAccepting takes a slot lock while m_listenLock is held,
  // so taking them here in the opposite nesting could deadlock.
  s_pnet->m_listenLock.Enter();
  callback = l->m_callback;
  param    = l->m_param;
  s_pnet->m_listenLock.Leave();
  NetTcpCreate(s_pnet, fd, callback, param, &addrs, nullptr, 0);
}

// ---- TCPLISTEN -------------------------------------------------------------------------------
// The accept runs under the listener lock, which every close of the listening socket holds.
void TCPLISTEN::OnSelect(NETMGR* mgr, int set) {
  if (set != NETSEL_READ) {
    OsNetLog("%s 1", "Internal error");
    return;
  }
  sockaddr_in peer{};
  socklen_t   peerLen = sizeof peer;
  mgr->m_listenLock.Enter();
  // A socket closed since the select gives -1 with EAGAIN, which ends quietly below just like a
  // connection that another thread took first. The error is fetched before the lock is left, so
  // that nothing overwrites errno.
  int           fd        = m_socket < 0 ? -1 : accept4(m_socket, (sockaddr*)&peer, &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
  int           err       = fd < 0 && m_socket >= 0 ? NetSocketError() : EAGAIN;
  int           accepting = m_accepting;
  OsNetCallback callback  = m_callback;
  uintptr_t     param     = m_param;
  mgr->m_listenLock.Leave();
  if (fd < 0) {
    if (err != EAGAIN && err != EWOULDBLOCK)
      OsNetLog("Accept failed");
    return;
  }
  // The connection is accepted and then closed, which takes it off the kernel's queue instead of
  // leaving the socket readable.
  if (!accepting) {
    close(fd);
    return;
  }
  NETADDRBLOCK addrs{};
  sockaddr_in  local{};
  socklen_t    localLen = sizeof local;
  getsockname(fd, (sockaddr*)&local, &localLen);
  FillAddress(&addrs.peer, peer);
  FillAddress(&addrs.local, local);
  NetTcpCreate(mgr, fd, callback, param, &addrs, nullptr, 0);
}

// Switches accepting without giving up the port: off shrinks the backlog to 0 but keeps the socket
// bound. The caller holds m_listenLock. The flag is set before the slots are visited, because Arm
// reads it to choose between posting and cancelling.
void TCPLISTEN::SetAccepting(int on) {
  // Any nonzero value becomes 1, so a call with 2 on an accepting listener counts as no change.
  on = on ? 1 : 0;
  if (m_accepting == on)
    return;
  m_accepting = on;
  if (m_socket >= 0 && listen(m_socket, on ? TCP_LISTEN_BACKLOG : 0) != 0) {
    NetSocketError();
    OsNetLog("%s 1", "Listen failed");
    // The listener is closed from here on. NetFindListener passes over it, and the slots below
    // find no m_pfd to post to.
    CloseSocket();
  }
  for (TCPACCEPT* slot = m_slots.Head(); slot; slot = m_slots.Next(slot)) {
    slot->m_lock.Enter();
    slot->Arm();
    slot->m_lock.Leave();
  }
}

// Pending accepts complete as failed before the socket goes.
void TCPLISTEN::CloseSocket() {
  // The detach needs the descriptor still open. Clearing both members afterwards makes a second
  // call harmless, which matters because Stop and the destructor can both come here.
  OsPortDetach(m_pfd);
  m_pfd = nullptr;
  NetCloseSocket(m_socket);
  m_socket = -1;
}

void TCPLISTEN::Stop() {
  SetAccepting(0);
  CloseSocket();
}

TCPLISTEN::~TCPLISTEN() {
  CloseSocket();
  // The slots hold the operation records, so no accept may still be posted at this point.
  while (TCPACCEPT* slot = m_slots.Head()) {
    m_slots.Unlink(slot);
    delete slot;
  }
}

// Closed listeners are skipped, so a port whose listener was closed can be opened again while the
// old object is still in the list. The caller holds m_listenLock.
TCPLISTEN* NetFindListener(NETMGR* mgr, uint16_t port) {
  for (TCPLISTEN* l = mgr->m_listeners.Head(); l; l = mgr->m_listeners.Next(l))
    if (!l->IsClosed() && l->m_port == port)
      return l;
  return nullptr;
}

// Adds at most max listening sockets to the select set and deletes closed listeners on the way. A
// closed listener that still has slots is left for NetListenersDestroy, since a completion may yet
// refer to it.
uint32_t NetListenersCollect(NETMGR* mgr, NETSELSET* sel, uint32_t max) {
  uint32_t added = 0;
  TYLockGuard<YCritSect> guard(mgr->m_listenLock);
  for (TCPLISTEN* l = mgr->m_listeners.Head(); l && added < max;) {
    // Fetched first because the current listener may be deleted below.
    TCPLISTEN* next = mgr->m_listeners.Next(l);
    if (l->IsClosed() && l->m_slots.IsEmpty()) {
      mgr->m_listeners.Unlink(l);
      --mgr->m_listenAlive;
      delete l;
    } else if (!l->IsClosed() && l->m_accepting) {
      sel->Add(l->m_socket, NETSEL_LISTEN, l, NETSEL_READ);
      ++added;
    }
    l = next;
  }
  return added;
}

void NetListenersStop(NETMGR* mgr) {
  TYLockGuard<YCritSect> guard(mgr->m_listenLock);
  for (TCPLISTEN* l = mgr->m_listeners.Head(); l; l = mgr->m_listeners.Next(l))
    l->Stop();
}

// Engine stop, after the workers: the cancelled accepts are taken before the slots go.
void NetListenersDestroy(NETMGR* mgr) {
  NetListenersStop(mgr);
  if (mgr->m_port)
    NetCompletionLoop(mgr, 0);
  TYLockGuard<YCritSect> guard(mgr->m_listenLock);
  while (TCPLISTEN* l = mgr->m_listeners.Head()) {
    mgr->m_listeners.Unlink(l);
    --mgr->m_listenAlive;
    delete l;
  }
}

// A second call for an open port replaces the callback and param and turns accepting on again,
// without a new socket. Otherwise a listener is opened and served either by accept slots on the
// port or, when there is no port or a listen thread runs, through NetListenersCollect.
int OsNetListen(uint16_t port, OsNetCallback callback, uintptr_t param) {
  NETMGR* mgr = s_pnet;
  if (!callback || !mgr)
    return 0;
  TYLockGuard<YCritSect> guard(mgr->m_listenLock);
  if (TCPLISTEN* l = NetFindListener(mgr, port)) {
    l->m_callback = callback;
    l->m_param    = param;
    l->SetAccepting(1);
    return 1;
  }
  int sock = OpenListenSocket(port);
  if (sock < 0)
    return 0;
  TCPLISTEN* l  = new TCPLISTEN;
  l->m_socket   = sock;
  l->m_port     = port;
  l->m_callback = callback;
  l->m_param    = param;
  if (mgr->m_port && !mgr->m_listenThreadOn) {
    l->m_pfd = OsPortAssociate(mgr->m_port, sock, 0, &l->m_pfdGeneration);
    if (!l->m_pfd) {
      NetSocketError();
      OsNetLog("%s 1", "CreateIoCompletionPort failed");
      // The destructor closes the socket too, so it needs no close of its own.
      delete l;
      return 0;
    }
    for (uint32_t i = 0; i < TCP_ACCEPT_SLOTS; ++i) {
      TCPACCEPT* slot = new TCPACCEPT{};
      slot->m_listen  = l;
      l->m_slots.Link(slot);
    }
    // An accept may complete on a worker at once. OnComplete then waits for m_listenLock, held
    // here until the listener is linked, before it reads the callback.
    for (TCPACCEPT* slot = l->m_slots.Head(); slot; slot = l->m_slots.Next(slot)) {
      slot->m_lock.Enter();
      slot->Arm();
      slot->m_lock.Leave();
    }
  }
  ++mgr->m_listenCreated;
  mgr->m_listeners.Link(l);
  ++mgr->m_listenAlive;
  return 1;
}

void OsNetListenEnable(uint16_t port, int on) {
  NETMGR* mgr = s_pnet;
  if (!mgr)
    return;
  TYLockGuard<YCritSect> guard(mgr->m_listenLock);
  TCPLISTEN* open = NetFindListener(mgr, port);
  // Enabling does not reopen a closed listener; that is just logged, and the port needs a new
  // OsNetListen.
  if (open) {
    open->SetAccepting(on);
    return;
  }
  for (TCPLISTEN* l = mgr->m_listeners.Head(); l; l = mgr->m_listeners.Next(l))
    if (l->m_port == port)
      OsNetLog("Listen closed");
}

uint32_t OsNetTestArmedSlots(uint16_t port) {
  NETMGR* mgr = s_pnet;
  if (!mgr)
    return 0;
  TYLockGuard<YCritSect> guard(mgr->m_listenLock);
  TCPLISTEN* l     = NetFindListener(mgr, port);
  uint32_t   armed = 0;
  for (TCPACCEPT* slot = l ? l->m_slots.Head() : nullptr; slot; slot = l->m_slots.Next(slot)) {
    TYLockGuard<YCritSect> slotGuard(slot->m_lock);
    armed += slot->m_posted;
  }
  return armed;
}

uint32_t OsNetTestListenerSockets(uint16_t port) {
  NETMGR* mgr = s_pnet;
  if (!mgr)
    return 0;
  TYLockGuard<YCritSect> guard(mgr->m_listenLock);
  uint32_t count = 0;
  for (TCPLISTEN* l = mgr->m_listeners.Head(); l; l = mgr->m_listeners.Next(l))
    count += !l->IsClosed() && l->m_port == port;
  return count;
}

// ---- requests --------------------------------------------------------------------------------
void NETCONNECT::OnSelect(NETMGR*, int) { OsNetLog("%s 4", "Internal error"); }

// The request owns its socket and its copy of the data. Code that hands the socket on must set
// m_socket to -1 first, or it would be closed here.
NETCONNECT::~NETCONNECT() {
  NetCloseSocket(m_socket);
  delete[] m_data;
}

// The request runs after the caller has returned, so the first bytes to send are copied. Call it
// once for each request; empty input leaves m_data and m_length as they were.
void NETCONNECT::CopyData(const void* data, uint32_t length) {
  if (!data || !length)
    return;
  m_data   = new uint8_t[length];
  m_length = length;
  memcpy(m_data, data, length);
}

namespace {

struct TCPCONNECT : NETCONNECT {
  void                    OnSelect(NETMGR* mgr, int set) override;
  void                    AddToSelect(NETSELSET* sel) override {
    // A finished connect shows up as writable or as an exception, so both are watched on the same
    // socket.
    sel->Add(m_socket, NETSEL_CONNECT, this, NETSEL_WRITE);
    sel->Add(m_socket, NETSEL_CONNECT, this, NETSEL_EXCEPT);
  }
  void                    Fail() override;
  void                    Execute(NETMGR* mgr) override;

  uint32_t                m_addr     = 0;
  uint16_t                m_port     = 0;
  OsNetCallback           m_callback = nullptr;
};

void TCPCONNECT::OnSelect(NETMGR* mgr, int set) {
  // Both events can come from one select. Fail and Execute each leave m_socket at -1, so the
  // second event finds nothing to do and the callback is not told twice.
  if (m_socket < 0)
    return;
  if (set == NETSEL_EXCEPT) {
    Fail();
    return;
  }
  if (set != NETSEL_WRITE) {
    OsNetLog("%s 4", "Internal error");
    return;
  }
  int       err = 0;
  socklen_t len = sizeof err;
  // Writable means that the connect has ended, not that it worked. SO_ERROR holds the outcome: 0
  // for success, or a code such as ECONNREFUSED.
  if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err) {
    NetSetSocketError(err);
    Fail();
    return;
  }
  Execute(mgr);
}

// Reports the address that was asked for, since there may be no connected peer to query. Also
// works with m_socket already -1.
void TCPCONNECT::Fail() {
  NETADDRBLOCK addrs{};
  OsNetMakeAddress(&addrs.peer, m_addr, m_port);
  if (m_callback) {
    uint32_t scratch = 0;
    m_callback(nullptr, &addrs, OSNET_EVENT_FAILED, m_param, nullptr, 0, &scratch);
  }
  NetCloseSocket(m_socket);
  m_socket = -1;
}

void TCPCONNECT::Execute(NETMGR* mgr) {
  NETADDRBLOCK addrs{};
  sockaddr_in  in{};
  socklen_t    len = sizeof in;
  getsockname(m_socket, (sockaddr*)&in, &len);
  FillAddress(&addrs.local, in);
  len = sizeof in;
  // This is also the way out for a request whose socket could not be created or connected: with
  // m_socket at -1 the call fails and the caller gets its failure event.
  if (getpeername(m_socket, (sockaddr*)&in, &len) != 0) {
    NetSocketError();
    Fail();
    return;
  }
  FillAddress(&addrs.peer, in);
  addrs.peer.port = htons(m_port);
  int sock        = m_socket;
  // Ownership passes to NetTcpCreate, so the destructor must not see the descriptor any more.
  m_socket        = -1;
  NetTcpCreate(mgr, sock, m_callback, m_param, &addrs, m_data, m_length);
}

struct LOOPCONNECT : NETCONNECT {
  int                     IsDone() override            { return 0; }
  void                    Fail() override {
    NETADDRBLOCK addrs{};
    uint32_t     scratch = 0;
    m_source(nullptr, &addrs, OSNET_EVENT_FAILED, m_param, nullptr, 0, &scratch);
  }
  void                    Execute(NETMGR* mgr) override {
    // No listener was found for the port, or the caller gave no target. The source learns it here,
    // from the queue, not inside its own connect call.
    if (!m_target) {
      Fail();
      return;
    }
    NetLoopCreatePair(mgr, m_source, m_target, m_param, m_data, m_length);
  }

  OsNetCallback           m_source = nullptr;
  OsNetCallback           m_target = nullptr;
};

}  // namespace

// Address 0 connects in process to the listener on that port. Any other address starts a TCP
// connect, and a null callback then borrows that of the local listener on the same port number.
// Every field is set before Queue, after which the request belongs to the queue.
void OsNetConnectAsync(uint32_t addr, uint16_t port, OsNetCallback callback, uintptr_t param, const void* data,
                       uint32_t length) {
  NETMGR* mgr = s_pnet;
  if (!mgr)
    return;
  if (!addr) {
    mgr->m_listenLock.Enter();
    TCPLISTEN*    l      = NetFindListener(mgr, port);
    OsNetCallback target = l ? l->m_callback : nullptr;
    mgr->m_listenLock.Leave();
    if (!callback)
      return;
    LOOPCONNECT* request = new LOOPCONNECT;
    request->m_source    = callback;
    request->m_target    = target;
    request->m_param     = param;
    request->CopyData(data, length);
    mgr->Queue(NETQ_LOOP, request);
    return;
  }
  if (!callback) {
    mgr->m_listenLock.Enter();
    TCPLISTEN* l = NetFindListener(mgr, port);
    callback     = l ? l->m_callback : nullptr;
    mgr->m_listenLock.Leave();
    if (!callback)
      return;
  }
  TCPCONNECT* request = new TCPCONNECT;
  request->m_addr     = addr;
  request->m_port     = port;
  request->m_callback = callback;
  request->m_param    = param;
  request->CopyData(data, length);
  int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock < 0) {
    NetSocketError();
    OsNetLog("%s 3", "Socket failed");
    mgr->Queue(NETQ_READY, request);
    return;
  }
  NetSetNonBlocking(sock);
  request->m_socket = sock;
  sockaddr_in to{};
  to.sin_family      = AF_INET;
  to.sin_port        = htons(port);
  to.sin_addr.s_addr = addr;
  if (connect(sock, (sockaddr*)&to, sizeof to) == 0) {
    mgr->Queue(NETQ_READY, request);
    return;
  }
  // A non-blocking connect normally ends here with EINPROGRESS and waits in the pending queue.
  // Other errors go to the ready queue, so that they too are reported by callback.
  if (NetSocketError() == EINPROGRESS) {
    mgr->Queue(NETQ_PENDING, request);
    return;
  }
  close(sock);
  // Without this the destructor would close the same number again, which may belong to another
  // file by then.
  request->m_socket = -1;
  mgr->Queue(NETQ_READY, request);
}

void OsNetConnectLocal(OsNetCallback callback, OsNetCallback target, uintptr_t param, const void* data,
                       uint32_t length) {
  NETMGR* mgr = s_pnet;
  if (!mgr || !callback)
    return;
  LOOPCONNECT* request = new LOOPCONNECT;
  request->m_source    = callback;
  request->m_target    = target;
  request->m_param     = param;
  request->CopyData(data, length);
  mgr->Queue(NETQ_LOOP, request);
}

// ---- in-process pairs ------------------------------------------------------------------------
namespace {

// Needs the manager lock, which guards the pool. Requests up to OSNET_BUFFER_BYTES get a pooled or
// new buffer of exactly that capacity; larger ones are allocated to size and are not pooled.
LOOPINPUT* NewInput(NETMGR* mgr, uint32_t capacity) {
  if (capacity <= OSNET_BUFFER_BYTES) {
    if (LOOPINPUT* input = mgr->m_pool.Head()) {
      mgr->m_pool.Unlink(input);
      input->m_used = 0;
      return input;
    }
    capacity = OSNET_BUFFER_BYTES;
  }
  // Header and bytes share one block, with the data right behind the header. That is why FreeInput
  // calls the destructor by hand and then operator delete.
  void*      block  = operator new(sizeof(LOOPINPUT) + capacity);
  LOOPINPUT* input  = new (block) LOOPINPUT{};
  input->m_capacity = capacity;
  input->m_data     = (uint8_t*)(input + 1);
  return input;
}

// Manager lock held.
void FreeInput(NETMGR* mgr, LOOPINPUT* input) {
  input->m_conn = nullptr;
  if (input->m_capacity == OSNET_BUFFER_BYTES) {
    mgr->m_pool.Link(input);
    return;
  }
  input->~LOOPINPUT();
  operator delete(input);
}

}  // namespace

LOOPCONN::LOOPCONN(NETMGR* mgr, OsNetCallback callback, uintptr_t param)
  : NETCONN(mgr, -1, callback, param, nullptr) {}

LOOPCONN::~LOOPCONN() {
  YASSERT(!m_inputList.Head());
  YASSERT(!m_linkNet.IsLinked());
}

void LOOPCONN::OnSelect(NETMGR*, int) { OsNetLog("%s 9", "Internal error"); }
void LOOPCONN::AddToSelect(NETSELSET*) { OsNetLog("%s 8", "Internal error"); }

void LOOPCONN::Close() {
  m_mgr->m_lock.Enter();
  CloseLocked();
}

// Entered with the manager lock held and leaves it on every path. Closing one end closes both,
// drops their undelivered input and puts ends already in the loop set on the closing list, to be
// finished later. A second close finds no partner and does nothing.
void LOOPCONN::CloseLocked() {
  NETMGR*   mgr     = m_mgr;
  LOOPCONN* partner = m_loopConn;
  if (!partner) {
    mgr->m_lock.Leave();
    return;
  }
  YASSERT(partner->m_loopConn.load() == this);
  LOOPCONN* ends[2] = {this, partner};
  for (LOOPCONN* end : ends) {
    end->m_loopConn = nullptr;
    while (LOOPINPUT* input = end->m_inputList.Head()) {
      end->m_inputList.Unlink(input);
      mgr->m_pendingInput.Unlink(input);
      FreeInput(mgr, input);
    }
    if (end->m_set == NETSET_LOOP && !end->m_linkNet.IsLinked())
      mgr->m_closingList.Link(end);
  }
  mgr->m_lock.Leave();
  mgr->WakeBase();
  // Drops the references that the two ends held on each other. It is done outside the lock and
  // last, because either call may delete its object.
  partner->Release();
  Release();
}

// Manager lock held. Fills the newest queued buffer first, then queues one more for the remainder:
// with 100 bytes free and 250 arriving, 100 top up the old buffer and 150 go into a new one.
void LOOPCONN::AppendInput(const void* data, uint32_t length) {
  const uint8_t* bytes = (const uint8_t*)data;
  if (LOOPINPUT* newest = m_inputList.Tail()) {
    uint32_t take = newest->m_capacity - newest->m_used;
    take          = take < length ? take : length;
    memcpy(newest->m_data + newest->m_used, bytes, take);
    newest->m_used += take;
    bytes          += take;
    length         -= take;
  }
  if (!length)
    return;
  LOOPINPUT* input = NewInput(m_mgr, length);
  memcpy(input->m_data, bytes, length);
  input->m_used = length;
  input->m_conn = this;
  m_inputList.Link(input);
  m_mgr->m_pendingInput.Link(input);
}

void LOOPCONN::Send(const void* data, uint32_t length) {
  if (!length)
    return;
  m_mgr->m_lock.Enter();
  // After a close there is no partner, and the bytes are dropped without an error.
  if (LOOPCONN* partner = m_loopConn.load())
    partner->AppendInput(data, length);
  m_mgr->m_lock.Leave();
  m_mgr->WakeBase();
}

// Nothing is waited for: the bytes are copied at once, and the full length is reported as sent.
int LOOPCONN::SendWait(const void* data, uint32_t length, uint32_t* sent, uint32_t) {
  Send(data, length);
  *sent = length;
  return OSNET_SENDWAIT_SENT;
}

// A callback that needs whole messages gets the unconsumed tail again, with the next bytes behind.
void LOOPCONN::DeliverInput(LOOPINPUT* input) {
  uint32_t offset = 0;
  while (offset < input->m_used && m_loopConn.load()) {
    uint32_t consumed = 0;
    if (!m_carry) {
      // Nothing is carried over, so the callback reads straight from the input. If it takes 60 of
      // 100 bytes, the other 40 move to the carry buffer and wait for more.
      uint32_t rest = input->m_used - offset;
      if (!Deliver(OSNET_EVENT_DATA, nullptr, input->m_data + offset, rest, &consumed)) {
        Close();
        return;
      }
      if (consumed >= rest)
        return;
      rest -= consumed;
      // A tail that fills the carry buffer leaves no room for the bytes that would complete the
      // message, so the pair is closed.
      if (rest >= OSNET_BUFFER_BYTES) {
        Close();
        return;
      }
      memcpy(m_carryBuffer, input->m_data + offset + consumed, rest);
      m_carry = rest;
      return;
    }
    // Takes as much new input as fits behind the carried bytes. With 40 carried and 30 arriving,
    // the callback sees 70; if it takes 50, the last 20 move to the front.
    uint32_t take = OSNET_BUFFER_BYTES - m_carry;
    take          = take < input->m_used - offset ? take : input->m_used - offset;
    memcpy(m_carryBuffer + m_carry, input->m_data + offset, take);
    m_carry += take;
    offset  += take;
    if (!Deliver(OSNET_EVENT_DATA, nullptr, m_carryBuffer, m_carry, &consumed)) {
      Close();
      return;
    }
    if (consumed >= m_carry) {
      m_carry = 0;
    } else if (consumed > 0) {
      memmove(m_carryBuffer, m_carryBuffer + consumed, m_carry - consumed);
      // The carry buffer is full and the callback took nothing. It can never be shown more, so
      // waiting on would loop without progress.
      m_carry -= consumed;
    } else if (m_carry >= OSNET_BUFFER_BYTES) {
      Close();
      return;
    }
  }
}

namespace {

void AnnounceEnd(NETMGR* mgr, LOOPCONN* end) {
  if (!end->Deliver(OSNET_EVENT_CONNECTED, nullptr, nullptr, 0, nullptr)) {
    end->Finish(1);
    return;
  }
  mgr->m_lock.Enter();
  end->MoveToSet(NETSET_LOOP);
  // The partner may have closed before this end joined the loop set. CloseLocked did not list it
  // then, so it is put on the closing list here.
  int gone = !end->m_loopConn.load();
  if (gone && !end->m_linkNet.IsLinked())
    mgr->m_closingList.Link(end);
  // Input may have been queued before this point too, so the base is woken for it.
  int wake = gone || !end->m_inputList.IsEmpty();
  mgr->m_lock.Leave();
  if (wake)
    mgr->WakeBase();
}

}  // namespace

void NetLoopCreatePair(NETMGR* mgr, OsNetCallback source, OsNetCallback target, uintptr_t param, const void* data,
                       uint32_t length) {
  YASSERT(source);
  YASSERT(target);
  LOOPCONN* dst = new LOOPCONN(mgr, target, 0);
  LOOPCONN* src = new LOOPCONN(mgr, source, param);
  mgr->m_lock.Enter();
  dst->m_loopConn = src;
  src->m_loopConn = dst;
  // Each end holds a reference on the other until CloseLocked drops both.
  src->AddRef();
  dst->AddRef();
  if (data && length)
    dst->AppendInput(data, length);
  mgr->m_lock.Leave();
  AnnounceEnd(mgr, dst);
  AnnounceEnd(mgr, src);
}

// Moves the work to local lists under the lock and runs callbacks without it, since they may call
// Send or Close, which take that lock. Input goes before closing ends, so an end is finished after
// its buffers here are done with.
void NetLoopDeliverPending(NETMGR* mgr) {
  TYList<LOOPINPUT, &LOOPINPUT::m_netLink> inputs;
  TYList<LOOPCONN, &LOOPCONN::m_linkNet>   closing;
  mgr->m_lock.Enter();
  while (LOOPINPUT* input = mgr->m_pendingInput.Head()) {
    mgr->m_pendingInput.Unlink(input);
    // Off the end's own list, the buffer can no longer be freed by a close or topped up by
    // AppendInput while the callback reads it.
    input->m_conn->m_inputList.Unlink(input);
    inputs.Link(input);
  }
  while (LOOPCONN* end = mgr->m_closingList.Head()) {
    mgr->m_closingList.Unlink(end);
    closing.Link(end);
  }
  mgr->m_lock.Leave();
  for (LOOPINPUT* input = inputs.Head(); input; input = inputs.Next(input))
    input->m_conn->DeliverInput(input);
  mgr->m_lock.Enter();
  while (LOOPINPUT* input = inputs.Head()) {
    inputs.Unlink(input);
    FreeInput(mgr, input);
  }
  mgr->m_lock.Leave();
  while (LOOPCONN* end = closing.Head()) {
    closing.Unlink(end);
    end->Finish(1);
  }
}

// Base stop: the ends still in set 0 are closed and finished, queued input freed.
void NetLoopFreeAll(NETMGR* mgr) {
  NETCONN* conns[64];
  for (;;) {
    // Every pass starts from the beginning, since finished ends are expected to leave the set. The
    // loop stops when nothing is collected.
    NETSETCURSOR cursor{0, 0};
    uint32_t     n = NetSetCollect(&mgr->m_sets[NETSET_LOOP], &cursor, conns, 64);
    if (!n)
      break;
    for (uint32_t i = 0; i < n; ++i)
      conns[i]->Close();
    mgr->m_lock.Enter();
    // These ends are finished directly below, so the closing list must not keep pointers to them.
    while (LOOPCONN* end = mgr->m_closingList.Head())
      mgr->m_closingList.Unlink(end);
    mgr->m_lock.Leave();
    for (uint32_t i = 0; i < n; ++i) {
      conns[i]->Finish(1);
      conns[i]->Release();
    }
  }
  mgr->m_lock.Enter();
  while (LOOPINPUT* input = mgr->m_pendingInput.Head()) {
    mgr->m_pendingInput.Unlink(input);
    if (input->m_conn)
      input->m_conn->m_inputList.Unlink(input);
    FreeInput(mgr, input);
  }
  while (LOOPCONN* end = mgr->m_closingList.Head())
    mgr->m_closingList.Unlink(end);
  mgr->m_lock.Leave();
}
