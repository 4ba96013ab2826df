// The spell module's server messages: not built yet. Standins/SpellMessagesStandin.cpp records
// each call.
#pragma once

// Entering the world: the spell messages' handlers and a reset casting state; leaving: the
// handlers go and the cooldown lists are emptied.
void Spell_C_Initialize();
void Spell_C_Shutdown();
