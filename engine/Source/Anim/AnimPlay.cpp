/*
 * Starts, times and advances the sequences that animated model instances play. A start turns an
 * animation index into a sequence through the instance's active ordering, then assigns that
 * sequence to the statuses of an object subtree, and for a whole-instance start also to the
 * camera, texture, geoset and layer records. Time, speed and replays live in one state per
 * sequence, shared by everything playing it, and a user count in that state decides whether an
 * update moves its time. Updates take elapsed time from the shared clock, scale it by the global
 * and sequence speeds, and run end callbacks, which can stop the update or end the instance's
 * life. The global speed and freeze settings apply to every instance.
 */
#include "Anim/AnimPlay.h"

#include "Anim/AnimInt.h"
#include "Base/Activity.h"

#include "YErr.h"
#include "YRand.h"

#include <cmath>
#include <cstdio>

// Rounds to nearest with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN gives 0 and
// values outside the int32 range stick at its ends, because converting such a double to an integer
// is undefined in C++.
int32_t AnimRoundSaturatedPlain(double v) {
  // NaN is the one value that does not equal itself.
  if (!(v == v))
    return 0;
  double r = v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (r > 2147483647.0)
    return 2147483647;
  if (r < -2147483648.0)
    return INT32_MIN;
  return (int32_t)r;
}

// Moves a looping time by e, which may be negative, and keeps it in 0 to duration - 1. With g 100,
// e -250 and duration 1000 the remainder is -150, which becomes 850. A zero duration gives 0 and
// avoids dividing by zero.
uint32_t AnimGlobalStepPlain(uint32_t g, int32_t e, uint32_t duration) {
  if (!duration)
    return 0;
  // The sum is taken in 64 bits so that neither a large g nor a negative e can wrap before the
  // remainder.
  int64_t v = ((int64_t)g + e) % (int64_t)duration;
  return (uint32_t)(v < 0 ? v + duration : v);
}

void AnimReportOrderingIndex(uint32_t index, uint32_t count, const char* file, int line) {
  char text[64];
  snprintf(text, sizeof(text), "index (0x%08X), array size (0x%08X)", (unsigned)index, (unsigned)count);
  YErrReportError(YERR_ASSERTION, file, line, text, 0, 1);
}

namespace {

constexpr uint32_t ACTIVITY_ANIM_END = 2;
constexpr uint8_t  STATUS_USER       = 0x08;
constexpr uint8_t  STATUS_KEEPSEQ    = 0x20;
// A replay count is stored from bit 16 of playState upward, so this cap keeps it within bits 16 to
// 30.
constexpr uint32_t REPLAYS_MAX       = 0x7FFF;

// Multiplies elapsed time for all instances; a negative value runs sequences backwards unless
// their own speed is negative too.
float s_globalSpeed  = 1.0f;
int   s_globalFreeze = 0;

// Scratch of the subtree walks, kept between calls.
TYGrowableArray<CAnimObj*> s_subtree;

// The start path's helpers are inlined: a start runs them all once, their failures out of line.
#define ANIM_HOT [[gnu::always_inline]] inline

ANIM_HOT void CheckInstance(HANIM unique) {
  YPARAMCHECK(unique, "unique");
  YPARAMCHECK(unique->shared, "shared");
}

// The user count sits in the lowest bits of playState, which is why Assign can change it with
// plain ++ and --.
ANIM_HOT uint32_t Users(const CSeqState& s) { return s.playState & ANIM_PLAY_USERS; }

// A model with no orderings gives null silently, while a map index outside a non-empty list is
// reported first. Callers must handle null in both cases.
ANIM_HOT const CSeqOrdering* ActiveOrdering(HANIM unique) {
  const TYGrowableArray<CSeqOrdering>& orders = unique->shared->seqOrder;
  if (!orders.Count())
    return nullptr;
  if (unique->seqMapIndex >= orders.Count()) {
    AnimReportOrderingIndex(unique->seqMapIndex, orders.Count(), __FILE__, __LINE__);
    return nullptr;
  }
  return &orders.Data()[unique->seqMapIndex];
}

// The ordering entry of an animation index; null with the last error when it has no sequence.
ANIM_HOT const CSeqOrderEntry* Entry(const CSeqOrdering* ordering, uint32_t animation) {
  uint32_t count = ordering ? ordering->orderCount : 0;
  if (!YASSERTTEXT(animation < count, "!seqIndex || seqValid"))
    return nullptr;
  const CSeqOrderEntry* e = &ordering->order[animation];
  // A primary of 0xFF marks an animation index that has no sequence, which is also why 0xFF is
  // refused as a sequence number elsewhere.
  if (e->primary == 0xFF) {
    YErrSetLastError(ANIM_ERROR_NO_SEQUENCE);
    return nullptr;
  }
  return e;
}

// Sequence 0 passes even when the model has no sequences, so the start functions still check it
// against the instance's state count before indexing.
ANIM_HOT bool ValidSequence(HANIM unique, uint32_t seq) {
  return YASSERTTEXT(seq == 0 || seq < unique->shared->seq.Count(),
                     "(seqIndex == 0) || (seqIndex < shared->seq.Count())") &&
         YASSERTTEXT(seq < 0xFF, "seqIndex < uint8(0xff)");
}

// An out-of-range sequence weighs nothing, so it cannot be picked by weight.
int32_t Frequency(HANIM unique, uint8_t seq) {
  return seq < unique->shared->seq.Count() ? unique->shared->seq.Data()[seq].frequency : 0;
}

// Picks by weight, walking the primary and then the variations and subtracting each frequency from
// the draw. With a primary of 70 and variations of 20 and 10, a draw of 85 passes the primary,
// leaves 15, and lands on the first variation. A draw beyond the sum of the frequencies falls to
// the last variation.
uint8_t RandomVariation(HANIM unique, const CSeqOrderEntry& e) {
  if (!e.numVariations)
    return e.primary;
  int32_t r = YRand();
  if (r < Frequency(unique, e.primary))
    return e.primary;
  r -= Frequency(unique, e.primary);
  for (uint32_t i = 0; i < e.numVariations; ++i) {
    int32_t f = Frequency(unique, e.variations[i]);
    if (f > r)
      return e.variations[i];
    r -= f;
  }
  return e.variations[e.numVariations - 1];
}

enum EChoice { CHOOSE_PRIMARY, CHOOSE_VARIATION, CHOOSE_RANDOM };

// The sequence to start for an animation index; false when there is none.
ANIM_HOT bool Choose(HANIM unique, uint32_t animation, EChoice how, uint32_t variation, uint8_t* seq) {
  const CSeqOrdering* ordering = ActiveOrdering(unique);
  // Without an ordering, animation 0 still means sequence 0; any other index goes on to fail in
  // Entry.
  if ((!ordering || !ordering->orderCount) && animation == 0) {
    *seq = 0;
    return true;
  }
  const CSeqOrderEntry* e = Entry(ordering, animation);
  if (!e)
    return false;
  uint32_t chosen = e->primary;
  if (how == CHOOSE_RANDOM) {
    // The variation argument is 1-based, with 0 meaning the primary, so variation 2 reads
    // variations[1].
    chosen = RandomVariation(unique, *e);
  } else if (how == CHOOSE_VARIATION && variation) {
    if (!YASSERTTEXT(variation <= e->numVariations, "variation <= numVariations"))
      return false;
    chosen = e->variations[variation - 1];
  }
  if (!ValidSequence(unique, chosen))
    return false;
  *seq = (uint8_t)chosen;
  return true;
}

// The object of a bone index; null with the last error when the index maps to none.
CAnimObj* BoneObject(HANIM unique, uint32_t bone, const char* orderText, const char* objText) {
  CAnimShared* shared = unique->shared;
  if (!YASSERTTEXT(bone < shared->objectOrder.Count(), orderText))
    return nullptr;
  // Bones are addressed through objectOrder rather than by object id, and ANIM_NONE marks a bone
  // index with no object.
  uint32_t objectId = shared->objectOrder.Data()[bone];
  if (objectId == ANIM_NONE) {
    YErrSetLastError(ANIM_ERROR_NO_BONE);
    return nullptr;
  }
  if (!YASSERTTEXT(objectId < shared->obj.Count() && shared->obj.Data()[objectId], objText))
    return nullptr;
  return shared->obj.Data()[objectId];
}

// Null when the object id lies beyond the instance's status list; an entry in the list may be null
// as well, so callers test the result.
CAnimStatus* StatusOf(HANIM unique, const CAnimObj* obj) {
  return obj->objectId < unique->status.Count() ? unique->status.Data()[obj->objectId] : nullptr;
}

// ---- assigning sequences -------------------------------------------------------------------------
template <class S>
ANIM_HOT void Assign(HANIM unique, S& s, uint8_t seq, bool restart) {
  // A change of sequence marks a restart even if the caller asked for none. This comes before the
  // early return so that restarting the sequence already playing is still flagged.
  if (restart || s.seq != seq)
    s.flags |= ANIM_STATUS_RESTART;
  // Already counted as a user of this sequence, so counting again would inflate its total.
  if ((s.flags & STATUS_USER) && s.seq == seq)
    return;
  CSeqState* states = unique->seqState.Data();
  // The old count is lowered only when it is above zero, as a borrow would run into the other bits
  // of playState.
  if ((s.flags & STATUS_USER) && s.seq < unique->seqState.Count() && Users(states[s.seq]))
    states[s.seq].playState--;
  if (!YASSERTTEXT(seq < 0xFF, "index < uint8(0xff)") || seq >= unique->seqState.Count())
    return;
  // A full count stays where it is, because one more would carry into the neighbouring bits.
  if (Users(states[seq]) < ANIM_PLAY_USERS)
    states[seq].playState++;
  s.seq = seq;
  s.flags |= STATUS_USER;
}

// Assigns seq over an object's subtree, leaving out statuses flagged to keep theirs with their
// descendants. The follower form assigns only where the status plays prev. Depth first, children
// in file order; the stack lives on the frame and spills into the shared scratch on deep trees.
ANIM_HOT void AssignSubtree(HANIM unique, CAnimObj* root, uint8_t seq, bool restart, int32_t blendTime, bool followers,
                   uint8_t prev) {
  constexpr uint32_t LOCAL = 64;
  CAnimObj*          local[LOCAL];
  uint32_t           n    = 0;
  // Entries below base belong to whoever was using the scratch before this call; the walk pops
  // only down to base and leaves them in place.
  const uint32_t     base = s_subtree.Count();
  local[n++]              = root;
  const bool      blending = (unique->flags & ANIM_FLAG_MOTIONBLEND) != 0;
  CAnimStatus**   status   = unique->status.Data();
  const uint32_t  statuses = unique->status.Count();
  while (n) {
    CAnimObj* obj;
    // Spilled entries were pushed after everything in the local array, so they have to be popped
    // first to keep the walk depth first.
    if (s_subtree.Count() > base) {   // the spilled top of the stack
      obj = s_subtree.Data()[s_subtree.Count() - 1];
      s_subtree.SetCount(s_subtree.Count() - 1);
    } else {
      obj = local[--n];
    }
    CAnimStatus* s = obj->objectId < statuses ? status[obj->objectId] : nullptr;
    // Skipping here happens before the children are pushed, so the whole branch keeps its
    // sequences.
    if (!s || (s->flags & STATUS_KEEPSEQ))
      continue;
    // A follower that plays something other than prev is left alone, but its children are still
    // visited and may match.
    if (!followers || s->seq == prev) {
      Assign(unique, *s, seq, restart);
      // The test reads the status flag rather than the restart argument, so a status that has just
      // changed sequence gets its blend time even when no restart was asked for.
      if (blending && (s->flags & ANIM_STATUS_RESTART) && obj->objectId < unique->blendState.Count())
        unique->blendState.Data()[obj->objectId].timeLeft = blendTime;
    }
    CAnimObj* const* children = obj->children.Data();
    // Children are pushed last to first so that the first child is popped next.
    for (uint32_t c = obj->children.Count(); c-- > 0;) {
      // Once anything has spilled, pushes keep going to the scratch until it is empty again, even
      // if the local array has room; mixing the two would break the order.
      if (n < LOCAL && s_subtree.Count() == base)
        local[n++] = children[c];
      else
        *s_subtree.New() = children[c];
    }
  }
}

template <class S>
ANIM_HOT void AssignRecords(HANIM unique, CAnimArray<S>& records, uint8_t seq, bool restart, bool followers, uint8_t prev) {
  for (uint32_t i = 0; i < records.Count(); ++i)
    if (!followers || records.Data()[i].seq == prev)
      Assign(unique, records.Data()[i], seq, restart);
}

// The old sequence's relative position carried into the new one, in ms.
ANIM_HOT uint32_t SyncOffset(HANIM unique, uint8_t to, uint8_t from) {
  const CAnimArray<CAnimSeq>& seqs = unique->shared->seq;
  if (to >= seqs.Count() || from >= seqs.Count() || from >= unique->seqState.Count())
    return 0;
  const CAnimSeq& n = seqs.Data()[to];
  const CAnimSeq& o = seqs.Data()[from];
  if (!(n.flags & ANIMSEQ_TIMESYNC) || !(o.flags & ANIMSEQ_TIMESYNC) || o.end == o.start)
    return 0;
  double rel = ((double)unique->seqState.Data()[from].time - (double)o.start) / ((double)o.end - (double)o.start);
  int32_t offset = AnimRoundSaturated(rel * ((double)n.end - (double)n.start));
  return offset > 0 ? (uint32_t)offset : 0;
}

// The upper bound is excluded: a minimum of 2 and a maximum of 5 give 2, 3 or 4. When the maximum
// does not exceed the minimum, the minimum is returned without drawing a random number.
ANIM_HOT uint32_t DrawReplays(const CAnimSeq& q) {
  uint32_t lo = q.replayMin > REPLAYS_MAX ? REPLAYS_MAX : q.replayMin;
  uint32_t hi = q.replayMax > REPLAYS_MAX ? REPLAYS_MAX : q.replayMax;
  if (hi <= lo)
    return lo;
  uint32_t n = lo + ((uint32_t)(YRand() >> 2) % (hi - lo));
  return n > REPLAYS_MAX ? REPLAYS_MAX : n;
}

// Only a non-looping sequence at its end sets the ended bit, so most starts have none to clear
// and skip the walk over every sequence.
ANIM_HOT void ClearUnusedEnded(HANIM unique) {
  if (unique->mayHaveEnded) {
    bool kept = false;
    for (uint32_t i = 0; i < unique->seqState.Count(); ++i) {
      CSeqState& s = unique->seqState.Data()[i];
      // Ended bits are dropped only for sequences nobody plays; one still in use keeps the bit,
      // and mayHaveEnded stays set so that a later start looks again.
      if (!Users(s))
        s.playState &= ~ANIM_PLAY_ENDED;
      else if (s.playState & ANIM_PLAY_ENDED)
        kept = true;
    }
    unique->mayHaveEnded = kept;
  }
  // These two flags are cleared on every start, whether or not the walk above ran.
  unique->flags &= (uint8_t)~(ANIM_FLAG_RESTARTS_CONSUMED | ANIM_FLAG_EVENTS_CONSUMED);
}

// Starts a sequence for the whole instance. Unless ANIM_START_ALL is given, only statuses and
// records still playing the previous main sequence follow, so bones started on a different
// sequence keep it.
void StartMain(HANIM unique, uint8_t seq, uint32_t flags) {
  if (seq >= unique->seqState.Count())
    return;
  // The old and the new sequence's states are read early (the time carried over) and late (the
  // restart): ask for them before the walk.
  if (unique->currentSeq < unique->seqState.Count())
    __builtin_prefetch(&unique->seqState.Data()[unique->currentSeq], 1);
  __builtin_prefetch(&unique->seqState.Data()[seq], 1);
  CAnimShared* shared = unique->shared;
  if (flags & ANIM_START_TIMESET)
    unique->flags |= ANIM_FLAG_TIMESET;
  // The previous sequence and the started flag are saved before both are overwritten below; the
  // sync offset, the blend choice and the follower test depend on the old values.
  uint8_t prev     = unique->currentSeq;
  bool hadStarted  = (unique->flags & ANIM_FLAG_STARTED) != 0;
  // The first start never blends, as there is no earlier sequence to blend from.
  bool noBlend     = (flags & ANIM_START_NOBLEND) || !(unique->flags & ANIM_FLAG_MOTIONBLEND) || !hadStarted;
  int32_t blendTime = noBlend ? 0 : (int32_t)shared->seq.Data()[seq].blendTime;
  // Read before the restart below sets the time, because seq may equal prev. Restarting a
  // time-synced sequence on itself therefore keeps its position.
  uint32_t sync    = hadStarted ? SyncOffset(unique, seq, prev) : 0;
  unique->currentSeq = seq;
  unique->flags |= ANIM_FLAG_STARTED;
  bool restart   = !(flags & ANIM_START_NORESTART);
  bool followers = !(flags & ANIM_START_ALL);
  CAnimObj* const* roots = shared->roots.Data();
  for (uint32_t r = 0, count = shared->roots.Count(); r < count; ++r)
    AssignSubtree(unique, roots[r], seq, restart, blendTime, followers, prev);
  AssignRecords(unique, unique->cameraStatus, seq, restart, followers, prev);
  AssignRecords(unique, unique->texAnimStatus, seq, restart, followers, prev);
  AssignRecords(unique, unique->geosetStatus, seq, restart, followers, prev);
  AssignRecords(unique, unique->layerStatus, seq, restart, followers, prev);
  CSeqState& state = unique->seqState.Data()[seq];
  if (restart) {
    const CAnimSeq& q = shared->seq.Data()[seq];
    state.time      = q.start + sync;
    // Keeps the user count that the assignments have just updated, clears the ended bit and stores
    // a fresh replay count.
    state.playState = (state.playState & ANIM_PLAY_USERS) | (DrawReplays(q) << 16);
  }
  ClearUnusedEnded(unique);
}

// Starts a sequence on one object and its descendants, whatever they were playing, without
// touching currentSeq or the camera, texture, geoset and layer records. The time belongs to the
// sequence, so a restart also moves everything else that plays it.
void StartBone(HANIM unique, uint8_t seq, CAnimObj* obj, uint32_t flags) {
  if (seq >= unique->seqState.Count())
    return;
  CAnimShared* shared = unique->shared;
  if (flags & ANIM_START_TIMESET)
    unique->flags |= ANIM_FLAG_TIMESET;
  CSeqState& state = unique->seqState.Data()[seq];
  bool restart = !(flags & ANIM_START_NORESTART);
  if (restart) {
    CAnimStatus* s = StatusOf(unique, obj);
    // Syncs with what this object was playing, not with the main sequence; a status that was never
    // assigned has no position to carry over.
    uint32_t sync  = s && (s->flags & STATUS_USER) ? SyncOffset(unique, seq, s->seq) : 0;
    state.time     = shared->seq.Data()[seq].start + sync;
    // Unlike a main start, this leaves the replay count as it was.
    state.playState &= ~ANIM_PLAY_ENDED;
  }
  bool noBlend = (flags & ANIM_START_NOBLEND) || !(unique->flags & ANIM_FLAG_MOTIONBLEND);
  int32_t blendTime = noBlend ? 0 : (int32_t)shared->seq.Data()[seq].blendTime;
  AssignSubtree(unique, obj, seq, restart, blendTime, false, 0);
  ClearUnusedEnded(unique);
}

int StartBoneBy(HANIM unique, uint32_t animation, EChoice how, uint32_t variation, uint32_t bone, uint32_t flags) {
  CheckInstance(unique);
  // The bone is resolved first, so a bad bone fails before a random choice is drawn.
  CAnimObj* obj = BoneObject(unique, bone, "objectId < shared->objectOrder.Count()", "objectId < shared->obj.Count()");
  if (!obj)
    return 0;
  uint8_t seq;
  if (!Choose(unique, animation, how, variation, &seq))
    return 0;
  StartBone(unique, seq, obj, flags);
  return 1;
}

// ---- times ---------------------------------------------------------------------------------------
bool EndCallbacks(HANIM unique, const CSeqState& s) {
  ActivityPush(ACTIVITY_ANIM_END);
  bool go = true;
  if (unique->doneCallback && !unique->doneCallback(unique->doneArg))
    go = false;
  else if (s.callback)
    go = s.callback(s.callbackArg) != 0;
  ActivityPop(ACTIVITY_ANIM_END);
  return go;
}

// Sets sequence q's time to t ms from its start, looping or clamping, and notifies at its end;
// the guard is held before the callbacks run.
bool SetSequenceTime(HANIM unique, uint32_t q, int64_t t, CAnimGuard& guard) {
  CSeqState& s = unique->seqState.Data()[q];
  if (!Users(s))
    return true;
  const CAnimSeq& seq = unique->shared->seq.Data()[q];
  int64_t length  = (int64_t)seq.end - (int64_t)seq.start;
  bool looping    = !(seq.flags & ANIMSEQ_NONLOOPING);
  // The direction comes from the product of both speeds, so two negative speeds play forwards.
  // Going backwards, the end is reached below 0 rather than at length.
  bool backwards  = s_globalSpeed * s.speed < 0.0f;
  bool atEnd      = backwards ? t < 0 : t >= length;
  bool notify     = false;
  if (atEnd) {
    // A non-looping sequence keeps its ended bit while it stays at the end, so it notifies once. A
    // looping one does not set the bit and notifies at each end it reaches.
    notify = !(s.playState & ANIM_PLAY_ENDED);
    if (!looping) {
      s.playState |= ANIM_PLAY_ENDED;
      unique->mayHaveEnded = 1;
    }
  } else {
    s.playState &= ~ANIM_PLAY_ENDED;
  }
  int64_t mapped;
  if (t >= 0 && t < length)   // inside the sequence, looping or not
    mapped = t;
  else if (looping)
    mapped = length <= 0 ? 0 : t < 0 ? length - ((-t) % length) : t % length;
  else
    mapped = t > length ? length : t < 0 ? 0 : t;
  s.time = (uint32_t)((int64_t)seq.start + mapped);
  if (!notify)
    return true;
  // Each end reached uses up one replay in silence; the callbacks run once none are left. With 2
  // replays on a looping sequence, the third end is the first to call back. A step that passes
  // several loops counts as one end.
  if (uint32_t replays = (s.playState & ANIM_PLAY_REPLAYS) >> 16) {
    s.playState = (s.playState & ~ANIM_PLAY_REPLAYS) | ((replays - 1) << 16);
    return true;
  }
  // The time and flags are already stored at this point, so the callbacks see the finished state.
  guard.Hold();
  return EndCallbacks(unique, s);
}

void SetSteps(HANIM unique, float seconds) {
  for (uint32_t i = 0; i < unique->emitterStatus.Count(); ++i)
    unique->emitterStatus.Data()[i].step = seconds;
  for (uint32_t i = 0; i < unique->ribbonStatus.Count(); ++i)
    unique->ribbonStatus.Data()[i].step = seconds;
}

bool AdvanceInstance(HANIM unique) {
  CAnimGuard guard(unique, CAnimGuard::DEFERRED);
  const uint32_t now = g_animClock.now;
  double elapsed = 0.0;
  // A time that was just set must show for one update before it moves, so this update counts no
  // elapsed time and uses up the flag.
  if (unique->flags & ANIM_FLAG_TIMESET)
    unique->flags &= (uint8_t)~ANIM_FLAG_TIMESET;
  else
    elapsed = (double)(uint32_t)(now - unique->lastUpdate) * s_globalSpeed;
  // Stored even when frozen, so the frozen span is not made up in one jump afterwards.
  unique->lastUpdate = now;
  CAnimArray<CSeqState>& states = unique->seqState;
  if (s_globalFreeze || (unique->flags & ANIM_FLAG_FROZEN)) {
    for (uint32_t i = 0; i < states.Count(); ++i)
      states.Data()[i].delta = 0;
    SetSteps(unique, 0.0f);
    return true;
  }
  int32_t e = AnimRoundSaturated(elapsed);
  const CAnimArray<uint32_t>& globals = unique->shared->globalSeqs;
  // Global sequences follow the global speed only and run whether or not any sequence is in use.
  for (uint32_t i = 0; i < unique->globalSeqTime.Count() && i < globals.Count(); ++i)
    unique->globalSeqTime.Data()[i] = AnimGlobalStep(unique->globalSeqTime.Data()[i], e, globals.Data()[i]);
  uint32_t numSeqs = states.Count() < unique->shared->seq.Count() ? states.Count() : unique->shared->seq.Count();
  // The array is read once here and again after each sequence in use (its callbacks may change
  // the instance); the delta stores would otherwise make every step reload it. At speed 1 the
  // product is elapsed itself, whose rounding is e.
  CSeqState* st = states.Data();
  for (uint32_t i = 0; i < numSeqs; ++i) {
    CSeqState& s = st[i];
    float speed  = s.speed;
    // The delta is stored for unused sequences too, though their time stays put.
    s.delta = speed == 1.0f ? e : AnimRoundSaturated(elapsed * speed);
    if (!Users(s))
      continue;
    // Turns the absolute time into one relative to the sequence start, in 64 bits so that the sum
    // cannot overflow.
    int64_t t = (int64_t)s.time + s.delta - (int64_t)unique->shared->seq.Data()[i].start;
    bool go   = SetSequenceTime(unique, i, t, guard);
    // A callback may have ended the instance, so nothing of it is touched after this. When a
    // callback asks to stop, later sequences and the emitter and ribbon steps are left for this
    // update.
    if (!guard.Alive() || !go)
      return false;
    st = states.Data();
  }
  SetSteps(unique, (float)(elapsed * 0.001));
  return true;
}

// The sequence of an animation index in use: the primary, else the first variation with users.
bool InUse(HANIM unique, uint32_t animation, uint8_t* seq) {
  const CSeqOrdering* ordering = ActiveOrdering(unique);
  if (!ordering || animation >= ordering->orderCount)
    return false;
  const CSeqOrderEntry& e = ordering->order[animation];
  if (e.primary == 0xFF)
    return false;
  const CAnimArray<CSeqState>& states = unique->seqState;
  if (e.primary < states.Count() && Users(states.Data()[e.primary])) {
    *seq = e.primary;
    return true;
  }
  for (uint32_t i = 0; i < e.numVariations; ++i) {
    if (e.variations[i] < states.Count() && Users(states.Data()[e.variations[i]])) {
      *seq = e.variations[i];
      return true;
    }
  }
  return false;
}

// Takes ms from the sequence start. It goes through the same path as an update, so the time can
// loop or clamp, use up a replay and run the end callbacks. Returns 0 when a callback stopped it
// or the instance is gone, and 1 even if the sequence is out of range or has no users.
int SetTimeOf(HANIM unique, uint32_t seq, int32_t ms) {
  unique->flags |= ANIM_FLAG_TIMESET;
  if (seq >= unique->seqState.Count() || seq >= unique->shared->seq.Count())
    return 1;
  CAnimGuard guard(unique, CAnimGuard::DEFERRED);
  bool go = SetSequenceTime(unique, seq, ms, guard);
  return go && guard.Alive() ? 1 : 0;
}

}  // namespace

// ---- starting sequences --------------------------------------------------------------------------
int AnimSetSequence(HANIM unique, uint32_t animation, uint32_t flags) {
  CheckInstance(unique);
  uint8_t seq;
  if (!Choose(unique, animation, CHOOSE_PRIMARY, 0, &seq))
    return 0;
  StartMain(unique, seq, flags);
  return 1;
}

int AnimSetSequenceVariation(HANIM unique, uint32_t animation, uint32_t variation, uint32_t flags) {
  CheckInstance(unique);
  uint8_t seq;
  if (!Choose(unique, animation, CHOOSE_VARIATION, variation, &seq))
    return 0;
  StartMain(unique, seq, flags);
  return 1;
}

int AnimSetRandomSequence(HANIM unique, uint32_t animation, uint32_t flags) {
  CheckInstance(unique);
  uint8_t seq;
  if (!Choose(unique, animation, CHOOSE_RANDOM, 0, &seq))
    return 0;
  StartMain(unique, seq, flags);
  return 1;
}

int AnimSetBoneSequence(HANIM unique, uint32_t animation, uint32_t bone, uint32_t flags) {
  return StartBoneBy(unique, animation, CHOOSE_PRIMARY, 0, bone, flags);
}

int AnimSetBoneSequenceVariation(HANIM unique, uint32_t animation, uint32_t variation, uint32_t bone,
                                 uint32_t flags) {
  return StartBoneBy(unique, animation, CHOOSE_VARIATION, variation, bone, flags);
}

int AnimSetRandomBoneSequence(HANIM unique, uint32_t animation, uint32_t bone, uint32_t flags) {
  return StartBoneBy(unique, animation, CHOOSE_RANDOM, 0, bone, flags);
}

// Copies which sequence the other bone plays, not a separate position. Both bones then share one
// state, so a start that restarts it moves the source bone too. Returns 1 without starting
// anything when the source has no status.
int AnimCopyBoneSequence(HANIM unique, uint32_t bone, uint32_t sameAsBone, uint32_t flags) {
  CheckInstance(unique);
  CAnimObj* obj = BoneObject(unique, bone, "objectId < shared->objectOrder.Count()", "objectId < shared->obj.Count()");
  if (!obj)
    return 0;
  CAnimObj* same = BoneObject(unique, sameAsBone, "sameAsObjectId < shared->objectOrder.Count()",
                              "sameAsObjectId < shared->obj.Count()");
  if (!same)
    return 0;
  CAnimStatus* s = StatusOf(unique, same);
  if (s)
    StartBone(unique, s->seq, obj, flags);
  return 1;
}

uint32_t AnimGetNumVariations(HANIM unique, uint32_t animation) {
  CheckInstance(unique);
  const CSeqOrdering* ordering = ActiveOrdering(unique);
  if (!ordering || animation >= ordering->orderCount || ordering->order[animation].primary == 0xFF)
    return 0;
  // Counts the primary as well, so the accepted variation arguments run from 0 to this result
  // minus 1.
  return ordering->order[animation].numVariations + 1;
}

// ---- speeds and times ----------------------------------------------------------------------------
void AnimSetSpeed(HANIM unique, float speed) {
  CheckInstance(unique);
  if (unique->currentSeq < unique->seqState.Count())
    unique->seqState.Data()[unique->currentSeq].speed = speed;
}

float AnimGetSpeed(HANIM unique) {
  CheckInstance(unique);
  if (unique->currentSeq < unique->seqState.Count())
    return unique->seqState.Data()[unique->currentSeq].speed;
  return 1.0f;
}

// Sets the speed of the sequence the bone plays, which changes it for everything else using that
// sequence.
int AnimSetBoneSpeed(HANIM unique, uint32_t bone, float speed) {
  CheckInstance(unique);
  CAnimObj* obj = BoneObject(unique, bone, "objectId < shared->objectOrder.Count()", "objectId < shared->obj.Count()");
  CAnimStatus* s = obj ? StatusOf(unique, obj) : nullptr;
  if (!s || s->seq >= unique->seqState.Count())
    return 0;
  unique->seqState.Data()[s->seq].speed = speed;
  return 1;
}

float AnimGetBoneSpeed(HANIM unique, uint32_t bone) {
  CheckInstance(unique);
  CAnimObj* obj = BoneObject(unique, bone, "objectId < shared->objectOrder.Count()", "objectId < shared->obj.Count()");
  CAnimStatus* s = obj ? StatusOf(unique, obj) : nullptr;
  if (!s || s->seq >= unique->seqState.Count())
    return 1.0f;
  return unique->seqState.Data()[s->seq].speed;
}

int AnimSetTime(HANIM unique, int32_t ms) {
  CheckInstance(unique);
  return SetTimeOf(unique, unique->currentSeq, ms);
}

// Takes an animation index, not a bone, and fails when neither its primary nor any of its
// variations is in use.
int AnimSetBoneTime(HANIM unique, uint32_t animation, int32_t ms) {
  CheckInstance(unique);
  uint8_t seq;
  if (!InUse(unique, animation, &seq))
    return 0;
  return SetTimeOf(unique, seq, ms);
}

// Gives ms from the sequence start. The result 0 can mean the start itself, an animation not in
// use, or an invalid index.
int32_t AnimGetSequenceTime(HANIM unique, uint32_t animation) {
  CheckInstance(unique);
  const CSeqOrdering* ordering = ActiveOrdering(unique);
  if (!YASSERTTEXT(ordering && animation < ordering->orderCount,
                   "seqIndex < shared->seqOrder[unique->seqMapIndex].order.Count()"))
    return 0;
  uint8_t seq;
  if (!InUse(unique, animation, &seq) || seq >= unique->shared->seq.Count())
    return 0;
  return (int32_t)(unique->seqState.Data()[seq].time - unique->shared->seq.Data()[seq].start);
}

// Resets the global sequence times only; the times of ordinary sequences stay as they are.
void AnimClearBoneTracks(HANIM unique) {
  CheckInstance(unique);
  for (uint32_t i = 0; i < unique->globalSeqTime.Count(); ++i)
    unique->globalSeqTime.Data()[i] = 0;
}

// ---- the clock -----------------------------------------------------------------------------------
int AnimUpdate(HANIM unique, int32_t frameId) {
  CheckInstance(unique);
  AnimClockTick(frameId);
  return AdvanceInstance(unique) ? 1 : 0;
}

int AnimAdvance(HANIM unique, int32_t ms) {
  CheckInstance(unique);
  // The clock is set relative to this instance's own last update, so that the difference
  // AdvanceInstance takes is ms.
  AnimClockSet(unique->lastUpdate + (uint32_t)ms, ms);
  return AdvanceInstance(unique) ? 1 : 0;
}

void AnimFreeze(HANIM unique, int freeze) {
  YPARAMCHECK(unique, "unique");
  if (freeze)
    unique->flags |= ANIM_FLAG_FROZEN;
  else
    unique->flags &= (uint8_t)~ANIM_FLAG_FROZEN;
}

// Sets the same flag as AnimFreeze, so it stops the instance's time as well, and either function
// undoes the other.
void  AnimSuppressEvents(HANIM unique, int suppress) { AnimFreeze(unique, suppress); }
void  AnimSetGlobalSpeed(float speed)                { s_globalSpeed = speed; }
float AnimGetGlobalSpeed()                           { return s_globalSpeed; }
void  AnimSetGlobalFreeze(int freeze)                { s_globalFreeze = freeze ? 1 : 0; }
int   AnimGetGlobalFreeze()                          { return s_globalFreeze; }
