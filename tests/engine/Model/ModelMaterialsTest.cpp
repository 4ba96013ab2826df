/*
 * Checks how models change their materials and textures: a change to a material that copies share,
 * replacement of textures by id, and the flags a layer takes from mask bits. The fixture installs
 * a test graphics device, registers the material mods and makes two solid textures, and each test
 * starts from the model that Quad() builds. The tests call the engine functions and then read the
 * result straight from the model's data. One case completes a loading model by hand and replays
 * the replacement asked for earlier.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem2.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

using NQuillan::CImVector;

namespace {

struct ModelMaterials : ::testing::Test {
  ModelMaterials() : m_device(new CGxDeviceTest) {
    ModelRenderInitialize();
    ModelMaterialsRegisterMods();
    // The test device is installed before DeviceCreate and before the textures are made. The
    // device it displaces is kept so that the destructor can put it back.
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    m_texture = TextureCreateSolid(CImVector(0xFF336699u), nullptr);
    m_other   = TextureCreateSolid(CImVector(0xFF996633u), nullptr);
  }
  ~ModelMaterials() override {
    // The texture handles and the texture flush come before DeviceDestroy, so textures are
    // released while their device still exists.
    HandleClose(m_texture);
    HandleClose(m_other);
    ModelFreeModPool();
    TextureFlushAll();
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  // A quad whose texture slot carries replaceable id 7, with a blend layer.
  HMODEL Quad() {
    CQuad  q;
    HMODEL model = q.Create(m_texture, 2);
    SimpleOf(model)->m_textures[0].m_replaceableId = 7;
    return model;
  }
  HMATERIAL MaterialOf(HMODEL model) { return SimpleOf(model)->m_materials[0]; }

  CGxDeviceTest* m_device;
  CGxDevice*     m_previous;
  CTexture*      m_texture;
  CTexture*      m_other;
};

}  // namespace

TEST_F(ModelMaterials, AChangeSeparatesOneCopyFromTheOthers) {
  HMODEL    source = Quad();
  HMODEL    a = ModelCopy(source, 0), b = ModelCopy(source, 0);
  // The source and its two copies hold one material, hence the count of 3. It falls by one at each
  // separation: to 2 once a has its own, to 1 once b has.
  HMATERIAL shared = MaterialOf(a);
  ASSERT_EQ(MaterialOf(b), shared);
  ASSERT_EQ(shared->m_refcount, 3);
  EXPECT_FALSE(ModelMaterialIsUnique(shared));
  ModelSetMaterialColor(a, CImVector(0xFF112233u), 0);
  EXPECT_NE(MaterialOf(a), shared);
  EXPECT_EQ(MaterialOf(a)->m_color.Packed(), 0xFF112233u);
  // Separation gives a its own colour and layers but leaves m_shared pointing at the same object.
  EXPECT_EQ(MaterialOf(a)->m_shared, shared->m_shared);
  EXPECT_EQ(shared->m_refcount, 2);
  EXPECT_EQ(MaterialOf(b)->m_color.Packed(), shared->m_color.Packed());
  // The layer switches copy too: the cached source never sees them.
  ModelSetLayerMode(b, 0);
  EXPECT_EQ(MaterialOf(b)->m_layers[0].m_blend, 1u);
  EXPECT_EQ(MaterialOf(source)->m_layers[0].m_blend, 2u);
  EXPECT_EQ(shared->m_refcount, 1);
  ModelSetLayerMode(b, 1);
  EXPECT_EQ(MaterialOf(b)->m_layers[0].m_blend, 2u);
  // b's material is unique by now, so this handle must still be the model's material after the
  // next two calls.
  HMATERIAL own = MaterialOf(b);
  ModelRestoreBlendModes(b, 0);
  EXPECT_EQ(MaterialOf(b), own) << "a unique material is changed where it stands";
  ModelShowMaterialLayer(b, 0, 0, 0);
  EXPECT_EQ(own->m_layers[0].m_alpha, 0);
  for (HMODEL m : {a, b, source})
    HandleClose(m);
}

TEST_F(ModelMaterials, ReplacingTexturesById) {
  HMODEL model = Quad();
  EXPECT_EQ(ModelGetNumTextures(model), 1u);
  EXPECT_EQ(ModelGetTextureReplaceableId(model, 0), 7u);
  EXPECT_FALSE(ModelReplaceTexture(model, 8, m_other, 1)) << "nobody carries 8";
  EXPECT_EQ(SimpleOf(model)->m_textures[0].m_texture, m_texture);
  EXPECT_TRUE(ModelReplaceTexture(model, 7, m_other, 0));
  EXPECT_EQ(SimpleOf(model)->m_textures[0].m_texture, m_other);
  // Id 0 is refused by an assertion. The death test makes the call in a child process, so the
  // model here is not affected.
  EXPECT_DEATH(ModelReplaceTexture(model, 0, m_other, 0), "replaceableId != 0");

  // An id only an emitter carries: the emitter takes the texture, and the answer stays false.
  HMODEL complex = ComplexFrom(model);
  ComplexOf(complex)->m_emitters.SetCount(1);
  CParticleEmitter2* emitter = ComplexOf(complex)->m_emitters[0] = CEmitterManager::CreatePlaneEmitter();
  emitter->SetReplaceableId(11);
  EXPECT_FALSE(ModelReplaceTexture(complex, 11, m_texture, 0));
  EXPECT_EQ(emitter->m_texture, m_texture);
  HandleClose(complex);
  HandleClose(model);

  // A loading model answers true at once and shows the texture after the load.
  HMODEL pending = PendingModelCreate("P.mdx");
  EXPECT_TRUE(ModelReplaceTexture(pending, 7, m_other, 0));
  // Plays the end of a load by hand: the data and the loaded state go in first, then
  // ModelReplayMods applies the earlier replacement to the slot with id 7.
  CModel* m = ModelObject(pending);
  auto*   d = new CModelSimple;
  d->m_textures.SetCount(1);
  d->m_textures[0].SetTexture(m_texture);
  d->m_textures[0].m_replaceableId = 7;
  m->m_data  = d;
  m->m_state = CMODEL_LOADED;
  ModelReplayMods(pending);
  EXPECT_EQ(SimpleOf(pending)->m_textures[0].m_texture, m_other);
  HandleClose(pending);
}

TEST_F(ModelMaterials, LayerFlagsByMaskBits) {
  // A bit in clear wins over the same bit in set, so 0x20 with 0x20 leaves no flag. In the last
  // row clear removes 0x10 from 0x1F1, which drops TEXLAYER_TWOSIDED, and bit 0x100 adds nothing
  // to the expected flags.
  struct { uint32_t set, clear, flags; } cases[] = {
      {0x01, 0, TEXLAYER_UNSHADED},   {0x10, 0, TEXLAYER_TWOSIDED},     {0x20, 0, TEXLAYER_UNFOGGED},
      {0x40, 0, TEXLAYER_NODEPTHTEST}, {0x80, 0, TEXLAYER_NODEPTHWRITE}, {0x20, 0x20, 0},
      {0x1F1, 0x10, TEXLAYER_UNSHADED | TEXLAYER_NODEPTHTEST | TEXLAYER_NODEPTHWRITE | TEXLAYER_UNFOGGED},
  };
  for (const auto& c : cases) {
    HMODEL model = Quad();
    ModelSetLayerFlags(model, c.set, c.clear, 1);
    EXPECT_EQ(MaterialOf(model)->m_layers[0].m_flags, c.flags) << std::hex << c.set << " " << c.clear;
    HandleClose(model);
  }
}
