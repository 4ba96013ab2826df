// The guild query cache's tabard answers: not built yet. The declarations are the owner's;
// Standins/GuildTabardStandin.cpp keeps the tabards tests give it.
#pragma once

#include <cstdint>

// (guild id, success): the guild record arrived, or the server had none.
typedef void (*GUILDTABARDCALLBACK)(uint32_t guildId, int success);

// True and the five values when the guild's record is cached and all five are known; otherwise
// all five are -1, false is returned and, with a callback, the record is asked for.
int  GuildGetTabardInfo(uint32_t guildId, GUILDTABARDCALLBACK callback, int32_t* emblemStyle, int32_t* emblemColor,
                        int32_t* borderStyle, int32_t* borderColor, int32_t* background);
