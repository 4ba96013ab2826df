// Owner: Source/Magic/MagicClient
#include "Magic/MagicClient/SpellVisuals.h"
#include "Standins/Standins.h"
#include "DB/DBClient/ClientDB.h"

void SpellVisualsUpdate(float)   { StandinsRecord("SpellVisualsUpdate"); }
void SpellVisualsRender()        { StandinsRecord("SpellVisualsRender"); }

struct CSpellVisual {
  uint32_t spellId;
};

CSpellVisual* SpellVisualCreateAreaModel(const NQuillan::C3Vector& position, uint32_t spellId,
                                         const SpellVisualKitRec*) {
  StandinsRecord("SpellVisualCreateAreaModel(%g, %g, %g, %u)", position.x, position.y, position.z, spellId);
  return new CSpellVisual{spellId};
}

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
void SpellVisualsPlayCameraShakes(uint32_t shakesId, const NQuillan::C3Vector&) {
  StandinsRecord("SpellVisualsPlayCameraShakes(%u)", shakesId);
}
void SpellVisualsPlayKit(CGUnit_C*, const SpellVisualKitRec* kit, uint32_t spellId, int oneShot) {
  StandinsRecord("SpellVisualsPlayKit(%d, %u, %d)", kit ? kit->m_ID : 0, spellId, oneShot);
}
