// PCI id list files: the lookup reads only the given bytes and always terminates its names.
#include "Console/PciIds.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4)
    return 0;
  uint16_t vendor = (uint16_t)(data[0] | data[1] << 8);
  uint16_t device = (uint16_t)(data[2] | data[3] << 8);
  // A copy of exactly the text, so that a read past it is seen.
  std::vector<char> text(data + 4, data + size);
  char vendorName[16], deviceName[PCIIDS_NAMECHARS];
  memset(vendorName, 'x', sizeof vendorName);
  memset(deviceName, 'x', sizeof deviceName);
  uint32_t found = PciIdsLookup(text.data(), text.size(), vendor, device, vendorName, sizeof vendorName, deviceName,
                                sizeof deviceName);
  if ((found & PCIIDS_VENDOR) && !memchr(vendorName, 0, sizeof vendorName))
    abort();
  if ((found & PCIIDS_DEVICE) && !memchr(deviceName, 0, sizeof deviceName))
    abort();
  return 0;
}
