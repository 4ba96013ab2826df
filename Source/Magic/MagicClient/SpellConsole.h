// SpellConsole: the spell module's console commands for testing and development (casting by
// name, learning, cooldown toggles, skill tests, aura cancels, text targets) and the four script
// functions with which the interface drives targeting. The commands live while the player is in
// the world; the script functions are registered with the game interface's tables. Main thread
// only.
#pragma once

#include <cstdint>

// ---- messages to the server ------------------------------------------------------------------
constexpr uint32_t CMSG_LEARN_SPELL      = 16;
constexpr uint32_t CMSG_COOLDOWN_CHEAT   = 40;
constexpr uint32_t CMSG_USE_SKILL_CHEAT  = 41;
constexpr uint32_t CMSG_SET_SKILL_CHEAT  = 457;

// The usage line of "setskill".
inline constexpr char SPELL_SETSKILL_USAGE[] = "Unknown skill line (usage: setskill <level> <skill line name>)";

// ---- commands ----------------------------------------------------------------------------------
// The eight commands with their help texts and categories, and their removal.
void    Spell_C_RegisterConsoleCommands  ();
void    Spell_C_UnregisterConsoleCommands();

// The handlers (command word, arguments); each answers 1.
int     Spell_C_ConsoleCast        (const char* command, const char* arguments);
int     Spell_C_ConsoleLearn       (const char* command, const char* arguments);
int     Spell_C_ConsoleCooldown    (const char* command, const char* arguments);
int     Spell_C_ConsoleCooldownPet (const char* command, const char* arguments);
int     Spell_C_ConsoleUseSkill    (const char* command, const char* arguments);
int     Spell_C_ConsoleSetSkill    (const char* command, const char* arguments);
int     Spell_C_ConsoleCancelAura  (const char* command, const char* arguments);
int     Spell_C_ConsoleSpellString (const char* command, const char* arguments);

// The id of the first spell whose name in the current locale equals the text, case ignored;
// -1 after the console line "Unknown Spell '%s'" when none does (an empty text names none).
int32_t Spell_C_FindSpellByName    (const char* name);

// ---- script functions --------------------------------------------------------------------------
// SpellIsTargeting, SpellCanTargetUnit, SpellTargetUnit and SpellStopTargeting.
void    Spell_C_RegisterScriptFunctions  ();
void    Spell_C_UnregisterScriptFunctions();
