// The screen-rectangle grids of the game frames: not built yet. The declarations are the owner's;
// Standins/SmartScreenRectsStandin.cpp records each call.
#pragma once

void SmartScreenRectsInitialize();
// The search nodes are freed (the world frame's end).
void SmartScreenRectsShutdown();
// The rectangles placed this frame are forgotten.
void SmartScreenRectsReset();
