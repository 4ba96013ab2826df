#include "Model/ModelPrivate.h"

#include "Model/ModelSections.h"
#include "ModelTestSupport.h"
#include "Services/Texture.h"
#include "TestSupport.h"
#include "YMem.h"

#include <gtest/gtest.h>

using NQuillan::CImVector;

namespace {

class ModelObjects : public ::testing::Test {
protected:
  CGxTestDeviceScope m_device;
  CTexture*          m_texture = TextureCreateSolid(CImVector(0xFF204060u), nullptr);
  ~ModelObjects() override {
    HandleClose(m_texture);
    TextureFlushAll();   // the cached one-colour texture must not outlive this device
  }
};

uint32_t Draws(CGxDeviceTest& device) { return device.m_perfCountersCur[GxPerf_Batches]; }

void DrawFirstGeoset(HMODEL model) {
  CModelRenderData rd;
  ASSERT_TRUE(rd.Init(model, 0));
  ModelRenderGeosetLayer(rd, &rd.geosets[0], &rd.shared->m_geosets[0], 0, 1, 1, nullptr);
  ModelRenderUnlockVertices();
}

}  // namespace

// A copy outlives its source and keeps drawing; every count it raised comes back down.
TEST_F(ModelObjects, CopyOfACustomModelDrawsAfterItsSourceIsReleased) {
  CQuad     quad;
  int32_t   textureStart = m_texture->m_refcount;
  HMODEL    source       = quad.Create(m_texture);
  HMATERIAL material     = SimpleOf(source)->m_materials[0];
  HMODELSHARED shared    = ModelObject(source)->m_shared;
  int32_t   sharedStart  = shared->m_refcount;
  int32_t   materialStart = material->m_refcount;

  HMODEL copy = ModelCopy(source, 0);
  ASSERT_TRUE(ModelIsLoaded(copy, 1));
  EXPECT_EQ(shared->m_refcount, sharedStart + 1);
  EXPECT_EQ(material->m_refcount, materialStart + 1);
  EXPECT_EQ(m_texture->m_refcount, textureStart + 2);   // the source's slot and the copy's
  EXPECT_NE(DataOf(copy), DataOf(source));

  HandleClose(source);
  EXPECT_EQ(shared->m_refcount, sharedStart);
  EXPECT_EQ(material->m_refcount, materialStart);
  uint32_t before = Draws(*m_device);
  DrawFirstGeoset(copy);
  EXPECT_EQ(Draws(*m_device), before + 1);
  EXPECT_EQ(GxRsStackOffset(), 0u);
  HandleClose(copy);
  EXPECT_EQ(m_texture->m_refcount, textureStart);
}

// Everything the module allocates is freed by its shut-down: models, items in the pool, the
// matrix pool.
TEST_F(ModelObjects, NothingOfTheModuleOutlivesItsShutDown) {
  ModelFreeModPool();      // what earlier tests left is not this test's
  ModelRenderDestroy();
  ModelLoadInitialize();   // the file reader keeps the registered poll until its own shut-down
  size_t baseline = YMemGetBytesInUse(nullptr, nullptr, nullptr);
  ModelInitialize();
  CQuad  quad;
  HMODEL pending = PendingModelCreate("Pending.mdx");
  HMODEL copy    = ModelCopy(pending, 0);   // an item on the pending model
  HMODEL custom  = quad.Create(m_texture, 2, 0x31);
  ModelMatricesAlloc(100);
  HandleClose(copy);
  PendingModelFinish(pending);   // finishes and frees the copy
  HandleClose(pending);
  HandleClose(custom);
  EXPECT_GT(ModelModPoolCount(), 0u);
  ModelDestroy();
  EXPECT_EQ(ModelModPoolCount(), 0u);
  EXPECT_EQ(YMemGetBytesInUse(nullptr, nullptr, nullptr), baseline);
  ModelInitialize();   // the other tests run on a started module
}

TEST_F(ModelObjects, APendingModelAnswersAsNotLoaded) {
  HMODEL model = PendingModelCreate("World\\Tree.mdx");
  void*        data   = this;
  HMODELSHARED shared = nullptr;
  EXPECT_FALSE(ModelIsLoaded(model, 0));
  EXPECT_FALSE(ModelGetShared(model, &shared));
  EXPECT_STREQ(ModelSharedGetName(shared), "World\\Tree.mdx");
  EXPECT_FALSE(ModelGetData(model, &data));
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(ModelGetDataAndShared(model, &data, &shared));
  EXPECT_EQ(data, nullptr);

  HMODEL copy = ModelCopy(model, 0);
  EXPECT_FALSE(ModelIsLoaded(copy, 0));
  EXPECT_EQ(ModelObject(copy)->m_state, CMODEL_COPY_WAIT);
  ASSERT_FALSE(ModelGetShared(copy, &shared));
  EXPECT_STREQ(ModelSharedGetName(shared), "World\\Tree.mdx");
  EXPECT_FALSE(ModelGetData(copy, &data));

  PendingModelFinish(model);
  EXPECT_TRUE(ModelIsLoaded(model, 0));
  EXPECT_TRUE(ModelIsLoaded(copy, 0)) << "finished in the source's replay";
  EXPECT_TRUE(ModelGetData(copy, &data));
  EXPECT_EQ(ModelObject(model)->m_refcount, 1) << "the copy's reference on its source is gone";
  HandleClose(copy);
  HandleClose(model);
}

// The caller's release of a waiting copy leaves it to the source's queued item, which finishes
// and then frees it.
TEST_F(ModelObjects, AReleasedWaitingCopyIsFinishedThenFreed) {
  HMODEL  model = PendingModelCreate("A.mdx");
  HMODEL  copy  = ModelCopy(model, MODEL_COPY_KEEPANIM);
  CModel* raw   = ModelObject(copy);
  EXPECT_EQ(raw->m_state, CMODEL_COPY_WAIT_ANIM);
  EXPECT_EQ(raw->m_refcount, 2);   // the caller's and the queued item's
  HandleClose(copy);
  EXPECT_EQ(raw->m_refcount, 1);
  EXPECT_EQ(ModelObject(model)->m_refcount, 2);   // the caller's and the copy's
  PendingModelFinish(model);
  EXPECT_EQ(ModelObject(model)->m_refcount, 1);
  EXPECT_TRUE(ModelObject(model)->m_mods.IsEmpty());
  HandleClose(model);
}

// Loaded only when every attached model, at any depth, is loaded.
TEST_F(ModelObjects, IsLoadedWithAttachmentsLooksAtEveryDepth) {
  CQuad  quad;
  HMODEL custom = quad.Create(m_texture);
  HMODEL parent = ComplexFrom(custom);
  HMODEL middle = ComplexFrom(custom);
  HMODEL leaf   = PendingModelCreate("Leaf.mdx");
  auto attach = [](HMODEL to, HMODEL child) {
    CModelComplex* c = ComplexOf(to);
    c->m_attachments.SetCount(1);
    LINKUNIQUE* link = static_cast<LINKUNIQUE*>(YMemAlloc(sizeof(LINKUNIQUE), "LINKUNIQUE", YERR_KIND_TYPE, YMEM_ZEROFILL));
    new (link) LINKUNIQUE{};
    link->m_model = HandleDuplicate(child);
    link->m_scale = 1.0f;
    c->m_attachments[0].Link(link, STPL_LINK_BEFORE);
  };
  attach(parent, middle);
  attach(middle, leaf);
  EXPECT_TRUE(ModelIsLoaded(parent, 0));
  EXPECT_FALSE(ModelIsLoaded(parent, 1));
  PendingModelFinish(leaf);
  EXPECT_TRUE(ModelIsLoaded(parent, 1));
  HandleClose(leaf);
  HandleClose(middle);
  HandleClose(parent);
  HandleClose(custom);
}

TEST(ModelObjectsDeathTest, NullHandlesAreFatalParameterErrors) {
  void*        data;
  HMODELSHARED shared;
  EXPECT_DEATH(ModelIsLoaded(nullptr, 0), "model");
  EXPECT_DEATH(ModelGetData(nullptr, &data), "model");
  EXPECT_DEATH(ModelGetShared(nullptr, &shared), "model");
  CModel* bare = new CModel;   // no shared data
  HMODEL  model = HandleCreate(bare);
  EXPECT_DEATH(ModelGetShared(model, &shared), "\\*shared");
  HandleClose(model);
}
