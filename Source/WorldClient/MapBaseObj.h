// MapBaseObj: the records the terrain places in the world and the links that tie them together.
// Every placed record derives from CMapBaseObj; a CMapBaseObjLink names one parent of its owner
// and stands in two lists at once: the owner's parentLinkList and the parent's child list (or a
// global list of the module). The derived records carry the members the world and the scene use;
// the terrain completes them. Records come from the pools of MapMem and are never deleted while
// the game runs. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Plane.h"
#include "Quillan/C4Quaternion.h"
#include "Quillan/CRandom.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"
#include "WorldClient/CWFrustum.h"
#include "gx/CGxLight.h"
#include "Services/Texture.h"
#include "stpl.h"

#include <cstdint>

class CMapBaseObj;
class CMapObj;
typedef HOBJECT HMODEL;   // a model handle

// ---- CMapBaseObjLink ---------------------------------------------------------------------------
class CMapBaseObjLink {
public:
  CMapBaseObj*                   owner;        // the child side; its refCount counts its links
  CMapBaseObj*                   parent;       // null in a global list
  TYLink<CMapBaseObjLink>        childNode;    // in the parent's child list or a global list
  TYLink<CMapBaseObjLink>        parentNode;   // in the owner's parentLinkList
};

typedef TYList<CMapBaseObjLink, &CMapBaseObjLink::childNode>  CMapChildLinkList;
typedef TYList<CMapBaseObjLink, &CMapBaseObjLink::parentNode> CMapParentLinkList;

// ---- CMapBaseObj -------------------------------------------------------------------------------
class CMapBaseObj {
public:
  enum : uint32_t {
    Type_Base           = 0x01,
    Type_Chunk          = 0x04,
    Type_MapObjDef      = 0x08,
    Type_MapObjDefGroup = 0x10,
    Type_Entity         = 0x20,
    Type_DoodadDef      = 0x40,
    Type_Light          = 0x80
  };
  // Bits of flags.
  enum : uint16_t {
    Flag_LightsDirty = 0x0001,   // chunks and doodads: set the lights up again before the next draw
    Flag_NoScene     = 0x0004,   // excluded from the scene
    Flag_Hidden      = 0x0800
  };

                          CMapBaseObj();
  // The base has none: choosing lights for a bare record is a fatal assertion.
  virtual void            SetupLights();

  uint32_t                GetType() const { return type; }
  // Whether start..end crosses the bounding box.
  bool                    IntersectSegment(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end) const;
  // Asserts "parentLinkList.Head() == 0" and takes the record out of its lists.
  void                    Destroy();

  uint32_t                type;
  TYLink<CMapBaseObj>     poolLink;           // the used or free list of the record's pool
  CMapParentLinkList      parentLinkList;     // links whose owner this record is
  NQuillan::C3Vector      position;
  float                   scale;
  NQuillan::C4Quaternion  orientation;        // (0, 0, 0, 1) from the base
  NQuillan::CAaBox        bbox;               // world box
  NQuillan::C3Vector      sphereCenter;
  float                   sphereRadius;
  NQuillan::C3Vector      origin;             // areas and chunks: the corner of largest coordinates
  float                   distance;           // the scene's sort distance of this frame
  uint16_t                flags;
  uint16_t                refCount;           // links the record owns
};

// ---- lights ------------------------------------------------------------------------------------
class CMapCacheLight {
public:
  TYLink<CMapCacheLight>  poolLink;           // the owner's list, or the pool's free list
  CGxLight                light;
};
typedef TYList<CMapCacheLight, &CMapCacheLight::poolLink> CMapCacheLightList;

// A light of the terrain's light back end (MapLight.h). The base's flag 0x80 mirrors the device
// record's enable bit; the base box and sphere are its reach.
class CMapLight : public CMapBaseObj {
public:
  enum : uint16_t { Flag_Enabled = 0x80 };

                          CMapLight();
  // ---- MapLight.cpp --------------------------------------------------------------------------------
  // Relinks the light after a change: a light that is not a point light gets one loose link; a
  // point light is linked to the chunks and groups it reaches while a map is loaded.
  static void             Update            (CMapLight* light);
  // Marks the chunks and groups it touched, unlinks it and returns it to its pool.
  static void             Destroy           (CMapLight* light);
  // Box and sphere from the position and the radius (attenuation end, or 5.0 without a range).
  static void             ComputeBounds     (CMapLight* light);
  static void             LinkToChunks      (CMapLight* light);
  static void             LinkToMapObjGroups(CMapLight* light);

  CGxLight                light;
  float                   attenStart;
  float                   attenEnd;
  float                   attenRecip;         // 1 / (end - start); 0: no range
  uint8_t                 createFlag;
};

// ---- CMapEntity: a game object's presence in the map -------------------------------------------
class CMapEntity : public CMapBaseObj {
public:
  enum : uint32_t {
    Flag_InMapObj       = 0x001,
    Flag_Visible        = 0x002,   // set and cleared by the scene
    Flag_Creation0      = 0x004,
    Flag_NoShadow       = 0x008,
    Flag_InShadow       = 0x010,   // in the terrain's shadow at its last placement
    Flag_LiquidValid    = 0x020,
    Flag_Submerged      = 0x040,
    Flag_AnimateCulled  = 0x080,   // doodads: keep animating while culled
    Flag_BlobShadow     = 0x100
  };

  // Base flags of the placement's lighting.
  enum : uint16_t { Flag_LitByGroup = 0x08, Flag_LitOutdoors = 0x10 };

                          CMapEntity();
  void                    SetupLights() override;
  // ---- MapEntity.cpp ------------------------------------------------------------------------------
  // After a move: frees its links, links it to what lies below, takes the liquid status and the
  // lighting target of its new place.
  void                    Place();
  // Each frame: fades the ambient colour and light factor toward their targets; an entity
  // without links is placed again.
  void                    Update();
  // Links an entity or doodad to the map-object group or terrain chunk under it (1760 units
  // down from 1.5 above); an equal hit fraction favours the group.
  static void             LinkBelow(CMapBaseObj* object);
  // Colours from the group under the entity (diffuse floor 168, ambient ceiling 96).
  void                    LightFromGroup(class CMapObjDef* def, class CMapObjDefGroup* defGroup);
  // Liquid status from the group the entity is inside.
  void                    UpdateMapObjLiquid();
  // The placement, map object, placement group and group the entity is inside; false outdoors.
  bool                    GetMapObjAndGroup(class CMapObjDef** def, CMapObj** mapObj, class CMapObjDefGroup** defGroup,
                                            class CMapObjGroup** group);
  // The facts of the map object the entity is inside; each answers false outdoors.
  bool                    GetMapObjName    (const char** name);            // localized
  bool                    GetMapObjGroupName(const char** name, uint32_t* groupIndex);
  bool                    GetMapObjFileName(const char** name);
  bool                    GetMapObjIds     (uint32_t* mapObjId, uint32_t* defId, uint32_t* groupIndex);
  // Either matrix may be null: the placement (map-object space to world) and its inverse.
  bool                    GetMapObjTransforms(NQuillan::C44Matrix* placement, NQuillan::C44Matrix* inverse);
  // True only when both the group's and the whole map object's records exist.
  bool                    GetMapObjAreaRecords(const struct QMOAreaTableRec** group,
                                               const struct QMOAreaTableRec** whole);
  // Appends the minimap cells of the groups reached from the entity's that meet the world box.
  bool                    GetMapObjGroupInfo(const NQuillan::CAaBox& box, struct CWorldMinimapQuadList* quads);
  // The group's fogs blended at the entity; strength of the separate fog (1 without one).
  bool                    QueryMapObjFog   (struct SMOFogSetting fogs[2], float* strength);
  // The liquids heard inside the map object; minDepth: the fewest portals to an exterior group.
  void                    QueryMapObjLiquidSounds(uint32_t slots[9], float* delta, float distances[9],
                                                  uint32_t* minDepth);

  uint32_t                entityFlags;
  uint32_t                owner1;             // the game object's GUID, low half
  uint32_t                owner2;             // high half
  uintptr_t               owner3;
  HMODEL                  model;
  uint8_t                 lightColor[3];      // current ambient colour (r, g, b)
  uint8_t                 targetColor[3];
  NQuillan::CImVector     diffuseColor;       // set by group lighting
  float                   fade;
  float                   fadeTarget;
  class CMapObjDef*       mapObjDef;          // the placement and group the entity is inside
  class CMapObjDefGroup*  mapObjDefGroup;
  float                   liquidLevel;
  NQuillan::C3Vector      liquidFlow;
  uint32_t                liquidKind;         // 0 .. 3, 15 none
  CMapCacheLightList      cacheLights;
  TYLink<CMapEntity>      sceneLink;
};

// The fogs of the camera's map-object group blended at the position (MapEntity.cpp).
bool                      MapQueryMapObjFog(const NQuillan::C3Vector& position, struct SMOFogSetting fogs[2],
                                            float* strength);

// ---- CMapDoodadDef: a model placed in the map ---------------------------------------------------
typedef void (*DOODADCALLBACK)(void* data, const NQuillan::C44Matrix& placement);

class CMapDoodadDef : public CMapBaseObj {
public:
  // Bits of flags (the base's halfword).
  enum : uint16_t { Flag_LitByGroup = 0x08, Flag_LitOutdoors = 0x10, Flag_ModelBounds = 0x200 };

                          CMapDoodadDef();
  void                    SetupLights() override;
  // ---- MapDoodadDef.cpp ------------------------------------------------------------------------------
  // With a model: world matrix = placement * parent, position, sphere, box and collision box.
  void                    UpdateTransform(const NQuillan::C44Matrix& parent);
  void                    GetSphere      (float sphere[4]) const;   // centre, radius
  const NQuillan::CAaBox& GetBounds      () const { return bbox; }
  const NQuillan::CAaBox& GetCollisionBox() const { return collisionBox; }
  // Ambient and diffuse from the lightmap colour of the nearest of six probes of the group.
  void                    LightFromGroup (class CMapObjDef* mapObjDef, class CMapObjDefGroup* mapObjDefGroup);

  uint32_t                doodadFlags;        // CMapEntity's flag bits
  NQuillan::C44Matrix     mat;                // world matrix, object to world
  NQuillan::C44Matrix     invMat;
  DOODADCALLBACK          callback;
  void*                   callbackData;
  uint32_t                lastAnimFrame;      // the frame it was last animated while culled
  const void*             nameOrOwner;        // the model name, or the creator's owner
  HMODEL                  model;
  uint32_t                owner1;             // placements made for game objects: their GUID
  uint32_t                owner2;
  CMapCacheLightList      cacheLights;
  TYLink<CMapDoodadDef>   sceneLink;
  // ---- the placement (MapDoodadDef.cpp) -------------------------------------------------------------
  int32_t                 uniqueId;
  uint32_t                ownerId;            // map-object doodads: the placement's unique id + 1
  NQuillan::C44Matrix     placementMat;       // inside its parent; identity without one
  NQuillan::CAaBox        collisionBox;       // world space
  const char*             modelName;          // in the map's name blocks, or ownName
  char*                   ownName;            // run-time doodads' copy, freed with the definition
  NQuillan::CImVector     ambColor;
  NQuillan::CImVector     dirColor;
  float                   lightFactor;        // share of the global light's diffuse
  uintptr_t               soundLoop;          // the looping sound's handle, 0 none
  uint8_t                 modelMade;          // the placements made the model (not the world)
  TYLink<CMapDoodadDef>   hashLink;           // doodadDefHash's bucket
  TYLink<CMapDoodadDef>   hashListLink;       // doodadDefHash's record list
  uint32_t                queryStamp;         // the last world query that tested it
};

// ---- map-object placements (MapObjDef.cpp) ----------------------------------------------------
// A placement's instance of one map-object group, to which the terrain links the doodads,
// entities and lights inside it.
class CMapObjDefGroup : public CMapBaseObj {
public:
  // Bits of flags.
  enum : uint16_t {
    Flag_Relight = 0x01, Flag_Indoor = 0x08, Flag_Outdoor = 0x10, Flag_DoodadsPlaced = 0x20, Flag_LightsPlaced = 0x40
  };

                          CMapObjDefGroup();
                          ~CMapObjDefGroup();
  // Device light 0 the terrain's global light, 1 .. 7 the linked lights, the rest off.
  void                    SetupLights() override;
  // Flag 0x01 on the instance, its doodads and its entities.
  void                    MarkRelight();
  // Flag 0x01 on the instance and its entities; the doodads take their colour from the lightmap.
  void                    Relight(const NQuillan::C44Matrix& mat);

  uint32_t                groupIndex;
  const char*             cachedName;         // localized, null until asked
  uint32_t                liquidFlag;
  CWFrustumList           frustumList;        // the views it was seen through this frame
  CMapChildLinkList       doodadDefLinkList;
  CMapChildLinkList       entityLinkList;
  CMapChildLinkList       lightLinkList;
  TYLink<CMapObjDefGroup> sceneLink;
};

// One placement of a map object in the world.
class CMapObjDef : public CMapBaseObj {
public:
  // Bits of flags.
  enum : uint16_t { Flag_Relight = 0x0001, Flag_Prepared = 0x0200 };

                          CMapObjDef();
                          ~CMapObjDef();
  void                    SetupLights() override;
  // The placed group of that index, or null.
  CMapObjDefGroup*        FindGroup(uint32_t groupIndex) const;

  uint32_t                uniqueId;           // the key in the terrain's table of placements
  TYLink<CMapObjDef>      areaLink;           // the terrain's two lists
  TYLink<CMapObjDef>      uniqueLink;
  NQuillan::C44Matrix     mat;                // object to world
  NQuillan::C44Matrix     invMat;             // world to object
  uint32_t                nameIndex;          // in the area's map-object name list
  CMapObj*                mapObj;
  uint32_t                doodadSet;
  uint32_t                nameSet;
  const char*             cachedName;         // localized, null until asked
  CMapChildLinkList       groupLinkList;
  TYFixedArray<CMapLight*> lights;            // one slot per MOLT record
  NQuillan::CImVector     ambColor;
  uint32_t                owner1;
  uint32_t                owner2;
  TYLink<CMapObjDef>      sceneLink;
};

// ---- terrain chunks, their layers, texel buffers, liquids and sound emitters -------------------------
class CMapChunk;
struct SMEntryInfo;
class CGxBuf;
class CGxTex;
struct CAsyncObject;

// 64 x 64 texels of 32 bits (a 32 x 32 texture uses the first 1024).
class CChunkTex {
public:
  TYLink<CChunkTex>       poolLink;
  uint32_t                texels[64 * 64];
};

// One ground texture layer of a chunk.
class CChunkLayer {
public:
                          ~CChunkLayer();   // asserts "gxTexture==0" and "tex == 0"
  TYLink<CChunkLayer>     poolLink;
  uint16_t                flags;            // from 'MCLY'
  uint16_t                effectId;         // ground effect
  HTEXTURE                texture;          // the area's, not owned
  const uint8_t*          alphaMap;         // in the read buffer, valid during a parse
  CChunkTex*              tex;              // alpha texels
  CGxTex*                 gxTexture;        // alpha device texture
  CMapChunk*              chunk;
};

// A sound emitter record of a chunk: the file record's 19 values widened, in the order of the
// record's 8 words, its 16-bit words at 0x20 .. 0x24 and 0x28 .. 0x2E, its two bytes, and its
// 16-bit words at 0x30 and 0x32. The first is pointer-sized: the created handler may put a
// handle of its own there, which the freed handler gets back.
class CMapSoundEmitter {
public:
  uintptr_t               first;
  uint32_t                values[18];       // the 2nd to 19th values
  TYLink<CMapSoundEmitter> chunkLink;       // the chunk's list, or the pool's free list
};
typedef TYList<CMapSoundEmitter, &CMapSoundEmitter::chunkLink> CMapSoundEmitterList;

// One liquid of a chunk, copied field by field from its 804-byte block.
struct SChunkLiquidVert {
  uint8_t                 bytes[4];         // depth, or texture coordinates: by the liquid's family
  float                   height;
};
struct SChunkLiquidFlow {
  float                   values[10];       // kept as the file has them
};

class CChunkLiquid {
public:
  // The chunk's box with the z range replaced by the two levels.
  NQuillan::CAaBox        GetBounds() const;
  // Draws it as liquid kind 0 .. 2 with the current transforms and render states.
  void                    Render(uint32_t kind);

  TYLink<CChunkLiquid>    poolLink;
  CMapChunk*              chunk;
  float                   minLevel;
  float                   maxLevel;
  SChunkLiquidVert        verts[9 * 9];
  uint8_t                 tiles[8 * 8];     // low nibble: the tile's liquid type
  uint32_t                nFlows;
  SChunkLiquidFlow        flows[2];
  TYLink<CChunkLiquid>    sceneLink;
};

// What the height query needs of a resident chunk, packed small so that random queries over a
// loaded map stay in cache: its hole mask, the z of its origin and of each vertex, as in the
// chunk's vertices. The x and y of the vertex rows and columns, which depend on the chunk's row or
// column alone, the query keeps once per row and column of chunks (Pack, in MapQuery.cpp).
struct CMapChunkHeights {
  void                    Pack    (const class CMapChunk* chunk);
  uint32_t                holeMask;
  float                   originZ;
  float                   heights[145];
};

class CMapChunk : public CMapBaseObj {
public:
  enum : uint16_t { Flag_HeaderBit1 = 0x100 };   // the record header's flag bit 1, kept
  enum { Neighbour_RowBack, Neighbour_ColumnOn, Neighbour_RowOn, Neighbour_ColumnBack, Neighbours };

                          CMapChunk();
  // Asserts that nothing is attached: "detailDoodadInst==0" .. "liquids[i]==0".
                          ~CMapChunk();
  // Device light 0 the global light, 1 .. 7 the lights of lightLinkList in order, the rest off.
  void                    SetupLights() override;
  void                    Render();                 // with the current world transform and lights
  void                    CreateDetailDoodads();    // when absent
  void                    RenderDetailDoodads();
  // Its two far edges at its level of detail to the scene's occluder.
  void                    AddOccluderEdges();

  // ---- MapChunk.cpp --------------------------------------------------------------------------------
  // Sets the column and row within the area, the index and the global chunk and cell columns and
  // rows from the area's first global chunk column and row; the caller does this before Load.
  void                    SetIndex(uint32_t areaChunkX, uint32_t areaChunkY, uint32_t x, uint32_t y);
  // Reads the record of the 'MCIN' entry: at once while the load flag is set, else through the
  // reader with one of 16 pooled buffers, or waiting for one.
  void                    Load(SMEntryInfo* chunkInfo);
  // Parses a record that starts with its 'MCNK' header and publishes the chunk in its area.
  // A malformed record is reported (fatal) and, when the report returns, leaves the chunk unloaded.
  bool                    Parse(const uint8_t* data, uint32_t size);
  // Base flag 0x01 on the chunk, its doodads and its entities.
  void                    MarkLightsDirty();
  // Links every light of the light pool whose box meets the chunk's (closed on all axes).
  void                    LinkLights();

  uint32_t                index;              // row * 16 + column within the area
  uint16_t                holeMask;           // bit (row / 2) * 4 + column / 2; 0xFFFF: all holes
  int32_t                 lod;                // chosen each frame; -1 after a load
  int32_t                 cachedLod;          // the buffer was last filled for it; -1 after a load
  void*                   detailDoodadInst;   // the detail-doodad set, may be absent
  CMapChunk*              neighbours[Neighbours];
  CMapChildLinkList       doodadDefLinkList;
  CMapChildLinkList       mapObjDefLinkList;
  CMapChildLinkList       entityLinkList;
  CMapChildLinkList       lightLinkList;
  CMapSoundEmitterList    soundEmitterList;
  CChunkLiquid*           liquids[4];
  uint32_t                indexX;             // column within the area
  uint32_t                indexY;             // row within the area
  uint32_t                cellX;              // global cell column of its first cell, 8 * chunkX
  uint32_t                cellY;
  uint32_t                chunkX;             // global chunk column 0 .. 1023
  uint32_t                chunkY;
  float                   age;                // seconds since last in view
  uint32_t                bLoaded;
  uint32_t                nLayers;
  CChunkLayer*            layers[4];
  CChunkTex*              shadowTexture;      // shadow texels until the upload
  CGxTex*                 shadowGxTexture;
  const uint8_t*          shadowMap;          // in the read buffer, valid during a parse or re-read
  uint32_t                shadowSize;
  CGxBuf*                 gxBuf;
  CChunkTex*              shaderTexture;
  CGxTex*                 shaderGxTexture;
  CAsyncObject*           asyncObject;        // the pending read
  uint32_t                fileOffset;         // of the record, from 'MCIN'
  uint32_t                fileSize;
  NQuillan::CRandom       rnd;                // seeded row * 65536 + column, for ground clutter
  uint32_t                areaId;
  uint8_t                 dominantLayers[16]; // 8 rows of 16 bits: cell j in bits 2j, 2j + 1
  uint8_t                 noClutter[8];       // 8 rows: bit j, no clutter on cell j
  NQuillan::C3Vector      normals[145];
  NQuillan::C3Vector      vertices[145];      // relative to origin
  NQuillan::C4Plane       planes[256];        // 4 per cell, relative to origin
  uint32_t                shadowBits[32];     // shadow texel (2r, 2c) in bit c of word r
  TYLink<CMapChunk>       sceneLink;          // a bucket, the visible or the occluder list
};

// ---- the low-detail record of one map area -------------------------------------------------------
constexpr uint32_t MAP_LOWDETAIL_HEIGHTS = 17 * 17 + 16 * 16;

class CMapAreaLow {
public:
  NQuillan::CAaBox        bbox;               // the area's square, z from the lowest to the highest height
  NQuillan::C3Vector      sphereCenter;
  float                   sphereRadius;
  NQuillan::C3Vector      origin;             // the corner of largest coordinates, z 0
  uint32_t                skip;               // set while the terrain does not want it drawn
  uint32_t                reserved;
  float                   heights[MAP_LOWDETAIL_HEIGHTS];   // outer 17 x 17, then inner 16 x 16
  TYLink<CMapAreaLow>     sceneLink;
};

// ---- links -------------------------------------------------------------------------------------------
// A link from owner to parent appended at the end of the parent's child list (parent null: the
// given global list). A link already in some list is taken out first.
CMapBaseObjLink*  MapLinkChild         (CMapBaseObj* owner, CMapBaseObj* parent, CMapChildLinkList* list);
// Frees every link the record owns; each leaves its parent's list.
void              MapUnlinkFromParents (CMapBaseObj* owner);
