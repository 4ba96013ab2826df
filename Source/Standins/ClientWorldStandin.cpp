// Owner: Source/Client/ClientWorld.cpp
#include "Standins/ClientWorldStandin.h"
#include "Standins/Standins.h"

// Records entering and leaving the world with their arguments; no map is loaded and no world state
// is kept or checked.
void ClientLeaveWorld(int toCharSelect, int backToGlue, int setStatus) {
  StandinsRecord("ClientLeaveWorld(%d, %d, %d)", toCharSelect, backToGlue, setStatus);
}

void ClientEnterWorld(int32_t mapId, const NQuillan::C3Vector& position) {
  StandinsRecord("ClientEnterWorld(%d, %g, %g, %g)", mapId, position.x, position.y, position.z);
}
