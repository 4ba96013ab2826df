// Console variables against the standard library on the same work: running a Config.qtf of 2,000
// SET lines (against reading the file, splitting its lines and inserting the pairs into a map),
// looking variables up by name (against a map with a case-folded key), and saving 2,000
// variables (against one buffered write of the same bytes).
#include "BenchTemp.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "YFile2.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int VARIABLES = 2000;

// Numbers are padded to four digits, as in "benchVariable0007", so every name is 17 characters
// long and fits the buffer with room to spare.
std::string Name(int i) {
  char name[32];
  snprintf(name, sizeof name, "benchVariable%04d", i);
  return name;
}

// The value contains spaces, which is why the SET lines put it in quotes. The largest product,
// 1999 * 7919 = 15,830,081, fits an int.
std::string Value(int i) { return "value " + std::to_string(i * 7919) + " of the setting"; }

// A base directory of the benchmark's own with QTF\Config.qtf, the console registry started.
class ConsoleWorld {
public:
  // Config.qtf has to be written before the rescan. The chdir affects the whole process, and the
  // base path is set separately from it.
  ConsoleWorld() {
    m_dir = BenchTempDir("consolebench");
    std::filesystem::create_directories(m_dir + "/QTF");
    if (chdir(m_dir.c_str()) != 0)
      abort();
    std::string config;
    for (int i = 0; i < VARIABLES; ++i)
      config += "SET " + Name(i) + " \"" + Value(i) + "\"\n";
    std::ofstream(m_dir + "/QTF/Config.qtf", std::ios::binary) << config;
    YFileSetBasePath(m_dir.c_str());
    YFileRescanBaseDir();
    ConsoleCommandInitialize();
  }
  ~ConsoleWorld() {
    ConsoleCommandDestroy();
    // With an error code passed in, remove_all reports a failure there instead of throwing, which
    // would end the program if it escaped a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Config() const { return m_dir + "/QTF/Config.qtf"; }
  // The plain write gets a file of its own, so that it does not overwrite the Config.qtf the run
  // benchmarks read.
  std::string Out() const { return m_dir + "/QTF/Plain.qtf"; }

private:
  std::string m_dir;
};

ConsoleWorld& World() {
  static ConsoleWorld s_world;
  return s_world;
}

// The registry's start runs the file: "run Config.qtf" through the executor.
void Ours_RunConfig2000(benchmark::State& state) {
  World();
  for (auto _ : state) {
    CVarInitialize("Config.qtf");
    // The check and the teardown happen with the clock stopped, so only CVarInitialize is
    // measured. The last name is looked up because its line comes at the end of the file.
    state.PauseTiming();
    if (!CVarLookup(Name(VARIABLES - 1).c_str()))
      state.SkipWithError("the file did not run");
    CVarDestroy();   // saves the same lines again
    state.ResumeTiming();
  }
}
BENCHMARK(Ours_RunConfig2000)->Unit(benchmark::kMillisecond);

void Base_RunConfig2000(benchmark::State& state) {
  std::string path = World().Config();
  for (auto _ : state) {
    FILE* file = fopen(path.c_str(), "rb");
    std::string text;
    char        block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, file)) > 0;)
      text.append(block, n);
    fclose(file);
    std::unordered_map<std::string, std::string> pairs;
    size_t start = 0;
    while (start < text.size()) {
      // Either line-end character ends a line. With "\r\n" the second one gives an empty line,
      // which the length test below skips.
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos)
        end = text.size();
      if (end > start) {
        std::string line = text.substr(start, end - start);
        // The split relies on the exact form SET name "value". For benchVariable0001 the spaces
        // are at 3 and 21, so the name is the 17 characters from 4. The value starts at 23, after
        // the opening quote, and its length leaves out the closing one.
        size_t      a    = line.find(' '), b = line.find(' ', a + 1);
        pairs.emplace(line.substr(a + 1, b - a - 1), line.substr(b + 2, line.size() - b - 3));
      }
      start = end + 1;
    }
    state.PauseTiming();
    // All names differ, so a full parse must give exactly one pair per variable.
    if (pairs.size() != VARIABLES)
      state.SkipWithError("the file did not parse");
    state.ResumeTiming();
  }
}
BENCHMARK(Base_RunConfig2000)->Unit(benchmark::kMillisecond);

// Names in other letter cases than they were registered with.
std::vector<std::string> MixedCaseNames() {
  std::vector<std::string> names;
  for (int i = 0; i < VARIABLES; ++i) {
    std::string n = Name(i);
    // Every third character is raised, so "benchVariable0007" becomes "BenChVAriAblE0007". Digits
    // pass through unchanged.
    for (size_t k = 0; k < n.size(); k += 3)
      n[k] = (char)toupper((unsigned char)n[k]);
    names.push_back(n);
  }
  return names;
}

void Ours_CVarLookup(benchmark::State& state) {
  World();
  for (int i = 0; i < VARIABLES; ++i)
    CVarRegister(Name(i).c_str(), nullptr, 0, Value(i).c_str(), nullptr, CATEGORY_GAME, false, nullptr);
  std::vector<std::string> names = MixedCaseNames();
  for (auto _ : state)
    for (const std::string& n : names)
      benchmark::DoNotOptimize(CVarLookup(n.c_str()));
  state.SetItemsProcessed(state.iterations() * VARIABLES);
  // Clears the registry so that the next benchmark registers its variables afresh.
  CVarDestroy();
}
BENCHMARK(Ours_CVarLookup);

void Base_CVarLookup(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < VARIABLES; ++i) {
    std::string key = Name(i);
    for (char& c : key)
      c = (char)toupper((unsigned char)c);
    map.emplace(key, i);
  }
  std::vector<std::string> names = MixedCaseNames();
  // The key lives outside the loop so that its buffer is reused. Names of equal length then need
  // no new allocation for each lookup.
  std::string              key;
  for (auto _ : state)
    for (const std::string& n : names) {
      key.assign(n);
      for (char& c : key)
        c = (char)toupper((unsigned char)c);
      benchmark::DoNotOptimize(map.find(key));
    }
  state.SetItemsProcessed(state.iterations() * VARIABLES);
}
BENCHMARK(Base_CVarLookup);

void Ours_CVarSaveFile2000(benchmark::State& state) {
  World();
  // A separate file name keeps the saves away from Config.qtf, which the run benchmarks need as
  // input.
  CVarInitialize("Saved.qtf");
  for (int i = 0; i < VARIABLES; ++i)
    CVarRegister(Name(i).c_str(), nullptr, 0, Value(i).c_str(), nullptr, CATEGORY_GAME, false, nullptr);
  for (auto _ : state)
    if (!CVarSaveFile())
      state.SkipWithError("the save failed");
  CVarDestroy();
}
BENCHMARK(Ours_CVarSaveFile2000)->Unit(benchmark::kMicrosecond);

void Base_CVarSaveFile2000(benchmark::State& state) {
  // The text is assembled before the loop, so only opening, writing and closing are timed. Mode
  // "wb" truncates, so the file keeps its size from one iteration to the next.
  std::string bytes;
  for (int i = 0; i < VARIABLES; ++i)
    bytes += "SET " + Name(i) + " \"" + Value(i) + "\"\n";
  std::string path = World().Out();
  for (auto _ : state) {
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
}
BENCHMARK(Base_CVarSaveFile2000)->Unit(benchmark::kMicrosecond);

}  // namespace
