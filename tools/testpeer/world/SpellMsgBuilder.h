// The bodies of the spell module's server messages as the server writes them, typed field by
// field. Each function gives the body without the message id; Frame(id, body) sends it.
#pragma once

#include "TestPeer.h"
#include "world/SpellTargets.h"

#include <cstdint>
#include <vector>

namespace testpeer {
namespace spell {

// To the client.
constexpr uint32_t ITEM_COOLDOWN = 176, CAST_RESULT = 291, SPELL_START = 292, SPELL_GO = 293,
                   SPELL_FAILED_OTHER = 294, SPELL_COOLDOWN = 295, COOLDOWN_EVENT = 296, CAST_FAILED = 299,
                   CHANNEL_START = 300, CHANNEL_UPDATE = 301, PET_TAME_FAILURE = 358, COOLDOWN_CANCEL = 463,
                   CLEAR_COOLDOWNS = 466, SPELL_DELAYED = 467, OBJECT_PAIR = 481, PLAY_SPELL_VISUAL_KIT = 484;
// Cast flags of the start and the go: the launch values follow the targets.
constexpr uint16_t CAST_FLAG_LAUNCH = 0x10;

// 291: status 2 carries the reason and then as many of the two arguments as given (0, 1 or 2).
Bytes CastResult(int32_t spell, uint8_t status, uint8_t reason = 0, const std::vector<int32_t>& args = {});

struct Launch {
  uint32_t value1 = 0, value2 = 0;
};
struct SpellStart {
  uint64_t   castObject = 0, caster = 0;
  int32_t    spell = 0;
  uint16_t   flags = 0;       // CAST_FLAG_LAUNCH writes `launch`
  uint32_t   castTime = 0;
  TargetPart targets;
  Launch     launch;
};
Bytes SpellStartBody(const SpellStart& m);   // 292

struct Miss {
  uint8_t  reason = 0;
  uint64_t target = 0;
};
struct SpellGo {
  uint64_t              castObject = 0, caster = 0;
  int32_t               spell = 0;
  uint16_t              flags = 0;
  std::vector<uint64_t> hits;    // at most 255: the count is one byte
  std::vector<Miss>     misses;
  TargetPart            targets;
  Launch                launch;
};
Bytes SpellGoBody(const SpellGo& m);         // 293

Bytes SpellFailedOther(uint64_t caster, int32_t spell, uint8_t reason);     // 294
Bytes SpellCooldown(int32_t spell, uint64_t owner, uint16_t cooldown);      // 295 (0: the spell's own)
Bytes CooldownEvent(int32_t spell, uint64_t owner);                         // 296 and 463
Bytes CastFailed(int32_t spell, uint8_t reason);                            // 299
Bytes ItemCooldown(uint64_t item, int32_t spell);                           // 176
Bytes ClearCooldowns(uint64_t owner);                                       // 466
Bytes PetTameFailure(uint8_t result);                                       // 358
Bytes SpellDelayed(uint64_t unit, uint32_t delay);                          // 467
Bytes ChannelStart(int32_t spell, int32_t duration);                        // 300
Bytes ChannelUpdate(uint32_t time);                                         // 301
Bytes ObjectPair(uint64_t first, uint64_t second);                          // 481
Bytes PlaySpellVisualKit(uint64_t unit, uint32_t kit);                      // 484

}  // namespace spell
}  // namespace testpeer
