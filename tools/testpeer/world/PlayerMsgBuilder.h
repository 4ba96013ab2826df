// The bodies of the player's server messages (vendor, quest giver, trainer, loot, petitions and
// the player's own notices) as the server writes them, and readers for what the client sends
// back. Each function gives the body without the message id; Frame(id, body) sends it.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------
struct InitialSpell {
  uint16_t spell;
  int16_t  value;
};
struct SpellCooldown {
  uint16_t spell, item, category;
  uint32_t cooldown, categoryCooldown;   // bit 31 of the category cooldown: held
};
struct PetCooldown {
  uint16_t spell, category;
  uint32_t cooldown, categoryCooldown;
};
struct PetSpells {
  uint64_t              pet = 0;         // 0: no pet, nothing follows
  uint32_t              value = 0, mode = 0;
  uint32_t              actions[10] = {};
  std::vector<uint16_t> spells;
  std::vector<PetCooldown> cooldowns;
};

Bytes InitialSpells(const std::vector<InitialSpell>& spells, const std::vector<SpellCooldown>& cooldowns);
Bytes PetSpellList(const PetSpells& pet);
// 261: result 0 alone; result 1 carries the required level.
Bytes InventoryChangeFailure(uint8_t result, uint32_t level, uint64_t item1, uint64_t item2, uint8_t slot);
// 277: count, then count entries of {flags, standing}.
Bytes InitialFactions(uint32_t count, uint8_t flags, uint32_t standing);
Bytes ItemPushResult(uint64_t receiver, uint32_t pushed, uint32_t show, uint8_t bag, uint32_t item);
Bytes MirrorTimerStart(uint32_t type, uint32_t v1, uint32_t v2, uint32_t v3, uint8_t paused, uint32_t spell);
Bytes RandomRoll(uint32_t minimum, uint32_t maximum, uint32_t roll, uint64_t roller);
Bytes MinimapPing(uint64_t pinger, float x, float y);
Bytes MarkedPosition(float x, float y, float z, uint32_t map);
Bytes ItemDuration(uint64_t item, uint32_t seconds);
Bytes EnchantmentTime(uint64_t item, uint32_t slot, uint32_t seconds);
// The client's 180: the trigger id; false when the body is not exactly one.
bool  ReadAreaTrigger(const Bytes& body, uint32_t* trigger);

// ---- vendor, quest giver and trainer ------------------------------------------------------------

// ---- loot and money -----------------------------------------------------------------------------

// ---- player and item actions --------------------------------------------------------------------

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
