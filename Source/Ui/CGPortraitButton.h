// CGPortraitButton: the frame type of unit portraits: not built yet. The declarations are the
// owner's; Standins/MinimapPortraitStandin.cpp records each call.
#pragma once

#include <cstdint>

class CSimpleTexture;

class CGPortraitButton {
public:
  // The unit's head drawn into the texture.
  static void             RenderUnitPortrait(CSimpleTexture* texture, uint64_t guid);
  // The stock portrait of a race and sex (1: female).
  static void             SetPortraitTexture(CSimpleTexture* texture, uint32_t race, uint32_t sex);
  // Once per world frame: the portraits marked dirty are signalled and the marks freed.
  static void             UpdateDirtyPortraits();
};
