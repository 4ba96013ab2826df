// The tabard designer's window: not built yet. The declaration is the owner's;
// Standins/NpcDialogsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGTabardFrame {
// The window opens on the designer NPC: it is kept and targeted, OPEN_TABARD_FRAME is signalled.
void Open(uint64_t npc);
}
