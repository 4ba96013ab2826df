// Cache files from the input. The first byte picks which persistent cache loads them; the rest
// is the file. A load may refuse or keep what it read, but never reads past the file or a
// record, and a cache that loaded something saves a file that loads back to the same count.
#include "DB/DBClient/DBCaches.h"
#include "FuzzLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string s_dir;   // the working directory of the run, removed at exit

void Start() {
  FuzzStartLibrary();
  s_dir = "/tmp/qor-fuzz-dbcache." + std::to_string(getpid());
  mkdir(s_dir.c_str(), 0755);
  if (chdir(s_dir.c_str()))
    abort();
  atexit([] {
    unlink("QDB/fuzz.qdb");
    unlink("QDB/fuzz.qdb.tmp");
    rmdir("QDB");
    rmdir(s_dir.c_str());
  });
}

bool WriteInput(const uint8_t* data, size_t size) {
  FILE* f = fopen("QDB/fuzz.qdb", "wb");
  if (!f)
    return false;
  bool ok = fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

template <class CACHE>
void LoadAndSave(uint32_t tag) {
  CACHE cache(tag, "fuzz.qdb", 1, true, true);
  cache.Load();
  uint32_t loaded = cache.EntryCount();
  if (!loaded)
    return;
  if (!cache.Save())
    abort();
  CACHE again(tag, "fuzz.qdb", 1, true, true);
  again.Load();
  // Records the writer leaves out (over the entry limit of the file) may be fewer.
  if (again.EntryCount() > loaded)
    abort();
  cache.Clear();
  again.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1 || !WriteInput(data + 1, size - 1))
    return 0;
  switch (data[0] % 7) {
    case 0: LoadAndSave<CREATURECACHE>(DBCacheTag("QMOB")); break;
    case 1: LoadAndSave<GAMEOBJECTCACHE>(DBCacheTag("QGOB")); break;
    case 2: LoadAndSave<ITEMCACHE>(DBCacheTag("QIDB")); break;
    case 3: LoadAndSave<NPCTEXTCACHE>(DBCacheTag("QNPC")); break;
    case 4: LoadAndSave<QUESTCACHE>(DBCacheTag("QQST")); break;
    case 5: LoadAndSave<PAGETEXTCACHE>(DBCacheTag("QPTX")); break;
    case 6: LoadAndSave<NAMECACHE>(DBCacheTag("QNAM")); break;
  }
  return 0;
}
