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

// ---- vendor, quest giver and trainer ------------------------------------------------------------

// ---- loot and money -----------------------------------------------------------------------------
constexpr uint32_t LOOT_MONEY = 337, LOOT_RELEASE = 338, LOOT_RESPONSE = 339, LOOT_RELEASE_RESPONSE = 340,
                   LOOT_REMOVED = 341, LOOT_MONEY_NOTIFY = 342, LOOT_ITEM_NOTIFY = 343, LOOT_CLEAR_MONEY = 344,
                   LOOT_MONEY_SPLIT = 450;

struct LootEntry {
  uint8_t  slot;
  uint32_t item, count, display;
};
// 339 with contents (type 1..3): money, then the entries as given (count = their number unless
// said otherwise).
Bytes LootResponse(uint64_t object, uint8_t type, uint32_t money, const std::vector<LootEntry>& entries,
                   int count = -1);
// 339 of type 0: the refusal's error.
Bytes LootRefused(uint64_t object, uint8_t error);
Bytes LootReleased(uint64_t object, uint8_t released);                     // 340
Bytes LootRemoved(uint8_t slot);                                            // 341
Bytes LootMoneyNotify(uint32_t copper);                                     // 342
Bytes LootItemNotify(uint64_t guid, uint8_t a, uint8_t b, uint32_t value, const std::string& text);   // 343
Bytes LootMoneySplit(uint64_t splitter, uint32_t share, uint32_t total);   // 450
// The client's 338: the object it releases; false unless the body is exactly that.
bool  ReadLootRelease(const Bytes& body, uint64_t* object);

// ---- player and item actions --------------------------------------------------------------------

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
