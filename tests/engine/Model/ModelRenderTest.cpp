/*
 * Draws small quad models through a recording device and checks what the device held at each draw.
 * A fixture puts a fresh device and two solid textures in place for every test. A typical test
 * builds a model, fills a CModelRenderData from it with Init, calls one of the render functions
 * and then reads the recorded draws or the device's counters. The matrix pool is driven by the
 * device's frame counter, which tests advance by hand before they allocate. Projected quads and
 * custom geosets leave through callbacks, so those tests record the callback's arguments instead.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Services/Texture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// What the device held at each draw.
struct CDrawState {
  int32_t   lighting, fog, depthTest, depthWrite, culling, blend, normalize, texTransform0;
  void*     texture0;
  void*     texture1;
  CImVector diffuse, fogColor;
  uint32_t  bones, shader, stackDepth;
  bool      boneStream, tex0Stream, tex1Stream;
};

// Copies the state just before passing each draw on to the test device. The state has to be taken
// there, because the renderer may pop its changes before the test gets control back.
class CDrawRecorder : public CGxDeviceTest {
public:
  std::vector<CDrawState> m_draws;
  const void*       m_bone = nullptr;
  const void*       m_tex0 = nullptr;
  const void*       m_tex1 = nullptr;

  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const NQuillan::C2Vector* tex0,
                                    uint32_t tex0Stride, const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override {
    // PrimDrawElements takes no arguments, so the stream pointers are remembered from the latest
    // lock. A second draw under the same lock therefore reports the same streams.
    m_bone = bone, m_tex0 = tex0, m_tex1 = tex1;
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
  }
  void PrimDrawElements() override {
    CDrawState s{};
    GxRsGet(GxRs_Lighting, &s.lighting);
    GxRsGet(GxRs_Fog, &s.fog);
    GxRsGet(GxRs_DepthTest, &s.depthTest);
    GxRsGet(GxRs_DepthWrite, &s.depthWrite);
    GxRsGet(GxRs_Culling, &s.culling);
    GxRsGet(GxRs_BlendingMode, &s.blend);
    GxRsGet(GxRs_NormalizeNormals, &s.normalize);
    GxRsGet(GxRs_TexTransform0, &s.texTransform0);
    GxRsGet(GxRs_Texture0, &s.texture0);
    GxRsGet(GxRs_Texture1, &s.texture1);
    GxRsGet(GxRs_MatDiffuse, &s.diffuse);
    GxRsGet(GxRs_FogColor, &s.fogColor);
    s.bones      = NumBones();
    s.shader     = m_vertexShader;
    s.stackDepth = GxRsStackOffset();
    // The pointers are reduced to present or absent. Their targets may be gone by the time a test
    // looks at the record.
    s.boneStream = m_bone, s.tex0Stream = m_tex0, s.tex1Stream = m_tex1;
    m_draws.push_back(s);
    CGxDeviceTest::PrimDrawElements();
  }
};

class ModelRender : public ::testing::Test {
protected:
  // The recorder has to be installed and created before the textures are made, so that they belong
  // to it. The device that was there before is kept for the destructor to put back.
  ModelRender() : m_device(new CDrawRecorder) {
    ModelRenderInitialize();   // each test's device counts frames from 0
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    m_texture = TextureCreateSolid(CImVector(0xFF336699u), nullptr);
    m_second  = TextureCreateSolid(CImVector(0xFF996633u), nullptr);
  }
  // Undoes the constructor in reverse: texture handles first, then the texture cache, then the
  // device, and last the earlier device is installed again. Textures are released while their
  // device still exists.
  ~ModelRender() override {
    HandleClose(m_texture);
    HandleClose(m_second);
    TextureFlushAll();   // the cached one-colour textures must not outlive this device
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  // Moves the frame counter and nothing else. Matrices of the previous frame stay readable until
  // the first allocation that follows.
  void NextFrame() { ++m_device->m_perfCounters[GxPerf_Frame]; }

  CDrawRecorder* m_device;
  CGxDevice*     m_previous;
  CTexture*      m_texture;
  CTexture*      m_second;
  CQuad          m_quad;
};

// Gives the live material, not a copy, so a change made through it shows in the next draw.
CModelMaterial* MaterialOf(HMODEL model) { return SimpleOf(model)->m_materials[0]; }

// A second layer on the custom material, with its own shared layer.
void AddLayer(HMODEL model, uint32_t blend, uint8_t alpha, int32_t texIndex) {
  // The layer list of the instance and the list in the shared material run in parallel by index.
  // Both must grow together, or the new layer would have no shared counterpart.
  CModelMaterial* m = MaterialOf(model);
  CTexLayer*      l = m->m_layers.New();
  l->m_blend = blend, l->m_alpha = alpha, l->m_slot[0].texIndex = texIndex, l->m_coordMode = 2;
  m->m_shared->m_layers.New()->m_blend = blend;
}

}  // namespace

// ---- the matrix pool ----------------------------------------------------------------------------------
TEST_F(ModelRender, MatrixHandlesLiveForOneFrame) {
  // A handle carries the slot in its low 16 bits and a generation in its high 16 bits. Here a
  // covers slots 0 to 2 and b starts at slot 3, which is why b's matrices lie three past a's.
  NextFrame();
  uint32_t a = ModelMatricesAlloc(3);
  uint32_t b = ModelMatricesAlloc(2);
  ASSERT_NE(ModelMatricesGet(a), nullptr);
  EXPECT_EQ(ModelMatricesGet(b), ModelMatricesGet(a) + 3);
  EXPECT_EQ(*ModelMatricesGet(b), C34Matrix()) << "new slots are identities";
  EXPECT_EQ(ModelMatricesGet(ModelMatricesNone()), nullptr);
  EXPECT_EQ(ModelMatricesGet(ModelMatricesAlloc(0)), nullptr);
  EXPECT_EQ(ModelMatricesGet(a | 0x8000), nullptr) << "a slot beyond the pool";
  // The frame change alone leaves a readable. The allocation of c then starts a new generation,
  // which kills a and hands out slots from 0 again.
  NextFrame();
  EXPECT_NE(ModelMatricesGet(a), nullptr) << "valid until the next frame's first allocation";
  uint32_t c = ModelMatricesAlloc(1);
  EXPECT_EQ(ModelMatricesGet(a), nullptr);
  EXPECT_EQ(c & 0xFFFF, 0u);
}

// 65536 frames take the 16-bit generation round once; consecutive frames stay apart.
TEST_F(ModelRender, GenerationWrapStillSeparatesFrames) {
  uint32_t previous = 0;
  bool     wrapped  = false;
  // 0x10001 rounds make 65536 steps from one handle to the next, enough for the generation to pass
  // from 0xFFFF to 0. The first round has no earlier handle to test, hence the check on i.
  for (uint32_t i = 0; i < 0x10001; ++i) {
    NextFrame();
    uint32_t h = ModelMatricesAlloc(1);
    if (i) {
      EXPECT_EQ(ModelMatricesGet(previous), nullptr) << i;
    }
    ASSERT_NE(ModelMatricesGet(h), nullptr);
    wrapped |= (h >> 16) == 0 && (previous >> 16) == 0xFFFF;
    previous = h;
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(ModelRender, MatricesPastSixteenBitsInOneFrameAreFatal) {
  NextFrame();
  // 0xFFFF matrices bring the slot count exactly to its limit, and one more would make it 0x10000.
  // The death test runs in a child process, so this process's pool is unharmed and works again in
  // the next frame.
  EXPECT_NE(ModelMatricesGet(ModelMatricesAlloc(0xFFFF)), nullptr);
  EXPECT_DEATH(ModelMatricesAlloc(1), "s_nextMatrix <= 0xffff");
  NextFrame();
  EXPECT_NE(ModelMatricesGet(ModelMatricesAlloc(1)), nullptr);
}

// ---- layer render states ----------------------------------------------------------------------------------
// Flags of the instance and the layer against what the device held at the draw.
TEST_F(ModelRender, LayerStatesFollowRenderAndLayerFlags) {
  // The first three columns are the input and the rest is what the device must hold. Starting from
  // a row with everything on, a single flag turns off a single state: render flag 0x4 and material
  // flag 0x01 both end lighting, 0x8 and 0x20 both end fog.
  struct Row {
    uint32_t renderFlags, materialFlags, blend;
    int32_t  lighting, fog, depthTest, depthWrite, culling;
    bool     textured;
  } rows[] = {
      {0x0, 0x00, 0, 1, 1, 1, 1, 1, true},
      {0x4, 0x00, 0, 0, 1, 1, 1, 1, true},
      {0x8, 0x00, 0, 1, 0, 1, 1, 1, true},
      {0x0, 0x01, 0, 0, 1, 1, 1, 1, true},
      {0x0, 0x20, 0, 1, 0, 1, 1, 1, true},
      {0x0, 0x40, 0, 1, 1, 0, 1, 1, true},
      {0x0, 0x80, 0, 1, 1, 1, 0, 1, true},
      {0x0, 0x10, 0, 1, 1, 1, 1, 0, true},
      {0x2, 0x00, 0, 1, 1, 1, 1, 1, false},   // first layer only, opaque layers untextured
      {0x2, 0x00, 2, 1, 1, 1, 1, 1, true},
      {0x0, 0x00, 3, 1, 1, 1, 1, 1, true},
  };
  for (const Row& r : rows) {
    HMODEL model = m_quad.Create(m_texture, r.blend, r.materialFlags);
    CModelRenderData rd;
    // The render flags go in here and not with the draw call, so each row needs its own Init.
    ASSERT_TRUE(rd.Init(model, r.renderFlags));
    m_device->m_draws.clear();
    // The layer call leaves the vertices locked so that a following call can reuse them. The
    // caller has to end the run with ModelRenderUnlockVertices.
    ModelRenderGeosetLayer(rd, &rd.geosets[0], &rd.shared->m_geosets[0], 0, 1, 1, nullptr);
    ModelRenderUnlockVertices();
    ASSERT_EQ(m_device->m_draws.size(), 1u);
    const CDrawState& s = m_device->m_draws[0];
    SCOPED_TRACE(testing::Message() << "flags " << r.renderFlags << " material " << r.materialFlags << " blend " << r.blend);
    EXPECT_EQ(s.lighting, r.lighting);
    EXPECT_EQ(s.fog, r.fog);
    EXPECT_EQ(s.depthTest, r.depthTest);
    EXPECT_EQ(s.depthWrite, r.depthWrite);
    EXPECT_EQ(s.culling, r.culling);
    EXPECT_EQ(s.blend, (int32_t)r.blend);
    EXPECT_EQ(s.texture0 != nullptr, r.textured);
    EXPECT_EQ(s.texture1, nullptr) << "the second slot names no texture";
    EXPECT_EQ(s.shader, 0u);
    // Depth 0 at the draw as well as after it shows that this path sets its states without leaving
    // a push behind.
    EXPECT_EQ(s.stackDepth, 0u);
    EXPECT_EQ(GxRsStackOffset(), 0u);
    HandleClose(model);
  }
}

// Texture index -1, and a coordinate set the geoset lacks, draw the stage untextured.
TEST_F(ModelRender, StagesWithoutTextureOrCoordinatesDrawUntextured) {
  HMODEL model = m_quad.Create(m_texture);
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  CTexLayer& layer = MaterialOf(model)->m_layers[0];
  CTexStageShared& stage = MaterialOf(model)->m_shared->m_layers[0].m_stage[0];
  // Texture and coordinate stream stand or fall together: if either the texture index or the
  // coordinate set is unusable, the draw has neither.
  struct Row { int32_t texIndex, coordSet; bool textured, stream; } rows[] = {
      {0, 0, true, true}, {-1, 0, false, false}, {0, 1, false, false}, {0, 5, false, false}};
  for (const Row& r : rows) {
    // The rows edit the live material after Init, and the draws follow the edits. The layer's
    // texture index and the stage's coordinate set are thus read at the draw, not stored by Init.
    layer.m_slot[0].texIndex = r.texIndex;
    stage.coordSet           = r.coordSet;
    m_device->m_draws.clear();
    ModelRenderGeosetLayer(rd, &rd.geosets[0], &rd.shared->m_geosets[0], 0, 1, 1, nullptr);
    ModelRenderUnlockVertices();
    ASSERT_EQ(m_device->m_draws.size(), 1u);
    EXPECT_EQ(m_device->m_draws[0].texture0 != nullptr, r.textured) << r.texIndex << " " << r.coordSet;
    EXPECT_EQ(m_device->m_draws[0].tex0Stream, r.stream) << r.texIndex << " " << r.coordSet;
  }
  HandleClose(model);
}

TEST_F(ModelRender, MaterialColourIsColourTimesTintWithLayerAlpha) {
  HMODEL model = m_quad.Create(m_texture, 2, 0, CImVector(255, 255, 128, 0));
  // The constructor takes alpha first, so the geoset colour is alpha 255, red 255, green 128, blue
  // 0. A layer alpha of 128 gives 255 * 128 / 255 = 128 for alpha and leaves the other three
  // channels alone.
  MaterialOf(model)->m_layers[0].m_alpha = 128;
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  ModelRenderGeosetLayer(rd, &rd.geosets[0], &rd.shared->m_geosets[0], 0, 1, 1, nullptr);
  ModelRenderUnlockVertices();
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  EXPECT_EQ(m_device->m_draws[0].diffuse, CImVector(128, 255, 128, 0));
  HandleClose(model);
}

// Later blended layers add nothing through fog: a pushed black fog colour; the first keeps the scene's.
TEST_F(ModelRender, SecondAdditiveLayerDrawsWithBlackFog) {
  CImVector sceneFog(0xFF405060u);
  GxRsSet(GxRs_FogColor, sceneFog);
  HMODEL model = m_quad.Create(m_texture, 3);
  AddLayer(model, 3, 255, 0);
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  ModelRenderTransparentGeoset(rd, &rd.geosets[0], &rd.shared->m_geosets[0], nullptr);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  EXPECT_EQ(m_device->m_draws[0].fogColor, sceneFog);
  EXPECT_EQ(m_device->m_draws[1].fogColor, CImVector(0xFF000000u));
  // The black fog sits one push above the scene's state. The pop after the draw brings back
  // 0xFF405060, which the two checks below confirm.
  EXPECT_EQ(m_device->m_draws[1].stackDepth, 1u);
  CImVector after;
  GxRsGet(GxRs_FogColor, &after);
  EXPECT_EQ(after, sceneFog);
  EXPECT_EQ(GxRsStackOffset(), 0u);

  // With render flag 0x1 an opaque first layer draws alone.
  MaterialOf(model)->m_layers[0].m_blend = 0;
  // Init has to run again to take the new render flag. The second layer is still additive, so flag
  // 0x1 drops it and one draw is left.
  ASSERT_TRUE(rd.Init(model, 0x1));
  m_device->m_draws.clear();
  ModelRenderTransparentGeoset(rd, &rd.geosets[0], &rd.shared->m_geosets[0], nullptr);
  EXPECT_EQ(m_device->m_draws.size(), 1u);
  HandleClose(model);
}

// Layers of different alpha lock per layer; every draw leaves the stack depth as it was.
TEST_F(ModelRender, SeparateLockDrawsEachVisibleLayer) {
  HMODEL model = m_quad.Create(m_texture, 2);
  AddLayer(model, 2, 100, 0);
  AddLayer(model, 2, 0, 0);   // invisible
  // Guards the premise: if the layers could share one setup, the renderer might take another path
  // and the count below would prove nothing about separate locks.
  ASSERT_FALSE(ModelMaterialSharesSetup(MaterialOf(model)));
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  // The device's counter keeps running, so the test compares against a starting value. Of the
  // three layers the one with alpha 0 is skipped, which leaves two batches.
  uint32_t batches = m_device->m_perfCountersCur[GxPerf_Batches];
  ModelRenderTransparentGeoset(rd, &rd.geosets[0], &rd.shared->m_geosets[0], nullptr);
  EXPECT_EQ(m_device->m_perfCountersCur[GxPerf_Batches], batches + 2);
  EXPECT_EQ(GxRsStackOffset(), 0u);
  HandleClose(model);
}

// A skinned geoset hands one matrix per matrix group to the device, with its group bytes.
TEST_F(ModelRender, SkinnedDrawHandsTheGroupMatricesToTheDevice) {
  HMODEL model = m_quad.Create(m_texture);
  CGeosetShared& g = ModelObject(model)->m_shared->m_geosets[0];
  g.skinned        = 1;
  // Three groups of one matrix each. The group bytes name a group for each of the quad's four
  // vertices, and the last vertex shares group 1 with the second.
  uint32_t counts[3] = {1, 1, 1};
  g.groupMatrixCounts.Set(3, counts);
  uint8_t groups[4] = {0, 1, 2, 1};
  g.vertexGroup.Set(4, groups);
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  NextFrame();
  // The handle must come from the current frame, so it is allocated after NextFrame. Its three
  // matrices match the three groups.
  rd.geosets[0].m_matrices = ModelMatricesAlloc(3);
  ModelRenderGeosetLayers(rd, &rd.geosets[0], &g, 0, 1, nullptr);
  ModelRenderUnlockVertices();
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  EXPECT_EQ(m_device->m_draws[0].bones, 3u);
  EXPECT_EQ(m_device->m_draws[0].shader, 1u);
  EXPECT_TRUE(m_device->m_draws[0].boneStream);

  // A group list that does not cover every vertex is not handed over.
  g.vertexGroup.SetCount(1);
  m_device->m_draws.clear();
  ModelRenderGeosetLayers(rd, &rd.geosets[0], &g, 0, 1, nullptr);
  ModelRenderUnlockVertices();
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  EXPECT_FALSE(m_device->m_draws[0].boneStream);
  HandleClose(model);
}

// Geosets beyond what the device takes, or whose primitives overrun their indices, are skipped.
TEST_F(ModelRender, GeosetsBeyondTheDeviceLimitsAreSkipped) {
  HMODEL model = m_quad.Create(m_texture);
  CGeosetShared& g = ModelObject(model)->m_shared->m_geosets[0];
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  g.primitive[0].vertexCount = 7;   // one past the indices
  ModelRenderGeosetLayer(rd, &rd.geosets[0], &g, 0, 1, 1, nullptr);
  // Back to the six indices the quad has, so that the next call can be turned down for its matrix
  // count alone.
  g.primitive[0].vertexCount = 6;
  g.skinned = 1;
  g.groupMatrixCounts.SetCount(256);
  NextFrame();
  // As many matrices as groups, so the handle is valid and the skip comes from the count of 256,
  // not from missing matrices.
  rd.geosets[0].m_matrices = ModelMatricesAlloc(256);
  ModelRenderGeosetLayers(rd, &rd.geosets[0], &g, 0, 1, nullptr);
  EXPECT_TRUE(m_device->m_draws.empty());
  EXPECT_EQ(GxRsStackOffset(), 0u);
  HandleClose(model);
}

// Several primitives in the opaque single-layer path: each is drawn.
TEST_F(ModelRender, OpaqueLayerOfSeveralPrimitivesDrawsEach) {
  HMODEL model = m_quad.Create(m_texture);
  CGeosetShared& g = ModelObject(model)->m_shared->m_geosets[0];
  // The quad's six indices are split into two primitives of three, so together they still stay
  // within the index list.
  g.primitive.SetCount(2);
  g.primitive[0].vertexCount = 3;
  g.primitive[1].type = 3, g.primitive[1].vertexCount = 3;
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  uint32_t batches = m_device->m_perfCountersCur[GxPerf_Batches];
  ModelRenderGeosetLayer(rd, &rd.geosets[0], &g, 0, 1, 1, nullptr);
  ModelRenderGeosetLayer(rd, &rd.geosets[0], &g, 0, 0, 0, nullptr);   // reuses the lock
  ModelRenderUnlockVertices();
  // Two primitives in each of two calls make four batches. The second call adds its two without a
  // new lock.
  EXPECT_EQ(m_device->m_perfCountersCur[GxPerf_Batches], batches + 4);
  HandleClose(model);
}

// An animated texture transform without this frame's matrices draws pass-through.
TEST_F(ModelRender, AnimatedTransformWithoutMatricesIsPassThrough) {
  HMODEL model = m_quad.Create(m_texture);
  CTexStageShared& stage = MaterialOf(model)->m_shared->m_layers[0].m_stage[0];
  // The stage refers to animation 0, so the shared model must count at least one texture
  // animation.
  stage.animated = 1, stage.texAnimId = 0;
  ModelObject(model)->m_shared->m_numTexAnims = 1;
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  ModelRenderGeosetLayer(rd, &rd.geosets[0], &rd.shared->m_geosets[0], 0, 1, 1, nullptr);
  ModelRenderUnlockVertices();
  NextFrame();
  // The handle is written to the model's data after Init, and the second draw picks it up without
  // another Init. The first draw had no matrices and so recorded transform state 0, the second
  // records 1.
  DataOf(model)->m_texMatrices = ModelMatricesAlloc(1);
  ModelRenderGeosetLayer(rd, &rd.geosets[0], &rd.shared->m_geosets[0], 0, 1, 1, nullptr);
  ModelRenderUnlockVertices();
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  EXPECT_EQ(m_device->m_draws[0].texTransform0, 0);
  EXPECT_EQ(m_device->m_draws[1].texTransform0, 1);
  HandleClose(model);
}

// ---- projected quads ----------------------------------------------------------------------------------------
namespace {

// The call count tells a callback that never came from one that delivered default values.
struct CProjected {
  CAaBox    box;
  C44Matrix p;
  CImVector color;
  int       calls = 0;
};
CProjected s_projected;

// The callback has no argument for user data, so its result has to go into a static.
void Project(const CAaBox& box, const C44Matrix& p, CImVector color) {
  s_projected.box = box, s_projected.p = p, s_projected.color = color;
  ++s_projected.calls;
}

}  // namespace

TEST_F(ModelRender, ProjectedQuadScaledByTwoMatchesAQuadTwiceTheSize) {
  s_Project2dCallback = Project;
  // Renders one projected quad and returns what the callback received. Doubling the world scale or
  // doubling the corner positions must lead to the same corners in the world, and so to the same
  // projection matrix.
  auto project = [&](float worldScale, float size) -> CProjected {
    CQuad quad;
    for (C3Vector& v : quad.positions)
      v = v * size;
    HMODEL model = quad.Create(m_texture, 2);
    ModelObject(model)->m_shared->m_geosets[0].selectionFlags = GEOSET_PROJECTED2D;
    NextFrame();
    uint32_t handle = ModelMatricesAlloc(1);
    C34Matrix& m    = *ModelMatricesGet(handle);
    m = C34Matrix();
    m.Rotate(0.5f, C3Vector(0.0f, 0.0f, 1.0f), true);
    m.Scale(worldScale);
    // The translation is written last, straight into the last row, so both variants sit at the
    // same place whatever their scale.
    m.d0 = 10.0f, m.d1 = -4.0f;
    CModelRenderData rd;
    rd.Init(model, 0);
    rd.geosets[0].m_matrices = handle;
    // Cleared right before the draw, so the count covers this one render call.
    s_projected = CProjected();
    ModelRenderTransparentGeoset(rd, &rd.geosets[0], &rd.shared->m_geosets[0], nullptr);
    HandleClose(model);
    return s_projected;
  };
  CProjected scaled = project(2.0f, 1.0f), large = project(1.0f, 2.0f);
  ASSERT_EQ(scaled.calls, 1);
  ASSERT_EQ(large.calls, 1);
  // Both matrices are walked as sixteen consecutive floats starting at a0. The tolerance allows
  // for the different order of the multiplications.
  const float* a = &scaled.p.a0;
  const float* b = &large.p.a0;
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(a[i], b[i], 1e-5f) << i;
  EXPECT_NEAR(scaled.box.max.z - scaled.box.min.z, 6.0f, 1e-5f);
  EXPECT_EQ(m_device->m_draws.size(), 0u) << "the world draws projected quads";

  // A first row of squared length below 0.1 draws nothing.
  CQuad  quad;
  HMODEL model = quad.Create(m_texture, 2);
  ModelObject(model)->m_shared->m_geosets[0].selectionFlags = GEOSET_PROJECTED2D;
  NextFrame();
  uint32_t handle = ModelMatricesAlloc(1);
  // A new slot is an identity, so its first row becomes (0.3, 0, 0) with a squared length of 0.09,
  // just under the limit of 0.1.
  ModelMatricesGet(handle)->Scale(0.3f);
  CModelRenderData rd;
  rd.Init(model, 0);
  rd.geosets[0].m_matrices = handle;
  s_projected = CProjected();
  ModelRenderTransparentGeoset(rd, &rd.geosets[0], &rd.shared->m_geosets[0], nullptr);
  EXPECT_EQ(s_projected.calls, 0);
  HandleClose(model);
  // The callback is global and would otherwise stay in force for later tests.
  s_Project2dCallback = nullptr;
}

// ---- custom geosets ---------------------------------------------------------------------------------------------
namespace {

struct CCustomCall {
  HMODEL    model;
  C34Matrix placement;
  void*     arg;
  int32_t   refcount;
};
CCustomCall s_custom;

void DrawCustom(HMODEL model, const C34Matrix& placement, void* arg) {
  // The reference count has to be read inside the callback, since the extra reference is gone once
  // the render function returns.
  s_custom = {model, placement, arg, model->m_refcount};
}

}  // namespace

TEST_F(ModelRender, CustomGeosetIsPlacedByTheWorldMatrixUnderItsOwnReference) {
  HMODEL model = m_quad.Create(m_texture);
  // Scale leaves the translation as it is. If it did not, the x coordinate below would come out as
  // 202 instead of 102.
  DataOf(model)->m_world.d0 = 100.0f;
  DataOf(model)->m_world.Scale(2.0f);
  CCustomGeoset object;
  object.m_position = C3Vector(1.0f, 2.0f, 3.0f);
  object.m_callback = DrawCustom;
  object.m_arg      = &object;
  ModelRenderCustomGeoset(model, &object);
  EXPECT_EQ(s_custom.model, model);
  EXPECT_EQ(s_custom.arg, &object);
  // One reference is the test's handle and the other is held for the length of the callback, so
  // the model would survive if the callback closed a handle of its own.
  EXPECT_EQ(s_custom.refcount, 2);
  EXPECT_EQ(model->m_refcount, 1);
  // Sending the origin through the placement gives the object's position in the world: (1, 2, 3)
  // doubled plus (100, 0, 0) is (102, 4, 6).
  C3Vector at = C3Vector(0.0f) * s_custom.placement;
  EXPECT_EQ(at, C3Vector(102.0f, 4.0f, 6.0f));
  HandleClose(model);
}
