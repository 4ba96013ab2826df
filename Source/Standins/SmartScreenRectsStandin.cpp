// Owner: Source/Ui/SmartScreenRects.cpp
#include "Ui/SmartScreenRects.h"
#include "Standins/Standins.h"

void SmartScreenRectsInitialize() { StandinsRecord("SmartScreenRectsInitialize"); }
void SmartScreenRectsShutdown()   { StandinsRecord("SmartScreenRectsShutdown"); }
void SmartScreenRectsReset()      { StandinsRecord("SmartScreenRectsReset"); }
// Not built: the rectangle stays where it was asked for.
void SmartScreenRectsPlaceRect(uint32_t grid, NQuillan::CRect*) { StandinsRecord("SmartScreenRectsPlaceRect(%u)", grid); }
