// CGSpellBookFrame: the player's learned spells in three slot lists (spells, abilities, the pet's)
// as the server hands them out, the known-spell bits, the spells other windows look up by effect
// (languages, effect 33, duel, unstuck), the sorted shapeshift forms, the book slot being cast, and
// the spell-book script functions. Static state from Initialize (entering the world) to Shutdown.
// What it needs of the player and the spell caster comes through SpellButtonHooks.h. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t  MAXIMUM_LEARNED_SPELLS = 1024;
constexpr uint32_t SPELLBOOK_LISTS        = 3;
enum : uint32_t { SPELLBOOK_SPELL = 0, SPELLBOOK_ABILITY = 1, SPELLBOOK_PET = 2 };
constexpr uint32_t SPELLBOOK_FUNCTIONS    = 14;

constexpr uint32_t CMSG_SET_SPELL_SLOT    = 288;
constexpr uint32_t CMSG_PET_ACTION        = 360;

// Spell record attributes the book reads.
constexpr uint32_t SPELLBOOK_ATTR_ABILITY = 0x10;
constexpr uint32_t SPELLBOOK_ATTR_RECIPE  = 0x20;
constexpr uint32_t SPELLBOOK_ATTR_PASSIVE = 0x40;
constexpr uint32_t SPELLBOOK_ATTR_HIDDEN  = 0x80;

// First effect kinds and the aura kind the book looks for.
constexpr int32_t  SPELLEFFECT_EFFECT_33       = 33;
constexpr int32_t  SPELLEFFECT_LANGUAGE        = 39;
constexpr int32_t  SPELLEFFECT_TRADE_SKILL     = 47;
constexpr int32_t  SPELLEFFECT_MELEE_ATTACK    = 78;
constexpr int32_t  SPELLEFFECT_DUEL            = 83;
constexpr int32_t  SPELLEFFECT_STUCK           = 84;
constexpr int32_t  SPELLAURA_SHAPESHIFT        = 36;

// ---- interface -------------------------------------------------------------------------------
namespace CGSpellBookFrame {
// Sizes the bit field and the language table to their tables, then Reset; Shutdown frees them.
void        Initialize();
void        Shutdown();
void        RegisterScriptFunctions();
void        UnregisterScriptFunctions();

// Before the initial spells are added: every list, bit and remembered spell cleared, no event.
void        Reset();
// Learns a spell (slot hint: 0 none, s + 1 spell list, -(s + 1) ability list; announce shows the
// learned message and raises SPELLS_CHANGED); forgets it; a superseded spell takes the old slot.
void        AddSpell(int32_t spell, int32_t slotHint, int32_t announce);
void        RemoveSpell(int32_t spell);
void        ReplaceSpell(int32_t oldSpell, int32_t newSpell);
void        ClearPetSpells();
void        AddPetSpell(int32_t spell);
// Stores the spell in the slot (0..1023) of the list; 288 for lists 0 and 1; SPELLS_CHANGED.
void        SetSlot(int32_t slot, int32_t spell, uint32_t list);

// SPELLS_CHANGED; SPELL_UPDATE_COOLDOWN; the highlight of the spell being cast.
void        SignalSpellsChanged();
void        SignalCooldownUpdate();
void        UpdateCurrentSpell();

// Drag from or drop on a book slot; a click on it. slot 0..1023.
void        PickupSlot(int32_t slot, uint32_t list);
void        CastSlot(int32_t slot, uint32_t list);
bool        IsCurrentSlot(int32_t slot, uint32_t list);
// The rules behind IsCurrentSlot and the toggled icon, for any spell (the action bar shares them).
bool        IsSpellCurrent(int32_t spell);
bool        IsSpellToggleActive(int32_t spell);
// The slot's spell shows its active icon: its own aura is on the player.
bool        IsToggleAuraActive(int32_t slot, uint32_t list);

// Reads; 0 for a slot or list out of range.
int32_t     GetSlot(int32_t slot, uint32_t list);
bool        IsSpellKnown(int32_t spell);
int32_t     GetLanguageSpell(uint32_t language);
int32_t     GetDuelSpell();
int32_t     GetStuckSpell();
uint32_t    GetNumEffect33Spells();
int32_t     GetEffect33Spell(uint32_t index);
uint32_t    GetNumShapeshiftForms();
int32_t     GetShapeshiftFormSpell(uint32_t index);
int32_t     GetCurrentSlot();
uint32_t    GetCurrentList();
// The texture of the spell's icon, the attack texture for the melee attack; null when missing.
const char* GetSpellTexture(int32_t spell);
}  // namespace CGSpellBookFrame
