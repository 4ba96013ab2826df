// Day and night: the light file and its refusals, curve evaluation, the weather and placed-light
// blends, the liquid presets and the derived colours and fog.
#include "MapObjFixture.h"

#include "WorldClient/DayNight.h"
#include "WorldClient/WorldScene.h"
#include "tools/lit-writer/LitWrite.h"

#include <cmath>
#include <random>

using NQuillan::C3Vector;
using NQuillan::CImVector;

class DayNightTest : public MapObjTest {
protected:
  void SetUp() override {
    MapObjTest::SetUp();
    *DayNightGetInfo()        = DayNightInfo{};
    // The liquid at the camera chooses the light block and presets, and the scene is global, so a
    // value left by another test would change the colours here.
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    DayNightSetFreeze(false);
  }
  void TearDown() override {
    // The day-night state goes first, while what MapObjTest set up is still there.
    DayNightShutdown();
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    MapObjTest::TearDown();
  }

  // Goes through the written file, so the values a test puts into a LitFile are those of the file,
  // before the conversion of lengths and axes.
  void Init(const LitFile& f) { InitBytes(LitWrite(f)); }
  void InitBytes(const std::vector<uint8_t>& bytes) {
    Put("World\\lights.lit", bytes);
    DayNightInitialize("World\\lights.lit");
  }
  // The light at the camera, time of day t.
  DayNightInfo* At(const C3Vector& camera, float t, float weather = 0.0f) {
    // The result is the one global info. A second At changes what an earlier pointer shows, so a
    // test comparing two cameras must copy the first light.
    DayNightInfo* info = DayNightGetInfo();
    info->cameraPos    = camera;
    info->cameraForward = C3Vector(1, 0, 0);
    info->timeOfDay    = t;
    info->weather      = weather;
    DayNightUpdate();
    return info;
  }
  // Evaluates one block without the file or the camera. A day has 2880 steps, so t = 0.3 is step
  // 864; p is the foul block's weight in percent. Words that the evaluation does not write stay 0.
  static DayNightLightValues Block(const LightBlock& b, const LightBlock* foul, uint32_t p, float t) {
    DayNightLightValues v{};
    DayNightEvaluateLight((int32_t)std::floor(t * 2880.0), &v, b, foul, (int32_t)p);
    return v;
  }
  // The bytes as a file, read into lights.
  bool Read(const std::vector<uint8_t>& bytes, TYGrowableArray<LightData>& lights) {
    // Calls the reader alone, so lengths stay as stored, unlike after Init.
    Put("World\\read.lit", bytes);
    return DayNightReadLightFile("World\\read.lit", lights);
  }
};

namespace {
// Keys keep the order and times given, with no sorting or clamping, so a test can build blocks
// that the file reader would not produce.
void SetKeys(LightBlock& b, uint32_t track, std::initializer_list<LightMarker> keys) {
  b.tracks[track].SetCount((uint32_t)keys.size());
  uint32_t i = 0;
  for (const LightMarker& k : keys)
    b.tracks[track][i++] = k;
}
// Channel 0 is the low byte: 0x80 for 0x10204080.
uint32_t Channel(uint32_t c, uint32_t ch) { return (c >> (8 * ch)) & 0xFF; }
// a + (b - a) x d / l on each of channels 0-2, alpha 255.
uint32_t Expect(uint32_t a, uint32_t b, int32_t d, int32_t l) {
  uint32_t out = 0xFF000000u;
  for (uint32_t ch = 0; ch < 3; ++ch) {
    int32_t x = (int32_t)Channel(a, ch), y = (int32_t)Channel(b, ch);
    // The division truncates toward zero in both directions. From B to A with d = 930 and l = 980,
    // channel 0 gives 0 + 128 x 930 / 980 = 121, and channel 2 gives 240 - 208 x 930 / 980 = 240 -
    // 197 = 43.
    out |= (uint32_t)(x + (y - x) * d / l) << (8 * ch);
  }
  return out;
}
}  // namespace

TEST_F(DayNightTest, TracksFollowTheirKeysAcrossMidnight) {
  const uint32_t A = 0x10204080u, B = 0x20F0A000u;   // alpha bytes that evaluation replaces
  LightBlock two, one, same, none, unsorted, dayLate;
  SetKeys(two, 3, {{100, A}, {2000, B}});
  SetKeys(one, 3, {{700, A}});
  // With equal times both segments, A to B and B to A, run the whole day from 500. The later one
  // wins, so step 1940 is half way from B to A.
  SetKeys(same, 3, {{500, A}, {500, B}});
  SetKeys(unsorted, 3, {{2000, A}, {100, B}, {1000, A}});
  // At step 0 the segment 0 to 2880 gives B. The wrap from 2880 back to 0 then ends at 0 + 2880,
  // the step where it starts, so l is 0: it must not be divided by, and the key A stands.
  SetKeys(dayLate, 3, {{0, B}, {2880, A}});   // times outside the day come only from hand-built blocks
  struct Row {
    const char*       what;
    const LightBlock* block;
    int32_t           t;
    uint32_t          expect;
  } rows[] = {
      {"the wrap: d = 50 + 2880 - 2000, l = 980", &two, 50, Expect(B, A, 930, 980)},
      {"inside the day", &two, 1050, Expect(A, B, 950, 1900)},
      {"a key's own time", &two, 2000, Expect(B, B, 0, 1)},
      {"the other key's time", &two, 100, Expect(A, A, 0, 1)},
      {"one key, early", &one, 0, Expect(A, A, 0, 1)},
      {"one key, late", &one, 2879, Expect(A, A, 0, 1)},
      {"equal times span the day (l = 2880)", &same, 1940, Expect(B, A, 1440, 2880)},
      // The wrap unrolls t for the keys after it: the segment 100 .. 1000 no longer holds 50.
      {"unsorted keys, the last applying segment wins", &unsorted, 50, Expect(A, B, 930, 980)},
      {"a wrap of no length holds its first key", &dayLate, 0, Expect(A, A, 0, 1)},
  };
  for (const Row& r : rows) {
    // A start value that no row expects, so a track that writes nothing is noticed.
    uint32_t got = 0x12345678u;
    DayNightGetTrackValue(r.t, 3, *r.block, &got, nullptr);
    EXPECT_EQ(got, r.expect) << r.what;
  }
  // A track without keys writes neither a colour nor a float; the caller's value stays.
  uint32_t untouched = 0x12345678u;
  float    f         = -7.0f;
  DayNightGetTrackValue(10, 3, none, &untouched, nullptr);
  DayNightGetTrackValue(10, 18, none, nullptr, &f);
  EXPECT_EQ(untouched, 0x12345678u);
  EXPECT_EQ(f, -7.0f);

  // Float tracks take their times from track 7 (fog) and track 9 (sky).
  LightBlock floats;
  // The colours of these keys are 0 because only their times count. At 1940 the wrap from 1000 has
  // d = 940 of l = 1880, so the fog end is half way from 300 to 100, which is 200.
  SetKeys(floats, 7, {{0, 0}, {1000, 0}});
  floats.fog.SetCount(2);
  floats.fog[0] = LightDataFog{100.0f, 0.25f};
  floats.fog[1] = LightDataFog{300.0f, 0.75f};
  // One key holds all day, so tracks 20 to 23 give the four sky values whatever the time.
  SetKeys(floats, 9, {{2000, 0}});
  floats.sky.SetCount(1);
  floats.sky[0] = LightDataSky{{1.0f, 2.0f, 3.0f, 4.0f}};
  struct FloatRow {
    uint32_t track;
    int32_t  t;
    float    expect;
  } frows[] = {{18, 500, 200.0f}, {19, 250, 0.375f}, {18, 1940, 200.0f},
               {20, 5, 1.0f},     {21, 5, 2.0f},     {22, 2879, 3.0f},   {23, 0, 4.0f}};
  for (const FloatRow& r : frows) {
    float got = -1.0f;
    DayNightGetTrackValue(r.t, r.track, floats, nullptr, &got);
    EXPECT_FLOAT_EQ(got, r.expect) << r.track << " at " << r.t;
  }
  // Key lists of time-of-day pairs.
  const float keys[][2] = {{0.25f, 1.0f}, {0.75f, 3.0f}};
  EXPECT_FLOAT_EQ(DayNightCurve(keys, 2, 0.5f), 2.0f);
  // The wrap runs from 0.75 to 1.25, and 0.0 counts as 1.0: half way from 3 back to 1.
  EXPECT_FLOAT_EQ(DayNightCurve(keys, 2, 0.0f), 2.0f);   // from the last key across midnight
}

namespace {
// Every segment that holds t applies in turn, each seeing t as the segments before it left it.
void ApplyEverySegment(const LightMarker* k, uint32_t n, int32_t t, uint32_t* color) {
  for (uint32_t i = 0; i < n; ++i) {
    // The last key leads back to the first. A single key leads to itself, which makes a wrap over
    // the whole day between two equal colours.
    uint32_t j = i + 1 == n ? 0 : i + 1;
    int32_t  a = k[i].time, b = k[j].time;
    if (b > a) {
      // Both ends belong to the segment, so at a key's own time two neighbours apply and the later
      // one stands.
      if (t < a || t > b)
        continue;
    } else {
      // A wrap covers all but the open gap between its end and its start; from 2000 to 100, the
      // steps 101 to 1999 are skipped.
      if (b < t && t < a)
        continue;
      b += 2880;
      // The lifted t is kept for the segments that follow. With 50 lifted to 2930, a later wrap
      // from 1000 to 0 also applies, with d = 1930 over l = 1880. That is how d passes l.
      if (t < a)
        t += 2880;
    }
    // After a day's unrolling d can pass l; each channel keeps its low byte.
    uint32_t out = 0xFF000000u;
    for (uint32_t ch = 0; ch < 3; ++ch) {
      int32_t x = (int32_t)Channel(k[i].value, ch), y = (int32_t)Channel(k[j].value, ch);
      out |= (uint32_t)((x + (y - x) * (t - a) / (b - a)) & 0xFF) << (8 * ch);
    }
    *color = out;
  }
}
}  // namespace

// Key sets of every shape (sorted, unsorted, repeated times, the day's ends, times outside the day,
// 1 to 40 keys) give the colour of the plain every-segment walk at every time of the day.
TEST_F(DayNightTest, TrackValuesMatchTheEverySegmentWalk) {
  // The fixed seed repeats the same key sets from run to run, so the set number in a failure is
  // enough to find it again.
  std::mt19937 rng(7);
  for (uint32_t set = 0; set < 200; ++set) {
    // Sets 0 to 79 go through every count from 1 to 40 twice; the rest draw theirs.
    uint32_t   n = set < 80 ? 1 + set % 40 : 1 + rng() % 40;
    LightBlock b;
    b.tracks[3].SetCount(n);
    for (uint32_t k = 0; k < n; ++k) {
      // With n = 4 the sorted shape is 0, 720, 1440, 2160 and the falling one 2879, 2159, 1439,
      // 719. The third shape only yields 0, 1, 1439, 1440, 2878 and 2879, so repeated times are
      // common.
      int32_t time = set % 4 == 0   ? (int32_t)(k * 2880 / n)             // sorted, from 0
                     : set % 4 == 1 ? (int32_t)(rng() % 2880)             // unsorted
                     : set % 4 == 2 ? (int32_t)(rng() % 3) * 1439 + (int32_t)(rng() % 2)   // ends, repeats
                                    : (int32_t)(2879 - k * 2880 / n);     // falling
      if (set % 5 == 4 && k == n / 2)   // one key past an end of the day, by less than a day
        time = rng() % 2 ? -1 - (int32_t)(rng() % 300) : 2880 + (int32_t)(rng() % 300);
      // The alpha is random too, as both sides must replace it with 255.
      b.tracks[3][k] = LightMarker{time, (uint32_t)rng()};
    }
    for (int32_t t = 0; t < 2880; ++t) {
      // Both start from the same value, so a step that no segment covers must leave both
      // untouched.
      uint32_t expect = 0x12345678u, got = 0x12345678u;
      ApplyEverySegment(b.tracks[3].Data(), n, t, &expect);
      DayNightGetTrackValue(t, 3, b, &got, nullptr);
      ASSERT_EQ(got, expect) << "set " << set << ", " << n << " keys, t " << t;
    }
  }
}

TEST_F(DayNightTest, EvaluatedWordsAndTheBlend) {
  // Every track one key of its own colour; fog and sky of one key each.
  auto make = [](uint32_t base, float fog, int32_t p) {
    LightBlock b;
    // Adds the track's number to each of the three colour channels, so a word taken from the wrong
    // track shows: track 5 of the first block is 0xFF152535.
    for (uint32_t t = 0; t < LIGHT_CURVES; ++t)
      SetKeys(b, t, {{0, base + t * 0x00010101u}});
    b.fog.SetCount(1);
    b.fog[0] = LightDataFog{fog, fog / 100.0f};
    b.sky.SetCount(1);
    b.sky[0] = LightDataSky{{0.0f, fog / 10.0f, 0.0f, 0.0f}};
    b.valueP = p;
    return b;
  };
  const LightBlock first = make(0xFF102030u, 400.0f, 3), other = make(0xFF90A0B0u, 800.0f, 9);
  // The track behind each of words 0 to 16. Track 8 is left out because it goes to word 19,
  // checked on its own below.
  const uint32_t   kTrack[17] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  struct Row {
    const char*       what;
    const LightBlock* other;
    int32_t           weight;
    // Weights are held to 0 to 100, and without another block the weight counts as 0.
    int32_t           expectWeight;
  } rows[] = {{"no other block", nullptr, 50, 0}, {"weight 0", &other, 0, 0},  {"weight 100", &other, 100, 100},
              {"weight 30", &other, 30, 30},        {"weight 150", &other, 150, 100}, {"weight -5", &other, -5, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DayNightLightValues v{};
    // A mark in a word that the evaluation must not touch, even though it writes words around it.
    v.words[21] = 0xDEADBEEFu;
    DayNightEvaluateLight(1234, &v, first, r.other, r.weight);
    const int32_t w = r.expectWeight;
    auto color = [w](uint32_t a, uint32_t b) {
      uint32_t out = 0xFF000000u;
      for (uint32_t ch = 0; ch < 3; ++ch)
        out |= (Channel(a, ch) * (100 - w) / 100 + Channel(b, ch) * w / 100) << (8 * ch);
      return out;
    };
    // Floats are mixed in double and narrowed once at the end: fog end at weight 30 is (30 x 800 +
    // 70 x 400) x 0.01 = 520.
    auto value = [w](float a, float b) { return (float)((w * (double)b + (100 - w) * (double)a) * 0.01); };
    for (uint32_t i = 0; i < 17; ++i)
      EXPECT_EQ(v.words[i], color(first.tracks[kTrack[i]][0].value, other.tracks[kTrack[i]][0].value)) << i;
    EXPECT_EQ(v.words[19], color(first.tracks[8][0].value, other.tracks[8][0].value));
    EXPECT_FLOAT_EQ(v.Float(DNW_FOGEND), value(400.0f, 800.0f));
    EXPECT_FLOAT_EQ(v.Float(DNW_FOGSCALAR), value(4.0f, 8.0f));
    EXPECT_FLOAT_EQ(v.Float(DNW_CLOUDDENSITY), value(40.0f, 80.0f));
    EXPECT_FLOAT_EQ(v.Float(DNW_GLOW), 3.0f);   // always the first block's
    EXPECT_EQ(v.words[21], 0xDEADBEEFu);
  }
}

TEST_F(DayNightTest, TheFileReader) {
  TYGrowableArray<LightData> lights;
  LitFile f = LitFixture();
  // The writer's glow comes back as valueP, signed, which is what the -5 checks.
  f.lights[0].blocks[0].glow   = -5;
  f.lights[0].blocks[0].valueQ = 77;
  f.lights[0].blocks[0].sky    = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  ASSERT_TRUE(Read(LitWrite(f), lights));
  ASSERT_EQ(lights.Count(), 2u);
  const LightBlock& b = lights[0].blocks[0];
  EXPECT_EQ(b.tracks[0].Count(), 3u);
  EXPECT_EQ(b.tracks[1].Count(), 2u);
  EXPECT_EQ(b.tracks[0][2].time, 2160);
  EXPECT_EQ(b.valueP, -5);
  EXPECT_EQ(b.valueQ, 77);
  // Fog entries have no times of their own: there must be one for each key of track 7, and
  // likewise one sky entry for each key of track 9.
  ASSERT_EQ(b.fog.Count(), b.tracks[7].Count());
  EXPECT_FLOAT_EQ(b.fog[1].end, 36.0f * 300.0f);   // as stored: the reader does not convert
  EXPECT_FLOAT_EQ(b.fog[1].startScalar, 0.75f);
  ASSERT_EQ(b.sky.Count(), b.tracks[9].Count());
  EXPECT_FLOAT_EQ(b.sky[1].values[0], 5.0f);
  EXPECT_FLOAT_EQ(b.sky[1].values[3], 8.0f);
  // Compared as raw bytes: element 6 of the written header lies at offset 24, four bytes to an
  // element.
  EXPECT_EQ(memcmp(lights[1].header + 24, &f.lights[1].header[6], 4), 0);
  // Track 21 reads sky value 1 on track 9's times.
  float cloud = 0;
  DayNightGetTrackValue(0, 21, b, nullptr, &cloud);
  EXPECT_FLOAT_EQ(cloud, 2.0f);

  LitFile empty;
  // No lights is a valid file. The array still holds the two of the read before, so the count also
  // shows that reading replaces them.
  ASSERT_TRUE(Read(LitWrite(empty), lights));
  EXPECT_EQ(lights.Count(), 0u);

  // Keys past 32 are left out; key times are kept within the day.
  LitFile forty = LitFixture();
  forty.lights[0].blocks[1].curves[4].clear();
  for (int32_t k = 0; k < 40; ++k)
    forty.lights[0].blocks[1].curves[4].push_back({k * 10, (uint32_t)k});
  forty.lights[0].blocks[1].countOverride[4] = 40;
  forty.lights[0].blocks[2].curves[5] = {{0x7FFFFFFF, 1}, {-3, 2}};
  ASSERT_TRUE(Read(LitWrite(forty), lights));
  EXPECT_EQ(lights[0].blocks[1].tracks[4].Count(), 32u);
  // The first 32 keys are the ones kept, in their order.
  EXPECT_EQ(lights[0].blocks[1].tracks[4][31].value, 31u);
  // Times are clamped and not wrapped: -3 becomes 0, where a wrap would give 2877. The keys are
  // not sorted either, so 2879 stays ahead of 0.
  EXPECT_EQ(lights[0].blocks[2].tracks[5][0].time, 2879);
  EXPECT_EQ(lights[0].blocks[2].tracks[5][1].time, 0);
}

TEST_F(DayNightTest, TheFileReaderRefusesWithoutAllocating) {
  // Each row spoils one thing in this file, which must itself be readable for the refusals to mean
  // anything.
  std::vector<uint8_t> good = LitWrite(LitFixture());
  LitFile wrongVersion = LitFixture();
  wrongVersion.version = 0x80000003u;
  LitFile negative = LitFixture();
  negative.countOverride = 0xFFFFFFFFu;
  LitFile huge = LitFixture();
  huge.countOverride = 0x7FFFFFFF;
  struct Row {
    const char*          what;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 7)},
      {"short light header", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 64 + 10)},
      {"short block", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"version", LitWrite(wrongVersion)},
      {"count -1", LitWrite(negative)},
      {"count 0x7FFFFFFF", LitWrite(huge)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TYGrowableArray<LightData> lights;
    // Fills the array first, so the count of 0 below shows that a refusal empties it.
    ASSERT_TRUE(Read(good, lights));
    uint64_t before = 0, after = 0, frees = 0;
    // The span measured is all of Read, including the writing of the file through Put, so the
    // bound below is a small number and not zero.
    YMemGetCallCounts(&before, &frees);
    EXPECT_FALSE(Read(r.bytes, lights));
    YMemGetCallCounts(&after, &frees);
    EXPECT_EQ(lights.Count(), 0u);
    // Picks the two count rows by the first letter of their names; a new row whose name starts
    // with c falls under the allocation bound too.
    if (r.what[0] == 'c') {
      EXPECT_LT(after - before, 16u);   // refused before the lights are sized
    }
  }
  TYGrowableArray<LightData> lights;
  EXPECT_FALSE(DayNightReadLightFile("World\\missing.lit", lights));
  EXPECT_FALSE(DayNightReadLightFile(nullptr, lights));
}

TEST_F(DayNightTest, TheFileIsConvertedFromInchesAndSwappedAxes) {
  Init(LitFixture());
  const TYGrowableArray<LightData>& l = DayNightLights();
  ASSERT_EQ(l.Count(), 2u);
  EXPECT_NEAR(l[1].position.x, 1000.0f, 0.01f);
  EXPECT_NEAR(l[1].position.y, 2000.0f, 0.01f);
  EXPECT_NEAR(l[1].position.z, 30.0f, 0.01f);
  EXPECT_FLOAT_EQ(l[1].innerRadius, 10.0f);
  EXPECT_FLOAT_EQ(l[1].outerRadius, 20.0f);
  // Fog ends are lengths and are divided by 36, as 10800 to 300. The two checks take different
  // lights and blocks, so a conversion that stopped at the first would fail.
  EXPECT_FLOAT_EQ(l[0].blocks[3].fog[0].end, 500.0f);
  EXPECT_FLOAT_EQ(l[1].blocks[0].fog[1].end, 300.0f);
}

TEST_F(DayNightTest, ABadFileLightsTheWorldWhite) {
  std::vector<uint8_t> good = LitWrite(LitFixture());
  LitFile wrongVersion = LitFixture();
  wrongVersion.version = 0x80000003u;
  LitFile huge = LitFixture();
  huge.countOverride = 0xFFFFFFFFu;
  LitFile forty = LitFixture();
  // Too many keys is no reason to refuse: this file loads and the track keeps 32.
  forty.lights[0].blocks[0].countOverride[4] = 40;
  struct Row {
    const char*          what;
    std::vector<uint8_t> bytes;
    bool                 loads;
  } rows[] = {
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 7), false},
      {"short blocks", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
      {"version", LitWrite(wrongVersion), false},
      {"huge count", LitWrite(huge), false},
      {"40 keys", LitWrite(forty), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Initializes again without a shutdown between the rows, so each load must replace the state
    // of the one before.
    InitBytes(row.bytes);
    ASSERT_EQ(DayNightLights().Count(), row.loads ? 2u : 0u);
    const DayNightInfo* info = At(C3Vector(0, 0, 0), 0.5f);
    if (row.loads) {
      EXPECT_EQ(DayNightLights()[0].blocks[0].tracks[4].Count(), 32u);
      continue;
    }
    for (uint32_t w = 0; w < 17; ++w)
      EXPECT_EQ(info->light.words[w], 0xFFFFFFFFu) << w;
    // The bits of the float 1e10, a fog end so far out that no distance in the world reaches it.
    EXPECT_EQ(info->light.words[DNW_FOGEND], 0x501502F9u);
    EXPECT_FLOAT_EQ(info->fog.end, 1e10f);
    EXPECT_FLOAT_EQ(info->light.Float(DNW_FOGSCALAR), 0.5f);
    EXPECT_FLOAT_EQ(info->light.Float(DNW_GLOW), 1.0f);
  }
  // The last row left two lights loaded, so the count of 0 shows that a failed load drops them.
  DayNightInitialize("World\\missing.lit");
  EXPECT_EQ(DayNightLights().Count(), 0u);
  EXPECT_EQ(At(C3Vector(0, 0, 0), 0.5f)->diffuse.Packed(), 0xFFFFFFFFu);
}

TEST_F(DayNightTest, WeatherMixesTheFoulBlockAndPlacedLightsBlendByDistance) {
  Init(LitFixture());
  const TYGrowableArray<LightData>& l = DayNightLights();
  const float t = 0.3f;
  // Well outside the 20 units of the placed light at about (1000, 2000, 30), so only the global
  // light counts here.
  const C3Vector far(0, 0, 0);
  // Weather 0.5: half of block 1 in the global light.
  DayNightLightValues global = Block(l[0].blocks[0], nullptr, 0, t), foul = Block(l[0].blocks[1], nullptr, 0, t);
  CImVector g = global.Color(0), f = foul.Color(0);
  CImVector mixed = At(far, t, 0.5f)->light.Color(0);
  EXPECT_EQ(mixed.b, (uint8_t)(g.b * 50 / 100 + f.b * 50 / 100));
  // Guards the check above, which would also pass without any mixing if the two blocks had the
  // same blue.
  EXPECT_NE(mixed.b, g.b);
  EXPECT_FLOAT_EQ(At(far, t, 0.5f)->light.Float(DNW_FOGEND),
                  (float)(global.Float(DNW_FOGEND) * 50 * 0.01 + foul.Float(DNW_FOGEND) * 50 * 0.01));
  // Placed lights take their clear block only, whatever the weather.
  DayNightLightValues own = Block(l[1].blocks[0], nullptr, 0, t);
  struct Row {
    float distance;
    float weight;
  } rows[] = {{0.0f, 1.0f}, {10.0f, 1.0f}, {15.0f, 0.5f}, {20.0f, 0.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    // A copy, because the next At writes over the same info.
    DayNightLightValues base = At(far, t, 0.5f)->light;
    C3Vector            camera = l[1].position + C3Vector(row.distance, 0, 0);
    const DayNightInfo* info   = At(camera, t, 0.5f);
    // Measured again from the stored position, which is only near its round value after the
    // conversion. The table's weight is then checked with a tolerance.
    float               d      = (l[1].position - camera).Mag();
    // Full inside the inner radius 10, none from the outer radius 20, linear between: at 15 it is
    // 1 - 5 / 10 = 0.5.
    float               weight = d <= 10.0f ? 1.0f : d >= 20.0f ? 0.0f : 1.0f - (d - 10.0f) / 10.0f;
    EXPECT_NEAR(weight, row.weight, 1e-4f);
    for (uint32_t w : {0u, 7u}) {
      CImVector a = base.Color(w), b = own.Color(w), got = info->light.Color(w);
      // One float step, floored once, unlike the weather mix with its two truncated shares. From
      // 100 to 201 at 0.5 gives 150.
      EXPECT_EQ(got.r, (uint8_t)std::floor(a.r + ((float)b.r - a.r) * weight)) << w;
      EXPECT_EQ(got.g, (uint8_t)std::floor(a.g + ((float)b.g - a.g) * weight)) << w;
    }
  }
}

TEST_F(DayNightTest, LiquidsChooseTheirBlocksPresetsAndTheOceanScaling) {
  LitFile f = LitFixture();
  // Under water the fog colour is a bright grey at every time.
  f.lights[0].blocks[2].curves[7] = {{0, 0xFFC8C8C8u}};
  Init(f);
  // This liquid has fixed colours and distances of its own; the grey set above must not show
  // through.
  g_worldScene.cameraLiquid = 2;
  const DayNightInfo* info = At(C3Vector(0, 0, 0), 0.5f);
  EXPECT_EQ(info->diffuse.Packed(), 0xFFFF5500u);
  EXPECT_EQ(info->fog.color.Packed(), 0xFFC83400u);
  EXPECT_FLOAT_EQ(info->fog.end, 27.0f);
  // The start can be negative, here -2 times the end, so it must not be taken to lie between 0 and
  // the end.
  EXPECT_FLOAT_EQ(info->fog.start, -54.0f);
  g_worldScene.cameraLiquid = 3;
  EXPECT_EQ(At(C3Vector(0, 0, 0), 0.5f)->diffuse.Packed(), 0xFF4E9314u);
  // Ocean: the fog's value halves from 30 below the surface and doubles (saturating) at 60 above.
  g_worldScene.cameraLiquid = 1;
  struct Row {
    float    z;
    uint32_t fog;
  } rows[] = {{-30.0f, 0xFF646464u}, {-90.0f, 0xFF646464u}, {0.0f, 0xFFC8C8C8u}, {60.0f, 0xFFFFFFFFu}};
  // 0xC8 is 200: halved it is 100 or 0x64, and going from 30 to 90 below darkens it no further.
  // Doubled it is 400, held at 255.
  for (const Row& row : rows)
    EXPECT_EQ(At(C3Vector(0, 0, row.z), 0.5f)->fog.color.Packed(), row.fog) << row.z;
  // Plain water keeps the colour.
  g_worldScene.cameraLiquid = 0;
  EXPECT_EQ(At(C3Vector(0, 0, -90), 0.5f)->fog.color.Packed(), 0xFFC8C8C8u);
}

TEST_F(DayNightTest, DerivedColoursRoundAndSaturate) {
  LitFile f = LitFixture();
  f.lights[0].blocks[0].curves[0] = {{0, 0xFFFFFFFFu}};   // diffuse
  f.lights[0].blocks[0].curves[1] = {{0, 0xFF01F0FFu}};   // ambient
  f.lights[0].blocks[0].curves[8] = {{0, 0xFF7F0000u}};   // the shadow's alpha in red
  Init(f);
  const DayNightInfo* info = At(C3Vector(0, 0, 0), 0.5f);
  // (x x 85 + 255) / 256: 1 -> 1, 240 -> 80, 255 -> 85.
  EXPECT_EQ(info->shadowColor.Packed(), 0x7F015055u);
  // mix(ambient, diffuse) + 16: 1 + 127 + 16, 240 + 7 + 16, 255 + 16 saturating; the other way
  // the steps truncate toward zero: 255 - 127, 255 - 7.
  EXPECT_EQ(info->ambientDiffuseMix.Packed(), 0xFF90FFFFu);
  // Here 16 is not added: 255 - 127 = 128 or 0x80, 255 - 7 = 248 or 0xF8, and blue stays 255.
  EXPECT_EQ(info->diffuseAmbientMix.Packed(), 0xFF80F8FFu);
  EXPECT_FLOAT_EQ(info->ambientFloat[3], 1.0f);
  // Value x 1.25 saturates blue; saturation x 0.33 lifts red.
  EXPECT_GT(info->ambientFloat[0], 0.5f);
  // Readers of the named colours get the diffuse and ambient.
  EXPECT_EQ(info->windowDiffuse, info->diffuse);
  EXPECT_EQ(info->windowAmbient, info->ambient);
  // Entities settle outdoors on the ambient that they start from and aim at after a move.
  EXPECT_EQ(info->entityColor, info->ambient);
}

TEST_F(DayNightTest, FogCapsAtTheFarClipAndBlendsTheMapObjectFog) {
  Init(LitFixture());
  // Set before At, which leaves it alone and runs the update that applies the cap.
  DayNightGetInfo()->farClip = 200.0f;
  const DayNightInfo* info  = At(C3Vector(0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(info->fog.end, 200.0f);   // 500 capped
  // The start is a fraction of the capped end: 0.25 x 200 = 50, not 0.25 x 500 = 125.
  EXPECT_FLOAT_EQ(info->fog.start, 0.25f * 200.0f);
  EXPECT_EQ(info->inMapObjFog, 0u);
  // The camera in a room whose base fog ends at 100 with a separate fog half way out: strength 0.5.
  QmoFile f         = QmoBuilding();
  f.fogs[0].fog[0]  = SMOFogSetting{100.0f, 0.75f, 0xFF0000FFu};
  f.fogs[1].flags   = 1;
  f.fogs[1].innerRadius = 0.0f;
  f.fogs[1].outerRadius = 8.0f;
  CMapObj* m = Load(QmoWrite(f).bytes);
  // Returns before anything is put into the scene, so a failed load leaves no pointers behind.
  ASSERT_NE(m, nullptr);
  CMapObjDef*      def   = MapMemAllocMapObjDef();
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  def->mapObj       = m;
  group->groupIndex = 1;
  // The three scene pointers describe one place and are set together: the placement, its building
  // and the group the camera is in.
  g_worldScene.camMapObjDef   = def;
  g_worldScene.camMapObj      = m;
  g_worldScene.camMapObjGroup = group;
  info = At(C3Vector(0, 0, 0), 0.0f);
  // Cleared before the placement and group are freed, as the scene is global and would keep
  // dangling pointers. info stays readable, since it belongs to the day-night state.
  g_worldScene.camMapObjDef   = nullptr;
  g_worldScene.camMapObj      = nullptr;
  g_worldScene.camMapObjGroup = nullptr;
  MapMemFreeMapObjDefGroup(group);
  MapMemFreeMapObjDef(def);
  EXPECT_EQ(info->inMapObjFog, 1u);
  // Half way between the capped 200 outside and the room's 100. The start fraction is mixed as
  // well, from 0.25 and 0.75 to 0.5, which gives a start of 75.
  EXPECT_FLOAT_EQ(info->finalFog.end, 150.0f);
  EXPECT_FLOAT_EQ(info->finalFog.start, 0.5f * 150.0f);
  // The blend goes to finalFog alone; the outdoor fog keeps its own end.
  EXPECT_EQ(info->fog.end, 200.0f);
}

TEST_F(DayNightTest, OverlayDirectionFactorsAndAzimuth) {
  Init(LitFixture());
  // The death test runs its statement in a child process, so the refused call changes nothing
  // here.
  EXPECT_DEATH(DayNightSetOverlay(CImVector(0xFF00FF00u), 1.5f), "amount >= 0.0f && amount <= 1.0f");
  DayNightSetOverlay(CImVector(0xFF00FF00u), 1.0f);
  DayNightInfo* info = At(C3Vector(0, 0, 0), 0.25f);
  EXPECT_EQ(info->overlayAmount, 255);
  EXPECT_EQ(info->fog.color.Packed() & 0x00FFFFFFu, 0x0000FF00u);
  // The overlay is kept from one update to the next, so it has to be taken off before the other
  // values are checked.
  DayNightSetOverlay(CImVector(0), 0.0f);
  info = At(C3Vector(0, 0, 0), 0.25f);
  // The angle is 110 degrees from straight up, so z is negative and the light points downwards.
  EXPECT_NEAR(std::acos(info->lightDirection.z), 1.919862f, 1e-5f);
  // The stored factor and the function below give opposite answers at this time, 1 and 0, so one
  // cannot stand in for the other.
  EXPECT_FLOAT_EQ(info->nightFactor, 1.0f);
  EXPECT_FLOAT_EQ(DayNightGetNightFactor(0.25f), 0.0f);
  // Works out as 0.25 + 0.4 x 0.75 = 0.55.
  EXPECT_FLOAT_EQ(info->dayFactor, 0.25f + (0.25f - 0.0833333f) / (0.5f - 0.0833333f) * 0.75f);
  info->cameraForward = C3Vector(0, -1, 0);
  // Updates directly, because At would turn the camera back to +x.
  DayNightUpdate();
  // Three quarters of a turn: the azimuth of -y is given as a positive angle and not as -90
  // degrees.
  EXPECT_NEAR(info->cameraAzimuth, 4.712389f, 1e-5f);
  // x and y are both 0 here and give no heading, so z takes the place of y, and -1 leads to the
  // same three quarters of a turn.
  info->cameraForward = C3Vector(0, 0, -1);   // straight down: from z and x
  DayNightUpdate();
  EXPECT_NEAR(info->cameraAzimuth, 4.712389f, 1e-5f);
}
