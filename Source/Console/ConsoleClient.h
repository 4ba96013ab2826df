// ConsoleClient: the console window and console output. Every subsystem prints through
// ConsoleWrite and its printf forms; each line also reaches the output sink (ConsoleOutput.h)
// first, so its tap and tee see everything printed.
#pragma once

#include "Console/ConsoleOutput.h"

#include <cstdarg>
#include <cstdint>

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
