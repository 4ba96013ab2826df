// Owner: engine/Source/Model/ModelMisc.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelDefaultLightsCallback(HMODEL model, void*) { StandinsRecord("ModelDefaultLightsCallback(%p)", (void*)model); }

void ModelSetCallback(HMODEL model, MODELCALLBACK callback, void*, int) {
  StandinsRecord("ModelSetCallback(%p, %s)", (void*)model, callback ? "set" : "null");
}

// Returns the handle held in m_cameras, not a duplicate; the model's destructor closes it.
HCAMERA ModelGetCamera(HMODEL model, uint32_t index) {
  CModelStandin* m = ModelStandinObject(model);
  return m && index < m->m_cameras.size() ? m->m_cameras[index] : nullptr;
}

uint32_t ModelGetNumLights(HMODEL model) {
  CModelStandin* m = ModelStandinObject(model);
  return m ? (uint32_t)m->m_lights.size() : 0;
}

// Points into the model's own list, so the light must not be used after the model is gone.
const CGxLight* ModelGetLight(HMODEL model, uint32_t index) {
  CModelStandin* m = ModelStandinObject(model);
  return m && index < m->m_lights.size() ? &m->m_lights[index] : nullptr;
}
