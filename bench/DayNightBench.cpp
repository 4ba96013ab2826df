// The evaluation of a light block with a blend toward a second block, against a plain loop that
// interpolates the same 21 key arrays stored flat, measured in the same run.
#include "WorldClient/DayNight.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

constexpr uint32_t kTimes = 2880;   // every half-minute of the day, per iteration

// 18 tracks of 32 keys, and the fog and sky values of tracks 7 and 9.
LightBlock MakeBlock(uint32_t seed) {
  // The same seed always gives the same block, so both benchmarks work on equal data when they ask
  // for seeds 1 and 2.
  std::mt19937 rng(seed);
  LightBlock   b;
  for (uint32_t t = 0; t < LIGHT_CURVES; ++t) {
    // Key k falls between 90k and 90k + 59, so the times rise strictly and the last is at most
    // 2849, within the 2880 steps of a day.
    b.tracks[t].SetCount(LIGHT_MAX_KEYS);
    for (uint32_t k = 0; k < LIGHT_MAX_KEYS; ++k)
      b.tracks[t][k] = LightMarker{(int32_t)(k * 90 + rng() % 60), 0xFF000000u | (uint32_t)(rng() & 0xFFFFFF)};
  }
  // Fog and sky need as many entries as tracks 7 and 9 have keys, because Flatten reads them with
  // the same index.
  b.fog.SetCount(LIGHT_MAX_KEYS);
  b.sky.SetCount(LIGHT_MAX_KEYS);
  for (uint32_t k = 0; k < LIGHT_MAX_KEYS; ++k) {
    b.fog[k] = LightDataFog{(float)(rng() % 1000), (float)(rng() % 100) / 100.0f};
    for (float& v : b.sky[k].values)
      v = (float)(rng() % 100) / 100.0f;
  }
  b.valueP = 1;
  return b;
}

// ---- the baseline: the same keys as flat arrays ---------------------------------------------------
struct FlatTrack {
  uint32_t count;
  int32_t  time[LIGHT_MAX_KEYS];
  uint32_t color[LIGHT_MAX_KEYS];
  float    value[LIGHT_MAX_KEYS];
};
struct FlatBlock {
  FlatTrack tracks[21];   // the 18 colour tracks, then fog end, fog scalar and cloud density
};

FlatBlock Flatten(const LightBlock& b) {
  FlatBlock f{};
  for (uint32_t t = 0; t < 21; ++t) {
    // Entries 18 and 19 take their key times from track 7 and entry 20 from track 9. Their colours
    // are copied too but never read, since FlatEvaluate asks those three only for floats.
    const TYGrowableArray<LightMarker>& keys = b.tracks[t < 18 ? t : t < 20 ? 7 : 9];
    f.tracks[t].count = keys.Count();
    for (uint32_t k = 0; k < keys.Count(); ++k) {
      f.tracks[t].time[k]  = keys[k].time;
      f.tracks[t].color[k] = keys[k].value;
      f.tracks[t].value[k] = t == 18 ? b.fog[k].end : t == 19 ? b.fog[k].startScalar : b.sky[k].values[1];
    }
  }
  return f;
}

// Tests each pair of neighbouring keys, the last being paired with the first across midnight, and
// interpolates in the pair that contains the time. The loop does not stop at a match: a time
// exactly on a key matches two pairs, and both give that key's value.
inline void FlatTrackValue(const FlatTrack& k, int32_t time, bool color, uint32_t* c, float* v) {
  int32_t t = time;
  for (uint32_t i = 0; i < k.count; ++i) {
    uint32_t j = i + 1 == k.count ? 0 : i + 1;
    int32_t  a = k.time[i], b = k.time[j];
    if (b > a) {
      if (t < a || t > b)
        continue;
    } else {
      if (b < t && t < a)
        continue;
      // The pair wraps past midnight, so its end moves one day on, and so does a time after
      // midnight. With keys at 2800 and 30 and time 10, the end becomes 2910 and the time 2890,
      // which is 90 steps into a span of 110.
      b += 2880;
      if (t < a)
        t += 2880;
    }
    // The span is positive in both branches, so the divisions below are sound. A single key is
    // paired with itself and gets a span of 2880.
    int32_t d = t - a, l = b - a;
    if (color) {
      uint32_t x = k.color[i], y = k.color[j], out = 0xFF000000u;
      // Only the three low bytes are interpolated; alpha stays 0xFF. The difference is signed, so
      // a channel can also fall: from 200 to 100, one step into 90, gives 199.
      for (uint32_t ch = 0; ch < 24; ch += 8) {
        int32_t p = (int32_t)((x >> ch) & 0xFF), q = (int32_t)((y >> ch) & 0xFF);
        out |= (uint32_t)(p + (q - p) * d / l) << ch;
      }
      *c = out;
    } else {
      *v = k.value[i] + (k.value[j] - k.value[i]) * (float)d / (float)l;
    }
  }
}

// Evaluates both blocks at time t and mixes them, with w as the percentage of g. The results of f
// go straight into the output arrays and are then blended in place.
void FlatEvaluate(const FlatBlock& f, const FlatBlock& g, int32_t t, int32_t w, uint32_t* colors, float* floats) {
  uint32_t oc[18];
  float    of[3];
  for (uint32_t i = 0; i < 18; ++i) {
    FlatTrackValue(f.tracks[i], t, true, &colors[i], nullptr);
    FlatTrackValue(g.tracks[i], t, true, &oc[i], nullptr);
  }
  for (uint32_t i = 0; i < 3; ++i) {
    FlatTrackValue(f.tracks[18 + i], t, false, nullptr, &floats[i]);
    FlatTrackValue(g.tracks[18 + i], t, false, nullptr, &of[i]);
  }
  for (uint32_t i = 0; i < 18; ++i) {
    uint32_t out = 0xFF000000u;
    // Each share is truncated on its own, so two channels of 255 at weight 37 give 160 + 94 = 254.
    // The sum cannot exceed 255 and so never carries into the next channel.
    for (uint32_t ch = 0; ch < 24; ch += 8)
      out |= (((colors[i] >> ch) & 0xFF) * (100 - w) / 100 + ((oc[i] >> ch) & 0xFF) * w / 100) << ch;
    colors[i] = out;
  }
  for (uint32_t i = 0; i < 3; ++i)
    floats[i] = (float)((w * (double)of[i] + (100 - w) * (double)floats[i]) * 0.01);
}

}  // namespace

static void Ours_EvaluateLightBlend(benchmark::State& state) {
  const LightBlock a = MakeBlock(1), b = MakeBlock(2);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t t = 0; t < kTimes; ++t) {
      DayNightLightValues v{};
      DayNightEvaluateLight((int32_t)t, &v, a, &b, 37);
      // Folding some of the results into a sum that is used after the loop keeps the evaluation
      // from being optimized away.
      sum += v.words[0] ^ v.words[16] ^ v.words[17];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kTimes);
}
BENCHMARK(Ours_EvaluateLightBlend);

static void Base_EvaluateLightBlend(benchmark::State& state) {
  const LightBlock a = MakeBlock(1), b = MakeBlock(2);
  // Flattening is done before the loop, so the baseline is timed on evaluation alone.
  const FlatBlock  fa = Flatten(a), fb = Flatten(b);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t t = 0; t < kTimes; ++t) {
      uint32_t colors[18] = {};
      float    floats[3]  = {};
      FlatEvaluate(fa, fb, (int32_t)t, 37, colors, floats);
      uint32_t f;
      // Copies the bits of the float into an integer for the XOR; a pointer cast would break the
      // aliasing rules.
      memcpy(&f, &floats[0], 4);
      sum += colors[0] ^ colors[17] ^ f;
    }
    benchmark::DoNotOptimize(sum);
  }
  // One item is one time of day evaluated, 2880 per iteration on both sides.
  state.SetItemsProcessed(state.iterations() * kTimes);
}
BENCHMARK(Base_EvaluateLightBlend);
