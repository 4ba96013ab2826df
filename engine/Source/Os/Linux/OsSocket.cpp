/*
 * Wraps IPv4 TCP sockets and a readiness wait built on poll. Sockets made here are non-blocking,
 * so a connect returns while still under way, and transfers report OSSOCKET_WOULDBLOCK instead of
 * waiting. A caller fills a wait with OsSocketWaitClear and OsSocketWaitAdd, blocks in
 * OsSocketWaitRun, then asks OsSocketWaitResult with the index each add returned. OsSocketWaitWake
 * ends the block through an eventfd in the same poll array. Addresses are in network byte order,
 * port arguments in host order.
 */
#include "Os/OsSocket.h"

#include "YReg.h"
#include "YStr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// The wake-up is an eventfd in entry 0 of the poll array; the caller's entries follow it.
struct OSSOCKETWAIT {
  int                 wakeFd;
  std::vector<pollfd> fds;
};

namespace {

// GetName and OsSocketAccept copy one over the other with memcpy, which relies on equal sizes.
static_assert(sizeof(sockaddr_in) == sizeof(NETADDR), "NETADDR has the sockaddr_in layout");

inline bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Reads errno, so it must directly follow the failed call. A count of 0 passes through; from recv
// it means the peer has finished sending.
inline int32_t IoResult(ssize_t n) {
  if (n >= 0)
    return (int32_t)n;
  return WouldBlock() ? OSSOCKET_WOULDBLOCK : OSSOCKET_FAILED;
}

// Keeps the count within the int32_t result: a request for 3000000000 bytes is cut to 2147483647.
inline uint32_t IoBytes(uint32_t bytes) { return bytes > INT32_MAX ? INT32_MAX : bytes; }

void NoDelay(int sock) {
  int one = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in MakeSockaddr(uint32_t addr, uint16_t port) {
  sockaddr_in at{};
  at.sin_family      = AF_INET;
  at.sin_port        = htons(port);
  at.sin_addr.s_addr = addr;
  return at;
}

typedef int (*NAMEPROC)(int, sockaddr*, socklen_t*);

// On failure out is left untouched.
int GetName(NAMEPROC proc, OSSOCKET sock, NETADDR* out) {
  sockaddr_in at{};
  socklen_t   len = sizeof at;
  if (sock < 0 || proc(sock, (sockaddr*)&at, &len) != 0)
    return 0;
  std::memcpy(out, &at, sizeof *out);
  return 1;
}

// Several bits can be set together; poll reports errors and hang-ups even when they were not asked
// for.
uint32_t Ready(short revents) {
  uint32_t bits = 0;
  if (revents & POLLIN)
    bits |= OSSOCKET_READ;
  if (revents & POLLOUT)
    bits |= OSSOCKET_WRITE;
  if (revents & POLLERR)
    bits |= OSSOCKET_ERROR;
  if (revents & POLLHUP)
    bits |= OSSOCKET_HANGUP;
  return bits;
}

}  // namespace

// ---- sockets ---------------------------------------------------------------------------------
int OsSocketConnect(uint32_t addr, uint16_t port, OSSOCKET* out) {
  int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0)
    return 0;
  NoDelay(sock);
  sockaddr_in to = MakeSockaddr(addr, port);
  // An interrupted connect goes on in the background, as one in progress does.
  if (connect(sock, (const sockaddr*)&to, sizeof to) != 0 && errno != EINPROGRESS && errno != EINTR) {
    close(sock);
    return 0;
  }
  *out = sock;
  return 1;
}

// Meant for after the socket turns writable, as a connect still under way also shows no error.
// Reading SO_ERROR clears it, so a failure is reported once.
int OsSocketConnectResult(OSSOCKET sock) {
  int       error = 0;
  socklen_t len   = sizeof error;
  if (sock < 0 || getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
    return -1;
  return error ? 0 : 1;
}

OSSOCKET OsSocketListen(uint32_t addr, uint16_t port, int backlog) {
  int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0)
    return OSSOCKET_NONE;
  int one = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in at = MakeSockaddr(addr, port);
  if (bind(sock, (const sockaddr*)&at, sizeof at) != 0 || listen(sock, backlog) != 0) {
    close(sock);
    return OSSOCKET_NONE;
  }
  return sock;
}

int OsSocketAccept(OSSOCKET listener, OSSOCKET* out, NETADDR* peer) {
  sockaddr_in from{};
  socklen_t   len  = sizeof from;
  int         sock = accept4(listener, (sockaddr*)&from, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  // -1 means only this attempt was lost and another accept may succeed at once; 0 covers an empty
  // backlog and other errors.
  if (sock < 0)
    return errno == EINTR || errno == ECONNABORTED ? -1 : 0;
  NoDelay(sock);
  std::memcpy(peer, &from, sizeof *peer);
  *out = sock;
  return 1;
}

// May send less than asked. MSG_NOSIGNAL turns a closed connection into an error result instead of
// a SIGPIPE that could end the process.
int32_t OsSocketSend(OSSOCKET sock, const void* data, uint32_t bytes) {
  ssize_t n;
  do
    n = send(sock, data, IoBytes(bytes), MSG_NOSIGNAL | MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return IoResult(n);
}

int32_t OsSocketRecv(OSSOCKET sock, void* buffer, uint32_t bytes) {
  ssize_t n;
  do
    n = recv(sock, buffer, IoBytes(bytes), MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return IoResult(n);
}

int OsSocketGetLocal(OSSOCKET sock, NETADDR* out) { return GetName(getsockname, sock, out); }
int OsSocketGetPeer(OSSOCKET sock, NETADDR* out)  { return GetName(getpeername, sock, out); }

void OsSocketClose(OSSOCKET sock) {
  if (sock >= 0)
    close(sock);
}

int OsSocketListenAddress(uint32_t* addr, char* text, size_t size) {
  *addr = htonl(INADDR_LOOPBACK);
  char setting[64];
  if (!YRegLoadString(OSNET_SETTING_KEY, OSNET_SETTING_LISTENADDRESS, 0, setting, sizeof setting))
    return 1;
  in_addr parsed;
  if (inet_pton(AF_INET, setting, &parsed) == 1) {
    *addr = parsed.s_addr;
    return 1;
  }
  // Only a setting that does not parse gets here: the address stays loopback and the caller
  // receives the rejected text.
  if (text && size)
    YStrCopy(text, setting, size);
  return 0;
}

// ---- readiness wait ---------------------------------------------------------------------------
OSSOCKETWAIT* OsSocketWaitCreate() {
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0)
    return nullptr;
  OSSOCKETWAIT* wait = new OSSOCKETWAIT;
  wait->wakeFd       = fd;
  wait->fds.push_back({fd, POLLIN, 0});
  return wait;
}

void OsSocketWaitDestroy(OSSOCKETWAIT* wait) {
  if (!wait)
    return;
  close(wait->wakeFd);
  delete wait;
}

// Keeps entry 0, the wake-up descriptor. Indices from earlier adds no longer hold.
void OsSocketWaitClear(OSSOCKETWAIT* wait) { wait->fds.resize(1); }

uint32_t OsSocketWaitAdd(OSSOCKETWAIT* wait, OSSOCKET sock, uint32_t want) {
  short events = (short)(((want & OSSOCKET_READ) ? POLLIN : 0) | ((want & OSSOCKET_WRITE) ? POLLOUT : 0));
  // poll skips a negative descriptor, and reports nothing for one with no events asked but errors.
  wait->fds.push_back({events && sock >= 0 ? sock : -1, events, 0});
  // Leaves out the wake-up entry: after the first add the size is 2 and the index 0.
  return (uint32_t)wait->fds.size() - 2;
}

int OsSocketWaitRun(OSSOCKETWAIT* wait, uint32_t ms) {
  // Unclamped, 0xFFFFFFFF would become -1 and wait without limit; it now ends after about 24.8
  // days.
  int timeout = ms > (uint32_t)INT_MAX ? INT_MAX : (int)ms;
  int rc      = poll(wait->fds.data(), wait->fds.size(), timeout);
  if (rc < 0) {
    int error = errno;
    // A failed poll leaves the previous results in place, and OsSocketWaitResult would report them
    // as new.
    for (pollfd& p : wait->fds)
      p.revents = 0;
    return error == EINTR ? OSSOCKET_WAIT_INTERRUPTED : -1;
  }
  if (wait->fds[0].revents & POLLIN) {
    // The wake-up is not counted, so a wake alone returns 0, just like a timeout.
    --rc;
    uint64_t count;
    // The first read resets the counter and the next fails, ending the loop. Left unread, it would
    // make the next run return at once.
    while (read(wait->wakeFd, &count, sizeof count) > 0) {
    }
  }
  return rc;
}

uint32_t OsSocketWaitResult(const OSSOCKETWAIT* wait, uint32_t index) {
  if (index + 1 >= wait->fds.size())
    return 0;
  return Ready(wait->fds[index + 1].revents);
}

// The counter stays set until a run reads it, so a wake sent before the wait begins is not lost.
void OsSocketWaitWake(OSSOCKETWAIT* wait) {
  if (!wait)
    return;
  uint64_t one = 1;
  ssize_t  n;
  do
    n = write(wait->wakeFd, &one, sizeof one);
  while (n < 0 && errno == EINTR);
}
