// Point lights: the light service's back end, the light lists and links, the global light and
// the light set-up of objects and models.
#include "WorldClient/MapLight.h"

#include "Base/Activity.h"
#include "Base/Handle.h"
#include "Base/Status.h"
#include "Gxu/GxuLight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>

using namespace NQuillan;

namespace {

// Keeps light records linked to what they light. The handles given to the light service are
// CMapLight pointers; a caller changes a light between Lock and Unlock, and Unlock runs
// CMapLight::Update, which links a positional light to the chunks and map-object groups its box
// touches and marks them for relighting. Other lights go to the loose list. The global light, or
// s_shadingLight in its place, is the base light, and the last functions fill the device's slots
// for drawing.
constexpr uint32_t kActivityLights = 12;
constexpr float    kMapCenter      = 17066.666f;
constexpr float    kMapSize        = (64 * 16) * ((150.0f / 36.0f) * 8);   // 34133.33

CMapChildLinkList s_looseLights;   // links with no target
CMapLight*        s_globalLight;
CMapLight         s_shadingLight;  // the record the global light starts from and leaves behind
HTEXTURE          s_pointAtten;

CMapLight* Light(HGXULIGHT handle) { return reinterpret_cast<CMapLight*>(handle); }

bool Overlap(const CAaBox& a, const CAaBox& b) {
  // Touching boxes count as overlapping; both must be in the same space.
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
         a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// The chunk row or column of a map coordinate: the nearest integer (ties to even) of v * 0.03 - 0.5.
int32_t ChunkOf(float v) { return std::clamp((int32_t)std::nearbyint(v * 0.03f - 0.5f), 0, 1023); }

// ---- the service's table ------------------------------------------------------------------------------
void      Nothing() {}
HGXULIGHT Create() { return reinterpret_cast<HGXULIGHT>(MapLightCreate()); }
void      Destroy(HGXULIGHT light) { CMapLight::Destroy(Light(light)); }
// The pointer leads straight into the record, so bounds and links stay as they were until Unlock.
CGxLight* Lock(HGXULIGHT light) {
  YASSERTTEXT(light, "light");
  return light ? &Light(light)->light : nullptr;
}
void Unlock(HGXULIGHT light) {
  YASSERTTEXT(light, "light");
  if (light)
    CMapLight::Update(Light(light));
}
void SetDeviceLights(const C3Vector*, uint32_t maxLights, C3Vector position) {
  CMap::SetupModelLights(position, maxLights);
}
int32_t IsEnabled(HGXULIGHT light) {
  YASSERTTEXT(light, "light");
  return light && MapLightIsEnabled(Light(light)) ? -1 : 0;
}
void  Enable(HGXULIGHT light, uint32_t enable) { MapLightEnable(Light(light), enable); }
void  SetMaxLights(uint32_t) {}
float BucketSize() { return MAP_LIGHT_BUCKET_SIZE; }
void  SetBucketSize(float) {}

}  // namespace

// ---- module ------------------------------------------------------------------------------------------------
void MapLightInitialize() {
  GxuLightSetCallbacks(Nothing, Nothing, Create, Destroy, Lock, Unlock, SetDeviceLights, IsEnabled, Enable,
                       SetMaxLights, BucketSize, SetBucketSize, Nothing);
  CStatus status;
  s_pointAtten = TextureCreate("Textures\\PointAtten.pxp", &status, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), 0);
  s_shadingLight.light = CGxLight();
}

void MapLightShutdown() {
  if (s_pointAtten)
    HandleClose(s_pointAtten);
  s_pointAtten = nullptr;
  GxuLightRestoreDefaults();
}

// Returns a light that is neither enabled nor linked; linking is left to Update. The zero
// attenRecip makes ComputeBounds use MAP_LIGHT_DEFAULT_RADIUS until an attenuation is set.
CMapLight* MapLightCreate() {
  CMapLight* light = MapMemAllocLight();
  YASSERTTEXT(light, "light");
  if (!light)
    return nullptr;
  light->bbox         = CAaBox();
  light->sphereCenter = C3Vector();
  light->sphereRadius = 0.0f;
  light->flags        = 0;
  light->attenStart = light->attenEnd = light->attenRecip = 0.0f;
  light->createFlag = 1;
  light->light      = CGxLight();
  return light;
}

void MapLightEnable(CMapLight* light, uint32_t enable) {
  YASSERTTEXT(light, "light");
  if (!light)
    return;
  // Both flags change together: MapLightIsEnabled reads the record's own, while the other travels
  // to the device inside the CGxLight.
  if (enable) {
    light->flags |= CMapLight::Flag_Enabled;
    light->light.m_flags |= CGxLight::F_Enabled;
  } else {
    light->flags &= (uint16_t)~CMapLight::Flag_Enabled;
    light->light.m_flags &= ~(uint32_t)CGxLight::F_Enabled;
  }
}

bool MapLightIsEnabled(const CMapLight* light) { return (light->flags & CMapLight::Flag_Enabled) != 0; }

CMapChildLinkList& MapLooseLightList() { return s_looseLights; }

// ---- CMapLight ---------------------------------------------------------------------------------------------
void CMapLight::Update(CMapLight* light) {
  YASSERTTEXT(light, "light");
  if (!light)
    return;
  bool point = light->light.IsPositional();
  // A light without a position has no box to test against the map, so it joins the loose list, and
  // only if it has no link yet.
  if (!light->parentLinkList.Head() && !point)
    MapLinkChild(light, nullptr, &s_looseLights);
  if (!CMap::bActive || !point)
    return;
  ActivityPush(kActivityLights);
  // Dropping the old links first keeps a light from being linked twice to the same chunk or group.
  // The bounds must be ready before the two link steps, which both read bbox.
  MapUnlinkFromParents(light);
  ComputeBounds(light);
  LinkToMapObjGroups(light);
  LinkToChunks(light);
  ActivityPop(kActivityLights);
}

void CMapLight::ComputeBounds(CMapLight* light) {
  if (light->attenRecip == 0.0f)
    light->attenEnd = MAP_LIGHT_DEFAULT_RADIUS;
  float           r = light->attenEnd;
  const C3Vector& p = light->light.m_position;
  light->position     = p;
  light->bbox         = CAaBox(p - C3Vector(r), p + C3Vector(r));
  light->sphereCenter = p;
  light->sphereRadius = r;
}

void CMapLight::LinkToChunks(CMapLight* light) {
  YASSERTTEXT(light, "light");
  if (!light)
    return;
  // In map coordinates, clamped to the map: a light near its edge reaches the chunks on it.
  float minx = std::clamp(kMapCenter - light->bbox.max.x, 0.0f, kMapSize);
  float maxx = std::clamp(kMapCenter - light->bbox.min.x, 0.0f, kMapSize);
  float miny = std::clamp(kMapCenter - light->bbox.max.y, 0.0f, kMapSize);
  float maxy = std::clamp(kMapCenter - light->bbox.min.y, 0.0f, kMapSize);
  // Map coordinates run opposite to world ones, so bbox.max gave the low ends. A value on the far
  // edge, 34133.33, makes 1023.5 in ChunkOf, rounds to 1024 and is clamped to 1023.
  for (int32_t row = ChunkOf(minx); row <= ChunkOf(maxx); ++row)
    for (int32_t col = ChunkOf(miny); col <= ChunkOf(maxy); ++col) {
      // The map has 64 areas a side with 16 chunks a side in each: row 37, column 5 is area 2 * 64
      // + 0 = 128 and chunk 5 * 16 + 5 = 85.
      CMapArea* area = CMap::areaTable[(row / 16) * 64 + col / 16];
      CMapChunk* chunk = area ? area->chunkTable[(row % 16) * 16 + col % 16] : nullptr;
      if (!chunk)
        continue;
      MapLinkChild(light, chunk, &chunk->lightLinkList);
      chunk->MarkLightsDirty();
    }
}

void CMapLight::LinkToMapObjGroups(CMapLight* light) {
  YASSERTTEXT(light, "light");
  if (!light)
    return;
  CMapObjDefList& defs = MapMapObjDefList();
  for (CMapObjDef* def = defs.Head(); def; def = defs.Next(def)) {
    if (!def->mapObj || !def->mapObj->IsLoaded() || !Overlap(def->bbox, light->bbox))
      continue;
    // One transform of the light's box serves the test of the whole map object and those of its
    // groups; the world box test before it spares distant placements the work.
    CAaBox local = light->bbox.TransformedBy(def->invMat);
    if (!Overlap(def->mapObj->GetBounds(), local))
      continue;
    for (CMapBaseObjLink* link = def->groupLinkList.Head(); link; link = def->groupLinkList.Next(link)) {
      CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(link->owner);
      if (!group || (group->flags & CMapObjDefGroup::Flag_Indoor))
        continue;
      if (!Overlap(def->mapObj->GetGroupBounds(group->groupIndex), local))
        continue;
      MapLinkChild(light, group, &group->lightLinkList);
      group->MarkRelight();
    }
  }
}

void CMapLight::Destroy(CMapLight* light) {
  YASSERTTEXT(light, "light");
  if (!light)
    return;
  // The target is read and marked before its link is freed, and the loop ends because freeing
  // takes the link off the list. A loose link has a null parent, so nothing is marked.
  while (CMapBaseObjLink* link = light->parentLinkList.Head()) {
    CMapBaseObj* target = link->parent;
    if (target && (target->GetType() & Type_Chunk))
      static_cast<CMapChunk*>(target)->MarkLightsDirty();
    else if (target && (target->GetType() & Type_MapObjDefGroup))
      static_cast<CMapObjDefGroup*>(target)->MarkRelight();
    MapMemFreeLink(link);
  }
  YASSERTTEXT(light->parentLinkList.Head() == nullptr, "light->parentLinkList.Head() == 0");
  MapMemFreeLight(light);
}

// ---- the global light ----------------------------------------------------------------------------------------
CMapLight* MapCreateGlobalLight() {
  if (s_globalLight)
    return s_globalLight;
  s_globalLight = MapLightCreate();
  if (!s_globalLight)
    return nullptr;
  // Starts from the settings MapFreeGlobalLight saved, so they survive the light being freed and
  // made again.
  s_globalLight->light = s_shadingLight.light;
  MapLightEnable(s_globalLight, 1);
  CMapLight::Update(s_globalLight);
  return s_globalLight;
}

void MapFreeGlobalLight() {
  if (!s_globalLight)
    return;
  s_shadingLight.light = s_globalLight->light;
  CMapLight::Destroy(s_globalLight);
  s_globalLight = nullptr;
}

CMapLight* MapGlobalLight() { return s_globalLight ? s_globalLight : &s_shadingLight; }

// The reference leads to a different record once the global light is made or freed, so it must not
// be kept across either.
CGxLight& MapShadingRecord() { return MapGlobalLight()->light; }

// ---- light set-up -----------------------------------------------------------------------------------------------
void CMap::SetupModelLights(const C3Vector& position, uint32_t count) {
  CWorld::litObject = nullptr;
  uint32_t next     = 0;
  // An active map gives models only the global light. Otherwise the loose lights fill the slots,
  // and disabled ones use none up.
  if (bActive) {
    GxLightSet(next++, &MapGlobalLight()->light, position);
  } else {
    for (CMapBaseObjLink* link = s_looseLights.Head(); link && next < Gx_MaxLights; link = s_looseLights.Next(link)) {
      CMapLight* light = static_cast<CMapLight*>(link->owner);
      if (!MapLightIsEnabled(light))
        continue;
      GxLightSet(next++, &light->light, position);
      if (next >= count)
        break;
    }
  }
  for (; next < Gx_MaxLights; ++next)
    GxLightEnable(next, 0);
}

void CMap::RenderLights() {}

void MapSetupObjectLights(CMapBaseObj* object) {
  YASSERTTEXT(object, "baseObj");
  // Objects at or beyond the fog's end are skipped, leaving litObject and the device lights as
  // they were.
  if (!object || !(object->distance < CWorld::fogEnd))
    return;
  CWorld::litObject = object;
  object->SetupLights();
}

// The void pointer must have been made from a CMapBaseObj pointer, as this cast cannot adjust the
// address of a derived type.
void MapModelLightCallback(void* object, const C3Vector&, float, float, float, uint32_t) {
  MapSetupObjectLights(static_cast<CMapBaseObj*>(object));
}
