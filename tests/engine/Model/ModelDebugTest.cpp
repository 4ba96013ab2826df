/*
 * Checks the generated sphere and box meshes, the bounds and hit-test displays attached to a
 * model, and immediate drawing. The fixture swaps in a device that counts indexed draws, so the
 * drawing tests compare a number instead of pixels. Mesh tests take the shared geoset behind a
 * model handle and pass it to ExpectClosedOutward, which unrolls one primitive through Triangles
 * and checks its edges and facing. Several tests change one model step by step, so later
 * expectations depend on the state that earlier calls left.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// Counts indexed draws and still forwards them, so the base test device behaves as it does
// elsewhere.
class CDrawCounter : public CGxDeviceTest {
public:
  uint32_t m_draws = 0;
  void     PrimDrawElements() override {
    ++m_draws;
    CGxDeviceTest::PrimDrawElements();
  }
};

class ModelDebug : public ::testing::Test {
protected:
  // The device found at entry is kept so the destructor can put it back. The frame counter moves
  // on by one before any test body runs.
  ModelDebug() : m_device(new CDrawCounter) {
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    ++m_device->m_perfCounters[GxPerf_Frame];
    ModelDebugInitialize();
  }
  // Textures are flushed while the device still exists; the previous device is reinstalled after
  // this one has been destroyed and deleted.
  ~ModelDebug() override {
    TextureFlushAll();
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  // The simple source handle is closed once the complex instance exists, which leaves the caller
  // one handle to close.
  HMODEL Complex() {
    HMODEL simple = m_quad.Create(nullptr);
    HMODEL model  = ComplexFrom(simple);
    HandleClose(simple);
    return model;
  }

  CDrawCounter* m_device;
  CGxDevice*    m_previous;
  CQuad         m_quad;
};

// The triangles of one primitive, strips unrolled with their alternate winding, degenerate ones
// (a repeated index) left out.
std::vector<std::array<uint16_t, 3>> Triangles(uint32_t type, const uint16_t* idx, uint32_t n) {
  std::vector<std::array<uint16_t, 3>> out;
  // Type 3 is a plain index list; any other type is unrolled as a strip. The bound k + 2 < n also
  // copes with n below 2, where n - 2 would wrap around in unsigned arithmetic.
  if (type == 3) {
    for (uint32_t k = 0; k + 2 < n; k += 3)
      out.push_back({idx[k], idx[k + 1], idx[k + 2]});
    return out;
  }
  for (uint32_t k = 0; k + 2 < n; ++k) {
    uint16_t a = idx[k], b = idx[k + 1], c = idx[k + 2];
    // A degenerate triangle still advances k, so the winding parity of the triangles after it
    // stays right.
    if (a == b || b == c || a == c)
      continue;
    // Odd triangles swap their first two indices. The strip 0, 1, 2, 3 gives (0, 1, 2) and then
    // (2, 1, 3), both wound the same way.
    out.push_back(k & 1 ? std::array<uint16_t, 3>{b, a, c} : std::array<uint16_t, 3>{a, b, c});
  }
  return out;
}

// Closed and consistently wound: every directed edge, by position, has exactly one opposite;
// and every face points away from the centre.
void ExpectClosedOutward(const CGeosetShared& g, uint32_t primitive, const C3Vector& centre, const char* what) {
  // Primitives share one index array, so the start is found by stepping over the index counts of
  // the primitives before it.
  const uint16_t* idx = g.primitiveVertices.Data();
  for (uint32_t i = 0; i < primitive; ++i)
    idx += g.primitive[i].vertexCount;
  // Compares vertices by position rounded to 1/10000, not by index. Vertices duplicated for
  // separate normals, such as the three at a box corner, then count as one point; otherwise each
  // box face would look open.
  auto key = [&](uint16_t v) {
    const C3Vector& p = g.position[v];
    return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
  };
  std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
  auto tris = Triangles(g.primitive[primitive].type, idx, g.primitive[primitive].vertexCount);
  // An empty primitive would pass the checks below without testing anything.
  ASSERT_FALSE(tris.empty()) << what;
  for (const auto& t : tris) {
    for (int e = 0; e < 3; ++e)
      ++edges[{key(t[e]), key(t[(e + 1) % 3])}];
    C3Vector a = g.position[t[0]], b = g.position[t[1]], c = g.position[t[2]];
    // The cross product follows the winding. Its dot product with the vector from the centre to
    // the triangle's centroid is positive when the face looks outward, so the centre passed in
    // must lie inside the shape.
    C3Vector n = C3Vector::Cross(b - a, c - a);
    EXPECT_GT(C3Vector::Dot(n, (a + b + c) * (1.0f / 3.0f) - centre), 0.0f) << what << ": a face turned inward";
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << what << ": an edge used twice in one direction";
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << what << ": an open edge";
  }
}

// The reference points into the model's shared data, so it is used before the handle is closed.
const CGeosetShared& GeosetOf(HMODEL model) { return ModelObject(model)->m_shared->m_geosets[0]; }

}  // namespace

// ---- the meshes -----------------------------------------------------------------------------------------
TEST_F(ModelDebug, TheSphereOfRadiusTwo) {
  HMODEL model = ModelCreateSphereModel(nullptr, 2.0f);
  EXPECT_STREQ(ModelObject(model)->m_shared->m_name, "Bounding Sphere");
  const CGeosetShared& g = GeosetOf(model);
  // Two poles, at index 0 and 226, and 225 vertices between them. Vertex 1 lies pi/16 from the top
  // pole: z is 2 cos(11.25 degrees), about 1.962, and y about 0.390.
  ASSERT_EQ(g.position.Count(), 227u);
  EXPECT_EQ(g.position[0], C3Vector(0, 0, 2));
  EXPECT_EQ(g.position[226], C3Vector(0, 0, -2));
  EXPECT_FLOAT_EQ(g.position[1].z, (float)(2.0 * std::cos(3.14159265358979323846 / 16)));
  EXPECT_FLOAT_EQ(g.position[1].y, (float)(2.0 * std::sin(3.14159265358979323846 / 16))) << "azimuth 0 lies along y";
  EXPECT_NEAR(g.normal[20].Mag(), 1.0f, 1e-6f);
  EXPECT_EQ(g.primitive[0].type, 4u);
  EXPECT_EQ(SimpleOf(model)->m_materials[0]->m_layers[0].m_blend, 0u);
  ExpectClosedOutward(g, 0, C3Vector(0.0f), "sphere");
  HandleClose(model);
}

TEST_F(ModelDebug, TheBoxModel) {
  HMODEL model = ModelCreateBoxModel(CAaBox(C3Vector(-1, -2, -3), C3Vector(1, 2, 3)), nullptr, 2);
  EXPECT_STREQ(ModelObject(model)->m_shared->m_name, "BoundingBox");
  const CGeosetShared& g = GeosetOf(model);
  // Three vertices for each of 8 corners, one per adjoining face, and 6 faces of 2 triangles make
  // 36 indices.
  ASSERT_EQ(g.position.Count(), 24u);
  ASSERT_EQ(g.primitive[0].vertexCount, 36u);
  // Corner c owns vertices 3c to 3c + 2, so corner 5 starts at 15. Vertex 16, its second, carries
  // the y normal, and 23 is the last vertex of corner 7.
  EXPECT_EQ(g.position[3 * 5], C3Vector(1, -2, 3)) << "corner 5: x max, y min, z max";
  EXPECT_EQ(g.normal[3 * 5 + 1], C3Vector(0, -1, 0));
  EXPECT_EQ(g.texCoord[0][23], NQuillan::C2Vector(1, 1));
  ExpectClosedOutward(g, 0, C3Vector(0.0f), "box");
  CModelSimple* data = SimpleOf(model);
  ASSERT_NE(data->m_textures[0].m_texture, nullptr) << "a one-colour texture in place of none";
  EXPECT_EQ(data->m_materials[0]->m_layers[0].m_flags, (uint32_t)TEXLAYER_TWOSIDED);
  HandleClose(model);
  HMODEL opaque = ModelCreateBoxModel(CAaBox(C3Vector(0.0f), C3Vector(1.0f)), nullptr, 0);
  EXPECT_EQ(SimpleOf(opaque)->m_materials[0]->m_layers[0].m_flags, 0u);
  HandleClose(opaque);
}

// ---- bounds models ------------------------------------------------------------------------------------
TEST_F(ModelDebug, BoundsModelsShowHideAndWaitForTheLoad) {
  HMODEL pending = PendingModelCreate("later.mdx");
  // The request comes before the load has finished, so it has to be remembered and applied by
  // PendingModelFinish.
  ModelShowBoundingSphere(pending);
  PendingModelFinish(pending, true);
  CModelData* data = DataOf(pending);
  ASSERT_NE(data->m_boundsModel, nullptr);
  EXPECT_TRUE(data->m_flags & MODEL_FLAG_SPHERE);
  EXPECT_EQ(SimpleOf(data->m_boundsModel)->m_materials[0]->m_layers[0].m_blend, 2u);
  // Sphere and box share the single m_boundsModel slot: showing the box replaces the sphere and
  // clears its flag. Hiding the sphere below then empties the slot although it holds the box.
  ModelShowBoundingBox(pending);
  EXPECT_FALSE(data->m_flags & MODEL_FLAG_SPHERE);
  EXPECT_STREQ(ModelObject(data->m_boundsModel)->m_shared->m_name, "BoundingBox");
  ModelHideBoundingSphere(pending);
  EXPECT_EQ(data->m_boundsModel, nullptr);
  HandleClose(pending);

  HMODEL later = PendingModelCreate("later2.mdx");
  // Show and then hide must leave nothing; replaying them the other way round would leave a sphere
  // behind.
  ModelShowBoundingSphere(later);
  ModelHideBoundingSphere(later);
  PendingModelFinish(later, false);
  EXPECT_EQ(DataOf(later)->m_boundsModel, nullptr) << "replayed in order";
  HandleClose(later);
  EXPECT_DEATH(ModelShowBoundingSphere(nullptr), "modelptr");
}

// ---- hit-test shapes ---------------------------------------------------------------------------------
TEST_F(ModelDebug, HitTestShapesBecomeOneGeosetOfOneGroupEach) {
  HMODEL        model  = Complex();
  CModelShared* shared = ModelObject(model)->m_shared;
  shared->m_hitTests.SetCount(4);
  shared->m_hitTests[0].type = 0, shared->m_hitTests[0].a = C3Vector(-1.0f), shared->m_hitTests[0].b = C3Vector(1.0f);
  shared->m_hitTests[1].type = 1, shared->m_hitTests[1].a = C3Vector(0, 0, 0), shared->m_hitTests[1].b = C3Vector(0, 0, 3);
  shared->m_hitTests[1].radius = 1.0f;
  shared->m_hitTests[2].type = 2, shared->m_hitTests[2].radius = 2.0f;
  shared->m_hitTests[3].type = 3, shared->m_hitTests[3].a = C3Vector(2, 4, 0);
  // The shapes take the last object slots: 6 pivots less 4 shapes puts the first shape at object 2
  // and the last at 5, which the matrices checks below expect.
  shared->m_pivots.SetCount(6);   // two objects before the shapes
  ModelShowHitTestShapes(model);
  CModelComplex* c = ComplexOf(model);
  ASSERT_EQ(c->m_ownGeosets.Count(), 1u);
  ASSERT_EQ(c->m_geosets.Count(), 2u);
  EXPECT_TRUE(c->m_flags & MODEL_FLAG_HITTESTS);
  const CGeosetShared& g = c->m_ownGeosets[0];
  // Vertices of the four shapes are appended in order (box, cylinder, sphere, plane), so the
  // cylinder begins at vertex 24. The total is 321.
  EXPECT_EQ(g.position.Count(), 24u + 66u + 227u + 4u);
  ASSERT_EQ(g.primitive.Count(), 4u);
  EXPECT_EQ(g.primitive[1].vertexCount, 192u);
  EXPECT_EQ(g.primitive[2].type, 4u);
  EXPECT_EQ(g.primitive[3].vertexCount, 6u);
  EXPECT_EQ(g.skinned, 1u);
  ASSERT_EQ(g.matrices.Count(), 4u);
  EXPECT_EQ(g.matrices[0], 2u);
  EXPECT_EQ(g.matrices[3], 5u);
  EXPECT_EQ(g.vertexGroup[24], 1) << "the cylinder's first vertex";
  EXPECT_EQ(c->m_colors[g.colorIndex].m_color, CImVector(0xFFFFFFFFu));
  ExpectClosedOutward(g, 0, C3Vector(0.0f), "shape box");
  ExpectClosedOutward(g, 1, C3Vector(0, 0, 1.5f), "shape cylinder");
  ExpectClosedOutward(g, 2, C3Vector(0.0f), "shape sphere");
  ModelShowHitTestShapes(model);
  EXPECT_EQ(c->m_ownGeosets.Count(), 1u) << "shown once";
  ModelHideHitTestShapes(model);
  EXPECT_EQ(c->m_ownGeosets.Count(), 0u);
  EXPECT_EQ(c->m_geosets.Count(), 1u);
  EXPECT_FALSE(c->m_flags & MODEL_FLAG_HITTESTS);
  HandleClose(model);
}

// A geoset joined after the shapes' is not the shapes': hiding leaves the list as it is.
TEST_F(ModelDebug, HidingRemovesOnlyTheShapesOwnGeoset) {
  HMODEL        model  = Complex();
  CModelShared* shared = ModelObject(model)->m_shared;
  shared->m_hitTests.SetCount(1);
  shared->m_hitTests[0].type = 2, shared->m_hitTests[0].radius = 1.0f;
  ModelShowHitTestShapes(model);
  // The quad becomes the last own geoset, so a hide that simply dropped the last entry would
  // remove the wrong one.
  m_quad.AddTo(model, nullptr);
  ModelHideHitTestShapes(model);
  EXPECT_EQ(ComplexOf(model)->m_ownGeosets.Count(), 2u);
  // The flag clears even though the geoset stays, so the second hide finds nothing to do.
  EXPECT_FALSE(ComplexOf(model)->m_flags & MODEL_FLAG_HITTESTS);
  ModelHideHitTestShapes(model);
  EXPECT_EQ(ComplexOf(model)->m_ownGeosets.Count(), 2u);
  HandleClose(model);
  HMODEL simple = m_quad.Create(nullptr);
  ModelObject(simple)->m_shared->m_hitTests.SetCount(1);
  ModelShowHitTestShapes(simple);
  EXPECT_FALSE(DataOf(simple)->m_flags & MODEL_FLAG_HITTESTS) << "a simple instance is left unchanged";
  HandleClose(simple);
}

// ---- immediate drawing ------------------------------------------------------------------------------
TEST_F(ModelDebug, DrawDrawsVisibleGeosetsAndDebugModels) {
  HMODEL model = Complex();
  m_quad.AddTo(model, nullptr);
  struct Row {
    const char* what;
    uint32_t    flags;
    void (*setup)(HMODEL);
    uint32_t    draws;
  } rows[] = {
      {"both geosets", 0, [](HMODEL) {}, 2},
      {"first layer only", 0x2, [](HMODEL) {}, 2},
      {"one hidden", 0, [](HMODEL m) { ComplexOf(m)->m_geosets[1].m_flags |= GEOSET_HIDDEN; }, 1},
      {"one transparent", 0, [](HMODEL m) { ComplexOf(m)->m_colors[0].m_color.a = 0; }, 0},
      {"all hidden", 0, [](HMODEL m) { ModelSetGeosetsVisible(m, 0); }, 0},
      {"with its bounds box", 0, [](HMODEL m) { ModelShowBoundingBox(m); }, 1},
  };
  // The rows run on one model and nothing is undone between them. The transparent row expects 0
  // because geoset 1 is still hidden from the row before, and the last row's single draw is the
  // box alone.
  for (const Row& r : rows) {
    r.setup(model);
    m_device->m_draws = 0;
    // ModelDraw must pop as many render states as it pushes.
    uint32_t depth    = GxRsStackOffset();
    ModelDraw(model, nullptr, r.flags);
    EXPECT_EQ(m_device->m_draws, r.draws) << r.what;
    EXPECT_EQ(GxRsStackOffset(), depth);
  }
  HandleClose(model);
  EXPECT_EQ(ModelRenderLogEnable("RenderLog.txt"), 0);
}

TEST_F(ModelDebug, DrawSkipsSkinnedGeosetsWithoutThisFramesMatrices) {
  HMODEL         model = m_quad.Create(nullptr);
  CGeosetShared& g     = ModelObject(model)->m_shared->m_geosets[0];
  g.skinned            = 1;
  g.groupMatrixCounts.SetCount(1);
  g.vertexGroup.SetCount(4);
  ModelDraw(model, nullptr, 0);
  EXPECT_EQ(m_device->m_draws, 0u);
  // With matrices assigned the geoset draws. The counter is not reset in between, so 1 is the
  // total of both calls.
  SimpleOf(model)->m_geosets[0].m_matrices = ModelMatricesAlloc(1);
  ModelDraw(model, nullptr, 0);
  EXPECT_EQ(m_device->m_draws, 1u);
  HandleClose(model);
}
