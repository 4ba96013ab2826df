// Pixel conversion and texture files against memcpy and read() of the same bytes, warm caches:
// 32-bit to RGB 565, the packed copy, DXT1 decoding, a raw 32-bit TGA read and a palettised
// .pxp level decode, all 512 x 512.
#include "BenchTemp.h"
#include "Images/blit/Blit.h"
#include "Images/Tga.h"
#include "PXPFile/Pxp.h"
#include "YFile2.h"
#include "YMem.h"
#include "tools/texwrite/TexWrite.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t SIDE   = 512;
// The cast comes first, so the product is made in size_t: 262,144 pixels.
constexpr size_t  PIXELS = (size_t)SIDE * SIDE;

// A fixed seed gives the same bytes on each run, and the low byte of each draw is kept. Callers
// pass different seeds so that their data does not match.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> b(size);
  std::mt19937         rng(seed);
  for (uint8_t& v : b)
    v = (uint8_t)rng();
  return b;
}

const std::vector<uint8_t>& Argb() {
  static std::vector<uint8_t> s_pixels = RandomBytes(PIXELS * 4, 1);
  return s_pixels;
}

// Blocks of random colours and indices.
const std::vector<uint8_t>& Dxt1() {
  // DXT1 packs a 4 x 4 block into 8 bytes, half a byte a pixel, so the image takes 131,072 bytes.
  static std::vector<uint8_t> s_blocks = RandomBytes(PIXELS / 2, 2);
  return s_blocks;
}

// The memcpy baseline of `bytes` bytes.
void CopyBaseline(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> src = RandomBytes(bytes, 3), dst(bytes);
  for (auto _ : state) {
    memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    // This makes the compiler treat the copied bytes as read, so it cannot drop the memcpy as dead
    // work.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

void Ours_Blit8888To565(benchmark::State& state) {
  std::vector<uint8_t> dst(PIXELS * 2);
  for (auto _ : state) {
    // Both pitches are in bytes: 2,048 for a row of 32-bit source, 1,024 for a row of 565.
    Blit({SIDE, SIDE}, BlitAlpha_Opaque, Argb().data(), SIDE * 4, BlitFormat_Argb8888, dst.data(), SIDE * 2,
         BlitFormat_Rgb565);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
// The baseline copies the size of the source, 1 MB, though the conversion writes only half of
// that.
void Base_Blit8888To565(benchmark::State& state) { CopyBaseline(state, PIXELS * 4); }

void Ours_BlitPackedCopy(benchmark::State& state) {
  std::vector<uint8_t> dst(PIXELS * 4);
  for (auto _ : state) {
    Blit({SIDE, SIDE}, BlitAlpha_Opaque, Argb().data(), SIDE * 4, BlitFormat_Argb8888, dst.data(), SIDE * 4,
         BlitFormat_Argb8888);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
void Base_BlitPackedCopy(benchmark::State& state) { CopyBaseline(state, PIXELS * 4); }

void Ours_Dxt1To8888(benchmark::State& state) {
  std::vector<uint8_t> dst(PIXELS * 4);
  for (auto _ : state) {
    // The source pitch covers a row of blocks, not of pixels: 512 / 4 = 128 blocks of 8 bytes,
    // 1,024 in all. The 128 rows of blocks then use up exactly what Dxt1() holds.
    Blit({SIDE, SIDE}, BlitAlpha_Opaque, Dxt1().data(), SIDE / 4 * 8, BlitFormat_Dxt1, dst.data(), SIDE * 4,
         BlitFormat_Argb8888);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
// Measured against a copy of the decoded size, eight times the compressed input.
void Base_Dxt1To8888(benchmark::State& state) { CopyBaseline(state, PIXELS * 4); }

// ---- a raw 32-bit TGA file against read() of the whole file ------------------------------------
struct TgaFixture {
  std::string dir, path;
  size_t      size = 0;
  TgaFixture() {
    dir  = BenchTempDir("qortgabench");
    path = dir + "/bench.tga";
    tex_test::TgaLayout layout;
    layout.width = layout.height = SIDE;
    layout.data  = std::vector<uint8_t>(Argb().begin(), Argb().end());
    tex_test::Bytes file = tex_test::Tga(layout);
    tex_test::WriteFile(path, file);
    size = file.size();
    // The file is on disk before the rescan, and the base path is its directory, so
    // Ours_TgaRead512 can open it by its bare name.
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
  }
  ~TgaFixture() {
    // rmdir takes only an empty directory, so the file has to go first.
    unlink(path.c_str());
    rmdir(dir.c_str());
  }
};

TgaFixture& Tga() {
  static TgaFixture s_fixture;
  return s_fixture;
}

// The client runs without the fill of new blocks; so does this read.
void Ours_TgaRead512(benchmark::State& state) {
  // Called for its effect alone: the file and the base path have to exist before the timed loop
  // opens anything.
  Tga();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    // A new object each time puts the open, the read and the release of the image inside the
    // measured time.
    CTgaFile tga;
    if (!tga.Open("bench.tga") || !tga.ReadImage(0)) {
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(tga.GetImage());
  }
}

void Base_TgaRead512(benchmark::State& state) {
  // The size is that of the whole file, header included, and asking for it also builds the fixture
  // ahead of the loop.
  std::vector<uint8_t> buffer(Tga().size);
  for (auto _ : state) {
    int fd = open(Tga().path.c_str(), O_RDONLY);
    ssize_t got = read(fd, buffer.data(), buffer.size());
    close(fd);
    // A failed read gives -1 and a short one a smaller count; both differ from the full size and
    // stop the run.
    if (got != (ssize_t)buffer.size()) {
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}

// ---- a palettised level with 8 alpha bits decoded to 32 bits -----------------------------------
const tex_test::Bytes& PalettePxp() {
  static tex_test::Bytes s_file = [] {
    // Two bytes a pixel: the first callback reads the first half and the second the other half, so
    // the two planes are unrelated noise.
    std::vector<uint8_t> noise = RandomBytes(PIXELS * 2, 4);
    tex_test::PxpLayout    layout  = tex_test::PxpPalette(
        SIDE, SIDE, false, 8, [&](uint32_t, uint32_t i) { return noise[i]; },
        [&](uint32_t, uint32_t i) { return noise[PIXELS + i]; });
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 4; ++c)
        layout.palette[i][c] = (uint8_t)(i * (c + 1));
    return tex_test::Pxp(layout);
  }();
  return s_file;
}

void Ours_PxpPaletteDecode(benchmark::State& state) {
  CPXPFile pxp;
  // The file is handed over once, so the loop times Lock2 alone. Its bytes sit in a static and
  // outlive `pxp`.
  if (!pxp.Source(PalettePxp().data(), (uint32_t)PalettePxp().size())) {
    state.SkipWithError("bad file");
    return;
  }
  std::vector<uint8_t> out(PIXELS * 4);
  for (auto _ : state) {
    pxp.Lock2(PIXEL_ARGB8888, 0, out.data(), nullptr);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
void Base_PxpPaletteDecode(benchmark::State& state) { CopyBaseline(state, PIXELS * 4); }

}  // namespace

// Each measurement is registered just before its baseline, so the pairs stand together in the
// report.
BENCHMARK(Ours_Blit8888To565);
BENCHMARK(Base_Blit8888To565);
BENCHMARK(Ours_BlitPackedCopy);
BENCHMARK(Base_BlitPackedCopy);
BENCHMARK(Ours_Dxt1To8888);
BENCHMARK(Base_Dxt1To8888);
BENCHMARK(Ours_TgaRead512);
BENCHMARK(Base_TgaRead512);
BENCHMARK(Ours_PxpPaletteDecode);
BENCHMARK(Base_PxpPaletteDecode);
