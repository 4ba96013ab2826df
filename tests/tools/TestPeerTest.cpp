// The test peer's frame log against a client that floods it.
#include "TestPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Floods a listening peer over a loopback socket, first with more small messages than its log
// holds, then with a few of the largest frames. Each small body carries its own index, so the ends
// of the log show which messages were dropped, while the counts still cover them all.
TEST(TestPeer, TheFrameLogKeepsTheNewestMessagesAndCountsThemAll) {
  testpeer::Peer peer;
  uint16_t       port = peer.Listen(testpeer::Service::Game);
  ASSERT_NE(port, 0);
  int         fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family      = AF_INET;
  to.sin_port        = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, (sockaddr*)&to, sizeof to), 0);
  // Indexes 0 to 999 must fall out of the log, which leaves 1000 at the front and COUNT - 1 at the
  // back.
  constexpr uint32_t COUNT = testpeer::LOG_MESSAGES + 1000;
  testpeer::Bytes    all;
  for (uint32_t i = 0; i < COUNT; ++i) {
    testpeer::Bytes f = testpeer::Frame(300, testpeer::Writer().U32(i).Get());
    all.insert(all.end(), f.begin(), f.end());
  }
  ASSERT_EQ(send(fd, all.data(), all.size(), MSG_NOSIGNAL), (ssize_t)all.size());
  // The peer receives on its own time, so the log is read only once the count is reached.
  ASSERT_TRUE(peer.WaitForCount(300, COUNT, 10000));
  EXPECT_EQ(peer.Count(300), COUNT);
  std::vector<testpeer::Message> log = peer.Log();
  ASSERT_EQ(log.size(), testpeer::LOG_MESSAGES);
  EXPECT_EQ(testpeer::Reader(log.front().body).U32(), 1000u) << "the oldest went first";
  EXPECT_EQ(testpeer::Reader(log.back().body).U32(), COUNT - 1);
  // One huge message takes the place of many small ones.
  testpeer::Bytes big = testpeer::Frame(301, testpeer::Bytes(testpeer::MAX_FRAME - 4));
  for (int i = 0; i < 9; ++i)
    ASSERT_EQ(send(fd, big.data(), big.size(), MSG_NOSIGNAL), (ssize_t)big.size());
  ASSERT_TRUE(peer.WaitForCount(301, 9, 20000));
  log = peer.Log();
  size_t bytes = 0;
  for (const testpeer::Message& m : log)
    bytes += sizeof m + m.body.size();
  EXPECT_LE(bytes, testpeer::LOG_BYTES);
  EXPECT_EQ(log.back().id, 301u);
  // Clearing resets the counts by id as well as the stored messages.
  peer.ClearLog();
  EXPECT_EQ(peer.Count(300), 0u);
  EXPECT_TRUE(peer.Log().empty());
  close(fd);
  peer.Stop();
}

}  // namespace
