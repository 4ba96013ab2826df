// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "Anim/AnimCreate.h"
#include "Base/Status.h"
#include "MDLFile/MDLFile.h"
#include "YFile2.h"

#include <cmath>
#include <cstdio>

// Imitates the model runtime with recording models that have no geometry. ModelCreate makes a
// CModelStandin behind a handle, and the other calls turn that handle back into the object with
// ModelStandinObject to change attachments, textures, geosets or the current animation. Calls that
// would draw or move something are only recorded. The g_modelStandin settings are shared by all
// models and decide whether models animate, count as loaded and have a given animation.
MODELPROJECT2DCALLBACK s_Project2dCallback;
int                    g_modelStandinAnimate = 1;
// An upper limit, not a highest index: 1 allows animation 0 alone.
uint32_t               g_modelStandinAnimations = 1;
int                    g_modelStandinLoaded     = 1;

// The model runtime starts and stops the model-file library and the animation (its clock and
// its animation-file cache), as the owner will.
void ModelInitialize()                   { StandinsRecord("ModelInitialize"); MDLFileInitialize(); AnimInitialize(); }
// Stops things in the reverse order of ModelInitialize, so the animation goes before the
// model-file library that was started ahead of it.
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); AnimDestroy(); MDLFileDestroy(); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }

void ModelAddToScene(HMODEL model, uint32_t flags) { StandinsRecord("ModelAddToScene(%p, %u)", (void*)model, flags); }
// The answer is the same for every model, a null one included.
int  ModelAnimate(HMODEL model) {
  StandinsRecord("ModelAnimate(%p)", (void*)model);
  return g_modelStandinAnimate;
}
void ModelShowCollision(HMODEL model, int show) { StandinsRecord("ModelShowCollision(%p, %d)", (void*)model, show); }
void ModelShowCollisionGeoset(HMODEL model, int show) {
  StandinsRecord("ModelShowCollisionGeoset(%p, %d)", (void*)model, show);
}
void ModelSetGeosetsVisible(HMODEL model, int visible) {
  StandinsRecord("ModelSetGeosetsVisible(%p, %d)", (void*)model, visible);
}
void ModelSetWorldTransform(HMODEL model, const NQuillan::C34Matrix&, float scale, const NQuillan::C3Vector&,
                            const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldTransform(%p, %g)", (void*)model, scale);
}
void ModelUpdateEvents(HMODEL model, const NQuillan::C44Matrix&) { StandinsRecord("ModelUpdateEvents(%p)", (void*)model); }
// The box runs from -1 to 1 for any model, so it must not be null but the model may be.
void ModelGetBoundingBox(HMODEL model, NQuillan::CAaBox* box) {
  StandinsRecord("ModelGetBoundingBox(%p)", (void*)model);
  *box = NQuillan::CAaBox(NQuillan::C3Vector(-1.0f), NQuillan::C3Vector(1.0f));
}
void ModelSceneAddObject(const NQuillan::C3Vector&, float, MODELSCENEOBJECTPROC, void*, void* object) {
  StandinsRecord("ModelSceneAddObject(%p)", object);
}
void ModelDefaultLightsCallback(HMODEL model, void*) { StandinsRecord("ModelDefaultLightsCallback(%p)", (void*)model); }
void ModelSetTexLodBias(float bias) { StandinsRecord("ModelSetTexLodBias(%g)", bias); }
// Only the half length is recorded; the callback is neither kept nor called.
void AnimSetGroundCallback(MODELGROUNDCALLBACK, float halfLength) {
  StandinsRecord("AnimSetGroundCallback(%g)", halfLength);
}

namespace {

// Stand-in models know no link point past this one.
constexpr uint32_t LINKPOINT_LIMIT = 64;

// A null entry is stored as an empty string rather than skipped, so each name keeps the index it
// had in the caller's array.
void Names(const char* const* names, uint32_t count, std::vector<std::string>* out) {
  for (uint32_t i = 0; names && i < count; ++i)
    out->push_back(names[i] ? names[i] : "");
}

}  // namespace

// Attachments and texture slots hold their own duplicated handles, so the model has to close them
// when it goes.
CModelStandin::~CModelStandin() {
  for (const Attachment& a : m_attachments)
    HandleClose(a.child);
  for (const auto& [id, texture] : m_textures)
    HandleClose(reinterpret_cast<CHandleObject*>(texture));
}

// Gives null for a null handle and for an object that is not a CModelStandin. The callers rely on
// that as their only check of the handle.
CModelStandin* ModelStandinObject(HMODEL model) { return dynamic_cast<CModelStandin*>(model); }

// Lists only ids that some call has set to visible; a geoset that was never mentioned does not
// appear.
std::vector<uint32_t> CModelStandin::VisibleGeosets() const {
  std::vector<uint32_t> ids;
  for (const auto& [id, shown] : m_geosets)
    if (shown)
      ids.push_back(id);
  return ids;
}


// Records the request before any test, so failed creations show up too, with an empty name for a
// null one. Returns null for a null name or for a missing file without the substitute flag.
HMODEL ModelCreate(const char* fileName, const MODELCREATEPARAMS* params, CStatus* status) {
  StandinsRecord("ModelCreate(\"%s\", 0x%X)", fileName ? fileName : "", params ? params->flags : 0);
  if (!fileName)
    return nullptr;
  int found = YFileExists(fileName);
  if (!found && !(params && params->flags & MODEL_CREATE_SUBSTITUTE)) {
    // The status is optional; without it the null result is the only sign of failure.
    if (status)
      status->Append(2, "Error loading model file \"%s\"", fileName);
    return nullptr;
  }
  CModelStandin* model = new CModelStandin;
  model->m_name        = fileName;
  // Marks a model made although its file was not found.
  model->m_substitute  = !found;
  if (params) {
    // The copied parameters still point at the caller's name arrays, so the names are copied into
    // strings of the model's own.
    model->m_params = *params;
    Names(params->sequenceNames, params->numSequences, &model->m_sequenceNames);
    Names(params->boneNames, params->numBones, &model->m_boneNames);
  }
  // From here on the model is reached through its handle, and its destructor does the cleaning up.
  return static_cast<HMODEL>(HandleCreate(model));
}

int ModelAttach(HMODEL parent, uint32_t linkPoint, HMODEL child, float scale) {
  StandinsRecord("ModelAttach(%u)", linkPoint);
  CModelStandin* to = ModelStandinObject(parent);
  if (!to || !child || scale == 0.0f || linkPoint >= LINKPOINT_LIMIT)
    return 0;
  // Duplicating the handle lets the caller close its own without losing the attached child.
  to->m_attachments.push_back({HandleDuplicate(child), linkPoint, scale});
  return 1;
}

// Id 0 is refused. Any other id gets a slot on first use, whether or not the model would have such
// a texture.
int ModelReplaceTexture(HMODEL model, uint32_t replaceableId, CTexture* texture) {
  StandinsRecord("ModelReplaceTexture(%u)", replaceableId);
  CModelStandin* m = ModelStandinObject(model);
  if (!m || !replaceableId)
    return 0;
  // A reference into m_textures, so the assignment below changes the stored entry; a new id starts
  // out null.
  CHandleObject*& slot = reinterpret_cast<CHandleObject*&>(m->m_textures[replaceableId]);
  CHandleObject*  old  = slot;
  // Duplicate first, close second: if both are the same texture, it keeps a handle throughout.
  slot                 = HandleDuplicate(reinterpret_cast<CHandleObject*>(texture));
  if (old)
    HandleClose(old);
  return 1;
}

void ModelSetGeosetVisible(HMODEL model, uint32_t geosetId, int visible) {
  if (CModelStandin* m = ModelStandinObject(model))
    m->m_geosets[geosetId] = visible != 0;
}

void ModelSetGeosetRangeVisible(HMODEL model, uint32_t lowestId, uint32_t highestId, int visible) {
  CModelStandin* m = ModelStandinObject(model);
  // The highest id is included, so 5 to 7 sets 5, 6 and 7. Testing m in the condition ends the
  // loop at once when there is no model.
  for (uint32_t id = lowestId; m && id <= highestId; ++id)
    m->m_geosets[id] = visible != 0;
}

// Only the number of merges is kept; the flags in m_geosets do not change.
void ModelMergeGeosets(HMODEL model) {
  if (CModelStandin* m = ModelStandinObject(model))
    ++m->m_merges;
}

// Link points 0 to 63 exist on every non-null model, matching what ModelAttach accepts.
int ModelHasLinkPoint(HMODEL model, uint32_t linkPoint) { return model && linkPoint < LINKPOINT_LIMIT; }
// A null model is not loaded; for the others g_modelStandinLoaded decides.
int ModelIsLoaded(HMODEL model, int)                    { return model && g_modelStandinLoaded; }
int ModelHasAnimation(HMODEL model, uint32_t animation) { return model && animation < g_modelStandinAnimations; }

// Writes 0 for known and unknown animations alike, so only the result tells them apart.
int ModelGetAnimationDuration(HMODEL model, uint32_t animation, uint32_t* duration) {
  if (duration)
    *duration = 0;
  return ModelHasAnimation(model, animation);
}

// ---- animations, colour, events and placement ------------------------------------------------------
namespace {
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
// Stores exactly the index asked for, with no random choice, so the outcome can be predicted.
int ModelSetRandomAnimation(HMODEL model, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetRandomAnimation(%p, %u, %u)", (void*)model, animation, options);
  return Play(model, animation);
}
// The bone comes before the animation, in the arguments and in the record. The bone is not
// checked, and m_animation does not change.
int ModelSetBoneAnimation(HMODEL model, uint32_t bone, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetBoneAnimation(%p, %u, %u, %u)", (void*)model, bone, animation, options);
  return ModelHasAnimation(model, animation);
}
int ModelSetRandomBoneAnimation(HMODEL model, uint32_t bone, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetRandomBoneAnimation(%p, %u, %u, %u)", (void*)model, bone, animation, options);
  return ModelHasAnimation(model, animation);
}
void ModelSetMaterialColor(HMODEL model, uint32_t color, int flag) {
  StandinsRecord("ModelSetMaterialColor(%p, 0x%08x, %d)", (void*)model, color, flag);
}
void ModelSetAlpha(HMODEL model, uint8_t alpha, int withAttachments) {
  StandinsRecord("ModelSetAlpha(%p, %u, %d)", (void*)model, alpha, withAttachments);
}
// The record tells a set callback from a null one, but the callback is not stored.
void ModelSetCallback(HMODEL model, MODELCALLBACK callback, void*, int) {
  StandinsRecord("ModelSetCallback(%p, %s)", (void*)model, callback ? "set" : "null");
}
void ModelUpdateEventsAt(HMODEL model, const NQuillan::C3Vector&, float facing, float scale) {
  StandinsRecord("ModelUpdateEventsAt(%p, %g, %g)", (void*)model, facing, scale);
}
void ModelBuildTransform(HMODEL, const NQuillan::C3Vector& position, const NQuillan::C3Vector&, float facing,
                         float scale, NQuillan::C34Matrix* out) {
  // A quarter turn with scale 2 gives c near 0 and s = 2, so the rows are about (0, 2, 0), (-2, 0,
  // 0) and (0, 0, 2), followed by the position. The normal is ignored.
  float c = cosf(facing) * scale, s = sinf(facing) * scale;
  *out = NQuillan::C34Matrix(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, scale, position.x, position.y, position.z);
}

// The cursor's model scene.
void ModelSceneBegin(const NQuillan::C3Vector&, const NQuillan::C3Vector&) { StandinsRecord("ModelSceneBegin"); }
void ModelSceneRender(uint32_t flags) { StandinsRecord("ModelSceneRender(%u)", flags); }
// Records position and scale only; the angle and the remaining vectors are left out.
void ModelSetWorldPosition(HMODEL, const NQuillan::C3Vector& position, float, const NQuillan::C3Vector&, float scale,
                           const NQuillan::C3Vector&, const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldPosition(%g, %g, %g, %g)", position.x, position.y, position.z, scale);
}
