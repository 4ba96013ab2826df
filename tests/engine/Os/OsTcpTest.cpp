// Socket layer: start and stop, TCP data flow on both engines, connects, listeners, in-process
// pairs, UDP, lookups, file streams, address helpers and the log. Only 127.0.0.x is used.
#include "Os/OsNet.h"
#include "Os/Linux/OsTcpInt.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YReg.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Already in network byte order, so it goes straight into sin_addr and into NETADDR comparisons.
// Neighbouring loopback addresses have to be computed before htonl, as htonl(INADDR_LOOPBACK + 1),
// because adding to this constant would change the wrong octet on a little-endian machine.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// ---- event recorder --------------------------------------------------------------------------
enum ConsumeMode { CONSUME_ALL, CONSUME_NONE, CONSUME_NONE_ONCE, CONSUME_HUNDREDS };

// Collects what the callbacks deliver, mostly on the layer's own threads, while the test thread
// waits on cv. The mutex m guards the fields. events and addrs grow together, so addrs[i] belongs
// to events[i]; chunks and conns grow only for some events and have their own indexes. The
// pointers in conns carry no reference, so a test that uses one after the closed event takes a
// reference first.
struct Recorder {
  std::mutex              m;
  std::condition_variable cv;
  std::vector<uint32_t>   events;
  std::vector<std::string> chunks;      // data of each data or read event
  std::string             consumed;     // bytes consumed, in order
  std::vector<NETADDRBLOCK> addrs;
  std::vector<NETCONN*>   conns;
  ConsumeMode             mode   = CONSUME_ALL;
  // Nonzero makes RecordEvent answer the connected event with 0, which refuses the connection. It
  // has to be set before the listener starts, since the callback reads it without the lock.
  int                     refuse = 0;

  // Runs inside the callback and copies address and data under the lock. *used is written only for
  // data events; the read, written and connected events leave it alone.
  void Add(NETCONN* conn, const NETADDRBLOCK* a, uint32_t ev, const void* data, uint32_t len, uint32_t* used) {
    std::lock_guard<std::mutex> guard(m);
    events.push_back(ev);
    addrs.push_back(*a);
    if (ev == OSNET_EVENT_CONNECTED)
      conns.push_back(conn);
    if (ev == OSNET_EVENT_DATA || ev == OSNET_EVENT_READ)
      chunks.emplace_back((const char*)data, len);
    if (ev == OSNET_EVENT_DATA) {
      // CONSUME_HUNDREDS takes whole 100-byte messages only: of 1460 bytes it takes 1400 and
      // leaves 60, and of 80 bytes it takes none. Both modes that take nothing end up at 0 here.
      uint32_t take = mode == CONSUME_ALL ? len : mode == CONSUME_HUNDREDS ? len / 100 * 100 : 0;
      // The switch comes after take was computed, so the first data event still reports 0 bytes
      // used and only the following ones consume all.
      if (mode == CONSUME_NONE_ONCE)
        mode = CONSUME_ALL;
      *used = take;
      // Only the accepted part is appended. Bytes offered again after being refused therefore show
      // up once in consumed, though they appear in several chunks.
      consumed.append((const char*)data, take);
    }
    cv.notify_all();
  }
  // Takes the lock itself, so it must not be called from a Wait predicate or while the test holds
  // m: std::mutex is not recursive and the thread would block on itself.
  size_t Count(uint32_t ev) {
    std::lock_guard<std::mutex> guard(m);
    size_t n = 0;
    for (uint32_t e : events)
      n += e == ev;
    return n;
  }
  // The predicate runs with m held and reads the fields directly through its argument. The result
  // is false if the predicate still fails after ms milliseconds. The lock is released on return,
  // so a test that looks at the vectors while events may still come has to lock again.
  template <class P> bool Wait(P pred, int ms = 5000) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(*this); });
  }
  // Satisfied by n or more events, so it doesn't prove an exact number; tests that need one
  // compare the count or the whole event list afterwards. The counting is repeated here because
  // Count would lock m a second time.
  bool WaitCount(uint32_t ev, size_t n, int ms = 5000) {
    return Wait([&](Recorder& r) {
      size_t c = 0;
      for (uint32_t e : r.events)
        c += e == ev;
      return c >= n;
    }, ms);
  }
};

int RecordEvent(NETCONN* conn, const NETADDRBLOCK* addrs, uint32_t event, uintptr_t param, const void* data,
                uint32_t length, uint32_t* consumed) {
  Recorder* r = (Recorder*)param;
  r->Add(conn, addrs, event, data, length, consumed);
  // The result is 0 only for a connected event on a recorder with refuse set. All other events
  // return 1, whatever the recorder's settings.
  return !(event == OSNET_EVENT_CONNECTED && r->refuse);
}

// Listener callbacks get the listener's parameter; in-process targets get 0, so they use this.
Recorder* g_target;
// Ignores its own parameter and forwards to RecordEvent with g_target in its place. g_target is a
// plain pointer, so a test sets it before the listen or local connect that can lead to a callback.
int RecordTarget(NETCONN* conn, const NETADDRBLOCK* addrs, uint32_t event, uintptr_t, const void* data,
                 uint32_t length, uint32_t* consumed) {
  return RecordEvent(conn, addrs, event, (uintptr_t)g_target, data, length, consumed);
}

// ---- plain sockets ---------------------------------------------------------------------------
uint16_t FreePort(int type = SOCK_STREAM) {
  int         s = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family      = AF_INET;
  a.sin_addr.s_addr = kLoopback;
  // sin_port is still 0 from the initialiser, which makes the kernel choose an unused port;
  // getsockname then reads the choice back.
  bind(s, (sockaddr*)&a, sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, (sockaddr*)&a, &len);
  // The socket is closed so that the caller can bind the port itself. From here on the number is
  // merely likely to be free, not reserved.
  close(s);
  return ntohs(a.sin_port);
}

// Connects an ordinary blocking socket that the layer knows nothing about. The caller owns the
// returned descriptor; -1 means the connect was refused or failed, and then nothing is left open.
int PlainConnect(uint16_t port, int rcvbuf = 0, uint32_t addr = kLoopback) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  // The receive buffer is set before connect because the TCP window scaling is settled in the
  // handshake. A small value lets a peer that doesn't read fill up quickly, so the layer's sends
  // stay queued.
  if (rcvbuf)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  sockaddr_in a{};
  a.sin_family      = AF_INET;
  a.sin_port        = htons(port);
  a.sin_addr.s_addr = addr;
  if (connect(s, (sockaddr*)&a, sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// Reads until at least want bytes have come, and returns what it has on end of stream, error or
// timeout. A single recv may take up to 4096 bytes, so the result can be longer than want if the
// sender sent more. The timeout applies to each recv and not to the whole call.
std::string ReadSome(int s, size_t want, int ms = 3000) {
  std::string out;
  // Splits milliseconds into seconds and microseconds: 3000 gives {3, 0} and 1500 gives {1,
  // 500000}.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[4096];
  while (out.size() < want) {
    ssize_t n = recv(s, buf, sizeof buf, 0);
    if (n <= 0)
      break;
    out.append(buf, n);
  }
  return out;
}

// Counts this process's threads by the name Linux shows in /proc/self/task/<tid>/comm. The kernel
// keeps at most 15 characters there, so a longer name would never match. A thread that ends
// between readdir and the open leaves comm empty and isn't counted, and a failed opendir gives 0.
int CountThreadsNow(const char* name) {
  int  count = 0;
  DIR* dir   = opendir("/proc/self/task");
  while (dirent* e = dir ? readdir(dir) : nullptr) {
    if (e->d_name[0] == '.')
      continue;
    std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string   comm;
    std::getline(f, comm);
    count += comm == name;
  }
  if (dir)
    closedir(dir);
  return count;
}

// ---- debugger output capture -----------------------------------------------------------------
std::mutex               g_logMutex;
std::vector<std::string> g_logLines;
// Installed as the debug output hook and may be called from several threads, hence the mutex. Each
// call adds one entry, which is the unit that Has searches.
void CaptureOutput(const char* text) {
  std::lock_guard<std::mutex> guard(g_logMutex);
  g_logLines.emplace_back(text);
}
// Captures debug output for the length of a scope. The lines live in one global vector that the
// constructor clears, so two captures must not overlap: the second would wipe the lines of the
// first, and whichever ends first would remove the hook.
struct LogCapture {
  LogCapture() {
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_logLines.clear();
    YDebugSetOutputHook(CaptureOutput);
  }
  ~LogCapture() { YDebugSetOutputHook(nullptr); }
  // Looks for text inside single entries. A phrase that was written by two separate output calls
  // is not found.
  int Has(const char* text) {
    std::lock_guard<std::mutex> guard(g_logMutex);
    for (const std::string& line : g_logLines)
      if (line.find(text) != std::string::npos)
        return 1;
    return 0;
  }
};

// Threads name themselves once they run, and linger briefly after they ended: wait for the
// expected count for a while before taking the figure.
int CountThreads(const char* name, int want) {
  // Polls up to 200 times at 5 ms, about one second, and returns the last figure even when it
  // isn't the wanted one, so the caller's EXPECT shows the real count. With want 0 it returns at
  // once if no such thread exists yet.
  int count = CountThreadsNow(name);
  for (int i = 0; i < 200 && count != want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = CountThreadsNow(name);
  }
  return count;
}

// The order here is the order of the figures in ExpectCounts: {1, 0, 1, 0, 1} means base, connect
// and engine started once, listen and winsock not at all.
const uint32_t kBits[] = {OSNET_BASE, OSNET_LISTEN, OSNET_CONNECT, OSNET_WINSOCK, OSNET_ENGINE};

void ExpectCounts(const uint32_t (&want)[5]) {
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(OsNetTestStartCount(kBits[i]), want[i]) << "bit " << kBits[i];
}

}  // namespace

// ---- start and stop --------------------------------------------------------------------------
TEST(OsTcpStart, BitsThreeThenSevenStartEachThreadOnce) {
  ASSERT_EQ(OsNetInitialize(0, 3), 1);
  ASSERT_EQ(OsNetInitialize(0, 7), 1);
  // Connect stands at 1 because only the second call asked for it, while the other four parts rose
  // with both calls. The threads below still exist once, since a higher count doesn't start
  // another one.
  ExpectCounts({2, 2, 1, 2, 2});
  EXPECT_EQ(CountThreads("OsTcp_Base", 1), 1);
  EXPECT_EQ(CountThreads("OsTcp_UdpPump", 1), 1);
  EXPECT_EQ(CountThreads("OsTcp_Listen", 0), 0);
  // Giving back the first call's bits lowers the four parts it had raised, from 2 to 1, and leaves
  // connect at 1. The manager must survive this, and only the second destroy, with the second
  // call's bits, may take it down.
  OsNetDestroy(3);
  EXPECT_NE(OsNetTestManager(), nullptr);
  ExpectCounts({1, 1, 1, 1, 1});
  OsNetDestroy(7);
  EXPECT_EQ(OsNetTestManager(), nullptr);
  ExpectCounts({0, 0, 0, 0, 0});
  EXPECT_EQ(CountThreads("OsTcp_Base", 0), 0);
  EXPECT_EQ(CountThreads("OsTcp_UdpPump", 0), 0);
}

TEST(OsTcpStart, ConnectAloneBringsUpBaseAndEngineOnly) {
  ASSERT_EQ(OsNetInitialize(0, OSNET_CONNECT), 1);
  // Connect pulls in base and engine by itself. Listen and winsock stay at 0, and with them the
  // UDP pump thread is absent.
  ExpectCounts({1, 0, 1, 0, 1});
  EXPECT_EQ(CountThreads("OsTcp_UdpPump", 0), 0);
  OsNetDestroy(OSNET_CONNECT);
  EXPECT_EQ(OsNetTestManager(), nullptr);
}

TEST(OsTcpStart, ListenThreadOnlyWithItsOption) {
  ASSERT_EQ(OsNetInitialize(OSNET_OPT_LISTENTHREAD, 3), 1);
  EXPECT_EQ(CountThreads("OsTcp_Listen", 1), 1);
  OsNetDestroy(3);
  EXPECT_EQ(CountThreads("OsTcp_Listen", 0), 0);
}

TEST(OsTcpStart, FailedThreadCreationLeavesCountsAsTheyWere) {
  // The rows rely on the completion engine starting two workers per online CPU. With 8 CPUs
  // workers is 16, so the failing creations are the 1st, 2nd, 17th and 18th, which covers both the
  // workers and the threads created around them. The rows with OSNET_OPT_NOPORT need only small
  // numbers because that engine starts fewer threads.
  uint32_t cpus    = (uint32_t)sysconf(_SC_NPROCESSORS_ONLN);
  uint32_t workers = 2 * (cpus ? cpus : 1);
  struct Row { uint32_t options; uint32_t failAt; } rows[] = {
    {0, 1}, {0, 2}, {0, workers + 1}, {0, workers + 2},
    {OSNET_OPT_NOPORT, 1}, {OSNET_OPT_NOPORT, 2}, {OSNET_OPT_NOPORT, 3},
    {OSNET_OPT_LISTENTHREAD | OSNET_OPT_NOPORT, 3},
  };
  for (const Row& row : rows) {
    OsNetTestFailThreadCreate(row.failAt);
    EXPECT_EQ(OsNetInitialize(row.options, 3), 0) << row.options << " at " << row.failAt;
    // Zero turns the injected failure off. Without it a number not yet reached could strike a
    // later start in another row or test.
    OsNetTestFailThreadCreate(0);
    ExpectCounts({0, 0, 0, 0, 0});
    EXPECT_EQ(OsNetTestManager(), nullptr);
  }
  // A failure while the layer is already up changes nothing either.
  ASSERT_EQ(OsNetInitialize(0, OSNET_CONNECT), 1);
  // Base and engine are already running for connect, so the first thread created now belongs to
  // what listen adds. Its failure has to undo the raised counts of the shared parts as well, back
  // to {1, 0, 1, 0, 1}.
  OsNetTestFailThreadCreate(1);
  EXPECT_EQ(OsNetInitialize(0, OSNET_LISTEN), 0);
  OsNetTestFailThreadCreate(0);
  ExpectCounts({1, 0, 1, 0, 1});
  OsNetDestroy(OSNET_CONNECT);
  EXPECT_EQ(OsNetTestManager(), nullptr);
}

TEST(OsTcpStart, PumpWhileDownSleeps) {
  auto start = Clock::now();
  // With no layer there is nothing to wait on, yet a caller's pump loop must not spin, so the call
  // has to last about its argument. The 45 ms bound leaves a little room for timer rounding.
  OsNetPump(50);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_GE(ms, 45);
  EXPECT_LT(ms, 1000);
}

TEST(OsTcpStart, StopEndsEveryBlockedWorkerInBoundedTime) {
  ASSERT_EQ(OsNetInitialize(0, 7), 1);
  EXPECT_GE(OsNetTestWorkerCount(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));   // all blocked in the wait
  auto start = Clock::now();
  OsNetDestroy(7);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(OsNetTestManager(), nullptr);
}

TEST(OsTcpStart, PumpOptionDeliversOnlyOnThePumpingThread) {
  ASSERT_EQ(OsNetInitialize(OSNET_OPT_PUMP, 7), 1);
  EXPECT_EQ(OsNetTestWorkerCount(), 0u);
  Recorder server;
  uint16_t port = FreePort();
  ASSERT_EQ(OsNetListen(port, RecordEvent, (uintptr_t)&server), 1);
  // The kernel completes the handshake and holds the four bytes without any help from the layer.
  // Connect and send therefore succeed although nothing has been pumped yet, and the count 200 ms
  // later must still be 0.
  int peer = PlainConnect(port);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(send(peer, "ping", 4, 0), 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(server.Count(OSNET_EVENT_CONNECTED), 0u);
  // Pumps at most 40 times with 50 ms each, about two seconds, and stops as soon as the data event
  // has been recorded.
  for (int i = 0; i < 40 && server.Count(OSNET_EVENT_DATA) == 0; ++i)
    OsNetPump(50);
  EXPECT_EQ(server.Count(OSNET_EVENT_CONNECTED), 1u);
  ASSERT_EQ(server.Count(OSNET_EVENT_DATA), 1u);
  // chunks is read without the lock, because in this mode events come only from inside OsNetPump
  // on this very thread.
  EXPECT_EQ(server.chunks[0], "ping");
  close(peer);
  OsNetDestroy(7);
}

// ---- TCP on both engines ---------------------------------------------------------------------
class OsTcpEngineTest : public ::testing::TestWithParam<uint32_t> {
protected:
  void SetUp() override {
    // The test parameter is passed as the start options, so each TEST_P body runs once per engine
    // with a fresh layer and a freshly chosen port.
    ASSERT_EQ(OsNetInitialize(GetParam(), 7), 1);
    m_port = FreePort();
  }
  void TearDown() override {
    // gtest calls TearDown also after a failed ASSERT in the body, so a fake clock never leaks
    // into the next test. The recorders are members and are destroyed only after the destroy below
    // has delivered its last closed events.
    OsNetTestSetClock(nullptr);
    OsNetDestroy(7);
  }
  // Accepts one plain client; returns the layer's end.
  NETCONN* AcceptPeer(Recorder& server, int* peer, int rcvbuf = 0) {
    // Uses EXPECT throughout, since the fatal ASSERT macros need a function that returns void.
    // Callers check the result for null instead.
    EXPECT_EQ(OsNetListen(m_port, RecordEvent, (uintptr_t)&server), 1);
    *peer = PlainConnect(m_port, rcvbuf);
    EXPECT_GE(*peer, 0);
    EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CONNECTED, 1));
    std::lock_guard<std::mutex> guard(server.m);
    // The added reference keeps the connection usable after its closed event, and the caller has
    // to release it. conns[0] is the first connection the recorder ever saw, so a test that
    // accepts several peers uses a new recorder for each.
    return server.conns.empty() ? nullptr : OsNetConnAddRef(server.conns[0]);
  }
  // Recorders live until the layer is down, since its stop still delivers closed events.
  Recorder& R() {
    // Each recorder is allocated on its own because its address is handed out as the callback
    // parameter. Growing a vector of plain Recorder objects would move them away from under the
    // callbacks.
    m_recorders.push_back(std::make_unique<Recorder>());
    return *m_recorders.back();
  }
  uint16_t m_port = 0;
  std::vector<std::unique_ptr<Recorder>> m_recorders;
};

INSTANTIATE_TEST_SUITE_P(Engines, OsTcpEngineTest, ::testing::Values(0u, OSNET_OPT_NOPORT),
                         [](const auto& info) { return info.param ? std::string("Readiness") : std::string("Completion"); });

TEST_P(OsTcpEngineTest, RefusedConnectedIsClosedNextWithoutData) {
  Recorder& server = R();
  server.refuse = 1;
  ASSERT_EQ(OsNetListen(m_port, RecordEvent, (uintptr_t)&server), 1);
  int peer = PlainConnect(m_port);
  ASSERT_GE(peer, 0);
  send(peer, "data", 4, 0);
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
  // Gives a wrongly delivered data event time to arrive. The comparison below is on the whole
  // list, so any extra event, before or after the close, fails the test.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::lock_guard<std::mutex> guard(server.m);
  EXPECT_EQ(server.events, (std::vector<uint32_t>{OSNET_EVENT_CONNECTED, OSNET_EVENT_CLOSED}));
  close(peer);
}

TEST_P(OsTcpEngineTest, UnconsumedBytesComeBackWithTheNextArrival) {
  Recorder& server = R();
  server.mode   = CONSUME_NONE_ONCE;
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer);
  ASSERT_NE(conn, nullptr);
  send(peer, "0123456789", 10, 0);
  // Waiting for the first data event keeps the two sends from being read as one chunk. The
  // recorder took 0 of the 10 bytes, so the next event must hold 10 + 5 = 15 bytes with the old
  // ones in front.
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_DATA, 1));
  send(peer, "abcde", 5, 0);
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_DATA, 2));
  {
    std::lock_guard<std::mutex> guard(server.m);
    EXPECT_EQ(server.chunks[0], "0123456789");
    EXPECT_EQ(server.chunks[1], "0123456789abcde");
    EXPECT_EQ(server.consumed, "0123456789abcde");
  }
  OsNetConnRelease(conn);
  close(peer);
}

// A burst far larger than the input buffer, closed by the peer at once: every event holds at most
// 1460 bytes, starting with the unconsumed tail of the one before, whole messages are consumed
// once each, in order, and the close comes after the last of them.
TEST_P(OsTcpEngineTest, BurstIsDeliveredThroughTheInputBufferInOrder) {
  Recorder& server = R();
  server.mode   = CONSUME_HUNDREDS;
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer);
  ASSERT_NE(conn, nullptr);
  std::string all;
  for (int i = 0; i < 600; ++i) {
    char msg[101];
    // Each message is its five-digit index followed by 95 zeros, exactly 100 characters; the 101st
    // byte of msg only holds the terminator. A lost, repeated or swapped message therefore changes
    // the text that consumed is compared with.
    snprintf(msg, sizeof msg, "%05d%095d", i, 0);
    all.append(msg, 100);
  }
  ASSERT_EQ(send(peer, all.data(), all.size(), 0), (ssize_t)all.size());
  close(peer);
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
  std::lock_guard<std::mutex> guard(server.m);
  EXPECT_EQ(server.consumed, all);
  EXPECT_EQ(server.events.back(), OSNET_EVENT_CLOSED);
  for (size_t i = 0; i < server.chunks.size(); ++i) {
    EXPECT_LE(server.chunks[i].size(), OSNET_BUFFER_BYTES);
    // The tail follows from the consume rule: a chunk of 1460 bytes leaves 60, which must open the
    // next chunk. A chunk below 100 bytes is not consumed at all, and size % 100 then correctly
    // gives its full length.
    size_t tail = i ? server.chunks[i - 1].size() % 100 : 0;   // the unconsumed tail comes first
    if (tail) {
      const std::string& before = server.chunks[i - 1];
      EXPECT_EQ(server.chunks[i].compare(0, tail, before, before.size() - tail), 0);
    }
  }
  OsNetConnRelease(conn);
}

TEST_P(OsTcpEngineTest, FullBufferWithNothingConsumedCloses) {
  Recorder& server = R();
  server.mode   = CONSUME_NONE;
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer);
  ASSERT_NE(conn, nullptr);
  // Exactly as much as the input buffer holds. With nothing consumed no room is left for another
  // read, so the connection could never make progress and has to be closed. It makes no difference
  // whether the block arrives in one piece or several, as this mode keeps refusing.
  std::string block(OSNET_BUFFER_BYTES, 'x');
  ASSERT_EQ(send(peer, block.data(), block.size(), 0), (ssize_t)block.size());
  EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
  EXPECT_EQ(OsNetConnIsClosed(conn), 1);
  OsNetConnRelease(conn);
  close(peer);
}

TEST_P(OsTcpEngineTest, SendReachesThePeer) {
  Recorder& server = R();
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer);
  ASSERT_NE(conn, nullptr);
  // The pattern i * 7 runs through all 256 byte values before repeating, zero included, so a send
  // that stopped at a zero byte would be noticed. The two halves of 150000 bytes are sent back to
  // back and have to come out joined in order.
  std::string big(300000, 0);
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = (char)(i * 7);
  OsNetSend(conn, big.data(), (uint32_t)big.size() / 2);
  OsNetSend(conn, big.data() + big.size() / 2, (uint32_t)(big.size() - big.size() / 2));
  EXPECT_EQ(ReadSome(peer, big.size()), big);
  OsNetConnRelease(conn);
  close(peer);
}

TEST_P(OsTcpEngineTest, PeerResetClosesSilentlyAndRaisesNoSignal) {
  LogCapture log;
  // Two rounds on one port: AcceptPeer listens again with a new recorder, which replaces the
  // callback of the first round.
  for (int reset : {1, 0}) {
    Recorder& server = R();
    int      peer = -1;
    NETCONN* conn = AcceptPeer(server, &peer);
    ASSERT_NE(conn, nullptr);
    if (reset) {
      // Linger on with zero seconds makes close send a reset at once. In the second round the peer
      // closes normally, and the reset comes only as the answer to data sent afterwards.
      linger l{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string chunk(20000, 'y');
    // The send after which the layer notices the reset isn't fixed, so it keeps sending for up to
    // 200 tries. A SIGPIPE raised by one of these writes would end the whole test process, and
    // that is how the signal part of this test would fail.
    for (int i = 0; i < 200 && !OsNetConnIsClosed(conn); ++i) {
      OsNetSend(conn, chunk.data(), (uint32_t)chunk.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
    OsNetConnRelease(conn);
  }
  EXPECT_FALSE(log.Has("Send failed"));
}

TEST_P(OsTcpEngineTest, SendWaitWithNoTimeWhileQueuedTimesOut) {
  Recorder& server = R();
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer, 4096);
  ASSERT_NE(conn, nullptr);
  // Small buffers on both ends and a peer that never reads: the 4 MiB below can't fit into the
  // kernel's buffers, so part of it stays queued in the layer.
  OsNetSetBufferSize(conn, 4096);
  std::string big(4 << 20, 'z');
  OsNetSend(conn, big.data(), (uint32_t)big.size());
  // Starts at 99 so that the check for 0 proves the call wrote the value itself.
  uint32_t sent = 99;
  EXPECT_EQ(OsNetSendWait(conn, "x", 1, &sent, 0), OSNET_SENDWAIT_TIMEOUT);
  EXPECT_EQ(sent, 0u);
  OsNetConnClose(conn);
  // Three different answers are expected: a queue that stays blocked gives the timeout, a closed
  // connection gives closed even with time left, and a null connection gives failed.
  EXPECT_EQ(OsNetSendWait(conn, "x", 1, &sent, 100), OSNET_SENDWAIT_CLOSED);
  EXPECT_EQ(OsNetSendWait(nullptr, "x", 1, &sent, 100), OSNET_SENDWAIT_FAILED);
  OsNetConnRelease(conn);
  close(peer);
}

TEST_P(OsTcpEngineTest, SendWaitDeliversEverything) {
  Recorder& server = R();
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer);
  ASSERT_NE(conn, nullptr);
  uint32_t sent = 0;
  EXPECT_EQ(OsNetSendWait(conn, "hello", 5, &sent, 1000), OSNET_SENDWAIT_SENT);
  EXPECT_EQ(sent, 5u);
  EXPECT_EQ(ReadSome(peer, 5), "hello");
  OsNetConnRelease(conn);
  close(peer);
}

namespace {
// Atomic because the layer may ask for the time on its own threads while the test moves it. The
// unit is milliseconds.
std::atomic<uint32_t> g_fakeNow{1000};
uint32_t FakeClock() { return g_fakeNow.load(); }
}  // namespace

TEST_P(OsTcpEngineTest, StalledPeerIsClosedAtTheNextSend) {
  g_fakeNow = 1000;
  // The fake clock has to be in place before the connection is accepted. Otherwise its start time
  // would come from the real clock and the ages reckoned below would mean nothing.
  OsNetTestSetClock(FakeClock);
  Recorder& server = R();
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer, 4096);
  ASSERT_NE(conn, nullptr);
  OsNetSetBufferSize(conn, 4096);
  std::string big(4 << 20, 's');
  OsNetSend(conn, big.data(), (uint32_t)big.size());   // queued at tick 1000
  // The connection is 500000 ms old here, as is its oldest queued record, and the send must not
  // close it. The next step moves both past 600000 ms, and the close is then seen right after the
  // send call, without any timer.
  g_fakeNow = 1000 + 500000;                           // young connection: kept
  OsNetSend(conn, "a", 1);
  EXPECT_EQ(OsNetConnIsClosed(conn), 0);
  g_fakeNow = 1000 + 600001 + 1;                       // old, oldest record 600002 ms
  OsNetSend(conn, "b", 1);
  EXPECT_EQ(OsNetConnIsClosed(conn), 1);
  EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
  OsNetConnRelease(conn);
  close(peer);
}

TEST_P(OsTcpEngineTest, ConnectToClosedPortFailsWithTheTarget) {
  Recorder& client = R();
  // m_port was free a moment ago and nothing listens on it, so the kernel refuses the connect.
  // There must be just the one failed event, without a connected event before it, and its peer
  // address names the target that was tried.
  OsNetConnectAsync(kLoopback, m_port, RecordEvent, (uintptr_t)&client, nullptr, 0);
  ASSERT_TRUE(client.WaitCount(OSNET_EVENT_FAILED, 1));
  std::lock_guard<std::mutex> guard(client.m);
  EXPECT_EQ(client.events.size(), 1u);
  EXPECT_EQ(client.addrs[0].peer.addr, kLoopback);
  EXPECT_EQ(ntohs(client.addrs[0].peer.port), m_port);
  EXPECT_EQ(client.addrs[0].peer.family, AF_INET);
}

TEST_P(OsTcpEngineTest, ConnectWithInitialDataReachesTheListener) {
  Recorder& server = R();
  Recorder& client = R();
  ASSERT_EQ(OsNetListen(m_port, RecordEvent, (uintptr_t)&server), 1);
  OsNetConnectAsync(kLoopback, m_port, RecordEvent, (uintptr_t)&client, "hi", 2);
  ASSERT_TRUE(client.WaitCount(OSNET_EVENT_CONNECTED, 1));
  // Waiting for the server's data before sending more keeps "hi" in a chunk of its own, which the
  // check on chunks[0] needs.
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_DATA, 1));
  NETCONN* conn;
  {
    std::lock_guard<std::mutex> guard(client.m);
    EXPECT_EQ(ntohs(client.addrs[0].peer.port), m_port);
    EXPECT_EQ(client.addrs[0].peer.addr, kLoopback);
    conn = client.conns[0];
  }
  EXPECT_EQ(server.chunks[0], "hi");
  OsNetSend(conn, "more", 4);
  // Waits on the joined bytes and not on an event count, since TCP may deliver "more" in several
  // pieces.
  ASSERT_TRUE(server.Wait([](Recorder& r) { return r.consumed == "himore"; }));
  OsNetConnClose(conn);
  EXPECT_TRUE(client.WaitCount(OSNET_EVENT_CLOSED, 1));
  EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
}

namespace {
std::atomic<int> g_mismatch{0};
std::atomic<int> g_dataEvents{0};
// Expects parameter 1, as CallbackTwo expects 2. If the layer read callback and parameter
// separately while another thread changes them, one function would see the other's number and
// g_mismatch would rise.
int CallbackOne(NETCONN*, const NETADDRBLOCK*, uint32_t event, uintptr_t param, const void*, uint32_t length,
                uint32_t* consumed) {
  if (event == OSNET_EVENT_DATA) {
    g_mismatch += param != 1;
    ++g_dataEvents;
    *consumed = length;
  }
  return 1;
}
int CallbackTwo(NETCONN*, const NETADDRBLOCK*, uint32_t event, uintptr_t param, const void*, uint32_t length,
                uint32_t* consumed) {
  if (event == OSNET_EVENT_DATA) {
    g_mismatch += param != 2;
    ++g_dataEvents;
    *consumed = length;
  }
  return 1;
}
}  // namespace

TEST_P(OsTcpEngineTest, CallbackAndParamChangeTogetherUnderDataEvents) {
  Recorder& server = R();
  int      peer = -1;
  NETCONN* conn = AcceptPeer(server, &peer);
  ASSERT_NE(conn, nullptr);
  g_mismatch   = 0;
  g_dataEvents = 0;
  OsNetConnSetCallbackParam(conn, CallbackOne, 1);
  std::atomic<int> stop{0};
  std::thread flipper([&] {
    for (int i = 0; !stop; ++i)
      if (i & 1)
        OsNetConnSetCallbackParam(conn, CallbackOne, 1);
      else
        OsNetConnSetCallbackParam(conn, CallbackTwo, 2);
  });
  // Sends single bytes for at most half a second or 20000 rounds. The short pause in every 64th
  // round lets the layer catch up, so the bytes arrive as many data events and not as a few large
  // ones.
  auto end = Clock::now() + std::chrono::milliseconds(500);
  for (int i = 0; i < 20000 && Clock::now() < end; ++i) {
    send(peer, "x", 1, 0);
    if (i % 64 == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = 1;
  flipper.join();
  // Guards against an empty success: without data events there could be no mismatch either.
  EXPECT_GT(g_dataEvents.load(), 10);
  EXPECT_EQ(g_mismatch.load(), 0);
  // The recorder goes back in before the peer closes, because the two counting callbacks ignore
  // the closed event that the last line waits for.
  OsNetConnSetCallbackParam(conn, RecordEvent, (uintptr_t)&server);
  OsNetConnRelease(conn);
  close(peer);
  EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
}

TEST_P(OsTcpEngineTest, SecondListenKeepsOneSocketAndTheNewCallback) {
  Recorder& first = R();
  Recorder& second = R();
  ASSERT_EQ(OsNetListen(m_port, RecordEvent, (uintptr_t)&first), 1);
  ASSERT_EQ(OsNetListen(m_port, RecordEvent, (uintptr_t)&second), 1);
  EXPECT_EQ(OsNetTestListenerSockets(m_port), 1u);
  // A null callback is rejected and must leave the existing listener alone. The connect below
  // still has to reach the second recorder.
  EXPECT_EQ(OsNetListen(m_port, nullptr, 0), 0);
  int peer = PlainConnect(m_port);
  ASSERT_TRUE(second.WaitCount(OSNET_EVENT_CONNECTED, 1));
  EXPECT_EQ(first.Count(OSNET_EVENT_CONNECTED), 0u);
  close(peer);
}

TEST_P(OsTcpEngineTest, ListenEnableOffAcceptsNothingUntilOnAgain) {
  Recorder& server = R();
  ASSERT_EQ(OsNetListen(m_port, RecordEvent, (uintptr_t)&server), 1);
  int completion = GetParam() == 0;
  // Polls for up to two seconds, since slots are armed and withdrawn asynchronously, and returns
  // the final figure for the EXPECT. It is used only for the completion engine, which accepts
  // through these slots.
  auto waitArmed = [&](uint32_t want) {
    auto end = Clock::now() + std::chrono::seconds(2);
    while (OsNetTestArmedSlots(m_port) != want && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return OsNetTestArmedSlots(m_port);
  };
  if (completion) {
    EXPECT_EQ(waitArmed(TCP_ACCEPT_SLOTS), TCP_ACCEPT_SLOTS);
  }
  OsNetListenEnable(m_port, 0);
  if (completion) {
    EXPECT_EQ(waitArmed(0), 0u);
  }
  int peer = PlainConnect(m_port);   // completes in the kernel's backlog
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(server.Count(OSNET_EVENT_CONNECTED), 0u);
  // No new connect is made: the peer still waiting in the backlog has to be accepted as soon as
  // the port is enabled again.
  OsNetListenEnable(m_port, 1);
  EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CONNECTED, 1));
  if (completion) {
    EXPECT_EQ(waitArmed(TCP_ACCEPT_SLOTS), TCP_ACCEPT_SLOTS);
  }
  close(peer);
}

TEST_P(OsTcpEngineTest, InProcessConnectWithInitialData) {
  Recorder& target = R();
  Recorder& source = R();
  g_target = &target;
  ASSERT_EQ(OsNetListen(m_port, RecordTarget, 0), 1);
  // Address 0 asks for an in-process pair: the request is matched with the callback listening on
  // that port, and no socket is involved. The family of 0 checked further down is how such a
  // connection shows itself.
  OsNetConnectAsync(0, m_port, RecordEvent, (uintptr_t)&source, "abc", 3);
  ASSERT_TRUE(target.WaitCount(OSNET_EVENT_DATA, 1));
  ASSERT_TRUE(source.WaitCount(OSNET_EVENT_CONNECTED, 1));
  {
    std::lock_guard<std::mutex> guard(target.m);
    EXPECT_EQ(target.events[0], OSNET_EVENT_CONNECTED);
    EXPECT_EQ(target.chunks[0], "abc");
  }
  NETADDRBLOCK addrs;
  OsNetConnGetAddress(source.conns[0], &addrs);
  EXPECT_EQ(addrs.peer.family, 0);
  OsNetSend(source.conns[0], "def", 3);
  ASSERT_TRUE(target.Wait([](Recorder& r) { return r.consumed == "abcdef"; }));
  OsNetConnClose(source.conns[0]);
  EXPECT_TRUE(source.WaitCount(OSNET_EVENT_CLOSED, 1));
  EXPECT_TRUE(target.WaitCount(OSNET_EVENT_CLOSED, 1));
}

TEST_P(OsTcpEngineTest, InProcessConnectWithoutListenerFails) {
  Recorder& source = R();
  OsNetConnectAsync(0, m_port, RecordEvent, (uintptr_t)&source, nullptr, 0);
  ASSERT_TRUE(source.WaitCount(OSNET_EVENT_FAILED, 1));
  std::lock_guard<std::mutex> guard(source.m);
  NETADDRBLOCK zero{};
  // A failed in-process connect reports an address block of all zeros, unlike the TCP case, where
  // the block names the target.
  EXPECT_EQ(memcmp(&source.addrs[0], &zero, sizeof zero), 0);
  EXPECT_TRUE(source.conns.empty());
}

TEST_P(OsTcpEngineTest, InProcessWholeMessagesArriveOnceInOrder) {
  Recorder& target = R();
  Recorder& source = R();
  target.mode = CONSUME_HUNDREDS;
  g_target    = &target;
  OsNetConnectLocal(RecordEvent, RecordTarget, (uintptr_t)&source, nullptr, 0);
  ASSERT_TRUE(source.WaitCount(OSNET_EVENT_CONNECTED, 1));
  std::string all;
  for (int i = 0; i < 30; ++i) {
    char msg[101];
    snprintf(msg, sizeof msg, "%03d%097d", i, 0);
    all.append(msg, 100);
  }
  // Pieces of 130 bytes are deliberately out of step with the 100-byte messages. The 3000 bytes go
  // out as 23 full pieces and one of 10, so most messages are split across two sends and the
  // target keeps getting unconsumed tails back.
  for (size_t at = 0; at < all.size(); at += 130)
    OsNetSend(source.conns[0], all.data() + at, (uint32_t)std::min<size_t>(130, all.size() - at));
  ASSERT_TRUE(target.Wait([&](Recorder& r) { return r.consumed.size() >= all.size(); }));
  EXPECT_EQ(target.consumed, all);
  OsNetConnClose(source.conns[0]);
  EXPECT_TRUE(target.WaitCount(OSNET_EVENT_CLOSED, 1));
}

TEST_P(OsTcpEngineTest, FileStreamWritesThenReadsBack) {
  TempDir  dir;
  Recorder& stream = R();
  OsNetFileOpen(dir.File("stream.bin").c_str(), RecordEvent, (uintptr_t)&stream, 0);
  ASSERT_TRUE(stream.WaitCount(OSNET_EVENT_CONNECTED, 1));
  NETCONN* conn = OsNetConnAddRef(stream.conns[0]);   // used after its closed event
  // Written events come in queue order, one at a time, even when the completions of the writes
  // are taken by different workers.
  const uint32_t kWrites = 200;
  // Filled completely before the first write, because appending can move the string's storage and
  // the writes are given pointers into it.
  std::string    text;
  for (uint32_t i = 0; i < kWrites; ++i)
    text += (char)('a' + i % 26);
  for (uint32_t i = 0; i < kWrites; ++i)
    EXPECT_EQ(OsNetFileWrite(conn, text.data() + i, i, 0, 1, i + 1), 1);
  // Write i puts one byte at offset i under tag i + 1. Offset and tag differ by one, so a block
  // that mixed them up would be noticed.
  ASSERT_TRUE(stream.WaitCount(OSNET_EVENT_WRITTEN, kWrites));
  char buffer[16] = {};
  EXPECT_EQ(OsNetFileRead(conn, buffer, 0, 0, 10, 9999), 1);
  ASSERT_TRUE(stream.WaitCount(OSNET_EVENT_READ, 1));
  {
    std::lock_guard<std::mutex> guard(stream.m);
    for (uint32_t i = 0; i < kWrites; ++i) {
      // File events pass a NETFILEBLOCK where socket events pass addresses, so the recorded block
      // is read through a cast. Entry 0 is the connected event, which puts written event i at 1 +
      // i and the read event at 1 + kWrites.
      const NETFILEBLOCK* w = (const NETFILEBLOCK*)&stream.addrs[1 + i];
      ASSERT_EQ(stream.events[1 + i], OSNET_EVENT_WRITTEN);
      ASSERT_EQ(w->tag, i + 1);
      EXPECT_EQ(w->positionLow, i);
    }
    const NETFILEBLOCK* rd = (const NETFILEBLOCK*)&stream.addrs[1 + kWrites];
    EXPECT_EQ(rd->tag, 9999u);
    EXPECT_EQ(stream.chunks[0], text.substr(0, 10));
  }
  // Writes still queued at the close: their written events (or none), then the closed event.
  EXPECT_EQ(OsNetFileWrite(conn, "again", 10, 0, 5, 4), 1);
  EXPECT_EQ(OsNetFileWrite(conn, "later", 15, 0, 5, 5), 1);
  OsNetConnClose(conn);
  ASSERT_TRUE(stream.WaitCount(OSNET_EVENT_CLOSED, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard<std::mutex> guard(stream.m);
    EXPECT_EQ(stream.events.back(), OSNET_EVENT_CLOSED);
    // The upper bound adds up as one connected, 200 written, one read, at most two more written
    // and one closed event: 205, or kWrites + 5.
    EXPECT_LE(stream.events.size(), kWrites + 5);
  }
  // A closed stream refuses new writes with 0. The call itself is allowed only because of the
  // reference taken at the start, which is released right after it.
  EXPECT_EQ(OsNetFileWrite(conn, "x", 0, 0, 1, 6), 0);
  OsNetConnRelease(conn);
  // The size comes with the connected event of a reopened stream.
  Recorder& reader = R();
  OsNetFileOpen(dir.File("stream.bin").c_str(), RecordEvent, (uintptr_t)&reader, 1);
  ASSERT_TRUE(reader.WaitCount(OSNET_EVENT_CONNECTED, 1));
  EXPECT_GE(((const NETFILEBLOCK*)&reader.addrs[0])->positionLow, 10u);
  OsNetConnClose(reader.conns[0]);
  EXPECT_TRUE(reader.WaitCount(OSNET_EVENT_CLOSED, 1));
  Recorder& missing = R();
  OsNetFileOpen(dir.File("missing.bin").c_str(), RecordEvent, (uintptr_t)&missing, 1);
  EXPECT_TRUE(missing.WaitCount(OSNET_EVENT_FAILED, 1));
}

// The connected callback closes the stream and waits until it is finished and released, so the
// layer's own work after the connected event meets a stream its worker has already ended.
int CloseInsideConnected(NETCONN* conn, const NETADDRBLOCK* addrs, uint32_t event, uintptr_t param,
                         const void* data, uint32_t length, uint32_t* consumed) {
  // Runs on the thread that delivers the connected event and holds it there. Add has released the
  // recorder's lock by the time WaitCount starts, so another thread can record the closed event
  // meanwhile.
  Recorder* r = (Recorder*)param;
  r->Add(conn, addrs, event, data, length, consumed);
  if (event == OSNET_EVENT_CONNECTED) {
    OsNetConnClose(conn);
    r->WaitCount(OSNET_EVENT_CLOSED, 1, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the worker's last release too
  }
  return 1;
}

TEST_P(OsTcpEngineTest, FileStreamFinishedDuringItsConnectedEventLeavesTheLayerWorking) {
  TempDir   dir;
  Recorder& stream = R();
  OsNetFileOpen(dir.File("early.bin").c_str(), CloseInsideConnected, (uintptr_t)&stream, 0);
  ASSERT_TRUE(stream.WaitCount(OSNET_EVENT_CLOSED, 1));
  // The base thread goes on serving requests, and the finished stream stays out of the set.
  Recorder& missing = R();
  OsNetFileOpen(dir.File("missing.bin").c_str(), RecordEvent, (uintptr_t)&missing, 1);
  EXPECT_TRUE(missing.WaitCount(OSNET_EVENT_FAILED, 1));
  // The code following the connected callback must not enter the already finished stream into the
  // file set, so the count has to be 0.
  EXPECT_EQ(OsNetTestManager()->m_sets[NETSET_FILE].count, 0);
  std::lock_guard<std::mutex> guard(stream.m);
  EXPECT_EQ(stream.events, (std::vector<uint32_t>{OSNET_EVENT_CONNECTED, OSNET_EVENT_CLOSED}));
}

// ---- a close racing a read -------------------------------------------------------------------
namespace {
// Right before the engine reads the target endpoint, another thread closes it. If that close can
// finish before the read, the freed descriptor number goes to a stranger's socket (the lowest free
// number is reused first) with bytes waiting, which the read must never hand to the endpoint.
struct CloseRace {
  std::atomic<NETCONN*> target{nullptr};
  std::atomic<int>      fired{0};
  std::atomic<int>      closed{0};
  std::thread           closer;
  int                   type = SOCK_STREAM;
  int                   stranger[2] = {-1, -1};

  // The target is stored last, after the flags have been reset, because the hook compares the
  // target first and only then looks at fired.
  void Arm(NETCONN* conn, int socketType) {
    type   = socketType;
    fired  = 0;
    closed = 0;
    target = conn;
  }
  // Removes the hook before joining, so that no new closing thread can start. The join is needed
  // before the next race too: assigning to a std::thread that is still joinable ends the process.
  void Finish() {
    OsNetTestSetReadHook(nullptr);
    if (closer.joinable())
      closer.join();
    for (int& fd : stranger)
      if (fd >= 0)
        close(fd), fd = -1;
  }
};
CloseRace g_race;

void CloseBeforeRead(NETCONN* conn) {
  // Lets other connections pass, and lets the target pass after the first time, so that one
  // closing thread is started per Arm.
  if (conn != g_race.target.load() || g_race.fired.exchange(1))
    return;
  // The close runs on its own thread since it may have to wait for the read that is about to
  // happen. Called directly from this hook, such a close would wait for the very thread it blocks.
  g_race.closer = std::thread([conn] {
    OsNetConnClose(conn);
    g_race.closed = 1;
  });
  // Waits up to 200 ms for the close to finish. If it hasn't, the close is being held back until
  // the read is over, the descriptor number can't have been reused, and no stranger is needed.
  for (int i = 0; i < 100 && !g_race.closed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (!g_race.closed)
    return;
  // The new pair takes the lowest free descriptor numbers, which include the one just closed. Its
  // type matches the endpoint's, so a read on the stale number would succeed and return the marker
  // bytes.
  ASSERT_EQ(socketpair(AF_UNIX, g_race.type, 0, g_race.stranger), 0);
  send(g_race.stranger[1], "STRANGER", 8, 0);
}

void ExpectNoStrangerBytes(Recorder& r) {
  std::lock_guard<std::mutex> guard(r.m);
  for (const std::string& chunk : r.chunks)
    EXPECT_EQ(chunk.find("STRANGER"), std::string::npos) << chunk;
}
}  // namespace

TEST(OsTcpCloseRace, ReadinessReadNeverTakesAReusedDescriptor) {
  ASSERT_EQ(OsNetInitialize(OSNET_OPT_NOPORT, 7), 1);
  uint16_t port = FreePort();
  Recorder server;
  ASSERT_EQ(OsNetListen(port, RecordEvent, (uintptr_t)&server), 1);
  int peer = PlainConnect(port);
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_CONNECTED, 1));
  // Armed once the connection is known and before any data is sent, so that the first read with
  // bytes waiting is the one that gets raced.
  g_race.Arm(server.conns[0], SOCK_STREAM);
  OsNetTestSetReadHook(CloseBeforeRead);
  ASSERT_EQ(send(peer, "own", 3, 0), 3);
  EXPECT_TRUE(server.WaitCount(OSNET_EVENT_CLOSED, 1));
  g_race.Finish();
  // Shows that the hook really ran; without it the test would pass even if no read had been raced.
  EXPECT_EQ(g_race.fired.load(), 1);
  ExpectNoStrangerBytes(server);
  close(peer);
  OsNetDestroy(7);
}

TEST(OsTcpCloseRace, DatagramPumpNeverTakesAReusedDescriptor) {
  ASSERT_EQ(OsNetInitialize(0, 7), 1);
  NETADDR local;
  OsNetMakeAddress(&local, kLoopback, 0);
  Recorder udp;
  uint16_t port = FreePort(SOCK_DGRAM);
  OsNetUdpOpen(&local, port, port, RecordEvent, (uintptr_t)&udp);
  // The connected event is recorded before OsNetUdpOpen returns, so no wait is needed here.
  ASSERT_EQ(udp.conns.size(), 1u);
  g_race.Arm(udp.conns[0], SOCK_DGRAM);
  OsNetTestSetReadHook(CloseBeforeRead);
  int     tx = socket(AF_INET, SOCK_DGRAM, 0);
  NETADDR to;
  OsNetMakeAddress(&to, kLoopback, port);
  ASSERT_EQ(sendto(tx, "own", 3, 0, (const sockaddr*)&to, sizeof to), 3);
  EXPECT_TRUE(udp.WaitCount(OSNET_EVENT_CLOSED, 1));
  g_race.Finish();
  EXPECT_EQ(g_race.fired.load(), 1);
  ExpectNoStrangerBytes(udp);
  close(tx);
  OsNetDestroy(7);
}

// ---- readiness fan-out -----------------------------------------------------------------------
TEST(OsTcpReadiness, TwoHundredConnectionsServedWithinFourRounds) {
  ASSERT_EQ(OsNetInitialize(OSNET_OPT_NOPORT, 7), 1);
  uint16_t port = FreePort();
  Recorder server;
  ASSERT_EQ(OsNetListen(port, RecordEvent, (uintptr_t)&server), 1);
  std::vector<int> peers;
  for (int i = 0; i < 200; ++i)
    peers.push_back(PlainConnect(port));
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_CONNECTED, 200, 10000));
  // Lets the rounds that still deal with the accepts run out, so that maxWaitUs, reset next,
  // covers only the data phase.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  g_netSelStats.maxWaitUs = 0;
  for (int s : peers)
    ASSERT_EQ(send(s, "!", 1, 0), 1);
  // Taken after the last byte was sent, so rounds that ran during the sending loop don't count
  // against the limit.
  uint32_t rounds = g_netSelStats.rounds;
  ASSERT_TRUE(server.WaitCount(OSNET_EVENT_DATA, 200, 5000));
  // The round already waiting when the bytes went out counts as well.
  EXPECT_LE(g_netSelStats.rounds - rounds, 5u);
  EXPECT_LE(g_netSelStats.maxWaitUs.load(), 25000u);
  for (int s : peers)
    close(s);
  OsNetDestroy(7);
}

// ---- UDP -------------------------------------------------------------------------------------
namespace {
int BindUdp(uint32_t addr, uint16_t port) {
  int         s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family      = AF_INET;
  a.sin_port        = htons(port);
  a.sin_addr.s_addr = addr;
  if (bind(s, (sockaddr*)&a, sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}
}  // namespace

class OsTcpUdpTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(OsNetInitialize(0, 7), 1); }
  void TearDown() override {
    // Returns to the real resolver even when a lookup test stopped at a failed ASSERT.
    OsNetTestSetResolver(nullptr);
    OsNetDestroy(7);
  }
  Recorder& R() {
    m_recorders.push_back(std::make_unique<Recorder>());
    return *m_recorders.back();
  }
  std::vector<std::unique_ptr<Recorder>> m_recorders;
};

TEST_F(OsTcpUdpTest, BindsTheFirstFreePortOfTheRange) {
  uint16_t base  = FreePort(SOCK_DGRAM);
  int      taken = BindUdp(kLoopback, base);
  ASSERT_GE(taken, 0);
  NETADDR local;
  OsNetMakeAddress(&local, kLoopback, 0);
  Recorder& udp = R();
  // The range starts at the port that taken occupies, so the open has to step over it and settle
  // on base + 1.
  OsNetUdpOpen(&local, base, (uint16_t)(base + 2), RecordEvent, (uintptr_t)&udp);
  {
    // The pump thread may already record the next event.
    std::lock_guard<std::mutex> guard(udp.m);
    ASSERT_GE(udp.events.size(), 1u);
    ASSERT_EQ(udp.events[0], OSNET_EVENT_CONNECTED);
    EXPECT_EQ(ntohs(udp.addrs[0].local.port), base + 1);
  }
  // A datagram arrives with the sender as peer.
  NETADDR to;
  OsNetMakeAddress(&to, kLoopback, (uint16_t)(base + 1));
  sendto(taken, "dgram", 5, 0, (const sockaddr*)&to, sizeof to);
  ASSERT_TRUE(udp.WaitCount(OSNET_EVENT_DATA, 1));
  NETCONN* conn;
  {
    std::lock_guard<std::mutex> guard(udp.m);
    EXPECT_EQ(udp.chunks[0], "dgram");
    // Entry 0 of addrs is the connected event and entry 1 the datagram. The peer port is base
    // because the datagram was sent from the taken socket itself.
    EXPECT_EQ(ntohs(udp.addrs[1].peer.port), base);
    conn = udp.conns[0];
  }
  OsNetConnClose(conn);
  EXPECT_TRUE(udp.WaitCount(OSNET_EVENT_CLOSED, 1));
  // Nothing free in the range: a failure naming the local address.
  Recorder& none = R();
  // A range of one occupied port. The failure is recorded before the call returns, so it can be
  // checked without waiting.
  OsNetUdpOpen(&local, base, base, RecordEvent, (uintptr_t)&none);
  ASSERT_EQ(none.events.size(), 1u);
  EXPECT_EQ(none.events[0], OSNET_EVENT_FAILED);
  EXPECT_EQ(none.addrs[0].local.addr, kLoopback);
  close(taken);
}

TEST_F(OsTcpUdpTest, SendsToTheAddressesFromLastToFirst) {
  uint16_t port = FreePort(SOCK_DGRAM);
  int      rx[3];
  NETADDR  to[3];
  for (int i = 0; i < 3; ++i) {
    uint32_t addr = htonl(INADDR_LOOPBACK + (uint32_t)i);
    rx[i]         = BindUdp(addr, port);
    ASSERT_GE(rx[i], 0);
    int one = 1;
    // Asks the kernel to stamp each datagram. The receivers are read one after another, so only
    // these stamps can tell in which order the datagrams were sent.
    setsockopt(rx[i], SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
    OsNetMakeAddress(&to[i], addr, port);
  }
  // Receive stamps are taken on arrival only once timestamping is running: warm it up.
  int warm = socket(AF_INET, SOCK_DGRAM, 0);
  for (int i = 0; i < 3; ++i) {
    char byte;
    sendto(warm, "w", 1, 0, (const sockaddr*)&to[i], sizeof to[i]);
    // Blocks until the warm-up byte is there and removes it, so the later recvmsg sees only the
    // layer's datagram.
    recv(rx[i], &byte, 1, 0);
  }
  close(warm);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  NETADDR local;
  OsNetMakeAddress(&local, kLoopback, 0);
  Recorder& udp = R();
  OsNetUdpOpen(&local, FreePort(SOCK_DGRAM), 65535, RecordEvent, (uintptr_t)&udp);
  ASSERT_EQ(udp.conns.size(), 1u);
  OsNetUdpSend(udp.conns[0], "u", 1, 3, to);
  int64_t stamp[3];
  for (int i = 0; i < 3; ++i) {
    char    data[8], control[256];
    iovec   iov{data, sizeof data};
    msghdr  msg{};
    msg.msg_iov        = &iov;
    msg.msg_iovlen     = 1;
    msg.msg_control    = control;
    msg.msg_controllen = sizeof control;
    timeval tv{2, 0};
    setsockopt(rx[i], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ASSERT_EQ(recvmsg(rx[i], &msg, 0), 1);
    // The timestamp is the only ancillary data switched on for this socket, so the first control
    // header must be the one holding the timespec.
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    ASSERT_NE(c, nullptr);
    timespec ts;
    memcpy(&ts, CMSG_DATA(c), sizeof ts);
    stamp[i] = (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
    close(rx[i]);
  }
  // The smallest stamp belongs to the last address: to[2] was served first, then to[1], then
  // to[0].
  EXPECT_LT(stamp[2], stamp[1]);
  EXPECT_LT(stamp[1], stamp[0]);
}

// ---- lookups ---------------------------------------------------------------------------------
namespace {
std::mutex               g_resolveMutex;
std::vector<std::string> g_resolved;
// Stands in for the system resolver: writes up to max addresses in network order and returns their
// number, 0 for an unknown name. It notes each name it is asked for, under a lock because lookups
// run on other threads, so the test can check which entries were never resolved.
uint32_t FakeResolver(const char* name, uint32_t* addrs, uint32_t max) {
  std::lock_guard<std::mutex> guard(g_resolveMutex);
  g_resolved.emplace_back(name);
  if (!strcmp(name, "3d.example") && max >= 1) {
    addrs[0] = inet_addr("10.1.2.3");
    return 1;
  }
  if (!strcmp(name, "0.0.0.0") && max >= 1) {   // as getaddrinfo answers it
    addrs[0] = 0;
    return 1;
  }
  if (!strcmp(name, "zero.example") && max >= 2) {
    addrs[0] = 0;
    addrs[1] = inet_addr("10.0.0.9");
    return 2;
  }
  if (!strcmp(name, "two.example") && max >= 2) {
    addrs[0] = inet_addr("10.0.0.2");
    addrs[1] = inet_addr("10.0.0.1");
    return 2;
  }
  return 0;
}

struct LookupResult {
  std::mutex              m;
  std::condition_variable cv;
  int                     done = 0;
  std::vector<NETADDR>    addrs;
};
void LookupDone(const NETADDR* addrs, uint32_t count, uintptr_t param) {
  LookupResult* r = (LookupResult*)param;
  // Notifying with the lock held matters because the result lives on the waiting test's stack: the
  // waiter can't return and destroy cv before notify_all has ended.
  std::lock_guard<std::mutex> guard(r->m);
  r->addrs.assign(addrs, addrs + count);
  r->done = 1;
  r->cv.notify_all();
}
}  // namespace

TEST_F(OsTcpUdpTest, LookupThroughAnInjectedResolver) {
  OsNetTestSetResolver(FakeResolver);
  struct Row { const char* names; std::vector<std::pair<const char*, uint16_t>> want; } rows[] = {
    {"nosuch;10.0.0.5:7000", {{"10.0.0.5", 7000}}},
    {"", {}},
    {"3d.example", {{"10.1.2.3", 9100}}},
    {"two.example", {{"10.0.0.2", 9100}, {"10.0.0.1", 9100}}},
    {"nosuch", {}},
    {"0.0.0.0", {}},
    {"zero.example", {{"10.0.0.9", 9100}}},
  };
  for (const Row& row : rows) {
    LookupResult result;
    ASSERT_EQ(OsNetLookupAsync(row.names, 9100, LookupDone, (uintptr_t)&result), 1);
    std::unique_lock<std::mutex> lock(result.m);
    ASSERT_TRUE(result.cv.wait_for(lock, std::chrono::seconds(5), [&] { return result.done; })) << row.names;
    ASSERT_EQ(result.addrs.size(), row.want.size()) << row.names;
    for (size_t i = 0; i < row.want.size(); ++i) {
      EXPECT_EQ(result.addrs[i].addr, inet_addr(row.want[i].first)) << row.names;
      EXPECT_EQ(ntohs(result.addrs[i].port), row.want[i].second) << row.names;
      EXPECT_NE(result.addrs[i].addr, 0xFFFFFFFFu);
    }
  }
  std::lock_guard<std::mutex> guard(g_resolveMutex);
  for (const std::string& name : g_resolved)
    EXPECT_NE(name, "10.0.0.5:7000");   // parsed, never resolved
}

TEST(OsTcpLookup, CancelledAtListenStopCompletesWithNothing) {
  ASSERT_EQ(OsNetInitialize(0, 7), 1);
  OsNetTestSetResolver([](const char*, uint32_t*, uint32_t) -> uint32_t {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
  });
  LookupResult result;
  // Starts with one entry, so that an empty vector afterwards proves the callback ran and passed a
  // count of 0.
  result.addrs.resize(1);
  ASSERT_EQ(OsNetLookupAsync("slow.example;slower.example", 1, LookupDone, (uintptr_t)&result), 1);
  OsNetDestroy(7);
  // Read without waiting: the destroy itself has to complete the lookup before it returns,
  // although the resolver is still asleep on the first name.
  EXPECT_EQ(result.done, 1);
  EXPECT_TRUE(result.addrs.empty());
  // 400 ms covers the one 300 ms answer already under way. The second name would need another 300
  // ms, but the cancelled lookup shouldn't ask for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));   // its thread ends by itself
  OsNetTestSetResolver(nullptr);
  // The refused call must not invoke the callback either, since LookupDone would then use its null
  // parameter.
  EXPECT_EQ(OsNetLookupAsync("x", 1, LookupDone, 0), 0);            // layer down
}

// ---- helpers and log -------------------------------------------------------------------------
TEST(OsTcpAddress, HelpersTable) {
  struct Cmp { const char* a; const char* b; uint32_t code; } cmps[] = {
    {"10.0.1.1:80", "10.0.2.1:80", 1},
    {"10.1.0.1:80", "10.2.0.1:80", 2},
    {"10.0.0.1:80", "10.0.0.1:81", 3},
    {"10.0.0.1:80", "10.0.0.1:80", 0},
  };
  // The function returns 1 only for equal addresses, and the code tells what differs: in these
  // rows 1 for the third octet, 2 for the second, 3 for the port alone. code is preset to 99, so
  // the row expecting 0 shows that it is written for equal addresses too.
  for (const Cmp& c : cmps) {
    NETADDR a, b;
    ASSERT_EQ(OsNetParseAddress(c.a, 1, &a), 1);
    ASSERT_EQ(OsNetParseAddress(c.b, 1, &b), 1);
    uint32_t code = 99;
    EXPECT_EQ(OsNetCompareAddress(&a, &b, &code), c.code == 0 ? 1 : 0) << c.a << " " << c.b;
    EXPECT_EQ(code, c.code) << c.a << " " << c.b;
  }
  NETADDR a, b;
  a.family = AF_INET;
  // b starts as a copy, so the family is the only difference, and it has a code of its own.
  b        = a;
  b.family = 0;
  uint32_t code;
  OsNetCompareAddress(&a, &b, &code);
  EXPECT_EQ(code, 4u);

  struct Parse { const char* text; int ok; const char* addr; uint16_t port; } parses[] = {
    {"192.168.0.1:9100", 1, "192.168.0.1", 9100},
    {"192.168.0.1", 1, "192.168.0.1", 80},
    {"255.255.255.255", 1, "255.255.255.255", 80},
    {"0.0.0.0", 0, nullptr, 0},        // 0 would mean in-process
    {"0.0.0.0:9100", 0, nullptr, 0},
    {"3d.example", 0, nullptr, 0},
    {"1.2.3.4:notaport", 0, nullptr, 0},
    {"1234567890123456789012345678901234567890:1", 0, nullptr, 0},
  };
  for (const Parse& p : parses) {
    NETADDR out{};
    EXPECT_EQ(OsNetParseAddress(p.text, 80, &out), p.ok) << p.text;
    if (!p.ok)
      continue;
    uint16_t port = 0;
    EXPECT_EQ(OsNetGetAddress(&out, &port), inet_addr(p.addr)) << p.text;
    EXPECT_EQ(port, p.port) << p.text;
  }
  // Loopback counts as the same host as any other address, whichever side it stands on. Two
  // ordinary addresses have to be equal.
  EXPECT_EQ(OsNetIsSameHost(inet_addr("10.9.8.7"), kLoopback), 1);
  EXPECT_EQ(OsNetIsSameHost(kLoopback, inet_addr("10.9.8.7")), 1);
  EXPECT_EQ(OsNetIsSameHost(inet_addr("10.9.8.7"), inet_addr("10.9.8.7")), 1);
  EXPECT_EQ(OsNetIsSameHost(inet_addr("10.9.8.7"), inet_addr("10.9.8.6")), 0);
  char text[32];
  OsNetMakeAddress(&a, inet_addr("127.0.0.1"), 6123);
  EXPECT_STREQ(OsNetFormatAddress(&a, text, sizeof text), "127.0.0.1:6123");
  // The result is 0 although the address is filled in, so callers can't take it as a sign that
  // nothing was written.
  EXPECT_EQ(OsNetMakeBroadcastAddress(&a, 1), 0);
  EXPECT_EQ(a.addr, 0xFFFFFFFFu);
  EXPECT_EQ(OsNetNtohl(htonl(0x01020304)), 0x01020304u);
  EXPECT_EQ(OsNetConnIsClosed(nullptr), 1);
}

TEST(OsTcpLog, LineAfterFailedBindShowsItsError) {
  ASSERT_EQ(OsNetInitialize(0, 7), 1);
  uint16_t port = FreePort();
  int      s    = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family      = AF_INET;
  a.sin_port        = htons(port);
  a.sin_addr.s_addr = kLoopback;
  ASSERT_EQ(bind(s, (sockaddr*)&a, sizeof a), 0);
  // A plain listener occupies the port, so the layer's own bind on the same address has to fail.
  ASSERT_EQ(listen(s, 1), 0);
  {
    LogCapture log;
    Recorder   server;
    EXPECT_EQ(OsNetListen(port, RecordEvent, (uintptr_t)&server), 0);
    // 98 is EADDRINUSE on Linux. The line has to carry the error of the bind itself, so nothing
    // between the failure and the log call may overwrite errno.
    EXPECT_TRUE(log.Has("se[98] "));
    EXPECT_TRUE(log.Has("Bind failed 1\n"));
    EXPECT_TRUE(log.Has("OsNet: (INFO): t[0x"));
  }
  close(s);
  OsNetLogData("bytes", "\x01\x02", 2);
  OsNetDestroy(7);
}

// Listening ports and UDP sockets opened without a local address bind the address the setting
// names when the layer starts, and 127.0.0.1 without it or when it does not parse.
TEST(OsTcpBindAddress, SettingNamesTheAddressListenersAndUdpSocketsBind) {
  const uint32_t second = htonl(INADDR_LOOPBACK + 1);   // 127.0.0.2
  struct Row { const char* setting; uint32_t udpLocal; int viaFirst; int viaSecond; int logged; } rows[] = {
    {nullptr, kLoopback, 1, 0, 0},
    {"127.0.0.2", second, 0, 1, 0},
    {"0.0.0.0", 0, 1, 1, 0},
    {"not an address", kLoopback, 1, 0, 1},
  };
  for (const Row& row : rows) {
    // The setting is written or removed before the start, because the layer reads it while
    // starting. The row without a setting deletes the value so that nothing stored earlier can
    // influence it.
    if (row.setting)
      ASSERT_TRUE(YRegSaveString(OSNET_SETTING_KEY, OSNET_SETTING_LISTENADDRESS, 0, row.setting));
    else
      YRegDeleteValue(OSNET_SETTING_KEY, OSNET_SETTING_LISTENADDRESS, 0);
    const char* name = row.setting ? row.setting : "(none)";
    LogCapture  log;
    ASSERT_EQ(OsNetInitialize(0, 7), 1);
    EXPECT_EQ(log.Has("Bad address"), row.logged) << name;
    Recorder server;
    uint16_t port = FreePort();
    ASSERT_EQ(OsNetListen(port, RecordEvent, (uintptr_t)&server), 1) << name;
    for (uint32_t addr : {kLoopback, second}) {
      int expect = addr == kLoopback ? row.viaFirst : row.viaSecond;
      int peer   = PlainConnect(port, 0, addr);
      EXPECT_EQ(peer >= 0, expect != 0) << name << " via " << (addr == kLoopback ? "127.0.0.1" : "127.0.0.2");
      if (peer >= 0)
        close(peer);
    }
    Recorder udp;
    // A null local address makes the UDP socket use the configured one, which the connected event
    // then reports.
    OsNetUdpOpen(nullptr, FreePort(SOCK_DGRAM), 65535, RecordEvent, (uintptr_t)&udp);
    ASSERT_EQ(udp.conns.size(), 1u) << name;
    EXPECT_EQ(udp.addrs[0].local.addr, row.udpLocal) << name;
    OsNetDestroy(7);
  }
  // The value is stored outside the layer and would otherwise steer the listeners of later tests.
  YRegDeleteValue(OSNET_SETTING_KEY, OSNET_SETTING_LISTENADDRESS, 0);
}

TEST(OsTcpConnChecks, NullConnectionIsAFatalConnError) {
  ReportCapture capture;
  // gtest runs the statement in a child process, so the expected crash doesn't end this one.
  // OsNetSetBufferSize, by contrast, has to tolerate a null connection and just return 0.
  EXPECT_DEATH_IF_SUPPORTED(OsNetSend(nullptr, "x", 1), "");
  EXPECT_EQ(OsNetSetBufferSize(nullptr, 10), 0);
}
