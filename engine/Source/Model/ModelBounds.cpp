// ModelBounds: the geometric questions about a loaded instance: is its bounding sphere inside
// the scene's frustum, what are its bounds, and where does a segment first touch its sphere, its
// hit-test shapes or its triangles. Each can descend into the attached models.
#include "Model/ModelPrivate.h"

#include "Anim/AnimQuery.h"
#include "Gxu/Gxu.h"
#include "Services/MatrixStack.h"
#include "gx/CGxBuf.h"

#include <cfloat>
#include <cmath>
#include <limits>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CAaBox;

namespace {

// 2^-22, the size below which a scale or a length counts as zero, so that nothing is divided by
// it.
constexpr float TINY     = 1.0f / (1 << 22);
// Stands for "no hit": it is greater than any finite distance, so the first real hit replaces it
// in a plain less-than test.
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// These values are compared with the type stored in each hit-test shape, so they must not be
// renumbered.
enum { SHAPE_BOX = 0, SHAPE_CYLINDER = 1, SHAPE_SPHERE = 2 };

// Hands back the shared data as well as the instance. Null means either is absent, so callers must
// test the result before they use *shared.
CModelData* Loaded(HMODEL model, CModelShared** shared) {
  MODEL_PTR_CHECK(model);
  CModel* m = ModelObject(model);
  *shared   = m->m_shared;
  return *shared ? ModelDataOf(m) : nullptr;
}

CModelComplex* ComplexOf(CModelData* data) {
  return data && data->IsComplex() ? static_cast<CModelComplex*>(data) : nullptr;
}

// Calls f(model) for each model attached to the instance until it answers true.
template <class F>
bool AnyAttached(CModelComplex* complex, F f) {
  // Goes through slots in index order and stops at the first true. A callback that must see all
  // the attached models therefore returns false each time, as in GeometryTest.
  for (uint32_t slot = 0; slot < complex->m_attachments.Count(); ++slot) {
    LINKLIST& links = complex->m_attachments[slot];
    for (LINKUNIQUE* link = links.Head(); link; link = links.Next(link))
      if (link->m_model && f(link->m_model, slot))
        return true;
  }
  return false;
}

// The pivot of a slot's link point, or zero when the animation or the pivots do not name one.
C3Vector SlotPivot(const CModelComplex* complex, const CModelShared* shared, uint32_t slot) {
  // Zeroed first because ModelSlotPivot leaves it alone when it fails; the attached model is then
  // placed at the parent's origin.
  C3Vector pivot(0.0f);
  ModelSlotPivot(complex, shared, slot, &pivot);
  return pivot;
}

struct CWorldSphere {
  C3Vector center;
  float    radius;
};

// Takes the centre through the matrix but scales the radius separately, so the scale passed in
// must be the one that belongs to the matrix.
CWorldSphere WorldSphere(const CModelData* data, const CModelShared* shared, const C34Matrix& m, float scale) {
  const CBoundsData& b = ModelCurrentBounds(data, shared);
  return {b.center * m, b.radius * scale};
}

bool SphereVisible(const CWorldSphere& s) {
  const C4Plane* planes = ModelSceneViewPlanes();
  // The normals point out of the frustum. With the centre 6 outside a plane and a radius of 5, 1
  // is left and the sphere is rejected; at 3 outside, -2 is left and it still reaches in. A sphere
  // near a corner can pass all six planes without touching the frustum.
  for (uint32_t i = 0; i < 6; ++i)
    if (C3Vector::Dot(planes[i].normal, s.center) + planes[i].d - s.radius > 0.0f)
      return false;
  return true;
}

// The parameter of the segment's point closest to p, and in v the offset from it to p.
float ClosestPoint(const C3Vector& p, const C3Vector& start, const C3Vector& end, C3Vector* v) {
  C3Vector d  = end - start;
  *v          = p - start;
  float    t  = C3Vector::Dot(*v, d);
  float    dd = C3Vector::Dot(d, d);
  // Also catches a segment of zero length, where t is 0, so the division further down never sees
  // dd at zero.
  if (t <= 0.0f)
    return 0.0f;
  if (t > dd) {
    *v -= d;
    return 1.0f;
  }
  // For a segment from 0 to (4,0,0) and p at (1,2,0), t is 4 and dd is 16: the result is 0.25 and
  // v becomes (0,2,0).
  t /= dd;
  *v -= d * t;
  return t;
}

// ---- shapes ----
bool BoxTest(const C34Matrix& mi, const C3Vector& a, const C3Vector& b, float scale, const C3Vector& start,
             const C3Vector& end, float* u) {
  if (std::fabs(scale) < TINY)
    return false;   // a shape scaled to nothing is not hit
  // The segment is taken into the shape's own space, where the box is aligned to the axes. An
  // affine map keeps the parameter along the segment, so the result holds for the world segment
  // too.
  C34Matrix inv = mi.AffineInverse(scale);
  C3Vector  s = start * inv, d = end * inv - s;
  if (d.Mag() < TINY)
    return false;
  // t0 to t1 is the part of the segment still inside the faces tested so far; it starts as the
  // whole segment and only shrinks.
  float t0 = 0.0f, t1 = 1.0f;
  for (uint32_t axis = 0; axis < 3; ++axis) {
    // Each face is written as q * t >= r. On one axis with s = 0, d = 10, a = 2 and b = 5, the
    // first face gives 10t >= 2 and raises t0 to 0.2; the second gives -10t >= -5 and lowers t1 to
    // 0.5. The hit is at 0.2.
    float faces[2][2] = {{d[axis], a[axis] - s[axis]}, {-d[axis], s[axis] - b[axis]}};
    for (const auto& f : faces) {
      float q = f[0], r = f[1];
      if (q > 0.0f) {
        // Comparing r with q * t avoids dividing until the bound really moves. For negative q the
        // inequality turns round, which is why the next branch uses t0 and t1 the other way.
        if (r > q * t1)
          return false;
        if (r > q * t0)
          t0 = r / q;
      } else if (q < 0.0f) {
        if (r > q * t0)
          return false;
        if (r > q * t1)
          t1 = r / q;
      } else if (r > 0.0f) {
        return false;
      }
    }
  }
  *u = t0;
  return true;
}

bool CylinderTest(const C34Matrix& mi, const C3Vector& base, float height, float radius, float scale,
                  const C3Vector& start, const C3Vector& end, float* u) {
  if (std::fabs(scale) < TINY)
    return false;
  C34Matrix inv = mi.AffineInverse(scale);
  C3Vector  s = start * inv, e = end * inv;
  // Rejects only segments with both ends below the base or both above the top; one that crosses
  // either level goes on to the radius test.
  if ((s.z < base.z && e.z < base.z) || (s.z > base.z + height && e.z > base.z + height))
    return false;
  float px = base.x - s.x, py = base.y - s.y, dx = e.x - s.x, dy = e.y - s.y;
  // The rest works in x and y alone: the closest approach of the flattened segment to the axis. A
  // segment parallel to the axis has dd = 0 and t = 0, so it takes the first branch and is not
  // divided.
  float t = px * dx + py * dy, dd = dx * dx + dy * dy;
  if (t <= 0.0f) {
    t = 0.0f;
  } else if (t > dd) {
    t = 1.0f, px -= dx, py -= dy;
  } else {
    t /= dd, px -= t * dx, py -= t * dy;
  }
  if (px * px + py * py > radius * radius)
    return false;
  *u = t;
  return true;
}

bool SphereTest(const C34Matrix& mi, const C3Vector& center, float radius, float scale, const C3Vector& start,
                const C3Vector& end, float* u) {
  C3Vector v;
  // Tested in world space, unlike the other two shapes, so the radius is scaled here. The
  // parameter is that of the closest approach to the centre, not of the point where the segment
  // enters the sphere.
  float    t = ClosestPoint(center * mi, start, end, &v);
  float    r = radius * scale;
  if (v.SquaredMag() > r * r)
    return false;
  *u = t;
  return true;
}

// The nearest entry parameter of any shape; false when none is hit.
bool ShapesTest(const CModelComplex* complex, const CModelShared* shared, const C3Vector& start, float scale,
                const C3Vector& end, float* t) {
  uint32_t shapes = shared->m_hitTests.Count(), pivots = shared->m_pivots.Count();
  // Parameters run from 0 to 1, so 1 serves as the upper limit. Whether anything was hit is kept
  // apart in found, because a hit exactly at 1 does not lower best.
  float    best   = 1.0f;
  bool     found  = false;
  for (uint32_t i = 0; i < shapes; ++i) {
    const CHitTest&  shape = shared->m_hitTests.Data()[i];
    // The last pivots belong to the shapes, in the same order: with 10 pivots and 3 shapes, shape
    // 0 uses pivot 7. If there are fewer pivots than shapes, zero is used.
    C3Vector         p     = pivots >= shapes ? shared->m_pivots.Data()[pivots - shapes + i] : C3Vector(0.0f);
    // A shape without a transform of its own falls back on the instance's world matrix.
    const C34Matrix& mi    = i < complex->m_hitTestXforms.Count() ? complex->m_hitTestXforms.Data()[i] : complex->m_world;
    float            u     = 0.0f;
    bool             hit   = false;
    switch (shape.type) {
      case SHAPE_BOX:      hit = BoxTest(mi, shape.a + p, shape.b + p, scale, start, end, &u); break;
      case SHAPE_CYLINDER: hit = CylinderTest(mi, shape.a + p, shape.b.z - shape.a.z, shape.radius, scale, start, end, &u); break;
      case SHAPE_SPHERE:   hit = SphereTest(mi, shape.a, shape.radius, scale, start, end, &u); break;
      default:             break;   // planes are not hit-tested
    }
    if (!hit)
      continue;
    found = true;
    if (u < best)
      best = u;
  }
  *t = best;
  return found;
}

// ---- triangles ----
struct CGeosetView {
  CGeoset*            geoset;
  const CGeosetShared* shared;
  const CGeosetColor* color;
};

// The instance's geosets in drawing order (the shared ones, then its own), with their records.
template <class F>
void EachGeoset(CModelData* data, const CModelShared* shared, F f) {
  CModelRenderData rd;
  rd.data = data;
  CGeoset*      geosets;
  CGeosetColor* colors;
  uint32_t      numGeosets, numColors;
  const CGeosetShared* own = nullptr;
  uint32_t      numOwn     = 0;
  if (CModelComplex* c = ComplexOf(data)) {
    geosets = c->m_geosets.Data(), numGeosets = c->m_geosets.Count();
    colors = c->m_colors.Data(), numColors = c->m_colors.Count();
    own = c->m_ownGeosets.Data(), numOwn = c->m_ownGeosets.Count();
  } else {
    CModelSimple* s = static_cast<CModelSimple*>(data);
    geosets = s->m_geosets.Data(), numGeosets = s->m_geosets.Count();
    colors = s->m_colors.Data(), numColors = s->m_colors.Count();
  }
  uint32_t fromFile = shared->m_geosets.Count();
  // The instance's geosets run parallel to the two record arrays joined end to end. With 3 shared
  // and 2 own, index 3 takes own record 0. The second bound stops the loop when the instance has
  // more geosets than records.
  for (uint32_t i = 0; i < numGeosets && i < fromFile + numOwn; ++i) {
    const CGeosetShared* g = i < fromFile ? &shared->m_geosets.Data()[i] : &own[i - fromFile];
    const CGeosetColor*  c = g->colorIndex < numColors ? &colors[g->colorIndex] : nullptr;
    f(CGeosetView{&geosets[i], g, c});
  }
}

// The nearest triangle of the geoset along the unit direction; INFINITE when none.
float GeosetHit(const CGeosetShared* g, const NQuillan::C34Matrix* matrices, const C3Vector& start,
                const C3Vector& direction) {
  float           best     = INFINITE;
  uint32_t        vertices = g->position.Count();
  const uint16_t* indices  = g->primitiveVertices.Data();
  uint32_t        left     = g->primitiveVertices.Count();
  // Vertex groups are used only when there is exactly one for each vertex; otherwise the
  // intersection call gets none.
  bool            groups   = g->skinned && g->vertexGroup.Count() == vertices;
  // A geoset that is not skinned uses a single matrix. A skinned one with no matrix groups gives
  // 0, and its primitives are then skipped.
  uint32_t        nMats    = g->skinned ? g->groupMatrixCounts.Count() : 1;
  for (uint32_t i = 0; i < g->primitive.Count(); ++i) {
    const CPrimitive& prim = g->primitive.Data()[i];
    // The count is cut to the indices that remain, so a primitive cannot read past the array. With
    // 12 indices and primitives of 6 and 9, the second is tested with 6.
    uint32_t          n    = prim.vertexCount <= left ? prim.vertexCount : left;
    if (prim.type >= GxPrim_Triangles && prim.type <= GxPrim_TriangleFan && vertices && n >= 3 && nMats) {
      float d   = INFINITE;
      int   tri = 0;
      if (GxuIntersectRayTransformedMesh(&start, &direction, matrices, nMats, vertices, g->position.Data(),
                                         sizeof(C3Vector), groups ? vertices : 0, groups ? g->vertexGroup.Data() : nullptr,
                                         groups ? 1 : 0, prim.type, n, indices, &d, &tri) &&
          d < best)
        best = d;
    }
    // The primitives share one index array, so the position moves on even when a primitive was not
    // tested; otherwise the next one would read the wrong indices.
    indices += n;
    left -= n;
  }
  return best;
}

// On a miss *out is FLT_MAX if the model is not loaded or the segment has no length, and INFINITE
// if the triangles were tried. Only the return value tells a hit from a miss.
bool GeometryTest(HMODEL model, const C3Vector& start, const C3Vector& end, float* out, int recurse) {
  *out = FLT_MAX;
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return false;
  C3Vector direction = end - start;
  float    length    = direction.Mag();
  if (length < TINY)
    return false;
  // With a unit direction the distances found are true lengths and can be compared between models.
  // The end point gives only the direction; hits are not compared with the segment's length here.
  direction *= 1.0f / length;
  float best = INFINITE;
  EachGeoset(data, shared, [&](const CGeosetView& v) {
    // Hidden geosets, those whose colour has a zero m_color.a and those with the low selection
    // flag cannot be hit. A geoset without a colour record is still tested.
    if ((v.geoset->m_flags & GEOSET_HIDDEN) || (v.color && !v.color->m_color.a) || (v.shared->selectionFlags & 0x1))
      return;
    const C34Matrix* matrices = ModelMatricesGet(v.geoset->m_matrices);
    if (!matrices)
      return;
    float d = GeosetHit(v.shared, matrices, start, direction);
    if (d < best)
      best = d;
  });
  CModelComplex* complex = ComplexOf(data);
  if (recurse && complex)
    AnyAttached(complex, [&](HMODEL child, uint32_t) {
      float d = 0.0f;
      if (GeometryTest(child, start, end, &d, recurse) && d < best)
        best = d;
      // Returns false even after a hit so that the walk goes on and the nearest of all the
      // attached models wins.
      return false;
    });
  *out = best;
  return best != INFINITE;
}

}  // namespace

// ---- current bounds --------------------------------------------------------------------------------
const CBoundsData& ModelCurrentBounds(const CModelData* data, const CModelShared* shared) {
  uint32_t sequence = 0;
  if (shared->m_seqBounds.Count() && data && data->m_anim && AnimDataIsShared(data->m_anim) &&
      AnimGetCurrentSequence(data->m_anim, &sequence) && sequence < shared->m_seqBounds.Count())
    return shared->m_seqBounds.Data()[sequence];
  return shared->m_bounds;
}

// ---- visibility -------------------------------------------------------------------------------------
int ModelIsVisible(HMODEL model, const C34Matrix& world, float scale, int recurse) {
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  if (SphereVisible(WorldSphere(data, shared, world, scale)))
    return 1;
  CModelComplex* complex = ComplexOf(data);
  if (!recurse || !complex)
    return 0;
  // Without an animation the slots have no link points: the attached models sit at the parent.
  return AnyAttached(complex, [&](HMODEL child, uint32_t slot) {
    C3Vector  pivot = SlotPivot(complex, shared, slot);
    C34Matrix m     = world;
    // Moves the origin by the pivot as turned by the parent's matrix, and keeps the axes. With
    // unturned axes and a pivot of (0,0,2), the child is tested 2 further along z.
    m.d0 += pivot.x * world.a0 + pivot.y * world.b0 + pivot.z * world.c0;
    m.d1 += pivot.x * world.a1 + pivot.y * world.b1 + pivot.z * world.c1;
    m.d2 += pivot.x * world.a2 + pivot.y * world.b2 + pivot.z * world.c2;
    return ModelIsVisible(child, m, scale, recurse) != 0;
  });
}

int ModelIsVisibleAt(HMODEL model, const C3Vector& position, float angle, const C3Vector& axis, float scale,
                     int recurse) {
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  const CBoundsData& b = ModelCurrentBounds(data, shared);
  C3Vector           center = b.center;
  // The matrix stack serves only to move the centre; the push and pop must stay paired so that the
  // caller's matrix survives.
  MatrixStackPush();
  MatrixStackTranslate(position);
  MatrixStackRotate(angle, axis);
  MatrixStackScaleUniform(scale);
  MatrixStackTransformPoint(center);
  MatrixStackPop();
  if (SphereVisible({center, b.radius * scale}))
    return 1;
  CModelComplex* complex = ComplexOf(data);
  if (!recurse || !complex)
    return 0;
  return AnyAttached(complex, [&](HMODEL child, uint32_t slot) {
    return ModelIsVisibleAt(child, position + SlotPivot(complex, shared, slot), angle, axis, scale, recurse) != 0;
  });
}

// ---- bounds -------------------------------------------------------------------------------------------
int ModelGetBoundingBox(HMODEL model, CAaBox* box) {
  CModelShared* shared = nullptr;
  if (!Loaded(model, &shared))
    return 0;
  *box = CAaBox(shared->m_bounds.min, shared->m_bounds.max);
  return 1;
}

int ModelGetExtents(HMODEL model, CAaBox* box) {
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  const CBoundsData& b = ModelCurrentBounds(data, shared);
  *box                 = CAaBox(b.min, b.max);
  return 1;
}

int ModelGetSequenceExtents(HMODEL model, uint32_t sequence, CAaBox* box) {
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  if (shared->m_seqBounds.Count() && data->m_anim && AnimDataIsShared(data->m_anim)) {
    // A sequence out of range is an error here and leaves the box alone, whereas
    // ModelCurrentBounds quietly falls back on the model's bounds.
    if (sequence >= shared->m_seqBounds.Count())
      return 0;
    const CBoundsData& b = shared->m_seqBounds.Data()[sequence];
    *box                 = CAaBox(b.min, b.max);
    return 1;
  }
  *box = CAaBox(shared->m_bounds.min, shared->m_bounds.max);
  return 1;
}

int ModelGetBoundingSphere(HMODEL model, C3Vector* center, float* radius) {
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  const CBoundsData& b = ModelCurrentBounds(data, shared);
  *center = b.center, *radius = b.radius;
  return 1;
}

int ModelHasHitTestShapes(HMODEL model) {
  CModelShared* shared = nullptr;
  return Loaded(model, &shared) && shared->m_hitTests.Count() > 0;
}

// ---- hit tests ------------------------------------------------------------------------------------------
int ModelHitTestSphere(HMODEL model, const C3Vector& start, float scale, const C3Vector& end, int recurse,
                       float* distance) {
  YPARAMCHECK(distance, "distance");
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  CWorldSphere s = WorldSphere(data, shared, data->m_world, scale);
  C3Vector     v;
  *distance = ClosestPoint(s.center, start, end, &v);
  if (v.SquaredMag() <= s.radius * s.radius) {
    *distance *= (end - start).Mag();
    return 1;
  }
  CModelComplex* complex = ComplexOf(data);
  if (!recurse || !complex)
    return 0;
  return AnyAttached(complex, [&](HMODEL child, uint32_t) {
    return ModelHitTestSphere(child, start, scale, end, recurse, distance) != 0;
  });
}

int ModelHitTestShapes(HMODEL model, const C3Vector& start, float scale, const C3Vector& end, int recurse,
                       float* distance) {
  YPARAMCHECK(distance, "distance");
  CModelShared*  shared  = nullptr;
  // Only complex instances can have their shapes tested; any other model gives 0 without touching
  // *distance.
  CModelComplex* complex = ComplexOf(Loaded(model, &shared));
  if (!complex)
    return 0;
  float t = 0.0f;
  if (ShapesTest(complex, shared, start, scale, end, &t)) {
    *distance = t * (end - start).Mag();
    return 1;
  }
  if (!recurse)
    return 0;
  return AnyAttached(complex, [&](HMODEL child, uint32_t) {
    if (!ModelIsLoaded(child, 0))
      return false;
    // A child with shapes is judged by them alone, and one without by its triangles. Both calls
    // pass 1 on, so the descent goes all the way down.
    if (ModelHasHitTestShapes(child))
      return ModelHitTestShapes(child, start, scale, end, 1, distance) != 0;
    return ModelHitTestGeometry(child, start, scale, end, 1, distance) != 0;
  });
}

int ModelHitTestGeometry(HMODEL model, const C3Vector& start, float, const C3Vector& end, int recurse,
                         float* distance) {
  YPARAMCHECK(distance, "distance");
  CModelShared* shared = nullptr;
  if (!Loaded(model, &shared))
    return 0;
  return GeometryTest(model, start, end, distance, recurse);
}

int ModelHitTestSphereGeometry(HMODEL model, const C3Vector& start, float scale, const C3Vector& end, float* distance,
                               int recurse) {
  YPARAMCHECK(distance, "distance");
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  CWorldSphere s = WorldSphere(data, shared, data->m_world, scale);
  C3Vector     v;
  *distance = ClosestPoint(s.center, start, end, &v);
  // The sphere is a cheap first test that spares the triangle walk. It covers this model alone, so
  // when it is missed the attached models are not tried either, even with recurse.
  if (v.SquaredMag() <= s.radius * s.radius)
    return GeometryTest(model, start, end, distance, recurse);
  *distance = INFINITE;
  return 0;
}

// Runs the tests chosen by the flags from coarse to fine and returns the last one that hit: 0
// none, 1 sphere, 2 shapes, 3 triangles. When the model is not loaded or its sphere is missed,
// *linePos is not written.
uint32_t ModelHitTest(HMODEL model, const C3Vector& start, float scale, const C3Vector& end, uint32_t flags,
                      float* linePos, float* centerDistSq, int recurse) {
  YPARAMCHECK(linePos, "linePos");
  YPARAMCHECK(centerDistSq, "centerDistSq");
  CModelShared* shared = nullptr;
  CModelData*   data   = Loaded(model, &shared);
  if (!data)
    return 0;
  CWorldSphere s       = WorldSphere(data, shared, data->m_world, scale);
  float        d       = INFINITE;
  uint32_t     result  = 0;
  float        length  = (end - start).Mag();
  *centerDistSq        = INFINITE;
  if (flags & MODEL_HIT_SPHERE) {
    C3Vector v;
    float    t    = ClosestPoint(s.center, start, end, &v);
    *centerDistSq = v.SquaredMag();
    if (*centerDistSq > s.radius * s.radius)
      return 0;
    result = 1, d = t * length;
  }
  CModelComplex* complex = ComplexOf(data);
  if ((flags & MODEL_HIT_SHAPES) && complex) {
    float t = 0.0f;
    if (ShapesTest(complex, shared, start, scale, end, &t)) {
      // Missing the shapes ends the test with the sphere's result, unless MODEL_HIT_AFTERSHAPES
      // lets the triangles be tried all the same. A model that is not complex skips this step and
      // goes straight on to them.
      result = 2, d = t * length;
    } else if (!(flags & MODEL_HIT_AFTERSHAPES)) {
      *linePos = d;
      return result;
    }
  }
  float g = 0.0f;
  if (!(flags & MODEL_HIT_GEOMETRY) || !GeometryTest(model, start, end, &g, recurse)) {
    *linePos = d;
    return result;
  }
  *linePos = (flags & MODEL_HIT_CAPPED) && d < g ? d : g;
  return 3;
}
