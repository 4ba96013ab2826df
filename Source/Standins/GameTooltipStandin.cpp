// Owner: Source/Ui/CGTooltip.cpp
#include "Ui/CGTooltip.h"
#include "Frame/CSimpleFrame.h"
#include "Standins/GameTooltipStandinControl.h"
#include "Standins/Standins.h"

// Records tooltip calls without building any text. The one piece of state is this unit, which a
// test sets, GetDebugUnit returns and ClearDebugUnit zeroes; neither of those two calls is
// recorded.
uint64_t g_tooltipStandinUnit;

uint64_t CGTooltip::GetDebugUnit()     { return g_tooltipStandinUnit; }
// The text goes to %s as it is, so it must not be null.
void     CGTooltip::AddLine(const char* text) { StandinsRecord("CGTooltip::AddLine(\"%s\")", text); }
void     CGTooltip::Layout()           { StandinsRecord("CGTooltip::Layout"); }
void     CGTooltip::ClearDebugUnit()   { g_tooltipStandinUnit = 0; }
// The frame type of the interface files: a plain frame until the tooltip exists.
CSimpleFrame* CGTooltip::Create(CSimpleFrame* parent) {
  StandinsRecord("CGTooltip::Create");
  return new CSimpleFrame(parent);
}
// Only the anchor is recorded; the owner frame is ignored.
void CGTooltip::SetOwner(CSimpleFrame*, int anchor) { StandinsRecord("CGTooltip::SetOwner(%d)", anchor); }
void CGTooltip::SetItem(CGObject_C*)       { StandinsRecord("CGTooltip::SetItem"); }
void CGTooltip::SetGameObject(CGObject_C*) { StandinsRecord("CGTooltip::SetGameObject"); }
void CGTooltip::SetCorpse(CGObject_C*)     { StandinsRecord("CGTooltip::SetCorpse"); }
void CGTooltip::FadeOut()                  { StandinsRecord("CGTooltip::FadeOut"); }
void CGTooltip::GetUnitOwnerText(CGUnit_C*, char* buffer, uint32_t size) {
  StandinsRecord("CGTooltip::GetUnitOwnerText");
  // Leaves the caller a valid empty string; a null buffer or a size of 0 is left untouched.
  if (buffer && size)
    buffer[0] = '\0';
}
