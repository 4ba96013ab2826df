/*
 * Builds the bodies of combat messages field by field with a Writer and reads back two that come
 * from the other side. Flag bits passed by the caller decide which optional blocks are present, so
 * the same flags written at the front tell the reader what follows. The builders hold no state
 * between calls.
 */
#include "world/CombatMsgBuilder.h"

#include "world/GameTimeMessages.h"

namespace testpeer {
namespace combat {

namespace {
// Returns the writer so that calls nest: the innermost F writes first, which puts offHand[0] ahead
// of offHand[1].
Writer& F(Writer& w, float f) { return w.U32(FloatBits(f)); }
void    Fill(Writer& w, uint32_t words, uint32_t value) {
  for (uint32_t i = 0; i < words; ++i)
    w.U32(value);
}
}  // namespace

Bytes AttackRound(const Round& r) {
  Writer w;
  w.U32(r.hitFlags).U64(r.attacker).U64(r.victim).U32(r.totalDamage);
  // A negative count means the real number of entries; zero or more is written as given, so a body
  // can announce 3 entries and carry 1.
  w.U8((uint8_t)(r.count >= 0 ? r.count : (int)r.entries.size()));
  for (const RoundEntry& e : r.entries) {
    w.U32(e.school);
    F(w, e.amount).U32(e.damage).U32(e.absorbed);
  }
  w.U32(r.victimState).U32(r.reaction).U32(r.logA).U32(r.logB);
  if (r.hitFlags & 0x200)
    F(F(w, r.offHand[0]), r.offHand[1]);
  // uint32; 4 floats; 6 floats; uint32; 5 pairs of uint32; 9 floats; uint32: 36 words.
  if (r.hitFlags & 0x2000)
    Fill(w, 1 + 4 + 6 + 1 + 10 + 9 + 1, r.debugFill);
  // Its offset varies: 41 with no entries or optional blocks, 57 with one entry, 65 if flag 0x200
  // is also set.
  w.U32(r.spell);
  return w.Get();
}

Bytes AttackState(uint64_t attacker, uint64_t victim) { return Writer().U64(attacker).U64(victim).Get(); }
Bytes AttackStop(uint64_t attacker, uint64_t victim, uint32_t face) {
  return Writer().U64(attacker).U64(victim).U32(face).Get();
}

Bytes SpellDamage(uint32_t flags, uint64_t attacker, uint64_t victim, uint32_t spell, uint32_t total, float amount,
                  uint32_t school, uint32_t damage, uint32_t absorbed) {
  Writer w;
  w.U32(flags).U64(attacker).U64(victim).U32(spell);
  // This flag selects a short body of 24 bytes that ends at the spell, so 0x20 has no effect
  // beside it.
  if (flags & 0x200)
    return w.Get();
  w.U32(total);
  F(w, amount).U32(school).U32(damage).U32(absorbed);
  // uint32, uint32, 6 floats, uint32, 2 floats, uint32, float: 13 words.
  if (flags & 0x20)
    Fill(w, 13, 0);
  return w.Get();
}

Bytes SpellDebug(uint32_t flags, uint64_t attacker, uint64_t victim, uint32_t a, uint32_t b) {
  Writer w;
  w.U32(flags).U64(attacker).U64(victim).U32(a).U32(b);
  if (flags & 0x8)
    Fill(w, 8, 0);
  return w.Get();
}

Bytes MeleeDebug(uint64_t attacker, uint64_t victim) {
  Writer w;
  w.U64(attacker).U64(victim).U32(0);
  F(F(w, 0.0f), 0.0f).U32(0).U32(0);
  return w.Get();
}

Bytes Enchantment(uint32_t flags, uint64_t attacker, uint64_t victim, uint32_t a, uint32_t b) {
  Writer w;
  w.U32(flags).U64(attacker);
  // With 0x1 set, a follows the attacker directly and the body is 20 bytes instead of 28.
  if (!(flags & 0x1))
    w.U64(victim);
  return w.U32(a).U32(b).Get();
}

Bytes PartyKill(uint64_t killer, uint64_t victim) { return Writer().U64(killer).U64(victim).Get(); }
Bytes UnitValues(uint64_t unit, uint32_t a, uint32_t b) { return Writer().U64(unit).U32(a).U32(b).Get(); }

Bytes KillExperience(uint64_t unit, uint32_t count, const std::vector<Experience>& entries) {
  Writer w;
  // The count is the caller's and isn't checked against entries.
  w.U64(unit).U32(count);
  for (const Experience& e : entries)
    w.U64(e.player).U32(e.value);
  return w.Get();
}

Bytes DamageText(uint64_t victim, uint32_t amount, uint32_t text, uint32_t flags, uint32_t spell, uint64_t attacker) {
  return Writer().U64(victim).U32(amount).U32(text).U32(flags).U32(spell).U64(attacker).Get();
}

Bytes WoundText(uint64_t victim, uint8_t kind, uint32_t amount, uint32_t flags) {
  return Writer().U64(victim).U8(kind).U32(amount).U32(flags).Get();
}

bool ReadAttackSwing(const Bytes& body, uint64_t* victim) {
  // Short and overlong bodies are both refused, leaving *victim untouched.
  if (body.size() != 8)
    return false;
  Reader r(body);
  *victim = r.U64();
  return r.Ok();
}

bool ReadAttackStop(const Bytes& body) { return body.empty(); }

}  // namespace combat
}  // namespace testpeer
