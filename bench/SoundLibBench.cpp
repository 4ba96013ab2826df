// Mixing speed of the sound library against real time: 32 looping channels of IMA ADPCM at
// 22.05 kHz, resampled to 44.1 kHz stereo and placed around the listener in 3-D, mixed on the
// non-realtime output on this thread. The baseline is the audio's own duration (one second per
// iteration), so the ratio reads as "times real time".
#include "SoundLib/OsAudioOut.h"
#include "SoundLib/OsSndLib.h"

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

typedef std::vector<unsigned char> Bytes;

void Put16(Bytes& b, uint32_t v) { b.push_back((unsigned char)v); b.push_back((unsigned char)(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
void PutTag(Bytes& b, const char* tag) { for (int i = 0; i < 4; ++i) b.push_back((unsigned char)tag[i]); }

const int kImaSteps[89] = {
  7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
  73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
  449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
  2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
  9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int ImaNibble(int sample, int& predictor, int& index) {
  int step = kImaSteps[index], diff = sample - predictor, code = 0;
  if (diff < 0) { code = 8; diff = -diff; }
  int delta = step >> 3;
  if (diff >= step) { code |= 4; diff -= step; delta += step; }
  if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
  if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
  predictor += code & 8 ? -delta : delta;
  predictor = predictor > 32767 ? 32767 : predictor < -32768 ? -32768 : predictor;
  index += kImaIndex[code];
  index = index < 0 ? 0 : index > 88 ? 88 : index;
  return code;
}

// Two seconds of a 330 Hz tone, mono IMA ADPCM in 256-byte blocks of 505 samples.
Bytes ImaTone() {
  const int perBlock = 505, blocks = 2 * kRate / perBlock + 1;
  Bytes data;
  int index = 0, n = 0;
  for (int b = 0; b < blocks; ++b) {
    auto next = [&]() { return (int)(12000.0 * std::sin(2.0 * M_PI * 330.0 * n++ / kRate)); };
    int predictor = next();
    Put16(data, (uint16_t)predictor); data.push_back((unsigned char)index); data.push_back(0);
    for (int i = 1; i < perBlock; i += 2) {
      int lo = ImaNibble(next(), predictor, index);
      int hi = ImaNibble(next(), predictor, index);
      data.push_back((unsigned char)(lo | (hi << 4)));
    }
  }
  Bytes b;
  PutTag(b, "RIFF"); Put32(b, 0); PutTag(b, "WAVE");
  PutTag(b, "fmt "); Put32(b, 20);
  Put16(b, 0x11); Put16(b, 1); Put32(b, kRate); Put32(b, kRate * 256 / perBlock);
  Put16(b, 256); Put16(b, 4); Put16(b, 2); Put16(b, perBlock);
  PutTag(b, "data"); Put32(b, (uint32_t)data.size());
  b.insert(b.end(), data.begin(), data.end());
  uint32_t riff = (uint32_t)b.size() - 8;
  memcpy(&b[4], &riff, 4);
  return b;
}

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
