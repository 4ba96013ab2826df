// Owner: Source/Object/ObjectClient/Unit_CInteract.cpp
// Unit interaction.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

// Records clicks and NPC flag changes; a right click appears under the text "CGUnit_C::Interact".
void CGUnit_C::OnRightClick() { StandinsRecord("CGUnit_C::Interact"); }
void CGUnit_C::OnNPCFlagsChanged(uint32_t oldFlags) { StandinsRecord("CGUnit_C::OnNPCFlagsChanged(0x%X)", oldFlags); }
