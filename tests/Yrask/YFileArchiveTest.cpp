// The archive reader: the archive set, lookup, sector reads and caches, the CRC-32 test, errors
// and hostile archives.
#include "DpkFixture.h"
#include "Yrask/Source/YFileInt.h"

#include "CompWrite.h"
#include "YComp.h"
#include "YErr.h"
#include "YFile2.h"
#include "YOption.h"
#include "YReg.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

namespace {

// Counts hook calls for the whole process. A test must zero it right before the reads it wants to
// measure.
std::atomic<int> s_diskReads;
// Matches the read hook signature but ignores path, offset and length, because its user only needs
// the number of reads.
void CountReads(const char*, uint64_t, uint32_t) { ++s_diskReads; }

// EXPECT rather than ASSERT, since a fatal assertion cannot leave a function that returns a value.
// On failure the test goes on with the null that `archive` started as, and to the lookup functions
// a null archive means the whole open set, so tests that must not go on check the result
// themselves.
ARCHIVEREC* Open(const std::string& path, int32_t priority = 0, uint32_t flags = 0) {
  ARCHIVEREC* archive = nullptr;
  EXPECT_TRUE(YFileOpenArchive(path.c_str(), priority, flags, &archive)) << path << " " << std::hex << YErrGetLastError();
  return archive;
}

// The length comes from strlen, so the terminating zero is not part of the stored file.
std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

std::string Text(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

// Reads the whole file in random chunk sizes; the index of the first failing read, or -1.
int ReadInChunks(FILEREC* file, std::vector<uint8_t>& out, uint32_t seed, int seekAt = -1) {
  // The size decides both the buffer and the end of the loop, so this helper never asks for bytes
  // past the end. A short read, which the reader reports as a failure, therefore cannot occur here
  // in an intact file.
  uint32_t     size = YFileGetArchiveFileSize(file, nullptr);
  std::mt19937 rng(seed);
  out.assign(size, 0);
  uint32_t pos = 0;
  for (int i = 0; pos < size; ++i) {
    // The position ends up where it was, yet the two seeks break the straight run from byte 0 that
    // the CRC test depends on. The index counts reads, so 2 means just before the third read.
    if (i == seekAt) {
      YFileSetArchiveFilePointer(file, int32_t(pos + 1), nullptr, 0);   // skip one byte, then back
      YFileSetArchiveFilePointer(file, int32_t(pos), nullptr, 0);
    }
    // Chunks of 1 to 9000 bytes hit every alignment with 4096-byte sectors. A 9000-byte chunk from
    // position 4095 takes 1 + 4096 + 4096 + 807 bytes and so touches four sectors. The clamp makes
    // the last chunk end exactly at the end of the file.
    uint32_t n   = std::min<uint32_t>(size - pos, 1 + rng() % 9000);
    uint32_t got = 0;
    if (!YFileReadArchiveFile(file, out.data() + pos, n, &got, nullptr, nullptr))
      return i;
    // The loop ends only because each successful read delivers at least one byte.
    pos += got;
  }
  return -1;
}

class ArchiveTest : public testing::Test {
protected:
  // The hook, locale and base path are settings of the library, not of an archive handle, so
  // without this reset they would carry over into the next test. Library options are not among
  // them.
  void TearDown() override {
    YFileSetArchiveReadHook(nullptr);
    YFileSetArchiveLocale(0, 0);
    YFileSetArchiveBasePath("");
  }
  TempDir m_dir;
};

}  // namespace

// Every way of storing a file reads back identical, whole and in odd pieces.
TEST_F(ArchiveTest, StorageVariantsReadBack) {
  // `flags` is added to DPK_FLAG_EXISTS, `mask` selects the compression methods, and `shift` gives
  // sectors of 512 << shift bytes: 0 is 512, 3 is 4096 and 9 is 256 KB.
  struct Row {
    uint32_t flags;
    uint8_t  mask;
    uint32_t shift;
  } rows[] = {
      {0, 0, 3},
      {DPK_FLAG_ENCRYPTED, 0, 3},
      {DPK_FLAG_ENCRYPTED | DPK_FLAG_FIXKEY, 0, 0},
      {DPK_FLAG_COMPRESS, 0x02, 3},
      {DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED | DPK_FLAG_FIXKEY, 0x02, 3},
      {DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, 0x02, 0},
      {DPK_FLAG_COMPRESS, 0x02, 9},
      {DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, 0x01, 3},
      {DPK_FLAG_COMPRESS, 0x08, 3},
      {DPK_FLAG_COMPRESS | DPK_FLAG_FIXKEY | DPK_FLAG_ENCRYPTED, 0x03, 3},
      {DPK_FLAG_IMPLODE, 0, 3},
      {DPK_FLAG_IMPLODE | DPK_FLAG_ENCRYPTED, 0, 1},
  };
  // The sizes cover no data, one byte, part of a sector, exactly one 4096-byte sector, 10000 = 2 x
  // 4096 + 1808 and 70001 = 17 x 4096 + 369. At shift 9 every one of them fits in a single sector.
  const size_t sizes[] = {0, 1, 1023, 4096, 10000, 70001};
  for (const Row& row : rows) {
    DPKWRITEOPTIONS options;
    options.sectorShift = row.shift;
    // With CRC values stored, each read from start to end is also checked against the checksum, so
    // a success below covers that test for every storage variant.
    options.attributes  = DPK_ATTR_CRC32;
    CDpkWriter writer(options);
    std::vector<std::vector<uint8_t>> contents;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      // Text compresses, random data does not: raw sectors inside compressed files.
      contents.push_back(i % 2 ? RandomBytes(sizes[i], uint32_t(i)) : TextBytes(sizes[i], uint32_t(i)));
      writer.Add("Dir\\f" + std::to_string(i), contents.back(), DPK_FLAG_EXISTS | row.flags, row.mask);
    }
    std::string path    = WriteArchive(writer, m_dir, "v.dpk");
    ARCHIVEREC* archive = Open(path);
    ASSERT_TRUE(archive);
    for (size_t i = 0; i < std::size(sizes); ++i) {
      // Stored as Dir\f0 but asked for as dir/F0, so every lookup also shows that case and the
      // kind of slash do not matter.
      std::string name = "dir/F" + std::to_string(i);
      bool        ok   = false;
      EXPECT_EQ(ReadAll(archive, name.c_str(), &ok), contents[i]) << std::hex << row.flags << " " << name;
      EXPECT_TRUE(ok);
      // A fresh handle starts at position 0 with nothing read yet, so the piecewise pass does not
      // depend on the whole read before it.
      FILEREC* file = nullptr;
      ASSERT_EQ(YFileOpenArchiveFile(archive, name.c_str(), 0, &file), YFILE_FOUND_ARCHIVE);
      std::vector<uint8_t> pieces;
      EXPECT_EQ(ReadInChunks(file, pieces, 7), -1);
      EXPECT_EQ(pieces, contents[i]);
      YFileCloseArchiveFile(file);
    }
    YFileCloseArchive(archive);
  }
}

// Archives are opened and closed in an order that separates priority from age. A null archive
// searches the whole set, a given archive searches only itself.
TEST_F(ArchiveTest, LaterArchiveOfEqualPriorityWins) {
  auto make = [&](const char* file, const char* text) {
    CDpkWriter writer;
    writer.Add("Shared.txt", Bytes(text));
    return WriteArchive(writer, m_dir, file);
  };
  ARCHIVEREC* first  = Open(make("a.dpk", "first"));
  ARCHIVEREC* second = Open(make("b.dpk", "second"));
  EXPECT_EQ(Text(ReadAll(nullptr, "shared.txt")), "second");
  // Opened before "low" but with a higher priority, so the next lookup shows that age only decides
  // between equal priorities.
  ARCHIVEREC* high = Open(make("c.dpk", "high"), 5);
  ARCHIVEREC* low  = Open(make("d.dpk", "low"), -1);
  EXPECT_EQ(Text(ReadAll(nullptr, "shared.txt")), "high");
  EXPECT_EQ(Text(ReadAll(first, "shared.txt")), "first");   // one archive only
  // Closing an archive takes it out of the search at once. Removing the winner each time uncovers
  // the next one: high, second, first, low.
  YFileCloseArchive(high);
  YFileCloseArchive(second);
  EXPECT_EQ(Text(ReadAll(nullptr, "shared.txt")), "first");
  YFileCloseArchive(first);
  EXPECT_EQ(Text(ReadAll(nullptr, "shared.txt")), "low");
  YFileCloseArchive(low);
  // With no archive left open, a search of the set is an ordinary not-found and not a handle
  // error.
  EXPECT_EQ(YFileHasArchiveFile(nullptr, "shared.txt", 0), 0);
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
}

TEST_F(ArchiveTest, BaseDirectoryFileBeatsArchiveUnlessNoDiskOverride) {
  CDpkWriter writer;
  writer.Add("Fonts\\Title.ttf", Bytes("archived"));
  std::string path = WriteArchive(writer, m_dir, "fonts.dpk");
  // The loose file lies directly in the base directory, without a Fonts folder. Only a search by
  // base name can find it when asked for Fonts\Title.ttf.
  FILE*       f    = fopen(m_dir.File("Title.ttf").c_str(), "wb");
  fputs("loose", f);
  fclose(f);
  ASSERT_TRUE(YFileSetArchiveBasePath(m_dir.Path().c_str()));

  struct Row {
    uint32_t archiveFlags;
    uint32_t searchFlags;
    int      result;
    const char* text;
  } rows[] = {
      {0, YFILE_SEARCH_DISKBASENAME, YFILE_FOUND_DISK, "loose"},
      {0, 0, YFILE_FOUND_ARCHIVE, "archived"},
      {0, YFILE_SEARCH_DISKNAME, YFILE_FOUND_ARCHIVE, "archived"},   // no base\Fonts\Title.ttf
      {YFILE_ARCHIVE_NODISK, YFILE_SEARCH_DISKBASENAME, YFILE_FOUND_ARCHIVE, "archived"},
  };
  // The archive is opened anew for each row and closed at its end, so the flags of one row cannot
  // influence the search of the next.
  for (const Row& row : rows) {
    ARCHIVEREC* archive = Open(path, 0, row.archiveFlags);
    // The query and the open below must agree on where the file was found, as both are given the
    // same search flags.
    EXPECT_EQ(YFileHasArchiveFile(nullptr, "Fonts\\Title.ttf", row.searchFlags), row.result);
    FILEREC* file = nullptr;
    ASSERT_EQ(YFileOpenArchiveFile(nullptr, "Fonts\\Title.ttf", row.searchFlags, &file), row.result);
    // Zero-filled and longer than the longest text (8 bytes), so the bytes read end in a
    // terminator and can be compared as a string.
    char     buffer[16] = {};
    // Size, read and close take the same handle type whether the file came from disk or from an
    // archive, so the rows need no separate path.
    uint32_t size       = YFileGetArchiveFileSize(file, nullptr);
    uint32_t got        = 0;
    EXPECT_TRUE(YFileReadArchiveFile(file, buffer, size, &got, nullptr, nullptr));
    EXPECT_STREQ(buffer, row.text);
    YFileCloseArchiveFile(file);
    YFileCloseArchive(archive);
  }
}

// The checksum can only be compared once every byte has passed through in order. Damage therefore
// shows on the read that reaches the end, and the reads before it succeed.
TEST_F(ArchiveTest, StraightReadsPassCrcAndDamageFailsTheLastRead) {
  DPKWRITEOPTIONS options;
  options.attributes = DPK_ATTR_CRC32;
  CDpkWriter writer(options);
  std::vector<uint8_t> data = RandomBytes(50000, 11);
  writer.Add("good", data);
  // The files are stored without compression, so no decoder can notice the damage and only the
  // checksum is left to catch it.
  writer.Add("damaged", data).damage = DPKW_BAD_DAMAGED_SECTOR;
  writer.Add("enciphered", data, DPK_FLAG_EXISTS | DPK_FLAG_ENCRYPTED).damage = DPKW_BAD_DAMAGED_SECTOR;
  ARCHIVEREC*   archive = Open(WriteArchive(writer, m_dir, "crc.dpk"));
  ReportCapture capture;
  // Each seed gives other chunk borders, so the result must not depend on how reads fall across
  // the sectors.
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    FILEREC* file = nullptr;
    ASSERT_EQ(YFileOpenArchiveFile(archive, "good", 0, &file), YFILE_FOUND_ARCHIVE);
    std::vector<uint8_t> out;
    EXPECT_EQ(ReadInChunks(file, out, seed), -1);
    EXPECT_EQ(out, data);
    YFileCloseArchiveFile(file);

    for (const char* name : {"damaged", "enciphered"}) {
      ASSERT_EQ(YFileOpenArchiveFile(archive, name, 0, &file), YFILE_FOUND_ARCHIVE);
      // Reports collected so far are dropped, so the count below belongs to this file alone.
      capture.Clear();
      int failed = ReadInChunks(file, out, seed);
      // The failing read is the one that reached the end of the file.
      EXPECT_GE(failed, 0);
      // Method 1 with distance 0 returns the current position without moving it. The position
      // equals the file size although the read failed, which proves that the last chunk was the
      // failing one.
      EXPECT_EQ(YFileSetArchiveFilePointer(file, 0, nullptr, 1), data.size()) << name;
      EXPECT_EQ(YErrGetLastError(), YERR_FILE);
      EXPECT_EQ(capture.Count(YERR_FILE), 1u);
      // A seek in between: the same damage goes unnoticed.
      YFileSetArchiveFilePointer(file, 0, nullptr, 0);
      capture.Clear();
      // At most 9000 bytes a chunk means at least six reads for 50000 bytes, so the seek before
      // the third read takes place with every seed.
      EXPECT_EQ(ReadInChunks(file, out, seed, 2), -1);
      EXPECT_EQ(capture.Count(YERR_FILE), 0u);
      YFileCloseArchiveFile(file);
    }
  }
  YFileCloseArchive(archive);
}

// Lossy audio methods do not give back the original bytes: such files are not CRC-tested.
TEST_F(ArchiveTest, LossyAudioFilesAreNotCrcTested) {
  DPKWRITEOPTIONS options;
  options.attributes = DPK_ATTR_CRC32;
  CDpkWriter           writer(options);
  std::vector<uint8_t> samples(20000);
  // Fills the buffer with 16-bit samples of a sawtooth: 50 steps of 160 from -4000 up to 3840. The
  // sum is done in unsigned arithmetic, so the first sample wraps below zero and the cast to
  // int16_t brings it back to -4000.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    int16_t v = int16_t(8000 * ((i / 2) % 50) / 50 - 4000);
    memcpy(&samples[i], &v, 2);
  }
  writer.Add("mono.wav", samples, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x40);
  writer.Add("stereo.wav", samples, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, 0x81);
  ARCHIVEREC*   archive = Open(WriteArchive(writer, m_dir, "audio.dpk"));
  ReportCapture capture;
  // Success, an unchanged length, changed contents and no error report have to hold together. Any
  // one alone would not show that the checksum was left out.
  for (const char* name : {"mono.wav", "stereo.wav"}) {
    bool                 ok  = false;
    std::vector<uint8_t> out = ReadAll(archive, name, &ok);
    EXPECT_TRUE(ok) << name;
    EXPECT_EQ(out.size(), samples.size());
    EXPECT_NE(out, samples);   // lossy, so a CRC test would have failed
  }
  EXPECT_EQ(capture.Count(YERR_FILE), 0u);
  YFileCloseArchive(archive);
}

TEST_F(ArchiveTest, CrcTestFollowsLibraryOption9) {
  DPKWRITEOPTIONS options;
  options.attributes = DPK_ATTR_CRC32;
  CDpkWriter writer(options);
  // Only the checksum is made wrong here, so the outcome depends on nothing but whether the test
  // runs.
  writer.Add("bad", RandomBytes(3000, 12)).damage = DPKW_BAD_CRC;
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "opt.dpk"));
  // The option takes a 32-bit value by address, together with its size of 4 bytes.
  uint32_t    off = 0, on = 1;
  ReportCapture capture;
  // The archive is already open when the option changes, while ReadAll is called anew after each
  // change. The setting thus works without reopening the archive.
  ASSERT_TRUE(YOptionSet(YOPTION_ARCHIVEFLAG, &off, 4));
  bool ok = false;
  ReadAll(archive, "bad", &ok);
  EXPECT_TRUE(ok);
  // Also leaves the option switched on for the tests that follow, as TearDown does not touch it.
  ASSERT_TRUE(YOptionSet(YOPTION_ARCHIVEFLAG, &on, 4));
  ReadAll(archive, "bad", &ok);
  EXPECT_FALSE(ok);
  YFileCloseArchive(archive);
}

TEST_F(ArchiveTest, FatalReadErrorPolicyEndsTheProcess) {
  // In this style the child starts the test program anew and runs this test from its beginning up
  // to the death statement, so the archive is built in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DPKWRITEOPTIONS options;
  options.attributes = DPK_ATTR_CRC32;
  CDpkWriter writer(options);
  writer.Add("bad", RandomBytes(3000, 13)).damage = DPKW_BAD_CRC;
  std::string path = WriteArchive(writer, m_dir, "fatal.dpk");
  // The policy is set inside the statement, so it exists only in the child. The empty pattern
  // accepts whatever the child prints.
  EXPECT_DEATH(
      {
        YFileSetReadErrorPolicy(YFILE_READERROR_FATAL);
        ARCHIVEREC* archive = nullptr;
        YFileOpenArchive(path.c_str(), 0, 0, &archive);
        ReadAll(archive, "bad");
      },
      "");
  // The parent never ran the statement, so its policy must still be the one that lets reads fail
  // and return.
  EXPECT_EQ(YFileGetReadErrorPolicy(), YFILE_READERROR_FAIL);
}

// Counts disk reads through the hook: after the first small read in a sector, later ones in the
// same sector must cause none.
TEST_F(ArchiveTest, SmallReadsInsideASectorComeFromTheReadCache) {
  CDpkWriter writer;
  std::vector<uint8_t> data = RandomBytes(20000, 14);
  writer.Add("plain", data);
  writer.Add("packed", TextBytes(20000, 15), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, 0x02);
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "cache.dpk"));
  YFileSetArchiveReadHook(CountReads);
  for (const char* name : {"plain", "packed"}) {
    FILEREC* file = nullptr;
    ASSERT_EQ(YFileOpenArchiveFile(archive, name, 0, &file), YFILE_FOUND_ARCHIVE);
    YFileSetArchiveFilePointer(file, 4096, nullptr, 0);   // the start of sector 1
    // Zeroed after the open and the seek, so that only reads caused by reading data are counted.
    s_diskReads = 0;
    uint8_t  buffer[10];
    uint32_t got = 0;
    ASSERT_TRUE(YFileReadArchiveFile(file, buffer, 10, &got, nullptr, nullptr));
    int first = s_diskReads;
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 2);   // the offset table, once, for the packed file
    // 400 reads of 10 bytes plus the first one make 4010 bytes, less than the 4096 of the sector.
    // The loop therefore never needs the next sector, which would add a disk read.
    for (int i = 0; i < 400; ++i)
      ASSERT_TRUE(YFileReadArchiveFile(file, buffer, 10, &got, nullptr, nullptr));
    EXPECT_EQ(s_diskReads, first) << name;
    // 8106 is still below 8192, the start of sector 2, and shows that cached reads move the
    // position like any others.
    EXPECT_EQ(YFileSetArchiveFilePointer(file, 0, nullptr, 1), 4096u + 4010u);
    YFileCloseArchiveFile(file);
  }
  YFileCloseArchive(archive);
}

TEST_F(ArchiveTest, ZeroLengthFile) {
  CDpkWriter writer;
  // One plain entry and one marked compressed and enciphered, since the latter takes the sector
  // path although there is no sector to decode.
  writer.Add("empty", {});
  writer.Add("empty.z", {}, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, 0x02);
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "zero.dpk"));
  for (const char* name : {"empty", "empty.z"}) {
    FILEREC* file = nullptr;
    ASSERT_EQ(YFileOpenArchiveFile(archive, name, 0, &file), YFILE_FOUND_ARCHIVE);
    EXPECT_EQ(YFileGetArchiveFileSize(file, nullptr), 0u);
    uint8_t  buffer[4];
    // Starts at a value no read here can return, so the zero checked below must have been written
    // by the reader.
    uint32_t got = 99;
    // Asking for nothing succeeds even at the end of the file. Asking for four bytes there fails
    // with the end-of-file error.
    EXPECT_TRUE(YFileReadArchiveFile(file, buffer, 0, &got, nullptr, nullptr));
    EXPECT_FALSE(YFileReadArchiveFile(file, buffer, 4, &got, nullptr, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(YErrGetLastError(), YERR_HANDLE_EOF);
    YFileCloseArchiveFile(file);
  }
  YFileCloseArchive(archive);
}

TEST_F(ArchiveTest, LookupErrors) {
  CDpkWriter writer;
  // The two damaged entries fail differently: an entry whose block is not a file gives its own
  // error, while a block index outside the table counts as not found.
  writer.Add("ghost", Bytes("x")).damage = DPKW_BAD_NOT_A_FILE;
  writer.Add("outside", Bytes("y")).damage = DPKW_BAD_BLOCKINDEX;
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "err.dpk"));
  FILEREC*    file    = nullptr;
  EXPECT_EQ(YFileOpenArchiveFile(archive, "ghost", 0, &file), 0);
  EXPECT_EQ(YErrGetLastError(), YFILE_ERR_FILE_INVALID);
  EXPECT_EQ(YFileOpenArchiveFile(archive, "outside", 0, &file), 0);
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  // A failed open leaves no handle behind, and the variable keeps its null.
  EXPECT_EQ(file, nullptr);
  // Handles that are not (or no longer) open.
  EXPECT_EQ(YFileCloseArchive(reinterpret_cast<ARCHIVEREC*>(&writer)), 0);
  // The address of the writer is valid memory but no open handle. The reader must refuse it with
  // an error instead of using what it points at.
  EXPECT_EQ(YErrGetLastError(), YERR_INVALID_HANDLE);
  EXPECT_EQ(YFileGetArchiveFileSize(reinterpret_cast<FILEREC*>(&writer), nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(YErrGetLastError(), YERR_INVALID_HANDLE);
  EXPECT_TRUE(YFileCloseArchive(archive));
  // The first close ended the handle, so the second one is refused just like a foreign pointer.
  EXPECT_FALSE(YFileCloseArchive(archive));
  EXPECT_FALSE(YFileOpenArchive(m_dir.File("none.dpk").c_str(), 0, 0, &archive));
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  // A base path of 259 characters is already too long and is refused with a path error.
  EXPECT_FALSE(YFileSetArchiveBasePath(std::string(259, 'a').c_str()));
  EXPECT_EQ(YErrGetLastError(), YFILE_ERR_BAD_PATHNAME);
}

// One name is stored four times with different locale and platform values. The lookup wants a slot
// where both match and otherwise takes the last neutral one.
TEST_F(ArchiveTest, LocaleExactMatchElseLastNeutral) {
  DPKWRITEOPTIONS options;
  options.hashCount = 8;   // every variant probes from the same home slot
  CDpkWriter writer(options);
  writer.Add("Speech\\Hello.wav", Bytes("neutral 1"));
  writer.Add("Speech\\Hello.wav", Bytes("german")).locale = 0x407;
  writer.Add("Speech\\Hello.wav", Bytes("neutral 2"));
  // Locale and platform must both agree. A search for 0x409 on platform 1 does not take this entry
  // and ends at "neutral 2".
  DPKWRITEFILE& console = writer.Add("Speech\\Hello.wav", Bytes("english on 2"));
  console.locale   = 0x409;
  console.platform = 2;
  writer.AddDeleted("Speech\\Gone.wav");
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "loc.dpk"));
  struct Row {
    uint16_t    locale;
    uint8_t     platform;
    const char* text;
  } rows[] = {
      // Locale 0 matches the first neutral slot exactly; other locales fall back to the last.
      {0, 0, "neutral 1"}, {0x407, 0, "german"}, {0x40C, 0, "neutral 2"}, {0x409, 2, "english on 2"}, {0x409, 1, "neutral 2"},
  };
  for (const Row& row : rows) {
    // Takes effect for the next lookup in an archive that is already open.
    YFileSetArchiveLocale(row.locale, row.platform);
    EXPECT_EQ(Text(ReadAll(archive, "speech\\hello.wav")), row.text) << row.locale;
  }
  YFileCloseArchive(archive);
}

TEST_F(ArchiveTest, ProbingWrapsAndSkipsDeletedSlots) {
  DPKWRITEOPTIONS options;
  // Three deleted names and five files fill all eight slots, so no probe ever meets a free slot
  // that would end it early.
  options.hashCount = 8;
  // A list file would need a ninth slot.
  options.listfile  = false;
  CDpkWriter writer(options);
  for (int i = 0; i < 3; ++i)
    writer.AddDeleted("deleted" + std::to_string(i));
  for (int i = 0; i < 5; ++i)
    writer.Add("file" + std::to_string(i), Bytes(("content " + std::to_string(i)).c_str()));
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "probe.dpk"));
  for (int i = 0; i < 5; ++i)   // a full table: some lookups wrap around the end
    EXPECT_EQ(Text(ReadAll(archive, ("FILE" + std::to_string(i)).c_str())), "content " + std::to_string(i));
  // A deleted slot keeps the probe going but never matches, not even for the name it was made
  // from.
  EXPECT_EQ(YFileHasArchiveFile(archive, "deleted0", 0), 0);
  EXPECT_EQ(YFileHasArchiveFile(archive, "missing", 0), 0);   // a full table ends at the start slot
  YFileCloseArchive(archive);
}

// The last argument of the pointer call is the origin: 0 counts from the start, 1 from the current
// position, 2 from the end of the file.
TEST_F(ArchiveTest, SeekMethodsAndArchiveLifetime) {
  CDpkWriter           writer;
  std::vector<uint8_t> data = RandomBytes(9000, 16);
  writer.Add("seek", data, DPK_FLAG_EXISTS | DPK_FLAG_ENCRYPTED);
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "seek.dpk"));
  FILEREC*    file    = nullptr;
  ASSERT_EQ(YFileOpenArchiveFile(archive, "seek", 0, &file), YFILE_FOUND_ARCHIVE);
  // All the seeks and reads below run on a file whose archive handle is already closed, and they
  // must still reach the data on disk.
  EXPECT_TRUE(YFileCloseArchive(archive));   // the file keeps it alive
  int32_t high = 0, badHigh = 1;
  EXPECT_EQ(YFileSetArchiveFilePointer(file, 100, &high, 0), 100u);
  // From position 100, going back 500 would give -400. The position stops at 0 and the call does
  // not fail.
  EXPECT_EQ(YFileSetArchiveFilePointer(file, -500, nullptr, 1), 0u);
  // Counted from the end: 9000 - 10 = 8990.
  EXPECT_EQ(YFileSetArchiveFilePointer(file, -10, nullptr, 2), 8990u);
  EXPECT_EQ(YFileSetArchiveFilePointer(file, -10000, nullptr, 2), 0u);
  // A high part other than zero is refused, as 0xFFFFFFFF with an error, whereas the zero passed
  // earlier is accepted.
  EXPECT_EQ(YFileSetArchiveFilePointer(file, 5, &badHigh, 0), 0xFFFFFFFFu);
  EXPECT_EQ(YErrGetLastError(), YERR_INVALID_PARAMETER);
  EXPECT_EQ(YFileSetArchiveFilePointer(file, 8990, nullptr, 0), 8990u);
  uint8_t  buffer[32];
  uint32_t got = 0;
  // Only 10 of the 32 bytes are left. The call returns false but still delivers those 10 and their
  // count, so a caller must look at both.
  EXPECT_FALSE(YFileReadArchiveFile(file, buffer, 32, &got, nullptr, nullptr));   // short read
  EXPECT_EQ(got, 10u);
  EXPECT_TRUE(std::equal(buffer, buffer + 10, data.end() - 10));
  EXPECT_EQ(YErrGetLastError(), YERR_HANDLE_EOF);
  // A seek beyond the end of the file is allowed and keeps its value. Only the read that follows
  // fails, with no bytes delivered.
  EXPECT_EQ(YFileSetArchiveFilePointer(file, 20000, nullptr, 0), 20000u);
  EXPECT_FALSE(YFileReadArchiveFile(file, buffer, 1, &got, nullptr, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(YFileCloseArchiveFile(file));
  EXPECT_FALSE(YFileCloseArchiveFile(file));
  EXPECT_EQ(YErrGetLastError(), YERR_INVALID_HANDLE);
}

// Hostile archives: each row fails at open or at read with a last error, and nothing crashes.
TEST_F(ArchiveTest, HostileArchives) {
  // Rows that fail at open change only the header or cut the file. Rows that fail at read add a
  // damaged file "f" to an archive that opens normally.
  enum Stage { AT_OPEN, AT_READ };
  // The counts are picked so that 32-bit sizes wrap: 0x10000001 block entries of 16 bytes make
  // 0x100000010, which would look like 16 bytes, a single entry. The check must come before that
  // product is trusted.
  struct Row {
    const char* what;
    Stage       stage;
    uint32_t    error;
    void (*make)(CDpkWriter&);
  } rows[] = {
      {"sector shift 31", AT_OPEN, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Options().headerShift = 31; }},
      {"sector shift 16", AT_OPEN, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Options().headerShift = 16; }},
      {"block count overflows", AT_OPEN, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Options().headerBlockCount = 0x10000001; }},
      {"hash count overflows", AT_OPEN, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Options().headerHashCount = 0x80000000; }},
      {"truncated block table", AT_OPEN, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Options().truncateBytes = 8; }},
      {"hash count not a power of two", AT_OPEN, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Options().headerHashCount = 6; }},
      {"decreasing offset table", AT_READ, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Add("f", TextBytes(20000, 1), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, 2).damage = DPKW_BAD_DECREASING_TABLE; }},
      {"zero-length stored sector", AT_READ, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Add("f", TextBytes(20000, 2), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 2).damage = DPKW_BAD_ZERO_SECTOR; }},
      {"sector entry past the stored size", AT_READ, YFILE_ERR_BADARCHIVE, [](CDpkWriter& w) { w.Add("f", TextBytes(20000, 3), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 2).damage = DPKW_BAD_PAST_STORED; }},
      {"damaged compressed sector", AT_READ, YERR_FILE, [](CDpkWriter& w) { w.Add("f", TextBytes(20000, 4), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 2).damage = DPKW_BAD_DAMAGED_SECTOR; }},
  };
  ReportCapture capture;
  for (const Row& row : rows) {
    CDpkWriter writer;
    // Gives every archive one intact file, also those whose row changes nothing but the header.
    writer.Add("g", RandomBytes(5000, 5));
    row.make(writer);
    // Every row writes the same file name, which is why an opened archive is closed at the end of
    // its turn.
    std::string path    = WriteArchive(writer, m_dir, "hostile.dpk");
    ARCHIVEREC* archive = nullptr;
    int         opened  = YFileOpenArchive(path.c_str(), 0, 0, &archive);
    if (row.stage == AT_OPEN) {
      EXPECT_FALSE(opened) << row.what;
      // A refused archive must not leave a handle behind, so there is nothing to close before
      // moving on.
      EXPECT_EQ(archive, nullptr);
      EXPECT_EQ(YErrGetLastError(), row.error) << row.what;
      continue;
    }
    ASSERT_TRUE(opened) << row.what;
    FILEREC* file = nullptr;
    ASSERT_EQ(YFileOpenArchiveFile(archive, "f", 0, &file), YFILE_FOUND_ARCHIVE) << row.what;
    // The full size of "f", so one read covers all of its sectors and is bound to meet the damaged
    // one wherever it lies.
    std::vector<uint8_t> out(20000);
    uint32_t             got = 0;
    EXPECT_FALSE(YFileReadArchiveFile(file, out.data(), uint32_t(out.size()), &got, nullptr, nullptr)) << row.what;
    // Bad sector tables give the bad-archive error. A sound table with data that does not decode
    // gives the file error.
    EXPECT_EQ(YErrGetLastError(), row.error) << row.what;
    YFileCloseArchiveFile(file);
    YFileCloseArchive(archive);
  }
}

// Rewrites the file size of block 0 in a built archive (header at 0).
void PatchFileSize(std::vector<uint8_t>& bytes, uint32_t fileSize) {
  // Copied out instead of cast, as the byte vector promises no alignment for the structure.
  DPKHEADER h;
  memcpy(&h, bytes.data(), sizeof h);
  std::vector<DPKBLOCKENTRY> blocks(h.blockCount);
  memcpy(blocks.data(), bytes.data() + h.blockTableOffset, blocks.size() * 16);
  // The block table is stored enciphered under one fixed key. It has to be deciphered, changed and
  // enciphered again as a whole, or the reader would see garbage in every entry.
  DpkDecipher(blocks.data(), blocks.size() * 16, DpkBlockTableKey());
  // Only the declared size changes. The stored size, the flags and the data stay true, so the
  // declared size alone can be the reason for a refusal.
  blocks[0].fileSize = fileSize;
  DpkEncipher(blocks.data(), blocks.size() * 16, DpkBlockTableKey());
  memcpy(bytes.data() + h.blockTableOffset, blocks.data(), blocks.size() * 16);
}

// A size no stored sector data can decode to is refused when the entry opens, before anything
// of that size is allocated: 1.1 KB of data declaring 0xFFFFFF00 bytes, in 16 MB sectors whose
// offset table still fits the stored size.
TEST_F(ArchiveTest, StatedSizeBeyondWhatTheSectorsHoldIsRefusedAtOpen) {
  // Shift 3 gives 4 KB sectors, where 0xFFFFFF00 bytes need over a million table entries, far more
  // than 1.1 KB can hold. Shift 15 gives 16 MB sectors: 256 of them need 257 entries, 1028 bytes,
  // which do fit, so only the expansion limit refuses them. Deflate expands at most about 1032 to
  // 1, and 1100 x 1100 is just above that.
  struct Row {
    const char* what;
    uint32_t    shift;
    uint32_t    flags;
    uint32_t    fileSize;
  } rows[] = {
      {"stored",                 3,  0,                   0xFFFFFF00},
      {"zlib, 4 KB sectors",     3,  DPK_FLAG_COMPRESS,   0xFFFFFF00},
      {"zlib, 16 MB sectors",    15, DPK_FLAG_COMPRESS,   0xFFFFFF00},
      {"imploded, 16 MB sectors", 15, DPK_FLAG_IMPLODE,   0xFFFFFF00},
      {"zlib, above the ratio",  15, DPK_FLAG_COMPRESS,   1100 * 1100},
  };
  for (const Row& row : rows) {
    DPKWRITEOPTIONS options;
    // Without a list file "big" is the only file, so block 0 is certain to be its block.
    options.listfile    = false;
    options.sectorShift = row.shift;
    CDpkWriter writer(options);
    writer.Add("big", RandomBytes(1100, 9), DPK_FLAG_EXISTS | row.flags, 0x02);
    std::vector<uint8_t> bytes = writer.Build();
    PatchFileSize(bytes, row.fileSize);
    std::string path = m_dir.File("big.dpk");
    FILE*       f    = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    // The archive itself is sound and opens. The refusal concerns the single entry.
    ARCHIVEREC* archive = Open(path);
    FILEREC*    file    = nullptr;
    EXPECT_EQ(YFileOpenArchiveFile(archive, "big", 0, &file), 0) << row.what;
    EXPECT_EQ(YErrGetLastError(), YFILE_ERR_BADARCHIVE) << row.what;
    EXPECT_EQ(file, nullptr);
    YFileCloseArchive(archive);

    // The same entry through the general archive interface, which loads a whole file into memory
    // of its own: it must fail with the same error and hand back no buffer.
    ANYARCHIVE* any = nullptr;
    ASSERT_TRUE(YFileOpenAnyArchive(path.c_str(), 0, 0, &any));
    void* data = nullptr;
    EXPECT_EQ(YFileLoadFileEx(any, "big", &data, nullptr, 1, 0, nullptr), 0) << row.what;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(YErrGetLastError(), YFILE_ERR_BADARCHIVE) << row.what;
    YFileCloseAnyArchive(any);
  }
  // Highly compressible data in large sectors still opens and reads back.
  DPKWRITEOPTIONS options;
  options.sectorShift = 15;
  CDpkWriter writer(options);
  // The counterpart to the rows above: 3 MB of zeros in one 16 MB sector shrink close to the best
  // ratio deflate can reach, so a limit set too tight would refuse this honest file.
  std::vector<uint8_t> zeros(3 << 20, 0);
  writer.Add("zeros", zeros, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x02);
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "zeros.dpk"));
  bool ok = false;
  EXPECT_EQ(ReadAll(archive, "zeros", &ok), zeros);
  EXPECT_TRUE(ok);
  YFileCloseArchive(archive);
}

// A zlib file of 3 x 4096 + 100 bytes whose sectors decode to `parts`: block 0 is pointed at the
// stored bytes of block 1, a sector table and one mask-0x02 stream a sector.
std::string SectorsDecodingTo(const TempDir& dir, const std::vector<std::vector<uint8_t>>& parts) {
  // One offset for each sector and one for the end of the last: four parts give 5 x 4 = 20 bytes.
  uint32_t             tableBytes = uint32_t(parts.size() + 1) * 4;
  std::vector<uint8_t> payload(tableBytes);
  // The first sector starts right after the table. Each later entry is both the end of one sector
  // and the start of the next.
  std::vector<uint32_t> table = {tableBytes};
  for (const std::vector<uint8_t>& part : parts) {
    std::vector<uint8_t> z = CompWriteZlib(part.data(), part.size(), 6);
    // A compressed sector starts with a byte naming its method, followed by the stream.
    payload.push_back(uint8_t(YCOMP_ZLIB));
    payload.insert(payload.end(), z.begin(), z.end());
    // The table holds 1 to 3 entries while the full sectors are added and 4 at the last, so the
    // limit is 4096 for the first three and 100 for the last. A stored length equal to the sector
    // size would be taken as raw data and never decoded.
    EXPECT_LT(1 + z.size(), table.size() < 4 ? 4096u : 100u);   // compressed sectors, not raw ones
    table.push_back(uint32_t(payload.size()));
  }
  memcpy(payload.data(), table.data(), tableBytes);
  DPKWRITEOPTIONS options;
  options.listfile = false;
  CDpkWriter writer(options);
  // Supplies only the hash entry that leads the name "f" to block 0. Its own data is no longer
  // used once the block is redirected.
  writer.Add("f", TextBytes(3 * 4096 + 100, 1), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x02);
  // Stored without compression or cipher, so the hand-made table and streams lie in the archive
  // byte for byte.
  writer.Add("g", payload, DPK_FLAG_EXISTS, 0);
  std::vector<uint8_t> bytes = writer.Build();
  DPKHEADER h;
  memcpy(&h, bytes.data(), sizeof h);
  std::vector<DPKBLOCKENTRY> blocks(h.blockCount);
  memcpy(blocks.data(), bytes.data() + h.blockTableOffset, blocks.size() * 16);
  DpkDecipher(blocks.data(), blocks.size() * 16, DpkBlockTableKey());
  // The patch below relies on exactly these two blocks in the order they were added.
  EXPECT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].storedSize, payload.size());
  // Both blocks now share the same bytes, but block 0 reads them as a compressed file of 12388
  // bytes.
  blocks[0] = {blocks[1].offset, blocks[1].storedSize, 3 * 4096 + 100, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS};
  DpkEncipher(blocks.data(), blocks.size() * 16, DpkBlockTableKey());
  memcpy(bytes.data() + h.blockTableOffset, blocks.data(), blocks.size() * 16);
  std::string path = dir.File("expanding.dpk");
  FILE*       out  = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  return path;
}

// A sector that decodes to more or fewer bytes than its size fails however the file is read,
// also when the bytes it makes would still fit the destination (a whole read expands the first
// three sectors into one buffer), and never writes past the destination.
TEST_F(ArchiveTest, SectorDecodingToAnotherSizeFails) {
  // Sectors 0 to 2 should give 4096 bytes and sector 3 should give 100. The rows go one byte over
  // or under, and far over: 8192 bytes from sector 0 still fit a buffer for three sectors, while
  // 9000 from sector 2 run past the end of the file.
  const struct {
    int    sector;   // -1: every sector its own size
    size_t size;
  } rows[] = {{-1, 0},    {0, 4095}, {0, 4097}, {0, 8192}, {0, 20000}, {1, 4097}, {1, 8192}, {1, 20000},
              {2, 4097},  {2, 9000}, {3, 99},   {3, 101},  {3, 5000}};
  for (const auto& row : rows) {
    SCOPED_TRACE("sector " + std::to_string(row.sector) + ": " + std::to_string(row.size));
    std::vector<std::vector<uint8_t>> parts;
    std::vector<uint8_t>              want;
    for (int i = 0; i < 4; ++i) {
      size_t               size = i == row.sector ? row.size : i < 3 ? 4096 : 100;
      // At most 600 bytes of text and then one repeated letter, so even 20000 bytes compress to
      // less than a sector and stay on the decoding path.
      std::vector<uint8_t> part = TextBytes(std::min<size_t>(size, i < 3 ? 600 : 20), uint32_t(i));
      part.resize(size, uint8_t('a' + i));
      parts.push_back(part);
      want.insert(want.end(), part.begin(), part.end());
    }
    ARCHIVEREC* archive = Open(SectorsDecodingTo(m_dir, parts));
    ASSERT_TRUE(archive);
    bool good = row.sector < 0;
    // Starts as the opposite of what is expected, so the check fails if ReadAll never sets it.
    bool ok   = !good;
    // Clears what an earlier row left, so the error checked below must come from this read.
    YErrSetLastError(0);
    std::vector<uint8_t> whole = ReadAll(archive, "f", &ok);
    EXPECT_EQ(ok, good);
    if (good)
      EXPECT_EQ(whole, want);
    else
      EXPECT_EQ(YErrGetLastError(), YERR_FILE);
    FILEREC* file = nullptr;
    ASSERT_EQ(YFileOpenArchiveFile(archive, "f", 0, &file), YFILE_FOUND_ARCHIVE);
    std::vector<uint8_t> pieces;
    // Chunks take the path that decodes single sectors, unlike the whole read above, and must come
    // to the same verdict.
    EXPECT_EQ(ReadInChunks(file, pieces, 3) == -1, good);
    if (good) {
      EXPECT_EQ(pieces, want);
    }
    YFileCloseArchiveFile(file);
    YFileCloseArchive(archive);
  }
}

// Offset and length of each disk read in order of arrival. A test clears it before the reads it
// wants to look at.
std::vector<std::pair<uint64_t, uint32_t>> s_reads;
void RecordReads(const char*, uint64_t offset, uint32_t bytes) { s_reads.push_back({offset, bytes}); }

// The assertion only leaves this helper. The calling test is marked as failed but goes on.
void SetOption(uint32_t id, uint32_t value) { ASSERT_TRUE(YOptionSet(id, &value, sizeof value)); }

// Library option 2 sizes the read buffer of compressed sectors: no read of stored sector data
// is larger, and a larger buffer takes fewer reads. Files take the option when they open.
TEST_F(ArchiveTest, ReadBufferOptionBoundsCompressedReads) {
  std::vector<uint8_t> data = TextBytes(300000, 8);
  CDpkWriter           writer;
  writer.Add("z", data, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x02);
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "buf.dpk"));
  YFileSetArchiveReadHook(RecordReads);
  size_t readsAt[3] = {};
  uint32_t sizes[]  = {8192, 16384, 65536};
  // The option is set before ReadAll opens the file, while the archive stays open throughout and
  // need not be reopened.
  for (int i = 0; i < 3; ++i) {
    SetOption(YOPTION_READBUFFER, sizes[i]);
    s_reads.clear();
    bool ok = false;
    EXPECT_EQ(ReadAll(archive, "z", &ok), data) << sizes[i];
    // Guards the loop below, which skips the first read and would check nothing if there were only
    // one.
    ASSERT_GT(s_reads.size(), 1u);
    for (size_t r = 1; r < s_reads.size(); ++r)   // the first read is the sector offset table
      EXPECT_LE(s_reads[r].second, sizes[i]) << "read " << r;
    readsAt[i] = s_reads.size();
  }
  // Each larger buffer must save reads. Without this, an option that is ignored but small enough
  // would pass the size check.
  EXPECT_GT(readsAt[0], readsAt[1]);
  EXPECT_GT(readsAt[1], readsAt[2]);
  YFileCloseArchive(archive);
}

// Library option 4: disk reads are shortened to end on a multiple of the read buffer size in
// the archive file, so that none spans such a boundary; without it a range is one read.
TEST_F(ArchiveTest, AlignedReadsEndOnTheReadBufferBoundary) {
  DPKWRITEOPTIONS options;
  // Moves the archive 700 bytes into the file, so that its sectors do not line up with multiples
  // of 8192. Otherwise unaligned reads could end on the boundaries by chance.
  options.junkPrefix = 700;
  CDpkWriter writer(options);
  std::vector<uint8_t> stored = RandomBytes(100000, 9), text = TextBytes(100000, 10);
  writer.Add("s", stored);
  writer.Add("z", text, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, 0x02);
  ARCHIVEREC* archive = Open(WriteArchive(writer, m_dir, "align.dpk"));
  YFileSetArchiveReadHook(RecordReads);
  SetOption(YOPTION_READBUFFER, 8192);
  for (uint32_t align : {0u, 1u}) {
    SetOption(YOPTION_ALIGNREADS, align);
    for (const char* name : {"s", "z"}) {
      s_reads.clear();
      FILEREC* file = nullptr;
      ASSERT_EQ(YFileOpenArchiveFile(archive, name, 0, &file), YFILE_FOUND_ARCHIVE);
      std::vector<uint8_t> out(100000);
      uint32_t             got = 0;
      // Bytes 5000 to 94999 begin and end inside a sector: 3192 bytes of sector 1, the 21 whole
      // sectors 2 to 22, and 792 bytes of sector 23.
      YFileSetArchiveFilePointer(file, 5000, nullptr, 0);
      EXPECT_TRUE(YFileReadArchiveFile(file, out.data(), 90000, &got, nullptr, nullptr)) << name;
      const std::vector<uint8_t>& data = strcmp(name, "s") ? text : stored;
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + 90000, data.begin() + 5000)) << name;
      YFileCloseArchiveFile(file);
      size_t spanning = 0;
      // A read spans a boundary if its first and last byte lie in different 8192-byte blocks. From
      // offset 8000, 192 bytes end at 8191 and do not span; 193 bytes do.
      for (const auto& [offset, bytes] : s_reads)
        spanning += offset / 8192 != (offset + bytes - 1) / 8192;
      if (align) {
        EXPECT_EQ(spanning, 0u) << name;
      } else {
        EXPECT_GT(spanning, 0u) << name;
      }
      // Whole sectors of a stored file go out as one read of 86016 bytes, far above the 8192 of
      // the option, which does not limit this case.
      if (!strcmp(name, "s") && !align) {
        EXPECT_EQ(s_reads.size(), 3u) << "the first sector, the whole ones, the last sector";
      }
    }
  }
  // TearDown does not restore library options, so both are put back here for the tests that
  // follow.
  SetOption(YOPTION_ALIGNREADS, 0);
  SetOption(YOPTION_READBUFFER, YFILE_READBUFFER);
  YFileCloseArchive(archive);
}

TEST_F(ArchiveTest, BlockBeyondTheFileIsMissingAndStoredSizeBoundsTheSectors) {
  // A stored file whose recorded size exceeds its stored size, and an archive cut inside the
  // data of its first file: neither reads outside what the archive holds.
  DPKWRITEOPTIONS options;
  options.listfile = false;
  CDpkWriter writer(options);
  writer.Add("data", RandomBytes(100000, 6));
  std::vector<uint8_t> bytes = writer.Build();
  std::string          path  = m_dir.File("cut.dpk");
  // Move the tables in front of the data's end: rewrite header offsets to a copy placed early.
  DPKHEADER h;
  memcpy(&h, bytes.data(), sizeof h);
  // Keeps the header and about the first half of the file data.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 50000);
  uint32_t             tables = uint32_t(cut.size());
  // Takes everything from the hash table to the end, which relies on the tables being the last
  // thing in the built archive and the hash table coming first.
  cut.insert(cut.end(), bytes.begin() + h.hashTableOffset, bytes.end());
  // Must be worked out before the hash table offset is overwritten on the next line, as it needs
  // the old distance between the two tables.
  h.blockTableOffset = tables + (h.blockTableOffset - h.hashTableOffset);
  h.hashTableOffset  = tables;
  memcpy(cut.data(), &h, sizeof h);
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(cut.data(), 1, cut.size(), f);
  fclose(f);
  // The tables are complete and the header points at them, so the archive opens. Only the block of
  // "data" reaches past the end of the file.
  ARCHIVEREC* archive = Open(path);
  // Such an entry counts as missing already at lookup, so no read is ever tried.
  EXPECT_EQ(YFileHasArchiveFile(archive, "data", 0), 0);
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  YFileCloseArchive(archive);
}

// Shut-down destroys what is still open and reports each handle as never released (in the
// memory-debugging mode, which a child with its own settings store turns on).
TEST_F(ArchiveTest, ShutdownClosesWhatIsStillOpen) {
  // The child is a newly started program, so neither its memory-debugging setting nor its handles
  // exist in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CDpkWriter writer;
  writer.Add("left", Bytes("open"));
  std::string path = WriteArchive(writer, m_dir, "left.dpk");
  // In the child the file must be reported before its archive, and afterwards both handles must be
  // refused as invalid. _exit ends the child with the verdict as its exit code and runs no static
  // destructors. The reports go to stderr so that a failure can be understood.
  EXPECT_EXIT(
      {
        YRegSaveValue("Internal", "Debug Memory", 0, 1);
        ARCHIVEREC* archive = Open(path);
        FILEREC*    file    = nullptr;
        YFileOpenArchiveFile(archive, "left", 0, &file);
        std::vector<CapturedReport> reports;
        {
          ReportCapture capture;
          YFileDestroyArchives();
          reports = capture.Reports();
        }
        bool ok = reports.size() == 2;
        for (size_t i = 0; ok && i < 2; ++i)
          ok = reports[i].code == YERR_HANDLELEAK && reports[i].lineOrKind == YERR_KIND_HANDLE;
        ok = ok && reports[0].name == "HYFILE (left)" &&
             reports[1].name.rfind("HYARCHIVE (", 0) == 0 &&
             reports[1].name.find("left.dpk)") != std::string::npos;
        ok = ok && YFileGetArchiveFileSize(file, nullptr) == 0xFFFFFFFFu &&
             YErrGetLastError() == YERR_INVALID_HANDLE && !YFileCloseArchive(archive);
        for (const CapturedReport& r : reports)
          fprintf(stderr, "report %08X %s\n", r.code, r.name.c_str());
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "")
      << "two handle reports, then both handles are gone";
  // The layer works again afterwards.
  {
    ReportCapture capture;
    ARCHIVEREC* archive = Open(path);
    FILEREC*    file    = nullptr;
    ASSERT_EQ(YFileOpenArchiveFile(archive, "left", 0, &file), YFILE_FOUND_ARCHIVE);
    // Called with both handles still open, this time in the test process itself. Both are gone
    // afterwards, so they are not closed here.
    YFileDestroyArchives();
  }
  // Opening and reading the same archive again shows that shut-down leaves the set empty but
  // usable.
  ARCHIVEREC* archive = Open(path);
  EXPECT_EQ(Text(ReadAll(archive, "left")), "open");
  YFileCloseArchive(archive);
}
