// Reads the input as a binary model file, looks sections up in it as the runtime does, and
// writes what was read back in both forms.
#include "FuzzLibrary.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextWriter.h"

#include "Base/Status.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (FuzzStartLibrary(), MDLFileInitialize(), true);
  (void)s_started;
  uint32_t bytes = (uint32_t)size;
  if (bytes > 4)
    for (uint32_t tag : {MDLTag("VERS"), MDLTag("MODL"), MDLTag("GEOS"), MDLTag("BONE")})
      MDLFileFindSection(data + 4, bytes - 4, tag);
  MDLDATA data2;
  CStatus status;
  if (!MDLFileReadBinary(data, bytes, &data2, &status))
    return 0;
  CMDLBuffer     binary;
  CMDLTextBuffer text;
  MDLFileWriteBinaryTo(&data2, binary, &status);
  MDLFileWriteTextTo(&data2, text, &status);
  return 0;
}
