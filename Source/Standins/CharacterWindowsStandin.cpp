// Owner: Source/Ui/CGCharacterWindows.cpp
// The character windows and portraits.
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::MarkPortraitDirty(uint64_t guid) { StandinsRecord("CGGameUI::MarkPortraitDirty(0x%016" PRIX64 ")", guid); }
