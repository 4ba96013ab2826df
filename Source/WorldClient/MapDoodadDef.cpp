// Placements: the tables of doodad and map-object definitions and the definitions made from the
// placements of the map's files.
#include "WorldClient/MapDoodadDef.h"

#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/WorldInt.h"

#include <cmath>

using namespace NQuillan;

namespace {

constexpr uint32_t kBuckets = 256;   // a power of two: the key masked by the size
constexpr float    kDegrees = 3.14159265358979f / 180.0f;

typedef TYList<CMapDoodadDef, &CMapDoodadDef::hashLink> CDoodadBucket;
typedef TYList<CMapObjDef, &CMapObjDef::uniqueLink>     CMapObjBucket;

CDoodadBucket     s_doodadBuckets[kBuckets];
CMapDoodadDefList s_doodadDefs;
CMapObjBucket     s_mapObjBuckets[kBuckets];
CMapObjDefList    s_mapObjDefs;

uint32_t Bucket(int32_t key) { return (uint32_t)key & (kBuckets - 1); }

void InsertDoodadDef(CMapDoodadDef* def) {
  s_doodadBuckets[Bucket(def->uniqueId)].Link(def);
  s_doodadDefs.Link(def);
}

void InsertMapObjDef(CMapObjDef* def) {
  s_mapObjBuckets[Bucket((int32_t)def->uniqueId)].Link(def);
  s_mapObjDefs.Link(def);
}

// Every member a placement sets, for a record that comes back from its pool.
void ResetDoodadDef(CMapDoodadDef* def, int32_t uniqueId, uint32_t ownerId) {
  def->uniqueId     = uniqueId;
  def->ownerId      = ownerId;
  def->flags        = 0;
  def->doodadFlags  = 0;
  def->scale        = 1.0f;
  def->placementMat = C44Matrix();
  def->mat          = C44Matrix();
  def->invMat       = C44Matrix();
  def->collisionBox = CAaBox();
  def->modelName    = nullptr;
  def->nameOrOwner  = nullptr;
  def->ambColor     = CImVector(0u);
  def->dirColor     = CImVector(0u);
  def->lightFactor  = 1.0f;
  def->soundLoop    = 0;
  def->owner1 = def->owner2 = 0;
}

void SetPointBounds(CMapBaseObj* obj, const C3Vector& position) {
  obj->position     = position;
  obj->bbox         = CAaBox(position, position);
  obj->sphereCenter = position;
  obj->sphereRadius = 0.0f;
}

}  // namespace

// ---- tables ----------------------------------------------------------------------------------------------
CMapDoodadDef* MapFindDoodadDef(int32_t uniqueId, uint32_t ownerId) {
  CDoodadBucket& bucket = s_doodadBuckets[Bucket(uniqueId)];
  for (CMapDoodadDef* def = bucket.Head(); def; def = bucket.Next(def))
    if (def->uniqueId == uniqueId && def->ownerId == ownerId)
      return def;
  return nullptr;
}

CMapObjDef* MapFindMapObjDef(int32_t uniqueId) {
  CMapObjBucket& bucket = s_mapObjBuckets[Bucket(uniqueId)];
  for (CMapObjDef* def = bucket.Head(); def; def = bucket.Next(def))
    if ((int32_t)def->uniqueId == uniqueId)
      return def;
  return nullptr;
}

CMapDoodadDefList& MapDoodadDefList() { return s_doodadDefs; }
CMapObjDefList&    MapMapObjDefList() { return s_mapObjDefs; }

void MapRemoveDoodadDef(CMapDoodadDef* doodadDef) {
  doodadDef->hashLink.Unlink();
  doodadDef->hashListLink.Unlink();
}

void MapRemoveMapObjDef(CMapObjDef* mapObjDef) {
  mapObjDef->uniqueLink.Unlink();
  mapObjDef->areaLink.Unlink();
}

bool MapHasParent(const CMapBaseObj* owner, const CMapBaseObj* parent) {
  for (CMapBaseObjLink* link = owner->parentLinkList.Head(); link; link = owner->parentLinkList.Next(link))
    if (link->parent == parent)
      return true;
  return false;
}

// ---- placements from files -------------------------------------------------------------------------------
C3Vector MapPlacementPosition(const float pos[3], const C3Vector& offset) {
  return C3Vector(offset.x - pos[2], offset.y - pos[0], offset.z + pos[1]);
}

C44Matrix MapPlacementMatrix(const C3Vector& position, const float rot[3]) {
  C44Matrix m;
  m.Translate(position);
  m.Rotate((rot[1] + 180.0f) * kDegrees, C3Vector(0.0f, 0.0f, 1.0f), true);
  m.Rotate(rot[0] * kDegrees, C3Vector(0.0f, 1.0f, 0.0f), true);
  m.Rotate(rot[2] * kDegrees, C3Vector(1.0f, 0.0f, 0.0f), true);
  return m;
}

CMapDoodadDef* MapCreateDoodadDefFromPlacement(const SMDoodadDef& placement, const C3Vector& offset) {
  if (CMapDoodadDef* def = MapFindDoodadDef((int32_t)placement.uniqueId, 0))
    return def;
  const char* name = MapGetDoodadName(placement.nameIndex);
  if (!name)
    return nullptr;   // reported by the name table
  CMapDoodadDef* def = MapMemAllocDoodadDef();
  WORLD_ASSERT(def, "doodadDef");
  if (!def)
    return nullptr;
  ResetDoodadDef(def, (int32_t)placement.uniqueId, 0);
  InsertDoodadDef(def);
  SetPointBounds(def, MapPlacementPosition(placement.pos, offset));
  def->scale     = (float)placement.scale / 1024.0f;
  def->modelName = name;
  def->mat       = MapPlacementMatrix(def->position, placement.rot);
  def->mat.Scale(def->scale);
  def->invMat = def->mat.AffineInverse(def->scale);
  return def;
}

CMapObjDef* MapCreateMapObjDefFromPlacement(const SMMapObjDef& placement, const C3Vector& offset) {
  if (CMapObjDef* def = MapFindMapObjDef((int32_t)placement.uniqueId))
    return def;
  const char* name = MapGetMapObjName(placement.nameIndex);
  if (!name)
    return nullptr;
  CMapObjDef* def = MapMemAllocMapObjDef();
  WORLD_ASSERT(def, "mapObjDef");
  if (!def)
    return nullptr;
  def->uniqueId  = placement.uniqueId;
  def->flags     = 0;
  def->nameIndex = placement.nameIndex;
  def->doodadSet = placement.doodadSet;
  def->nameSet   = placement.nameSet;
  def->lights.Clear();
  InsertMapObjDef(def);
  def->position = MapPlacementPosition(placement.pos, offset);
  const float* e = placement.extentsLow;
  const float* f = placement.extentsHigh;
  def->bbox = CAaBox(C3Vector(offset.x - f[2], offset.y - f[0], offset.z + e[1]),
                     C3Vector(offset.x - e[2], offset.y - e[0], offset.z + f[1]));
  def->sphereCenter = (def->bbox.min + def->bbox.max) * 0.5f;
  def->sphereRadius = (def->bbox.max - def->sphereCenter).Mag();
  def->mat          = MapPlacementMatrix(def->position, placement.rot);
  def->invMat       = def->mat.AffineInverse();
  def->mapObj       = CMapObj::Create(name);
  return def;
}
