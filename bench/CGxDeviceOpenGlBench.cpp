// Benchmark needs a display
// The OpenGL device's heavy paths against plain baselines on the same kind of context (run it
// under tools/with-display for Mesa's llvmpipe): a full 512 x 512 texture upload against a bare
// glTexImage2D of the same bytes; a 64 x 64 dirty-rectangle update against that full upload;
// the colour swap of 16384 immediate vertices against memcpy; software skinning against a plain
// loop with the math library; and a 1280 x 1024 capture against a bare glReadPixels.
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"
#include "gx/GxApi.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C33Matrix;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t TEX      = 512;
constexpr uint32_t VERTICES = 16384;
constexpr uint32_t CAPTURE_W = 1280, CAPTURE_H = 1024;

// One static image of 512 x 512 words (1 MiB), filled on the first call. The device's callback and
// the bare upload both read it, so both sides send the same bytes.
std::vector<uint32_t>& Texels() {
  static std::vector<uint32_t> s_texels(TEX * TEX, 0xFF336699u);
  return s_texels;
}

// Answers the latch command alone and leaves the outputs untouched for others. The pitch is in
// bytes, so a width of 512 gives 2048, and the pointer stays valid after the return because the
// image is static.
void Callback(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void*, uint32_t* pitch,
              const void** texels) {
  if (command != GxTex_Latch)
    return;
  *pitch  = width * 4;
  *texels = Texels().data();
}

// A windowed device for one benchmark, or a skipped benchmark without a display.
class CDevice {
public:
  // SkipWithError does not leave the benchmark's function, so each user has to test the device and
  // return before touching GL or the texture.
  CDevice(benchmark::State& state, uint32_t width = 640, uint32_t height = 480) {
    CGxFormat format(1, width, height, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0);
    m_device = static_cast<CGxDeviceOpenGl*>(GxDevCreate(GxApi_OpenGl, nullptr, &format));
    if (!m_device)
      state.SkipWithError("no OpenGL display (run under tools/with-display)");
  }
  // The texture goes first, while the device it was made on still exists. Both pointers stay null
  // until their object is made, so a failed or texture-less run passes through here too.
  ~CDevice() {
    if (m_tex)
      GxTexDestroy(m_tex);
    if (m_device)
      GxDevDestroy(m_device);
  }
  explicit operator bool() const { return m_device != nullptr; }

  // Creates the texture on the first call, with one upload. Call it before the timed loop, or the
  // creation is measured as well.
  CGxTex* Texture() {
    if (!m_tex) {
      GxTexCreate(TEX, TEX, GxTex_Argb8888, CGxTexFlags(), nullptr, Callback, &m_tex);
      GxTexUpdate(m_tex, nullptr, 1);   // created once: later uploads replace
    }
    return m_tex;
  }

  CGxDeviceOpenGl* m_device = nullptr;
  CGxTex*          m_tex    = nullptr;
};

// ---- texture uploads -------------------------------------------------------------------------------
void Ours_TexUpload512(benchmark::State& state) {
  CDevice device(state);
  if (!device)
    return;
  CGxTex* tex = device.Texture();
  for (auto _ : state) {
    GxTexUpdate(tex, nullptr, 1);
    // Waits until GL has finished the upload; without it the loop could time little more than the
    // queueing of commands.
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * TEX * TEX * 4);
}
BENCHMARK(Ours_TexUpload512)->Unit(benchmark::kMicrosecond);

void Base_TexUpload512(benchmark::State& state) {
  CDevice device(state);
  if (!device)
    return;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  for (auto _ : state) {
    // This format and type read each word as 0xAARRGGBB: 0xFF336699 is alpha FF, red 33, green 66,
    // blue 99.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TEX, TEX, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, Texels().data());
    glFinish();
  }
  glDeleteTextures(1, &name);
  state.SetBytesProcessed(state.iterations() * TEX * TEX * 4);
}
BENCHMARK(Base_TexUpload512)->Unit(benchmark::kMicrosecond);

void Ours_TexRect64(benchmark::State& state) {
  CDevice device(state);
  if (!device)
    return;
  CGxTex* tex = device.Texture();
  for (auto _ : state) {
    // The rectangle from 128 to 192 on both axes holds 4096 texels, 1/64 of the image.
    GxTexUpdate(tex, 128, 128, 192, 192, 1);
    glFinish();
  }
}
BENCHMARK(Ours_TexRect64)->Unit(benchmark::kMicrosecond);

// The baseline of the rectangle is the texture's full upload.
void Base_TexRect64(benchmark::State& state) {
  CDevice device(state);
  if (!device)
    return;
  CGxTex* tex = device.Texture();
  for (auto _ : state) {
    GxTexUpdate(tex, nullptr, 1);
    glFinish();
  }
}
BENCHMARK(Base_TexRect64)->Unit(benchmark::kMicrosecond);

// ---- immediate vertices ----------------------------------------------------------------------------
std::vector<CImVector>& Colors() {
  static std::vector<CImVector> s_colors = [] {
    std::vector<CImVector> colors(VERTICES);
    // The product wraps at 32 bits and the shift clears its top byte, so the OR makes that byte
    // 0x80 in each colour. For i = 1, 0x9E3779B1 becomes 0x009E3779 and then 0x809E3779.
    for (uint32_t i = 0; i < VERTICES; ++i)
      colors[i].Set(0x80000000u | i * 2654435761u >> 8);
    return colors;
  }();
  return s_colors;
}

void Ours_ColorSwap16k(benchmark::State& state) {
  std::vector<uint32_t> out(VERTICES);
  for (auto _ : state) {
    CGxDeviceOpenGl::SwapColors(VERTICES, Colors().data(), sizeof(CImVector), out.data());
    // Nothing reads the output, so these two calls keep the compiler from dropping the writes.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * VERTICES * 4);
}
BENCHMARK(Ours_ColorSwap16k);

void Base_ColorSwap16k(benchmark::State& state) {
  std::vector<uint32_t> out(VERTICES);
  for (auto _ : state) {
    // Moves the same 65536 bytes without reordering any, which leaves the bare memory traffic to
    // compare with.
    memcpy(out.data(), Colors().data(), VERTICES * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * VERTICES * 4);
}
BENCHMARK(Base_ColorSwap16k);

// Input for both skinning benchmarks, with the outputs sized here so that neither loop allocates.
// Each vertex has four bone bytes, all 0, so they name only the one matrix that is set. The
// rotation axis has unit length (0.36 + 0.64 = 1).
struct CSkinInput {
  std::vector<C3Vector> pos, normal, outPos, outNormal;
  std::vector<uint8_t>  bones;
  C34Matrix             matrix;
  CSkinInput() : pos(VERTICES), normal(VERTICES), outPos(VERTICES), outNormal(VERTICES), bones(VERTICES * 4, 0) {
    matrix.Rotation(0.7f, C3Vector(0.0f, 0.6f, 0.8f), true);
    matrix.d0 = 1.0f, matrix.d1 = 2.0f, matrix.d2 = 3.0f;
    for (uint32_t i = 0; i < VERTICES; ++i) {
      pos[i]    = C3Vector((float)i, (float)(i % 7), 0.5f);
      normal[i] = C3Vector(0.0f, 1.0f, 0.0f);
    }
  }
};

void Ours_Skin16k(benchmark::State& state) {
  CSkinInput in;
  CGxDeviceOpenGl device;   // skinning needs no window or context
  // One matrix is enough because the bone indices are all 0; it is set outside the timed loop.
  device.XformSetBones(1, &in.matrix);
  for (auto _ : state) {
    device.SkinVertices(VERTICES, in.pos.data(), sizeof(C3Vector), in.normal.data(), sizeof(C3Vector),
                        in.bones.data(), 4, in.outPos.data(), in.outNormal.data());
    benchmark::DoNotOptimize(in.outPos.data());
    benchmark::ClobberMemory();
  }
  // This device did not come from GxDevCreate, so it is shut down directly and not through
  // GxDevDestroy.
  device.DeviceDestroy();
}
BENCHMARK(Ours_Skin16k);

void Base_Skin16k(benchmark::State& state) {
  CSkinInput in;
  // Normals are directions and must not take the translation (1, 2, 3), so they use the linear
  // part alone. It is extracted once, outside the timing.
  C33Matrix linear = in.matrix.Linear();
  for (auto _ : state) {
    for (uint32_t i = 0; i < VERTICES; ++i) {
      in.outPos[i]    = in.pos[i] * in.matrix;
      in.outNormal[i] = in.normal[i] * linear;
    }
    benchmark::DoNotOptimize(in.outPos.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Base_Skin16k);

// ---- capture -------------------------------------------------------------------------------------
void Ours_Capture1280x1024(benchmark::State& state) {
  // The window is made as large as the capture, so the rectangle read covers all of it.
  CDevice device(state, CAPTURE_W, CAPTURE_H);
  if (!device)
    return;
  // The colour must be set before the clear that uses it. Both happen once, so the loop times only
  // the reading.
  GxSceneSetClearColor(CImVector(0xFF336699u));
  GxSceneClear(3);
  TYGrowableArray<CImVector> pixels;
  // The rectangle takes the height before the width.
  for (auto _ : state)
    GxDevReadColor(CiRect(0, 0, CAPTURE_H, CAPTURE_W), pixels);
  state.SetBytesProcessed(state.iterations() * CAPTURE_W * CAPTURE_H * 4);
}
BENCHMARK(Ours_Capture1280x1024)->Unit(benchmark::kMicrosecond);

void Base_Capture1280x1024(benchmark::State& state) {
  CDevice device(state, CAPTURE_W, CAPTURE_H);
  if (!device)
    return;
  GxSceneSetClearColor(CImVector(0xFF336699u));
  GxSceneClear(3);
  std::vector<uint32_t> pixels(CAPTURE_W * CAPTURE_H);
  // Rows are packed without padding, 5120 bytes each, so 1024 of them fill the vector exactly. No
  // glFinish is needed in the loop, as glReadPixels into client memory returns once the pixels are
  // there.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (auto _ : state)
    glReadPixels(0, 0, CAPTURE_W, CAPTURE_H, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  state.SetBytesProcessed(state.iterations() * CAPTURE_W * CAPTURE_H * 4);
}
BENCHMARK(Base_Capture1280x1024)->Unit(benchmark::kMicrosecond);

}  // namespace
