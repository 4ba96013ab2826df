/*
 * Runs a small TCP server for tests on one background thread: it accepts connections, frames and
 * logs incoming messages, answers pings and sends what the test queues. Public calls change shared
 * state under one mutex, then wake the poll loop through an eventfd, and the loop does the socket
 * reads and writes. Received bytes pass through the deframer, the ping responder and a registered
 * handler before they reach the log, where waiting threads find them. Handlers run on the loop's
 * thread with the mutex released, so a session must be looked up again by id after each one.
 * Scenario plays a list of sends and waits against this interface.
 */
#include "TestPeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testpeer {

// ---- framing -----------------------------------------------------------------------------------
Bytes Prefix(uint32_t length) {
  // Big-endian length, without the prefix itself. 300 (0x012C) becomes 01 2C; 0x8000 no longer
  // fits 15 bits and becomes 80 80 00, the top bit marking the three-byte form. That form carries
  // 23 bits, so lengths up to 0x7FFFFF fit.
  if (length <= 0x7FFF)
    return {uint8_t(length >> 8), uint8_t(length)};
  return {uint8_t(0x80 | ((length >> 16) & 0x7F)), uint8_t(length >> 8), uint8_t(length)};
}

Bytes FrameMessage(const Bytes& message) {
  Bytes out = Prefix((uint32_t)message.size());
  out.insert(out.end(), message.begin(), message.end());
  return out;
}

// The id is the first four bytes of the message, low byte first, and counts towards the length: a
// 6-byte body gives the prefix 00 0A.
Bytes Frame(uint32_t id, const Bytes& body) {
  Bytes message = Writer().U32(id).Raw(body).Get();
  return FrameMessage(message);
}

// m_offset counts the bytes already handed out by Next. The buffer is reset here only when all of
// them are consumed, so a partial message stays in place and the new bytes continue it.
void Deframer::Feed(const uint8_t* data, size_t size) {
  if (m_offset && m_offset == m_buffer.size()) {
    m_buffer.clear();
    m_offset = 0;
  }
  m_buffer.insert(m_buffer.end(), data, data + size);
}

// Takes one whole message off the front, without its prefix. On false nothing is consumed, so the
// caller can feed more bytes and ask again; one Feed may complete several messages, so call it
// until it returns false.
bool Deframer::Next(Bytes* message) {
  size_t have = m_buffer.size() - m_offset;
  if (have < 2)
    return false;
  const uint8_t* p      = m_buffer.data() + m_offset;
  size_t         header = (p[0] & 0x80) ? 3 : 2;
  if (have < header)
    return false;
  size_t length = header == 2 ? (size_t)(p[0] & 0x7F) << 8 | p[1]
                              : (size_t)(p[0] & 0x7F) << 16 | (size_t)p[1] << 8 | p[2];
  if (have < header + length)
    return false;
  message->assign(p + header, p + header + length);
  m_offset += header + length;
  // Moving the tail down after every message would be costly with many small ones, so consumed
  // bytes are removed only once they pass 1 MiB. The message is copied out before this, because
  // the erase invalidates p.
  if (m_offset > (1u << 20)) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + (ptrdiff_t)m_offset);
    m_offset = 0;
  }
  return true;
}

Writer& Writer::U8(uint8_t v) { m_bytes.push_back(v); return *this; }
// The wider writers build on the narrower ones, low half first, so integers are little-endian,
// unlike the length prefix: U32(0x01020304) appends 04 03 02 01.
Writer& Writer::U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
Writer& Writer::U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
Writer& Writer::U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
Writer& Writer::Str(const std::string& s) {
  m_bytes.insert(m_bytes.end(), s.begin(), s.end());
  return U8(0);
}
Writer& Writer::Raw(const Bytes& b) {
  m_bytes.insert(m_bytes.end(), b.begin(), b.end());
  return *this;
}

// Failure is sticky: after one read past the end each later read gives 0 or an empty string, so a
// caller can read a whole record and test Ok() once. m_at advances only after this check, so the
// subtraction cannot wrap.
bool Reader::Need(size_t n) {
  if (m_ok && m_bytes.size() - m_at >= n)
    return true;
  m_ok = false;
  return false;
}
uint8_t  Reader::U8()  { return Need(1) ? m_bytes[m_at++] : 0; }
// The low part is read in its own statement because the operands of | have no fixed evaluation
// order, and both reads move m_at.
uint16_t Reader::U16() { uint16_t lo = U8(); return uint16_t(lo | U8() << 8); }
uint32_t Reader::U32() { uint32_t lo = U16(); return lo | (uint32_t)U16() << 16; }
uint64_t Reader::U64() { uint64_t lo = U32(); return lo | (uint64_t)U32() << 32; }
// max counts the terminator: with max 4, "abc" is accepted and "abcd" fails. A string that is too
// long or unterminated marks the reader as failed and returns empty, not a truncated text.
std::string Reader::Str(size_t max) {
  std::string s;
  while (Need(1)) {
    uint8_t c = m_bytes[m_at++];
    if (!c)
      return s;
    if (s.size() + 1 >= max)
      break;
    s.push_back((char)c);
  }
  m_ok = false;
  return {};
}

// ---- the peer's state ------------------------------------------------------------------------------
namespace {

struct Session {
  uint32_t  id;
  int       fd;
  Service   service;
  Faults    faults;
  Deframer  deframer;
  Bytes     out;
  // Bytes of out already sent. outAt equal to out.size() means nothing is pending, which the loop
  // relies on before it shuts a closing session down.
  size_t    outAt      = 0;
  bool      closing    = false;   // close once everything is written
  bool      halfClosed = false;   // our side shut down; reading to the end
};

struct Listener {
  int       fd;
  Service   service;
};

}  // namespace

struct Peer::Impl {
  std::mutex                   lock;
  // Notified when a session arrives or goes and when a message is recorded; the Wait methods
  // recheck their own condition on each notification.
  std::condition_variable      changed;
  std::vector<Listener>        listeners;
  std::map<uint32_t, Session>  sessions;
  uint32_t                     nextSession = 1;
  // The target of the calls that take no session id. Each new game connection replaces it, and it
  // may name a session that is already gone.
  uint32_t                     gameSession = 0;
  uint32_t                     sessionCount = 0;
  Bytes                        redirectReply;
  Bytes                        blob;
  Faults                       faults;
  bool                         pingOn = true;
  int32_t                      pingOffset = 0;
  // The frame log keeps the newest messages within its bounds; the count of every id is kept
  // in full (for a bounded number of ids).
  std::deque<Message>          log;
  size_t                       logBytes = 0;
  std::map<uint32_t, size_t>   counts;
  // Counts first, then logs, so a message evicted from the log still counts. An id first seen when
  // the count table is full is logged but not counted. Eviction takes the oldest first; a single
  // message larger than LOG_BYTES empties the log, itself included.
  void Record(Message&& m) {
    auto it = counts.find(m.id);
    if (it != counts.end())
      ++it->second;
    else if (counts.size() < LOG_COUNTED_IDS)
      counts.emplace(m.id, 1);
    logBytes += sizeof(Message) + m.body.size();
    log.push_back(std::move(m));
    while (log.size() > LOG_MESSAGES || logBytes > LOG_BYTES) {
      logBytes -= sizeof(Message) + log.front().body.size();
      log.pop_front();
    }
  }
  uint32_t                     protocolErrors = 0;
  std::map<uint32_t, Handler>  handlers;
  SessionHandler               sessionHandler;
  LogSink                      logSink;
  std::vector<uint32_t>        newSessions;   // game sessions not yet announced
  struct Later {
    uint32_t                              token;
    uint32_t                              session;
    Bytes                                 bytes;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<Later>           later;
  uint32_t                     nextToken = 1;
  int                          wakeFd = -1;
  bool                         stop = false;
  std::thread                  thread;

  // The eventfd adds up writes, so several wakes before the loop runs collapse into one readable
  // event.
  void Wake() {
    uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
  }
  void Loop(Peer& peer);
  void Accept(const Listener& l);
  void ReadSession(Peer& peer, Session& s, std::unique_lock<std::mutex>& held);
  void WriteSession(Session& s);
  void Drop(uint32_t id, bool reset);
  // Needs the lock. Messages found due in the same pass are queued in the order they were
  // scheduled, and one whose session has gone is discarded. After an erase the index stays put,
  // because the next entry has moved into it.
  void RunDue() {
    auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < later.size();) {
      if (later[i].due > now) {
        ++i;
        continue;
      }
      auto it = sessions.find(later[i].session);
      if (it != sessions.end())
        Queue(it->second, later[i].bytes);
      later.erase(later.begin() + (ptrdiff_t)i);
    }
  }
  // The lock is released around the handler so that it can call Peer methods, which take the same
  // non-recursive mutex. The id is removed first, so it is announced once; with no handler set it
  // is dropped and not announced later. References into sessions held by the caller may be stale
  // on return.
  void Announce(Peer& peer, std::unique_lock<std::mutex>& held) {
    while (!newSessions.empty()) {
      uint32_t id = newSessions.front();
      newSessions.erase(newSessions.begin());
      SessionHandler handler = sessionHandler;
      if (!handler)
        continue;
      held.unlock();
      handler(peer, id);
      held.lock();
    }
  }
  void Queue(Session& s, const Bytes& bytes) {
    s.out.insert(s.out.end(), bytes.begin(), bytes.end());
  }
  // The sink must not call a Peer method that takes the lock, since this thread already holds it.
  void Log(const std::string& line) {   // the lock held
    if (logSink)
      logSink(line);
  }
};

namespace {

const char* ServiceName(Service service) {
  switch (service) {
  case Service::Game:     return "game";
  case Service::Redirect: return "redirect";
  default:                return "realm list";
  }
}

std::string PeerAddress(int fd) {
  sockaddr_in at{};
  socklen_t   len = sizeof at;
  // If getpeername fails, the zeroed address leaves the result as "?:0".
  char        text[INET_ADDRSTRLEN] = "?";
  if (getpeername(fd, (sockaddr*)&at, &len) == 0)
    inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(at.sin_port));
}

}  // namespace

void Peer::Impl::Accept(const Listener& l) {
  // The listening socket is non-blocking, so this drains all waiting connections and ends when
  // accept4 has no more to give.
  for (;;) {
    int fd = accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
      return;
    int one = 1;
    // Without this the kernel could merge small writes while waiting for acknowledgements, hiding
    // the one-byte-per-write fault from the client.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Session s;
    s.id      = nextSession++;
    s.fd      = fd;
    s.service = l.service;
    // A copy, so later SetFaults calls affect only new connections; SetSessionFaults changes a
    // live one.
    s.faults  = faults;
    if (l.service == Service::Redirect) {
      Queue(s, redirectReply);
      s.closing = true;
    } else if (l.service == Service::Blob) {
      Queue(s, blob);
      s.closing = true;
    } else {
      gameSession = s.id;
      newSessions.push_back(s.id);
      Wake();   // announced by the next pass of the loop
    }
    // Counts connections to every service, not only game ones, and does not go down when a session
    // ends.
    ++sessionCount;
    Log("session " + std::to_string(s.id) + ": " + ServiceName(l.service) + " connection from " + PeerAddress(fd) +
        (l.service == Service::Game ? "" : ", answered and closed"));
    sessions.emplace(s.id, std::move(s));
    changed.notify_all();
  }
}

void Peer::Impl::Drop(uint32_t id, bool reset) {
  auto it = sessions.find(id);
  if (it == sessions.end())
    return;
  if (reset) {
    // Linger on with a zero timeout makes close discard unsent data and send a reset in place of
    // the normal end of stream.
    linger lg{1, 0};
    setsockopt(it->second.fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  }
  close(it->second.fd);
  sessions.erase(it);
  changed.notify_all();
}

// Sends until the queue is empty or the socket takes no more; the rest waits for the next POLLOUT.
// Send errors only end the loop here, as it is ReadSession that drops a session. MSG_NOSIGNAL
// keeps a vanished client from raising SIGPIPE in the test process.
void Peer::Impl::WriteSession(Session& s) {
  while (s.outAt < s.out.size()) {
    size_t  n = s.faults.oneBytePerWrite ? 1 : s.out.size() - s.outAt;
    ssize_t w = send(s.fd, s.out.data() + s.outAt, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      break;
    s.outAt += (size_t)w;
    if (s.faults.oneBytePerWrite)
      break;   // one byte per pass of the loop
  }
  if (s.outAt == s.out.size()) {
    s.out.clear();
    s.outAt = 0;
  }
}

void Peer::Impl::ReadSession(Peer& peer, Session& s, std::unique_lock<std::mutex>& held) {
  static thread_local uint8_t buffer[1 << 18];
  ssize_t n = recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR))
    return;
  if (n <= 0) {
    if (s.service == Service::Game)
      Log("session " + std::to_string(s.id) + ": closed by the client");
    Drop(s.id, false);
    return;
  }
  // The bytes have been received by now, so the client's sending side keeps moving even though
  // they are ignored.
  if (s.service != Service::Game || s.faults.discard)
    return;
  // Announce may release the lock, and a handler may then drop this session and leave s dangling.
  // The id is kept and looked up again. Announcing first also lets the session handler run before
  // any message handler for that session.
  uint32_t sessionId = s.id;
  Announce(peer, held);
  auto again = sessions.find(sessionId);
  if (again == sessions.end())
    return;
  Session& session = again->second;
  session.deframer.Feed(buffer, (size_t)n);
  Bytes message;
  // All complete messages are taken out before any handler runs, because a handler may destroy the
  // session and its deframer. Messages already collected are still handled and logged after that.
  std::vector<Message> got;
  while (session.deframer.Next(&message)) {
    // A message too short to hold an id counts as a protocol error, yet is still logged, under
    // 0xFFFFFFFF with an empty body.
    Message m{sessionId, 0xFFFFFFFF, {}};
    if (message.size() < 4) {
      ++protocolErrors;
    } else {
      m.id = Reader(message).U32();
      m.body.assign(message.begin() + 4, message.end());
    }
    got.push_back(std::move(m));
  }
  for (Message& m : got) {
    if (m.id == PING && pingOn) {
      Reader r(m.body);
      uint32_t seq = r.U32();
      auto live = sessions.find(sessionId);   // a handler may have dropped the session
      // The offset is added modulo 2^32, so sequence 5 with offset -1 is answered with 4. A ping
      // too short for a sequence gets no answer. The ping then goes on to its handler and the log
      // like any other message.
      if (r.Ok() && live != sessions.end())
        Queue(live->second, Frame(PONG, Writer().U32(seq + (uint32_t)pingOffset).Get()));
    }
    // Copied under the lock, so the handler can replace its own registration while it runs.
    Handler handler;
    auto    h = handlers.find(m.id);
    if (h != handlers.end())
      handler = h->second;
    if (handler) {
      held.unlock();
      handler(peer, m);
      held.lock();
    }
    // Recorded only after the handler returns, so a thread woken by WaitFor finds the handler's
    // replies already queued.
    Record(std::move(m));
    changed.notify_all();
  }
}

// Holds the lock except during poll and while handlers run. The poll set is rebuilt on each pass,
// which is why calls that change sessions or listeners wake the loop. fds, kinds and ids are
// parallel arrays.
void Peer::Impl::Loop(Peer& peer) {
  std::unique_lock<std::mutex> held(lock);
  while (!stop) {
    std::vector<pollfd> fds{{wakeFd, POLLIN, 0}};
    std::vector<int>    kinds{0};   // 0 wake, 1 listener, 2 session
    std::vector<uint32_t> ids{0};
    for (size_t i = 0; i < listeners.size(); ++i) {
      fds.push_back({listeners[i].fd, POLLIN, 0});
      kinds.push_back(1);
      ids.push_back((uint32_t)i);
    }
    for (auto& [id, s] : sessions) {
      // Only the sending side is shut once the queue is written; the descriptor is closed when the
      // client's end of stream is read. Closing with unread input could send a reset and cost the
      // client the end of the reply.
      if (s.closing && s.outAt == s.out.size() && !s.halfClosed) {
        shutdown(s.fd, SHUT_WR);
        s.halfClosed = true;
      }
      short events = 0;
      if (!s.faults.silent && !s.faults.stopReading)
        events |= POLLIN;
      if (!s.faults.silent && s.outAt < s.out.size())
        events |= POLLOUT;
      fds.push_back({s.fd, events, 0});
      kinds.push_back(2);
      ids.push_back(id);
    }
    int timeout = 1000;
    auto now    = std::chrono::steady_clock::now();
    for (const Later& l : later) {
      // The cast truncates, so 1 ms is added to avoid waking just before the due time: 2.4 ms left
      // gives 2, then 3. An overdue message gives a negative value, raised to 0 so that poll
      // returns at once.
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(l.due - now).count();
      timeout = (int)std::max<long long>(0, std::min<long long>(timeout, ms + 1));
    }
    held.unlock();
    int rc = poll(fds.data(), fds.size(), timeout);
    held.lock();
    // Done before the result of poll is looked at, because a timeout is the usual way a delayed
    // message falls due.
    RunDue();
    Announce(peer, held);
    if (rc <= 0)
      continue;
    // Resets the eventfd counter; left unread, it would make every later poll return immediately.
    if (fds[0].revents & POLLIN) {
      uint64_t v;
      (void)!read(wakeFd, &v, sizeof v);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      short re = fds[i].revents;
      if (!re)
        continue;
      if (kinds[i] == 1) {
        if (ids[i] < listeners.size())
          Accept(listeners[ids[i]]);
        continue;
      }
      // The session may have gone during poll or in a handler. Looking it up by id, not by
      // descriptor, matters because the system reuses descriptor numbers.
      auto it = sessions.find(ids[i]);
      if (it == sessions.end())
        continue;
      if (re & POLLOUT)
        WriteSession(it->second);
      it = sessions.find(ids[i]);
      // poll reports hang-ups and errors even when not asked to, so the requested events are
      // tested too: a session set not to read must not be read or dropped here.
      if (it != sessions.end() && (re & (POLLIN | POLLHUP | POLLERR)) && (fds[i].events & POLLIN))
        ReadSession(peer, it->second, held);
    }
  }
}

// ---- Peer -------------------------------------------------------------------------------------------
Peer::Peer() : m_impl(new Impl) {
  // The eventfd must exist before the thread starts, since the loop polls it on its first pass.
  m_impl->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  m_impl->thread = std::thread([this] { m_impl->Loop(*this); });
}

Peer::~Peer() { Stop(); }

// A second call returns early, so the destructor may follow an explicit Stop. Call it from outside
// the handlers: they run on the loop's thread, which cannot join itself. Once the join returns,
// the descriptors can be closed without the lock.
void Peer::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    if (m_impl->stop)
      return;
    m_impl->stop = true;
  }
  m_impl->Wake();
  m_impl->thread.join();
  for (auto& [id, s] : m_impl->sessions)
    close(s.fd);
  m_impl->sessions.clear();
  for (Listener& l : m_impl->listeners)
    close(l.fd);
  m_impl->listeners.clear();
  close(m_impl->wakeFd);
}

// Returns the bound port, or 0 with errno set. Port 0 lets the system choose a free one, which
// getsockname then reads back. A null address means loopback, and only numeric IPv4 text is
// accepted.
uint16_t Peer::Listen(Service service, uint16_t port, const char* bindAddress) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return 0;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port   = htons(port);
  if (inet_pton(AF_INET, bindAddress ? bindAddress : "127.0.0.1", &at.sin_addr) != 1) {
    close(fd);
    // inet_pton reports malformed text by returning 0 without setting errno.
    errno = EINVAL;
    return 0;
  }
  if (bind(fd, (sockaddr*)&at, sizeof at) != 0 || listen(fd, 128) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return 0;
  }
  socklen_t len = sizeof at;
  getsockname(fd, (sockaddr*)&at, &len);
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->listeners.push_back({fd, service});
  }
  m_impl->Wake();
  return ntohs(at.sin_port);
}

// Sent as given, without a frame, and copied to each redirect connection when it is accepted, so
// set it before the client connects.
void Peer::SetRedirectReply(const Bytes& reply) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->redirectReply = reply;
}

void Peer::SetBlob(const Bytes& blob) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->blob = blob;
}

void Peer::SetFaults(const Faults& faults) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->faults = faults;
}

void Peer::SetPingResponder(bool on, int32_t sequenceOffset) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->pingOn     = on;
  m_impl->pingOffset = sequenceOffset;
}

uint32_t Peer::CurrentSession() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->gameSession;
}

// The id is not checked. With one that has no live session, sends are silently dropped until
// another is selected or a new game connection takes over.
void Peer::SelectSession(uint32_t session) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->gameSession = session;
}

uint32_t Peer::SessionCount() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->sessionCount;
}

// count is a total since the start, not a number of further connections: to wait for a reconnect
// after one session, pass 2.
bool Peer::WaitForSession(uint32_t count, int timeoutMs) {
  std::unique_lock<std::mutex> held(m_impl->lock);
  return m_impl->changed.wait_for(held, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_impl->sessionCount >= count; });
}

void Peer::SendRaw(const Bytes& bytes) {
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->sessions.find(m_impl->gameSession);
    if (it == m_impl->sessions.end())
      return;
    m_impl->Queue(it->second, bytes);
  }
  // The loop may be in a poll that did not ask for POLLOUT on this session; without the wake the
  // bytes could wait up to a second.
  m_impl->Wake();
}

void Peer::Send(uint32_t id, const Bytes& body) { SendRaw(Frame(id, body)); }

void Peer::SendTo(uint32_t session, uint32_t id, const Bytes& body) {
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->sessions.find(session);
    if (it == m_impl->sessions.end())
      return;
    m_impl->Queue(it->second, Frame(id, body));
  }
  m_impl->Wake();
}

// Framed now, but the session is looked up only when the message is due. A delay of zero or less
// is due on the loop's next pass.
uint32_t Peer::SendLater(uint32_t session, uint32_t id, const Bytes& body, int delayMs) {
  uint32_t token;
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    token = m_impl->nextToken++;
    m_impl->later.push_back({token, session, Frame(id, body),
                             std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs)});
  }
  m_impl->Wake();
  return token;
}

// Has no effect once the message has been queued, since its token has left the list by then.
void Peer::CancelLater(uint32_t token) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  auto& later = m_impl->later;
  for (size_t i = 0; i < later.size(); ++i)
    if (later[i].token == token) {
      later.erase(later.begin() + (ptrdiff_t)i);
      return;
    }
}

void Peer::OnSession(SessionHandler handler) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->sessionHandler = std::move(handler);
}

void Peer::SetLog(LogSink sink) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->logSink = std::move(sink);
}

// Unlike the internal Log, this calls the sink with the lock released, so the sink may run on the
// caller's thread and the loop's at the same time.
void Peer::Note(const std::string& line) {
  LogSink sink;
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    sink = m_impl->logSink;
  }
  if (sink)
    sink(line);
}

void Peer::SetSessionFaults(const Faults& faults) {
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->sessions.find(m_impl->gameSession);
    if (it != m_impl->sessions.end())
      it->second.faults = faults;
  }
  m_impl->Wake();
}

// Bytes already queued are still sent first. ResetSession, in contrast, discards them and ends the
// connection at once.
void Peer::CloseSession() {
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->sessions.find(m_impl->gameSession);
    if (it != m_impl->sessions.end())
      it->second.closing = true;
  }
  m_impl->Wake();
}

void Peer::ResetSession() {
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->Drop(m_impl->gameSession, true);
  }
  m_impl->Wake();
}

// Counts only bytes not yet handed to the kernel; what sits in the socket's send buffer is not
// included.
size_t Peer::Unwritten() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  auto it = m_impl->sessions.find(m_impl->gameSession);
  return it == m_impl->sessions.end() ? 0 : it->second.out.size() - it->second.outAt;
}

// Finds the oldest logged message with this id, including one that came before the call, and does
// not consume it: a second wait for the same id succeeds at once unless the log was cleared. found
// points into the log and stays valid because the lock is held until the copy is made.
bool Peer::WaitFor(uint32_t id, int timeoutMs, Message* out) {
  std::unique_lock<std::mutex> held(m_impl->lock);
  const Message* found = nullptr;
  bool ok = m_impl->changed.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] {
    for (const Message& m : m_impl->log)
      if (m.id == id) {
        found = &m;
        return true;
      }
    return false;
  });
  if (ok && out)
    *out = *found;
  return ok;
}

// Uses the counts, so messages evicted from the log still qualify. An id with no entry does not
// match, so even a count of 0 needs one message to have come.
bool Peer::WaitForCount(uint32_t id, size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> held(m_impl->lock);
  return m_impl->changed.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] {
    auto it = m_impl->counts.find(id);
    return it != m_impl->counts.end() && it->second >= count;
  });
}

std::vector<Message> Peer::Log() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return std::vector<Message>(m_impl->log.begin(), m_impl->log.end());
}

size_t Peer::Count(uint32_t id) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  auto it = m_impl->counts.find(id);
  return it == m_impl->counts.end() ? 0 : it->second;
}

// Messages and counts go together, so later waits need new arrivals. The protocol error total is
// kept.
void Peer::ClearLog() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->log.clear();
  m_impl->logBytes = 0;
  m_impl->counts.clear();
}

uint32_t Peer::ProtocolErrors() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->protocolErrors;
}

// One handler per id; a later call replaces the earlier, and an empty handler turns it off.
void Peer::On(uint32_t id, Handler handler) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->handlers[id] = std::move(handler);
}

// ---- Scenario -----------------------------------------------------------------------------------------
Scenario& Scenario::Expect(uint32_t id, int timeoutMs) { m_steps.push_back({Step::Expect, id, {}, timeoutMs}); return *this; }
Scenario& Scenario::Send(uint32_t id, const Bytes& body) { m_steps.push_back({Step::Send, id, body, 0}); return *this; }
Scenario& Scenario::Raw(const Bytes& bytes) { m_steps.push_back({Step::Raw, 0, bytes, 0}); return *this; }
Scenario& Scenario::Close() { m_steps.push_back({Step::Close, 0, {}, 0}); return *this; }
Scenario& Scenario::Reset() { m_steps.push_back({Step::Reset, 0, {}, 0}); return *this; }
// The pause is stored in the step's timeout field, which Run reads back as the sleep time.
Scenario& Scenario::Sleep(int ms) { m_steps.push_back({Step::Sleep, 0, {}, ms}); return *this; }

// Runs on the caller's thread and stops at the first Expect that times out, naming its zero-based
// step. Do not call it from a handler: that would block the loop that has to record the expected
// message. The steps are not changed, so a scenario can be run again.
bool Scenario::Run(Peer& peer, std::string* error) const {
  for (size_t i = 0; i < m_steps.size(); ++i) {
    const Step& s = m_steps[i];
    switch (s.kind) {
      case Step::Expect:
        if (!peer.WaitFor(s.id, s.timeout)) {
          if (error)
            *error = "step " + std::to_string(i) + ": message " + std::to_string(s.id) + " did not arrive";
          return false;
        }
        break;
      case Step::Send:  peer.Send(s.id, s.bytes); break;
      case Step::Raw:   peer.SendRaw(s.bytes); break;
      case Step::Close: peer.CloseSession(); break;
      case Step::Reset: peer.ResetSession(); break;
      case Step::Sleep: std::this_thread::sleep_for(std::chrono::milliseconds(s.timeout)); break;
    }
  }
  return true;
}

}  // namespace testpeer
