// Low-detail height files: any bytes are refused with a report or give records whose heights
// were all read from the file.
#include "FuzzLibrary.h"
#include "WorldClient/MapLoad.h"
#include "YFile2.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string s_dir = [] {
    FuzzStartLibraryFatalReturns();
    char tmpl[] = "/tmp/qorfuzzqdlXXXXXX";
    static std::string dir = mkdtemp(tmpl);
    atexit([] { std::filesystem::remove_all(dir); });
    YFileSetBasePath(dir.c_str());
    atexit(MapFreeLowDetail);
    return dir;
  }();
  if (size > 0x400000)
    return 0;
  std::string path = s_dir + "/F.qdl";
  FILE*       out  = fopen(path.c_str(), "wb");
  if (!out)
    return 0;
  fwrite(data, 1, size, out);
  fclose(out);
  YFileRescanBaseDir();
  MapReadLowDetail(".", "F");
  float sum = 0;
  for (uint32_t i = 0; i < 4096; ++i)
    if (CMapAreaLow* low = MapLowDetailTable()[i])
      sum += low->heights[544] + low->bbox.max.z;
  (void)sum;
  MapFreeLowDetail();
  YFileRescanBaseDir();   // no loose-file table outlives the input
  return 0;
}
