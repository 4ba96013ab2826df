// Minimap: the index that maps the minimap's logical picture names to the files that hold them
// ("Textures\Minimap\md5translate.txt"), the names of the outdoor area and indoor cell pictures,
// and the six zoom levels with their console variables. Main thread only.
#pragma once

#include "Services/Texture.h"

#include <cstddef>
#include <cstdint>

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
// Loads the zooms from minimapZoom / minimapInsideZoom (bounded as MinimapSetZoom bounds), fires
// MINIMAP_UPDATE_ZOOM and loads the texture index; the continent becomes the current one.
int         MinimapInitialize          (int32_t mapId);
// Forgets the last view and deletes the index's entries (its buckets stay).
void        MinimapShutdown            ();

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
