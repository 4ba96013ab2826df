// ModelObjects: model instances and shared model data, their accessors, and the module's start
// and shut-down.
#include "Model/ModelPrivate.h"
#include "Model/ModelSections.h"

#include "Anim/AnimCreate.h"
#include "MDLFile/MDLFile.h"
#include "Services/EmitterHooks.h"
#include "Services/GfxSingletonManager.h"
#include "Services/MatrixStack.h"
#include "YMem.h"
#include "YStr.h"

// Manages the lifetime of model instances and of the shared data they refer to, and starts and
// stops the module. What an instance's m_data means depends on m_state, so the destructor branches
// on the state, while the accessors go through ModelDataOf and see null until the model is loaded.
// Instances hold their shared data by a counted handle. Start-up registers the replay handlers
// before the loader starts, and shut-down frees the pool of deferred items last.
MODELRELEASEASYNCPROC g_modelReleaseAsync;

// ---- CModel ------------------------------------------------------------------------------------
void* CModel::operator new(size_t bytes) { return YMemAlloc(bytes, "HMODEL", YERR_KIND_TYPE, 0); }
void  CModel::operator delete(void* ptr) { YMemFree(ptr, "HMODEL", YERR_KIND_TYPE, 0); }

CModel::~CModel() {
  // Closes the handles held by operations that were never replayed and returns their items to the
  // pool.
  ModelDropMods(this);
  switch (m_state) {
    case CMODEL_LOADED:
      ModelDestroyData(static_cast<CModelData*>(m_data));
      break;
    case CMODEL_ASYNC_WAIT:
      // Here m_data is the pending read request, not model data, so it goes back through the
      // loader's hook and must not reach ModelDestroyData.
      if (m_data && g_modelReleaseAsync)
        g_modelReleaseAsync(this);
      if (m_params)
        YMemFree(m_params, __FILE__, __LINE__, 0);
      break;
    case CMODEL_COPY_WAIT:
    case CMODEL_COPY_WAIT_ANIM:
      // A waiting copy holds a counted reference on its source. ModFinishCopy drops the same
      // reference when the copy completes instead.
      if (m_data)
        HandleClose(static_cast<HOBJECT>(m_data));
      break;
    // An instance still in its initial state 0 has nothing to release by state, only its queue and
    // shared handle.
    default:
      break;
  }
  m_data   = nullptr;
  m_params = nullptr;
  if (m_shared)
    HandleClose(m_shared);
  m_shared = nullptr;
}

// ---- CModelShared ------------------------------------------------------------------------------
void* CModelShared::operator new(size_t bytes) { return YMemAlloc(bytes, "HMODELSHARED", YERR_KIND_TYPE, 0); }
void  CModelShared::operator delete(void* ptr) { YMemFree(ptr, "HMODELSHARED", YERR_KIND_TYPE, 0); }

// The name array has no initialiser of its own, so this keeps GetName from returning unterminated
// bytes.
CModelShared::CModelShared() { m_name[0] = 0; }

CModelShared::~CModelShared() {
  if (m_collision)
    HandleClose(m_collision);
}

HMODELSHARED ModelSharedCreate(const char* name) {
  CModelShared* shared = new CModelShared;
  // A null name is stored as an empty string, and the copy is bounded by the 260 bytes of m_name.
  YStrCopy(shared->m_name, name ? name : "", sizeof(shared->m_name));
  return static_cast<HMODELSHARED>(HandleCreate(shared));
}

// The result points into the shared object, so it is valid only while a reference keeps that
// object alive.
const char* ModelSharedGetName(HMODELSHARED shared) { return shared ? shared->m_name : nullptr; }

// ---- per-instance data ---------------------------------------------------------------------------
CModelData::CModelData()
    : m_callback(ModelDefaultLightingCallback), m_callbackArg(nullptr), m_flags(0),
      m_texMatrices(ModelMatricesNone()) {}

void CModelData::ReleaseHeader() {
  if (m_anim)
    HandleClose(m_anim);
  if (m_boundsModel)
    HandleClose(m_boundsModel);
  if (m_collisionModel)
    HandleClose(m_collisionModel);
  // Cleared so that a second call closes nothing twice.
  m_anim = nullptr, m_boundsModel = nullptr, m_collisionModel = nullptr;
}

void ModelDestroyData(CModelData* data) {
  if (!data)
    return;
  // CModelData has no virtual destructor, so the delete must name the exact form.
  // MODEL_FLAG_COMPLEX must therefore match the type that was allocated.
  if (data->IsComplex())
    delete static_cast<CModelComplex*>(data);
  else
    delete static_cast<CModelSimple*>(data);
}

void ModelDefaultLightingCallback(void*, const NQuillan::C3Vector& scenePosition, float x, float y, float z,
                                  uint32_t count) {
  GxuLightSetDeviceLights(&scenePosition, count, NQuillan::C3Vector(x, y, z));
}

// ---- accessors -------------------------------------------------------------------------------------
int ModelGetDataAndShared(HMODEL model, void** data, HMODELSHARED* shared) {
  YPARAMCHECK(model, "model");
  CModel* m = ModelObject(model);
  YPARAMCHECK(m->m_shared, "*shared");
  *shared   = m->m_shared;
  *data     = ModelDataOf(m);
  // While the model waits this returns 0 with *data null, yet *shared is already filled in.
  return *data != nullptr;
}

int ModelGetData(HMODEL model, void** data) {
  YPARAMCHECK(model, "model");
  *data = ModelDataOf(ModelObject(model));
  return *data != nullptr;
}

int ModelGetShared(HMODEL model, HMODELSHARED* shared) {
  YPARAMCHECK(model, "model");
  CModel* m = ModelObject(model);
  YPARAMCHECK(m->m_shared, "*shared");
  *shared = m->m_shared;
  // Reports whether the model is loaded, not whether *shared was set.
  return m->m_state == CMODEL_LOADED;
}

int ModelIsLoaded(HMODEL model, int withAttachments) {
  YPARAMCHECK(model, "model");
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data)
    return 0;
  // The simple form has no attachment lists, so its own data settles the answer.
  if (!withAttachments || !data->IsComplex())
    return 1;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t slot = 0; slot < complex->m_attachments.Count(); ++slot) {
    // Links without a model are passed over. With a loaded parent and one child in
    // CMODEL_ASYNC_WAIT, the result is 0 when withAttachments is 1, but 1 when it is 0.
    LINKLIST& links = complex->m_attachments[slot];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      if (link->m_model && !ModelIsLoaded(link->m_model, 1))
        return 0;
  }
  return 1;
}

// ---- the module ------------------------------------------------------------------------------------
namespace {

void HookRandomAnimation(HMODEL model, uint32_t animation, uint32_t flags) {
  ModelSetRandomAnimation(model, animation, flags);
}

// Particle emitters that emit models place, animate and copy them through the model runtime.
void InstallEmitterHooks() {
  CEmitterModelHooks hooks = EmitterGetModelHooks();   // the scene's hooks stay
  hooks.ModelSetWorldTransform    = ModelSetWorldTransform;
  hooks.ModelSetColor             = ModelSetColor;
  hooks.ModelSetAlpha             = ModelSetAlpha;
  hooks.ModelCopy                 = ModelCopy;
  hooks.ModelAnimate              = ModelAnimate;
  hooks.ModelSetWorldPosition     = ModelSetWorldPosition;
  hooks.ModelSetRandomAnimation   = HookRandomAnimation;
  hooks.MatrixStackTransformPoint = MatrixStackTransformPoint;
  EmitterSetModelHooks(&hooks);
}

}  // namespace

void ModelInitialize() {
  AnimInitialize();
  MDLFileInitialize();
  ModelRenderInitialize();
  ModelSceneInitialize();
  ModelDebugInitialize();
  ModelCollisionInitialize();
  ModelAnimInitialize();
  // Replay skips a kind whose handler is null, so an operation replayed before its registration
  // would be lost silently. Kind 7 needs no call because its handler is already in the table.
  ModelAttachRegisterMods();
  ModelMiscRegisterMods();
  ModelMaterialsRegisterMods();
  ModelAppearanceRegisterMods();
  ModelMergeRegisterMods();
  InstallEmitterHooks();
  ModelLoadInitialize();
}

void ModelDestroy() {
  ModelSceneDestroy();
  ModelCacheClear();
  ModelLoadShutdown();
  ModelAnimDestroy();
  ModelRenderDestroy();
  AnimDestroy();
  MDLFileDestroy();
  CEmitterManager::Destroy();
  CRibbonManager::Destroy();
  // Dropping a model's queue puts items back into the pool, so it is emptied after the other parts
  // have let go of their models.
  ModelFreeModPool();
}
