// Map: the terrain module's state and its start-up and shut-down. The area table, the object
// lists' checks, the terrain pixel shaders with their drawing switches, the low-detail buffer,
// the map texture loader and the memory figures of the debug statistics. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CAaBox.h"
#include "Services/Texture.h"
#include "WorldClient/MapArea.h"
#include "WorldClient/MapMem.h"
#include "stpl.h"

#include <cstdint>

class CGxBuf;
struct CGxVertexPC;
class CWFrustum;
struct CWorldFacetList;
class CGxPixelShader;
class CGxShaderParam;
class CMapObj;
struct FILE2REC;
class CMapAreaLow;
struct SkyCloudMesh;
struct SkyDome;
struct SkyGlare;
struct SkySprite;
struct SkyStars;
namespace NQuillan {
class C44Matrix;
class CFacet;
}

// Set while a map loads or a position is preloaded: areas, chunks and map objects read at once.
extern int        g_mapLoadSynchronous;

class CMap {
public:
  enum EShader : uint32_t { Shader_SpecTerrain, Shader_Terrain, Shader_SpecUTerrain, Shader_UTerrain, Shaders };

  // ---- life ---------------------------------------------------------------------------------------
  static void             Initialize          ();
  // Unloads a loaded map, checks that nothing is in use and returns every pooled record.
  static void             Shutdown            ();

  // ---- drawing switches, decided at each map load from the world's render flags ---------------------
  static void             ChooseTerrainShaders(uint32_t renderFlags);
  static bool             EnableTerrainShader ()  { return s_enableTerrainShader; }
  static bool             EnableSpecularTerrain() { return s_enableSpecularTerrain; }
  // The world's liquid passes draw the ocean through its pixel shader.
  static bool             EnableOceanShader   ()  { return s_enableOceanShader; }

  // ---- lights (MapLight.cpp) ----------------------------------------------------------------------
  // Device lights for a model drawn at a position: the global light with a map, else up to count
  // enabled loose lights in order; the rest up to light 7 off.
  static void             SetupModelLights    (const NQuillan::C3Vector& position, uint32_t count);
  static void             RenderLights        ();   // the scene's last call; nothing to draw

  // ---- textures and figures ---------------------------------------------------------------------------
  // Wrapped, filtered after the world's flags; a texture that cannot be loaded ends the program.
  static HTEXTURE         LoadTexture         (const char* fileName);
  static void             GetPoolStats        (MapMemCounts* out);   // in use, then free
  // Bytes of the shadow and alpha textures of every loaded chunk.
  static uint32_t         ComputeTextureMemory();

  // ---- drawing beyond the chunks (MapRender.cpp) ----------------------------------------------------
  // One low-detail area, in the fog colour, through gxBufDynLowDetail.
  static void             RenderLowDetailArea (CMapAreaLow* area);
  // The facet's corners through the matrix (null: identity) in one colour; dropped once the
  // arrays would pass 16-bit indices.
  static void             DebugAddTriangle    (const NQuillan::CFacet& facet, const NQuillan::C44Matrix* matrix,
                                               NQuillan::CImVector color);
  static void             DebugDraw           ();
  // Frees every loaded chunk's ground clutter; chunks in view place it again.
  static void             FreeDetailDoodads   ();
  static void             DebugClear          ();   // by the world, each frame
  static uint32_t         DebugVertexCount    ();
  static const CGxVertexPC* DebugVertices     ();
  // The sky routines of day and night; their records are the sky's.
  static void             RenderSkySprite     (const SkySprite* sprite);
  static bool             SkySpriteIsVisible  (const SkySprite* sprite);
  static void             RenderSkyPolygon    (const SkyGlare* glare);
  static void             RenderCloudMesh     (const SkyCloudMesh* mesh);
  static void             RenderSkyDome       (const SkyDome* dome);
  static void             RenderSkyModel      (const SkyStars* stars);
  // ---- world queries (MapQuery); nothing is loaded for them: no chunk means no ground ---------------------
  // 0.0 where no chunk is loaded, over a hole or off the map.
  static float            GetHeight           (float x, float y);
  // The world plane of the triangle under the point; false where GetHeight answers 0.0.
  static bool             GetFacetPlane       (float x, float y, NQuillan::C4Plane* plane);
  static uint32_t         GetAreaId           (float x, float y);
  // The terrain type of the ground effect of the square's dominant layer.
  static bool             GetTerrainType      (const NQuillan::C3Vector& position, uint32_t* type);
  static bool             IsInShadow          (const NQuillan::C3Vector& position);
  // The resident chunk under the point; null off the map or where none is loaded.
  static CMapChunk*       ChunkAt             (float x, float y);
  // Under a liquid surface: family (0 water, 1 ocean, 2 magma), level, current, the square's bit 7.
  static bool             QueryLiquid         (const NQuillan::C3Vector& position, uint32_t* family, float* level,
                                               NQuillan::C3Vector* flow, uint32_t* bit7);
  // The first hit of p0 .. p1 by the groups flags selects (0x0F doodads and entities, 0xF0 map
  // objects, 0xF00 terrain); *dist (0 .. 1) is lowered to it.
  static bool             Intersect           (const NQuillan::C3Vector& p0, const NQuillan::C3Vector& p1,
                                               NQuillan::C3Vector* hit, float* dist, uint32_t flags);
  // As Intersect over map objects and terrain, answering the plane of the facet hit.
  static bool             IntersectFacet      (const NQuillan::C3Vector segment[2], float* dist,
                                               NQuillan::C4Plane* plane, uint32_t flags);
  // The terrain part alone (flags 0xF00), with the plane of the triangle hit.
  static bool             IntersectTerrain    (const NQuillan::C3Vector& p0, const NQuillan::C3Vector& p1,
                                               float* dist, uint32_t flags, NQuillan::C4Plane* plane);
  // The placement and group pair (0xFFFF none) the segment reaches.
  static bool             IntersectMapObjGroups(const NQuillan::C3Vector& p0, const NQuillan::C3Vector& p1,
                                               float* dist, class CMapObjDef** placement, uint16_t groups[2]);
  // Collision facets inside a box (a box partly off the map: those of the part on it) or a
  // frustum, with their id pairs.
  static bool             GetFacets           (const NQuillan::CAaBox& box, CWorldFacetList* facets, uint32_t flags);
  static bool             GetFacetsInFrustum  (const CWFrustum& frustum, CWorldFacetList* facets, uint32_t flags);
  // Terrain and map-object triangles inside a box as the world's render batches.
  static bool             CollectBatches      (const NQuillan::CAaBox& box, uint32_t flags);

  // ---- state ------------------------------------------------------------------------------------------
  static bool             bActive;
  static FILE2REC*        qdtFile;
  static CMapArea*        areaTable[64 * 64];   // row * 64 + column; null where not loaded
  static SMAreaInfo       areaInfo[64 * 64];    // the map table's 'MAIN', loaded
  static TYFixedArray<int32_t> squareList;      // (column, row) square pairs of a segment walk
  static uint32_t         squareCount;
  static uint32_t         queryStamp;
  static uint32_t         facetQueries;
  static int32_t          nextUniqueId;
  static bool             hasGlobalMapObj;
  static CMapObj*         litObject;
  static CGxPixelShader*  shaders[Shaders];
  static CGxShaderParam*  layerMask[Shaders];
  static CGxBuf*          gxBufDynLowDetail;

private:
  static bool             s_enableTerrainShader;
  static bool             s_enableSpecularTerrain;
  static bool             s_enableOceanShader;
};

// Texture flags of world textures: the filter the world's render flags choose, wrapping, the
// world's anisotropy.
CGxTexFlags               MapWorldTextureFlags();
// The world's debug statistics: the pools' eleven in-use counts, then their eleven free counts.
void                      MapGetDebugStats    (uint32_t stats[2 * MapMem_Counters]);
