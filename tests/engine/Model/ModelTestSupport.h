// Helpers of the model runtime's tests: a pending model that drives the real state transition
// and replay, a small custom quad, and a scoped device with textures.
#pragma once

#include "Model/ModelPrivate.h"
#include "gx/Test/CGxDeviceTest.h"
#include "YMem.h"

#include <cstdint>

// A model that waits as a background load does: its shared data with the name, no instance data.
inline HMODEL PendingModelCreate(const char* name) {
  CModel* model   = new CModel;
  model->m_shared = ModelSharedCreate(name);
  model->m_state  = CMODEL_ASYNC_WAIT;
  return HandleCreate(model);
}

// Its load completes: instance data of either form, state loaded, the queued items replayed.
inline void PendingModelFinish(HMODEL handle, bool complex = false) {
  CModel* model  = ModelObject(handle);
  model->m_data  = complex ? static_cast<CModelData*>(new CModelComplex) : new CModelSimple;
  model->m_state = CMODEL_LOADED;
  ModelReplayMods(handle);
}

inline CModelData* DataOf(HMODEL model) { return ModelDataOf(ModelObject(model)); }
inline CModelSimple*  SimpleOf(HMODEL model)  { return static_cast<CModelSimple*>(DataOf(model)); }
inline CModelComplex* ComplexOf(HMODEL model) { return static_cast<CModelComplex*>(DataOf(model)); }

// A unit quad in the xy plane: 4 vertices, two triangles.
struct CQuad {
  NQuillan::C3Vector positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  NQuillan::C3Vector normals[4]   = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  NQuillan::C2Vector uvs[4]       = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uint16_t           indices[6]   = {0, 1, 2, 0, 2, 3};

  HMODEL Create(CTexture* texture, uint32_t blend = 0, uint32_t flags = 0,
                NQuillan::CImVector color = NQuillan::CImVector(0xFFFFFFFFu), const char* name = nullptr) {
    return ModelCreateCustom(name, 4, positions, normals, uvs, 3, indices, 6, texture, blend, flags, color, 0);
  }
  int AddTo(HMODEL model, CTexture* texture, uint32_t blend = 0) {
    return ModelAddCustomMesh(model, 4, positions, normals, uvs, 3, indices, 6, texture, blend, 0,
                              NQuillan::CImVector(0xFF808080u), 7);
  }
};

// A complex instance built from a custom model's simple one, as a loader would hand it over.
inline HMODEL ComplexFrom(HMODEL simple) {
  CModel* model   = new CModel;
  model->m_shared = static_cast<HMODELSHARED>(HandleDuplicate(ModelObject(simple)->m_shared));
  model->m_data   = new CModelComplex(*SimpleOf(simple));
  model->m_state  = CMODEL_LOADED;
  return HandleCreate(model);
}

// Links child into an attachment slot of a complex instance (a reference on the child).
inline void AttachModel(CModelComplex* to, uint32_t slot, HMODEL child) {
  if (to->m_attachments.Count() <= slot) {
    to->m_attachments.SetCount(slot + 1);
    to->m_attachStatus.SetCount(slot + 1);
  }
  LINKUNIQUE* link = static_cast<LINKUNIQUE*>(YMemAlloc(sizeof(LINKUNIQUE), "LINKUNIQUE", YERR_KIND_TYPE, YMEM_ZEROFILL));
  new (link) LINKUNIQUE{};
  link->m_model = HandleDuplicate(child);
  link->m_scale = 1.0f;
  to->m_attachments[slot].Link(link, STPL_LINK_BEFORE);
}

// A loaded instance of either form playing `anim` (the model takes over one reference), with
// `slots` empty attachment slots when complex and link ids 0.. mapped to them.
inline HMODEL AnimatedModelCreate(HANIM anim, bool complex, uint32_t slots = 0, const char* name = "Anim.mdx") {
  CModel* model   = new CModel;
  model->m_shared = ModelSharedCreate(name);
  CModelData* data;
  if (complex) {
    CModelComplex* c = new CModelComplex;
    c->m_attachments.SetCount(slots);
    c->m_attachStatus.SetCount(slots);
    for (uint32_t i = 0; i < slots; ++i)
      c->m_attachStatus[i] = 0;
    model->m_shared->m_linkPoints.SetCount(slots);
    for (uint32_t i = 0; i < slots; ++i)
      model->m_shared->m_linkPoints[i] = (int32_t)i;
    data = c;
  } else {
    data = new CModelSimple;
  }
  if (anim) {
    HandleCreate(anim);
    data->m_anim = anim;
  }
  model->m_data  = data;
  model->m_state = CMODEL_LOADED;
  return HandleCreate(model);
}

// Hangs `child` (a new reference) at the end of a slot's list, as an attach does.
inline void LinkChild(HMODEL parent, uint32_t slot, HMODEL child, float scale = 1.0f) {
  LINKUNIQUE* link = static_cast<LINKUNIQUE*>(YMemAlloc(sizeof(LINKUNIQUE), "LINKUNIQUE", YERR_KIND_TYPE, YMEM_ZEROFILL));
  new (link) LINKUNIQUE{};
  ComplexOf(parent)->m_attachments[slot].Link(link, STPL_LINK_BEFORE);
  link->m_model = HandleDuplicate(child);
  link->m_scale = scale;
}
