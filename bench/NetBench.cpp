// Network benchmarks, each against a plain baseline on the same loopback in the same run:
// - Receive: 1,000,000 pre-framed 64-byte messages written by the test peer, through the client's
//   connection, event queue and DrainEvents to an empty handler, against a blocking recv loop that
//   splits the same frames in place.
// - Send: NetClient::Send of 64-byte QDataStore messages to a peer that drains them, against a
//   plain send() loop of the same framed bytes.
// - Store: QDataStore build and destroy of a 64-byte message against a heap-backed CDataStore.
// - Heap: ObjectAllocNew/Free pairs against malloc/free of the same record size.
#include "Base/CDataStore.h"
#include "Net/NetClient/NetClient.h"
#include "Net/NetClient/QDataStore.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "TestPeer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testpeer::Bytes;

namespace {

// Measures a network client and the message and heap helpers under it, each beside a bare
// equivalent. A single rig, built on first use, holds the test peer, the connected client and the
// prepared byte stream. The client benchmarks use the rig's own session, while the socket
// baselines open another connection to the same game port. Because the peer is shared, the session
// that its sends and settings apply to matters. The store and heap pairs touch no socket.
constexpr uint32_t MESSAGES     = 1000000;
constexpr uint32_t MESSAGE_SIZE = 64;
constexpr uint32_t BENCH_ID     = 300;

Bytes FramedStream(uint32_t count) {
  // Four bytes of the 64 are taken by the message id, which leaves 60 for the filler.
  Bytes one = testpeer::Frame(BENCH_ID, Bytes(MESSAGE_SIZE - 4, 0x5A));
  Bytes all;
  all.reserve(one.size() * count);
  for (uint32_t i = 0; i < count; ++i)
    all.insert(all.end(), one.begin(), one.end());
  return all;
}

int ConnectTo(uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family      = AF_INET;
  to.sin_port        = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure the socket is closed here and -1 returned; on success the caller must close it.
  if (connect(s, (sockaddr*)&to, sizeof to) != 0) {
    close(s);
    return -1;
  }
  int one = 1;
  // Turns off Nagle's algorithm, so small messages are not held back to be merged.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return s;
}

// One peer and one connected net client for the whole program.
struct Rig {
  testpeer::Peer peer;
  NetClient      client;
  uint16_t       gamePort = 0;
  uint32_t       session  = 0;   // the client's game session at the peer
  Bytes          stream   = FramedStream(MESSAGES);
  bool           ok       = false;

  Rig() {
    // The game port is opened first because the redirect reply has to contain its number. The
    // client is pointed at the redirect port and learns the game address from there.
    gamePort          = peer.Listen(testpeer::Service::Game);
    uint16_t redirect = peer.Listen(testpeer::Service::Redirect);
    std::string reply = "127.0.0.1:" + std::to_string(gamePort);
    peer.SetRedirectReply(Bytes(reply.begin(), reply.end()));
    if (!client.Initialize())
      return;
    client.Connect(("127.0.0.1:" + std::to_string(redirect)).c_str());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The state is polled with DrainEvents in between, for at most 5 seconds. If that runs out, ok
    // stays false and the client benchmarks skip themselves.
    while (client.GetNetState() != NS_CONNECTED && std::chrono::steady_clock::now() < end) {
      client.DrainEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ok      = client.GetNetState() == NS_CONNECTED && peer.WaitForSession(2, 2000);
    session = peer.CurrentSession();
    testpeer::Faults sink;
    // The peer throws away what the client sends, so the send benchmark is not held up by unread
    // data.
    sink.discard = true;
    peer.SetSessionFaults(sink);
  }
};

Rig& TheRig() {
  static Rig* rig = new Rig;   // left alive: the threads outlive the benchmarks
  return *rig;
}

// Counts the messages handled in the current pass; Ours_Receive resets it and waits on it.
uint32_t s_received;
// Takes the body as it stands, so that no under-read line is printed.
int EmptyHandler(void*, uint32_t, uint32_t, CDataStore* msg) {
  void* body;
  msg->GetDataInSitu(body, msg->Size() - msg->Tell());
  ++s_received;
  return 1;
}

void Ours_Receive(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok) {
    state.SkipWithError("no connection to the peer");
    return;
  }
  // The benchmark may be entered more than once, so an earlier handler for this id is cleared
  // before setting it.
  rig.client.ClearMessageHandler(BENCH_ID);
  rig.client.SetMessageHandler(BENCH_ID, EmptyHandler, nullptr);
  for (auto _ : state) {
    s_received = 0;
    // The baseline opens its own session at the same peer, so the client's session is selected
    // again before sending.
    rig.peer.SelectSession(rig.session);
    rig.peer.SendRaw(rig.stream);
    while (s_received < MESSAGES)
      rig.client.DrainEvents();
  }
  state.SetItemsProcessed((int64_t)state.iterations() * MESSAGES);
}

void Base_Receive(benchmark::State& state) {
  Rig& rig = TheRig();
  // The count is taken before connecting, so that waiting for one more session means waiting for
  // this one.
  uint32_t before = rig.peer.SessionCount();
  int      s      = ConnectTo(rig.gamePort);
  if (s < 0 || !rig.peer.WaitForSession(before + 1, 2000)) {
    state.SkipWithError("no connection to the peer");
    return;
  }
  std::vector<uint8_t> buffer(1 << 16);
  for (auto _ : state) {
    // The same thread reads the stream afterwards, so this call has to return without waiting for
    // the 1,000,000 messages to be received.
    rig.peer.SendRaw(rig.stream);
    uint32_t got = 0;
    size_t   held = 0;
    while (got < MESSAGES) {
      // New bytes go behind the held part of a frame, so the buffer always begins on a frame
      // boundary.
      ssize_t n = recv(s, buffer.data() + held, buffer.size() - held, 0);
      if (n <= 0)
        break;
      held += (size_t)n;
      size_t at = 0;
      while (held - at >= 2) {
        const uint8_t* p      = buffer.data() + at;
        // The top bit of the first byte selects a 3-byte header; the other bits are the high part
        // of a big-endian length. Bytes 00 40 mean a 2-byte header and length 64, so the next
        // frame starts 66 bytes on.
        size_t         header = (p[0] & 0x80) ? 3 : 2;
        if (held - at < header)
          break;
        size_t length = header == 2 ? (size_t)(p[0] & 0x7F) << 8 | p[1]
                                    : (size_t)(p[0] & 0x7F) << 16 | (size_t)p[1] << 8 | p[2];
        if (held - at < header + length)
          break;
        benchmark::DoNotOptimize(p + header);
        at += header + length;
        ++got;
      }
      // Moves the incomplete tail to the front. A full 65,536-byte buffer of 66-byte frames holds
      // 992 whole ones and 64 bytes of the next. The ranges may overlap, hence memmove.
      memmove(buffer.data(), buffer.data() + at, held - at);
      held -= at;
    }
  }
  state.SetItemsProcessed((int64_t)state.iterations() * MESSAGES);
  close(s);
}

void Ours_Send(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok) {
    state.SkipWithError("no connection to the peer");
    return;
  }
  uint8_t body[MESSAGE_SIZE - 4] = {};
  for (auto _ : state) {
    // The message is built anew inside the timed loop, so building it counts here, while the
    // baseline sends a frame made beforehand.
    QDataStore msg;
    msg.Put(BENCH_ID);
    msg.PutData(body, sizeof body);
    msg.Finalize();
    benchmark::DoNotOptimize(rig.client.Send(&msg));
  }
  state.SetItemsProcessed((int64_t)state.iterations());
}

void Base_Send(benchmark::State& state) {
  Rig&     rig    = TheRig();
  uint32_t before = rig.peer.SessionCount();
  int      s      = ConnectTo(rig.gamePort);
  if (s < 0 || !rig.peer.WaitForSession(before + 1, 2000)) {
    state.SkipWithError("no connection to the peer");
    return;
  }
  testpeer::Faults sink;
  // Without a peer that drains this session the socket buffers would fill and the blocking send
  // would stall.
  sink.discard = true;
  rig.peer.SetSessionFaults(sink);
  Bytes frame = testpeer::Frame(BENCH_ID, Bytes(MESSAGE_SIZE - 4, 0));
  // With MSG_NOSIGNAL a closed connection makes send return an error instead of raising SIGPIPE.
  for (auto _ : state)
    benchmark::DoNotOptimize(send(s, frame.data(), frame.size(), MSG_NOSIGNAL));
  state.SetItemsProcessed((int64_t)state.iterations());
  close(s);
}

void Ours_StoreBuild(benchmark::State& state) {
  // Called here because this benchmark does not use the rig. It runs on every entry, and the
  // library may enter the function several times to settle the iteration count.
  QDataStoreInitPools();
  uint8_t body[MESSAGE_SIZE - 4] = {};
  for (auto _ : state) {
    QDataStore msg;
    msg.Put(BENCH_ID);
    msg.PutData(body, sizeof body);
    msg.Finalize();
    benchmark::DoNotOptimize(msg.Size());
  }
}

void Base_StoreBuild(benchmark::State& state) {
  uint8_t body[MESSAGE_SIZE - 4] = {};
  for (auto _ : state) {
    CDataStore msg;
    msg.Put(BENCH_ID);
    msg.PutData(body, sizeof body);
    msg.Finalize();
    benchmark::DoNotOptimize(msg.Size());
  }
}

void Ours_HeapPair(benchmark::State& state) {
  // A static, so repeated entries share one heap instead of creating another each time.
  static uint32_t heap = ObjectAllocCreateHeap(MESSAGE_SIZE, 1024, "bench");
  for (auto _ : state) {
    uint32_t h;
    ObjectAllocNew(heap, &h);
    benchmark::DoNotOptimize(h);
    ObjectAllocFree(h);
  }
}

void Base_HeapPair(benchmark::State& state) {
  for (auto _ : state) {
    void* p = malloc(MESSAGE_SIZE);
    benchmark::DoNotOptimize(p);
    free(p);
  }
}

}  // namespace

// One pass already handles a million messages, so three are enough. Real time is used because much
// of the work happens on other threads, which the main thread's CPU time would miss.
BENCHMARK(Base_Receive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_Receive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Base_Send)->UseRealTime();
BENCHMARK(Ours_Send)->UseRealTime();
BENCHMARK(Base_StoreBuild);
BENCHMARK(Ours_StoreBuild);
BENCHMARK(Base_HeapPair);
BENCHMARK(Ours_HeapPair);
