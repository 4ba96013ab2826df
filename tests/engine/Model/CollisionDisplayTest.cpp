/*
 * Checks the debug display of collision meshes, which consists of a translucent surface with a
 * line along each triangle's normal, and the box drawn for a model's bounds. The meshes are built
 * by hand with known extents, so line positions and lengths can be worked out on paper. For the
 * box, a recording device replaces the current one and notes the render states at the moment of
 * the draw, as they are restored before the call returns.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// Records the states and the draw of the bounds box.
class CBoundsRecorder : public CGxDeviceTest {
public:
  struct Draw {
    int32_t   blend, depthWrite, fog;
    CImVector diffuse;
    uint32_t  indices, vertices;
  };
  std::vector<Draw> m_draws;
  uint32_t          m_vertices = 0;
  uint32_t          m_indices  = 0;

  // The draw call carries no counts, so the two lock calls store them for it. Each override still
  // calls its base, which keeps the test device's own behaviour.
  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const NQuillan::C2Vector* tex0,
                                    uint32_t tex0Stride, const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override {
    m_vertices = count;
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
  }
  void PrimLockIndexPtr(uint32_t primType, uint32_t indexCount, const uint16_t* indices) override {
    m_indices = indexCount;
    CGxDeviceTest::PrimLockIndexPtr(primType, indexCount, indices);
  }
  void PrimDrawElements() override {
    // The states are read here because this is the one point where the values used for the draw
    // can be seen.
    Draw d{};
    GxRsGet(GxRs_BlendingMode, &d.blend);
    GxRsGet(GxRs_DepthWrite, &d.depthWrite);
    GxRsGet(GxRs_Fog, &d.fog);
    GxRsGet(GxRs_MatDiffuse, &d.diffuse);
    d.indices = m_indices, d.vertices = m_vertices;
    m_draws.push_back(d);
    CGxDeviceTest::PrimDrawElements();
  }
};

class CollisionDisplay : public ::testing::Test {
protected:
  // The device is installed before it is created, and the one it displaces is kept so the
  // destructor can put it back.
  CollisionDisplay() : m_device(new CBoundsRecorder) {
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  }
  ~CollisionDisplay() override {
    // The textures are flushed while the device still exists. The device is then destroyed before
    // its object is deleted.
    TextureFlushAll();
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  // Builds collision data and hands the caller a handle to close. The normals are (0, 0, 1)
  // whatever the triangles' real direction, so the display is seen to use the stored normals.
  static HCOLLISIONDATA Mesh(std::initializer_list<C3Vector> vertices, std::initializer_list<uint16_t> indices) {
    CCollisionData* c = new CCollisionData;
    for (const C3Vector& v : vertices)
      *c->m_vertices.New() = v;
    for (uint16_t i : indices)
      *c->m_indices.New() = i;
    // One normal per full triple of indices; a mesh without indices gets none.
    for (uint32_t t = 0; t < c->m_indices.Count() / 3; ++t)
      *c->m_normals.New() = C3Vector(0, 0, 1);
    // A box is computed from the points when there are any, otherwise the default box is used.
    c->m_bounds = c->m_vertices.Count() ? CAaBox(c->m_vertices.Data(), c->m_vertices.Count()) : CAaBox();
    return static_cast<HCOLLISIONDATA>(HandleCreate(c));
  }

  CBoundsRecorder* m_device;
  CGxDevice*       m_previous;
};

// Line t owns the two positions 2t and 2t + 1.
float LineLength(const CGeosetShared& lines, uint32_t t) {
  return (lines.position[2 * t + 1] - lines.position[2 * t]).Mag();
}

}  // namespace

TEST_F(CollisionDisplay, OneTriangleGivesItsSurfaceAndOneNormalLine) {
  HCOLLISIONDATA c     = Mesh({{0, 0, 0}, {3, 0, 2}, {0, 3, 4}}, {0, 1, 2});
  HMODEL         model = CollisionDisplayCreate(c);
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(ModelObject(model)->m_shared->m_name, "Collision Debug");
  const CGeosetShared& surface = ModelObject(model)->m_shared->m_geosets[0];
  EXPECT_EQ(surface.position.Count(), 3u);
  EXPECT_EQ(surface.position[1], C3Vector(3, 0, 2));
  EXPECT_EQ(surface.primitive[0].type, 3u);
  ASSERT_EQ(ComplexOf(model)->m_ownGeosets.Count(), 1u);
  const CGeosetShared& lines = ComplexOf(model)->m_ownGeosets[0];
  ASSERT_EQ(lines.position.Count(), 2u);
  EXPECT_EQ(lines.primitive[0].type, 1u);
  // The line starts at the triangle's centre: ((0+3+0)/3, (0+0+3)/3, (0+2+4)/3) = (1, 1, 2).
  EXPECT_EQ(lines.position[0], C3Vector(1, 1, 2));
  // The bounds measure 3 by 3 by 4, so the length is 3.
  EXPECT_FLOAT_EQ(LineLength(lines, 0), 3.0f) << "the smallest extent";
  // Surface half-transparent white (blend 2), lines unlit opaque.
  EXPECT_EQ(ComplexOf(model)->m_materials[0]->m_layers[0].m_blend, 2u);
  EXPECT_EQ(ComplexOf(model)->m_materials[1]->m_layers[0].m_flags, (uint32_t)TEXLAYER_UNSHADED);
  HandleClose(model);
  HandleClose(c);
}

TEST_F(CollisionDisplay, FlatMeshesGetUnitLinesAndEmptyOnesNoModel) {
  // The bounds measure 0.25 by 0.25 by 0. The smallest extent would give lines of no length, so a
  // length of 1 is used instead. Two triangles make two lines, hence four positions.
  HCOLLISIONDATA flat  = Mesh({{0, 0, 0}, {0.25f, 0, 0}, {0, 0.25f, 0}, {0.25f, 0.25f, 0}}, {0, 1, 2, 2, 1, 3});
  HMODEL         model = CollisionDisplayCreate(flat);
  ASSERT_NE(model, nullptr);
  const CGeosetShared& lines = ComplexOf(model)->m_ownGeosets[0];
  ASSERT_EQ(lines.position.Count(), 4u);
  EXPECT_FLOAT_EQ(LineLength(lines, 0), 1.0f);
  EXPECT_FLOAT_EQ(LineLength(lines, 1), 1.0f);
  HandleClose(model);
  HandleClose(flat);
  // A vertex without any triangle leaves nothing to show, and the answer is a null model. A null
  // handle, by contrast, is a fatal error.
  HCOLLISIONDATA empty = Mesh({{0, 0, 0}}, {});
  EXPECT_EQ(CollisionDisplayCreate(empty), nullptr);
  HandleClose(empty);
  EXPECT_DEATH(CollisionDisplayCreate(nullptr), "collide");
}

TEST_F(CollisionDisplay, TheBoundsBoxDrawsHalfCyanWithoutDepthWriteOrFog) {
  CQuad  quad;
  HMODEL model = quad.Create(nullptr);
  ModelObject(model)->m_shared->m_collision = CollisionDataCreateBox(CAaBox(C3Vector(0.0f), C3Vector(1.0f)));
  // The offset is compared again after the draw, to catch a push of render states without its pop.
  uint32_t depth = GxRsStackOffset();
  // Depth write is turned on first, so that the 0 seen during the draw must come from the function
  // and the 1 read afterwards from its restore.
  GxRsSet(GxRs_DepthWrite, (int32_t)1);
  CollisionDisplayDrawBounds(model, C34Matrix(), nullptr);
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  const CBoundsRecorder::Draw& d = m_device->m_draws[0];
  EXPECT_EQ(d.blend, 2);
  EXPECT_EQ(d.depthWrite, 0);
  EXPECT_EQ(d.fog, 0);
  // The bytes are alpha 80, red 00, green FF and blue FF, which is cyan at about half opacity.
  EXPECT_EQ(d.diffuse, CImVector(0x8000FFFFu));
  // Six faces of two triangles need 6 * 2 * 3 = 36 indices. The 24 vertices are four for each
  // face, so corners are not shared between faces.
  EXPECT_EQ(d.indices, 36u);
  EXPECT_EQ(d.vertices, 24u);
  EXPECT_EQ(GxRsStackOffset(), depth);
  int32_t after = 0;
  GxRsGet(GxRs_DepthWrite, &after);
  EXPECT_EQ(after, 1) << "the states are restored";
  HandleClose(model);
}
