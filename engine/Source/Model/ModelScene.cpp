// ModelScene: everything the models of one frame draw, collected, sorted and drawn in two
// passes: opaque layers ordered to share device state, then transparent objects back to front.
// One scene at a time; every entry holds a reference on its model until its pass ends.
#include "Model/ModelPrivate.h"

#include "Anim/AnimQuery.h"
#include "Base/Activity.h"
#include "Gxu/Gxu.h"
#include "Quillan/CPriorityQ.h"
#include "Services/EmitterHooks.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"
#include "gx/GxApi.h"

#include <algorithm>
#include <cstring>
#include <functional>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Plane;
using NQuillan::CImVector;

namespace {

constexpr uint32_t ACTIVITY_MODELS     = 13;
constexpr uint32_t OPAQUE_SKINNED      = 0x1000;
constexpr uint32_t OPAQUE_MULTILAYER   = 0x2000;
constexpr uint32_t OPAQUE_SKINNEDLAYERS = OPAQUE_SKINNED | OPAQUE_MULTILAYER;

enum ETransparentType { TR_GEOSET = 0, TR_EMITTER = 1, TR_RIBBON = 2, TR_CUSTOM = 3, TR_OBJECT = 4 };

// The layer state of an opaque entry, resolved when it is queued so that grouping and sorting
// read no further than its key: the layer's modes and its slots' operations and textures
// (through the owning instance's texture records).
struct CLayerState {
  uint32_t             coordMode, flags, blend;
  uint32_t             op[2];
  CTexture*            texture[2];
};

// An opaque entry holds what its draw reads; its sort key is looked up among the frame's key
// groups as it is queued, and only the group's number is kept.
struct COpaqueLayer {
  CGeoset*             geoset;
  const CGeosetShared* geoShared;
  HMODEL               model;        // a reference until the pass ends
  uint32_t             flags;
  uint32_t             layerIndex;
  uint32_t             group;        // its key's group among the frame's keys (equal keys, one group)
};

// The opaque order's fields of an entry: equal keys, one group.
struct COpaqueKey {
  const CGeosetShared* geoShared;
  uint32_t             flags;        // the entry's flags
  uint32_t             ordinal;
  CLayerState          state;
};

struct CTransparentObject {
  int32_t              type;
  int32_t              priority;
  float                distance;     // squared, from the scene position
  HMODEL               model;        // types 0-3: a reference until the pass ends
  MODELSCENEOBJECTPROC draw;         // type 4
  void*                object;
  void*                extra;
};

// Two modes as signed values. A subtraction would wrap for values far apart (a blend mode set to
// 0x80000000 against 1) and make the order cyclic, which the sort must never be given.
int CompareSigned(uint32_t a, uint32_t b) {
  return (int32_t)a < (int32_t)b ? -1 : (int32_t)a > (int32_t)b ? 1 : 0;
}

// The layer state comparison: the first difference, modes as signed values, textures by address.
int CompareLayers(const COpaqueKey& a, const COpaqueKey& b) {
  const CLayerState& la = a.state;
  const CLayerState& lb = b.state;
  if (la.coordMode != lb.coordMode)
    return CompareSigned(la.coordMode, lb.coordMode);
  if (la.flags != lb.flags)
    return CompareSigned(la.flags, lb.flags);
  if (la.blend != lb.blend)
    return CompareSigned(la.blend, lb.blend);
  for (uint32_t k = 0; k < 2; ++k) {
    if (la.op[k] != lb.op[k])
      return CompareSigned(la.op[k], lb.op[k]);
    if (la.texture[k] != lb.texture[k])
      return HandleCompare(reinterpret_cast<HOBJECT>(la.texture[k]), reinterpret_cast<HOBJECT>(lb.texture[k]));
  }
  return 0;
}

bool IsMultiSkinned(uint32_t flags) { return (flags & OPAQUE_SKINNEDLAYERS) == OPAQUE_SKINNEDLAYERS; }

struct COpaqueBefore {
  bool operator()(const COpaqueKey* a, const COpaqueKey* b) const {
    bool sa = IsMultiSkinned(a->flags);
    bool sb = IsMultiSkinned(b->flags);
    if (sa != sb)
      return sa;
    if (a->geoShared != b->geoShared)
      return std::less<const CGeosetShared*>()(a->geoShared, b->geoShared);
    if (a->ordinal != b->ordinal)
      return a->ordinal < b->ordinal;
    int c = CompareLayers(*a, *b);
    if (c == 0)
      c = (b->flags & 0xF) >= (a->flags & 0xF) ? 1 : 0;
    return c <= 0;
  }
};

struct CTransparentBefore {
  bool operator()(const CTransparentObject* a, const CTransparentObject* b) const {
    if (a->priority != b->priority)
      return a->priority < b->priority;
    return a->distance >= b->distance;
  }
};

// The opaque order is a binary heap's (element 0 a placeholder) on ranks: rank(a) < rank(b)
// exactly when a comes before b. Only the rank counts, so ties leave in the order the heap's
// moves give. The heap keeps the ranks and the entries' places in the pool in two arrays, so the
// walk's loads and compares touch only ranks.
struct CRankHeap {
  uint32_t* rank;
  uint32_t* entry;
};

// q ? b : a for q 0 or 1, with no branch: which child comes first is what a predictor cannot guess.
size_t Pick(size_t q, size_t a, size_t b) { return a ^ ((a ^ b) & (0 - q)); }

// Takes the top element off a heap of used - 1 elements: the last one sinks from the top along
// the path of the children that come first (the right one only when strictly before the left)
// while none of them comes strictly after it. Where all four grandchildren exist, the choice of
// both levels is made from one set of loads, so the walk waits for one load every two levels.
void HeapPop(const CRankHeap& h, uint32_t used) {
  uint32_t* rk    = h.rank;
  uint32_t* ix    = h.entry;
  uint32_t  rlast = rk[used - 1];
  uint32_t  elast = ix[used - 1];
  --used;
  if (used < 2)
    return;
  size_t i = 1;
  while (4 * i + 3 < used) {
    uint32_t rl = rk[2 * i], rr = rk[2 * i + 1];
    size_t   p  = rr < rl;
    size_t   q0 = rk[4 * i + 1] < rk[4 * i];
    size_t   q1 = rk[4 * i + 3] < rk[4 * i + 2];
    size_t   c  = 2 * i + p;
    uint32_t rc = p ? rr : rl;
    if (rlast < rc)
      goto place;
    rk[i]    = rc;
    ix[i]    = ix[c];
    size_t g = 2 * c + Pick(p, q0, q1);
    uint32_t rg = rk[g];
    if (rlast < rg) {
      i = c;
      goto place;
    }
    rk[c] = rg;
    ix[c] = ix[g];
    i     = g;
  }
  for (;;) {
    size_t c = 2 * i;
    if (c >= used)
      break;
    if (c + 1 < used)
      c += rk[c + 1] < rk[c];
    if (rlast < rk[c])
      break;
    rk[i] = rk[c];
    ix[i] = ix[c];
    i     = c;
  }
place:
  rk[i] = rlast;
  ix[i] = elast;
}

typedef NQuillan::CPriorityQ<CTransparentObject*, CTransparentBefore> TRANSPARENTQUEUE;

TYGrowableArray<COpaqueLayer>       s_opLayerPool;
TYGrowableArray<CTransparentObject> s_trLayerPool;
// The frame's key groups: each group's key and the slot it took in a hash table of the groups
// (group + 1, 0 empty; a power of two of at least twice the groups). The table is empty between
// frames: a pass empties the slots its groups took.
TYGrowableArray<COpaqueKey>         s_opGroupKeys;
TYGrowableArray<uint32_t>           s_opGroupSlotOf;
TYGrowableArray<uint32_t>           s_opGroupSlots;
// The group the entry of a geoset's layer last joined this frame, by geoset and layer; a hit is
// taken only when the group's key equals the new entry's.
struct CGroupMemo {
  const CGeosetShared* geoShared;
  uint32_t             layer;
  uint32_t             group;
};
constexpr uint32_t                  GROUP_MEMO_BITS = 6;
CGroupMemo                          s_opGroupMemo[1u << GROUP_MEMO_BITS];
// The ranking's scratch, kept between frames: the groups in order.
TYGrowableArray<uint32_t>           s_opGroupOrder;
TYGrowableArray<uint32_t>           s_opRanks;   // each entry's rank
TYGrowableArray<uint32_t>           s_opHeap;    // the heap's ranks and entries
TYGrowableArray<uint32_t>           s_opOrder;   // the entries as the heap gives them
TYGrowableArray<uint32_t>           s_opOrderRanks;   // the ranks s_opOrder was made from
TRANSPARENTQUEUE*                   s_trQueue;
C3Vector                            s_viewDirection(0.0f);
// Until a frustum is set every sphere is inside.
C4Plane                             s_viewPlanes[6] = {
    C4Plane(C3Vector(0.0f), 0.0f), C4Plane(C3Vector(0.0f), 0.0f), C4Plane(C3Vector(0.0f), 0.0f),
    C4Plane(C3Vector(0.0f), 0.0f), C4Plane(C3Vector(0.0f), 0.0f), C4Plane(C3Vector(0.0f), 0.0f)};

void CreateQueues() {
  if (!s_trQueue)
    s_trQueue = new TRANSPARENTQUEUE(32, 32, "CTransparentObject*");
}

float DistanceSq(const C3Vector& p) { return (p - s_scenePosition).SquaredMag(); }

void AddTransparent(int32_t type, int32_t priority, const C3Vector& point, HMODEL model, void* object, void* extra) {
  CTransparentObject* t = s_trLayerPool.New();
  *t = CTransparentObject{type, priority, DistanceSq(point), static_cast<HMODEL>(HandleDuplicate(model)), nullptr,
                          object, extra};
}

// ---- what an instance queues ----
struct CInstanceView {
  CModelData*    data;
  CGeoset*       geosets;
  uint32_t       numGeosets;
  CGeosetColor*  colors;
  uint32_t       numColors;
  HMATERIAL*     materials;
  uint32_t       numMaterials;
  CModelTexture* textures;
  uint32_t       numTextures;
  CCustomGeoset* custom;
  uint32_t       numCustom;
};

CInstanceView ViewOf(CModelData* data) {
  if (data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(data);
    return {data, c->m_geosets.Data(), c->m_geosets.Count(), c->m_colors.Data(), c->m_colors.Count(),
            c->m_materials.Data(), c->m_materials.Count(), c->m_textures.Data(), c->m_textures.Count(),
            c->m_custGeosets.Data(), c->m_custGeosets.Count()};
  }
  CModelSimple* s = static_cast<CModelSimple*>(data);
  return {data, s->m_geosets.Data(), s->m_geosets.Count(), s->m_colors.Data(), s->m_colors.Count(),
          s->m_materials.Data(), s->m_materials.Count(), s->m_textures.Data(), s->m_textures.Count(),
          s->m_custGeosets.Data(), s->m_custGeosets.Count()};
}

bool TexturesReady(const CInstanceView& v) {
  for (uint32_t i = 0; i < v.numTextures; ++i)
    if (CTexture* t = v.textures[i].m_texture)
      if (!TextureGetGxTex(t, 0, nullptr))
        return false;
  return true;
}

CTexture* SlotTexture(const CInstanceView& v, const CTexSlot& slot) {
  return slot.texIndex >= 0 && (uint32_t)slot.texIndex < v.numTextures ? v.textures[slot.texIndex].m_texture : nullptr;
}

bool MaterialOpaque(const CModelMaterial* m) {
  for (uint32_t i = 0; i < m->m_layers.Count(); ++i) {
    const CTexLayer& l = m->m_layers.Data()[i];
    if (l.m_alpha)
      return l.m_blend < 2 && !(l.m_flags & TEXLAYER_NODEPTHTEST);
  }
  return true;
}

C3Vector GeosetSortPoint(const CGeosetShared* g, const C34Matrix& world) {
  C3Vector p = g->center * world;
  if (g->selectionFlags & 0x4)
    p -= s_viewDirection * g->radius;
  else if (g->selectionFlags & 0x8)
    p += s_viewDirection * g->radius;
  return p;
}

// ---- key groups ----
// Entries tie exactly when their keys agree.
bool SameKey(const COpaqueKey& a, const COpaqueKey& b) {
  const CLayerState& la = a.state;
  const CLayerState& lb = b.state;
  return a.geoShared == b.geoShared && a.ordinal == b.ordinal && IsMultiSkinned(a.flags) == IsMultiSkinned(b.flags) &&
         (a.flags & 0xF) == (b.flags & 0xF) && la.coordMode == lb.coordMode && la.flags == lb.flags &&
         la.blend == lb.blend && la.op[0] == lb.op[0] && la.op[1] == lb.op[1] && la.texture[0] == lb.texture[0] &&
         la.texture[1] == lb.texture[1];
}

// The key's words times odd constants, summed: independent products rather than a chain.
uint32_t KeyHash(const COpaqueKey& k) {
  const CLayerState& l = k.state;
  uint64_t h = reinterpret_cast<uintptr_t>(k.geoShared) * 0x9E3779B97F4A7C15ull +
               ((uint64_t)k.ordinal << 32 | (k.flags & 0xF) << 1 | (IsMultiSkinned(k.flags) ? 1 : 0)) * 0xC2B2AE3D27D4EB4Full +
               ((uint64_t)l.coordMode << 32 | l.flags) * 0x165667B19E3779F9ull +
               ((uint64_t)l.blend << 32 | l.op[0]) * 0xD6E8FEB86659FD93ull + (uint64_t)l.op[1] * 0xFF51AFD7ED558CCDull +
               reinterpret_cast<uintptr_t>(l.texture[0]) * 0xC4CEB9FE1A85EC53ull +
               reinterpret_cast<uintptr_t>(l.texture[1]) * 0x94D049BB133111EBull;
  return (uint32_t)(h >> 32) ^ (uint32_t)(h >> 7);
}

// The free slot of a key not in the table, or the slot of its group.
uint32_t FindSlot(const COpaqueKey& key) {
  uint32_t        mask  = s_opGroupSlots.Count() - 1;
  const uint32_t* slots = s_opGroupSlots.Data();
  uint32_t        s     = KeyHash(key) & mask;
  while (slots[s] && !SameKey(s_opGroupKeys.Data()[slots[s] - 1], key))
    s = (s + 1) & mask;
  return s;
}

// A table of twice the size, cleared, with every group put back in its new slot.
void GrowGroupSlots() {
  uint32_t size = s_opGroupSlots.Count() ? 2 * s_opGroupSlots.Count() : 16;
  s_opGroupSlots.SetCount(size);
  memset(s_opGroupSlots.Data(), 0, size * sizeof(uint32_t));
  for (uint32_t g = 0; g < s_opGroupKeys.Count(); ++g) {
    uint32_t s                    = FindSlot(s_opGroupKeys.Data()[g]);
    s_opGroupSlots.Data()[s]      = g + 1;
    s_opGroupSlotOf.Data()[g]     = s;
  }
}

// The group of the key of a geoset's layer, a new one for a key not seen this frame (groups are
// numbered as their first entries are queued). Instances of one model queue the same keys for
// the same geoset layers, so the group that layer joined last is tried first.
uint32_t GroupOf(const COpaqueKey& key, uint32_t layer) {
  uint64_t    place = (reinterpret_cast<uintptr_t>(key.geoShared) + layer) * 0x9E3779B97F4A7C15ull;
  CGroupMemo& memo  = s_opGroupMemo[place >> (64 - GROUP_MEMO_BITS)];
  if (memo.geoShared == key.geoShared && memo.layer == layer && SameKey(s_opGroupKeys.Data()[memo.group], key))
    return memo.group;
  if (2 * (s_opGroupKeys.Count() + 1) > s_opGroupSlots.Count())
    GrowGroupSlots();
  uint32_t s = FindSlot(key);
  if (!s_opGroupSlots.Data()[s]) {
    *s_opGroupKeys.New()     = key;
    *s_opGroupSlotOf.New()   = s;
    s_opGroupSlots.Data()[s] = s_opGroupKeys.Count();
  }
  memo = CGroupMemo{key.geoShared, layer, s_opGroupSlots.Data()[s] - 1};
  return memo.group;
}

// Empties the slots the frame's groups took and forgets the groups.
void ReleaseGroups() {
  for (uint32_t g = 0; g < s_opGroupSlotOf.Count(); ++g)
    s_opGroupSlots.Data()[s_opGroupSlotOf.Data()[g]] = 0;
  s_opGroupSlotOf.SetCount(0);
  s_opGroupKeys.SetCount(0);
  memset(s_opGroupMemo, 0, sizeof(s_opGroupMemo));
}

void QueueLayers(HMODEL model, uint32_t flags, const CInstanceView& v, CGeoset* geoset, const CGeosetShared* g,
                 const CModelMaterial* m) {
  uint32_t ordinal = 0, count = m->m_layers.Count();
  for (uint32_t i = 0; i < count; ++i) {
    const CTexLayer& l = m->m_layers.Data()[i];
    if (!l.m_alpha)
      continue;
    uint32_t entryFlags = (flags & 0xF) | (g->skinned ? OPAQUE_SKINNED : 0);
    bool     last       = (flags & MODEL_SCENE_FIRSTLAYER) != 0;
    if (!last) {
      bool later = false;
      for (uint32_t k = i + 1; k < count && !later; ++k)
        later = m->m_layers.Data()[k].m_alpha != 0;
      if (ordinal > 0 || later)
        entryFlags |= OPAQUE_MULTILAYER;
      last = ordinal == 0 && g->skinned;   // the skinned entry draws every layer at once
    }
    COpaqueKey key{g, entryFlags, ordinal,
                   {l.m_coordMode, l.m_flags, l.m_blend, {l.m_slot[0].op, l.m_slot[1].op},
                    {SlotTexture(v, l.m_slot[0]), SlotTexture(v, l.m_slot[1])}}};
    COpaqueLayer* e = s_opLayerPool.New();
    *e = COpaqueLayer{geoset, g, static_cast<HMODEL>(HandleDuplicate(model)), entryFlags, i, GroupOf(key, i)};
    if (last)
      return;
    ++ordinal;
  }
}

void AddGeosetToScene(HMODEL model, uint32_t flags, const CInstanceView& v, CGeoset* geoset, const CGeosetShared* g) {
  if (geoset->m_flags & GEOSET_HIDDEN)
    return;
  if (g->skinned && !ModelMatricesGet(geoset->m_matrices))
    return;
  if (g->colorIndex < v.numColors && v.colors[g->colorIndex].m_color.a == 0)
    return;
  if (g->materialId >= v.numMaterials) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("AddGeosetToScene: geoShared->materialId (%d) >= numMaterials (%d)", (int)g->materialId,
              (int)v.numMaterials);
    return;
  }
  const CModelMaterial* m = v.materials[g->materialId];
  YPARAMCHECK(m, "uniqueMtl");
  YPARAMCHECK(m->m_shared, "sharedMtl");
  if (!MaterialOpaque(m)) {
    if (!(flags & (MODEL_SCENE_NOTRANSPARENT | MODEL_SCENE_FIRSTLAYER)))
      AddTransparent(TR_GEOSET, (int32_t)m->m_shared->m_priorityPlane, GeosetSortPoint(g, v.data->m_world), model,
                     geoset, const_cast<CGeosetShared*>(g));
    if (!((flags & MODEL_SCENE_FIRSTLAYER) && !(flags & MODEL_SCENE_NOTRANSPARENT)))
      return;
  }
  QueueLayers(model, flags, v, geoset, g, m);
}

void AddGeosets(HMODEL model, uint32_t flags, const CInstanceView& v, const CModelShared* shared) {
  uint32_t             fromFile = shared->m_geosets.Count();
  const CGeosetShared* own      = nullptr;
  uint32_t             numOwn   = 0;
  if (v.data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(v.data);
    own = c->m_ownGeosets.Data(), numOwn = c->m_ownGeosets.Count();
  }
  for (uint32_t i = 0; i < v.numGeosets && i < fromFile + numOwn; ++i)
    AddGeosetToScene(model, flags, v, &v.geosets[i], i < fromFile ? &shared->m_geosets.Data()[i] : &own[i - fromFile]);
}

// The world position of an emitter's object (emitters first, then ribbons, in the pivot table).
C3Vector EmitterPoint(const CModelShared* shared, uint32_t index, const C34Matrix& world) {
  uint32_t object = index < shared->m_emitterPivots.Count() ? shared->m_emitterPivots.Data()[index] : ~0u;
  C3Vector pivot  = object < shared->m_pivots.Count() ? shared->m_pivots.Data()[object] : C3Vector(0.0f);
  return pivot * world;
}

void AddEmitters(HMODEL model, CModelComplex* c, const CModelShared* shared) {
  uint32_t emitters = c->m_emitters.Count();
  for (uint32_t i = 0; i < emitters; ++i)
    if (CParticleEmitter2* e = c->m_emitters[i])
      AddTransparent(TR_EMITTER, e->m_priorityPlane, EmitterPoint(shared, i, c->m_world), model, e, nullptr);
  for (uint32_t j = 0; j < c->m_ribbons.Count(); ++j)
    if (CRibbonEmitter* r = c->m_ribbons[j])
      AddTransparent(TR_RIBBON, 0, EmitterPoint(shared, emitters + j, c->m_world), model, r, nullptr);
}

void AddCustom(HMODEL model, const CInstanceView& v) {
  for (uint32_t i = 0; i < v.numCustom; ++i)
    AddTransparent(TR_CUSTOM, 0, v.custom[i].m_position * v.data->m_world, model, &v.custom[i], nullptr);
}

void AddInstance(HMODEL model, uint32_t flags, CModelData* data, const CModelShared* shared) {
  CInstanceView v = ViewOf(data);
  if (!TexturesReady(v))
    return;
  if (data->m_boundsModel)
    ModelAddToScene(data->m_boundsModel, 0);
  if (data->m_collisionModel)
    ModelAddToScene(data->m_collisionModel, 0);
  CModelComplex* complex = data->IsComplex() ? static_cast<CModelComplex*>(data) : nullptr;
  if (!(data->m_flags & MODEL_FLAG_ALLHIDDEN)) {
    AddGeosets(model, flags, v, shared);
    if (complex && !(flags & MODEL_SCENE_FIRSTLAYER))
      AddEmitters(model, complex, shared);
  }
  AddCustom(model, v);
  if (!complex)
    return;
  for (uint32_t slot = 0; slot < complex->m_attachments.Count(); ++slot) {
    if (!ModelSlotVisible(complex, slot))
      continue;
    LINKLIST& links = complex->m_attachments[slot];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      if (link->m_model)
        ModelAddToScene(link->m_model, 0);
  }
}

// ---- the passes ----
struct CFogState {
  CImVector color;
  float     start, end, density;
  int32_t   mode;

  void Save() {
    GxRsGet(GxRs_FogColor, &color);
    GxRsGet(GxRs_FogStart, &start);
    GxRsGet(GxRs_FogEnd, &end);
    GxRsGet(GxRs_FogDensity, &density);
    GxRsGet(GxRs_FogMode, &mode);
  }
  void Restore() const {
    GxRsSet(GxRs_FogColor, color);
    GxRsSet(GxRs_FogStart, start);
    GxRsSet(GxRs_FogEnd, end);
    GxRsSet(GxRs_FogDensity, density);
    GxRsSet(GxRs_FogMode, mode);
  }
};

void CheckStack(uint32_t offset) {
  YPARAMCHECK(offset == GxRsStackOffset(), "rsStackOffset == GxRsStackOffset()");
}

void ReleaseOpaque() {
  for (uint32_t i = 0; i < s_opLayerPool.Count(); ++i)
    HandleClose(s_opLayerPool[i].model);
  s_opLayerPool.SetCount(0);
  ReleaseGroups();
}

void ReleaseTransparent() {
  for (uint32_t i = 0; i < s_trLayerPool.Count(); ++i)
    if (s_trLayerPool[i].type != TR_OBJECT && s_trLayerPool[i].model)
      HandleClose(s_trLayerPool[i].model);
  s_trLayerPool.SetCount(0);
}

// ---- ranking ----
// The rank of each group: equal keys share one, and the ranks follow the opaque order. Only the
// groups' keys are sorted.
const uint32_t* RankOpaque() {
  uint32_t          groups = s_opGroupKeys.Count();
  const COpaqueKey* keys   = s_opGroupKeys.Data();
  s_opGroupOrder.SetCount(2 * groups);
  uint32_t* order  = s_opGroupOrder.Data();
  uint32_t* rankOf = order + groups;
  for (uint32_t g = 0; g < groups; ++g)
    order[g] = g;
  COpaqueBefore before;
  std::sort(order, order + groups, [&](uint32_t a, uint32_t b) { return before(&keys[a], &keys[b]); });
  for (uint32_t r = 0; r < groups; ++r)
    rankOf[order[r]] = r;
  return rankOf;
}

// The heap's order: the entries' places in the pool as they leave it. The draws touch neither
// the heap nor the pool, so it is emptied before the first draw.
uint32_t* QueueOrder(const COpaqueLayer* pool, uint32_t n, const uint32_t* rankOf) {
  s_opRanks.SetCount(n);
  uint32_t* ranks = s_opRanks.Data();
  for (uint32_t i = 0; i < n; ++i)
    ranks[i] = rankOf[pool[i].group];
  // The heap's order depends on the ranks alone: a frame that queues the same ranks as the one
  // before (the same models added in the same order) takes that frame's order as it is.
  if (s_opOrderRanks.Count() != n || s_opOrder.Count() != n || memcmp(s_opOrderRanks.Data(), ranks, n * sizeof(uint32_t))) {
    s_opHeap.SetCount(2 * (n + 1));
    s_opOrder.SetCount(n);
    ModelSceneHeapOrder(ranks, n, s_opHeap.Data(), s_opOrder.Data());
    s_opOrderRanks.SetCount(n);
    memcpy(s_opOrderRanks.Data(), ranks, n * sizeof(uint32_t));
  }
  uint32_t* order = s_opOrder.Data();
  YPARAMCHECK(pool[order[0]].model, "lastModel");
  return order;
}

// The draws jump between instances: what the draw of an entry a few places on reads is fetched
// ahead, in steps that follow the pointers (the entry, its model and geoset, the instance data).
void PrefetchModel(const COpaqueLayer& e) {
  const CModel* m = ModelObject(e.model);
  __builtin_prefetch(m);
  __builtin_prefetch(&m->m_state);
  __builtin_prefetch(e.geoset);
}

// The draw reads the instance's header and its geoset, colour, material and texture arrays: the
// simple form's lines from its start to its texture records.
void PrefetchData(const COpaqueLayer& e) {
  if (const char* data = reinterpret_cast<const char*>(ModelDataOf(ModelObject(e.model)))) {
    for (size_t at = 0; at < sizeof(CModelSimple); at += 64)
      __builtin_prefetch(data + at);
    __builtin_prefetch(data + sizeof(CModelSimple) - 1);
  }
}

void PrefetchAhead(const COpaqueLayer* pool, const uint32_t* order, uint32_t k, uint32_t n) {
  if (k + 24 < n) {
    const char* entry = reinterpret_cast<const char*>(&pool[order[k + 24]]);
    __builtin_prefetch(entry);
    __builtin_prefetch(entry + sizeof(COpaqueLayer) - 1);
  }
  if (k + 14 < n)
    PrefetchModel(pool[order[k + 14]]);
  if (k + 6 < n)
    PrefetchData(pool[order[k + 6]]);
}

void DrawOpaque(CStatus* status) {
  const uint32_t* rankOf = RankOpaque();
  COpaqueLayer*   pool   = s_opLayerPool.Data();
  uint32_t        n      = s_opLayerPool.Count();
  uint32_t*       order  = QueueOrder(pool, n, rankOf);
  uint32_t offset = GxRsStackOffset();
  uint32_t fog    = ModelRenderSceneFog();
  GxRsPush();
  const COpaqueLayer* previous = nullptr;
  bool                prevMulti = false;
  CModelRenderData    rd;   // Init sets every field
  for (uint32_t k = 0; k < n; ++k) {
    PrefetchAhead(pool, order, k, n);
    COpaqueLayer* e = &pool[order[k]];
    YPARAMCHECK(e, "sorted");
    YPARAMCHECK(e->geoShared, "sorted->geoShared");
    bool             skinned     = e->geoShared->skinned != 0;
    bool             newVertices = !previous || e->geoShared != previous->geoShared || skinned;
    bool             multi       = (e->flags & OPAQUE_SKINNEDLAYERS) == OPAQUE_SKINNEDLAYERS;
    rd.Init(e->model, e->flags | fog);
    if (multi) {
      ModelRenderGeosetLayers(rd, e->geoset, e->geoShared, e->layerIndex, newVertices, status);
    } else {
      // An entry of the previous one's group has its layer state and low flag bits.
      bool setStates = !previous || prevMulti ||
                       (previous->group != e->group &&
                        CompareLayers(s_opGroupKeys.Data()[previous->group], s_opGroupKeys.Data()[e->group]) != 0) ||
                       (previous->flags & 0xF) != (e->flags & 0xF);
      ModelRenderGeosetLayer(rd, e->geoset, e->geoShared, e->layerIndex, setStates, newVertices, status);
    }
    previous  = e;
    prevMulti = multi;
  }
  ModelRenderUnlockVertices();
  GxRsPop();
  CheckStack(offset);
}

void DrawTransparentEntry(const CTransparentObject& t, uint32_t fog, CStatus* status) {
  switch (t.type) {
    case TR_GEOSET: {
      GxRsPush();
      CModelRenderData rd;
      if (rd.Init(t.model, fog))
        ModelRenderTransparentGeoset(rd, static_cast<CGeoset*>(t.object), static_cast<const CGeosetShared*>(t.extra),
                                     status);
      GxRsPop();
      break;
    }
    case TR_EMITTER: {
      CModelData* data = ModelDataOf(ModelObject(t.model));
      CFogState   fog;
      bool        lit = data && data->m_callback;
      if (lit) {
        fog.Save();
        data->m_callback(data->m_callbackArg, s_scenePosition, s_scenePosition.x + data->m_world.d0,
                         s_scenePosition.y + data->m_world.d1, s_scenePosition.z + data->m_world.d2, 8);
      }
      static_cast<CParticleEmitter2*>(t.object)->Render();
      if (lit)
        fog.Restore();
      break;
    }
    case TR_RIBBON:
      static_cast<CRibbonEmitter*>(t.object)->Render();
      break;
    case TR_CUSTOM:
      ModelRenderCustomGeoset(t.model, static_cast<const CCustomGeoset*>(t.object));
      break;
    case TR_OBJECT:
      GxRsPush();
      t.draw(t.object, t.extra);
      GxRsPop();
      break;
    default:
      break;
  }
}

void DrawTransparent(CStatus* status) {
  uint32_t offset = GxRsStackOffset();
  uint32_t fog    = ModelRenderSceneFog();
  for (uint32_t i = 0; i < s_trLayerPool.Count(); ++i)
    s_trQueue->Push(&s_trLayerPool[i]);
  CTransparentObject* t = nullptr;
  while (s_trQueue->Pop(t))
    DrawTransparentEntry(*t, fog, status);
  CheckStack(offset);
}

// ---- the particle code's calls ----
void HookSceneAddObject(const C3Vector& position, int32_t sortValue, MODELSCENEDRAWPROC draw, void* arg, HMODEL model) {
  ModelSceneAddObject(position, sortValue, draw, arg, model);
}

void HookDraw(HMODEL model, HMODEL, uint32_t flags) { ModelDraw(model, nullptr, flags); }

}  // namespace

// ---- module life -----------------------------------------------------------------------------------
void ModelSceneInitialize() {
  CreateQueues();
  CEmitterModelHooks hooks = EmitterGetModelHooks();
  hooks.ModelSceneAddObject = HookSceneAddObject;
  hooks.ModelAddToScene     = ModelAddToScene;
  hooks.ModelDraw           = HookDraw;
  EmitterSetModelHooks(&hooks);
}

void ModelSceneDestroy() {
  ReleaseOpaque();
  ReleaseTransparent();
  s_opLayerPool.Clear();
  s_opGroupKeys.Clear();
  s_trLayerPool.Clear();
  s_opGroupSlots.Clear();
  s_opGroupSlotOf.Clear();
  s_opGroupOrder.Clear();
  s_opRanks.Clear();
  s_opHeap.Clear();
  s_opOrder.Clear();
  s_opOrderRanks.Clear();
  delete s_trQueue;
  s_trQueue = nullptr;
}

const C4Plane* ModelSceneViewPlanes() { return s_viewPlanes; }

void ModelSceneHeapOrder(const uint32_t* ranks, uint32_t n, uint32_t* heap, uint32_t* order) {
  CRankHeap h{heap, heap + n + 1};
  for (uint32_t k = 0; k < n; ++k) {
    size_t m = k + 1;
    while (m > 1 && ranks[k] < h.rank[m / 2]) {
      h.rank[m]  = h.rank[m / 2];
      h.entry[m] = h.entry[m / 2];
      m /= 2;
    }
    h.rank[m]  = ranks[k];
    h.entry[m] = k;
  }
  for (uint32_t k = 0; k < n; ++k) {
    order[k] = h.entry[1];
    HeapPop(h, n + 1 - k);
  }
}

uint32_t ModelSceneOpaqueCount()      { return s_opLayerPool.Count(); }
uint32_t ModelSceneTransparentCount() { return s_trLayerPool.Count(); }
uint32_t ModelSceneOpaqueFlags(uint32_t index) {
  return index < s_opLayerPool.Count() ? s_opLayerPool[index].flags & 0xF : 0;
}

// ---- the frame --------------------------------------------------------------------------------------
void ModelSceneBegin(const C3Vector& scenePosition, const C3Vector& viewDirection) {
  YASSERT(s_opLayerPool.Count() == 0);
  YASSERT(s_trLayerPool.Count() == 0);
  s_scenePosition = scenePosition;
  s_viewDirection = viewDirection;
}

void ModelSceneSetFrustum() {
  C44Matrix m;
  GxXformViewProjection(m);
  GxuXformCalcFrustumPlanes(&m, s_viewPlanes);
}

void ModelSceneGetFrustum(C4Plane planes[6]) { std::copy(s_viewPlanes, s_viewPlanes + 6, planes); }

void ModelSceneSetFrustumPlanes(const C4Plane planes[6]) { std::copy(planes, planes + 6, s_viewPlanes); }

void ModelAddToScene(HMODEL model, uint32_t flags) {
  MODEL_PTR_CHECK(model);
  CModel*     m    = ModelObject(model);
  CModelData* data = ModelDataOf(m);
  if (!data || !m->m_shared)
    return;
  ActivityPush(ACTIVITY_MODELS);
  AddInstance(model, flags, data, m->m_shared);
  ActivityPop(ACTIVITY_MODELS);
}

void ModelSceneAddObject(const C3Vector& position, int32_t priority, MODELSCENEOBJECTPROC draw, void* arg,
                         void* object) {
  YPARAMCHECK(draw, "callback");
  CTransparentObject* t = s_trLayerPool.New();
  *t = CTransparentObject{TR_OBJECT, priority, DistanceSq(position), nullptr, draw, arg, object};
}

void ModelSceneRenderOpaque(CStatus* status) {
  ActivityPush(ACTIVITY_MODELS);
  CreateQueues();
  if (s_opLayerPool.Count())
    DrawOpaque(status);
  ReleaseOpaque();
  ActivityPop(ACTIVITY_MODELS);
}

void ModelSceneRenderTransparent(CStatus* status) {
  ActivityPush(ACTIVITY_MODELS);
  CreateQueues();
  if (s_trLayerPool.Count())
    DrawTransparent(status);
  ReleaseTransparent();
  ActivityPop(ACTIVITY_MODELS);
}

void ModelSceneRender(CStatus* status) {
  ModelSceneRenderOpaque(status);
  ModelSceneRenderTransparent(status);
}

void ModelSetTexLodBias(float bias) { s_texLodBias = std::clamp(bias - 1.0f, -1.0f, 1.0f); }

void ModelSetProject2dCallback(MODELPROJECT2DCALLBACK callback) { s_Project2dCallback = callback; }
