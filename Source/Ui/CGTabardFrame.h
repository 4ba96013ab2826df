// CGTabardFrame: the tabard creation window, open on the NPC whose designer the server granted.
#pragma once

#include <cstdint>

// Copper a saved design costs.
constexpr uint32_t TABARD_CREATION_COST = 100000;

namespace CGTabardFrame {
// The window opens on the designer NPC: it becomes the interaction NPC, OPEN_TABARD_FRAME.
void     Open            (uint64_t npc);
// CLOSE_TABARD_FRAME and the interaction ends; nothing when closed.
void     Close           ();
// The frame closed itself: the NPC is forgotten, nothing signalled, the interaction kept.
void     Forget          ();
int      CloseInteraction(uint64_t npc);
void     OnEnterWorld    ();
void     OnLeaveWorld    ();
uint64_t GetNPC          ();
}  // namespace CGTabardFrame
