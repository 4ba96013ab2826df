// Shared internals of game sound: the files of this module only (and its tests).
#pragma once

#include "SoundInterface/SoundInterface.h"

#include <cstdint>

namespace NQuillan { class CRandom; }

// A float from a table or a command as an integer: truncated toward zero, held inside the range.
inline int32_t SoundInterfaceWhole(float f) {
  if (!(f == f))
    return 0;
  if (f >= 2147483647.0f)
    return INT32_MAX;
  return f <= -2147483648.0f ? INT32_MIN : (int32_t)f;
}

// ---- SoundInterface.cpp ----------------------------------------------------------------------------
bool     SoundInterfaceNoSound            ();   // the nosound switch was given at start-up
// Integer value of a console variable, `fallback` when it does not exist.
int32_t  SoundInterfaceCVarInt            (const char* name, int32_t fallback);
// Forgets a held sound now and releases it once it no longer plays (its fade has ended).
void     SoundInterfaceReapLater          (Sound* sound);
// Releases every waiting record at once (shut-down).
void     SoundInterfaceReapAll            ();
bool     SoundInterfaceIsValidFileName    (const char* name);
// Hands the call's text to the watcher, when one is set.
void     SoundInterfaceTapCall            (const char* format, ...) __attribute__((format(printf, 1, 2)));
// The day clock's IDLE handler and the night flag's source.
int      SoundInterfaceDayClockIdle       (const void* data, void* param);
uint32_t SoundInterfaceComputeNightFlag   ();
// The strides of the even file walk (272 primes above 10).
uint32_t SoundInterfaceStride             (uint32_t index);
// The entry of an interface sound's name (any letter case); null when none.
SOUNDDEFINITION* SoundInterfaceLookupUISoundDefinition(const char* name);
// The live script music (PlayMusic), null when none.
Sound*   SoundInterfaceScriptMusic        ();

// ---- SoundMusic.cpp --------------------------------------------------------------------------------
int      SoundInterfaceZoneMusicIdle      (const void* data, void* param);
int      SoundInterfaceZoneIntroReset     (const char* command, const char* arguments);
void     SoundMusicShutdown               ();   // stops the pre-game music at once, forgets its name
void     SoundMusicLeaveWorld             ();   // releases the intro, forgets when it played
Sound*   SoundMusicZoneTrack              ();
Sound*   SoundMusicZoneIntro              ();
Sound*   SoundMusicGlueMusic              ();
uint32_t SoundMusicNextStart              ();
// The private generator of the silences (seeded 0 at program start).
NQuillan::CRandom& SoundMusicRandom       ();

// ---- SoundReverb.cpp -------------------------------------------------------------------------------
void     SoundInterfaceRegisterEnvCommands  ();
void     SoundInterfaceUnregisterEnvCommands();
void     SoundInterfaceForgetEnvironmentMode();
void     SoundInterfaceFreeReverbInfo       ();

// ---- SoundCombat.cpp -------------------------------------------------------------------------------
void     SoundInterfaceBuildCombatTables    ();
void     SoundInterfaceFreeCombatTables     ();
void     SoundInterfaceBuildFootstepCache   ();
void     SoundInterfaceFreeFootstepCache    ();
void     SoundInterfaceFootstepCounts       (uint32_t* requested, uint32_t* accepted);

// ---- SoundSpeech.cpp -------------------------------------------------------------------------------
void     SoundInterfaceRegisterSpeechCVars  ();

// ---- SoundAmbience.cpp ------------------------------------------------------------------------------
void     SoundInterfaceStartAmbience      ();
void     SoundInterfaceEndAmbience        ();
void     SoundInterfaceRestartAmbience    ();
void     SoundInterfaceRegisterAmbienceCVars();
void     SoundInterfaceStartWaterSounds     ();
void     SoundInterfaceEndWaterSounds       ();
void     SoundInterfaceStartDoodadSounds    ();
void     SoundInterfaceStopDoodadSounds     ();
