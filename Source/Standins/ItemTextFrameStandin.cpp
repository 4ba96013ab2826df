// Owner: Source/Ui/CGItemTextFrame.cpp
#include "Ui/CGItemTextFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

namespace {
uint64_t s_shown;
}

void CGItemTextFrame::OpenItemText(uint64_t guid, int close) {
  StandinsRecord("CGItemTextFrame::OpenItemText(0x%016" PRIX64 ", %d)", guid, close);
  s_shown = close ? 0 : guid;
}

uint64_t CGItemTextFrame::GetItemTextGUID() { return s_shown; }

void CGItemTextFrame::ShowPage(uint64_t guid, int translate) {
  StandinsRecord("CGItemTextFrame::ShowPage(0x%016" PRIX64 ", %d)", guid, translate);
}
