// ClientDebugCommands: the developers' console commands that exist while a character is in the
// world (position queries, speeds, teleports, money and levels, quests, vendors and trainers,
// logging toggles, a table query, the memory dump), and the game masters' commands. Most build
// one message and send it to the server, which answers with the messages ClientWorld prints.
// A refused command sends nothing. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CGObject_C;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t CLIENTDEBUG_WORD_CHARS   = 64;      // a word and its NUL
constexpr uint32_t CLIENTDEBUG_NUMBER_CHARS = 32;      // "cm" and "pet"
constexpr uint32_t CLIENTDEBUG_MEM_LINE     = 256;     // a dump line and its NUL
constexpr uint32_t CLIENTDEBUG_MEM_GROWTH   = 256;     // items per step of the dump array
constexpr uint32_t CLIENTDEBUG_GM_CATEGORY  = 8;       // unnamed: "help" lists them by name only
constexpr uint32_t CLIENTDEBUG_GM_NAME      = 50;      // "setsecurity" name and its NUL
constexpr float    CLIENTDEBUG_MAP_HALF     = 17066.666f;
constexpr float    CLIENTDEBUG_MAP_SIZE     = 34133.332f;
constexpr float    CLIENTDEBUG_DEG_TO_RAD   = 0.017453292f;
constexpr float    CLIENTDEBUG_RAD_TO_DEG   = 57.29578f;
inline constexpr char CLIENTDEBUG_MEM_FOLDER[] = "Logs.Client/";

// What "mem" reads: YMemDumpState's form.
typedef void (*CLIENTMEMDUMPLINEPROC)(void* userData, const char* line);
typedef void (*CLIENTMEMDUMPPROC)(CLIENTMEMDUMPLINEPROC output, void* userData);

// ---- registration ----------------------------------------------------------------------------------
// The debug commands in table order, then the game-master commands.
void        ClientRegisterDebugCommands   ();
void        ClientUnregisterDebugCommands ();
void        ClientRegisterGMCommands      ();
void        ClientUnregisterGMCommands    ();

// ---- objects the commands act on ---------------------------------------------------------------------
CGObject_C* ClientActivePlayer            ();
// The active player's current target (0 when none or no player).
uint64_t    ClientPlayerTarget            ();

// ---- the memory dump ---------------------------------------------------------------------------------
// Null restores YMemDumpState.
void        ClientSetMemDumpSource        (CLIENTMEMDUMPPROC source);
// Reads one dump line: false for a line without a blank; otherwise the first three decimal
// numbers from its last blank on (0 for those missing).
bool        ClientParseMemLine            (const char* line, uint32_t numbers[3]);
// A bare file name: no path separators and no "..".
bool        ClientMemFileNameValid        (const char* name);
