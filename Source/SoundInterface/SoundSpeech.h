// Error speech (the local player's voice for certain game errors) and voice macros (players'
// lines of 12 categories). Main thread only.
#pragma once

#include <cstdint>

class CGObject_C;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SPEECH_SLOTS            = 66;    // error speech identifiers; 66 is none
constexpr uint32_t SPEECH_MACRO_CATEGORIES = 12;
constexpr uint32_t SPEECH_MACRO_GENDERS    = 3;
constexpr uint32_t SPEECH_MACRO_RACES      = 256;   // a byte on the wire

// ---- error speech (the local player's post-initialisation; the game errors) ----------------------
// Sex 0 male, 1 female; any other leaves every slot empty.
void     SoundInterfaceSetupErrorSpeech(uint32_t race, uint32_t sex);
void     SoundInterfacePlayErrorSpeech (uint32_t speechId);

// ---- voice macros (the game UI's script functions; the player code) --------------------------------
// Builds the race table and registers PlayVocalCategory; Free undoes both.
void     SoundInterfaceBuildVoiceMacros();
void     SoundInterfaceFreeVoiceMacros ();
// Players only: the line of the unit's race and gender at its position.
void     SoundInterfacePlayVoiceMacro  (CGObject_C* unit, uint32_t category);
// The table's entry; 0 outside it.
uint32_t SoundInterfaceGetVoiceMacro   (uint32_t race, uint32_t category, uint32_t gender);
