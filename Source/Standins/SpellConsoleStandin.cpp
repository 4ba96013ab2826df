// Owner: Source/Magic/MagicClient/SpellConsole.cpp
// The spell console commands; each answers that it took the line.
#include "Magic/MagicClient/SpellConsole.h"
#include "Standins/Standins.h"

// The first argument is ignored in all of these commands. The second is journalled, with null
// turned into an empty string because %s must not be given a null pointer.
int Spell_C_ConsoleCast(const char*, const char* a)        { StandinsRecord("Spell_C_ConsoleCast(%s)", a ? a : ""); return 1; }
int Spell_C_ConsoleLearn(const char*, const char* a)       { StandinsRecord("Spell_C_ConsoleLearn(%s)", a ? a : ""); return 1; }
// The two cooldown commands leave both arguments out of the journal, so calls with different
// arguments look the same there.
int Spell_C_ConsoleCooldown(const char*, const char*)      { StandinsRecord("Spell_C_ConsoleCooldown"); return 1; }
int Spell_C_ConsoleCooldownPet(const char*, const char*)   { StandinsRecord("Spell_C_ConsoleCooldownPet"); return 1; }
int Spell_C_ConsoleUseSkill(const char*, const char* a)    { StandinsRecord("Spell_C_ConsoleUseSkill(%s)", a ? a : ""); return 1; }
int Spell_C_ConsoleSetSkill(const char*, const char* a)    { StandinsRecord("Spell_C_ConsoleSetSkill(%s)", a ? a : ""); return 1; }
int Spell_C_ConsoleCancelAura(const char*, const char* a)  { StandinsRecord("Spell_C_ConsoleCancelAura(%s)", a ? a : ""); return 1; }
int Spell_C_ConsoleSpellString(const char*, const char* a) { StandinsRecord("Spell_C_ConsoleSpellString(%s)", a ? a : ""); return 1; }
