// CGGuildRegistrarFrame: the guild registrar's window, bound to the NPC the player talks to: the
// first charter entry of its list (entry index, two values kept unused, cost, flags) and the
// script functions that buy a charter, turn one in and ask for the tabard window.
#pragma once

#include <cstdint>

constexpr uint32_t GUILD_REGISTRAR_OFFER_VALUES = 5;
constexpr uint32_t GUILD_CHARTER_ENTRY          = 0;
constexpr uint32_t GUILD_CHARTER_COST           = 3;
constexpr uint32_t GUILD_CHARTER_FLAGS          = 4;
// The square of the reach in world units within which the window stays open.
constexpr float    GUILD_WINDOW_REACH           = 30.864197f;

namespace CGGuildRegistrarFrame {
// The window opens on the registrar with its first charter entry: GUILD_REGISTRAR_SHOW.
void            Open                     (uint64_t registrar, const uint32_t offer[GUILD_REGISTRAR_OFFER_VALUES]);
// GUILD_REGISTRAR_CLOSED and the interaction ends; nothing when closed.
void            Close                    ();
// The interface ends the interaction with npc: the window closes without ending it again.
int             CloseInteraction         (uint64_t npc);
void            OnEnterWorld             ();
void            OnLeaveWorld             ();
uint64_t        GetRegistrarGUID         ();
const uint32_t* GetCharterEntry          ();
// The registrar's and the tabard window's script functions (the world frame's).
void            RegisterScriptFunctions  ();
void            UnregisterScriptFunctions();
}  // namespace CGGuildRegistrarFrame
