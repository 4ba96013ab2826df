// TaxiMap: the map a flight master shows. It loads the picture of the current node's map into one
// 512 x 512 texture, gives the square of the world the picture shows around the node, classifies
// nodes for display, answers whether a direct path joins two nodes, and builds the line model of
// the paths between the nodes the player knows on that map. Main thread only.
#pragma once

#include "Model/Model.h"
#include "Services/Texture.h"

#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t TAXIMAP_SIZE      = 512;                 // texels on each side of the picture
constexpr int32_t  TAXIMAP_MAX_NODES = 63;                  // node ids 1..63 take part in paths
constexpr float    TAXIMAP_EXTENT    = 17066.666f;          // the world square's half side
constexpr float    TAXIMAP_HALF_VIEW = 8533.333f;           // half the side of the square shown
constexpr float    TAXIMAP_TC_SCALE  = 0.000029296876f;     // 1 / (2 x TAXIMAP_EXTENT)

enum ETaxiNodeType { TAXINODE_NONE = 0, TAXINODE_CURRENT = 1, TAXINODE_REACHABLE = 2, TAXINODE_DISTANT = 3 };

// One path between two known nodes: world x, y of both ends.
struct TAXILINE {
  float             x0;
  float             y0;
  float             x1;
  float             y1;
};

// ---- life ----------------------------------------------------------------------------------------
void        TaxiMapInitialize  ();
void        TaxiMapShutdown    ();
HTEXTURE    TaxiMapGetTexture  ();

// ---- the map at a flight master --------------------------------------------------------------------
// rect (4 floats: minimum y, minimum x, maximum y, maximum x) receives the square shown; the
// reachable mask kept is reachable AND known. 1 when done, 0 when the node or its picture is
// missing (the picture is then magenta and the coordinates 0, 0, 1, 1).
int         TaxiMapLoad        (int32_t nodeId, float rect[4], uint64_t reachable, uint64_t known);
void        TaxiMapGetTexCoords(float* tc0, float* tc1, float* tc2, float* tc3);
uint32_t    TaxiMapGetNodeType (int32_t nodeId);
const char* TaxiMapNodeTypeName(uint32_t type);   // "NONE", "CURRENT", "REACHABLE", "DISTANT"
// Whether the path table holds a row from `from` to `to` (directed; ids 1..63).
bool        TaxiMapHasPath     (int32_t from, int32_t to);
// The price of that path's row; 0 without one.
uint32_t    TaxiMapGetPathCost (int32_t from, int32_t to);
// The "TaxiRouteMap" line model for a frame of the given size, or null without lines. The caller
// owns it.
HMODEL      TaxiMapSetRoute    (float width, float height);

// ---- for tests -----------------------------------------------------------------------------------
uint32_t        TaxiMapLineCount();
const TAXILINE* TaxiMapLines    ();
const uint32_t* TaxiMapImage    ();   // TAXIMAP_SIZE x TAXIMAP_SIZE texels, rows top first
