// ModelAppearance: how an instance looks without touching its file: geosets shown and hidden by
// selection group, the model's alpha and tint, and highlighting of selectable geosets.
#include "Model/ModelPrivate.h"

#include <cmath>

using NQuillan::CImVector;

namespace {

// Steps of the alpha byte are 1/255, about 0.0039, so this threshold only catches a factor that is
// in effect unchanged, never a real step.
constexpr float ALPHA_EPSILON = 9.536743e-07f;   // 2^-20

// Null means the instance has no data yet. Setters that have a registered mod then queue it,
// getters answer with a default, and highlighting does nothing.
CModelData* Loaded(HMODEL model) {
  void* data = nullptr;
  ModelGetData(model, &data);
  return static_cast<CModelData*>(data);
}

CModelShared* SharedOf(HMODEL model) {
  CModelShared* shared = ModelObject(model)->m_shared;
  YPARAMCHECK(shared, "shared");
  return shared;
}

// fn(colour record, shared geoset) in the appearance order: the file's geosets, then (complex)
// the geosets the instance owns.
template <class F>
void ForEachGeoset(HMODEL model, CModelData* data, F fn) {
  // Colour records run parallel to this order, so the instance's own geoset k uses record files +
  // k. With 3 file geosets and 2 owned ones, the owned ones use records 3 and 4. Both loops also
  // stop at numColors, so a shorter colour array ends the walk early.
  CModelShared*    shared = SharedOf(model);
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  uint32_t files = data->IsComplex() ? shared->m_geosets.Count() : std::min(v.numGeosets, shared->m_geosets.Count());
  for (uint32_t i = 0; i < files && i < v.numColors; ++i)
    fn(v, &v.colors[i], &shared->m_geosets[i]);
  if (!data->IsComplex())
    return;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t k = 0; k < complex->m_ownGeosets.Count() && files + k < v.numColors; ++k)
    fn(v, &v.colors[files + k], &complex->m_ownGeosets[k]);
}

// Must run before an instance writes to a material, so that the write stays with this instance.
// The slot's address is passed because the handle in it may be replaced; read the slot again
// afterwards rather than keeping an older handle.
HMATERIAL* OwnMaterial(const CModelRenderData& v, const CGeosetShared* g) {
  YPARAMCHECK(g->materialId < v.numMaterials && v.materials[g->materialId], "uniqueMtl");
  HMATERIAL* slot = &v.materials[g->materialId];
  ModelMaterialMakeUnique(slot);
  return slot;
}

// Both ends of the range are included, and low above high matches nothing. The group number comes
// from the shared geoset while the flag goes to the instance's entry at the same index. Geosets
// the instance owns are not visited.
void SetHidden(HMODEL model, CModelData* data, uint32_t low, uint32_t high, int hide) {
  CModelShared*    shared = SharedOf(model);
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  for (uint32_t i = 0; i < shared->m_geosets.Count() && i < v.numGeosets; ++i) {
    uint32_t group = shared->m_geosets[i].selectionGroup;
    if (group < low || group > high)
      continue;
    if (hide)
      v.geosets[i].m_flags |= GEOSET_HIDDEN;
    else
      v.geosets[i].m_flags &= ~GEOSET_HIDDEN;
  }
}

void ApplyAlpha(const CModelRenderData& v, CGeosetColor* c, const CGeosetShared* g, float factor) {
  // An unchanged factor leaves early, before the material is made unique.
  if (std::fabs(c->m_alphaFactor - factor) < ALPHA_EPSILON)
    return;
  c->m_alphaFactor = factor;
  // The static alpha is clamped to 0..1 and scales the factor: factor 1 with static alpha 0.5
  // gives 127.5, stored as 127. The cap just under 256 keeps the cast to a byte from wrapping.
  float still      = c->m_staticAlpha > 0.0f ? (c->m_staticAlpha < 1.0f ? c->m_staticAlpha : 1.0f) : 0.0f;
  float x          = factor * still * 255.0f;
  c->m_color.a     = (uint8_t)std::floor(x < 255.9999f ? x : 255.9999f);
  HMATERIAL* slot  = OwnMaterial(v, g);
  HMATERIAL  m     = *slot;
  YPARAMCHECK(m->m_shared, "sharedMtl");
  // Only a value strictly between 0 and 255 needs blending. Layers with a mode below 2 are then
  // raised to 2 and higher modes stay. At 0 or 255 each layer takes its mode back from the shared
  // material, which this function never writes.
  bool partial = c->m_color.a != 0 && c->m_color.a != 255;
  for (uint32_t i = 0; i < m->m_layers.Count() && i < m->m_shared->m_layers.Count(); ++i) {
    if (!partial)
      m->m_layers[i].m_blend = m->m_shared->m_layers[i].m_blend;
    else if (m->m_layers[i].m_blend < 2)
      m->m_layers[i].m_blend = 2;
  }
}

// The argument positions in these four adapters must match the order in which the setters below
// pass them to ModelQueueMod.
void ModVisible(HMODEL m, const CModelModArgs& a) { ModelSetGeosetVisible(m, (uint32_t)a.Int(0), a.Byte(1)); }
void ModRangeVisible(HMODEL m, const CModelModArgs& a) {
  ModelSetGeosetRangeVisible(m, (uint32_t)a.Int(0), (uint32_t)a.Int(1), a.Byte(2));
}
void ModAlpha(HMODEL m, const CModelModArgs& a) { ModelSetAlpha(m, a.Byte(0), a.Byte(1)); }
void ModColor(HMODEL m, const CModelModArgs& a) { ModelSetColor(m, a.Byte(0), a.Byte(1), a.Byte(2), a.Byte(3)); }

}  // namespace

// Each number must equal the one its setter passes to ModelQueueMod, or a queued change would
// reach the wrong adapter.
void ModelAppearanceRegisterMods() {
  ModelRegisterMod(11, ModVisible);
  ModelRegisterMod(12, ModRangeVisible);
  ModelRegisterMod(34, ModAlpha);
  ModelRegisterMod(35, ModColor);
}

// ---- visibility ------------------------------------------------------------------------------------
void ModelSetGeosetVisible(HMODEL model, uint32_t geosetId, int hide) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  if (!data) {
    // Reducing hide to 0 or 1 matters because the adapter reads it back as a byte: 256 would come
    // back as 0.
    ModelQueueMod(model, 11, (int32_t)geosetId, hide ? 1 : 0);
    return;
  }
  SetHidden(model, data, geosetId, geosetId, hide);
}

void ModelSetGeosetRangeVisible(HMODEL model, uint32_t lowestId, uint32_t highestId, int hide) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  if (!data) {
    ModelQueueMod(model, 12, (int32_t)lowestId, (int32_t)highestId, hide ? 1 : 0);
    return;
  }
  SetHidden(model, data, lowestId, highestId, hide);
}

// ---- alpha and tint -----------------------------------------------------------------------------------
void ModelSetAlpha(HMODEL model, uint8_t alpha, int recurse) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  if (!data) {
    ModelQueueMod(model, 34, (int)alpha, recurse ? 1 : 0);
    return;
  }
  float factor = (float)alpha * (1.0f / 255.0f);
  ForEachGeoset(model, data, [factor](const CModelRenderData& v, CGeosetColor* c, const CGeosetShared* g) {
    ApplyAlpha(v, c, g, factor);
  });
  // Each child goes through the full setter, so one that is not loaded queues the change for
  // itself. For an unloaded parent the recurse flag is queued too, and its children are reached
  // when the mod is applied.
  if (recurse)
    ModelForEachLinked(data, false, [alpha](HMODEL child) { ModelSetAlpha(child, alpha, 1); });
}

// Reports the factor of the first colour record, without the static alpha. A model that is not
// loaded reads as 255 even when an alpha change is queued.
uint8_t ModelGetAlpha(HMODEL model) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return 255;
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  if (!v.numColors)
    return 255;
  float x = v.colors[0].m_alphaFactor * 255.0f;
  return (uint8_t)std::floor(x > 0.0f ? (x < 255.0f ? x : 255.0f) : 0.0f);
}

void ModelSetColor(HMODEL model, uint8_t red, uint8_t green, uint8_t blue, int recurse) {
  YPARAMCHECK(model, "modelptr");
  CModelData* data = Loaded(model);
  if (!data) {
    ModelQueueMod(model, 35, (int)red, (int)green, (int)blue, recurse ? 1 : 0);
    return;
  }
  ForEachGeoset(model, data, [=](const CModelRenderData& v, CGeosetColor* c, const CGeosetShared* g) {
    OwnMaterial(v, g);
    c->m_tint.r = red, c->m_tint.g = green, c->m_tint.b = blue;
  });
  if (recurse)
    ModelForEachLinked(data, false, [=](HMODEL child) { ModelSetColor(child, red, green, blue, 1); });
}

// The three outputs are written unconditionally and must not be null. A model that is not loaded,
// or has no colour records, gives black.
void ModelGetColor(HMODEL model, uint8_t* red, uint8_t* green, uint8_t* blue) {
  YPARAMCHECK(model, "model");
  *red = *green = *blue = 0;
  CModelData* data = Loaded(model);
  if (!data)
    return;
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  if (!v.numColors)
    return;
  *red = v.colors[0].m_tint.r, *green = v.colors[0].m_tint.g, *blue = v.colors[0].m_tint.b;
}

// ---- highlighting ------------------------------------------------------------------------------------
void ModelHighlight(HMODEL model, uint8_t red, uint8_t green, uint8_t blue) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return;
  CModelShared*    shared = SharedOf(model);
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  for (uint32_t i = 0; i < shared->m_geosets.Count() && i < v.numColors; ++i) {
    CGeosetShared& g = shared->m_geosets[i];
    // Bit 1 marks a selectable geoset and bit 2 a highlighted one, so only 1 passes. A geoset
    // already highlighted keeps its colour, even if a new one is passed.
    if ((g.selectionFlags & 3) != 1)
      continue;
    g.selectionFlags |= 2;
    OwnMaterial(v, &g);
    v.colors[i].m_tint.r = red, v.colors[i].m_tint.g = green, v.colors[i].m_tint.b = blue;
  }
  ModelForEachLinked(data, false, [=](HMODEL child) { ModelHighlight(child, red, green, blue); });
}

// Undoes ModelHighlight for geosets with both bits set. The tint becomes white; an earlier
// ModelSetColor tint is not remembered.
void ModelUnhighlight(HMODEL model) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return;
  CModelShared*    shared = SharedOf(model);
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  for (uint32_t i = 0; i < shared->m_geosets.Count() && i < v.numColors; ++i) {
    CGeosetShared& g = shared->m_geosets[i];
    if ((g.selectionFlags & 3) != 3)
      continue;
    g.selectionFlags &= ~2u;
    OwnMaterial(v, &g);
    v.colors[i].m_tint.r = v.colors[i].m_tint.g = v.colors[i].m_tint.b = 255;
  }
  ModelForEachLinked(data, false, [](HMODEL child) { ModelUnhighlight(child); });
}

int ModelIsHighlighted(HMODEL model) {
  YPARAMCHECK(model, "model");
  CModelData* data = Loaded(model);
  if (!data)
    return 0;
  CModelShared* shared = SharedOf(model);
  for (uint32_t i = 0; i < shared->m_geosets.Count(); ++i)
    if ((shared->m_geosets[i].selectionFlags & 3) == 3)
      return 1;
  int found = 0;
  // The walk over linked models has no early exit here, so once a highlighted child is found the
  // later visits do nothing.
  ModelForEachLinked(data, false, [&found](HMODEL child) {
    if (!found)
      found = ModelIsHighlighted(child);
  });
  return found;
}
