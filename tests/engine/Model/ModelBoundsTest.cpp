/*
 * Checks the questions asked of a model's extent: segment hits on shapes, spheres and triangles,
 * visibility against the view planes, and the bounding boxes and spheres. The models are a quad
 * turned into a complex instance, onto which helpers write shapes, pivots and per-sequence bounds
 * directly instead of loading them. Expected distances run from the start of the segment in world
 * units. The view planes outlive a model, so the fixture opens them again after each test.
 */
#include "Model/ModelPrivate.h"

#include "Anim/AnimData.h"
#include "ModelTestSupport.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CAaBox;

namespace {

class ModelBounds : public ::testing::Test {
protected:
  ModelBounds() { ++m_device->m_perfCounters[GxPerf_Frame]; }
  // Planes with a zero normal and distance cut nothing away, so a later test does not inherit this
  // one's view. The body runs before m_device is destroyed, so the textures are flushed while the
  // device is still there.
  ~ModelBounds() override {
    C4Plane open[6];
    for (C4Plane& p : open)
      p = C4Plane(C3Vector(0.0f), 0.0f);
    ModelSceneSetFrustumPlanes(open);
    TextureFlushAll();
  }

  // The unit quad as a complex instance: shapes and attachments can be hung on it.
  HMODEL Complex(float size = 1.0f) {
    CQuad quad;
    for (C3Vector& p : quad.positions)
      p *= size;
    HMODEL simple = quad.Create(nullptr);
    HMODEL model  = ComplexFrom(simple);
    HandleClose(simple);
    return model;
  }
  static void SetShapes(HMODEL model, const std::vector<CHitTest>& shapes, const C3Vector& pivot = C3Vector(0.0f)) {
    CModelShared* shared = ModelObject(model)->m_shared;
    shared->m_hitTests.SetCount((uint32_t)shapes.size());
    // One pivot more than there are shapes, because the shapes take the last pivots in the list:
    // shape i uses pivot i + 1. The 99 in front would move a shape far away if the offset were
    // lost.
    shared->m_pivots.SetCount((uint32_t)shapes.size() + 1);
    shared->m_pivots[0] = C3Vector(99.0f);   // an object before the shapes
    for (uint32_t i = 0; i < shapes.size(); ++i)
      shared->m_hitTests[i] = shapes[i], shared->m_pivots[i + 1] = pivot;
    ComplexOf(model)->m_hitTestXforms.SetCount((uint32_t)shapes.size());
  }
  // An animation instance whose data applies per-sequence bounds, at sequence `current`.
  static void SetSequences(HMODEL model, uint32_t count, uint8_t current) {
    uint32_t counts[NUM_OBJ_TYPES] = {};
    HANIM    anim                  = AnimDataCreate(counts, 0, 0, 0);
    anim->shared->seq.Alloc(count);
    anim->shared->flags |= ANIMDATA_BONES_ANIMATED;
    anim->currentSeq = current;
    DataOf(model)->m_anim = static_cast<HANIM>(HandleDuplicate(anim));
    CModelShared* shared = ModelObject(model)->m_shared;
    shared->m_seqBounds.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
      CBoundsData& b = shared->m_seqBounds[i];
      // Sequence i gets a cube from -(i + 1) to i + 1 and a radius of i + 1, so the numbers alone
      // tell which sequence answered: sequence 1 gives 2.
      b.min = C3Vector(-(float)(i + 1)), b.max = C3Vector((float)(i + 1)), b.radius = (float)(i + 1);
    }
  }
  static C34Matrix At(float x) {
    C34Matrix m;
    m.d0 = x;
    return m;
  }

  CGxTestDeviceScope m_device;
};

CHitTest Shape(uint32_t type, C3Vector a, C3Vector b, float radius = 0.0f) {
  CHitTest h;
  h.type = type, h.a = a, h.b = b, h.radius = radius;
  return h;
}

}  // namespace

// ---- hit-test shapes ---------------------------------------------------------------------------------
TEST_F(ModelBounds, ShapeHitsAndMisses) {
  // A box is given by its two corners, a sphere by its centre in a, and a cylinder by the two ends
  // of its axis.
  const CHitTest box      = Shape(0, {0, 0, 0}, {2, 2, 2});
  const CHitTest sphere   = Shape(2, {0, 0, 0}, {0, 0, 0}, 1.0f);
  const CHitTest cylinder = Shape(1, {0, 0, 0}, {0, 0, 2}, 1.0f);
  const CHitTest plane    = Shape(3, {4, 4, 0}, {0, 0, 0});
  // A box reports where the segment enters it, or 0 from inside. The round shapes report the
  // closest point: crossing the unit cylinder from x = -2 gives 2, at the axis, and not 1, at the
  // wall. With two shapes the smaller distance wins: the box is entered at x = 1, 5 away from x =
  // -4, but the sphere's closest point is 4 away. A segment of no length misses even inside the
  // box.
  struct Row {
    const char*           what;
    std::vector<CHitTest> shapes;
    C3Vector              start, end;
    int                   hit;
    float                 distance;
  } rows[] = {
      {"starts inside the box", {box}, {1, 1, 1}, {5, 1, 1}, 1, 0.0f},
      {"parallel to x inside the slab", {box}, {-1, 1, 1}, {3, 1, 1}, 1, 1.0f},
      {"parallel to x outside the slab", {box}, {-1, 3, 1}, {3, 3, 1}, 0, 0.0f},
      {"ends short of the sphere", {sphere}, {-5, 0, 0}, {-2, 0, 0}, 0, 0.0f},
      {"within the radius: the closest point", {sphere}, {-2, 0.5f, 0}, {2, 0.5f, 0}, 1, 2.0f},
      {"both ends below the cylinder", {cylinder}, {-2, 0, -1}, {2, 0, -0.5f}, 0, 0.0f},
      {"across the cylinder", {cylinder}, {-2, 0, 1}, {2, 0, 1}, 1, 2.0f},
      {"vertical inside the cylinder", {cylinder}, {0.5f, 0, 3}, {0.5f, 0, -1}, 1, 0.0f},
      {"a plane never hits", {plane}, {0, 0, 1}, {0, 0, -1}, 0, 0.0f},
      {"the nearer of two shapes", {Shape(0, {1, -1, -1}, {3, 1, 1}), sphere}, {-4, 0, 0}, {4, 0, 0}, 1, 4.0f},
      {"no direction", {box}, {1, 1, 1}, {1, 1, 1}, 0, 0.0f},
  };
  for (const Row& r : rows) {
    HMODEL model = Complex();
    SetShapes(model, r.shapes);
    float distance = -1.0f;
    EXPECT_EQ(ModelHitTestShapes(model, r.start, 1.0f, r.end, 0, &distance), r.hit) << r.what;
    // A miss has no distance to compare; the 0 in those rows is only a filler.
    if (r.hit) {
      EXPECT_NEAR(distance, r.distance, 1e-5f) << r.what;
    }
    HandleClose(model);
  }
}

TEST_F(ModelBounds, BoxesUseTheirPivotAndAZeroScaleNeverHits) {
  HMODEL model = Complex();
  // The pivot moves the unit box to x = 10..11, so the segment at 0.5 misses and the one at 10.5
  // hits. Coming down from z = 5, it meets the top at z = 1 after 4 units.
  SetShapes(model, {Shape(0, {0, 0, 0}, {1, 1, 1})}, C3Vector(10, 0, 0));
  float distance = 0.0f;
  EXPECT_EQ(ModelHitTestShapes(model, C3Vector(0.5f, 0.5f, 5), 1.0f, C3Vector(0.5f, 0.5f, -5), 0, &distance), 0);
  EXPECT_EQ(ModelHitTestShapes(model, C3Vector(10.5f, 0.5f, 5), 1.0f, C3Vector(10.5f, 0.5f, -5), 0, &distance), 1);
  EXPECT_NEAR(distance, 4.0f, 1e-5f);
  EXPECT_EQ(ModelHitTestShapes(model, C3Vector(10.5f, 0.5f, 5), 0.0f, C3Vector(10.5f, 0.5f, -5), 0, &distance), 0);
  EXPECT_TRUE(ModelHasHitTestShapes(model));
  HMODEL plain = Complex();
  EXPECT_FALSE(ModelHasHitTestShapes(plain));
  HandleClose(plain);
  HandleClose(model);
}

// ---- the combined test -----------------------------------------------------------------------------
// The quad (0..1 in xy) is hit at (0.2, 0.2, 0) halfway along; the segment passes the sphere's
// centre (0.5, 0.5, 0) before that.
TEST_F(ModelBounds, HitTestCombinesSphereAndTriangles) {
  HMODEL model = Complex();
  ComplexOf(model)->m_geosets[0].m_matrices = ModelMatricesAlloc(1);
  C3Vector start(1.7f, 0.2f, 1.0f), end(-1.3f, 0.2f, -1.0f);
  float    length = (end - start).Mag();
  // Where the segment passes closest to the sphere's centre, as a fraction of its length. The
  // direction is (-3, 0, -2), its square 13, and the start lies (-1.2, 0.3, -1) from the centre:
  // (3.6 + 2) / 13 = 5.6 / 13, or about 0.431, which is 0.5 - 0.9 / 13.
  float    tc     = 0.5f - 0.9f / 13.0f;
  // Result 1 is a sphere hit, 3 a triangle hit. 0x1 tests the sphere and 0x4 the triangles, whose
  // position replaces the sphere's unless 0x8 is added, as in 0xD. 0x16 contains 0x2 as well, yet
  // with 0x10 set the absent shapes do not stop the triangles from being tested.
  struct Row {
    uint32_t flags, result;
    float    linePos;
  } rows[] = {
      {0x1, 1, tc * length},
      {0x5, 3, 0.5f * length},
      {0xD, 3, tc * length},
      {0x4, 3, 0.5f * length},
      {0x2, 0, INFINITY},   // shapes without shapes: a miss that ends the test
      {0x16, 3, 0.5f * length},
  };
  for (const Row& r : rows) {
    float pos = -1.0f, centre = -1.0f;
    EXPECT_EQ(ModelHitTest(model, start, 1.0f, end, r.flags, &pos, &centre, 0), r.result) << r.flags;
    // Infinity needs plain equality: EXPECT_NEAR would subtract one infinity from another and get
    // no number.
    if (std::isinf(r.linePos))
      EXPECT_EQ(pos, r.linePos) << r.flags;
    else
      EXPECT_NEAR(pos, r.linePos, 1e-4f) << r.flags;
  }
  float pos = 7.0f, centre = 0.0f;
  EXPECT_EQ(ModelHitTest(model, C3Vector(5, 5, 5), 1.0f, C3Vector(6, 6, 6), 0x5, &pos, &centre, 0), 0u);
  EXPECT_EQ(pos, 7.0f) << "a sphere miss leaves the line position";
  // The centre distance is written even on a miss, although the line position is left alone.
  EXPECT_GT(centre, 0.5f);
  float d = 0.0f;
  EXPECT_EQ(ModelHitTestGeometry(model, start, 1.0f, end, 0, &d), 1);
  EXPECT_NEAR(d, 0.5f * length, 1e-4f);
  EXPECT_EQ(ModelHitTestSphereGeometry(model, start, 1.0f, end, &d, 0), 1);
  ComplexOf(model)->m_geosets[0].m_flags |= GEOSET_HIDDEN;
  EXPECT_EQ(ModelHitTestGeometry(model, start, 1.0f, end, 0, &d), 0);
  // Unlike the sphere miss above, a triangle miss overwrites the distance, with infinity.
  EXPECT_EQ(d, INFINITY);
  EXPECT_DEATH(ModelHitTest(model, start, 1.0f, end, 1, nullptr, &centre, 0), "linePos");
  HandleClose(model);
}

TEST_F(ModelBounds, SphereTestsDescendIntoAttachedModels) {
  // The parent's quad covers 0..1 and the child's 0..10, so a vertical segment at (8, 8) passes
  // the parent by and can only meet the child.
  HMODEL parent = Complex(), child = Complex(10.0f);
  AttachModel(ComplexOf(parent), 0, child);
  C3Vector start(8, 8, 5), end(8, 8, -5);
  float    d = 0.0f;
  EXPECT_EQ(ModelHitTestSphere(parent, start, 1.0f, end, 0, &d), 0);
  EXPECT_EQ(ModelHitTestSphere(parent, start, 1.0f, end, 1, &d), 1);
  // The segment falls from z = 5 and is nearest to the child's centre at z = 0, 5 units down.
  EXPECT_NEAR(d, 5.0f, 1e-5f);
  HandleClose(child);
  HandleClose(parent);
}

// ---- visibility ---------------------------------------------------------------------------------------
TEST_F(ModelBounds, VisibilityAgainstTheViewPlanes) {
  C4Plane planes[6];
  for (C4Plane& p : planes)
    p = C4Plane(C3Vector(0.0f), 0.0f);
  // The other five planes stay open, so this one alone decides.
  planes[0] = C4Plane(C3Vector(1, 0, 0), 0.0f);   // inside where x <= 0
  ModelSceneSetFrustumPlanes(planes);
  C4Plane back[6];
  ModelSceneGetFrustum(back);
  EXPECT_EQ(back[0].normal, C3Vector(1, 0, 0));
  HMODEL parent = Complex(), child = Complex(10.0f);
  EXPECT_EQ(ModelIsVisible(parent, At(0.0f), 1.0f, 0), 1);
  // The quad's centre at x = 0.5 moves to 2, further outside than the radius reaches. Scaled by 4,
  // the same radius reaches back across the plane.
  EXPECT_EQ(ModelIsVisible(parent, At(1.5f), 1.0f, 0), 0);
  EXPECT_EQ(ModelIsVisible(parent, At(1.5f), 4.0f, 0), 1) << "the radius scales";
  EXPECT_EQ(ModelIsVisibleAt(parent, C3Vector(1.5f, 0, 0), 0.0f, C3Vector(0, 0, 1), 1.0f, 0), 0);
  EXPECT_EQ(ModelIsVisibleAt(parent, C3Vector(-0.4f, 0, 0), 0.0f, C3Vector(0, 0, 1), 1.0f, 0), 1);
  // Slots without an animation: the attached model is tested at the parent's placement.
  AttachModel(ComplexOf(parent), 0, child);
  EXPECT_EQ(ModelIsVisible(parent, At(1.5f), 1.0f, 0), 0);
  // The child's quad spans x = 1.5..11.5, wholly outside, but its bounding sphere crosses the
  // plane. The test goes by the sphere, and only when attached models are asked for.
  EXPECT_EQ(ModelIsVisible(parent, At(1.5f), 1.0f, 1), 1);
  EXPECT_EQ(ModelIsVisibleAt(parent, C3Vector(1.5f, 0, 0), 0.0f, C3Vector(0, 0, 1), 1.0f, 1), 1);
  HandleClose(child);
  HandleClose(parent);
}

// ---- bounds ---------------------------------------------------------------------------------------------
TEST_F(ModelBounds, BoundsFollowTheCurrentSequence) {
  HMODEL model = Complex(2.0f);
  CAaBox box;
  ASSERT_EQ(ModelGetBoundingBox(model, &box), 1);
  EXPECT_EQ(box.max, C3Vector(2, 2, 0));
  EXPECT_EQ(ModelGetSequenceExtents(model, 7, &box), 1) << "the file box without per-sequence bounds";
  SetSequences(model, 3, 1);
  ASSERT_EQ(ModelGetExtents(model, &box), 1);
  EXPECT_EQ(box.max, C3Vector(2.0f)) << "sequence 1";
  ASSERT_EQ(ModelGetBoundingBox(model, &box), 1);
  EXPECT_EQ(box.max, C3Vector(2, 2, 0)) << "always the file's";
  C3Vector center;
  float    radius = 0.0f;
  ASSERT_EQ(ModelGetBoundingSphere(model, &center, &radius), 1);
  EXPECT_EQ(radius, 2.0f);
  ASSERT_EQ(ModelGetSequenceExtents(model, 2, &box), 1);
  EXPECT_EQ(box.max, C3Vector(3.0f));
  // A marker value: the refused index must leave the caller's box as it was. Three sequences make
  // 2 the last valid index.
  box = CAaBox(C3Vector(5.0f), C3Vector(5.0f));
  EXPECT_EQ(ModelGetSequenceExtents(model, 3, &box), 0) << "index = count";
  EXPECT_EQ(box.max, C3Vector(5.0f));
  HandleClose(model);
}

TEST_F(ModelBounds, UnloadedModelsAnswerZeroAndLeaveOutputs) {
  HMODEL   pending = PendingModelCreate("later.mdx");
  // Each output starts with its own value, so one that is written by mistake shows up below.
  CAaBox   box(C3Vector(5.0f), C3Vector(6.0f));
  C3Vector center(7.0f);
  float    radius = 8.0f, d = 9.0f, pos = 10.0f, centre = 11.0f;
  EXPECT_EQ(ModelGetBoundingBox(pending, &box), 0);
  EXPECT_EQ(ModelGetExtents(pending, &box), 0);
  EXPECT_EQ(ModelGetSequenceExtents(pending, 0, &box), 0);
  EXPECT_EQ(ModelGetBoundingSphere(pending, &center, &radius), 0);
  EXPECT_EQ(ModelIsVisible(pending, C34Matrix(), 1.0f, 1), 0);
  EXPECT_EQ(ModelHitTestSphere(pending, C3Vector(0.0f), 1.0f, C3Vector(1.0f), 1, &d), 0);
  EXPECT_EQ(ModelHitTest(pending, C3Vector(0.0f), 1.0f, C3Vector(1.0f), 0x1F, &pos, &centre, 1), 0u);
  EXPECT_EQ(box.min, C3Vector(5.0f));
  EXPECT_EQ(center, C3Vector(7.0f));
  // The four floats are compared through their sum, which is exact for small whole numbers like
  // these.
  EXPECT_EQ(radius + d + pos + centre, 8.0f + 9.0f + 10.0f + 11.0f);
  HandleClose(pending);
  // A model still loading answers 0, but a null handle is a caller's error and ends the process.
  EXPECT_DEATH(ModelGetBoundingBox(nullptr, &box), "modelptr");
}
