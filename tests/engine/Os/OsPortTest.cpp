// The completion queue: a detached handle is reused for later sockets, and an operation posted
// under an earlier use of it never reaches them; empty packets posted together.
#include "Os/Linux/OsPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

TEST(OsPort, PostUnderAStaleGenerationIsRefused) {
  OSPORT* port = OsPortCreate();
  ASSERT_NE(port, nullptr);
  int first[2], second[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, first), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, second), 0);
  uint32_t  oldGeneration = 0, newGeneration = 0;
  OSPORTFD* old = OsPortAssociate(port, first[0], 1, &oldGeneration);
  ASSERT_NE(old, nullptr);
  OsPortDetach(old);
  OSPORTFD* reused = OsPortAssociate(port, second[0], 2, &newGeneration);
  ASSERT_EQ(reused, old);   // the record came back for the next socket
  ASSERT_NE(newGeneration, oldGeneration);
  ASSERT_EQ(send(second[1], "theirs", 6, 0), 6);

  OSPORTOP op{};
  uint8_t  buffer[16] = {};
  uint8_t  accept[OSPORT_ACCEPT_BYTES];
  EXPECT_EQ(OsPortRecv(reused, oldGeneration, &op, buffer, sizeof buffer), 0);
  EXPECT_EQ(OsPortAccept(reused, oldGeneration, &op, accept), 0);
  EXPECT_EQ(buffer[0], 0);

  // The current generation reads the new socket's bytes.
  ASSERT_EQ(OsPortRecv(reused, newGeneration, &op, buffer, sizeof buffer), 1);
  uint32_t  bytes = 0;
  uintptr_t key   = 0;
  OSPORTOP* done  = nullptr;
  ASSERT_EQ(OsPortWait(port, 1000, &bytes, &key, &done), 1);
  EXPECT_EQ(done, &op);
  EXPECT_EQ(key, 2u);
  EXPECT_EQ(std::string((const char*)buffer, bytes), "theirs");

  OsPortDetach(reused);
  while (OsPortWait(port, 0, &bytes, &key, &done) || done) {}
  OsPortDestroy(port);
  for (int fd : {first[0], first[1], second[0], second[1]})
    close(fd);
}

// Empty packets queued together: every thread blocked in the wait (pollers and sleepers alike)
// takes one, a count beyond the waiters stays queued, and a count of 0 queues nothing.
TEST(OsPort, EmptyPacketsPostedTogetherReachEveryWaiter) {
  struct Case {
    uint32_t waiters, count;
  };
  for (Case c : {Case{0, 0}, Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{9, 9}, Case{4, 7}}) {
    OSPORT* port = OsPortCreate();
    ASSERT_NE(port, nullptr);
    std::atomic<uint32_t>    taken{0}, wrong{0};
    std::vector<std::thread> threads;
    for (uint32_t i = 0; i < c.waiters; ++i)
      threads.emplace_back([&] {
        uint32_t  bytes = 1;
        uintptr_t key   = 0;
        OSPORTOP* op    = nullptr;
        int       ok    = OsPortWait(port, 0xFFFFFFFFu, &bytes, &key, &op);
        wrong += !(ok == 1 && key == 9 && !op && !bytes);
        ++taken;
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));   // all of them waiting
    EXPECT_EQ(OsPortPostEmpty(port, 9, c.count), 1);
    for (std::thread& t : threads)
      t.join();
    EXPECT_EQ(taken.load(), c.waiters);
    EXPECT_EQ(wrong.load(), 0u);
    uint32_t  left = 0, bytes;
    uintptr_t key;
    OSPORTOP* op;
    while (OsPortWait(port, 0, &bytes, &key, &op) == 1 && !op && key == 9)
      ++left;
    EXPECT_EQ(left, c.count - c.waiters) << c.waiters << " waiters, " << c.count << " packets";
    OsPortDestroy(port);
  }
  EXPECT_EQ(OsPortPostEmpty(nullptr, 0, 1), 0);
}

// A receive posted right after a short read: the bytes that come next complete it, whether their
// readiness reaches a waiter before the receive is posted or after it; the end of stream, alone or
// behind the bytes (a read stops short before it, and no further edge comes), completes one too.
TEST(OsPort, ReceiveAfterAShortReadCompletes) {
  enum When { kBeforePostSeen, kBeforePostUnseen, kAfterPost, kPeerCloses, kDataThenClose };
  for (When when : {kBeforePostSeen, kBeforePostUnseen, kAfterPost, kPeerCloses, kDataThenClose}) {
    OSPORT* port = OsPortCreate();
    ASSERT_NE(port, nullptr);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    uint32_t  generation = 0;
    OSPORTFD* pfd        = OsPortAssociate(port, pair[0], 5, &generation);
    ASSERT_NE(pfd, nullptr);
    uint32_t  bytes = 0;
    uintptr_t key   = 0;
    OSPORTOP* done  = nullptr;
    OSPORTOP  op{};
    uint8_t   buffer[16] = {};

    ASSERT_EQ(send(pair[1], "ab", 2, 0), 2);
    ASSERT_EQ(OsPortRecv(pfd, generation, &op, buffer, sizeof buffer), 1);   // short: 2 of 16
    ASSERT_EQ(OsPortWait(port, 1000, &bytes, &key, &done), 1);
    ASSERT_EQ(bytes, 2u);

    if (when == kBeforePostSeen || when == kBeforePostUnseen || when == kDataThenClose)
      ASSERT_EQ(send(pair[1], "cde", 3, 0), 3);
    if (when == kDataThenClose)
      close(pair[1]);
    if (when == kBeforePostSeen)   // a waiter takes the readiness while no receive is queued
      EXPECT_EQ(OsPortWait(port, 50, &bytes, &key, &done), 0);
    memset(buffer, 0, sizeof buffer);
    ASSERT_EQ(OsPortRecv(pfd, generation, &op, buffer, sizeof buffer), 1);
    if (when == kAfterPost)
      ASSERT_EQ(send(pair[1], "cde", 3, 0), 3);
    if (when == kPeerCloses)
      close(pair[1]);
    int ok = OsPortWait(port, 2000, &bytes, &key, &done);
    EXPECT_EQ(ok, 1) << when;
    EXPECT_EQ(done, &op) << when;
    EXPECT_EQ(std::string((const char*)buffer, bytes), when == kPeerCloses ? "" : "cde") << when;
    if (when == kDataThenClose) {
      ASSERT_EQ(OsPortRecv(pfd, generation, &op, buffer, sizeof buffer), 1);
      EXPECT_EQ(OsPortWait(port, 2000, &bytes, &key, &done), 1);
      EXPECT_EQ(done, &op);
      EXPECT_EQ(bytes, 0u);
    }

    OsPortDetach(pfd);
    while (OsPortWait(port, 0, &bytes, &key, &done) || done) {}
    OsPortDestroy(port);
    close(pair[0]);
    if (when != kPeerCloses && when != kDataThenClose)
      close(pair[1]);
  }
}
