// PlayerName: the name display of a unit with a model. It draws the unit's name, guild, title and
// owner as a text that floats over the head and faces the camera, and carries up to four floating
// world texts (WorldText.h) that rise from the same point. The display hangs on the unit's model
// as a custom geoset at a head bone: each draw of the model calls PlayerNameGeosetCallback with
// that bone's transform (relative to the camera), which draws the name and advances the texts. A
// display whose model was not drawn in a frame hides its texts until the next draw. The world
// frame drives the frame: PlayerNameNextFrame before the scene, PlayerNameHideUndrawn after it,
// PlayerNameRenderAll in the 2-D pass. Null displays are accepted everywhere. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Game/GameClient/WorldText.h"
#include "Model/Model.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"
#include "stpl.h"

#include <cstdint>

class CGUnit_C;
class CGxString;
class CVar;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t PLAYERNAME_WORLDTEXTS      = 4;
constexpr uint32_t PLAYERNAME_TEXT_BYTES      = 260;
constexpr uint32_t PLAYERNAME_DEFAULT_COLOR   = 0xFFE3C436;
constexpr float    PLAYERNAME_LIFT_PER_PART   = 0.2f;

// Display flags.
constexpr uint32_t PLAYERNAME_FLAG_TEXT       = 0x1;   // the text is built again at the next draw
constexpr uint32_t PLAYERNAME_FLAG_COLOR      = 0x2;   // the colour is asked again at the next draw
constexpr uint32_t PLAYERNAME_FLAG_HIDDEN     = 0x4;   // the world texts are hidden
constexpr uint32_t PLAYERNAME_FLAG_SHOWN      = 0x8;   // the name showed at the last draw

// Part-flag bits of a name text (the unit's BuildNameText).
constexpr uint32_t PLAYERNAME_PART_NAME       = 0x1;
constexpr uint32_t PLAYERNAME_PART_GUILD      = 0x2;
constexpr uint32_t PLAYERNAME_PART_TITLE      = 0x4;
constexpr uint32_t PLAYERNAME_PART_OWNER      = 0x8;

// ---- types -----------------------------------------------------------------------------------------
class CPlayerName : public CHandleObject {
public:
                      ~CPlayerName         () override;
  static void*        operator new         (size_t bytes);
  static void         operator delete      (void* ptr);

  TYLink<CPlayerName> m_link;
  CGxString*          m_nameString  = nullptr;
  int32_t             m_geosetId    = -1;
  NQuillan::CImVector m_color;
  uint32_t            m_lastTick    = 0;              // ms of the last world-text advance
  NQuillan::C3Vector  m_position;                     // the bone's position at the last draw
  CGUnit_C*           m_unitPtr     = nullptr;        // not a counted reference
  HMODEL              m_model       = nullptr;        // the model holding the geoset, a reference
  uint32_t            m_flags       = PLAYERNAME_FLAG_TEXT | PLAYERNAME_FLAG_COLOR;
  uint32_t            m_frameStamp  = 0;
  HWORLDTEXT          m_worldText[PLAYERNAME_WORLDTEXTS] = {};
  float               m_lift        = 0.0f;           // of the name over the bone: 0.2 per part
  NQuillan::C3Vector  m_billboardRow{1.0f, 0.0f, 0.0f};   // the last valid first row
};
typedef CPlayerName* HPLAYERNAME;

// ---- interface -------------------------------------------------------------------------------------
// Entering and leaving the world: the name font and the console variables.
void                  PlayerNameInitialize     ();
void                  PlayerNameShutdown       ();
// ShowNameplates switches the names off (0), HideNameplates on (1).
void                  PlayerNameSetEnabled     (int enabled);
// Null when the unit has no model.
HPLAYERNAME           PlayerNameCreate         (CGUnit_C* unit);
void                  PlayerNameRelease        (HPLAYERNAME display);
void                  PlayerNameUpdateText     (HPLAYERNAME display);
void                  PlayerNameUpdateColor    (HPLAYERNAME display);
// Moves the custom geoset to a new pivot on the unit's model.
void                  PlayerNameSetPivot       (HPLAYERNAME display, const NQuillan::C3Vector& pivot);
// The text in the first free of the four slots, or null (dropped, or not in the world). color
// replaces the type's colour when given. The handle stays the display's.
HWORLDTEXT            PlayerNameAddWorldText   (HPLAYERNAME display, uint32_t type, const char* text,
                                                const NQuillan::CImVector* color);
// Advances the display's world texts by the time since its last advance.
void                  PlayerNameUpdateWorldText(HPLAYERNAME display);
void                  PlayerNameNextFrame      ();
void                  PlayerNameHideUndrawn    ();
void                  PlayerNameRenderAll      ();
// The integer value of "UnitNameRenderMode" (the units' IsNameShown reads it).
uint32_t              PlayerNameGetRenderMode  ();
void                  PlayerNameRebuildAll     ();
// The change callback of the part-flag variables; arg is the row (0..7).
bool                  PlayerNameFlagsChanged   (CVar* cvar, const char* oldValue, const char* newValue, void* arg);
// The model layer's draw of the custom geoset; arg is the display.
void                  PlayerNameGeosetCallback (HMODEL model, const NQuillan::C34Matrix& bone, void* arg);
// One draw at the bone transform (translation in row d).
void                  PlayerNameUpdate         (HPLAYERNAME display, const NQuillan::C44Matrix& bone);
// A rotation facing along f; the first row falls back to the last valid one when f is vertical.
void                  PlayerNameBillboard      (const NQuillan::C3Vector& f, NQuillan::C3Vector* lastRow,
                                                NQuillan::C44Matrix* out);
// The part-flag words: 0 the local player's own name, 1 every other unit (tests).
uint32_t              PlayerNameGetPartFlags   (uint32_t word);
uint32_t              PlayerNameGetFrame       ();
uint32_t              PlayerNameCount          ();
