// The action bars: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGActionBarFrame {
void UpdateSpellButtons(uint32_t itemEntry);
// The empty slots shown while the cursor holds something that can go on the bar.
void ShowGrid();
void HideGrid();
// The main-hand weapon's icon texture, the icon of the attack spell (first effect 78); null when none.
const char* GetAttackTexture();
// The buttons' highlight of the spell being cast; their cooldowns (ACTIONBAR_UPDATE_COOLDOWN).
void SignalUpdateState();
void SignalCooldownUpdate();
// Empties every button that holds the spell.
void RemoveSpell(int32_t spell);
// A stored button placed at the player's post-initialisation; a superseded spell's buttons.
void InitSlot(uint32_t slot, uint32_t value);
void ReplaceSpell(int32_t oldSpell, int32_t newSpell);
}  // namespace CGActionBarFrame
