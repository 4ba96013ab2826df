// Per-draw render-state traffic through the flat interface on the recording back end: a push,
// ten sets of which five repeat the current value, the flush and the pop. The baseline makes the
// same ten calls straight to the back end's send hook. Also counts the heap allocations per draw
// in steady state.
#include "YMem.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using NQuillan::CImVector;

namespace {

constexpr EGxRenderState s_drawStates[10] = {
    GxRs_Fog,      GxRs_DepthTest, GxRs_BlendingMode, GxRs_ColorOp0, GxRs_LodBias0,       // changed
    GxRs_Lighting, GxRs_Culling,   GxRs_DepthFunc,    GxRs_FogColor, GxRs_MatDiffuse};    // repeated

// The allocation count of the longest run, printed once at exit.
struct CAllocReport {
  uint64_t allocs = 0;
  int64_t  draws  = 0;
  void Record(uint64_t a, int64_t d) {
    if (d > draws) {
      allocs = a;
      draws  = d;
    }
  }
  ~CAllocReport() {
    if (draws)
      printf("allocations per draw: %g (%llu in %lld draws)\n", (double)allocs / (double)draws,
             (unsigned long long)allocs, (long long)draws);
  }
} s_allocs;

void Draw() {
  GxRsPush();
  GxRsSet(GxRs_Fog, 0);
  GxRsSet(GxRs_DepthTest, 0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Decal);
  GxRsSet(GxRs_LodBias0, 0.5f);
  GxRsSet(GxRs_Lighting, 1);
  GxRsSet(GxRs_Culling, 1);
  GxRsSet(GxRs_DepthFunc, (int32_t)GxCmp_LEqual);
  GxRsSet(GxRs_FogColor, CImVector(0xFFFF0000u));
  GxRsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
  g_theGxDevicePtr->IRsSync(0);
  GxRsPop();
}

void Ours_RsDrawTraffic(benchmark::State& state) {
  CGxTestDeviceScope device;
  device->IRsSync(1);
  for (int i = 0; i < 16; ++i)   // reach steady state: every array at its working size
    Draw();
  device->ClearRecords();
  uint64_t allocs0 = 0, frees0 = 0, allocs1 = 0, frees1 = 0;
  YMemGetCallCounts(&allocs0, &frees0);
  int64_t draws = 0;
  for (auto _ : state) {
    Draw();
    device->ClearRecords();
    ++draws;
  }
  YMemGetCallCounts(&allocs1, &frees1);
  double perDraw = draws ? (double)(allocs1 - allocs0) / (double)draws : 0.0;
  state.counters["allocs_per_draw"] = perDraw;
  s_allocs.Record(allocs1 - allocs0, draws);
}

void Base_RsDrawTraffic(benchmark::State& state) {
  CGxTestDeviceScope device;
  CGxDevice* hw = device.Get();
  for (auto _ : state) {
    for (EGxRenderState which : s_drawStates)
      hw->IRsSendToHw(which);
    device->ClearRecords();
  }
}

}  // namespace

BENCHMARK(Ours_RsDrawTraffic);
BENCHMARK(Base_RsDrawTraffic);
