// ScriptErrors: where the interface scripts' errors are seen. The scripts' own _ERRORMESSAGE
// (Interface\FrameXML\compat.lua) hands each error to the native function ReportScriptError,
// which writes it to the console in the error colour and to the log of the interface that is
// up ("GlueXML.log" for the glue screens), each line with the script file and line it arose at.
// The interface's loader opens that log, writes its load messages to it (errors also to the
// console) and closes it when the interface is taken down; errors while no log is open reach
// the console only. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CStatus;
struct lua_State;

// ---- constants -------------------------------------------------------------------------------
inline constexpr char SCRIPTERRORS_FUNCTION[] = "ReportScriptError";
constexpr size_t      SCRIPTERRORS_TEXT_CHARS = 2048;   // one reported error with its position

// ---- the interface's log ---------------------------------------------------------------------
// A log already open is closed first. 0 when it cannot be created.
int  ScriptErrorsOpenLog          (const char* name);
void ScriptErrorsCloseLog         ();
int  ScriptErrorsLogIsOpen        ();
// Every message of a load, one line each, in the status's order; severity 2 and above also on
// the console.
void ScriptErrorsWriteStatus      (const CStatus* status);

// ---- errors ----------------------------------------------------------------------------------
// One error to the console and the log; a text with line breaks gives one line each.
void ScriptErrorsReport           (const char* text);
// The script function, registered after each reset of the script state.
void ScriptErrorsRegisterFunction ();
void ScriptErrorsUnregisterFunction();
// ReportScriptError(message): a message that does not begin with a position ("name:line:" or
// Lua's "[string ...]:line:") gets the position of the innermost script line on the stack
// outside compat.lua, which is where a native function raised it; a chunk name that Lua
// shortened is given whole when that chunk is the one on the stack.
int  ScriptErrorsScriptReport     (lua_State* L);
