// Owner: Source/DB/DBClient/ClientDB.cpp
#include "Standins/ClientDBStandin.h"
#include "Standins/Standins.h"

// Records the setup and teardown of the game data tables; no table is loaded or freed here.
void ClientDBInitialize() { StandinsRecord("ClientDBInitialize"); }
void ClientDBDestroy()    { StandinsRecord("ClientDBDestroy"); }
