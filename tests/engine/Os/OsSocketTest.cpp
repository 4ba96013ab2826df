// Plain sockets and the readiness wait: wake-ups, readiness through a connection's life, and the
// results of sends and receives. Only 127.0.0.1 is used.
#include "Os/OsSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Runs the wait until entry `index` shows any of `bits` (its bits then), or 5 s pass (0).
uint32_t RunUntil(OSSOCKETWAIT* wait, uint32_t index, uint32_t bits) {
  auto start = Clock::now();
  while (MsSince(start) < 5000) {
    OsSocketWaitRun(wait, 100);
    if (uint32_t got = OsSocketWaitResult(wait, index); got & bits)
      return got;
  }
  return 0;
}

// A listener on a free port and one connection to it, both ends accepted.
struct Connected {
  OSSOCKET      listener = OSSOCKET_NONE;
  OSSOCKET      client   = OSSOCKET_NONE;
  OSSOCKET      server   = OSSOCKET_NONE;
  NETADDR       peer{};   // the client as the listener saw it
  OSSOCKETWAIT* wait     = OsSocketWaitCreate();

  bool Open() {
    listener = OsSocketListen(kLoopback, 0, 16);
    NETADDR  at;
    uint16_t port = 0;
    if (listener == OSSOCKET_NONE || !OsSocketGetLocal(listener, &at))
      return false;
    OsNetGetAddress(&at, &port);
    if (!OsSocketConnect(kLoopback, port, &client))
      return false;
    OsSocketWaitClear(wait);
    OsSocketWaitAdd(wait, listener, OSSOCKET_READ);
    return RunUntil(wait, 0, OSSOCKET_READ) && OsSocketAccept(listener, &server, &peer) == 1;
  }
  ~Connected() {
    OsSocketClose(server);
    OsSocketClose(client);
    OsSocketClose(listener);
    OsSocketWaitDestroy(wait);
  }
};

}  // namespace

TEST(OsSocketWait, AWakeEndsOneWaitAndIsUsedUp) {
  OSSOCKETWAIT* wait = OsSocketWaitCreate();
  ASSERT_NE(wait, nullptr);
  // Sent before the run: it returns at once, and nothing is left for the next one.
  OsSocketWaitWake(wait);
  OsSocketWaitWake(wait);
  auto start = Clock::now();
  EXPECT_EQ(OsSocketWaitRun(wait, 10000), 0);
  EXPECT_LT(MsSince(start), 5000);
  start = Clock::now();
  EXPECT_EQ(OsSocketWaitRun(wait, 50), 0);
  EXPECT_GE(MsSince(start), 40);
  // Sent from another thread during the run.
  std::thread waker([wait] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    OsSocketWaitWake(wait);
  });
  start = Clock::now();
  EXPECT_EQ(OsSocketWaitRun(wait, 10000), 0);
  EXPECT_LT(MsSince(start), 5000);
  waker.join();
  OsSocketWaitDestroy(wait);
}

TEST(OsSocketWait, ReportsAConnectionFromAcceptToClose) {
  Connected c;
  ASSERT_TRUE(c.Open());
  NETADDR local;
  ASSERT_TRUE(OsSocketGetLocal(c.client, &local));
  EXPECT_EQ(c.peer.port, local.port);
  EXPECT_EQ(c.peer.addr, kLoopback);
  OSSOCKET again;
  EXPECT_EQ(OsSocketAccept(c.listener, &again, &c.peer), 0);   // no second connection waits

  // Entries keep their indexes; one without a socket or without readiness asked never shows.
  OsSocketWaitClear(c.wait);
  EXPECT_EQ(OsSocketWaitAdd(c.wait, OSSOCKET_NONE, OSSOCKET_READ), 0u);
  EXPECT_EQ(OsSocketWaitAdd(c.wait, c.client, 0), 1u);
  EXPECT_EQ(OsSocketWaitAdd(c.wait, c.client, OSSOCKET_WRITE), 2u);
  EXPECT_EQ(OsSocketWaitAdd(c.wait, c.server, OSSOCKET_READ), 3u);
  EXPECT_NE(RunUntil(c.wait, 2, OSSOCKET_WRITE), 0u);
  EXPECT_EQ(OsSocketConnectResult(c.client), 1);
  EXPECT_EQ(OsSocketWaitResult(c.wait, 0), 0u);
  EXPECT_EQ(OsSocketWaitResult(c.wait, 1), 0u);
  EXPECT_EQ(OsSocketWaitResult(c.wait, 3), 0u);   // nothing sent yet
  EXPECT_EQ(OsSocketWaitResult(c.wait, 4), 0u);   // past the entries

  char buffer[64];
  EXPECT_EQ(OsSocketRecv(c.server, buffer, sizeof buffer), OSSOCKET_WOULDBLOCK);
  ASSERT_EQ(OsSocketSend(c.client, "hello", 5), 5);
  EXPECT_NE(RunUntil(c.wait, 3, OSSOCKET_READ), 0u);
  ASSERT_EQ(OsSocketRecv(c.server, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");

  OsSocketClose(c.client);
  c.client = OSSOCKET_NONE;
  EXPECT_NE(RunUntil(c.wait, 3, OSSOCKET_READ | OSSOCKET_HANGUP), 0u);
  EXPECT_EQ(OsSocketRecv(c.server, buffer, sizeof buffer), 0);   // the peer closed
}

TEST(OsSocketWait, ARefusedConnectIsReportedAsFailed) {
  OSSOCKET listener = OsSocketListen(kLoopback, 0, 1);
  ASSERT_NE(listener, OSSOCKET_NONE);
  NETADDR  at;
  uint16_t port = 0;
  ASSERT_TRUE(OsSocketGetLocal(listener, &at));
  OsNetGetAddress(&at, &port);
  OsSocketClose(listener);   // nobody listens on the port now

  OSSOCKET sock;
  if (!OsSocketConnect(kLoopback, port, &sock))
    return;   // refused at once: nothing was left open
  OSSOCKETWAIT* wait = OsSocketWaitCreate();
  OsSocketWaitAdd(wait, sock, OSSOCKET_WRITE);
  EXPECT_NE(RunUntil(wait, 0, OSSOCKET_WRITE | OSSOCKET_ERROR | OSSOCKET_HANGUP), 0u);
  EXPECT_EQ(OsSocketConnectResult(sock), 0);
  OsSocketWaitDestroy(wait);
  OsSocketClose(sock);
}

TEST(OsSocket, SendsStopWhenTheStreamIsFullAndFailWhenItBreaks) {
  Connected c;
  ASSERT_TRUE(c.Open());
  // The peer reads nothing: sends take less and less, then none.
  std::vector<char> chunk(64 * 1024, 'x');
  int32_t           n = 0;
  for (int i = 0; i < 4096 && n != OSSOCKET_WOULDBLOCK; ++i) {
    n = OsSocketSend(c.client, chunk.data(), (uint32_t)chunk.size());
    ASSERT_NE(n, OSSOCKET_FAILED);
  }
  EXPECT_EQ(n, OSSOCKET_WOULDBLOCK);

  // The peer resets the stream: sends fail, and no signal ends the process.
  linger reset = {1, 0};
  ASSERT_EQ(setsockopt(c.server, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
  OsSocketClose(c.server);
  c.server = OSSOCKET_NONE;
  OsSocketWaitClear(c.wait);
  OsSocketWaitAdd(c.wait, c.client, OSSOCKET_WRITE);
  ASSERT_NE(RunUntil(c.wait, 0, OSSOCKET_ERROR | OSSOCKET_HANGUP), 0u);
  EXPECT_EQ(OsSocketSend(c.client, "x", 1), OSSOCKET_FAILED);
  EXPECT_EQ(OsSocketSend(c.client, "x", 1), OSSOCKET_FAILED);
}
