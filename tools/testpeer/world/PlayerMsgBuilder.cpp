/*
 * Writes the bodies of player, vendor, quest, trainer, loot, taxi and petition messages, and reads
 * several client requests. The writers put their arguments into a fresh Writer in wire order;
 * several add or leave out fields by a result or flag, and some let the caller replace a list's
 * count. The readers store fields as they go and then ask for a clean read that ends exactly at
 * the body's end, so their outputs count only when they return true. No state is kept between
 * calls.
 */
#include "world/PlayerMsgBuilder.h"

#include <cstring>

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------
Bytes InitialSpells(const std::vector<InitialSpell>& spells, const std::vector<SpellCooldown>& cooldowns) {
  Writer w;
  // A zero byte comes first, then a 16-bit count, so up to 65535 spells are counted correctly.
  w.U8(0).U16((uint16_t)spells.size());
  // The value is cut to its low 16 bits: 0x12345 goes out as 0x2345.
  for (const InitialSpell& s : spells)
    w.U16(s.spell).U16((uint16_t)s.value);
  w.U16((uint16_t)cooldowns.size());
  for (const SpellCooldown& c : cooldowns)
    w.U16(c.spell).U16(c.item).U16(c.category).U32(c.cooldown).U32(c.categoryCooldown);
  return w.Get();
}

Bytes PetSpellList(const PetSpells& pet) {
  Writer w;
  w.U64(pet.pet);
  // A zero GUID means no pet, and the body is those 8 bytes alone, whatever else the struct holds.
  if (!pet.pet)
    return w.Get();
  w.U32(pet.value).U32(pet.mode);
  for (uint32_t action : pet.actions)
    w.U32(action);
  // Both list counts in this body are single bytes, so each list should stay within 255 entries.
  w.U8((uint8_t)pet.spells.size());
  for (uint16_t spell : pet.spells)
    w.U16(spell);
  w.U8((uint8_t)pet.cooldowns.size());
  for (const PetCooldown& c : pet.cooldowns)
    w.U16(c.spell).U16(c.category).U32(c.cooldown).U32(c.categoryCooldown);
  return w.Get();
}

Bytes InventoryChangeFailure(uint8_t result, uint32_t level, uint64_t item1, uint64_t item2, uint8_t slot) {
  Writer w;
  w.U8(result);
  // The body has three lengths: 1 byte for result 0, 22 for result 1, which adds the level, and 18
  // for the others.
  if (!result)
    return w.Get();
  if (result == 1)
    w.U32(level);
  w.U64(item1).U64(item2).U8(slot);
  return w.Get();
}

Bytes InitialFactions(uint32_t count, uint8_t flags, uint32_t standing) {
  Writer w;
  w.U32(count);
  // Every entry gets the same flags and standing, 5 bytes each: a count of 64 makes a body of 4 +
  // 320 = 324 bytes.
  for (uint32_t i = 0; i < count; ++i)
    w.U8(flags).U32(standing);
  return w.Get();
}

Bytes ItemPushResult(uint64_t receiver, uint32_t pushed, uint32_t show, uint8_t bag, uint32_t item) {
  return Writer().U64(receiver).U32(pushed).U32(show).U8(bag).U32(item).Get();
}

Bytes MirrorTimerStart(uint32_t type, uint32_t v1, uint32_t v2, uint32_t v3, uint8_t paused, uint32_t spell) {
  return Writer().U32(type).U32(v1).U32(v2).U32(v3).U8(paused).U32(spell).Get();
}

Bytes RandomRoll(uint32_t minimum, uint32_t maximum, uint32_t roll, uint64_t roller) {
  return Writer().U32(minimum).U32(maximum).U32(roll).U64(roller).Get();
}

Bytes MinimapPing(uint64_t pinger, float x, float y) {
  return Writer().U64(pinger).U32(FloatBits(x)).U32(FloatBits(y)).Get();
}

Bytes MarkedPosition(float x, float y, float z, uint32_t map) {
  return Writer().U32(FloatBits(x)).U32(FloatBits(y)).U32(FloatBits(z)).U32(map).Get();
}

Bytes ItemDuration(uint64_t item, uint32_t seconds) { return Writer().U64(item).U32(seconds).Get(); }

Bytes EnchantmentTime(uint64_t item, uint32_t slot, uint32_t seconds) {
  return Writer().U64(item).U32(slot).U32(seconds).Get();
}

bool ReadAreaTrigger(const Bytes& body, uint32_t* trigger) {
  Reader r(body);
  *trigger = r.U32();
  // Ok catches a body shorter than 4 bytes and AtEnd one that is longer. The trigger is stored
  // before this test, so it means nothing on false.
  return r.Ok() && r.AtEnd();
}

// ---- vendor, quest giver and trainer ------------------------------------------------------------
namespace {
// Writes 28 bytes an item and no count; the caller must have written the count byte first, which
// lets VendorListCount give a different one.
void PutVendorItems(Writer& w, const std::vector<VendorItem>& items) {
  for (const VendorItem& i : items)
    w.U32(i.slot).U32(i.item).U32(i.display).U32(i.available).U32(i.price).U32(i.unread).U32(i.stack);
}
// Writes its own 32-bit count, so an empty list still takes four bytes and the next field stays in
// place.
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
  // The reason is present only after a zero count, making an empty list 8 + 1 + 1 = 10 bytes.
  if (items.empty())
    w.U8(reason);
  return w.Get();
}
// Unlike VendorList, this adds no reason byte, even when count or list is empty.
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
  // The quest count is one byte here, while the quest item lists use 32 bits.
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
  // A negative emoteCount means the real size. 0 is a true override that announces no emotes even
  // when some follow.
  w.U32(money).U32(emoteCount < 0 ? (uint32_t)emotes.size() : (uint32_t)emoteCount);
  // The emote goes before its delay here; OfferReward writes the pair the other way round.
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
  // These three words follow the item list, so where they start depends on its length: each item
  // moves them by 12 bytes.
  return w.U32(a).U32(b).U32(c).Get();
}
Bytes OfferReward(uint64_t npc, uint32_t quest, const std::string& title, const std::string& text, uint32_t flag,
                  const std::vector<QuestEmote>& emotes, const std::vector<QuestItem>& choices,
                  const std::vector<QuestItem>& rewards, uint32_t money) {
  Writer w;
  w.U64(npc).U32(quest).Str(title).Str(text).U32(flag).U32((uint32_t)emotes.size());
  // Delay first, then emote, and the emotes come before both item lists, whereas QuestDetails puts
  // them last. The two bodies can't share one layout.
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
  // The second word is fixed at 0 and keeps experience at its offset of 8.
  w.U32(quest).U32(0).U32(experience).U32(money).U32((uint32_t)items.size());
  for (const auto& [item, count] : items)
    w.U32(item).U32(count);
  return w.Get();
}
Bytes QuestFailed(uint32_t quest, uint32_t reason) { return Writer().U32(quest).U32(reason).Get(); }
Bytes QuestId(uint32_t quest) { return Writer().U32(quest).Get(); }
Bytes QuestAddKill(uint32_t quest, int32_t entry, uint32_t count, uint32_t required, uint64_t victim) {
  // The signed entry keeps its bit pattern: -5 is sent as 0xFFFFFFFB.
  return Writer().U32(quest).U32((uint32_t)entry).U32(count).U32(required).U64(victim).Get();
}
Bytes QuestAddItem(uint32_t item, uint32_t count) { return Writer().U32(item).U32(count).Get(); }
Bytes QuestConfirmAccept(uint32_t quest, const std::string& title, uint64_t sharer) {
  return Writer().U32(quest).Str(title).U64(sharer).Get();
}
Bytes TrainerList(uint64_t trainer, uint32_t type, const std::vector<TrainerService>& services,
                  const std::string& greeting, int64_t count) {
  Writer w;
  // `count` is 64 bits wide, so -1 can mean the real size and any 32-bit count can still be given.
  w.U64(trainer).U32(type).U32(count < 0 ? (uint32_t)services.size() : (uint32_t)count);
  // A service takes 12 bytes on the first line and 24 on the second, 36 in all. The greeting comes
  // after the last one, so a reader must get through the services to find it.
  for (const TrainerService& s : services) {
    w.U32(s.spell).U8(s.state).U32(s.money).U8(s.points[0]).U8(s.points[1]).U8(s.level);
    w.U32(s.skill).U32(s.rank).U32(s.step).U32(s.abilities[0]).U32(s.abilities[1]).U32(s.abilities[2]);
  }
  return w.Str(greeting).Get();
}
Bytes TrainerBuyFailed(uint64_t trainer, uint32_t service, uint32_t error) {
  return Writer().U64(trainer).U32(service).U32(error).Get();
}

// Accepts just a 14-byte body: vendor 8, item 4, count 1, value 1.
bool ReadBuyItem(const Bytes& body, BuyRequest* out) {
  Reader r(body);
  out->vendor = r.U64();
  out->item   = r.U32();
  out->count  = r.U8();
  out->value  = r.U8();
  return r.Ok() && r.AtEnd();
}

// ---- loot and money -----------------------------------------------------------------------------
Bytes LootResponse(uint64_t object, uint8_t type, uint32_t money, const std::vector<LootEntry>& entries, int count) {
  Writer w;
  // A negative count means the real size. The result is cut to one byte, so a count of 300 goes
  // out as 44.
  w.U64(object).U8(type).U32(money).U8((uint8_t)(count < 0 ? entries.size() : (size_t)count));
  for (const LootEntry& e : entries)
    w.U8(e.slot).U32(e.item).U32(e.count).U32(e.display);
  return w.Get();
}

// Begins like LootResponse with object and type, but the type is 0 and one error byte stands in
// place of money and entries, for 10 bytes in total.
Bytes LootRefused(uint64_t object, uint8_t error) { return Writer().U64(object).U8(0).U8(error).Get(); }
Bytes LootReleased(uint64_t object, uint8_t released) { return Writer().U64(object).U8(released).Get(); }
Bytes LootRemoved(uint8_t slot) { return Writer().U8(slot).Get(); }
Bytes LootMoneyNotify(uint32_t copper) { return Writer().U32(copper).Get(); }

Bytes LootItemNotify(uint64_t guid, uint8_t a, uint8_t b, uint32_t value, const std::string& text) {
  return Writer().U64(guid).U8(a).U8(b).U32(value).Str(text).Get();
}

Bytes LootMoneySplit(uint64_t splitter, uint32_t share, uint32_t total) {
  return Writer().U64(splitter).U32(share).U32(total).Get();
}

bool ReadLootRelease(const Bytes& body, uint64_t* object) {
  Reader r(body);
  *object = r.U64();
  return r.Ok() && r.AtEnd();
}

// ---- player and item actions --------------------------------------------------------------------

Bytes ReadItemOk(uint64_t item) { return Writer().U64(item).Get(); }

Bytes ReadItemFailed(uint64_t item, uint8_t result, uint32_t delayMs) {
  Writer w;
  w.U64(item).U8(result);
  // The delay exists only for result 1, giving 13 bytes; other results end after 9 and ignore
  // delayMs.
  if (result == 1)
    w.U32(delayMs);
  return w.Get();
}


Bytes KilledBy(uint64_t killer) { return Writer().U64(killer).Get(); }
Bytes ActionResult(uint32_t result) { return Writer().U32(result).Get(); }

Bytes TaxiNodes(bool window, uint64_t flightMaster, uint32_t node, uint64_t reachable, uint64_t known) {
  Writer w;
  w.U32(window ? 1 : 0);
  // With the window the body is 32 bytes; without it the flight master and node are left out and
  // the two masks start right after the flag, for 20 bytes.
  if (window)
    w.U64(flightMaster).U32(node);
  return w.U64(reachable).U64(known).Get();
}

Bytes TaxiStatus(uint64_t npc, uint8_t known) { return Writer().U64(npc).U8(known).Get(); }
Bytes VocalSpeech(uint64_t speaker, uint32_t category) { return Writer().U64(speaker).U32(category).Get(); }

// Takes a body of exactly two bytes, bag before slot.
bool ReadLocation(const Bytes& body, ItemLocation* location) {
  Reader r(body);
  location->bag  = r.U8();
  location->slot = r.U8();
  return r.Ok() && r.AtEnd();
}

// Four bytes in two pairs, source first; swapping the pairs would still read cleanly but reverse
// the action.
bool ReadApplyItem(const Bytes& body, ItemLocation* from, ItemLocation* to) {
  Reader r(body);
  from->bag  = r.U8();
  from->slot = r.U8();
  to->bag    = r.U8();
  to->slot   = r.U8();
  return r.Ok() && r.AtEnd();
}

bool ReadTextEmote(const Bytes& body, uint32_t* emote, uint64_t* target) {
  Reader r(body);
  *emote  = r.U32();
  *target = r.U64();
  return r.Ok() && r.AtEnd();
}

// Takes any 12-byte body of a GUID followed by a 32-bit value; what the value means is up to the
// caller.
bool ReadGuidValue(const Bytes& body, uint64_t* guid, uint32_t* value) {
  Reader r(body);
  *guid  = r.U64();
  *value = r.U32();
  return r.Ok() && r.AtEnd();
}

bool ReadQuestReward(const Bytes& body, uint64_t* giver, uint32_t* quest, uint32_t* reward) {
  Reader r(body);
  *giver  = r.U64();
  *quest  = r.U32();
  *reward = r.U32();
  // True only for 8 + 4 + 4 = 16 bytes. ReadActivateTaxi has the same widths, so the length can't
  // tell the two requests apart.
  return r.Ok() && r.AtEnd();
}

bool ReadActivateTaxi(const Bytes& body, uint64_t* flightMaster, uint32_t* source, uint32_t* destination) {
  Reader r(body);
  *flightMaster = r.U64();
  *source       = r.U32();
  *destination  = r.U32();
  return r.Ok() && r.AtEnd();
}

bool ReadActionGuid(const Bytes& body, uint64_t* guid) {
  Reader r(body);
  *guid = r.U64();
  return r.Ok() && r.AtEnd();
}

// ---- petitions and guild charters ---------------------------------------------------------------
Bytes PetitionShowList(uint64_t registrar, const std::vector<RegistrarOffer>& offers, int count) {
  Writer w;
  w.U64(registrar).U8((uint8_t)(count < 0 ? offers.size() : (size_t)count));
  // The offers are flattened into one run of 32-bit words with no mark between them; the reader
  // has to know how many words an offer has.
  for (const RegistrarOffer& offer : offers)
    for (uint32_t v : offer)
      w.U32(v);
  return w.Get();
}

Bytes PetitionSigners(uint64_t item, uint64_t offerer, uint32_t petition, const std::vector<PetitionSigner>& signers,
                      int count) {
  Writer w;
  // With `count` set, the number written can differ from the signers that follow, at 12 bytes
  // each.
  w.U64(item).U64(offerer).U32(petition).U8((uint8_t)(count < 0 ? signers.size() : (size_t)count));
  for (const PetitionSigner& s : signers)
    w.U64(s.guid).U32(s.value);
  return w.Get();
}

// The record's fields in order: id, creator, title (256-byte field), body (4096), eight values, a
// 16-bit value, two values, the text count (0..10), the texts (64 each), a last value.
bool ReadBuyCharter(const Bytes& body, uint64_t* registrar, PetitionRecord* request) {
  Reader r(body);
  *registrar       = r.U64();
  request->id      = (int32_t)r.U32();
  request->creator = r.U64();
  request->title   = r.Str(256);
  request->body    = r.Str(4096);
  for (int32_t& v : request->values)
    v = (int32_t)r.U32();
  request->value13   = r.U16();
  request->value14   = (int32_t)r.U32();
  request->value15   = (int32_t)r.U32();
  request->textCount = (int32_t)r.U32();
  // The text count steers the loop below, so it is checked first: a failed read, a negative count
  // or 11 and above stops here, before the texts of an earlier request are cleared.
  if (!r.Ok() || request->textCount < 0 || request->textCount > 10)
    return false;
  // Clearing first keeps a reused record from gathering the texts of two requests.
  request->texts.clear();
  for (int32_t i = 0; i < request->textCount; ++i)
    request->texts.push_back(r.Str(64));
  request->value18 = r.U32();
  // The last value sits behind the variable texts, so a wrong text count usually shows up here as
  // a short read or leftover bytes. On false the record may be partly filled.
  return r.Ok() && r.AtEnd();
}

}  // namespace player
}  // namespace testpeer
