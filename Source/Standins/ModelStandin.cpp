// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "Base/Status.h"
#include "YFile2.h"

namespace {

// Stand-in models know no link point past this one.
constexpr uint32_t LINKPOINT_LIMIT = 64;

void Names(const char* const* names, uint32_t count, std::vector<std::string>* out) {
  for (uint32_t i = 0; names && i < count; ++i)
    out->push_back(names[i] ? names[i] : "");
}

}  // namespace

CModelStandin::~CModelStandin() {
  for (const Attachment& a : m_attachments)
    HandleClose(a.child);
  for (const auto& [id, texture] : m_textures)
    HandleClose(reinterpret_cast<CHandleObject*>(texture));
}

std::vector<uint32_t> CModelStandin::VisibleGeosets() const {
  std::vector<uint32_t> ids;
  for (const auto& [id, shown] : m_geosets)
    if (shown)
      ids.push_back(id);
  return ids;
}

void ModelInitialize()                   { StandinsRecord("ModelInitialize"); }
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }

HMODEL ModelCreate(const char* fileName, const MODELCREATEPARAMS* params, CStatus* status) {
  StandinsRecord("ModelCreate(\"%s\", 0x%X)", fileName ? fileName : "", params ? params->flags : 0);
  if (!fileName)
    return nullptr;
  int found = YFileExists(fileName);
  if (!found && !(params && params->flags & MODEL_CREATE_SUBSTITUTE)) {
    if (status)
      status->Append(2, "Error loading model file \"%s\"", fileName);
    return nullptr;
  }
  CModelStandin* model = new CModelStandin;
  model->m_name        = fileName;
  model->m_substitute  = !found;
  if (params) {
    model->m_params = *params;
    Names(params->sequenceNames, params->numSequences, &model->m_sequenceNames);
    Names(params->boneNames, params->numBones, &model->m_boneNames);
  }
  return static_cast<HMODEL>(HandleCreate(model));
}

int ModelAttach(HMODEL parent, HMODEL child, uint32_t linkPoint, float scale) {
  StandinsRecord("ModelAttach(%u)", linkPoint);
  if (!parent || !child || scale == 0.0f || linkPoint >= LINKPOINT_LIMIT)
    return 0;
  HandleDuplicate(child);
  parent->m_attachments.push_back({child, linkPoint, scale});
  return 1;
}

int ModelReplaceTexture(HMODEL model, uint32_t replaceableId, CTexture* texture) {
  StandinsRecord("ModelReplaceTexture(%u)", replaceableId);
  if (!model || !replaceableId)
    return 0;
  CHandleObject*& slot = reinterpret_cast<CHandleObject*&>(model->m_textures[replaceableId]);
  CHandleObject*  old  = slot;
  slot                 = HandleDuplicate(reinterpret_cast<CHandleObject*>(texture));
  if (old)
    HandleClose(old);
  return 1;
}

void ModelSetGeosetVisible(HMODEL model, uint32_t geosetId, int visible) {
  if (model)
    model->m_geosets[geosetId] = visible != 0;
}

void ModelSetGeosetRangeVisible(HMODEL model, uint32_t lowestId, uint32_t highestId, int visible) {
  for (uint32_t id = lowestId; model && id <= highestId; ++id)
    model->m_geosets[id] = visible != 0;
}

void ModelMergeGeosets(HMODEL model) {
  if (model)
    ++model->m_merges;
}

int ModelHasLinkPoint(HMODEL model, uint32_t linkPoint) { return model && linkPoint < LINKPOINT_LIMIT; }
int ModelIsLoaded(HMODEL model, int)                    { return model != nullptr; }
int ModelHasAnimation(HMODEL model, uint32_t animation) { return model && animation == 0; }

int ModelSetAnimation(HMODEL model, uint32_t animation, uint32_t) {
  if (!model || animation != 0)
    return 0;
  model->m_animation = (int32_t)animation;
  return 1;
}

int ModelGetAnimationDuration(HMODEL model, uint32_t animation, uint32_t* duration) {
  if (duration)
    *duration = 0;
  return model && animation == 0;
}
