// Owner: engine/Source/Model/ModelAnim.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include <cmath>

int      g_modelStandinAnimate    = 1;
// With 1, only animation 0 exists; with 3, animations 0 to 2 do.
uint32_t g_modelStandinAnimations = 1;

int ModelAnimate(HMODEL model) {
  StandinsRecord("ModelAnimate(%p)", (void*)model);
  return g_modelStandinAnimate;
}
void ModelSetWorldTransform(HMODEL model, const NQuillan::C34Matrix&, float scale, const NQuillan::C3Vector&,
                            const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldTransform(%p, %g)", (void*)model, scale);
}
void ModelUpdateEvents(HMODEL model, const NQuillan::C44Matrix&) { StandinsRecord("ModelUpdateEvents(%p)", (void*)model); }

int ModelHasAnimation(HMODEL model, uint32_t animation) { return model && animation < g_modelStandinAnimations; }

namespace {

// Shared by the plain and the random setter. A refused animation returns 0 and leaves the earlier
// one in m_animation.
int Play(HMODEL model, uint32_t animation) {
  CModelStandin* m = ModelStandinObject(model);
  if (!m || animation >= g_modelStandinAnimations)
    return 0;
  m->m_animation = (int32_t)animation;
  return 1;
}

}  // namespace

int ModelSetAnimation(HMODEL model, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetAnimation(%p, %u, %u)", (void*)model, animation, options);
  return Play(model, animation);
}
// Nothing is random here: the index asked for is the one stored, so results repeat.
int ModelSetRandomAnimation(HMODEL model, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetRandomAnimation(%p, %u, %u)", (void*)model, animation, options);
  return Play(model, animation);
}
// The animation comes before the bone in the arguments and in the record. No bone state is stored;
// the result says only whether the animation exists.
int ModelSetBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t options) {
  StandinsRecord("ModelSetBoneAnimation(%p, %u, %u, %u)", (void*)model, animation, bone, options);
  return ModelHasAnimation(model, animation);
}
int ModelSetRandomBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t options) {
  StandinsRecord("ModelSetRandomBoneAnimation(%p, %u, %u, %u)", (void*)model, animation, bone, options);
  return ModelHasAnimation(model, animation);
}

// The duration is set to 0 even when the animation does not exist, so the caller's variable is
// written in both cases.
int ModelGetAnimationDuration(HMODEL model, uint32_t animation, uint32_t* duration) {
  if (duration)
    *duration = 0;
  return ModelHasAnimation(model, animation);
}

void ModelUpdateEventsAt(HMODEL model, const NQuillan::C3Vector&, float angle, const NQuillan::C3Vector&, float scale) {
  StandinsRecord("ModelUpdateEventsAt(%p, %g, %g)", (void*)model, angle, scale);
}

// The stand-in's models face along their angle about the vertical, whatever the ground's normal.
int ModelBuildTransform(HMODEL model, const NQuillan::C3Vector& position, const NQuillan::C3Vector&, float angle,
                        float scale, NQuillan::C34Matrix* out) {
  // Scale is folded into the sine and cosine. Angle 0 and scale 2 give c = 2 and s = 0, so the
  // matrix has 2 on its diagonal and the position as its last three values.
  float c = cosf(angle) * scale, s = sinf(angle) * scale;
  *out = NQuillan::C34Matrix(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, scale, position.x, position.y, position.z);
  // The matrix is written before this test, so it is filled in even for a null or unloaded model.
  return model && ModelIsLoaded(model, 0);
}

void ModelSetWorldPosition(HMODEL, const NQuillan::C3Vector& position, float, const NQuillan::C3Vector&, float scale,
                           const NQuillan::C3Vector&, const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldPosition(%g, %g, %g, %g)", position.x, position.y, position.z, scale);
}

void ModelSetAnimDoneCallback(HMODEL model, MODELANIMDONECALLBACK callback, void* arg) {
  StandinsRecord("ModelSetAnimDoneCallback(%p, %s)", (void*)model, callback ? "set" : "null");
  // Stored without being called; a null callback replaces an earlier one.
  if (CModelStandin* m = ModelStandinObject(model)) {
    m->m_animDone    = callback;
    m->m_animDoneArg = arg;
  }
}

// Keeps one time for the whole model. The animation is only checked against the limit and
// m_animation stays as it was; recurse goes no further than the record.
int ModelSetBoneAnimationTime(HMODEL model, uint32_t animation, uint32_t time, int recurse) {
  StandinsRecord("ModelSetBoneAnimationTime(%p, %u, %u, %d)", (void*)model, animation, time, recurse);
  CModelStandin* m = ModelStandinObject(model);
  if (!m || animation >= g_modelStandinAnimations)
    return 0;
  m->m_sequenceTime = (int32_t)time;
  return 1;
}
