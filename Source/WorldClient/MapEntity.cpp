// MapEntity: a game object's presence in the map. An entity links itself to the map-object group
// or terrain chunk below it, takes its liquid and lighting from there, fades its light over time
// and answers the world's questions about the map object it is inside, the group's fog included.
// Main thread only.
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/MapObjFile.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>

using namespace NQuillan;

namespace {

// Ties a game object to what lies below it and keeps its liquid, colour and device lights in step
// with that place. Place drops the old links and flags, LinkBelow picks the nearer of a map-object
// group and the terrain, and the flags it leaves steer the later steps. Update moves lightColor
// and fade towards the targets Place set, and SetupLights turns them into the first device light.
// The query methods answer through GetMapObjAndGroup from the group recorded at the last Place.
constexpr float    kLinkRise          = 1.5f;
constexpr float    kLinkDepth         = 1760.0f;
constexpr float    kGroupLightRise    = 0.6666667f;
constexpr float    kGroupLightDrop    = 1.3333334f;
constexpr uint32_t kDiffuseFloor      = 168;
constexpr uint32_t kAmbientCeiling    = 96;
constexpr float    kShadowFactor      = 0.5f;
constexpr float    kFactorRate        = 3.3333333f;
constexpr float    kColourRate        = 2.0f * 255.0f;
constexpr uint32_t kNoLiquid          = SMOLIQUID_NONE;
constexpr uint32_t kGroupNotInside    = SMOGROUP_EXTERIOR;
constexpr uint32_t kGroupNoLighting   = SMOGROUP_EXTLIT;
const C3Vector     kInteriorDirection(-0.30822f, -0.30822f, -0.9f);

// ---- what lies below ---------------------------------------------------------------------------
struct BelowHit {
  CMapObjDef*      def      = nullptr;
  CMapObjDefGroup* defGroup = nullptr;
  float            fraction = 1.0f;
};

// The nearest loaded group of a shown placement that the segment crosses.
bool IntersectGroups(const C3Vector& p0, const C3Vector& p1, BelowHit* hit) {
  MapForEachMapObjDef([&](CMapObjDef* def) {
    CMapObj* mapObj = def->mapObj;
    if ((def->flags & CMapBaseObj::Flag_Hidden) || !mapObj || !mapObj->IsLoaded() || !def->IntersectSegment(p0, p1))
      return;
    // The same segment in map-object space. A placement matrix keeps proportions along a line, so
    // fractions from different placements, and from the terrain, can be compared directly.
    C3Vector a = p0 * def->invMat, b = p1 * def->invMat;
    for (CMapBaseObjLink* link = def->groupLinkList.Head(); link; link = def->groupLinkList.Next(link)) {
      auto* defGroup = static_cast<CMapObjDefGroup*>(link->owner);
      if (!defGroup || !defGroup->IntersectSegment(p0, p1) || !mapObj->IsGroupLoaded(defGroup->groupIndex))
        continue;
      CMapObjGroup* group = mapObj->GetGroup(defGroup->groupIndex, 0);
      // f is a copy of the best fraction so far, so a failed query cannot disturb the record; on
      // equal fractions the group found first stays.
      float         f     = hit->fraction;
      if (group && group->QuerySegment(def, a, b, &f, 0) && f < hit->fraction) {
        hit->fraction = f;
        hit->def      = def;
        hit->defGroup = defGroup;
      }
    }
  });
  return hit->defGroup != nullptr;
}

// Entities and doodads each have their list in a group or chunk; anything else is refused.
CMapChildLinkList* ListFor(CMapBaseObj* object, CMapChildLinkList* entities, CMapChildLinkList* doodads) {
  if (object->GetType() & CMapBaseObj::Type_Entity)
    return entities;
  if (object->GetType() & CMapBaseObj::Type_DoodadDef)
    return doodads;
  YASSERTTEXT(false, "0");
  return nullptr;
}

// Links the object first, then decides its lighting. An exterior group counts as outdoors and is
// not recorded as the place the entity is in. An interior group with kGroupNoLighting is recorded,
// but the object is still lit as outdoors. Only the remaining interior groups set Flag_LitByGroup
// and hand over to LightFromGroup.
void LinkToGroup(CMapBaseObj* object, CMapObjDef* def, CMapObjDefGroup* defGroup) {
  CMapChildLinkList* list = ListFor(object, &defGroup->entityLinkList, &defGroup->doodadDefLinkList);
  if (!list)
    return;
  MapLinkChild(object, defGroup, list);
  CMapObjGroup* group = def->mapObj ? def->mapObj->GetGroup(defGroup->groupIndex, 0) : nullptr;
  YASSERTTEXT(group, "hitMapObjGroup");
  bool entity = (object->GetType() & CMapBaseObj::Type_Entity) != 0;
  if (group && !(group->flags & kGroupNotInside)) {
    if (entity) {
      auto* e           = static_cast<CMapEntity*>(object);
      e->entityFlags   |= CMapEntity::Flag_InMapObj;
      e->mapObjDef      = def;
      e->mapObjDefGroup = defGroup;
    }
    if (!(group->flags & kGroupNoLighting)) {
      object->flags |= CMapEntity::Flag_LitByGroup;
      if (entity)
        static_cast<CMapEntity*>(object)->LightFromGroup(def, defGroup);
      else
        static_cast<CMapDoodadDef*>(object)->LightFromGroup(def, defGroup);
      return;
    }
  }
  object->flags |= CMapEntity::Flag_LitOutdoors;
}

void LinkToChunk(CMapBaseObj* object, CMapChunk* chunk) {
  if (CMapChildLinkList* list = ListFor(object, &chunk->entityLinkList, &chunk->doodadDefLinkList))
    MapLinkChild(object, chunk, list);
  object->flags |= CMapEntity::Flag_LitOutdoors;
}

// One channel a step toward its target; true when it moved.
bool StepChannel(uint8_t* value, uint8_t target, int32_t step) {
  if (*value == target)
    return false;
  int32_t v = *value;
  // Worked in 32 bits so that a step cannot wrap a byte: 250 with step 8 makes 258, which the
  // target 255 then caps.
  v         = v < target ? std::min<int32_t>(v + step, target) : std::max<int32_t>(v - step, target);
  *value    = (uint8_t)v;
  return true;
}

void SetColour(uint8_t rgb[3], CImVector c) {
  rgb[0] = c.r;
  rgb[1] = c.g;
  rgb[2] = c.b;
}

// ---- fog ---------------------------------------------------------------------------------------
struct FogQEntry {
  float    dist;
  uint32_t index;
};

// The group's fogs blended at p (map-object space), the farthest first.
bool BlendGroupFogs(const CMapObj* mapObj, const CMapObjGroup* group, const C3Vector& p, SMOFogSetting fogs[2],
                    float* strength) {
  // Entry 0 is the base the other fogs are blended over, so a list of one entry has nothing to
  // add, and index 0 in a group's slot means no fog.
  if (!mapObj || !group || mapObj->fogCount <= 1)
    return false;
  fogs[0] = mapObj->fogList[0].fog[0];
  fogs[1] = mapObj->fogList[0].fog[1];
  FogQEntry order[SMOGroup::NUM_FOGS];
  uint32_t  count    = 0;
  int32_t   separate = -1;
  float     sepDist  = 0.0f;
  for (uint32_t i = 0; i < SMOGroup::NUM_FOGS; ++i) {
    uint32_t index = group->fogs[i];
    if (index == 0)
      continue;
    YASSERTTEXT(index < mapObj->fogCount, "index < fogCount");
    if (index >= mapObj->fogCount)
      continue;
    const SMOFog& fog = mapObj->fogList[index];
    float         d   = (fog.center - p).Mag();
    if (!(d < fog.outerRadius))
      continue;
    // Such a fog stays out of the blend and only lowers strength: at weight 0.75 it leaves 0.25.
    // If several contain the point, the last slot wins.
    if (fog.flags & 1) {
      separate = (int32_t)index;
      sepDist  = d;
    } else {
      // Kept farthest first; a later fog at an equal distance goes after the earlier.
      uint32_t at = count++;
      // Insertion sort: distances 5, 20, 12 end as 20, 12, 5.
      for (; at > 0 && order[at - 1].dist < d; --at)
        order[at] = order[at - 1];
      order[at] = {d, index};
    }
  }
  // Full weight inside the inner radius, then a linear fall to 0 at the outer one: with radii 10
  // and 30, a distance of 15 gives 1 - 5/20 = 0.75.
  auto weight = [](const SMOFog& fog, float d) {
    YASSERTTEXT(d < fog.outerRadius, "dist < fog.end");
    if (d < fog.innerRadius)
      return 1.0f;
    float span = fog.outerRadius - fog.innerRadius;
    return span > 0.0f ? std::clamp(1.0f - (d - fog.innerRadius) / span, 0.0f, 1.0f) : 1.0f;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const SMOFog& fog = mapObj->fogList[order[i].index];
    SMOFog::BlendSettings(fogs, fog.fog, weight(fog, order[i].dist));
  }
  *strength = separate < 0 ? 1.0f : 1.0f - weight(mapObj->fogList[separate], sepDist);
  return true;
}

}  // namespace

// ---- placement ---------------------------------------------------------------------------------
void CMapEntity::LinkBelow(CMapBaseObj* object) {
  // Starting 1.5 above the position still finds a floor slightly above the object's origin. For z
  // = 100 the segment runs from 101.5 to -1658.5, and a floor at 100 lies at fraction 1.5 / 1760,
  // about 0.00085.
  C3Vector start(object->position.x, object->position.y, object->position.z + kLinkRise);
  C3Vector end(start.x, start.y, start.z - kLinkDepth);
  float    terrain = 1.0f;
  C4Plane  plane;
  bool     terrainHit = CMap::IntersectTerrain(start, end, &terrain, 0xF00, &plane);
  BelowHit group;
  bool     groupHit = IntersectGroups(start, end, &group);
  // A tie goes to the group, so a floor level with the ground wins over it.
  if (groupHit && (!terrainHit || group.fraction <= terrain)) {
    LinkToGroup(object, group.def, group.defGroup);
    return;
  }
  // With nothing below, or no chunk at that spot, the object stays unlinked, and an entity is
  // tried again by its next Update.
  if (!terrainHit)
    return;
  if (CMapChunk* chunk = CMap::ChunkAt(start.x, start.y))
    LinkToChunk(object, chunk);
}

// Rebuilds what depends on where the entity stands. The old links, flags and pointers go first
// because LinkBelow only adds flags and fills the pointers only for interior groups; leftovers
// would describe the previous place. lightColor and fade are not touched, only their targets.
void CMapEntity::Place() {
  MapUnlinkFromParents(this);
  entityFlags &= ~(uint32_t)(Flag_InMapObj | Flag_InShadow | Flag_LiquidValid | Flag_Submerged);
  mapObjDef      = nullptr;
  mapObjDefGroup = nullptr;
  flags          = (uint16_t)((flags & ~(Flag_LitByGroup | Flag_LitOutdoors)) | Flag_LightsDirty);
  LinkBelow(this);
  if (entityFlags & Flag_InMapObj) {
    UpdateMapObjLiquid();
  } else {
    // If this query fails, the liquid fields keep their old values and only the missing
    // Flag_LiquidValid tells.
    uint32_t family = kNoLiquid, bit7 = 0;
    float    level  = 0.0f;
    C3Vector flow;
    if (CMap::QueryLiquid(position, &family, &level, &flow, &bit7)) {
      entityFlags |= Flag_LiquidValid | (bit7 ? (uint32_t)Flag_Submerged : 0u);
      liquidKind   = family;
      liquidLevel  = level;
      liquidFlow   = flow;
    }
  }
  // LightFromGroup has already run inside LinkBelow, so the global ambient colour and the shadow
  // test must not overwrite its target.
  if (flags & Flag_LitByGroup) {
    fadeTarget = 1.0f;
    return;
  }
  if (CMapLight* global = MapGlobalLight())
    SetColour(targetColor, global->light.m_ambColor);
  if (CMap::IsInShadow(position)) {
    fadeTarget   = kShadowFactor;
    entityFlags |= Flag_InShadow;
  } else {
    fadeTarget = 1.0f;
  }
}

// Placing comes last, so targets found there take effect from the next call.
void CMapEntity::Update() {
  float   dt      = CWorld::frameSeconds;
  // 510 units a second, so the whole range of a channel takes half a second. A frame of 0.016
  // seconds gives 8; the minimum of 1 keeps very short frames, where the product truncates to 0,
  // from stalling the fade.
  int32_t step    = std::max<int32_t>(1, (int32_t)(dt * kColourRate));
  bool    changed = false;
  for (int i = 0; i < 3; ++i)
    changed |= StepChannel(&lightColor[i], targetColor[i], step);
  // Once the colour has arrived, an entity outside a map object copies the day's colour directly
  // and follows it without lag. Inside one, the target found by Place stands.
  if (!changed && !(entityFlags & Flag_InMapObj)) {
    if (DayNightInfo* info = DayNightGetInfo()) {
      SetColour(lightColor, info->entityColor);
      SetColour(targetColor, info->entityColor);
    }
  }
  float rate = kFactorRate * dt;
  // Going between full light and shadow, 1.0 and 0.5, takes 0.15 seconds; min and max stop it
  // exactly on the target.
  fade       = fade < fadeTarget ? std::min(fade + rate, fadeTarget) : std::max(fade - rate, fadeTarget);
  if (!parentLinkList.Head())
    Place();
}

// Samples the lightmap along a segment 2 units long, from 0.667 above the position to 1.333 below.
// The brightened part becomes diffuseColor at once, while the darkened part is a target that
// Update fades to. Without a sample both keep their earlier values.
void CMapEntity::LightFromGroup(CMapObjDef* def, CMapObjDefGroup*) {
  if (!def || !def->mapObj)
    return;
  C3Vector  p0 = C3Vector(position.x, position.y, position.z + kGroupLightRise) * def->invMat;
  C3Vector  p1 = C3Vector(position.x, position.y, position.z - kGroupLightDrop) * def->invMat;
  CImVector colour(0u), ambient(0u);
  float     d = 1.0f;
  if (!def->mapObj->GetSegmentLightmapColor(p0, p1, &colour, &d))
    return;
  MapSplitLightColour(colour, &diffuseColor, kDiffuseFloor, &ambient, kAmbientCeiling);
  SetColour(targetColor, ambient);
}

void CMapEntity::UpdateMapObjLiquid() {
  // Cleared first, so each early return leaves the entity without valid liquid.
  entityFlags &= ~(uint32_t)(Flag_LiquidValid | Flag_Submerged);
  CMapObjDef* def;
  CMapObj* mapObj;
  CMapObjDefGroup* defGroup;
  CMapObjGroup* group;
  if (!GetMapObjAndGroup(&def, &mapObj, &defGroup, &group))
    return;
  C3Vector local = position * def->invMat;
  uint32_t type  = kNoLiquid;
  float    level = 0.0f;
  C3Vector flow;
  if (!group->GetLiquidLevel(local, &type, &level, &flow) || type == kNoLiquid)
    return;
  entityFlags |= Flag_LiquidValid;
  liquidKind   = type;
  liquidLevel  = (C3Vector(local.x, local.y, level) * def->mat).z;
  C33Matrix rotation = def->mat.Linear();
  // The length of the matrix's first row is taken as its scale and divided out, so only the turn
  // reaches the flow: under scale 2, a flow of length 1 becomes 2, then 1 again.
  float     s        = C3Vector(def->mat.a0, def->mat.a1, def->mat.a2).Mag();
  liquidFlow         = flow * rotation * (s > 0.0f ? 1.0f / s : 1.0f);
}

// ---- drawing -----------------------------------------------------------------------------------
void CMapEntity::SetupLights() {
  // The cache must be current before the slots are filled. The rebuild also clears the flag, so an
  // entity whose lights have not changed skips it.
  if (flags & Flag_LightsDirty)
    MapRebuildLightCache(this, &cacheLights, position);
  CMapLight* global = MapGlobalLight();
  // A copy, so this entity's ambient colour and fade do not reach the global light that other
  // objects share.
  CGxLight   first  = global ? global->light : CGxLight();
  first.m_ambColor     = CImVector(first.m_ambColor.a, lightColor[0], lightColor[1], lightColor[2]);
  first.m_ambIntensity = 1.0f;
  if (flags & Flag_LitOutdoors) {
    first.m_dirIntensity *= fade;
  } else {
    // m_position carries the direction here. Without Flag_LitOutdoors a fixed slanting light in
    // the lightmap's colour replaces the global one.
    first.m_position     = kInteriorDirection;
    first.m_dirColor     = diffuseColor;
    first.m_dirIntensity = fade;
    DayNightInfo* info = DayNightGetInfo();
    if (info && info->inMapObjFog && mapObjDef && mapObjDef == g_worldScene.camMapObjDef) {
      GxRsSet(GxRs_FogStart, info->finalFog.start);
      GxRsSet(GxRs_FogEnd, info->finalFog.end);
      GxRsSet(GxRs_FogColor, info->finalFog.color);
    }
  }
  const C3Vector& eye  = CWorld::GetCameraPosition();
  uint32_t        next = 0;
  GxLightSet(next, &first, eye);
  GxLightEnable(next++, 1);
  for (CMapCacheLight* rec = cacheLights.Head(); rec && next < Gx_MaxLights; rec = cacheLights.Next(rec)) {
    GxLightSet(next, &rec->light, eye);
    GxLightEnable(next++, 1);
  }
  // Slots left on by an object drawn earlier would otherwise light this one.
  for (; next < Gx_MaxLights; ++next)
    GxLightEnable(next, 0);
}

// ---- the map object the entity is inside ---------------------------------------------------------
bool CMapEntity::GetMapObjAndGroup(CMapObjDef** def, CMapObj** mapObj, CMapObjDefGroup** defGroup,
                                   CMapObjGroup** group) {
  // LinkToGroup sets this flag only for interior groups, so an entity on an exterior group gets
  // false. The other outputs may already be written when the group turns out to be missing;
  // callers may read them only after true.
  if (!(entityFlags & Flag_InMapObj) || !mapObjDef || !mapObjDefGroup)
    return false;
  YASSERTTEXT(mapObjDef->GetType() & Type_MapObjDef, "mapObjDef->GetType() & Type_MapObjDef");
  YASSERTTEXT(mapObjDef->mapObj, "mapObj");
  if (!mapObjDef->mapObj)
    return false;
  *def      = mapObjDef;
  *mapObj   = mapObjDef->mapObj;
  *defGroup = mapObjDefGroup;
  *group    = mapObjDef->mapObj->GetGroup(mapObjDefGroup->groupIndex, 0);
  YASSERTTEXT(*group, "mapObjGroup");
  return *group != nullptr;
}

namespace {
struct EntityInside {
  CMapObjDef*      def      = nullptr;
  CMapObj*         mapObj   = nullptr;
  CMapObjDefGroup* defGroup = nullptr;
  CMapObjGroup*    group    = nullptr;
};
bool Inside(CMapEntity* entity, EntityInside* in) {
  return entity->GetMapObjAndGroup(&in->def, &in->mapObj, &in->defGroup, &in->group);
}
}  // namespace

// The name is looked up with group -1 and kept on the placement, so entities in the same placement
// share it. True means the entity is inside, even if the lookup found no name.
bool CMapEntity::GetMapObjName(const char** name) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  if (!in.def->cachedName)
    in.def->cachedName = MapObjGetAreaName((int32_t)in.mapObj->mapObjId, (int32_t)in.def->nameSet, -1);
  *name = in.def->cachedName;
  return true;
}

bool CMapEntity::GetMapObjGroupName(const char** name, uint32_t* groupIndex) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  // Looked up by the group's own groupId, while the number handed back is its index in the map
  // object; the two need not be equal.
  if (!in.defGroup->cachedName)
    in.defGroup->cachedName =
        MapObjGetAreaName((int32_t)in.mapObj->mapObjId, (int32_t)in.def->nameSet, (int32_t)in.group->groupId);
  *name       = in.defGroup->cachedName;
  *groupIndex = in.defGroup->groupIndex;
  return true;
}

bool CMapEntity::GetMapObjFileName(const char** name) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  *name = in.mapObj->fileName;
  return true;
}

bool CMapEntity::GetMapObjIds(uint32_t* mapObjId, uint32_t* defId, uint32_t* groupIndex) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  *mapObjId   = in.mapObj->mapObjId;
  *defId      = in.def->uniqueId;
  *groupIndex = in.defGroup->groupIndex;
  return true;
}

bool CMapEntity::GetMapObjTransforms(C44Matrix* placement, C44Matrix* inverse) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  if (placement)
    *placement = in.def->mat;
  if (inverse)
    *inverse = in.def->invMat;
  return true;
}

bool CMapEntity::GetMapObjAreaRecords(const QMOAreaTableRec** group, const QMOAreaTableRec** whole) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  int32_t id = (int32_t)in.mapObj->mapObjId, nameSet = (int32_t)in.def->nameSet;
  // Both lookups run before the test, so whole is asked for even when the group has no record.
  bool    g  = MapObjGetAreaRecord(id, nameSet, (int32_t)in.group->groupId, group);
  bool    w  = MapObjGetAreaRecord(id, nameSet, -1, whole);
  return g && w;
}

// ---- fog -----------------------------------------------------------------------------------------
bool CMapEntity::QueryMapObjFog(SMOFogSetting fogs[2], float* strength) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  return BlendGroupFogs(in.mapObj, in.group, position * in.def->invMat, fogs, strength);
}

// The same blend for a given point, but in the camera's group instead of an entity's. It declines
// when that group has kGroupNoLighting or a liquid type of its own.
bool MapQueryMapObjFog(const C3Vector& position, SMOFogSetting fogs[2], float* strength) {
  const WorldSceneState& s = g_worldScene;
  if (!s.camMapObjDef || !s.camMapObj || !s.camMapObjGroup || !s.camMapObj->IsLoaded())
    return false;
  CMapObjGroup* group = s.camMapObj->GetGroup(s.camMapObjGroup->groupIndex, 0);
  if (!group || (group->flags & kGroupNoLighting) || group->liquidType != kNoLiquid)
    return false;
  return BlendGroupFogs(s.camMapObj, group, position * s.camMapObjDef->invMat, fogs, strength);
}

bool CMapEntity::GetMapObjGroupInfo(const CAaBox& box, CWorldMinimapQuadList* quads) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  // The box's corners in map-object space, boxed again.
  CAaBox local;
  // Bits 0, 1 and 2 of i choose max over min for x, y and z, so 5 is max x, min y, max z. Under a
  // turned placement the two extreme corners alone would not bound the box.
  for (uint32_t i = 0; i < 8; ++i) {
    C3Vector c((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
    C3Vector p = c * in.def->invMat;
    if (i == 0) {
      local.min = local.max = p;
      continue;
    }
    local.min = C3Vector(std::min(local.min.x, p.x), std::min(local.min.y, p.y), std::min(local.min.z, p.z));
    local.max = C3Vector(std::max(local.max.x, p.x), std::max(local.max.y, p.y), std::max(local.max.z, p.z));
  }
  in.mapObj->CollectMinimapQuads(in.defGroup->groupIndex, local, quads);
  return true;
}
