// Owner: Source/Ui/CGNamePlateFrame.cpp
#include "Standins/NamePlateStandin.h"
#include "Standins/Standins.h"

#include <cinttypes>

// Makes and deletes name plates on the heap and counts both, so a test can compare the two totals
// to find plates still alive. The caller owns what Create returns and must hand it back through
// Destroy. SetUnit, Show and Hide keep their values on the frame, while Anchor only records the
// position.
uint32_t g_namePlateStandinCreated;
uint32_t g_namePlateStandinDestroyed;

CGNamePlateFrame* CGNamePlateFrame::Create() {
  StandinsRecord("CGNamePlateFrame::Create");
  ++g_namePlateStandinCreated;
  return new CGNamePlateFrame;
}
void CGNamePlateFrame::Destroy(CGNamePlateFrame* frame) {
  StandinsRecord("CGNamePlateFrame::Destroy");
  ++g_namePlateStandinDestroyed;
  delete frame;
}
void CGNamePlateFrame::SetUnit(uint64_t guid) {
  StandinsRecord("CGNamePlateFrame::SetUnit(0x%016" PRIX64 ")", guid);
  m_unit = guid;
}
void CGNamePlateFrame::Show() { m_shown = true; }
void CGNamePlateFrame::Hide() { m_shown = false; }
void CGNamePlateFrame::Anchor(CGWorldFrame*, float x, float y) { StandinsRecord("CGNamePlateFrame::Anchor(%.3f, %.3f)", x, y); }
