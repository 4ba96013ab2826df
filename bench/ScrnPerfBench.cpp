// The performance stream: 100,000 values messages queued and drained to the loopback receiver,
// against a plain blocking send() loop of the same 108-byte packets on a loopback TCP socket to
// the same receiver; and queueing one message, against a mutex-guarded memcpy of its bytes. The
// queueing is timed in bursts of 256 messages, which the ring holds (both sides with the same
// clock around the burst), and the ring is drained between bursts outside the timing (a flush), so a full ring's drops are not what is measured.
#include "PerfReceiver.h"
#include "Scrn/ScrnPerf.h"
#include "YReg.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The setting the stream reads goes into a store of this process's own, never the user's; set
// before main starts the library.
const int s_privateSettings = setenv("QOR_SETTINGS_DIR", "private", 0);

constexpr uint32_t MESSAGES = 100000;
constexpr uint32_t PACKET   = SCRN_PERF_HEADER_BYTES + 4 * SCRN_PERF_CATEGORIES;

bool WaitFor(CPerfReceiver& receiver, uint64_t frames) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (receiver.TotalFrames() < frames)
    if (std::chrono::steady_clock::now() > end)
      return false;
    else
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  return true;
}

// The stream pointed at a receiver that only counts, connected.
struct CStreamToReceiver {
  CPerfReceiver receiver;
  bool          ok = false;
  CStreamToReceiver() {
    (void)s_privateSettings;
    if (!receiver.Start(0, "127.0.0.1", true))
      return;
    std::string value = "127.0.0.1:" + std::to_string(receiver.Port());
    YRegSaveString(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0, value.c_str());
    ScrnPerfServerStart();
    ok = WaitFor(receiver, 1);   // the names
  }
  ~CStreamToReceiver() {
    ScrnPerfServerStop();
    YRegDeleteValue(SCRN_PERF_KEY, SCRN_PERF_VALUE, 0);
  }
};

// A message the ring had no room for is queued again, so every message arrives.
void QueueAll(const float* sample, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t dropped = ScrnPerfServerDropped();
    ScrnPerfQueueValues(sample);
    while (ScrnPerfServerDropped() != dropped) {
      std::this_thread::yield();
      dropped = ScrnPerfServerDropped();
      ScrnPerfQueueValues(sample);
    }
  }
}

void Ours_PerfStream100000(benchmark::State& state) {
  CStreamToReceiver stream;
  if (!stream.ok) {
    state.SkipWithError("the stream did not connect");
    return;
  }
  float sample[SCRN_PERF_CATEGORIES] = {1.5f};
  for (auto _ : state) {
    uint64_t target = stream.receiver.TotalFrames() + MESSAGES;
    QueueAll(sample, MESSAGES);
    if (!WaitFor(stream.receiver, target)) {
      state.SkipWithError("the receiver did not get every message");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * MESSAGES);
}

void Base_PerfStream100000(benchmark::State& state) {
  CPerfReceiver receiver;
  if (!receiver.Start(0, "127.0.0.1", true)) {
    state.SkipWithError("no receiver");
    return;
  }
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = {};
  addr.sin_family      = AF_INET;
  addr.sin_port        = htons(receiver.Port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    state.SkipWithError("no connection");
    close(s);
    return;
  }
  const uint8_t hello[] = {0x8E, 0xAB, 0x00, 11, 0, 'u', 0, 'h', 'o', 's', 't', 0};
  send(s, hello, sizeof hello, MSG_NOSIGNAL);
  uint8_t packet[PACKET] = {0xAB, 0x01, (uint8_t)PACKET, 0};
  packet[20] = 1;
  packet[24] = 1;
  packet[26] = 4 * SCRN_PERF_CATEGORIES;
  for (auto _ : state) {
    uint64_t target = receiver.TotalFrames() + MESSAGES;
    for (uint32_t i = 0; i < MESSAGES; ++i)
      send(s, packet, sizeof packet, MSG_NOSIGNAL);
    if (!WaitFor(receiver, target)) {
      state.SkipWithError("the receiver did not get every message");
      break;
    }
  }
  close(s);
  state.SetItemsProcessed(state.iterations() * MESSAGES);
}

constexpr uint32_t BURST = 256;

void Ours_PerfQueueOne(benchmark::State& state) {
  CStreamToReceiver stream;
  if (!stream.ok) {
    state.SkipWithError("the stream did not connect");
    return;
  }
  float    sample[SCRN_PERF_CATEGORIES] = {2.5f};
  uint32_t dropped = ScrnPerfServerDropped();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < BURST; ++i)
      ScrnPerfQueueValues(sample);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ScrnPerfServerFlush();
  }
  if (ScrnPerfServerDropped() != dropped)
    state.SkipWithError("messages were dropped");
  state.SetItemsProcessed(state.iterations() * BURST);
}

void Base_PerfQueueOne(benchmark::State& state) {
  std::mutex lock;
  static uint8_t ring[SCRN_PERF_RING_BYTES];
  uint8_t  packet[PACKET] = {0xAB};
  uint32_t at = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < BURST; ++i) {
      std::lock_guard<std::mutex> guard(lock);
      memcpy(ring + at, packet, sizeof packet);
      at = (at + sizeof packet) & 0x7FFF;
      benchmark::ClobberMemory();
    }
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(state.iterations() * BURST);
}

}  // namespace

BENCHMARK(Ours_PerfStream100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Base_PerfStream100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_PerfQueueOne)->UseManualTime();
BENCHMARK(Base_PerfQueueOne)->UseManualTime();
