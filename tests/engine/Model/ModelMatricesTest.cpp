/*
 * Checks what placing a model in the world computes: the scaled bit, the matrices of each geoset's
 * groups, the transforms of attached models and the texture indices of animated layers. The
 * helpers write geosets, materials and bones directly into the model data, and Place() then runs
 * the whole update through ModelSetWorldTransform. Results are read back from the model, with
 * group matrices fetched through the handle stored in the geoset. Geosets and animation must
 * therefore be in place before Place() is called.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Services/MatrixStack.h"
#include "Services/Texture.h"
#include "engine/Anim/AnimModelSupport.h"

#include <gtest/gtest.h>

#include <memory>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// A material of `layers` layers on texture slot `texIndex`.
HMATERIAL Material(uint32_t layers, int32_t texIndex) {
  // Both layer arrays, in the material and in its shared part, get the same count. Each layer
  // starts with texIndex in its slot 0, so a later change by animation is easy to tell from the
  // starting value.
  CModelMaterial* m = new CModelMaterial;
  m->m_shared       = static_cast<HMATERIALSHARED>(HandleCreate(new CModelMaterialShared));
  m->m_shared->m_layers.SetCount(layers);
  m->m_layers.SetCount(layers);
  for (uint32_t i = 0; i < layers; ++i)
    m->m_layers[i].m_slot[0].texIndex = texIndex;
  return static_cast<HMATERIAL>(HandleCreate(m));
}

// A geoset of the shared data with the given matrix groups.
void AddGeoset(HMODEL model, std::vector<std::vector<uint32_t>> groups) {
  // Appends one geoset to the shared data and grows the model's own geosets and colours to match,
  // since colorIndex i needs a colour at i. The groups are stored flat with a count for each:
  // {{3}, {1, 2}} becomes matrices 3, 1, 2 and counts 1, 2.
  CModelShared*  shared = ModelObject(model)->m_shared;
  uint32_t       i      = shared->m_geosets.Count();
  shared->m_geosets.SetCount(i + 1);
  CGeosetShared& g      = shared->m_geosets[i];
  std::vector<uint32_t> flat;
  for (const auto& group : groups)
    flat.insert(flat.end(), group.begin(), group.end());
  g.matrices.Set((uint32_t)flat.size(), flat.data());
  g.groupMatrixCounts.SetCount((uint32_t)groups.size());
  for (uint32_t k = 0; k < groups.size(); ++k)
    g.groupMatrixCounts[k] = (uint32_t)groups[k].size();
  g.colorIndex = i;
  CModelData* data = DataOf(model);
  if (data->IsComplex()) {
    ComplexOf(model)->m_geosets.SetCount(i + 1);
    ComplexOf(model)->m_colors.SetCount(i + 1);
  } else {
    SimpleOf(model)->m_geosets.SetCount(i + 1);
    SimpleOf(model)->m_colors.SetCount(i + 1);
  }
}

CGeoset& GeosetOf(HMODEL model, uint32_t i) {
  return DataOf(model)->IsComplex() ? ComplexOf(model)->m_geosets[i] : SimpleOf(model)->m_geosets[i];
}

// Five bones, bone i translated by (i, 2i, 3i).
struct CBones {
  CBones() {
    anim = std::make_unique<AnimModel>(std::vector<std::pair<uint32_t, uint32_t>>{{0, 1000}},
                                       std::vector<uint32_t>{0, 0, 0, 5}, 0, 0, 2);
    // Each bone gets a single translation key at time 0, so a test can work out its position from
    // Offset() alone; bone 4 sits at (4, 8, 12).
    for (uint32_t i = 0; i < 5; ++i) {
      CAnimBone* b = anim->Bone();
      anim->Keys(b->translation, {std::pair<int32_t, C3Vector>{0, Offset(i)}});
    }
    anim->Finish();
    // The handle is moved out of the helper, which is left with null. Tests pass it to
    // AnimatedModelCreate and close only the model.
    unique       = anim->unique;
    anim->unique = nullptr;
  }
  static C3Vector Offset(uint32_t i) { return C3Vector((float)i, 2.0f * i, 3.0f * i); }
  std::unique_ptr<AnimModel> anim;
  HANIM unique;
};

struct ModelMatrices : ::testing::Test {
  ModelMatrices() : m_device(new CGxDeviceTest) {
    ModelRenderInitialize();
    ModelAnimInitialize();
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  }
  ~ModelMatrices() override {
    TextureFlushAll();
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  // Advances the frame counter of the test device, so that the next Place() counts as a new frame.
  void NextFrame() { ++m_device->m_perfCounters[GxPerf_Frame]; }
  void Place(HMODEL model, float scale = 1.0f, const C34Matrix& world = C34Matrix()) {
    ModelSetWorldTransform(model, world, scale, C3Vector(), C3Vector(1.0f, 0.0f, 0.0f));
  }

  CGxDeviceTest* m_device;
  CGxDevice*     m_previous;
};

}  // namespace

TEST_F(ModelMatrices, ScaledBitFromTheScale) {
  HMODEL model = AnimatedModelCreate(nullptr, false);
  // The rows run in order on one model. The second and third put the tolerance between about
  // 0.0000005 and 0.000002 away from 1, and the last returns to 1 after 0.5 to show that the bit
  // is cleared as well as set.
  struct { float scale; bool scaled; } cases[] = {{1.0f, false}, {1.0000005f, false}, {1.000002f, true},
                                                  {0.5f, true}, {1.0f, false}};
  for (const auto& c : cases) {
    Place(model, c.scale);
    EXPECT_EQ((DataOf(model)->m_flags & MODEL_FLAG_SCALED) != 0, c.scaled) << c.scale;
  }
  HandleClose(model);
}

TEST_F(ModelMatrices, GroupMatricesAreTheMeansOfTheirBones) {
  CBones bones;
  HMODEL model = AnimatedModelCreate(bones.unique, false);
  // Set by hand to match the five bones; the groups below use indices 0 to 4.
  ModelObject(model)->m_shared->m_numBoneMatrices = 5;
  std::vector<std::vector<uint32_t>> groups = {{3}, {1, 2}, {0, 2, 4}, {0, 1, 2, 3, 4}};
  AddGeoset(model, groups);
  C34Matrix world;
  world.Translate(C3Vector(10.0f, 0.0f, 0.0f));
  Place(model, 1.0f, world);
  const C34Matrix* out = ModelMatricesGet(GeosetOf(model, 0).m_matrices);
  ASSERT_TRUE(out);
  for (uint32_t k = 0; k < groups.size(); ++k) {
    // The expected matrix is the plain mean of the bone offsets, moved by the world's 10 in x. For
    // {1, 2} the mean of (1, 2, 3) and (2, 4, 6) is (1.5, 3, 4.5), which gives (11.5, 3, 4.5).
    C3Vector mean(0.0f);
    for (uint32_t b : groups[k])
      mean += CBones::Offset(b);
    mean *= 1.0f / (float)groups[k].size();
    C34Matrix expected;
    expected.d0 = mean.x + 10.0f, expected.d1 = mean.y, expected.d2 = mean.z;
    EXPECT_TRUE(Near(out[k], expected)) << "group of " << groups[k].size();
  }
  // Both pools must be empty again once the update is done; a count above 0 would mean that
  // working storage was not given back.
  EXPECT_EQ(ModelTransformPoolInUse(), 0u);
  EXPECT_EQ(ModelLayerPoolInUse(), 0u);
  HandleClose(model);
}

TEST_F(ModelMatrices, AHiddenOrTransparentGeosetKeepsItsHandle) {
  CBones bones;
  HMODEL model = AnimatedModelCreate(bones.unique, false);
  ModelObject(model)->m_shared->m_numBoneMatrices = 5;
  AddGeoset(model, {{0}});
  AddGeoset(model, {{1}});
  AddGeoset(model, {{2}});
  // Geoset 1 is made fully transparent and geoset 2 hidden before the first Place(), so neither is
  // visible in either frame.
  SimpleOf(model)->m_colors[1].m_color.a = 0;
  SimpleOf(model)->m_geosets[2].m_flags |= GEOSET_HIDDEN;
  Place(model);
  uint32_t before[3] = {GeosetOf(model, 0).m_matrices, GeosetOf(model, 1).m_matrices, GeosetOf(model, 2).m_matrices};
  NextFrame();
  Place(model);
  // The visible geoset gets a new handle in the new frame, while the two skipped ones keep the
  // value they had.
  EXPECT_NE(GeosetOf(model, 0).m_matrices, before[0]);
  EXPECT_EQ(GeosetOf(model, 1).m_matrices, before[1]);
  EXPECT_EQ(GeosetOf(model, 2).m_matrices, before[2]);
  HandleClose(model);
}

TEST_F(ModelMatrices, AttachedModelsWithoutAnimationFollowTheParent) {
  HMODEL parent = AnimatedModelCreate(nullptr, true, 3);
  AddGeoset(parent, {{0}, {1}});   // two groups, no animation: bind pose for both
  HMODEL kids[3], grandchild = AnimatedModelCreate(nullptr, false);
  for (uint32_t i = 0; i < 3; ++i) {
    kids[i] = AnimatedModelCreate(nullptr, true, 1);
    // Only the child in slot 1 has a link scale other than 1, so it alone should differ from the
    // parent's matrix.
    LinkChild(parent, i, kids[i], i == 1 ? 2.0f : 1.0f);
  }
  LinkChild(kids[2], 0, grandchild);
  C34Matrix world;
  world.Translate(C3Vector(5.0f, 6.0f, 7.0f));
  uint32_t transBefore = ModelTransformPoolInUse(), layersBefore = ModelLayerPoolInUse();
  Place(parent, 3.0f, world);
  EXPECT_EQ(ModelTransformPoolInUse(), transBefore);
  EXPECT_EQ(ModelLayerPoolInUse(), layersBefore);
  for (uint32_t i = 0; i < 3; ++i) {
    // The 3.0 given to Place() does not appear in these matrices: it shows only as the scaled bit,
    // which the children take over even where their own link scale is 1. The link scale of 2 does
    // enter the matrix.
    C34Matrix expected = world;
    if (i == 1)
      expected.Scale(2.0f);
    EXPECT_TRUE(Near(DataOf(kids[i])->m_world, expected)) << "slot " << i;
    EXPECT_NE(DataOf(kids[i])->m_flags & MODEL_FLAG_SCALED, 0u) << "the parent's scaled bit, slot " << i;
  }
  EXPECT_TRUE(Near(DataOf(grandchild)->m_world, world));
  const C34Matrix* groups = ModelMatricesGet(GeosetOf(parent, 0).m_matrices);
  ASSERT_TRUE(groups);
  EXPECT_TRUE(Near(groups[0], world));
  EXPECT_TRUE(Near(groups[1], world));
  for (HMODEL kid : kids)
    HandleClose(kid);
  HandleClose(grandchild);
  HandleClose(parent);
}

TEST_F(ModelMatrices, AnimatedTexturesOfTwoMaterialsReachTheirOwnLayers) {
  AnimModel a({{0, 1000}}, {}, 0, 0, 2);
  CAnimTexLayer* layers = a.shared->texLayers.Data();
  // layerIndex counts through the layers of all materials in turn. With two layers each, material
  // 0 has 0 and 1 and material 1 has 2 and 3.
  layers[0].layerIndex = 1;   // material 0, layer 1
  layers[1].layerIndex = 2;   // material 1, layer 0
  // The key values are texture slots, not quantities to blend, hence TRACK_DONTINTERP. Slots 2 and
  // 3 differ from the starting values 0 and 1, so the layers that were animated stand out.
  a.Keys(layers[0].textureId, {std::pair<int32_t, uint32_t>{0, 2u}}, TRACK_DONTINTERP);
  a.Keys(layers[1].textureId, {std::pair<int32_t, uint32_t>{0, 3u}}, TRACK_DONTINTERP);
  a.Finish();
  HANIM unique = a.unique;
  a.unique     = nullptr;
  HMODEL model = AnimatedModelCreate(unique, false);
  CModelSimple* s = SimpleOf(model);
  s->m_textures.SetCount(4);
  for (uint32_t i = 0; i < 4; ++i) {
    CTexture* t = TextureCreateSolid(CImVector(0xFF000000u | (i * 40)), nullptr);
    s->m_textures[i].SetTexture(t);
    HandleClose(t);
  }
  s->m_materials.SetCount(2);
  s->m_materials[0] = Material(2, 0);
  s->m_materials[1] = Material(2, 1);
  Place(model);
  // Layers 0 and 3 have no track and keep the index from Material(); layers 1 and 2 take 2 and 3
  // from their keys.
  EXPECT_EQ(s->m_materials[0]->m_layers[0].m_slot[0].texIndex, 0);
  EXPECT_EQ(s->m_materials[0]->m_layers[1].m_slot[0].texIndex, 2);
  EXPECT_EQ(s->m_materials[1]->m_layers[0].m_slot[0].texIndex, 3);
  EXPECT_EQ(s->m_materials[1]->m_layers[1].m_slot[0].texIndex, 1);
  HandleClose(model);
}
