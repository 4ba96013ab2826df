// Map tables: any bytes are refused with a malformed-map report or give a header, area entries
// and name blocks whose lookups stay inside what the file holds.
#include "FuzzLibrary.h"
#include "WorldClient/Map.h"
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
    char tmpl[] = "/tmp/qorfuzzqdtXXXXXX";
    static std::string dir = mkdtemp(tmpl);
    atexit([] { std::filesystem::remove_all(dir); });
    YFileSetBasePath(dir.c_str());
    atexit(MapFreeTable);
    return dir;
  }();
  if (size > 0x400000)
    return 0;
  std::string path = s_dir + "/F.qdt";
  FILE*       out  = fopen(path.c_str(), "wb");
  if (!out)
    return 0;
  fwrite(data, 1, size, out);
  fclose(out);
  YFileRescanBaseDir();
  FILE2REC* file = nullptr;
  if (!YFileOpenFile("F.qdt", &file) || !file)
    return 0;
  if (MapReadTable(file)) {
    for (uint32_t i = 0; i < MapGetDoodadNameCount() + 1; ++i)
      if (const char* name = MapGetDoodadName(i))
        (void)std::string(name);
    for (uint32_t i = 0; i < MapGetMapObjNameCount() + 1; ++i)
      if (const char* name = MapGetMapObjName(i))
        (void)std::string(name);
  }
  MapFreeTable();
  YFileCloseFile(file);
  YFileRescanBaseDir();   // no loose-file table outlives the input
  return 0;
}
