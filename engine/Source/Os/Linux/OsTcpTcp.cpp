// OsTcpTcp: TCP connections on either engine: the input buffer, the output queue, waiting sends
// and the socket options.
#include "Os/Linux/OsTcpInt.h"

#include "YErr.h"
#include "YInterlocked.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One queued send (or, for file streams, one queued write).
struct OUTPUT {
  TYLink<OUTPUT>          m_link;
  // Embedded by value, so a completion that names only this record leads back to its OUTPUT
  // through OutputOf.
  NETOVERLAPPED           m_ov;
  uint32_t                m_state;          // 0 queued, 1 in flight, 2 done
  uint32_t                m_queued;         // tick
  uint32_t                m_used;
  // At least OSNET_BUFFER_BYTES; the space past m_used lets Send append later data while the entry
  // is still queued.
  uint32_t                m_capacity;
  uint8_t*                m_data;
  // Null, or an event on the stack of a SendWait call: FreeOutput sets it, and SendWait clears the
  // pointer when it gives up first.
  YEvent*                 m_completionEvent;
};

constexpr uint32_t OUTPUT_QUEUED   = 0;
constexpr uint32_t OUTPUT_INFLIGHT = 1;
constexpr uint32_t OUTPUT_DONE     = 2;

// Copies the data, so the caller's buffer is free again on return. A 100-byte send leaves
// OSNET_BUFFER_BYTES - 100 bytes for Send to fill later; one larger than the buffer size gets
// exactly its own length.
OUTPUT* NewOutput(const uint8_t* data, uint32_t length) {
  OUTPUT* output             = new OUTPUT{};
  output->m_ov.kind          = NETOV_SEND;
  output->m_capacity         = length > OSNET_BUFFER_BYTES ? length : OSNET_BUFFER_BYTES;
  output->m_data             = new uint8_t[output->m_capacity];
  output->m_used             = length;
  output->m_queued           = NetTick();
  memcpy(output->m_data, data, length);
  return output;
}

void FreeOutput(OUTPUT* output) {
  // A waiter retakes m_lock before its event goes out of scope, so an entry freed under that lock
  // still finds the event alive.
  if (output->m_completionEvent)
    output->m_completionEvent->Set();
  delete[] output->m_data;
  delete output;
}

OUTPUT* OutputOf(NETOVERLAPPED* ov) {
  return reinterpret_cast<OUTPUT*>(reinterpret_cast<uint8_t*>(ov) - offsetof(OUTPUT, m_ov));
}

// EINTR belongs here too: nothing was transferred and the call can simply be tried again.
int IsWouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }
int IsSilentClose(int err) { return err == ECONNRESET || err == ECONNABORTED || err == EPIPE; }

// ---- TCPCONN ---------------------------------------------------------------------------------
struct TCPCONN : NETCONN {
                          TCPCONN(NETMGR* mgr, int sock, OsNetCallback callback, uintptr_t param,
                                  const NETADDRBLOCK* addrs);
                          ~TCPCONN() override;
  void                    CloseLocked() override;
  void                    OnSendComplete(NETOVERLAPPED* ov, uint32_t bytes) override;
  void                    OnRecvComplete(NETOVERLAPPED* ov, uint32_t bytes) override;
  void                    Send(const void* data, uint32_t length) override;
  int                     SendWait(const void* data, uint32_t length, uint32_t* sent, uint32_t ms) override;
  void                    SetNagle(int on) override;
  int                     SetBufferSize(uint32_t bytes) override;
  void                    SetRecvTimeout(uint32_t ms) override;
  virtual void            StartSend(OUTPUT* output) = 0;   // lock held; releases it
  virtual void            StartRecv() = 0;

  // A failed send: closes (lock held, released) and logs unless the peer went away.
  void                    SendFailedLocked(int err, int tag);

  TYList<OUTPUT, &OUTPUT::m_link> m_outputList;
  // Bytes at the start of m_input that the owner has been shown but has not consumed yet.
  uint32_t                m_fill = 0;
  uint8_t                 m_input[OSNET_BUFFER_BYTES];
};

TCPCONN::TCPCONN(NETMGR* mgr, int sock, OsNetCallback callback, uintptr_t param, const NETADDRBLOCK* addrs)
  : NETCONN(mgr, sock, callback, param, addrs) {
  int one = 1;
  setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  // Send and SendWait call send() with m_lock held and count on EAGAIN in place of a wait.
  NetSetNonBlocking(sock);
}

TCPCONN::~TCPCONN() {
  while (OUTPUT* output = m_outputList.Head()) {
    m_outputList.Unlink(output);
    FreeOutput(output);
  }
  if (m_socket >= 0)
    close(m_socket);
  m_socket = -1;
}

// Entered with m_lock held, returns with it released. m_socket turns to -1 under the lock, which
// is how the other methods learn of the close; queued entries stay until the destructor frees
// them.
void TCPCONN::CloseLocked() {
  int sock = m_socket;
  m_socket = -1;
  m_lock.Leave();
  if (sock >= 0)
    close(sock);
}

void TCPCONN::SendFailedLocked(int err, int tag) {
  if (!IsSilentClose(err))
    OsNetLog("%s %d", "Send failed", tag);
  CloseLocked();
}

// Bytes leave in call order. With an empty queue the socket is tried directly and only the
// remainder is queued; with a waiting queue nothing is sent here, since it would overtake the
// older entries.
void TCPCONN::Send(const void* data, uint32_t length) {
  const uint8_t* bytes = (const uint8_t*)data;
  m_lock.Enter();
  if (m_socket < 0 || !length) {
    m_lock.Leave();
    return;
  }
  int wasEmpty = m_outputList.IsEmpty();
  if (wasEmpty) {
    ssize_t n = send(m_socket, bytes, length, MSG_NOSIGNAL);
    if (n < 0) {
      int err = NetSocketError();
      if (!IsWouldBlock(err)) {
        SendFailedLocked(err, 1);
        return;
      }
      n = 0;
    }
    bytes  += n;
    length -= (uint32_t)n;
    if (!length) {
      m_lock.Leave();
      return;
    }
  } else {
    OUTPUT*  oldest = m_outputList.Head();
    // Signed differences survive the wrap of the tick counter: now 5 and queued 0xFFFFFFFB give
    // 10. The connection is dropped only when it is old enough itself and its oldest entry has
    // also waited too long.
    uint32_t now    = NetTick();
    if ((int32_t)(now - m_created) > (int32_t)TCP_STALL_AGE_MS &&
        (int32_t)(now - oldest->m_queued) > (int32_t)TCP_STALL_QUEUE_MS) {
      CloseLocked();
      return;
    }
    OUTPUT* newest = m_outputList.Tail();
    // An entry in flight has a fixed length already handed to the engine, so only a queued tail
    // may grow. With 100 bytes of room and 250 to send, 100 go into the tail and 150 into a new
    // entry.
    if (newest->m_state == OUTPUT_QUEUED) {
      uint32_t room = newest->m_capacity - newest->m_used;
      uint32_t take = room < length ? room : length;
      memcpy(newest->m_data + newest->m_used, bytes, take);
      newest->m_used += take;
      bytes          += take;
      length         -= take;
    }
  }
  OUTPUT* output = nullptr;
  if (length) {
    output = NewOutput(bytes, length);
    m_outputList.Link(output);
  }
  // StartSend releases the lock. If the queue was not empty, the head is already being sent and
  // OnSendComplete moves on to the new entry.
  if (wasEmpty && output)
    StartSend(output);
  else
    m_lock.Leave();
}

// Frees finished entries from the front and starts the next one, so at most the head is in flight.
// The byte count is not looked at; the entry counts as sent in full.
void TCPCONN::OnSendComplete(NETOVERLAPPED* ov, uint32_t) {
  m_lock.Enter();
  OutputOf(ov)->m_state = OUTPUT_DONE;
  while (OUTPUT* head = m_outputList.Head()) {
    if (head->m_state != OUTPUT_DONE) {
      // StartSend gives up the lock, hence the return without a Leave.
      StartSend(head);
      return;
    }
    m_outputList.Unlink(head);
    FreeOutput(head);
  }
  m_lock.Leave();
}

void TCPCONN::OnRecvComplete(NETOVERLAPPED*, uint32_t bytes) {
  // Zero bytes end the chain of receives: nothing is delivered and no further one is started.
  if (!bytes)
    return;
  // The new bytes lie right behind the unconsumed ones, so the owner sees both as one block. With
  // 100 kept, 50 new and 120 consumed, the last 30 move to the front and m_fill becomes 30.
  m_fill += bytes;
  uint32_t consumed = 0;
  if (!Deliver(OSNET_EVENT_DATA, nullptr, m_input, m_fill, &consumed)) {
    Close();
    return;
  }
  if (consumed >= m_fill) {
    m_fill = 0;
  } else if (consumed > 0) {
    memmove(m_input, m_input + consumed, m_fill - consumed);
    m_fill -= consumed;
  } else if (m_fill >= OSNET_BUFFER_BYTES) {
    // A full buffer that the owner cannot take: nothing more can ever be read.
    Close();
    return;
  }
  // Only after the move above, since the next receive writes at m_input + m_fill.
  StartRecv();
}

// Waits for the queue to drain, then sends directly, polling when the socket is full. *sent holds
// the bytes that got out even on timeout or failure. CLOSED means the socket was gone on entry,
// FAILED that it was lost later.
int TCPCONN::SendWait(const void* data, uint32_t length, uint32_t* sent, uint32_t ms) {
  const uint8_t* bytes = (const uint8_t*)data;
  uint32_t       start = NetElapsedClock();
  // The unsigned subtraction tolerates a clock wrap, and the signed result goes negative once time
  // is up: ms 500 with 620 elapsed gives -120.
  auto           left  = [&]() -> int32_t { return (int32_t)(ms - (NetElapsedClock() - start)); };
  *sent = 0;
  m_lock.Enter();
  if (m_socket < 0) {
    m_lock.Leave();
    return OSNET_SENDWAIT_CLOSED;
  }
  // Checked again after each wake, because another thread may have queued more while the lock was
  // out.
  while (!m_outputList.IsEmpty()) {
    int32_t remain = left();
    if (remain <= 0) {
      m_lock.Leave();
      return OSNET_SENDWAIT_TIMEOUT;
    }
    YEvent  event(0, 0);
    OUTPUT* newest              = m_outputList.Tail();
    // Entries are freed from the front, so when the newest goes all those before it are gone too.
    newest->m_completionEvent   = &event;
    m_lock.Leave();
    uint32_t result = event.Wait((uint32_t)remain);
    m_lock.Enter();
    if (result != YWAIT_OBJECT_0) {
      OUTPUT* output = nullptr;
      // The entry may have been freed between the timeout and taking the lock, so it is looked up
      // by address before it is touched. If it is still listed it must forget the event, which
      // dies with this scope.
      for (OUTPUT* o = m_outputList.Head(); o; o = m_outputList.Next(o))
        if (o == newest)
          output = o;
      YASSERT(output == 0 || output == newest);
      if (output) {
        YASSERT(output->m_completionEvent == &event);
        output->m_completionEvent = nullptr;
      }
      m_lock.Leave();
      return OSNET_SENDWAIT_TIMEOUT;
    }
    if (m_socket < 0) {
      m_lock.Leave();
      return OSNET_SENDWAIT_FAILED;
    }
  }
  while (*sent < length) {
    if (m_socket < 0) {
      m_lock.Leave();
      return OSNET_SENDWAIT_FAILED;
    }
    ssize_t n = send(m_socket, bytes + *sent, length - *sent, MSG_NOSIGNAL);
    if (n >= 0) {
      *sent += (uint32_t)n;
      continue;
    }
    int err = NetSocketError();
    if (!IsWouldBlock(err)) {
      SendFailedLocked(err, 1);
      return OSNET_SENDWAIT_FAILED;
    }
    int     sock   = m_socket;
    // Taken before the lock is released; with no time left the poll is skipped and the check below
    // reports the timeout.
    int32_t remain = left();
    m_lock.Leave();
    pollfd  pfd{sock, POLLOUT, 0};
    int     ready  = remain > 0 ? poll(&pfd, 1, remain) : 0;
    m_lock.Enter();
    // A poll that ends early without readiness, such as by a signal, goes round again while time
    // remains.
    if (ready <= 0 && left() <= 0) {
      m_lock.Leave();
      return OSNET_SENDWAIT_TIMEOUT;
    }
    // The lock was out during the poll; an entry queued meanwhile would be overtaken by the rest
    // of this send.
    YASSERT(!m_outputList.Tail());
  }
  m_lock.Leave();
  return OSNET_SENDWAIT_SENT;
}

void TCPCONN::SetNagle(int on) {
  // The option is the reverse of the argument: Nagle on means TCP_NODELAY off.
  int value = on ? 0 : 1;
  m_lock.Enter();
  if (m_socket >= 0)
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
  m_lock.Leave();
}

// Sets the send buffer first, then the receive buffer; returns 1 only if both were accepted. When
// the second is refused the first keeps its new size.
int TCPCONN::SetBufferSize(uint32_t bytes) {
  int value = (int)bytes;
  TYLockGuard<YCritSect> guard(m_lock);
  if (m_socket < 0 || setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &value, sizeof value) != 0)
    return 0;
  return setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof value) == 0;
}

void TCPCONN::SetRecvTimeout(uint32_t ms) {
  timeval tv;
  // 2500 ms become 2 s and 500000 us.
  tv.tv_sec  = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  TYLockGuard<YCritSect> guard(m_lock);
  if (m_socket >= 0)
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// ---- TCPCONNPORT: the completion engine ------------------------------------------------------
struct TCPCONNPORT : TCPCONN {
                          TCPCONNPORT(NETMGR* mgr, int sock, OsNetCallback callback, uintptr_t param,
                                      const NETADDRBLOCK* addrs)
                            : TCPCONN(mgr, sock, callback, param, addrs) {
    m_recvOv.kind = NETOV_RECV;
  }
  void                    OnSelect(NETMGR*, int) override { OsNetLog("%s 12", "Internal error"); }
  void                    AddToSelect(NETSELSET*) override { OsNetLog("%s 11", "Internal error"); }
  void                    CloseLocked() override;
  void                    IoAddRef() override   { YInterlockedIncrement(&m_ioCount); }
  void                    IoRelease() override;
  void                    StartSend(OUTPUT* output) override;
  void                    StartRecv() override;

  // One record is enough, since the next receive is started only after the last one has been
  // handled.
  NETOVERLAPPED           m_recvOv{};
  // One for the connection itself, dropped at the end of NetTcpCreate, plus one for each posted
  // operation.
  volatile int32_t        m_ioCount = 1;
  // Set before the first receive, cleared by the close under the lock; the receive, posted
  // without the lock, names the handle's generation so it never reaches a later socket.
  std::atomic<OSPORTFD*>  m_pfd{nullptr};
  uint32_t                m_pfdGeneration = 0;
};

// Pending operations complete as failed before the socket goes.
void TCPCONNPORT::CloseLocked() {
  OsPortDetach(m_pfd);
  // Cleared while the lock is still held, so a StartSend that follows finds null and counts as not
  // posted.
  m_pfd = nullptr;
  TCPCONN::CloseLocked();
}

// A release that cannot be the last needs no lock; the count reaches 0 only under the lock, so a
// send started under it (its IoAddRef) is never lost against the finish.
void TCPCONNPORT::IoRelease() {
  // A failed exchange reloads count. From 3 it goes to 2 and returns; if others bring it down to 1
  // first, the loop ends and the locked path decides.
  int32_t count = __atomic_load_n(&m_ioCount, __ATOMIC_RELAXED);
  while (count > 1)
    if (__atomic_compare_exchange_n(&m_ioCount, &count, count - 1, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
      return;
  m_lock.Enter();
  if (YInterlockedDecrement(&m_ioCount) != 0) {
    m_lock.Leave();
    return;
  }
  CloseLocked();
  Finish(1);
}

void TCPCONNPORT::StartSend(OUTPUT* output) {
  output->m_state = OUTPUT_INFLIGHT;
  // Taken before posting, because the completion can run on another thread before OsPortSend
  // returns.
  IoAddRef();
  int posted = m_pfd && OsPortSend(m_pfd, &output->m_ov.op, output->m_data, output->m_used);
  // Past this point the completion may free output, so only the local result is used.
  m_lock.Leave();
  if (!posted) {
    Close();
    // Gives back the hold taken above, which no completion will do. It can be the last one, so
    // nothing may follow it.
    IoRelease();
  }
}

// Without the lock: a sender holding it through a long send must not stall the next receive.
void TCPCONNPORT::StartRecv() {
  IoAddRef();
  uint32_t  fill = m_fill < OSNET_BUFFER_BYTES ? m_fill : 0;
  OSPORTFD* pfd  = m_pfd.load();
  // The same record serves each receive, so what the last one left in it is wiped first.
  memset(&m_recvOv.op, 0, sizeof m_recvOv.op);
  int posted = pfd && OsPortRecv(pfd, m_pfdGeneration, &m_recvOv.op, m_input + fill, OSNET_BUFFER_BYTES - fill);
  if (!posted) {
    Close();
    IoRelease();
  }
}

// ---- TCPCONNSELECT: the readiness engine -----------------------------------------------------
struct TCPCONNSELECT : TCPCONN {
  using TCPCONN::TCPCONN;
  void                    OnSelect(NETMGR* mgr, int set) override;
  void                    AddToSelect(NETSELSET* sel) override;
  // Nothing to start: the entry is in the list, and AddToSelect asks for writability as long as
  // the list is not empty.
  void                    StartSend(OUTPUT*) override { m_lock.Leave(); }
  void                    StartRecv() override {}

  void                    OnWritable();
  void                    OnReadable();
};

void TCPCONNSELECT::AddToSelect(NETSELSET* sel) {
  m_lock.Enter();
  if (m_socket >= 0) {
    sel->Add(m_socket, NETSEL_CONN, this, NETSEL_READ);
    // Asked for only with data waiting; an idle socket is nearly always writable and would end
    // each select at once.
    if (!m_outputList.IsEmpty())
      sel->Add(m_socket, NETSEL_CONN, this, NETSEL_WRITE);
  }
  m_lock.Leave();
}

void TCPCONNSELECT::OnSelect(NETMGR*, int set) {
  if (set == NETSEL_READ)
    OnReadable();
  else if (set == NETSEL_WRITE)
    OnWritable();
}

// Sends entries until the queue is empty, the socket is full or an entry goes out only in part.
void TCPCONNSELECT::OnWritable() {
  for (;;) {
    m_lock.Enter();
    OUTPUT* head = m_outputList.Head();
    if (m_socket < 0 || !head) {
      m_lock.Leave();
      return;
    }
    // The mark stays when the entry is not finished, so Send appends nothing to it from here on.
    head->m_state = OUTPUT_INFLIGHT;
    ssize_t n     = send(m_socket, head->m_data, head->m_used, MSG_NOSIGNAL);
    if (n < 0) {
      int err = NetSocketError();
      if (IsWouldBlock(err))
        m_lock.Leave();
      else
        SendFailedLocked(err, 2);
      return;
    }
    if ((uint32_t)n < head->m_used) {
      // The unsent rest moves to the front for the next call: 400 of 1000 sent leaves 600 at
      // offset 0.
      memmove(head->m_data, head->m_data + n, head->m_used - n);
      head->m_used -= (uint32_t)n;
      m_lock.Leave();
      return;
    }
    // OnSendComplete takes the lock itself.
    m_lock.Leave();
    OnSendComplete(&head->m_ov, (uint32_t)n);
  }
}

// One read takes what the socket holds, up to the worker's staging block, and the bytes go out
// through the input buffer as reads of 1460 minus the fill would bring them: every data event
// holds the unconsumed bytes and as many new ones as fit. Bytes left when the connection closes
// are dropped, as the socket's would be. The read runs under the lock, which a close takes before
// it gives the descriptor back, so the number cannot name another socket by then.
void TCPCONNSELECT::OnReadable() {
  uint8_t* stage = NetReadStage();
  uint32_t fill  = m_fill < OSNET_BUFFER_BYTES ? m_fill : 0;
  m_lock.Enter();
  if (m_socket < 0) {
    m_lock.Leave();
    return;
  }
  NetTestReadHook(this);
  // Without a staging block the read goes straight into the input buffer, limited to the space
  // behind the fill.
  ssize_t n   = stage ? recv(m_socket, stage, NETREAD_STAGE_BYTES, 0)
                      : recv(m_socket, m_input + fill, OSNET_BUFFER_BYTES - fill, 0);
  // Fetched before the lock is released, as later calls may change errno.
  int     err = n < 0 ? NetSocketError() : 0;
  m_lock.Leave();
  if (n < 0 && IsWouldBlock(err))
    return;
  // Zero means the peer has shut down its side; it is treated like a read error.
  if (n <= 0) {
    Close();
    return;
  }
  if (!stage) {
    m_fill = fill;
    OnRecvComplete(nullptr, (uint32_t)n);
    return;
  }
  // With a 1460-byte buffer, a fill of 460 and 3000 bytes staged, an owner that consumes
  // everything gets 1000, 1460 and 540 new bytes. The loop stops once a callback has closed the
  // connection.
  for (uint32_t at = 0; at < (uint32_t)n && !IsClosed();) {
    fill          = m_fill < OSNET_BUFFER_BYTES ? m_fill : 0;
    m_fill        = fill;
    uint32_t take = OSNET_BUFFER_BYTES - fill;
    take          = take < (uint32_t)n - at ? take : (uint32_t)n - at;
    memcpy(m_input + fill, stage + at, take);
    at += take;
    OnRecvComplete(nullptr, take);
  }
}

}  // namespace

// Picks the engine by whether the manager has a port. First data, if given, is sent before the
// connection is announced, so it precedes whatever the owner sends from its connected event.
void NetTcpCreate(NETMGR* mgr, int sock, OsNetCallback callback, uintptr_t param, const NETADDRBLOCK* addrs,
                  const void* data, uint32_t length) {
  if (!mgr->m_port) {
    TCPCONNSELECT* conn = new TCPCONNSELECT(mgr, sock, callback, param, addrs);
    if (data && length)
      conn->Send(data, length);
    conn->Announce(NETSET_TCP);
    return;
  }
  TCPCONNPORT* conn = new TCPCONNPORT(mgr, sock, callback, param, addrs);
  // The key is the address as NETCONN*, so it has to be turned back through that same type.
  conn->m_pfd       = OsPortAssociate(mgr->m_port, sock, (uintptr_t)static_cast<NETCONN*>(conn), &conn->m_pfdGeneration);
  if (!conn->m_pfd) {
    NetSocketError();
    OsNetLog("%s 2", "CreateIoCompletionPort failed");
    // No operation was ever posted here, so the object is finished directly instead of through the
    // I/O count.
    conn->Deliver(OSNET_EVENT_FAILED, nullptr, nullptr, 0, nullptr);
    conn->Finish(0);
    return;
  }
  if (data && length)
    conn->Send(data, length);
  // The connection's own hold (the I/O count of 1) keeps it alive through its first receive.
  if (conn->Deliver(OSNET_EVENT_CONNECTED, nullptr, nullptr, 0, nullptr)) {
    conn->MoveToSet(NETSET_TCP);
    // Started only after the connected event has returned, so the owner never sees data first.
    conn->StartRecv();
  } else {
    conn->Close();
  }
  // Without a pending operation this is the last hold and finishes the connection; conn must not
  // be used afterwards.
  conn->IoRelease();
}
