/*
 * Lets console variables and commands steer the system messages, the gamma, the device's master
 * enables, the profanity filter and interface reloads. Registration gives most variables a change
 * callback that parses the new text, applies it and often prints the result; a callback that
 * returns false has changed nothing in its subsystem. The commands sit in one table that
 * registration and removal both walk. Severity ranges are worded and filter values parsed by two
 * free functions, which the callbacks share with outside callers.
 */
#include "Client/ClientCommands.h"

#include "Base/Base.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Glue/CGlueMgr.h"
#include "Os/OsFile.h"
#include "Os/Path.h"
#include "Services/SysMessage.h"
#include "QorServices/ClientServices.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "Game/ValidateName.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <cstring>

// These four stay null until ClientRegisterCommands fills them, and ClientUnregisterCommands
// leaves them set.
CVar* g_cvarDebugTargetInfo;
CVar* g_cvarShowGUIDs;
CVar* g_cvarRealmName;
CVar* g_cvarRealmAddress;

namespace {

constexpr size_t TEXT_CHARS        = 80;   // a status text with its terminator
// Holds one word of a filter value; the longest known word, "animation", needs nine characters and
// the terminator.
constexpr size_t FILTER_WORD_CHARS = 64;
// Where a deployment's realm server is; the setting overrides it.
constexpr char   s_defaultRealmAddress[] = "127.0.0.1";

// Turns true with the first reloadUI and stays true for the rest of the run.
bool  s_reloadUI;

void Say(const char* text) { ConsoleWrite(text, CONSOLE_COLOR_DEFAULT); }

// ---- system messages -----------------------------------------------------------------------------
bool ErrorFileLogChanged(CVar*, const char*, const char* value, void*) {
  // Zero closes the log at once; the folder is worked out only for a non-zero value.
  if (!YStrToInt(value)) {
    SysMessageCloseLogFile();
    return true;
  }
  char folder[OS_MAX_PATH];
  // The data directory option wins; the executable's folder is the fallback when that option is
  // empty.
  YStrCopy(folder, OptionGetString(ENGINEOPT_DATADIR), sizeof(folder));
  if (!folder[0])
    OsGetExecutableDirectory(folder, sizeof(folder));
  // Adds a separator only where one is missing, so "C:\Game" and "C:\Game\" both lead to
  // "C:\Game\Logs.Client\". The length test keeps an empty folder from being read at index -1.
  size_t length = strlen(folder);
  if (length && folder[length - 1] != '\\' && folder[length - 1] != '/')
    YStrAppend(folder, "\\", sizeof(folder));
  YStrAppend(folder, "Logs.Client\\", sizeof(folder));
  SysMessageOpenLogFile(folder);
  return true;
}

bool ErrorsChanged(CVar*, const char*, const char* value, void*) {
  // Folds each non-zero number to 1, so the service and the message agree on a plain on or off.
  int on = YStrToInt(value) != 0;
  SysMessageSetEnabled(on);
  Say(on ? "Error display enabled" : "Error display disabled");
  return true;
}

// Reads both bounds back from the message service, so the printed range also shows the bound that
// the caller did not change.
void SayRange() {
  char text[TEXT_CHARS];
  ClientSeverityRangeText(SysMessageGetMinSeverity(), SysMessageGetMaxSeverity(), text, sizeof(text));
  Say(text);
}

// Writes the parsed number to severity even when it is refused, because the refusal message prints
// it; callers may use it only after a true result.
bool ValidSeverity(const char* value, int32_t* severity) {
  *severity = YStrToInt(value);
  if (*severity >= SYSMSG_INFO && *severity <= SYSMSG_FATAL)
    return true;
  ConsolePrintf("%i is not valid, valid values are 0 - %i", CONSOLE_COLOR_DEFAULT, *severity, SYSMSG_FATAL);
  return false;
}

bool ErrorLevelMinChanged(CVar*, const char*, const char* value, void*) {
  int32_t severity;
  if (!ValidSeverity(value, &severity))
    return false;
  // Must be set before SayRange, which prints what the service holds and not this local value.
  SysMessageSetMinSeverity(severity);
  SayRange();
  return true;
}

bool ErrorLevelMaxChanged(CVar*, const char*, const char* value, void*) {
  int32_t severity;
  if (!ValidSeverity(value, &severity))
    return false;
  SysMessageSetMaxSeverity(severity);
  SayRange();
  return true;
}

struct FILTERWORD {
  const char* word;
  uint32_t    bit;
};

// Read in both directions: ClientParseErrorFilter turns words into bits, and ErrorFilterChanged
// turns bits back into words in this order. "all" and "except" have no row because the parser
// handles them itself.
const FILTERWORD s_filterWords[] = {
  {"general", SYSMSG_GENERAL}, {"world", SYSMSG_WORLD},         {"ui", SYSMSG_UI},
  {"animation", SYSMSG_ANIMATION}, {"models", SYSMSG_MODELS}, {"objects", SYSMSG_OBJECTS},
};

bool ErrorFilterChanged(CVar*, const char*, const char* value, void*) {
  uint32_t mask = 0;
  // On an unknown word the parser has already printed the help, and the service keeps its present
  // mask.
  if (!ClientParseErrorFilter(value, &mask))
    return false;
  SysMessageSetCategoryMask(mask);
  // Only a mask with all 32 bits set gets the short text. "all except objects" lacks a bit, so it
  // lists the words that remain: general world ui animation models.
  if (mask == 0xFFFFFFFF) {
    Say("Now filtering: all messages");
    return true;
  }
  // With all six words listed the text is 57 characters long, which fits; a new row in
  // s_filterWords adds its length plus one for the space.
  char text[TEXT_CHARS] = "Now filtering: ";
  for (const FILTERWORD& f : s_filterWords) {
    if (mask & f.bit) {
      YStrAppend(text, f.word, sizeof(text));
      YStrAppend(text, " ", sizeof(text));
    }
  }
  Say(text);
  return true;
}

// ---- the other variables -----------------------------------------------------------------------------
bool DebugTargetInfoChanged(CVar*, const char*, const char* value, void*) {
  Say(YStrToInt(value) ? "Debug target tooltips enabled" : "Debug target tooltips disabled");
  return true;
}

bool ShowGUIDsChanged(CVar*, const char*, const char* value, void*) {
  Say(YStrToInt(value) ? "GUID tooltips enabled" : "GUID tooltips disabled");
  return true;
}

// The two gamma variables ask for each other by name: either may not exist yet.
bool DesktopGammaChanged(CVar*, const char*, const char* value, void*) {
  // Non-zero copies the desktop's own ramp to the device; zero goes back to the value held by
  // Gamma.
  if (YStrToInt(value)) {
    CGxGammaRamp ramp;
    GxDevGetDesktopGammaRamp(ramp);
    GxDevSetGammaRamp(ramp);
  } else {
    // DesktopGamma is registered before Gamma, so this lookup can come back null; 1.0 equals the
    // default that Gamma is registered with.
    CVar* gamma = CVarLookup("Gamma");
    GxDevSetGammaValue(gamma ? gamma->m_floatValue : 1.0f);
  }
  return true;
}

bool GammaChanged(CVar*, const char*, const char* value, void*) {
  CVar* desktop = CVarLookup("DesktopGamma");
  // While DesktopGamma is on, a new Gamma value does not reach the device. Gamma set to 1.2 shows
  // up only once DesktopGamma becomes 0 and DesktopGammaChanged reads the stored value.
  if (desktop && !desktop->m_intValue)
    GxDevSetGammaValue(YStrToFloat(value));
  return true;
}

bool ProfanityFilterChanged(CVar*, const char*, const char* value, void*) {
  int on = YStrToInt(value) != 0;
  Say(on ? "Profanity filter enabled" : "Profanity filter disabled");
  // The name check and the chat frame each get the setting, so both must be updated here to stay
  // in step.
  ValidateNameSetProfanityFilter(on);
  CGChatFrame::SetFilter(on);
  return true;
}

// ---- commands --------------------------------------------------------------------------------------------
int CmdReloadUI(const char*, const char*) {
  // Asks both the glue screens and the game interface to reload, without checking which of them is
  // showing.
  s_reloadUI = true;
  CGlueMgr::RequestReload();
  CGGameUI::RequestReload();
  return 1;
}

int CmdLight(const char*, const char* arguments) {
  // Takes the wanted state from its argument, unlike the toggles below, so repeating the command
  // with the same number changes nothing.
  int32_t on = YStrToInt(arguments);
  GxMasterEnableSet(GxMasterEnable_Lighting, on != 0);
  Say(on ? "Lighting enabled" : "Lighting disabled");
  return 1;
}

int CmdFog(const char*, const char* arguments) {
  int32_t on = YStrToInt(arguments);
  GxMasterEnableSet(GxMasterEnable_Fog, on != 0);
  Say(on ? "Fog enabled" : "Fog disabled");
  return 1;
}

// A master enable set to the opposite of its state, with the message for the new state.
void Toggle(uint32_t state, const char* disabled, const char* enabled) {
  // Has to be read before the set: the new state and the message both derive from the old one. A
  // state that was on is turned off and prints the disabled text.
  bool wasOn = GxMasterEnable(state) != 0;
  GxMasterEnableSet(state, !wasOn);
  Say(wasOn ? disabled : enabled);
}

int CmdDepthTest(const char*, const char*) {
  Toggle(GxMasterEnable_DepthTest, "Depth Testing disabled", "Depth Testing enabled");
  return 1;
}

int CmdDepthSet(const char*, const char*) {
  Toggle(GxMasterEnable_DepthWrite, "Depth Writing disabled", "Depth Writing enabled");
  return 1;
}

int CmdCulling(const char*, const char*) {
  Toggle(GxMasterEnable_Culling, "Back Face Culling disabled", "Back Face Culling enabled");
  return 1;
}

int CmdDblBuffer(const char*, const char*) {
  Toggle(GxMasterEnable_DoubleBuffer, "DoubleBuffering disabled", "Double Buffering enabled");
  return 1;
}

int CmdNothing(const char*, const char*) { return 1; }

int CmdReport(const char* command, const char* arguments) {
  // The position in this array is the kind number sent with the report: 0 for a bug, 1 for a
  // suggestion, 2 for a note. One handler serves all three commands and tells them apart by the
  // name they were called with, ignoring case because the table registers "Bug" and this list
  // holds "bug".
  static const char* const s_kinds[] = {"bug", "suggestion", "note"};
  for (uint32_t kind = 0; kind < 3; ++kind) {
    if (YStrCmpI(command, s_kinds[kind], YSTR_NOBOUND))
      continue;
    // Missing arguments are sent as an empty text, never as a null pointer.
    bool sent = ClientServices::SendSystemReport(kind, arguments ? arguments : "", "");
    ConsolePrintf(sent ? "%s submitted" : "%s submission failed", CONSOLE_COLOR_DEFAULT, command);
    return 1;
  }
  return 1;
}

struct CLIENTCOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
  uint32_t           category;
  const char*        help;
};

// A row here is enough to add a command: ClientRegisterCommands and ClientUnregisterCommands both
// loop over the table. A null help means the command has no help text.
const CLIENTCOMMAND s_commands[] = {
  {"reloadUI",   CmdReloadUI,  CATEGORY_GRAPHICS, nullptr},
  {"light",      CmdLight,     CATEGORY_GRAPHICS, nullptr},
  {"fog",        CmdFog,       CATEGORY_GRAPHICS, nullptr},
  {"DepthTest",  CmdDepthTest, CATEGORY_GRAPHICS, nullptr},
  {"DepthSet",   CmdDepthSet,  CATEGORY_GRAPHICS, nullptr},
  {"culling",    CmdCulling,   CATEGORY_GRAPHICS, nullptr},
  {"dblbuffer",  CmdDblBuffer, CATEGORY_GRAPHICS, nullptr},
  {"resxy",      CmdNothing,   CATEGORY_GRAPHICS,
   "x y: sets the screen resolution to x by y pixels.  If no parameters are given, the current resolution will be displayed."},
  {"resmode",    CmdNothing,   CATEGORY_GRAPHICS,
   "x: sets the screen resolution mode x, which is a number from 0 to 3.  If no parameter is given, the possible modes will be displayed."},
  {"bitdepth",   CmdNothing,   CATEGORY_GRAPHICS,
   "16 or 32: sets the color depth 16 or 32 bits.  If no parameter is given, the current color depth will be displayed."},
  {"3dapi",      CmdNothing,   CATEGORY_GRAPHICS,
   "toggles the 3D API between OpenGL and Direct3D.  Changes won't take effect until the game is restarted."},
  {"Bug",        CmdReport,    CATEGORY_DEBUG,    nullptr},
  {"Suggestion", CmdReport,    CATEGORY_DEBUG,    nullptr},
  {"Note",       CmdReport,    CATEGORY_DEBUG,    nullptr},
};

}  // namespace

// ---- interface -----------------------------------------------------------------------------------------------
void ClientRegisterErrorFileLog() {
  // Kept apart from ClientRegisterCommands because the main context registers this variable before
  // the file, texture and model services start, and the rest only after SysMessageInitialize.
  CVarRegister("ErrorFileLog", nullptr, 0, "0", ErrorFileLogChanged, CATEGORY_DEBUG, false, nullptr);
}

void ClientRegisterCommands() {
  CVarRegister("Errors", nullptr, 0, "0", ErrorsChanged, CATEGORY_DEBUG, false, nullptr);
  // The defaults 1 and 3 correspond to the range text "Displaying warnings through fatal errors".
  CVarRegister("ErrorLevelMin", nullptr, 0, "1", ErrorLevelMinChanged, CATEGORY_DEBUG, false, nullptr);
  CVarRegister("ErrorLevelMax", nullptr, 0, "3", ErrorLevelMaxChanged, CATEGORY_DEBUG, false, nullptr);
  CVarRegister("ErrorFilter", nullptr, 0, "all", ErrorFilterChanged, CATEGORY_DEBUG, false, nullptr);
  g_cvarDebugTargetInfo = CVarRegister("debugTargetInfo", "Toggle debug target tooltips on or off", 0, "0",
                                       DebugTargetInfoChanged, CATEGORY_DEBUG, false, nullptr);
  g_cvarShowGUIDs       = CVarRegister("showGUIDs", "Toggle debug GUID tooltips on or off", 0, "0", ShowGUIDsChanged,
                                       CATEGORY_DEBUG, false, nullptr);
  // Comes before Gamma because GammaChanged applies nothing when it cannot find DesktopGamma.
  CVarRegister("DesktopGamma", nullptr, 0, "0", DesktopGammaChanged, CATEGORY_GRAPHICS, false, nullptr);
  CVarRegister("Gamma", nullptr, 0, "1.0", GammaChanged, CATEGORY_GRAPHICS, false, nullptr);
  // The realm variables have no callback; code that needs them reads the current value through the
  // kept pointers.
  g_cvarRealmName       = CVarRegister("realmName", "Last realm connected to", 0, "Friends and Family", nullptr,
                                       CATEGORY_NET, false, nullptr);
  g_cvarRealmAddress    = CVarRegister("realmAddress", "Address of last realm", 0, s_defaultRealmAddress, nullptr,
                                       CATEGORY_NET, false, nullptr);
  CVarRegister("profanityFilter", "Toggle profanity filter", 0, "1", ProfanityFilterChanged, CATEGORY_GAME, false,
               nullptr);
  for (const CLIENTCOMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, c.category, c.help);
}

void ClientUnregisterCommands() {
  for (const CLIENTCOMMAND& c : s_commands)
    ConsoleCommandUnregister(c.name);
  ConsoleCommandUnregister("fullscreen");
}

bool ClientReloadUIRequested() { return s_reloadUI; }

void ClientSeverityRangeText(int minSeverity, int maxSeverity, char* buffer, size_t size) {
  static const char* const s_names[4]   = {"informational messages", "warnings", "errors", "fatal errors"};
  static const char* const s_through[4] = {"", " through warnings", " through errors", " through fatal errors"};
  // Caps the text at 79 characters and a terminator even when the caller's buffer is larger.
  if (size > TEXT_CHARS)
    size = TEXT_CHARS;
  // Tested before the clamp, so only the exact full range gets this text; -1 and 9 are clamped to
  // 0 and 3 and read "Displaying informational messages through fatal errors".
  if (minSeverity == SYSMSG_INFO && maxSeverity == SYSMSG_FATAL) {
    YStrCopy(buffer, "Displaying all system messages", size);
    return;
  }
  // Both values index the four-entry tables above, so they must lie within 0 to 3.
  minSeverity = minSeverity < 0 ? 0 : (minSeverity > 3 ? 3 : minSeverity);
  maxSeverity = maxSeverity < 0 ? 0 : (maxSeverity > 3 ? 3 : maxSeverity);
  YStrCopy(buffer, "Displaying ", size);
  // Equal bounds name one level and different bounds name two: 2 and 2 give "Displaying only
  // errors", 1 and 2 give "Displaying warnings through errors".
  if (minSeverity == maxSeverity)
    YStrAppend(buffer, "only ", size);
  YStrAppend(buffer, s_names[minSeverity], size);
  if (minSeverity != maxSeverity)
    YStrAppend(buffer, s_through[maxSeverity], size);
}

// Applies the words from left to right, starting from an empty mask. "all except objects" sets
// every bit and then clears one, while "except objects" alone has nothing to clear and yields 0. A
// null or blank value also yields 0 and counts as success. The mask is written only on success.
bool ClientParseErrorFilter(const char* value, uint32_t* mask) {
  const char* cursor = value ? value : "";
  bool        except = false;
  uint32_t    bits   = 0;
  for (;;) {
    // Skipping quotes and blanks before the end test keeps trailing ones from producing an empty
    // word, which would be refused as unknown.
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n' || *cursor == '"')
      ++cursor;
    if (!*cursor)
      break;
    char word[FILTER_WORD_CHARS];
    YStrTokenize(&cursor, word, sizeof(word), " \t\r\n\"", nullptr);
    if (!YStrCmpI(word, "all", YSTR_NOBOUND)) {
      // Replaces whatever the earlier words built up; after "except" it empties the mask.
      bits = except ? 0 : 0xFFFFFFFF;
      continue;
    }
    if (!YStrCmpI(word, "except", YSTR_NOBOUND)) {
      // Stays on for the rest of the value, so each later filter word clears its bit.
      except = true;
      continue;
    }
    const FILTERWORD* found = nullptr;
    for (const FILTERWORD& f : s_filterWords)
      if (!YStrCmpI(word, f.word, YSTR_NOBOUND))
        found = &f;
    if (!found) {
      ConsolePrintf("Unknown filter %s", CONSOLE_COLOR_DEFAULT, word);
      Say("Filters: general world ui animation models objects all");
      Say("         use \"except\" to invert mask");
      Say("         i.e.: all except objects");
      return false;
    }
    bits = except ? bits & ~found->bit : bits | found->bit;
  }
  *mask = bits;
  return true;
}
