/*
 * Answers queries on an animation instance and changes its settings, in most cases by first
 * turning a caller's index into an index of the shared model data. Animation indices go through
 * the ordering picked by the instance's seqMapIndex, bone indices through the shared objectOrder,
 * and both tables are built by matching names through a temporary hash or by counting up from 0.
 * Orderings, bone map and sequence frequencies live in the shared data, so changing them reaches
 * each instance that uses it, while callbacks, look-at targets and status flags belong to the
 * instance. A mapping has to be set before the calls that take an animation or bone index. Look-at
 * targets sit in one packed array per instance, and each bone's status holds its position in it.
 */
#include "Anim/AnimQuery.h"

#include "Anim/AnimInt.h"
#include "Anim/AnimPlay.h"
#include "Services/SysMessage.h"

#include "YErr.h"
#include "YStr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using NQuillan::C3Vector;

namespace {

// Bits of CAnimStatus::flags. Point and direction share the one lookAtIndex of a status, so
// setting one kind replaces the other.
constexpr uint8_t  STATUS_LOOKAT_POINT   = 0x02;
constexpr uint8_t  STATUS_LOOKAT_CHANGED = 0x04;
constexpr uint8_t  STATUS_KEEPSEQ        = 0x20;
constexpr uint8_t  STATUS_LOOKAT_DIR     = 0x40;
// The total that the frequencies of a primary and its variations are filled up to.
constexpr uint32_t MAX_FREQUENCY         = 32767;

// YPARAMCHECK ends the program on a null, so code after this call uses the handle and its shared
// data without testing them again.
[[gnu::always_inline]] inline void CheckInstance(HANIM unique) {
  YPARAMCHECK(unique, "unique");
  YPARAMCHECK(unique->shared, "shared");
}

// ---- CAnimNameHash: the caller's names for one call, case ignored ---------------------------------
class CAnimNameHash {
public:
  // False (after the assertion) when the table names one thing twice.
  bool Build(const char* const* names, uint32_t count) {
    // The table size is the smallest power of two that is at least twice the count, so a mask can
    // stand in for a modulo and at least half of the slots stay free. With 3 names the size goes
    // 1, 2, 4, 8 and the mask is 7.
    m_slots.SetCount(0);
    uint32_t size = 1;
    while (size < count * 2)
      size <<= 1;
    m_slots.SetCount(size);
    for (uint32_t i = 0; i < size; ++i)
      m_slots[i] = ANIM_NONE;
    // Only the pointer is kept, so the caller's table must outlive every Find on this hash.
    m_names = names;
    m_mask  = size - 1;
    for (uint32_t i = 0; i < count; ++i) {
      // A null entry is left out of the hash but still uses up its position, so the names after it
      // keep their indices.
      if (!names[i])
        continue;
      if (!YASSERTTEXT(Find(names[i]) == ANIM_NONE, "table->Ptr(*names) == 0"))
        return false;
      uint32_t h = YStrHashI(names[i]) & m_mask;
      // Linear probing: a taken slot moves the name on to the next one, wrapping at the end. Find
      // walks the same path and relies on names never being removed one by one.
      while (m_slots[h] != ANIM_NONE)
        h = (h + 1) & m_mask;
      m_slots[h] = i;
    }
    return true;
  }
  // The position of the name in the table, or ANIM_NONE.
  uint32_t Find(const char* name) const {
    if (!m_slots.Count())
      return ANIM_NONE;
    // The loop has no bound of its own. It ends because Build leaves free slots, and a free slot
    // proves that the name is absent.
    for (uint32_t h = YStrHashI(name) & m_mask;; h = (h + 1) & m_mask) {
      uint32_t k = m_slots[h];
      if (k == ANIM_NONE)
        return ANIM_NONE;
      if (!YStrCmpI(m_names[k], name, 0x7FFFFFFF))
        return k;
    }
  }
  void Clear() { m_slots.Clear(); }

private:
  TYGrowableArray<uint32_t> m_slots;
  const char* const*        m_names = nullptr;
  uint32_t                  m_mask  = 0;
};

// ---- orderings -----------------------------------------------------------------------------------
// Inlined into the queries; the report stays out of line.
[[gnu::always_inline]] inline const CSeqOrdering* Active(HANIM unique) {
  const TYGrowableArray<CSeqOrdering>& orders = unique->shared->seqOrder;
  // The index is checked on each use because the instance holds it while the orderings belong to
  // the shared data. Callers must handle the null that follows the report.
  if (unique->seqMapIndex >= orders.Count()) {
    AnimReportOrderingIndex(unique->seqMapIndex, orders.Count(), __FILE__, __LINE__);
    return nullptr;
  }
  return &orders.Data()[unique->seqMapIndex];
}

// The primary of an animation index, or null when it has none (or is beyond the ordering).
const CAnimSeq* Primary(HANIM unique, uint32_t animation) {
  const CSeqOrdering* o = Active(unique);
  // 0xFF marks an entry without a sequence, so it has to be ruled out before the byte is used as
  // an index.
  if (!o || animation >= o->orderCount || o->order[animation].primary == 0xFF)
    return nullptr;
  uint8_t p = o->order[animation].primary;
  return p < unique->shared->seq.Count() ? &unique->shared->seq.Data()[p] : nullptr;
}

// The entry owns its variations as a new[] array that grows by one element per call. The old array
// is freed only after its contents have been copied.
void AppendVariation(CSeqOrderEntry& e, uint8_t seq) {
  uint8_t* grown = new uint8_t[e.numVariations + 1];
  if (e.numVariations)
    memcpy(grown, e.variations, e.numVariations);
  grown[e.numVariations++] = seq;
  delete[] e.variations;
  e.variations = grown;
}

// Shares out what the variations leave of MAX_FREQUENCY among the primary and the variations of
// frequency 0. With variations of 10000 and 0 the sum is 10000 and zeros is 2, so the primary and
// the second variation each get (32767 - 10000) / 2 = 11383. The values are written into the
// shared sequences, replacing those loaded with the data.
void NormalizeFrequencies(HANIMDATA shared, const CSeqOrdering& o) {
  CAnimSeq* seqs = shared->seq.Data();
  uint32_t numSeqs = shared->seq.Count();
  for (uint32_t i = 0; i < o.orderCount; ++i) {
    const CSeqOrderEntry& e = o.order[i];
    if (e.primary == 0xFF || e.primary >= numSeqs)
      continue;
    // A sequence without variations has nothing to share with and takes the whole range.
    if (!e.numVariations) {
      seqs[e.primary].frequency = MAX_FREQUENCY;
      continue;
    }
    uint64_t sum = 0;
    // Counting starts at 1 for the primary, whose own frequency is always overwritten; this also
    // keeps the division below from dividing by 0.
    uint32_t zeros = 1;
    for (uint32_t v = 0; v < e.numVariations; ++v) {
      int32_t f = seqs[e.variations[v]].frequency;
      // A negative frequency adds nothing to the sum and does not count as a zero either, so it
      // stays as it is.
      sum += f > 0 ? (uint32_t)f : 0;
      zeros += f == 0;
    }
    // Variations that already fill or exceed the range leave a share of 0. Testing this first
    // keeps the unsigned subtraction from wrapping.
    int32_t share = sum >= MAX_FREQUENCY ? 0 : (int32_t)((MAX_FREQUENCY - (uint32_t)sum) / zeros);
    seqs[e.primary].frequency = share;
    for (uint32_t v = 0; v < e.numVariations; ++v)
      if (seqs[e.variations[v]].frequency == 0)
        seqs[e.variations[v]].frequency = share;
  }
}

// A new ordering of count entries, all without a sequence; null past the limit.
CSeqOrdering* AppendOrdering(HANIM unique, uint32_t count, const char* const* names) {
  TYGrowableArray<CSeqOrdering>& orders = unique->shared->seqOrder;
  // seqMapIndex is a byte, so the number of orderings is capped before the count is cast to it.
  if (!YASSERTTEXT(orders.Count() < ANIM_MAX_ORDERINGS, "shared->seqOrder.Count() < 0xfe"))
    return nullptr;
  // The new ordering becomes the instance's active one at once; its index is the count before New
  // adds the entry.
  unique->seqMapIndex = (uint8_t)orders.Count();
  CSeqOrdering* o = orders.New();
  o->order      = count ? new CSeqOrderEntry[count] : nullptr;
  o->orderCount = count;
  // The table's address is the key by which AnimSetSequenceNames finds this ordering again; null
  // marks the default order.
  o->names      = names;
  return o;
}

// The first word of a sequence name: up to 79 characters, ended by a tab or a space.
void FirstToken(const char* name, char* token) {
  uint32_t n = 0;
  while (name[n] && name[n] != ' ' && name[n] != '\t' && n < ANIM_NAME_CHARS - 1) {
    token[n] = name[n];
    ++n;
  }
  token[n] = 0;
}

// Gathers the sequences whose first word matches a table name, making the one with the shortest
// full name the primary and the others its variations. With "Walk 01" at 0 and "Walk" at 1,
// sequence 0 is primary at first, then "Walk" takes its place and 0 becomes a variation. On equal
// lengths the earlier sequence stays primary.
void FillOrdering(HANIMDATA shared, CSeqOrdering& o, const CAnimNameHash& hash) {
  // Entries store sequence indices as bytes, so sequences past ANIM_MAX_SEQUENCES are left out.
  uint32_t numSeqs = shared->seq.Count() < ANIM_MAX_SEQUENCES ? shared->seq.Count() : ANIM_MAX_SEQUENCES;
  char token[ANIM_NAME_CHARS];
  for (uint32_t s = 0; s < numSeqs; ++s) {
    const CAnimSeq& seq = shared->seq.Data()[s];
    FirstToken(seq.name, token);
    uint32_t k = hash.Find(token);
    if (k == ANIM_NONE || k >= o.orderCount)
      continue;
    CSeqOrderEntry& e = o.order[k];
    if (e.primary == 0xFF) {
      e.primary = (uint8_t)s;
    } else if (YStrLen(seq.name) < YStrLen(shared->seq.Data()[e.primary].name)) {
      // The displaced primary has to be saved as a variation before its index is overwritten, or
      // it could no longer be reached through this ordering.
      AppendVariation(e, e.primary);
      e.primary = (uint8_t)s;
    } else {
      AppendVariation(e, (uint8_t)s);
    }
  }
}

// Maps table positions to the data's items by name. The first item of a name keeps it; later
// ones stay unmapped, said once per call.
template <class NAMEOF>
bool MapNames(const char* const* names, uint32_t count, uint32_t numItems, NAMEOF nameOf, uint32_t* ordering,
              const char* what) {
  // ordering must have room for count entries. When the table names one thing twice, this returns
  // false before writing to it.
  CAnimNameHash hash;
  if (!hash.Build(names, count))
    return false;
  for (uint32_t k = 0; k < count; ++k)
    ordering[k] = ANIM_NONE;
  bool reported = false;
  for (uint32_t i = 0; i < numItems; ++i) {
    const char* name = nameOf(i);
    if (!name)
      continue;
    uint32_t k = hash.Find(name);
    if (k == ANIM_NONE)
      continue;
    if (ordering[k] != ANIM_NONE) {
      if (!reported)
        SysMessagePrintf(1, 0, "Animation: two %s named \"%s\"; the later stays unmapped\n", what, name);
      reported = true;
      continue;
    }
    ordering[k] = i;
  }
  return true;
}

// ---- objects by bone index --------------------------------------------------------------------------
// The object id of a bone index, ANIM_NONE when unmapped (no error).
uint32_t ObjectId(HANIM unique, uint32_t bone) {
  CAnimShared* shared = unique->shared;
  // An index beyond the map raises an assertion, while a bone that is in the table but not in this
  // model is a normal miss and stays silent.
  if (!YASSERTTEXT(bone < shared->objectOrder.Count(), "objectId < shared->objectOrder.Count()"))
    return ANIM_NONE;
  uint32_t id = shared->objectOrder.Data()[bone];
  if (id != ANIM_NONE && !YASSERTTEXT(id < shared->obj.Count() && shared->obj.Data()[id], "objectId < shared->obj.Count()"))
    return ANIM_NONE;
  return id;
}

// The look-at operations end the program on a bad handle or index.
CAnimStatus* LookAtStatus(HANIM unique, uint32_t bone, uint32_t* objectId) {
  YPARAMCHECK(unique, "unique");
  YPARAMCHECK(unique->shared, "shared");
  YPARAMCHECK(bone < unique->shared->objectOrder.Count(), "objectId < shared->objectOrder.Count()");
  // A bone without an object returns null and leaves *objectId unwritten, so callers must test the
  // result before using the id.
  uint32_t id = unique->shared->objectOrder.Data()[bone];
  if (id == ANIM_NONE)
    return nullptr;
  YPARAMCHECK(id < unique->status.Count() && unique->status.Data()[id], "objectId < unique->status.Count()");
  *objectId = id;
  return unique->status.Data()[id];
}

// Starts the object's blend countdown afresh with the blend time of the sequence that this bone
// plays, which may differ from the instance's current one. Without a valid sequence the time is 0.
void RestartBlend(HANIM unique, uint32_t objectId, const CAnimStatus* s) {
  if (!(unique->flags & ANIM_FLAG_MOTIONBLEND) || objectId >= unique->blendState.Count())
    return;
  uint32_t blendTime = s->seq < unique->shared->seq.Count() ? unique->shared->seq.Data()[s->seq].blendTime : 0;
  unique->blendState.Data()[objectId].timeLeft = (int32_t)blendTime;
}

// Stores v as the bone's target of the given kind, either STATUS_LOOKAT_POINT or
// STATUS_LOOKAT_DIR. Returns 0 when the bone has no object or the target array is full.
int SetLookAt(HANIM unique, uint32_t bone, uint8_t kind, const C3Vector& v) {
  uint32_t id = 0;
  CAnimStatus* s = LookAtStatus(unique, bone, &id);
  if (!s)
    return 0;
  TYGrowableArray<C3Vector>& targets = unique->lookAtTarget;
  uint8_t other = kind == STATUS_LOOKAT_POINT ? STATUS_LOOKAT_DIR : STATUS_LOOKAT_POINT;
  // Moving an existing target of the same kind just overwrites it. It neither sets the changed bit
  // nor restarts the blend, so a target can be updated often without the blend starting over each
  // time.
  if ((s->flags & kind) && s->lookAtIndex < targets.Count()) {
    targets[s->lookAtIndex] = v;
    return 1;
  }
  // Switching between point and direction reuses the bone's slot, so the array does not grow and
  // no other bone's index changes.
  if ((s->flags & other) && s->lookAtIndex < targets.Count()) {
    s->flags &= (uint8_t)~(STATUS_LOOKAT_POINT | STATUS_LOOKAT_DIR);
    targets[s->lookAtIndex] = v;
  } else {
    // lookAtIndex is a byte, so at most 255 targets fit, at indices 0 to 254.
    if (!YASSERTTEXT(targets.Count() < 0xFF, "unique->lookAtTarget.Count() < 0xff"))
      return 0;
    s->lookAtIndex = (uint8_t)targets.Count();
    *targets.New() = v;
  }
  s->flags |= (uint8_t)(kind | STATUS_LOOKAT_CHANGED);
  // Gaining a point target restarts the blend; gaining a direction does not.
  if (s->flags & STATUS_LOOKAT_POINT)
    RestartBlend(unique, id, s);
  return 1;
}

// Removes the bone's target of this kind. A bone that has none counts as success, so 0 is returned
// only for a bone without an object.
int ClearLookAt(HANIM unique, uint32_t bone, uint8_t kind) {
  uint32_t id = 0;
  CAnimStatus* s = LookAtStatus(unique, bone, &id);
  if (!s)
    return 0;
  if (!(s->flags & kind))
    return 1;
  uint32_t j = s->lookAtIndex;
  s->flags = (uint8_t)((s->flags & ~kind) | STATUS_LOOKAT_CHANGED);
  TYGrowableArray<C3Vector>& targets = unique->lookAtTarget;
  if (j < targets.Count()) {
    // The array stays packed, so the targets behind the removed one move down by one and the loop
    // over the statuses must lower their indices to match. With bones A, B and C at 0, 1 and 2,
    // clearing B moves C's target to 1 and C's index from 2 to 1.
    for (uint32_t k = j + 1; k < targets.Count(); ++k)
      targets[k - 1] = targets[k];
    targets.SetCount(targets.Count() - 1);
    if (!targets.Count())
      targets.Clear();
    for (uint32_t i = 0; i < unique->status.Count(); ++i) {
      CAnimStatus* o = unique->status.Data()[i];
      // The index of a status without a look-at bit is stale, so it is left alone.
      if (o && (o->flags & (STATUS_LOOKAT_POINT | STATUS_LOOKAT_DIR)) && o->lookAtIndex > j)
        o->lookAtIndex--;
    }
  }
  if (kind == STATUS_LOOKAT_POINT)
    RestartBlend(unique, id, s);
  return 1;
}

template <class T>
uint32_t Keys(const T& track) { return track.TotalKeys(); }

// Keys of the three transform tracks that objects of all types have.
uint32_t ObjectKeys(const CAnimObj& o) { return Keys(o.translation) + Keys(o.rotation) + Keys(o.scaling); }

}  // namespace

// ---- name mappings -------------------------------------------------------------------------------
void AnimSetSequenceNames(HANIM unique, const char* const* names, uint32_t count) {
  if (!count)
    return;
  CheckInstance(unique);
  YPARAMCHECK(names, "sequenceNames");
  CAnimShared* shared = unique->shared;
  // A table seen before is recognised by its address, without comparing names, and its ordering is
  // activated again. The frequencies are still normalised anew, because they sit in the shared
  // sequences and another ordering may have grouped and rewritten them since.
  for (uint32_t i = 0; i < shared->seqOrder.Count(); ++i) {
    if (shared->seqOrder[i].names == names) {
      unique->seqMapIndex = (uint8_t)i;
      NormalizeFrequencies(shared, shared->seqOrder[i]);
      return;
    }
  }
  // The hash is built before an ordering is appended, so a table with a repeated name leaves the
  // orderings and the active index unchanged.
  CAnimNameHash hash;
  if (!hash.Build(names, count))
    return;
  CSeqOrdering* o = AppendOrdering(unique, count, names);
  if (!o)
    return;
  FillOrdering(shared, *o, hash);
  NormalizeFrequencies(shared, *o);
}

// In the default order animation index i is sequence i, with no variations. It is made once per
// shared data and found again by its null names; frequencies are not touched.
void AnimUseDefaultSequenceOrder(HANIM unique) {
  CheckInstance(unique);
  CAnimShared* shared = unique->shared;
  for (uint32_t i = 0; i < shared->seqOrder.Count(); ++i) {
    if (!shared->seqOrder[i].names) {
      unique->seqMapIndex = (uint8_t)i;
      return;
    }
  }
  uint32_t numSeqs = shared->seq.Count() < ANIM_MAX_SEQUENCES ? shared->seq.Count() : ANIM_MAX_SEQUENCES;
  CSeqOrdering* o = AppendOrdering(unique, numSeqs, nullptr);
  if (!o)
    return;
  for (uint32_t i = 0; i < numSeqs; ++i)
    o->order[i].primary = (uint8_t)i;
}

void AnimSetBoneNames(HANIM unique, const char* const* names, uint32_t count) {
  if (!count)
    return;
  CheckInstance(unique);
  YPARAMCHECK(names, "boneNames");
  CAnimShared* shared = unique->shared;
  // Every copy of a model names its bones from the same table: the mapping of the shared data
  // stands until another table (or the default order) replaces it.
  if (shared->objectOrderNames == names && shared->objectOrder.Count() == count)
    return;
  // The key is dropped before the map is rebuilt and set again only after success. Otherwise a
  // failed allocation or a rejected table would pass for a valid mapping on the next call.
  shared->objectOrderNames = nullptr;
  if (!shared->objectOrder.Alloc(count))
    return;
  if (MapNames(names, count, shared->obj.Count(),
               [shared](uint32_t i) -> const char* { return shared->obj.Data()[i] ? shared->obj.Data()[i]->name : nullptr; },
               shared->objectOrder.Data(), "objects"))
    shared->objectOrderNames = names;
}

void AnimUseDefaultBoneOrder(HANIM unique) {
  CheckInstance(unique);
  CAnimShared* shared = unique->shared;
  // Forgetting the table makes a later AnimSetBoneNames with that same table rebuild its mapping
  // instead of returning early.
  shared->objectOrderNames = nullptr;
  if (!shared->objectOrder.Alloc(shared->obj.Count()))
    return;
  for (uint32_t i = 0; i < shared->obj.Count(); ++i)
    shared->objectOrder.Data()[i] = i;
}

// Unlike the bone map, the camera map belongs to the caller and is filled again on each call.
// Entry k gets the index of the camera named names[k], or ANIM_NONE.
void AnimSetCameraNames(HANIM unique, const char* const* names, uint32_t count, TYGrowableArray<uint32_t>* map) {
  if (!count)
    return;
  CheckInstance(unique);
  YPARAMCHECK(names, "cameraNames");
  YPARAMCHECK(map, "cameraMap");
  CAnimShared* shared = unique->shared;
  map->SetCount(count);
  MapNames(names, count, shared->cameras.Count(), [shared](uint32_t i) -> const char* { return shared->cameras.Data()[i].name; },
           &(*map)[0], "cameras");
}

void AnimUseDefaultCameraOrder(HANIM unique, TYGrowableArray<uint32_t>* map) {
  CheckInstance(unique);
  YPARAMCHECK(map, "cameraMap");
  uint32_t n = unique->shared->cameras.Count();
  map->SetCount(n);
  for (uint32_t i = 0; i < n; ++i)
    (*map)[i] = i;
}

// ---- sequences -----------------------------------------------------------------------------------
uint32_t AnimGetNumSequences(HANIM unique) {
  YPARAMCHECK(unique, "unique");
  YPARAMCHECK(unique->shared, "ptr");
  // Counts the sequences of the data, which can differ from the number of animation indices in the
  // active ordering.
  return unique->shared->seq.Count();
}

int AnimHasSequence(HANIM unique, uint32_t animation) {
  CheckInstance(unique);
  const CSeqOrdering* o = Active(unique);
  // Asking beyond the ordering is an assertion here, while the duration, name and move speed
  // queries just return 0 for it.
  if (!YASSERTTEXT(o && animation < o->orderCount, "index < m_count"))
    return 0;
  return o->order[animation].primary != 0xFF;
}

int AnimGetSequenceDuration(HANIM unique, uint32_t animation, int32_t* duration) {
  CheckInstance(unique);
  YPARAMCHECK(duration, "duration");
  // The length is that of the primary; a variation that is playing may have another.
  const CAnimSeq* s = Primary(unique, animation);
  if (!s)
    return 0;
  *duration = (int32_t)(s->end - s->start);
  return 1;
}

int AnimGetSequenceName(HANIM unique, uint32_t animation, char* buffer, uint32_t length) {
  CheckInstance(unique);
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(length, "buffLength");
  const CAnimSeq* s = Primary(unique, animation);
  if (!s)
    return 0;
  // Gives the full stored name, including what follows the first word used for matching.
  YStrCopy(buffer, s->name, length);
  return 1;
}

int AnimGetSequenceMoveSpeed(HANIM unique, uint32_t animation, float* moveSpeed) {
  CheckInstance(unique);
  YPARAMCHECK(moveSpeed, "moveSpeed");
  const CAnimSeq* s = Primary(unique, animation);
  if (!s)
    return 0;
  *moveSpeed = s->moveSpeed;
  return 1;
}

// The result is an index into the data's sequences, not an animation index, so it fits the other
// queries directly only under the default order. Returns 0 without writing when the data has no
// sequences.
int AnimGetCurrentSequence(HANIM unique, uint32_t* sequence) {
  CheckInstance(unique);
  if (!unique->shared->seq.Count())
    return 0;
  *sequence = unique->currentSeq;
  return 1;
}

// How far the current sequence has run, from 0 to 1. With start 1000, end 3000 and time 1500 it is
// 500 / 2000 = 0.25. Missing state or a sequence of no length gives 0.
float AnimGetSequenceProgress(HANIM unique) {
  CheckInstance(unique);
  uint8_t q = unique->currentSeq;
  if (!unique->seqState.Count() || q >= unique->seqState.Count() || q >= unique->shared->seq.Count())
    return 0.0f;
  const CAnimSeq& s = unique->shared->seq.Data()[q];
  if (s.end == s.start)
    return 0.0f;
  // Unsigned numerator, signed denominator: a time before the start counts as the end.
  double x = (double)(uint32_t)(unique->seqState.Data()[q].time - s.start) / (double)(int32_t)(s.end - s.start);
  // An end before the start makes the denominator negative, and the quotient then falls into the 0
  // branch.
  return x < 0.0 ? 0.0f : x > 1.0 ? 1.0f : (float)x;
}

int AnimSetSequenceTimeSync(HANIM unique, uint32_t animation) {
  CheckInstance(unique);
  const CSeqOrdering* o = Active(unique);
  if (!o || animation >= o->orderCount || o->order[animation].primary == 0xFF)
    return 0;
  uint8_t p = o->order[animation].primary;
  if (!YASSERTTEXT(p < unique->shared->seq.Count(), "index < shared->seq.Count()"))
    return 0;
  // The flag is set on the shared sequence, so it holds for each instance of this data. Variations
  // of the animation do not get it.
  unique->shared->seq.Data()[p].flags |= ANIMSEQ_TIMESYNC;
  return 1;
}

// ---- objects and data ----------------------------------------------------------------------------
void AnimEnumObjectNames(HANIM unique, ANIMENUMOBJECTPROC callback, void* arg) {
  YPARAMCHECK(unique, "unique");
  YPARAMCHECK(unique->shared, "ptr");
  YPARAMCHECK(callback, "callbackfcn");
  CAnimShared* ptr = unique->shared;
  for (uint32_t i = 0; i < ptr->obj.Count(); ++i) {
    if (!YASSERTTEXT(ptr->obj.Data()[i], "ptr->obj[i]"))
      continue;
    // The callback receives the object id, not a bone index, and stops the walk by returning 0.
    if (!callback(i, ptr->obj.Data()[i]->name, arg))
      return;
  }
}

// Decided by what the data contains and not by a reference count: it needs more than one sequence
// and either animated bones or geoset alpha.
int AnimDataIsShared(HANIM unique) {
  CheckInstance(unique);
  const CAnimShared* s = unique->shared;
  return s->seq.Count() > 1 && (s->flags & (ANIMDATA_BONES_ANIMATED | ANIMDATA_GEOSET_ALPHA)) != 0;
}

uint32_t AnimGetKeyCount(HANIM unique) {
  CheckInstance(unique);
  const CAnimShared* s = unique->shared;
  // Summed in 64 bits so that the total cannot wrap; the return caps it at 0xFFFFFFFF.
  uint64_t n = 0;
  for (uint32_t i = 0; i < s->obj.Count(); ++i) {
    const CAnimObj* o = s->obj.Data()[i];
    if (!o)
      continue;
    n += ObjectKeys(*o);
    // The type decides which derived class the object is cast to, so each case must match the
    // class created for that type. Types without a case add just their transform keys.
    switch (o->type) {
      case OBJ_TYPE_LIGHT: {
        auto* l = static_cast<const CAnimLight*>(o);
        n += Keys(l->visibility) + Keys(l->attenuationStart) + Keys(l->attenuationEnd) + Keys(l->color) +
             Keys(l->intensity) + Keys(l->ambColor) + Keys(l->ambIntensity);
        break;
      }
      case OBJ_TYPE_MODEL: n += Keys(static_cast<const CAnimModelObj*>(o)->visibility); break;
      case OBJ_TYPE_EMITTER2: {
        auto* e = static_cast<const CAnimEmitter2*>(o);
        n += Keys(e->visibility) + Keys(e->speed) + Keys(e->emissionRate) + Keys(e->gravity) + Keys(e->variation) +
             Keys(e->latitude) + Keys(e->longitude) + Keys(e->length) + Keys(e->width) + Keys(e->zSource) +
             Keys(e->lifeSpan);
        break;
      }
      case OBJ_TYPE_RIBBON: {
        auto* r = static_cast<const CAnimRibbon*>(o);
        n += Keys(r->visibility) + Keys(r->heightAbove) + Keys(r->heightBelow) + Keys(r->color) + Keys(r->alpha) +
             Keys(r->textureSlot);
        break;
      }
      case OBJ_TYPE_EVENT: n += Keys(static_cast<const CAnimEvent*>(o)->eventTrack); break;
      default: break;
    }
  }
  for (uint32_t i = 0; i < s->geosetAnims.Count(); ++i)
    n += Keys(s->geosetAnims.Data()[i].alpha) + Keys(s->geosetAnims.Data()[i].color);
  for (uint32_t i = 0; i < s->texAnims.Count(); ++i) {
    const CAnimTexAnim& t = s->texAnims.Data()[i];
    n += Keys(t.translation) + Keys(t.rotation) + Keys(t.scaling);
  }
  for (uint32_t i = 0; i < s->cameras.Count(); ++i) {
    const CAnimCamera& c = s->cameras.Data()[i];
    n += Keys(c.visibility) + Keys(c.positionTrack) + Keys(c.roll) + Keys(c.targetTrack);
  }
  for (uint32_t i = 0; i < s->texLayers.Count(); ++i)
    n += Keys(s->texLayers.Data()[i].alpha) + Keys(s->texLayers.Data()[i].textureId);
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)n;
}

uint32_t AnimGetNumKeyFrames(HANIM unique) { return AnimGetKeyCount(unique); }

int AnimHasBone(HANIM unique, uint32_t bone) {
  CheckInstance(unique);
  if (!YASSERTTEXT(bone < unique->shared->objectOrder.Count(), "objectId < shared->objectOrder.Count()"))
    return 0;
  return unique->shared->objectOrder.Data()[bone] != ANIM_NONE;
}

int AnimGetBonePivot(HANIM unique, uint32_t bone, const TYFixedArray<C3Vector>& positions, C3Vector* pivot) {
  CheckInstance(unique);
  uint32_t id = ObjectId(unique, bone);
  if (id == ANIM_NONE)
    return 0;
  // positions is indexed by object id, not by bone index, so it must cover the model's objects.
  // This is the one miss here that sets the last error itself.
  if (id >= positions.Count()) {
    YErrSetLastError(ANIM_ERROR_BAD_PIVOT);
    return 0;
  }
  *pivot = positions[id];
  return 1;
}

int AnimGetEventPosition(HANIM unique, uint32_t bone, C3Vector* position) {
  CheckInstance(unique);
  uint32_t id = ObjectId(unique, bone);
  if (id == ANIM_NONE)
    return 0;
  const CAnimObj* o = unique->shared->obj.Data()[id];
  // The type is checked first because splitIndex is used as an index into eventStatus, which
  // applies to event objects.
  if (!YASSERTTEXT(o->type == OBJ_TYPE_EVENT, "shared->obj[objectId]->type == OBJ_TYPE_EVENT"))
    return 0;
  *position = unique->eventStatus[o->splitIndex].position;
  return 1;
}

int AnimEventHasKeys(HANIM unique, uint32_t bone) {
  CheckInstance(unique);
  uint32_t id = ObjectId(unique, bone);
  if (id == ANIM_NONE)
    return 0;
  const CAnimObj* currobj = unique->shared->obj.Data()[id];
  if (!YASSERTTEXT(currobj->type == OBJ_TYPE_EVENT, "currobj->type == OBJ_TYPE_EVENT"))
    return 0;
  const CAnimStatus* status = unique->status.Data()[id];
  if (!YASSERTTEXT(status, "status"))
    return 0;
  const CEventTrack& track = static_cast<const CAnimEvent*>(currobj)->eventTrack;
  // A track that does not change with the sequence has one set of keys for all of them. Otherwise
  // the key range of the sequence this bone plays decides, so the answer can change when the bone
  // switches sequence.
  if (!track.SequenceChanges())
    return track.TotalKeys() != 0;
  if (!YASSERTTEXT(status->seq < track.NumRanges(), "sequence < m_indices.Count()"))
    return 0;
  return track.Range(status->seq).count != 0;
}

uint32_t AnimGetModelObjLinkId(HANIM unique, uint32_t attachment) {
  CheckInstance(unique);
  if (!YASSERTTEXT(attachment < unique->shared->modelObjs.Count(), "index < shared->modelObjs.Count()"))
    return 0;
  return unique->shared->modelObjs.Data()[attachment].objectId;
}

// The attachment must have a visibility above 0 and, if it is tied to a geoset animation, that
// geoset's status must have bit 0x01 set too.
int AnimIsModelObjVisible(HANIM unique, uint32_t attachment) {
  CheckInstance(unique);
  if (!YASSERTTEXT(attachment < unique->modelStatus.Count(), "index < unique->modelStatus.Count()"))
    return 0;
  // Written as a negated comparison so that a NaN visibility also counts as hidden.
  if (!(unique->modelStatus.Data()[attachment].visibility > 0.0f))
    return 0;
  if (attachment >= unique->shared->modelObjs.Count())
    return 0;
  uint8_t g = unique->shared->modelObjs.Data()[attachment].geosetAnimId;
  if (g == ANIM_NO_GEOSETANIM)
    return 1;
  if (!YASSERTTEXT(g < unique->geosetStatus.Count(), "geosetAnimId < unique->geosetStatus.Count()"))
    return 0;
  return (unique->geosetStatus.Data()[g].flags & 0x01) != 0;
}

int AnimIsCameraVisible(HANIM unique, uint32_t camera) {
  YPARAMCHECK(unique, "unique");
  if (!YASSERTTEXT(camera < unique->cameraStatus.Count(), "index < unique->cameraStatus.Count()"))
    return 0;
  return unique->cameraStatus.Data()[camera].visibility > 0.0f;
}

int AnimIsCameraActive(HANIM unique, uint32_t camera) { return AnimIsCameraVisible(unique, camera); }

// ---- callbacks -----------------------------------------------------------------------------------
void AnimSetDoneCallback(HANIM unique, ANIMDONECALLBACK callback, void* arg) {
  YPARAMCHECK(unique, "unique");
  unique->doneCallback = callback;
  unique->doneArg      = arg;
}

void AnimSetEventCallback(HANIM unique, ANIMEVENTCALLBACK callback, void* arg) {
  YPARAMCHECK(unique, "unique");
  unique->eventCallback = callback;
  unique->eventArg      = arg;
}

// The callback goes to the primary and its variations, so it is in place whichever of them is
// played. It is stored per sequence, so a later change of ordering leaves it on the same
// sequences.
void AnimSetSequenceCallback(HANIM unique, uint32_t animation, ANIMSEQCALLBACK callback, void* arg) {
  CheckInstance(unique);
  const CSeqOrdering* o = Active(unique);
  if (!YASSERTTEXT(o && animation < o->orderCount, "index < m_count"))
    return;
  const CSeqOrderEntry& e = o->order[animation];
  if (e.primary == 0xFF)
    return;
  auto set = [unique, callback, arg](uint8_t seq) {
    if (seq >= unique->seqState.Count())
      return;
    unique->seqState.Data()[seq].callback    = callback;
    unique->seqState.Data()[seq].callbackArg = arg;
  };
  set(e.primary);
  for (uint32_t v = 0; v < e.numVariations; ++v)
    set(e.variations[v]);
}

// ---- look-at targets, blending, status flags ------------------------------------------------------
int AnimSetBoneLookAtPoint(HANIM unique, uint32_t bone, const C3Vector& point) {
  return SetLookAt(unique, bone, STATUS_LOOKAT_POINT, point);
}

int AnimClearBoneLookAtPoint(HANIM unique, uint32_t bone) { return ClearLookAt(unique, bone, STATUS_LOOKAT_POINT); }

int AnimSetBoneLookAtDirection(HANIM unique, uint32_t bone, const C3Vector& direction) {
  C3Vector v = direction;
  float sq = v.SquaredMag();
  YASSERT(!(sq < .0f));
  float len = std::sqrt(sq);
  // Scales the direction to length 1: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A vector
  // shorter than about 2.4e-7 is stored as given, which avoids dividing by nearly 0.
  if (!(std::fabs(len) < 1.0f / 4194304.0f))
    v = C3Vector(v.x / len, v.y / len, v.z / len);
  return SetLookAt(unique, bone, STATUS_LOOKAT_DIR, v);
}

int AnimClearBoneLookAtDirection(HANIM unique, uint32_t bone) {
  return ClearLookAt(unique, bone, STATUS_LOOKAT_DIR);
}

// Returns the raw status bits under the mask, so a set state reads as its bit value: 0x02 for a
// point and 0x40 for a direction, not 1. A bone without an object gives 0.
uint32_t AnimGetBoneLookAtState(HANIM unique, uint32_t bone, uint32_t mask) {
  uint32_t id = 0;
  CAnimStatus* s = LookAtStatus(unique, bone, &id);
  return s ? (s->flags & mask) : 0;
}

uint32_t AnimHasBoneLookAtPoint(HANIM unique, uint32_t bone) {
  return AnimGetBoneLookAtState(unique, bone, STATUS_LOOKAT_POINT);
}

uint32_t AnimHasBoneLookAtDirection(HANIM unique, uint32_t bone) {
  return AnimGetBoneLookAtState(unique, bone, STATUS_LOOKAT_DIR);
}

uint32_t AnimGetMotionBlend(HANIM unique) {
  YPARAMCHECK(unique, "unique");
  // The result is the flag bit itself, so test it against 0 rather than 1.
  return unique->flags & ANIM_FLAG_MOTIONBLEND;
}

// The bit shares its byte with the look-at bits, so just this one is changed. Returns 0 when the
// bone has no object or the object no status.
int AnimSetBoneStatusFlag(HANIM unique, uint32_t bone, int on) {
  CheckInstance(unique);
  uint32_t id = ObjectId(unique, bone);
  if (id == ANIM_NONE || id >= unique->status.Count() || !unique->status.Data()[id])
    return 0;
  CAnimStatus* s = unique->status.Data()[id];
  if (on)
    s->flags |= STATUS_KEEPSEQ;
  else
    s->flags &= (uint8_t)~STATUS_KEEPSEQ;
  return 1;
}
