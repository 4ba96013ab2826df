/*
 * Checks the text the client adds to an error log and the handler that starts an outside reporter
 * program when an error is reported. The text tests call ClientErrorLogText directly and feed it a
 * made-up game state through hooks. The launcher tests go through YErrReportError, with a shell
 * script in the reporter's place that writes down the arguments it was given. The script runs as a
 * process of its own, so its output has to be waited for. Hooks and handlers stay in force until
 * taken out, so the tests undo what they install.
 */
#include "Client/Client.h"
#include "Client/ClientErrorReport.h"

#include "YErr.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Waits up to two seconds for a file that a child process writes.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    std::string text = ReadFile(path);
    // The closing newline marks the text as complete. After the last try the caller gets an empty
    // string.
    if (!text.empty() && text.back() == '\n')
      return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

// ---- log text --------------------------------------------------------------------------------
int g_valid;

// Reads a variable so that a test can change the answer while the hooks stay installed.
int         Valid() { return g_valid; }
const char* Zone() { return "Elwynn"; }
// Only two slots are filled; the log text must leave out those that answer 0. The player's GUID is
// short on purpose, to show it padded to 16 digits.
int FindObject(CLIENTERROROBJECTSLOT slot, CLIENTERROROBJECT* object) {
  if (slot == CLIENT_ERROR_LOCAL_PLAYER) {
    *object = {"Bob", 0xDEADBEEFull, 1.5f, 2.0f, -3.25f};
    return 1;
  }
  if (slot == CLIENT_ERROR_CURSOR_ITEM) {
    *object = {"Hearthstone", 0x4000000000000123ull, 0, 0, 0};
    return 1;
  }
  return 0;
}

TEST(ClientErrorLogText, BuildLineOnlyUntilObjectManager) {
  // The buffer must start as an empty string, because the function appends to what it finds there.
  // The same goes for each memset below.
  char buffer[5200] = {};
  EXPECT_EQ(ClientErrorLogText(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "QorBuild: 3368\r\n");

  CLIENTERRORSTATEHOOKS hooks = {Valid, Zone, FindObject};
  ClientSetErrorStateHooks(&hooks);
  // With hooks installed but the state not valid, neither zone nor objects may appear.
  g_valid = 0;
  memset(buffer, 0, sizeof buffer);
  ClientErrorLogText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "QorBuild: 3368\r\n");

  g_valid = 1;
  memset(buffer, 0, sizeof buffer);
  ClientErrorLogText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "QorBuild: 3368\r\nLocal Zone: Elwynn\r\n"
                       "Local Player: Bob, 00000000DEADBEEF, (1.5,2,-3.25)\r\n"
                       "Cursor Item: Hearthstone, 4000000000000123, (0,0,0)\r\n");

  // Ten bytes hold the nine characters of "QorBuild:" and the terminator. The text is cut there,
  // and the call still returns 1.
  char small[10];
  memset(small, 0, sizeof small);
  EXPECT_EQ(ClientErrorLogText(small, sizeof small), 1);
  EXPECT_STREQ(small, "QorBuild:");
  // The next test expects the build line alone, and with g_valid still 1 these hooks would add
  // more.
  ClientSetErrorStateHooks(nullptr);
}

TEST(ClientErrorLogText, AppendsToGivenText) {
  char buffer[64] = "before\r\n";
  ClientErrorLogText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "before\r\nQorBuild: 3368\r\n");
}

// ---- the reporter launcher -------------------------------------------------------------------
int g_dialogs;
YERRANSWER CountingDialog(const YERRDIALOG*) {
  ++g_dialogs;
  return YERR_ANSWER_OK;   // keeps running a recoverable report without a debugger
}
int NoDebugger() { return 0; }

// A stand-in for the external reporter: writes its argument count and first argument.
void WriteFakeReporter(const TempDir& dir) {
  std::string path = dir.File("QorErrorAE.exe");
  // The output is written under another name and then moved, so args.txt appears only when it is
  // complete. The stream is a temporary that closes at the end of the statement, before the script
  // can be started.
  std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.tmp\"\n"
                         "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n";
  // A newly written file isn't executable, and the launcher couldn't start it.
  chmod(path.c_str(), 0755);
}

// Replaces what an error report would otherwise need: the reporter by the script, the dialog by a
// counter and the debugger check by a fixed no.
class ClientLauncher : public testing::Test {
protected:
  void SetUp() override {
    g_dialogs = 0;
    WriteFakeReporter(m_dir);
    YErrSetProgramDirOverride(m_dir.Path().c_str());
    YErrSetDialogHook(CountingDialog);
    YErrSetDebuggerProbe(NoDebugger);
    YErrRegisterHandler(ClientErrorReportLauncher);
  }
  void TearDown() override {
    YErrRemoveHandler(ClientErrorReportLauncher);
    YErrSetDialogHook(nullptr);
    YErrSetDebuggerProbe(nullptr);
    // One test switches logs off, which would carry over to the tests after it.
    YErrSetNoLogs(0);
    YErrSetProgramDirOverride(nullptr);
  }
  TempDir m_dir;
};

TEST_F(ClientLauncher, StartsReporterWithLogPathAsOneArgument) {
  EXPECT_EQ(YErrReportError(0x85100001, "c.cpp", 5, "launch", 1, 1), 1);
  EXPECT_EQ(g_dialogs, 1);   // the launcher lets the dialog show
  char log[260];
  ASSERT_EQ(YErrGetLogPath(log, sizeof log), 1);
  // A path with blanks is the hard case: split at them, it would arrive as several arguments and
  // the script's count would not be 1.
  ASSERT_NE(strchr(log, ' '), nullptr);   // the name holds blanks
  EXPECT_EQ(WaitForFile(m_dir.File("args.txt")), std::string("1\n") + log + "\n");
}

TEST_F(ClientLauncher, NothingStartedWithoutLogOfThisReport) {
  // The first report leaves a log behind, so the second one must not start the reporter with that
  // older path.
  YErrReportError(0x85100001, "c.cpp", 5, "an earlier log", 1, 1);
  // Waiting here keeps the first reporter from writing its file after the removal below.
  ASSERT_FALSE(WaitForFile(m_dir.File("args.txt")).empty());
  std::filesystem::remove(m_dir.File("args.txt"));
  YErrSetNoLogs(1);
  EXPECT_EQ(YErrReportError(0x85100001, "c.cpp", 6, "no log", 1, 1), 1);
  EXPECT_EQ(g_dialogs, 2);
  // A file that must not appear can't be waited for, so a reporter started by mistake gets a fixed
  // time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("args.txt")));
}

TEST_F(ClientLauncher, MissingReporterStillReturnsOne) {
  std::filesystem::remove(m_dir.File("QorErrorAE.exe"));
  EXPECT_EQ(YErrReportError(0x85100001, "c.cpp", 5, "no reporter", 1, 1), 1);
  EXPECT_EQ(g_dialogs, 1);
}

// The client's main function installs the title, the log text and, with "SendErrorLogs"
// missing, the launcher.
void MainThenReport(const TempDir& dir) {
  // SetUp has registered the launcher already. Without this removal the test would pass even if
  // ClientMain didn't register it.
  YErrRemoveHandler(ClientErrorReportLauncher);
  ClientMain(0, nullptr);
  YErrReportError(0x85100001, "c.cpp", 7, "after main", 1, 1);
  std::string args = WaitForFile(dir.File("args.txt"));
  char log[260];
  bool ok = YErrGetLogPath(log, sizeof log) && args == std::string("1\n") + log + "\n" &&
            ReadFile(log).find("\r\nQorBuild: 3368\r\n") != std::string::npos;
  // Ends the child at once, without exit handlers or static destructors. The exit code is the only
  // result the parent sees.
  _exit(ok ? 0 : 4);
}

TEST_F(ClientLauncher, ClientMainSetsUpErrorReports) {
  // The call runs in a child process, so what ClientMain installs doesn't reach the other tests.
  // The empty pattern accepts whatever is printed to stderr.
  EXPECT_EXIT(MainThenReport(m_dir), testing::ExitedWithCode(0), "");
}

}  // namespace
