// Map-object visibility and drawing: portal traversal from outside or from the camera's groups,
// with one projected screen rectangle per portal and frame, and the group render paths chosen
// from the world's render flags. All geometry is in map-object space; the scene sets the
// device's world matrix for the placement before calling in.
#include "WorldClient/MapObjInt.h"

#include "Console/ConsoleClient.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "gx/CGxBuf.h"
#include "gx/GxApi.h"
#include "Quillan/C4Vector.h"
#include "Services/SysMessage.h"

#include <cmath>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Vector;
using NQuillan::CAaBox;
using NQuillan::CImVector;

// RunLitBuffers is the caller here: it names the group and range just before it locks that range's
// buffer, and passes two nulls after the unlock, so a range is set only while its buffer is
// locked.
void MapObjSetLockedBatchRange(CMapObjGroup* group, const SMOBatchRange* range);

namespace {

// ---- visibility state --------------------------------------------------------------------------
TYGrowableArray<SPortalExt>  s_portalExt;
TYGrowableArray<C4Vector>    s_projected;        // the portal projection buffer
struct ExteriorView {
  // The order matches SPortalExt::rect and Rect, y before x. The values are copied by position
  // between these, so a change of order in one must be made in all.
  float v[4];   // fractions 0 .. 1: minY, minX, maxY, maxX
};
// GetExteriorViews hands the array out as plain rows of four floats, which holds only while the
// struct has no padding or further field.
static_assert(sizeof(ExteriorView) == sizeof(float[4]));
// FollowPortal fills it while the camera's groups are walked, FindVisibleGroupsInside then walks
// the exterior groups once per entry, and GetExteriorViews lends it out until the next visibility
// pass.
TYGrowableArray<ExteriorView> s_exteriorViews;
// Counts visibility passes, not drawn frames: BeginVisibility raises it for each map object it
// starts on. Portal records are stamped with it, so records left by another object that used the
// same portal number count as stale without being cleared.
uint32_t                     s_frame;
// The deepest portal step that is still followed; starting groups are at depth 0, so a limit of 0
// shows just those.
uint32_t                     s_depthLimit = MAPOBJ_RENDER_DEPTH;
bool                         s_liquidFound;
// Lowest bit of the depth at which the first liquid group of the pass was met. Groups at depths of
// the same parity are reported with the liquid flag set, those between them with it clear.
uint32_t                     s_liquidParity;
bool                         s_collectExterior;
CMapObj::VISITGROUPPROC      s_visit;
CMapObjDef*                  s_placement;
// Takes map-object space straight to clip space; valid for the pass whose BeginVisibility built
// it.
C44Matrix                    s_portalMatrix;
C3Vector                     s_viewCorners[8];   // the whole view's, which screen rectangles cut
C44Matrix                    s_placementMat;

// ---- drawing state ------------------------------------------------------------------------------
MapObjRenderPath             s_vertexLitPath   = MapObjPath_LitBuffers;
// Both paths are worked out by MapObjSelectRenderPaths and kept, so a change of the world's render
// flags has no effect here until that function runs again.
MapObjRenderPath             s_lightmappedPath = MapObjPath_LightmapLit;
TYGrowableArray<CImVector>   s_white;
// Shared by the BSP view and the normals view. Each grows it when too small and neither shrinks
// it, so both can rely on the count they checked.
TYGrowableArray<uint16_t>    s_scratchIndices;
TYGrowableArray<C3Vector>    s_liquidPos;
TYGrowableArray<C3Vector>    s_liquidNormals;
TYGrowableArray<CImVector>   s_liquidColors;
TYGrowableArray<C2Vector>    s_liquidTex;
TYGrowableArray<uint16_t>    s_liquidIndices;
TYGrowableArray<C3Vector>    s_lineVerts;
TYGrowableArray<CImVector>   s_lineColors;
uint16_t                     s_portalIndices[MAPOBJ_PORTAL_DISPLAY_INDICES];
bool                         s_liquidWarned;

// ---- rectangles ------------------------------------------------------------------------------
struct Rect {
  float minY, minX, maxY, maxX;
};

// Device range, -1 to 1 on both axes. Rect values are in this range, while WorldSceneRect and the
// exterior views hold fractions from 0 to 1; ToDevice and ToFraction convert between them.
const Rect kFullScreen = {-1.0f, -1.0f, 1.0f, 1.0f};

// A fraction of 0.25 becomes -0.5, and 0.5 becomes the screen's centre, 0.
Rect ToDevice(const float v[4]) { return {v[0] * 2.0f - 1.0f, v[1] * 2.0f - 1.0f, v[2] * 2.0f - 1.0f, v[3] * 2.0f - 1.0f}; }

WorldSceneRect ToFraction(const Rect& r) {
  return {(r.minY + 1.0f) * 0.5f, (r.minX + 1.0f) * 0.5f, (r.maxY + 1.0f) * 0.5f, (r.maxX + 1.0f) * 0.5f};
}

// False when the two do not overlap or the overlap is thinner than 0.001 either way.
bool Intersect(const Rect& a, const Rect& b, Rect* out) {
  out->minY = std::fmax(a.minY, b.minY);
  out->minX = std::fmax(a.minX, b.minX);
  out->maxY = std::fmin(a.maxY, b.maxY);
  out->maxX = std::fmin(a.maxX, b.maxX);
  return out->maxX - out->minX >= MAPOBJ_PORTAL_MIN_EXTENT && out->maxY - out->minY >= MAPOBJ_PORTAL_MIN_EXTENT;
}

// ---- groups in view ---------------------------------------------------------------------------
bool GroupInView(const CMapObj* m, uint32_t g) {
  const SMOGroupInfo& gi = m->groupInfoList[g];
  return WorldSceneFrustumTestOrientedBox(CAaBox(gi.bboxMin, gi.bboxMax), s_placementMat.Linear(),
                                          C3Vector(s_placementMat.d0, s_placementMat.d1, s_placementMat.d2));
}

void Report(uint32_t g, uint32_t liquidFlag) {
  if (s_visit)
    s_visit(g, s_placement, liquidFlag);
}

// For groups that are drawn without portal traversal. They count as depth 0: if one of them is the
// first liquid group of the pass, it fixes the parity at 0.
void ReportDirect(CMapObj* m, uint32_t g) {
  if ((m->groupInfoList[g].flags & SMOGROUP_LIQUID) && !s_liquidFound) {
    s_liquidFound  = true;
    s_liquidParity = 0;
  }
  Report(g, s_liquidParity == 0);
}

// Grows the table on demand and gives every new record its initial value. Growth can move the
// table, which would leave references held by callers dangling; BeginVisibility therefore sizes it
// for all of the object's portals before the walk starts.
SPortalExt& PortalExt(uint32_t portal) {
  if (portal >= s_portalExt.Count()) {
    uint32_t old = s_portalExt.Count();
    s_portalExt.SetCount(portal + 1);
    for (uint32_t i = old; i <= portal; ++i)
      s_portalExt[i] = SPortalExt{};
  }
  return s_portalExt[portal];
}

// Projects one portal into its extension record.
void Project(const CMapObj* m, uint32_t portal, SPortalExt& ext) {
  // Stamped before any early return, so a hidden portal too is projected just once per pass,
  // however many paths lead to it.
  ext.flags     = 0;
  ext.projFrame = s_frame;
  const SMOPortal& p = m->portalList[portal];
  uint32_t n = p.count;
  // Clipping works in place and may lengthen the polygon, so there are four entries more than the
  // portal has vertices.
  if (s_projected.Count() < n + 4)
    s_projected.SetCount(n + 4);
  C4Vector* pts = s_projected.Data();
  for (uint32_t i = 0; i < n; ++i) {
    pts[i] = C4Vector(m->portalVertexList[p.base + i], 1.0f) * s_portalMatrix;
    // Tested before clipping, which changes the points. One vertex nearer than the near plane is
    // enough, as dividing by a small or negative w would give a meaningless rectangle.
    if (pts[i].w < CWorld::nearClip)
      ext.flags |= SPORTALEXT_NEAR;
  }
  WorldSceneClipPortal(pts, &n);
  // Nothing is left inside the view. The near flag may be set as well, which is why FollowPortal
  // looks at the hidden flag first.
  if (n == 0) {
    ext.flags |= SPORTALEXT_HIDDEN;
    return;
  }
  // The near plane crossed, or more vertices than a portal may have: cover the whole screen.
  if ((ext.flags & SPORTALEXT_NEAR) || p.count > MAPOBJ_PORTAL_VERTICES) {
    ext.rect[0] = kFullScreen.minY;
    ext.rect[1] = kFullScreen.minX;
    ext.rect[2] = kFullScreen.maxY;
    ext.rect[3] = kFullScreen.maxX;
    return;
  }
  float minX = 3.4e38f, minY = 3.4e38f, maxX = -3.4e38f, maxY = -3.4e38f;
  for (uint32_t i = 0; i < n; ++i) {
    // Keeps the division finite: a w within 0.001 of zero is replaced by 0.00001, which throws the
    // vertex far off screen. The rectangle may then reach well past -1 to 1, and Intersect cuts it
    // back to the parent's rectangle.
    float w = std::fabs(pts[i].w) < 0.001f ? 0.00001f : pts[i].w;
    float x = pts[i].x / w, y = pts[i].y / w;
    minX = std::fmin(minX, x);
    maxX = std::fmax(maxX, x);
    minY = std::fmin(minY, y);
    maxY = std::fmax(maxY, y);
  }
  ext.rect[0] = minY;
  ext.rect[1] = minX;
  ext.rect[2] = maxY;
  ext.rect[3] = maxX;
}

void Traverse(CMapObj* m, uint32_t g, uint32_t prev, const Rect& rect, uint32_t depth);

// Screen rectangles are fractions of the whole view: a frustum is cut from the whole view's
// corners, never from an entry that an outer portal has already cut.
void PushNarrowed(const WorldSceneRect& r) {
  WorldScenePushFrustum();
  WorldSceneNarrowCorners(s_viewCorners, r);
}

// One step of the walk: the portal must be projected, not hidden, seen from the right side and
// overlap the rectangle that led here. The overlap becomes the rectangle for the group behind it,
// so rectangles can only shrink with depth.
void FollowPortal(CMapObj* m, uint32_t g, const SMOPortalRef& ref, const Rect& rect, uint32_t depth) {
  if (ref.portalIndex >= m->portalCount)
    return;
  SPortalExt& ext = PortalExt(ref.portalIndex);
  if (ext.projFrame != s_frame)
    Project(m, ref.portalIndex, ext);
  if (ext.flags & SPORTALEXT_HIDDEN)
    return;
  // With the camera this close to the opening, the side of the plane it is on says little, so a
  // near portal is followed whichever side that is.
  if (!(ext.flags & SPORTALEXT_NEAR)) {
    const SMOPortal& p = m->portalList[ref.portalIndex];
    // Signed distance of the camera from the portal's plane, both in map-object space. With normal
    // (1,0,0), d = -5 and the camera at x = 3 it is -2: a reference with side 1 is dropped, while
    // one with side -1 turns it into 2 and is followed.
    float s = C3Vector::Dot(p.normal, g_worldScene.mapObjCamera) + p.d;
    if (ref.side < 0)
      s = -s;
    if (s < 0.0f)
      return;
  }
  Rect r;
  if (!Intersect({ext.rect[0], ext.rect[1], ext.rect[2], ext.rect[3]}, rect, &r))
    return;
  WorldSceneRect f = ToFraction(r);
  // Records a view to the outside once per portal and pass, with the rectangle of the first path
  // that reached it. The group index is checked here because groupInfoList is read before Traverse
  // makes its own check.
  if (s_collectExterior && ext.outsideFrame != s_frame && ref.groupIndex < m->groupCount &&
      m->IsGroupLoaded(ref.groupIndex) &&
      (m->groupInfoList[ref.groupIndex].flags & SMOGROUP_EXTERIOR)) {
    ext.outsideFrame = s_frame;
    float* v = s_exteriorViews.New()->v;
    v[0] = f.minY;
    v[1] = f.minX;
    v[2] = f.maxY;
    v[3] = f.maxX;
  }
  // The frustum must be narrowed before Traverse, since the visit callback runs inside it with
  // that frustum on the stack. Push and pop enclose the whole branch, so sibling portals start
  // again from the parent's frustum.
  PushNarrowed(f);
  Traverse(m, ref.groupIndex, g, r, depth + 1);
  WorldScenePopFrustum();
}

// Reports the group, then follows its portals depth first. Groups carry no visited mark: one seen
// through two portals is reported twice, each time with another frustum. Loops end through the
// depth limit or when the rectangle becomes too thin.
void Traverse(CMapObj* m, uint32_t g, uint32_t prev, const Rect& rect, uint32_t depth) {
  if (depth > s_depthLimit || g >= m->groupCount || !m->IsGroupLoaded(g))
    return;
  CMapObjGroup* group = m->GetGroup(g, 0);
  // Groups with this flag are reported by ReportDirect in the entry points; entering them here as
  // well would report them a second time.
  if (!group || (group->flags & SMOGROUP_ALWAYSDRAW))
    return;
  // Must come before the report, so that the first liquid group itself is reported with the flag
  // set. If it is met at depth 1, groups at depths 1 and 3 get 1 from then on, and those at 2 get
  // 0.
  if ((group->flags & SMOGROUP_LIQUID) && !s_liquidFound) {
    s_liquidFound  = true;
    s_liquidParity = depth & 1;
  }
  Report(g, (depth & 1) == s_liquidParity);
  for (uint32_t i = 0; i < group->portalCount; ++i) {
    uint32_t at = group->portalStart + i;
    // The references of a group are consecutive, so once one lies past the end of the list the
    // rest do too.
    if (at >= m->portalRefCount)
      break;
    const SMOPortalRef& ref = m->portalRefList[at];
    // 0xFFFF means no group behind the portal. Skipping the previous group stops the walk from
    // stepping straight back; a starting group passes 0xFFFFFFFF as previous, which matches no
    // valid index.
    if (ref.groupIndex == 0xFFFF || ref.groupIndex == prev)
      continue;
    FollowPortal(m, g, ref, rect, depth);
  }
}

// Must run before anything else in a pass, with the device's world matrix already set for this
// placement, because the portal matrix is read back from the device here.
void BeginVisibility(CMapObj* m, CMapObjDef* placement, const C44Matrix& mat, bool collect) {
  ++s_frame;
  s_collectExterior = collect;
  s_exteriorViews.SetCount(0);
  s_liquidFound = false;
  s_placement   = placement;
  s_placementMat = mat;
  if (s_portalExt.Count() < m->portalCount)
    PortalExt(m->portalCount - 1);
  // Copied while the scene still holds the whole view; every narrowed frustum of the pass is cut
  // from these eight corners.
  for (uint32_t i = 0; i < 8; ++i)
    s_viewCorners[i] = g_worldScene.corners[i];
  C44Matrix world, viewProj;
  GxXformGet(GxXform_World, world);
  GxXformViewProjection(viewProj);
  s_portalMatrix = world * viewProj;
}

// Starts a walk at each exterior group within the current frustum. The caller pushes the narrowed
// frustum first and passes the same area as a device rectangle, so the box test and the portal
// tests agree.
void TraverseExteriorGroups(CMapObj* m, const Rect& rect) {
  for (uint32_t g = 0; g < m->groupCount; ++g) {
    uint32_t flags = m->groupInfoList[g].flags;
    if ((flags & SMOGROUP_EXTERIOR) && !(flags & SMOGROUP_ALWAYSDRAW) && GroupInView(m, g))
      Traverse(m, g, 0xFFFFFFFFu, rect, 0);
  }
}

}  // namespace

// ---- visibility ---------------------------------------------------------------------------------
void CMapObj::SetVisibleGroupCallback(VISITGROUPPROC callback) { s_visit = callback; }

// For a camera outside the object. The rectangle comes as fractions and is used twice: as it
// stands to narrow the frustum, and in device range as the starting rectangle of each walk. No
// exterior views are collected, so the list is empty afterwards.
void CMapObj::FindVisibleGroupsOutside(CMapObjDef* placement, const C44Matrix& mat, const float rect[4]) {
  if (!IsLoaded())
    return;
  BeginVisibility(this, placement, mat, false);
  PushNarrowed({rect[0], rect[1], rect[2], rect[3]});
  Rect start = ToDevice(rect);
  for (uint32_t g = 0; g < groupCount; ++g) {
    uint32_t flags = groupInfoList[g].flags;
    if (!(flags & (SMOGROUP_ALWAYSDRAW | SMOGROUP_EXTERIOR)) || !GroupInView(this, g))
      continue;
    if (flags & SMOGROUP_ALWAYSDRAW)
      ReportDirect(this, g);
    else
      Traverse(this, g, 0xFFFFFFFFu, start, 0);
  }
  WorldScenePopFrustum();
}

// For a camera inside. It first walks from the camera's groups over the full screen and collects
// the openings to the outside, then walks the exterior groups through each opening, and last
// reports the always-drawn groups against the whole view.
void CMapObj::FindVisibleGroupsInside(CMapObjDef* placement, const TYGrowableArray<uint32_t>& groups) {
  YASSERTTEXT(groups.Count(), "inGroups.Count()");
  if (!groups.Count() || !IsLoaded() || !placement)
    return;
  BeginVisibility(this, placement, placement->mat, true);
  WorldScenePushFrustum();
  for (uint32_t i = 0; i < groups.Count(); ++i)
    Traverse(this, groups[i], 0xFFFFFFFFu, kFullScreen, 0);
  WorldScenePopFrustum();
  // Switched off before the list is read: the exterior walks below also go through FollowPortal,
  // and a new entry there would lengthen or move the array this loop is using.
  s_collectExterior = false;
  for (uint32_t i = 0; i < s_exteriorViews.Count(); ++i) {
    const float* v = s_exteriorViews[i].v;
    PushNarrowed({v[0], v[1], v[2], v[3]});
    TraverseExteriorGroups(this, ToDevice(v));
    WorldScenePopFrustum();
  }
  for (uint32_t g = 0; g < groupCount; ++g)
    if ((groupInfoList[g].flags & SMOGROUP_ALWAYSDRAW) && GroupInView(this, g))
      ReportDirect(this, g);
}

// The rows belong to this module and stay valid until the list is next changed, by a visibility
// pass or by MapObjRenderSetExteriorViews. A caller that needs them longer must copy them.
uint32_t CMapObj::GetExteriorViews(const float (**views)[4]) {
  *views = reinterpret_cast<const float(*)[4]>(s_exteriorViews.Data());
  return s_exteriorViews.Count();
}

void MapObjSetRenderDepth(bool all) {
  s_depthLimit = all ? MAPOBJ_RENDER_DEPTH : 0;
  ConsoleWrite(all ? "Rendering all visible groups (standard)" : "Rendering only current group",
               CONSOLE_COLOR_DEFAULT);
}

void MapObjRenderSetExteriorViews(const float (*views)[4], uint32_t count) {
  s_exteriorViews.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    memcpy(s_exteriorViews[i].v, views[i], sizeof(float[4]));
}

uint32_t MapObjRenderDepth() { return s_depthLimit; }

// The record may stem from an earlier pass or another map object; its projFrame tells which pass
// last projected it. Null means that no record has been made for that portal number.
const SPortalExt* MapObjPortalExt(uint32_t portal) {
  return portal < s_portalExt.Count() ? &s_portalExt[portal] : nullptr;
}

// ---- render paths -------------------------------------------------------------------------------
void MapObjSelectRenderPaths() {
  uint32_t f = CWorld::renderFlags;
  bool     tex = f & WRF_MAPOBJTEXTURES, lit = f & WRF_MAPOBJLIGHTING, vl = f & WRF_MAPOBJVERTEXLIGHT;
  if (f & WRF_MAPOBJBSP) {
    s_vertexLitPath = s_lightmappedPath = MapObjPath_Bsp;
  } else if (tex) {
    s_vertexLitPath   = MapObjPath_LitBuffers;
    s_lightmappedPath = !lit ? MapObjPath_TexturedUnlit : vl ? MapObjPath_VertexColorLit : MapObjPath_LightmapLit;
  } else {
    s_vertexLitPath   = MapObjPath_Untextured;
    s_lightmappedPath = lit && !vl ? MapObjPath_LightmapOnly : MapObjPath_Untextured;
  }
}

MapObjRenderPath MapObjGetRenderPath(bool vertexLit) { return vertexLit ? s_vertexLitPath : s_lightmappedPath; }

namespace {

// Returns at least n opaque white colours. The array only grows and nothing writes to it
// elsewhere, so filling the added part is enough. The pointer may become stale at the next call
// with a larger n.
const CImVector* White(uint32_t n) {
  if (s_white.Count() < n) {
    uint32_t old = s_white.Count();
    s_white.SetCount(n);
    for (uint32_t i = old; i < n; ++i)
      s_white[i] = CImVector(0xFFFFFFFFu);
  }
  return s_white.Data();
}

CGxTex* GxTexOf(HTEXTURE texture) { return texture ? TextureGetGxTex(texture, 0, nullptr) : nullptr; }

// True only for the object that the camera is in, and while the day-night state asks for its fog;
// other objects keep the fog already set.
bool InteriorFog(const CMapObj* m) {
  const DayNightInfo* info = DayNightGetInfo();
  return info->inMapObjFog && g_worldScene.camMapObj == m;
}

// Changes device states without saving them, so it has to be called between GxRsPush and GxRsPop.
void SetInteriorFog(const CMapObj* m) {
  if (!InteriorFog(m))
    return;
  const DayNightInfo* info = DayNightGetInfo();
  GxRsSet(GxRs_FogStart, info->finalFog.start);
  GxRsSet(GxRs_FogEnd, info->finalFog.end);
  GxRsSet(GxRs_FogColor, info->finalFog.color);
}

// Stage 0 takes the material's first texture with its wrap bits.
void SetMaterialTexture(CMapObj* m, const SMOMaterial& mt) {
  CGxTex* tex = GxTexOf(m->GetTexture(mt.tex1Slot));
  if (tex)
    GxTexSetFlags(tex, CGxTexFlags(GxTex_Linear, !(mt.flags & 0x40), !(mt.flags & 0x80), 0, 0, 0, 0));
  // Set even when the texture is missing: null replaces the texture of the batch before.
  GxRsSet(GxRs_Texture0, static_cast<void*>(tex));
}

void SetMaterialStates(CMapObj* m, const SMOMaterial& mt) {
  // The material bits turn things off, hence the negation: 0x02 disables fog and 0x04 disables
  // culling. A blend mode outside the known range falls back to 0.
  GxRsSet(GxRs_Fog, (int32_t)!(mt.flags & 0x02));
  GxRsSet(GxRs_Culling, (int32_t)!(mt.flags & 0x04));
  GxRsSet(GxRs_BlendingMode, (int32_t)(mt.blendMode < GxBlends_Last ? mt.blendMode : 0));
  SetMaterialTexture(m, mt);
}

const SMOMaterial* BatchMaterial(CMapObj* m, const SMOBatch& b) { return m->GetMaterial(b.material); }

// The batch's frame mark: cleared on pass 0, set once drawn. True when the batch should draw.
bool TakeBatch(SMOBatch& b, uint32_t pass) {
  if (pass == 0)
    b.flags &= 0x0F;
  if (b.flags & 0xF0)
    return false;
  CAaBox box(C3Vector(b.bboxMin[0], b.bboxMin[1], b.bboxMin[2]), C3Vector(b.bboxMax[0], b.bboxMax[1], b.bboxMax[2]));
  if (!WorldSceneFrustumTestBox(box))
    return false;
  b.flags |= 0x10;
  return true;
}

// Ranges come from file data. The sums are taken in 32 bits so that a large start plus a count
// cannot wrap round and pass the test; an empty range is refused as well.
bool RangeValid(const CMapObjGroup* g, const SMOBatchRange& r) {
  return r.batchCount && (uint32_t)r.firstBatch + r.batchCount <= g->batchCount &&
         (uint32_t)r.firstVertex + r.vertexCount <= g->vertexCount;
}

void DrawBatchIndices(const CMapObjGroup* g, const SMOBatch& b) {
  if ((uint32_t)b.startIndex + b.count > g->indexCount || !b.count)
    return;
  GxPrimIndexDraw(GxPrim_Triangles, b.count, g->indexList + b.startIndex);
}

// The global light's colours while a window material is drawn.
struct WindowLight {
  CGxLight saved;
  bool     active = false;
  void Begin(const SMOMaterial& mt) {
    if (!(mt.flags & 0x20))
      return;
    const DayNightInfo* info = DayNightGetInfo();
    GxLightGet(0, &saved);
    CGxLight l   = saved;
    l.m_dirColor = info->windowDiffuse;
    l.m_ambColor = info->windowAmbient;
    GxLightSet(0, &l, C3Vector(0.0f));
    active = true;
  }
  void End() {
    if (active)
      GxLightSet(0, &saved, C3Vector(0.0f));
    active = false;
  }
};

enum Streams : uint32_t { S_Normal = 1, S_Color = 2, S_Tex = 4, S_LightmapTex = 8, S_White = 16, S_LightmapAsTex0 = 32 };

// The group's arrays go from their start, so the MOIN values index them as they stand.
void LockStreams(const CMapObjGroup* g, const SMOBatchRange& r, uint32_t streams) {
  // Counts from vertex 0, not from the range's first vertex: for firstVertex 100 and vertexCount
  // 50, 150 vertices are locked, and an index of 120 means vertex 120 of the group.
  uint32_t         n      = (uint32_t)r.firstVertex + r.vertexCount;
  const C3Vector*  normal = (streams & S_Normal) && n <= g->normalCount ? g->normalList : nullptr;
  const CImVector* color  = nullptr;
  // An array that is missing or too short for n is not passed on. Colours then fall back to white,
  // while normals and texture coordinates become null.
  if ((streams & S_Color) && g->colorVertexList && n <= g->colorVertexCount)
    color = g->colorVertexList;
  else if (streams & (S_White | S_Color))
    color = White(n);
  const C2Vector* tex = (streams & S_Tex) && n <= g->texCoordCount ? g->texCoordList : nullptr;
  const C2Vector* lm  = n <= g->lightmapVertexCount ? g->lightmapVertexList : nullptr;
  if (streams & S_LightmapAsTex0)
    tex = lm;
  GxPrimLockVertexPtrs(n, g->vertexList, 12, normal, 12, color, 4, nullptr, 0, tex, 8,
                       (streams & S_LightmapTex) ? lm : nullptr, 8);
}

// One row describes one run of RunPath: which ranges it walks, which arrays it locks and which
// states it sets per batch. Lightmapped and vertex-lit ranges need different rows, so some render
// paths run two of them.
struct PathSpec {
  bool     vertexLit;   // which ranges
  uint32_t streams;
  int32_t  lighting;    // state 14; -1 not set
  bool     material;    // material states and stage 0
  bool     lightmap1;   // stage 1 the batch's lightmap
  bool     lightmap0;   // stage 0 the batch's lightmap
  bool     windows;     // flag-0x20 window light
  bool     fog;         // interior fog
};

constexpr PathSpec kLightmapPass   = {false, S_Tex | S_LightmapTex, 0, true, true, false, false, true};
constexpr PathSpec kLitPass        = {true, S_Normal | S_Tex, 1, true, false, false, true, false};
constexpr PathSpec kColorPass      = {false, S_Color | S_Tex, 0, true, false, false, false, true};
constexpr PathSpec kLitColorPass   = {true, S_Normal | S_Color | S_Tex, 1, true, false, false, true, false};
// The device has no position-and-texture format: a white colour goes with it.
constexpr PathSpec kTexturedUnlit  = {false, S_White | S_Tex, 0, true, false, false, false, true};
constexpr PathSpec kLightmapOnly   = {false, S_White | S_LightmapAsTex0, 0, false, false, true, false, true};

void RunPath(CMapObj* m, CMapObjGroup* g, const PathSpec& how, uint32_t pass) {
  GxRsPush();
  if (how.fog)
    SetInteriorFog(m);
  if (how.lighting >= 0)
    GxRsSet(GxRs_Lighting, how.lighting);
  // Vertex-lit ranges have no lightmap; stage 1 is emptied so that one left from an earlier draw
  // does not affect them.
  if (how.vertexLit)
    GxRsSet(GxRs_Texture1, (void*)nullptr);
  const SMOBatchRange* ranges = how.vertexLit ? g->vlRanges : g->lmRanges;
  for (uint32_t r = 0; r < 4; ++r) {
    if (!RangeValid(g, ranges[r]))
      continue;
    LockStreams(g, ranges[r], how.streams);
    for (uint32_t i = 0; i < ranges[r].batchCount; ++i) {
      SMOBatch& b = g->batchList[ranges[r].firstBatch + i];
      // Asked before any state is set, so batches that are out of view or already drawn cost no
      // state changes.
      if (!TakeBatch(b, pass))
        continue;
      const SMOMaterial* mt = BatchMaterial(m, b);
      if (how.material && mt)
        SetMaterialStates(m, *mt);
      if (how.lightmap1)
        GxRsSet(GxRs_Texture1, static_cast<void*>(GxTexOf(g->GetLightmap(b.lightmap))));
      if (how.lightmap0)
        GxRsSet(GxRs_Texture0, static_cast<void*>(GxTexOf(g->GetLightmap(b.lightmap))));
      WindowLight window;
      if (how.windows && mt)
        window.Begin(*mt);
      DrawBatchIndices(g, b);
      // Restores the light before the next batch, whose material may not be a window.
      window.End();
    }
    GxPrimUnlockVertexPtrs();
  }
  GxRsPop();
}

void RunLitBuffers(CMapObj* m, CMapObjGroup* g, uint32_t pass) {
  GxRsPush();
  GxVertexShaderSelect(0);
  for (uint32_t r = 0; r < 4; ++r) {
    if (!RangeValid(g, g->vlRanges[r]) || !g->vlBufs[r])
      continue;
    // Set before the lock and cleared after the unlock; the order must stay, as the range applies
    // to the buffer being locked.
    MapObjSetLockedBatchRange(g, &g->vlRanges[r]);
    GxBufLock(g->vlBufs[r]);
    for (uint32_t i = 0; i < g->vlRanges[r].batchCount; ++i) {
      SMOBatch& b = g->batchList[g->vlRanges[r].firstBatch + i];
      if (!TakeBatch(b, pass) || (uint32_t)b.startIndex >= g->indexCount)
        continue;
      if (const SMOMaterial* mt = BatchMaterial(m, b)) {
        SetMaterialStates(m, *mt);
        // Lighting is chosen per material here, unlike in RunPath where the whole run shares one
        // setting. Flag 0x01 switches it off.
        GxRsSet(GxRs_Lighting, (int32_t)!(mt->flags & 0x01));
        // Materials without flag 0x10 set an emissive colour of 0, so that of the batch before
        // does not carry over.
        CImVector emissive((mt->flags & 0x10) ? mt->frameEmissive : 0u);
        GxRsSet(GxRs_MatEmissive, emissive);
      }
      CGxBatch batch = {GxPrim_Triangles, b.count, g->indexList[b.startIndex], b.minIndex, b.maxIndex};
      GxBufRenderBatches(&batch, 1);
    }
    GxBufUnlock();
    MapObjSetLockedBatchRange(nullptr, nullptr);
  }
  GxRsPop();
}

void RunUntextured(CMapObj* m, CMapObjGroup* g, bool vertexLit, uint32_t pass) {
  (void)m;
  // Only lightmapped groups change a render state here, so only they push; the pop at the end
  // tests the same condition and must stay paired with it.
  if (!vertexLit) {
    GxRsPush();
    GxRsSet(GxRs_MatDiffuse, CImVector(0x80A020A0u));
  }
  GxVertexShaderSelect(0);
  const SMOBatchRange* ranges = vertexLit ? g->vlRanges : g->lmRanges;
  for (uint32_t r = 0; r < 4; ++r) {
    if (!RangeValid(g, ranges[r]))
      continue;
    LockStreams(g, ranges[r], S_White);
    for (uint32_t i = 0; i < ranges[r].batchCount; ++i) {
      SMOBatch& b = g->batchList[ranges[r].firstBatch + i];
      if (TakeBatch(b, pass))
        DrawBatchIndices(g, b);
    }
    GxPrimUnlockVertexPtrs();
  }
  if (!vertexLit)
    GxRsPop();
}

// Draws the pending indices once more than the chunk limit has gathered, and at the end.
void FlushBsp(uint32_t* pending, bool force) {
  if (*pending == 0 || (!force && *pending <= MAPOBJ_BSP_CHUNK))
    return;
  GxPrimIndexDraw(GxPrim_Triangles, *pending, s_scratchIndices.Data());
  *pending = 0;
}

void RunBspView(CMapObjGroup* g, uint32_t pass) {
  // Triangles are drawn here without batches or frustum tests, so one pass covers the whole group
  // and further frustums would only draw it again.
  if (pass != 0 || !g->vertexCount || !g->polyCount)
    return;
  if (s_scratchIndices.Count() < MAPOBJ_BSP_SCRATCH)
    s_scratchIndices.SetCount(MAPOBJ_BSP_SCRATCH);
  GxRsPush();
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  GxPrimLockVertexPtrs(g->vertexCount, g->vertexList, 12, g->normalList, 12, nullptr, 0, nullptr, 0, nullptr, 0,
                       nullptr, 0);
  struct Kind {
    uint32_t color;
    bool (*take)(uint8_t);
    int32_t blend;
  };
  // Each kind is a separate run over all triangles, in this order. A triangle with both skip flags
  // is drawn in the second colour and then blended over with the third; one that no test accepts
  // is not drawn.
  static const Kind kinds[] = {
      {0xFF00FF00u, [](uint8_t f) { return (f & 0x20) && !(f & SMOPOLY_SKIP04); }, GxBlend_Opaque},
      {0xFF8080FFu, [](uint8_t f) { return (f & SMOPOLY_SKIP04) != 0; }, GxBlend_Opaque},
      {0x80FF0000u, [](uint8_t f) { return (f & SMOPOLY_SKIP08) != 0; }, GxBlend_Alpha},
  };
  // The smaller of the two counts, so neither list is read past its end: 10 polygons but 27
  // indices give 9 triangles.
  uint32_t tris = g->polyCount < g->indexCount / 3 ? g->polyCount : g->indexCount / 3;
  for (const Kind& k : kinds) {
    GxRsSet(GxRs_BlendingMode, k.blend);
    GxRsSet(GxRs_MatDiffuse, CImVector(k.color));
    uint32_t pending = 0;
    for (uint32_t t = 0; t < tris; ++t) {
      if (!k.take(g->polyList[t].flags))
        continue;
      for (uint32_t j = 0; j < 3; ++j)
        s_scratchIndices[pending++] = g->indexList[t * 3 + j];
      FlushBsp(&pending, false);
    }
    FlushBsp(&pending, true);
  }
  GxPrimUnlockVertexPtrs();
  GxRsPop();
}

void RunPathFor(CMapObj* m, CMapObjGroup* g, uint32_t pass) {
  bool             vertexLit = g->flags & (SMOGROUP_EXTERIOR | SMOGROUP_EXTLIT);
  MapObjRenderPath path      = vertexLit ? s_vertexLitPath : s_lightmappedPath;
  switch (path) {
  case MapObjPath_LitBuffers:     RunLitBuffers(m, g, pass); break;
  // A group's lightmapped and vertex-lit batches are in separate ranges, so two runs are needed.
  // Both get the same pass number, as each clears and tests the marks of the batches in its own
  // ranges.
  case MapObjPath_LightmapLit:    RunPath(m, g, kLightmapPass, pass); RunPath(m, g, kLitPass, pass); break;
  case MapObjPath_VertexColorLit: RunPath(m, g, kColorPass, pass); RunPath(m, g, kLitColorPass, pass); break;
  case MapObjPath_TexturedUnlit:  RunPath(m, g, kTexturedUnlit, pass); break;
  case MapObjPath_LightmapOnly:   RunPath(m, g, kLightmapOnly, pass); break;
  case MapObjPath_Untextured:     RunUntextured(m, g, vertexLit, pass); break;
  case MapObjPath_Bsp:            RunBspView(g, pass); break;
  }
}

}  // namespace

// ---- liquid ------------------------------------------------------------------------------------
// Only the first tile row decides: its first tile that holds liquid.
uint32_t MapObjLiquidType(const CMapObjGroup* group) {
  if (!group->liquidTileList || !group->liquidTiles[1])
    return SMOLIQUID_NONE;
  for (uint32_t c = 0; c < group->liquidTiles[0]; ++c)
    if ((group->liquidTileList[c] & 0x0F) != SMOLIQUID_NONE)
      return group->liquidTileList[c] & 0x0F;
  return SMOLIQUID_NONE;
}

// Joins all drawable tiles into one triangle strip. Two tiles side by side in row 0, with three
// vertices per row, give 0 0 3 1 4 2 5 5. The doubled first and last indices make triangles
// without area, which link separate runs invisibly. Returns 0 if no tile is drawable.
uint32_t MapObjBuildLiquidStrip(const CMapObjGroup* g, uint32_t liquidFlag, TYGrowableArray<uint16_t>& out) {
  out.SetCount(0);
  uint32_t cols = g->liquidTiles[0], rows = g->liquidTiles[1], vcols = g->liquidVerts[0];
  for (uint32_t r = 0; r < rows; ++r) {
    bool     inRun = false;
    uint16_t last  = 0;
    // Goes one column past the end; that extra step is never drawable and so closes a run that
    // reaches the edge of the row.
    for (uint32_t c = 0; c <= cols; ++c) {
      uint8_t t        = c < cols ? g->liquidTileList[r * cols + c] : SMOLIQUID_NONE;
      // A tile with bit 0x80 is drawn only if liquidFlag is set; the low four bits hold its liquid
      // type.
      bool    drawable = c < cols && (t & 0x0F) != SMOLIQUID_NONE && (!(t & 0x80) || liquidFlag);
      if (drawable) {
        if (!inRun) {
          uint16_t start = (uint16_t)(r * vcols + c);
          *out.New() = start;
          *out.New() = start;
          *out.New() = (uint16_t)((r + 1) * vcols + c);
          inRun = true;
        }
        *out.New() = (uint16_t)(r * vcols + c + 1);
        *out.New() = last = (uint16_t)((r + 1) * vcols + c + 1);
      } else if (inRun) {
        *out.New() = last;
        inRun = false;
      }
    }
  }
  return out.Count();
}

namespace {

void DrawLiquid(CMapObj* m, CMapObjGroup* g, uint32_t liquidFlag) {
  if (!g->liquidTileList || !g->liquidVertexList)
    return;
  uint32_t type = MapObjLiquidType(g);
  if (type == SMOLIQUID_NONE) {
    // File data, not a program fault: one warning, and the liquid is left out.
    if (!s_liquidWarned)
      SysMessagePrintf(2, 0x2, "liquid != LIQUID_NONE: %s group %u", m->fileName, g->index);
    s_liquidWarned = true;
    return;
  }
  uint32_t nVerts = g->liquidVerts[0] * g->liquidVerts[1];
  YASSERTTEXT(nVerts < SMOLIQUID_MAXVERTS, "nVerts < Gx_MaxVertices");
  // Strip indices have 16 bits and the vertex arrays are sized from this count, so an empty or too
  // large grid is dropped even where the assertion does not stop the program.
  if (!nVerts || nVerts >= SMOLIQUID_MAXVERTS)
    return;
  // Types in neither set, such as 1 and 5, are not drawn.
  bool water = type == 0 || type == 4 || type == 8;
  bool magma = type == 2 || type == 3 || type == 6 || type == 7;
  if (!water && !magma)
    return;
  HTEXTURE frame = MapWaterGetLiquidTexture(type);
  CGxTex*  tex   = frame ? TextureGetGxTex(frame, 0, nullptr) : nullptr;
  if (!tex)
    return;
  // Built before any device state is touched, so a grid without drawable tiles can simply return.
  if (!MapObjBuildLiquidStrip(g, liquidFlag, s_liquidIndices))
    return;
  bool vertexLit = g->flags & (SMOGROUP_EXTERIOR | SMOGROUP_EXTLIT);
  s_liquidPos.SetCount(nVerts);
  s_liquidColors.SetCount(nVerts);
  s_liquidTex.SetCount(nVerts);
  s_liquidNormals.SetCount(nVerts);
  const SMOMaterial* mt   = m->GetMaterial(g->liquidMaterialId);
  // Magma is plain white. Water takes the day-night liquid colour in vertex-lit groups and the
  // material's own colour in others, or white if there is no material.
  CImVector         color = magma ? CImVector(0xFFFFFFFFu)
                           : vertexLit ? DayNightGetInfo()->liquidLightColor
                                       : CImVector(mt ? mt->liquidColor : 0xFFFFFFFFu);
  for (uint32_t r = 0, i = 0; r < g->liquidVerts[1]; ++r)
    for (uint32_t c = 0; c < g->liquidVerts[0]; ++c, ++i) {
      // In each vertex record the first four bytes are two 16-bit texture coordinates, used for
      // magma, and the next four the height. They are copied out because the byte array promises
      // no alignment.
      const uint8_t* v = g->liquidVertexList + i * SMOLIQUID_VERTEX;
      float          h;
      memcpy(&h, v + 4, 4);
      s_liquidPos[i]     = C3Vector(g->liquidCorner.x - (float)r * SMOLIQUID_TILESIZE,
                                    g->liquidCorner.y + (float)c * SMOLIQUID_TILESIZE, h);
      s_liquidNormals[i] = C3Vector(0.0f, 0.0f, 1.0f);
      s_liquidColors[i]  = color;
      if (magma) {
        int16_t st[2];
        memcpy(st, v, 4);
        // Stored in steps of 1/256, so 128 means 0.5. Water ignores the stored values and advances
        // by one whole unit per tile instead.
        s_liquidTex[i] = C2Vector((float)st[0] / 256.0f, (float)st[1] / 256.0f);
      } else {
        s_liquidTex[i] = C2Vector((float)c, (float)r);
      }
    }
  GxRsPush();
  GxRsSet(GxRs_Culling, 0);
  GxRsSet(GxRs_Texture0, static_cast<void*>(tex));
  bool scroll = type == 6 || type == 7;
  if (water) {
    GxRsSet(GxRs_ColorOp0, 3);
    if (!vertexLit) {
      GxRsSet(GxRs_Lighting, 0);
      GxRsSet(GxRs_Fog, 1);
      SetInteriorFog(m);
    }
  } else {
    GxRsSet(GxRs_Lighting, 0);
  }
  if (scroll) {
    C44Matrix t;
    // Runs from 0 to just under 1 over every ten units of world time, then starts again: a time of
    // 12.5 gives 0.25. The remainder is taken in double precision before narrowing to float, so
    // the motion stays smooth when the time is large.
    t.d1 = (float)(std::fmod((double)CWorld::worldTime, 10.0) * 0.1);
    GxXformPush(GxXform_Tex0, t);
    GxRsSet(GxRs_TexTransform0, (int32_t)GxTS_Transform);
  }
  // Normals go along only for water in vertex-lit groups, the one case where lighting is not
  // switched off above.
  GxPrimLockVertexPtrs(nVerts, s_liquidPos.Data(), 12, vertexLit && water ? s_liquidNormals.Data() : nullptr, 12,
                       s_liquidColors.Data(), 4, nullptr, 0, s_liquidTex.Data(), 8, nullptr, 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, s_liquidIndices.Count(), s_liquidIndices.Data());
  GxPrimUnlockVertexPtrs();
  if (scroll)
    GxXformPop(GxXform_Tex0);
  GxRsPop();
}

// ---- debug views ---------------------------------------------------------------------------------
void DrawNormals(CMapObjGroup* g) {
  if (!g->normalList || !g->vertexCount)
    return;
  uint32_t n = g->vertexCount < g->normalCount ? g->vertexCount : g->normalCount;
  GxRsPush();
  GxRsSet(GxRs_Lighting, 0);
  // Drawn in blocks, each with its own vertices and with indices that begin at 0 again, which
  // keeps them within 16 bits.
  for (uint32_t start = 0; start < n; start += MAPOBJ_NORMAL_LINES) {
    uint32_t lines = n - start < MAPOBJ_NORMAL_LINES ? n - start : MAPOBJ_NORMAL_LINES;
    s_lineVerts.SetCount(lines * 2);
    s_lineColors.SetCount(lines * 2);
    for (uint32_t i = 0; i < lines; ++i) {
      const C3Vector& v = g->vertexList[start + i];
      s_lineVerts[i * 2]     = v;
      s_lineVerts[i * 2 + 1] = v + g->normalList[start + i] * 0.75f;
      s_lineColors[i * 2] = s_lineColors[i * 2 + 1] = CImVector(0xFFFFFF00u);
    }
    if (s_scratchIndices.Count() < lines * 2)
      s_scratchIndices.SetCount(lines * 2);
    for (uint32_t i = 0; i < lines * 2; ++i)
      s_scratchIndices[i] = (uint16_t)i;
    GxPrimLockVertexPtrs(lines * 2, s_lineVerts.Data(), 12, nullptr, 0, s_lineColors.Data(), 4, nullptr, 0, nullptr,
                         0, nullptr, 0);
    GxPrimIndexDraw(GxPrim_Lines, lines * 2, s_scratchIndices.Data());
    GxPrimUnlockVertexPtrs();
  }
  GxRsPop();
}

// Draws and empties the shared index array, which has a fixed size. It needs the portal vertices
// locked, so DrawPortals calls it for the last time before unlocking.
void FlushPortals(uint32_t* n) {
  if (!*n)
    return;
  GxPrimIndexDraw(GxPrim_Triangles, *n, s_portalIndices);
  *n = 0;
}

void DrawPortals(CMapObj* m, CMapObjGroup* g) {
  if (!g->portalCount || !m->portalVertexCount)
    return;
  GxRsPush();
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_Lighting, 0);
  // Without the depth test the portals show through walls, and without depth writes they do not
  // hide what is drawn later.
  GxRsSet(GxRs_DepthTest, 0);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_Culling, 0);
  GxVertexShaderSelect(0);
  uint32_t n = m->portalVertexCount < SMOLIQUID_MAXVERTS ? m->portalVertexCount : SMOLIQUID_MAXVERTS;
  s_lineColors.SetCount(n);
  for (uint32_t i = 0; i < n; ++i)
    s_lineColors[i] = CImVector(0x60FF00FFu);
  GxPrimLockVertexPtrs(n, m->portalVertexList, 12, nullptr, 0, s_lineColors.Data(), 4, nullptr, 0, nullptr, 0,
                       nullptr, 0);
  uint32_t pending = 0;
  for (uint32_t i = 0; i < g->portalCount; ++i) {
    uint32_t at = g->portalStart + i;
    if (at >= m->portalRefCount || m->portalRefList[at].portalIndex >= m->portalCount)
      continue;
    const SMOPortal& p = m->portalList[m->portalRefList[at].portalIndex];
    // Skips portals that cannot form a triangle and those reaching past the vertices that were
    // locked, since n may be less than the object's full count.
    if (p.count < 3 || (uint32_t)p.base + p.count > n)
      continue;
    // All triangles share the last vertex. A portal with base 10 and 4 vertices gives 10 11 13 and
    // 11 12 13.
    uint16_t last = (uint16_t)(p.base + p.count - 1);
    for (uint32_t k = 0; k + 3 <= p.count; ++k) {
      // Past the array's room: draw what has gathered and go on.
      if (pending + 3 > MAPOBJ_PORTAL_DISPLAY_INDICES)
        FlushPortals(&pending);
      s_portalIndices[pending++] = (uint16_t)(p.base + k);
      s_portalIndices[pending++] = (uint16_t)(p.base + k + 1);
      s_portalIndices[pending++] = last;
    }
  }
  FlushPortals(&pending);
  GxPrimUnlockVertexPtrs();
  GxRsPop();
}

}  // namespace

// ---- drawing a group ----------------------------------------------------------------------------
void CMapObj::RenderGroup(uint32_t groupIndex, uint32_t liquidFlag, const C44Matrix& invMat, CWFrustumList& frustums) {
  CMapObjGroup* g = GetGroup(groupIndex, 0);
  if (!g)
    return;
  // Must come before the passes, which ask the group for its lightmap textures.
  g->LoadLightmaps();
  uint32_t pass = 0;
  for (CWFrustum* f = frustums.Head(); f; f = frustums.Next(f)) {
    WorldSceneSetFrustum(*f);
    // Batch boxes are in map-object space, so each frustum is brought there with the inverse
    // placement matrix before TakeBatch tests against it.
    WorldSceneTransformFrustum(invMat);
    // The first frustum must be pass 0, which clears the marks of the last drawing; later ones add
    // just the batches not yet drawn.
    RunPathFor(this, g, pass++);
  }
  if (g->flags & SMOGROUP_LIQUID)
    DrawLiquid(this, g, liquidFlag);
  if (CWorld::renderFlags & WRF_MAPOBJNORMALS)
    DrawNormals(g);
  if (CWorld::renderFlags & WRF_PORTALDISPLAY)
    DrawPortals(this, g);
}

void MapObjRenderResetStatics() {
  // Has to be emptied together with setting the frame counter back to 0, or old records could
  // carry a stamp that a new pass reaches again and be taken as current.
  s_portalExt.SetCount(0);
  s_exteriorViews.SetCount(0);
  s_frame           = 0;
  s_depthLimit      = MAPOBJ_RENDER_DEPTH;
  s_liquidFound     = false;
  s_liquidParity    = 0;
  s_collectExterior = false;
  s_visit           = nullptr;
  s_placement       = nullptr;
  s_liquidWarned    = false;
  // Reads the world's render flags, so these should hold their intended values before the reset.
  MapObjSelectRenderPaths();
}
