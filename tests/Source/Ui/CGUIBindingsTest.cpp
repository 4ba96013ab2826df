// The key binding table: Bindings.xml and its warnings, assignments with their ordinals, the
// "bind" lines of bindings.qtf and DefaultBindings.qtf, running commands and key names.
#include "Source/Ui/support/GameUiWorld.h"

#include "Base/Status.h"

using namespace gameui_test;

namespace {

// Each script appends to the global ran, so a test can read what ran and in which order. X brings
// a header row and Z is hidden, so the visible rows are HEADER1, X, Y and W.
constexpr char XML[] =
    "<Bindings>"
    "<Binding name=\"X\" header=\"1\">ran = (ran or '') .. 'X' .. keystate .. arg1 .. ';'</Binding>"
    "<Binding name=\"Y\" runOnUp=\"true\">ran = (ran or '') .. 'Y' .. keystate .. ';'</Binding>"
    "<Binding name=\"Z\" hidden=\"1\">ran = (ran or '') .. 'Z;'</Binding>"
    "<Binding name=\"W\">ran = (ran or '') .. 'W;'</Binding>"
    "</Bindings>";

class BindingsTest : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    Write("Interface/Bindings.xml", XML);
    // Creating the table reads neither this default file nor a saved one: the assignment test
    // starts without D on X. They are read when a test calls ResetBindings or DefaultBindings.
    Write("QTF/DefaultBindings.qtf", "bind D X\n");
    std::filesystem::remove(m_dir.File("QTF/bindings.qtf"));
    m_table = CGUIBindings::Create("Interface\\Bindings.xml", &m_status);
    CGUIBindings::RegisterScriptFunctions();
  }
  void TearDown() override {
    CGUIBindings::UnregisterScriptFunctions();
    CGUIBindings::Destroy();
    GameUiWorld::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(m_dir.File(name)).parent_path());
    std::ofstream(m_dir.File(name), std::ios::binary) << text;
    YFileRescanBaseDir();
  }
  std::string Keys(const char* command) { return Eval(std::string("GetBindingKey('") + command + "')"); }
  std::string Messages() {
    std::string out;
    for (const STATUSENTRY* e = m_status.Head(); e; e = m_status.Next(e))
      out += std::string(e->text) + ";";
    m_status.Clear();
    return out;
  }
  CStatus       m_status;
  CGUIBindings* m_table = nullptr;
};

TEST_F(BindingsTest, CommandsHeadersAndHiddenIndices) {
  ASSERT_NE(m_table, nullptr);
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(Eval("GetNumBindings()"), "4");
  EXPECT_EQ(Eval("GetBinding(1)"), "HEADER1");
  EXPECT_EQ(Eval("GetBinding(2)"), "X");
  EXPECT_EQ(Eval("GetBinding(5)"), "");
  EXPECT_EQ(Eval("GetBinding(0)"), "");
  // In Lua 0/0 is NaN and 1/0 infinity. Neither has an integer value, so both must be turned down
  // before the index is cast; 2.9 is cut to 2.
  EXPECT_EQ(Eval("GetBinding(0/0)"), "");
  EXPECT_EQ(Eval("GetBinding(1/0)"), "");
  EXPECT_EQ(Eval("GetBinding(2.9)"), "X");
  // Commands are found without regard to case, and a hidden one has no row.
  EXPECT_EQ(m_table->GetCommand("z")->index, -1);
  EXPECT_EQ(Eval("H_call(GetBinding, 'a')"), "false,Usage: GetBinding(index)");
}

// Taking A off X leaves B,C with no gap, and binding B to X again puts it last, as C,B. Moving B
// to Y takes it from X. The bare wheel is refused but passes with ALT in front, and key names are
// folded to upper case. A blank or line break in a name would spoil the bind lines of the saved
// file, so those steps return nil and change nothing.
TEST_F(BindingsTest, AssignmentsKeepTheirOrdinalsWithoutGaps) {
  struct Step {
    const char* script;
    const char* result;   // of the script, then X's and Y's keys
    const char* xKeys;
    const char* yKeys;
  } const steps[] = {
      {"SetBinding('A', 'X')", "1", "A", ""},
      {"SetBinding('B', 'X')", "1", "A,B", ""},
      {"SetBinding('C', 'X')", "1", "A,B,C", ""},
      {"SetBinding('A')", "1", "B,C", ""},
      {"SetBinding('B', 'X')", "1", "C,B", ""},
      {"SetBinding('B', 'Y')", "1", "C", "B"},
      {"SetBinding('MOUSEWHEELUP', 'Y')", "nil", "C", "B"},
      {"SetBinding('ALT-MOUSEWHEELUP', 'Y')", "1", "C", "B,ALT-MOUSEWHEELUP"},
      {"SetBinding('c', 'Y')", "1", "", "B,ALT-MOUSEWHEELUP,C"},
      {"SetBinding('NOTBOUND')", "1", "", "B,ALT-MOUSEWHEELUP,C"},
      {"SetBinding('A B', 'X')", "nil", "", "B,ALT-MOUSEWHEELUP,C"},
      {"SetBinding('', 'X')", "nil", "", "B,ALT-MOUSEWHEELUP,C"},
      {"SetBinding('K', 'X\\nquit')", "nil", "", "B,ALT-MOUSEWHEELUP,C"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Eval(s.script), s.result) << s.script;
    EXPECT_EQ(Keys("X"), s.xKeys) << s.script;
    EXPECT_EQ(Keys("y"), s.yKeys) << s.script;
  }
  EXPECT_EQ(m_table->GetBindingAction("ALT-MOUSEWHEELUP"), std::string("Y"));
  EXPECT_EQ(m_table->GetBindingAction("MOUSEWHEELUP"), nullptr);
}

TEST_F(BindingsTest, CommandsRunOnPressAndRunOnUpOnRelease) {
  m_table->SetBinding("A", "X");
  m_table->SetBinding("B", "Y");
  // A command that the table doesn't know can still be bound; pressing its key just runs nothing
  // and returns 0.
  m_table->SetBinding("Q", "NOSUCH");
  EXPECT_EQ(m_table->ProcessKey("A", 77, true), 1);
  // X has no runOnUp, so its release is not handled and 78 never reaches ran.
  EXPECT_EQ(m_table->ProcessKey("A", 78, false), 0);
  EXPECT_EQ(m_table->ProcessKey("b", 1, true), 1);
  EXPECT_EQ(m_table->ProcessKey("B", 2, false), 1);
  EXPECT_EQ(m_table->ProcessKey("Q", 2, true), 0);
  EXPECT_EQ(m_table->ProcessKey("", 2, true), 0);
  EXPECT_EQ(Eval("ran"), "Xdown77;Ydown;Yup;");
  // keystate is set for the time of the script and is gone afterwards.
  EXPECT_EQ(Eval("keystate"), "nil");
  Eval("RunBinding('Y', 'UP')");
  EXPECT_EQ(Eval("ran"), "Xdown77;Ydown;Yup;Yup;");
}

TEST_F(BindingsTest, FilesLoadSaveAndResetFallBackToTheDefaults) {
  Eval("ResetBindings()");
  EXPECT_EQ(Keys("X"), "D");
  Eval("SetBinding('CTRL-A', 'Y')");
  Eval("SetBinding('E', 'Z')");
  // The assignment to an unknown command is left out of the saved file, while the hidden Z is
  // written.
  Eval("SetBinding('F', 'NOSUCH')");
  Eval("SaveBindings()");
  std::string saved = ReadFile("QTF/bindings.qtf");
  EXPECT_EQ(saved, "bind D X\nbind CTRL-A Y\nbind E Z\n");
  // Loads the defaults into the table without touching bindings.qtf, which is why the reset after
  // it brings CTRL-A back.
  Eval("DefaultBindings()");
  EXPECT_EQ(Keys("Y"), "");
  Eval("ResetBindings()");
  EXPECT_EQ(Keys("Y"), "CTRL-A");
  Eval("SaveBindings()");
  EXPECT_EQ(ReadFile("QTF/bindings.qtf"), saved);
  // A refused name leaves the file as it was.
  EXPECT_EQ(Eval("SetBinding('A\\nquit', 'X')"), "nil");
  Eval("SaveBindings()");
  EXPECT_EQ(ReadFile("QTF/bindings.qtf"), saved);
}

TEST_F(BindingsTest, EveryBadBindingIsSkippedWithItsWarning) {
  CGUIBindings::Destroy();
  Write("Interface/Bindings.xml",
        "<B><Thing/><Binding>x()</Binding><Binding name=\"N\"/><Binding name=\"A\" header=\"2\">a()</Binding>"
        "<Binding name=\"a\">b()</Binding><Binding name=\"C\" header=\"2\">c()</Binding></B>");
  m_table = CGUIBindings::Create("Interface\\Bindings.xml", &m_status);
  EXPECT_EQ(Messages(), "Unknown node type Thing in Interface\\Bindings.xml;"
                        "Found binding with no name in Interface\\Bindings.xml;"
                        "Found binding N with no script in Interface\\Bindings.xml;"
                        "Binding a is defined more than once in Interface\\Bindings.xml;"
                        "Binding header 2 is defined more than once in Interface\\Bindings.xml;");
  // The rows are HEADER2, A and C: C stays although its header repeats, and a clashes with A since
  // case doesn't count.
  EXPECT_EQ(Eval("GetNumBindings()"), "3");
  CGUIBindings::Destroy();
  Write("Interface/Bindings.xml", "<B><Binding");
  m_table = CGUIBindings::Create("Interface\\Bindings.xml", &m_status);
  EXPECT_EQ(Messages(), "Couldn't parse XML in Interface\\Bindings.xml;");
  CGUIBindings::Destroy();
  // A file that can't be opened still gives a table, with no rows in it.
  m_table = CGUIBindings::Create("Interface\\None.xml", &m_status);
  EXPECT_EQ(Messages(), "Couldn't open Interface\\None.xml;");
  EXPECT_EQ(m_table->GetNumVisible(), 0u);
}

TEST(BindingsKeyNames, KeysAndButtonsWithTheirPrefixes) {
  struct Row {
    uint32_t    key, modifiers, repeat;
    const char* name;
  } const keys[] = {
      {0, EVENT_MODIFIER_SHIFT, 0, "SHIFT"},
      {'A', EVENT_MODIFIER_ALT | EVENT_MODIFIER_SHIFT, 0, "ALT-SHIFT-A"},
      {779, 7, 1, "ALT-CTRL-SHIFT-F12"},
      {262, 0, 0, "NUMPAD5"},
      {1, EVENT_MODIFIER_CTRL | EVENT_MODIFIER_ALT, 0, "ALT-CTRL"},
      {999, 0, 0, "UNKNOWN"},
      {'A', 0, 2, nullptr},
  };
  char buffer[32];
  // Prefixes come in the order ALT, CTRL, SHIFT. Keys 0 and 1 add no name of their own, so 0 with
  // shift is just SHIFT. A repeat value of 1 still gets a name, 2 gets none.
  for (const Row& r : keys) {
    const char* got = CGUIBindings::GetKeyName(EvtKeyData{r.key, r.modifiers, r.repeat, 0}, buffer, sizeof buffer);
    EXPECT_STREQ(got, r.name) << r.key;
  }
  EXPECT_EQ(CGUIBindings::GetKeyName(EvtKeyData{'A', 7, 0, 0}, buffer, 8), nullptr);
  // ALT-CTRL-SHIFT-A has 16 characters and needs 17 bytes with its terminator, so this size just
  // fits.
  EXPECT_STREQ(CGUIBindings::GetKeyName(EvtKeyData{'A', 7, 0, 0}, buffer, 17), "ALT-CTRL-SHIFT-A");
  EvtMouseData mouse{};
  // Buttons are flags: 64 is bit 6 and gives BUTTON7. Flags 2 and 4 are crossed, 4 being BUTTON2
  // and 2 BUTTON3.
  mouse.button    = 4;
  mouse.modifiers = EVENT_MODIFIER_CTRL;
  EXPECT_STREQ(CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEDOWN, mouse, buffer, sizeof buffer), "CTRL-BUTTON2");
  mouse.button = 2, mouse.modifiers = 0;
  EXPECT_STREQ(CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEUP, mouse, buffer, sizeof buffer), "BUTTON3");
  mouse.button = 64;
  EXPECT_STREQ(CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEUP, mouse, buffer, sizeof buffer), "BUTTON7");
  mouse.wheelDelta = -1;
  EXPECT_STREQ(CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEWHEEL, mouse, buffer, sizeof buffer), "MOUSEWHEELDOWN");
  EXPECT_EQ(CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEMOVE, mouse, buffer, sizeof buffer), nullptr);
}

}  // namespace
