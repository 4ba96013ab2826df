// Adapter ids from outside the program: any bytes as a sysfs attribute give a value or a
// refusal, and as a display device's id string (cut to the record's size) give vendor and device
// ids only when the string is long enough; nothing reads outside the input.
#include "gx/GxDisplay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The attribute, exactly as read: no terminator.
  std::vector<char> attribute(data, data + size);
  uint32_t value = 0;
  GxDisplayParseHex(attribute.data(), attribute.size(), &value);

  // The id string, as a display device record holds it.
  char id[GX_DISPLAY_ID_CHARS] = {};
  memcpy(id, data, size < sizeof id - 1 ? size : sizeof id - 1);
  uint16_t vendor = 0, device = 0;
  int parsed = GxDisplayParseAdapterId(id, &vendor, &device);
  if (parsed != (strlen(id) >= GX_ADAPTERID_MIN_CHARS))
    abort();
  return 0;
}
