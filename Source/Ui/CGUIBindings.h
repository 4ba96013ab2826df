// CGUIBindings: the key binding table of the game interface. The commands come from
// Interface\Bindings.xml (a script each, headers "HEADER%d", hidden commands with indices -1,
// -2, ...); the keys bound to them from "QTF\bindings.qtf" or "QTF\DefaultBindings.qtf", console
// lines "bind KEY COMMAND". One table exists while the interface is loaded. Key names are the
// modifier prefixes "ALT-", "CTRL-", "SHIFT-" and a key or button name. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStatus;
struct EvtKeyData;
struct EvtMouseData;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t BINDINGS_KEY_CHARS     = 32;    // a key name, terminator included
constexpr uint32_t BINDINGS_LINE_CHARS    = 128;   // a "bind" line, terminator included
constexpr char     BINDINGS_FILE[]        = "QTF\\bindings.qtf";
constexpr char     BINDINGS_DEFAULT_FILE[] = "QTF\\DefaultBindings.qtf";

// ---- types -----------------------------------------------------------------------------------
struct KEYCOMMAND {
  std::string name;
  int32_t     index;     // visible 0, 1, ...; hidden -1, -2, ...
  int32_t     header;    // a header's number, else -1
  int         script;    // compiled function, 0 for headers
  bool        runOnUp;
};

struct KEYBINDING {
  std::string key;       // as written
  int32_t     ordinal;   // among the keys of its command, 0 first
  std::string command;
};

class CGUIBindings {
public:
  // ---- the table ---------------------------------------------------------------------------
  static CGUIBindings*    Create(const char* xmlFile, CStatus* status);
  static void             Destroy();
  static CGUIBindings*    GetActive();
  static void             RegisterScriptFunctions();
  static void             UnregisterScriptFunctions();

  // ---- files -------------------------------------------------------------------------------
  void                    Load(bool defaults);
  // Writes through a temporary file renamed over the old; raises UPDATE_BINDINGS (369).
  void                    Save();
  void                    ReadXML(const char* file, CStatus* status);

  // ---- keys --------------------------------------------------------------------------------
  bool                    SetBinding(const char* key, const char* command);
  int                     ProcessKey(const char* key, uint32_t time, bool down);
  int                     RunCommand(const char* command, uint32_t time, bool down);
  static const char*      GetKeyName(const EvtKeyData& event, char* buffer, uint32_t size);
  static const char*      GetMouseButtonName(uint32_t eventId, const EvtMouseData& event, char* buffer, uint32_t size);

  // ---- look-ups ----------------------------------------------------------------------------
  uint32_t                GetNumVisible() const          { return (uint32_t)m_visible.size(); }
  uint32_t                GetNumHidden() const           { return (uint32_t)m_hidden.size(); }
  const KEYCOMMAND*       GetCommand(const char* name) const;
  const KEYCOMMAND*       GetVisible(uint32_t index) const;
  const KEYCOMMAND*       GetHidden(uint32_t index) const;
  const char*             GetBindingKey(const char* command, int32_t ordinal) const;
  uint32_t                GetNumKeys(const char* command) const;
  const char*             GetBindingAction(const char* key) const;

private:
                          CGUIBindings() = default;
                          ~CGUIBindings();
  KEYBINDING*             FindBinding(const char* key);
  void                    Unlink(KEYBINDING* binding);
  std::vector<KEYCOMMAND*> m_visible;
  std::vector<KEYCOMMAND*> m_hidden;
  std::vector<KEYBINDING*> m_bindings;
};

// Whether SetBinding takes the pair: a key of 1..31 characters without a separator (space,
// comma, semicolon, double quote, tab, CR, LF, 0x1A), a command without CR, LF or 0x1A.
bool BindingsNamesAllowed(const char* key, const char* command);
