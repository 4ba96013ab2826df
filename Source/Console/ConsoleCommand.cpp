/*
 * Looks up console lines in a table of named commands, runs their handlers and provides the
 * built-in commands for help, scripts and recording. ConsoleCommandExecute is the centre: the
 * recorder sees a line first, then the history, then the parser and the handler; a word without a
 * command goes to the unknown-command handler and at last to run as a script name. run passes the
 * lines of a script back into the same executor, so a script can start other scripts or a
 * recording. The table, recorder, history ring and nesting depth are shared file-level state
 * without a lock.
 */
#include "Console/ConsoleCommand.h"

#include "Console/ConsoleClient.h"
#include "Event/EvtApi.h"
#include "Os/OsFile.h"
#include "YErr.h"
#include "YFile2.h"
#include "YStr.h"

#include <cstring>

namespace {

// ---- state -----------------------------------------------------------------------------------
struct CATEGORYINFO {
  // Matched by value in the lookups, so the order of the rows only decides the order in which help
  // prints them.
  uint32_t    id;
  const char* name;
};

// The size is fixed by NUM_CATEGORIES, so a category added to the enum needs a row here too.
// Without one the last row is zero-filled and the help loops would work with a null name.
const CATEGORYINFO s_categories[NUM_CATEGORIES] = {
  {CATEGORY_DEBUG, "debug"}, {CATEGORY_GRAPHICS, "graphics"}, {CATEGORY_CONSOLE, "console"},
  {CATEGORY_COMBAT, "combat"}, {CATEGORY_GAME, "game"}, {CATEGORY_DEFAULT, "default"},
  {CATEGORY_NET, "net"}, {CATEGORY_SOUND, "sound"},
};

// The registry; its list of all commands keeps the registration order. Records come from
// chunks: a registration costs no block of its own, and a record never moves.
class CCommandTable : public TYHashObjectChunk<CONSOLECOMMAND, HASHKEY_STRI> {
public:
  // Tail and Prev open the inherited list for walking backwards, which ConsoleCommandComplete
  // needs when it steps to earlier commands.
  CONSOLECOMMAND* Tail() const                       { return m_allList.Tail(); }
  CONSOLECOMMAND* Prev(const CONSOLECOMMAND* c) const { return m_allList.Prev(c); }
};

CCommandTable s_commands;
// Offered a line that names no command before the line is tried as a script. There is one slot, so
// setting a handler replaces the one before it.
UNKNOWNCOMMANDPROC s_unknownHandler;

// A ring of lines: s_historyNext is the slot written next, so the newest line sits just before it.
// An empty string marks a slot not used yet.
char     s_history[CONSOLE_HISTORY_DEPTH][CONSOLE_HISTORY_CHARS];
uint32_t s_historyNext;

// The state needs its explicit start value because zero is CONSOLE_RECORD_ASKOVERWRITE, which
// would take the first console line as an answer. The other fields start as zeros through the
// static storage of s_recorder. The buffer has no terminator; used is its length.
struct RECORDER {
  uint32_t state = CONSOLE_RECORD_IDLE;
  char     fileName[CONSOLE_MAXPATH];
  char     buffer[CONSOLE_RECORD_BYTES];
  size_t   used;
};
RECORDER s_recorder;

// Scripts running at this moment, one inside the other; run raises and lowers it.
uint32_t s_scriptDepth;

constexpr char s_version[] = "Qor [Release Assertions Enabled] Build 3368 (Dec 11 2003)";

void Print(const char* text, uint32_t colorClass) { ConsoleWrite(text, colorClass); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Stops at the terminator as well, since a NUL is not a blank.
const char* SkipBlanks(const char* p) {
  while (IsBlank(*p))
    ++p;
  return p;
}

// ---- script names and files --------------------------------------------------------------------------
// Names stay inside the QTF folder: no parent steps, no separators of either kind.
bool CheckFileName(const char* name) {
  // The ".." test covers the whole name, so "a..qtf" is refused too.
  if (YStrStr(name, "..") || YStrChr(name, '\\') || YStrChr(name, '/')) {
    Print("File Name cannot contain '\\' or '..'", CONSOLE_COLOR_ERROR);
    return false;
  }
  // Only the text from the last dot counts, in either letter case: "a.b.QTF" passes, "a.txt" does
  // not, and a name without a dot is left for MakeScriptPath to complete.
  const char* dot = YStrRChr(name, '.');
  if (dot && YStrCmpI(dot, ".qtf", YSTR_NOBOUND)) {
    Print("Only '.qtf' extensions are allowed", CONSOLE_COLOR_ERROR);
    return false;
  }
  return true;
}

// "QTF\" + name, with ".qtf" added to a name without a dot.
bool MakeScriptPath(const char* name, char* path) {
  // Checked again here because names given to run do not pass through CheckFileName.
  const char* dot = YStrRChr(name, '.');
  if (dot && YStrCmpI(dot, ".qtf", YSTR_NOBOUND)) {
    Print("File must have '.qtf' extension", CONSOLE_COLOR_ERROR);
    return false;
  }
  // Four characters for "QTF\" and four for an added ".qtf". "start" needs 4 + 5 + 4 = 13. The
  // terminator takes one more byte, so 259 characters is the longest path that fits, and the
  // copies below never cut it.
  size_t need = 4 + strlen(name) + (dot ? 0 : 4);
  if (need >= CONSOLE_MAXPATH) {
    Print("File Name is too long", CONSOLE_COLOR_ERROR);
    return false;
  }
  YStrCopy(path, "QTF\\", CONSOLE_MAXPATH);
  YStrAppend(path, name, CONSOLE_MAXPATH);
  if (!dot)
    YStrAppend(path, ".qtf", CONSOLE_MAXPATH);
  return true;
}

// The whole file with a terminator after it. The file layer's table of loose files is built
// once; a script saved on disk since then is found after one rescan.
char* LoadText(const char* path, uint32_t* size) {
  // The caller owns the returned text and gives it back with YFileUnloadFile.
  void* buffer = nullptr;
  if (YFileLoadFile(path, &buffer, size, 1, nullptr))
    return static_cast<char*>(buffer);
  // A name that is not on disk either ends here, so a mistyped command does not cost a rescan.
  if (!OsCheckFile(path))
    return nullptr;
  YFileRescanBaseDir();
  if (YFileLoadFile(path, &buffer, size, 1, nullptr))
    return static_cast<char*>(buffer);
  return nullptr;
}

bool ScriptExists(const char* path) {
  // Asks the disk first, because a script saved after the file layer built its table is known only
  // there.
  return OsCheckFile(path) || YFileExists(path);
}

// Calls line(text, length) for each line of a terminated text, lines split at any run of CR and
// LF; a NUL ends the text.
template <class LINEPROC>
void ForEachLine(const char* text, LINEPROC line) {
  // Blank lines are never reported: "a\r\n\r\nb\n" gives "a" and "b". After the last line break
  // start equals p, and the length test below keeps that empty rest from becoming a call. The text
  // passed to line is not terminated, so a callback has to copy it by its length.
  const char* p = text;
  while (*p) {
    while (*p == '\r' || *p == '\n')
      ++p;
    const char* start = p;
    while (*p && *p != '\r' && *p != '\n')
      ++p;
    if (p > start)
      line(start, (size_t)(p - start));
  }
}

// ---- recorder ------------------------------------------------------------------------------------
void RecorderReset() {
  s_recorder.state = CONSOLE_RECORD_IDLE;
  s_recorder.used  = 0;
}

// A line while recording or asking: true when the recorder took it.
bool RecorderConsume(const char* line) {
  RECORDER& r = s_recorder;
  // The answer to the overwrite question arrives as an ordinary console line. Only its first
  // character is looked at, so "yes" works like "y", and whatever the answer is, it is not run as
  // a command.
  if (r.state == CONSOLE_RECORD_ASKOVERWRITE) {
    if (line[0] == 'y') {
      r.state = CONSOLE_RECORD_NEW;
      Print("Begin Typing the commands", CONSOLE_COLOR_ECHO);
    } else if (line[0] == 'n') {
      Print("Canceled File Creation", CONSOLE_COLOR_ECHO);
      r.state = CONSOLE_RECORD_IDLE;
    } else {
      Print("You must type 'y' to confirm overwrite. Process aborted!", CONSOLE_COLOR_ERROR);
      r.state = CONSOLE_RECORD_IDLE;
    }
    return true;
  }
  // Returning false lets the executor go on and run the "end" command, which does the saving.
  if (!YStrCmpI(line, "end", YSTR_NOBOUND)) {
    // An appending recording keeps its state, because WriteRecording later reads it to choose
    // between adding to the file and replacing it.
    if (r.state == CONSOLE_RECORD_NEW)
      r.state = CONSOLE_RECORD_ENDED;
    return false;
  }
  size_t length = strlen(line);
  // The extra byte is for the line feed. With 8190 bytes used, a line of one character still fits
  // exactly, and one of two characters is refused.
  if (r.used + length + 1 > sizeof(r.buffer)) {
    Print("Recording is full: line not recorded", CONSOLE_COLOR_ERROR);
    // Still counts as taken, so a line that did not fit is not executed instead. The recording
    // stays open and shorter lines may still fit.
    return true;
  }
  memcpy(r.buffer + r.used, line, length);
  r.used += length;
  r.buffer[r.used++] = '\n';
  return true;
}

// ---- history -------------------------------------------------------------------------------------
void HistoryAdd(const char* line) {
  char cut[CONSOLE_HISTORY_CHARS];
  // Cut to the stored length before comparing; otherwise a long line repeated would never equal
  // its shortened copy and would be added each time.
  YStrCopy(cut, line, sizeof(cut));
  // Adding the depth before subtracting one keeps the unsigned sum from wrapping: with
  // s_historyNext at 0 the newest slot is (0 + 32 - 1) % 32 = 31.
  const char* newest = s_history[(s_historyNext + CONSOLE_HISTORY_DEPTH - 1) % CONSOLE_HISTORY_DEPTH];
  if (!strcmp(cut, newest))
    return;
  YStrCopy(s_history[s_historyNext], cut, CONSOLE_HISTORY_CHARS);
  s_historyNext = (s_historyNext + 1) % CONSOLE_HISTORY_DEPTH;
}

// ---- built-in commands -------------------------------------------------------------------------------
int CmdHelp(const char*, const char* arguments) {
  ConsoleCommandHelp(arguments);
  return 1;
}

int CmdQuit(const char*, const char*) {
  // Only asks for the event context to be closed; the handler then returns to the executor as
  // usual.
  ConsoleCloseCurrentContext();
  return 1;
}

int CmdVer(const char*, const char*) {
  Print(s_version, CONSOLE_COLOR_DEFAULT);
  return 1;
}

// The name argument of "new", "append" and "type", checked and made into a path.
bool NameAndPath(const char* command, const char* arguments, char* name, char* path) {
  const char* cursor = arguments;
  // One byte more than a path may take, so a name of 260 characters or more shows up as too long
  // below instead of being cut to a different name.
  char        token[CONSOLE_MAXPATH + 1];
  if (!YStrTokenize(&cursor, token, sizeof(token), CONSOLE_SEPARATORS, nullptr)) {
    Print("Invalid number of parameters", CONSOLE_COLOR_ERROR);
    ConsoleCommandHelp(command);
    return false;
  }
  if (strlen(token) >= CONSOLE_MAXPATH) {
    Print("File Name is too long", CONSOLE_COLOR_ERROR);
    return false;
  }
  if (!CheckFileName(token))
    return false;
  YStrCopy(name, token, CONSOLE_MAXPATH);
  return MakeScriptPath(name, path);
}

// The folder part of a path (up to its last backslash) is a directory.
bool FolderExists(const char* path) {
  // For "QTF\start.qtf" the folder tested is "QTF".
  char folder[CONSOLE_MAXPATH];
  YStrCopy(folder, path, sizeof(folder));
  char* slash = YStrRChr(folder, '\\');
  if (!slash)
    return OsCheckDirectory(".");
  *slash = 0;
  return OsCheckDirectory(folder) != 0;
}

int CmdNew(const char* command, const char* arguments) {
  char name[CONSOLE_MAXPATH];
  char path[CONSOLE_MAXPATH];
  if (!NameAndPath(command, arguments, name, path))
    return 0;
  // Stored before the overwrite question, since the answer comes in a later call and CmdEnd builds
  // the path again from this name.
  YStrCopy(s_recorder.fileName, name, sizeof(s_recorder.fileName));
  if (ScriptExists(path)) {
    Print("File exists are you sure you want to Overwrite Y/N ?", CONSOLE_COLOR_WARNING);
    // From here the next line goes to RecorderConsume, which either starts the recording or drops
    // it.
    s_recorder.state = CONSOLE_RECORD_ASKOVERWRITE;
    return 0;
  }
  if (!FolderExists(path)) {
    Print("Error! QTF folder does not exist.", CONSOLE_COLOR_ERROR);
    s_recorder.state = CONSOLE_RECORD_IDLE;
    return 0;
  }
  s_recorder.state = CONSOLE_RECORD_NEW;
  Print("Begin Typing the commands", CONSOLE_COLOR_ECHO);
  return 1;
}

int CmdAppend(const char* command, const char* arguments) {
  char name[CONSOLE_MAXPATH];
  char path[CONSOLE_MAXPATH];
  if (!NameAndPath(command, arguments, name, path))
    return 0;
  YStrCopy(s_recorder.fileName, name, sizeof(s_recorder.fileName));
  // Appending needs a script that is already there; unlike "new" it asks no question, because the
  // old content is kept.
  if (!ScriptExists(path)) {
    ConsolePrintf("Unable to find file %s", CONSOLE_COLOR_ERROR, path);
    s_recorder.state = CONSOLE_RECORD_IDLE;
    return 0;
  }
  s_recorder.state = CONSOLE_RECORD_APPEND;
  Print("Begin Typing the commands", CONSOLE_COLOR_ECHO);
  return 1;
}

void WriteRecording(const char* path) {
  // CONSOLE_RECORD_APPEND survives until "end", while a new recording arrives here as
  // CONSOLE_RECORD_ENDED and replaces the file.
  bool     append = s_recorder.state == CONSOLE_RECORD_APPEND;
  OSHANDLE file   = OsCreateFile(path, OS_GENERIC_WRITE, 0, append ? OS_OPEN_EXISTING : OS_CREATE_ALWAYS,
                                 OS_FILE_ATTRIBUTE_NORMAL);
  if (file == OS_INVALID_HANDLE) {
    Print("Error trying to create the file.", CONSOLE_COLOR_ERROR);
    return;
  }
  // An opened file starts at its first byte, so without this step the recording would overwrite
  // the beginning of the script.
  if (append)
    OsSetFilePointer(file, OS_FILE_END, 0, 0);
  uint32_t written = 0;
  if (s_recorder.used)
    OsWriteFile(file, s_recorder.buffer, (uint32_t)s_recorder.used, &written);
  if (written)
    Print("File written successfully", CONSOLE_COLOR_ECHO);
  else
    Print("Error Writing ExecFile", CONSOLE_COLOR_ERROR);
  OsCloseFile(file);
  // Lets the file layer find the saved script by name at once.
  YFileRescanBaseDir();
}

int CmdEnd(const char*, const char*) {
  // A new recording is in CONSOLE_RECORD_ENDED by now, because RecorderConsume saw the "end" line
  // first. An "end" typed with no recording open gets the hint below.
  if (s_recorder.state != CONSOLE_RECORD_APPEND && s_recorder.state != CONSOLE_RECORD_ENDED) {
    Print("You must type 'new' 'filename' to begin creating an Exec file", CONSOLE_COLOR_WARNING);
    return 1;
  }
  char path[CONSOLE_MAXPATH];
  if (MakeScriptPath(s_recorder.fileName, path))
    WriteRecording(path);
  // Must follow WriteRecording, which still reads the state and the buffer. It also runs when
  // saving failed, so the recorded lines are then gone.
  RecorderReset();
  return 1;
}

int CmdType(const char* command, const char* arguments) {
  char name[CONSOLE_MAXPATH];
  char path[CONSOLE_MAXPATH];
  if (!NameAndPath(command, arguments, name, path))
    return 0;
  uint32_t size = 0;
  char*    text = LoadText(path, &size);
  if (!text) {
    ConsolePrintf("Unable to load file %s", CONSOLE_COLOR_ERROR, path);
    return 0;
  }
  ForEachLine(text, [](const char* line, size_t length) {
    char shown[CONSOLE_SCRIPTLINE_CHARS + 1];
    // A longer line is shown cut to 1023 characters, whereas run skips such a line whole.
    size_t n = length < CONSOLE_SCRIPTLINE_CHARS ? length : CONSOLE_SCRIPTLINE_CHARS;
    memcpy(shown, line, n);
    shown[n] = 0;
    Print(shown, CONSOLE_COLOR_DEFAULT);
  });
  YFileUnloadFile(text);
  return 1;
}

// The list file is loaded with one zero byte after it, so its last character is kept.
int CmdDirQtf(const char*, const char*) {
  uint32_t size = 0;
  // The list comes from this text file, not from the folder, so a script appears only if the file
  // names it.
  char*    text = LoadText("qtfdir.txt", &size);
  if (!text) {
    Print("Unable to open qtfDir.txt", CONSOLE_COLOR_ERROR);
    return 0;
  }
  Print("The qtf files are :", CONSOLE_COLOR_ECHO);
  const char* cursor = text;
  for (;;) {
    char token[CONSOLE_HISTORY_CHARS];
    while (*cursor == ' ' || *cursor == '\r' || *cursor == '\n')
      ++cursor;
    if (!*cursor || !YStrTokenize(&cursor, token, sizeof(token), " \r\n", nullptr))
      break;
    Print(token, CONSOLE_COLOR_ECHO);
  }
  Print("[end]", CONSOLE_COLOR_ECHO);
  YFileUnloadFile(text);
  return 1;
}

struct BUILTIN {
  const char*        name;
  COMMANDHANDLERPROC handler;
  uint32_t           category;
  const char*        help;
};

// Registered in this order, which is also the order of category help and of completion.
const BUILTIN s_builtins[] = {
  {"help",   CmdHelp,   CATEGORY_DEFAULT, nullptr},
  {"quit",   CmdQuit,   CATEGORY_DEFAULT, nullptr},
  {"ver",    CmdVer,    CATEGORY_DEFAULT, nullptr},
  {"run",    run,       CATEGORY_CONSOLE, "[File Name] Runs a qtf file from the QTF folder"},
  {"new",    CmdNew,    CATEGORY_CONSOLE, "[File Name] starts recording a new script"},
  {"append", CmdAppend, CATEGORY_CONSOLE, "[File Name] adds command to the end of an existing file"},
  {"end",    CmdEnd,    CATEGORY_CONSOLE, "Stops recording script"},
  {"type",   CmdType,   CATEGORY_CONSOLE, "[File Name] types the script to the console"},
  {"dirqtf", CmdDirQtf, CATEGORY_CONSOLE, "Lists the QTF files"},
};

// ---- help --------------------------------------------------------------------------------------------
void HelpCategories() {
  Print("Console help categories: ", CONSOLE_COLOR_DEFAULT);
  char line[CONSOLE_HELPLINE_CHARS] = "";
  for (uint32_t i = 0; i < NUM_CATEGORIES; ++i) {
    if (i)
      YStrAppend(line, ", ", sizeof(line));
    YStrAppend(line, s_categories[i].name, sizeof(line));
  }
  Print(line, CONSOLE_COLOR_WARNING);
  Print("For more information type 'help [command] or [category]'", CONSOLE_COLOR_WARNING);
}

void HelpCategory(const char* word, uint32_t category) {
  ConsolePrintf("Commands registered for the category %s:", CONSOLE_COLOR_WARNING, word);
  char     line[CONSOLE_HELPLINE_CHARS] = "";
  uint32_t onLine = 0;
  for (CONSOLECOMMAND* c = s_commands.Head(); c; c = s_commands.Next(c)) {
    if (c->m_category != category)
      continue;
    // Each name brings its own separator, and the last one is removed after the loop.
    YStrAppend(line, c->m_command, sizeof(line));
    YStrAppend(line, ", ", sizeof(line));
    if (++onLine == CONSOLE_HELP_PERLINE) {
      Print(line, CONSOLE_COLOR_DEFAULT);
      line[0] = 0;
      onLine  = 0;
    }
  }
  // Turns "run, new, " into "run, new".
  if (char* comma = YStrRChr(line, ','))
    *comma = 0;
  Print(line[0] ? line : "NONE", CONSOLE_COLOR_DEFAULT);
}

}  // namespace

// ---- registry ------------------------------------------------------------------------------------------
void ConsoleCommandInitialize() {
  for (const BUILTIN& b : s_builtins)
    ConsoleCommandRegister(b.name, b.handler, b.category, b.help);
}

void ConsoleCommandDestroy() {
  // An unfinished recording is dropped here without being saved.
  s_commands.Clear();
  s_commands.Destroy();
  s_unknownHandler = nullptr;
  RecorderReset();
  s_scriptDepth = 0;
  memset(s_history, 0, sizeof(s_history));
  s_historyNext = 0;
}

int ConsoleCommandRegister(const char* command, COMMANDHANDLERPROC handler, uint32_t category, const char* helpText) {
  YPARAMCHECK(command, "command");
  YPARAMCHECK(handler, "handler");
  // ConsoleCommandFind refuses longer names, so a command registered with one could never be
  // reached.
  if (strlen(command) > CONSOLE_MAXCOMMAND)
    return 0;
  uint32_t hash = YStrHashI(command);
  // Names are hashed and compared without regard to case, so "Help" collides with "help". The
  // first registration stays.
  if (s_commands.Find(hash, command))
    return 0;
  CONSOLECOMMAND* c = s_commands.New(hash, command);
  c->m_command  = command;
  c->m_handler  = handler;
  c->m_helpText = helpText;
  c->m_category = category;
  return 1;
}

void ConsoleCommandUnregister(const char* command) {
  if (!command)
    return;
  if (CONSOLECOMMAND* c = ConsoleCommandFind(command))
    s_commands.Delete(c);
}

CONSOLECOMMAND* ConsoleCommandFind(const char* command) {
  if (!command || strlen(command) > CONSOLE_MAXCOMMAND)
    return nullptr;
  return s_commands.Find(YStrHashI(command), command);
}

const char* ConsoleCategoryName(uint32_t category) {
  for (const CATEGORYINFO& c : s_categories)
    if (c.id == category)
      return c.name;
  return nullptr;
}

// ---- execution -----------------------------------------------------------------------------------------
CONSOLECOMMAND* ConsoleCommandParse(const char* commandLine, char* command, const char** arguments) {
  YPARAMCHECK(commandLine, "commandLine");
  // One character more than a name may have shows a word that is too long.
  char        word[CONSOLE_COMMANDBYTES + 1];
  // The parse moves only this copy. *arguments ends up pointing into the caller's line, so it is
  // valid no longer than that line, and a handler that needs it later must copy it.
  const char* cursor = commandLine;
  YStrTokenize(&cursor, word, sizeof(word), CONSOLE_SEPARATORS, nullptr);
  YStrCopy(command, word, CONSOLE_COMMANDBYTES);
  *arguments = SkipBlanks(cursor);
  // A 32-character word fits in word but is over the limit. Looking up its shortened copy in
  // command could run a different command whose name is those first 31 characters.
  if (strlen(word) > CONSOLE_MAXCOMMAND)
    return nullptr;
  return ConsoleCommandFind(command);
}

void ConsoleCommandExecute(const char* commandLine, int addToHistory) {
  YPARAMCHECK(commandLine, "commandLine");
  // Relies on the enum order: states 0 to 2 take lines, ENDED and IDLE do not. Coming before the
  // history, this keeps recorded lines and overwrite answers out of it, while "end" passes through
  // and is kept.
  if (s_recorder.state <= CONSOLE_RECORD_APPEND && RecorderConsume(commandLine))
    return;
  if (addToHistory)
    HistoryAdd(commandLine);
  char        command[CONSOLE_COMMANDBYTES];
  const char* arguments = "";
  if (CONSOLECOMMAND* c = ConsoleCommandParse(commandLine, command, &arguments)) {
    // Nothing reads c after the call, so a handler may unregister its own command.
    c->m_handler(command, arguments);
    return;
  }
  if (s_unknownHandler && s_unknownHandler(command, arguments))
    return;
  // The whole line is passed, so "start verbose" runs QTF\start.qtf with the verbose option. The
  // empty command word makes a failed parse show the general help instead of the help for "run".
  if (CONSOLECOMMAND* runCommand = ConsoleCommandFind("run"))
    runCommand->m_handler("", commandLine);
  else
    Print("Unknown command", CONSOLE_COLOR_DEFAULT);
}

void ConsoleSetUnknownCommandHandler(UNKNOWNCOMMANDPROC handler) {
  s_unknownHandler = handler;
}

int run(const char* command, const char* arguments) {
  // Code may call run directly, so null arguments count as an empty line and end in the parameter
  // message.
  const char* cursor = arguments ? arguments : "";
  char        name[CONSOLE_MAXPATH + 1];
  char        option[CONSOLE_COMMANDBYTES];
  if (!YStrTokenize(&cursor, name, sizeof(name), CONSOLE_SEPARATORS, nullptr)) {
    Print("Invalid number of parameters", CONSOLE_COLOR_ERROR);
    ConsoleCommandHelp(command ? command : "");
    return 0;
  }
  YStrTokenize(&cursor, option, sizeof(option), CONSOLE_SEPARATORS, nullptr);
  if (strlen(name) >= CONSOLE_MAXPATH) {
    Print("File Name is too long", CONSOLE_COLOR_ERROR);
    return 0;
  }
  // The second word of the arguments, in either letter case, turns on an echo of each script line
  // before it runs.
  bool verbose = !YStrCmpI(option, "verbose", YSTR_NOBOUND);
  // Scripts stay inside the QTF folder, as recorded ones do.
  if (YStrStr(name, "..") || YStrChr(name, '\\') || YStrChr(name, '/')) {
    Print("File Name cannot contain '\\' or '..'", CONSOLE_COLOR_ERROR);
    return 0;
  }
  char path[CONSOLE_MAXPATH];
  if (!MakeScriptPath(name, path))
    return 0;
  // Stops a script that runs itself: sixteen copies run inside each other, and the next call finds
  // the depth at 16 and is refused.
  if (s_scriptDepth >= CONSOLE_SCRIPT_NESTING) {
    Print("Script nesting too deep", CONSOLE_COLOR_ERROR);
    return 0;
  }
  uint32_t size = 0;
  char*    text = LoadText(path, &size);
  if (!text) {
    ConsolePrintf("Unable to load file %s", CONSOLE_COLOR_ERROR, path);
    return 0;
  }
  // Raised only after the refusals above, so their early returns leave the count balanced.
  ++s_scriptDepth;
  ForEachLine(text, [&](const char* start, size_t length) {
    if (length > CONSOLE_SCRIPTLINE_CHARS) {
      ConsolePrintf("Line longer than %u characters skipped in %s", CONSOLE_COLOR_ERROR,
                    (unsigned)CONSOLE_SCRIPTLINE_CHARS, path);
      return;
    }
    char line[CONSOLE_SCRIPTLINE_CHARS + 1];
    memcpy(line, start, length);
    line[length] = 0;
    if (verbose)
      ConsolePrintf("Executing ->%s", CONSOLE_COLOR_ECHO, line);
    // Lines go through the full executor but stay out of the history. If the script starts a
    // recording, its following lines are recorded rather than run, up to an "end" line.
    ConsoleCommandExecute(line, 0);
  });
  --s_scriptDepth;
  // Freed only after the loop, because ForEachLine reads the lines directly from this buffer.
  YFileUnloadFile(text);
  return 1;
}

void ConsoleCloseCurrentContext() {
  // Does nothing when the calling thread has no current context.
  if (HEVENTCONTEXT context = EventGetCurrentContext())
    EventCloseContext(context);
}

// ---- history, completion and help ----------------------------------------------------------------------
const char* ConsoleCommandHistory(uint32_t index) {
  if (index >= CONSOLE_HISTORY_DEPTH)
    return "";
  // With s_historyNext at 3, index 0 gives (3 + 64 - 1 - 0) % 32 = 2, the newest, and index 31
  // gives 35 % 32 = 3, the oldest.
  return s_history[(s_historyNext + 2 * CONSOLE_HISTORY_DEPTH - 1 - index) % CONSOLE_HISTORY_DEPTH];
}

uint32_t ConsoleCommandHistoryDepth() { return CONSOLE_HISTORY_DEPTH; }

int ConsoleCommandComplete(const char* prefix, const char** previous, int backwards) {
  if (!prefix || !previous)
    return 0;
  CONSOLECOMMAND* c = nullptr;
  // Continues behind the last name found. If that command has been unregistered meanwhile, the
  // search starts again from the end it would begin at.
  if (*previous && (c = ConsoleCommandFind(*previous)) != nullptr)
    c = backwards ? s_commands.Prev(c) : s_commands.Next(c);
  else
    c = backwards ? s_commands.Tail() : s_commands.Head();
  size_t length = strlen(prefix);
  for (; c; c = backwards ? s_commands.Prev(c) : s_commands.Next(c)) {
    if (!YStrCmpI(c->m_command, prefix, length)) {
      *previous = c->m_command;
      return 1;
    }
  }
  // No wrap-around: when the list runs out *previous keeps its value, and a caller that wants to
  // start over sets it to null.
  return 0;
}

void ConsoleCommandHelp(const char* argument) {
  const char* cursor = argument ? argument : "";
  char        word[CONSOLE_HISTORY_CHARS] = "";
  YStrTokenize(&cursor, word, sizeof(word), CONSOLE_SEPARATORS, nullptr);
  if (!*word) {
    HelpCategories();
    return;
  }
  // A word can be both a category and a command, so a category match does not end the search. A
  // word that is neither prints nothing.
  for (const CATEGORYINFO& category : s_categories)
    if (!YStrCmpI(word, category.name, YSTR_NOBOUND))
      HelpCategory(word, category.id);
  if (CONSOLECOMMAND* c = ConsoleCommandFind(word)) {
    ConsolePrintf("Help for command %s:", CONSOLE_COLOR_WARNING, word);
    ConsolePrintf("     %s %s", CONSOLE_COLOR_DEFAULT, word, c->m_helpText ? c->m_helpText : "No help yet");
  }
}

uint32_t ConsoleCommandRecordState() { return s_recorder.state; }
