// The guild tabard: a guild's tabard design from the guild query cache, and the price of creating
// a tabard. Main thread.
#pragma once

#include <cstdint>

// (guild id, success): the guild record arrived, or the server had none.
typedef void (*GUILDTABARDCALLBACK)(uint32_t guildId, int success);

constexpr uint32_t GUILD_TABARD_CREATION_COST = 100000;   // copper

// True and the five values when the guild's record is cached and all five are chosen; otherwise
// all five are -1, false is returned and, with a callback, the record is asked for (the callback
// runs once when it arrives). An output may be null.
int      GuildGetTabardInfo        (uint32_t guildId, GUILDTABARDCALLBACK callback, int32_t* emblemStyle,
                                    int32_t* emblemColor, int32_t* borderStyle, int32_t* borderColor,
                                    int32_t* background);
uint32_t GuildGetTabardCreationCost();
