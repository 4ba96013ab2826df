// Owner: Source/Object/ObjectClient/Unit_CAttach.cpp
// Attachments and sheathing of the units' gear.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Standins/Standins.h"
#include "Standins/UnitAttachStandinControl.h"

#include <cinttypes>

void CGUnit_C::OnItemEnchantmentsChanged(CGItem_C* item, const uint32_t* enchantments, uint32_t count) {
  StandinsRecord("CGUnit_C::OnItemEnchantmentsChanged(0x%016" PRIX64 ", %u, %u)", item->GetGUID(), enchantments[0], count);
}
void CGUnit_C::RereadWeapons() { StandinsRecord("CGUnit_C::RereadWeapons(0x%016" PRIX64 ")", GetGUID()); }
void CGUnit_C::RefreshSheathing() { StandinsRecord("CGUnit_C::RefreshSheathing"); }
void CGUnit_C::SetAttachmentSheathed(uint32_t inventorySlot, int sheathed) {
  StandinsRecord("CGUnit_C::SetAttachmentSheathed(%u, %d)", inventorySlot, sheathed);
}
void CGUnit_C::ReleaseAttachment(uint32_t inventorySlot, int keepAsPrevious, int now) {
  StandinsRecord("CGUnit_C::ReleaseAttachment(%u, %d, %d)", inventorySlot, keepAsPrevious, now);
}
void CGUnit_C::RefreshWeaponAttachments() { StandinsRecord("CGUnit_C::RefreshWeaponAttachments"); }
void CGUnit_C::ShowThrownWeapon(int forced) { StandinsRecord("CGUnit_C::ShowThrownWeapon(%d)", forced); }
void CGUnit_C::StartRangedWeaponAnim(uint32_t durationMs) { StandinsRecord("CGUnit_C::StartRangedWeaponAnim(%u)", durationMs); }
void CGUnit_C::OnRangedShotFinished() { StandinsRecord("CGUnit_C::OnRangedShotFinished"); }
void CGUnit_C::OnThrownShotFinished() { StandinsRecord("CGUnit_C::OnThrownShotFinished"); }
void CGUnit_C::OnSheathingFinished() { StandinsRecord("CGUnit_C::OnSheathingFinished"); }
void CGUnit_C::OnReloadFinished() { StandinsRecord("CGUnit_C::OnReloadFinished"); }
void CGUnit_C::SetAttachmentHidden(uint32_t slot, int hidden) {
  StandinsRecord("CGUnit_C::SetAttachmentHidden(%u, %d)", slot, hidden);
}
void CGUnit_C::MakeWeaponTrails() { StandinsRecord("CGUnit_C::MakeWeaponTrails"); }
HMODEL g_attachStandinModels[5];

HMODEL CGUnit_C::GetAttachmentModel(uint32_t slot) {
  StandinsRecord("CGUnit_C::GetAttachmentModel(%u)", slot);
  return slot < 5 ? g_attachStandinModels[slot] : nullptr;
}
void CGUnit_C::ReleaseAttachments() { StandinsRecord("CGUnit_C::ReleaseAttachments"); }
