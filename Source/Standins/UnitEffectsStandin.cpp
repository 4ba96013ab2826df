// Owner: Source/Object/ObjectClient/UnitEffects.cpp
// Spell visuals, auras and one-shot effects on units.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Standins/Standins.h"
#include "Standins/UnitEffectsStandinControl.h"
#include "DB/DBClient/ClientDB.h"

void PlayEffectSound(const char* soundName, const NQuillan::C3Vector&) {
  if (soundName && *soundName)
    StandinsRecord("PlayEffectSound(\"%s\")", soundName);
}
void PlayEffectCameraShakes(const char* argument, const NQuillan::C3Vector&) {
  StandinsRecord("PlayEffectCameraShakes(\"%s\")", argument ? argument : "");
}
void UnitEffectsUpdate(const NQuillan::C3Vector&) { StandinsRecord("UnitEffectsUpdate"); }
void CGUnit_C::RemoveOneShotEffects(uint32_t spell) { StandinsRecord("CGUnit_C::RemoveOneShotEffects(%u)", spell); }
void UnitEffectsInitialize() { StandinsRecord("UnitEffectsInitialize"); }
void UnitEffectsShutdown() { StandinsRecord("UnitEffectsShutdown"); }
void UnitEffectsFreeNodePools() { StandinsRecord("UnitEffectsFreeNodePools"); }
void UnitEffectPlaySlot(uint64_t, uint32_t slot, int mount) { StandinsRecord("UnitEffectPlaySlot(%u, %d)", slot, mount); }
void UnitEffectRemoveAll(uint64_t) { StandinsRecord("UnitEffectRemoveAll"); }
void PrecacheSpellVisual(uint32_t spell) { StandinsRecord("PrecacheSpellVisual(%u)", spell); }
void UnitEffectAttach(const SpellVisualEffectNameRec* row, CGObject_C*, uint32_t attachPoint, uint32_t owner, int, int) {
  StandinsRecord("UnitEffectAttach(%d, %u, %u)", row ? row->m_ID : 0, attachPoint, owner);
}
void UnitEffectAddMissile(const UNITMISSILELAUNCH& launch, uint32_t elapsedMs) {
  StandinsRecord("UnitEffectAddMissile(%u, 0x%llX, %u)", launch.spell, (unsigned long long)launch.target, elapsedMs);
}
int32_t g_unitEffectsStandinSlotEffect[43] = {};
int32_t UnitEffectGetSlotEffectId(uint32_t slot) {
  StandinsRecord("UnitEffectGetSlotEffectId(%u)", slot);
  return slot < 43 ? g_unitEffectsStandinSlotEffect[slot] : 0;
}
