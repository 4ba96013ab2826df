// AnimTrack: keyframe tracks of the animation system. Keys of five value types, the per-sequence
// key ranges, the cached key search, the four interpolation types, the crossing test of event
// tracks, the 64-bit packed quaternion and the two blend functions of motion blending.
//
// A track is shared by every instance of a model; its per-instance position is a CKeyStat kept
// in the instance's status records. Times are int32 milliseconds on the model's timeline.
#pragma once

#include "Quillan/C3Color.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Quaternion.h"

#include "YErr.h"

#include <cstdint>
#include <type_traits>

class CAnimShared;
class CAnimUnique;
struct CAnimSeq;

// ---- interpolation types ---------------------------------------------------------------------
enum : uint32_t {
  TRACK_DONTINTERP = 0,
  TRACK_LINEAR     = 1,
  TRACK_HERMITE    = 2,   // keys carry tangents (derivatives)
  TRACK_BEZIER     = 3,   // keys carry tangents (inner control points)
  NUM_TRACK_TYPES  = 4,
};

// Status flag of an object: its sequence was (re)started since the last evaluation.
constexpr uint8_t ANIM_STATUS_RESTART = 0x10;

// ---- CPackedQuat: a unit quaternion in 64 bits ------------------------------------------------
// Low word: z in bits 0-20, the low 11 bits of y in 21-31; high word: the high 10 bits of y in
// 0-9, x in 10-31. z and y are in units of 2^-20, x of 2^-21, all two's complement; w >= 0 is
// rebuilt from them.
struct alignas(8) CPackedQuat {
  uint32_t              m_low;
  uint32_t              m_high;

  static CPackedQuat            Pack  (const NQuillan::C4Quaternion& q);
  static NQuillan::C4Quaternion Unpack(const CPackedQuat& p);
  uint64_t              Bits() const                 { return (uint64_t)m_high << 32 | m_low; }
};
static_assert(sizeof(CPackedQuat) == 8);

// ---- keys ------------------------------------------------------------------------------------
template <class T>
struct CLinearKeyFrame {
  int32_t               time;
  T                     value;
};

template <class T>
struct CSplineKeyFrame {
  int32_t               time;
  T                     value;
  T                     inTan;
  T                     outTan;
};

static_assert(sizeof(CLinearKeyFrame<float>) == 8 && sizeof(CSplineKeyFrame<float>) == 16);
static_assert(sizeof(CLinearKeyFrame<NQuillan::C3Vector>) == 16 && sizeof(CSplineKeyFrame<NQuillan::C3Vector>) == 40);
static_assert(sizeof(CLinearKeyFrame<CPackedQuat>) == 16 && sizeof(CSplineKeyFrame<CPackedQuat>) == 32);

// ---- positions -------------------------------------------------------------------------------
struct CKeyRange {
  uint32_t              first;           // index of the sequence's first key
  uint32_t              count;           // keys of the sequence
};

struct CKeyStat {
  uint32_t              current;         // key at or before the time
  uint32_t              next;            // the key after it, wrapping to the range's first
  int32_t               offset;          // time minus current's time (see UpdateKeyStat)
};

// What a track search reads of the instance and its data.
struct CAnimInfo {
  const CAnimUnique*    unique;
  const CAnimShared*    shared;
};

// ---- value of a track as evaluated -----------------------------------------------------------
template <class T> struct TrackOut                   { using Type = T; };
template <> struct TrackOut<CPackedQuat>             { using Type = NQuillan::C4Quaternion; };

// ---- CTrackBase: keys, ranges and the key search, whatever the value type -------------------
class CTrackBase {
public:
                        CTrackBase() = default;
                        CTrackBase(const CTrackBase&) = delete;
  CTrackBase&           operator=(const CTrackBase&) = delete;
                        ~CTrackBase();

  void                  Init(uint32_t numKeys, int32_t keySize);
  // Appends a key with its time; the caller fills the value. Room comes from Init.
  void*                 AddKeyRaw(int32_t time);
  void                  BuildIndices(const CAnimSeq* seqs, uint32_t numSeqs);
  void                  Clear();

  uint32_t              TotalKeys() const            { return m_totalKeys; }
  int32_t               KeyFrameSize() const         { return m_keySize; }
  bool                  SequenceChanges() const      { return m_globalSeq == -1; }
  uint32_t              NumRanges() const            { return m_numIndices; }
  const CKeyRange&      Range(uint32_t sequence) const;
  int32_t               KeyTime(uint32_t index) const {
    return *reinterpret_cast<const int32_t*>(m_keys + (size_t)index * (uint32_t)m_keySize);
  }
  // The sequence (or for a global track, the global sequence) length that a key span wrapping
  // from the last key to the first adds.
  int32_t               WrapLength(const CAnimInfo& info, uint8_t seq) const;

  // How many keys apply now: 0 none for the object's sequence, 1 constant, more interpolate.
  // Inline (defined in AnimData.h): the common step of a running sequence; the rest out of line.
  inline uint32_t       UpdateKeyStat(uint8_t seq, uint8_t statusFlags, CKeyStat* keyStat,
                                      const CAnimInfo& info) const;
  // Whether the last time step passed a key (events).
  bool                  KeyCrossed(int32_t delta, const CAnimSeq& seqRecord, int32_t time, uint32_t sequence,
                                   bool restart, const CKeyStat& oldKeyStat, uint32_t newCurrent) const;

  uint8_t*              m_keys       = nullptr;
  uint32_t              m_totalKeys  = 0;
  int32_t               m_keySize    = 0;
  CKeyRange*            m_indices    = nullptr;   // one per sequence; none for a global track
  uint32_t              m_numIndices = 0;
  int32_t               m_globalSeq  = -1;

protected:
  uint32_t              FindSequenceKey(uint32_t sequence, uint32_t hint, int32_t time) const;
  uint32_t              FindGlobalKey(uint32_t hint, int32_t time) const;
  uint32_t              UpdateSequenceKeyStat(uint8_t seq, uint8_t statusFlags, CKeyStat* keyStat,
                                              const CAnimInfo& info) const;
  uint32_t              UpdateGlobalKeyStat(CKeyStat* keyStat, const CAnimInfo& info) const;
};

// ---- CKeyFrameTrack<T> -----------------------------------------------------------------------
template <class T>
class CKeyFrameTrack : public CTrackBase {
public:
  using Out = typename TrackOut<T>::Type;

  // Key of the track's type, its time set; linear or spline by the built type.
  CLinearKeyFrame<T>*   AddKey(int32_t time);
  CSplineKeyFrame<T>*   AddSplineKey(int32_t time);
  const CLinearKeyFrame<T>& Key(uint32_t index) const {
    YASSERT(index < m_totalKeys);
    return *reinterpret_cast<const CLinearKeyFrame<T>*>(m_keys + (size_t)index * (uint32_t)m_keySize);
  }
  const CSplineKeyFrame<T>& SplineKey(uint32_t index) const;

  // Inline for a linear track of float, C3Vector, C3Color or CPackedQuat; every other case out
  // of line.
  void                  GetValue(const CKeyStat& keyStat, int32_t seqLength, Out* out) const;
  // GetValue with WrapLength(info, seq), which is looked up only for a span across the loop seam.
  void                  GetValueAt(const CKeyStat& keyStat, const CAnimInfo& info, uint8_t seq, Out* out) const;
  void                  GetValueAny(const CKeyStat& keyStat, int32_t seqLength, Out* out) const;
  bool                  GetConstValue(const CKeyStat& keyStat, Out* out) const;

  uint32_t              m_interpType = TRACK_LINEAR;
};

// ---- linear interpolation of the value types ------------------------------------------------
inline float TrackLerp(float a, float b, float t)      { return (1.0f - t) * a + t * b; }
inline NQuillan::C3Vector TrackLerp(const NQuillan::C3Vector& a, const NQuillan::C3Vector& b, float t) {
  return NQuillan::C3Vector(TrackLerp(a.x, b.x, t), TrackLerp(a.y, b.y, t), TrackLerp(a.z, b.z, t));
}
inline NQuillan::C3Color TrackLerp(const NQuillan::C3Color& a, const NQuillan::C3Color& b, float t) {
  return NQuillan::C3Color(TrackLerp(a.b, b.b, t), TrackLerp(a.g, b.g, t), TrackLerp(a.r, b.r, t));
}

// Fraction of the span from k0 (time of k0) to k1 at an offset; a negative offset counts back
// from k1, the range's first key, across the loop seam.
inline float TrackSpanFraction(int32_t offset, int32_t span) {
  if (offset < 0) {
    float t = 1.0f + (float)offset / (float)span;
    return t < 0.0f ? 0.0f : t;
  }
  return (float)offset / (float)span;
}

// The two keys a position names and the time from the first to the second.
template <class T>
struct TrackKeySpan {
  const CLinearKeyFrame<T>* k0;
  const CLinearKeyFrame<T>* k1;
  int32_t                   span;
};

// The span is negative when it wraps from the range's last key to its first.
template <class T>
[[gnu::always_inline]] inline TrackKeySpan<T> RawKeySpanOf(const CKeyFrameTrack<T>& track, const CKeyStat& keyStat) {
  const CLinearKeyFrame<T>& k0 = track.Key(keyStat.current);
  const CLinearKeyFrame<T>& k1 = track.Key(keyStat.next);
  return {&k0, &k1, k1.time - k0.time};
}

// A span that wraps adds the sequence length.
template <class T>
[[gnu::always_inline]] inline TrackKeySpan<T> KeySpanOf(const CKeyFrameTrack<T>& track, const CKeyStat& keyStat,
                                                       int32_t seqLength) {
  TrackKeySpan<T> ks = RawKeySpanOf(track, keyStat);
  if (ks.span < 0)
    ks.span += seqLength;
  return ks;
}

// The linear value of a span; rotations are unpacked and slerped as the general path does.
template <class T>
[[gnu::always_inline]] inline typename TrackOut<T>::Type TrackLinearValue(const TrackKeySpan<T>& ks, int32_t offset) {
  if constexpr (std::is_same_v<T, CPackedQuat>) {
    if (!ks.span)
      return CPackedQuat::Unpack(ks.k0->value);
    return NQuillan::C4Quaternion::Slerp(CPackedQuat::Unpack(ks.k0->value), TrackSpanFraction(offset, ks.span),
                                         CPackedQuat::Unpack(ks.k1->value));
  } else {
    return ks.span ? TrackLerp(ks.k0->value, ks.k1->value, TrackSpanFraction(offset, ks.span)) : ks.k0->value;
  }
}

template <class T>
constexpr bool TrackInlineLinear = std::is_same_v<T, float> || std::is_same_v<T, NQuillan::C3Vector> ||
                                   std::is_same_v<T, NQuillan::C3Color> || std::is_same_v<T, CPackedQuat>;

template <class T>
inline void CKeyFrameTrack<T>::GetValue(const CKeyStat& keyStat, int32_t seqLength, Out* out) const {
  if constexpr (TrackInlineLinear<T>) {
    if (m_interpType == TRACK_LINEAR) {
      YASSERT(out);
      *out = TrackLinearValue(KeySpanOf(*this, keyStat, seqLength), keyStat.offset);
      return;
    }
  }
  GetValueAny(keyStat, seqLength, out);
}

template <class T>
[[gnu::always_inline]] inline void CKeyFrameTrack<T>::GetValueAt(const CKeyStat& keyStat, const CAnimInfo& info,
                                                                 uint8_t seq, Out* out) const {
  if constexpr (TrackInlineLinear<T>) {
    if (m_interpType == TRACK_LINEAR) {
      YASSERT(out);
      TrackKeySpan<T> ks = RawKeySpanOf(*this, keyStat);
      if (ks.span < 0)
        ks.span += WrapLength(info, seq);
      *out = TrackLinearValue(ks, keyStat.offset);
      return;
    }
  }
  GetValueAny(keyStat, WrapLength(info, seq), out);
}

// The event track: bare int32 times (key size 4), searched and tested as any other track.
class CEventTrack : public CTrackBase {};

// Bytes of one key of a value type for a built interpolation type.
template <class T> int32_t KeySizeFor(uint32_t interpType) {
  return interpType >= TRACK_HERMITE ? (int32_t)sizeof(CSplineKeyFrame<T>) : (int32_t)sizeof(CLinearKeyFrame<T>);
}

// ---- blending --------------------------------------------------------------------------------
// current = f * current + (1 - f) * saved with f = (total - remaining) / total.
void BlendVector    (const NQuillan::C3Vector& saved, NQuillan::C3Vector& current, int32_t remaining, int32_t total);
void BlendQuaternion(const NQuillan::C4Quaternion& saved, NQuillan::C4Quaternion& current, int32_t remaining,
                     int32_t total);

extern template class CKeyFrameTrack<float>;
extern template class CKeyFrameTrack<uint32_t>;
extern template class CKeyFrameTrack<NQuillan::C3Vector>;
extern template class CKeyFrameTrack<NQuillan::C3Color>;
extern template class CKeyFrameTrack<CPackedQuat>;

// The inline key search needs the instance and data records.
#include "Anim/AnimData.h"
