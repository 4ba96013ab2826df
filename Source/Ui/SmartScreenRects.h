// The screen-rectangle grids of the game frames: not built yet. The declaration is the owner's;
// Standins/WorldFrameStandin.cpp records each call.
#pragma once

void SmartScreenRectsInitialize();
