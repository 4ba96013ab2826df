/*
 * Writes each body in wire order from its arguments and keeps nothing between calls. GroupList
 * passes the real entry count to GroupListCount, while the roster and event writers take their
 * counts straight from the caller.
 */
#include "world/PartyMsgBuilder.h"

#include <cstring>

namespace testpeer {
namespace party {

Bytes GroupListCount(uint32_t count, const std::vector<ListEntry>& entries, uint8_t lootMethod, uint64_t lootMaster) {
  Writer w;
  w.U32(count);
  for (const ListEntry& e : entries)
    w.Str(e.name).U64(e.guid).U8(e.online);
  // The tail follows the claimed count, not the entries: a count of 3 with no entries still gets
  // these 9 bytes, and a count of 0 with entries gets none.
  if (count)
    w.U8(lootMethod).U64(lootMaster);
  return w.Get();
}

Bytes GroupList(const std::vector<ListEntry>& entries, uint8_t lootMethod, uint64_t lootMaster) {
  return GroupListCount((uint32_t)entries.size(), entries, lootMethod, lootMaster);
}

Bytes MemberStats126(const MemberStats& s) {
  Writer w;
  w.U64(s.guid).U32(s.health).U32(s.maxHealth).U8(s.powerType).U32(s.power).U32(s.maxPower).U32(s.level);
  w.U32(s.mapId).U32(s.value).U32(s.classId).U32(FloatBits(s.x)).U32(FloatBits(s.y)).U32(FloatBits(s.z));
  return w.Get();
}

Bytes CommandResult(uint32_t operation, const std::string& name, uint32_t result) {
  return Writer().U32(operation).Str(name).U32(result).Get();
}

// The array reference fixes the length at five, so a shorter or longer array does not compile.
Bytes GuildInfo(const std::string& guild, const uint32_t (&g)[5]) {
  Writer w;
  w.Str(guild);
  for (uint32_t v : g)
    w.U32(v);
  return w.Get();
}

Bytes GuildRoster(const std::string& guild, uint32_t count, uint32_t value, const std::vector<RosterMember>& members) {
  Writer w;
  w.Str(guild).U32(count).U32(value);
  for (const RosterMember& m : members)
    w.Str(m.name).U32(m.rank);
  return w.Get();
}

// `count` is not compared with `texts`, so the two may differ.
Bytes GuildEvent(uint8_t event, uint8_t count, const std::vector<std::string>& texts) {
  Writer w;
  w.U8(event).U8(count);
  for (const std::string& t : texts)
    w.Str(t);
  return w.Get();
}

}  // namespace party
}  // namespace testpeer
