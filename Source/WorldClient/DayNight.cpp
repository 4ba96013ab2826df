// Day and night: the light file, curve evaluation, the placed-light blend and the derived colours
// and fog of DayNightInfo.
#include "WorldClient/DayNight.h"

#include "Quillan/CImVector.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapObjFile.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

DayNightInfo               s_info;
TYGrowableArray<LightData> s_lights;
bool                       s_frozen;

constexpr float kTwoPi = 6.28318530718f;

// ---- file reading ------------------------------------------------------------------------------
uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
float    GetF(const uint8_t* p) {
  uint32_t u = Get32(p);
  float    f;
  memcpy(&f, &u, 4);
  return f;
}

// ---- colour arithmetic -----------------------------------------------------------------------------
uint8_t Sat(int32_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

CImVector Lerp(CImVector a, CImVector b, float f) {
  auto ch = [f](uint8_t x, uint8_t y) { return Sat((int32_t)std::floor((float)x + ((float)y - (float)x) * f)); };
  return CImVector(0xFF, ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b));
}

CImVector Mix(CImVector a, CImVector b) {
  auto ch = [](uint8_t x, uint8_t y) { return (uint8_t)((int32_t)x + ((int32_t)y - (int32_t)x) * 128 / 256); };
  return CImVector(0xFF, ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b));
}

// The HSV value (and saturation) scaled, each channel saturating at 255.
CImVector ScaleHsv(CImVector c, float saturation, float value, uint8_t alpha) {
  C3Vector hsv;
  NQuillan::RGBtoHSV(C3Vector(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f), hsv);
  hsv.y *= saturation;
  hsv.z *= value;
  C3Vector rgb;
  NQuillan::HSVtoRGB(hsv, rgb);
  auto ch = [](float v) { return Sat((int32_t)std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
  return CImVector(alpha, ch(rgb.x), ch(rgb.y), ch(rgb.z));
}

bool IsFloatWord(uint32_t w) { return w == DNW_FOGEND || w == DNW_FOGSCALAR || w == DNW_GLOW || w == DNW_CLOUDDENSITY; }
bool IsColorWord(uint32_t w) { return w <= 16 || w == DNW_SHADOW; }

// Curve n of a block lands in this word.
constexpr uint32_t kCurveWord[LIGHT_CURVES] = {0, 1, 2, 3, 4, 5, 6, 7, 19, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// ---- the light of the camera's place ----------------------------------------------------------------
int32_t HalfMinute(float timeOfDay) {
  int32_t t = (int32_t)std::floor((double)timeOfDay * LIGHT_HALF_MINUTES);
  return t < 0 ? 0 : t > 2879 ? 2879 : t;
}

void White(DayNightLightValues* v) {
  for (uint32_t& w : v->words)
    w = 0xFFFFFFFFu;
  v->SetFloat(DNW_FOGEND, 1e10f);
  v->SetFloat(DNW_FOGSCALAR, 0.5f);
  // Not numbers as all ones: the glow and the cloud density get values their readers can use.
  v->SetFloat(DNW_GLOW, 1.0f);
  v->SetFloat(DNW_CLOUDDENSITY, 0.6f);
}

void BlendToward(DayNightLightValues* cur, const DayNightLightValues& to, float w) {
  for (uint32_t i = 0; i < DAYNIGHT_WORDS; ++i) {
    if (IsColorWord(i))
      cur->SetColor(i, Lerp(cur->Color(i), to.Color(i), w));
    else if (IsFloatWord(i))
      cur->SetFloat(i, cur->Float(i) + (to.Float(i) - cur->Float(i)) * w);
  }
}

void BlendPlacedLights(uint32_t firstBlock, int32_t t, DayNightLightValues* cur) {
  struct Near {
    float    d;
    uint32_t index;
  };
  TYGrowableArray<Near> found;
  for (uint32_t i = 1; i < s_lights.Count(); ++i) {
    const LightData& l = s_lights[i];
    float            d = (l.position - s_info.cameraPos).Mag();
    if (l.outerRadius > d)
      *found.New() = {d, i};
  }
  // Farthest first, so the nearest is blended last and dominates.
  std::stable_sort(found.Data(), found.Data() + found.Count(), [](const Near& a, const Near& b) { return a.d > b.d; });
  for (uint32_t k = 0; k < found.Count(); ++k) {
    const LightData&    l = s_lights[found[k].index];
    DayNightLightValues v{};
    DayNightEvaluateLight(t, &v, l.blocks[firstBlock], nullptr, 0);
    float span = l.outerRadius - l.innerRadius;
    float w    = found[k].d <= l.innerRadius || span <= 0.0f ? 1.0f : 1.0f - (found[k].d - l.innerRadius) / span;
    BlendToward(cur, v, w);
  }
}

void EvaluateLight(uint32_t liquid) {
  DayNightLightValues& light = s_info.light;
  if (liquid == 2) {
    light = s_info.magmaPreset;
    return;
  }
  if (liquid == 3) {
    light = s_info.slimePreset;
    return;
  }
  if (!s_lights.Count()) {
    White(&light);
    return;
  }
  int32_t  t     = HalfMinute(s_info.timeOfDay);
  uint32_t first = liquid == 0 || liquid == 1 ? 2 : 0;
  float    wthr  = std::fmin(std::fmax(s_info.weather, 0.0f), 1.0f);
  light = DayNightLightValues{};
  DayNightEvaluateLight(t, &light, s_lights[0].blocks[first], &s_lights[0].blocks[first + 1], (int32_t)(wthr * 100.0f));
  BlendPlacedLights(first, t, &light);
}

void DeriveColors() {
  const DayNightLightValues& l = s_info.light;
  s_info.diffuse               = l.Color(DNW_DIFFUSE);
  s_info.ambient               = l.Color(DNW_AMBIENT);
  s_info.diffuseAmbientMix     = Mix(s_info.diffuse, s_info.ambient);
  CImVector m                  = Mix(s_info.ambient, s_info.diffuse);
  s_info.ambientDiffuseMix     = CImVector(m.a, Sat(m.r + 16), Sat(m.g + 16), Sat(m.b + 16));
  auto shadow = [](uint8_t x) { return (uint8_t)(((uint32_t)x * 85 + 255) / 256); };
  CImVector a = s_info.ambient;
  s_info.shadowColor = CImVector(l.Color(DNW_SHADOW).r, shadow(a.r), shadow(a.g), shadow(a.b));
  C3Vector hsv, rgb;
  NQuillan::RGBtoHSV(C3Vector(a.r / 255.0f, a.g / 255.0f, a.b / 255.0f), hsv);
  hsv.y *= 0.33f;
  hsv.z *= 1.25f;
  NQuillan::HSVtoRGB(hsv, rgb);
  s_info.ambientFloat[0] = rgb.x;
  s_info.ambientFloat[1] = rgb.y;
  s_info.ambientFloat[2] = rgb.z;
  s_info.ambientFloat[3] = 1.0f;
}

void ComputeFog(uint32_t liquid) {
  const DayNightLightValues& l = s_info.light;
  float far = s_info.farClip > 0.0f ? s_info.farClip : 3.4e38f;
  s_info.fog.color = l.Color(DNW_FOGCOLOR);
  s_info.fog.end   = std::fmin(l.Float(DNW_FOGEND), far);
  s_info.fog.start = l.Float(DNW_FOGSCALAR) * s_info.fog.end;
  s_info.finalFog  = s_info.fog;
  SMOFogSetting fogs[2];
  float         k = 0.0f;
  s_info.inMapObjFog = 0;
  if (liquid == 2 || liquid == 3 || !CWorld::QueryFog(nullptr, s_info.cameraPos, fogs, &k))
    return;
  s_info.inMapObjFog      = 1;
  const SMOFogSetting& r  = fogs[liquid == 0 || liquid == 1 ? 1 : 0];
  float                sc = l.Float(DNW_FOGSCALAR);
  s_info.finalFog.end     = s_info.fog.end + (std::fmin(r.end, far) - s_info.fog.end) * k;
  s_info.finalFog.start   = (sc + (r.startScalar - sc) * k) * s_info.finalFog.end;
  s_info.finalFog.color   = Lerp(s_info.fog.color, CImVector(r.color), k * 255.0f / 256.0f);
  s_info.finalFog.color.a = s_info.fog.color.a;
}

void ScaleOcean() {
  float q = 1.0f + std::fmax(s_info.cameraPos.z, -30.0f) / 30.0f;
  float v = (q + 1.0f) * 0.5f;
  s_info.fog.color      = ScaleHsv(s_info.fog.color, 1.0f, v, s_info.fog.color.a);
  s_info.finalFog.color = ScaleHsv(s_info.finalFog.color, 1.0f, v, s_info.finalFog.color.a);
  s_info.ambient        = ScaleHsv(s_info.ambient, 1.0f, v, s_info.ambient.a);
  s_info.diffuse        = ScaleHsv(s_info.diffuse, 1.0f, 0.75f + 0.25f * q, s_info.diffuse.a);
}

CImVector Overlay(CImVector c) {
  uint32_t a = s_info.overlayAmount;
  if (!a)
    return c;
  CImVector o = s_info.overlayColor;
  if (a == 255)
    return CImVector(c.a, o.r, o.g, o.b);
  auto ch = [a](uint8_t x, uint8_t y) { return (uint8_t)((int32_t)x + ((int32_t)y - (int32_t)x) * (int32_t)a / 256); };
  return CImVector(c.a, ch(c.r, o.r), ch(c.g, o.g), ch(c.b, o.b));
}

void ComputeLightDirection() {
  static const float theta[][2] = {{0.0f, 2.216568f}, {0.25f, 1.919862f}, {0.5f, 2.216568f}, {0.75f, 1.919862f}};
  static const float phi[][2]   = {{0.0f, 3.926991f}, {0.25f, 3.926991f}, {0.5f, 3.926991f}, {0.75f, 3.926991f}};
  float th = DayNightCurve(theta, 4, s_info.timeOfDay), ph = DayNightCurve(phi, 4, s_info.timeOfDay);
  s_info.lightDirection = C3Vector(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
}

void ComputeAzimuth() {
  const C3Vector& f = s_info.cameraForward;
  float a = f.x * f.x + f.y * f.y <= 0.0001f ? std::atan2(f.z, f.x) : std::atan2(f.y, f.x);
  s_info.cameraAzimuth = a < 0.0f ? a + kTwoPi : a;
}

void PublishReaders() {
  s_info.windowDiffuse    = s_info.diffuse;
  s_info.windowAmbient    = s_info.ambient;
  s_info.liquidLightColor = s_info.diffuse;
  s_info.entityColor      = s_info.ambient;   // an entity's ambient, as new entities and Place take it
  for (uint32_t i = 0; i < 4; ++i)
    s_info.liquidColors[i / 2][i % 2] = s_info.light.Color(13 + i);
}

void RunUpdate(bool force) {
  ComputeAzimuth();
  if (s_frozen)
    return;
  uint32_t liquid = CWorld::GetCameraLiquid() & 0x0F;
  EvaluateLight(liquid);
  DeriveColors();
  ComputeFog(liquid);
  ComputeLightDirection();
  if (liquid == 1)
    ScaleOcean();
  s_info.fog.color      = Overlay(s_info.fog.color);
  s_info.finalFog.color = Overlay(s_info.finalFog.color);
  s_info.diffuse        = Overlay(s_info.diffuse);
  s_info.ambient        = Overlay(s_info.ambient);
  s_info.celestialScale = (s_info.nearValue + 10.0f) * 0.1f;
  s_info.nightFactor    = DayNightGetNightFactor(0.0f);
  s_info.dayFactor      = DayNightGetDayFactor();
  PublishReaders();
  SkyUpdate(force);
}

// The file's placement is in inches on swapped axes: header words 3-5 (a, b, c) become
// (centre - c, centre - a, b) / 36, words 6 and 7 the radii; every fog end is in inches too.
void ConvertLights(float centre) {
  for (uint32_t i = 0; i < s_lights.Count(); ++i) {
    LightData& l = s_lights[i];
    for (LightBlock& b : l.blocks)
      for (uint32_t k = 0; k < b.fog.Count(); ++k)
        b.fog[k].end /= LIGHT_INCHES;
    if (!i)
      continue;
    const uint8_t* h = l.header;
    float a = GetF(h + 12), b = GetF(h + 16), c = GetF(h + 20);
    l.position    = C3Vector(centre - c / LIGHT_INCHES, centre - a / LIGHT_INCHES, b / LIGHT_INCHES);
    l.innerRadius = GetF(h + 24) / LIGHT_INCHES;
    l.outerRadius = GetF(h + 28) / LIGHT_INCHES;
  }
}

void FillPreset(DayNightLightValues* v, uint32_t diffuse, uint32_t ambient, uint32_t fog, float end, float scalar) {
  *v                   = DayNightLightValues{};
  v->words[DNW_DIFFUSE] = diffuse;
  v->words[DNW_AMBIENT] = ambient;
  v->words[DNW_FOGCOLOR] = fog;
  v->SetFloat(DNW_FOGEND, end);
  v->SetFloat(DNW_FOGSCALAR, scalar);
  v->words[DNW_SHADOW] = 0xFF808080u;
}

}  // namespace

// ---- values -----------------------------------------------------------------------------------------
float DayNightLightValues::Float(uint32_t w) const {
  float f;
  memcpy(&f, &words[w], 4);
  return f;
}

void DayNightLightValues::SetFloat(uint32_t w, float f) { memcpy(&words[w], &f, 4); }

// ---- the light file ---------------------------------------------------------------------------------
namespace {
constexpr uint64_t kLightBytes = LIGHT_HEADER_BYTES + (uint64_t)LIGHT_BLOCKS * LIGHT_BLOCK_BYTES;

bool ReadExactly(FILE2REC* file, void* buffer, uint32_t bytes) {
  uint32_t got = 0;
  return YFileReadFile(file, buffer, bytes, &got, nullptr) && got == bytes;
}

int32_t ClampKeyTime(int32_t t) { return t < 0 ? 0 : t >= (int32_t)LIGHT_HALF_MINUTES ? (int32_t)LIGHT_HALF_MINUTES - 1 : t; }

// The block's layout: key counts at 0, track t's 32 key slots at 72 + 256 t, fog values A and B
// at 4680 and 4808 (one float per key of track 7), P at 4936, sky value c of key i at
// 4940 + 128 c + 4 i (track 9's keys), Q at 5452.
void DecodeParams(const uint8_t* p, LightBlock* b) {
  for (uint32_t t = 0; t < LIGHT_CURVES; ++t) {
    int32_t  n     = (int32_t)Get32(p + t * 4);
    uint32_t count = n < 0 ? 0 : n > (int32_t)LIGHT_MAX_KEYS ? LIGHT_MAX_KEYS : (uint32_t)n;
    b->tracks[t].SetCount(count);
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* m = p + 72 + t * 256 + k * 8;
      b->tracks[t][k]  = LightMarker{ClampKeyTime((int32_t)Get32(m)), Get32(m + 4)};
    }
    if (t == 7) {
      b->fog.SetCount(count);
      for (uint32_t k = 0; k < count; ++k)
        b->fog[k] = LightDataFog{GetF(p + 4680 + k * 4), GetF(p + 4808 + k * 4)};
    } else if (t == 9) {
      b->sky.SetCount(count);
      for (uint32_t k = 0; k < count; ++k)
        for (uint32_t c = 0; c < 4; ++c)
          b->sky[k].values[c] = GetF(p + 4940 + 128 * c + 4 * k);
    }
  }
  b->valueP = (int32_t)Get32(p + 4936);
  b->valueQ = (int32_t)Get32(p + 5452);
}

bool ReadLights(FILE2REC* file, TYGrowableArray<LightData>& lights) {
  uint32_t high = 0;
  uint64_t size = YFileGetFileSize(file, &high);
  size |= (uint64_t)high << 32;
  uint8_t head[8];
  if (!ReadExactly(file, head, sizeof head) || Get32(head) != LIGHTS_VERSION)
    return false;
  int32_t n = (int32_t)Get32(head + 4);
  // Checked before anything is allocated: a count the file cannot hold is refused.
  if (n < 0 || 8 + (uint64_t)n * kLightBytes > size)
    return false;
  lights.Clear();   // new records start with empty arrays
  lights.SetCount((uint32_t)n);
  for (int32_t i = 0; i < n; ++i)
    if (!ReadExactly(file, lights[i].header, LIGHT_HEADER_BYTES))
      return false;
  for (int32_t i = 0; i < n; ++i)
    for (LightBlock& b : lights[i].blocks)
      if (!DayNightReadLightParams(file, &b))
        return false;
  return true;
}
}  // namespace

bool DayNightReadLightParams(FILE2REC* file, LightBlock* block) {
  uint8_t buffer[LIGHT_BLOCK_BYTES];
  if (!file || !block || !ReadExactly(file, buffer, sizeof buffer))
    return false;
  DecodeParams(buffer, block);
  return true;
}

bool DayNightReadLightFile(const char* fileName, TYGrowableArray<LightData>& lights) {
  FILE2REC* file = nullptr;
  bool      ok   = fileName && YFileOpenFile(fileName, &file) && file && ReadLights(file, lights);
  if (file)
    YFileCloseFile(file);
  if (!ok || !lights.Count())
    lights.Clear();
  return ok;
}

const TYGrowableArray<LightData>& DayNightLights() { return s_lights; }

// ---- tracks ------------------------------------------------------------------------------------------
namespace {
// The keys' times come from the track itself (0..17), track 7 (18, 19) or track 9 (20..23).
const TYGrowableArray<LightMarker>* TrackKeys(uint32_t track, const LightBlock& block) {
  if (track < LIGHT_CURVES)
    return &block.tracks[track];
  if (track <= 19)
    return &block.tracks[7];
  return track <= 23 ? &block.tracks[9] : nullptr;
}

// The floats of a float track's keys: every stride-th float from base, count of them; a key
// past them reads 0.
struct FLOATKEYS {
  const float* base;
  uint32_t     stride;
  uint32_t     count;
  float        At(uint32_t i) const { return i < count ? base[(size_t)i * stride] : 0.0f; }
};

FLOATKEYS TrackFloats(uint32_t track, const LightBlock& block) {
  if (track <= 19) {
    const LightDataFog* f = block.fog.Data();
    return {f ? (track == 18 ? &f->end : &f->startScalar) : nullptr, 2, block.fog.Count()};
  }
  const LightDataSky* s = block.sky.Data();
  return {s ? &s->values[track - 20] : nullptr, 4, block.sky.Count()};
}

uint32_t LerpColor(uint32_t a, uint32_t b, int32_t d, int32_t l) {
  uint32_t out = 0xFF000000u;
  for (uint32_t ch = 0; ch < 24; ch += 8) {
    int32_t x = (int32_t)((a >> ch) & 0xFF), y = (int32_t)((b >> ch) & 0xFF);
    out |= (uint32_t)((x + (y - x) * d / l) & 0xFF) << ch;
  }
  return out;
}

// The last segment of the keys, in key order, that holds t: key i to key j, t at d of its length l.
// Key times lie in 0..2879 (the reader clamps them), so d and l stay small and l is at least 1.
// Walked in key order, a segment across midnight (or of one key) that holds t before its first key
// unrolls the day: t moves on by a day for the segments after it. Past that, t lies beyond every
// key, so no segment within the day holds it and every later segment across midnight does: the
// last segment across midnight is the answer. Without such a move the segments hold t as it is.
// Both cases come from per-segment bits, with no branch on the keys.
struct HELDSEGMENT {
  uint32_t i, j;
  int32_t  d, l;
};
// The plain walk: every segment in turn, t moved as each leaves it. For key times outside the day
// or more than 32 keys, which the bits below do not cover. Hand-built times outside the day can
// make a segment of no length.
bool LastHoldingSegmentWalk(const LightMarker* k, uint32_t n, int32_t t, HELDSEGMENT* s) {
  bool found = false;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = i + 1 == n ? 0 : i + 1;
    int32_t  a = k[i].time, b = k[j].time;
    if (b > a) {
      if (t < a || t > b)
        continue;
    } else {
      if (b < t && t < a)
        continue;
      b += (int32_t)LIGHT_HALF_MINUTES;
      if (t < a)
        t += (int32_t)LIGHT_HALF_MINUTES;
    }
    // A wrap from a key a whole day late has no length: it holds the first key's value.
    *s    = b != a ? HELDSEGMENT{i, j, t - a, b - a} : HELDSEGMENT{i, j, 0, 1};
    found = true;
  }
  return found;
}

inline bool LastHoldingSegment(const LightMarker* k, uint32_t n, int32_t t, HELDSEGMENT* s) {
  if (!n)
    return false;
  if (n > 32)
    return LastHoldingSegmentWalk(k, n, t, s);
  uint32_t holds = 0, wraps = 0, moves = 0, outside = 0, i = 0;
#if defined(__SSE2__)
  // Four segments at a time: keys i .. i+3 start them, keys i+1 .. i+4 end them.
  const __m128i tv = _mm_set1_epi32(t), low = _mm_set1_epi32(-1), high = _mm_set1_epi32((int32_t)LIGHT_HALF_MINUTES - 1);
  __m128i       out = _mm_setzero_si128(), mv = _mm_setzero_si128();
  // The last four when n is a multiple of four end at keys i+1 .. i+3 and key 0.
  for (; i + 4 <= n; i += 4) {
    const float* p  = reinterpret_cast<const float*>(k + i);
    __m128       tail = i + 4 < n ? _mm_loadu_ps(p + 6)
                                  : _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + i + 3)),
                                                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k))));
    __m128i      av = _mm_castps_si128(_mm_shuffle_ps(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i      bv = _mm_castps_si128(_mm_shuffle_ps(_mm_loadu_ps(p + 2), tail, _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i      before = _mm_cmpgt_epi32(av, tv);   // t < a
    __m128i      after  = _mm_cmpgt_epi32(tv, bv);   // t > b
    __m128i      plain  = _mm_cmpgt_epi32(bv, av);   // within the day
    __m128i      misses = _mm_or_si128(before, _mm_and_si128(plain, after));
    mv  = _mm_or_si128(mv, _mm_andnot_si128(_mm_or_si128(plain, after), before));
    out = _mm_or_si128(out, _mm_or_si128(_mm_cmpgt_epi32(av, high), _mm_cmpgt_epi32(low, av)));
    holds |= (~(uint32_t)_mm_movemask_ps(_mm_castsi128_ps(misses)) & 15u) << i;
    wraps |= (~(uint32_t)_mm_movemask_ps(_mm_castsi128_ps(plain)) & 15u) << i;
  }
  moves   = _mm_movemask_epi8(mv) != 0;
  outside = _mm_movemask_epi8(out) != 0;
#endif
  for (; i < n; ++i) {
    int32_t  a = k[i].time, b = k[i + 1 == n ? 0 : i + 1].time;
    uint32_t wrap = b <= a;
    outside |= (uint32_t)((uint32_t)a >= LIGHT_HALF_MINUTES);
    holds |= (wrap ? (uint32_t)(t >= a) : (uint32_t)(a <= t) & (uint32_t)(t <= b)) << i;
    wraps |= wrap << i;
    moves |= wrap & (uint32_t)(t <= b) & (uint32_t)(t < a);
  }
  if (outside)
    return LastHoldingSegmentWalk(k, n, t, s);
  uint32_t mask = moves ? wraps : holds;
  if (!mask)
    return false;
  i          = 31u - (uint32_t)__builtin_clz(mask);
  uint32_t j = i + 1 == n ? 0 : i + 1;
  int32_t  a = k[i].time, b = k[j].time, day = (int32_t)LIGHT_HALF_MINUTES;
  *s = {i, j, t + (moves ? day : 0) - a, b + (b <= a ? day : 0) - a};
  return true;
}
}  // namespace

void DayNightGetTrackValue(int32_t time, uint32_t track, const LightBlock& block, uint32_t* color, float* value) {
  const TYGrowableArray<LightMarker>* keys = TrackKeys(track, block);
  if (!keys || (track >= LIGHT_CURVES ? !value : !color))
    return;
  // Times outside the day would only make the products large: the day's ends stand for them.
  int32_t            t = time < 0 ? 0 : time >= (int32_t)LIGHT_HALF_MINUTES ? (int32_t)LIGHT_HALF_MINUTES - 1 : time;
  const LightMarker* k = keys->Data();
  if (track < LIGHT_CURVES) {
    HELDSEGMENT g;
    if (LastHoldingSegment(k, keys->Count(), t, &g))
      *color = LerpColor(k[g.i].value, k[g.j].value, g.d, g.l);
    return;
  }
  FLOATKEYS f = TrackFloats(track, block);
  HELDSEGMENT g;
  if (LastHoldingSegment(k, keys->Count(), t, &g)) {
    double vi = f.At(g.i), vj = f.At(g.j);
    *value    = (float)(vi + (vj - vi) * (double)g.d / (double)g.l);
  }
}

namespace {
// Track of each evaluated word 0..22 (-1: not a track's).
constexpr int32_t kWordTrack[23] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 8, -1, -1, 21};

void EvaluateTracks(int32_t t, const LightBlock& block, DayNightLightValues* v) {
  for (uint32_t w = 0; w < 23; ++w) {
    int32_t track = kWordTrack[w];
    if (track < 0)
      continue;
    if (track < (int32_t)LIGHT_CURVES) {
      DayNightGetTrackValue(t, (uint32_t)track, block, &v->words[w], nullptr);
    } else {
      float f = v->Float(w);
      DayNightGetTrackValue(t, (uint32_t)track, block, nullptr, &f);
      v->SetFloat(w, f);
    }
  }
}

uint32_t BlendColor(uint32_t a, uint32_t b, int32_t w) {
  uint32_t out = 0xFF000000u;
  for (uint32_t ch = 0; ch < 3; ++ch) {
    int32_t x = (int32_t)((a >> (8 * ch)) & 0xFF), y = (int32_t)((b >> (8 * ch)) & 0xFF);
    out |= (uint32_t)(x * (100 - w) / 100 + y * w / 100) << (8 * ch);
  }
  return out;
}
}  // namespace

void DayNightEvaluateLight(int32_t t, DayNightLightValues* values, const LightBlock& block, const LightBlock* other,
                           int32_t weight) {
  EvaluateTracks(t, block, values);
  int32_t w = weight < 0 ? 0 : weight > 100 ? 100 : weight;
  if (other && w > 0) {
    DayNightLightValues o = *values;
    EvaluateTracks(t, *other, &o);
    for (uint32_t i = 0; i < 23; ++i) {
      int32_t track = kWordTrack[i];
      if (track < 0)
        continue;
      if (track < (int32_t)LIGHT_CURVES)
        values->words[i] = BlendColor(values->words[i], o.words[i], w);
      else
        values->SetFloat(i, (float)(((double)w * o.Float(i) + (double)(100 - w) * values->Float(i)) * 0.01));
    }
  }
  values->SetFloat(DNW_GLOW, (float)block.valueP);
}

float DayNightCurve(const float (*keys)[2], uint32_t count, float t) {
  if (!count)
    return 0.0f;
  uint32_t next = 0;
  while (next < count && keys[next][0] < t)
    ++next;
  uint32_t prev = next == 0 || next == count ? count - 1 : next - 1;
  if (next == count)
    next = 0;
  float span = keys[next][0] - keys[prev][0], at = t - keys[prev][0];
  if (span < 0.0f)
    span += 1.0f;
  if (at < 0.0f)
    at += 1.0f;
  if (span <= 0.0f)
    return keys[prev][1];
  return keys[prev][1] + at / span * (keys[next][1] - keys[prev][1]);
}

// ---- the module --------------------------------------------------------------------------------------
void DayNightInitialize(const char* lightFileName) {
  DayNightReadLightFile(lightFileName, s_lights);
  ConvertLights(CMap::hasGlobalMapObj ? 0.0f : LIGHT_MAP_CENTRE);
  FillPreset(&s_info.magmaPreset, 0xFFFF5500u, 0xFF6F2000u, 0xFFC83400u, 27.0f, -2.0f);
  FillPreset(&s_info.slimePreset, 0xFF4E9314u, 0xFF006000u, 0xFF00FF00u, 50.0f, -1.0f);
  s_info.skyShown  = 1;
  s_info.skyLoaded = 1;
  SkyInitialize();
}

void DayNightShutdown() {
  SkyShutdown();
  s_info.skyLoaded = 0;
  s_lights.SetCount(0);
}

void DayNightUpdate()      { RunUpdate(false); }
void DayNightForceUpdate() { RunUpdate(true); }

CImVector DayNightApplyOverlay(CImVector color) { return Overlay(color); }

DayNightInfo* DayNightGetInfo() { return &s_info; }

void DayNightSetOverlay(CImVector color, float amount) {
  YASSERTTEXT(amount >= 0.0f && amount <= 1.0f, "amount >= 0.0f && amount <= 1.0f");
  amount               = std::fmin(std::fmax(amount, 0.0f), 1.0f);
  s_info.overlayColor  = color;
  s_info.overlayAmount = (uint8_t)(amount * 255.0f);
}

float DayNightGetNightFactor(float offset) {
  static const float keys[][2] = {{0.25f, 1.0f}, {0.2916667f, 0.0f}, {0.8541666f, 0.0f}, {0.8958333f, 1.0f}};
  float t = s_info.timeOfDay + offset;
  t -= std::floor(t);
  return DayNightCurve(keys, 4, t);
}

float DayNightGetDayFactor() {
  static const float keys[][2] = {{0.0833333f, 0.25f}, {0.5f, 1.0f}};
  return DayNightCurve(keys, 2, s_info.timeOfDay);
}

void DayNightSetFreeze(bool frozen) { s_frozen = frozen; }
