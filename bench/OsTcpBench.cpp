// Socket layer on loopback: bulk transfer and a 100-byte request/response round trip, on each
// engine, against plain blocking sockets.
#include "Os/OsNet.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// kBulk has to be a multiple of kChunk: 8 MiB in 64 KiB chunks is exactly 128 sends, so the bytes
// sent per pass equal the amount added to the target.
constexpr uint32_t kChunk = 64 * 1024;
constexpr uint64_t kBulk  = 8ull << 20;
constexpr uint32_t kMsg   = 100;

// sin_port stays zero, which makes bind choose an unused port; getsockname then reads it back. The
// socket is closed before returning so that the caller can listen on that port.
uint16_t FreePort() {
  int         s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family      = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, (sockaddr*)&a, sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, (sockaddr*)&a, &len);
  close(s);
  return ntohs(a.sin_port);
}

// ---- the layer -------------------------------------------------------------------------------
struct Side {
  // Null until the connected event arrives; the constructor of Layer spins on it.
  std::atomic<NETCONN*> conn{nullptr};
  // Running total of bytes consumed. It is never reset, so the loops that wait on it raise their
  // target on each pass.
  std::atomic<uint64_t> received{0};
  int                   echo = 0;
};

// Serves both ends; param carries the address of the Side that the connection belongs to.
int OnEvent(NETCONN* conn, const NETADDRBLOCK*, uint32_t event, uintptr_t param, const void* data, uint32_t length,
            uint32_t* consumed) {
  Side* side = (Side*)param;
  if (event == OSNET_EVENT_CONNECTED) {
    // This reference keeps the connection usable from the benchmark's thread and is given back in
    // the destructor of Layer.
    OsNetConnAddRef(conn);
    OsNetSetNagle(conn, 0);
    // Stored last, because a non-null value tells the waiting constructor that this end is ready,
    // with Nagle already off.
    side->conn = conn;
  } else if (event == OSNET_EVENT_DATA) {
    // The echoing side takes whole messages only: with 250 bytes available it sends back and
    // consumes 200, and reports the other 50 as not consumed. The other side takes everything.
    uint32_t take = side->echo ? length / kMsg * kMsg : length;
    if (side->echo && take)
      OsNetSend(conn, data, take);
    *consumed = take;
    // The release order pairs with the acquire load in the waiting loops.
    side->received.fetch_add(take, std::memory_order_release);
  }
  return 1;
}

struct Layer {
  explicit Layer(uint32_t options, int echo) {
    OsNetInitialize(options, 7);
    uint16_t port = FreePort();
    // Set before listening starts, since the callback reads it as soon as data arrives.
    server.echo   = echo;
    OsNetListen(port, OnEvent, (uintptr_t)&server);
    OsNetConnectAsync(htonl(INADDR_LOOPBACK), port, OnEvent, (uintptr_t)&client, nullptr, 0);
    // Both ends are awaited: the client can be connected before the server side has had its event,
    // and the destructor uses both pointers.
    while (!client.conn || !server.conn)
      std::this_thread::yield();
  }
  ~Layer() {
    // Only the client end is closed explicitly, but both references taken in OnEvent are released,
    // and this happens before the layer is destroyed.
    OsNetConnClose(client.conn);
    OsNetConnRelease(client.conn);
    OsNetConnRelease(server.conn);
    OsNetDestroy(7);
  }
  Side server, client;
};

void OursBulk(benchmark::State& state, uint32_t options) {
  Layer                layer(options, 0);
  std::vector<uint8_t> chunk(kChunk, 0x5A);
  uint64_t             target = 0;
  for (auto _ : state) {
    target += kBulk;
    for (uint64_t sent = 0; sent < kBulk; sent += kChunk)
      OsNetSend(layer.client.conn, chunk.data(), kChunk);
    // Waits until the server has counted every byte, so a pass covers delivery and not just
    // queueing. The target is cumulative: 8 MiB after the first pass, 16 MiB after the second.
    while (layer.server.received.load(std::memory_order_acquire) < target)
      std::this_thread::yield();
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * kBulk));
}

void OursRoundTrip(benchmark::State& state, uint32_t options) {
  Layer   layer(options, 1);
  uint8_t msg[kMsg];
  memset(msg, 1, sizeof msg);
  uint64_t target = 0;
  for (auto _ : state) {
    target += kMsg;
    OsNetSend(layer.client.conn, msg, kMsg);
    // Just one message is in flight at a time; the next is sent once all 100 bytes have come back.
    while (layer.client.received.load(std::memory_order_acquire) < target)
      std::this_thread::yield();
  }
}

// ---- plain blocking sockets ------------------------------------------------------------------
struct PlainPair {
  PlainPair() {
    int         l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family      = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(l, (sockaddr*)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(l, (sockaddr*)&a, &len);
    listen(l, 1);
    client = socket(AF_INET, SOCK_STREAM, 0);
    // One thread can do both halves: the kernel completes the handshake through the listen
    // backlog, so a blocking connect returns before accept is called.
    connect(client, (sockaddr*)&a, sizeof a);
    server = accept(l, nullptr, nullptr);
    close(l);
    int one = 1;
    // Matches the layer's connections, which also turn Nagle off; otherwise small messages could
    // be held back.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~PlainPair() {
    close(client);
    close(server);
  }
  int client, server;
};

// TCP keeps no message boundaries, so one message may arrive in pieces. Returns 0 on end of stream
// or error, which also ends the echo thread.
int RecvAll(int s, uint8_t* buf, size_t n) {
  for (size_t got = 0; got < n;) {
    ssize_t r = recv(s, buf + got, n - got, 0);
    if (r <= 0)
      return 0;
    got += (size_t)r;
  }
  return 1;
}

void BaseBulk(benchmark::State& state) {
  PlainPair             pair;
  std::atomic<uint64_t> received{0};
  std::atomic<int>      stop{0};
  std::thread reader([&] {
    uint8_t block[OSNET_BUFFER_BYTES];
    while (!stop) {
      ssize_t r = recv(pair.server, block, sizeof block, 0);
      if (r <= 0)
        break;
      received.fetch_add((uint64_t)r, std::memory_order_release);
    }
  });
  std::vector<uint8_t> chunk(kChunk, 0x5A);
  uint64_t             target = 0;
  for (auto _ : state) {
    target += kBulk;
    for (uint64_t sent = 0; sent < kBulk; sent += kChunk)
      send(pair.client, chunk.data(), kChunk, MSG_NOSIGNAL);
    while (received.load(std::memory_order_acquire) < target)
      std::this_thread::yield();
  }
  // The flag alone cannot wake a reader blocked in recv. Shutting down the sending side makes recv
  // return 0, and the join must finish before the locals used by the thread go away.
  stop = 1;
  shutdown(pair.client, SHUT_WR);
  reader.join();
  state.SetBytesProcessed((int64_t)(state.iterations() * kBulk));
}

void BaseRoundTrip(benchmark::State& state) {
  PlainPair   pair;
  std::thread echo([&] {
    uint8_t msg[kMsg];
    while (RecvAll(pair.server, msg, kMsg))
      send(pair.server, msg, kMsg, MSG_NOSIGNAL);
  });
  uint8_t msg[kMsg];
  memset(msg, 1, sizeof msg);
  for (auto _ : state) {
    send(pair.client, msg, kMsg, MSG_NOSIGNAL);
    RecvAll(pair.client, msg, kMsg);
  }
  shutdown(pair.client, SHUT_WR);
  echo.join();
}

}  // namespace

// Wall time is used because part of the work happens on other threads. Each baseline is registered
// twice under different names, so both engine variants have a partner with the same suffix.
BENCHMARK_CAPTURE(OursBulk, Bulk_Completion, 0u)->Name("Ours_Bulk_Completion")->UseRealTime();
BENCHMARK(BaseBulk)->Name("Base_Bulk_Completion")->UseRealTime();
BENCHMARK_CAPTURE(OursBulk, Bulk_Readiness, OSNET_OPT_NOPORT)->Name("Ours_Bulk_Readiness")->UseRealTime();
BENCHMARK(BaseBulk)->Name("Base_Bulk_Readiness")->UseRealTime();
BENCHMARK_CAPTURE(OursRoundTrip, RoundTrip_Completion, 0u)->Name("Ours_RoundTrip_Completion")->UseRealTime();
BENCHMARK(BaseRoundTrip)->Name("Base_RoundTrip_Completion")->UseRealTime();
BENCHMARK_CAPTURE(OursRoundTrip, RoundTrip_Readiness, OSNET_OPT_NOPORT)->Name("Ours_RoundTrip_Readiness")->UseRealTime();
BENCHMARK(BaseRoundTrip)->Name("Base_RoundTrip_Readiness")->UseRealTime();
