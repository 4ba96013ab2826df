// Benchmark needs a display
// The shell's screens on the OpenGL device (run it under tools/with-display for Mesa's
// llvmpipe): a frame with the console down (256 lines kept, 10 shown) at 640 x 480 against the
// same frame with the console up and its layers empty; and a loading screen progress report at
// 800 x 600 (its three images drawn and presented) against a bare frame of a clear, one textured
// quad and a present. Iterations are chosen by wall time: the software renderer draws in
// threads of its own, so the calling thread's processor time is a small part of a frame.
#include "Client/LoadingScreen.h"
#include "Console/ConsoleClient.h"

#include "BenchTemp.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Gxu/GxuFont.h"
#include "Gxu/Gxu.h"
#include "Scrn/Scrn.h"
#include "YFile2.h"
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"
#include "gx/GxApi.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// An uncompressed 32-bit TGA of one colour.
void WriteTga(const std::string& path, uint16_t width, uint16_t height, uint32_t bgra) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2, bytes[12] = (uint8_t)width, bytes[13] = (uint8_t)(width >> 8);
  bytes[14] = (uint8_t)height, bytes[15] = (uint8_t)(height >> 8), bytes[16] = 32, bytes[17] = 8;
  for (uint32_t i = 0; i < (uint32_t)width * height; ++i)
    for (int b = 0; b < 4; ++b)
      bytes.push_back((uint8_t)(bgra >> (8 * b)));
  FILE* out = fopen(path.c_str(), "wb");
  if (!out)
    return;
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
}

// A windowed OpenGL device over a data folder with the console's font and the loading images.
class CScreen {
public:
  CScreen(benchmark::State& state, uint32_t width, uint32_t height) {
    m_dir = BenchTempDir("qorshell");
    std::filesystem::create_directories(m_dir + "/Fonts");
    // The console's face and the screen layers' stock face.
    for (const char* face : {"ARIALN.ttf", "FRIZQT__.TTF"})
      std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir + "/Fonts/" + face);
    WriteTga(m_dir + "/Interface/Glues/loading.tga", 256, 256, 0xFF204080);
    WriteTga(m_dir + "/Interface/Glues/LoadingBar/Loading-BarFill.tga", 256, 32, 0xFF00FF00);
    WriteTga(m_dir + "/Interface/Glues/LoadingBar/Loading-BarBorder.tga", 256, 32, 0x80FFFFFF);
    YFileSetBasePath(m_dir.c_str());
    YFileRescanBaseDir();
    CGxFormat format(1, width, height, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
    m_device = GxDevCreate(GxApi_OpenGl, nullptr, &format);
    if (!m_device) {
      state.SkipWithError("no OpenGL display (run under tools/with-display)");
      return;
    }
    GxuFontInitialize();
    ScrnInitialize(nullptr);
    ConsoleCommandInitialize();
  }
  ~CScreen() {
    if (m_device) {
      ConsoleCommandDestroy();
      CVarDestroy();
      ScrnDestroy();
      GxuFontShutdown();
      GxDevDestroy(m_device);
    }
    YFileSetBasePath("");
    YFileRescanBaseDir();
  }
  explicit operator bool() const { return m_device != nullptr; }

private:
  std::string m_dir;
  CGxDevice*  m_device = nullptr;
};

// The console with 256 lines, 10 of them shown, down or up (a second of idles slides it).
void StartConsole(bool down) {
  ConsoleScreenInitialize(nullptr);
  ConsoleCommandExecute("consolelines 10", 0);
  for (int i = 0; i < 300; ++i)
    ConsoleWrite(("console line " + std::to_string(i) + " with some text after it").c_str(), 0);
  ConsoleSetVisible(down ? 1 : 0);
  EvtIdleData idle{0.1f, 0};
  for (int i = 0; i < 20; ++i)
    ConsoleIdleHandler(&idle, nullptr);
}

void Ours_ConsolePaint(benchmark::State& state) {
  CScreen screen(state, 640, 480);
  if (!screen)
    return;
  StartConsole(true);
  for (auto _ : state)
    ScrnPaint();
  ConsoleScreenDestroy();
}
BENCHMARK(Ours_ConsolePaint)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void Base_ConsolePaint(benchmark::State& state) {
  CScreen screen(state, 640, 480);
  if (!screen)
    return;
  StartConsole(false);
  for (auto _ : state)
    ScrnPaint();
  ConsoleScreenDestroy();
}
BENCHMARK(Base_ConsolePaint)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// ---- the loading screen --------------------------------------------------------------------------------
void Ours_LoadingScreenProgress(benchmark::State& state) {
  CScreen screen(state, 800, 600);
  if (!screen)
    return;
  LoadingScreenEnable();
  uint32_t line = 0;
  for (auto _ : state)
    LoadingScreenProgress(line++ % 100, 100);
  LoadingScreenDisable();
  state.counters["redraws/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(Ours_LoadingScreenProgress)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

std::vector<uint32_t> s_texels(256 * 256, 0xFF204080u);

void Texels(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void*, uint32_t* pitch,
            const void** texels) {
  if (command != GxTex_Latch)
    return;
  *pitch  = width * 4;
  *texels = s_texels.data();
}

void Base_LoadingScreenProgress(benchmark::State& state) {
  CScreen screen(state, 800, 600);
  if (!screen)
    return;
  CGxTex* tex = nullptr;
  GxTexCreate(256, 256, GxTex_Argb8888, CGxTexFlags(), nullptr, Texels, &tex);
  const C3Vector pos[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const C2Vector tc[4]  = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  const C3Vector normal(0.0f, 0.0f, 1.0f);
  const uint16_t indices[4] = {0, 1, 2, 3};
  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 500.0f);
  for (auto _ : state) {
    GxSceneClear(3);   // colour and depth
    GxXformSetProjection(ortho);
    GxXformSetView(C44Matrix());
    GxRsPush();
    GxRsSet(GxRs_Lighting, (int32_t)0);
    GxRsSet(GxRs_Fog, (int32_t)0);
    GxRsSet(GxRs_Texture0, static_cast<void*>(tex));
    GxPrimLockVertexPtrs(4, pos, sizeof(C3Vector), &normal, 0, nullptr, 0, nullptr, 0, tc, sizeof(C2Vector), nullptr,
                         0);
    GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
    GxPrimUnlockVertexPtrs();
    GxRsPop();
    GxScenePresent(3);
  }
  GxTexDestroy(tex);
  state.counters["redraws/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(Base_LoadingScreenProgress)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
