// Owner: Source/Object/ObjectClient/UnitEffects.cpp
// Spell visuals, auras and one-shot effects on units.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Standins/Standins.h"
#include "DB/DBClient/ClientDB.h"

// Records the calls for effect sounds, camera shakes, attached effects and the effect system's
// start and stop, without playing or attaching anything. Positions, guids and object pointers are
// left out of the text. The functions share no state and can be called in any order.
void PlayEffectSound(const char* soundName, const NQuillan::C3Vector&) {
  // A null or empty name leaves no record at all, so a test can tell a silent event from a played
  // one.
  if (soundName && *soundName)
    StandinsRecord("PlayEffectSound(\"%s\")", soundName);
}
void PlayEffectCameraShakes(const char* argument, const NQuillan::C3Vector&) {
  // Unlike an empty sound name, a null argument is still recorded, as an empty string.
  StandinsRecord("PlayEffectCameraShakes(\"%s\")", argument ? argument : "");
}
void UnitEffectsUpdate(const NQuillan::C3Vector&) { StandinsRecord("UnitEffectsUpdate"); }
void CGUnit_C::RemoveOneShotEffects(uint32_t spell) { StandinsRecord("CGUnit_C::RemoveOneShotEffects(%u)", spell); }
void CGUnit_C::RefreshAuraVisuals() { StandinsRecord("CGUnit_C::RefreshAuraVisuals"); }
void CGUnit_C::ShowLootableCorpseEffect() { StandinsRecord("CGUnit_C::ShowLootableCorpseEffect"); }
void UnitEffectsInitialize() { StandinsRecord("UnitEffectsInitialize"); }
void UnitEffectsShutdown() { StandinsRecord("UnitEffectsShutdown"); }
void UnitEffectsFreeNodePools() { StandinsRecord("UnitEffectsFreeNodePools"); }
void CGUnit_C::ReleaseChannelVisual() { StandinsRecord("CGUnit_C::ReleaseChannelVisual"); }
void UnitEffectPlaySlot(uint32_t slot, const NQuillan::C3Vector*, uint64_t, float, float, int useAlternateModel) {
  StandinsRecord("UnitEffectPlaySlot(%u, %d)", slot, useAlternateModel);
}
void UnitEffectRemoveAll(uint64_t) { StandinsRecord("UnitEffectRemoveAll"); }
void PrecacheSpellVisual(uint32_t spell) { StandinsRecord("PrecacheSpellVisual(%u)", spell); }
void UnitEffectAttach(const SpellVisualEffectNameRec* row, CGObject_C*, uint32_t attachPoint, uint32_t owner, int, int) {
  // A null row is written as id 0, so a call without a row still leaves its attach point and owner
  // in the record.
  StandinsRecord("UnitEffectAttach(%d, %u, %u)", row ? row->m_ID : 0, attachPoint, owner);
}
void CGUnit_C::OnDynamicFlagsChanged(uint32_t oldFlags) {
  StandinsRecord("CGUnit_C::OnDynamicFlagsChanged(0x%X)", oldFlags);
}
