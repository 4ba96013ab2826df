// ModelMatrices: what placing an instance computes for one frame: its world matrix and scaled
// bit, the bone, texture and group matrices, the layer alphas and animated textures, hit-test
// shape matrices, the emitters of an instance without animation, and, recursively, the placement
// of its attached models. Scratch space comes from three module-wide pools used as stacks.
#include "Model/ModelPrivate.h"

#include "Anim/AnimData.h"
#include "Base/Activity.h"
#include "Services/EmitterAnim.h"
#include "Services/MatrixStack.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

namespace {

// Placement is recursive and runs through the top of the matrix stack. ModelSetWorldTransform
// loads an instance's world matrix there, and ModelCalcMatrices hands over to CalcComplex or
// CalcSimple, which let the animation fill scratch entries and then build the geosets' group
// matrices. CalcComplex goes on to ModelPlaceAttached for its attached models, which loads a slot
// matrix and enters ModelCalcMatrices again. Scratch must be released in reverse order of
// allocation, and pointers into it must be fetched again after a nested allocation. The alpha pool
// has one user at a time, so alphas go back to the layers before a child is placed.
constexpr float SCALE_EPSILON = 9.536743e-07f;   // 2^-20

// A stack of entries that grows and never shrinks. Growth rounds the capacity up to a multiple of
// the granularity G once a request has reached G, and to the highest power of two not above the
// request before that. Entries are addressed by index: a nested allocation may move them.
template <class T, uint32_t G>
class CScratchPool {
public:
  // Hands out an index, not a pointer, and clears nothing: entries within the old capacity keep
  // what their last user left. A caller that needs a starting value writes it itself, as Evaluate
  // does with -1.
  uint32_t Alloc(uint32_t n) {
    uint32_t start = m_inUse;
    Reserve(start + n);
    m_inUse = start + n;
    return start;
  }
  void     Release(uint32_t n, const char* check) {
    YPARAMCHECK(m_inUse >= n, check);
    m_inUse -= n;
  }
  void     Reserve(uint32_t need) {
    if (need <= m_entries.Count())
      return;
    // With G = 8, a request for 3 uses step 2 and gives 4 entries, 5 uses step 4 and gives 8, and
    // 9 uses step 8 and gives 16. A request for 0 has already returned above.
    if (need >= G)
      m_reachedStep = true;
    uint32_t step = m_reachedStep ? G : HighestPowerOfTwo(need);
    m_entries.SetCount((need + step - 1) / step * step);
  }
  T*       At(uint32_t index)   { return m_entries.Data() + index; }
  uint32_t InUse() const        { return m_inUse; }
  uint32_t Capacity() const     { return m_entries.Count(); }
  void     Reset()              { m_inUse = 0; }

private:
  static uint32_t HighestPowerOfTwo(uint32_t n) {
    uint32_t p = 1;
    // Comparing with n / 2 means p * 2 never exceeds n, so the doubling cannot overflow. For n =
    // 5, p goes 1, 2, 4 and stops.
    while (p <= n / 2)
      p *= 2;
    return p;
  }
  TYFixedArray<T> m_entries;
  uint32_t        m_inUse       = 0;
  bool            m_reachedStep = false;
};

CScratchPool<C34Matrix, 8> s_trans;    // new entries are the identity
CScratchPool<int32_t, 64>  s_layers;
CScratchPool<uint8_t, 256> s_alpha;    // one frame's worth, not nested

// The layer at a position counted over every layer of every material.
CTexLayer* LayerAt(const CModelRenderData& v, uint32_t index) {
  // Null materials take up no positions, and CountLayers, GatherAlphas and ScatterAlphas skip them
  // as well. The four walks must keep the same order, or an animated layer would write to the
  // wrong material.
  for (uint32_t m = 0; m < v.numMaterials; ++m) {
    HMATERIAL material = v.materials[m];
    if (!material)
      continue;
    // With layer counts 2 and 3, index 3 fails here for the first material, becomes 1, and finds
    // the second layer of the second material. The subtraction below cannot wrap, because it runs
    // only when index is at least the count.
    if (index < material->m_layers.Count())
      return &material->m_layers[index];
    index -= material->m_layers.Count();
  }
  return nullptr;
}

uint32_t CountLayers(const CModelRenderData& v) {
  uint32_t n = 0;
  for (uint32_t m = 0; m < v.numMaterials; ++m)
    if (v.materials[m])
      n += v.materials[m]->m_layers.Count();
  return n;
}

// The caller must have reserved CountLayers(v) bytes; nothing is checked here.
void GatherAlphas(const CModelRenderData& v, uint8_t* alphas) {
  for (uint32_t m = 0; m < v.numMaterials; ++m)
    if (HMATERIAL material = v.materials[m])
      for (uint32_t l = 0; l < material->m_layers.Count(); ++l)
        *alphas++ = material->m_layers[l].m_alpha;
}

void ScatterAlphas(const CModelRenderData& v, const uint8_t* alphas) {
  for (uint32_t m = 0; m < v.numMaterials; ++m)
    if (HMATERIAL material = v.materials[m])
      for (uint32_t l = 0; l < material->m_layers.Count(); ++l)
        material->m_layers[l].m_alpha = *alphas++;
}

// The animation writes its i-th animated layer to slot count - 1 - i; each animated layer names
// its position over all layers. Ids beyond the texture slots are ignored.
void ApplyTextureIds(const CModelRenderData& v, HANIM anim, const int32_t* ids, uint32_t numIds) {
  const CAnimShared* shared = anim->shared;
  uint32_t count = shared->texLayers.Count();
  for (uint32_t i = 0; i < count && i < numIds; ++i) {
    // With three animated layers, i = 0 reads ids[2] and i = 2 reads ids[0]. Evaluate allocates at
    // least count slots, so the mirrored index stays in range. A slot still holding the initial -1
    // is skipped below and its layer keeps its texture.
    int32_t id = ids[count - 1 - i];
    if (id < 0 || (uint32_t)id >= v.numTextures)
      continue;
    CTexLayer* layer = LayerAt(v, shared->texLayers.Data()[i].layerIndex);
    if (!layer)
      continue;
    int32_t now = layer->m_slot[0].texIndex;
    CTexture* current = now >= 0 && (uint32_t)now < v.numTextures ? v.textures[now].m_texture : nullptr;
    // Textures are compared, not indices: if two slots hold the same texture, the layer keeps the
    // index it has.
    if (v.textures[id].m_texture != current)
      layer->m_slot[0].texIndex = id;
  }
}

// Geoset numbers run over the file's geosets first and then over those the instance owns. With 4
// file geosets, i = 5 is owned geoset 1. Simple data owns none, so a number past the file's list
// gives null.
const CGeosetShared* GeosetSharedOf(CModelData* data, CModelShared* shared, uint32_t i) {
  if (i < shared->m_geosets.Count())
    return &shared->m_geosets[i];
  if (!data->IsComplex())
    return nullptr;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  uint32_t       own     = i - shared->m_geosets.Count();
  return own < complex->m_ownGeosets.Count() ? &complex->m_ownGeosets[own] : nullptr;
}

// Every bone of the group weighs the same, so four bones are summed and scaled by 0.25. A bone
// index outside the node list stands for the stack top, the instance's own placement. c must be at
// least 1, since bone 0 is read in every case.
void AverageInto(C34Matrix* out, const C34Matrix* bones, uint32_t numBones, const uint32_t* indices, uint32_t c) {
  auto bone = [&](uint32_t k) -> const C34Matrix& {
    return indices[k] < numBones ? bones[indices[k]] : MatrixStackTop();
  };
  switch (c) {
    case 1: *out = bone(0); return;
    case 2: *out = (bone(0) + bone(1)) * 0.5f; return;
    case 3: *out = (bone(0) + bone(1) + bone(2)) * 0.3333333f; return;
    default: {
      C34Matrix sum = bone(0);
      for (uint32_t k = 1; k < c; ++k)
        sum += bone(k);
      *out = sum * (1.0f / (float)c);
      return;
    }
  }
}

// One matrix per matrix group of a visible geoset, the mean of the group's bone matrices.
void GroupMatrices(const CModelRenderData& v, CGeoset* geoset, const CGeosetShared* g, const C34Matrix* bones,
                   uint32_t numBones) {
  if (geoset->m_flags & GEOSET_HIDDEN)
    return;
  // The frame points at these same colours, so this test has to come after AnimCalcMatrices to see
  // the current frame's alpha. A colour index out of range counts as visible. A skipped geoset
  // allocates nothing and keeps its old m_matrices handle.
  if (g->colorIndex < v.numColors && v.colors[g->colorIndex].m_color.a == 0)
    return;
  uint32_t groups = g->groupMatrixCounts.Count();
  if (!groups) {   // caller geometry without skinning follows the instance
    geoset->m_matrices = ModelMatricesAlloc(1);
    if (C34Matrix* out = ModelMatricesGet(geoset->m_matrices))
      *out = MatrixStackTop();
    return;
  }
  geoset->m_matrices = ModelMatricesAlloc(groups);
  C34Matrix* out     = ModelMatricesGet(geoset->m_matrices);
  uint32_t   at      = 0;
  for (uint32_t k = 0; out && k < groups; ++k) {
    uint32_t c = g->groupMatrixCounts[k];
    YPARAMCHECK(c, "mtxCount > 0");
    if (at + c > g->matrices.Count()) {   // a short index list: bind pose for the rest
      out[k] = MatrixStackTop();
      continue;
    }
    AverageInto(&out[k], bones, numBones, g->matrices.Data() + at, c);
    at += c;
  }
}

// Without animation every visible geoset takes the stack top for each of its groups.
void BindPoseMatrices(const CModelRenderData& v, CModelData* data, CModelShared* shared) {
  for (uint32_t i = 0; i < v.numGeosets; ++i) {
    CGeoset* geoset = &v.geosets[i];
    if (geoset->m_flags & GEOSET_HIDDEN)
      continue;
    const CGeosetShared* g = GeosetSharedOf(data, shared, i);
    // A geoset without shared data, or with no groups, still gets one matrix.
    uint32_t groups = g && g->groupMatrixCounts.Count() ? g->groupMatrixCounts.Count() : 1;
    geoset->m_matrices = ModelMatricesAlloc(groups);
    if (C34Matrix* out = ModelMatricesGet(geoset->m_matrices))
      for (uint32_t k = 0; k < groups; ++k)
        out[k] = MatrixStackTop();
  }
}

void StillEmitters(CModelComplex* complex, CModelShared* shared, const C3Vector* reference) {
  for (uint32_t i = 0; i < complex->m_hitTestXforms.Count(); ++i)
    complex->m_hitTestXforms[i] = MatrixStackTop();
  float dt = (float)AnimGetFrameTime() * 0.001f;
  C3Vector origin(0.0f);
  // The reference may be null here, and the zero vector then takes its place.
  const C3Vector& ref = reference ? *reference : origin;
  for (uint32_t i = 0; i < complex->m_emitters.Count(); ++i) {
    CParticleEmitter2* emitter = complex->m_emitters[i];
    if (!emitter)
      continue;
    // Each emitter starts from a fresh copy of the world matrix, because Translate changes it and
    // the offsets would otherwise add up from one emitter to the next. An emitter without a pivot
    // entry gets ~0u, fails the range test and stays at the instance's origin.
    C34Matrix m = complex->m_world;
    uint32_t  object = i < shared->m_emitterPivots.Count() ? shared->m_emitterPivots[i] : ~0u;
    if (object < shared->m_pivots.Count())
      m.Translate(shared->m_pivots[object]);
    ModelUpdateParticleEmitter(emitter, dt, m, ref);
  }
  for (uint32_t i = 0; i < complex->m_ribbons.Count(); ++i)
    if (CRibbonEmitter* ribbon = complex->m_ribbons[i]) {
      ribbon->SetVisible(1);
      ribbon->Update(dt, 0);
    }
}

// Node matrices, texture matrices, colours, layer alphas and texture ids through the animation.
void Evaluate(const CModelRenderData& v, CModelData* data, CModelShared* shared, CAnimRenderData* frame,
              uint32_t* transStart, uint32_t* numTrans, uint32_t* layerStart, uint32_t* numLayers) {
  // This only allocates scratch and fills the common part of the frame. The caller adds its own
  // fields, runs AnimCalcMatrices, and then calls Finish and Release with the counts returned
  // here.
  uint32_t layers = CountLayers(v);
  uint32_t slots  = std::max(layers, data->m_anim->shared->texLayers.Count());
  s_alpha.Reserve(layers);
  // The alphas start from the layers' present values, so a layer the animation does not write gets
  // its own alpha back in Release.
  GatherAlphas(v, s_alpha.At(0));
  // Bone matrices come first and hit-test nodes last; CalcComplex relies on this order to find the
  // hit-test matrices.
  uint32_t nodes = shared->m_numBoneMatrices + shared->m_hitTests.Count();
  *numTrans      = nodes;
  *transStart    = s_trans.Alloc(nodes);
  *numLayers     = slots;
  *layerStart    = s_layers.Alloc(slots);
  for (uint32_t i = 0; i < slots; ++i)
    *s_layers.At(*layerStart + i) = -1;
  data->m_texMatrices = ModelMatricesAlloc(shared->m_numTexAnims);
  // Taken after Alloc, which may have moved the entries.
  frame->boneMtx            = s_trans.At(*transStart);
  frame->numBones           = nodes;
  frame->textureMtx         = ModelMatricesGet(data->m_texMatrices);
  frame->numTexBones        = frame->textureMtx ? shared->m_numTexAnims : 0;
  frame->positions          = &shared->m_pivots;
  frame->geosetColors       = v.colors;
  frame->numGeosetColors    = v.numColors;
  frame->layerAlphas        = s_alpha.At(0);
  frame->numLayerAlphas     = layers;
  frame->layerTextureIds    = reinterpret_cast<uint32_t*>(s_layers.At(*layerStart));
  frame->numLayerTextureIds = slots;
}

void Finish(const CModelRenderData& v, CModelData* data, uint32_t layerStart, uint32_t numLayers) {
  ApplyTextureIds(v, data->m_anim, s_layers.At(layerStart), numLayers);
}

// The counts must be those Evaluate returned. The alphas have to be written back before another
// instance is evaluated, since its GatherAlphas starts at entry 0 again.
void Release(const CModelRenderData& v, uint32_t numTrans, uint32_t numLayers) {
  s_layers.Release(numLayers, "s_layersInUse >= numLayers");
  s_trans.Release(numTrans, "s_transInUse >= numAttached");
  ScatterAlphas(v, s_alpha.At(0));
}

void AllGroupMatrices(const CModelRenderData& v, CModelData* data, CModelShared* shared, uint32_t transStart,
                      uint32_t numTrans) {
  for (uint32_t i = 0; i < v.numGeosets; ++i) {
    const CGeosetShared* g = GeosetSharedOf(data, shared, i);
    if (g)
      GroupMatrices(v, &v.geosets[i], g, s_trans.At(transStart), numTrans);
  }
}

// An instance whose animation moves nothing is placed as one without an animation.
bool Animates(HANIM anim) { return anim && anim->shared && !(anim->shared->flags & ANIMDATA_NOTHING_ANIMATED); }

void CalcComplex(const CModelRenderData& v, CModelComplex* complex, CModelShared* shared, const C3Vector* reference,
                 const C3Vector* direction) {
  uint32_t slots      = complex->m_attachments.Count();
  // The slot matrices are allocated before the nodes so that they lie below them. The nodes can
  // then be released while the slots stay in use until the attached models are placed.
  uint32_t slotsStart = s_trans.Alloc(slots);
  if (Animates(complex->m_anim)) {
    CAnimRenderData frame;
    uint32_t transStart, numTrans, layerStart, numLayers;
    Evaluate(v, complex, shared, &frame, &transStart, &numTrans, &layerStart, &numLayers);
    frame.lights       = &complex->m_lights;
    frame.emitters2    = &complex->m_emitters;
    frame.ribbons      = &complex->m_ribbons;
    // Fetched only now because the allocation inside Evaluate may have moved the slot entries.
    frame.attachMtx    = slots ? s_trans.At(slotsStart) : nullptr;
    frame.numAttached  = slots;
    frame.worldOffset  = reference;
    frame.cameraVector = direction;
    AnimCalcMatrices(complex->m_anim, &frame);
    for (uint32_t i = 0; i < complex->m_attachStatus.Count(); ++i)
      complex->m_attachStatus[i] = 0;
    Finish(v, complex, layerStart, numLayers);
    AllGroupMatrices(v, complex, shared, transStart, numTrans);
    uint32_t hits  = complex->m_hitTestXforms.Count();
    // With 20 bones and 3 hit tests there are 23 nodes, so first is 20 and entries 20 to 22 are
    // copied. They have to be copied before Release gives the nodes back.
    uint32_t first = numTrans >= shared->m_hitTests.Count() ? numTrans - shared->m_hitTests.Count() : 0;
    for (uint32_t i = 0; i < hits && first + i < numTrans; ++i)
      complex->m_hitTestXforms[i] = *s_trans.At(transStart + first + i);
    Release(v, numTrans, numLayers);
  } else {
    // Without animation every slot takes the instance's own matrix, so attached models sit at its
    // origin.
    for (uint32_t i = 0; i < slots; ++i)
      *s_trans.At(slotsStart + i) = MatrixStackTop();
    BindPoseMatrices(v, complex, shared);
    StillEmitters(complex, shared, reference);
  }
  // This has to follow Release: a child then reuses the node entries and may overwrite the alpha
  // pool. The slot goes along as an index because the child's allocations can move the matrices.
  for (uint32_t i = 0; i < slots; ++i) {
    if (!ModelSlotVisible(complex, i))
      continue;
    LINKLIST& links = complex->m_attachments[i];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      ModelPlaceAttached(link->m_model, slotsStart + i, link->m_scale, complex->m_flags & MODEL_FLAG_SCALED, reference,
                         direction);
  }
  s_trans.Release(slots, "s_transInUse >= numAttached");
}

// Simple data has no attachments, lights or emitters to serve, so nothing nests here and the
// scratch is released before returning.
void CalcSimple(const CModelRenderData& v, CModelData* data, CModelShared* shared, const C3Vector* reference,
                const C3Vector* direction) {
  if (!Animates(data->m_anim)) {
    BindPoseMatrices(v, data, shared);
    return;
  }
  CAnimRenderData frame;
  uint32_t transStart, numTrans, layerStart, numLayers;
  Evaluate(v, data, shared, &frame, &transStart, &numTrans, &layerStart, &numLayers);
  frame.worldOffset  = reference;
  frame.cameraVector = direction;
  AnimCalcMatrices(data->m_anim, &frame);
  Finish(v, data, layerStart, numLayers);
  AllGroupMatrices(v, data, shared, transStart, numTrans);
  Release(v, numTrans, numLayers);
}

void UpdateDebugModels(CModelData* data) {
  if (data->m_boundsModel)
    ModelUpdateDebugModel(data->m_boundsModel);
  if (data->m_collisionModel)
    ModelUpdateDebugModel(data->m_collisionModel);
}

}  // namespace

// ---- pools ---------------------------------------------------------------------------------------------
void     ModelMatricesReset()        { s_trans.Reset(); }
uint32_t ModelTransformPoolInUse()   { return s_trans.InUse(); }
uint32_t ModelLayerPoolInUse()       { return s_layers.InUse(); }

// The view borrows pointers into the instance's arrays, so it must not outlive a change of their
// size such as ModelMergeGeosets makes. The shared member is left for the caller to set.
void ModelInstanceArrays(CModelData* data, CModelRenderData* v) {
  if (data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(data);
    v->geosets = c->m_geosets.Data(), v->numGeosets = c->m_geosets.Count();
    v->colors = c->m_colors.Data(), v->numColors = c->m_colors.Count();
    v->materials = c->m_materials.Data(), v->numMaterials = c->m_materials.Count();
    v->textures = c->m_textures.Data(), v->numTextures = c->m_textures.Count();
  } else {
    CModelSimple* s = static_cast<CModelSimple*>(data);
    v->geosets = s->m_geosets.Data(), v->numGeosets = s->m_geosets.Count();
    v->colors = s->m_colors.Data(), v->numColors = s->m_colors.Count();
    v->materials = s->m_materials.Data(), v->numMaterials = s->m_materials.Count();
    v->textures = s->m_textures.Data(), v->numTextures = s->m_textures.Count();
  }
  v->data = data;
}

// ---- per frame -----------------------------------------------------------------------------------------
void ModelCalcMatrices(CModelData* data, CModelShared* shared, const C3Vector* reference, const C3Vector* direction) {
  // Bounds the recursion through ModelPlaceAttached, for example when attachments lead back to an
  // instance already being placed. A call at the limit leaves that instance's matrices unchanged.
  // The stack top must hold the instance's matrix on entry.
  if (g_modelWalkDepth >= MODEL_WALK_DEPTH)
    return;
  ++g_modelWalkDepth;
  CModelRenderData v;
  ModelInstanceArrays(data, &v);
  v.shared = shared;
  if (data->IsComplex())
    CalcComplex(v, static_cast<CModelComplex*>(data), shared, reference, direction);
  else
    CalcSimple(v, data, shared, reference, direction);
  --g_modelWalkDepth;
}

// For a model that is not loaded the call is dropped, not queued, so the caller has to place it
// again later.
void ModelSetWorldTransform(HMODEL model, const C34Matrix& world, float scale, const C3Vector& reference,
                            const C3Vector& direction) {
  void*        raw    = nullptr;
  HMODELSHARED shared = nullptr;
  if (!ModelGetDataAndShared(model, &raw, &shared))
    return;
  CModelData* data = static_cast<CModelData*>(raw);
  ActivityPush(0);
  // The scale only sets the flag and is not applied to world, which must already contain it. A
  // scale of 1.0001 is off by about 1e-4 and sets the bit; 1.0000005 is off by about 5e-7 and
  // clears it.
  if (std::fabs(scale - 1.0f) >= SCALE_EPSILON)
    data->m_flags |= MODEL_FLAG_SCALED;
  else
    data->m_flags &= ~MODEL_FLAG_SCALED;
  data->m_world = world;
  MatrixStackPush();
  MatrixStackLoad(world);
  ModelCalcMatrices(data, shared, &reference, &direction);
  // The debug models read the stack top, so they must be updated before the pop below.
  UpdateDebugModels(data);
  MatrixStackPop();
  ActivityPop(0);
}

void ModelPlaceAttached(HMODEL model, uint32_t slotTransform, float scale, uint32_t scaled, const C3Vector* reference,
                        const C3Vector* direction) {
  YPARAMCHECK(model, "model");
  void*        raw    = nullptr;
  HMODELSHARED shared = nullptr;
  if (!ModelGetDataAndShared(model, &raw, &shared))
    return;
  CModelData* data = static_cast<CModelData*>(raw);
  MatrixStackPush();
  // The slot matrix is read before anything nested can move or reuse scratch entries. The link's
  // scale is applied on top of it, and m_world is read back afterwards so that it includes that
  // scale.
  MatrixStackLoad(*s_trans.At(slotTransform));
  MatrixStackScaleUniform(scale);
  data->m_world = MatrixStackTop();
  // The scaled bit is passed down from the parent and does not depend on the link's own scale.
  data->m_flags = (data->m_flags & ~MODEL_FLAG_SCALED) | (scaled ? MODEL_FLAG_SCALED : 0);
  ModelCalcMatrices(data, shared, reference, direction);
  UpdateDebugModels(data);
  MatrixStackPop();
}

// Loads no matrix of its own: the debug model is computed with whatever the caller left on the
// stack top, and its m_world is not changed.
void ModelUpdateDebugModel(HMODEL model) {
  void*        raw    = nullptr;
  HMODELSHARED shared = nullptr;
  if (!ModelGetDataAndShared(model, &raw, &shared))
    return;
  const C3Vector zero(0.0f);
  ModelCalcMatrices(static_cast<CModelData*>(raw), shared, &zero, &zero);
}
