// The guild registrar's window: not built yet. The declarations are the owner's;
// Standins/NpcDialogsStandin.cpp records each call.
#pragma once

#include <cstdint>

constexpr uint32_t GUILD_REGISTRAR_OFFER_VALUES = 5;

namespace CGGuildRegistrarFrame {
// Keeps the registrar's offer and signals GUILD_REGISTRAR_SHOW.
void Open(uint64_t registrar, const uint32_t offer[GUILD_REGISTRAR_OFFER_VALUES]);
}  // namespace CGGuildRegistrarFrame
