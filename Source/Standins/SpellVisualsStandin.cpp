// Owner: Source/Magic/MagicClient
#include "Magic/MagicClient/SpellVisuals.h"
#include "Standins/Standins.h"
#include "DB/DBClient/ClientDB.h"

void SpellVisualsUpdate(float)   { StandinsRecord("SpellVisualsUpdate"); }
void SpellVisualsRender()        { StandinsRecord("SpellVisualsRender"); }

