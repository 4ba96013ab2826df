#pragma once
// Downloadable sounds collection reader: instruments, their regions and the wave pool
// (8- and 16-bit PCM, first channel kept, converted to float in -1..1).
#include <cstddef>
#include <cstdint>
#include <vector>

class COsMidiStream;

// The highest wave rate a collection may give: the highest rate the audio output runs at.
constexpr uint32_t OS_MIDI_MAX_WAVE_RATE = 192000;

struct OsMidiDlsSample {                  // "wsmp"
  uint16_t unityNote     = 60;
  int16_t  fineTune      = 0;             // cents
  int32_t  gain          = 0;             // 1/655360 dB
  bool     looped        = false;
  uint32_t loopStart     = 0;             // in sample frames
  uint32_t loopLength    = 0;
};

struct OsMidiDlsEnvelope {               // volume envelope from "art1", in seconds and 0..1
  float    attack        = 0.0f;
  float    decay         = 0.0f;
  float    sustain       = 1.0f;
  float    release       = 0.05f;         // a short fade when the collection gives none
};

struct OsMidiDlsWave {
  uint32_t           sampleRate;
  std::vector<float> samples;
  bool               hasSample;           // the wave carried its own "wsmp"
  OsMidiDlsSample    sample;
};

struct OsMidiDlsRegion {
  uint8_t         keyLow, keyHigh;
  uint8_t         velocityLow, velocityHigh;
  uint32_t        wave;                   // index into OsMidiDls::waves, resolved through the pool table
  OsMidiDlsSample sample;                 // the region's "wsmp", else the wave's, else defaults
  OsMidiDlsEnvelope envelope;             // the region's articulation, else the instrument's
};

struct OsMidiDlsInstrument {
  uint32_t                     bank;      // MSB << 7 | LSB
  uint32_t                     program;
  bool                         drum;
  std::vector<OsMidiDlsRegion> regions;
};

struct OsMidiDls {
  std::vector<OsMidiDlsInstrument> instruments;
  std::vector<OsMidiDlsWave>       waves;
};

// Parses `size` bytes; false (with `dls` cleared) when any chunk is truncated, a reference or a
// loop is out of range, or a wave's rate is 0 or above OS_MIDI_MAX_WAVE_RATE.
bool OsMidiDlsRead(const uint8_t* data, size_t size, OsMidiDls* dls);
// Reads the collection from everything between the stream's position and its end, as above.
bool OsMidiDlsLoad(COsMidiStream* stream, OsMidiDls* dls);
