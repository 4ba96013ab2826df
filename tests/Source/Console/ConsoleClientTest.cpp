// The console window: its line list, the input line's keys, the window commands and output
// from several threads.
#include "Console/ConsoleClient.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Os/OsClipboard.h"
#include "engine/Gxu/GxuFontFixture.h"
#include "Source/Console/ConsoleFixture.h"

#include <SDL.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class ConsoleClientTest : public GxuFontFixture {
protected:
  void SetUp() override {
    GxuFontFixture::SetUp();
    // The default console font is looked up as ARIALN.ttf, so another face is copied under that
    // name before the screen starts.
    CopyFace("DejaVuSans.ttf", "ARIALN.ttf");
    ConsoleCommandInitialize();
    ConsoleScreenInitialize(nullptr);
  }
  void TearDown() override {
    // The screen goes first and the command list last, with the console variables dropped in
    // between.
    ConsoleScreenDestroy();
    CVarDestroy();
    ConsoleCommandDestroy();
    GxuFontFixture::TearDown();
  }
  static CONSOLESTATE State() {
    CONSOLESTATE s;
    ConsoleGetState(&s);
    return s;
  }
  static void Key(uint32_t key, uint32_t modifiers = 0) {
    EvtKeyData k{key, modifiers, 0, 0};
    ConsoleKeyDownHandler(&k, nullptr);
  }
  // A result of 1 means the event passes on to the game, 0 that the console used it up.
  static int KeyResult(uint32_t key, uint32_t modifiers = 0) {
    EvtKeyData k{key, modifiers, 0, 0};
    return ConsoleKeyDownHandler(&k, nullptr);
  }
  static void KeyUp(uint32_t key) {
    EvtKeyData k{key, 0, 0, 0};
    ConsoleKeyUpHandler(&k, nullptr);
  }
  // Sends the text one character at a time and returns 1 if at least one of them passed through.
  // The cast to unsigned char keeps bytes above 127 from turning into huge codes.
  static int Type(const char* text) {
    int result = 0;
    for (const char* c = text; *c; ++c) {
      EvtCharData ch{(uint32_t)(unsigned char)*c, 0, 0};
      result |= ConsoleCharHandler(&ch, nullptr);
    }
    return result;
  }
  // The default step is about one frame at 60 frames per second.
  static void Idle(float seconds = 0.016f) {
    EvtIdleData idle{seconds, 0};
    ConsoleIdleHandler(&idle, nullptr);
  }
  static void Open() {
    ConsoleSetVisible(1);
  }

  ConsoleCapture out;
};

}  // namespace

TEST_F(ConsoleClientTest, VersionIsTheFirstLineAndEarlyOutputIsDropped) {
  CONSOLESTATE s = State();
  ASSERT_GE(s.lines, 1u);
  // Index 0 is the newest line, so the last index is the oldest. rfind with position 0 tests only
  // the start of the string, and npos means the line does not begin with the echoed command.
  EXPECT_EQ(ConsoleGetLine(s.lines - 1).rfind("> ver", 0), std::string::npos);
  EXPECT_STREQ(ConsoleGetFontName(), CONSOLE_DEFAULT_FONT);
  ConsoleScreenDestroy();
  EXPECT_EQ(ConsoleWrite("before", 0), 0);   // no font: dropped from the window
  EXPECT_TRUE(out.Has("before"));            // the sink still sees it
  EXPECT_EQ(State().lines, 0u);
  // The screen is brought back because TearDown destroys it again.
  ConsoleScreenInitialize(nullptr);
}

TEST_F(ConsoleClientTest, LineListKeepsTheNewest256) {
  ConsoleCommandExecute("clear", 0);
  for (int i = 0; i < 257; ++i)
    ConsoleWrite(("line " + std::to_string(i)).c_str(), CONSOLE_COLOR_DEFAULT);
  CONSOLESTATE s = State();
  EXPECT_EQ(s.lines, 256u);
  EXPECT_EQ(ConsoleGetLine(0), "line 256");
  EXPECT_EQ(ConsoleGetLine(255), "line 1");
  EXPECT_EQ(s.strings, 256u);
  // clear frees everything; the next key press makes a new input line.
  ConsoleCommandExecute("clear", 0);
  EXPECT_EQ(State().lines, 0u);
  Open();
  Key(516);
  s = State();
  EXPECT_EQ(s.lines, 1u);
  EXPECT_TRUE(s.hasInput);
  EXPECT_EQ(s.input, "> ");
  // Output goes after the input line.
  ConsoleWrite("after", 0);
  // The input line stays at index 0 as if it were the newest, and output is slotted in behind it.
  EXPECT_EQ(ConsoleGetLine(0), "> ");
  EXPECT_EQ(ConsoleGetLine(1), "after");
}

TEST_F(ConsoleClientTest, InputKeys) {
  // The shared zz prefix lets Tab match just these two, so the cycling cases have a known result.
  ConsoleCommandRegister("zzalpha", [](const char*, const char*) { return 1; }, CATEGORY_DEBUG, nullptr);
  ConsoleCommandRegister("zzbeta", [](const char*, const char*) { return 1; }, CATEGORY_DEBUG, nullptr);
  Open();
  struct Case {
    const char*              name;
    std::vector<uint32_t>    keys;   // key codes; 0x10000 | c types a character, 0x20000 | k is Shift+k
    const char*              input;
    // Counted from the start of the line, prompt included: an empty input has the cursor at 2.
    uint32_t                 cursor;
  };
  // In "home and end", a and b give "> ab", Home moves the cursor to 2, c gives "> cab", End moves
  // it to 5 and d gives "> cabd" with the cursor at 6.
  const Case cases[] = {
      {"typing", {0x10000 | 'a', 0x10000 | 'b'}, "> ab", 4},
      {"backspace at the prompt", {514, 514}, "> ", 2},
      {"backspace and left", {0x10000 | 'a', 0x10000 | 'b', 516, 514}, "> b", 2},
      {"delete at the end", {0x10000 | 'a', 521}, "> a", 3},
      {"delete inside", {0x10000 | 'a', 0x10000 | 'b', 522, 521}, "> b", 2},
      {"left stops at the prompt", {516, 516, 0x10000 | 'x'}, "> x", 3},
      {"home and end", {0x10000 | 'a', 0x10000 | 'b', 522, 0x10000 | 'c', 523, 0x10000 | 'd'}, "> cabd", 6},
      {"escape clears", {0x10000 | 'a', 512}, "> ", 2},
      {"tab completes", {0x10000 | 'z', 0x10000 | 'z', 515}, "> zzalpha", 9},
      {"tab cycles", {0x10000 | 'z', 0x10000 | 'z', 515, 515}, "> zzbeta", 8},
      {"shift tab goes back", {0x10000 | 'z', 0x10000 | 'z', 515, 515, 0x20000 | 515}, "> zzalpha", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Key(523);   // End, then Escape clears what the previous case left (it hides at the prompt)
    Key(512);
    Open();
    for (uint32_t k : c.keys) {
      // The tag bits above the low 16 choose the handler, character or key; the low 16 carry the
      // code itself.
      if (k & 0x10000)
        Type(std::string(1, (char)(k & 0xFFFF)).c_str());
      else
        Key(k & 0xFFFF, (k & 0x20000) ? 1u : 0u);
    }
    CONSOLESTATE s = State();
    EXPECT_EQ(s.input, c.input);
    EXPECT_EQ(s.cursor, c.cursor);
  }
  ConsoleCommandUnregister("zzalpha");
  ConsoleCommandUnregister("zzbeta");
}

TEST_F(ConsoleClientTest, HistoryBrowsing) {
  Open();
  // 40 entries are more than the history depth of 32, so the oldest eight can no longer be
  // reached.
  for (int i = 0; i < 40; ++i) {
    Type(("echo" + std::to_string(i)).c_str());
    Key(513);
  }
  Key(517);
  EXPECT_EQ(State().input, "> echo39");
  EXPECT_EQ(State().historyIndex, 0);
  // The presses beyond the end have no effect: index 31 counted back from echo39 is echo8.
  for (int i = 0; i < 40; ++i)
    Key(517);
  EXPECT_EQ(State().historyIndex, 31);   // stops below the depth
  EXPECT_EQ(State().input, "> echo8");
  // From index 31 it takes 32 steps to reach -1, which means no entry is being browsed and the
  // input is empty again.
  for (int i = 0; i < 32; ++i)
    Key(519);
  EXPECT_EQ(State().historyIndex, -1);
  EXPECT_EQ(State().input, "> ");
  Key(519);   // not browsing: nothing changes
  EXPECT_EQ(State().historyIndex, -1);
}

TEST_F(ConsoleClientTest, ClipboardPasteAndPassThrough) {
  // The dummy driver lets SDL video start without a display, and it has to be chosen before the
  // subsystem is initialised.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_EQ(OsClipboardSetString("pasted"), 1);
  Open();
  Key(86, 2);
  EXPECT_EQ(State().input, "> pasted");
  // A held console key lets every event pass to the game.
  Key(CONSOLE_KEY);     // toggles (closes) and is held
  Key(CONSOLE_KEY);     // a repeat toggles again: open, still held
  ASSERT_TRUE(ConsoleIsActive());
  // While the console key is held, Backspace is reported as passed on and leaves the input alone.
  // After the key is released, the same press removes the last letter.
  EXPECT_EQ(KeyResult(514), 1);
  EXPECT_EQ(Type("x"), 1);
  EXPECT_EQ(State().input, "> pasted");
  KeyUp(CONSOLE_KEY);
  EXPECT_EQ(KeyResult(514), 0);
  EXPECT_EQ(State().input, "> paste");
  // Hidden: input passes.
  ConsoleSetVisible(0);
  EXPECT_EQ(KeyResult(514), 1);
  EXPECT_EQ(Type("y"), 1);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(ConsoleClientTest, WindowCommands) {
  struct Case {
    const char*              line;
    std::vector<std::string> expect;   // lines printed, in order
  };
  const Case cases[] = {
      {"fontcolor bogus 1 2 3",
       {"Unknown color class. Choose 'input','echo','warning','admin',or 'global' as the first parameter"}},
      {"bgcolor 255 300 0 0",
       {"One or more colors are not in the 0 to 255 range or missing.",
        "Make sure to specify the red, green and blue colors."}},
      {"consolelines", {"Please specify how many lines to display"}},
      {"settings", {"Font Height is 0.020000", "Font Name is Fonts\\ARIALN.ttf", "Number of Console Lines 10.000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    out.Clear();
    ConsoleCommandExecute(c.line, 0);
    for (const std::string& e : c.expect)
      EXPECT_TRUE(out.Has(e)) << e;
  }
  // The bgcolor line with 300 in it was refused as a whole, so none of its values reached the
  // background.
  EXPECT_EQ(ConsoleGetColor(CONSOLE_COLOR_BACKGROUND), 0xC0000000u);
  out.Clear();
  ConsoleCommandExecute("bgcolor 1 2", 0);
  EXPECT_TRUE(out.Has("Invalid number of parameters"));
  ConsoleCommandExecute("fontcolor Error 1 2 3", 0);
  // fontcolor takes red, green and blue and the alpha comes out as FF, while highlightcolor below
  // takes alpha first, so 16 becomes 0x10.
  EXPECT_EQ(ConsoleGetColor(CONSOLE_COLOR_ERROR), 0xFF010203u);
  ConsoleCommandExecute("highlightcolor 16 1 2 3", 0);
  EXPECT_EQ(ConsoleGetColor(CONSOLE_COLOR_HIGHLIGHT), 0x10010203u);

  ConsoleCommandExecute("fontsize 99", 0);
  CONSOLESTATE s = State();
  // 99 is cut down to the largest height, 0.05. The window keeps its height of 0.2, so the line
  // count drops to 0.2 / 0.05 = 4.
  EXPECT_FLOAT_EQ(s.fontHeight, 0.05f);
  EXPECT_FLOAT_EQ(s.height, 0.2f);
  EXPECT_FLOAT_EQ(s.numLines, 4.0f);
  CONSOLECOMMAND* lines = ConsoleCommandFind("consolelines");
  ASSERT_TRUE(lines);
  // The handler is called directly because its return value is what is checked: zero lines are
  // refused with 0.
  EXPECT_EQ(lines->m_handler("consolelines", "0"), 0);
  ConsoleCommandExecute("consolelines 5", 0);
  // Five lines at font height 0.05 make a window of 0.25.
  EXPECT_FLOAT_EQ(State().height, 0.25f);
  ConsoleCommandExecute("proportionaltext", 0);
  EXPECT_EQ(State().textFlags, 0x18u);
  ConsoleCommandExecute("spacing 2.5", 0);
  EXPECT_FLOAT_EQ(State().spacing, 2.5f);
  ConsoleCommandExecute("font DejaVuSansMono", 0);
  EXPECT_STREQ(ConsoleGetFontName(), "Fonts\\DejaVuSansMono.ttf");
  ConsoleCommandExecute("font Missing", 0);
  // A face that cannot be found leaves the current font in place.
  EXPECT_STREQ(ConsoleGetFontName(), "Fonts\\DejaVuSansMono.ttf");
  ConsoleCommandExecute("default", 0);
  s = State();
  EXPECT_FLOAT_EQ(s.fontHeight, 0.02f);
  EXPECT_FLOAT_EQ(s.height, 0.2f);
  EXPECT_EQ(s.textFlags, 0x18u);   // flags and spacing stay
  EXPECT_STREQ(ConsoleGetFontName(), CONSOLE_DEFAULT_FONT);
  EXPECT_EQ(ConsoleGetColor(CONSOLE_COLOR_ERROR), 0xFFFF0000u);
  // Every line is accounted for once: its string is built, its string is pending, or it is the
  // input line.
  EXPECT_EQ(s.strings + s.pendingStrings + (s.hasInput ? 1u : 0u), s.lines);
  Open();
  ConsoleCommandExecute("closeconsole", 0);
  EXPECT_FALSE(ConsoleIsActive());
}

TEST_F(ConsoleClientTest, RepeatRunsOncePerIdle) {
  ConsoleCommandExecute("repeat 3 ver", 0);
  EXPECT_EQ(State().repeatCount, 3u);
  out.Clear();
  // The number of lines one run prints, measured on the first idle so that the test does not
  // depend on what ver writes.
  size_t perRun = 0;
  // Five idles for three repeats: the last two must print nothing.
  for (int i = 0; i < 5; ++i) {
    Idle();
    if (i == 0)
      perRun = out.lines.size();
  }
  // Without this check, a command that printed nothing would pass as 0 == 3 * 0.
  ASSERT_GT(perRun, 0u);
  EXPECT_EQ(out.lines.size(), 3 * perRun);
  EXPECT_EQ(State().repeatCount, 0u);
}

TEST_F(ConsoleClientTest, WindowSlidesAtFiveHeightsPerSecond) {
  Open();
  // The bottom edge moves 5 units per second, so 0.1 s would allow 0.5, but the slide stops after
  // 0.2 at the open position.
  Idle(0.1f);
  EXPECT_FLOAT_EQ(State().bottom, 0.8f);   // target 1 - 0.2 reached, not passed
  ConsoleSetVisible(0);
  Idle(0.02f);
  // 0.02 s at 5 units per second is 0.1, from 0.8 to 0.9.
  EXPECT_FLOAT_EQ(State().bottom, 0.9f);
  Idle(1.0f);
  EXPECT_FLOAT_EQ(State().bottom, 1.0f);
}

TEST_F(ConsoleClientTest, WritesFromThreadsBuildStringsOnTheMainThread) {
  ConsoleCommandExecute("clear", 0);
  std::vector<std::thread> threads;
  // Four threads write 100 lines each; of the 400, the newest 256 remain.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i)
        ConsoleWrite(("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str(), 0);
    });
  // All writers have finished before the state is read, so the counts below are final.
  for (std::thread& t : threads)
    t.join();
  CONSOLESTATE s = State();
  EXPECT_EQ(s.lines, 256u);
  // Lines from other threads are stored at once but their strings only queued; lines written on
  // the main thread have theirs built directly.
  EXPECT_EQ(s.strings, 0u);
  EXPECT_EQ(s.pendingStrings, 256u);
  // Which lines survive depends on how the threads interleave, so only the common start of each is
  // checked.
  for (uint32_t i = 0; i < s.lines; ++i)
    EXPECT_EQ(ConsoleGetLine(i).rfind("thread ", 0), 0u);
  // A single idle on the main thread builds the whole backlog.
  Idle();
  s = State();
  EXPECT_EQ(s.strings, 256u);
  EXPECT_EQ(s.pendingStrings, 0u);
}
