// Owner: Source/Ui/CGMinimapFrame.cpp
// The minimap and the model frame types are plain frames until their modules exist.
#include "Ui/CGMinimapFrame.h"
#include "Ui/CGPortraitButton.h"
#include "Frame/CSimpleFrame.h"
#include "Standins/Standins.h"

CSimpleFrame* CGMinimapFrame::Create(CSimpleFrame* parent) {
  StandinsRecord("CGMinimapFrame::Create");
  return new CSimpleFrame(parent);
}
void CGMinimapFrame::Initialize(uint32_t mapId) { StandinsRecord("CGMinimapFrame::Initialize(%u)", mapId); }
void CGMinimapFrame::Shutdown()                 { StandinsRecord("CGMinimapFrame::Shutdown"); }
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
void CGMinimapFrame::OnMinimapPing(uint64_t guid, float x, float y) {
  StandinsRecord("CGMinimapFrame::OnMinimapPing(0x%016llx, %.2f, %.2f)", (unsigned long long)guid, x, y);
}
