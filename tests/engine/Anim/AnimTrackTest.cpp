/*
 * Exercises keyframe tracks from key storage to sampled value, along with event key crossing,
 * quaternion packing and blending. A typical test sets the interpolation type, calls Init, adds
 * keys in rising time and then calls BuildIndices, which maps each sequence to a run of keys. It
 * then writes a time into the fixture's per-instance state, UpdateKeyStat turns that into a
 * CKeyStat (current key, next key, offset), and GetValue samples the track from it and a wrap
 * length. Tests about the sampling alone write the CKeyStat by hand, so a search error cannot
 * disturb them.
 */
#include "Anim/AnimTrack.h"

#include "Anim/AnimData.h"
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

// Sets the type before the keys because the key size given to Init depends on it. BuildIndices
// comes last since it sorts the finished key list into sequence ranges. Values go in through
// AddKey, so this fits only types whose keys carry no tangents.
template <class T>
void FillLinear(CKeyFrameTrack<T>& track, const std::vector<std::pair<int32_t, T>>& keys, uint32_t type,
                const CAnimShared* shared) {
  track.m_interpType = type;
  track.Init((uint32_t)keys.size(), KeySizeFor<T>(type));
  for (const auto& [time, value] : keys)
    track.AddKey(time)->value = value;
  track.BuildIndices(shared->seq.Data(), shared->seq.Count());
}

TEST(AnimTrackTest, KeyRangesOfSequenceLayouts) {
  // Each expected range is {index of the first key, number of keys}, with both ends of a sequence
  // inclusive. For the adjacent pair 0..200 and 200..400, keys 0, 1 and 2 go to the first, so the
  // second starts at key 3 and holds 300 and 400; the key at 500 lies in neither.
  struct Row {
    const char*                                   name;
    std::vector<std::pair<uint32_t, uint32_t>>    seqs;
    int32_t                                       globalSeq;
    std::vector<CKeyRange>                        ranges;
  };
  // Keys at 0, 100, ..., 500.
  const Row rows[] = {
    {"adjacent: the shared key goes to the earlier", {{0, 200}, {200, 400}}, -1, {{0, 3}, {3, 2}}},
    {"overlapping: the later one rescans", {{0, 300}, {100, 200}}, -1, {{0, 4}, {1, 2}}},
    {"gapped: keys between belong to none", {{0, 100}, {300, 400}}, -1, {{0, 2}, {3, 2}}},
    {"out of time order", {{300, 500}, {0, 100}}, -1, {{3, 3}, {0, 2}}},
    {"no sequences: one range over all", {}, -1, {{0, 6}}},
    {"global track: no ranges", {{0, 200}}, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AnimFixture f;
    f.SetSequences(row.seqs);
    CKeyFrameTrack<float> track;
    track.m_globalSeq = row.globalSeq;
    FillLinear<float>(track, {{0, 0}, {100, 1}, {200, 2}, {300, 3}, {400, 4}, {500, 5}}, TRACK_LINEAR, f.shared);
    // Stops here on a wrong count, because the loop below indexes the track's ranges by the
    // expected count.
    ASSERT_EQ(track.NumRanges(), row.ranges.size());
    for (uint32_t i = 0; i < row.ranges.size(); ++i) {
      EXPECT_EQ(track.Range(i).first, row.ranges[i].first) << i;
      EXPECT_EQ(track.Range(i).count, row.ranges[i].count) << i;
    }
  }
}

TEST(AnimTrackTest, SearchAndValue) {
  // Across the seam the span is first key - last key + sequence length: 100 - 300 + 400 = 200. At
  // 350 the offset is 50, a quarter of the way from 5 to 1, which gives 4. At 50 the offset is
  // -50, counted back from the first key, so the fraction is (200 - 50) / 200 = 0.75 and the value
  // 2.
  struct Row {
    const char* name;
    int32_t     time;
    uint32_t    current, next;
    int32_t     offset;
    float       value;
  };
  // Keys 100 -> 1, 200 -> 3, 300 -> 5 in one sequence 0..400 (length 400).
  const Row rows[] = {
    {"exactly on a key", 200, 1, 2, 0, 3.0f},
    {"between keys", 250, 1, 2, 50, 4.0f},
    {"after the last key: span plus the sequence length", 350, 2, 0, 50, 4.0f},
    {"before the first key: across the loop seam", 50, 2, 0, -50, 2.0f},
    {"at the first key", 100, 0, 1, 0, 1.0f},
  };
  AnimFixture f;
  f.SetSequences({{0, 400}});
  CKeyFrameTrack<float> track;
  FillLinear<float>(track, {{100, 1.0f}, {200, 3.0f}, {300, 5.0f}}, TRACK_LINEAR, f.shared);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CKeyStat ks = {};
    f.unique->seqState[0].time = (uint32_t)row.time;
    // The result equals the number of keys the sequence has, three here. The restart flag makes
    // each row independent of where the previous one ended.
    ASSERT_EQ(track.UpdateKeyStat(0, ANIM_STATUS_RESTART, &ks, f.Info()), 3u);
    EXPECT_EQ(ks.current, row.current);
    EXPECT_EQ(ks.next, row.next);
    EXPECT_EQ(ks.offset, row.offset);
    float v = 0;
    track.GetValue(ks, track.WrapLength(f.Info(), 0), &v);
    EXPECT_FLOAT_EQ(v, row.value);
  }
  // The cached key walks forward without a restart, and a step back restarts the walk.
  CKeyStat ks = {};
  // Time 120 leaves the stat on key 0. Going to 310 without the restart flag has to pass two keys
  // in one call, and 150 then lies before the cached key's time of 300, so the walk cannot simply
  // go on from there.
  f.unique->seqState[0].time = 120;
  track.UpdateKeyStat(0, ANIM_STATUS_RESTART, &ks, f.Info());
  f.unique->seqState[0].time = 310;
  track.UpdateKeyStat(0, 0, &ks, f.Info());
  EXPECT_EQ(ks.current, 2u);
  f.unique->seqState[0].time = 150;
  track.UpdateKeyStat(0, 0, &ks, f.Info());
  EXPECT_EQ(ks.current, 0u);
}

// Stepping with the kept key answers what a fresh search answers at every time, through the
// keys, the gap before a sequence's first key, the seam and a jump back.
TEST(AnimTrackTest, KeptKeyStepsMatchAFreshSearch) {
  AnimFixture f;
  f.SetSequences({{0, 400}, {400, 900}});
  CKeyFrameTrack<float> track;
  // Keys 0 to 3 fall in the first sequence and 4 to 7 in the second. Neither sequence has a key at
  // its start, so times before 50 and before 450 resolve across the seam.
  FillLinear<float>(track, {{50, 0}, {100, 1}, {250, 2}, {300, 3}, {450, 4}, {500, 5}, {700, 6}, {900, 7}},
                    TRACK_LINEAR, f.shared);
  // The order matters, since each step starts from the key the previous one left: 250 to 60 jumps
  // back inside the sequence, and 400 to 10 passes the loop seam.
  const std::vector<int32_t> times = {0, 49, 50, 99, 100, 101, 250, 60, 299, 300, 399, 400, 10, 60, 400};
  for (uint8_t seq = 0; seq < 2; ++seq) {
    SCOPED_TRACE((int)seq);
    int32_t  base = seq ? 400 : 0;
    CKeyStat kept = {};
    uint8_t  flags = ANIM_STATUS_RESTART;
    for (int32_t t : times) {
      // Stretches the times by a quarter with integer division, so 400 becomes 500 and the second
      // sequence is stepped right up to its last key at 900.
      int32_t time = base + (seq ? t + t / 4 : t);   // the second sequence is 500 long
      f.unique->seqState[seq].time = (uint32_t)time;
      // A new stat for each time, so the reference search carries nothing over from earlier steps.
      CKeyStat fresh = {};
      uint32_t want  = track.UpdateKeyStat(seq, ANIM_STATUS_RESTART, &fresh, f.Info());
      ASSERT_EQ(track.UpdateKeyStat(seq, flags, &kept, f.Info()), want) << time;
      EXPECT_EQ(kept.current, fresh.current) << time;
      EXPECT_EQ(kept.next, fresh.next) << time;
      EXPECT_EQ(kept.offset, fresh.offset) << time;
      // Only the first step restarts; from here on the kept stat must find its key from its own
      // earlier position.
      flags = 0;
    }
  }
}

TEST(AnimTrackTest, OneKeySpanZeroAndGlobalWrap) {
  AnimFixture f;
  f.SetSequences({{0, 400}});
  f.SetGlobalSequences({1000});

  CKeyFrameTrack<float> one;
  FillLinear<float>(one, {{100, 7.0f}}, TRACK_LINEAR, f.shared);
  CKeyStat ks = {};
  // With a single key there is nothing to interpolate towards: next equals current, and
  // GetConstValue supplies the value even though the time is far past the key.
  f.unique->seqState[0].time = 390;
  EXPECT_EQ(one.UpdateKeyStat(0, ANIM_STATUS_RESTART, &ks, f.Info()), 1u);
  EXPECT_EQ(ks.next, ks.current);
  float v = 0;
  EXPECT_TRUE(one.GetConstValue(ks, &v));
  EXPECT_EQ(v, 7.0f);

  // Two keys at the same time make a span of 0, where offset / span would be 0 / 0. Every type
  // must return the earlier key's 2 instead; the tangents of 9 would show up if a curve were
  // evaluated.
  for (uint32_t type : {TRACK_DONTINTERP, TRACK_LINEAR, TRACK_HERMITE, TRACK_BEZIER}) {
    CKeyFrameTrack<float> same;
    same.m_interpType = type;
    same.Init(2, KeySizeFor<float>(type));
    // Relies on the types with tangents having the higher enum values. Their keys are larger, so
    // they must be filled through AddSplineKey.
    if (type >= TRACK_HERMITE) {
      *same.AddSplineKey(100) = {100, 2.0f, 9.0f, 9.0f};
      *same.AddSplineKey(100) = {100, 6.0f, 9.0f, 9.0f};
    } else {
      same.AddKey(100)->value = 2.0f;
      same.AddKey(100)->value = 6.0f;
    }
    same.BuildIndices(f.shared->seq.Data(), 1);
    CKeyStat k = {0, 1, 0};
    same.GetValue(k, 400, &v);
    EXPECT_EQ(v, 2.0f) << "type " << type;
  }

  // A global track wraps with its global sequence's duration: keys 0 -> 0 and 500 -> 10.
  CKeyFrameTrack<float> global;
  global.m_globalSeq = 0;
  FillLinear<float>(global, {{0, 0.0f}, {500, 10.0f}}, TRACK_LINEAR, f.shared);
  // 750 is 250 past the last key. The span back to the first is 0 - 500 + 1000 = 500, so the value
  // is halfway from 10 to 0. The wrap must use the global duration of 1000, not the 400 of the
  // sequence passed in.
  f.unique->globalSeqTime[0] = 750;
  ks = {};
  ASSERT_EQ(global.UpdateKeyStat(0, 0, &ks, f.Info()), 2u);
  EXPECT_EQ(ks.current, 1u);
  EXPECT_EQ(ks.next, 0u);
  EXPECT_EQ(global.WrapLength(f.Info(), 0), 1000);
  global.GetValue(ks, global.WrapLength(f.Info(), 0), &v);
  EXPECT_FLOAT_EQ(v, 5.0f);
}

// Reference in double, so that float rounding in the track is measured against something finer. m0
// is the tangent leaving p0 and m1 the one arriving at p1. With 1, 2, 3, 5 and t = 0.25 the terms
// are 0.84375 + 0.28125 - 0.140625 + 0.78125 = 1.765625.
double Hermite(double t, double p0, double m0, double m1, double p1) {
  return (2 * t * t * t - 3 * t * t + 1) * p0 + (t * t * t - 2 * t * t + t) * m0 + (t * t * t - t * t) * m1 +
         (-2 * t * t * t + 3 * t * t) * p1;
}
// Here the tangents act as control points in their own right, not as slopes or as offsets from the
// keys.
double Bezier(double t, double p0, double c0, double c1, double p1) {
  double u = 1 - t;
  return u * u * u * p0 + 3 * t * u * u * c0 + 3 * t * t * u * c1 + t * t * t * p1;
}

TEST(AnimTrackTest, InterpolationFormulas) {
  AnimFixture f;
  f.SetSequences({{0, 1000}});
  // Only the tangents facing the span between the two keys are set. The outer two stay at their
  // defaults, which is why the seam check further down expects tangents of 0.
  const double p0 = 1, outTan0 = 2, inTan1 = 3, p1 = 5;
  for (uint32_t type : {TRACK_LINEAR, TRACK_HERMITE, TRACK_BEZIER}) {
    CKeyFrameTrack<C3Vector> track;
    track.m_interpType = type;
    track.Init(2, KeySizeFor<C3Vector>(type));
    if (type == TRACK_LINEAR) {
      track.AddKey(0)->value   = C3Vector((float)p0, 0, 0);
      track.AddKey(100)->value = C3Vector((float)p1, 0, 0);
    } else {
      *track.AddSplineKey(0)   = {0, C3Vector((float)p0, 0, 0), C3Vector(), C3Vector((float)outTan0, 0, 0)};
      *track.AddSplineKey(100) = {100, C3Vector((float)p1, 0, 0), C3Vector((float)inTan1, 0, 0), C3Vector()};
    }
    track.BuildIndices(f.shared->seq.Data(), 1);
    for (double t : {0.0, 0.25, 1.0}) {
      // The keys are 100 apart, so t = 0.25 becomes an offset of 25.
      CKeyStat ks = {0, 1, (int32_t)(t * 100)};
      C3Vector v;
      track.GetValue(ks, 1000, &v);
      double want = type == TRACK_LINEAR    ? (1 - t) * p0 + t * p1
                    : type == TRACK_HERMITE ? Hermite(t, p0, outTan0, inTan1, p1)
                                            : Bezier(t, p0, outTan0, inTan1, p1);
      EXPECT_NEAR(v.x, want, 1e-5) << "type " << type << " t " << t;
    }
    // From the last key back to the first across the loop seam: a span of 900 in the sequence
    // of 1000, the offset counted from the last key or (negative) back from the first.
    for (auto [offset, t] : {std::pair{0, 0.0}, {225, 0.25}, {-450, 0.5}, {-1, 899.0 / 900}}) {
      CKeyStat ks = {1, 0, offset};
      C3Vector v;
      track.GetValue(ks, 1000, &v);
      double want = type == TRACK_LINEAR    ? (1 - t) * p1 + t * p0
                    : type == TRACK_HERMITE ? Hermite(t, p1, 0, 0, p0)
                                            : Bezier(t, p1, 0, 0, p0);
      EXPECT_NEAR(v.x, want, 1e-5) << "type " << type << " offset " << offset;
    }
  }
}

// The inline linear value beside the general one, bit for bit: offsets before the first key
// (clamped or not), a wrapping span, equal key times, the ends of the span. The value at a
// sequence (its wrap length looked up only across the seam) beside the value given the wrap
// length: sequences of 1000 and 0 ms, one past the last, global tracks with and without their
// global sequence.
template <class T>
void ExpectInlineLinearMatches(T (*make)(float)) {
  using Out = typename CKeyFrameTrack<T>::Out;
  AnimFixture f;
  // The second sequence starts and ends at 500, which gives a wrap length of 0.
  f.SetSequences({{0, 1000}, {500, 500}});
  f.SetGlobalSequences({333});
  CKeyFrameTrack<T> track;
  FillLinear<T>(track, {{0, make(1.5f)}, {7, make(-3.25f)}, {7, make(9.0f)}, {993, make(0.1f)}}, TRACK_LINEAR,
                f.shared);
  // With a length of 1000 the seam span is 0 - 993 + 1000 = 7, so an offset of -7 lands exactly on
  // its start and -5000 far before it. With a length of 0 the same span is -993, so non-positive
  // spans are covered too. {1, 2, 0} joins the two keys at time 7.
  const CKeyStat cases[] = {
    {0, 1, 0}, {0, 1, 3}, {0, 1, 7}, {1, 2, 0}, {2, 3, 1}, {2, 3, 985}, {3, 0, 2}, {3, 0, 6},
    {3, 0, -1}, {3, 0, -7}, {3, 0, -5000}, {0, 0, 4},
  };
  for (int32_t length : {1000, 0}) {
    for (const CKeyStat& ks : cases) {
      Out fast, plain;
      track.GetValue(ks, length, &fast);
      track.GetValueAny(ks, length, &plain);
      // Comparing bytes is stricter than ==: zeros of different sign count as different, while
      // identical NaN patterns count as equal.
      EXPECT_EQ(0, memcmp(&fast, &plain, sizeof(Out))) << ks.current << "->" << ks.next << " at " << ks.offset;
    }
  }
  const CAnimInfo info = f.Info();
  // -1 means no global sequence, 0 is the one the fixture has, and 4 is beyond its list. The stats
  // are written by hand, so no key search runs after m_globalSeq changes.
  for (int32_t global : {-1, 0, 4}) {
    track.m_globalSeq = global;
    for (uint8_t seq : {0, 1, 2}) {
      for (const CKeyStat& ks : cases) {
        Out at, given;
        track.GetValueAt(ks, info, seq, &at);
        track.GetValue(ks, track.WrapLength(info, seq), &given);
        EXPECT_EQ(0, memcmp(&at, &given, sizeof(Out)))
            << "global " << global << " seq " << (int)seq << " " << ks.current << "->" << ks.next << " at " << ks.offset;
      }
    }
  }
}

TEST(AnimTrackTest, InlineLinearValueMatchesTheGeneralOne) {
  // T is spelled out because it cannot be deduced from a lambda. The lambdas capture nothing,
  // which lets them convert to the plain function pointer the helper takes.
  ExpectInlineLinearMatches<float>([](float v) { return v; });
  ExpectInlineLinearMatches<C3Vector>([](float v) { return C3Vector(v, -2 * v, v / 3); });
  ExpectInlineLinearMatches<NQuillan::C3Color>([](float v) { return NQuillan::C3Color(v, v * 0.5f, 1 - v); });
  ExpectInlineLinearMatches<CPackedQuat>(
      [](float v) { return CPackedQuat::Pack(C4Quaternion::FromAxisAngle(v, C3Vector(0.6f, 0.0f, 0.8f))); });
}

TEST(AnimTrackTest, HermiteQuaternionWithEqualTangentsStays) {
  AnimFixture f;
  f.SetSequences({{0, 1000}});
  C4Quaternion q;
  q.Set(0.3f, -0.2f, 0.1f, 0.0f);
  // Fills in w so that q has unit length: 1 - 0.14 = 0.86, whose root is about 0.927. Packing does
  // not store w, so it can only be recovered for unit quaternions.
  q.w = std::sqrt(1.0f - (0.09f + 0.04f + 0.01f));
  CPackedQuat p = CPackedQuat::Pack(q);
  CKeyFrameTrack<CPackedQuat> track;
  track.m_interpType = TRACK_HERMITE;
  track.Init(2, KeySizeFor<CPackedQuat>(TRACK_HERMITE));
  *track.AddSplineKey(0)   = {0, p, p, p};
  *track.AddSplineKey(500) = {500, p, p, p};
  track.BuildIndices(f.shared->seq.Data(), 1);
  // The reference is the unpacked key, not q, so that the loss from packing is not counted as an
  // interpolation error.
  C4Quaternion want = CPackedQuat::Unpack(p);
  for (int32_t offset : {0, 100, 250, 499}) {
    C4Quaternion v;
    track.GetValue({0, 1, offset}, 1000, &v);
    EXPECT_NEAR(v.x, want.x, 1e-5);
    EXPECT_NEAR(v.y, want.y, 1e-5);
    EXPECT_NEAR(v.z, want.z, 1e-5);
    EXPECT_NEAR(v.w, want.w, 1e-5);
  }
}

TEST(AnimTrackTest, KeyCrossed) {
  // The old stat is where playback stood before the step. {1, 0, -20} is 20 before the key at 100:
  // a step of 30 reaches it, a step of 10 does not. Backward, an old offset of 50 is used up by
  // -60 but not by -30. A step as long as the sequence crosses even when the key stays the same.
  struct Row {
    const char* name;
    int32_t     delta, time;
    bool        restart;
    CKeyStat    old;
    uint32_t    newCurrent;
    bool        crossed;
  };
  // Event keys at 100 and 300 in one sequence 0..400 (length 400).
  const Row rows[] = {
    {"restart on the key, forward", 10, 100, true, {0, 1, 0}, 0, true},
    {"restart before the key, forward", 10, 99, true, {0, 1, 0}, 0, false},
    {"restart on the key, backward", -10, 100, true, {0, 1, 0}, 0, true},
    {"restart past the key, backward", -10, 101, true, {0, 1, 0}, 0, false},
    {"a whole loop, same key", 400, 150, false, {0, 1, 50}, 0, true},
    {"moved to another key", 20, 310, false, {0, 1, 190}, 1, true},
    {"negative old offset reaches the first key", 30, 110, false, {1, 0, -20}, 1, true},
    {"negative old offset stays short", 10, 90, false, {1, 0, -20}, 1, false},
    {"same key, no loop", 10, 160, false, {0, 1, 50}, 0, false},
    {"backward: a whole loop", -400, 150, false, {0, 1, 50}, 0, true},
    {"backward: positive old offset reaches the key", -60, 100, false, {0, 1, 50}, 0, true},
    {"backward: positive old offset stays short", -30, 120, false, {0, 1, 50}, 0, false},
  };
  AnimFixture f;
  f.SetSequences({{0, 400}});
  CEventTrack track;
  // Event keys hold a time and no value, so the key size is just the 4 bytes of an int32_t.
  track.Init(2, 4);
  track.AddKeyRaw(100);
  track.AddKeyRaw(300);
  track.BuildIndices(f.shared->seq.Data(), 1);
  const CAnimSeq& seq = f.shared->seq[0];
  for (const Row& row : rows)
    EXPECT_EQ(track.KeyCrossed(row.delta, seq, row.time, 0, row.restart, row.old, row.newCurrent), row.crossed)
        << row.name;
  // A track without keys must answer false even on a restart, where the zeroed stat would
  // otherwise point at key 0.
  CEventTrack empty;
  empty.BuildIndices(f.shared->seq.Data(), 1);
  EXPECT_FALSE(empty.KeyCrossed(10, seq, 100, 0, true, {}, 0));
}

TEST(AnimTrackTest, PackedQuaternionCases) {
  // x sits in the top 22 bits of the high word, scaled by 2^21: 0.5 becomes 0x100000, and shifted
  // left by 10 that is 0x40000000. For 0.6 the product 1258291.2 loses its fraction. w is not
  // stored, so both identities give all zeros.
  struct Row {
    const char* name;
    float       x, y, z, w;
    uint32_t    low, high;
  };
  const Row rows[] = {
    {"identity", 0, 0, 0, 1, 0, 0},
    {"negated identity packs the same", 0, 0, 0, -1, 0, 0},
    {"x 0.5", 0.5f, 0, 0, 0.866f, 0, 0x40000000},
    {"x 0.6, w 0.8", 0.6f, 0, 0, 0.8f, 0, 1258291u << 10},
  };
  for (const Row& row : rows) {
    C4Quaternion q;
    q.Set(row.x, row.y, row.z, row.w);
    CPackedQuat p = CPackedQuat::Pack(q);
    EXPECT_EQ(p.m_low, row.low) << row.name;
    EXPECT_EQ(p.m_high, row.high) << row.name;
  }
  C4Quaternion half = CPackedQuat::Unpack({0, 0x40000000});
  EXPECT_EQ(half.x, 0.5f);
  EXPECT_FLOAT_EQ(half.w, std::sqrt(0.75f));
  // A component of exactly 1 lands on the sign bit of its field: -1, the same rotation.
  C4Quaternion one;
  one.Set(0, 1, 0, 0);
  EXPECT_EQ(CPackedQuat::Unpack(CPackedQuat::Pack(one)).y, -1.0f);
  // More than a unit vector part: w is 0, no assertion.
  ReportCapture capture;
  // The squares add up to 1.62, so 1 minus the sum is negative and its root would be NaN.
  C4Quaternion over = CPackedQuat::Unpack(CPackedQuat::Pack(C4Quaternion(0.0f, 0.9f, 0.9f, 0.0f)));
  EXPECT_EQ(over.w, 0.0f);
  EXPECT_EQ(capture.Reports().size(), 0u);
}

TEST(AnimTrackTest, PackedQuaternionRoundTrip) {
  // A fixed seed repeats the same sequence on every run. Four normal values scaled to unit length
  // spread evenly over all rotations, including those with negative w.
  std::mt19937 rng(1234);
  std::normal_distribution<double> n(0.0, 1.0);
  for (int i = 0; i < 5000; ++i) {
    double x = n(rng), y = n(rng), z = n(rng), w = n(rng);
    double len = std::sqrt(x * x + y * y + z * z + w * w);
    C4Quaternion q;
    q.Set((float)(x / len), (float)(y / len), (float)(z / len), (float)(w / len));
    C4Quaternion r = CPackedQuat::Unpack(CPackedQuat::Pack(q));
    // Unpacking always yields w >= 0, so Pack must negate the vector part when w is negative; q
    // and -q are the same rotation.
    double s = q.w < 0 ? -1 : 1;
    ASSERT_NEAR(r.x, s * q.x, 1.0 / (1 << 20)) << i;
    ASSERT_NEAR(r.y, s * q.y, 1.0 / (1 << 20)) << i;
    ASSERT_NEAR(r.z, s * q.z, 1.0 / (1 << 20)) << i;
    double dot = (double)r.x * q.x + (double)r.y * q.y + (double)r.z * q.z + (double)r.w * q.w;
    // The absolute value accepts either sign of the quaternion. The bound is looser than the one
    // per component because w is rebuilt from a root, which magnifies small errors when w is near
    // 0.
    ASSERT_GE(std::fabs(dot), 1.0 - 1.0 / (1 << 16)) << i;
  }
}

TEST(AnimTrackTest, Blending) {
  C3Vector current(10, 0, 0);
  // 75 of 100 still remain, so the saved vector weighs 0.75 and the current one 0.25: 10 * 0.25 =
  // 2.5. The result replaces the second argument.
  BlendVector(C3Vector(0, 0, 0), current, 75, 100);
  EXPECT_FLOAT_EQ(current.x, 2.5f);
  C4Quaternion saved, q;
  q.Set(0, 0, 1, 0);
  // With the whole blend still remaining, the result is the saved rotation, here a
  // default-constructed identity.
  BlendQuaternion(saved, q, 100, 100);
  EXPECT_FLOAT_EQ(q.w, 1.0f);
}

}  // namespace
