// Owner: Source/Ui/CGTaxiMapFrame.cpp
// NPC dialogs, maps and small windows.
#include "Ui/CGTaxiMapFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGTaxiMapFrame::Open(uint64_t master, uint32_t node, uint64_t mask1, uint64_t mask2, const float rect[4]) {
  StandinsRecord("CGTaxiMapFrame::Open(0x%016" PRIX64 ", %u, 0x%016" PRIX64 ", 0x%016" PRIX64 ", %g, %g, %g, %g)", master,
                 node, mask1, mask2, rect[0], rect[1], rect[2], rect[3]);
}
void CGTaxiMapFrame::Close() { StandinsRecord("CGTaxiMapFrame::Close"); }
