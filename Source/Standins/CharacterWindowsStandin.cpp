// Owner: Source/Ui/CGCharacterWindows.cpp
// The character windows and portraits.
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::OnAutoFollow(uint32_t type, uint64_t newGUID, uint64_t previousGUID) {
  StandinsRecord("CGGameUI::OnAutoFollow(%u, 0x%016" PRIX64 ", 0x%016" PRIX64 ")", type, newGUID, previousGUID);
}
void CGGameUI::UpdateUnitName(uint64_t guid) { StandinsRecord("CGGameUI::UpdateUnitName(0x%016" PRIX64 ")", guid); }
void CGGameUI::MarkPortraitDirty(uint64_t guid) { StandinsRecord("CGGameUI::MarkPortraitDirty(0x%016" PRIX64 ")", guid); }
