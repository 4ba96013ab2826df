// The records the minimap frame owns and the minimap module fills: the drawable quads, the indoor
// view state, the five party and pet blips and the arrows of distant points of interest.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Services/Texture.h"

#include <cstdint>

class CGxTex;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t MAX_QUADDATA         = 1024;
constexpr uint32_t MINIMAP_NUM_BLIPS    = 5;      // party slots 0..3, then the charmed or summoned unit
constexpr uint32_t MINIMAPQUAD_VISIBLE  = 0x1;    // outdoors, set by the frame's clip step
constexpr uint32_t MINIMAPQUAD_LOADED   = 0x2;    // the quad holds a loaded picture

// ---- MinimapQuadData -----------------------------------------------------------------------------
struct MinimapQuadData {
  NQuillan::C3Vector      positions[4];        // frame-local, outdoor quads (the frame)
  NQuillan::C2Vector      tileCoords[4];       // (the frame)
  NQuillan::C2Vector      maskCoords[4];       // (the frame)
  NQuillan::CAaBox        bounds;              // indoor cell box, map-object space
  MinimapQuadData*        next;                // (the frame's indoor sort)
  float                   height;              // indoor height offset
  HTEXTURE                texture;
  uint32_t                flags;               // MINIMAPQUAD_*
  int32_t                 gridX;               // area indices outdoors, cell indices indoors
  int32_t                 gridY;
  int32_t                 group;               // indoor: the map-object group of the cell
};

// ---- MinimapIndoorState --------------------------------------------------------------------------
struct MinimapIndoorState {
  uint8_t                 inside;              // the player is inside a map object
  CGxTex*                 renderTarget;        // (the frame)
  uint8_t                 dirty;               // the indoor picture must be redrawn
  float                   cellSize;            // yards
  NQuillan::C44Matrix     orientation;         // placement, rescaled, no translation, turned 90 degrees
  NQuillan::C44Matrix     worldToMapObj;
  NQuillan::C3Vector      cellCenter;          // map-object space
  NQuillan::C3Vector      playerOffset;        // map-object space, from the cell centre
  uint8_t                 incomplete;          // (the frame)
  uint8_t                 force;               // set by the frame: the next update counts as dirty
};

// ---- MinimapPartyInfo ----------------------------------------------------------------------------
struct MinimapPartyInfo {
  uint64_t                guid;
  char                    name[48];
  int32_t                 distant;             // drawn as an arrow at `angle`
  int32_t                 onMap;               // drawn at (x, y)
  float                   x;
  float                   y;
  float                   angle;               // radians
  uint32_t                frameWord;           // (the frame)
};

// ---- POIDIRECTIONDATA ----------------------------------------------------------------------------
struct POIDIRECTIONDATA {
  char                    name[64];
  float                   angle;               // radians
};
