// Low-detail height files: any bytes are refused with a report or give records whose heights
// were all read from the file.
#include "FuzzLibrary.h"
#include "WorldClient/MapLoad.h"
#include "YFile2.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibraryFatalReturns();
    FuzzDataDir();
    atexit(MapFreeLowDetail);
    return true;
  }();
  (void)s_started;
  if (size > 0x400000 || !FuzzWriteInput("F.qdl", data, size))
    return 0;
  FuzzInputFiles files;
  MapReadLowDetail(".", "F");
  float sum = 0;
  for (uint32_t i = 0; i < 4096; ++i)
    if (CMapAreaLow* low = MapLowDetailTable()[i])
      sum += low->heights[544] + low->bbox.max.z;
  (void)sum;
  MapFreeLowDetail();
  return 0;
}
