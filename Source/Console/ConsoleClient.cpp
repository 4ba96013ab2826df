/*
 * Runs a drop-down text console: it keeps a list of output lines, edits one input line, and paints
 * both over a window that slides in from the top of the screen. Input handlers change a single
 * shared state. The idle handler moves the window edge and runs repeated commands, and two layer
 * callbacks paint the result. Text may be written from other threads, so the line list is guarded
 * by a lock, while font strings are built and destroyed on the main thread, at the next idle or
 * paint if needed. Initialization must come first, because it records the main thread and makes
 * the font without which no line is kept.
 */
#include "Console/ConsoleClient.h"

#include "Console/ConsoleCommand.h"
#include "Event/EvtApi.h"
#include "Event/FrameCoords.h"
#include "Gxu/GxuFont.h"
#include "Os/OsClipboard.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Quillan/CRect.h"
#include "Scrn/Scrn.h"
#include "Scrn/ScrnPerf.h"
#include "Services/TextBlock.h"
#include "YLock.h"
#include "gx/GxApi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// ---- keys ----------------------------------------------------------------------------------------
constexpr uint32_t KEY_SHIFT = 0, KEY_ALT = 2, KEY_C = 67, KEY_V = 86;
constexpr uint32_t KEY_ESCAPE = 512, KEY_ENTER = 513, KEY_BACKSPACE = 514, KEY_TAB = 515, KEY_LEFT = 516,
                   KEY_UP = 517, KEY_RIGHT = 518, KEY_DOWN = 519, KEY_DELETE = 521, KEY_HOME = 522,
                   KEY_END = 523, KEY_PAGEUP = 524, KEY_PAGEDOWN = 525;
// HandleKey compares modifiers for equality, not by bit test, so a value of 3 matches neither
// constant.
constexpr uint32_t MOD_SHIFT = 1, MOD_CTRL = 2;
// Must equal the length of CONSOLE_PROMPT, because InputLine starts the editable text here. It
// must also stay above zero, since a nonzero cursor is what marks the input line.
constexpr uint32_t PROMPT_CHARS = 2;

// CmdDefault restores these values. CONSOLE::colors repeats them as its initial state, so a
// changed default has to be changed in both places.
constexpr uint32_t s_defaultColors[NUM_CONSOLECOLORS] = {
    0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFFFF0000, 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFFFF, 0x80FFFFFF, 0xC0000000};
// The index of a name is its color class, so the order must follow the CONSOLE_COLOR values.
// Background and highlight are set by their own commands and have no name here.
const char* const s_colorNames[] = {"default", "input", "echo", "error", "warning", "global", "admin"};

// One row of the console. The list owns it, and it goes through FreeLine rather than a plain
// delete, because its font string may only be destroyed on the main thread.
struct CONSOLELINE {
  std::string text;
  uint32_t    cursor     = 0;   // nonzero only on the input line
  // Byte offset where the typed text begins, just after the prompt. Editing keeps the cursor at or
  // above it.
  uint32_t    inputStart = 0;
  uint32_t    colorClass = 0;
  // Null until the main thread has built it, and also when there is no font.
  CGxString*  string     = nullptr;
};

// A drag across one line. It holds a copy of the text, so it stays usable when the line itself is
// trimmed or cleared.
struct SELECTION {
  uint32_t    state = 0;        // 0 none, 1 dragging, 2 done
  std::string text;
  float       pressX = 0.0f, currentX = 0.0f;
  // Half-open range into text: first is included, last is not.
  uint32_t    first = 0, last = 0;
  // The highlight rectangle in screen coordinates, fixed when the mouse moves. It doesn't follow
  // the text when the view scrolls.
  float       left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};

struct CONSOLE {
  YCritSect                lock;          // the line list and what strings need
  std::deque<CONSOLELINE*> lines;         // newest first
  // The line shown lowest above the input row. Scrolling moves it, and null counts as the newest
  // line.
  CONSOLELINE*             anchor = nullptr;
  std::vector<CGxString*>  deadStrings;   // freed off the main thread, destroyed on it
  uint32_t                 colors[NUM_CONSOLECOLORS] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFFFF0000, 0xFFFFFF00,
                                                        0xFFFFFFFF, 0xFFFFFFFF, 0x80FFFFFF, 0xC0000000};
  int                      visible    = 0;
  std::string              fontName   = CONSOLE_DEFAULT_FONT;
  HTEXTFONT                font       = nullptr;
  // In screen units, where the full height is 1.0. The font size, line count and height are tied
  // by height = numLines * fontHeight, so changing one means recomputing another.
  float                    fontHeight = CONSOLE_DEFAULT_FONT_HEIGHT;
  float                    numLines   = CONSOLE_DEFAULT_LINES;
  float                    height     = CONSOLE_DEFAULT_LINES * CONSOLE_DEFAULT_FONT_HEIGHT;
  uint32_t                 textFlags  = CONSOLE_DEFAULT_TEXT_FLAGS;
  float                    spacing    = 0.0f;
  // The y of the window's lower edge, with y growing upward: 1.0 means fully closed, and 1.0 -
  // height fully open.
  float                    bottom     = 1.0f;
  float                    invWidth   = 1.0f, invHeight = 1.0f;
  char                     repeatCommand[CONSOLE_REPEAT_CHARS + 1] = {};
  uint32_t                 repeatCount = 0;
  // -1 while no history entry is shown, otherwise the index last passed to ConsoleCommandHistory.
  int32_t                  historyIndex = -1;
  int                      completing = 0;
  // The text as typed before the first Tab. Later Tabs search with it again, since the input line
  // by then holds a completed name.
  std::string              completionPrefix;
  const char*              completed  = nullptr;
  SELECTION                selection;
  int                      resizing   = 0;
  int                      keyHeld    = 0;   // the console key is down
  HLAYER                   layerBg    = nullptr;
  HLAYER                   layerText  = nullptr;
  // Set by ConsoleScreenInitialize. Until then it equals no running thread's id, so OnMainThread
  // is false everywhere.
  std::thread::id          mainThread;
  float                    blinkClock = 0.0f;
  int                      blinkPhase = 0;
};

CONSOLE s_console;

// Holds the console lock for the length of a scope, so early returns release it too.
class Locked {
public:
  Locked() { s_console.lock.Enter(); }
  ~Locked() { s_console.lock.Leave(); }
};

bool OnMainThread() { return std::this_thread::get_id() == s_console.mainThread; }

CGxFont* FontPtr() { return s_console.font ? TextBlockGetFontPtr(s_console.font) : nullptr; }

// ---- strings (main thread) ------------------------------------------------------------------------
void DestroyString(CGxString*& string) {
  if (string)
    GxuFontDestroyString(&string);
  // Nulling the caller's pointer lets BuildString return early and leave a line without a string
  // instead of a dangling one.
  string = nullptr;
}

// Replaces the line's string using the current font, size, spacing, flags and color. These are
// fixed at creation, which is why the commands that change them rebuild the strings. Main thread
// only.
void BuildString(CONSOLELINE* line) {
  DestroyString(line->string);
  CGxFont* font = FontPtr();
  if (!font || line->text.empty())
    return;
  // A placeholder position; ConsolePaintText sets the real one before each draw.
  C3Vector  pos(0.0f, 0.0f, 0.0f);
  CImVector color(s_console.colors[line->colorClass]);
  GxuFontCreateString(font, line->text.c_str(), s_console.fontHeight, &pos, 1.0f, s_console.fontHeight,
                      s_console.spacing, &line->string, GxVJ_Bottom, GxHJ_Left, s_console.textFlags, &color, 1.0f);
}

// Strings of lines written off the main thread, and strings of lines freed there.
void BuildPendingStrings() {
  Locked locked;
  // Strings queued by FreeLine on other threads are destroyed here, on the main thread, before new
  // ones are built.
  for (CGxString*& dead : s_console.deadStrings)
    DestroyString(dead);
  s_console.deadStrings.clear();
  // The input line is left out because ConsolePaintText draws its text directly on each paint.
  for (CONSOLELINE* line : s_console.lines)
    if (!line->string && !line->cursor)
      BuildString(line);
}

void RebuildAllStrings() {
  Locked locked;
  for (CONSOLELINE* line : s_console.lines)
    BuildString(line);
}

// The caller must hold the lock, since deadStrings is shared between threads, and must take the
// line out of the list and the anchor itself. Off the main thread the string outlives its line in
// deadStrings until BuildPendingStrings runs.
void FreeLine(CONSOLELINE* line) {
  if (line->string) {
    if (OnMainThread())
      DestroyString(line->string);
    else
      s_console.deadStrings.push_back(line->string);
  }
  delete line;
}

void FreeAllLines() {
  Locked locked;
  for (CONSOLELINE* line : s_console.lines)
    FreeLine(line);
  s_console.lines.clear();
  // The anchor pointed into the freed list. The next InputLine call sets it to the new prompt.
  s_console.anchor = nullptr;
}

// The input line, when there is one, is at the front. ConsoleWrite keeps this true by inserting
// behind it.
bool HasInputLine() { return !s_console.lines.empty() && s_console.lines.front()->cursor; }

// Drops the oldest lines past the limit; the anchor moves to the new oldest when it goes.
void TrimLines() {
  while (s_console.lines.size() > CONSOLE_MAX_LINES) {
    CONSOLELINE* oldest = s_console.lines.back();
    s_console.lines.pop_back();
    // Moved before the line is freed, so the anchor doesn't point to deleted memory.
    if (s_console.anchor == oldest)
      s_console.anchor = s_console.lines.empty() ? nullptr : s_console.lines.back();
    FreeLine(oldest);
  }
}

// Returns the line being edited and creates one with a prompt when the last was executed or
// cleared. Callers can therefore count on a non-null line.
CONSOLELINE* InputLine() {
  Locked locked;
  if (HasInputLine())
    return s_console.lines.front();
  CONSOLELINE* line = new CONSOLELINE;
  line->text       = CONSOLE_PROMPT;
  line->cursor     = PROMPT_CHARS;
  line->inputStart = PROMPT_CHARS;
  line->colorClass = CONSOLE_COLOR_INPUT;
  s_console.lines.push_front(line);
  // A fresh prompt brings the view back to the newest lines, even if the user had scrolled up.
  s_console.anchor = line;
  TrimLines();
  return line;
}

// ---- input line editing ----------------------------------------------------------------------------
void SetInputText(const char* text) {
  CONSOLELINE* line = InputLine();
  // Cuts the typed text but keeps the prompt, then puts the cursor at the end of the new text.
  line->text.resize(line->inputStart);
  line->text += text;
  line->cursor = (uint32_t)line->text.size();
}

void InsertText(const char* text) {
  CONSOLELINE* line = InputLine();
  line->text.insert(line->cursor, text);
  // The cursor counts bytes, not characters, so it advances by the byte length of the UTF-8 text.
  line->cursor += (uint32_t)strlen(text);
}

void ClearSelection() { s_console.selection = SELECTION(); }

void EndCompletion() {
  s_console.completing = 0;
  s_console.completed  = nullptr;
}

int IndexOf(const CONSOLELINE* line) {
  for (size_t i = 0; i < s_console.lines.size(); ++i)
    if (s_console.lines[i] == line)
      return (int)i;
  return -1;
}

// A positive delta goes to older lines, a negative one to newer. With 40 lines and the anchor at
// 5, +10 gives 15 and -10 is clamped to 0. Passing the whole line count, as Ctrl+Home does, lands
// on the oldest line.
void ScrollBy(int delta) {
  Locked locked;
  if (s_console.lines.empty())
    return;
  // IndexOf gives -1 for a null anchor, which is then treated as index 0, the newest line.
  int index = std::max(IndexOf(s_console.anchor), 0) + delta;
  index     = std::clamp(index, 0, (int)s_console.lines.size() - 1);
  s_console.anchor = s_console.lines[index];
}

void ExecuteInput(CONSOLELINE* line) {
  if (line->cursor <= line->inputStart && line->text.size() <= line->inputStart)
    return;
  // Copied before the command runs, because a command such as clear frees the line it came from.
  std::string command = line->text.substr(line->inputStart);
  {
    Locked locked;
    // A zero cursor turns the input line into an ordinary output line. It now needs a string of
    // its own, and the next InputLine call creates a new prompt in front of it.
    line->cursor = 0;
    BuildString(line);
  }
  s_console.historyIndex = -1;
  // Runs after the lock is released, since handlers take the lock themselves when they write or
  // clear. The line pointer must not be used after this call.
  ConsoleCommandExecute(command.c_str(), 1);
}

// Repeated Tabs walk on from the last match held in completed, until another key calls
// EndCompletion.
void Complete(int backwards) {
  CONSOLELINE* line = InputLine();
  if (!s_console.completing) {
    s_console.completionPrefix = line->text.substr(line->inputStart);
    s_console.completed        = nullptr;
    s_console.completing       = 1;
  }
  if (ConsoleCommandComplete(s_console.completionPrefix.c_str(), &s_console.completed, backwards) &&
      s_console.completed)
    SetInputText(s_console.completed);
}

void CopySelection() {
  SELECTION& s = s_console.selection;
  if (s.state && s.last > s.first && s.first < s.text.size()) {
    // The length is measured from first and limited to CONSOLE_SELECTION_CHARS: first = 2 and last
    // = 7 copies five bytes starting at index 2.
    std::string part = s.text.substr(s.first, std::min<size_t>(s.last - s.first, CONSOLE_SELECTION_CHARS));
    OsClipboardSetString(part.c_str());
  }
  ClearSelection();
}

void Paste() {
  char* text = OsClipboardGetString();
  if (text)
    InsertText(text);
  OsClipboardFreeString(text);
}

void HistoryUp() {
  if (s_console.historyIndex + 1 >= (int32_t)CONSOLE_HISTORY_DEPTH)
    return;
  // The index is raised only after the text is set: the first Up at -1 shows entry 0 and leaves
  // the index at 0. At CONSOLE_HISTORY_DEPTH - 1 the key does nothing.
  SetInputText(ConsoleCommandHistory((uint32_t)(s_console.historyIndex + 1)));
  ++s_console.historyIndex;
}

void HistoryDown() {
  if (s_console.historyIndex == -1)
    return;
  // Going down from entry 0 empties the input and returns the index to -1. From entry 3 it shows
  // entry 2.
  SetInputText(s_console.historyIndex == 0 ? "" : ConsoleCommandHistory((uint32_t)(s_console.historyIndex - 1)));
  --s_console.historyIndex;
}

void ToggleWindow() {
  s_console.visible = !s_console.visible;
  if (!s_console.visible)
    ClearSelection();
}

// The keys of the window, while it is visible; the toggle key is handled before.
void HandleKey(uint32_t key, uint32_t modifiers) {
  CONSOLELINE* line = InputLine();
  switch (key) {
    case KEY_ESCAPE:
      // With text before the cursor, Escape only empties the input. Pressed again, it finds the
      // cursor at the prompt and hides the window.
      if (line->cursor > line->inputStart) {
        line->text.resize(line->inputStart);
        line->cursor = line->inputStart;
      } else {
        s_console.visible = 0;
      }
      break;
    case KEY_ENTER:
      if (line->cursor > line->inputStart)
        ExecuteInput(line);
      break;
    case KEY_BACKSPACE:
      if (line->cursor > line->inputStart)
        line->text.erase(--line->cursor, 1);
      break;
    case KEY_DELETE:
      if (line->cursor < line->text.size())
        line->text.erase(line->cursor, 1);
      break;
    case KEY_TAB:
      // Shift+Tab searches backwards.
      Complete(modifiers == MOD_SHIFT);
      break;
    case KEY_LEFT:
      if (line->cursor > line->inputStart)
        --line->cursor;
      break;
    case KEY_RIGHT:
      if (line->cursor < line->text.size())
        ++line->cursor;
      break;
    case KEY_UP:
      HistoryUp();
      break;
    case KEY_DOWN:
      HistoryDown();
      break;
    case KEY_HOME:
      if (modifiers == MOD_CTRL)
        ScrollBy((int)s_console.lines.size());
      else
        line->cursor = line->inputStart;
      break;
    case KEY_END:
      if (modifiers == MOD_CTRL)
        ScrollBy(-(int)s_console.lines.size());
      else
        line->cursor = (uint32_t)line->text.size();
      break;
    case KEY_PAGEUP:
      ScrollBy(modifiers == MOD_SHIFT ? 10 : 1);
      break;
    case KEY_PAGEDOWN:
      ScrollBy(modifiers == MOD_SHIFT ? -10 : -1);
      break;
    case KEY_C:
      if (modifiers == MOD_CTRL)
        CopySelection();
      break;
    case KEY_V:
      if (modifiers == MOD_CTRL)
        Paste();
      break;
    default:
      break;
  }
  // Tab and Shift keep the completion state so that a Tab sequence can go on. Ctrl combinations
  // keep the selection, which Ctrl+C has just used or which the user may still want to copy.
  if (key != KEY_SHIFT && key != KEY_ALT && key != KEY_TAB && modifiers != MOD_CTRL) {
    EndCompletion();
    ClearSelection();
  }
}

// True when the console should leave input to others: it is hidden, or its toggle key is still
// down. The second case keeps the character of the toggle key out of the input line.
bool PassesInput() { return !s_console.visible || s_console.keyHeld || EventIsKeyDown(CONSOLE_KEY); }

// ---- selection -----------------------------------------------------------------------------------------
void ComputeSelection() {
  SELECTION& s    = s_console.selection;
  CGxFont*   font = FontPtr();
  float      lo   = std::min(s.pressX, s.currentX);
  float      hi   = std::max(s.pressX, s.currentX);
  if (!font || s.text.empty()) {
    s.first = s.last = 0;
    s.left = s.right = 0.0f;
    return;
  }
  float    loExtent = 0.0f, hiExtent = 0.0f;
  uint32_t bytes    = (uint32_t)s.text.size();
  uint32_t loChars  = GxuFontGetMaxCharsWithinWidth(font, s.text.c_str(), s_console.fontHeight, lo, bytes, &loExtent,
                                                    s_console.spacing, s_console.textFlags);
  uint32_t hiChars  = GxuFontGetMaxCharsWithinWidth(font, s.text.c_str(), s_console.fontHeight, hi, bytes, &hiExtent,
                                                    s_console.spacing, s_console.textFlags);
  // If 3 characters fit left of the lower x and 7 left of the higher, first is 2 and last is 7.
  // Near the left edge, where none fit, the range becomes 0 to 1, so the first character can still
  // be selected.
  s.first = loChars ? loChars - 1 : 0;
  s.last  = std::max<uint32_t>(hiChars, 1);
  // A press within 0.015 of the left edge snaps the highlight to the edge.
  s.left  = lo < 0.015f ? 0.0f : loExtent;
  s.right = hiExtent;
}

// The line a press n font heights above the bottom edge hits, or null.
CONSOLELINE* HitLine(uint32_t n) {
  if (s_console.lines.empty())
    return nullptr;
  if (n == 0)
    return s_console.anchor;
  if (n == 1)
    return s_console.lines.front();
  // Rows from 2 up count from the anchor towards older lines. The input line has row 1 to itself
  // and the painter skips it in the list, so the count starts one later when it is the anchor.
  // With an anchor at index 5, n = 4 gives index 7.
  int start = std::max(IndexOf(s_console.anchor), 0);
  if (HasInputLine() && s_console.anchor == s_console.lines.front())
    ++start;
  size_t index = (size_t)start + (n - 2);
  return index < s_console.lines.size() ? s_console.lines[index] : nullptr;
}

// ---- painting --------------------------------------------------------------------------------------------
void DrawQuad(float left, float bottom, float right, float top, uint32_t color) {
  // In triangle strip order: top left, bottom left, top right, bottom right. The single normal has
  // a stride of 0, so the four vertices share it.
  const C3Vector  pos[4] = {{left, top, 0.0f}, {left, bottom, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};
  const CImVector colors[4] = {CImVector(color), CImVector(color), CImVector(color), CImVector(color)};
  static const C3Vector normal(0.0f, 0.0f, 1.0f);
  static const uint16_t indices[4] = {0, 1, 2, 3};
  GxPrimLockVertexPtrs(4, pos, sizeof(C3Vector), &normal, 0, colors, sizeof(CImVector), nullptr, 0, nullptr, 0,
                       nullptr, 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
  GxPrimUnlockVertexPtrs();
}

// ---- window commands --------------------------------------------------------------------------------------
int UsageError(const char* command) {
  ConsoleWrite("Invalid number of parameters", CONSOLE_COLOR_ERROR);
  ConsoleCommandHelp(command);
  return 0;
}

int RangeError() {
  ConsoleWrite("One or more colors are not in the 0 to 255 range or missing.", CONSOLE_COLOR_ERROR);
  ConsoleWrite("Make sure to specify the red, green and blue colors.", CONSOLE_COLOR_ERROR);
  return 0;
}

bool InByteRange(int v) { return v >= 0 && v <= 255; }

// Only built strings need this. Lines still waiting for a string take the new color when
// BuildString makes it.
void Recolor(uint32_t colorClass) {
  Locked locked;
  for (CONSOLELINE* line : s_console.lines)
    if (line->colorClass == colorClass && line->string)
      GxuFontSetStringColor(line->string, CImVector(s_console.colors[colorClass]));
}

int CmdFontColor(const char* command, const char* arguments) {
  char name[64] = {};
  int  r, g, b;
  // The width of 63 leaves room for the terminator in name. Fewer than four values read is a usage
  // error.
  if (!arguments || sscanf(arguments, "%63s %d %d %d", name, &r, &g, &b) != 4)
    return UsageError(command);
  uint32_t colorClass = NUM_CONSOLECOLORS;
  for (uint32_t i = 0; i < sizeof s_colorNames / sizeof *s_colorNames; ++i)
    if (!strcasecmp(name, s_colorNames[i]))
      colorClass = i;
  if (colorClass == NUM_CONSOLECOLORS) {
    ConsoleWrite("Unknown color class. Choose 'input','echo','warning','admin',or 'global' as the first parameter",
                 CONSOLE_COLOR_ERROR);
    return 0;
  }
  if (!InByteRange(r) || !InByteRange(g) || !InByteRange(b))
    return RangeError();
  // Text colors have full alpha; only background and highlight take an alpha argument.
  s_console.colors[colorClass] = CImVector(255, (uint8_t)r, (uint8_t)g, (uint8_t)b).Packed();
  Recolor(colorClass);
  return 1;
}

int SetAlphaColor(const char* command, const char* arguments, uint32_t colorClass) {
  int a, r, g, b;
  if (!arguments || sscanf(arguments, "%d %d %d %d", &a, &r, &g, &b) != 4)
    return UsageError(command);
  if (!InByteRange(a) || !InByteRange(r) || !InByteRange(g) || !InByteRange(b))
    return RangeError();
  // No recoloring is needed, because ConsolePaintBackground reads both of these colors at each
  // paint.
  s_console.colors[colorClass] = CImVector((uint8_t)a, (uint8_t)r, (uint8_t)g, (uint8_t)b).Packed();
  return 1;
}

int CmdBgColor(const char* command, const char* arguments) {
  return SetAlphaColor(command, arguments, CONSOLE_COLOR_BACKGROUND);
}

int CmdHighlightColor(const char* command, const char* arguments) {
  return SetAlphaColor(command, arguments, CONSOLE_COLOR_HIGHLIGHT);
}

// A new font handle for the name at the current height; null when it cannot be made.
HTEXTFONT MakeFont(const char* name) {
  return TextBlockGenerateFont(name, 0, NormalizedToInterfaceY(s_console.fontHeight));
}

// Takes ownership of the new handle and closes the old one; null just closes. Existing strings
// still belong to the old font, so callers rebuild or free them.
void ReplaceFont(HTEXTFONT font) {
  Locked locked;
  if (s_console.font)
    HandleClose((HOBJECT)s_console.font);
  s_console.font = font;
}

int CmdFontSize(const char* command, const char* arguments) {
  if (!arguments || !*arguments)
    return UsageError(command);
  float value = (float)atof(arguments);
  // The argument is in thousandths of the screen height: 20 gives 0.02, and 5 gives 0.005, which
  // is clamped to 0.01. Text that isn't a number reads as 0 and also ends at 0.01.
  s_console.fontHeight = std::clamp(value * 0.001f, 0.01f, 0.05f);
  if (HTEXTFONT font = MakeFont(s_console.fontName.c_str()))
    ReplaceFont(font);
  // The window keeps its height, so the number of lines changes instead: a height of 0.3 holds 15
  // lines at 0.02.
  s_console.numLines = s_console.height / s_console.fontHeight;
  RebuildAllStrings();
  return 1;
}

int CmdFont(const char* command, const char* arguments) {
  if (!arguments || !*arguments)
    return UsageError(command);
  std::string name = std::string("Fonts\\") + arguments + ".ttf";
  // The name is stored only once the font has been made, so on failure the old font and its name
  // stay together.
  if (HTEXTFONT font = MakeFont(name.c_str())) {
    ReplaceFont(font);
    s_console.fontName = name;
  }
  RebuildAllStrings();
  return 1;
}

int CmdConsoleLines(const char* command, const char* arguments) {
  if (!arguments || !*arguments) {
    ConsoleWrite("Please specify how many lines to display", CONSOLE_COLOR_DEFAULT);
    return 1;
  }
  float value;
  if (sscanf(arguments, "%f", &value) != 1)
    return UsageError(command);
  if (value == 0.0f)
    return 0;
  s_console.numLines = value;
  // ConsoleIdleHandler sees the new height and slides the edge there. 20 lines at 0.02 give a
  // height of 0.4.
  s_console.height   = value * s_console.fontHeight;
  return 1;
}

int CmdClear(const char*, const char*) {
  FreeAllLines();
  return 1;
}

int CmdProportionalText(const char*, const char*) {
  s_console.textFlags ^= CONSOLE_FIXEDPITCH_FLAG;
  RebuildAllStrings();
  return 1;
}

int CmdSpacing(const char*, const char* arguments) {
  // Without an argument the spacing goes back to 0.
  s_console.spacing = arguments && *arguments ? (float)atof(arguments) : 0.0f;
  RebuildAllStrings();
  return 1;
}

int CmdSettings(const char*, const char*) {
  ConsolePrintf("Font Height is %f", CONSOLE_COLOR_DEFAULT, (double)s_console.fontHeight);
  ConsolePrintf("Font Name is %s", CONSOLE_COLOR_DEFAULT, s_console.fontName.c_str());
  ConsolePrintf("Number of Console Lines %f", CONSOLE_COLOR_DEFAULT, (double)s_console.numLines);
  return 1;
}

int CmdDefault(const char*, const char*) {
  memcpy(s_console.colors, s_defaultColors, sizeof s_console.colors);
  s_console.fontHeight = CONSOLE_DEFAULT_FONT_HEIGHT;
  s_console.fontName   = CONSOLE_DEFAULT_FONT;
  if (HTEXTFONT font = MakeFont(s_console.fontName.c_str()))
    ReplaceFont(font);
  s_console.numLines = CONSOLE_DEFAULT_LINES;
  s_console.height   = CONSOLE_DEFAULT_LINES * CONSOLE_DEFAULT_FONT_HEIGHT;
  // Also applies the default colors to existing lines, since BuildString reads the color table.
  RebuildAllStrings();
  return 1;
}

int CmdCloseConsole(const char*, const char*) {
  s_console.visible = 0;
  return 0;
}

// Only stores the command and its count; ConsoleIdleHandler runs it once per idle event. For "3
// ver" the count is 3 and the command "ver".
int CmdRepeat(const char*, const char* arguments) {
  // Reset first, so that repeat without arguments, or with a count of 0, cancels a running repeat.
  s_console.repeatCount = 0;
  if (!arguments || !*arguments)
    return 1;
  size_t      countChars = strcspn(arguments, " \t");
  std::string countText(arguments, countChars);
  uint32_t    count   = (uint32_t)strtoul(countText.c_str(), nullptr, 10);
  const char* command = arguments + countChars;
  command += strspn(command, " \t");
  if (count && *command) {
    snprintf(s_console.repeatCommand, sizeof s_console.repeatCommand, "%s", command);
    s_console.repeatCount = count;
  }
  return 1;
}

struct WINDOWCOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
  const char*        help;
};

const WINDOWCOMMAND s_windowCommands[] = {
    {"fontcolor", CmdFontColor, "[ColorClassName] [Red 0-255] [Green 0-255] [Blue 0-255]"},
    {"bgcolor", CmdBgColor, "[alpha 0-255] [Red 0-255] [Green 0-255] [Blue 0-255]"},
    {"highlightcolor", CmdHighlightColor, "[alpha 0-255] [Red 0-255] [Green 0-255] [Blue 0-255]"},
    {"fontsize", CmdFontSize, "[15-50] arbitrary font size"},
    {"font", CmdFont, "[fontname] make sure to use the .ttf file name"},
    {"consolelines", CmdConsoleLines, "[number] number of lines to show in the console"},
    {"clear", CmdClear, "Clears the console buffer"},
    {"proportionaltext", CmdProportionalText, "Toggles fixed-width text characters"},
    {"spacing", CmdSpacing, "[float] specifies inter-character spacing, in pixels"},
    {"settings", CmdSettings, "Shows current font and console settings"},
    {"default", CmdDefault, "Resets all the font and console settings"},
    {"closeconsole", CmdCloseConsole, "Closes the Console window"},
    {"repeat", CmdRepeat, "Repeats a command"},
};

int CloseQuery(void*, uint32_t) {
  ConsoleCloseCurrentContext();
  return 0;
}

struct HANDLERENTRY {
  uint32_t       id;
  EvtHandlerFunc handler;
};

// Both registration and unregistration walk this table, so a handler added here is also removed on
// shutdown.
const HANDLERENTRY s_handlers[] = {
    {EVENT_ID_CHAR, ConsoleCharHandler},           {EVENT_ID_IDLE, ConsoleIdleHandler},
    {EVENT_ID_KEYDOWN, ConsoleKeyDownHandler},     {EVENT_ID_KEYUP, ConsoleKeyUpHandler},
    {EVENT_ID_KEYREPEAT, ConsoleKeyRepeatHandler}, {EVENT_ID_MOUSEDOWN, ConsoleMouseDownHandler},
    {EVENT_ID_MOUSEUP, ConsoleMouseUpHandler},     {EVENT_ID_MOUSEMOVE, ConsoleMouseMoveHandler},
};

// Full width, from the sliding lower edge up to the top of the screen.
RECTF WindowRect() { return RECTF{0.0f, std::min(s_console.bottom, 1.0f), 1.0f, 1.0f}; }

}  // namespace

// ---- console window ----------------------------------------------------------------------------------------
void ConsoleScreenInitialize(const char*) {
  // Set before anything can write a line, since ConsoleWrite and FreeLine use it to decide who may
  // touch strings.
  s_console.mainThread = std::this_thread::get_id();
  NQuillan::CRect rect;
  if (GxDevWindowRect(&rect)) {
    float w = rect.r - rect.l, h = rect.t - rect.b;
    // The rectangle may have its top below its bottom in value, so the height is made positive. A
    // zero size falls back to 1.0 to avoid dividing by zero.
    if (h < 0.0f)
      h = -h;
    s_console.invWidth  = w ? 1.0f / w : 1.0f;
    s_console.invHeight = h ? 1.0f / h : 1.0f;
  }
  s_console.fontName = CONSOLE_DEFAULT_FONT;
  ReplaceFont(MakeFont(s_console.fontName.c_str()));
  RECTF window = WindowRect();
  ScrnLayerCreate(&window, SCRNLAYER_TRANSPARENT | SCRNLAYER_ORTHO, CONSOLE_LAYER_PRIORITY_BG, nullptr,
                  ConsolePaintBackground, &s_console.layerBg);
  ScrnLayerCreate(&window, SCRNLAYER_TRANSPARENT | SCRNLAYER_ORTHO, CONSOLE_LAYER_PRIORITY_TEXT, nullptr,
                  ConsolePaintText, &s_console.layerText);
  ScrnPerfSetDisplay(0);
  for (const HANDLERENTRY& h : s_handlers)
    EventRegisterEx(h.id, h.handler, nullptr, CONSOLE_INPUT_PRIORITY);
  for (const WINDOWCOMMAND& c : s_windowCommands)
    ConsoleCommandRegister(c.name, c.handler, CATEGORY_CONSOLE, c.help);
  EventSetCloseQueryCallback(CloseQuery, nullptr);
  // Runs last: ConsoleWrite keeps no line before the font exists, so output from an earlier call
  // would not show in the window.
  ConsoleCommandExecute("ver", 1);
}

void ConsoleScreenDestroy() {
  EventSetCloseQueryCallback(nullptr, nullptr);
  for (const HANDLERENTRY& h : s_handlers)
    EventUnregisterEx(h.id, h.handler, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER);
  for (const WINDOWCOMMAND& c : s_windowCommands)
    ConsoleCommandUnregister(c.name);
  FreeAllLines();
  // With the list now empty, this only destroys the strings left over from lines freed on other
  // threads. It must come before the font is closed.
  BuildPendingStrings();
  ReplaceFont(nullptr);
  for (HLAYER* layer : {&s_console.layerBg, &s_console.layerText}) {
    if (*layer)
      HandleClose(*layer);
    *layer = nullptr;
  }
  s_console.visible      = 0;
  s_console.bottom       = 1.0f;
  s_console.repeatCount  = 0;
  s_console.historyIndex = -1;
  s_console.resizing     = 0;
  EndCompletion();
  ClearSelection();
}

int ConsoleIsActive() { return s_console.visible; }

void ConsoleSetVisible(int visible) {
  s_console.visible = visible ? 1 : 0;
  if (!visible)
    ClearSelection();
}

// ---- output --------------------------------------------------------------------------------------------------
int ConsoleWrite(const char* text, uint32_t colorClass) {
  if (!text || !*text)
    return 0;
  // The sink gets the text before the device and font are checked, so output reaches it even when
  // the window cannot show it. The return value 0 then means only that no line was kept.
  ConsoleOutputSink(text, colorClass);
  Locked locked;
  if (!g_theGxDevicePtr || !s_console.font)
    return 0;
  CONSOLELINE* line = new CONSOLELINE;
  line->text        = text;
  line->colorClass  = colorClass < NUM_CONSOLECOLORS ? colorClass : CONSOLE_COLOR_DEFAULT;
  // Goes behind the input line so that the prompt stays at the front.
  if (HasInputLine())
    s_console.lines.insert(s_console.lines.begin() + 1, line);
  else
    s_console.lines.push_front(line);
  // On other threads the string stays null and BuildPendingStrings makes it later.
  if (OnMainThread())
    BuildString(line);
  TrimLines();
  return 1;
}

void ConsolePrintf(const char* format, uint32_t colorClass, ...) {
  char    text[CONSOLE_PRINTF_CHARS];
  va_list args;
  va_start(args, colorClass);
  // Longer output is cut to the buffer size, terminator included.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ConsoleWrite(text, colorClass);
}

void ConsoleVPrint(const char* format, va_list args) {
  char text[CONSOLE_PRINTF_CHARS];
  vsnprintf(text, sizeof text, format, args);
  ConsoleWrite(text, CONSOLE_COLOR_DEFAULT);
}

void ConsolePrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ConsoleVPrint(format, args);
  va_end(args);
}

// ---- state ----------------------------------------------------------------------------------------------------
void ConsoleGetState(CONSOLESTATE* state) {
  Locked locked;
  *state              = CONSOLESTATE();
  state->lines        = (uint32_t)s_console.lines.size();
  state->hasInput     = HasInputLine();
  if (state->hasInput) {
    state->input  = s_console.lines.front()->text;
    state->cursor = s_console.lines.front()->cursor;
  }
  state->historyIndex = s_console.historyIndex;
  state->fontHeight   = s_console.fontHeight;
  state->numLines     = s_console.numLines;
  state->height       = s_console.height;
  state->bottom       = s_console.bottom;
  state->textFlags    = s_console.textFlags;
  state->spacing      = s_console.spacing;
  state->repeatCount  = s_console.repeatCount;
  for (CONSOLELINE* line : s_console.lines) {
    if (line->string)
      ++state->strings;
    else if (!line->cursor)
      ++state->pendingStrings;
  }
}

uint32_t ConsoleGetColor(uint32_t colorClass) {
  return colorClass < NUM_CONSOLECOLORS ? s_console.colors[colorClass] : 0;
}

std::string ConsoleGetLine(uint32_t index) {
  // Returns a copy made under the lock, as the line may be freed right after. Index 0 is the input
  // line if there is one, else the newest output.
  Locked locked;
  return index < s_console.lines.size() ? s_console.lines[index]->text : std::string();
}

// The pointer belongs to the console and is good only until the font name is next set.
const char* ConsoleGetFontName() { return s_console.fontName.c_str(); }

// ---- input handlers ----------------------------------------------------------------------------------------------
int ConsoleCharHandler(const void* data, void*) {
  if (PassesInput())
    return 1;
  const EvtCharData* c = static_cast<const EvtCharData*>(data);
  // The toggle key's character, control codes and delete are swallowed here; editing keys arrive
  // through ConsoleKeyDownHandler.
  if (c->ch == '`' || c->ch < 0x20 || c->ch == 0x7F)
    return 0;
  // Zero-filled, so the encoded bytes are terminated whatever their number. For example, 0xE9
  // becomes C3 A9 and 0x20AC becomes E2 82 AC.
  char text[8] = {};
  // The input line holds UTF-8.
  uint32_t ch = c->ch;
  if (ch < 0x80) {
    text[0] = (char)ch;
  } else if (ch < 0x800) {
    text[0] = (char)(0xC0 | (ch >> 6));
    text[1] = (char)(0x80 | (ch & 0x3F));
  } else {
    text[0] = (char)(0xE0 | (ch >> 12));
    text[1] = (char)(0x80 | ((ch >> 6) & 0x3F));
    text[2] = (char)(0x80 | (ch & 0x3F));
  }
  InsertText(text);
  ClearSelection();
  return 0;
}

int ConsoleKeyDownHandler(const void* data, void*) {
  const EvtKeyData* k = static_cast<const EvtKeyData*>(data);
  // Tested before PassesInput, since a hidden console passes its input on and could then never be
  // opened.
  if (k->key == CONSOLE_KEY) {
    ToggleWindow();
    s_console.keyHeld = 1;
    return 0;
  }
  if (PassesInput())
    return 1;
  HandleKey(k->key, k->modifiers);
  return 0;
}

int ConsoleKeyRepeatHandler(const void* data, void* param) {
  const EvtKeyData* k = static_cast<const EvtKeyData*>(data);
  // Held editing and scrolling keys act again on each repeat. Enter and Tab are not listed, so
  // holding them doesn't run or complete a command again.
  switch (k->key) {
    case CONSOLE_KEY:
    case KEY_BACKSPACE:
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN:
    case KEY_DELETE:
    case KEY_PAGEUP:
    case KEY_PAGEDOWN:
      return ConsoleKeyDownHandler(data, param);
    default:
      return PassesInput() ? 1 : 0;
  }
}

int ConsoleKeyUpHandler(const void* data, void*) {
  if (static_cast<const EvtKeyData*>(data)->key == CONSOLE_KEY) {
    s_console.keyHeld = 0;
    return 0;
  }
  return PassesInput() ? 1 : 0;
}

int ConsoleMouseDownHandler(const void* data, void*) {
  if (PassesInput())
    return 1;
  const EvtMouseData* m = static_cast<const EvtMouseData*>(data);
  // y grows upward, so a smaller y lies below the window and is not the console's.
  if (m->y < s_console.bottom)
    return 1;
  float above = (m->y - s_console.bottom) / s_console.fontHeight;
  // The strip of 0.75 font heights under the input row is the handle for resizing.
  // ConsolePaintText leaves the same gap, so the two values must agree.
  if (above <= 0.75f) {
    s_console.resizing = 1;
    return 0;
  }
  ClearSelection();
  uint32_t     n    = (uint32_t)above;
  SELECTION&   s    = s_console.selection;
  {
    Locked       locked;
    CONSOLELINE* line = HitLine(n);
    s.text = line ? line->text.substr(0, CONSOLE_SELECTION_CHARS) : std::string();
  }
  s.state    = 1;
  s.pressX   = s.currentX = m->x;
  // Rows 0 and 1 both highlight the input row. With bottom 0.6, font height 0.02 and n = 4, the
  // highlight runs from 0.675 to 0.695.
  uint32_t mm = n ? n - 1 : 0;
  s.bottom   = s_console.bottom + (0.75f + (float)mm) * s_console.fontHeight;
  s.top      = s.bottom + s_console.fontHeight;
  ComputeSelection();
  return 0;
}

int ConsoleMouseMoveHandler(const void* data, void*) {
  if (PassesInput())
    return 1;
  const EvtMouseData* m = static_cast<const EvtMouseData*>(data);
  if (s_console.resizing) {
    // The window hangs from the top at 1.0, so its height is the distance from there to the mouse,
    // and at least one font height.
    s_console.height   = std::max(1.0f - m->y, s_console.fontHeight);
    s_console.numLines = s_console.height / s_console.fontHeight;
    return 1;
  }
  if (m->y < s_console.bottom)
    return 1;
  if (s_console.selection.state == 1) {
    s_console.selection.currentX = m->x;
    ComputeSelection();
  }
  return 1;
}

// Has no PassesInput test, so a drag or resize also ends when the window was hidden meanwhile. A
// finished selection stays on screen for Ctrl+C.
int ConsoleMouseUpHandler(const void*, void*) {
  if (s_console.selection.state == 1)
    s_console.selection.state = 2;
  s_console.resizing = 0;
  return 1;
}

int ConsoleIdleHandler(const void* data, void*) {
  const EvtIdleData* idle = static_cast<const EvtIdleData*>(data);
  // Done even while the window is closed, when ConsolePaintText returns early, so lines written
  // from other threads don't wait for it to open.
  BuildPendingStrings();
  float target = s_console.visible ? std::clamp(1.0f - s_console.height, 0.0f, 1.0f) : 1.0f;
  if (s_console.repeatCount) {
    // Counted down and copied before the call, because the command may itself be a repeat that
    // overwrites both the count and the buffer.
    --s_console.repeatCount;
    char command[CONSOLE_REPEAT_CHARS + 1];
    memcpy(command, s_console.repeatCommand, sizeof command);
    ConsoleCommandExecute(command, 1);
  }
  // The edge stays still during a resize drag. Once the button is released it slides to the new
  // height.
  if (s_console.resizing)
    return 1;
  float step = CONSOLE_SLIDE_SPEED * std::max(idle ? idle->seconds : 0.0f, 0.0f);
  // Stops exactly at the target. With height 0.3 an open window ends at 0.7, and a step that would
  // go past it is cut short.
  if (s_console.bottom < target)
    s_console.bottom = std::min(s_console.bottom + step, target);
  else
    s_console.bottom = std::max(s_console.bottom - step, target);
  RECTF window = WindowRect();
  if (s_console.layerBg)
    ScrnLayerSetRect(s_console.layerBg, &window);
  if (s_console.layerText)
    ScrnLayerSetRect(s_console.layerText, &window);
  return 1;
}

// ---- painting ------------------------------------------------------------------------------------------------------
void ConsolePaintBackground(void*, const RECTF*, const RECTF*, float) {
  if (s_console.bottom >= 1.0f)
    return;
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_DepthWrite, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxVertexShaderSelect(0);
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  DrawQuad(0.0f, s_console.bottom, 1.0f, 1.0f, s_console.colors[CONSOLE_COLOR_BACKGROUND]);
  const SELECTION& s = s_console.selection;
  // Drawn after the background so that it blends over it. Both a running and a finished drag show.
  if (s.state)
    DrawQuad(s.left, s.bottom, s.right, s.top, s_console.colors[CONSOLE_COLOR_HIGHLIGHT]);
  GxRsPop();
}

void ConsolePaintText(void*, const RECTF*, const RECTF*, float elapsed) {
  if (s_console.bottom >= 1.0f)
    return;
  BuildPendingStrings();
  s_console.blinkClock += elapsed;
  if (s_console.blinkClock > (s_console.blinkPhase ? 0.3f : 0.2f)) {
    s_console.blinkPhase ^= 1;
    s_console.blinkClock = 0.0f;
  }
  CGxFont* font = FontPtr();
  if (!font)
    return;
  float        fh = s_console.fontHeight;
  float        y  = s_console.bottom + 0.75f * fh;
  // Creates the prompt if a command has just used up or cleared the old one.
  CONSOLELINE* input = InputLine();
  std::string  inputText;
  uint32_t     cursor;
  {
    Locked locked;
    inputText = input->text;
    cursor    = input->cursor;
  }
  C3Vector pos(0.0f, y, -0.9f);
  GxuFontDrawText(font, inputText.c_str(), fh, &pos, CImVector(s_console.colors[CONSOLE_COLOR_INPUT]), 1.0f, fh,
                  GxVJ_Bottom, GxHJ_Left, s_console.textFlags, s_console.spacing);
  float extent = 0.0f;
  // Measures the text before the cursor, prompt included, which gives the x of the caret. The
  // caret is two pixels wide through invWidth.
  GxuFontGetTextExtent(font, inputText.c_str(), cursor, fh, &extent, s_console.spacing, s_console.textFlags);
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_DepthWrite, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  DrawQuad(extent, y, extent + 2.0f * s_console.invWidth, y + fh, s_console.colors[CONSOLE_COLOR_INPUT]);
  GxRsPop();

  // Held to the end of the function: another thread could otherwise trim a line whose string is
  // already in the batch but not yet drawn.
  Locked locked;
  int start = std::max(IndexOf(s_console.anchor), 0);
  // Walks from the anchor to older lines, one row higher each time. With bottom 0.7 and font
  // height 0.02 the input row is at 0.715, the first line at 0.735, and 14 lines fit before y
  // reaches 1.0.
  for (size_t i = (size_t)start; i < s_console.lines.size(); ++i) {
    CONSOLELINE* line = s_console.lines[i];
    if (line->cursor)
      continue;
    // Raised before the string check, so a line without a string still takes its row and HitLine's
    // count stays in step with the screen.
    y += fh;
    if (y >= 1.0f)
      break;
    if (!line->string)
      continue;
    C3Vector at(0.0f, y, -0.9f);
    GxuFontSetStringPosition(line->string, &at);
    GxuFontAddToImmediateBatch(line->string);
  }
  GxuFontRenderImmediateBatch();
}
