// A frame of 500 instances of a model of 3 geosets with 2-layer materials added to the scene and
// rendered on the test back end, against issuing the same locks, states and draws directly
// through the device; and a hit of the model cache against a copy of the cached model.
#include "Model/ModelPrivate.h"

#include "Gxu/GxuLight.h"
#include "Services/Texture.h"
#include "YMem.h"
#include "gx/GxApi.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <vector>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// Measures drawing a crowd of model copies, and fetching one copy by name. The fixture builds one
// model by hand, copies it 500 times and spaces the copies along x. The scene benchmark passes
// them through begin, add and render in that order, while its baseline reads the same shared
// geosets and world matrices and calls the device itself. The cache pair reuses the fixture's
// model and draws nothing. Building and closing the models stays outside the timed loops.
constexpr uint32_t INSTANCES = 500;
constexpr uint32_t GEOSETS   = 3;

struct Quad {
  C3Vector positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  C3Vector normals[4]   = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  C2Vector uvs[4]       = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uint16_t indices[6]   = {0, 1, 2, 0, 2, 3};
};

// Three shared geosets, each with its own two-layer opaque material.
HMODEL BuildModel(CTexture* texture) {
  Quad          q;
  HMODEL        model  = ModelCreateCustom(nullptr, 4, q.positions, q.normals, q.uvs, 3, q.indices, 6, texture, 0, 0,
                                           CImVector(0xFFFFFFFFu), 0);
  CModelShared* shared = ModelObject(model)->m_shared;
  CModelSimple* data   = static_cast<CModelSimple*>(ModelDataOf(ModelObject(model)));
  // The loop below stores a new handle in slot 0, so the material made by ModelCreateCustom is
  // closed first; otherwise its handle would be lost.
  HandleClose(data->m_materials[0]);
  shared->m_geosets.SetCount(GEOSETS);
  // The arrays grow together because index i ties a geoset to its colour, material and texture.
  data->m_geosets.SetCount(GEOSETS), data->m_colors.SetCount(GEOSETS);
  data->m_materials.SetCount(GEOSETS), data->m_textures.SetCount(GEOSETS);
  for (uint32_t i = 0; i < GEOSETS; ++i) {
    ModelSetCustomGeometry(&shared->m_geosets[i], 4, q.positions, q.normals, q.uvs, 3, q.indices, 6, i);
    shared->m_geosets[i].colorIndex = i;
    data->m_colors[i].m_color       = CImVector(0xFFFFFFFFu);
    data->m_materials[i]            = ModelCreateMaterial(&data->m_textures[i], i, texture, 0, 0, 0);
    CModelMaterial* m = data->m_materials[i];
    // Adds the second layer on the instance's material, sampling texture i as well. The shared
    // half of the material gets a matching layer two lines down, so that both halves list the same
    // layers.
    CTexLayer*      l = m->m_layers.New();
    l->m_blend = 1, l->m_slot[0].texIndex = (int32_t)i, l->m_coordMode = 2;
    m->m_shared->m_layers.New()->m_blend = 1;
  }
  return model;
}

struct SceneFixture {
  CGxTestDeviceScope  device;
  CTexture*           texture = TextureCreateSolid(CImVector(0xFF808080u), nullptr);
  HMODEL              model   = BuildModel(texture);
  std::vector<HMODEL> instances;

  SceneFixture() {
    for (uint32_t i = 0; i < INSTANCES; ++i) {
      instances.push_back(ModelCopy(model, 0));
      // Each copy has its own world matrix, so copy 7 stands at x = 7 while the geometry stays
      // shared.
      ModelDataOf(ModelObject(instances.back()))->m_world.d0 = (float)i;
    }
  }
  // Copies, model and texture are closed and the textures flushed in this body, which runs before
  // the device member is destroyed.
  ~SceneFixture() {
    for (HMODEL m : instances)
      HandleClose(m);
    HandleClose(model);
    HandleClose(texture);
    TextureFlushAll();
  }
};

void Ours_Scene500x3x2(benchmark::State& state) {
  SceneFixture f;
  uint64_t     allocsAfterFirst = 0, frees = 0, allocs = 0;
  bool         first            = true;
  for (auto _ : state) {
    ModelSceneBegin(C3Vector(0.0f), C3Vector(1, 0, 0));
    for (HMODEL m : f.instances)
      ModelAddToScene(m, 0);
    ModelSceneRender(nullptr);
    // The counter is read after the first frame, so allocations that only warm up the scene's
    // storage are left out.
    if (first) {
      YMemGetCallCounts(&allocsAfterFirst, &frees);
      first = false;
    }
  }
  YMemGetCallCounts(&allocs, &frees);
  // This is the total over all later frames, not a figure per frame; a run of a single iteration
  // reports 0.
  state.counters["allocs_after_first_frame"] = (double)(allocs - allocsAfterFirst);
  state.SetItemsProcessed(state.iterations() * INSTANCES);
}

// The same work straight through the device: per shared geoset one lock, per layer its states,
// per instance what a model's draw sets: its lights and fog around them, its world transform,
// texture stage and material states, and the draw.
void Base_Scene500x3x2(benchmark::State& state) {
  SceneFixture  f;
  CModelShared* shared = ModelObject(f.model)->m_shared;
  CGxTex*       gx     = TextureGetGxTex(f.texture, 1, nullptr);
  for (auto _ : state) {
    // Paired with the pop at the end of the frame, so the states set in between do not carry over
    // into the next one.
    GxRsPush();
    // Geosets are outermost, then layers, then instances. A frame therefore takes 3 vertex and
    // index locks but 3 * 2 * 500 = 3000 draws.
    for (uint32_t g = 0; g < GEOSETS; ++g) {
      const CGeosetShared& geo = shared->m_geosets[g];
      GxPrimLockVertexPtrs(4, geo.position.Data(), 12, geo.normal.Data(), 12, nullptr, 0, nullptr, 0,
                           geo.texCoord[0].Data(), 8, nullptr, 0);
      GxPrimLockIndexPtr(3, 6, geo.primitiveVertices.Data());
      for (uint32_t layer = 0; layer < 2; ++layer) {
        GxRsSet(GxRs_Lighting, (int32_t)1);
        GxRsSet(GxRs_Fog, (int32_t)1);
        GxRsSet(GxRs_DepthTest, (int32_t)1);
        GxRsSet(GxRs_DepthWrite, (int32_t)1);
        GxRsSet(GxRs_Culling, (int32_t)1);
        // The layer number serves as the blending mode: 0 for the first layer and 1 for the
        // second, matching the m_blend of 1 set in BuildModel.
        GxRsSet(GxRs_BlendingMode, (int32_t)layer);
        GxRsSet(GxRs_ColorOp0, (int32_t)1);
        GxRsSet(GxRs_Texture0, (void*)gx);
        for (HMODEL m : f.instances) {
          const C34Matrix& w = ModelDataOf(ModelObject(m))->m_world;
          // The five fog states are read before the lights are set and written back after the
          // draw, so each instance leaves the fog as it found it.
          CImVector        fogColor;
          float            fogStart, fogEnd, fogDensity;
          int32_t          fogMode;
          GxRsGet(GxRs_FogColor, &fogColor);
          GxRsGet(GxRs_FogStart, &fogStart);
          GxRsGet(GxRs_FogEnd, &fogEnd);
          GxRsGet(GxRs_FogDensity, &fogDensity);
          GxRsGet(GxRs_FogMode, &fogMode);
          C3Vector origin(0.0f);
          // Lights are chosen for the middle of the quad, which spans 0 to 1 in x and y: copy 7
          // asks at (7.5, 0.5, 0).
          GxuLightSetDeviceLights(&origin, 8, C3Vector(w.d0 + 0.5f, w.d1 + 0.5f, w.d2));
          GxXformPush(GxXform_World);
          // Widens the 3x4 matrix to 4x4: each axis row gets a 0, and the translation row d gets a
          // 1.
          GxXformSet(GxXform_World, C44Matrix(w.a0, w.a1, w.a2, 0, w.b0, w.b1, w.b2, 0, w.c0, w.c1, w.c2, 0, w.d0,
                                              w.d1, w.d2, 1));
          GxVertexShaderSelect(0);
          GxRsSet(GxRs_TexTransform0, (int32_t)0);
          GxRsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
          GxRsSet(GxRs_MatEmissive, CImVector(0u));
          GxRsSet(GxRs_TexGen0, (int32_t)0);
          GxRsSet(GxRs_TexGen1, (int32_t)0);
          GxPrimDrawElements();
          GxXformPop(GxXform_World);
          GxRsSet(GxRs_FogColor, fogColor);
          GxRsSet(GxRs_FogStart, fogStart);
          GxRsSet(GxRs_FogEnd, fogEnd);
          GxRsSet(GxRs_FogDensity, fogDensity);
          GxRsSet(GxRs_FogMode, fogMode);
        }
      }
      GxPrimUnlockIndexPtr();
      GxPrimUnlockVertexPtrs();
    }
    GxRsPop();
  }
  state.SetItemsProcessed(state.iterations() * INSTANCES);
}

// ---- the cache -------------------------------------------------------------------------------------
void Ours_CacheHit(benchmark::State& state) {
  SceneFixture f;
  // The model is entered under this name by hand, before timing, so no file has to be loaded for
  // the lookups to hit.
  ModelCacheAddAt("World\\Doodad\\Tree.mdx", f.model, 0, 0, nullptr);
  for (auto _ : state) {
    HMODEL copy = ModelCacheFind("World\\Doodad\\Tree.mdx", nullptr);
    benchmark::DoNotOptimize(copy);
    HandleClose(copy);
  }
  // Runs while the fixture is still alive, so the cache is emptied before the model and the device
  // go away.
  ModelCacheClear();
}

void Base_CacheHit(benchmark::State& state) {
  SceneFixture f;
  for (auto _ : state) {
    // Copies the same model without a lookup by name, so the gap between the two benchmarks is
    // what the cache adds.
    HMODEL copy = ModelCopy(f.model, 0);
    benchmark::DoNotOptimize(copy);
    HandleClose(copy);
  }
}

}  // namespace

BENCHMARK(Ours_Scene500x3x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_Scene500x3x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_CacheHit);
BENCHMARK(Base_CacheHit);
