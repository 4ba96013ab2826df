// The party frames: not built yet. The declaration is the owner's;
// Standins/PartyFrameStandin.cpp records each call.
#pragma once

#include <cstdint>

// An update message changed the active player.
void PartyFrameOnActivePlayerChanged(uint64_t guid);

// A party member's record, as the member state message fills it.
struct CGPartyMemberInfo {
  uint32_t          health;
  uint32_t          maxHealth;
  uint32_t          powerType;
  uint32_t          power;
  uint32_t          maxPower;
  uint32_t          classId;
  uint32_t          level;
  uint32_t          mapId;
  uint32_t          value;
  float             x;
  float             y;
  float             z;
  uint32_t          online;
};
static_assert(sizeof(CGPartyMemberInfo) == 52);

namespace CGPartyFrame {
// The record of a party member's GUID, null when the GUID is not a member.
CGPartyMemberInfo* GetPartyMemberInfo(uint64_t guid);
// A member of the party list with its online flag (word 12 of its record).
void AddMember(uint64_t guid, uint32_t online);
}
