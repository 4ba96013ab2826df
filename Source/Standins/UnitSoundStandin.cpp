// Owner: Source/Object/ObjectClient/CGUnit_C.cpp
#include "Object/ObjectClient/CGUnit_C.h"
#include "Standins/Standins.h"

void CGUnit_C::StartSpellLoopSound(uint32_t soundEntry) {
  StandinsRecord("CGUnit_C::StartSpellLoopSound(%u)", soundEntry);
}
