#include "world/PlayerMsgBuilder.h"

#include <cstring>

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------

// ---- vendor, quest giver and trainer ------------------------------------------------------------

// ---- loot and money -----------------------------------------------------------------------------

// ---- player and item actions --------------------------------------------------------------------
namespace {
uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}
}  // namespace

Bytes ReadItemOk(uint64_t item) { return Writer().U64(item).Get(); }

Bytes ReadItemFailed(uint64_t item, uint8_t result, uint32_t delayMs) {
  Writer w;
  w.U64(item).U8(result);
  if (result == 1)
    w.U32(delayMs);
  return w.Get();
}

Bytes MarkedPosition(float x, float y, float z, uint32_t map) {
  return Writer().U32(FloatBits(x)).U32(FloatBits(y)).U32(FloatBits(z)).U32(map).Get();
}

Bytes KilledBy(uint64_t killer) { return Writer().U64(killer).Get(); }
Bytes ActionResult(uint32_t result) { return Writer().U32(result).Get(); }

Bytes TaxiNodes(bool window, uint64_t flightMaster, uint32_t node, uint64_t reachable, uint64_t known) {
  Writer w;
  w.U32(window ? 1 : 0);
  if (window)
    w.U64(flightMaster).U32(node);
  return w.U64(reachable).U64(known).Get();
}

Bytes TaxiStatus(uint64_t npc, uint8_t known) { return Writer().U64(npc).U8(known).Get(); }
Bytes VocalSpeech(uint64_t speaker, uint32_t category) { return Writer().U64(speaker).U32(category).Get(); }

bool ReadLocation(const Bytes& body, ItemLocation* location) {
  Reader r(body);
  location->bag  = r.U8();
  location->slot = r.U8();
  return r.Ok() && r.AtEnd();
}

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
  for (const RegistrarOffer& offer : offers)
    for (uint32_t v : offer)
      w.U32(v);
  return w.Get();
}

Bytes PetitionSigners(uint64_t item, uint64_t offerer, uint32_t petition, const std::vector<PetitionSigner>& signers,
                      int count) {
  Writer w;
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
  if (!r.Ok() || request->textCount < 0 || request->textCount > 10)
    return false;
  request->texts.clear();
  for (int32_t i = 0; i < request->textCount; ++i)
    request->texts.push_back(r.Str(64));
  request->value18 = r.U32();
  return r.Ok() && r.AtEnd();
}

}  // namespace player
}  // namespace testpeer
