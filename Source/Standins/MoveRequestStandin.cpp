// Owner: Source/Object/Collide/MoveRequest.cpp
// Until collision exists the ground is flat at the mover's height: the mover goes where it was
// asked, and a falling mover lands at once.
#include "Object/Movement/Movement.h"

#include "Standins/Standins.h"

#include <cinttypes>

int CMovement::MoveRequest(uint32_t now, uint32_t elapsedMs, const NQuillan::C3Vector& requested) {
  StandinsRecord("CMovement::MoveRequest(0x%016" PRIX64 ")", m_guid);
  if (!elapsedMs)
    return 0;
  m_position.x += requested.x;
  m_position.y += requested.y;
  if (IsSwimming())
    m_position.z += requested.z;
  if (IsFalling()) {
    Land();
    ExecutePendingMoves(now);
  }
  return 0;
}
