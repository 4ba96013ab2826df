// Spell console commands (registered while the player is in the world) and script functions.
#pragma once

int Spell_C_ConsoleCast        (const char* command, const char* arguments);
int Spell_C_ConsoleLearn       (const char* command, const char* arguments);
int Spell_C_ConsoleCooldown    (const char* command, const char* arguments);
int Spell_C_ConsoleCooldownPet (const char* command, const char* arguments);
int Spell_C_ConsoleUseSkill    (const char* command, const char* arguments);
int Spell_C_ConsoleSetSkill    (const char* command, const char* arguments);
int Spell_C_ConsoleCancelAura  (const char* command, const char* arguments);
int Spell_C_ConsoleSpellString (const char* command, const char* arguments);
