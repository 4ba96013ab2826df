// Spell visuals: not built yet. The declarations are the owner's; SpellVisualsStandin.cpp records each call.
#pragma once

#include <cstdint>

void SpellVisualsInitAnimNames();
void SpellVisualsShutdown();
