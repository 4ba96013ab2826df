// The grammar-code rewrite of font-string texts over arbitrary bytes (up to the first NUL).
#include "Frame/CSimpleFontString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* nul = memchr(data, 0, size);
  size_t      len = nul ? (size_t)((const uint8_t*)nul - data) : size;
  std::string text((const char*)data, len);
  std::string out;
  if (FontStringApplyGrammar(text.c_str(), &out) && out.size() > text.size())
    __builtin_trap();   // a rewrite only ever shortens the text
  return 0;
}
