// ClientCommands: the client's own console variables (error display, gamma, realm, profanity
// filter, debug tooltips) and commands (graphics toggles, bug reports), registered when the game
// systems start. The commands go when they stop; the variables live until shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

class CVar;

// ---- interface ---------------------------------------------------------------------------------------
void  ClientRegisterCommands     ();
void  ClientUnregisterCommands   ();
// Registered first of all by the main context's initialise handler.
void  ClientRegisterErrorFileLog ();
// Set by "reloadUI".
bool  ClientReloadUIRequested    ();

// ---- texts, for the callbacks and tests ------------------------------------------------------------------
// The severity range text of the system messages (at most 79 characters).
void  ClientSeverityRangeText    (int minSeverity, int maxSeverity, char* buffer, size_t size);
// Parses an ErrorFilter value: false (with the help lines printed) for an unknown word.
bool  ClientParseErrorFilter     (const char* value, uint32_t* mask);

// ---- the variables -----------------------------------------------------------------------------------------
extern CVar* g_cvarDebugTargetInfo;
extern CVar* g_cvarShowGUIDs;
extern CVar* g_cvarRealmName;
extern CVar* g_cvarRealmAddress;
