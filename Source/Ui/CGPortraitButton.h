// CGPortraitButton: the 64 x 64 head portraits of units. A portrait is drawn once through the
// unit's model camera into a render-target texture, read back, cut round by an alpha mask and
// kept in one of three caches (players by GUID, other units by display id, file portraits by
// name) until the interface shuts down; player portraits are drawn again after they are marked
// dirty. Two portrait lights, set with the PLight* console commands, light the model. The dirty
// list lives with the interface root (CGGameUI::MarkPortraitDirty fills it); the rest lives in the
// world frame's module. Main thread only.
#pragma once

#include <cstdint>

class CGUnit_C;
class CSimpleTexture;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t PORTRAIT_SIZE_SMALL   = 64;
constexpr uint32_t PORTRAIT_SIZE_LARGE   = 128;
constexpr uint32_t PORTRAIT_LIGHTS       = 2;
constexpr uint32_t UNIT_PORTRAIT_UPDATE  = 181;

// ---- types -----------------------------------------------------------------------------------
struct PORTRAITLIGHT {
  int32_t           on;
  int32_t           omni;            // 1: a point light at the position; 0: directional
  float             position[3];     // or direction
  float             ambient[3];      // 0..1
  float             directional[3];
  float             ambientIntensity;
  float             directionalIntensity;
};

// ---- CGPortraitButton ------------------------------------------------------------------------
class CGPortraitButton {
public:
  // The PLight* console commands.
  static void             RegisterCommands();
  // The unit's portrait in the region: cached, drawn now, or a placeholder.
  static void             RenderUnitPortrait(CSimpleTexture* region, CGUnit_C* unit);
  // The cached player portrait of the GUID, else the placeholder of the race and sex.
  static void             SetPortraitTexture(CSimpleTexture* region, uint32_t race, uint32_t sex, uint64_t guid);
  // A round portrait made from a 64 x 64 texture file; a missing file stays empty.
  static void             SetFilePortrait(CSimpleTexture* region, const char* name);
  // Once per world frame: the queued players' portraits are marked dirty and signalled.
  static void             UpdateDirtyPortraits();
  // Empties the caches and frees the dirty list.
  static void             FlushPortraits();

  // The light table (index 0 or 1), for the commands and tests.
  static PORTRAITLIGHT*   Light(uint32_t index);
  // The mask of a size (64 or 128), built on first use.
  static const uint8_t*   AlphaMask(uint32_t size);

  // ---- the dirty list (kept by the interface root) -------------------------------------------
  // Queues the GUID unless it is queued already.
  static void             QueueDirty(uint64_t guid);
  // The first queued GUID, its node moved to the free nodes; false when none is queued.
  static bool             TakeDirty(uint64_t* guid);
  static uint32_t         DirtyCount();
  static void             FreeDirtyList();
};
