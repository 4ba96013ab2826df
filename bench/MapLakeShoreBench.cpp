// Benchmark needs a display
// Liquids and ground clutter on the OpenGL device (run it under tools/with-display for Mesa's
// llvmpipe): a frame of the sample map's lake, ocean shore and clutter chunks from a fixed
// camera above them, drawn as the world draws them (each chunk's layer passes, the ocean and
// water passes through the chunk liquids, then the detail doodads), against a bare GL draw of
// the same ground, liquid and clutter triangles from one static vertex buffer with one texture,
// one draw per pass.
#define GL_GLEXT_PROTOTYPES
#include "SampleMapScene.h"

#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "WorldClient/DetailDoodad.h"
#include "WorldClient/MapWater.h"
#include "tools/mdlgen/MDLGen.h"
#include "tools/texwrite/TexWrite.h"

#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

constexpr float    TILE       = 4.1666665f;
constexpr uint32_t WATER      = 4;   // the tile type the water pass draws
constexpr uint32_t OCEAN      = 1;
constexpr float    WATER_TEX  = 0.14f, OCEAN_TEX = 0.11f;   // texture coordinates per unit

// The clutter kind (a small model in the detail folder) and its ground effect; the sample brings
// the animated frames of water and ocean.
void WriteData(const std::string& dir) { BenchWriteGrassClutter(dir, 0xFF00C000u); }

void StartTables() {
  MDLFileInitialize();
  g_groundEffectDoodadDB.Load();
  g_groundEffectTextureDB.Load();
}

void StopTables() {
  g_groundEffectTextureDB.Unload();
  g_groundEffectDoodadDB.Unload();
  MDLFileDestroy();
}

// Whether a layer has a ground effect (the hill's dirt, which grows clutter on the cells the
// sample's dominant-layer map gives it).
bool HasClutterLayer(const CMapChunk* c) {
  for (uint32_t i = 0; i < c->nLayers && i < 4; ++i)
    if (c->layers[i] && c->layers[i]->effectId)
      return true;
  return false;
}

// The sample seen from 60 units up, so the clutter on the hill (up to 50 high) is nearer than its
// fade; the ocean lies south of x = -400, the lake around (266, -266), the clutter on the hill.
struct Lake {
  sample_map::Scene         scene{"lakeshore", C3Vector(0.0f, 0.0f, 60.0f), {WriteData, StartTables, StopTables}};
  std::vector<CMapChunk*>   ground;                 // chunks with more layers first
  std::vector<CChunkLiquid*> water, ocean;
  std::vector<CMapChunk*>   clutter;
  uint32_t                  clutterVertices = 0;
  bool                      ready           = false;
  // The bare draw: x, y, z, s, t camera-relative, in one static buffer.
  std::vector<float>        vertices;
  std::vector<uint32_t>     indices;
  struct Pass {
    uint32_t begin, end;
    bool     blend;
  };
  std::vector<Pass>         passes;
  GLuint                    buffers[2] = {};

  Lake() {
    if (!scene.device)
      return;
    CWorld::renderFlags |= WRF_WATER | WRF_DETAILDOODADS;
    CWorld::detailDoodadDensity = 64;
    PickChunks();
    ready = LoadTextures();
    if (ready)
      BuildBareMesh();
  }
  ~Lake() {
    if (buffers[0])
      glDeleteBuffers(2, buffers);
  }

  void PickChunks() {
    for (CMapChunk* c : scene.chunks) {
      bool picked = false;
      if (CChunkLiquid* l = c->liquids[0]) {
        water.push_back(l);
        picked = true;
      }
      if (CChunkLiquid* l = c->liquids[1]) {
        ocean.push_back(l);
        picked = true;
      }
      if (HasClutterLayer(c)) {
        c->CreateDetailDoodads();
        if (c->detailDoodadInst) {
          clutter.push_back(c);
          picked = true;
        }
      }
      if (picked)
        ground.push_back(c);
    }
    std::stable_sort(ground.begin(), ground.end(), [](const CMapChunk* a, const CMapChunk* b) {
      return std::min(a->nLayers, 4u) > std::min(b->nLayers, 4u);
    });
  }

  // Liquid frames and clutter textures on the device before the first measured frame.
  bool LoadTextures() {
    for (uint32_t k = 0; k < 100; ++k) {
      AsyncFileReadWaitAll();
      MapWaterGetLiquidTexture(WATER);
      MapWaterGetLiquidTexture(OCEAN);
      bool clutterReady = true;
      for (CMapChunk* c : clutter)
        for (CDetailDoodadGeom* g : static_cast<CDetailDoodadInst*>(c->detailDoodadInst)->geom)
          if (g && g->texture && !TextureGetGxTex(g->texture, 1, nullptr))
            clutterReady = false;
      if (clutterReady && MapWaterLiquidReady(WATER) && MapWaterLiquidReady(OCEAN))
        return true;
    }
    return false;
  }

  uint32_t AddVertex(const C3Vector& p, float s, float t) {
    C3Vector q = p - scene.eye;
    vertices.insert(vertices.end(), {q.x, q.y, q.z, s, t});
    return (uint32_t)(vertices.size() / 5 - 1);
  }
  // A pass of the triangles added since the previous one.
  void EndPass(bool blend) {
    uint32_t begin = 0;
    for (const Pass& p : passes)
      begin = std::max(begin, p.end);
    passes.push_back(Pass{begin, (uint32_t)indices.size(), blend});
  }

  // Every chunk's full-detail triangles once; ground pass p draws the chunks with more than p
  // layers, which come first.
  void AddGround() {
    uint32_t layerEnd[4] = {};
    for (const CMapChunk* c : ground) {
      uint32_t first = (uint32_t)(vertices.size() / 5);
      for (uint32_t v = 0; v < 145; ++v) {
        C3Vector p = c->vertices[v] + c->origin;
        AddVertex(p, p.y * 0.24f, p.x * 0.24f);
      }
      for (uint32_t s = 0; s < 64; ++s) {
        uint32_t c00 = (s / 8) * 17 + s % 8;
        if ((c->holeMask >> ((s / 16) * 4 + (s % 8) / 2)) & 1)
          continue;
        for (const auto& t : s_vertexIndex)
          for (uint32_t k = 0; k < 3; ++k)
            indices.push_back(first + c00 + t[k]);
      }
      for (uint32_t p = 0; p < std::min(c->nLayers, 4u); ++p)
        layerEnd[p] = (uint32_t)indices.size();
    }
    for (uint32_t p = 0; p < 4 && layerEnd[p]; ++p)
      passes.push_back(Pass{0, layerEnd[p], p > 0});
  }

  // The strip's triangles as a list, without its joining degenerate ones.
  void AddLiquids(const std::vector<CChunkLiquid*>& list, uint32_t type, float scale) {
    for (const CChunkLiquid* l : list) {
      uint16_t strip[192];
      uint32_t n     = MapWaterStripIndices(l->tiles, type, strip);
      uint32_t first = (uint32_t)(vertices.size() / 5);
      for (uint32_t k = 0; k < 81; ++k) {
        C3Vector p = l->chunk->origin +
                     C3Vector(-(float)(k / 9) * TILE, -(float)(k % 9) * TILE, type == OCEAN ? 0.0f : l->verts[k].height);
        AddVertex(p, p.x * scale, p.y * scale);
      }
      for (uint32_t i = 0; i + 2 < n; ++i) {
        uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
          continue;
        indices.insert(indices.end(), {first + a, first + b, first + c});
      }
    }
  }

  void AddClutter() {
    for (const CMapChunk* c : clutter)
      for (const CDetailDoodadGeom* g : static_cast<CDetailDoodadInst*>(c->detailDoodadInst)->geom) {
        if (!g)
          continue;
        uint32_t first = (uint32_t)(vertices.size() / 5);
        for (uint32_t v = 0; v < g->positions.Count(); ++v)
          AddVertex(g->positions[v] + c->origin, g->texCoords[v].x, g->texCoords[v].y);
        for (uint32_t i = 0; i < g->indices.Count(); ++i)
          indices.push_back(first + g->indices[i]);
        clutterVertices += g->positions.Count();
      }
    EndPass(true);
  }

  void BuildBareMesh() {
    AddGround();
    AddLiquids(ocean, OCEAN, OCEAN_TEX);
    AddLiquids(water, WATER, WATER_TEX);
    EndPass(false);
    AddClutter();
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    scene.BareTexture();
  }
};

Lake& L() {
  static Lake s_lake;
  return s_lake;
}

bool Usable(benchmark::State& state, const Lake& lake) {
  if (!lake.scene.device) {
    state.SkipWithError("no OpenGL display (run under tools/with-display)");
    return false;
  }
  if (!lake.ready) {
    state.SkipWithError("liquid frames or clutter textures not ready");
    return false;
  }
  return true;
}

// The world's ocean (kind 1) or water (kind 0) pass over the given liquids.
void DrawLiquidPass(const std::vector<CChunkLiquid*>& list, uint32_t kind) {
  WorldLiquidList& visible = WorldSceneVisibleLiquids(kind);
  for (CChunkLiquid* l : list)
    visible.Link(l);
  WorldSceneRenderLiquids(kind);
}

// One frame as the world draws these chunks: the layers, the ocean and water passes, the clutter.
void DrawLakeFrame(Lake& lake) {
  GxSceneClear(3);
  MapWaterNewFrame();
  GxRsPush();
  GxXformPush(GxXform_World);
  for (CMapChunk* c : lake.ground) {
    lake.scene.SetChunkTransform(c);
    c->Render();
  }
  DrawLiquidPass(lake.ocean, 1);
  DrawLiquidPass(lake.water, 0);
  GxXformPop(GxXform_World);
  GxRsPop();
  GxRsPush();
  GxXformPush(GxXform_World);
  GxRsSet(GxRs_LodBias0, 0.5f);
  for (CMapChunk* c : lake.clutter) {
    lake.scene.SetChunkTransform(c);
    c->RenderDetailDoodads();
  }
  GxXformPop(GxXform_World);
  GxRsPop();
  glFinish();
}

void DrawBareLakeFrame(const Lake& lake, GLuint texture) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnable(GL_TEXTURE_2D);
  glBindBuffer(GL_ARRAY_BUFFER, lake.buffers[0]);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lake.buffers[1]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 5 * sizeof(float), nullptr);
  glTexCoordPointer(2, GL_FLOAT, 5 * sizeof(float), (const void*)(3 * sizeof(float)));
  for (const Lake::Pass& p : lake.passes) {
    if (p.blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    glDrawElements(GL_TRIANGLES, (GLsizei)(p.end - p.begin), GL_UNSIGNED_INT,
                   (const void*)(uintptr_t)(p.begin * sizeof(uint32_t)));
  }
  glDisable(GL_BLEND);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glFinish();
}

void Ours_DrawLakeShoreClutter(benchmark::State& state) {
  Lake& lake = L();
  if (!Usable(state, lake))
    return;
  lake.scene.SetCamera();
  for (uint32_t i = 0; i < sample_map::WARM_FRAMES; ++i)
    DrawLakeFrame(lake);
  for (auto _ : state)
    DrawLakeFrame(lake);
  state.counters["chunks"]   = (double)lake.ground.size();
  state.counters["water"]    = (double)lake.water.size();
  state.counters["ocean"]    = (double)lake.ocean.size();
  state.counters["clutter"]  = (double)lake.clutter.size();
  state.counters["clutterV"] = (double)lake.clutterVertices;
}

void Base_DrawLakeShoreClutter(benchmark::State& state) {
  Lake& lake = L();
  if (!Usable(state, lake))
    return;
  sample_map::BareGlState();
  GLuint texture = lake.scene.BareTexture();
  for (uint32_t i = 0; i < sample_map::WARM_FRAMES; ++i)
    DrawBareLakeFrame(lake, texture);
  for (auto _ : state)
    DrawBareLakeFrame(lake, texture);
}

SAMPLE_MAP_BENCHMARK(Ours_DrawLakeShoreClutter);
SAMPLE_MAP_BENCHMARK(Base_DrawLakeShoreClutter);

}  // namespace
