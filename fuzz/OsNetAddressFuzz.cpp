// Address texts of the socket layer (settings, lookup lists): any text either parses to an address
// other than 0 or is refused, and what parses formats back to a text that parses the same.
#include "Os/OsNet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  uint16_t    defaultPort = (uint16_t)(data[0] | data[1] << 8);
  std::string text((const char*)data + 2, size - 2);
  text.resize(strnlen(text.c_str(), text.size()));
  NETADDR addr;
  memset(&addr, 0xA5, sizeof addr);
  if (!OsNetParseAddress(text.c_str(), defaultPort, &addr))
    return 0;
  if (!addr.addr)
    abort();
  char    formatted[32];
  NETADDR again;
  OsNetFormatAddress(&addr, formatted, sizeof formatted);
  if (!OsNetParseAddress(formatted, 0, &again) || !OsNetCompareAddress(&addr, &again, nullptr))
    abort();
  return 0;
}
