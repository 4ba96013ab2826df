// The guild query cache's tabard answers: not built yet. The declarations are the owner's;
// GuildTabardStandin.cpp keeps the tabards tests give it.
#pragma once

#include <cstdint>

// (guild id, success): the guild record arrived, or the server had none.
typedef void (*GUILDTABARDCALLBACK)(uint32_t guildId, int success);

// True and the five values when the guild's record is cached and all five are known; otherwise
// all five are -1, false is returned and, with a callback, the record is asked for.
int  GuildGetTabardInfo(uint32_t guildId, GUILDTABARDCALLBACK callback, int32_t* emblemStyle, int32_t* emblemColor,
                        int32_t* borderStyle, int32_t* borderColor, int32_t* background);

// ---- the stand-in's answers, for tests -----------------------------------------------------------
// The tabard the server knows for the guild (emblem style, emblem colour, border style, border
// colour, background); the record is cached only after GuildTabardStandinDeliver.
void GuildTabardStandinSet    (uint32_t guildId, const int32_t values[5]);
// Caches every known tabard and calls each waiting callback once.
void GuildTabardStandinDeliver();
void GuildTabardStandinReset  ();
