// Owner: Source/WorldClient
#include "Standins/WorldStandin.h"
#include "Standins/Standins.h"

// Records the start, the shutdown and the registration of video variables, without any other
// effect.
void CWorld::Initialize()          { StandinsRecord("CWorld::Initialize"); }
void CWorld::Shutdown()            { StandinsRecord("CWorld::Shutdown"); }
void WorldVideoRegisterVariables() { StandinsRecord("WorldVideoRegisterVariables"); }
