// Owner: engine/Source/Scrn
#include "Standins/ScrnStandin.h"
#include "Standins/Standins.h"

// The parameter is ignored; only the call's name is journalled.
void ScrnInitialize(void*) { StandinsRecord("ScrnInitialize"); }
void ScrnDestroy()         { StandinsRecord("ScrnDestroy"); }
