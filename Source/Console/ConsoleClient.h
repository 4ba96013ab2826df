// ConsoleClient: the console window and console output. Every subsystem prints through
// ConsoleWrite and its printf forms; each line also reaches the output sink (ConsoleOutput.h)
// first, so its tap and tee see everything printed. The window drops down over the top of the
// screen: the newest 256 lines in colour classes, an input line with history and completion,
// selection and clipboard copy, and resizing with the mouse.
//
// Any thread may write. A line written off the main thread only joins the list under the lock;
// its laid-out string is built by the main thread at the next idle or paint, since the font
// system is main-thread only. Everything else runs on the main thread.
#pragma once

#include "Console/ConsoleOutput.h"

#include <cstdarg>
#include <cstdint>
#include <string>

// ---- limits and defaults -----------------------------------------------------------------------
constexpr uint32_t CONSOLE_MAX_LINES        = 256;
constexpr uint32_t CONSOLE_KEY              = 256;      // backquote
constexpr float    CONSOLE_LAYER_PRIORITY_BG   = 6.0f;
constexpr float    CONSOLE_LAYER_PRIORITY_TEXT = 7.0f;
constexpr float    CONSOLE_INPUT_PRIORITY   = 7.0f;
constexpr float    CONSOLE_SLIDE_SPEED      = 5.0f;     // screen heights per second
constexpr float    CONSOLE_DEFAULT_FONT_HEIGHT = 0.02f;
constexpr float    CONSOLE_DEFAULT_LINES    = 10.0f;
constexpr uint32_t CONSOLE_DEFAULT_TEXT_FLAGS = 0x8;    // uniform colour
constexpr uint32_t CONSOLE_FIXEDPITCH_FLAG  = 0x10;
constexpr size_t   CONSOLE_REPEAT_CHARS     = 31;
constexpr size_t   CONSOLE_SELECTION_CHARS  = 127;
inline constexpr char CONSOLE_DEFAULT_FONT[] = "Fonts\\ARIALN.ttf";
inline constexpr char CONSOLE_PROMPT[]       = "> ";

// ---- console window ----------------------------------------------------------------------------
void ConsoleScreenInitialize(const char* title);   // the title is not used
void ConsoleScreenDestroy   ();
int  ConsoleIsActive        ();

// ---- output --------------------------------------------------------------------------------------
// One output line in a colour class (CONSOLECOLOR); an empty text is dropped.
int  ConsoleWrite           (const char* text, uint32_t colorClass);
// Formatted into at most CONSOLE_PRINTF_CHARS - 1 characters. Outside text goes in as a "%s"
// argument, never as the format.
void ConsolePrintf          (const char* format, uint32_t colorClass, ...) __attribute__((format(printf, 1, 3)));
void ConsolePrint           (const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrint          (const char* format, va_list args);

// ---- state, for tests and tools ------------------------------------------------------------------
struct CONSOLESTATE {
  uint32_t    lines;            // lines in the list, the input line included
  int         hasInput;         // the first line is the input line
  std::string input;            // the input line's text, prompt included
  uint32_t    cursor;
  int32_t     historyIndex;     // -1 when not browsing
  float       fontHeight;
  float       numLines;
  float       height;
  float       bottom;           // window's bottom edge, 1 when hidden
  uint32_t    textFlags;
  float       spacing;
  uint32_t    repeatCount;
  uint32_t    pendingStrings;   // lines whose strings wait for the main thread
  uint32_t    strings;          // lines with a built string
};
void        ConsoleGetState    (CONSOLESTATE* state);
uint32_t    ConsoleGetColor    (uint32_t colorClass);
// The text of the line index steps older than the newest (0 the first of the list).
std::string ConsoleGetLine     (uint32_t index);
const char* ConsoleGetFontName ();
void        ConsoleSetVisible  (int visible);
// The input handlers as the event system calls them.
int         ConsoleCharHandler     (const void* data, void* param);
int         ConsoleIdleHandler     (const void* data, void* param);
int         ConsoleKeyDownHandler  (const void* data, void* param);
int         ConsoleKeyUpHandler    (const void* data, void* param);
int         ConsoleKeyRepeatHandler(const void* data, void* param);
int         ConsoleMouseDownHandler(const void* data, void* param);
int         ConsoleMouseUpHandler  (const void* data, void* param);
int         ConsoleMouseMoveHandler(const void* data, void* param);
// The window's two layers' paint functions.
void        ConsolePaintBackground(void* param, const struct RECTF* rect, const struct RECTF* visible, float elapsed);
void        ConsolePaintText      (void* param, const struct RECTF* rect, const struct RECTF* visible, float elapsed);
