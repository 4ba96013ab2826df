// MapLiquidSounds: the liquids heard around a point, for the game's ambient sound. For each of
// the nine liquid types the caller gets a present flag, the offset from the point to the
// nearest liquid point of that type and its squared distance; the caller starts every flag at 0
// and every distance at the largest float, and a point replaces the stored one only when it is
// strictly nearer. Types 9 .. 14 count as no liquid. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"

#include <cstdint>

constexpr uint32_t LIQUID_SOUND_TYPES     = 9;
constexpr uint32_t LIQUID_SOUND_MAX_DEPTH = 2;   // portal steps from the entity's group

// Where a query's answers go: present[9], offsets as nine (x, y, z) triples, distances[9].
struct LiquidSoundResult {
  uint32_t*            present;
  float*               offsets;
  float*               distances;
  NQuillan::C3Vector   query;       // in the space of the points offered
  // The offsets' rotation into world space (a map object's placement); identity outdoors.
  NQuillan::C44Matrix  toWorld;

  // Marks the type present and keeps the point when it is strictly nearer than the stored one.
  void                 Offer(uint32_t type, const NQuillan::C3Vector& point);
};

// The terrain part: the liquids of the loaded chunks around the position, from the chunk
// corner's height. Nothing off the map.
void MapQueryLiquidSounds(const NQuillan::C3Vector& position, uint32_t slots[9], float radius, float* delta,
                          float distances[9]);
