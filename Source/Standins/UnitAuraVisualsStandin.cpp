// Owner: Source/Object/ObjectClient/Unit_CAura.cpp
// Spell visuals and auras on units.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

// Notes each call about a unit's aura and corpse visuals as text through StandinsRecord and
// changes nothing on the unit; the old dynamic flags are written in hex.
void CGUnit_C::RefreshAuraVisuals() { StandinsRecord("CGUnit_C::RefreshAuraVisuals"); }
void CGUnit_C::ShowLootableCorpseEffect() { StandinsRecord("CGUnit_C::ShowLootableCorpseEffect"); }
void CGUnit_C::ReleaseChannelVisual() { StandinsRecord("CGUnit_C::ReleaseChannelVisual"); }
void CGUnit_C::OnDynamicFlagsChanged(uint32_t oldFlags) {
  StandinsRecord("CGUnit_C::OnDynamicFlagsChanged(0x%X)", oldFlags);
}
