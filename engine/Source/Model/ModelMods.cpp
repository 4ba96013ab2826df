// ModelMods: operations recorded on a model while it loads or waits for the source of a copy,
// replayed in order once it is loaded. Items are recycled through a module-wide pool.
#include "Model/ModelPrivate.h"

#include "YMem.h"

#include <cstdarg>
#include <type_traits>
#include <utility>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

constexpr uint8_t E = MODARG_END;

// Argument types per kind, in the order the operation takes them after the model.
constexpr uint8_t s_kindTypes[MODEL_MOD_KINDS][MODEL_MOD_MAXARGS + 1] = {
    {0, 1, 2, E},     // 0 ModelAttach: link point, child, scale
    {0, 3, E},        // 1 ModelSetBoneLookAtDirection
    {0, 3, E},        // 2 ModelSetBoneLookAtPoint
    {E},              // 3 ModelDetachAll
    {0, E},           // 4 ModelDetachLinkPoint
    {4, E},           // 5 ModelSetMotionBlend
    {4, E},           // 6 ModelSetLayerMode
    {1, E},           // 7 finish a waiting copy: the copy
    {0, 4, E},        // 8 ModelSetAnimationTime
    {0, 0, 4, E},     // 9 ModelSetBoneAnimationTime
    {E},              // 10 ModelHideBoundingSphere
    {0, 4, E},        // 11 ModelSetGeosetVisible
    {0, 0, 4, E},     // 12 ModelSetGeosetRangeVisible
    {0, 4, E},        // 13 ModelSetBoneStatusFlag
    {0, E},           // 14 ModelSetAnimationTimeSync
    {0, 0, 0, E},     // 15 ModelCopyBoneAnimation
    {E},              // 16 ModelMergeGeosets
    {0, 1, E},        // 17 ModelDetach
    {0, E},           // 18 ModelClearBoneLookAtDirection
    {0, E},           // 19 ModelClearBoneLookAtPoint
    {0, 1, 4, E},     // 20 ModelReplaceTexture
    {5, 4, E},        // 21 ModelSetMaterialColor
    {6, 6, 4, E},     // 22 ModelSetAnimEventCallback
    {6, 6, 4, E},     // 23 ModelSetCallback
    {0, 2, 4, E},     // 24 ModelSetBoneSpeed
    {0, 0, E},        // 25 ModelSetRandomAnimation
    {0, 0, 0, E},     // 26 ModelSetRandomBoneAnimation
    {6, 6, E},        // 27 ModelSetAnimDoneCallback
    {0, 6, 6, E},     // 28 ModelSetSequenceCallback
    {0, 0, E},        // 29 ModelSetAnimation
    {0, 0, 0, E},     // 30 ModelSetBoneAnimation
    {0, 0, 0, E},     // 31 ModelSetAnimationVariation
    {0, 0, 0, 0, E},  // 32 ModelSetBoneAnimationVariation
    {2, 4, E},        // 33 ModelSetSpeed
    {7, 4, E},        // 34 ModelSetAlpha
    {7, 7, 7, 4, E},  // 35 ModelSetColor
    {E},              // 36 ModelShowBoundingSphere
    {4, E},           // 37 ModelShowCollision
    {4, E},           // 38 ModelShowCollisionGeoset
    {4, E},           // 39 ModelSetGeosetsVisible
};

// Stored width and alignment of each argument type: handles and pointers are pointer-sized.
constexpr uint32_t s_typeSize[MODARG_END]  = {4, sizeof(void*), 4, sizeof(C3Vector), 1, 4, sizeof(void*), 1};
constexpr uint32_t s_typeAlign[MODARG_END] = {4, alignof(void*), 4, alignof(C3Vector), 1, 4, alignof(void*), 1};

constexpr uint32_t AlignUp(uint32_t at, uint32_t align) { return (at + align - 1) / align * align; }

constexpr uint32_t ArgOffset(uint32_t kind, uint32_t pos) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < pos; ++i)
    at = AlignUp(at, s_typeAlign[s_kindTypes[kind][i]]) + s_typeSize[s_kindTypes[kind][i]];
  return AlignUp(at, s_typeAlign[s_kindTypes[kind][pos] == E ? 0 : s_kindTypes[kind][pos]]);
}

constexpr uint32_t ArgBytes(uint32_t kind) {
  uint32_t n = 0;
  while (n < MODEL_MOD_MAXARGS && s_kindTypes[kind][n] != E)
    ++n;
  if (n == 0)
    return 0;
  return ArgOffset(kind, n - 1) + s_typeSize[s_kindTypes[kind][n - 1]];
}

// One check per kind: its arguments fit the item.
template <uint32_t KIND>
struct CKindFits {
  static_assert(ArgBytes(KIND) <= MODEL_MOD_ARGBYTES, "the arguments of a deferred kind do not fit the item");
  static constexpr bool value = true;
};
template <size_t... K>
constexpr bool AllKindsFit(std::index_sequence<K...>) { return (CKindFits<(uint32_t)K>::value && ...); }
static_assert(AllKindsFit(std::make_index_sequence<MODEL_MOD_KINDS>()));
static_assert(std::is_trivially_copyable_v<C3Vector>, "3-vectors travel through the argument list");

void ModFinishCopy(HMODEL source, const CModelModArgs& args);

MODELMODPROC s_handlers[MODEL_MOD_KINDS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ModFinishCopy,
};

MODLIST s_pool;

CModelModItem* TakeItem() {
  CModelModItem* item = s_pool.Head();
  if (item) {
    s_pool.Unlink(item);
    return item;
  }
  item = static_cast<CModelModItem*>(YMemAlloc(sizeof(CModelModItem), "CModelModItem", YERR_KIND_TYPE, YMEM_ZEROFILL));
  new (&item->m_link) TYLink<CModelModItem>();
  return item;
}

void ReleaseHandles(const CModelModItem* item) {
  CModelModArgs args(item->m_kind, item->m_args);
  const uint8_t* types = s_kindTypes[item->m_kind];
  for (uint32_t pos = 0; pos < MODEL_MOD_MAXARGS && types[pos] != E; ++pos)
    if (types[pos] == MODARG_HANDLE)
      if (HOBJECT h = args.Handle(pos))
        HandleClose(h);
}

template <class T>
T Read(const uint8_t* bytes, uint32_t at) {
  T value;
  std::memcpy(&value, bytes + at, sizeof value);
  return value;
}

// Kind 7: the source replays the finishing of a waiting copy. The copy's reference on the
// source is dropped once the copy has its own data; the item's reference on the copy goes with
// the other handle arguments after this returns.
void ModFinishCopy(HMODEL source, const CModelModArgs& args) {
  CModel* copy = ModelObject(args.Handle(0));
  if (!copy || (copy->m_state != CMODEL_COPY_WAIT && copy->m_state != CMODEL_COPY_WAIT_ANIM))
    return;
  HOBJECT former = static_cast<HOBJECT>(copy->m_data);
  ModelFinishCopy(copy, ModelObject(source));
  if (former)
    HandleClose(former);
}

}  // namespace

// ---- argument access ---------------------------------------------------------------------------------
const uint8_t* ModelModArgTypes(uint32_t kind)              { return s_kindTypes[kind < MODEL_MOD_KINDS ? kind : 3]; }
uint32_t       ModelModArgOffset(uint32_t kind, uint32_t pos) { return ArgOffset(kind, pos); }

int32_t  CModelModArgs::Int(uint32_t pos) const     { return Read<int32_t>(m_bytes, ArgOffset(m_kind, pos)); }
HOBJECT  CModelModArgs::Handle(uint32_t pos) const  { return Read<HOBJECT>(m_bytes, ArgOffset(m_kind, pos)); }
float    CModelModArgs::Float(uint32_t pos) const   { return Read<float>(m_bytes, ArgOffset(m_kind, pos)); }
uint8_t  CModelModArgs::Byte(uint32_t pos) const    { return m_bytes[ArgOffset(m_kind, pos)]; }
void*    CModelModArgs::Pointer(uint32_t pos) const { return Read<void*>(m_bytes, ArgOffset(m_kind, pos)); }

const C3Vector* CModelModArgs::Vector(uint32_t pos) const {
  return reinterpret_cast<const C3Vector*>(m_bytes + ArgOffset(m_kind, pos));
}

const CImVector* CModelModArgs::Color(uint32_t pos) const {
  return reinterpret_cast<const CImVector*>(m_bytes + ArgOffset(m_kind, pos));
}

// ---- queue, replay, drop --------------------------------------------------------------------------------
void ModelRegisterMod(uint32_t kind, MODELMODPROC proc) {
  YPARAMCHECK(kind < MODEL_MOD_KINDS, "kind");
  s_handlers[kind] = proc;
}

void ModelQueueMod(HMODEL model, uint32_t kind, ...) {
  YPARAMCHECK(model, "model");
  YPARAMCHECK(kind < MODEL_MOD_KINDS, "kind");
  CModel*        m    = ModelObject(model);
  CModelModItem* item = TakeItem();
  m->m_mods.Link(item, STPL_LINK_BEFORE);
  item->m_kind = kind;
  std::memset(item->m_args, 0, sizeof item->m_args);
  va_list ap;
  va_start(ap, kind);
  const uint8_t* types = s_kindTypes[kind];
  for (uint32_t pos = 0; pos < MODEL_MOD_MAXARGS && types[pos] != E; ++pos) {
    uint8_t* at = item->m_args + ArgOffset(kind, pos);
    switch (types[pos]) {
      case MODARG_INT:     { int32_t v = va_arg(ap, int32_t); std::memcpy(at, &v, sizeof v); break; }
      case MODARG_HANDLE:  { HOBJECT v = HandleDuplicate(va_arg(ap, HOBJECT)); std::memcpy(at, &v, sizeof v); break; }
      case MODARG_FLOAT:   { float v = (float)va_arg(ap, double); std::memcpy(at, &v, sizeof v); break; }
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wnon-pod-varargs"   // C3Vector is trivially copyable (asserted above)
#endif
      case MODARG_VECTOR:  { C3Vector v = va_arg(ap, C3Vector); std::memcpy(at, &v, sizeof v); break; }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
      case MODARG_BYTE:
      case MODARG_BYTE2:   { *at = (uint8_t)va_arg(ap, int); break; }
      case MODARG_COLOR:   { uint32_t v = va_arg(ap, uint32_t); std::memcpy(at, &v, sizeof v); break; }
      case MODARG_POINTER: { void* v = va_arg(ap, void*); std::memcpy(at, &v, sizeof v); break; }
      default: break;
    }
  }
  va_end(ap);
}

// A replayed operation may release the model's last outside reference: the replay holds its own
// until the list is done. Operations that queue on another loading model go to that model's list.
void ModelReplayMods(HMODEL model) {
  YPARAMCHECK(model, "model");
  CModel* m    = ModelObject(model);
  bool    held = false;
  while (CModelModItem* item = m->m_mods.Head()) {
    if (!held) {
      HandleDuplicate(model);
      held = true;
    }
    m->m_mods.Unlink(item);
    if (MODELMODPROC proc = s_handlers[item->m_kind])
      proc(model, CModelModArgs(item->m_kind, item->m_args));
    ReleaseHandles(item);
    s_pool.Link(item, STPL_LINK_BEFORE);
  }
  if (held)
    HandleClose(model);
}

void ModelDropMods(HMODEL model) {
  CModel* m = ModelObject(model);
  for (CModelModItem* item = m->m_mods.Head(); item; item = m->m_mods.Next(item))
    ReleaseHandles(item);
  if (!m->m_mods.IsEmpty())
    s_pool.Splice(&m->m_mods, STPL_LINK_BEFORE);
}

void ModelDropFinishCopy(HMODEL source, HMODEL copy) {
  CModel* m = ModelObject(source);
  for (CModelModItem* item = m->m_mods.Head(); item;) {
    CModelModItem* next = m->m_mods.Next(item);
    if (item->m_kind == MODELMOD_FINISHCOPY && CModelModArgs(item->m_kind, item->m_args).Handle(0) == copy) {
      m->m_mods.Unlink(item);
      ReleaseHandles(item);
      s_pool.Link(item, STPL_LINK_BEFORE);
    }
    item = next;
  }
}

void ModelFreeModPool() {
  while (CModelModItem* item = s_pool.Head()) {
    s_pool.Unlink(item);
    YMemFree(item, "CModelModItem", YERR_KIND_TYPE, 0);
  }
}

uint32_t ModelModPoolCount() {
  uint32_t n = 0;
  for (CModelModItem* item = s_pool.Head(); item; item = s_pool.Next(item))
    ++n;
  return n;
}
