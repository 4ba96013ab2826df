// Owner: Source/Magic/MagicClient (spell visual objects)
#include "DB/DBClient/ClientDB.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Standins/Standins.h"

void SpellVisualsCreateHeldLightning(CGUnit_C*, const SpellVisualKitRec*, uint32_t spellId, LightningObject** holder,
                                     uint32_t holderSize) {
  StandinsRecord("SpellVisualsCreateHeldLightning(%u)", spellId);
  for (uint32_t i = 0; holder && i < holderSize; ++i)
    holder[i] = nullptr;
}
void LightningObject::End() { StandinsRecord("LightningObject::End"); }
FishingLineObject* FishingLineObjectCreate(const SpellVisualKitRec*, uint64_t, uint64_t) {
  StandinsRecord("FishingLineObjectCreate");
  return nullptr;
}
void FishingLineObjectShow(FishingLineObject*) { StandinsRecord("FishingLineObjectShow"); }
void FishingLineObjectDestroy(FishingLineObject*) { StandinsRecord("FishingLineObjectDestroy"); }
void CreateLightningObj(CGUnit_C*, const uint64_t*, uint32_t count, uint32_t spellId, const SpellVisualKitRec*,
                        LightningObject**) {
  StandinsRecord("CreateLightningObj(%u, %u)", count, spellId);
}
void SpellVisualsStartWorldGlow(const SpellVisualKitRec* kit, uint32_t spellId) {
  StandinsRecord("SpellVisualsStartWorldGlow(%d, %u)", kit ? kit->m_ID : 0, spellId);
}
