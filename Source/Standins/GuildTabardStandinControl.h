// The guild tabard stand-in's answers, for tests (Guild/GuildInfo.h declares the owner's
// function).
#pragma once

#include "Guild/GuildInfo.h"

#include <cstdint>

// The tabard the server knows for the guild (emblem style, emblem colour, border style, border
// colour, background); the record is cached only after GuildTabardStandinDeliver.
void GuildTabardStandinSet    (uint32_t guildId, const int32_t values[5]);
// Caches every known tabard and calls each waiting callback once.
void GuildTabardStandinDeliver();
void GuildTabardStandinReset  ();
