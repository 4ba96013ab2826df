// Loading the device lights at a place: 1,000 positional lights over a 10 x 10 grid of cells
// with the default manager (one bucket lookup), against a linear scan that computes every
// light's intensity at the place and keeps the 8 strongest. Both load the 8 into the test
// device and disable the slots left.
#include "Gxu/GxuLight.h"
#include "Quillan/CRandom.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using NQuillan::C3Vector;

namespace {

// 1,000 lights over CELLS x CELLS = 100 cells makes 10 lights a cell, more than the 8 that the
// scan below keeps.
constexpr uint32_t LIGHTS = 1000;
constexpr uint32_t CELLS  = 10;   // per axis

// Positions inside the cells, the same for both sides.
std::vector<C3Vector> LightPositions() {
  NQuillan::CRandom     random(1);
  std::vector<C3Vector> positions;
  for (uint32_t i = 0; i < LIGHTS; ++i) {
    // Lights go round the cells in turn, so each cell gets exactly 10. Light 237 falls in cell 37,
    // which is column 7 and row 3, and is then moved a random part of a cell along x and y.
    uint32_t cell = i % (CELLS * CELLS);
    float    x    = (float)(cell % CELLS) * GXULIGHT_DEFAULT_BUCKET + random.Uniform() * GXULIGHT_DEFAULT_BUCKET;
    float    y    = (float)(cell / CELLS) * GXULIGHT_DEFAULT_BUCKET + random.Uniform() * GXULIGHT_DEFAULT_BUCKET;
    positions.push_back(C3Vector(x, y, 0.0f));
  }
  return positions;
}

std::vector<C3Vector> Places() {
  NQuillan::CRandom     random(2);
  std::vector<C3Vector> places;
  // 256 is a power of two, so the benchmarks can step through the places with `& 255`. A change of
  // this count must change both masks.
  for (uint32_t i = 0; i < 256; ++i)
    places.push_back(C3Vector(random.Uniform() * CELLS * GXULIGHT_DEFAULT_BUCKET,
                              random.Uniform() * CELLS * GXULIGHT_DEFAULT_BUCKET, 0.0f));
  return places;
}

CGxLight Positional(const C3Vector& p) {
  // Flags and position alone are set, so the lights differ in nothing but where they stand, and
  // distance decides their order.
  CGxLight light;
  light.m_flags    = CGxLight::F_Enabled | CGxLight::F_Positional;
  light.m_position = p;
  return light;
}

void Ours_SetDeviceLights1000(benchmark::State& state) {
  CGxTestDeviceScope     device;
  std::vector<HGXULIGHT> lights;
  for (const C3Vector& p : LightPositions()) {
    HGXULIGHT light = GxuLightCreate();
    *GxuLightLock(light) = Positional(p);
    GxuLightUnlock(light);
    lights.push_back(light);
  }
  std::vector<C3Vector> places = Places();
  C3Vector              origin(0.0f, 0.0f, 0.0f);
  size_t                next = 0;
  for (auto _ : state) {
    GxuLightSetDeviceLights(&origin, GXULIGHT_MAX_DEVICE, places[next]);
    next = (next + 1) & 255;
  }
  // The handles go back before the manager they came from is shut down.
  for (HGXULIGHT light : lights)
    GxuLightDestroy(light);
  GxuLightShutdown();
}

void Base_SetDeviceLights1000(benchmark::State& state) {
  CGxTestDeviceScope    device;
  std::vector<CGxLight> lights;
  for (const C3Vector& p : LightPositions())
    lights.push_back(Positional(p));
  std::vector<C3Vector> places = Places();
  C3Vector              origin(0.0f, 0.0f, 0.0f);
  size_t                next = 0;
  for (auto _ : state) {
    const C3Vector& at = places[next];
    next = (next + 1) & 255;
    const CGxLight* best[GXULIGHT_MAX_DEVICE];
    float           strength[GXULIGHT_MAX_DEVICE];
    uint32_t        kept = 0;
    for (const CGxLight& l : lights) {
      C3Vector d = l.m_position - at;
      float    distance = std::sqrt(d.SquaredMag());
      // At distance 0 the divisor is 1, so a light exactly at the place gives its full intensity.
      float    s = l.m_dirIntensity / (l.m_quadraticAttenuation * distance * distance + l.m_linearAttenuation * distance + 1.0f) +
                l.m_ambIntensity;
      // `strength` runs from strongest to weakest, so one test against the last entry rejects most
      // of the work. A tie leaves the earlier light in place.
      if (kept == GXULIGHT_MAX_DEVICE && s <= strength[kept - 1])
        continue;
      // `i` is a new slot at the end, or the weakest one once the list is full. With strengths 5,
      // 3 and a new 4, `i` starts at 2, the 3 moves up to it, and the 4 lands at 1: 5, 4, 3.
      uint32_t i = kept < GXULIGHT_MAX_DEVICE ? kept++ : kept - 1;
      for (; i > 0 && strength[i - 1] < s; --i) {
        strength[i] = strength[i - 1];
        best[i]     = best[i - 1];
      }
      strength[i] = s;
      best[i]     = &l;
    }
    uint32_t slot = 0;
    for (; slot < kept; ++slot)
      GxLightSet(slot, best[slot], origin);
    for (; slot < GXULIGHT_MAX_DEVICE; ++slot)
      GxLightEnable(slot, 0);
  }
}

BENCHMARK(Ours_SetDeviceLights1000);
BENCHMARK(Base_SetDeviceLights1000);

}  // namespace
