#include "Os/Path.h"

#include "OsTestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Apply(void (*op)(char*), const char* path) {
  char buffer[260];
  strcpy(buffer, path);
  op(buffer);
  return buffer;
}

int g_moduleAnchor;

}  // namespace

TEST(Path, RootLength) {
  struct { const char* path; uint32_t root; } rows[] = {
    {"C:\\Data", 3}, {"C:Data", 2}, {"Data\\x", 0}, {"\\Data", 0},
    {"\\\\server\\share\\dir", 15}, {"\\\\server\\share", 14}, {"\\\\server", 8},
    {"", 0}, {"C", 0}, {"C:", 2}, {"C:/x", 3}, {"/usr/lib", 1}, {"/", 1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(OsPathGetRootLength(row.path), row.root) << row.path;
    EXPECT_EQ(OsPathIsRelative(row.path), row.root == 0) << row.path;
  }
}

TEST(Path, StripAndParent) {
  struct { const char* path; const char* stripped; const char* parent; } rows[] = {
    {"C:\\file.txt",  "C:\\",       "C:\\"},
    {"C:\\a\\b.txt",  "C:\\a\\",    "C:\\a\\"},
    {"C:\\a\\b\\",    "C:\\a\\b\\", "C:\\a\\"},
    {"C:\\",          "C:\\",       "C:\\"},
    {"file.txt",      "file.txt",   "file.txt"},
    {"a\\b",          "a\\",        "a\\"},
    {"\\\\srv\\share\\x.txt", "\\\\srv\\share\\", "\\\\srv\\share\\"},
    {"/usr/bin/tool", "/usr/bin/",  "/usr/bin/"},
    {"/tool",         "/",          "/"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Apply(OsPathStripFileName, row.path), row.stripped) << row.path;
    EXPECT_EQ(Apply(OsPathGetParent, row.path), row.parent) << row.path;
  }
}

TEST(Path, FileAndDirectoryNames) {
  struct { const char* path; const char* file; const char* directory; } rows[] = {
    {"C:\\a\\b.txt", "b.txt", "a"},
    {"C:\\file.txt", "file.txt", "C:"},
    {"Logs\\Client\\x.log", "x.log", "Client"},
    {"x.txt", "x.txt", "x.txt"},
    {"/home/u/f", "f", "u"},
  };
  char buffer[64];
  for (const auto& row : rows) {
    ASSERT_TRUE(OsPathGetFileName(row.path, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, row.file) << row.path;
    ASSERT_TRUE(OsPathGetDirectoryName(row.path, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, row.directory) << row.path;
  }
  char small[4];
  EXPECT_FALSE(OsPathGetDirectoryName("C:\\abcdef\\x", small, sizeof(small)));   // never cut
  EXPECT_STREQ(small, "");
  AssertionsReturn capture;
  EXPECT_FALSE(OsPathGetFileName(nullptr, buffer, sizeof(buffer)));
  EXPECT_FALSE(OsPathGetDirectoryName("x", buffer, 0));
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 2u);
  EXPECT_EQ(capture.Reports()[0].text, "path && buffer && size");
  EXPECT_EQ(capture.Reports()[1].text, "string && buffer && size");
}

TEST(Path, InvalidCharactersAndReservedNames) {
  struct { const char* name; bool valid; } rows[] = {
    {"CON", false}, {"lpt1.txt", false}, {"a+b", false}, {"con.txt.bak", true},
    {"readme.txt", true}, {"Nul", false}, {"aux.", false}, {"com10", true}, {"COM9.log", false},
    {"a\\b", false}, {"a?b", false}, {"a\"b", false}, {"", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(OsIsValidFileName(row.name), row.valid) << row.name;
  EXPECT_FALSE(OsPathHasInvalidChars("Data\\Interface\\x.toc"));
  EXPECT_TRUE(OsPathHasInvalidChars("Data\\a&b"));
  EXPECT_FALSE(OsNameHasInvalidChars("file.txt"));
  EXPECT_TRUE(OsNameHasInvalidChars("dir\\file.txt"));
}

TEST(Path, ProgramLocations) {
  char path[4096], dir[4096], font[64];
  ASSERT_TRUE(OsGetExecutablePath(path, sizeof(path)));
  EXPECT_NE(std::string(path).find("PathTest"), std::string::npos);
  ASSERT_TRUE(OsGetExecutableDirectory(dir, sizeof(dir)));
  EXPECT_EQ(dir[strlen(dir) - 1], '/');
  EXPECT_EQ(std::string(path).rfind(dir, 0), 0u);
  char tiny[8];
  EXPECT_FALSE(OsGetExecutablePath(tiny, sizeof(tiny)));
  OsGetFontPath("arial.ttf", font, sizeof(font));
  EXPECT_STREQ(font, "Fonts\\arial.ttf");
  ASSERT_TRUE(OsGetWindowsFontDirectory(path, sizeof(path)));
  EXPECT_EQ(path[strlen(path) - 1], '/');
  EXPECT_NE(std::string(OsGetCommandLine()).find("PathTest"), std::string::npos);
}

TEST(Path, ModuleTable) {
  char path[4096], exe[4096];
  ASSERT_TRUE(OsGetExecutablePath(exe, sizeof(exe)));
  for (uint32_t id = 1; id <= OS_MAX_MODULES; ++id)
    ASSERT_TRUE(OsAddModule(id, &g_moduleAnchor)) << id;
  EXPECT_FALSE(OsAddModule(99, &g_moduleAnchor));   // full
  EXPECT_TRUE(OsAddModule(3, &g_moduleAnchor));     // same id: replaced in place
  EXPECT_EQ(OsRemoveModule(3), 2u);
  EXPECT_EQ(OsRemoveModule(3), OS_MAX_MODULES);
  EXPECT_TRUE(OsAddModule(99, &g_moduleAnchor));    // takes the freed slot
  EXPECT_FALSE(OsGetModulePathById(3, path, sizeof(path)));
  EXPECT_STREQ(path, "");
  ASSERT_TRUE(OsGetModulePathById(99, path, sizeof(path)));
  EXPECT_STREQ(path, exe);
  for (uint32_t id = 1; id <= OS_MAX_MODULES; ++id)
    OsRemoveModule(id);
  OsRemoveModule(99);
  EXPECT_DEATH(OsAddModule(0, &g_moduleAnchor), "moduleId");
  EXPECT_DEATH(OsAddModule(1, nullptr), "moduleHandle");
}
