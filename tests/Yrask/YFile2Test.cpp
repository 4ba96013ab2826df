// File facade: resolution over loose files, ".oq" files, archives (a stand-in reader) and zips,
// whole-file loads, path safety and the asynchronous reads.
#include "YFile2.h"

#include "Yrask/Source/YFile2Int.h"
#include "DpkWrite.h"
#include "TestSupport.h"
#include "YErr.h"
#include "YLock.h"
#include "YStr.h"
#include "ZipTestWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- a stand-in archive reader: names held in memory ----------------------------------------
std::string Lower(std::string s) {
  // tolower is undefined for negative values, so the character goes in as unsigned char. Bytes
  // above 0x7F would otherwise be negative where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

// One open handle. It holds its own copy of the contents and its own position, so two handles on
// the same entry move independently. FakeOpen allocates it and FakeClose deletes it.
struct FakeFile {
  std::string data;
  uint32_t    pos = 0;
};

// Keys must be written in lower case: lookups lower the requested name but not the stored one, so
// a key with a capital would never match.
std::map<std::string, std::string> g_archiveSet;     // lower-cased name -> contents
std::map<std::string, std::string> g_ownArchive;     // a loose ".DPK": lower-cased name -> contents
// Collects each path handed to FakeOpenArchive, so a test can check which archive the facade chose
// and how often it opened one.
std::vector<std::string>           g_openedArchives;

// Accepts any path without touching the disk. The handle is the address of g_ownArchive; being
// non-null, it makes FakeOpen search that map instead of the set.
int FakeOpenArchive(const char* path, int32_t, uint32_t, void** archive) {
  g_openedArchives.push_back(path);
  *archive = &g_ownArchive;
  return 1;
}
int FakeCloseArchive(void*) { return 1; }
// Looks in the set whatever handle it gets, unlike FakeOpen.
int FakeHas(void*, const char* name, uint32_t) { return g_archiveSet.count(Lower(name)) ? 1 : 0; }
int FakeOpen(void* archive, const char* name, uint32_t, void** file) {
  // A null archive stands for the whole archive set, any other handle for the single loose
  // archive.
  auto& files = archive ? g_ownArchive : g_archiveSet;
  auto  it    = files.find(Lower(name));
  *file = it == files.end() ? nullptr : new FakeFile{it->second};
  return *file ? 1 : 0;
}
// Copies what is left and reports it through bytesRead, but returns 1 only when the full count was
// delivered. With 10 bytes of data, position 7 and count 32 it copies 3 bytes and returns 0.
int FakeRead(void* handle, void* buffer, uint32_t count, uint32_t* bytesRead) {
  FakeFile* f    = static_cast<FakeFile*>(handle);
  // FakeSeek can leave the position past the end. The comparison keeps the unsigned subtraction
  // from wrapping to a huge remainder.
  uint32_t  left = f->pos < f->data.size() ? (uint32_t)f->data.size() - f->pos : 0;
  uint32_t  n    = std::min(left, count);
  memcpy(buffer, f->data.data() + f->pos, n);
  f->pos += n;
  if (bytesRead)
    *bytesRead = n;
  return n == count;
}
uint32_t FakeSeek(void* handle, int32_t distance, int32_t*, uint32_t method) {
  FakeFile* f = static_cast<FakeFile*>(handle);
  // Method 0 counts from the start, 1 from the current position, anything else from the end. A
  // negative distance works through unsigned wrap-around: size 10 and distance -4 give 6. The
  // result is not clamped to the size.
  f->pos = method == 0 ? (uint32_t)distance : method == 1 ? f->pos + distance : (uint32_t)f->data.size() + distance;
  return f->pos;
}
uint32_t FakeSize(void* handle, uint32_t* high) {
  if (high)
    *high = 0;
  return (uint32_t)static_cast<FakeFile*>(handle)->data.size();
}
int FakeClose(void* handle) {
  delete static_cast<FakeFile*>(handle);
  return 1;
}
int FakeBasePath(const char*) { return 1; }

// Filled by position, so the functions must stay in the order in which YFILE2ARCHIVEAPI declares
// its fields.
const YFILE2ARCHIVEAPI g_fakeReader = {
  FakeOpenArchive, FakeCloseArchive, FakeHas, FakeOpen, FakeRead, FakeSeek, FakeSize, FakeClose, FakeBasePath,
};

// ---- fixture ---------------------------------------------------------------------------------
std::string OqFile(const std::string& data, size_t cut = 0, const char* magic = "OQ00") {
  // compressBound gives the worst-case size. compress2 takes it as the capacity and overwrites it
  // with the real packed length, which the resize below relies on.
  uLongf      bound = compressBound(data.size());
  std::string packed(bound, '\0');
  compress2((Bytef*)packed.data(), &bound, (const Bytef*)data.data(), data.size(), 6);
  // cut drops bytes from the tail of the packed stream while the header still states the full
  // size. The min keeps a cut longer than the stream from underflowing.
  packed.resize(bound - std::min(cut, (size_t)bound));
  std::string file;
  // The header takes 24 bytes: 4 for the unpacked size, 4 for the magic and 16 of filler. The
  // packed stream follows directly.
  ZipPut32(file, (uint32_t)data.size());
  file.append(magic, 4);
  file.append(16, '\x5A');
  return file + packed;
}

// Gives each test a directory tree of its own plus the in-memory archive reader. Tests write their
// files first and then open them by name through the facade.
class FacadeTest : public testing::Test {
protected:
  void SetUp() override {
    YFile2SetArchiveApi(&g_fakeReader);
    // The maps are globals that outlive a test, so entries of the previous one have to go before
    // names are looked up again.
    g_archiveSet.clear();
    g_ownArchive.clear();
    g_openedArchives.clear();
    YFileSetBasePath(m_dir.Path().c_str());
    YFileSetDataPath("Data");
    YFileSetOpenFlags(3);
    // This drops the name table rather than filling it at once: tests write files after SetUp and
    // still find them. The first lookup does the scan, and later files need another call.
    YFileRescanBaseDir();
  }
  void TearDown() override {
    YFileRescanBaseDir();
    YFile2SetArchiveApi(nullptr);
  }

  // rel uses forward slashes and may name directories that don't exist yet. The name table is not
  // refreshed, so a file written after the first lookup stays unseen until a rescan.
  void Write(const std::string& rel, const std::string& bytes) {
    std::string path = m_dir.File(rel);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, bytes);
  }

  // The whole file through the facade, or "<none>".
  std::string Read(const char* name, int* result = nullptr, uint32_t flags = 3) {
    FILE2REC* file = nullptr;
    int r = YFileOpenFileEx(nullptr, name, flags, &file);
    if (result)
      *result = r;
    if (!r)
      return "<none>";
    std::string out;
    char        buffer[333];
    uint32_t    got = 0;
    while (YFileReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got)
      out.append(buffer, got);
    YFileCloseFile(file);
    return out;
  }

  // YFileReadFileAt against a seek and YFileReadFile on a second handle of the same file, over
  // reads at the ends, across stdio's buffer and past the end; the first handle keeps reading
  // on from where it stood.
  void ExpectReadAtMatchesSeekAndRead(const char* name, int opened, uint32_t size) {
    FILE2REC* at = nullptr;
    FILE2REC* plain = nullptr;
    ASSERT_EQ(YFileOpenFile(name, &at), opened);
    ASSERT_EQ(YFileOpenFile(name, &plain), opened);
    // Needs a file longer than 12348 bytes, so that the fixed cases lie inside it. Counts running
    // past the end rely on the read being clipped to the file, since the buffers hold only 64
    // bytes more than its size.
    std::vector<char> a(size + 64), b(size + 64), head(size);
    uint32_t got = 0;
    // Moves the first handle to 100, so a positioned read that disturbs the stream can be told
    // from one that leaves it alone.
    ASSERT_TRUE(YFileReadFile(at, head.data(), 100, &got, nullptr));
    // For a file of 20001 bytes, size - 1 reads the last byte, size - 10 asks for 1000 and can get
    // 10, size starts right at the end and size + 5 beyond it. 4095 with count 2 straddles offset
    // 4096, and {7, 0} is an empty read.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1}, {0, size}, {1, 4095}, {4095, 2}, {4097, 8191}, {size - 1, 1}, {size - 10, 1000},
        {size, 1}, {size + 5, 10}, {7, 0}, {12345, 3}};
    for (const auto& [offset, count] : cases) {
      SCOPED_TRACE(testing::Message() << name << " offset " << offset << " count " << count);
      // Both counts start at 7, not 0, so a call that leaves its count unwritten differs from one
      // that stores 0.
      uint32_t gotAt = 7, gotPlain = 7;
      // The error is cleared before each variant, so the value compared belongs to that variant
      // alone and not to an earlier case.
      YErrSetLastError(0);
      int okAt = YFileReadFileAt(at, offset, a.data(), count, &gotAt);
      uint32_t errorAt = YErrGetLastError();
      YErrSetLastError(0);
      YFileSetFilePointer(plain, (int32_t)offset, nullptr, YFILE_BEGIN);
      int okPlain = YFileReadFile(plain, b.data(), count, &gotPlain, nullptr);
      // Success is any non-zero value, so both results are reduced to 0 or 1 before they are
      // compared.
      EXPECT_EQ(!!okAt, !!okPlain);
      EXPECT_EQ(gotAt, gotPlain);
      EXPECT_EQ(errorAt, YErrGetLastError());
      EXPECT_EQ(std::string(a.data(), gotAt), std::string(b.data(), gotPlain));
    }
    if (opened == YFILE_OPENED_DISK) {
      // Continues from 100 after all the positioned reads. Joined to the first 100 bytes, the
      // result must equal the whole file, which fails if any of those reads moved the stream.
      ASSERT_TRUE(YFileReadFile(at, head.data() + 100, size - 100, &got, nullptr));
      EXPECT_EQ(got, size - 100);
      // The second handle stands wherever the last case left it, so it has to be rewound before it
      // reads the whole file.
      YFileSetFilePointer(plain, 0, nullptr, YFILE_BEGIN);
      ASSERT_TRUE(YFileReadFile(plain, b.data(), size, &got, nullptr));
      EXPECT_EQ(std::string(head.data(), size), std::string(b.data(), size)) << "the stream did not move";
    }
    YFileCloseFile(at);
    YFileCloseFile(plain);
  }

  TempDir m_dir;
};

TEST_F(FacadeTest, BaseBeatsDataWhichBeatsArchives) {
  Write("Interface/x.txt", "base");
  Write("Data/Interface/x.txt", "data");
  Write("Data/Interface/y.txt", "data");
  // x exists in all three places, y in the data directory and the archive, z in the archive alone.
  // Each name thus shows which source wins once the stronger ones are absent.
  g_archiveSet = {{"interface\\x.txt", "archive"}, {"interface\\y.txt", "archive"}, {"interface\\z.txt", "archive"}};
  int result = 0;
  EXPECT_EQ(Read("Interface\\x.txt", &result), "base");
  EXPECT_EQ(result, YFILE_OPENED_DISK);
  EXPECT_EQ(Read("interface\\Y.TXT", &result), "data") << "the table ignores case";
  EXPECT_EQ(Read("Interface\\z.txt", &result), "archive");
  EXPECT_EQ(result, YFILE_OPENED_ARCHIVED);
  EXPECT_EQ(Read("Interface/x.txt"), "base") << "\"/\" is taken as \"\\\"";
}

TEST_F(FacadeTest, RootFileMatchesByLastComponent) {
  Write("leaf.txt", "root");
  Write("Deep/leaf.txt", "deep");
  EXPECT_EQ(Read("Some\\Other\\leaf.txt"), "root");
  // Deep/leaf.txt exists under exactly this name, yet the file in the root wins. A root file
  // therefore shadows every deeper file with the same last component.
  EXPECT_EQ(Read("Deep\\leaf.txt"), "root") << "the last component is looked up first";
}

TEST_F(FacadeTest, DataIsScannedOnlyAsItsOwnRoot) {
  Write("Data/sub/f.txt", "in data");
  Write("Da/g.txt", "beside data");
  EXPECT_EQ(Read("sub\\f.txt"), "in data");
  // Files below the data directory are known by their path inside it, so the same file with the
  // "Data" prefix is not found.
  EXPECT_EQ(Read("Data\\sub\\f.txt"), "<none>");
  EXPECT_EQ(Read("Da\\g.txt"), "beside data") << "a prefix of the data directory's name is scanned";
}

TEST_F(FacadeTest, UnresolvedNamesGiveZero) {
  // Starts as a non-null value, so the check below proves that a failed open writes null itself.
  FILE2REC* file = reinterpret_cast<FILE2REC*>(1);
  EXPECT_EQ(YFileOpenFile("nowhere\\at\\all.txt", &file), 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(YErrGetLastError(), YERR_FILE_NOT_FOUND);
  EXPECT_FALSE(YFileExists("nowhere.txt"));
  // The lookups above have already built the name table, so this file comes too late for it.
  Write("here.txt", "x");
  EXPECT_FALSE(YFileExists("here.txt")) << "files added after the scan are not seen";
  YFileRescanBaseDir();
  EXPECT_TRUE(YFileExists("HERE.TXT"));
}

TEST_F(FacadeTest, OqFileReadsBackAndSeeksBackwards) {
  std::string data = MixedData(100000, 3);
  Write("Data/Big.bin.oq", OqFile(data));
  int result = 0;
  EXPECT_EQ(Read("big.bin", &result), data);
  EXPECT_EQ(result, YFILE_OPENED_OQ);

  FILE2REC* file = nullptr;
  ASSERT_EQ(YFileOpenFile("Big.bin", &file), YFILE_OPENED_OQ);
  EXPECT_EQ(YFileGetFileSize(file, nullptr), data.size());
  // The name comes back without the ".oq" suffix that the file has on disk.
  char name[260];
  YFileGetFileName(file, name, sizeof(name));
  EXPECT_STREQ(name, "Big.bin");
  std::vector<char> buffer(data.size());
  uint32_t got = 0;
  ASSERT_TRUE(YFileReadFile(file, buffer.data(), 70000, &got, nullptr));
  // Deflate data can only be unpacked forwards, so going from 70000 back to 1234 takes more than
  // changing a position. The 100 bytes read next prove that the right data comes out.
  EXPECT_EQ(YFileSetFilePointer(file, 1234, nullptr, YFILE_BEGIN), 1234u);
  ASSERT_TRUE(YFileReadFile(file, buffer.data(), 100, &got, nullptr));
  EXPECT_EQ(std::string(buffer.data(), got), data.substr(1234, 100));
  // 1234 plus the 100 bytes just read is 1334, and 50 more makes 1384.
  EXPECT_EQ(YFileSetFilePointer(file, 50, nullptr, YFILE_CURRENT), 1384u);
  EXPECT_EQ(YFileSetFilePointer(file, 99999, nullptr, YFILE_END), 1384u) << "method 2 leaves it";
  EXPECT_EQ(YFileSetFilePointer(file, (int32_t)data.size() - 10, nullptr, YFILE_BEGIN), data.size() - 10);
  ASSERT_TRUE(YFileReadFile(file, buffer.data(), 1000, &got, nullptr));
  EXPECT_EQ(got, 10u) << "a read past the end returns the rest";
  EXPECT_EQ(std::string(buffer.data(), got), data.substr(data.size() - 10));
  // With nothing left the read fails, whereas the partial read before it succeeded. Callers can
  // loop until failure without losing the tail.
  EXPECT_FALSE(YFileReadFile(file, buffer.data(), 1000, &got, nullptr));
  // One byte past the end is refused with 0, which is also what a successful seek to the start
  // returns.
  EXPECT_EQ(YFileSetFilePointer(file, (int32_t)data.size() + 1, nullptr, YFILE_BEGIN), 0u);
  YFileCloseFile(file);
}

TEST_F(FacadeTest, DiskFileReadsSeeksAndReportsTheRest) {
  Write("plain.txt", "0123456789");
  FILE2REC* file = nullptr;
  ASSERT_EQ(YFileOpenFile("plain.txt", &file), YFILE_OPENED_DISK);
  char     buffer[32];
  uint32_t got = 0;
  // From 7, a request for 32 bytes gets the 3 that remain and still succeeds. Only the next read,
  // with nothing left, fails.
  EXPECT_EQ(YFileSetFilePointer(file, 7, nullptr, YFILE_BEGIN), 7u);
  ASSERT_TRUE(YFileReadFile(file, buffer, sizeof(buffer), &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "789");
  EXPECT_FALSE(YFileReadFile(file, buffer, sizeof(buffer), &got, nullptr));
  // 10 - 4 = 6. Seeking from the end works for a disk file, unlike for an ".oq" file.
  EXPECT_EQ(YFileSetFilePointer(file, -4, nullptr, YFILE_END), 6u);
  EXPECT_TRUE(YFileReadFile(file, buffer, 0, &got, nullptr)) << "a count of 0 succeeds";
  EXPECT_EQ(YFileGetFileSize(file, nullptr), 10u);
  char name[260];
  YFileGetFileName(file, name, sizeof(name));
  EXPECT_NE(std::string(name).find("plain.txt"), std::string::npos);
  YFileCloseFile(file);
}

TEST_F(FacadeTest, ReadsAtAnOffsetAsASeekAndARead) {
  std::string data = MixedData(20001, 4);
  Write("disk.bin", data);
  Write("packed.bin.oq", OqFile(data));
  ExpectReadAtMatchesSeekAndRead("disk.bin", YFILE_OPENED_DISK, (uint32_t)data.size());
  ExpectReadAtMatchesSeekAndRead("packed.bin", YFILE_OPENED_OQ, (uint32_t)data.size());
}

TEST_F(FacadeTest, LoadsZeroTheirExtraBytes) {
  Write("text.txt", "abc");
  Write("empty.txt", "");
  void*    buffer = nullptr;
  uint32_t size   = 99;
  // The fourth argument asks for extra zero bytes behind the data. One is enough to use the text
  // as a C string, and the reported size stays 3 without it.
  ASSERT_EQ(YFileLoadFile("text.txt", &buffer, &size, 1, nullptr), 1);
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(static_cast<char*>(buffer), "abc");
  YFileUnloadFile(buffer);
  // An empty file still yields a buffer: 4 extra bytes, all zero, with a size of 0.
  ASSERT_EQ(YFileLoadFile("empty.txt", &buffer, &size, 4, nullptr), 1);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(memcmp(buffer, "\0\0\0\0", 4), 0);
  YFileUnloadFile(buffer);
}

TEST_F(FacadeTest, BrokenOqFilesFail) {
  std::string data = MixedData(30000, 5);
  std::string huge = OqFile("tiny");
  huge[0] = huge[1] = huge[2] = (char)0xFF;            // 4 bytes said to hold 16 MB and more
  // The header of this file is intact, so the damage shows only while unpacking. It is therefore
  // tested with a load, while the three others must already fail at the open.
  Write("cut.bin.oq", OqFile(data, 200));
  Write("magic.bin.oq", OqFile(data, 0, "OQ01"));
  Write("short.bin.oq", "OQ");
  Write("huge.bin.oq", huge);
  void*    buffer = nullptr;
  FILE2REC* file  = nullptr;
  EXPECT_EQ(YFileLoadFile("cut.bin", &buffer, nullptr, 0, nullptr), 0);
  EXPECT_EQ(buffer, nullptr);
  for (const char* name : {"magic.bin", "short.bin", "huge.bin"}) {
    EXPECT_EQ(YFileOpenFile(name, &file), 0) << name;
    EXPECT_EQ(YErrGetLastError(), YFILE_ERR_BAD_FORMAT) << name;
  }
  // Each failed open or load has to release its record. The count covers all open files, so it
  // also relies on nothing else being open here.
  EXPECT_EQ(YFile2OpenFileCount(), 0);
}

TEST_F(FacadeTest, NamesOutsideTheTreeDoNotResolve) {
  // The base path is set to "game" inside this directory, so secret.txt lies next to the tree and
  // really exists. A name that slipped through would return its contents.
  TempDir outer;
  std::filesystem::create_directories(outer.File("game"));
  WriteBytes(outer.File("secret.txt"), "secret");
  WriteBytes(outer.File("game/inside.txt"), "inside");
  YFileSetBasePath(outer.File("game").c_str());
  YFileRescanBaseDir();
  std::string absolute = outer.File("secret.txt");
  const char* names[] = {"..\\secret.txt", "../secret.txt", "sub\\..\\..\\secret.txt", "/etc/passwd",
                         "\\etc\\passwd", "\\\\srv\\x", "C:\\x", absolute.c_str()};
  for (const char* name : names) {
    EXPECT_FALSE(YFileExists(name)) << name;
    EXPECT_EQ(Read(name), "<none>") << name;
  }
  EXPECT_EQ(Read("inside.txt"), "inside");
  // The directory "a..b" does not exist. The name passes the check and then finds the root file by
  // its last component.
  EXPECT_EQ(Read("a..b\\inside.txt"), "inside") << "only a whole \"..\" component is refused";
  EXPECT_EQ(Read(absolute.c_str(), nullptr, YFILE_OPEN_ANYPATH | 3), "secret") << "allowed with 0x100";
}

// The scan follows a file link only when its target lies inside the game's tree, as it never
// follows a directory link; a data directory that is itself a link is scanned as its root.
// The name check reads 8 bytes a step: a "/" or a ".." component is found at every offset,
// across word boundaries and in the last, overlapping word.
TEST(FacadeNames, PreparedAtEveryOffset) {
  char out[YFILE2_MAXPATH];
  // The padding moves the separators and dots through offsets 0 to 19, more than two words of 8
  // bytes. At k 0 a bare ".." is a whole component and refused, while "..a" at k 1 is an ordinary
  // name.
  for (size_t k = 0; k < 20; ++k) {
    std::string pad(k, 'a');
    struct Row {
      std::string name;
      std::string expect;   // empty: refused (at k 0 a leading "\\" makes a name absolute)
    } rows[] = {
        {pad + "/b/c", k ? pad + "\\b\\c" : ""},
        {pad + "\\..\\b", ""},
        {pad + "/..", ""},
        {".." + pad, k ? ".." + pad : ""},
        {pad + "..", k ? pad + ".." : ""},
        {pad + "\\..x\\b", k ? pad + "\\..x\\b" : ""},
        {pad + "\\.\\.", k ? pad + "\\.\\." : ""},
    };
    for (const Row& row : rows) {
      size_t len = YFile2PrepareName(row.name.c_str(), 0, out);
      // The return value is the length without the terminator, and 0 means refused. The buffer is
      // compared only for accepted names.
      EXPECT_EQ(len, row.expect.size()) << row.name;
      if (len) {
        EXPECT_EQ(std::string(out), row.expect) << row.name;
      }
    }
  }
  // 259 characters is the longest name accepted, which makes 260 with the terminator.
  EXPECT_EQ(YFile2PrepareName(std::string(259, 'n').c_str(), 0, out), 259u);
  EXPECT_EQ(YFile2PrepareName(std::string(260, 'n').c_str(), 0, out), 0u);
  EXPECT_EQ(YErrGetLastError(), YFILE_ERR_BAD_PATHNAME);
  EXPECT_EQ(YFile2PrepareName("", 0, out), 0u);
  // The flag lifts the ban on ".." but the slashes are still turned into backslashes.
  EXPECT_EQ(YFile2PrepareName("../x/y", YFILE_OPEN_ANYPATH, out), 6u);
  EXPECT_STREQ(out, "..\\x\\y");
}

TEST_F(FacadeTest, LinksLeavingTheTreeAreRefused) {
  TempDir outer;
  namespace fs = std::filesystem;
  fs::create_directories(outer.File("game/sub"));
  fs::create_directories(outer.File("elsewhere/sub"));
  fs::create_directories(outer.File("realdata"));
  WriteBytes(outer.File("secret.txt"), "secret");
  WriteBytes(outer.File("elsewhere/sub/deep.txt"), "deep secret");
  WriteBytes(outer.File("game/inside.txt"), "inside");
  WriteBytes(outer.File("realdata/table.dbc"), "table");
  fs::create_symlink(outer.File("secret.txt"), outer.File("game/leak.txt"));
  // A relative target is resolved from the link's own directory: two steps up from game/sub is the
  // outer directory, outside the tree.
  fs::create_symlink("../../secret.txt", outer.File("game/sub/relleak.txt"));
  fs::create_symlink(outer.File("elsewhere"), outer.File("game/dirleak"));
  fs::create_symlink(outer.File("game/inside.txt"), outer.File("game/sub/alias.txt"));
  // The data directory is itself a link to a place outside "game". Its files must still be found,
  // because it is scanned as a root of its own.
  fs::create_symlink(outer.File("realdata"), outer.File("game/Data"));
  // This link leads from the data directory back into the base directory. Its target is inside the
  // game's tree, so it is followed, unlike the next one.
  fs::create_symlink(outer.File("game/inside.txt"), outer.File("realdata/back.txt"));
  fs::create_symlink(outer.File("secret.txt"), outer.File("realdata/dataleak.txt"));
  YFileSetBasePath(outer.File("game").c_str());
  YFileRescanBaseDir();
  struct Row {
    const char* name;
    const char* expect;
  } rows[] = {
      {"leak.txt", "<none>"},          {"sub\\relleak.txt", "<none>"},
      {"dirleak\\sub\\deep.txt", "<none>"}, {"dataleak.txt", "<none>"},
      {"sub\\alias.txt", "inside"},   {"table.dbc", "table"},
      {"back.txt", "inside"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Read(row.name), row.expect) << row.name;
}

TEST_F(FacadeTest, LooseDpkOpensTheLastComponentInside) {
  Write("Data/fonts.DPK", "not read by the stand-in");
  // The facade finds Data/fonts.DPK for the name "Fonts", opens it and asks for the last component
  // inside. The entry therefore has the name without the extension.
  g_ownArchive = {{"fonts", "glyphs"}};
  int result = 0;
  EXPECT_EQ(Read("Fonts", &result), "glyphs");
  EXPECT_EQ(result, YFILE_OPENED_ARCHIVED);
  ASSERT_EQ(g_openedArchives.size(), 1u);
  EXPECT_NE(g_openedArchives[0].find("fonts.DPK"), std::string::npos);
}

TEST_F(FacadeTest, AnyArchiveChoosesByExtension) {
  std::string zipPath = m_dir.File("extra.zip");
  WriteBytes(zipPath, BuildZip({{"Zipped/File.txt", "from zip"}}));
  WriteBytes(m_dir.File("nodot"), BuildZip({{"other.txt", "no dot"}}));
  ANYARCHIVE* dpk = nullptr;
  ANYARCHIVE* zip = nullptr;
  ANYARCHIVE* nodot = nullptr;
  ASSERT_TRUE(YFileOpenAnyArchive("Data\\fonts.DPK", 0, 0, &dpk));
  EXPECT_EQ(dpk->kind, ANYARCHIVE_DPK);
  ASSERT_TRUE(YFileOpenAnyArchive(zipPath.c_str(), 0, 0, &zip));
  EXPECT_EQ(zip->kind, ANYARCHIVE_ZIP);
  // A path without any extension is taken as a zip.
  ASSERT_TRUE(YFileOpenAnyArchive(m_dir.File("nodot").c_str(), 0, 0, &nodot));
  EXPECT_EQ(nodot->kind, ANYARCHIVE_ZIP);

  // A relative name resolves through the loose files and the archive set only: a zip's
  // entries are opened through its record.
  EXPECT_EQ(Read("zipped\\file.txt"), "<none>");
  EXPECT_FALSE(YFileExists("Zipped\\File.txt"));
  FILE2REC* file = nullptr;
  // The entry is stored as "Zipped/File.txt", so a lookup inside a zip ignores case and treats
  // both slashes alike.
  ASSERT_EQ(YFileOpenFileEx(zip, "zipped\\file.txt", 0, &file), YFILE_OPENED_ZIP);
  YFileCloseFile(file);
  void*    buffer = nullptr;
  uint32_t size   = 0;
  ASSERT_EQ(YFileLoadFileEx(nodot, "other.txt", &buffer, &size, 1, 0, nullptr), 1);
  EXPECT_STREQ(static_cast<char*>(buffer), "no dot");
  YFileUnloadFile(buffer);
  EXPECT_EQ(YFileLoadFileEx(zip, "other.txt", &buffer, &size, 1, 0, nullptr), 0) << "that zip only";
  YFileCloseAnyArchive(dpk);
  YFileCloseAnyArchive(zip);
  YFileCloseAnyArchive(nodot);
  EXPECT_FALSE(YFileExists("zipped\\file.txt"));
}

// ---- the real archive reader ----------------------------------------------------------------
class ArchiveTest : public FacadeTest {
protected:
  void SetUp() override {
    FacadeTest::SetUp();
    YFile2SetArchiveApi(nullptr);
    YFileDisableArchiveDiskCheck();
    m_text = MixedData(30000, 21);
    CDpkWriter writer;
    writer.Add("Interface\\Only.txt", std::vector<uint8_t>(m_text.begin(), m_text.end()),
               DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x02);
    writer.Add("Interface\\Shadowed.txt", {'a', 'r', 'c'});
    std::filesystem::create_directories(m_dir.File("Data"));
    ASSERT_TRUE(writer.Write(m_dir.File("Data/misc.DPK")));
    Write("Interface/Shadowed.txt", "loose");
    YFileRescanBaseDir();
    std::string path = m_dir.File("Data/misc.DPK");
    // Opening the archive also makes its entries reachable by plain name, which the tests use
    // through Read.
    ASSERT_TRUE(YFileOpenAnyArchive(path.c_str(), 0, 0, &m_archive));
    EXPECT_EQ(m_archive->kind, ANYARCHIVE_DPK);
  }
  void TearDown() override {
    // gtest runs TearDown even when an ASSERT in SetUp failed, and then the archive may never have
    // been opened.
    if (m_archive)
      YFileCloseAnyArchive(m_archive);
    FacadeTest::TearDown();
  }
  std::string  m_text;
  ANYARCHIVE*  m_archive = nullptr;
};

TEST_F(ArchiveTest, ArchivedFilesReadLoadAndLoseToLooseFiles) {
  int result = 0;
  EXPECT_EQ(Read("interface\\ONLY.txt", &result), m_text);
  EXPECT_EQ(result, YFILE_OPENED_ARCHIVED);
  EXPECT_EQ(Read("Interface\\Shadowed.txt", &result), "loose");
  EXPECT_EQ(result, YFILE_OPENED_DISK);
  EXPECT_TRUE(YFileExists("Interface\\Only.txt"));

  void*    buffer = nullptr;
  uint32_t size   = 0;
  // Going through the archive's record bypasses the loose file that wins for the plain name.
  ASSERT_EQ(YFileLoadFileEx(m_archive, "Interface\\Shadowed.txt", &buffer, &size, 1, 0, nullptr), 1);
  EXPECT_STREQ(static_cast<char*>(buffer), "arc") << "that archive only";
  YFileUnloadFile(buffer);

  FILE2REC* file = nullptr;
  ASSERT_EQ(YFileOpenFile("Interface\\Only.txt", &file), YFILE_OPENED_ARCHIVED);
  EXPECT_EQ(YFileGetFileSize(file, nullptr), m_text.size());
  EXPECT_EQ(YFileSetFilePointer(file, 5000, nullptr, YFILE_BEGIN), 5000u);
  // Zero-initialised, so the offset is 0. For an archived file that means the current position,
  // here 5000, and not the start.
  FILEOVERLAPPED overlapped{};
  YFileCreateOverlapped(&overlapped);
  char piece[64];
  // The return value 1 says only that the read was queued. The buffer, ok and bytesRead are valid
  // once the wait has returned.
  ASSERT_EQ(YFileReadFile(file, piece, sizeof(piece), nullptr, &overlapped), 1);
  ASSERT_TRUE(YFileWaitOverlapped(&overlapped));
  EXPECT_TRUE(overlapped.ok);
  EXPECT_EQ(std::string(piece, sizeof(piece)), m_text.substr(5000, sizeof(piece))) << "offset 0: the position";
  // Still 5000 and not 5064: an asynchronous read does not advance the file's position.
  EXPECT_EQ(YFileSetFilePointer(file, 0, nullptr, YFILE_CURRENT), 5000u);
  YFileDestroyOverlapped(&overlapped);
  YFileCloseFile(file);
}

TEST_F(ArchiveTest, ReadsAtAnOffsetAsASeekAndARead) {
  ExpectReadAtMatchesSeekAndRead("Interface\\Only.txt", YFILE_OPENED_ARCHIVED, (uint32_t)m_text.size());
}

// ---- asynchronous reads ----------------------------------------------------------------------
class AsyncTest : public FacadeTest {
protected:
  void SetUp() override {
    FacadeTest::SetUp();
    YFileCreateOverlapped(&m_overlapped);
  }
  void TearDown() override {
    YFileDestroyOverlapped(&m_overlapped);
    FacadeTest::TearDown();
  }
  FILEOVERLAPPED m_overlapped{};
};

TEST_F(AsyncTest, OffsetZeroIsTheStartOnDiskAndTheCurrentPositionOtherwise) {
  std::string data = MixedData(20000, 9);
  Write("disk.bin", data);
  Write("packed.bin.oq", OqFile(data));
  for (const char* name : {"disk.bin", "packed.bin"}) {
    FILE2REC* file = nullptr;
    ASSERT_TRUE(YFileOpenFile(name, &file));
    char buffer[16];
    ASSERT_TRUE(YFileSetFilePointer(file, 100, nullptr, YFILE_BEGIN));
    // Offset 0 depends on the kind of file: a disk file reads from byte 0, an ".oq" file from its
    // current position, here 100.
    m_overlapped.offset = 0;
    ASSERT_EQ(YFileReadFile(file, buffer, sizeof(buffer), nullptr, &m_overlapped), 1);
    ASSERT_TRUE(YFileWaitOverlapped(&m_overlapped));
    EXPECT_TRUE(m_overlapped.ok);
    ASSERT_EQ(m_overlapped.bytesRead, sizeof(buffer));
    size_t expected = std::string(name) == "disk.bin" ? 0 : 100;
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), data.substr(expected, sizeof(buffer))) << name;

    // Any other offset counts from the start for both kinds.
    m_overlapped.offset = 5000;
    ASSERT_EQ(YFileReadFile(file, buffer, sizeof(buffer), nullptr, &m_overlapped), 1);
    ASSERT_TRUE(YFileWaitOverlapped(&m_overlapped));
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), data.substr(5000, sizeof(buffer))) << name;
    EXPECT_EQ(YFileSetFilePointer(file, 0, nullptr, YFILE_CURRENT), 100u) << name << ": position kept";
    YFileCloseFile(file);
  }
}

TEST_F(AsyncTest, LoadCompletesAtTheEventAndTheThreadClosesTheFile) {
  std::string data = MixedData(300000, 11);
  Write("Data/load.bin.oq", OqFile(data));
  int32_t  before = YFile2OpenFileCount();
  void*    buffer = nullptr;
  uint32_t size   = 0;
  // The buffer and the size are set when the call returns, but the contents arrive later. Nothing
  // may be read from the buffer before the wait.
  ASSERT_EQ(YFileLoadFile("load.bin", &buffer, &size, 2, &m_overlapped), 1);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(size, data.size());
  ASSERT_TRUE(YFileWaitOverlapped(&m_overlapped));
  EXPECT_TRUE(YFileIsOverlappedDone(&m_overlapped));
  EXPECT_TRUE(m_overlapped.ok);
  EXPECT_EQ(m_overlapped.bytesRead, data.size());
  EXPECT_EQ(std::string(static_cast<char*>(buffer), size), data);
  // Two extra bytes were requested, so size + 1 is the last of them.
  EXPECT_EQ(static_cast<char*>(buffer)[size + 1], 0);
  // The thread has to close the file before it signals the event. In the other order this count
  // could still include the file.
  EXPECT_EQ(YFile2OpenFileCount(), before);
  YFileUnloadFile(buffer);
}

TEST_F(AsyncTest, FailuresAreReportedInTheResult) {
  Write("short.txt", "abc");
  Write("cut.bin.oq", OqFile(MixedData(40000), 300));
  FILE2REC* file = nullptr;
  ASSERT_TRUE(YFileOpenFile("short.txt", &file));
  char buffer[8];
  // The file has 3 bytes, so nothing can be read at 100. Queuing succeeds all the same, and the
  // failure appears only in the record.
  m_overlapped.offset = 100;
  ASSERT_EQ(YFileReadFile(file, buffer, sizeof(buffer), nullptr, &m_overlapped), 1);
  ASSERT_TRUE(YFileWaitOverlapped(&m_overlapped));
  EXPECT_FALSE(m_overlapped.ok);
  EXPECT_EQ(m_overlapped.bytesRead, 0u);
  YFileCloseFile(file);

  void* data = nullptr;
  // The same damage makes a synchronous load return 0 and no buffer. Here the call has returned
  // before the data is unpacked, so the caller holds a buffer even though the load fails, and has
  // to unload it.
  ASSERT_EQ(YFileLoadFile("cut.bin", &data, nullptr, 0, &m_overlapped), 1);
  ASSERT_TRUE(YFileWaitOverlapped(&m_overlapped));
  EXPECT_FALSE(m_overlapped.ok) << "a load that fell short";
  EXPECT_LT(m_overlapped.bytesRead, 40000u);
  YFileUnloadFile(data);
}

TEST_F(AsyncTest, ReadsRunInArrivalOrder) {
  std::string data = MixedData(4096 * 8, 13);
  Write("order.bin", data);
  std::vector<FILE2REC*>      files(8);
  // All vectors get their full size up front. The thread keeps pointers to the records and
  // buffers, and a growing vector would move them.
  std::vector<FILEOVERLAPPED> records(8);
  std::vector<std::string>    buffers(8, std::string(4096, '\0'));
  for (int i = 0; i < 8; ++i) {
    // Every read has a handle of its own, because one handle allows a single asynchronous read in
    // flight.
    ASSERT_TRUE(YFileOpenFile("order.bin", &files[i]));
    YFileCreateOverlapped(&records[i]);
    records[i].offset = 4096 * i;
    YFileReadFile(files[i], buffers[i].data(), 4096, nullptr, &records[i]);
  }
  // Waits for the last read alone. The earlier seven can be relied on to be done only if the queue
  // runs in arrival order.
  YFileWaitOverlapped(&records[7]);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(YFileIsOverlappedDone(&records[i])) << i << " done before the last";
    EXPECT_EQ(buffers[i], data.substr(4096 * i, 4096));
    YFileCloseFile(files[i]);
    YFileDestroyOverlapped(&records[i]);
  }
}

TEST_F(AsyncTest, SecondReadInFlightAsserts) {
  // In this style the child process starts the test program afresh. A plain fork would copy only
  // the calling thread, and the reads depend on another one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  YErrSetNoLogs(1);
  Write("busy.txt", "busy");
  FILE2REC* file = nullptr;
  ASSERT_TRUE(YFileOpenFile("busy.txt", &file));
  char a[2], b[2];
  // The lock holds the first read back, so m_asyncCount is still non-zero when the second starts.
  // Without it the first could finish in time and no assertion would fire. The block runs in the
  // child, so the parent's file is neither locked nor busy when it is closed below.
  EXPECT_DEATH(
      {
        file->m_lock.Enter();      // the thread cannot finish the first read
        YFileReadFile(file, a, 2, nullptr, &m_overlapped);
        YFileReadFile(file, b, 2, nullptr, &m_overlapped);
      },
      "!fileptr->m_asyncCount");
  YFileCloseFile(file);
  YErrSetNoLogs(0);
}

}  // namespace
