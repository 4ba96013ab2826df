// Script errors as a person sees them: the shipped compat.lua's _ERRORMESSAGE hands each error
// to the client, which writes it to the console and to the interface's log with its position.
#include "Console/ScriptErrors.h"

#include "Base/Status.h"
#include "FrameScript/FrameScript.h"
#include "Source/ConsoleCapture.h"
#include "TestSupport.h"
#include "YFile2.h"
#include "YLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The compat.lua that the client ships, from this source tree.
std::string ShippedCompat() {
  return ReadFile(std::string(TestSourceDir()) + "/data/Interface/FrameXML/compat.lua");
}

// The log's lines without their time stamps.
std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream       in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    size_t text = line.find("  ");
    lines.push_back(text == std::string::npos ? line : line.substr(text + 2));
  }
  return lines;
}

int RaiseBadArgument(lua_State* L) { return luaL_argerror(L, 1, "number expected"); }
// Errors raised without Lua's position: a bare text and a value that is no text.
int RaiseBare(lua_State* L) {
  lua_pushstring(L, "the device is gone");
  return lua_error(L);
}
int RaiseTable(lua_State* L) {
  lua_newtable(L);
  return lua_error(L);
}

class ScriptErrorsTest : public testing::Test {
protected:
  void SetUp() override {
    std::string compat = ShippedCompat();
    ASSERT_FALSE(compat.empty());
    fs::create_directories(m_dir.File("Interface/FrameXML"));
    std::ofstream(m_dir.File("Interface/FrameXML/compat.lua"), std::ios::binary) << compat;
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    FrameScript_Initialize();
    ScriptErrorsRegisterFunction();
    FrameScript_RegisterFunction("NeedsNumber", RaiseBadArgument);
    FrameScript_RegisterFunction("RaiseBare", RaiseBare);
    FrameScript_RegisterFunction("RaiseTable", RaiseTable);
    m_log = m_dir.File("GlueXML.log");
    ASSERT_TRUE(ScriptErrorsOpenLog(m_log.c_str()));
  }
  void TearDown() override {
    ScriptErrorsCloseLog();
    FrameScript_Destroy();
    YFileRescanBaseDir();
  }
  std::vector<std::string> ConsoleLines() {
    std::vector<std::string> lines;
    for (const ConsoleCapture::Line& l : m_console.Lines()) {
      EXPECT_EQ(l.color, CONSOLE_COLOR_ERROR) << l.text;
      lines.push_back(l.text);
    }
    return lines;
  }

  TempDir        m_dir;
  std::string    m_log;
  ConsoleCapture m_console;
};

}  // namespace

TEST_F(ScriptErrorsTest, EachErrorReachesTheConsoleAndTheLogWithItsFileAndLine) {
  const char* chunk = "Interface\\GlueXML\\Login.xml:<Scripts>";
  struct Case {
    const char* text;
    const char* seen;
  } cases[] = {
      // Raised in script code: Lua's own position.
      {"a = 1\nb = 2\nMissing()\n",
       "[string \"Interface\\GlueXML\\Login.xml:<Scripts>\"]:3: attempt to call global 'Missing' (a nil value)"},
      // Refused by the compiler.
      {"a = 1\nif then\n", "[string \"Interface\\GlueXML\\Login.xml:<Scripts>\"]:2: unexpected symbol near 'then'"},
      // Refused by a native function through Lua.
      {"a = 1\nNeedsNumber('x')\n",
       "[string \"Interface\\GlueXML\\Login.xml:<Scripts>\"]:2: bad argument #1 to 'NeedsNumber' (number expected)"},
      // Raised by a native function without a position: the calling line's is added, with the
      // whole chunk name.
      {"a = 1\nb = 2\nRaiseBare()\n", "Interface\\GlueXML\\Login.xml:<Scripts>:3: the device is gone"},
      {"RaiseTable()\n", "Interface\\GlueXML\\Login.xml:<Scripts>:1: (script error without a message)"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(FrameScript_ExecuteString(c.text, chunk), 0) << c.text;
    expected.push_back(c.seen);
  }
  // A chunk name too long for Lua's messages is given whole where the failing chunk is known.
  const char* longChunk = "Interface\\GlueXML\\CharacterCreateCustomize.xml:<Scripts>";
  FrameScript_ExecuteString("a = 1\nMissing()\n", longChunk);
  expected.push_back(std::string("[string \"") + longChunk + "\"]:2: attempt to call global 'Missing' (a nil value)");
  EXPECT_EQ(ConsoleLines(), expected);
  EXPECT_EQ(LogLines(m_log), expected) << "each line is in the file at once";
}

TEST_F(ScriptErrorsTest, TheLoadMessagesGoToTheLogAndItsErrorsToTheConsole) {
  CStatus status;
  status.Append(1, "Unknown child node in Frame element: Bogus");
  status.Append(2, "Couldn't parse XML in Interface\\GlueXML\\Bad.xml: mismatched tag at line 3, column 5");
  ScriptErrorsWriteStatus(&status);
  EXPECT_EQ(LogLines(m_log), (std::vector<std::string>{
                                 "Couldn't parse XML in Interface\\GlueXML\\Bad.xml: mismatched tag at line 3, column 5",
                                 "Unknown child node in Frame element: Bogus"}));
  EXPECT_EQ(ConsoleLines(),
            std::vector<std::string>{"Couldn't parse XML in Interface\\GlueXML\\Bad.xml: mismatched tag at line 3, column 5"});

  // With the interface taken down, errors still reach the console; a reset state without the
  // function drops them quietly.
  ScriptErrorsCloseLog();
  m_console.Clear();
  FrameScript_ExecuteString("Gone()", "after");
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"[string \"after\"]:1: attempt to call global 'Gone' (a nil value)"});
  EXPECT_EQ(LogLines(m_log).size(), 2u);
  ScriptErrorsUnregisterFunction();
  m_console.Clear();
  EXPECT_EQ(FrameScript_ExecuteString("Gone()", "after"), 0);
  EXPECT_TRUE(ConsoleLines().empty());
}
