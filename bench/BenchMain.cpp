// Common benchmark main: runs the benchmarks, then prints for every pair Ours_<case> /
// Base_<case> the speed of ours relative to the baseline measured in the same run
// (baseline time / our time: 1.0 means equal, above 1 faster). Run with e.g.
// --benchmark_repetitions=5 for steadier figures. One line per pair:
//   ratio <case> B.BBx of baseline, median M.MMx, spread S.SSx, N repetitions
// B compares the fastest repetitions, M the median ones; S is the larger of the two cases'
// slowest-to-fastest time over their repetitions, so it says how much the machine disturbed
// the pair (1.00x without repetitions). Activities are charged on the client's clock.
#include "Event/EvtApi.h"
#include "YLib.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Times {
  double best;
  double median;
  double spread;
};

Times Summarise(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  size_t n = t.size();
  double median = n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
  return {t.front(), median, t.front() > 0 ? t.back() / t.front() : 1.0};
}

class PairReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        m_times[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    for (const auto& [name, times] : m_times) {
      if (name.rfind("Ours_", 0) != 0)
        continue;
      std::string label = name.substr(5);
      auto base = m_times.find("Base_" + label);
      if (base == m_times.end())
        continue;
      Times ours = Summarise(times), theirs = Summarise(base->second);
      if (ours.best <= 0 || ours.median <= 0)
        continue;
      printf("ratio %-48s %6.2fx of baseline, median %.2fx, spread %.2fx, %zu repetitions\n",
             label.c_str(), theirs.best / ours.best, theirs.median / ours.median,
             std::max(ours.spread, theirs.spread), std::min(times.size(), base->second.size()));
    }
  }

private:
  std::map<std::string, std::vector<double>> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  YLibInitialize();
  // Activities are charged on the clock the client runs with, not the default one.
  EventInstallActivityClock();
  benchmark::Initialize(&argc, argv);
  PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
