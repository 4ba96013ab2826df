// Owner: Source/Client/ClientWorld.cpp
#include "Standins/ClientWorldStandin.h"
#include "Standins/Standins.h"

void ClientLeaveWorld(int toCharSelect, int backToGlue, int setStatus) {
  StandinsRecord("ClientLeaveWorld(%d, %d, %d)", toCharSelect, backToGlue, setStatus);
}
