// The unit script functions (GetTime, GetGameTime and the forty that read units by token) and the
// party's script functions, its world entry and exit (496's handler) and the unit answers the
// party module asks for. Built in the world frame's module, above the objects they read; the
// client installs them as the UNITFUNCTIONS and PARTY rows. Main thread only.
#pragma once

void UnitScriptRegisterFunctions();
void UnitScriptUnregisterFunctions();

void PartyScriptRegisterFunctions();
void PartyScriptUnregisterFunctions();
void PartyScriptInitialize();
void PartyScriptShutdown();
void PartyScriptEnterWorld();
void PartyScriptLeaveWorld();

// The party module's unit hooks (overhead names).
void UnitScriptInstallHooks();
