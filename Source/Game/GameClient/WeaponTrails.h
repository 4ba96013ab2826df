// Weapon trails: the fading ribbon a swung weapon draws, hung on the weapon's model as a custom
// geoset. Every draw of the model during a swing adds a band between the blade's base and tip,
// sliced by how far the blade turned since the last draw. Main thread only.
#pragma once

#include "Model/Model.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"

#include <cstdint>

struct WTOBJECT;
struct SWING;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t WEAPONTRAILS_POOL_CHUNK   = 100;
constexpr uint32_t WEAPONTRAILS_ARRAY_CHUNK  = 128;
constexpr int32_t  WEAPONTRAILS_END_STEP     = 24;      // alpha lost per draw once the swing's time is up
constexpr uint32_t WEAPONTRAILS_MAX_SLICES   = 64;
constexpr uint32_t WEAPONTRAILS_MAX_VERTICES = 16384;   // the device's limit: a longer swing continues in a new one

// ---- life ------------------------------------------------------------------------------------
void      WeaponTrailsInitialize ();   // registers "weapontrails"
void      WeaponTrailsShutdown   ();
// A trail hung on an attached weapon model; null when the model cannot carry one.
WTOBJECT* WeaponTrailsCreate     (HMODEL model);
void      WeaponTrailsDestroy    (WTOBJECT* trail);

// ---- swings ----------------------------------------------------------------------------------
// A swing of the colour for duration ms; fadeRate is the alpha step of each draw.
void      WeaponTrailsStartSwing (WTOBJECT* trail, const NQuillan::CImVector* color, int32_t fadeRate,
                                  uint32_t duration);
void      WeaponTrailsStopSwing  (WTOBJECT* trail);
void      WeaponTrailsSetColor   (WTOBJECT* trail, const NQuillan::CImVector* color);
// rate below -1 is kept; anything else becomes -1.
void      WeaponTrailsSetFadeRate(WTOBJECT* trail, int32_t rate);

// ---- per draw --------------------------------------------------------------------------------
// The custom geoset's draw callback: the blade's placement relative to the camera.
void      WeaponTrailsGeosetCallback(HMODEL model, const NQuillan::C34Matrix& placement, void* trail);
void      WeaponTrailsUpdate     (WTOBJECT* trail, const NQuillan::C44Matrix& boneMatrix);
// Appends the band from the swing's last pose to one slice short of boneMatrix (camera-relative;
// camera: the camera's position). The first call only records the pose. slices 0: as many as the
// turn since the last pose asks for (1..64); otherwise that many (at most 64).
void      SwingAddSegment        (SWING* swing, const NQuillan::C44Matrix& boneMatrix, const NQuillan::C3Vector& base,
                                  const NQuillan::C3Vector& tip, NQuillan::CImVector color, uint8_t alpha,
                                  const NQuillan::C3Vector& camera, uint32_t slices = 0);

// ---- for tests and the benchmark ---------------------------------------------------------------
struct WEAPONTRAILVIEW {
  uint32_t            swings;
  uint32_t            vertices;       // of the newest swing
  uint32_t            flags;
  int32_t             alpha;
  int32_t             fadeOutRate;
  uint32_t            timer;
  int32_t             geosetId;
  NQuillan::C3Vector  basePoint;
  NQuillan::C3Vector  tipPoint;
};
WEAPONTRAILVIEW WeaponTrailsView (const WTOBJECT* trail);
// The alphas of the newest swing's vertices, in order (base, tip, base, tip, ...).
uint32_t  WeaponTrailsNewestAlphas(const WTOBJECT* trail, uint8_t* out, uint32_t capacity);
// A free-standing swing for the benchmark; released with SwingRelease.
SWING*    SwingCreate            ();
void      SwingRelease           (SWING* swing);
uint32_t  SwingVertexCount       (const SWING* swing);
void      SwingClear             (SWING* swing);
// Whether "weapontrails" enables segments.
int       WeaponTrailsEnabled    ();
