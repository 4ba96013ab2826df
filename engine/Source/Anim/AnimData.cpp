/*
 * Builds and owns the two halves of a model animation: the data that several instances can share,
 * and the state of one instance, which holds a handle on that data. A build starts with
 * AnimDataCreate, which sizes the arrays from the object counts, then hands out slots kind by
 * kind, registers object ids, links parents and ends with AnimDataFinish. An object has two
 * indexes: its file-wide id, and its splitIndex within the array of its kind, which finds the
 * matching state record in an instance. Failures return false or null up the call chain, and the
 * first recorded message of a load stays in a static buffer. AnimCopy and AnimResetInstance make
 * and restart instances, and a process-wide clock supplies their start times.
 */
#include "Anim/AnimData.h"

#include "Anim/AnimInt.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLSequences.h"
#include "Os/Time.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

// ---- failure record ----------------------------------------------------------------------------
char s_loadError[256];

// ---- clock ---------------------------------------------------------------------------------------
ANIMCLOCKPROC s_clockSource = nullptr;

// A source set by AnimSetClockSource takes the place of the system clock; setting null brings the
// system clock back.
uint32_t ClockNow() {
  return s_clockSource ? s_clockSource() : OsGetAsyncTimeMs();
}

// ---- kind arrays -----------------------------------------------------------------------------
template <class T>
T* NewObject(CAnimArray<T>& objects, uint32_t& used) {
  // The number of used slots is also the index of the next free one. With 3 slots and 2 used, the
  // object gets splitIndex 2 and used becomes 3; the next call reports an error and returns null.
  if (used >= objects.Count()) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "newobj", 0, 1);
    return nullptr;
  }
  // Other lists keep this address (the id table, the roots and the children lists), so the array
  // must not be reallocated while the animation is in use.
  T* object          = &objects.Data()[used];
  object->splitIndex = used++;
  return object;
}

// Stamps the whole array before any slot is handed out, so AnimLinkStatus can later tell from the
// object alone which state array belongs to it.
template <class T>
void SetType(CAnimArray<T>& objects, uint8_t type) {
  for (uint32_t i = 0; i < objects.Count(); ++i)
    objects.Data()[i].type = type;
}

template <class T>
CAnimStatus* StatusOf(CAnimArray<T>& records, uint32_t index) {
  // The check is repeated after the assert so that an index out of range still gives null where
  // asserts do nothing. The record type must derive from CAnimStatus for the returned pointer to
  // convert.
  YASSERT(index < records.Count());
  return index < records.Count() ? &records.Data()[index] : nullptr;
}

template <class T>
void CopyArray(CAnimArray<T>& to, const CAnimArray<T>& from) {
  // Elements are assigned one by one, so a record type's own assignment operator is respected.
  if (!to.Alloc(from.Count()))
    return;
  for (uint32_t i = 0; i < from.Count(); ++i)
    to.Data()[i] = from.Data()[i];
}

// Sizes come from the same counts as the shared arrays, so a splitIndex valid there is valid here
// too. The chain stops at the first refusal and leaves the earlier arrays for the caller to
// release with the instance. Sequence and global sequence state is sized later, by the sequence
// readers.
bool AllocInstanceArrays(CAnimUnique* unique, const uint32_t counts[NUM_OBJ_TYPES], uint32_t total,
                         uint32_t numGeosetAnims, uint32_t numCameras, uint32_t numTexLayers) {
  return unique->helperStatus.Alloc(counts[OBJ_TYPE_HELPER]) && unique->lightStatus.Alloc(counts[OBJ_TYPE_LIGHT]) &&
         unique->modelStatus.Alloc(counts[OBJ_TYPE_MODEL]) && unique->boneStatus.Alloc(counts[OBJ_TYPE_BONE]) &&
         unique->emitterStatus.Alloc(counts[OBJ_TYPE_EMITTER2]) &&
         unique->ribbonStatus.Alloc(counts[OBJ_TYPE_RIBBON]) && unique->eventStatus.Alloc(counts[OBJ_TYPE_EVENT]) &&
         unique->status.Alloc(total) && unique->geosetStatus.Alloc(numGeosetAnims) &&
         unique->cameraStatus.Alloc(numCameras) && unique->layerStatus.Alloc(numTexLayers);
}

// The obj table has one pointer per object id over all kinds, while the kind arrays hold the
// objects themselves. On false, what was already allocated stays with the shared data, which the
// caller deletes.
bool AllocSharedArrays(CAnimShared* shared, const uint32_t counts[NUM_OBJ_TYPES], uint32_t total,
                       uint32_t numGeosetAnims, uint32_t numCameras, uint32_t numTexLayers) {
  if (!shared->helpers.Alloc(counts[OBJ_TYPE_HELPER]) || !shared->lights.Alloc(counts[OBJ_TYPE_LIGHT]) ||
      !shared->modelObjs.Alloc(counts[OBJ_TYPE_MODEL]) || !shared->bones.Alloc(counts[OBJ_TYPE_BONE]) ||
      !shared->emitters.Alloc(counts[OBJ_TYPE_EMITTER2]) || !shared->ribbons.Alloc(counts[OBJ_TYPE_RIBBON]) ||
      !shared->events.Alloc(counts[OBJ_TYPE_EVENT]) || !shared->cameras.Alloc(numCameras) ||
      !shared->texLayers.Alloc(numTexLayers) || !shared->geosetAnims.Alloc(numGeosetAnims) ||
      !shared->obj.Alloc(total) || !shared->objectOrder.Alloc(total))
    return false;
  SetType(shared->helpers, OBJ_TYPE_HELPER);
  SetType(shared->lights, OBJ_TYPE_LIGHT);
  SetType(shared->modelObjs, OBJ_TYPE_MODEL);
  SetType(shared->bones, OBJ_TYPE_BONE);
  SetType(shared->emitters, OBJ_TYPE_EMITTER2);
  SetType(shared->ribbons, OBJ_TYPE_RIBBON);
  SetType(shared->events, OBJ_TYPE_EVENT);
  // The order starts as the identity: with 3 objects it reads 0, 1, 2.
  for (uint32_t i = 0; i < total; ++i)
    shared->objectOrder.Data()[i] = i;
  shared->geosetAnimIndex.Reserve(numGeosetAnims, 0);
  return true;
}

bool HasKeys(const CTrackBase& track) {
  return track.TotalKeys() != 0;
}

}  // namespace

// ---- failure record --------------------------------------------------------------------------

void AnimLoadReset() {
  // Has to run before a new load, since a message left from an earlier one would both count as a
  // failure and keep the new message out.
  s_loadError[0] = 0;
}

// The first failure wins, because later ones are often just its consequences. The result is always
// false, so a builder can fail with a single return statement.
bool AnimLoadFail(const char* check) {
  if (!s_loadError[0])
    YStrCopy(s_loadError, check, sizeof(s_loadError));
  return false;
}

// Same rule as AnimLoadFail, with the message formatted into the buffer. Text beyond 255
// characters is cut off.
bool AnimLoadFailf(const char* format, ...) {
  if (s_loadError[0])
    return false;
  va_list args;
  va_start(args, format);
  vsnprintf(s_loadError, sizeof(s_loadError), format, args);
  va_end(args);
  return false;
}

// The text itself is the failure mark, so a check reported with an empty string would not
// register.
bool AnimLoadFailed() {
  return s_loadError[0] != 0;
}

// The pointer refers to the static buffer: copy the text if it must outlive the next
// AnimLoadReset.
const char* AnimLoadError() {
  return s_loadError;
}

// ---- clock -----------------------------------------------------------------------------------

CAnimClock g_animClock;

// Takes a first reading so that the first AnimClockRead measures from here and not from zero.
void AnimClockInitialize() {
  g_animClock.lastFrameId = -1;
  g_animClock.now         = ClockNow();
  g_animClock.frameTime   = 0;
}

// Returns the stored reading, not the current time, so all callers between two clock reads see the
// same moment.
uint32_t AnimGetTime() {
  return g_animClock.now;
}

int32_t AnimGetFrameTime() {
  return g_animClock.frameTime;
}

// The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFFB to 5
// gives a frame time of 10.
void AnimClockRead(int32_t frameId) {
  uint32_t now            = ClockNow();
  g_animClock.frameTime   = (int32_t)(now - g_animClock.now);
  g_animClock.now         = now;
  g_animClock.lastFrameId = frameId;
}

// Both values are taken as given; the frame time is not derived from the previous clock, and
// lastFrameId keeps its value.
void AnimClockSet(uint32_t clock, int32_t frameTime) {
  g_animClock.now       = clock;
  g_animClock.frameTime = frameTime;
}

// The stored time is not read again here, so the next AnimClockRead measures from the old source's
// last value to the new source's first.
void AnimSetClockSource(ANIMCLOCKPROC source) {
  s_clockSource = source;
}

// ---- records -----------------------------------------------------------------------------------

void CSeqOrdering::Free() {
  // The variations arrays belong to the entries and must go before the array that holds the
  // entries. Null and zero afterwards make a second call harmless.
  for (uint32_t i = 0; i < orderCount; ++i)
    delete[] order[i].variations;
  delete[] order;
  order      = nullptr;
  orderCount = 0;
}

void* CAnimShared::operator new(size_t bytes) {
  return YMemAlloc(bytes, "HANIMDATA", YERR_KIND_TYPE, 0);
}

void CAnimShared::operator delete(void* ptr) {
  YMemFree(ptr, "HANIMDATA", YERR_KIND_TYPE, 0);
}

// The roots list holds plain pointers into the kind arrays, so it is emptied before they are
// freed.
CAnimShared::~CAnimShared() {
  roots.Clear();
  geosetAnimIndex.Clear();
  texLayers.Free();
  events.Free();
  cameras.Free();
  ribbons.Free();
  emitters.Free();
  modelObjs.Free();
  lights.Free();
  bones.Free();
  helpers.Free();
  texAnims.Free();
  geosetAnims.Free();
  obj.Free();
  globalSeqs.Free();
  seq.Free();
  objectOrder.Free();
  // Frees the arrays behind the raw pointers in each ordering first; once the list is cleared,
  // those pointers are gone.
  for (uint32_t i = 0; i < seqOrder.Count(); ++i)
    seqOrder[i].Free();
  seqOrder.Clear();
}

void* CAnimUnique::operator new(size_t bytes) {
  return YMemAlloc(bytes, "HANIM", YERR_KIND_TYPE, 0);
}

void CAnimUnique::operator delete(void* ptr) {
  YMemFree(ptr, "HANIM", YERR_KIND_TYPE, 0);
}

// Gives back this instance's handle on the shared data. The pointer is still null when the
// instance is dropped before AnimDataCreate or AnimCopy has attached the data.
CAnimUnique::~CAnimUnique() {
  if (shared)
    HandleClose(shared);
  shared = nullptr;
}

// ---- building ----------------------------------------------------------------------------------

HANIM AnimDataCreate(const uint32_t counts[NUM_OBJ_TYPES], uint32_t numGeosetAnims, uint32_t numCameras,
                     uint32_t numTexLayers) {
  // Summed in 64 bits because the counts can wrap in 32: 0xFFFFFFFF and 2 would add up to 1, and
  // the id tables would be far smaller than the kind arrays.
  uint64_t total64 = 0;
  for (uint32_t k = 0; k < NUM_OBJ_TYPES; ++k)
    total64 += counts[k];
  if (total64 > 0xFFFFFFFEu)
    return nullptr;
  uint32_t total = (uint32_t)total64;
  CAnimShared* shared = new CAnimShared;
  if (!shared)
    return nullptr;
  if (!AllocSharedArrays(shared, counts, total, numGeosetAnims, numCameras, numTexLayers)) {
    delete shared;
    return nullptr;
  }
  CAnimUnique* unique = new CAnimUnique;
  // No handle exists yet, so both halves are deleted directly. The instance does not point at the
  // shared data at this stage, so its destructor leaves that data alone and it needs its own
  // delete.
  if (!unique || !AllocInstanceArrays(unique, counts, total, numGeosetAnims, numCameras, numTexLayers)) {
    delete unique;
    delete shared;
    return nullptr;
  }
  // From here on the instance owns a handle on the shared data and closes it in its destructor.
  // The instance itself is returned without a HandleCreate call.
  unique->shared = static_cast<CAnimShared*>(HandleCreate(shared));
  return unique;
}

// These functions hand out the next slot of their kind, up to the count given to AnimDataCreate,
// and return null past it. The object has no id or parent yet; AnimDataSetObjectId and
// AnimDataSetParent must follow.
CAnimObj* AnimDataNewHelper(HANIMDATA shared)        { return NewObject(shared->helpers, shared->numHelpers); }
CAnimBone* AnimDataNewBone(HANIMDATA shared)         { return NewObject(shared->bones, shared->numBones); }
CAnimLight* AnimDataNewLight(HANIMDATA shared)       { return NewObject(shared->lights, shared->numLights); }
CAnimModelObj* AnimDataNewModelObj(HANIMDATA shared) { return NewObject(shared->modelObjs, shared->numModelObjs); }
CAnimEmitter2* AnimDataNewEmitter(HANIMDATA shared)  { return NewObject(shared->emitters, shared->numEmitters); }
CAnimRibbon* AnimDataNewRibbon(HANIMDATA shared)     { return NewObject(shared->ribbons, shared->numRibbons); }
CAnimEvent* AnimDataNewEvent(HANIMDATA shared)       { return NewObject(shared->events, shared->numEvents); }

// Ids share one range over all kinds, sized by the total object count: with 3 objects, ids 0 to 2
// are accepted and 3 is refused. As duplicates are refused too, registering that many objects
// leaves no gap in the table. A refused object is not changed.
bool AnimDataSetObjectId(HANIMDATA shared, CAnimObj* object, uint32_t id) {
  YASSERT(shared && object);
  if (id >= shared->obj.Count())
    return AnimLoadFailf("Object \"%s\" has an ID (%d) that exceeds the number of objects (%d)\n", object->name,
                         (int)id, (int)shared->obj.Count());
  if (shared->obj.Data()[id])
    return AnimLoadFailf("Object \"%s\" has a duplicate object ID %d\n", object->name, (int)id);
  object->objectId        = id;
  shared->obj.Data()[id]  = object;
  return true;
}

// Also returns null, without an error report, for an id in range that has no object registered
// yet.
CAnimObj* AnimDataGetObject(HANIMDATA shared, uint32_t id) {
  YASSERT(shared);
  if (id >= shared->obj.Count()) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "nodeIndex < shared->obj.Count()", 0, 1);
    return nullptr;
  }
  return shared->obj.Data()[id];
}

// The parent is looked up in the id table, so register the ids of all objects before linking any.
// Link each object once: a second call would list it twice and upset the visit count in
// AnimDataFinish.
bool AnimDataSetParent(HANIMDATA shared, CAnimObj* object, uint32_t parentId) {
  if (parentId == ANIM_NONE) {
    *shared->roots.New() = object;
    return true;
  }
  CAnimObj* parent = AnimDataGetObject(shared, parentId);
  if (!parent)
    return false;
  *parent->children.New() = object;
  return true;
}

// Maps 0 to 1 onto 0 to 32767, rounded to nearest. For 0.5 the product 16383.5 becomes 16384; for
// 1.0 the floor of 32767.5 gives 32767. Larger values are clamped to 1.0 first.
int32_t AnimSeqFrequency(float frequency) {
  double f = (double)frequency;
  if (!(f > 0.0))
    return 0;   // NaN and negatives
  if (f > 1.0)
    f = 1.0;
  return (int32_t)std::floor(f * 32767.0 + 0.5);
}

// Fills the sequence and global sequence tables with the matching instance state. The SEQS section
// is optional, but one that is present must hold at least one sequence. A false return can leave
// tables allocated or partly filled; nothing is freed here.
bool AnimReadSequencesFromImage(const void* image, uint32_t imageSize, HANIM unique, HANIMDATA shared) {
  const uint8_t* base = static_cast<const uint8_t*>(image);
  const uint8_t* from = base;
  const uint8_t* sec  = static_cast<const uint8_t*>(MDLFileFindSection(image, imageSize, MDLTag("SEQS")));
  uint32_t numSeqs = 0;
  if (sec) {
    uint32_t bytes        = AnimGetU32(sec);
    const uint8_t* data   = sec + 4;
    // The search for GLBS starts behind this section, or at the start of the image when there is
    // no SEQS.
    from                  = data + bytes;
    // A section too short to hold the count is treated as having zero sequences and is refused
    // below.
    numSeqs               = bytes >= 4 ? AnimGetU32(data) : 0;
    if (!numSeqs)
      return AnimLoadFail("numSequences");
    if (numSeqs > ANIM_MAX_SEQUENCES)
      return AnimLoadFail("numSequences <= uint8(0xff)");
    // The section must be exactly the 4-byte count plus whole records, which keeps the reads in
    // the loop inside it. The product is taken in 64 bits so that it cannot wrap.
    if ((uint64_t)numSeqs * ANIM_SEQ_RECORD_SIZE + 4 != bytes)
      return AnimLoadFail("seqDataDone == data");
    if (!shared->seq.Alloc(numSeqs) || !unique->seqState.Alloc(numSeqs))
      return AnimLoadFail("seq");
    for (uint32_t i = 0; i < numSeqs; ++i) {
      const uint8_t* r = data + 4 + (size_t)i * ANIM_SEQ_RECORD_SIZE;
      CAnimSeq& s      = shared->seq.Data()[i];
      YStrCopy(s.name, reinterpret_cast<const char*>(r), sizeof(s.name));
      s.start        = AnimGetU32(r + 80);
      s.end          = AnimGetU32(r + 84);
      s.moveSpeed    = AnimGetF32(r + 88);
      s.flags        = AnimGetU32(r + 92);
      s.boundsRadius = AnimGetF32(r + 96);
      s.minExtent    = C3Vector(AnimGetF32(r + 100), AnimGetF32(r + 104), AnimGetF32(r + 108));
      s.maxExtent    = C3Vector(AnimGetF32(r + 112), AnimGetF32(r + 116), AnimGetF32(r + 120));
      s.frequency    = AnimSeqFrequency(AnimGetF32(r + 124));
      s.replayMin    = AnimGetU32(r + 128);
      s.replayMax    = AnimGetU32(r + 132);
      // Zero in the image means no value given, so the default blend time of the new record stays.
      if (uint32_t blend = AnimGetU32(r + 136))
        s.blendTime = blend;
      // Compared as signed numbers, so a start of 0xFFFFFFFF counts as -1 and may come before an
      // end of 0. A sequence with equal start and end passes.
      if ((int32_t)s.end < (int32_t)s.start)
        return AnimLoadFail("seq.start <= seq.end");
    }
  }
  // The size passed on is what remains after the SEQS section, since the search begins at a later
  // address.
  const uint8_t* glbs = static_cast<const uint8_t*>(
      MDLFileFindSection(from, imageSize - (uint32_t)(from - base), MDLTag("GLBS")));
  uint32_t numGlobals = 0;
  if (glbs) {
    // GLBS has no count of its own: it is a plain run of 4-byte durations, so 12 bytes mean 3
    // global sequences. An empty section gives none and is accepted.
    uint32_t bytes = AnimGetU32(glbs);
    if (bytes % 4)
      return AnimLoadFail("(numGlobalSeqs * sizeof(MDLGLOBALSEQSECTION)) == sectionBytes");
    numGlobals = bytes / 4;
    if (numGlobals > ANIM_MAX_SEQUENCES)
      return AnimLoadFail("globalSeqs.Count() <= uint8(0xff)");
    if (!shared->globalSeqs.Alloc(numGlobals) || !unique->globalSeqTime.Alloc(numGlobals))
      return AnimLoadFail("globalSeqs");
    for (uint32_t i = 0; i < numGlobals; ++i)
      shared->globalSeqs.Data()[i] = AnimGetU32(glbs + 4 + 4 * (size_t)i);
  }
  unique->lastUpdate = AnimGetTime();
  return true;
}

// Builds the table from object id to state record. A light with id 5 that was the first light
// handed out has splitIndex 0, so status[5] points at lightStatus[0]. The pointers lead into this
// instance's own arrays, so the table must be built anew for each instance and again if those
// arrays are reallocated.
void AnimLinkStatus(HANIM unique, HANIMDATA shared) {
  for (uint32_t i = 0; i < shared->obj.Count(); ++i) {
    CAnimObj* object = shared->obj.Data()[i];
    YASSERT(object);
    if (!object) {
      unique->status.Data()[i] = nullptr;
      continue;
    }
    CAnimStatus* status = nullptr;
    switch (object->type) {
      case OBJ_TYPE_HELPER:   status = StatusOf(unique->helperStatus, object->splitIndex); break;
      case OBJ_TYPE_LIGHT:    status = StatusOf(unique->lightStatus, object->splitIndex); break;
      case OBJ_TYPE_MODEL:    status = StatusOf(unique->modelStatus, object->splitIndex); break;
      case OBJ_TYPE_BONE:     status = StatusOf(unique->boneStatus, object->splitIndex); break;
      case OBJ_TYPE_EMITTER2: status = StatusOf(unique->emitterStatus, object->splitIndex); break;
      case OBJ_TYPE_RIBBON:   status = StatusOf(unique->ribbonStatus, object->splitIndex); break;
      case OBJ_TYPE_EVENT:    status = StatusOf(unique->eventStatus, object->splitIndex); break;
      default:                YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "object->type", 0, 1); break;
    }
    unique->status.Data()[i] = status;
  }
}

// Runs last, once all ids and parents are set. It links the state records, drops inheritance flags
// that have no effect, checks that the hierarchy is a proper tree and derives the summary flags.
bool AnimDataFinish(HANIM unique, HANIMDATA shared) {
  AnimLinkStatus(unique, shared);
  // The inheritance pass, walked with an explicit stack: a chain of any length stays off the
  // machine stack. Objects that no root reaches hang in a parent cycle.
  struct ITEM { CAnimObj* object; uint8_t inherited; };
  std::vector<ITEM> stack;
  // Pushed backwards so that the stack gives them back in list order; the children below are
  // handled the same way.
  for (uint32_t i = shared->roots.Count(); i-- > 0;)
    stack.push_back({shared->roots[i], 0});
  uint32_t visited = 0;
  while (!stack.empty()) {
    ITEM item = stack.back();
    stack.pop_back();
    // Going past the object count means some object was reached twice. Stopping here also
    // guarantees that the loop ends.
    if (++visited > shared->obj.Count())
      return AnimLoadFail("parent cycle");
    CAnimObj* o = item.object;
    // The inherited bits say which transform kinds some ancestor animates and still passes down.
    // Say the root has translation keys and its child refuses translation and rotation: the child
    // keeps the translation flag, which matters, and loses the rotation flag, as no rotation comes
    // from above.
    o->flags &= (uint8_t)~(ANIMOBJ_DONTINHERIT & ~item.inherited);
    // A kind the object refuses is cut off for its descendants too, unless its own keys add it
    // back. In the example above the grandchildren inherit nothing from the root's translation.
    uint8_t inherited = (uint8_t)(item.inherited & ~(o->flags & ANIMOBJ_DONTINHERIT));
    uint8_t own = (uint8_t)((o->translation.TotalKeys() ? ANIMOBJ_DONTINHERIT_TRANSLATION : 0) |
                            (o->scaling.TotalKeys() ? ANIMOBJ_DONTINHERIT_SCALING : 0) |
                            (o->rotation.TotalKeys() ? ANIMOBJ_DONTINHERIT_ROTATION : 0));
    for (uint32_t c = o->children.Count(); c-- > 0;)
      stack.push_back({o->children[c], (uint8_t)(inherited | own)});
  }
  // With 3 objects of which two name each other as parent, the walk visits 1 and the load is
  // refused.
  if (visited != shared->obj.Count())
    return AnimLoadFail("parent cycle");
  // These tests read the object flags, so they come after the pass that clears some of them.
  if (!AnimDataHasAnimation(shared))
    shared->flags |= ANIMDATA_NOTHING_ANIMATED;
  if (AnimDataHasAnimatedBones(shared))
    shared->flags |= ANIMDATA_BONES_ANIMATED;
  // Alpha keys alone set this flag; colour keys count in AnimDataHasAnimation but not here.
  for (uint32_t i = 0; i < shared->numGeosetAnims; ++i)
    if (HasKeys(shared->geosetAnims.Data()[i].alpha))
      shared->flags |= ANIMDATA_GEOSET_ALPHA;
  // Set after the last check, so data refused by this function does not carry it.
  shared->flags |= ANIMDATA_BUILT;
  return true;
}

// A bone counts as animated even without keys if one of its transform flags is set. The loop
// covers the bones handed out, not the allocated slots.
bool AnimDataHasAnimatedBones(HANIMDATA shared) {
  for (uint32_t i = 0; i < shared->numBones; ++i) {
    const CAnimBone& b = shared->bones.Data()[i];
    if (b.HasTransformKeys() || (b.flags & ANIMOBJ_TRANSFORM_FLAGS))
      return true;
  }
  return false;
}

// Stops at the first sign of animation. Most kinds need keys or transform flags to count.
bool AnimDataHasAnimation(HANIMDATA shared) {
  for (uint32_t i = 0; i < shared->numGeosetAnims; ++i) {
    const CAnimGeoset& g = shared->geosetAnims.Data()[i];
    if (HasKeys(g.alpha) || HasKeys(g.color))
      return true;
  }
  for (uint32_t i = 0; i < shared->texAnims.Count(); ++i) {
    const CAnimTexAnim& t = shared->texAnims.Data()[i];
    if (HasKeys(t.translation) || HasKeys(t.rotation) || HasKeys(t.scaling))
      return true;
  }
  for (uint32_t i = 0; i < shared->numHelpers; ++i) {
    const CAnimObj& h = shared->helpers.Data()[i];
    if (h.HasTransformKeys() || (h.flags & ANIMOBJ_TRANSFORM_FLAGS))
      return true;
  }
  if (AnimDataHasAnimatedBones(shared))
    return true;
  // For these kinds mere presence is enough, with or without keys.
  if (shared->lights.Count() || shared->modelObjs.Count() || shared->emitters.Count() || shared->ribbons.Count())
    return true;
  for (uint32_t i = 0; i < shared->numCameras; ++i) {
    const CAnimCamera& c = shared->cameras.Data()[i];
    if (HasKeys(c.positionTrack) || HasKeys(c.roll) || HasKeys(c.targetTrack) || HasKeys(c.visibility))
      return true;
  }
  for (uint32_t i = 0; i < shared->numEvents; ++i) {
    const CAnimEvent& e = shared->events.Data()[i];
    if (e.HasTransformKeys() || (e.flags & ANIMOBJ_TRANSFORM_FLAGS) || HasKeys(e.eventTrack))
      return true;
  }
  for (uint32_t i = 0; i < shared->numTexLayers; ++i) {
    const CAnimTexLayer& l = shared->texLayers.Data()[i];
    if (HasKeys(l.alpha) || HasKeys(l.textureId))
      return true;
  }
  return false;
}

// ---- instances ---------------------------------------------------------------------------------

HANIM AnimCopy(HANIM oldUnique, uint32_t flags) {
  YPARAMCHECK(oldUnique, "oldUnique");
  CAnimUnique* unique = new CAnimUnique;
  if (!unique)
    return nullptr;
  CopyArray(unique->seqState, oldUnique->seqState);
  CopyArray(unique->helperStatus, oldUnique->helperStatus);
  CopyArray(unique->boneStatus, oldUnique->boneStatus);
  CopyArray(unique->geosetStatus, oldUnique->geosetStatus);
  CopyArray(unique->modelStatus, oldUnique->modelStatus);
  CopyArray(unique->globalSeqTime, oldUnique->globalSeqTime);
  CopyArray(unique->blendState, oldUnique->blendState);
  CopyArray(unique->lightStatus, oldUnique->lightStatus);
  CopyArray(unique->texAnimStatus, oldUnique->texAnimStatus);
  CopyArray(unique->emitterStatus, oldUnique->emitterStatus);
  CopyArray(unique->ribbonStatus, oldUnique->ribbonStatus);
  CopyArray(unique->cameraStatus, oldUnique->cameraStatus);
  CopyArray(unique->eventStatus, oldUnique->eventStatus);
  CopyArray(unique->layerStatus, oldUnique->layerStatus);
  // Sized but not copied: the old entries point into the old instance's records. AnimLinkStatus
  // fills the table with pointers into the arrays copied above.
  unique->status.Alloc(oldUnique->status.Count());
  unique->lookAtTarget  = oldUnique->lookAtTarget;
  unique->doneCallback  = oldUnique->doneCallback;
  unique->doneArg       = oldUnique->doneArg;
  unique->eventCallback = oldUnique->eventCallback;
  unique->eventArg      = oldUnique->eventArg;
  unique->lastUpdate    = oldUnique->lastUpdate;
  unique->flags         = oldUnique->flags;
  unique->currentSeq    = oldUnique->currentSeq;
  unique->seqMapIndex   = oldUnique->seqMapIndex;
  unique->mayHaveEnded  = oldUnique->mayHaveEnded;
  AnimLinkStatus(unique, oldUnique->shared);
  // The copy takes its own handle on the shared data, so either instance can be closed first.
  unique->shared = static_cast<CAnimShared*>(HandleCreate(oldUnique->shared));
  HANIM handle   = static_cast<CAnimUnique*>(HandleCreate(unique));
  // Bit 0 of the flags keeps the copied playback state; without it the copy starts afresh. The
  // callbacks are cleared in both cases.
  AnimResetInstance(handle, (int)(flags & 1));
  return handle;
}

// Callbacks are dropped in both modes, so the owner must set them again. With keepState the
// sequence progress, the time of the last update and the state records stay as they are.
void AnimResetInstance(HANIM unique, int keepState) {
  YPARAMCHECK(unique, "unique");
  unique->doneCallback  = nullptr;
  unique->doneArg       = nullptr;
  unique->eventCallback = nullptr;
  unique->eventArg      = nullptr;
  CSeqState* states = unique->seqState.Data();
  if (keepState) {
    for (uint32_t i = 0; i < unique->seqState.Count(); ++i) {
      states[i].callback    = nullptr;
      states[i].callbackArg = nullptr;
    }
    return;
  }
  for (uint32_t i = 0; i < unique->seqState.Count(); ++i)
    states[i] = CSeqState();
  unique->lastUpdate = AnimGetTime();
  // Reaches the records of all object kinds through the id table. The flags are overwritten, not
  // added to, so other bits left from earlier playback go as well.
  for (uint32_t i = 0; i < unique->status.Count(); ++i)
    if (CAnimStatus* s = unique->status.Data()[i])
      s->flags = ANIM_STATUS_RESTART;
  for (uint32_t i = 0; i < unique->blendState.Count(); ++i)
    unique->blendState.Data()[i].timeLeft = 0;
  // Cameras, texture animations, geosets and layers are not objects and have no id, so the table
  // above does not cover them.
  for (uint32_t i = 0; i < unique->cameraStatus.Count(); ++i)
    unique->cameraStatus.Data()[i].flags = ANIM_STATUS_RESTART;
  for (uint32_t i = 0; i < unique->texAnimStatus.Count(); ++i)
    unique->texAnimStatus.Data()[i].flags = ANIM_STATUS_RESTART;
  for (uint32_t i = 0; i < unique->geosetStatus.Count(); ++i)
    unique->geosetStatus.Data()[i].flags = ANIM_STATUS_RESTART;
  for (uint32_t i = 0; i < unique->layerStatus.Count(); ++i)
    unique->layerStatus.Data()[i].flags = ANIM_STATUS_RESTART;
}

uint8_t AnimGetDataFlags(HANIM unique) {
  YPARAMCHECK(unique, "unique");
  YPARAMCHECK(unique->shared, "shared");
  return unique->shared->flags;
}

void AnimSetMotionBlend(HANIM unique, int on) {
  YPARAMCHECK(unique, "unique");
  YPARAMCHECK(unique->shared, "shared");
  // Freed in both directions, so switching blending on again starts with new records instead of
  // stale ones. When on, there is one record per object id.
  unique->blendState.Free();
  if (!on) {
    unique->flags &= (uint8_t)~ANIM_FLAG_MOTIONBLEND;
    return;
  }
  unique->flags |= ANIM_FLAG_MOTIONBLEND;
  unique->blendState.Alloc(unique->shared->obj.Count());
}

// The counterpart of AnimReadSequencesFromImage for a parsed description, with the same limits and
// range check. It differs in two ways: an empty sequence list is accepted, and a blend time of
// zero is stored as given.
bool AnimReadSequencesFromMdl(HANIM unique, HANIMDATA shared, const TYGrowableArray<MDLSEQUENCESSECTION>& sequences,
                              const TYGrowableArray<MDLGLOBALSEQSECTION>& globalSeqs) {
  if (sequences.Count() > ANIM_MAX_SEQUENCES)
    return AnimLoadFail("sequences.Count() <= uint8(0xff)");
  if (globalSeqs.Count() > ANIM_MAX_SEQUENCES)
    return AnimLoadFail("globalSeqs.Count() <= uint8(0xff)");
  uint32_t numSeqs = sequences.Count();
  if (!shared->seq.Alloc(numSeqs) || !unique->seqState.Alloc(numSeqs))
    return AnimLoadFail("seq");
  for (uint32_t i = 0; i < numSeqs; ++i) {
    const MDLSEQUENCESSECTION& from = sequences[i];
    CAnimSeq& s = shared->seq.Data()[i];
    YStrCopy(s.name, from.name, sizeof(s.name));
    s.start        = from.start;
    s.end          = from.end;
    s.moveSpeed    = from.moveSpeed;
    s.flags        = from.flags;
    s.minExtent    = from.extent.extentMin;
    s.maxExtent    = from.extent.extentMax;
    s.boundsRadius = from.extent.radius;
    s.frequency    = AnimSeqFrequency(from.frequency);
    s.replayMin    = from.replayMin;
    s.replayMax    = from.replayMax;
    s.blendTime    = from.blendTime;
    if ((int32_t)s.end < (int32_t)s.start)
      return AnimLoadFail("seq.start <= seq.end");
  }
  uint32_t numGlobals = globalSeqs.Count();
  if (!shared->globalSeqs.Alloc(numGlobals) || !unique->globalSeqTime.Alloc(numGlobals))
    return AnimLoadFail("globalSeqs");
  for (uint32_t i = 0; i < numGlobals; ++i)
    shared->globalSeqs.Data()[i] = globalSeqs[i].duration;
  // Uses the clock's stored reading, the same time base that AnimResetInstance uses.
  unique->lastUpdate = AnimGetTime();
  return true;
}
