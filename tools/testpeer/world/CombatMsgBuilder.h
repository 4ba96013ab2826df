// The bodies of the combat messages as the server writes them (attack rounds, attack state,
// the combat log records, kill experience, damage and wound texts), and readers for the two melee
// requests the client sends. Each function gives the body without the message id.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <vector>

namespace testpeer {
namespace combat {

struct RoundEntry {
  uint32_t school = 0;
  float    amount = 0.0f;
  uint32_t damage = 0, absorbed = 0;
};

// An attack round (317 and 28). The off-hand floats follow under hit flag 0x200 and the debug
// block (filled with `debugFill`) under 0x2000; `entries` is written as it stands, the count
// from `count` when it is set (to write a count that disagrees with the entries).
struct Round {
  uint32_t                hitFlags = 0x2;
  uint64_t                attacker = 0, victim = 0;
  uint32_t                totalDamage = 0;
  std::vector<RoundEntry> entries;
  int                     count = -1;
  uint32_t                victimState = 1, reaction = 0, logA = 0, logB = 0;
  float                   offHand[2] = {0.0f, 0.0f};
  uint32_t                debugFill = 0;
  uint32_t                spell = 0;
};
Bytes AttackRound(const Round& round);

// 310, 312-316: attacker and victim; 311 adds the face flag.
Bytes AttackState(uint64_t attacker, uint64_t victim);
Bytes AttackStop(uint64_t attacker, uint64_t victim, uint32_t face);

// 29: under flag 0x200 only the four leading fields; the debug block under 0x20.
Bytes SpellDamage(uint32_t flags, uint64_t attacker, uint64_t victim, uint32_t spell, uint32_t total, float amount,
                  uint32_t school, uint32_t damage, uint32_t absorbed);
// 30: eight floats under flag 0x8.
Bytes SpellDebug(uint32_t flags, uint64_t attacker, uint64_t victim, uint32_t a, uint32_t b);
Bytes MeleeDebug(uint64_t attacker, uint64_t victim);                                 // 455
Bytes Enchantment(uint32_t flags, uint64_t attacker, uint64_t victim, uint32_t a, uint32_t b);   // 456
Bytes PartyKill(uint64_t killer, uint64_t victim);                                    // 486
Bytes UnitValues(uint64_t unit, uint32_t a, uint32_t b);                              // 488, 493

struct Experience {
  uint64_t player;
  uint32_t value;
};
// 449: the count as given (to write one that disagrees with the entries), then the entries.
Bytes KillExperience(uint64_t unit, uint32_t count, const std::vector<Experience>& entries);
Bytes DamageText(uint64_t victim, uint32_t amount, uint32_t text, uint32_t flags, uint32_t spell, uint64_t attacker);   // 319
Bytes WoundText(uint64_t victim, uint8_t kind, uint32_t amount, uint32_t flags);      // 320

// The client's 308 (the victim) and 309 (nothing); false when the body is not exactly that.
bool  ReadAttackSwing(const Bytes& body, uint64_t* victim);
bool  ReadAttackStop(const Bytes& body);

}  // namespace combat
}  // namespace testpeer
