// The command registry, the executor with its history and recorder, scripts and help.
#include "ConsoleFixture.h"

#include <string>

namespace {

// Handler calls in the order they happen, one "command|arguments" entry per call. It is global
// because the handlers are plain functions without a context pointer, so the fixture has to empty
// it before each test.
std::vector<std::string> g_calls;

int Record(const char* command, const char* arguments) {
  g_calls.push_back(std::string(command) + "|" + arguments);
  return 1;
}

class ConsoleCommandTest : public ConsoleTest {
protected:
  ConsoleCommandTest() { g_calls.clear(); }
};

TEST_F(ConsoleCommandTest, UnknownWordRunsItsScriptOrReportsThePath) {
  ConsoleCommandRegister("probe", Record, CATEGORY_DEBUG, nullptr);
  // CRLF endings, an empty line, a line of blanks and a last line without a newline. Two calls are
  // expected, so the blank lines run nothing and no carriage return ends up in the arguments.
  base.Write("QTF/hello.qtf", "probe first\r\n\r\n  \nprobe second");
  Run("hello");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"probe|first", "probe|second"}));

  out.Clear();
  Run("nosuch extra");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0].text, "Unable to load file QTF\\nosuch.qtf");
  EXPECT_EQ(out.lines[0].colorClass, CONSOLE_COLOR_ERROR);

  // A script saved after the file layer listed the folder is still found.
  std::ofstream(base.Path("QTF/later.qtf")) << "probe late\n";
  // The stream above bypasses base.Write, whose rescan of the base directory would hide this case.
  Run("later");
  EXPECT_EQ(g_calls.back(), "probe|late");

  // The script lookup for unknown words depends on "run" being registered. Without it the same
  // word gives a different message that names no path.
  ConsoleCommandUnregister("run");
  out.Clear();
  Run("nosuch");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0].text, "Unknown command");
}

TEST_F(ConsoleCommandTest, NamesMatchWithoutCaseAndHaveAtMost31Characters) {
  EXPECT_TRUE(ConsoleCommandRegister("Probe", Record, CATEGORY_DEBUG, nullptr));
  EXPECT_FALSE(ConsoleCommandRegister("PROBE", Record, CATEGORY_DEBUG, nullptr));
  Run("pRoBe x");
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], "pRoBe|x") << "the handler gets the word as typed";

  // The two lengths sit on either side of the limit. The strings are static so that their
  // characters outlive the test body, because the fixture destroys the registry after the body's
  // locals are gone.
  static const std::string name31(31, 'n'), name32(32, 'n');
  EXPECT_TRUE(ConsoleCommandRegister(name31.c_str(), Record, CATEGORY_DEBUG, nullptr));
  EXPECT_FALSE(ConsoleCommandRegister(name32.c_str(), Record, CATEGORY_DEBUG, nullptr));
  // A longer word names no command, even one that its first 31 characters name.
  out.Clear();
  Run((name31 + "x").c_str());
  EXPECT_EQ(g_calls.size(), 1u);
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines[0].colorClass, CONSOLE_COLOR_ERROR);
}

TEST_F(ConsoleCommandTest, HistoryKeepsALineTypedTwiceInARowOnce) {
  ConsoleCommandRegister("probe", Record, CATEGORY_DEBUG, nullptr);
  for (const char* line : {"probe a", "probe a", "probe b", "probe a"})
    Run(line);
  // A history argument of 0 keeps the line out of the ring, so index 0 is still the last "probe
  // a". An index past the stored lines gives an empty string, not null.
  Run("probe hidden", 0);
  EXPECT_STREQ(ConsoleCommandHistory(0), "probe a");
  EXPECT_STREQ(ConsoleCommandHistory(1), "probe b");
  EXPECT_STREQ(ConsoleCommandHistory(2), "probe a");
  EXPECT_STREQ(ConsoleCommandHistory(3), "");
  EXPECT_EQ(ConsoleCommandHistoryDepth(), 32u);
  // The ring holds 32 lines of at most 79 characters.
  std::string longLine = "probe " + std::string(100, 'x');
  // With the long line added these make 41 lines for 32 places. Index 0 is the long line, index 1
  // is "probe 39" and index n is "probe" with 40 - n, so index 31 holds "probe 9".
  for (int i = 0; i < 40; ++i)
    Run(("probe " + std::to_string(i)).c_str());
  Run(longLine.c_str());
  EXPECT_EQ(std::string(ConsoleCommandHistory(0)), longLine.substr(0, 79));
  EXPECT_STREQ(ConsoleCommandHistory(31), "probe 9");
}

TEST_F(ConsoleCommandTest, RecorderStoresLinesAndEndWritesThem) {
  ConsoleCommandRegister("probe", Record, CATEGORY_DEBUG, nullptr);
  Run("new macro.qtf");
  EXPECT_EQ(ConsoleCommandRecordState(), (uint32_t)CONSOLE_RECORD_NEW);
  Run("probe one");
  Run("probe two");
  EXPECT_TRUE(g_calls.empty()) << "recorded lines are not executed";
  out.Clear();
  // The recorder has to recognise its end word, in either case, before it stores a line; otherwise
  // "END" would become the last line of the file.
  Run("END");
  EXPECT_EQ(ConsoleCommandRecordState(), (uint32_t)CONSOLE_RECORD_IDLE);
  EXPECT_EQ(base.Read("QTF/macro.qtf"), "probe one\nprobe two\n");
  ASSERT_TRUE(out.Find("File written successfully"));
  EXPECT_EQ(out.Find("File written successfully")->colorClass, CONSOLE_COLOR_ECHO);

  // The name without an extension reaches the same macro.qtf, and its two old lines must stay in
  // front of the new one.
  Run("append macro");
  EXPECT_EQ(ConsoleCommandRecordState(), (uint32_t)CONSOLE_RECORD_APPEND);
  Run("probe three");
  Run("end");
  EXPECT_EQ(base.Read("QTF/macro.qtf"), "probe one\nprobe two\nprobe three\n");
  // Nothing has been called up to here, so the three entries also show that appending, like
  // recording anew, did not execute its lines.
  Run("macro");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"probe|one", "probe|two", "probe|three"}));
}

TEST_F(ConsoleCommandTest, NewOnAnExistingFileAsksBeforeOverwriting) {
  base.Write("QTF/old.qtf", "ver\n");
  struct Row {
    const char* answer;
    uint32_t    state;
    const char* message;
    uint32_t    colorClass;
  } const rows[] = {
    {"Y", CONSOLE_RECORD_IDLE, "You must type 'y' to confirm overwrite. Process aborted!", CONSOLE_COLOR_ERROR},
    {"no", CONSOLE_RECORD_IDLE, "Canceled File Creation", CONSOLE_COLOR_ECHO},
    {"yes", CONSOLE_RECORD_NEW, "Begin Typing the commands", CONSOLE_COLOR_ECHO},
  };
  // The row order matters. The first two answers leave the recorder idle and the file in place, so
  // the next "new" asks again; "yes" comes last because the lines after the loop need the recorder
  // still open.
  for (const Row& row : rows) {
    out.Clear();
    Run("new old.qtf");
    ASSERT_TRUE(out.Find("File exists are you sure you want to Overwrite Y/N ?")) << row.answer;
    EXPECT_EQ(ConsoleCommandRecordState(), (uint32_t)CONSOLE_RECORD_ASKOVERWRITE);
    Run(row.answer);
    EXPECT_EQ(ConsoleCommandRecordState(), row.state) << row.answer;
    ASSERT_TRUE(out.Find(row.message)) << row.answer;
    EXPECT_EQ(out.Find(row.message)->colorClass, row.colorClass);
  }
  Run("help");
  Run("end");
  EXPECT_EQ(base.Read("QTF/old.qtf"), "help\n") << "the answer y overwrote the file";
}

TEST_F(ConsoleCommandTest, ScriptNamesStayInsideTheFolder) {
  // This file lies in the base directory, beside QTF and not in it, so "../x.qtf" names a file
  // that really exists and the refusal cannot come from a missing file.
  base.Write("x.qtf", "ver\n");
  struct Row {
    const char* line;
    const char* message;
  } const rows[] = {
    {"run ../x.qtf", "File Name cannot contain '\\' or '..'"},
    {"run sub\\x", "File Name cannot contain '\\' or '..'"},
    {"run x.txt", "File must have '.qtf' extension"},
    {"new ../x.qtf", "File Name cannot contain '\\' or '..'"},
    {"new x.txt", "Only '.qtf' extensions are allowed"},
    {"type ..", "File Name cannot contain '\\' or '..'"},
    {"run", "Invalid number of parameters"},
    {"end", "You must type 'new' 'filename' to begin creating an Exec file"},
  };
  for (const Row& row : rows) {
    out.Clear();
    Run(row.line);
    ASSERT_FALSE(out.lines.empty()) << row.line;
    EXPECT_EQ(out.lines[0].text, row.message) << row.line;
  }
  EXPECT_FALSE(out.Has("Qor [Release Assertions Enabled] Build 3368 (Dec 11 2003)"));
}

TEST_F(ConsoleCommandTest, AScriptRunningItselfStopsAtTheNestingLimit) {
  ConsoleCommandRegister("probe", Record, CATEGORY_DEBUG, nullptr);
  // The second line calls the script by its bare name, so each level runs "probe" once and then
  // opens the next level. The number of calls is therefore the nesting depth reached.
  base.Write("QTF/loop.qtf", "probe\nloop\n");
  Run("run loop verbose");
  EXPECT_EQ(g_calls.size(), (size_t)CONSOLE_SCRIPT_NESTING);
  size_t tooDeep = 0;
  // Counts the refusals. Exactly one is expected, from the innermost level; the outer levels must
  // return without reporting it again.
  for (const ConsoleLine& l : out.lines)
    tooDeep += l.text == "Script nesting too deep" && l.colorClass == CONSOLE_COLOR_ERROR;
  EXPECT_EQ(tooDeep, 1u);
  EXPECT_TRUE(out.Has("Executing ->probe"));
}

TEST_F(ConsoleCommandTest, AnOverlongScriptLineIsRefusedWhole) {
  ConsoleCommandRegister("probe", Record, CATEGORY_DEBUG, nullptr);
  // "probe " takes 6 characters, so the first line is exactly CONSOLE_SCRIPTLINE_CHARS long and
  // the second is one character longer.
  std::string fits = "probe " + std::string(CONSOLE_SCRIPTLINE_CHARS - 6, 'a');
  std::string over = "probe " + std::string(CONSOLE_SCRIPTLINE_CHARS - 5, 'b');
  base.Write("QTF/long.qtf", fits + "\n" + over + "\nprobe after\n");
  Run("long");
  ASSERT_EQ(g_calls.size(), 2u) << "no piece of the long line runs as a command of its own";
  // The sizes can be compared directly because the "|" in the recorded entry takes the place of
  // the space in the line.
  EXPECT_EQ(g_calls[0].size(), fits.size());
  EXPECT_EQ(g_calls[1], "probe|after");
}

TEST_F(ConsoleCommandTest, TypeAndDirQtfPrintFiles) {
  base.Write("QTF/show.qtf", "ver\r\nhelp\r\n");
  Run("type show");
  EXPECT_TRUE(out.Has("ver"));
  EXPECT_TRUE(out.Has("help"));
  out.Clear();
  Run("dirqtf");
  EXPECT_EQ(out.lines[0].text, "Unable to open qtfDir.txt");
  // The list is read from the base directory, not from QTF. Blanks and line breaks both separate
  // names, and each name is printed as a line of its own.
  base.Write("qtfdir.txt", "one.qtf two.qtf\r\nthree.qtf");
  out.Clear();
  Run("dirqtf");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"The qtf files are :", "one.qtf", "two.qtf", "three.qtf", "[end]"}));
}

TEST_F(ConsoleCommandTest, HelpListsCategoriesAndCommands) {
  // Eight names are the edge case of the listing: the expected row ends in a separator and "NONE"
  // follows it. With seven names left, the row ends without a separator and nothing follows.
  static const char* const names[8] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"};
  for (const char* name : names)
    ConsoleCommandRegister(name, Record, CATEGORY_COMBAT, "does c");
  Run("help combat");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Commands registered for the category combat:",
                                                   "c1, c2, c3, c4, c5, c6, c7, c8, ", "NONE"}));
  ConsoleCommandUnregister("c8");
  out.Clear();
  Run("help COMBAT");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Commands registered for the category COMBAT:",
                                                   "c1, c2, c3, c4, c5, c6, c7"}));
  out.Clear();
  Run("help c1");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Help for command c1:", "     c1 does c"}));
  out.Clear();
  Run("help");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"Console help categories: ",
                                                   "debug, graphics, console, combat, game, default, net, sound",
                                                   "For more information type 'help [command] or [category]'"}));
}

TEST_F(ConsoleCommandTest, CompletionWalksTheRegistrationOrder) {
  ConsoleCommandRegister("zeta1", Record, CATEGORY_DEBUG, nullptr);
  ConsoleCommandRegister("other", Record, CATEGORY_DEBUG, nullptr);
  ConsoleCommandRegister("Zeta2", Record, CATEGORY_DEBUG, nullptr);
  // Input and output at once: null starts the walk, and afterwards it holds the name the next call
  // continues from. A last argument of 0 walks forward, 1 walks back.
  const char* previous = nullptr;
  ASSERT_TRUE(ConsoleCommandComplete("ze", &previous, 0));
  EXPECT_STREQ(previous, "zeta1");
  ASSERT_TRUE(ConsoleCommandComplete("ze", &previous, 0));
  EXPECT_STREQ(previous, "Zeta2");
  // A call that finds no further match must leave previous on "Zeta2", since the backward step
  // below starts from there and expects "zeta1".
  EXPECT_FALSE(ConsoleCommandComplete("ze", &previous, 0));
  ASSERT_TRUE(ConsoleCommandComplete("ze", &previous, 1));
  EXPECT_STREQ(previous, "zeta1");
}

TEST_F(ConsoleCommandTest, AnUnknownCommandHandlerSeesTheWordFirst) {
  // A nonzero result claims the word and ends the search. "mine" returns 1; "theirs" returns 0 and
  // goes on to the script lookup, which reports its path.
  ConsoleSetUnknownCommandHandler([](const char* command, const char* arguments) {
    g_calls.push_back(std::string("unknown:") + command + "|" + arguments);
    return (int)(std::string(command) == "mine");
  });
  Run("mine a b");
  Run("theirs");
  ConsoleSetUnknownCommandHandler(nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"unknown:mine|a b", "unknown:theirs|"}));
  EXPECT_TRUE(out.Has("Unable to load file QTF\\theirs.qtf"));
}

}  // namespace
