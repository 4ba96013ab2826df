// PerfReceiver: the stream parser and the loopback receiver.
#include "PerfReceiver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

constexpr size_t RECEIVE_CHUNK = 65536;
// Bounds how long Run sleeps before it looks at m_stop again, and so how long Stop waits in join
// when no traffic arrives.
constexpr int    POLL_MS       = 20;

// The wire is little-endian: bytes 34 12 give 0x1234. Reading byte by byte works at any alignment
// and on any host.
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return (uint32_t)Get16(p) | (uint32_t)Get16(p + 2) << 16; }
uint64_t Get64(const uint8_t* p) { return (uint64_t)Get32(p) | (uint64_t)Get32(p + 4) << 32; }

// Exactly `count` NUL-terminated strings filling the bytes, each at most maxChars long.
bool Strings(const uint8_t* p, size_t size, uint32_t count, size_t maxChars, std::vector<std::string>* out) {
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // With too few strings, at reaches size, the search covers zero bytes and finds nothing, so
    // the call fails without reading past the end.
    const void* nul = memchr(p + at, 0, size - at);
    if (!nul)
      return false;
    size_t length = (size_t)(static_cast<const uint8_t*>(nul) - (p + at));
    if (length > maxChars)
      return false;
    if (out)
      out->emplace_back(reinterpret_cast<const char*>(p + at), length);
    at += length + 1;
  }
  // Bytes left after the last string are an error too: "a", NUL, "b", NUL with count 2 moves at
  // from 0 to 2 to 4 and must have size 4.
  return at == size;
}

}  // namespace

// ---- the parser --------------------------------------------------------------------------------
bool PerfStreamParser::Fail(const std::string& why) {
  // State_Bad is final: Feed refuses everything after it, and no member function leads back out.
  m_state = State_Bad;
  m_error = why;
  m_buffer.clear();
  return false;
}

long PerfStreamParser::Hello(const uint8_t* p, size_t size) {
  // Each header byte is checked as soon as it is there, so a wrong first byte fails at once
  // instead of waiting for a whole frame.
  if (size >= 1 && p[0] != PERF_MAGIC)
    return Fail("the hello does not start with 0xAB"), -1;
  if (size >= 2 && p[1] != PERF_KIND_HELLO)
    return Fail("the first frame is not a hello"), -1;
  if (size < 4)
    return 0;
  uint32_t total = Get16(p + 2);
  // The least is 6, the 4 header bytes and two bare terminators; the most is 4 + 2 * 256 = 516.
  if (total < 6 || total > 4 + 2 * (PERF_NAME_CHARS + 1))
    return Fail("bad hello size " + std::to_string(total)), -1;
  if (size < total)
    return 0;
  std::vector<std::string> names;
  if (!Strings(p + 4, total - 4, 2, PERF_NAME_CHARS, &names))
    return Fail("the hello does not hold two terminated names"), -1;
  m_user     = names[0];
  m_computer = names[1];
  m_hello.assign(p, p + total);
  return (long)total;
}

long PerfStreamParser::Packet(const uint8_t* p, size_t size, const std::function<void(const PerfFrame&)>& onFrame) {
  if (size >= 1 && p[0] != PERF_MAGIC)
    return Fail("a packet does not start with 0xAB"), -1;
  if (size >= 2 && p[1] != PERF_KIND_PACKET)
    return Fail("a packet of kind " + std::to_string(p[1])), -1;
  if (size < 4)
    return 0;
  uint32_t total = Get16(p + 2);
  // Refusing the size before waiting for the body keeps the bytes that Feed has to hold for an
  // unfinished packet below PERF_PACKET_LIMIT.
  if (total < PERF_HEADER_BYTES || total >= PERF_PACKET_LIMIT)
    return Fail("bad packet size " + std::to_string(total)), -1;
  if (size < total)
    return 0;
  uint16_t type    = Get16(p + 24);
  uint16_t payload = Get16(p + 26);
  if (Get32(p + 20) != 1)
    return Fail("a packet without the word 1 at 20"), -1;
  // Cannot wrap, as total is at least 28 here. A values packet has total 108 and payload 80, which
  // is 4 * 20.
  if (payload != total - PERF_HEADER_BYTES)
    return Fail("the payload size does not match the packet size"), -1;
  const uint8_t* body = p + PERF_HEADER_BYTES;
  PerfFrame frame;
  bool decode = !m_countOnly;
  switch (type) {
    case PERF_TYPE_VALUES:
      if (payload != 4 * PERF_CATEGORIES)
        return Fail("a values packet of " + std::to_string(payload) + " bytes"), -1;
      if (decode)
        for (uint32_t i = 0; i < PERF_CATEGORIES; ++i) {
          uint32_t bits = Get32(body + 4 * i);
          float    v;
          memcpy(&v, &bits, 4);
          frame.values.push_back(v);
        }
      break;
    case PERF_TYPE_NAMES:
      // Passing payload as the length limit means names have no limit of their own. With a null
      // list the strings are still checked, just not stored.
      if (!Strings(body, payload, PERF_CATEGORIES, payload, decode ? &frame.names : nullptr))
        return Fail("a names packet without 20 terminated names"), -1;
      break;
    case PERF_TYPE_TEXT: {
      // The empty payload is tested first because the next test reads its last byte. The memchr
      // refuses a second NUL inside; an empty text is a payload of 1.
      if (!payload || body[payload - 1] != 0 || payload > PERF_TEXT_CHARS + 1 || memchr(body, 0, payload - 1))
        return Fail("a text packet without one terminated text of at most 255 characters"), -1;
      if (decode)
        frame.text.assign(reinterpret_cast<const char*>(body), payload - 1u);
      break;
    }
    default:
      return Fail("a packet of unknown type " + std::to_string(type)), -1;
  }
  // Reached only by packets that passed every check, so the count is the same in both modes.
  m_frames += 1;
  if (decode) {
    frame.type      = type;
    frame.timestamp = Get64(p + 4);
    frame.sequence  = Get64(p + 12);
    frame.bytes.assign(p, p + total);
    if (onFrame)
      onFrame(frame);
  }
  return (long)total;
}

bool PerfStreamParser::Feed(const uint8_t* data, size_t size, const std::function<void(const PerfFrame&)>& onFrame) {
  if (m_state == State_Bad)
    return false;
  // The connect byte is consumed once, when the first non-empty piece arrives; the rest of that
  // piece goes on to the hello.
  if (m_state == State_Connect && size) {
    if (data[0] != PERF_CONNECT_BYTE)
      return Fail("the stream does not start with 0x8E");
    m_state = State_Hello;
    ++data;
    --size;
  }
  // Whole frames are parsed in place; only an unfinished one is kept, and it is bounded.
  const uint8_t* p = data;
  size_t         n = size;
  if (!m_buffer.empty()) {
    // The kept bytes and the new ones are joined so that a frame split between calls lies in one
    // contiguous run.
    m_buffer.insert(m_buffer.end(), data, data + size);
    p = m_buffer.data();
    n = m_buffer.size();
  }
  size_t at = 0;
  while (at < n) {
    // The state is read again for each frame, so packets that arrive in the same piece as the
    // hello are parsed in this same call.
    long used = m_state == State_Hello ? Hello(p + at, n - at) : Packet(p + at, n - at, onFrame);
    // Leave at once: Fail has cleared m_buffer, and p may point into it.
    if (used < 0)
      return false;
    if (used == 0)
      break;
    if (m_state == State_Hello)
      m_state = State_Packets;
    at += (size_t)used;
  }
  // Tells which bytes were parsed. The buffer is trimmed in place, since a vector must not be
  // assigned from a range of itself; otherwise the unfinished tail of the caller's bytes is copied
  // in.
  if (p == m_buffer.data()) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + (long)at);
  } else {
    m_buffer.assign(p + at, p + n);
  }
  return true;
}

// ---- the receiver ------------------------------------------------------------------------------
CPerfReceiver::~CPerfReceiver() {
  Stop();
}

bool CPerfReceiver::Start(uint16_t port, const char* address, bool countOnly) {
  Stop();
  m_countOnly = countOnly;
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return false;
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port   = htons(port);
  if (inet_pton(AF_INET, address ? address : "127.0.0.1", &addr.sin_addr) != 1 ||
      bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 8) != 0) {
    close(s);
    return false;
  }
  socklen_t length = sizeof addr;
  // Reads back the port the system chose when port was 0, so that Port() gives the real one.
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length);
  m_listen = s;
  m_port   = ntohs(addr.sin_port);
  m_stop   = false;
  // Peers of an earlier run stay readable after Stop and are dropped only here, while no receiver
  // thread is running.
  m_peers.clear();
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CPerfReceiver::Stop() {
  if (!m_thread.joinable())
    return;
  m_stop = true;
  // The thread must end before the listener is closed, because Run still polls and accepts on it.
  m_thread.join();
  close(m_listen);
  m_listen = -1;
}

void CPerfReceiver::Notify() {
  m_changed.notify_all();
}

// One thread serves the listener and every peer; a peer that sends a bad frame is closed.
void CPerfReceiver::Run() {
  struct Connection {
    int              socket;
    // An index into m_peers rather than a pointer, because the vector may move its elements as it
    // grows. Run never removes a peer, so the index stays good after the connection is gone.
    size_t           peer;
    PerfStreamParser parser;
  };
  std::vector<Connection> connections;
  std::vector<uint8_t>    chunk(RECEIVE_CHUNK);
  while (!m_stop) {
    std::vector<pollfd> fds = {{m_listen, POLLIN, 0}};
    for (const Connection& c : connections)
      fds.push_back({c.socket, POLLIN, 0});
    // A timeout or an error only starts the next pass, which tests m_stop again.
    if (poll(fds.data(), fds.size(), POLL_MS) <= 0)
      continue;
    if (fds[0].revents & POLLIN) {
      int s = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (s >= 0) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_peers.emplace_back();
        connections.push_back({s, m_peers.size() - 1, PerfStreamParser()});
        connections.back().parser.SetCountOnly(m_countOnly);
      }
    }
    // fds was built before the accept, so a connection just added has no entry and waits for the
    // next pass: with two old connections fds has 3 entries, and index 2 stops the loop.
    for (size_t i = 0; i + 1 < fds.size() && i < connections.size(); ++i) {
      if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      Connection& c = connections[i];
      // Received before the lock is taken, so callers of Peers and the waits are not held up by
      // the socket.
      ssize_t got = recv(c.socket, chunk.data(), chunk.size(), 0);
      std::lock_guard<std::mutex> guard(m_lock);
      PerfPeer& peer = m_peers[c.peer];
      bool gone = got <= 0;
      if (got > 0) {
        // The callback runs inside Feed with m_lock held, so it can append directly. Good frames
        // ahead of a bad one are kept, and in count-only mode the list stays empty.
        bool ok = c.parser.Feed(chunk.data(), (size_t)got, [&](const PerfFrame& frame) { peer.frames.push_back(frame); });
        peer.connectByte = c.parser.State() != PerfStreamParser::State_Connect;
        peer.user        = c.parser.User();
        peer.computer    = c.parser.Computer();
        peer.hello       = c.parser.HelloBytes();
        peer.frameCount  = c.parser.Frames();
        if (!ok) {
          peer.dropped = true;
          peer.error   = c.parser.Error();
          gone         = true;
        }
      } else {
        peer.closed = true;
      }
      if (gone) {
        close(c.socket);
        // Only marked here; erasing now would shift the connections out of step with their fds
        // entries.
        c.socket = -1;
      }
      Notify();
    }
    // Going backwards, an erase moves only elements already visited.
    for (size_t i = connections.size(); i-- > 0;)
      if (connections[i].socket < 0)
        connections.erase(connections.begin() + (long)i);
  }
  for (Connection& c : connections)
    close(c.socket);
  std::lock_guard<std::mutex> guard(m_lock);
  // Marks peers still connected at Stop as closed as well, so that a caller in WaitForPeerGone can
  // finish.
  for (PerfPeer& peer : m_peers)
    peer.closed = true;
  Notify();
}

bool CPerfReceiver::WaitForFrames(uint64_t count, uint32_t ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
    // Compares each peer's own count, not the sum: two peers with 3 frames each do not satisfy a
    // count of 5.
    for (const PerfPeer& peer : m_peers)
      if (peer.frameCount >= count)
        return true;
    return false;
  });
}

bool CPerfReceiver::WaitForPeerGone(uint32_t ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
    // Before the first peer arrives nobody counts as gone, so the wait goes on.
    if (m_peers.empty())
      return false;
    for (const PerfPeer& peer : m_peers)
      if (!peer.closed && !peer.dropped)
        return false;
    return true;
  });
}

std::vector<PerfPeer> CPerfReceiver::Peers() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Copies every stored frame under the lock, so the caller can read the result while Run goes on.
  return m_peers;
}

uint64_t CPerfReceiver::TotalFrames() {
  std::lock_guard<std::mutex> guard(m_lock);
  uint64_t total = 0;
  for (const PerfPeer& peer : m_peers)
    total += peer.frameCount;
  return total;
}
