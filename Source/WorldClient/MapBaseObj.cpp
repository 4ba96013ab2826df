// Map records: the base, the derived records' construction, and links.
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapArea.h"

#include "WorldClient/MapMem.h"
#include "YErr.h"

using namespace NQuillan;

// ---- CMapBaseObj -------------------------------------------------------------------------------
CMapBaseObj::CMapBaseObj()
    : type(Type_Base), scale(0.0f), orientation(1.0f, 0.0f, 0.0f, 0.0f), sphereRadius(0.0f), distance(0.0f),
      flags(0), refCount(0) {}

void CMapBaseObj::SetupLights() { YASSERTTEXT(false, "1"); }

bool CMapBaseObj::IntersectSegment(const C3Vector& start, const C3Vector& end) const {
  return bbox.IntersectSegment(start, end);
}

// Expects the record's links to be freed beforehand, which MapUnlinkFromParents does; the
// assertion catches a record that still hangs under a parent.
void CMapBaseObj::Destroy() {
  YASSERTTEXT(parentLinkList.Head() == nullptr, "parentLinkList.Head() == 0");
  // One node serves both the used and the free list of the pool, so after this the record stands
  // in neither.
  poolLink.Unlink();
  parentLinkList.UnlinkAll();
}

// ---- derived records ---------------------------------------------------------------------------
CMapLight::CMapLight() : attenStart(0.0f), attenEnd(0.0f), attenRecip(0.0f), createFlag(0) { type |= Type_Light; }

CMapEntity::CMapEntity()
    : entityFlags(0), owner1(0), owner2(0), owner3(0), model(nullptr), lightColor{}, targetColor{}, diffuseColor(0u), fade(1.0f),
      fadeTarget(1.0f), mapObjDef(nullptr), mapObjDefGroup(nullptr), liquidLevel(0.0f), liquidKind(15) {
  // The base constructor has already set Type_Base, so the value becomes 0x01 | 0x20 = 0x21; test
  // a record's type by bit, not by equality.
  type |= Type_Entity;
}

CMapDoodadDef::CMapDoodadDef()
    : doodadFlags(0), callback(nullptr), callbackData(nullptr), lastAnimFrame(0), nameOrOwner(nullptr),
      model(nullptr), owner1(0), owner2(0), uniqueId(0), ownerId(0), modelName(nullptr), ownName(nullptr),
      ambColor(0u), dirColor(0u), lightFactor(1.0f), soundLoop(0), modelMade(0) {
  type |= Type_DoodadDef;
}

CMapObjDefGroup* CMapObjDef::FindGroup(uint32_t groupIndex) const {
  for (CMapBaseObjLink* link = groupLinkList.Head(); link; link = groupLinkList.Next(link)) {
    // The owner is the child side of a link. The cast is unchecked, so groupLinkList must hold
    // only links owned by CMapObjDefGroup records.
    CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(link->owner);
    if (group && group->groupIndex == groupIndex)
      return group;
  }
  return nullptr;
}

// Every attachment pointer starts null, so a chunk that was never loaded passes the destructor's
// assertions.
CMapChunk::CMapChunk()
    : index(0), holeMask(0), lod(-1), cachedLod(-1), detailDoodadInst(nullptr), neighbours{}, liquids{}, indexX(0),
      indexY(0), cellX(0), cellY(0), chunkX(0), chunkY(0), age(0.0f), bLoaded(0), nLayers(0), layers{},
      shadowTexture(nullptr), shadowGxTexture(nullptr), shadowMap(nullptr), shadowSize(0), gxBuf(nullptr),
      shaderTexture(nullptr), shaderGxTexture(nullptr), asyncObject(nullptr), fileOffset(0), fileSize(0), areaId(0),
      dominantLayers{}, noClutter{}, normals{}, vertices{}, shadowBits{} {
  type |= Type_Chunk;
}

CMapChunk::~CMapChunk() {
  YASSERTTEXT(detailDoodadInst == nullptr, "detailDoodadInst==0");
  YASSERTTEXT(asyncObject == nullptr, "asyncObject==0");
  YASSERTTEXT(refCount == 0, "refCount==0");
  YASSERTTEXT(gxBuf == nullptr, "gxBuf==0");
  YASSERTTEXT(shaderGxTexture == nullptr, "shaderGxTexture==0");
  YASSERTTEXT(shadowGxTexture == nullptr, "shadowGxTexture==0");
  for (CChunkLiquid* liquid : liquids)
    YASSERTTEXT(liquid == nullptr, "liquids[i]==0");
  // Emitters are only taken off the chunk's list here, not returned to a pool; each Unlink makes
  // the next emitter the head, which ends the loop.
  while (CMapSoundEmitter* emitter = soundEmitterList.Head())
    emitter->chunkLink.Unlink();
}

// Both alpha resources must be gone by now. The ground texture is not checked because it belongs
// to the area.
CChunkLayer::~CChunkLayer() {
  YASSERTTEXT(gxTexture == nullptr, "gxTexture==0");
  YASSERTTEXT(tex == nullptr, "tex == 0");
}

CAaBox CChunkLiquid::GetBounds() const {
  // Without a chunk, x and y come from a default box and only the z range is the liquid's own.
  CAaBox box = chunk ? chunk->bbox : CAaBox();
  box.min.z  = minLevel;
  box.max.z  = maxLevel;
  return box;
}

// ---- links -------------------------------------------------------------------------------------
CMapBaseObjLink* MapLinkChild(CMapBaseObj* owner, CMapBaseObj* parent, CMapChildLinkList* list) {
  CMapBaseObjLink* link = MapMemAllocLink(owner);
  // When no link could be had, the parent's list is left untouched and the caller gets null.
  if (!link)
    return nullptr;
  link->parent = parent;
  link->childNode.Unlink();
  list->Link(link);
  return link;
}

void MapUnlinkFromParents(CMapBaseObj* owner) {
  // Takes the head afresh each time instead of stepping from a freed link; this ends only because
  // MapMemFreeLink removes the link from parentLinkList.
  while (CMapBaseObjLink* link = owner->parentLinkList.Head())
    MapMemFreeLink(link);
}

// ---- areas -------------------------------------------------------------------------------------
CMapArea::CMapArea()
    : index(0), indexX(0), indexY(0), chunkX(0), chunkY(0), rectRow0(0), rectCol0(0), rectRow1(0), rectCol1(0),
      nTextures(0), asyncObject(nullptr), chunkInfo{}, chunkTable{}, chunkHeights{} {}

CMapArea::~CMapArea() {
  doodadDefs.Clear();
  mapObjDefs.Clear();
  // Detaches just the parent side: the links still belong to their chunks and stay in those
  // chunks' parentLinkList.
  while (CMapBaseObjLink* link = chunkLinkList.Head())
    link->childNode.Unlink();
}
