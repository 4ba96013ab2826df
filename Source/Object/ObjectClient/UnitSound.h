// The unit sounds' module: the sound types and their record fields, the death-thud tables and the
// console variable "FootstepSounds". The unit operations are in Unit_C.h (UnitSound_C.cpp).
#pragma once

#include "Object/ObjectClient/Unit_C.h"

#include <cstdint>

constexpr uint32_t NUM_UNITSOUNDTYPES = 16;
constexpr uint32_t UNITSOUND_ATTACK        = 0;
constexpr uint32_t UNITSOUND_CRITICAL      = 1;
constexpr uint32_t UNITSOUND_WOUND         = 2;
constexpr uint32_t UNITSOUND_CRITICALWOUND = 3;
constexpr uint32_t UNITSOUND_DEATH         = 4;
constexpr uint32_t UNITSOUND_FDX           = 6;
constexpr uint32_t UNITSOUND_FOOTSTEP      = 8;   // the footstep kind: never played as a type

constexpr uint32_t NUM_NPCSOUNDS     = 4;
constexpr uint32_t NPCSOUND_GREETING = 0;
constexpr uint32_t NPCSOUND_FAREWELL = 1;
constexpr uint32_t NPCSOUND_ANNOYED  = 2;
constexpr uint32_t NPCSOUND_CLICK    = 3;

// What a parry sound needs of the combat round.
struct UNITSOUNDROUND {
  uint64_t attacker;
  uint32_t hand;       // the attacker's: 0 main, 1 off, 2 ranged
  bool     critical;
};

// The combat module's record of one attack round: attacker and victim, the damage and state
// words, then five state words that start at -1.
struct UNITROUNDINFO {
  uint64_t attacker;
  uint64_t victim;
  uint32_t hitFlags;
  uint32_t damage;
  uint32_t victimState;
  uint32_t reaction;
  int32_t  states[5];
};
void     UnitRoundInfoInit    (UNITROUNDINFO* info, uint64_t attacker, uint64_t victim);

// The 32-bit field at a byte offset of the sound record, 0 for a record-less unit or an offset
// the record does not hold.
int32_t  UnitSoundRecordField (const CreatureSoundDataRec* record, uint32_t offset);
// The type's sound entry, 0 for none (the record must exist, the type be below 16).
int32_t  UnitSoundGetEntry    (const CreatureSoundDataRec* soundData, uint32_t soundType);
// The thud of a size class on a terrain sound, on ground or in liquid; 0 for none.
uint32_t UnitSoundGetDeathThud(uint32_t sizeClass, uint32_t terrainSound, int liquid);

// The game sound's one-shot players the unit sounds use; tests replace them to watch what plays.
struct UNITSOUNDOUTPUT {
  bool (*PlaySound)       (int32_t entry, const NQuillan::C3Vector* position, int32_t fileIndex, float volume);
  bool (*PlaySoundInGroup)(uint32_t group, int32_t entry, const NQuillan::C3Vector* position, int32_t fileIndex,
                           float volume);
  void (*PlayFootstep)    (uint32_t footstepKey, const NQuillan::C3Vector& position, uint32_t terrainType, bool splash);
  void (*PlayMaterial)    (uint32_t material, const NQuillan::C3Vector& position);
};
// Null members keep the game sound's; null restores them all.
void                   UnitSoundSetOutput(const UNITSOUNDOUTPUT* output);
const UNITSOUNDOUTPUT& UnitSoundOutput();
