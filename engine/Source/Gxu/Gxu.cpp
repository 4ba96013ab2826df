// Gxu: matrices, frustums, picking and pixel helpers.
#include "Gxu/Gxu.h"

#include "Quillan/C33Matrix.h"
#include "Quillan/C4Vector.h"
#include "Quillan/CMath.h"
#include "Quillan/CRect.h"
#include "gx/GxApi.h"
#include "YErr.h"
#include "stpl.h"

#include <cmath>
#include <cstring>
#include <limits>

using NQuillan::C2Vector;
using NQuillan::C33Matrix;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Plane;
using NQuillan::C4Vector;
using NQuillan::CMath;
using NQuillan::CRect;

namespace {

// Turns camera settings into matrices, reads frustum corners, planes and outcodes back out of
// them, and tests rays against spheres, triangles and indexed meshes. Both mesh tests end in
// PickTriangles, which runs the single-triangle test on the triangles whose indices are in range;
// the transformed test first writes its moved vertices into one shared scratch array. The quad
// fitting builds on the screen projection, which reads the window, viewport and view-projection
// the device holds at the moment of the call.
constexpr float PI             = 3.14159265358979323846f;
// Absolute tolerance with two uses: the determinant below which a ray counts as parallel to a
// triangle, and how close d3 must be to 1 for a projection to count as orthographic.
constexpr float DEGENERATE_EPS = 2.3841858e-7f;
constexpr float INF            = std::numeric_limits<float>::infinity();

// Works on the squared length, so it needs no square root; 1/1024 there lets the length itself be
// off by about 0.05 percent.
bool IsUnitVector(const C3Vector& v) { return std::fabs(v.SquaredMag() - 1.0f) < 1.0f / 1024.0f; }

C3Vector Normalized(C3Vector v) {
  v.Normalize();
  return v;
}

// The axes become the columns of the rotation part, so a row vector is dotted with each of them,
// and the last row moves the eye to the origin. Looking along (0,1,0) with up (0,0,1) gives x =
// (1,0,0) and y = (0,0,1).
void CreateLookAt(const C3Vector& eye, const C3Vector& target, const C3Vector& up, bool flipped, C44Matrix* out) {
  C3Vector zv = target - eye;
  YPARAMCHECK(zv.SquaredMag() >= 0.01f, "zv.SquaredMag() >= 0.01f");
  YPARAMCHECK(up.SquaredMag() >= 0.01f, "up.SquaredMag() >= 0.01f");
  zv.Normalize();
  C3Vector xv = Normalized(C3Vector::Cross(zv, up));
  // up need not be perpendicular to the view direction; this second cross product yields a y that
  // is. It has to come before the flip, because y is built from the unflipped x.
  C3Vector yv = Normalized(C3Vector::Cross(xv, zv));
  if (flipped)
    xv = Normalized(C3Vector::Cross(up, zv));   // x negated, y kept
  *out = C44Matrix(xv.x, yv.x, zv.x, 0.0f, xv.y, yv.y, zv.y, 0.0f, xv.z, yv.z, zv.z, 0.0f,
                   -C3Vector::Dot(eye, xv), -C3Vector::Dot(eye, yv), -C3Vector::Dot(eye, zv), 1.0f);
}

// Reads the matrix as 16 consecutive floats, row by row, starting at a0. With row vectors, column
// j is what a point is dotted with to get clip component j.
C4Vector Column(const C44Matrix& m, int j) {
  const float* e = &m.a0;
  return C4Vector(e[j], e[4 + j], e[8 + j], e[12 + j]);
}

// Divides all four terms by the length of the normal, so that the plane yields true distances that
// can be compared with a radius.
C4Plane PlaneOf(const C4Vector& v) {
  C3Vector n(v.x, v.y, v.z);
  float    scale = 1.0f / n.Mag();
  return C4Plane(n * scale, v.w * scale);
}

// Set when the difference is negative, minus zero included.
uint32_t Outside(float difference, uint32_t bit) { return std::signbit(difference) ? bit : 0; }

void CheckRay(const C3Vector* direction) { YPARAMCHECK(IsUnitVector(*direction), "IsUnitVector(rayDirection)"); }

void CheckMesh(uint32_t posCount, const C3Vector* positions, uint32_t primType, uint32_t indexCount) {
  YPARAMCHECK(posCount, "posCount");
  YPARAMCHECK(positions, "pos");
  YPARAMCHECK(primType == GxPrim_Triangles || primType == GxPrim_TriangleStrip || primType == GxPrim_TriangleFan,
              "primType == GxPrim_Triangles || primType == GxPrim_TriangleStrip || primType == GxPrim_TriangleFan");
  // PickTriangles computes indexCount - 2 unsigned for strips and fans; one index or none would
  // wrap to a huge triangle count.
  YPARAMCHECK(indexCount >= 3, "indexCount >= 3");
}

// Transformed positions of the mesh being tested; it only grows.
TYGrowableArray<C3Vector>& Scratch() {
  // The contents last until the next transformed mesh test, so no pointer into this array may be
  // kept across calls.
  static TYGrowableArray<C3Vector> s_scratch;
  return s_scratch;
}

bool IndexInRange(uint32_t index, uint32_t count) {
  if (index < count)
    return true;
  YREPORTINDEX("C3Vector", index, count);
  return false;
}

// The nearest triangle hit; frontOnly drops hits behind the origin. A triangle with an index
// outside the positions is reported and skipped.
int PickTriangles(const C3Vector* origin, const C3Vector* direction, const C3Vector* positions, uint32_t posCount,
                  uint32_t primType, uint32_t indexCount, const unsigned short* indices, bool frontOnly,
                  float* distance, int* triangle) {
  // Left-over indices of a list are ignored: 8 indices make 2 triangles. A strip or fan of 8 makes
  // 6.
  uint32_t count = primType == GxPrim_Triangles ? indexCount / 3 : indexCount - 2;
  float    best  = INF;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t i0, i1, i2;
    if (primType == GxPrim_Triangles)
      i0 = indices[3 * k], i1 = indices[3 * k + 1], i2 = indices[3 * k + 2];
    else if (primType == GxPrim_TriangleStrip)
      i0 = indices[k], i1 = indices[k + 1], i2 = indices[k + 2];
    else
      i0 = indices[0], i1 = indices[k + 1], i2 = indices[k + 2];
    if (!IndexInRange(i0, posCount) || !IndexInRange(i1, posCount) || !IndexInRange(i2, posCount))
      continue;
    float d = INF;
    if (!GxuIntersectRayTriangle(origin, direction, &positions[i0], &positions[i1], &positions[i2], &d))
      continue;
    // The comparison is signed: with frontOnly off, a hit at -5 wins over one at 2. Of equally
    // distant triangles the first one stays.
    if ((frontOnly && d < 0.0f) || d >= best)
      continue;
    best      = d;
    *triangle = (int)k;
  }
  *distance = best;
  return best != INF;
}

}  // namespace

// ---- matrices --------------------------------------------------------------------------------
void GxuXformCreateProjection(C44Matrix* out, float fovyInRadians, float aspect, float minZ, float maxZ) {
  YPARAMCHECK(fovyInRadians > 0.0f && fovyInRadians < PI, "fovyInRadians > 0.0f && fovyInRadians < PI");
  YPARAMCHECK(aspect > 0.0f, "aspect > 0.0f");
  YPARAMCHECK(minZ < maxZ, "minZ < maxZ");
  float n = minZ, f = maxZ;
  // The angle is spread over the diagonal and is not the vertical one: an aspect of 4/3 gives a
  // root of 5/3, so an angle of 1.0 becomes 0.6 vertically and half is 0.3.
  float half = fovyInRadians / CMath::sqrt(aspect * aspect + 1.0f) / 2.0f;
  float h    = n * std::tan(half);
  *out = C44Matrix(n / (h * aspect), 0.0f, 0.0f, 0.0f, 0.0f, n / h, 0.0f, 0.0f, 0.0f, 0.0f, (n + f) / (f - n), 1.0f,
                   0.0f, 0.0f, -2.0f * n * f / (f - n), 0.0f);
}

// Just the z range has to be ascending. x and y merely must not be empty, so passing minY above
// maxY is accepted and mirrors that axis.
void GxuXformCreateOrtho(C44Matrix* out, float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
  YPARAMCHECK(minX != maxX, "minX != maxX");
  YPARAMCHECK(minY != maxY, "minY != maxY");
  YPARAMCHECK(minZ < maxZ, "minZ < maxZ");
  *out = C44Matrix(2.0f / (maxX - minX), 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (maxY - minY), 0.0f, 0.0f, 0.0f, 0.0f,
                   2.0f / (maxZ - minZ), 0.0f, -(minX + maxX) / (maxX - minX), -(minY + maxY) / (maxY - minY),
                   -(minZ + maxZ) / (maxZ - minZ), 1.0f);
}

void GxuXformCreateOrthoBox(const GXUORTHOBOX* box, C44Matrix* out) {
  GxuXformCreateOrtho(out, box->minX, box->maxX, box->minY, box->maxY, box->minZ, box->maxZ);
}

void GxuXformCreateLookAt(const C3Vector* eye, const C3Vector* target, const C3Vector* up, C44Matrix* out) {
  CreateLookAt(*eye, *target, *up, false, out);
}

void GxuXformCreateLookAtFlipped(const C3Vector* eye, const C3Vector* target, const C3Vector* up, C44Matrix* out) {
  CreateLookAt(*eye, *target, *up, true, out);
}

// ---- frustums --------------------------------------------------------------------------------
void GxuXformCalcFrustumCorners(const C44Matrix* view, const C44Matrix* projection, C3Vector corners[8]) {
  // The inverses are multiplied in reverse order, since view comes first in view x projection:
  // clip space goes back to view space, then to world space.
  C44Matrix m = projection->Inverse(projection->Determinant()) * view->Inverse(view->Determinant());
  static const float xs[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
  static const float ys[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
  // d3 is the constant part of w: 1 in the orthographic matrices built above and 0 in the
  // perspective ones.
  bool  ortho = std::fabs(projection->d3 - 1.0f) < DEGENERATE_EPS;
  float n = 1.0f, f = 1.0f;
  if (!ortho) {
    // Solves the depth terms for the two distances. For near 1 and far 3, c2 is 2 and d2 is -3,
    // which gives back 3/3 = 1 and 3/1 = 3.
    n = -projection->d2 / (projection->c2 + 1.0f);
    f = -projection->d2 / (projection->c2 - 1.0f);
  }
  for (int plane = 0; plane < 2; ++plane)
    for (int k = 0; k < 4; ++k) {
      // Perspective corners are scaled by their own w, the near or far distance, before the
      // inverse is applied. The result then has w = 1 and needs no divide.
      C4Vector p;
      if (ortho)
        p = C4Vector(xs[k], ys[k], plane ? 1.0f : -1.0f, 1.0f);
      else if (plane == 0)
        p = C4Vector(xs[k] * n, ys[k] * n, -n, n);
      else
        p = C4Vector(xs[k] * f, ys[k] * f, f, f);
      C4Vector c = p * m;
      corners[plane * 4 + k] = C3Vector(c.x, c.y, c.z);
    }
}

void GxuXformCalcFrustumBox(const C44Matrix* view, const C44Matrix* projection, C3Vector* min, C3Vector* max) {
  C3Vector corners[8];
  GxuXformCalcFrustumCorners(view, projection, corners);
  *min = *max = corners[0];
  for (int i = 1; i < 8; ++i) {
    *min = C3Vector::Min(*min, corners[i]);
    *max = C3Vector::Max(*max, corners[i]);
  }
}

// Each plane is a clip inequality rewritten as a dot product with the point: x > w becomes (c0 -
// c3) . p > 0. The lower sides are negated so that their normals point outwards as well.
void GxuXformCalcFrustumPlanes(const C44Matrix* clip, C4Plane planes[6]) {
  C4Vector c0 = Column(*clip, 0), c1 = Column(*clip, 1), c2 = Column(*clip, 2), c3 = Column(*clip, 3);
  planes[GxuPlane_Right]  = PlaneOf(c0 - c3);
  planes[GxuPlane_Left]   = PlaneOf(C4Vector() - (c0 + c3));
  planes[GxuPlane_Top]    = PlaneOf(c1 - c3);
  planes[GxuPlane_Bottom] = PlaneOf(C4Vector() - (c1 + c3));
  planes[GxuPlane_Far]    = PlaneOf(c2 - c3);
  planes[GxuPlane_Near]   = PlaneOf(C4Vector() - (c2 + c3));
}

// A sphere that just touches a plane still counts as inside. The test is conservative: near an
// edge or corner, a sphere outside the frustum can pass when no single plane separates it.
int GxuFrustumIntersectsSphere(const C3Vector* centre, const C4Plane planes[6], float radius) {
  for (int i = 0; i < GxuPlanes_Last; ++i)
    if (planes[i].Distance(*centre) - radius > 0.0f)
      return 0;
  return 1;
}

// Compares before any divide by w, so points behind the eye are handled too. Several bits can be
// set at once; 0 means inside or on the boundary.
uint32_t GxuXformClipOutcode(const C44Matrix* clip, const C3Vector* point) {
  C4Vector c = C4Vector(point->x, point->y, point->z, 1.0f) * *clip;
  return Outside(c.w - c.x, GXU_CLIP_RIGHT) | Outside(c.w + c.x, GXU_CLIP_LEFT) | Outside(c.w - c.y, GXU_CLIP_TOP) |
         Outside(c.w + c.y, GXU_CLIP_BOTTOM) | Outside(c.w - c.z, GXU_CLIP_FAR) | Outside(c.w + c.z, GXU_CLIP_NEAR);
}

// ---- picking ---------------------------------------------------------------------------------
// The distance is that of the point of closest approach, not of the surface.
int GxuIntersectRaySphere(const C3Vector* origin, const C3Vector* direction, const C3Vector* centre, float radius,
                          float* distance) {
  CheckRay(direction);
  *distance = INF;
  float m   = C3Vector::Dot(*direction, *centre - *origin);
  // Gives up when the centre lies more than a radius behind the origin. A smaller negative m
  // passes, so a reported distance can be as low as -radius.
  if (m < -radius)
    return 0;
  C3Vector closest = *origin + *direction * m;
  if ((closest - *centre).SquaredMag() > radius * radius)
    return 0;
  *distance = m;
  return 1;
}

int GxuIntersectRayTriangle(const C3Vector* origin, const C3Vector* direction, const C3Vector* a, const C3Vector* b,
                            const C3Vector* c, float* distance) {
  CheckRay(direction);
  *distance   = INF;
  C3Vector e1 = *b - *a, e2 = *c - *a;
  // Solves for the hit in barycentric coordinates u and v without computing the plane. For the
  // triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25,0.25,-2) along +z, det is -1, u and v
  // are 0.25 and the distance is 2.
  C3Vector p  = C3Vector::Cross(*direction, e2);
  float    det = C3Vector::Dot(p, e1);
  // Catches rays parallel to the triangle and triangles without area before the divisions by det.
  // The sign of det is not looked at, which is why both faces can be hit.
  if (std::fabs(det) < DEGENERATE_EPS)
    return 0;
  C3Vector t = *origin - *a;
  float    u = C3Vector::Dot(t, p) / det;
  if (u < 0.0f || u > 1.0f)
    return 0;
  C3Vector q = C3Vector::Cross(t, e1);
  float    v = C3Vector::Dot(q, *direction) / det;
  if (v < 0.0f || u + v > 1.0f)
    return 0;
  *distance = C3Vector::Dot(q, e2) / det;
  return 1;
}

int GxuIntersectRayTransformedMesh(const C3Vector* origin, const C3Vector* direction, const C34Matrix* matrices,
                                   uint32_t matrixCount, uint32_t posCount, const C3Vector* positions,
                                   uint32_t positionStride, uint32_t boneCount, const unsigned char* boneIndices,
                                   uint32_t boneStride, uint32_t primType, uint32_t indexCount,
                                   const unsigned short* indices, float* distance, int* triangle) {
  *distance = INF;
  *triangle = 0;
  CheckRay(direction);
  CheckMesh(posCount, positions, primType, indexCount);
  static const C34Matrix s_identity;
  const C34Matrix* mats  = matrices ? matrices : &s_identity;
  uint32_t         nMats = matrices ? matrixCount : 1;
  TYGrowableArray<C3Vector>& scratch = Scratch();
  scratch.SetCount(posCount);
  const uint8_t* pos = reinterpret_cast<const uint8_t*>(positions);
  for (uint32_t i = 0; i < posCount; ++i, pos += positionStride) {
    C3Vector p;
    // Copied bytewise because positionStride may be any byte step, for example through interleaved
    // vertices, and need not leave the floats aligned.
    memcpy(&p, pos, sizeof p);
    uint32_t id = 0;
    if (boneIndices) {
      uint32_t vndx = boneStride ? i : 0;
      if (YASSERTTEXT(boneStride ? vndx < boneCount : 1, "boneStride ? vndx < boneCount : 1"))
        id = boneIndices[(size_t)vndx * boneStride];
      // An index beyond the matrices is reported and the vertex falls back to the first matrix, so
      // the test still runs to its end.
      if (!YASSERTTEXT(id < nMats, "id < matrixCount"))
        id = 0;
    }
    scratch.Data()[i] = p * mats[id];
  }
  // The hit is sought among the moved vertices, so the ray must be given in the space the matrices
  // lead to.
  return PickTriangles(origin, direction, scratch.Data(), posCount, primType, indexCount, indices, true, distance,
                       triangle);
}

int GxuIntersectRayMesh(const C3Vector* origin, const C3Vector* direction, uint32_t posCount,
                        const C3Vector* positions, uint32_t primType, uint32_t indexCount,
                        const unsigned short* indices, float* distance, int* triangle) {
  *distance = INF;
  *triangle = 0;
  CheckRay(direction);
  CheckMesh(posCount, positions, primType, indexCount);
  return PickTriangles(origin, direction, positions, posCount, primType, indexCount, indices, false, distance,
                       triangle);
}

// ---- screen and pixels -----------------------------------------------------------------------
void GxuXformProjectToScreen(uint32_t count, const C3Vector* points, C3Vector* out) {
  CRect window;
  GxDevWindowRect(&window);
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  C44Matrix m;
  GxXformViewProjection(m);
  for (uint32_t i = 0; i < count; ++i) {
    // Neither the point's z nor w takes part and there is no perspective divide, so this suits
    // transforms in which x and y do not depend on depth.
    float cx = points[i].x * m.a0 + points[i].y * m.b0 + m.d0;
    float cy = points[i].x * m.a1 + points[i].y * m.b1 + m.d1;
    float vx = (maxX - minX) * (cx + 1.0f) / 2.0f + minX;
    float vy = (maxY - minY) * (cy + 1.0f) / 2.0f + minY;
    // The right and bottom edges serve as width and height. In an 800 x 600 window with a full
    // 0..1 viewport, clip (0, 0.5) becomes vx 0.5 and vy 0.75, hence pixel (400, 150).
    out[i]   = C3Vector(vx * window.r, window.b - vy * window.b, 1.0f);
  }
}

void GxuFitQuadTexCoords(const C3Vector corners[4], C2Vector texCoords[4], uint32_t textureWidth,
                         uint32_t textureHeight) {
  CGxCaps caps = GxCaps();
  C3Vector p[4], s[4];
  GxuXformProjectToScreen(4, corners, p);
  if (!YASSERTTEXT(caps.m_word2, "0"))
    return;
  C3Vector centre(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 4; ++k) {
    // Snaps to 1/16 pixel before rounding up, so that slight noise does not cost a pixel: 10.03
    // becomes 10, while 10.04 snaps to 10.0625 and becomes 11.
    s[k] = C3Vector(std::ceil(std::floor(p[k].x * 16.0f + 0.5f) / 16.0f),
                    std::ceil(std::floor(p[k].y * 16.0f + 0.5f) / 16.0f), 1.0f);
    centre += s[k] * 0.25f;
  }
  float uMin = texCoords[0].x, uMax = uMin, vMin = texCoords[0].y, vMax = vMin;
  for (int k = 1; k < 4; ++k) {
    uMin = std::fmin(uMin, texCoords[k].x), uMax = std::fmax(uMax, texCoords[k].x);
    vMin = std::fmin(vMin, texCoords[k].y), vMax = std::fmax(vMax, texCoords[k].y);
  }
  float area = (uMax - uMin) * (vMax - vMin) * (float)textureWidth * (float)textureHeight;
  for (int k = 0; k < 4; ++k) {
    // Turns the far edges from exclusive to inclusive: a quad from 10 to 74 covers pixels 10 to
    // 73.
    if (s[k].x > centre.x)
      s[k].x -= 1.0f;
    if (s[k].y > centre.y)
      s[k].y -= 1.0f;
  }
  C3Vector n = C3Vector::Cross(s[0] - s[1], s[2] - s[1]);
  // Besides skipping quads smaller than a pixel, this guarantees that the screen matrix below can
  // be inverted, as its determinant has the same magnitude as n.
  if (n.SquaredMag() < 1.0f)
    return;
  float    length = n.Mag();
  uint32_t level  = 0;
  while (area >= 3.0f * length && level < 32) {
    area *= 0.5f;
    ++level;
  }
  // A shift by 32 would be undefined, so that level counts as size 0. When either side shrinks to
  // nothing, the coordinates stay as they were.
  uint32_t w = level < 32 ? textureWidth >> level : 0, h = level < 32 ? textureHeight >> level : 0;
  if (!w || !h)
    return;
  float    uMid = (float)w * (uMin + uMax) / 2.0f, vMid = (float)h * (vMin + vMax) / 2.0f;
  C3Vector t[4];
  for (int k = 0; k < 4; ++k) {
    float tu = (float)w * texCoords[k].x, tv = (float)h * texCoords[k].y;
    // Pulls each corner half a texel towards the middle, onto a texel centre: with 64 texels, 0
    // becomes 0.5 and 64 becomes 63.5.
    t[k] = C3Vector(tu >= uMid ? tu - 0.5f : tu + 0.5f, tv >= vMid ? tv - 0.5f : tv + 0.5f, 1.0f);
  }
  C33Matrix screen(s[0].x, s[0].y, 1.0f, s[1].x, s[1].y, 1.0f, s[2].x, s[2].y, 1.0f);
  C33Matrix texel(t[0].x, t[0].y, 1.0f, t[1].x, t[1].y, 1.0f, t[2].x, t[2].y, 1.0f);
  // The affine map that takes three snapped corners exactly onto their texel centres; the fourth
  // follows if the quad is a parallelogram.
  C33Matrix map = screen.Inverse(screen.Determinant()) * texel;
  for (int k = 0; k < 4; ++k) {
    // Applied to the unrounded corners. For 64 texels on pixels 10 to 73 the map is x - 9.5, so
    // edges at 10 and 74 get 0.5/64 and 64.5/64.
    C3Vector r   = C3Vector(p[k].x, p[k].y, 1.0f) * map;
    texCoords[k] = C2Vector(r.x / (float)w, r.y / (float)h);
  }
}

uint32_t GxuStretchPixels(const void* src, uint32_t srcFormat, uint32_t srcWidth, uint32_t srcHeight,
                          uint32_t srcPitch, void* dst, uint32_t dstFormat, uint32_t dstWidth, uint32_t dstHeight,
                          uint32_t dstPitch) {
  YASSERTTEXT(srcFormat == dstFormat, "srcFormat == dstFormat");
  YPARAMCHECK(src, "srcPixels");
  YPARAMCHECK(srcFormat < GxTexFormats_Last, "srcFormat < GxTexFormats_Last");
  YPARAMCHECK(dst, "dstPixels");
  YPARAMCHECK(dstFormat < GxTexFormats_Last, "dstFormat < GxTexFormats_Last");
  if (!dstWidth || !dstHeight)
    return 0;
  // Source steps in 16.16 fixed point, multiplied in 64 bits so that wide sources do not overflow.
  // Going from 100 to 40 pixels the step is 2.5, which picks source pixels 0, 2, 5, 7 and so on.
  uint32_t xStep = (uint32_t)((uint64_t)srcWidth * 65536 / dstWidth);
  uint32_t yStep = (uint32_t)((uint64_t)srcHeight * 65536 / dstHeight);
  uint32_t bytes = srcFormat == GxTex_Argb8888 ? 4 : 2;
  uint32_t yAcc  = 0;
  for (uint32_t y = 0; y < dstHeight; ++y, yAcc += yStep) {
    const uint8_t* srcRow = static_cast<const uint8_t*>(src) + (size_t)(yAcc >> 16) * srcPitch;
    uint8_t*       dstRow = static_cast<uint8_t*>(dst) + (size_t)y * dstPitch;
    uint32_t       xAcc   = 0;
    for (uint32_t x = 0; x < dstWidth; ++x, xAcc += xStep)
      memcpy(dstRow + (size_t)x * bytes, srcRow + (size_t)(xAcc >> 16) * bytes, bytes);
  }
  return yAcc;
}

void GxuSolidColorTextureCallback(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void* userArg,
                                  uint32_t* texelStrideInBytes, const void** texels) {
  // Shared by all solid textures: a lock for another colour overwrites it, so the texels must be
  // used before the next lock. The rows hold 8 texels, which bounds the width that may be latched.
  static uint32_t s_texels[64];   // 256 bytes: 8 x 8 texels
  uint32_t        colour = (uint32_t)reinterpret_cast<uintptr_t>(userArg);
  if (command == GxTex_Lock) {
    for (uint32_t& t : s_texels)
      t = colour;
  } else if (command == GxTex_Latch) {
    *texelStrideInBytes = width * 4;
    *texels             = s_texels;
  }
}
