// Owner: engine/Source/Model/ModelMisc.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelDefaultLightsCallback(HMODEL model, void*) { StandinsRecord("ModelDefaultLightsCallback(%p)", (void*)model); }
