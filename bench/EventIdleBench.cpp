// One idle context (idle time 10 ms) against a plain nanosleep(10 ms) loop, 5 s each. The
// measured "time" of each case is the process CPU time it used, so the ratio is the baseline's
// CPU over ours; the median lateness of a turn is reported as a counter.
#include "Event/EvtApi.h"
#include "Os/Time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr double   RUN_SECONDS = 5.0;
constexpr uint32_t IDLE_MS     = 10;

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

double NowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

double Median(std::vector<double> v) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<double> g_late;
double              g_previous;
double              g_end;

int OnIdle(const void*, void*) {
  double now = NowSeconds();
  if (g_previous > 0.0)
    g_late.push_back((now - g_previous - IDLE_MS * 0.001) * 1000.0);
  g_previous = now;
  if (now >= g_end)
    EventCloseCurrentContext();
  return 1;
}

void Ours_IdleContext(benchmark::State& state) {
  for (auto _ : state) {
    g_late.clear();
    g_previous = 0.0;
    EventInitialize(1, 0);
    EventCreateContextEx(1, [](const void*, void*) { EventRegister(EVENT_ID_IDLE, OnIdle); return 1; }, nullptr,
                         IDLE_MS, 0);
    double cpu = CpuSeconds();
    g_end      = NowSeconds() + RUN_SECONDS;
    EventDoMessageLoop();
    state.SetIterationTime(CpuSeconds() - cpu);
    EventDestroy();
  }
  state.counters["median_late_ms"] = Median(g_late);
  state.counters["turns"]          = (double)g_late.size();
}
BENCHMARK(Ours_IdleContext)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Base_IdleContext(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> late;
    double cpu      = CpuSeconds();
    double end      = NowSeconds() + RUN_SECONDS;
    double previous = NowSeconds();
    timespec wait   = {0, IDLE_MS * 1000000L};
    for (;;) {
      nanosleep(&wait, nullptr);
      double now = NowSeconds();
      late.push_back((now - previous - IDLE_MS * 0.001) * 1000.0);
      previous = now;
      if (now >= end)
        break;
    }
    state.SetIterationTime(CpuSeconds() - cpu);
    state.counters["median_late_ms"] = Median(late);
    state.counters["turns"]          = (double)late.size();
  }
}
BENCHMARK(Base_IdleContext)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
