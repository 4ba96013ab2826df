// The bodies of the player's server messages (vendor, quest giver, trainer, loot, petitions and
// the player's own notices) as the server writes them, and readers for what the client sends
// back. Each function gives the body without the message id; Frame(id, body) sends it.
#pragma once

#include "TestPeer.h"
#include "world/queries/Queries.h"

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
constexpr uint32_t OPEN_ITEM         = 172;   // client: bag, slot
constexpr uint32_t READ_ITEM         = 173;   // client: bag, slot
constexpr uint32_t READ_ITEM_OK      = 174;
constexpr uint32_t READ_ITEM_FAILED  = 175;
constexpr uint32_t EMOTE_STATE       = 245;   // client: emote state
constexpr uint32_t TEXT_EMOTE        = 247;   // client: emote text id, target
constexpr uint32_t MARKED_POSITION   = 328;
constexpr uint32_t KILLED_BY         = 332;
constexpr uint32_t MOUNT_RESULT      = 353;
constexpr uint32_t DISMOUNT_RESULT   = 354;
constexpr uint32_t QUESTGIVER_STATUS = 382;   // client: object
constexpr uint32_t QUESTGIVER_QUERY_QUEST = 386;
constexpr uint32_t QUESTGIVER_ACCEPT_QUEST = 389;
constexpr uint32_t QUESTGIVER_SELECT_QUEST = 390;
constexpr uint32_t QUESTGIVER_COMPLETE_QUEST = 392;
constexpr uint32_t QUESTGIVER_CHOOSE_REWARD = 394;
constexpr uint32_t QUESTLOG_SWAP     = 399;
constexpr uint32_t QUESTLOG_REMOVE   = 400;
constexpr uint32_t TAXI_NODES        = 411;
constexpr uint32_t TAXI_STATUS_QUERY = 412;   // client: NPC
constexpr uint32_t TAXI_STATUS       = 413;
constexpr uint32_t TAXI_QUERY_NODES  = 414;   // client: flight master
constexpr uint32_t ACTIVATE_TAXI     = 415;   // client: flight master, source, destination
constexpr uint32_t TAXI_RESULT       = 416;
constexpr uint32_t NEW_TAXI_PATH     = 417;
constexpr uint32_t TRAINER_BUY       = 420;
constexpr uint32_t APPLY_ITEM        = 452;   // client: two locations
constexpr uint32_t VOCAL_SPEECH      = 469;

// 174: the item whose text may be read.
Bytes ReadItemOk      (uint64_t item);
// 175: result 1 carries the translation delay in milliseconds; the others none.
Bytes ReadItemFailed  (uint64_t item, uint8_t result, uint32_t delayMs = 0);
// 328: a world position and its map.
Bytes MarkedPosition  (float x, float y, float z, uint32_t map);
// 332: the killer.
Bytes KilledBy        (uint64_t killer);
// The one-word results 353, 354, 416, 435 and 438.
Bytes ActionResult    (uint32_t result);
// 411: the window form (flight master and current node) or the console form, then the masks.
Bytes TaxiNodes       (bool window, uint64_t flightMaster, uint32_t node, uint64_t reachable, uint64_t known);
// 413: a flight master and whether the player knows its node.
Bytes TaxiStatus      (uint64_t npc, uint8_t known);
// 469: the speaker and the vocal category.
Bytes VocalSpeech     (uint64_t speaker, uint32_t category);

// What the client sends: a bag index (255 the backpack) and a slot.
struct ItemLocation {
  uint8_t bag  = 0;
  uint8_t slot = 0;
  bool    operator==(const ItemLocation&) const = default;
};
bool  ReadLocation    (const Bytes& body, ItemLocation* location);                    // 172, 173
bool  ReadApplyItem   (const Bytes& body, ItemLocation* from, ItemLocation* to);     // 452
bool  ReadTextEmote   (const Bytes& body, uint32_t* emote, uint64_t* target);        // 247
// 386, 389, 390, 392, 420 (GUID, value) and 394 (GUID, quest, reward).
bool  ReadGuidValue   (const Bytes& body, uint64_t* guid, uint32_t* value);
bool  ReadQuestReward (const Bytes& body, uint64_t* giver, uint32_t* quest, uint32_t* reward);
// 415: the flight master and the two nodes.
bool  ReadActivateTaxi(const Bytes& body, uint64_t* flightMaster, uint32_t* source, uint32_t* destination);
// A body of one GUID (382, 412, 414, 432, 437).
bool  ReadActionGuid  (const Bytes& body, uint64_t* guid);

// ---- petitions and guild charters ---------------------------------------------------------------
constexpr uint32_t PETITION_SHOWLIST     = 430;
constexpr uint32_t PETITION_BUY          = 431;   // client: registrar, petition record
constexpr uint32_t PETITION_SHOW_SIGNERS_QUERY = 432;   // client: charter item
constexpr uint32_t PETITION_SHOW_SIGNERS = 433;
constexpr uint32_t PETITION_SIGN_RESULTS = 435;
constexpr uint32_t TURN_IN_PETITION      = 437;   // client: charter item
constexpr uint32_t TURN_IN_PETITION_RESULTS = 438;

// One registrar offer: five words.
using RegistrarOffer = std::array<uint32_t, 5>;
// 430: the registrar and its offers; count -1 is the number of offers.
Bytes PetitionShowList(uint64_t registrar, const std::vector<RegistrarOffer>& offers, int count = -1);
struct PetitionSigner {
  uint64_t guid  = 0;
  uint32_t value = 0;
};
// 433: the charter item, who offers it, the petition and its signers; count -1 is their number.
Bytes PetitionSigners (uint64_t item, uint64_t offerer, uint32_t petition, const std::vector<PetitionSigner>& signers,
                       int count = -1);
// 431: the registrar and the charter asked for, in the petition record's form.
bool  ReadBuyCharter  (const Bytes& body, uint64_t* registrar, PetitionRecord* request);

}  // namespace player
}  // namespace testpeer
