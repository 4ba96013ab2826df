// Owner: Source/SoundInterface
#include "Standins/SoundInterfaceStandin.h"
#include "Standins/Standins.h"

void SoundInterfaceInitialize() { StandinsRecord("SoundInterfaceInitialize"); }
void SoundInterfaceShutdown()   { StandinsRecord("SoundInterfaceShutdown"); }
void SoundInterfaceEnterWorld() { StandinsRecord("SoundInterfaceEnterWorld"); }
void SoundInterfaceLeaveWorld() { StandinsRecord("SoundInterfaceLeaveWorld"); }
