// WAV fixtures for the sound tests and benchmarks: RIFF/WAVE files built in memory, PCM and a
// small IMA ADPCM encoder (mono, 256-byte blocks of 505 samples). Test and tool code only.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace WavFixture {

// Builds complete RIFF/WAVE images in memory as byte vectors. Samples go to Pcm16 or ImaAdpcm,
// which serialise them into a payload and pass it to Wave for the chunk headers. The Put helpers
// append low byte first, and nothing is kept between calls.
typedef std::vector<unsigned char> Bytes;

inline void Put16(Bytes& b, uint32_t v) { b.push_back((unsigned char)v); b.push_back((unsigned char)(v >> 8)); }
inline void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
inline void PutTag(Bytes& b, const char* tag) { for (int i = 0; i < 4; ++i) b.push_back((unsigned char)tag[i]); }

struct WaveFormat {
  uint16_t tag;
  uint16_t channels;
  uint32_t rate;
  uint16_t blockAlign;
  uint16_t bits;
  Bytes    extra;        // cbSize and what follows, for ADPCM
};

inline Bytes Wave(const WaveFormat& f, const Bytes& data, uint32_t factFrames = 0) {
  Bytes fmt;
  Put16(fmt, f.tag); Put16(fmt, f.channels); Put32(fmt, f.rate);
  // Byte rate. Any tag but 1 is taken to pack 505 samples a block: 22050 Hz with 256-byte blocks
  // gives 5644800 / 505 = 11177.
  Put32(fmt, f.rate * f.blockAlign / (f.tag == 1 ? 1 : 505));
  Put16(fmt, f.blockAlign); Put16(fmt, f.bits);
  fmt.insert(fmt.end(), f.extra.begin(), f.extra.end());
  Bytes b;
  // The zero holds the place of the RIFF size, patched at offset 4 once the total is known; that
  // size leaves out the first 8 bytes.
  PutTag(b, "RIFF"); Put32(b, 0); PutTag(b, "WAVE");
  PutTag(b, "fmt "); Put32(b, (uint32_t)fmt.size()); b.insert(b.end(), fmt.begin(), fmt.end());
  // With a count of 0, as from Pcm16, the chunk is left out.
  if (factFrames) { PutTag(b, "fact"); Put32(b, 4); Put32(b, factFrames); }
  PutTag(b, "data"); Put32(b, (uint32_t)data.size()); b.insert(b.end(), data.begin(), data.end());
  uint32_t riff = (uint32_t)b.size() - 8;
  memcpy(&b[4], &riff, 4);
  return b;
}

inline Bytes Pcm16(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
  Bytes data;
  for (int16_t s : samples) Put16(data, (uint16_t)s);
  return Wave({1, channels, rate, (uint16_t)(2 * channels), 16, {}}, data);
}

inline std::vector<int16_t> Constant(int frames, int16_t level) { return std::vector<int16_t>(frames, level); }

inline std::vector<int16_t> Sine(int frames, float hz, uint32_t rate, float amplitude = 16000.0f) {
  std::vector<int16_t> s(frames);
  for (int i = 0; i < frames; ++i)
    s[i] = (int16_t)(amplitude * std::sin(2.0f * 3.14159265358979f * hz * (float)i / (float)rate));
  return s;
}

// A small IMA ADPCM encoder: mono, 256-byte blocks of 505 samples.
inline constexpr int kImaSteps[89] = {
  7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
  73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
  449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
  2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
  9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
inline constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Quantises the difference from the prediction to a sign bit and three magnitude bits, then moves
// predictor and index as a decoder would, so both stay in step. From predictor 0 and index 0 (step
// 7), sample 10 gives code 6, predictor 10 and index 6.
inline int ImaNibble(int sample, int& predictor, int& index) {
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

inline Bytes ImaAdpcm(const std::vector<int16_t>& samples, uint32_t rate) {
  const int perBlock = 505;
  Bytes data;
  int index = 0;
  size_t blocks = (samples.size() + perBlock - 1) / perBlock;
  for (size_t b = 0; b < blocks; ++b) {
    auto at = [&](size_t i) { return i < samples.size() ? samples[i] : (int16_t)0; };
    // The block's first sample is stored whole in the 4-byte header, leaving 504 samples as 252
    // bytes: 256 in all. The step index carries over from the previous block.
    int predictor = at(b * perBlock);
    Put16(data, (uint16_t)predictor); data.push_back((unsigned char)index); data.push_back(0);
    for (int i = 1; i < perBlock; i += 2) {
      int lo = ImaNibble(at(b * perBlock + i), predictor, index);
      int hi = ImaNibble(at(b * perBlock + i + 1), predictor, index);
      // The earlier sample takes the low nibble.
      data.push_back((unsigned char)(lo | (hi << 4)));
    }
  }
  Bytes extra;
  Put16(extra, 2); Put16(extra, perBlock);
  // The real sample count lets a reader drop the zero padding: 600 samples fill two blocks, which
  // decode to 1010.
  return Wave({0x11, 1, rate, 256, 4, extra}, data, (uint32_t)samples.size());
}

}  // namespace WavFixture
