// Sky: the dome, the stars, the sun and two moons, their glares and the procedural cloud layer,
// kept in step with the time of day by DayNight's update. The terrain's sky routines draw the
// records held here. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"

#include <cstdint>

class CGxTex;
class CTexture;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t SKY_DOME_VERTICES     = 82;
constexpr uint32_t SKY_DOME_CAPACITY     = 112;
constexpr uint32_t SKY_DOME_INDICES      = 204;
constexpr uint32_t SKY_CLOUD_ROWS        = 32;        // rows per generation step
constexpr float    SKY_CLOUD_STEP_SECONDS = 0.1f;
constexpr uint32_t SKY_CLOUD_OCTAVES     = 4;
constexpr uint32_t SKY_CLOUD_MESH_VERTICES = 49;
constexpr uint32_t SKY_CLOUD_MESH_INDICES  = 102;
constexpr float    SKY_SPRITE_DISTANCE   = 12.0f;

// ---- records the terrain's sky routines draw ---------------------------------------------------------
struct SkyDome {
  NQuillan::C3Vector  positions[SKY_DOME_CAPACITY];
  NQuillan::CImVector colors[SKY_DOME_CAPACITY];
  uint16_t            indices[SKY_DOME_INDICES];
  uint32_t            vertexCount;
  uint32_t            indexCount;
};

struct SkyStars {
  void*               model;           // the star model's handle (HMODEL)
  NQuillan::C3Vector  position;
  uint8_t             alpha;
};

struct SkySprite {
  NQuillan::C3Vector  position;
  NQuillan::CImVector color;
  float               size;
  float               baseSize;
  CTexture*           texture;
  uint32_t            visible[2];
};

struct SkyGlare {
  uint32_t            enabled;
  NQuillan::C3Vector  position;
  const float       (*curve)[2];
  uint32_t            curveCount;
  float               baseSize;
  float               fadeSpeed;
  float               visibility;      // faded
  float               minSize, maxSize;
  float               cone;            // cosine
  float               minAlpha, maxAlpha;
  float               size;
  uint8_t             alpha;
  NQuillan::CImVector color;
  CTexture*           texture;
};

struct SkyCloudMesh {
  NQuillan::C3Vector  positions[SKY_CLOUD_MESH_VERTICES];
  float               texCoords[SKY_CLOUD_MESH_VERTICES][2];
  uint16_t            indices[SKY_CLOUD_MESH_INDICES];
  uint32_t            vertexCount;
  uint32_t            indexCount;
  NQuillan::CImVector fogColor;
  float               fogStart;
  float               fogEnd;
  uint32_t            layers;
  CGxTex*             texture;
};

struct SkyClouds {
  uint32_t            lod;             // 0 or 1
  uint32_t            size;            // texels square
  float*              noise;           // size x size
  uint8_t*            density;
  float*              gradient;        // 2 per texel
  uint32_t*           texels;          // lit, alpha = density
  uint32_t            nextRow;
  uint16_t            pass;
  float               timer;
  uint8_t             threshold;
  uint8_t             curve[256];
  float               densityOverride; // 0: the light's
  SkyCloudMesh        mesh;
};

struct SkyState {
  uint32_t            show;
  SkyDome             dome;
  SkyStars            stars;
  SkySprite           sun, moon, moon2;
  SkyGlare            sunGlare, moonGlare;
  SkyClouds           clouds;
};

// ---- the module --------------------------------------------------------------------------------------------
// Builds the records, loads the textures and the star model, makes the cloud texture and
// registers the sky commands (at map load, from DayNightInitialize).
void              SkyInitialize         ();
void              SkyShutdown           ();
// Per frame, after the light is evaluated; force: every cloud row at once.
void              SkyUpdate             (bool force);
SkyState*         SkyGet                ();
// Clears the screen and draws the dome, stars, sun, moons and clouds (first in the world's render).
void              DayNightRenderSky     ();
// The sun glare, then the moon glare (after the scene).
void              DayNightRenderGlare   ();
// The sky gradient image for the water's reflection: width x height texels, row pitch in texels.
void              DayNightFillSkyGradient(uint32_t* texels, uint32_t width, uint32_t height, uint32_t pitch);

// ---- parts, for tests and the benchmark ----------------------------------------------------------------------
float             SkyNoiseRandom        (uint32_t i);     // the random table, -1 .. 1
uint8_t           SkyNoisePermutation   (uint32_t i);
// Value noise at a point in lattice cells.
float             SkyValueNoise         (float x, float y, float z);
// One generation step of 32 rows (or all rows), lit and uploaded.
void              SkyCloudStep          (bool allRows);
// Cloud density 0 .. 1 seen from the camera along the unit direction; the texel hit out.
float             SkyCloudCover         (const NQuillan::C3Vector& direction, float* u, float* v);
// Rebuilds the cloud texture at level 0 or 1.
void              SkyCloudSetLod        (uint32_t lod);
