// The console: not built yet. The declarations are the owner's (Console/ConsoleClient.h,
// Console/ConsoleOutput.h, Console/ConsoleCommand.h); ConsoleStandin.cpp keeps a small command
// table and passes each line to the output tap.
#pragma once

#include <cstdint>

enum CONSOLECOLOR : uint32_t {
  CONSOLE_COLOR_DEFAULT   = 0,
  CONSOLE_COLOR_ERROR     = 3,
  CONSOLE_COLOR_WARNING   = 4,
  CONSOLE_COLOR_HIGHLIGHT = 7,
};
constexpr uint32_t CONSOLE_PRINTF_CHARS = 1024;

enum CATEGORY : uint32_t {
  CATEGORY_DEBUG = 0,
  CATEGORY_GAME  = 4,
  CATEGORY_NET   = 6,
};

typedef int  (*COMMANDHANDLERPROC)(const char* command, const char* arguments);
typedef void (*CONSOLEOUTPUTTAP)(const char* text, uint32_t colorClass, void* param);

int  ConsoleWrite            (const char* text, uint32_t colorClass);
void ConsolePrintf           (const char* format, uint32_t colorClass, ...) __attribute__((format(printf, 1, 3)));
void ConsoleOutputSetTap     (CONSOLEOUTPUTTAP tap, void* param);
int  ConsoleCommandRegister  (const char* command, COMMANDHANDLERPROC handler, uint32_t category,
                              const char* helpText);
void ConsoleCommandUnregister(const char* command);
void ConsoleCommandExecute   (const char* commandLine, int addToHistory);
