// Gxu: the checks of the matrix and picking functions, frustums, picking against spheres,
// triangles and meshes, projection to the screen, texel fitting, stretching and the solid texel
// source.
#include "Gxu/Gxu.h"

#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Plane;

namespace {

// Feeds the functions small geometry whose results can be worked out by hand and compares the
// numbers. Points are row vectors multiplied by a matrix from the right, so a translation sits in
// the d row. Ray distances are signed along the direction, and a miss stores INF. Most tests need
// no device; the projection to the screen and the texel fitting read the device's transforms and
// so run in the device fixture. The tests share only the constants here, so their order does not
// matter.
constexpr float INF = std::numeric_limits<float>::infinity();

// Pairs the text of a check with a call that fails it. The calls capture the test's locals by
// reference and must not outlive them.
struct FatalCase {
  const char*           text;
  std::function<void()> call;
};

// A unit cube around the origin, 12 triangles.
const C3Vector s_cube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Two triangles to a face, in the order z = -1, z = +1, y = -1, y = +1, x = -1, x = +1.
// MeshPicking relies on triangles 0 and 1 lying at z = -1 and 2 and 3 at z = +1.
const unsigned short s_cubeIndices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                          3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};

}  // namespace

TEST(GxuDeathTest, ParameterChecksNameTheirExpression) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  C44Matrix m;
  // near and tiny are 0.05 long, so their squared length of 0.0025 falls under the limit of 0.01.
  // slant points the right way but has length 2, so it is no unit vector.
  C3Vector  eye(0, 0, 0), near(0, 0, 0.05f), far(0, 0, 5), up(0, 1, 0), tiny(0, 0.05f, 0), unit(0, 0, 1), slant(0, 0, 2);
  float     d = 0;
  int       tri = 0;
  unsigned short idx[3] = {0, 1, 2};
  // The limits themselves are refused: an angle of 0 or PI, and a minZ equal to maxZ.
  const FatalCase cases[] = {
      {"fovyInRadians > 0.0f && fovyInRadians < PI", [&] { GxuXformCreateProjection(&m, 0.0f, 1.0f, 1, 2); }},
      {"fovyInRadians > 0.0f && fovyInRadians < PI", [&] { GxuXformCreateProjection(&m, 3.14159265f, 1.0f, 1, 2); }},
      {"aspect > 0.0f", [&] { GxuXformCreateProjection(&m, 1.0f, 0.0f, 1, 2); }},
      {"minZ < maxZ", [&] { GxuXformCreateProjection(&m, 1.0f, 1.0f, 2, 2); }},
      {"minX != maxX", [&] { GxuXformCreateOrtho(&m, 1, 1, 0, 1, 0, 1); }},
      {"minY != maxY", [&] { GxuXformCreateOrtho(&m, 0, 1, 1, 1, 0, 1); }},
      {"minZ < maxZ", [&] { GxuXformCreateOrtho(&m, 0, 1, 0, 1, 1, 0); }},
      {"zv.SquaredMag() >= 0.01f", [&] { GxuXformCreateLookAt(&eye, &near, &up, &m); }},
      {"up.SquaredMag() >= 0.01f", [&] { GxuXformCreateLookAtFlipped(&eye, &far, &tiny, &m); }},
      {"IsUnitVector(rayDirection)", [&] { GxuIntersectRaySphere(&eye, &slant, &far, 1, &d); }},
      {"posCount", [&] { GxuIntersectRayMesh(&eye, &unit, 0, s_cube, GxPrim_Triangles, 3, idx, &d, &tri); }},
      {"pos", [&] { GxuIntersectRayMesh(&eye, &unit, 8, nullptr, GxPrim_Triangles, 3, idx, &d, &tri); }},
      {"primType == GxPrim_Triangles || primType == GxPrim_TriangleStrip || primType == GxPrim_TriangleFan",
       [&] { GxuIntersectRayMesh(&eye, &unit, 8, s_cube, GxPrim_Lines, 3, idx, &d, &tri); }},
      {"indexCount >= 3",
       [&] {
         GxuIntersectRayTransformedMesh(&eye, &unit, nullptr, 0, 8, s_cube, 12, 0, nullptr, 0, GxPrim_Triangles, 2,
                                        idx, &d, &tri);
       }},
      {"srcPixels", [&] { GxuStretchPixels(nullptr, 1, 1, 1, 4, &d, 1, 1, 1, 4); }},
      {"srcFormat < GxTexFormats_Last", [&] { GxuStretchPixels(&d, 9, 1, 1, 4, &d, 9, 1, 1, 4); }},
      {"srcFormat == dstFormat", [&] { GxuStretchPixels(&d, 1, 1, 1, 4, &d, 4, 1, 1, 4); }},
  };
  // The call runs in a child process, so what it writes to m, d or tri never reaches the next
  // case.
  for (const FatalCase& c : cases)
    EXPECT_DEATH(c.call(), Literally(c.text)) << c.text;
}

TEST(Gxu, PerspectiveFrustumCorners) {
  const float n = 2.0f, f = 50.0f;
  C44Matrix   proj, view;
  GxuXformCreateProjection(&proj, 1.2f, 4.0f / 3.0f, n, f);
  C3Vector corners[8];
  // view is left as constructed, the identity, so the corners come out in view space and their z
  // can be compared with n and f directly.
  GxuXformCalcFrustumCorners(&view, &proj, corners);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].z, n, 1e-3f) << i;
    // The tolerance is wider than at the near plane because a perspective depth loses precision
    // with distance.
    EXPECT_NEAR(corners[4 + i].z, f, 2e-2f) << i;
    // The side edges run through the eye, so x and y grow in step with z, here by 50 / 2 = 25.
    // Corner 4 + i lies on the same edge as corner i.
    EXPECT_NEAR(corners[4 + i].x / corners[i].x, f / n, 1e-3f) << i;
    EXPECT_NEAR(corners[4 + i].y / corners[i].y, f / n, 1e-3f) << i;
  }
  // The order of the corners: (-1,-1), (-1,+1), (+1,+1), (+1,-1).
  EXPECT_LT(corners[0].x, 0.0f);
  EXPECT_LT(corners[0].y, 0.0f);
  EXPECT_GT(corners[1].y, 0.0f);
  EXPECT_GT(corners[2].x, 0.0f);
  EXPECT_LT(corners[3].y, 0.0f);
  // The projection puts the view-space z into w and maps near..far onto -1..+1.
  EXPECT_FLOAT_EQ(proj.c3, 1.0f);
  // w equals z, so the depth is divided by z. With n = 2 and f = 50, c2 is 52 / 48 and d2 is -200
  // / 48, which gives (2.1667 - 4.1667) / 2 = -1 here and (54.1667 - 4.1667) / 50 = 1 at the far
  // plane.
  EXPECT_NEAR((n * proj.c2 + proj.d2) / n, -1.0f, 1e-5f);
  EXPECT_NEAR((f * proj.c2 + proj.d2) / f, 1.0f, 1e-5f);

  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, -2, 2, -1, 1, 0, 10);
  C3Vector min, max;
  // An orthographic projection has no divide, so the box comes back with the limits it was built
  // from.
  GxuXformCalcFrustumBox(&view, &ortho, &min, &max);
  EXPECT_NEAR(min.x, -2.0f, 1e-5f);
  EXPECT_NEAR(max.y, 1.0f, 1e-5f);
  EXPECT_NEAR(min.z, 0.0f, 1e-5f);
  EXPECT_NEAR(max.z, 10.0f, 1e-4f);
}

TEST(Gxu, PlanesSpheresAndOutcodes) {
  C44Matrix proj;
  GxuXformCreateProjection(&proj, 1.0f, 1.0f, 1.0f, 100.0f);
  C4Plane planes[6];
  GxuXformCalcFrustumPlanes(&proj, planes);
  // The normals must have unit length, or Distance could not be compared with a sphere's radius.
  for (const C4Plane& p : planes)
    EXPECT_NEAR(p.normal.SquaredMag(), 1.0f, 1e-5f);
  EXPECT_NEAR(planes[GxuPlane_Near].Distance(C3Vector(0, 0, 1)), 0.0f, 1e-5f);
  EXPECT_NEAR(planes[GxuPlane_Far].Distance(C3Vector(0, 0, 100)), 0.0f, 1e-3f);

  const struct {
    C3Vector centre;
    float    radius;
    int      hit;
    uint32_t outcode;
  } cases[] = {
      {{0, 0, 50}, 1, 1, 0},
      {{0, 0, -5}, 1, 0, 0x2F},   // behind the eye w < 0: outside every side but the far one
      {{0, 0, 0.5f}, 1, 1, GXU_CLIP_NEAR},
      {{0, 0, 200}, 1, 0, GXU_CLIP_FAR},
      {{500, 0, 50}, 1, 0, GXU_CLIP_RIGHT},
      {{0, -500, 50}, 1, 0, GXU_CLIP_BOTTOM},
  };
  // The two functions answer different questions. The sphere at z = 0.5 reaches across the near
  // plane at z = 1 and counts as a hit, while the outcode looks at the centre alone and reports it
  // as outside.
  for (const auto& c : cases) {
    EXPECT_EQ(GxuFrustumIntersectsSphere(&c.centre, planes, c.radius), c.hit) << c.centre.x << "," << c.centre.z;
    EXPECT_EQ(GxuXformClipOutcode(&proj, &c.centre), c.outcode) << c.centre.x << "," << c.centre.z;
  }
  // On the boundary a difference of minus zero counts as outside: here x = w = -0 and y = z = +0,
  // so w + x, w - y and w - z are -0.
  C44Matrix zero(-1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -0.0f, 0, 0, -0.0f);
  C3Vector  origin;
  EXPECT_EQ(GxuXformClipOutcode(&zero, &origin), GXU_CLIP_LEFT | GXU_CLIP_TOP | GXU_CLIP_FAR);
}

TEST(Gxu, LookAt) {
  C3Vector  eye(1, 2, 3), target(1, 2, 4), up(0, 1, 0);
  C44Matrix view, flipped;
  GxuXformCreateLookAt(&eye, &target, &up, &view);
  GxuXformCreateLookAtFlipped(&eye, &target, &up, &flipped);
  // Each point lies one unit from the eye along one world axis, so each result is a single 1 or
  // -1.
  C3Vector ahead = target * view, right = C3Vector(2, 2, 3) * view, above = C3Vector(1, 3, 3) * view;
  EXPECT_NEAR(ahead.z, 1.0f, 1e-6f);
  EXPECT_NEAR(right.x, -1.0f, 1e-6f);   // looking along +z with up +y, view x is world -x
  EXPECT_NEAR(above.y, 1.0f, 1e-6f);
  // The flipped view differs in the sign of x only, so the same point moves from -1 to +1 while y
  // stays.
  EXPECT_NEAR((C3Vector(2, 2, 3) * flipped).x, 1.0f, 1e-6f);
  EXPECT_NEAR((C3Vector(1, 3, 3) * flipped).y, 1.0f, 1e-6f);
}

TEST(Gxu, RaysAgainstSpheresAndTriangles) {
  C3Vector origin(0, 0, 0), dir(0, 0, 1);
  const struct {
    C3Vector centre;
    float    radius;
    int      hit;
    // The distance runs to the point of the ray nearest the centre, not to the surface: a sphere
    // of radius 1 at z = 10 gives 10 and not 9. A sphere behind the origin is a miss.
    float    distance;
  } spheres[] = {{{0, 0, 10}, 1, 1, 10}, {{0.5f, 0, 10}, 1, 1, 10}, {{2, 0, 10}, 1, 0, INF}, {{0, 0, -10}, 1, 0, INF}};
  for (const auto& s : spheres) {
    float d = 0;
    EXPECT_EQ(GxuIntersectRaySphere(&origin, &dir, &s.centre, s.radius, &d), s.hit);
    EXPECT_EQ(d, s.distance);
  }
  C3Vector a(-1, -1, 5), b(1, -1, 5), c(0, 1, 5), back(-1, -1, -5), backB(1, -1, -5), backC(0, 1, -5);
  float    d = 0;
  EXPECT_EQ(GxuIntersectRayTriangle(&origin, &dir, &a, &b, &c, &d), 1);
  EXPECT_NEAR(d, 5.0f, 1e-6f);
  // Unlike the sphere test, the triangle test accepts a hit behind the origin, so a caller who
  // wants only what lies ahead has to check the sign.
  EXPECT_EQ(GxuIntersectRayTriangle(&origin, &dir, &back, &backB, &backC, &d), 1);
  EXPECT_NEAR(d, -5.0f, 1e-6f);   // behind the origin
  C3Vector side(1, 0, 0), e(0, 0, 5), f(0, 1, 5);
  EXPECT_EQ(GxuIntersectRayTriangle(&origin, &side, &a, &e, &f, &d), 0);   // parallel
  // d still held -5 from the call before, so a miss does overwrite the old distance.
  EXPECT_EQ(d, INF);
}

TEST(Gxu, MeshPicking) {
  C3Vector origin(0, 0, 0), dir(0, 0, 1);
  float    d = 0;
  int      tri = -1;
  // From inside the cube: the transformed test sees the face ahead, the plain one the face behind.
  ASSERT_EQ(GxuIntersectRayTransformedMesh(&origin, &dir, nullptr, 0, 8, s_cube, sizeof(C3Vector), 0, nullptr, 0,
                                           GxPrim_Triangles, 36, s_cubeIndices, &d, &tri),
            1);
  EXPECT_NEAR(d, 1.0f, 1e-6f);
  // The ray passes through the diagonal that the two triangles of the face share, so either one
  // may be reported.
  EXPECT_TRUE(tri == 2 || tri == 3);
  ASSERT_EQ(GxuIntersectRayMesh(&origin, &dir, 8, s_cube, GxPrim_Triangles, 36, s_cubeIndices, &d, &tri), 1);
  // Both faces lie on the line of the ray, and the plain test reports the one with the smaller
  // signed distance, -1.
  EXPECT_NEAR(d, -1.0f, 1e-6f);
  EXPECT_TRUE(tri == 0 || tri == 1);

  // A strip of 5 indices has triangles 0 to 2; only the last lies on the ray.
  const C3Vector strip[5] = {{5, 5, 3}, {-6, 5, 3}, {0, 1, 3}, {-1, -1, 3}, {1, -1, 3}};
  const unsigned short stripIdx[5] = {0, 1, 2, 3, 4};
  // Triangle 0 stays at y >= 1, and triangle 1 crosses y = 0 only between x = -1.8 and x = -0.5,
  // so neither contains the ray. The result is the number of the triangle, not its offset in the
  // index list.
  ASSERT_EQ(GxuIntersectRayMesh(&origin, &dir, 5, strip, GxPrim_TriangleStrip, 5, stripIdx, &d, &tri), 1);
  EXPECT_EQ(tri, 2);
  EXPECT_NEAR(d, 3.0f, 1e-6f);

  // A fan: (0, k+1, k+2); bones move the first triangle onto the ray.
  const C3Vector fan[4] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-5, 5, 0}};
  const unsigned short fanIdx[4] = {0, 1, 2, 3};
  C34Matrix mats[2];
  // d2 is the translation along z. Positions 0 to 2 use matrix 1 and move from z = 0 to z = 7,
  // while position 3 uses matrix 0 and stays.
  mats[1].d2 = 7.0f;
  const unsigned char bones[4] = {1, 1, 1, 0};
  ASSERT_EQ(GxuIntersectRayTransformedMesh(&origin, &dir, mats, 2, 4, fan, sizeof(C3Vector), 4, bones, 1,
                                           GxPrim_TriangleFan, 4, fanIdx, &d, &tri),
            1);
  EXPECT_EQ(tri, 0);
  EXPECT_NEAR(d, 7.0f, 1e-6f);
}

// An index past the positions is reported once per use and its triangle skipped.
TEST(Gxu, MeshIndexOutOfRangeIsReportedAndSkipped) {
  ReportCapture capture(0);
  C3Vector origin(0, 0, 0), dir(0, 0, 1);
  const C3Vector pos[3] = {{-1, -1, 4}, {1, -1, 4}, {0, 1, 4}};
  // Index 9 is past the three positions and spoils the first triangle. The skipped triangle still
  // counts, so the good one is reported as number 1.
  const unsigned short idx[6] = {0, 1, 9, 0, 1, 2};
  float d = 0;
  int   tri = -1;
  ASSERT_EQ(GxuIntersectRayTransformedMesh(&origin, &dir, nullptr, 0, 3, pos, sizeof(C3Vector), 0, nullptr, 0,
                                           GxPrim_Triangles, 6, idx, &d, &tri),
            1);
  EXPECT_EQ(tri, 1);
  ASSERT_EQ(GxuIntersectRayMesh(&origin, &dir, 3, pos, GxPrim_Triangles, 6, idx, &d, &tri), 1);
  EXPECT_EQ(tri, 1);
  // One bad index in each of the two calls makes two reports. The count must hold before the first
  // report is read.
  ASSERT_EQ(capture.Count(YERR_INDEX), 2u);
  EXPECT_EQ(capture.Reports()[0].text, "index (0x00000009), array size (0x00000003)");
}

TEST_F(GxDeviceTest, ProjectToScreen) {
  C3Vector in[2] = {{0, 0, 5}, {1, 1, 0}}, out[2];
  // x maps from -1..+1 onto 0..640, and y is turned over because the screen's rows run downwards:
  // (0, 0) lands in the middle and (1, 1) in the top right corner.
  GxuXformProjectToScreen(2, in, out);   // identity transforms, the 640 x 480 window
  EXPECT_FLOAT_EQ(out[0].x, 320.0f);
  EXPECT_FLOAT_EQ(out[0].y, 240.0f);
  EXPECT_FLOAT_EQ(out[1].x, 640.0f);
  EXPECT_FLOAT_EQ(out[1].y, 0.0f);
  EXPECT_FLOAT_EQ(out[1].z, 1.0f);
}

TEST_F(GxDeviceTest, FitQuadTexCoords) {
  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, 0, 640, 0, 480, -1, 1);   // world units are pixels, y up
  GxXformSetProjection(ortho);
  // The corners run top left, bottom left, bottom right, top right. y points up and v points down,
  // so the upper corners have v = 0.
  const C3Vector corners[4] = {{100, 380, 0}, {100, 316, 0}, {164, 316, 0}, {164, 380, 0}};
  const C2Vector start[4]   = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  C2Vector tc[4] = {start[0], start[1], start[2], start[3]};
  {
    // The failed assertion is collected in this scope, so the test can go on and see that the
    // coordinates were left alone.
    AssertionsReturn assertions;   // the device has not said it can snap
    GxuFitQuadTexCoords(corners, tc, 64, 64);
    EXPECT_EQ(assertions.Texts(), std::vector<std::string>{"0"});
  }
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(tc[k].x, start[k].x);
  // This is the capability that the first call found missing. tc still holds the starting values,
  // so the fit begins from them.
  Dev().m_caps.m_word2 = 1;
  GxuFitQuadTexCoords(corners, tc, 64, 64);
  // A quad that covers 64 x 64 pixels keeps its texels within a half texel of the corners.
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(tc[k].x, start[k].x, 1.0f / 64) << k;
    EXPECT_NEAR(tc[k].y, start[k].y, 1.0f / 64) << k;
  }
  // A quad of less than a pixel is left alone.
  const C3Vector dot[4] = {{10, 10, 0}, {10, 10.2f, 0}, {10.2f, 10.2f, 0}, {10.2f, 10, 0}};
  C2Vector       same[4] = {start[0], start[1], start[2], start[3]};
  GxuFitQuadTexCoords(dot, same, 64, 64);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(same[k].x, start[k].x);
}

TEST(Gxu, StretchRepeatsPixels) {
  const uint32_t src[4] = {1, 2, 3, 4};
  uint32_t       dst[16] = {};
  // Strides are in bytes: two 4-byte pixels make 8, and four make 16. Each source pixel fills a 2
  // x 2 block of the destination.
  EXPECT_EQ(GxuStretchPixels(src, 1, 2, 2, 8, dst, 1, 4, 4, 16), 4u * 32768u);
  const uint32_t expected[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(dst[i], expected[i]) << i;
  const uint16_t half[2] = {7, 8};
  uint16_t       out[1]  = {};
  // Shrinking picks a pixel instead of averaging: two pixels reduced to one give the first, 7.
  GxuStretchPixels(half, 4, 2, 1, 4, out, 4, 1, 1, 2);   // 16-bit pixels
  EXPECT_EQ(out[0], 7);
}

TEST(Gxu, SolidColourTexelSource) {
  uint32_t    stride = 0;
  const void* texels = nullptr;
  // The colour travels in the user pointer itself, which points at nothing and must not be read
  // through.
  void*       colour = reinterpret_cast<void*>((uintptr_t)0x80FF0000u);
  // The texels are read after the lock and the latch and before the unlock. The stride is a row of
  // 8 texels of 4 bytes, 32.
  GxuSolidColorTextureCallback(GxTex_Lock, 8, 8, 0, 0, colour, &stride, &texels);
  GxuSolidColorTextureCallback(GxTex_Latch, 8, 8, 0, 0, colour, &stride, &texels);
  ASSERT_NE(texels, nullptr);
  EXPECT_EQ(stride, 32u);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(static_cast<const uint32_t*>(texels)[i], 0x80FF0000u);
  GxuSolidColorTextureCallback(GxTex_Unlock, 8, 8, 0, 0, colour, &stride, &texels);
}
