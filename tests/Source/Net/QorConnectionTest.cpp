/*
 * Drives QorConnection over loopback sockets against a scripted peer: framing, the send queue,
 * connecting, closing, listening and callbacks that cross threads. The fixture starts the
 * connection system and the peer's game service, Connect makes a connection, and a
 * RecordingResponse collects the callbacks. These arrive asynchronously, so the tests wait for an
 * event before they check state or counts. Connections are reference counted; those in m_owned are
 * detached and released in TearDown, before the peer stops and the system is destroyed.
 */
#include "Net/NetClient/QorConnection.h"
#include "Net/NetClient/QorConnectionNet.h"
#include "Net/NetClient/QDataStore.h"
#include "Source/Net/NetTestSupport.h"
#include "Source/ConsoleCapture.h"
#include "TestPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

using testpeer::Bytes;

namespace {

// The i * 31 term alone repeats every 256 bytes once cut to 8 bits, so the i >> 8 term adds one
// per 256 bytes. With seed 0, byte 0 is 0 and byte 256 is 1, which lets a comparison notice data
// displaced by a whole 256-byte stretch.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i)
    b[i] = (uint8_t)(seed + i * 31 + (i >> 8));
  return b;
}

// A message whose first four bytes are an id.
Bytes Message(uint32_t id, size_t bodySize) {
  // Only the low byte of the id seeds the body, so ids 256 apart share a body and differ in the id
  // alone. A bodySize of 0 gives a message of just the four id bytes.
  return testpeer::Writer().U32(id).Raw(Pattern(bodySize, (uint8_t)id)).Get();
}

class QorConnectionTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QorConnection::InitSystem(nullptr, 1, 1), 1);
    m_gamePort = m_peer.Listen(testpeer::Service::Game);
    ASSERT_NE(m_gamePort, 0);
  }
  void TearDown() override {
    for (QorConnection* c : m_owned) {
      c->SetResponse(nullptr);
      c->Release();
    }
    m_peer.Stop();
    // The limit belongs to the class, not to a connection, so a test that lowers it would
    // otherwise affect the tests after it.
    QorConnection::SetSendDepthLimit(0);
    QorConnection::DestroySystem();
  }

  // A connection to the peer's game service, connected.
  QorConnection* Connect(RecordingResponse& response) {
    // The count is read before connecting, so that waiting for sessions + 1 means this
    // connection's session. The client can be connected before the peer has accepted, and a test
    // that sent from the peer at once might find no session yet.
    uint32_t       sessions = m_peer.SessionCount();
    QorConnection* c        = new QorConnection(&response, 0);
    // Stored before the connect starts, so TearDown releases the reference even when an
    // expectation below fails.
    m_owned.push_back(c);
    c->ConnectAddress(htonl(INADDR_LOOPBACK), m_gamePort);
    EXPECT_TRUE(response.WaitFor(RecordingResponse::Connected));
    EXPECT_EQ(c->GetState(), QORC_CONNECTED);
    EXPECT_TRUE(m_peer.WaitForSession(sessions + 1, 2000));
    return c;
  }

  static int Send(QorConnection* c, const Bytes& message) {
    CDataStore s;
    s.PutData(message.data(), (uint32_t)message.size());
    s.Finalize();
    return c->Send(&s);
  }

  // Responses outlive TearDown, which detaches every connection first: a late callback (the
  // peer closing at the end) must not reach a response that is gone.
  template <class T = RecordingResponse> T& NewResponse() {
    // Each response has its own heap block, so the returned reference stays valid when the vector
    // grows. T has to derive from RecordingResponse, because the vector holds base pointers.
    m_responses.push_back(std::make_unique<T>());
    return static_cast<T&>(*m_responses.back());
  }

  // Declared before m_peer and therefore destroyed after it.
  std::vector<std::unique_ptr<RecordingResponse>> m_responses;
  testpeer::Peer              m_peer;
  uint16_t                    m_gamePort = 0;
  // Each entry stands for one reference that TearDown releases. A connection that a test or a
  // callback releases itself must not be added here.
  std::vector<QorConnection*> m_owned;
};

// ---- framing ---------------------------------------------------------------------------------------
TEST(QorFrameTest, PrefixesMatchTheIndependentFramer) {
  struct Row { uint32_t length; Bytes prefix; };
  // Lengths up to 0x7FFF take two bytes, high byte first. From 0x8000 on there are three, with the
  // top bit of the first byte as the mark: 0x12345 splits into 01 23 45 and the mark turns 01 into
  // 81. That leaves 23 bits for the length, so 0x7FFFFF is the largest.
  const Row rows[] = {
      {0, {0x00, 0x00}},
      {4, {0x00, 0x04}},
      {0x7FFF, {0x7F, 0xFF}},
      {0x8000, {0x80, 0x80, 0x00}},
      {0x12345, {0x81, 0x23, 0x45}},
      {0x7FFFFF, {0xFF, 0xFF, 0xFF}},
  };
  for (const Row& r : rows) {
    uint8_t  out[3];
    uint32_t n = QorFrameWriteHeader(out, r.length);
    EXPECT_EQ(Bytes(out, out + n), r.prefix) << r.length;
    EXPECT_EQ(testpeer::Prefix(r.length), r.prefix) << r.length;
    uint32_t header = 0, length = 0;
    // Every shorter piece, including no bytes at all, has to parse as incomplete. A three-byte
    // header cut after two bytes must not pass for a two-byte one.
    for (uint32_t have = 0; have < n; ++have)
      EXPECT_EQ(QorFrameParseHeader(out, have, &header, &length), 0) << r.length << " with " << have;
    ASSERT_EQ(QorFrameParseHeader(out, n, &header, &length), 1);
    EXPECT_EQ(header, n);
    EXPECT_EQ(length, r.length);
  }
}

TEST_F(QorConnectionTest, FramesFromThePeerArriveWholeAndOnce) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = Connect(response);
  (void)c;
  struct Case { const char* what; std::vector<Bytes> messages; bool oneByte; bool coalesce; };
  const Case cases[] = {
      {"3-byte header, 40 KiB body, one byte per write", {Message(7, 40 * 1024), Message(8, 10)}, true, false},
      {"two frames in one write", {Message(1, 20), Message(2, 0)}, false, true},
      {"a frame above 1024 bytes", {Message(3, 5000), Message(4, 1)}, false, false},
  };
  // The response keeps its messages across all cases, so this total grows. The second case raises
  // it from 2 to 4 and then compares entries 2 and 3.
  size_t expected = 0;
  for (const Case& k : cases) {
    testpeer::Faults f;
    f.oneBytePerWrite = k.oneByte;
    // Replaces the faults of the case before, so one-byte writes do not carry over into the next
    // case.
    m_peer.SetSessionFaults(f);
    Bytes all;
    for (const Bytes& m : k.messages) {
      Bytes framed = testpeer::FrameMessage(m);
      // Coalesced frames go out in a single write, so the start of the second can reach the
      // receiver together with the end of the first.
      if (k.coalesce)
        all.insert(all.end(), framed.begin(), framed.end());
      else
        m_peer.SendRaw(framed);
    }
    if (k.coalesce)
      m_peer.SendRaw(all);
    expected += k.messages.size();
    // The long limit is for the first case, whose two frames make 40967 + 16 = 40983 single-byte
    // writes.
    ASSERT_TRUE(response.WaitFor(RecordingResponse::Message, expected, 20000)) << k.what;
    auto got = response.Messages();
    for (size_t i = 0; i < k.messages.size(); ++i)
      EXPECT_EQ(got[expected - k.messages.size() + i], k.messages[i]) << k.what << " message " << i;
  }
  // A second delivery would come late, so it gets a moment to show up before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(response.Count(RecordingResponse::Message), expected) << "nothing delivered twice";
}

TEST_F(QorConnectionTest, MessagesToThePeerArriveByteExact) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = Connect(response);
  // The sizes include the four id bytes, hence the size - 4 for the body. All three are multiples
  // of 100, so each message has id 100 and they are told apart by length and order.
  const size_t sizes[] = {200, 800, 20000};
  for (size_t size : sizes)
    EXPECT_LE(Send(c, Message(100 + (uint32_t)size % 100, size - 4)), QORC_SEND_QUEUED);
  ASSERT_TRUE(WaitUntil([&] { return m_peer.Log().size() == 3; }));
  auto log = m_peer.Log();
  for (size_t i = 0; i < 3; ++i) {
    // The peer logs id and body separately; they are joined again to compare the whole message.
    Bytes got = testpeer::Writer().U32(log[i].id).Raw(log[i].body).Get();
    EXPECT_EQ(got, Message(100 + (uint32_t)sizes[i] % 100, sizes[i] - 4)) << sizes[i];
  }
  EXPECT_EQ(m_peer.ProtocolErrors(), 0u);
}

// ---- the send queue ---------------------------------------------------------------------------------
TEST_F(QorConnectionTest, SendsQueueInOrderWhileThePeerStopsReading) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = Connect(response);
  testpeer::Faults  stop;
  stop.stopReading = true;
  m_peer.SetSessionFaults(stop);
  uint32_t sent = 0;
  int      result = QORC_SEND_SENT;
  // With the peer not reading, sends succeed until the socket buffers are full, and the first one
  // that has to wait ends the loop. That message is counted too: if id 250 is queued, sent becomes
  // 251, which is the next id. The bound of 100000 keeps the loop finite.
  for (; result == QORC_SEND_SENT && sent < 100000; ++sent)
    result = Send(c, Message(sent, 1000));
  ASSERT_EQ(result, QORC_SEND_QUEUED) << "the socket buffer filled";
  for (int i = 0; i < 20; ++i, ++sent)
    EXPECT_EQ(Send(c, Message(sent, 1000)), QORC_SEND_QUEUED) << "a queue exists: appended";
  // The message that ended the first loop and the 20 after it make at least 21 in the queue.
  EXPECT_GT(c->SendDepth(), 20u);
  m_peer.SetSessionFaults(testpeer::Faults{});
  // Reading starts again only now, so the log reaches the full count only if the queue is sent
  // without another Send to push it.
  ASSERT_TRUE(WaitUntil([&] { return m_peer.Log().size() == sent; }, 20000));
  auto log = m_peer.Log();
  for (uint32_t i = 0; i < sent; ++i)
    ASSERT_EQ(log[i].id, i);
  EXPECT_EQ(c->SendDepth(), 0u);
  EXPECT_EQ(c->SendDepthBytes(), 0u);
}

TEST_F(QorConnectionTest, AQueueOverItsLimitDisconnects) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = Connect(response);
  testpeer::Faults  stop;
  stop.stopReading = true;
  m_peer.SetSessionFaults(stop);
  // Set after connecting and while the peer is not reading, so the queue can only build up towards
  // the limit.
  QorConnection::SetSendDepthLimit(5);
  int result = QORC_SEND_SENT;
  // A queued result does not end this loop, unlike the one in the previous test: sending goes on
  // past the full socket buffer until the queue is over its limit and Send fails.
  for (int i = 0; i < 100000 && result != QORC_SEND_FAILED; ++i)
    result = Send(c, Message(1, 4000));
  EXPECT_EQ(result, QORC_SEND_FAILED);
  EXPECT_TRUE(response.WaitFor(RecordingResponse::Disconnected));
  EXPECT_EQ(c->GetState(), QORC_CLOSED);
  EXPECT_EQ(c->SendDepth(), 0u) << "a closed stream keeps no queue";
  EXPECT_EQ(Send(c, Message(2, 4)), QORC_SEND_FAILED);
}

TEST_F(QorConnectionTest, TheDrainNotificationArrivesOnce) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = Connect(response);
  testpeer::Faults  stop;
  stop.stopReading = true;
  m_peer.SetSessionFaults(stop);
  // Stops at the first message that is not sent at once. Something must be waiting when the
  // notification is requested, or the check for zero notifications below would have no queue to
  // hold it back.
  for (int i = 0; i < 100000 && Send(c, Message(1, 1000)) == QORC_SEND_SENT; ++i) {
  }
  c->RequestDrainNotify();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(response.Count(RecordingResponse::Drained), 0u) << "the queue is not empty yet";
  m_peer.SetSessionFaults(testpeer::Faults{});
  ASSERT_TRUE(response.WaitFor(RecordingResponse::Drained));
  // One request is good for one notification, so another send after the queue has drained must not
  // cause a second.
  Send(c, Message(2, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(response.Count(RecordingResponse::Drained), 1u);
}

// ---- states and threads ------------------------------------------------------------------------------
TEST_F(QorConnectionTest, StateSevenFromAnotherThreadClosesOnTheNextPass) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = Connect(response);
  // Joining makes sure the state was set before the wait begins. The test waits for the callback
  // first and only then reads the state, since the close is not done by this thread.
  std::thread([c] { c->SetState(QORC_DISCONNECTING); }).join();
  ASSERT_TRUE(response.WaitFor(RecordingResponse::Disconnected, 1, 2000));
  EXPECT_EQ(c->GetState(), QORC_CLOSED);
  EXPECT_EQ(response.Count(RecordingResponse::Disconnected), 1u);
}

TEST_F(QorConnectionTest, PeerCloseAndResetReportDisconnected) {
  for (bool reset : {false, true}) {
    // A new response for each round starts the counts at zero, so the second round cannot pass on
    // the first one's disconnect.
    RecordingResponse& response = NewResponse();
    QorConnection*    c = Connect(response);
    // The header announces 8 bytes and only 2 follow, so no message may be delivered from this.
    m_peer.SendRaw({0x00, 0x08, 1, 2});   // half a frame, then the end of the stream
    reset ? m_peer.ResetSession() : m_peer.CloseSession();
    ASSERT_TRUE(response.WaitFor(RecordingResponse::Disconnected)) << reset;
    EXPECT_EQ(c->GetState(), QORC_CLOSED);
    EXPECT_EQ(response.Count(RecordingResponse::Message), 0u);
  }
}

TEST_F(QorConnectionTest, FailedConnectsAreReportedByTheWorker) {
  // A port nobody listens on: bound but not listening, so nothing else can take it meanwhile.
  int       closed = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family      = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(closed, (sockaddr*)&at, sizeof at), 0);
  // The port was left 0 for bind, which makes the system choose one; getsockname writes the chosen
  // port back into at, where the first case reads it.
  socklen_t len = sizeof at;
  getsockname(closed, (sockaddr*)&at, &len);
  struct Case { const char* what; std::function<void(QorConnection*)> start; };
  const Case cases[] = {
      {"refused", [&](QorConnection* c) { c->ConnectAddress(htonl(INADDR_LOOPBACK), ntohs(at.sin_port)); }},
      {"no such name", [](QorConnection* c) { c->ConnectHost("no-such-host.invalid", 9090); }},
      {"address 0", [](QorConnection* c) { c->ConnectAddress(0, 9090); }},
      {"text without a port", [](QorConnection* c) { c->ConnectText("no-such-host.invalid"); }},
      // Wrapped to 16 bits, the port would be a listening one.
      {"text with a port out of range", [&](QorConnection* c) {
         // For a game port of 40000 the text says 105536, whose low 16 bits are 40000 again. A
         // parser that cut the number would connect to the peer and report success.
         c->ConnectText(("127.0.0.1:" + std::to_string(m_gamePort + 65536u)).c_str());
       }},
  };
  for (const Case& k : cases) {
    // This response lives for one round only, so the connection is detached and released at the
    // end of the round instead of going into m_owned.
    RecordingResponse response;
    QorConnection*    c = new QorConnection(&response, 0);
    k.start(c);
    EXPECT_TRUE(response.WaitFor(RecordingResponse::ConnectFailed, 1, 3000)) << k.what;
    // Failures that need no network, such as address 0, also have to come from the worker, so a
    // caller is not called back from inside its own connect call.
    EXPECT_TRUE(response.callbackThreadIsWorker) << k.what;
    EXPECT_EQ(response.Count(RecordingResponse::Connected), 0u) << k.what;
    // Has to come before the response goes out of scope; it also waits for a callback still
    // running on another thread.
    c->SetResponse(nullptr);
    c->Release();
  }
  close(closed);
}

TEST_F(QorConnectionTest, ConnectTextSplitsHostAndPort) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = new QorConnection(&response, 0);
  m_owned.push_back(c);
  std::string text = std::string(300, 'x');   // the host part is cut at 255 characters
  c->ConnectText(("127.0.0.1:" + std::to_string(m_gamePort)).c_str());
  ASSERT_TRUE(response.WaitFor(RecordingResponse::Connected));
  char peer[64];
  c->GetPeerAddressText(peer, sizeof peer);
  EXPECT_EQ(std::string(peer), "127.0.0.1:" + std::to_string(m_gamePort));
  RecordingResponse& other = NewResponse();
  QorConnection*    d = new QorConnection(&other, 0);
  m_owned.push_back(d);
  // An over-long host part has to end in the ordinary failed-connect callback.
  d->ConnectText((text + ":" + std::to_string(m_gamePort)).c_str());
  EXPECT_TRUE(other.WaitFor(RecordingResponse::ConnectFailed));
}

TEST_F(QorConnectionTest, SetResponseWaitsForACallbackOnAnotherThread) {
  RecordingResponse& response = NewResponse();
  // The flags mark the start and the end of the callback, so the test can act while the callback
  // is known to be running.
  std::atomic<bool> inside{false}, left{false};
  response.onMessage = [&] {
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    left = true;
  };
  QorConnection* c = Connect(response);
  m_peer.Send(5, {});
  ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
  auto start = std::chrono::steady_clock::now();
  std::thread([c] { c->SetResponse(nullptr); }).join();
  EXPECT_TRUE(left.load()) << "the replacing thread waited for the callback";
  // The callback sleeps 200 ms, but the clock starts only once the test has noticed that it is
  // inside. Asking for 100 ms leaves room for that delay.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(QorConnectionTest, ABusyWorkerTimesTheHandOverOutAndTheSocketIsSeenAgain) {
  // The wait of 100 ms is shorter than the 400 ms callback below, so handing over the second
  // socket has to time out while the worker is busy.
  QorConnectionNet::SetWorkerWaitMs(100);
  RecordingResponse& slow = NewResponse();
  std::atomic<bool>  once{false};
  slow.onMessage = [&] {
    // The exchange makes only the first message slow; a later one would return at once.
    if (!once.exchange(true))
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
  };
  Connect(slow);
  // Read straight after Connect, while the newest session is the current one. Both are kept so the
  // test can choose which connection the peer writes to.
  uint32_t slowSession = m_peer.CurrentSession();
  RecordingResponse& other = NewResponse();
  Connect(other);
  uint32_t otherSession = m_peer.CurrentSession();
  ConsoleCapture console;
  m_peer.SelectSession(slowSession);
  m_peer.Send(1, {});
  // The second message must not go out before the worker is inside the slow callback, or there
  // would be nothing to time out.
  ASSERT_TRUE(WaitUntil([&] { return once.load(); }));
  m_peer.SelectSession(otherSession);
  m_peer.Send(2, {});
  // The timeout only delays this socket: its message has to arrive although the first attempt to
  // hand it over failed.
  ASSERT_TRUE(other.WaitFor(RecordingResponse::Message, 1, 3000));
  EXPECT_TRUE(console.Contains("Worker wait timed out"));
  // The setting is shared by the system and TearDown does not restore it.
  QorConnectionNet::SetWorkerWaitMs(0);
}

// The settle before the system goes: it ends as soon as no connection is being serviced or holds
// work for the workers, and at its bound when one stays busy.
TEST_F(QorConnectionTest, SettleEndsWithTheLastServiceOrAtItsBound) {
  using Ms = std::chrono::milliseconds;
  // Returns how long the settle took, so each part below can tell an early end from one at the
  // bound.
  auto settle = [](uint32_t ms) {
    auto start = std::chrono::steady_clock::now();
    QorConnection::SettleSystem(ms);
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
  };
  RecordingResponse& response = NewResponse();
  std::atomic<bool>  inside{false}, left{false};
  std::atomic<int>   sleepMs{0};
  response.onMessage = [&] {
    inside = true;
    std::this_thread::sleep_for(Ms(sleepMs.load()));
    left = true;
  };
  QorConnection* c = Connect(response);
  EXPECT_LT(settle(5000), Ms(1000)) << "a connected, idle connection holds no work";

  // A callback that ends within the bound: the settle waits for it, and no longer.
  sleepMs = 150;
  m_peer.Send(5, {});
  ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
  // The callback needs about 150 ms and the bound is 10 s. The flag shows that the settle waited
  // for the callback, and a time below 5 s that it did not run to its bound.
  Ms waited = settle(10000);
  EXPECT_TRUE(left.load());
  EXPECT_LT(waited, Ms(5000));

  // A callback that outlasts the bound: the settle gives up at the bound.
  inside = left = false;
  // The flags were cleared and the longer sleep is set before the message is sent, so the next
  // callback sees the new value.
  sleepMs = 600;
  m_peer.Send(6, {});
  ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
  waited = settle(50);
  // The settle returns at 50 ms while the 600 ms callback is still asleep, so it took at least the
  // bound and left is still false.
  EXPECT_GE(waited, Ms(50));
  EXPECT_FALSE(left.load());
  // The callback writes to locals of this test and must have ended before the test moves on.
  ASSERT_TRUE(WaitUntil([&] { return left.load(); }));

  // A close handed to the workers counts as work until it is done.
  c->Disconnect();
  // State and count are read right after this without a wait of their own, so they hold only if
  // the settle covered the close.
  EXPECT_LT(settle(10000), Ms(5000));
  EXPECT_EQ(c->GetState(), QORC_CLOSED);
  EXPECT_EQ(response.Count(RecordingResponse::Disconnected), 1u);
}

// Releases its connection's last reference from inside the callback.
class ReleasingResponse : public RecordingResponse {
public:
  QorConnection* conn = nullptr;
  void OnDisconnect(QorConnection* c, uint32_t t, const NETADDR* a) override {
    // May drop the last reference while the connection is still making this very call, so the
    // connection has to stay usable until the callback returns.
    conn->Release();
    conn = nullptr;
    // Recorded after the release, so a test woken by this event knows that the release has already
    // happened.
    RecordingResponse::OnDisconnect(c, t, a);
  }
};

TEST_F(QorConnectionTest, TheLastReleaseInsideACallbackIsClean) {
  ReleasingResponse& response = NewResponse<ReleasingResponse>();
  // Not added to m_owned: the callback gives back the test's only reference, and TearDown would
  // release it a second time.
  response.conn = new QorConnection(&response, 0);
  response.conn->ConnectAddress(htonl(INADDR_LOOPBACK), m_gamePort);
  ASSERT_TRUE(response.WaitFor(RecordingResponse::Connected));
  ASSERT_TRUE(m_peer.WaitForSession(1, 2000));
  m_peer.CloseSession();
  ASSERT_TRUE(response.WaitFor(RecordingResponse::Disconnected));
  // The connection leaves the count only some time after the callback has recorded its event, so
  // this is waited for instead of checked at once.
  ASSERT_TRUE(WaitUntil([] { return QorConnectionNet::Get()->ConnectionCount() == 0; }));
}

TEST_F(QorConnectionTest, ListenerReportsAcceptedConnections) {
  RecordingResponse& response = NewResponse();
  QorConnection*    listener = new QorConnection(&response, 0);
  m_owned.push_back(listener);
  // Port 0 lets the system choose, and GetListenPort tells the clients where to connect.
  ASSERT_TRUE(listener->Listen(0));
  EXPECT_FALSE(listener->Listen(0)) << "a socket exists";
  EXPECT_EQ(listener->GetState(), QORC_LISTENING);
  uint16_t port = listener->GetListenPort();
  std::vector<int> clients;
  for (int i = 0; i < 3; ++i) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family      = AF_INET;
    to.sin_port        = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, (sockaddr*)&to, sizeof to), 0);
    clients.push_back(s);
  }
  ASSERT_TRUE(response.WaitFor(RecordingResponse::Connected, 3));
  Bytes frame = testpeer::Frame(9, {1, 2, 3});
  // Sent by a plain client socket. The message arrives at the listener's response, which accepted
  // connections therefore report to as well.
  ASSERT_EQ(send(clients[0], frame.data(), frame.size(), 0), (ssize_t)frame.size());
  ASSERT_TRUE(response.WaitFor(RecordingResponse::Message));
  for (const auto& e : response.Events())
    if (e.kind == RecordingResponse::Connected) {
      EXPECT_EQ(e.accepted->GetState(), QORC_CONNECTED);
      // The reference to an accepted connection is now the test's to give back, so it joins the
      // ones TearDown releases.
      m_owned.push_back(e.accepted);
    }
  for (int s : clients)
    close(s);
}

TEST_F(QorConnectionTest, RawModeDeliversBytesAsTheyCome) {
  RecordingResponse& response = NewResponse();
  QorConnection*    c = Connect(response);
  // In framed mode the first two characters, 0x31 0x32, would be read as a length of 12594, and
  // the five bytes would wait for a frame that never completes.
  c->SetRawMode(1);
  m_peer.SendRaw({'1', '2', '7', ':', '9'});
  ASSERT_TRUE(WaitUntil([&] {
    // A stream may hand over the five bytes in one piece or several, so the sizes of the raw
    // events are added up.
    size_t n = 0;
    for (const auto& e : response.Events())
      n += e.kind == RecordingResponse::Raw ? e.bytes.size() : 0;
    return n == 5;
  }));
  EXPECT_EQ(c->SendRaw("ab", 2), QORC_SEND_SENT);
}

// Uses no fixture, because TearDown would call DestroySystem once more and run into the assertion
// that the last line tests for.
TEST(QorConnectionSystemTest, StopWithoutConnectionsEndsWithinOneWake) {
  // This style runs the test binary again for the death check instead of only forking a process
  // that has used threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ConsoleCapture console;
  // Several rounds show that the system can be started again after it was destroyed.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(QorConnection::InitSystem(nullptr, 1, 1), 1);
    auto start = std::chrono::steady_clock::now();
    QorConnection::DestroySystem();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  }
  EXPECT_FALSE(console.Contains("did not exit normally"));
  EXPECT_TRUE(QorConnection::IsSystemDestroyed());
  EXPECT_FALSE(QDataStorePoolsExist()) << "the pools go with the system";
  QorConnection::SettleSystem(1000);   // without a system: nothing to wait for
  EXPECT_DEATH(QorConnection::DestroySystem(), "!s_destroyed");
}

}  // namespace
