/*
 * Checks collision meshes from creation to use. Meshes are built from a box, a binary section or
 * parsed model data, and damaged input must give null. The query tests hang a mesh on the shared
 * part of a custom model, then ask for facets in a box, the nearest hit on a segment, or the
 * bounds. The last tests cover the collision displays, how they wait for a pending load, and the
 * custom geosets, whose ids are positions in an array.
 */
#include "Model/ModelPrivate.h"

#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "ModelTestSupport.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CFacet;
using NQuillan::CImVector;

namespace {

class ModelCollision : public ::testing::Test {
protected:
  ModelCollision() { ModelCollisionInitialize(); }
  // Runs before m_device is destroyed, so cached textures do not outlive the device they were made
  // on.
  ~ModelCollision() override { TextureFlushAll(); }

  // A loaded custom model whose shared data holds the collision mesh.
  HMODEL WithCollision(HCOLLISIONDATA collide, bool complex = false) {
    // The mesh handle passes to the model's shared data, so callers close only the model. For a
    // complex instance the simple one serves as the source and is closed once ComplexFrom has
    // returned a handle of its own.
    HMODEL model = m_quad.Create(nullptr);
    if (complex) {
      HMODEL c = ComplexFrom(model);
      HandleClose(model);
      model = c;
    }
    ModelObject(model)->m_shared->m_collision = collide;
    return model;
  }
  // The normal is stored as given and not worked out from the corners, so the caller must pass one
  // that fits the triangle. The bounds do come from the corners. The caller owns the returned
  // handle until it goes to a model.
  static HCOLLISIONDATA Triangle(const C3Vector& a, const C3Vector& b, const C3Vector& c, const C3Vector& n) {
    CCollisionData* data = new CCollisionData;
    data->m_vertices.SetCount(3);
    data->m_vertices[0] = a, data->m_vertices[1] = b, data->m_vertices[2] = c;
    data->m_indices.SetCount(3);
    data->m_indices[0] = 0, data->m_indices[1] = 1, data->m_indices[2] = 2;
    data->m_normals.SetCount(1);
    data->m_normals[0] = n;
    data->m_bounds     = CAaBox(data->m_vertices.Data(), 3);
    return static_cast<HCOLLISIONDATA>(HandleCreate(data));
  }

  CGxTestDeviceScope m_device;
  CQuad              m_quad;
};

// A binary image holding one section of the given bytes.
struct CImage {
  std::vector<uint8_t> bytes;

  void Word(uint32_t w) { bytes.insert(bytes.end(), (uint8_t*)&w, (uint8_t*)&w + 4); }
  // The array reference accepts only literals of exactly four characters plus the terminator; any
  // other length fails to compile.
  void Tag(const char (&t)[5]) { Word(MDLTag(t)); }
  void Raw(const void* p, size_t n) { bytes.insert(bytes.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
  // Writes n vectors with all three components equal to v.
  void Vectors(uint32_t n, float v) {
    for (uint32_t i = 0; i < 3 * n; ++i)
      Raw(&v, 4);
  }
  // "VERS" first, then "CLID" around the body.
  static std::vector<uint8_t> Section(const std::vector<uint8_t>& body) {
    // The first section takes 12 bytes: tag, length 4 and one word. The CLID tag therefore starts
    // at byte 12, which a test below relies on.
    CImage image;
    image.Tag("VERS"), image.Word(4), image.Word(1300);
    image.Tag("CLID"), image.Word((uint32_t)body.size());
    image.Raw(body.data(), body.size());
    return image.bytes;
  }
};

// A well-formed body: vertex count, indices, normal count; then the edits of a row.
std::vector<uint8_t> Body(uint32_t vertices, std::vector<uint16_t> indices, uint32_t normals,
                          uint32_t second = MDLTag("TRI "), uint32_t trailing = 0) {
  // The index chunk stores the number of indices, not of triangles, and two bytes for each. The
  // parameter second replaces that chunk's tag, and trailing adds zero bytes that the section
  // length still covers.
  CImage b;
  b.Tag("VRTX"), b.Word(vertices), b.Vectors(vertices, 0.5f);
  b.Word(second);
  b.Word((uint32_t)indices.size()), b.Raw(indices.data(), 2 * indices.size());
  b.Tag("NRMS"), b.Word(normals), b.Vectors(normals, 0.0f);
  for (uint32_t i = 0; i < trailing; ++i)
    b.bytes.push_back(0);
  return b.bytes;
}

}  // namespace

// ---- building --------------------------------------------------------------------------------------
TEST_F(ModelCollision, TheBoxHasTwelveOutwardUnitTriangles) {
  // The box has three different side lengths and lies off centre in z, so swapped axes or a wrong
  // centre would show.
  CAaBox         box(C3Vector(-1, -2, 0), C3Vector(1, 2, 3));
  HCOLLISIONDATA c = CollisionDataCreateBox(box);
  ASSERT_EQ(c->m_vertices.Count(), 8u);
  ASSERT_EQ(c->m_indices.Count(), 36u);
  ASSERT_EQ(c->m_normals.Count(), 12u);
  // 5 is 1 + 2 * 0 + 4 * 1: the high x, low y and high z corner.
  EXPECT_EQ(c->m_vertices[5], C3Vector(1, -2, 3)) << "index x + 2y + 4z";
  C3Vector middle = (box.min + box.max) * 0.5f;
  for (uint32_t t = 0; t < 12; ++t) {
    C3Vector centroid = (c->m_vertices[c->m_indices[3 * t]] + c->m_vertices[c->m_indices[3 * t + 1]] +
                         c->m_vertices[c->m_indices[3 * t + 2]]) * (1.0f / 3.0f);
    // The box is convex, so a face's centroid seen from the middle lies on the outer side, and an
    // outward normal has a positive dot product with that direction.
    EXPECT_GT(C3Vector::Dot(c->m_normals[t], centroid - middle), 0.0f) << t;
    EXPECT_NEAR(c->m_normals[t].Mag(), 1.0f, 1e-6f) << t;
  }
  EXPECT_EQ(c->m_bounds.min, box.min);
  EXPECT_EQ(c->m_bounds.max, box.max);
  HandleClose(c);
}

TEST_F(ModelCollision, ASoundSectionIsRead) {
  CStatus        status;
  auto           image = CImage::Section(Body(3, {0, 1, 2}, 1));
  HCOLLISIONDATA c     = CollisionDataCreateFromImage(image.data(), (uint32_t)image.size(), &status);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_vertices.Count(), 3u);
  EXPECT_EQ(c->m_normals.Count(), 1u);
  // Body gives all vertices the value 0.5, so the bounds shrink to that one point.
  EXPECT_EQ(c->m_bounds.min, C3Vector(0.5f));
  EXPECT_TRUE(status.IsEmpty());
  HandleClose(c);
  auto none = CImage::Section({});
  // Byte 12 is the first byte of the CLID tag. Spoiling it makes the section unknown, which counts
  // as a model without collision: the result is null, but nothing is reported.
  none[12]  = 'X';   // no CLID section at all
  EXPECT_EQ(CollisionDataCreateFromImage(none.data(), (uint32_t)none.size(), &status), nullptr);
  EXPECT_TRUE(status.IsEmpty());
}

// Each damage gives no collision data and a status line, never a read past the section.
TEST_F(ModelCollision, ADamagedSectionGivesNoCollisionData) {
  // Each row departs from the sound body of three vertices, one triangle and one normal in one
  // respect. Index 3 is out of range for vertices 0 to 2, four indices are not a multiple of
  // three, and two normals do not match one triangle.
  struct Row {
    const char*          what;
    std::vector<uint8_t> body;
  } rows[] = {
      {"chunk order", Body(3, {0, 1, 2}, 1, MDLTag("NRMS"))},
      {"trailing bytes", Body(3, {0, 1, 2}, 1, MDLTag("TRI "), 2)},
      {"index beyond the vertices", Body(3, {0, 1, 3}, 1)},
      {"partial triangle", Body(3, {0, 1, 2, 0}, 1)},
      {"normal count", Body(3, {0, 1, 2}, 2)},
      {"empty section", {}},
  };
  std::vector<Row> all(std::begin(rows), std::end(rows));
  CImage           big;   // a vertex count above 0xFFFF
  // 0x10000 is one more than the limit of 0xFFFF.
  big.Tag("VRTX"), big.Word(0x10000);
  all.push_back({"vertex count", big.bytes});
  CImage overrun;   // counts that promise more than the section holds
  // Promises 1000 vertices, 12000 bytes, but holds two, 24 bytes. The count has to be checked
  // against the section before anything is read.
  overrun.Tag("VRTX"), overrun.Word(1000), overrun.Vectors(2, 0.0f);
  all.push_back({"overrun", overrun.bytes});
  for (const Row& r : all) {
    // A fresh status for each row, so that an earlier message cannot pass for this one's.
    CStatus status;
    auto    image = CImage::Section(r.body);
    EXPECT_EQ(CollisionDataCreateFromImage(image.data(), (uint32_t)image.size(), &status), nullptr) << r.what;
    EXPECT_FALSE(status.IsEmpty()) << r.what;
  }
}

TEST_F(ModelCollision, AParsedModelIsCopiedOrRefused) {
  MDLDATA mdl;
  EXPECT_EQ(CollisionDataCreateFromMdl(&mdl), nullptr) << "no vertices";
  for (const C3Vector& v : {C3Vector(0, 0, 1), C3Vector(2, 0, 1), C3Vector(0, 2, 1)})
    *mdl.collision.vertices.New() = v;
  for (uint16_t i : {0, 1, 2})
    *mdl.collision.triIndices.New() = i;
  *mdl.collision.facetNormals.New() = C3Vector(0, 0, 1);
  HCOLLISIONDATA c = CollisionDataCreateFromMdl(&mdl);
  ASSERT_NE(c, nullptr);
  // The bounds are taken over all vertices: (2, 2, 1) is no vertex of the triangle.
  EXPECT_EQ(c->m_bounds.max, C3Vector(2, 2, 1));
  HandleClose(c);
  mdl.collision.triIndices[2] = 7;
  EXPECT_EQ(CollisionDataCreateFromMdl(&mdl), nullptr) << "index beyond the vertices";
}

// ---- queries ---------------------------------------------------------------------------------------
TEST_F(ModelCollision, TheBoxRejectsOnlyTrianglesWhollyOutsideOneFace) {
  // Both triangles lie in the plane z = 0. The second is far larger than the boxes, so it can
  // cross one without having a corner in it.
  HMODEL model = WithCollision(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
  HMODEL big   = WithCollision(Triangle({-10, -10, 0}, {10, -10, 0}, {0, 10, 0}, {0, 0, 1}));
  struct Row {
    HMODEL   model;
    CAaBox   box;
    uint32_t kept;
  } rows[] = {
      {model, CAaBox(C3Vector(1, 0, -1), C3Vector(2, 1, 1)), 1},            // touches the vertex (1,0,0) only
      {model, CAaBox(C3Vector(1.001f, 0, -1), C3Vector(2, 1, 1)), 0},
      {model, CAaBox(C3Vector(-1, -1, 0.001f), C3Vector(1, 1, 1)), 0},      // above in z
      {big, CAaBox(C3Vector(-1, -1, -1), C3Vector(1, 1, 1)), 1},            // straddles, no vertex inside
  };
  // A triangle is dropped only if all its corners lie beyond the same face of the box, and
  // touching counts as inside: x = 1 against a box starting at 1 is kept, against 1.001 it is
  // dropped. The result is thus a list of candidates and not of exact overlaps.
  for (const Row& r : rows) {
    TYGrowableArray<CFacet> facets;
    *facets.New() = CFacet(7.0f);   // facets already there stay
    // New facets are appended behind what the caller already has, so the marker facet must still
    // be first afterwards.
    ModelCollide(r.model, C34Matrix(), 1.0f, r.box, &facets);
    ASSERT_EQ(facets.Count(), 1 + r.kept);
    EXPECT_EQ(facets[0].vertex[0], C3Vector(7.0f));
    if (r.kept) {
      EXPECT_EQ(facets[1].plane.normal, C3Vector(0, 0, 1));
      EXPECT_FLOAT_EQ(facets[1].plane.d, 0.0f);
    }
  }
  HandleClose(model);
  HandleClose(big);
}

TEST_F(ModelCollision, NormalsAreScaledByTheInverseScale) {
  HMODEL    model = WithCollision(CollisionDataCreateBox(CAaBox(C3Vector(0.0f), C3Vector(1.0f))));
  C34Matrix m;
  // Doubles the box and moves it by 5 in x, so its x range of 0 to 1 becomes 5 to 7.
  m.a0 = m.b1 = m.c2 = 2.0f;
  m.d0             = 5.0f;
  CAaBox everything(C3Vector(-100.0f), C3Vector(100.0f));
  for (float scale : {2.0f, 1.0f}) {
    TYGrowableArray<CFacet> facets;
    ModelCollide(model, m, scale, everything, &facets);
    ASSERT_EQ(facets.Count(), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
      // The matrix stretches a unit normal to length 2, and the scale argument divides that out: 2
      // / 2 = 1. With scale 1 the length stays 2, so the caller must pass the scale that the
      // matrix really has.
      EXPECT_NEAR(facets[i].plane.normal.Mag(), 2.0f / scale, 1e-5f);
      // The plane distance has to be worked out from the moved vertex and the scaled normal; then
      // the equation holds on the facet whatever the normal's length.
      EXPECT_NEAR(C3Vector::Dot(facets[i].plane.normal, facets[i].vertex[1]) + facets[i].plane.d, 0.0f, 1e-4f);
      EXPECT_GE(facets[i].vertex[0].x, 5.0f);
    }
  }
  HandleClose(model);
}

TEST_F(ModelCollision, SegmentsHitTheNearestSideAheadOfTheStart) {
  HMODEL model = WithCollision(CollisionDataCreateBox(CAaBox(C3Vector(0.0f), C3Vector(1.0f))));
  // The fraction is the hit's distance over the segment's length: from z = -1 to 3 the face at 0
  // is 1 / 4 along. Faces are hit from either side, since the first row leaves through the back of
  // one. At x = y = 0.5 the hit lies on the diagonal shared by a face's two triangles, so edge
  // points must count too.
  struct Row {
    C3Vector start, end;
    int      hit;
    float    fraction;
  } rows[] = {
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 2.5f}, 1, 0.25f},     // from inside, the far side
      {{0.5f, 0.5f, -1.0f}, {0.5f, 0.5f, 3.0f}, 1, 0.25f},    // the near face
      {{0.5f, 0.5f, -4.0f}, {0.5f, 0.5f, -3.0f}, 0, 4.0f},    // the hit lies beyond the end
      {{5.0f, 5.0f, 5.0f}, {6.0f, 6.0f, 6.0f}, 0, FLT_MAX},   // pointing away
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0, FLT_MAX},   // no direction
  };
  for (const Row& r : rows) {
    float fraction = 0.0f;
    // A miss can still write a fraction: in the third row the face is 4 segment lengths ahead, so
    // 4.0 comes back with a result of 0. Only the return value says whether the segment was hit.
    EXPECT_EQ(ModelCollideSegment(model, C34Matrix(), r.start, r.end, &fraction), r.hit);
    EXPECT_FLOAT_EQ(fraction, r.fraction);
  }
  HandleClose(model);
}

TEST_F(ModelCollision, BoundsAreZeroWithoutCollisionData) {
  HMODEL plain = m_quad.Create(nullptr);
  // Starts away from zero, so the check shows that the call overwrites the box even without
  // collision data.
  CAaBox box(C3Vector(3.0f), C3Vector(4.0f));
  ModelGetCollisionBounds(plain, &box);
  EXPECT_EQ(box.min, C3Vector(0.0f));
  EXPECT_EQ(box.max, C3Vector(0.0f));
  float                   fraction = 0.0f;
  TYGrowableArray<CFacet> facets;
  ModelCollide(plain, C34Matrix(), 1.0f, CAaBox(C3Vector(-9.0f), C3Vector(9.0f)), &facets);
  EXPECT_EQ(facets.Count(), 0u);
  EXPECT_EQ(ModelCollideSegment(plain, C34Matrix(), C3Vector(0.0f), C3Vector(1.0f), &fraction), 0);
  EXPECT_EQ(fraction, FLT_MAX);
  HMODEL with = WithCollision(CollisionDataCreateBox(CAaBox(C3Vector(-1.0f), C3Vector(2.0f))));
  ModelGetCollisionBounds(with, &box);
  EXPECT_EQ(box.max, C3Vector(2.0f));
  HandleClose(plain);
  HandleClose(with);
}

// ---- displays and deferred kinds -----------------------------------------------------------------
TEST_F(ModelCollision, DisplaysAreKeptAndReleased) {
  HMODEL      model = WithCollision(CollisionDataCreateBox(CAaBox(C3Vector(0.0f), C3Vector(1.0f))), true);
  CModelData* data  = DataOf(model);
  ModelShowCollision(model, 1);
  // The display model hangs on the instance data. Showing it again keeps the same one, and hiding
  // it sets the handle back to null.
  HMODEL shown = data->m_collisionModel;
  ASSERT_NE(shown, nullptr);
  ModelShowCollision(model, 1);
  EXPECT_EQ(data->m_collisionModel, shown) << "built once";
  ModelShowCollision(model, 0);
  EXPECT_EQ(data->m_collisionModel, nullptr);

  ModelShowCollisionGeoset(model, 1);
  ModelShowCollisionGeoset(model, 1);
  ASSERT_EQ(ComplexOf(model)->m_custGeosets.Count(), 1u);
  EXPECT_EQ(ComplexOf(model)->m_custGeosets[0].m_callback, CollisionDisplayDrawBounds);
  // m_reserved holds the id of the custom geoset used for the display, with -1 for none. That id
  // is also what tells a second show call that nothing needs adding.
  EXPECT_EQ(data->m_reserved, 0);
  ModelShowCollisionGeoset(model, 0);
  EXPECT_EQ(ComplexOf(model)->m_custGeosets.Count(), 0u);
  EXPECT_EQ(data->m_reserved, -1);

  HMODEL plain = m_quad.Create(nullptr);
  ModelShowCollision(plain, 1);
  ModelShowCollisionGeoset(plain, 1);
  EXPECT_EQ(DataOf(plain)->m_collisionModel, nullptr) << "nothing to show";
  EXPECT_EQ(SimpleOf(plain)->m_custGeosets.Count(), 0u);
  HandleClose(plain);
  HandleClose(model);
}

TEST_F(ModelCollision, ShowOperationsWaitForTheLoad) {
  HMODEL model = PendingModelCreate("pending.mdx");
  // The mesh is put in place before the load finishes, because the waiting show calls need it when
  // they run.
  ModelObject(model)->m_shared->m_collision = CollisionDataCreateBox(CAaBox(C3Vector(0.0f), C3Vector(1.0f)));
  ModelSetGeosetsVisible(model, 0);
  ModelShowCollision(model, 1);
  ModelShowCollisionGeoset(model, 1);
  // Finishing the load runs the three calls made above. The instance data is fetched only after
  // this.
  PendingModelFinish(model, true);
  CModelData* data = DataOf(model);
  EXPECT_TRUE(data->m_flags & MODEL_FLAG_ALLHIDDEN);
  EXPECT_NE(data->m_collisionModel, nullptr);
  EXPECT_EQ(ComplexOf(model)->m_custGeosets.Count(), 1u);
  ModelSetGeosetsVisible(model, 1);
  EXPECT_FALSE(data->m_flags & MODEL_FLAG_ALLHIDDEN);
  HandleClose(model);
}

TEST_F(ModelCollision, NullModelsAreParameterErrors) {
  // Each death test runs its call in a child process and matches the message on its error output,
  // so the test itself carries on.
  EXPECT_DEATH(ModelShowCollision(nullptr, 1), "modelptr");
  EXPECT_DEATH(ModelShowCollisionGeoset(nullptr, 1), "modelptr");
  EXPECT_DEATH(ModelSetGeosetsVisible(nullptr, 1), "modelptr");
}

// ---- custom geosets ----------------------------------------------------------------------------------
TEST_F(ModelCollision, CustomGeosetIdsShiftDownOnRemoval) {
  HMODEL   simple = m_quad.Create(nullptr);
  // 99 is a marker: a refused call leaves id untouched, which is how the second add below is
  // recognised.
  uint32_t id     = 99;
  ModelAddCustomGeoset(simple, C3Vector(1.0f), CollisionDisplayDrawBounds, nullptr, &id);
  EXPECT_EQ(id, 0u);
  id = 99;
  ModelAddCustomGeoset(simple, C3Vector(2.0f), CollisionDisplayDrawBounds, nullptr, &id);
  EXPECT_EQ(id, 99u) << "a simple instance holds one";
  EXPECT_EQ(SimpleOf(simple)->m_custGeosets.Count(), 1u);

  HMODEL   complex = ComplexFrom(simple);
  uint32_t a = 0, b = 0;
  // The small pointer values are only labels that tell the two entries apart after the removal;
  // nothing follows them.
  ModelAddCustomGeoset(complex, C3Vector(1.0f), nullptr, (void*)1, &a);
  ModelAddCustomGeoset(complex, C3Vector(2.0f), nullptr, (void*)2, &b);
  EXPECT_EQ(b, 1u);
  ModelSetCustomGeosetPosition(complex, b, C3Vector(5.0f));
  // Ids are array positions, so removing 0 moves the entry with id 1 down to 0, together with its
  // argument and position. An id held from before a removal must be lowered by its holder; the old
  // value 1 is now out of range, as the death test below shows.
  ModelRemoveCustomGeoset(complex, a);
  ASSERT_EQ(ComplexOf(complex)->m_custGeosets.Count(), 1u);
  EXPECT_EQ(ComplexOf(complex)->m_custGeosets[0].m_arg, (void*)2) << "former id 1 is id 0";
  EXPECT_EQ(ComplexOf(complex)->m_custGeosets[0].m_position, C3Vector(5.0f));
  EXPECT_DEATH(ModelRemoveCustomGeoset(complex, 1), "custGeosetId < unique->m_custGeosets.Count\\(\\)");
  EXPECT_DEATH(ModelAddCustomGeoset(complex, C3Vector(0.0f), nullptr, nullptr, nullptr), "custGeosetId");

  HMODEL pending = PendingModelCreate("later.mdx");
  id             = 42;
  ModelAddCustomGeoset(pending, C3Vector(0.0f), nullptr, nullptr, &id);
  EXPECT_EQ(id, 42u) << "nothing for a model that is not loaded";
  HandleClose(pending);
  HandleClose(complex);
  HandleClose(simple);
}
