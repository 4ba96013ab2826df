// Animation against plain baselines in the same run:
// - track sampling: the key position and value of a 1,000-key linear C3Vector track, advanced
//   16 ms a call through a looping sequence, against std::upper_bound over the key times and
//   the same lerp;
// - creation: AnimCreateFromImage of a model with 200 bones of three 300-key tracks and 20
//   sequences, against a loop that copies the same keys field by field into std::vectors.
#include "Anim/AnimCreate.h"
#include "Anim/AnimData.h"
#include "Anim/AnimTrack.h"

#include "MDLGen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using NQuillan::C3Vector;

namespace {

constexpr uint32_t KEYS     = 1000;
constexpr int32_t  KEY_STEP = 33;
// The last key is at 999 * 33 = 32967 ms and the sequence ends at 32987, which leaves 20 ms for
// the baseline to blend from the last key back to the first.
constexpr int32_t  SEQ_END  = (KEYS - 1) * KEY_STEP + 20;

// Holds the same keys twice: in the track under test and in the plain arrays the baseline
// searches.
struct SamplingFixture {
  SamplingFixture() {
    uint32_t counts[NUM_OBJ_TYPES] = {};
    unique = AnimDataCreate(counts, 0, 0, 0);
    shared = unique->shared;
    shared->seq.Alloc(1);
    unique->seqState.Alloc(1);
    shared->seq[0].end = SEQ_END;
    track.Init(KEYS, KeySizeFor<C3Vector>(TRACK_LINEAR));
    for (uint32_t i = 0; i < KEYS; ++i) {
      float v = (float)i;
      track.AddKey((int32_t)i * KEY_STEP)->value = C3Vector(v, v * 0.5f, -v);
      times.push_back((int32_t)i * KEY_STEP);
      values.push_back(C3Vector(v, v * 0.5f, -v));
    }
    // Comes after the sequence's end is set and the keys are added, since the indices are built
    // from both.
    track.BuildIndices(shared->seq.Data(), 1);
  }
  ~SamplingFixture() { delete unique; }
  HANIM                    unique;
  HANIMDATA                shared;
  CKeyFrameTrack<C3Vector> track;
  std::vector<int32_t>     times;
  std::vector<C3Vector>    values;
};

void Ours_TrackSampling(benchmark::State& state) {
  SamplingFixture f;
  CKeyStat        ks   = {};
  uint32_t        time = 0;
  CAnimInfo       info = {f.unique, f.shared};
  // Only the first call restarts the key state; ks then carries over from call to call.
  uint8_t         flags = ANIM_STATUS_RESTART;
  C3Vector        v;
  for (auto _ : state) {
    // Wraps to 0 rather than pass the end: 32976 + 16 = 32992 is above 32987.
    time = time + 16 > (uint32_t)SEQ_END ? 0 : time + 16;
    f.unique->seqState[0].time = time;
    // A value is interpolated only when the update returns more than 1; otherwise v keeps its last
    // result.
    if (f.track.UpdateKeyStat(0, flags, &ks, info) > 1)
      f.track.GetValue(ks, SEQ_END, &v);
    flags = 0;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(Ours_TrackSampling);

void Base_TrackSampling(benchmark::State& state) {
  SamplingFixture f;
  int32_t  time = 0;
  C3Vector v;
  for (auto _ : state) {
    time = time + 16 > SEQ_END ? 0 : time + 16;
    // Finds the first key later than time, so k0 is the one before it: at 40 ms it finds key 2 (66
    // ms), k0 is 1 and t is 7 / 33.
    auto it = std::upper_bound(f.times.begin(), f.times.end(), time);
    size_t k0 = it == f.times.begin() ? 0 : (size_t)(it - f.times.begin()) - 1;
    size_t k1 = k0 + 1 < f.times.size() ? k0 + 1 : 0;
    int32_t span = f.times[k1] - f.times[k0];
    // From the last key to key 0 the difference is -32967; adding the sequence's end gives 20 ms,
    // so at 32976 ms t is 9 / 20.
    if (span < 0)
      span += SEQ_END;
    float t = span ? (float)(time - f.times[k0]) / (float)span : 0.0f;
    const C3Vector& a = f.values[k0];
    const C3Vector& b = f.values[k1];
    v = C3Vector((1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(Base_TrackSampling);

// ---- creation --------------------------------------------------------------------------------
constexpr uint32_t BONES = 200, TRACK_KEYS = 300, SEQUENCES = 20;

MDLBytes CreationImage() {
  const float lo[3] = {}, hi[3] = {1, 1, 1};
  MDLBytes image;
  image.Section("MODL", MDLBytes::Model("bench", "", 1, lo, hi, 0, BONES));
  MDLBytes seqs;
  seqs.U32(SEQUENCES);
  for (uint32_t s = 0; s < SEQUENCES; ++s)
    seqs.Text("Seq", 80).U32(s * 1000).U32(s * 1000 + 900).F32(0).U32(0).F32(0).Zeros(24).F32(1).U32(0).U32(0).U32(150);
  image.Section("SEQS", seqs);
  MDLBytes vec, rot;
  for (uint32_t k = 0; k < TRACK_KEYS; ++k) {
    // Multiplies before dividing to spread the keys over all 20 sequences: key 1 is at 66 ms, key
    // 15 at 1000 and key 299 at 19933.
    int32_t t = (int32_t)(k * SEQUENCES * 1000 / TRACK_KEYS);
    vec.I32(t).F32((float)k).F32(1).F32(2);
    rot.I32(t).U32(k).U32(0);
  }
  MDLBytes chunks;
  // Base_Creation reads the tracks by position, so rotation with its 12-byte keys must stay
  // second.
  chunks.Raw(MDLBytes::Track("KGTR", TRACK_KEYS, 1, -1, vec)).Raw(MDLBytes::Track("KGRT", TRACK_KEYS, 1, -1, rot))
      .Raw(MDLBytes::Track("KGSC", TRACK_KEYS, 1, -1, vec));
  MDLBytes bones;
  bones.U32(BONES);
  for (uint32_t b = 0; b < BONES; ++b)
    bones.Raw(MDLBytes::Node("Bone", b, b ? (int32_t)b - 1 : -1, 0, chunks)).U32(0).U32(0);
  image.Section("BONE", bones);
  return image;
}

void Ours_Creation(benchmark::State& state) {
  MDLBytes image = CreationImage();
  AnimInitialize();
  for (auto _ : state) {
    HANIM anim = AnimCreateFromImage(image.Data(), (uint32_t)image.Size(), 0);
    if (!anim) {
      state.SkipWithError("creation failed");
      break;
    }
    // Closing is timed too, as is the destruction of the baseline's vectors.
    HandleClose(anim);
  }
}
BENCHMARK(Ours_Creation);

struct PlainKey {
  int32_t  time;
  C3Vector value;
};

void Base_Creation(benchmark::State& state) {
  MDLBytes image = CreationImage();
  // The bone records in the image, as the creation finds them.
  const uint8_t* bone = image.Data();
  // Steps over whole sections: a 4-byte tag, a 4-byte payload size, then the payload.
  while (memcmp(bone, "BONE", 4))
    bone += 8 + *reinterpret_cast<const uint32_t*>(bone + 4);
  // Skips the section's 8-byte header and the 4-byte bone count.
  bone += 12;
  for (auto _ : state) {
    std::vector<std::vector<PlainKey>> tracks;
    tracks.reserve(BONES * 3);
    const uint8_t* p = bone;
    for (uint32_t b = 0; b < BONES; ++b) {
      uint32_t nodeSize;
      memcpy(&nodeSize, p, 4);
      const uint8_t* chunk = p + 96;
      for (int t = 0; t < 3; ++t) {
        uint32_t count;
        memcpy(&count, chunk + 4, 4);
        uint32_t stride = t == 1 ? 12 : 16;
        std::vector<PlainKey>& keys = tracks.emplace_back();
        keys.resize(count);
        const uint8_t* k = chunk + 16;
        for (uint32_t i = 0; i < count; ++i, k += stride) {
          memcpy(&keys[i].time, k, 4);
          memcpy(&keys[i].value.x, k + 4, 4);
          memcpy(&keys[i].value.y, k + 8, 4);
          // Rotation keys hold two words after the time; a third read would take the next key's
          // time.
          if (stride == 16)
            memcpy(&keys[i].value.z, k + 12, 4);
        }
        // k has stopped just past the last key, where the next track begins.
        chunk = k;
      }
      // The node size covers the tracks but not the two words CreationImage appends to each bone.
      p += nodeSize + 8;
    }
    benchmark::DoNotOptimize(tracks.data());
  }
}
BENCHMARK(Base_Creation);

}  // namespace
