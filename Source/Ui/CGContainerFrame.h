// CGContainerFrame: the player's bags for the interface scripts, static state only: the backpack
// (container 0, the player's inventory slots 23..38) and ten bag positions (1..4 the worn bag slots
// 19..22, 5..10 the bank bag slots 63..68), the GUID of the bag in each, the field watches that
// turn slot changes into BAG_UPDATE and bag swaps into BAG_CLOSED, and the ten container script
// functions. The entry points the objects call sit in the interface (WorldFrameHooks.cpp) and reach
// the module (Source/Ui/WorldFrame) through its hooks. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t CONTAINER_BAG_POSITIONS = 10;
constexpr uint32_t CONTAINER_BACKPACK_SLOTS = 16;

// ---- interface -------------------------------------------------------------------------------
namespace CGContainerFrame {
// An item changed: when the player owns it, BAG_UPDATE for the container holding it.
void     OnItemChanged(uint64_t itemGUID);
// BAG_UPDATE_COOLDOWN.
void     SignalCooldownUpdate(uint64_t containerGUID);
// BAG_OPEN for the container (0 for the player's backpack, else each position holding it).
void     OpenBag(uint64_t containerGUID);

// Module rows: world entry watches the player's bag and backpack slots, leaving closes every bag.
void     OnEnterWorld();
void     OnLeaveWorld();
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();
// Re-reads the ten bag GUIDs: a changed position closes its old bag and watches the new one.
void     UpdateBags();
// ACTIONBAR_UPDATE_USABLE, then BAG_UPDATE with the container's id (none for another GUID).
void     SignalBagUpdate(uint64_t containerGUID);
// The bag GUID of position 1..10 (0 for none or another id); the container id of a GUID (0 for
// the player, 1..10, -1 for none).
uint64_t GetBagGUID(int32_t id);
int32_t  GetContainerId(uint64_t containerGUID);
}  // namespace CGContainerFrame
