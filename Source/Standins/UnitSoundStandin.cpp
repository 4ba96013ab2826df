// Owner: Source/Object/ObjectClient/UnitSound_C.cpp
// Unit sounds.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

// Records the unit's sound requests and plays nothing. PlaySoundType keeps only the type number,
// and a left click appears as "CGUnit_C::OnClicked".
void CGUnit_C::StartSpellLoopSound(uint32_t soundEntry) {
  StandinsRecord("CGUnit_C::StartSpellLoopSound(%u)", soundEntry);
}
void CGUnit_C::PlaySoundType(uint32_t soundType) { StandinsRecord("CGUnit_C::PlaySoundType(%u)", soundType); }
void CGUnit_C::PlayCreatureFoley() { StandinsRecord("CGUnit_C::PlayCreatureFoley"); }
// The answer is 0 for every unit, whatever its model.
uint32_t CGUnit_C::GetImpactMaterial() {
  StandinsRecord("CGUnit_C::GetImpactMaterial");
  return 0;
}
// Does nothing and, unlike its neighbours, leaves no record.
void CGUnit_C::RefreshSounds() {}
void CGUnit_C::OnLeftClick() { StandinsRecord("CGUnit_C::OnClicked"); }
void CGUnit_C::PlayEventSound(const char* tag) { StandinsRecord("CGUnit_C::PlayEventSound(%s)", tag); }
void CGUnit_C::PlayFootstepSound() { StandinsRecord("CGUnit_C::PlayFootstepSound"); }
