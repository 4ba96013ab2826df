// YCmd: command-line options. Modules register option definitions (switches, numbers, strings and
// positional arguments); the parser reads the command line, including "@" response files, stores
// each value in its definition (and, when asked, in a variable of the caller), and values are
// read back by option id. Options begin with "-"; a value may begin with "/".
#pragma once

#include <cstddef>
#include <cstdint>

// ---- definition flags ---------------------------------------------------------------------------
constexpr uint32_t YCMD_INVERTED      = 0x00000001;   // switch: given without a sign it clears
constexpr uint32_t YCMD_SIGNED        = 0x00000001;   // number: signed conversion
constexpr uint32_t YCMD_CASESENSITIVE = 0x00000100;   // the name is matched with letter case
constexpr uint32_t YCMD_KIND_MASK     = 0x00030000;
constexpr uint32_t YCMD_SWITCH        = 0x00000000;
constexpr uint32_t YCMD_NUMBER        = 0x00010000;
constexpr uint32_t YCMD_STRING        = 0x00020000;
constexpr uint32_t YCMD_PLACE_MASK    = 0x03000000;
constexpr uint32_t YCMD_NAMED         = 0x00000000;
constexpr uint32_t YCMD_OPTIONAL      = 0x01000000;   // an optional positional argument
constexpr uint32_t YCMD_REQUIRED      = 0x02000000;   // a required positional argument

constexpr size_t   YCMD_MAXNAME       = 15;           // characters of a name, terminator excluded

// ---- error codes --------------------------------------------------------------------------------
constexpr uint32_t YCMD_ERR_INVALIDARG = 0x85100065;  // "Invalid argument: %s"
constexpr uint32_t YCMD_ERR_SYNTAX     = 0x8510006D;  // "The syntax of the command is incorrect."
constexpr uint32_t YCMD_ERR_OPENFAILED = 110;         // "Unable to open response file: %s"

constexpr int      YCMD_MAXRESPONSEDEPTH = 16;        // response files nested within each other
constexpr size_t   YCMD_MAXRESPONSEBYTES = 1 << 20;   // a larger response file fails to open

// ---- callbacks ----------------------------------------------------------------------------------
// What an option callback learns about the definition that took a value.
struct YCMDINFO {
  uint32_t    flags;
  uint32_t    id;
  const char* name;
  void*       variableptr;
  uint32_t    setbits;
  uint32_t    clearmask;
  uint32_t    value;          // switches and numbers
  const char* string;         // strings: the new value
};

struct YCMDERROR {
  uint32_t    code;
  const char* argument;
};

// Nonzero accepts the value; 0 fails the parse.
typedef int  (*YCMDOPTIONCALLBACK)(uint32_t value, const YCMDINFO* info, const char* text);
// Called with a null record for a token that no definition takes; nonzero accepts it.
typedef int  (*YCMDEXTRACALLBACK) (const YCMDINFO* info, const char* token);
// Called before a failing parse returns, with the message (line feed appended).
typedef void (*YCMDERRORCALLBACK) (const char* message, const YCMDERROR* error);

// A record of a registration table.
struct ARGLIST {
  uint32_t           flags;
  uint32_t           id;
  const char*        name;
  YCMDOPTIONCALLBACK callback;
};

// ---- registration -------------------------------------------------------------------------------
int      YCmdRegisterArgument  (uint32_t flags, uint32_t id, const char* name, void* variableptr,
                                uint32_t variablebytes, uint32_t setbits, uint32_t clearmask,
                                YCMDOPTIONCALLBACK callback);
// Each record with no variable, set bits 1 and clear mask 0xFFFFFFFF; stops at the first failure.
int      YCmdRegisterArgList   (const ARGLIST* listptr, uint32_t count);

// ---- parsing ------------------------------------------------------------------------------------
// The process's command line (/proc/self/cmdline, the program skipped). Nonzero when everything
// was understood; values and given flags accumulate over several parses.
int      YCmdProcessCommandLine(YCMDEXTRACALLBACK extracallback, YCMDERRORCALLBACK errorcallback);
int      YCmdProcess           (const char* cmdline, int skipfirst, YCMDEXTRACALLBACK extracallback,
                                YCMDERRORCALLBACK errorcallback);

// ---- values by id (the first definition with the id: positional ones first) ---------------------
int      YCmdGetBool           (uint32_t id);
uint32_t YCmdGetNum            (uint32_t id);
int      YCmdGetString         (uint32_t id, char* buffer, uint32_t bufferchars);
int      YCmdGetStringCopy     (uint32_t id, char** string);   // free with YMemFree
int      YCmdWasGiven          (uint32_t id);

// Frees every string value and every definition; run by YLibDestroy.
void     YCmdDestroy           ();
