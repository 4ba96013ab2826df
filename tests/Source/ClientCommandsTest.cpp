// The client's own variables and commands: system-message settings, graphics toggles, reports.
#include "Console/ConsoleFixture.h"

#include "Client/ClientCommands.h"
#include "Game/ValidateName.h"
#include "Services/SysMessage.h"
#include "Standins/Standins.h"
#include "gx/Test/CGxDeviceTest.h"

#include <algorithm>
#include <string>

namespace {

// The journal callback below captures nothing and gets a null user pointer, so it can reach this
// list only because the list has static storage. It outlives each test, which is why the fixture
// empties it before hooking up the journal.
std::vector<std::string> g_standinCalls;

// Sets up system messages and a test graphics device around each test, but leaves
// ClientRegisterCommands to the test, since registration itself prints lines and applies defaults
// that some tests look at. The device member is built before the constructor's body runs and goes
// after the destructor's body, so it is there for the whole life of the commands.
class ClientCommandsTest : public ConsoleTest {
protected:
  ClientCommandsTest() {
    SysMessageInitialize();
    g_standinCalls.clear();
    StandinsSetJournal([](const char* call, void*) { g_standinCalls.push_back(call); }, nullptr);
  }
  ~ClientCommandsTest() override {
    // The commands go first, while the system messages and the device they work on still exist.
    ClientUnregisterCommands();
    StandinsSetJournal(nullptr, nullptr);
    SysMessageDestroy();
  }
  CGxTestDeviceScope device;
};

TEST_F(ClientCommandsTest, ErrorsAtItsDefaultSwitchesMessagesOffFirst) {
  // Starting from 0 means that the 1 expected at the end can only come from registration.
  ValidateNameSetProfanityFilter(0);
  ClientRegisterCommands();
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines[0].text, "Error display disabled");
  EXPECT_EQ(out.lines[0].colorClass, CONSOLE_COLOR_DEFAULT);
  EXPECT_FALSE(SysMessageGetEnabled());
  EXPECT_STREQ(CVarLookup("realmAddress")->m_stringValue, "127.0.0.1");
  EXPECT_EQ(ValidateNameProfanityFilter(), 1) << "the variable's default sets the filter's switch";
}

TEST_F(ClientCommandsTest, ErrorFilterWords) {
  ClientRegisterCommands();
  // Each accepted line replaces the whole mask. "except" inverts the result wherever it stands, so
  // "except all" gives 0, and words match in either case. The message lists names in a fixed order
  // with a blank after each.
  struct Row {
    const char* line;
    uint32_t    mask;
    const char* message;
  } const rows[] = {
    {"ErrorFilter \"all except objects\"", 0xFFFFFFFFu & ~SYSMSG_OBJECTS,
     "Now filtering: general world ui animation models "},
    {"ErrorFilter \"except all\"", 0, "Now filtering: "},
    {"ErrorFilter \"world UI\"", SYSMSG_WORLD | SYSMSG_UI, "Now filtering: world ui "},
    {"ErrorFilter all", 0xFFFFFFFFu, "Now filtering: all messages"},
  };
  for (const Row& row : rows) {
    // Registration and the previous row have printed too, and the comparison is with the complete
    // output.
    out.Clear();
    Run(row.line);
    EXPECT_EQ(SysMessageGetCategoryMask(), row.mask) << row.line;
    EXPECT_EQ(out.Texts(), (std::vector<std::string>{row.message})) << row.line;
  }
  // The mask is set past the variable, which still holds "all" from the last row. A refusal that
  // reapplied the variable would therefore show up as a changed mask. One unknown word refuses the
  // line as a whole, so the valid "general" has no effect either.
  SysMessageSetCategoryMask(SYSMSG_UI);
  out.Clear();
  Run("ErrorFilter \"general gen\"");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Unknown filter gen",
                                                   "Filters: general world ui animation models objects all",
                                                   "         use \"except\" to invert mask",
                                                   "         i.e.: all except objects"}));
  EXPECT_EQ(SysMessageGetCategoryMask(), SYSMSG_UI) << "refused: the filter stays";
  EXPECT_STREQ(CVarLookup("ErrorFilter")->m_stringValue, "all");
}

TEST_F(ClientCommandsTest, SeverityLevelsAndTheirRangeText) {
  ClientRegisterCommands();
  out.Clear();
  Run("ErrorLevelMin 4");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"4 is not valid, valid values are 0 - 3"}));
  EXPECT_STREQ(CVarLookup("ErrorLevelMin")->m_stringValue, "1");
  struct Row {
    int         min, max;
    const char* text;
  } const rows[] = {
    {0, 3, "Displaying all system messages"},
    {1, 1, "Displaying only warnings"},
    {0, 2, "Displaying informational messages through errors"},
    {2, 3, "Displaying errors through fatal errors"},
  };
  // 0 and 3 together count as everything, equal ends give "only", and other pairs name both ends:
  // 0 and 2 become informational messages through errors.
  for (const Row& row : rows) {
    char text[80];
    ClientSeverityRangeText(row.min, row.max, text, sizeof text);
    EXPECT_STREQ(text, row.text);
  }
  out.Clear();
  Run("ErrorLevelMin 0");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Displaying all system messages"}));
  EXPECT_EQ(SysMessageGetMinSeverity(), 0);
}

TEST_F(ClientCommandsTest, TogglesPrintTheNewState) {
  ClientRegisterCommands();
  // The starting state is read, not assumed: two toggles must lead back to it, and it decides
  // which text comes first. The second line's lower case shows that command names ignore case.
  uint32_t first = GxMasterEnable(GxMasterEnable_DepthTest);
  out.Clear();
  Run("DepthTest");
  Run("depthtest");
  EXPECT_EQ(GxMasterEnable(GxMasterEnable_DepthTest), first);
  EXPECT_EQ(out.Texts(), first ? (std::vector<std::string>{"Depth Testing disabled", "Depth Testing enabled"})
                               : (std::vector<std::string>{"Depth Testing enabled", "Depth Testing disabled"}));
  out.Clear();
  // With an argument the command sets the state instead of flipping it.
  Run("light 0");
  Run("fog 1");
  EXPECT_EQ(GxMasterEnable(GxMasterEnable_Lighting), 0u);
  EXPECT_NE(GxMasterEnable(GxMasterEnable_Fog), 0u);
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Lighting disabled", "Fog enabled"}));
}

TEST_F(ClientCommandsTest, ReportsWithoutAConnectionFail) {
  ClientRegisterCommands();
  out.Clear();
  Run("Bug");
  Run("suggestion more light");
  // Without a connection to the server nothing is sent.
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Bug submission failed", "suggestion submission failed"}));
  // The fixture's destructor calls this again, so unregistering has to bear being done twice.
  ClientUnregisterCommands();
  EXPECT_EQ(ConsoleCommandFind("Bug"), nullptr);
  EXPECT_NE(CVarLookup("Errors"), nullptr) << "the variables stay";
}

}  // namespace
