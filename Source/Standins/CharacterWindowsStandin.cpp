// Owner: Source/Ui/CGCharacterWindows.cpp
// The character windows' calls that no window answers yet.
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::OnPaperDollHandChanged(uint32_t h) { StandinsRecord("CGGameUI::OnPaperDollHandChanged(%u)", h); }
void CGGameUI::RefreshItemButtons(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemButtons(%llu)", (unsigned long long)g); }
void CGGameUI::RefreshItemWindows(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemWindows(%llu)", (unsigned long long)g); }

