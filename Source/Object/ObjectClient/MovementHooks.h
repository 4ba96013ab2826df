// MovementHooks: what the shared movement code asks of the client: its shared state in the
// current object manager, the camera, the player's life state, and hooks the client leaves
// empty (their answers are given). Main thread only.
#pragma once

#include <cstdint>

struct CMovementGlobals;

// ---- movement globals ------------------------------------------------------------------------------
// Null without an object manager.
CMovementGlobals* MovementGetGlobals   ();
void              MovementSetGlobals   (CMovementGlobals* globals);
void              MovementClearGlobals ();

// Gives the movers their table (SMovementHooks): these functions, the transports, the console and
// the units' mover entries. Entering the world installs it.
void              MovementInstallHooks ();

// ---- client hooks ----------------------------------------------------------------------------------
// The active camera becomes relative to the transport (0: the world); a missing camera is fatal.
void     MovementSetCameraTransport    (uint64_t transportGUID);
// The game UI refreshes the alive or dead state when guid is the active player with state 0x2000.
void     MovementRefreshPlayerLifeState(uint64_t guid);

// ---- empty hooks -----------------------------------------------------------------------------------
void     MovementOnMoverListChange     (int flag);
void     MovementOnIdleStepDone        (int flag);
int      MovementCanUpdateMover        (uint64_t guid);   // 1
void     MovementOnMoverStepDone       ();
void     MovementOnMoverMoved          (uint32_t value);
void     MovementOnStatusApplied       (uint64_t guid);
void     MovementOnTransportChanged    (uint64_t guid);
