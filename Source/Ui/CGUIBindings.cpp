/*
 * Ties key names to command names and runs a command's compiled script when its key arrives.
 * ReadXML supplies the commands, while the keys come in through SetBinding, which both the "bind"
 * console command and the script function of that name call. For input, GetKeyName or
 * GetMouseButtonName composes a name such as "CTRL-A", ProcessKey looks up its record, and
 * RunCommand executes the script. Load and Save exchange the keys with files of "bind" lines, so
 * Create must have registered that console command before Load is used. The one table lives in
 * s_bindings between Create and Destroy, and its names are compared without regard to case.
 */
#include "Ui/CGUIBindings.h"

#include "Base/Status.h"
#include "Console/ConsoleCommand.h"
#include "Event/EvtApi.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"
#include "Os/Time.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIInt.h"
#include "Ui/ScriptArgs.h"
#include "YErr.h"
#include "YFile2.h"
#include "YStr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Shared by the "bind" tokenizer and BindingsNamesAllowed, so a key that passes the check is not
// split when its line is read back.
constexpr char KEY_SEPARATORS[] = " ,;\"\t\n\r\x1a";

CGUIBindings* s_bindings;

// A header number: decimal digits only.
bool IsCount(const char* text) {
  // Nine digits at most keep the value inside int32_t: 999999999 fits, while ten digits could
  // overflow.
  if (!text || !*text || strlen(text) > 9)
    return false;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9')
      return false;
  return true;
}

bool SameName(const std::string& a, const char* b) { return !YStrCmpI(a.c_str(), b, YSTR_NOBOUND); }

// ---- the "bind" console command -------------------------------------------------------------
int BindCommand(const char*, const char* arguments) {
  // Returns 1 even when there is nothing to do, and the outcome of SetBinding is not reported to
  // the console.
  if (!s_bindings || !arguments || !*arguments)
    return 1;
  const char* rest = arguments;
  char        key[BINDINGS_KEY_CHARS];
  YStrTokenize(&rest, key, sizeof key, KEY_SEPARATORS, nullptr);
  while (*rest == ' ')
    ++rest;
  // Only the key is cut off as a token; the rest of the line is the command, so a command name may
  // contain spaces. With nothing after the key the command is empty, which unbinds the key.
  s_bindings->SetBinding(key, rest);
  return 1;
}

// ---- key names -------------------------------------------------------------------------------
struct KEYNAME {
  uint32_t    code;
  const char* name;
};
// Codes 0 to 2 are the modifier keys themselves, and GetKeyName relies on each code being the
// number of that modifier's bit. Letters, digits, numpad digits and function keys are left to the
// ranges in KeyBaseName.
const KEYNAME s_keyNames[] = {
    {0, "SHIFT"},        {1, "CTRL"},          {2, "ALT"},          {32, "SPACE"},        {256, "TILDE"},
    {267, "NUMPADPLUS"}, {268, "NUMPADMINUS"}, {269, "NUMPADMULTIPLY"}, {270, "NUMPADDIVIDE"},
    {272, "PLUS"},       {273, "MINUS"},       {274, "LEFTBRACKET"}, {275, "RIGHTBRACKET"}, {276, "SLASH"},
    {277, "BACKSLASH"},  {278, "SEMICOLON"},   {279, "APOSTROPHE"}, {280, "COMMA"},       {281, "PERIOD"},
    {512, "ESCAPE"},     {513, "ENTER"},       {514, "BACKSPACE"},  {515, "TAB"},         {516, "LEFT"},
    {517, "UP"},         {518, "RIGHT"},       {519, "DOWN"},       {520, "INSERT"},      {521, "DELETE"},
    {522, "HOME"},       {523, "END"},         {524, "PAGEUP"},     {525, "PAGEDOWN"},    {526, "CAPSLOCK"},
    {527, "NUMLOCK"},    {528, "SCROLLLOCK"},  {529, "PAUSE"},      {530, "PRINTSCREEN"},
};

void KeyBaseName(uint32_t code, char* out, size_t size) {
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
    YStrPrintf(out, size, "%c", (char)code);
    return;
  }
  // The digit is the distance from 257: code 257 gives NUMPAD0 and 266 gives NUMPAD9.
  if (code >= 257 && code <= 266) {
    YStrPrintf(out, size, "NUMPAD%u", code - 257);
    return;
  }
  // Counts from one: code 768 gives F1 and 779 gives F12.
  if (code >= 768 && code <= 779) {
    YStrPrintf(out, size, "F%u", code - 767);
    return;
  }
  for (const KEYNAME& k : s_keyNames)
    if (k.code == code) {
      YStrCopy(out, k.name, size);
      return;
    }
  YStrCopy(out, "UNKNOWN", size);
}

// The prefixes of the held modifiers, less the key's own; null when the whole name does not fit.
const char* Compose(uint32_t modifiers, const char* base, char* buffer, uint32_t size) {
  // Prefixes go in the fixed order ALT, CTRL, SHIFT whatever order the keys were pressed in.
  // Bindings are matched as whole strings, so a key must be bound as "ALT-SHIFT-F1";
  // "SHIFT-ALT-F1" would not be found.
  std::string name;
  if (modifiers & EVENT_MODIFIER_ALT)
    name += "ALT-";
  if (modifiers & EVENT_MODIFIER_CTRL)
    name += "CTRL-";
  if (modifiers & EVENT_MODIFIER_SHIFT)
    name += "SHIFT-";
  name += base;
  // The extra byte is the terminator: "CTRL-A" has 6 characters and needs a size of 7. The buffer
  // stays untouched on failure, so no cut-off name can match another binding.
  if (!buffer || name.size() + 1 > size)
    return nullptr;
  memcpy(buffer, name.c_str(), name.size() + 1);
  return buffer;
}

// Takes one button bit, not a combination; several bits at once give null. The first three names
// are literals and leave out unused, so callers must use the returned pointer rather than the
// buffer.
const char* ButtonName(uint32_t button, char* out, size_t size) {
  switch (button) {
  case 1: return "BUTTON1";
  case 4: return "BUTTON2";
  case 2: return "BUTTON3";
  default: break;
  }
  // From the fourth button on, the number is the bit position plus one: 8 is 1 << 3 and gives
  // BUTTON4.
  for (uint32_t n = 4; n <= 31; ++n)
    if (button == 1u << (n - 1)) {
      YStrPrintf(out, size, "BUTTON%u", n);
      return out;
    }
  return nullptr;
}

// ---- script functions ----------------------------------------------------------------------
CGUIBindings* Table() {
  YASSERTTEXT(s_bindings, "bindings");
  if (!s_bindings)
    FrameScript_Error("bindings");
  return s_bindings;
}

// Pushes the command's keys in ordinal order and returns how many there are. This relies on
// ordinals running from 0 without gaps, which Unlink and SetBinding maintain.
int PushKeys(lua_State* L, const char* command) {
  uint32_t n = Table()->GetNumKeys(command);
  for (uint32_t i = 0; i < n; ++i)
    lua_pushstring(L, Table()->GetBindingKey(command, (int32_t)i));
  return (int)n;
}

// The count includes the header rows, since they sit in the visible list among the commands.
int Script_GetNumBindings(lua_State* L) {
  lua_pushnumber(L, Table()->GetNumVisible());
  return 1;
}

int Script_GetBinding(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetBinding(index)");
  uint32_t index;
  // An index outside the visible list gives the script no values at all instead of an error.
  if (!ScriptArgIndex(L, 1, Table()->GetNumVisible(), &index))
    return 0;
  std::string name = Table()->GetVisible(index)->name;
  lua_pushstring(L, name.c_str());
  // The results are the name followed by one value per key, so a command with two keys returns
  // three values and a header row just its name.
  return 1 + PushKeys(L, name.c_str());
}

int Script_SetBinding(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetBinding(\"KEY\"[, \"COMMAND\"])");
  std::string key     = lua_tostring(L, 1);
  // A missing or nil command becomes the empty string, which SetBinding takes as a request to
  // unbind the key.
  std::string command = lua_isstring(L, 2) ? lua_tostring(L, 2) : "";
  ScriptPushBool(L, Table()->SetBinding(key.c_str(), command.c_str()));
  return 1;
}

int Script_GetBindingKey(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: GetBindingKey(\"COMMAND\")");
  std::string command = lua_tostring(L, 1);
  return PushKeys(L, command.c_str());
}

int Script_GetBindingAction(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: GetBindingAction(\"KEY\")");
  const char* action = Table()->GetBindingAction(lua_tostring(L, 1));
  // An unbound key gives nil, which a script can tell apart from a command name.
  if (action)
    lua_pushstring(L, action);
  else
    lua_pushnil(L);
  return 1;
}

int Script_RunBinding(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: RunBinding(\"COMMAND\")");
  std::string command = lua_tostring(L, 1);
  // Only the word "up", in either case, means a release; any other second argument, or none, runs
  // the command as a press.
  bool        up      = lua_isstring(L, 2) && !YStrCmpI(lua_tostring(L, 2), "up", YSTR_NOBOUND);
  Table()->RunCommand(command.c_str(), OsGetAsyncTimeMs(), !up);
  return 0;
}

// Drops unsaved changes by going back to the saved file, or to the defaults when there is no such
// file.
int Script_ResetBindings(lua_State*) {
  Table()->Load(false);
  return 0;
}

// Changes the table in memory only; the saved file keeps its old keys until SaveBindings is
// called.
int Script_DefaultBindings(lua_State*) {
  Table()->Load(true);
  return 0;
}

int Script_SaveBindings(lua_State*) {
  Table()->Save();
  return 0;
}

// One table serves both registering and unregistering, so a function added here is also removed
// again.
const SCRIPTFUNCTIONROW s_functions[] = {
    {"GetNumBindings", Script_GetNumBindings},   {"GetBinding", Script_GetBinding},
    {"SetBinding", Script_SetBinding},           {"GetBindingKey", Script_GetBindingKey},
    {"GetBindingAction", Script_GetBindingAction}, {"RunBinding", Script_RunBinding},
    {"ResetBindings", Script_ResetBindings},     {"DefaultBindings", Script_DefaultBindings},
    {"SaveBindings", Script_SaveBindings},
};

// ---- Bindings.xml -----------------------------------------------------------------------------
void Report(CStatus* status, int32_t severity, const char* format, const char* a, const char* b = nullptr) {
  status->Append(severity, format, a, b);
}

}  // namespace

// The gate for both SetBinding and Save. A key must be non-empty, leave room for its terminator
// and hold no separator. A command may be null or contain spaces, but a line break or 0x1A in it
// would break up the line it is saved on.
bool BindingsNamesAllowed(const char* key, const char* command) {
  if (!key || !*key || strlen(key) >= BINDINGS_KEY_CHARS || strpbrk(key, KEY_SEPARATORS))
    return false;
  return !command || !strpbrk(command, "\r\n\x1a");
}

// ---- the table ---------------------------------------------------------------------------------
CGUIBindings* CGUIBindings::Create(const char* xmlFile, CStatus* status) {
  YASSERTTEXT(!s_bindings, "!s_bindings");
  // A second call returns the existing table and does not read its xmlFile.
  if (s_bindings)
    return s_bindings;
  s_bindings = new CGUIBindings();
  if (xmlFile) {
    // A caller without a status still needs a target for the messages; this local one is discarded
    // with them.
    CStatus own;
    s_bindings->ReadXML(xmlFile, status ? status : &own);
  }
  ConsoleCommandRegister("bind", BindCommand, CATEGORY_DEFAULT, nullptr);
  return s_bindings;
}

void CGUIBindings::Destroy() {
  if (!s_bindings)
    return;
  // The console command goes first, so it is never registered without a table behind it.
  ConsoleCommandUnregister("bind");
  delete s_bindings;
  s_bindings = nullptr;
}

CGUIBindings* CGUIBindings::GetActive() { return s_bindings; }

// The table owns its commands, their compiled functions and the key records, so pointers handed
// out by the look-ups end here.
CGUIBindings::~CGUIBindings() {
  for (KEYCOMMAND* c : m_visible) {
    FrameScript_ReleaseFunction(c->script);
    delete c;
  }
  for (KEYCOMMAND* c : m_hidden) {
    FrameScript_ReleaseFunction(c->script);
    delete c;
  }
  for (KEYBINDING* b : m_bindings)
    delete b;
}

void CGUIBindings::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGUIBindings::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

// Adds the commands of one file. A faulty node is reported and skipped while the rest are still
// read; only a file that cannot be opened or parsed ends the reading early.
void CGUIBindings::ReadXML(const char* file, CStatus* status) {
  void*    buffer = nullptr;
  uint32_t size   = 0;
  if (!YFileLoadFile(file, &buffer, &size, 1, nullptr)) {
    Report(status, 2, "Couldn't open %s", file);
    return;
  }
  XMLTree* tree = XMLTree_Parse(static_cast<const char*>(buffer), size);
  YFileUnloadFile(buffer);
  if (!tree) {
    Report(status, 2, "Couldn't parse XML in %s", file);
    return;
  }
  for (XMLNode* node = tree->GetRoot() ? tree->GetRoot()->GetFirstChild() : nullptr; node; node = node->GetNextSibling()) {
    if (YStrCmpI(node->GetName(), "Binding", YSTR_NOBOUND)) {
      Report(status, 1, "Unknown node type %s in %s", node->GetName(), file);
      continue;
    }
    const char* name   = node->GetAttributeByName("name");
    const char* script = node->GetText();
    if (!name || !*name) {
      Report(status, 1, "Found binding with no name in %s", file);
      continue;
    }
    if (!script || !*script) {
      Report(status, 1, "Found binding %s with no script in %s", name, file);
      continue;
    }
    // The first definition of a name wins, among visible and hidden commands alike. A node skipped
    // here, or by the checks above, does not add its header either.
    if (GetCommand(name)) {
      Report(status, 1, "Binding %s is defined more than once in %s", name, file);
      continue;
    }
    const char* header = node->GetAttributeByName("header");
    if (IsCount(header)) {
      int32_t number = YStrToInt(header);
      char    headerName[32];
      // A header is stored as a command named after its number, "7" giving HEADER7, so the
      // ordinary name look-up also finds duplicate headers. It has no script and therefore cannot
      // be run.
      YStrPrintf(headerName, sizeof headerName, "HEADER%d", number);
      if (GetCommand(headerName))
        status->Append(1, "Binding header %d is defined more than once in %s", number, file);
      else
        m_visible.push_back(new KEYCOMMAND{headerName, (int32_t)m_visible.size(), number, 0, false});
    }
    const char* hidden  = node->GetAttributeByName("hidden");
    const char* runOnUp = node->GetAttributeByName("runOnUp");
    bool        isHidden = hidden && StringToBOOL(hidden);
    int         function = FrameScript_CompileFunction(script, name);
    KEYCOMMAND* command  = new KEYCOMMAND{name, 0, -1, function, runOnUp && StringToBOOL(runOnUp)};
    if (isHidden) {
      // Hidden commands count downwards from -1 (-1, -2, -3), so the sign of an index tells which
      // list it belongs to.
      command->index = -1 - (int32_t)m_hidden.size();
      m_hidden.push_back(command);
    } else {
      command->index = (int32_t)m_visible.size();
      m_visible.push_back(command);
    }
  }
  XMLTree_Free(tree);
}

// ---- files -------------------------------------------------------------------------------------
void CGUIBindings::Load(bool defaults) {
  // Keys are cleared first, because the file only adds or replaces; otherwise a key it does not
  // mention would keep its old command. The commands themselves stay.
  for (KEYBINDING* b : m_bindings)
    delete b;
  m_bindings.clear();
  bool own = !defaults && GameUIFileExists(BINDINGS_FILE);
  // The file's "bind" lines come back through BindCommand to SetBinding, so their order decides
  // the ordinals of the keys.
  ConsoleCommandExecute(own ? "run bindings.qtf" : "run DefaultBindings.qtf", 0);
}

// Only records that read back as they are written.
void CGUIBindings::Save() {
  std::string bytes;
  auto        write = [&](const KEYCOMMAND* command) {
    uint32_t n = GetNumKeys(command->name.c_str());
    // Keys are written in ordinal order, so reading the file back gives each key the same place
    // within its command.
    for (uint32_t i = 0; i < n; ++i) {
      const char* key = GetBindingKey(command->name.c_str(), (int32_t)i);
      char        line[BINDINGS_LINE_CHARS];
      int         length = snprintf(line, sizeof line, "bind %s %s\n", key, command->name.c_str());
      // snprintf returns the length the whole line would have had, so a line that was cut off is
      // left out instead of being saved incomplete.
      if (length > 0 && length < (int)sizeof line && BindingsNamesAllowed(key, command->name.c_str()))
        bytes += line;
    }
  };
  for (const KEYCOMMAND* c : m_visible)
    write(c);
  for (const KEYCOMMAND* c : m_hidden)
    write(c);
  // The rescan is needed only when the file was written but the file system does not list it yet.
  if (GameUIReplaceFile(BINDINGS_FILE, bytes) && !GameUIFileExists(BINDINGS_FILE))
    YFileRescanBaseDir();
  CGScriptEvents::SignalEvent(GAMEUIEVENT_UPDATE_BINDINGS);
}

// ---- keys --------------------------------------------------------------------------------------
KEYBINDING* CGUIBindings::FindBinding(const char* key) {
  for (KEYBINDING* b : m_bindings)
    if (SameName(b->key, key))
      return b;
  return nullptr;
}

// Takes the key out of its command's keys: the later keys move down by one.
void CGUIBindings::Unlink(KEYBINDING* binding) {
  // Keeps the ordinals gapless: with keys 0, 1 and 2, taking out 1 turns 2 into 1. It compares
  // against the binding's command, so it must run before that is changed or the record is deleted.
  for (KEYBINDING* other : m_bindings)
    if (other != binding && SameName(other->command, binding->command.c_str()) && other->ordinal > binding->ordinal)
      --other->ordinal;
  binding->command.clear();
  binding->ordinal = 0;
}

bool CGUIBindings::SetBinding(const char* key, const char* command) {
  if (!key || !BindingsNamesAllowed(key, command))
    return false;
  bool        unbind  = !command || !*command;
  KEYBINDING* binding = FindBinding(key);
  // Unbinding a key that has no record counts as success.
  if (!binding && unbind)
    return true;
  if (unbind) {
    Unlink(binding);
    m_bindings.erase(std::find(m_bindings.begin(), m_bindings.end(), binding));
    delete binding;
    return true;
  }
  // Checked before any record is touched, so a refused call leaves the key with its former
  // command. A name without a command is accepted, as target is then null.
  const KEYCOMMAND* target = GetCommand(command);
  if (target && target->runOnUp && !YStrCmpI(key, "MOUSEWHEEL", 10))
    return false;
  if (!binding) {
    binding = new KEYBINDING{key, 0, ""};
    m_bindings.push_back(binding);
  } else if (!binding->command.empty()) {
    Unlink(binding);
  }
  // Counted before the command is assigned, so the key does not count itself and goes last. If A
  // and B are keys 0 and 1 of a command, binding A to it again makes B key 0 and A key 1.
  binding->ordinal = (int32_t)GetNumKeys(command);
  binding->command = command;
  return true;
}

int CGUIBindings::ProcessKey(const char* key, uint32_t time, bool down) {
  if (!key || !*key)
    return 0;
  KEYBINDING* binding = FindBinding(key);
  if (!binding)
    return 0;
  // Copied because the script may rebind or unbind this very key, which would change or free the
  // record's string.
  std::string command = binding->command;
  return RunCommand(command.c_str(), time, down);
}

int CGUIBindings::RunCommand(const char* name, uint32_t time, bool down) {
  if (!name || !*name)
    return 0;
  const KEYCOMMAND* command = GetCommand(name);
  // A release runs only commands marked runOnUp; a press runs either kind. Headers and commands
  // without a compiled script also end here with 0.
  if (!command || (!down && !command->runOnUp) || !command->script)
    return 0;
  // The script can read the global keystate to tell press from release. It exists only while the
  // script runs, and the time is passed as the argument.
  FrameScript_SetGlobalString("keystate", down ? "down" : "up");
  FrameScript_ExecuteArgs(command->script, nullptr, "%u", time);
  FrameScript_ClearGlobal("keystate");
  return 1;
}

const char* CGUIBindings::GetKeyName(const EvtKeyData& event, char* buffer, uint32_t size) {
  // A repeat count above 1 yields no name, so a held key does not trigger its binding again.
  if (event.repeat > 1)
    return nullptr;
  char base[BINDINGS_KEY_CHARS];
  KeyBaseName(event.key, base, sizeof base);
  uint32_t modifiers = event.modifiers;
  // A modifier key drops its own bit: CTRL is code 1, so bit 1 is cleared and the name is "CTRL",
  // not "CTRL-CTRL". Other held modifiers still add their prefixes.
  if (event.key <= 2)
    modifiers &= ~(1u << event.key);
  return Compose(modifiers, base, buffer, size);
}

const char* CGUIBindings::GetMouseButtonName(uint32_t eventId, const EvtMouseData& event, char* buffer, uint32_t size) {
  // ButtonName may return a pointer into this buffer, so it has to live until Compose has copied
  // the name.
  char        own[BINDINGS_KEY_CHARS];
  const char* base = nullptr;
  if (eventId == EVENT_ID_MOUSEDOWN || eventId == EVENT_ID_MOUSEUP)
    base = ButtonName(event.button, own, sizeof own);
  else if (eventId == EVENT_ID_MOUSEWHEEL)
    base = event.wheelDelta >= 0 ? "MOUSEWHEELUP" : "MOUSEWHEELDOWN";
  // Other event ids and unknown buttons leave base null and so have no name.
  return base ? Compose(event.modifiers, base, buffer, size) : nullptr;
}

// ---- look-ups ----------------------------------------------------------------------------------
const KEYCOMMAND* CGUIBindings::GetCommand(const char* name) const {
  for (const KEYCOMMAND* c : m_visible)
    if (SameName(c->name, name))
      return c;
  for (const KEYCOMMAND* c : m_hidden)
    if (SameName(c->name, name))
      return c;
  return nullptr;
}

const KEYCOMMAND* CGUIBindings::GetVisible(uint32_t index) const { return index < m_visible.size() ? m_visible[index] : nullptr; }
const KEYCOMMAND* CGUIBindings::GetHidden(uint32_t index) const { return index < m_hidden.size() ? m_hidden[index] : nullptr; }

// The returned text belongs to the key's record, so it is valid only until that key is unbound or
// Load clears the table.
const char* CGUIBindings::GetBindingKey(const char* command, int32_t ordinal) const {
  for (const KEYBINDING* b : m_bindings)
    if (b->ordinal == ordinal && SameName(b->command, command))
      return b->key.c_str();
  return nullptr;
}

uint32_t CGUIBindings::GetNumKeys(const char* command) const {
  uint32_t n = 0;
  // The comparison adds 0 or 1 per record. Records without a command are excluded, so asking for
  // the empty name gives 0.
  for (const KEYBINDING* b : m_bindings)
    n += !b->command.empty() && SameName(b->command, command);
  return n;
}

const char* CGUIBindings::GetBindingAction(const char* key) const {
  for (const KEYBINDING* b : m_bindings)
    if (SameName(b->key, key) && !b->command.empty())
      return b->command.c_str();
  return nullptr;
}
