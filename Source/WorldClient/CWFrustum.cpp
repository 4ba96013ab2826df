// The view frustum, its tests, the polygon clip to the unit cube and the frustum pool.
#include "WorldClient/CWFrustum.h"

#include "Gxu/Gxu.h"
#include "Quillan/CMath.h"
#include "YMem.h"
#include "YErr.h"

#include <cmath>
#include <new>

using namespace NQuillan;

namespace {

// The three corners each plane is built from, in plane order.
constexpr uint8_t s_planeCorners[WFrustum_Planes][3] = {
    {1, 5, 6},   // top
    {0, 7, 4},   // bottom
    {0, 4, 5},   // left
    {3, 6, 7},   // right
    {5, 4, 6},   // far
    {2, 0, 1},   // near
};

// Corners on one line give a zero normal, which is left unscaled to avoid dividing by zero. Such a
// plane has distance 0 to every point and so rejects nothing in the tests below.
C4Plane PlaneFrom(const C3Vector& p, const C3Vector& q, const C3Vector& r) {
  C3Vector n   = C3Vector::Cross(q - p, r - p);
  float    mag = std::sqrt(n.SquaredMag());
  if (mag > 0.0f)
    n *= 1.0f / mag;
  return C4Plane(n, -C3Vector::Dot(n, p));
}

// The box corner furthest along a normal: the maximum where the normal's component is 0 or more.
C3Vector FarCorner(const CAaBox& box, const C3Vector& n) {
  return C3Vector(n.x >= 0.0f ? box.max.x : box.min.x, n.y >= 0.0f ? box.max.y : box.min.y,
                  n.z >= 0.0f ? box.max.z : box.min.z);
}

// An intrusive list: each frustum carries its own link, so it can be in one list at a time and
// pooling needs no further memory.
TYList<CWFrustum, &CWFrustum::link> s_freeFrustums;

// ---- the clip to [0, 1]^3 ------------------------------------------------------------------------
struct ClipFrame {
  uint32_t count;
  C3Vector points[WFRUSTUM_CLIP_POOL];
};

// Two buffers used in turn by the clip, one read while the other is filled. They are shared by all
// calls, so a clipped result lasts only until the next clip.
ClipFrame s_clipFrames[2];

// Plane value k of a point: x, 1 - x, y, 1 - y, z, 1 - z; negative outside.
float PlaneValue(const C3Vector& p, uint32_t k) {
  // The upper bits of k choose the axis and the lowest bit the side: k = 3 is axis 1, upper side,
  // so 1 - y.
  float c = p[k >> 1];
  return (k & 1) ? 1.0f - c : c;
}

// One bit per plane, plane 0 the top bit of six.
uint32_t ClipOutcode(const C3Vector& p) {
  // For example (1.5, 0.5, -0.2) fails 1 - x (k = 1, bit 0x10) and z (k = 4, bit 0x02), giving
  // 0x12. The bit order is the reverse of CWFrustum::Outcode, so the two codes cannot be mixed.
  uint32_t code = 0;
  for (uint32_t k = 0; k < 6; ++k)
    if (PlaneValue(p, k) < 0.0f)
      code |= 0x20u >> k;
  return code;
}

bool ClipAdd(ClipFrame* oframe, const C3Vector& p) {
  if (oframe->count >= WFRUSTUM_CLIP_POOL - 1) {
    YASSERTTEXT(false, "oframe->count < POOL_SIZE");
    return false;
  }
  oframe->points[oframe->count++] = p;
  return true;
}

bool ClipPass(const ClipFrame& in, uint32_t k, ClipFrame* out) {
  out->count = 0;
  // Starts from the last point so that the closing edge is clipped too. The input must hold at
  // least one point, which the caller ensures by stopping as soon as a pass leaves none.
  const C3Vector* a  = &in.points[in.count - 1];
  float           va = PlaneValue(*a, k);
  for (uint32_t i = 0; i < in.count; ++i) {
    const C3Vector& b  = in.points[i];
    float           vb = PlaneValue(b, k);
    // The edge crosses the plane, so the crossing point is added before b to keep the polygon's
    // order. With va = -0.5 and vb = 1.5, t = -0.5 / -2 = 0.25, a quarter of the way from a to b.
    if ((va < 0.0f) != (vb < 0.0f)) {
      float diff = va - vb;
      float t    = va / (diff == 0.0f ? 0.0001f : diff);
      if (!ClipAdd(out, *a + (b - *a) * t))
        return false;
    }
    // A point exactly on the plane has value 0 and counts as inside.
    if (vb >= 0.0f && !ClipAdd(out, b))
      return false;
    a  = &b;
    va = vb;
  }
  return out->count != 0;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------------
CWFrustum::CWFrustum() : fov(0.0f), aspect(0.0f), nearZ(0.0f), farZ(0.0f) {
  for (C4Plane& p : planes)
    p = C4Plane(C3Vector(0.0f, 0.0f, 1.0f), 0.0f);
}

CWFrustum::CWFrustum(const C3Vector& eye_, const C3Vector& target_, const C3Vector& up_, float fovDegrees,
                     float aspect_, float nearZ_, float farZ_)
    : CWFrustum() {
  eye    = eye_;
  target = target_;
  up     = up_;
  fov    = fovDegrees;
  aspect = aspect_;
  nearZ  = nearZ_;
  farZ   = farZ_;
  C44Matrix view, projection;
  GxuXformCreateLookAt(&eye, &target, &up, &view);
  // The factor is pi / 180, as the projection takes radians while the fov field keeps degrees: 60
  // becomes about 1.047.
  GxuXformCreateProjection(&projection, fovDegrees * 0.017453292f, aspect, nearZ, farZ);
  GxuXformCalcFrustumCorners(&view, &projection, corners);
  ComputePlanes();
}

void CWFrustum::FromCorners(const C3Vector c[8]) {
  for (C4Plane& p : planes)
    p = C4Plane(C3Vector(0.0f, 0.0f, 1.0f), 0.0f);
  // The corners alone define this volume, so the camera values are zeroed and not left stale.
  // SetCorners by itself keeps them.
  eye = target = up = C3Vector(0.0f);
  fov = aspect = nearZ = farZ = 0.0f;
  SetCorners(c);
}

void CWFrustum::SetCorners(const C3Vector c[8]) {
  for (uint32_t i = 0; i < 8; ++i)
    corners[i] = c[i];
  ComputePlanes();
}

void CWFrustum::ComputePlanes() {
  // The corner order fixes each plane; which way it faces depends on the handedness of the view
  // the corners came from, so every plane is turned to face the volume's centre.
  C3Vector centre(0.0f);
  for (const C3Vector& c : corners)
    centre += c;
  centre *= 0.125f;
  for (uint32_t i = 0; i < WFrustum_Planes; ++i) {
    planes[i] = PlaneFrom(corners[s_planeCorners[i][0]], corners[s_planeCorners[i][1]], corners[s_planeCorners[i][2]]);
    if (planes[i].Distance(centre) < 0.0f)
      planes[i] = C4Plane(-planes[i].normal, -planes[i].d);
  }
}

void CWFrustum::Translate(const C3Vector& v) {
  for (C3Vector& c : corners)
    c += v;
  // Moving a plane changes only its offset, so the planes need no rebuild. With normal (0, 0, 1)
  // and d = 0, a move by (0, 0, 5) gives d = -5, and the points at z = 5 are now on the plane.
  for (C4Plane& p : planes)
    p.d -= C3Vector::Dot(p.normal, v);
  eye += v;
  target += v;
}

void CWFrustum::Transform(const C44Matrix& m) {
  for (C3Vector& c : corners)
    c = c * m;
  // A general matrix may scale or skew, so the planes are rebuilt from the moved corners.
  ComputePlanes();
  eye    = eye * m;
  target = target * m;
}

// ---- tests ------------------------------------------------------------------------------------------
int CWFrustum::TestPoint(const C3Vector& p, uint32_t* plane) const {
  // Reports the first failing plane in plane order, or WFrustum_Planes for a point inside. The
  // planes face inwards, so a negative distance is outside; the epsilon accepts points just beyond
  // a plane.
  for (uint32_t i = 0; i < WFrustum_Planes; ++i)
    if (planes[i].Distance(p) < -WFRUSTUM_EPSILON) {
      if (plane)
        *plane = i;
      return WFRUSTUM_OUTSIDE;
    }
  if (plane)
    *plane = WFrustum_Planes;
  return WFRUSTUM_INSIDE;
}

uint32_t CWFrustum::Outcode(const C3Vector& p) const {
  uint32_t code = 0;
  for (uint32_t i = 0; i < WFrustum_Planes; ++i)
    if (planes[i].Distance(p) < -WFRUSTUM_EPSILON)
      code |= 1u << i;
  return code;
}

// Rejects a sphere only when it lies wholly behind one plane. One near an edge or corner may pass
// although it is outside, so INSIDE means "may be visible".
int CWFrustum::TestSphere(const C3Vector& centre, float radius) const {
  for (const C4Plane& p : planes)
    if (p.Distance(centre) < -radius)
      return WFRUSTUM_OUTSIDE;
  return WFRUSTUM_INSIDE;
}

int CWFrustum::TestBox(const CAaBox& box) const {
  // If even the corner furthest along the inward normal is behind the plane, the whole box is. One
  // corner per plane is thus enough, with the same possible false hits near edges as for spheres.
  for (const C4Plane& p : planes)
    if (p.Distance(FarCorner(box, p.normal)) < -WFRUSTUM_EPSILON)
      return WFRUSTUM_OUTSIDE;
  return WFRUSTUM_INSIDE;
}

int CWFrustum::TestOrientedBox(const CAaBox& box, const C33Matrix& r, const C3Vector& translation) const {
  for (const C4Plane& p : planes) {
    const C3Vector& n = p.normal;
    // The normal in the box's space: world = local * r + t, so n . world = (r n) . local + n . t.
    C3Vector local(r.a0 * n.x + r.a1 * n.y + r.a2 * n.z, r.b0 * n.x + r.b1 * n.y + r.b2 * n.z,
                   r.c0 * n.x + r.c1 * n.y + r.c2 * n.z);
    // The corner is chosen in the box's own space, where the box is axis-aligned, then moved to
    // world space to be measured against the plane.
    C3Vector c = FarCorner(box, local);
    C3Vector world(c.x * r.a0 + c.y * r.b0 + c.z * r.c0 + translation.x,
                   c.x * r.a1 + c.y * r.b1 + c.z * r.c1 + translation.y,
                   c.x * r.a2 + c.y * r.b2 + c.z * r.c2 + translation.z);
    if (p.Distance(world) < -WFRUSTUM_EPSILON)
      return WFRUSTUM_OUTSIDE;
  }
  return WFRUSTUM_INSIDE;
}

int CWFrustum::ClassifyPlane(const C4Plane& plane) const {
  uint32_t front = 0, behind = 0;
  for (const C3Vector& c : corners) {
    float d = plane.Distance(c);
    // A corner touching the plane settles it as spanning, even if all the others are on one side.
    if (std::fabs(d) < WFRUSTUM_EPSILON)
      return WFRUSTUM_SPANNING;
    if (d > 0.0f)
      ++front;
    else
      ++behind;
  }
  if (!front)
    return WFRUSTUM_BEHIND;
  return behind ? WFRUSTUM_SPANNING : WFRUSTUM_INFRONT;
}

// ---- clipping ----------------------------------------------------------------------------------------
bool CWFrustumUnitCubeMatrix(const CWFrustum& f, bool withOrigin, C44Matrix* out) {
  const C3Vector x = f.corners[3] - f.corners[0];
  const C3Vector y = f.corners[1] - f.corners[0];
  const C3Vector z = f.corners[4] - f.corners[0];
  const C3Vector o = withOrigin ? f.corners[0] : C3Vector(0.0f);
  // This matrix takes unit coordinates to the frustum's edges from corner 0, so its inverse takes
  // corner 0 to the origin and corners 3, 1 and 4 to 1 on x, y and z. Without the origin, points
  // must already be relative to corner 0.
  C44Matrix m(x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, z.x, z.y, z.z, 0.0f, o.x, o.y, o.z, 1.0f);
  float det = m.Determinant();
  // Written as a negated comparison so that a NaN determinant is refused along with a flat volume.
  // The output is still a valid matrix, the identity.
  if (!(std::fabs(det) >= CMath::s_epsilon)) {
    *out = C44Matrix::Identity();
    return false;
  }
  *out = m.Inverse(det);
  return true;
}

bool CWFrustumClipToUnitCube(const C3Vector* points, uint32_t count, const C3Vector** outPoints, uint32_t* outCount) {
  *outPoints = points;
  *outCount  = 0;
  if (count >= WFRUSTUM_CLIP_POOL) {
    YASSERTTEXT(false, "p_inCount < POOL_SIZE");
    return false;
  }
  if (!count)
    return false;
  uint32_t all = 0x3F, any = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t code = ClipOutcode(points[i]);
    all &= code;
    any |= code;
  }
  // A bit set in every code means all points are outside the same plane, so nothing can remain.
  if (all)
    return false;
  // With no bit set the polygon is already inside, and the caller's own array is returned
  // uncopied. The result may therefore point to the input or to a shared buffer, and must not be
  // freed.
  if (!any) {
    *outCount = count;
    return true;
  }
  ClipFrame* in = &s_clipFrames[0];
  in->count     = count;
  for (uint32_t i = 0; i < count; ++i)
    in->points[i] = points[i];
  for (uint32_t k = 0; k < 6; ++k) {
    // A plane that no input point fails can be skipped: clipping adds only points between existing
    // ones, which cannot cross it.
    if (!(any & (0x20u >> k)))
      continue;
    ClipFrame* out = in == &s_clipFrames[0] ? &s_clipFrames[1] : &s_clipFrames[0];
    if (!ClipPass(*in, k, out))
      return false;
    in = out;
  }
  *outPoints = in->points;
  *outCount  = in->count;
  return true;
}

// ---- pool -----------------------------------------------------------------------------------------------
CWFrustum* WorldSceneAllocFrustum() {
  CWFrustum* frustum = s_freeFrustums.Head();
  if (frustum) {
    // A reused frustum keeps the values of its last use, while a new one is constructed with
    // defaults, so callers must set it up in either case.
    frustum->link.Unlink();
    return frustum;
  }
  void* block = YMemAlloc(sizeof(CWFrustum), "CWFrustum", YERR_KIND_TYPE, YMEM_ZEROFILL);
  YASSERTTEXT(block, "frustum");
  if (!block)
    return nullptr;
  return new (block) CWFrustum();
}

void WorldSceneReleaseFrustum(CWFrustum* frustum) {
  YASSERTTEXT(frustum, "frustum");
  if (!frustum)
    return;
  // Unlinks first, as the frustum may still be in a list of its user through the same link.
  frustum->link.Unlink();
  s_freeFrustums.Link(frustum);
}

void WorldSceneFreeFrustums() {
  while (CWFrustum* frustum = s_freeFrustums.Head()) {
    frustum->link.Unlink();
    // The object was built by placement new in a raw block, so it is destroyed by hand before the
    // block is freed. Frustums still in use are not in this list and are not freed.
    frustum->~CWFrustum();
    YMemFree(frustum, "CWFrustum", YERR_KIND_TYPE, 0);
  }
}

uint32_t WorldSceneFreeFrustumCount() {
  uint32_t n = 0;
  for (CWFrustum* f = s_freeFrustums.Head(); f; f = s_freeFrustums.Next(f))
    ++n;
  return n;
}
