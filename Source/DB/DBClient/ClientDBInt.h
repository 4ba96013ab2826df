// Internals shared by the files of the game data tables.
#pragma once

#include <cstdint>

// Console colour classes of the loader's lines.
constexpr uint32_t DB_CONSOLE_DEFAULT = 0;
constexpr uint32_t DB_CONSOLE_WARNING = 4;

// One console line of the tables ("Error reading SpellRec", the negative-key warning).
void ClientDBConsoleWrite(const char* text, uint32_t colorClass);
