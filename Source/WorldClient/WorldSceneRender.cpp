// The sorted render passes of the world scene: depth split and texture bias, sky, culling, then
// low-detail terrain, chunks, map objects, the three liquids, doodads, entities and the terrain's
// debug lines. Everything is drawn camera-relative: position - camera under the camera's view.
#include "WorldClient/WorldScene.h"

#include "Gxu/Gxu.h"
#include "Quillan/C34Matrix.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Sky.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/MapWater.h"
#include "Model/Model.h"
#include "WorldClient/Shadow.h"
#include "Ui/CSimpleCamera.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldHooks.h"
#include "gx/GxApi.h"
#include "YErr.h"

using namespace NQuillan;

namespace {

// Indexed by the kind given to RenderWater, so only 0 and 1 may get there; WorldSceneRenderLiquids
// sends 2 to RenderMagma and ignores anything higher.
constexpr float s_liquidScale[2] = {0.14f, 0.11f};   // texture coordinates per unit of kinds 0 and 1

// Writes only the d row and relies on the default-constructed matrix being identity elsewhere.
// Translation sits in the last row, so in a product the left factor applies first.
C44Matrix Translation(const C3Vector& v) {
  C44Matrix m;
  m.d0 = v.x;
  m.d1 = v.y;
  m.d2 = v.z;
  return m;
}

const C3Vector& Camera() { return g_worldScene.cameraPos; }

void SetWorld(const C44Matrix& m) { GxXformSet(GxXform_World, m); }

// Draws distant terrain with its own projection into the depth slice from splitZ to 1. The later
// passes write nearer depths, so they cover it wherever they overlap.
void RenderLowDetail(float minZ, float splitZ) {
  WorldAreaLowList& list   = WorldSceneLowDetailAreas();
  CSimpleCamera*    camera = WorldHooks().ActiveCamera();
  if (!camera) {
    // Without a camera there is no projection to build, but the list must still be emptied.
    list.UnlinkAll();
    return;
  }
  C44Matrix saved, projection;
  GxXformProjection(saved);
  // The near plane sits 33 units before the regular far clip so the two ranges overlap. With a far
  // clip of 777, this covers 744 to 2777.
  GxuXformCreateProjection(&projection, camera->m_fov, camera->m_aspect, camera->m_farClip - 33.0f, camera->m_farClip + 2000.0f);
  GxXformSetProjection(projection);
  float minX, maxX, minY, maxY, z0, z1;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &z0, &z1);
  GxXformSetViewport(minX, maxX, minY, maxY, splitZ, 1.0f);
  GxXformPush(GxXform_World, Translation(-Camera()));
  while (CMapAreaLow* area = list.Head()) {
    area->sceneLink.Unlink();
    if (CWorld::renderFlags & WRF_LOWDETAIL)
      CMap::RenderLowDetailArea(area);
  }
  GxXformPop(GxXform_World);
  // Puts the depth range back to the near part chosen by WorldSceneRender; the passes that follow
  // depend on it.
  GxXformSetViewport(minX, maxX, minY, maxY, minZ, splitZ);
  GxXformSetProjection(saved);
}

// Unlike the other passes, this one leaves near chunks linked. WorldSceneRenderDetailDoodads draws
// from the same list afterwards and empties it.
void RenderChunks() {
  WorldChunkList& list = WorldSceneVisibleChunks();
  for (CMapChunk *c = list.Head(), *next; c; c = next) {
    // The successor is read first because the chunk may be unlinked below.
    next = list.Next(c);
    if (CWorld::renderFlags & WRF_CHUNKS) {
      SetWorld(Translation(c->origin - Camera()));
      MapSetupObjectLights(c);
      c->Render();
    }
    // Does not depend on WRF_CHUNKS: with terrain switched off, near chunks still get their detail
    // doodads and stay in the list.
    if ((CWorld::renderFlags & WRF_DETAILDOODADS) && c->distance < WORLD_DETAIL_DOODAD_DIST) {
      if (!c->detailDoodadInst)
        c->CreateDetailDoodads();
      continue;
    }
    c->sceneLink.Unlink();
  }
}

// The push and pop bracket the pass, so changes to the current frustum while groups are drawn do
// not outlive it.
void RenderMapObjGroups() {
  WorldScenePushFrustum();
  WorldGroupList& list = WorldSceneVisibleGroups();
  while (CMapObjDefGroup* group = list.Head()) {
    group->sceneLink.Unlink();
    if (CWorld::renderFlags & WRF_MAPOBJS) {
      // The placement that owns the group is found through its first parent link; it supplies the
      // transform and the map object that does the drawing.
      CMapBaseObjLink* parentLink = group->parentLinkList.Head();
      YASSERTTEXT(parentLink, "parentLink");
      CMapObjDef* def = parentLink ? static_cast<CMapObjDef*>(parentLink->parent) : nullptr;
      YASSERTTEXT(def, "mapObjDef");
      if (def) {
        // Object space to world first, then world to camera-relative.
        SetWorld(def->mat * Translation(-Camera()));
        group->SetupLights();
        YASSERTTEXT(def->mapObj, "mapObj");
        if (def->mapObj)
          def->mapObj->RenderGroup(group->groupIndex, group->liquidFlag, def->invMat, group->frustumList);
      }
    }
    // Runs even when the group was not drawn, so its frustums are given back every frame. The loop
    // ends only because releasing a frustum takes it off this list.
    while (CWFrustum* f = group->frustumList.Head())
      WorldSceneReleaseFrustum(f);
  }
  WorldScenePopFrustum();
}

void DrawLiquids(WorldLiquidList& list, uint32_t kind) {
  while (CChunkLiquid* liquid = list.Head()) {
    // Unlinking comes before the skip below; otherwise a skipped liquid would stay at the head and
    // the loop would never end.
    liquid->sceneLink.Unlink();
    if (!(CWorld::renderFlags & WRF_WATER) || !liquid->chunk)
      continue;
    SetWorld(Translation(liquid->chunk->origin - Camera()));
    MapSetupObjectLights(liquid->chunk);
    liquid->Render(kind);
  }
}

// Kinds 0 and 1: textured from world positions through texture transform 1.
void RenderWater(uint32_t kind) {
  WorldLiquidList& list = WorldSceneVisibleLiquids(kind);
  if (!list.Head())
    return;
  GxRsPush();
  GxRsSet(GxRs_Culling, (int32_t)0);
  // Stage 0 tints by depth through the family's gradient (texture coordinate (0.5, ramp)); the
  // liquid's animated frame goes to stage 1 on world-space coordinates.
  GxRsSet(GxRs_Texture0, (void*)MapWaterGradient(kind == 1 ? 0 : 1));
  GxRsSet(GxRs_TexGen1, (int32_t)GxTexGen_ViewLinear);
  GxRsSet(GxRs_TexTransform1, (int32_t)GxTS_Transform);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  GxXformPush(GxXform_Tex1);
  float s = s_liquidScale[kind];
  GxXformScale(GxXform_Tex1, C3Vector(s, s, s));
  // Vertices are camera-relative, so adding the camera back ties the pattern to the world instead
  // of letting it slide with the viewer. At 0.14 per unit a texture repeats about every 7.1 units,
  // at 0.11 about every 9.1.
  GxXformTranslate(GxXform_Tex1, Camera());
  if (CGxPixelShader* shader = MapWaterSpecularShader()) {
    GxRsSet(GxRs_PixelShader, (void*)shader);
    GxRsSet(GxRs_MatSpecular, CImVector(0xFFFFFFFFu));
    GxRsSet(GxRs_MatSpecularExp, 6.0f);
  } else {
    // Without a specular shader, stage 1 is simply added to the tint of stage 0.
    GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Add);
  }
  DrawLiquids(list, kind);
  GxXformPop(GxXform_Tex1);
  GxRsPop();
}

void RenderMagma() {
  WorldLiquidList& list = WorldSceneVisibleLiquids(2);
  if (!list.Head())
    return;
  GxRsPush();
  GxRsSet(GxRs_Culling, (int32_t)0);
  // Magma ignores the lights that DrawLiquids still sets up for each chunk.
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  DrawLiquids(list, 2);
  GxRsPop();
}

// Drops the fourth column, so it suits affine matrices only.
C34Matrix To34(const C44Matrix& m) {
  return C34Matrix(m.a0, m.a1, m.a2, m.b0, m.b1, m.b2, m.c0, m.c1, m.c2, m.d0, m.d1, m.d2);
}

void RenderDoodads() {
  WorldDoodadList& list  = WorldSceneVisibleDoodads();
  uint32_t         flags = CWorld::renderFlags;
  // Any one of the three flags keeps the pass active, since collision and boxes are shown through
  // the model too. With none set, the list is only drained and no callbacks run.
  bool             draw  = flags & (WRF_DOODADS | WRF_DOODADCOLLISION | WRF_DOODADBOXES);
  while (CMapDoodadDef* d = list.Head()) {
    d->sceneLink.Unlink();
    if (!draw)
      continue;
    if (d->model) {
      ModelShowCollision(d->model, (flags & WRF_DOODADCOLLISION) != 0);
      ModelShowCollisionGeoset(d->model, (flags & WRF_DOODADBOXES) != 0);
      ModelSetGeosetsVisible(d->model, (flags & WRF_DOODADS) != 0);
      if (ModelAnimate(d->model)) {
        C44Matrix m = d->mat;
        m.d0 -= Camera().x;
        m.d1 -= Camera().y;
        m.d2 -= Camera().z;
        // Drawing takes the camera-relative matrix, while the events below get the untouched world
        // matrix.
        ModelSetWorldTransform(d->model, To34(m), d->scale, Camera(), g_worldScene.cameraTarget - Camera());
        ModelUpdateEvents(d->model, To34(d->mat));
        ModelAddToScene(d->model, d->distance > CWorld::fogEnd ? 7 : 0);
      }
    }
    // Also called for doodads without a model or whose model did not animate this time.
    if (d->callback)
      d->callback(d->callbackData, d->mat);
  }
}

// The matrix built here serves only the blob shadow; the entity itself is left to the callback,
// which receives 1 for visible entities and 2 for culled ones.
void RenderEntities() {
  WorldEntityList& visible = WorldSceneVisibleEntities();
  while (CMapEntity* e = visible.Head()) {
    e->sceneLink.Unlink();
    C44Matrix m;
    m.Rotation(e->orientation);
    m.Scale(e->scale);
    C3Vector t = e->position - Camera();
    // Written after the scale so that the offset from the camera is not scaled.
    m.d0 = t.x;
    m.d1 = t.y;
    m.d2 = t.z;
    if (!(e->entityFlags & CMapEntity::Flag_NoShadow) && (e->entityFlags & CMapEntity::Flag_BlobShadow))
      ShadowRenderModel(e->model, m);
    if (CWorld::entityRenderCallback)
      CWorld::entityRenderCallback(CWorld::entityRenderContext, 1, e->owner1, e->owner2, e->owner3);
    ++g_worldScene.entitiesRendered;
  }
  WorldEntityList& culled = WorldSceneCulledEntities();
  while (CMapEntity* e = culled.Head()) {
    e->sceneLink.Unlink();
    if (CWorld::entityRenderCallback)
      CWorld::entityRenderCallback(CWorld::entityRenderContext, 2, e->owner1, e->owner2, e->owner3);
    // Culled entities count as well, so the statistic is the total of both lists.
    ++g_worldScene.entitiesRendered;
  }
}

}  // namespace

void WorldSceneRender() {
  GxRsPush();
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  // Keeps the last twentieth of the depth range for low-detail terrain: a range of 0 to 1 splits
  // at 0.95.
  float splitZ = maxZ - 0.05f * (maxZ - minZ);
  GxXformSetViewport(minX, maxX, minY, maxY, minZ, splitZ);
  for (uint32_t unit = 0; unit < GxCaps().m_numTmus && unit < 4; ++unit)
    GxRsSet((EGxRenderState)(GxRs_LodBias0 + unit), -CWorld::texLodBias);
  GxXformPush(GxXform_World);
  g_worldScene.visibleChunks = g_worldScene.visibleDoodads = g_worldScene.entitiesRendered = 0;
  DayNightRenderSky();
  // Fills the visible lists that the passes below consume, so it must come before them.
  WorldSceneCullAll();
  RenderLowDetail(minZ, splitZ);
  RenderChunks();
  RenderMapObjGroups();
  RenderWater(1);
  RenderWater(0);
  RenderMagma();
  GxXformPop(GxXform_World);
  // Doodads and entities are drawn after this, under the caller's render states and without the
  // texture bias set above.
  GxRsPop();
  RenderDoodads();
  RenderEntities();
  CMap::DebugDraw();
  CMap::DebugClear();
}

void WorldSceneRenderLiquids(uint32_t kind) {
  if (kind == 2)
    RenderMagma();
  else if (kind < 2)
    RenderWater(kind);
}

// Must follow RenderChunks, which creates the instances and leaves only near chunks in the list.
// Chunks without an instance are unlinked undrawn.
void WorldSceneRenderDetailDoodads() {
  GxRsPush();
  GxXformPush(GxXform_World);
  GxRsSet(GxRs_LodBias0, 0.5f);
  WorldChunkList& list = WorldSceneVisibleChunks();
  while (CMapChunk* c = list.Head()) {
    if (c->detailDoodadInst) {
      SetWorld(Translation(c->origin - Camera()));
      MapSetupObjectLights(c);
      c->RenderDetailDoodads();
    }
    c->sceneLink.Unlink();
  }
  GxXformPop(GxXform_World);
  GxRsPop();
}
