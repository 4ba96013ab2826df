// The performance stream: the ring at its end and when full, a concurrent stress run, and the
// whole stream against the loopback receiver: connect byte, hello, names, values and texts,
// counted starts and stops, and a stream that stays off or cannot connect.
#include "Scrn/ScrnPerf.h"

#include "PerfReceiver.h"
#include "Os/OSSystem.h"
#include "YErr.h"
#include "YReg.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- the ring ------------------------------------------------------------------------------------
struct Sink {
  std::vector<std::vector<uint8_t>> parts;
  std::vector<uint8_t>              bytes;
  static void Send(const void* data, uint32_t count, void* param) {
    Sink* s = static_cast<Sink*>(param);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    s->parts.emplace_back(p, p + count);
    s->bytes.insert(s->bytes.end(), p, p + count);
  }
};

std::vector<uint8_t> Pattern(uint32_t size, uint8_t seed) {
  std::vector<uint8_t> p(size);
  for (uint32_t i = 0; i < size; ++i)
    p[i] = (uint8_t)(seed + i * 13);
  return p;
}

class ScrnPerfRingTest : public ::testing::Test {
protected:
  std::vector<uint8_t> m_storage = std::vector<uint8_t>(SCRN_PERF_RING_BYTES, 0xEE);
  CScrnPerfRing        m_ring{m_storage.data()};
};

TEST_F(ScrnPerfRingTest, EntriesAtTheEndOfTheRing) {
  struct Row {
    uint32_t start;      // read and write position of the empty ring
    size_t   parts;      // in which the packet comes back
    uint32_t write;      // write position after the entry
  } rows[] = {
      {SCRN_PERF_RING_BYTES - 2, 1, 104},    // the size word would straddle: the entry starts at 0
      {SCRN_PERF_RING_BYTES - 3, 1, 104},
      {SCRN_PERF_RING_BYTES - 4, 1, 100},    // the size word fills the end; the packet starts at 0
      {SCRN_PERF_RING_BYTES - 50, 2, 54},    // the packet wraps
      {SCRN_PERF_RING_BYTES - 104, 1, 0},    // the entry ends exactly at the end
      {1000, 1, 1104}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    m_ring.Restart(row.start);
    std::vector<uint8_t> packet = Pattern(100, (uint8_t)row.start);
    ASSERT_TRUE(m_ring.Write(packet.data(), 100));
    EXPECT_EQ(m_ring.WritePosition(), row.write);
    Sink sink;
    m_ring.Drain(Sink::Send, &sink);
    EXPECT_EQ(sink.parts.size(), row.parts);
    EXPECT_EQ(sink.bytes, packet);
    EXPECT_EQ(m_ring.ReadPosition(), row.write);
  }
}

// A reserved entry is written in place; one that would wrap or not fit is refused, so the
// caller writes it in pieces (or drops it).
TEST_F(ScrnPerfRingTest, ReservedEntriesLieInOnePiece) {
  struct Row {
    uint32_t start;      // read and write position of the empty ring
    bool     reserved;
    uint32_t write;      // write position after the commit
  } rows[] = {
      {1000, true, 1104},
      {SCRN_PERF_RING_BYTES - 104, true, 0},    // ends exactly at the end
      {SCRN_PERF_RING_BYTES - 2, true, 104},    // a tail too short for the size word is skipped
      {SCRN_PERF_RING_BYTES - 4, false, 0},     // the packet would wrap
      {SCRN_PERF_RING_BYTES - 50, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    m_ring.Restart(row.start);
    std::vector<uint8_t> packet = Pattern(100, (uint8_t)row.start);
    uint8_t* at = m_ring.Reserve(100);
    ASSERT_EQ(at != nullptr, row.reserved);
    if (!at)
      continue;
    memcpy(at, packet.data(), 100);
    uint32_t free = 0;
    m_ring.Commit(100, &free);
    EXPECT_EQ(m_ring.WritePosition(), row.write);
    EXPECT_EQ(free, SCRN_PERF_RING_BYTES - 104 - (row.start > SCRN_PERF_RING_BYTES - 4 ? 2 : 0));
    Sink sink;
    m_ring.Drain(Sink::Send, &sink);
    EXPECT_EQ(sink.parts.size(), 1u);
    EXPECT_EQ(sink.bytes, packet);
  }
  m_ring.Restart(0);
  while (uint8_t* at = m_ring.Reserve(1000)) {
    memset(at, 1, 1000);
    m_ring.Commit(1000, nullptr);
  }
  EXPECT_EQ(m_ring.WritePosition(), 65u * 1004) << "a full ring reserves nothing";
}

// The free space a write reports comes from the reader's position the writer saw last; once the
// reader has emptied a ring that was more than half full, the next write reports the ring nearly
// empty again (else every message would wake the reader), whether reserved or written.
TEST_F(ScrnPerfRingTest, TheFreeSpaceAfterADrainIsTheWholeRing) {
  for (bool reserved : {true, false}) {
    SCOPED_TRACE(reserved);
    m_ring.Restart(0);
    std::vector<uint8_t> packet = Pattern(1000, 7);
    uint32_t free = SCRN_PERF_RING_BYTES;
    for (int i = 0; i < 40; ++i)
      ASSERT_TRUE(m_ring.Write(packet.data(), 1000, nullptr, 0, &free));
    EXPECT_EQ(free, SCRN_PERF_RING_BYTES - 40 * 1004) << "more than half full, nothing drained";
    Sink sink;
    m_ring.Drain(Sink::Send, &sink);
    ASSERT_EQ(sink.bytes.size(), 40u * 1000);
    if (reserved) {
      uint8_t* at = m_ring.Reserve(100);
      ASSERT_NE(at, nullptr);
      memcpy(at, packet.data(), 100);
      m_ring.Commit(100, &free);
    } else {
      ASSERT_TRUE(m_ring.Write(packet.data(), 100, nullptr, 0, &free));
    }
    EXPECT_EQ(free, SCRN_PERF_RING_BYTES - 104);
    EXPECT_EQ(free, m_ring.Free());
  }
}

TEST_F(ScrnPerfRingTest, AFullRingDropsTheMessageAndKeepsWhatIsQueued) {
  m_ring.Restart(60000);
  std::vector<std::vector<uint8_t>> queued;
  for (uint8_t seed = 0;; ++seed) {
    std::vector<uint8_t> packet = Pattern(1000, seed);
    if (!m_ring.Write(packet.data(), 1000))
      break;
    queued.push_back(packet);
  }
  ASSERT_EQ(queued.size(), 65u) << "65 entries of 1004 bytes fit, the 66th would fill the ring";
  EXPECT_LT(m_ring.Free(), 1004u + 4);
  // Exactly as much room as the entry is not enough: the ring would look empty.
  uint32_t free = m_ring.Free();
  std::vector<uint8_t> exact = Pattern(free - 4, 99);
  EXPECT_FALSE(m_ring.Write(exact.data(), free - 4));
  std::vector<uint8_t> fits = Pattern(free - 5, 98);
  EXPECT_TRUE(m_ring.Write(fits.data(), free - 5));
  queued.push_back(fits);
  Sink sink;
  m_ring.Drain(Sink::Send, &sink);
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& p : queued)
    all.insert(all.end(), p.begin(), p.end());
  EXPECT_EQ(sink.bytes, all);
  EXPECT_EQ(m_ring.Free(), SCRN_PERF_RING_BYTES);
}

// Random sizes written while the reader drains: every packet arrives whole and in order, and
// whatever is dropped is dropped whole.
// A drain through a batch passes the bytes of a drain with one send per part, in order, in sends
// of at most the batch's size (a part of that size or more goes alone): packets that wrap, skip
// a short tail, fill the batch exactly, or fill most of the ring.
TEST_F(ScrnPerfRingTest, ABatchedDrainSendsTheSameBytesInFewerSends) {
  struct Row {
    uint32_t              start;
    uint32_t              capacity;
    std::vector<uint32_t> sizes;
    size_t                sends;
  } rows[] = {
      {0, SCRN_PERF_BATCH_BYTES, {}, 0},
      {0, SCRN_PERF_BATCH_BYTES, {1}, 1},
      {SCRN_PERF_RING_BYTES - 50, 256, {100, 100, 100}, 2},            // the first one wraps
      {SCRN_PERF_RING_BYTES - 2, 200, {100, 100, 1, 300}, 3},          // 200 fills the batch
      {7, 108, {108, 108, 107, 109, 1}, 5},                            // at the size: alone
      {5000, SCRN_PERF_BATCH_BYTES, std::vector<uint32_t>(500, 108), 4},   // 54,000 bytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    SCOPED_TRACE(row.capacity);
    auto queue = [&] {
      m_ring.Restart(row.start);
      for (size_t i = 0; i < row.sizes.size(); ++i) {
        std::vector<uint8_t> packet = Pattern(row.sizes[i], (uint8_t)(i * 31 + 1));
        ASSERT_TRUE(m_ring.Write(packet.data(), row.sizes[i]));
      }
    };
    Sink one;
    queue();
    m_ring.Drain(Sink::Send, &one);
    Sink                 batched;
    std::vector<uint8_t> storage(row.capacity, 0xCD);
    CScrnPerfBatch       batch(storage.data(), row.capacity, Sink::Send, &batched);
    queue();
    m_ring.Drain(CScrnPerfBatch::Add, &batch);
    batch.Flush();
    batch.Flush();   // nothing left: no empty send
    EXPECT_EQ(batched.bytes, one.bytes);
    EXPECT_EQ(batched.parts.size(), row.sends);
    EXPECT_EQ(m_ring.Free(), SCRN_PERF_RING_BYTES);
    for (const std::vector<uint8_t>& part : batched.parts) {
      EXPECT_FALSE(part.empty());
      EXPECT_TRUE(part.size() <= row.capacity ||
                  std::find(row.sizes.begin(), row.sizes.end(), part.size()) != row.sizes.end())
          << part.size();
    }
  }
}

TEST_F(ScrnPerfRingTest, ConcurrentStressKeepsEveryQueuedByte) {
  struct Checked {
    uint32_t next = 0, received = 0, bad = 0;
    std::vector<uint8_t> partial;
    static void Send(const void* data, uint32_t count, void* param) {
      Checked* c = static_cast<Checked*>(param);
      const uint8_t* p = static_cast<const uint8_t*>(data);
      c->partial.insert(c->partial.end(), p, p + count);
    }
    // A packet: sequence (4), size (4), bytes, checksum (4).
    void Take() {
      while (partial.size() >= 8) {
        uint32_t seq, size;
        memcpy(&seq, partial.data(), 4);
        memcpy(&size, partial.data() + 4, 4);
        if (partial.size() < size)
          return;
        uint32_t sum = 0, stored;
        for (uint32_t i = 0; i < size - 4; ++i)
          sum = sum * 31 + partial[i];
        memcpy(&stored, partial.data() + size - 4, 4);
        bad += sum != stored || seq < next;
        next = seq + 1;
        received += 1;
        partial.erase(partial.begin(), partial.begin() + size);
      }
    }
  } checked;
  std::atomic<bool> done{false};
  uint32_t written = 0;
  std::thread writer([&] {
    uint32_t x = 12345;
    for (uint32_t seq = 0; seq < 20000; ++seq) {
      x = x * 1103515245u + 12345u;
      uint32_t size = 12 + (x >> 16) % 3000;
      std::vector<uint8_t> packet(size);
      memcpy(packet.data(), &seq, 4);
      memcpy(packet.data() + 4, &size, 4);
      uint32_t sum = 0;
      for (uint32_t i = 0; i < size - 4; ++i) {
        if (i >= 8)
          packet[i] = (uint8_t)(x >> (i % 24));
        sum = sum * 31 + packet[i];
      }
      memcpy(packet.data() + size - 4, &sum, 4);
      // A full ring drops the packet; a few tries first keep the run long.
      bool ok = false;
      for (int attempt = 0; attempt < 50 && !ok; ++attempt)
        if (!(ok = m_ring.Write(packet.data(), size)))
          std::this_thread::yield();
      written += ok;
    }
    done = true;
  });
  while (!done) {
    m_ring.Drain(Checked::Send, &checked);
    checked.Take();
  }
  writer.join();
  m_ring.Drain(Checked::Send, &checked);
  checked.Take();
  EXPECT_EQ(checked.bad, 0u);
  EXPECT_EQ(checked.received, written);
  EXPECT_TRUE(checked.partial.empty());
  EXPECT_GT(written, 1000u);
}

// ---- the stream ----------------------------------------------------------------------------------
std::mutex               s_debugLock;
std::vector<std::string> s_debugLines;

void CaptureDebug(const char* text) {
  std::lock_guard<std::mutex> guard(s_debugLock);
  s_debugLines.push_back(text);
}

bool Debugged(const std::string& text) {
  std::lock_guard<std::mutex> guard(s_debugLock);
  for (const std::string& line : s_debugLines)
    if (line.find(text) != std::string::npos)
      return true;
  return false;
}

// Polls a condition for up to ms.
template <class F>
bool Eventually(F condition, uint32_t ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ScrnPerfServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> guard(s_debugLock);
      s_debugLines.clear();
    }
    YDebugSetOutputHook(CaptureDebug);
  }
  void TearDown() override {
    while (ScrnPerfServerStop() && ScrnPerfServerConnected()) {
    }
    YDebugSetOutputHook(nullptr);
    YRegDeleteValue(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0);
    m_receiver.Stop();
  }
  void Point(const std::string& value) { ASSERT_TRUE(YRegSaveString(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0, value.c_str())); }
  void PointAtReceiver() {
    ASSERT_TRUE(m_receiver.Start());
    Point("127.0.0.1:" + std::to_string(m_receiver.Port()));
  }

  CPerfReceiver m_receiver;
};

TEST_F(ScrnPerfServerTest, AMissingOrEmptySettingLeavesTheStreamOff) {
  YRegDeleteValue(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0);
  EXPECT_EQ(ScrnPerfServerStart(), 0);
  char value[8] = "x";
  ASSERT_TRUE(YRegLoadString(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0, value, sizeof value)) << "written empty";
  EXPECT_STREQ(value, "");
  EXPECT_EQ(ScrnPerfServerStart(), 0);
  uint32_t dropped = ScrnPerfServerDropped();
  ScrnPerfSendText("nobody listens");
  EXPECT_EQ(ScrnPerfServerDropped(), dropped + 1);
  EXPECT_EQ(ScrnPerfServerStop(), 1);
}

TEST_F(ScrnPerfServerTest, TheStreamEndToEnd) {
  PointAtReceiver();
  ASSERT_EQ(ScrnPerfServerStart(), 1);
  ASSERT_TRUE(Eventually([] { return ScrnPerfServerConnected() != 0; }));
  ASSERT_TRUE(m_receiver.WaitForFrames(1, 5000));
  float sample[SCRN_PERF_CATEGORIES];
  for (uint32_t c = 0; c < SCRN_PERF_CATEGORIES; ++c)
    sample[c] = 0.5f * c;
  ScrnPerfUpdate(sample);   // the overlay's history is not the stream's business
  ScrnPerfSendSample();
  ScrnPerfSendSample();
  ScrnPerfSendText(std::string(300, 'x').c_str());
  ScrnPerfSendText("done");
  ASSERT_TRUE(m_receiver.WaitForFrames(5, 5000));

  std::vector<PerfPeer> peers = m_receiver.Peers();
  ASSERT_EQ(peers.size(), 1u);
  const PerfPeer& peer = peers[0];
  EXPECT_TRUE(peer.connectByte);
  EXPECT_FALSE(peer.dropped) << peer.error;
  // The hello: 0xAB, 0, the size, then both names with their terminators.
  char user[256] = "", computer[256] = "";
  uint32_t userSize = sizeof user, computerSize = sizeof computer;
  OsGetUserName(user, &userSize);
  OsGetComputerName(computer, &computerSize);
  user[SCRN_PERF_USER_CHARS] = computer[SCRN_PERF_COMPUTER_CHARS] = 0;
  std::vector<uint8_t> hello = {0xAB, 0x00};
  uint32_t total = (uint32_t)(strlen(user) + strlen(computer) + 6);
  hello.push_back((uint8_t)total);
  hello.push_back((uint8_t)(total >> 8));
  hello.insert(hello.end(), user, user + strlen(user) + 1);
  hello.insert(hello.end(), computer, computer + strlen(computer) + 1);
  EXPECT_EQ(peer.hello, hello);
  ASSERT_EQ(peer.frames.size(), 5u);
  const PerfFrame& names = peer.frames[0];
  EXPECT_EQ(names.type, PERF_TYPE_NAMES);
  ASSERT_EQ(names.names.size(), 20u);
  EXPECT_EQ(names.names[0], "Events");
  EXPECT_EQ(names.names[4], "Animation Event Handlers");
  EXPECT_EQ(names.names[19], "Other");
  EXPECT_EQ(names.bytes.size(), 28u + 214u);
  EXPECT_EQ(names.bytes[0], 0xAB);
  EXPECT_EQ(names.bytes[1], 0x01);
  for (size_t i = 1; i < peer.frames.size(); ++i) {
    EXPECT_EQ(peer.frames[i].sequence, peer.frames[i - 1].sequence + 1) << i;
    EXPECT_GE(peer.frames[i].timestamp, peer.frames[i - 1].timestamp);
  }
  EXPECT_EQ(peer.frames[1].type, PERF_TYPE_VALUES);
  EXPECT_EQ(peer.frames[1].values.size(), 20u);
  EXPECT_EQ(peer.frames[3].text, std::string(255, 'x')) << "cut to 255 characters";
  EXPECT_EQ(peer.frames[3].bytes.size(), 28u + 256u);
  EXPECT_EQ(peer.frames[4].text, "done");

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ScrnPerfServerStop(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the thread is joined promptly";
  EXPECT_TRUE(Debugged("Closing perf-server connection"));
  EXPECT_TRUE(Debugged("Exiting perf-server thread"));
  EXPECT_TRUE(m_receiver.WaitForPeerGone(5000));
  EXPECT_EQ(ScrnPerfServerConnected(), 0);
}

// Other threads queue from before the stream connects: the names are still the first message after
// the hello, and are not dropped by a ring those threads filled first.
TEST_F(ScrnPerfServerTest, TheNamesComeFirstWhileOtherThreadsQueue) {
  PointAtReceiver();
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w)
    writers.emplace_back([&] {
      const std::string text(200, 'f');
      while (!stop.load(std::memory_order_relaxed))
        ScrnPerfSendText(text.c_str());
    });
  ASSERT_EQ(ScrnPerfServerStart(), 1);
  bool framed = m_receiver.WaitForFrames(50, 5000);
  stop = true;
  for (std::thread& w : writers)
    w.join();
  ASSERT_TRUE(framed);
  std::vector<PerfPeer> peers = m_receiver.Peers();
  ASSERT_EQ(peers.size(), 1u);
  EXPECT_FALSE(peers[0].dropped) << peers[0].error;
  ASSERT_FALSE(peers[0].frames.empty());
  EXPECT_EQ(peers[0].frames[0].type, PERF_TYPE_NAMES);
  EXPECT_EQ(peers[0].frames[0].names.size(), (size_t)SCRN_PERF_CATEGORIES);
  for (size_t i = 1; i < peers[0].frames.size(); ++i)
    ASSERT_EQ(peers[0].frames[i].type, PERF_TYPE_TEXT) << i;
}

// A peer that stops reading after the names, with a small receive buffer: the socket takes the sender's
// batches only in part and the connection keeps the rest. Read afterwards, the stream parses into
// every queued message, whole, in order, with nothing left over.
TEST_F(ScrnPerfServerTest, SendsTheSocketTakesInPartArriveWhole) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  int small = 4096;
  setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in addr = {};
  addr.sin_family      = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length     = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  Point("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  ASSERT_EQ(ScrnPerfServerStart(), 1);
  pollfd waiting = {listener, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 5000), 1);
  int peer = accept(listener, nullptr, nullptr);
  close(listener);
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(Eventually([] { return ScrnPerfServerConnected() != 0; }));
  // The hello and the names are read first: a ring filled before the names are queued drops them.
  PerfStreamParser       parser;
  std::vector<PerfFrame> frames;
  uint8_t                buffer[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto read = [&](size_t count) {
    while (frames.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd readable = {peer, POLLIN, 0};
      if (poll(&readable, 1, 1000) != 1)
        continue;
      ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      ASSERT_GT(n, 0);
      ASSERT_TRUE(parser.Feed(buffer, (size_t)n, [&](const PerfFrame& f) { frames.push_back(f); })) << parser.Error();
    }
  };
  read(1);
  ASSERT_EQ(frames.size(), 1u);

  // About 6 MB of texts of every length, more than the sender's socket buffer grows to.
  constexpr uint32_t TEXTS = 40000;
  auto text = [](uint32_t i) { return std::string(i % 256, (char)('a' + i % 26)); };
  for (uint32_t i = 0; i < TEXTS; ++i) {
    std::string t = text(i);
    for (uint32_t dropped = ScrnPerfServerDropped();; dropped = ScrnPerfServerDropped()) {
      ScrnPerfSendText(t.c_str());
      if (ScrnPerfServerDropped() == dropped)
        break;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the ring never drained, at " << i;
      std::this_thread::yield();
    }
  }
  ScrnPerfServerFlush();

  read(TEXTS + 1);
  close(peer);
  EXPECT_EQ(parser.Pending(), 0u);
  ASSERT_EQ(frames.size(), TEXTS + 1) << "last: " << frames.back().sequence << " " << frames.back().text.size();
  EXPECT_EQ(frames[0].type, PERF_TYPE_NAMES);
  for (uint32_t i = 0; i < TEXTS; ++i) {
    const PerfFrame& f = frames[i + 1];
    ASSERT_EQ(f.type, PERF_TYPE_TEXT) << i;
    ASSERT_EQ(f.sequence, frames[i].sequence + 1) << i;
    ASSERT_EQ(f.text, text(i)) << i;
  }
}

TEST_F(ScrnPerfServerTest, StartsAndStopsAreCounted) {
  PointAtReceiver();
  ASSERT_EQ(ScrnPerfServerStart(), 1);
  ASSERT_EQ(ScrnPerfServerStart(), 1);
  ASSERT_TRUE(m_receiver.WaitForFrames(1, 5000));
  EXPECT_EQ(ScrnPerfServerStop(), 1);
  ScrnPerfSendText("still on");
  ASSERT_TRUE(m_receiver.WaitForFrames(2, 5000)) << "one stop of two leaves it running; dropped "
                                                 << ScrnPerfServerDropped() << " connected " << ScrnPerfServerConnected();
  EXPECT_EQ(ScrnPerfServerStop(), 1);
  EXPECT_TRUE(m_receiver.WaitForPeerGone(5000));
  EXPECT_EQ(m_receiver.Peers().size(), 1u);
  EXPECT_EQ(ScrnPerfServerStop(), 1) << "a stop too many changes nothing";
}

TEST_F(ScrnPerfServerTest, AFailedConnectEndsTheThreadSilently) {
  ASSERT_TRUE(m_receiver.Start());
  uint16_t port = m_receiver.Port();
  m_receiver.Stop();   // nobody listens there now
  Point("127.0.0.1:" + std::to_string(port));
  ASSERT_EQ(ScrnPerfServerStart(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  uint32_t dropped = ScrnPerfServerDropped();
  ScrnPerfSendText("lost");
  EXPECT_EQ(ScrnPerfServerDropped(), dropped + 1);
  EXPECT_EQ(ScrnPerfServerStop(), 1);
  EXPECT_FALSE(Debugged("Exiting perf-server thread"));
  Point("256.1.2.3");   // no address: the lookup fails at once
  ASSERT_EQ(ScrnPerfServerStart(), 1);
  EXPECT_EQ(ScrnPerfServerStop(), 1);
}

}  // namespace
