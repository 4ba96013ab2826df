// The sound file cache over a counting in-memory facade (every file's bytes are a function of its
// name and offset), and once over the real facade on disk.
#include "Os/Linux/OsISoundCacheInt.h"
#include "Os/OsISoundCache.h"
#include "TestSupport.h"
#include "YErr.h"
#include "YFile2.h"
#include "YStr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// ---- fake facade ---------------------------------------------------------------------------------
struct FakeFile {
  uint32_t size;
  // No content is stored. FileByte computes each byte from this seed and the offset, so files with
  // different seeds can be told apart.
  uint32_t seed;
};

struct FakeHandle {
  // Points into g_fake.files. Map nodes do not move when more files are added, so the pointer
  // holds until the map is replaced in SetUp, after the previous test's shutdown has closed its
  // handles.
  const FakeFile* file;
  uint32_t        position;
};

struct FakeFacade {
  std::map<std::string, FakeFile> files;   // by the name's hash form
  int opens = 0, closes = 0, reads = 0, seeks = 0, openNow = 0;
  int failReadsFrom = -1;                  // reads from this count of reads on fail
} g_fake;

// offset * 7 alone repeats every 256 bytes, which would make all 4096-byte blocks look alike. The
// shifted terms tell them apart: with seed 1, offset 0 gives 131 and offset 4096 gives 144, so a
// block served from the wrong place is noticed.
uint8_t FileByte(uint32_t seed, uint32_t offset) {
  return (uint8_t)(seed * 131u + offset * 7u + (offset >> 12) * 13u + (offset >> 20));
}

// Folds a name to upper case with backslashes, so "sound/hit.wav" and "SOUND\HIT.WAV" find the
// same file. The cast to unsigned char is needed because toupper is undefined for negative values.
std::string Key(const char* name) {
  std::string key;
  for (const char* p = name; *p; ++p)
    key += *p == '/' ? '\\' : (char)toupper((unsigned char)*p);
  return key;
}

// Hands out a heap FakeHandle disguised as a FILE2REC pointer, which only the functions below may
// look into; FakeClose deletes it. A name that is not found changes no counter.
int FakeOpen(const char* name, FILE2REC** file) {
  auto it = g_fake.files.find(Key(name));
  if (it == g_fake.files.end())
    return 0;
  ++g_fake.opens;
  ++g_fake.openNow;
  *file = reinterpret_cast<FILE2REC*>(new FakeHandle{&it->second, 0});
  return 1;
}
uint32_t FakeSize(FILE2REC* file) { return reinterpret_cast<FakeHandle*>(file)->file->size; }
// Accepts any offset. A position past the end shows up later, as a read of zero bytes.
int FakeSeek(FILE2REC* file, uint32_t offset) {
  ++g_fake.seeks;
  reinterpret_cast<FakeHandle*>(file)->position = offset;
  return 1;
}
int FakeRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
  FakeHandle* h = reinterpret_cast<FakeHandle*>(file);
  uint8_t*    out = static_cast<uint8_t*>(buffer);
  *bytesRead      = 0;
  // The counter moves once per call: here while failures are armed, in the second test below
  // otherwise. With failReadsFrom at 1 and no reads so far, 0 >= 1 lets the first read pass and 1
  // >= 1 fails the second.
  if (g_fake.failReadsFrom >= 0 && g_fake.reads++ >= g_fake.failReadsFrom) {
    memset(out, 0x5A, count);   // a failed read may leave anything behind
    return 0;
  }
  if (g_fake.failReadsFrom < 0)
    ++g_fake.reads;
  while (count-- && h->position < h->file->size)
    out[(*bytesRead)++] = FileByte(h->file->seed, h->position++);
  // A read cut short by the end of the file still succeeds; only bytesRead tells.
  return 1;
}
int FakeClose(FILE2REC* file) {
  ++g_fake.closes;
  --g_fake.openNow;
  delete reinterpret_cast<FakeHandle*>(file);
  return 1;
}

// The entries are positional and must follow the order of the members of OsISoundCacheFileIo.
const OsISoundCacheFileIo s_fakeIo = {FakeOpen, FakeSize, FakeSeek, FakeRead, FakeClose};

// Runs each test on a fresh fake facade and a pool of 1024 blocks. The counters in g_fake are what
// shows whether the cache went to the file or served a read from memory.
class OsISoundCache : public ::testing::Test {
protected:
  void SetUp() override {
    g_fake = FakeFacade();
    // The facade goes in before the cache starts, so that every file is opened through the fake.
    OsISoundCacheSetFileIo(&s_fakeIo);
    OsISoundCacheInitialize(4);
  }
  void TearDown() override {
    // Shutdown comes before the facade is swapped back: files still open must go through
    // FakeClose, since the real facade cannot close a FakeHandle. The check on openNow then
    // catches any handle left behind.
    OsISoundCacheShutdown();
    OsISoundCacheSetFileIo(nullptr);
    EXPECT_EQ(g_fake.openNow, 0);
  }

  static void AddFile(const std::string& name, uint32_t size, uint32_t seed) {
    g_fake.files[Key(name.c_str())] = FakeFile{size, seed};
  }
  // Reads count bytes at offset and checks them against the file's content.
  static ::testing::AssertionResult ReadsAt(uint32_t handle, uint32_t offset, uint32_t count,
                                            uint32_t seed, uint32_t expected) {
    // The 16 extra bytes leave room for the overrun check when the read fills the whole count.
    std::vector<uint8_t> buf(count + 16, 0xEE);
    // This moves the instance's position, and a test that calls OsISoundCacheTell afterwards sees
    // offset plus the bytes read.
    OsISoundCacheSeek(handle, (int32_t)offset, OSSOUNDCACHE_SEEK_SET);
    int32_t got = OsISoundCacheRead(buf.data(), (int32_t)count, handle);
    if (got != (int32_t)expected)
      return ::testing::AssertionFailure() << "read " << got << " bytes, expected " << expected;
    for (uint32_t i = 0; i < expected; ++i)
      if (buf[i] != FileByte(seed, offset + i))
        return ::testing::AssertionFailure() << "wrong byte at " << offset + i;
    // Looks at the first byte after the data, which must still hold the filler, also when the read
    // was cut short.
    if (buf[expected] != 0xEE)
      return ::testing::AssertionFailure() << "wrote past the bytes read";
    return ::testing::AssertionSuccess();
  }
};

// ---- opening -------------------------------------------------------------------------------------
TEST_F(OsISoundCache, SixteenInstancesOfOneFileThenRefused) {
  AddFile("sound\\hit.wav", 10000, 1);
  std::vector<uint32_t> handles;
  for (uint32_t i = 1; i <= MAX_FILE_INSTANCES; ++i) {
    uint32_t h = OsISoundCacheOpen(i % 2 ? "sound\\hit.wav" : "SOUND/HIT.WAV");
    ASSERT_NE(h, 0u);
    // The low byte of a handle is the instance number, counted from 1, and the bits above it are
    // the object number. Object 0 therefore never yields the handle 0, which means failure.
    EXPECT_EQ(h & 0xFF, i);
    EXPECT_EQ(h >> 8, handles.empty() ? h >> 8 : handles[0] >> 8);
    handles.push_back(h);
  }
  EXPECT_EQ(OsISoundCacheOpen("sound\\hit.wav"), 0u);
  EXPECT_TRUE(ReadsAt(handles[15], 5000, 6000, 1, 5000));   // the 16th instance works
  EXPECT_EQ(OsISoundCacheTell(handles[0]), 0);               // instances keep their own position
  // All sixteen instances share one facade file.
  EXPECT_EQ(g_fake.opens, 1);

  OsISoundCacheClose(handles[3]);
  uint32_t again = OsISoundCacheOpen("sound\\hit.wav");      // the freed instance comes back
  EXPECT_EQ(again, handles[3]);
  // handles[3] is valid again because the reopened instance got the same value, so this closes
  // sixteen open instances.
  for (uint32_t h : handles)
    OsISoundCacheClose(h);
  EXPECT_EQ(g_fake.openNow, 0);
}

TEST_F(OsISoundCache, OpenFailures) {
  EXPECT_EQ(OsISoundCacheOpen(nullptr), 0u);
  EXPECT_EQ(OsISoundCacheOpen(""), 0u);
  EXPECT_EQ(OsISoundCacheOpen("missing.wav"), 0u);
  EXPECT_EQ(g_fake.opens, 0);
}

TEST_F(OsISoundCache, WithEveryObjectOpenANewFileIsRefusedAndClosed) {
  std::vector<uint32_t> handles;
  // Makes one file more than there are objects; f256.wav is the one left over.
  for (uint32_t i = 0; i <= OSSOUNDCACHE_MAX_OBJECTS; ++i)
    AddFile("f" + std::to_string(i) + ".wav", 100, i);
  for (uint32_t i = 0; i < OSSOUNDCACHE_MAX_OBJECTS; ++i) {
    handles.push_back(OsISoundCacheOpen(("f" + std::to_string(i) + ".wav").c_str()));
    ASSERT_NE(handles.back(), 0u);
  }
  EXPECT_EQ(OsISoundCacheOpen("f256.wav"), 0u);
  EXPECT_EQ(g_fake.openNow, (int)OSSOUNDCACHE_MAX_OBJECTS);
  // The extra file was opened, found no free object and was closed again: opens went up by one,
  // openNow did not.
  EXPECT_EQ(g_fake.opens, (int)OSSOUNDCACHE_MAX_OBJECTS + 1);

  // A closed object is reassigned to the new name.
  OsISoundCacheClose(handles[7]);
  uint32_t h = OsISoundCacheOpen("f256.wav");
  ASSERT_NE(h, 0u);
  // Only the object number is compared, since that is what shows the reuse.
  EXPECT_EQ(h >> 8, handles[7] >> 8);
  EXPECT_TRUE(ReadsAt(h, 0, 100, 256, 100));
  // handles[7] was closed above and its object now belongs to h, which is closed on its own below.
  for (uint32_t i = 0; i < handles.size(); ++i)
    if (i != 7)
      OsISoundCacheClose(handles[i]);
  OsISoundCacheClose(h);
}

// ---- reading -------------------------------------------------------------------------------------
TEST_F(OsISoundCache, SmallFilesAreCachedByBlockLargeOnesReadThroughAWindow) {
  // A file of exactly OSSOUNDCACHE_LARGE_FILE bytes fills 64 blocks, one read each, and is then
  // served from memory. One byte more makes it large: 65 reads, and after them the window stands
  // at the end, so going back to the start costs another read.
  struct Row {
    uint32_t size;
    int      readsForFile;      // facade reads for the whole file
    int      readsForReread;    // facade reads to read its first 100 bytes again
  } rows[] = {
      {OSSOUNDCACHE_LARGE_FILE, 64, 0},
      {OSSOUNDCACHE_LARGE_FILE + 1, 65, 1},
      {1, 1, 0},
  };
  uint32_t seed = 10;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    std::string name = "size" + std::to_string(row.size) + ".wav";
    AddFile(name, row.size, ++seed);
    uint32_t h = OsISoundCacheOpen(name.c_str());
    ASSERT_NE(h, 0u);
    int before = g_fake.reads;
    // Asks for 5000 bytes more than the file has; the surplus must cost no further facade read.
    EXPECT_TRUE(ReadsAt(h, 0, row.size + 5000, seed, row.size));
    EXPECT_EQ(g_fake.reads - before, row.readsForFile);
    before = g_fake.reads;
    // The one-byte file cannot give 100 bytes, so the count is limited to its size.
    EXPECT_TRUE(ReadsAt(h, 0, 100 < row.size ? 100 : row.size, seed, 100 < row.size ? 100 : row.size));
    EXPECT_EQ(g_fake.reads - before, row.readsForReread);
    OsISoundCacheClose(h);
  }
}

TEST_F(OsISoundCache, ReadsAcrossBlocksAndAtTheEnd) {
  AddFile("a.wav", 10000, 3);
  uint32_t h = OsISoundCacheOpen("a.wav");
  // 96 bytes come from the first block, 4000 to 4095, and 104 from the second.
  EXPECT_TRUE(ReadsAt(h, 4000, 200, 3, 200));      // across the first block boundary
  EXPECT_TRUE(ReadsAt(h, 9990, 100, 3, 10));       // cut at the end
  EXPECT_EQ(OsISoundCacheTell(h), 10000);
  EXPECT_TRUE(ReadsAt(h, 10000, 1, 3, 0));
  uint8_t byte;
  // A count of zero or less reads nothing and is no error.
  EXPECT_EQ(OsISoundCacheRead(&byte, 0, h), 0);
  EXPECT_EQ(OsISoundCacheRead(&byte, -5, h), 0);
  OsISoundCacheClose(h);
}

TEST_F(OsISoundCache, SeekModes) {
  AddFile("a.wav", 10000, 3);
  uint32_t h = OsISoundCacheOpen("a.wav");
  // The rows run in order on one handle, each from where the last one left it: 100, then + 50 =
  // 150, then - 20 = 130. Unknown modes return -1. Seeking past the end is allowed, so 5 from the
  // end gives 10005.
  struct Row {
    int32_t offset, mode, result;
  } rows[] = {
      {100, OSSOUNDCACHE_SEEK_SET, 100}, {50, OSSOUNDCACHE_SEEK_CUR, 150},  {-20, OSSOUNDCACHE_SEEK_CUR, 130},
      {-10, OSSOUNDCACHE_SEEK_END, 9990}, {7, 3, -1},                        {7, -1, -1},
      {5, OSSOUNDCACHE_SEEK_END, 10005},
  };
  int32_t position = 0;
  for (const Row& row : rows) {
    EXPECT_EQ(OsISoundCacheSeek(h, row.offset, row.mode), row.result) << row.offset << " " << row.mode;
    // A refused seek leaves the position alone, so the expected one moves only on success.
    if (row.result >= 0)
      position = row.result;
    EXPECT_EQ(OsISoundCacheTell(h), position);
  }
  uint8_t buf[16];
  EXPECT_EQ(OsISoundCacheRead(buf, sizeof buf, h), 0);   // past the end
  OsISoundCacheClose(h);
}

TEST_F(OsISoundCache, ReopeningAClosedNameReadsFromTheCache) {
  AddFile("music\\theme.wav", 200000, 5);
  uint32_t h = OsISoundCacheOpen("music\\theme.wav");
  EXPECT_TRUE(ReadsAt(h, 0, 200000, 5, 200000));
  OsISoundCacheClose(h);
  EXPECT_EQ(g_fake.openNow, 0);

  // The 200000 bytes fill 49 blocks, well within the pool. The second pass must raise neither
  // counter, although the facade file has been closed.
  int opens = g_fake.opens, reads = g_fake.reads;
  uint32_t again = OsISoundCacheOpen("MUSIC/Theme.wav");
  EXPECT_EQ(again >> 8, h >> 8);
  EXPECT_TRUE(ReadsAt(again, 0, 200000, 5, 200000));
  EXPECT_EQ(g_fake.opens, opens);
  EXPECT_EQ(g_fake.reads, reads);
  OsISoundCacheClose(again);
}

TEST_F(OsISoundCache, ALargeFileOpensAgainWithItsFirstInstance) {
  AddFile("stream.wav", OSSOUNDCACHE_LARGE_FILE * 2, 6);
  uint32_t h = OsISoundCacheOpen("stream.wav");
  EXPECT_TRUE(ReadsAt(h, 300000, 10, 6, 10));
  OsISoundCacheClose(h);
  EXPECT_EQ(g_fake.openNow, 0);
  int reads = g_fake.reads;
  h = OsISoundCacheOpen("stream.wav");
  // Unlike a small file, a large one cannot be served from blocks alone, so it needs its facade
  // file again.
  EXPECT_EQ(g_fake.opens, 2);
  EXPECT_EQ(g_fake.openNow, 1);
  EXPECT_TRUE(ReadsAt(h, 300005, 5, 6, 5));   // the window still holds these bytes
  EXPECT_EQ(g_fake.reads, reads);
  // Offset 0 lies outside the window around 300000, so the window has to be filled anew.
  EXPECT_TRUE(ReadsAt(h, 0, 5, 6, 5));
  EXPECT_EQ(g_fake.reads, reads + 1);
  OsISoundCacheClose(h);
}

TEST_F(OsISoundCache, PoolSizeFromTheSetting) {
  // Each megabyte gives 256 blocks, with 256 as the least and 4096 as the most: 4 gives 1024,
  // while 20 would give 5120 and is cut to 4096. Zero and negative settings get the minimum.
  struct Row {
    int32_t  megabytes;
    uint32_t blocks;
  } rows[] = {{0, 256}, {-3, 256}, {1, 256}, {4, 1024}, {16, 4096}, {20, 4096}};
  for (const Row& row : rows) {
    OsISoundCacheShutdown();
    OsISoundCacheInitialize(row.megabytes);
    EXPECT_EQ(OsISoundCacheBlockCount(), row.blocks) << row.megabytes;
  }
}

TEST_F(OsISoundCache, BlocksAreReusedInFillOrder) {
  OsISoundCacheShutdown();
  OsISoundCacheInitialize(0);   // 256 blocks: four files of 64
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < 5; ++i) {
    AddFile("b" + std::to_string(i), OSSOUNDCACHE_LARGE_FILE, 20 + i);
    handles.push_back(OsISoundCacheOpen(("b" + std::to_string(i)).c_str()));
  }
  // Four files of 64 blocks fill the pool exactly. The fifth is open but not read yet.
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_TRUE(ReadsAt(handles[i], 0, OSSOUNDCACHE_LARGE_FILE, 20 + i, OSSOUNDCACHE_LARGE_FILE));
  int reads = g_fake.reads;
  EXPECT_TRUE(ReadsAt(handles[0], 0, 10, 20, 10));      // a hit, which does not refresh the block
  EXPECT_EQ(g_fake.reads, reads);
  EXPECT_TRUE(ReadsAt(handles[4], 0, 10, 24, 10));      // takes the block filled first
  // If the hit above had refreshed block 0 of the first file, this block would have been the
  // oldest and been taken instead. It is still there, so the count stands at + 1; reading block 0
  // again makes it + 2.
  EXPECT_TRUE(ReadsAt(handles[0], 4096, 10, 20, 10));   // the second one is still there
  EXPECT_EQ(g_fake.reads, reads + 1);
  EXPECT_TRUE(ReadsAt(handles[0], 0, 10, 20, 10));
  EXPECT_EQ(g_fake.reads, reads + 2);
  for (uint32_t h : handles)
    OsISoundCacheClose(h);
}

TEST_F(OsISoundCache, AFailedReadDropsItsBlock) {
  AddFile("a.wav", 10000, 7);
  uint32_t h = OsISoundCacheOpen("a.wav");
  g_fake.failReadsFrom = 1;                              // the first block reads, the second fails
  EXPECT_TRUE(ReadsAt(h, 4000, 200, 7, 96));             // the bytes copied before the failure
  // The position moves only by the 96 bytes delivered, so the caller can go on from 4096.
  EXPECT_EQ(OsISoundCacheTell(h), 4096);
  EXPECT_TRUE(ReadsAt(h, 5000, 10, 7, 0));
  g_fake.failReadsFrom = -1;
  // FakeRead filled the buffer with 0x5A when it failed. A block still listed as cached after that
  // would return those bytes here.
  EXPECT_TRUE(ReadsAt(h, 4096, 5000, 7, 5000));          // read again, never the stale block
  OsISoundCacheClose(h);
}

// Two names with the same hash are two files, with their own objects and blocks.
TEST_F(OsISoundCache, NamesWithEqualHashesKeepTheirOwnBytes) {
  // Maps each hash to the first name that gave it. With 32-bit hashes that spread evenly, a pair
  // is to be expected after some 80000 names; the limit of four million only bounds the loop.
  std::unordered_map<uint32_t, std::string> seen;
  std::string first, second;
  for (uint32_t i = 0; i < 4000000 && first.empty(); ++i) {
    std::string name = "sound\\c" + std::to_string(i) + ".wav";
    // emplace keeps an existing entry, so on a clash it->second is the earlier name and name the
    // later one.
    auto [it, added] = seen.emplace(YStrHashI(name.c_str()), name);
    if (!added) {
      first  = it->second;
      second = name;
    }
  }
  ASSERT_FALSE(first.empty()) << "no two names with one hash found";
  AddFile(first, 9000, 40);
  AddFile(second, 9000, 41);
  for (int round = 0; round < 2; ++round) {   // the second round is served from the cache
    uint32_t a = OsISoundCacheOpen(first.c_str());
    uint32_t b = OsISoundCacheOpen(second.c_str());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a >> 8, b >> 8);
    EXPECT_TRUE(ReadsAt(a, 0, 9000, 40, 9000));
    EXPECT_TRUE(ReadsAt(b, 0, 9000, 41, 9000));
    OsISoundCacheClose(a);
    OsISoundCacheClose(b);
  }
  // 9000 bytes span three blocks, so two files cost six reads, all in the first round.
  EXPECT_EQ(g_fake.reads, 6);
}

// The blocks of a name stay cached when its object goes to another name: opened again in
// another object, the name reads them without file input. A new pool starts empty.
TEST_F(OsISoundCache, CachedBlocksOutliveTheirObject) {
  AddFile("voice.wav", 10000, 50);
  uint32_t first = OsISoundCacheOpen("voice.wav");
  EXPECT_TRUE(ReadsAt(first, 0, 10000, 50, 10000));
  OsISoundCacheClose(first);
  // The files are opened and closed but not read, so they take up objects without pushing any
  // block out of the pool.
  for (uint32_t i = 0; i < OSSOUNDCACHE_MAX_OBJECTS; ++i) {   // the last one takes its object
    AddFile("o" + std::to_string(i), 100, i);
    OsISoundCacheClose(OsISoundCacheOpen(("o" + std::to_string(i)).c_str()));
  }
  int reads = g_fake.reads;
  uint32_t again = OsISoundCacheOpen("VOICE.wav");
  // A different object number shows that the name did not simply find its old object again.
  EXPECT_NE(again >> 8, first >> 8);
  EXPECT_TRUE(ReadsAt(again, 0, 10000, 50, 10000));
  EXPECT_EQ(g_fake.reads, reads);
  OsISoundCacheClose(again);

  OsISoundCacheShutdown();
  OsISoundCacheInitialize(2);
  again = OsISoundCacheOpen("voice.wav");
  EXPECT_TRUE(ReadsAt(again, 0, 10000, 50, 10000));
  // 10000 bytes need three blocks, all read anew from the file.
  EXPECT_EQ(g_fake.reads, reads + 3);
  OsISoundCacheClose(again);
}

TEST_F(OsISoundCache, BadHandlesAreAssertions) {
  AddFile("a.wav", 100, 1);
  uint32_t h = OsISoundCacheOpen("a.wav");
  uint8_t  buf[8];
  // In turn: object number 256, one past the last; instance 0, which wraps round when 1 is taken
  // off; instance 17, one past the last; and instance 2, in range but never opened. The
  // expressions are regular expressions, so brackets and dots are escaped.
  struct Row {
    uint32_t    handle;
    const char* expression;
  } rows[] = {
      {0x10001, "baseHandle < MAX_FILES"},
      {h & ~0xFFu, "instanceNumber < MAX_FILE_INSTANCES"},
      {(h & ~0xFFu) + 17, "instanceNumber < MAX_FILE_INSTANCES"},
      {h + 1, "object->instances\\[instanceNumber\\]\\.inUse"},
  };
  for (const Row& row : rows) {
    EXPECT_DEATH(OsISoundCacheRead(buf, sizeof buf, row.handle), row.expression);
    EXPECT_DEATH(OsISoundCacheClose(row.handle), row.expression);
  }
  // Each death test runs in a child process, so the cache here is untouched and h still reads.
  EXPECT_EQ(OsISoundCacheRead(buf, sizeof buf, h), 8);
  OsISoundCacheClose(h);
}

TEST_F(OsISoundCache, ShutdownClosesFilesAndForgetsNames) {
  AddFile("a.wav", 100, 1);
  uint32_t h = OsISoundCacheOpen("a.wav");
  EXPECT_TRUE(ReadsAt(h, 0, 100, 1, 100));
  // h is left open on purpose: shutdown itself has to close the file.
  OsISoundCacheShutdown();
  EXPECT_EQ(g_fake.openNow, 0);
  OsISoundCacheInitialize(1);
  h = OsISoundCacheOpen("a.wav");
  int reads = g_fake.reads;
  EXPECT_TRUE(ReadsAt(h, 0, 100, 1, 100));
  // One read for the one block shows that the cached bytes went with the old pool.
  EXPECT_EQ(g_fake.reads, reads + 1);
  OsISoundCacheClose(h);
}

// ---- the real facade -----------------------------------------------------------------------------
TEST(OsISoundCacheFacade, ReadsLooseFilesThroughTheFacade) {
  TempDir dir;
  std::string bytes(20000, 0);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = (char)(i * 31 + (i >> 8));
  mkdir(dir.File("Sound").c_str(), 0755);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the directory is scanned.
  std::ofstream(dir.File("Sound/Bell.wav"), std::ios::binary) << bytes;
  // The base path is shared by the whole process, so it is saved here and put back at the end.
  char base[1024];
  YFileGetBasePath(base, sizeof base);
  YFileSetBasePath(dir.Path().c_str());
  YFileRescanBaseDir();

  OsISoundCacheInitialize(1);
  uint32_t h = OsISoundCacheOpen("Sound\\Bell.wav");
  ASSERT_NE(h, 0u);
  // Ten bytes longer than the file, to show that the read stops at its end; the surplus is cut off
  // before comparing.
  std::string out(bytes.size() + 10, 0);
  EXPECT_EQ(OsISoundCacheRead(out.data(), (int32_t)out.size(), h), (int32_t)bytes.size());
  out.resize(bytes.size());
  EXPECT_EQ(out, bytes);
  EXPECT_EQ(OsISoundCacheSeek(h, 10000, OSSOUNDCACHE_SEEK_SET), 10000);
  char tail[4];
  EXPECT_EQ(OsISoundCacheRead(tail, 4, h), 4);
  EXPECT_EQ(std::string(tail, 4), bytes.substr(10000, 4));
  OsISoundCacheClose(h);
  EXPECT_EQ(OsISoundCacheOpen("Sound\\Missing.wav"), 0u);
  OsISoundCacheShutdown();

  YFileSetBasePath(base);
  YFileRescanBaseDir();
}

}  // namespace
