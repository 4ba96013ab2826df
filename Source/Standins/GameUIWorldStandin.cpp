// Owner: Source/Ui/CGGameUI.cpp
// The game interface's side of the world frame.
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::HideCursor() { StandinsRecord("CGGameUI::HideCursor"); }
void CGGameUI::ShowCursor() { StandinsRecord("CGGameUI::ShowCursor"); }
void CGGameUI::UpdateMouseover(uint64_t newGUID, uint64_t oldGUID, float, float) {
  StandinsRecord("CGGameUI::UpdateMouseover(0x%016" PRIX64 ", 0x%016" PRIX64 ")", newGUID, oldGUID);
}
void CGGameUI::CheckInteractRange() { StandinsRecord("CGGameUI::CheckInteractRange"); }
void CGGameUI::OnWorldMouseDown(uint32_t button) { StandinsRecord("CGGameUI::OnWorldMouseDown(%u)", button); }
int  CGGameUI::IsPickEnabled() {
  StandinsRecord("CGGameUI::IsPickEnabled");
  return 0;
}
int CGGameUI::OnEmptyClick(uint32_t button) {
  StandinsRecord("CGGameUI::OnEmptyClick(%u)", button);
  return 0;
}
int CGGameUI::OnTerrainClick(const NQuillan::C3Vector&, uint32_t button) {
  StandinsRecord("CGGameUI::OnTerrainClick(%u)", button);
  return 0;
}
int CGGameUI::OnObjectClick(uint64_t guid, uint32_t button, uint32_t, float, float) {
  StandinsRecord("CGGameUI::OnObjectClick(0x%016" PRIX64 ", %u)", guid, button);
  return 0;
}
