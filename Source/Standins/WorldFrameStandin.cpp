// Owner: Source/Ui/CGWorldFrame.cpp
#include "Ui/CGWorldFrame.h"
#include "Ui/CGGameUI.h"
#include "Frame/CSimpleFrame.h"
#include "Ui/SmartScreenRects.h"
#include "Standins/WorldFrameStandinControl.h"
#include "Standins/Standins.h"

CGWorldCamera* g_worldFrameStandinCamera;
WORLDFRAMESTANDINPROJECT g_worldFrameStandinProject;

// A test's projection, else none: nothing is on screen.
bool CGWorldFrame::GetScreenCoordinates(const NQuillan::C3Vector& world, NQuillan::C3Vector* out) {
  return g_worldFrameStandinProject && g_worldFrameStandinProject(world, out);
}
bool CGWorldFrame::GetActiveCameraPosition(NQuillan::C3Vector* out) {
  if (!g_worldFrameStandinCamera)
    return false;
  *out = g_worldFrameStandinCamera->position;
  return true;
}

CGWorldCamera* CGWorldFrame::GetActiveCamera() { return g_worldFrameStandinCamera; }

namespace {
CGWorldFrame s_frame;
}  // namespace

// The stand-in's world frame exists while a test camera is set.
CGWorldFrame* CGWorldFrame::GetWorldFrame() {
  if (!g_worldFrameStandinCamera)
    return nullptr;
  s_frame.m_camera = g_worldFrameStandinCamera;
  return &s_frame;
}

void CGWorldFrame::SetCameraTarget(CGObject_C* object) { StandinsRecord("CGWorldFrame::SetCameraTarget(%s)", object ? "object" : "null"); }
void SmartScreenRectsInitialize() { StandinsRecord("SmartScreenRectsInitialize"); }

void CGWorldFrame::AddFadeOutObject(CGObject_C*, HMODEL secondModel, uint8_t alpha) {
  StandinsRecord("CGWorldFrame::AddFadeOutObject(%s, %u)", secondModel ? "model" : "null", alpha);
}
void CGWorldFrame::OnPlayerEquipmentChanged() { StandinsRecord("CGWorldFrame::OnPlayerEquipmentChanged"); }

// The frame type of the interface files: a plain frame until the world frame exists.
CSimpleFrame* CGWorldFrame::Create(CSimpleFrame* parent) {
  StandinsRecord("CGWorldFrame::Create");
  return new CSimpleFrame(parent);
}
uint64_t g_worldFrameStandinObjectTrack;
uint64_t CGGameUI::GetCurrentObjectTrack() { return g_worldFrameStandinObjectTrack; }
