// Placed map objects: the placement and its group instances, their lights and relighting.
#include "WorldClient/MapBaseObj.h"

#include "WorldClient/MapLight.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "gx/GxApi.h"
#include "YErr.h"

using NQuillan::C44Matrix;

namespace {
void FreeLinks(CMapChildLinkList& list) {
  while (CMapBaseObjLink* link = list.Head())
    MapMemFreeLink(link);
}

// Device light 0 is the map's global light, 1 to 7 the first lights `next` hands out, in its
// order; the rest are switched off.
template <class NEXT>
void SetDeviceLights(NEXT next) {
  const NQuillan::C3Vector& origin = CWorld::GetCameraPosition();
  GxLightSet(0, &MapGlobalLight()->light, origin);
  uint32_t index = 1;
  for (CMapLight* light = next(); light && index < Gx_MaxLights; light = next()) {
    GxLightSet(index, &light->light, origin);
    GxLightEnable(index, 1);
    ++index;
  }
  for (; index < Gx_MaxLights; ++index)
    GxLightEnable(index, 0);
}
}  // namespace

// ---- CMapObjDef --------------------------------------------------------------------------------
CMapObjDef::CMapObjDef()
    : uniqueId(0), nameIndex(0), mapObj(nullptr), doodadSet(0), nameSet(0), cachedName(nullptr), owner1(0),
      owner2(0) {
  type |= Type_MapObjDef;
}

// A placement lights what is drawn for it as its groups do, from the lights its groups have
// brought in (one slot per light of the map object, empty until a group needs the light).
void CMapObjDef::SetupLights() {
  flags &= (uint16_t)~Flag_Relight;
  uint32_t slot = 0;
  SetDeviceLights([this, &slot]() -> CMapLight* {
    while (slot < lights.Count())
      if (CMapLight* light = lights[slot++])
        return light;
    return nullptr;
  });
}

CMapObjDef::~CMapObjDef() {
  YASSERTTEXT(refCount == 0, "refCount==0");
  sceneLink.Unlink();
  lights.Clear();
  FreeLinks(groupLinkList);
  areaLink.Unlink();
  uniqueLink.Unlink();
}

// ---- CMapObjDefGroup -----------------------------------------------------------------------------
CMapObjDefGroup::CMapObjDefGroup() : groupIndex(0), cachedName(nullptr), liquidFlag(0) { type |= Type_MapObjDefGroup; }

CMapObjDefGroup::~CMapObjDefGroup() {
  YASSERTTEXT(entityLinkList.Head() == nullptr, "entityLinkList.Head() == 0");
  YASSERTTEXT(!sceneLink.IsLinked(), "sceneLink.IsLinked() == 0");
  FreeLinks(lightLinkList);
  FreeLinks(entityLinkList);
  FreeLinks(doodadDefLinkList);
  while (CWFrustum* f = frustumList.Head())
    WorldSceneReleaseFrustum(f);
}

void CMapObjDefGroup::SetupLights() {
  flags &= (uint16_t)~Flag_Relight;
  CMapBaseObjLink* link = lightLinkList.Head();
  SetDeviceLights([this, &link]() -> CMapLight* {
    for (; link; link = lightLinkList.Next(link))
      if (CMapLight* light = static_cast<CMapLight*>(link->owner)) {
        link = lightLinkList.Next(link);
        return light;
      }
    return nullptr;
  });
}

void CMapObjDefGroup::MarkRelight() {
  flags |= Flag_Relight;
  for (CMapBaseObjLink* l = doodadDefLinkList.Head(); l; l = doodadDefLinkList.Next(l))
    if (l->owner)
      l->owner->flags |= CMapBaseObj::Flag_LightsDirty;
  for (CMapBaseObjLink* l = entityLinkList.Head(); l; l = entityLinkList.Next(l))
    if (l->owner)
      l->owner->flags |= CMapBaseObj::Flag_LightsDirty;
}

void CMapObjDefGroup::Relight(const C44Matrix&) {
  flags |= Flag_Relight;
  for (CMapBaseObjLink* l = entityLinkList.Head(); l; l = entityLinkList.Next(l))
    if (l->owner)
      l->owner->flags |= CMapBaseObj::Flag_LightsDirty;
  CMapObjDef* def = nullptr;
  for (CMapBaseObjLink* l = parentLinkList.Head(); l && !def; l = parentLinkList.Next(l))
    if (l->parent && (l->parent->GetType() & Type_MapObjDef))
      def = static_cast<CMapObjDef*>(l->parent);
  for (CMapBaseObjLink* l = doodadDefLinkList.Head(); l; l = doodadDefLinkList.Next(l))
    if (l->owner && (l->owner->GetType() & Type_DoodadDef))
      static_cast<CMapDoodadDef*>(l->owner)->LightFromGroup(def, this);
}
