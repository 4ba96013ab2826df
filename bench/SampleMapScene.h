// The sample map ("Testmap") loaded on a windowed OpenGL device for the terrain drawing
// benchmarks, the orthographic camera straight down over it, and the plain GL state and texture
// their bare baselines draw with.
#pragma once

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

#include <string>
#include <vector>

// A drawing benchmark of the sample: many frames (at least two seconds of them), timed by the
// wall clock, since the renderer's threads do much of the work.
#define SAMPLE_MAP_BENCHMARK(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)

namespace sample_map {

constexpr uint32_t W = 640, H = 480;
// The orthographic view: the whole sample, 1080 x 810 units around the eye.
constexpr float HALF_W = 540.0f, HALF_H = 405.0f, DEPTH = 2000.0f;
// Frames drawn before a benchmark's timing starts, so that it times the steady frame: the first
// frames upload textures, fill buffers and make the driver compile its state combinations.
constexpr uint32_t WARM_FRAMES = 3;

// Hooks of a benchmark's own data and modules: files written beside the sample before the scan,
// modules started before the map module (tables its initialisation reads) and stopped after it.
struct Hooks {
  void (*writeData)(const std::string& dir) = nullptr;
  void (*start)()                           = nullptr;
  void (*stop)()                            = nullptr;
};

// The baselines' texture: 8 x 8 white, linear; the caller deletes it.
inline GLuint MakeBareTexture() {
  std::vector<uint32_t> white(8 * 8, 0xFFFFFFFFu);
  GLuint                texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

class Scene {
public:
  CGxDevice*                   device = nullptr;
  std::string                  dir;
  NQuillan::C3Vector           eye;
  std::vector<CMapChunk*>      chunks;   // every loaded chunk, its layer textures on the device

  Scene(const char* tempName, const NQuillan::C3Vector& eyePos, Hooks hooks = {})
      : dir(BenchTempDir(tempName)), eye(eyePos), m_hooks(hooks) {
    device = BenchCreateGlDevice(W, H);
    if (!device)
      return;
    YDebugSetOutputHook([](const char*) {});
    MapGenWriteSample(dir, nullptr);
    if (m_hooks.writeData)
      m_hooks.writeData(dir);
    BenchMapStartServices(dir.c_str());
    if (m_hooks.start)
      m_hooks.start();
    CMap::Initialize();
    CWorld::SetFarClip(1000.0f);
    CWorld::fogEnd             = 1e6f;
    CWorld::textureLodDistance = 1e6f;
    CWorld::LoadMap("Testmap", NQuillan::C3Vector(0.0f, 0.0f, 10.0f));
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
  }
  ~Scene() {
    if (!device)
      return;
    if (m_bareTexture)
      glDeleteTextures(1, &m_bareTexture);
    MapUnload();
    CMap::Shutdown();
    if (m_hooks.stop)
      m_hooks.stop();
    BenchMapStopServices();
    GxDevDestroy(device);
  }
  Scene(const Scene&)            = delete;
  Scene& operator=(const Scene&) = delete;

  // Straight down from the eye, orthographic over the whole sample.
  void SetCamera() const {
    NQuillan::C44Matrix projection, view;
    GxuXformCreateOrtho(&projection, -HALF_W, HALF_W, -HALF_H, HALF_H, -DEPTH, DEPTH);
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    GxXformSetProjection(projection);
    GxXformSetView(view);
    g_worldScene.cameraPos    = eye;
    g_worldScene.cameraTarget = NQuillan::C3Vector(0.0f, 0.0f, 0.0f);
  }

  // The chunk's corner relative to the eye, as the world's passes place it.
  void SetChunkTransform(const CMapChunk* c) const {
    NQuillan::C44Matrix world;
    world.d0 = c->origin.x - eye.x, world.d1 = c->origin.y - eye.y, world.d2 = c->origin.z - eye.z;
    GxXformSet(GxXform_World, world);
  }

  // The baselines' one texture, made once.
  GLuint BareTexture() {
    if (!m_bareTexture)
      m_bareTexture = MakeBareTexture();
    return m_bareTexture;
  }

private:
  Hooks  m_hooks;
  GLuint m_bareTexture = 0;
};

// Plain GL from a known state after the device's passes: unit 0 active, no texture generation,
// transform or coordinate array on units 0 .. 3, no normal or colour array (the device's arrays
// point into its own memory), no shader programs, the same view and projection, no lighting,
// depth tested.
inline void BareGlState() {
  using UnitFn = void (*)(GLenum);
  auto active = reinterpret_cast<UnitFn>(SDL_GL_GetProcAddress("glActiveTexture"));
  auto client = reinterpret_cast<UnitFn>(SDL_GL_GetProcAddress("glClientActiveTexture"));
  for (GLenum unit : {GL_TEXTURE0 + 3, GL_TEXTURE0 + 2, GL_TEXTURE0 + 1, GL_TEXTURE0 + 0}) {
    if (active) {
      active(unit);
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
    }
    if (client) {
      client(unit);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisable(0x8804);   // GL_FRAGMENT_PROGRAM_ARB
  glDisable(0x8620);   // GL_VERTEX_PROGRAM_ARB
  for (uint32_t i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-HALF_W, HALF_W, -HALF_H, HALF_H, -DEPTH, DEPTH);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColor4f(1, 1, 1, 1);
}

}  // namespace sample_map
