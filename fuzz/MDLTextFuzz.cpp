// Reads the input as a text model file and writes what was read back in both forms.
#include "FuzzLibrary.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"

#include "Base/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), MDLFileInitialize(), true);
  (void)s_started;
  std::string text((const char*)data, size);   // terminated; an inner zero ends the text
  MDLDATA     model;
  CStatus     status;
  if (!MDLFileReadText(text.c_str(), &model, &status))
    return 0;
  CMDLBuffer     binary;
  CMDLTextBuffer out;
  MDLFileWriteBinaryTo(&model, binary, &status);
  MDLFileWriteTextTo(&model, out, &status);
  return 0;
}
