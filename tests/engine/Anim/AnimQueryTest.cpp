/*
 * Checks how tables of sequence and bone names are mapped onto a model, and what the queries that
 * go through those mappings return. Named builds the common model, and each test using it installs
 * a name table or the default order first, because the indices passed to the queries are positions
 * in that table, not in the model. The mappings sit in the shared data, with the instance's
 * seqMapIndex choosing its sequence ordering. Look-at targets, progress values and the limits
 * enforced by assertions are covered as well.
 */
#include "Anim/AnimQuery.h"

#include "AnimModelSupport.h"
#include "TestSupport.h"

#include "YErr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using NQuillan::C3Vector;

namespace {

// Sequence i runs from i * 1000 to i * 1000 + 500, so "Walk 2" at index 1 covers 1000 to 1500 and
// no two ranges touch. The bones are Root as object 0 and two Arms as objects 1 and 2 below it.
std::unique_ptr<AnimModel> Named(std::vector<const char*> seqNames) {
  std::vector<std::pair<uint32_t, uint32_t>> seqs;
  for (uint32_t i = 0; i < seqNames.size(); ++i)
    seqs.push_back({i * 1000, i * 1000 + 500});
  auto model = std::make_unique<AnimModel>(seqs, std::vector<uint32_t>{0, 0, 0, 3});
  AnimModel& m = *model;
  for (uint32_t i = 0; i < seqNames.size(); ++i)
    snprintf(m.shared->seq[i].name, 80, "%s", seqNames[i]);
  CAnimBone* b = m.Bone(ANIM_NONE, 0, C3Vector(), "Root");
  m.Keys(b->scaling, {std::pair<int32_t, C3Vector>{0, C3Vector(1, 1, 1)}});
  // The Arms differ in pivot height, 1 against 2, which lets a test tell which of them a name was
  // mapped to.
  m.Bone(0, 0, C3Vector(0, 1, 0), "Arm");
  m.Bone(0, 0, C3Vector(0, 2, 0), "Arm");   // a duplicate name in the model
  m.Finish(false);
  return model;
}

// Copies exactly numVariations entries, so a comparison covers the count as well as the order.
std::vector<uint8_t> Variations(const CSeqOrderEntry& e) {
  return std::vector<uint8_t>(e.variations, e.variations + e.numVariations);
}

}  // namespace

TEST(AnimQueryTest, SequenceOrderingsByFirstWord) {
  auto model = Named({"Walk", "Walk 2", "Walk Fast", "Attack 2", "Attack", "Stand", "Stand 2"});
  AnimModel& m = *model;
  // "walk" in lower case has to find "Walk", and "Fly" names nothing in the model.
  static const char* const names[] = {"walk", "Attack", "Stand", "Fly"};
  AnimSetSequenceNames(m.unique, names, 4);
  const CSeqOrdering& o = m.shared->seqOrder[m.unique->seqMapIndex];
  EXPECT_EQ(o.order[0].primary, 0);
  EXPECT_EQ(Variations(o.order[0]), (std::vector<uint8_t>{1, 2}));
  // "Attack 2" comes first in the model at 3, but the plain name at 4 is the primary and 3 becomes
  // its variation.
  EXPECT_EQ(o.order[1].primary, 4);
  EXPECT_EQ(Variations(o.order[1]), (std::vector<uint8_t>{3}));
  EXPECT_EQ(o.order[2].primary, 5);
  // 0xFF marks a name without a sequence.
  EXPECT_EQ(o.order[3].primary, 0xFF);
  EXPECT_FALSE(AnimHasSequence(m.unique, 3));
  int32_t duration = 0;
  EXPECT_EQ(AnimGetSequenceDuration(m.unique, 3, &duration), 0);
  char name[8];
  ASSERT_EQ(AnimGetSequenceName(m.unique, 1, name, sizeof(name)), 1);
  EXPECT_STREQ(name, "Attack");
  // The same address adds no ordering; the same content elsewhere adds one.
  uint32_t count = m.shared->seqOrder.Count();
  AnimSetSequenceNames(m.unique, names, 4);
  EXPECT_EQ(m.shared->seqOrder.Count(), count);
  // Equal text at a different address: tables are recognised by their pointer, not by their
  // strings.
  static const char* const copy[] = {"walk", "Attack", "Stand", "Fly"};
  AnimSetSequenceNames(m.unique, copy, 4);
  EXPECT_EQ(m.shared->seqOrder.Count(), count + 1);
}

TEST(AnimQueryTest, FrequencyNormalisation) {
  auto model = Named({"Idle", "Idle 2", "Idle 3", "Cheer", "Cheer 2"});
  AnimModel& m = *model;
  m.shared->seq[3].frequency = 0;
  m.shared->seq[4].frequency = 10000;
  static const char* const names[] = {"Idle", "Cheer"};
  AnimSetSequenceNames(m.unique, names, 2);
  // The three Idle sequences get equal shares: 32767 / 3 is 10922 after truncation.
  EXPECT_EQ(m.shared->seq[0].frequency, 10922);
  EXPECT_EQ(m.shared->seq[1].frequency, 10922);
  EXPECT_EQ(m.shared->seq[2].frequency, 10922);
  // Cheer started at 0 and receives what Cheer 2 leaves: 32767 - 10000 = 22767.
  EXPECT_EQ(m.shared->seq[3].frequency, 22767);
}

TEST(AnimQueryTest, BoneNamesAndDuplicates) {
  auto model = Named({"Stand"});
  AnimModel& m = *model;
  static const char* const names[] = {"arm", "Root", "Tail"};
  AnimSetBoneNames(m.unique, names, 0);   // changes nothing
  EXPECT_EQ(m.shared->objectOrder.Count(), 3u);
  AnimSetBoneNames(m.unique, names, 3);
  // The first object of a name keeps it; nothing ends.
  EXPECT_EQ(m.shared->objectOrder[0], 1u);
  // Table position 1 is "Root", which is object 0 in the model.
  EXPECT_EQ(m.shared->objectOrder[1], 0u);
  EXPECT_EQ(m.shared->objectOrder[2], ANIM_NONE);
  EXPECT_TRUE(AnimHasBone(m.unique, 0));
  EXPECT_FALSE(AnimHasBone(m.unique, 2));
  C3Vector pivot;
  ASSERT_EQ(AnimGetBonePivot(m.unique, 0, m.pivots, &pivot), 1);
  // Height 1 belongs to the first Arm; the duplicate would give 2.
  EXPECT_EQ(pivot.y, 1.0f);
  // Left empty, so the pivot of object 1 lies outside the list and the query must fail with an
  // error rather than read it.
  TYGrowableArray<C3Vector> shortList;
  YErrSetLastError(0);
  EXPECT_EQ(AnimGetBonePivot(m.unique, 0, shortList, &pivot), 0);
  EXPECT_EQ(YErrGetLastError(), ANIM_ERROR_BAD_PIVOT);
  EXPECT_EQ(AnimSetBoneStatusFlag(m.unique, 2, 1), 0);
  EXPECT_EQ(AnimSetBoneStatusFlag(m.unique, 1, 1), 1);
  // The flag was set through table index 1, but the statuses are stored by object index, so it
  // lands on Root's entry 0.
  EXPECT_TRUE(m.unique->boneStatus[0].flags & 0x20);
  // Another table, the default order and then the first table again each map anew.
  static const char* const other[] = {"Root", "Arm", "Wing"};
  AnimSetBoneNames(m.unique, other, 3);
  EXPECT_EQ(m.shared->objectOrder[0], 0u);
  EXPECT_EQ(m.shared->objectOrder[2], ANIM_NONE);
  AnimUseDefaultBoneOrder(m.unique);
  EXPECT_EQ(m.shared->objectOrder[2], 2u);
  AnimSetBoneNames(m.unique, other, 3);
  EXPECT_EQ(m.shared->objectOrder[2], ANIM_NONE);
  AnimSetBoneNames(m.unique, names, 3);
  EXPECT_EQ(m.shared->objectOrder[0], 1u);
  EXPECT_EQ(m.shared->objectOrder[2], ANIM_NONE);
}

TEST(AnimQueryTest, LookAtSlots) {
  auto model = Named({"Stand"});
  AnimModel& m = *model;
  // With the default order, table index and object index agree, so the bone numbers below also
  // index boneStatus.
  AnimUseDefaultBoneOrder(m.unique);
  AnimSetBoneLookAtPoint(m.unique, 0, C3Vector(1, 0, 0));
  AnimSetBoneLookAtPoint(m.unique, 1, C3Vector(2, 0, 0));
  AnimSetBoneLookAtPoint(m.unique, 2, C3Vector(3, 0, 0));
  // A direction on a bone with a point reuses its slot; the same kind only overwrites.
  AnimSetBoneLookAtDirection(m.unique, 1, C3Vector(0, 0, 5));
  EXPECT_EQ(m.unique->lookAtTarget.Count(), 3u);
  // Directions are stored at unit length: (0, 0, 5) becomes (0, 0, 1).
  EXPECT_TRUE(Near(m.unique->lookAtTarget[1], C3Vector(0, 0, 1)));
  EXPECT_TRUE(AnimHasBoneLookAtDirection(m.unique, 1));
  EXPECT_FALSE(AnimHasBoneLookAtPoint(m.unique, 1));
  AnimSetBoneLookAtDirection(m.unique, 1, C3Vector(0, 2, 0));
  EXPECT_EQ(m.unique->lookAtTarget.Count(), 3u);
  // Removal in the middle shifts the later targets and their owners' indices.
  AnimClearBoneLookAtDirection(m.unique, 1);
  ASSERT_EQ(m.unique->lookAtTarget.Count(), 2u);
  EXPECT_EQ(m.unique->boneStatus[2].lookAtIndex, 1);
  // Bone 2's target (3, 0, 0) moved from slot 2 to slot 1 when the middle one was removed.
  EXPECT_EQ(m.unique->lookAtTarget[1].x, 3.0f);
  // Clearing a bone that no longer has a direction still returns 1.
  EXPECT_EQ(AnimClearBoneLookAtDirection(m.unique, 1), 1);
  // The zero direction stays zero.
  AnimSetBoneLookAtDirection(m.unique, 1, C3Vector(0, 0, 0));
  // The new target is appended behind the two that remained, at index 2.
  EXPECT_TRUE(Near(m.unique->lookAtTarget[2], C3Vector(0, 0, 0)));
  EXPECT_EQ(AnimGetBoneLookAtState(m.unique, 1, 0xFF) & 0x40, 0x40u);
}

TEST(AnimQueryTest, ProgressAndCurrentSequence) {
  // The first sequence has no length, so its progress cannot be a plain division and is expected
  // to be 0.
  AnimModel m({{100, 100}, {0, 1000}}, {0, 0, 0, 1});
  CAnimBone* b = m.Bone();
  m.Keys(b->scaling, {std::pair<int32_t, C3Vector>{0, C3Vector(1, 1, 1)}});
  m.Finish();
  EXPECT_EQ(AnimGetSequenceProgress(m.unique), 0.0f);
  AnimSetSequence(m.unique, 1, ANIM_START_ALL);
  AnimSetTime(m.unique, 250);
  EXPECT_FLOAT_EQ(AnimGetSequenceProgress(m.unique), 0.25f);
  // Preset to a value no sequence here has, so the check below proves the call wrote it.
  uint32_t current = 9;
  EXPECT_EQ(AnimGetCurrentSequence(m.unique, &current), 1);
  EXPECT_EQ(current, 1u);
  EXPECT_EQ(AnimGetSequenceTime(m.unique, 1), 250);
  EXPECT_EQ(AnimGetKeyCount(m.unique), 1u);
}

TEST(AnimQueryDeathTest, Limits) {
  auto model = Named({"Stand", "Walk"});
  AnimModel& m = *model;
  static const char* const dup[] = {"Stand", "stand"};
  // EXPECT_DEATH runs its statement in a child process, so a failed assertion there leaves m
  // unchanged here. The two names differ only in case and count as the same.
  EXPECT_DEATH(AnimSetSequenceNames(m.unique, dup, 2), "table->Ptr\\(\\*names\\) == 0");
  EXPECT_DEATH(
      {
        static const char* tables[255][1];
        for (auto& t : tables) {
          // Each static row has its own address and so adds an ordering although the text is the
          // same, until the limit is hit.
          t[0] = "Stand";
          AnimSetSequenceNames(m.unique, t, 1);
        }
      },
      "shared->seqOrder.Count\\(\\) < 0xfe");
  AnimUseDefaultSequenceOrder(m.unique);
  EXPECT_DEATH(AnimHasSequence(m.unique, 9), "index < m_count");
}
