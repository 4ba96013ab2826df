// Owner: Source/Object/ObjectClient/Unit_CAttach.cpp
// Attachments and sheathing of the units' gear.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGUnit_C::OnItemEnchantmentsChanged(CGItem_C* item, const uint32_t* enchantments, uint32_t count) {
  StandinsRecord("CGUnit_C::OnItemEnchantmentsChanged(0x%016" PRIX64 ", %u, %u)", item->GetGUID(), enchantments[0], count);
}
