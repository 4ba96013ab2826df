// Log lines of 80 characters against fprintf to a fully buffered FILE with a buffer of the same
// size. Both write to /dev/null so that only the formatting and buffering are measured.
#include "YLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const std::string kLine(80, 'x');
const char        kStamp[] = "6/14 12:34:56.789  ";   // the width of a real time stamp

void RunOurs(benchmark::State& state, int stamps) {
  HYLOG log = 0;
  if (!YLogCreate("/dev/null", YLOG_OPENNOW, &log)) {
    state.SkipWithError("no log");
    return;
  }
  YLogSetTimeStamps(log, stamps);
  for (auto _ : state)
    YLogWrite(log, "%s", kLine.c_str());
  YLogClose(log);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLine.size()));
}

void RunBase(benchmark::State& state, int stamps) {
  FILE* f = fopen("/dev/null", "w");
  if (!f) {
    state.SkipWithError("no file");
    return;
  }
  static char buffer[YLOG_BUFFER_BYTES];
  setvbuf(f, buffer, _IOFBF, sizeof buffer);
  for (auto _ : state) {
    if (stamps)
      fprintf(f, "%s%s\r\n", kStamp, kLine.c_str());
    else
      fprintf(f, "%s\r\n", kLine.c_str());
  }
  fclose(f);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLine.size()));
}

void Ours_Write80(benchmark::State& state)        { RunOurs(state, 1); }
void Base_Write80(benchmark::State& state)        { RunBase(state, 1); }
void Ours_Write80NoStamp(benchmark::State& state) { RunOurs(state, 0); }
void Base_Write80NoStamp(benchmark::State& state) { RunBase(state, 0); }

}  // namespace

BENCHMARK(Ours_Write80);
BENCHMARK(Base_Write80);
BENCHMARK(Ours_Write80NoStamp);
BENCHMARK(Base_Write80NoStamp);
