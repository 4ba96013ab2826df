// Compressed loose files (".oq"): any bytes either fail the open or read, seek back and load
// without reading out of bounds.
#include "FuzzLibrary.h"
#include "YFile2.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), FuzzDataDir(), true);
  (void)s_started;
  if (!FuzzWriteInput("f.bin.oq", data, size))
    return 0;
  FuzzInputFiles files;
  FILE2REC*      handle = nullptr;
  if (YFileOpenFile("f.bin", &handle)) {
    char     buffer[4096];
    uint32_t got = 0;
    for (int i = 0; i < 256 && YFileReadFile(handle, buffer, sizeof(buffer), &got, nullptr) && got; ++i) {}
    YFileSetFilePointer(handle, 10, nullptr, 0);
    YFileCloseFile(handle);
  }
  void* whole = nullptr;
  if (YFileLoadFile("f.bin", &whole, nullptr, 1, nullptr))
    YFileUnloadFile(whole);
  return 0;
}
