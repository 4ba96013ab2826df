// Owner: Source/Magic/MagicClient
#include "Magic/MagicClient/SpellVisuals.h"
#include "Standins/Standins.h"
#include "DB/DBClient/ClientDB.h"


// Carries the spell id so that SpellVisualRelease can name in the journal what it frees.
struct CSpellVisual {
  uint32_t spellId;
};

// The caller owns the returned object and must pass it to SpellVisualRelease exactly once, since
// that is where it is deleted. Each call allocates a new one, even for the same spell and
// position. The kit is ignored.
CSpellVisual* SpellVisualCreateAreaModel(const NQuillan::C3Vector& position, uint32_t spellId,
                                         const SpellVisualKitRec*) {
  StandinsRecord("SpellVisualCreateAreaModel(%g, %g, %g, %u)", position.x, position.y, position.z, spellId);
  return new CSpellVisual{spellId};
}

// The id is read before the delete, as the object is gone afterwards. Null is accepted: it records
// id 0, and deleting null does nothing.
void SpellVisualRelease(CSpellVisual* visual) {
  StandinsRecord("SpellVisualRelease(%u)", visual ? visual->spellId : 0);
  delete visual;
}

void SpellVisualsPlayPrecast(int32_t spellId, const CSpellCastTargets*, CGUnit_C*, uint32_t castTime,
                             uint32_t timeout, uint32_t flags) {
  StandinsRecord("SpellVisualsPlayPrecast(%d, %u, %u, %u)", spellId, castTime, timeout, flags);
}
void SpellVisualsStopPrecast(int32_t spellId, CGUnit_C*, uint32_t reason, uint32_t failureCode) {
  StandinsRecord("SpellVisualsStopPrecast(%d, %u, %u)", spellId, reason, failureCode);
}
// The hit list is journalled only as its count; the GUID array is never read here, and the targets
// and caster are left out.
void SpellVisualsPlayGo(int32_t spellId, const CSpellCastTargets*, CGUnit_C*, const uint64_t*, uint32_t hitCount,
                        uint32_t launch1, uint32_t launch2, uint32_t flags) {
  StandinsRecord("SpellVisualsPlayGo(%d, %u, %u, %u, %u)", spellId, hitCount, launch1, launch2, flags);
}
// Same layout as SpellVisualsPlayGo with the miss count in place of the hit count; the GUIDs and
// the per-target bytes are not read.
void SpellVisualsPlayGoMissed(int32_t spellId, const CSpellCastTargets*, CGUnit_C*, const uint64_t*, const uint8_t*,
                              uint32_t missCount, uint32_t launch1, uint32_t launch2, uint32_t flags) {
  StandinsRecord("SpellVisualsPlayGoMissed(%d, %u, %u, %u, %u)", spellId, missCount, launch1, launch2, flags);
}
void SpellVisualsPlayGameObjectGo(int32_t spellId, const CSpellCastTargets*, CGGameObject_C*, const uint64_t*,
                                  uint32_t count, uint32_t noArea, uint32_t isHitList) {
  StandinsRecord("SpellVisualsPlayGameObjectGo(%d, %u, %u, %u)", spellId, count, noArea, isHitList);
}
