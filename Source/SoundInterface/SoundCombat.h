// Combat, item and footstep sounds: the tables built at start-up from the game tables and the
// operations the unit, combat, spell, cursor and loot code call. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CGObject_C;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SOUND_IMPACT_KINDS      = 10;
constexpr uint32_t SOUND_PARRY_TYPES       = 2;
constexpr uint32_t SOUND_SWING_TYPES       = 3;
constexpr uint32_t SOUND_ITEM_SOUNDS       = 4;
constexpr uint32_t SOUND_MAX_MATERIALS     = 256;   // a byte of the item descriptor
constexpr uint32_t SOUND_MAX_TERRAINS      = 32;
constexpr int32_t  SOUND_ENTRY_DEFLECT     = 3263;
constexpr int32_t  SOUND_ENTRY_IMMUNE      = 3334;
constexpr float    SOUND_COMBAT_RAISE      = 2.0f;
constexpr float    SOUND_FOOTSTEP_RAISE    = 0.027777778f;
constexpr float    SOUND_FOOTSTEP_RANGE_SQ = 400.0f;

// ---- types -------------------------------------------------------------------------------------
// The item descriptor the unit code hands over.
struct SOUNDITEMDESC {
  uint8_t classId;    // 2 weapon, 4 armour
  uint8_t subclass;
  uint8_t material;   // a Material identifier
};

// ---- the item material rule (the Material table) ---------------------------------------------------
bool     ItemMaterialFlagSet               (uint32_t material);

// ---- combat ----------------------------------------------------------------------------------------
// attacker null: unarmed.
void     SoundInterfacePlayParrySound      (const SOUNDITEMDESC* attacker, const SOUNDITEMDESC& parrying,
                                            bool critical, const NQuillan::C3Vector& position);
void     SoundInterfacePlayImpactSound     (const SOUNDITEMDESC* attacker, uint32_t impactKind, bool critical,
                                            const NQuillan::C3Vector& position);
void     SoundInterfacePlaySwingSound      (uint32_t swingType, bool critical, const NQuillan::C3Vector& position,
                                            bool quiet);
void     SoundInterfacePlayDeflectSound    (const NQuillan::C3Vector& position);
void     SoundInterfacePlayImmuneSound     (const NQuillan::C3Vector& position);
void     SoundInterfacePlayMaterialSound   (uint32_t material, const NQuillan::C3Vector& position);
// flag set: the key's first sound, else its second.
void     SoundInterfacePlaySheathSound     (const SOUNDITEMDESC& item, bool flag, const NQuillan::C3Vector& position);
void     SoundInterfacePlaySpellSchoolSound(uint32_t spell, CGObject_C* object);

// ---- items (2-D) -----------------------------------------------------------------------------------
void     SoundInterfacePlayItemSound       (uint32_t soundType, CGObject_C* item);
void     SoundInterfacePlayItemSoundById   (uint32_t soundType, uint32_t itemDisplayId);

// ---- footsteps -------------------------------------------------------------------------------------
void     SoundInterfacePlayFootstep        (uint32_t footstepKey, const NQuillan::C3Vector& position,
                                            uint32_t terrainType, bool splash);
uint32_t SoundInterfaceGetFootstepSound    (uint32_t footstepKey, uint32_t terrainType, bool splash);

// ---- the tables, for the start-up and tests --------------------------------------------------------
uint32_t SoundInterfaceGetImpactSound      (uint32_t subclass, uint32_t kind, uint32_t parryType, bool critical);
uint32_t SoundInterfaceGetSheathSound      (uint32_t key, uint32_t material, bool flag);
