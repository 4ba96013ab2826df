// Console variables: adoption of saved values, latching, refusal, the four commands and the
// Config.qtf round trip.
#include "ConsoleFixture.h"

#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Exercises the console variable registry with config text, typed commands and direct calls, then
// checks values, callback questions and the file written back. A test first calls Start, which
// puts down a config and brings the registry up from it, then registers variables over whatever
// the config created. Commands go through Run, and what they print is collected in out, which
// tests clear before the command they examine. Callbacks receive the address of a CallbackLog as
// their argument, so one test can both steer the answers and read the questions.
struct CallbackLog {
  std::vector<std::string> calls;   // "old->new", old "null" for none
  bool                     refuse = false;
  std::string              refuseValue;
};

bool Logged(CVar*, const char* oldValue, const char* newValue, void* arg) {
  CallbackLog* log = static_cast<CallbackLog*>(arg);
  // Recorded before the decision, so refused values appear in the log too. A null old value is
  // spelled out because std::string cannot be built from a null pointer.
  log->calls.push_back(std::string(oldValue ? oldValue : "null") + "->" + newValue);
  return !log->refuse && log->refuseValue != newValue;
}

// An api variable as the device start-up registers it.
bool ApiCallback(CVar*, const char*, const char* value, void*) {
  // strcasecmp gives 0 on a match, so either name passes in any letter case and every other text
  // is refused.
  return !strcasecmp(value, "opengl") || !strcasecmp(value, "direct3d");
}

class ConsoleVarTest : public ConsoleTest {
protected:
  // The file has to exist before CVarInitialize reads it. It is written under QTF/, while the
  // registry is given the bare name.
  void Start(const std::string& config) {
    base.Write("QTF/Config.qtf", config);
    CVarInitialize("Config.qtf");
  }
  // A fresh registry after a shutdown, as at the next start.
  void Restart() {
    // Variables go down before the commands and come up after them, because the config's SET lines
    // need the command table. Pointers from before this call are stale, so tests look variables up
    // again by name.
    CVarDestroy();
    ConsoleCommandDestroy();
    ConsoleCommandInitialize();
    CVarInitialize("Config.qtf");
  }
};

TEST_F(ConsoleVarTest, SavedValueIsAdoptedAndTheCodedDefaultKeptBesideIt) {
  Start("SET gxApi \"opengl\"\n");
  // The SET line alone has created the variable before any owner registers it, and the lookup
  // ignores letter case.
  CVar* bare = CVarLookup("GXAPI");
  ASSERT_TRUE(bare);
  EXPECT_STREQ(bare->m_stringValue, "opengl");
  EXPECT_EQ(bare->m_category, (uint32_t)CATEGORY_DEFAULT);

  // Registering an existing name returns the same object: flags and coded default come from this
  // call, while the value stays the saved "opengl".
  CVar* api = CVarRegister("gxApi", "graphics api", CVAR_SAVED | CVAR_LATCHED, "direct3d", ApiCallback,
                           CATEGORY_GRAPHICS, false, nullptr);
  EXPECT_EQ(api, bare);
  EXPECT_STREQ(api->m_stringValue, "opengl");
  EXPECT_EQ(api->m_flags, CVAR_SAVED | CVAR_LATCHED);
  out.Clear();
  Run("cvarlist");
  EXPECT_TRUE(out.Has("  \"gxApi\" is \"opengl\" (default \"direct3d\")")) << ::testing::PrintToString(out.Texts());
  // Both commands change the value at once although the variable is latched: first to the coded
  // "direct3d", then back to the saved "opengl".
  Run("cvar_default gxApi");
  EXPECT_STREQ(api->m_stringValue, "direct3d");
  Run("cvar_reset GxApi");
  EXPECT_STREQ(api->m_stringValue, "opengl");
  out.Clear();
  Run("cvar_reset nothere");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0].text, "No such cvar \"nothere\"\n");
  EXPECT_EQ(out.lines[0].colorClass, CONSOLE_COLOR_ERROR);
}

TEST_F(ConsoleVarTest, ALatchedValueWaitsForUpdate) {
  Start("");
  CallbackLog log;
  CVar* v = CVarRegister("gxWindow", "window", CVAR_SAVED | CVAR_LATCHED, "0", Logged, CATEGORY_GRAPHICS, false, &log);
  // Registration itself asks the callback once, with no old value.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"null->0"}));
  int count = v->m_modificationCount;
  // The callback is asked when the value is given, not when it takes effect. The modification
  // count rises by one here even though the visible value is still "0".
  Run("gxWindow 1");
  EXPECT_EQ(log.calls.back(), "0->1") << "the callback is asked";
  EXPECT_EQ(v->m_modificationCount, count + 1);
  EXPECT_STREQ(v->m_stringValue, "0");
  EXPECT_STREQ(v->m_latchedValue, "1");
  out.Clear();
  Run("cvarlist");
  EXPECT_TRUE(out.Has("  \"gxWindow\" is \"0\"")) << ::testing::PrintToString(out.Texts());
  // Update moves the pending "1" into the string and integer values and clears the latch. It
  // returns true only when something was pending, hence false the second time.
  EXPECT_TRUE(v->Update());
  EXPECT_STREQ(v->m_stringValue, "1");
  EXPECT_EQ(v->m_intValue, 1);
  EXPECT_EQ(v->m_latchedValue, nullptr);
  EXPECT_FALSE(v->Update());
}

TEST_F(ConsoleVarTest, ARefusedValueChangesNothing) {
  Start("");
  CallbackLog log;
  log.refuseValue = "bad";
  CVar* v = CVarRegister("level", nullptr, 0, "2", Logged, CATEGORY_GAME, false, &log);
  int count = v->m_modificationCount;
  Run("set level bad");
  EXPECT_STREQ(v->m_stringValue, "2");
  EXPECT_EQ(v->m_intValue, 2);
  EXPECT_EQ(v->m_modificationCount, count);
  // The quotes keep "3.5 x" one argument. The text is stored whole, while the numbers come from
  // its leading part: 3 as integer, 3.5 as float.
  Run("SET level \"3.5 x\"");
  EXPECT_STREQ(v->m_stringValue, "3.5 x");
  EXPECT_EQ(v->m_intValue, 3);
  EXPECT_FLOAT_EQ(v->m_floatValue, 3.5f);
  Run("set level");
  EXPECT_STREQ(v->m_stringValue, "") << "a name alone sets the empty string";
  out.Clear();
  Run("level");
  EXPECT_TRUE(out.Has("CVar \"level\" is \"\""));
}

TEST_F(ConsoleVarTest, RefusedSavedValuesAndDefaultsNeverLeaveAVariableWithoutAValue) {
  Start("SET picky \"saved\"\n");
  CallbackLog log;
  log.refuseValue = "saved";
  CVar* adopted = CVarRegister("picky", nullptr, 0, "coded", Logged, CATEGORY_GAME, false, &log);
  EXPECT_STREQ(adopted->m_stringValue, "coded") << "a saved value the owner refuses gives way to the default";
  // The saved value is offered first, with itself as the old value; once refused, the coded
  // default is offered against it.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"saved->saved", "saved->coded"}));

  // This callback refuses everything, the coded default included, yet the variable must still end
  // up holding "start" rather than null.
  CallbackLog never;
  never.refuse = true;
  CVar* fresh = CVarRegister("stubborn", nullptr, 0, "start", Logged, CATEGORY_GAME, false, &never);
  ASSERT_NE(fresh->m_stringValue, nullptr);
  EXPECT_STREQ(fresh->m_stringValue, "start");
  // The first value a command gives is the reset value; a variable never set by a command
  // resets to its coded default.
  CVar* plain = CVarRegister("plain", nullptr, 0, "one", nullptr, CATEGORY_GAME, false, nullptr);
  Run("plain two");
  EXPECT_STREQ(plain->m_resetValue, "two");
  CVar* code = CVarRegister("codeOnly", nullptr, 0, "one", nullptr, CATEGORY_GAME, false, nullptr);
  // A value set from code leaves m_resetValue null, so cvar_reset falls back to the coded "one".
  code->Set("two", true, false, false);
  EXPECT_EQ(code->m_resetValue, nullptr);
  Run("cvar_reset codeOnly");
  EXPECT_STREQ(code->m_stringValue, "one");
}

TEST_F(ConsoleVarTest, OverlongNamesAreRefusedByTheCommands) {
  Start("");
  std::string name(32, 'v');
  out.Clear();
  Run(("set " + name + " 1").c_str());
  EXPECT_EQ(CVarLookup(name.c_str()), nullptr);
  // The first 31 characters are the name a silent cut would have registered.
  EXPECT_EQ(CVarLookup(name.substr(0, 31).c_str()), nullptr) << "never cut to 31 characters";
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines[0].colorClass, CONSOLE_COLOR_ERROR);
}

// A variable may take a command's name; it then has no command of its own, and its shutdown
// leaves the command in place.
TEST_F(ConsoleVarTest, AVariableNamedAfterACommandLeavesTheCommandAlone) {
  Start("");
  Run("set run 1");
  Run("set cvar_reset 2");
  ASSERT_TRUE(CVarLookup("run"));
  ASSERT_TRUE(ConsoleCommandFind("run"));
  // Different handlers show that the two commands were not both redirected to one shared variable
  // handler.
  EXPECT_NE(ConsoleCommandFind("run")->m_handler, ConsoleCommandFind("cvar_reset")->m_handler);
  // Only the variables are shut down here; the command table stays up, so the pointer found next
  // can be compared after the restart.
  CVarDestroy();
  CONSOLECOMMAND* run = ConsoleCommandFind("run");
  ASSERT_TRUE(run) << "the variable's shutdown removed the command it was named after";
  // The config began empty and nothing here calls CVarSaveFile, so the "1" read back was stored
  // without an explicit save.
  CVarInitialize("Config.qtf");
  EXPECT_STREQ(CVarLookup("run")->m_stringValue, "1") << "the saved variables ran again";
  EXPECT_EQ(ConsoleCommandFind("run"), run);
  // An unknown word still runs as a script name, not as a variable with no name.
  out.Clear();
  Run("nosuchscript");
  ASSERT_FALSE(out.lines.empty());
  EXPECT_NE(out.lines[0].text.find("Unable to load file"), std::string::npos) << out.lines[0].text;
}

TEST_F(ConsoleVarTest, ConfigRoundTripKeepsLongValuesAndPendingChanges) {
  Start("");
  std::string longValue(300, 'q');
  CVarRegister("longOne", nullptr, 0, longValue.c_str(), nullptr, CATEGORY_GAME, false, nullptr);
  // A quote or line break would end the quoted value early in the file, so each is written as a
  // space: a"b, newline, c becomes "a b c".
  CVarRegister("quoted", nullptr, 0, "a\"b\nc", nullptr, CATEGORY_GAME, false, nullptr);
  CVarRegister("gxApi", "graphics api", CVAR_SAVED | CVAR_LATCHED, "direct3d", ApiCallback, CATEGORY_GRAPHICS, false,
               nullptr);
  Run("set gxApi opengl");
  EXPECT_STREQ(CVarLookup("gxApi")->m_stringValue, "direct3d");
  out.Clear();
  ASSERT_TRUE(CVarSaveFile());
  EXPECT_TRUE(out.lines.size() == 1 && out.lines[0].colorClass == CONSOLE_COLOR_WARNING);
  std::string saved = base.Read("QTF/Config.qtf");
  EXPECT_NE(saved.find("SET longOne \"" + longValue + "\"\n"), std::string::npos);
  EXPECT_NE(saved.find("SET quoted \"a b c\"\n"), std::string::npos);
  // The file gets the pending "opengl", not the current "direct3d"; otherwise a latched change
  // would be lost at the next start.
  EXPECT_NE(saved.find("SET gxApi \"opengl\"\n"), std::string::npos);

  Restart();
  EXPECT_EQ(std::string(CVarLookup("longOne")->m_stringValue), longValue);
  EXPECT_STREQ(CVarLookup("quoted")->m_stringValue, "a b c");
  EXPECT_STREQ(CVarLookup("gxApi")->m_stringValue, "opengl") << "the pending change survived the restart";
  EXPECT_FALSE(std::filesystem::exists(base.Path("QTF/Config.qtf.tmp")));
}

TEST_F(ConsoleVarTest, AFailedSaveKeepsTheOldFile) {
  Start("SET kept \"1\"\n");
  std::string before = base.Read("QTF/Config.qtf");
  CVarRegister("added", nullptr, 0, "2", nullptr, CATEGORY_GAME, false, nullptr);
  // A directory in the temporary file's place keeps it from being opened, so the save fails before
  // the old config is touched.
  std::filesystem::create_directories(base.Path("QTF/Config.qtf.tmp"));
  EXPECT_FALSE(CVarSaveFile());
  EXPECT_EQ(base.Read("QTF/Config.qtf"), before);
  std::filesystem::remove(base.Path("QTF/Config.qtf.tmp"));
  EXPECT_TRUE(CVarSaveFile());
  // The lines keep the order in which the variables came into being, not alphabetical order.
  EXPECT_EQ(base.Read("QTF/Config.qtf"), "SET kept \"1\"\nSET added \"2\"\n");
}

// Config.qtf already holding the saved lines stays in place (same inode); a file that differs in
// a byte or in length is replaced.
TEST_F(ConsoleVarTest, ASaveReplacesOnlyAConfigThatDiffers) {
  const std::string want = "SET kept \"1\"\n";
  Start(want);
  auto inode = [this] {
    struct stat st = {};
    return stat(base.Path("QTF/Config.qtf").c_str(), &st) == 0 ? st.st_ino : 0;
  };
  // The cases are an identical file, one changed byte at equal length, one byte more, one byte
  // less, and an empty file. The registry read its values in Start, so these rewrites do not alter
  // what is saved.
  for (const std::string& before : {want, std::string("SET kept \"2\"\n"), want + "\n", want.substr(1), std::string()}) {
    base.Write("QTF/Config.qtf", before);
    // Taken after the rewrite, so only the save itself can change the inode.
    ino_t was = inode();
    ASSERT_TRUE(CVarSaveFile()) << before;
    EXPECT_EQ(base.Read("QTF/Config.qtf"), want) << before;
    EXPECT_EQ(inode() == was, before == want) << before;
    EXPECT_FALSE(std::filesystem::exists(base.Path("QTF/Config.qtf.tmp"))) << before;
  }
}

TEST_F(ConsoleVarTest, ResetAndDefaultOfEveryVariable) {
  Start("SET a \"saved\"\n");
  CVar* a = CVarRegister("a", nullptr, 0, "codedA", nullptr, CATEGORY_GAME, false, nullptr);
  CVar* b = CVarRegister("b", nullptr, 0, "codedB", nullptr, CATEGORY_GAME, false, nullptr);
  Run("a changed");
  Run("b changed");
  out.Clear();
  Run("cvar_default");
  EXPECT_EQ(out.lines[0].text, "Restoring all cvars\n");
  EXPECT_STREQ(a->m_stringValue, "codedA");
  EXPECT_STREQ(b->m_stringValue, "codedB");
  out.Clear();
  Run("cvar_reset");
  EXPECT_EQ(out.lines[0].text, "Resetting all cvars\n");
  // "saved" came first, through the config's SET line, so the later "changed" did not replace it
  // as the reset value. For b, "changed" was the first value given by a command.
  EXPECT_STREQ(a->m_stringValue, "saved");
  EXPECT_STREQ(b->m_stringValue, "changed");
}

}  // namespace
