/*
 * Drives the system message channel through its public calls and checks the two places a message
 * can reach, the registered callback and the numbered log file. Callback calls are collected in a
 * list shared by the whole program, and log files are written to a temporary directory and read
 * back as exact bytes. The fixture initializes the channel and registers the recorder before each
 * of its tests, then undoes both, because the channel's settings and the list outlive a single
 * test. A log is closed before it is read, so that buffered text has reached the disk.
 */
#include "Services/SysMessage.h"

#include "Base/Status.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Shown {
  std::string text;
  int32_t     severity;
};
std::vector<Shown> s_shown;

// Storing the pointer in a std::string copies the characters, so a recorded text stays valid even
// if the sender reuses its buffer after the callback returns.
void Record(const char* text, int32_t severity) {
  s_shown.push_back({text, severity});
}

void Touch(const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
}

class SysMessage : public testing::Test {
protected:
  void SetUp() override {
    s_shown.clear();
    SysMessageInitialize();
    SysMessageSetCallback(Record);
  }
  // The callback is process-wide state, so it is taken out again here; tests outside the fixture
  // would otherwise keep recording into the list.
  void TearDown() override {
    SysMessageDestroy();
    SysMessageSetCallback(nullptr);
  }
  std::string Prefix() const { return m_dir.Path() + "/"; }

  TempDir m_dir;
};

}  // namespace

// Runs first in the program: the channel starts disabled.
TEST(SysMessageStart, NothingPassesBeforeInitialize) {
  TempDir dir;
  s_shown.clear();
  SysMessageSetCallback(Record);
  SysMessageOpenLogFile((dir.Path() + "/").c_str());
  // A message that is dropped still returns 1, so the return value does not tell whether anything
  // was shown.
  EXPECT_EQ(SysMessageAdd("early", SYSMSG_ERROR, SYSMSG_ALL), 1);
  SysMessageCloseLogFile();
  SysMessageSetCallback(nullptr);
  EXPECT_TRUE(s_shown.empty());
  EXPECT_EQ(ReadFile(dir.File("SysMsgLog000.txt")), "");
}

TEST_F(SysMessage, LogLineIsExactBytes) {
  SysMessageOpenLogFile(Prefix().c_str());
  // Bit n of the categories selects letter n of GWUAMOS, and a clear bit prints a dash: 0x05 has
  // bits 0 and 2 set, which gives G-U----.
  SysMessageAdd("x", SYSMSG_WARNING, 0x05);
  SysMessagePrintf(SYSMSG_FATAL, 0x7F, "%s=%d", "n", 4);
  SysMessageCloseLogFile();
  EXPECT_EQ(ReadFile(m_dir.File("SysMsgLog000.txt")),
            "G-U----|WARNING|x\r\nGWUAMOS|FATAL|n=4\r\n");
  ASSERT_EQ(s_shown.size(), 2u);
  EXPECT_EQ(s_shown[0].text, "x");
  EXPECT_EQ(s_shown[0].severity, SYSMSG_WARNING);
}

TEST_F(SysMessage, LongTextsAreCut) {
  SysMessageOpenLogFile(Prefix().c_str());
  std::string big(600, 'y');
  SysMessageAdd(big.c_str(), SYSMSG_INFO, 1);
  SysMessagePrintf(SYSMSG_INFO, 1, "%s", big.c_str());
  SysMessageCloseLogFile();
  std::string log = ReadFile(m_dir.File("SysMsgLog000.txt"));
  // The plain message's whole line is limited to 511 bytes, prefix included. The formatted one has
  // the 13 bytes of "G------|INFO|", 255 of text and 2 for the line end, so the file holds 781
  // bytes.
  EXPECT_EQ(log.size(), 511u + 13u + 255u + 2u);   // the printf text is cut to 255 first
  ASSERT_EQ(s_shown.size(), 2u);
  EXPECT_EQ(s_shown[0].text.size(), 600u);   // the callback gets the text itself
  EXPECT_EQ(s_shown[1].text.size(), 255u);
}

TEST_F(SysMessage, Filters) {
  // The bounds push each other so that the minimum never passes the maximum. Setting the maximum
  // to 1 pulls the minimum from 3 down to 1; later, setting the minimum to 2 lifts the maximum
  // from 0 to 2.
  SysMessageSetMinSeverity(3);
  SysMessageSetMaxSeverity(1);
  EXPECT_EQ(SysMessageGetMinSeverity(), 1);
  EXPECT_EQ(SysMessageGetMaxSeverity(), 1);
  SysMessageSetMaxSeverity(0);
  SysMessageSetMinSeverity(2);
  EXPECT_EQ(SysMessageGetMinSeverity(), 2);
  EXPECT_EQ(SysMessageGetMaxSeverity(), 2);

  // Initializing again widens the bounds, which stand at 2 to 2 here; without it the fatal row
  // with severity 3 would be filtered out.
  SysMessageInitialize();
  SysMessageSetCategoryMask(0x02);
  // One shared category bit is enough: 0x03 meets the mask 0x02, while 0x01 does not. Empty text
  // and negative severities are dropped whatever their category.
  struct { const char* text; int32_t severity; uint32_t categories; bool shown; } rows[] = {
    {"general", 1, 0x01, false},
    {"both",    1, 0x03, true},
    {"",        1, 0x02, false},
    {"neg",    -1, 0x02, false},
    {"info",    0, 0x02, true},
    {"fatal",   3, 0x02, true},
  };
  // The formatted path filters as the plain one does, before and after the bounds move.
  for (int32_t min : {0, 2}) {
    SysMessageSetMinSeverity(min);
    for (const auto& r : rows) {
      bool shown = r.shown && r.severity >= min;
      s_shown.clear();
      EXPECT_EQ(SysMessageAdd(r.text, r.severity, r.categories), 1);
      EXPECT_EQ(s_shown.size(), shown ? 1u : 0u) << r.text;
      s_shown.clear();
      EXPECT_EQ(SysMessagePrintf(r.severity, r.categories, "%s", r.text), 1);
      EXPECT_EQ(s_shown.size(), shown ? 1u : 0u) << r.text << " formatted";
    }
  }
  SysMessageSetEnabled(0);
  s_shown.clear();
  SysMessageAdd("off", 1, 0x02);
  SysMessagePrintf(1, 0x02, "%s", "off");
  EXPECT_TRUE(s_shown.empty());
  EXPECT_EQ(SysMessageGetEnabled(), 0);
}

TEST_F(SysMessage, LogNumbering) {
  Touch(m_dir.File("SysMsgLog000.txt"));
  Touch(m_dir.File("SysMsgLog001.txt"));
  // Opening takes the first free number: 000 and 001 exist, so this log becomes 002, and the next
  // opening finds 002 taken as well and moves on to 003.
  SysMessageOpenLogFile(Prefix().c_str());
  SysMessageAdd("n", 0, 1);
  SysMessageOpenLogFile(Prefix().c_str());   // each opening starts a new file
  SysMessageAdd("m", 0, 1);
  SysMessageCloseLogFile();
  EXPECT_EQ(ReadFile(m_dir.File("SysMsgLog002.txt")), "G------|INFO|n\r\n");
  EXPECT_EQ(ReadFile(m_dir.File("SysMsgLog003.txt")), "G------|INFO|m\r\n");
  EXPECT_EQ(ReadFile(m_dir.File("SysMsgLog000.txt")), "");
}

TEST_F(SysMessage, AllNamesTakenOpensNone) {
  char name[32];
  for (int n = 0; n < 1000; ++n) {
    snprintf(name, sizeof(name), "SysMsgLog%03d.txt", n);
    Touch(m_dir.File(name));
  }
  SysMessageOpenLogFile(Prefix().c_str());
  SysMessageAdd("lost", 0, 1);
  SysMessageCloseLogFile();
  size_t files = 0, bytes = 0;
  for (const auto& e : std::filesystem::directory_iterator(m_dir.Path())) {
    ++files;
    bytes += e.file_size();
  }
  // Still 1000 files means no name outside 000 to 999 was tried, and a total of zero bytes means
  // the message was not appended to an existing log.
  EXPECT_EQ(files, 1000u);
  EXPECT_EQ(bytes, 0u);
}

TEST_F(SysMessage, DirectoriesAreCreatedOrReported) {
  std::string nested = m_dir.Path() + "/a/b/";
  SysMessageOpenLogFile(nested.c_str());
  SysMessageAdd("deep", 0, 1);

  // A plain file stands where a directory is needed, so creating plain/sub has to fail.
  Touch(m_dir.File("plain"));
  std::string bad = m_dir.Path() + "/plain/sub/";
  s_shown.clear();
  SysMessageOpenLogFile(bad.c_str());
  ASSERT_EQ(s_shown.size(), 1u);
  EXPECT_EQ(s_shown[0].text, "Error cannot create directory " + bad);
  EXPECT_EQ(s_shown[0].severity, SYSMSG_ERROR);
  SysMessageAdd("still", 0, 1);   // the open log stays open

  std::string tooLong = Prefix() + std::string(300, 'z') + "/";
  SysMessageOpenLogFile(tooLong.c_str());
  SysMessageCloseLogFile();
  EXPECT_EQ(ReadFile(nested + "SysMsgLog000.txt"),
            "G------|INFO|deep\r\nG------|ERROR|Error cannot create directory " + bad +
                "\r\nG------|INFO|still\r\n");
}

TEST_F(SysMessage, StatusBecomesOneMessage) {
  CStatus status;
  // An empty status sends no message and still returns 1.
  EXPECT_EQ(SysMessageAddStatus(&status, 1), 1);
  EXPECT_TRUE(s_shown.empty());
  status.Append(1, "a\n");
  status.Append(2, "b\n");
  EXPECT_EQ(SysMessageAddStatus(&status, 1), 1);
  ASSERT_EQ(s_shown.size(), 1u);
  // Both entries arrive in a single callback call with the later one first, and the severity is 2,
  // the higher of the two.
  EXPECT_EQ(s_shown[0].text, "b\na\n");
  EXPECT_EQ(s_shown[0].severity, 2);
}

TEST_F(SysMessage, SeverityAttributesAndCategories) {
  float r, g, b;
  SysMessageGetColor(1, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 1.0f);
  EXPECT_FLOAT_EQ(b, 127 / 255.0f);
  SysMessageGetColor(3, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 127 / 255.0f);
  EXPECT_FLOAT_EQ(SysMessageGetSeverityValue(0), 10.0f);
  EXPECT_FLOAT_EQ(SysMessageGetSeverityValue(3), 20.0f);
  char field[32];
  // 0x52 has bits 1, 4 and 6 set, which are the letters W, M and S.
  SysMessageFormatCategories(field, sizeof(field), 0x52);
  EXPECT_STREQ(field, "-W--M-S");
}

TEST(SysMessageDeathTest, BadArguments) {
  // Each EXPECT_DEATH runs its statement in a child process, so the channel here survives every
  // abort. Severity 3 is the highest valid value, which makes 4 the first one refused.
  SysMessageInitialize();
  const char* none = nullptr;
  EXPECT_DEATH(SysMessageAdd(nullptr, 0, 1), "msg");
  EXPECT_DEATH(SysMessageAdd("x", 4, 1), "severity < SYSMSG_NUMTYPES");
  EXPECT_DEATH(SysMessagePrintf(0, 1, none), "format");
  EXPECT_DEATH(SysMessageSetMinSeverity(4), "minSeverity < SYSMSG_NUMTYPES");
  EXPECT_DEATH(SysMessageSetMaxSeverity(7), "maxSeverity < SYSMSG_NUMTYPES");
  SysMessageDestroy();
}
