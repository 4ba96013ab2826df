// ModelAttach: models hung on the link points of a complex instance. A link owns one reference
// on its model; a model may hang under several parents or several times under one, but never
// under itself or under one of its own attached models.
#include "Model/ModelPrivate.h"

#include "Anim/AnimQuery.h"
#include "YMem.h"

#include <cmath>

namespace {

// Smallest magnitude of scale that ModelAttach accepts. The sign plays no part: -1 passes, while
// 0.0000001 is refused as if it were zero.
constexpr float SCALE_MIN = 2.3841858e-07f;   // 2^-22

// The local starts null so that a call which fills nothing in comes back as null. Functions that
// change attachments then queue their work; the queries give up with 0.
CModelData* Loaded(HMODEL model) {
  void* data = nullptr;
  ModelGetData(model, &data);
  return static_cast<CModelData*>(data);
}

// The slot list of a link id; null when the instance is not complex or has no such link point.
LINKLIST* SlotOf(HMODEL model, CModelData* data, uint32_t id) {
  if (!data->IsComplex())
    return nullptr;
  CModelShared* shared = ModelObject(model)->m_shared;
  YPARAMCHECK(shared, "dataptr");
  // Link ids index m_linkPoints, whose values are slot numbers, negative for no link point. With
  // {-1, 2}, id 0 gives null and id 1 gives slot 2. The sign must be tested before the cast to
  // uint32_t, which would turn -1 into a huge slot.
  if (id >= shared->m_linkPoints.Count() || shared->m_linkPoints[id] < 0)
    return nullptr;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  uint32_t       slot    = (uint32_t)shared->m_linkPoints[id];
  // The slot number comes from the shared table but the slots belong to the instance, so it is
  // checked against the instance's own array too.
  if (!complex->m_attachments.CheckIndex(slot))
    return nullptr;
  return &complex->m_attachments[slot];
}

// True when `target` is `model` or hangs anywhere below it.
bool Reaches(HMODEL model, HMODEL target, uint32_t depth) {
  if (model == target)
    return true;
  CModelData* data = ModelDataOf(ModelObject(model));
  // The bound ends the descent: a target more than MODEL_WALK_DEPTH levels down is not found. The
  // model at the bound has itself been compared already; only its attached models are left out.
  if (!data || !data->IsComplex() || depth >= MODEL_WALK_DEPTH)
    return false;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t slot = 0; slot < complex->m_attachments.Count(); ++slot) {
    LINKLIST& links = complex->m_attachments[slot];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      if (link->m_model && Reaches(link->m_model, target, depth + 1))
        return true;
  }
  return false;
}

void FreeLink(LINKLIST* links, LINKUNIQUE* link) {
  if (link->m_model) {
    // The lights go off while the link's reference still holds the model; after HandleClose the
    // model may be gone.
    ModelEnableLights(link->m_model, 0);
    HandleClose(link->m_model);
  }
  links->Unlink(link);
  // The node was built by placement new in YMemAlloc memory, so it is destroyed by hand and then
  // freed, after it has left the list.
  link->~LINKUNIQUE();
  YMemFree(link, "LINKUNIQUE", YERR_KIND_TYPE, 0);
}

void EmptySlot(LINKLIST* links) {
  // The head is read afresh on each pass because FreeLink has just freed the previous one;
  // stepping on from that node would read freed memory.
  while (LINKUNIQUE* link = links->Head())
    FreeLink(links, link);
}

// The argument positions follow the order in which ModelAttach queues them: id, child, scale. The
// result is dropped, so a queued attach that is refused here is not reported to the caller who was
// told 1.
void ModAttach(HMODEL m, const CModelModArgs& a) { ModelAttach(m, a.Int(0), a.Handle(1), a.Float(2)); }
void ModDetach(HMODEL m, const CModelModArgs& a) { ModelDetach(m, a.Int(0), a.Handle(1)); }
void ModDetachLinkPoint(HMODEL m, const CModelModArgs& a) { ModelDetachLinkPoint(m, a.Int(0)); }
void ModDetachAll(HMODEL m, const CModelModArgs&) { ModelDetachAll(m); }

}  // namespace

void ModelAttachRegisterMods() {
  // These numbers must agree with the ones the functions below pass to ModelQueueMod, or queued
  // work would reach the wrong handler.
  ModelRegisterMod(0, ModAttach);
  ModelRegisterMod(3, ModDetachAll);
  ModelRegisterMod(4, ModDetachLinkPoint);
  ModelRegisterMod(17, ModDetach);
}

// Returns 1 when the child is attached or the request is queued, 0 when it is refused. Scale and
// child are checked before the load test, so a bad request never enters the queue; the link point
// and the loop test need loaded data and wait for the replay.
int ModelAttach(HMODEL parent, uint32_t id, HMODEL child, float scale) {
  YPARAMCHECK(parent, "modelptr");
  if (std::fabs(scale) < SCALE_MIN) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "CMath::fnotequal_(scale,0.0f)", 0, 1);
    return 0;
  }
  if (!child) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "((CModel *)((CHandleObject*)(child)))", 0, 1);
    return 0;
  }
  CModelData* data = Loaded(parent);
  if (!data) {
    ModelQueueMod(parent, 0, (int32_t)id, child, scale);
    return 1;
  }
  LINKLIST* links = SlotOf(parent, data, id);
  // Asks whether the parent is the child itself or hangs below it, since either would close a loop
  // that the recursive walks could not leave.
  if (!links || Reaches(child, parent, 0))
    return 0;
  LINKUNIQUE* link = static_cast<LINKUNIQUE*>(YMemAlloc(sizeof(LINKUNIQUE), "LINKUNIQUE", YERR_KIND_TYPE, YMEM_ZEROFILL));
  new (link) LINKUNIQUE{};
  links->Link(link, STPL_LINK_BEFORE);
  // This is the link's own reference, given back by FreeLink; the caller keeps its own. Attaching
  // the same child twice makes two links with a reference each.
  link->m_model = HandleDuplicate(child);
  link->m_scale = scale;
  // The child takes over the parent's callback and argument as they are at this moment.
  ModelSetCallback(child, data->m_callback, data->m_callbackArg, 1);
  return 1;
}

// Removes at most one link, so a child hung twice on this link point needs two calls. A child that
// is not found still gives 1.
int ModelDetach(HMODEL parent, uint32_t id, HMODEL child) {
  YPARAMCHECK(parent, "modelptr");
  CModelData* data = Loaded(parent);
  if (!data) {
    ModelQueueMod(parent, 17, (int32_t)id, child);
    return 1;
  }
  LINKLIST* links = SlotOf(parent, data, id);
  if (!links)
    return 0;
  if (!child) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "childptr", 0, 1);
    return 0;
  }
  for (LINKUNIQUE* link = links->Head(); link; link = links->Next(link))
    if (link->m_model == child) {
      FreeLink(links, link);
      // The loop has to end here: its step would call Next on the node just freed.
      break;
    }
  return 1;
}

int ModelDetachLinkPoint(HMODEL parent, uint32_t id) {
  YPARAMCHECK(parent, "modelptr");
  CModelData* data = Loaded(parent);
  if (!data) {
    ModelQueueMod(parent, 4, (int32_t)id);
    return 1;
  }
  LINKLIST* links = SlotOf(parent, data, id);
  if (!links)
    return 0;
  EmptySlot(links);
  return 1;
}

void ModelDetachAll(HMODEL parent) {
  YPARAMCHECK(parent, "modelptr");
  CModelData* data = Loaded(parent);
  if (!data) {
    ModelQueueMod(parent, 3);
    return;
  }
  if (!data->IsComplex())
    return;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t slot = 0; slot < complex->m_attachments.Count(); ++slot)
    EmptySlot(&complex->m_attachments[slot]);
}

int ModelHasLinkPoint(HMODEL model, uint32_t id) {
  CModelData* data = Loaded(model);
  return data && SlotOf(model, data, id) ? 1 : 0;
}

// On entry *entries is the room in the list, on return the number written. With three models
// attached and room for two, two are written and the result is still 1; ModelGetNumAttachedModels
// gives the full count.
int ModelGetAttachedModels(HMODEL model, uint32_t id, HMODEL* list, uint32_t* entries) {
  YPARAMCHECK(list, "modelList");
  YPARAMCHECK(entries, "entriesInOut");
  YPARAMCHECK(*entries > 0, "*entriesInOut > 0");
  uint32_t    capacity = *entries;
  *entries             = 0;
  CModelData* data     = Loaded(model);
  LINKLIST*   links    = data ? SlotOf(model, data, id) : nullptr;
  if (!links)
    return 0;
  for (LINKUNIQUE* link = links->Head(); link && *entries < capacity; link = links->Next(link))
    list[(*entries)++] = HandleDuplicate(link->m_model);
  return 1;
}

int ModelGetNumAttachedModels(HMODEL model, uint32_t id, uint32_t* count) {
  YPARAMCHECK(count, "numLinked");
  *count            = 0;
  CModelData* data  = Loaded(model);
  LINKLIST*   links = data ? SlotOf(model, data, id) : nullptr;
  if (!links)
    return 0;
  for (LINKUNIQUE* link = links->Head(); link; link = links->Next(link))
    ++*count;
  return 1;
}

// Goes from slot to link id through the animation, then from id to pivot. On false the pivot is
// left untouched, so callers that need a default must set it first.
bool ModelSlotPivot(const CModelComplex* complex, const CModelShared* shared, uint32_t slot,
                    NQuillan::C3Vector* pivot) {
  if (!complex->m_anim)
    return false;
  uint32_t id = AnimGetModelObjLinkId(complex->m_anim, slot);
  if (id >= shared->m_pivots.Count())
    return false;
  *pivot = shared->m_pivots.Data()[id];
  return true;
}

// Gives the pivot as stored in the shared data, with no world transform applied.
int ModelGetLinkPointPosition(HMODEL model, uint32_t id, NQuillan::C3Vector* position) {
  YPARAMCHECK(position, "position");
  CModelData* data = Loaded(model);
  if (!data || !SlotOf(model, data, id))
    return 0;
  const CModelShared* shared = ModelObject(model)->m_shared;
  // SlotOf has already proved that the instance is complex and that this entry exists and is not
  // negative, which the index and both casts rely on.
  uint32_t            slot   = (uint32_t)shared->m_linkPoints[id];
  return ModelSlotPivot(static_cast<CModelComplex*>(data), shared, slot, position) ? 1 : 0;
}

uint32_t ModelGetNumAttachmentSlots(HMODEL model) {
  CModelData* data = Loaded(model);
  if (!data || !data->IsComplex())
    return 0;
  return static_cast<CModelComplex*>(data)->m_attachments.Count();
}

// Switches only the model's own lights; models attached to it keep their state.
void ModelEnableLights(HMODEL model, int enable) {
  CModelData* data = Loaded(model);
  if (!data || !data->IsComplex())
    return;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  for (uint32_t i = 0; i < complex->m_lights.Count(); ++i)
    if (complex->m_lights[i])
      GxuLightEnable(complex->m_lights[i], enable ? 1 : 0);
}
