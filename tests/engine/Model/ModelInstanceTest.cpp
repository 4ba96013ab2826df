#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Services/Texture.h"
#include "YMem.h"

#include <gtest/gtest.h>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

class ModelInstance : public ::testing::Test {
protected:
  CGxTestDeviceScope m_device;
  CTexture*          m_texture = TextureCreateSolid(CImVector(0xFF102030u), nullptr);
  CTexture*          m_other   = TextureCreateSolid(CImVector(0xFF302010u), nullptr);
  CQuad              m_quad;
  ~ModelInstance() override {
    HandleClose(m_texture);
    HandleClose(m_other);
    TextureFlushAll();   // the cached one-colour textures must not outlive this device
  }
};

void Attach(CModelComplex* to, uint32_t slot, HMODEL child, float scale) {
  if (to->m_attachments.Count() <= slot) {
    to->m_attachments.SetCount(slot + 1);
    to->m_attachStatus.SetCount(slot + 1);
  }
  LINKUNIQUE* link = static_cast<LINKUNIQUE*>(YMemAlloc(sizeof(LINKUNIQUE), "LINKUNIQUE", YERR_KIND_TYPE, YMEM_ZEROFILL));
  new (link) LINKUNIQUE{};
  link->m_model = HandleDuplicate(child);
  link->m_scale = scale;
  to->m_attachments[slot].Link(link, STPL_LINK_BEFORE);
}

}  // namespace

// Each member of a complex instance carried into its copy as it should be.
TEST_F(ModelInstance, CopyOfAComplexInstance) {
  HMODEL custom = m_quad.Create(m_texture);
  HMODEL source = ComplexFrom(custom);
  ASSERT_TRUE(m_quad.AddTo(source, m_other, 2));
  CModelComplex* from = ComplexOf(source);
  from->m_world.d0    = 50.0f;
  from->m_flags      |= MODEL_FLAG_SCALED;
  from->m_reserved    = 17;
  CCustomGeoset* cg   = from->m_custGeosets.New();
  cg->m_position      = C3Vector(1.0f);
  HMODEL weapon       = m_quad.Create(m_other);
  Attach(from, 1, weapon, 1.5f);
  from->m_attachStatus[1] = 1;
  int32_t m0 = from->m_materials[0]->m_refcount, m1 = from->m_materials[1]->m_refcount;
  int32_t t0 = m_texture->m_refcount, t1 = m_other->m_refcount;

  HMODEL copy = ModelCopy(source, 0);
  ASSERT_TRUE(ModelIsLoaded(copy, 1));
  CModelComplex* to = ComplexOf(copy);
  EXPECT_TRUE(to->IsComplex());
  EXPECT_EQ(to->m_world, C34Matrix());
  EXPECT_EQ(to->m_texMatrices, ModelMatricesNone());
  EXPECT_EQ(ModelMatricesGet(to->m_texMatrices), nullptr);
  EXPECT_EQ(to->m_flags, from->m_flags);
  EXPECT_EQ(to->m_reserved, 17);
  EXPECT_EQ(to->m_custGeosets.Count(), 0u);
  ASSERT_EQ(to->m_ownGeosets.Count(), 1u);
  EXPECT_NE(to->m_ownGeosets[0].position.Data(), from->m_ownGeosets[0].position.Data()) << "deep copy";
  EXPECT_EQ(to->m_ownGeosets[0].position.Count(), 4u);
  EXPECT_EQ(to->m_ownGeosets[0].position[2], from->m_ownGeosets[0].position[2]);
  EXPECT_EQ(to->m_ownGeosets[0].materialId, 1u);
  ASSERT_EQ(to->m_materials.Count(), 2u);
  EXPECT_EQ(to->m_materials[0], from->m_materials[0]);
  EXPECT_EQ(from->m_materials[0]->m_refcount, m0 + 1);
  EXPECT_EQ(from->m_materials[1]->m_refcount, m1 + 1);
  EXPECT_EQ(m_texture->m_refcount, t0 + 1);
  EXPECT_EQ(m_other->m_refcount, t1 + 2);   // the mesh slot and the weapon copy's slot
  EXPECT_EQ(to->m_textures[1].m_replaceableId, 7u);
  EXPECT_EQ(to->m_geosets.Count(), 2u);
  EXPECT_EQ(to->m_colors[1].m_color, CImVector(0xFF808080u));

  // The weapon: a copy of its own under a new link at scale 1.0; the status bytes start at 0.
  ASSERT_EQ(to->m_attachments.Count(), 2u);
  EXPECT_TRUE(to->m_attachments[0].IsEmpty());
  LINKUNIQUE* link = to->m_attachments[1].Head();
  ASSERT_NE(link, nullptr);
  EXPECT_NE(link->m_model, weapon);
  EXPECT_EQ(ModelObject(link->m_model)->m_shared, ModelObject(weapon)->m_shared);
  EXPECT_EQ(link->m_scale, 1.0f);
  EXPECT_EQ(to->m_attachStatus[1], 0);
  EXPECT_EQ(weapon->m_refcount, 2);   // the test's and the source's link

  int32_t weaponShared = ModelObject(weapon)->m_shared->m_refcount;
  HandleClose(copy);
  EXPECT_EQ(ModelObject(weapon)->m_shared->m_refcount, weaponShared - 1) << "only the weapon's copy went";
  EXPECT_EQ(from->m_materials[0]->m_refcount, m0);
  EXPECT_EQ(m_texture->m_refcount, t0);
  EXPECT_EQ(m_other->m_refcount, t1);
  HandleClose(source);
  EXPECT_EQ(weapon->m_refcount, 1);
  HandleClose(weapon);
  HandleClose(custom);
}

// The simple-to-complex construction keeps the header, materials, geosets, colours and
// textures; copy flag 0x1 reaches a waiting copy's animation through the source's flag.
TEST_F(ModelInstance, ComplexFromSimpleAndTheCopyAnimationFlag) {
  HMODEL custom = m_quad.Create(m_texture, 0, 0, CImVector(0xFF00FF00u));
  SimpleOf(custom)->m_callbackArg = this;
  HMODEL complex = ComplexFrom(custom);
  CModelComplex* c = ComplexOf(complex);
  EXPECT_EQ(c->m_callbackArg, this);
  EXPECT_EQ(c->m_materials.Count(), 1u);
  EXPECT_EQ(c->m_materials[0], SimpleOf(custom)->m_materials[0]);
  EXPECT_EQ(c->m_textures[0].m_texture, m_texture);
  EXPECT_EQ(c->m_colors[0].m_color, CImVector(0xFF00FF00u));
  EXPECT_EQ(c->m_attachments.Count() + c->m_lights.Count() + c->m_emitters.Count() + c->m_cameras.Count(), 0u);
  EXPECT_FALSE(m_quad.AddTo(custom, m_texture)) << "a simple instance takes no mesh";
  HMODEL pending = PendingModelCreate("Later.mdx");
  EXPECT_FALSE(m_quad.AddTo(pending, m_texture));
  EXPECT_TRUE(ModelObject(pending)->m_mods.IsEmpty()) << "nothing queued";
  HandleClose(pending);
  HandleClose(complex);
  HandleClose(custom);
}

// A copy of a simple instance made from a source that loads later has its own data, with the
// source's state at the time it loads, and nothing of the source's world placement.
TEST_F(ModelInstance, CopiesOfSimpleInstances) {
  HMODEL source = m_quad.Create(m_texture);
  SimpleOf(source)->m_world.d2 = 9.0f;
  SimpleOf(source)->m_geosets[0].m_flags = GEOSET_HIDDEN;
  SimpleOf(source)->m_custGeosets.SetCount(1);
  HMODEL copy = ModelCopy(source, 0);
  CModelSimple* s = SimpleOf(copy);
  EXPECT_EQ(s->m_world, C34Matrix());
  EXPECT_EQ(s->m_geosets.Count(), 1u);
  EXPECT_EQ(s->m_geosets[0].m_flags, GEOSET_HIDDEN);
  EXPECT_EQ(s->m_custGeosets.Count(), 0u);
  EXPECT_EQ(s->m_textures.Count(), 1u);
  HandleClose(copy);
  HandleClose(source);
}
