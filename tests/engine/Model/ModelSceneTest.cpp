/*
 * Checks which layers the scene queues and the order in which it draws them. The fixture begins a
 * scene, tests add models or objects to it, and the opaque and transparent passes then draw and
 * empty the queues. A recording device notes every draw, and many tests give each instance its own
 * red value so that draws can be traced back to instances. The order of tied entries is part of
 * the contract, so the scene's heap is also compared with a plain CPriorityQ that sees nothing but
 * the ranks.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Quillan/CPriorityQ.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// The journal of the draws: blend mode, shader and diffuse colour at each, and the vertex locks.
class CSceneRecorder : public CGxDeviceTest {
public:
  struct Draw {
    int32_t   blend;
    uint32_t  shader;
    CImVector diffuse;
    uint32_t  depth;
  };
  std::vector<Draw> m_draws;
  uint32_t          m_vertexLocks = 0;

  // Counts the locks and passes them on. The counter runs from the start of the fixture, so a test
  // that cares sets it to 0 first.
  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const NQuillan::C2Vector* tex0,
                                    uint32_t tex0Stride, const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override {
    ++m_vertexLocks;
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
  }
  // The state is read before the call goes on to the test device, as the renderer can change or
  // pop it straight after the draw.
  void PrimDrawElements() override {
    Draw d{};
    GxRsGet(GxRs_BlendingMode, &d.blend);
    GxRsGet(GxRs_MatDiffuse, &d.diffuse);
    d.shader = m_vertexShader;
    d.depth  = GxRsStackOffset();
    m_draws.push_back(d);
    CGxDeviceTest::PrimDrawElements();
  }
  // Reduces the journal to its blend modes in draw order. Tests give successive layers different
  // modes, so the list shows the order of the layers.
  std::vector<int32_t> Blends() const {
    std::vector<int32_t> out;
    for (const Draw& d : m_draws)
      out.push_back(d.blend);
    return out;
  }
};

class ModelScene : public ::testing::Test {
protected:
  // The texture must be made with the new device installed. The scene begins with the viewpoint at
  // the origin and the view along +x, so an object's x coordinate serves as its depth in the
  // sorting tests.
  ModelScene() : m_device(new CSceneRecorder) {
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    ++m_device->m_perfCounters[GxPerf_Frame];
    m_texture = TextureCreateSolid(CImVector(0xFF336699u), nullptr);
    ModelSceneBegin(C3Vector(0.0f), C3Vector(1, 0, 0));
  }
  // The drain has to come first: queued entries keep models alive, and ModelSceneBegin in the next
  // test insists on an empty pool. The device and the texture must still exist while it draws.
  ~ModelScene() override {
    ModelSceneRender(nullptr);   // nothing left for the next test
    HandleClose(m_texture);
    TextureFlushAll();
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  HMODEL Quad(uint32_t blend = 0, uint32_t flags = 0, CImVector color = CImVector(0xFFFFFFFFu)) {
    return m_quad.Create(m_texture, blend, flags, color);
  }
  // Opaque pass, then transparent: the number of draws in each.
  std::pair<size_t, size_t> RenderPasses() {
    // The passes empty the queues, so a test can add models again and call this once more without
    // a new ModelSceneBegin. The journal is cleared because the counts are taken from its length.
    m_device->m_draws.clear();
    ModelSceneRenderOpaque(nullptr);
    size_t opaque = m_device->m_draws.size();
    ModelSceneRenderTransparent(nullptr);
    return {opaque, m_device->m_draws.size() - opaque};
  }

  CSceneRecorder* m_device;
  CGxDevice*      m_previous;
  CTexture*       m_texture;
  CQuad           m_quad;
};

void AddLayer(HMODEL model, uint32_t blend, uint8_t alpha = 255) {
  // The instance's layers and the shared layers correspond by index, so one is added to each list.
  CModelMaterial* m = SimpleOf(model)->m_materials[0];
  CTexLayer*      l = m->m_layers.New();
  l->m_blend = blend, l->m_alpha = alpha, l->m_slot[0].texIndex = 0, l->m_coordMode = 2;
  m->m_shared->m_layers.New()->m_blend = blend;
}

// Turns the quad into the smallest skinned geoset: one group, one matrix and every vertex in group
// 0. The matrix handle is good for the current frame, so the model has to be added to the scene
// before a later frame allocates matrices.
void MakeSkinned(HMODEL model) {
  CGeosetShared& g = ModelObject(model)->m_shared->m_geosets[0];
  g.skinned        = 1;
  g.groupMatrixCounts.SetCount(1);
  g.matrices.SetCount(1);
  g.vertexGroup.SetCount(g.position.Count());
  for (uint32_t i = 0; i < g.position.Count(); ++i)
    g.vertexGroup[i] = 0;
  SimpleOf(model)->m_geosets[0].m_matrices = ModelMatricesAlloc(1);
}

// What the test expects to see again, passed as the object's argument. The distance is squared,
// and the test derives the position from it.
struct CObjectDraw {
  int32_t priority;
  float   distance;
};
std::vector<std::pair<int32_t, float>> s_objectsDrawn;

// Declared early because the frame test needs it. The definition stands near the end, in the same
// unnamed namespace opened again.
std::vector<uint32_t> QueueOrderOf(const std::vector<uint32_t>& ranks);

// Notes the values of the object itself, so the list shows the order of the calls and not a
// distance worked out by the scene.
void RecordObject(void* arg, void*) {
  const CObjectDraw* o = static_cast<const CObjectDraw*>(arg);
  s_objectsDrawn.push_back({o->priority, o->distance});
}

}  // namespace

// ---- the opaque order --------------------------------------------------------------------------------
TEST_F(ModelScene, TwoInstancesDrawLayerByLayerUnderOneLock) {
  HMODEL a = Quad(0);
  AddLayer(a, 1);
  // The copy shares the geoset with its source, which is what lets a single vertex lock serve both
  // instances.
  HMODEL b = ModelCopy(a, 0);
  ModelAddToScene(a, 0);
  ModelAddToScene(b, 0);
  m_device->m_vertexLocks = 0;
  auto passes = RenderPasses();
  EXPECT_EQ(passes.first, 4u);
  EXPECT_EQ(passes.second, 0u);
  // Both first layers come before both second layers. Going instance by instance would give 0, 1,
  // 0, 1 instead.
  EXPECT_EQ(m_device->Blends(), (std::vector<int32_t>{0, 0, 1, 1}));
  EXPECT_EQ(m_device->m_vertexLocks, 1u) << "one lock for the shared geoset";
  HandleClose(b);
  HandleClose(a);
}

TEST_F(ModelScene, TheSkinnedMultiLayerEntryComesFirst) {
  HMODEL plain = Quad(0, 0, CImVector(0xFF0000FFu));
  HMODEL skinned = Quad(0);
  AddLayer(skinned, 1);
  MakeSkinned(skinned);
  // The plain model is added first and still drawn last, so the result can't come from the order
  // of adding.
  ModelAddToScene(plain, 0);
  ModelAddToScene(skinned, 0);
  RenderPasses();
  ASSERT_EQ(m_device->m_draws.size(), 3u);
  EXPECT_EQ(m_device->m_draws[0].shader, 1u);
  EXPECT_EQ(m_device->m_draws[1].shader, 1u) << "both layers under the one skinned entry";
  EXPECT_EQ(m_device->m_draws[2].shader, 0u);
  // A skinned geoset whose matrices are not this frame's is left out.
  ++m_device->m_perfCounters[GxPerf_Frame];
  // Raising the frame counter is not enough to make the old handle stale. This first allocation of
  // the new frame does that.
  ModelMatricesAlloc(1);
  ModelAddToScene(skinned, 0);
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(0), size_t(0)));
  HandleClose(skinned);
  HandleClose(plain);
}

// Entries whose keys tie leave the queue in the order the heap's moves give, not in the order
// they were added: a fixture of twelve instances of two layers, with three kinds of low flag bits
// and two textures, pins that order draw by draw (instance number in the diffuse red, the layer
// in the blend).
TEST_F(ModelScene, TiedEntriesLeaveInTheQueuesOrder) {
  CTexture* other = TextureCreateSolid(CImVector(0xFF996633u), nullptr);
  // The queue sorts textures by address, and addresses differ from run to run. Naming the lower
  // and the higher one keeps the expected list fixed, and std::less gives a dependable order even
  // for unrelated pointers.
  CTexture* low   = std::min(m_texture, other, std::less<CTexture*>());
  CTexture* high  = std::max(m_texture, other, std::less<CTexture*>());
  HMODEL    base  = Quad(0);
  AddLayer(base, 1);
  std::vector<HMODEL> instances;
  const uint32_t      sceneFlags[] = {0, 0x4, 0, 0x8, 0, 0, 0x4, 0, 0x8, 0, 0x4, 0};
  for (uint32_t i = 0; i < 12; ++i) {
    HMODEL m = ModelCopy(base, 0);
    // Alpha comes first in this constructor, so the number lands in red. It starts at 1 and is
    // read back from the diffuse colour of the draw.
    SimpleOf(m)->m_colors[0].m_color = CImVector(0xFF, (uint8_t)(i + 1), 0, 0);
    // Instances 1, 4, 7 and 10 get the higher texture, so their numbers 2, 5, 8 and 11 close each
    // layer's list.
    SimpleOf(m)->m_textures[0].SetTexture(i % 3 == 1 ? high : low);
    instances.push_back(m);
    ModelAddToScene(m, sceneFlags[i]);
  }
  RenderPasses();
  // Within layer 0 the lower texture leads with 4 and 9 (flag 0x8), then 7 (flag 0x4), then the
  // five without flags. Those five, 3, 10, 6, 12 and 1, share one rank, and their sequence is
  // purely the heap's doing. Layer 1 leaves the same ties in another order.
  std::vector<std::pair<int32_t, int32_t>> drawn;
  for (const CSceneRecorder::Draw& d : m_device->m_draws)
    drawn.push_back({d.diffuse.r, d.blend});
  // By ordinal; then the texture, by address; then the larger low flag bits; ties as the heap
  // gives them.
  EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{
                       {4, 0}, {9, 0}, {7, 0}, {3, 0}, {10, 0}, {6, 0}, {12, 0}, {1, 0}, {11, 0}, {2, 0}, {5, 0}, {8, 0},
                       {9, 1}, {4, 1}, {7, 1}, {12, 1}, {1, 1}, {10, 1}, {6, 1}, {3, 1}, {2, 1}, {11, 1}, {5, 1}, {8, 1}}));
  for (HMODEL m : instances)
    HandleClose(m);
  HandleClose(base);
  HandleClose(other);
}

// Frames of the same entry count whose ranks differ (the instances added in another order, a
// texture swapped) each get their own order; a frame repeating an earlier one's ranks repeats
// its order. Each frame is checked against the plain queue over ranks worked out here: by
// layer, then the texture by address, then the larger low flag bits.
TEST_F(ModelScene, EachFrameOrdersItsOwnRanks) {
  CTexture* other = TextureCreateSolid(CImVector(0xFF996633u), nullptr);
  CTexture* high  = std::max(m_texture, other, std::less<CTexture*>());
  HMODEL    base  = Quad(0);
  AddLayer(base, 1);
  const uint32_t      sceneFlags[] = {0, 0x4, 0, 0x8, 0, 0, 0x4, 0, 0x8, 0, 0x4, 0};
  std::vector<HMODEL> instances;
  for (uint32_t i = 0; i < 12; ++i) {
    HMODEL m = ModelCopy(base, 0);
    SimpleOf(m)->m_colors[0].m_color = CImVector(0xFF, (uint8_t)(i + 1), 0, 0);
    instances.push_back(m);
  }
  // Queues one frame and compares it with the plain queue. Bit i of highMask puts instance i on
  // the higher texture, and addOrder gives the order of adding, which matters for ties.
  auto frame = [&](const std::vector<uint32_t>& addOrder, uint32_t highMask) {
    SCOPED_TRACE(::testing::Message() << "first added " << addOrder[0] << ", high textures " << highMask);
    std::vector<uint32_t> ranks;
    for (uint32_t i : addOrder) {
      bool onHigh = (highMask >> i & 1) != 0;
      SimpleOf(instances[i])->m_textures[0].SetTexture(onHigh ? high : (high == other ? m_texture : other));
      // A smaller rank is drawn earlier, so the larger flag gets the smaller number: 0x8 is 0, 0x4
      // is 1 and no flag is 2.
      uint32_t flagRank = sceneFlags[i] == 0x8 ? 0 : sceneFlags[i] == 0x4 ? 1 : 2;
      // The weights keep the three keys apart: flags reach 2, the texture adds 10 and the layer
      // adds 100. Layer 1 of an instance with flag 0x4 on the higher texture has rank 100 + 10 + 1
      // = 111.
      for (uint32_t layer = 0; layer < 2; ++layer)
        ranks.push_back(layer * 100 + (onHigh ? 10 : 0) + flagRank);
      ModelAddToScene(instances[i], sceneFlags[i]);
    }
    std::vector<std::pair<int32_t, int32_t>> expected;
    // Each instance pushed two ranks in a row, so entry / 2 finds the instance and entry % 2 the
    // layer. Entry 5 is layer 1 of the third instance added.
    for (uint32_t entry : QueueOrderOf(ranks))
      expected.push_back({(int32_t)addOrder[entry / 2] + 1, (int32_t)(entry % 2)});
    RenderPasses();
    std::vector<std::pair<int32_t, int32_t>> drawn;
    for (const CSceneRecorder::Draw& d : m_device->m_draws)
      drawn.push_back({d.diffuse.r, d.blend});
    EXPECT_EQ(drawn, expected);
    return drawn;
  };
  std::vector<uint32_t> forward, backward, shuffled = {5, 0, 11, 3, 8, 1, 10, 6, 2, 9, 4, 7};
  for (uint32_t i = 0; i < 12; ++i)
    forward.push_back(i), backward.push_back(11 - i);
  const uint32_t thirds = 0x492;   // every third instance from the second on the higher texture
  auto first = frame(forward, thirds);
  auto back  = frame(backward, thirds);
  // Makes sure that the two orders really differ. Otherwise the repeats below would pass even if
  // the scene kept returning one old order.
  EXPECT_NE(first, back);
  // Another frame of equal size has been drawn in between, so an order remembered by entry count
  // alone would fail here.
  EXPECT_EQ(frame(forward, thirds), first);
  EXPECT_EQ(frame(backward, thirds), back);
  // 0x21 flips bits 0 and 5, which moves instances 0 and 5 to the higher texture while the number
  // of entries stays at 24.
  auto swapped = frame(forward, thirds ^ 0x21);
  EXPECT_NE(swapped, first);
  EXPECT_EQ(frame(forward, thirds ^ 0x21), swapped);
  // All instances on one texture and then all on the other: the ranks differ by a constant 10, and
  // the ties are as many as they can be with these flags.
  frame(shuffled, 0);
  frame(shuffled, 0xFFF);
  EXPECT_EQ(frame(forward, thirds), first);
  for (HMODEL m : instances)
    HandleClose(m);
  HandleClose(base);
  HandleClose(other);
}

// Forty instances, each on its own texture, make eighty key groups in one frame (the groups'
// table grows while the frame is queued) and a frame of two groups after: the draws go by
// layer, then by texture address, whatever the order the instances were added in.
TEST_F(ModelScene, ManyKeyGroupsKeepTheOrder) {
  HMODEL base = Quad(0);
  AddLayer(base, 1);
  std::vector<HMODEL>    instances;
  std::vector<CTexture*> textures;
  for (uint32_t i = 0; i < 40; ++i) {
    // The shift binds before the or, so i + 1 goes into the green byte and every texture has its
    // own colour. One-colour textures are cached, and equal colours could come back as the same
    // texture.
    textures.push_back(TextureCreateSolid(CImVector(0xFF000000u | (i + 1) << 8), nullptr));
    HMODEL m = ModelCopy(base, 0);
    SimpleOf(m)->m_colors[0].m_color = CImVector(0xFF, (uint8_t)(i + 1), 0, 0);
    SimpleOf(m)->m_textures[0].SetTexture(textures.back());
    instances.push_back(m);
  }
  std::vector<uint32_t> byTexture(40);
  for (uint32_t i = 0; i < 40; ++i)
    byTexture[i] = i;
  // Sorts the instance numbers by texture address, the same key the scene uses inside a layer.
  std::sort(byTexture.begin(), byTexture.end(),
            [&](uint32_t a, uint32_t b) { return std::less<CTexture*>()(textures[a], textures[b]); });
  std::vector<std::pair<int32_t, int32_t>> expected;
  // No two instances share a texture, so there are no ties and this single list holds for every
  // order of adding.
  for (int32_t layer = 0; layer < 2; ++layer)
    for (uint32_t i : byTexture)
      expected.push_back({(int32_t)i + 1, layer});
  // The fixed seed makes the generator's sequence repeatable. Each frame shuffles the result of
  // the previous one, so the three frames add their instances in different orders.
  std::mt19937 random(7);
  std::vector<uint32_t> addOrder = byTexture;
  for (int frame = 0; frame < 3; ++frame) {
    std::shuffle(addOrder.begin(), addOrder.end(), random);
    for (uint32_t i : addOrder)
      ModelAddToScene(instances[i], 0);
    RenderPasses();
    std::vector<std::pair<int32_t, int32_t>> drawn;
    for (const CSceneRecorder::Draw& d : m_device->m_draws)
      drawn.push_back({d.diffuse.r, d.blend});
    EXPECT_EQ(drawn, expected) << "frame " << frame;
  }
  // One instance with two layers after frames of eighty groups: nothing kept from the larger
  // frames may show up in the smaller one.
  ModelAddToScene(instances[3], 0);
  RenderPasses();
  EXPECT_EQ(m_device->Blends(), (std::vector<int32_t>{0, 1}));
  for (HMODEL m : instances)
    HandleClose(m);
  HandleClose(base);
  for (CTexture* t : textures)
    HandleClose(t);
}

// Layer modes compare as signed values, so modes far apart still give one order: a subtraction
// would put 0x7FFFFFFF before 0xFFFFFFFE, 0xFFFFFFFE before 0 and 0 before 0x7FFFFFFF.
TEST_F(ModelScene, LayerModesFarApartKeepOneOrder) {
  HMODEL              base = Quad(0);
  std::vector<HMODEL> instances;
  // As signed numbers these are 2147483647, 0, -2, 2 and -2147483648. Rising order is therefore
  // instance 5, 3, 2, 4 and 1, the list expected below.
  const uint32_t      modes[] = {0x7FFFFFFFu, 0u, 0xFFFFFFFEu, 2u, 0x80000000u};
  for (uint32_t i = 0; i < 5; ++i) {
    HMODEL m = ModelCopy(base, 0);
    SimpleOf(m)->m_colors[0].m_color = CImVector(0xFF, (uint8_t)(i + 1), 0, 0);
    // Each instance needs its own material before its mode is written. In a shared one the later
    // modes would replace the earlier ones and all entries would tie.
    ModelMaterialMakeUnique(&SimpleOf(m)->m_materials[0]);
    SimpleOf(m)->m_materials[0]->m_layers[0].m_coordMode = modes[i];
    instances.push_back(m);
    ModelAddToScene(m, 0);
  }
  RenderPasses();
  std::vector<int32_t> drawn;
  for (const CSceneRecorder::Draw& d : m_device->m_draws)
    drawn.push_back(d.diffuse.r);
  EXPECT_EQ(drawn, (std::vector<int32_t>{5, 3, 2, 4, 1}));
  for (HMODEL m : instances)
    HandleClose(m);
  HandleClose(base);
}

// ---- what is queued ------------------------------------------------------------------------------------
TEST_F(ModelScene, OpacityDecidesThePass) {
  // Each row gives the input and the number of draws expected in the two passes. The flag 0x1
  // drops what would be transparent and 0x2 sends it to the opaque pass. With 0x3 both are set and
  // dropping wins.
  struct Row {
    const char* what;
    uint32_t    blend, materialFlags, sceneFlags;
    uint8_t     layerAlpha;
    CImVector   color;
    size_t      opaque, transparent;
  } rows[] = {
      {"blend 1 is opaque", 1, 0, 0, 255, CImVector(0xFFFFFFFFu), 1, 0},
      {"blend 2 is transparent", 2, 0, 0, 255, CImVector(0xFFFFFFFFu), 0, 1},
      {"no depth test is transparent", 0, MODEL_MAT_NODEPTHTEST, 0, 255, CImVector(0xFFFFFFFFu), 0, 1},
      {"an invisible layer", 0, 0, 0, 0, CImVector(0xFFFFFFFFu), 0, 0},
      {"an invisible geoset", 0, 0, 0, 255, CImVector(0x00FFFFFFu), 0, 0},
      {"0x1 drops transparent materials", 2, 0, 0x1, 255, CImVector(0xFFFFFFFFu), 0, 0},
      {"0x2 moves them to the opaque pool", 2, 0, 0x2, 255, CImVector(0xFFFFFFFFu), 1, 0},
      {"0x3 drops them", 2, 0, 0x3, 255, CImVector(0xFFFFFFFFu), 0, 0},
      {"0x1 keeps opaque ones", 0, 0, 0x1, 255, CImVector(0xFFFFFFFFu), 1, 0},
  };
  for (const Row& r : rows) {
    HMODEL model = Quad(r.blend, r.materialFlags, r.color);
    // This is the alpha of the layer, while the alpha in the colour belongs to the geoset. Either
    // one at 0 keeps the entry out of both passes.
    SimpleOf(model)->m_materials[0]->m_layers[0].m_alpha = r.layerAlpha;
    ModelAddToScene(model, r.sceneFlags);
    EXPECT_EQ(RenderPasses(), std::make_pair(r.opaque, r.transparent)) << r.what;
    HandleClose(model);
  }
}

TEST_F(ModelScene, FirstLayerOnlyWithFlag2) {
  HMODEL model = Quad(0);
  AddLayer(model, 1);
  // Blend 0 with alpha 0: the layer would be opaque by its mode, so its absence from the counts
  // below is due to its alpha.
  AddLayer(model, 0, 0);
  ModelAddToScene(model, 0x2);
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(1), size_t(0)));
  ModelAddToScene(model, 0);
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(2), size_t(0))) << "the invisible third layer is skipped";
  SimpleOf(model)->m_geosets[0].m_flags |= GEOSET_HIDDEN;
  ModelAddToScene(model, 0);
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(0), size_t(0)));
  // The hidden flag is taken off again, so that the next empty result comes from the visibility
  // setting of the model alone.
  SimpleOf(model)->m_geosets[0].m_flags = 0;
  ModelSetGeosetsVisible(model, 0);
  ModelAddToScene(model, 0);
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(0), size_t(0)));
  HandleClose(model);
}

TEST_F(ModelScene, AModelWaitsForItsTextures) {
  HMODEL  model = Quad(0);
  CGxTex* gx    = m_texture->gxTex;
  // The texture lacks its device object just while the model is being added, and has it back
  // before the passes run. The result is still no draw, so readiness is judged when adding, and a
  // model turned away then is not queued for later.
  m_texture->gxTex = nullptr;
  ModelAddToScene(model, 0);
  m_texture->gxTex = gx;
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(0), size_t(0)));
  HandleClose(model);
}

// ---- the transparent order -----------------------------------------------------------------------------
TEST_F(ModelScene, TransparentEntriesBySmallerPriorityThenFarther) {
  // Smaller priority goes first whatever the distance, so both objects of priority 0 precede the
  // one of priority 1. Among equals the farther one leads: 9 before 1. The square root turns the
  // squared distance into an x coordinate.
  CObjectDraw objects[] = {{1, 4.0f}, {0, 9.0f}, {0, 1.0f}};
  s_objectsDrawn.clear();
  for (CObjectDraw& o : objects)
    ModelSceneAddObject(C3Vector(std::sqrt(o.distance), 0, 0), o.priority, RecordObject, &o, nullptr);
  ModelSceneRender(nullptr);
  EXPECT_EQ(s_objectsDrawn, (std::vector<std::pair<int32_t, float>>{{0, 9.0f}, {0, 1.0f}, {1, 4.0f}}));
}

// Selection flag 0x8 pushes the sort point away by the radius along the view: the nearer geoset
// then sorts as the farther one and draws first.
TEST_F(ModelScene, TheSortPointMovesAlongTheView) {
  for (uint32_t flags : {0x0u, 0x8u}) {
    HMODEL a = Quad(2, 0, CImVector(0xFFFF0000u)), b = Quad(2, 0, CImVector(0xFF00FF00u));
    for (HMODEL m : {a, b}) {
      CGeosetShared& g = ModelObject(m)->m_shared->m_geosets[0];
      // With these centres the sort points lie at x = 5.5 for a and x = 6 for b, so b is farther
      // and draws first. Flag 0x8 moves a's point by the radius to 5.5 + 0.7071 = 6.2071, beyond
      // b, and a draws first.
      g.center = C3Vector(0.5f, 0.5f, 0.0f), g.radius = 0.7071f;
    }
    ModelObject(a)->m_shared->m_geosets[0].selectionFlags = flags;
    DataOf(a)->m_world.d0 = 5.0f;
    DataOf(b)->m_world.d0 = 5.5f;
    ModelAddToScene(a, 0);
    ModelAddToScene(b, 0);
    RenderPasses();
    ASSERT_EQ(m_device->m_draws.size(), 2u);
    // Model a is red and b is green, so a red value of 0xFF in the first draw means that a came
    // first. That must hold exactly when the flag is set.
    EXPECT_EQ(m_device->m_draws[0].diffuse.r == 0xFF, flags == 0x8) << flags;
    HandleClose(a);
    HandleClose(b);
  }
}

// ---- the frame ------------------------------------------------------------------------------------------
TEST_F(ModelScene, AnEmptyFrameKeepsTheStack) {
  // The depth is compared with its own starting value, so a pass that pushes without anything to
  // draw would be noticed.
  uint32_t depth = GxRsStackOffset();
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(0), size_t(0)));
  EXPECT_EQ(GxRsStackOffset(), depth);
}

TEST_F(ModelScene, AModelReleasedAfterAddingLivesUntilItsPass) {
  HMODEL  model = Quad(0);
  // Taken while the model exists, so it includes the reference the model holds on the texture. The
  // count thus tells whether the model is still alive without touching its closed handle.
  int32_t refs  = m_texture->m_refcount;
  ModelAddToScene(model, 0);
  HandleClose(model);
  EXPECT_EQ(m_texture->m_refcount, refs) << "still alive";
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(1), size_t(0)));
  EXPECT_EQ(m_texture->m_refcount, refs - 1) << "freed after the pass";
}

TEST_F(ModelScene, CustomGeosetsAndAttachmentsAreQueued) {
  HMODEL simple = Quad(0);
  HMODEL parent = ComplexFrom(simple), child = Quad(2);
  // The complex model stays usable after the simple one it was made from is closed.
  HandleClose(simple);
  uint32_t id     = 0;
  static int s_calls;
  // A static keeps its value when the test is repeated in one process. It has to be static in the
  // first place, because a lambda that captures nothing is what converts to a plain function
  // pointer.
  s_calls = 0;
  ModelAddCustomGeoset(parent, C3Vector(0.0f), [](HMODEL, const C34Matrix&, void*) { ++s_calls; }, nullptr, &id);
  AttachModel(ComplexOf(parent), 0, child);
  ModelAddToScene(parent, 0);
  // The parent's quad is the opaque draw and the attached child, with blend 2, the transparent
  // one. The custom geoset reaches its callback without a device draw, so it is counted apart.
  EXPECT_EQ(RenderPasses(), std::make_pair(size_t(1), size_t(1)));
  EXPECT_EQ(s_calls, 1);
  HandleClose(child);
  HandleClose(parent);
}

TEST_F(ModelScene, LeftoverEntriesAndNullModelsAreFatal) {
  EXPECT_DEATH(ModelAddToScene(nullptr, 0), "modelptr");
  // The statement runs in a child process, so the entry it leaves queued never reaches this one.
  // The expected text is a regular expression, which is why the parentheses are escaped.
  EXPECT_DEATH(
      {
        HMODEL model = Quad(0);
        ModelAddToScene(model, 0);
        ModelSceneBegin(C3Vector(0.0f), C3Vector(1, 0, 0));
      },
      "s_opLayerPool.Count\\(\\) == 0");
}

// The stored value is the input less 1, held between -1 and 1: 2.5 gives 1.5 and is cut to 1,
// while -1 gives -2 and is raised to -1. The bias is a global, so the test saves it and puts it
// back.
TEST(ModelSceneLodBias, StoredAsBiasMinusOneClamped) {
  float saved = s_texLodBias;
  struct Row {
    float in, stored;
  } rows[] = {{2.5f, 1.0f}, {0.5f, -0.5f}, {-1.0f, -1.0f}, {1.0f, 0.0f}};
  for (const Row& r : rows) {
    ModelSetTexLodBias(r.in);
    EXPECT_FLOAT_EQ(s_texLodBias, r.stored) << r.in;
  }
  s_texLodBias = saved;
}

namespace {

// Looks at the upper 32 bits alone. The lower 32 hold the entry's number, and comparing them too
// would break the ties whose order is being tested.
struct CRankOnlyBefore {
  bool operator()(uint64_t a, uint64_t b) const { return a >> 32 < b >> 32; }
};

// The order a plain rank-comparing priority queue gives for entries pushed in turn.
std::vector<uint32_t> QueueOrderOf(const std::vector<uint32_t>& ranks) {
  NQuillan::CPriorityQ<uint64_t, CRankOnlyBefore> queue(32, 32, "test");
  // Packs the rank above the entry number. After a pop, the cast to 32 bits drops the rank and
  // leaves the number.
  for (uint32_t i = 0; i < ranks.size(); ++i)
    queue.Push((uint64_t)ranks[i] << 32 | i);
  std::vector<uint32_t> order;
  uint64_t              e = 0;
  while (queue.Pop(e))
    order.push_back((uint32_t)e);
  return order;
}

}  // namespace

// The scene's heap must give tied entries exactly the order the plain queue gives them: every
// size up to 80 and scenes of thousands, with a few ranks (many ties), many ranks, ranks in
// rising, falling and repeating runs.
TEST(ModelSceneHeapOrder, MatchesThePlainQueueWithTies) {
  std::mt19937 random(91);
  auto         check = [&](const std::vector<uint32_t>& ranks, const char* what) {
    // The heap's working space is two words for each entry and one pair more. With no entries it
    // still holds two words, and the empty order must match the plain queue's empty result.
    std::vector<uint32_t> heap(2 * (ranks.size() + 1));
    std::vector<uint32_t> order(ranks.size());
    ModelSceneHeapOrder(ranks.data(), (uint32_t)ranks.size(), heap.data(), order.data());
    EXPECT_EQ(order, QueueOrderOf(ranks)) << what << ", " << ranks.size() << " entries";
  };
  // Several sizes sit just below, at and just above a power of two, where a binary heap gains a
  // level and the last parent may have one child instead of two.
  const uint32_t sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 80, 500, 3000, 4097};
  for (uint32_t n : sizes) {
    // One kind makes every entry tie, so the order comes from the heap's moves alone. The largest
    // value draws from 0 to 0xFFFFFFFE, where ties are rare.
    for (uint32_t kinds : {1u, 2u, 3u, 6u, 40u, 0xFFFFFFFFu}) {
      for (int run = 0; run < 4; ++run) {
        std::vector<uint32_t> ranks(n);
        std::uniform_int_distribution<uint32_t> pick(0, kinds - 1);
        for (uint32_t& r : ranks)
          r = pick(random);
        check(ranks, "random");
      }
    }
    std::vector<uint32_t> ranks(n);
    for (uint32_t i = 0; i < n; ++i)
      ranks[i] = i % 6;
    check(ranks, "repeating");
    for (uint32_t i = 0; i < n; ++i)
      ranks[i] = 5 - i % 6;
    check(ranks, "repeating down");
    // Seven equal ranks in a row, then the next higher one, so the entries arrive already sorted
    // apart from their ties.
    for (uint32_t i = 0; i < n; ++i)
      ranks[i] = i / 7;
    check(ranks, "rising");
    // Groups of three count down from the largest 32-bit value. Even for 4097 entries the step
    // reaches just 1365, so the ranks never wrap, and each new group belongs ahead of everything
    // pushed before it.
    for (uint32_t i = 0; i < n; ++i)
      ranks[i] = 0xFFFFFFFFu - i / 3;
    check(ranks, "falling");
  }
}
