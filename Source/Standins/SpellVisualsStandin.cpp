// Owner: Source/Magic/MagicClient
#include "Standins/SpellVisualsStandin.h"
#include "Standins/Standins.h"

void SpellVisualsInitAnimNames() { StandinsRecord("SpellVisualsInitAnimNames"); }
void SpellVisualsShutdown()      { StandinsRecord("SpellVisualsShutdown"); }
