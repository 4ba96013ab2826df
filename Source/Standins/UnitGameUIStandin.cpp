// Owner: Source/Object/ObjectClient/Unit_C.cpp
// What the game interface asks of the units: the event watch, NPC sounds, the looked-at unit
// and the name plates.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGUnit_C::AddEventWatch()     { StandinsRecord("CGUnit_C::AddEventWatch(0x%016" PRIX64 ")", GetGUID()); }
void CGUnit_C::ReleaseEventWatch() { StandinsRecord("CGUnit_C::ReleaseEventWatch(0x%016" PRIX64 ")", GetGUID()); }
