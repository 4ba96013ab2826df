// The screen-rectangle grids of the game frames: not built yet. The declarations are the owner's;
// Standins/SmartScreenRectsStandin.cpp records each call.
#pragma once

#include "Quillan/CRect.h"

#include <cstdint>

void SmartScreenRectsInitialize();
// The search nodes are freed (the world frame's end).
void SmartScreenRectsShutdown();
// The rectangles placed this frame are forgotten.
void SmartScreenRectsReset();
// Moves the rectangle (interface units) clear of those placed in the grid this frame and records
// it; the rectangle is updated to the chosen place. Floating texts use grid 1.
void SmartScreenRectsPlaceRect(uint32_t grid, NQuillan::CRect* rect);
