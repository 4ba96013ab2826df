// The bodies of the party and guild messages as the server writes them. Each function gives the
// body without the message id; counts can be given apart from the entries that follow, so that a
// hostile body can claim more than it holds.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testpeer {
namespace party {

struct ListEntry {
  std::string name;
  uint64_t    guid   = 0;
  uint8_t     online = 1;
};
// 125: the entries, then (with a non-zero count) the loot method and master.
Bytes GroupList(const std::vector<ListEntry>& entries, uint8_t lootMethod = 0, uint64_t lootMaster = 0);
Bytes GroupListCount(uint32_t count, const std::vector<ListEntry>& entries, uint8_t lootMethod, uint64_t lootMaster);

struct MemberStats {
  uint64_t guid = 0;
  uint32_t health = 0, maxHealth = 0;
  uint8_t  powerType = 0;
  uint32_t power = 0, maxPower = 0, level = 0, mapId = 0, value = 0, classId = 0;
  float    x = 0.0f, y = 0.0f, z = 0.0f;
};
Bytes MemberStats126(const MemberStats& s);
// 127 and 147: the operation or command, a name and the result.
Bytes CommandResult(uint32_t operation, const std::string& name, uint32_t result);
// 136: the guild and g1..g5 as sent.
Bytes GuildInfo(const std::string& guild, const uint32_t (&g)[5]);
struct RosterMember {
  std::string name;
  uint32_t    rank = 0;
};
Bytes GuildRoster(const std::string& guild, uint32_t count, uint32_t value, const std::vector<RosterMember>& members);
// 146: the count as given, then the strings.
Bytes GuildEvent(uint8_t event, uint8_t count, const std::vector<std::string>& texts);

}  // namespace party
}  // namespace testpeer
