/*
 * Drives the command-line parser through its public functions: options are registered, a line is
 * processed, and values are read back by id. Registrations and values live in the parser and
 * outlast a single call, so later steps of a test build on what earlier lines set. The fixture
 * destroys that state around each of its tests and registers a common table of options. Failures
 * reach OnError, which appends to s_errors; that list grows until it is cleared, so the tests that
 * count errors depend on where it was last emptied.
 */
#include "YCmd.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// An id identifies a value, not a name: two definitions with one id share their value. Ids that
// tests write as plain numbers start at 50 to stay clear of these.
enum { ID_NAME = 1, ID_NUM, ID_A, ID_B, ID_LOG, ID_LOGFILE, ID_POS1, ID_POS2, ID_INV, ID_SNUM };

// Holds its own copies of the strings, so a record can be checked after the callback has returned.
struct ErrorSeen {
  uint32_t    code;
  std::string message;
  std::string argument;
};
std::vector<ErrorSeen> s_errors;

void OnError(const char* message, const YCMDERROR* error) {
  // A std::string must not be built from a null pointer, so an error without an argument is
  // recorded as an empty one.
  s_errors.push_back({error->code, message, error->argument ? error->argument : ""});
}

class YCmdTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Tests also call SetUp in their own body to start over, so the old registrations and values
    // have to go before the table is added again.
    YCmdDestroy();
    s_errors.clear();
    const ARGLIST table[] = {
        {YCMD_STRING, ID_NAME, "name", nullptr},
        {YCMD_NUMBER, ID_NUM, "num", nullptr},
        {YCMD_NUMBER | YCMD_SIGNED, ID_SNUM, "snum", nullptr},
        {YCMD_SWITCH, ID_A, "a", nullptr},
        {YCMD_SWITCH, ID_B, "b", nullptr},
        {YCMD_SWITCH, ID_LOG, "log", nullptr},
        {YCMD_STRING, ID_LOGFILE, "logfile", nullptr},
    };
    // When the framework runs SetUp, a failure here skips the test body; called from inside a
    // test, it only leaves SetUp.
    ASSERT_TRUE(YCmdRegisterArgList(table, sizeof(table) / sizeof(table[0])));
  }
  void TearDown() override { YCmdDestroy(); }

  // Gives an empty string both for an unknown id and for an option without a value, because the
  // buffer starts empty and is then left alone.
  static std::string String(uint32_t id) {
    char buf[512] = "";
    YCmdGetString(id, buf, sizeof(buf));
    return buf;
  }
  static int Process(const char* line) { return YCmdProcess(line, 0, nullptr, OnError); }
};

TEST_F(YCmdTest, ValueAfterEqualsColonOrAsNextToken) {
  // Numbers follow C prefixes: 0x10 is hexadecimal and 020 is octal (2 * 8), so all four lines
  // give 16. The negative number stays attached to its name in each form.
  const char* forms[] = {"-name=/home/me/qor -num=0x10 -snum=-7", "-name:/home/me/qor -num:0x10 -snum:-7",
                         "-name /home/me/qor -num 0x10 -snum=-7", "-name=\"/home/me/qor\" -num=020 -snum=-7"};
  for (const char* line : forms) {
    // Without the reset, values from the previous form would remain and could hide a form that
    // failed to parse.
    SetUp();
    EXPECT_TRUE(Process(line)) << line;
    EXPECT_EQ(String(ID_NAME), "/home/me/qor") << line;
    EXPECT_EQ(YCmdGetNum(ID_NUM), 16u) << line;
    // The getter returns an unsigned number; the cast turns 0xFFFFFFF9 back into -7.
    EXPECT_EQ((int32_t)YCmdGetNum(ID_SNUM), -7) << line;
    EXPECT_TRUE(YCmdWasGiven(ID_NAME));
    EXPECT_FALSE(YCmdWasGiven(ID_A));
  }
  // A token that starts with "-" is always options, even where a value is pending.
  SetUp();
  EXPECT_FALSE(Process("-snum -7"));
}

TEST_F(YCmdTest, GluedSwitchesSignsAndGluedValues) {
  EXPECT_TRUE(Process("-ab"));
  EXPECT_TRUE(YCmdGetBool(ID_A));
  EXPECT_TRUE(YCmdGetBool(ID_B));
  EXPECT_TRUE(Process("-a-"));
  EXPECT_FALSE(YCmdGetBool(ID_A));
  // Still set by the first call: processing a new line does not reset options it does not mention.
  EXPECT_TRUE(YCmdGetBool(ID_B));
  EXPECT_TRUE(Process("-b-a+"));
  EXPECT_TRUE(YCmdGetBool(ID_A));
  EXPECT_FALSE(YCmdGetBool(ID_B));
  // Without a 0x prefix the number is decimal, so it ends at the "a" and gives 12. The switch was
  // on before this line, so finding it off shows that "a-" was read.
  EXPECT_TRUE(Process("-num12a-"));   // a number glued to its name, then a switch
  EXPECT_EQ(YCmdGetNum(ID_NUM), 12u);
  EXPECT_FALSE(YCmdGetBool(ID_A));
  EXPECT_TRUE(Process("-anamerest"));   // the string takes everything behind its name
  EXPECT_EQ(String(ID_NAME), "rest");
  EXPECT_TRUE(s_errors.empty());
}

TEST_F(YCmdTest, LongestNameWins) {
  // "log" is also a registered name and a prefix of this one; taking it first would leave
  // "file=out.txt" behind as unreadable text.
  EXPECT_TRUE(Process("-logfile=out.txt"));
  EXPECT_EQ(String(ID_LOGFILE), "out.txt");
  EXPECT_FALSE(YCmdWasGiven(ID_LOG));
  EXPECT_TRUE(Process("-LOG"));   // names ignore case unless asked
  EXPECT_TRUE(YCmdGetBool(ID_LOG));
}

TEST_F(YCmdTest, LaterOptionsBorrowFromThePreviousName) {
  YCmdRegisterArgument(YCMD_SWITCH, 50, "dbg1", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_SWITCH, 51, "dbg2", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  // After "dbg1" only "2" is left, which is no name by itself. Put behind "dbg" from the name just
  // matched, it becomes "dbg2".
  EXPECT_TRUE(Process("-dbg12"));
  EXPECT_TRUE(YCmdGetBool(50));
  EXPECT_TRUE(YCmdGetBool(51));
  // A borrowed part must be followed by text of the token's own: no endless match on "l".
  YCmdRegisterArgument(YCMD_SWITCH, 52, "l", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  EXPECT_FALSE(Process("-logx"));
  ASSERT_EQ(s_errors.size(), 1u);
  EXPECT_EQ(s_errors[0].argument, "x");
}

TEST_F(YCmdTest, PositionalArguments) {
  // Positionals have an empty name and are filled in the order of registration, required ones
  // before optional ones.
  YCmdRegisterArgument(YCMD_STRING | YCMD_REQUIRED, ID_POS1, "", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_STRING | YCMD_OPTIONAL, ID_POS2, "", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  EXPECT_TRUE(Process("\"-x\" -a /abs/path"));
  EXPECT_EQ(String(ID_POS1), "-x");   // quoted: not an option
  EXPECT_EQ(String(ID_POS2), "/abs/path");
  EXPECT_TRUE(YCmdGetBool(ID_A));

  // Each call starts again at the first positional: "one" and "two" replace the earlier values and
  // "three" finds no taker.
  EXPECT_FALSE(Process("one two three"));   // no third positional, no extra callback
  ASSERT_EQ(s_errors.size(), 1u);
  EXPECT_EQ(s_errors[0].code, YCMD_ERR_INVALIDARG);
  EXPECT_EQ(s_errors[0].message, "Invalid argument: three\n");
  EXPECT_EQ(YErrGetLastError(), YCMD_ERR_INVALIDARG);

  s_errors.clear();
  // The extra callback is offered the token with a null info, and its nonzero result accepts it,
  // so the same line now succeeds.
  EXPECT_TRUE(YCmdProcess("one two three", 0, [](const YCMDINFO* info, const char* token) {
    return (int)(info == nullptr && std::string(token) == "three");
  }, OnError));

  // The positional still holds "one" from the call before, but the requirement has to be met anew
  // by each line.
  EXPECT_FALSE(Process("-a"));   // the required positional is missing
  ASSERT_EQ(s_errors.size(), 1u);
  EXPECT_EQ(s_errors[0].code, YCMD_ERR_SYNTAX);
  EXPECT_EQ(s_errors[0].message, "The syntax of the command is incorrect.\n");

  // The count of 1 skips the program name, so "first" becomes the first positional.
  EXPECT_TRUE(YCmdProcess("program.exe first", 1, nullptr, OnError));
  EXPECT_EQ(String(ID_POS1), "first");
}

TEST_F(YCmdTest, UnknownOptionFailsSilentlyAndEarlierValuesStay) {
  // Tokens take effect from left to right and the first bad one ends the run, so "-b" is never
  // reached. Without an error callback the failure still shows in the result and the last error.
  EXPECT_FALSE(YCmdProcess("-a -num=5 -xyz -b", 0, nullptr, nullptr));
  EXPECT_TRUE(YCmdGetBool(ID_A));
  EXPECT_EQ(YCmdGetNum(ID_NUM), 5u);
  EXPECT_FALSE(YCmdGetBool(ID_B));
  EXPECT_EQ(YErrGetLastError(), YCMD_ERR_INVALIDARG);
  EXPECT_FALSE(Process("/switch"));   // not an option on this system: a positional without a taker
  EXPECT_EQ(s_errors.back().argument, "/switch");
}

TEST_F(YCmdTest, LongArgumentMessageIsCut) {
  std::string arg(600, 'q');
  EXPECT_FALSE(Process(("-" + arg).c_str()));
  ASSERT_EQ(s_errors.size(), 1u);
  // The prefix takes 18 characters, so 237 of the 600 remain in the text; the argument handed to
  // the callback is not cut.
  EXPECT_EQ(s_errors[0].message.size(), 256u);   // 255 characters and the line feed
  EXPECT_EQ(s_errors[0].message.substr(0, 18), "Invalid argument: ");
  EXPECT_EQ(s_errors[0].message.back(), '\n');
  EXPECT_EQ(s_errors[0].argument, arg);
}

TEST_F(YCmdTest, ResponseFiles) {
  TempDir dir;
  std::ofstream(dir.File("inner.rsp")) << "-b\r\n-num 42\r\n";
  // Commas and semicolons separate tokens just as blanks and line ends do. Each temporary stream
  // is closed at the end of its statement, so the files are complete before they are processed.
  std::ofstream(dir.File("outer.rsp")) << "-a, -name=\"two words\"; @" << dir.File("inner.rsp") << "\n";
  EXPECT_TRUE(Process(("@" + dir.File("outer.rsp")).c_str()));
  EXPECT_TRUE(YCmdGetBool(ID_A));
  EXPECT_TRUE(YCmdGetBool(ID_B));
  EXPECT_EQ(YCmdGetNum(ID_NUM), 42u);
  EXPECT_EQ(String(ID_NAME), "two words");

  // A pending option takes its value from the file.
  std::ofstream(dir.File("value.rsp")) << "fromfile";
  EXPECT_TRUE(Process(("-logfile @" + dir.File("value.rsp")).c_str()));
  EXPECT_EQ(String(ID_LOGFILE), "fromfile");

  std::ofstream(dir.File("self.rsp")) << "-a @" << dir.File("loop.rsp");
  std::ofstream(dir.File("loop.rsp")) << "-b @" << dir.File("self.rsp");
  EXPECT_FALSE(Process(("@" + dir.File("self.rsp")).c_str()));
  // The two files include each other, yet the failure is reported once, not once per nesting
  // level.
  ASSERT_EQ(s_errors.size(), 1u);
  EXPECT_EQ(s_errors[0].code, YCMD_ERR_SYNTAX);

  s_errors.clear();
  EXPECT_FALSE(Process(("@" + dir.File("missing.rsp")).c_str()));
  ASSERT_EQ(s_errors.size(), 1u);
  EXPECT_EQ(s_errors[0].code, YCMD_ERR_OPENFAILED);
  EXPECT_EQ(s_errors[0].message, "Unable to open response file: " + dir.File("missing.rsp") + "\n");
  EXPECT_EQ(YErrGetLastError(), YCMD_ERR_OPENFAILED);

  // A chain deeper than the limit, without a loop, fails cleanly too.
  for (int i = 0; i < 20; ++i)
    std::ofstream(dir.File("d" + std::to_string(i))) << "@" << dir.File("d" + std::to_string(i + 1));
  // Ends a chain of 21 files, d0 to d20, in which no file appears twice.
  std::ofstream(dir.File("d20")) << "-a";
  s_errors.clear();
  EXPECT_FALSE(Process(("@" + dir.File("d0")).c_str()));
  ASSERT_EQ(s_errors.size(), 1u);
  EXPECT_EQ(s_errors[0].code, YCMD_ERR_SYNTAX);
}

TEST_F(YCmdTest, ResponseFilesMustBeSmallRegularFiles) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  mkdir(dir.File("folder").c_str(), 0700);
  // With "-a" the file is exactly YCMD_MAXRESPONSEBYTES long, which is accepted; "-ab" makes it
  // one byte longer, which is refused. The blanks only separate, so they add no arguments.
  std::string fits(YCMD_MAXRESPONSEBYTES - 2, ' ');
  std::ofstream(dir.File("fits.rsp")) << fits << "-a";
  std::ofstream(dir.File("large.rsp")) << fits << "-ab";
  struct Row {
    std::string name;
    bool        ok;
  };
  const Row rows[] = {
      {"/dev/zero", false},          // endless
      {dir.File("fifo"), false},     // would wait for a writer
      {dir.File("folder"), false},
      {dir.File("large.rsp"), false},
      {dir.File("fits.rsp"), true},
  };
  for (const Row& row : rows) {
    s_errors.clear();
    EXPECT_EQ(Process(("@" + row.name).c_str()), row.ok) << row.name;
    if (row.ok)
      continue;
    ASSERT_EQ(s_errors.size(), 1u) << row.name;
    EXPECT_EQ(s_errors[0].code, YCMD_ERR_OPENFAILED) << row.name;
  }
  EXPECT_TRUE(YCmdGetBool(ID_A));
}

TEST_F(YCmdTest, VariablesSameIdAndCallbacks) {
  uint32_t flags = 0xF0;
  uint16_t small = 0;
  char     text[6];
  YCmdRegisterArgument(YCMD_SWITCH, 60, "bits", &flags, sizeof(flags), 0x3, 0xF, nullptr);
  YCmdRegisterArgument(YCMD_SWITCH | YCMD_INVERTED, ID_INV, "quiet", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_NUMBER, 61, "small", &small, sizeof(small), 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_STRING, 62, "text", text, sizeof(text), 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_STRING, 62, "alias", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  YCmdRegisterArgument(YCMD_STRING | YCMD_CASESENSITIVE, 70, "CaSe", nullptr, 0, 1, 0xFFFFFFFF, nullptr);
  EXPECT_TRUE(YCmdGetBool(ID_INV));   // an inverted switch starts set
  EXPECT_TRUE(Process("-bits -quiet -small=0x12345 -alias=abcdefghij"));
  // Only the bits under the mask 0xF are replaced, by 0x3; the upper 0xF0 stays.
  EXPECT_EQ(flags, 0xF3u);
  EXPECT_FALSE(YCmdGetBool(ID_INV));
  // The two-byte variable gets the low 16 bits of 0x12345, while the parser keeps the whole
  // number.
  EXPECT_EQ(small, 0x2345);
  EXPECT_EQ(YCmdGetNum(61), 0x12345u);
  EXPECT_EQ(String(62), "abcdefghij");   // the first definition with the id took the alias's value
  EXPECT_TRUE(Process("-text=xyzxyzxyz"));
  // Six bytes hold five characters and the terminator; the stored string is not shortened, as the
  // copy below shows.
  EXPECT_STREQ(text, "xyzxy");
  char* copy = nullptr;
  // The copy belongs to the caller and is released with YMemFree. A known option without a value
  // also gives an allocated, empty string, whereas YCmdGetString leaves the buffer as it was.
  ASSERT_TRUE(YCmdGetStringCopy(62, &copy));
  EXPECT_STREQ(copy, "xyzxyzxyz");
  YMemFree(copy, __FILE__, __LINE__, 0);
  ASSERT_TRUE(YCmdGetStringCopy(ID_LOGFILE, &copy));
  EXPECT_STREQ(copy, "");
  YMemFree(copy, __FILE__, __LINE__, 0);
  EXPECT_FALSE(YCmdGetStringCopy(999, &copy));
  char buf[4] = "old";
  EXPECT_FALSE(YCmdGetString(999, buf, sizeof(buf)));
  EXPECT_TRUE(YCmdGetString(ID_LOGFILE, buf, sizeof(buf)));   // no value: nothing copied
  EXPECT_STREQ(buf, "old");
  EXPECT_EQ(YCmdGetNum(999), 0u);

  // Static, so the lambda can use it without a capture and still convert to a plain function
  // pointer. The separate assignment resets it if the test is repeated in one process.
  static int s_calls;
  s_calls = 0;
  YCmdRegisterArgument(YCMD_NUMBER, 80, "even", nullptr, 0, 1, 0xFFFFFFFF,
                       [](uint32_t value, const YCMDINFO* info, const char*) {
                         ++s_calls;
                         return (int)(info->id == 80 && value % 2 == 0);
                       });
  EXPECT_TRUE(Process("-even=4"));
  // The callback returns 0 for an odd value, which turns the option into an invalid argument.
  EXPECT_FALSE(Process("-even=5"));
  EXPECT_EQ(s_calls, 2);
  EXPECT_EQ(s_errors.back().code, YCMD_ERR_INVALIDARG);

  EXPECT_TRUE(Process("-CaSe=v"));
  EXPECT_EQ(String(70), "v");
  EXPECT_FALSE(Process("-case=w"));
}

TEST_F(YCmdTest, ProcessCommandLineJoinsWithQuoting) {
  // The shell strips the single quotes, so the helper receives "-name=a b" as one argument. Its
  // blank survives only if joining the arguments quotes them again.
  std::string cmd = "'" + TestHelperPath("cmdline") + "' '-name=a b' -n 0x10 -v '/home/me/x y'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512] = "";
  ASSERT_NE(fgets(line, sizeof(line), p), nullptr);
  pclose(p);
  EXPECT_STREQ(line, "ok=1 name=[a b] n=16 v=1 pos=[/home/me/x y]\n");
}

TEST(YCmdDeath, RegistrationAssertions) {
  // This style runs the test program anew for each death check, so registrations made in the child
  // never reach this process. The expected texts are regular expressions, hence the escaped
  // brackets and bars.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int var = 0;
  // The name has 16 characters, one more than the longest allowed.
  EXPECT_DEATH(YCmdRegisterArgument(0, 1, "sixteencharacter", nullptr, 0, 1, 0, nullptr), "namelength < 16");
  EXPECT_DEATH(YCmdRegisterArgument(0, 1, "x", nullptr, 4, 1, 0, nullptr), "\\(!variablebytes\\) \\|\\| variableptr");
  EXPECT_DEATH(YCmdRegisterArgument(0, 1, "", nullptr, 0, 1, 0, nullptr), "\\(namelength > 0\\)");
  // A two-byte variable is refused with these flags, although a YCMD_NUMBER option accepts one.
  EXPECT_DEATH(YCmdRegisterArgument(0, 1, "x", &var, 2, 1, 0, nullptr), "variablebytes == sizeof\\(DWORD\\)");
  EXPECT_DEATH(
      {
        YCmdRegisterArgument(YCMD_STRING | YCMD_OPTIONAL, 1, "", nullptr, 0, 1, 0, nullptr);
        YCmdRegisterArgument(YCMD_STRING | YCMD_REQUIRED, 2, "", nullptr, 0, 1, 0, nullptr);
      },
      "\\(!s_addedoptional\\)");
  EXPECT_DEATH(YCmdRegisterArgList(nullptr, 1), "listptr");
  EXPECT_DEATH(YCmdProcess(nullptr, 0, nullptr, nullptr), "cmdline");
}

}  // namespace
