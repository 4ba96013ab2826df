// Benchmark needs a display
// Terrain drawing on the OpenGL device (run it under tools/with-display for Mesa's llvmpipe): a
// frame of every chunk of the sample map from a fixed camera above it, drawn as the world's chunk
// pass draws them (each chunk's transform, mesh and layer passes), against a bare GL draw of the
// same triangles from one static vertex array with one texture, one draw per pass.
#include "SampleMapScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using NQuillan::C3Vector;

namespace {

// The sample map with the camera 700 units above its middle.
struct Scene {
  sample_map::Scene       map{"mapdraw", C3Vector(0.0f, 0.0f, 700.0f)};
  CGxDevice*              device = map.device;
  C3Vector                eye    = map.eye;
  std::vector<CMapChunk*> chunks = map.chunks;
  // The bare draw: every chunk's full-detail triangles, chunks with more layers first.
  std::vector<float>    positions, uvs;
  std::vector<uint32_t> indices;
  uint32_t              passEnd[4] = {};   // index count drawn in pass p
  GLuint                texture    = 0;

  Scene() {
    if (!device)
      return;
    std::stable_sort(chunks.begin(), chunks.end(), [](const CMapChunk* a, const CMapChunk* b) {
      return std::min(a->nLayers, 4u) > std::min(b->nLayers, 4u);
    });
    BuildBareMesh();
  }
  void BuildBareMesh() {
    for (const CMapChunk* c : chunks) {
      uint32_t base = (uint32_t)(positions.size() / 3);
      for (uint32_t v = 0; v < 145; ++v) {
        C3Vector p = c->vertices[v] + c->origin - eye;
        positions.insert(positions.end(), {p.x, p.y, p.z});
        uvs.insert(uvs.end(), {p.y * 0.24f, p.x * 0.24f});
      }
      for (uint32_t s = 0; s < 64; ++s) {
        uint32_t c00 = (s / 8) * 17 + s % 8;
        if ((c->holeMask >> ((s / 16) * 4 + (s % 8) / 2)) & 1)
          continue;
        for (const auto& t : s_vertexIndex)
          for (uint32_t k = 0; k < 3; ++k)
            indices.push_back(base + c00 + t[k]);
      }
      for (uint32_t p = 0; p < std::min(c->nLayers, 4u); ++p)
        passEnd[p] = (uint32_t)indices.size();
    }
    texture = map.BareTexture();
  }
  void SetCamera() { map.SetCamera(); }

  // Every chunk as the world's chunk pass draws it.
  void DrawFrame() {
    GxSceneClear(3);
    GxRsPush();
    GxXformPush(GxXform_World);
    for (CMapChunk* c : chunks) {
      map.SetChunkTransform(c);
      c->Render();
    }
    GxXformPop(GxXform_World);
    GxRsPop();
    glFinish();
  }

  void DrawBareFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, uvs.data());
    for (uint32_t p = 0; p < 4 && passEnd[p]; ++p) {
      if (p == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      glDrawElements(GL_TRIANGLES, (GLsizei)passEnd[p], GL_UNSIGNED_INT, indices.data());
    }
    glDisable(GL_BLEND);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
  }
};

Scene& S() {
  static Scene s_scene;
  return s_scene;
}

void Ours_DrawSampleMap(benchmark::State& state) {
  Scene& s = S();
  if (!s.device) {
    state.SkipWithError("no OpenGL display (run under tools/with-display)");
    return;
  }
  s.SetCamera();
  for (uint32_t i = 0; i < sample_map::WARM_FRAMES; ++i)
    s.DrawFrame();
  for (auto _ : state)
    s.DrawFrame();
  state.counters["chunks"] = (double)s.chunks.size();
}

void Base_DrawSampleMap(benchmark::State& state) {
  Scene& s = S();
  if (!s.device) {
    state.SkipWithError("no OpenGL display (run under tools/with-display)");
    return;
  }
  sample_map::BareGlState();
  for (uint32_t i = 0; i < sample_map::WARM_FRAMES; ++i)
    s.DrawBareFrame();
  for (auto _ : state)
    s.DrawBareFrame();
}

SAMPLE_MAP_BENCHMARK(Ours_DrawSampleMap);
SAMPLE_MAP_BENCHMARK(Base_DrawSampleMap);

}  // namespace
