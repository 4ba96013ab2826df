// MapRender: the terrain's drawing beyond the loaded chunks. The low-detail areas that close the
// horizon, the collision debug geometry the facet queries collect, and the routines with which
// day and night draws the sky (the entry points are CMap's, in Map.h). Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CGxBuf;
struct CGxBufLockRecord;
class CTexture;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t MAP_LOWDETAIL_VERTICES  = 17 * 17 + 16 * 16;   // 545
constexpr uint32_t MAP_LOWDETAIL_INDICES   = 16 * 16 * 12;        // 3072
constexpr uint32_t MAP_DEBUG_MAX_VERTICES  = 0xFFFF;              // 16-bit indices
constexpr uint32_t MAP_SKY_SEGMENT_FLAGS   = 0x1112;              // doodads, map objects, terrain

// ---- callbacks and services ----------------------------------------------------------------------
// The fill callback of CMap::gxBufDynLowDetail: the owner record's 545 vertices in the fog
// colour and its 1024 triangles.
void              MapLowDetailFill      (CGxBufLockRecord* lock, CGxBuf* buf);
// Whether a glare at a world position can be seen from the camera: nothing of the world lies on
// the segment from half a unit in front of the camera to the day-and-night far clip.
bool              MapGlareIsVisible     (const NQuillan::C3Vector& position);

// Sky textures and the star model for day and night; a slot that is already empty is left alone.
void              MapLoadSkyTexture     (const char* fileName, CTexture** slot);
void              MapReleaseSkyTexture  (CTexture** slot);
void              MapLoadStarsModel     (void** slot);
void              MapReleaseStarsModel  (void** slot);
