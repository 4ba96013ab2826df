// OsTcpUdp: UDP sockets, asynchronous host-name lookup and file streams.
#include "Os/Linux/OsTcpInt.h"

#include "Os/OsFile.h"

#include "YErr.h"
#include "YInterlocked.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Null selects SystemResolve. Atomic because lookup threads read it while OsNetTestSetResolver may
// change it.
std::atomic<NETRESOLVERPROC> s_resolver{nullptr};

// ---- UDPCONN ---------------------------------------------------------------------------------
struct UDPCONN : NETCONN {
  using NETCONN::NETCONN;
  void                    OnSelect(NETMGR* mgr, int set) override;
  void                    AddToSelect(NETSELSET* sel) override;
  void                    CloseLocked() override;
  void                    SendTo(const void* data, uint32_t length, uint32_t count, const NETADDR* addrs) override;
};

void UDPCONN::AddToSelect(NETSELSET* sel) {
  TYLockGuard<YCritSect> guard(m_lock);
  sel->Add(m_socket, NETSEL_CONN, this, NETSEL_READ);
}

void UDPCONN::CloseLocked() {
  int sock = m_socket;
  m_socket = -1;
  m_lock.Leave();
  NetCloseSocket(sock);
}

void UDPCONN::OnSelect(NETMGR*, int set) {
  // AddToSelect asks only for reading, so a write event here is an internal error.
  if (set != NETSEL_READ) {
    if (set == NETSEL_WRITE)
      OsNetLog("%s 10", "Internal error");
    return;
  }
  // Read under the lock: a close takes it before the descriptor is given back.
  uint8_t     buffer[OSNET_BUFFER_BYTES];
  sockaddr_in from{};
  socklen_t   fromLen = sizeof from;
  NETADDRBLOCK addrs;
  m_lock.Enter();
  if (m_socket < 0) {
    m_lock.Leave();
    return;
  }
  // A copy taken under the lock: the local address stays the socket's own, while the peer is
  // replaced below by the sender of this datagram.
  addrs = m_addrs;
  NetTestReadHook(this);
  // Takes one datagram per call; the part of a longer one beyond the buffer is discarded by the
  // system.
  ssize_t n = recvfrom(m_socket, buffer, sizeof buffer, 0, (sockaddr*)&from, &fromLen);
  m_lock.Leave();
  // Errors and empty datagrams are dropped and the socket stays open, unlike TCP, where zero bytes
  // mean the end.
  if (n <= 0)
    return;
  memcpy(&addrs.peer, &from, sizeof addrs.peer);
  uint32_t consumed = 0;
  // The consumed count is ignored: a datagram is delivered once and nothing is kept for the next.
  Deliver(OSNET_EVENT_DATA, &addrs, buffer, (uint32_t)n, &consumed);
}

void UDPCONN::SendTo(const void* data, uint32_t length, uint32_t count, const NETADDR* addrs) {
  TYLockGuard<YCritSect> guard(m_lock);
  // Runs from the last address to the first, so a count of 3 sends to 2, 1, 0 and a count of 0
  // sends nothing. Results are not checked; a datagram the system refuses is simply lost.
  for (uint32_t i = count; i-- > 0 && m_socket >= 0;)
    sendto(m_socket, data, length, MSG_NOSIGNAL, (const sockaddr*)&addrs[i], sizeof addrs[i]);
}

// Reports a failed open through the callback, with no connection and a local address whose port is
// 0.
void UdpFail(OsNetCallback callback, uintptr_t param, uint32_t local) {
  if (!callback)
    return;
  NETADDRBLOCK addrs{};
  OsNetMakeAddress(&addrs.local, local, 0);
  uint32_t scratch = 0;
  callback(nullptr, &addrs, OSNET_EVENT_FAILED, param, nullptr, 0, &scratch);
}

}  // namespace

// Binds the first free port from firstPort to lastPort. There is no return value: success and
// failure both reach the owner through the callback alone.
void OsNetUdpOpen(const NETADDR* local, uint16_t firstPort, uint16_t lastPort, OsNetCallback callback,
                  uintptr_t param) {
  NETMGR*  mgr  = s_pnet;
  uint32_t addr = local ? local->addr : NetListenAddress();
  if (!mgr) {
    UdpFail(callback, param, addr);
    return;
  }
  int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (sock < 0) {
    NetSocketError();
    OsNetLog("%s 4", "Socket failed");
    UdpFail(callback, param, addr);
    return;
  }
  int one = 1;
  NetSetNonBlocking(sock);
  setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  // The counter is wider than the ports, so a lastPort of 65535 still ends the loop; 16 bits would
  // wrap to 0.
  for (uint32_t port = firstPort; port <= lastPort; ++port) {
    sockaddr_in in{};
    in.sin_family      = AF_INET;
    in.sin_port        = htons((uint16_t)port);
    // Already in network byte order, unlike the port, which goes through htons.
    in.sin_addr.s_addr = addr;
    if (bind(sock, (sockaddr*)&in, sizeof in) != 0) {
      NetSocketError();
      continue;
    }
    NETADDRBLOCK addrs{};
    OsNetMakeAddress(&addrs.local, addr, (uint16_t)port);
    UDPCONN* conn = new UDPCONN(mgr, sock, callback, param, &addrs);
    if (conn->Announce(NETSET_UDP) && mgr->m_udpWake)
      mgr->m_udpWake->Set();
    return;
  }
  // Reached when no port could be bound, or when firstPort is above lastPort and the loop never
  // ran.
  OsNetLog("%s 2", "Bind failed");
  close(sock);
  UdpFail(callback, param, addr);
}

// ---- lookups ---------------------------------------------------------------------------------
HOSTLOOKUP::~HOSTLOOKUP() {
  delete[] m_names;
  if (m_thread)
    YHandleClose(m_thread);
}

namespace {

// Lives on the stack of OsNetLookupAsync, which waits for the started event before it returns.
struct LOOKUPSTART {
  NETMGR*                 mgr;
  uint32_t                id;
  YEvent*                 started;
  uint16_t                port;
};

// Lookup-list lock held.
HOSTLOOKUP* FindLookup(NETMGR* mgr, uint32_t id) {
  // A null result is the normal sign that a lookup was completed or cancelled; its thread must
  // then let go of the record.
  for (HOSTLOOKUP* lookup = mgr->m_lookups.Head(); lookup; lookup = mgr->m_lookups.Next(lookup))
    if (lookup->m_id == id)
      return lookup;
  return nullptr;
}

uint32_t SystemResolve(const char* name, uint32_t* addrs, uint32_t max) {
  addrinfo hints{};
  hints.ai_family   = AF_INET;
  // One socket type keeps getaddrinfo from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result  = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &result) != 0)
    return 0;
  // Failure and a name without IPv4 addresses both give 0; addresses beyond max are dropped.
  uint32_t count = 0;
  for (addrinfo* ai = result; ai && count < max; ai = ai->ai_next)
    if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in))
      addrs[count++] = ((const sockaddr_in*)ai->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(result);
  return count;
}

uint32_t Resolve(const char* name, uint32_t* addrs, uint32_t max) {
  NETRESOLVERPROC resolver = s_resolver.load();
  return resolver ? resolver(name, addrs, max) : SystemResolve(name, addrs, max);
}

// Appends under the lock; 0 when the lookup is gone.
int AppendFound(NETMGR* mgr, uint32_t id, const NETADDR* found, uint32_t count) {
  TYLockGuard<YCritSect> guard(mgr->m_lookupLock);
  // Searched anew by id, since the record may have been freed while the name was being resolved
  // without the lock.
  HOSTLOOKUP* lookup = FindLookup(mgr, id);
  if (!lookup)
    return 0;
  for (uint32_t i = 0; i < count; ++i)
    *lookup->m_addrs.New() = found[i];
  return 1;
}

// Works through the name list, taking each name under the lock and resolving it without, so a slow
// lookup blocks nobody. It holds only the id between steps, never a pointer to the record.
uint32_t LookupThread(void* param) {
  // Copied before the event is set, because the original vanishes once the creator returns.
  LOOKUPSTART start = *(LOOKUPSTART*)param;
  start.started->Set();
  NETMGR* mgr = start.mgr;
  NetMarkLayerThread("OsTcp_DNS");
  char name[OSNET_LOOKUP_NAMECHARS + 1];
  for (;;) {
    {
      TYLockGuard<YCritSect> guard(mgr->m_lookupLock);
      HOSTLOOKUP* lookup = FindLookup(mgr, start.id);
      if (!lookup)
        break;
      const char* at    = lookup->m_cursor;
      size_t      chars = strcspn(at, ";");
      size_t      keep  = chars < OSNET_LOOKUP_NAMECHARS ? chars : OSNET_LOOKUP_NAMECHARS;
      // "a.com;b.com" gives "a.com" and moves the cursor 6 on, to the "b". An overlong name is cut
      // to the limit, but the cursor still skips all of it.
      memcpy(name, at, keep);
      name[keep]        = 0;
      lookup->m_cursor  = at + chars + (at[chars] == ';');
      // An empty name finishes the lookup, be it the end of the list or an empty entry: in "a;;b"
      // the "b" is never reached. The base thread then collects the record and calls back.
      if (!keep) {
        lookup->m_done = 1;
        mgr->WakeBase();
        break;
      }
    }
    NETADDR found[16];
    uint32_t count = 0;
    // Numeric addresses skip the resolver; a name that merely begins with a digit fails the parse
    // and is resolved as usual.
    if (isdigit((unsigned char)name[0]) && OsNetParseAddress(name, start.port, &found[0]))
      count = 1;
    else {
      uint32_t addrs[16];
      // An answer of 0.0.0.0 is dropped like a failed parse: 0 is no address to connect to.
      uint32_t answers = Resolve(name, addrs, 16);
      for (uint32_t i = 0; i < answers; ++i)
        if (addrs[i])
          OsNetMakeAddress(&found[count++], addrs[i], start.port);
    }
    // A name without an address is passed over and the next one is tried.
    if (count && !AppendFound(mgr, start.id, found, count))
      break;
  }
  mgr->Release();
  return 0;
}

// Gives back the lookup's hold on the manager. Callers may go on using mgr while other lookups
// remain, as each has its own.
void DestroyLookup(NETMGR* mgr, HOSTLOOKUP* lookup) {
  delete lookup;
  mgr->Release();
}

}  // namespace

// Returns 1 once the thread runs; the callback comes later. On 0 the callback is never called.
int OsNetLookupAsync(const char* hostNameList, uint16_t port, OsNetLookupCallback hostAddrProc, uintptr_t param) {
  YPARAMCHECK(hostNameList != nullptr, "hostNameList");
  YPARAMCHECK(hostAddrProc != nullptr, "hostAddrProc");
  NETMGR* mgr = s_pnet;
  if (!mgr)
    return 0;
  size_t      chars  = strlen(hostNameList);
  HOSTLOOKUP* lookup = new HOSTLOOKUP;
  // An own copy, as the thread reads the names after this call has returned.
  lookup->m_names    = new char[chars + 1];
  memcpy(lookup->m_names, hostNameList, chars + 1);
  lookup->m_cursor   = lookup->m_names;
  lookup->m_callback = hostAddrProc;
  lookup->m_param    = param;
  YEvent started(0, 0);
  // Held until the record is linked, so the thread cannot search for its id too early and take the
  // lookup for cancelled.
  mgr->m_lookupLock.Enter();
  // Counted before its thread can finish it: the base thread only collects finished lookups
  // while the count is nonzero, so a lookup that finished first would never complete.
  ++mgr->m_lookupLive;
  uint32_t id = mgr->m_lookupLastId;
  // Id 0 means no longer live, and after a wrap an id may still be in use: 0xFFFFFFFF is followed
  // by 1, or by the next free one.
  do {
    ++id;
  } while (!id || FindLookup(mgr, id));
  mgr->m_lookupLastId = id;
  lookup->m_id        = id;
  LOOKUPSTART start{mgr, id, &started, port};
  mgr->AddRef();   // the thread's own
  YHANDLE thread = NetCreateThread(LookupThread, &start, "OsTcp_DNS", nullptr);
  if (!thread) {
    --mgr->m_lookupLive;
    mgr->Release();
    delete lookup;
    OsNetLog("%s 5", "CreateThread failed");
    mgr->m_lookupLock.Leave();
    return 0;
  }
  mgr->AddRef();   // the lookup's, until it is destroyed
  lookup->m_thread = thread;
  mgr->m_lookups.Link(lookup);
  mgr->m_lookupLock.Leave();
  // start and started are on this stack and must outlast the thread's copy.
  started.Wait(YWAIT_INFINITE);
  return 1;
}

// Listen stop: every lookup completes with nothing and is freed; its thread finds its id gone
// and ends by itself.
void NetLookupCancelAll(NETMGR* mgr) {
  // Records move to a local list so that the callbacks run without the lock and can start new
  // lookups.
  TYList<HOSTLOOKUP, &HOSTLOOKUP::m_link> cancelled;
  mgr->m_lookupLock.Enter();
  while (HOSTLOOKUP* lookup = mgr->m_lookups.Head()) {
    mgr->m_lookups.Unlink(lookup);
    lookup->m_id = 0;
    --mgr->m_lookupLive;
    cancelled.Link(lookup);
  }
  mgr->m_lookupLock.Leave();
  while (HOSTLOOKUP* lookup = cancelled.Head()) {
    cancelled.Unlink(lookup);
    lookup->m_callback(nullptr, 0, lookup->m_param);
    DestroyLookup(mgr, lookup);
  }
}

void NetLookupFinishDone(NETMGR* mgr) {
  TYList<HOSTLOOKUP, &HOSTLOOKUP::m_link> done;
  mgr->m_lookupLock.Enter();
  for (HOSTLOOKUP* lookup = mgr->m_lookups.Head(); lookup;) {
    // Read before the unlink, which takes the record out of the list being walked.
    HOSTLOOKUP* next = mgr->m_lookups.Next(lookup);
    if (lookup->m_done && lookup->m_id) {
      mgr->m_lookups.Unlink(lookup);
      lookup->m_id = 0;
      --mgr->m_lookupLive;
      done.Link(lookup);
    }
    lookup = next;
  }
  mgr->m_lookupLock.Leave();
  while (HOSTLOOKUP* lookup = done.Head()) {
    done.Unlink(lookup);
    // The count is 0 when no name gave an address.
    lookup->m_callback(lookup->m_addrs.Data(), lookup->m_addrs.Count(), lookup->m_param);
    DestroyLookup(mgr, lookup);
  }
}

// Base stop: records still listed are unlinked and freed; their threads end by themselves.
void NetLookupFreeAll(NETMGR* mgr) {
  TYList<HOSTLOOKUP, &HOSTLOOKUP::m_link> all;
  mgr->m_lookupLock.Enter();
  while (HOSTLOOKUP* lookup = mgr->m_lookups.Head()) {
    mgr->m_lookups.Unlink(lookup);
    // An id of 0 marks a record already taken off the count. No callback is made here.
    if (lookup->m_id)
      --mgr->m_lookupLive;
    lookup->m_id = 0;
    all.Link(lookup);
  }
  mgr->m_lookupLock.Leave();
  while (HOSTLOOKUP* lookup = all.Head()) {
    all.Unlink(lookup);
    DestroyLookup(mgr, lookup);
  }
}

void OsNetTestSetResolver(NETRESOLVERPROC resolver) { s_resolver.store(resolver); }

// Returns the first address, or 0 on failure; a null name stands for this machine's own host name.
uint32_t OsNetHostAddress(const char* name) {
  char own[257];
  if (!name) {
    if (gethostname(own, sizeof own - 1) != 0)
      return 0;
    // gethostname may leave a truncated name unterminated.
    own[sizeof own - 1] = 0;
    name                = own;
  }
  uint32_t addr = 0;
  return Resolve(name, &addr, 1) ? addr : 0;
}
