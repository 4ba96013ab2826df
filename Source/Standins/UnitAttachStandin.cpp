// Owner: Source/Object/ObjectClient/Unit_CAttach.cpp
// Attachments and sheathing of the units' gear.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGUnit_C::OnItemEnchantmentsChanged(CGItem_C* item, const uint32_t* enchantments, uint32_t count) {
  StandinsRecord("CGUnit_C::OnItemEnchantmentsChanged(0x%016" PRIX64 ", %u, %u)", item->GetGUID(), enchantments[0], count);
}
void CGUnit_C::ShowThrownWeapon(int forced) { StandinsRecord("CGUnit_C::ShowThrownWeapon(%d)", forced); }
void CGUnit_C::StartRangedWeaponAnim(uint32_t durationMs) { StandinsRecord("CGUnit_C::StartRangedWeaponAnim(%u)", durationMs); }
void CGUnit_C::OnRangedShotFinished() { StandinsRecord("CGUnit_C::OnRangedShotFinished"); }
void CGUnit_C::OnThrownShotFinished() { StandinsRecord("CGUnit_C::OnThrownShotFinished"); }
void CGUnit_C::OnReloadFinished() { StandinsRecord("CGUnit_C::OnReloadFinished"); }
void CGUnit_C::MakeWeaponTrails() { StandinsRecord("CGUnit_C::MakeWeaponTrails"); }
void CGUnit_C::StartWeaponTrailSwings(uint32_t color, int32_t fadeRate, uint32_t durationMs) {
  StandinsRecord("CGUnit_C::StartWeaponTrailSwings(0x%08X, %d, %u)", color, fadeRate, durationMs);
}
void CGUnit_C::OnShotReleased() { StandinsRecord("CGUnit_C::OnShotReleased"); }
