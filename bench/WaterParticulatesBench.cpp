// Underwater specks: one frame of CWaterParticulates (Update and Render of 4000 particles, the
// quads into scratch memory on the test device) against a plain loop that adds one vector to
// 4000 points and transforms them by the view matrix.
#include "Quillan/C44Matrix.h"
#include "Quillan/CRandom.h"
#include "Services/Texture.h"
#include "WorldClient/WaterParticulates.h"
#include "gx/GxApi.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <memory>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

C44Matrix View() {
  C44Matrix m;
  m.Rotate(0.3f, C3Vector(0, 1, 0), true);
  return m;
}

void Ours_Particulates4000(benchmark::State& state) {
  CGxTestDeviceScope device;
  TextureInitialize();
  {
    auto specks = std::make_unique<CWaterParticulates>(1.0f / 36.0f, 30.0f, "Textures\\WaterPoop02.pxp");
    specks->Reset(0);
    specks->Enable(true);
    GxXformSetView(View());
    C3Vector camera(0.0f);
    for (auto _ : state) {
      camera.x += 0.01f;
      specks->Update(1.0f / 60.0f, camera);
      benchmark::DoNotOptimize(specks->Render());
    }
  }
  TextureShutdown();
}
BENCHMARK(Ours_Particulates4000);

void Base_Particulates4000(benchmark::State& state) {
  static C3Vector points[WATERPARTICULATES_MAX], out[WATERPARTICULATES_MAX];
  for (C3Vector& p : points)
    p = C3Vector(NQuillan::g_random.Signed() * 15.0f, NQuillan::g_random.Signed() * 15.0f,
                 NQuillan::g_random.Signed() * 15.0f);
  C44Matrix view = View();
  C3Vector  step(0.01f, 0.0f, 0.0f);
  for (auto _ : state) {
    for (uint32_t i = 0; i < WATERPARTICULATES_MAX; ++i) {
      points[i] += step;
      out[i] = points[i] * view;
    }
    benchmark::DoNotOptimize(out[WATERPARTICULATES_MAX - 1]);
  }
}
BENCHMARK(Base_Particulates4000);

}  // namespace
