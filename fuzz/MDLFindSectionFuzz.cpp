// Looks sections up in the input as the runtime does with a loaded binary image (the bytes after
// the magic), and checks that every section found lies wholly inside the image.
#include "FuzzLibrary.h"
#include "MDLFile/MDLFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const uint32_t s_tags[] = {
  MDLTag("VERS"), MDLTag("MODL"), MDLTag("SEQS"), MDLTag("GLBS"), MDLTag("MTLS"), MDLTag("TEXS"), MDLTag("TXAN"),
  MDLTag("GEOS"), MDLTag("GEOA"), MDLTag("BONE"), MDLTag("LITE"), MDLTag("HELP"), MDLTag("ATCH"), MDLTag("PIVT"),
  MDLTag("PREM"), MDLTag("PRE2"), MDLTag("RIBB"), MDLTag("CAMS"), MDLTag("EVTS"), MDLTag("HTST"), MDLTag("CLID"),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  uint32_t bytes = (uint32_t)size;
  for (uint32_t tag : s_tags) {
    const uint8_t* found = (const uint8_t*)MDLFileFindSection(data, bytes, tag);
    if (!found)
      continue;
    uint32_t length = 0;
    // The size field and the data after it lie inside the image.
    if (found < data + 4 || found + 4 > data + size)
      abort();
    memcpy(&length, found, 4);
    if ((uint64_t)(found + 4 - data) + length > size)
      abort();
  }
  return 0;
}
