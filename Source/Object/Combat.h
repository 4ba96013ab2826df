// Combat: the holders of a combat victim's GUID, kept as two 32-bit halves, low half first.
#pragma once

#include <cstdint>

struct COMBATVICTIM {
  uint32_t              m_low;
  uint32_t              m_high;
};

// The victim and a word that says it was set.
struct COMBATVICTIMCHECKED {
  uint32_t              m_low;
  uint32_t              m_high;
  uint32_t              m_set;
};

// Stores the victim. A GUID of 0 (a combat message naming no one) is not stored: a warning.
void                    CombatSetVictim       (COMBATVICTIM* holder, uint32_t low, uint32_t high);
uint64_t                CombatGetVictim       (const COMBATVICTIM* holder);
// Stores the victim and sets the "set" word to 1 (a GUID of 0 as above).
void                    CombatSetVictimChecked(COMBATVICTIMCHECKED* holder, uint32_t low, uint32_t high);
// The 64-bit value at the start of a record that begins with a GUID, low half first.
uint64_t                GetMemberQword0       (const void* holder);
