// ModelInstance: copies of instances (each member carried by a reference, a duplicate, a clone or
// a reset) and the teardown of per-instance data.
#include "Model/ModelPrivate.h"
#include "Model/ModelSections.h"
#include "Os/OSSystem.h"

#include "Services/GfxSingletonManager.h"
#include "YMem.h"

#include <algorithm>

using NQuillan::C34Matrix;

namespace {

// The shared data of the instances whose copies are being finished, outermost first. A nested
// finishing is only entered below the limit, so the stack never overflows.
const CModelShared* s_copying[MODEL_NESTING_LIMIT + 1];
// Doubles as the index of the next free entry in s_copying. ModelFinishCopy raises it before
// building the instance data and lowers it right afterwards, so entries leave in the reverse of
// the order they came.
uint32_t            s_numCopying;

// Compares shared data, not instances, so two instances of the same file count as one model. With
// A carrying B and B carrying A, finishing A pushes A, B passes and is pushed in its turn, and the
// A below B is found on the stack and refused. The same child attached twice side by side passes
// both times, because its entry is popped before the next one is tested.
bool CopyNestingAllows(const CModelShared* child) {
  return s_numCopying < MODEL_NESTING_LIMIT &&
         std::find(s_copying, s_copying + s_numCopying, child) == s_copying + s_numCopying;
}

// Bits 0 and 1 of the flags word and the 14 words after it.
HGXULIGHT CopyLight(HGXULIGHT source) {
  HGXULIGHT light = GxuLightCreate();
  // A null source still yields a new light with its creation settings, so an empty light slot in
  // the source becomes a filled one in the copy.
  if (!light || !source)
    return light;
  CGxLight* to   = GxuLightLock(light);
  CGxLight* from = GxuLightLock(source);
  if (to && from) {
    // The upper 30 bits stay as GxuLightCreate left them. For example, 0xC in the new light and
    // 0x6 in the source give 0xC | 0x2 = 0xE.
    to->m_flags = (to->m_flags & ~3u) | (from->m_flags & 3u);
    // Starts one word in, because the flags word was merged above and a plain copy would overwrite
    // the bits kept there. The 56 bytes cover offsets 4 to 59, so the layout of CGxLight must not
    // change without this line.
    std::memcpy(reinterpret_cast<uint32_t*>(to) + 1, reinterpret_cast<const uint32_t*>(from) + 1, 14 * sizeof(uint32_t));
  }
  GxuLightUnlock(light);
  GxuLightUnlock(source);
  return light;
}

template <class T>
void CopyGrowable(TYGrowableArray<T>& to, const TYGrowableArray<T>& from) {
  to = from;   // elements by their copy constructor, growth chunk too
}

}  // namespace

// ---- the header ------------------------------------------------------------------------------------
void CModelData::CopyHeader(const CModelData& source) {
  // The world matrix and the texture matrices start afresh; they are not taken from the source.
  m_world          = C34Matrix();
  m_texMatrices    = ModelMatricesNone();
  // MODEL_FLAG_COPYANIM is a one-time request that ModelFinishCopy puts on the source just before
  // construction. It turns into the second argument of AnimCopy here.
  m_anim           = source.m_anim ? AnimCopy(source.m_anim, (source.m_flags & MODEL_FLAG_COPYANIM) ? 1 : 0) : nullptr;
  m_boundsModel    = ModelCopy(source.m_boundsModel, 0);
  m_collisionModel = ModelCopy(source.m_collisionModel, 0);
  m_reserved       = source.m_reserved;
  // The request is masked out so that it does not pass to the copy, and from there to copies of
  // the copy.
  m_flags          = source.m_flags & ~MODEL_FLAG_COPYANIM;
  m_callback       = source.m_callback;
  m_callbackArg    = source.m_callbackArg;
}

// ---- CModelSimple ----------------------------------------------------------------------------------
void* CModelSimple::operator new(size_t bytes) { return YMemAlloc(bytes, __FILE__, __LINE__, 0); }
void  CModelSimple::operator delete(void* ptr) { YMemFree(ptr, __FILE__, __LINE__, 0); }

CModelSimple::CModelSimple() {
  m_geosets.SetCount(0);
  m_colors.SetCount(0);
  m_custGeosets.SetCount(0);
  m_materials.SetCount(0);
  m_textures.SetCount(0);
}

CModelSimple::CModelSimple(const CModelSimple& source) {
  CopyHeader(source);
  m_custGeosets[0].m_position = NQuillan::C3Vector(0.0f);
  m_materials.SetCount(0);
  // Each material gets its own duplicated handle, which the destructor closes. The loop depends on
  // SetCount reporting success, so a failed resize leaves the elements untouched.
  if (m_materials.SetCount(source.m_materials.Count()))
    for (uint32_t i = 0; i < m_materials.Count(); ++i)
      m_materials[i] = static_cast<HMATERIAL>(HandleDuplicate(source.m_materials[i]));
  if (m_textures.SetCount(source.m_textures.Count()))
    for (uint32_t i = 0; i < m_textures.Count(); ++i)
      m_textures[i] = source.m_textures[i];
  if (m_geosets.SetCount(source.m_geosets.Count()))
    for (uint32_t i = 0; i < m_geosets.Count(); ++i)
      m_geosets[i] = source.m_geosets[i];
  if (m_colors.SetCount(source.m_colors.Count()))
    for (uint32_t i = 0; i < m_colors.Count(); ++i)
      m_colors[i] = source.m_colors[i];
  // The copy ends with no entries here, whatever the source held.
  m_custGeosets.SetCount(0);
}

// The texture slots release their textures as they are destroyed.
CModelSimple::~CModelSimple() {
  for (uint32_t i = 0; i < m_materials.Count(); ++i)
    if (m_materials[i])
      HandleClose(m_materials[i]);
  // Comes last, after the material handles have been closed.
  ReleaseHeader();
}

// ---- CModelComplex ---------------------------------------------------------------------------------
void* CModelComplex::operator new(size_t bytes) { return YMemAlloc(bytes, __FILE__, __LINE__, 0); }
void  CModelComplex::operator delete(void* ptr) { YMemFree(ptr, __FILE__, __LINE__, 0); }

CModelComplex::CModelComplex() { m_flags |= MODEL_FLAG_COMPLEX; }

CModelComplex::CModelComplex(const CModelComplex& source) {
  // The source's flags arrive with the header, which is how this copy gets MODEL_FLAG_COMPLEX
  // without setting it.
  CopyHeader(source);
  m_materials.SetCount(source.m_materials.Count());
  for (uint32_t i = 0; i < m_materials.Count(); ++i)
    m_materials[i] = static_cast<HMATERIAL>(HandleDuplicate(source.m_materials[i]));

  // Attached models are copied anew, each under a new link at scale 1.0, in the source's order.
  m_attachments.SetCount(source.m_attachments.Count());
  // One status byte per attachment slot, sized from the slots and zeroed below; the source's
  // status is not carried over.
  m_attachStatus.SetCount(source.m_attachments.Count());
  if (m_attachStatus.Count())
    std::memset(m_attachStatus.Data(), 0, m_attachStatus.Count());
  for (uint32_t slot = 0; slot < m_attachments.Count(); ++slot) {
    const LINKLIST& from = source.m_attachments[slot];
    for (LINKUNIQUE* link = from.Head(); link; link = from.Next(link)) {
      // A child of the same file as a model being copied around it (or one too deep) would
      // copy forever: models attaching each other stop here.
      const CModelShared* child = ModelObject(link->m_model)->m_shared;
      // A refused child is reported and skipped before a link is allocated, so the copy has fewer
      // attachments and no empty link.
      if (!CopyNestingAllows(child)) {
        OsOutputDebugString("Model nesting too deep: %s\n", child->GetName());
        continue;
      }
      // Raw memory plus placement new, matched in the destructor by an explicit destructor call
      // and YMemFree. A plain delete would not fit this pairing.
      LINKUNIQUE* unique = static_cast<LINKUNIQUE*>(YMemAlloc(sizeof(LINKUNIQUE), "LINKUNIQUE", YERR_KIND_TYPE, YMEM_ZEROFILL));
      new (unique) LINKUNIQUE{};
      m_attachments[slot].Link(unique, STPL_LINK_BEFORE);
      // May lead back into ModelFinishCopy for the child, which is why the nesting test has to
      // come first.
      unique->m_model = ModelCopy(link->m_model, 0);
      unique->m_scale = 1.0f;
    }
  }

  m_cameras.SetCount(source.m_cameras.Count());
  // Null entries stay null, so every camera keeps its source index. Emitters and ribbons below
  // follow the same rule.
  for (uint32_t i = 0; i < m_cameras.Count(); ++i)
    m_cameras[i] = source.m_cameras[i] ? CameraDuplicate(source.m_cameras[i]) : nullptr;
  m_cameraMap = source.m_cameraMap;

  m_lights.SetCount(source.m_lights.Count());
  for (uint32_t i = 0; i < m_lights.Count(); ++i)
    m_lights[i] = CopyLight(source.m_lights[i]);

  m_emitters.SetCount(source.m_emitters.Count());
  for (uint32_t i = 0; i < m_emitters.Count(); ++i)
    m_emitters[i] = source.m_emitters[i] ? CEmitterManager::CloneEmitter(source.m_emitters[i], 0) : nullptr;
  m_ribbons.SetCount(source.m_ribbons.Count());
  for (uint32_t i = 0; i < m_ribbons.Count(); ++i)
    m_ribbons[i] = source.m_ribbons[i] ? CRibbonManager::CloneEmitter(source.m_ribbons[i]) : nullptr;

  CopyGrowable(m_textures, source.m_textures);
  CopyGrowable(m_geosets, source.m_geosets);
  CopyGrowable(m_colors, source.m_colors);
  CopyGrowable(m_ownGeosets, source.m_ownGeosets);
  m_hitTestXforms = source.m_hitTestXforms;
}

// The header, the materials, geosets, colours and textures of a simple instance; nothing else.
CModelComplex::CModelComplex(const CModelSimple& source) {
  CopyHeader(source);
  // Must follow CopyHeader, which overwrites the whole flags word with that of the simple source.
  m_flags |= MODEL_FLAG_COMPLEX;
  m_materials.SetCount(source.m_materials.Count());
  for (uint32_t i = 0; i < m_materials.Count(); ++i)
    m_materials[i] = static_cast<HMATERIAL>(HandleDuplicate(source.m_materials[i]));
  m_geosets.SetCount(source.m_geosets.Count());
  for (uint32_t i = 0; i < m_geosets.Count(); ++i)
    m_geosets[i] = source.m_geosets[i];
  m_colors.SetCount(source.m_colors.Count());
  for (uint32_t i = 0; i < m_colors.Count(); ++i)
    m_colors[i] = source.m_colors[i];
  m_textures.SetCount(source.m_textures.Count());
  for (uint32_t i = 0; i < m_textures.Count(); ++i)
    m_textures[i] = source.m_textures[i];
}

// Attached models get their lights switched off before they are released: one held elsewhere
// survives unlit by its former parent.
CModelComplex::~CModelComplex() {
  for (uint32_t slot = 0; slot < m_attachments.Count(); ++slot) {
    LINKLIST& links = m_attachments[slot];
    while (LINKUNIQUE* link = links.Head()) {
      // Unlinking first moves the head on, which is what ends the loop, and keeps the list from
      // pointing at freed memory.
      links.Unlink(link);
      if (link->m_model) {
        // Has to precede HandleClose, since the model may be gone once this handle is released.
        ModelSwitchLightsOff(link->m_model);
        HandleClose(link->m_model);
      }
      link->~LINKUNIQUE();
      YMemFree(link, "LINKUNIQUE", YERR_KIND_TYPE, 0);
    }
  }
  for (uint32_t i = 0; i < m_materials.Count(); ++i)
    if (m_materials[i])
      HandleClose(m_materials[i]);
  for (uint32_t i = 0; i < m_cameras.Count(); ++i)
    if (m_cameras[i])
      HandleClose(m_cameras[i]);
  // Emitters and ribbons are handed back to their managers by detaching, not closed as handles.
  for (uint32_t i = 0; i < m_emitters.Count(); ++i)
    if (m_emitters[i])
      CEmitterManager::DetachEmitter(m_emitters[i]);
  for (uint32_t i = 0; i < m_ribbons.Count(); ++i)
    if (m_ribbons[i])
      CRibbonManager::DetachEmitter(m_ribbons[i]);
  for (uint32_t i = 0; i < m_lights.Count(); ++i)
    if (m_lights[i])
      GxuLightDestroy(m_lights[i]);
  // The arrays are emptied only now because the loops above still needed their contents.
  m_hitTestXforms.Clear();
  m_cameraMap.Clear();
  m_cameras.Clear();
  m_ribbons.Clear();
  m_emitters.Clear();
  m_attachStatus.Clear();
  m_attachments.Clear();
  m_lights.Clear();
  m_textures.Clear();
  m_materials.Clear();
  m_custGeosets.Clear();
  m_colors.Clear();
  m_ownGeosets.Clear();
  m_geosets.Clear();
  ReleaseHeader();
}

// Acts on the model's own lights only and does not descend into its attachments. A model without
// data, or a simple one, is left alone.
void ModelSwitchLightsOff(HMODEL model) {
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data || !data->IsComplex())
    return;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < complex->m_lights.Count(); ++i)
    if (complex->m_lights[i])
      GxuLightEnable(complex->m_lights[i], 0);
}

// ---- copies of CModel ----------------------------------------------------------------------------
CModel* ModelNewCopy(CModel* source) {
  YPARAMCHECK(source->m_shared, "source.shared");
  CModel* copy   = new CModel;
  copy->m_shared = static_cast<HMODELSHARED>(HandleDuplicate(source->m_shared));
  YPARAMCHECK(copy->m_shared, "shared");
  // A loaded source can be copied at once. Otherwise the copy waits, and m_data temporarily holds
  // a duplicated handle to the source instead of instance data, so m_state must be checked before
  // m_data is interpreted.
  if (source->m_state == CMODEL_LOADED) {
    ModelFinishCopy(copy, source);
    return copy;
  }
  copy->m_data  = HandleDuplicate(source);
  copy->m_state = CMODEL_COPY_WAIT;
  return copy;
}

void ModelFinishCopy(CModel* copy, CModel* source) {
  YPARAMCHECK(source->m_state == CMODEL_LOADED, "source.state == CMODEL_LOADED");
  YPARAMCHECK(source->m_data, "source.data");
  CModelData* from = static_cast<CModelData*>(source->m_data);
  // Set on the source because the copy constructors see nothing else. It must be in place before
  // construction and is cleared straight after, or later copies would ask for the same treatment.
  if (copy->m_state == CMODEL_COPY_WAIT_ANIM)
    from->m_flags |= MODEL_FLAG_COPYANIM;
  CModelData* data;
  YPARAMCHECK(s_numCopying <= MODEL_NESTING_LIMIT, "s_numCopying <= MODEL_NESTING_LIMIT");
  // Pushed before construction because the complex copy constructor consults the stack for each
  // attached child.
  s_copying[s_numCopying++] = source->m_shared;
  if (from->IsComplex())
    data = new CModelComplex(*static_cast<CModelComplex*>(from));
  else
    data = new CModelSimple(*static_cast<CModelSimple*>(from));
  --s_numCopying;
  from->m_flags &= ~MODEL_FLAG_COPYANIM;
  YPARAMCHECK(data, "data");
  // A source that became the placeholder cube while the copy waited has new shared data.
  if (copy->m_shared != source->m_shared) {
    HandleClose(copy->m_shared);
    copy->m_shared = static_cast<HMODELSHARED>(HandleDuplicate(source->m_shared));
  }
  // Overwrites m_data without closing what was there, so a waiting copy's handle to its source is
  // the caller's to release, and only after this call has finished with the source.
  copy->m_data  = data;
  copy->m_state = CMODEL_LOADED;
  // A copy made at once has no handle yet and nothing queued.
  if (!copy->m_mods.IsEmpty())
    ModelReplayMods(copy);
}
