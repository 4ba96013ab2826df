// CharCreateInfo: the state behind the character-creation screen: the races the player may choose,
// the classes of the selected race, the selected sex, and per sex a live model dressed with the
// current customization. The screen's script functions drive it. Main thread.
#pragma once

#include "Model/Model.h"

#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t MAX_PLAYER_SEXES         = 2;
constexpr uint32_t CHARCREATE_NAME_CHARS    = 48;
constexpr uint32_t CHARCREATE_REQUEST_BYTES = CHARCREATE_NAME_CHARS + 9;
constexpr uint32_t NUM_CHAR_CUSTOMIZATIONS  = 6;

enum CHARCUSTOMIZATION : uint32_t {
  CUSTOM_SKIN_COLOR, CUSTOM_FACE, CUSTOM_HAIR_STYLE, CUSTOM_HAIR_COLOR, CUSTOM_FACIAL_HAIR, CUSTOM_OUTFIT
};

// The 7 values of one sex's choice.
struct CHARCUSTOMIZE {
  uint32_t              classId;
  uint32_t              outfit;
  uint32_t              skinColor;
  uint32_t              hairColor;
  uint32_t              hairStyle;
  uint32_t              facialHair;
  uint32_t              face;
};

namespace CharCreateInfo {
void                 Initialize               ();
void                 Destroy                  ();
void                 RegisterScriptFunctions  ();
void                 UnregisterScriptFunctions();

uint32_t             NumRaces                 ();
uint32_t             Race                     (uint32_t index);
uint32_t             NumClasses               ();
uint32_t             Class                    (uint32_t index);
int32_t              SelectedRace             ();
int32_t              SelectedClass            ();
uint32_t             SelectedSex              ();
const CHARCUSTOMIZE& Customize                (uint32_t sex);
HMODEL               Model                    (uint32_t sex);
float                Facing                   ();
HMODEL               Background               ();   // the customize frame's scene

void                 SelectRace               (uint32_t index, bool reset);
void                 SelectSex                (uint32_t sex);
void                 SelectClass              (uint32_t index);
uint32_t             NumOptions               (uint32_t type);
void                 Cycle                    (uint32_t type, int32_t delta);
void                 Randomize                ();
void                 Reset                    ();
// The 48 + 9 bytes of the creation request for name.
void                 BuildRequest             (const char* name, uint8_t* request);
}  // namespace CharCreateInfo
