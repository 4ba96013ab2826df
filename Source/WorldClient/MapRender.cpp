/*
 * Draws the far terrain, the collision debug triangles and the sky, all as immediate device calls
 * on the main thread. The low-detail areas share one device buffer: RenderLowDetailArea names the
 * owner in the buffer's fill argument, and MapLowDetailFill reads it back to write that area's
 * vertices and indices. Debug triangles gather in two file-level arrays that DebugDraw draws but
 * does not empty, so DebugClear has to be called between collections. The sky routines share
 * BeginSky, which pushes the render states, and each of them must pop once before it returns.
 * Sprites and glares go through the same camera-facing quad, and their visibility is a separate
 * question answered by one segment test.
 */
#include "WorldClient/MapRender.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "Gxu/Gxu.h"
#include "Model/Model.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CFacet.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"
#include "gx/CGxBuf.h"
#include "stpl.h"
#include "YErr.h"

#include <cmath>
#include <cstddef>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CFacet;
using NQuillan::CImVector;

namespace {

// Outer points lie one cell apart and inner points half a cell in from them. 17 outer points span
// 16 cells, about 533.33 units, and the inner points are numbered after the 289 outer ones.
constexpr float    LOWDETAIL_CELL  = 33.333332f;
constexpr float    LOWDETAIL_HALF  = 16.666666f;
constexpr uint32_t LOWDETAIL_OUTER = 17 * 17;
constexpr float    SKY_NEAR_STEP   = 0.5f;

// Filled together by DebugAddTriangle and emptied together by DebugClear: index k refers to vertex
// k, so neither may be changed without the other.
TYGrowableArray<CGxVertexPC> s_debugVertices;
TYGrowableArray<uint16_t>    s_debugIndices;

C44Matrix Translation(const C3Vector& v) {
  // Relies on a new matrix being the identity, since just the translation row is written. Points
  // multiply from the left, which is why the offset sits in the d row.
  C44Matrix m;
  m.d0 = v.x, m.d1 = v.y, m.d2 = v.z;
  return m;
}

// The render states every sky routine starts from.
void BeginSky(bool fog) {
  // Leaves one render-state push open. The caller must reach a GxRsPop on each path after this
  // call, so its early returns belong before it.
  GxRsPush();
  GxRsSet(GxRs_Lighting, 0);
  // With fog true the fog state in force is kept, and the caller then sets its own fog range and
  // colour.
  if (!fog)
    GxRsSet(GxRs_Fog, 0);
  GxRsSet(GxRs_DepthTest, 0);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_Culling, 0);
  GxVertexShaderSelect(0);
}

// A quad of the given side around a world position that faces the camera: its first axis runs
// from the camera to the point. Corners in strip order.
void FacingQuad(const C3Vector& position, float size, C3Vector out[4]) {
  C3Vector forward = position - CWorld::GetCameraPosition();
  // A point exactly at the camera has no direction and could not be normalized, so the quad then
  // faces along +x.
  if (forward.SquaredMag() <= 0.0f)
    forward = C3Vector(1.0f, 0.0f, 0.0f);
  forward.Normalize();
  C3Vector up(0.0f, 0.0f, 1.0f);
  C3Vector right = C3Vector::Cross(forward, up);
  // Looking straight up or down makes the cross product with the z axis vanish. A fixed +y side
  // axis keeps the quad from collapsing to a line.
  if (right.SquaredMag() < 1e-12f)
    right = C3Vector(0.0f, 1.0f, 0.0f);
  right.Normalize();
  up = C3Vector::Cross(right, forward);
  // Example: a point straight ahead on +x with size 2 gives h = 1, right = (0, -1, 0) and up = (0,
  // 0, 1), so the first corner is the point plus (0, 1, 1) and the last the point plus (0, -1,
  // -1).
  float h = size * 0.5f;
  out[0]  = position - right * h + up * h;
  out[1]  = position - right * h - up * h;
  out[2]  = position + right * h + up * h;
  out[3]  = position + right * h - up * h;
}

// Listed in FacingQuad's corner order: upper and lower corner of one side, then of the other.
// Changing either order alone would twist the picture.
const C2Vector s_quadTexCoords[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
const uint16_t s_quadStrip[4]     = {0, 1, 2, 3};

// Sets blending and texture states without a push of its own, so it must run between BeginSky and
// GxRsPop.
void DrawFacingQuad(const C3Vector& position, float size, CImVector color, CGxTex* texture, int32_t blend) {
  C3Vector  corners[4];
  CImVector colors[4] = {color, color, color, color};
  FacingQuad(position, size, corners);
  // The corners are world positions. Subtracting the camera here puts them in the camera-centred
  // space in which this file draws.
  GxXformPush(GxXform_World, Translation(-CWorld::GetCameraPosition()));
  GxRsSet(GxRs_BlendingMode, blend);
  GxRsSet(GxRs_Texture0, (void*)texture);
  GxRsSet(GxRs_ColorOp0, 1);
  GxPrimLockVertexPtrs(4, corners, sizeof(C3Vector), nullptr, 0, colors, sizeof(CImVector), nullptr, 0,
                       s_quadTexCoords, sizeof(C2Vector), nullptr, 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, 4, s_quadStrip);
  GxPrimUnlockVertexPtrs();
  GxXformPop(GxXform_World);
}

// Tests the direction to the position rather than the stretch up to it: with a far clip of 500 the
// segment runs from 0.5 to 500 units from the camera, however near or far the position is. A
// position at the camera counts as clear, as it gives no direction.
bool SegmentIsClear(const C3Vector& position) {
  const C3Vector& camera = CWorld::GetCameraPosition();
  C3Vector        d      = position - camera;
  if (d.SquaredMag() <= 1e-12f)
    return true;
  d.Normalize();
  float    far   = DayNightGetInfo()->farClip;
  C3Vector start = camera + d * SKY_NEAR_STEP;
  C3Vector end   = camera + d * far;
  C3Vector hit;
  float    dist  = 1.0f;
  return !CWorld::Intersect(start, end, &hit, &dist, MAP_SKY_SEGMENT_FLAGS);
}

// The lock's destination for one part: the given memory, or scratch memory handed back.
void* Destination(uint32_t action, uint32_t bytes, void* given) {
  // Write means the lock already points at memory to fill. Supply means the filler provides the
  // memory and must store its address in the lock afterwards. Other actions give null, on which
  // the filler stops.
  if (action == GxBufAction_Write)
    return given;
  if (action == GxBufAction_Supply)
    return GxScratchVertexBuffer(bytes);
  return nullptr;
}

}  // namespace

// ---- low detail ------------------------------------------------------------------------------------------
void MapLowDetailFill(CGxBufLockRecord* lock, CGxBuf* buf) {
  const CMapAreaLow* area = buf ? (const CMapAreaLow*)buf->m_fillArg : nullptr;
  YASSERTTEXT(area, "areaLow");
  const DayNightInfo* dnInfo = DayNightGetInfo();
  YASSERTTEXT(dnInfo, "dnInfo");
  if (!area || !dnInfo)
    return;
  if (lock->m_vertexAction) {
    auto* vtxBase = (uint8_t*)Destination(lock->m_vertexAction, MAP_LOWDETAIL_VERTICES * sizeof(CGxVertexPC),
                                          lock->m_vertexPtrs[GxVM_Position]);
    YASSERTTEXT(vtxBase, "vtxBase");
    if (!vtxBase)
      return;
    // Only a Write lock may bring its own layout; supplied memory is packed CGxVertexPC. The
    // colours step by the position stride too, so both streams must be interleaved in the same
    // records.
    uint32_t stride = lock->m_vertexAction == GxBufAction_Write && lock->m_vertexStrides[GxVM_Position]
                          ? lock->m_vertexStrides[GxVM_Position] : (uint32_t)sizeof(CGxVertexPC);
    uint8_t* colors = lock->m_vertexAction == GxBufAction_Write && lock->m_vertexPtrs[GxVM_Color]
                          ? (uint8_t*)lock->m_vertexPtrs[GxVM_Color] : vtxBase + offsetof(CGxVertexPC, c);
    CImVector color = dnInfo->fog.color;
    for (uint32_t i = 0; i < MAP_LOWDETAIL_VERTICES; ++i) {
      // The 17 x 17 outer points come first, then the 16 x 16 cell centres, and area->heights
      // follows the same order. Example: i = 18 is outer row 1, column 1, one cell below the
      // origin in x and y; i = 306 gives k = 17, inner row 1, column 1, 16.67 + 33.33 = 50 units
      // below it.
      bool     outer = i < LOWDETAIL_OUTER;
      uint32_t k     = outer ? i : i - LOWDETAIL_OUTER;
      uint32_t side  = outer ? 17 : 16;
      float    shift = outer ? 0.0f : LOWDETAIL_HALF;
      float    row = (float)(k / side), column = (float)(k % side);
      *(C3Vector*)(vtxBase + i * stride) = C3Vector(area->origin.x - shift - row * LOWDETAIL_CELL,
                                                    area->origin.y - shift - column * LOWDETAIL_CELL, area->heights[i]);
      *(CImVector*)(colors + i * stride) = color;
    }
    // Scratch memory is unknown to the lock until its addresses and strides are stored here. A
    // Write lock already holds them.
    if (lock->m_vertexAction == GxBufAction_Supply) {
      lock->m_vertexPtrs[GxVM_Position]    = vtxBase;
      lock->m_vertexPtrs[GxVM_Color]       = vtxBase + offsetof(CGxVertexPC, c);
      lock->m_vertexStrides[GxVM_Position] = lock->m_vertexStrides[GxVM_Color] = sizeof(CGxVertexPC);
    }
  }
  if (lock->m_indexAction) {
    uint16_t* indices = lock->m_indexAction == GxBufAction_Write ? lock->m_indexPtr
                        : lock->m_indexAction == GxBufAction_Supply
                            ? GxScratchIndexBuffer(MAP_LOWDETAIL_INDICES * sizeof(uint16_t)) : nullptr;
    if (!indices)
      return;
    uint16_t* out = indices;
    for (uint32_t row = 0; row < 16; ++row)
      for (uint32_t column = 0; column < 16; ++column) {
        // d is the cell's first outer corner and b its centre; four triangles fan around b, each
        // starting with it and turning the same way. Example: row 1, column 2 gives d = 19 and b =
        // 289 + 18 = 307, with the corners 19, 20, 36 and 37.
        auto d = (uint16_t)(row * 17 + column), b = (uint16_t)(LOWDETAIL_OUTER + row * 16 + column);
        const uint16_t cell[12] = {b, (uint16_t)(d + 1),  d,  b, (uint16_t)(d + 18), (uint16_t)(d + 1),
                                   b, (uint16_t)(d + 17), (uint16_t)(d + 18), b, d, (uint16_t)(d + 17)};
        for (uint16_t v : cell)
          *out++ = v;
      }
    lock->m_indexPtr = indices;
  }
}

void CMap::RenderLowDetailArea(CMapAreaLow* area) {
  YASSERTTEXT(area, "areaLow");
  if (!area || !gxBufDynLowDetail)
    return;
  // No world transform is set here: the one in force at the call applies to the area's vertices.
  // Depth testing is left as it was, unlike in the sky routines.
  GxRsPush();
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_Culling, 0);
  GxVertexShaderSelect(0);
  // The areas share one buffer: a new owner refills it.
  if (gxBufDynLowDetail->m_fillArg != area) {
    // The owner must be stored before the lock, because the fill callback finds its area through
    // m_fillArg. Drawing the same area again keeps the contents.
    gxBufDynLowDetail->m_fillArg = area;
    gxBufDynLowDetail->SetDirty(GxBufStatus_Refill, GxBufStatus_Refill);
  }
  GxBufLock(gxBufDynLowDetail);
  GxBufRender(CGxBatch{GxPrim_Triangles, MAP_LOWDETAIL_INDICES, 0, 0xFFFFFFFFu, 0xFFFFFFFFu});
  GxBufUnlock();
  GxRsPop();
}

// ---- collision debug geometry ------------------------------------------------------------------------------
void CMap::DebugAddTriangle(const CFacet& facet, const C44Matrix* matrix, CImVector color) {
  uint32_t base = s_debugVertices.Count();
  // Triangles beyond the limit are dropped without notice. 65535 vertices make exactly 21845
  // triangles, and the highest index, 65534, still fits 16 bits.
  if (base + 3 > MAP_DEBUG_MAX_VERTICES)
    return;
  s_debugVertices.SetCount(base + 3);
  for (uint32_t i = 0; i < 3; ++i) {
    CGxVertexPC& v = s_debugVertices[base + i];
    // A facet in an object's own space needs that object's matrix to reach world space; null means
    // its vertices are used as they are.
    v.p            = matrix ? facet.vertex[i] * *matrix : facet.vertex[i];
    v.c            = color;
  }
  uint32_t first = s_debugIndices.Count();
  s_debugIndices.SetCount(first + 3);
  for (uint32_t i = 0; i < 3; ++i)
    s_debugIndices[first + i] = (uint16_t)(base + i);
}

void CMap::DebugDraw() {
  uint32_t count = s_debugVertices.Count();
  if (!count)
    return;
  GxRsPush();
  GxRsSet(GxRs_PolygonOffset, 1.0f);
  GxXformPush(GxXform_World, Translation(-CWorld::GetCameraPosition()));
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_Lighting, 0);
  // Without the depth test the triangles show through whatever stands in front of them.
  GxRsSet(GxRs_DepthTest, 0);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_Culling, 0);
  GxVertexShaderSelect(0);
  const CGxVertexPC* v = s_debugVertices.Data();
  GxPrimLockVertexPtrs(count, &v->p, sizeof(CGxVertexPC), nullptr, 0, &v->c, sizeof(CGxVertexPC), nullptr, 0,
                       nullptr, 0, nullptr, 0);
  GxPrimIndexDraw(GxPrim_Triangles, s_debugIndices.Count(), s_debugIndices.Data());
  GxPrimUnlockVertexPtrs();
  GxXformPop(GxXform_World);
  GxRsPop();
}

void CMap::DebugClear() {
  s_debugVertices.SetCount(0);
  s_debugIndices.SetCount(0);
}

uint32_t CMap::DebugVertexCount() { return s_debugVertices.Count(); }
// The pointer should be treated as good only until the next DebugAddTriangle, which may grow the
// array and move it.
const CGxVertexPC* CMap::DebugVertices() { return s_debugVertices.Data(); }

// ---- sky ------------------------------------------------------------------------------------------------------
void CMap::RenderSkySprite(const SkySprite* sprite) {
  const SkyState* sky = SkyGet();
  // Both visible flags have to be set. Whether something hides the sprite is not tested here: the
  // caller asks SkySpriteIsVisible for that.
  if (!sprite || !sky || !sky->show || !sprite->visible[0] || !sprite->visible[1])
    return;
  BeginSky(false);
  CGxTex* texture = sprite->texture ? TextureGetGxTex(sprite->texture, 1, nullptr) : nullptr;
  DrawFacingQuad(sprite->position, sprite->size, sprite->color, texture, GxBlend_Add);
  GxRsPop();
}

bool CMap::SkySpriteIsVisible(const SkySprite* sprite) {
  const SkyState* sky = SkyGet();
  // The same gates as in RenderSkySprite, so a sprite that would not be drawn never costs a
  // segment test.
  if (!sprite || !sky || !sky->show || !sprite->visible[0] || !sprite->visible[1])
    return false;
  return SegmentIsClear(sprite->position);
}

// The glare's polygon is one quad of its size, in its colour at its alpha.
void CMap::RenderSkyPolygon(const SkyGlare* glare) {
  if (!glare || !glare->enabled || glare->size <= 0.0f || !glare->alpha)
    return;
  BeginSky(false);
  CImVector color = glare->color;
  // The glare's separate alpha replaces the one in its colour, so fading leaves the colour
  // untouched.
  color.a         = glare->alpha;
  CGxTex* texture = glare->texture ? TextureGetGxTex(glare->texture, 1, nullptr) : nullptr;
  DrawFacingQuad(glare->position, glare->size, color, texture, GxBlend_Alpha);
  GxRsPop();
}

void CMap::RenderCloudMesh(const SkyCloudMesh* mesh) {
  // The vertex limit also guards the fixed array of white colours below, which is handed to the
  // device with this count.
  if (!mesh || !mesh->vertexCount || !mesh->indexCount || mesh->vertexCount > SKY_CLOUD_MESH_VERTICES ||
      mesh->indexCount > SKY_CLOUD_MESH_INDICES)
    return;
  BeginSky(true);
  GxRsSet(GxRs_FogStart, mesh->fogStart);
  GxRsSet(GxRs_FogEnd, mesh->fogEnd);
  GxRsSet(GxRs_FogDensity, 0.0f);
  GxRsSet(GxRs_FogColor, mesh->fogColor);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_Texture0, (void*)mesh->texture);
  GxRsSet(GxRs_ColorOp0, 1);
  // The texture's alpha is the cloud's density: the vertices are opaque white.
  static CImVector white[SKY_CLOUD_MESH_VERTICES];
  // Filled once, on the first mesh drawn: static memory starts at zero, so a zero alpha in the
  // first entry means not yet filled.
  if (white[0].a == 0)
    for (CImVector& c : white)
      c = CImVector(0xFFFFFFFFu);
  // An identity world matrix without the camera offset: the mesh positions are taken as relative
  // to the camera, so the clouds travel with it.
  GxXformPush(GxXform_World, C44Matrix());
  GxPrimLockVertexPtrs(mesh->vertexCount, mesh->positions, sizeof(C3Vector), nullptr, 0, white, sizeof(CImVector),
                       nullptr, 0,
                       (const C2Vector*)mesh->texCoords, sizeof(mesh->texCoords[0]), nullptr, 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, mesh->indexCount, mesh->indices);
  GxPrimUnlockVertexPtrs();
  GxXformPop(GxXform_World);
  GxRsPop();
}

void CMap::RenderSkyDome(const SkyDome* dome) {
  if (!dome || !dome->vertexCount || !dome->indexCount || dome->vertexCount > SKY_DOME_CAPACITY ||
      dome->indexCount > SKY_DOME_INDICES)
    return;
  BeginSky(false);
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  // Squeezing the depth range to 1 .. 1 puts the whole dome at the far end, whatever its scaled
  // size.
  GxXformSetViewport(minX, maxX, minY, maxY, 1.0f, 1.0f);
  C44Matrix scale;
  // The dome's positions are scaled to half the far clip: a far clip of 600 stretches a unit dome
  // to a radius of 300.
  float     s = DayNightGetInfo()->farClip * 0.5f;
  scale.a0 = scale.b1 = scale.c2 = s;
  GxXformPush(GxXform_World, scale);
  C44Matrix view;
  GxXformView(view);
  // Only the tilt is taken from the camera, through view.c2; the target has fixed x and y, so the
  // dome does not turn with the heading. c2 = 0 looks along (1, 0, 0), c2 = 1 along about (0.71,
  // 0, 0.71).
  C3Vector eye(0.0f), target(1.0f, 0.0f, view.c2), up(0.0f, 0.0f, 1.0f);
  target.Normalize();
  C44Matrix lookAt;
  GxuXformCreateLookAt(&eye, &target, &up, &lookAt);
  GxXformSetView(lookAt);
  GxPrimLockVertexPtrs(dome->vertexCount, dome->positions, sizeof(C3Vector), nullptr, 0, dome->colors,
                       sizeof(CImVector), nullptr, 0, nullptr, 0, nullptr, 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, dome->indexCount, dome->indices);
  GxPrimUnlockVertexPtrs();
  // The view and the viewport were overwritten rather than pushed, so they are put back by hand;
  // otherwise whatever is drawn next would use the dome's.
  GxXformSetView(view);
  GxXformPop(GxXform_World);
  GxXformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
  GxRsPop();
}

void CMap::RenderSkyModel(const SkyStars* stars) {
  // Alphas of 0 and 1 count as invisible and skip the draw.
  if (!stars || !stars->model || stars->alpha < 2)
    return;
  BeginSky(false);
  HMODEL model = (HMODEL)stars->model;
  // Identity placement at the origin, which is the camera's place in this space, keeps the stars
  // around the viewer.
  ModelSetWorldTransform(model, C34Matrix(), 1.0f, C3Vector(0.0f), C3Vector(0.0f));
  ModelSetAlpha(model, stars->alpha, 1);
  ModelDraw(model, nullptr, 0);
  GxRsPop();
}

bool MapGlareIsVisible(const C3Vector& position) { return SegmentIsClear(position); }

