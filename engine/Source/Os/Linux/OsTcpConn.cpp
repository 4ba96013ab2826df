// OsTcpConn: the endpoint base, connection sets, the callback protocol, the public operations on
// a connection, the readiness set and the address helpers.
#include "Os/Linux/OsTcpInt.h"

#include "YErr.h"
#include "YInterlocked.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

// ---- NETCONN ---------------------------------------------------------------------------------
NETCONN::NETCONN(NETMGR* mgr, int sock, OsNetCallback callback, uintptr_t param, const NETADDRBLOCK* addrs)
  : m_socket(sock), m_set(NETSET_NONE), m_stripe(0), m_refCount(1), m_callbackSeq(0),
    m_callback(callback), m_param(param), m_created(NetTick()), m_mgr(mgr), m_finished(0) {
  if (addrs)
    m_addrs = *addrs;
  else
    memset(&m_addrs, 0, sizeof m_addrs);
}

NETCONN::~NETCONN() {
  MoveToSet(NETSET_NONE);
}

void NETCONN::OnSelect(NETMGR*, int) { OsNetLog("%s 13", "Internal error"); }
int  NETCONN::IsClosed() { return m_socket < 0; }
void NETCONN::AddToSelect(NETSELSET*) { OsNetLog("%s 13", "Internal error"); }

void NETCONN::Close() {
  m_lock.Enter();
  CloseLocked();
}

void NETCONN::Send(const void*, uint32_t) { OsNetLog("%s 13", "Internal error"); }
int  NETCONN::SendWait(const void*, uint32_t, uint32_t*, uint32_t) {
  OsNetLog("%s 13", "Internal error");
  return OSNET_SENDWAIT_FAILED;
}
void NETCONN::SetNagle(int) { OsNetLog("%s 13", "Internal error"); }
int  NETCONN::SetBufferSize(uint32_t) {
  OsNetLog("%s 13", "Internal error");
  return 0;
}
void NETCONN::SetRecvTimeout(uint32_t) { OsNetLog("%s 13", "Internal error"); }
void NETCONN::SendTo(const void*, uint32_t, uint32_t, const NETADDR*) { OsNetLog("%s 13", "Internal error"); }

void NETCONN::AddRef() { YInterlockedIncrement(&m_refCount); }

void NETCONN::Release() {
  if (YInterlockedDecrement(&m_refCount) == 0)
    delete this;
}

// Seqlock read: a pair written by SetCallback is never seen half-changed. The fields are read
// with acquire, so the second counter read cannot move before them, and a field written inside a
// change brings the odd counter with it.
void NETCONN::GetCallback(OsNetCallback* callback, uintptr_t* param) {
  for (;;) {
    uint32_t seq = m_callbackSeq.load(std::memory_order_acquire);
    if (seq & 1)
      continue;
    *callback = m_callback.load(std::memory_order_acquire);
    *param    = m_param.load(std::memory_order_acquire);
    if (m_callbackSeq.load(std::memory_order_relaxed) == seq)
      return;
  }
}

void NETCONN::SetCallback(const OsNetCallback* callback, const uintptr_t* param) {
  uint32_t seq = m_callbackSeq.load(std::memory_order_relaxed);
  for (;;) {
    if (!(seq & 1) && m_callbackSeq.compare_exchange_weak(seq, seq + 1, std::memory_order_acquire))
      break;
    seq = m_callbackSeq.load(std::memory_order_relaxed);
  }
  if (callback)
    m_callback.store(*callback, std::memory_order_release);
  if (param)
    m_param.store(*param, std::memory_order_release);
  m_callbackSeq.store(seq + 2, std::memory_order_release);
}

int NETCONN::Deliver(uint32_t event, const NETADDRBLOCK* addrs, const void* data, uint32_t length,
                     uint32_t* consumed) {
  OsNetCallback callback;
  uintptr_t     param;
  GetCallback(&callback, &param);
  uint32_t scratch = 0;
  if (!consumed)
    consumed = &scratch;
  *consumed = 0;
  return callback ? callback(event == OSNET_EVENT_FAILED ? nullptr : this, addrs ? addrs : &m_addrs, event, param, data, length, consumed) : 0;
}

void NETCONN::MoveToSet(uint32_t target) {
  NETMGR* mgr = m_mgr;
  m_lock.Enter();
  if (m_set < NETSET_NONE) {
    YASSERT((int32_t)m_stripe >= 0 && (int32_t)m_stripe < (int32_t)NETSET_STRIPES);
    NETCONNSET&    set    = mgr->m_sets[m_set];
    NETCONNSTRIPE& stripe = set.stripes[m_stripe & (NETSET_STRIPES - 1)];
    stripe.lock.Enter();
    stripe.list.Unlink(this);
    stripe.lock.Leave();
    --set.count;
  }
  m_set = NETSET_NONE;
  // Finish sets the flag before its own move out, so a finished endpoint never re-enters a set.
  if (target < NETSET_NONE && !m_finished.load()) {
    NETCONNSET& set    = mgr->m_sets[target];
    uint32_t    stripe = (++set.counter) & (NETSET_STRIPES - 1);
    set.stripes[stripe].lock.Enter();
    set.stripes[stripe].list.Link(this);
    set.stripes[stripe].lock.Leave();
    ++set.count;
    m_set    = (uint8_t)target;
    m_stripe = (uint8_t)stripe;
  }
  m_lock.Leave();
}

void NETCONN::Finish(int closedEvent) {
  if (m_finished.exchange(1))
    return;
  Close();
  MoveToSet(NETSET_NONE);
  if (closedEvent)
    Deliver(OSNET_EVENT_CLOSED, nullptr, nullptr, 0, nullptr);
  Release();
}

int NETCONN::Announce(uint32_t set) {
  if (!Deliver(OSNET_EVENT_CONNECTED, nullptr, nullptr, 0, nullptr)) {
    Finish(1);
    return 0;
  }
  MoveToSet(set);
  return 1;
}

// ---- test hook -------------------------------------------------------------------------------
namespace {
std::atomic<NETREADHOOKPROC> s_readHook{nullptr};
}  // namespace

void OsNetTestSetReadHook(NETREADHOOKPROC hook) { s_readHook.store(hook); }

void NetTestReadHook(NETCONN* conn) {
  if (NETREADHOOKPROC hook = s_readHook.load(std::memory_order_relaxed))
    hook(conn);
}

// ---- sets ------------------------------------------------------------------------------------
uint32_t NetSetCollect(NETCONNSET* set, NETSETCURSOR* cursor, NETCONN** out, uint32_t max) {
  uint32_t taken = 0;
  uint32_t first = cursor->stripe & (NETSET_STRIPES - 1);
  uint32_t skip  = cursor->skip;
  // Nine visits: the eighth stripe after the first is the first again, up to where it began.
  for (uint32_t visit = 0; visit <= NETSET_STRIPES; ++visit) {
    uint32_t       index  = (first + visit) & (NETSET_STRIPES - 1);
    NETCONNSTRIPE& stripe = set->stripes[index];
    uint32_t       pos    = 0;
    uint32_t       begin  = visit == 0 ? skip : 0;
    uint32_t       end    = visit == NETSET_STRIPES ? skip : 0xFFFFFFFFu;
    stripe.lock.Enter();
    for (NETCONN* conn = stripe.list.Head(); conn && pos < end; conn = stripe.list.Next(conn), ++pos) {
      if (pos < begin)
        continue;
      conn->AddRef();
      out[taken++] = conn;
      if (taken == max) {
        stripe.lock.Leave();
        cursor->stripe = index;
        cursor->skip   = pos + 1;
        return taken;
      }
    }
    stripe.lock.Leave();
    if (visit == NETSET_STRIPES)
      break;
  }
  cursor->stripe = first;
  cursor->skip   = skip;
  return taken;
}

// ---- readiness set ---------------------------------------------------------------------------
void NETSELSET::Add(int fd, NETSELKIND kind, void* object, int set) {
  if (fd < 0 || m_counts[set] >= NETSEL_MAX)
    return;
  uint32_t i = 0;
  while (i < m_entries && m_fds[i].fd != fd)
    ++i;
  if (i == m_entries) {
    m_fds[i]     = pollfd{fd, 0, 0};
    m_objects[i] = NETSELENTRY{object, kind, 0};
    ++m_entries;
  }
  if (m_objects[i].sets & (1u << set))
    return;
  m_objects[i].sets |= (uint8_t)(1u << set);
  m_fds[i].events   |= set == NETSEL_READ ? POLLIN : set == NETSEL_WRITE ? POLLOUT : POLLPRI;
  ++m_counts[set];
}

namespace {

void Dispatch(NETMGR* mgr, const NETSELENTRY& entry, int set) {
  switch (entry.kind) {
  case NETSEL_CONN:    ((NETCONN*)entry.object)->OnSelect(mgr, set); break;
  case NETSEL_CONNECT: ((NETCONNECT*)entry.object)->OnSelect(mgr, set); break;
  case NETSEL_LISTEN:  ((TCPLISTEN*)entry.object)->OnSelect(mgr, set); break;
  }
}

// POLLERR and POLLHUP stand for the except set, and wake a reader or writer so it sees the error.
const short s_readyMask[3] = {POLLIN | POLLERR | POLLHUP, POLLOUT | POLLERR | POLLHUP, POLLPRI | POLLERR | POLLHUP};

}  // namespace

void NETSELSET::Step(NETMGR* mgr, uint32_t t, uint32_t n) {
  uint32_t us = t ? t * 1000u / (n / NETSEL_MAX + 1) : 0;
  int      ms = t ? (int)(us / 1000) : -1;
  if (t && ms == 0)
    ms = 1;
  uint32_t seen = g_netSelStats.maxWaitUs.load();
  while (us > seen && !g_netSelStats.maxWaitUs.compare_exchange_weak(seen, us)) {}
  int ready = poll(m_fds, m_entries, ms);
  if (ready < 0) {
    if (NetSocketError() != EINTR)
      OsNetLog("Select failed");
    return;
  }
  if (ready == 0)
    return;
  for (int set = NETSEL_READ; set <= NETSEL_EXCEPT; ++set)
    for (uint32_t i = m_entries; i-- > 0;)
      if ((m_objects[i].sets & (1u << set)) && (m_fds[i].revents & s_readyMask[set]))
        Dispatch(mgr, m_objects[i], set);
}

// ---- public operations -----------------------------------------------------------------------
#define NETCONN_CHECK(conn) YPARAMCHECK((conn) != nullptr, "conn")

NETCONN* OsNetConnAddRef(NETCONN* conn) {
  NETCONN_CHECK(conn);
  conn->AddRef();
  return conn;
}

void OsNetConnRelease(NETCONN* conn) {
  NETCONN_CHECK(conn);
  conn->Release();
}

void OsNetConnGetAddress(NETCONN* conn, NETADDRBLOCK* addrs) {
  NETCONN_CHECK(conn);
  YPARAMCHECK(addrs != nullptr, "addrs");
  conn->m_lock.Enter();
  if (conn->HasSocket())
    *addrs = conn->m_addrs;
  else
    memset(addrs, 0, sizeof *addrs);
  conn->m_lock.Leave();
}

void OsNetConnClose(NETCONN* conn) {
  NETCONN_CHECK(conn);
  conn->Close();
}

int OsNetConnIsClosed(NETCONN* conn) { return conn ? conn->IsClosed() : 1; }

void OsNetConnSetCallback(NETCONN* conn, OsNetCallback callback) {
  NETCONN_CHECK(conn);
  conn->SetCallback(&callback, nullptr);
}

void OsNetConnSetParam(NETCONN* conn, uintptr_t param) {
  NETCONN_CHECK(conn);
  conn->SetCallback(nullptr, &param);
}

void OsNetConnSetCallbackParam(NETCONN* conn, OsNetCallback callback, uintptr_t param) {
  NETCONN_CHECK(conn);
  conn->SetCallback(&callback, &param);
}

void OsNetSend(NETCONN* conn, const void* data, uint32_t length) {
  NETCONN_CHECK(conn);
  if (length)
    YPARAMCHECK(data != nullptr, "data");
  conn->Send(data, length);
}

void OsNetWrite(NETCONN* conn, const void* data, uint32_t length) { OsNetSend(conn, data, length); }

int OsNetSendWait(NETCONN* conn, const void* data, uint32_t length, uint32_t* sent, uint32_t ms) {
  uint32_t scratch = 0;
  if (!sent)
    sent = &scratch;
  *sent = 0;
  if (!conn)
    return OSNET_SENDWAIT_FAILED;
  if (length)
    YPARAMCHECK(data != nullptr, "data");
  return conn->SendWait(data, length, sent, ms);
}

void OsNetSetNagle(NETCONN* conn, int on) {
  NETCONN_CHECK(conn);
  conn->SetNagle(on);
}

int OsNetSetBufferSize(NETCONN* conn, uint32_t bytes) { return conn ? conn->SetBufferSize(bytes) : 0; }

void OsNetSetRecvTimeout(NETCONN* conn, uint32_t ms) {
  NETCONN_CHECK(conn);
  conn->SetRecvTimeout(ms);
}

void OsNetUdpSend(NETCONN* conn, const void* data, uint32_t length, uint32_t count, const NETADDR* addrArray) {
  NETCONN_CHECK(conn);
  YPARAMCHECK(addrArray != nullptr, "addrArray");
  conn->SendTo(data, length, count, addrArray);
}

// ---- address helpers -------------------------------------------------------------------------
void OsNetMakeAddress(NETADDR* out, uint32_t addr, uint16_t port) {
  YPARAMCHECK(out != nullptr, "addr");
  memset(out, 0, sizeof *out);
  out->family = AF_INET;
  out->port   = htons(port);
  out->addr   = addr;
}

int OsNetMakeBroadcastAddress(NETADDR* out, uint16_t port) {
  OsNetMakeAddress(out, 0xFFFFFFFFu, port);
  return 0;
}

int OsNetParseAddress(const char* text, uint16_t defaultPort, NETADDR* out) {
  YPARAMCHECK(text != nullptr, "text");
  YPARAMCHECK(out != nullptr, "addr");
  const char* colon = strchr(text, ':');
  size_t      chars = colon ? (size_t)(colon - text) : strlen(text);
  char        host[32];
  if (chars >= sizeof host) {
    OsNetLog("Bad address %.31s", text);
    return 0;
  }
  memcpy(host, text, chars);
  host[chars] = 0;
  uint16_t port = defaultPort;
  if (colon) {
    char*         end;
    unsigned long value = strtoul(colon + 1, &end, 10);
    if (end == colon + 1 || *end || value > 0xFFFF) {
      OsNetLog("Bad address %.63s", text);
      return 0;
    }
    port = (uint16_t)value;
  }
  // Address 0 would mean an in-process connection to OsNetConnectAsync: never a parse result.
  in_addr parsed;
  if (inet_pton(AF_INET, host, &parsed) != 1 || parsed.s_addr == 0) {
    OsNetLog("Bad address %.63s", text);
    return 0;
  }
  OsNetMakeAddress(out, parsed.s_addr, port);
  return 1;
}

uint32_t OsNetGetAddress(const NETADDR* addr, uint16_t* port) {
  YPARAMCHECK(addr != nullptr, "addr");
  if (port)
    *port = ntohs(addr->port);
  return addr->addr;
}

char* OsNetFormatAddress(const NETADDR* addr, char* buffer, size_t size) {
  YPARAMCHECK(addr != nullptr, "addr");
  YPARAMCHECK(buffer != nullptr && size > 0, "buffer");
  char    text[INET_ADDRSTRLEN] = "";
  in_addr in;
  in.s_addr = addr->addr;
  inet_ntop(AF_INET, &in, text, sizeof text);
  snprintf(buffer, size, "%s:%u", text, (unsigned)ntohs(addr->port));
  return buffer;
}

int OsNetIsSameHost(uint32_t addr1, uint32_t addr2) {
  uint32_t loopback = htonl(INADDR_LOOPBACK);
  return addr1 == addr2 || addr1 == loopback || addr2 == loopback;
}

int OsNetCompareAddress(const NETADDR* addr1, const NETADDR* addr2, uint32_t* code) {
  YPARAMCHECK(addr1 != nullptr, "addr1");
  YPARAMCHECK(addr2 != nullptr, "addr2");
  uint16_t a[4], b[4];
  memcpy(a, addr1, sizeof a);
  memcpy(b, addr2, sizeof b);
  uint32_t result = a[0] != b[0] ? 4 : a[1] != b[1] ? 3 : a[2] != b[2] ? 2 : a[3] != b[3] ? 1 : 0;
  if (code)
    *code = result;
  return result == 0;
}

uint32_t OsNetNtohl(uint32_t value) { return ntohl(value); }
