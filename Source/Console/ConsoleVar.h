// ConsoleVar: console variables, named string settings with a coded default, a category, an
// optional change callback and flags. Config.qtf is run before any subsystem registers its
// variables, so a saved value first exists as a bare variable and is adopted when its owner
// registers it. Every variable is saved to Config.qtf at shutdown as "SET name "value"" lines.
// Callers keep the CVar of their registration and read its value fields directly. Main thread.
#pragma once

#include "stpl.h"

#include <cstddef>
#include <cstdint>

// ---- flags and limits ----------------------------------------------------------------------------
constexpr uint32_t CVAR_SAVED           = 0x1;   // written to Config.qtf (every registered variable)
constexpr uint32_t CVAR_LATCHED         = 0x2;   // a set waits as the latched value until Update
constexpr size_t   CVAR_MAXNAME         = 31;    // characters of a name
constexpr size_t   CVAR_NAMEBYTES       = CVAR_MAXNAME + 1;
constexpr size_t   CVAR_LISTLINE_CHARS  = 256;   // a "cvarlist" line with its terminator
constexpr size_t   CVAR_INLINE_CHARS    = 32;    // a value this short lives in the record

class CVar;

// (variable, old value or null, new value, argument) -> false refuses the new value.
typedef bool (*CVARHANDLERPROC)(CVar* cvar, const char* oldValue, const char* newValue, void* arg);

// ---- CVar ------------------------------------------------------------------------------------------
class CVar : public TYHashObject<CVar, HASHKEY_STRI> {
public:
  // The one way to change a variable: the callback is asked, the count goes up, a latched
  // variable keeps the value pending. Returns true.
  bool              Set                  (const char* value, bool setValue, bool setReset, bool setDefault);
  void              Reset                ();   // to the reset value, else the default
  void              Default              ();   // to the default, else the reset value
  bool              Update               ();   // applies a pending latched value
  // The value a save writes: the pending latched value when there is one.
  const char*       SavedValue           () const;

  // ---- fields, read directly by the owners -------------------------------------------------------
  char              m_name[CVAR_NAMEBYTES];   // the name of the variable's console command
  uint32_t          m_category;
  uint32_t          m_flags;
  char*             m_stringValue;            // never null once registered
  float             m_floatValue;
  int32_t           m_intValue;
  int32_t           m_modificationCount;
  char*             m_defaultValue;           // the coded default, may be null
  char*             m_resetValue;             // the first value a command gave, may be null
  char*             m_latchedValue;           // may be null
  CVARHANDLERPROC   m_callback;
  void*             m_arg;

  // The stores behind Set, Reset, Default and Update: no callback, no latch, no count.
  void              InternalSet          (const char* value, bool setValue, bool setReset, bool setDefault);
  // Frees the strings (the registry's shutdown).
  void              FreeStrings          ();

private:
  // Short values, the common case, need no block of their own.
  char              m_valueInline[CVAR_INLINE_CHARS];
  char              m_resetInline[CVAR_INLINE_CHARS];
  char              m_defaultInline[CVAR_INLINE_CHARS];
};

// ---- registry ----------------------------------------------------------------------------------------
// Creates QTF\ under the base directory, registers "set", "cvar_reset", "cvar_default" and
// "cvarlist", and runs the file.
void  CVarInitialize   (const char* filename);
// Registers or adopts a variable. setCommand: a console command creates it.
CVar* CVarRegister     (const char* name, const char* help, uint32_t flags, const char* value,
                        CVARHANDLERPROC callback, uint32_t category, bool setCommand, void* arg);
CVar* CVarLookup       (const char* name);
// Writes QTF\<file> through a temporary file renamed over it: a failed save keeps the old file.
bool  CVarSaveFile     ();
// Saves, unregisters the commands and frees every variable.
void  CVarDestroy      ();
// Every variable in registration order.
CVar* CVarFirst        ();
CVar* CVarNext         (const CVar* cvar);
