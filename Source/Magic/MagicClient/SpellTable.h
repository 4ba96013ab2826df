// The skill-line ability table: not built yet. The declarations are the owner's;
// Standins/SpellStandin.cpp records each call.
#pragma once

void SpellTableInitialize();
void SpellTableShutdown();
