// The local movement events the active mover has queued and not yet run, oldest first: what the
// unit's input operations asked of it (0 forward start, 1 backward, 2 stop, 3/4 strafe left/right,
// 5 strafe stop, 8/9 turn left/right, 10 turn stop, 11/12 pitch up/down, 13 pitch stop, ...).
#pragma once

#include "Object/Movement/Movement.h"

#include <cstdint>
#include <vector>

inline std::vector<uint32_t> QueuedMoveEvents() {
  std::vector<uint32_t> types;
  CMovementGlobals*     g = MovementGlobals();
  for (CPlayerMoveEvent* e = g ? g->m_events.Head() : nullptr; e; e = g->m_events.Next(e))
    types.push_back(e->type);
  return types;
}
