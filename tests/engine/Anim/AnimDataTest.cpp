/*
 * Builds small animation data sets by hand or from image bytes in memory, runs the finishing,
 * loading and copying calls on them, and compares the resulting flags, pointers and reference
 * counts with fixed values. Data made by hand goes through a set order: create with object counts,
 * allocate objects, give them ids, link parents, then finish. The unique half holds playing state
 * and points to the shared half, which holds the objects and sequences. Error text lives outside
 * both, so it is reset before a call whose message is checked.
 */
#include "Anim/AnimData.h"

#include "Anim/AnimInt.h"
#include "AnimTestSupport.h"
#include "MDLFile/MDLSequences.h"

#include <gtest/gtest.h>

#include <cmath>

using NQuillan::C3Vector;

namespace {

// Three bones with ids 0 to 2 and no parent links yet; the tests set the links themselves.
// Deleting goes through unique, while shared and bones are borrowed pointers.
struct ChainData {
  ChainData() {
    uint32_t counts[NUM_OBJ_TYPES] = {};
    counts[OBJ_TYPE_BONE] = 3;
    unique = AnimDataCreate(counts, 0, 0, 0);
    shared = unique->shared;
    for (uint32_t i = 0; i < 3; ++i) {
      bones[i] = AnimDataNewBone(shared);
      EXPECT_TRUE(AnimDataSetObjectId(shared, bones[i], i));
    }
  }
  ~ChainData() { delete unique; }
  // The key holds the identity rotation, so it turns nothing. Its presence is what makes the bone
  // count as animated when the data is finished.
  void Rotate(CAnimObj* o) {
    o->rotation.Init(1, KeySizeFor<CPackedQuat>(TRACK_LINEAR));
    o->rotation.AddKey(0)->value = CPackedQuat::Pack(NQuillan::C4Quaternion());
  }
  HANIM      unique;
  HANIMDATA  shared;
  CAnimBone* bones[3];
};

// Finishing drops don't-inherit bits that have no effect. 0x04 is the rotation bit: A keeps it
// because the root above it rotates. In the first row B loses it, since A already blocks the
// root's rotation and adds none; in the second A has its own rotation for B to refuse.
TEST(AnimDataTest, InheritancePass) {
  struct Row {
    const char* name;
    bool        aRotates;
    uint8_t     rootFlags, aFlags, bFlags;
  };
  // root (animates rotation) -> A -> B; A and B do not inherit rotation, the root neither.
  const Row rows[] = {
    {"A cuts rotation off before B", false, 0x00, 0x04, 0x00},
    {"A animates rotation itself: B keeps its bit", true, 0x00, 0x04, 0x04},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChainData d;
    d.Rotate(d.bones[0]);
    if (row.aRotates)
      d.Rotate(d.bones[1]);
    // The translation bit is set too, although no bone has translation keys, so it must be gone
    // from all three bones afterwards.
    for (CAnimBone* b : d.bones)
      b->flags = ANIMOBJ_DONTINHERIT_ROTATION | ANIMOBJ_DONTINHERIT_TRANSLATION;
    ASSERT_TRUE(AnimDataSetParent(d.shared, d.bones[0], ANIM_NONE));
    ASSERT_TRUE(AnimDataSetParent(d.shared, d.bones[1], 0));
    ASSERT_TRUE(AnimDataSetParent(d.shared, d.bones[2], 1));
    ASSERT_TRUE(AnimDataFinish(d.unique, d.shared));
    EXPECT_EQ(d.bones[0]->flags, row.rootFlags);
    EXPECT_EQ(d.bones[1]->flags, row.aFlags);
    EXPECT_EQ(d.bones[2]->flags, row.bFlags);
    EXPECT_EQ(d.shared->flags, ANIMDATA_BUILT | ANIMDATA_BONES_ANIMATED);
    // status is indexed by object id and boneStatus by bone; with bones alone and ids 0 to 2 the
    // two indices agree.
    EXPECT_EQ(d.unique->status[2], &d.unique->boneStatus[2]);
  }
}

TEST(AnimDataTest, IdsParentsAndCycles) {
  ChainData d;
  AnimLoadReset();
  EXPECT_FALSE(AnimDataSetObjectId(d.shared, d.bones[0], 1));
  EXPECT_NE(std::string(AnimLoadError()).find("duplicate object ID 1"), std::string::npos);
  AnimLoadReset();
  // Id 3 is one past the end for three objects, whose valid ids are 0 to 2.
  EXPECT_FALSE(AnimDataSetObjectId(d.shared, d.bones[0], 3));
  EXPECT_NE(std::string(AnimLoadError()).find("exceeds the number of objects (3)"), std::string::npos);
  // 0 -> 1 -> 2 -> 1: two objects no root reaches.
  AnimDataSetParent(d.shared, d.bones[0], ANIM_NONE);
  // Bone 0 is a proper root, so testing for a root's existence would not catch this. Bones 1 and 2
  // name each other and can't be reached from it.
  AnimDataSetParent(d.shared, d.bones[1], 2);
  AnimDataSetParent(d.shared, d.bones[2], 1);
  AnimLoadReset();
  EXPECT_FALSE(AnimDataFinish(d.unique, d.shared));
  EXPECT_STREQ(AnimLoadError(), "parent cycle");
}

TEST(AnimDataTest, NothingAnimatedAndGeosetAlpha) {
  uint32_t counts[NUM_OBJ_TYPES] = {};
  counts[OBJ_TYPE_HELPER] = 1;
  HANIM unique = AnimDataCreate(counts, 1, 0, 0);
  HANIMDATA shared = unique->shared;
  AnimDataSetObjectId(shared, AnimDataNewHelper(shared), 0);
  AnimDataSetParent(shared, shared->obj[0], ANIM_NONE);
  // The geoset animation is counted before the first finish but has no keys yet, so that pass must
  // still report nothing animated.
  shared->numGeosetAnims = 1;
  ASSERT_TRUE(AnimDataFinish(unique, shared));
  EXPECT_EQ(shared->flags, ANIMDATA_BUILT | ANIMDATA_NOTHING_ANIMATED);
  // Clears the first result so the second comparison shows bits from the second pass alone. One
  // alpha key then suffices to change the outcome.
  shared->flags = 0;
  CTrackBase& alpha = shared->geosetAnims[0].alpha;
  alpha.Init(1, 8);
  alpha.AddKeyRaw(0);
  ASSERT_TRUE(AnimDataFinish(unique, shared));
  EXPECT_EQ(shared->flags, ANIMDATA_BUILT | ANIMDATA_GEOSET_ALPHA);
  delete unique;
}

TEST(AnimDataTest, SequencesFromImageAndDescription) {
  struct Row {
    float    frequency;
    int32_t  stored;
  };
  // The scale is 32767 with rounding: 0.5 gives 16383.5, stored as 16384. Values above 1 stop at
  // 32767; negative values and NaN become 0.
  const Row rows[] = {{1.0f, 32767}, {0.5f, 16384}, {0.0f, 0}, {NAN, 0}, {2.0f, 32767}, {-1.0f, 0}};
  for (const Row& row : rows)
    EXPECT_EQ(AnimSeqFrequency(row.frequency), row.stored) << row.frequency;

  AnimImageParts parts;
  MDLBytes s;
  s.U32(1);
  AnimImageParts::AddSeq(s, "Stand", 0, 1000, 0.5f, 0);
  MDLBytes image = MDLBytes().Raw(MDLBytes().Section("SEQS", s)).Raw(parts.glbs);
  AnimFixture f;
  // A starting value of 1 lets the check below show that reading the sequences stamps the current
  // time.
  f.unique->lastUpdate = 1;
  ASSERT_TRUE(AnimReadSequencesFromImage(image.Data(), (uint32_t)image.Size(), f.unique, f.shared));
  ASSERT_EQ(f.shared->seq.Count(), 1u);
  EXPECT_EQ(f.shared->seq[0].blendTime, 150u);
  EXPECT_EQ(f.shared->seq[0].frequency, 16384);
  EXPECT_EQ(f.unique->seqState[0].speed, 1.0f);
  EXPECT_EQ(f.unique->lastUpdate, AnimGetTime());
  ASSERT_EQ(f.shared->globalSeqs.Count(), 1u);
  EXPECT_EQ(f.shared->globalSeqs[0], 5000u);

  TYGrowableArray<MDLSEQUENCESSECTION> seqs;
  TYGrowableArray<MDLGLOBALSEQSECTION> globals;
  MDLSEQUENCESSECTION* m = seqs.New();
  m->end = 500;
  // An explicit blend time of 0 has to arrive as 0 and not be replaced by a default such as the
  // 150 seen above.
  m->blendTime = 0;
  AnimFixture g;
  ASSERT_TRUE(AnimReadSequencesFromMdl(g.unique, g.shared, seqs, globals));
  EXPECT_EQ(g.shared->seq[0].blendTime, 0u);
}

int Callback(void*) { return 1; }
int Done(void*) { return 1; }

TEST(AnimDataTest, CopyKeepsOrResetsState) {
  AnimImageParts parts;
  HANIM a = CreateFromBytes(parts.Image(), 0);
  ASSERT_TRUE(a);
  a->seqState[1].time        = 1500;
  a->seqState[1].callback    = Callback;
  a->seqState[1].playState   = 1;
  a->doneCallback            = Done;
  a->boneStatus[0].flags     = 0x08;
  // With 1 the copy takes over times, play state and bone flags, but not the callbacks. With 0 it
  // starts over, with its bones marked for restart.
  HANIM kept = AnimCopy(a, 1);
  EXPECT_EQ(kept->m_refcount, 1);
  EXPECT_EQ(kept->seqState[1].time, 1500u);
  EXPECT_EQ(kept->seqState[1].playState, 1u);
  EXPECT_EQ(kept->seqState[1].callback, nullptr);
  EXPECT_EQ(kept->doneCallback, nullptr);
  // The status pointers must lead into the copy's own array; copied as they were, they would still
  // lead into the source's.
  EXPECT_EQ(kept->status[0], &kept->boneStatus[0]);
  EXPECT_EQ(kept->boneStatus[0].flags, 0x08);
  EXPECT_EQ(a->shared->m_refcount, 2);
  HANIM reset = AnimCopy(a, 0);
  EXPECT_EQ(reset->seqState[1].time, 0u);
  EXPECT_EQ(reset->boneStatus[0].flags, ANIM_STATUS_RESTART);
  EXPECT_EQ(a->seqState[1].callback, Callback);
  // The copies are closed first, so a still holds the shared data when its count is read.
  HandleClose(kept);
  HandleClose(reset);
  EXPECT_EQ(a->shared->m_refcount, 1);
  HandleClose(a);
}

}  // namespace
