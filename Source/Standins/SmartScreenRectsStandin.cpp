// Owner: Source/Ui/SmartScreenRects.cpp
#include "Ui/SmartScreenRects.h"
#include "Standins/Standins.h"

void SmartScreenRectsInitialize() { StandinsRecord("SmartScreenRectsInitialize"); }
void SmartScreenRectsShutdown()   { StandinsRecord("SmartScreenRectsShutdown"); }
void SmartScreenRectsReset()      { StandinsRecord("SmartScreenRectsReset"); }
