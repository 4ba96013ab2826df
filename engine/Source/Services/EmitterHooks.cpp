/*
 * Forwards the emitters' model calls through one static table of function pointers. Each wrapper
 * tests its own entry before calling it, so a partly filled table works, and the wrappers fill in
 * the arguments that emitters do not vary, such as flags, a null parent or a unit scale.
 */
#include "Services/EmitterHooks.h"

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

namespace {

CEmitterModelHooks s_hooks;   // all null until the model modules install theirs

}  // namespace

void EmitterSetModelHooks(const CEmitterModelHooks* hooks) {
  s_hooks = hooks ? *hooks : CEmitterModelHooks{};
}

// This refers to the live table, not a snapshot. A module that adds entries copies it, fills in
// its own and passes the copy to EmitterSetModelHooks.
const CEmitterModelHooks& EmitterGetModelHooks() { return s_hooks; }

void EmitterSceneAddObject(const C3Vector& position, int32_t sortValue, MODELSCENEDRAWPROC draw, void* arg,
                           HMODEL model) {
  if (s_hooks.ModelSceneAddObject)
    s_hooks.ModelSceneAddObject(position, sortValue, draw, arg, model);
}

void EmitterModelAddToScene(HMODEL model) {
  if (s_hooks.ModelAddToScene)
    s_hooks.ModelAddToScene(model, 0);
}

void EmitterModelDraw(HMODEL model) {
  if (s_hooks.ModelDraw)
    s_hooks.ModelDraw(model, nullptr, 0);
}

void EmitterModelPlace(HMODEL model, const C34Matrix& world) {
  if (s_hooks.ModelSetWorldTransform)
    s_hooks.ModelSetWorldTransform(model, world, 1.0f, C3Vector(), C3Vector());
}

void EmitterModelColor(HMODEL model, uint32_t packedColor) {
  // Each cast keeps the low byte of the shifted value: 0x80FF4020 gives red 255, green 64, blue 32
  // and, below, alpha 128.
  if (s_hooks.ModelSetColor)
    s_hooks.ModelSetColor(model, (uint8_t)(packedColor >> 16), (uint8_t)(packedColor >> 8), (uint8_t)packedColor, 0);
  if (s_hooks.ModelSetAlpha)
    s_hooks.ModelSetAlpha(model, (uint8_t)(packedColor >> 24), 0);
}

HMODEL EmitterModelCopy(HMODEL model) {
  // Callers must expect null here, which is the answer whenever no copy function is installed.
  return s_hooks.ModelCopy ? s_hooks.ModelCopy(model, 0) : nullptr;
}

int EmitterModelAnimate(HMODEL model) {
  return s_hooks.ModelAnimate ? s_hooks.ModelAnimate(model) : 0;
}

void EmitterModelSetPosition(HMODEL model, const C3Vector& position, float scale, const C3Vector& reference,
                             const C3Vector& second) {
  // An angle of 0 about the z axis means the model is placed without any rotation.
  if (s_hooks.ModelSetWorldPosition)
    s_hooks.ModelSetWorldPosition(model, position, 0.0f, C3Vector(0.0f, 0.0f, 1.0f), scale, reference, second);
}

void EmitterModelRandomAnimation(HMODEL model, uint32_t animation) {
  if (s_hooks.ModelSetRandomAnimation)
    s_hooks.ModelSetRandomAnimation(model, animation, 0);
}

C3Vector EmitterTransformPoint(const C3Vector& point) {
  C3Vector p = point;
  // The hook changes its argument in place, so it works on the copy; with no hook the point comes
  // back unchanged.
  if (s_hooks.MatrixStackTransformPoint)
    s_hooks.MatrixStackTransformPoint(p);
  return p;
}
