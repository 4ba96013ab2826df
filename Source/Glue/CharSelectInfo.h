// CharSelectInfo: the account's characters on the current realm as the character-selection screen
// shows them, each with its dressed model (and its pet's) at the background scene's link points,
// the last-used character selected, and the selection screen's script functions. Main thread.
#pragma once

#include "QorServices/ClientConnection.h"

#include "Common/ComponentCore/TexComponent.h"
#include "Model/Model.h"

#include <cstdint>

class CSimpleFrame;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t MAX_CHARACTERS_PER_REALM = 10;
constexpr uint32_t CHARSELECT_MODEL_TYPE    = 25;         // unit and player
constexpr uint32_t CHARSELECT_MODEL_FLAGS   = 0x100800;
constexpr uint32_t CHARSELECT_PET_TYPE      = 9;
constexpr uint32_t CHARSELECT_TABARD_SLOT   = 18;
constexpr uint32_t CHARSELECT_TABARD_TYPE   = 19;

// ---- types ---------------------------------------------------------------------------------------
struct CHARINFO {
  CHARACTER_INFO        data;
  int32_t               tabard[5];        // background, emblem style, emblem colour, border style, border colour; -1 unknown
  HMODEL                model;
  HTEXCOMPONENT         component;
  HMODEL                petModel;
};

// ---- interface -------------------------------------------------------------------------------------
void            CharSelectUpdateList      ();
void            CharSelectSelect          (int32_t index);
CHARINFO*       CharSelectGetSelected     ();
int32_t         CharSelectGetSelectedIndex();
uint32_t        CharSelectGetNumCharacters();
CHARINFO*       CharSelectGetCharacter    (uint32_t index);
void            CharSelectDestroy         ();
CSimpleFrame*   CharSelectGetModelFrame   ();
// The select frame's background scene (link point 0 the character, 1 the pet); null before one is set.
HMODEL          CharSelectGetBackground   ();
void            CharSelectRegisterScriptFunctions  ();
void            CharSelectUnregisterScriptFunctions();

// A character or pet model as the object loader makes it; null for an empty name.
HMODEL          CharSelectLoadModel       (const char* fileName, uint32_t typeMask);
// The weapon grip of a shown model for an equipment slot (15 main hand, 16 and 17 off hand).
void            CharSelectGripWeapon      (HMODEL model, uint32_t slot, uint32_t inventoryType);
// A character record's race, class, sex and items can be shown: the check and its warning.
bool            CharSelectRecordIsValid   (const CHARACTER_INFO& data);
