// Owner: Source/Console/ConsoleClient.cpp
// The console window is not built yet: its calls are recorded, and output goes to the console's
// output sink (tap and tee) only.
#include "Console/ConsoleClient.h"
#include "Standins/Standins.h"

#include <cstdio>

void ConsoleScreenInitialize(const char*) { StandinsRecord("ConsoleScreenInitialize"); }
void ConsoleScreenDestroy()               { StandinsRecord("ConsoleScreenDestroy"); }
int  ConsoleIsActive()                    { return 0; }

int ConsoleWrite(const char* text, uint32_t colorClass) {
  if (!text || !*text)
    return 0;
  ConsoleOutputSink(text, colorClass);
  return 1;
}

void ConsolePrintf(const char* format, uint32_t colorClass, ...) {
  char    text[CONSOLE_PRINTF_CHARS];
  va_list args;
  va_start(args, colorClass);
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
