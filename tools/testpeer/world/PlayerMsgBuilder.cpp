#include "world/PlayerMsgBuilder.h"

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------

// ---- vendor, quest giver and trainer ------------------------------------------------------------
namespace {
void PutVendorItems(Writer& w, const std::vector<VendorItem>& items) {
  for (const VendorItem& i : items)
    w.U32(i.slot).U32(i.item).U32(i.display).U32(i.available).U32(i.price).U32(i.unread).U32(i.stack);
}
void PutQuestItems(Writer& w, const std::vector<QuestItem>& items) {
  w.U32((uint32_t)items.size());
  for (const QuestItem& i : items)
    w.U32(i.item).U32(i.count).U32(i.display);
}
}  // namespace

Bytes VendorList(uint64_t vendor, const std::vector<VendorItem>& items, uint8_t reason) {
  Writer w;
  w.U64(vendor).U8((uint8_t)items.size());
  PutVendorItems(w, items);
  if (items.empty())
    w.U8(reason);
  return w.Get();
}
Bytes VendorListCount(uint64_t vendor, uint8_t count, const std::vector<VendorItem>& items) {
  Writer w;
  w.U64(vendor).U8(count);
  PutVendorItems(w, items);
  return w.Get();
}
Bytes SellResult(uint64_t vendor, uint64_t item, uint8_t result) { return Writer().U64(vendor).U64(item).U8(result).Get(); }
Bytes VendorAvailable(uint64_t vendor, uint32_t slot, uint32_t available) {
  return Writer().U64(vendor).U32(slot).U32(available).Get();
}
Bytes BuyFailed(uint64_t vendor, uint32_t slot, uint8_t count, uint8_t result) {
  return Writer().U64(vendor).U32(slot).U8(count).U8(result).Get();
}
Bytes QuestGiverStatus(uint64_t npc, uint32_t status) { return Writer().U64(npc).U32(status).Get(); }

Bytes QuestList(uint64_t npc, const std::string& greeting, uint32_t delay, uint32_t emote,
                const std::vector<GreetingQuest>& quests) {
  Writer w;
  w.U64(npc).Str(greeting).U32(delay).U32(emote).U8((uint8_t)quests.size());
  for (const GreetingQuest& q : quests)
    w.U32(q.quest).U32(q.status).U32(q.icon).Str(q.title);
  return w.Get();
}
Bytes QuestDetails(uint64_t npc, uint32_t quest, const std::string& title, const std::string& details,
                   const std::string& objectives, uint32_t flag, const std::vector<QuestItem>& choices,
                   const std::vector<QuestItem>& rewards, uint32_t money, const std::vector<QuestEmote>& emotes,
                   int64_t emoteCount) {
  Writer w;
  w.U64(npc).U32(quest).Str(title).Str(details).Str(objectives).U32(flag);
  PutQuestItems(w, choices);
  PutQuestItems(w, rewards);
  w.U32(money).U32(emoteCount < 0 ? (uint32_t)emotes.size() : (uint32_t)emoteCount);
  for (const QuestEmote& e : emotes)
    w.U32(e.emote).U32(e.delay);
  return w.Get();
}
Bytes RequestItems(uint64_t npc, uint32_t quest, const std::string& title, const std::string& text, uint32_t delay,
                   uint32_t emote, uint32_t money, const std::vector<QuestItem>& items, uint32_t a, uint32_t b,
                   uint32_t c) {
  Writer w;
  w.U64(npc).U32(quest).Str(title).Str(text).U32(delay).U32(emote).U32(money);
  PutQuestItems(w, items);
  return w.U32(a).U32(b).U32(c).Get();
}
Bytes OfferReward(uint64_t npc, uint32_t quest, const std::string& title, const std::string& text, uint32_t flag,
                  const std::vector<QuestEmote>& emotes, const std::vector<QuestItem>& choices,
                  const std::vector<QuestItem>& rewards, uint32_t money) {
  Writer w;
  w.U64(npc).U32(quest).Str(title).Str(text).U32(flag).U32((uint32_t)emotes.size());
  for (const QuestEmote& e : emotes)
    w.U32(e.delay).U32(e.emote);
  PutQuestItems(w, choices);
  PutQuestItems(w, rewards);
  return w.U32(money).Get();
}
Bytes QuestInvalid(uint32_t reason) { return Writer().U32(reason).Get(); }
Bytes QuestComplete(uint32_t quest, uint32_t experience, uint32_t money,
                    const std::vector<std::pair<uint32_t, uint32_t>>& items) {
  Writer w;
  w.U32(quest).U32(0).U32(experience).U32(money).U32((uint32_t)items.size());
  for (const auto& [item, count] : items)
    w.U32(item).U32(count);
  return w.Get();
}
Bytes QuestFailed(uint32_t quest, uint32_t reason) { return Writer().U32(quest).U32(reason).Get(); }
Bytes QuestId(uint32_t quest) { return Writer().U32(quest).Get(); }
Bytes QuestAddKill(uint32_t quest, int32_t entry, uint32_t count, uint32_t required, uint64_t victim) {
  return Writer().U32(quest).U32((uint32_t)entry).U32(count).U32(required).U64(victim).Get();
}
Bytes QuestAddItem(uint32_t item, uint32_t count) { return Writer().U32(item).U32(count).Get(); }
Bytes QuestConfirmAccept(uint32_t quest, const std::string& title, uint64_t sharer) {
  return Writer().U32(quest).Str(title).U64(sharer).Get();
}
Bytes TrainerList(uint64_t trainer, uint32_t type, const std::vector<TrainerService>& services,
                  const std::string& greeting, int64_t count) {
  Writer w;
  w.U64(trainer).U32(type).U32(count < 0 ? (uint32_t)services.size() : (uint32_t)count);
  for (const TrainerService& s : services) {
    w.U32(s.spell).U8(s.state).U32(s.money).U8(s.points[0]).U8(s.points[1]).U8(s.level);
    w.U32(s.skill).U32(s.rank).U32(s.step).U32(s.abilities[0]).U32(s.abilities[1]).U32(s.abilities[2]);
  }
  return w.Str(greeting).Get();
}
Bytes TrainerBuyFailed(uint64_t trainer, uint32_t service, uint32_t error) {
  return Writer().U64(trainer).U32(service).U32(error).Get();
}

bool ReadBuyItem(const Bytes& body, BuyRequest* out) {
  Reader r(body);
  out->vendor = r.U64();
  out->item   = r.U32();
  out->count  = r.U8();
  out->value  = r.U8();
  return r.Ok() && r.AtEnd();
}

// ---- loot and money -----------------------------------------------------------------------------

// ---- player and item actions --------------------------------------------------------------------

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
