// Owner: Source/Ui/CGInputControl.cpp
#include "Standins/InputControlStandin.h"
#include "Standins/Standins.h"

void CGInputControl::Create()  { StandinsRecord("CGInputControl::Create"); }
void CGInputControl::Destroy() { StandinsRecord("CGInputControl::Destroy"); }
void CGCamera::RegisterCVars() { StandinsRecord("CGCamera::RegisterCVars"); }
