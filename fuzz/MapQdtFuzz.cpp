// Map tables: any bytes are refused with a malformed-map report or give a header, area entries
// and name blocks whose lookups stay inside what the file holds.
#include "FuzzLibrary.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "YFile2.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibraryFatalReturns();
    FuzzDataDir();
    atexit(MapFreeTable);
    return true;
  }();
  (void)s_started;
  if (size > 0x400000 || !FuzzWriteInput("F.qdt", data, size))
    return 0;
  FuzzInputFiles files;
  FILE2REC*      file = nullptr;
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
  return 0;
}
