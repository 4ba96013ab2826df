// Owner: Source/Component
#include "Standins/ComponentStandin.h"
#include "Standins/Standins.h"

// Records the setup and shutdown of character components and of customization as two separate
// pairs; no order between them is enforced here.
void ComponentCoreInitialize()          { StandinsRecord("ComponentCoreInitialize"); }
void ComponentCoreShutdown()            { StandinsRecord("ComponentCoreShutdown"); }
void CharacterCustomizationInitialize() { StandinsRecord("CharacterCustomizationInitialize"); }
void CharacterCustomizationShutdown()   { StandinsRecord("CharacterCustomizationShutdown"); }
