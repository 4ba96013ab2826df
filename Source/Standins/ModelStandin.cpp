// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "MDLFile/MDLFile.h"

#include <cmath>
#include <cstdio>

MODELPROJECT2DCALLBACK s_Project2dCallback;
int                    g_modelStandinAnimate = 1;

// The model runtime starts and stops the model-file library, as the owner will.
void ModelInitialize()                   { StandinsRecord("ModelInitialize"); MDLFileInitialize(); }
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); MDLFileDestroy(); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }

void ModelAddToScene(HMODEL model, uint32_t flags) { StandinsRecord("ModelAddToScene(%p, %u)", (void*)model, flags); }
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
void ModelGetBoundingBox(HMODEL model, NQuillan::CAaBox* box) {
  StandinsRecord("ModelGetBoundingBox(%p)", (void*)model);
  *box = NQuillan::CAaBox(NQuillan::C3Vector(-1.0f), NQuillan::C3Vector(1.0f));
}
void ModelSceneAddObject(const NQuillan::C3Vector&, float, MODELSCENEOBJECTPROC, void*, void* object) {
  StandinsRecord("ModelSceneAddObject(%p)", object);
}
void ModelDefaultLightsCallback(HMODEL model, void*) { StandinsRecord("ModelDefaultLightsCallback(%p)", (void*)model); }
void ModelSetTexLodBias(float bias) { StandinsRecord("ModelSetTexLodBias(%g)", bias); }
void AnimSetGroundCallback(MODELGROUNDCALLBACK, float halfLength) {
  StandinsRecord("AnimSetGroundCallback(%g)", halfLength);
}

// ---- model objects ------------------------------------------------------------------------------------
namespace {
class CStandinModel : public CHandleObject {
public:
  const char* GetName() const override { return m_name; }
  char        m_name[260] = {};
};
}  // namespace

int               g_modelStandinLoaded     = 1;
uint32_t          g_modelStandinAnimations = 0xFFFFFFFFu;
MODELCREATEPARAMS g_modelStandinLastParams;

HMODEL ModelCreate(const char* fileName, const MODELCREATEPARAMS* params, CStatus*) {
  StandinsRecord("ModelCreate(\"%s\", 0x%x)", fileName ? fileName : "", params ? params->flags : 0);
  if (params)
    g_modelStandinLastParams = *params;
  CStandinModel* model = new CStandinModel;
  snprintf(model->m_name, sizeof model->m_name, "%s", fileName ? fileName : "");
  return HandleCreate(model);
}
int ModelIsLoaded(HMODEL, int) { return g_modelStandinLoaded; }
void ModelSetMaterialColor(HMODEL model, uint32_t color, int flag) {
  StandinsRecord("ModelSetMaterialColor(%p, 0x%08x, %d)", (void*)model, color, flag);
}
void ModelSetAlpha(HMODEL model, uint8_t alpha, int withAttachments) {
  StandinsRecord("ModelSetAlpha(%p, %u, %d)", (void*)model, alpha, withAttachments);
}
int ModelSetAnimation(HMODEL model, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetAnimation(%p, %u, %u)", (void*)model, animation, options);
  return animation < g_modelStandinAnimations;
}
int ModelSetRandomAnimation(HMODEL model, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetRandomAnimation(%p, %u, %u)", (void*)model, animation, options);
  return animation < g_modelStandinAnimations;
}
int ModelSetBoneAnimation(HMODEL model, uint32_t bone, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetBoneAnimation(%p, %u, %u, %u)", (void*)model, bone, animation, options);
  return animation < g_modelStandinAnimations;
}
int ModelSetRandomBoneAnimation(HMODEL model, uint32_t bone, uint32_t animation, uint32_t options) {
  StandinsRecord("ModelSetRandomBoneAnimation(%p, %u, %u, %u)", (void*)model, bone, animation, options);
  return animation < g_modelStandinAnimations;
}
bool ModelAttach(HMODEL parent, HMODEL child, uint32_t linkPoint, float scale) {
  StandinsRecord("ModelAttach(%p, %p, %u, %g)", (void*)parent, (void*)child, linkPoint, scale);
  return parent && child;
}
void ModelSetCallback(HMODEL model, MODELCALLBACK callback, void*, int) {
  StandinsRecord("ModelSetCallback(%p, %s)", (void*)model, callback ? "set" : "null");
}
void ModelUpdateEventsAt(HMODEL model, const NQuillan::C3Vector&, float facing, float scale) {
  StandinsRecord("ModelUpdateEventsAt(%p, %g, %g)", (void*)model, facing, scale);
}
void ModelBuildTransform(HMODEL, const NQuillan::C3Vector& position, const NQuillan::C3Vector&, float facing,
                         float scale, NQuillan::C34Matrix* out) {
  float c = cosf(facing) * scale, s = sinf(facing) * scale;
  *out = NQuillan::C34Matrix(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, scale, position.x, position.y, position.z);
}
