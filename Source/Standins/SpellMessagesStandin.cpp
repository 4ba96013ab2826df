// Owner: Source/Magic/MagicClient/SpellMessages.cpp
// The spell server messages' handlers.
#include "Magic/MagicClient/SpellMessages.h"
#include "Standins/Standins.h"

void Spell_C_Initialize() { StandinsRecord("Spell_C_Initialize"); }
void Spell_C_Shutdown() { StandinsRecord("Spell_C_Shutdown"); }
