// Gxu: graphics utilities over the device interface. Projection, orthographic and view
// matrices; the corners, box and planes of a view frustum and the sphere test against them;
// picking with rays against spheres, triangles and meshes; projection of points to screen
// pixels; texture coordinates that map texels onto whole pixels; a nearest-neighbour stretch;
// and the texel source of solid-colour textures.
//
// Matrices use row vectors (p' = p M, translation in row d). View space looks along +z; the
// projections map near..far onto -1..+1 and put the view-space z into w, so a point is inside
// the volume when -w <= x, y, z <= w. Argument checks are fatal parameter errors naming the
// failed expression. Main thread only (one scratch array and one colour buffer are shared).
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Plane.h"
#include "gx/CGxTex.h"

#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
struct GXUORTHOBOX {
  float             minX, maxX, minY, maxY, minZ, maxZ;
};

// ---- constants -------------------------------------------------------------------------------
// Frustum planes (normals point out; inside when a x + b y + c z + d <= 0) in this order.
enum EGxuFrustumPlane {
  GxuPlane_Right, GxuPlane_Left, GxuPlane_Top, GxuPlane_Bottom, GxuPlane_Far, GxuPlane_Near, GxuPlanes_Last
};

// Clip outcode bits.
constexpr uint32_t GXU_CLIP_RIGHT  = 0x01;   // x > w
constexpr uint32_t GXU_CLIP_LEFT   = 0x02;   // x < -w
constexpr uint32_t GXU_CLIP_TOP    = 0x04;   // y > w
constexpr uint32_t GXU_CLIP_BOTTOM = 0x08;   // y < -w
constexpr uint32_t GXU_CLIP_FAR    = 0x10;   // z > w
constexpr uint32_t GXU_CLIP_NEAR   = 0x20;   // z < -w

// ---- matrices --------------------------------------------------------------------------------
void     GxuXformCreateProjection   (NQuillan::C44Matrix* out, float fovyInRadians, float aspect, float minZ, float maxZ);
void     GxuXformCreateOrtho        (NQuillan::C44Matrix* out, float minX, float maxX, float minY, float maxY,
                                     float minZ, float maxZ);
void     GxuXformCreateOrthoBox     (const GXUORTHOBOX* box, NQuillan::C44Matrix* out);
void     GxuXformCreateLookAt       (const NQuillan::C3Vector* eye, const NQuillan::C3Vector* target,
                                     const NQuillan::C3Vector* up, NQuillan::C44Matrix* out);
// The same with the x axis negated.
void     GxuXformCreateLookAtFlipped(const NQuillan::C3Vector* eye, const NQuillan::C3Vector* target,
                                     const NQuillan::C3Vector* up, NQuillan::C44Matrix* out);

// ---- frustums --------------------------------------------------------------------------------
// Near plane first, then far; each in the order (-1,-1), (-1,+1), (+1,+1), (+1,-1) of x and y.
void     GxuXformCalcFrustumCorners (const NQuillan::C44Matrix* view, const NQuillan::C44Matrix* projection,
                                     NQuillan::C3Vector corners[8]);
void     GxuXformCalcFrustumBox     (const NQuillan::C44Matrix* view, const NQuillan::C44Matrix* projection,
                                     NQuillan::C3Vector* min, NQuillan::C3Vector* max);
// Planes of a transform into clip space (view x projection gives world-space planes).
void     GxuXformCalcFrustumPlanes  (const NQuillan::C44Matrix* clip, NQuillan::C4Plane planes[6]);
// 0 when the sphere lies wholly outside some plane.
int      GxuFrustumIntersectsSphere (const NQuillan::C3Vector* centre, const NQuillan::C4Plane planes[6], float radius);
uint32_t GxuXformClipOutcode        (const NQuillan::C44Matrix* clip, const NQuillan::C3Vector* point);

// ---- picking: the direction must be a unit vector; a miss leaves the distance at +infinity ----
int      GxuIntersectRaySphere      (const NQuillan::C3Vector* origin, const NQuillan::C3Vector* direction,
                                     const NQuillan::C3Vector* centre, float radius, float* distance);
// Both faces; the distance may be negative (behind the origin).
int      GxuIntersectRayTriangle    (const NQuillan::C3Vector* origin, const NQuillan::C3Vector* direction,
                                     const NQuillan::C3Vector* a, const NQuillan::C3Vector* b,
                                     const NQuillan::C3Vector* c, float* distance);
// The nearest hit in front of the origin. Positions step positionStride bytes, bone indices
// boneStride bytes (0: one index for all); without bone indices every vertex uses the first
// matrix, without matrices the identity. Indices outside the positions are reported and their
// triangles skipped. triangle: the number of the triangle hit.
int      GxuIntersectRayTransformedMesh(const NQuillan::C3Vector* origin, const NQuillan::C3Vector* direction,
                                     const NQuillan::C34Matrix* matrices, uint32_t matrixCount, uint32_t posCount,
                                     const NQuillan::C3Vector* positions, uint32_t positionStride, uint32_t boneCount,
                                     const unsigned char* boneIndices, uint32_t boneStride, uint32_t primType,
                                     uint32_t indexCount, const unsigned short* indices, float* distance,
                                     int* triangle);
// Packed, untransformed positions; the nearest hit along the whole line, behind the origin too.
int      GxuIntersectRayMesh        (const NQuillan::C3Vector* origin, const NQuillan::C3Vector* direction,
                                     uint32_t posCount, const NQuillan::C3Vector* positions, uint32_t primType,
                                     uint32_t indexCount, const unsigned short* indices, float* distance,
                                     int* triangle);

// ---- screen and pixels -----------------------------------------------------------------------
// x and y of each point through the view-projection and the viewport into window pixels, y down.
void     GxuXformProjectToScreen    (uint32_t count, const NQuillan::C3Vector* points, NQuillan::C3Vector* out);
// Rewrites the texture coordinates of a screen quad so that its texels land on whole pixels.
void     GxuFitQuadTexCoords        (const NQuillan::C3Vector corners[4], NQuillan::C2Vector texCoords[4],
                                     uint32_t textureWidth, uint32_t textureHeight);
// Nearest neighbour; format 1 (32-bit) moves 4 bytes a pixel, the others 2. Returns the final
// fixed-point row position.
uint32_t GxuStretchPixels           (const void* src, uint32_t srcFormat, uint32_t srcWidth, uint32_t srcHeight,
                                     uint32_t srcPitch, void* dst, uint32_t dstFormat, uint32_t dstWidth,
                                     uint32_t dstHeight, uint32_t dstPitch);
// Texel source of 8 x 8 solid textures; the user argument holds the 0xAARRGGBB colour.
void     GxuSolidColorTextureCallback(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                                     uint32_t level, void* userArg, uint32_t* texelStrideInBytes,
                                     const void** texels);
