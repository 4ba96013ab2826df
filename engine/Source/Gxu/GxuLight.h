// GxuLight: the engine's one light interface. Callers go through a table of 13 operations that
// create and edit lights and load the lights that matter at a place into the device's 8 slots.
// The table starts with the engine's own manager, which sorts positional lights into square grid
// cells ("buckets") by their intensity at the cell, so that a place finds its lights with one hash
// lookup; the game may replace any entry with GxuLightSetCallbacks.
//
// - Lights, links and buckets are pooled; nothing is freed before GxuLightShutdown, which asserts
//   that every light was destroyed.
// - A light's buckets reflect its CGxLight as of its last unlock (or enable call).
// - Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "gx/CGxLight.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr float    GXULIGHT_DEFAULT_BUCKET   = 1024.0f;
constexpr uint32_t GXULIGHT_MAX_DEVICE       = 8;       // device lights a selection fills
constexpr uint32_t GXULIGHT_ACTIVITY         = 12;      // CPU time of the selection
constexpr uint32_t GXULIGHT_HASH_MODULUS     = 8191;    // bucket hash = cell key mod this
constexpr int32_t  GXULIGHT_MAX_CELL_SPAN    = 64;      // cells a light reaches on each axis, at most

// ---- types -----------------------------------------------------------------------------------
// A light of whichever implementation the table holds.
struct GXULIGHT;
typedef GXULIGHT* HGXULIGHT;

typedef void      (*GXULIGHTINITIALIZEPROC)     ();
typedef void      (*GXULIGHTSHUTDOWNPROC)       ();
typedef HGXULIGHT (*GXULIGHTCREATEPROC)         ();
typedef void      (*GXULIGHTDESTROYPROC)        (HGXULIGHT light);
typedef CGxLight* (*GXULIGHTLOCKPROC)           (HGXULIGHT light);
typedef void      (*GXULIGHTUNLOCKPROC)         (HGXULIGHT light);
typedef void      (*GXULIGHTSETDEVICELIGHTSPROC)(const NQuillan::C3Vector* origin, uint32_t maxLights,
                                                 NQuillan::C3Vector position);
typedef int32_t   (*GXULIGHTISENABLEDPROC)      (HGXULIGHT light);
typedef void      (*GXULIGHTENABLEPROC)         (HGXULIGHT light, uint32_t enable);
typedef void      (*GXULIGHTSETMAXLIGHTSPROC)   (uint32_t count);
typedef float     (*GXULIGHTGETBUCKETSIZEPROC)  ();
typedef void      (*GXULIGHTSETBUCKETSIZEPROC)  (float size);
typedef void      (*GXULIGHTINVALIDATEPROC)     ();

// ---- the table's entries, in table order -------------------------------------------------------
void      GxuLightInitialize      ();                                   // 0
void      GxuLightShutdown        ();                                   // 1
HGXULIGHT GxuLightCreate          ();                                   // 2
void      GxuLightDestroy         (HGXULIGHT light);                    // 3
CGxLight* GxuLightLock            (HGXULIGHT light);                    // 4: the record to edit
void      GxuLightUnlock          (HGXULIGHT light);                    // 5: the edits take effect
// Loads the lights for the position's x and y; the origin goes on to GxLightSet (null: none).
void      GxuLightSetDeviceLights (const NQuillan::C3Vector* origin, uint32_t maxLights,
                                   NQuillan::C3Vector position);        // 6
int32_t   GxuLightIsEnabled       (HGXULIGHT light);                    // 7: -1 enabled, else 0
void      GxuLightEnable          (HGXULIGHT light, uint32_t enable);   // 8: bit 0
void      GxuLightSetMaxLights    (uint32_t count);                     // 9
float     GxuLightGetBucketSize   ();                                   // 10
void      GxuLightSetBucketSize   (float size);                         // 11
void      GxuLightInvalidate      ();                                   // 12

// Each entry that is not null replaces its table entry.
void      GxuLightSetCallbacks    (GXULIGHTINITIALIZEPROC initialize, GXULIGHTSHUTDOWNPROC shutdown,
                                   GXULIGHTCREATEPROC create, GXULIGHTDESTROYPROC destroy, GXULIGHTLOCKPROC lock,
                                   GXULIGHTUNLOCKPROC unlock, GXULIGHTSETDEVICELIGHTSPROC setDeviceLights,
                                   GXULIGHTISENABLEDPROC isEnabled, GXULIGHTENABLEPROC enable,
                                   GXULIGHTSETMAXLIGHTSPROC setMaxLights, GXULIGHTGETBUCKETSIZEPROC getBucketSize,
                                   GXULIGHTSETBUCKETSIZEPROC setBucketSize, GXULIGHTINVALIDATEPROC invalidate);
// Puts the engine's own manager back into every entry.
void      GxuLightRestoreDefaults ();

// ---- the default manager's grid --------------------------------------------------------------
// The cell of a coordinate: the nearest integer to coordinate / size - 0.5, ties to even.
int32_t   GxuLightCellOf          (float coordinate, float size);
// (cy << 16) | (cx & 0xFFFF).
uint32_t  GxuLightCellKey         (int32_t cx, int32_t cy);

// What the default manager holds, for tests and the benchmark.
struct GXULIGHTSTATS {
  uint32_t          liveLights;
  uint32_t          globalLinks;      // enabled directional lights
  uint32_t          buckets;          // grid cells holding at least one light
  uint32_t          maxLights;        // the value GxuLightSetMaxLights kept
  uint32_t          selections;       // the selection counter
};
GXULIGHTSTATS GxuLightDefaultStats ();
// The cells (keys) a default light is linked in, in link order, with each link's intensity;
// returns the number of links, writing at most `capacity`.
uint32_t  GxuLightDefaultLinks    (HGXULIGHT light, uint32_t* keys, float* intensities, uint32_t capacity);
