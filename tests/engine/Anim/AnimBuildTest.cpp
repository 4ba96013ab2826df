/*
 * Feeds hand-built chunk bytes to the track readers and checks the interpolation type, key size,
 * key times and ranges that come out. The readers return a pointer: past the chunk when it was
 * read, or unchanged when the tag is a different one. The last test builds a complete image and
 * follows its geoset, layer, camera and texture animations into the shared data.
 */
#include "Anim/AnimBuild.h"

#include "Anim/AnimInt.h"
#include "AnimTestSupport.h"
#include "MDLFile/MDLFile.h"

#include <gtest/gtest.h>

using NQuillan::C3Vector;

namespace {

TEST(AnimBuildTest, TrackQuality) {
  struct Row { uint32_t stored; int quality; uint32_t type; };
  // Quality 0 and 1 cap the type, but this is no plain minimum: stored type 3 at quality 2 stays
  // 3.
  const Row rows[] = {{2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {2, 4, 2}, {3, 2, 3}};
  for (const Row& row : rows)
    EXPECT_EQ(AnimTrackQuality(row.stored, row.quality), row.type) << row.stored << " " << row.quality;
  AnimLoadReset();
  // Valid types end at 3, so 4 yields all ones and leaves the text of the failed check as the
  // error.
  EXPECT_EQ(AnimTrackQuality(4, 4), 0xFFFFFFFFu);
  EXPECT_STREQ(AnimLoadError(), "mdlTrackType < NUM_TRACK_TYPES");
}

TEST(AnimBuildTest, GlobalTracksRebaseToTheirFirstKey) {
  struct Row { int32_t globalSeq; std::vector<int32_t> times; };
  // On global sequence 0 the first key time is subtracted: 1000, 1500, 2000 become 0, 500, 1000.
  // With -1 the times stay.
  const Row rows[] = {{0, {0, 500, 1000}}, {-1, {1000, 1500, 2000}}};
  for (const Row& row : rows) {
    AnimFixture f;
    f.SetGlobalSequences({2000});
    MDLBytes chunk = FloatTrack("KGAO", {{1000, 1}, {1500, 2}, {2000, 3}}, row.globalSeq);
    CKeyFrameTrack<float> track;
    const uint8_t* end = AnimReadTrack(chunk.Data(), chunk.Size(), f.shared, &track, 4, MDLTag("KGAO"));
    ASSERT_EQ(end, chunk.Data() + chunk.Size());
    ASSERT_EQ(track.TotalKeys(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(track.KeyTime(i), row.times[i]) << row.globalSeq;
    // A track on a global sequence gets no key ranges.
    EXPECT_EQ(track.NumRanges(), row.globalSeq == -1 ? 1u : 0u);
  }
}

TEST(AnimBuildTest, QualityLowersStoredKeys) {
  // A Hermite C3Vector chunk (40-byte keys) followed by a marker.
  MDLBytes keys;
  // A stored key is a time, a value and two more vectors: 4 + 3 * 12 = 40 bytes. Lowered types
  // keep time and value, 16 bytes.
  keys.I32(0).F32(1).F32(2).F32(3).F32(9).F32(9).F32(9).F32(8).F32(8).F32(8);
  keys.I32(100).F32(4).F32(5).F32(6).F32(9).F32(9).F32(9).F32(8).F32(8).F32(8);
  MDLBytes chunk = MDLBytes::Track("KGTR", 2, 2, -1, keys);
  chunk.Tag("NEXT");
  struct Row { int quality; uint32_t type; int32_t keySize; };
  const Row rows[] = {{1, TRACK_LINEAR, 16}, {0, TRACK_DONTINTERP, 16}, {4, TRACK_HERMITE, 40}};
  for (const Row& row : rows) {
    AnimFixture f;
    CKeyFrameTrack<C3Vector> track;
    const uint8_t* end = AnimReadTrack(chunk.Data(), chunk.Size(), f.shared, &track, row.quality, MDLTag("KGTR"));
    // The end follows the stored size, a 16-byte header plus 2 * 40, even when the built keys
    // shrink to 16 bytes.
    EXPECT_EQ(end, chunk.Data() + 16 + 80) << row.quality;
    EXPECT_EQ(track.m_interpType, row.type);
    EXPECT_EQ(track.KeyFrameSize(), row.keySize);
    EXPECT_EQ(track.Key(1).value.y, 5.0f);
  }
  // Another tag: absent, the pointer stays.
  AnimFixture f;
  CKeyFrameTrack<C3Vector> track;
  EXPECT_EQ(AnimReadTrack(chunk.Data(), chunk.Size(), f.shared, &track, 4, MDLTag("KGSC")), chunk.Data());
  // An absent chunk leaves the track at linear with no global sequence.
  EXPECT_EQ(track.m_interpType, TRACK_LINEAR);
  EXPECT_EQ(track.m_globalSeq, -1);

  // Integer tracks: always type 0 with 8-byte keys, whatever the stored type.
  MDLBytes ints = MDLBytes::Track("KRTX", 2, 2, -1, MDLBytes().I32(0).U32(3).I32(50).U32(4));
  CKeyFrameTrack<uint32_t> slot;
  EXPECT_EQ(AnimReadIntTrack(ints.Data(), ints.Size(), f.shared, &slot, MDLTag("KRTX")), ints.Data() + ints.Size());
  EXPECT_EQ(slot.m_interpType, TRACK_DONTINTERP);
  EXPECT_EQ(slot.KeyFrameSize(), 8);
  EXPECT_EQ(slot.Key(1).value, 4u);

  // A Bezier rotation track has no quaternion form: it is built linear.
  MDLBytes rot = MDLBytes::Track("KGRT", 1, 3, -1, MDLBytes().I32(0).U64(0).U64(0).U64(0));
  CKeyFrameTrack<CPackedQuat> r;
  EXPECT_EQ(AnimReadTrack(rot.Data(), rot.Size(), f.shared, &r, 4, MDLTag("KGRT")), rot.Data() + rot.Size());
  EXPECT_EQ(r.m_interpType, TRACK_LINEAR);
  // The stored key takes 4 + 3 * 8 = 28 bytes, the built one 16.
  EXPECT_EQ(r.KeyFrameSize(), 16);
}

TEST(AnimBuildTest, GeosetAnimsAndLayers) {
  AnimImageParts parts;
  HANIM a = CreateFromBytes(parts.Image(), 0);
  ASSERT_TRUE(a);
  HANIMDATA s = a->shared;
  ASSERT_EQ(s->geosetAnimIndex.Count(), 8u);
  // The index has one slot per geoset. Geoset 5 owns the first animation, so its slot holds 0 and
  // the others ANIM_NONE.
  for (uint32_t g = 0; g < 8; ++g)
    EXPECT_EQ(s->geosetAnimIndex[g], g == 5 ? 0u : ANIM_NONE) << g;
  EXPECT_EQ(s->geosetAnims[0].geosetId, 5u);
  ASSERT_EQ(s->numTexLayers, 1u);
  // The record sits at position 0 but names layer 5, so the two numbers are not interchangeable.
  EXPECT_EQ(s->texLayers[0].layerIndex, 5u);
  EXPECT_EQ(s->texLayers[0].alpha.TotalKeys(), 2u);
  EXPECT_EQ(a->layerStatus.Count(), 1u);
  ASSERT_EQ(s->numCameras, 1u);
  EXPECT_STREQ(s->cameras[0].name, "Cam");
  EXPECT_EQ(s->cameras[0].target.y, 5.0f);
  EXPECT_EQ(s->cameras[0].roll.TotalKeys(), 2u);
  ASSERT_EQ(s->texAnims.Count(), 1u);
  EXPECT_EQ(s->texAnims[0].translation.TotalKeys(), 2u);
  HandleClose(a);
}

}  // namespace
