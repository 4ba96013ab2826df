/*
 * Turns each spell message into bytes by chaining writes on a local Writer, so the order and width
 * of the calls are the wire layout. Signed values are cast to uint32_t, which keeps their bits: -1
 * goes out as 0xFFFFFFFF. The start and go bodies embed the target part from WriteTargetPart and
 * end with the launch words, which PutLaunch adds only when its flag is set. Nothing is kept
 * between calls.
 */
#include "world/SpellMsgBuilder.h"

namespace testpeer {
namespace spell {

namespace {
void PutLaunch(Writer& w, uint16_t flags, const Launch& launch) {
  if (flags & CAST_FLAG_LAUNCH)
    w.U32(launch.value1).U32(launch.value2);
}
}  // namespace

Bytes CastResult(int32_t spell, uint8_t status, uint8_t reason, const std::vector<int32_t>& args) {
  Writer w;
  w.U32((uint32_t)spell).U8(status);
  // Another status ends the body after five bytes and drops the reason and args, even when the
  // caller gave them.
  if (status != 2)
    return w.Get();
  w.U8(reason);
  // No count precedes the arguments; only the body's length shows how many there are.
  for (int32_t a : args)
    w.U32((uint32_t)a);
  return w.Get();
}

Bytes SpellStartBody(const SpellStart& m) {
  Writer w;
  w.U64(m.castObject).U64(m.caster).U32((uint32_t)m.spell).U16(m.flags).U32(m.castTime);
  w.Raw(WriteTargetPart(m.targets));
  PutLaunch(w, m.flags, m.launch);
  return w.Get();
}

Bytes SpellGoBody(const SpellGo& m) {
  Writer w;
  w.U64(m.castObject).U64(m.caster).U32((uint32_t)m.spell).U16(m.flags);
  w.U8((uint8_t)m.hits.size());
  for (uint64_t hit : m.hits)
    w.U64(hit);
  // The one-byte count limits misses to 255 as well, since the loop writes each entry whatever the
  // count says.
  w.U8((uint8_t)m.misses.size());
  for (const Miss& miss : m.misses)
    w.U8(miss.reason).U64(miss.target);
  w.Raw(WriteTargetPart(m.targets));
  PutLaunch(w, m.flags, m.launch);
  return w.Get();
}

Bytes SpellFailedOther(uint64_t caster, int32_t spell, uint8_t reason) {
  return Writer().U64(caster).U32((uint32_t)spell).U8(reason).Get();
}
Bytes SpellCooldown(int32_t spell, uint64_t owner, uint16_t cooldown) {
  return Writer().U32((uint32_t)spell).U64(owner).U16(cooldown).Get();
}
Bytes CooldownEvent(int32_t spell, uint64_t owner) { return Writer().U32((uint32_t)spell).U64(owner).Get(); }
Bytes CastFailed(int32_t spell, uint8_t reason) { return Writer().U32((uint32_t)spell).U8(reason).Get(); }
Bytes ItemCooldown(uint64_t item, int32_t spell) { return Writer().U64(item).U32((uint32_t)spell).Get(); }
Bytes ClearCooldowns(uint64_t owner) { return Writer().U64(owner).Get(); }
Bytes PetTameFailure(uint8_t result) { return Writer().U8(result).Get(); }
Bytes SpellDelayed(uint64_t unit, uint32_t delay) { return Writer().U64(unit).U32(delay).Get(); }
Bytes ChannelStart(int32_t spell, int32_t duration) {
  return Writer().U32((uint32_t)spell).U32((uint32_t)duration).Get();
}
Bytes ChannelUpdate(uint32_t time) { return Writer().U32(time).Get(); }
Bytes ObjectPair(uint64_t first, uint64_t second) { return Writer().U64(first).U64(second).Get(); }
Bytes PlaySpellVisualKit(uint64_t unit, uint32_t kit) { return Writer().U64(unit).U32(kit).Get(); }

}  // namespace spell
}  // namespace testpeer
