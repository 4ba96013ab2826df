// Owner: engine/Source/Model/ModelMisc.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelDefaultLightsCallback(HMODEL model, void*) { StandinsRecord("ModelDefaultLightsCallback(%p)", (void*)model); }

void ModelSetCallback(HMODEL model, MODELCALLBACK callback, void*, int) {
  StandinsRecord("ModelSetCallback(%p, %s)", (void*)model, callback ? "set" : "null");
}
