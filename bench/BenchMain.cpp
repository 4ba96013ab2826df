// Common benchmark main: runs the benchmarks, then prints for every pair Ours_<case> /
// Base_<case> the speed of ours relative to the baseline measured in the same run
// (baseline time / our time: 1.0 means equal, above 1 faster). Run with e.g.
// --benchmark_repetitions=5 for steadier figures.
#include "YLib.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class PairReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
        // With --benchmark_repetitions the fastest repetition counts: on a shared machine the
        // others mostly measure interference.
        auto [it, added] = m_times.emplace(r.benchmark_name(), r.GetAdjustedRealTime());
        if (!added && r.GetAdjustedRealTime() < it->second)
          it->second = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    for (const auto& [name, ours] : m_times) {
      if (name.rfind("Ours_", 0) != 0)
        continue;
      std::string label = name.substr(5);
      auto base = m_times.find("Base_" + label);
      if (base == m_times.end() || ours <= 0)
        continue;
      printf("ratio %-48s %6.2fx of baseline\n", label.c_str(), base->second / ours);
    }
  }

private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  YLibInitialize();
  benchmark::Initialize(&argc, argv);
  PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
