// OsPort: a completion queue whose waiters take socket readiness from epoll themselves.
#include "Os/Linux/OsPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <vector>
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
  OSPORTFD*  nextFree;
  // A socket whose last receive filled its buffer is read in blocks: the bytes beyond what the
  // receive asked for wait here for the next receives, which take them without a system call.
  uint8_t*   stage;
  uint32_t   stageAt;
  uint32_t   stageEnd;
  int        bulk;
  uint32_t   generation;  // counts the uses of this record
  // Write readiness is watched only while a send waits for it: every acknowledgement frees send
  // space, and would otherwise wake a waiter for nothing. Turned off again at the first write
  // event that finds no send waiting.
  int        watchWrite;
  // The last receive came back short, so the socket held nothing more: the next receive waits for
  // the readiness edge instead of a system call that would find nothing. Every event clears it
  // (under the lock, so an edge taken while no receive was queued makes the next one try). A
  // short read does not prove an empty socket once the peer closed or sent urgent data (a read
  // stops before the end of stream and at the urgent mark), so either turns this off for good.
  int        drained;
  int        noDrain;
};

constexpr uint32_t OSPORT_STAGE_BYTES = 64 * 1024;

// Up to four of the threads waiting for completions wait in epoll themselves, so the thread the
// kernel wakes for a socket runs that socket's completion; the others sleep on the condition. A
// poller that leaves with a completion hands its place to a sleeper when it was the last one. A
// completion queued by any other path wakes a sleeper, or else a poller through the event
// descriptor, which is part of the epoll set.
struct OSPORT {
  int                     epollFd  = -1;
  int                     wakeFd   = -1;
  std::mutex              lock;          // completion queue, counters, descriptor pool
  std::condition_variable ready;
  OPQUEUE                 completions;
  uint32_t                polling  = 0;  // threads inside OsPortWait's epoll_wait
  uint32_t                sleeping = 0;  // threads waiting on the condition
  uint32_t                pending  = 0;  // operations posted and not completed
  // Descriptor records are reused, never freed while the port lives: a waiter may still hold an
  // event of a record that was detached meanwhile, which then finds it dead, or reused for
  // another socket, where the event only makes it try that socket's operations once more.
  OSPORTFD*               freeFds  = nullptr;
  std::vector<OSPORTFD*>  allFds;
};

namespace {

// The port whose completion this thread is serving: it comes back for the next record itself, so
// a record it queues while the queue is empty needs no other thread woken.
thread_local OSPORT* t_serving;

constexpr int      s_eventsPerWait = 16;
constexpr uint32_t s_maxPollers    = 4;

OSPORTOP* NewPacket(uintptr_t key) {
  OSPORTOP* op = new OSPORTOP{};
  op->code     = OSPORT_OP_NONE;
  op->ok       = 2;            // marks a packet that the port allocated
  op->key      = key;
  return op;
}

void Wake(OSPORT* port) {
  uint64_t one = 1;
  (void)!write(port->wakeFd, &one, sizeof one);
}

// Port lock held: a completion was queued. Wakes a sleeper at once; returns whether a poller must
// be woken through the event descriptor instead (after the lock is released).
bool WakeWaiter(OSPORT* port) {
  if (port->sleeping) {
    port->ready.notify_one();
    return false;
  }
  return port->polling != 0;
}

void Complete(OSPORT* port, OPQUEUE& done) {
  if (done.Empty())
    return;
  bool wake;
  {
    std::lock_guard<std::mutex> guard(port->lock);
    for (OSPORTOP* op = done.head; op; op = op->next)
      --port->pending;
    port->completions.Append(done);
    wake = WakeWaiter(port);
  }
  if (wake)
    Wake(port);
}

void CompleteOne(OSPORT* port, OSPORTOP* op, int ok, int error, int counted) {
  op->ok    = ok;
  op->error = error;
  bool wake;
  {
    std::lock_guard<std::mutex> guard(port->lock);
    if (counted)
      --port->pending;
    int wasEmpty = port->completions.Empty();
    port->completions.Push(op);
    wake = !(wasEmpty && t_serving == port) && WakeWaiter(port);
  }
  if (wake)
    Wake(port);
}

// Each returns 1 when the operation finished (ok and error set), 0 when it would block.
int FinishRecv(OSPORTOP* op, ssize_t n) {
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

// Descriptor lock held.
int TryRecv(OSPORTFD* pfd, OSPORTOP* op) {
  if (pfd->stageAt < pfd->stageEnd) {
    uint32_t take = pfd->stageEnd - pfd->stageAt;
    take          = take < op->length ? take : op->length;
    memcpy(op->buffer, pfd->stage + pfd->stageAt, take);
    pfd->stageAt += take;
    return FinishRecv(op, take);
  }
  if (!pfd->bulk || !op->length) {
    ssize_t n = recv(pfd->fd, op->buffer, op->length, MSG_NOSIGNAL);
    pfd->bulk = n > 0 && (uint32_t)n == op->length;
    pfd->drained = !pfd->noDrain && n > 0 && (uint32_t)n < op->length;
    return FinishRecv(op, n);
  }
  if (!pfd->stage)
    pfd->stage = new uint8_t[OSPORT_STAGE_BYTES];
  ssize_t n = recv(pfd->fd, pfd->stage, OSPORT_STAGE_BYTES, MSG_NOSIGNAL);
  if (n <= 0)
    return FinishRecv(op, n);
  uint32_t take = (uint32_t)n < op->length ? (uint32_t)n : op->length;
  memcpy(op->buffer, pfd->stage, take);
  pfd->stageAt  = take;
  pfd->stageEnd = (uint32_t)n;
  pfd->bulk     = (uint32_t)n > op->length;
  return FinishRecv(op, take);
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

int TryRead(OSPORTFD* pfd, OSPORTOP* op) {
  return op->code == OSPORT_OP_ACCEPT ? TryAccept(pfd->fd, op) : TryRecv(pfd, op);
}

constexpr uint32_t s_readEvents = EPOLLIN | EPOLLRDHUP | EPOLLPRI | EPOLLET;

// Descriptor lock held. Changing the interest re-checks readiness, so no edge is lost.
void WatchWrite(OSPORTFD* pfd, int on) {
  if (pfd->watchWrite == on)
    return;
  epoll_event ev{};
  ev.events       = s_readEvents | (on ? (uint32_t)EPOLLOUT : 0u);
  ev.data.ptr     = pfd;
  pfd->watchWrite = on;
  epoll_ctl(pfd->port->epollFd, EPOLL_CTL_MOD, pfd->fd, &ev);
}

// Runs with the descriptor's lock held: moves every head operation that can finish to done.
void Progress(OSPORTFD* pfd, int readable, int writable, OPQUEUE& done) {
  while (readable && !pfd->reads.Empty() && TryRead(pfd, pfd->reads.head))
    done.Push(pfd->reads.Pop());
  while (writable && !pfd->writes.Empty() && TrySend(pfd->fd, pfd->writes.head))
    done.Push(pfd->writes.Pop());
}

// One epoll_wait of a waiting thread; the operations it finishes join the completion queue.
void PollOnce(OSPORT* port, int timeoutMs) {
  epoll_event events[s_eventsPerWait];
  int         n = epoll_wait(port->epollFd, events, s_eventsPerWait, timeoutMs);
  OPQUEUE     done;
  for (int i = 0; i < n; ++i) {
    if (!events[i].data.ptr) {
      uint64_t value;
      (void)!read(port->wakeFd, &value, sizeof value);
      continue;
    }
    OSPORTFD* pfd = (OSPORTFD*)events[i].data.ptr;
    uint32_t  ev  = events[i].events;
    int       bad = (ev & (EPOLLERR | EPOLLHUP)) != 0;
    std::lock_guard<std::mutex> guard(pfd->lock);
    if (pfd->dead)
      continue;
    pfd->drained = 0;
    if (ev & (EPOLLRDHUP | EPOLLPRI | EPOLLERR | EPOLLHUP))
      pfd->noDrain = 1;
    Progress(pfd, bad || (ev & (EPOLLIN | EPOLLRDHUP)), bad || (ev & EPOLLOUT), done);
    if ((ev & EPOLLOUT) && pfd->writes.Empty())
      WatchWrite(pfd, 0);
  }
  std::lock_guard<std::mutex> guard(port->lock);
  for (OSPORTOP* op = done.head; op; op = op->next)
    --port->pending;
  port->completions.Append(done);
}

int Post(OSPORTFD* pfd, OSPORTOP* op, uint32_t code, void* buffer, uint32_t length, const uint32_t* generation = nullptr) {
  op->code     = code;
  op->buffer   = (uint8_t*)buffer;
  op->length   = length;
  op->done     = 0;
  op->ok       = 0;
  op->error    = 0;
  op->acceptFd = -1;
  OSPORT* port = pfd->port;
  {
    std::lock_guard<std::mutex> guard(pfd->lock);
    if (pfd->dead || (generation && *generation != pfd->generation))
      return 0;
    op->key        = pfd->key;
    OPQUEUE& queue = code == OSPORT_OP_SEND ? pfd->writes : pfd->reads;
    int attempt    = queue.Empty() && !(code == OSPORT_OP_RECV && pfd->drained && length);
    if (!attempt || !(code == OSPORT_OP_SEND ? TrySend(pfd->fd, op) : TryRead(pfd, op))) {
      queue.Push(op);
      if (code == OSPORT_OP_SEND)
        WatchWrite(pfd, 1);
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
  // Edge-triggered: each wake reaches one waiter. A level-triggered event descriptor would stay
  // ready until read, and every waiter that saw it would pass it on to the next.
  epoll_event ev{};
  ev.events   = EPOLLIN | EPOLLET;
  ev.data.ptr = nullptr;
  if (port->epollFd < 0 || port->wakeFd < 0 || epoll_ctl(port->epollFd, EPOLL_CTL_ADD, port->wakeFd, &ev) < 0) {
    if (port->epollFd >= 0)
      close(port->epollFd);
    if (port->wakeFd >= 0)
      close(port->wakeFd);
    delete port;
    return nullptr;
  }
  return port;
}

void OsPortDestroy(OSPORT* port) {
  if (!port)
    return;
  while (OSPORTOP* op = port->completions.Pop())
    if (op->ok == 2)
      delete op;
  for (OSPORTFD* pfd : port->allFds) {
    delete[] pfd->stage;
    delete pfd;
  }
  close(port->epollFd);
  close(port->wakeFd);
  delete port;
}

OSPORTFD* OsPortAssociate(OSPORT* port, int fd, uintptr_t key, uint32_t* generation) {
  if (!port || fd < 0)
    return nullptr;
  OSPORTFD* pfd;
  {
    std::lock_guard<std::mutex> guard(port->lock);
    pfd = port->freeFds;
    if (pfd) {
      port->freeFds = pfd->nextFree;
    } else {
      pfd             = new OSPORTFD;
      pfd->stage      = nullptr;
      pfd->generation = 0;
      port->allFds.push_back(pfd);
    }
  }
  {
    std::lock_guard<std::mutex> guard(pfd->lock);
    pfd->port       = port;
    pfd->fd         = fd;
    pfd->key        = key;
    pfd->dead       = 0;
    pfd->nextFree   = nullptr;
    pfd->stageAt    = pfd->stageEnd = 0;
    pfd->bulk       = 0;
    pfd->watchWrite = 0;
    pfd->drained    = 0;
    pfd->noDrain    = 0;
    if (generation)
      *generation = ++pfd->generation;
    else
      ++pfd->generation;
  }
  epoll_event ev{};
  ev.events   = s_readEvents;
  ev.data.ptr = pfd;
  if (epoll_ctl(port->epollFd, EPOLL_CTL_ADD, fd, &ev) < 0) {
    OsPortDetach(pfd);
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
    delete[] pfd->stage;
    pfd->stage   = nullptr;
    pfd->stageAt = pfd->stageEnd = 0;
    failed.Append(pfd->reads);
    failed.Append(pfd->writes);
  }
  for (OSPORTOP* op = failed.head; op; op = op->next) {
    op->ok    = 0;
    op->error = ECANCELED;
  }
  Complete(port, failed);
  std::lock_guard<std::mutex> guard(port->lock);
  pfd->nextFree = port->freeFds;
  port->freeFds = pfd;
}

int OsPortRecv(OSPORTFD* pfd, uint32_t generation, OSPORTOP* op, void* buffer, uint32_t length) {
  return pfd && op ? Post(pfd, op, OSPORT_OP_RECV, buffer, length, &generation) : 0;
}

int OsPortSend(OSPORTFD* pfd, OSPORTOP* op, const void* data, uint32_t length) {
  return pfd && op ? Post(pfd, op, OSPORT_OP_SEND, const_cast<void*>(data), length) : 0;
}

int OsPortAccept(OSPORTFD* pfd, uint32_t generation, OSPORTOP* op, uint8_t buffer[OSPORT_ACCEPT_BYTES]) {
  return pfd && op && buffer ? Post(pfd, op, OSPORT_OP_ACCEPT, buffer, OSPORT_ACCEPT_BYTES, &generation) : 0;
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

int OsPortPostEmpty(OSPORT* port, uintptr_t key, uint32_t count) {
  if (!port)
    return 0;
  if (!count)
    return 1;
  OPQUEUE packets;
  for (uint32_t i = 0; i < count; ++i)
    packets.Push(NewPacket(key));
  bool wake;
  {
    std::lock_guard<std::mutex> guard(port->lock);
    port->completions.Append(packets);
    wake = port->polling != 0;
    if (port->sleeping)
      port->ready.notify_all();
  }
  if (wake)
    Wake(port);
  return 1;
}

int OsPortWait(OSPORT* port, uint32_t ms, uint32_t* bytes, uintptr_t* key, OSPORTOP** opOut) {
  *bytes    = 0;
  *key      = 0;
  *opOut    = nullptr;
  t_serving = nullptr;
  auto      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool      limited  = ms != 0xFFFFFFFFu;
  OSPORTOP* op       = nullptr;
  bool      wake     = false;
  std::unique_lock<std::mutex> guard(port->lock);
  for (;;) {
    if ((op = port->completions.Pop()) != nullptr) {
      // More records than this thread takes: pass them on.
      wake = !port->completions.Empty() && WakeWaiter(port);
      break;
    }
    int timeout = -1;
    if (limited) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      timeout   = left.count() > 0 ? (int)left.count() : 0;
    }
    if (port->polling < s_maxPollers) {
      ++port->polling;
      guard.unlock();
      PollOnce(port, timeout);
      guard.lock();
      --port->polling;
    } else if (timeout) {
      ++port->sleeping;
      auto woken = [port] { return !port->completions.Empty() || port->polling < s_maxPollers; };
      if (limited)
        port->ready.wait_for(guard, std::chrono::milliseconds(timeout), woken);
      else
        port->ready.wait(guard, woken);
      --port->sleeping;
    }
    if (timeout == 0 && port->completions.Empty())
      break;
  }
  // The last poller leaving: a sleeper takes its place.
  if (!port->polling && port->sleeping)
    port->ready.notify_one();
  guard.unlock();
  if (wake)
    Wake(port);
  if (!op)
    return 0;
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
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(port->lock);
    if (!port->completions.Empty())
      wake = WakeWaiter(port);
  }
  if (wake)
    Wake(port);
}

uint32_t OsPortPendingCount(OSPORT* port) {
  std::lock_guard<std::mutex> guard(port->lock);
  return port->pending;
}
