// Owner: Source/Ui/WorldFrame (the model frames and portraits)
// The model frame types are plain frames until their modules exist.
#include "Ui/CGMinimapFrame.h"
#include "Ui/CGPortraitButton.h"
#include "Frame/CSimpleFrame.h"
#include "Standins/Standins.h"

void CGPortraitButton::UpdateDirtyPortraits()   { StandinsRecord("CGPortraitButton::UpdateDirtyPortraits"); }
void CGPortraitButton::RenderUnitPortrait(CSimpleTexture*, uint64_t guid) {
  StandinsRecord("CGPortraitButton::RenderUnitPortrait(0x%016llx)", (unsigned long long)guid);
}
void CGPortraitButton::SetPortraitTexture(CSimpleTexture*, uint32_t race, uint32_t sex) {
  StandinsRecord("CGPortraitButton::SetPortraitTexture(%u, %u)", race, sex);
}
CSimpleFrame* CGCharacterModelBase::Create(CSimpleFrame* parent) {
  StandinsRecord("CGCharacterModelBase::Create");
  return new CSimpleFrame(parent);
}
CSimpleFrame* CGTabardModelFrame::Create(CSimpleFrame* parent) {
  StandinsRecord("CGTabardModelFrame::Create");
  return new CSimpleFrame(parent);
}
