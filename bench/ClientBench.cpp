// A whole run of the client on its stand-ins and the test back end, against a trivial program
// linked with the same libraries: the time from the process start to the first idle event, and
// from "quit" to the end of the process. The programs are tests/helpers/client_run and
// trivial_run; each run is a process of its own. Each case also reports its milliseconds.
#include "BenchTemp.h"
#include "DbcWrite.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

uint64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s += (char)(v >> (8 * i) & 0xFF);
}

// The data directory the client runs in: a session, the game tables, and an autoexec.qtf
// that waits for the first idle event and quits there; a DejaVu face stands in for the stock face.
const std::string& DataDir() {
  static std::string s_dir = [] {
    std::string d = BenchTempDir("clientbench");
    std::filesystem::create_directories(d + "/QTF");
    std::filesystem::create_directories(d + "/Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", d + "/Fonts/FRIZQT__.TTF",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(d + "/settings");
    // The game tables' start-up set; the hardware table below replaces its empty one.
    std::string error;
    if (!DbcWriteSampleSet(d, &error))
      fprintf(stderr, "ClientBench: %s\n", error.c_str());
    std::string table = "QDBC";
    for (uint32_t v : {1u, 19u, 76u, 0u})
      Put32(table, v);
    for (int f = 0; f < 19; ++f)
      Put32(table, f >= 17 ? 0xFFFFFFFEu : 0);
    std::ofstream(d + "/DBFilesClient/VideoHardware.dbc", std::ios::binary) << table;
    std::ofstream(d + "/QTF/autoexec.qtf") << "firstidle\n";
    std::string session(108, '\0');
    session.replace(0, 5, "bench");
    std::ofstream(d + "/qor.ses", std::ios::binary) << session;
    return d;
  }();
  return s_dir;
}

struct RunTimes {
  uint64_t start = 0, mark = 0, quit = 0, exit = 0;   // mark: first idle, or the trivial program's start
  bool     ok    = false;
};

// The test helpers are built in tests/helpers of this program's build folder.
std::string HelperPath(const char* program) {
  std::error_code       error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return ((error ? std::filesystem::path("..") : self.parent_path().parent_path()) / "tests/helpers" / program).string();
}

RunTimes Spawn(const char* program, bool client) {
  std::string path = HelperPath(program);
  int         fds[2];
  RunTimes    t;
  if (pipe(fds) != 0)
    return t;
  const std::string dir = DataDir();   // made here: a child leaves through exec, never through exit
  t.start     = Now();
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    setenv("QOR_CLIENT_TIMES", std::to_string(fds[1]).c_str(), 1);
    // One settings folder for every run, as on a machine that ran the client before.
    setenv("QOR_SETTINGS_DIR", (dir + "/settings").c_str(), 1);
    setenv("QOR_CLIENT_SHM", "QorDataBenchUnused", 1);
    unsetenv("DISPLAY");
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (client)
      execl(path.c_str(), program, "-uptodate", "-datadir", dir.c_str(), (char*)nullptr);
    else
      execl(path.c_str(), program, (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  uint64_t marks[2] = {0, 0};
  ssize_t  n        = read(fds[0], marks, sizeof marks);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  t.exit = Now();
  t.mark = marks[0];
  t.quit = marks[1];
  t.ok   = n == sizeof marks && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

void Measure(benchmark::State& state, const char* program, bool client, bool start) {
  double total = 0;
  for (auto _ : state) {
    RunTimes t = Spawn(program, client);
    if (!t.ok) {
      state.SkipWithError("the program did not run to its end");
      break;
    }
    double seconds = start ? (double)(t.mark - t.start) * 1e-9 : (double)(t.exit - t.quit) * 1e-9;
    state.SetIterationTime(seconds);
    total += seconds;
  }
  if (state.iterations())
    state.counters["ms"] = total * 1000.0 / (double)state.iterations();
}

void Ours_StartToFirstIdle(benchmark::State& state) { Measure(state, "client_run", true, true); }
void Base_StartToFirstIdle(benchmark::State& state) { Measure(state, "trivial_run", false, true); }
void Ours_QuitToExit(benchmark::State& state)       { Measure(state, "client_run", true, false); }
void Base_QuitToExit(benchmark::State& state)       { Measure(state, "trivial_run", false, false); }

BENCHMARK(Ours_StartToFirstIdle)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_StartToFirstIdle)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_QuitToExit)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_QuitToExit)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
