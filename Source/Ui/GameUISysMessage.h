// GameUISysMessage: the in-game interface's display of system messages. The callback is
// installed with SysMessageSetCallback while the interface exists; each message goes to the
// interface scripts as event 214 with its text and its severity's colour.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t GAMEUI_EVENT_SYSMSG    = 214;
constexpr size_t   GAMEUI_SYSMSG_MAXCHARS = 510;   // characters of the escaped text

// ---- types -----------------------------------------------------------------------------------
// The interface's script-event signal: the event, a format of "%s", "%f" and "%d" items, then
// one argument per item (floats promoted to double).
typedef void (*GAMEUISCRIPTEVENTHOOK)(uint32_t eventId, const char* format, ...);

// ---- interface -------------------------------------------------------------------------------
void GameUISetScriptEventHook(GAMEUISCRIPTEVENTHOOK hook);   // null: messages are dropped
// Doubles every "|" (the scripts' escape character), stops after 510 characters and signals
// event 214 with "%s%f%f%f": the text, red, green and blue.
void GameUISysMessageCallback(const char* text, int32_t severity);
