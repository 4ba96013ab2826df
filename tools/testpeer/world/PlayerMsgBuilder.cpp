#include "world/PlayerMsgBuilder.h"

#include <cstring>

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------
namespace {
uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}
}  // namespace

Bytes InitialSpells(const std::vector<InitialSpell>& spells, const std::vector<SpellCooldown>& cooldowns) {
  Writer w;
  w.U8(0).U16((uint16_t)spells.size());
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
  if (!pet.pet)
    return w.Get();
  w.U32(pet.value).U32(pet.mode);
  for (uint32_t action : pet.actions)
    w.U32(action);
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
  return r.Ok() && r.AtEnd();
}

// ---- vendor, quest giver and trainer ------------------------------------------------------------

// ---- loot and money -----------------------------------------------------------------------------

// ---- player and item actions --------------------------------------------------------------------

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
