/*
 * Runs the file layer against a real temporary directory and compares its results with what plain
 * system calls and streams see. Paths go in with backslashes and often in the wrong case, while
 * the checks use the native form, so name translation is tested along with each operation.
 * Failures are looked at in three ways: by return value, by assertions captured so that the call
 * returns, and by death tests where the assertion ends the process.
 */
#include "Os/OsFile.h"

#include "OsTestSupport.h"
#include "YErr.h"

#include "YReg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The temporary stream closes at the end of the statement, so the text is on disk when this
// returns. Existing content is replaced, and a failed open goes unnoticed.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses lstat, so a link counts as present even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Returning 0 keeps the search going, so all matches are collected.
int CollectName(const OsFindData* data, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(data->name);
  return 0;
}

// A nonzero result ends the search and makes OsFindFiles report success.
int StopAtFirst(const OsFindData*, void*) { return 1; }

class OsFile : public testing::Test {
protected:
  // The program form of a path inside the fixture directory.
  std::string Win(const std::string& rest) const {
    // The directory part keeps its forward slashes, so the mixed form is tested too. An empty rest
    // gives the directory with a trailing separator, as the searches use it.
    std::string s = m_dir.Path() + "\\" + rest;
    return s;
  }
  std::vector<std::string> Find(const char* pattern, int hidden) {
    std::vector<std::string> names;
    OsFindFiles(Win("").c_str(), pattern, CollectName, &names, hidden);
    // Directory order is not defined, so names are sorted by byte value: dot, then capitals, then
    // small letters.
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir m_dir;
};

}  // namespace

TEST_F(OsFile, ReadWriteSeekAndSize) {
  std::string name = Win("a.bin");
  OSHANDLE h = OsCreateFile(name.c_str(), OS_GENERIC_READ | OS_GENERIC_WRITE, 0, OS_CREATE_NEW, 0);
  ASSERT_NE(h, OS_INVALID_HANDLE);
  EXPECT_EQ(OsCreateFile(name.c_str(), OS_GENERIC_WRITE, 0, OS_CREATE_NEW, 0), OS_INVALID_HANDLE);
  uint32_t done = 0;
  ASSERT_TRUE(OsWriteFile(h, "hello world", 11, &done));
  EXPECT_EQ(done, 11u);
  EXPECT_TRUE(OsFlushFile(h));
  // The offset comes as a low and a high half, in that order, after the origin.
  EXPECT_EQ(OsSetFilePointer(h, OS_FILE_BEGIN, 6, 0), 6);
  char buffer[16] = {};
  // Asking for 10 bytes with 5 left succeeds with a short count; the zeroed buffer supplies the
  // terminator.
  ASSERT_TRUE(OsReadFile(h, buffer, 10, &done));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(OsGetFileSize(h), 11);
  // Low -6 with high -1 together make the 64-bit value -6, so from the end at 11 the position
  // becomes 5. The file is then cut there.
  EXPECT_EQ(OsSetFilePointer(h, OS_FILE_END, -6, -1), 5);
  EXPECT_TRUE(OsSetEndOfFile(h));
  EXPECT_EQ(OsGetFileSize(h), 5);
  EXPECT_EQ(OsSetFilePointer(h, OS_FILE_BEGIN, 0, 1), 0x100000000ll);   // 64-bit positions
  // Both halves -1 make offset -1, which lies before the start and is refused; the next line tries
  // an origin that does not exist.
  EXPECT_EQ(OsSetFilePointer(h, OS_FILE_BEGIN, -1, -1), -1);
  EXPECT_EQ(OsSetFilePointer(h, 7, 0, 0), -1);
  EXPECT_TRUE(OsCloseFile(h));
  EXPECT_EQ(OsSetFilePointer(OS_INVALID_HANDLE, OS_FILE_BEGIN, 0, 0), -1);
  EXPECT_EQ(OsGetFileSize(OS_INVALID_HANDLE), -1);
  EXPECT_FALSE(OsReadFile(OS_INVALID_HANDLE, buffer, 1, &done));
}

TEST_F(OsFile, Dispositions) {
  std::string name = Win("d.txt");
  // Each row gives the disposition, whether the file exists beforehand, whether the open succeeds,
  // and the content afterwards. A null content marks the rows where no file may be opened or made,
  // so there is nothing to read.
  struct { uint32_t disposition; bool exists; bool opens; const char* after; } rows[] = {
    {OS_OPEN_EXISTING,     false, false, nullptr},
    {OS_TRUNCATE_EXISTING, false, false, nullptr},
    {OS_OPEN_ALWAYS,       false, true,  ""},
    {OS_OPEN_ALWAYS,       true,  true,  "keep"},
    {OS_OPEN_EXISTING,     true,  true,  "keep"},
    {OS_CREATE_ALWAYS,     true,  true,  ""},
    {OS_TRUNCATE_EXISTING, true,  true,  ""},
    {OS_CREATE_NEW,        true,  false, "keep"},
  };
  for (const auto& row : rows) {
    // Removes what the previous row left, so that the exists column holds.
    unlink((m_dir.Path() + "/d.txt").c_str());
    if (row.exists)
      WriteText(m_dir.File("d.txt"), "keep");
    OSHANDLE h = OsCreateFile(name.c_str(), OS_GENERIC_WRITE, OS_FILE_SHARE_READ, row.disposition, 0);
    EXPECT_EQ(h != OS_INVALID_HANDLE, row.opens) << row.disposition << " " << row.exists;
    if (h != OS_INVALID_HANDLE)
      OsCloseFile(h);
    if (row.after) {
      EXPECT_EQ(ReadText(m_dir.File("d.txt")), row.after) << row.disposition << " " << row.exists;
    }
  }
  // The file is still there from the last row, whose open failed and left it alone.
  OSHANDLE reader = OsCreateFile(name.c_str(), OS_GENERIC_READ, 0, OS_OPEN_EXISTING, 0);
  uint32_t done;
  EXPECT_FALSE(OsWriteFile(reader, "x", 1, &done));
  OsCloseFile(reader);
  EXPECT_EQ(OsCreateFile(m_dir.Path().c_str(), OS_GENERIC_READ, 0, OS_OPEN_EXISTING, 0), OS_INVALID_HANDLE);
  // From here on bad arguments are passed. Each call must report exactly one assertion, and the
  // reports are compared in call order with the text of the failed condition, so renaming a
  // parameter changes the expected strings.
  AssertionsReturn capture;
  EXPECT_EQ(OsCreateFile(name.c_str(), 0, 0, OS_OPEN_EXISTING, 0), OS_INVALID_HANDLE);
  EXPECT_EQ(OsCreateFile(name.c_str(), OS_GENERIC_READ, 0, 0, 0), OS_INVALID_HANDLE);
  EXPECT_EQ(OsCreateFile(name.c_str(), OS_GENERIC_READ, 0, 6, 0), OS_INVALID_HANDLE);
  EXPECT_EQ(OsCreateFile(nullptr, OS_GENERIC_READ, 0, OS_OPEN_EXISTING, 0), OS_INVALID_HANDLE);
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 4u);
  EXPECT_EQ(capture.Reports()[0].text, "desiredAccess");
  EXPECT_EQ(capture.Reports()[1].text, "createDisposition >= OS_CREATE_NEW");
  EXPECT_EQ(capture.Reports()[2].text, "createDisposition <= OS_TRUNCATE_EXISTING");
  EXPECT_EQ(capture.Reports()[3].text, "fileName");
}

TEST_F(OsFile, NamesMatchWithoutCase) {
  mkdir(m_dir.File("Data").c_str(), 0777);
  WriteText(m_dir.File("Data/model.DPK"), "archive");
  OSHANDLE h = OsCreateFile(Win("data\\Model.DPK").c_str(), OS_GENERIC_READ, 0, OS_OPEN_EXISTING, 0);
  ASSERT_NE(h, OS_INVALID_HANDLE);
  char buffer[16] = {};
  uint32_t done;
  // One byte is held back so that the zeroed buffer stays terminated.
  OsReadFile(h, buffer, sizeof(buffer) - 1, &done);
  EXPECT_STREQ(buffer, "archive");
  OsCloseFile(h);
  EXPECT_TRUE(OsCheckFile(Win("DATA\\MODEL.dpk").c_str()));
  EXPECT_TRUE(OsCheckDirectory(Win("dAtA").c_str()));
  EXPECT_FALSE(OsCheckFile(Win("data").c_str()));
  EXPECT_FALSE(OsCheckFile(""));
  // Only the existing part of the path is matched without case; a file that is not there yet gets
  // the spelling it was given.
  h = OsCreateFile(Win("DATA\\New.txt").c_str(), OS_GENERIC_WRITE, 0, OS_CREATE_NEW, 0);
  ASSERT_NE(h, OS_INVALID_HANDLE);
  OsCloseFile(h);
  EXPECT_TRUE(Exists(m_dir.File("Data/New.txt")));   // the existing folder, the name as given
}

TEST_F(OsFile, OverLongNamesAreRefusedNotCut) {
  // 255 bytes is the usual limit for one file name on Linux. If the 258-byte name were cut to fit,
  // it would hit this file, and OS_CREATE_ALWAYS would empty it.
  std::string prefix(255, 'a');
  WriteText(m_dir.File(prefix), "original");
  std::string longer = prefix + "bcd";
  EXPECT_EQ(OsCreateFile(Win(longer).c_str(), OS_GENERIC_WRITE, 0, OS_CREATE_ALWAYS, 0), OS_INVALID_HANDLE);
  EXPECT_EQ(ReadText(m_dir.File(prefix)), "original");
  // Longer than any native name: refused before the system sees a shortened form.
  std::string dirs;
  // Adds levels of 201 characters until fewer than about 300 remain, which leaves between 98 and
  // 298 for the last name.
  while (m_dir.Path().size() + dirs.size() < OS_MAX_PATH - 300)
    dirs += std::string(200, 'd') + "/";
  std::string deep = m_dir.Path() + "/";
  // mkdir makes one level at a time, so the path is built up and created step by step.
  for (size_t at = 0; at < dirs.size(); at += 201) {
    deep += dirs.substr(at, 201);
    mkdir(deep.c_str(), 0777);
  }
  // Fills up to OS_MAX_PATH - 1 characters, the longest that fits a native buffer with its
  // terminator. One more character must make the conversion fail.
  std::string target = deep + std::string(OS_MAX_PATH - deep.size() - 1, 'f');
  ASSERT_EQ(target.size(), OS_MAX_PATH - 1);
  WriteText(target, "");   // may be refused by the system itself; the copy below must not cut to it
  std::string tooLong = target + "g";
  char native[OS_MAX_PATH];
  EXPECT_FALSE(OsPathToNative(tooLong.c_str(), native, sizeof(native)));
  EXPECT_EQ(OsCreateFile(tooLong.c_str(), OS_GENERIC_WRITE, 0, OS_CREATE_ALWAYS, 0), OS_INVALID_HANDLE);
  EXPECT_NE(YErrGetLastError(), 0u);
  // The caller owns this text and gives it back through OsFreeLastErrorText.
  char* text = OsGetLastErrorText();
  ASSERT_NE(text, nullptr);
  EXPECT_GT(strlen(text), 0u);
  OsFreeLastErrorText(text);
}

TEST_F(OsFile, CreateDirectoryWithParents) {
  // With 0 only the last level may be created, and its parents are missing here; with 1 they are
  // made as well.
  EXPECT_FALSE(OsCreateDirectory(Win("Logs\\Client\\x").c_str(), 0));
  EXPECT_TRUE(OsCreateDirectory(Win("Logs\\Client\\x").c_str(), 1));
  EXPECT_TRUE(OsCheckDirectory(Win("Logs").c_str()));
  EXPECT_TRUE(OsCheckDirectory(Win("Logs\\Client").c_str()));
  EXPECT_TRUE(OsCheckDirectory(Win("Logs\\Client\\x").c_str()));
  // A trailing separator: every level exists, but the last creation finds it present.
  EXPECT_FALSE(OsCreateDirectory(Win("Logs\\Other\\y\\").c_str(), 1));
  EXPECT_TRUE(OsCheckDirectory(Win("Logs\\Other\\y").c_str()));
  // The lower-case parents must resolve to the folders made above, not start a second tree beside
  // them.
  EXPECT_TRUE(OsCreateDirectory(Win("logs\\client\\z").c_str(), 1));
  EXPECT_TRUE(Exists(m_dir.File("Logs/Client/z")));
  EXPECT_TRUE(OsRemoveDirectory(Win("Logs\\Client\\z").c_str()));
  // Refused because the folder still has content.
  EXPECT_FALSE(OsRemoveDirectory(Win("Logs").c_str()));
}

TEST_F(OsFile, FindFilesMatchesWithoutCaseAndHidesDotFiles) {
  WriteText(m_dir.File("a.txt"), "1");
  WriteText(m_dir.File("B.TXT"), "22");
  WriteText(m_dir.File(".hidden"), "");
  WriteText(m_dir.File("c.log"), "");
  mkdir(m_dir.File("sub").c_str(), 0777);
  EXPECT_EQ(Find("*.txt", 0), (std::vector<std::string>{"B.TXT", "a.txt"}));
  EXPECT_EQ(Find("?.TXT", 0), (std::vector<std::string>{"B.TXT", "a.txt"}));
  EXPECT_EQ(Find("*", 0), (std::vector<std::string>{"B.TXT", "a.txt", "c.log", "sub"}));
  // Here *.* also matches names without a dot, such as sub, and the hidden flag lets .hidden in.
  // The entries for the directory itself and its parent are not reported.
  EXPECT_EQ(Find("*.*", 1), (std::vector<std::string>{".hidden", "B.TXT", "a.txt", "c.log", "sub"}));
  EXPECT_TRUE(Find("*.dat", 1).empty());
  // Success means that a callback stopped the search; no match and a missing directory both give
  // false.
  EXPECT_TRUE(OsFindFiles(Win("").c_str(), "*", StopAtFirst, nullptr, 0));
  EXPECT_FALSE(OsFindFiles(Win("").c_str(), "*.none", StopAtFirst, nullptr, 0));
  EXPECT_FALSE(OsFindFiles(Win("missing\\").c_str(), "*", StopAtFirst, nullptr, 0));
  struct Seen { uint32_t size = 0, flags = 0; } seen;
  // Without captures the lambda converts to a plain function pointer, so its results travel
  // through the user pointer.
  OsFindFiles(Win("").c_str(), "b.txt", [](const OsFindData* d, void* u) {
    static_cast<Seen*>(u)->size = d->size;
    static_cast<Seen*>(u)->flags = d->flags;
    return 1;
  }, &seen, 0);
  EXPECT_EQ(seen.size, 2u);
  EXPECT_EQ(seen.flags, 0u);
  OsFindFiles(Win("").c_str(), "sub", [](const OsFindData* d, void* u) {
    static_cast<Seen*>(u)->flags = d->flags;
    return 1;
  }, &seen, 0);
  EXPECT_EQ(seen.flags, OS_FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(OsFile, RemoveDirectoryTree) {
  // A second directory, reachable from the tree only through links. If the removal followed them,
  // keep.txt would be deleted or lose its read-only mode.
  TempDir outside;
  WriteText(outside.File("keep.txt"), "precious");
  chmod(outside.File("keep.txt").c_str(), 0444);
  mkdir(m_dir.File("tree").c_str(), 0777);
  mkdir(m_dir.File("tree/sub").c_str(), 0777);
  WriteText(m_dir.File("tree/sub/ro.txt"), "x");
  chmod(m_dir.File("tree/sub/ro.txt").c_str(), 0444);
  WriteText(m_dir.File("tree/.dot"), "");
  ASSERT_EQ(symlink(outside.Path().c_str(), m_dir.File("tree/link").c_str()), 0);
  ASSERT_EQ(symlink(outside.File("keep.txt").c_str(), m_dir.File("tree/filelink").c_str()), 0);

  // POSIX ties deletion to the folder's permissions, not the file's, so this refusal has to come
  // from the function itself.
  EXPECT_FALSE(OsRemoveDirectoryTree(Win("tree").c_str(), 0));   // the read-only file stays
  EXPECT_TRUE(Exists(m_dir.File("tree/sub/ro.txt")));
  EXPECT_TRUE(OsRemoveDirectoryTree(Win("tree").c_str(), OS_REMOVETREE_CLEARREADONLY));
  EXPECT_FALSE(Exists(m_dir.File("tree")));
  EXPECT_EQ(ReadText(outside.File("keep.txt")), "precious");
  struct stat st;
  ASSERT_EQ(stat(outside.File("keep.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);   // nothing behind a link is changed
  chmod(outside.File("keep.txt").c_str(), 0644);
}

TEST_F(OsFile, MoveCopyDeleteAndAttributes) {
  WriteText(m_dir.File("one.txt"), "one");
  WriteText(m_dir.File("two.txt"), "two");
  // A plain rename on POSIX would replace the target; this call must fail and leave both files as
  // they were.
  EXPECT_FALSE(OsMoveFile(Win("one.txt").c_str(), Win("two.txt").c_str()));
  EXPECT_EQ(ReadText(m_dir.File("one.txt")), "one");
  EXPECT_EQ(ReadText(m_dir.File("two.txt")), "two");
  EXPECT_TRUE(OsMoveFile(Win("one.txt").c_str(), Win("three.txt").c_str()));
  EXPECT_EQ(ReadText(m_dir.File("three.txt")), "one");

  // The last argument set to 1 forbids overwriting.
  EXPECT_FALSE(OsCopyFile(Win("three.txt").c_str(), Win("two.txt").c_str(), 1));
  EXPECT_EQ(ReadText(m_dir.File("two.txt")), "two");
  EXPECT_TRUE(OsCopyFile(Win("three.txt").c_str(), Win("two.txt").c_str(), 0));
  EXPECT_EQ(ReadText(m_dir.File("two.txt")), "one");
  // The target resolves to the source without regard to case. Opening it for writing first would
  // empty the very file to be copied.
  EXPECT_FALSE(OsCopyFile(Win("two.txt").c_str(), Win("TWO.txt").c_str(), 0));   // itself
  EXPECT_EQ(ReadText(m_dir.File("two.txt")), "one");
  EXPECT_FALSE(OsCopyFile(nullptr, Win("x").c_str(), 0));

  // NORMAL stands alone when no other attribute applies; a leading dot in the name is what makes a
  // file HIDDEN.
  EXPECT_EQ(OsGetFileAttributes(Win("two.txt").c_str()), OS_FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(OsGetFileAttributes(Win("missing").c_str()), OS_INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(OsGetFileAttributes(m_dir.Path().c_str()), OS_FILE_ATTRIBUTE_DIRECTORY);
  WriteText(m_dir.File(".cfg"), "");
  EXPECT_EQ(OsGetFileAttributes(Win(".cfg").c_str()), OS_FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(OsSetFileAttributes(Win("two.txt").c_str(), OS_FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(OsGetFileAttributes(Win("two.txt").c_str()), OS_FILE_ATTRIBUTE_READONLY);
  // The read-only attribute blocks deletion until it is cleared, and the error code is read before
  // another call can change it.
  EXPECT_FALSE(OsDeleteFile(Win("two.txt").c_str()));
  EXPECT_EQ(YErrGetLastError(), YERR_ACCESS_DENIED);
  ASSERT_TRUE(OsSetFileAttributes(Win("two.txt").c_str(), OS_FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(OsDeleteFile(Win("two.txt").c_str()));
  EXPECT_FALSE(OsDeleteFile(Win("two.txt").c_str()));
  EXPECT_FALSE(OsDeleteFile(m_dir.Path().c_str()));
}

TEST_F(OsFile, MoveExReplacesOnlyWhenAsked) {
  WriteText(m_dir.File("new.txt"), "new");
  WriteText(m_dir.File("old.txt"), "old");
  EXPECT_FALSE(OsMoveFileEx(Win("new.txt").c_str(), Win("old.txt").c_str(), 0));
  EXPECT_EQ(ReadText(m_dir.File("old.txt")), "old");
  ASSERT_TRUE(OsMoveFileEx(Win("new.txt").c_str(), Win("old.txt").c_str(), OS_MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadText(m_dir.File("old.txt")), "new");
  EXPECT_FALSE(OsCheckFile(Win("new.txt").c_str()));
  // The source is gone after the move above, so the target must not be removed before the source
  // is known to exist.
  EXPECT_FALSE(OsMoveFileEx(Win("new.txt").c_str(), Win("old.txt").c_str(), OS_MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadText(m_dir.File("old.txt")), "new") << "a missing source leaves the target";
}

TEST_F(OsFile, TimesSpaceAndCurrentDirectory) {
  std::string name = Win("t.txt");
  OSHANDLE h = OsCreateFile(name.c_str(), OS_GENERIC_WRITE, 0, OS_CREATE_ALWAYS, 0);
  ASSERT_NE(h, OS_INVALID_HANDLE);
  OsFileTime write, access, created, readBack;
  OsUnixTimeToFileTime(1078495629, &write);
  OsTimeAddSeconds(&write, 0);
  // Units are 100 ns. The low half is 634643584 before this, so the sum needs no carry into the
  // high half; another start time might.
  write.dwLowDateTime += 1234500;   // 123.45 ms
  OsUnixTimeToFileTime(1000000000, &access);
  // A null time is left unset here, and not returned by the matching get on the next line.
  ASSERT_TRUE(OsSetFileTimes(h, nullptr, &access, &write));
  ASSERT_TRUE(OsGetFileTimes(h, &created, nullptr, &readBack));
  EXPECT_EQ(OsTimeCompareFileTimes(&readBack, &write), 0);
  OsCloseFile(h);
  // Nonzero start values, so that times which are never written would show up.
  OsFileTime a = {1, 1}, b = {1, 1}, c = {1, 1};
  ASSERT_TRUE(OsGetFileTimesByName(name.c_str(), &a, &b, &c));
  EXPECT_EQ(OsTimeCompareFileTimes(&b, &access), 0);
  EXPECT_EQ(OsTimeCompareFileTimes(&c, &write), 0);
  EXPECT_NE(a.dwHighDateTime, 0u);
  EXPECT_FALSE(OsGetFileTimesByName(Win("none").c_str(), &a, &b, &c));
  // Failure clears the outputs rather than leaving the times of the earlier call; the OR is 0 only
  // if all three parts are.
  EXPECT_EQ(a.dwLowDateTime | a.dwHighDateTime | c.dwHighDateTime, 0u);

  EXPECT_GT(OsGetDiskFreeSpace(Win("t.txt").c_str()), 0u);
  EXPECT_EQ(OsGetDiskFreeSpace(nullptr), 0u);
  EXPECT_EQ(OsGetDiskFreeSpace(Win("missing\\x").c_str()), 0u);

  // The current directory belongs to the whole process, so it is saved here and restored at the
  // end for the later tests.
  char saved[4096], now[4096];
  ASSERT_TRUE(OsGetCurrentDirectory(sizeof(saved), saved));
  ASSERT_TRUE(OsSetCurrentDirectory(m_dir.Path().c_str()));
  ASSERT_TRUE(OsGetCurrentDirectory(sizeof(now), now));
  char real[4096];
  // The temporary path may run through links, while the system reports the resolved directory, so
  // the comparison needs the resolved form.
  ASSERT_NE(realpath(m_dir.Path().c_str(), real), nullptr);
  EXPECT_STREQ(now, real);
  EXPECT_FALSE(OsGetCurrentDirectory(2, now));
  EXPECT_TRUE(OsSetCurrentDirectory(saved));
}

TEST_F(OsFile, AssociationsAndParameterChecks) {
  char buffer[64];
  EXPECT_FALSE(OsGetFileAssociation(".qortest", OS_FILEASSOC_OPENCOMMAND, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "");
  // The type key names the program type; the association lives under that type's key.
  ASSERT_TRUE(YRegSaveString("Software\\Classes\\.qortest", "(default)", YREG_FULLPATH, "QorTest.File"));
  EXPECT_TRUE(OsSetFileAssociation(".qortest", OS_FILEASSOC_OPENCOMMAND, "qorvandel \"%1\""));
  ASSERT_TRUE(OsGetFileAssociation(".qortest", OS_FILEASSOC_OPENCOMMAND, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "qorvandel \"%1\"");
  // Kind 0 is merely refused, whereas kind 2 on the next line fails an assertion.
  EXPECT_FALSE(OsGetFileAssociation(".qortest", 0, buffer, sizeof(buffer)));
  // The statement runs in a child process, so the test carries on after each death; the second
  // argument is searched for in the child's error output.
  EXPECT_DEATH(OsGetFileAssociation(".x", 2, buffer, sizeof(buffer)), "kind");
  EXPECT_DEATH(OsDeleteFile(nullptr), "fileName");
  EXPECT_DEATH(OsMoveFile("a", nullptr), "newFileName");
  uint32_t done;
  EXPECT_DEATH(OsReadFile(0, nullptr, 1, &done), "buffer");
  EXPECT_DEATH(OsWriteFile(0, "x", 1, nullptr), "bytesWritten");
  EXPECT_DEATH(OsCreateDirectory(nullptr, 1), "pathName");
}
