/*
 * Stores time-sorted keys in one raw buffer and turns an instance's time into a value in two
 * stages: a search fills a CKeyStat, then that position is evaluated. Building has a fixed order:
 * Init makes the room, AddKeyRaw or its typed wrappers append in rising time order, then
 * BuildIndices cuts the ranges that the sequence searches read. The evaluator works only from
 * current, next and offset, and picks a held, linear or spline value. Search and evaluation leave
 * the track unchanged; what moves is the caller's CKeyStat, which is also the hint for the next
 * search.
 */
#include "Anim/AnimTrack.h"

#include "Anim/AnimData.h"
#include "MDLFile/MDLKeyframe.h"

#include "YErr.h"
#include "YMem.h"

#include <cstring>

using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

// Basis functions as rows of coefficients of t^3, t^2, t and 1, in the order of the terms
// p0, m0, m1, p1.
const float s_hermite[4][4] = {
  { 2.0f, -3.0f, 0.0f, 1.0f },
  { 1.0f, -2.0f, 1.0f, 0.0f },
  { 1.0f, -1.0f, 0.0f, 0.0f },
  { -2.0f, 3.0f, 0.0f, 0.0f },
};
// Bernstein polynomials: here the tangents are points the curve is pulled towards, not
// derivatives. At t = 0.5 the weights are 0.125, 0.375, 0.375, 0.125.
const float s_bezier[4][4] = {
  { -1.0f, 3.0f, -3.0f, 1.0f },
  { 3.0f, -6.0f, 3.0f, 0.0f },
  { -3.0f, 3.0f, 0.0f, 0.0f },
  { 1.0f, 0.0f, 0.0f, 0.0f },
};

// Evaluates each row by Horner's rule. Hermite at t = 0.5 gives 0.5, 0.125, -0.125, 0.5, so equal
// tangents cancel at the middle of a span.
void Basis(const float table[4][4], float t, float b[4]) {
  for (int i = 0; i < 4; ++i)
    b[i] = ((table[i][0] * t + table[i][1]) * t + table[i][2]) * t + table[i][3];
}

// ---- value arithmetic per type --------------------------------------------------------------
// The linear forms are the header's, which the inline GetValue uses too.
template <class V> inline V Lerp(const V& a, const V& b, float t) { return TrackLerp(a, b, t); }

inline float    Combine(const float b[4], float p0, float m0, float m1, float p1) {
  return b[0] * p0 + b[1] * m0 + b[2] * m1 + b[3] * p1;
}
inline C3Vector Combine(const float b[4], const C3Vector& p0, const C3Vector& m0, const C3Vector& m1,
                        const C3Vector& p1) {
  return C3Vector(Combine(b, p0.x, m0.x, m1.x, p1.x), Combine(b, p0.y, m0.y, m1.y, p1.y),
                  Combine(b, p0.z, m0.z, m1.z, p1.z));
}
// Components go to the constructor in b, g, r order, as in TrackLerp; another order would swap
// channels without a compile error.
inline C3Color  Combine(const float b[4], const C3Color& p0, const C3Color& m0, const C3Color& m1,
                        const C3Color& p1) {
  return C3Color(Combine(b, p0.b, m0.b, m1.b, p1.b), Combine(b, p0.g, m0.g, m1.g, p1.g),
                 Combine(b, p0.r, m0.r, m1.r, p1.r));
}

template <class T> inline typename TrackOut<T>::Type Value(const T& v) { return v; }
// Only the packed quaternion differs between its stored and its evaluated form, so it alone needs
// a conversion.
template <> inline C4Quaternion Value(const CPackedQuat& v)          { return CPackedQuat::Unpack(v); }

// Interpolation of one span by the track type; the keys are linear or spline records.
template <class T>
struct INTERP {
  using Out = typename TrackOut<T>::Type;
  static Out Linear(const T& p0, const T& p1, float t) { return Lerp(p0, p1, t); }
  static Out Spline(const float table[4][4], const CSplineKeyFrame<T>& k0, const CSplineKeyFrame<T>& k1, float t) {
    float b[4];
    Basis(table, t, b);
    // The curve leaves k0 by its outTan and enters k1 by its inTan; k0.inTan and k1.outTan belong
    // to the neighbouring spans.
    return Combine(b, k0.value, k0.outTan, k1.inTan, k1.value);
  }
  static bool SplineAllowed(uint32_t) { return true; }
};

// Integers are not blended: each form holds the first key's value until the next key is reached.
template <>
struct INTERP<uint32_t> {
  static uint32_t Linear(uint32_t p0, uint32_t, float) { return p0; }
  static uint32_t Spline(const float[4][4], const CSplineKeyFrame<uint32_t>& k0, const CSplineKeyFrame<uint32_t>&,
                         float) {
    return k0.value;
  }
  static bool SplineAllowed(uint32_t) { return true; }
};

template <>
struct INTERP<CPackedQuat> {
  static C4Quaternion Linear(const CPackedQuat& p0, const CPackedQuat& p1, float t) {
    return C4Quaternion::Slerp(CPackedQuat::Unpack(p0), t, CPackedQuat::Unpack(p1));
  }
  // Hermite only: the builder never leaves a Bezier rotation track.
  static C4Quaternion Spline(const float[4][4], const CSplineKeyFrame<CPackedQuat>& k0,
                             const CSplineKeyFrame<CPackedQuat>& k1, float t) {
    return C4Quaternion::Squad(CPackedQuat::Unpack(k0.value), t, CPackedQuat::Unpack(k0.outTan),
                               CPackedQuat::Unpack(k1.inTan), CPackedQuat::Unpack(k1.value));
  }
};

}  // namespace

// ---- CPackedQuat -------------------------------------------------------------------------------

CPackedQuat CPackedQuat::Pack(const C4Quaternion& q) {
  uint64_t bits = MDLPackQuaternion(q);
  CPackedQuat p;
  p.m_low  = (uint32_t)bits;
  p.m_high = (uint32_t)(bits >> 32);
  return p;
}

C4Quaternion CPackedQuat::Unpack(const CPackedQuat& p) {
  return MDLUnpackQuaternion(p.Bits());
}

// ---- CTrackBase --------------------------------------------------------------------------------

CTrackBase::~CTrackBase() {
  Clear();
}

// Nulls the pointers and counts, so a second call, or the destructor after it, frees nothing twice
// and Init's assertion holds again. The key size and the global sequence index stay.
void CTrackBase::Clear() {
  if (m_keys)
    YMemFree(m_keys, __FILE__, __LINE__, 0);
  delete[] m_indices;
  m_keys       = nullptr;
  m_indices    = nullptr;
  m_numIndices = 0;
  m_totalKeys  = 0;
}

// Sets the stride that all key access uses. With no keys the buffer stays null, so callers must
// test the count before reading a key time. The memory is zeroed, so value fields that are not
// filled in read as zero.
void CTrackBase::Init(uint32_t numKeys, int32_t keySize) {
  YASSERT(!m_keys);
  m_keySize = keySize;
  if (numKeys)
    m_keys = static_cast<uint8_t*>(YMemAlloc((size_t)numKeys * (uint32_t)keySize, __FILE__, __LINE__, YMEM_ZEROFILL));
}

// There is no bounds check: the number of appended keys must not exceed what Init was given. The
// time goes in the first four bytes of the record, where KeyTime reads it for any value type.
void* CTrackBase::AddKeyRaw(int32_t time) {
  uint8_t* key = m_keys + (size_t)m_totalKeys * (uint32_t)m_keySize;
  memcpy(key, &time, sizeof(time));
  ++m_totalKeys;
  return key;
}

const CKeyRange& CTrackBase::Range(uint32_t sequence) const {
  YASSERT(sequence < m_numIndices);
  return m_indices[sequence];
}

// Gives each sequence the run of keys whose times lie in its start to end, both included. Keys
// must already be in rising time order. Keys at 0, 500, 1000 and 2000 with sequences 0-1000 and
// 1500-2500 give {0, 3} and {3, 1}. A global track gets no ranges, as its search uses all keys.
void CTrackBase::BuildIndices(const CAnimSeq* seqs, uint32_t numSeqs) {
  delete[] m_indices;
  m_indices    = nullptr;
  m_numIndices = 0;
  if (!SequenceChanges())
    return;
  // Data without sequences gets one range over all keys, which UpdateSequenceKeyStat reads as
  // range 0.
  if (!numSeqs) {
    m_indices    = new CKeyRange[1]{{0, m_totalKeys}};
    m_numIndices = 1;
    return;
  }
  m_indices    = new CKeyRange[numSeqs]();
  m_numIndices = numSeqs;
  if (!m_totalKeys)
    return;
  uint32_t cursor  = 0;
  // 64 bits wide, so the initial value lies below any start and the first sequence does not
  // trigger a rescan.
  int64_t  prevEnd = INT64_MIN;
  for (uint32_t s = 0; s < numSeqs; ++s) {
    int64_t start = seqs[s].start, end = seqs[s].end;
    // Sequences need not lie in time order: one starting before the previous end rescans.
    if (start < prevEnd)
      cursor = 0;
    // The test against end matters for a record whose end lies before its start: it stops the skip
    // early.
    while (cursor < m_totalKeys && KeyTime(cursor) < start && KeyTime(cursor) <= end)
      ++cursor;
    uint32_t first = cursor;
    while (cursor < m_totalKeys && KeyTime(cursor) <= end)
      ++cursor;
    m_indices[s] = {first, cursor - first};
    prevEnd      = end;
  }
}

int32_t CTrackBase::WrapLength(const CAnimInfo& info, uint8_t seq) const {
  if (!SequenceChanges()) {
    const CAnimArray<uint32_t>& globals = info.shared->globalSeqs;
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    return (uint32_t)m_globalSeq < globals.Count() ? (int32_t)globals.Data()[m_globalSeq] : 0;
  }
  if (seq >= info.shared->seq.Count())
    return 0;
  const CAnimSeq& s = info.shared->seq.Data()[seq];
  return (int32_t)(s.end - s.start);
}

// Returns the last key at or before time, or the range's first key if time lies before it. The
// range must not be empty, or last would wrap. The walk is linear from the hint, so a small step
// forward costs few comparisons.
uint32_t CTrackBase::FindSequenceKey(uint32_t sequence, uint32_t hint, int32_t time) const {
  const CKeyRange& range = m_indices[sequence];
  if (range.count == 1)
    return range.first;
  uint32_t last = range.first + range.count - 1;
  // A hint from another sequence falls outside the range, and one later than time means a loop or
  // a backward step; both restart at the first key.
  if (hint < range.first || hint > last || time < KeyTime(hint))
    hint = range.first;
  else if (hint == last)
    return hint;
  while (hint < last && KeyTime(hint + 1) <= time)
    ++hint;
  return hint;
}

uint32_t CTrackBase::FindGlobalKey(uint32_t hint, int32_t time) const {
  uint32_t last = m_totalKeys - 1;
  if (hint > last || time < KeyTime(hint))
    hint = 0;
  else if (hint == last)
    return hint;
  while (hint < last && KeyTime(hint + 1) <= time)
    ++hint;
  return hint;
}

// Fills keyStat for the running sequence and returns the number of keys in its range. A return of
// 0 means there is no key to evaluate, so the caller must not use the position.
__attribute__((noinline)) uint32_t CTrackBase::UpdateSequenceKeyStat(uint8_t seq, uint8_t statusFlags, CKeyStat* keyStat,
                                           const CAnimInfo& info) const {
  const CAnimShared* shared = info.shared;
  uint32_t numSeqs = shared->seq.Count();
  if (!numSeqs)
    return m_numIndices ? m_indices[0].count : 0;
  if (seq >= m_numIndices)
    return 0;
  const CKeyRange& range = m_indices[seq];
  if (!range.count)
    return 0;
  int32_t time = (int32_t)info.unique->seqState.Data()[seq].time;
  int32_t end  = (int32_t)shared->seq.Data()[seq].end;
  if (statusFlags & ANIM_STATUS_RESTART) {
    keyStat->current = range.first;
    keyStat->next    = range.count > 1 ? range.first + 1 : range.first;
  }
  uint32_t current = FindSequenceKey(seq, keyStat->current, time);
  if (range.count == 1) {
    keyStat->current = current;
    keyStat->next    = current;
    keyStat->offset  = time - KeyTime(current);
    return 1;
  }
  uint32_t last = range.first + range.count - 1;
  if (current == range.first && time < KeyTime(range.first)) {
    // Before the first key: the span from the last key across the loop seam. The offset is
    // measured from the first key and is negative.
    keyStat->offset = time - KeyTime(range.first);
    // Searching at the sequence's end finds its last key. For a sequence 0-1000 with keys at 100
    // and 400, time 50 gives offset -50, current at 400 and next at 100. The evaluator makes the
    // span -300 + 1000 = 700, so t = 1 - 50/700, about 0.93.
    current         = FindSequenceKey(seq, range.first, end);
  } else {
    keyStat->offset = time - KeyTime(current);
  }
  keyStat->current = current;
  keyStat->next    = current == last ? range.first : current + 1;
  return range.count;
}

uint32_t CTrackBase::UpdateGlobalKeyStat(CKeyStat* keyStat, const CAnimInfo& info) const {
  // FindGlobalKey subtracts one from the key count, so an empty track has to leave before it.
  if (!m_totalKeys)
    return 0;
  const CAnimArray<uint32_t>& times = info.unique->globalSeqTime;
  int32_t time   = (uint32_t)m_globalSeq < times.Count() ? (int32_t)times.Data()[m_globalSeq] : 0;
  int32_t length = WrapLength(info, 0);
  uint32_t current = FindGlobalKey(keyStat->current, time);
  if (m_totalKeys == 1) {
    keyStat->current = current;
    keyStat->next    = current;
    keyStat->offset  = time - KeyTime(current);
    return 1;
  }
  if (current == 0 && time < KeyTime(0)) {
    keyStat->offset = time - KeyTime(0);
    // The global loop length stands in for a sequence end here, again to find the key before the
    // seam.
    current         = FindGlobalKey(0, length);
  } else {
    keyStat->offset = time - KeyTime(current);
  }
  keyStat->current = current;
  keyStat->next    = current == m_totalKeys - 1 ? 0 : current + 1;
  return m_totalKeys;
}

// Compares the position before the step with the key found after it; oldKeyStat must be a copy
// taken before the update. The sign of delta gives the direction of play, and each direction has
// its own tests.
bool CTrackBase::KeyCrossed(int32_t delta, const CAnimSeq& seqRecord, int32_t time, uint32_t sequence,
                            bool restart, const CKeyStat& oldKeyStat, uint32_t newCurrent) const {
  if (SequenceChanges()) {
    if (sequence >= m_numIndices || !m_indices[sequence].count)
      return false;
  } else if (!m_totalKeys) {
    return false;
  }
  if (newCurrent >= m_totalKeys)
    return false;
  int32_t length = (int32_t)(seqRecord.end - seqRecord.start);
  int32_t k      = KeyTime(newCurrent);
  // Where the new time lies relative to the old reference key, without wrapping; 64 bits keep the
  // sum from overflowing.
  int64_t moved  = (int64_t)delta + oldKeyStat.offset;
  if (delta >= 0) {
    // After a restart the old position belongs to an earlier run, so only the new time is compared
    // with the key.
    if (restart)
      return time >= k;
    // A step of a full loop or more passes the key whatever the offsets say, and a changed current
    // key means one was reached.
    if (delta >= length || newCurrent != oldKeyStat.current)
      return true;
    if (oldKeyStat.offset < 0)
      return moved >= 0;
    // The same key is passed again only after a whole loop. With length 1000 and old offset 300, a
    // delta of 650 gives 950, not crossed; 750 gives 1050, crossed.
    return moved >= length;
  }
  if (restart)
    return k >= time;
  if (-(int64_t)delta >= length || newCurrent != oldKeyStat.current)
    return true;
  // Playing backwards from after the key, it is crossed once the offset falls to zero: 30 with a
  // delta of -50 gives -20.
  if (oldKeyStat.offset > 0)
    return moved <= 0;
  return moved <= -(int64_t)length;
}

// ---- CKeyFrameTrack<T> -------------------------------------------------------------------------

template <class T>
CLinearKeyFrame<T>* CKeyFrameTrack<T>::AddKey(int32_t time) {
  YASSERT(this->KeyFrameSize() == (int32_t)sizeof(CLinearKeyFrame<T>));
  return static_cast<CLinearKeyFrame<T>*>(this->AddKeyRaw(time));
}

template <class T>
CSplineKeyFrame<T>* CKeyFrameTrack<T>::AddSplineKey(int32_t time) {
  YASSERT(this->KeyFrameSize() == (int32_t)sizeof(CSplineKeyFrame<T>));
  return static_cast<CSplineKeyFrame<T>*>(this->AddKeyRaw(time));
}

template <class T>
const CSplineKeyFrame<T>& CKeyFrameTrack<T>::SplineKey(uint32_t index) const {
  YASSERT(index < m_totalKeys);
  YASSERT(this->KeyFrameSize() == (int32_t)sizeof(CSplineKeyFrame<T>));
  return *reinterpret_cast<const CSplineKeyFrame<T>*>(m_keys + (size_t)index * (uint32_t)m_keySize);
}

// Reads through the linear layout even on a spline track, which works because both records begin
// with time and value.
template <class T>
bool CKeyFrameTrack<T>::GetConstValue(const CKeyStat& keyStat, Out* out) const {
  YASSERT(out);
  *out = Value(Key(keyStat.current).value);
  return true;
}

namespace {
// Apart from GetValue, so that its linear path saves no registers for the spline arithmetic.
template <class T>
__attribute__((noinline)) void SplineValue(const CKeyFrameTrack<T>& track, const CKeyStat& keyStat, float t,
                                           typename CKeyFrameTrack<T>::Out* out) {
  // Any type but TRACK_HERMITE gets the Bezier table; GetValueAny has already dealt with the held
  // and linear types.
  const float(*table)[4] = track.m_interpType == TRACK_HERMITE ? s_hermite : s_bezier;
  *out = INTERP<T>::Spline(table, track.SplineKey(keyStat.current), track.SplineKey(keyStat.next), t);
}
}  // namespace

template <class T>
void CKeyFrameTrack<T>::GetValueAny(const CKeyStat& keyStat, int32_t seqLength, Out* out) const {
  YASSERT(out);
  auto [k0, k1, span] = KeySpanOf(*this, keyStat, seqLength);
  // The span is zero when current and next are the same key, as with a single key; dividing by it
  // must be avoided.
  if (span == 0 || m_interpType == TRACK_DONTINTERP) {
    *out = Value(k0->value);
    return;
  }
  float t = TrackSpanFraction(keyStat.offset, span);
  // The record size decides as well as the type: reading tangents from linear-sized records would
  // run into the next key.
  if (m_interpType == TRACK_LINEAR || m_keySize != (int32_t)sizeof(CSplineKeyFrame<T>)) {
    *out = INTERP<T>::Linear(k0->value, k1->value, t);
    return;
  }
  SplineValue(*this, keyStat, t, out);
}

// The header declares these extern, so other units link to the code generated here. A new value
// type needs a line in both places.
template class CKeyFrameTrack<float>;
template class CKeyFrameTrack<uint32_t>;
template class CKeyFrameTrack<C3Vector>;
template class CKeyFrameTrack<C3Color>;
template class CKeyFrameTrack<CPackedQuat>;

// ---- blending ----------------------------------------------------------------------------------

namespace {
// Share of the current value: 50 remaining of 200 gives 0.75. A total of zero or less counts as a
// finished blend and keeps current whole.
float BlendFactor(int32_t remaining, int32_t total) {
  if (total <= 0)
    return 1.0f;
  return (float)(total - remaining) / (float)total;
}
}  // namespace

void BlendVector(const C3Vector& saved, C3Vector& current, int32_t remaining, int32_t total) {
  float f = BlendFactor(remaining, total);
  current = C3Vector(f * current.x + (1.0f - f) * saved.x, f * current.y + (1.0f - f) * saved.y,
                     f * current.z + (1.0f - f) * saved.z);
}

// Overwrites current in place, as BlendVector does, but turns along the arc from saved.
void BlendQuaternion(const C4Quaternion& saved, C4Quaternion& current, int32_t remaining, int32_t total) {
  current = C4Quaternion::Slerp(saved, BlendFactor(remaining, total), current);
}
