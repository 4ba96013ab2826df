// CGPetInfo: what the player knows of the pet it controls (its GUID, how long it stays, its mode
// and standing order, its ten action buttons), the pet bar's script functions and the pet
// commands sent to the server. The player object fills it from the pet message; what it needs of
// the pet object and the spell caster comes through SpellButtonHooks.h and GameUIHooks.h. Main
// thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_PET_ACTION_SLOTS   = 10;
constexpr uint32_t PETBAR_FUNCTIONS       = 18;
constexpr uint32_t PET_NAME_CHARS         = 47;

// A pet action value: identifier in bits 0..15, kind in 24..29, autocast on (30) and allowed (31).
constexpr uint32_t PET_ACTION_ID_MASK     = 0xFFFF;
constexpr uint32_t PET_ACTION_COMPARE     = 0x3FFFFFFF;
constexpr uint32_t PET_AUTOCAST_ON        = 0x40000000;
constexpr uint32_t PET_AUTOCAST_ALLOWED   = 0x80000000;
constexpr uint32_t PET_KIND_SPELL         = 1;
constexpr uint32_t PET_KIND_MODE          = 6;
constexpr uint32_t PET_KIND_ORDER         = 7;
constexpr uint32_t PET_ORDER_ATTACK_VALUE = 0x07000002;

inline uint32_t PetActionKind(uint32_t value) { return (value >> 24) & 0x3F; }
inline uint32_t PetActionId  (uint32_t value) { return value & PET_ACTION_ID_MASK; }

// ---- interface -------------------------------------------------------------------------------
namespace CGPetInfo {
void        RegisterScriptFunctions();
void        UnregisterScriptFunctions();
// Entering the world: "PLAYER_PET_CHANGED" and no pet.
void        OnEnterWorld();

// The pet bar's empty slots while the cursor holds a pet spell or action.
void        SignalShowGrid();
void        SignalHideGrid();
// The token of a pet mode or order index ("AGGRESSIVE", "ATTACK" ...); null past the table.
const char* GetModeToken(uint32_t index);
const char* GetOrdersToken(uint32_t index);
// The pet's GUID, 0 when none; the pet bar's cooldowns (PET_BAR_UPDATE_COOLDOWN).
uint64_t    GetPetGUID();
void        SignalCooldownUpdate();

// The pet message: the ten actions emptied and refilled, the mode and orders word (bits 0..7 the
// mode, 8..15 the order), the pet with its time left (ms, 0 none).
void        ClearActions();
void        SetModeAndOrders(uint32_t word);
void        SetPet(uint32_t duration, uint64_t guid);
uint32_t    GetModeAndOrders();
uint32_t    GetAction(uint32_t slot);        // 0 past the bar
// Mode and order below 256 (programming checks); each signals PET_BAR_UPDATE.
void        SetMode(uint32_t mode);
void        SetOrders(uint32_t orders);

// Places an action on slot 0..9: a spell without record or a passive one is refused, an action
// already on the bar swaps, a mode or order slot takes only a swap; with send the change goes to
// the server (359) and PET_BAR_UPDATE is signalled.
void        SetActionSlot(uint32_t slot, uint32_t value, int send);
// Drops a pet spell (petSpell >= 0) or else a pet action value on the slot, with send.
void        PlaceAction(uint32_t slot, int32_t petSpell, uint32_t petAction);
// Commands the pet (360); a zero target is the current target.
void        SendAction(uint32_t value, uint64_t target);
// The pet's attack order on the target.
void        Attack(uint64_t target);
}  // namespace CGPetInfo
