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
struct VendorItem {
  uint32_t slot = 0, item = 0, display = 0, available = 0, price = 0, unread = 0, stack = 1;
};
// 367: the list, or with no items the reason the vendor shows none.
Bytes VendorList(uint64_t vendor, const std::vector<VendorItem>& items, uint8_t reason = 0);
Bytes VendorListCount(uint64_t vendor, uint8_t count, const std::vector<VendorItem>& items);   // count as given
Bytes SellResult(uint64_t vendor, uint64_t item, uint8_t result);                     // 369
Bytes VendorAvailable(uint64_t vendor, uint32_t slot, uint32_t available);            // 372
Bytes BuyFailed(uint64_t vendor, uint32_t slot, uint8_t count, uint8_t result);       // 373
Bytes QuestGiverStatus(uint64_t npc, uint32_t status);                                // 383

struct GreetingQuest {
  uint32_t    quest = 0, status = 0, icon = 0;
  std::string title;
};
Bytes QuestList(uint64_t npc, const std::string& greeting, uint32_t delay, uint32_t emote,
                const std::vector<GreetingQuest>& quests);                            // 385
struct QuestItem {
  uint32_t item = 0, count = 0, display = 0;
};
struct QuestEmote {
  uint32_t emote = 0, delay = 0;
};
Bytes QuestDetails(uint64_t npc, uint32_t quest, const std::string& title, const std::string& details,
                   const std::string& objectives, uint32_t flag, const std::vector<QuestItem>& choices,
                   const std::vector<QuestItem>& rewards, uint32_t money, const std::vector<QuestEmote>& emotes,
                   int64_t emoteCount = -1);                                          // 388 (-1: the list's count)
Bytes RequestItems(uint64_t npc, uint32_t quest, const std::string& title, const std::string& text, uint32_t delay,
                   uint32_t emote, uint32_t money, const std::vector<QuestItem>& items, uint32_t a, uint32_t b,
                   uint32_t c);                                                       // 391
Bytes OfferReward(uint64_t npc, uint32_t quest, const std::string& title, const std::string& text, uint32_t flag,
                  const std::vector<QuestEmote>& emotes, const std::vector<QuestItem>& choices,
                  const std::vector<QuestItem>& rewards, uint32_t money);             // 393
Bytes QuestInvalid(uint32_t reason);                                                  // 395
Bytes QuestComplete(uint32_t quest, uint32_t experience, uint32_t money,
                    const std::vector<std::pair<uint32_t, uint32_t>>& items);        // 397
Bytes QuestFailed(uint32_t quest, uint32_t reason);                                   // 398
Bytes QuestId(uint32_t quest);                                                        // 402, 403
Bytes QuestAddKill(uint32_t quest, int32_t entry, uint32_t count, uint32_t required, uint64_t victim);   // 404
Bytes QuestAddItem(uint32_t item, uint32_t count);                                    // 405
Bytes QuestConfirmAccept(uint32_t quest, const std::string& title, uint64_t sharer);  // 407
struct TrainerService {
  uint32_t spell = 0;
  uint8_t  state = 0;
  uint32_t money = 0;
  uint8_t  points[2] = {};
  uint8_t  level = 0;
  uint32_t skill = 0, rank = 0, step = 0, abilities[3] = {};
};
Bytes TrainerList(uint64_t trainer, uint32_t type, const std::vector<TrainerService>& services,
                  const std::string& greeting, int64_t count = -1);                  // 419 (-1: the list's count)
Bytes TrainerBuyFailed(uint64_t trainer, uint32_t service, uint32_t error);          // 422

// What the client sends: 370 buy, false when the body is not exactly that.
struct BuyRequest {
  uint64_t vendor = 0;
  uint32_t item = 0;
  uint8_t  count = 0, value = 0;
};
bool  ReadBuyItem(const Bytes& body, BuyRequest* out);

// ---- loot and money -----------------------------------------------------------------------------

// ---- player and item actions --------------------------------------------------------------------

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
