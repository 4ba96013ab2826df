// Owner: Source/Ui/CGWorldFrame.cpp
#include "Ui/CGWorldFrame.h"
#include "Ui/SmartScreenRects.h"
#include "Standins/WorldFrameStandinControl.h"
#include "Standins/Standins.h"

// Offers a world frame that follows one global camera pointer: setting it makes the frame and
// camera available, and setting it to null takes both away. The remaining calls only leave a
// record.
CGWorldCamera* g_worldFrameStandinCamera;

CGWorldCamera* CGWorldFrame::GetActiveCamera() { return g_worldFrameStandinCamera; }

namespace {
CGWorldFrame s_frame;
}  // namespace

// The stand-in's world frame exists while a test camera is set.
CGWorldFrame* CGWorldFrame::GetWorldFrame() {
  if (!g_worldFrameStandinCamera)
    return nullptr;
  // Refreshed on each request, so after a camera switch a kept frame pointer shows the old camera
  // until GetWorldFrame runs again.
  s_frame.m_camera = g_worldFrameStandinCamera;
  return &s_frame;
}

void CGWorldFrame::SetCameraTarget(CGObject_C* object) { StandinsRecord("CGWorldFrame::SetCameraTarget(%s)", object ? "object" : "null"); }
void SmartScreenRectsInitialize() { StandinsRecord("SmartScreenRectsInitialize"); }

void CGWorldFrame::AddFadeOutObject(CGObject_C*, HMODEL secondModel, uint8_t alpha) {
  StandinsRecord("CGWorldFrame::AddFadeOutObject(%s, %u)", secondModel ? "model" : "null", alpha);
}
void CGWorldFrame::OnPlayerEquipmentChanged() { StandinsRecord("CGWorldFrame::OnPlayerEquipmentChanged"); }
