// The ADPCM decoder, one and two channels, over arbitrary bytes. The first input byte sets the capacity; the output buffer is exactly that large and
// the source an exact copy, so any access past either is caught.
#include "YComp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  size_t               capacity = size_t(data[0]) * 97 + 1;
  std::vector<uint8_t> src(data + 1, data + size);
  std::vector<uint8_t> out(capacity);
  size_t               n = capacity;
  YCompAdpcmDecode(out.data(), &n, src.data(), src.size(), 1, "fuzz");
  n = capacity;
  YCompAdpcmDecode(out.data(), &n, src.data(), src.size(), 2, "fuzz");
  return 0;
}
