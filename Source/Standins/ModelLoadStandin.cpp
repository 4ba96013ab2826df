// Owner: engine/Source/Model/ModelLoad.cpp
// ModelCreate makes a loaded recording model (no geometry) named after the file.
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "Anim/AnimData.h"
#include "Anim/AnimPlay.h"
#include "Anim/AnimQuery.h"
#include "Base/Status.h"
#include "YFile2.h"
#include "YStr.h"

#include <algorithm>

uint32_t              g_modelStandinAnimations = 1;
std::vector<uint32_t> g_modelStandinGeosets;

namespace {

void Names(const char* const* names, uint32_t count, std::vector<std::string>* out) {
  for (uint32_t i = 0; names && i < count; ++i)
    out->push_back(names[i] ? names[i] : "");
}

// One second-long sequence per name (the caller's table, or "Stand"), mapped through the table.
HANIM StandinAnimation(const MODELCREATEPARAMS* params) {
  static const char* const s_stand[] = {"Stand"};
  bool               named = params && params->sequenceNames && params->numSequences;
  const char* const* names = named ? params->sequenceNames : s_stand;
  uint32_t           count = named ? params->numSequences : 1;
  count                    = count < g_modelStandinAnimations ? count : g_modelStandinAnimations;
  if (!count)
    return nullptr;
  uint32_t counts[NUM_OBJ_TYPES] = {};
  HANIM    anim = AnimDataCreate(counts, 0, 0, 0);
  anim->shared->seq.Alloc(count);
  anim->seqState.Alloc(count);
  for (uint32_t i = 0; i < count; ++i) {
    YStrCopy(anim->shared->seq[i].name, names[i] ? names[i] : "", ANIM_NAME_CHARS);
    anim->shared->seq[i].start = i * 2000;
    anim->shared->seq[i].end   = i * 2000 + 1000;
  }
  AnimDataFinish(anim, anim->shared);
  if (named)
    AnimSetSequenceNames(anim, params->sequenceNames, params->numSequences);
  else
    AnimUseDefaultSequenceOrder(anim);
  return static_cast<HANIM>(HandleCreate(anim));
}

}  // namespace

CModelStandin::~CModelStandin() {}

std::map<uint32_t, CTexture*> CModelStandin::Textures() const {
  std::map<uint32_t, CTexture*> out;
  CModelData* data = ModelDataOf(const_cast<CModelStandin*>(this));
  if (!data || !data->IsComplex())
    return out;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < complex->m_textures.Count(); ++i)
    if (complex->m_textures[i].m_texture)
      out[complex->m_textures[i].m_replaceableId] = complex->m_textures[i].m_texture;
  return out;
}

NQuillan::CImVector CModelStandin::MaterialColor() const {
  CModelData* data = ModelDataOf(const_cast<CModelStandin*>(this));
  if (!data || !data->IsComplex() || !static_cast<CModelComplex*>(data)->m_materials.Count())
    return NQuillan::CImVector();
  return static_cast<CModelComplex*>(data)->m_materials[0]->m_color;
}

CModelStandin* ModelStandinObject(HMODEL model) { return dynamic_cast<CModelStandin*>(model); }

std::vector<CModelStandin::Attachment> CModelStandin::Attachments() const {
  std::vector<Attachment> out;
  CModelData* data = ModelDataOf(const_cast<CModelStandin*>(this));
  if (!data || !data->IsComplex())
    return out;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t slot = 0; slot < complex->m_attachments.Count(); ++slot) {
    LINKLIST& links = complex->m_attachments[slot];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      out.push_back({link->m_model, slot, link->m_scale});
  }
  std::stable_sort(out.begin(), out.end(), [](const Attachment& a, const Attachment& b) {
    CModelStandin* x = ModelStandinObject(a.child);
    CModelStandin* y = ModelStandinObject(b.child);
    return (x ? x->m_serial : 0) < (y ? y->m_serial : 0);
  });
  return out;
}

std::vector<uint32_t> CModelStandin::VisibleGeosets() const {
  std::vector<uint32_t> ids;
  CModelData* data = ModelDataOf(const_cast<CModelStandin*>(this));
  if (!data || !data->IsComplex())
    return ids;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < m_shared->m_geosets.Count() && i < complex->m_geosets.Count(); ++i)
    if (!(complex->m_geosets[i].m_flags & GEOSET_HIDDEN))
      ids.push_back(m_shared->m_geosets[i].selectionGroup);
  std::sort(ids.begin(), ids.end());
  return ids;
}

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
  model->m_shared      = ModelSharedCreate(fileName);
  static uint32_t s_serial = 0;
  model->m_serial      = ++s_serial;
  CModelComplex* data  = new CModelComplex;
  data->m_anim         = StandinAnimation(params);
  data->m_attachments.SetCount(MODEL_STANDIN_LINKPOINTS);
  data->m_attachStatus.SetCount(MODEL_STANDIN_LINKPOINTS);
  for (uint32_t i = 0; i < MODEL_STANDIN_LINKPOINTS; ++i)
    data->m_attachStatus[i] = 0;
  model->m_shared->m_linkPoints.SetCount(MODEL_STANDIN_LINKPOINTS);
  for (uint32_t i = 0; i < MODEL_STANDIN_LINKPOINTS; ++i)
    model->m_shared->m_linkPoints[i] = (int32_t)i;
  uint32_t geosets = (uint32_t)g_modelStandinGeosets.size();
  model->m_shared->m_geosets.SetCount(geosets);
  for (uint32_t i = 0; i < geosets; ++i)
    model->m_shared->m_geosets[i].selectionGroup = g_modelStandinGeosets[i];
  data->m_geosets.SetCount(geosets);
  for (uint32_t i = 0; i < geosets; ++i)
    data->m_geosets[i].m_flags |= GEOSET_HIDDEN;   // shown only once the caller shows them
  data->m_colors.SetCount(geosets);
  data->m_textures.SetCount(MODEL_STANDIN_REPLACEABLES);
  for (uint32_t i = 0; i < MODEL_STANDIN_REPLACEABLES; ++i)
    data->m_textures[i].m_replaceableId = i + 1;
  *data->m_materials.New() = ModelCreateMaterial(&data->m_textures[0], 0, nullptr, 0, 0, 1);
  model->m_data        = data;
  model->m_state       = CMODEL_LOADED;
  if (params) {
    model->m_createParams = *params;
    Names(params->sequenceNames, params->numSequences, &model->m_sequenceNames);
    Names(params->boneNames, params->numBones, &model->m_boneNames);
  }
  return static_cast<HMODEL>(HandleCreate(model));
}
