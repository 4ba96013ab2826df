// WAVE files through the sound library's decoder: the first byte asks for mono and picks a seek;
// the rest is the file. Any bytes are refused at open, or decode (the header check and the IMA
// ADPCM decoder are the library's own; PCM and MS ADPCM go through libsndfile) to at most what
// the file's frame count says, without reading outside the file. Other containers are left to
// libsndfile's own fuzzing.
#include "FuzzLibrary.h"
#include "SoundLib/OsSndLibInt.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  if (size < 5 || size > (1u << 20) || memcmp(data + 1, "RIFF", 4) != 0)
    return 0;
  FuzzTempFile file(data + 1, size - 1);
  if (!file.Written())
    return 0;
  OsSndDecoder* decoder = nullptr;
  if (OsSndDecoderOpen(file.Path(), data[0] & 1, &decoder) != 0 || !decoder)
    return 0;
  OsSndDecoderInfo info;
  OsSndDecoderGetInfo(decoder, &info);
  // Decode a bounded stretch twice: from the start, then from a seek the byte chooses.
  std::vector<int16_t> pcm(4096 * 2);
  int64_t decoded = 0;
  for (int step = 0; step < 64; ++step) {
    int got = OsSndDecoderRead(decoder, pcm.data(), 4096);
    if (got < 0 || got > 4096)
      abort();
    if (got == 0)
      break;
    decoded += got;
  }
  if (info.frames > 0 && decoded > info.frames)
    abort();
  if (info.frames > 0 && OsSndDecoderSeek(decoder, (int64_t)(data[0] >> 1) * info.frames / 128)) {
    int got = OsSndDecoderRead(decoder, pcm.data(), 4096);
    if (got < 0 || got > 4096)
      abort();
  }
  OsSndDecoderClose(decoder);
  return 0;
}
