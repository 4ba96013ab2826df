// Owner: Source/Magic/MagicClient
#include "Magic/MagicClient/SpellVisuals.h"
#include "Standins/Standins.h"
#include "DB/DBClient/ClientDB.h"

void SpellVisualsUpdate(float)   { StandinsRecord("SpellVisualsUpdate"); }
void SpellVisualsRender()        { StandinsRecord("SpellVisualsRender"); }

void SpellVisualsPlayKitById(CGUnit_C*, uint32_t kitId) { StandinsRecord("SpellVisualsPlayKitById(%u)", kitId); }
void SpellVisualsPlayCameraShakes(uint32_t shakesId, const NQuillan::C3Vector&) {
  StandinsRecord("SpellVisualsPlayCameraShakes(%u)", shakesId);
}
void SpellVisualsPlayKit(CGUnit_C*, const SpellVisualKitRec* kit, uint32_t spellId, int oneShot) {
  StandinsRecord("SpellVisualsPlayKit(%d, %u, %d)", kit ? kit->m_ID : 0, spellId, oneShot);
}
void SpellVisualsPlayImpactKit(CGUnit_C*, const SpellVisualKitRec* kit) {
  StandinsRecord("SpellVisualsPlayImpactKit(%d)", kit ? kit->m_ID : 0);
}
void SpellVisualsPlayEffectAt(const NQuillan::C3Vector&, uint32_t effectId, const uint64_t*, uint32_t targetCount) {
  StandinsRecord("SpellVisualsPlayEffectAt(%u, %u)", effectId, targetCount);
}
void SpellVisualsRunKitProcedure(CGUnit_C*, const SpellVisualKitRec* kit, uint32_t spellId, const uint64_t*,
                                 uint32_t targetCount, const uint8_t* missReasons) {
  StandinsRecord("SpellVisualsRunKitProcedure(%d, %u, %u, %d)", kit ? kit->m_ID : 0, spellId, targetCount,
                 missReasons ? 1 : 0);
}
