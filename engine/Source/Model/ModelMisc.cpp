// ModelMisc: the lighting callback of an instance, its cameras and lights, switches over all its
// particle and ribbon emitters, the flags of its debug models and thin forwarders to its
// animation.
#include "Model/ModelPrivate.h"

#include "Anim/AnimPlay.h"
#include "Anim/AnimQuery.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"

namespace {

// Calls on a model handle resolve it here to the instance's data, or to null while there is none.
// Queries and emitter switches then return 0 or null or do nothing, while the lighting callback
// and motion blend are queued as numbered mods and replayed through the functions that
// ModelMiscRegisterMods registers. LoadedComplex and AnimOf narrow the result to complex data or
// to the animation, so most callers need a single null test.
CModelData* Loaded(HMODEL model) {
  void* data = nullptr;
  ModelGetData(model, &data);
  return static_cast<CModelData*>(data);
}

// Simple data also gives null, so callers treat it like a model that is not loaded.
CModelComplex* LoadedComplex(HMODEL model) {
  CModelData* data = Loaded(model);
  return data && data->IsComplex() ? static_cast<CModelComplex*>(data) : nullptr;
}

HANIM AnimOf(HMODEL model) {
  CModelData* data = Loaded(model);
  return data ? data->m_anim : nullptr;
}

// The camera a caller's index names, through the camera map when there is one; -1 for none.
int32_t CameraIndex(CModelComplex* complex, uint32_t index) {
  // With a map of {2, -1, 0}, index 0 names camera 2, index 1 names none and index 3 lies past the
  // map and names none. Without a map the index is used as it is and must be in range.
  if (complex->m_cameraMap.Count()) {
    if (index >= complex->m_cameraMap.Count())
      return -1;
    int32_t mapped = complex->m_cameraMap[index];
    if (mapped < 0)
      return -1;
    index = (uint32_t)mapped;
  }
  YPARAMCHECK(index < complex->m_cameras.Count(), "index < complex->m_cameras.Count()");
  return (int32_t)index;
}

// The positions 0, 1 and 2 must match the argument order ModelSetCallback uses when it queues.
void ModCallback(HMODEL m, const CModelModArgs& a) {
  ModelSetCallback(m, reinterpret_cast<MODELCALLBACK>(a.Pointer(0)), a.Pointer(1), a.Byte(2));
}
void ModMotionBlend(HMODEL m, const CModelModArgs& a) { ModelSetMotionBlend(m, a.Byte(0)); }

}  // namespace

// The numbers tie each function to the ModelQueueMod call with the same number; changing one side
// alone would replay the wrong setter.
void ModelMiscRegisterMods() {
  ModelRegisterMod(5, ModMotionBlend);
  ModelRegisterMod(23, ModCallback);
}

// ---- lighting --------------------------------------------------------------------------------------
void ModelSetCallback(HMODEL model, MODELCALLBACK callback, void* arg, int recurse) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  if (!data) {
    // The flag is reduced to 0 or 1 because ModCallback reads it back as a single byte.
    ModelQueueMod(model, 23, reinterpret_cast<void*>(callback), arg, recurse ? 1 : 0);
    return;
  }
  data->m_callback    = callback;
  data->m_callbackArg = arg;
  // Each linked model goes through the full setter, so one that is not loaded yet queues the
  // callback for itself.
  if (recurse)
    ModelForEachLinked(data, false, [&](HMODEL child) { ModelSetCallback(child, callback, arg, 1); });
}

// The lights around a loaded model's world position, as a model without its own callback gets.
void ModelDefaultLightsCallback(HMODEL model, void* arg) {
  CModelData* data = model ? Loaded(model) : nullptr;
  if (!data)
    return;
  // The world matrix is relative to the scene position, so its translation is added: a scene x of
  // 100 and a d0 of 5 look up lights around 105.
  const NQuillan::C34Matrix& w = data->m_world;
  ModelDefaultLightingCallback(arg, s_scenePosition, s_scenePosition.x + w.d0, s_scenePosition.y + w.d1,
                               s_scenePosition.z + w.d2, 8);
}

// ---- cameras -----------------------------------------------------------------------------------------
uint32_t ModelGetNumCameras(HMODEL model) {
  CModelComplex* complex = LoadedComplex(model);
  return complex ? complex->m_cameras.Count() : 0;
}

HCAMERA ModelGetCamera(HMODEL model, uint32_t index) {
  CModelComplex* complex = LoadedComplex(model);
  if (!complex)
    return nullptr;
  int32_t camera = CameraIndex(complex, index);
  // A valid number can still name an empty entry, which gives null like a missing camera.
  if (camera < 0 || !complex->m_cameras[(uint32_t)camera])
    return nullptr;
  // The caller receives a duplicate handle, separate from the one the instance keeps.
  return static_cast<HCAMERA>(HandleDuplicate(complex->m_cameras[(uint32_t)camera]));
}

int ModelIsCameraActive(HMODEL model, uint32_t index) {
  CModelComplex* complex = LoadedComplex(model);
  if (!complex)
    return 0;
  int32_t camera = CameraIndex(complex, index);
  if (camera < 0 || !complex->m_anim)
    return 0;
  // The animation is asked with the mapped number, not the one the caller passed.
  return AnimIsCameraActive(complex->m_anim, (uint32_t)camera) ? 1 : 0;
}

// ---- lights ----------------------------------------------------------------------------------------
uint32_t ModelGetNumLights(HMODEL model) {
  CModelComplex* complex = LoadedComplex(model);
  return complex ? complex->m_lights.Count() : 0;
}

// The light is returned still locked, and the caller has to unlock it when done. ModelGetLight is
// the choice for a plain copy.
CGxLight* ModelLockLight(HMODEL model, uint32_t index) {
  CModelData* data = Loaded(model);
  if (!data)
    return nullptr;
  YPARAMCHECK(data->IsComplex(), "pModel->m_flags & 0x00000020");
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  if (!complex->m_lights.CheckIndex(index) || !complex->m_lights[index])
    return nullptr;
  return GxuLightLock(complex->m_lights[index]);
}

// The light's record as it stands: locked, copied and unlocked again. 0 when there is none.
int ModelGetLight(HMODEL model, uint32_t index, CGxLight* out) {
  CModelData* data = Loaded(model);
  if (!data || !data->IsComplex())
    return 0;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  // The range test comes first, since the entry is read only for a valid index. An empty entry
  // counts as no light, and out is then left unwritten.
  if (!complex->m_lights.CheckIndex(index) || !complex->m_lights[index])
    return 0;
  *out = *GxuLightLock(complex->m_lights[index]);
  GxuLightUnlock(complex->m_lights[index]);
  return 1;
}

// ---- emitter switches ------------------------------------------------------------------------------
void ModelSetParticleEmission(HMODEL model, int on, int recurse) {
  CModelData* data = Loaded(model);
  if (!data)
    return;
  YPARAMCHECK(data->IsComplex(), "unique->m_flags & 0x00000020");
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < complex->m_emitters.Count(); ++i)
    if (complex->m_emitters[i])
      complex->m_emitters[i]->SetEmitting(on ? 1 : 0);
  if (recurse)
    ModelForEachLinked(data, false, [on](HMODEL child) {
      // Linked models may be simple, which the setter's check does not accept, so they are
      // filtered here. Each is called with recurse 0, leaving the walk to ModelForEachLinked.
      if (CModelData* c = Loaded(child); c && c->IsComplex())
        ModelSetParticleEmission(child, on, 0);
    });
}

void ModelSetRibbonsVisible(HMODEL model, int visible) {
  CModelData* data = Loaded(model);
  if (!data)
    return;
  YPARAMCHECK(data->IsComplex(), "unique->m_flags & 0x00000020");
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < complex->m_ribbons.Count(); ++i)
    if (complex->m_ribbons[i])
      complex->m_ribbons[i]->SetVisible(visible ? 1 : 0);
}

// ---- queries ------------------------------------------------------------------------------------------
uint32_t ModelGetNumBones(HMODEL model) {
  // Counts bone matrices only, without the hit-test nodes that Evaluate adds behind them. The
  // instance must be loaded even though the number comes from the shared data.
  return Loaded(model) ? ModelObject(model)->m_shared->m_numBoneMatrices : 0;
}

// One bounds model serves both shapes and MODEL_FLAG_SPHERE tells which it is. This and
// ModelIsBoundingBoxShown are therefore never both 1, and both are 0 without a bounds model.
int ModelIsBoundingSphereShown(HMODEL model) {
  CModelData* data = Loaded(model);
  return data && data->m_boundsModel && (data->m_flags & MODEL_FLAG_SPHERE) ? 1 : 0;
}

int ModelIsBoundingBoxShown(HMODEL model) {
  CModelData* data = Loaded(model);
  return data && data->m_boundsModel && !(data->m_flags & MODEL_FLAG_SPHERE) ? 1 : 0;
}

int ModelAreHitTestShapesShown(HMODEL model) {
  CModelData* data = Loaded(model);
  return data && (data->m_flags & MODEL_FLAG_HITTESTS) ? 1 : 0;
}

// ---- forwarders --------------------------------------------------------------------------------------
void ModelEnumObjectNames(HMODEL model, MODELENUMOBJECTPROC callback, void* arg) {
  if (HANIM anim = AnimOf(model))
    AnimEnumObjectNames(anim, callback, arg);
}

// A result of 0 can also mean that there is no animation.
int32_t ModelGetAnimationTime(HMODEL model, uint32_t animation) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetSequenceTime(anim, animation) : 0;
}

uint32_t ModelGetCurrentSequence(HMODEL model) {
  HANIM    anim     = AnimOf(model);
  // Preset so that a model without animation reports sequence 0.
  uint32_t sequence = 0;
  if (anim)
    AnimGetCurrentSequence(anim, &sequence);
  return sequence;
}

void ModelSetMotionBlend(HMODEL model, int on) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  // Only a missing instance queues the request. One that is loaded without an animation drops it,
  // as there is nothing to set.
  if (!data) {
    ModelQueueMod(model, 5, on ? 1 : 0);
    return;
  }
  if (data->m_anim)
    AnimSetMotionBlend(data->m_anim, on);
}

uint32_t ModelGetMotionBlend(HMODEL model) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetMotionBlend(anim) : 0;
}

// A bone beyond the animation's list is not there (callers ask about content's bones).
int ModelHasBone(HMODEL model, uint32_t bone) {
  HANIM anim = AnimOf(model);
  // The bone is checked against the list before AnimHasBone is asked, so a number past the end
  // gives 0.
  return anim && anim->shared && bone < anim->shared->objectOrder.Count() ? AnimHasBone(anim, bone) : 0;
}
