// Owner: Source/Ui/CGMinimapFrame.cpp
// The minimap frame type is a plain frame until its module exists.
#include "Ui/CGMinimapFrame.h"
#include "Frame/CSimpleFrame.h"
#include "Standins/Standins.h"

CSimpleFrame* CGMinimapFrame::Create(CSimpleFrame* parent) {
  StandinsRecord("CGMinimapFrame::Create");
  return new CSimpleFrame(parent);
}
void CGMinimapFrame::Initialize(uint32_t mapId) { StandinsRecord("CGMinimapFrame::Initialize(%u)", mapId); }
void CGMinimapFrame::Shutdown()                 { StandinsRecord("CGMinimapFrame::Shutdown"); }
void CGMinimapFrame::OnMinimapPing(uint64_t guid, float x, float y) {
  StandinsRecord("CGMinimapFrame::OnMinimapPing(0x%016llx, %.2f, %.2f)", (unsigned long long)guid, x, y);
}
