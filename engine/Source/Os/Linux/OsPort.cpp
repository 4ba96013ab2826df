// OsPort: completion queue over an epoll reactor.
#include "Os/Linux/OsPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A FIFO of operations linked through OSPORTOP::next.
struct OPQUEUE {
  OSPORTOP* head = nullptr;
  OSPORTOP* tail = nullptr;

  bool      Empty() const { return !head; }
  void      Push(OSPORTOP* op) {
    op->next = nullptr;
    if (tail)
      tail->next = op;
    else
      head = op;
    tail = op;
  }
  OSPORTOP* Pop() {
    OSPORTOP* op = head;
    if (op && !(head = op->next))
      tail = nullptr;
    return op;
  }
  int       Remove(OSPORTOP* op) {
    OSPORTOP* prev = nullptr;
    for (OSPORTOP* at = head; at; prev = at, at = at->next) {
      if (at != op)
        continue;
      (prev ? prev->next : head) = at->next;
      if (tail == at)
        tail = prev;
      return 1;
    }
    return 0;
  }
  void      Append(OPQUEUE& other) {
    if (other.Empty())
      return;
    if (tail)
      tail->next = other.head;
    else
      head = other.head;
    tail        = other.tail;
    other.head  = other.tail = nullptr;
  }
};

}  // namespace

struct OSPORTFD {
  OSPORT*    port;
  int        fd;
  uintptr_t  key;
  int        dead;
  std::mutex lock;
  OPQUEUE    reads;      // receives and accepts
  OPQUEUE    writes;     // sends
  OSPORTFD*  nextDead;
};

struct OSPORT {
  int                     epollFd  = -1;
  int                     wakeFd   = -1;
  std::thread             reactor;
  volatile int            stop     = 0;
  std::mutex              lock;          // completion queue, empty packets, graveyard
  std::condition_variable ready;
  OPQUEUE                 completions;
  uint32_t                waiting  = 0;
  OSPORTFD*               graveyard = nullptr;
  uint32_t                pending  = 0;  // operations posted and not completed
};

namespace {

// The port whose completion this thread is serving: it comes back for the next record itself, so
// a record it queues while the queue is empty needs no other thread woken.
thread_local OSPORT* t_serving;

OSPORTOP* NewPacket(uintptr_t key) {
  OSPORTOP* op = new OSPORTOP{};
  op->code     = OSPORT_OP_NONE;
  op->ok       = 2;            // marks a packet that the port allocated
  op->key      = key;
  return op;
}

void Complete(OSPORT* port, OPQUEUE& done) {
  if (done.Empty())
    return;
  std::lock_guard<std::mutex> guard(port->lock);
  uint32_t count = 0;
  for (OSPORTOP* op = done.head; op; op = op->next, ++count)
    --port->pending;
  port->completions.Append(done);
  for (uint32_t i = 0; i < count && i < port->waiting; ++i)
    port->ready.notify_one();
}

void CompleteOne(OSPORT* port, OSPORTOP* op, int ok, int error, int counted) {
  op->ok    = ok;
  op->error = error;
  std::lock_guard<std::mutex> guard(port->lock);
  if (counted)
    --port->pending;
  int wasEmpty = port->completions.Empty();
  port->completions.Push(op);
  if (port->waiting && !(wasEmpty && t_serving == port))
    port->ready.notify_one();
}

// Each returns 1 when the operation finished (ok and error set), 0 when it would block.
int TryRecv(int fd, OSPORTOP* op) {
  ssize_t n = recv(fd, op->buffer, op->length, MSG_NOSIGNAL);
  if (n >= 0) {
    op->done = (uint32_t)n;
    op->ok   = 1;
    return 1;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
    return 0;
  op->ok    = 0;
  op->error = errno;
  return 1;
}

int TrySend(int fd, OSPORTOP* op) {
  while (op->done < op->length) {
    ssize_t n = send(fd, op->buffer + op->done, op->length - op->done, MSG_NOSIGNAL);
    if (n > 0) {
      op->done += (uint32_t)n;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return 0;
    op->ok    = 0;
    op->error = n < 0 ? errno : EPIPE;
    return 1;
  }
  op->ok = 1;
  return 1;
}

int TryAccept(int fd, OSPORTOP* op) {
  sockaddr_in peer{};
  socklen_t   peerLen = sizeof peer;
  int         s       = accept4(fd, (sockaddr*)&peer, &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) {
    // Out of descriptors or memory: stay pending until the next connection rather than spin.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED ||
        errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
      return 0;
    op->ok    = 0;
    op->error = errno;
    return 1;
  }
  sockaddr_in local{};
  socklen_t   localLen = sizeof local;
  getsockname(s, (sockaddr*)&local, &localLen);
  memset(op->buffer, 0, OSPORT_ACCEPT_BYTES);
  memcpy(op->buffer, &local, sizeof local);
  memcpy(op->buffer + 32, &peer, sizeof peer);
  op->acceptFd = s;
  op->done     = 0;
  op->ok       = 1;
  return 1;
}

int TryRead(int fd, OSPORTOP* op) {
  return op->code == OSPORT_OP_ACCEPT ? TryAccept(fd, op) : TryRecv(fd, op);
}

// Runs with the descriptor's lock held: moves every head operation that can finish to done.
void Progress(OSPORTFD* pfd, int readable, int writable, OPQUEUE& done) {
  while (readable && !pfd->reads.Empty() && TryRead(pfd->fd, pfd->reads.head))
    done.Push(pfd->reads.Pop());
  while (writable && !pfd->writes.Empty() && TrySend(pfd->fd, pfd->writes.head))
    done.Push(pfd->writes.Pop());
}

void FreeGraveyard(OSPORT* port) {
  OSPORTFD* list;
  {
    std::lock_guard<std::mutex> guard(port->lock);
    list            = port->graveyard;
    port->graveyard = nullptr;
  }
  while (list) {
    OSPORTFD* next = list->nextDead;
    delete list;
    list = next;
  }
}

// Descriptors detached during one batch are freed only before the next epoll_wait, which can no
// longer report them.
void Reactor(OSPORT* port) {
  pthread_setname_np(pthread_self(), "OsPort");
  epoll_event events[64];
  while (!port->stop) {
    FreeGraveyard(port);
    int n = epoll_wait(port->epollFd, events, 64, -1);
    for (int i = 0; i < n; ++i) {
      if (!events[i].data.ptr) {
        uint64_t value;
        (void)!read(port->wakeFd, &value, sizeof value);
        continue;
      }
      OSPORTFD* pfd = (OSPORTFD*)events[i].data.ptr;
      uint32_t  ev  = events[i].events;
      int       bad = (ev & (EPOLLERR | EPOLLHUP)) != 0;
      OPQUEUE   done;
      {
        std::lock_guard<std::mutex> guard(pfd->lock);
        if (!pfd->dead)
          Progress(pfd, bad || (ev & (EPOLLIN | EPOLLRDHUP)), bad || (ev & EPOLLOUT), done);
      }
      Complete(port, done);
    }
  }
}

int Post(OSPORTFD* pfd, OSPORTOP* op, uint32_t code, void* buffer, uint32_t length) {
  op->code     = code;
  op->buffer   = (uint8_t*)buffer;
  op->length   = length;
  op->done     = 0;
  op->ok       = 0;
  op->error    = 0;
  op->acceptFd = -1;
  op->key      = pfd->key;
  OPQUEUE&     queue = code == OSPORT_OP_SEND ? pfd->writes : pfd->reads;
  OSPORT*      port  = pfd->port;
  {
    std::lock_guard<std::mutex> guard(pfd->lock);
    if (pfd->dead)
      return 0;
    int attempt = queue.Empty();
    if (!attempt || !(code == OSPORT_OP_SEND ? TrySend(pfd->fd, op) : TryRead(pfd->fd, op))) {
      queue.Push(op);
      std::lock_guard<std::mutex> portGuard(port->lock);
      ++port->pending;
      return 1;
    }
  }
  CompleteOne(port, op, op->ok, op->error, 0);
  return 1;
}

}  // namespace

OSPORT* OsPortCreate() {
  OSPORT* port  = new OSPORT;
  port->epollFd = epoll_create1(EPOLL_CLOEXEC);
  port->wakeFd  = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event ev{};
  ev.events   = EPOLLIN;
  ev.data.ptr = nullptr;
  if (port->epollFd < 0 || port->wakeFd < 0 || epoll_ctl(port->epollFd, EPOLL_CTL_ADD, port->wakeFd, &ev) < 0) {
    if (port->epollFd >= 0)
      close(port->epollFd);
    if (port->wakeFd >= 0)
      close(port->wakeFd);
    delete port;
    return nullptr;
  }
  port->reactor = std::thread(Reactor, port);
  return port;
}

void OsPortDestroy(OSPORT* port) {
  if (!port)
    return;
  port->stop      = 1;
  uint64_t one    = 1;
  (void)!write(port->wakeFd, &one, sizeof one);
  port->reactor.join();
  FreeGraveyard(port);
  while (OSPORTOP* op = port->completions.Pop())
    if (op->ok == 2)
      delete op;
  close(port->epollFd);
  close(port->wakeFd);
  delete port;
}

OSPORTFD* OsPortAssociate(OSPORT* port, int fd, uintptr_t key) {
  if (!port || fd < 0)
    return nullptr;
  OSPORTFD* pfd = new OSPORTFD;
  pfd->port     = port;
  pfd->fd       = fd;
  pfd->key      = key;
  pfd->dead     = 0;
  pfd->nextDead = nullptr;
  epoll_event ev{};
  ev.events   = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
  ev.data.ptr = pfd;
  if (epoll_ctl(port->epollFd, EPOLL_CTL_ADD, fd, &ev) < 0) {
    delete pfd;
    return nullptr;
  }
  return pfd;
}

void OsPortDetach(OSPORTFD* pfd) {
  if (!pfd)
    return;
  OSPORT* port = pfd->port;
  OPQUEUE failed;
  {
    std::lock_guard<std::mutex> guard(pfd->lock);
    pfd->dead = 1;
    epoll_ctl(port->epollFd, EPOLL_CTL_DEL, pfd->fd, nullptr);
    failed.Append(pfd->reads);
    failed.Append(pfd->writes);
  }
  for (OSPORTOP* op = failed.head; op; op = op->next) {
    op->ok    = 0;
    op->error = ECANCELED;
  }
  Complete(port, failed);
  std::lock_guard<std::mutex> guard(port->lock);
  pfd->nextDead   = port->graveyard;
  port->graveyard = pfd;
}

int OsPortRecv(OSPORTFD* pfd, OSPORTOP* op, void* buffer, uint32_t length) {
  return pfd && op ? Post(pfd, op, OSPORT_OP_RECV, buffer, length) : 0;
}

int OsPortSend(OSPORTFD* pfd, OSPORTOP* op, const void* data, uint32_t length) {
  return pfd && op ? Post(pfd, op, OSPORT_OP_SEND, const_cast<void*>(data), length) : 0;
}

int OsPortAccept(OSPORTFD* pfd, OSPORTOP* op, uint8_t buffer[OSPORT_ACCEPT_BYTES]) {
  return pfd && op && buffer ? Post(pfd, op, OSPORT_OP_ACCEPT, buffer, OSPORT_ACCEPT_BYTES) : 0;
}

int OsPortCancelOp(OSPORTFD* pfd, OSPORTOP* op) {
  if (!pfd || !op)
    return 0;
  int found;
  {
    std::lock_guard<std::mutex> guard(pfd->lock);
    found = pfd->reads.Remove(op) || pfd->writes.Remove(op);
  }
  if (found)
    CompleteOne(pfd->port, op, 0, ECANCELED, 1);
  return found;
}

int OsPortFileRead(OSPORT* port, int fd, uintptr_t key, OSPORTOP* op, void* buffer, uint32_t length) {
  if (!port || !op || fd < 0)
    return 0;
  op->code      = OSPORT_OP_RECV;
  op->key       = key;
  ssize_t n     = pread(fd, buffer, length, (off_t)op->offset);
  op->done      = n > 0 ? (uint32_t)n : 0;
  CompleteOne(port, op, 1, n < 0 ? errno : 0, 0);
  return 1;
}

int OsPortFileWrite(OSPORT* port, int fd, uintptr_t key, OSPORTOP* op, const void* data, uint32_t length) {
  if (!port || !op || fd < 0)
    return 0;
  op->code      = OSPORT_OP_SEND;
  op->key       = key;
  ssize_t n     = pwrite(fd, data, length, (off_t)op->offset);
  op->done      = n > 0 ? (uint32_t)n : 0;
  CompleteOne(port, op, 1, n < 0 ? errno : 0, 0);
  return 1;
}

int OsPortPost(OSPORT* port, uintptr_t key, OSPORTOP* op, uint32_t bytes) {
  if (!port)
    return 0;
  if (!op) {
    CompleteOne(port, NewPacket(key), 2, 0, 0);
    return 1;
  }
  op->key  = key;
  op->done = bytes;
  CompleteOne(port, op, 1, 0, 0);
  return 1;
}

int OsPortWait(OSPORT* port, uint32_t ms, uint32_t* bytes, uintptr_t* key, OSPORTOP** opOut) {
  *bytes    = 0;
  *key      = 0;
  *opOut    = nullptr;
  t_serving = nullptr;
  std::unique_lock<std::mutex> guard(port->lock);
  if (port->completions.Empty()) {
    ++port->waiting;
    if (ms == 0xFFFFFFFFu)
      port->ready.wait(guard, [port] { return !port->completions.Empty(); });
    else
      port->ready.wait_for(guard, std::chrono::milliseconds(ms), [port] { return !port->completions.Empty(); });
    --port->waiting;
    if (port->completions.Empty())
      return 0;
  }
  OSPORTOP* op = port->completions.Pop();
  guard.unlock();
  t_serving = port;
  *key      = op->key;
  if (op->ok == 2) {
    delete op;
    return 1;
  }
  *bytes = op->done;
  *opOut = op;
  return op->ok;
}

void OsPortEndService(OSPORT* port) {
  t_serving = nullptr;
  std::lock_guard<std::mutex> guard(port->lock);
  if (!port->completions.Empty() && port->waiting)
    port->ready.notify_one();
}

uint32_t OsPortPendingCount(OSPORT* port) {
  std::lock_guard<std::mutex> guard(port->lock);
  return port->pending;
}
