// Benchmark needs a display
// Chunk liquids on the OpenGL device (run it under tools/with-display for Mesa's llvmpipe): a
// frame of a 4 x 4 lake of water chunks and a 2 x 2 magma field, each chunk refilled into the
// device's shared buffer and drawn as its strip, against a bare GL draw of the same triangles
// from one static vertex buffer. The lake covers a few pixels, so the figures are of the work
// before rasterisation.
#define GL_GLEXT_PROTOTYPES
#include "BenchMap.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/GxApi.h"
#include "BenchTemp.h"
#include "tools/texwrite/TexWrite.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

constexpr uint32_t WATER_CHUNKS = 16, MAGMA_CHUNKS = 4;
constexpr float    CHUNK        = 33.333332f;

// The liquids with their chunks: water tiles 4 with depths, magma tiles 6.
struct Lake {
  std::vector<std::unique_ptr<CMapChunk>>    chunks;
  std::vector<std::unique_ptr<CChunkLiquid>> liquids;
  Lake() {
    for (uint32_t c = 0; c < WATER_CHUNKS + MAGMA_CHUNKS; ++c) {
      auto chunk  = std::make_unique<CMapChunk>();
      auto liquid = std::make_unique<CChunkLiquid>();
      bool magma  = c >= WATER_CHUNKS;
      chunk->origin = C3Vector(-(float)(c % 4) * CHUNK, -(float)(c / 4) * CHUNK, 0.0f);
      liquid->chunk = chunk.get();
      for (uint32_t k = 0; k < 81; ++k) {
        liquid->verts[k].bytes[0] = (uint8_t)(k * 3);
        liquid->verts[k].height   = 1.0f;
      }
      for (uint8_t& t : liquid->tiles)
        t = magma ? 6 : 4;
      chunks.push_back(std::move(chunk));
      liquids.push_back(std::move(liquid));
    }
  }
};

// A windowed device with the liquids module, or a skipped benchmark without a display.
class CDevice {
public:
  explicit CDevice(benchmark::State& state) {
    m_device = BenchCreateGlDevice(640, 480);
    if (!m_device) {
      state.SkipWithError("no OpenGL display (run under tools/with-display)");
      return;
    }
    BenchMapStartServices(nullptr);
    MapWaterInitialize();
    // The lake a few pixels across: both sides measure the path to the device, not the fill.
    C44Matrix p;
    p.a0 = p.b1 = 1.0f / 4000.0f;
    p.d0 = p.d1 = 0.5f;
    GxXformSetProjection(p);
    GxXformSetView(C44Matrix());
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    GxRsSet(GxRs_Lighting, 0);
    GxRsSet(GxRs_DepthTest, 0);
    GxRsSet(GxRs_Culling, 0);
  }
  ~CDevice() {
    if (!m_device)
      return;
    MapWaterDestroy();
    BenchMapStopServices();
    GxDevDestroy(m_device);
  }
  explicit operator bool() const { return m_device != nullptr; }
  CGxDevice* m_device = nullptr;
};

// 30 solid frames for water and magma in a fresh data folder, loaded until both are ready.
void Frames() {
  std::string dir = BenchTempDir("qor-water");
  for (const char* kind : {"river/lake_a", "lava/lava"}) {
    std::string folder = dir + "/XTextures/" + std::string(kind).substr(0, std::string(kind).find('/'));
    std::filesystem::create_directories(folder);
    for (uint32_t k = 1; k <= 30; ++k)
      tex_test::WriteFile(dir + "/XTextures/" + kind + "." + std::to_string(k) + ".tga",
                          tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [](uint32_t) { return 0xFF3060A0u; })));
  }
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  for (uint32_t k = 0; k < 100 && !(MapWaterLiquidReady(4) && MapWaterLiquidReady(6)); ++k) {
    AsyncFileReadWaitAll();
    MapWaterGetLiquidTexture(4);
    MapWaterGetLiquidTexture(6);
  }
}

void Ours_LiquidChunks20(benchmark::State& state) {
  CDevice device(state);
  if (!device)
    return;
  Lake lake;
  Frames();
  if (!MapWaterLiquidReady(4) || !MapWaterLiquidReady(6)) {
    state.SkipWithError("liquid frames not ready");
    return;
  }
  for (auto _ : state) {
    MapWaterNewFrame();
    for (uint32_t c = 0; c < WATER_CHUNKS + MAGMA_CHUNKS; ++c) {
      C44Matrix world;
      world.d0 = lake.chunks[c]->origin.x, world.d1 = lake.chunks[c]->origin.y;
      GxXformPush(GxXform_World, world);
      lake.liquids[c]->Render(c < WATER_CHUNKS ? 0 : 2);
      GxXformPop(GxXform_World);
    }
    glFinish();
  }
}
BENCHMARK(Ours_LiquidChunks20)->Unit(benchmark::kMicrosecond);

void Base_LiquidChunks20(benchmark::State& state) {
  CDevice device(state);
  if (!device)
    return;
  // The same 81 vertices and 160-index strip per chunk, every chunk in one buffer.
  struct V {
    float x, y, z, s, t;
  };
  std::vector<V>        verts;
  std::vector<uint32_t> indices;
  uint8_t               tiles[64];
  uint16_t              strip[192];
  for (uint8_t& t : tiles)
    t = 4;
  uint32_t n = MapWaterStripIndices(tiles, 4, strip);
  for (uint32_t c = 0; c < WATER_CHUNKS + MAGMA_CHUNKS; ++c) {
    uint32_t first = (uint32_t)verts.size();
    for (uint32_t k = 0; k < 81; ++k)
      verts.push_back(V{-(float)(c % 4) * CHUNK - (float)(k / 9) * 4.1666665f,
                        -(float)(c / 4) * CHUNK - (float)(k % 9) * 4.1666665f, 1.0f, 0.5f, (float)k / 81.0f});
    if (!indices.empty()) {   // joined by degenerate triangles
      indices.push_back(indices.back());
      indices.push_back(first + strip[0]);
    }
    for (uint32_t i = 0; i < n; ++i)
      indices.push_back(first + strip[i]);
  }
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(V), nullptr);
  glTexCoordPointer(2, GL_FLOAT, sizeof(V), (const void*)(3 * sizeof(float)));
  for (auto _ : state) {
    glDrawElements(GL_TRIANGLE_STRIP, (GLsizei)indices.size(), GL_UNSIGNED_INT, nullptr);
    glFinish();
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDeleteBuffers(2, buffers);
}
BENCHMARK(Base_LiquidChunks20)->Unit(benchmark::kMicrosecond);

}  // namespace
