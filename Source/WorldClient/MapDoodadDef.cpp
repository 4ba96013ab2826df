// Placements: the tables of doodad and map-object definitions and the definitions made from the
// placements of the map's files.
#include "WorldClient/MapDoodadDef.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "Model/Model.h"
#include "SoundInterface/SoundInterface.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapObjFile.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"
#include "YStr.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Runtime ids are negative, so the cast comes before the mask: -2 becomes 0xFFFFFFFE and lands in
// bucket 254.
uint32_t Bucket(int32_t key) { return (uint32_t)key & (kBuckets - 1); }

// No duplicate test is made here; callers look the key up first. The key must be set before the
// call, and changing uniqueId while the record is linked would leave it in a bucket that lookups
// no longer search.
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
  // The two halves of the key. The bucket comes from uniqueId alone, so this has to run before
  // InsertDoodadDef.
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
  // A factor of 1 leaves the global light's directional intensity unchanged in SetupLights.
  def->lightFactor  = 1.0f;
  def->soundLoop    = 0;
  def->modelMade    = 0;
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
  // Doodad 5 of two different buildings shares bucket 5, and only ownerId tells the records apart.
  // Owner 0 is used for placements from the map files and for those made at run time.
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

// Unlinks the record and nothing more: the record is not freed here, its model is not closed and
// its links to parents are not touched.
void MapRemoveDoodadDef(CMapDoodadDef* doodadDef) {
  doodadDef->hashLink.Unlink();
  doodadDef->hashListLink.Unlink();
}

void MapRemoveMapObjDef(CMapObjDef* mapObjDef) {
  mapObjDef->uniqueLink.Unlink();
  mapObjDef->areaLink.Unlink();
}

// Walks the child's own links upwards, so the cost grows with its number of parents and not with
// the number of children the parent holds. Callers test this before MapLinkChild, so that a
// repeated reference does not link the same pair twice.
bool MapHasParent(const CMapBaseObj* owner, const CMapBaseObj* parent) {
  for (CMapBaseObjLink* link = owner->parentLinkList.Head(); link; link = owner->parentLinkList.Next(link))
    if (link->parent == parent)
      return true;
  return false;
}

// ---- placements from files -------------------------------------------------------------------------------
C3Vector MapPlacementPosition(const float pos[3], const C3Vector& offset) {
  // The file keeps height in its second value, and its two horizontal axes run against the map's
  // and are swapped. With offset (100, 100, 0), a file position of (10, 5, 30) becomes (70, 90,
  // 5).
  return C3Vector(offset.x - pos[2], offset.y - pos[0], offset.z + pos[1]);
}

C44Matrix MapPlacementMatrix(const C3Vector& position, const float rot[3]) {
  C44Matrix m;
  m.Translate(position);
  // The file's angles are in degrees and Rotate is given radians. The added half turn goes with
  // MapPlacementPosition negating both horizontal axes, which amounts to a half turn about z. The
  // order of the three turns is part of the result: swapping them gives another orientation.
  m.Rotate((rot[1] + 180.0f) * kDegrees, C3Vector(0.0f, 0.0f, 1.0f), true);
  m.Rotate(rot[0] * kDegrees, C3Vector(0.0f, 1.0f, 0.0f), true);
  m.Rotate(rot[2] * kDegrees, C3Vector(1.0f, 0.0f, 0.0f), true);
  return m;
}

// A placement met again under the same unique id returns the record made first, and its other
// values are ignored. No model is made here; modelName is what MapCreateDoodadModel later works
// from. Null means the name is not in the table or no record could be allocated.
CMapDoodadDef* MapCreateDoodadDefFromPlacement(const SMDoodadDef& placement, const C3Vector& offset) {
  if (CMapDoodadDef* def = MapFindDoodadDef((int32_t)placement.uniqueId, 0))
    return def;
  const char* name = MapGetDoodadName(placement.nameIndex);
  if (!name)
    return nullptr;   // reported by the name table
  CMapDoodadDef* def = MapMemAllocDoodadDef();
  YASSERTTEXT(def, "doodadDef");
  if (!def)
    return nullptr;
  ResetDoodadDef(def, (int32_t)placement.uniqueId, 0);
  InsertDoodadDef(def);
  SetPointBounds(def, MapPlacementPosition(placement.pos, offset));
  // Fixed point with 1024 as full size: 512 gives 0.5. It must be set before the matrix below is
  // scaled by it.
  def->scale     = (float)placement.scale / 1024.0f;
  // The pointer is stored, not the text, so the name has to stay valid for as long as the model
  // may be created or recreated.
  def->modelName = name;
  def->mat       = MapPlacementMatrix(def->position, placement.rot);
  def->mat.Scale(def->scale);
  // The matrix carries a uniform scale, so the inverse is given that scale too. Map objects are
  // placed without one and use the plain form.
  def->invMat = def->mat.AffineInverse(def->scale);
  return def;
}

// Works like the doodad version: an existing record with this id is returned as it is. The box and
// sphere come from the placement's extents, so the definition has usable bounds before the map
// object itself has been read.
CMapObjDef* MapCreateMapObjDefFromPlacement(const SMMapObjDef& placement, const C3Vector& offset) {
  if (CMapObjDef* def = MapFindMapObjDef((int32_t)placement.uniqueId))
    return def;
  const char* name = MapGetMapObjName(placement.nameIndex);
  if (!name)
    return nullptr;
  CMapObjDef* def = MapMemAllocMapObjDef();
  YASSERTTEXT(def, "mapObjDef");
  if (!def)
    return nullptr;
  def->uniqueId  = placement.uniqueId;
  def->flags     = 0;
  def->nameIndex = placement.nameIndex;
  def->doodadSet = placement.doodadSet;
  def->nameSet   = placement.nameSet;
  // A pooled record may have named another building.
  def->cachedName = nullptr;
  // With no slots, MapCreateGroupLights skips each light index until MapCreateMapObjDefGroups has
  // sized the array.
  def->lights.Clear();
  InsertMapObjDef(def);
  def->position = MapPlacementPosition(placement.pos, offset);
  const float* e = placement.extentsLow;
  const float* f = placement.extentsHigh;
  // Negating the horizontal axes swaps their ends, so the high extents give the minimum in x and
  // y, while height keeps its order. With offset.x 100, low 20 and high 30, x runs from 70 to 80.
  def->bbox = CAaBox(C3Vector(offset.x - f[2], offset.y - f[0], offset.z + e[1]),
                     C3Vector(offset.x - e[2], offset.y - e[0], offset.z + f[1]));
  def->sphereCenter = (def->bbox.min + def->bbox.max) * 0.5f;
  // Half the box's diagonal, so the sphere passes through the corners and encloses the whole box.
  def->sphereRadius = (def->bbox.max - def->sphereCenter).Mag();
  def->mat          = MapPlacementMatrix(def->position, placement.rot);
  def->invMat       = def->mat.AffineInverse();
  def->mapObj       = CMapObj::Create(name);
  return def;
}

// ---- map objects' groups, doodads and lights -------------------------------------------------------------
namespace {

// Either bit is enough to make a group outdoors.
constexpr uint32_t kGroupOutdoorFlags = 0x08 | 0x40;   // the map object group's flags that make it outdoors
constexpr float    kGroupLightFactor  = 0.7f;
constexpr uint32_t kDiffuseFloor      = 112;
constexpr uint32_t kAmbientCeiling    = 96;

C3Vector Sphere(const CAaBox& box, float* radius) {
  // Centre of the box and half its diagonal. A box from (0,0,0) to (2,2,2) gives centre (1,1,1)
  // and a radius of about 1.73.
  C3Vector c = (box.min + box.max) * 0.5f;
  *radius    = (box.max - c).Mag();
  return c;
}

}  // namespace

// The key is the doodad's index in the map object together with the owner's id, so two groups that
// refer to the same doodad get one shared record. modelName is kept as a pointer into the caller's
// name block.
CMapDoodadDef* MapCreateMapObjDoodadDef(uint32_t doodadIndex, const SMODoodadDef& record, const char* modelName,
                                        uint32_t ownerId, const C44Matrix& defMat) {
  if (CMapDoodadDef* def = MapFindDoodadDef((int32_t)doodadIndex, ownerId))
    return def;
  CMapDoodadDef* def = MapMemAllocDoodadDef();
  YASSERTTEXT(def, "doodadDef");
  if (!def)
    return nullptr;
  ResetDoodadDef(def, (int32_t)doodadIndex, ownerId);
  InsertDoodadDef(def);
  SetPointBounds(def, record.position * defMat);
  def->scale = record.scale;
  C44Matrix placement;
  placement.Translate(record.position);
  placement.Rotate(C4Quaternion(record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]));
  placement.Scale(record.scale);
  // Kept relative to the map object, so that UpdateTransform can derive a new world matrix from a
  // moved parent and LightFromGroup can orient its probes in the object's own space.
  def->placementMat = placement;
  // Vectors are rows here: the doodad's own placement applies first, the building's second.
  def->mat          = placement * defMat;
  def->modelName    = modelName;
  MapSplitLightColour(CImVector(record.color), &def->dirColor, kDiffuseFloor, &def->ambColor, kAmbientCeiling);
  return def;
}

// Needs the map object's data and def->mat. It replaces the bounds taken from the placement with
// the object's own, then makes one group record for each group, linked under the definition.
void MapCreateMapObjDefGroups(CMapObj* mapObj, CMapObjDef* def) {
  YASSERTTEXT(mapObj, "mapObj");
  YASSERTTEXT(def, "mapObjDef");
  if (!mapObj || !def)
    return;
  def->flags |= CMapObjDef::Flag_Prepared;
  def->bbox         = mapObj->GetBounds().TransformedBy(def->mat);
  float radius      = 0.0f;
  C3Vector centre;
  mapObj->GetSphere(&centre, &radius);
  def->sphereCenter = centre * def->mat;
  // The radius is used unscaled because a map object's matrix holds only a move and turns.
  def->sphereRadius = radius;
  def->ambColor     = mapObj->ambColor;
  // One slot for each light of the map object, empty at first and filled by MapCreateGroupLights
  // when a group refers to it. This has to come before any group's lights are made, since the loop
  // below clears the slots.
  def->lights.SetCount(mapObj->lightCount);
  for (uint32_t i = 0; i < def->lights.Count(); ++i)
    def->lights[i] = nullptr;
  for (uint32_t g = 0; g < mapObj->GetGroupCount(); ++g) {
    CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
    YASSERTTEXT(group, "mapObjDefGroup");
    if (!group)
      return;
    MapLinkChild(group, def, &def->groupLinkList);
    group->bbox = mapObj->GetGroupBounds(g).TransformedBy(def->mat);
    YASSERTTEXT(group->bbox.min != group->bbox.max, "mapObjDefGroup->aaBox.b != mapObjDefGroup->aaBox.t");
    group->sphereCenter = Sphere(group->bbox, &group->sphereRadius);
    group->groupIndex   = g;
    group->cachedName   = nullptr;
    // Each group gets exactly one of the two flags. Group flags 0x2040 masked by 0x48 leave 0x40,
    // so outdoor; 0x2000 leaves 0, so indoor. The doodad and light code branches on Flag_Indoor.
    group->flags        = (mapObj->GetGroupFlags(g) & kGroupOutdoorFlags) ? CMapObjDefGroup::Flag_Outdoor
                                                                          : CMapObjDefGroup::Flag_Indoor;
  }
}

// Turns the group's doodad references into records linked under defGroup. A bad index, a doodad of
// another set or a failed allocation skips that reference and the loop goes on.
void MapCreateGroupDoodads(CMapObj* mapObj, CMapObjGroup* mapObjGroup, CMapObjDef* def, CMapObjDefGroup* defGroup) {
  YASSERTTEXT(mapObj, "mapObj");
  YASSERTTEXT(mapObjGroup, "mapObjGroup");
  YASSERTTEXT(def, "mapObjDef");
  YASSERTTEXT(defGroup, "mapObjDefGroup");
  if (!mapObj || !mapObjGroup || !def || !defGroup)
    return;
  for (uint32_t i = 0; i < mapObjGroup->doodadRefCount; ++i) {
    uint32_t index = mapObjGroup->doodadRefList[i];
    if (index >= mapObj->doodadDefCount)
      continue;   // the map object's reader keeps the references within its records
    int32_t set = mapObj->GetDoodadSet(index);
    // Set 0 is placed for every building, and another set only when the definition asks for it.
    // With doodadSet 2, doodads of sets 0 and 2 appear while those of 1 and 3 are left out.
    if (set != 0 && set != (int32_t)def->doodadSet)
      continue;
    const SMODoodadDef& record = mapObj->doodadDefList[index];
    if (record.nameOffset >= mapObj->doodadNameBytes)
      continue;
    // The added 1 keeps a building with unique id 0 from sharing owner 0 with the free-standing
    // doodads. An id of -1 would wrap to 0, and run-time ids start below it at -2.
    CMapDoodadDef* doodad = MapCreateMapObjDoodadDef(index, record, mapObj->doodadNameList + record.nameOffset,
                                                     def->uniqueId + 1, def->mat);
    if (!doodad)
      continue;
    if (!MapHasParent(doodad, defGroup))
      MapLinkChild(doodad, defGroup, &defGroup->doodadDefLinkList);
    // Once an indoor group has claimed a shared doodad, an outdoor group that also refers to it
    // does not clear the flag, so the doodad keeps its own colours in SetupLights.
    if (defGroup->flags & CMapObjDefGroup::Flag_Indoor)
      doodad->flags |= CMapDoodadDef::Flag_LitByGroup;
    else
      doodad->lightFactor = 1.0f;
  }
  defGroup->flags |= CMapObjDefGroup::Flag_DoodadsPlaced;
}

// Makes lights on first reference and links them under each group that uses them.
// MapCreateMapObjDefGroups must have sized def->lights first.
void MapCreateGroupLights(CMapObj* mapObj, CMapObjGroup* mapObjGroup, CMapObjDef* def, CMapObjDefGroup* defGroup) {
  YASSERTTEXT(mapObj, "mapObj");
  YASSERTTEXT(mapObjGroup, "mapObjGroup");
  YASSERTTEXT(def, "mapObjDef");
  YASSERTTEXT(defGroup, "mapObjDefGroup");
  if (!mapObj || !mapObjGroup || !def || !defGroup)
    return;
  for (uint32_t i = 0; i < mapObjGroup->lightRefCount; ++i) {
    uint32_t index = mapObjGroup->lightRefList[i];
    if (index >= mapObj->lightCount || index >= def->lights.Count())
      continue;
    const SMOLight& record = mapObj->lightList[index];
    // Records of any type other than 0 get no light, and their slot stays null.
    if (record.type != 0)
      continue;
    // A reference into the array, so the assignment below stores the new light for the next group
    // that names the same index. Such a group skips the setup and just adds its own link.
    CMapLight*& slot = def->lights[index];
    if (!slot) {
      if (!(slot = MapLightCreate()))
        continue;
      slot->light.m_position = record.position * def->mat;
      slot->attenStart       = record.attenStart;
      slot->attenEnd         = record.attenEnd;
      // With start 2 and end 10 this is 0.125. An end at or before the start gives 0, which avoids
      // the division and tells MapCacheLight that the light has no falloff range.
      slot->attenRecip       = record.attenEnd > record.attenStart ? 1.0f / (record.attenEnd - record.attenStart) : 0.0f;
      slot->light.m_dirColor     = CImVector(record.color);
      slot->light.m_dirIntensity = record.intensity;
      MapLightEnable(slot, 1);
      slot->light.m_flags |= CGxLight::F_Positional;
      slot->light.m_linearAttenuation = kGroupLightFactor;
    }
    if (defGroup->flags & CMapObjDefGroup::Flag_Indoor)
      CMapLight::ComputeBounds(slot);
    else
      CMapLight::Update(slot);
    if (!MapHasParent(slot, defGroup))
      MapLinkChild(slot, defGroup, &defGroup->lightLinkList);
  }
  defGroup->flags |= CMapObjDefGroup::Flag_LightsPlaced;
}

// ---- doodad models ------------------------------------------------------------------------------------
namespace {

const char* const kStand[] = {"Stand"};

// Picks another random animation each time one ends, which keeps the doodad moving. The argument
// is the raw definition pointer, so the record must outlive the model's callbacks.
int AnimDone(void* arg) {
  CMapDoodadDef* def = static_cast<CMapDoodadDef*>(arg);
  if (def && def->model)
    ModelSetRandomAnimation(def->model, 0, 0);
  return 1;
}

// Reads the digits after the four-character tag: "$DSL1234" gives 1234, and no digits give 0. The
// bound stops after nine significant digits, so the largest result is 999999999 and 32 bits cannot
// overflow.
uint32_t SoundIdOf(const char* name) {
  uint32_t id = 0;
  for (const char* p = name + 4; *p >= '0' && *p <= '9' && id < 100000000u; ++p)
    id = id * 10 + (uint32_t)(*p - '0');
  return id;
}

void AnimEvent(const char* name, const C3Vector* position, void* arg) {
  CMapDoodadDef* def = static_cast<CMapDoodadDef*>(arg);
  if (!def || !name || !position)
    return;
  if (std::strncmp(name, "$DSL", 4) == 0) {
    // The event can come again each time the animation plays, so a loop is started only while none
    // is held. The one-shot below plays at every event.
    if (!def->soundLoop)
      def->soundLoop = SoundInterfaceAddDoodadEmitter(SoundIdOf(name), *position);
  } else if (std::strncmp(name, "$DSO", 4) == 0) {
    SoundInterfacePlayDoodadOneShot(SoundIdOf(name), *position);
  }
}

// Needs a model and an up-to-date def->mat. The boxes and the sphere's centre go through the
// matrix, which includes the scale; the radius does not, so it is multiplied by def->scale.
void BoundsFromModel(CMapDoodadDef* def) {
  CAaBox   box, collision;
  C3Vector centre;
  float    radius = 0.0f;
  ModelGetBoundingBox(def->model, &box);
  ModelGetBoundingSphere(def->model, &centre, &radius);
  ModelGetCollisionBounds(def->model, &collision);
  def->sphereCenter = centre * def->mat;
  def->sphereRadius = radius * def->scale;
  def->bbox         = box.TransformedBy(def->mat);
  def->collisionBox = collision.TransformedBy(def->mat);
}

}  // namespace

// Maps the world's render flags to model creation flags. The two sets of bits are unrelated:
// 0x8000 in the world's flags adds 0x100, while 0x8000 in the result asks for a load that is
// waited for.
uint32_t MapDoodadModelFlags(int wait) {
  uint32_t world = CWorld::renderFlags;
  uint32_t flags = (world & 0x4000) ? 0x2882 : 0x2802;
  if (world & 0x8000)
    flags |= 0x100;
  if (g_mapLoadSynchronous || wait)
    flags |= 0x8000;
  // The top bit wins over 0x800000 when both are set. The shift binds before the or: an anisotropy
  // of 4 contributes 0x80000 beside the 0x10000.
  if (world & 0x80000000u)
    flags |= 0x10000 | CWorld::anisotropy << 17;
  else if (world & 0x800000)
    flags |= 0x1000;
  return flags;
}

// Makes the model from modelName and hooks up its callbacks. If creation fails the definition
// stays in use without a model and keeps the bounds it had.
void MapCreateDoodadModel(CMapDoodadDef* def, int wait) {
  YASSERTTEXT(def, "doodadDef");
  if (!def || !def->modelName)
    return;
  MODELCREATEPARAMS params;
  params.flags         = MapDoodadModelFlags(wait);
  params.sequenceNames = kStand;
  params.numSequences  = 1;
  CStatus status;
  def->model = ModelCreate(def->modelName, &params, &status);
  YASSERTTEXT(def->model, "doodadDef->model");
  if (!def->model)
    return;
  // Marks the model as made here, which is what lets MapRecreateDoodadModels close and replace it.
  def->modelMade = 1;
  ModelSetRandomAnimation(def->model, 0, 0);
  ModelSetAnimDoneCallback(def->model, AnimDone, def);
  ModelSetAnimEventCallback(def->model, AnimEvent, def, 0);
  ModelSetCallback(def->model, MapModelLightCallback, def, 0);
  // A model still loading has no bounds to read yet, so its definition keeps the earlier ones
  // until MapSetDoodadBoundsFromModel is called for it.
  if (g_mapLoadSynchronous || ModelIsLoaded(def->model, 1))
    MapSetDoodadBoundsFromModel(def);
}

void MapSetDoodadBoundsFromModel(CMapDoodadDef* def) {
  YASSERTTEXT(def, "doodadDef");
  if (!def || !def->model)
    return;
  BoundsFromModel(def);
  def->flags |= CMapDoodadDef::Flag_ModelBounds;
}

void MapRecreateDoodadModels() {
  // Loading is forced to be synchronous so that each new model's bounds are set before the loop
  // moves on. The old value is saved because the caller may already have been in that mode.
  int wasSynchronous   = g_mapLoadSynchronous;
  g_mapLoadSynchronous = 1;
  // All the names leave the cache before any model is made again. In a single pass, the second of
  // two doodads sharing a file would throw out the entry the first had just reloaded.
  for (CMapDoodadDef* def = s_doodadDefs.Head(); def; def = s_doodadDefs.Next(def))
    if (def->model && def->modelMade && def->modelName)
      ModelCacheRemove(def->modelName);
  for (CMapDoodadDef* def = s_doodadDefs.Head(); def; def = s_doodadDefs.Next(def)) {
    // A model the world handed in is the world's to keep.
    if (!def->model || !def->modelMade)
      continue;
    HandleClose(def->model);
    // Cleared before the new attempt, so a failed creation leaves no closed handle behind.
    def->model = nullptr;
    MapCreateDoodadModel(def, 1);
  }
  g_mapLoadSynchronous = wasSynchronous;
}

void MapSetDoodadLayerMode(int on) {
  // Models handed in by the world get the mode as well, since modelMade is not tested here.
  for (CMapDoodadDef* def = s_doodadDefs.Head(); def; def = s_doodadDefs.Next(def))
    if (def->model)
      ModelSetLayerMode(def->model, on);
}

// ---- CMapDoodadDef ------------------------------------------------------------------------------------
void CMapDoodadDef::UpdateTransform(const C44Matrix& parent) {
  // Follows a moving parent: the world matrix is worked out afresh from placementMat, so repeated
  // calls build up no error. Without a model nothing changes, not even the position.
  if (!model)
    return;
  // The cached lights were chosen for the old position; SetupLights rebuilds them at the next
  // draw.
  flags |= Flag_LightsDirty;
  // Row d of the matrix holds the translation, here the doodad's position relative to the parent.
  position = C3Vector(placementMat.d0, placementMat.d1, placementMat.d2) * parent;
  mat      = placementMat * parent;
  BoundsFromModel(this);
}

void CMapDoodadDef::GetSphere(float sphere[4]) const {
  sphere[0] = sphereCenter.x;
  sphere[1] = sphereCenter.y;
  sphere[2] = sphereCenter.z;
  sphere[3] = sphereRadius;
}

// ---- lighting --------------------------------------------------------------------------------------------
namespace {

// A unit vector pointing mostly down. SetupLights puts it in m_position, which holds the direction
// for a light that is not positional.
const C3Vector kInteriorDirection(-0.30822f, -0.30822f, -0.9f);
const C3Vector kProbes[6] = {C3Vector(0, 0, 1),  C3Vector(0, 0, -1), C3Vector(1, 0, 0),
                             C3Vector(-1, 0, 0), C3Vector(0, 1, 0),  C3Vector(0, -1, 0)};
// Distances to lights are measured from a point this far above the object's position.
constexpr float kLightHeight = 1.1666666f;

CMapCacheLight* TakeCacheLight(CMapCacheLightList* cache) {
  CMapCacheLight* rec = MapMemAllocCacheLight();
  YASSERTTEXT(rec, "cacheLight");
  if (rec)
    cache->Link(rec, STPL_LINK_AFTER, nullptr);
  return rec;
}

// In a link, owner is the child and parent is the holder, so the light is read from owner.
void OfferLights(CMapCacheLightList* cache, CMapChildLinkList& lights, const C3Vector& position) {
  for (CMapBaseObjLink* link = lights.Head(); link; link = lights.Next(link))
    MapCacheLight(cache, static_cast<CMapLight*>(link->owner), position);
}

}  // namespace

void MapFreeLightCache(CMapCacheLightList* cache) {
  // The loop ends only because freeing a record also takes it off the list; without that, Head
  // would return the same record again.
  while (CMapCacheLight* rec = cache->Head())
    MapMemFreeCacheLight(rec);
}

// Reduces a nearby point light to a directional one as seen from the object. Lights out of reach
// add no record.
void MapCacheLight(CMapCacheLightList* cache, const CMapLight* light, const C3Vector& position) {
  if (light->attenRecip == 0.0f) {
    if (CMapCacheLight* rec = TakeCacheLight(cache))
      rec->light = light->light;
    return;
  }
  C3Vector v = position + C3Vector(0.0f, 0.0f, kLightHeight) - light->light.m_position;
  float    d = v.Mag();
  if (d >= light->attenEnd)
    return;
  // Full strength up to attenStart, then a straight fall to 0 at attenEnd. With start 2, end 10
  // and distance 4, t is 1 - 2 * 0.125 = 0.75.
  float t = d < light->attenStart ? 1.0f : 1.0f - (d - light->attenStart) * light->attenRecip;
  CMapCacheLight* rec = TakeCacheLight(cache);
  if (!rec)
    return;
  rec->light           = light->light;
  rec->light.m_flags   = (rec->light.m_flags & ~(uint32_t)CGxLight::F_Positional) | CGxLight::F_Enabled;
  // Direction from the light to the object. At distance 0 there is none to normalise, so straight
  // down is used.
  rec->light.m_position = d > 0.0f ? v * (1.0f / d) : C3Vector(0.0f, 0.0f, -1.0f);
  // The falloff is now in the intensity, so the attenuation below is made constant to keep
  // distance from counting twice.
  rec->light.m_dirIntensity         = t;
  rec->light.m_constantAttenuation  = 1.0f;
  rec->light.m_linearAttenuation    = 0.0f;
  rec->light.m_quadraticAttenuation = 0.0f;
}

// Starts from an empty cache and gathers the lights of the object's parents. The position is fixed
// into the records, so the cache holds only until the object or its lights move, which the dirty
// flag signals.
void MapRebuildLightCache(CMapBaseObj* object, CMapCacheLightList* cache, const C3Vector& position) {
  MapFreeLightCache(cache);
  for (CMapBaseObjLink* link = object->parentLinkList.Head(); link; link = object->parentLinkList.Next(link)) {
    CMapBaseObj* parent = link->parent;
    if (!parent)
      continue;
    // The type bits decide the cast, since chunks and map object groups each have their own light
    // list. Parents of other types offer no lights.
    if (parent->GetType() & CMapBaseObj::Type_Chunk)
      OfferLights(cache, static_cast<CMapChunk*>(parent)->lightLinkList, position);
    else if (parent->GetType() & CMapBaseObj::Type_MapObjDefGroup)
      OfferLights(cache, static_cast<CMapObjDefGroup*>(parent)->lightLinkList, position);
  }
  object->flags &= (uint16_t)~CMapBaseObj::Flag_LightsDirty;
}

void CMapDoodadDef::SetupLights() {
  if (flags & Flag_LightsDirty)
    MapRebuildLightCache(this, &cacheLights, position);
  // A copy, so the changes below stay with this doodad and do not reach the global light.
  CGxLight first = MapGlobalLight()->light;
  if (flags & Flag_LitByGroup) {
    first.m_position     = kInteriorDirection;
    first.m_ambColor     = ambColor;
    first.m_dirColor     = dirColor;
    first.m_ambIntensity = first.m_dirIntensity = 1.0f;
  } else {
    first.m_dirIntensity *= lightFactor;
  }
  const C3Vector& eye  = CWorld::GetCameraPosition();
  uint32_t        next = 0;
  GxLightSet(next++, &first, eye);
  // Slot 0 is taken by the main light, so at most Gx_MaxLights - 1 cached lights are used and the
  // rest are ignored.
  for (CMapCacheLight* rec = cacheLights.Head(); rec && next < Gx_MaxLights; rec = cacheLights.Next(rec)) {
    GxLightSet(next, &rec->light, eye);
    GxLightEnable(next++, 1);
  }
  // Turns off the slots left unused, which may still hold lights from an object drawn before.
  for (; next < Gx_MaxLights; ++next)
    GxLightEnable(next, 0);
}

// Colours an object from the lightmaps around it: six probes are cast from its position, the
// closest hit supplies the colour, and MapSplitLightColour turns that into diffuse and ambient.
void CMapDoodadDef::LightFromGroup(CMapObjDef* mapObjDef, CMapObjDefGroup*) {
  if (!mapObjDef || !mapObjDef->mapObj)
    return;
  // The probes run in the map object's own space, the space placementMat also belongs to.
  C3Vector p(position * mapObjDef->invMat);
  C3Vector row(placementMat.a0, placementMat.a1, placementMat.a2);
  float    rowLength = row.Mag();
  // The row's length is the placement's scale. Dividing by it cancels the stretch: at scale 2 a
  // reach of 3 uses s = 0.5 and the probe is still 3 long. A length near zero is skipped because
  // it cannot be divided by.
  if (rowLength >= 1e-6f) {
    float     s      = 1.0f / rowLength;
    C33Matrix linear = placementMat.Linear();
    // A short reach is tried first, at least 3 and no less than the object's radius. The long one
    // is used only when no short probe hit.
    for (float L : {std::max(3.0f, sphereRadius), 50.0f}) {
      bool      hit  = false;
      float     best = 0.0f;
      CImVector colour(0u);
      for (const C3Vector& probe : kProbes) {
        C3Vector  v = (probe * linear) * (L * s);
        CImVector c(0u);
        float     d = 1.0f;
        if (!mapObjDef->mapObj->GetSegmentLightmapColor(p, p + v, &c, &d))
          continue;
        if (!hit || d < best)
          hit = true, best = d, colour = c;
      }
      if (hit) {
        MapSplitLightColour(colour, &dirColor, kDiffuseFloor, &ambColor, kAmbientCeiling);
        return;
      }
    }
  }
  // Reached when no probe hit or the scale was too small. Only the ambient colour is replaced;
  // dirColor keeps its value.
  ambColor = CImVector(0xFFFFFF00u);
}

// Splits one colour into a diffuse part whose brightest channel is raised to about floor, and an
// ambient part whose brightest channel is held to ceiling. The ratio between channels is kept,
// apart from rounding.
void MapSplitLightColour(CImVector colour, CImVector* diffuse, uint32_t floor, CImVector* ambient, uint32_t ceiling) {
  uint32_t m = std::max({(uint32_t)colour.r, (uint32_t)colour.g, (uint32_t)colour.b});
  // Keeps the divisions below valid for black, which stays black because its value is 0.
  if (m == 0)
    m = 1;
  *diffuse = colour;
  if (m < floor) {
    C3Vector hsv, rgb;
    RGBtoHSV(colour.ToC3Vector(), hsv);
    // Scales brightness alone, leaving hue and saturation: (56, 28, 0) with floor 112 is doubled
    // to about (112, 56, 0).
    hsv.z = (float)((double)hsv.z * floor / m);
    HSVtoRGB(hsv, rgb);
    *diffuse = CImVector(0xFF, (uint8_t)std::min(255.0, 255.0 * rgb.x), (uint8_t)std::min(255.0, 255.0 * rgb.y),
                         (uint8_t)std::min(255.0, 255.0 * rgb.z));
  }
  *ambient = colour;
  if (ceiling < m) {
    // For (200, 100, 50) with ceiling 96, k is 122 and the result is (96, 48, 24). Adding 255
    // before the division makes up for the fraction lost in k.
    uint32_t k = (uint32_t)((double)ceiling * 255.0 / m);
    ambient->r = (uint8_t)((k * colour.r + 255) / 256);
    ambient->g = (uint8_t)((k * colour.g + 255) / 256);
    ambient->b = (uint8_t)((k * colour.b + 255) / 256);
  }
}

// ---- run-time placements ---------------------------------------------------------------------------------
namespace {
constexpr float kSquare = 4.1666665f;

float Snap(float corner) {
  // In double, as the figures of this grid were made: a corner on the grid stays.
  double k = std::nearbyint(((double)corner + kSquare) * 0.24 - 0.5);
  // The result is what the caller subtracts. A corner at 5 gives k = 2 and a result of about
  // -3.33, so the corner moves up to 8.33.
  return (float)((double)corner - k * kSquare);
}
}  // namespace

// Adjusts x and y of the position so that the low corner of the turned box lands on the grid;
// height is left alone. The definition itself is not moved, and without loaded bounds the position
// stays as given.
void MapSnapObjectDef(CMapBaseObj* def, C3Vector* position, float angle) {
  if (!def || !position)
    return;
  CAaBox box;
  if (def->GetType() & CMapBaseObj::Type_MapObjDef) {
    CMapObj* mapObj = static_cast<CMapObjDef*>(def)->mapObj;
    if (!mapObj || !mapObj->IsLoaded())
      return;
    box = mapObj->GetBounds();
  } else if (def->GetType() & CMapBaseObj::Type_DoodadDef) {
    HMODEL model = static_cast<CMapDoodadDef*>(def)->model;
    if (!model || !ModelGetBoundingBox(model, &box))
      return;
  } else {
    return;
  }
  C44Matrix m;
  m.Translate(*position);
  m.Rotate(angle, C3Vector(0.0f, 0.0f, 1.0f), true);
  // The corner is taken after the turn, since a turned box has a different lowest x and y.
  CAaBox placed = box.TransformedBy(m);
  position->x -= Snap(placed.min.x);
  position->y -= Snap(placed.min.y);
}

namespace {
// The angle is in radians, unlike the degrees of the file placements, and the turn is about z
// alone, with no scale.
C44Matrix TurnAt(const C3Vector& position, float angle) {
  C44Matrix m;
  m.Translate(position);
  m.Rotate(angle, C3Vector(0.0f, 0.0f, 1.0f), true);
  return m;
}

// Box and sphere of a loaded map object under the placement's matrix.
void MapObjBounds(CMapObjDef* def) {
  // def->mat must be set first. The radius needs no scaling because the matrix has none.
  def->bbox    = def->mapObj->GetBounds().TransformedBy(def->mat);
  float radius = 0.0f;
  C3Vector centre;
  def->mapObj->GetSphere(&centre, &radius);
  def->sphereCenter = centre * def->mat;
  def->sphereRadius = radius;
}

// The next id of the placements made outside the map files (-2, -3, ...), free in the table.
int32_t TakeRuntimeId(bool taken(int32_t id), const char* text) {
  // The id is used up even when it turns out to be taken. In that case 0 comes back and the
  // callers give up instead of trying the next one.
  int32_t id = CMap::nextUniqueId--;
  YASSERTTEXT(!taken(id), text);
  return taken(id) ? 0 : id;
}
}  // namespace

CMapDoodadDef* MapCreateDoodadDef(const char* fileName, const C3Vector& position, float angle, uint32_t wait) {
  YASSERTTEXT(fileName, "fileName");
  if (!fileName)
    return nullptr;
  int32_t id = TakeRuntimeId([](int32_t i) { return MapFindDoodadDef(i, 0) != nullptr; }, "doodadDef == 0");
  if (!id)
    return nullptr;
  CMapDoodadDef* def = MapMemAllocDoodadDef();
  YASSERTTEXT(def, "doodadDef");
  if (!def)
    return nullptr;
  ResetDoodadDef(def, id, 0);
  InsertDoodadDef(def);
  SetPointBounds(def, position);
  def->mat     = TurnAt(position, angle);
  def->invMat  = def->mat.AffineInverse();
  // Has to follow ResetDoodadDef, which zeroes the flags. The first SetupLights then fills the
  // light cache.
  def->flags   = CMapBaseObj::Flag_LightsDirty;
  // Kept for recreating the model; the caller's name need not outlive the call.
  def->ownName   = YStrDup(fileName, __FILE__, __LINE__);
  def->modelName = def->ownName;
  // Comes last because it needs the name, and the matrix too if the model is ready at once. The
  // definition is returned even when no model could be made.
  MapCreateDoodadModel(def, (int)wait);
  return def;
}

// Without wait the map object may still be loading on return, and the definition then has point
// bounds. Groups, doodads and lights are not made here.
CMapObjDef* MapCreateMapObjDef(const char* fileName, const C3Vector& position, float angle, uint32_t wait) {
  YASSERTTEXT(fileName, "fileName");
  if (!fileName)
    return nullptr;
  int32_t id = TakeRuntimeId([](int32_t i) { return MapFindMapObjDef(i) != nullptr; }, "mapObjDef == 0");
  if (!id)
    return nullptr;
  CMapObjDef* def = MapMemAllocMapObjDef();
  YASSERTTEXT(def, "mapObjDef");
  if (!def)
    return nullptr;
  def->uniqueId  = (uint32_t)id;
  def->flags     = 0;
  def->nameIndex = 0;
  def->doodadSet = 0;
  def->nameSet   = 0;
  def->cachedName = nullptr;   // a pooled record may have named another building
  def->lights.Clear();
  InsertMapObjDef(def);
  def->mapObj = CMapObj::Create(fileName);   // none for an unreadable file: a point-sized definition
  if (def->mapObj && wait && !def->mapObj->IsLoaded())
    def->mapObj->WaitLoad();
  def->position = position;
  def->mat      = TurnAt(position, angle);
  def->invMat   = def->mat.AffineInverse();
  if (def->mapObj && def->mapObj->IsLoaded())
    MapObjBounds(def);
  else
    SetPointBounds(def, position);
  return def;
}

// Moves a definition to a new place at full size, whatever scale it had before.
void MapPlaceDoodadDef(CMapDoodadDef* def, const C3Vector& position, float angle) {
  if (!def)
    return;
  // An assignment, so the other flags are dropped as well, Flag_LitByGroup and Flag_ModelBounds
  // among them. The latter returns below if the model is loaded.
  def->flags        = CMapBaseObj::Flag_LightsDirty;
  def->scale        = 1.0f;
  def->mat          = TurnAt(position, angle);
  def->placementMat = C44Matrix();
  // Point bounds come first so that a model still loading does not leave the box at the old place.
  SetPointBounds(def, position);
  if (def->model && ModelIsLoaded(def->model, 1))
    MapSetDoodadBoundsFromModel(def);
}

void MapPlaceMapObjDef(CMapObjDef* def, const C3Vector& position, float angle) {
  if (!def)
    return;
  def->position = position;
  def->mat      = TurnAt(position, angle);
  def->invMat   = def->mat.AffineInverse();
  CMapObj* mapObj = def->mapObj;
  // Without loaded data there are no bounds or light records to transform, so the move ends with a
  // point at the new position.
  if (!mapObj || !mapObj->IsLoaded()) {
    SetPointBounds(def, position);
    return;
  }
  MapObjBounds(def);
  for (CMapBaseObjLink* link = def->groupLinkList.Head(); link; link = def->groupLinkList.Next(link)) {
    CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(link->owner);
    CMapObjGroup*    g     = group ? mapObj->GetGroup(group->groupIndex, 0) : nullptr;
    if (!g)
      continue;
    for (uint32_t i = 0; i < g->lightRefCount; ++i) {
      uint32_t index = g->lightRefList[i];
      if (index >= mapObj->lightCount || index >= def->lights.Count() || !def->lights[index])
        continue;
      CMapLight* light       = def->lights[index];
      // Worked out from the record in the object's own space, not from the light's last position.
      // A light shared by two groups can therefore be set twice with the same result.
      light->light.m_position = mapObj->lightList[index].position * def->mat;
      if (group->flags & CMapObjDefGroup::Flag_Indoor)
        CMapLight::ComputeBounds(light);
      else
        CMapLight::Update(light);
    }
    group->bbox         = mapObj->GetGroupBounds(group->groupIndex).TransformedBy(def->mat);
    // Must follow the new box, from which both centre and radius are taken.
    group->sphereCenter = Sphere(group->bbox, &group->sphereRadius);
  }
}
