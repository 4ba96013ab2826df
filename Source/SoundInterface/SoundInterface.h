// Game sound: the sound settings and the table of sound entries over the platform sound layer,
// the rules that turn one entry into one playing sound, and the play operations of the game.
// Everything runs on the main thread. The world, the objects and the pre-game screens sit above
// this module and answer it through the hooks of SoundHooks.h.
//
// A sound entry is an identifier in the SoundEntries table, 0 meaning none. Play operations never
// report to the user: a missing entry, an entry without usable files or a refused creation
// answers false or no sound.
#pragma once

#include "Os/OsSound.h"
#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

class CGObject_C;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SOUNDDEF_MAXFILES       = 10;
constexpr uint32_t SOUNDDEF_PATHBYTES      = 260;
constexpr uint32_t SOUNDDEF_STRIDES        = 272;
constexpr uint32_t SOUNDDEF_FLAG_UNIQUE    = 0x20;
constexpr uint32_t SOUNDDEF_FLAG_UNITLOOP  = 0x200;   // the unit's looping sound
constexpr uint32_t SOUNDDEF_FLAG_PITCH     = 0x400;   // random pitch
constexpr uint32_t SOUNDDEF_FLAG_VOLUME    = 0x800;   // random volume
constexpr uint32_t SOUNDDEF_MAXWEIGHT      = 0x0FFFFFFF;   // ten of them fit in 32 bits
constexpr float    SOUNDDEF_MAXDISTANCE    = 10000.0f;
constexpr uint32_t SOUNDDEF_SOUNDTYPE_UI   = 2;
constexpr uint32_t SOUND_GROUP_DEFAULT     = 0;
constexpr uint32_t SOUND_GROUP_SPEECH      = 1;
constexpr uint32_t SOUND_GROUP_LIMITED     = 2;
constexpr uint32_t SOUND_OPTION_NOSOUND    = 26;      // the client's command-line switch
constexpr uint32_t SOUND_CVAR_CATEGORY     = 7;

// ---- SOUNDDEFINITION: one SoundEntries row, ready to play --------------------------------------
struct FILENAMEENTRY {
  char               path[SOUNDDEF_PATHBYTES];
  uint32_t           cumulativeWeight;             // of this file and every one before it
};

struct SOUNDDEFINITION : TYHashObject<SOUNDDEFINITION, HASHKEY_DWORD> {
                     SOUNDDEFINITION    () = default;
                     ~SOUNDDEFINITION   ();
                     SOUNDDEFINITION    (const SOUNDDEFINITION&) = delete;
  SOUNDDEFINITION&   operator=          (const SOUNDDEFINITION&) = delete;

  // The path of the file to play, or null when the entry has none. fileIndex -1 chooses one.
  const char*        ChooseFile         (int32_t fileIndex);
  // The entry's volume (with its random spread unless ignored) times factor, and its random pitch.
  void               ApplyVolumeAndPitch(Sound* sound, float factor, int ignoreRandomVolume);
  // Position (when given), distances, cutoff and the per-sample reverb.
  void               Apply3D            (Sound* sound, const NQuillan::C3Vector* position);
  uint32_t           GetCreateFlags     () const;

  // The record stays small, so that a lookup's chain walk is cheap; the paths are a block of their
  // own, fileCount long (at most SOUNDDEF_MAXFILES).
  uint32_t           id                 = 0;
  uint32_t           fileCount          = 0;
  float              volume             = 1.0f;
  uint32_t           flags              = 0;
  float              minDistance        = 27.777779f;
  float              maxDistance        = 55.555557f;
  float              cutoffSquared      = 6944.4443f;
  uint32_t           totalWeight        = 0;
  uint32_t           currentFile        = 0;
  uint32_t           playCounter        = 0;       // plays since the last explicit file choice
  uint32_t           strideIndex        = 0;
  uint32_t           evenlyWeighted     = 0;
  int32_t            samplePreference   = -1;      // SoundSamplePreferences identifier, -1 none
  FILENAMEENTRY*     files              = nullptr;
};

// ---- life cycle (the client shell) -------------------------------------------------------------
void     SoundInterfaceInitialize         ();
void     SoundInterfaceShutdown           ();
void     SoundInterfaceEnterWorld         ();
void     SoundInterfaceLeaveWorld         ();
void     SoundInterfaceRegisterCVars      ();
void     SoundInterfaceRegisterWorldCVars ();
// Frees and builds the entry table, the interface-sound names and the combat tables.
void     SoundInterfaceLoadTables         ();
void     SoundInterfaceFreeTables         ();

// ---- play operations ---------------------------------------------------------------------------
// 3-D one-shots; position null keeps the layer's default position; fileIndex -1 chooses a file.
bool     SoundInterfacePlaySound          (int32_t entry, const NQuillan::C3Vector* position, int32_t fileIndex,
                                           float volume);
bool     SoundInterfacePlaySoundInGroup   (uint32_t group, int32_t entry, const NQuillan::C3Vector* position,
                                           int32_t fileIndex, float volume);
bool     SoundInterfacePlaySoundLimited   (int32_t entry, const NQuillan::C3Vector* position);
// 2-D one-shots at volume factor 1.0.
bool     SoundInterfacePlaySound2D        (int32_t entry, int32_t fileIndex);
bool     SoundInterfacePlaySound2DInGroup (uint32_t group, int32_t entry, int32_t fileIndex);
// By the entry's name (interface sounds, any letter case); null or "" does nothing.
bool     SoundInterfacePlayUISound        (const char* name);
// Units only: a looping unit sound goes to the unit's loop, else a one-shot at its position.
void     SoundInterfacePlayObjectSound    (int32_t entry, CGObject_C* object);
// Held sounds the caller owns: playCount 0 loops for ever, 1 plays once, n plays n times.
Sound*   SoundInterfacePlayPositionalSound(int32_t entry, const NQuillan::C3Vector& position, int32_t playCount);
Sound*   SoundInterfacePlayCinematicSound (int32_t entry, int32_t playCount);
// A held, looping 3-D sound faded in to full volume; stop it with SoundInterfaceFadeOutAndRelease.
Sound*   SoundInterfacePlayFadeInSound    (int32_t entry, int32_t fileIndex, float fadeSeconds, int keep);
// Fades a held sound out and releases it once silent; the caller forgets it at once.
void     SoundInterfaceFadeOutAndRelease  (Sound* sound, float fadeSeconds);
// Moves the sound to the object and lets it follow; null unbinds it.
void     SoundInterfaceAttachSoundToObject(Sound* sound, CGObject_C* object);
uint32_t SoundInterfaceGetFileCount       (int32_t entry);
// False without such an entry; else whether it is a looping unit sound.
bool     SoundInterfaceIsLoopingUnitSound (int32_t entry, bool* looping);
SOUNDDEFINITION* SoundInterfaceGetSoundDefinition(int32_t entry);

// ---- object tracking ---------------------------------------------------------------------------
void     SoundInterfaceEnableObjectTracking ();
void     SoundInterfaceDisableObjectTracking();

// ---- script functions (the game UI and the pre-game screens) ------------------------------------
void     SoundInterfaceRegisterScriptFunctions  ();
void     SoundInterfaceUnregisterScriptFunctions();

// ---- day clock ---------------------------------------------------------------------------------
// 0 by day (05:30 to 20:00 on the game clock), 1 by night.
uint32_t SoundInterfaceGetNightFlag       ();

// ---- zone, intro and pre-game music -------------------------------------------------------------
void     SoundInterfaceStartZoneMusic     ();
void     SoundInterfaceEndZoneMusic       ();
void     SoundInterfaceSetZoneMusic       (uint32_t zoneMusicId);
// true holds zone music off and silences it; false lets it play again.
void     SoundInterfaceStopZoneMusic      (bool stop);
bool     SoundInterfaceIsZoneMusicStopped ();
void     SoundInterfacePlayZoneIntro      (uint32_t entry, uint32_t priority);
void     SoundInterfaceReapZoneIntro      ();
void     SoundInterfaceStopZoneIntro      ();
// Null stops it (3 s fade) and forgets the name; "" resumes the remembered music.
void     SoundInterfacePlayGlueMusic      (const char* name);
void     SoundInterfaceStopGlueMusic      (float fadeSeconds);

// ---- zone ambience, reverb and debug (the world) -------------------------------------------------
void     SoundInterfaceSetZoneAmbience    (uint32_t ambienceMode0, uint32_t ambienceMode1);
void     SoundInterfaceClearZoneAmbience  ();
void     SoundInterfaceSetReverbPresets   (uint32_t normalId, uint32_t liquidId, uint32_t fadeMs);
void     SoundInterfaceSetDefaultReverb   (int indoor);
void     SoundDebugRegisterChunkCommands  (int indoor, uint32_t mapId);

// ---- the world's calls as text, for a watcher (tests); null stops it ------------------------------
typedef void (*SOUNDCALLTAP)(const char* call);
void     SoundInterfaceSetCallTap         (SOUNDCALLTAP tap);

// ---- doodad sounds (the world) ------------------------------------------------------------------
// A looping emitter: a non-zero handle, or 0 for entry 0 or when no group has room.
uint32_t SoundInterfaceAddDoodadEmitter   (uint32_t entry, const NQuillan::C3Vector& position);
void     SoundInterfaceRemoveDoodadEmitter(uint32_t handle);
// Once, 2 units above the position; nothing for entry 0.
void     SoundInterfacePlayDoodadOneShot  (uint32_t entry, const NQuillan::C3Vector& position);
