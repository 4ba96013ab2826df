// Compressed loose files (".oq"): any bytes either fail the open or read, seek back and load
// without reading out of bounds.
#include "FuzzLibrary.h"
#include "YFile2.h"

#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string s_dir;
  if (s_dir.empty()) {
    FuzzStartLibrary();
    char tmpl[] = "/tmp/qoroqfuzz.XXXXXX";
    s_dir = mkdtemp(tmpl);
    YFileSetBasePath(s_dir.c_str());
  }
  std::string path = s_dir + "/f.bin.oq";
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  FILE2REC* handle = nullptr;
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
  // The file table is dropped after every input: the library is never shut down here, and
  // the table left at exit would read as a leak.
  YFileRescanBaseDir();
  return 0;
}
