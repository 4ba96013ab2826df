#include "Anim/AnimPlay.h"

#include "AnimModelSupport.h"
#include "Anim/AnimInt.h"
#include "TestSupport.h"

#include "YErr.h"
#include "YRand.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

uint32_t s_now = 0;
uint32_t Clock() { return s_now; }

struct TestClock {
  TestClock() { AnimSetClockSource(Clock); s_now = 100000; AnimClockTick(-2); }
  ~TestClock() { AnimSetClockSource(nullptr); }
};

int s_ends = 0;
int s_answer = 1;
int CountEnd(void*) { ++s_ends; return s_answer; }

// Relative time of sequence q.
int32_t Rel(const AnimModel& m, uint32_t q) {
  return (int32_t)(m.unique->seqState[q].time - m.shared->seq[q].start);
}

}  // namespace

// Every test runs on a one-bone model whose bone has keys in each sequence.
struct AnimPlayTest : ::testing::Test {
  void Build(std::vector<std::pair<uint32_t, uint32_t>> seqs, uint32_t bones = 1) {
    model = std::make_unique<AnimModel>(seqs, std::vector<uint32_t>{0, 0, 0, bones});
    for (uint32_t i = 0; i < bones; ++i)
      model->Bone(i ? 0 : ANIM_NONE);
    model->Finish(false);
    s_ends = 0;
    s_answer = 1;
    AnimSetDoneCallback(model->unique, CountEnd, nullptr);
  }
  HANIM U() { return model->unique; }
  TestClock clock;
  std::unique_ptr<AnimModel> model;
};

TEST_F(AnimPlayTest, LoopingAndClamping) {
  Build({{1000, 2000}, {3000, 4000}});
  AnimModel& m = *model;
  m.shared->seq[1].flags = ANIMSEQ_NONLOOPING;
  ASSERT_EQ(AnimSetSequence(U(), 0, ANIM_START_ALL), 1);
  AnimSetTime(U(), 990);
  AnimAdvance(U(), 0);
  AnimAdvance(U(), 20);
  EXPECT_EQ(Rel(m, 0), 10);
  EXPECT_EQ(s_ends, 1);
  // Non-looping: overshoot stays at the end and notifies once only.
  AnimSetSequence(U(), 1, ANIM_START_ALL);
  AnimAdvance(U(), 1500);
  EXPECT_EQ(Rel(m, 1), 1000);
  AnimAdvance(U(), 100);
  AnimAdvance(U(), 100);
  EXPECT_EQ(Rel(m, 1), 1000);
  EXPECT_EQ(s_ends, 2);
  EXPECT_TRUE(m.unique->seqState[1].playState & ANIM_PLAY_ENDED);
  // Setting a time then updating: the update advances by 0.
  AnimSetTime(U(), 250);
  s_now += 70;
  AnimUpdate(U(), 1);
  EXPECT_EQ(Rel(m, 1), 250);
}

TEST_F(AnimPlayTest, ReplaysThenEndCallbacks) {
  Build({{0, 100}});
  model->shared->seq[0].replayMin = model->shared->seq[0].replayMax = 2;
  AnimSetSequence(U(), 0, ANIM_START_ALL);
  int counts[5];
  for (int& c : counts) {
    AnimAdvance(U(), 100);
    c = s_ends;
  }
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 2);
  EXPECT_EQ(counts[4], 3);
  // A reversed range and a huge count stay inside the replay bits.
  model->shared->seq[0].replayMin = 5;
  model->shared->seq[0].replayMax = 1;
  AnimSetSequence(U(), 0, ANIM_START_ALL);
  EXPECT_EQ((model->unique->seqState[0].playState & ANIM_PLAY_REPLAYS) >> 16, 5u);
  model->shared->seq[0].replayMin = 0;
  model->shared->seq[0].replayMax = 0xFFFFFFFF;
  for (int i = 0; i < 50; ++i) {
    AnimSetSequence(U(), 0, ANIM_START_ALL);
    EXPECT_FALSE(model->unique->seqState[0].playState & ANIM_PLAY_ENDED);
  }
  // A zero result stops the update.
  model->shared->seq[0].replayMax = 0;
  AnimSetSequence(U(), 0, ANIM_START_ALL);
  s_answer = 0;
  EXPECT_EQ(AnimAdvance(U(), 150), 0);
}

TEST_F(AnimPlayTest, BackwardsAndZeroLength) {
  Build({{1000, 2000}, {500, 500}});
  AnimSetSequence(U(), 0, ANIM_START_ALL);
  AnimSetSpeed(U(), -1.0f);
  AnimAdvance(U(), 10);
  EXPECT_EQ(Rel(*model, 0), 990);
  EXPECT_EQ(s_ends, 1);
  AnimSetSequence(U(), 1, ANIM_START_ALL);
  for (int i = 0; i < 3; ++i)
    AnimAdvance(U(), 16);
  EXPECT_EQ(Rel(*model, 1), 0);
  EXPECT_EQ(s_ends, 4);
}

TEST_F(AnimPlayTest, TimeSyncAndVariations) {
  Build({{0, 1000}, {2000, 2400}, {3000, 3100}, {4000, 4100}});
  AnimModel& m = *model;
  static const char* const names[] = {"Walk", "Run"};
  snprintf(m.shared->seq[0].name, 80, "Walk");
  snprintf(m.shared->seq[1].name, 80, "Run");
  snprintf(m.shared->seq[2].name, 80, "Run 2");
  snprintf(m.shared->seq[3].name, 80, "Run 3");
  AnimSetSequenceNames(U(), names, 2);
  AnimSetSequenceTimeSync(U(), 0);
  AnimSetSequenceTimeSync(U(), 1);
  AnimSetSequence(U(), 0, ANIM_START_ALL);
  AnimSetTime(U(), 501);
  AnimSetSequence(U(), 1, ANIM_START_ALL);
  EXPECT_EQ(Rel(m, 1), 200);   // 0.501 * 400 = 200.4
  // All frequencies 0: the last variation.
  for (uint32_t q = 0; q < 4; ++q)
    m.shared->seq[q].frequency = 0;
  AnimSetRandomSequence(U(), 1, ANIM_START_ALL);
  EXPECT_EQ(m.unique->currentSeq, 3);
  EXPECT_EQ(AnimGetNumVariations(U(), 1), 3u);
  AnimSetSequenceVariation(U(), 1, 1, ANIM_START_ALL);
  EXPECT_EQ(m.unique->currentSeq, 2);
  // A seeded draw: r below the primary's weight picks it.
  m.shared->seq[1].frequency = 32767;
  YSRand(1);
  AnimSetRandomSequence(U(), 1, ANIM_START_ALL);
  EXPECT_EQ(m.unique->currentSeq, 1);
}

TEST_F(AnimPlayTest, BoneSubtreesFrozenInstancesAndMisses) {
  Build({{0, 1000}, {1000, 2000}, {3000, 4000}}, 2);
  AnimModel& m = *model;
  AnimSetSequence(U(), 0, ANIM_START_ALL);
  ASSERT_EQ(AnimSetBoneSequence(U(), 2, 1, 0), 1);
  AnimSetSequence(U(), 1, 0);
  EXPECT_EQ(m.unique->boneStatus[0].seq, 1);
  EXPECT_EQ(m.unique->boneStatus[1].seq, 2);
  EXPECT_EQ(m.unique->seqState[2].playState & ANIM_PLAY_USERS, 1u);
  // Frozen: times stay, emitters and ribbons get a step of 0.
  uint32_t before = m.unique->seqState[1].time;
  AnimFreeze(U(), 1);
  AnimAdvance(U(), 300);
  EXPECT_EQ(m.unique->seqState[1].time, before);
  AnimFreeze(U(), 0);
  // Misses set the last error.
  static const char* const names[] = {"Nothing"};
  AnimSetBoneNames(U(), names, 1);
  YErrSetLastError(0);
  EXPECT_EQ(AnimSetBoneSequence(U(), 0, 0, 0), 0);
  EXPECT_EQ(YErrGetLastError(), ANIM_ERROR_NO_BONE);
  static const char* const seqNames[] = {"Nope"};
  AnimSetSequenceNames(U(), seqNames, 1);
  EXPECT_EQ(AnimSetSequence(U(), 0, 0), 0);
  EXPECT_EQ(YErrGetLastError(), ANIM_ERROR_NO_SEQUENCE);
}

TEST_F(AnimPlayTest, OneClockReadingPerFrameId) {
  Build({{0, 10000}});
  AnimModel other({{0, 10000}}, {0, 0, 0, 1});
  other.Bone();
  other.Finish();
  AnimSetSequence(U(), 0, ANIM_START_ALL);
  AnimUpdate(U(), 10);
  AnimUpdate(other.unique, 10);
  s_now += 40;
  AnimUpdate(U(), 11);
  s_now += 25;   // not read again for the same frame id
  AnimUpdate(other.unique, 11);
  EXPECT_EQ(AnimGetFrameTime(), 40);
  EXPECT_EQ(Rel(*model, 0), Rel(other, 0));
  EXPECT_EQ(Rel(*model, 0), 40);
  // The clock difference survives its wrap.
  s_now = 0xFFFFFFF0u;
  AnimUpdate(U(), 12);
  s_now = 0x10;
  AnimUpdate(U(), 13);
  EXPECT_EQ(model->unique->seqState[0].delta, 0x20);
}

namespace {
int ReleaseAndContinue(void* arg) {
  HandleClose(static_cast<HANIM>(arg));
  return 1;
}
}  // namespace

TEST_F(AnimPlayTest, EndCallbackReleasingTheLastReference) {
  Build({{0, 100}});
  AnimModel& m = *model;
  HANIM handle = static_cast<HANIM>(HandleCreate(m.unique));
  AnimSetDoneCallback(handle, ReleaseAndContinue, handle);
  AnimSetSequence(handle, 0, ANIM_START_ALL);
  EXPECT_EQ(AnimAdvance(handle, 150), 0);   // released; nothing touched it afterwards
  m.unique = nullptr;
}

// A start clears the ended mark of every sequence nothing plays any more and keeps it on the
// ones still in use; checked against that plain rule after each start, through ends reached on
// the main track and on a bone, bone starts, restarts and a copied instance.
TEST_F(AnimPlayTest, StartsClearEndedMarksOfUnusedSequences) {
  Build({{0, 100}, {200, 300}, {400, 500}, {600, 700}}, 2);
  AnimModel& m = *model;
  for (uint32_t q = 0; q < 4; ++q)
    m.shared->seq[q].flags = q == 3 ? 0 : ANIMSEQ_NONLOOPING;
  auto checked = [](HANIM unique, auto start) {
    std::vector<uint32_t> before;
    for (uint32_t q = 0; q < unique->seqState.Count(); ++q)
      before.push_back(unique->seqState[q].playState);
    uint8_t current = unique->currentSeq;
    start();
    for (uint32_t q = 0; q < unique->seqState.Count(); ++q) {
      uint32_t now = unique->seqState[q].playState;
      if (!(now & ANIM_PLAY_USERS)) {
        EXPECT_FALSE(now & ANIM_PLAY_ENDED) << "sequence " << q;
      } else if (q != unique->currentSeq || q == current) {
        EXPECT_EQ(now & ANIM_PLAY_ENDED, before[q] & ANIM_PLAY_ENDED) << "sequence " << q;
      }
    }
  };
  int ended = 0;
  checked(U(), [&] { AnimSetSequence(U(), 0, ANIM_START_ALL); });
  AnimAdvance(U(), 150);
  ended += (m.unique->seqState[0].playState & ANIM_PLAY_ENDED) != 0;
  // Bone 1 takes sequence 1 while the main track stays ended on 0.
  checked(U(), [&] { AnimSetBoneSequence(U(), 1, 1, 0); });
  AnimAdvance(U(), 150);
  ended += (m.unique->seqState[1].playState & ANIM_PLAY_ENDED) != 0;
  EXPECT_EQ(ended, 2);
  // The followers move to 2; bone 1 keeps its ended 1, and 0 is no longer played.
  checked(U(), [&] { AnimSetSequence(U(), 2, 0); });
  EXPECT_TRUE(m.unique->seqState[1].playState & ANIM_PLAY_ENDED);
  EXPECT_FALSE(m.unique->seqState[0].playState & ANIM_PLAY_ENDED);
  AnimAdvance(U(), 150);
  HANIM copy = AnimCopy(U(), 1);
  for (HANIM unique : {U(), copy}) {
    checked(unique, [&] { AnimSetSequence(unique, 2, ANIM_START_NORESTART); });
    checked(unique, [&] { AnimSetSequence(unique, 3, ANIM_START_ALL); });
    checked(unique, [&] { AnimSetBoneSequence(unique, 0, 1, 0); });
    AnimAdvance(unique, 150);
    checked(unique, [&] { AnimSetSequence(unique, 3, ANIM_START_ALL); });
    for (uint32_t q = 0; q < 3; ++q)
      EXPECT_FALSE(unique->seqState[q].playState & ANIM_PLAY_ENDED) << "sequence " << q;
  }
  HandleClose(copy);
}

// A start walks each root's subtree depth first, children in file order: statuses that keep
// their sequence hold it with their subtree, and a follower start moves only the statuses that
// played the previous one. The tree is wider and deeper than the walk's own stack, so its
// spill is taken too; the outcome is checked against a plain recursive walk.
TEST_F(AnimPlayTest, StartsAssignOverWideAndDeepTreesAsARecursiveWalk) {
  constexpr uint32_t BONES = 260;
  std::vector<uint32_t> parent(BONES, ANIM_NONE);
  for (uint32_t i = 1; i < 120; ++i)
    parent[i] = 0;                          // a wide fan under the root
  for (uint32_t i = 120; i < 200; ++i)
    parent[i] = i == 120 ? 5 : i - 1;       // a deep chain under bone 5
  for (uint32_t i = 200; i < BONES; ++i)
    parent[i] = i == 200 ? ANIM_NONE : 150; // a second root, and a fan in the chain
  model = std::make_unique<AnimModel>(std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {200, 300}, {400, 500}},
                                      std::vector<uint32_t>{0, 0, 0, BONES});
  for (uint32_t i = 0; i < BONES; ++i)
    model->Bone(parent[i]);
  model->Finish(false);
  AnimModel& m = *model;
  ASSERT_EQ(AnimSetSequence(U(), 0, ANIM_START_ALL), 1);
  ASSERT_EQ(AnimSetBoneSequence(U(), 2, 7, 0), 1);    // bone 7 plays 2: no follower of 0
  m.unique->boneStatus[130].flags |= 0x20;            // keeps its sequence, with its subtree
  std::vector<uint8_t> expected(BONES);
  for (uint32_t i = 0; i < BONES; ++i)
    expected[i] = m.unique->boneStatus[i].seq;
  std::vector<std::vector<uint32_t>> children(BONES);
  for (uint32_t i = 0; i < BONES; ++i)
    if (parent[i] != ANIM_NONE)
      children[parent[i]].push_back(i);
  auto walk = [&](auto& self, uint32_t bone, uint8_t seq, uint8_t prev) -> void {
    if (m.unique->boneStatus[bone].flags & 0x20)
      return;
    if (expected[bone] == prev)
      expected[bone] = seq;
    for (uint32_t c : children[bone])
      self(self, c, seq, prev);
  };
  walk(walk, 0, 1, 0);
  walk(walk, 200, 1, 0);
  ASSERT_EQ(AnimSetSequence(U(), 1, 0), 1);
  uint32_t users[3] = {};
  for (uint32_t i = 0; i < BONES; ++i) {
    EXPECT_EQ(m.unique->boneStatus[i].seq, expected[i]) << "bone " << i;
    ++users[expected[i]];
  }
  EXPECT_EQ(users[0], 129u) << "the kept chain from bone 130 with the fan under bone 150";
  for (uint32_t q = 0; q < 3; ++q)
    EXPECT_EQ(m.unique->seqState[q].playState & ANIM_PLAY_USERS, users[q]) << "sequence " << q;
}

// The inline clock steps against their plain forms: rounding at the halves, at and past the
// int32 ends, infinities and NaN; global steps inside one duration, across it, backwards, far
// past it and without a duration.
TEST(AnimClockSteps, InlineFormsMatchThePlainOnes) {
  const double inf = INFINITY;
  const double rounds[] = {0.0, -0.0, 0.5, -0.5, 0.49999999999999994, -0.49999999999999994, 1.5, -1.5, 2.5,
                           -2.5, 15.999, -16.5, 4503599627370495.5, 2147483646.5, -2147483646.5,
                           2147483647.0, 2147483647.4999998, 2147483647.5, -2147483647.5, -2147483648.0,
                           -2147483648.5, 2147483648.0, 1e300, -1e300, inf, -inf, NAN};
  for (double v : rounds)
    EXPECT_EQ(AnimRoundSaturated(v), AnimRoundSaturatedPlain(v)) << v;
  for (int i = -3000; i <= 3000; ++i) {
    double v = i * 0.25 + 1e-9 * (i % 7);
    EXPECT_EQ(AnimRoundSaturated(v), AnimRoundSaturatedPlain(v)) << v;
  }
  struct Step { uint32_t g; int32_t e; uint32_t d; };
  const Step steps[] = {{0, 16, 1000},     {984, 16, 1000},      {990, 16, 1000},     {999, 1, 1000},
                        {0, 1000, 1000},   {0, 1999, 1000},      {0, 2000, 1000},     {5, -3, 1000},
                        {5, -5, 1000},     {5, -6, 1000},        {5, -2000, 1000},    {0, INT32_MIN, 7},
                        {0, INT32_MAX, 7}, {7, 0, 7},            {20, 0, 7},          {3, 4, 0},
                        {0, 0, 1},         {0xFFFFFFFFu, 1, 0xFFFFFFFFu},             {0xFFFFFFFEu, INT32_MAX, 0xFFFFFFFFu},
                        {0x80000000u, INT32_MIN, 0x80000001u}, {1, 16, 1}};
  for (const Step& s : steps)
    EXPECT_EQ(AnimGlobalStep(s.g, s.e, s.d), AnimGlobalStepPlain(s.g, s.e, s.d)) << s.g << " " << s.e << " " << s.d;
}

// An update writes every sequence's delta, at speed 1 and at others (halves rounding away from
// zero, backwards), and steps each global sequence by the rounded elapsed time.
TEST_F(AnimPlayTest, UpdateDeltasAndGlobalTimesAtEverySpeed) {
  Build({{0, 1000}, {2000, 3000}, {4000, 5000}, {6000, 7000}, {8000, 9000}});
  AnimModel& m = *model;
  const float speeds[] = {1.0f, 1.5f, -0.25f, 0.0f, 1.0000001f};
  for (uint32_t q = 0; q < 5; ++q)
    m.unique->seqState[q].speed = speeds[q];
  const uint32_t durations[] = {100, 7, 0, 3000};
  m.shared->globalSeqs.Alloc(4);
  m.unique->globalSeqTime.Alloc(4);
  for (uint32_t g = 0; g < 4; ++g)
    m.shared->globalSeqs[g] = durations[g];
  m.unique->globalSeqTime[3] = 2990;
  ASSERT_EQ(AnimSetSequence(U(), 0, ANIM_START_ALL), 1);
  uint32_t globals[4] = {0, 0, 0, 2990};
  for (int32_t ms : {16, 15, 1000, 1}) {
    ASSERT_EQ(AnimAdvance(U(), ms), 1);
    for (uint32_t q = 0; q < 5; ++q)
      EXPECT_EQ(m.unique->seqState[q].delta, AnimRoundSaturatedPlain((double)ms * speeds[q])) << ms << " " << q;
    for (uint32_t g = 0; g < 4; ++g) {
      globals[g] = AnimGlobalStepPlain(globals[g], ms, durations[g]);
      EXPECT_EQ(m.unique->globalSeqTime[g], globals[g]) << ms << " " << g;
    }
  }
  EXPECT_EQ(m.unique->seqState[1].delta, 2);   // 1.5 ms rounds away from zero
  EXPECT_EQ(Rel(m, 0), (16 + 15 + 1000 + 1) % 1000);
}
