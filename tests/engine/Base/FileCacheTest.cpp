/*
 * Runs the file cache against real files in a temporary directory. The fixture replaces the
 * cache's load procedure with CountingLoad, which passes requests on to YFileLoadFile and counts
 * them by name, so a test can tell a cache hit from a second read. SetUp and TearDown destroy the
 * cache around every fixture test, because cache and counters outlive a single test. Files go in
 * through Write and come back through Load, after which the counters and the cache's own file
 * count show what happened.
 */
#include "Base/FileCache.h"

#include "TestSupport.h"
#include "YFile2.h"
#include "YLog.h"
#include "YMem.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>
#include <string>

namespace {

// Keys are the names exactly as the loader received them, and the map compares case, so two
// spellings of one file would be counted apart. Reads() adds up all spellings.
std::map<std::string, int> s_reads;
std::map<std::string, int> s_started;   // background loads that began

int CountingLoad(const char* name, void** buffer, uint32_t* size, uint32_t extraBytes,
                 FILEOVERLAPPED* overlapped) {
  // Counted before the load is tried, so a request that fails counts too.
  ++s_reads[name];
  int result = YFileLoadFile(name, buffer, size, extraBytes, overlapped);
  // A non-null overlapped marks a background load. A nonzero result only means that it started;
  // the read itself can still fail later.
  if (result && overlapped)
    ++s_started[name];
  return result;
}

class FileCache : public testing::Test {
protected:
  void SetUp() override {
    s_reads.clear();
    s_started.clear();
    // Entries left in the cache would be served as hits and never reach the counting procedure.
    FileCacheDestroy();
    FileCacheSetLoadProc(CountingLoad);
    YFileSetBasePath(m_dir.Path().c_str());
  }
  void TearDown() override {
    FileCacheDestroy();
    FileCacheSetLoadProc(nullptr);
    YFileDestroy();
  }
  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = fopen(m_dir.File(name).c_str(), "wb");
    // A fatal assertion in a helper returns from the helper only; the calling test goes on.
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    // The rescan comes after fclose, when the buffered bytes have reached the file.
    YFileRescanBaseDir();
  }
  // Returns the content as a string and frees the caller's buffer. A failed load gives
  // "<missing>", which keeps it apart from an empty file, which gives "".
  std::string Load(const char* name) {
    void*    buffer = nullptr;
    uint32_t size   = 0;
    if (!FileCacheLoadFile(name, &buffer, &size))
      return "<missing>";
    // The byte just past the content must exist and be zero: for a 5-byte file that is index 5,
    // though size still says 5.
    EXPECT_EQ(static_cast<char*>(buffer)[size], 0) << "trailing zero";
    std::string bytes(static_cast<char*>(buffer), size);
    YMEMFREE(buffer);
    return bytes;
  }
  int Reads() const {
    int n = 0;
    for (const auto& r : s_reads)
      n += r.second;
    return n;
  }

  TempDir m_dir;
};

}  // namespace

TEST_F(FileCache, OneReadSeparateCopies) {
  Write("a.txt", "hello");
  void *first = nullptr, *second = nullptr;
  uint32_t size1 = 0, size2 = 0;
  ASSERT_TRUE(FileCacheLoadFile("a.txt", &first, &size1));
  // The other spelling must find the same entry, yet the caller gets a buffer of its own, which it
  // has to free itself.
  ASSERT_TRUE(FileCacheLoadFile("A.TXT", &second, &size2));
  EXPECT_NE(first, second);
  EXPECT_EQ(size1, 5u);
  EXPECT_EQ(size2, 5u);
  // Six bytes compare the five letters and the trailing zero.
  EXPECT_EQ(memcmp(first, "hello", 6), 0);
  EXPECT_EQ(memcmp(second, "hello", 6), 0);
  YMEMFREE(first);
  YMEMFREE(second);
  EXPECT_EQ(Reads(), 1);
  EXPECT_EQ(FileCacheGetFileCount(), 1u);
  EXPECT_TRUE(FileCacheIsLoaded("a.TXT"));
}

TEST_F(FileCache, MissingAndEmptyFiles) {
  // Starts from a junk pointer and size, so the checks below prove that a failed load resets both
  // outputs.
  void*    buffer = reinterpret_cast<void*>(1);
  uint32_t size   = 7;
  EXPECT_FALSE(FileCacheLoadFile("none.bin", &buffer, &size));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(FileCachePrefetch("none.bin"));
  EXPECT_FALSE(FileCacheIsLoaded("none.bin"));
  EXPECT_EQ(FileCacheGetFileCount(), 0u);

  // A file of zero bytes is a successful load and takes up an entry, unlike a missing one.
  Write("empty.bin", "");
  EXPECT_EQ(Load("empty.bin"), "");
  EXPECT_EQ(FileCacheGetFileCount(), 1u);
}

TEST_F(FileCache, LeastRecentlyUsedGoesFirst) {
  char name[32];
  // Writes 129 files, one more than the 128 entries the cache keeps. Each file holds its own name,
  // so a mixed-up entry would show in the content.
  for (int i = 0; i <= 128; ++i) {
    snprintf(name, sizeof(name), "f%03d.bin", i);
    Write(name, name);
  }
  for (int i = 0; i < 128; ++i) {
    snprintf(name, sizeof(name), "f%03d.bin", i);
    ASSERT_TRUE(FileCachePrefetch(name));
  }
  EXPECT_EQ(Load("f000.bin"), "f000.bin");   // a hit makes it the newest
  EXPECT_EQ(Load("f128.bin"), "f128.bin");   // evicts f001
  EXPECT_EQ(FileCacheGetFileCount(), 128u);
  EXPECT_TRUE(FileCacheIsLoaded("f000.bin"));
  EXPECT_FALSE(FileCacheIsLoaded("f001.bin"));
  // A prefetch reads in the background: under load f002's read may still be on its way.
  for (int wait = 0; wait < 500 && !FileCacheIsLoaded("f002.bin"); ++wait)
    usleep(10000);
  // The wait above is limited to 500 rounds of 10 ms, so a read that never completes fails here
  // after about five seconds instead of hanging the test.
  EXPECT_TRUE(FileCacheIsLoaded("f002.bin"));
  // 128 prefetches and the load of f128 make 129. Loading f000 used its prefetched entry and added
  // no read.
  EXPECT_EQ(Reads(), 129);
}

TEST_F(FileCache, UncachableNamesAreReadEveryTime) {
  Write("tex.blp", "pixels");
  FileCacheAddUncachable("TEX.blp");
  // The name goes in twice with different case, yet the single removal below makes the file
  // cachable again: duplicates do not pile up and case is ignored.
  FileCacheAddUncachable("tex.blp");
  EXPECT_EQ(Load("tex.blp"), "pixels");
  EXPECT_EQ(Load("tex.blp"), "pixels");
  EXPECT_EQ(s_reads["tex.blp"], 2);
  EXPECT_EQ(FileCacheGetFileCount(), 0u);
  EXPECT_FALSE(FileCachePrefetch("tex.blp"));

  FileCacheFlush();   // uncachable names stay
  EXPECT_EQ(Load("tex.blp"), "pixels");
  EXPECT_EQ(FileCacheGetFileCount(), 0u);

  FileCacheRemoveUncachable("Tex.Blp");
  EXPECT_EQ(Load("tex.blp"), "pixels");
  EXPECT_EQ(Load("tex.blp"), "pixels");
  // Two reads before the flush, one after it and one that fills the cache make 4. The last load is
  // a hit, and the refused prefetch never reached the loader.
  EXPECT_EQ(s_reads["tex.blp"], 4);
  EXPECT_EQ(FileCacheGetFileCount(), 1u);
  FileCacheFlush();
  EXPECT_EQ(FileCacheGetFileCount(), 0u);
  EXPECT_FALSE(FileCacheIsLoaded("tex.blp"));
}

// An ".oq" file whose header states more than its cut stream holds: its load opens, then
// fails in the read (on the read thread for a prefetch).
std::string BrokenOq(size_t size) {
  std::string data(size, 'q');
  // Overwrites the run of 'q', which deflate would shrink to almost nothing, with varied but
  // repeatable bytes.
  for (size_t i = 0; i < size; ++i)
    data[i] = (char)(i * 131 >> 3);
  uLongf      bound = compressBound(data.size());
  std::string packed(bound, '\0');
  // bound goes in as the room available and comes back as the packed length, so the cut below
  // halves the real stream and not the spare room.
  compress2((Bytef*)packed.data(), &bound, (const Bytef*)data.data(), data.size(), 6);
  packed.resize(bound / 2);
  std::string file(4, '\0');
  // Takes the low four bytes of size, as laid out on a little-endian machine. They state the full
  // unpacked length, which the cut stream cannot deliver.
  memcpy(file.data(), &size, 4);
  return file + "OQ00" + std::string(16, 'd') + packed;
}

TEST_F(FileCache, BackgroundLoadThatFailsIsReleased) {
  // Stored with the ".oq" ending but requested without it. "<missing>" alone would also fit a file
  // that was not found; the s_started check below shows that the file does open.
  Write("broken.bin.oq", BrokenOq(20000));
  EXPECT_EQ(Load("broken.bin"), "<missing>");
  EXPECT_EQ(FileCacheGetFileCount(), 0u);
  EXPECT_FALSE(FileCacheIsLoaded("broken.bin"));
  EXPECT_EQ(Load("broken.bin"), "<missing>") << "tried again, not served from the cache";
  EXPECT_EQ(s_reads["broken.bin"], 2);

  // A prefetch starts it in the background; the failed entry is never loaded, and a load or a
  // flush releases it.
  ASSERT_TRUE(FileCachePrefetch("broken.bin"));
  EXPECT_FALSE(FileCacheIsLoaded("broken.bin"));
  EXPECT_EQ(Load("broken.bin"), "<missing>");
  EXPECT_EQ(FileCacheGetFileCount(), 0u);
  ASSERT_TRUE(FileCachePrefetch("broken.bin"));
  FileCacheFlush();
  EXPECT_EQ(FileCacheGetFileCount(), 0u);
  EXPECT_EQ(s_started["broken.bin"], 2) << "both prefetches began in the background";

  // The packed file is removed first, so only the plain one can answer to the name. Its success
  // shows that the earlier failures left nothing behind.
  std::remove(m_dir.File("broken.bin.oq").c_str());
  Write("broken.bin", "mended");
  EXPECT_EQ(Load("broken.bin"), "mended");
  EXPECT_TRUE(FileCacheIsLoaded("broken.bin"));
}

TEST_F(FileCache, DumpListsFilesAndTotal) {
  Write("ten.bin", std::string(10, 'x'));
  Write("twenty.bin", std::string(20, 'y'));
  EXPECT_EQ(Load("ten.bin").size(), 10u);
  EXPECT_EQ(Load("TWENTY.bin").size(), 20u);
  // The log directory is a global setting, so the old one is saved and put back once the dump is
  // written.
  char previous[512];
  YLogGetDirectory(previous, sizeof(previous));
  YLogSetDirectory(m_dir.Path().c_str());
  FileCacheDump();
  YLogSetDirectory(previous);
  std::string dump = ReadFile(m_dir.File("BaseFileCacheDump.txt"));
  // Sizes are right-aligned in eight columns. A name appears as it was requested, so the file
  // written as "twenty.bin" is listed as "TWENTY.bin".
  EXPECT_EQ(dump, std::string(65, '-') + "\r\nBase File Cache:\r\n" +
                      "      10: ten.bin (0)\r\n      20: TWENTY.bin (0)\r\n" +
                      "TOTAL - 30 bytes for 2 files\r\n");
}

// The expected text is matched against the dying process's error output, so each line shows which
// argument's check fired. Needs no fixture, as no file is read.
TEST(FileCacheDeathTest, NullArguments) {
  void* buffer = nullptr;
  EXPECT_DEATH(FileCacheLoadFile(nullptr, &buffer, nullptr), "fileName");
  EXPECT_DEATH(FileCacheLoadFile("x", nullptr, nullptr), "fileBuffer");
  EXPECT_DEATH(FileCachePrefetch(nullptr), "fileName");
}
