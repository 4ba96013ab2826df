// Model files for the tests of the model runtime's users: a described model written as a binary
// file into a data directory, the background loads pumped until built, and the loaded model's
// own records read back (geosets shown, texture slots, attachments, the waiting parameters).
#pragma once

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "Model/Model.h"
#include "Model/ModelSections.h"
#include "Services/AsyncFileRead.h"
#include "YFile2.h"

#include "tools/mdlgen/MDLGen.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

// ---- writing ---------------------------------------------------------------------------------
// Writes the model as dir/name ('\' in the name separates folders, made as needed) and rescans
// the data tree. False when the model cannot be written.
inline bool ModelFileWrite(const std::string& dir, std::string name, const MDLGENDESC& desc) {
  MDLDATA* mdldata = new MDLDATA;
  MDLGenDescribed(desc, mdldata);
  CMDLBuffer out;
  CStatus    status;
  int        written = MDLFileWriteBinaryTo(mdldata, out, &status);
  delete mdldata;
  if (!written)
    return false;
  std::replace(name.begin(), name.end(), '\\', '/');
  for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
    mkdir((dir + "/" + name.substr(0, at)).c_str(), 0755);
  std::ofstream file(dir + "/" + name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.Data()), (std::streamsize)out.WritePos());
  file.close();
  YFileRescanBaseDir();
  return (bool)file;
}

// ---- loading -----------------------------------------------------------------------------------
// Runs the file reader's poll until no model waits for its read or about five seconds pass; the
// reader (AsyncFileReadInitialize) and the model module (ModelInitialize) must be started.
inline bool ModelFilesLoadAll() {
  for (int i = 0; i < 5000; ++i) {
    AsyncFileReadPoll(nullptr, nullptr);
    if (!AsyncFileReadIsBusy() && !ModelAsyncWaitingCount() && !ModelAsyncPendingCount())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// ---- the model's records -------------------------------------------------------------------------
// The instance data of a loaded complex model; null otherwise.
inline CModelComplex* ModelComplexData(HMODEL model) {
  CModelData* data = ModelDataOf(ModelObject(model));
  return data && data->IsComplex() ? static_cast<CModelComplex*>(data) : nullptr;
}

// The parameters a model was created with, kept while it waits for its background read; null
// once it has loaded (or for a copy).
inline const MODELCREATEPARAMS* ModelWaitingParams(HMODEL model) {
  CModel* m = ModelObject(model);
  return m->m_state == CMODEL_ASYNC_WAIT ? m->m_params : nullptr;
}

inline std::string ModelFileName(HMODEL model) {
  HMODELSHARED shared = nullptr;
  ModelGetShared(model, &shared);
  return shared ? ModelSharedGetName(shared) : "";
}

// The caller's sequence-name table the loaded model's animation plays by; empty without one.
inline std::vector<std::string> ModelSequenceNameTable(HMODEL model) {
  std::vector<std::string> names;
  CModelData* data = ModelDataOf(ModelObject(model));
  HANIM       anim = data ? data->m_anim : nullptr;
  if (!anim || anim->seqMapIndex >= anim->shared->seqOrder.Count())
    return names;
  const CSeqOrdering& order = anim->shared->seqOrder[anim->seqMapIndex];
  for (uint32_t i = 0; order.names && i < order.orderCount; ++i)
    names.push_back(order.names[i] ? order.names[i] : "");
  return names;
}

// The texture slots of a loaded model as replaceable id -> the texture it holds (empty when
// not loaded); a slot without a texture is left out.
inline std::map<uint32_t, CTexture*> ModelSlotTextures(HMODEL model) {
  std::map<uint32_t, CTexture*> out;
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data)
    return out;
  auto collect = [&out](const auto& textures) {
    for (uint32_t i = 0; i < textures.Count(); ++i)
      if (textures[i].m_texture && !out.count(textures[i].m_replaceableId))
        out[textures[i].m_replaceableId] = textures[i].m_texture;
  };
  if (data->IsComplex())
    collect(static_cast<CModelComplex*>(data)->m_textures);
  else
    collect(static_cast<CModelSimple*>(data)->m_textures);
  return out;
}

// The selection groups of the geosets not hidden, ascending.
inline std::vector<uint32_t> ModelVisibleGeosets(HMODEL model) {
  std::vector<uint32_t> ids;
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  if (!data)
    return ids;
  auto collect = [&](const auto& geosets) {
    for (uint32_t i = 0; i < geosets.Count() && i < m->m_shared->m_geosets.Count(); ++i)
      if (!(geosets[i].m_flags & GEOSET_HIDDEN))
        ids.push_back(m->m_shared->m_geosets[i].selectionGroup);
  };
  if (data->IsComplex())
    collect(static_cast<CModelComplex*>(data)->m_geosets);
  else
    collect(static_cast<CModelSimple*>(data)->m_geosets);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The colour of the first material; 0 when there is none.
inline NQuillan::CImVector ModelMaterialColor(HMODEL model) {
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data)
    return NQuillan::CImVector();
  if (data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(data);
    return c->m_materials.Count() ? c->m_materials[0]->m_color : NQuillan::CImVector();
  }
  CModelSimple* s = static_cast<CModelSimple*>(data);
  return s->m_materials.Count() ? s->m_materials[0]->m_color : NQuillan::CImVector();
}

// The models hanging at a loaded complex model's link points, by link id, each slot in the
// order attached.
struct ModelChild {
  HMODEL   child;
  uint32_t linkPoint;   // the attachment id of the file
  float    scale;
};
inline std::vector<ModelChild> ModelChildren(HMODEL model) {
  std::vector<ModelChild> out;
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  if (!data || !data->IsComplex())
    return out;
  CModelComplex*                complex = static_cast<CModelComplex*>(data);
  const TYFixedArray<int32_t>&  links   = m->m_shared->m_linkPoints;
  for (uint32_t id = 0; id < links.Count(); ++id) {
    if (links[id] < 0 || (uint32_t)links[id] >= complex->m_attachments.Count())
      continue;
    LINKLIST& list = complex->m_attachments[(uint32_t)links[id]];
    for (LINKUNIQUE* link = list.Head(); link; link = list.Next(link))
      out.push_back({link->m_model, id, link->m_scale});
  }
  return out;
}

// The children at one link id.
inline std::vector<ModelChild> ModelChildrenAt(HMODEL model, uint32_t linkPoint) {
  std::vector<ModelChild> out;
  for (const ModelChild& c : ModelChildren(model))
    if (c.linkPoint == linkPoint)
      out.push_back(c);
  return out;
}

// True for the unit cube that stands for a model file that could not be loaded: a loaded
// one-geoset model whose collision box is (-0.5, -0.5, 0)-(0.5, 0.5, 1).
inline bool ModelIsPlaceholder(HMODEL model) {
  CModel* m = ModelObject(model);
  if (!ModelDataOf(m) || m->m_shared->m_geosets.Count() != 1)
    return false;
  NQuillan::CAaBox box;
  ModelGetCollisionBounds(model, &box);
  return box.min.x == -0.5f && box.min.y == -0.5f && box.min.z == 0.0f && box.max.x == 0.5f &&
         box.max.y == 0.5f && box.max.z == 1.0f;
}
