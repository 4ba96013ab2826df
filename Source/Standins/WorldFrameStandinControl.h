// The world frame stand-in's camera, for tests, with the interface it stands in for
// (Ui/CGWorldFrame.h, Ui/SmartScreenRects.h).
#pragma once

#include "Ui/CGWorldFrame.h"
#include "Ui/SmartScreenRects.h"

// The active camera; the stand-in's world frame exists while it is set.
extern CGWorldCamera* g_worldFrameStandinCamera;
// What CGGameUI::GetCurrentObjectTrack answers: the GUID the camera follows.
extern uint64_t g_worldFrameStandinObjectTrack;
// The projection GetScreenCoordinates answers with (null: nothing is on screen).
typedef bool (*WORLDFRAMESTANDINPROJECT)(const NQuillan::C3Vector& world, NQuillan::C3Vector* out);
extern WORLDFRAMESTANDINPROJECT g_worldFrameStandinProject;
