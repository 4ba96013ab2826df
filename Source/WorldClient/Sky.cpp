// The sky: dome colours, stars, sun and moons, glares, the cloud layer and its noise, the sky
// commands and the sky's drawing order.
#include "WorldClient/Sky.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapRender.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/World.h"
#include "YMem.h"
#include "gx/GxApi.h"
#include "gx/CGxTex.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Keeps one shared sky record, s_sky, in step with the day-night data and hands its parts to the
// terrain's drawing routines. SkyInitialize builds the fixed meshes, loads textures and makes the
// cloud arrays. SkyUpdate then places the sun and moons, colours the dome, fades the glares
// against the cloud density and, when its timer is due, regenerates a band of cloud rows. Sun and
// moon positions must be current before the glares and cloud lighting read them. Console commands
// change the same record, and the two render functions only read it.
constexpr float kPi    = 3.14159265359f;
constexpr float kTwoPi = 6.28318530718f;

SkyState s_sky;
CVar*    s_lodVar;

// ---- noise tables: one private generator with the C runtime's rule at seed 1 -------------------------
struct NoiseTables {
  float   random[256];
  float   weight[256];
  uint8_t perm[256];

  // The draw order matters: random takes the first 256 numbers and the shuffle of perm continues
  // the same sequence, so swapping the loops would change the whole cloud pattern. The first
  // number drawn is 41, giving random[0] = 1 - 82/32767, about 0.9975.
  NoiseTables() {
    uint32_t x    = 1;
    auto     rand = [&x]() { x = x * 214013u + 2531011u; return (int32_t)((x >> 16) & 0x7FFF); };
    for (uint32_t i = 0; i < 256; ++i)
      random[i] = 1.0f - 2.0f * (float)rand() / 32767.0f;
    // Half a cosine wave, rising from 0 through 0.5 at entry 128 to just under 1 at entry 255. Its
    // flat ends hide the lattice cell borders in the noise.
    for (uint32_t i = 0; i < 256; ++i)
      weight[i] = (1.0f - std::cos((float)i * kPi / 256.0f)) * 0.5f;
    for (uint32_t i = 0; i < 256; ++i)
      perm[i] = (uint8_t)i;
    // A shuffle from the top down, so perm remains a permutation of 0 to 255 with no value
    // repeated.
    for (uint32_t i = 255; i > 0; --i)
      std::swap(perm[i], perm[(uint32_t)rand() % (i + 1)]);
  }
};
const NoiseTables s_noise;

// The uint8_t casts wrap each sum, so the lattice repeats every 256 cells on each axis and
// negative coordinates still index inside the tables.
inline float Lattice(int32_t x, int32_t y, int32_t z) {
  const uint8_t* P = s_noise.perm;
  return s_noise.random[P[(uint8_t)(x + P[(uint8_t)(y + P[(uint8_t)z])])]];
}

inline float Mix(float a, float b, float w) { return a + (b - a) * w; }

// The cap at 255 is needed because x - floor(x) can round up to exactly 1.0 for a tiny negative x,
// which would index entry 256.
inline float Weight(float frac) { return s_noise.weight[std::min((int32_t)(frac * 256.0f), 255)]; }

// ---- curves ------------------------------------------------------------------------------------------
const float kSunTheta[][2]  = {{0.2291667f, 1.745329f}, {0.4965278f, 0.08726647f}, {0.5f, 0.08726647f},
                               {0.5034722f, 0.08726647f}, {0.8958333f, 1.745329f}};
// Curve keys are pairs of time of day (0 to 1 is one day) and value. Angles are in radians, with
// theta measured from straight up: the sun's 1.745329 is 100 degrees, below the horizon, at
// 0.2291667 (05:30), and its 0.08726647 is 5 degrees from the zenith at noon.
const float kSunPhi[][2]    = {{0.2291667f, 0.7853982f}, {0.5f, 0.7853982f}, {0.8958333f, 0.7853982f}};
const float kSunSize[][2]   = {{0.25f, 2.0f}, {0.28125f, 1.0f}, {0.84375f, 1.0f}, {0.875f, 2.0f}};
const float kMoonTheta[][2] = {{0.0f, 0.6108653f}, {0.003472222f, 0.6108653f}, {0.1666667f, 1.745329f},
                               {0.9166667f, 1.745329f}, {0.9965278f, 0.6108653f}};
const float kMoonPhi[][2]   = {{0.0f, 0.7853982f}, {0.1666667f, 0.7853982f}, {0.9166667f, 0.7853982f}};
const float kMoonSize[][2]  = {{0.0416667f, 1.0f}, {0.1666667f, 1.5f}, {0.9166667f, 1.5f}, {0.9993056f, 1.0f}};
const float kMoon2Phi[][2]  = {{0.0f, 2.356194f}, {0.1666667f, 2.617994f}, {0.9166667f, 2.879793f}};
const float kSunGlareVis[][2]  = {{0.2708333f, 0.0f}, {0.3125f, 1.0f}, {0.8125f, 1.0f}, {0.875f, 0.0f}};
const float kMoonGlareVis[][2] = {{0.0833333f, 1.0f}, {0.1354167f, 0.0f}, {0.9479167f, 0.0f}, {0.9993056f, 1.0f}};
const float kStars[][2]     = {{0.125f, 1.0f}, {0.1875f, 0.0f}, {0.9375f, 0.0f}, {1.0f, 1.0f}};
const float kGlow[][2]      = {{0.125f, 0.0f}, {0.2708333f, 1.0f}, {0.2916667f, 0.0f},
                               {0.8541666f, 0.0f}, {0.8958333f, 1.0f}, {0.9993055f, 0.0f}};
const float kProfile[][2]   = {{0.125f, 1.0f}, {0.375f, 0.0f}, {0.5f, -0.5f}, {0.625f, -0.7f}, {0.75f, -0.5f}, {0.875f, 0.0f}};
// Kept in the order the light data gives them.
const float kCloudLight[][2] = {{0.1666667f, 1.0f}, {0.1944444f, 0.0f}, {0.2013889f, 0.0f}, {0.2291667f, 1.0f},
                                {0.8958333f, 1.0f}, {0.9236111f, 0.0f}, {0.8888889f, 0.0f}, {0.9166667f, 1.0f}};
// Angles from the zenith as fractions of pi, crowded towards the horizon at 0.5, where the sky
// colours change fastest. The sky gradient image uses the same values as row fractions, so
// changing one here moves both.
const float kDomeRings[]    = {0.0f, 0.35f, 0.41f, 0.46f, 0.49f, 0.5f, 1.0f};   // x pi

template <size_t N>
float Curve(const float (&keys)[N][2], float t) { return DayNightCurve(keys, (uint32_t)N, t); }

float Wrap(float t) { return t - std::floor(t); }

// The point is always SKY_SPRITE_DISTANCE from the camera, so the sun and moons travel with it and
// show no parallax.
C3Vector Place(const C3Vector& camera, float theta, float phi) {
  return camera + C3Vector(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)) *
                      SKY_SPRITE_DISTANCE;
}

// Blends each channel separately and rounds down: 0 to 255 at f = 0.5 gives 127. An f outside 0 to
// 1 extrapolates, and the clamp keeps the result within a byte.
CImVector Lerp(CImVector a, CImVector b, float f) {
  auto ch = [f](uint8_t x, uint8_t y) {
    float v = std::floor((float)x + ((float)y - (float)x) * f);
    return (uint8_t)std::clamp(v, 0.0f, 255.0f);
  };
  return CImVector(ch(a.a, b.a), ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b));
}

// ---- dome ----------------------------------------------------------------------------------------
void BuildDome(SkyDome& d) {
  d.vertexCount = 0;
  d.positions[d.vertexCount++] = C3Vector(0.0f, 0.0f, 1.0f);
  for (uint32_t k = 1; k <= 5; ++k) {
    float theta = kDomeRings[k] * kPi;
    for (uint32_t i = 0; i < 16; ++i) {
      float phi = (float)i * kPi / 8.0f;
      d.positions[d.vertexCount++] =
          C3Vector(std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi), std::cos(theta));
    }
  }
  d.positions[d.vertexCount++] = C3Vector(0.0f, 0.0f, -1.0f);
  // One strip of six bands (zenith cap, four ring bands, nadir cap), 17 pairs each; the joins
  // between bands are degenerate triangles.
  auto ring = [](uint32_t k, uint32_t i) { return (uint16_t)(1 + (k - 1) * 16 + i % 16); };
  d.indexCount = 0;
  for (uint32_t band = 0; band < 6; ++band)
    for (uint32_t i = 0; i <= 16; ++i) {
      // The column index runs to 16 and ring() takes it modulo 16, so the last pair returns to the
      // first column and closes the seam. The cap bands repeat one pole vertex in place of a ring.
      d.indices[d.indexCount++] = band == 0 ? 0 : ring(band, i);
      d.indices[d.indexCount++] = band == 5 ? (uint16_t)(SKY_DOME_VERTICES - 1) : ring(band + 1, i);
    }
}

void UpdateDomeColors(const DayNightInfo& info) {
  CImVector sky[6];
  for (uint32_t k = 0; k < 6; ++k)
    sky[k] = info.light.Color(DNW_SKY0 + k);
  // Glow strength for the hour. It is 0 between the keys at 0.2916667 and 0.8541666, and then
  // every blend below returns the ring's own colour sky[k].
  float     G = Curve(kGlow, info.timeOfDay) * info.light.Float(DNW_GLOW);
  SkyDome&  d = s_sky.dome;
  d.colors[0] = DayNightApplyOverlay(sky[0]);
  float e = Wrap(info.cameraAzimuth / kTwoPi + 0.25f);
  for (uint32_t k = 1; k <= 4; ++k) {
    CImVector glow = Lerp(sky[k], sky[1], G);
    for (uint32_t i = 0; i < 16; ++i) {
      // The profile depends on the angle between vertex column and camera azimuth, so the glow
      // turns with the view. At azimuth 0, e is 0.25: column 2 reads 0.125 and gets P = 1, while
      // column 12 wraps from -0.5 to 0.5 and gets P = -0.5.
      float     P = Curve(kProfile, Wrap(e - (float)i / 16.0f));
      // P = 1 leaves the ring colour alone and falling P brings in the glow. Negative P pulls the
      // glow towards the zenith colour: with G = 1 and P = -0.7 the result lies 0.7 x 0.7 = 49
      // percent of the way to sky[0].
      CImVector c = P >= 0.0f ? Lerp(sky[k], glow, G * (1.0f - P)) : Lerp(glow, Lerp(glow, sky[0], 0.7f * G), -P * G);
      d.colors[1 + (k - 1) * 16 + i] = DayNightApplyOverlay(c);
    }
  }
  // The horizon ring (vertices 65 to 80) and the nadir share one colour, so the dome below the
  // horizon is flat.
  CImVector horizon = DayNightApplyOverlay(sky[5]);
  for (uint32_t i = 0; i < 16; ++i)
    d.colors[65 + i] = horizon;
  d.colors[SKY_DOME_VERTICES - 1] = horizon;
}

// ---- sun, moons, stars --------------------------------------------------------------------------------
void UpdateDayBlend(DayNightInfo& info) {
  float t = info.timeOfDay, b = 0.0f;
  if (t >= 0.2291667f && t < 0.5f)
    b = (t - 0.2291667f) / 0.2708333f;
  else if (t >= 0.5f && t < 0.8958333f)
    b = 1.0f - (t - 0.5f) / 0.3958333f;
  else if (t >= 0.9166667f && t < 1.0f)
    b = (t - 0.9166667f) / 0.0833333f;
  else if (t >= 0.0f && t < 0.1666667f)
    b = 1.0f - t / 0.1666667f;
  info.dayBlend = b;
}

// The second moon runs on a cycle of 1.7 days, so it drifts against the clock. Day and time are
// added in units of 1/65536 day and divided by the period; the low 16 bits of the quotient are the
// phase. Day 2 at 0.55 gives 2.55 / 1.7 = 1.5, so a phase of about 0.5. The 64-bit sum leaves room
// for the shift.
float SecondMoonTime(float dayNumber, float t) {
  constexpr uint64_t period = (uint64_t)(1.7 * 65536.0);
  uint64_t sum = (uint64_t)std::max(0.0f, std::floor(dayNumber * 65536.0f)) + (uint64_t)std::floor(t * 65536.0f);
  uint64_t q   = (sum << 16) / period;   // 16.16
  return (float)(q & 0xFFFF) / 65536.0f;
}

void UpdateCelestials(const DayNightInfo& info) {
  float     t = info.timeOfDay, scale = info.celestialScale;
  CImVector color = DayNightApplyOverlay(info.light.Color(DNW_SUN));
  s_sky.sun.position = Place(info.cameraPos, Curve(kSunTheta, t), Curve(kSunPhi, t));
  s_sky.sun.size     = Curve(kSunSize, t) * s_sky.sun.baseSize * scale;
  s_sky.sun.color    = color;
  s_sky.moon.position = Place(info.cameraPos, Curve(kMoonTheta, t), Curve(kMoonPhi, t));
  s_sky.moon.size     = Curve(kMoonSize, t) * s_sky.moon.baseSize * scale;
  s_sky.moon.color    = color;
  float u = SecondMoonTime(info.dayNumber, t);
  s_sky.moon2.position = Place(info.cameraPos, Curve(kMoonTheta, u), Curve(kMoon2Phi, u));
  s_sky.moon2.size     = Curve(kMoonSize, u) * s_sky.moon2.baseSize * scale;
  s_sky.moon2.color    = color;
  s_sky.sunGlare.position  = s_sky.sun.position;
  s_sky.moonGlare.position = s_sky.moon.position;
  // Equal limits cancel the view-angle term in UpdateGlare, so the moon glare keeps one size
  // relative to the moon wherever the camera looks. This also replaces the zeros given by
  // InitGlare.
  s_sky.moonGlare.minSize = s_sky.moonGlare.maxSize = scale * s_sky.moon.size;
  s_sky.sunGlare.color = s_sky.moonGlare.color = color;
  // Maps 0 to 1 onto 1 to 255, so the star alpha does not reach 0 even by day.
  s_sky.stars.alpha    = (uint8_t)(Curve(kStars, t) * 254.0f + 1.0f);
  s_sky.stars.position = info.cameraPos;
}

// Works out a target visibility, moves the faded one towards it, then derives size and alpha from
// how directly the camera faces the light. The position must already be set by UpdateCelestials.
void UpdateGlare(SkyGlare& g, bool sun, const DayNightInfo& info) {
  C3Vector d = g.position - info.cameraPos;
  float    len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  d = len > 0.0f ? d * (1.0f / len) : C3Vector(0.0f, 0.0f, 1.0f);
  float cover = SkyCloudCover(d, nullptr, nullptr);
  // Clouds simply dim the sun's glare. The moon's is strongest behind half-dense cloud and
  // vanishes both in clear sky and behind full cloud: a cover of 0.25 gives 0.5.
  float v     = sun ? 1.0f - cover : 1.0f - std::fabs(2.0f * (cover - 0.5f));
  v *= DayNightCurve(g.curve, g.curveCount, info.timeOfDay);
  // The visibility test is skipped when cloud or hour has already put the glare out.
  if (v != 0.0f && !MapGlareIsVisible(g.position))
    v = 0.0f;
  float step = g.fadeSpeed * info.frameSeconds;
  // The min and max stop the fade exactly at the target. With fadeSpeed 1 a full change takes one
  // second, so a blocked glare fades instead of popping.
  g.visibility = v > g.visibility ? std::min(v, g.visibility + step) : std::max(v, g.visibility - step);
  const C3Vector& f = info.cameraForward;
  // Raising the cosine to at least g.cone makes U 0 outside the cone and 1 when looking straight
  // at the light, given a unit forward vector. For the sun at full visibility, a cosine of 0.85
  // gives U = 0.5, a size of 3.25 before scaling and an alpha of 191.
  float k = std::max(f.x * d.x + f.y * d.y + f.z * d.z, g.cone);
  float U = (k - g.cone) / (1.0f - g.cone);
  g.size  = (g.minSize + U * (g.maxSize - g.minSize)) * g.baseSize * info.celestialScale;
  g.alpha = (uint8_t)std::clamp((g.minAlpha + U * (g.maxAlpha - g.minAlpha)) * g.visibility * 255.0f + 0.5f, 0.0f, 255.0f);
}

// ---- cloud layer ------------------------------------------------------------------------------------
void BuildCloudMesh(SkyCloudMesh& m) {
  constexpr float radius = 22.222221f, step = 0.17453294f;
  float           lower = 0.92f * radius;
  m.vertexCount = 0;
  m.positions[m.vertexCount] = C3Vector(0.0f, 0.0f, radius - lower);
  m.texCoords[m.vertexCount][0] = m.texCoords[m.vertexCount][1] = 0.5f;
  ++m.vertexCount;
  for (uint32_t ring = 1; ring <= 3; ++ring)
    for (uint32_t i = 0; i < 16; ++i) {
      float theta = step * (float)ring, phi = (float)i * kPi / 8.0f;
      m.positions[m.vertexCount] = C3Vector(radius * std::sin(theta) * std::sin(phi),
                                            radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta) - lower);
      m.texCoords[m.vertexCount][0] = 0.5f + (float)ring / 3.0f * 0.5f * std::sin(phi);
      m.texCoords[m.vertexCount][1] = 0.5f + (float)ring / 3.0f * 0.5f * std::cos(phi);
      ++m.vertexCount;
    }
  auto ring = [](uint32_t k, uint32_t i) { return (uint16_t)(1 + (k - 1) * 16 + i % 16); };
  m.indexCount = 0;
  for (uint32_t band = 0; band < 3; ++band)
    for (uint32_t i = 0; i <= 16; ++i) {
      m.indices[m.indexCount++] = band == 0 ? 0 : ring(band, i);
      m.indices[m.indexCount++] = ring(band + 1, i);
    }
  m.fogStart = 4.1666665f;
  m.fogEnd   = 8.333333f;
}

// Maps noise above the threshold to opacity, steep at first and then levelling off: entry 0 gives
// 0, entry 64 gives 201 and entry 255 gives 254.
void BuildDensityCurve(SkyClouds& c) {
  for (uint32_t i = 0; i < 256; ++i)
    c.curve[i] = (uint8_t)(255.0f - std::pow(0.96f, (float)i * (255.0f - 102.0f) / 256.0f) * 255.0f);
}

// On a latch, hands out a pointer to the live texel array instead of a copy, so the array and the
// SkyClouds record must outlive the texture. The stride is in bytes, 4 per texel.
void CloudTexels(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t, void* arg, uint32_t* stride,
                 const void** texels) {
  SkyClouds* c = static_cast<SkyClouds*>(arg);
  if (command != GxTex_Latch)
    return;
  *stride = c->size * 4;
  *texels = c->texels;
}

void FreeClouds(SkyClouds& c) {
  // The texture goes first because its callback reads the texel array deleted below. The pointers
  // are then nulled, so a second call finds nothing to free.
  if (c.mesh.texture && g_theGxDevicePtr)
    GxTexDestroy(c.mesh.texture);
  c.mesh.texture = nullptr;
  delete[] c.noise;
  delete[] c.density;
  delete[] c.gradient;
  delete[] c.texels;
  c.noise = c.gradient = nullptr;
  c.density = nullptr;
  c.texels = nullptr;
}

// Replaces all cloud arrays: level 0 is 128 texels square and level 1, the highest accepted, is
// 256. The new arrays are zeroed, so there is no cloud until rows are generated. The pass counter
// is kept, so the noise resumes at the same depth.
void MakeClouds(SkyClouds& c, uint32_t lod) {
  FreeClouds(c);
  c.lod      = std::min(lod, 1u);
  c.size     = 128u << c.lod;
  uint32_t n = c.size * c.size;
  c.noise    = new float[n]();
  c.density  = new uint8_t[n]();
  c.gradient = new float[n * 2]();
  c.texels   = new uint32_t[n]();
  c.nextRow  = 0;
  if (g_theGxDevicePtr) {
    CGxTexFlags flags;
    flags.m_filter = GxTex_Linear;
    GxTexCreate(c.size, c.size, GxTex_Argb8888, flags, &c, CloudTexels, &c.mesh.texture);
  }
}

// The light's position in texels, its strength, and three colours: c1 is scaled by direct light,
// c2 by how thin the cloud is, and c3 is added everywhere.
struct CloudLight {
  float us, vs, F;
  float c1[3], c2[3], c3[3];
};

void Channels(CImVector c, float out[3]) {
  out[0] = c.r / 255.0f;
  out[1] = c.g / 255.0f;
  out[2] = c.b / 255.0f;
}

CloudLight PrepareLight(const DayNightInfo& info, const SkyClouds& c) {
  CloudLight L;
  float      t  = info.timeOfDay;
  // The sun lights the clouds from 04:50 to 22:10 and the moon otherwise. The morning change falls
  // on a key where kCloudLight is 0, so the jump in light position does not show.
  bool       sun = t >= 0.20138889f && t < 0.9236111f;
  C3Vector   d   = (sun ? s_sky.sun.position : s_sky.moon.position) - info.cameraPos;
  float      len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  d = len > 0.0f ? d * (1.0f / len) : C3Vector(0.0f, 0.0f, 1.0f);
  // Called only for the texel outputs, which are written even when the direction misses the layer;
  // the returned cover is ignored.
  SkyCloudCover(d, &L.us, &L.vs);
  // Stored as a fraction of the texture, so readers need not know the cloud level.
  DayNightGetInfo()->sunTexel[0] = L.us / (float)c.size;
  DayNightGetInfo()->sunTexel[1] = L.vs / (float)c.size;
  L.F = Curve(kCloudLight, t);
  Channels(info.light.Color(DNW_CLOUD1), L.c1);
  Channels(info.light.Color(DNW_CLOUD2), L.c2);
  Channels(info.light.Color(DNW_CLOUD3), L.c3);
  return L;
}

// Only the top is capped, so callers must pass values that are not negative.
uint8_t Byte(float v) { return (uint8_t)(std::min(v, 1.0f) * 255.0f); }

// Fills one row of noise, then turns it into density, slope and a lit colour. It reads the noise
// and last texel of the row above, so rows must be generated in rising order.
void GenerateRow(SkyClouds& c, uint32_t row, const CloudLight& L) {
  static const float lattice[2][SKY_CLOUD_OCTAVES] = {{16, 32, 64, 128}, {8, 16, 32, 64}};
  const uint32_t size = c.size;
  float          z    = (float)c.pass / 256.0f;
  float*         noise = c.noise + row * size;
  float          gscale = (float)size / 128.0f;
  for (uint32_t x = 0; x < size; ++x) {
    float n = 0.0f, amp = 1.0f;
    for (uint32_t k = 0; k < SKY_CLOUD_OCTAVES; ++k, amp *= 0.5f) {
      // Lattice cells per texel. Both levels span 8 cells in the first octave (128 x 16/256 and
      // 256 x 8/256), so a level change keeps the cloud shapes and alters only the detail.
      float f = lattice[c.lod][k] / 256.0f;
      n += amp * SkyValueNoise((float)x * f, (float)row * f, z);
    }
    noise[x] = n;
  }
  // Row 0 uses itself as its neighbour, which makes its vertical slope 0 instead of reading before
  // the array.
  const float* above = row ? noise - size : noise;
  uint32_t*    out   = c.texels + row * size;
  uint32_t     prev  = row ? out[-1] : 0;
  for (uint32_t x = 0; x < size; ++x) {
    // The four octaves sum to at most 1.875 in size, so b stays within 8 to 248. With threshold
    // 127, a noise of 1 gives b = 192, w = 65 and a density of 202.
    int32_t b = (int32_t)std::clamp(noise[x] * 64.0f + 128.0f, 0.0f, 255.0f);
    int32_t w = b - (int32_t)c.threshold;
    uint8_t D = w < 0 ? 0 : c.curve[w];
    c.density[row * size + x] = D;
    // At level 1 neighbouring texels are half as far apart, so gscale doubles the differences to
    // keep the slopes, and so the shading, alike at both levels.
    float gx = (x ? noise[x] - noise[x - 1] : 0.0f) * gscale, gy = (noise[x] - above[x]) * gscale;
    c.gradient[(row * size + x) * 2]     = gx;
    c.gradient[(row * size + x) * 2 + 1] = gy;
    // An empty texel takes the colour of the one before it with alpha 0. The texture is filtered
    // linearly, and black here would bleed a dark rim into cloud edges.
    if (!D) {
      out[x] = prev & 0x00FFFFFFu;
      prev   = out[x];
      continue;
    }
    // Denser cloud lets less of c2 through: the factor falls from about 0.75 at density 1 to about
    // 0.25 at the densest.
    float m = (191.0f - (float)D / 2.0f) / 255.0f;
    float dx = L.us - (float)x, dy = L.vs - (float)row;
    // The cosine between the surface normal (gx, gy, 1) and the direction to a light 16 texels off
    // the layer, hence 16 and 256. Flat cloud right at the light gives 1; flat cloud 16 texels
    // away gives 16 / sqrt(512), about 0.71.
    float U  = (dx * gx + dy * gy + 16.0f) / std::sqrt((gx * gx + gy * gy + 1.0f) * (dx * dx + dy * dy + 256.0f));
    float lit = U > 0.0f ? U * L.F : 0.0f;
    float r = m * L.c2[0] + L.c3[0] + lit * L.c1[0];
    float g = m * L.c2[1] + L.c3[1] + lit * L.c1[1];
    float bl = m * L.c2[2] + L.c3[2] + lit * L.c1[2];
    out[x] = (uint32_t)D << 24 | (uint32_t)Byte(r) << 16 | (uint32_t)Byte(g) << 8 | Byte(bl);
    prev   = out[x];
  }
}

// An override of 0 means the light data decides. Density 1 puts the threshold at 0; density 0 puts
// it at 255, above any value the noise reaches, so the sky is clear.
void UpdateThreshold(SkyClouds& c, const DayNightInfo& info) {
  float d = c.densityOverride != 0.0f ? c.densityOverride : info.light.Float(DNW_CLOUDDENSITY);
  d           = std::clamp(d, 0.0f, 1.0f);
  c.threshold = (uint8_t)((1.0f - d) * 255.0f);
}

// ---- commands -----------------------------------------------------------------------------------------
void Say(const char* text) { ConsoleWrite(text, CONSOLE_COLOR_DEFAULT); }

// Returns false for null or unreadable text, in which case the caller's starting value stands.
bool ReadInt(const char* arguments, int* value) { return arguments && sscanf(arguments, "%d", value) == 1; }

int SkyCloudLayers(const char*, const char* arguments) {
  int value = -1;
  if (ReadInt(arguments, &value) && (value == 0 || value == 1)) {
    s_sky.clouds.mesh.layers = (uint32_t)value;
    Say("CloudLayers set");
  } else {
    Say("CloudLayers must be in the range [0, 1]");
  }
  return 1;
}

int SkyCloudDensity(const char*, const char* arguments) {
  float value = 0.0f;
  // The value == value test is false only for NaN, which sscanf can read and clamp would let
  // through. Bad or missing input becomes 0 and so hands the density back to the light data.
  if (!arguments || sscanf(arguments, "%f", &value) != 1 || !(value == value))
    value = 0.0f;
  value = std::clamp(value, 0.0f, 1.0f);
  s_sky.clouds.densityOverride = value;
  if (value == 0.0f) {
    Say("SkyCloudDensity set from data");
    return 1;
  }
  char text[96];
  snprintf(text, sizeof text, "SkyCloudDensity set from override to %f", (double)value);
  Say(text);
  return 1;
}

// One switch for both glares, the moon's included. A missing or unreadable argument turns them
// off.
int SkySunGlare(const char*, const char* arguments) {
  int  value = 0;
  bool on    = ReadInt(arguments, &value) && value != 0;
  s_sky.sunGlare.enabled = s_sky.moonGlare.enabled = on;
  Say(on ? "SunGlare enabled.  Don't look directly at it." : "SunGlare disabled");
  return 1;
}

int SkyShow(const char*, const char* arguments) {
  int  value = 0;
  bool on    = ReadInt(arguments, &value) && value != 0;
  s_sky.show = on;
  DayNightGetInfo()->skyShown = on;
  Say(on ? "Sky enabled" : "The sky is falling.");
  return 1;
}

bool SkyCloudLod(CVar*, const char* oldValue, const char* newValue, void*) {
  int value = 0;
  ReadInt(newValue, &value);
  value = std::clamp(value, 0, 1);
  // While SkyInitialize registers the variable there are no texels yet, so the callback builds
  // nothing and SkyInitialize makes the clouds itself. On a later change every row is generated at
  // once, as the new arrays start empty.
  if (s_sky.clouds.texels && (uint32_t)value != s_sky.clouds.lod) {
    SkyCloudSetLod((uint32_t)value);
    SkyCloudStep(true);
  }
  // Registration passes the same value twice; a user's set passes the old one.
  if (oldValue != newValue) {
    char text[48];
    snprintf(text, sizeof text, "SkyCloudLOD set to %i", value);
    Say(text);
  }
  return true;
}

struct SkyCommand {
  const char*        name;
  COMMANDHANDLERPROC handler;
  const char*        help;
};
const SkyCommand s_commands[] = {
    {"SkyCloudLayers", SkyCloudLayers, "0, 1"},
    {"SkyCloudDensity", SkyCloudDensity, "[0, 1]"},
    {"SkySunGlare", SkySunGlare, "0, 1"},
    {"SkyShow", SkyShow, "0, 1"},
};

void InitGlare(SkyGlare& g, const float (*curve)[2], float baseSize, float minSize, float maxSize, float minAlpha) {
  g          = SkyGlare{};
  g.enabled  = 1;
  g.curve    = curve;
  // The count is fixed, so a curve passed here must have exactly four keys.
  g.curveCount = 4;
  g.baseSize = baseSize;
  g.fadeSpeed = 1.0f;
  g.minSize  = minSize;
  g.maxSize  = maxSize;
  g.cone     = 0.7f;
  g.minAlpha = minAlpha;
  g.maxAlpha = 1.0f;
}

}  // namespace

// ---- noise -------------------------------------------------------------------------------------------
float   SkyNoiseRandom(uint32_t i)      { return s_noise.random[i & 255]; }
uint8_t SkyNoisePermutation(uint32_t i) { return s_noise.perm[i & 255]; }

// Blends the eight lattice corners around the point along x, then y, then z. Using floor instead
// of truncation keeps the cells continuous below zero, and at whole coordinates the result is the
// lattice value itself.
float SkyValueNoise(float x, float y, float z) {
  float   fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  int32_t ix = (int32_t)fx, iy = (int32_t)fy, iz = (int32_t)fz;
  float   wx = Weight(x - fx), wy = Weight(y - fy), wz = Weight(z - fz);
  float   plane[2];
  for (int32_t k = 0; k < 2; ++k) {
    float a = Mix(Lattice(ix, iy, iz + k), Lattice(ix + 1, iy, iz + k), wx);
    float b = Mix(Lattice(ix, iy + 1, iz + k), Lattice(ix + 1, iy + 1, iz + k), wx);
    plane[k] = Mix(a, b, wy);
  }
  return Mix(plane[0], plane[1], wz);
}

float SkyCloudCover(const C3Vector& d, float* u, float* v) {
  // The ray from the camera meets the cloud sphere (radius 800, centre 736 below the camera).
  constexpr float R = 800.0f, drop = 736.0f;
  float dc = -drop * d.z;
  // The camera is inside the sphere, so the root is real and this is the crossing ahead. Straight
  // up, dc is -736 and t is -736 + 800 = 64.
  float t  = dc + std::sqrt(std::max(0.0f, dc * dc - (drop * drop - R * R)));
  C3Vector p = d * t;
  float a = std::acos(std::clamp((p.z + drop) / R, -1.0f, 1.0f));
  a       = std::min(a, 0.69813174f);
  // Angle from the cap's top turned into texture distance: 30 degrees gives 0.5, the edge.
  // Straight up gives 0, so the texel hit is the texture's centre.
  float N = a * 0.5f / 0.5235988f;
  float h = std::sqrt(p.x * p.x + p.y * p.y);
  // Directly overhead the horizontal length is 0, so the direction is set to 0 instead of dividing
  // by it.
  float hx = h > 0.00001f ? p.x / h : 0.0f, hy = h > 0.00001f ? p.y / h : 0.0f;
  const SkyClouds& c = s_sky.clouds;
  float size = (float)(c.size ? c.size : 128u);
  float tu = (hx * N + 0.5f) * size, tv = (hy * N + 0.5f) * size;
  if (u)
    *u = tu;
  if (v)
    *v = tv;
  // Beyond the layer's edge (past 30 degrees) there is no cloud.
  if (!c.density || tu < 0.0f || tv < 0.0f || tu >= size || tv >= size)
    return 0.0f;
  return (float)c.density[(uint32_t)tv * c.size + (uint32_t)tu] / 255.0f;
}

void SkyCloudSetLod(uint32_t lod) { MakeClouds(s_sky.clouds, lod); }

// Refreshes the threshold and light, generates the rows and uploads just that range. A full run
// moves neither nextRow nor pass, so it redraws the current noise depth without disturbing the
// rolling update.
void SkyCloudStep(bool allRows) {
  SkyClouds& c = s_sky.clouds;
  if (!c.texels)
    return;
  const DayNightInfo& info = *DayNightGetInfo();
  UpdateThreshold(c, info);
  CloudLight L = PrepareLight(info, c);
  uint32_t first = allRows ? 0 : c.nextRow, count = allRows ? c.size : SKY_CLOUD_ROWS;
  for (uint32_t row = first; row < first + count; ++row)
    GenerateRow(c, row, L);
  if (c.mesh.texture)
    GxTexUpdate(c.mesh.texture, 0, (int32_t)first, (int32_t)c.size, (int32_t)(first + count), 0);
  if (allRows)
    return;
  c.nextRow += SKY_CLOUD_ROWS;
  // Both sizes are multiples of 32, so a band never runs past the last row. A pass takes 4 steps
  // at level 0 and 8 at level 1.
  if (c.nextRow >= c.size) {
    c.nextRow = 0;
    // Each pass moves the noise 1/256 of a cell in z, which makes the clouds change shape slowly.
    // The 16-bit counter wraps after 256 cells, exactly the lattice period, so the wrap causes no
    // jump.
    ++c.pass;
  }
}

// ---- the module ---------------------------------------------------------------------------------------
SkyState* SkyGet() { return &s_sky; }

void SkyInitialize() {
  // Releases what an earlier call left, before the records holding those texture pointers are
  // overwritten. On the first call the static record is all zero, so there are no resources to
  // release.
  SkyShutdown();
  s_sky.show = 1;
  BuildDome(s_sky.dome);
  s_sky.sun       = SkySprite{};
  s_sky.moon      = SkySprite{};
  s_sky.moon2     = SkySprite{};
  s_sky.sun.baseSize   = 1.0f;
  s_sky.moon.baseSize  = 1.75f;
  s_sky.moon2.baseSize = 1.0f;
  for (SkySprite* s : {&s_sky.sun, &s_sky.moon, &s_sky.moon2})
    s->visible[0] = s->visible[1] = 1;
  InitGlare(s_sky.sunGlare, kSunGlareVis, 1.0f, 0.5f, 6.0f, 0.5f);
  InitGlare(s_sky.moonGlare, kMoonGlareVis, 2.0f, 0.0f, 0.0f, 0.1f);
  MapLoadSkyTexture("Textures\\sunCenter.pxp", &s_sky.sun.texture);
  MapLoadSkyTexture("Textures\\moon.pxp", &s_sky.moon.texture);
  MapLoadSkyTexture("Textures\\moon02.pxp", &s_sky.moon2.texture);
  MapLoadSkyTexture("Textures\\sunGlare.pxp", &s_sky.sunGlare.texture);
  MapLoadSkyTexture("Textures\\moonGlare.pxp", &s_sky.moonGlare.texture);
  MapLoadStarsModel(&s_sky.stars.model);
  SkyClouds& c = s_sky.clouds;
  c.densityOverride = 0.0f;
  c.pass  = 0;
  c.timer = 0.0f;
  c.threshold = (uint8_t)((1.0f - 0.6f) * 255.0f);
  BuildDensityCurve(c);
  BuildCloudMesh(c.mesh);
  c.mesh.layers = 1;
  for (const SkyCommand& cmd : s_commands)
    ConsoleCommandRegister(cmd.name, cmd.handler, CATEGORY_GRAPHICS, cmd.help);
  s_lodVar = CVarRegister("SkyCloudLOD", nullptr, 0, "0", SkyCloudLod, CATEGORY_GRAPHICS, false, nullptr);
  // Runs after registration so that the variable's current value picks the level; without a
  // variable the level is 0.
  MakeClouds(c, s_lodVar ? (uint32_t)std::clamp(s_lodVar->m_intValue, 0, 1) : 0u);
}

void SkyShutdown() {
  for (const SkyCommand& cmd : s_commands)
    ConsoleCommandUnregister(cmd.name);
  FreeClouds(s_sky.clouds);
  for (CTexture** t : {&s_sky.sun.texture, &s_sky.moon.texture, &s_sky.moon2.texture, &s_sky.sunGlare.texture,
                       &s_sky.moonGlare.texture})
    if (*t)
      MapReleaseSkyTexture(t);
  if (s_sky.stars.model)
    MapReleaseStarsModel(&s_sky.stars.model);
}

// Order matters: UpdateCelestials sets the positions that the glares and the cloud light read. The
// glares test the density left by the previous cloud step, as clouds are generated last.
void SkyUpdate(bool force) {
  DayNightInfo& info = *DayNightGetInfo();
  UpdateDayBlend(info);
  UpdateCelestials(info);
  UpdateDomeColors(info);
  UpdateGlare(s_sky.sunGlare, true, info);
  UpdateGlare(s_sky.moonGlare, false, info);
  s_sky.clouds.mesh.fogColor = info.fog.color;
  if (force) {
    SkyCloudStep(true);
    return;
  }
  s_sky.clouds.timer += info.frameSeconds;
  if (s_sky.clouds.timer >= SKY_CLOUD_STEP_SECONDS) {
    // Keeps only the remainder, so a long frame causes one step and not a burst: 0.35 seconds runs
    // a single step and leaves about 0.05.
    s_sky.clouds.timer = std::fmod(s_sky.clouds.timer, SKY_CLOUD_STEP_SECONDS);
    SkyCloudStep(false);
  }
}

void DayNightRenderSky() {
  const DayNightInfo& info = *DayNightGetInfo();
  bool inLiquid = (CWorld::GetCameraLiquid() & 0x0F) != WORLD_LIQUID_NONE;
  if (!s_sky.show || inLiquid) {
    // With the camera in liquid the screen is cleared to the fog colour, so the background matches
    // the fog; with the sky hidden it is black.
    GxSceneSetClearColor(s_sky.show ? CImVector(0xFF, info.fog.color.r, info.fog.color.g, info.fog.color.b)
                                    : CImVector(0xFF, 0, 0, 0));
    GxSceneClear(3);
    return;
  }
  GxSceneSetClearColor(CImVector(0xFF, 0, 0, 0));
  GxSceneClear(3);
  // Drawn from the back forwards, with the clouds last so that they lie over the stars, sun and
  // moons.
  CMap::RenderSkyDome(&s_sky.dome);
  CMap::RenderSkyModel(&s_sky.stars);
  CMap::RenderSkySprite(&s_sky.sun);
  CMap::RenderSkySprite(&s_sky.moon);
  CMap::RenderSkySprite(&s_sky.moon2);
  if (s_sky.clouds.mesh.layers)
    CMap::RenderCloudMesh(&s_sky.clouds.mesh);
}

void DayNightRenderGlare() {
  if (!s_sky.show)
    return;
  CMap::RenderSkyPolygon(&s_sky.sunGlare);
  CMap::RenderSkyPolygon(&s_sky.moonGlare);
}

void DayNightFillSkyGradient(uint32_t* texels, uint32_t width, uint32_t height, uint32_t pitch) {
  const DayNightInfo& info = *DayNightGetInfo();
  for (uint32_t r = 0; r < height; ++r) {
    // The row fraction is read as an angle from the zenith in units of pi, with the horizon
    // halfway down. For a height of 64, row 20 gives 0.3125 and blends 0.3125 / 0.35, about 89
    // percent, from the first sky colour to the second.
    float     f = (float)r / (float)height;
    // The default serves rows between 0.49 and 0.5, which lie past the last pair of rings tested
    // below.
    CImVector c = info.light.Color(DNW_SKY0 + 4);
    for (uint32_t i = 0; i < 4; ++i)
      if (f >= kDomeRings[i] && f < kDomeRings[i + 1]) {
        float w = (f - kDomeRings[i]) / (kDomeRings[i + 1] - kDomeRings[i]);
        c = Lerp(info.light.Color(DNW_SKY0 + i), info.light.Color(DNW_SKY0 + i + 1), w);
      }
    // Rows below the horizon repeat the last sky row.
    if (f >= 0.5f && r)
      c = CImVector(texels[(r - 1) * pitch]);
    for (uint32_t x = 0; x < width; ++x)
      texels[r * pitch + x] = c.Packed();
  }
}
