// Benchmark needs a display
// Terrain drawing on the OpenGL device (run it under tools/with-display for Mesa's llvmpipe): a
// frame of every chunk of the sample map from a fixed camera above it, drawn as the world's chunk
// pass draws them (each chunk's transform, mesh and layer passes), against a bare GL draw of the
// same triangles from one static vertex array with one texture, one draw per pass.
#include "BenchMap.h"
#include "BenchTemp.h"
#include "Common/MapDefs.h"
#include "Gxu/Gxu.h"
#include "MapGen.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "YErr.h"
#include "YFile2.h"
#include "gx/GxApi.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr uint32_t W = 640, H = 480;

// The sample map loaded on a windowed OpenGL device, the camera 700 units above its middle.
struct Scene {
  CGxDevice*            device = nullptr;
  std::string           dir    = BenchTempDir("mapdraw");
  C3Vector              eye{0.0f, 0.0f, 700.0f};
  std::vector<CMapChunk*> chunks;
  // The bare draw: every chunk's full-detail triangles, chunks with more layers first.
  std::vector<float>    positions, uvs;
  std::vector<uint32_t> indices;
  uint32_t              passEnd[4] = {};   // index count drawn in pass p
  GLuint                texture    = 0;

  Scene() {
    device = BenchCreateGlDevice(W, H);
    if (!device)
      return;
    YDebugSetOutputHook([](const char*) {});
    BenchMapOpenSample(dir);
    CWorld::SetFarClip(1000.0f);
    CWorld::fogEnd             = 1e6f;
    CWorld::textureLodDistance = 1e6f;
    CWorld::LoadMap("Testmap", C3Vector(0.0f, 0.0f, 10.0f));
    for (CMapBaseObj* o = MapMemChunkList().Head(); o; o = MapMemChunkList().Next(o)) {
      CMapChunk* c = static_cast<CMapChunk*>(o);
      if (!c->bLoaded)
        continue;
      c->lod      = 3;
      c->distance = 10.0f;
      for (uint32_t i = 0; i < c->nLayers && i < 4; ++i)
        if (c->layers[i])
          TextureGetGxTex(c->layers[i]->texture, 1, nullptr);
      chunks.push_back(c);
    }
    std::stable_sort(chunks.begin(), chunks.end(), [](const CMapChunk* a, const CMapChunk* b) {
      return std::min(a->nLayers, 4u) > std::min(b->nLayers, 4u);
    });
    BuildBareMesh();
  }
  ~Scene() {
    if (!device)
      return;
    if (texture)
      glDeleteTextures(1, &texture);
    MapUnload();
    CMap::Shutdown();
    BenchMapStopServices();
    GxDevDestroy(device);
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
    std::vector<uint32_t> white(8 * 8, 0xFFFFFFFFu);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Straight down, orthographic over the whole sample (1080 x 810 units).
  void SetCamera() {
    C44Matrix projection, view;
    GxuXformCreateOrtho(&projection, -540.0f, 540.0f, -405.0f, 405.0f, -2000.0f, 2000.0f);
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    GxXformSetProjection(projection);
    GxXformSetView(view);
    g_worldScene.cameraPos    = eye;
    g_worldScene.cameraTarget = C3Vector(0.0f, 0.0f, 0.0f);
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
  for (auto _ : state) {
    GxSceneClear(3);
    GxRsPush();
    GxXformPush(GxXform_World);
    for (CMapChunk* c : s.chunks) {
      C44Matrix world;
      world.d0 = c->origin.x - s.eye.x, world.d1 = c->origin.y - s.eye.y, world.d2 = c->origin.z - s.eye.z;
      GxXformSet(GxXform_World, world);
      c->Render();
    }
    GxXformPop(GxXform_World);
    GxRsPop();
    glFinish();
  }
  state.counters["chunks"] = (double)s.chunks.size();
}

void Base_DrawSampleMap(benchmark::State& state) {
  Scene& s = S();
  if (!s.device) {
    state.SkipWithError("no OpenGL display (run under tools/with-display)");
    return;
  }
  // Plain GL from a known state: unit 0 active, the same view and projection, no lighting.
  using ActiveTextureFn = void (*)(GLenum);
  if (auto active = reinterpret_cast<ActiveTextureFn>(SDL_GL_GetProcAddress("glActiveTexture"))) {
    for (GLenum unit : {GL_TEXTURE0 + 1, GL_TEXTURE0 + 0}) {
      active(unit);
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
    }
  }
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-540.0, 540.0, -405.0, 405.0, -2000.0, 2000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColor4f(1, 1, 1, 1);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, s.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, s.uvs.data());
    for (uint32_t p = 0; p < 4 && s.passEnd[p]; ++p) {
      if (p == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      glDrawElements(GL_TRIANGLES, (GLsizei)s.passEnd[p], GL_UNSIGNED_INT, s.indices.data());
    }
    glDisable(GL_BLEND);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
  }
}

BENCHMARK(Ours_DrawSampleMap)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_DrawSampleMap)->Unit(benchmark::kMillisecond);

}  // namespace
