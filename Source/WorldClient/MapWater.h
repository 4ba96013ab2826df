// MapWater: the terrain's liquids module state. The animated frame textures of the nine liquid
// types, the depth ramps, the ocean and water colour gradients with the sky reflection texture,
// the ocean pixel shader, and the pool of water ripples. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "gx/CGxTex.h"
#include "Services/Texture.h"
#include "stpl.h"

#include <cstdint>

class CGxPixelShader;
class CGxTex;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t LIQUID_COUNT          = 9;
constexpr uint32_t LIQUID_NONE           = 15;
constexpr uint32_t LIQUID_FRAMES         = 30;
constexpr float    LIQUID_PERIOD         = 1.25f;   // seconds per animation cycle
constexpr uint32_t MAP_WATER_RIPPLES     = 48;
constexpr uint32_t MAP_WATER_GRADIENT_W  = 8;
constexpr uint32_t MAP_WATER_GRADIENT_H  = 64;

// ---- types --------------------------------------------------------------------------------------------
class WaterRadWave {
public:
  // Ages the ripple; false once its age has passed its lifetime.
  bool                Update     (float dt);

  TYLink<WaterRadWave> freeLink;
  TYLink<WaterRadWave> activeLink;
  float               amplitude   = 0.0f;   // 1 - age / lifetime
  float               age         = 0.0f;
  float               innerRadius = 0.0f;
  float               outerRadius = 0.0f;
  float               invWidth    = 0.0f;
  float               invLifetime = 0.0f;
  NQuillan::C3Vector  center;
  float               width = 0.0f, lifetime = 0.0f, value3 = 0.0f, speed = 0.0f, value5 = 0.0f;
};

// ---- the module --------------------------------------------------------------------------------------
void                MapWaterInitialize           ();
void                MapWaterDestroy              ();
// The current frame of a liquid type, its 30 frames made on first use; null (reported) for a
// type without frames (5) or past the table.
HTEXTURE            MapWaterGetLiquidTexture     (uint32_t liquid);
void                MapWaterReleaseLiquidTextures(uint32_t liquid);
// Whether all 30 frames of the type have a device texture.
bool                MapWaterLiquidReady          (uint32_t liquid);
uint32_t            MapWaterFrameAt              (float worldTime);

// Starts a ripple; nothing when waterRipples is 0 or the pool is empty.
void                MapWaterAddRipple            (const NQuillan::C3Vector& center, float width, float lifetime,
                                                  float value3, float speed, float value5);
// Ages the active ripples, returning the expired ones to the pool; the count still active.
uint32_t            MapWaterUpdateRipples        (float dt);

// ---- gradients ----------------------------------------------------------------------------------------
// pair 0: ocean, pair 1: water. Refreshed at most once a frame (with the sky reflection).
CGxTex*             MapWaterGradient             (uint32_t pair);
void                MapWaterRefreshGradient      (uint32_t pair);
void                MapWaterNewFrame             ();   // clears the refreshed flags
// The gradient's 64 rows for a colour pair from a to b (the ocean's last row darkened).
void                MapWaterGradientRows         (NQuillan::CImVector a, NQuillan::CImVector b, bool ocean,
                                                  uint32_t rows[MAP_WATER_GRADIENT_H]);
float               MapWaterOceanRamp            (uint32_t depth);
float               MapWaterWaterRamp            (uint32_t depth);
CGxPixelShader*     MapWaterOceanShader          ();
// The water passes' shader: the ocean's while the map's ocean shader switch is on, else null.
CGxPixelShader*     MapWaterSpecularShader       ();
// The strip of a chunk liquid's tiles of one type: per row one run for each stretch of tiles,
// joined by repeated indices; at most 192.
uint32_t            MapWaterStripIndices         (const uint8_t tiles[64], uint32_t type, uint16_t out[192]);

// The sky reflection texture (8 x 64) and its texel callback: the fill asks day and night for
// the sky gradient image at the texture's size.
CGxTex*             MapWaterSkyReflection        ();
void                MapWaterFillSkyReflection    (EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                                                  uint32_t level, void* userArg, uint32_t* stride,
                                                  const void** texels);
