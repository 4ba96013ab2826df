// CGBuffFrame: the auras showing on the player as a stable list of 56 entries (an entry keeps its
// place while its aura lasts, new auras are appended), each aura slot's expiry time, and the four
// player-buff script functions. Rebuilt from the player's aura fields whenever they change (a
// field watch from entering to leaving the world). What it reads of the player comes through
// SpellButtonHooks.h and GameUIHooks.h. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t BUFF_ENTRIES          = 56;
constexpr uint32_t BUFF_HELPFUL_FIRST    = 0;    // aura slot classes
constexpr uint32_t BUFF_HARMFUL_FIRST    = 32;
constexpr uint32_t BUFF_PASSIVE_FIRST    = 40;
constexpr uint32_t BUFF_FIELD_OFFSET     = 200;  // the aura and aura-flag words in the unit block
constexpr uint32_t BUFF_FIELD_BYTES      = 252;
constexpr uint32_t BUFF_FUNCTIONS        = 4;

// ---- types -----------------------------------------------------------------------------------
struct BUFFENTRY {
  int32_t  auraSlot;         // -1: empty
  uint32_t spellId;
  uint32_t auraFlags;        // bit 0 cancelable, bits 1..3 shown
  uint32_t untilCancelled;   // 0 or 1
};

// ---- interface -------------------------------------------------------------------------------
namespace CGBuffFrame {
void             Initialize();
void             OnEnterWorld();
void             OnLeaveWorld();
void             RegisterScriptFunctions();
void             UnregisterScriptFunctions();

// The aura slot's (below 56) time left, from now.
void             SetExpiry(uint32_t auraSlot, uint32_t milliseconds);
// Rebuilds the list from the player's aura fields (PLAYER_AURAS_CHANGED); nothing without a player.
void             Update();
// Milliseconds until the entry's aura expires; 0 when past, for an empty entry or an index
// outside 0..55.
uint32_t         GetTimeLeft(int32_t buffIndex);
// The entry; an index outside 0..55 is a fatal assertion.
const BUFFENTRY& GetEntry(int32_t buffIndex);
// The entry index of the index-th entry that passes the filter ("HELPFUL|CANCELABLE" ...; null:
// every class), -1 when none.
int32_t          FindBuff(uint32_t index, const char* filter);
}  // namespace CGBuffFrame
