// WorldText: the short texts that spring from a unit in combat (damage numbers, critical hits,
// miss words, absorbed damage, experience). Each is a handle of one of seven types; the type
// fixes its font, colour, life, fades, size pulse and rise. A text lives in a slot of a unit's
// name display (PlayerName.h), which advances it with the unit's head position whenever the unit
// is drawn; it rises or bounces in the world, is projected to the screen, kept whole inside the
// 0.8 x 0.6 interface area and clear of other texts (screen-rectangle grid 1), and drawn as a 2-D
// string in the interface pass. Times are milliseconds, heights interface units. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"
#include "stpl.h"

#include <cstdint>

class CGxString;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t NUM_WORLDTEXTTYPES      = 7;
constexpr uint32_t WORLDTEXT_TEXT_BYTES    = 64;
constexpr uint32_t WORLDTEXT_SRECT_GRID    = 1;

// Type flags.
constexpr uint32_t WORLDTEXT_FLAG_BOUNCE   = 0x08;
constexpr uint32_t WORLDTEXT_FLAG_CRITICAL = 0x10;   // size pulse and the critical fades
constexpr uint32_t WORLDTEXT_FLAG_FLASH    = 0x40;   // red flash over the first third of life
// State flags.
constexpr uint32_t WORLDTEXT_STATE_HEIGHT  = 0x80;   // a height has been set

// ---- types -----------------------------------------------------------------------------------------
struct WORLDTEXTPARAMS {
  float               rise;           // world units climbed over the life, or the bounce height
  uint32_t            totalTime;
  uint32_t            fadeInTime;     // end of the fade-in window
  uint32_t            fadeOutTime;    // start of the fade-out window
  NQuillan::CImVector color;
  NQuillan::C2Vector  shadowOffset;
  NQuillan::CImVector shadowColor;
  float               charSpacing;    // stored, not used when drawing
  float               reserved;
  float               baseLift;       // added to the base position's z before rising
  float               marginX;
  float               marginY;
  float               startHeight;    // at the start of an enlarge and the end of a shrink
  float               endHeight;      // full height
  uint32_t            enlargeTime;
  uint32_t            shrinkTime;
  uint32_t            flags;          // WORLDTEXT_FLAG_*
};

class CWorldText : public CHandleObject {
public:
                      ~CWorldText          () override;
  static void*        operator new         (size_t bytes);
  static void         operator delete      (void* ptr);

  int32_t             m_type        = 0;
  WORLDTEXTPARAMS     m_params      = {};
  uint32_t            m_elapsed     = 0;
  uint32_t            m_totalTime   = 0;
  float               m_width       = 0.0f;   // measured, normalized screen units
  float               m_height      = 0.0f;
  TYLink<CWorldText>  m_link;
  uint32_t            m_hidden      = 0;      // nonzero while the owning display is not drawn
  uint32_t            m_stateFlags  = 0;
  uint32_t            m_behind      = 0;      // the last placement lay behind the camera
  CGxString*          m_string      = nullptr;
  float               m_curHeight   = 0.0f;
  char                m_text[WORLDTEXT_TEXT_BYTES] = {};
};
typedef CWorldText* HWORLDTEXT;

// ---- interface -------------------------------------------------------------------------------------
// The world frame's fonts and type table, made with the frame and released with it.
void                  WorldTextCreateFonts ();
void                  WorldTextReleaseFonts();
// Leaving the world: every laid-out string goes; the texts stay with their displays.
void                  WorldTextShutdown    ();
// color replaces the type's colour when given. A new reference.
HWORLDTEXT            WorldTextCreate      (uint32_t type, const char* text, const NQuillan::CImVector* color);
// Advances and places the text; matrix is the world frame's world-to-screen matrix and the base
// position the display's bone position, both relative to the camera.
void                  WorldTextUpdate      (HWORLDTEXT text, float seconds, const NQuillan::C44Matrix& matrix,
                                            const NQuillan::C3Vector* basePosition);
bool                  WorldTextIsDone      (HWORLDTEXT text);
void                  WorldTextSetHidden   (HWORLDTEXT text, uint32_t hidden);
void                  WorldTextRender      (HWORLDTEXT text);
void                  WorldTextGetColor    (uint32_t type, NQuillan::CImVector* color);
// The type's record as the last WorldTextCreateFonts built it.
const WORLDTEXTPARAMS* WorldTextGetParams  (uint32_t type);
// Texts alive (tests).
uint32_t              WorldTextCount       ();
