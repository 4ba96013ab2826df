// Sky: one cloud generation step (32 rows of 256 texels at level of detail 1, noise, density,
// gradient, lighting and the upload mark) against a plain loop computing the same 4-octave value
// noise for those texels.
#include "Console/ConsoleCommand.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Sky.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

namespace {

struct SkyScope {
  CGxTestDeviceScope device;
  SkyScope() {
    ConsoleCommandInitialize();
    DayNightInitialize(nullptr);
    SkyCloudSetLod(1);
    DayNightInfo* info = DayNightGetInfo();
    info->timeOfDay    = 0.5f;
    info->cameraForward = NQuillan::C3Vector(1, 0, 0);
    DayNightUpdate();
  }
  ~SkyScope() {
    DayNightShutdown();
    ConsoleCommandDestroy();
  }
};

void Ours_CloudStep(benchmark::State& state) {
  SkyScope scope;
  for (auto _ : state) {
    SkyCloudStep(false);
    benchmark::DoNotOptimize(SkyGet()->clouds.texels[0]);
  }
}
BENCHMARK(Ours_CloudStep);

void Base_CloudStep(benchmark::State& state) {
  static const float lattice[4] = {8, 16, 32, 64};
  static float       noise[32 * 256];
  uint32_t           row0 = 0;
  float              z    = 0.0f;
  for (auto _ : state) {
    for (uint32_t y = 0; y < 32; ++y)
      for (uint32_t x = 0; x < 256; ++x) {
        float n = 0.0f, amp = 1.0f;
        for (uint32_t k = 0; k < 4; ++k, amp *= 0.5f) {
          float f = lattice[k] / 256.0f;
          n += amp * SkyValueNoise((float)x * f, (float)(row0 + y) * f, z);
        }
        noise[y * 256 + x] = n;
      }
    row0 = (row0 + 32) & 255;
    if (!row0)
      z += 1.0f / 256.0f;
    benchmark::DoNotOptimize(noise[0]);
  }
}
BENCHMARK(Base_CloudStep);

}  // namespace
