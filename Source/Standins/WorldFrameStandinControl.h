// The world frame stand-in's camera, for tests, with the interface it stands in for
// (Ui/CGWorldFrame.h, Ui/SmartScreenRects.h).
#pragma once

#include "Ui/CGWorldFrame.h"
#include "Ui/SmartScreenRects.h"

// The active camera; the stand-in's world frame exists while it is set.
extern CGWorldCamera* g_worldFrameStandinCamera;
