/*
 * Drives the error reports through fakes and reads back what they recorded. A fixture puts a fake
 * dialog, debugger probe and debugger output in place and sends logs to a directory of the test;
 * YErrReportError then fills the globals, which the tests compare with tables of expected texts,
 * buttons and answers. Reports that end the process run in child processes and are judged by exit
 * code and stderr. The fixture resets its hooks after each test, but not the handlers, so a test
 * that registers one has to see to its removal.
 */
#include "YErr.h"
#include "YReg.h"
#include "YLib.h"
#include "Yrask/Source/YErrInt.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

struct DialogSeen {
  int         count;
  std::string caption;
  std::string text;
  YERRBUTTONS buttons;
  int         defaultButton;
  int         warningIcon;
};

DialogSeen  g_dialog;
YERRANSWER  g_answer;
int         g_debugger;
std::string g_debugOut;

YERRANSWER TestDialog(const YERRDIALOG* d) {
  ++g_dialog.count;
  g_dialog.caption       = d->caption;
  g_dialog.text          = d->text;
  g_dialog.buttons       = d->buttons;
  g_dialog.defaultButton = d->defaultButton;
  g_dialog.warningIcon   = d->warningIcon;
  return g_answer;
}
int  TestProbe() { return g_debugger; }
void TestDebugOut(const char* text) { g_debugOut += text; }

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  return names;
}

// readlink writes no terminator, so the string is built from the returned length; a failure, -1,
// gives an empty path.
std::string ProgramPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, n > 0 ? n : 0);
}

std::string LogPath() {
  char path[260];
  return YErrGetLogPath(path, sizeof path) ? path : "";
}

class YErrReport : public testing::Test {
protected:
  // With a debugger present and the answer Yes, even a report that is not recoverable comes back
  // with 1, so tests can call YErrReportError in their own process.
  void SetUp() override {
    g_dialog   = {};
    g_answer   = YERR_ANSWER_YES;   // breaks, which returns 1 when no tracer is present
    g_debugger = 1;
    g_debugOut.clear();
    YErrSetProgramDirOverride(m_dir.Path().c_str());
    YErrSetDialogHook(TestDialog);
    YErrSetDebuggerProbe(TestProbe);
    YDebugSetOutputHook(TestDebugOut);
    YErrSetCrashWriter(nullptr);   // these tests read the log without the crash sections
  }
  // The hooks go back to null, since later tests in this process would otherwise call these fakes
  // or log into a directory that belongs to a finished test.
  void TearDown() override {
    YErrSetDialogHook(nullptr);
    YErrSetDebuggerProbe(nullptr);
    YDebugSetOutputHook(nullptr);
    YErrSetLogTextCallback(nullptr);
    YErrSetCrashWriter(nullptr);
    YErrSetNoLogs(0);
    YErrSetNoMinidumps(0);
    YErrSetProgramDirOverride(nullptr);
  }
  std::string ErrorsDir() const { return m_dir.File("Errors"); }
  TempDir m_dir;
};

// ---- the question ----------------------------------------------------------------------------
struct QuestionRow {
  int         debugger;
  int         recoverable;
  const char* appended;
  YERRBUTTONS buttons;
  int         defaultButton;
  int         warningIcon;
  // g_answer is set to these three in turn; continuing and breaking must make the report return 1,
  // terminating must end the process.
  YERRANSWER  continuing;   // NONE: no answer continues
  YERRANSWER  breaking;
  YERRANSWER  terminating;
};

// One row for each pair of debugger and recoverable. Cancel changes its meaning with the pair:
// without a debugger it terminates, with one it keeps the application running.
const QuestionRow s_questionRows[] = {
  {0, 0, "Press OK to terminate the application.", YERR_BUTTONS_OK, 0, 0, YERR_ANSWER_NONE,
   YERR_ANSWER_NONE, YERR_ANSWER_OK},
  {0, 1, "Do you wish to keep running anyway?\n\tOK:\tKeep running\n\tCancel:\tTerminate application",
   YERR_BUTTONS_OKCANCEL, 1, 1, YERR_ANSWER_OK, YERR_ANSWER_NONE, YERR_ANSWER_CANCEL},
  {1, 0, "Do you wish to break to the debugger?\n\tYes:\tBreak to debugger\n\tNo:\tTerminate application",
   YERR_BUTTONS_YESNO, 1, 0, YERR_ANSWER_NONE, YERR_ANSWER_YES, YERR_ANSWER_NO},
  {1, 1, "Do you wish to break to the debugger?\n\tYes:\tBreak to debugger\n\tNo:\tTerminate application"
   "\n\tCancel:\tKeep running",
   YERR_BUTTONS_YESNOCANCEL, 1, 1, YERR_ANSWER_CANCEL, YERR_ANSWER_YES, YERR_ANSWER_NO},
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(YErrReport, QuestionTable) {
  for (const QuestionRow& row : s_questionRows) {
    SCOPED_TRACE(testing::Message() << "debugger " << row.debugger << " recoverable " << row.recoverable);
    g_debugger = row.debugger;
    for (YERRANSWER answer : {row.continuing, row.breaking}) {
      if (answer == YERR_ANSWER_NONE)
        continue;
      g_dialog = {};
      g_answer = answer;
      EXPECT_EQ(YErrReportError(0x85100001, "q.cpp", 3, "text", row.recoverable, 5), 1);
      ASSERT_EQ(g_dialog.count, 1);
      EXPECT_TRUE(EndsWith(g_dialog.text, std::string("\n\ntext\n\n") + row.appended)) << g_dialog.text;
      EXPECT_EQ(g_dialog.buttons, row.buttons);
      EXPECT_EQ(g_dialog.defaultButton, row.defaultButton);
      EXPECT_EQ(g_dialog.warningIcon, row.warningIcon);
      EXPECT_EQ(g_dialog.caption, "YErrTest");
    }
    g_answer = row.terminating;
    EXPECT_EXIT(YErrReportError(0x85100001, "q.cpp", 3, "text", row.recoverable, 5),
                testing::ExitedWithCode(5), "");
  }
}

// An answer of NONE overrides the recoverable flag: the first report is not recoverable and
// returns, the second is recoverable and exits with 5.
TEST_F(YErrReport, DialogThatCannotBeShown) {
  g_answer   = YERR_ANSWER_NONE;
  g_debugger = 0;   // counts as breaking: the report returns
  EXPECT_EQ(YErrReportError(0x85100001, "q.cpp", 3, "text", 0, 5), 1);
  g_debugger = 1;   // with a debugger it terminates
  EXPECT_EXIT(YErrReportError(0x85100001, "q.cpp", 3, "text", 1, 5), testing::ExitedWithCode(5), "");
}

// Without a hook the built-in dialog writes the text to stderr and answers for itself: the
// recoverable report returns 1, the other exits with its code 6.
TEST_F(YErrReport, HeadlessDefaultDialog) {
  YErrSetDialogHook(nullptr);
  g_debugger = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(YErrReportError(0x85100001, "h.cpp", 4, "keep going", 1, 6), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("keep going"), std::string::npos);
  EXPECT_EXIT(YErrReportError(0x85100001, "h.cpp", 4, "fatal one", 0, 6), testing::ExitedWithCode(6),
              "fatal one");
}

// ---- handlers --------------------------------------------------------------------------------
std::vector<std::string> g_handlerCalls;
// What the nested report returned, or -1 if YErrIsReporting was false inside the handler.
int g_nestedResult;

// A return of 1 lets the walk go on to the next older handler; 0 stops it and also skips the
// dialog.
int HandlerA(uint32_t, const char*, const char*, int, const char*) { g_handlerCalls.push_back("A"); return 1; }
int HandlerB(uint32_t, const char*, const char*, int, const char*) { g_handlerCalls.push_back("B"); return 1; }
int HandlerStop(uint32_t, const char*, const char*, int, const char*) { g_handlerCalls.push_back("stop"); return 0; }
int HandlerNested(uint32_t, const char*, const char*, int, const char*) {
  g_nestedResult = YErrIsReporting() ? YErrReportError(0x85100001, "inner", 1, "inner", 1, 1) : -1;
  return 1;
}
// Removes its own entry while the walk stands on it; the walk must still reach the older handlers.
int HandlerRemovesItself(uint32_t, const char*, const char*, int, const char*) {
  g_handlerCalls.push_back("self");
  YErrRemoveHandler(HandlerRemovesItself);
  return 1;
}

// Registering A then B gives the order B, A. With the stop handler newest, neither A, B nor the
// dialog is reached, yet the outcome still follows the recoverable flag: 1 is returned, or the
// process exits with 9.
TEST_F(YErrReport, HandlersNewestFirstAndStop) {
  g_handlerCalls.clear();
  YErrRegisterHandler(HandlerA);
  YErrRegisterHandler(HandlerB);
  EXPECT_EQ(YErrReportError(0x85100001, "h.cpp", 1, "x", 1, 1), 1);
  EXPECT_EQ(g_handlerCalls, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(g_dialog.count, 1);

  g_handlerCalls.clear();
  g_dialog = {};
  YErrRegisterHandler(HandlerStop);
  EXPECT_EQ(YErrReportError(0x85100001, "h.cpp", 1, "x", 1, 1), 1);
  EXPECT_EQ(g_handlerCalls, (std::vector<std::string>{"stop"}));
  EXPECT_EQ(g_dialog.count, 0);
  EXPECT_EXIT(YErrReportError(0x85100001, "h.cpp", 1, "x", 0, 9), testing::ExitedWithCode(9), "");

  YErrRemoveHandler(HandlerStop);
  YErrRemoveHandler(HandlerA);
  YErrRemoveHandler(HandlerB);
}

// A null text arrives as an empty string, and the error text for a code without a system message
// is built from its number: 0x85100000 gives ERROR #0.
TEST_F(YErrReport, HandlerArguments) {
  ReportCapture capture(1);
  YErrReportError(YERR_ASSERTION, "a.cpp", 12, nullptr, 0, 1);
  ASSERT_EQ(capture.Reports().size(), 1u);
  const CapturedReport& r = capture.Reports()[0];
  EXPECT_EQ(r.code, YERR_ASSERTION);
  EXPECT_EQ(r.errorText, "ERROR #0 (0x85100000)");
  EXPECT_EQ(r.name, "a.cpp");
  EXPECT_EQ(r.lineOrKind, 12);
  EXPECT_EQ(r.text, "");
}

// Newest first, the first report calls A, self, A; self is then gone, so the second calls A, A.
// That makes the five entries. Registering A twice keeps two entries, and one YErrRemoveHandler
// takes both away.
TEST_F(YErrReport, RemovalDuringWalkAndDuplicates) {
  g_handlerCalls.clear();
  YErrRegisterHandler(HandlerA);
  YErrRegisterHandler(HandlerRemovesItself);
  YErrRegisterHandler(HandlerA);
  YErrReportError(0x85100001, "h.cpp", 1, "x", 1, 1);
  YErrReportError(0x85100001, "h.cpp", 1, "x", 1, 1);
  EXPECT_EQ(g_handlerCalls, (std::vector<std::string>{"A", "self", "A", "A", "A"}));
  g_handlerCalls.clear();
  YErrRemoveHandler(HandlerA);   // both nodes
  YErrReportError(0x85100001, "h.cpp", 1, "x", 1, 1);
  EXPECT_TRUE(g_handlerCalls.empty());
}

TEST_F(YErrReport, NestedAndMutedReportsReturnZero) {
  g_nestedResult = 7;
  YErrRegisterHandler(HandlerNested);
  EXPECT_EQ(YErrReportError(0x85100001, "outer", 1, "outer", 1, 1), 1);
  YErrRemoveHandler(HandlerNested);
  EXPECT_EQ(g_nestedResult, 0);
  EXPECT_EQ(g_dialog.count, 1);

  ReportCapture capture(1);
  YErrMuteReports(1);
  // Not recoverable, yet it returns 0 instead of ending the process: muting wins over that flag.
  EXPECT_EQ(YErrReportError(0x85100001, "m.cpp", 1, "muted", 0, 1), 0);
  YErrMuteReports(0);
  EXPECT_TRUE(capture.Reports().empty());
  EXPECT_FALSE(YErrIsReporting());
}

// Handshake between two threads: the dialog sets the first when it is open, the test sets the
// second to let it close. They are atomic because each side spins on what the other sets.
std::atomic<int> g_dialogOpen;
std::atomic<int> g_dialogRelease;

YERRANSWER BlockingDialog(const YERRDIALOG*) {
  g_dialogOpen = 1;
  while (!g_dialogRelease)
    std::this_thread::yield();
  return YERR_ANSWER_CANCEL;
}

TEST_F(YErrReport, ReportWhileDialogOpenReturnsZero) {
  g_dialogOpen = g_dialogRelease = 0;
  YErrSetDialogHook(BlockingDialog);
  int first = -1;
  std::thread t([&] { first = YErrReportError(0x85100001, "t.cpp", 1, "first", 1, 1); });
  // The second report must start while the first is inside its dialog. Without this wait it could
  // win the race, block in the dialog itself and never get to setting g_dialogRelease.
  while (!g_dialogOpen)
    std::this_thread::yield();
  EXPECT_EQ(YErrReportError(0x85100001, "t.cpp", 2, "second", 1, 1), 0);
  g_dialogRelease = 1;
  t.join();
  EXPECT_EQ(first, 1);
}

// ---- message composition ---------------------------------------------------------------------
TEST_F(YErrReport, FullMessageOfAnAssertion) {
  YErrReportError(YERR_ASSERTION, "a.cpp", 12, nullptr, 0, 1);
  std::string expected = "This application has encountered a critical error:\n\nERROR #0 (0x85100000)\n"
                         "Program:\t" + ProgramPath() + "\nFile:\ta.cpp\nLine:\t12\nExpr:\t\n\n" +
                         s_questionRows[2].appended;
  EXPECT_EQ(g_dialog.text, expected);
  EXPECT_EQ(g_debugOut, "a.cpp(12) : error 0: ERROR #0 (0x85100000)\n");
}

struct MessageRow {
  uint32_t    code;
  const char* name;
  int         lineOrKind;
  const char* text;
  const char* part;        // expected somewhere in the message
  const char* debugLine;   // expected debugger line, or null
};

// The number after # is the low part of the code: 0x84 is 132 and 0x81 is 129. A mangled C++ name
// given as a type or handle is shown demangled with the mangled form in parentheses, N3foo3BarE as
// foo::Bar, but given as a file it stays as it is. The debugger line has the line number only when
// it is above 0: 9 gives f.cpp(9), while 0 and -7 give the name alone.
const MessageRow s_messageRows[] = {
  {YERR_FATAL, "x.cpp", 0, "dest", "critical error:\n\nERROR #132 (0x85100084)\nProgram:\t", "x.cpp : error 132: ERROR #132 (0x85100084)\n"},
  {YERR_FATAL, "x.cpp", 0, "dest", "File:\tx.cpp\nLine:\t0\n\ndest\n\n", nullptr},
  {YERR_FATAL, "", 0, "no name", "\nProgram:\t", nullptr},
  {0x85100081, "YMemFree()", YERR_KIND_FUNCTION, nullptr, "Function:\tYMemFree()\n\n\n\n", "YMemFree() : error 129: ERROR #129 (0x85100081)\n"},
  {YERR_INDEX, "CWidget", YERR_KIND_TYPE, "i", "Object:\tCWidget\n", nullptr},
  {YERR_INDEX, "N3foo3BarE", YERR_KIND_TYPE, "i", "Object:\tfoo::Bar (N3foo3BarE)\n", "foo::Bar (N3foo3BarE) : error 128:"},
  {YERR_HANDLELEAK, "7CHandle", YERR_KIND_HANDLE, nullptr, "Handle:\tCHandle (7CHandle)\n", nullptr},
  {YERR_INDEX, "N3foo3BarE", YERR_KIND_FILE, "i", "File:\tN3foo3BarE\n\ni\n", nullptr},
  {YERR_FILE, "Data\\misc.DPK", YERR_KIND_FILE, "bad", "File:\tData\\misc.DPK\n\nbad\n\n", nullptr},
  {0xC0000005, "ACCESS_VIOLATION", YERR_KIND_EXCEPTION, "", "Exception:\tACCESS_VIOLATION\n", nullptr},
  {YERR_FILE_NOT_FOUND, "f.cpp", 9, "", "critical error:\n\nNo such file or directory\n", "f.cpp(9) : error 2: No such file or directory\n"},
  {0x85100001, "f.cpp", -7, "", "File:\tf.cpp\nLine:\t-7\n", "f.cpp : error 1:"},
};

TEST_F(YErrReport, MessageTable) {
  for (const MessageRow& row : s_messageRows) {
    SCOPED_TRACE(row.part);
    g_debugOut.clear();
    YErrReportError(row.code, row.name, row.lineOrKind, row.text, 1, 1);
    EXPECT_NE(g_dialog.text.find(row.part), std::string::npos) << g_dialog.text;
    if (row.debugLine) {
      EXPECT_EQ(g_debugOut.rfind(row.debugLine, 0), 0u) << g_debugOut;
    }
  }
  // An empty name drops the File line altogether, which the table cannot express because it only
  // looks for texts that are present.
  YErrReportError(YERR_FATAL, "", 0, "no name", 1, 1);
  EXPECT_EQ(g_dialog.text.find("File:"), std::string::npos);
}

TEST_F(YErrReport, MessageIsBounded) {
  // Name and text alone are 10000 characters, so the message has to be cut, and it fills its limit
  // of 2047 exactly. The debugger line only has to stay within the same bound.
  std::string huge(5000, 'x');
  EXPECT_EQ(YErrReportError(0x85100001, huge.c_str(), 1, huge.c_str(), 1, 1), 1);
  EXPECT_EQ(g_dialog.text.size(), 2047u);
  EXPECT_LE(g_debugOut.size(), 2047u);
}

// ---- fatal errors and calling helpers --------------------------------------------------------
int PrintingHandler(uint32_t code, const char*, const char* name, int line, const char* text) {
  fprintf(stderr, "seen 0x%08X [%s] %d [%s]\n", code, name, line, text);
  return 1;
}

void FatalWithLocation() {
  YErrSetFatalLocation("y.cpp", 77);
  YErrFatal("dest");
}

void FatalFromOtherThread() {
  YErrSetFatalLocation("y.cpp", 77);
  std::thread t([] { YErrFatal("%s", "source"); });
  t.join();
}

void ParamCheck(const char* p) { YPARAMCHECK(p, "string"); }
// The function with the check must stay on the line right after this one, with nothing put in
// between, or the constant names the wrong line.
constexpr int PARAMCHECK_LINE = __LINE__ + 1;   // the fatal check's report names this line
void ParamCheckPercent(int* calls) { YPARAMCHECK(++*calls > 1, "100% of %s"); }

TEST_F(YErrReport, FatalEndsWithExitCodeOne) {
  YErrRegisterHandler(PrintingHandler);
  g_answer = YERR_ANSWER_YES;   // even a breaking answer does not return from YErrFatal
  EXPECT_EXIT(FatalWithLocation(), testing::ExitedWithCode(1), "seen 0x85100084 \\[y.cpp\\] 77 \\[dest\\]");
  EXPECT_EXIT(FatalFromOtherThread(), testing::ExitedWithCode(1), "seen 0x85100084 \\[\\] 0 \\[source\\]");
  EXPECT_EXIT(ParamCheck(nullptr), testing::ExitedWithCode(1), "seen 0x85100084 \\[.*YErrTest.cpp\\] [0-9]+ \\[string\\]");
  // The text is reported as it stands (not as a format), at the check's own line, after one
  // evaluation of the condition; a check that holds reports nothing.
  int calls = 0;
  std::string expected = "seen 0x85100084 \\[.*YErrTest.cpp\\] " + std::to_string(PARAMCHECK_LINE) + " \\[100% of %s\\]";
  EXPECT_EXIT(ParamCheckPercent(&calls), testing::ExitedWithCode(1), expected);
  // Starting from 1, a single increment makes 2 > 1 true, and calls == 2 afterwards shows one
  // evaluation. The child above changed only its own copy.
  calls = 1;
  ParamCheckPercent(&calls);
  EXPECT_EQ(calls, 2);
  YErrMuteReports(1);   // a muted fatal report still ends the process
  EXPECT_EXIT(FatalWithLocation(), testing::ExitedWithCode(1), "");
  YErrMuteReports(0);
  YErrRemoveHandler(PrintingHandler);
}

TEST_F(YErrReport, IndexAndAssertHelpers) {
  ReportCapture capture(1);   // the dialog answers "break", so the assertion returns
  EXPECT_EQ(YREPORTINDEX("CWidget", 5, 3), 1);
  int x = 0;
  YASSERT(x == 1);
  ASSERT_EQ(capture.Reports().size(), 2u);
  EXPECT_EQ(capture.Reports()[0].code, YERR_INDEX);
  EXPECT_EQ(capture.Reports()[0].lineOrKind, YERR_KIND_TYPE);
  EXPECT_EQ(capture.Reports()[0].text, "index (0x00000005), array size (0x00000003)");
  EXPECT_EQ(capture.Reports()[1].code, YERR_ASSERTION);
  EXPECT_EQ(capture.Reports()[1].text, "x == 1");
  EXPECT_NE(capture.Reports()[1].name.find("YErrTest.cpp"), std::string::npos);
}

// The assertion with its own text yields whether the condition held, evaluates it once and
// reports the text, not the expression, at the line that asserts.
TEST_F(YErrReport, AssertTextYieldsWhetherItHeld) {
  ReportCapture capture(1);
  int  calls = 0;
  // The first call makes calls 1 and holds; the second makes it 2 and fails, so a final 2 also
  // proves that neither was evaluated twice.
  bool held  = YASSERTTEXT(++calls == 1, "first call");
  EXPECT_TRUE(held);
  EXPECT_TRUE(capture.Reports().empty());
  // Must stand directly above the assertion whose line it names.
  const int line = __LINE__ + 1;
  held = YASSERTTEXT(++calls == 1, "first call");
  EXPECT_FALSE(held);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(capture.Reports().size(), 1u);
  EXPECT_EQ(capture.Reports()[0].code, YERR_ASSERTION);
  EXPECT_EQ(capture.Reports()[0].text, "first call");
  EXPECT_EQ(capture.Reports()[0].lineOrKind, line);
  EXPECT_NE(capture.Reports()[0].name.find("YErrTest.cpp"), std::string::npos);
}

// ---- error log -------------------------------------------------------------------------------
int TestLogText(char* buffer, size_t size) {
  // The callback gets a buffer of 5200 characters holding an empty string. Its text mixes a bare
  // \n, a \r\n and a last line without an end, three cases that must all come out as \r\n in the
  // log.
  EXPECT_EQ(size, 5200u);
  EXPECT_EQ(buffer[0], 0);
  strcpy(buffer, "cb line1\nline2\r\nend");
  return 1;
}

// The date and time take 19 characters, then come a space, the kind and four for .txt: Error gives
// 29. The length check is needed because sscanf's count of 7 says nothing about what follows the
// kind.
bool IsLogName(const std::string& name, const char* kind) {
  int y, mo, d, h, mi, s;
  char k[16];
  return sscanf(name.c_str(), "%4d-%2d-%2d %2d.%2d.%2d %15[A-Za-z].txt", &y, &mo, &d, &h, &mi, &s, k) == 7 &&
         name.size() == 19 + 1 + strlen(kind) + 4 && std::string(k) == kind;
}

bool OnlyCrlf(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
      return false;
  return true;
}

TEST_F(YErrReport, ErrorLogFile) {
  YErrSetLogTextCallback(TestLogText);
  YErrReportError(YERR_ASSERTION, "a.cpp", 12, "p != 0", 0, 1);
  std::vector<std::string> names = ListDir(ErrorsDir());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsLogName(names[0], "Error")) << names[0];
  EXPECT_EQ(LogPath(), ErrorsDir() + "/" + names[0]);

  std::string log = ReadFile(LogPath());
  EXPECT_TRUE(OnlyCrlf(log));
  // The log starts with an empty line, has the message without the question that the dialog
  // appends, and then the callback's text.
  std::string expected = "\r\nThis application has encountered a critical error:\r\n\r\nERROR #0 (0x85100000)\r\n"
                         "Program:\t" + ProgramPath() + "\r\nFile:\ta.cpp\r\nLine:\t12\r\nExpr:\tp != 0\r\n\r\n"
                         "cb line1\r\nline2\r\nend\r\n";
  EXPECT_EQ(log, expected);
}

// The log's conversion, written plainly.
std::string Crlf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      out += '\r';
    out += text[i];
  }
  // A text without a final line end gets one, so an empty text becomes a single \r\n.
  if (out.empty() || out.back() != '\n')
    out += "\r\n";
  return out;
}

int LongLogText(char* buffer, size_t) {
  memset(buffer, 'y', 511);   // ends one short of the writer's chunk, without a line end
  return 1;
}

TEST_F(YErrReport, LongTextsConvertedAcrossChunks) {
  YErrSetLogTextCallback(LongLogText);
  std::string text;
  // Each piece is 4 characters long, 1200 in all, which spans several chunks; every seventh piece
  // already has \r\n and must not gain a second \r.
  for (int i = 0; i < 300; ++i)
    text += i % 7 ? "abc\n" : "ab\r\n";
  YErrReportError(0x85100001, "a.cpp", 1, text.c_str(), 1, 1);
  std::string message = g_dialog.text.substr(0, g_dialog.text.size() - strlen(s_questionRows[3].appended));
  EXPECT_EQ(ReadFile(LogPath()), "\r\n" + Crlf(message) + std::string(511, 'y') + "\r\n");
}

// Goes up on acquire and down on release, so 0 after a report means that the two are balanced.
int g_writerCalls;
std::string g_minidumpPath;
int  WriterAcquire() { ++g_writerCalls; return 1; }
void WriterRelease() { --g_writerCalls; }
void WriterHeader(int fd, const char* title, const void* exception) {
  dprintf(fd, "HEADER %s %s\r\n", title, exception ? "crash" : "error");
}
void WriterDump(int fd, const void*) { dprintf(fd, "DUMP\r\n"); }
int  WriterMinidump(const char* path, const char*, const void*) { g_minidumpPath = path; return 1; }

TEST_F(YErrReport, CrashWriterSectionsAndCrashKind) {
  YERRCRASHWRITER writer = {WriterAcquire, WriterRelease, WriterHeader, WriterDump, WriterMinidump};
  YErrSetCrashWriter(&writer);
  YErrSetLogTitle("Title of the log");
  int record = 0;
  YErrSetPendingException(&record);
  g_minidumpPath.clear();
  YErrReportError(0xC0000005, "ACCESS_VIOLATION", YERR_KIND_EXCEPTION, "", 1, 1);
  EXPECT_EQ(g_writerCalls, 0);
  // The report has used up the pending exception, so the next one below is an ordinary error
  // again.
  EXPECT_EQ(YErrTakePendingException(), nullptr);
  std::string path = LogPath();
  ASSERT_TRUE(IsLogName(std::filesystem::path(path).filename().string(), "Crash")) << path;
  std::string log = ReadFile(path);
  EXPECT_EQ(log.rfind("HEADER Title of the log crash\r\n\r\nThis application", 0), 0u) << log;
  EXPECT_TRUE(EndsWith(log, "\r\nDUMP\r\n")) << log;
  // The dump shares the log's name: the last three characters, txt, become dmp.
  EXPECT_EQ(g_minidumpPath, path.substr(0, path.size() - 3) + "dmp");

  g_minidumpPath.clear();
  YErrSetNoMinidumps(1);
  YErrReportError(0x85100001, "a.cpp", 1, "", 1, 1);
  EXPECT_TRUE(g_minidumpPath.empty());
  EXPECT_EQ(ReadFile(LogPath()).rfind("HEADER Title of the log error\r\n", 0), 0u);
  // TearDown does not reset the title, so it is cleared here.
  YErrSetLogTitle("");
}

TEST_F(YErrReport, SameSecondWritesSameFile) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    // The log name has a resolution of one second. If the clock reads the same before and after,
    // both reports fell into one second and the second log must have replaced the first; otherwise
    // the pair is repeated, up to 10 attempts.
    time_t before = time(nullptr);
    YErrReportError(0x85100001, "a.cpp", 1, "first report", 1, 1);
    std::string first = LogPath();
    YErrReportError(0x85100001, "a.cpp", 1, "second report", 1, 1);
    if (time(nullptr) != before)
      continue;   // crossed a second: try again
    EXPECT_EQ(LogPath(), first);
    std::string log = ReadFile(first);
    EXPECT_EQ(log.find("first report"), std::string::npos);
    EXPECT_NE(log.find("second report"), std::string::npos);
    return;
  }
  ADD_FAILURE() << "never managed two reports within one second";
}

TEST_F(YErrReport, NoLogsOptionKeepsOldPath) {
  YErrReportError(0x85100001, "a.cpp", 1, "logged", 1, 1);
  std::string old = LogPath();
  ASSERT_FALSE(old.empty());
  // With the file gone, an empty directory proves that the report made with logs off wrote
  // nothing; the path of the earlier log is still given out.
  std::filesystem::remove(old);
  YErrSetNoLogs(1);
  YErrReportError(0x85100001, "a.cpp", 1, "not logged", 1, 1);
  EXPECT_TRUE(ListDir(ErrorsDir()).empty());
  EXPECT_EQ(LogPath(), old);
}

int g_reportLogSeen;
int ReportLogHandler(uint32_t, const char*, const char*, int, const char*) {
  char path[260];
  g_reportLogSeen = YErrGetReportLogPath(path, sizeof path);
  return 1;
}

// While a report runs, YErrGetReportLogPath succeeds only if that report wrote a log. With logs
// off it gives 0 even though an earlier log exists, unlike YErrGetLogPath, which keeps the old
// path.
TEST_F(YErrReport, ReportLogPathOnlyForThisReport) {
  YErrRegisterHandler(ReportLogHandler);
  YErrReportError(0x85100001, "a.cpp", 1, "logged", 1, 1);
  EXPECT_EQ(g_reportLogSeen, 1);
  YErrSetNoLogs(1);
  YErrReportError(0x85100001, "a.cpp", 1, "not logged", 1, 1);
  EXPECT_EQ(g_reportLogSeen, 0);
  YErrRemoveHandler(ReportLogHandler);
  char path[260];
  EXPECT_EQ(YErrGetReportLogPath(path, sizeof path), 0);   // no report in progress
}

TEST_F(YErrReport, ErrorsFolderFallsBackToProgramDir) {
  // A plain file named Errors keeps the folder from being created, so the log goes to the program
  // directory itself.
  std::ofstream(m_dir.File("Errors")) << "a file in the way";
  YErrReportError(0x85100001, "a.cpp", 1, "fallback", 1, 1);
  std::string path = LogPath();
  EXPECT_EQ(std::filesystem::path(path).parent_path().string(), m_dir.Path());
  EXPECT_NE(ReadFile(path).find("fallback"), std::string::npos);
}

// Runs only in the death test's child, because destroying the library would affect the tests that
// follow. Exit code 0 means exactly one file in the folder, 3 anything else; _exit skips exit
// handlers and static destructors.
void ReportAfterDestroy(const std::string& dir) {
  YLibDestroy();
  YErrReportError(0x85100001, "a.cpp", 1, "after destroy", 1, 1);
  _exit(ListDir(dir).size() == 1 ? 0 : 3);
}

TEST_F(YErrReport, ReportAfterLibDestroyWritesLog) {
  EXPECT_EXIT(ReportAfterDestroy(ErrorsDir()), testing::ExitedWithCode(0), "");
}

// ---- last error, texts, threads, debugger output ---------------------------------------------
TEST(YErr, LastErrorIsPerThread) {
  EXPECT_EQ(YErrSetLastError(YERR_ACCESS_DENIED), 0);
  EXPECT_EQ(errno, EACCES);
  uint32_t seen = 1;
  std::thread t([&] {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    seen = YErrGetLastError();
  });
  t.join();
  EXPECT_EQ(seen, YERR_INVALID_PARAMETER);
  EXPECT_EQ(YErrGetLastError(), YERR_ACCESS_DENIED);
}

TEST(YErr, ErrorTexts) {
  char text[256];
  EXPECT_EQ(YErrGetErrorText(YERR_FILE_NOT_FOUND, text, sizeof text), 1);
  EXPECT_STREQ(text, "No such file or directory");
  EXPECT_EQ(YErrGetErrorText(YERR_FATAL, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(YErrGetErrorText(0x12345678, text, sizeof text), 0);

  EXPECT_EQ(YErrFromErrno(ENOENT), YERR_FILE_NOT_FOUND);
  EXPECT_EQ(YErrFromErrno(ENOMEM), YERR_NOT_ENOUGH_MEMORY);
  uint32_t other = YErrFromErrno(EDOM);   // no system number of its own
  EXPECT_EQ(YErrGetErrorText(other, text, sizeof text), 1);
  EXPECT_STREQ(text, strerror(EDOM));
  // A buffer of 3 holds two characters and the terminator; a cut text still counts as found.
  EXPECT_EQ(YErrGetErrorText(YERR_FILE_NOT_FOUND, text, 3), 1);
  EXPECT_STREQ(text, "No");

}

// A child process, so that the sources it registers and the module's destruction (which drops
// every handler, the tests' report capture among them) stay out of the other tests.
TEST(YErr, ErrorSourcesAndDestruction) {
  EXPECT_EXIT(
      {
        char text[256];
        // A facility with a source of its own has no text: the program's modules carry none.
        int ok = YErrRegisterErrorSource(0x000, "module") == 1 &&
                 YErrGetErrorText(YERR_FILE_NOT_FOUND, text, sizeof text) == 0;
        YErrDestroy();   // drops the sources; the next use registers the program's own again
        ok = ok && YErrGetErrorText(YERR_FILE_NOT_FOUND, text, sizeof text) == 1;
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  char text[256];
  EXPECT_EQ(YErrGetErrorText(YERR_FILE_NOT_FOUND, text, sizeof text), 1);
}

TEST(YErr, ThreadRegistry) {
  YERRTHREAD threads[YERR_MAX_THREADS];
  int before = YErrGetThreads(threads, YERR_MAX_THREADS);
  EXPECT_GE(before, 1);   // the main thread, registered by YLibInitialize
  // Registers more threads than the table holds; those that no longer fit are dropped and the
  // count stays at YERR_MAX_THREADS.
  for (uint32_t id = 1000000; id < 1000000 + 70; ++id)
    YErrRegisterThread(id, id);
  YErrRegisterThread(5, 1000000);   // known id
  EXPECT_EQ(YErrGetThreads(threads, YERR_MAX_THREADS), YERR_MAX_THREADS);
  // The id alone finds the entry; it was registered with another handle than 0.
  YErrUnregisterThread(0, 1000000);
  int n = YErrGetThreads(threads, YERR_MAX_THREADS);
  EXPECT_EQ(n, YERR_MAX_THREADS - 1);
  for (int i = 0; i < n; ++i)
    EXPECT_NE(threads[i].threadId, 1000000u);
  // Covers ids that were dropped or already removed, which must have no effect, and leaves the
  // registry as the test found it.
  for (uint32_t id = 1000000; id < 1000000 + 70; ++id)
    YErrUnregisterThread(0, id);
  EXPECT_EQ(YErrGetThreads(threads, YERR_MAX_THREADS), before);
}

TEST(YErr, DebugPrintfCutsAt255) {
  YDebugSetOutputHook(TestDebugOut);
  g_debugOut.clear();
  std::string long_(400, 'z');
  YDebugPrintf("%s", long_.c_str());
  YDebugSetOutputHook(nullptr);
  EXPECT_EQ(g_debugOut, std::string(255, 'z'));
}

// "Debug Memory" is read once, at the first leaked handle: each case runs in a child whose
// settings store holds the value first.
TEST(YErr, LeakedHandleFollowsDebugMemory) {
  struct Case { uint32_t debugMemory; size_t reports; };
  // With 0 the leak goes unreported; with 1 there is one report, whose name joins type and detail
  // as "CHandle (detail)". The child checks this and answers through its exit code.
  for (Case c : {Case{0, 0}, Case{1, 1}}) {
    EXPECT_EXIT(
        {
          YRegSaveValue("Internal", "Debug Memory", 0, c.debugMemory);
          ReportCapture capture(0);
          YErrReportLeakedHandle("CHandle", "detail");
          const auto& r = capture.Reports();
          bool ok = r.size() == c.reports &&
                    (r.empty() || (r[0].code == YERR_HANDLELEAK && r[0].name == "CHandle (detail)" &&
                                   r[0].lineOrKind == YERR_KIND_HANDLE));
          _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "Debug Memory " << c.debugMemory;
  }
}

}  // namespace
