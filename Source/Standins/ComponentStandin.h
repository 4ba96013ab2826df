// Character texture components and customization: not built yet. The declarations are the owner's; ComponentStandin.cpp records each call.
#pragma once

#include <cstdint>

void ComponentCoreInitialize();
void ComponentCoreShutdown();
void CharacterCustomizationInitialize();
void CharacterCustomizationShutdown();
