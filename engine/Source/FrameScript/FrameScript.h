// FrameScript: the script host. It owns the client's one Lua state and is the only door through
// which engine code talks to scripts: set-up and reset, running script files, buffers, strings
// and compiled functions under the scripts' own error handler (_ERRORMESSAGE), script globals,
// and localised text through the scripts' GetText. Main thread only.
//
// Text returned by FrameScript_GetText and FrameScript_GetGlobalString belongs to the state: the
// state collects only at the start of host calls and while scripts run, so the text stays valid
// until the caller's next call into the host.
#pragma once

#include <lua5.1/lua.hpp>

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr const char* FRAMESCRIPT_COMPAT_FILE  = "Interface\\FrameXML\\compat.lua";
constexpr const char* FRAMESCRIPT_COMPAT_CHUNK = "compat.lua";
constexpr size_t      FRAMESCRIPT_ERROR_BYTES  = 1024;   // FrameScript_Error's text, terminator included

// Every run of script code that the host starts (a handler, an event's listener, a text or a
// file) may take this many Lua instructions, nested runs included; past it the run is stopped
// with a script error naming the chunk, so that a handler that never returns cannot hold the
// main loop. The settings value Interface\ScriptInstructions replaces the default (0 keeps it).
constexpr const char* FRAMESCRIPT_SETTING_KEY     = "Interface";
constexpr const char* FRAMESCRIPT_SETTING_BUDGET  = "ScriptInstructions";
constexpr uint32_t    FRAMESCRIPT_DEFAULT_BUDGET  = 100000000;

// ---- lifecycle -------------------------------------------------------------------------------
int          FrameScript_Initialize       ();   // 1; a fatal "!s_context" when a state exists
void         FrameScript_Destroy          ();   // fatal "s_context" without a state
void         FrameScript_Reset            ();   // destroy and initialise again; nothing without a state
lua_State*   FrameScript_GetContext       ();
bool         FrameScript_HasContext       ();   // whether a state exists (no assertion)
// Collects everything now, then leaves automatic collection on only when keepCollecting is set.
void         FrameScript_CollectGarbage   (int keepCollecting);

// ---- script globals --------------------------------------------------------------------------
void         FrameScript_RegisterFunction (const char* name, lua_CFunction function);
void         FrameScript_UnregisterFunction(const char* name);
void         FrameScript_ClearGlobal      (const char* name);
void         FrameScript_SetGlobalNumber  (const char* name, int value);
void         FrameScript_SetGlobalFloat   (const char* name, float value);
void         FrameScript_SetGlobalString  (const char* name, const char* text);   // null or "": nil
bool         FrameScript_GetGlobalInt     (const char* name, int* out);
bool         FrameScript_GetGlobalFloat   (const char* name, float* out);
bool         FrameScript_GetGlobalString  (const char* name, const char** out);

// ---- running scripts -------------------------------------------------------------------------
// 1 on success; 0 on a compile or run error, reported through _ERRORMESSAGE. A file that cannot
// be read gives 0 without a report.
int          FrameScript_ExecuteFile      (const char* path);
int          FrameScript_ExecuteBuffer    (const char* text, size_t size, const char* name);
int          FrameScript_ExecuteString    (const char* text, const char* name);
// A registry reference to the compiled text, or -1 on a compile error (not reported; its text
// stays readable through FrameScript_GetCompileError until the next compile).
int          FrameScript_CompileFunction  (const char* text, const char* name);
// The compiler's message of the last FrameScript_CompileFunction; "" when it compiled.
const char*  FrameScript_GetCompileError  ();
void         FrameScript_ReleaseFunction  (int function);   // references of 0 and below are ignored
void         FrameScript_ExecuteFunction  (int function);
// Raises a script error with the formatted text (at most 1023 characters, percent signs in it
// kept); only for native functions that scripts call.
[[noreturn]] void FrameScript_Error       (const char* format, ...) __attribute__((format(printf, 1, 2)));

// The instruction budget of a run, as read from the settings at the last set-up.
uint32_t     FrameScript_GetInstructionBudget();

// ---- text lookup -----------------------------------------------------------------------------
// A count below 0 means none, a gender of 0 none; with neither, the global named token.
const char*  FrameScript_GetText          (const char* token, int count, int gender);
int          FrameScript_GetPluralIndex   (int count);
