// ConsoleCommand: the command registry and the one executor of console lines. A line typed in
// the console, read from a script or issued by code feeds the script recorder, is kept in the
// history, is split into a command word and arguments, and runs the command's handler; a word
// that names no command is run as a script "QTF\<word>.qtf". Scripts are text files of one
// command per line. Main thread only.
#pragma once

#include "stpl.h"

#include <cstddef>
#include <cstdint>

// ---- limits --------------------------------------------------------------------------------------
constexpr size_t   CONSOLE_MAXCOMMAND       = 31;     // characters of a command name
constexpr size_t   CONSOLE_COMMANDBYTES     = CONSOLE_MAXCOMMAND + 1;
constexpr uint32_t CONSOLE_HISTORY_DEPTH    = 32;
constexpr size_t   CONSOLE_HISTORY_CHARS    = 80;     // a history line with its terminator
constexpr size_t   CONSOLE_MAXPATH          = 260;    // a script path with its terminator
constexpr size_t   CONSOLE_SCRIPTLINE_CHARS = 1023;   // a longer script line is refused whole
constexpr uint32_t CONSOLE_SCRIPT_NESTING   = 16;     // scripts running inside each other
constexpr size_t   CONSOLE_RECORD_BYTES     = 8192;   // the script recorder's buffer
constexpr size_t   CONSOLE_HELPLINE_CHARS   = 128;
constexpr uint32_t CONSOLE_HELP_PERLINE     = 8;      // command names on one help line

// The separators of console tokens; the double quote lets a token be quoted.
inline constexpr char CONSOLE_SEPARATORS[] = " ,;\t\"\r\n";

// ---- categories ----------------------------------------------------------------------------------
enum CATEGORY : uint32_t {
  CATEGORY_DEBUG    = 0,
  CATEGORY_GRAPHICS = 1,
  CATEGORY_CONSOLE  = 2,
  CATEGORY_COMBAT   = 3,
  CATEGORY_GAME     = 4,
  CATEGORY_DEFAULT  = 5,
  CATEGORY_NET      = 6,
  CATEGORY_SOUND    = 7,
  NUM_CATEGORIES    = 8
};

// ---- script recorder states ------------------------------------------------------------------------
enum CONSOLERECORDSTATE : uint32_t {
  CONSOLE_RECORD_ASKOVERWRITE = 0,
  CONSOLE_RECORD_NEW          = 1,
  CONSOLE_RECORD_APPEND       = 2,
  CONSOLE_RECORD_ENDED        = 3,
  CONSOLE_RECORD_IDLE         = 4
};

// ---- types -----------------------------------------------------------------------------------------
// (command word, arguments); the executor ignores the result.
typedef int (*COMMANDHANDLERPROC)(const char* command, const char* arguments);
// Nonzero when it took the line.
typedef int (*UNKNOWNCOMMANDPROC)(const char* command, const char* arguments);

// One registered command. The name and help text are the caller's and must outlive the
// registration; the key is the registry's own copy.
struct CONSOLECOMMAND : public TYHashObject<CONSOLECOMMAND, HASHKEY_STRI> {
  const char*         m_command;
  COMMANDHANDLERPROC  m_handler;
  const char*         m_helpText;   // may be null
  uint32_t            m_category;
};

// ---- registry --------------------------------------------------------------------------------------
void            ConsoleCommandInitialize      ();   // the built-in commands
void            ConsoleCommandDestroy         ();
// 0 (nothing registered) for a name over CONSOLE_MAXCOMMAND characters or one that exists.
int             ConsoleCommandRegister        (const char* command, COMMANDHANDLERPROC handler, uint32_t category,
                                               const char* helpText);
void            ConsoleCommandUnregister      (const char* command);
CONSOLECOMMAND* ConsoleCommandFind            (const char* command);
const char*     ConsoleCategoryName           (uint32_t category);   // null for an unnamed one

// ---- execution -------------------------------------------------------------------------------------
// The first token of the line into command (a caller's buffer of CONSOLE_COMMANDBYTES) and the
// rest after white space into *arguments; the command of that word, or null. A word longer than
// CONSOLE_MAXCOMMAND names no command (command then holds its first characters).
CONSOLECOMMAND* ConsoleCommandParse           (const char* commandLine, char* command, const char** arguments);
void            ConsoleCommandExecute         (const char* commandLine, int addToHistory);
void            ConsoleSetUnknownCommandHandler(UNKNOWNCOMMANDPROC handler);
// The handler of "run", also called by code with a script name: nonzero when the script ran.
int             run                           (const char* command, const char* arguments);
// Closes the calling thread's current event context: on the main thread, the program.
void            ConsoleCloseCurrentContext    ();

// ---- history, completion and help --------------------------------------------------------------------
// The line typed index steps before the newest (0 the newest); "" where nothing was recorded.
const char*     ConsoleCommandHistory         (uint32_t index);
uint32_t        ConsoleCommandHistoryDepth    ();
// The next (or previous) registered command after *previous whose name begins with prefix;
// *previous null starts at the first. The name found is stored in *previous.
int             ConsoleCommandComplete        (const char* prefix, const char** previous, int backwards);
void            ConsoleCommandHelp            (const char* word);

// ---- recorder state, for the console window and tests --------------------------------------------------
uint32_t        ConsoleCommandRecordState     ();
