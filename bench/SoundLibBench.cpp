// Mixing speed of the sound library against real time: 32 looping channels of IMA ADPCM at
// 22.05 kHz, resampled to 44.1 kHz stereo and placed around the listener in 3-D, mixed on the
// non-realtime output on this thread. The baseline is the audio's own duration (one second per
// iteration), so the ratio reads as "times real time".
#include "SoundLib/OsAudioOut.h"
#include "SoundLib/OsSndLib.h"
#include "tools/wavwrite/WavFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMixRate  = 44100;
constexpr int kChannels = 32;
constexpr int kRate     = 22050;

using namespace WavFixture;

// Two seconds of a 330 Hz tone, mono IMA ADPCM.
Bytes ImaTone() { return ImaAdpcm(Sine(2 * kRate, 330.0f, kRate, 12000.0f), kRate); }

Bytes s_tone;

struct MemFile { size_t pos; };
void* MemOpen(const char*) { return new MemFile{0}; }
void  MemClose(void* h) { delete static_cast<MemFile*>(h); }
int   MemRead(void* out, int size, void* h) {
  MemFile* f = static_cast<MemFile*>(h);
  size_t left = s_tone.size() - f->pos, n = (size_t)size < left ? (size_t)size : left;
  memcpy(out, s_tone.data() + f->pos, n);
  f->pos += n;
  return (int)n;
}
int   MemSeek(void* h, int pos, signed char mode) {
  MemFile* f = static_cast<MemFile*>(h);
  long base = mode == 0 ? 0 : mode == 1 ? (long)f->pos : (long)s_tone.size();
  f->pos = (size_t)(base + pos);
  return (int)f->pos;
}
int   MemTell(void* h) { return (int)static_cast<MemFile*>(h)->pos; }

// 32 channels around the listener, started once for the whole run.
bool StartMix() {
  static bool s_started = false;
  if (s_started)
    return true;
  setenv("ALSOFT_DRIVERS", "null", 1);
  s_tone = ImaTone();
  FSOUND_File_SetCallbacks(MemOpen, MemClose, MemRead, MemSeek, MemTell);
  FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME);
  if (!FSOUND_Init(kMixRate, kChannels, 0))
    return false;
  for (int i = 0; i < kChannels; ++i) {
    FSOUND_STREAM* s = FSOUND_Stream_Open("tone.wav", FSOUND_HW3D | FSOUND_LOOP_NORMAL, 0, 0);
    if (!s)
      return false;
    int ch = FSOUND_Stream_PlayEx(FSOUND_FREE, s, nullptr, 0);
    double angle = 2.0 * M_PI * i / kChannels;
    const float pos[3] = {(float)(4.0 * std::cos(angle)), 0.0f, (float)(4.0 * std::sin(angle))};
    FSOUND_3D_SetAttributes(ch, pos, nullptr);
    FSOUND_SetVolume(ch, 64);
  }
  s_started = true;
  return true;
}

void Ours_Mix32ImaAdpcm3D(benchmark::State& state) {
  if (!StartMix()) {
    state.SkipWithError("the sound library did not start");
    return;
  }
  std::vector<float> out((size_t)kMixRate * 2);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    OsAudioOutRender(out.data(), kMixRate);   // one second of audio
    benchmark::DoNotOptimize(out.data());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(Ours_Mix32ImaAdpcm3D)->UseManualTime()->Unit(benchmark::kMillisecond);

// Real time: one second of audio takes one second to play.
void Base_Mix32ImaAdpcm3D(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(1.0);
}
BENCHMARK(Base_Mix32ImaAdpcm3D)->UseManualTime()->Unit(benchmark::kMillisecond);

void CloseMix(benchmark::State& state) {
  for (auto _ : state)
    FSOUND_Close();
}
BENCHMARK(CloseMix)->Iterations(1);

}  // namespace
