// Zip archives: any bytes either open or are refused; every entry of an opened one reads,
// seeks back and loads without reading out of bounds.
#include "FuzzLibrary.h"
#include "YMem.h"
#include "YZip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_names;

int Collect(const char* name, void*) {
  s_names.push_back(name);
  return s_names.size() < 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int s_started = (FuzzStartLibrary(), 1);
  (void)s_started;
  FuzzTempFile input(data, size);
  if (!input.Written())
    return 0;
  ZipFileArchive* zip = YZipOpenArchive(input.Path());
  if (zip) {
    s_names.clear();
    YZipEnumFiles(zip, Collect, nullptr);
    for (const std::string& name : s_names) {
      ZIPFILE* fcb = YZipOpenFile(name.c_str(), zip);
      if (!fcb)
        continue;
      char     buffer[1024];
      uint32_t got = 0;
      for (int i = 0; i < 64 && YZipReadFile(fcb, buffer, sizeof(buffer), &got) && got; ++i) {}
      if (YZipSetFilePointer(fcb, 0, 0))
        YZipReadFile(fcb, buffer, 100, &got);
      YZipCloseFile(fcb);
      void* whole = nullptr;
      if (YZipLoadFile(name.c_str(), &whole, nullptr))
        YMEMFREE(whole);
    }
    YZipCloseArchive(zip);
  }
  return 0;
}
