// Owner: Source/Object/Collide/CollideDebug.cpp
#include "Object/Movement/Movement.h"

#include "Standins/Standins.h"

#include <cinttypes>

namespace {
// Holds the one collide debug record that callers read and write through a shared pointer.
// Choosing a unit is only recorded and leaves this data alone.
CollideDebugData s_collideDebug;
}  // namespace

CollideDebugData* MovementGetCollideDebugData() { return &s_collideDebug; }
void MovementResetCollideDebugData() {
  StandinsRecord("MovementResetCollideDebugData");
  // Assigns in place, so pointers handed out earlier stay valid and see the default values.
  s_collideDebug = CollideDebugData{};
}
void MovementSetCollideDebugUnit(uint64_t guid) {
  StandinsRecord("MovementSetCollideDebugUnit(0x%016" PRIX64 ")", guid);
}
