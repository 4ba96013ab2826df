// YComp: the ADPCM decoder for 16-bit samples, one or two interleaved channels.
#include "YComp.h"
#include "YCompInt.h"

#include "YErr.h"

// Turns a stream of byte codes into 16-bit samples by adding scaled steps to a running predictor.
// Each channel keeps its own predictor and its own index into the step table; a data code moves
// both, so the step size follows the signal. Running out of output space ends decoding early with
// success, while a short header or a wrong channel count fails.
const int32_t g_adpcmStepTable[YCOMP_ADPCM_STEPS] = {
  7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
  25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
  88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
  307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
  1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
  12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Indexed by the low five bits of a code. Even values lower the index by one; odd ones, which add
// a full step, keep it or raise it by up to 8.
const int32_t g_adpcmIndexTable[32] = {
  -1, 0, -1, 4, -1, 2, -1, 6, -1, 1, -1, 5, -1, 3, -1, 7,
  -1, 1, -1, 5, -1, 3, -1, 7, -1, 2, -1, 4, -1, 6, -1, 8,
};

namespace {

int ClampIndex(int index) {
  return index < 0 ? 0 : index > YCOMP_ADPCM_MAX_INDEX ? YCOMP_ADPCM_MAX_INDEX : index;
}

int32_t ClampSample(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Writes one little-endian sample; false once fewer than 2 bytes of capacity remain.
bool Put(uint8_t* out, size_t capacity, size_t* n, int32_t sample) {
  if (capacity - *n < 2)
    return false;
  out[*n]     = uint8_t(sample);
  out[*n + 1] = uint8_t(uint32_t(sample) >> 8);
  *n += 2;
  return true;
}

}  // namespace

int YCompAdpcmDecode(void* dest, size_t* destSize, const void* source, size_t sourceSize,
                     int channels, const char*) {
  const uint8_t* src      = static_cast<const uint8_t*>(source);
  uint8_t*       out      = static_cast<uint8_t*>(dest);
  size_t         capacity = *destSize;
  *destSize               = 0;
  // Byte 0 is not read, byte 1 is the shift, then comes one start sample per channel: 4 bytes for
  // mono, 6 for stereo.
  size_t head             = 2 + 2 * size_t(channels);
  if ((channels != 1 && channels != 2) || sourceSize < head) {
    YErrSetLastError(YERR_FILE);
    return 0;
  }
  uint32_t shift        = src[1];
  int32_t  predictor[2] = {0, 0};
  int      index[2]     = {YCOMP_ADPCM_START_INDEX, YCOMP_ADPCM_START_INDEX};
  size_t   n            = 0;
  for (int c = 0; c < channels; ++c) {
    predictor[c] = int16_t(src[2 + 2 * c] | (src[3 + 2 * c] << 8));
    if (!Put(out, capacity, &n, predictor[c])) {
      *destSize = n;
      return 1;
    }
  }
  int  ch   = channels - 1;
  bool room = true;
  for (size_t i = head; room && i < sourceSize; ++i) {
    uint32_t code = src[i];
    // Starting from channel 1, the flip sends the first stereo code to channel 0.
    if (channels == 2)
      ch ^= 1;
    if (code & 0x80) {
      switch (code & 0x7F) {
      case 0:
        room      = Put(out, capacity, &n, predictor[ch]);
        index[ch] = ClampIndex(index[ch] - 1);
        break;
      case 1:
      case 2:
        // Changes only the step index and yields no sample, so the flip is undone and the next
        // code serves the same channel.
        index[ch] = ClampIndex(index[ch] + ((code & 0x7F) == 1 ? 8 : -8));
        if (channels == 2)
          ch ^= 1;
        break;
      default:
        break;
      }
      continue;
    }
    int32_t s = g_adpcmStepTable[index[ch]];
    // With step 16, shift 2 and code 0x05, d becomes 4 + 16 + 4 = 24, and the index later rises by
    // 2. Shifting by 32 or more would be undefined, hence the test.
    int32_t d = shift < 32 ? s >> shift : 0;
    for (uint32_t b = 0; b < 6; ++b)
      if (code & (1u << b))
        d += s >> b;
    predictor[ch] = ClampSample(code & 0x40 ? predictor[ch] - d : predictor[ch] + d);
    room          = Put(out, capacity, &n, predictor[ch]);
    index[ch]     = ClampIndex(index[ch] + g_adpcmIndexTable[code & 0x1F]);
  }
  *destSize = n;
  return 1;
}
