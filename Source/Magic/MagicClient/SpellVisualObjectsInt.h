// Shared internals of the spell visual objects. Included by their own files only.
#pragma once

#include <cstdint>

// Targets a held chain takes from its caster's last spell go.
constexpr uint32_t SPELLVISUALS_MAX_CHAIN_TARGETS = 128;

// Tick counts compared by their signed difference, so that the clock may wrap.
inline bool SpellVisualTimeBefore(uint32_t a, uint32_t b) { return (int32_t)(a - b) < 0; }

// A game-data float as an integer in lo..hi: NaN, infinity or a value outside gives one warning
// naming `what` and the nearest bound (NaN: lo).
int64_t SpellVisualKitInteger(float value, int64_t lo, int64_t hi, const char* what);
// Once per world-frame update: spawns, plays out and pools the falling shards.
void    SpellVisualShardsUpdate();
// Every live area lets go of its models and doodad at once and returns to its pool.
void    SpellVisualShardsShutdown();
