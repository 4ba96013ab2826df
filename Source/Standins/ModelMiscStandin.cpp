// Owner: engine/Source/Model/ModelMisc.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelDefaultLightsCallback(HMODEL model, void*) { StandinsRecord("ModelDefaultLightsCallback(%p)", (void*)model); }

void ModelSetCallback(HMODEL model, MODELCALLBACK callback, void*, int) {
  StandinsRecord("ModelSetCallback(%p, %s)", (void*)model, callback ? "set" : "null");
}

namespace {
std::map<HMODEL, int> s_motionBlend;
}  // namespace

int  ModelGetMotionBlend(HMODEL model) { return s_motionBlend.count(model) ? s_motionBlend[model] : 1; }
void ModelSetMotionBlend(HMODEL model, int on) {
  StandinsRecord("ModelSetMotionBlend(%d)", on);
  s_motionBlend[model] = on;
}
bool ModelRenderLogEnable(const char* fileName) {
  StandinsRecord("ModelRenderLogEnable(\"%s\")", fileName);
  return false;
}
bool ModelAnimLogEnable(const char* fileName) {
  StandinsRecord("ModelAnimLogEnable(\"%s\")", fileName);
  return false;
}
