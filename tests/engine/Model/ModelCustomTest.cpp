/*
 * Checks models built from caller-supplied arrays and the materials made for them. A quad goes in,
 * and the tests follow its geometry and bounds into the shared part, and its colour, texture and
 * material into the instance. They also follow reference counts, since model and material must
 * give back what they took. Edge cases are a model without vertices and material flag bits with no
 * layer counterpart.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

class ModelCustom : public ::testing::Test {
protected:
  CGxTestDeviceScope m_device;
  // Members are initialised in declaration order, so the device exists by the time this texture is
  // created.
  CTexture*          m_texture = TextureCreateSolid(CImVector(0xFF445566u), nullptr);
  ~ModelCustom() override {
    HandleClose(m_texture);
    TextureFlushAll();   // the cached one-colour texture must not outlive this device
  }
};

}  // namespace

TEST_F(ModelCustom, ACustomModelIsLoadedWithItsGeometryAndBounds) {
  CQuad   quad;
  // Counts are compared with this starting value, as the texture cache may hold a reference of its
  // own.
  int32_t start = m_texture->m_refcount;
  HMODEL  model = quad.Create(m_texture, 2, 0, CImVector(0x80FF0000u));
  EXPECT_TRUE(ModelIsLoaded(model, 1));
  EXPECT_EQ(m_texture->m_refcount, start + 1);
  CModelShared* shared = ModelObject(model)->m_shared;
  EXPECT_STREQ(shared->m_name, "Custom Built Model");
  EXPECT_EQ(shared->m_numBoneMatrices, 1u);
  EXPECT_EQ(shared->m_numGeosets, 1);
  ASSERT_EQ(shared->m_geosets.Count(), 1u);
  const CGeosetShared& g = shared->m_geosets[0];
  EXPECT_EQ(g.position.Count(), 4u);
  EXPECT_EQ(g.texCoord.Count(), 1u);
  EXPECT_EQ(g.primitive.Count(), 1u);
  // Two triangles of three indices make six, and the last index, 3, is the quad's fourth vertex.
  EXPECT_EQ(g.primitive[0].vertexCount, 6u);
  EXPECT_EQ(g.primitiveVertices[5], 3);
  // The terms are counts that cannot be negative, so a zero sum means that each is zero: the quad
  // has no skinning data.
  EXPECT_EQ(g.skinned + g.vertexGroup.Count() + g.groupMatrixCounts.Count(), 0u);
  EXPECT_EQ(shared->m_bounds.min, C3Vector(0, 0, 0));
  EXPECT_EQ(shared->m_bounds.max, C3Vector(1, 1, 0));
  EXPECT_EQ(shared->m_bounds.center, C3Vector(0.5f, 0.5f, 0));
  // Half the diagonal of the unit square: the square root of 0.5 * 0.5 + 0.5 * 0.5.
  EXPECT_FLOAT_EQ(shared->m_bounds.radius, std::sqrt(0.5f));

  CModelSimple* data = SimpleOf(model);
  EXPECT_EQ(data->m_flags, 0u);
  EXPECT_EQ(data->m_anim, nullptr);
  // The colour passed in lands in the instance's colour entry, while the material's own colour
  // stays zero.
  EXPECT_EQ(data->m_colors[0].m_color, CImVector(0x80FF0000u));
  EXPECT_EQ(data->m_textures[0].m_texture, m_texture);
  CModelMaterial* material = data->m_materials[0];
  ASSERT_EQ(material->m_layers.Count(), 1u);
  EXPECT_EQ(material->m_color, CImVector(0u));
  EXPECT_EQ(material->m_layers[0].m_coordMode, 2u);
  EXPECT_EQ(material->m_layers[0].m_blend, 2u);
  EXPECT_EQ(material->m_layers[0].m_slot[0].texIndex, 0);
  EXPECT_EQ(material->m_shared->m_priorityPlane, 0u);
  EXPECT_EQ(material->m_shared->m_layers[0].m_stage[0].texAnimId, -1);
  EXPECT_EQ(material->m_shared->m_layers[0].m_stage[0].coordSet, 0);

  HMODEL named = quad.Create(m_texture, 0, 0, CImVector(0xFFFFFFFFu), "Route Line");
  EXPECT_STREQ(ModelObject(named)->m_shared->m_name, "Route Line");
  HandleClose(named);
  HandleClose(model);
  // Both models are closed by now, and each has released its texture reference.
  EXPECT_EQ(m_texture->m_refcount, start);
}

TEST_F(ModelCustom, NoVerticesGiveZeroBounds) {
  HMODEL model = ModelCreateCustom(nullptr, 0, nullptr, nullptr, nullptr, 3, nullptr, 0, m_texture, 0, 0,
                                   CImVector(0xFFFFFFFFu), 0);
  // Without vertices there is no smallest or largest corner to take, so the bounds must be set to
  // zero outright.
  const CBoundsData& b = ModelObject(model)->m_shared->m_bounds;
  EXPECT_EQ(b.min, C3Vector(0.0f));
  EXPECT_EQ(b.max, C3Vector(0.0f));
  EXPECT_EQ(b.radius, 0.0f);
  HandleClose(model);
}

TEST_F(ModelCustom, MaterialFlagsMapToLayerFlags) {
  // Bits 0x01 and 0x10 keep their place, while 0x20, 0x40 and 0x80 move down four bits to 0x02,
  // 0x04 and 0x08. So 0xF1 gives 0x01 + 0x10 + 0x02 + 0x04 + 0x08 = 0x1F, and the bits of 0x0E are
  // dropped.
  struct Row { uint32_t material, layer; } rows[] = {
      {0x01, 0x01}, {0x10, 0x10}, {0x20, 0x02}, {0x40, 0x04}, {0x80, 0x08}, {0xF1, 0x1F}, {0x0E, 0x00}};
  for (const Row& r : rows) {
    CModelTexture slot;
    HMATERIAL     m = ModelCreateMaterial(&slot, 3, m_texture, 1, r.material, 11);
    EXPECT_EQ(m->m_layers[0].m_flags, r.layer) << r.material;
    EXPECT_EQ(m->m_layers[0].m_slot[0].texIndex, 3);
    EXPECT_EQ(slot.m_texture, m_texture);
    EXPECT_EQ(slot.m_replaceableId, 11u);
    HMATERIALSHARED shared = m->m_shared;
    // The extra reference keeps the shared part alive after the material is closed, so that its
    // count can still be read.
    HandleDuplicate(shared);
    int32_t before = shared->m_refcount;
    HandleClose(m);
    EXPECT_EQ(shared->m_refcount, before - 1) << "a material releases its shared part";
    HandleClose(shared);
  }
}
