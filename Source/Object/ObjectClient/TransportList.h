// TransportList: the transports that move by the clock, stepped once per movement idle step,
// and the queries the movement code asks of a transport by GUID. GUIDs come from movement
// records on the wire, so a GUID that is not a transport gets a neutral answer and a report,
// never a stop. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"

#include <cstdint>

class CGGameObject_C;
class CMovement;

// ---- the list --------------------------------------------------------------------------------------
// Adding a listed transport, or removing one that is not listed, is fatal.
void     TransportListAdd      (CGGameObject_C* transport);
void     TransportListRemove   (CGGameObject_C* transport);
bool     TransportListContains (const CGGameObject_C* transport);
uint32_t TransportListCount    ();
// Every listed transport's UpdateTime(now in ms, elapsed seconds), in list order.
void     TransportListUpdate   (uint32_t now, float elapsed);

// ---- queries by GUID -------------------------------------------------------------------------------
// True when the object exists and is a game object of type 11 or 15; silent otherwise.
bool     TransportIsTransport  (uint64_t guid);
void     TransportAddPassenger (CMovement* mover, uint64_t guid);
// Translated to the transport's position and rotated about z by its facing (identity otherwise).
void     TransportGetMatrix    (NQuillan::C44Matrix* out, uint64_t guid);
float    TransportGetFacing    (uint64_t guid);
NQuillan::C3Vector* TransportGetVelocity(NQuillan::C3Vector* out, uint64_t guid);
bool     TransportContainsPoint(const NQuillan::C3Vector& point, uint64_t guid);
