// The name-plate stand-in's frames, for tests, with the interface it stands in for
// (Ui/CGNamePlateFrame.h).
#pragma once

#include "Ui/CGNamePlateFrame.h"

// Plates made and destroyed so far.
extern uint32_t g_namePlateStandinCreated;
extern uint32_t g_namePlateStandinDestroyed;
