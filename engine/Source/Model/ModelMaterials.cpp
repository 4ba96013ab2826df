// ModelMaterials: run-time changes to an instance's materials and textures: the material colour,
// blend modes, layer flags and visibility, and textures replaced by replaceable id. Copies of an
// instance share their materials; every change first gives the instance its own copy of the
// material it touches, so that it never reaches the other holders.
#include "Model/ModelPrivate.h"

#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"

namespace {

// The pointer starts as null, so a model for which ModelGetData stores nothing counts as not
// loaded. Each caller must test for that: some queue the change for replay after loading, others
// drop it or answer 0.
CModelData* Loaded(HMODEL model) {
  void* data = nullptr;
  ModelGetData(model, &data);
  return static_cast<CModelData*>(data);
}

// Callers write through the arrays of this view, replacing material handles and textures in place,
// so the view must refer to the instance's own storage. It is fetched anew for each operation and
// not kept.
CModelRenderData ViewOf(CModelData* data) {
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  return v;
}

// Every material of the instance, made unique first.
template <class F>
void ForEachOwnMaterial(CModelData* data, F fn) {
  CModelRenderData v = ViewOf(data);
  for (uint32_t m = 0; m < v.numMaterials; ++m) {
    YPARAMCHECK(v.materials[m], "uniqueMtl");
    // The slot's address is passed because the handle in it may be replaced. The callback must
    // therefore get the handle read again from the slot afterwards, never one saved before this
    // call.
    ModelMaterialMakeUnique(&v.materials[m]);
    fn(v.materials[m]);
  }
}

// Layer flags by the bits of a caller's mask.
constexpr struct {
  uint32_t mask;
  uint32_t flag;
} s_layerFlags[] = {
    {0x01, TEXLAYER_UNSHADED},    {0x10, TEXLAYER_TWOSIDED},     {0x20, TEXLAYER_UNFOGGED},
    {0x40, TEXLAYER_NODEPTHTEST}, {0x80, TEXLAYER_NODEPTHWRITE},
};

// Translates mask bits to layer flags through the table; for example 0x21 gives TEXLAYER_UNSHADED
// | TEXLAYER_UNFOGGED. Bits without a table entry, such as 0x02, are ignored.
uint32_t LayerFlagsOf(uint32_t mask) {
  uint32_t flags = 0;
  for (const auto& f : s_layerFlags)
    if (mask & f.mask)
      flags |= f.flag;
  return flags;
}

// Several slots may carry the same id, so the scan goes on after a match and returns how many
// slots were changed.
uint32_t ReplaceSlots(CModelData* data, uint32_t id, CTexture* texture) {
  CModelRenderData v        = ViewOf(data);
  uint32_t         replaced = 0;
  for (uint32_t i = 0; i < v.numTextures; ++i)
    if (v.textures[i].m_replaceableId == id) {
      v.textures[i].SetTexture(texture);
      ++replaced;
    }
  return replaced;
}

// These handlers replay queued changes through the public setters. The argument positions they
// read must match the order in which each setter passes its values to ModelQueueMod.
void ModLayerMode(HMODEL m, const CModelModArgs& a) { ModelSetLayerMode(m, a.Byte(0)); }
void ModReplaceTexture(HMODEL m, const CModelModArgs& a) {
  ModelReplaceTexture(m, (uint32_t)a.Int(0), static_cast<CTexture*>(a.Handle(1)), a.Byte(2));
}
void ModMaterialColor(HMODEL m, const CModelModArgs& a) { ModelSetMaterialColor(m, *a.Color(0), a.Byte(1)); }

}  // namespace

// The numbers must equal those given to ModelQueueMod by the setters below, or a queued change
// would be replayed by the wrong handler.
void ModelMaterialsRegisterMods() {
  ModelRegisterMod(6, ModLayerMode);
  ModelRegisterMod(20, ModReplaceTexture);
  ModelRegisterMod(21, ModMaterialColor);
}

// ---- copy on write -------------------------------------------------------------------------------------
int ModelMaterialIsUnique(HMATERIAL material) {
  YPARAMCHECK(material, "uniqueMtl");
  return material->m_refcount == 1;
}

// The copy holds its own reference to the same shared material through a duplicated handle, while
// layers and colour, the parts that the setters change, are assigned across.
HMATERIAL ModelMaterialCopy(HMATERIAL source) {
  YPARAMCHECK(source, "source");
  CModelMaterial* copy = new CModelMaterial;
  if (!copy)
    return nullptr;
  copy->m_shared = source->m_shared ? static_cast<HMATERIALSHARED>(HandleDuplicate(source->m_shared)) : nullptr;
  copy->m_layers = source->m_layers;
  copy->m_color  = source->m_color;
  return static_cast<HMATERIAL>(HandleCreate(copy));
}

void ModelMaterialMakeUnique(HMATERIAL* slot) {
  if (ModelMaterialIsUnique(*slot))
    return;
  HMATERIAL copy = ModelMaterialCopy(*slot);
  if (!copy)
    return;
  // Gives up only this instance's reference. The count was not 1, so with three holders, for
  // example, the old material lives on with two. The copy has to be made before this, while the
  // source is certainly still held.
  HandleClose(*slot);
  *slot = copy;
}

// ---- colour and textures ---------------------------------------------------------------------------------
void ModelSetMaterialColor(HMODEL model, NQuillan::CImVector color, int recurse) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  if (!data) {
    ModelQueueMod(model, 21, color.Packed(), recurse ? 1 : 0);
    return;
  }
  ForEachOwnMaterial(data, [color](HMATERIAL m) { m->m_color = color; });
  // Going through the public setter lets a linked model that is still loading queue the colour for
  // itself.
  if (recurse)
    ModelForEachLinked(data, false, [color](HMODEL child) { ModelSetMaterialColor(child, color, 1); });
}

// Returns nonzero when something was replaced, or when the change was merely queued because the
// model is not loaded yet.
int ModelReplaceTexture(HMODEL model, uint32_t replaceableId, CTexture* texture, int recurse) {
  YPARAMCHECK(model, "modelptr");
  YPARAMCHECK(replaceableId != 0, "replaceableId != 0");
  CModelData* data = Loaded(model);
  if (!data) {
    ModelQueueMod(model, 20, (int32_t)replaceableId, static_cast<HOBJECT>(texture), recurse ? 1 : 0);
    return 1;
  }
  uint32_t replaced = ReplaceSlots(data, replaceableId, texture);
  // The cast below is valid only for a complex instance. Others finish with their texture slots,
  // and recurse has no effect on them.
  if (!data->IsComplex())
    return replaced > 0;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < complex->m_ribbons.Count(); ++i) {
    if (!complex->m_ribbons[i])
      continue;
    YPARAMCHECK(texture, "texture");
    replaced += complex->m_ribbons[i]->ReplaceTexture((int32_t)replaceableId, texture);
  }
  for (uint32_t i = 0; i < complex->m_emitters.Count(); ++i)
    if (CParticleEmitter2* emitter = complex->m_emitters[i])
      if (emitter->GetReplaceableId() == (int32_t)replaceableId)
        emitter->SetTexture(texture);
  if (recurse)
    ModelForEachLinked(data, false, [&](HMODEL child) {
      // A linked model adds one however many slots it changed, since only zero or nonzero matters
      // in the result.
      if (ModelReplaceTexture(child, replaceableId, texture, 1))
        ++replaced;
    });
  return replaced > 0;
}

uint32_t ModelGetNumTextures(HMODEL model) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  return data ? ViewOf(data).numTextures : 0;
}

uint32_t ModelGetTextureReplaceableId(HMODEL model, uint32_t slot) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return 0;
  CModelRenderData v = ViewOf(data);
  YPARAMCHECK(slot < v.numTextures,
              data->IsComplex() ? "textureId < complex->m_textures.Count()" : "textureId < simple->m_textures.Count()");
  return v.textures[slot].m_replaceableId;
}

// ---- blend modes, flags, visibility ----------------------------------------------------------------------
void ModelSetLayerMode(HMODEL model, int on) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  if (!data) {
    ModelQueueMod(model, 6, on ? 1 : 0);
    return;
  }
  ForEachOwnMaterial(data, [on](HMATERIAL m) {
    YPARAMCHECK(m->m_shared, "materialShared");
    // The shared blend decides which layers to switch. Testing the instance's own value would fail
    // after switching off, as the 2 is by then a 1 and could not be found again. With shared
    // blends 0, 2, 2, off writes 1 to the last two and on writes 2 back; the first is left alone.
    for (uint32_t i = 0; i < m->m_layers.Count() && i < m->m_shared->m_layers.Count(); ++i)
      if (m->m_shared->m_layers[i].m_blend == 2)
        m->m_layers[i].m_blend = on ? 2 : 1;
  });
}

// Nothing is queued here: a call made before the model has loaded is lost.
void ModelShowMaterialLayer(HMODEL model, uint32_t material, uint32_t layer, int show) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return;
  CModelRenderData v = ViewOf(data);
  YPARAMCHECK(material < v.numMaterials, "materialIndex < unique->m_materials.Count()");
  YPARAMCHECK(v.materials[material], "uniqueMtl");
  YPARAMCHECK(layer < v.materials[material]->m_layers.Count(), "layerIndex < uniqueMtl->layers.Count()");
  ModelMaterialMakeUnique(&v.materials[material]);
  // Showing always writes full alpha, so a partial value from before hiding is not brought back.
  v.materials[material]->m_layers[layer].m_alpha = show ? 255 : 0;
}

void ModelSetBlendMode(HMODEL model, uint32_t mode, int recurse) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return;
  ForEachOwnMaterial(data, [mode](HMATERIAL m) {
    for (uint32_t i = 0; i < m->m_layers.Count(); ++i)
      m->m_layers[i].m_blend = mode;
  });
  if (recurse)
    ModelForEachLinked(data, false, [mode](HMODEL child) { ModelSetBlendMode(child, mode, 1); });
}

// Undoes ModelSetBlendMode and ModelSetLayerMode by copying from the shared layers, which the
// setters here never write.
void ModelRestoreBlendModes(HMODEL model, int recurse) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return;
  ForEachOwnMaterial(data, [](HMATERIAL m) {
    YPARAMCHECK(m->m_shared, "sharedMtl");
    for (uint32_t i = 0; i < m->m_layers.Count() && i < m->m_shared->m_layers.Count(); ++i)
      m->m_layers[i].m_blend = m->m_shared->m_layers[i].m_blend;
  });
  if (recurse)
    ModelForEachLinked(data, false, [](HMODEL child) { ModelRestoreBlendModes(child, 1); });
}

void ModelSetLayerFlags(HMODEL model, uint32_t setMask, uint32_t clearMask, int recurse) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return;
  uint32_t set = LayerFlagsOf(setMask & 0xFF), clear = LayerFlagsOf(clearMask & 0xFF);
  ForEachOwnMaterial(data, [=](HMATERIAL m) {
    // Clearing comes after setting, so a bit in both masks ends up cleared: set 0x11 with clear
    // 0x01 leaves the layer two-sided but not unshaded.
    for (uint32_t i = 0; i < m->m_layers.Count(); ++i)
      m->m_layers[i].m_flags = (m->m_layers[i].m_flags | set) & ~clear;
  });
  if (!recurse || !data->IsComplex())
    return;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < complex->m_emitters.Count(); ++i)
    if (CParticleEmitter2* e = complex->m_emitters[i]) {
      // Only the 0x01 and 0x20 bits are passed on to emitters and ribbons. Set runs before clear
      // here too, so clear wins as it does for layers.
      if (setMask & 0x01) e->SetUnshaded(1);
      if (setMask & 0x20) e->SetUnfogged(1);
      if (clearMask & 0x01) e->SetUnshaded(0);
      if (clearMask & 0x20) e->SetUnfogged(0);
    }
  for (uint32_t i = 0; i < complex->m_ribbons.Count(); ++i)
    if (CRibbonEmitter* r = complex->m_ribbons[i]) {
      // The ribbon calls have the opposite sense: setting the unshaded bit turns lighting off, and
      // setting the unfogged bit turns fog off.
      if (setMask & 0x01) r->SetLayerLighting(0);
      if (setMask & 0x20) r->SetLayerFog(0);
      if (clearMask & 0x01) r->SetLayerLighting(1);
      if (clearMask & 0x20) r->SetLayerFog(1);
    }
  ModelForEachLinked(data, false, [=](HMODEL child) { ModelSetLayerFlags(child, setMask, clearMask, 1); });
}
