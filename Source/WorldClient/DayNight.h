// DayNight: the colours of light, ambient, sky, clouds and fog, and the fog distances, for the
// camera's place and the time of day. The map's light file "lights.lit" holds a global light and
// placed lights, each with 18 curves over the day in four blocks (open air and under water, each
// clear and in foul weather). Every frame the curves are evaluated at the game time, the
// foul-weather block mixed in by the weather, the placed lights around the camera blended over
// the global light, and the result published in the one DayNightInfo record. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t LIGHTS_VERSION        = 0x80000004;
constexpr uint32_t LIGHT_CURVES          = 18;
constexpr uint32_t LIGHT_MAX_KEYS        = 32;
constexpr uint32_t LIGHT_BLOCKS          = 4;        // open air, foul; under water, foul
constexpr uint32_t LIGHT_HEADER_BYTES    = 64;
constexpr uint32_t LIGHT_BLOCK_BYTES     = 5456;
constexpr uint32_t LIGHT_HALF_MINUTES    = 2880;
constexpr float    LIGHT_MAP_CENTRE      = 17066.666f;
constexpr float    LIGHT_INCHES          = 36.0f;
constexpr uint32_t DAYNIGHT_WORDS        = 25;

// Words of DayNightLightValues.
enum : uint32_t {
  DNW_DIFFUSE = 0, DNW_AMBIENT = 1, DNW_SKY0 = 2, DNW_FOGCOLOR = 7, DNW_SUN = 8, DNW_CLOUD1 = 9, DNW_CLOUD2 = 10,
  DNW_CLOUD3 = 11, DNW_FOGEND = 17, DNW_FOGSCALAR = 18, DNW_SHADOW = 19, DNW_GLOW = 20, DNW_CLOUDDENSITY = 22
};

// ---- file records --------------------------------------------------------------------------------------
struct LightMarker {
  int32_t             time;            // half-minutes, 0..2879
  uint32_t            value;           // a colour: blue, green, red, alpha bytes
};
struct LightDataSky {
  float               values[4];       // [1]: the cloud density
};
struct LightDataFog {
  float               end;             // world units once DayNightInitialize has converted it
  float               startScalar;     // fog start = scalar x end
};
// One parameter block: 18 tracks of keys, the fog of track 7's keys and the sky values of track
// 9's keys (index for index), and the two plain values.
struct LightBlock {
  TYGrowableArray<LightMarker>  tracks[LIGHT_CURVES];
  TYGrowableArray<LightDataSky> sky;
  TYGrowableArray<LightDataFog> fog;
  int32_t             valueP = 0;      // the glow
  int32_t             valueQ = 0;      // kept, not read
};
struct LightData {
  uint8_t             header[LIGHT_HEADER_BYTES] = {};   // as stored
  LightBlock          blocks[LIGHT_BLOCKS];
  // From the header words 3-7, converted by DayNightInitialize (placed lights only).
  NQuillan::C3Vector  position;        // world units
  float               innerRadius = 0.0f;
  float               outerRadius = 0.0f;
};

struct FILE2REC;

// ---- the evaluated light and the shared record ------------------------------------------------------------
struct DayNightLightValues {
  uint32_t            words[DAYNIGHT_WORDS];

  NQuillan::CImVector Color   (uint32_t w) const { return NQuillan::CImVector(words[w]); }
  void                SetColor(uint32_t w, NQuillan::CImVector c) { words[w] = c.Packed(); }
  float               Float   (uint32_t w) const;
  void                SetFloat(uint32_t w, float f);
};

struct DayNightFog {
  NQuillan::CImVector color;
  float               start;
  float               end;
};

struct DayNightInfo {
  int32_t             minutes;           // game time
  float               timeOfDay;         // 0 .. 1
  float               dayNumber;
  float               reserved[3];
  NQuillan::C3Vector  cameraPos;         // the world frame's
  NQuillan::C3Vector  cameraForward;
  float               cameraAzimuth;     // radians, 0 .. 2 pi
  float               nearValue;         // near clip x 3
  float               farClip;
  float               frameSeconds;
  float               weather;           // foul weather 0 .. 1
  uint8_t             overlayAmount;     // 0 none .. 255
  NQuillan::CImVector overlayColor;
  DayNightLightValues light;
  DayNightFog         fog;               // of the time of day, for the device
  uint32_t            inMapObjFog;
  DayNightFog         finalFog;          // blended with the camera's map-object fog
  NQuillan::C3Vector  lightDirection;    // the sun's light, pointing down into the scene
  NQuillan::CImVector diffuse;
  NQuillan::CImVector ambient;
  NQuillan::CImVector diffuseAmbientMix;
  NQuillan::CImVector ambientDiffuseMix;
  float               ambientFloat[4];   // red, green, blue, alpha
  NQuillan::CImVector shadowColor;
  float               celestialScale;
  uint32_t            skyShown;
  uint32_t            skyLoaded;
  float               sunTexel[2];
  float               dayBlend;
  float               nightFactor;
  float               dayFactor;
  DayNightLightValues slimePreset;
  DayNightLightValues magmaPreset;
  // What other readers take; one place decides each. Window materials and the liquid of
  // vertex-lit groups take the diffuse and ambient, the terrain's liquid the pairs of light words
  // 13-16, entities outdoors the diffuse.
  NQuillan::CImVector windowDiffuse;
  NQuillan::CImVector windowAmbient;
  NQuillan::CImVector liquidLightColor;
  NQuillan::CImVector liquidColors[2][2];
  NQuillan::CImVector entityColor;
};

// ---- the module --------------------------------------------------------------------------------------------
void              DayNightInitialize    (const char* lightFileName);
void              DayNightShutdown      ();
void              DayNightUpdate        ();
void              DayNightForceUpdate   ();
DayNightInfo*     DayNightGetInfo       ();
void              DayNightSetOverlay    (NQuillan::CImVector color, float amount);
float             DayNightGetNightFactor(float offset);
float             DayNightGetDayFactor  ();
// A colour moved toward the overlay colour by the overlay amount.
NQuillan::CImVector DayNightApplyOverlay(NQuillan::CImVector color);

// ---- the light file and its tracks -------------------------------------------------------------------------
// The light file into lights (resized to its count). Any failure (no file, another version, a count
// below 0 or more than the file holds, a short header or block) leaves lights empty: false. Key
// counts are cut to 32 and key times clamped to the day.
bool              DayNightReadLightFile (const char* fileName, TYGrowableArray<LightData>& lights);
// One 5456-byte parameter block from an open file; false on a short read.
bool              DayNightReadLightParams(FILE2REC* file, LightBlock* block);
// Track 0..17 (a colour), 18/19 (fog end and start scalar on track 7's times) or 20..23 (sky
// value 0..3 on track 9's times) at half-minute t; the float output may be null. Nothing is
// written when the track has no keys.
void              DayNightGetTrackValue (int32_t t, uint32_t track, const LightBlock& block, uint32_t* color,
                                         float* value);
// Words 0..20 and 22 of values from block at half-minute t; with another block and a weight above
// 0, blended toward it by weight percent (clamped to 100). Word 20 (the glow) is the first block's.
void              DayNightEvaluateLight (int32_t t, DayNightLightValues* values, const LightBlock& block,
                                         const LightBlock* other, int32_t weight);
const TYGrowableArray<LightData>& DayNightLights();

// ---- parts, for tests -----------------------------------------------------------------------------------
// A cyclic key list of (time of day, value) at t.
float             DayNightCurve         (const float (*keys)[2], uint32_t count, float t);
void              DayNightSetFreeze     (bool frozen);
