/*
 * Drives a NetClient against a scripted peer on loopback, from the redirect lookup through the
 * game session to shutdown, and also fetches realm lists. Bytes written by the peer are queued on
 * the client, and handlers see them when the test thread calls DrainEvents, so most tests send
 * something, drain until a condition holds, then check state, console or reports. The fixture
 * replaces the monotonic clock with one that tests can advance, which makes pings and drain
 * budgets quick to reach. Handlers are plain functions that record into file-level variables, so a
 * test must reset those before counting.
 */
#include "Glue/CGlueMgr.h"
#include "Net/NetClient/NetClient.h"
#include "Net/NetClient/NetClientRedirect.h"
#include "Net/NetClient/QDataStore.h"
#include "Net/NetInternal.h"
#include "Os/Time.h"
#include "Source/ConsoleCapture.h"
#include "Source/Net/NetTestSupport.h"
#include "Standins/Standins.h"
#include "TestPeer.h"
#include "TestSupport.h"
#include "YErr.h"
#include "YReg.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <poll.h>
#include <time.h>
#include <vector>

using testpeer::Bytes;

namespace {

// The test clock: the system's monotonic clock plus an offset that tests advance.
std::atomic<uint64_t> s_offsetNs;
// Real time keeps running underneath the offset, so sleeps and AdvanceClock() both move this
// clock. Code that reads steady_clock directly does not see the offset.
uint64_t TestClock() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec + s_offsetNs.load();
}
// Widened before the multiplication: 30000 ms is 30000000000 ns, which does not fit in 32 bits.
// The offset is never taken back, so the clock cannot run backwards between tests.
void AdvanceClock(uint32_t ms) { s_offsetNs += (uint64_t)ms * 1000000ull; }

// Shared by all tests and never reset by the fixture; a test that checks its contents clears it
// first.
std::vector<uint32_t> s_seen;   // values the counting handler read, in order

// Counts the client's failure callbacks and then passes them on to NetClient, so the state changes
// under test still happen. Tests remember a count and wait for it to grow by one.
class TestNetClient : public NetClient {
public:
  // Points at a counter outside the object, so that it can still be read once the client is gone.
  // Null means the deletion is not counted.
  std::atomic<int>* deleted = nullptr;
  int connectFailed = 0, disconnects = 0;
  size_t seenAtDisconnect = 0;   // messages the counting handler had seen
  ~TestNetClient() override {
    if (deleted)
      ++*deleted;
  }
  void HandleConnectFailed() override {
    ++connectFailed;
    NetClient::HandleConnectFailed();
  }
  void HandleDisconnect() override {
    ++disconnects;
    // Taken before the base class runs, so it shows how many messages were handled ahead of the
    // disconnect.
    seenAtDisconnect = s_seen.size();
    NetClient::HandleDisconnect();
  }
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A port on 127.0.0.1 whose connects never complete: its listen queue is kept full, so the
// SYNs of new connects are dropped.
struct UnansweringPort {
  // Port 0 in the bind lets the system choose a free port, and getsockname() reads it back. When a
  // call fails, the constructor returns with port 0 and full false; a test must check full before
  // relying on the port.
  UnansweringPort() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family      = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len      = sizeof at;
    if (bind(m_listener, (sockaddr*)&at, sizeof at) != 0 || listen(m_listener, 0) != 0 ||
        getsockname(m_listener, (sockaddr*)&at, &len) != 0)
      return;
    // Opens connections one by one until one stays pending. A connect that becomes writable within
    // 300 ms took a place in the queue and is kept; the first that does not shows that the queue
    // is full. After eight tries without that, full stays false.
    for (int i = 0; i < 8 && !full; ++i) {
      int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(c, (sockaddr*)&at, sizeof at);
      pollfd p{c, POLLOUT, 0};
      if (poll(&p, 1, 300) == 1) {
        // The accepted connects stay open for the life of the object: closing them early could
        // free places in the queue.
        m_fillers.push_back(c);
      } else {
        full = true;
        close(c);
      }
    }
    port = ntohs(at.sin_port);
  }
  ~UnansweringPort() {
    for (int c : m_fillers)
      close(c);
    close(m_listener);
  }
  uint16_t         port = 0;
  bool             full = false;
  int              m_listener;
  std::vector<int> m_fillers;
};

// A setting of the "Network" key for the life of a test.
struct NetSetting {
  NetSetting(const char* name, uint32_t value) : m_name(name) { YRegSaveValue(OSNET_SETTING_KEY, name, 0, value); }
  ~NetSetting() { YRegDeleteValue(OSNET_SETTING_KEY, m_name, 0); }
  // Holds the pointer, not a copy, so the name must outlive the object; the tests pass constants.
  const char* m_name;
};


// Gives each test an initialized client and a peer that listens as both redirect and game server.
// The redirect reply names the peer's own game port, so a plain connect succeeds unless the test
// changes the reply or sets faults.
class NetClientTest : public testing::Test {
protected:
  void SetUp() override {
    // Installed before Initialize(), so that the client sees one clock for its whole life.
    OsTimeSetMonotonicSource(TestClock);
    CGlueMgr::SetNetworkHooks(1);   // the glue hears of lost connections, as once it has started
    ASSERT_EQ(m_client.Initialize(), 1);
    EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED);
    // Listen() yields the port it got, and 0 is treated as a failure below. Both ports are needed
    // before the redirect reply can be built.
    m_gamePort     = m_peer.Listen(testpeer::Service::Game);
    m_redirectPort = m_peer.Listen(testpeer::Service::Redirect);
    ASSERT_TRUE(m_gamePort && m_redirectPort);
    m_peer.SetRedirectReply(Text("127.0.0.1:" + std::to_string(m_gamePort)));
  }
  void TearDown() override {
    // The client goes first, while its peer, the glue hook and the test clock are still in place;
    // the standard clock is restored last.
    m_client.Shutdown();
    m_peer.Stop();
    CGlueMgr::SetNetworkHooks(0);
    OsTimeSetMonotonicSource(nullptr);
  }

  // Drains on this thread until done() or the time is up.
  bool DrainUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    // Drains before each check, so done() is looked at after at least one pass. Handlers therefore
    // run on the test thread, which is why s_seen and s_handled need no lock.
    return WaitUntil([&] {
      m_client.DrainEvents();
      return done();
    }, timeoutMs);
  }
  std::string RedirectText() { return "127.0.0.1:" + std::to_string(m_redirectPort); }
  void ConnectToPeer() {
    // Sessions are counted over the life of the peer, so the target is relative: with 2 sessions
    // from an earlier connect, this one waits for 4. The wait is needed because the client can
    // report NS_CONNECTED before the peer has registered the session.
    uint32_t sessions = m_peer.SessionCount();
    m_client.Connect(RedirectText().c_str());
    ASSERT_TRUE(DrainUntil([&] { return m_client.GetNetState() == NS_CONNECTED; }));
    // The redirect session and the game session.
    ASSERT_TRUE(m_peer.WaitForSession(sessions + 2, 2000));
  }
  // The newest session, held silent, writes after all; then a drain.
  void LetTheSilentRedirectAnswer() {
    // Clears the faults for sessions to come and then those of the newest session, which were set
    // when it was opened. The pause gives the answer time to cross the loopback before the one
    // drain that would act on it.
    m_peer.SetFaults({});
    m_peer.SelectSession(m_peer.SessionCount());
    m_peer.SetSessionFaults({});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_client.DrainEvents();
  }
  // A ping answered (or not) and its pong handled.
  void PingOnce() {
    // Moves the test clock one ping interval on, which makes a ping due at the next drain. A pong
    // with an old sequence also raises the count, so this returns for those too. With the peer's
    // responder off, the wait would fail.
    uint32_t pongs = m_client.GetPongCount();
    AdvanceClock(NETCLIENT_PING_MS);
    ASSERT_TRUE(DrainUntil([&] { return m_client.GetPongCount() > pongs; }));
  }

  TestNetClient  m_client;
  testpeer::Peer m_peer;
  uint16_t       m_gamePort = 0, m_redirectPort = 0;
};

// Messages handled since the test last set it to 0; used where the body carries no number worth
// checking.
int s_handled;
// Reads one uint32 from the body; the message id has been consumed before the handler is called. A
// body longer than four bytes is left partly unread.
int CountingHandler(void*, uint32_t, uint32_t, CDataStore* msg) {
  ++s_handled;
  uint32_t v = 0;
  msg->Get(v);
  s_seen.push_back(v);
  return 1;
}

// ---- connecting ---------------------------------------------------------------------------------------
TEST_F(NetClientTest, RedirectThenConnected) {
  ConnectToPeer();
  EXPECT_NE(m_client.GetLocalAddress(), 0u);
  m_client.SetMessageHandler(300, CountingHandler, nullptr);
  s_seen.clear();
  // The peer passes id and body separately, whereas on the client side the id is the first value
  // put into the store, as with 301 below.
  m_peer.Send(300, testpeer::Writer().U32(77).Get());
  ASSERT_TRUE(DrainUntil([] { return s_seen.size() == 1; }));
  EXPECT_EQ(s_seen[0], 77u);

  QDataStore msg;
  msg.Put(301u);
  msg.Put(5u);
  msg.Finalize();
  EXPECT_LE(m_client.Send(&msg), QORC_SEND_QUEUED);
  testpeer::Message got;
  ASSERT_TRUE(m_peer.WaitFor(301, 2000, &got));
  EXPECT_EQ(testpeer::Reader(got.body).U32(), 5u);

  // Disconnecting takes two steps: the state is NS_DISCONNECTING at once, and NS_INITIALIZED
  // follows when a drain handles the lost connection. The glue is put into GLUE_CONNECTING in
  // between, so that its return to GLUE_IDLE can be seen.
  m_client.Disconnect();
  EXPECT_EQ(m_client.GetNetState(), NS_DISCONNECTING);
  // The glue hears of the lost connection: its operation ends.
  CGlueMgr::SetState(GLUE_CONNECTING);
  ASSERT_TRUE(DrainUntil([&] { return m_client.GetNetState() == NS_INITIALIZED; }));
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  QDataStore late;
  late.Put(302u);
  late.Finalize();
  EXPECT_EQ(m_client.Send(&late), 0) << "not connected: nothing is sent";
}

// A second peer holds the fixed default port on an address derived from the process id, so test
// processes running side by side do not collide. It serves the redirect alone and sends the client
// to the fixture's game port, hence one session on it.
TEST_F(NetClientTest, HostWithoutAPortUsesTheDefaultPort) {
  testpeer::Peer alias;
  std::string    address = ProcessLoopback();
  ASSERT_EQ(alias.Listen(testpeer::Service::Redirect, NETCLIENT_DEFAULT_PORT, address.c_str()), NETCLIENT_DEFAULT_PORT);
  alias.SetRedirectReply(Text("127.0.0.1:" + std::to_string(m_gamePort)));
  m_client.Connect(address.c_str());
  ASSERT_TRUE(DrainUntil([&] { return m_client.GetNetState() == NS_CONNECTED; }));
  EXPECT_EQ(alias.SessionCount(), 1u);
}

TEST_F(NetClientTest, BadRedirectRepliesFailTheConnect) {
  std::string good = "127.0.0.1:" + std::to_string(m_gamePort);
  // The second reply is a good one padded with spaces to exactly 1025 bytes, whatever number of
  // digits the port has. The others spoil one part each, such as a port of 65536, one past the
  // largest, or a letter behind a valid port.
  const std::string replies[] = {
      "127.0.0.1", good + std::string(1025 - good.size(), ' '), "127.0.0.1:abc", "127.0.0.1:65536",
      "127.0.0.1:0", ":80", "", good + "x",
  };
  for (const std::string& reply : replies) {
    m_peer.SetRedirectReply(Text(reply));
    int failed = m_client.connectFailed;
    m_client.Connect(RedirectText().c_str());
    ASSERT_TRUE(DrainUntil([&] { return m_client.connectFailed == failed + 1; })) << reply.substr(0, 40);
    EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED) << reply.substr(0, 40);
  }
  // Leading zeros are accepted, as in 0001, but six digits, a sign or a space are not.
  const std::pair<const char*, bool> parses[] = {{"a:1", true}, {"host:65535", true}, {"h:0001", true},
                                                  {"h:123456", false}, {"h:-1", false}, {"h: 1", false}};
  for (auto [text, ok] : parses) {
    char     host[64];
    uint16_t port;
    EXPECT_EQ(NetClientRedirect::ParseReply(text, host, sizeof host, &port), ok) << text;
  }
}

// Each text would reach the redirect server if its port were read leniently (wrapped or cut).
TEST_F(NetClientTest, AddressesWithABadPortAreRefused) {
  std::string port = std::to_string(m_redirectPort);
  // With a redirect port of 40000, the first text holds 105536, which is 40000 again once cut to
  // 16 bits. The fifth holds 0400000, which gives 40000 if reading stops after six digits.
  const std::string texts[] = {
      "127.0.0.1:" + std::to_string(m_redirectPort + 65536u), "127.0.0.1:" + port + "x", "127.0.0.1: " + port,
      "127.0.0.1:+" + port, "127.0.0.1:0" + port + "0", "127.0.0.1:",
  };
  for (const std::string& text : texts) {
    ConsoleCapture console;
    int failed = m_client.connectFailed;
    m_client.Connect(text.c_str());
    ASSERT_TRUE(DrainUntil([&] { return m_client.connectFailed == failed + 1; })) << text;
    EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED) << text;
    EXPECT_TRUE(console.Contains("bad port")) << text;
  }
  // Backs up the console check: a leniently read port would have opened a session on the peer.
  EXPECT_EQ(m_peer.SessionCount(), 0u) << "no connection was made";
  const std::pair<const char*, int> ports[] = {{"1", 1}, {"65535", 65535}, {"00080", 80}, {"65536", -1},
                                               {"0", -1}, {"123456", -1}, {"", -1}, {"8 0", -1}};
  for (auto [text, value] : ports) {
    // Starts at 7 to show that a refused text leaves the output untouched.
    uint16_t parsed = 7;
    EXPECT_EQ(QorParsePort(text, &parsed), value >= 0) << text;
    EXPECT_EQ(parsed, value >= 0 ? value : 7) << text;
  }
}

TEST_F(NetClientTest, UnreachableServersEndInConnectFailed) {
  // A bound socket that does not listen refuses connects, and holding it open until the end keeps
  // another process from being given the port.
  int  closed = socket(AF_INET, SOCK_STREAM, 0);   // bound, never listening
  sockaddr_in at{};
  at.sin_family      = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(closed, (sockaddr*)&at, sizeof at), 0);
  socklen_t len = sizeof at;
  getsockname(closed, (sockaddr*)&at, &len);
  std::string closedPort = std::to_string(ntohs(at.sin_port));
  struct Case { const char* what; std::string connect; std::string reply; };
  // The first two cases fail at the redirect hop, so their reply is never used; the last two pass
  // it and fail at the game server. Names under .invalid are reserved and do not resolve.
  const Case cases[] = {
      {"redirect server refuses", "127.0.0.1:" + closedPort, ""},
      {"redirect name does not resolve", "no-such-host.invalid:1", ""},
      {"game server refuses", RedirectText(), "127.0.0.1:" + closedPort},
      {"game name does not resolve", RedirectText(), "no-such-host.invalid:9090"},
  };
  for (const Case& k : cases) {
    m_peer.SetRedirectReply(Text(k.reply));
    int failed = m_client.connectFailed;
    m_client.Connect(k.connect.c_str());
    ASSERT_TRUE(DrainUntil([&] { return m_client.connectFailed == failed + 1; }, 3000)) << k.what;
    EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED) << k.what;
  }
  close(closed);
}

TEST_F(NetClientTest, ACancelBeatsALateRedirectAnswer) {
  testpeer::Faults silent;
  silent.silent = true;
  m_peer.SetFaults(silent);
  m_client.Connect(RedirectText().c_str());
  EXPECT_EQ(m_client.GetNetState(), NS_REDIRECTING);
  // Waits until the peer holds the session, so the cancel meets a redirect that is truly under
  // way.
  ASSERT_TRUE(m_peer.WaitForSession(1, 2000));
  // Takes effect at once: the state is checked without a drain in between.
  m_client.CancelConnect();
  EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED);
  // The redirect server answers after all: the cancelled attempt ignores it.
  LetTheSilentRedirectAnswer();
  EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED);
  EXPECT_EQ(m_peer.SessionCount(), 1u) << "no game connection was made";
  ConnectToPeer();   // a fresh attempt replaces the stuck one
}

// Each case hangs at a different hop, and the first wait proves which one by its state. The
// time-out is then left to run in real time, since the test clock is not advanced.
TEST_F(NetClientTest, HopsThatNeverAnswerFailAfterTheConnectTimeout) {
  NetSetting     timeout(NETCLIENT_SETTING_CONNECTTIMEOUT, 300);
  UnansweringPort deaf;
  // If the queue had room, the connect would succeed and the second case would test nothing.
  ASSERT_TRUE(deaf.full) << "the listen queue did not fill";
  struct Case { const char* what; bool silentRedirect; std::string reply; int32_t waiting; };
  const Case cases[] = {
      {"redirect server accepts and says nothing", true, "127.0.0.1:" + std::to_string(m_gamePort), NS_REDIRECTING},
      {"game server never answers the connect", false, "127.0.0.1:" + std::to_string(deaf.port), NS_CONNECTING},
  };
  for (const Case& k : cases) {
    testpeer::Faults faults;
    faults.silent = k.silentRedirect;
    m_peer.SetFaults(faults);
    m_peer.SetRedirectReply(Text(k.reply));
    ConsoleCapture console;
    int  failed = m_client.connectFailed;
    auto start  = std::chrono::steady_clock::now();
    m_client.Connect(RedirectText().c_str());
    ASSERT_TRUE(DrainUntil([&] { return m_client.GetNetState() == k.waiting; }, 2000)) << k.what;
    ASSERT_TRUE(DrainUntil([&] { return m_client.connectFailed == failed + 1; }, 5000)) << k.what;
    // Allows 50 ms less than the 300 ms setting, so that small timing differences do not fail the
    // test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << k.what;
    EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED) << k.what;
    EXPECT_TRUE(console.Contains("did not answer within 300 ms")) << k.what;
  }
  // A redirect that answers late, after the time-out, starts nothing.
  LetTheSilentRedirectAnswer();
  EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED);
  // The last case left a reply that names the unanswering port, so a good one is needed before
  // connecting again.
  m_peer.SetRedirectReply(Text("127.0.0.1:" + std::to_string(m_gamePort)));
  ConnectToPeer();
}

// Set by the test before the handler can run, because the handler's context argument is not used
// here.
NetClient* s_replier;
// Answers with the value plus one, so 41 comes back as 42. This sends from inside a drain.
int ReplyWith301(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint32_t v = 0;
  msg->Get(v);
  QDataStore reply;
  reply.Put(301u);
  reply.Put(v + 1);
  reply.Finalize();
  s_replier->Send(&reply);
  return 1;
}

TEST_F(NetClientTest, AScenarioDrivesAnExchange) {
  ConnectToPeer();
  s_replier = &m_client;
  m_client.SetMessageHandler(300, ReplyWith301, nullptr);
  testpeer::Scenario scenario;
  scenario.Send(300, testpeer::Writer().U32(41).Get()).Expect(301).Close();
  std::string       error;
  std::atomic<bool> done{false}, ok{false};
  // Run() waits for message 301, which the client sends only while this thread drains, so the
  // scenario needs a thread of its own.
  std::thread       runner([&] {
    // Stored before done, so whoever sees done also sees the result. The error text is a plain
    // string and is read after the join.
    ok   = scenario.Run(m_peer, &error);
    done = true;
  });
  EXPECT_TRUE(DrainUntil([&] { return done.load() && m_client.GetNetState() == NS_INITIALIZED; }));
  runner.join();
  EXPECT_TRUE(ok.load()) << error;
  testpeer::Message reply;
  // The scenario has already waited for this message, so no further time is allowed.
  ASSERT_TRUE(m_peer.WaitFor(301, 0, &reply));
  EXPECT_EQ(testpeer::Reader(reply.body).U32(), 42u);
  // Nothing sends 999, so the scenario gives up after 50 ms, and its error must name the id it
  // waited for.
  EXPECT_FALSE(testpeer::Scenario().Expect(999, 50).Run(m_peer, &error));
  EXPECT_NE(error.find("999"), std::string::npos);
}

// ---- handlers and dispatch -------------------------------------------------------------------------------
int ReadOneTooMany(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint32_t a, b;
  msg->Get(a).Get(b);
  return 1;
}
// Leaves the whole body unread, which the dispatch reports as an under read when there is one.
int ReadNothing(void*, uint32_t, uint32_t, CDataStore*) { return 1; }

TEST_F(NetClientTest, HandlersAreSetOnceAndReportReadsThatMissTheEnd) {
  // This style starts the test afresh in a child process instead of only forking, which suits a
  // process with network threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ConnectToPeer();
  m_client.SetMessageHandler(59, ReadOneTooMany, nullptr);
  // The refused calls happen in the child process, so in this process id 59 keeps its first
  // handler.
  EXPECT_DEATH(m_client.SetMessageHandler(59, ReadNothing, nullptr), "m_handlers\\[msgId\\] == 0");
  EXPECT_DEATH(m_client.SetMessageHandler(NUM_MSG_TYPES, ReadNothing, nullptr), "msgId < NUM_MSG_TYPES");
  EXPECT_DEATH(m_client.SetMessageHandler(1, nullptr, nullptr), "handler");
  ConsoleCapture console;
  m_peer.Send(59, {1, 2, 3, 4, 5, 6, 7});
  ASSERT_TRUE(DrainUntil([&] { return console.Contains("Message ID"); }));
  EXPECT_EQ(console.Count("Message ID 59 over read"), 1u);
  // An id must be cleared before it can get another handler, as the first death check shows.
  m_client.ClearMessageHandler(59);
  m_client.SetMessageHandler(59, ReadNothing, nullptr);
  // The over read line would otherwise satisfy the next wait at once.
  console.Clear();
  m_peer.Send(59, {1});
  ASSERT_TRUE(DrainUntil([&] { return console.Contains("Message ID"); }));
  EXPECT_EQ(console.Count("Message ID 59 under read"), 1u);
}

// Each row: what the peer writes, then whether it closes; what the client must show.
TEST_F(NetClientTest, HostileFramesLeaveTheClientUpAndClean) {
  // Rows with end 0 must leave the connection usable; for the others the check is one disconnect
  // and a return to NS_INITIALIZED, and their console and report fields are not looked at.
  struct Row {
    const char* what;
    Bytes       bytes;
    int         end;          // 0 stay, 1 close, 2 reset
    const char* console;      // expected console line (part), or null
    const char* report;       // expected report text (part), or null
  };
  Bytes abcd = testpeer::Frame(0x41424344, {});
  // The short rows show the prefix: two bytes, high byte first, counting what follows. Lengths
  // below 4 cannot hold the id and are dropped. 0x00 0x40 announces 64 bytes but three come before
  // the close. 0x41424344 is 1094861636, and its bytes read as ABCD, which the report adds.
  const Row rows[] = {
      {"length 0", {0x00, 0x00}, 0, "Dropped a message of 0 bytes", nullptr},
      {"length 1", {0x00, 0x01, 9}, 0, "Dropped a message of 1 bytes", nullptr},
      {"length 3", {0x00, 0x03, 9, 9, 9}, 0, "Dropped a message of 3 bytes", nullptr},
      {"id 498", testpeer::Frame(498, {1}), 0, nullptr, "\"id < NUM_MSG_TYPES\", id = 498 (0x000001F2)"},
      {"id 0xFFFFFFFF", testpeer::Frame(0xFFFFFFFF, {}), 0, nullptr, "id = 4294967295 (0xFFFFFFFF)"},
      {"printable id", abcd, 0, nullptr, "id = 1094861636 (0x41424344, 'ABCD')"},
      {"no handler", testpeer::Frame(400, {1, 2}), 0, nullptr, nullptr},
      {"0x7FFFFF then close", {0xFF, 0xFF, 0xFF, 1, 2, 3}, 1, nullptr, nullptr},
      {"close mid-frame", {0x00, 0x40, 1, 2, 3}, 1, nullptr, nullptr},
      {"reset", testpeer::Frame(300, {1}), 2, nullptr, nullptr},
  };
  // Set once for all rows, since setting it again for each connection would assert; it stays in
  // place across reconnects.
  m_client.SetMessageHandler(300, CountingHandler, nullptr);
  for (const Row& r : rows) {
    if (m_client.GetNetState() != NS_CONNECTED)
      ConnectToPeer();
    // Fresh captures for each row, so that output of an earlier row cannot satisfy a later one.
    ConsoleCapture console;
    ReportCapture  reports;
    int disconnects = m_client.disconnects;
    m_peer.SendRaw(r.bytes);
    if (r.end == 1)
      m_peer.CloseSession();
    if (r.end == 2) {
      ASSERT_TRUE(m_peer.WaitForSession(m_peer.SessionCount(), 100));
      // Lets the written frame reach the client first, as a reset can discard data still on its
      // way.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      m_peer.ResetSession();
    }
    if (r.end) {
      ASSERT_TRUE(DrainUntil([&] { return m_client.disconnects == disconnects + 1; })) << r.what;
      EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED) << r.what;
      continue;
    }
    // A good message behind the bad one still arrives: the stream stays in step.
    s_handled = 0;
    // Messages are handled in order, so once this one has been counted, the bad frame before it
    // has been dealt with and the checks below need no wait of their own.
    m_peer.Send(300, testpeer::Writer().U32(1).Get());
    ASSERT_TRUE(DrainUntil([] { return s_handled == 1; })) << r.what;
    EXPECT_EQ(m_client.GetNetState(), NS_CONNECTED) << r.what;
    EXPECT_TRUE(!r.console || console.Contains(r.console)) << r.what;
    if (!r.report) {
      EXPECT_TRUE(reports.Reports().empty()) << r.what;
      continue;
    }
    ASSERT_EQ(reports.Reports().size(), 1u) << r.what;
    EXPECT_NE(reports.Reports()[0].text.find(r.report), std::string::npos) << reports.Reports()[0].text;
  }
  // An out-of-range id is reported once.
  ConnectToPeer();
  // Id 498 was reported in the table above, so the same id must now stay silent. The good message
  // behind it marks the point where it has been handled.
  ReportCapture reports;
  s_handled = 0;
  m_peer.SendRaw(testpeer::Frame(498, {}));
  m_peer.Send(300, testpeer::Writer().U32(1).Get());
  ASSERT_TRUE(DrainUntil([] { return s_handled == 1; }));
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(NetClientTest, MessagesPostedWhileDrainingArriveInOrder) {
  ConnectToPeer();
  m_client.SetMessageHandler(300, CountingHandler, nullptr);
  s_seen.clear();
  Bytes all;
  for (uint32_t i = 0; i < 10000; ++i) {
    Bytes f = testpeer::Frame(300, testpeer::Writer().U32(i).Get());
    all.insert(all.end(), f.begin(), f.end());
    // Sends 20 batches of 500, with a drain after each, so that new messages arrive while older
    // ones are being handled. The last batch goes out at i = 9999, leaving nothing unsent.
    if (i % 500 == 499) {
      m_peer.SendRaw(all);
      all.clear();
      m_client.DrainEvents();
    }
  }
  ASSERT_TRUE(DrainUntil([] { return s_seen.size() == 10000; }, 20000));
  for (uint32_t i = 0; i < 10000; ++i)
    ASSERT_EQ(s_seen[i], i);
}

TEST_F(NetClientTest, MessagesBeforeTheServerClosesAreHandledBeforeTheDisconnect) {
  ConnectToPeer();
  m_client.SetMessageHandler(300, CountingHandler, nullptr);
  s_seen.clear();
  Bytes all;
  for (uint32_t i = 0; i < 3000; ++i) {
    Bytes f = testpeer::Frame(300, testpeer::Writer().U32(i).Get());
    all.insert(all.end(), f.begin(), f.end());
  }
  m_peer.SendRaw(all);
  m_peer.CloseSession();
  ASSERT_TRUE(DrainUntil([&] { return m_client.disconnects == 1; }));
  // All 3000 messages had been handled when the disconnect was, although the close may have
  // reached the client while many were still queued.
  EXPECT_EQ(m_client.seenAtDisconnect, 3000u);
  for (uint32_t i = 0; i < 3000; ++i)
    ASSERT_EQ(s_seen[i], i);
}

TEST_F(NetClientTest, AFullQueueStopsReadingUntilTheDrainCatchesUp) {
  ConnectToPeer();
  // The limit is tiny beside the traffic: 3000 messages of 104 bytes, id included, come to 312000
  // bytes.
  m_client.SetQueueLimit(4096);
  m_client.SetMessageHandler(300, CountingHandler, nullptr);
  s_seen.clear();
  Bytes all;
  for (uint32_t i = 0; i < 3000; ++i) {
    Bytes f = testpeer::Frame(300, testpeer::Writer().U32(i).Raw(Bytes(96, 1)).Get());
    all.insert(all.end(), f.begin(), f.end());
  }
  m_peer.SendRaw(all);
  QorConnection* conn = m_client.GetServerConnection();
  // Waits without draining, because a drain would empty the queue and let reading resume.
  ASSERT_TRUE(WaitUntil([&] { return conn->IsReadPaused(); }));
  // Gives a reader that ignored the pause time to overrun the limit before it is measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LT(m_client.GetEventQueue()->QueuedBytes(), 4096u + 2 * 1024) << "reading stopped near the limit";
  ASSERT_TRUE(DrainUntil([] { return s_seen.size() == 3000; }, 20000));
  for (uint32_t i = 0; i < 3000; ++i)
    ASSERT_EQ(s_seen[i], i);
}

// Messages of nothing but their id hold more than their payload (prefix and node): the limit counts
// what they hold.
TEST_F(NetClientTest, AFloodOfTheSmallestMessagesIsCountedByWhatItHolds) {
  ConnectToPeer();
  // At four bytes of id each, 15000 messages make 60000 bytes, below the limit of 65536. Reading
  // can therefore pause only if the overhead of each message is counted as well.
  constexpr uint32_t LIMIT = 64 * 1024, COUNT = 15000;
  static_assert(COUNT * NETCLIENT_MIN_MESSAGE < LIMIT, "the payload alone stays under the limit");
  m_client.SetQueueLimit(LIMIT);
  m_client.SetMessageHandler(300, CountingHandler, nullptr);
  s_handled = 0;
  Bytes all;
  for (uint32_t i = 0; i < COUNT; ++i) {
    Bytes f = testpeer::Frame(300, {});
    all.insert(all.end(), f.begin(), f.end());
  }
  m_peer.SendRaw(all);
  QorConnection* conn = m_client.GetServerConnection();
  ASSERT_TRUE(WaitUntil([&] { return conn->IsReadPaused(); })) << "reading stops near the limit";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  uint64_t held = m_client.GetEventQueue()->QueuedBytes();
  EXPECT_GT(held, LIMIT);
  // The message that crosses the limit is still taken, so the excess is at most the cost of one.
  EXPECT_LE(held, LIMIT + NetEventQueue::Cost(NETCLIENT_MIN_MESSAGE));
  ASSERT_TRUE(DrainUntil([] { return s_handled == (int)COUNT; }, 20000));
  EXPECT_EQ(m_client.GetEventQueue()->QueuedBytes(), 0u);
  // The same connection reads again once the queue has been drained.
  EXPECT_FALSE(conn->IsReadPaused());
}

// Each message costs the handler 10 ms of the test clock.
int SlowHandler(void*, uint32_t, uint32_t, CDataStore* msg) {
  AdvanceClock(10);
  CountingHandler(nullptr, 0, 0, msg);
  // The body has padding behind its number; moving to the end keeps the dispatch from reporting an
  // under read for each message.
  msg->Seek(msg->Size());
  return 1;
}

TEST_F(NetClientTest, ADrainPassStopsAtItsBudgetAndLeavesTheRestInOrder) {
  // The budget is taken up by Initialize(), so the client is restarted with the setting in place,
  // and the setting can be deleted straight afterwards.
  m_client.Shutdown();
  ASSERT_TRUE(YRegSaveValue(OSNET_SETTING_KEY, NETCLIENT_SETTING_DRAINBUDGET, 0, 30));
  ASSERT_EQ(m_client.Initialize(), 1);
  YRegDeleteValue(OSNET_SETTING_KEY, NETCLIENT_SETTING_DRAINBUDGET, 0);
  ConnectToPeer();
  m_client.SetMessageHandler(300, SlowHandler, nullptr);
  s_seen.clear();
  // Messages large enough to be timed one by one; three of them hold less than this.
  const Bytes body(296);
  const uint64_t fourQueued = 3 * NetEventQueue::Cost(4 + 296) + 1;
  constexpr uint32_t COUNT = 50;
  for (uint32_t i = 0; i < COUNT; ++i)
    m_peer.Send(300, testpeer::Writer().U32(i).Raw(body).Get());
  NetEventQueue* queue = m_client.GetEventQueue();
  ASSERT_TRUE(WaitUntil([&] { return queue->QueuedBytes() >= fourQueued; }));
  // A single pass: each handler moves the clock by 10 ms, so after three the 30 ms are used up and
  // the rest stays for the next pass.
  m_client.DrainEvents();
  EXPECT_EQ(s_seen.size(), 3u) << "30 ms of 10 ms messages";
  EXPECT_GT(queue->QueuedBytes(), 0u) << "what is left still counts";
  // Joins behind what the pass left, so its number, 50, must come last of the 51.
  m_peer.Send(300, testpeer::Writer().U32(COUNT).Raw(body).Get());
  ASSERT_TRUE(DrainUntil([] { return s_seen.size() == COUNT + 1; }));
  for (uint32_t i = 0; i <= COUNT; ++i)
    ASSERT_EQ(s_seen[i], i);
  EXPECT_EQ(queue->QueuedBytes(), 0u);
  // Shutting down drops what a pass left.
  for (int i = 0; i < 5; ++i)
    m_peer.Send(300, testpeer::Writer().U32(0).Raw(body).Get());
  ASSERT_TRUE(WaitUntil([&] { return queue->QueuedBytes() >= fourQueued; }));
  m_client.DrainEvents();
  EXPECT_GT(queue->QueuedBytes(), 0u);
  m_client.Shutdown();
  EXPECT_FALSE(m_client.HasDispatchRefs());
  // Leaves the client initialized again, as TearDown() finds it in the other tests.
  ASSERT_EQ(m_client.Initialize(), 1);
}

// ---- drain life -----------------------------------------------------------------------------------------
TestNetClient* s_self;
// Reads its value first, so the body is fully consumed, and then shuts the client down while the
// drain that called it is still running.
int ShutdownFromHandler(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint32_t v;
  msg->Get(v);
  s_self->Shutdown();
  return 1;
}

TEST_F(NetClientTest, ShutdownInsideADrainWaitsForThePassToEnd) {
  ConnectToPeer();
  s_self = &m_client;
  m_client.SetMessageHandler(300, ShutdownFromHandler, nullptr);
  m_peer.Send(300, testpeer::Writer().U32(1).Get());
  // A second message, so that one may still be waiting in the same pass when the first handler
  // shuts the client down.
  m_peer.Send(300, testpeer::Writer().U32(2).Get());
  ASSERT_TRUE(DrainUntil([&] { return m_client.GetNetState() == NS_UNINITIALIZED; }));
  m_client.DrainEvents();   // no queue any more: nothing happens
  ASSERT_EQ(m_client.Initialize(), 1);
  ConnectToPeer();
}

TEST_F(NetClientTest, CloseDeletesTheClientOnceNothingRefersToIt) {
  std::atomic<int> deleted{0};
  // On the heap because Close() leads to the client deleting itself; the fixture's member could
  // not be used for that. It also needs its own wait loop, since DrainUntil() drains m_client.
  TestNetClient*   client = new TestNetClient;
  client->deleted = &deleted;
  ASSERT_EQ(client->Initialize(), 1);
  client->Connect(RedirectText().c_str());
  ASSERT_TRUE(WaitUntil([&] {
    client->DrainEvents();
    return client->GetNetState() == NS_CONNECTED;
  }));
  EXPECT_EQ(client->Close(), 1);
  // The client outlives Close() and is gone after this drain, so it must not be touched from here
  // on. The counter belongs to the test and stays readable.
  client->DrainEvents();
  EXPECT_EQ(deleted.load(), 1);
}

// ---- ping and statistics --------------------------------------------------------------------------------
TEST_F(NetClientTest, PingsEveryThirtySecondsAndKeepsTheNewestFifteenRoundTrips) {
  ConnectToPeer();
  m_client.DrainEvents();
  EXPECT_EQ(m_peer.Count(CMSG_PING), 0u) << "no ping before 30 s";
  PingOnce();
  testpeer::Message ping;
  ASSERT_TRUE(m_peer.WaitFor(CMSG_PING, 1000, &ping));
  // The ping body begins with the sequence number that the client is now on.
  EXPECT_EQ(testpeer::Reader(ping.body).U32(), m_client.GetPingSequence());
  // One place more than the 15 round trips kept, so that a ring holding too many would show in the
  // count.
  int32_t ring[16];
  EXPECT_EQ(m_client.GetLatencies(ring, 16), 1u);

  // An old sequence changes nothing but the console.
  float   in, out;
  int32_t before, after;
  m_client.GetNetStats(&in, &out, &before);
  ConsoleCapture console;
  // The peer now answers with a sequence one behind, which the client must print and otherwise
  // ignore.
  m_peer.SetPingResponder(true, -1);
  PingOnce();
  EXPECT_EQ(console.Count("Received pong with old sequence"), 1u);
  m_client.GetNetStats(&in, &out, &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(m_client.GetLatencies(ring, 16), 1u);

  m_peer.SetPingResponder(true, 0);
  // With the one measured earlier this makes 21 round trips, of which 15 remain.
  for (int i = 0; i < 20; ++i)
    PingOnce();
  EXPECT_EQ(m_client.GetLatencies(ring, 16), 15u);

  // A new connection starts the ring and the counters over.
  m_client.Disconnect();
  ASSERT_TRUE(DrainUntil([&] { return m_client.GetNetState() == NS_INITIALIZED; }));
  ConnectToPeer();
  EXPECT_EQ(m_client.GetLatencies(ring, 16), 0u);
  m_client.GetNetStats(&in, &out, &after);
  EXPECT_EQ(after, 0);
}

// Before the glue has started (or once it has stopped) a lost connection is reported to no one.
TEST_F(NetClientTest, ALostConnectionReachesTheGlueOnlyThroughItsHook) {
  // Undoes what SetUp() switched on, so the disconnect is handled by the client while the glue
  // keeps its state.
  CGlueMgr::SetNetworkHooks(0);
  ConnectToPeer();
  CGlueMgr::SetState(GLUE_CONNECTING);
  m_client.Disconnect();
  ASSERT_TRUE(DrainUntil([&] { return m_client.disconnects == 1; }));
  EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_CONNECTING);
  // The glue state is shared by the whole process, and nothing else in this test would reset it.
  CGlueMgr::SetState(GLUE_IDLE);
}

TEST_F(NetClientTest, AServerThatAnswersNoPingIsReportedLost) {
  // Saved before connecting, so that the connection made below runs with the short time-out.
  NetSetting timeout(NETCLIENT_SETTING_PINGTIMEOUT, 300);
  ConnectToPeer();
  m_peer.SetPingResponder(false);
  ConsoleCapture console;
  CGlueMgr::SetState(GLUE_CONNECTING);
  // Makes the first ping due; the 300 ms of silence after it then pass in real time.
  AdvanceClock(NETCLIENT_PING_MS);
  auto start = std::chrono::steady_clock::now();
  m_client.DrainEvents();
  ASSERT_TRUE(m_peer.WaitFor(CMSG_PING, 1000));
  ASSERT_TRUE(DrainUntil([&] { return m_client.disconnects == 1; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(m_client.GetNetState(), NS_INITIALIZED);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE) << "the glue hears of the loss";
  EXPECT_TRUE(console.Contains("No answer from the server for 300 ms: connection lost"));
  // Answered pings keep a connection: a new one, pinged past the time-out, stays up.
  m_peer.SetPingResponder(true);
  ConnectToPeer();
  // Three pauses of 150 ms add up to 450 ms, more than the time-out, yet each ping has been
  // answered, so the connection must hold.
  for (int i = 0; i < 3; ++i) {
    PingOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  m_client.DrainEvents();
  EXPECT_EQ(m_client.GetNetState(), NS_CONNECTED);
}

TEST_F(NetClientTest, TheLastShutdownPrintsTheTotals) {
  ConnectToPeer();
  ConsoleCapture console;
  // This is the one client alive in the test, so its shutdown is the last and prints the totals.
  m_client.Shutdown();
  EXPECT_TRUE(console.Contains("Client net stats: ")) << "the last client prints the totals";
  EXPECT_TRUE(console.Contains(" bytes sent, "));
  ASSERT_EQ(m_client.Initialize(), 1);
}

// ---- realm list ------------------------------------------------------------------------------------------
struct QueryResult {
  std::mutex lock;
  bool       done = false;
  bool       null = false;
  Bytes      bytes;
};

void QueryDone(CDataStore* store, void* param) {
  QueryResult* r = (QueryResult*)param;
  std::lock_guard<std::mutex> guard(r->lock);
  // done is set before the bytes are copied, but a waiter cannot see it until the lock is
  // released, when the copy is complete.
  r->done = true;
  r->null = !store;
  if (store) {
    const void* data;
    uint32_t    size;
    store->GetBufferParams(&data, &size, nullptr);
    r->bytes.assign((const uint8_t*)data, (const uint8_t*)data + size);
  }
}

bool Finished(QueryResult& r) {
  return WaitUntil([&] {
    std::lock_guard<std::mutex> guard(r.lock);
    return r.done;
  });
}

TEST_F(NetClientTest, RealmListFetch) {
  std::string address = ProcessLoopback();
  {
    QueryResult refused;
    // Nothing listens on this address yet, so the connect is refused; this part has to come before
    // the peer takes the port.
    NetClientQueryRealmList(address.c_str(), QueryDone, &refused);
    ASSERT_TRUE(Finished(refused));
    EXPECT_TRUE(refused.null);
    QueryResult unknown;
    NetClientQueryRealmList("no-such-host.invalid", QueryDone, &unknown);
    // Checked without waiting: for a name that does not resolve, the callback has run before the
    // call returns.
    EXPECT_TRUE(unknown.done) << "fails at once";
    EXPECT_TRUE(unknown.null);
  }
  testpeer::Peer realm;
  ASSERT_EQ(realm.Listen(testpeer::Service::Blob, NETCLIENT_REALMLIST_PORT, address.c_str()), NETCLIENT_REALMLIST_PORT);
  struct Row { size_t size; size_t expected; };
  // Covers an empty list, which is a success and not null, one byte below the cap, and 200000
  // bytes, of which the first NETCLIENT_REALMLIST_CAP must be kept.
  const Row rows[] = {{0, 0}, {300, 300}, {NETCLIENT_REALMLIST_CAP - 1, NETCLIENT_REALMLIST_CAP - 1},
                      {200000, NETCLIENT_REALMLIST_CAP}};
  for (const Row& r : rows) {
    Bytes blob(r.size);
    // A changing pattern, so that lost or shifted bytes show and not just a wrong size.
    for (size_t i = 0; i < r.size; ++i)
      blob[i] = (uint8_t)(i * 13);
    realm.SetBlob(blob);
    QueryResult result;
    NetClientQueryRealmList(address.c_str(), QueryDone, &result);
    ASSERT_TRUE(Finished(result)) << r.size;
    ASSERT_FALSE(result.null) << r.size;
    EXPECT_EQ(result.bytes, Bytes(blob.begin(), blob.begin() + (ptrdiff_t)r.expected)) << r.size;
  }
}

// Uses a bare socket as the server, so that the connection is accepted and then neither written to
// nor closed.
TEST_F(NetClientTest, ARealmListServerThatNeverClosesFailsAfterTheTimeout) {
  NetSetting  timeout(NETCLIENT_SETTING_CONNECTTIMEOUT, 300);
  std::string address = ProcessLoopback();
  int         server  = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port   = htons(NETCLIENT_REALMLIST_PORT);
  inet_pton(AF_INET, address.c_str(), &at.sin_addr);
  int one = 1;
  // Lets the fixed port be bound while closed connections from an earlier test still linger on it.
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ASSERT_EQ(bind(server, (sockaddr*)&at, sizeof at), 0);
  ASSERT_EQ(listen(server, 4), 0);
  QueryResult result;
  auto        start = std::chrono::steady_clock::now();
  NetClientQueryRealmList(address.c_str(), QueryDone, &result);
  int session = accept(server, nullptr, nullptr);
  ASSERT_GE(session, 0);
  ASSERT_TRUE(WaitUntil([&] {
    // The time-out is noticed by polling, so this loop calls it, unlike Finished(), which just
    // waits.
    NetClientPollQueries();
    std::lock_guard<std::mutex> guard(result.lock);
    return result.done;
  }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_TRUE(result.null) << "a fetch that timed out has no reply";
  // The client gave the connection up: the server reads its end.
  timeval tv{2, 0};
  // Bounds the read at two seconds: if the client had kept the connection, recv() would return -1
  // instead of blocking for good. A return of 0 is the orderly end.
  setsockopt(session, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  uint8_t byte;
  EXPECT_EQ(recv(session, &byte, 1, 0), 0);
  close(session);
  close(server);
}

}  // namespace
