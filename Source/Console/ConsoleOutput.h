// ConsoleOutput: where every console line goes besides the console window. A tap (for tests and
// tools) sees each line with its colour class; with QOR_CONSOLE_TEE set to anything but "" or
// "0" in the environment, each line is also written to stderr. ConsoleWrite calls the sink first,
// so output before the console window exists is seen here too. Any thread may write.
#pragma once

#include <cstdint>

// ---- colour classes of console output ----------------------------------------------------------
enum CONSOLECOLOR : uint32_t {
  CONSOLE_COLOR_DEFAULT   = 0,
  CONSOLE_COLOR_INPUT     = 1,
  CONSOLE_COLOR_ECHO      = 2,
  CONSOLE_COLOR_ERROR     = 3,
  CONSOLE_COLOR_WARNING   = 4,
  CONSOLE_COLOR_GLOBAL    = 5,
  CONSOLE_COLOR_ADMIN     = 6,
  CONSOLE_COLOR_HIGHLIGHT = 7,
  CONSOLE_COLOR_BACKGROUND = 8,
  NUM_CONSOLECOLORS       = 9
};

constexpr uint32_t CONSOLE_PRINTF_CHARS = 1024;   // a formatted console line with its terminator

// ---- types -------------------------------------------------------------------------------------
// Called on the writing thread; the text is valid for the call only.
typedef void (*CONSOLEOUTPUTTAP)(const char* text, uint32_t colorClass, void* param);

// ---- interface ---------------------------------------------------------------------------------
// Null removes the tap.
void ConsoleOutputSetTap  (CONSOLEOUTPUTTAP tap, void* param);
// Passes one line to the tap and the tee.
void ConsoleOutputSink    (const char* text, uint32_t colorClass);
// The tee's switch, read from QOR_CONSOLE_TEE at the first line; tests set it directly.
void ConsoleOutputSetTee  (int on);
int  ConsoleOutputGetTee  ();
