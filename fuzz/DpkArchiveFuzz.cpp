// Archive open and read on arbitrary bytes: the header search, the tables, the offset tables,
// decipherment and every decoder behind the sector reads.
#include "FuzzLibrary.h"
#include "YFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    FuzzStartLibrary();
    YFileSetReadErrorPolicy(YFILE_READERROR_FAIL);
    return true;
  }();
  (void)started;
  FuzzTempFile input(data, size);
  ARCHIVEREC*  archive = nullptr;
  if (input.Written() && YFileOpenArchive(input.Path(), 0, YFILE_ARCHIVE_NODISK, &archive)) {
    // Names the writer uses in its fixtures, plus the two internal files.
    static const char* names[] = {"(listfile)", "(attributes)", "f", "g", "a", "Data\\f0"};
    std::vector<uint8_t> buffer(1 << 16);
    for (const char* name : names) {
      FILEREC* file = nullptr;
      if (YFileOpenArchiveFile(archive, name, 0, &file) != YFILE_FOUND_ARCHIVE)
        continue;
      uint32_t got = 0;
      while (YFileReadArchiveFile(file, buffer.data(), 777, &got, nullptr, nullptr))
        ;
      YFileSetArchiveFilePointer(file, 5000, nullptr, 0);
      YFileReadArchiveFile(file, buffer.data(), uint32_t(buffer.size()), &got, nullptr, nullptr);
      YFileCloseArchiveFile(file);
    }
    YFileCloseArchive(archive);
  }
  return 0;
}
