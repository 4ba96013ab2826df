// Owner: Source/Object/ObjectClient/UnitSystem_C.cpp
// The unit system's start and stop, the field watchers' reactions, interaction and emotes.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

#include "Game/GameClient/ZoneDebug.h"

void CGUnit_C::FreeNodePools() { StandinsRecord("CGUnit_C::FreeNodePools"); }

// The units' start and stop also install and remove the NPC check handlers.
void Unit_C_Initialize() {
  StandinsRecord("Unit_C_Initialize");
  NpcInitialize();
}
void Unit_C_Shutdown() {
  StandinsRecord("Unit_C_Shutdown");
  NpcShutdown();
}
void Unit_C_ClearBloodSplats() { StandinsRecord("Unit_C_ClearBloodSplats"); }

void CGUnit_C::OnFlagsChanged(uint32_t oldFlags) { StandinsRecord("CGUnit_C::OnFlagsChanged(0x%X)", oldFlags); }
void CGUnit_C::OnRightClick() { StandinsRecord("CGUnit_C::Interact"); }
void CGUnit_C::PlayEmoteById(uint32_t emote) { StandinsRecord("CGUnit_C::PlayEmoteById(%u)", emote); }
