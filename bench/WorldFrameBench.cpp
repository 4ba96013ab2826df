// Benchmark needs a display
// A whole world frame of the sample map on the OpenGL device (run it under tools/with-display for
// Mesa's llvmpipe): time, CWorld::Prepare, Update, fog, Render and the detail pass, then the
// model scene, from a perspective camera above the map's western side that looks past the
// building to the shore, the ocean, the sky and the fog at the morning's light. The baseline draws
// the same triangles bare: the frame's polygons as GL's feedback mode gives them after clipping,
// in window coordinates from one static buffer with one texture, the first drawing of each
// triangle in one opaque draw and its later drawings (the terrain's blended layers) in one
// blended draw.
#define GL_GLEXT_PROTOTYPES
#include "SampleMapScene.h"

#include "MDLFile/MDLFile.h"
#include "Model/Model.h"
#include "WorldClient/DayNight.h"

#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_set>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

constexpr uint32_t W = sample_map::W, H = sample_map::H;
constexpr float    FOV = 1.2f, FAR_CLIP = 1000.0f, TIME_OF_DAY = 0.4f;
constexpr uint32_t LOAD_FRAMES = 8;   // while the textures and frames load, before the capture

// 40 units above the ground north of the building, looking south-west over it to the shore and
// the ocean beyond, the fog thickening toward the horizon.
const C3Vector kEye(0.0f, 470.0f, 40.0f), kTarget(-300.0f, 200.0f, 0.0f);

struct World {
  CGxDevice*  device = nullptr;
  std::string dir;
  uint32_t    tick   = 0;
  bool        started = false, ready = false;
  // The baseline: x, y, z in window units, s, t; the first drawings, then the repeats.
  std::vector<float> vertices;
  uint32_t    opaque = 0, blended = 0;   // vertex counts
  GLuint      buffer = 0, texture = 0;
  uint32_t    polygons = 0;

  World() {
    device = BenchCreateGlDevice(W, H);
    if (!device)
      return;
    YDebugSetOutputHook([](const char*) {});
    dir = BenchTempDir("worldframe");
    if (!MapGenWriteSample(dir, nullptr))
      return;
    started = true;
    BenchMapStartServices(dir.c_str());
    MDLFileInitialize();
    ModelInitialize();
    CWorld::SetFarClip(FAR_CLIP);
    CWorld::Initialize();
    CWorld::LoadMap("Testmap", kEye);
    DayNightGetInfo()->timeOfDay = TIME_OF_DAY;
    for (uint32_t i = 0; i < LOAD_FRAMES; ++i) {
      AsyncFileReadWaitAll();
      Frame();
    }
    ready = Capture();
  }
  ~World() {
    if (!started) {
      if (device)
        GxDevDestroy(device);
      return;
    }
    if (buffer)
      glDeleteBuffers(1, &buffer);
    if (texture)
      glDeleteTextures(1, &texture);
    if (CWorld::IsMapLoaded())
      CWorld::UnloadMap();
    CWorld::Shutdown();
    ModelCacheClear();
    ModelDestroy();
    MDLFileDestroy();
    BenchMapStopServices();
    GxDevDestroy(device);
  }
  World(const World&)            = delete;
  World& operator=(const World&) = delete;

  // One frame as the world frame runs it.
  void Frame() {
    tick += 16;
    CWorld::SetTime(tick, 0.016f);
    AsyncFileReadPoll(nullptr, nullptr);
    C44Matrix view, projection;
    C3Vector  origin(0.0f), dir = kTarget - kEye, up(0.0f, 0.0f, 1.0f);
    GxuXformCreateLookAt(&origin, &dir, &up, &view);
    GxuXformCreateProjection(&projection, FOV, (float)W / (float)H, CWorld::nearClip, FAR_CLIP);
    GxXformSetView(view);
    GxXformSetProjection(projection);
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    CWorld::Prepare(kEye, kTarget);
    CWorld::Update();
    CWorld::SetFogState();
    dir.Normalize();
    ModelSceneBegin(C3Vector(0.0f), dir);
    ModelSceneSetFrustum();
    CWorld::Render();
    CWorld::RenderDetailDoodads();
    ModelSceneRender(nullptr);
    glFinish();
  }

  // One frame in feedback mode: its clipped polygons, fanned into triangles.
  bool Capture() {
    constexpr uint32_t VERTEX = 11;   // x, y, z, r, g, b, a, s, t, r, q
    std::vector<GLfloat> feedback(1u << 22);
    GLint                n = -1;
    for (uint32_t tries = 0; tries < 4 && n < 0; ++tries) {
      glFeedbackBuffer((GLsizei)feedback.size(), GL_3D_COLOR_TEXTURE, feedback.data());
      glRenderMode(GL_FEEDBACK);
      Frame();
      n = glRenderMode(GL_RENDER);
      if (n < 0)
        feedback.resize(feedback.size() * 4);
    }
    if (n <= 0)
      return false;
    std::vector<float> first, again;
    std::unordered_set<std::string> seen;
    auto put = [](std::vector<float>& out, const GLfloat* v) {
      float q = v[10] != 0.0f ? v[10] : 1.0f;
      out.insert(out.end(), {v[0], v[1], v[2], v[7] / q, v[8] / q});
    };
    for (GLint i = 0; i < n;) {
      GLint token = (GLint)feedback[i++];
      if (token == GL_POLYGON_TOKEN) {
        GLint count = (GLint)feedback[i++];
        const GLfloat* v = &feedback[i];
        i += count * VERTEX;
        ++polygons;
        for (GLint k = 1; k + 1 < count; ++k) {
          const GLfloat* tri[3] = {v, v + k * VERTEX, v + (k + 1) * VERTEX};
          std::string key;
          for (const GLfloat* p : tri)
            key.append(reinterpret_cast<const char*>(p), 3 * sizeof(GLfloat));
          std::vector<float>& out = seen.insert(key).second ? first : again;
          for (const GLfloat* p : tri)
            put(out, p);
        }
      } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                 token == GL_COPY_PIXEL_TOKEN) {
        i += VERTEX;
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        i += 2 * VERTEX;
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        i += 1;
      } else {
        return false;
      }
    }
    opaque  = (uint32_t)(first.size() / 5);
    blended = (uint32_t)(again.size() / 5);
    vertices = std::move(first);
    vertices.insert(vertices.end(), again.begin(), again.end());
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return opaque > 0;
  }

  GLuint Texture() {
    if (!texture)
      texture = sample_map::MakeBareTexture();
    return texture;
  }
};

World& TheWorld() {
  static World s_world;
  return s_world;
}

bool Usable(benchmark::State& state, const World& w) {
  if (!w.device) {
    state.SkipWithError("no OpenGL display (run under tools/with-display)");
    return false;
  }
  if (!w.ready) {
    state.SkipWithError("the sample's frame could not be captured");
    return false;
  }
  return true;
}

void Ours_WorldFrameSampleMap(benchmark::State& state) {
  World& w = TheWorld();
  if (!Usable(state, w))
    return;
  for (uint32_t i = 0; i < sample_map::WARM_FRAMES; ++i)
    w.Frame();
  for (auto _ : state)
    w.Frame();
  state.counters["polygons"] = (double)w.polygons;
  state.counters["chunks"]   = (double)g_worldScene.visibleChunks;
}

void Base_WorldFrameSampleMap(benchmark::State& state) {
  World& w = TheWorld();
  if (!Usable(state, w))
    return;
  sample_map::BareGlState();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, W, 0.0, H, 0.0, -1.0);
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LEQUAL);
  GLuint texture = w.Texture();
  auto   draw    = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glBindBuffer(GL_ARRAY_BUFFER, w.buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), nullptr);
    glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), (const void*)(3 * sizeof(float)));
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei)w.opaque);
    if (w.blended) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDrawArrays(GL_TRIANGLES, (GLint)w.opaque, (GLsizei)w.blended);
      glDisable(GL_BLEND);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
  };
  for (uint32_t i = 0; i < sample_map::WARM_FRAMES; ++i)
    draw();
  for (auto _ : state)
    draw();
  state.counters["triangles"] = (double)(w.opaque + w.blended) / 3;
}

SAMPLE_MAP_BENCHMARK(Ours_WorldFrameSampleMap);
SAMPLE_MAP_BENCHMARK(Base_WorldFrameSampleMap);

}  // namespace
