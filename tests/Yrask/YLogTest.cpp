/*
 * Checks the log library by writing through its calls and reading the resulting files back. Text
 * goes from a write into a buffer and reaches the file past a size mark, on a flush or at close,
 * so a test has to flush or close a log before it can expect the last lines there. A file is
 * created when output first needs it, unless a flag asks for it at creation. Each test works in
 * its own folder, set as the log directory by the fixture, with time stamps off unless the test
 * turns them on, so that whole files can be compared.
 */
#include "TestSupport.h"
#include "YErr.h"
#include "YLog.h"
#include "YReg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

size_t EntryCount(const std::string& dir) {
  size_t n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// Splits at CR LF and expects the text to end with one: for "a\r\nb\r\n" start moves to 3 and then
// 6, the text's size. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

class YLogTest : public testing::Test {
protected:
  void SetUp() override { YLogSetDirectory(m_dir.Path().c_str()); }
  void TearDown() override { YLogSetDirectory(""); }

  HYLOG Create(const char* name, uint32_t flags = 0, int stamps = 0) {
    HYLOG log = 0;
    EXPECT_TRUE(YLogCreate(name, flags, &log));
    YLogSetTimeStamps(log, stamps);
    return log;
  }

  TempDir m_dir;
};

std::mutex  s_echoLock;
std::string s_echoed;
void CaptureEcho(const char* text) {
  std::lock_guard<std::mutex> guard(s_echoLock);
  s_echoed += text;
}

}  // namespace

TEST_F(YLogTest, FilesAppearOnlyWhenNeeded) {
  HYLOG lazy = Create("lazy.log");
  HYLOG now = Create("now.log", YLOG_OPENNOW);
  YLogClose(lazy);
  EXPECT_FALSE(Exists(m_dir.File("lazy.log")));
  EXPECT_TRUE(Exists(m_dir.File("now.log")));
  YLogClose(now);

  // No file at all, even past the write mark and at close.
  HYLOG none = Create("nofile.log", YLOG_NOFILE | YLOG_OPENNOW);
  std::string line(100, 'n');
  for (int i = 0; i < 2000; ++i)
    YLogWrite(none, "%s", line.c_str());
  YLogDump(none, line.data(), line.size());
  YLogFlush(none);
  YLogClose(none);
  EXPECT_EQ(EntryCount(m_dir.Path()), 1u);
}

TEST_F(YLogTest, NamesResolveAndCreateTheirFolders) {
  HYLOG rel = Create("Logs\\Net\\net.log");
  YLogWrite(rel, "relative");
  YLogClose(rel);
  EXPECT_EQ(ReadFile(m_dir.File("Logs/Net/net.log")), "relative\r\n");

  std::string abs = m_dir.File("abs/deep/abs.log");
  HYLOG a = Create(abs.c_str(), YLOG_OPENNOW);
  YLogWrite(a, "absolute");
  YLogClose(a);
  EXPECT_EQ(ReadFile(abs), "absolute\r\n");

  char dir[YLOG_MAX_NAME];
  YLogSetDirectory("some\\where");
  YLogGetDirectory(dir, sizeof dir);
  EXPECT_STREQ(dir, "some/where/");
}

TEST_F(YLogTest, OpenFailures) {
  std::ofstream(m_dir.File("plain")) << "x";
  // The 77 shows that a failed create overwrites the handle with 0. "plain" is an ordinary file
  // and cannot serve as a folder.
  HYLOG log = 77;
  EXPECT_FALSE(YLogCreate("plain\\sub.log", YLOG_OPENNOW, &log));
  EXPECT_EQ(log, 0u);
  // A lazy open that fails turns the log into one without a file.
  HYLOG lazy = Create("plain/lazy.log");
  // Create succeeded because nothing was opened yet; the first write meets the failure, the second
  // finds a log already without a file.
  YLogWrite(lazy, "dropped");
  YLogWrite(lazy, "dropped");
  YLogClose(lazy);
  EXPECT_EQ(ReadFile(m_dir.File("plain")), "x");
}

TEST_F(YLogTest, AppendKeepsWhatWasThere) {
  std::ofstream(m_dir.File("a.log")) << "old\r\n";
  std::ofstream(m_dir.File("b.log")) << "old\r\n";
  HYLOG a = Create("a.log", YLOG_APPEND);
  HYLOG b = Create("b.log");
  YLogWrite(a, "new");
  YLogWrite(b, "new");
  YLogClose(a);
  YLogClose(b);
  EXPECT_EQ(ReadFile(m_dir.File("a.log")), "old\r\nnew\r\n");
  EXPECT_EQ(ReadFile(m_dir.File("b.log")), "new\r\n");
}

TEST_F(YLogTest, LineLayout) {
  HYLOG log = Create("layout.log", 0, 1);
  YLogWrite(log, "stamped %d", 1);
  YLogSetTimeStamps(log, 0);
  EXPECT_EQ(YLogSetIndent(log, 3), 0);
  YLogWrite(log, "three");
  // Both calls return the indent before the change. 3 + 500 is kept as 503, as the next call
  // shows, and only the output is limited to 128 spaces.
  EXPECT_EQ(YLogAddIndent(log, 500), 3);
  YLogWrite(log, "most");
  EXPECT_EQ(YLogSetIndent(log, -4), 503);
  YLogWrite(log, "none");
  YLogClose(log);
  std::vector<std::string> lines = Lines(ReadFile(m_dir.File("layout.log")));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{1,2}/\d{1,2} \d\d:\d\d:\d\d\.\d\d\d  stamped 1)")))
      << lines[0];
  EXPECT_EQ(lines[1], "   three");
  EXPECT_EQ(lines[2], std::string(128, ' ') + "most");
  EXPECT_EQ(lines[3], "none");
}

TEST_F(YLogTest, FormatsMatchPrintf) {
  HYLOG log = Create("format.log");
  std::vector<std::string> expected;
  char buf[256];
// Passes the same arguments to the log and to snprintf, so the C library supplies the expected
// text. Each result has to fit buf, or the comparison would see a cut string.
#define BOTH(...)                                                                                 \
  do {                                                                                            \
    YLogWrite(log, __VA_ARGS__);                                                                  \
    snprintf(buf, sizeof buf, __VA_ARGS__);                                                       \
    expected.push_back(buf);                                                                      \
  } while (0)
  BOTH("plain text");
  BOTH("%s", "");
  BOTH("%d %d %d %d", INT_MIN, -1, 0, INT_MAX);
  BOTH("%u %u %x %x", 0u, UINT_MAX, 0u, 0xDEADBEEFu);
  BOTH("%c%c%%%s", 'a', 'z', "tail");
  BOTH("a%sb%dc%%d%xe%uf%cg", "S", -42, 255u, 7u, 'C');
  BOTH("%5d|%-4s|%ld|%.2s|%08x|%lld", 12, "ab", 123456789012L, "xyz", 0xABu, -5LL);
  BOTH("%i %X %p", 3, 0xABCu, static_cast<void*>(nullptr));
#undef BOTH
  YLogClose(log);
  EXPECT_EQ(Lines(ReadFile(m_dir.File("format.log"))), expected);
}

TEST_F(YLogTest, ProvisionalLines) {
  // The digit in a line is the index of its step. A provisional line is overwritten by a
  // provisional line that follows directly, so pp leaves p1; an ordinary line or a flush in
  // between makes it final, as in pfp, which leaves p0 and p2.
  struct Row {
    const char* steps;      // p: provisional line, o: ordinary line, f: flush
    const char* expected;
  } rows[] = {
      {"pp", "p1"},         {"po", "p0 o1"},     {"opp", "o0 p2"},
      {"popo", "p0 o1 p2 o3"}, {"pfp", "p0 p2"}, {"", ""},
  };
  for (const Row& r : rows) {
    // The row without steps writes nothing, so a file left by the row before would be read as its
    // result.
    unlink(m_dir.File("prov.log").c_str());
    HYLOG log = Create("prov.log");
    for (int i = 0; r.steps[i]; ++i) {
      if (r.steps[i] == 'p')
        YLogWriteProvisional(log, "p%d", i);
      else if (r.steps[i] == 'o')
        YLogWrite(log, "o%d", i);
      else
        YLogFlush(log);
    }
    YLogClose(log);
    std::string joined;
    for (const std::string& l : Lines(ReadFile(m_dir.File("prov.log"))))
      joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, r.expected) << r.steps;
  }
}

TEST_F(YLogTest, HexDump) {
  const uint8_t data[10] = {'H', 'i', 0, 1, '~', ' ', 'x', 0x7f, 'A', 'B'};
  HYLOG log = Create("dump.log");
  YLogSetIndent(log, 2);
  YLogDump(log, data, sizeof data);
  YLogDump(log, data, 0);
  YLogClose(log);
  std::vector<std::string> lines = Lines(ReadFile(m_dir.File("dump.log")));
  ASSERT_EQ(lines.size(), 2u);
  // The bytes stand in two groups of four in both columns. In the text column 0 shows as a space,
  // and 1 and 0x7f as dots.
  EXPECT_EQ(lines[0], "  0000: 48 69 00 01   7e 20 78 7f   Hi . ~ x.");
  // Two missing bytes of the first group leave 2 * 3 = 6 spaces and the four of the second 4 * 3 =
  // 12, so the text column stays in place.
  EXPECT_EQ(lines[1], "  0008: 41 42 " + std::string(6, ' ') + "  " + std::string(12, ' ') + "  AB");

  // With time stamps the dump lines are indented by the stamp's width.
  HYLOG stamped = Create("dump2.log", 0, 1);
  YLogWrite(stamped, "x");
  YLogDump(stamped, data, 3);
  YLogClose(stamped);
  lines = Lines(ReadFile(m_dir.File("dump2.log")));
  ASSERT_EQ(lines.size(), 2u);
  // The first line is the stamp and one letter, so its size less 1 is the stamp's width; the 6
  // below covers the offset, colon and space.
  size_t width = lines[0].size() - 1;
  EXPECT_EQ(lines[1].substr(0, width + 6), std::string(width, ' ') + "0000: ");
}

TEST_F(YLogTest, EchoToDebuggerOutput) {
  YDebugSetOutputHook(CaptureEcho);
  s_echoed.clear();
  HYLOG log = Create("echo.log");
  YLogWrite(log, "quiet");
  YLogSetDebugOutput(1);
  YLogWrite(log, "loud");
  YLogWriteProvisional(log, "provisional");
  YLogDump(log, "AB", 2);
  YLogSetDebugOutput(0);
  YLogWrite(log, "quiet");
  YLogClose(log);
  YDebugSetOutputHook(nullptr);
  // Only the ordinary line and the dump written while the echo was on arrive; the provisional line
  // is not echoed.
  EXPECT_EQ(s_echoed, "loud\r\n0000: 41 42 " + std::string(6, ' ') + "  " + std::string(12, ' ') + "  AB\r\n");
}

TEST_F(YLogTest, BufferReachesTheFileOnlyPastTheMark) {
  HYLOG log = Create("mark.log", YLOG_OPENNOW);
  std::string line(98, 'm');   // 100 bytes with CR LF
  YLogWrite(log, "%s", line.c_str());
  EXPECT_EQ(ReadFile(m_dir.File("mark.log")).size(), 0u);
  for (int i = 1; i < 491; ++i)   // 49100 bytes: not past 0xBFFF yet
    YLogWrite(log, "%s", line.c_str());
  EXPECT_EQ(ReadFile(m_dir.File("mark.log")).size(), 0u);
  // The 492nd line brings the buffer to 49200 bytes, past 0xBFFF = 49151, and all of it is
  // written, not just the part up to the mark.
  YLogWrite(log, "%s", line.c_str());
  EXPECT_EQ(ReadFile(m_dir.File("mark.log")).size(), 49200u);
  YLogWrite(log, "tail");
  YLogFlush(log);
  EXPECT_EQ(ReadFile(m_dir.File("mark.log")).size(), 49206u);
  YLogClose(log);
}

TEST_F(YLogTest, OversizedLinesAreCutAndKeepTheirNeighbours) {
  std::string huge(40 * 1024, 'h');
  std::string fill(98, 'f');
  for (int prefill : {0, 480, 490}) {   // empty, nearly full and just below the mark
    HYLOG log = Create("huge.log", 0, 1);
    for (int i = 0; i < prefill; ++i)
      YLogWrite(log, "%s", fill.c_str());
    YLogWrite(log, "before");
    YLogWriteProvisional(log, "%s", huge.c_str());
    YLogWrite(log, "%s", huge.c_str());
    YLogDump(log, huge.data(), huge.size());
    YLogWrite(log, "after");
    YLogClose(log);
    std::vector<std::string> lines = Lines(ReadFile(m_dir.File("huge.log")));
    // The first line has no space in its text, so the last space ends the stamp.
    size_t stamp = lines.front().find_last_of(' ') + 1;
    ASSERT_GT(lines.size(), size_t(prefill) + 4);
    EXPECT_EQ(lines[prefill].substr(stamp), "before");
    // The 2 is the CR LF: a cut line still ends properly and fills YLOG_MAX_LINE exactly, stamp
    // included.
    EXPECT_EQ(lines[prefill + 1].size() + 2, YLOG_MAX_LINE);
    EXPECT_EQ(lines[prefill + 2].size() + 2, YLOG_MAX_LINE);
    EXPECT_EQ(lines[prefill + 2].substr(lines[prefill + 2].size() - 10), std::string(10, 'h'));
    size_t dumpBytes = 0;
    for (size_t i = prefill + 3; i + 1 < lines.size(); ++i) {
      EXPECT_NE(lines[i].find(": 68 68 68 68"), std::string::npos) << i;
      dumpBytes += lines[i].size() + 2;
    }
    EXPECT_LE(dumpBytes, YLOG_MAX_LINE);
    // The limit holds for the dump as a whole, not for each row, and the rows that fit come within
    // 300 bytes of it.
    EXPECT_GT(dumpBytes, YLOG_MAX_LINE - 300);
    EXPECT_EQ(lines.back().substr(stamp), "after");
  }
}

TEST_F(YLogTest, ThreadsWriteWholeLines) {
  constexpr int kThreads = 4, kLines = 3000;
  HYLOG log = Create("threads.log", 0, 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([=] {
      // Each thread has its own letter and length, 40, 47, 54 or 61, so text mixed from two
      // threads cannot match.
      std::string body(40 + t * 7, char('a' + t));
      for (int i = 0; i < kLines; ++i)
        YLogWrite(log, "%d %d %s", t, i, body.c_str());
    });
  for (std::thread& t : threads)
    t.join();
  YLogClose(log);
  std::vector<std::string> lines = Lines(ReadFile(m_dir.File("threads.log")));
  ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
  // The next line number expected from each thread. Lines of different threads may alternate, but
  // each thread's own must count up from 0 without a gap.
  int next[kThreads] = {};
  std::regex shape(R"(\d{1,2}/\d{1,2} \d\d:\d\d:\d\d\.\d\d\d  (\d) (\d+) ([a-z]+))");
  for (const std::string& l : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, shape)) << l;
    int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[t]++);
    EXPECT_EQ(m[3].str(), std::string(40 + t * 7, char('a' + t)));
  }
}

TEST_F(YLogTest, UnknownHandlesDoNothing) {
  HYLOG log = Create("known.log");
  YLogClose(log);
  for (HYLOG h : {HYLOG(0), log, HYLOG(0x7FFFFFF)}) {
    YLogWrite(h, "x");
    YLogWriteProvisional(h, "x");
    YLogDump(h, "x", 1);
    EXPECT_EQ(YLogSetIndent(h, 4), 0);
    EXPECT_EQ(YLogAddIndent(h, 4), 0);
    YLogSetTimeStamps(h, 1);
    YLogFlush(h);
    YLogClose(h);
  }
  EXPECT_FALSE(Exists(m_dir.File("known.log")));
}

TEST_F(YLogTest, CreatePath) {
  std::ofstream(m_dir.File("file")) << "x";
  // Everything after the last separator counts as a file name and is not created; a trailing
  // separator makes the whole path folders. An empty made skips the folder check.
  struct Row {
    std::string path;
    int         result;
    std::string made;
  } rows[] = {
      {m_dir.File("a/b/c/name.txt"), 1, m_dir.File("a/b/c")},
      {m_dir.File("a/b/c/other.txt"), 1, m_dir.File("a/b/c")},   // already there
      {m_dir.Path() + "\\w\\x\\", 1, m_dir.File("w/x")},
      {"noslash.txt", 1, ""},
      {m_dir.File("file/sub/name.txt"), 0, ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(YLogCreatePath(r.path.c_str()), r.result) << r.path;
    if (!r.made.empty()) {
      EXPECT_TRUE(Exists(r.made)) << r.made;
    }
  }
  EXPECT_FALSE(Exists(m_dir.File("a/b/c/name.txt")));
}

TEST_F(YLogTest, LogsLeftOpenAreWrittenAndReportedOnceAtDestroy) {
  TempDir store;
  YRegSetStoreRoot(store.Path().c_str(), store.Path().c_str());
  ASSERT_TRUE(YRegSaveValue("Internal", "Debug Memory", 0, 1));   // leak reports on
  HYLOG closed = Create("closed.log");
  YLogClose(closed);
  // Stays open until YLogDestroy, which has to write its buffer and report it, while the closed
  // log is not reported.
  HYLOG open = Create("open.log");
  YLogWrite(open, "kept");
  {
    ReportCapture capture;
    YLogDestroy();
    ASSERT_EQ(capture.Count(YERR_HANDLELEAK), 1u);
    EXPECT_NE(capture.Reports()[0].name.find("HYLOG"), std::string::npos);
    EXPECT_NE(capture.Reports()[0].name.find("open.log"), std::string::npos);
  }
  EXPECT_FALSE(YLogIsInitialized());
  EXPECT_EQ(ReadFile(m_dir.File("open.log")), "kept\r\n");
  YLogWrite(open, "gone");
  // TearDown and the later tests call the log library again, so it is started anew here.
  YLogInitialize();
  YRegSetStoreRoot(nullptr, nullptr);
}
