// Minimap: the index that maps the minimap's logical picture names to the files that hold them
// ("Textures\Minimap\md5translate.txt"), the names of the outdoor area and indoor cell pictures,
// and the six zoom levels with their console variables. Main thread only.
#pragma once

#include "DB/DBClient/ClientDB.h"
#include "Ui/MinimapData.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Services/Texture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMapEntity;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t NUM_ZOOMS              = 6;
constexpr size_t   MINIMAP_VALUE_CHARS    = 40;    // a translated name with its terminator
constexpr size_t   MINIMAP_LINE_CHARS     = 260;   // an index line with its terminator
constexpr uint32_t EVENT_MINIMAP_UPDATE_ZOOM = 198;

// The 2-D index of an outdoor map area: x follows the world y axis, y the world x axis.
struct MinimapArea {
  int32_t           x;
  int32_t           y;
};

// ---- texture index -------------------------------------------------------------------------------
// Reads the index into the table; a missing file loads nothing, silently. A later line for a name
// replaces the value of an earlier one.
void        MinimapLoadTextureIndex    ();
// "Textures\Minimap\<value>" for a logical name, or an empty string with a report.
void        MinimapTranslateTextureName(const char* name, char* buffer, size_t size);
// The translated picture of an area of the current continent, or an empty string.
void        MinimapGetAreaTextureName  (MinimapArea area, char* buffer, size_t size);
// The logical name of an indoor cell: "<map object>_<group:03>_<x:02>_<y:02>.pxp".
void        MinimapIndoorTextureName   (const char* mapObjName, int32_t group, int32_t x, int32_t y, char* buffer,
                                        size_t size);
// A minimap picture from a translated path (linear filter, clamped, no mip-maps); null for "".
HTEXTURE    MinimapLoadTexture         (const char* path);
// Entries in the index (tests and the benchmark).
uint32_t    MinimapTextureIndexCount   ();

// ---- life ----------------------------------------------------------------------------------------
// Builds the continent's point list, loads the zooms from minimapZoom / minimapInsideZoom (bounded as MinimapSetZoom bounds), fires
// MINIMAP_UPDATE_ZOOM and loads the texture index.
int         MinimapInitialize          (int32_t mapId);
// Forgets the last view and deletes the index's entries (its buckets stay).
void        MinimapShutdown            ();

// ---- the view ------------------------------------------------------------------------------------
// The area of a world point (indices may fall outside 0..63) and an area's corner with the largest
// world x and y.
MinimapArea        MinimapWorldToArea     (double worldX, double worldY);
NQuillan::C3Vector MinimapAreaToWorld     (MinimapArea area);
// Chooses the indoor or outdoor view of the player's entity, fills the quads and the state and
// returns whether the view changed; outdoors it then writes the player's point and the view radius
// in the 2 x 2 block's texture space.
bool        MinimapUpdate              (CMapEntity* entity, int32_t mapId, const NQuillan::C3Vector& position,
                                        NQuillan::C2Vector* center, float* radius, MinimapQuadData* quads,
                                        MinimapIndoorState* state);
// The world's answers about the player's entity; the view asks CWorld unless a test installs its
// own (null restores CWorld's).
struct MINIMAPWORLDQUERIES {
  bool (*mapObjIds)       (CMapEntity* entity, uint32_t* mapObjId, uint32_t* defId, uint32_t* groupIndex);
  bool (*mapObjTransforms)(CMapEntity* entity, NQuillan::C44Matrix* placement, NQuillan::C44Matrix* inverse);
  bool (*mapObjFileName)  (CMapEntity* entity, const char** name);
  bool (*mapObjGroupInfo) (CMapEntity* entity, const NQuillan::CAaBox& box, struct CWorldMinimapQuadList* quads);
};
void        MinimapSetWorldQueries     (const MINIMAPWORLDQUERIES* queries);
// Pictures requested since start (tests).
uint32_t    MinimapTextureLoadCount    ();

// ---- points of interest ------------------------------------------------------------------------------
// Classifies every point against the view last recorded and picks up to three arrows.
void        MinimapUpdatePOIs          ();
// The points drawn as icons; *changed: whether they changed since the last read.
const std::vector<const AreaPOIRec*>& MinimapGetPOIs(bool* changed);
// 1 when the arrows were rebuilt, 0 when only their angles were refreshed.
int         MinimapBuildDistantPOIs    (std::vector<POIDIRECTIONDATA>* arrows);
// The quest log's point; (0, 0) shows nothing.
void        MinimapSetQuestPoint       (int32_t priority, const char* name, float x, float y);

// ---- blips ------------------------------------------------------------------------------------------
// Party slots 0..3 and the unit the player charms, else the one it summoned: on the map within 0.8
// of the view radius, else an arrow; a member out of view is placed from its party record when it
// is on the player's continent. A hidden blip keeps its GUID and name.
void        MinimapUpdateBlips         (MinimapPartyInfo blips[MINIMAP_NUM_BLIPS]);

// ---- zoom ----------------------------------------------------------------------------------------
// The zoom of the current mode (indoor or outdoor); 5 or more gives 5. A change marks the view
// dirty and writes the console variable of the mode.
void        MinimapSetZoom             (uint32_t level);
uint32_t    MinimapGetZoom             ();
uint32_t    MinimapGetZoomLevels       ();
// The view radius in yards of the current mode; the checked form asserts the outdoor zoom first.
float       MinimapGetViewRadius       ();
float       MinimapGetViewRadiusChecked();

// ---- state the view keeps (read by the area names and the frame) -----------------------------------
int32_t     MinimapGetMapId            ();
void        MinimapSetMapId            (int32_t mapId);
bool        MinimapIsIndoors           ();
bool        MinimapIsDirty             ();
