// CGActionBarFrame: the player's 120 action buttons (a spell identifier, a negated item entry, or 0
// for empty), each change told to the server (283), and the answers the scripts ask of each
// button: icon, count, cooldown, usable, current, attack. Pages are the scripts'; the module
// announces page changes and the bonus bar of the current shapeshift form. What it needs of the
// player and the spell caster comes through SpellButtonHooks.h. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_ACTION_BUTTONS      = 120;
constexpr uint32_t ACTIONBAR_FUNCTIONS     = 13;
constexpr uint32_t CMSG_SET_ACTION_BUTTON  = 283;
constexpr uint32_t ACTIONBAR_ICON_CHARS    = 260;

// ---- interface -------------------------------------------------------------------------------
namespace CGActionBarFrame {
void        RegisterScriptFunctions();
void        UnregisterScriptFunctions();

// Empties every slot without messages (entering the world); the bonus bar of the current form.
void        ResetActions();
void        UpdateBonusBar();
// A stored value placed at the player's post-initialisation (slot 120 or above ignored; an item
// the player does not hold becomes 0); the slot's value sent (283) and announced; emptied.
void        InitSlot(uint32_t slot, uint32_t value);
void        SendSlot(uint32_t slot);
void        ClearSlot(uint32_t slot);
// Empties every button that holds the spell; a superseded spell's buttons.
void        RemoveSpell(int32_t spell);
void        ReplaceSpell(int32_t oldSpell, int32_t newSpell);
// An item of the player changed: its buttons are announced again, or cleared when none is left.
void        UpdateSpellButtons(uint32_t itemEntry);

// The empty slots shown while the cursor holds something that can go on the bar.
void        ShowGrid();
void        HideGrid();
void        SignalUpdateState();
void        SignalUpdateUsable();
void        SignalCooldownUpdate();

// The main-hand weapon's icon, else "Interface\Buttons\Spell-Reset".
const char* GetAttackTexture();

// Slot 0..119; anything else answers as an empty slot.
int32_t     GetSlot(uint32_t slot);
bool        IsAttack(uint32_t slot);
bool        IsUsable(uint32_t slot, bool* notEnoughPower);
bool        IsCurrent(uint32_t slot);
bool        IsToggleAuraActive(uint32_t slot);
// Texture path of the slot's icon, null when none; the path is rewritten by the next call.
const char* GetTexture(uint32_t slot);
uint32_t    GetCount(uint32_t slot);
// start and duration in ms; false for an empty slot.
bool        GetCooldown(uint32_t slot, uint32_t* start, int32_t* duration, int32_t* enable);
uint32_t    GetBonusBarOffset();

void        UseAction(uint32_t slot, bool checkCursor);
void        PickupAction(uint32_t slot);
void        PlaceAction(uint32_t slot);
}  // namespace CGActionBarFrame
