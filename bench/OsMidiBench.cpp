// Render speed of the music synthesiser against real time: 16 voices sounding at once over a
// looped 8-bit sample, one second of 44.1 kHz stereo per iteration. The baseline is the audio's
// own duration, so the ratio reads as "times real time".
#include "Os/OsMidiDls.h"
#include "Os/OsMidiSynth.h"
#include "tools/midiwrite/MidiFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;

void Ours_Render16Voices(benchmark::State& state) {
  midi_test::Bytes file = midi_test::TinyDls();
  OsMidiDls        dls;
  if (!OsMidiDlsRead(file.data(), file.size(), &dls)) {
    state.SkipWithError("collection did not read");
    return;
  }
  COsMidiSynth synth(kRate);
  synth.SetCollection(&dls);
  for (int v = 0; v < 16; ++v)
    synth.Event(uint8_t(0x90 | (v % 8)), uint8_t(48 + v), 100);   // note on, 8 channels
  std::vector<float> out(2 * kRate);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    synth.Render(out.data(), kRate);
    benchmark::DoNotOptimize(out.data());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["voices"] = synth.ActiveVoices();
}
BENCHMARK(Ours_Render16Voices)->UseManualTime()->Unit(benchmark::kMillisecond);

void Base_Render16Voices(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(1.0);
}
BENCHMARK(Base_Render16Voices)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
