// Event system against plain baselines: dispatch to 8 handlers, message post and process,
// timer set and fire, and the two block pools.
#include "Base/CDataAllocator.h"
#include "Base/CDataRecycler.h"
#include "Event/EvtApi.h"
#include "Event/EvtInt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <queue>
#include <vector>

namespace {

// Four parts of the event system are timed, each next to a baseline made of standard containers or
// malloc. BenchContext starts the system on a fake clock and selects one context on this thread,
// and the cases then register, post or set timers against it. Time moves only when FakeSleep or a
// timer case adds to g_now, so no case waits for the real clock. Handlers add to the volatile
// g_sink, which keeps their work from being optimized away.
uint32_t g_now = 1000;
uint32_t FakeTick() { return g_now; }
// 0xFFFFFFFF adds nothing, as it would otherwise turn the clock back by 1 ms. A sleep of 10 takes
// g_now from 1000 to 1010 and returns at once.
void     FakeSleep(uint32_t ms) { g_now += ms == 0xFFFFFFFF ? 0 : ms; }
const EVTTIMESOURCE s_fakeTime = {FakeTick, FakeSleep};

volatile uint32_t g_sink;

// One running event system with one non-interactive context made current on this thread.
class BenchContext {
public:
  BenchContext() {
    // Set before EventInitialize, so the system sees the fake clock from its start.
    EvtSetTimeSource(&s_fakeTime);
    EventInitialize(1, 0);
    m_handle = EventCreateContextEx(0, nullptr, nullptr, 10, 0);
    // The reference lasts only for the constructor. The raw pointer kept from it is good until
    // EventDestroy, which the destructor calls.
    CEvtContextRef ref(m_handle);
    m_context = ref.Get();
    // The calls in the cases name no context handle, so the context's property set is selected
    // here and its handle stored under PROP_CONTEXT.
    PropSelectContext(m_context->m_props);
    PropSet(PROP_CONTEXT, m_handle);
  }
  ~BenchContext() {
    // The selected properties belong to the context, so they are deselected before EventDestroy
    // takes it away.
    PropSelectContext(nullptr);
    EventDestroy();
    EvtSetTimeSource(nullptr);
  }
  EvtContext* Get() const { return m_context; }

private:
  HEVENTCONTEXT m_handle;
  EvtContext*   m_context;
};

int Handler(const void* data, void* param) {
  g_sink = g_sink + (uint32_t)(uintptr_t)param + (data ? 1 : 0);
  // Nonzero means carry on; the baseline loop breaks on 0.
  return 1;
}

void Ours_Dispatch8(benchmark::State& state) {
  BenchContext bench;
  // Parameters 0 to 7 add 28 and the non-null payload adds 1 per handler, so one dispatch raises
  // g_sink by 36. The last argument gives each handler a different priority.
  for (uintptr_t i = 0; i < 8; ++i)
    EventRegisterEx(EVENT_ID_NET_FIRST, Handler, (void*)i, (float)i);
  uint32_t payload = 1;
  for (auto _ : state)
    EvtDispatch(bench.Get(), EVENT_ID_NET_FIRST, &payload);
}
BENCHMARK(Ours_Dispatch8);

void Base_Dispatch8(benchmark::State& state) {
  EvtHandlerFunc handlers[8];
  void*          params[8];
  for (uintptr_t i = 0; i < 8; ++i) {
    handlers[i] = Handler;
    params[i]   = (void*)i;
  }
  // Hides the array's contents from the optimizer, so the calls stay indirect.
  benchmark::DoNotOptimize(handlers);
  uint32_t payload = 1;
  for (auto _ : state)
    for (int i = 0; i < 8; ++i)
      if (!handlers[i](&payload, params[i]))
        break;
}
BENCHMARK(Base_Dispatch8);

constexpr int MESSAGES = 64;

void Ours_PostProcess16(benchmark::State& state) {
  BenchContext bench;
  EventRegister(EVENT_ID_NET_FIRST, [](const void* data, void*) {
    g_sink = g_sink + static_cast<const uint8_t*>(data)[15];
    return 1;
  });
  uint8_t payload[16] = {};
  for (auto _ : state) {
    for (int i = 0; i < MESSAGES; ++i) {
      // A different last byte for each message; one batch adds 0 + 1 + ... + 63 = 2016 to the
      // sink.
      payload[15] = (uint8_t)i;
      EventPostMessage(0, EVENT_ID_NET_FIRST, payload, sizeof payload);
    }
    EvtProcessMessages(bench.Get());
  }
  state.SetItemsProcessed(state.iterations() * MESSAGES);
}
BENCHMARK(Ours_PostProcess16);

void Base_PostProcess16(benchmark::State& state) {
  std::mutex                            lock;
  std::deque<std::vector<uint8_t>>      queue;
  uint8_t payload[16] = {};
  for (auto _ : state) {
    for (int i = 0; i < MESSAGES; ++i) {
      payload[15] = (uint8_t)i;
      std::lock_guard<std::mutex> guard(lock);
      queue.emplace_back(payload, payload + sizeof payload);
    }
    std::deque<std::vector<uint8_t>> local;
    {
      std::lock_guard<std::mutex> guard(lock);
      // The swap empties the shared queue under the lock in one step, and the messages are then
      // handled without holding it.
      local.swap(queue);
    }
    for (const std::vector<uint8_t>& m : local)
      g_sink = g_sink + m[15];
  }
  state.SetItemsProcessed(state.iterations() * MESSAGES);
}
BENCHMARK(Base_PostProcess16);

constexpr uint32_t TIMERS = 100000;

void TimerFired(const EvtIdleData*, void*) { g_sink = g_sink + 1; }

void Ours_Timers100k(benchmark::State& state) {
  BenchContext bench;
  for (auto _ : state) {
    // 7919 shares no factor with 1000, so delays run 0, 919, 838 and so on and take each value
    // from 0 to 999 exactly 100 times. The largest product is below 2^32 and does not wrap.
    for (uint32_t i = 0; i < TIMERS; ++i)
      EventSetTimer((i * 7919u) % 1000u, TimerFired, nullptr);
    // The longest delay is 999, so this step makes all timers of the pass due.
    g_now += 1000;
    EvtTimerProcess(bench.Get());
  }
}
BENCHMARK(Ours_Timers100k)->Unit(benchmark::kMillisecond);

void Base_Timers100k(benchmark::State& state) {
  typedef std::pair<uint32_t, EvtTimerFunc> ENTRY;
  for (auto _ : state) {
    // std::greater turns the heap into a min-heap, so the earliest time is on top.
    std::priority_queue<ENTRY, std::vector<ENTRY>, std::greater<ENTRY>> heap;
    for (uint32_t i = 0; i < TIMERS; ++i)
      heap.push({g_now + (i * 7919u) % 1000u, TimerFired});
    g_now += 1000;
    EvtIdleData data = {0.0f, g_now};
    while (!heap.empty()) {
      heap.top().second(&data, nullptr);
      heap.pop();
    }
  }
}
BENCHMARK(Base_Timers100k)->Unit(benchmark::kMillisecond);

constexpr int BLOCKS = 64;

void Ours_Allocator52(benchmark::State& state) {
  // The pool outlives the iterations, so blocks put back in one pass can serve the next. All 64
  // are out at once before the first returns.
  CDataAllocator pool(52, 64);
  void* blocks[BLOCKS];
  for (auto _ : state) {
    for (void*& b : blocks)
      b = pool.GetData(0);
    benchmark::DoNotOptimize(blocks);
    for (void* b : blocks)
      pool.PutData(b);
  }
}
BENCHMARK(Ours_Allocator52);

void Base_Allocator52(benchmark::State& state) {
  void* blocks[BLOCKS];
  for (auto _ : state) {
    for (void*& b : blocks)
      b = malloc(52);
    benchmark::DoNotOptimize(blocks);
    for (void* b : blocks)
      free(b);
  }
}
BENCHMARK(Base_Allocator52);

void Ours_Recycler(benchmark::State& state) {
  CDataRecycler recycler(64, 64);
  void* blocks[16];
  for (auto _ : state) {
    for (void*& b : blocks) {
      size_t size;
      // Take is tried first and Alloc only when it has nothing to give, as in the first pass. All
      // blocks are 64 bytes, so the size it reports is not needed.
      if (!recycler.Take(&b, &size))
        b = recycler.Alloc(64, &size, __FILE__, __LINE__);
    }
    benchmark::DoNotOptimize(blocks);
    for (void* b : blocks)
      recycler.Put(b, 64, __FILE__, __LINE__);
  }
}
BENCHMARK(Ours_Recycler);

void Base_Recycler(benchmark::State& state) {
  void* blocks[16];
  for (auto _ : state) {
    for (void*& b : blocks)
      b = malloc(64);
    benchmark::DoNotOptimize(blocks);
    for (void* b : blocks)
      free(b);
  }
}
BENCHMARK(Base_Recycler);

}  // namespace
