// UTF-8 decoding with and without a bound, and UTF-16 encoding, over arbitrary bytes.
#include "Base/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Unbounded: the text is the input up to its first NUL, in a block of exactly that length.
  const void* nul = memchr(data, 0, size);
  size_t      len = nul ? (size_t)((const uint8_t*)nul - data) : size;
  std::vector<char> text(data, data + len);
  text.push_back(0);
  std::vector<char16_t> out(len + 1);
  uint32_t units = 0, bytes = 0;
  UTF8ToUTF16(out.data(), (uint32_t)out.size(), text.data(), UTF_NOBOUND, &units, &bytes);
  UTF8ToUTF16Size(text.data(), UTF_NOBOUND, &bytes);
  uint32_t n;
  UTF8DecodeChar(text.data(), &n);
  // Bounded over the raw bytes, NULs included, into a small destination.
  char16_t small[7];
  UTF8ToUTF16(small, 7, (const char*)data, (uint32_t)size, &units, &bytes);
  // UTF-16 units from the input pairs, then back through the converter in small chunks.
  std::vector<char16_t> wide(size / 2 + 1);
  memcpy(wide.data(), data, size / 2 * 2);
  wide[size / 2] = 0;
  const char16_t* src = wide.data();
  uint32_t        left = (uint32_t)wide.size();
  for (int guard = 0; guard < 100000; ++guard) {
    char    chunk[5];
    int32_t r = UTF16ToUTF8(chunk, (uint32_t)(guard % 5), src, left, &bytes, &units);
    src += units;
    left -= units;
    if (r <= 0)
      break;
  }
  UTF16ToUTF8Size(wide.data(), (uint32_t)wide.size(), &units);
  return 0;
}
