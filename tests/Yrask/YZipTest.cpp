// Zip reader: fixtures written by the test writer (raw deflate through zlib).
#include "YZip.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YMem.h"
#include "ZipTestWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets a fresh directory, but entry names are registered across archives, so a test
// closes what it opened.
class ZipTest : public testing::Test {
protected:
  // Returns null when the archive is refused; otherwise the caller closes it. The default file
  // name is reused, so a second call overwrites the first zip in the same test.
  ZipFileArchive* Open(const std::vector<ZipTestEntry>& entries, const ZipTestOptions& options = {},
                       const char* file = "a.zip") {
    std::string path = m_dir.File(file);
    WriteBytes(path, BuildZip(entries, options));
    return YZipOpenArchive(path.c_str());
  }

  // Stops at a failed read as well as at the end, so an error in the middle shows as a string that
  // is too short. piece must be above 0, or nothing is ever read.
  std::string ReadAll(ZIPFILE* fcb, uint32_t piece) {
    std::string out;
    std::vector<char> buffer(piece);
    uint32_t got = 0;
    while (YZipReadFile(fcb, buffer.data(), piece, &got) && got)
      out.append(buffer.data(), got);
    return out;
  }

  TempDir m_dir;
};

TEST_F(ZipTest, DeflatedEntryReadsTheSameInPiecesAndAfterSeekingBack) {
  std::string data = MixedData(50000);
  ZipFileArchive* zip = Open({{"dir/Big.bin", data}, {"small.txt", "hello"}});
  ASSERT_TRUE(zip);
  // The entry was written with a slash but is looked up with a backslash.
  ZIPFILE* fcb = YZipOpenFile("dir\\Big.bin", zip);
  ASSERT_TRUE(fcb);
  EXPECT_EQ(YZipGetFileSize(fcb), data.size());
  EXPECT_EQ(ReadAll(fcb, 100), data);

  // Starts at 7 so that the read after the end is seen to set it to 0.
  uint32_t got = 7;
  char     byte;
  EXPECT_EQ(YZipReadFile(fcb, &byte, 1, &got), 0) << "a read after the end";
  EXPECT_EQ(got, 0u);

  // The last argument picks the origin: 0 counts from the start, 2 from the end. Having read to
  // the end is no error state, so the seek succeeds.
  ASSERT_EQ(YZipSetFilePointer(fcb, 0, 0), 1);
  std::string whole(data.size(), '\0');
  ASSERT_EQ(YZipReadFile(fcb, whole.data(), (uint32_t)whole.size(), &got), 1);
  EXPECT_EQ(got, data.size());
  EXPECT_EQ(whole, data);

  ASSERT_EQ(YZipSetFilePointer(fcb, 30000, 0), 1);      // forward: skipped bytes are inflated
  char piece[10];
  ASSERT_EQ(YZipReadFile(fcb, piece, sizeof(piece), &got), 1);
  EXPECT_EQ(std::string(piece, got), data.substr(30000, 10));
  // The pointer stands at 30010 after the last read, and 5 before the end is 49995, so this moves
  // forward.
  ASSERT_EQ(YZipSetFilePointer(fcb, -5, 2), 1);
  EXPECT_EQ(YZipGetFilePointer(fcb), data.size() - 5);
  // Ten bytes are asked for and five are left: a short read still returns 1, and only got tells
  // how many came.
  ASSERT_EQ(YZipReadFile(fcb, piece, sizeof(piece), &got), 1);
  EXPECT_EQ(std::string(piece, got), data.substr(data.size() - 5));
  // The entry goes first, because closing an archive asserts that none of its entries is open.
  YZipCloseFile(fcb);
  YZipCloseArchive(zip);
}

// Piece sizes below what one inflate call holds back: once the compressed input is used up,
// zlib still has output pending, and every byte of it must come out.
TEST_F(ZipTest, DeflatedEntryReadInTinyPiecesReturnsEveryByte) {
  // A long run deflates to very little, so the input is used up while most of the output is still
  // to come.
  std::string repetitive(30000, 'a');
  std::string mixed = MixedData(30000, 3);
  for (const std::string* data : {&repetitive, &mixed}) {
    ZipFileArchive* zip = Open({{"piece.bin", *data}});
    ASSERT_TRUE(zip);
    for (uint32_t piece : {1u, 3u, 64u}) {
      // Opened anew for each piece size, so every pass begins with a fresh inflate state.
      ZIPFILE* fcb = YZipOpenFile("piece.bin", zip);
      ASSERT_TRUE(fcb);
      EXPECT_EQ(ReadAll(fcb, piece), *data) << "pieces of " << piece;
      YZipCloseFile(fcb);
    }
    YZipCloseArchive(zip);
  }
}

// Each read positions and reads as one step, so entries of one zip read from two threads at
// once both come back whole.
TEST_F(ZipTest, TwoEntriesReadAtOnceFromTwoThreads) {
  std::string a = MixedData(200000, 11), b = MixedData(200000, 12);
  // A method of 0 stores the data as it is; without one the entry is deflated. Both kinds share
  // one archive here, as do the four readers.
  ZipFileArchive* zip = Open({{"a.bin", a}, {"b.bin", b}, {"s.bin", a, 0}, {"t.bin", b, 0}});
  ASSERT_TRUE(zip);
  auto reader = [&](const char* name, const std::string* expect, int* wrong) {
    for (int round = 0; round < 10; ++round) {
      ZIPFILE* fcb = YZipOpenFile(name, zip);
      // A failed open counts as wrong too, and the test before it keeps a null entry from being
      // read. Pieces of 1000 make 200 reads per pass, which gives the threads many chances to move
      // the file position between each other's reads.
      if (!fcb || ReadAll(fcb, 1000) != *expect)
        ++*wrong;
      if (fcb)
        YZipCloseFile(fcb);
    }
  };
  // One counter per thread, so the threads never write to the same integer. They are read only
  // after the joins.
  int wrong[4] = {};
  std::thread t1(reader, "a.bin", &a, &wrong[0]);
  std::thread t2(reader, "b.bin", &b, &wrong[1]);
  std::thread t3(reader, "s.bin", &a, &wrong[2]);
  std::thread t4(reader, "t.bin", &b, &wrong[3]);
  t1.join();
  t2.join();
  t3.join();
  t4.join();
  EXPECT_EQ(wrong[0] + wrong[1], 0) << "deflated entries";
  EXPECT_EQ(wrong[2] + wrong[3], 0) << "stored entries";
  YZipCloseArchive(zip);
}

TEST_F(ZipTest, SeekToTheSizeWorksAndOneFurtherIsALastingError) {
  for (uint16_t method : {0, 8}) {
    ZipFileArchive* zip = Open({{"e.txt", MixedData(3000), method}});
    ASSERT_TRUE(zip);
    // A null archive looks the name up among all registered entries.
    ZIPFILE* fcb = YZipOpenFile("e.txt", nullptr);
    ASSERT_TRUE(fcb);
    // Offset 3000 is just after the last byte and still valid; 3001 puts the entry into its error
    // state, in which even a seek to 0 fails.
    EXPECT_EQ(YZipSetFilePointer(fcb, 3000, 0), 1) << method;
    EXPECT_EQ(YZipSetFilePointer(fcb, 3001, 0), 0) << method;
    char     byte;
    uint32_t got;
    EXPECT_EQ(YZipSetFilePointer(fcb, 0, 0), 0) << "error state lasts";
    EXPECT_EQ(YZipReadFile(fcb, &byte, 1, &got), 0);
    YZipCloseFile(fcb);
    YZipCloseArchive(zip);
  }
}

TEST_F(ZipTest, NamesAreStoredWithBackslashesAndFoundInAnyCase) {
  ZipFileArchive* zip = Open({{"Interface/Glue/Main.lua", "x = 1"}});
  ASSERT_TRUE(zip);
  // Lookups don't turn slashes round: only the backslash form matches, in any case.
  EXPECT_FALSE(YZipFileExists("Interface/Glue/Main.lua"));
  EXPECT_FALSE(YZipOpenFile("Interface/Glue/Main.lua", nullptr));
  EXPECT_TRUE(YZipFileExists("interface\\GLUE\\main.LUA"));
  ZIPFILE* fcb = YZipOpenFile("INTERFACE\\glue\\main.lua", zip);
  ASSERT_TRUE(fcb);
  YZipCloseFile(fcb);

  std::vector<std::string> names;
  YZipEnumFiles(zip, [](const char* name, void* param) {
    static_cast<std::vector<std::string>*>(param)->push_back(name);
    return 1;
  }, &names);
  // The listed name keeps the case it was written in; only the separators changed.
  EXPECT_EQ(names, std::vector<std::string>{"Interface\\Glue\\Main.lua"});
  YZipCloseArchive(zip);
  // Closing the archive takes its names out of the lookup.
  EXPECT_FALSE(YZipFileExists("Interface\\Glue\\Main.lua"));
}

TEST_F(ZipTest, StoredEntryReadStopsAtItsOwnEnd) {
  ZipTestEntry longer{"b.bin", "abcdefgh", 0};
  // The buffer of 64 would reach into the next entry if the read trusted the claimed 100. It has
  // to stop after the 8 stored bytes.
  longer.uncompSize = 100;                       // claims more than it stores
  ZipFileArchive* zip = Open({{"a.bin", "0123456789", 0}, longer, {"c.bin", "ZZZZZZZZZZZZ", 0}});
  ASSERT_TRUE(zip);
  char     buffer[64];
  uint32_t got = 0;
  ZIPFILE* a = YZipOpenFile("a.bin", nullptr);
  ASSERT_EQ(YZipReadFile(a, buffer, sizeof(buffer), &got), 1);
  EXPECT_EQ(std::string(buffer, got), "0123456789");
  // At the end of a stored entry a read returns 0, as it does for a deflated one.
  EXPECT_EQ(YZipReadFile(a, buffer, sizeof(buffer), &got), 0);
  ZIPFILE* b = YZipOpenFile("b.bin", nullptr);
  ASSERT_EQ(YZipReadFile(b, buffer, sizeof(buffer), &got), 1);
  EXPECT_EQ(std::string(buffer, got), "abcdefgh") << "never the next entry's bytes";
  YZipCloseFile(a);
  YZipCloseFile(b);
  YZipCloseArchive(zip);
}

TEST_F(ZipTest, LongCommentStillOpens) {
  ZipTestOptions options;
  // The end record has 22 bytes before its comment, so it starts 40022 bytes from the end of the
  // file and the backward search must go that far.
  options.comment = std::string(40000, 'c');
  ZipFileArchive* zip = Open({{"a.txt", "A"}}, options);
  ASSERT_TRUE(zip);
  YZipCloseArchive(zip);
}

// The name's last letter meets the record's "PK", giving "PPK". A search that drops the second "P"
// after a failed match would miss the signature.
TEST_F(ZipTest, EndRecordAfterAByteThatStartsTheSignature) {
  // The central directory ends in "P": the search must test that byte again.
  ZipFileArchive* zip = Open({{"DATA.ZIP", "x", 0}});
  ASSERT_TRUE(zip);
  YZipCloseArchive(zip);
}

TEST_F(ZipTest, UnacceptableArchivesAreRefused) {
  // Placed second in its archive, after an entry that is fine, so the refusal has to take back a
  // name already accepted.
  ZipTestEntry method12{"a.txt", "abc", 12};
  ZipTestEntry namesDiffer{"a.txt", "abc"};
  namesDiffer.localName = "b.txt";
  ZipTestEntry longName{std::string(300, 'n'), "abc"};
  ZipTestEntry badLocal{"a.txt", "abc"};
  // Offset 5 doesn't point at a local header signature.
  badLocal.localOffset = 5;
  ZipTestOptions multiDisk;
  multiDisk.multiDisk = true;
  // The last row's names differ only in case, which makes them the same name for the lookup.
  struct Row {
    const char*               what;
    std::vector<ZipTestEntry> entries;
    ZipTestOptions            options;
  } rows[] = {
    {"multi-disk",               {{"a.txt", "abc"}},                  multiDisk},
    {"method 12 in one entry",   {{"ok.txt", "fine"}, method12},      {}},
    {"local and central differ", {namesDiffer},                        {}},
    {"name of 300 bytes",        {longName},                           {}},
    {"local header not there",   {badLocal},                           {}},
    {"same name twice",          {{"a.txt", "1"}, {"A.TXT", "2"}},    {}},
  };
  ReportCapture capture;
  for (const Row& row : rows) {
    ZipFileArchive* zip = Open(row.entries, row.options);
    EXPECT_FALSE(zip) << row.what;
    EXPECT_FALSE(YZipFileExists("ok.txt")) << row.what << ": entries of a refused zip are gone";
    // If an archive did open, closing it keeps its names from upsetting the rows that follow.
    if (zip)
      YZipCloseArchive(zip);
  }
  EXPECT_EQ(capture.Reports().size(), 0u) << "refusals are not assertions";
}

TEST_F(ZipTest, DamagedFilesAreRefusedOrFailTheirReads) {
  std::string good = BuildZip({{"a.bin", MixedData(20000)}});
  const char* paths[] = {"missing.zip", "empty.zip", "text.zip", "cut.zip", "cutdata.zip"};
  WriteBytes(m_dir.File("empty.zip"), "");
  WriteBytes(m_dir.File("text.zip"), "this is no zip file at all, PK but not more");
  // Takes away the 22-byte end record and the last 8 bytes of the central directory.
  WriteBytes(m_dir.File("cut.zip"), good.substr(0, good.size() - 30));
  // The entry's data cut out: the central directory now lies past the end.
  std::string cut = BuildZip({{"a.bin", MixedData(20000)}});
  // The tail kept is the end record (22), one central header (46) and its name "a.bin" (5). The
  // offset in the end record still describes the longer file.
  std::string shortened = cut.substr(0, 2000) + cut.substr(cut.size() - 22 - 46 - 5);
  WriteBytes(m_dir.File("cutdata.zip"), shortened);
  for (const char* path : paths)
    EXPECT_FALSE(YZipOpenArchive(m_dir.File(path).c_str())) << path;

  // A corrupt deflate stream: the open works, the read fails and the entry stays failed.
  std::string corrupt = good;
  // The local header takes 30 bytes and the name 5, so changes from byte 40 on hit only compressed
  // data and the archive still opens.
  for (size_t i = 40; i < 400; ++i)
    corrupt[i] = (char)0xFF;
  WriteBytes(m_dir.File("corrupt.zip"), corrupt);
  ZipFileArchive* zip = YZipOpenArchive(m_dir.File("corrupt.zip").c_str());
  ASSERT_TRUE(zip);
  ZIPFILE* fcb = YZipOpenFile("a.bin", zip);
  ASSERT_TRUE(fcb);
  std::vector<char> buffer(20000);
  uint32_t got = 0;
  // Some bytes may inflate before the damage is met, so only the lasting failure afterwards is
  // checked.
  while (YZipReadFile(fcb, buffer.data(), 1000, &got) && got) {}
  EXPECT_EQ(YZipSetFilePointer(fcb, 0, 0), 0);
  YZipCloseFile(fcb);
  void* data = nullptr;
  // A failed load hands out no buffer, so there is nothing to free.
  EXPECT_EQ(YZipLoadFile("a.bin", &data, nullptr), 0);
  EXPECT_FALSE(data);
  YZipCloseArchive(zip);
}

TEST_F(ZipTest, HostileSizesFailTheEntryOpen) {
  ZipTestEntry huge{"huge.bin", MixedData(100)};
  // Deflate shrinks by a factor of about 1000 at best, so so few bytes can't inflate to 2 GB. The
  // archive itself opens; only this entry is refused.
  huge.uncompSize = 0x7FFFFFFF;
  // Found by the fuzzer: five stored bytes claiming 800 MB, which a whole load allocated.
  ZipTestEntry stored{"small.txt", "hello", 0};
  stored.uncompSize = 838860799;
  ZipFileArchive* zip = Open({huge, stored});
  ASSERT_TRUE(zip);
  for (const char* name : {"huge.bin", "small.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(YZipOpenFile(name, nullptr));
    void* data = nullptr;
    EXPECT_EQ(YZipLoadFile(name, &data, nullptr), 0);
  }
  YZipCloseArchive(zip);
}

TEST_F(ZipTest, LoadFileInflatesTheWholeEntry) {
  std::string data = MixedData(70000, 7);
  ZipFileArchive* zip = Open({{"x\\y.dat", data}, {"s.dat", "stored", 0}});
  ASSERT_TRUE(zip);
  void*    buffer = nullptr;
  uint32_t size   = 0;
  ASSERT_EQ(YZipLoadFile("X\\Y.DAT", &buffer, &size), 1);
  EXPECT_EQ(std::string(static_cast<char*>(buffer), size), data);
  // The loaded buffer belongs to the caller and is released with YMEMFREE. Its length comes from
  // size, not from a terminator.
  YMEMFREE(buffer);
  ASSERT_EQ(YZipLoadFile("s.dat", &buffer, &size), 1);
  EXPECT_EQ(std::string(static_cast<char*>(buffer), size), "stored");
  YMEMFREE(buffer);
  YZipCloseArchive(zip);
}

TEST_F(ZipTest, SecondZipWithARegisteredNameIsRefused) {
  ZipFileArchive* first = Open({{"same.txt", "1"}}, {}, "one.zip");
  ASSERT_TRUE(first);
  EXPECT_FALSE(Open({{"same.txt", "2"}}, {}, "two.zip"));
  // Writes the same bytes to the same path again, so the first archive still finds its data
  // afterwards.
  EXPECT_FALSE(Open({{"same.txt", "1"}}, {}, "one.zip")) << "the same zip twice";
  // Looked up without an archive, the name must still lead to the first zip, whose content is "1".
  ZIPFILE* fcb = YZipOpenFile("same.txt", nullptr);
  ASSERT_TRUE(fcb);
  char     c;
  uint32_t got;
  ASSERT_EQ(YZipReadFile(fcb, &c, 1, &got), 1);
  EXPECT_EQ(c, '1');
  YZipCloseFile(fcb);
  YZipCloseArchive(first);
}

TEST_F(ZipTest, ClosingWithOpenEntriesAsserts) {
  // In this style the child process runs the test from its start again instead of going on from a
  // bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  YErrSetNoLogs(1);
  ZipFileArchive* zip = Open({{"a.txt", "abc"}});
  ASSERT_TRUE(zip);
  ZIPFILE* fcb = YZipOpenFile("a.txt", zip);
  ASSERT_TRUE(fcb);
  // The close happens in the child only. In this process both are still open and are closed below
  // in the proper order.
  EXPECT_DEATH(YZipCloseArchive(zip), "openFileCount == 0");
  YZipCloseFile(fcb);
  YZipCloseArchive(zip);
  YErrSetNoLogs(0);
}

}  // namespace
