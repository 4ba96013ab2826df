// The screenshot write: a 1280 x 1024 captured frame into a TGA file through the screen layers'
// writer, against fwrite of the same bytes (header, pixels and footer) to a file of its own.
#include "Quillan/CImVector.h"
#include "Scrn/Scrn.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using NQuillan::CImVector;

namespace {

constexpr uint32_t W = 1280, H = 1024;
constexpr size_t   TGA_EXTRA = 18 + 26;   // header and footer

const std::vector<CImVector>& Frame() {
  static std::vector<CImVector> s_frame = [] {
    std::vector<CImVector> frame(W * H);
    for (uint32_t i = 0; i < W * H; ++i)
      frame[i].Set(0xFF000000u | i * 2654435761u >> 8);
    return frame;
  }();
  return s_frame;
}

std::string Path(const char* name) {
  return std::string(P_tmpdir) + "/qor-bench-" + std::to_string(getpid()) + "-" + name;
}

void Ours_ScreenshotWrite(benchmark::State& state) {
  std::string path = Path("ours.tga");
  for (auto _ : state)
    if (!ScrnWriteScreenshot(path.c_str(), Frame().data(), W, H))
      state.SkipWithError("the screenshot was not written");
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * (W * H * 4 + TGA_EXTRA));
}
BENCHMARK(Ours_ScreenshotWrite)->Unit(benchmark::kMillisecond);

void Base_ScreenshotWrite(benchmark::State& state) {
  std::string path = Path("base.tga");
  std::vector<uint8_t> header(18), footer(26);
  for (auto _ : state) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
      state.SkipWithError("cannot write the file");
      break;
    }
    fwrite(header.data(), 1, header.size(), file);
    fwrite(Frame().data(), 1, W * H * 4, file);
    fwrite(footer.data(), 1, footer.size(), file);
    fclose(file);
  }
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * (W * H * 4 + TGA_EXTRA));
}
BENCHMARK(Base_ScreenshotWrite)->Unit(benchmark::kMillisecond);

}  // namespace
