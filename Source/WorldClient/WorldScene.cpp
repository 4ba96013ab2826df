// The world scene: frame set-up, the distance buckets, the frustum stack, culling and the horizon.
#include "WorldClient/WorldScene.h"

#include "WorldClient/Map.h"

#include "Gxu/Gxu.h"
#include "Quillan/CMath.h"
#include "Services/SysMessage.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "Model/Model.h"
#include "Ui/CSimpleCamera.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/WaterParticulates.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldHooks.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <cmath>

using namespace NQuillan;

// The lambda value-initialises the state and then sets what must not start at zero.
// WorldSceneInitialize does not touch the three distances and sizes set here, so changed values
// survive it.
WorldSceneState g_worldScene = [] {
  WorldSceneState s{};
  s.cameraLiquid = WORLD_LIQUID_NONE;
  s.unitDrawDist = 150.0f;
  s.smallCull    = 0.04f;
  s.distCull     = 500.0f;
  return s;
}();

namespace {

// The sorters link objects into these buckets and the culling moves them on to the visible or
// culled lists below. An object has a single sceneLink, so it sits in one list at a time; code
// here unlinks it before linking it elsewhere.
WorldSceneBucket  s_buckets[WORLDSCENE_BUCKETS];
WorldChunkList    s_visibleChunks;
WorldChunkList    s_occluderChunks;
WorldDoodadList   s_visibleDoodads;
WorldGroupList    s_visibleGroups;
WorldLiquidList   s_visibleLiquids[3];
WorldEntityList   s_visibleEntities;
WorldEntityList   s_culledEntities;
WorldAreaLowList  s_lowDetailAreas;

// A stack whose top is s_frustumIndex. Slot 0 holds the whole view, which WorldSceneCullAll
// rebuilds from the frame's corners, and the tests use the top slot only.
CWFrustum         s_frustums[WORLDSCENE_FRUSTUMS];
uint32_t          s_frustumIndex;
// One height per screen column, in clip-space y after the division by w: what lies wholly at or
// below it is hidden by nearer terrain. Screen x from -1 to 1 maps to columns through 64 * (x +
// 1).
float             s_horizon[WORLDSCENE_HORIZON];
WorldSceneRect    s_exteriorViews[WORLDSCENE_EXTERIOR_VIEWS];
uint32_t          s_exteriorViewCount;

// The sides of the view volume in clip space over (x, y, w): x + w, -x + w, y + w, -y + w >= 0.
C3Vector          s_clipPlanes[4];

const WorldSceneRect s_wholeView = {0.0f, 0.0f, 1.0f, 1.0f};

// Points are row vectors (see Project), so the offset belongs in the d row, and in a matrix
// product the left factor acts first.
C44Matrix Translation(const C3Vector& v) {
  C44Matrix m;
  m.d0 = v.x;
  m.d1 = v.y;
  m.d2 = v.z;
  return m;
}

// Sort plane . centre - radius.
float SortDistance(const C3Vector& centre, float radius) {
  // This is the distance of the sphere's nearest side, so it is negative for a sphere that reaches
  // behind the plane; such objects fall into bucket 0.
  return g_worldScene.sortPlane.Distance(centre) - radius;
}

// The bucket to link into, or null (with the kind's warning) beyond the last.
WorldSceneBucket* BucketFor(float distance, const char* warning) {
  uint32_t b = WorldSceneBucketOf(distance);
  if (b < WORLDSCENE_BUCKETS)
    return &s_buckets[b];
  // The sorters unlink the object before they link it, so one without a bucket is left out of this
  // frame's bucket pass.
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "%s", warning);
  return nullptr;
}

bool Culled(const C3Vector& centre, float radius, uint32_t horizonFlags) {
  return !WorldSceneFrustumTestSphere(centre, radius) || WorldSceneHorizonTestSphere(centre, horizonFlags, radius);
}

// ---- doodads: shared by the buckets and the groups seen through portals ----------------------------
bool DoodadSkipped(const CMapDoodadDef* d) { return (!d->model && !d->callback) || (d->flags & CMapBaseObj::Flag_NoScene); }

void CullDoodad(CMapDoodadDef* d) {
  if (Culled(d->sphereCenter, d->sphereRadius, WSH_SMALL | WSH_DIST)) {
    // A culled doodad with this flag still has its animation advanced. It can be tested several
    // times in a frame, once per exterior view, so lastAnimFrame limits the work to one step per
    // frame.
    if ((d->doodadFlags & CMapEntity::Flag_AnimateCulled) && d->model && d->lastAnimFrame != CWorld::frameCounter) {
      d->lastAnimFrame = CWorld::frameCounter;
      ModelAnimate(d->model);
    }
    return;
  }
  d->sceneLink.Unlink();
  s_visibleDoodads.Link(d);
  ++g_worldScene.visibleDoodads;
}

// ---- per kind, per bucket ----------------------------------------------------------------------------
void CullEntities(WorldEntityList& list) {
  // The successor is read before the body runs, because moving e to another list changes its link.
  // The other loops of this kind do the same.
  for (CMapEntity *e = list.Head(), *next; e; e = next) {
    next = list.Next(e);
    // The draw distance does not depend on the view rectangle, so a far entity goes to the culled
    // list at once. One that merely fails the frustum or horizon test stays in its bucket, where a
    // later exterior view may still accept it; WorldSceneClearBuckets collects the rest.
    if (e->distance > g_worldScene.unitDrawDist) {
      e->entityFlags &= ~CMapEntity::Flag_Visible;
      e->sceneLink.Unlink();
      s_culledEntities.Link(e);
      continue;
    }
    if (Culled(e->sphereCenter, e->sphereRadius, 0))
      continue;
    e->entityFlags |= CMapEntity::Flag_Visible;
    e->sceneLink.Unlink();
    s_visibleEntities.Link(e);
  }
}

void CullDoodads(WorldDoodadList& list) {
  for (CMapDoodadDef *d = list.Head(), *next; d; d = next) {
    next = list.Next(d);
    if (!DoodadSkipped(d))
      CullDoodad(d);
  }
}

// Sets up what a walk through a map object's groups relies on, so it has to run before each
// FindVisibleGroups call. The world transform is made relative to the camera, the camera position
// is taken into the object's own space, and WorldSceneVisitGroup is installed to receive the
// groups found.
void PublishTraversal(CMapObjDef* def) {
  GxXformSet(GxXform_World, def->mat * Translation(-g_worldScene.cameraPos));
  g_worldScene.mapObjCamera       = g_worldScene.cameraPos * def->invMat;
  g_worldScene.mapObjDefTraversed = def;
  CMapObj::SetVisibleGroupCallback(WorldSceneVisitGroup);
}

void CullMapObjDefs(WorldMapObjDefList& list, const WorldSceneRect& rect) {
  for (CMapObjDef *def = list.Head(), *next; def; def = next) {
    next = list.Next(def);
    if (!WorldSceneFrustumTestBox(def->bbox) || WorldSceneHorizonTestBox(def->bbox, WSH_SMALL))
      continue;
    def->sceneLink.Unlink();
    if (!def->mapObj)
      continue;
    PublishTraversal(def);
    // The rectangle is handed over with y before x.
    const float r[4] = {rect.minY, rect.minX, rect.maxY, rect.maxX};
    def->mapObj->FindVisibleGroupsOutside(def, def->mat, r);
  }
}

void CullLiquids(WorldLiquidList& list, uint32_t kind) {
  for (CChunkLiquid *l = list.Head(), *next; l; l = next) {
    next         = list.Next(l);
    CAaBox box   = l->GetBounds();
    if (!WorldSceneFrustumTestBox(box) || WorldSceneHorizonTestBox(box, 0))
      continue;
    l->sceneLink.Unlink();
    s_visibleLiquids[kind].Link(l);
  }
}

void CullChunks(WorldChunkList& list) {
  for (CMapChunk *c = list.Head(), *next; c; c = next) {
    next = list.Next(c);
    // All 16 hole bits are set, so no part of the chunk's surface is left to draw.
    if (c->holeMask == 0xFFFF)
      continue;
    if (!WorldSceneFrustumTestBox(c->bbox) || WorldSceneHorizonTestBox(c->bbox, 0))
      continue;
    ++g_worldScene.visibleChunks;
    c->sceneLink.Unlink();
    // Only chunks without holes may hide what lies behind them. They wait in a list of their own
    // until the whole bucket has been tested, so chunks of one bucket do not hide each other.
    if ((CWorld::renderFlags & WRF_CULLING) && c->holeMask == 0)
      s_occluderChunks.Link(c);
    else
      s_visibleChunks.Link(c);
  }
  while (CMapChunk* c = s_occluderChunks.Head()) {
    // Chunks close to the far clip add no edges: with a far clip of 500, those at about 466.67 or
    // beyond are only listed as visible.
    if (c->distance < CWorld::farClip - 33.333332f)
      c->AddOccluderEdges();
    c->sceneLink.Unlink();
    s_visibleChunks.Link(c);
  }
}

void CullLowDetail(const WorldSceneRect& rect) {
  CSimpleCamera* camera = WorldHooks().ActiveCamera();
  if (!camera)
    return;
  CWorldChunkRect area = CWorld::areaRect;
  // Grows the loaded area by three on each side and keeps it within the 64 by 64 grid: a minimum
  // of 1 gives -2 and is raised to 0, a maximum of 62 gives 65 and is cut to 63.
  int32_t minx = area.minx - 3 < 0 ? 0 : area.minx - 3, maxx = area.maxx + 3 > 63 ? 63 : area.maxx + 3;
  int32_t miny = area.miny - 3 < 0 ? 0 : area.miny - 3, maxy = area.maxy + 3 > 63 ? 63 : area.maxy + 3;
  C44Matrix projection;
  // Low-detail land lies beyond the normal view, so it gets its own projection. That one starts 33
  // units before the far clip, which overlaps the normal range, and ends 2000 units behind it.
  GxuXformCreateProjection(&projection, camera->m_fov, camera->m_aspect, CWorld::farClip - 33.0f, CWorld::farClip + 2000.0f);
  C3Vector corners[8];
  GxuXformCalcFrustumCorners(&g_worldScene.worldView, &projection, corners);
  // The pushed copy is replaced by the distant frustum, and the pop at the end gives the caller
  // its own back.
  WorldScenePushFrustum();
  WorldSceneNarrowCorners(corners, rect);
  for (int32_t x = minx; x <= maxx; ++x)
    for (int32_t y = miny; y <= maxy; ++y) {
      CMapAreaLow* a = MapLowDetailArea((uint32_t)x, (uint32_t)y);
      if (!a || a->skip || !WorldSceneFrustumTestBox(a->bbox) || WorldSceneHorizonTestBox(a->bbox, WSH_FAR))
        continue;
      // With several exterior views an area may already be listed from an earlier one; unlinking
      // first keeps it from appearing twice.
      a->sceneLink.Unlink();
      s_lowDetailAreas.Link(a);
    }
  WorldScenePopFrustum();
}

// Cuts a rectangle, given in fractions, out of a four-cornered face: first along x on the edges
// 0-3 and 1-2, then along y between them. On a unit square, x 0.25 .. 0.75 and y 0 .. 0.5 give
// (0.25, 0), (0.25, 0.5), (0.75, 0.5), (0.75, 0), so the corner order is kept.
void NarrowFace(const C3Vector* in, const WorldSceneRect& r, C3Vector* out) {
  const C3Vector &a = in[0], &b = in[1], &c = in[2], &d = in[3];
  C3Vector bottomMin = a + (d - a) * r.minX, bottomMax = a + (d - a) * r.maxX;
  C3Vector topMin = b + (c - b) * r.minX, topMax = b + (c - b) * r.maxX;
  out[0] = bottomMin + (topMin - bottomMin) * r.minY;
  out[1] = bottomMin + (topMin - bottomMin) * r.maxY;
  out[2] = bottomMax + (topMax - bottomMax) * r.maxY;
  out[3] = bottomMax + (topMax - bottomMax) * r.minY;
}

void NarrowAll(const C3Vector in[8], const WorldSceneRect& rect, C3Vector out[8]) {
  NarrowFace(in, rect, out);
  NarrowFace(in + 4, rect, out + 4);
}

// Columns lo .. hi all at or above the height: hidden; an empty range is hidden too.
bool HorizonHides(int32_t lo, int32_t hi, float height) {
  // Clamping keeps the index inside the array. A range wholly off the screen, say 130 .. 135,
  // becomes 130 .. 127, the loop does not run and the object counts as hidden.
  if (lo < 0)
    lo = 0;
  if (hi > (int32_t)WORLDSCENE_HORIZON - 1)
    hi = WORLDSCENE_HORIZON - 1;
  for (int32_t col = lo; col <= hi; ++col)
    if (s_horizon[col] < height)
      return false;
  return true;
}

// floor(64 x) without a library call; far outside the 128 columns only the side matters.
int32_t Column(float x) {
  float v = 64.0f * x;
  // Written as a negated comparison so that NaN is caught here as well; the cast below then sees
  // only values that fit an int32_t.
  if (!(v > -1e6f))
    return -1000000;
  if (v > 1e6f)
    return 1000000;
  // The cast cuts towards zero, which is one too high for negative fractions: -0.5 becomes 0, and
  // the next line corrects it to -1.
  int32_t i = (int32_t)v;
  return v < (float)i ? i - 1 : i;
}

// The x, y and w of a point (w = 1) in clip space; the horizon has no use for z.
struct ClipXYW {
  float x, y, w;
};

inline ClipXYW Project(const C3Vector& p, const C44Matrix& m) {
  return {p.x * m.a0 + p.y * m.b0 + p.z * m.c0 + m.d0, p.x * m.a1 + p.y * m.b1 + p.z * m.c1 + m.d1,
          p.x * m.a3 + p.y * m.b3 + p.z * m.c3 + m.d3};
}

}  // namespace

// ---- lists ------------------------------------------------------------------------------------------
WorldSceneBucket&  WorldSceneGetBucket(uint32_t b)       { return s_buckets[b < WORLDSCENE_BUCKETS ? b : 0]; }
WorldChunkList&    WorldSceneVisibleChunks()             { return s_visibleChunks; }
WorldChunkList&    WorldSceneOccluderChunks()            { return s_occluderChunks; }
WorldDoodadList&   WorldSceneVisibleDoodads()            { return s_visibleDoodads; }
WorldGroupList&    WorldSceneVisibleGroups()             { return s_visibleGroups; }
WorldLiquidList&   WorldSceneVisibleLiquids(uint32_t k)  { return s_visibleLiquids[k < 3 ? k : 0]; }
WorldEntityList&   WorldSceneVisibleEntities()           { return s_visibleEntities; }
WorldEntityList&   WorldSceneCulledEntities()            { return s_culledEntities; }
WorldAreaLowList&  WorldSceneLowDetailAreas()            { return s_lowDetailAreas; }
float*             WorldSceneHorizon()                   { return s_horizon; }

// ---- frame --------------------------------------------------------------------------------------------
void WorldSceneInitialize() {
  g_worldScene.viewerMapObjDef = nullptr;
  g_worldScene.playerEntity    = nullptr;
  g_worldScene.cameraLiquid    = WORLD_LIQUID_NONE;
  // With 1 / sqrt(2) for both parts each plane has length 1, so the tolerance in
  // WorldSceneClipPortal means the same distance for each side.
  const float k = 1.0f / CMath::sqrt(2.0f);
  s_clipPlanes[0] = C3Vector(k, 0.0f, k);
  s_clipPlanes[1] = C3Vector(-k, 0.0f, k);
  s_clipPlanes[2] = C3Vector(0.0f, k, k);
  s_clipPlanes[3] = C3Vector(0.0f, -k, k);
}

// Fills the state the rest of the frame reads. It has to run before the sorters, which need
// sortPlane, and before WorldSceneCullAll, which needs the corners and matrices.
void WorldScenePrepare(const C3Vector& position, const C3Vector& target) {
  WorldSceneState& s = g_worldScene;
  s.cameraPos        = position;
  s.cameraTarget     = target;
  C3Vector dir       = target - position;
  // A camera looking at its own position keeps the last direction.
  if (dir.SquaredMag() > 0.0f) {
    dir.Normalize();
    s.viewDir = dir;
  }
  // An upright plane through the camera: its normal has no z, so height does not affect the
  // sorting. The normal is not rescaled, so distances shrink as the camera tilts. Looking 60
  // degrees down leaves a horizontal length of 0.5, and a point 100 units ahead sorts at 50.
  s.sortPlane = C4Plane(C3Vector(s.viewDir.x, s.viewDir.y, 0.0f), -(s.viewDir.x * position.x + s.viewDir.y * position.y));

  MapWaterNewFrame();
  GxXformView(s.view);
  GxXformProjection(s.projection);
  GxXformViewport(&s.viewport[0], &s.viewport[1], &s.viewport[2], &s.viewport[3], &s.viewport[4], &s.viewport[5]);
  // World points are first moved so that the camera is the origin, then turned by the view matrix.
  // viewProjection adds the projection and takes world points straight to clip space.
  s.worldView      = Translation(-position) * s.view;
  s.viewProjection = s.worldView * s.projection;
  GxuXformCalcFrustumCorners(&s.worldView, &s.projection, s.corners);
  s.cornerBox    = CAaBox(s.corners, 8);
  s_frustumIndex = 0;

  // The liquid test uses the camera position lowered to the lowest of the first four frustum
  // corners. With the camera at z = 10 and such a corner at 9.8, the view counts as submerged once
  // the surface is above 9.8.
  C3Vector point = position;
  for (uint32_t i = 0; i < 4; ++i)
    if (s.corners[i].z < point.z)
      point.z = s.corners[i].z;
  uint32_t previous = s.cameraLiquid;
  float    level    = 0.0f;
  // The camera's group was found by the last WorldSceneCullAll, since that search runs only after
  // this function in a frame. Inside a group the group's own liquid is asked, in the object's
  // space, instead of the world's.
  CMapObjGroup* camGroup = s.camMapObjGroup && s.camMapObj && s.camMapObjDef
                               ? s.camMapObj->GetGroup(s.camGroupIndex, 0) : nullptr;
  if (camGroup) {
    uint32_t type = WORLD_LIQUID_NONE;
    C3Vector normal;
    s.cameraLiquid = camGroup->GetLiquidLevel(point * s.camMapObjDef->invMat, &type, &level, &normal)
                         ? type : WORLD_LIQUID_NONE;
  } else
    s.cameraLiquid = CWorld::QueryLiquid(point, &level, nullptr);
  CWaterParticulates* specks = CWorld::waterParticulates;
  // A new liquid re-scatters the specks (or switches them on once the command allows them).
  if (s.cameraLiquid != WORLD_LIQUID_NONE && specks && (CWorld::renderFlags & WRF_PARTICULATES) &&
      (s.cameraLiquid != previous || !specks->IsEnabled())) {
    // The low two bits of the liquid type select the treatment: 3 switches the specks off, 2 makes
    // them four times as large as 0 and 1 do.
    uint32_t family = s.cameraLiquid & 3;
    if (family == 3) {
      specks->Enable(false);
    } else {
      specks->Reset(s.cameraLiquid);
      specks->SetParticleSize(family == 2 ? 1.0f / 9.0f : 1.0f / 36.0f);
      specks->Enable(true);
    }
  }
  // Runs only in the frame in which the camera leaves a liquid.
  if (s.cameraLiquid == WORLD_LIQUID_NONE && previous != WORLD_LIQUID_NONE)
    CWorld::UpdateDayNight(1, nullptr);
}

// ---- sorters --------------------------------------------------------------------------------------------
uint32_t WorldSceneBucketOf(float distance) {
  // Subtracting a half before rounding to nearest acts as rounding down: a scaled distance of 2.3
  // gives 1.8 and so 2, and 2.9 gives 2.4 and also 2.
  long b = std::lrint((double)(distance * WORLDSCENE_BUCKET_SCALE) - 0.5);
  // Negative results go to bucket 0. Anything too far returns WORLDSCENE_BUCKETS, one past the
  // last index, which callers have to check before they use it, as BucketFor does.
  return b < 0 ? 0 : b > (long)WORLDSCENE_BUCKETS ? WORLDSCENE_BUCKETS : (uint32_t)b;
}

void WorldSceneSortChunk(CMapChunk* chunk, float distance) {
  YASSERTTEXT(chunk, "chunk");
  if (!chunk)
    return;
  chunk->distance = distance;
  chunk->sceneLink.Unlink();
  if (WorldSceneBucket* b = BucketFor(distance, "CHUNKDISTTOOFARTOSORT"))
    b->chunks.Link(chunk);
}

void WorldSceneSortLiquid(CChunkLiquid* liquid, uint32_t type) {
  YASSERTTEXT(liquid, "liquid");
  YASSERTTEXT(type < WORLDSCENE_LIQUID_KINDS, "type < LQ_LAST");
  if (!liquid || type >= WORLDSCENE_LIQUID_KINDS)
    return;
  liquid->sceneLink.Unlink();
  // The liquid borrows its chunk's distance, so the chunk has to be sorted first in the frame. A
  // liquid without a chunk goes to bucket 0.
  if (WorldSceneBucket* b = BucketFor(liquid->chunk ? liquid->chunk->distance : 0.0f, "CHUNKDISTTOOFARTOSORT"))
    b->liquids[type].Link(liquid);
}

void WorldSceneSortDoodad(CMapDoodadDef* doodadDef) {
  YASSERTTEXT(doodadDef, "doodadDef");
  if (!doodadDef)
    return;
  doodadDef->distance = SortDistance(doodadDef->sphereCenter, doodadDef->sphereRadius);
  doodadDef->sceneLink.Unlink();
  if (WorldSceneBucket* b = BucketFor(doodadDef->distance, "DOODADDEFTOOFARTOSORT"))
    b->doodads.Link(doodadDef);
}

void WorldSceneSortMapObjDef(CMapObjDef* mapObjDef) {
  YASSERTTEXT(mapObjDef, "mapObjDef");
  if (!mapObjDef)
    return;
  mapObjDef->distance = SortDistance(mapObjDef->sphereCenter, mapObjDef->sphereRadius);
  mapObjDef->sceneLink.Unlink();
  if (WorldSceneBucket* b = BucketFor(mapObjDef->distance, "MAPOBJDEFTOOFARTOSORT"))
    b->mapObjDefs.Link(mapObjDef);
}

void WorldSceneSortEntity(CMapEntity* entity) {
  YASSERTTEXT(entity, "entity");
  if (!entity)
    return;
  entity->distance = SortDistance(entity->sphereCenter, entity->sphereRadius);
  entity->sceneLink.Unlink();
  if (WorldSceneBucket* b = BucketFor(entity->distance, "ENTITYDISTTOOFARTOSORT"))
    b->entities.Link(entity);
}

// ---- culling ----------------------------------------------------------------------------------------------
void WorldSceneCullAll() {
  s_frustums[0].FromCorners(g_worldScene.corners);
  s_frustumIndex = 0;
  if (CWorld::renderFlags & WRF_MAPOBJS)
    WorldSceneFindCameraMapObj();
  // With the camera inside a map object, its groups are walked first, starting from the camera's
  // own. The outdoors is then culled only through the openings that walk recorded; if there are
  // none, nothing outside is taken from the buckets.
  if (CMapObjDef* viewer = g_worldScene.viewerMapObjDef) {
    WorldSceneResetHorizon();
    if (g_worldScene.camGroups.Count())
      WorldSceneTraverseFromInside(viewer, g_worldScene.camGroups);
    const float (*views)[4] = nullptr;
    uint32_t n = CMapObj::GetExteriorViews(&views);
    s_exteriorViewCount = 0;
    for (uint32_t i = 0; i < n; ++i) {
      WorldSceneRect r = {views[i][0], views[i][1], views[i][2], views[i][3]};
      if (s_exteriorViewCount < WORLDSCENE_EXTERIOR_VIEWS) {
        s_exteriorViews[s_exteriorViewCount++] = r;
        continue;
      }
      // More views than the array holds: the last one grows to cover them.
      WorldSceneRect& last = s_exteriorViews[WORLDSCENE_EXTERIOR_VIEWS - 1];
      last.minY = std::fmin(last.minY, r.minY);
      last.minX = std::fmin(last.minX, r.minX);
      last.maxY = std::fmax(last.maxY, r.maxY);
      last.maxX = std::fmax(last.maxX, r.maxX);
    }
    // The views share the buckets. What one view accepts is unlinked, so the next tests only the
    // remainder and lists nothing from the buckets twice.
    for (uint32_t i = 0; i < s_exteriorViewCount; ++i) {
      WorldSceneResetHorizon();
      WorldSceneCull(s_exteriorViews[i]);
    }
  } else {
    s_exteriorViewCount = 0;
    WorldSceneResetHorizon();
    WorldSceneCull(s_wholeView);
  }
  // Has to come after the last view, because it empties the buckets the views draw from.
  WorldSceneClearBuckets();
}

// Hands out the static array itself, so the contents change with the next WorldSceneCullAll. The
// count is 0 when the camera was not inside a map object.
uint32_t WorldSceneExteriorViews(const WorldSceneRect** views) {
  *views = s_exteriorViews;
  return s_exteriorViewCount;
}

void WorldSceneFindCameraMapObj() {
  WorldSceneState& s  = g_worldScene;
  // Cleared before the search, so each early return below leaves the state saying that the camera
  // is outdoors.
  s.viewerMapObjDef   = nullptr;
  s.camMapObjDef      = nullptr;
  s.camMapObj         = nullptr;
  s.camMapObjGroup    = nullptr;
  s.camGroupName[0]   = 0;
  s.camGroups.SetCount(0);
  // The search follows a ray straight down from the camera; the first surface it meets decides
  // where the camera is.
  C3Vector end        = s.cameraPos - C3Vector(0.0f, 0.0f, WORLDSCENE_CAMERA_RAY);
  float    terrain    = 1.0f, group = 1.0f;
  C4Plane  facet;
  bool     terrainHit = CMap::IntersectTerrain(s.cameraPos, end, &terrain, 0x100, &facet);
  CMapObjDef* placement = nullptr;
  uint16_t groups[2]    = {0xFFFF, 0xFFFF};
  bool     groupHit   = CMap::IntersectMapObjGroups(s.cameraPos, end, &group, &placement, groups);
  // Both values are fractions of the ray, so the smaller one was hit first. Terrain at 0.2 above a
  // group floor at 0.5 means the camera stands outdoors; a tie goes to the terrain too.
  if (!groupHit || !placement || (terrainHit && terrain <= group))
    return;
  YASSERTTEXT(placement->mapObj, "camMapObj");
  CMapObjDefGroup* camGroup = placement->FindGroup(groups[0]);
  YASSERTTEXT(camGroup, "camMapObjGroup");
  if (!placement->mapObj || !camGroup)
    return;
  s.camMapObjDef   = placement;
  s.camMapObj      = placement->mapObj;
  s.camMapObjGroup = camGroup;
  s.camGroupIndex  = groups[0];
  const char* groupName = placement->mapObj->GetGroupName(groups[0]);
  YStrCopy(s.camGroupName, groupName ? groupName : "", sizeof(s.camGroupName));
  // The hit lies straight below the camera and sorting ignores height, so a placement whose sphere
  // encloses the hit has a sort distance of at most 0 and sits in bucket 0. This needs the
  // placements to be sorted already. Unlinking the viewer keeps the outside pass from walking it
  // again.
  WorldMapObjDefList& bucket0 = s_buckets[0].mapObjDefs;
  for (CMapObjDef* def = bucket0.Head(); def; def = bucket0.Next(def))
    if (def == placement) {
      s.viewerMapObjDef = def;
      def->sceneLink.Unlink();
      break;
    }
  YASSERTTEXT(s.viewerMapObjDef, "viewerMapObjDef");
  *s.camGroups.New() = groups[0];
  // 0xFFFF means no second group. A repeated index is dropped, so the inside walk does not start
  // twice from the same group.
  if (groups[1] != 0xFFFF && groups[1] != groups[0])
    *s.camGroups.New() = groups[1];
}

void WorldSceneCull(const WorldSceneRect& rect) {
  WorldScenePushFrustum();
  WorldSceneNarrowFrustum(rect);
  // Runs from near to far, because the horizon works only if nearer terrain has raised it before
  // farther objects are tested.
  for (uint32_t b = 0; b < WORLDSCENE_BUCKETS; ++b) {
    WorldSceneBucket& bucket = s_buckets[b];
    CullEntities(bucket.entities);
    CullDoodads(bucket.doodads);
    CullMapObjDefs(bucket.mapObjDefs, rect);
    CullLiquids(bucket.liquids[1], 1);
    CullLiquids(bucket.liquids[0], 0);
    CullLiquids(bucket.liquids[2], 2);
    // Chunks come last in each bucket: their edges then hide only farther buckets, not the objects
    // at about the same distance.
    CullChunks(bucket.chunks);
  }
  // The low-detail pass builds its own frustum from other corners, so the narrowed one is dropped
  // first. Running it last lets it use the horizon of all the terrain above.
  WorldScenePopFrustum();
  CullLowDetail(rect);
}

void WorldSceneClearBuckets() {
  for (WorldSceneBucket& b : s_buckets) {
    b.chunks.UnlinkAll();
    b.doodads.UnlinkAll();
    b.mapObjDefs.UnlinkAll();
    for (WorldLiquidList& l : b.liquids)
      l.UnlinkAll();
    // Only entities are passed on to the culled list, with their visible flag cleared. Accepted
    // entities have already left the buckets and keep theirs.
    while (CMapEntity* e = b.entities.Head()) {
      e->entityFlags &= ~CMapEntity::Flag_Visible;
      e->sceneLink.Unlink();
      s_culledEntities.Link(e);
    }
  }
}

void WorldSceneResetHorizon() {
  // -1 is the bottom edge of the screen, so an empty horizon hides nothing that reaches above that
  // edge.
  for (float& h : s_horizon)
    h = -1.0f;
}

void WorldSceneTraverseFromInside(CMapObjDef* mapObjDef, const TYGrowableArray<uint32_t>& inGroups) {
  YASSERTTEXT(mapObjDef, "mapObjDef");
  YASSERTTEXT(inGroups.Count() != 0, "inGroups.Count() != 0");
  if (!mapObjDef || !inGroups.Count())
    return;
  YASSERTTEXT(mapObjDef->mapObj, "mapObj");
  if (!mapObjDef->mapObj)
    return;
  PublishTraversal(mapObjDef);
  mapObjDef->mapObj->FindVisibleGroupsInside(mapObjDef, inGroups);
  mapObjDef->sceneLink.Unlink();
}

// Called back for each group a walk finds, while the top of the frustum stack is the one the group
// was seen through. It lists the group once, remembers each frustum, and then picks up the group's
// doodads and entities.
void WorldSceneVisitGroup(uint32_t groupIndex, CMapObjDef* mapObjDef, uint32_t liquidFlag) {
  YASSERTTEXT(mapObjDef, "mapObjDef");
  if (!mapObjDef)
    return;
  CMapObjDefGroup* group = mapObjDef->FindGroup(groupIndex);
  YASSERTTEXT(group, "mapObjDefGroup");
  if (!group)
    return;
  // The stack slot is reused as the walk goes on, so the group needs its own copy. The allocation
  // may yield null; the group is then listed without that frustum.
  CWFrustum* copy = WorldSceneAllocFrustum();
  if (copy)
    *copy = *WorldSceneGetFrustum();
  // The group was already reached through another portal. Only the extra frustum is added; linking
  // it again or repeating its contents would be wrong.
  if (group->sceneLink.IsLinked()) {
    if (copy)
      group->frustumList.Link(copy);
    return;
  }
  s_visibleGroups.Link(group);
  group->distance   = mapObjDef->distance;
  group->liquidFlag = liquidFlag;
  YASSERTTEXT(group->frustumList.Head() == nullptr, "mapObjDefGroup->frustumList.Head() == 0");
  if (copy)
    group->frustumList.Link(copy);

  if (CWorld::renderFlags & (WRF_DOODADS | WRF_DOODADCOLLISION | WRF_DOODADBOXES))
    for (CMapBaseObjLink* l = group->doodadDefLinkList.Head(); l; l = group->doodadDefLinkList.Next(l)) {
      CMapDoodadDef* d = static_cast<CMapDoodadDef*>(l->owner);
      // A linked doodad is already in a bucket or on the visible list and is left there, which
      // matters because one doodad may belong to several groups.
      if (!d || !(d->type & CMapBaseObj::Type_DoodadDef) || DoodadSkipped(d) || d->sceneLink.IsLinked())
        continue;
      d->distance = SortDistance(d->sphereCenter, d->sphereRadius);
      CullDoodad(d);
    }
  for (CMapBaseObjLink* l = group->entityLinkList.Head(); l; l = group->entityLinkList.Next(l)) {
    CMapEntity* e = static_cast<CMapEntity*>(l->owner);
    if (!e || !(e->type & CMapBaseObj::Type_Entity) || (e->entityFlags & CMapEntity::Flag_Visible))
      continue;
    e->distance = SortDistance(e->sphereCenter, e->sphereRadius);
    // There is no horizon test here, unlike in CullEntities. An entity that fails stays where it
    // is linked, so the bucket pass can still accept it.
    if (e->distance > g_worldScene.unitDrawDist || !WorldSceneFrustumTestSphere(e->sphereCenter, e->sphereRadius))
      continue;
    e->entityFlags |= CMapEntity::Flag_Visible;
    e->sceneLink.Unlink();
    s_visibleEntities.Link(e);
  }
}

// ---- the frustum stack ---------------------------------------------------------------------------------------
void WorldScenePushFrustum() {
  YASSERTTEXT(s_frustumIndex < WORLDSCENE_FRUSTUMS - 1, "frustumIndex < 15");
  if (s_frustumIndex >= WORLDSCENE_FRUSTUMS - 1)
    return;
  // The new level begins as a copy of the old one, so narrowing it leaves the level below intact
  // and a pop has only to lower the index.
  s_frustums[s_frustumIndex + 1] = s_frustums[s_frustumIndex];
  ++s_frustumIndex;
}

void WorldScenePopFrustum() {
  YASSERTTEXT(s_frustumIndex > 0, "frustumIndex > 0");
  if (s_frustumIndex)
    --s_frustumIndex;
}

// Points at the live top slot: a push or pop makes another slot current, so keep a copy if the
// frustum must outlast that.
CWFrustum* WorldSceneGetFrustum()                      { return &s_frustums[s_frustumIndex]; }
uint32_t   WorldSceneFrustumIndex()                    { return s_frustumIndex; }
void       WorldSceneSetFrustum(const CWFrustum& f)    { s_frustums[s_frustumIndex] = f; }
void       WorldSceneTransformFrustum(const C44Matrix& m) { s_frustums[s_frustumIndex].Transform(m); }

// The fractions refer to the current frustum, not to the screen, so calls add up: narrowing x to 0
// .. 0.5 twice leaves 0 .. 0.25 of the original width.
void WorldSceneNarrowFrustum(const WorldSceneRect& rect) {
  CWFrustum& f = s_frustums[s_frustumIndex];
  C3Vector   narrowed[8];
  NarrowAll(f.corners, rect, narrowed);
  f.SetCorners(narrowed);
}

void WorldSceneNarrowCorners(const C3Vector corners[8], const WorldSceneRect& rect) {
  // The result is tried on a separate frustum first. If the rectangle has collapsed, the near
  // plane has no normal and the current frustum is kept.
  CWFrustum trial;
  C3Vector  narrowed[8];
  NarrowAll(corners, rect, narrowed);
  trial.FromCorners(narrowed);
  if (trial.planes[WFrustum_Near].normal.SquaredMag() == 0.0f)
    return;
  s_frustums[s_frustumIndex].SetCorners(narrowed);
}

bool WorldSceneFrustumTestSphere(const C3Vector& centre, float radius) {
  // A sphere that only crosses the border counts as visible; the box tests below treat that case
  // alike.
  return s_frustums[s_frustumIndex].TestSphere(centre, radius) != WFRUSTUM_OUTSIDE;
}

bool WorldSceneFrustumTestBox(const CAaBox& box) { return s_frustums[s_frustumIndex].TestBox(box) != WFRUSTUM_OUTSIDE; }

bool WorldSceneFrustumTestOrientedBox(const CAaBox& box, const C33Matrix& rotation, const C3Vector& translation) {
  return s_frustums[s_frustumIndex].TestOrientedBox(box, rotation, translation) != WFRUSTUM_OUTSIDE;
}

// ---- portals ---------------------------------------------------------------------------------------------------
void WorldSceneClipPortal(C4Vector* points, uint32_t* count) {
  // Clips the polygon in place against the four sides, one after the other, while z is only
  // interpolated. The result can have up to four more points than the input, so the caller's array
  // needs that spare room.
  uint32_t n = *count;
  if (!n)
    return;
  // Each side adds at most one point to a convex polygon: n + 4 is room enough.
  static TYGrowableArray<C4Vector> s_buffers[2];
  uint32_t room = n + 4;
  // The buffers are static and only grow, which saves an allocation per portal but rules out calls
  // from two threads at once.
  for (TYGrowableArray<C4Vector>& b : s_buffers)
    if (b.Count() < room)
      b.SetCount(room);
  C4Vector* in = s_buffers[0].Data();
  for (uint32_t i = 0; i < n; ++i)
    in[i] = points[i];
  uint32_t which = 0;
  for (const C3Vector& plane : s_clipPlanes) {
    C4Vector* src = s_buffers[which].Data();
    C4Vector* dst = s_buffers[which ^ 1].Data();
    uint32_t  out = 0;
    auto value = [&](const C4Vector& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.w; };
    // Starting with the last point makes the closing edge of the polygon the first one handled.
    const C4Vector* s = &src[n - 1];
    float vs = value(*s);
    for (uint32_t i = 0; i < n && out < room; ++i) {
      const C4Vector& e  = src[i];
      float           ve = value(e);
      bool sIn = vs > -WFRUSTUM_EPSILON, eIn = ve > -WFRUSTUM_EPSILON;
      if (sIn != eIn && out < room) {
        // The two ends lie on different sides of the tolerance, so vs and ve differ and the
        // divisor is not zero. With vs = 3 and ve = -1, t is 0.75, three quarters of the way from
        // s to e.
        float t = vs / (vs - ve);
        dst[out++] = C4Vector(s->x + (e.x - s->x) * t, s->y + (e.y - s->y) * t, s->z + (e.z - s->z) * t,
                              s->w + (e.w - s->w) * t);
      }
      if (eIn && out < room)
        dst[out++] = e;
      s  = &e;
      vs = ve;
    }
    n     = out;
    // The output becomes the next side's input. After the loop, which names the buffer written
    // last.
    which ^= 1;
    if (!n) {
      *count = 0;
      return;
    }
  }
  const C4Vector* result = s_buffers[which].Data();
  for (uint32_t i = 0; i < n; ++i)
    points[i] = result[i];
  *count = n;
}

// ---- the horizon -------------------------------------------------------------------------------------------------
void WorldSceneAddOccluder(const C3Vector* vertices, const uint16_t* indices, uint32_t count, const C3Vector& offset) {
  YASSERTTEXT(vertices, "vertices");
  YASSERTTEXT(indices, "indicies");
  if (!(CWorld::renderFlags & WRF_CULLING) || !vertices || !indices || count < 2)
    return;
  // The indices describe a connected line of edges: each point is projected once and then serves
  // as the start of the next edge.
  C4Vector prev = C4Vector(vertices[indices[0]] + offset, 1.0f) * g_worldScene.viewProjection;
  for (uint32_t i = 1; i < count; ++i) {
    C4Vector cur = C4Vector(vertices[indices[i]] + offset, 1.0f) * g_worldScene.viewProjection;
    // An edge with an end too close to the camera, or behind it, is dropped, as dividing by such a
    // w gives no usable screen position.
    if (prev.w >= WORLDSCENE_OCCLUDER_W && cur.w >= WORLDSCENE_OCCLUDER_W) {
      float   x1 = prev.x / prev.w + 1.0f, x2 = cur.x / cur.w + 1.0f;
      // The lower end stands for the whole edge, so the horizon is not set higher than the terrain
      // reaches. An edge from x = -0.5, y = 0.1 to x = 0.25, y = 0.3 raises columns 32 .. 80 to
      // 0.1, where they are lower.
      float   y  = std::fmin(prev.y / prev.w, cur.y / cur.w);
      int32_t lo = Column(x1), hi = Column(x2);
      if (lo > hi)
        std::swap(lo, hi);
      lo = lo < 0 ? 0 : lo;
      hi = hi > (int32_t)WORLDSCENE_HORIZON - 1 ? WORLDSCENE_HORIZON - 1 : hi;
      for (int32_t col = lo; col <= hi; ++col)
        if (y > s_horizon[col])
          s_horizon[col] = y;
    }
    prev = cur;
  }
}

bool WorldSceneHorizonTestSphere(const C3Vector& centre, uint32_t flags, float radius) {
  if (!(CWorld::renderFlags & WRF_CULLING) || radius < CMath::s_epsilon)
    return false;
  ClipXYW c = Project(centre, g_worldScene.viewProjection);
  // Too close to the camera for a dependable division by w, so the sphere is reported as not
  // hidden unless the caller passes WSH_FAR.
  if (c.w < WORLDSCENE_NEAR_W && !(flags & WSH_FAR))
    return false;
  ClipXYW r  = Project(C3Vector(radius, radius, 0.0f), g_worldScene.projection);
  float   ow = 1.0f / c.w;
  float   x  = c.x * ow + 1.0f, y = c.y * ow;
  float   px = r.x * ow, py = r.y * ow;
  float    top = std::fmin(y + px, 1.0f);
  // Measured to the sphere's near side: with distCull at 500, a centre at 520 with radius 30 gives
  // 490 and is kept.
  if ((flags & WSH_DIST) && c.w - radius > g_worldScene.distCull)
    return true;
  // Both projected extents have to be under the limit: 0.02 and 0.03 are hidden at 0.04, while
  // 0.02 and 0.05 are not.
  if ((flags & WSH_SMALL) && px < g_worldScene.smallCull && py < g_worldScene.smallCull)
    return true;
  return HorizonHides(Column(x - py), Column(x + py) + 1, top);
}

bool WorldSceneHorizonTestBox(const CAaBox& box, uint32_t flags) {
  if (!(CWorld::renderFlags & WRF_CULLING))
    return false;
  float minX = 1e30f, maxX = -1e30f, maxY = -1e30f, minW = 1e30f;
  for (uint32_t i = 0; i < 8; ++i) {
    // The three low bits of i choose min or max for x, y and z, so i = 5 is max x, min y, max z.
    C3Vector corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
    ClipXYW  p = Project(corner, g_worldScene.viewProjection);
    // One corner too close to the camera is enough to report the box as not hidden.
    if (p.w < WORLDSCENE_NEAR_W && !(flags & WSH_FAR))
      return false;
    minX = std::fmin(minX, p.x / p.w);
    maxX = std::fmax(maxX, p.x / p.w);
    maxY = std::fmax(maxY, p.y / p.w);
    minW = std::fmin(minW, p.w);
  }
  // What rises above the top of the screen cannot be seen, so a horizon that reaches 1 hides a
  // taller box too.
  maxY = std::fmin(maxY, 1.0f);
  if ((flags & WSH_DIST) && minW > g_worldScene.distCull)
    return true;
  // The extra column on the right is a margin. A box from x = -0.25 to 0.1 covers columns 48 .. 70
  // and is tested on 48 .. 71.
  return HorizonHides(Column(minX + 1.0f), Column(maxX + 1.0f) + 1, maxY);
}
