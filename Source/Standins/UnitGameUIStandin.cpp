// Owner: Source/Object/ObjectClient/Unit_C.cpp
// What the game interface asks of the units: the event watch, NPC sounds, the looked-at unit
// and the name plates.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGUnit_C::AddEventWatch()     { StandinsRecord("CGUnit_C::AddEventWatch(0x%016" PRIX64 ")", GetGUID()); }
void CGUnit_C::ReleaseEventWatch() { StandinsRecord("CGUnit_C::ReleaseEventWatch(0x%016" PRIX64 ")", GetGUID()); }
void CGUnit_C::PlayNPCSound(uint32_t kind, uint32_t fileIndex) {
  StandinsRecord("CGUnit_C::PlayNPCSound(0x%016" PRIX64 ", %u, %u)", GetGUID(), kind, fileIndex);
}
void CGUnit_C::SetTargetGUID(uint64_t guid) {
  StandinsRecord("CGUnit_C::SetTargetGUID(0x%016" PRIX64 ", 0x%016" PRIX64 ")", GetGUID(), guid);
}
void CGUnit_C::EnableNameplates(bool on) { StandinsRecord("CGUnit_C::EnableNameplates(%d)", on ? 1 : 0); }
void CGUnit_C::ReleaseNameplatePool()   { StandinsRecord("CGUnit_C::ReleaseNameplatePool"); }
