// Edit boxes: key and character scripts over a focused box (escaped bars, tabs, limits,
// hyperlinks as one character, kills, words, the clipboard), the history ring, horizontal
// scrolling, password and multi-line boxes, focus, the text handlers, mouse selection, the
// input method and a paste that gives what typing the same characters gives.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleEditBox.h"
#include "Frame/CSimpleMessageFrame.h"
#include "Os/Input.h"
#include "Os/OsClipboard.h"
#include "Os/OsGui.h"
#include "Os/OsIME.h"
#include "Os/OsSdlEvents.h"
#include "YUni.h"

#include <SDL.h>

#include <cstdlib>
#include <sstream>

namespace {

constexpr uint32_t SHIFT = EVENT_MODIFIER_SHIFT;
constexpr uint32_t CTRL  = EVENT_MODIFIER_CTRL;
// Play scripts write these keys as plain numbers, so "514" there is BACKSPACE and "S-521" is Shift
// with DEL. A changed value has to be changed in the scripts as well.
enum : uint32_t {
  ESCAPE = 512, ENTER = 513, BACKSPACE = 514, TAB = 515, LEFT = 516, UP = 517, RIGHT = 518, DOWN = 519,
  INSERT = 520, DEL = 521, HOME = 522, END = 523
};

const char* const LINK = "|Hitem:1|h[x]|h";

class CSimpleEditBoxTest : public WidgetFixture {
protected:
  // The clipboard and the input method need the main window: SDL's dummy driver gives one.
  void SetUp() override {
    // SDL reads the driver name when its video starts, so this has to come before OsSdlInitialize.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    OsIMEInitialize();
    ASSERT_TRUE(OsSdlInitialize()) << SDL_GetError();
    m_window = OsGuiCreateWindow("Qorvandel", 1024, 768, 1, OsWindowProc);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
    // The window is registered before the base fixture starts, so it is in place by the time a
    // test loads its first box.
    OsGuiSetGxDevWindow(m_window);
    WidgetFixture::SetUp();
  }
  // The order of SetUp backwards: the base fixture ends while the window and the input method
  // still exist, and the window is unregistered before it is destroyed.
  void TearDown() override {
    WidgetFixture::TearDown();
    OsGuiSetGxDevWindow(nullptr);
    OsGuiDestroyWindow(m_window);
    OsSdlShutdown();
    OsIMEDestroy();
  }
  OsWindow* m_window = nullptr;
  // inner: further attributes of the box's font string.
  CSimpleEditBox* Load(const std::string& attributes = "", const std::string& inner = "", const char* name = "E",
                       float width = 200.0f) {
    // Each handler appends its own word to the Lua global log, so a test can check both which
    // handlers ran and in what order. attributes goes into the EditBox tag itself.
    EXPECT_EQ(LoadXML(std::string("<EditBox name=\"") + name + "\" " + attributes + "><Size><AbsDimension x=\"" +
                      std::to_string(width) + "\" y=\"20\"/></Size><Anchors><Anchor point=\"CENTER\"/></Anchors>"
                      "<FontString font=\"Fonts\\DejaVuSans.ttf\" " + inner + "><FontHeight><AbsValue "
                      "val=\"12\"/></FontHeight></FontString><Scripts>"
                      "<OnEnterPressed>log = (log or '') .. 'enter;'</OnEnterPressed>"
                      "<OnEscapePressed>log = (log or '') .. 'escape;'</OnEscapePressed>"
                      "<OnTabPressed>log = (log or '') .. 'tab;'</OnTabPressed>"
                      "<OnSpacePressed>log = (log or '') .. 'space;'</OnSpacePressed>"
                      "<OnTextSet>log = (log or '') .. 'set;'</OnTextSet>"
                      "<OnTextChanged>log = (log or '') .. 'changed;'</OnTextChanged>"
                      "</Scripts></EditBox>"),
              1);
    Layout();
    // A frame passes here, so text work left over from loading does not run in the middle of a
    // test.
    Update();
    return static_cast<CSimpleEditBox*>(Frame(name));
  }

  // A key sends no character, and Char sends no key. Key(ENTER) therefore tests the key path
  // alone, and text has to come through Type.
  void Key(uint32_t key, uint32_t modifiers = 0) {
    EvtKeyData event{key, modifiers, 0, 0};
    m_top->OnKeyDown(event);
    m_top->OnKeyUp(event);
  }
  void Char(uint32_t c) {
    EvtCharData event{c, 0, 0};
    m_top->OnChar(event);
  }
  // One character event per byte, so this suits ASCII only: a two-byte UTF-8 letter would arrive
  // as two characters. The unsigned type keeps bytes above 127 from turning into huge codes.
  void Type(const std::string& text) {
    for (unsigned char c : text)
      Char(c);
  }
  // A script of steps: "'x" types x, "#9" the character 9, "^K" is Ctrl+K, "S-521" Shift with
  // key 521, "C-516" Ctrl with key 516, a number alone is that key.
  void Play(const std::string& script) {
    // Steps are split at white space, so a space is typed with a lone ' or with #32. "S-516 S-516
    // C-520" is Shift+LEFT twice and then Ctrl+INSERT, which copies the two selected letters.
    std::istringstream in(script);
    for (std::string step; in >> step;) {
      if (step[0] == '#')
        Char((uint32_t)std::stoul(step.substr(1)));
      else if (step[0] == '\'')
        Type(step.size() > 1 ? step.substr(1) : " ");
      else if (step[0] == '^')
        Key((uint32_t)step[1], CTRL);
      else if (step.rfind("S-", 0) == 0)
        Key((uint32_t)std::stoul(step.substr(2)), SHIFT);
      else if (step.rfind("C-", 0) == 0)
        Key((uint32_t)std::stoul(step.substr(2)), CTRL);
      else
        Key((uint32_t)std::stoul(step));
    }
  }
  static std::string Clipboard() {
    char* text = OsClipboardGetString();
    std::string result = text ? text : "<none>";
    OsClipboardFreeString(text);
    return result;
  }
};

TEST_F(CSimpleEditBoxTest, KeyAndCharacterScripts) {
  // Cursors are byte offsets into the stored text, codes included. In "a|Hitem:1|h[x]|hb" the link
  // takes bytes 1 to 15: a cursor of 16 stands right after it, so BACKSPACE removes the link
  // whole, while 12 stands inside its letters, where a typed z is refused.
  const struct {
    const char* text;        // set first
    int32_t     cursor;      // -1: at the end
    const char* clipboard;   // put on the clipboard first, or null
    const char* script;
    const char* expected;
    const char* log;         // handlers that ran, after the set-up
    const char* copied;      // the clipboard afterwards, or null
  } cases[] = {
    {"", -1, nullptr, "'|", "||", "", nullptr},
    {"a||b", -1, nullptr, "^A ^C", "a||b", "", "a|b"},
    {"", -1, nullptr, "#9", "    ", "", nullptr},
    {"ab", -1, nullptr, "513", "ab", "enter;", nullptr},
    {"ab", -1, nullptr, "512 515", "ab", "escape;tab;", nullptr},
    {"ab", -1, nullptr, "'x #32 'y", "abx y", "space;", nullptr},
    {"ab", -1, nullptr, "#1 #27 #127", "ab", "", nullptr},
    {"abc", -1, nullptr, "514", "ab", "", nullptr},
    {"abc", 0, nullptr, "521", "bc", "", nullptr},
    {"abc", 0, nullptr, "S-521", "abc", "", nullptr},
    {"abc", -1, "xy", "S-520", "abcxy", "", nullptr},
    {"abc", -1, "x|y\tz\nw", "^V", "abcx||y    zw", "", nullptr},
    {"abc", -1, nullptr, "S-516 S-516 S-521", "a", "", "bc"},
    {"abc", -1, nullptr, "S-516 S-516 C-520 522 ^D", "bc", "", "bc"},
    {"abc", -1, nullptr, "^A ^X", "", "", "abc"},
    {"abc", -1, nullptr, "S-522 'z", "z", "", nullptr},
    {"abc", 1, nullptr, "^K", "a", "", nullptr},
    {"abc", -1, nullptr, "^K", "abc", "", nullptr},
    {"abc", 2, nullptr, "^U", "c", "", nullptr},
    {"abc", 0, nullptr, "^U", "abc", "", nullptr},
    {"abc", 1, nullptr, "^F ^F 'x ^B ^B ^B ^D", "acx", "", nullptr},
    {"hello world", -1, nullptr, "C-516 'X", "helloX world", "", nullptr},
    {"hello world", 0, nullptr, "C-518 'X", "helloX world", "", nullptr},
    {"hello big world", -1, nullptr, "^W", "hello big ", "", nullptr},
    {"hello big world", -1, nullptr, "516 516 516 516 516 C-514", "hello world", "", nullptr},
    {"hello big world", 5, nullptr, "C-521", "hello world", "", nullptr},
    {"a|Hitem:1|h[x]|hb", 16, nullptr, "514", "ab", "", nullptr},
    {"a|Hitem:1|h[x]|hb", 1, nullptr, "521", "ab", "", nullptr},
    {"a|Hitem:1|h[x]|hb", 12, nullptr, "'z", "a|Hitem:1|h[x]|hb", "", nullptr},
    {"a|Hitem:1|h[x]|hb", 1, nullptr, "518 'z", "a|Hitem:1|h[x]|hzb", "", nullptr},
    {"a|cff00ff00bc|rd", 1, nullptr, "518 518 'z", "a|cff00ff00bc|rzd", "", nullptr},
    {"a|cff00ff00b|rc", -1, nullptr, "^A ^C", "a|cff00ff00b|rc", "", "abc"},
  };
  CSimpleEditBox* box = Load();
  ASSERT_TRUE(box);
  // Keys go to the focused box; if this one had not taken the focus on loading, no row below would
  // mean anything.
  ASSERT_EQ(CSimpleEditBox::GetFocus(), box);
  for (const auto& c : cases) {
    box->SetText(c.text);
    // One more than the byte length is never 0, even for an empty text, and the move stops at the
    // end of the text.
    box->MoveCursor(c.cursor < 0 ? (int32_t)strlen(c.text) + 1 : 1, false);   // a move of 0 is not allowed
    // Written directly, since the cursor keys would not stop at an offset inside a link such as
    // 12.
    if (c.cursor >= 0)
      box->m_cursorPos = c.cursor;
    // A marker replaces what the last row copied, so an old copy cannot pass for a new one.
    OsClipboardSetString(c.clipboard ? c.clipboard : "<unchanged>");
    // OnTextSet and OnTextChanged from the set-up run before log is cleared. No frame follows
    // Play, so the log column holds key and space handlers but never "changed;".
    Update();
    EXPECT_EQ(Run("log = nil"), "");
    Play(c.script);
    EXPECT_STREQ(box->GetText(), c.expected) << c.text << " / " << c.script;
    std::string log = Global("log");
    EXPECT_EQ(log == "nil" ? "" : log, c.log) << c.text << " / " << c.script;
    if (c.copied) {
      EXPECT_EQ(Clipboard(), c.copied) << c.text << " / " << c.script;
    }
    // Whatever a script does, the cursor may not end past the text.
    EXPECT_LE(box->m_cursorPos, box->m_textLength);
  }
}

TEST_F(CSimpleEditBoxTest, LimitsCutFromTheEnd) {
  // A limit of 0 is no limit. With 12 bytes, "|cffff0000" uses 10 and leaves room for "ab". With 3
  // letters, "ab" pasted before "xyz" gives "abxyz", and the cut from the end leaves "abx".
  const struct {
    int32_t     letters;
    int32_t     bytes;
    const char* text;
    const char* paste;
    const char* expected;
  } cases[] = {
    {5, 0, "", "abcdefgh", "abcde"},
    {5, 0, "|cffff0000abcdefg|r", nullptr, "|cffff0000abcde"},   // colour codes are no letters
    {0, 12, "|cffff0000abc", nullptr, "|cffff0000ab"},           // but they are bytes
    {3, 0, "xyz", "ab", "abx"},                                  // pasted at the start
    {2, 0, "a|Hitem:1|h[xyz]|hb", nullptr, "a"},               // a link goes whole, counted by its letters
    {0, 0, "", "a|Hb|h", "a||Hb||h"},                           // pasted bars are escaped
  };
  CSimpleEditBox* box = Load();
  for (const auto& c : cases) {
    box->SetText("");
    // The limits are set before the text, so SetText itself has to do the cutting; the text was
    // emptied first so that nothing of the last row remains.
    box->m_letterLimit = c.letters;
    box->m_byteLimit   = c.bytes;
    box->SetText(c.text);
    if (c.paste) {
      box->m_cursorPos = 0;
      OsClipboardSetString(c.paste);
      Key('V', CTRL);
    }
    EXPECT_STREQ(box->GetText(), c.expected) << c.text << " + " << (c.paste ? c.paste : "");
  }
}

TEST_F(CSimpleEditBoxTest, PasteGivesWhatTypingGives) {
  const struct {
    const char* text;
    int32_t     cursor;
    int32_t     bytes;
    int32_t     letters;
    const char* clip;
  } cases[] = {
    {"", 0, 0, 0, "plain text"},
    {"xyz", 1, 6, 0, "abcdefgh"},
    {"xyz", 0, 0, 4, "a|b\tc"},
    {"a|Hitem:1|h[x]|hb", 1, 0, 0, "pq"},
    {"a|Hitem:1|h[x]|hb", 12, 0, 0, "pq"},
    {"", 0, 0, 0, "\xC3\xA9t\xC3\xA9\n|"},
  };
  CSimpleEditBox* box = Load();
  for (const auto& c : cases) {
    // Both runs must start from the same text and cursor. The limits go off before SetText, so
    // those of the last run cannot cut the starting text, and come on again only for the input.
    auto prepare = [&] {
      box->m_byteLimit = box->m_letterLimit = 0;
      box->SetText(c.text);
      box->m_byteLimit   = c.bytes;
      box->m_letterLimit = c.letters;
      box->m_cursorPos   = c.cursor;
    };
    prepare();
    // Typing goes by code points and not by bytes: the two bytes of an accented letter make one
    // TypeChar call, and used moves p past both.
    for (const char* p = c.clip; *p;) {
      uint32_t used = 0;
      uint32_t ch   = YUniDecodeUTF8(p, &used);
      box->TypeChar(ch);
      p += used;
    }
    // A copy, because prepare and Paste change the text of the box before the comparison.
    std::string typed = box->GetText();
    int32_t     typedCursor = box->m_cursorPos;
    prepare();
    OsClipboardSetString(c.clip);
    box->Paste();
    EXPECT_EQ(box->GetText(), typed) << c.text << " + " << c.clip;
    EXPECT_EQ(box->m_cursorPos, typedCursor) << c.text << " + " << c.clip;
  }
}

// The paste scans plain ASCII in blocks: a character that ends a run is put at every place of
// clips around the block size, plain clips are cut by a byte limit, and each paste is checked
// against typing the same characters.
TEST_F(CSimpleEditBoxTest, PasteRunsEndWhereTypingDoes) {
  CSimpleEditBox* box = Load();
  // Types the clip, then pastes it, into an emptied box under the same limit. The limit is lifted
  // for each clearing and set again before the input.
  auto compare = [&](const std::string& clip, int32_t bytes) {
    box->m_byteLimit = box->m_letterLimit = 0;
    box->SetText("");
    box->m_byteLimit = bytes;
    for (const char* p = clip.c_str(); *p;) {
      uint32_t used = 0;
      box->TypeChar(YUniDecodeUTF8(p, &used));
      // At least one byte is taken each time, so the loop ends even if the decoder reports 0 bytes
      // used.
      p += std::max<uint32_t>(used, 1);
    }
    const std::string typed = box->GetText();
    box->m_byteLimit = 0;
    box->SetText("");
    box->m_byteLimit = bytes;
    OsClipboardSetString(clip.c_str());
    box->Paste();
    EXPECT_EQ(box->GetText(), typed) << "clip \"" << clip << "\" limit " << bytes;
  };
  // The bar gets escaped, the tab becomes spaces, the next two are control characters and the last
  // is a letter of two bytes, which makes its clip one byte longer.
  const char* const stops[] = {"|", "\t", "\x7f", "\x1f", "\xC3\xA9"};
  for (size_t length : {1u, 15u, 16u, 17u, 31u, 33u})
    for (const char* stop : stops)
      for (size_t at = 0; at < length; ++at) {
        std::string clip;
        // Steps of 7 through the 95 printable codes: i = 0 gives a space, 1 gives an apostrophe
        // and 27 gives '~'. A bar would first come at i = 81, past the longest clip, so the stop
        // put in below is the one byte that needs special treatment.
        for (size_t i = 0; i < length; ++i)
          clip += (char)(' ' + (i * 7) % 95);   // every printable byte, '~' and ' ' among them
        clip.replace(at, 1, stop);
        compare(clip, 0);
      }
  std::string plain;
  for (int i = 0; i < 40; ++i)
    plain += (char)('!' + i % 90);
  // 0 is no limit; 15 to 17 cut on either side of a 16-byte block, and 39 to 41 lie around the 40
  // bytes of the clip, so the last two leave it whole.
  for (int32_t bytes : {0, 1, 15, 16, 17, 39, 40, 41})
    compare(plain, bytes);
  compare("", 0);
}

TEST_F(CSimpleEditBoxTest, HistoryRingRecallsNewestFirst) {
  CSimpleEditBox* box = Load("historyLines=\"3\"");
  for (const char* line : {"a", "b", "c", "d"})
    EXPECT_EQ(Run(std::string("E:AddHistoryLine('") + line + "')"), "");
  // The ring has three slots, so the fourth line overwrites "a" in slot 0 while "b" and "c" stay
  // where they were. Slot order is therefore not age order.
  ASSERT_EQ(box->m_historyLines.size(), 3u);
  EXPECT_EQ(box->m_historyLines[0], "d");
  EXPECT_EQ(box->m_historyLines[1], "b");
  EXPECT_EQ(box->m_historyLines[2], "c");
  std::vector<std::string> recalled;
  // Four recalls for three lines: the last one wraps from the oldest back to the newest.
  for (int i = 0; i < 4; ++i) {
    Key(UP);
    recalled.push_back(box->GetText());
  }
  EXPECT_EQ(recalled, (std::vector<std::string>{"d", "c", "b", "d"}));
  // Ctrl+N steps the other way round the ring, from "d" in slot 0 to "b" in slot 1.
  Key('N', CTRL);
  EXPECT_STREQ(box->GetText(), "b");
  EXPECT_TRUE(Says(Run("E:AddHistoryLine()"), "Usage: AddHistoryLine(\"text\")"));
  // The position pointed at slot 1, which a ring of one line no longer has, so it must go back to
  // 0.
  box->SetHistoryLines(1);
  EXPECT_EQ(box->m_historyPos, 0);
}

TEST_F(CSimpleEditBoxTest, SingleLineBoxScrollsToQuarters) {
  CSimpleEditBox* box = Load("", "", "E", 100.0f);
  const float width = box->m_textWidth;
  ASSERT_GT(width, 0.0f);
  // Sixty wide letters cannot fit the 100 pixel box. The view is worked out in Update, so each
  // check of it below follows a frame.
  Type(std::string(60, 'w'));
  Update();
  EXPECT_GT(box->m_visiblePos, 0);
  EXPECT_EQ(box->m_visiblePos + box->m_visibleLen, box->m_textLength);
  const char* text = box->GetText();
  // The cursor at the end sits three quarters across.
  float before = box->m_string->GetTextWidth(text + box->m_visiblePos, (uint32_t)(box->m_cursorPos - box->m_visiblePos));
  // The view starts at a whole letter, so the cursor can miss the exact quarter by up to one
  // glyph; the bounds here and below allow just that.
  const float glyph = box->m_string->GetTextWidth("w", 1);
  EXPECT_LE(before, 0.75f * width);
  EXPECT_GT(before, 0.75f * width - glyph);
  EXPECT_TRUE(box->m_cursor->IsShown());
  Key(HOME);
  Update();
  EXPECT_EQ(box->m_visiblePos, 0);
  Key(END);
  Update();
  // Enough LEFT presses to stand one letter before the old left edge: with 60 letters and a view
  // from 40, that is 21 presses, ending at 39. The frame comes after the last press, so the view
  // jumps once.
  const int32_t endPos = box->m_visiblePos;
  // Left past the left edge: the cursor a quarter across.
  for (int32_t i = box->m_cursorPos - endPos + 1; i > 0; --i)
    Key(LEFT);
  Update();
  EXPECT_LT(box->m_visiblePos, endPos);
  before = box->m_string->GetTextWidth(text + box->m_visiblePos, (uint32_t)(box->m_cursorPos - box->m_visiblePos));
  EXPECT_LE(before, 0.25f * width);
  EXPECT_GT(before, 0.25f * width - glyph);
  EXPECT_GE(box->m_cursorPos, box->m_visiblePos);
  EXPECT_LE(box->m_cursorPos, box->m_visiblePos + box->m_visibleLen);
}

TEST_F(CSimpleEditBoxTest, PasswordBoxMasksCopiesNothingAndDoesNotScroll) {
  CSimpleEditBox* box = Load("password=\"true\"", "", "E", 60.0f);
  Type("secret|");
  Type(std::string(40, 'x'));
  Update();
  // One star for each stored byte, so offsets into the mask and into the text agree.
  EXPECT_EQ(box->m_passwordText, std::string((size_t)box->m_textLength, '*'));
  EXPECT_EQ(box->m_visiblePos, 0);
  EXPECT_EQ(std::string(box->m_string->GetText()), std::string((size_t)box->m_visibleLen, '*'));
  // The copy has to leave the clipboard empty; had it done nothing, "before" would still be there.
  OsClipboardSetString("before");
  Key('A', CTRL);
  Key('C', CTRL);
  EXPECT_EQ(Clipboard(), "");
  EvtImeData start{1, 0, 0, 0};
  // The event counts as handled, yet the mode stays 0, where the same event in an ordinary box
  // sets it to 1.
  EXPECT_TRUE(box->OnIMEEvent(start));
  EXPECT_EQ(box->m_imeInputMode, 0);
}

TEST_F(CSimpleEditBoxTest, FocusFollowsShowingHidingAndScripts) {
  CSimpleEditBox* a = Load();
  CSimpleEditBox* b = Load("", "", "F");
  // Focus is claimed on showing only when no box has it, so loading F must not take it from E.
  EXPECT_EQ(CSimpleEditBox::GetFocus(), a);   // b found a focused box when shown
  Type("x");
  EXPECT_STREQ(a->GetText(), "x");
  EXPECT_STREQ(b->GetText(), "");
  EXPECT_EQ(Run("F:SetFocus()"), "");
  EXPECT_EQ(CSimpleEditBox::GetFocus(), b);
  EXPECT_FALSE(a->m_cursor->IsShown());
  b->Hide();
  // Hiding the focused box leaves nobody focused; the focus does not pass back to a.
  EXPECT_EQ(CSimpleEditBox::GetFocus(), nullptr);
  Type("y");   // a takes the focus when offered input with no box focused
  EXPECT_EQ(CSimpleEditBox::GetFocus(), a);
  EXPECT_STREQ(a->GetText(), "xy");
  EXPECT_EQ(Run("E:ClearFocus()"), "");
  EXPECT_EQ(CSimpleEditBox::GetFocus(), nullptr);
  // Without auto focus the box no longer claims input on offer, so the root reports the key as not
  // handled.
  a->m_autoFocus = 0;
  EvtKeyData key{'q', 0, 0, 0};
  EXPECT_FALSE(m_top->OnKeyDown(key));   // nobody focused, nobody takes it
}

TEST_F(CSimpleEditBoxTest, TextHandlersRunOnceAFrame) {
  CSimpleEditBox* box = Load();
  // OnTextSet runs inside SetText. OnTextChanged waits for the next frame, where the edits that
  // follow, two letters and a BACKSPACE, make a single "changed;".
  EXPECT_EQ(Run("log = nil E:SetText('abc')"), "");
  EXPECT_EQ(Global("log"), "set;");
  Type("de");
  Key(BACKSPACE);
  Update();
  EXPECT_EQ(Global("log"), "set;changed;");
  Update();
  EXPECT_EQ(Global("log"), "set;changed;");
  // t is read before the inserts, so it shows "abcd", the typed text less one letter. The number 5
  // is ignored without an error, and the '!' still goes in.
  EXPECT_EQ(Run("t = E:GetText() E:Insert(5) E:Insert('!')"), "");
  EXPECT_EQ(Global("t"), "abcd");
  EXPECT_STREQ(box->GetText(), "abcd!");
  EXPECT_TRUE(Says(Run("E:SetText()"), "Usage: SetText(\"text\")"));
  // An explicit nil empties the box, while a missing argument is a usage error.
  EXPECT_EQ(Run("E:SetText(nil)"), "");
  EXPECT_STREQ(box->GetText(), "");
  EXPECT_TRUE(Says(Run("E:SetTextInsets(1, 2, 3)"), "Usage: SetTextInsets(l, r, t, b)"));
  EXPECT_EQ(Run("E:SetTextInsets(8, 0, 0, 0)"), "");
  EXPECT_FLOAT_EQ(box->m_insetLeft, 8 * PIXEL);
  EXPECT_EQ(Run("E:SetTextColor(1, 0, 0)"), "");
  NQuillan::CImVector color;
  // The cursor takes the text colour: opaque red, with alpha in the top byte.
  box->m_cursor->GetVertexColor(&color);
  EXPECT_EQ(color.Packed(), 0xFFFF0000u);
}

TEST_F(CSimpleEditBoxTest, MultiLineBoxesTakeNewlinesMoveByLinesAndGrow) {
  CSimpleEditBox* box = Load("multiLine=\"true\"", "", "E", 200.0f);
  Type("first");
  // In a multi-line box ENTER adds a newline, where a single-line box runs OnEnterPressed and
  // keeps its text.
  Key(ENTER);
  Type("second line");
  Update();
  EXPECT_STREQ(box->GetText(), "first\nsecond line");
  // Two lines give three entries. The second line starts at 6, after the five letters of "first"
  // and the newline.
  ASSERT_EQ(box->m_lineStarts.size(), 3u);
  EXPECT_EQ(box->m_lineStarts[1], 6);
  const float twoLines = box->GetHeight();
  Key(UP);
  EXPECT_EQ(box->m_cursorPos, 5);   // column 11 clamped to before the newline
  Key(HOME);
  // From offset 0 down to the start of the second line at 6: the selection takes in the newline,
  // hence six bytes for a five-letter line.
  Key(DOWN, SHIFT);
  EXPECT_EQ(box->m_cursorPos, 6);
  EXPECT_EQ(box->m_selectionEnd - box->m_selectionStart, 6);
  Key(END);
  Key(ENTER);
  Type("third");
  Update();
  EXPECT_GT(box->GetHeight(), twoLines);
}

TEST_F(CSimpleEditBoxTest, MouseSelectsFromWhereItWentDown) {
  CSimpleEditBox* box = Load();
  box->SetText("abcdefgh");
  Update();
  NQuillan::CRect rect;
  ASSERT_TRUE(box->m_string->GetRect(&rect));
  const float y = (rect.t + rect.b) / 2;
  const float w = box->m_string->GetTextWidth("abc", 3);
  // The small offset puts the point just past the edge after "abc", so rounding cannot place it on
  // the letter before.
  EXPECT_TRUE(box->OnMouseDown(MouseAt(rect.l + w + 0.0001f, y, 1, 1)));
  EXPECT_EQ(box->m_cursorPos, 3);
  box->OnFrameMouseMove(MouseAt(rect.l + box->m_string->GetTextWidth("abcdef", 6) + 0.0001f, y, 0, 1));
  EXPECT_EQ(box->m_selectionStart, 3);
  EXPECT_EQ(box->m_selectionEnd, 6);
  // The release is at the left edge, yet the selection drawn below is still "def": letting go ends
  // the selecting without moving its end.
  EXPECT_TRUE(box->OnMouseUp(MouseAt(rect.l, y, 1, 0)));
  EXPECT_FALSE(box->m_mouseSelecting);
  Update();
  EXPECT_TRUE(box->m_selectionTextures[0]->IsShown());
  // A selection within one line needs one texture, so the next stays hidden.
  EXPECT_FALSE(box->m_selectionTextures[1]->IsShown());
  EXPECT_NEAR(box->m_selectionTextures[0]->GetWidth(), box->m_string->GetTextWidth("def", 3), 1e-6);
  // A press left of the text goes to the first position.
  box->OnMouseDown(MouseAt(rect.l - 0.01f, y, 1, 1));
  EXPECT_EQ(box->m_cursorPos, 0);
}

TEST_F(CSimpleEditBoxTest, CompositionsIgnoreCharactersAndCandidatesListAPage) {
  CSimpleEditBox* box = Load();
  // Event 1 starts a composition and event 6 ends it. Between them typed characters must not reach
  // the text.
  EXPECT_TRUE(box->OnIMEEvent(EvtImeData{1, 0, 0, 0}));
  EXPECT_EQ(box->m_imeInputMode, 1);
  Type("ab");
  EXPECT_STREQ(box->GetText(), "");
  const char* const candidates[] = {"one", "", "three"};
  // Index 4 of 7 is shown as 5/7. The lines go in from the bottom up, the count first and then
  // candidates 3 to 1, and the empty candidate becomes a space so that it still takes a line.
  ASSERT_TRUE(box->SetCandidates(3, 7, 4, candidates));
  CSimpleMessageFrame* frame = box->m_candidateFrame;
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->m_pending.size(), 4u);
  EXPECT_EQ(frame->m_pending[0].text, "> 5/7");
  EXPECT_EQ(frame->m_pending[1].text, "3: three");
  EXPECT_EQ(frame->m_pending[2].text, " ");
  EXPECT_EQ(frame->m_pending[3].text, "1: one");
  EXPECT_TRUE(frame->IsVisible());
  // An empty list is refused.
  EXPECT_FALSE(box->SetCandidates(0, 0, 0, nullptr));
  EXPECT_TRUE(box->OnIMEEvent(EvtImeData{6, 0, 0, 0}));
  EXPECT_EQ(box->m_imeInputMode, 0);
  EXPECT_FALSE(frame->IsVisible());
  Type("ab");
  EXPECT_STREQ(box->GetText(), "ab");
}

TEST_F(CSimpleEditBoxTest, EachShownBoxCountsOnceInTheInputMethod) {
  const uint32_t before = OsIMEGetEnableCount();
  CSimpleEditBox* a     = Load();
  Load("", "", "F");
  EXPECT_EQ(OsIMEGetEnableCount(), before + 2);
  a->Hide();
  // The second Hide finds the box hidden already and must not lower the count again.
  a->Hide();
  EXPECT_EQ(OsIMEGetEnableCount(), before + 1);
  // The destructor has to give back the count of a box that is still shown, or it would stay
  // raised for good.
  delete Frame("F");   // destroyed while shown
  EXPECT_EQ(OsIMEGetEnableCount(), before);
  // Without a main window (tools, layout tests) boxes come and go without one.
  OsGuiSetGxDevWindow(nullptr);
  CSimpleEditBox* b = Load("", "", "G");
  b->Hide();
  b->Show();
  delete b;
  OsGuiSetGxDevWindow(m_window);
  // Loading, hiding, showing and deleting G without a window must leave the count level.
  EXPECT_EQ(OsIMEGetEnableCount(), before);
}

TEST_F(CSimpleEditBoxTest, LayoutCapsAndRefusals) {
  CSimpleEditBox* box = Load("letters=\"99999999\" historyLines=\"100000\" blinkSpeed=\"-1\"", "bytes=\"16\"");
  EXPECT_EQ(box->m_letterLimit, EDITBOX_LIMIT_MAX);
  EXPECT_EQ(box->m_historySize, EDITBOX_HISTORY_MAX);
  // The byte limit is one less than the bytes attribute, so 16 gives 15; the capped box below
  // follows the same rule.
  EXPECT_EQ(box->m_byteLimit, 15);
  EXPECT_EQ(box->m_blinkSpeed, 0.0f);
  CSimpleEditBox* big = Load("", "bytes=\"2000000000\"", "F");
  EXPECT_TRUE(HasMessage("FontString bytes 2000000000 capped at 1048576"));
  EXPECT_EQ(big->m_byteLimit, FONTSTRING_MAX_BYTES - 1);
  // Positions inside a code go to its start, so moves and edits never stand inside one.
  box->m_byteLimit = 0;
  box->SetText("a|cff00ff00bc");
  // The colour code takes bytes 1 to 10, so both ends of this range lie inside it and the code
  // goes as a whole.
  box->DeleteRange(4, 5);
  EXPECT_STREQ(box->GetText(), "abc");
  box->SetText("a|cff00ff00bc");
  box->m_cursorPos = 5;
  box->MoveCursor(1, false);
  // From 5 the cursor counts as standing at 1; one step passes the ten bytes of the code and the
  // "b", which makes 12.
  EXPECT_EQ(box->m_cursorPos, 12);
  box->m_cursorPos = 5;
  box->Insert("x", false);
  EXPECT_STREQ(box->GetText(), "ax|cff00ff00bc");
  // A code too long for its entry: single bad bytes.
  std::string longLink = "|H" + std::string(70000, 'a') + "|hx|h";
  box->m_byteLimit = 0;
  box->SetText(longLink.c_str());
  EXPECT_EQ(box->m_charInfo[0] & EDITBOX_CHAR_LENGTH, 1u);
}

}  // namespace
