// Evaluation and the clock against plain baselines in the same run:
// - evaluation: AnimCalcMatrices of 100 bones in a 4-level tree, each with linear translation,
//   rotation and scaling tracks of 50 keys, advanced 16 ms a frame, against a loop over the same
//   bones that samples the same keys (rotations packed, as stored) by cached index, slerps and
//   composes parent x local;
// - clock advance: AnimUpdate with a new frame id for 1,000 instances of one data (30 sequences,
//   one in use, 5 global sequences), against the same number of integer add-and-wrap steps.
#include "Anim/AnimData.h"
#include "Anim/AnimEval.h"
#include "Anim/AnimInt.h"
#include "Anim/AnimPlay.h"
#include "Anim/AnimQuery.h"
#include "Quillan/C34Matrix.h"
#include "Services/MatrixStack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

constexpr uint32_t BONES    = 100;
constexpr uint32_t KEYS     = 50;
constexpr int32_t  KEY_STEP = 100;
// The last key lies exactly on the sequence's end, at 49 * 100 = 4900 ms.
constexpr int32_t  SEQ_END  = (KEYS - 1) * KEY_STEP;

// Builds levels of 1, 4, 16 and 79 bones: bone 20 hangs under 1 + 15 / 4 = 4, and bone 99 under 5
// + 78 % 16 = 19. A parent's index is always below its child's, which lets the baseline compose in
// one forward pass.
uint32_t Parent(uint32_t i) {
  if (i == 0)
    return ANIM_NONE;
  if (i < 5)
    return 0;
  if (i < 21)
    return 1 + (i - 5) / 4;
  return 5 + (i - 21) % 16;
}

C3Vector KeyT(uint32_t b, uint32_t k) { return C3Vector(0.01f * k, 0.02f * b, 0.0f); }
C3Vector KeyS(uint32_t, uint32_t k)   { return C3Vector(1.0f + 0.001f * k, 1.0f, 1.0f); }
C4Quaternion KeyR(uint32_t b, uint32_t k) {
  return C4Quaternion::FromAxisAngle(0.01f * (float)(k + b), C3Vector(0.0f, 0.0f, 1.0f));
}

uint32_t s_clockNow = 0;
// Each reading moves the clock on by 16 ms, so the benchmark does not depend on real time.
uint32_t BenchClock() { return s_clockNow += 16; }

// Builds one animated model by hand and starts its sequence. The render data points into the
// fixture's own members, so matrices must not be resized and the fixture must not be moved once it
// is built.
struct EvalFixture {
  EvalFixture() {
    uint32_t counts[NUM_OBJ_TYPES] = {0, 0, 0, BONES};
    unique = AnimDataCreate(counts, 0, 0, 0);
    shared = unique->shared;
    shared->seq.Alloc(1);
    unique->seqState.Alloc(1);
    shared->seq[0].end = SEQ_END;
    pivots.SetCount(BONES);
    for (uint32_t i = 0; i < BONES; ++i) {
      CAnimBone* b = AnimDataNewBone(shared);
      b->geosetAnimId = ANIM_NO_GEOSETANIM;
      AnimDataSetObjectId(shared, b, i);
      // The parent has a lower index, so its object id was assigned in an earlier turn of the
      // loop.
      AnimDataSetParent(shared, b, Parent(i));
      pivots[i] = C3Vector(0.1f * i, 0.0f, 0.0f);
      b->translation.Init(KEYS, KeySizeFor<C3Vector>(TRACK_LINEAR));
      b->rotation.Init(KEYS, KeySizeFor<CPackedQuat>(TRACK_LINEAR));
      b->scaling.Init(KEYS, KeySizeFor<C3Vector>(TRACK_LINEAR));
      for (uint32_t k = 0; k < KEYS; ++k) {
        b->translation.AddKey((int32_t)k * KEY_STEP)->value = KeyT(i, k);
        // Rotations are stored packed, and the baseline packs the same values, so both sides work
        // from equally rounded keys.
        b->rotation.AddKey((int32_t)k * KEY_STEP)->value    = CPackedQuat::Pack(KeyR(i, k));
        b->scaling.AddKey((int32_t)k * KEY_STEP)->value     = KeyS(i, k);
      }
      b->translation.BuildIndices(shared->seq.Data(), 1);
      b->rotation.BuildIndices(shared->seq.Data(), 1);
      b->scaling.BuildIndices(shared->seq.Data(), 1);
    }
    // Finishing follows the last bone, once ids, parents and tracks are in place; only then is a
    // sequence chosen and started.
    AnimDataFinish(unique, shared);
    AnimUseDefaultSequenceOrder(unique);
    AnimSetSequence(unique, 0, ANIM_START_ALL);
    matrices.resize(BONES);
    data.boneMtx   = matrices.data();
    data.numBones  = BONES;
    data.positions = &pivots;
    data.worldOffset = &offset;
    data.cameraVector = &camera;
  }
  ~EvalFixture() { delete unique; }
  HANIM                         unique;
  HANIMDATA                     shared;
  TYGrowableArray<C3Vector>     pivots;
  std::vector<C34Matrix>        matrices;
  C3Vector                      offset, camera = C3Vector(1.0f, 0.0f, 0.0f);
  CAnimRenderData               data;
};

void Ours_Evaluation(benchmark::State& state) {
  EvalFixture f;
  for (auto _ : state) {
    // The advance is timed together with the evaluation, as the baseline's own time step is.
    AnimAdvance(f.unique, 16);
    AnimCalcMatrices(f.unique, &f.data);
    benchmark::DoNotOptimize(f.matrices.data());
  }
}
BENCHMARK(Ours_Evaluation);

// The same keys in plain arrays, sampled by a cached index and composed parent x local.
void Base_Evaluation(benchmark::State& state) {
  struct Bone {
    std::vector<C3Vector>     t, s;
    std::vector<CPackedQuat>  r;   // the keys as the data stores them
    // Remembers the key in effect from frame to frame, so the search resumes there instead of
    // starting over.
    uint32_t                  cursor = 0;
    uint32_t                  parent;
    C3Vector                  pivot;
  };
  std::vector<Bone> bones(BONES);
  std::vector<int32_t> times(KEYS);
  for (uint32_t k = 0; k < KEYS; ++k)
    times[k] = (int32_t)k * KEY_STEP;
  for (uint32_t i = 0; i < BONES; ++i) {
    for (uint32_t k = 0; k < KEYS; ++k) {
      bones[i].t.push_back(KeyT(i, k));
      bones[i].r.push_back(CPackedQuat::Pack(KeyR(i, k)));
      bones[i].s.push_back(KeyS(i, k));
    }
    bones[i].parent = Parent(i);
    bones[i].pivot  = C3Vector(0.1f * i, 0.0f, 0.0f);
  }
  std::vector<C34Matrix> out(BONES);
  int32_t time = 0;
  for (auto _ : state) {
    // The remainder keeps time below 4900, so the cursor stops at key 48 at the latest and a
    // following key exists.
    time = (time + 16) % SEQ_END;
    for (uint32_t i = 0; i < BONES; ++i) {
      Bone& b = bones[i];
      // Time has wrapped to the start, so the search begins again from key 0.
      if (times[b.cursor] > time)
        b.cursor = 0;
      // Frames are 16 ms and keys 100 ms apart, so this moves on by one key at most.
      while (b.cursor + 1 < KEYS && times[b.cursor + 1] <= time)
        ++b.cursor;
      uint32_t n = b.cursor + 1 < KEYS ? b.cursor + 1 : b.cursor;
      // At 240 ms the cursor is on key 2 and n is 3, so f is 40 / 100 = 0.4.
      float f = n == b.cursor ? 0.0f : (float)(time - times[b.cursor]) / (float)(times[n] - times[b.cursor]);
      C3Vector t = b.t[b.cursor] + (b.t[n] - b.t[b.cursor]) * f;
      C3Vector s = b.s[b.cursor] + (b.s[n] - b.s[b.cursor]) * f;
      // Both keys are unpacked for every sample, so the cost of the packed format counts in the
      // baseline too.
      C4Quaternion q = C4Quaternion::Slerp(CPackedQuat::Unpack(b.r[b.cursor]), f, CPackedQuat::Unpack(b.r[n]));
      // The parent's matrix was already written in this same pass, because parents precede their
      // children.
      C34Matrix m = b.parent == ANIM_NONE ? C34Matrix() : out[b.parent];
      // Together the four steps scale and rotate about the pivot: a point is taken relative to the
      // pivot, scaled, rotated, then put back with the translation added. Changing their order
      // would move the centre of rotation.
      m.Translate(t + b.pivot);
      m.Rotate(q);
      m.Scale(s);
      m.Translate(C3Vector(-b.pivot.x, -b.pivot.y, -b.pivot.z));
      out[i] = m;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Base_Evaluation);

constexpr uint32_t INSTANCES = 1000;
constexpr uint32_t SEQS      = 30;
constexpr uint32_t GLOBALS   = 5;

void Ours_ClockAdvance(benchmark::State& state) {
  AnimSetClockSource(BenchClock);
  uint32_t counts[NUM_OBJ_TYPES] = {0, 0, 0, 1};
  HANIM first = AnimDataCreate(counts, 0, 0, 0);
  HANIMDATA shared = first->shared;
  shared->seq.Alloc(SEQS);
  first->seqState.Alloc(SEQS);
  for (uint32_t q = 0; q < SEQS; ++q) {
    // Sequences are 1500 ms long with gaps of 500 between them; the last runs from 58000 to 59500.
    shared->seq[q].start = q * 2000;
    shared->seq[q].end   = q * 2000 + 1500;
  }
  shared->globalSeqs.Alloc(GLOBALS);
  first->globalSeqTime.Alloc(GLOBALS);
  for (uint32_t g = 0; g < GLOBALS; ++g)
    shared->globalSeqs[g] = 1000 + 333 * g;
  CAnimBone* b = AnimDataNewBone(shared);
  b->geosetAnimId = ANIM_NO_GEOSETANIM;
  AnimDataSetObjectId(shared, b, 0);
  AnimDataSetParent(shared, b, ANIM_NONE);
  AnimDataFinish(first, shared);
  AnimUseDefaultSequenceOrder(first);
  // The copies are made from this handle, which stays open until they have been closed.
  HANIM owner = static_cast<HANIM>(HandleCreate(first));
  std::vector<HANIM> all;
  for (uint32_t i = 0; i < INSTANCES; ++i) {
    HANIM h = AnimCopy(owner, 0);
    AnimSetSequence(h, 0, ANIM_START_ALL);
    all.push_back(h);
  }
  int32_t frame = 0;
  for (auto _ : state) {
    // A new id for each pass, so no instance is updated twice with the same frame.
    ++frame;
    for (HANIM h : all)
      AnimUpdate(h, frame);
  }
  for (HANIM h : all)
    HandleClose(h);
  HandleClose(owner);
  // Takes BenchClock out again, so that benchmarks run later do not read the stepping clock.
  AnimSetClockSource(nullptr);
}
BENCHMARK(Ours_ClockAdvance);

void Base_ClockAdvance(benchmark::State& state) {
  // One counter per sequence and global sequence of each instance: 1000 * 35 = 35,000.
  std::vector<uint32_t> times(INSTANCES * (SEQS + GLOBALS));
  std::vector<uint32_t> lengths(times.size());
  for (size_t i = 0; i < lengths.size(); ++i)
    lengths[i] = 1000 + 37 * (uint32_t)(i % 35);
  uint32_t step = 16;
  for (auto _ : state) {
    for (size_t i = 0; i < times.size(); ++i)
      times[i] = (times[i] + step) % lengths[i];
    benchmark::DoNotOptimize(times.data());
    // Alternates the step between 16 and 17, so the increment is not the same on every pass.
    step ^= 1;
  }
}
BENCHMARK(Base_ClockAdvance);

}  // namespace
