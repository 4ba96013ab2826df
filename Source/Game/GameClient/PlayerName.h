// Unit names over heads: not built yet. The declarations are the owner's;
// Standins/WorldEffectsStandin.cpp records each call.
#pragma once

class CPlayerName;
typedef CPlayerName* HPLAYERNAME;

void PlayerNameInitialize();
void PlayerNameShutdown();
// Marks a unit's overhead name for a rebuild of its text.
void PlayerNameUpdateText(HPLAYERNAME name);
