#include "world/PlayerMsgBuilder.h"

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------

// ---- vendor, quest giver and trainer ------------------------------------------------------------

// ---- loot and money -----------------------------------------------------------------------------
Bytes LootResponse(uint64_t object, uint8_t type, uint32_t money, const std::vector<LootEntry>& entries, int count) {
  Writer w;
  w.U64(object).U8(type).U32(money).U8((uint8_t)(count < 0 ? entries.size() : (size_t)count));
  for (const LootEntry& e : entries)
    w.U8(e.slot).U32(e.item).U32(e.count).U32(e.display);
  return w.Get();
}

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

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
