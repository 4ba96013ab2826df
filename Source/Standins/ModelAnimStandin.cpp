// Owner: engine/Source/Model/ModelAnim.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

int g_modelStandinAnimate = 1;

int ModelAnimate(HMODEL model) {
  StandinsRecord("ModelAnimate(%p)", (void*)model);
  return g_modelStandinAnimate;
}
void ModelSetWorldTransform(HMODEL model, const NQuillan::C34Matrix&, float scale, const NQuillan::C3Vector&,
                            const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldTransform(%p, %g)", (void*)model, scale);
}
void ModelUpdateEvents(HMODEL model, const NQuillan::C44Matrix&) { StandinsRecord("ModelUpdateEvents(%p)", (void*)model); }

int ModelHasAnimation(HMODEL model, uint32_t animation) { return model && animation == 0; }

int ModelSetAnimation(HMODEL model, uint32_t animation, uint32_t) {
  CModelStandin* m = ModelStandinObject(model);
  if (!m || animation != 0)
    return 0;
  m->m_animation = (int32_t)animation;
  return 1;
}

int ModelGetAnimationDuration(HMODEL model, uint32_t animation, uint32_t* duration) {
  if (duration)
    *duration = 0;
  return model && animation == 0;
}

void ModelSetWorldPosition(HMODEL, const NQuillan::C3Vector& position, float, const NQuillan::C3Vector&, float scale,
                           const NQuillan::C3Vector&, const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldPosition(%g, %g, %g, %g)", position.x, position.y, position.z, scale);
}
